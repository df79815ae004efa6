// The test tax authority and its throwaway certificates.
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace teste {

namespace {

EVP_PKEY* novaChave(bool rsa) {
    return rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
}

void extensao(X509* cert, X509* emissor, int nid, const char* valor) {
    // The context names issuer and subject because some values are computed from them: "hash" for
    // the subject key identifier is derived from the subject's public key, which must therefore
    // already be set.
    X509V3_CTX v3;
    X509V3_set_ctx(&v3, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, valor);
    if (!ext)
        throw std::runtime_error("extensão de certificado");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `chave` signed by (emissor, chaveEmissor), or self-signed when emissor is null; validity in
// seconds from now.
X509* emitir(EVP_PKEY* chave, const QString& nome, X509* emissor, EVP_PKEY* chaveEmissor, long inicio, long fim,
             bool ac, const char* san) {
    X509* c = X509_new();
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(c, 2);
    unsigned char serie[8];
    RAND_bytes(serie, sizeof serie);
    // With the top bit clear the number encodes as positive without an extra leading zero byte, so
    // it stays within eight bytes.
    serie[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serie, sizeof serie, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c));
    BN_free(bn);
    // Offsets count from now: -3600 with kAno is valid from an hour ago until a year ahead, while
    // -kAno with -60 ended a minute ago.
    X509_gmtime_adj(X509_getm_notBefore(c), inicio);
    X509_gmtime_adj(X509_getm_notAfter(c), fim);
    X509_set_pubkey(c, chave);
    X509_NAME* n = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(n, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    const QByteArray cn = nome.toUtf8();
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1,
                               -1, 0);
    // A self-signed certificate takes its own subject as issuer, so the subject must be complete
    // by this point.
    X509_set_issuer_name(c, emissor ? X509_get_subject_name(emissor) : n);
    X509* ref = emissor ? emissor : c;
    // Chain checks accept an issuer only when it is marked as an authority, so the CA flag and the
    // certificate-signing usage go together with ac; other certificates get the usages for signing
    // and key exchange.
    extensao(c, ref, NID_basic_constraints, ac ? "critical,CA:TRUE" : "CA:FALSE");
    extensao(c, ref, NID_subject_key_identifier, "hash");
    if (ac)
        extensao(c, ref, NID_key_usage, "critical,keyCertSign,cRLSign");
    else
        extensao(c, ref, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    if (san)
        extensao(c, ref, NID_subject_alt_name, san);
    // The signature covers the fields set above, so it comes last; a later change would make it
    // invalid.
    X509_sign(c, emissor ? chaveEmissor : chave, EVP_sha256());
    return c;
}

void gravar(const QString& arquivo, const QByteArray& dados) {
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size())
        throw std::runtime_error("gravar " + arquivo.toStdString());
}

QByteArray pemCert(X509* c) {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    QByteArray r(p, static_cast<qsizetype>(n));
    BIO_free(b);
    return r;
}

QByteArray pemChave(EVP_PKEY* k) {
    BIO* b = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the key is written as plain PEM, which lets the server load it
    // without a password prompt.
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    QByteArray r(p, static_cast<qsizetype>(n));
    BIO_free(b);
    return r;
}

void gravarPfx(const QString& arquivo, EVP_PKEY* k, X509* c, X509* ac) {
    // The stack borrows ac: pushing takes no reference and sk_X509_free releases just the stack,
    // so the certificate remains its owner's.
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, ac);
    const QByteArray senha = kSenhaPfxSefaz.toUtf8();
    // The zeros select the library's default algorithms and iteration counts. The authority goes
    // in next to the client's certificate so that the file carries the chain.
    PKCS12* p12 = PKCS12_create(senha.constData(), "certificado", k, c, cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    if (!p12)
        throw std::runtime_error("PKCS12_create");
    unsigned char* der = nullptr;
    const int n = i2d_PKCS12(p12, &der);
    gravar(arquivo, QByteArray(reinterpret_cast<const char*>(der), n));
    OPENSSL_free(der);
    PKCS12_free(p12);
}

constexpr long kAno = 365L * 24 * 3600;

}  // namespace

// Owns the folder and the OpenSSL objects made for it. guardar() files an object for release and
// hands it back, so a key or certificate can be created, registered and used in one expression.
// chaveAc and ac are second pointers to registered objects, and are not freed separately. Because
// it is held by a member of CertificadosSefaz, it is cleaned up even when that constructor throws
// midway.
struct CertificadosSefaz::Dados {
    QTemporaryDir dir;
    EVP_PKEY* chaveAc = nullptr;
    X509* ac = nullptr;
    std::vector<EVP_PKEY*> chaves;
    std::vector<X509*> certs;
    ~Dados() {
        for (auto* k : chaves)
            EVP_PKEY_free(k);
        for (auto* c : certs)
            X509_free(c);
    }
    EVP_PKEY* guardar(EVP_PKEY* k) {
        chaves.push_back(k);
        return k;
    }
    X509* guardar(X509* c) {
        certs.push_back(c);
        return c;
    }
    QString caminho(const QString& n) const { return dir.filePath(n); }
};

CertificadosSefaz::CertificadosSefaz() : d_(std::make_unique<Dados>()) {
    if (!d_->dir.isValid())
        throw std::runtime_error("pasta temporária");
    auto& d = *d_;
    d.chaveAc = d.guardar(novaChave(false));
    d.ac = d.guardar(emitir(d.chaveAc, QStringLiteral("AC TESTE SEFAZ"), nullptr, nullptr, -3600, kAno, true, nullptr));
    gravar(d.caminho("ac.pem"), pemCert(d.ac));

    // A second authority that is left out of ac.pem: what it signs is well formed and in date, yet
    // fails verification against caPem().
    EVP_PKEY* chaveOutra = d.guardar(novaChave(false));
    X509* outra = d.guardar(emitir(chaveOutra, QStringLiteral("AC DE OUTROS"), nullptr, nullptr, -3600, kAno, true,
                                   nullptr));

    EVP_PKEY* chaveServidor = d.guardar(novaChave(false));
    // Both rounds use the same key and address and differ in the issuer, giving servidor.pem and
    // servidor-outra.pem. The address is in the alternative name because TLS clients check an IP
    // address there and not in the common name.
    for (bool outraAc : {false, true}) {
        X509* s = d.guardar(emitir(chaveServidor, QStringLiteral("127.0.0.1"), outraAc ? outra : d.ac,
                                   outraAc ? chaveOutra : d.chaveAc, -3600, kAno, false, "IP:127.0.0.1"));
        const QString sufixo = outraAc ? QStringLiteral("-outra") : QString();
        gravar(d.caminho("servidor" + sufixo + ".pem"), pemCert(s));
        gravar(d.caminho("servidor" + sufixo + "-chave.pem"), pemChave(chaveServidor));
    }

    // The company's key signs NF-e documents: RSA, as the layout's signature requires.
    EVP_PKEY* chaveCliente = d.guardar(novaChave(true));
    const QString nome = QStringLiteral("EMPRESA TESTE LTDA:") + kCnpjCertificadoSefaz;
    gravarPfx(d.caminho("cliente.pfx"), chaveCliente,
              d.guardar(emitir(chaveCliente, nome, d.ac, d.chaveAc, -3600, kAno, false, nullptr)), d.ac);
    // Valid from a year ago until a minute ago: issuer and key are right, so the date is the one
    // reason to refuse it.
    gravarPfx(d.caminho("vencido.pfx"), chaveCliente,
              d.guardar(emitir(chaveCliente, nome, d.ac, d.chaveAc, -kAno, -60, false, nullptr)), d.ac);
    gravarPfx(d.caminho("outra.pfx"), chaveCliente,
              d.guardar(emitir(chaveCliente, nome, outra, chaveOutra, -3600, kAno, false, nullptr)), outra);
}

CertificadosSefaz::~CertificadosSefaz() = default;

QString CertificadosSefaz::pasta() const { return d_->dir.path(); }
QString CertificadosSefaz::caPem() const { return d_->caminho("ac.pem"); }
QString CertificadosSefaz::pfxCliente() const { return d_->caminho("cliente.pfx"); }
QString CertificadosSefaz::pfxVencido() const { return d_->caminho("vencido.pfx"); }
QString CertificadosSefaz::pfxOutraAc() const { return d_->caminho("outra.pfx"); }
QString CertificadosSefaz::servidorCertPem(bool outraAc) const {
    return d_->caminho(outraAc ? "servidor-outra.pem" : "servidor.pem");
}
QString CertificadosSefaz::servidorChavePem(bool outraAc) const {
    return d_->caminho(outraAc ? "servidor-outra-chave.pem" : "servidor-chave.pem");
}

QByteArray CertificadosSefaz::emitirParaChave(const QByteArray& chavePublicaPem, const QString& nome,
                                              const QString& cnpj) const {
    // PEM is tried first, DER second, so both forms work; TokenTeste passes the DER that
    // pkcs11-tool writes.
    BIO* b = BIO_new_mem_buf(chavePublicaPem.constData(), static_cast<int>(chavePublicaPem.size()));
    EVP_PKEY* k = PEM_read_bio_PUBKEY(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    if (!k) {
        // The failed PEM attempt leaves an entry in OpenSSL's per-thread error queue; cleared, it
        // cannot be taken for an error of a later call.
        ERR_clear_error();
        const unsigned char* p = reinterpret_cast<const unsigned char*>(chavePublicaPem.constData());
        k = d2i_PUBKEY(nullptr, &p, chavePublicaPem.size());
    }
    if (!k)
        throw std::runtime_error("chave pública ilegível");
    X509* c = emitir(k, nome + u':' + cnpj, d_->ac, d_->chaveAc, -3600, kAno, false, nullptr);
    unsigned char* der = nullptr;
    const int n = i2d_X509(c, &der);
    QByteArray r(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    X509_free(c);
    EVP_PKEY_free(k);
    return r;
}

ServidorSefaz::ServidorSefaz(const CertificadosSefaz& certificados, bool certificadoDeOutraAc) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    ctx_ = ctx;
    if (SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(certificados.servidorCertPem(certificadoDeOutraAc))) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(certificados.servidorChavePem(certificadoDeOutraAc)),
                                    SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_load_verify_locations(ctx, QFile::encodeName(certificados.caPem()), nullptr) != 1)
        throw std::runtime_error("contexto TLS do servidor de teste");
    // SSL_VERIFY_PEER alone would request a certificate but let in a client that sends none; the
    // second flag turns that into a failed handshake.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);

    escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 8) != 0)
        throw std::runtime_error("porta do servidor de teste");
    socklen_t t = sizeof a;
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &t);
    porta_ = ntohs(a.sin_port);
    linha_ = std::thread([this] { laco(); });
}

