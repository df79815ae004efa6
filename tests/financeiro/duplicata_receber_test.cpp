/*
 * Checks the printed customer statement and the trade bills made from instalments, either one bill
 * per existing instalment or a new plan replacing the marked ones. The statement is built in
 * memory and compared byte by byte, so its test needs no database. The bill tests share a fixture
 * with two sales and four instalments, one of which has no sale, so the fallback to the
 * instalment's own data is covered too. Renegotiating reads the marked rows, writes work rows for
 * this terminal through a report connection, posts the new plan and returns the sheets. The
 * refusal cases check that the instalments stay as they were.
 */
#include "base_receber.h"

#include "financeiro/duplicata_receber.h"
#include "core/instalacao.h"
#include "financeiro/extenso.h"

#include <QFile>

namespace {

using financeiro::FolhaDuplicata;
using financeiro::Recusa;
using teste::reais;

// Returns an empty array when the file cannot be opened, so callers must check for that before
// comparing. The path is built on the OMBRISA_FONTES environment variable.
QByteArray arquivoDados(const QString& nome) {
    QFile f(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/financeiro/dados/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The heading centred by the printer's widths, the code zero-filled, a 40-letter
// name cut to 28, a row without days, the total and the paper feed.
TEST(ExtratoBobina, BytesDoExtrato) {
    financeiro::ExtratoBobina e;
    e.empresa = {QStringLiteral("CASA DAS MALHAS"), QStringLiteral("RUA DAS FLORES, 100"), QStringLiteral("CENTRO"),
                 QStringLiteral("MACEIO"), QStringLiteral("AL"), QStringLiteral("57000000"),
                 QStringLiteral("8233334444")};
    e.codigo = QStringLiteral("12");
    e.nome = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA LIMA");
    e.cpf = QStringLiteral("123.456.789-09");
    e.rg = QStringLiteral("1234567");
    e.hoje = QDate(2026, 3, 10);
    e.subirPapel = 2;
    const QDateTime emissao(QDate(2026, 1, 5), QTime(0, 0));
    // From 10 February to 10 March 2026 is 28 days, the figure given here. The next row falls due
    // on the statement date itself and carries no day count.
    e.linhas.push_back({emissao, QDateTime(QDate(2026, 2, 10), QTime(0, 0)), 28, reais(1234.56)});
    e.linhas.push_back({emissao, QDateTime(QDate(2026, 3, 10), QTime(0, 0)), std::nullopt, reais(100)});
    const QByteArray esperado = arquivoDados(QStringLiteral("extrato_bobina.bin"));
    // Separates a missing data file from a statement that differs.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(financeiro::montarExtratoBobina(e), esperado);

    // nothing to print still gives the heading and a total of zero
    e.linhas.clear();
    // With no paper feed the output must end exactly at the closing rule, which `endsWith` relies
    // on. The 48 dashes are as wide as the column heading.
    e.subirPapel = 0;
    const QByteArray vazio = financeiro::montarExtratoBobina(e);
    EXPECT_TRUE(vazio.contains("DT.COMPRA     VENCIMENTO      DIAS    VALOR - R$"));
    EXPECT_TRUE(vazio.endsWith(QByteArray("\x0f\x1bH\x14TOTAL DO CLIENTE...................:        0,00\r\n") +
                               QByteArray("\x0f\x1bH\x14") + QByteArray(48, '-') + "\r\n"));
}

// Fixture for the bills: client 000001 with complete address data, an issuing company, sales 10
// and 11 of 300 each, and four instalments of 100.
class Duplicatas : public teste::BaseReceber {
protected:
    db::Conexao local{db::Modo::Explicito};

    void SetUp() override {
        BaseReceber::SetUp();
        local.abrir(banco.parametros());
        sql(QStringLiteral("update c000007 set CEP = '57000-000', RG = '998877' where CODIGO = '000001'"));
        sql(QStringLiteral("update c999999 set NOME = 'CASA DAS MALHAS LTDA', FANTASIA = 'CASA DAS MALHAS', "
                           "CIDADE = 'MACEIO', UF = 'AL', TELEFONE = '8233334444'"));
        // Equal totals with different coupons: grouping by total alone would merge the two sales,
        // so the expected notes text would not come out.
        venda(QStringLiteral("000010"), QStringLiteral("4321"), 300);
        venda(QStringLiteral("000011"), QStringLiteral("4400"), 300);
        // two instalments of sale 10, one of sale 11 (same total), one whose sale is gone
        for (const char* c : {"000010/01", "000010/02", "000011/01", "000099/01"})
            parcela(QString::fromLatin1(c), QStringLiteral("000001"), hoje.addDays(5), 100);
        // the terminal's leftovers of an earlier run and another terminal's rows
        sql(QStringLiteral("insert into CL00001 (PRODUTO, TOTAL, TERMINAL) values ('VELHO', 1, '001')"));
        sql(QStringLiteral("insert into CL00001 (PRODUTO, TOTAL, TERMINAL) values ('OUTRO', 1, '002')"));
    }
    void venda(const QString& codigo, const QString& cupom, double total) {
        sql(QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE, TOTAL, NUMERO_CUPOM_FISCAL, SITUACAO) "
                           "values ('%1', '000001', %2, '%3', 1)")
                .arg(codigo)
                .arg(total)
                .arg(cupom));
    }
    // Builds a valid request that tests can use as it is or spoil. The marked rows are read at
    // this moment, so a later change in the table makes the request stale. Each instalment is
    // worth 100, hence the net value of 100 times their number, and the plan has to add up to it.
    financeiro::Renegociacao pedido(const QStringList& codigos, int parcelas) {
        financeiro::Renegociacao r;
        r.terminal = QStringLiteral("001");
        r.codcliente = QStringLiteral("000001");
        r.codvendedor = QStringLiteral("000005");
        r.emissao = QDate(2026, 3, 1);
        for (const QString& c : codigos)
            r.marcadas.push_back(linha(c));
        r.liquido = reais(100.0 * codigos.size());
        r.plano = financeiro::planoRenegociacao(r.liquido, parcelas, 30, r.emissao);
        return r;
    }
};

TEST_F(Duplicatas, IndividuaisPelaParcelaESuaVenda) {
    const auto sacado = financeiro::lerSacadoDuplicata(conexao, QStringLiteral("000001"));
    ASSERT_TRUE(sacado);
    // The instalment without a sale is listed first, so the expected order differs from code order
    // and shows that the list order is kept.
    const auto folhas =
        financeiro::duplicatasIndividuais(conexao, {linha(QStringLiteral("000099/01")), linha(QStringLiteral("000010/02"))},
                                          *sacado);
    ASSERT_EQ(folhas.size(), 2u);  // in list order
    const FolhaDuplicata& sem = folhas[0];
    EXPECT_EQ(sem.duplicata_numero, QStringLiteral("000099/01"));
    EXPECT_EQ(sem.fatura_numero, QStringLiteral("000099"));  // the sale is gone: its code and the balance
    EXPECT_EQ(sem.fatura_valor, QStringLiteral("100,00"));
    EXPECT_EQ(sem.duplicata_valor, QStringLiteral("100,00"));
    EXPECT_EQ(sem.data_vencimento, QStringLiteral("15/03/2026"));
    EXPECT_EQ(sem.data_emissao, QStringLiteral("05/01/2026"));
    EXPECT_EQ(sem.sacado_nome, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(sem.sacado_endereco, QStringLiteral("RUA A 10 CENTRO"));
    EXPECT_EQ(sem.sacado_cep, QStringLiteral("57000-000"));
    EXPECT_EQ(sem.sacado_cnpj, QStringLiteral("123.456.789-09"));
    EXPECT_EQ(sem.sacado_ie, QStringLiteral("998877"));
    EXPECT_EQ(sem.sacado_praca, QStringLiteral("MACEIO/AL"));
    EXPECT_EQ(sem.emitente_telefone, QStringLiteral("Fone: 8233334444"));
    EXPECT_EQ(sem.extenso, financeiro::ValorPorExtenso(reais(100)).toUpper());
    // The line above compares with the result of the same function, so two empty texts would pass;
    // this rules that out.
    EXPECT_FALSE(sem.extenso.isEmpty());
    EXPECT_EQ(folhas[1].fatura_numero, QStringLiteral("4321"));
    // The invoice value is the sale's total of 300,00, not the 100,00 of the instalment.
    EXPECT_EQ(folhas[1].fatura_valor, QStringLiteral("300,00"));

    const auto ds = financeiro::datasetDuplicatas(folhas);
    EXPECT_EQ(ds.nome, QStringLiteral("fsduplicata"));
    EXPECT_EQ(ds.campos.size(), 26);
    // Rows count from zero, so row 1 is the second sheet.
    EXPECT_EQ(ds.valor(1, QStringLiteral("duplicata_numero")).toString(), QStringLiteral("000010/02"));
}

// Several sales: "VARIAS", the rows grouped by sale and total (two sales of
// equal totals with the same coupon would join; here the two instalments of
// sale 10 form one group of twice its total), the notes text and the sum.
TEST_F(Duplicatas, RenegociacaoFazReferenciaGravaEImprimeFolhasDoNovoPlano) {
    const auto r = pedido({QStringLiteral("000010/01"), QStringLiteral("000010/02"), QStringLiteral("000011/01")}, 2);
    const auto d = financeiro::renegociarEmDuplicatas(conexoes(), local, r);
    ASSERT_EQ(d.folhas.size(), 2u);
    // The new sale code is generated during the run, so expected numbers are built from `d.codigo`
    // instead of being written out.
    EXPECT_EQ(d.folhas[0].duplicata_numero, d.codigo + QStringLiteral("/01"));
    EXPECT_EQ(d.folhas[1].duplicata_numero, d.codigo + QStringLiteral("/02"));
    // Three instalments of 100 over two payments give 150,00 each, and the first falls 30 days
    // after 1 March, on the 31st.
    EXPECT_EQ(d.folhas[0].duplicata_valor, QStringLiteral("150,00"));
    EXPECT_EQ(d.folhas[0].data_vencimento, QStringLiteral("31/03/2026"));
    EXPECT_EQ(d.folhas[0].data_emissao, QStringLiteral("01/03/2026"));
    for (const FolhaDuplicata& f : d.folhas) {
        EXPECT_EQ(f.fatura_numero, QStringLiteral("VARIAS"));
        // Each marked instalment brings in the full total of its sale: 2 x 300 for sale 10 plus
        // 300 for sale 11 makes 900,00, although only 300 is being renegotiated.
        EXPECT_EQ(f.fatura_valor, QStringLiteral("900,00"));
        EXPECT_EQ(f.notas_ficais, QStringLiteral("004321    600,00 004400    300,00 "));
    }
    // the work rows of this terminal only, committed on the report connection
    EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00001 where TERMINAL = '001'")), 3);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00001 where TERMINAL = '002'")), 1);
    // the plan is committed: plan's payment form, no issuer, old instalments gone
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA = '%1' and TIPO = 'CARTEIRA' "
                                    "and CODCEDENTE is null").arg(d.codigo)),
              2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA in ('000010', '000011')")), 0);

    // one instalment whose sale is gone refers to its own code and balance
    const auto um = financeiro::renegociarEmDuplicatas(conexoes(), local, pedido({QStringLiteral("000099/01")}, 1));
    ASSERT_EQ(um.folhas.size(), 1u);
    EXPECT_EQ(um.folhas[0].fatura_numero, QStringLiteral("000099"));
    EXPECT_EQ(um.folhas[0].fatura_valor, QStringLiteral("100,00"));
    EXPECT_TRUE(um.folhas[0].notas_ficais.isEmpty());
}

