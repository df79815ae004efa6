/*
 * Checks the formatter that turns lists of screen texts into 126-character register lines. A table
 * of golden entries pairs input values with the expected line, and several tests draw on it: for
 * exact output, for refusals after one value is altered, and for the totals of register 90. The
 * formatter carries state, since accepted lines are counted until Inicia_SIntegra starts again, so
 * the counting test depends on the order of its calls. A refusal comes back as text beginning with
 * a minus sign and an error code, in place of the line. Separate readers from sped_conferencia.h
 * examine the expected lines and the assembled files.
 */
#include "sped/formatador_sintegra.h"
#include "sped_conferencia.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sped::FormatadorSintegra;
using Chamada = std::function<QString(FormatadorSintegra&, const QStringList&)>;

// The golden lines spell out their filler through this, so that field widths can be added up to
// 126.
QString bl(int n) { return QString(n, u' '); }

const QString kCnpj = QStringLiteral("11.222.333/0001-81");
const QString kIe = QStringLiteral("110.042.490.114");
const QString C = QStringLiteral("11222333000181");
// The 12 digits are followed by two blanks to fill the 14 positions of the state registration.
const QString I = QStringLiteral("110042490114  ");

// The eleven values of register 10. Other tests replace them by position: 0 is the CNPJ, 1 the
// state registration, 6 the initial date, 9 the nature and 10 the purpose. The empty value at 5
// appears in the line as ten zeros.
QStringList args10() {
    return {kCnpj,
            kIe,
            QStringLiteral("LOJA TESTE LTDA"),
            QStringLiteral("SAO PAULO"),
            QStringLiteral("SP"),
            QString(),
            QStringLiteral("01/02/2024"),
            QStringLiteral("29/02/2024"),
            QStringLiteral("3"),
            QStringLiteral("3"),
            QStringLiteral("1")};
}

// Reads the literals as UTF-8, because some of them hold accents that the formatter is expected to
// remove.
QStringList lista(std::initializer_list<const char*> v) {
    QStringList r;
    for (const char* s : v)
        r.append(QString::fromUtf8(s));
    return r;
}

// One worked example: which method to call, what to pass and the exact line it must return.
struct Golden {
    const char* nome;
    // Holds a pointer to a member function; std::function passes its first argument as the object,
    // so the call is written chamar(f, valores).
    Chamada chamar;
    // Amounts use a decimal comma. The line drops it and keeps the implied decimals: "1234,50"
    // becomes 0000000123450 in 13 positions, and a quantity of "1,500", with three decimals,
    // becomes 00000001500 in 11.
    QStringList valores;
    // Must have exactly 126 characters, which the tests assert before they compare, so a slip in
    // the table is told apart from a slip in the formatter.
    QString linha;
};

