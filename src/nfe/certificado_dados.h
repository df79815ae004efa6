// The loaded key and certificate, shared by the files of the certificate layer (signing, transport, tokens).
#pragma once

#include "nfe/certificado.h"

#include <libp11.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace nfe {

struct TDFeSSL::Dados {
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    // The issuing chain as the PKCS#12 file carries it, presented with the certificate.
    STACK_OF(X509)* cadeia = nullptr;
    // A token's module and session stay open while its key is in use (A3).
    PKCS11_CTX* p11 = nullptr;
    PKCS11_SLOT* leitores = nullptr;
    unsigned nslots = 0;
    ~Dados() {
        EVP_PKEY_free(chave);
        X509_free(cert);
        sk_X509_pop_free(cadeia, X509_free);
        if (p11) {
            if (leitores)
                PKCS11_release_all_slots(p11, leitores, nslots);
            PKCS11_CTX_unload(p11);
            PKCS11_CTX_free(p11);
        }
    }
};

// The certificates of the tokens a PKCS#11 module sees; raises naming the module when it cannot be loaded.
std::vector<InfoCertificado> listarCertificadosToken(const QString& modulo);
// The certificate of that serial number with its token key, logged in with the PIN `pedirPin` gives for the
// token (label); null when no token of the module holds it.
std::unique_ptr<TDFeSSL::Dados> abrirCertificadoToken(const QString& modulo, const QString& numeroSerie,
                                                      const std::function<QString(const QString&)>& pedirPin,
                                                      const std::function<void(const QString&)>& esquecerPin);
QString numeroSerieDe(X509* cert);
void documentosDe(X509* cert, QString& cnpj, QString& cpf);
QDateTime validadeDe(X509* cert);

}  // namespace nfe
