// Signature check and installation of a new program file.
#include "core/atualizacao.h"

#include "core/configuracao_local.h"
#include "core/inicializacao.h"
#include "core/processos.h"
#include "platform/caminhos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace core {

namespace {

// Returning a reference to the function's static lets the setter and the getter share one value,
// built on first use. An empty value means that no key file was set.
QString& chaveDefinida() {
    static QString arquivo;
    return arquivo;
}

// ok separates a file that could not be opened from one that is merely empty, since both give an
// empty array.
QByteArray lerArquivo(const QString& caminho, bool* ok) {
    QFile f(caminho);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

}  // namespace

QString arquivoChavePublicaAtualizacao() {
    return chaveDefinida().isEmpty() ? platform::sDiretorioAplicacao() + QStringLiteral("/ini/atualizacao.pem")
                                     : chaveDefinida();
}

// Setting an empty path brings the default under the program folder back.
void definirArquivoChavePublicaAtualizacao(const QString& arquivo) { chaveDefinida() = arquivo; }

bool assinaturaValida(const QString& arquivo, const QString& arquivoChavePem) {
    bool ok = false;
    const QByteArray pem = lerArquivo(arquivoChavePem, &ok);
    if (!ok || pem.isEmpty())
        return false;
    QByteArray assinatura = lerArquivo(arquivo + QStringLiteral(".sig"), &ok);
    if (!ok)
        return false;
    // Exactly 64 bytes are taken as the raw signature; any other length is tried as base64. For
    // example, 88 characters and a newline are trimmed to 88 and decode to 64 bytes.
    if (assinatura.size() != 64)
        assinatura = QByteArray::fromBase64(assinatura.trimmed());
    if (assinatura.size() != 64)
        return false;
    const QByteArray dados = lerArquivo(arquivo, &ok);
    if (!ok)
        return false;

    // The BIO reads straight from pem's memory without copying it, so pem must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                              EVP_PKEY_free);
    if (!chave || EVP_PKEY_id(chave.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL requires this
    // and takes the message in a single call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1)
        return false;
    // Compared with 1 because a mismatch gives 0 and other failures may give a negative number,
    // which would count as true on its own.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                            size_t(assinatura.size()), reinterpret_cast<const unsigned char*>(dados.constData()),
                            size_t(dados.size())) == 1;
}

bool haAtualizacao(const QString& pasta, const QString& nome) {
    const QString novo = pasta + QStringLiteral("/atualizacao/") + nome;
    // A negative comparison means that the installed version is the older one; equal versions are
    // no update.
    return QFile::exists(novo) && compararVersoes(VersaoExe(pasta + QLatin1Char('/') + nome), VersaoExe(novo)) < 0;
}

ResultadoAtualizacao instalarAtualizacao(const QString& pasta, const QString& nome, const QString& arquivoChavePem) {
    const QString novo = pasta + QStringLiteral("/atualizacao/") + nome;
    const QString atual = pasta + QLatin1Char('/') + nome;
    const QString antigo = atual + QStringLiteral(".OLD");
    // Checked before anything is renamed, so a refusal leaves the program and its ".OLD" copy as
    // they were.
    if (!assinaturaValida(novo, arquivoChavePem))
        return ResultadoAtualizacao::AssinaturaInvalida;
    // QFile::rename does not overwrite, so the copy kept by an earlier update has to go first.
    QFile::remove(antigo);
    if (QFile::exists(atual) && !QFile::rename(atual, antigo))
        return ResultadoAtualizacao::Falhou;
    if (!QFile::copy(novo, atual)) {
        // Clears the name, because the rename that brings the old file back would fail on an
        // existing target.
        QFile::remove(atual);
        QFile::rename(antigo, atual);
        return ResultadoAtualizacao::Falhou;
    }
    QFile::setPermissions(atual, QFile::permissions(antigo) | QFile::ExeOwner);
    return ResultadoAtualizacao::Instalada;
}

QString pastaAtualizacaoServidor(const QString& host) {
    const QString padrao = QStringLiteral("/mnt/") + host + QStringLiteral("/c/Ombrisa/server/atualizacao");
    // A setting of blanks counts as unset and gives the default path.
    const QString pasta = LeInistr(arquivoIniPrograma(), QStringLiteral("Caminhos"), QStringLiteral("AtualizacaoServidor"), {});
    return pasta.trimmed().isEmpty() ? padrao : pasta.trimmed();
}

bool copiaNecessaria(const QString& origem, const QString& destino) {
    return QFile::exists(origem) && compararVersoes(VersaoExe(destino), VersaoExe(origem)) < 0;
}

namespace {

bool copiarBlocos(const QString& origem, const QString& destino,
                  const std::function<void(qint64, qint64)>& progresso) {
    QFile de(origem);
    QFile para(destino);
    if (!de.open(QIODevice::ReadOnly) || !para.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 tamanho = de.size();
    qint64 copiados = 0;
    char bloco[8194];
    for (;;) {
        // Zero marks the end of the file and a negative value an error. A source of 20000 bytes is
        // read as 8194, 8194 and 3612, with progress reported at 8194, 16388 and 20000; an empty
        // source succeeds without any report.
        const qint64 n = de.read(bloco, sizeof bloco);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (para.write(bloco, n) != n)
            return false;
        copiados += n;
        if (progresso)
            progresso(copiados, tamanho);
    }
    // QFile buffers its writes, so a full disk may show up only here; without the flush the copy
    // would be reported as good.
    return para.flush();
}

}  // namespace

ResultadoCopia CopyFile(const QString& origem, const QString& destino, const std::function<bool()>& sobrepor,
                        const std::function<void(qint64, qint64)>& progresso) {
    const QString pasta = QFileInfo(destino).absolutePath();
    if (!QDir(pasta).exists()) {
        // The question to the user is asked just when the folder was already there and holds the
        // file. A missing sobrepor callback counts as a refusal.
        if (!QDir().mkpath(pasta))
            return ResultadoCopia::Falhou;
    } else if (QFile::exists(destino) && !(sobrepor && sobrepor())) {
        return ResultadoCopia::Recusado;
    }
    // copied beside the destination first, so a broken copy never takes its place
    const QString parcial = destino + QStringLiteral(".parcial");
    const QString origemSig = origem + QStringLiteral(".sig");
    const bool comAssinatura = QFile::exists(origemSig);
    if (!copiarBlocos(origem, parcial, progresso)
        || (comAssinatura && !copiarBlocos(origemSig, parcial + QStringLiteral(".sig"), {}))) {
        QFile::remove(parcial);
        QFile::remove(parcial + QStringLiteral(".sig"));
        return ResultadoCopia::Falhou;
    }
    QFile::remove(destino);
    // Removed even when the source has no signature, so that an old ".sig" does not stay beside a
    // file it does not belong to.
    QFile::remove(destino + QStringLiteral(".sig"));
    if (!QFile::rename(parcial, destino)
        || (comAssinatura && !QFile::rename(parcial + QStringLiteral(".sig"), destino + QStringLiteral(".sig")))) {
        QFile::remove(parcial);
        QFile::remove(parcial + QStringLiteral(".sig"));
        return ResultadoCopia::Falhou;
    }
    QFile::setPermissions(destino, QFile::permissions(origem) | QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    QFile f(destino);
    // setFileTime needs an open file, and Append opens it for writing without emptying it. A date
    // that cannot be set does not undo the copy.
    if (f.open(QIODevice::Append))
        f.setFileTime(QFileInfo(origem).lastModified(), QFileDevice::FileModificationTime);
    return ResultadoCopia::Copiado;
}

}  // namespace core