// One line of every register, each worked out field by field from the
// layout: the values as the screen forms them, masks and accents included.
std::vector<Golden> goldens() {
    // The order matters to other tests, which take register 10 at index 0, 11 at index 1, 50 at
    // index 2 and 54 at index 5; new entries belong after those. Some values change shape on the
    // way: the invoice number 1234567 keeps its last six digits, 234567, the model "1A" is written
    // 01, "sp" becomes SP, and the house number "123-A" becomes 00123. A CPF in a 14-digit field
    // is filled with zeros on the left.
    return {
        {"10", &FormatadorSintegra::Registro10, args10(),
         "10" + C + I + "LOJA TESTE LTDA" + bl(20) + "SAO PAULO" + bl(21) + "SP" + "0000000000" + "20240201" +
             "20240229" + "331"},
        {"11", &FormatadorSintegra::Registro11,
         lista({"Rua Três de Maio", "123-A", "Sala 4º", "Centro", "01310-100", "José", "(11) 3333-4444"}),
         "11" + QStringLiteral("Rua Tres de Maio") + bl(18) + "00123" + "Sala 4 " + bl(15) + "Centro" + bl(9) +
             "01310100" + "Jose" + bl(24) + "001133334444"},
        {"50", &FormatadorSintegra::Registro50,
         QStringList{kCnpj, kIe} + lista({"05/02/2024", "sp", "1A", "1", "1234567", "5102", "P", "1234,50",
                                          "1000,00", "170,00", "0,00", "234,50", "17,00", "N"}),
         "50" + C + I + "20240205" + "SP" + "01" + "1  " + "234567" + "5102" + "P" + "0000000123450" +
             "0000000100000" + "0000000017000" + "0000000000000" + "0000000023450" + "1700" + "N"},
        {"51", &FormatadorSintegra::Registro51,
         QStringList{kCnpj, kIe} +
             lista({"05/02/2024", "SP", "1", "123", "5101", "1000,00", "100,00", "0,00", "0,00", "", "N"}),
         "51" + C + I + "20240205" + "SP" + "1  " + "000123" + "5101" + "0000000100000" + "0000000010000" +
             "0000000000000" + "0000000000000" + bl(20) + "N"},
        {"53", &FormatadorSintegra::Registro53,
         QStringList{kCnpj, kIe} + lista({"06/02/2024", "SP", "55", "1", "45", "5403", "P", "500,00", "90,00",
                                          "0,00", "N", "1", ""}),
         "53" + C + I + "20240206" + "SP" + "55" + "1  " + "000045" + "5403" + "P" + "0000000050000" +
             "0000000009000" + "0000000000000" + "N" + "1" + bl(29)},
        {"54", &FormatadorSintegra::Registro54,
         QStringList{kCnpj} + lista({"55", "1", "45", "5102", "000", "1", "ABC123", "1,500", "15,00", "0,00",
                                     "15,00", "0,00", "0,00", "18,00"}),
         "54" + C + "55" + "1  " + "000045" + "5102" + "000" + "001" + "ABC123" + bl(8) + "00000001500" +
             "000000001500" + "000000000000" + "000000001500" + "000000000000" + "000000000000" + "1800"},
        {"55", &FormatadorSintegra::Registro55,
         QStringList{kCnpj, kIe} + lista({"10/02/2024", "SP", "RJ", "001", "1234", "GNRE123", "150,75",
                                          "15/02/2024", "02/2024", ""}),
         "55" + C + I + "20240210" + "SP" + "RJ" + "001" + "1234" + "GNRE123" + bl(13) + "0000000015075" +
             "20240215" + "022024" + bl(30)},
        {"60M", &FormatadorSintegra::Registro60M,
         lista({"05/02/2024", "BE0123", "1", "2D", "100", "250", "12", "0", "5000,00", "123456,78", ""}),
         "60M" + QStringLiteral("20240205") + "BE0123" + bl(14) + "001" + "2D" + "000100" + "000250" + "000012" +
             "000" + "0000000000500000" + "0000000012345678" + bl(37)},
        {"60A", &FormatadorSintegra::Registro60A, lista({"05/02/2024", "BE0123", "17,00", "1000,00", ""}),
         "60A" + QStringLiteral("20240205") + "BE0123" + bl(14) + "1700" + "000000100000" + bl(79)},
        {"60A canc", &FormatadorSintegra::Registro60A, lista({"05/02/2024", "BE0123", "canc", "12,00", ""}),
         "60A" + QStringLiteral("20240205") + "BE0123" + bl(14) + "CANC" + "000000001200" + bl(79)},
        {"60D", &FormatadorSintegra::Registro60D,
         lista({"05/02/2024", "BE0123", "ABC123", "2,000", "30,00", "30,00", "17,00", "5,10", ""}),
         "60D" + QStringLiteral("20240205") + "BE0123" + bl(14) + "ABC123" + bl(8) + "0000000002000" +
             "0000000000003000" + "0000000000003000" + "1700" + "0000000000510" + bl(19)},
        {"60I", &FormatadorSintegra::Registro60I,
         lista({"05/02/2024", "BE0123", "2D", "101", "1", "ABC123", "1,000", "15,00", "15,00", "F", "0,00", ""}),
         "60I" + QStringLiteral("20240205") + "BE0123" + bl(14) + "2D" + "000101" + "001" + "ABC123" + bl(8) +
             "0000000001000" + "0000000001500" + "000000001500" + "F   " + "000000000000" + bl(16)},
        {"60R", &FormatadorSintegra::Registro60R,
         lista({"02/2024", "ABC123", "10,000", "150,00", "150,00", "17,00", ""}),
         "60R" + QStringLiteral("022024") + "ABC123" + bl(8) + "0000000010000" + "0000000000015000" +
             "0000000000015000" + "1700" + bl(54)},
        {"61", &FormatadorSintegra::Registro61,
         lista({"", "", "07/02/2024", "02", "D", "", "1", "20", "300,00", "300,00", "51,00", "0,00", "0,00",
                "17,00", ""}),
         "61" + bl(28) + "20240207" + "02" + "D  " + "  " + "000001" + "000020" + "0000000030000" +
             "0000000030000" + "000000005100" + "0000000000000" + "0000000000000" + "1700" + " "},
        {"61R", &FormatadorSintegra::Registro61R, lista({"02/2024", "ABC123", "3,000", "45,00", "45,00", "17,00", ""}),
         "61R" + QStringLiteral("022024") + "ABC123" + bl(8) + "0000000003000" + "0000000000004500" +
             "0000000000004500" + "1700" + bl(54)},
        {"70", &FormatadorSintegra::Registro70,
         QStringList{kCnpj, kIe} + lista({"08/02/2024", "SP", "08", "1", "", "789", "5353", "200,00", "200,00",
                                          "24,00", "0,00", "0,00", "1", "N"}),
         "70" + C + I + "20240208" + "SP" + "08" + "1" + "  " + "000789" + "5353" + "0000000020000" +
             "00000000020000" + "00000000002400" + "00000000000000" + "00000000000000" + "1" + "N"},
        {"71", &FormatadorSintegra::Registro71,
         QStringList{kCnpj, kIe} + lista({"08/02/2024", "SP", "08", "1", "", "789", "RJ", "123.456.789-09",
                                          "ISENTO", "07/02/2024", "01", "1", "4567", "200,00", ""}),
         "71" + C + I + "20240208" + "SP" + "08" + "1" + "  " + "000789" + "RJ" + "00012345678909" + "ISENTO" +
             bl(8) + "20240207" + "01" + "1  " + "004567" + "00000000020000" + bl(12)},
        {"74", &FormatadorSintegra::Registro74,
         lista({"31/12/2023", "ABC123", "10,000", "150,00", "1", "", "", "SP", ""}),
         "74" + QStringLiteral("20231231") + "ABC123" + bl(8) + "0000000010000" + "0000000015000" + "1" +
             "00000000000000" + bl(14) + "SP" + bl(45)},
        {"75", &FormatadorSintegra::Registro75,
         lista({"01/02/2024", "29/02/2024", "ABC123", "8471.30.12", "Açúcar cristal", "KG", "0,00", "17,00", "0,00",
                "0,00"}),
         "75" + QStringLiteral("20240201") + "20240229" + "ABC123" + bl(8) + "84713012" + "Acucar cristal" + bl(39) +
             "KG    " + "00000" + "1700" + "00000" + "0000000000000"},
    };
}

