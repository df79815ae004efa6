/*
 * Tests the 44-digit access key of fiscal documents and the helpers around it: building, checking
 * and taking apart keys, drawing the numeric code, document number formats, the signature template
 * and municipality lookups. Most key tests build a key through chave() or completar() and then
 * pass it to the validators and part readers, so builder and readers check each other. Tests of
 * the code drawing can swap the random source through FonteFixa, which is shared state and has to
 * be put back. The municipality tests work on files in a temporary folder.
 */
#include "nfe/chave.h"
#include "apoio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Reads as 35 (state), 1903 (year and month), 11222333000181 (CNPJ), 55 (model), 001 (series),
// 000000123 (number), 1 (emission type), 87654321 (code) and 2 (check digit).
const QString kChave = QStringLiteral("35190311222333000181550010000001231876543212");

// State 35, March 2019 and emission type 1 are fixed, which with the right arguments reproduces
// kChave.
QString chave(const QString& cnpj, int serie, int numero, int codigo, int modelo = 55) {
    return GerarChaveAcesso(35, DataHora(2019, 3, 15), cnpj, serie, numero, 1, codigo, modelo);
}

// A 44-digit key from its first 43 digits and the digit they give.
QString completar(const QString& corpo) {
    int dv = 0;
    // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
    // function that returns a QString.
    EXPECT_TRUE(GerarDigitoChave(corpo, dv));
    return corpo + QString::number(dv);
}

// Replaces the source of random codes with a fixed list for as long as the object lives. Once the
// list runs out its last value repeats, so the list must not be empty. The destructor clears the
// source so that later draws are not scripted.
struct FonteFixa {
    explicit FonteFixa(QList<quint32> valores) {
        DefinirFonteCodigoDFe([valores, i = 0](quint32) mutable { return valores.at(std::min<int>(i++, valores.size() - 1)); });
    }
    ~FonteFixa() { DefinirFonteCodigoDFe({}); }
};

}  // namespace

TEST(ChaveAcesso, MontadaValidadaEFormatada) {
    EXPECT_EQ(chave(u("11.222.333/0001-81"), 1, 123, 87654321), kChave);
    EXPECT_TRUE(ValidarChaveAcesso(kChave));
    for (int i = 0; i < 43; ++i) {
        QString outra = kChave;
        // Raises one digit by 1, with 9 wrapping to 0. Position 43, the check digit, is left
        // alone, so each altered key has to fail on that digit.
        outra[i] = QChar(u'0' + (outra[i].unicode() - u'0' + 1) % 10);
        EXPECT_FALSE(ValidarChaveAcesso(outra)) << i;
    }
    EXPECT_EQ(FormatarChaveAcesso(kChave), u("3519 0311 2223 3300 0181 5500 1000 0001 2318 7654 3212"));
    EXPECT_EQ(FormatarChaveAcesso(FormatarChaveAcesso(kChave)), FormatarChaveAcesso(kChave));
    // 45 digits make eleven groups of four and one group with the single digit left over.
    EXPECT_EQ(FormatarChaveAcesso(kChave + u("9")).split(u' ').size(), 12);
    EXPECT_EQ(FormatarNumeroNF(u("123")), u("000.000.123"));
    EXPECT_FALSE(ValidarChaveAcesso(kChave.left(43)));
    EXPECT_FALSE(ValidarChaveAcesso(u("")));
}

TEST(ChaveAcesso, PartesDaChave) {
    EXPECT_EQ(ModeloDaChave(kChave), u("55"));
    EXPECT_EQ(CodigoUFDaChave(kChave), 35);
    EXPECT_EQ(CNPJDaChave(kChave), u("11222333000181"));
    EXPECT_EQ(SerieDaChave(kChave), 1);
    EXPECT_EQ(CodigoDaChave(kChave), 87654321);
    EXPECT_EQ(TipoEmissaoDaChave(kChave), 1);
    EXPECT_EQ(DigitoDaChave(kChave), 2);
    // The right check digit is 2, so this key is invalid and its model is reported as empty
    // instead of being read from the digits.
    EXPECT_EQ(ModeloDaChave(kChave.left(43) + u("0")), u(""));
    // Model 59: nine-digit series at 23-31, six-digit code at 38-43, no emission type.
    const QString sat = completar(u("3519031122233300018159900004321123456123456"));
    ASSERT_TRUE(ValidarChaveAcesso(sat));
    EXPECT_EQ(SerieDaChave(sat), 900004321);
    EXPECT_EQ(CodigoDaChave(sat), 123456);
    EXPECT_EQ(TipoEmissaoDaChave(sat), 0);
}

