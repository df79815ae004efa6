// The program update from the update server and its worker thread.
#include "core/atualizacao_programa.h"

#include "core/atualizacao.h"
#include "core/erro.h"
#include "core/logs.h"
#include "platform/descompactar.h"
#include "platform/ftp.h"
#include "platform/mascara.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

const QString kRaizServidor = QStringLiteral("/Downloads/atualizacao/");
const QString kBancoNovo = QStringLiteral("BANCONOVO.zip");
const QString kAssinatura = QStringLiteral(".sig");

// Blank or non-numeric port text becomes 0 and falls back to 21, while " s " still selects passive
// mode. The proxy fields are filled for the HTTP tunnel alone; with any other type they keep their
// defaults.
platform::ParametrosFtp parametrosFtp(const ConfigFtp& c) {
    platform::ParametrosFtp p;
    p.host = c.ftp.trimmed();
    p.porta = c.port.trimmed().toInt();
    if (p.porta <= 0)
        p.porta = 21;
    p.usuario = c.usuario;
    p.senha = c.senha;
    p.passivo = c.passivo.trimmed().toUpper() == QLatin1String("S");
    p.exigirTls = c.exigirTls;
    if (c.proxyTipo == QLatin1String("fpcmHttpProxyWithFtp")) {
        p.proxyHost = c.proxyHost.trimmed();
        p.proxyPorta = c.proxyPort.trimmed().toInt();
        p.proxyUsuario = c.proxyUserName;
        p.proxySenha = c.proxyPassword;
    }
    return p;
}

}  // namespace

// Checks run from the password to the proxy, and the first problem found is the one the user sees.
// An empty proxy type counts as "fpcmNone". The type is compared untrimmed and with exact case, as
// parametrosFtp does, so both agree on when the tunnel is used.
void validarConfigFtp(const ConfigFtp& c) {
    if (c.senhaIlegivel)
        throw Erro(QStringLiteral("A senha gravada em ini\\FTPConfig.ini não pôde ser lida nesta estação (foi protegida "
                                  "com outra chave ou está danificada).\nInforme novamente as senhas na aba FTP das "
                                  "Configurações antes de atualizar."));
    if (c.ftp.trimmed().isEmpty())
        throw Erro(QStringLiteral("O servidor de atualização não está configurado.\nInforme-o na aba FTP das Configurações."));
    const QString tipo = c.proxyTipo.isEmpty() ? QStringLiteral("fpcmNone") : c.proxyTipo;
    if (tipo != QLatin1String("fpcmNone") && tipo != QLatin1String("fpcmHttpProxyWithFtp"))
        throw Erro(QStringLiteral("O tipo de proxy \"%1\" não é aceito pela atualização.\nUse \"fpcmNone\" (sem proxy) ou "
                                  "\"fpcmHttpProxyWithFtp\" (proxy HTTP) na aba FTP das Configurações.")
                       .arg(tipo));
    if (tipo == QLatin1String("fpcmHttpProxyWithFtp") && c.proxyHost.trimmed().isEmpty())
        throw Erro(QStringLiteral("O proxy HTTP escolhido não tem endereço.\nInforme o Host do proxy na aba FTP das "
                                  "Configurações."));
}

TextosProgresso textosProgresso(qint64 recebidos, qint64 tamanho) {
    TextosProgresso t;
    // Whole kilobytes, rounded down: 512000 of 2048000 bytes give 500 of 2000 KB and 25 percent.
    // With 300 of 600 bytes both figures are 0 KB, so the bytes supply the 50 percent. A size of 0
    // gives 0 percent instead of a division by zero.
    const qint64 kb = recebidos / 1024;
    const qint64 totalKb = tamanho / 1024;
    t.posicao = int(kb);
    // a file under 1 KB has a total of 0 KB: its percentage comes from the bytes
    const double pct = totalKb > 0 ? double(kb) * 100.0 / double(totalKb)
                                   : (tamanho > 0 ? double(recebidos) * 100.0 / double(tamanho) : 0.0);
    t.porcentagem = platform::formatarMascara(pct, QStringLiteral("##0")) + QLatin1Char('%');
    t.transferidos = QStringLiteral("%1 KB de %2 KB")
                         .arg(platform::formatarMascara(double(kb), QStringLiteral("##,###,##0")),
                              platform::formatarMascara(double(totalKb), QStringLiteral("##,###,##0")));
    return t;
}

