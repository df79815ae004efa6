/*
 * Reads version marks out of program files, reports the computer's name and address, and starts
 * programs or opens documents. versaoPrograma and VersaoExe share one parser, so this program's
 * version and another file's come out in the same normalised form. Documents go through the
 * replaceable opener held by abridor(), and Exec_File turns the numeric outcome of
 * abrirPeloDesktop into words with mensagemExecFile. Detached starts tell only whether a process
 * began; waiting in WinExecAndWait is the one path that sees an exit code.
 */
#include "core/processos.h"

#include "core/dialogos.h"
#include "gerado/versao.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace core {

namespace {

// The version every program file of the system carries, found by VersaoExe
// in the file itself (the stand-in for a version resource).
[[gnu::used]] constexpr char kMarcaVersao[] = "OMBRISA-VERSAO:" OMBRISA_VERSAO;
// Must equal the length of the text before the version in kMarcaVersao: versaoPrograma skips this
// many characters, and VersaoExe both searches for them and skips them.
constexpr qsizetype kTamPrefixo = 15;  // "OMBRISA-VERSAO:"

// Four parts of 16 bits each, as a version resource holds them.
QString formatarVersao(const QByteArray& texto) {
    // Anchored only at the start, so whatever follows the fourth number is ignored; VersaoExe
    // relies on this when it passes a slice with other bytes behind the version. At most five
    // digits per part keep toInt within range.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})"));
    const auto m = re.match(QString::fromLatin1(texto));
    if (!m.hasMatch())
        return {};
    QStringList partes;
    for (int i = 1; i <= 4; ++i) {
        const int v = m.captured(i).toInt();
        if (v > 0xFFFF)
            return {};
        partes << QString::number(v);
    }
    return partes.join(QLatin1Char('.'));
}

// Handed out by reference, so definirAbridorArquivos replaces the value that later openings read.
QString& abridor() {
    static QString a = QStringLiteral("xdg-open");
    return a;
}

// What Windows' shell answered, in the codes the messages below use: above
// 32 it opened; 2 not found; 31 nothing to open it with.
int abrirPeloDesktop(const QString& arquivo) {
    // Tested here because startDetached tells only whether the opener itself started; what the
    // opener then makes of the file is not seen.
    if (!QFileInfo::exists(arquivo))
        return 2;
    return QProcess::startDetached(abridor(), {arquivo}) ? 33 : 31;
}

}  // namespace

// The copy runs from behind the prefix to the terminating NUL, so the parser sees the version
// alone.
QString versaoPrograma() { return formatarVersao(QByteArray(kMarcaVersao + kTamPrefixo)); }

// Maps the file rather than reading it whole, and takes the first mark that is followed by a valid
// version.
QString VersaoExe(const QString& Filename) {
    QFile f(Filename);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return {};
    const uchar* mapa = f.map(0, f.size());
    if (!mapa)
        return {};
    const QByteArrayView dados(reinterpret_cast<const char*>(mapa), f.size());
    const QByteArrayView prefixo(kMarcaVersao, kTamPrefixo);
    QString versao;
    // The prefix can also stand in a file without a version behind it. Such a hit parses to an
    // empty text, and the search resumes one byte further on.
    for (qsizetype i = dados.indexOf(prefixo); i >= 0 && versao.isEmpty(); i = dados.indexOf(prefixo, i + 1)) {
        const qsizetype inicio = i + kTamPrefixo;
        // Four parts of five digits and three dots need at most 23 characters, so 24 are enough;
        // the minimum keeps the slice inside the mapping when a mark lies near the end of the
        // file.
        versao = formatarVersao(dados.sliced(inicio, std::min<qsizetype>(24, dados.size() - inicio)).toByteArray());
    }
    f.unmap(const_cast<uchar*>(mapa));
    return versao;
}

QString NomeComputador() { return QSysInfo::machineHostName(); }

QString GetIP() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0)
        return {};
    QString ip;
    // The loop ends through its condition instead of a return, so the list is freed on the way out
    // in either case.
    for (ifaddrs* a = lista; a && ip.isEmpty(); a = a->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);  // network order
        ip = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    }
    freeifaddrs(lista);
    return ip;
}

