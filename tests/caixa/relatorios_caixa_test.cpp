/*
 * Checks the cash reports at three depths: the totals row, the list of lines and the printed page
 * read back through pdftotext. Movements are posted for one fixed day, mostly through lancar, and
 * the results are compared with sums written out by hand. The functions that compute rows read
 * from conexao, while the gerar functions also take local, where the title row in L000003 is
 * looked up afterwards. FluxoCaixa and RelatorioPagar build on the RelatoriosCaixa fixture and add
 * the rows that the cash flow, the statement of results and the payables report need.
 */
#include "base_caixa.h"

#include "caixa/fluxo_caixa.h"
#include "caixa/relatorio_pagar.h"
#include "caixa/relatorios_caixa.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

using caixa::PedidoRelatorioCaixa;
using core::Moeda;
using teste::reais;

class RelatoriosCaixa : public teste::BaseCaixa {
protected:
    // linhaGravada reads through this same connection, so it sees the row a report wrote whether
    // or not it was committed.
    db::Conexao local{db::Modo::Explicito};
    QTemporaryDir pasta;

    void SetUp() override {
        BaseCaixa::SetUp();
        local.abrir(banco.parametros());
        // The report models are looked for under this directory. It is a global setting that one
        // test below changes, so it has to be set again for each test.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    }
    PedidoRelatorioCaixa pedido(const char* relatorio, const QString& caixa = QStringLiteral("TODOS")) {
        PedidoRelatorioCaixa p;
        p.relatorio = QString::fromUtf8(relatorio);
        p.inicio = p.fim = dia;
        p.caixa = caixa;
        p.conta = QStringLiteral("TODAS");
        return p;
    }
    // The date is the same day as dia, written out. Situation 2 marks a cancelled sale, whose
    // discount and surcharge must stay out of the totals.
    void venda(const char* codigo, double desconto, double acrescimo, int situacao = 1) {
        sql(QStringLiteral("insert into c000048 (CODIGO, DATA, DESCONTO, ACRESCIMO, SITUACAO) "
                           "values ('%1', '2026-03-10', %2, %3, %4)")
                .arg(QLatin1String(codigo)).arg(desconto).arg(acrescimo).arg(situacao));
    }
    // A desk's day with one row of most kinds; desk 000002 only has cash sales.
    void movimento() {
        // The numbers after the kind are entry, exit and value. Entry and exit feed the drawer,
        // while the signed value feeds the totals by kind, so an outgoing row carries both a
        // positive exit and a negative value.
        lancar(QStringLiteral("000001"), 3, 100, 0, 100, QStringLiteral("VENDA 1"));
        lancar(QStringLiteral("000001"), 5, 50, 0, 50);
        lancar(QStringLiteral("000001"), 8, 30, 0, 30);
        // A sale on credit: it has a value of 70 but moves nothing in the drawer, so VALOR1 and
        // VALOR3 differ by it.
        lancar(QStringLiteral("000001"), 4, 0, 0, 70);
        lancar(QStringLiteral("000001"), 9, 20, 0, 20);
        lancar(QStringLiteral("000001"), 12, 15, 0, 15, QStringLiteral("CARTAO RECEBIDO"));
        lancar(QStringLiteral("000001"), 16, 5, 0, 5, QStringLiteral("OUTRA ENTRADA"));
        lancar(QStringLiteral("000001"), 25, 0, 40, -40, QStringLiteral("PAGTO FORNECEDOR"));
        lancar(QStringLiteral("000001"), 2, 0, 10, -10);
        lancar(QStringLiteral("000001"), 17, 0, 3, -3);
        lancar(QStringLiteral("000002"), 3, 200, 0, 200, QStringLiteral("VENDA 2"));
        lancar(QStringLiteral("000001"), 3, 999, 0, 999, {}, dia.addDays(1));  // outside the period
        lancar(QStringLiteral("000001"), 3, 60, 0, 60, QStringLiteral("CANCELADA"));
        // The row keeps its entry of 60 after being cancelled. It still counts in VALOR1 and in
        // the drawer, shows up in VALOR34, and is left out of the cash sales in VALOR4.
        sql(QStringLiteral("update c000044 set SITUACAO = 2 where HISTORICO = 'CANCELADA'"));
        venda("V1", 7.5, 2, 1);
        venda("V2", 100, 100, 2);  // cancelled sale
    }
    // n counts from 1 like the column names, the array from 0. A missing value becomes -1, so it
    // cannot pass for an expected 0.
    Moeda V(const core::LinhaRelatorio& l, int n) { return l.VALOR[static_cast<size_t>(n - 1)].value_or(reais(-1)); }
    // Each call overwrites the same r.pdf, but the text returned is independent of it, so two
    // reports can be compared after both were generated.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The marker tells a table without rows from a row whose text is empty.
    QString linhaGravada(int n) {
        db::Consulta q(local, QStringLiteral("select LINHA%1 from L000003").arg(n));
        return q.proxima() ? q.texto(q.nomeColuna(0)) : QStringLiteral("<nenhuma>");
    }
};

TEST_F(RelatoriosCaixa, TotaisDaFolhaEORestricaoPorCaixa) {
    movimento();
    const auto t = caixa::linhaRelatorioCaixa(conexao, pedido("FOLHA DE CAIXA"));
    // Worked by hand from movimento, for all desks and for desk 000001. VALOR1 sums the values,
    // 497 and 297, the difference being the 200 sold at desk 000002. VALOR10 joins kinds 3, 4, 5
    // and 8: 300 + 70 + 50 + 30 = 450. VALOR18 is 20 + 15 from kinds 9 and 12, and VALOR25 is -10
    // - 3 from kinds 2 and 17.
    const struct { int n; double todos, caixa1; } casos[] = {
        {1, 100 + 50 + 30 + 70 + 20 + 15 + 5 - 40 - 10 - 3 + 200 + 60, 100 + 50 + 30 + 70 + 20 + 15 + 5 - 40 - 10 - 3 + 60},
        {2, 53, 53},
        {3, 480 - 53, 280 - 53},  // the drawer: ENTRADA minus SAIDA
        {4, 300, 100}, {5, 70, 70}, {6, 50, 50}, {9, 30, 30},
        {10, 300 + 70 + 50 + 30, 100 + 70 + 50 + 30},
        {11, 20, 20}, {14, 15, 15}, {18, 35, 35},
        {19, -40, -40}, {22, -40, -40}, {23, -10, -10}, {24, -3, -3}, {25, -13, -13},
        {34, 60, 60},
        {36, 7.5, 7.5}, {37, 2, 2},  // sales are never restricted by desk
        {33, 0, 0}, {42, 0, 0}};
    // The desk is given as code and name together, yet the rows are matched by the code 000001.
    const auto c1 = caixa::linhaRelatorioCaixa(conexao, pedido("FOLHA DE CAIXA", QStringLiteral("000001 ANA CAIXA")));
    for (const auto& c : casos) {
        EXPECT_EQ(V(t, c.n), reais(c.todos)) << "VALOR" << c.n;
        EXPECT_EQ(V(c1, c.n), reais(c.caixa1)) << "VALOR" << c.n << " desk";
    }
    EXPECT_EQ(t.LINHA[0], QStringLiteral("FOLHA DE CAIXA"));
    EXPECT_EQ(t.LINHA[1], QStringLiteral("PERÍODO : 10/03/2026 A 10/03/2026"));
    EXPECT_EQ(c1.LINHA[2], QStringLiteral("CAIXA: 000001 ANA CAIXA"));

    // a period without movement: every number 0
    auto vazio = pedido("FOLHA DE CAIXA");
    vazio.inicio = vazio.fim = QDate(2025, 1, 1);
    const auto z = caixa::linhaRelatorioCaixa(conexao, vazio);
    // As V gives -1 for a missing value, this also proves that all 42 values are filled in when no
    // row matches.
    for (int n = 1; n <= 42; ++n)
        EXPECT_EQ(V(z, n), Moeda()) << n;
}

// A desk's day as the postings leave it: the float from the general desk, a
// cash sale, a sale on credit, a withdrawal and a cancelled cash sale. The
// sheet's SALDO is the balance the cash book shows, for the desk and for the
// general desk (every desk's rows).
TEST_F(RelatoriosCaixa, SaldoDaFolhaConfereComOLivroCaixa) {
    caixa::abrirCaixaIndividual(conexao, econexao2, QStringLiteral("000001"), reais(100));
    lancar(QStringLiteral("000001"), 3, 181.47, 0, 181.47, QStringLiteral("VENDA 1"));
    lancar(QStringLiteral("000001"), 4, 0, 0, 70, QStringLiteral("VENDA 2"));
    caixa::gravarSangria(conexao, econexao2, QStringLiteral("000001"), reais(30));
    lancar(QStringLiteral("000001"), 3, 20, 0, 20, QStringLiteral("VENDA 3"));
    // Cancelled here by a counter-entry, not by a change of situation: both rows count, and 20 in
    // against 20 out leaves the balance as it was.
    lancar(QStringLiteral("000001"), 3, 0, 20, -20, QStringLiteral("CANCELAMENTO VENDA 3"));

    // 100 + 181.47 - 30 + 20 - 20 = 251.47; the 70 sold on credit never reached the drawer.
    const Moeda livro = caixa::totaisDoDia(conexao, QStringLiteral("000001"), dia).saldo();
    ASSERT_EQ(livro, reais(251.47));
    const auto folha = caixa::linhaRelatorioCaixa(conexao, pedido("FOLHA DE CAIXA", QStringLiteral("000001 ANA CAIXA")));
    EXPECT_EQ(V(folha, 3), livro);
    EXPECT_EQ(V(folha, 1), reais(100 + 181.47 + 70 - 30 + 20 - 20));  // TOTAL ENTRADAS keeps the credit sale
    // The withdrawal of 30 plus the counter-entry of 20. With entries of 301.47 that gives the
    // 251.47 above, whereas VALOR1 stands at 321.47, higher by the credit sale.
    EXPECT_EQ(V(folha, 2), reais(50));
    const auto geral = caixa::linhaRelatorioCaixa(conexao, pedido("FOLHA DE CAIXA"));
    EXPECT_EQ(V(geral, 3), caixa::totaisDoDia(conexao, caixa::kCaixaGeral, dia).saldo());

    const QString texto =
        textoPdf(caixa::gerarRelatorioCaixa(conexao, local, pedido("FOLHA DE CAIXA", QStringLiteral("000001 ANA CAIXA"))));
    // The layout pads the gap between label and amount with a varying number of spaces, hence the
    // pattern.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("SALDO:\\s+251,47")))) << texto.toStdString();
}

TEST_F(RelatoriosCaixa, SomasEmPontoFixo) {
    // Ten times 0.1 added as doubles falls just short of 1, so the exact comparisons below hold
    // only if the sum is kept in fixed point.
    for (int i = 0; i < 10; ++i)
        lancar(QStringLiteral("000001"), 3, 0.1, 0, 0.1);
    const auto t = caixa::linhaRelatorioCaixa(conexao, pedido("FOLHA DE CAIXA"));
    EXPECT_EQ(V(t, 1), reais(1));
    EXPECT_EQ(V(t, 4), reais(1));
}

TEST_F(RelatoriosCaixa, ResumosRecalculamTotaisEFiltramALista) {
    movimento();
    const auto r = caixa::linhaRelatorioCaixa(conexao, pedido("RESUMO DE RECEBIMENTOS"));
    // 380, where the full sheet has 450: the 70 sold on credit is not money received.
    EXPECT_EQ(V(r, 10), reais(300 + 50 + 30));       // kinds 3, 5 and 8 only
    EXPECT_EQ(V(r, 22), reais(35 + 380));             // kind 12 counted in VALOR18
    const auto lista = caixa::listaRelatorioCaixa(conexao, pedido("RESUMO DE RECEBIMENTOS"));
    QSet<int> tipos;
    for (const auto& l : lista.linhas)
        tipos.insert(l[lista.indice(QStringLiteral("MOVIMENTO"))].toInt());
    // A set, because kind 3 occurs at both desks and only the presence of a kind matters here.
    EXPECT_EQ(tipos, (QSet<int>{3, 5, 8, 9, 16}));  // kind 16 listed, kind 12 not

    const auto s = caixa::linhaRelatorioCaixa(conexao, pedido("RESUMO DE SAÍDAS"));
    // VALOR1 takes another meaning in this report: it holds the outgoing total of -53, not the sum
    // of all the day's values.
    EXPECT_EQ(V(s, 1), reais(-40 - 13));
    const auto ls = caixa::listaRelatorioCaixa(conexao, pedido("RESUMO DE SAÍDAS"));
    // The rows of kinds 25, 2 and 17.
    EXPECT_EQ(ls.linhas.size(), 3u);
    // The name asked for says DO CAIXA and the title printed says DE CAIXA; both spellings have to
    // stay as they are. The log text below likewise drops the accent of SAÍDAS.
    EXPECT_EQ(caixa::linhaRelatorioCaixa(conexao, pedido("RESUMO DA FOLHA DO CAIXA")).LINHA[0],
              QStringLiteral("RESUMO DA FOLHA DE CAIXA"));
    EXPECT_EQ(caixa::logRelatorioCaixa(QStringLiteral("RESUMO DE SAÍDAS")),
              QStringLiteral("Abriu Relatorio Caixa - RESUMO DE SAIDAS"));
}

TEST_F(RelatoriosCaixa, CaixaEContaComAspasSaoParametros) {
    movimento();
    // The quotes must stay part of the value being compared. Pasted into the statement, the
    // condition would be true for every row and the total would not be 0; taken as plain text, it
    // matches no desk.
    auto p = pedido("FOLHA DE CAIXA", QStringLiteral("0' or '1'='1"));
    p.conta = QStringLiteral("x' or 1=1 --");
    const auto t = caixa::linhaRelatorioCaixa(conexao, p);
    EXPECT_EQ(V(t, 1), Moeda());
    EXPECT_TRUE(caixa::listaRelatorioCaixa(conexao, p).linhas.empty());
}

TEST_F(RelatoriosCaixa, RelatoriosViramPdfComCabecalhoELinhas) {
    movimento();
    // The amounts tie the page to the computed row: 60,00 is the cancelled cash sale, -53,00 the
    // outgoing total and 415,00 the 35 + 380 of the receipts summary.
    const struct { const char* relatorio; QStringList esperados; } casos[] = {
        {"FOLHA DE CAIXA", {"FOLHA DE CAIXA", "PERÍODO : 10/03/2026 A 10/03/2026", "VENDA 1", "VENDA DINHEIRO",
                            "PAGTO FORNECEDOR", "TOTAL DE VENDAS"}},
        {"RESUMO DA FOLHA DO CAIXA", {"RESUMO DA FOLHA DE CAIXA", "CANCELADOS", "60,00"}},
        {"RESUMO DE SAÍDAS", {"RESUMO DE SAÍDAS", "PAGTO FORNECEDOR", "-53,00"}},
        {"RESUMO DE RECEBIMENTOS", {"RESUMO DE RECEBIMENTOS", "OUTRA ENTRADA", "415,00"}}};
    for (const auto& c : casos) {
        const QString texto = textoPdf(caixa::gerarRelatorioCaixa(conexao, local, pedido(c.relatorio)));
        for (const QString& e : c.esperados)
            EXPECT_TRUE(texto.contains(e)) << c.relatorio << ": " << e.toStdString() << "\n" << texto.toStdString();
    }
    // This entry gives a document without pages, not an exception.
    EXPECT_TRUE(caixa::gerarRelatorioCaixa(conexao, local, pedido("---")).paginas.empty());
}

TEST_F(RelatoriosCaixa, ModeloAusenteNaoGravaALinha) {
    movimento();
    // Writes a first row, so that the failed report below has something it could overwrite.
    caixa::gerarRelatorioCaixa(conexao, local, pedido("FOLHA DE CAIXA"));
    QTemporaryDir vazio;
    platform::definirDiretorioAplicacao(vazio.path());
    // The model has to be loaded before the row is written: in the opposite order the failure
    // would leave the title of a report that was never produced, and the check below would find
    // RESUMO DE SAÍDAS.
    EXPECT_THROW(caixa::gerarRelatorioCaixa(conexao, local, pedido("RESUMO DE SAÍDAS")), platform::ErroRelatorio);
    EXPECT_EQ(linhaGravada(1), QStringLiteral("FOLHA DE CAIXA"));
}

class FluxoCaixa : public RelatoriosCaixa {
protected:
    // Gives each kind of line in the cash flow one source row with its own amount, so a wrong
    // total points at the row that went astray. R1, P1 and C1 are open and due on the day, R3, P3
    // and C2 are open from earlier dates, and R2 and P2 were due earlier but paid on the day.
    void dados() {
        sql(QStringLiteral("insert into c000049 (CODIGO, DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR_ATUAL, VALOR_PAGO, "
                           "SITUACAO) values ('R1', '2026-03-10', null, 80, 0, 1)"));
        sql(QStringLiteral("insert into c000049 (CODIGO, DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR_ATUAL, VALOR_PAGO, "
                           "SITUACAO) values ('R2', '2026-03-01', '2026-03-10', 0, 45, 2)"));
        sql(QStringLiteral("insert into c000049 (CODIGO, DATA_VENCIMENTO, VALOR_ATUAL, SITUACAO) "
                           "values ('R3', '2026-02-01', 11, 1)"));
        sql(QStringLiteral("insert into c000046 (CODIGO, DATA_VENCIMENTO, LIQUIDO, SITUACAO) "
                           "values ('P1', '2026-03-10', 25, 1)"));
        sql(QStringLiteral("insert into c000046 (CODIGO, DATA_VENCIMENTO, DATA_PAGAMENTO, LIQUIDO, VALORPAGO, SITUACAO) "
                           "values ('P2', '2026-03-05', '2026-03-10', 12, 12, 2)"));
        sql(QStringLiteral("insert into c000046 (CODIGO, DATA_VENCIMENTO, LIQUIDO, SITUACAO) "
                           "values ('P3', '2026-01-05', 9, 1)"));
        sql(QStringLiteral("insert into c000040 (CODIGO, VENCIMENTO, VALOR, SITUACAO) values ('C1', '2026-03-10', 33, 1)"));
        sql(QStringLiteral("insert into c000040 (CODIGO, VENCIMENTO, VALOR, SITUACAO) values ('C2', '2026-02-10', 4, 1)"));
        // Supplies the number and holder that the bank balance line shows as "1234-5 - LOJA".
        sql(QStringLiteral("insert into c000041 (CODIGO, CONTA, TITULAR) values ('000001', '1234-5', 'LOJA')"));
        sql(QStringLiteral("insert into c000042 (CODIGO, CODCONTACORRENTE, DATA, VALOR) values ('B1', '000001', "
                           "'2026-03-01', 500)"));
        lancar(QStringLiteral("000001"), 3, 100, 0, 100);
    }
    // Adds up the values by kind. A kind without lines has no key at all, so comparing the maps
    // also catches a kind that should be absent, even with a total of 0.
    std::map<int, double> porTipo(const platform::Dataset& d) {
        std::map<int, double> r;
        for (const auto& l : d.linhas)
            r[l[d.indice(QStringLiteral("TIPO"))].toInt()] += l[d.indice(QStringLiteral("VALOR"))].toDouble();
        return r;
    }
};

TEST_F(FluxoCaixa, TiposPorOpcao) {
    dados();
    // With all six options off, kinds 5, 7, 8 and 9 remain: what falls due or was paid within the
    // period.
    caixa::OpcoesFluxo nenhuma{false, false, false, false, false, false};
    EXPECT_EQ(porTipo(caixa::linhasFluxo(conexao, dia, dia, nenhuma)),
              (std::map<int, double>{{5, 80}, {7, -25}, {8, 45}, {9, -12}}));
    // The default options bring in the six other kinds: 0 to 4 and 6. Payables come out negative,
    // so P3 appears as -9.
    const auto todas = caixa::linhasFluxo(conexao, dia, dia, {});
    EXPECT_EQ(porTipo(todas), (std::map<int, double>{{0, 11}, {1, -9}, {2, 4}, {3, 100}, {4, 500}, {5, 80},
                                                      {6, 33}, {7, -25}, {8, 45}, {9, -12}}));
    const int h = todas.indice(QStringLiteral("COMPLEMENTO"));
    bool conta = false;
    // One matching line anywhere is enough; the order of the lines is not part of this check.
    for (const auto& l : todas.linhas)
        conta |= l[h].toString() == QStringLiteral("1234-5 - LOJA");
    EXPECT_TRUE(conta);
}

TEST_F(FluxoCaixa, RodaComESemProcedimentoEGeraPdf) {
    dados();
    caixa::OpcoesFluxo o;
    const QString sem = textoPdf(caixa::gerarFluxoCaixa(conexao, econexao2, local, dia, dia, dia, o));
    EXPECT_TRUE(sem.contains(QStringLiteral("PERÍODO: 10/03/2026 A 10/03/2026"))) << sem.toStdString();
    EXPECT_TRUE(sem.contains(QStringLiteral("Contas Recebidas")));
    EXPECT_TRUE(sem.contains(QStringLiteral("Saldo da Conta")));
    // The report must come out the same whether or not the database has PR_FLUXOCAIXA. This one
    // returns a single row unrelated to the data, so using that row as a result would change the
    // page.
    sql(QStringLiteral("create procedure PR_FLUXOCAIXA (a varchar(20), b varchar(20), c varchar(20)) "
                       "returns (tipo integer) as begin tipo = 3; suspend; end"));
    const QString com = textoPdf(caixa::gerarFluxoCaixa(conexao, econexao2, local, dia, dia, dia, o));
    // Takes the text by value, so the originals stay whole for the comparison. The pattern stops
    // at the line break and removes nothing beyond the footer line.
    auto semHora = [](QString t) {  // the footer's time may have moved on a second
        return t.remove(QRegularExpression(QStringLiteral("Emissão: [^\n]*")));
    };
    EXPECT_EQ(semHora(com), semHora(sem));
}

TEST_F(FluxoCaixa, DreSomaBancoECaixaDaMesmaConta) {
    sql(QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO) values ('000030', 'VENDAS', 1, 2, '1.01')"));
    sql(QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO) values ('000031', 'ALUGUEL', 2, 2, '2.01')"));
    // Deliberately the same account, date and amount as X1 in the cash table: joining the two
    // sources in a way that drops equal rows would give 100, not 200.
    sql(QStringLiteral("insert into c000042 (CODIGO, DATA, VALOR, CODCONTA) values ('B1', '2026-03-10', 100, '000030')"));
    sql(QStringLiteral("insert into c000044 (CODIGO, DATA, VALOR, CODCONTA) values ('X1', '2026-03-10', 100, '000030')"));
    sql(QStringLiteral("insert into c000044 (CODIGO, DATA, VALOR, CODCONTA) values ('X2', '2026-03-10', -30, '000031')"));
    const auto d = caixa::linhasDRE(conexao, dia, dia);
    // One line per account, with the valor calls below relying on both being there: VENDAS first,
    // then ALUGUEL.
    ASSERT_EQ(d.linhas.size(), 2u);
    EXPECT_DOUBLE_EQ(d.valor(0, QStringLiteral("TOTAL")).toDouble(), 200);  // equal totals are not merged
    EXPECT_EQ(d.valor(0, QStringLiteral("nome_tipo")).toString(), QStringLiteral("R E C E I T A S"));
    EXPECT_EQ(d.valor(1, QStringLiteral("nome_tipo")).toString(), QStringLiteral("D E S P E S A S"));
    const QString t = textoPdf(caixa::gerarDRE(conexao, local, dia, dia));
    // The page prints the group names without the spaced letters that nome_tipo carries.
    for (const char* e : {"PERÍODO: 10/03/2026 A 10/03/2026", "RECEITAS", "DESPESAS", "VENDAS", "200,00", "ALUGUEL", "-30,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
}

class RelatorioPagar : public RelatoriosCaixa {
protected:
    // Inserts one payable issued on 2026-03-01. A null pagto becomes an SQL null, and the amount
    // counts as paid only in situation 2.
    void pagar(const char* codigo, const char* fornecedor, const char* venc, const char* pagto, int situacao,
               double valor, const char* conta = "000020") {
        // The five texts go in with a single arg call, which leaves %6 to %8 for the numbers. %6
        // appears twice, so VALOR and LIQUIDO are equal, and %1 also forms the document number,
        // such as DOC-A1.
        sql(QStringLiteral("insert into c000046 (CODIGO, CODFORNECEDOR, CODCONTA, DOCUMENTO, DATA_EMISSAO, "
                           "DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR, LIQUIDO, VALORPAGO, SITUACAO) values "
                           "('%1', '%2', '%3', 'DOC-%1', '2026-03-01', '%4', %5, %6, %6, %7, %8)")
                .arg(QLatin1String(codigo), QLatin1String(fornecedor), QLatin1String(conta), QLatin1String(venc),
                     pagto ? QStringLiteral("'%1'").arg(QLatin1String(pagto)) : QStringLiteral("null"))
                .arg(valor)
                .arg(situacao == 2 ? valor : 0)
                .arg(situacao));
    }
    // Keeps the order of the report, so the comparisons check the sorting as well as the filter.
    QStringList codigos(const caixa::PedidoRelatorioPagar& p) {
        const auto d = caixa::listaRelatorioPagar(conexao, p);
        QStringList r;
        for (int i = 0; i < int(d.linhas.size()); ++i)
            r << d.valor(i, QStringLiteral("CODIGO")).toString();
        return r;
    }
    void SetUp() override {
        RelatoriosCaixa::SetUp();
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000001', 'DISTRIBUIDORA SUL')"));
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000002', 'ATACADO NORTE')"));
        pagar("A1", "000001", "2026-03-10", nullptr, 1, 100);
        pagar("A2", "000002", "2026-03-11", nullptr, 1, 50, "000021");
        pagar("A3", "000001", "2026-03-09", "2026-03-10", 2, 30);
        // reopened by a reversal: open again, its old payment date still there
        pagar("A4", "000002", "2026-03-10", "2026-03-10", 1, 20);
        pagar("A5", "000099", "2026-03-10", nullptr, 1, 10);  // no such supplier
    }
};

TEST_F(RelatorioPagar, FiltrosEPeriodos) {
    caixa::PedidoRelatorioPagar p;
    p.inicio = QDate(2026, 3, 9);
    p.fim = QDate(2026, 3, 11);
    p.situacao = QStringLiteral("TODAS");
    p.fornecedor = QStringLiteral("TODOS");
    p.conta = QStringLiteral("TODOS");
    // In order of due date, from the 9th to the 11th. A5 is due within the period but missing,
    // because its supplier 000099 has no row in c000009.
    EXPECT_EQ(codigos(p), (QStringList{"A3", "A1", "A4", "A2"}));
    p.situacao = QStringLiteral("A PAGAR");
    // A3 drops out as paid. A4 stays: its situation decides, not the old payment date.
    EXPECT_EQ(codigos(p), (QStringList{"A1", "A4", "A2"}));
    p.fornecedor = QStringLiteral("000001 DISTRIBUIDORA SUL");
    EXPECT_EQ(codigos(p), (QStringList{"A1"}));
    p.fornecedor = QStringLiteral("TODOS");
    // The account is matched by the code before the space, and A2 is the one row posted to 000021.
    p.conta = QStringLiteral("000021 3");
    EXPECT_EQ(codigos(p), (QStringList{"A2"}));
    p.conta = QStringLiteral("TODOS");
    p.periodo = QStringLiteral("DATA DO PAGAMENTO");
    // A3 and A4 both carry a payment date of the 10th, but A4 is open again and must not show as
    // paid, even under TODAS. With A PAGAR nothing is left.
    for (const char* s : {"TODAS", "A PAGAR", "PAGAS"}) {
        p.situacao = QString::fromLatin1(s);
        // Turning one side into std::string compares the letters; two char pointers would compare
        // addresses.
        EXPECT_EQ(codigos(p), s == std::string("A PAGAR") ? QStringList{} : QStringList{"A3"}) << s;
    }
    p.periodo = QStringLiteral("DATA DA COMPRA");
    p.situacao = QStringLiteral("TODAS");
    p.inicio = p.fim = QDate(2026, 3, 1);
    // All five rows share the issue date, and A5 is again left out for want of a supplier.
    EXPECT_EQ(codigos(p).size(), 4);
    p.fornecedor = QStringLiteral("0' or '1'='1");
    EXPECT_TRUE(codigos(p).isEmpty());
}

TEST_F(RelatorioPagar, PdfComCabecalhoColunasETotal) {
    // Situation and period keep their defaults, which the header must show as A PAGAR and as a
    // period by due date. Of this supplier's two payables only A1 is open, hence the total of
    // 100,00.
    caixa::PedidoRelatorioPagar p;
    p.inicio = QDate(2026, 3, 9);
    p.fim = QDate(2026, 3, 11);
    p.fornecedor = QStringLiteral("000001 DISTRIBUIDORA SUL");
    const QString t = textoPdf(caixa::gerarRelatorioPagar(conexao, local, p));
    for (const char* e : {"RELATÓRIO DE CONTAS A PAGAR", "PERÍODO DE VENCIMENTO: 09/03/2026 A 11/03/2026",
                          "FORNECEDOR: 000001 DISTRIBUIDORA SUL", "SITUAÇÃO: A PAGAR", "DT.VENC.", "LÍQUIDO",
                          "DOC-A1", "DISTRIBUIDORA SUL", "TOTAL GERAL:", "100,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    // A3 has the same supplier and a due date inside the period, so its situation alone keeps it
    // off the page.
    EXPECT_FALSE(t.contains(QStringLiteral("DOC-A3")));
}

}  // namespace
