#include "sped_conferencia.h"

#include <QFile>
#include <QMap>

namespace teste {

namespace {

// Field kinds: N numeric, X text, D a date, P a date of the period, M month
// and year, then the width.
const QMap<QString, const char*>& campos() {
    static const QMap<QString, const char*> t{
        {"10", "N14 X14 X35 X30 X2 N10 P8 P8 X1 X1 X1"},
        {"11", "X34 N5 X22 X15 N8 X28 N12"},
        {"50", "N14 X14 P8 X2 N2 X3 N6 N4 X1 N13 N13 N13 N13 N13 N4 X1"},
        {"51", "N14 X14 P8 X2 X3 N6 N4 N13 N13 N13 N13 X20 X1"},
        {"53", "N14 X14 P8 X2 N2 X3 N6 N4 X1 N13 N13 N13 X1 X1 X29"},
        {"54", "N14 N2 X3 N6 N4 X3 N3 X14 N11 N12 N12 N12 N12 N12 N4"},
        {"55", "N14 X14 P8 X2 X2 N3 N4 X20 N13 D8 M6 X30"},
        {"60M", "P8 X20 N3 X2 N6 N6 N6 N3 N16 N16 X37"},
        {"60A", "P8 X20 X4 N12 X79"},
        {"60D", "P8 X20 X14 N13 N16 N16 X4 N13 X19"},
        {"60I", "P8 X20 X2 N6 N3 X14 N13 N13 N12 X4 N12 X16"},
        {"60R", "M6 X14 N13 N16 N16 X4 X54"},
        {"61", "X14 X14 P8 N2 X3 X2 N6 N6 N13 N13 N12 N13 N13 N4 X1"},
        {"61R", "M6 X14 N13 N16 N16 N4 X54"},
        {"70", "N14 X14 P8 X2 N2 X1 X2 N6 N4 N13 N14 N14 N14 N14 N1 X1"},
        {"71", "N14 X14 P8 X2 N2 X1 X2 N6 X2 N14 X14 D8 X2 X3 N6 N14 X12"},
        {"74", "D8 X14 N13 N13 X1 N14 X14 X2 X45"},
        {"75", "P8 P8 X14 X8 X53 X6 N5 N4 N5 N13"},
    };
    return t;
}

bool digitos(QStringView t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return !t.isEmpty();
}

QString tipoDaLinha(const QString& linha) {
    const QString dois = linha.left(2);
    if ((dois == QStringLiteral("60") || dois == QStringLiteral("61")) && linha.size() > 2 && linha.at(2).isLetter())
        return linha.left(3);
    return dois;
}

}  // namespace

QString conferirLinhaSintegra(const QString& linha, const QDate& inicio, const QDate& fim) {
    if (linha.size() != 126)
        return QStringLiteral("%1 characters").arg(linha.size());
    for (QChar c : linha)
        if (c.unicode() < 32 || c.unicode() > 126)
            return QStringLiteral("a character outside ASCII");
    const QString tipo = tipoDaLinha(linha);
    if (tipo == QStringLiteral("90")) {
        if (!digitos(QStringView(linha).mid(2, 14)) || !digitos(QStringView(linha).mid(125, 1)))
            return QStringLiteral("90: CNPJ or line count");
        return {};
    }
    const auto it = campos().constFind(tipo);
    if (it == campos().constEnd())
        return QStringLiteral("unknown type ") + tipo;
    qsizetype pos = tipo.size();
    for (const QString& c : QString::fromLatin1(*it).split(u' ')) {
        const int largura = c.mid(1).toInt();
        const QStringView v = QStringView(linha).mid(pos, largura);
        const QChar k = c.at(0);
        if (k != u'X' && !digitos(v))
            return QStringLiteral("%1 at %2: \"%3\" not digits").arg(tipo).arg(pos + 1).arg(v.toString());
        if (k == u'D' || k == u'P') {
            const QDate d = QDate::fromString(v.toString(), QStringLiteral("yyyyMMdd"));
            if (!d.isValid())
                return QStringLiteral("%1 at %2: invalid date").arg(tipo).arg(pos + 1);
            if (k == u'P' && inicio.isValid() && (d < inicio || d > fim))
                return QStringLiteral("%1 at %2: date outside the period").arg(tipo).arg(pos + 1);
        }
        if (k == u'M') {
            const int mes = v.left(2).toInt();
            if (mes < 1 || mes > 12)
                return QStringLiteral("%1 at %2: month").arg(tipo).arg(pos + 1);
        }
        pos += largura;
    }
    if (pos != 126)
        return QStringLiteral("%1: the fields add up to %2").arg(tipo).arg(pos);
    return {};
}

QString conferirArquivoSintegra(const QStringList& linhas, const QDate& inicio, const QDate& fim) {
    if (linhas.size() < 3 || !linhas.first().startsWith(QStringLiteral("10")) || !linhas.last().startsWith(QStringLiteral("90")))
        return QStringLiteral("the file does not open with 10 and close with 90");
    QMap<QString, int> contagem;
    QStringList pares;
    int noventa = 0;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (const QString e = conferirLinhaSintegra(l, inicio, fim); !e.isEmpty())
            return QStringLiteral("line %1: %2").arg(i + 1).arg(e);
        const QString dois = l.left(2);
        if (dois == QStringLiteral("90")) {
            ++noventa;
            if (l.mid(2, 28) != linhas.first().mid(2, 28))
                return QStringLiteral("line %1: 90 without the informant's CNPJ and IE").arg(i + 1);
            for (qsizetype p = 30; p + 10 <= 125 && l.at(p) != u' '; p += 10)
                pares.append(l.mid(p, 10));
        } else {
            if (noventa > 0)
                return QStringLiteral("line %1 after a 90").arg(i + 1);
            if (dois.toInt() >= 50)
                ++contagem[dois];
        }
    }
    QStringList esperados;
    for (auto it = contagem.constBegin(); it != contagem.constEnd(); ++it)
        esperados.append(it.key() + QString::number(it.value()).rightJustified(8, u'0'));
    esperados.append(QStringLiteral("99") + QString::number(linhas.size()).rightJustified(8, u'0'));
    if (pares != esperados)
        return QStringLiteral("90 pairs %1, the file gives %2").arg(pares.join(u' '), esperados.join(u' '));
    for (qsizetype i = linhas.size() - noventa; i < linhas.size(); ++i)
        if (linhas[i].at(125) != QChar(u'0' + noventa))
            return QStringLiteral("line %1: position 126 is not the number of 90 lines").arg(i + 1);
    return {};
}

QStringList lerArquivoSintegra(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    const QByteArray bytes = f.readAll();
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("the last line has no CR LF")};
    QStringList linhas = QString::fromLatin1(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    for (const QString& l : linhas)
        if (l.contains(u'\r') || l.contains(u'\n'))
            return {QStringLiteral("a line break other than CR LF")};
    return linhas;
}

}  // namespace teste
