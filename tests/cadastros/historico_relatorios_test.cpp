/*
 * Checks a client's purchase history, instalments and receipts, and the reports of the several
 * registers, with rows inserted for each test. The helpers write through principal and do not
 * confirm, so the functions under test are given that same connection. Reports are checked at two
 * stages: the assembled request with its heading lines and datasets, and the finished PDF turned
 * back into text. Generating a report may also write to the user log, which is read through conn.
 */
#include "cadastros/historico_cliente.h"
#include "cadastros/relatorios_cadastro.h"
#include "financeiro/parcelas_cliente.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;

namespace {

// Opens three connections to one test database, each in a different mode, and offers short inserts
// for clients and sales.
class CadastroBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Test rows stay in this connection's open transaction, so another connection must not be
    // expected to see them.
    db::Conexao principal{db::Modo::Explicito};
    db::Conexao local{db::Modo::AutoCommit};
    // Passed to the report generator and used by uclog, so log entries are read where they were
    // written.
    db::Conexao conn{db::Modo::Espera};
    QTemporaryDir pasta;

    void SetUp() override {
        principal.abrir(banco.parametros());
        local.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        // Report models have relative names such as rel\f000001.fr3, so the application directory
        // must point at the folder tree that contains them. The variable has to be set in the
        // environment of the test run.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    }
    // Values bind by position: valores[0] goes to :p0, valores[1] to :p1. The statement must
    // therefore number its parameters from zero in list order. An invalid QVariant serves as null.
    void exec(const QString& sql, const QVariantList& valores = {}) {
        db::Consulta q(principal, sql);
        for (int i = 0; i < valores.size(); ++i)
            q.param(QStringLiteral("p%1").arg(i), valores[i]);
        q.executar();
    }
    // TIPO is fixed at 1, which the client report prints as FISICA. Arguments left out are bound
    // as null strings.
    void cliente(const QString& codigo, const QString& nome, int situacao, const QString& vendedor = {},
                 const QString& nascimento = {}, const QString& cidade = {}, const QString& regiao = {}) {
        exec(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, CODVENDEDOR, NASCIMENTO, CIDADE, CODREGIAO, "
                            "TIPO) values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, 1)"),
             {codigo, nome, situacao, vendedor, nascimento, cidade, regiao});
    }
    // The situation defaults to 1; the monthly test passes 2 for its cancelled sale.
    void venda(const QString& codigo, const QString& cliente, const QDateTime& data, double total, int situacao = 1) {
        exec(QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE, DATA, TOTAL, SITUACAO) "
                            "values (:p0, :p1, :p2, :p3, :p4)"),
             {codigo, cliente, data, total, situacao});
    }
    // Renders the document and returns its text, which needs pdftotext on the path. Each call
    // overwrites the same file. If the tool cannot start, the text comes back empty and the
    // caller's search for an excerpt fails.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        // The -layout option keeps the printed arrangement, which matters because callers check
        // the order of excerpts; the final "-" sends the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Entries come in the order of their time stamp, so callers can rely on the first and last
    // positions.
    QList<QStringList> uclog() {
        db::Consulta q(conn, QStringLiteral("select UCMsg, UCNivel from UCLog order by UCData"));
        QList<QStringList> r;
        while (q.proxima())
            r << QStringList{q.texto(QStringLiteral("UCMsg")), q.texto(QStringLiteral("UCNivel"))};
        return r;
    }
};

