// The field reader every XML consumer uses: groups by level, fields by kind and attributes, by plain text search.
#include "nfe/leitor.h"

#include "core/erro.h"
#include "nfe/erro.h"
#include "nfe/textos.h"
#include "nfe/valores.h"

#include <QFile>

#include <limits>
#include <optional>

namespace nfe {

namespace {

// Level 0 holds the document and rExtrai fills 1 to 10; the constructor's list, Nivel and
// rExtrai's range check all rest on this one number.
constexpr int kNiveis = 11;

// Characters p..p+n-1 (1-based) read as a number; anything else is a conversion error.
int numero(const QString& c, int p, int n) {
    const QString parte = c.mid(p - 1, n);
    // Near the end of the text mid returns fewer characters, and the length test turns that into
    // an error: numero("2024-1", 6, 2) gets "1" and raises instead of reading month 1.
    bool ok = parte.size() == n;
    int v = 0;
    for (QChar ch : parte) {
        // isDigit also accepts the digits of other scripts, whose code minus '0' is not their
        // value, so the test is narrowed to ASCII.
        if (!ch.isDigit() || ch.unicode() > 127) {
            ok = false;
            break;
        }
        v = v * 10 + (ch.unicode() - u'0');
    }
    if (!ok)
        throw core::ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(parte));
    return v;
}

DataHora montar(int ano, int mes, int dia, int hora, int minuto, int segundo, const QString& c) {
    // QDate and QTime do the range checks, so 31 February, hour 24 or second 60 raise here. The
    // text c serves the message alone.
    const QDate d(ano, mes, dia);
    const QTime t(hora, minuto, segundo);
    if (!d.isValid() || !t.isValid())
        throw core::ErroConversao(QStringLiteral("'%1' não é uma data e hora válida").arg(c));
    return DataHora(ano, mes, dia, hora, minuto, segundo);
}

// The offset that ends an ISO date-time ("-03:00", "+05:30", "Z"), in minutes; none when the text has none.
std::optional<int> fusoDoTexto(const QString& c) {
    if (c.endsWith(u'Z'))
        return 0;
    // 25 is the length of "2024-01-31T10:20:30-03:00"; a shorter text is taken to carry no offset.
    if (c.size() < 25)
        return std::nullopt;
    const QString f = c.right(6);
    if ((f[0] != u'+' && f[0] != u'-') || f[3] != u':')
        return std::nullopt;
    bool okH = false, okM = false;
    const int h = f.mid(1, 2).toInt(&okH);
    const int m = f.mid(4, 2).toInt(&okM);
    if (!okH || !okM || h > 14 || m > 59)
        return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" gives -(3 * 60 + 30) = -210.
    return (f[0] == u'-' ? -1 : 1) * (h * 60 + m);
}

DataHora comFusoDoTexto(const DataHora& d, const QString& c) {
    const std::optional<int> fuso = fusoDoTexto(c);
    return fuso ? d.comFuso(*fuso) : d;
}

DataHora soHora(int hora, int minuto, int segundo, const QString& c) {
    const QTime t(hora, minuto, segundo);
    if (!t.isValid())
        throw core::ErroConversao(QStringLiteral("'%1' não é uma hora válida").arg(c));
    return DataHora::deMilissegundos(t.msecsSinceStartOfDay());
}

// The sign is kept and the number ends at a decimal point, so "-5" reads -5 and "1.5" reads 1.
int inteiro(const QString& c) {
    bool negativo = false;
    qint64 v = 0;
    bool algum = false;
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QChar ch = c[i];
        if (ch == u'.' || ch == u',')
            break;
        if (ch == u'-' && !algum) {
            negativo = true;
            continue;
        }
        // Anything else is skipped, a minus after the first digit included: "1 234" reads 1234 and
        // "5-3" reads 53.
        if (ch.unicode() < u'0' || ch.unicode() > u'9')
            continue;
        algum = true;
        v = v * 10 + (ch.unicode() - u'0');
        // One above the largest int is let through because -2147483648 is valid; the check after
        // the sign sends the positive 2147483648 to 0. Leaving here also keeps v from overflowing
        // on a long run of digits.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negativo)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(v);
}

double decimal(const QString& c) {
    QString t = c;
    // "12,5" reads 12.5, but "1.234,56" turns into "1.234.56", which does not parse and gives 0.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Position of the attribute name from `de` (1-based): "Id=" and "Id" find the same attribute.
int posAtributo(const QString& a, const QString& s, int de) {
    if (a.endsWith(u'='))
        return PosDesde(a, s, de);
    // The form with a blank comes second and finds attributes written as "Id = ...".
    const int p = PosDesde(a + u'=', s, de);
    return p > 0 ? p : PosDesde(a + u' ', s, de);
}

int pos(const QString& sub, const QString& s) { return static_cast<int>(s.indexOf(sub)) + 1; }

// Only the ASCII letters change, so positions in the upper-cased text and the original agree.
QString maiusculasAscii(QString t) {
    // A full upper-casing can turn one character into two, such as ß into SS, and rCampo would
    // then cut Grupo at the wrong place.
    for (QChar& c : t)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return t;
}

}  // namespace

TLeitor::TLeitor() {
    for (int i = 0; i < kNiveis; ++i)
        FNivel.append(QString());
}

QString TLeitor::Nivel(int n) const { return n >= 0 && n < kNiveis ? FNivel[n] : QString(); }

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo) {
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo %1").arg(CaminhoArquivo));
    QString texto;
    const QString conteudo = QString::fromUtf8(f.readAll());
    if (!conteudo.isEmpty()) {
        // Reading in text mode has already turned CR LF into LF. A closing LF leaves an empty last
        // piece, dropped below so that "a\n" counts as one line and not two.
        QStringList linhas = conteudo.split(u'\n');
        if (conteudo.endsWith(u'\n'))
            linhas.removeLast();
        for (const QString& l : linhas)
            texto += l + QStringLiteral("\r\n");
    }
    Arquivo = texto;
    return true;
}

