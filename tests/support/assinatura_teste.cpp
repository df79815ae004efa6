// Test key pair and signatures.
#include "support/assinatura_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace teste {

ChaveAssinatura::ChaveAssinatura(const QString& arquivoPem) {
    EVP_PKEY* k = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &k);
    EVP_PKEY_CTX_free(ctx);
    chave_ = k;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, k);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    gravarArquivo(arquivoPem, QByteArray(dados, int(n)));
    BIO_free(bio);
}

ChaveAssinatura::~ChaveAssinatura() { EVP_PKEY_free(static_cast<EVP_PKEY*>(chave_)); }

QByteArray ChaveAssinatura::assinar(const QByteArray& dados) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(chave_));
    unsigned char sig[64];
    size_t n = sizeof sig;
    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size()));
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<const char*>(sig), int(n));
}

void ChaveAssinatura::gravarAssinado(const QString& arquivo, const QByteArray& dados) const {
    gravarArquivo(arquivo, dados);
    gravarArquivo(arquivo + QStringLiteral(".sig"), assinar(dados));
}

void gravarArquivo(const QString& arquivo, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(dados);
}

QByteArray lerArquivo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace teste