ServidorSefaz::~ServidorSefaz() {
    // The thread notices the flag at its next poll. It is joined before the socket and TLS context
    // go away, since it uses both until it returns.
    parar_ = true;
    if (linha_.joinable())
        linha_.join();
    ::close(escuta_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

QString ServidorSefaz::url(const QString& caminho) const {
    return QStringLiteral("https://127.0.0.1:%1").arg(porta_) + caminho;
}

void ServidorSefaz::responder(const QString& acao, const QStringList& envelopes) {
    std::lock_guard<std::mutex> t(trava_);
    // Replaces whatever was queued for the action. With two envelopes A and B the requests get A,
    // B, B and so on: the last one is kept and repeated.
    respostas_[acao] = envelopes;
}

void ServidorSefaz::definirModo(Modo modo, int atrasoMs) {
    std::lock_guard<std::mutex> t(trava_);
    modo_ = modo;
    atrasoMs_ = atrasoMs;
}

std::vector<RequisicaoSefaz> ServidorSefaz::requisicoes() {
    std::lock_guard<std::mutex> t(trava_);
    // Returned by value while the lock is held, so the test can go through its copy as the server
    // thread adds to the original.
    return requisicoes_;
}

void ServidorSefaz::laco() {
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        // The 50 ms limit lets an idle server see parar_ without a connection arriving.
        // Connections are served one after another in this thread, so a second client waits in the
        // backlog.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(escuta_, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++conexoes_;
        atender(fd);
        ::close(fd);
    }
}

namespace {

// Waits for data or the end of the wait; false on time-out or when the server stops.
bool esperarLeitura(SSL* ssl, int fd, const std::atomic<bool>& parar, int limiteMs) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
    while (!parar && std::chrono::steady_clock::now() < fim) {
        // Decrypted bytes may already sit in OpenSSL's buffer, where poll() on the socket cannot
        // see them. The handshake passes a null ssl and relies on the socket alone.
        if (ssl && SSL_pending(ssl) > 0)
            return true;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0)
            return true;
    }
    return false;
}

}  // namespace