// Twelve months up to the current one, oldest first; each month from its
// first day inclusive to the next month's first day exclusive; a cancelled
// sale counts; a client without sales shows 0,00 and twelve empty cells.
TEST_F(CadastroBanco, ComprasMensaisNosLimitesDeCadaMes) {
    // A fixed day makes the window April 2025 to March 2026 whenever the test runs.
    const QDate hoje(2026, 3, 20);
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"), 1);
    cliente(QStringLiteral("000002"), QStringLiteral("SEM COMPRAS"), 1);
    // One minute before the window opens: missing from the months, yet part of the overall total.
    venda(QStringLiteral("000010"), QStringLiteral("000001"), QDateTime(QDate(2025, 3, 31), QTime(23, 59)), 1000);
    // Midnight on the first day belongs to the month, so April holds 10.10 + 0.20 = 10.30, or 1030
    // cents.
    venda(QStringLiteral("000011"), QStringLiteral("000001"), QDateTime(QDate(2025, 4, 1), QTime(0, 0)), 10.10);
    venda(QStringLiteral("000012"), QStringLiteral("000001"), QDateTime(QDate(2025, 4, 30), QTime(18, 0)), 0.20);
    // Later than hoje and cancelled, but still counted: the current month runs to its end, not to
    // the given day.
    venda(QStringLiteral("000013"), QStringLiteral("000001"), QDateTime(QDate(2026, 3, 31), QTime(23, 0)), 5, 2);
    // Exactly the excluded upper limit, so March stays at 5.00.
    venda(QStringLiteral("000014"), QStringLiteral("000001"), QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 700);

    const cadastros::MesesCompras m = cadastros::comprasMensais(principal, QStringLiteral("000001"), hoje);
    EXPECT_EQ(m.titulos.front(), QStringLiteral("04/2025"));
    EXPECT_EQ(m.titulos.back(), QStringLiteral("03/2026"));
    EXPECT_EQ(m.totais[0], Moeda::deCentavos(1030));
    EXPECT_EQ(m.totais[11], Moeda::deCentavos(500));
    // A month without sales has no value at all, which differs from a value of zero.
    for (size_t j = 1; j < 11; ++j)
        EXPECT_FALSE(m.totais[j].has_value()) << j;
    // The overall total has no date window: 1000 + 10.10 + 0.20 + 5 + 700 = 1715.30.
    EXPECT_EQ(cadastros::formatarValor(cadastros::totalCompras(principal, QStringLiteral("000001"))),
              QStringLiteral("1.715,30"));

    const cadastros::MesesCompras vazio = cadastros::comprasMensais(principal, QStringLiteral("000002"), hoje);
    for (const auto& t : vazio.totais)
        EXPECT_FALSE(t.has_value());
    EXPECT_EQ(cadastros::formatarValor(cadastros::totalCompras(principal, QStringLiteral("000002"))),
              QStringLiteral("0,00"));
}

