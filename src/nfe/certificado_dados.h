// The loaded key and certificate, shared by the signing and the transport files of the certificate layer.
#pragma once

#include "nfe/certificado.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace nfe {

struct TDFeSSL::Dados {
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    // The issuing chain as the PKCS#12 file carries it, presented with the certificate.
    STACK_OF(X509)* cadeia = nullptr;
    ~Dados() {
        EVP_PKEY_free(chave);
        X509_free(cert);
        sk_X509_pop_free(cadeia, X509_free);
    }
};

}  // namespace nfe
