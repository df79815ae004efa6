/*
 * Turns lists of text values into the 126-character lines of the Sintegra file. Each public
 * RegistroNN call picks a row of the layout table and goes through formatar, which checks and
 * appends one field at a time through campo. A refused field gives back a text starting with "-E"
 * in place of the line, and the line is not counted. Accepted lines are counted by register
 * number, and register 10 leaves the informant's CNPJ and IE behind. Registro90 closes the file
 * from those counts, so Inicia_SIntegra comes first, register 10 before Registro90, and Registro90
 * after the other registers.
 */
#include "sped/formatador_sintegra.h"

#include "core/documentos.h"
#include "core/texto.h"
#include "nfe/documentos.h"

#include <QDate>

#include <optional>

namespace sped {

namespace {

// How campo checks and writes a field. Several types share a branch there and differ only in what
// they refuse, so a new type needs its own case in that switch and one in the table to use it.
enum class Tipo : unsigned char {
    Valor,      // N with implied decimals, from "1234,50"
    ValorOpcional,  // the same, an empty text giving zeros
    Codigo,     // N, digits once the mask is left out; refused when too long
    Cfop,       // N4, the four digits of a CFOP; refused when empty or of another length
    Documento,  // N, a document number: its last digits when too long
    Digitos,    // N, phone, fax, street number: the digits alone, the last ones when too many
    Cnpj,       // N14, CNPJ or CPF
    // Differs from Cnpj in refusing an 11-digit CPF.
    CnpjProprio,  // N14, the informant's CNPJ
    CnpjOuZeros,  // N14, may be empty or zeros (goods held by the informant)
    Ie,         // X14
    Texto,      // X, cut to the width
    Brancos,    // X, blanks whatever is passed
    Data,       // D8 AAAAMMDD
    // A full date is taken too and reduced to its month and year.
    MesAno,     // N6 MMAAAA
    Uf,
    Modelo,     // N2
    Situacao,   // X1: N S E X 2 4
    SitTributaria,  // X4: a rate "17,00" or "1700" as "1700", or a code ("F", "I", "CANC")
    AliquotaSituacao,  // N4: a rate as above; a code of no rate ("F", "I", "N") as zeros
    Emitente,   // X1: P or T
    Lista,      // X1 from the values in `opcoes`
    Finalidade, // X1: 1 to 3, and 4 or 5 for undoing
    Ncm,        // X8 without its dots
};

// One field of a register. The name is UTF-8 and is used only in error messages, never in the
// file.
struct Campo {
    const char* nome;
    Tipo tipo;
    // Width in characters. An accepted field adds exactly this many to the line, as every later
    // field's position depends on it.
    int largura;
    int decimais = 0;
    // A Lista field left without this would refuse every value, since nothing is contained in an
    // empty text.
    const char* opcoes = nullptr;  // Lista: the accepted characters
};

// One register. The widths, the two digits and the subtype together make the line: 60A is 2 + 1 +
// 8 + 20 + 4 + 12 + 79 = 126.
struct Layout {
    int numero;            // the two digits written first and counted by register 90
    const char* subtipo;   // "M", "A" ... after the two digits, or ""
    std::vector<Campo> campos;
};

// The public layout, one row per field after the register's type; each
// register adds up to 126 characters (checked by the tests).
const std::vector<Layout>& layouts() {
    using enum Tipo;
    // Built once, at the first call. The rows must stay in the order of Indice, which is used to
    // index them, and a row's Brancos fields also take a place in the list of values the caller
    // passes.
    static const std::vector<Layout> tabela{
        {10, "", {{"CNPJ", CnpjProprio, 14}, {"Inscrição estadual", Ie, 14}, {"Nome", Texto, 35},
                  {"Município", Texto, 30}, {"UF", Uf, 2}, {"Fax", Digitos, 10}, {"Data inicial", Data, 8},
                  {"Data final", Data, 8}, {"Código do convênio", Lista, 1, 0, "123"},
                  {"Natureza das operações", Lista, 1, 0, "123"}, {"Finalidade", Finalidade, 1}}},
        {11, "", {{"Logradouro", Texto, 34}, {"Número", Digitos, 5}, {"Complemento", Texto, 22},
                  {"Bairro", Texto, 15}, {"CEP", Codigo, 8}, {"Contato", Texto, 28}, {"Telefone", Digitos, 12}}},
        {50, "", {{"CNPJ", Cnpj, 14}, {"Inscrição estadual", Ie, 14}, {"Data", Data, 8}, {"UF", Uf, 2},
                  {"Modelo", Modelo, 2}, {"Série", Texto, 3}, {"Número", Documento, 6}, {"CFOP", Cfop, 4},
                  {"Emitente", Emitente, 1}, {"Valor total", Valor, 13, 2}, {"Base de cálculo do ICMS", Valor, 13, 2},
                  {"Valor do ICMS", Valor, 13, 2}, {"Isenta ou não tributada", Valor, 13, 2},
                  {"Outras", Valor, 13, 2}, {"Alíquota", Valor, 4, 2}, {"Situação", Situacao, 1}}},
        {51, "", {{"CNPJ", Cnpj, 14}, {"Inscrição estadual", Ie, 14}, {"Data", Data, 8}, {"UF", Uf, 2},
                  {"Série", Texto, 3}, {"Número", Documento, 6}, {"CFOP", Cfop, 4},
                  {"Valor total", Valor, 13, 2}, {"Valor do IPI", Valor, 13, 2},
                  {"Isenta ou não tributada do IPI", Valor, 13, 2}, {"Outras do IPI", Valor, 13, 2},
                  {"Brancos", Brancos, 20}, {"Situação", Situacao, 1}}},
        {53, "", {{"CNPJ", Cnpj, 14}, {"Inscrição estadual", Ie, 14}, {"Data", Data, 8}, {"UF", Uf, 2},
                  {"Modelo", Modelo, 2}, {"Série", Texto, 3}, {"Número", Documento, 6}, {"CFOP", Cfop, 4},
                  {"Emitente", Emitente, 1}, {"Base de cálculo do ICMS retido", Valor, 13, 2},
                  {"ICMS retido", Valor, 13, 2}, {"Despesas acessórias", Valor, 13, 2}, {"Situação", Situacao, 1},
                  {"Código da antecipação", Texto, 1}, {"Brancos", Brancos, 29}}},
        {54, "", {{"CNPJ", Cnpj, 14}, {"Modelo", Modelo, 2}, {"Série", Texto, 3}, {"Número", Documento, 6},
                  {"CFOP", Cfop, 4}, {"CST", Texto, 3}, {"Número do item", Codigo, 3},
                  {"Código do produto", Texto, 14}, {"Quantidade", Valor, 11, 3},
                  {"Valor do produto", Valor, 12, 2}, {"Desconto ou despesa acessória", Valor, 12, 2},
                  {"Base de cálculo do ICMS", Valor, 12, 2}, {"Base de cálculo da substituição", Valor, 12, 2},
                  {"Valor do IPI", Valor, 12, 2}, {"Alíquota", Valor, 4, 2}}},
        {55, "", {{"CNPJ", Cnpj, 14}, {"Inscrição estadual", Ie, 14}, {"Data", Data, 8}, {"UF", Uf, 2},
                  {"UF favorecida", Uf, 2}, {"Banco", Codigo, 3}, {"Agência", Codigo, 4}, {"Número", Texto, 20},
                  {"Valor", Valor, 13, 2}, {"Vencimento", Data, 8}, {"Mês e ano de referência", MesAno, 6},
                  {"Número do convênio", Texto, 30}}},
        {60, "M", {{"Data de emissão", Data, 8}, {"Número de série", Texto, 20}, {"Número de ordem", Codigo, 3},
                   {"Modelo", Texto, 2}, {"Contador inicial", Documento, 6}, {"Contador final", Documento, 6},
                   {"Contador de reduções Z", Documento, 6}, {"Contador de reinício", Documento, 3},
                   {"Venda bruta", Valor, 16, 2}, {"Totalizador geral", Valor, 16, 2}, {"Brancos", Brancos, 37}}},
        {60, "A", {{"Data de emissão", Data, 8}, {"Número de série", Texto, 20},
                   {"Situação tributária", SitTributaria, 4}, {"Valor acumulado", Valor, 12, 2},
                   {"Brancos", Brancos, 79}}},
        {60, "D", {{"Data de emissão", Data, 8}, {"Número de série", Texto, 20}, {"Código do produto", Texto, 14},
                   {"Quantidade", Valor, 13, 3}, {"Valor do produto", Valor, 16, 2},
                   {"Base de cálculo do ICMS", Valor, 16, 2}, {"Situação tributária", SitTributaria, 4},
                   {"Valor do ICMS", Valor, 13, 2}, {"Brancos", Brancos, 19}}},
        {60, "I", {{"Data de emissão", Data, 8}, {"Número de série", Texto, 20}, {"Modelo", Texto, 2},
                   {"Número do cupom", Documento, 6}, {"Número do item", Codigo, 3},
                   {"Código do produto", Texto, 14}, {"Quantidade", Valor, 13, 3}, {"Valor unitário", Valor, 13, 2},
                   {"Base de cálculo do ICMS", Valor, 12, 2}, {"Situação tributária", SitTributaria, 4},
                   {"Valor do ICMS", Valor, 12, 2}, {"Brancos", Brancos, 16}}},
        {60, "R", {{"Mês e ano", MesAno, 6}, {"Código do produto", Texto, 14}, {"Quantidade", Valor, 13, 3},
                   {"Valor do produto", Valor, 16, 2}, {"Base de cálculo do ICMS", Valor, 16, 2},
                   {"Situação tributária", SitTributaria, 4}, {"Brancos", Brancos, 54}}},
        {61, "", {{"Brancos", Brancos, 14}, {"Brancos", Brancos, 14}, {"Data de emissão", Data, 8},
                  {"Modelo", Modelo, 2}, {"Série", Texto, 3}, {"Subsérie", Texto, 2},
                  {"Número inicial", Documento, 6}, {"Número final", Documento, 6}, {"Valor total", Valor, 13, 2},
                  {"Base de cálculo do ICMS", Valor, 13, 2}, {"Valor do ICMS", Valor, 12, 2},
                  {"Isenta ou não tributada", Valor, 13, 2}, {"Outras", Valor, 13, 2}, {"Alíquota", Valor, 4, 2},
                  {"Brancos", Brancos, 1}}},
        {61, "R", {{"Mês e ano", MesAno, 6}, {"Código do produto", Texto, 14}, {"Quantidade", Valor, 13, 3},
                   {"Valor bruto", Valor, 16, 2}, {"Base de cálculo do ICMS", Valor, 16, 2},
                   {"Alíquota", AliquotaSituacao, 4, 2}, {"Brancos", Brancos, 54}}},
        {70, "", {{"CNPJ", Cnpj, 14}, {"Inscrição estadual", Ie, 14}, {"Data", Data, 8}, {"UF", Uf, 2},
                  {"Modelo", Modelo, 2}, {"Série", Texto, 1}, {"Subsérie", Texto, 2}, {"Número", Documento, 6},
                  {"CFOP", Cfop, 4}, {"Valor total", Valor, 13, 2}, {"Base de cálculo do ICMS", Valor, 14, 2},
                  {"Valor do ICMS", Valor, 14, 2}, {"Isenta ou não tributada", ValorOpcional, 14, 2},
                  {"Outras", ValorOpcional, 14, 2}, {"Modalidade do frete", Codigo, 1}, {"Situação", Situacao, 1}}},
        {71, "", {{"CNPJ", Cnpj, 14}, {"Inscrição estadual", Ie, 14}, {"Data", Data, 8}, {"UF", Uf, 2},
                  {"Modelo", Modelo, 2}, {"Série", Texto, 1}, {"Subsérie", Texto, 2}, {"Número", Documento, 6},
                  {"UF do remetente ou destinatário", Uf, 2}, {"CNPJ do remetente ou destinatário", Cnpj, 14},
                  {"Inscrição estadual do remetente ou destinatário", Ie, 14}, {"Data da nota fiscal", Data, 8},
                  {"Modelo da nota fiscal", Texto, 2}, {"Série da nota fiscal", Texto, 3},
                  {"Número da nota fiscal", Documento, 6}, {"Valor da nota fiscal", Valor, 14, 2},
                  {"Brancos", Brancos, 12}}},
        {74, "", {{"Data do inventário", Data, 8}, {"Código do produto", Texto, 14}, {"Quantidade", Valor, 13, 3},
                  {"Valor do produto", Valor, 13, 2}, {"Código de posse", Lista, 1, 0, "123"},
                  {"CNPJ do possuidor", CnpjOuZeros, 14}, {"Inscrição estadual do possuidor", Ie, 14},
                  {"UF do possuidor", Uf, 2}, {"Brancos", Brancos, 45}}},
        {75, "", {{"Data inicial", Data, 8}, {"Data final", Data, 8}, {"Código do produto", Texto, 14},
                  {"NCM", Ncm, 8}, {"Descrição", Texto, 53}, {"Unidade", Texto, 6}, {"Alíquota do IPI", Valor, 5, 2},
                  {"Alíquota do ICMS", Valor, 4, 2}, {"Redução da base de cálculo", Valor, 5, 2},
                  {"Base de cálculo da substituição", Valor, 13, 2}}},
    };
    return tabela;
}

// Positions in layouts(), not register numbers: R60D is 9, the tenth row. A row added to or moved
// in the table needs the same change here, or the registers after it would be written with a
// neighbour's layout.
enum Indice { R10, R11, R50, R51, R53, R54, R55, R60M, R60A, R60D, R60I, R60R, R61, R61R, R70, R71, R74, R75 };

// The formatter's memory of the last CNPJ it accepted.
struct CnpjConferido {
    // References to the formatter's own members, so what is remembered lasts from one register to
    // the next.
    QString& entrada;
    QString& saida;
    // The Tipo the text was accepted under. A CPF accepted as Cnpj must not pass as CnpjProprio,
    // so the text alone is not enough for a match.
    int& tipo;
};

// Why a field was refused. Here and in the functions below, an empty optional means the field was
// accepted and already appended to the line.
struct Recusa {
    const char* codigo;
    QString motivo;
};

// Only 0 to 9. QChar::isDigit would also take digits of other scripts, which have no place in an
// ASCII file.
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// True for an empty text as well, so callers that need at least one digit test the length
// themselves.
bool soDigitos(const QString& t) {
    for (QChar c : t)
        if (!ehDigito(c))
            return false;
    return true;
}

// Drops blanks inside the text too, which the public RetirarMascara keeps.
QString semMascara(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        if (c != u'.' && c != u'-' && c != u'/' && c != u' ')
            r.append(c);
    return r;
}

// The file is plain ASCII: accents go, anything else outside it becomes a blank.
QString ascii(const QString& t) {
    // Most of the work is avoided for text already printable ASCII, which is returned as it came.
    // Control characters count as outside the range, since a line break inside a name would split
    // the record in two.
    bool puro = true;
    for (QChar c : t)
        if (c.unicode() < 32 || c.unicode() > 126) {
            puro = false;
            break;
        }
    if (puro)
        return t;
    QString r = core::semAcentos(t);
    // Replaces one for one, so the text keeps its length and the columns after it do not move.
    for (QChar& c : r)
        if (c.unicode() < 32 || c.unicode() > 126)
            c = u' ';
    return r;
}

// Does not cut: digits longer than the width would push the rest of the line out of place, so
// callers shorten or refuse them first.
void alinharDireita(QString& linha, const QString& digitos, int largura) {
    for (qsizetype i = digitos.size(); i < largura; ++i)
        linha.append(u'0');
    linha.append(digitos);
}

// Cuts on the right when the text is too long, so a caller that must not lose characters checks
// the length before.
void alinharEsquerda(QString& linha, const QString& texto, int largura) {
    const qsizetype n = std::min<qsizetype>(texto.size(), largura);
    linha.append(QStringView(texto).left(n));
    for (qsizetype i = n; i < largura; ++i)
        linha.append(u' ');
}

// "1234,50" into the field's digits with its implied decimals, appended
// zero-filled to the line (no text is made on the way: a file holds many
// thousands of these).
std::optional<Recusa> valor(const QString& entrada, int largura, int decimais, QString& linha) {
    // "1234,50" with width 13 and 2 decimals becomes the digits 123450 and is written
    // 0000000123450. The comma is the only separator taken: "1.234,50" is refused with E002. Every
    // refusal comes before the first append, so the line is untouched by it.
    const QStringView t = QStringView(entrada).trimmed();
    if (t.isEmpty())
        return Recusa{"E002", QStringLiteral("valor vazio")};
    // Decided by the sign alone, so "-0,00" is refused too.
    if (t.front() == u'-')
        return Recusa{"E003", QStringLiteral("valor negativo \"%1\"").arg(t)};
    // Splits at the first comma. A second one stays in the fraction and is refused there as a
    // character that is not a digit.
    const qsizetype virgula = t.indexOf(u',');
    const QStringView inteira = virgula < 0 ? t : t.left(virgula);
    const QStringView fracao = virgula < 0 ? QStringView() : t.mid(virgula + 1);
    // Room for the 40 whole digits allowed below, the decimals and one more digit for a carry.
    std::array<char16_t, 64> d{};
    qsizetype n = 0;
    bool comDigito = false;
    for (QChar c : inteira) {
        if (!ehDigito(c))
            return Recusa{"E002", QStringLiteral("\"%1\" não é um número").arg(t)};
        // Set before leading zeros are skipped, so that "0" counts as a number although it puts
        // nothing in the buffer.
        comDigito = true;
        if (n == 0 && c == u'0')
            continue;  // leading zeros
        // A bound for the buffer, not for the field; the field's own width is tested after
        // rounding.
        if (n >= 40)
            return Recusa{"E004", QStringLiteral("valor \"%1\" maior que o campo de %2 posições").arg(t).arg(largura)};
        d[static_cast<size_t>(n++)] = c.unicode();
    }
    for (QChar c : fracao)
        if (!ehDigito(c))
            return Recusa{"E002", QStringLiteral("\"%1\" não é um número").arg(t)};
    // Refuses a lone comma, while ",5" and "5," both pass.
    if (!comDigito && fracao.isEmpty())
        return Recusa{"E002", QStringLiteral("\"%1\" não é um número").arg(t)};
    // Brings the fraction to exactly the field's decimals: with 2 of them, "1,5" gives 150 and "7"
    // gives 700. Further digits are left for the rounding.
    for (int i = 0; i < decimais; ++i)
        d[static_cast<size_t>(n++)] = i < fracao.size() ? fracao[i].unicode() : u'0';
    // Only the first digit left out decides: "1,2449" with 2 decimals looks at the 4 and stays
    // 1,24.
    if (fracao.size() > decimais && fracao[decimais] >= u'5') {  // half up
        qsizetype i = n - 1;
        // The carry turns each 9 on its way into 0 and stops at the first digit that can take one
        // more.
        while (i >= 0 && d[static_cast<size_t>(i)] == u'9')
            d[static_cast<size_t>(i--)] = u'0';
        if (i >= 0) {
            ++d[static_cast<size_t>(i)];
        } else {
            // Every digit was a 9, so the number grows by one: "0,995" holds 99, becomes 00 and,
            // with the 1 put in front, 100, which is 1,00.
            std::copy_backward(d.begin(), d.begin() + n, d.begin() + n + 1);
            d[0] = u'1';
            ++n;
        }
    }
    // Zeros from a small fraction do not count towards the width: "0,05" leaves 05 and then 5. The
    // last digit is kept, so zero is still a number of one digit.
    qsizetype inicio = 0;
    while (inicio < n - 1 && d[static_cast<size_t>(inicio)] == u'0')
        ++inicio;
    const qsizetype tamanho = n - inicio;
    // Must follow the rounding, which can lengthen the number: "99,995" fits a rate of 4 positions
    // as typed, but rounds to 10000 and is refused.
    if (tamanho > largura)
        return Recusa{"E004", QStringLiteral("valor \"%1\" maior que o campo de %2 posições").arg(t).arg(largura)};
    for (qsizetype i = tamanho; i < largura; ++i)
        linha.append(u'0');
    linha.append(QStringView(d.data() + inicio, tamanho));
    return std::nullopt;
}

// Takes dd/MM/yyyy only, with both digits of day and month. No value comes back for another form
// or for a day the calendar lacks, such as 31/02/2024.
std::optional<QDate> lerData(const QString& t) {
    const QString s = t.trimmed();
    if (s.size() != 10 || s.at(2) != u'/' || s.at(5) != u'/')
        return std::nullopt;
    const QString d = s.left(2), m = s.mid(3, 2), a = s.right(4);
    // Needed before toInt, which would also take a sign or a blank, as in "+1".
    if (!soDigitos(d) || !soDigitos(m) || !soDigitos(a))
        return std::nullopt;
    const QDate data(a.toInt(), m.toInt(), d.toInt());
    if (!data.isValid())
        return std::nullopt;
    return data;
}

// The digits of a code once its mask is left out, into `d`; false at any
// other character or when there are more than `d` holds.
bool digitosSemMascara(QStringView t, std::array<char16_t, 32>& d, qsizetype& n) {
    n = 0;
    for (QChar c : t) {
        if (c == u'.' || c == u'-' || c == u'/' || c == u' ')
            continue;
        // The bound is tested before the digit is stored, so the buffer cannot be overrun. Callers
        // see the same false for a letter and for too many digits.
        if (!ehDigito(c) || n >= static_cast<qsizetype>(d.size()))
            return false;
        d[static_cast<size_t>(n++)] = c.unicode();
    }
    return true;
}

// `uf`: the register's state field nearest an IE field, by which rule the IE is checked.
std::optional<Recusa> campo(const Campo& c, const QString& entrada, QString& linha, CnpjConferido& conferido,
                            const QString& uf) {
    // Each case either appends exactly the field's width or returns a refusal. A refusal makes
    // formatar drop the whole line.
    switch (c.tipo) {
    case Tipo::Valor:
        return valor(entrada, c.largura, c.decimais, linha);
    case Tipo::ValorOpcional:
        // Only an empty text is excused here; a negative or malformed value is refused as in
        // Valor.
        if (entrada.trimmed().isEmpty()) {
            alinharDireita(linha, {}, c.largura);
            return std::nullopt;
        }
        return valor(entrada, c.largura, c.decimais, linha);
    case Tipo::Codigo:
    case Tipo::Documento: {
        std::array<char16_t, 32> d{};
        qsizetype n = 0;
        // E002 also covers a number of more than 32 digits, for Documento as well as for Codigo.
        if (!digitosSemMascara(entrada, d, n))
            return Recusa{"E002", QStringLiteral("\"%1\" não é um número").arg(entrada.trimmed())};
        // With width 6, 1234567 is refused as a Codigo, but as a Documento goes on and is written
        // 234567. A text without digits gives zeros in both.
        if (n > c.largura && c.tipo == Tipo::Codigo)
            return Recusa{"E004", QStringLiteral("\"%1\" maior que o campo de %2 posições").arg(entrada.trimmed()).arg(c.largura)};
        const qsizetype usados = std::min<qsizetype>(n, c.largura);  // a document number keeps its last digits
        for (qsizetype i = usados; i < c.largura; ++i)
            linha.append(u'0');
        linha.append(QStringView(d.data() + n - usados, usados));
        return std::nullopt;
    }
    case Tipo::Cfop: {
        const QString d = semMascara(entrada.trimmed());
        if (d.isEmpty())
            return Recusa{"E002", QStringLiteral("CFOP não informado")};
        // "5.102" arrives here as 5102. The length is compared exactly, as a CFOP is never filled
        // or cut.
        if (d.size() != c.largura || !soDigitos(d))
            return Recusa{"E002", QStringLiteral("CFOP inválido \"%1\"").arg(entrada.trimmed())};
        linha.append(d);
        return std::nullopt;
    }
    case Tipo::Digitos:
        alinharDireita(linha, core::somenteNumero(entrada).right(c.largura), c.largura);
        return std::nullopt;
    case Tipo::Cnpj:
    case Tipo::CnpjProprio:
    case Tipo::CnpjOuZeros: {
        // the same informant or client on line after line: checked once
        if (!entrada.isEmpty() && entrada == conferido.entrada && static_cast<int>(c.tipo) == conferido.tipo) {
            // Reached only when both the raw text and the type match the last accepted ones, so
            // the check digits need not be worked out again. The same number typed with another
            // mask is checked anew.
            linha.append(conferido.saida);
            return std::nullopt;
        }
        // Upper case so that letters are tested in one form; the mask may be there or not.
        const QString d = semMascara(entrada.trimmed()).toUpper();
        // goods held by the informant: no owner, 14 zeros
        if (c.tipo == Tipo::CnpjOuZeros && (d.isEmpty() || d == QString(d.size(), u'0'))) {
            // Returns without touching the remembered CNPJ, so the next line with the previous one
            // still matches.
            alinharDireita(linha, {}, c.largura);
            return std::nullopt;
        }
        if (!soDigitos(d)) {
            // Letters cannot go into a numeric field even when the check digits agree. The two
            // codes tell a CNPJ that is well formed but does not fit from one that is wrong.
            if (core::TestaCnpj(d))
                return Recusa{"E007", QStringLiteral("CNPJ com letras \"%1\" não cabe no campo numérico").arg(entrada)};
            return Recusa{"E006", QStringLiteral("CNPJ inválido \"%1\"").arg(entrada)};
        }
        // The length chooses the test: 14 digits as CNPJ, 11 as CPF unless the field is the
        // informant's own. Other lengths, the empty text included, are refused.
        const bool ok = d.size() == 14 ? core::TestaCnpj(d)
                                       : (c.tipo != Tipo::CnpjProprio && d.size() == 11 && core::validarCpf(d));
        if (!ok)
            return Recusa{"E006", QStringLiteral("CNPJ inválido \"%1\"").arg(entrada)};
        // Remembered only after acceptance, so a refused text is tested and refused each time it
        // comes.
        conferido.entrada = entrada;
        // A CPF gets three zeros in front to fill the 14 positions.
        conferido.saida = d.rightJustified(c.largura, u'0');
        conferido.tipo = static_cast<int>(c.tipo);
        linha.append(conferido.saida);
        return std::nullopt;
    }
    case Tipo::Ie: {
        const QString d = ascii(semMascara(entrada.trimmed()).toUpper());
        // Refused here because alinharEsquerda would cut the number silently.
        if (d.size() > c.largura)
            return Recusa{"E004", QStringLiteral("\"%1\" maior que o campo de %2 posições").arg(entrada).arg(c.largura)};
        // blank only where the layout allows no holder (goods kept by the informant)
        // (a state the layout does not know is refused by its own field)
        const QString estado = uf.trimmed().toUpper();
        // An empty text, ISENTO or an unknown state skips the check digits, which can be tested
        // only by a known state's rule.
        if (!d.isEmpty() && d != QLatin1String("ISENTO") && core::ChecaEstado(estado) && !nfe::IEValida(d, estado))
            return Recusa{"E013", QStringLiteral("inscrição estadual inválida \"%1\" para a UF \"%2\"")
                                      .arg(entrada.trimmed(), uf.trimmed())};
        alinharEsquerda(linha, d, c.largura);
        return std::nullopt;
    }
    case Tipo::Texto:
        alinharEsquerda(linha, ascii(entrada), c.largura);
        return std::nullopt;
    case Tipo::Brancos:
        alinharEsquerda(linha, {}, c.largura);
        return std::nullopt;
    case Tipo::Data: {
        const auto d = lerData(entrada);
        // The field has no form for a missing date, so an empty text is refused as well.
        if (!d)
            return Recusa{"E005", QStringLiteral("data inválida \"%1\"").arg(entrada)};
        linha.append(d->toString(QStringLiteral("yyyyMMdd")));
        return std::nullopt;
    }
    case Tipo::MesAno: {
        QString s = entrada.trimmed();
        // "05/03/2024" becomes 032024. Anything that is not a full date goes on as typed.
        if (const auto d = lerData(s))
            s = d->toString(QStringLiteral("MMyyyy"));
        // Makes "03/2024" and "032024" the same before the length is tested.
        s.remove(u'/');
        if (s.size() != 6 || !soDigitos(s) || s.left(2).toInt() < 1 || s.left(2).toInt() > 12)
            return Recusa{"E005", QStringLiteral("mês e ano inválidos \"%1\"").arg(entrada)};
        linha.append(s);
        return std::nullopt;
    }
    case Tipo::Uf: {
        const QString u = entrada.trimmed().toUpper();
        if (u.size() != 2 || !core::ChecaEstado(u))
            return Recusa{"E010", QStringLiteral("UF inválida \"%1\"").arg(entrada)};
        linha.append(u);
        return std::nullopt;
    }
    case Tipo::Modelo: {
        // A single digit is zero-filled, so "1" and "1A" both give 01. Letters such as "2D" are
        // refused here; the models of 60M, 60I and the invoice in 71 are Texto fields and let them
        // through.
        QString m = entrada.trimmed().toUpper();
        if (m == QStringLiteral("1A"))
            m = QStringLiteral("01");
        if (m.isEmpty() || m.size() > 2 || !soDigitos(m))
            return Recusa{"E009", QStringLiteral("modelo inválido \"%1\"").arg(entrada)};
        alinharDireita(linha, m, c.largura);
        return std::nullopt;
    }
    case Tipo::Situacao: {
        const QString s = entrada.trimmed().toUpper();
        // The length test is needed, since contains looks for a piece of text and would accept
        // "NS" or an empty one.
        if (s.size() != 1 || !QStringLiteral("NSEX24").contains(s))
            return Recusa{"E008", QStringLiteral("situação inválida \"%1\"").arg(entrada)};
        linha.append(s);
        return std::nullopt;
    }
    case Tipo::SitTributaria:
    case Tipo::AliquotaSituacao: {
        const QString s = entrada.trimmed().toUpper();
        // the registers pass a rate already in the field's form: 18 as "1800"
        if (s.size() == c.largura && soDigitos(s)) {
            // Must come before the reading as a value, where "1800" would mean 1800,00 and
            // overflow the 4 positions. "7,00" has 4 characters too, but its comma sends it on to
            // become 0700.
            linha.append(s);
        } else if (c.tipo == Tipo::AliquotaSituacao && (s == u"F" || s == u"I" || s == u"N")) {
            alinharDireita(linha, {}, c.largura);  // substitution, exempt, not levied: no rate applies
        } else if (c.tipo == Tipo::AliquotaSituacao || (!s.isEmpty() && (ehDigito(s.at(0)) || s.at(0) == u','))) {
            // "18" and "18,00" both give 1800. AliquotaSituacao brings whatever is left here, so
            // an empty text or "CANC" is refused as no number.
            if (auto r = valor(s, c.largura, 2, linha))
                return r;
        } else {
            // Codes are written as text, "F" followed by three blanks. An empty situation gives
            // four blanks.
            alinharEsquerda(linha, ascii(s), c.largura);
        }
        return std::nullopt;
    }
    case Tipo::Emitente: {
        const QString s = entrada.trimmed().toUpper();
        if (s != QStringLiteral("P") && s != QStringLiteral("T"))
            return Recusa{"E011", QStringLiteral("emitente inválido \"%1\"").arg(entrada)};
        linha.append(s);
        return std::nullopt;
    }
    case Tipo::Lista: {
        const QString s = entrada.trimmed();
        // As with Situacao, the length test keeps "12" from being found inside "123".
        if (s.size() != 1 || !QString::fromLatin1(c.opcoes).contains(s))
            return Recusa{"E011", QStringLiteral("código inválido \"%1\"").arg(entrada)};
        linha.append(s);
        return std::nullopt;
    }
    case Tipo::Finalidade: {
        const QString s = entrada.trimmed();
        if (s.size() != 1 || !QStringLiteral("12345").contains(s))
            return Recusa{"E011", QStringLiteral("código inválido \"%1\"").arg(entrada)};
        // the screen's fourth purpose, undoing operations not carried out, is code 5 of the layout
        // (4 is only some states' own option)
        linha.append(s == QStringLiteral("4") ? QStringLiteral("5") : s);
        return std::nullopt;
    }
    case Tipo::Ncm: {
        // "8471.30.12" becomes 84713012. A shorter or empty code is filled with blanks, not
        // refused.
        const QString d = semMascara(entrada.trimmed());
        if (d.size() > c.largura)
            return Recusa{"E004", QStringLiteral("\"%1\" maior que o campo de %2 posições").arg(entrada).arg(c.largura)};
        alinharEsquerda(linha, ascii(d), c.largura);
        return std::nullopt;
    }
    }
    // A type added without a case would end here, appending nothing and leaving the line short.
    return std::nullopt;
}

// The minus sign is what tells a refusal from a record, as a record starts with a digit. A bad
// date in register 50 reads: -E005Registro 50, campo 3 (Data): data inválida "31/02/2024".
QString erro(const char* codigo, const QString& texto) {
    return QLatin1Char('-') + QLatin1String(codigo) + texto;
}

QString nomeRegistro(const Layout& l) { return QString::number(l.numero) + QLatin1String(l.subtipo); }

}  // namespace

// Starts a new file; without it the counts of the previous one would enter register 90. The
// remembered CNPJ may stay, since its result depends only on the text and the type.
void FormatadorSintegra::Inicia_SIntegra() {
    contagem_.fill(0);
    cnpj_.clear();
    ie_.clear();
    temRegistro10_ = false;
}

// Nothing is held back until the end: each record was already returned by its own call.
void FormatadorSintegra::Finaliza_SIntegra() {}

QString FormatadorSintegra::formatar(int registro, const QStringList& valores) {
    const Layout& l = layouts()[registro];
    // Guards the indexing below, where values and fields are matched by position alone. Blank
    // fields count: 60A takes five values although the last is ignored.
    if (valores.size() != static_cast<qsizetype>(l.campos.size()))
        return erro("E001", QStringLiteral("Registro %1: %2 valores recebidos, %3 esperados")
                                .arg(nomeRegistro(l))
                                .arg(valores.size())
                                .arg(l.campos.size()));
    CnpjConferido conferido{cnpjEntrada_, cnpjSaida_, cnpjTipo_};
    QString linha;
    linha.reserve(128);
    linha.append(QChar(u'0' + l.numero / 10)).append(QChar(u'0' + l.numero % 10)).append(QLatin1String(l.subtipo));
    for (size_t i = 0; i < l.campos.size(); ++i) {
        const Campo& c = l.campos[i];
        QString uf;
        if (c.tipo == Tipo::Ie) {
            // The field count stands for none found yet. The nearest state may lie before or after
            // the IE, and on a tie the earlier one stays.
            size_t perto = l.campos.size();
            for (size_t k = 0; k < l.campos.size(); ++k)
                if (l.campos[k].tipo == Tipo::Uf &&
                    (perto == l.campos.size() || (k > i ? k - i : i - k) < (perto > i ? perto - i : i - perto)))
                    perto = k;
            // In register 71 this gives the first IE the state in field 4 and the second IE the
            // one in field 9, so each party is checked by its own state's rule.
            if (perto < l.campos.size())
                uf = valores[static_cast<qsizetype>(perto)];
        }
        // Stops at the first refusal, so a line with several bad fields reports only the leftmost.
        // Name and reason are put in by one arg call, so a "%1" inside the reason is not taken for
        // a place to fill.
        if (const auto r = campo(c, valores[static_cast<qsizetype>(i)], linha, conferido, uf))
            return erro(r->codigo, QStringLiteral("Registro %1, campo %2 (%3): %4")
                                       .arg(nomeRegistro(l))
                                       .arg(i + 1)
                                       .arg(QString::fromUtf8(c.nome), r->motivo));
    }
    // Reached only by complete lines. Counting by number puts 60M, 60A, 60D, 60I and 60R together,
    // as well as 61 and 61R.
    ++contagem_[static_cast<size_t>(l.numero)];
    if (l.numero == 10) {
        // Taken from the finished line, not from the values, so both are already checked and
        // filled to 14 characters, just as the 90 lines need them.
        cnpj_ = linha.mid(2, 14);
        ie_ = linha.mid(16, 14);
        temRegistro10_ = true;
    }
    return linha;
}

QString FormatadorSintegra::Registro10(const QStringList& v) { return formatar(R10, v); }
QString FormatadorSintegra::Registro11(const QStringList& v) { return formatar(R11, v); }
QString FormatadorSintegra::Registro50(const QStringList& v) { return formatar(R50, v); }
QString FormatadorSintegra::Registro51(const QStringList& v) { return formatar(R51, v); }
QString FormatadorSintegra::Registro53(const QStringList& v) { return formatar(R53, v); }
QString FormatadorSintegra::Registro54(const QStringList& v) { return formatar(R54, v); }
QString FormatadorSintegra::Registro55(const QStringList& v) { return formatar(R55, v); }
QString FormatadorSintegra::Registro60M(const QStringList& v) { return formatar(R60M, v); }
QString FormatadorSintegra::Registro60A(const QStringList& v) { return formatar(R60A, v); }
QString FormatadorSintegra::Registro60D(const QStringList& v) { return formatar(R60D, v); }
QString FormatadorSintegra::Registro60I(const QStringList& v) { return formatar(R60I, v); }
QString FormatadorSintegra::Registro60R(const QStringList& v) { return formatar(R60R, v); }
QString FormatadorSintegra::Registro61(const QStringList& v) { return formatar(R61, v); }
QString FormatadorSintegra::Registro61R(const QStringList& v) { return formatar(R61R, v); }
QString FormatadorSintegra::Registro70(const QStringList& v) { return formatar(R70, v); }
QString FormatadorSintegra::Registro71(const QStringList& v) { return formatar(R71, v); }
QString FormatadorSintegra::Registro74(const QStringList& v) { return formatar(R74, v); }
QString FormatadorSintegra::Registro75(const QStringList& v) { return formatar(R75, v); }

// One pair (type, count) for each type from 50 on (60 with its subtypes, 61
// with 61R), then "99" with every line of the file, the 90 lines included;
// nine pairs to a line, each line with the informant's CNPJ and IE and, at
// position 126, how many 90 lines there are.
QString FormatadorSintegra::Registro90(int) {
    // Without register 10 there is no CNPJ and IE to put at the head of the lines.
    if (!temRegistro10_)
        return erro("E012", QStringLiteral("Registro 90: nenhum registro 10 foi gerado"));
    QStringList pares;
    int total = 0;
    for (size_t tipo = 0; tipo < contagem_.size(); ++tipo) {
        // Registers 10 and 11 enter the total but get no pair. One each of 10 and 11 with three of
        // 50 gives the pair 5000000003 and a total of 5.
        total += contagem_[tipo];
        if (tipo >= 50 && contagem_[tipo] > 0)
            pares.append(QString::number(tipo) + QString::number(contagem_[tipo]).rightJustified(8, u'0'));
    }
    constexpr int kParesPorLinha = 9;
    // Rounded up, with one place added for the "99" pair still to come: 8 types make 9 pairs and
    // one line, 11 types make 12 pairs and two lines. It must be known before that pair, whose
    // total includes these lines.
    const int linhas = static_cast<int>((pares.size() + 1 + kParesPorLinha - 1) / kParesPorLinha);
    pares.append(QStringLiteral("99") + QString::number(total + linhas).rightJustified(8, u'0'));
    QStringList saida;
    for (int n = 0; n < linhas; ++n) {
        QString linha = QStringLiteral("90") + cnpj_ + ie_;
        // The upper bound stops the last line at the pairs that remain; the others take nine.
        for (qsizetype i = n * kParesPorLinha; i < std::min<qsizetype>(pares.size(), (n + 1) * kParesPorLinha); ++i)
            linha += pares[i];
        // Head and nine pairs take 30 + 90 = 120 characters, so the filling always leaves the last
        // position for the count. The table's registers need at most two lines, so the count is
        // one digit.
        linha = linha.leftJustified(125, u' ') + QString::number(linhas);
        saida.append(linha);
    }
    contagem_[90] += linhas;
    // Several lines may come back as one text, parted by CR LF and with none after the last, in
    // the same way a single record comes without its line end.
    return saida.join(QStringLiteral("\r\n"));
}

// Either document passes, as in the Cnpj fields, but the text goes to the checks as it is, with no
// mask removed here.
bool Verifica_CNPJ(const QString& cnpj) { return core::TestaCnpj(cnpj) || core::validarCpf(cnpj); }

bool Verifica_InscEst(const QString& ie, const QString& uf) {
    // Accepted in any letter case and for any state, since an exempt holder has no number to
    // check.
    if (ie.trimmed().compare(QStringLiteral("ISENTO"), Qt::CaseInsensitive) == 0)
        return true;
    return nfe::IEValida(ie, uf.trimmed().toUpper());
}

// A wider set than the Modelo field takes: "2D" and "2E" pass here but are refused by that field.
bool Verifica_Modelo(const QString& modelo) {
    static const QStringList modelos{
        QStringLiteral("01"), QStringLiteral("1A"), QStringLiteral("02"), QStringLiteral("04"), QStringLiteral("06"),
        QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"),
        QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17"),
        QStringLiteral("18"), QStringLiteral("2D"), QStringLiteral("2E"), QStringLiteral("20"), QStringLiteral("21"),
        QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("26"),
        QStringLiteral("27"), QStringLiteral("55"), QStringLiteral("57")};
    QString m = modelo.trimmed().toUpper();
    // "1" is looked up as "01"; the list holds only two-character codes.
    if (m.size() == 1 && ehDigito(m.at(0)))
        m.prepend(u'0');
    return modelos.contains(m);
}

// Keeps blanks and letters, and does not trim.
QString RetirarMascara(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c != u'/' && c != u'-' && c != u'.')
            r.append(c);
    return r;
}

}  // namespace sped
