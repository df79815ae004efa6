/*
 * Checks the pre-printed slips down to the byte, the form in which an issuer's CNPJ is stored, and
 * the reading of the form's positions from the database. A slip test pairs a configuration of line
 * and column per field with the texts of one slip. It then either lays out a single page as
 * strings, or adds slips in order to a print job and splits the job's bytes into lines. The origin
 * given to the job decides how the gaps between slips are made. Only the last test needs a
 * database.
 */
#include "base_receber.h"

#include "core/erro.h"
#include "financeiro/boleto_preimpresso.h"
#include "financeiro/cobranca.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace financeiro;

// A form laid out the way the banks' pre-printed slips usually are, with the
// payer box overlapping the document number box on line 20.
ConfigPreImpresso formulario() {
    ConfigPreImpresso c;
    // Positions are {line, column}, both counted from 1: {3, 95} starts at index 94 of the page's
    // third string.
    c.posicoes[VENCIMENTO] = {3, 95};
    c.posicoes[DATADOC] = {8, 2};
    c.posicoes[NUMERO] = {8, 20};
    c.posicoes[ESPDOC] = {8, 45};
    c.posicoes[ACEITE] = {8, 55};
    c.posicoes[VALORDOC] = {10, 95};
    c.posicoes[DESCONTO] = {12, 95};
    c.posicoes[COBRADO] = {20, 95};
    // At 90 wide from column 10 the payer reaches column 99, past the start of COBRADO at 95 on
    // the same line.
    c.posicoes[SACADO] = {20, 10};
    c.posicoes[SACADO_ENDER] = {21, 10};
    for (int i = 0; i < 6; ++i) c.posicoes[INST1 + i] = {14 + i, 2};
    c.ENTRE_LINHAS = 4;
    c.ACERTO_ENTRE_LINHAS = 2;
    c.NOSSONUMERO_PROXIMO = QStringLiteral("0007");
    c.MARGEM_SUPERIOR = QStringLiteral("0");
    return c;
}

// Only the due day, the number's suffix and the last cent vary with n: 1 gives 11/04/2026,
// 000123/01 and 1.234,51. Fields not set here, such as DESCONTO, stay empty.
CamposPreImpresso boletoDe(int n) {
    CamposPreImpresso b;
    b[VENCIMENTO] = QStringLiteral("%1/04/2026").arg(10 + n);
    b[DATADOC] = QStringLiteral("10/03/2026");
    b[NUMERO] = QStringLiteral("000123/0%1").arg(n);
    b[ESPDOC] = QStringLiteral("DUPLIC.");
    b[VALORDOC] = QStringLiteral("1.234,5%1").arg(n);
    b[SACADO] = QStringLiteral("JOÃO DA CONCEIÇÃO  CPF/CNPJ: 123.456.789-09");
    b[SACADO_ENDER] = QStringLiteral("RUA DAS FLORES, 100, CENTRO - MACEIÓ/AL  CEP 57000-000");
    b[INST1] = QStringLiteral("Após o vencimento cobrar juros de 0,33% ao dia");
    b[INST5] = QStringLiteral("Nº Notas: 000123/01 000123/02 000123/03");
    return b;
}

// The five bytes that open each line. The length is passed explicitly, so the array does not
// depend on finding a terminator.
const QByteArray kControle("\x1b\x33\x0f\x1bH", 5);

// Splits on LF only, so each line keeps its CR, which the size checks count.
QList<QByteArray> linhasDe(const QByteArray& bytes) {
    QList<QByteArray> linhas = bytes.split('\n');
    linhas.removeLast();  // after the last CR LF
    return linhas;
}

