/*
 * Exercises the report engine end to end: an XML template goes through lerModelo, the resulting
 * Modelo and a Dados full of datasets go through montar, and the Documento that comes out holds
 * pages of positioned objects. Some tests read those objects directly, while others write them
 * with gravarPdf and read the file back through command-line tools such as pdftotext and pdfinfo,
 * which must be installed. Small tables cover value masks, document formats and error messages,
 * and a separate fixture covers how a template file is found or replaced. Expected texts depend on
 * the template heights and the dataset rows together, so changing either moves page breaks and
 * totals.
 */
#include "platform/caminhos.h"
#include "platform/formatos.h"
#include "platform/mascara.h"
#include "platform/relatorio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Returns what the program wrote to standard output, decoded as UTF-8. If it cannot start or runs
// past 60 seconds the result is an empty string, which callers notice as an expected text that is
// not there.
QString rodar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each row must list its values in the same order as campos, since the values carry no names of
// their own. The rows are taken by value and moved into the Dataset, so a caller may pass a braced
// list or give up a vector.
Dataset tabela(const QString& nome, const QStringList& campos, std::vector<QVector<QVariant>> linhas)
{
    return Dataset{nome, campos, std::move(linhas)};
}

// Emitting company, heading row and the screen's own dataset, grouped by seller.
Dados dadosVendas()
{
    Dados d;
    // The clock is fixed so that [Date] in the page foot prints 14/03/2025 on whatever day the
    // test runs.
    d.agora = QDateTime(QDate(2025, 3, 14), QTime(10, 30));
    d.definir(tabela(QStringLiteral("fxemitente"), {QStringLiteral("NOME")}, {{QStringLiteral("MERCADO BOA VISTA LTDA")}}));
    d.definir(tabela(QStringLiteral("fxrelatorio"), {QStringLiteral("LINHA1"), QStringLiteral("LINHA3")},
                     {{QStringLiteral("RELAÇÃO DE VENDAS"), QStringLiteral("PERÍODO: 01/03/2025 A 14/03/2025")}}));
    // The two rows of ANA are adjacent, which gives one group per seller. The totals follow from
    // these values: 10.5 + 1234.5 = 1245.00 for ANA, 7.25 for BRUNO, and 1252.25 overall.
    d.definir(tabela(QStringLiteral("fsvenda"), {QStringLiteral("VENDEDOR"), QStringLiteral("CODIGO"), QStringLiteral("TOTAL")},
                     {{QStringLiteral("ANA"), QStringLiteral("000001"), 10.5},
                      {QStringLiteral("ANA"), QStringLiteral("000002"), 1234.5},
                      {QStringLiteral("BRUNO"), QStringLiteral("000003"), 7.25}}));
    // Templates reach this through mascara="$mascara_valor", so the mask comes from the data and
    // not from the template text.
    d.variaveis.insert(QStringLiteral("mascara_valor"), QStringLiteral("###,###,##0.00"));
    return d;
}

// Sizes and positions are in millimetres, and an object's x and y count from its band inside the
// margins. In the group foot one mask covers two expressions, yet it shapes the sum and leaves the
// count whole: "1.245,00 em 2 vendas".
const char* modeloVendas = R"(<relatorio largura="148" altura="210" margem_esquerda="15" margem_superior="12" margem_direita="10" margem_inferior="10">
  <banda tipo="titulo" altura="8"><texto x="0" y="0" largura="120" altura="8">[fxemitente.NOME]</texto></banda>
  <banda tipo="cabecalho" altura="10">
    <texto x="0" y="0" largura="120" altura="5">[fxrelatorio.LINHA1]</texto>
    <texto x="0" y="5" largura="120" altura="5">[fxrelatorio.LINHA3]</texto>
  </banda>
  <banda tipo="grupo" condicao="[fsvenda.VENDEDOR]" altura="5"><texto x="0" y="0" largura="100" altura="5">Vendedor: [fsvenda.VENDEDOR]</texto></banda>
  <banda tipo="dados" dataset="fsvenda" altura="5">
    <texto x="0" y="0" largura="40" altura="5">Venda [fsvenda.CODIGO]</texto>
    <texto x="60" y="0" largura="40" altura="5" alinhamento="direita" mascara="$mascara_valor">[fsvenda.TOTAL]</texto>
  </banda>
  <banda tipo="rodape_grupo" altura="5"><texto x="0" y="0" largura="100" altura="5" mascara="$mascara_valor">Total do vendedor: [SUM(fsvenda.TOTAL)] em [COUNT()] vendas</texto></banda>
  <banda tipo="sumario" altura="5"><texto x="0" y="0" largura="100" altura="5" mascara="$mascara_valor">Total geral: [SUM(fsvenda.TOTAL)]</texto></banda>
  <banda tipo="rodape" altura="5"><texto x="0" y="0" largura="120" altura="5">Emissão: [Date] Página [Page] de [Pages]</texto></banda>
</relatorio>)";

// Google Test builds a new fixture object for each test, so each one has its own temporary
// directory and r.pdf cannot be left over from another test. The directory goes away with the
// fixture.
class RelatorioPdf : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pdf() const { return dir.filePath(QStringLiteral("r.pdf")); }
};

}  // namespace