// A report database of its own (com.ini names another file) gets the work rows too.
TEST_F(Duplicatas, BancoDeRelatorioProprioTemAsLinhasDeDuplicata) {
    // Same parameters except for the file, so the new database sits beside the test one and is
    // created with the "relatorio" part alone.
    db::Parametros p = banco.parametros();
    p.arquivo = banco.pasta() + QStringLiteral("/relatorio.fdb");
    core::criarBancoNovo(p, {QStringLiteral("relatorio")});
    db::Conexao outro{db::Modo::Explicito};
    outro.abrir(p);
    // Sales are looked up on the first connection and the work rows go to the second. The sum is
    // 300 for sale 10 plus the 100 balance of the instalment without a sale; 000099 comes first in
    // the notes although it was listed second.
    const auto r = financeiro::referenciaRenegociacao(conexao, outro, QStringLiteral("001"),
                                                      {linha(QStringLiteral("000010/01")), linha(QStringLiteral("000099/01"))});
    EXPECT_EQ(r.notas, QStringLiteral("000099    100,00 004321    300,00 "));
    EXPECT_EQ(r.valor, QStringLiteral("400,00"));
}

TEST_F(Duplicatas, RecusasNaoEscrevemNada) {
    struct Caso {
        const char* nome;
        // Takes the request by reference and breaks one condition in it, leaving the rest valid,
        // so the refusal can only come from that condition.
        std::function<void(financeiro::Renegociacao&)> estragar;
    };
    // For two instalments the net value is 200 and the plan 100 + 100; one cent less gives 199.99.
    // In the last case a marked row names client 000002 while the request is for 000001.
    const Caso casos[] = {
        {"plano vazio", [](financeiro::Renegociacao& r) { r.plano.clear(); }},
        {"um centavo a menos", [](financeiro::Renegociacao& r) { r.plano.back().VALOR -= reais(0.01); }},
        {"outro cliente", [](financeiro::Renegociacao& r) { r.marcadas.front().CODCLIENTE = QStringLiteral("000002"); }},
    };
    for (const Caso& c : casos) {
        // Built anew in each round because the previous case altered its copy. This works only
        // while refusals leave the instalments in place.
        auto r = pedido({QStringLiteral("000010/01"), QStringLiteral("000011/01")}, 2);
        c.estragar(r);
        EXPECT_THROW(financeiro::renegociarEmDuplicatas(conexoes(), local, r), Recusa) << c.nome;
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049")), 4) << c.nome;
        // The old work row is still there, so the refusal came before the terminal's rows were
        // cleared.
        EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00001 where PRODUTO = 'VELHO'")), 1) << c.nome;
    }
    // an instalment changed elsewhere after the list read it: the posting rolls back whole
    auto r = pedido({QStringLiteral("000010/01"), QStringLiteral("000011/01")}, 2);
    // Has to follow `pedido`: the request still holds the balance of 100 while the table now says
    // 90.
    sql(QStringLiteral("update c000049 set VALOR_ATUAL = 90 where CODIGO = '000011/01'"));
    EXPECT_THROW(financeiro::renegociarEmDuplicatas(conexoes(), local, r), Recusa);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049")), 4);
    // 000010/01 was marked first and did not change, yet it must still exist: one stale instalment
    // cancels the posting for the others as well.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODIGO = '000010/01'")), 1);
}

}  // namespace
