/*
 * Describes eleven fixed-width text files and converts lines to and from database values. One set
 * of layout tables, built on first use, drives both directions, so a changed width or order
 * affects writing and reading alike. Writing goes through anexarLinha, which turns each value into
 * text with textoValor and pads it to its field. Reading starts with lerLinhaArquivo, which
 * decodes the bytes; textoCampo then cuts out a field and valorCampo converts it. A text that
 * doesn't fit its column type is thrown as ErroCampoTroca with the column's name.
 */
#include "produtos_troca/layouts_troca.h"

#include "core/codigo_pagina.h"
#include "core/numeros.h"
#include "core/texto.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <stdexcept>

namespace produtos_troca {

namespace {

using T = TipoColuna;

// The side the fill goes on: E pads on the left, as for codes and numbers, and D on the right, as
// for names.
constexpr char E = 'E', D = 'D';

// Works out the positions from the widths, counting from 1, so the tables below list widths alone.
// In cp_grupo.txt the widths 6, 30 and 1 give starts 1, 7 and 37 and a line length of 37. The 0
// passed for the length is replaced once the widths are added up.
LayoutTroca fazer(ArquivoTroca a, const char* nome, const char* tabela, std::vector<CampoTroca> campos) {
    LayoutTroca l{a, QString::fromLatin1(nome), QString::fromLatin1(tabela), 0, std::move(campos)};
    int pos = 1;
    for (CampoTroca& c : l.campos) {
        c.inicio = pos;
        pos += c.largura;
    }
    l.comprimento = pos - 1;
    return l;
}

// The order must follow the numeric values of ArquivoTroca, because layoutTroca uses them as an
// index. Inserting, removing or resizing a field shifts the fields after it, and files written
// with the earlier widths would then be cut at the wrong places.
std::array<LayoutTroca, 11> montarLayouts() {
    return {
        fazer(ArquivoTroca::Produto, "cp_produto.txt", "c000025",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"CODBARRA", 13, D, ' ', T::Texto},
               {"PRODUTO", 60, D, ' ', T::Texto},
               {"UNIDADE", 2, D, ' ', T::Texto},
               {"DATA_CADASTRO", 10, E, '0', T::Data},
               {"CODGRUPO", 6, E, '0', T::Texto},
               {"CODSUBGRUPO", 6, E, '0', T::Texto},
               {"CODFORNECEDOR", 6, E, '0', T::Texto},
               {"CODMARCA", 6, E, '0', T::Texto},
               {"DATA_ULTIMACOMPRA", 10, E, '0', T::Data},
               {"NOTAFISCAL", 6, D, ' ', T::Texto},
               {"PRECOCUSTO", 18, E, '0', T::Real},
               {"PRECOVENDA", 18, E, '0', T::Real},
               {"DATA_ULTIMAVENDA", 10, E, '0', T::Data},
               {"ESTOQUE", 18, E, '0', T::Real},
               {"ESTOQUEMINIMO", 18, E, '0', T::Real},
               {"CODALIQUOTA", 3, D, ' ', T::Texto},
               {"LOCALICAZAO", 50, D, ' ', T::Texto},
               {"PESO", 18, E, '0', T::Real},
               {"VALIDADE", 20, D, ' ', T::Texto},
               {"COMISSAO", 18, E, '0', T::Real},
               {"USA_BALANCA", 1, D, '0', T::Inteiro},
               {"USA_SERIAL", 1, D, '0', T::Inteiro},
               {"USA_GRADE", 1, D, '0', T::Inteiro},
               {"CODRECEITA", 6, E, '0', T::Texto},
               {"DATA_ULTIMACOMPRA_ANTERIOR", 10, E, '0', T::Data},
               {"NOTAFISCAL_ANTERIOR", 6, D, ' ', T::Texto},
               {"PRECOCUSTO_ANTERIOR", 18, E, '0', T::Real},
               {"PRECOVENDA_ANTERIOR", 18, E, '0', T::Real},
               {"CUSTOMEDIO", 18, E, '0', T::Real},
               {"AUTO_APLICACAO", 60, D, ' ', T::Texto},
               {"AUTO_COMPLEMENTO", 60, D, ' ', T::Texto},
               {"DATA_REMARCACAO_CUSTO", 10, E, '0', T::Data},
               {"DATA_REMARCACAO_VENDA", 10, E, '0', T::Data},
               {"SITUACAO", 1, E, '0', T::Inteiro},
               {"ALIQUOTA", 18, E, '0', T::Real},
               {"CST", 3, E, '0', T::Texto},
               {"PRECO_PROMOCAO", 18, E, '0', T::Real},
               {"DATA_PROMOCAO", 10, E, '0', T::Data},
               {"FIM_PROMOCAO", 10, E, '0', T::Data}}),
        fazer(ArquivoTroca::Cliente, "cp_cliente.txt", "c000007",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"NOME", 80, D, ' ', T::Texto},
               {"APELIDO", 50, D, ' ', T::Texto},
               {"ENDERECO", 80, D, ' ', T::Texto},
               {"BAIRRO", 30, D, ' ', T::Texto},
               {"CIDADE", 40, D, ' ', T::Texto},
               {"UF", 2, D, ' ', T::Texto},
               {"CEP", 10, D, ' ', T::Texto},
               {"COMPLEMENTO", 40, D, ' ', T::Texto},
               {"MORADIA", 10, D, ' ', T::Inteiro},
               {"TIPO", 18, E, '0', T::Inteiro},
               {"SITUACAO", 18, E, '0', T::Inteiro},
               {"TELEFONE1", 20, D, ' ', T::Texto},
               {"TELEFONE2", 20, D, ' ', T::Texto},
               {"TELEFONE3", 20, D, ' ', T::Texto},
               {"CELULAR", 20, D, ' ', T::Texto},
               {"EMAIL", 50, D, ' ', T::Texto},
               {"RG", 25, D, ' ', T::Texto},
               {"CPF", 18, D, ' ', T::Texto},
               {"FILIACAO", 50, D, ' ', T::Texto},
               {"ESTADOCIVIL", 15, D, ' ', T::Texto},
               {"CONJUGE", 60, D, ' ', T::Texto},
               {"PROFISSAO", 30, D, ' ', T::Texto},
               {"EMPRESA", 40, D, ' ', T::Texto},
               {"RENDA", 18, E, '0', T::Real},
               {"LIMITE", 18, E, '0', T::Real},
               {"REF1", 50, D, ' ', T::Texto},
               {"REF2", 50, D, ' ', T::Texto},
               {"CODVENDEDOR", 6, E, '0', T::Texto},
               {"DATA_CADASTRO", 10, E, '0', T::Data},
               {"DATA_ULTIMACOMPRA", 10, E, '0', T::Data},
               // a text column holding a date: fitted like one, read back as its text
               {"NASCIMENTO", 10, E, '0', T::Texto},
               {"CODREGIAO", 6, E, '0', T::Texto},
               {"CODCONVENIO", 10, D, ' ', T::Texto},
               {"COD_MUNICIPIO_IBGE", 10, D, ' ', T::Texto}}),
        fazer(ArquivoTroca::Mensagem, "cp_mensagem.txt", "c000007",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"OBS1", 80, D, ' ', T::Texto},
               {"OBS2", 80, D, ' ', T::Texto},
               {"OBS3", 80, D, ' ', T::Texto},
               {"OBS4", 80, D, ' ', T::Texto},
               {"OBS5", 80, D, ' ', T::Texto},
               {"OBS6", 80, D, ' ', T::Texto}}),
        fazer(ArquivoTroca::Serial, "cp_serial.txt", "c000022",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"CODPRODUTO", 6, E, '0', T::Texto},
               {"SERIAL", 30, D, ' ', T::Texto},
               {"ESTOQUE", 18, E, '0', T::Real},
               {"CODCLIENTE", 6, E, '0', T::Texto},
               {"PRECOCUSTO", 18, E, '0', T::Real},
               {"PRECOVENDA", 18, E, '0', T::Real},
               {"DATAVENDA", 10, D, ' ', T::Data},
               {"SITUACAO", 1, E, '0', T::Inteiro},
               {"CLIENTE", 80, D, ' ', T::Texto},
               {"CODNOTA", 6, E, '0', T::Texto},
               {"CODITEM", 6, E, '0', T::Texto},
               {"DATACOMPRA", 10, E, '0', T::Data},
               {"NUMERONOTA", 6, E, '0', T::Texto},
               {"CODFORNECEDOR", 6, E, '0', T::Texto},
               {"CODVENDA_ITEM", 6, E, '0', T::Texto},
               {"FILTRO", 1, E, '0', T::Inteiro},
               {"CODVENDA", 6, E, '0', T::Texto}}),
        fazer(ArquivoTroca::ProdutoGrade, "cp_prodgrade.txt", "c000021",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"CODPRODUTO", 6, E, '0', T::Texto},
               {"NUMERACAO", 6, D, ' ', T::Texto},
               {"CODBARRA", 13, D, ' ', T::Texto},
               {"ESTOQUE", 18, E, '0', T::Real},
               {"COR", 15, D, ' ', T::Texto}}),
        fazer(ArquivoTroca::Grupo, "cp_grupo.txt", "c000017",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"GRUPO", 30, D, ' ', T::Texto},
               {"ALTERA_PRECO_ABCFARMA", 1, D, ' ', T::Texto}}),
        fazer(ArquivoTroca::Subgrupo, "cp_subgrupo.txt", "c000018",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"CODGRUPO", 6, E, '0', T::Texto},
               {"SUBGRUPO", 30, D, ' ', T::Texto},
               {"ALTERA_PRECO_ABCFARMA", 1, D, ' ', T::Texto}}),
        fazer(ArquivoTroca::GradeSubgrupo, "cp_gradesgrupo.txt", "c000020",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"CODSUBGRUPO", 6, E, '0', T::Texto},
               {"NUMERACAO", 30, D, ' ', T::Texto},
               {"ORDEM", 5, E, '0', T::Inteiro}}),
        fazer(ArquivoTroca::CodigoBarras, "cp_codbarra.txt", "c000055",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"CODPRODUTO", 6, E, '0', T::Texto},
               {"CODBARRA", 13, D, ' ', T::Texto}}),
        fazer(ArquivoTroca::Marca, "cp_marca.txt", "c000019",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"NOME", 80, D, ' ', T::Texto},
               {"ENDERECO", 80, D, ' ', T::Texto},
               {"BAIRRO", 30, D, ' ', T::Texto},
               {"CIDADE", 40, D, ' ', T::Texto},
               {"UF", 2, D, ' ', T::Texto},
               {"CEP", 10, D, ' ', T::Texto},
               {"TELEFONE1", 20, E, ' ', T::Texto},
               {"TELEFONE2", 20, E, ' ', T::Texto},
               {"CELULAR1", 20, E, ' ', T::Texto},
               {"CELULAR2", 20, E, ' ', T::Texto},
               {"EMAIL", 80, D, ' ', T::Texto},
               {"HOMEPAGE", 80, D, ' ', T::Texto},
               {"CNPJ", 24, D, ' ', T::Texto},
               {"IE", 20, D, ' ', T::Texto},
               {"DATA", 10, E, '0', T::Data}}),
        fazer(ArquivoTroca::Fornecedor, "cp_fornecedor.txt", "c000009",
              {{"CODIGO", 6, E, '0', T::Texto},
               {"NOME", 80, D, ' ', T::Texto},
               {"FANTASIA", 50, D, ' ', T::Texto},
               {"ENDERECO", 80, D, ' ', T::Texto},
               {"BAIRRO", 30, D, ' ', T::Texto},
               {"CIDADE", 40, D, ' ', T::Texto},
               {"UF", 2, D, ' ', T::Texto},
               {"CEP", 10, D, ' ', T::Texto},
               {"TELEFONE1", 20, E, ' ', T::Texto},
               {"TELEFONE2", 20, E, ' ', T::Texto},
               {"CONTATO1", 40, E, ' ', T::Texto},
               {"CONTATO2", 40, E, ' ', T::Texto},
               {"FAX", 20, E, ' ', T::Texto},
               {"CELULAR1", 20, E, ' ', T::Texto},
               {"CELULAR2", 20, E, ' ', T::Texto},
               {"EMAIL", 80, D, ' ', T::Texto},
               {"HOMEPAGE", 80, D, ' ', T::Texto},
               {"CNPJ", 24, D, ' ', T::Texto},
               {"IE", 20, D, ' ', T::Texto},
               {"BANCO", 30, D, ' ', T::Texto},
               {"AGENCIA", 15, D, ' ', T::Texto},
               {"CONTA", 20, D, ' ', T::Texto},
               {"OBS1", 80, D, ' ', T::Texto},
               {"OBS2", 80, D, ' ', T::Texto},
               {"OBS3", 80, D, ' ', T::Texto},
               {"DATA", 10, E, '0', T::Data},
               {"TIPO", 1, D, '0', T::Inteiro},
               {"IM", 25, D, ' ', T::Texto},
               {"CNAE", 10, D, ' ', T::Texto},
               {"COD_MUNICIPIO_IBGE", 10, D, ' ', T::Texto},
               {"IBGE", 5, D, ' ', T::Texto},
               {"ASSISTENCIA_TECNICA", 1, D, '0', T::Inteiro},
               {"COMPLEMENTO", 40, D, ' ', T::Texto}}),
    };
}

