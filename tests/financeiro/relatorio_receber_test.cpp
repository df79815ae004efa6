/*
 * Runs the receivables reports from database to PDF and checks the text a reader would see. The
 * fixture seeds three instalments and one receipt, and a test adjusts the request that pedido()
 * builds. It then passes that to texto(), which generates the report, saves it as PDF and turns it
 * back into text with the external pdftotext program. Generation uses two connections: conexao for
 * the receivables and local, where the work row with the header lines can be read afterwards.
 */
#include "base_receber.h"

#include "financeiro/relatorio_receber.h"
#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

using financeiro::PedidoRelatorioReceber;
using financeiro::PeriodoReceber;

class RelatoriosReceber : public teste::BaseReceber {
protected:
    // The test about filters reads L000003 back through this same connection after the report has
    // run, so the work row is visible whether or not it was committed.
    db::Conexao local{db::Modo::Explicito};
    QTemporaryDir pasta;

    void SetUp() override {
        BaseReceber::SetUp();
        local.abrir(banco.parametros());
        // The application directory comes from the environment, so the run has to define
        // OMBRISA_FONTES; when it is unset, the directory passed here is an empty string.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // João: 30 days late on a slip of issuer 000001, one not yet due; Maria: paid in full
        parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), QDate(2026, 2, 8), 100, 1, 0,
                QStringLiteral("CODVENDEDOR = '000005', CODCAIXA = '000099', CODCEDENTE = '000001', TIPO = 'BOLETO'"));
        parcela(QStringLiteral("000020/01"), QStringLiteral("000001"), QDate(2026, 3, 20), 50, 1, 0,
                QStringLiteral("CODVENDEDOR = '000006', CODCAIXA = '000099'"));
        parcela(QStringLiteral("000030/01"), QStringLiteral("000002"), QDate(2026, 3, 1), 0, 2, 80);
        recibo(QStringLiteral("000030/01"), QStringLiteral("000002"), QStringLiteral("2026-03-05"), 80, 0, 0, 80, 80, 0, 0);
    }
    // Builds a request with no filter set. The period 01/02 to 31/03/2026 covers the three seeded
    // due dates (8 February, 1 March and 20 March), so when a row is absent from a report the
    // period is not what removed it.
    PedidoRelatorioReceber pedido(int relatorio) {
        PedidoRelatorioReceber p;
        p.relatorio = relatorio;
        p.situacao = QStringLiteral("TODAS");
        p.periodo = PeriodoReceber::Vencimento;
        p.inicio = QDate(2026, 2, 1);
        p.fim = QDate(2026, 3, 31);
        p.hoje = hoje;
        return p;
    }
    // Extracts the report as UTF-8 text: -layout keeps the words of a printed line together, and
    // "-" sends the result to standard output. Every call overwrites the same r.pdf, so the text
    // belongs to the latest request. pdftotext must be on the path and gets up to 60 seconds.
    QString texto(const PedidoRelatorioReceber& p) {
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(financeiro::gerarRelatorioReceber(conexao, local, p, financeiro::lerConfiguracaoJuros(conexao)),
                            pdf);
        QProcess pr;
        pr.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        pr.waitForFinished(60000);
        return QString::fromUtf8(pr.readAllStandardOutput());
    }
};

// Goes through the report numbers under the same period with no filter, looking for strings that
// must appear and, for report 1, one that must not: 000010 has no receipt. Report 4 is covered by
// its own test below.
TEST_F(RelatoriosReceber, CadaRelatorioTrazSuasLinhasECabecalhos) {
    const QString periodo = QStringLiteral("PERÍODO DE VENCIMENTO: 01/02/2026 A 31/03/2026");
    struct Caso {
        int relatorio;
        QStringList tem, naoTem;
    };
    const Caso casos[] = {
        {0, {"RELATÓRIO DE CONTAS A RECEBER", periodo, "JOÃO DA SILVA", "000010", "000020", "MARIA SOUZA"}, {}},
        // receipts by their own date, whatever the period says
        {1, {"RELATÓRIO DE RECEBIMENTOS", periodo, "MARIA SOUZA", "000030/01", "80,00"}, {"000010"}},
        {2, {"JOÃO DA SILVA", "000010", "000020"}, {}},
        {3, {"RUA A 10", "CENTRO", "MACEIO"}, {}},
        {5, {"RELATÓRIO DE CONTAS A RECEBER POR FORMA DE RECEBTO.", "BOLETO", "CARTEIRA"}, {}},
        {6, {"RELATÓRIO DE CONTAS A RECEBER POR CEDENTE", "000010"}, {}},
    };
    for (const Caso& c : casos) {
        const QString t = texto(pedido(c.relatorio));
        for (const QString& e : c.tem)
            EXPECT_TRUE(t.contains(e)) << c.relatorio << ": " << e.toStdString() << "\n" << t.toStdString();
        for (const QString& e : c.naoTem)
            EXPECT_FALSE(t.contains(e)) << c.relatorio << ": " << e.toStdString();
    }
}

