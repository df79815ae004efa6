/*
 * Turns Windows-style paths into paths on this system. mapearCaminho sorts its input into drive
 * path, native path or relative path, picks the base folder and hands the components to
 * resolverSemCaixa, which checks the disk for their real spelling. Two process-wide strings hold
 * the program folder and the root for drive C:, so a change to either affects later mappings only.
 */
#include "platform/caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {
QString& pastaAplicacao() {
    static QString p;
    return p;
}
QString& pastaRaizC() {
    static QString p;
    return p;
}

// Finds each component in its folder without regard to case; components
// that do not exist yet keep the given spelling.
QString resolverSemCaixa(const QString& base, const QStringList& partes) {
    // An exact spelling wins, and the folder is listed only when that fails. With "BD" on disk,
    // "bd" becomes "BD".
    QString atual = base;
    bool existe = QFileInfo(atual).isDir();
    for (const QString& parte : partes) {
        if (parte.isEmpty() || parte == QLatin1String("."))
            continue;
        QString escolhido = parte;
        if (existe && !QFileInfo::exists(atual + QLatin1Char('/') + parte)) {
            const QStringList entradas = QDir(atual).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entradas)
                if (e.compare(parte, Qt::CaseInsensitive) == 0) {
                    escolhido = e;
                    break;
                }
        }
        // The root folder is special-cased so that "/" plus "x" gives "/x", not "//x".
        atual = (atual == QLatin1String("/") ? QString() : atual) + QLatin1Char('/') + escolhido;
        // Once false this stays false, so the remaining components are appended without touching
        // the disk.
        existe = existe && QFileInfo(atual).isDir();
    }
    return atual;
}
}  // namespace

// The first call fixes the value. Without an application object at that moment, the current folder
// is kept until definirDiretorioAplicacao is called.
QString sDiretorioAplicacao() {
    if (pastaAplicacao().isEmpty())
        pastaAplicacao() = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return pastaAplicacao();
}

QString arquivoDoPrograma() {
    // where QCoreApplication finds it on Linux; read once, safe from any thread
    static const QString arquivo = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (arquivo.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return arquivo;
}

// An empty argument means the current folder here, whereas definirRaizC treats it as a return to
// the default.
void definirDiretorioAplicacao(const QString& pasta) { pastaAplicacao() = QDir(pasta).absolutePath(); }

QString raizC() {
    if (pastaRaizC().isEmpty())
        return sDiretorioAplicacao() + QStringLiteral("/C");
    return pastaRaizC();
}

void definirRaizC(const QString& pasta) { pastaRaizC() = pasta.isEmpty() ? QString() : QDir(pasta).absolutePath(); }

QString mapearCaminho(const QString& caminho) {
    QString c = caminho.trimmed();
    if (c.isEmpty())
        return c;
    const bool comUnidade = c.size() >= 2 && c[0].isLetter() && c[1] == QLatin1Char(':');
    if (comUnidade) {
        const QChar unidade = c[0].toUpper();
        QString base = raizC();
        // Other drives are siblings of the C root: with "/opt/app/C", drive D: becomes
        // "/opt/app/D".
        if (unidade != QLatin1Char('C'))
            base = QFileInfo(base).path() + QLatin1Char('/') + unidade;
        c = c.mid(2);
        c.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return resolverSemCaixa(base, c.split(QLatin1Char('/')));
    }
    // Tested before backslashes are converted, so "\ini\com.ini" is not taken as native and lands
    // under the program folder.
    if (c.startsWith(QLatin1Char('/')))
        return c;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolverSemCaixa(sDiretorioAplicacao(), c.split(QLatin1Char('/')));
}

}  // namespace platform
