// Listing and unpacking archives with 7-Zip.
#include "platform/descompactar.h"

#include <QDir>
#include <QProcess>

namespace platform {

namespace {

// The bare default name is looked up through PATH; definirPrograma7z can replace it with a full
// path.
QString& programaDefinido() {
    static QString p = QStringLiteral("7zz");
    return p;
}

// Runs 7-Zip to its end and returns what it printed. The text in falha takes the archive, the exit
// code and the reason as %1, %2 and %3, so compactar can supply its own wording.
QByteArray rodar7z(const QStringList& argumentos, const QString& arquivo,
                   const QString& falha = QStringLiteral("O 7-Zip não conseguiu abrir %1 (código %2). %3")) {
    QProcess p;
    // Error messages must arrive in the same output, because the reason is searched for there.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa7z(), argumentos);
    if (!p.waitForStarted(10000))
        throw ErroDescompactar(QStringLiteral("Não foi possível executar %1: %2").arg(programa7z(), p.errorString()));
    // Only the start is limited to 10 seconds. The run itself has no limit, as large archives can
    // take long, and the calling thread blocks meanwhile.
    p.waitForFinished(-1);
    const QByteArray saida = p.readAll();
    // Any non-zero code is a failure, including 7-Zip's code 1 for warnings.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString motivo;
        for (const QByteArray& l : saida.split('\n'))
            if (l.contains("ERROR") || l.contains("Error"))
                motivo += QString::fromUtf8(l).trimmed() + QLatin1Char(' ');
        throw ErroDescompactar(QString(falha)
                                   .arg(QDir::toNativeSeparators(arquivo))
                                   .arg(p.exitCode())
                                   .arg(motivo.trimmed())
                                   .trimmed());
    }
    return saida;
}

}  // namespace

QString programa7z() { return programaDefinido(); }
void definirPrograma7z(const QString& programa) { programaDefinido() = programa; }

// The "--" ends the switches, so an archive whose name begins with "-" is still read as a name.
QStringList entradasArquivo(const QString& arquivo) {
    // -slt: one "Path = " line per entry after the "----------" line
    const QByteArray saida =
        rodar7z({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), QStringLiteral("--"), arquivo}, arquivo);
    QStringList nomes;
    for (const QByteArray& linha : saida.split('\n')) {
        // The prefix "Path = " is 7 characters long; the carriage return of a CRLF line is removed
        // as well.
        if (linha.startsWith("Path = "))
            nomes << QString::fromUtf8(linha.mid(7)).remove(QLatin1Char('\r'));
    }
    return nomes;
}

bool entradaSegura(const QString& nome) {
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n.at(1) == QLatin1Char(':')))
        return false;
    // Whole components are compared, so "a/../b" is refused while "a..b" is accepted.
    for (const QString& parte : n.split(QLatin1Char('/')))
        if (parte == QLatin1String(".."))
            return false;
    return true;
}

// All names are checked before extraction starts, so a refused archive writes nothing.
void descompactar(const QString& arquivo, const QString& pasta) {
    const QStringList entradas = entradasArquivo(arquivo);
    for (const QString& e : entradas)
        if (!entradaSegura(e))
            throw ErroDescompactar(QStringLiteral("O arquivo %1 foi recusado: a entrada \"%2\" sairia da pasta de destino.")
                                       .arg(QDir::toNativeSeparators(arquivo), e));
    // The folder is joined to -o without a space, as 7-Zip requires. -y answers its questions,
    // since nobody is at the prompt.
    rodar7z({QStringLiteral("x"), QStringLiteral("-aoa"), QStringLiteral("-y"), QStringLiteral("-o") + pasta,
             QStringLiteral("--"), arquivo},
            arquivo);
}

void compactar(const QString& arquivo, const QStringList& caminhos) {
    // -tzip sets the format regardless of the archive's extension.
    QStringList argumentos{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-y"), QStringLiteral("--"), arquivo};
    argumentos += caminhos;
    rodar7z(argumentos, arquivo, QStringLiteral("O 7-Zip não conseguiu gravar %1 (código %2). %3"));
}

}  // namespace platform