// A renegotiation run of three slips against the file kept with the tests;
// the structure is checked too so a wrong file cannot hide a wrong rule.
TEST(BoletoPreImpresso, TresBoletosDaRenegociacaoIguaisAoArquivo) {
    ImpressaoPreImpressa job(formulario(), ImpressaoPreImpressa::Origem::Renegociacao);
    for (int n = 1; n <= 3; ++n) job.boleto(boletoDe(n));
    const QByteArray bytes = job.bytes();

    const QList<QByteArray> linhas = linhasDe(bytes);
    ASSERT_EQ(linhas.size(), 50 + 6 + 50 + 4 + 50 + 4 + 1);
    // Stops one short, because the last line holds the form feed without the control bytes.
    for (int i = 0; i + 1 < linhas.size(); ++i) {
        ASSERT_TRUE(linhas[i].startsWith(kControle)) << i;
        ASSERT_EQ(linhas[i].size(), 5 + 111 + 1) << i;  // control bytes, the line, CR
    }
    EXPECT_EQ(linhas.last(), QByteArray("\x0c\r"));
    // The form feed ends the whole run and not each slip, so a run of three still has one.
    EXPECT_EQ(bytes.count('\x0c'), 1);
    // gap lines after the first slip and the third
    for (int i : {50, 55, 106, 109, 160, 163}) EXPECT_EQ(linhas[i], kControle + QByteArray(111, ' ') + '\r') << i;
    EXPECT_EQ(linhas[56].mid(5, 111), linhas[0].mid(5, 111).replace("11/04", "12/04")) << "second slip";
    // the payer (90 wide from column 10) covers the amount charged box, the
    // later field in the form's order wins; accents go as the printer's letters
    EXPECT_EQ(linhas[19].mid(5 + 9, 43), QByteArray("JOAO DA CONCEI\x80" "AO  CPF/CNPJ: 123.456.789-09"));

    // The expected bytes are read from the source tree, so OMBRISA_FONTES must be set. A
    // deliberate change to the printed output needs this file renewed too.
    QFile f(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/financeiro/dados/boleto_preimpresso.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, f.readAll());

    QTemporaryDir dir;
    // An ordinary file takes the place of the printer port and must receive the same bytes, even
    // though bytes() was already called on the job.
    const QString porta = dir.filePath(QStringLiteral("lpt1.txt"));
    job.imprimir(porta);
    QFile saida(porta);
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    EXPECT_EQ(saida.readAll(), bytes);
}

