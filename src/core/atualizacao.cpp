// Signature check and installation of a new program file.
#include "core/atualizacao.h"

#include "core/inicializacao.h"
#include "core/processos.h"
#include "platform/caminhos.h"

#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace core {

namespace {

QString& chaveDefinida() {
    static QString arquivo;
    return arquivo;
}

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

void definirArquivoChavePublicaAtualizacao(const QString& arquivo) { chaveDefinida() = arquivo; }

bool assinaturaValida(const QString& arquivo, const QString& arquivoChavePem) {
    bool ok = false;
    const QByteArray pem = lerArquivo(arquivoChavePem, &ok);
    if (!ok || pem.isEmpty())
        return false;
    QByteArray assinatura = lerArquivo(arquivo + QStringLiteral(".sig"), &ok);
    if (!ok)
        return false;
    if (assinatura.size() != 64)
        assinatura = QByteArray::fromBase64(assinatura.trimmed());
    if (assinatura.size() != 64)
        return false;
    const QByteArray dados = lerArquivo(arquivo, &ok);
    if (!ok)
        return false;

    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                              EVP_PKEY_free);
    if (!chave || EVP_PKEY_id(chave.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                            size_t(assinatura.size()), reinterpret_cast<const unsigned char*>(dados.constData()),
                            size_t(dados.size())) == 1;
}

bool haAtualizacao(const QString& pasta, const QString& nome) {
    const QString novo = pasta + QStringLiteral("/atualizacao/") + nome;
    return QFile::exists(novo) && compararVersoes(VersaoExe(pasta + QLatin1Char('/') + nome), VersaoExe(novo)) < 0;
}

ResultadoAtualizacao instalarAtualizacao(const QString& pasta, const QString& nome, const QString& arquivoChavePem) {
    const QString novo = pasta + QStringLiteral("/atualizacao/") + nome;
    const QString atual = pasta + QLatin1Char('/') + nome;
    const QString antigo = atual + QStringLiteral(".OLD");
    if (!assinaturaValida(novo, arquivoChavePem))
        return ResultadoAtualizacao::AssinaturaInvalida;
    QFile::remove(antigo);
    if (QFile::exists(atual) && !QFile::rename(atual, antigo))
        return ResultadoAtualizacao::Falhou;
    if (!QFile::copy(novo, atual)) {
        QFile::remove(atual);
        QFile::rename(antigo, atual);
        return ResultadoAtualizacao::Falhou;
    }
    QFile::setPermissions(atual, QFile::permissions(antigo) | QFile::ExeOwner);
    return ResultadoAtualizacao::Instalada;
}

}  // namespace core