TEST_F(RelatorioPdf, TresDatasetsComGrupoETotaisNaOrdem)
{
    const Documento doc = montar(lerModelo(modeloVendas), dadosVendas());
    gravarPdf(doc, pdf());
    // With -layout the tool keeps the physical arrangement, so a code and the amount on the same
    // row come out in reading order. The final "-" sends the text to standard output, where rodar
    // picks it up.
    const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
    const QStringList esperado{QStringLiteral("MERCADO BOA VISTA LTDA"), QStringLiteral("RELAÇÃO DE VENDAS"),
                               QStringLiteral("PERÍODO: 01/03/2025 A 14/03/2025"), QStringLiteral("Vendedor: ANA"),
                               QStringLiteral("Venda 000001"), QStringLiteral("10,50"), QStringLiteral("Venda 000002"),
                               QStringLiteral("1.234,50"), QStringLiteral("Total do vendedor: 1.245,00 em 2 vendas"),
                               QStringLiteral("Vendedor: BRUNO"), QStringLiteral("Venda 000003"), QStringLiteral("7,25"),
                               QStringLiteral("Total do vendedor: 7,25 em 1 vendas"),
                               QStringLiteral("Total geral: 1.252,25"), QStringLiteral("Emissão: 14/03/2025 Página 1 de 1")};
    // Each search starts where the previous match ended, so the loop proves order as well as
    // presence. It also keeps repeated values apart: the "7,25" of the sale must be found before
    // the "7,25" inside the seller's total.
    qsizetype pos = 0;
    for (const QString& e : esperado) {
        const qsizetype achou = texto.indexOf(e, pos);
        ASSERT_GE(achou, 0) << e.toStdString() << " fora de ordem em:\n" << texto.toStdString();
        pos = achou + e.size();
    }
    // Page size and margins come from the template: A5, left margin 15 mm.
    const auto tamanho = QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts"))
                             .match(rodar(QStringLiteral("pdfinfo"), {pdf()}));
    ASSERT_TRUE(tamanho.hasMatch());
    // Converts millimetres to PDF points, 72 to the inch: 148 mm is about 419.5 pt, and the 210 mm
    // height below is about 595.3 pt. Half a point of slack absorbs rounding in the file and in
    // the tool's output.
    EXPECT_NEAR(tamanho.captured(1).toDouble(), 148 / 25.4 * 72, 0.5);
    EXPECT_NEAR(tamanho.captured(2).toDouble(), 210 / 25.4 * 72, 0.5);
    const QString caixas = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf(), QStringLiteral("-")});
    // The -bbox output gives a rectangle for each word, measured from the top left of the page.
    // This word opens the title, so its xMin shows where the left margin really fell.
    const auto m = QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>MERCADO<")).match(caixas);
    ASSERT_TRUE(m.hasMatch());
    // 15 mm is about 42.5 pt. The tolerance is wider than for the page size because a glyph's ink
    // or box need not begin exactly at the text origin.
    EXPECT_NEAR(m.captured(1).toDouble(), 15 / 25.4 * 72, 1.5);
    // the title box starts at the top margin, 8 mm high, text centred in it
    EXPECT_GT(m.captured(2).toDouble(), 12 / 25.4 * 72);
    // Together with the check above, this keeps the top of the word between 12 mm (34.0 pt) and 20
    // mm (56.7 pt), the limits of the title box.
    EXPECT_LT(m.captured(2).toDouble(), 20 / 25.4 * 72);
}

TEST_F(RelatorioPdf, PaginasQuebramComCabecalhoERodapeEmCadaUma)
{
    Dados d = dadosVendas();
    // Works on a copy of the dataset so that name and fields stay as the template expects. Handing
    // it back to definir under the same name replaces the three original rows, which the grand
    // total of 80,00 below confirms.
    Dataset muitos = *d.achar(QStringLiteral("fsvenda"));
    muitos.linhas.clear();
    // One seller for all 80 rows means a single group, so the page breaks come from the rows
    // alone. At 1.0 each, the total equals the row count, and a lost or repeated row would show in
    // it.
    for (int i = 0; i < 80; ++i) muitos.linhas.push_back({QStringLiteral("ANA"), QString::number(i), 1.0});
    d.definir(muitos);
    const Documento doc = montar(lerModelo(modeloVendas), d);
    // The height of 210 mm less margins of 12 and 10, a 10 mm header and a 5 mm foot leaves 173
    // mm. The first page also spends 8 on the title and 5 on the group header, leaving room for 32
    // rows of 5 mm, and a full later page takes at most 34. The last rows and the totals therefore
    // land on page three.
    ASSERT_EQ(doc.paginas.size(), 3u);
    gravarPdf(doc, pdf());
    const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
    EXPECT_EQ(texto.count(QStringLiteral("RELAÇÃO DE VENDAS")), 3);
    EXPECT_EQ(texto.count(QStringLiteral("MERCADO BOA VISTA")), 1);  // the title only opens the report
    // The page total is known once the whole report is laid out, so this also shows that [Pages]
    // is filled in with the final count.
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 3 de 3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total geral: 80,00")));
}