bool TLeitor::CarregarTexto(const QString& Texto) {
    Arquivo = Texto;
    return true;
}

QString TLeitor::rExtrai(int nivel, const QString& TagInicio_, const QString& TagFim_, int item) {
    if (nivel < 1 || nivel >= kNiveis)
        throw Erro(QStringLiteral("Nível de grupo inválido: %1").arg(nivel));
    const QString TagInicio = Aparar(TagInicio_);
    QString TagFim = Aparar(TagFim_);
    if (TagFim.isEmpty())
        TagFim = TagInicio;
    const int L = static_cast<int>(TagFim.size());
    // Level 0 is refreshed on each call, so a change to Arquivo takes effect at the next search.
    FNivel[0] = Arquivo;
    QString T = FNivel[nivel - 1];
    // Cleared before the search: when the group is missing, a following rCampo finds nothing
    // instead of the former group's fields.
    Grupo.clear();
    const QString fecha = QStringLiteral("</") + TagFim + u'>';
    const QString fechaNs = QStringLiteral("</") + TagFim + u':';
    for (int i = 1; i < item; ++i) {
        const int p = pos(fecha, T);
        // p is 1-based and the closing tag is L + 3 characters long, so this offset is the first
        // character after it.
        T = T.mid(p + L + 2);
    }
    int a = pos(fecha, T);
    if (a == 0)
        a = pos(fechaNs, T);
    // Cutting at the first closing tag drops the opening tags of later groups, so the searches
    // below cannot pick one of those.
    T = T.left(a + L + 3);
    // The character after the name is part of the search, so "PIS" does not match "<PISST>".
    int ini = pos(u'<' + TagInicio + u'>', T);
    if (ini == 0)
        ini = pos(u'<' + TagInicio + u' ', T);
    if (ini == 0)
        ini = pos(u'<' + TagInicio + u':', T);
    if (ini == 0)
        return {};
    T = T.mid(ini - 1);
    int b = pos(fecha, T);
    if (b == 0)
        b = pos(fechaNs, T);
    QString r = T.left(b + L + 2);
    while (!r.isEmpty() && r.back().unicode() <= 32)
        r.chop(1);
    FNivel[nivel] = r;
    Grupo = r;
    return r;
}

