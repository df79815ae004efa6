// Text rules of the fiscal documents: XML field texts, entity decoding, fixed-width numbers and small text tests.
#include "nfe/textos.h"

#include "core/codigo_pagina.h"

namespace nfe {

namespace {

// Bytes 192 to 255 of Windows-1252; note 215 "x", 216 and 248 the digit zero, 222 and 254 "b".
constexpr char kSemAcento[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
static_assert(sizeof kSemAcento == 65);

bool ehHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString passarPeloCodigoDePagina(const QString& texto) { return core::deWindows1252(core::paraWindows1252(texto)); }

// º and ° are no accents, and the schema's texts take them: the accent rule leaves them as they are.
QString retirarAcentosGuardandoOrdinais(const QString& texto) {
    QString r, trecho;
    for (QChar c : texto) {
        if (c == u'\u00BA' || c == u'\u00B0') {
            r += RetirarAcentos(trecho) + c;
            trecho.clear();
        } else {
            trecho += c;
        }
    }
    return r + RetirarAcentos(trecho);
}

// The schema's texts hold only the blank and the characters from "!" to "ÿ": a tab, another control, a
// character Windows-1252 adds to Latin-1 (€, curly quotes, the ellipsis) or one outside both becomes a
// blank. Line breaks stay for the caller's line rule.
QString somenteLatin1(const QString& texto) {
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if ((u < 32 && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F) || u > 0xFF)
            c = u' ';
    }
    return r;
}

}  // namespace

QString Aparar(const QString& texto) {
    qsizetype i = 0, f = texto.size();
    while (i < f && texto[i].unicode() <= 32)
        ++i;
    while (f > i && texto[f - 1].unicode() <= 32)
        --f;
    return texto.mid(i, f - i);
}

QString RetirarAcentos(const QString& texto) {
    QByteArray b = core::paraWindows1252(texto.normalized(QString::NormalizationForm_C));
    for (char& c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 192)
            c = kSemAcento[u - 192];
        else if (!(u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126)))
            c = ' ';
    }
    return QString::fromLatin1(b);
}

QString EscaparXML(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 16);
    for (QChar c : texto) {
        switch (c.unicode()) {
        case u'&': r += u"&amp;"; break;
        case u'<': r += u"&lt;"; break;
        case u'>': r += u"&gt;"; break;
        case u'"': r += u"&quot;"; break;
        case u'\'': r += u"&#39;"; break;
        default: r += (c.unicode() < 32 && c != u'\t' && c != u'\n' && c != u'\r') ? QChar(u' ') : c;
        }
    }
    return r;
}

QString TratarTextoXML(bool retirarEspacos, const QString& texto, bool retirarAcentos, bool substituirQuebrasLinha,
                       const QString& quebraLinha) {
    // A text typed or pasted with combining accents ("e" + U+0301) is composed first: the code page has "é",
    // not the lone accent, which would become "?".
    const QString composto = texto.normalized(QString::NormalizationForm_C);
    QString r = EscaparXML(somenteLatin1(
        passarPeloCodigoDePagina(retirarAcentos ? retirarAcentosGuardandoOrdinais(composto) : composto)));
    if (retirarEspacos)
        while (r.contains(QStringLiteral("  ")))
            r.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (substituirQuebrasLinha && !Aparar(r).isEmpty()) {
        r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        r.replace(u'\r', u'\n');
        if (quebraLinha != u"\n")
            r.replace(u'\n', quebraLinha);
    }
    return Aparar(r);
}

// One pass from left to right: a decoded "&" never starts another reference, so "&amp;lt;" stays "&lt;".
QString DecodificarTextoXML(const QString& texto) {
    static const struct {
        const char16_t* entidade;
        char16_t caractere;
    } kNomeadas[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&#39;", u'\''}};
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        if (texto[i] != u'&') {
            r += texto[i++];
            continue;
        }
        bool feito = false;
        for (const auto& e : kNomeadas) {
            const QStringView ent(e.entidade);
            if (QStringView(texto).mid(i).startsWith(ent)) {
                r += QChar(e.caractere);
                i += ent.size();
                feito = true;
                break;
            }
        }
        if (feito)
            continue;
        const qsizetype fim = QStringView(texto).mid(i).startsWith(u"&#x") ? texto.indexOf(u';', i + 3) : -1;
        if (fim < 0) {
            r += texto[i++];
            continue;
        }
        // The reference's digits are byte values, two at a time, read as Windows-1252; a last odd digit is dropped.
        const QString digitos = texto.mid(i + 3, fim - i - 3);
        bool legivel = true;
        for (QChar c : digitos)
            legivel = legivel && ehHex(c);
        if (legivel) {
            QByteArray bytes;
            for (qsizetype k = 0; k + 1 < digitos.size(); k += 2)
                bytes.append(static_cast<char>(digitos.mid(k, 2).toInt(nullptr, 16)));
            r += core::deWindows1252(bytes);
        } else {
            r += digitos;
        }
        i = fim + 1;
    }
    return Aparar(r);
}

QString DataHoraISO(const DataHora& momento) {
    return momento.momento().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString NumeroComZeros(qint64 numero, int largura) {
    if (largura <= 0)
        return {};
    return (QString(largura, u'0') + QString::number(numero)).right(largura);
}

QString AjustarNro(bool ajustar, const QString& nro) {
    const QString t = Aparar(nro);
    if (ajustar && TextoNumerico(t)) {
        if (t.size() == 1)
            return QStringLiteral("00") + t;
        if (t.size() == 2)
            return QStringLiteral("0") + t;
    }
    return t;
}

bool TextoNumerico(const QString& texto) {
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool TagIniciaComItem(const QString& tag, const QString& lista) {
    const QString alvo = u'|' + tag;
    for (const QString& item : lista.split(u'|'))
        if (!item.isEmpty() && alvo.contains(u'|' + item))
            return true;
    return false;
}

int PosDesde(const QString& procurado, const QString& texto, int inicio) {
    if (inicio < 1 || procurado.isEmpty())
        return 0;
    return static_cast<int>(texto.indexOf(procurado, inicio - 1)) + 1;
}

}  // namespace nfe