TEST(Relatorio, ErrosDeModeloEDadosDizemOQueFalta)
{
    // Pairs a faulty template with a fragment its message must contain. Matching a fragment lets
    // the rest of the wording change, but the name of the offending band, dataset, field or link
    // has to stay in the message.
    const struct {
        const char* xml;
        const char* trecho;
    } casos[] = {
        {"<outro/>", "não é um modelo"},
        {"<relatorio><banda tipo=\"lateral\"/></relatorio>", "Tipo de banda desconhecido: lateral"},
        {"<relatorio><banda tipo=\"dados\"/></relatorio>", "Banda de dados sem dataset"},
        {"<relatorio><banda tipo=\"titulo\"><texto>x</relatorio>", "linha"},
        {"<relatorio><banda tipo=\"titulo\"><texto>[fxemitente.NOME]</texto></banda></relatorio>",
         "Dataset não informado ao relatório: fxemitente"},
        {"<relatorio><banda tipo=\"dados\" dataset=\"fsvenda\"><texto>[fsvenda.PRECO]</texto></banda></relatorio>",
         "Campo desconhecido no relatório: fsvenda.PRECO"},
        {"<relatorio><banda tipo=\"titulo\"><barras tipo=\"i25\">12A4</barras></banda></relatorio>", "inválido"},
        {"<relatorio><banda tipo=\"detalhe\" dataset=\"fsvenda\" ligacao=\"TOTAL\"/></relatorio>",
         "Banda de detalhe antes da banda de dados"},
        {"<relatorio><banda tipo=\"dados\" dataset=\"fsvenda\"/><banda tipo=\"detalhe\" dataset=\"fsvenda\"/>"
         "</relatorio>",
         "sem ligação"},
        {"<relatorio><banda tipo=\"dados\" dataset=\"fsvenda\"/>"
         "<banda tipo=\"detalhe\" dataset=\"fsvenda\" ligacao=\"CIDADE=TOTAL\"/></relatorio>",
         "Campo de ligação desconhecido no relatório: CIDADE=TOTAL"},
    };
    // The data holds a single dataset with a single field. That is what makes fxemitente an
    // unknown dataset, and PRECO and CIDADE unknown fields, in the cases above.
    Dados d;
    d.definir(tabela(QStringLiteral("fsvenda"), {QStringLiteral("TOTAL")}, {{1.0}}));
    for (const auto& c : casos) {
        try {
            // Parsing and layout share the try block because a fault may be reported by either
            // one: broken XML can fail while being read, whereas a missing field depends on the
            // data given to montar.
            montar(lerModelo(c.xml), d);
            // Reached when nothing was thrown. It records the failure and lets the remaining cases
            // run.
            ADD_FAILURE() << c.xml;
        } catch (const ErroRelatorio& e) {
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(c.trecho))) << e.texto().toStdString();
        }
    }
}

TEST(Relatorio, MascarasDasConfiguracoes)
{
    // Masks use a comma for thousands and a point for decimals, while the output uses the
    // Brazilian signs. Semicolons split a mask into positive, negative and zero sections: -5 with
    // "#,##0.00;(#,##0.00)" gives "(5,00)" with no minus, and 0 with a third section "-" gives
    // just "-". A percent sign is plain text and does not multiply by 100. A negative that rounds
    // to zero loses its sign, so -0.004 gives "0,00".
    const struct {
        double valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {1234567.891, "###,###,##0.00", "1.234.567,89"}, {0.5, "###,###,##0.00", "0,50"},
        {-1234.5, "###,###,##0.00", "-1.234,50"},        {12, "###,###,##0", "12"},
        {2.5, "0.###", "2,5"},                           {3, "R$ #,##0.00", "R$ 3,00"},
        {0.001, "0.00", "0,00"},                          {1.5, "", "1,5"},
        {1234.5, ",0.00", "1.234,50"},                   {0.2, ",0.00", "0,20"},
        {12.346, "##0.00%", "12,35%"},                   {-5, "#,##0.00;(#,##0.00)", "(5,00)"},
        {0, "#,##0.00;(#,##0.00);-", "-"},               {1234, "#,##0.00;(#,##0.00)", "1.234,00"},
        {2.6, "0", "3"},
        // Rounded from the decimal the value stands for, half away from zero: each of these
        // doubles lies just below its decimal, so rounding the binary gave one cent less.
        {12.345, "#,##0.00", "12,35"},                   {1.005, "0.00", "1,01"},
        {-12.345, "###,###,##0.00", "-12,35"},           {8.325, "#,##0.00", "8,33"},
        {1.45, "0.0", "1,5"},                            {2.675, "0.##", "2,68"},
        {1.0005, "0.000", "1,001"},                      {999999.995, "###,###,##0.00", "1.000.000,00"},
        {9.995, "0.00", "10,00"},                        {0.125, "0.00", "0,13"},
        {0.5, "0", "1"},                                 {-0.004, "0.00", "0,00"},
        {1e-7, "0.00", "0,00"},                          {123456789012.34, "#,##0.00", "123.456.789.012,34"},
    };
    // The mask is printed on failure because several cases share the same value and differ in the
    // mask alone.
    for (const auto& c : casos)
        EXPECT_EQ(formatarMascara(c.valor, QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado)) << c.mascara;
}

