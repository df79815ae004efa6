/*
 * Holds INI text in memory as ordered sections and keys, and converts between that text and
 * numbers, dates and money. Reading splits the text into lines and stores each accepted pair
 * through Gravar; writing walks the same vectors in insertion order and escapes the values.
 * Lowercased names in the indices map to positions in those vectors, so lookup ignores case while
 * output keeps the first spelling. The converters stand apart from the container: some return a
 * default on bad text, while ConverterInteiroIni and LerDataIni throw Erro.
 */
#include "nfe/formato_ini.h"

#include "core/codigo_pagina.h"
#include "nfe/erro.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <optional>
#include <cstdio>
#include <limits>

namespace nfe {

namespace {

const QString kQuebra = QStringLiteral("\r\n");

bool ehHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// True only when four characters from i form a full escape, such as \x0D. Both escapar and
// decodificar rely on this one test, so what one protects is exactly what the other would decode.
bool escapeEm(const QString& s, qsizetype i) {
    return i + 3 < s.size() && s[i] == u'\\' && s[i + 1] == u'x' && ehHex(s[i + 2]) && ehHex(s[i + 3]);
}

// Keeps a value on one line and keeps literal text that looks like an escape. For a literal \x41
// only the backslash is replaced, giving \x5Cx41; decoding turns \x5C back into a backslash and
// copies x41 unchanged.
QString escapar(const QString& valor) {
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        if (c == u'\r')
            r += QStringLiteral("\\x0D");
        else if (c == u'\n')
            r += QStringLiteral("\\x0A");
        else if (escapeEm(valor, i))
            r += QStringLiteral("\\x5C");
        else
            r += c;
    }
    return r;
}

QString decodificar(const QString& valor) {
    if (!valor.contains(QStringLiteral("\\x")))
        return valor;
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (escapeEm(valor, i)) {
            // The two hex digits are one byte in Windows-1252, not a Unicode code point, hence the
            // conversion through the code page.
            const char byte = static_cast<char>(valor.mid(i + 2, 2).toInt(nullptr, 16));
            r += core::deWindows1252(QByteArray(1, byte));
            // Together with the loop's own increment this skips all four characters, so decoded
            // output is never scanned again.
            i += 3;
        } else {
            r += valor[i];
        }
    }
    return r;
}

[[noreturn]] void erroConversao(const QString& texto, const char* oQue) {
    throw Erro(QStringLiteral("'%1' não é %2.").arg(texto, QString::fromUtf8(oQue)));
}

}  // namespace

// Returns null for an unknown section. The pointer refers to an element of secoes_, so don't keep
// it across a Gravar that may add a section.
const TextoIni::Secao* TextoIni::secao(const QString& nome) const {
    const auto it = indice_.constFind(nome.toLower());
    return it == indice_.cend() ? nullptr : &secoes_[static_cast<std::size_t>(*it)];
}

// Creates the section if needed, then replaces or appends the key. A replaced key keeps its
// position and its original spelling; only the value changes.
void TextoIni::Gravar(const QString& secao, const QString& chave, const QString& valor) {
    const QString s = secao.toLower();
    auto it = indice_.constFind(s);
    if (it == indice_.cend()) {
        // The size is taken before push_back, so it is the position the new section will occupy.
        // Index and vector must grow together.
        it = indice_.insert(s, static_cast<int>(secoes_.size()));
        secoes_.push_back(Secao{secao, {}, {}});
    }
    Secao& sec = secoes_[static_cast<std::size_t>(*it)];
    const QString k = chave.toLower();
    const auto ik = sec.indice.constFind(k);
    if (ik != sec.indice.cend()) {
        sec.chaves[static_cast<std::size_t>(*ik)].second = valor;
        return;
    }
    sec.indice.insert(k, static_cast<int>(sec.chaves.size()));
    sec.chaves.emplace_back(chave, valor);
}

bool TextoIni::TemSecao(const QString& nome) const { return secao(nome) != nullptr; }

bool TextoIni::TemChave(const QString& nome, const QString& chave) const {
    const Secao* s = secao(nome);
    return s && s->indice.contains(chave.toLower());
}