// Open instalments carry today's figures and the totals add them up; a sale
// restricts the open list and the products; the receipts of one instalment
// come as "date -->" plus the value right-aligned in 12.
TEST_F(CadastroBanco, ParcelasPagamentosEProdutosDoCliente) {
    // Due dates are set relative to the real current day, so the number of days late is the same
    // on every run.
    const QDate hoje = QDate::currentDate();
    // Five days of grace, a rate of 1 and a fine of 2 are the figures behind the amounts expected
    // below.
    exec(QStringLiteral("update c000001 set CONTASRECEBER_CARENCIA = 5, CONTASRECEBER_TAXAJUROS = 1, "
                        "CONTASRECEBER_MULTA = 2"));
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"), 1);
    // Shared insert for instalments of client 000001; the payment date is a parameter because open
    // ones leave it null.
    const QString parcela = QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_VENCIMENTO, "
                                           "DATA_PAGAMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, SITUACAO) "
                                           "values (:p0, :p1, '000001', :p2, :p3, :p4, :p5, :p6, :p7)");
    const QDateTime vence(hoje.addDays(-10), QTime(0, 0));
    // Ten days late, beyond the grace period. Expected: 100.00 + 10 days at 1% (10.00) + a 2% fine
    // (2.00) = 112.00. Once grace has passed, its days are charged too; with five days the result
    // would be 107.00.
    exec(parcela, {QStringLiteral("000020/01"), QStringLiteral("000020"), vence, QVariant(), 100.0, 0.0, 100.0, 1});
    // Due in three days, so it adds its 50.00 without charges.
    exec(parcela, {QStringLiteral("000021/01"), QStringLiteral("000021"), QDateTime(hoje.addDays(3), QTime(0, 0)),
                   QVariant(), 50.0, 0.0, 50.0, 1});
    // Already paid, so it belongs to the second list and feeds only the paid total.
    exec(parcela, {QStringLiteral("000019/01"), QStringLiteral("000019"), vence, vence, 1234.5, 1234.5, 0.0, 2});
    exec(QStringLiteral("insert into c000050 (CODCONTA, CODCLIENTE, DATA, VALOR_PAGO) values "
                        "('000019/01', '000001', :p0, 1234.5)"),
         {QDateTime(QDate(2026, 3, 5), QTime(10, 0))});
    // Same instalment code but another client. It must not show up among the receipts, so the
    // lookup has to match the client as well as the code.
    exec(QStringLiteral("insert into c000050 (CODCONTA, CODCLIENTE, DATA, VALOR_PAGO) values "
                        "('000019/01', '000002', :p0, 9)"),
         {QDateTime(QDate(2026, 3, 6), QTime(10, 0))});
    // Two lines of the same product in different sales; the history must keep them as separate
    // rows.
    exec(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, QTDE, UNITARIO, TOTAL, "
                        "MOVIMENTO) values ('1', '000020', '000001', '000001', 2, 5, 10, 2)"));
    exec(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, QTDE, UNITARIO, TOTAL, "
                        "MOVIMENTO) values ('2', '000021', '000001', '000001', 1, 5, 5, 2)"));

    const auto cfg = financeiro::lerConfiguracaoJuros(principal);
    // The third argument selects by situation: 1 brings the open instalments and 2 the paid ones,
    // matching the values inserted above.
    const auto abertas = financeiro::parcelasCliente(principal, QStringLiteral("000001"), 1, hoje, cfg);
    const auto pagas = financeiro::parcelasCliente(principal, QStringLiteral("000001"), 2, hoje, cfg);
    // Sizes are asserted first because the next checks index into the lists.
    ASSERT_EQ(abertas.size(), 2);
    ASSERT_EQ(pagas.size(), 1);
    EXPECT_EQ(abertas[0].calculo.DIAS, 10);
    EXPECT_EQ(abertas[0].calculo.RESTANTE, Moeda::deCentavos(11200));
    EXPECT_EQ(abertas[1].calculo.situacao2, 1);
    // Originals are 100 + 50 = 150.00, the charges of 12.00 include the fine, and together they
    // make 162.00. The paid instalment is left out of these three and appears only as 1,234.50
    // paid.
    const auto t = financeiro::totaisParcelas(abertas, pagas);
    EXPECT_EQ(t.original, Moeda::deCentavos(15000));
    EXPECT_EQ(t.juros, Moeda::deCentavos(1200));
    EXPECT_EQ(t.total, Moeda::deCentavos(16200));
    EXPECT_EQ(t.pago, Moeda::deCentavos(123450));

    // "1.234,50" has eight characters, so four blanks fill the width of 12, directly after the
    // arrow.
    EXPECT_EQ(financeiro::pagamentosParcela(principal, pagas[0]),
              QStringList{QStringLiteral("05/03/2026 -->    1.234,50")});

    // The sale code narrows the open list to one instalment, though the client has two.
    const auto daVenda =
        financeiro::parcelasCliente(principal, QStringLiteral("000001"), 1, hoje, cfg, QStringLiteral("000021"));
    ASSERT_EQ(daVenda.size(), 1);
    EXPECT_EQ(daVenda[0].CODIGO, QStringLiteral("000021/01"));
    EXPECT_EQ(cadastros::produtosComprados(principal, QStringLiteral("000001")).size(), 2);
    const auto produtos = cadastros::produtosComprados(principal, QStringLiteral("000001"), QStringLiteral("000021"));
    ASSERT_EQ(produtos.size(), 1);
    EXPECT_EQ(produtos[0].TOTAL, Moeda::deCentavos(500));
}