// The texts the registers after 11 pass, each worked out from the layout.
TEST(FormatadorSintegra, FormasDosRegistrosDeDepoisDo11) {
    // Rates arrive in two forms, "17,00" in the golden table and "1250" or "1800" here, and both
    // end as four digits; "F" in 61R ends as 0000. Empty amounts of register 70 become zeros,
    // although register 54 refuses an empty product value. An owner of 14 zeros gives the same
    // line as an empty one.
    const std::vector<Golden> casos{
        // a rate already in four digits, a situation of no rate in 61R, an issued freight document without
        // exempt or other amounts, the owner's CNPJ as zeros
        {"60A rate", &FormatadorSintegra::Registro60A, lista({"05/02/2024", "BE0123", "1250", "3,00", ""}),
         "60A" + QStringLiteral("20240205") + "BE0123" + bl(14) + "1250" + "000000000300" + bl(79)},
        {"61R F", &FormatadorSintegra::Registro61R, lista({"022024", "ABC123", "1,000", "6,00", "0,00", "F", ""}),
         "61R" + QStringLiteral("022024") + "ABC123" + bl(8) + "0000000001000" + "0000000000000600" +
             "0000000000000000" + "0000" + bl(54)},
        {"61R rate", &FormatadorSintegra::Registro61R, lista({"022024", "ABC123", "1,000", "6,00", "0,00", "1800", ""}),
         "61R" + QStringLiteral("022024") + "ABC123" + bl(8) + "0000000001000" + "0000000000000600" +
             "0000000000000000" + "1800" + bl(54)},
        {"70 issued", &FormatadorSintegra::Registro70,
         QStringList{kCnpj, kIe} + lista({"08/02/2024", "SP", "08", "1", "", "789", "5353", "200,00", "200,00",
                                          "24,00", "", "", "2", "N"}),
         "70" + C + I + "20240208" + "SP" + "08" + "1" + "  " + "000789" + "5353" + "0000000020000" +
             "00000000020000" + "00000000002400" + "00000000000000" + "00000000000000" + "2" + "N"},
        {"74 owner zeros", &FormatadorSintegra::Registro74,
         lista({"31/12/2023", "ABC123", "10,000", "150,00", "1", "00000000000000", "", "SP", ""}),
         "74" + QStringLiteral("20231231") + "ABC123" + bl(8) + "0000000010000" + "0000000015000" + "1" +
             "00000000000000" + bl(14) + "SP" + bl(45)},
    };
    // One formatter serves all the cases, so they also show that a line does not depend on those
    // formatted before it.
    FormatadorSintegra f;
    f.Inicia_SIntegra();
    for (const Golden& g : casos) {
        ASSERT_EQ(g.linha.size(), 126) << g.nome << ": the expected line itself";
        EXPECT_EQ(g.chamar(f, g.valores), g.linha) << g.nome;
        // The reader is given the expected line rather than the formatter's answer, which checks
        // the table against a second reading of the layout. An empty string means it found nothing
        // to object to.
        EXPECT_EQ(teste::conferirLinhaSintegra(g.linha, {}), QString()) << g.nome;
    }
}