QString TextoIni::Ler(const QString& nome, const QString& chave, const QString& padrao) const {
    const Secao* s = secao(nome);
    if (!s)
        return padrao;
    const auto it = s->indice.constFind(chave.toLower());
    return it == s->indice.cend() ? padrao : s->chaves[static_cast<std::size_t>(*it)].second;
}

// Tries alternative key names in list order. The first one present wins even if its value is
// empty; padrao is used only when none exists.
QString TextoIni::Ler(const QString& nome, std::initializer_list<const char*> chaves, const QString& padrao) const {
    for (const char* c : chaves) {
        const QString chave = QString::fromUtf8(c);
        if (TemChave(nome, chave))
            return Ler(nome, chave);
    }
    return padrao;
}

QString TextoIni::Texto() const {
    QString r;
    for (const Secao& s : secoes_) {
        r += u'[' + s.nome + u']' + kQuebra;
        for (const auto& [chave, valor] : s.chaves)
            r += chave + u'=' + escapar(valor) + kQuebra;
    }
    return r;
}

TextoIni TextoIni::Ler(const QString& texto) {
    TextoIni ini;
    QString atual;
    bool dentro = false;
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    for (const QString& bruta : texto.split(quebra)) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(u';'))
            continue;
        // Tested before looking for '=', so [a=b] is a section header. A repeated header reopens
        // the existing section and adds to it.
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            atual = linha.mid(1, linha.size() - 2).trimmed();
            dentro = true;
            const QString s = atual.toLower();
            if (!ini.indice_.contains(s)) {
                ini.indice_.insert(s, static_cast<int>(ini.secoes_.size()));
                ini.secoes_.push_back(Secao{atual, {}, {}});
            }
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Lines before the first header, or without '=', are ignored rather than rejected.
        if (!dentro || igual < 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        // A key given twice keeps its first value, as a key store answers the first line it finds.
        if (!ini.TemChave(atual, chave))
            ini.Gravar(atual, chave, decodificar(linha.mid(igual + 1).trimmed()));
    }
    return ini;
}

// Appends each non-negative number padded to at least three digits: "det", 1, 12, -1 gives
// det001012. Negative numbers are left out.
QString NomeSecaoIni(const char* nome, int n1, int n2, int n3) {
    QString r = QString::fromUtf8(nome);
    for (int n : {n1, n2, n3})
        if (n >= 0)
            r += QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    return r;
}

// Writes a comma as the decimal mark and no thousands marks. Rounding to 15 digits hides binary
// noise, so 0.1 + 0.2 gives 0,3. Zero, infinities and NaN all give 0.
QString DecimalIni(double valor) {
    if (!std::isfinite(valor) || valor == 0)
        return QStringLiteral("0");
    // 15 significant digits, then written out without an exponent.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", valor);
    const QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(u'e');
    const bool negativo = s.startsWith(u'-');
    QString digitos = s.left(e).remove(u'-').remove(u'.');
    const int expoente = s.mid(e + 1).toInt();
    QString inteira, fracao;
    // The exponent places the comma among the digits. For 1234.5 it is 3, so the first four digits
    // are the integer part, giving 1234,5. For 0.05 it is -2, so one zero goes before the digits,
    // giving 0,05.
    if (expoente >= 0) {
        const int n = expoente + 1;
        if (digitos.size() < n)
            digitos += QString(n - digitos.size(), u'0');
        inteira = digitos.left(n);
        fracao = digitos.mid(n);
    } else {
        inteira = QStringLiteral("0");
        fracao = QString(-expoente - 1, u'0') + digitos;
    }
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    QString r = negativo ? QStringLiteral("-") : QString();
    r += inteira;
    if (!fracao.isEmpty())
        r += u',' + fracao;
    return r;
}

QString DecimalIni(Moeda valor) { return DecimalIni(valor.toDouble()); }

QString DataIni(const DataHora& d) { return d.data().toString(QStringLiteral("dd/MM/yyyy")); }

