/*
 * Checks the Sintegra review against a small February 2024 data set: the filtered and sorted
 * pages, the reviewer's marks, the inventory stamp and the printed note lists. SetUp stores and
 * commits the notes through conexao, then each test reads them back through the sped functions and
 * compares rows joined as text. Reads on conexao also see its own uncommitted writes, while other
 * connections need confirmar() first. The list test also needs the report templates and the
 * pdftotext program.
 */
#include "sped/revisao_sintegra.h"

#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using sped::PaginaRevisao;

// GoogleTest builds a new fixture and runs SetUp again for each test, so the connections, the
// folder and the application directory are set afresh each time.
class Revisao : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so both connections go before banco.
    // Keep banco first.
    teste::BancoTeste banco;
    // Explicit mode: what exec() writes here stays in the open transaction until confirmar().
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao local{db::Modo::AutoCommit};
    QTemporaryDir pasta;

    // The order matters: the connections open before the inserts run, and the commit comes last.
    void SetUp() override {
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        // An unset OMBRISA_FONTES gives an empty path here. The list test renders its reports from
        // templates found through this directory.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        exec("update c000004 set FILIAL = 'LOJA TESTE' where CODIGO = '000001'");
        // The notes below carry the plain number 10 in CODIGO_CLIENTE while this code is '000010'.
        // The lists must still match the two to show FORNECEDOR SUL, as they must match 3 to
        // '000003' for the client.
        exec("insert into c000009 (CODIGO, NOME) values ('000010', 'FORNECEDOR SUL')");
        exec("insert into c000007 (CODIGO, NOME) values ('000003', 'CLIENTE NORTE')");
        // CODIGO, TIPO, NOTAFISCAL, CFOP, ALIQUOTA_ICMS, VALOR_CONTABIL, TURBO, CODIGO_CLIENTE, DATA_ESCRITURACAO
        for (const char* e : {"'A', 'E', '000123', '1102', 18, 10, 1, 10, '2024-02-03'",
                              "'B', 'E', '000124', '1403', 18, 50, 5, 10, '2024-02-01'",
                              "'C', 'E', '000125', '1102', 12, 30, null, 10, '2024-02-02'"})
            exec(QStringLiteral("insert into SINTEGRA_ENTRADA (CODIGO, TIPO, NOTAFISCAL, CFOP, ALIQUOTA_ICMS, "
                                "VALOR_CONTABIL, TURBO, CODIGO_CLIENTE, DATA_ESCRITURACAO, MODELO_NF) values (%1, '55')")
                     .arg(QLatin1String(e)));
        // The first two rows are one invoice, 000010, split by CFOP, so a key of code and number
        // would not tell them apart. The third has TIPO 'E' in the same table, which puts it on
        // the Emitidas page and not on Saida.
        for (const char* s : {"'000001', 'S', '000010', '5102', 18, 100, 0, 3, '2024-02-05'",
                              "'000001', 'S', '000010', '6102', 18, 7, 0, 3, '2024-02-05'",
                              "'000002', 'E', '000011', '1202', 0, 20, 0, 3, '2024-02-06'"})
            exec(QStringLiteral("insert into SINTEGRA_SAIDA (CODIGO, TIPO, NOTAFISCAL, CFOP, ALIQUOTA_ICMS, "
                                "VALOR_CONTABIL, TURBO, CODIGO_CLIENTE, DATA_ESCRITURACAO, MODELO_NF) values (%1, '55')")
                     .arg(QLatin1String(s)));
        // Without this commit the second connection, local, and those opened inside a test would
        // not see the rows above.
        conexao.confirmar();
    }

    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    // a column of the page's rows joined by "|"
    QString coluna(const sped::LinhasRevisao& l, int c) {
        // A null value becomes an empty string, and a page without rows gives "" as well, so tests
        // that care about the number of rows must check it in another way.
        QStringList r;
        for (const QVariantList& linha : l.linhas)
            r << linha[c].toString();
        return r.join(u'|');
    }
    // The period is fixed to February 2024. The defaults mean no filter text, a filter by CFOP
    // rather than by note number, and -1 for the page's own order.
    sped::LinhasRevisao ler(PaginaRevisao p, const QString& texto = {}, bool porNota = false, int ordem = -1) {
        return sped::lerPaginaRevisao(conexao, p, {texto, porNota, ordem}, QDate(2024, 2, 1), QDate(2024, 2, 29));
    }
    // Writes the document to a PDF and returns the text that pdftotext extracts from it, so a
    // check covers what is really printed. Each call overwrites the same r.pdf.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // If the program is absent or takes over 60 seconds, the output is empty or partial and
        // the caller's contains() checks are what fail.
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// Filters, totals and sorting: the number filled to six digits, the CFOP
// compared as typed, texts and sort positions never part of the statement.
TEST_F(Revisao, PaginasDeNotasFiltroTotalEOrdem) {
    // porNota decides how the text is read: "123" as a note number becomes 000123 and finds one
    // row, while as a CFOP it matches nothing. An empty result must total "0".
    const struct {
        PaginaRevisao pagina;
        const char* texto;
        bool porNota;
        int ordem;
        const char* notas;
        const char* total;
    } casos[] = {
        {PaginaRevisao::Recebidas, "", false, -1, "000123|000124|000125", "90"},
        {PaginaRevisao::Recebidas, "1102", false, -1, "000123|000125", "40"},
        {PaginaRevisao::Recebidas, "123", true, -1, "000123", "10"},
        {PaginaRevisao::Recebidas, "123", false, -1, "", "0"},
        {PaginaRevisao::Recebidas, "1102' or '1'='1", false, -1, "", "0"},
        {PaginaRevisao::Recebidas, "", false, 10, "000123|000125|000124", "90"},  // by "VALOR"
        {PaginaRevisao::Recebidas, "", false, 9, "000124|000125|000123", "90"},   // by "DATA"
        {PaginaRevisao::Recebidas, "", false, 99, "000123|000124|000125", "90"},  // no such column
        {PaginaRevisao::Emitidas, "", false, -1, "000011", "20"},
        {PaginaRevisao::Saida, "", false, -1, "000010|000010", "107"},
        {PaginaRevisao::Saida, "1202", false, -1, "", "0"},  // the outputs' page keeps to the outputs
        {PaginaRevisao::Saida, "10", true, -1, "000010|000010", "107"},
    };
    // The total follows the filter: CFOP 1102 keeps the notes of 10 and 30, hence 40. Sorting
    // changes the order and leaves the total at 90.
    for (const auto& c : casos) {
        const sped::LinhasRevisao l = ler(c.pagina, QString::fromLatin1(c.texto), c.porNota, c.ordem);
        EXPECT_EQ(coluna(l, 0), QLatin1String(c.notas)) << c.texto << " " << c.ordem;
        EXPECT_EQ(l.total.texto(0), QLatin1String(c.total)) << c.texto;
    }
    // Spaces around the typed number are dropped before the zeros are added.
    EXPECT_EQ(sped::notaFiltroRevisao(QStringLiteral(" 123 ")), QStringLiteral("000123"));
    const auto& colunas = sped::colunasRevisao(PaginaRevisao::Recebidas);
    EXPECT_EQ(colunas[4].titulo, QStringLiteral("MOD."));
    EXPECT_EQ(colunas[15].titulo, QStringLiteral("ISENTO"));
    EXPECT_EQ(sped::colunasRevisao(PaginaRevisao::Saida)[15].titulo, QStringLiteral("ISENTAS"));
    // The codes come from the output table, both TIPO values included; 1102 and 1403, which exist
    // just among the entries, are absent.
    EXPECT_EQ(coluna(ler(PaginaRevisao::Cfop), 1), QStringLiteral("1202|5102|6102"));
}