// The client report: seller, situation and typed text only as parameters;
// each kind's PDF holds its filtered rows; "Visualizar" logs at level 0.
TEST_F(CadastroBanco, RelatorioDeClientesFiltraEGravaLog) {
    // Only seller 000003 is registered. BRUNO refers to 000004, which has no row of its own.
    exec(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000003', 'VENDEDOR TRES')"));
    exec(QStringLiteral("insert into c000005 (CODIGO, REGIAO) values ('000001', 'CENTRO')"));
    // Each client tests one condition: ANA matches, BRUNO has another seller, CARLA another
    // situation, DIANA a birthday in April and EDU a blank date.
    cliente(QStringLiteral("000001"), QStringLiteral("ANA D'AVILA"), 1, QStringLiteral("000003"),
            QStringLiteral("15/03/1990"), QStringLiteral("SANTOS"), QStringLiteral("000001"));
    cliente(QStringLiteral("000002"), QStringLiteral("BRUNO"), 1, QStringLiteral("000004"),
            QStringLiteral("02/03/1985"), QStringLiteral("SANTOS"), QStringLiteral("000001"));
    cliente(QStringLiteral("000003"), QStringLiteral("CARLA BLOQUEADA"), 3, QStringLiteral("000003"),
            QStringLiteral("01/03/1970"), QStringLiteral("SANTOS"));
    cliente(QStringLiteral("000004"), QStringLiteral("DIANA"), 1, QStringLiteral("000003"),
            QStringLiteral("01/04/1980"), QStringLiteral("CAMPINAS"));
    // Birth dates are stored as text, and this is an entry mask left empty. The birthday list must
    // skip it.
    cliente(QStringLiteral("000005"), QStringLiteral("EDU SEM DATA"), 1, QStringLiteral("000003"),
            QStringLiteral("  /  /    "), QStringLiteral("CAMPINAS"));

    cadastros::PedidoRelatorio p;
    // The seller is given as code and name together, the way it is printed in the heading. The
    // situation is not set, and the default restricts the list to approved clients.
    p.vendedor = QStringLiteral("000003 VENDEDOR TRES");
    const auto r = cadastros::montarRelatorioCadastro(principal, p);
    EXPECT_EQ(r.modelo, QStringLiteral("rel\\f000001.fr3"));
    EXPECT_EQ(r.LINHA[0], QStringLiteral("RELAÇÃO DE CLIENTES"));
    EXPECT_EQ(r.LINHA[3], QStringLiteral("VENDEDOR: 000003 VENDEDOR TRES"));
    EXPECT_EQ(r.LINHA[5], QStringLiteral("SITUAÇÃO: CADASTRO APROVADO"));
    // The client rows are in the last dataset.
    const platform::Dataset& ds = r.datasets.back();
    QStringList nomes;
    for (const auto& l : ds.linhas)
        nomes << l.value(ds.indice(QStringLiteral("NOME"))).toString();
    // BRUNO drops out by seller and CARLA by situation; the rest come in name order.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ANA D'AVILA"), QStringLiteral("DIANA"),
                                  QStringLiteral("EDU SEM DATA")}));
    // The code and the numeric fields arrive already translated to text for printing.
    EXPECT_EQ(ds.linhas[0].value(ds.indice(QStringLiteral("vendedor"))).toString(), QStringLiteral("VENDEDOR TRES"));
    EXPECT_EQ(ds.linhas[0].value(ds.indice(QStringLiteral("sit"))).toString(), QStringLiteral("APROVADO"));
    EXPECT_EQ(ds.linhas[0].value(ds.indice(QStringLiteral("pessoa"))).toString(), QStringLiteral("FISICA"));

    // a quote in the chosen entry reaches the statement as a parameter
    p.filtro = QStringLiteral("000001 ANA D'AVILA");
    p.vendedor = QStringLiteral("TODOS");
    // Situation 5 lifts the restriction: CARLA, whose situation is 3, appears in the birthday list
    // further down.
    p.situacao = 5;
    EXPECT_EQ(cadastros::montarRelatorioCadastro(principal, p).datasets.back().linhas.size(), 1u);

    // birthdays of March, every day: by the date text, no empty date
    p.tipo = 5;
    // The request still carries the client chosen above, yet three clients are expected, so the
    // birthday list does not narrow by that choice.
    p.mes = QStringLiteral("03 - MARÇO");
    const auto aniv = cadastros::montarRelatorioCadastro(principal, p).datasets.back();
    QStringList datas;
    for (const auto& l : aniv.linhas)
        datas << l.value(aniv.indice(QStringLiteral("NASCIMENTO"))).toString();
    EXPECT_EQ(datas, (QStringList{QStringLiteral("01/03/1970"), QStringLiteral("02/03/1985"),
                                  QStringLiteral("15/03/1990")}));
    // Adding a day leaves only ANA, born on 15/03.
    p.dia = QStringLiteral("15");
    EXPECT_EQ(cadastros::montarRelatorioCadastro(principal, p).datasets.back().linhas.size(), 1u);

    // every kind renders its rows; the grouped ones print clients under their city or region
    const struct {
        int tipo;
        // Excerpts must be listed in the order they are printed, because the search never goes
        // back.
        QStringList trechos;
    } tipos[] = {
        {0, {QStringLiteral("RELAÇÃO DE CLIENTES"), QStringLiteral("ANA D'AVILA"), QStringLiteral("CARLA BLOQUEADA")}},
        {1,
         {QStringLiteral("CIDADE: CAMPINAS"), QStringLiteral("DIANA"), QStringLiteral("CIDADE: SANTOS"),
          QStringLiteral("ANA D'AVILA")}},
        {2, {QStringLiteral("REGIÃO: 000001 CENTRO"), QStringLiteral("ANA D'AVILA"), QStringLiteral("BRUNO")}},
        {3, {QStringLiteral("FICHA CADASTRAL DE CLIENTES"), QStringLiteral("VENDEDOR TRES")}},
        {4, {QStringLiteral("ANA D'AVILA"), QStringLiteral("SANTOS")}},
        {5, {QStringLiteral("ANIVERSARIANTES"), QStringLiteral("15/03/1990")}},
    };
    for (const auto& t : tipos) {
        SCOPED_TRACE(t.tipo);
        // A new request per kind keeps settings of the previous one from leaking in.
        cadastros::PedidoRelatorio k;
        k.tipo = t.tipo;
        // Needed for CARLA BLOQUEADA, who would be missing under the default situation.
        k.situacao = 5;
        k.mes = QStringLiteral("03 - MARÇO");
        k.ordem = QStringLiteral("NOME");
        const QString texto = textoPdf(cadastros::gerarRelatorioCadastro(principal, local, conn, 7, k));
        qsizetype pos = 0;
        for (const QString& e : t.trechos) {
            // The search starts after the previous match, so it checks order too. For kind 1,
            // DIANA must come after "CIDADE: CAMPINAS" and before "CIDADE: SANTOS", which shows
            // that she is printed under her own city.
            const qsizetype achou = texto.indexOf(e, pos);
            // On failure the whole page text is shown, and the test ends there without trying the
            // remaining kinds.
            ASSERT_GE(achou, 0) << e.toStdString() << " em:\n" << texto.toStdString();
            pos = achou + e.size();
        }
        // EDU has no usable date, so he is ruled out of the birthday report only; other kinds may
        // print him.
        EXPECT_FALSE(texto.contains(QStringLiteral("EDU SEM DATA")) && t.tipo == 5);
    }
    const auto log = uclog();
    // Six generated reports give six entries. The earlier montarRelatorioCadastro calls added
    // none, so logging belongs to generating and not to assembling.
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], (QStringList{QStringLiteral("Abriu Relatorio Clientes - RELACAO"), QStringLiteral("0")}));
    EXPECT_EQ(log[1][0], QStringLiteral("Abriu Relatorio Clientes - RELACAO AGRUPADA POR CIDADE"));
}