void ServidorSefaz::atender(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    // Frees the TLS session on each of the returns below. The descriptor stays open through that,
    // because SSL_set_fd does not take ownership, and laco() closes it.
    struct Liberar {
        SSL* s;
        ~Liberar() { SSL_free(s); }
    } liberar{ssl};
    for (;;) {
        const int r = SSL_accept(ssl);
        if (r == 1)
            break;
        const int e = SSL_get_error(ssl, r);
        // A handshake that needs more data gets another try when some arrives within 2 seconds.
        // Other outcomes count as refused, among them a client without a certificate or with one
        // from another authority.
        if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && esperarLeitura(nullptr, fd, parar_, 2000))
            continue;
        ERR_clear_error();
        ++recusados_;
        return;
    }
    QByteArray dados;
    qsizetype fimCabecalho = -1;
    qsizetype tamanho = -1;
    char buf[16384];
    // tamanho is -1 until the header is complete. Then the request needs header, 4 bytes of
    // separator and body: a 200-byte header with Content-Length 50 ends at 254 bytes.
    while (tamanho < 0 || dados.size() < fimCabecalho + 4 + tamanho) {
        if (!esperarLeitura(ssl, fd, parar_, 3000))
            return;
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) {
            ERR_clear_error();
            return;
        }
        dados.append(buf, n);
        // Taken before the request is recorded, so in this mode the connection counts in conexoes_
        // but requisicoes() does not show it.
        if (fimCabecalho < 0 && dados.contains("\r\n\r\n")) {
            std::lock_guard<std::mutex> t(trava_);
            if (modo_ == Modo::FecharNoCabecalho)
                return;
        }
        if (fimCabecalho < 0 && (fimCabecalho = dados.indexOf("\r\n\r\n")) >= 0) {
            static const QRegularExpression re(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
            const auto m = re.match(QString::fromLatin1(dados.left(fimCabecalho)));
            tamanho = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        }
    }
    const QByteArray cabecalho = dados.left(fimCabecalho);
    RequisicaoSefaz req;
    req.caminho = cabecalho.split(' ').value(1);
    static const QRegularExpression reTipo(QStringLiteral("(?im)^content-type:\\s*(.*)$"));
    const auto mt = reTipo.match(QString::fromLatin1(cabecalho));
    req.tipo = mt.captured(1).trimmed().toLatin1();
    req.corpo = dados.mid(fimCabecalho + 4, tamanho);
    // SOAP 1.2 carries the action as a parameter of Content-Type. When it is absent, acao is empty
    // and is looked up like any other key.
    static const QRegularExpression reAcao(QStringLiteral("action=\"([^\"]*)\""));
    const QString acao = reAcao.match(QString::fromLatin1(req.tipo)).captured(1);

    Modo modo;
    int atraso;
    QString envelope;
    bool achou = false;
    {
        // Recording, mode and reply are handled under one lock, which is released before waiting
        // or writing, so the test can call definirModo() or requisicoes() during a slow reply.
        std::lock_guard<std::mutex> t(trava_);
        requisicoes_.push_back(req);
        modo = modo_;
        atraso = atrasoMs_;
        auto it = respostas_.find(acao);
        if (it != respostas_.end() && !it->second.isEmpty()) {
            achou = true;
            envelope = it->second.size() > 1 ? it->second.takeFirst() : it->second.first();
        }
    }
    // The request is already recorded, so this plays a reply lost after the authority received the
    // document. kRespostaPerdida in a queue does it for that turn; the mode does it for each
    // request while set.
    if (modo == Modo::FecharAposLer || (achou && envelope == kRespostaPerdida))
        return;
    if (modo == Modo::NuncaResponder) {
        // Holds the connection until the client gives up or the server stops.
        while (!parar_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && SSL_read(ssl, buf, sizeof buf) <= 0)
                break;
        }
        ERR_clear_error();
        return;
    }
    // The pause runs in the server's one thread, so it also holds up connections waiting to be
    // accepted.
    if (atraso > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
    const QByteArray corpo = envelope.toUtf8();
    // An action with no envelope gets a 404 with an empty body. The length is counted after
    // conversion to UTF-8: "ção" is 3 characters and 5 bytes.
    const QByteArray resposta =
        (achou ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n")) +
        "Content-Type: application/soap+xml; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
        QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
    SSL_write(ssl, resposta.constData(), static_cast<int>(resposta.size()));
    // Sends the TLS close notice, which lets the client tell a finished reply from a cut
    // connection.
    SSL_shutdown(ssl);
    // The error queue belongs to the thread, which serves the next connection too; leftovers could
    // distort what SSL_get_error reports there.
    ERR_clear_error();
}

namespace {

QByteArray executar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((programa + u' ' + args.join(u' ') + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
    return p.readAllStandardOutput();
}

}  // namespace

QString TokenTeste::modulo() {
    for (const char* m : {"/usr/lib/softhsm/libsofthsm2.so", "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
        if (QFile::exists(QString::fromLatin1(m)))
            return QString::fromLatin1(m);
    return QStringLiteral("/usr/lib/softhsm/libsofthsm2.so");
}

// Order matters: the token is initialised, the key pair is made inside it, the test authority
// certifies the public half, and the certificate is written back under the key's id.
TokenTeste::TokenTeste(const CertificadosSefaz& certificados, const QString& rotulo, const QString& pin) {
    if (!dir_.isValid())
        throw std::runtime_error("pasta temporária");
    QDir().mkpath(dir_.filePath(QStringLiteral("tokens")));
    gravar(dir_.filePath(QStringLiteral("softhsm2.conf")),
           "directories.tokendir = " + QFile::encodeName(dir_.filePath(QStringLiteral("tokens"))) +
               "\nobjectstore.backend = file\nlog.level = ERROR\n");
    // Set in the process environment so that the tools run below inherit it, and so does a SoftHSM
    // module loaded here afterwards.
    qputenv("SOFTHSM2_CONF", QFile::encodeName(dir_.filePath(QStringLiteral("softhsm2.conf"))));
    executar(QStringLiteral("softhsm2-util"), {"--init-token", "--free", "--label", rotulo, "--pin", pin, "--so-pin",
                                               "So-" + pin});
    const QStringList base = {"--module", modulo(), "--token-label", rotulo, "--login", "--pin", pin};
    // Key and certificate share id 01, which is how PKCS#11 programs pair them.
    executar(QStringLiteral("pkcs11-tool"),
             base + QStringList{"--keypairgen", "--key-type", "rsa:2048", "--id", "01", "--label", "chave"});
    const QString pub = dir_.filePath(QStringLiteral("pub.der"));
    executar(QStringLiteral("pkcs11-tool"), base + QStringList{"--read-object", "--type", "pubkey", "--id", "01",
                                                               "--output-file", pub});
    QFile f(pub);
    f.open(QIODevice::ReadOnly);
    const QByteArray der =
        certificados.emitirParaChave(f.readAll(), QStringLiteral("EMPRESA TESTE A3 LTDA"), kCnpjCertificadoSefaz);
    const QString cert = dir_.filePath(QStringLiteral("cert.der"));
    gravar(cert, der);
    executar(QStringLiteral("pkcs11-tool"), base + QStringList{"--write-object", cert, "--type", "cert", "--id", "01",
                                                               "--label", "certificado"});
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* x = d2i_X509(nullptr, &p, der.size());
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x), nullptr);
    // BN_bn2hex gives upper-case digits in whole bytes, so serial 10 reads "0A".
    char* hex = BN_bn2hex(bn);
    serie_ = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    BN_free(bn);
    X509_free(x);
}

TokenTeste::~TokenTeste() = default;

QString respostaStatusSefaz(int cStat, const QString& xMotivo, const QString& dhRecbto, int tMed,
                            const QString& xObs, int cUF) {
    // Text is inserted as it comes, so it must already be valid inside XML. An empty dhRecbto
    // gives a fixed time, and an empty xObs leaves the element out.
    QString ret = QStringLiteral("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                 "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>") +
                  QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>%3</cUF>").arg(cStat).arg(xMotivo).arg(cUF) +
                  QStringLiteral("<dhRecbto>%1</dhRecbto><tMed>%2</tMed>")
                      .arg(dhRecbto.isEmpty() ? QStringLiteral("2026-12-16T10:00:00-03:00") : dhRecbto)
                      .arg(tMed) +
                  (xObs.isEmpty() ? QString() : QStringLiteral("<xObs>") + xObs + QStringLiteral("</xObs>")) +
                  QStringLiteral("</retConsStatServ>");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">") +
           ret + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>");
}

QString respostaSefaz(const QString& wsdl, const QString& conteudo) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/") +
           wsdl + QStringLiteral("\">") + conteudo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>");
}

QString respostaEventoSefaz(int cStat, const QString& xMotivo, const QStringList& registros) {
    QString ret = QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                                 "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao>") +
                  QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo>").arg(cStat).arg(xMotivo);
    // Each item is the inside of one infEvento; an empty list gives a batch answer without events.
    for (const QString& r : registros)
        ret += QStringLiteral("<retEvento versao=\"1.00\"><infEvento>") + r + QStringLiteral("</infEvento></retEvento>");
    ret += QStringLiteral("</retEnvEvento>");
    return respostaSefaz(QStringLiteral("NFeRecepcaoEvento4"), ret);
}