// The freight pages follow the period; the received documents with their
// issuer's name and total, the issued ones with their recipient.
TEST_F(Revisao, PaginasDeTransporte) {
    const char* compra = "insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, DATA_LANCAMENTO, TOTAL_NOTA) values ";
    // Dated 18:00 on the last day of the period, so the upper limit must take in the whole of that
    // day, not stop at its midnight.
    exec(QString::fromLatin1(compra) + "('1', '000200', '000010', '08', '2024-02-29 18:00', 30)");
    exec(QString::fromLatin1(compra) + "('2', '000100', '000010', '07', '2024-02-10', 50)");
    // Inside the period but of model 55, so the freight page must leave it out. The next row has
    // an accepted model and falls one day after the period.
    exec(QString::fromLatin1(compra) + "('3', '000300', '000010', '55', '2024-02-10', 99)");
    exec(QString::fromLatin1(compra) + "('4', '000400', '000010', '08', '2024-03-01', 99)");
    exec("insert into c000068 (CODIGO, NUMERO, DATA, MODELO, CODDESTINATARIO, FRETE_TOTAL) values "
         "('1', '000050', '2024-02-12', '26', '000003', 20)");
    exec("insert into c000068 (CODIGO, NUMERO, DATA, MODELO, CODDESTINATARIO, FRETE_TOTAL) values "
         "('2', '000051', '2024-02-12', '57', '000003', 20)");
    const sped::LinhasRevisao e = ler(PaginaRevisao::Entrada70);
    EXPECT_EQ(coluna(e, 0), QStringLiteral("000100|000200"));
    EXPECT_EQ(coluna(e, 3), QStringLiteral("FORNECEDOR SUL|FORNECEDOR SUL"));
    // 30 + 50 of the two accepted documents; either of the 99 rows slipping in would show here.
    EXPECT_EQ(e.total.texto(2), QStringLiteral("80.00"));
    EXPECT_EQ(coluna(ler(PaginaRevisao::Entrada70, {}, false, 9), 0), QStringLiteral("000200|000100"));
    const sped::LinhasRevisao s = ler(PaginaRevisao::Saida70);
    // The joined text has no "|", which also proves that the model 57 document was left out and a
    // single row remains.
    EXPECT_EQ(coluna(s, 0) + coluna(s, 2), QStringLiteral("000050CLIENTE NORTE"));
}