// The filters reach the query as parameters and each leaves its header line,
// spelt as the reports have always printed them.
TEST_F(RelatoriosReceber, FiltrosEscrevemSuasLinhas) {
    PedidoRelatorioReceber p = pedido(0);
    p.cliente = QStringLiteral("000001 JOÃO DA SILVA");
    p.vendedor = QStringLiteral("000005 ANA");
    p.caixa = QStringLiteral("000099 GERAL");
    p.cedente = QStringLiteral("BRADESCO");
    p.codigoCedente = QStringLiteral("000001");
    // The other filters all match 000010/01 as seeded (seller 000005, cash box 000099, issuer
    // 000001), so the payment form alone can be what removes it. The quote in the text would end
    // an SQL literal if it were pasted into the query.
    p.forma = QStringLiteral("BOL' or 1=1 --");
    const QString nada = texto(p);
    EXPECT_FALSE(nada.contains(QStringLiteral("000010/01")));  // the typed form is a value, not SQL
    // "OLET" is neither the start nor the whole of BOLETO, yet 000010 must be listed, so the form
    // is matched anywhere inside the type.
    p.forma = QStringLiteral("OLET");
    p.situacao = QStringLiteral("A RECEBER");
    const QString t = texto(p);
    for (const char* e : {"CLIENTE: 000001 JOÃO DA SILVA", "VENEDEDOR: 000005 ANA", "CAIXA 000099 GERAL",
                          "FORMA DE RECEBIMENTO: OLET", "CENDENTE: BRADESCO", "SITUAÇÃO: A RECEBER", "000010"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("000020")));
    // the work row holds the lines as the templates read them
    db::Consulta q(local, QStringLiteral("select LINHA1, LINHA5, LINHA7 from L000003"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("LINHA1")), QStringLiteral("RELATÓRIO DE CONTAS A RECEBER"));
    // Cash box and payment form share one line with three spaces between them. LINHA7 keeps the
    // same three spaces after its single entry, and the comparison is exact, so trimming would
    // fail here.
    EXPECT_EQ(q.texto(QStringLiteral("LINHA5")), QStringLiteral("CAIXA 000099 GERAL   FORMA DE RECEBIMENTO: OLET"));
    EXPECT_EQ(q.texto(QStringLiteral("LINHA7")), QStringLiteral("CENDENTE: BRADESCO   "));
}

// The summary lists clients with a balance; its "TOTAL COM JUROS" adds today's
// amounts due in fixed point and leaves the issuer condition out.
TEST_F(RelatoriosReceber, ResumoPorClienteComJurosSemOCedente) {
    PedidoRelatorioReceber p = pedido(4);
    p.cedente = QStringLiteral("BRADESCO");
    p.codigoCedente = QStringLiteral("000001");
    // Both of João's instalments are added, although the issuer filter matches 000010/01 alone.
    // The principal is 100 + 50 = 150, so the check for more than 150 makes sure that late
    // interest is really part of the expected total.
    const core::Moeda comJuros = linha(QStringLiteral("000010/01")).restante() + linha(QStringLiteral("000020/01")).restante();
    ASSERT_GT(comJuros, teste::reais(150));
    const QString t = texto(p);
    EXPECT_TRUE(t.contains(QStringLiteral("CENDENTE: BRADESCO")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL COM JUROS")));
    EXPECT_TRUE(t.contains(QStringLiteral("100,00")));  // the issuer's instalment only
    // The expected amount is rounded to cents first and then formatted with the mask, so the
    // search is for the printed form of the number.
    EXPECT_TRUE(t.contains(platform::formatarMascara(comJuros.arredondar(2).toDouble(), QStringLiteral("###,###,##0.00"))))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("MARIA SOUZA")));  // nothing left to pay
}

}  // namespace