// Runs the whole golden table through a single formatter, in table order, and compares every
// character of each line.
TEST(FormatadorSintegra, UmaLinhaDeCadaRegistroCampoACampo) {
    FormatadorSintegra f;
    f.Inicia_SIntegra();
    for (const Golden& g : goldens()) {
        ASSERT_EQ(g.linha.size(), 126) << g.nome << ": the expected line itself";
        EXPECT_EQ(g.chamar(f, g.valores), g.linha) << g.nome;
        EXPECT_EQ(teste::conferirLinhaSintegra(g.linha, {}), QString()) << g.nome;
    }
}

// Purpose 4 ("Desfazimento") is code 5 of the layout; the nature and purpose
// follow the screen's positions otherwise.
TEST(FormatadorSintegra, CodigosDoRegistro10) {
    // The first digit of each ending is the value at position 8, which stays at 3. The nature is
    // copied, while purpose 4 is the one that changes: nature 3 with purpose 4 ends in 335.
    const struct {
        const char* natureza;
        const char* finalidade;
        const char* fim;
    } casos[] = {{"3", "1", "331"}, {"1", "2", "312"}, {"2", "3", "323"}, {"3", "4", "335"}};
    for (const auto& c : casos) {
        FormatadorSintegra f;
        QStringList v = args10();
        v[9] = QString::fromLatin1(c.natureza);
        v[10] = QString::fromLatin1(c.finalidade);
        // The three codes are the last three characters of register 10.
        EXPECT_EQ(f.Registro10(v).right(3), QString::fromLatin1(c.fim)) << c.finalidade;
    }
}