// A double click's mark: 1 becomes 0, anything else 1, committed at once.
TEST_F(Revisao, MarcaDoRevisorGravadaNaHora) {
    const sped::LinhasRevisao l = ler(PaginaRevisao::Recebidas);
    // The keys are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(l.chaves.size(), 3u);
    // Reads through a new connection, which sees committed data alone; reading through conexao
    // would pass even if the mark had not been committed.
    const auto gravada = [this](const char* codigo) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(
            outra, QStringLiteral("select TURBO from SINTEGRA_ENTRADA where CODIGO = '%1'").arg(QLatin1String(codigo)));
    };
    // The keys follow the page's order, so 0, 1 and 2 are the rows A, B and C, whose TURBO starts
    // as 1, 5 and null. The same key serves again after a change because it identifies the row,
    // not its mark.
    EXPECT_EQ(sped::alternarMarcaRevisao(conexao, PaginaRevisao::Recebidas, l.chaves[0]), 0);
    EXPECT_EQ(gravada("A"), QStringLiteral("0"));
    EXPECT_EQ(sped::alternarMarcaRevisao(conexao, PaginaRevisao::Recebidas, l.chaves[0]), 1);
    EXPECT_EQ(sped::alternarMarcaRevisao(conexao, PaginaRevisao::Recebidas, l.chaves[1]), 1);  // 5
    EXPECT_EQ(sped::alternarMarcaRevisao(conexao, PaginaRevisao::Recebidas, l.chaves[2]), 1);  // null
    EXPECT_EQ(gravada("C"), QStringLiteral("1"));
    // the same invoice's other CFOP is a row of its own
    const sped::LinhasRevisao saida = ler(PaginaRevisao::Saida);
    const auto cfop6102 = std::find_if(saida.chaves.begin(), saida.chaves.end(),
                                       [](const auto& c) { return c.cfop == QStringLiteral("6102"); });
    ASSERT_NE(cfop6102, saida.chaves.end());
    EXPECT_EQ(sped::alternarMarcaRevisao(conexao, PaginaRevisao::Saida, *cfop6102), 1);
    // The 5102 row keeps its 0, so the update was limited by CFOP as well as by invoice.
    EXPECT_EQ(teste::linhasConsulta(conexao, QStringLiteral("select CFOP, TURBO from SINTEGRA_SAIDA where TIPO = 'S' "
                                                            "order by CFOP")),
              QStringLiteral("5102|0;6102|1"));
    exec("delete from SINTEGRA_ENTRADA");
    conexao.confirmar();
    // A key whose row no longer exists gives -1, distinct from the new marks 0 and 1.
    EXPECT_EQ(sped::alternarMarcaRevisao(conexao, PaginaRevisao::Recebidas, l.chaves[0]), -1);
}

// The stamp dates the snapshot 31/12 of the year a month ago.
TEST_F(Revisao, CarimboDoInventario) {
    // 15/01/2024 less a month falls in 2023 and gives 31/12/2023, whereas 01/02/2024 goes back to
    // January 2024 and gives 31/12/2024, a date still ahead.
    const struct {
        QDate hoje, data;
    } casos[] = {{{2024, 1, 15}, {2023, 12, 31}}, {{2024, 2, 1}, {2024, 12, 31}}, {{2024, 12, 31}, {2024, 12, 31}}};
    for (const auto& c : casos)
        EXPECT_EQ(sped::dataCarimboInventario(c.hoje), c.data) << c.hoje.toString().toStdString();
    exec("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO) values ('000001', 'ARROZ', 7, 2.5)");
    conexao.confirmar();
    EXPECT_EQ(sped::carimbarInventario(conexao, QDate(2024, 1, 15)), 1);
    // The stamp copies the current stock 7 and cost 2.5 into the inventory columns beside the
    // date.
    EXPECT_EQ(teste::linhasConsulta(conexao, QStringLiteral("select cast(DATA_INVENTARIO as date), ESTOQUE_INVENTARIO, "
                                                            "CUSTO_INVENTARIO from c000025")),
              QStringLiteral("2023-12-31|7|2.5"));
}