TEST(ChaveAcesso, ChaveDeNFeOuNFCe) {
    const struct {
        const char* modelo;
        const char* tpEmis;
        bool nfe;
    } casos[] = {
        {"55", "1", true},  {"65", "9", true},  {"55", "6", true},
        {"57", "1", false},  // CT-e: a valid key, but not of an NF-e
        {"55", "8", false},  // emission kind 8 is none of the schema's
        {"55", "0", false},
    };
    for (const auto& c : casos) {
        // The pieces add up to 43 digits: 19 + 1 + 2 + 12 + 1 + 8. The check digit is computed for
        // each, so a refusal below is due to the model or emission type alone.
        const QString k = completar(u("3519031122233300018") + u("1") + u(c.modelo) + u("001000000123") + u(c.tpEmis) +
                                    u("87654321"));
        ASSERT_TRUE(ValidarChaveAcesso(k)) << c.modelo << c.tpEmis;
        EXPECT_EQ(ValidarChaveNFe(k), c.nfe) << c.modelo << c.tpEmis;
    }
    EXPECT_FALSE(ValidarChaveNFe(completar(u("3519031122233300018159900004321123456123456"))));
    EXPECT_FALSE(ValidarChaveNFe(kChave.left(43) + u("0")));
}

TEST(ChaveAcesso, CodigoNumericoSorteadoOuDado) {
    // Both 0 and -1 ask the builder to draw a code itself, which must then also differ from the
    // document number 123.
    for (int codigo : {0, -1}) {
        const QString k = chave(u("11222333000181"), 1, 123, codigo);
        const int cNF = CodigoDaChave(k);
        EXPECT_TRUE(ValidarCodigoDFe(cNF, 123)) << cNF;
        EXPECT_TRUE(ValidarChaveAcesso(k));
    }
    // A read note's "00000000" (-2) is written as it was issued.
    EXPECT_EQ(chave(u("11222333000181"), 1, 123, -2).mid(35, 8), u("00000000"));
    // The number field has nine places, and the ten-digit 1234567890 is cut to its first nine
    // digits.
    EXPECT_EQ(chave(u("11222333000181"), 1, 1234567890, 87654321).mid(25, 9), u("123456789"));
}

// A code the authority refuses never enters a key: neither as given, nor cut to eight digits, nor zeroed.
TEST(ChaveAcesso, CodigoProibidoRecusadoAoMontar) {
    // The code is judged as eight digits: 1234567 becomes 01234567, a sequence. Nine digits are
    // refused rather than shortened, and -5 has no special meaning as 0, -1 and -2 do.
    const struct {
        const char* caso;
        int codigo;
    } casos[] = {{"sequência", 12345678}, {"sequência com zero à esquerda", 1234567}, {"repetidos", 77777777},
                 {"igual ao número", 123},  {"nove dígitos", 123456789},             {"negativo", -5}};
    for (const auto& c : casos) {
        try {
            chave(u("11222333000181"), 1, 123, c.codigo);
            ADD_FAILURE() << c.caso;
        } catch (const EDUVoDFeException& e) {
            EXPECT_EQ(e.mensagem(), u("Código numérico da chave de acesso (cNF) inválido: ") +
                                        QString::number(c.codigo))
                << c.caso;
        }
    }
    // One below the forbidden 99999999, this code has to pass.
    EXPECT_EQ(CodigoDaChave(chave(u("11222333000181"), 1, 123, 99999998)), 99999998);
}

TEST(ChaveAcesso, SorteioRejeitaValoresProibidosEONumero) {
    {
        // For number 500 the first four draws are all rejected: a repeated digit, 01234567, the
        // number itself and 12345678. The fifth, 42, is returned. The inner block restores the
        // normal source before the rest of the test draws.
        FonteFixa f({11111111, 1234567, 500, 12345678, 42});
        EXPECT_EQ(GerarCodigoDFe(500), 42);
    }
    // the forbidden sequences, and what the key builder refuses: negative, more than eight digits
    for (int proibido : {0, 11111111, 99999999, 12345678, 90123456, 1234567, -5, -1, 123456789, 100000000})
        EXPECT_FALSE(ValidarCodigoDFe(proibido, 1)) << proibido;
    EXPECT_FALSE(ValidarCodigoDFe(77, 77));
    EXPECT_TRUE(ValidarCodigoDFe(87654321, 11111111));
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(ValidarCodigoDFe(GerarCodigoDFe(11111111), 11111111));
}