// The three answers a report gives when its template file is missing.
class ModeloAusente : public ::testing::Test {
protected:
    // Points the application directory at an empty temporary one, so a template lookup finds
    // nothing until a test creates the file. It runs before each test, replacing the directory set
    // by the previous one.
    void SetUp() override { definirDiretorioAplicacao(dir.path()); }
    QTemporaryDir dir;
};

TEST_F(ModeloAusente, RelatorioVazioDaUmaPaginaEmBranco)
{
    // With this choice a missing template is not an error: the report still has one page, and that
    // page holds no objects. Empty Dados suffice because nothing in the blank template asks for a
    // dataset.
    const Documento doc = montar(abrirModelo(QStringLiteral("rel\\f000001.fr3"), SemModelo::RelatorioVazio), Dados{});
    ASSERT_EQ(doc.paginas.size(), 1u);
    EXPECT_TRUE(doc.paginas[0].empty());
}

TEST_F(ModeloAusente, LayoutProprioEntraNoLugarEArquivoPresenteTemPrecedencia)
{
    // The built-in layout measures 100 x 50 and the file written below 85 x 210, so the page size
    // alone tells which of the two abrirModelo returned.
    auto proprio = [] { return lerModelo("<relatorio largura=\"100\" altura=\"50\"/>"); };
    EXPECT_EQ(abrirModelo(QStringLiteral("rel\\f000189.fr3"), SemModelo::LayoutProprio, proprio).pagina, QSizeF(100, 50));
    QDir(dir.path()).mkpath(QStringLiteral("rel"));
    // The file on disk is rel/f000189.xml, while the request further down is "rel\\F000189.fr3".
    // The lookup has to turn the backslash, the extension and the letter case into the stored
    // form.
    QFile f(dir.filePath(QStringLiteral("rel/f000189.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<relatorio largura=\"85\" altura=\"210\"/>");
    // Closing flushes the buffered text, so the lookup that follows reads a complete template.
    f.close();
    EXPECT_EQ(abrirModelo(QStringLiteral("rel\\F000189.fr3"), SemModelo::LayoutProprio, proprio).pagina, QSizeF(85, 210));
}

TEST_F(ModeloAusente, ErroDizQualArquivoFalta)
{
    try {
        abrirModelo(QStringLiteral("rel\\f000069_2.fr3"), SemModelo::Erro);
        FAIL();
    } catch (const ErroRelatorio& e) {
        // The message repeats the name exactly as requested, with its backslash and .fr3 ending,
        // and not the path that was searched on disk.
        EXPECT_EQ(e.texto(), QStringLiteral("Arquivo de relatório não encontrado: rel\\f000069_2.fr3"));
    }
}

TEST_F(RelatorioPdf, CodigosDeBarrasVoltamAosDigitos)
{
    Dados d;
    // Both values have 44 digits. Interleaved 2 of 5 encodes digits in pairs, so the even length
    // matters for the first one.
    d.definir(tabela(QStringLiteral("fsboleto"), {QStringLiteral("LINHA"), QStringLiteral("CHAVE")},
                     {{QStringLiteral("23790123456789012345678901234567890123456789"), QStringLiteral("35250312345678000190550010000012341000012345")}}));
    // The codes are 15 mm high and start 40 mm apart, which leaves 25 mm of white between them so
    // that the reader sees two separate symbols.
    const Documento doc = montar(lerModelo(R"(<relatorio>
      <banda tipo="titulo" altura="80">
        <barras tipo="i25" x="0" y="0" largura="110" altura="15">[fsboleto.LINHA]</barras>
        <barras tipo="code128" x="0" y="40" largura="110" altura="15">[fsboleto.CHAVE]</barras>
      </banda></relatorio>)"), d);
    gravarPdf(doc, pdf());
    const QString png = dir.filePath(QStringLiteral("r"));
    // The barcode reader needs an image, so the page is rasterised at 300 dpi to keep narrow bars
    // distinct. With -singlefile the output is r.png, without a page number in the name, and that
    // is the name passed to zbarimg.
    rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf(), png});
    const QString lido = rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
    // The reader puts the symbology before the digits, so these two checks prove the type of each
    // barcode as well as its content.
    EXPECT_TRUE(lido.contains(QStringLiteral("I2/5:23790123456789012345678901234567890123456789"))) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("CODE-128:35250312345678000190550010000012341000012345"))) << lido.toStdString();
}