// Each case places one field on an otherwise unset form, so nothing else can touch the line it
// looks at.
TEST(BoletoPreImpresso, PosicoesLarguraseRecortes) {
    struct Caso {
        const char* nome;
        int campo;
        PosicaoCampo pos;
        QString texto;
        int linha;
        QString esperado;  // the start of that line
    };
    // VALORDOC is ten wide and right-aligned, so "0,00" gets six blanks in front. NUMERO is twenty
    // wide, so 25 digits lose their last five. Column 0 prints from the start of the line, as
    // column 1 would.
    const Caso casos[] = {
        {"E pads on the left", VALORDOC, {1, 1}, QStringLiteral("0,00"), 0, QStringLiteral("      0,00 ")},
        {"D pads on the right", ESPDOC, {2, 3}, QStringLiteral("DM"), 1, QStringLiteral("  DM      ")},
        {"cut to the width", NUMERO, {50, 1}, QStringLiteral("1234567890123456789012345"), 49,
         QStringLiteral("12345678901234567890 ")},
        {"column below 1 pushes the line", ACEITE, {5, 0}, QStringLiteral("N"), 4, QStringLiteral("N      ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ConfigPreImpresso cfg;
        cfg.posicoes[c.campo] = c.pos;
        CamposPreImpresso b;
        b[c.campo] = c.texto;
        const QStringList pagina = paginaPreImpressa(cfg, b);
        ASSERT_EQ(pagina.size(), 50);
        EXPECT_TRUE(pagina[c.linha].startsWith(c.esperado)) << pagina[c.linha].toStdString();
    }

    // lines outside 1..50 are left out; a column past the end appends
    ConfigPreImpresso cfg;
    // 0 and 51 lie just outside the page on either side, so of the three fields only QTDE leaves
    // its X.
    cfg.posicoes[VENCIMENTO] = {0, 1};
    cfg.posicoes[DATADOC] = {51, 1};
    cfg.posicoes[QTDE] = {7, 200};
    CamposPreImpresso b;
    b[VENCIMENTO] = b[DATADOC] = b[QTDE] = QStringLiteral("X");
    const QStringList pagina = paginaPreImpressa(cfg, b);
    EXPECT_EQ(pagina.join(QString()).count(QLatin1Char('X')), 1);
    // The line is not stretched out to column 200: the ten-wide field follows straight after the
    // 111 blanks.
    EXPECT_EQ(pagina[6], QString(111, QLatin1Char(' ')) + QStringLiteral("         X"));
}

// A new configuration (positions 0) prints blank pages; the issuing screen's
// gap lines carry the control bytes alone and no extra gap after the first.
TEST(BoletoPreImpresso, ConfiguracaoNovaEEmissaoAvulsa) {
    ConfigPreImpresso cfg;
    cfg.ENTRE_LINHAS = 3;
    cfg.ACERTO_ENTRE_LINHAS = 2;
    ImpressaoPreImpressa job(cfg, ImpressaoPreImpressa::Origem::Emissao);
    job.boleto(boletoDe(1));
    job.boleto(boletoDe(2));
    const QList<QByteArray> linhas = linhasDe(job.bytes());
    // Here both slips get the plain gap of 3, so the total is 2 * 53 + 1 = 107; a renegotiation
    // run would add the 2 after the first slip.
    ASSERT_EQ(linhas.size(), 2 * (50 + 3) + 1);
    EXPECT_EQ(linhas[0], kControle + QByteArray(111, ' ') + '\r');
    for (int i : {50, 51, 52, 103, 104, 105}) EXPECT_EQ(linhas[i], kControle + '\r') << i;

    ConfigPreImpresso negativo;
    negativo.ENTRE_LINHAS = -2;
    negativo.ACERTO_ENTRE_LINHAS = -1;
    ImpressaoPreImpressa semEspaco(negativo, ImpressaoPreImpressa::Origem::Renegociacao);
    semEspaco.boleto(boletoDe(1));
    // Negative spacing counts as none: 50 lines and the form feed.
    EXPECT_EQ(linhasDe(semEspaco.bytes()).size(), 51);
}

// The constructor makes this check, so a bad number stops the run before a slip is added. The
// message has to begin with the field's name.
TEST(BoletoPreImpresso, NumeracaoQueNaoEInteiraNadaImprime) {
    struct Caso {
        QString proximo, margem, campo;
    };
    const Caso casos[] = {
        {QStringLiteral("12A"), QStringLiteral("0"), QStringLiteral("Próximo Nosso Número")},
        {QStringLiteral("7"), QStringLiteral("1,5"), QStringLiteral("Margem Superior")},
    };
    for (const Caso& c : casos) {
        ConfigPreImpresso cfg = formulario();
        cfg.NOSSONUMERO_PROXIMO = c.proximo;
        cfg.MARGEM_SUPERIOR = c.margem;
        try {
            ImpressaoPreImpressa job(cfg, ImpressaoPreImpressa::Origem::Emissao);
            ADD_FAILURE() << "accepted " << c.campo.toStdString();
        } catch (const core::Erro& e) {
            EXPECT_TRUE(e.texto().startsWith(c.campo)) << e.texto().toStdString();
        }
    }
    // Empty numbering is accepted for pre-printed forms, whereas the component route refuses an
    // empty next number.
    ConfigPreImpresso vazio = formulario();
    vazio.NOSSONUMERO_PROXIMO = vazio.MARGEM_SUPERIOR = QString();
    EXPECT_TRUE(conferirConfigPreImpresso(vazio).isEmpty());
}

// A valid number is normally stored with the full mask, but one typed with slash and hyphen and no
// dots is kept as typed. When the check digits fail, as with 82 in place of 81, only the digits
// are stored and valido is false. Blank input counts as valid and is stored empty.
TEST(CnpjCedente, GuardadoComoORegistroTemSido) {
    struct Caso {
        QString digitado, guardado;
        bool valido;
    };
    const Caso casos[] = {
        {QStringLiteral("11222333000181"), QStringLiteral("11.222.333/0001-81"), true},
        {QStringLiteral("11222333/0001-81"), QStringLiteral("11222333/0001-81"), true},
        {QStringLiteral("11.222.333/000181"), QStringLiteral("11.222.333/0001-81"), true},
        {QStringLiteral("11.222.333/0001-82"), QStringLiteral("11222333000182"), false},
        {QStringLiteral("  "), QString(), true},
    };
    for (const Caso& c : casos) {
        const CnpjCedente r = cnpjCedente(c.digitado);
        EXPECT_EQ(r.texto, c.guardado) << c.digitado.toStdString();
        EXPECT_EQ(r.valido, c.valido) << c.digitado.toStdString();
    }
}

class ConfigCobranca : public teste::BaseReceber {};

// Every LIN_/COL_ pair reaches its own field; the payer boxes are the CEDENTE columns.
TEST_F(ConfigCobranca, LeAsPosicoesDoFormulario) {
    // The insert pairs both lists by position, so a column and its value must always be added
    // together.
    QStringList colunas{QStringLiteral("CODIGO"), QStringLiteral("ENTRE_LINHAS"), QStringLiteral("ACERTO_ENTRE_LINHAS"),
                        QStringLiteral("NOSSONUMERO_PROXIMO"), QStringLiteral("COL_INSTRUCOES")};
    QStringList valores{QStringLiteral("'000009'"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("'0010'"),
                        QStringLiteral("7")};
    // The order must follow the field indexes, since posicoes[i] is compared under the same i. The
    // two CEDENTE names at 14 and 15 are what fill the payer boxes.
    const char* const sufixos[] = {"VENCIMENTO", "DATADOC", "NUMERO",   "ESPDOC", "ACEITE", "ESP",
                                   "QTDE",       "VALOR",   "VALORDOC", "DESCONTO", "OUTRAS", "MORA",
                                   "OUTROS",     "COBRADO", "CEDENTE",  "CEDENTEENDER"};
    for (int i = 0; i < 16; ++i) {
        colunas << QStringLiteral("LIN_%1").arg(QLatin1String(sufixos[i]))
                << QStringLiteral("COL_%1").arg(QLatin1String(sufixos[i]));
        valores << QString::number(i + 1) << QString::number(100 + i);
    }
    // Each instruction has its own line column, but all six share COL_INSTRUCOES.
    for (int i = 1; i <= 6; ++i) {
        colunas << QStringLiteral("LIN_INST%1").arg(i);
        valores << QString::number(30 + i);
    }
    db::Consulta(conexao, QStringLiteral("insert into c000064 (%1) values (%2)")
                              .arg(colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(','))))
        .executar();

    const ConfigPreImpresso c = lerConfigPreImpresso(conexao, QStringLiteral("000009"));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c.posicoes[i].lin, i + 1) << sufixos[i];
        EXPECT_EQ(c.posicoes[i].col, 100 + i) << sufixos[i];
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.posicoes[INST1 + i].lin, 31 + i);
        EXPECT_EQ(c.posicoes[INST1 + i].col, 7);
    }
    EXPECT_EQ(c.ENTRE_LINHAS, 4);
    EXPECT_EQ(c.ACERTO_ENTRE_LINHAS, 2);
    EXPECT_EQ(c.NOSSONUMERO_PROXIMO, QStringLiteral("0010"));
    // An issuer code without a row is an error, not an empty configuration.
    EXPECT_THROW(lerConfigPreImpresso(conexao, QStringLiteral("000404")), core::Erro);
}

}  // namespace