// Runs the other registers' reports from one table of cases, each with expected texts, forbidden
// texts and an expected log entry.
TEST_F(CadastroBanco, RelatoriosDosOutrosCadastros) {
    // The password is a recognizable text, so that its absence from the printed list can be
    // checked.
    exec(QStringLiteral("insert into c000008 (CODIGO, NOME, FUNCAO, SENHA) values ('000001', 'JOAO', 'VENDEDOR', "
                        "'XYZ')"));
    // TIPO 2 is expected to print as JURIDICA.
    exec(QStringLiteral("insert into c000009 (CODIGO, NOME, TIPO, CNPJ) values ('000001', 'ACME LTDA', 2, "
                        "'11.222.333/0001-81')"));
    exec(QStringLiteral("insert into c000010 (CODIGO, NOME, PLACA) values ('000001', 'TRANSPORTES RAPIDO', "
                        "'ABC1234')"));
    // Two groups with one service each let the cases tell filtering by group from printing under
    // group headings.
    exec(QStringLiteral("insert into c000012 (CODIGO, GRUPO) values ('000001', 'MANUTENCAO')"));
    exec(QStringLiteral("insert into c000012 (CODIGO, GRUPO) values ('000002', 'INSTALACAO')"));
    exec(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR, CODGRUPO) values ('000001', 'TROCA DE OLEO', "
                        "45.5, '000001')"));
    exec(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR, CODGRUPO) values ('000002', 'ANTENA', 120, "
                        "'000002')"));
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"), 1);
    // The last service on 10/01/2026 plus a period of 30 days gives 09/02/2026, the next date
    // expected in the PDF.
    exec(QStringLiteral("insert into servicos_periodicos (ID, CODCLIENTE, CODSERVICO, MARCA, ULTIMA_MANUTENCAO, "
                        "PERIODO, STATUS) values (1, '000001', '000001', 'BOSCH', '2026-01-10', 30, '1')"));
    // Differs from the record before it only in ID and status, so both must merge into one row
    // showing status 2.
    exec(QStringLiteral("insert into servicos_periodicos (ID, CODCLIENTE, CODSERVICO, MARCA, ULTIMA_MANUTENCAO, "
                        "PERIODO, STATUS) values (2, '000001', '000001', 'BOSCH', '2026-01-10', 30, '2')"));

    using cadastros::ListaCadastro;
    const struct {
        ListaCadastro lista;
        int tipo;
        const char* filtro;
        QStringList trechos;
        // Texts that must not appear anywhere in the PDF.
        QStringList ausentes;
        // A null pointer means the report must leave the log unchanged.
        const char* log;
    } casos[] = {
        {ListaCadastro::Funcionarios, 0, "TODOS", {"RELAÇÃO DE FUNCIONÁRIOS", "JOAO", "VENDEDOR"}, {"XYZ"}, nullptr},
        {ListaCadastro::Funcionarios, 1, "000001 JOAO", {"FICHA CADASTRAL DE FUNCIONÁRIOS", "FUNCIONÁRIO: 000001 JOAO"},
         {}, nullptr},
        {ListaCadastro::Fornecedores, 0, "TODOS", {"RELAÇÃO DE FORNECEDORES", "ACME LTDA", "JURIDICA"}, {},
         "Abriu Relatorio Fornecedor - RELACAO"},
        {ListaCadastro::Fornecedores, 1, "000001 ACME", {"FICHA CADASTRAL DE FORNECEDORES", "11.222.333/0001-81"}, {},
         "Abriu Relatorio Fornecedor - FICHA CADASTRAL"},
        {ListaCadastro::Transportadores, 0, "TODOS", {"RELAÇÃO DE TRANSPORTADORES", "TRANSPORTES RAPIDO"}, {}, nullptr},
        {ListaCadastro::Transportadores, 1, "TODOS", {"FICHA CADASTRAL DE TRANSPORTADORES", "ABC1234"}, {}, nullptr},
        {ListaCadastro::Servicos, 0, "000001 MANUTENCAO", {"RELAÇÃO DE SERVIÇOS", "GRUPO: 000001", "TROCA DE OLEO", "45,50"},
         {"ANTENA"}, nullptr},
        {ListaCadastro::Servicos, 1, "TODOS",
         {"RELAÇÃO DE SERVIÇOS POR GRUPO", "GRUPO: 000001 MANUTENCAO", "TROCA DE OLEO", "GRUPO: 000002 INSTALACAO",
          "ANTENA"},
         {}, nullptr},
        {ListaCadastro::ServicosPeriodicos, 0, "000001 ANA", {"SERVIÇOS PERIODICOS", "TROCA DE OLEO", "10/01/2026",
          "09/02/2026", "2"}, {}, "Abriu Relatorio Servicos Periodicos"},
    };
    // The log grows across the cases, so the count expected so far is carried along instead of
    // starting over.
    int logs = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.trechos.front().toStdString());
        cadastros::PedidoRelatorio p;
        p.lista = c.lista;
        p.tipo = c.tipo;
        p.filtro = QString::fromUtf8(c.filtro);
        // Services keep their name in the SERVICO column and have no NOME given here, so they need
        // their own sort column.
        p.ordem = c.lista == ListaCadastro::Servicos ? QStringLiteral("SERVICO") : QStringLiteral("NOME");
        const QString texto = textoPdf(cadastros::gerarRelatorioCadastro(principal, local, conn, 7, p));
        qsizetype pos = 0;
        for (const QString& e : c.trechos) {
            const qsizetype achou = texto.indexOf(e, pos);
            ASSERT_GE(achou, 0) << e.toStdString() << " em:\n" << texto.toStdString();
            pos = achou + e.size();
        }
        for (const QString& e : c.ausentes)
            EXPECT_FALSE(texto.contains(e)) << e.toStdString();
        const auto log = uclog();
        if (c.log) {
            // The counter goes up before the comparison: this case must have added exactly one
            // entry, and it must be the latest.
            ASSERT_EQ(log.size(), ++logs);
            EXPECT_EQ(log.back()[0], QString::fromUtf8(c.log));
        } else {
            EXPECT_EQ(log.size(), logs);
        }
    }
    // one row per group of the periodic services, with the highest status
    cadastros::PedidoRelatorio p;
    p.lista = ListaCadastro::ServicosPeriodicos;
    const auto r = cadastros::montarRelatorioCadastro(principal, p);
    // Two records were inserted; one row proves the grouping.
    ASSERT_EQ(r.datasets.back().linhas.size(), 1u);
}

}  // namespace