// The lists: the first follows the page's filter, the others take every
// note; the heading row names the list and the period; a missing template
// is an error and leaves the heading row alone.
TEST_F(Revisao, ListasDeNotas) {
    sped::PedidoListaSintegra p;
    p.entrada = true;
    p.pagina = PaginaRevisao::Recebidas;
    p.filtro = {QStringLiteral("1102"), false, -1};
    p.dataInicial = QStringLiteral("01/02/2024");
    p.dataFinal = QStringLiteral("29/02/2024");
    // Captures p by reference and changes its relatorio, so each call uses whatever side, page and
    // filter p holds at that moment.
    const auto notas = [&](int relatorio) {
        p.relatorio = relatorio;
        const platform::Dataset d = sped::notasListaSintegra(conexao, p);
        QStringList r;
        for (int i = 0; i < static_cast<int>(d.linhas.size()); ++i)
            r << d.valor(i, QStringLiteral("NOTAFISCAL")).toString() + u'/' +
                     d.valor(i, QStringLiteral("FORNECEDOR")).toString();
        return r.join(u'|');
    };
    EXPECT_EQ(notas(0), QStringLiteral("000123/FORNECEDOR SUL|000125/FORNECEDOR SUL"));
    // Ordered by CFOP: the two 1102 notes come before the 1403 one, which the page's filter had
    // hidden from list 0.
    EXPECT_EQ(notas(1), QStringLiteral("000123/FORNECEDOR SUL|000125/FORNECEDOR SUL|000124/FORNECEDOR SUL"));
    // Here the order is that of the dates, 01/02, 02/02 and 03/02.
    EXPECT_EQ(notas(2), QStringLiteral("000124/FORNECEDOR SUL|000125/FORNECEDOR SUL|000123/FORNECEDOR SUL"));
    p.entrada = false;
    p.pagina = PaginaRevisao::Saida;
    p.filtro = {};
    EXPECT_EQ(notas(0), QStringLiteral("000010/CLIENTE NORTE|000010/CLIENTE NORTE"));
    // List 1 also brings in the TIPO 'E' note 000011, which the Saida page leaves out; its CFOP
    // 1202 sorts before 5102 and 6102.
    EXPECT_EQ(notas(1), QStringLiteral("000011/CLIENTE NORTE|000010/CLIENTE NORTE|000010/CLIENTE NORTE"));

    const QStringList titulos{QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA - FORNECEDOR"),
                              QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA POR CFOP"),
                              QStringLiteral("RESUMO DAS NOTAS FISCAIS DE ENTRADA"),
                              QStringLiteral("RELAÇÃO DE NOTA FISCAL DE EMITIDA - FORNECEDOR"),
                              QStringLiteral("RELAÇÃO DE NOTA FISCAL DE EMITIDA POR CFOP"),
                              QStringLiteral("RESUMO DAS NOTAS FISCAIS DE SAÍDA")};
    // i runs over both sides and their three lists: i = 4 gives the outputs with relatorio 1, the
    // fifth title. The order of titulos must match this.
    for (int i = 0; i < 6; ++i) {
        p.entrada = i < 3;
        p.relatorio = i % 3;
        p.pagina = p.entrada ? PaginaRevisao::Recebidas : PaginaRevisao::Saida;
        const QString pdf = textoPdf(sped::gerarListaSintegra(conexao, local, p));
        // Read after the list is generated, since generating it is what writes the heading row.
        const core::LinhaRelatorio l = core::lerLinhaRelatorio(local);
        EXPECT_EQ(l.LINHA[0], titulos[i]);
        EXPECT_EQ(l.LINHA[6], QStringLiteral("PERIODO: 01/02/2024 A 29/02/2024"));
        EXPECT_TRUE(l.LINHA[1].isEmpty());
        EXPECT_TRUE(pdf.contains(titulos[i])) << pdf.toStdString();
        // 000124 has CFOP 1403, so it shows up in list 0 because the filter was cleared above; the
        // earlier "1102" would have removed it.
        EXPECT_TRUE(pdf.contains(p.entrada ? QStringLiteral("000124") : QStringLiteral("000010"))) << i;
        EXPECT_TRUE(pdf.contains(p.entrada ? QStringLiteral("FORNECEDOR SUL") : QStringLiteral("CLIENTE NORTE"))) << i;
    }

    QTemporaryDir vazia;
    platform::definirDiretorioAplicacao(vazia.path());
    p.relatorio = 0;
    // A different start date makes an unwanted write visible: had the failed run touched the
    // heading row, it would now show 01/03/2024.
    p.dataInicial = QStringLiteral("01/03/2024");
    EXPECT_THROW(sped::gerarListaSintegra(conexao, local, p), platform::ErroRelatorio);
    EXPECT_EQ(core::lerLinhaRelatorio(local).LINHA[6], QStringLiteral("PERIODO: 01/02/2024 A 29/02/2024"));
}

}  // namespace