// A value the layout cannot carry is refused with the field named, never
// written wrong.
TEST(FormatadorSintegra, RecusaComOCampoNomeado) {
    // Takes the list by value and returns the altered copy, so the base lists remain valid for the
    // next case.
    const auto com = [](QStringList v, int i, const char* valor) {
        v[i] = QString::fromUtf8(valor);
        return v;
    };
    // Taken by position from the golden table: index 2 is register 50 and index 5 is register 54.
    // Each refusal below thus starts from values known to be accepted and differs in one place.
    const QStringList v50 = goldens()[2].valores;
    const QStringList v54 = goldens()[5].valores;
    // Some refusals depend on more than the altered value. The registration that is valid for SP
    // fails once the state is RJ, and a CPF with correct digits is still refused as the informant.
    // The quantity 123456789,000 needs 12 digits with its three decimals, and the field has 11;
    // "1.234,50" fails on its thousands separator.
    const struct {
        const char* caso;
        Chamada chamar;
        QStringList valores;
        const char* codigo;
        const char* campo;
    } casos[] = {
        {"check digit", &FormatadorSintegra::Registro10, com(args10(), 0, "11.222.333/0001-82"), "E006", "(CNPJ)"},
        {"CPF as the informant", &FormatadorSintegra::Registro10, com(args10(), 0, "123.456.789-09"), "E006", "(CNPJ)"},
        {"letters", &FormatadorSintegra::Registro50, com(v50, 0, "12.ABC.345/01DE-35"), "E007", "(CNPJ)"},
        {"date", &FormatadorSintegra::Registro10, com(args10(), 6, "30/02/2024"), "E005", "(Data inicial)"},
        {"date form", &FormatadorSintegra::Registro50, com(v50, 2, "2024-02-05"), "E005", "(Data)"},
        {"negative", &FormatadorSintegra::Registro50, com(v50, 9, "-5,00"), "E003", "(Valor total)"},
        {"too wide", &FormatadorSintegra::Registro54, com(v54, 8, "123456789,000"), "E004", "(Quantidade)"},
        {"no number", &FormatadorSintegra::Registro54, com(v54, 9, "1.234,50"), "E002", "(Valor do produto)"},
        {"empty value", &FormatadorSintegra::Registro54, com(v54, 9, ""), "E002", "(Valor do produto)"},
        {"situation", &FormatadorSintegra::Registro50, com(v50, 15, "C"), "E008", "(Situação)"},
        {"model", &FormatadorSintegra::Registro50, com(v50, 4, "NF"), "E009", "(Modelo)"},
        {"state", &FormatadorSintegra::Registro50, com(v50, 3, "XX"), "E010", "(UF)"},
        {"issuer", &FormatadorSintegra::Registro50, com(v50, 8, "X"), "E011", "(Emitente)"},
        {"purpose", &FormatadorSintegra::Registro10, com(args10(), 10, "6"), "E011", "(Finalidade)"},
        {"CFOP", &FormatadorSintegra::Registro50, com(v50, 7, "51020"), "E002", "(CFOP)"},
        {"no CFOP", &FormatadorSintegra::Registro50, com(v50, 7, ""), "E002", "(CFOP)"},
        {"CFOP letters", &FormatadorSintegra::Registro54, com(v54, 4, "5A02"), "E002", "(CFOP)"},
        {"IE check digit", &FormatadorSintegra::Registro50, com(v50, 1, "110.042.490.115"), "E013",
         "(Inscrição estadual)"},
        {"IE of another state", &FormatadorSintegra::Registro50, com(v50, 3, "RJ"), "E013", "(Inscrição estadual)"},
        {"informant's IE", &FormatadorSintegra::Registro10, com(args10(), 1, "110042490115"), "E013",
         "(Inscrição estadual)"},
        {"count", &FormatadorSintegra::Registro54, v54.mid(1), "E001", "15 esperados"},
    };
    for (const auto& c : casos) {
        // A new formatter for each case keeps a refusal from influencing the next one.
        FormatadorSintegra f;
        f.Inicia_SIntegra();
        const QString r = c.chamar(f, c.valores);
        // The answer opens with a minus sign and a four-character code, five characters in all,
        // and the search for the field name below starts after them.
        EXPECT_TRUE(r.startsWith(QLatin1Char('-') + QLatin1String(c.codigo))) << c.caso << ": " << r.toStdString();
        EXPECT_TRUE(r.mid(5).contains(QString::fromUtf8(c.campo))) << c.caso << ": " << r.toStdString();
    }
    // values within the field are rounded, not refused
    FormatadorSintegra f;
    // The product value starts at offset 62, the sum of the widths before it: 2 + 14 + 2 + 3 + 6 +
    // 4 + 3 + 3 + 14 + 11. The half cent of 15,005 rounds up to 1501, and twelve nines are the
    // largest amount that fits.
    EXPECT_EQ(f.Registro54(com(v54, 9, "15,005")).mid(62, 12), QStringLiteral("000000001501"));
    EXPECT_EQ(f.Registro54(com(v54, 9, "9999999999,99")).mid(62, 12), QStringLiteral("999999999999"));
}