QString UnidadeDoSistema() { return QStringLiteral("/"); }

// The order decides: an executable file runs directly, anything else that exists (a folder too)
// goes to the opener with the parameters behind its path, and only a name that is no existing path
// is left to the PATH search.
bool ExecutePrograma(const QString& Nome, const QStringList& Parametros) {
    const QFileInfo info(Nome);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(Nome, Parametros);
    if (info.exists())
        return QProcess::startDetached(abridor(), QStringList{Nome} + Parametros);
    return QProcess::startDetached(Nome, Parametros);  // a program found on the PATH
}

// Without Wait codigoSaida is left untouched, since the detached process is no longer followed.
bool WinExecAndWait(const QString& programa, const QStringList& argumentos, bool Wait, int* codigoSaida) {
    if (!Wait)
        return QProcess::startDetached(programa, argumentos);
    QProcess p;
    // The child uses this process's own output and input, so nothing gathers in QProcess buffers
    // during the wait and a console program can still be answered.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start(programa, argumentos);
    if (!p.waitForStarted(-1))
        return false;
    p.waitForFinished(-1);
    // exitCode means something only after a normal exit, hence the separate -1. The true below
    // says that the program ran, not that it succeeded.
    if (codigoSaida)
        *codigoSaida = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

// Exec_File itself produces only 2, 31 and 33. The 33 of a successful opening falls to the
// default, and the empty text is what keeps Exec_File silent.
QString mensagemExecFile(int codigo, const QString& File_Path) {
    switch (codigo) {
    case 0: return QStringLiteral("Erro: Não há memória sufiente para executar o arquivo - ") + File_Path;
    case 2:
    case 3: return QStringLiteral("Erro: Arquivo não encontrado em - ") + File_Path;
    case 5: return QStringLiteral("Erro: O Sistema Operacional negou o acesso ao arquivo - ") + File_Path;
    case 8: return QStringLiteral("Erro: Não há memória sufiente para completar a operação.");
    case 11: return QStringLiteral("Erro: Arquivo .EXE inválido (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("Erro: Violação de Compartilhamento.");
    case 27: return QStringLiteral("Erro: Associação de tipo de arquivo incompatível ou inválida.");
    case 28: return QStringLiteral("Erro: Time de execução da transação DDE");
    case 29: return QStringLiteral("Erro: A Transação DDE falhou.");
    case 30: return QStringLiteral("Erro: Transação DDE não pode ser completada devido a execução de outras transações.");
    case 31: return QStringLiteral("Erro: Não há aplicativo associado ao tipo de arquivo especificado.");
    case 32: return QStringLiteral("Erro: Dll especificada não foi encontrada.");
    default: return {};
    }
}

void Exec_File(const QString& File_Path, QString* escolhido_) {
    // Starting at "not found" covers the paths that open nothing: a declined search or a chooser
    // left without a file still ends in the message for code 2.
    int codigo = 2;
    try {
        if (QFileInfo::exists(File_Path)) {
            codigo = abrirPeloDesktop(File_Path);
        } else if (dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Não foi possível encontrar o arquivo - ") + QLatin1Char('\r') +
                                           File_Path + QStringLiteral("\r\r") +
                                           QStringLiteral("Deseja Localizar o Arquivo?"),
                                       true, IconePergunta::Informacao)) {
            const auto escolhido = dialogos().escolherArquivo(QStringLiteral("Localizando Arquivo..."), QString(),
                                                              false, platform::sDiretorioAplicacao());
            if (escolhido) {
                // Handed out before the opening is tried, so the caller learns the chosen file
                // even when the opener does not start.
                if (escolhido_)
                    *escolhido_ = *escolhido;
                codigo = abrirPeloDesktop(*escolhido);
            }
        }
    } catch (const std::exception&) {
        dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Erro no processo de execução do arquivo de Ajuda"));
    }
    const QString mensagem = mensagemExecFile(codigo, File_Path);
    if (!mensagem.trimmed().isEmpty())
        dialogos().informacao(QStringLiteral("Ombrisa Sistemas"), mensagem);
}

QString abridorArquivos() { return abridor(); }

void definirAbridorArquivos(const QString& programa) { abridor() = programa; }

void FechePrograma(const QString&) {}

}  // namespace core