QString protocoloSefaz(const QString& chave, int cStat, const QString& xMotivo, const QString& nProt,
                       const QString& digVal) {
    // An empty nProt or digVal drops its element. The result is a fragment that fits into the
    // protocolos or grupos argument of the functions below.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4"
                          "</verAplic><chNFe>%2</chNFe><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto>")
               .arg(nProt, chave) +
           (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>")) +
           (digVal.isEmpty() ? QString() : QStringLiteral("<digVal>") + digVal + QStringLiteral("</digVal>")) +
           QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo></infProt></protNFe>").arg(cStat).arg(xMotivo);
}

QString respostaLoteSefaz(int cStat, const QString& xMotivo, const QString& nRec, const QString& protocolos) {
    QString ret = QStringLiteral("<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2"
                                 "</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                 "<cUF>35</cUF><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto>")
                      .arg(cStat)
                      .arg(xMotivo);
    // A receipt number stands for a batch taken in for later processing, asked about through
    // respostaReciboSefaz(); a batch answered at once passes its protocols instead.
    if (!nRec.isEmpty())
        ret += QStringLiteral("<infRec><nRec>") + nRec + QStringLiteral("</nRec><tMed>1</tMed></infRec>");
    ret += protocolos + QStringLiteral("</retEnviNFe>");
    return respostaSefaz(QStringLiteral("NFeAutorizacao4"), ret);
}

QString respostaReciboSefaz(int cStat, const QString& xMotivo, const QString& nRec, const QString& protocolos) {
    return respostaSefaz(
        QStringLiteral("NFeRetAutorizacao4"),
        QStringLiteral("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>%1</nRec><cStat>%2</cStat><xMotivo>%3</xMotivo>"
                       "<cUF>35</cUF><dhRecbto>2026-12-16T10:00:01-03:00</dhRecbto>")
                .arg(nRec)
                .arg(cStat)
                .arg(xMotivo) +
            protocolos + QStringLiteral("</retConsReciNFe>"));
}

QString respostaSituacaoSefaz(int cStat, const QString& xMotivo, const QString& chave, const QString& grupos) {
    // The two texts are filled in by a single arg() call, so a percent marker inside xMotivo is
    // not replaced by chave.
    return respostaSefaz(
        QStringLiteral("NFeConsultaProtocolo4"),
        QStringLiteral("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2026-12-16T10:05:00-03:00</dhRecbto><chNFe>%3</chNFe>")
                .arg(cStat)
                .arg(xMotivo, chave) +
            grupos + QStringLiteral("</retConsSitNFe>"));
}

}  // namespace teste