// Master rows (cities, regions, groups) with the detail rows linked to each
// printed right under it; a master without details prints alone.
TEST(Relatorio, DetalhesSobCadaLinhaDoMestre)
{
    // A ligacao with one name uses that field on both sides, while the form A=B names two fields.
    // The detail band may also read the current master row, as [fxregiao.regiao] does here. [Line]
    // restarts under each master: 1 and 2 for NORTE, then 1 again for SUL.
    const char* xml = R"(<relatorio>
  <banda tipo="dados" dataset="fxregiao" altura="5"><texto largura="80" altura="5">REGIÃO [fxregiao.regiao]: [fxregiao.TOTAL]</texto></banda>
  <banda tipo="detalhe" dataset="fxcliente" ligacao="CODREGIAO" altura="5"><texto largura="80" altura="5">[Line]. [fxcliente.NOME] em [fxregiao.regiao]</texto></banda>
</relatorio>)";
    Dados d;
    d.definir(tabela(QStringLiteral("fxregiao"), {QStringLiteral("CODREGIAO"), QStringLiteral("TOTAL"), QStringLiteral("regiao")},
                     {{QStringLiteral("000001"), 2, QStringLiteral("NORTE")},
                      {QStringLiteral("000002"), 0, QStringLiteral("OESTE")},
                      {QStringLiteral("000003"), 1, QStringLiteral("SUL")}}));
    // The clients are deliberately out of region order, with ANA and CAIO of 000001 on either side
    // of BIA of 000003. Details must therefore be selected by the link value, not by walking both
    // datasets in step.
    d.definir(tabela(QStringLiteral("fxcliente"), {QStringLiteral("NOME"), QStringLiteral("CODREGIAO")},
                     {{QStringLiteral("ANA"), QStringLiteral("000001")},
                      {QStringLiteral("BIA"), QStringLiteral("000003")},
                      {QStringLiteral("CAIO"), QStringLiteral("000001")}}));
    const Documento doc = montar(lerModelo(xml), d);
    QStringList textos;
    // Flattens the pages into one list in the order the objects were laid out, so the comparison
    // checks the order of master and detail rows too.
    for (const auto& pagina : doc.paginas)
        for (const auto& op : pagina) textos << op.texto;
    EXPECT_EQ(textos, (QStringList{QStringLiteral("REGIÃO NORTE: 2"), QStringLiteral("1. ANA em NORTE"),
                                   QStringLiteral("2. CAIO em NORTE"), QStringLiteral("REGIÃO OESTE: 0"),
                                   QStringLiteral("REGIÃO SUL: 1"), QStringLiteral("1. BIA em SUL")}));
}

