// A3 certificates: the tokens of PKCS#11 modules, through libp11; the key never leaves the token.
#include "nfe/certificado_dados.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>

namespace nfe {

namespace {

// Owns a loaded PKCS#11 module and its slot list, and gives them up in the destructor unless ctx
// has been cleared. A null ctx means that there is nothing to release or that ownership has moved
// elsewhere, so whoever takes ctx must take leitores and nslots with it.
struct Modulo {
    PKCS11_CTX* ctx = nullptr;
    PKCS11_SLOT* leitores = nullptr;
    unsigned nslots = 0;
    ~Modulo() {
        if (!ctx)
            return;
        // The slots go back while the module is still loaded, since releasing them needs the
        // context; unloading and freeing come after.
        if (leitores)
            PKCS11_release_all_slots(ctx, leitores, nslots);
        PKCS11_CTX_unload(ctx);
        PKCS11_CTX_free(ctx);
    }
};

// Loads the module and lists its slots, throwing with the module's path on failure. The result
// owns everything, so callers may throw or return at any point.
std::unique_ptr<Modulo> carregar(const QString& modulo) {
    if (!QFileInfo::exists(modulo))
        throw EDUVoDFeException(QStringLiteral("Módulo PKCS#11 do token não encontrado: ") + modulo);
    auto m = std::make_unique<Modulo>();
    m->ctx = PKCS11_CTX_new();
    // A context that failed to load is freed by hand and cleared, so that ~Modulo does not unload
    // a module that was never loaded.
    if (PKCS11_CTX_load(m->ctx, QFile::encodeName(modulo).constData()) != 0) {
        ERR_clear_error();
        PKCS11_CTX_free(m->ctx);
        m->ctx = nullptr;
        throw EDUVoDFeException(QStringLiteral("Não foi possível carregar o módulo PKCS#11 do token: ") + modulo);
    }
    // Here the module is loaded, so the throw leaves the clean-up to ~Modulo, which skips the slot
    // list if it is still null.
    if (PKCS11_enumerate_slots(m->ctx, &m->leitores, &m->nslots) != 0) {
        ERR_clear_error();
        throw EDUVoDFeException(QStringLiteral("O módulo PKCS#11 não listou seus leitores: ") + modulo);
    }
    return m;
}

QString rotulo(const PKCS11_SLOT& s) { return QString::fromUtf8(s.token->label).trimmed(); }

// Must be tested before rotulo, which dereferences s.token without a check.
bool temToken(const PKCS11_SLOT& s) { return s.token && s.token->initialized; }

}  // namespace

// Lists the certificates without a login, so no PIN is asked for. A token whose certificates
// cannot be read is skipped, and the others are still listed.
std::vector<InfoCertificado> listarCertificadosToken(const QString& modulo) {
    auto m = carregar(modulo);
    std::vector<InfoCertificado> lista;
    for (unsigned i = 0; i < m->nslots; ++i) {
        PKCS11_SLOT& s = m->leitores[i];
        if (!temToken(s))
            continue;
        PKCS11_CERT* certs = nullptr;
        unsigned n = 0;
        if (PKCS11_enumerate_certs(s.token, &certs, &n) != 0) {
            ERR_clear_error();
            continue;
        }
        for (unsigned k = 0; k < n; ++k) {
            if (!certs[k].x509)
                continue;
            InfoCertificado info;
            info.NumeroSerie = numeroSerieDe(certs[k].x509);
            // Zero-filled so that a subject without a common name gives an empty Titular; a longer
            // name is cut at 255 bytes.
            char cn[256] = {};
            X509_NAME_get_text_by_NID(X509_get_subject_name(certs[k].x509), NID_commonName, cn, sizeof cn);
            info.Titular = QString::fromUtf8(cn);
            QString cpf;
            documentosDe(certs[k].x509, info.CNPJ, cpf);
            // The CNPJ field carries the CPF when the certificate has no CNPJ.
            if (info.CNPJ.isEmpty())
                info.CNPJ = cpf;
            info.Validade = validadeDe(certs[k].x509);
            info.Origem = QStringLiteral("Token ") + rotulo(s);
            lista.push_back(info);
        }
    }
    return lista;
}

// Opens the first certificate with this serial number, in slot order, and logs in only to the
// token holding it. Returns null when tokens are connected but none has the certificate, and
// throws when there is no token, the login fails or the private key is not found.
std::unique_ptr<TDFeSSL::Dados> abrirCertificadoToken(const QString& modulo, const QString& numeroSerie,
                                                      const std::function<QString(const QString&)>& pedirPin,
                                                      const std::function<void(const QString&)>& esquecerPin) {
    auto m = carregar(modulo);
    bool algumToken = false;
    for (unsigned i = 0; i < m->nslots; ++i) {
        PKCS11_SLOT& s = m->leitores[i];
        if (!temToken(s))
            continue;
        // Set before the certificates are read, so a token that cannot list them still counts as
        // connected and the result is null, not the "no token" error.
        algumToken = true;
        PKCS11_CERT* certs = nullptr;
        unsigned n = 0;
        if (PKCS11_enumerate_certs(s.token, &certs, &n) != 0) {
            ERR_clear_error();
            continue;
        }
        PKCS11_CERT* achado = nullptr;
        for (unsigned k = 0; k < n && !achado; ++k)
            if (certs[k].x509 && numeroSerieDe(certs[k].x509).compare(numeroSerie, Qt::CaseInsensitive) == 0)
                achado = &certs[k];
        if (!achado)
            continue;
        const QString token = rotulo(s);
        int logado = 0;
        // A failed query counts as not logged in. An existing login is reused without calling
        // pedirPin.
        if (PKCS11_is_logged_in(&s, 0, &logado) != 0 || !logado) {
            QByteArray pin = pedirPin(token).toUtf8();
            const int r = PKCS11_login(&s, 0, pin.constData());
            // Wiped before the result is looked at, so the throw below also leaves no PIN in this
            // buffer.
            OPENSSL_cleanse(pin.data(), static_cast<size_t>(pin.size()));
            if (r != 0) {
                ERR_clear_error();
                // Gets the same label pedirPin received, and runs before the throw. Any login
                // failure ends the search, with no second attempt.
                esquecerPin(token);
                throw EDUVoDFeException(QStringLiteral("PIN incorreto para o token ") + token +
                                        QStringLiteral(" (ou o token está bloqueado)"));
            }
        }
        // The key is looked up after the login because tokens commonly hide private objects until
        // then.
        PKCS11_KEY* chave = PKCS11_find_key(achado);
        EVP_PKEY* evp = chave ? PKCS11_get_private_key(chave) : nullptr;
        if (!evp) {
            ERR_clear_error();
            throw EDUVoDFeException(QStringLiteral("O token ") + token +
                                    QStringLiteral(" não tem a chave privada do certificado ") + numeroSerie);
        }
        auto d = std::make_unique<TDFeSSL::Dados>();
        d->chave = evp;
        // The certificate belongs to the slot's list, so the result takes its own reference.
        X509_up_ref(achado->x509);
        d->cert = achado->x509;
        // The context and slots move to the result, because the key works only while its module
        // stays loaded. Clearing m's pointers keeps ~Modulo from releasing them on return.
        d->p11 = m->ctx;
        d->leitores = m->leitores;
        d->nslots = m->nslots;
        m->ctx = nullptr;
        m->leitores = nullptr;
        return d;
    }
    if (!algumToken)
        throw EDUVoDFeException(QStringLiteral("Nenhum token conectado ao módulo PKCS#11 ") + modulo);
    return nullptr;
}

}  // namespace nfe