// 90 counts only the accepted lines, one pair per type from 50 on, and
// "99" with every line of the file, its own included.
TEST(FormatadorSintegra, Registro90ContaOQueFoiFormatado) {
    const std::vector<Golden> g = goldens();
    FormatadorSintegra f;
    // Register 90 repeats the informant's CNPJ and registration, which its own call does not
    // receive, so it is refused while no register has been formatted.
    EXPECT_TRUE(f.Registro90().startsWith(QStringLiteral("-E012")));
    f.Inicia_SIntegra();
    QStringList arquivo;
    // Registers 10 and 11 get no pair of their own but do count in the total under "99".
    arquivo << g[0].chamar(f, g[0].valores) << g[1].chamar(f, g[1].valores);
    for (int i = 0; i < 3; ++i)
        arquivo << g[2].chamar(f, g[2].valores);
    EXPECT_TRUE(f.Registro50(QStringList(g[2].valores).mid(1)).startsWith(u'-'));  // refused: not counted
    const QString r90 = f.Registro90(0);
    // Three lines of type 50, and a total of 1 + 1 + 3 + 1 = 6 with this line included. The two
    // pairs take 20 positions, which leaves 75 blanks before the final digit, the number of 90
    // lines.
    EXPECT_EQ(r90, "90" + C + I + "50" + "00000003" + "99" + "00000006" + bl(75) + "1");
    arquivo << r90;
    EXPECT_EQ(teste::conferirArquivoSintegra(arquivo, QDate(2024, 2, 1), QDate(2024, 2, 29)), QString());

    // every type, 11 pairs and "99": two 90 lines, each with the informant
    f.Inicia_SIntegra();
    // The formatter has just been started again, and the list must be emptied with it, or the file
    // handed to the reader would hold five lines more than the totals say.
    arquivo.clear();
    for (const Golden& x : g)
        arquivo << x.chamar(f, x.valores);
    // Both lines come back in one string separated by CR and LF. A line has room for nine pairs,
    // so the types 74 and 75 and the "99" pass to the second one.
    const QStringList noventa = f.Registro90().split(QStringLiteral("\r\n"));
    ASSERT_EQ(noventa.size(), 2);
    // The total is the 19 golden lines plus the two lines of register 90, which makes 21. Variants
    // such as 60M and 60A share the pair of type 60.
    EXPECT_TRUE(noventa[1].startsWith("90" + C + I + "74" + "00000001" + "75" + "00000001" + "99" + "00000021")) << noventa[1].toStdString();
    arquivo << noventa;
    // No period is passed this time: the golden table includes a register 74 dated 31/12/2023,
    // outside the February of register 10.
    EXPECT_EQ(teste::conferirArquivoSintegra(arquivo, {}, {}), QString());
}

// The state-registration and document checks the work-table builders ask
// the formatter for: masks ignored, CPF beside CNPJ, "ISENTO" accepted.
TEST(FormatadorSintegra, VerificacoesDeDocumento) {
    EXPECT_TRUE(sped::Verifica_CNPJ(kCnpj));
    // This check accepts a CPF too, so it is wider than the rule for the informant in register 10,
    // where the same number is refused.
    EXPECT_TRUE(sped::Verifica_CNPJ(QStringLiteral("123.456.789-09")));
    EXPECT_FALSE(sped::Verifica_CNPJ(QStringLiteral("11.222.333/0001-82")));
    // The state may be in small letters, and "isento" is accepted without any digits to verify.
    EXPECT_TRUE(sped::Verifica_InscEst(kIe, QStringLiteral("sp")));
    EXPECT_FALSE(sped::Verifica_InscEst(QStringLiteral("110.042.490.115"), QStringLiteral("SP")));
    EXPECT_TRUE(sped::Verifica_InscEst(QStringLiteral("isento"), QStringLiteral("RJ")));
    for (const char* m : {"01", "1", "1A", "2D", "55", "06"})
        EXPECT_TRUE(sped::Verifica_Modelo(QString::fromLatin1(m))) << m;
    // A single digit is not enough in itself: "1" is a known model, while "5" is refused like the
    // empty text.
    for (const char* m : {"", "NF", "99", "5"})
        EXPECT_FALSE(sped::Verifica_Modelo(QString::fromLatin1(m))) << m;
    // Only the punctuation goes; the blank and the letter stay, which leaves a mistyped letter
    // visible to the checks that follow.
    EXPECT_EQ(sped::RetirarMascara(QStringLiteral("11.222.333/0001-81 A")), QStringLiteral("11222333000181 A"));
}

}  // namespace