TEST(Relatorio, FormatosDeDocumentos)
{
    // Digits decide the format: 14 make a CNPJ and 11 a CPF, and existing punctuation does no
    // harm. Ten digits are taken as a CPF that lost its leading zero. Empty input stays empty
    // here, while formatarCnpj fills it with zeros.
    EXPECT_EQ(formatarCnpjCpf(QStringLiteral("12345678000195")), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(formatarCnpjCpf(QStringLiteral("123.456.789-09")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(formatarCnpjCpf(QStringLiteral("1234567890")), QStringLiteral("012.345.678-90"));
    EXPECT_EQ(formatarCnpjCpf(QString()), QString());
    EXPECT_EQ(formatarCnpj(QString()), QStringLiteral("00.000.000/0000-00"));

    // As a number, a postal code has lost its leading zeros. 1310100 is padded to eight digits,
    // 01310-100. Values of up to five digits here are read as the prefix alone, so 123 becomes
    // 00123-000, and a ninth digit is dropped from the end.
    const struct {
        qint64 cep;
        const char* esperado;
    } ceps[] = {{1310100, "01310-100"}, {12345, "12345-000"}, {123, "00123-000"}, {123456789, "12345-678"}};
    for (const auto& c : ceps) EXPECT_EQ(formatarCep(c.cep), QString::fromUtf8(c.esperado)) << c.cep;

    // The digits are regrouped whatever punctuation came in. Leading zeros before a country code
    // are dropped, as in "055 11 98888 7777", but 0800 numbers keep theirs. Short input is padded
    // to eight digits, so "123" gives 0000-0123, whereas zeros alone give an empty text.
    const struct {
        const char* fone;
        const char* esperado;
    } fones[] = {
        {"(11) 3333-4444", "(11)3333-4444"}, {"0800 123 4567", "0800-123-4567"}, {"3333-4444", "3333-4444"},
        {"11 98888-7777", "(11)98888-7777"}, {"5511 3333 4444", "+55(11)3333-4444"}, {"000", ""},
        {"055 11 98888 7777", "+55(11)98888-7777"}, {"123", "0000-0123"}, {"", ""},
    };
    for (const auto& c : fones) EXPECT_EQ(formatarFone(QString::fromUtf8(c.fone)), QString::fromUtf8(c.esperado)) << c.fone;
}

namespace {

// Joins the text objects of one page, one per line and in layout order, leaving out rectangles and
// other shapes. The page index counts from zero and must exist, since it is not checked.
QString textoDaPagina(const Documento& doc, int pagina)
{
    QStringList r;
    for (const auto& op : doc.paginas[size_t(pagina)])
        if (op.tipo == TipoObjeto::Texto) r << op.texto;
    return r.join(QLatin1Char('\n'));
}

}  // namespace

// A text that grows with its content goes on from page to page to its last word; the first page has its own
// header, the following pages theirs, and the data header repeats over the rows it heads.
TEST(Relatorio, TextoQueCresceContinuaNasPaginasSeguintes)
{
    QString longo;
    // Numbered words make any loss or repetition at a page break traceable to an exact spot.
    for (int i = 0; i < 900; ++i) longo += QStringLiteral("palavra%1 ").arg(i);
    longo += QStringLiteral("FIM");
    Dados d;
    d.definir(tabela(QStringLiteral("obs"), {QStringLiteral("TEXTO")}, {{longo}}));
    d.definir(tabela(QStringLiteral("itens"), {QStringLiteral("N")}, {{1}, {2}, {3}}));
    // The column header belongs to the three short rows of itens, which end on the first page. The
    // long text comes from a second data band, so its continuation pages must carry no COLUNAS.
    // The page is 100 mm high with 5 mm margins, which forces several breaks.
    const Documento doc = montar(lerModelo(R"(<relatorio largura="100" altura="100" margem_superior="5" margem_inferior="5">
      <banda tipo="cabecalho" altura="6" paginas="primeira"><texto x="0" y="0" largura="80" altura="6">PRIMEIRA [Page]</texto></banda>
      <banda tipo="cabecalho" altura="6" paginas="seguintes"><texto x="0" y="0" largura="80" altura="6">SEGUINTE [Page]</texto></banda>
      <banda tipo="cabecalho_dados" altura="4" repete="sim"><texto x="0" y="0" largura="80" altura="4">COLUNAS</texto></banda>
      <banda tipo="dados" dataset="itens" altura="4"><texto x="0" y="0" largura="80" altura="4">ITEM [itens.N]</texto></banda>
      <banda tipo="dados" dataset="obs" altura="10">
        <texto x="0" y="0" largura="80" altura="4">OBSERVAÇÕES</texto>
        <texto x="0" y="4" largura="80" altura="4" cresce="sim">[obs.TEXTO]</texto>
        <retangulo x="0" y="0" largura="80" altura="4" estica="sim"/>
      </banda>
      <banda tipo="rodape" altura="5" paginas="seguintes"><texto x="0" y="0" largura="80" altura="5">rodapé [Page]/[Pages]</texto></banda>
    </relatorio>)"), d);
    ASSERT_GE(doc.paginas.size(), 3u);
    QString todas;
    for (int p = 0; p < int(doc.paginas.size()); ++p) {
        const QString t = textoDaPagina(doc, p);
        SCOPED_TRACE(p + 1);
        // Comparing contains with the page condition checks both directions at once: the text is
        // present where it belongs and absent elsewhere.
        EXPECT_EQ(t.contains(QStringLiteral("PRIMEIRA 1")), p == 0);
        EXPECT_EQ(t.contains(QStringLiteral("SEGUINTE %1").arg(p + 1)), p > 0);
        EXPECT_EQ(t.contains(QStringLiteral("rodapé %1/%2").arg(p + 1).arg(doc.paginas.size())), p > 0);
        // the fixed part of the band only where it began
        EXPECT_EQ(t.count(QStringLiteral("OBSERVAÇÕES")), p == 0 ? 1 : 0);
        // Covers every object on the page, including the rectangle that stretches with the text:
        // none may pass 95 mm, where the bottom margin begins. The small allowance is for
        // floating-point sums.
        for (const auto& op : doc.paginas[size_t(p)])
            EXPECT_LE(op.ret.bottom(), 100 - 5 + 1e-6) << op.texto.toStdString();
        // The added line break keeps the last word of one page from fusing with the first word of
        // the next.
        todas += t + QLatin1Char('\n');
    }
    // the data header did not repeat: its rows had ended before the first page did
    EXPECT_EQ(todas.count(QStringLiteral("COLUNAS")), 1);
    // Growing text may be split into several objects at any word, so line breaks become spaces
    // before the words are compared one by one.
    todas.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList palavras = todas.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype inicio = palavras.indexOf(QStringLiteral("palavra0"));
    ASSERT_GE(inicio, 0);
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(palavras.contains(QStringLiteral("palavra%1").arg(i))) << i;
    EXPECT_TRUE(palavras.contains(QStringLiteral("FIM")));
    // The last numbered word appears once, so the end of the text was not printed again on a later
    // page.
    EXPECT_EQ(todas.count(QStringLiteral("palavra899 ")), 1);
}

TEST(Relatorio, CabecalhoDosDadosSeRepeteEmCadaPaginaDasLinhas)
{
    // Forty rows of 4 mm on a page with 50 mm between margins: the repeated header takes 4,
    // leaving 46, or 11 rows a page. The rows spread over four pages, and the last has 7 of them
    // with room for the closing band, so it too starts with COLUNAS.
    Dataset itens = tabela(QStringLiteral("itens"), {QStringLiteral("N")}, {});
    for (int i = 0; i < 40; ++i) itens.linhas.push_back({i});
    Dados d;
    d.definir(itens);
    const Documento doc = montar(lerModelo(R"(<relatorio largura="100" altura="60" margem_superior="5" margem_inferior="5">
      <banda tipo="cabecalho_dados" altura="4" repete="sim"><texto x="0" y="0" largura="80" altura="4">COLUNAS</texto></banda>
      <banda tipo="dados" dataset="itens" altura="4"><texto x="0" y="0" largura="80" altura="4">ITEM [itens.N]</texto></banda>
      <banda tipo="sumario" altura="4"><texto x="0" y="0" largura="80" altura="4">FIM</texto></banda>
    </relatorio>)"), d);
    ASSERT_GE(doc.paginas.size(), 3u);
    for (int p = 0; p < int(doc.paginas.size()); ++p) EXPECT_TRUE(textoDaPagina(doc, p).startsWith(QStringLiteral("COLUNAS")));
}

// What the caller decides about named bands and objects, the data's own conditions, child bands and the
// counts and variables the templates read.
TEST(Relatorio, VisibilidadeFilhosContagensEVariaveis)
{
    Dados d;
    // The second row has no JUST, so the child band, whose condition is that field, prints after A
    // and is skipped after B.
    d.definir(tabela(QStringLiteral("ev"), {QStringLiteral("NOME"), QStringLiteral("JUST")},
                     {{QStringLiteral("A"), QStringLiteral("motivo A")}, {QStringLiteral("B"), QString()}}));
    d.definir(tabela(QStringLiteral("vazio"), {QStringLiteral("X")}, {}));
    d.variaveis.insert(QStringLiteral("PossuiNFe"), QStringLiteral("S"));
    // A condition counts as false when its variable is not defined, when a count is zero or when a
    // field is empty, and "S" counts as true. COUNT(ev) gives the size of the whole dataset, so
    // the first row already prints "de 2".
    Modelo m = lerModelo(R"(<relatorio>
      <banda tipo="titulo" altura="5" nome="Logo"><texto x="0" y="0" largura="50" altura="5">LOGO</texto></banda>
      <banda tipo="titulo" altura="5" visivel_se="[$PossuiNFe]"><texto x="0" y="0" largura="50" altura="5">NOTA</texto></banda>
      <banda tipo="titulo" altura="5" visivel_se="[$SemValor]"><texto x="0" y="0" largura="50" altura="5">NUNCA</texto></banda>
      <banda tipo="titulo" altura="5" visivel_se="[COUNT(vazio)]"><texto x="0" y="0" largura="50" altura="5">VAZIO</texto></banda>
      <banda tipo="dados" dataset="ev" altura="5">
        <texto x="0" y="0" largura="50" altura="5">EVENTO [ev.NOME] de [COUNT(ev)]</texto>
        <texto x="50" y="0" largura="50" altura="5" nome="Marca">MARCA</texto>
      </banda>
      <banda tipo="filho" altura="5" visivel_se="[ev.JUST]"><texto x="0" y="0" largura="50" altura="5">JUST [ev.JUST]</texto></banda>
    </relatorio>)");
    // Names match regardless of case, for bands (Logo) as well as for objects inside a band
    // (Marca). The return value tells whether the name was found, so a caller can notice a
    // template that lacks it.
    EXPECT_TRUE(definirVisivel(m, QStringLiteral("logo"), false));
    EXPECT_TRUE(definirVisivel(m, QStringLiteral("MARCA"), false));
    EXPECT_FALSE(definirVisivel(m, QStringLiteral("NaoExiste"), false));
    const Documento doc = montar(m, d);
    ASSERT_EQ(doc.paginas.size(), 1u);
    EXPECT_EQ(textoDaPagina(doc, 0), QStringLiteral("NOTA\nEVENTO A de 2\nJUST motivo A\nEVENTO B de 2"));
    // a hidden band takes no room
    EXPECT_DOUBLE_EQ(doc.paginas[0][0].ret.top(), 10);
}

// Prepared pages take other margins one by one; documents append with their own page sizes; the PDF is
// written whole with its properties.
TEST_F(RelatorioPdf, MargensPorPaginaAnexoEPropriedadesDoPdf)
{
    Dados d;
    const Modelo a4 = lerModelo(R"(<relatorio margem_esquerda="10" margem_superior="10">
      <banda tipo="titulo" altura="5"><texto x="0" y="0" largura="50" altura="5">A4 [Page]</texto></banda></relatorio>)");
    // Sets a page size different from the first template's, so the appended page can be recognised
    // by its own 80 x 200.
    const Modelo rolo = lerModelo(R"(<relatorio largura="80" altura="200">
      <banda tipo="titulo" altura="5"><texto x="0" y="0" largura="50" altura="5">ROLO</texto></banda></relatorio>)");
    Documento doc = montar(a4, d);
    anexar(doc, montar(rolo, d));
    ASSERT_EQ(doc.paginas.size(), 2u);
    EXPECT_EQ(doc.tamanho(1), QSizeF(80, 200));
    // The page is already laid out, so changing its margins must also move its objects: the text
    // goes from (10, 10) to (6, 8). The second page keeps its own position. QMarginsF takes left,
    // top, right and bottom.
    definirMargens(doc, 0, QMarginsF(6, 8, 5, 8));
    EXPECT_EQ(doc.margens[0], QMarginsF(6, 8, 5, 8));
    EXPECT_EQ(doc.paginas[0][0].ret.topLeft(), QPointF(6, 8));
    EXPECT_EQ(doc.paginas[1][0].ret.topLeft(), QPointF(10, 10));

    PropriedadesPdf p;
    p.titulo = QStringLiteral("Título ç");
    p.autor = QStringLiteral("Ombri");
    p.produtor = QStringLiteral("Ombri");
    p.palavrasChave = QStringLiteral("chave");
    gravarPdf(doc, pdf(), p);
    const QString info = rodar(QStringLiteral("pdfinfo"), {pdf()});
    // The pattern runs to the end of the line, so the whole title must match, and the ç checks
    // that accented text survives in the PDF properties.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Título ç\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Ombri\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Keywords:\\s+chave\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\n")))) << info.toStdString();
    // a name that cannot be written leaves what was there
    const QString pasta = dir.filePath(QStringLiteral("ocupado.pdf"));
    // A directory already bearing the target name makes writing there impossible on any system,
    // without relying on file permissions.
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_THROW(gravarPdf(doc, pasta, p), ErroRelatorio);
    EXPECT_TRUE(QFileInfo(pasta).isDir());
    // The one file is the r.pdf written earlier. Hidden files are counted too, so a temporary file
    // left behind by the failed write would be caught, while ocupado.pdf is a directory and does
    // not count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A fiscal book carries on each page the sum of that page's rows and the running subtotal; the page sums add up to
// the grand total, and a page without rows (the closing one) shows no page foot.
TEST(Relatorio, SomasDaPaginaESubtotalAcumulado)
{
    // The page foot shows only where PAGECOUNT finds rows of fsitem. PAGESUM starts again on each
    // page, whereas RUNSUM carries on from the pages before.
    const char* modelo = R"(<relatorio largura="100" altura="100" margem_esquerda="5" margem_superior="10" margem_direita="5" margem_inferior="10">
  <banda tipo="cabecalho" altura="10"><texto x="0" y="0" largura="90" altura="5">Página [Page]</texto></banda>
  <banda tipo="rodape" altura="10" visivel_se="[PAGECOUNT(fsitem)]">
    <texto x="0" y="0" largura="90" altura="5" mascara="###,###,##0.00">Página: [PAGESUM(fsitem.TOTAL)]</texto>
    <texto x="0" y="5" largura="90" altura="5" mascara="###,###,##0.00">Subtotal: [RUNSUM(fsitem.TOTAL)]</texto>
  </banda>
  <banda tipo="dados" dataset="fsitem" altura="10"><texto x="0" y="0" largura="90" altura="5" mascara="###,###,##0.00">[fsitem.TOTAL]</texto></banda>
  <banda tipo="rodape_dados" altura="10"><texto x="0" y="0" largura="90" altura="5" mascara="###,###,##0.00">Geral: [SUM(fsitem.TOTAL)]</texto></banda>
  <banda tipo="sumario" altura="55"><texto x="0" y="0" largura="90" altura="5">FIM</texto></banda>
</relatorio>)";
    // 60 mm of rows a page: 6 rows on each of the first two pages, the last one with the grand total on the third
    std::vector<QVector<QVariant>> linhas;
    // The first six values add up to 1342.63, the next six to 138.60 and the last is 0.03, so the
    // running subtotals are 1342.63, 1481.23 and 1481.26.
    const double valores[] = {0.10, 0.20, 1234.56, 7.77, 0.01, 99.99, 100.00, 0.30, 5.55, 2.45, 10.10, 20.20, 0.03};
    for (double v : valores) linhas.push_back({v});
    Dados d;
    d.definir(tabela(QStringLiteral("fsitem"), {QStringLiteral("TOTAL")}, std::move(linhas)));
    const Documento doc = montar(lerModelo(modelo), d);
    // The third page holds one row and the grand total, 20 of its 60 mm. The closing band needs
    // 55, so it moves to a fourth page that has no rows.
    ASSERT_EQ(doc.paginas.size(), 4u);
    const struct {
        const char *pagina, *subtotal;
    } esperado[] = {{"Página: 1.342,63", "Subtotal: 1.342,63"},
                    {"Página: 138,60", "Subtotal: 1.481,23"},
                    {"Página: 0,03", "Subtotal: 1.481,26"}};
    for (int p = 0; p < 3; ++p) {
        const QString t = textoDaPagina(doc, p);
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado[p].pagina))) << p << ": " << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado[p].subtotal))) << p << ": " << t.toStdString();
    }
    EXPECT_TRUE(textoDaPagina(doc, 2).contains(QStringLiteral("Geral: 1.481,26")));
    const QString ultima = textoDaPagina(doc, 3);
    EXPECT_TRUE(ultima.contains(QStringLiteral("FIM")));
    EXPECT_FALSE(ultima.contains(QStringLiteral("Subtotal"))) << ultima.toStdString();
    // The template is copied into a QByteArray before the field name is swapped, leaving the
    // original text as it was. An unknown field inside PAGESUM must raise an error and not count
    // as zero.
    EXPECT_THROW(montar(lerModelo(QByteArray(modelo).replace("PAGESUM(fsitem.TOTAL)", "PAGESUM(fsitem.NADA)")), d),
                 ErroRelatorio);
}