AtualizadorPrograma::AtualizadorPrograma(ConfigFtp config, QString pastaPrograma, QString arquivoPrograma,
                                         QString chavePublica)
    : config_(std::move(config)),
      pasta_(std::move(pastaPrograma)),
      arquivoPrograma_(std::move(arquivoPrograma)),
      chave_(std::move(chavePublica)) {}

// Drops the last extension only, so "a.b.exe" gives "a.b". The result also names the program's
// folder on the server and its zip archive, so renaming the program file changes what is looked
// for there.
QString AtualizadorPrograma::nomePrograma() const { return QFileInfo(arquivoPrograma_).completeBaseName(); }

QString AtualizadorPrograma::arquivoLog() const { return pasta_ + QStringLiteral("/logUpdate.txt"); }

void AtualizadorPrograma::log(const QString& texto) {
    try {
        gravarLogTexto(arquivoLog(), texto);
    } catch (const std::exception&) {
        // an unwritable log does not stop the update
    }
}

// The window is told when a callback is set; registrar decides whether the text also goes to the
// log.
void AtualizadorPrograma::status(const QString& texto, bool registrar) {
    if (avisos_.status)
        avisos_.status(texto);
    if (registrar)
        log(texto);
}

// Failures come back at three levels: erroConexao when no connection was made, erro when an
// exception cut the pass short, and falhas for single files, after which the pass goes on. What r
// had gathered before an exception is kept.
ResultadoSincronizacao AtualizadorPrograma::executar() {
    ResultadoSincronizacao r;
    status(QStringLiteral("Verificando atualizações...."), true);
    // Stands outside the try blocks, so a bad configuration leaves this method as an exception
    // before any connection; TThreadConnection::run turns it into resultado.erro.
    validarConfigFtp(config_);

    std::unique_ptr<platform::ClienteFtp> ftp;
    try {
        status(QStringLiteral("Conectando.."), false);
        ftp = std::make_unique<platform::ClienteFtp>(parametrosFtp(config_));
        ftp->conectar();
        status(QStringLiteral("Conectado ao Servidor FTP! Aguarde.."), false);
    } catch (const platform::ErroFtp& e) {
        r.erroConexao = e.texto();
        log(QStringLiteral("Erro ao acessar o servidor de atualização: ") + e.texto());
        status(QString(), false);
        return r;
    }

    const QString nome = nomePrograma();
    try {
        log(QStringLiteral("Atualizando arquivos na Raiz."));
        // The local folder is passed with its final slash and the server folder without one,
        // because sincronizarPasta appends names directly to the first and adds a slash to the
        // second. The true allows the running program to be moved aside, which applies to this
        // folder alone.
        sincronizarPasta(*ftp, kRaizServidor + nome, pasta_ + QLatin1Char('/'), true, r);
        log(QStringLiteral("Atualizado arquivos na Raiz."));

        log(QStringLiteral("Atualizando arquivos de suporte."));
        const QString ferramentas = pasta_ + QStringLiteral("/Ferramentas/");
        QDir().mkpath(ferramentas);
        sincronizarPasta(*ftp, kRaizServidor + QStringLiteral("Ferramentas"), ferramentas, false, r);
        log(QStringLiteral("Atualizado arquivos de suporte."));

        log(QStringLiteral("Atualizando arquivos de banco de dados."));
        const QString bdUpdate = pasta_ + QStringLiteral("/BD/Update/");
        QDir d(bdUpdate);
        // An empty folder is removed and made afresh. One that holds anything, hidden files
        // included, is kept, because the dates of its files decide what is downloaded again.
        if (d.exists() && d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            d.removeRecursively();
        QDir().mkpath(bdUpdate);
        sincronizarPasta(*ftp, kRaizServidor + nome + QStringLiteral("/BD/Update"), bdUpdate, false, r);
        log(QStringLiteral("Atualizado arquivos de banco de dados."));
    } catch (const std::exception& e) {
        // The program's own exceptions carry the user's text in texto(); what() serves for the
        // others.
        if (const auto* f = dynamic_cast<const platform::ErroFtp*>(&e))
            r.erro = f->texto();
        else if (const auto* c = dynamic_cast<const Erro*>(&e))
            r.erro = c->texto();
        else
            r.erro = QString::fromUtf8(e.what());
        log(QStringLiteral("Erro na Atualização: ") + r.erro);
    }
    status(QStringLiteral("Desconectando.."), false);
    // Destroys the FTP client before the database update, so it is not kept alive while that runs.
    ftp.reset();
    status(QStringLiteral("Desconectado!"), false);
    status(QString(), false);

    // Failures of single files do not hold the database update back, but an aborted pass or a stop
    // request does.
    if (r.erro.isEmpty() && r.precisaAtualizarBanco && !parar_) {
        log(QStringLiteral("Atualizando a estrutura do banco de dados."));
        // Without a callback nobody can run the update, so it is reported as not done.
        const bool ok = avisos_.atualizarBanco ? avisos_.atualizarBanco() : false;
        if (!ok) {
            r.falhas << QStringLiteral("A estrutura do banco de dados não foi atualizada.");
            log(r.falhas.last());
        }
    }
    return r;
}

// Works in two steps: first every name is compared by date and the outdated ones are collected,
// then these are installed one by one. The stop request is looked at before each name and each
// download, and the method then returns without an error.
void AtualizadorPrograma::sincronizarPasta(platform::ClienteFtp& ftp, const QString& pastaServidor,
                                           const QString& pastaLocal, bool regraPrograma, ResultadoSincronizacao& r) {
    const QStringList nomes = ftp.listar(pastaServidor);
    // Sent after the listing too, before any transfer has begun, so a receiver must accept it
    // without a preceding inicioTransferencia.
    if (avisos_.fimTransferencia)
        avisos_.fimTransferencia();

    struct Baixar {
        QString nome;
        QDateTime data;
    };
    QList<Baixar> slBaixar;
    for (const QString& nome : nomes) {
        if (parar_)
            return;
        // a signature travels with the file it signs
        if (nome.endsWith(kAssinatura, Qt::CaseInsensitive))
            continue;
        const QString sArqLocal = pastaLocal + nome;
        status(QStringLiteral("Verificando: ") + QDir::toNativeSeparators(sArqLocal), true);
        const QDateTime ftpDataHora = ftp.dataModificacao(pastaServidor + QLatin1Char('/') + nome);
        if (!ftpDataHora.isValid())
            continue;  // a folder, or a name the server gives no date for
        const QFileInfo local(sArqLocal);
        // Strictly newer: a server file of 10:01 replaces a local one of 10:00, while equal dates
        // are skipped.
        if (!local.exists() || ftpDataHora > local.lastModified())
            slBaixar.append({nome, ftpDataHora});
    }
    for (const Baixar& b : slBaixar) {
        if (parar_)
            return;
        instalarArquivo(ftp, pastaServidor, pastaLocal, b.nome, b.data, regraPrograma, r);
    }
    status(QStringLiteral("Arquivos Atualizados."), true);
}

// Takes one file through download, signature check, replacement, dating and, for a zip, unpacking.
// A failure handled here goes into r.falhas and ends this file only, so the caller carries on with
// the next one.
void AtualizadorPrograma::instalarArquivo(platform::ClienteFtp& ftp, const QString& pastaServidor,
                                          const QString& pastaLocal, const QString& nome,
                                          const QDateTime& dataServidor, bool regraPrograma,
                                          ResultadoSincronizacao& r) {
    const QString remoto = pastaServidor + QLatin1Char('/') + nome;
    const QString local = pastaLocal + nome;
    // the download waits under a hidden name until its signature is checked
    const QString temporario = pastaLocal + QStringLiteral(".~") + nome;
    const QString assinatura = temporario + kAssinatura;
    // Removing a file that is not there just returns false, so this can run at whatever stage the
    // failure came.
    auto limpar = [&] {
        QFile::remove(temporario);
        QFile::remove(assinatura);
    };
    auto falhar = [&](const QString& texto) {
        limpar();
        r.falhas << texto;
        log(texto);
    };

    // Outside the try below: an exception from this call would not be noted against the file but
    // would leave through sincronizarPasta and end the pass in executar.
    const qint64 tamanho = ftp.tamanho(remoto);
    status(QStringLiteral("Transferindo..") + nome, false);
    if (avisos_.inicioTransferencia)
        avisos_.inicioTransferencia(tamanho);
    try {
        ftp.baixar(remoto, temporario, [&](qint64 recebidos, qint64) {
            // Progress is passed on only when the size is known to be above 0, and that size, not
            // the one the callback receives, is the total.
            if (avisos_.transferencia && tamanho > 0)
                avisos_.transferencia(recebidos, tamanho);
        });
        // In the same try as the file itself, so a signature that cannot be fetched rejects the
        // download as well.
        ftp.baixar(remoto + kAssinatura, assinatura);
    } catch (const platform::ErroFtp& e) {
        if (avisos_.fimTransferencia)
            avisos_.fimTransferencia();
        falhar(QStringLiteral("Não foi possível baixar ") + nome + QStringLiteral(" | Motivo: ") + e.texto());
        return;
    }
    if (avisos_.fimTransferencia)
        avisos_.fimTransferencia();

    // The signature was saved as the temporary name plus ".sig", which is where assinaturaValida
    // looks for it. The file in use has not been touched up to here.
    if (!assinaturaValida(temporario, chave_)) {
        falhar(QStringLiteral("A assinatura de ") + nome + QStringLiteral(" não confere; o arquivo foi descartado."));
        return;
    }
    QFile::remove(assinatura);
    // QFile::rename refuses an existing target, so the old file must be gone before the new one
    // takes its name.
    if (QFile::exists(local) && !QFile::remove(local)) {
        falhar(QStringLiteral("Não foi possível substituir ") + QDir::toNativeSeparators(local) + QLatin1Char('.'));
        return;
    }
    if (!QFile::rename(temporario, local)) {
        falhar(QStringLiteral("Não foi possível gravar ") + QDir::toNativeSeparators(local) + QLatin1Char('.'));
        return;
    }
    {
        // the local copy carries the server's date, so the next pass finds them equal
        QFile f(local);
        // Append gives the write access that setFileTime needs without emptying the file.
        if (f.open(QIODevice::Append))
            f.setFileTime(dataServidor.toLocalTime(), QFileDevice::FileModificationTime);
    }
    log(QStringLiteral("Baixado ") + nome + QLatin1Char('.'));

    const QString nomeArquivoPrograma = nomePrograma() + QStringLiteral(".zip");
    const bool ehPrograma = nome.compare(nomeArquivoPrograma, Qt::CaseInsensitive) == 0;
    const bool ehBanco = nome.compare(kBancoNovo, Qt::CaseInsensitive) == 0;
    // Provisional: the flag is taken back below when the running program cannot be renamed, or
    // when it was renamed and the unpacking then fails.
    if (ehPrograma)
        r.precisaReiniciar = true;
    if (ehBanco)
        r.precisaAtualizarBanco = true;
    if (!nome.endsWith(QLatin1String(".zip")))  // only an exact ".zip" is unpacked
        return;

    // the running program steps aside so the archive can put the new one in place
    const QString programa = pastaLocal + arquivoPrograma_;
    const QString sufixo = QFileInfo(arquivoPrograma_).suffix();
    // "ombrisa" becomes "ombrisa_Backup" and "ombrisa.exe" becomes "ombrisa_Backup.exe".
    const QString reserva = pastaLocal + nomePrograma() + QStringLiteral("_Backup")
                            + (sufixo.isEmpty() ? QString() : QLatin1Char('.') + sufixo);
    // Applies to the root folder's program archive, matched with exact case, and only when there
    // is a program file to move.
    const bool renomear = regraPrograma && nome == nomeArquivoPrograma && QFile::exists(programa);
    if (renomear) {
        if (QFile::exists(reserva))
            QFile::remove(reserva);
        // If the program cannot be moved, the archive is not unpacked over it and the restart is
        // called off.
        if (!QFile::rename(programa, reserva)) {
            r.precisaReiniciar = false;
            r.falhas << QStringLiteral("Não foi possível renomear o programa em uso; ") + nome
                            + QStringLiteral(" não foi descompactado.");
            log(r.falhas.last());
            return;
        }
    }
    try {
        status(QStringLiteral("Descompactando ") + nome, true);
        platform::descompactar(local, QDir(pastaLocal).absolutePath());
        // An archive that unpacks without error but brings no program counts as a failure too; the
        // handler below then puts the backup back instead of leaving the folder without a program.
        if (renomear && !QFile::exists(programa))
            throw platform::ErroDescompactar(QStringLiteral("O arquivo %1 não trouxe o programa %2.").arg(nome, arquivoPrograma_));
    } catch (const platform::ErroDescompactar& e) {
        if (renomear) {
            // A half-unpacked program would block the rename that restores the backup.
            QFile::remove(programa);
            QFile::rename(reserva, programa);
            r.precisaReiniciar = false;
        }
        // The database update is called off, since the files it was meant to work from did not
        // unpack.
        if (ehBanco)
            r.precisaAtualizarBanco = false;
        r.falhas << QStringLiteral("Não foi possível descompactar ") + nome + QStringLiteral(": ") + e.texto();
        log(r.falhas.last());
    }
}

// A connection error is reported alone. Otherwise the error that stopped the pass heads the list
// of failures, and success is announced only when that list is empty. A program that was replaced
// despite other failures still gets the restart notice.
QString AtualizadorPrograma::mensagemFinal(const ResultadoSincronizacao& r) {
    if (!r.erroConexao.isEmpty())
        return QStringLiteral("Erro ao acessar o servidor de atualização: ") + QLatin1Char('\n')
               + QStringLiteral("Mensagem de Erro: ") + r.erroConexao;
    QStringList falhas = r.falhas;
    if (!r.erro.isEmpty())
        falhas.prepend(QStringLiteral("Erro na Atualização: ") + r.erro);
    if (falhas.isEmpty())
        return r.precisaReiniciar ? QStringLiteral("Sistema atualizado com sucesso, e irá reiniciar.")
                                  : QStringLiteral("Sistema atualizado com sucesso!");
    QString texto = QStringLiteral("A atualização não foi concluída. Falhas:\n- ") + falhas.join(QStringLiteral("\n- "));
    if (r.precisaReiniciar)
        texto += QStringLiteral("\n\nO programa foi atualizado e irá reiniciar.");
    return texto;
}

// Keeps a reference to the updater, which must therefore outlive this thread object.
TThreadConnection::TThreadConnection(AtualizadorPrograma& atualizador, QObject* pai)
    : QThread(pai), atualizador_(atualizador) {}

TThreadConnection::~TThreadConnection() {
    vKill = true;
    // Qt aborts the program when a running QThread is destroyed, hence the stop request and the
    // wait. As the request is honoured between files, wait() can last as long as the current
    // download or unpacking.
    atualizador_.parar();
    wait();
}

// Turns the updater's callbacks into signals emitted from this thread. They capture this object
// and stay stored in the updater after the run, so executar must not be called on it again once
// this object is gone, unless new callbacks are set.
void TThreadConnection::run() {
    AvisosAtualizacao a;
    a.status = [this](const QString& t) { emit status(t); };
    a.inicioTransferencia = [this](qint64 n) { emit inicioTransferencia(n); };
    a.transferencia = [this](qint64 r, qint64 n) { emit transferencia(r, n); };
    a.fimTransferencia = [this] { emit fimTransferencia(); };
    a.atualizarBanco = [this] {
        bool concluida = false;
        // The receiver writes through a pointer to a local variable, which holds only because the
        // blocking connection keeps emit from returning first. With no receiver connected the
        // answer stays false.
        emit atualizarBanco(&concluida);
        return concluida;
    };
    atualizador_.definirAvisos(std::move(a));
    // An exception that escaped run() would end the whole process, so it is kept as text in the
    // result.
    try {
        resultado = atualizador_.executar();
    } catch (const Erro& e) {
        resultado.erro = e.texto();
    } catch (const std::exception& e) {
        resultado.erro = QString::fromUtf8(e.what());
    }
    // Set last, after the pass has ended; like resultado they are plain fields without a lock, to
    // be read once the thread has finished.
    PrecisaReiniciar = resultado.precisaReiniciar;
    PrecisaAtualizarBanco = resultado.precisaAtualizarBanco;
}

}  // namespace core
