// Raw prints to files, devices and spooler queues.
#include "platform/impressora_bruta.h"

#include "platform/caminhos.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace platform {

namespace {

// A port name must be the whole text, with a single digit after LPT or COM and an optional colon,
// so "LPT1/x" is no port. A network printer is known by its two leading backslashes alone.
bool ehPortaWindows(const QString& p)
{
    static const QRegularExpression porta(QStringLiteral("^(LPT\\d|COM\\d|PRN):?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return porta.match(p).hasMatch() || p.startsWith(QLatin1String("\\\\"));
}

// Reads the file afresh on each call and returns the target of the first line that matches. A file
// that cannot be opened, a name not listed and a name with nothing after its '=' give the same
// empty text, which resolverDestino turns into one error.
QString destinoConfigurado(const QString& porta)
{
    QFile f(mapearCaminho(QStringLiteral("ini/portas.ini")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        const int igual = int(linha.indexOf(QLatin1Char('=')));
        // The test drops lines without '=' (-1) as well as lines with no name before it (0).
        if (igual <= 0 || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#'))) continue;
        QString nome = linha.left(igual).trimmed();
        // The colon goes from both sides, so "LPT1:" finds a line "LPT1=..." and the reverse.
        if (nome.endsWith(QLatin1Char(':'))) nome.chop(1);
        QString procurado = porta.trimmed();
        if (procurado.endsWith(QLatin1Char(':'))) procurado.chop(1);
        if (nome.compare(procurado, Qt::CaseInsensitive) == 0) return linha.mid(igual + 1).trimmed();
    }
    return {};
}

}  // namespace

DestinoBruto resolverDestino(const QString& porta)
{
    QString alvo = porta.trimmed();
    if (alvo.isEmpty()) throw ErroImpressora(QStringLiteral("Nenhuma impressora configurada."));
    if (ehPortaWindows(alvo)) {
        const QString configurado = destinoConfigurado(alvo);
        if (configurado.isEmpty())
            throw ErroImpressora(QStringLiteral("A porta de impressora %1 não está configurada em ini/portas.ini.")
                                     .arg(alvo));
        // The target replaces the port name once and is not looked up again.
        alvo = configurado;
    }
    if (alvo.startsWith(QLatin1String("fila:"), Qt::CaseInsensitive)) {
        const QString fila = alvo.mid(5).trimmed();
        // An empty name fails here too, since the pattern needs at least one character.
        static const QRegularExpression nomeFila(QStringLiteral("^[A-Za-z0-9_.@-]+$"));
        if (!nomeFila.match(fila).hasMatch())
            throw ErroImpressora(QStringLiteral("Nome de fila de impressão inválido: ") + fila);
        return {DestinoBruto::Tipo::Fila, fila};
    }
    if (alvo.startsWith(QLatin1String("/dev/"))) return {DestinoBruto::Tipo::Dispositivo, alvo};
    return {DestinoBruto::Tipo::Arquivo, mapearCaminho(alvo)};
}

void imprimirBruto(const QString& porta, const QByteArray& bytes)
{
    imprimirBruto(resolverDestino(porta), bytes);
}

void imprimirBruto(const DestinoBruto& destino, const QByteArray& bytes)
{
    if (destino.tipo == DestinoBruto::Tipo::Fila) {
        QProcess lp;
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), destino.alvo, QStringLiteral("-o"), QStringLiteral("raw")});
        if (!lp.waitForStarted(10000))
            throw ErroImpressora(QStringLiteral("Não foi possível chamar o lp para a fila ") + destino.alvo);
        lp.write(bytes);
        // lp reads its input to the end, so without closing the channel it would wait for more and
        // the wait below would run out.
        lp.closeWriteChannel();
        if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            throw ErroImpressora(QStringLiteral("Falha ao imprimir na fila %1: %2")
                                     .arg(destino.alvo, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
        return;
    }
    QFile f(destino.alvo);
    const auto modo = destino.tipo == DestinoBruto::Tipo::Arquivo ? QIODevice::WriteOnly | QIODevice::Truncate
                                                                   : QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (!f.open(modo))
        throw ErroImpressora(QStringLiteral("Não foi possível abrir a impressora %1: %2").arg(destino.alvo, f.errorString()));
    // A short write counts as a failure. The flush brings out errors on bytes still held in
    // QFile's buffer, which would go unreported when the file closes itself.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw ErroImpressora(QStringLiteral("Falha ao enviar à impressora %1: %2").arg(destino.alvo, f.errorString()));
}

}  // namespace platform