TEST(ChaveAcesso, EmitenteCPFSoComSerieReservada) {
    const QString k = chave(u("123.456.789-09"), 920, 1, 87654321);
    // The 11 digits of the CPF are filled with three zeros on the left to the 14 places of the
    // CNPJ field.
    EXPECT_EQ(k.mid(6, 14), u("00012345678909"));
    EXPECT_TRUE(ValidarChaveAcesso(k));
    // Only the series differs from the key above, 1 instead of 920, so the series decides the
    // refusal.
    EXPECT_FALSE(ValidarChaveAcesso(chave(u("123.456.789-09"), 1, 1, 87654321)));
}

TEST(ChaveAcesso, CNPJComLetrasERecusadoNuncaReduzido) {
    try {
        chave(u("12.ABC.345/01DE-35"), 1, 1, 87654321);
        FAIL();
    } catch (const EDUVoDFeException& e) {
        // The message has to show the number with its letters, without the punctuation.
        EXPECT_TRUE(e.mensagem().contains(u("12ABC34501DE35")));
    }
}

TEST(NumerosDocumentos, ConferenciasDeFormato) {
    // Passed in as the current date so that the year checks do not depend on when the test runs: a
    // DI starting with 19 passes, one starting with 17 does not.
    const QDate hoje(2019, 6, 1);
    EXPECT_TRUE(ValidarNumeroDI(u("190000000001"), hoje));
    EXPECT_FALSE(ValidarNumeroDI(u("170000000001"), hoje));
    EXPECT_FALSE(ValidarNumeroDI(u("19/0000000001"), hoje));
    const QString di = u("21900000001");
    EXPECT_TRUE(ValidarNumeroDIDigito(di + QString::number(Modulo11(di)), hoje));
    // Adding 1 modulo 10 always gives a different digit, so this one is sure to be wrong.
    EXPECT_FALSE(ValidarNumeroDIDigito(di + QString::number((Modulo11(di) + 1) % 10), hoje));
    EXPECT_TRUE(ValidarNumeroRE(u("190000000001"), hoje));
    EXPECT_FALSE(ValidarNumeroRE(u("190000000000"), hoje));
    const QString drawback = u("19123456");
    const QString dwValido = drawback + QString::number(Modulo11(drawback));
    EXPECT_TRUE(ValidarNumeroDrawback(dwValido, hoje));
    // The year may be written with two digits or four: 19 or 2019.
    EXPECT_TRUE(ValidarNumeroDrawback(u("20") + dwValido, hoje));
    EXPECT_FALSE(ValidarNumeroDrawback(u("15") + dwValido.mid(2), hoje));
    QString recopi = u("201901011234567890");
    // The two check digits must be added in this order, since the second is computed over 19
    // digits that include the first.
    recopi += QString::number(Modulo11(recopi, 1, 18));
    recopi += QString::number(Modulo11(recopi, 1, 19));
    EXPECT_TRUE(ValidarNumeroRECOPI(recopi));
    recopi[0] = u'3';
    EXPECT_FALSE(ValidarNumeroRECOPI(recopi));
    EXPECT_TRUE(ValidarNVE(u("AB1234")));
    EXPECT_TRUE(ValidarNVE(u("ab1234")));
    EXPECT_FALSE(ValidarNVE(u("AB12345")));
    EXPECT_FALSE(ValidarNVE(u("A12345")));
}