// Byte to character for reading a file back: Windows-1252, with the printer
// codes the accent conversion wrote taken back to their letters. 0xA0-0xA7 are
// also rare Windows-1252 symbols; in these files they can only be accents.
std::array<QChar, 256> montarTabelaLeitura() {
    // Fills the table with one character per byte value. The lower half is plain Windows-1252;
    // from 0x80 up, the printer page's letter wins where it has one.
    std::array<QChar, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const QByteArray um(1, static_cast<char>(b));
        t[b] = core::deWindows1252(um).at(0);
        if (b >= 0x80) {
            const QString letra = core::dePaginaImpressora(um);
            // A "?" means the printer page has no letter for this byte, so the Windows-1252
            // character stays.
            if (letra != QStringLiteral("?"))
                t[b] = letra.at(0);
        }
    }
    return t;
}

// Reports the field as it was read, not the part left after the sign, so the message shows what
// the file holds. It doesn't return, so valorCampo can go on after a check as if the value were
// good.
[[noreturn]] void recusar(const CampoTroca& campo, const QString& texto) {
    throw ErroCampoTroca{QString::fromLatin1(campo.coluna), texto};
}

// The export fills a negative number with zeros in front of its sign
// ("0000000000000000-3"); that, and a plain "-3", is minus the digits after it.
bool separarSinal(const QString& texto, bool& negativo, QString& resto) {
    // Returns false when the minus stands where none is accepted. "0000000000000000-3" gives
    // negative with "3" left; "1,5E-7" comes back whole and not negative; "12-3" is refused, and
    // so is a lone "-".
    const qsizetype menos = texto.indexOf(QLatin1Char('-'));
    negativo = false;
    resto = texto;
    if (menos < 0)
        return true;
    // A character other than zero before the minus means it isn't the number's sign. Reaching this
    // return also means that at least one character stands before the minus, so the index menos -
    // 1 is valid.
    for (qsizetype i = 0; i < menos; ++i)
        if (texto.at(i) != QLatin1Char('0'))
            return texto.at(menos - 1).toUpper() == QLatin1Char('E');  // only an exponent's sign
    // A minus with nothing after it has no value to negate.
    if (menos + 1 >= texto.size())
        return false;
    negativo = true;
    resto = texto.mid(menos + 1);
    return true;
}

}  // namespace