QVariant TLeitor::rCampo(TpcnTipoCampo Tipo, const QString& TAG, const QString& TAGparada) const {
    const QString T = maiusculasAscii(Aparar(TAG));
    // Positions found in G are applied to Grupo, which makes the tag search ignore case while the
    // value keeps its own.
    const QString G = maiusculasAscii(Grupo);
    const int s = pos(u'<' + T + u'>', G);
    int e = s;
    // A stop tag that is present limits the field to one that opens before it; an absent one
    // limits nothing.
    const QString parada = maiusculasAscii(Aparar(TAGparada));
    if (!parada.isEmpty()) {
        const int p = pos(u'<' + parada + u'>', G);
        if (p > 0)
            e = p;
    }
    QString C;
    if (s > 0 && s <= e) {
        // With "<UF>SP</UF>", s is 1, inicio is 5 and fim is 6, so mid(4, 2) gives "SP".
        const int inicio = s + static_cast<int>(T.size()) + 2;
        const qsizetype fim = G.indexOf(QStringLiteral("</") + T + u'>');
        if (fim >= 0 && fim + 1 >= inicio)
            C = Aparar(Grupo.mid(inicio - 1, fim + 1 - inicio));
    }
    if (Tipo == tcBoolStr || Tipo == tcStrOrig || Tipo == tcNumStr)
        throw Erro(QString::fromUtf8("Tag <") + T + QString::fromUtf8("> com conteúdo inválido. ") + C);
    if (C.isEmpty()) {
        // A missing field and an empty one give the zero of the type a filled one would have, so
        // callers convert the result without testing it.
        switch (Tipo) {
        case tcStr:
        case tcEsp: return QString();
        case tcInt: return 0;
        case tcDe2:
        case tcDe3:
        case tcDe4:
        case tcDe6:
        case tcDe10: return 0.0;
        default: return QVariant::fromValue(DataHora());
        }
    }
    switch (Tipo) {
    case tcStr: return DecodificarTextoXML(C);
    case tcEsp: return C;
    case tcInt: return inteiro(C);
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10: return decimal(C);
    case tcDat: return QVariant::fromValue(montar(numero(C, 1, 4), numero(C, 6, 2), numero(C, 9, 2), 0, 0, 0, C));
    case tcDatHor:
        // A slash selects the day-first form "31/01/2024 10:20:30", with the month at 4 and the
        // year at 7; that form gets no offset.
        if (C.contains(u'/'))
            return QVariant::fromValue(montar(numero(C, 7, 4), numero(C, 4, 2), numero(C, 1, 2), numero(C, 12, 2),
                                              numero(C, 15, 2), numero(C, 18, 2), C));
        return QVariant::fromValue(comFusoDoTexto(
            montar(numero(C, 1, 4), numero(C, 6, 2), numero(C, 9, 2), numero(C, 12, 2), numero(C, 15, 2),
                   numero(C, 18, 2), C),
            C));
    case tcHor: return QVariant::fromValue(soHora(numero(C, 1, 2), numero(C, 4, 2), numero(C, 7, 2), C));
    case tcDatCFe: return QVariant::fromValue(montar(numero(C, 1, 4), numero(C, 5, 2), numero(C, 7, 2), 0, 0, 0, C));
    case tcHorCFe: return QVariant::fromValue(soHora(numero(C, 1, 2), numero(C, 3, 2), numero(C, 5, 2), C));
    case tcDatVcto: return QVariant::fromValue(montar(numero(C, 7, 4), numero(C, 4, 2), numero(C, 1, 2), 0, 0, 0, C));
    case tcDatHorCFe:
        return QVariant::fromValue(montar(numero(C, 1, 4), numero(C, 5, 2), numero(C, 7, 2), numero(C, 9, 2),
                                          numero(C, 11, 2), numero(C, 13, 2), C));
    default: return {};
    }
}

QString TLeitor::rCampoCNPJCPF(const QString& TAGparada) const {
    const QString cnpj = rCampo(tcStr, QStringLiteral("CNPJ"), TAGparada).toString();
    if (!Aparar(cnpj).isEmpty())
        return cnpj;
    return rCampo(tcStr, QStringLiteral("CPF"), TAGparada).toString();
}

QString TLeitor::rAtributo(const QString& Atributo, const QString& Tag) const {
    const QString A = Aparar(Atributo);
    if (A.isEmpty())
        return {};
    const QString Tg = Aparar(Tag);
    const int pt = Tg.isEmpty() ? 0 : pos(Tg, Grupo);
    int pa = posAtributo(A, Grupo, 1);
    // A match before the tag belongs to an earlier element, so the search starts again at the tag.
    // In a processed note this skips the versao of the enclosing element.
    if (pt > 0 && pa < pt)
        pa = posAtributo(A, Grupo, pt);
    if (pa == 0)
        return {};
    QString R = Aparar(Grupo.mid(pa - 1 + A.size()));
    const qsizetype dupla = R.indexOf(u'"'), simples = R.indexOf(u'\'');
    QChar Q;
    if (dupla >= 0 && (simples < 0 || dupla < simples))
        Q = u'"';
    else if (simples >= 0)
        Q = u'\'';
    else
        return {};
    R = Aparar(R.mid(R.indexOf(Q) + 1));
    const qsizetype fim = R.indexOf(Q);
    // Zero means an empty value and -1 a missing closing quote; both give an empty text.
    if (fim <= 0)
        return {};
    return DecodificarTextoXML(R.left(fim));
}

int TLeitor::PosLast(const QString& SubStr, const QString& S) {
    if (SubStr.isEmpty())
        return 0;
    return static_cast<int>(S.lastIndexOf(SubStr)) + 1;
}

}  // namespace nfe