TEST(Assinatura, ModeloURIEExtracao) {
    EXPECT_TRUE(XMLEstaAssinado(u("<NFe><SIGNATURE/></NFe>")));
    EXPECT_FALSE(XMLEstaAssinado(u("<NFe/>")));
    const QString m = GerarModeloAssinatura(u("NFe1"), true, {}, dgstSHA256);
    EXPECT_TRUE(m.contains(u("<Reference URI=\"#NFe1\">")));
    EXPECT_TRUE(m.contains(u("xmldsig-more#rsa-sha256")));
    EXPECT_TRUE(m.contains(u("xmlenc#sha256")));
    EXPECT_TRUE(m.contains(u("<X509Certificate></X509Certificate>")));
    // Without a digest argument the template falls back to SHA-1, and an empty URI refers to the
    // whole document.
    const QString s1 = GerarModeloAssinatura({}, false, u(" Id=\"S\""));
    EXPECT_TRUE(s1.startsWith(u("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"S\"><SignedInfo>")));
    EXPECT_TRUE(s1.contains(u("<Reference URI=\"\">")));
    EXPECT_TRUE(s1.contains(u("#rsa-sha1")));
    EXPECT_TRUE(s1.endsWith(u("<KeyInfo></KeyInfo></Signature>")));

    EXPECT_EQ(ExtrairURI(u("<NFe><infNFe versao=\"4.00\" Id=\"NFe35\">"), u("infNFe")), u("NFe35"));
    EXPECT_EQ(ExtrairURI(u("<NFe/>"), u("infNFe")), u(""));
    EXPECT_EQ(ExtrairURI(u("<infNFe/>"), u("")), u(""));
    try {
        // A missing Id gives an empty result, but an Id with a missing quote, opening or closing,
        // is an error and throws.
        ExtrairURI(u("<infNFe Id=NFe1>"), u("infNFe"));
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Não encontrei inicio do URI: aspas inicial"));
    }
    EXPECT_THROW(ExtrairURI(u("<infNFe Id=\"NFe1>"), u("infNFe")), EDUVoDFeException);
}

TEST(HashCSRT, ExemploDaNotaTecnica) {
    EXPECT_EQ(CalcularHashCSRT(u("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), u("41180678393592000146558900000006041028190697")),
              u("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
}

// The installation writes the files from the list built into the program;
// the lookups then find every state's municipalities, and a file the
// installation already had is kept.
TEST(Municipios, ArquivosGravadosDaListaEmbutida) {
    QTemporaryDir pasta;
    // The file for state 27 exists beforehand with a name no built-in list would give, so the
    // later lookup shows which text won. That leaves 26 of the 27 files to write.
    QFile proprio(pasta.filePath(u("MunIBGE-UF27.txt")));
    ASSERT_TRUE(proprio.open(QIODevice::WriteOnly));
    proprio.write("2704302 MACEIO DO ARQUIVO\r\n");
    proprio.close();
    const QStringList gravados = gravarArquivosMunicipios(pasta.path());
    EXPECT_EQ(gravados.size(), 26);
    EXPECT_EQ(ObterNomeMunicipio(u("SP"), 3550308, pasta.path()), u("São Paulo"));
    EXPECT_EQ(ObterCodigoMunicipio(u("CURITIBA"), u("PR"), pasta.path()), 4106902);
    EXPECT_EQ(ObterCodigoMunicipio(u("Brasília"), u("DF"), pasta.path()), 5300108);
    EXPECT_EQ(ObterNomeMunicipio(u("AL"), 2704302, pasta.path()), u("MACEIO DO ARQUIVO"));
    // A second run finds every file in place and writes none.
    EXPECT_TRUE(gravarArquivosMunicipios(pasta.path()).isEmpty());
}

TEST(Municipios, ArquivoDoEstado) {
    QTemporaryDir pasta;
    QFile f(pasta.filePath(u("MunIBGE-UF35.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(u("3500105 Adamantina\r\n3535507 Paraguaçu Paulista\r\n3550308 São Paulo\r\n3550407 São Pedro\r\n"
              "3509502 Campinas\r\n").toUtf8());
    f.close();
    EXPECT_EQ(ObterCodigoMunicipio(u("São Paulo"), u("SP"), pasta.path()), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio(u("SAO PEDRO"), u("SP"), pasta.path()), 3550407);
    // A partial name matches from its beginning, and São Paulo comes before São Pedro in the file,
    // so the first one wins. Paulista, found only inside a name, matches nothing.
    EXPECT_EQ(ObterCodigoMunicipio(u("São"), u("SP"), pasta.path()), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio(u(""), u("SP"), pasta.path()), 0);
    EXPECT_EQ(ObterCodigoMunicipio(u("Paulista"), u("SP"), pasta.path()), 0);
    EXPECT_EQ(ObterNomeMunicipio(u("SP"), 3550308, pasta.path()), u("São Paulo"));
    // "3550" occurs inside a longer code; only whole codes match.
    EXPECT_EQ(ObterNomeMunicipio(u("SP"), 3550, pasta.path()), u(""));
    // The folder holds only the file for SP, so lookups in RJ come back empty or 0 without an
    // error.
    EXPECT_EQ(ObterNomeMunicipio(u("RJ"), 3304557, pasta.path()), u(""));
    EXPECT_EQ(ObterCodigoMunicipio(u("Rio"), u("RJ"), pasta.path()), 0);
}