// The tables are built on the first call and live until the program ends, so the reference can be
// kept. The index isn't checked: the value has to be one of the eleven files.
const LayoutTroca& layoutTroca(ArquivoTroca arquivo) {
    static const std::array<LayoutTroca, 11> layouts = montarLayouts();
    return layouts[static_cast<size_t>(arquivo)];
}

// Finds a column by its exact name, upper and lower case included. An unknown name is a mistake in
// the calling code rather than in the file, hence a logic_error instead of ErroCampoTroca.
const CampoTroca& LayoutTroca::campo(const char* coluna) const {
    for (const CampoTroca& c : campos)
        if (qstrcmp(c.coluna, coluna) == 0)
            return c;
    throw std::logic_error(std::string("layout sem a coluna ") + coluna);
}

// Null gives an empty text, which anexarLinha turns into a field of pure fill. What that reads
// back as depends on the type: ten zeros in a date become null again, but zeros in a number become
// 0 and zeros in a code stay as text.
QString textoValor(const QVariant& valor, TipoColuna tipo) {
    if (valor.isNull())
        return {};
    switch (tipo) {
    case TipoColuna::Texto:
        return valor.toString();
    case TipoColuna::Inteiro:
        return QString::number(valor.toLongLong());
    case TipoColuna::Real: {
        const double d = valor.toDouble();
        // whole numbers (stocks, flags, most quantities) have one text whatever the formats; no need to go
        // through the fifteen digits
        if (d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // Only fractions and very large values get here, and the text may carry an exponent, which
        // valorCampo accepts when reading.
        QString t = core::FloatToStr(d);
        // the files always carry a decimal comma, whatever the process formats say
        for (QChar& c : t)
            if (c == QLatin1Char('.'))
                c = QLatin1Char(',');
        return t;
    }
    case TipoColuna::Data: {
        // a time of day would follow after a space; the cut to the field's ten characters drops it
        const QDate d = valor.typeId() == QMetaType::QDate ? valor.toDate() : valor.toDateTime().date();
        // The digit by digit path below needs a year of four digits. An invalid date has year 0,
        // so it leaves here with an empty text and the field is filled like a null.
        if (d.year() < 1000 || d.year() > 9999)
            return d.toString(QStringLiteral("dd/MM/yyyy"));
        // the common years written digit by digit: a whole table's dates without parsing the format each time
        const int partes[] = {d.day() / 10, d.day() % 10, -1, d.month() / 10, d.month() % 10, -1,
                              d.year() / 1000, d.year() / 100 % 10, d.year() / 10 % 10, d.year() % 10};
        // The string starts uninitialized, so the loop has to write all ten places. For 5 March
        // 2024 the parts are 0, 5, slash, 0, 3, slash, 2, 0, 2, 4, giving 05/03/2024.
        QString r(10, Qt::Uninitialized);
        for (int i = 0; i < 10; ++i)
            r[i] = partes[i] < 0 ? QLatin1Char('/') : QLatin1Char(static_cast<char>('0' + partes[i]));
        return r;
    }
    }
    return {};
}

// Adds one record to the end of linha without clearing it or ending the line. Values are matched
// to fields by position, not by name, so they have to come in the order of the layout's columns.
void anexarLinha(QString& linha, const LayoutTroca& layout, const std::vector<QVariant>& valores) {
    linha.reserve(linha.size() + layout.comprimento);
    for (size_t i = 0; i < layout.campos.size(); ++i) {
        const CampoTroca& c = layout.campos[i];
        const QChar preenchimento = QLatin1Char(c.preenchimento);
        const bool esquerda = c.alinhamento == 'E';
        // A list shorter than the layout leaves the remaining fields as pure fill, and values
        // beyond the last field are ignored.
        const QVariant* v = i < valores.size() ? &valores[i] : nullptr;
        // Text is the most common type in the tables, and this path reads the string in place
        // without a copy. The typeId test is what makes the cast valid; a text column holding
        // another type goes through textoValor.
        if (v && c.tipo == TipoColuna::Texto && v->typeId() == QMetaType::QString)
            core::anexarJustificado(linha, *static_cast<const QString*>(v->constData()), c.largura, preenchimento,
                                    esquerda);
        else
            core::anexarJustificado(linha, v ? textoValor(*v, c.tipo) : QString(), c.largura, preenchimento,
                                    esquerda);
    }
}

QString montarLinha(const LayoutTroca& layout, const std::vector<QVariant>& valores) {
    QString linha;
    anexarLinha(linha, layout, valores);
    return linha;
}

// Gives exactly one character per byte, which textoCampo relies on: a field's byte position in the
// file is also its position in the string. A decoder that joined bytes would shift the fields
// after an accent.
QString lerLinhaArquivo(const QByteArray& bytes) {
    static const std::array<QChar, 256> tabela = montarTabelaLeitura();
    QString r(bytes.size(), Qt::Uninitialized);
    QChar* d = r.data();
    for (char ch : bytes)
        *d++ = tabela[static_cast<unsigned char>(ch)];
    return r;
}

// Positions count from 1, hence the minus one. A line that ends early gives a short or empty text
// instead of an error. Trimming removes blank fill, but zero fill stays for valorCampo to deal
// with.
QString textoCampo(const QString& linha, const CampoTroca& campo) {
    return linha.mid(campo.inicio - 1, campo.largura).trimmed();
}

// Takes the trimmed text of textoCampo and gives the value to store. An empty text is null for
// every type; anything else has to match the column's type in full or is refused.
QVariant valorCampo(const QString& texto, const CampoTroca& campo) {
    if (texto.isEmpty())
        return {};
    switch (campo.tipo) {
    // Text is taken as it stands, zeros included: a code written from null comes back as "000000",
    // not as null.
    case TipoColuna::Texto:
        return texto;
    case TipoColuna::Inteiro: {
        bool negativo = false;
        QString resto;
        if (!separarSinal(texto, negativo, resto))
            recusar(campo, texto);
        // The digits are checked one by one because toLongLong would also take a plus sign.
        for (QChar c : resto)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                recusar(campo, texto);
        bool ok = false;
        const qlonglong v = resto.toLongLong(&ok);
        // Digits too many for 64 bits end here.
        if (!ok)
            recusar(campo, texto);
        return QVariant(negativo ? -v : v);
    }
    case TipoColuna::Real: {
        bool negativo = false;
        QString resto;
        if (!separarSinal(texto, negativo, resto))
            recusar(campo, texto);
        // Accepts a decimal comma and an exponent but no thousands separator: "000000000000001,5"
        // passes, "1.234,5" doesn't.
        static const QRegularExpression numero(QStringLiteral("^[0-9]+(,[0-9]+)?([Ee][-+]?[0-9]+)?$"));
        if (!numero.match(resto).hasMatch())
            recusar(campo, texto);
        QString c = resto;
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = c.toDouble(&ok);
        // An exponent can pass the pattern and still be too large for a double, as in "1E999".
        if (!ok || !std::isfinite(v))
            recusar(campo, texto);
        return QVariant(negativo ? -v : v);
    }
    case TipoColuna::Data: {
        // Ten zeros are the fill of a null date and 30/12/1899 is the zero date of the old date
        // type; both mean no date. They have to be caught before the parse: the zeros would be
        // refused, and the second is a valid calendar date that would be stored.
        if (texto == QLatin1String("0000000000") || texto == QLatin1String("30/12/1899"))
            return {};
        const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        // Refuses days that don't exist, such as 31/02/2024, as well as texts in another format.
        if (!d.isValid())
            recusar(campo, texto);
        // The value carries a time of midnight, so the column gets a date and time even though the
        // file holds only the day.
        return QVariant(QDateTime(d, QTime(0, 0)));
    }
    }
    return {};
}

// Text for the user, with the column and the refused field in quotes so that blanks inside it can
// be seen.
QString ErroCampoTroca::mensagem() const {
    return QStringLiteral("%1: \"%2\" não é um valor aceito").arg(coluna, texto);
}

}  // namespace produtos_troca