// Midnight is written as the date alone, which LerDataIni reads back as 00:00. Milliseconds are
// not written.
QString DataHoraIni(const DataHora& d) {
    const QTime h = d.hora();
    if (h.msecsSinceStartOfDay() == 0)
        return DataIni(d);
    return DataIni(d) + u' ' + h.toString(QStringLiteral("HH:mm:ss"));
}

// Accepts comma or point as the decimal mark: 1234,56 is read as 1234.56, while 1.234,56 gives no
// value. Empty text and overflow such as 1e999 also give none.
std::optional<double> LerDecimalIni(const QString& texto) {
    QString s = texto.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    s.replace(u',', u'.');
    // Only a plain number: a second separator (a thousands mark) makes the text no number.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!numero.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Text that is no number and an amount for which deDouble throws out_of_range both yield padrao.
Moeda LerMoedaIni(const QString& texto, Moeda padrao) {
    const auto v = LerDecimalIni(texto);
    if (!v)
        return padrao;
    try {
        return Moeda::deDouble(*v);
    } catch (const std::out_of_range&) {
        return padrao;
    }
}

double LerDoubleIni(const QString& texto, double padrao) { return LerDecimalIni(texto).value_or(padrao); }

namespace {
// Accepts signed decimal or unsigned 0x hex, so 0x1F gives 31. Parsing in 64 bits lets the range
// be checked before narrowing: 0xFFFFFFFF gives no value instead of wrapping to -1.
std::optional<int> inteiro(const QString& texto) {
    const QString s = texto.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        static const QRegularExpression hex(QStringLiteral("^0[xX][0-9A-Fa-f]+$"));
        if (hex.match(s).hasMatch())
            v = s.mid(2).toLongLong(&ok, 16);
    } else {
        static const QRegularExpression dec(QStringLiteral("^[+-]?\\d+$"));
        if (dec.match(s).hasMatch())
            v = s.toLongLong(&ok, 10);
    }
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}
}  // namespace

int LerInteiroIni(const QString& texto, int padrao) { return inteiro(texto).value_or(padrao); }

// Strict counterpart of LerInteiroIni: throws Erro where that one returns its default.
int ConverterInteiroIni(const QString& texto) {
    const auto v = inteiro(texto);
    if (!v)
        erroConversao(texto, "um número inteiro válido");
    return *v;
}

// Empty text or 0 gives a default DataHora. Other text must match the pattern and be a real date
// and time, so 31/02/2024 throws.
DataHora LerDataIni(const QString& texto) {
    const QString s = texto.trimmed();
    if (s.isEmpty() || s == QStringLiteral("0"))
        return {};
    QString t = s;
    t.replace(u'-', u'/');
    static const QRegularExpression forma(QStringLiteral(
        "^(\\d{1,4})/(\\d{1,2})/(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?$"));
    const auto m = forma.match(t);
    if (m.hasMatch()) {
        int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
        int dia = a, ano = c;
        // More than two digits in front means year first, as in 2024-03-05; otherwise the day
        // leads. A final year of one or two digits is windowed: 49 becomes 2049 and 50 becomes
        // 1950.
        if (m.captured(1).size() > 2) {
            ano = a;
            dia = c;
        } else if (m.captured(3).size() <= 2) {
            ano += ano < 50 ? 2000 : 1900;
        }
        const QDate data(ano, b, dia);
        const QTime hora = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                                       m.captured(7).isEmpty() ? 0 : m.captured(7).toInt());
        if (data.isValid() && hora.isValid())
            return DataHora(data.year(), data.month(), data.day(), hora.hour(), hora.minute(), hora.second(),
                            hora.msec());
    }
    erroConversao(s, "uma data válida");
}

QString DecodificarArquivoIni(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode is lazy and runs on conversion to QString, so with auto here hasError would be asked
    // before any decoding.
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    // Accented Windows-1252 text is rarely valid UTF-8, so an error selects this fallback. Plain
    // ASCII reads the same either way.
    return core::deWindows1252(bytes);
}

// A round trip through the code page, giving the text as it stands once stored in that encoding.
QString ParaPaginaIni(const QString& texto) { return core::deWindows1252(core::paraWindows1252(texto)); }

}  // namespace nfe
