// The label layouts' captions, label rows and raw streams (PPLA and ESC/P).
#include "produtos_troca/layouts_etiqueta.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/texto.h"

#include <vector>

namespace produtos_troca {

namespace {

// Shared by prices, instalment values and the monthly rate, so the three print with the same
// grouping and two decimals.
const QString kMascara = QStringLiteral("###,###,##0.00");
constexpr char kStx = '\x02';
constexpr char kSoh = '\x01';

QString preco(core::Moeda v) { return QStringLiteral("R$ ") + core::textoMascara(v, kMascara); }
// The six-digit form is made at print time. expandirRotulos leaves CODIGO as the queue holds it,
// and layout 4 and one option of layout 7 print that raw form.
QString codigo(const QString& c) { return core::zerarcodigo(c, 6); }

// A control byte inside a value would end the record and start a printer
// command of its own: values print with blanks in their place.
QString limpo(QString t) {
    // One blank per character keeps the length, so cuts and padding made before or after still
    // count right. Characters above 0x7F pass, because accented letters live there.
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return t;
}

// Collects the printer bytes in memory, converting text to Windows-1252 line by line. Product and
// company texts go in through registro, which cleans them with limpo; linha and controle write
// what they are given. A caller that hands those two a database text has to clean it first, as
// formularioContinuo does in its own helper.
class Stream {
public:
    void linha(const QString& t) {
        core::anexarWindows1252(b_, t);
        b_.append("\r\n");
    }
    // The bytes go in unconverted, the text follows on the same line and CR LF closes it. Without
    // a text the CR LF is still written, so one call is one complete line.
    void controle(const QByteArray& bytes, const QString& t = {}) {
        b_.append(bytes);
        linha(t);
    }
    void registro(const QString& prefixo, const QString& dado) { linha(prefixo + limpo(dado)); }
    // Writes the setup commands, then opens a label format with STX L. The lines from H13 on
    // belong to that format, so the setup has to come first, and the caller has to close the
    // format with E. The width follows KW as four digits, for example 0425.
    void cabecalho(const char* largura) {
        for (const char* c : {"c0000", "KI503", "O0220", "f220"})
            controle(QByteArray(1, kStx) + c);
        controle(QByteArray(1, kStx) + "KW" + largura);
        // The parameter is the control byte 0x01 itself, not a printable digit as in the commands
        // above.
        controle(QByteArray(1, kStx) + "KI7" + kSoh);
        controle(QByteArray(1, kStx) + "V0");
        controle(QByteArray(1, kStx) + "L");
        linha(QStringLiteral("H13"));
        linha(QStringLiteral("PC"));
    }
    QByteArray& bytes() { return b_; }

private:
    QByteArray b_;
};

// The prefix with its column (characters 12 to 15) replaced.
QString naColuna(const QString& prefixo, int coluna) {
    // The first 11 characters stay, the column is written as four digits, and text after character
    // 15 is kept. With column 152, "191100200640010Cod: " becomes "191100200640152Cod: ". A prefix
    // therefore needs its full 15 characters before any fixed text.
    return prefixo.left(11) + QStringLiteral("%1").arg(coluna, 4, 10, QLatin1Char('0')) + prefixo.mid(15);
}

// Names the value a record of the three-across tables prints; valor turns it into text. Nada sends
// the prefix alone, either for its fixed words or as a record with no data.
enum class Dado {
    Nada, Codigo, Nome25, NomeLinha2, Preco, CodBarra, Localizacao, Localizacao25, Fantasia, Restrito,
    Complemento, Aplicacao, DataCompra
};

// One printed field of a three-across layout. The prefix already holds the column of the first
// label; coluna2 and coluna3 replace it for the second and third labels.
struct Registro {
    const char* prefixo;
    int coluna2, coluna3;
    Dado dado;
};

QString dataCompra(const QDate& d) {
    // a product never bought prints the zero date of the old date type
    return (d.isValid() ? d : QDate(1899, 12, 30)).toString(QStringLiteral("yyyyMMdd"));
}

// Works on a label already filled by expandirRotulos for the same layout, where a column may carry
// something other than its name says: in layout 5 CODBARRA holds the location, and in layout 19
// APLICACAO holds the size.
QString valor(Dado d, const Rotulo& r, const DadosEtiqueta& dados) {
    switch (d) {
    case Dado::Nada: return {};
    case Dado::Codigo: return codigo(r.CODIGO);
    case Dado::Nome25: return r.PRODUTO.left(25);
    // Continues where Nome25 stops, with characters 26 to 51. A name of 60 characters loses its
    // last 9 on the label.
    case Dado::NomeLinha2: return r.PRODUTO.size() > 25 ? r.PRODUTO.mid(25, 26) : QString();
    case Dado::Preco: return preco(r.PRECO);
    case Dado::CodBarra: return r.CODBARRA;
    case Dado::Localizacao: return r.LOCALIZACAO;
    case Dado::Localizacao25: return r.LOCALIZACAO.left(25);
    case Dado::Fantasia: return dados.fantasia;
    case Dado::Restrito: return r.RESTRITO;
    case Dado::Complemento: return r.COMPLEMENTO;
    case Dado::Aplicacao: return r.APLICACAO;
    case Dado::DataCompra: return dataCompra(r.ULTIMA_COMPRA);
    }
    return {};
}

// Field tables of the three-across layouts, built once and returned by reference. The second and
// third columns repeat the first at a fixed step: 142 in layouts 2, 5, 8, 9 and 17, 139 in layout
// 11 and 141 in layout 19. Moving a field sideways means changing its three columns together, as
// 10, 152 and 294 would become 12, 154 and 296.
const std::vector<Registro>& registrosTres(int layout) {
    static const std::vector<Registro> l2 = {
        {"1A4202100150010", 152, 294, Dado::Codigo},  {"111200000610010", 152, 294, Dado::Nome25},
        {"111200000480010", 152, 294, Dado::NomeLinha2}, {"121100000030065", 207, 349, Dado::Preco},
        {"121100000030009", 151, 293, Dado::CodBarra}};
    // The CodBarra record prints the location here, because expandirRotulos puts it in that column
    // for layout 5.
    static const std::vector<Registro> l5 = {
        {"1A4202100150010", 152, 294, Dado::Codigo},  {"111200000610010", 152, 294, Dado::Nome25},
        {"111200000480010", 152, 294, Dado::CodBarra}, {"121100000030065", 207, 349, Dado::Preco},
        {"121100000030009", 151, 293, Dado::Nada}};
    static const std::vector<Registro> l9 = {
        {"1A4201100250010", 152, 294, Dado::Codigo},  {"111200000610010", 152, 294, Dado::Nome25},
        {"111200000480010", 152, 294, Dado::Localizacao25}, {"191200200010066", 208, 350, Dado::Preco},
        {"121100000070009", 151, 293, Dado::Nada}};
    static const std::vector<Registro> l17 = {
        {"1a4202000120016", 158, 300, Dado::Codigo},     {"191100200640010Cod: ", 152, 294, Dado::CodBarra},
        {"191100400330016", 158, 300, Dado::Preco},      {"121100000010026", 168, 310, Dado::Fantasia},
        {"191100100650085", 227, 369, Dado::Restrito},   {"191100100530010", 152, 294, Dado::Nome25}};
    static const std::vector<Registro> l8 = {
        {"1a4202000120016", 158, 300, Dado::Codigo},         {"191100200640010Cod: ", 152, 294, Dado::CodBarra},
        {"191100400330012", 154, 296, Dado::Preco},          {"121100000010026", 168, 310, Dado::Fantasia},
        {"191100100650085Tam: ", 227, 369, Dado::Complemento}, {"191100100530010", 152, 294, Dado::Nome25},
        {"191100100370095A Vista", 237, 379, Dado::Nada}};
    // The step between labels is 139 here, so columns can't be copied over from the other tables:
    // 33 goes to 172 and 311.
    static const std::vector<Registro> l11 = {
        {"1A4202000180033", 172, 311, Dado::Codigo},    {"191100100650023", 162, 301, Dado::Nome25},
        {"191100200010089", 228, 367, Dado::Preco},     {"111100000030024", 163, 302, Dado::CodBarra},
        {"191100100540023", 162, 301, Dado::Localizacao}, {"191100100540102", 241, 380, Dado::DataCompra}};
    // The words REF: and TAM: are records of their own, apart from the values, so that each can
    // have its own position and font codes.
    static const std::vector<Registro> l19 = {
        {"1A4202000000018", 159, 300, Dado::Codigo},  {"121100000560018REF:", 159, 300, Dado::Nada},
        {"121100000370017TAM:", 158, 299, Dado::Nada}, {"141100000520043", 184, 325, Dado::CodBarra},
        {"191100400310042", 183, 324, Dado::Aplicacao}};
    // Any number without a case gets the layout 19 table. streamEtiquetas sends only the seven
    // three-across layouts here, so a new one needs a case in both places.
    switch (layout) {
    case 2: return l2;
    case 5: return l5;
    case 8: return l8;
    case 9: return l9;
    case 11: return l11;
    case 17: return l17;
    default: return l19;
    }
}

QString contagem(qsizetype n) { return core::zerarcodigo(QString::number(n), 2); }

// Sends the setup once, then one label format per row of three. Seven labels make rows starting at
// 0, 3 and 6, the last with a single label. The total after "^" is the label count of the whole
// run and repeats on each row, while Q0001 prints each row once, because the copies are already
// separate entries in rotulos.
void tresPorFileira(Stream& s, int layout, const QList<Rotulo>& rotulos, const DadosEtiqueta& dados) {
    s.cabecalho("0425");
    const QString total = contagem(rotulos.size());
    const auto& regs = registrosTres(layout);
    for (qsizetype i = 0; i < rotulos.size(); i += 3) {
        s.linha(QStringLiteral("A2"));
        s.linha(QStringLiteral("D11"));
        for (int slot = 0; slot < 3 && i + slot < rotulos.size(); ++slot) {
            const Rotulo& r = rotulos[i + slot];
            // A second or third label without a name leaves its place on the row blank. The labels
            // after it don't move up, since the position comes from the index.
            if (slot > 0 && r.PRODUTO.isEmpty())
                continue;
            for (const Registro& g : regs) {
                const QString p = QString::fromLatin1(g.prefixo);
                s.registro(slot == 0 ? p : naColuna(p, slot == 1 ? g.coluna2 : g.coluna3), valor(g.dado, r, dados));
            }
        }
        s.linha(QStringLiteral("^") + total);
        s.linha(QStringLiteral("Q0001"));
        s.linha(QStringLiteral("E"));
        // E closed the format, so another row has to open it again. After the last row nothing is
        // opened, or the stream would end inside an unfinished format.
        if (i + 3 < rotulos.size())
            s.controle(QByteArray(1, kStx) + "L");
    }
}

// Layouts 1 and 10 read the queue itself instead of the expanded labels. Each queue row becomes a
// job with its own setup, and its quantity goes into the Q command. Passing expanded labels here
// as well would multiply the copies.
void umPorFileira(Stream& s, int layout, const QList<LinhaEtiqueta>& fila,
                  const QHash<QString, DerivadosProduto>& derivados, const DadosEtiqueta& dados) {
    for (const LinhaEtiqueta& l : fila) {
        s.cabecalho(layout == 1 ? "0437" : "0425");
        s.linha(QStringLiteral("A2"));
        s.linha(QStringLiteral("D11"));
        if (layout == 1) {
            s.registro(QStringLiteral("123200000960022"), l.PRODUTO.left(26));
            s.registro(QStringLiteral("103200000120028       "), dados.fantasia.trimmed() + QStringLiteral("      "));
            // The prefix already ends in "R$ ", so the value is formatted without preco(), which
            // would print the symbol twice.
            s.registro(QStringLiteral("125400000390076R$ "), core::textoMascara(l.VALOR, kMascara));
        } else {
            s.registro(QStringLiteral("191100600730015"), l.PRODUTO.left(26));
            s.registro(QStringLiteral("192200500240116R$ "), core::textoMascara(l.VALOR, kMascara));
            s.registro(QStringLiteral("191100300310018"), l.CODPRODUTO);
            s.registro(QStringLiteral("191100200640017"), dados.fantasia);
            // A product with no entry in derivados gives a default value, so the brand record goes
            // out blank and the row still prints.
            s.registro(QStringLiteral("191100400040018"), derivados.value(l.CODPRODUTO).marca);
        }
        // the quantity goes as it stands: the printer makes the copies
        const QString q = l.QTDE ? QString::number(*l.QTDE) : QString();
        // A quantity of 12 gives "^12" here and "Q0012" on the next line.
        s.linha(QStringLiteral("^") + q);
        s.linha(QStringLiteral("Q") + core::zerarcodigo(q, 4));
        s.linha(QStringLiteral("E"));
    }
}

// ---- two across (clothing) ----

struct Campo2 {
    // One field of the two-across layouts with its text already worked out, unlike Registro,
    // because these texts depend on options and calculations. The prefix holds the left label's
    // column and direita the right label's.
    QString prefixo;
    int direita;
    QString dado;
};

// Reads an instalment count from free text. An empty text is 0 and a text that is no number is
// nullopt; textoParcelas drops both, but textoJurosMensais goes on with the 0. With inteiro set,
// "2,5" is refused.
std::optional<double> numeroParcelas(const QString& complemento, bool inteiro) {
    const QString t = complemento.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (inteiro) {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? std::optional<double>(n) : std::nullopt;
    }
    const auto n = core::numeroDigitado(t);
    return n;
}

// Builds the fields of one label for layouts 6, 7 and 12, and doisPorFileira picks the left or
// right column. The right label lies a fixed step away: 197 columns in layout 6 and the long form
// of layout 7, 157 in the short form of layout 7, and 165 in layout 12. A field that moves has to
// keep that step.
QList<Campo2> camposRoupa(int layout, const Rotulo& r, const DadosEtiqueta& d) {
    const QString cod = codigo(r.CODIGO);
    const QString nome = r.PRODUTO.left(25);
    const QString marca = r.MARCA.left(25);
    if (layout == 6) {
        // The cash price is 10% below the list price, so 100 gives 90. The rate is tied to the
        // fixed text "(10% DESC.)" further down, and the two have to change together.
        const core::Moeda vista = r.PRECO - r.PRECO * 0.1;
        return {{"322100000390165", 362, d.fantasia},
                {"311200000550176", 373, d.homepage},
                {"321100001140191REF: ", 388, r.CODBARRA},
                {"321100000680192CODIGO:", 389, cod},
                {"321100001140078TAM:", 275, r.APLICACAO},
                {"3A6302501630178", 375, cod},
                {"321100002600189A PRAZO:", 386, {}},
                {"321100002210190REF:", 387, r.CODBARRA + QLatin1Char(' ') + r.PRODUTO.left(17)},
                {"321100002050190CODIGO:", 387, cod},
                {"321100002050081TAM:", 278, r.APLICACAO},
                {"321100000840191", 388, nome},
                {"321100000990191", 388, marca},
                {"321100002410190A VISTA:", 387, {}},
                {"321100002400139", 336, preco(vista)},
                {"311100002380085(10% DESC.)", 282, {}},
                {"321100002600139", 336, preco(r.PRECO)},
                {"311100002580084", 281, textoParcelas(r.PRECO, r.COMPLEMENTO, true)}};
    }
    if (layout == 7) {
        // Layout 7 takes its discount from the settings as a fraction: with taxa07 at 0.05, a
        // price of 100 gives 95.
        const core::Moeda vista = r.PRECO - r.PRECO * d.taxa07;
        const QString juros = textoJurosMensais(r.PRECO, d.taxa07, r.COMPLEMENTO);
        // With no rate to show, the text stays empty and the record prints its caption "Taxa de
        // Juros " alone.
        const QString taxa = juros.isEmpty() ? QString() : juros + QStringLiteral("% a.m.");
        // This option picks the short form, which has no size or bar code text and ignores the
        // other two layout 7 options.
        if (d.etiqueta07_2 != 0)
            return {{"122200001860006", 163, d.fantasia},
                    {"111200001670006", 163, d.homepage},
                    {"121100001540004CODIGO:", 161, cod},
                    {"1A6302500810006", 163, cod},
                    {"121100000220006A PRAZO:", 163, {}},
                    {"121100001400004", 161, nome},
                    {"121100001250004", 161, marca},
                    {"121100000500006A VISTA:", 163, {}},
                    {"131100000330005", 162, preco(vista)},
                    {"131100000040005", 162, preco(r.PRECO)},
                    {"121100000060078", 235, textoParcelas(r.PRECO, r.COMPLEMENTO, false)},
                    {"121100000690003Taxa de Juros ", 160, taxa}};
        QList<Campo2> c = {
            {"122200002400023", 220, d.fantasia},
            {"111200002220027", 224, d.homepage},
            d.etiqueta07_1 == 0 ? Campo2{"121100002080019CODIGO:", 216, cod}
                                : Campo2{"121100002080019REF : ", 216, r.CODBARRA},
            {"121100002080130TAM:", 327, r.APLICACAO},
            {"1A6302501330030", 227, cod},
            {"121100000480021A PRAZO:", 218, {}},
            {"121100001100021CODIGO:", 218, cod},
            {"121100001110130TAM:", 327, r.APLICACAO},
            {"121100001920020", 217, nome},
            {"121100001770020", 217, marca},
            {"121100000830021A VISTA:", 218, {}},
            {"141100000600020", 217, preco(vista)},
            {"141100000230020", 217, preco(r.PRECO)},
            {"121100000270115", 312, textoParcelas(r.PRECO, r.COMPLEMENTO, false)},
            {"121100000970021", 218, nome},
            {"121100000100026Taxa de Juros ", 223, taxa}};
        // Value 1 adds the product code as the queue holds it and 2 adds the location; other
        // values add no record.
        if (d.etiqueta07 == 1 || d.etiqueta07 == 2)
            c.append({"111100000730117", 314, d.etiqueta07 == 1 ? r.CODIGO : r.LOCALIZACAO});
        return c;
    }
    // layout 12: the name in two lines of 24 and 26 characters
    const QString l1 = r.PRODUTO.left(24);
    // Characters 25 to 50 of the name. The guard leaves the second line empty for names of 24
    // characters or fewer.
    const QString l2 = r.PRODUTO.size() > 24 ? r.PRODUTO.mid(24, 26) : QString();
    return {{"131100001860061", 226, d.fantasia},       {"121100001700012", 177, l1},
            {"191100001360011", 176, r.LOCALIZACAO},    {"1A4203400850028", 193, cod},
            {"111200000290015CODIGO:", 180, cod},       {"121200000050098", 263, preco(r.PRECO)},
            {"121100001580012", 177, l2},               {"191100001360111", 276, dataCompra(r.ULTIMA_COMPRA)},
            {"192100000680084", 249, preco(r.PRECO)}};
}

// Same course as tresPorFileira with two labels a row: setup once, one format per row, and the
// total of the run on each row. Both labels come from camposRoupa, and the right one has its
// columns replaced.
void doisPorFileira(Stream& s, int layout, const QList<Rotulo>& rotulos, const DadosEtiqueta& dados) {
    s.cabecalho(layout == 12 ? "0343" : "0394");
    const QString total = contagem(rotulos.size());
    for (qsizetype i = 0; i < rotulos.size(); i += 2) {
        s.linha(QStringLiteral("A2"));
        s.linha(QStringLiteral("D11"));
        for (const Campo2& c : camposRoupa(layout, rotulos[i], dados))
            s.registro(c.prefixo, c.dado);
        // The right half stays blank when the count is odd or the name is empty. The left label is
        // printed without that check.
        if (i + 1 < rotulos.size() && !rotulos[i + 1].PRODUTO.isEmpty())
            for (const Campo2& c : camposRoupa(layout, rotulos[i + 1], dados))
                s.registro(naColuna(c.prefixo, c.direita), c.dado);
        s.linha(QStringLiteral("^") + total);
        s.linha(QStringLiteral("Q0001"));
        s.linha(QStringLiteral("E"));
        if (i + 2 < rotulos.size())
            s.controle(QByteArray(1, kStx) + "L");
    }
}

// ---- five across on continuous forms (ESC/P) ----

void formularioContinuo(Stream& s, const QList<Rotulo>& rotulos, const DadosEtiqueta& dados) {
    const QByteArray celula("\x1bM\x0f\x1bH\x14");
    // ESC "3" takes the line's own CR as its parameter: a line spacing of 13/180 inch
    s.controle(QByteArray("\x1b" "3"));
    s.linha({});
    s.linha({});
    s.linha({});
    // ESC "2" returns to 1/6 inch line spacing after the narrow lines. The literal is in two
    // pieces because "\x1b2" would be read as a single hex escape.
    s.controle(QByteArray("\x1b" "2"));
    // Cleans before justifying, since these lines go out through controle and don't pass registro.
    // A stray control byte would otherwise change the print mode.
    auto justifica = [](const QString& t, int n, const char* tipo) {
        return core::texto_justifica(limpo(t), n, QStringLiteral(" "), QLatin1String(tipo));
    };
    for (qsizetype i = 0; i < rotulos.size(); i += 5) {
        QByteArray l1, l2, l3;
        // Five cells are written even when fewer labels remain; the missing ones are padded from
        // an empty label. The last cell leaves out the gap so the line doesn't end in needless
        // blanks.
        for (int slot = 0; slot < 5; ++slot) {
            const bool tem = i + slot < rotulos.size();
            const Rotulo r = tem ? rotulos[i + slot] : Rotulo{};
            const QString fantasia = tem ? dados.fantasia : QString();
            const QString valorTexto = tem ? preco(r.PRECO) : QString();
            const bool ultimo = slot == 4;
            l1 += celula + core::paraWindows1252(justifica(fantasia, 18, "D") + (ultimo ? QString() : core::Space(6)));
            l2 += celula + core::paraWindows1252(justifica(r.PRODUTO, 18, "D") + (ultimo ? QString() : core::Space(6)));
            l3 += celula + core::paraWindows1252(justifica(r.CODIGO, 6, "E") + QLatin1Char(' ') +
                                                 justifica(valorTexto, 10, "E") +
                                                 (ultimo ? QString() : core::Space(7)));
        }
        s.controle(l1);
        s.controle(l2);
        s.controle(l3);
        s.linha({});
    }
}

}  // namespace

// The position in this list isn't the layout number: 13 to 15 don't exist, so position 12 is
// layout 16. numeroLayout reads the number from the caption, so a caption has to start with its
// digits.
const QStringList& legendasLayouts() {
    static const QStringList l = {
        QStringLiteral("1 - Bobina | 11,10 cm x 3,40 cm | 01 Fileira"),
        QStringLiteral("2 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras"),
        QStringLiteral("3 - Etiqueta Comum"),
        QStringLiteral("4 - Form.Contínuo | 2,10 cm x 1,50 cm | 05 Fileiras"),
        QStringLiteral("5 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras c/ Localização"),
        QStringLiteral("6 - Bobina | 5,0 cm x 7,5 cm | 02 Fileiras Confecções"),
        QStringLiteral("7 - Bobina | 5,0 cm x 7,5 cm | 02 Fileiras s/ Picote Confecções"),
        QStringLiteral("8 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Sapato "),
        QStringLiteral("9 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras NEGRITO"),
        QStringLiteral("10-Bobina | 10,40 cm x 3,00 cm | 01 Fileira"),
        QStringLiteral("11-Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Última Compra"),
        QStringLiteral("12-Bobina | 5,0 cm x 7,5 cm | 02 Fileiras s/ Picote Última Compra"),
        QStringLiteral("16-Bobina | 11,10 cm x 3,40 cm | 01 Fileira | Gôndola (Supermercado)"),
        QStringLiteral("17-Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Preço Custo"),
        QStringLiteral("18-Gôndola (3,27 cm x 1,22 cm)"),
        QStringLiteral("19-Bobina | 3,6 cm x 2,1 cm | 03 Fileiras Referencia./Tamanho"),
        QStringLiteral("20-Bobina Flow"),
        QStringLiteral("21-Etiqueta de comprimento 4cm x 2cm"),
        QStringLiteral("22-Etiqueta de comprimento 4cm x 2cm (3 Fileiras)"),
        QStringLiteral("23-Etiqueta de comprimento 9cm x 1,5cm (3 ETQ por fileira)"),
        QStringLiteral("24-Etiqueta de 3 Preços 9cm x 1,5cm (3 ETQ por fileira)"),
        QStringLiteral("25-Etiqueta de comprimento 9cm x 1,5cm SEM PREÇO (3 ETQ por fileira)")};
    return l;
}

int numeroLayout(int posicao) {
    const QStringList& l = legendasLayouts();
    if (posicao < 0 || posicao >= l.size())
        return -1;
    const QString& t = l[posicao];
    int i = 0;
    while (i < t.size() && t[i].isDigit())
        ++i;
    return t.left(i).toInt();
}

// Searches the captions through numeroLayout, so the two stay inverse to each other. A number with
// no caption, such as 13, gives -1.
int posicaoLayout(int numero) {
    for (int i = 0; i < legendasLayouts().size(); ++i)
        if (numeroLayout(i) == numero)
            return i;
    return -1;
}

// Fills one label per queue row and repeats it QTDE times. The switch decides which columns a
// layout uses and lets some carry another value, so the result suits only the layout it was built
// for.
QList<Rotulo> expandirRotulos(int layout, const QList<LinhaEtiqueta>& fila,
                              const QHash<QString, DerivadosProduto>& derivados, const DadosEtiqueta& dados) {
    QList<Rotulo> r;
    for (const LinhaEtiqueta& l : fila) {
        const DerivadosProduto d = derivados.value(l.CODPRODUTO);
        Rotulo x;
        x.CODIGO = l.CODPRODUTO;
        x.PRODUTO = l.PRODUTO.left(60);
        x.CODBARRA = l.CODBARRA;
        x.PRECO = l.VALOR;
        switch (layout) {
        case 3:
            x.LOCALIZACAO = d.localizacao;
            x.APLICACAO = d.auto_aplicacao;
            x.FORNECEDOR = d.fornecedor;
            x.MARCA = d.marca;
            x.COMPLEMENTO = d.complemento;
            break;
        case 4: x.CODBARRA.clear(); break;
        case 5: x.CODBARRA = d.localizacao; break;  // printed whole; the table keeps its first 13
        case 6:
        case 7:
        case 8:
            // The size travels in APLICACAO and the queue's free text in COMPLEMENTO, which
            // layouts 6 and 7 read as the instalment count.
            x.APLICACAO = l.TAMANHO;
            x.COMPLEMENTO = l.TEXTO;
            x.MARCA = d.marca;
            if (layout == 7)
                x.LOCALIZACAO = d.localizacao;
            break;
        case 9: x.LOCALIZACAO = d.localizacao; break;
        case 11:
        case 12:
            x.LOCALIZACAO = d.localizacao;
            x.ULTIMA_COMPRA = d.ultima_compra;
            break;
        case 17:
            x.COMPLEMENTO = l.TEXTO;
            x.MARCA = d.marca;
            break;
        case 19: x.APLICACAO = l.TAMANHO; break;
        default: break;
        }
        // Cost and cost code are set for every layout. RESTRITO lives only in memory:
        // gravarRotulos doesn't store it.
        x.PRECOCUSTO = d.precocusto;
        x.RESTRITO = codigoRestrito(d.precocusto, dados.tabelaCusto);
        // A missing, zero or negative quantity adds no label.
        for (int i = 0; i < l.QTDE.value_or(0); ++i)
            r << x;
    }
    return r;
}

// Clears and refills CL00007 in one transaction, so a failed insert leaves the earlier rows in
// place. The commit covers the whole connection, including work pending on it before the call.
void gravarRotulos(db::Conexao& ConexaoLocal, const QList<Rotulo>& rotulos) {
    try {
        db::Consulta(ConexaoLocal, QStringLiteral("delete from CL00007")).executar();
        db::Consulta ins(ConexaoLocal, QStringLiteral(
            "insert into CL00007 (CODIGO, CODBARRA, PRODUTO, UNIDADE, LOCALIZACAO, COMPLEMENTO, APLICACAO, "
            "FORNECEDOR, MARCA, PRECO, ULTIMA_COMPRA, PRECOCUSTO) values (:CODIGO, :CODBARRA, :PRODUTO, :UNIDADE, "
            ":LOCALIZACAO, :COMPLEMENTO, :APLICACAO, :FORNECEDOR, :MARCA, :PRECO, :ULTIMA_COMPRA, :PRECOCUSTO)"));
        // One prepared insert serves all rows, so each pass has to set every parameter again. A
        // label without a purchase date stores null, although the raw stream prints the zero date
        // for it.
        for (const Rotulo& r : rotulos) {
            ins.param(QStringLiteral("CODIGO"), r.CODIGO.left(6))
                .param(QStringLiteral("CODBARRA"), r.CODBARRA.left(13))
                .param(QStringLiteral("PRODUTO"), r.PRODUTO.left(60))
                .param(QStringLiteral("UNIDADE"), r.UNIDADE.left(5))
                .param(QStringLiteral("LOCALIZACAO"), r.LOCALIZACAO.left(50))
                .param(QStringLiteral("COMPLEMENTO"), r.COMPLEMENTO.left(50))
                .param(QStringLiteral("APLICACAO"), r.APLICACAO.left(50))
                .param(QStringLiteral("FORNECEDOR"), r.FORNECEDOR.left(50))
                .param(QStringLiteral("MARCA"), r.MARCA.left(50))
                .param(QStringLiteral("PRECO"), r.PRECO.toDouble())
                .param(QStringLiteral("ULTIMA_COMPRA"),
                       r.ULTIMA_COMPRA.isValid() ? QVariant(r.ULTIMA_COMPRA.startOfDay()) : QVariant())
                .param(QStringLiteral("PRECOCUSTO"), r.PRECOCUSTO.toDouble())
                .executar();
        }
        ConexaoLocal.confirmar();
    } catch (...) {
        // Undoes the delete too, then passes the error on to the caller.
        ConexaoLocal.desfazer();
        throw;
    }
}

// Has to list the same numbers as the switch in streamEtiquetas; a number found only here would
// end in that function's exception.
bool ehLayoutBruto(int layout) {
    switch (layout) {
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 17: case 19:
        return true;
    default: return false;
    }
}

// Layouts 1 and 10 read fila and derivados, the others read rotulos, which must come from
// expandirRotulos with the same layout number. An error leaves as an exception, so no partial
// stream is returned.
QByteArray streamEtiquetas(int layout, const QList<LinhaEtiqueta>& fila,
                           const QHash<QString, DerivadosProduto>& derivados, const QList<Rotulo>& rotulos,
                           const DadosEtiqueta& dados) {
    Stream s;
    switch (layout) {
    case 1:
    case 10: umPorFileira(s, layout, fila, derivados, dados); break;
    case 2: case 5: case 8: case 9: case 11: case 17: case 19: tresPorFileira(s, layout, rotulos, dados); break;
    case 6: case 7: case 12: doisPorFileira(s, layout, rotulos, dados); break;
    case 4: formularioContinuo(s, rotulos, dados); break;
    default: throw core::Erro(QStringLiteral("O formato %1 não é impresso direto na porta.").arg(layout));
    }
    return s.bytes();
}

// Gives the count as typed and the value of one instalment: a price of 100 with "4" shows 4 x 25.
// A count of zero or less, or one that is no number, gives an empty text, which also keeps the
// division from meeting zero.
QString textoParcelas(core::Moeda preco, const QString& complemento, bool inteiro) {
    if (complemento.isEmpty())
        return {};
    const auto n = numeroParcelas(complemento, inteiro);
    if (!n || *n <= 0)
        return {};
    return QLatin1Char('(') + complemento + QStringLiteral(" x R$") + core::textoMascara(preco / *n, kMascara) +
           QLatin1Char(')');
}

// Spreads the cash discount evenly over the instalments as simple interest. With a price of 100, a
// rate of 0.1 and "2", the cash price is 90, 100 / 90 - 1 is 0.1111, and 11.11% over 2 months
// gives about 5.56.
QString textoJurosMensais(core::Moeda preco, double taxa, const QString& complemento) {
    const auto parcelas = numeroParcelas(complemento, false);
    if (!parcelas)
        return {};
    double n = *parcelas;
    // An empty or zero count is taken as one instalment, so the whole discount shows as a single
    // month's rate.
    if (n == 0)
        n = 1;
    const core::Moeda vista = preco - preco * taxa;
    // A rate of 1 or more brings the cash price to zero or below, where the quotient has no
    // meaning.
    if (n < 0 || vista <= core::Moeda() || preco <= core::Moeda())
        return {};
    // (price / cash price - 1) x 100 / n, with the cash price as printed in four decimals
    const double juros = (preco.toDouble() / vista.toDouble() - 1.0) * 100.0 / n;
    return core::textoMascara(core::Moeda::deDouble(juros), kMascara);
}

}  // namespace produtos_troca
