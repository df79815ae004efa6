// The test tax authority: an HTTPS server on 127.0.0.1 that admits only clients with a certificate of its test
// CA, answers by SOAP action (sequences too), records what it received, and can stall, delay or drop. The CA and
// every certificate are made when a test starts; none is kept in the repository.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace teste {

inline const QString kSenhaPfxSefaz = QStringLiteral("Pfx-Teste-4471");
inline const QString kCnpjCertificadoSefaz = QStringLiteral("12345678000195");

// A CA with the server's certificate (127.0.0.1) and the company's A1 certificates as PKCS#12 files, in a
// temporary folder; a second CA stands for anyone else.
class CertificadosSefaz {
public:
    CertificadosSefaz();
    ~CertificadosSefaz();
    CertificadosSefaz(const CertificadosSefaz&) = delete;
    CertificadosSefaz& operator=(const CertificadosSefaz&) = delete;

    QString pasta() const;
    // The test CA's certificate (PEM): the trust store the program is given.
    QString caPem() const;
    // The company's certificate, valid for a year.
    QString pfxCliente() const;
    // The same company, expired a minute ago.
    QString pfxVencido() const;
    // A certificate of the other CA.
    QString pfxOutraAc() const;
    // Certificate and key (PEM) of the server, and of a server that the other CA vouches for.
    QString servidorCertPem(bool outraAc = false) const;
    QString servidorChavePem(bool outraAc = false) const;
    // Signs a certificate (DER) for a public key (PEM or DER) with the test CA: the token tests.
    QByteArray emitirParaChave(const QByteArray& chavePublicaPem, const QString& nome, const QString& cnpj) const;

    struct Dados;

private:
    std::unique_ptr<Dados> d_;
};

struct RequisicaoSefaz {
    QByteArray caminho;
    QByteArray tipo;  // Content-Type as received
    QByteArray corpo;
};

// An answer in a sequence that stands for a lost one: the server reads that request and closes without a word.
inline const QString kRespostaPerdida = QStringLiteral("(resposta perdida)");

class ServidorSefaz {
public:
    // FecharNoCabecalho closes as soon as a request's header is read, while its body is still on its way.
    enum class Modo { Responder, NuncaResponder, FecharAposLer, FecharNoCabecalho };

    explicit ServidorSefaz(const CertificadosSefaz& certificados, bool certificadoDeOutraAc = false);
    ~ServidorSefaz();
    ServidorSefaz(const ServidorSefaz&) = delete;
    ServidorSefaz& operator=(const ServidorSefaz&) = delete;

    int porta() const { return porta_; }
    QString url(const QString& caminho = QStringLiteral("/ws")) const;

    // The answers (SOAP envelopes) to a SOAP action in turn; the last one repeats. The action "" answers
    // requests without one.
    void responder(const QString& acao, const QStringList& envelopes);
    void definirModo(Modo modo, int atrasoMs = 0);

    std::vector<RequisicaoSefaz> requisicoes();
    // TCP connections accepted, and TLS handshakes that failed (refused clients among them).
    int conexoes() const { return conexoes_; }
    int handshakesRecusados() const { return recusados_; }

private:
    void laco();
    void atender(int fd);

    void* ctx_ = nullptr;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> conexoes_{0};
    std::atomic<int> recusados_{0};
    std::mutex trava_;
    std::map<QString, QStringList> respostas_;
    std::vector<RequisicaoSefaz> requisicoes_;
    Modo modo_ = Modo::Responder;
    int atrasoMs_ = 0;
    std::thread linha_;
};

// A SoftHSM token made for one test run, holding an RSA key made on the token and the test CA's certificate for
// it, written next to the key with pkcs11-tool. SOFTHSM2_CONF points at its own folder.
class TokenTeste {
public:
    TokenTeste(const CertificadosSefaz& certificados, const QString& rotulo, const QString& pin);
    ~TokenTeste();
    TokenTeste(const TokenTeste&) = delete;
    TokenTeste& operator=(const TokenTeste&) = delete;

    static QString modulo();
    QString numeroSerie() const { return serie_; }

private:
    QTemporaryDir dir_;
    QString serie_;
};

// A status answer as the authority gives it, inside a SOAP 1.2 envelope with nfeResultMsg.
QString respostaStatusSefaz(int cStat, const QString& xMotivo, const QString& dhRecbto = {}, int tMed = 1,
                            const QString& xObs = {}, int cUF = 35);
// Any answer of a service (its WSDL name, "NFeInutilizacao4") inside a SOAP 1.2 envelope with nfeResultMsg.
QString respostaSefaz(const QString& wsdl, const QString& conteudo);

// An event batch answer (retEnvEvento) with the given registrations (each a retEvento's infEvento content),
// inside a SOAP 1.2 envelope with nfeResultMsg.
QString respostaEventoSefaz(int cStat, const QString& xMotivo, const QStringList& registros = {});

// A note's protocol (protNFe) as the authority writes it.
QString protocoloSefaz(const QString& chave, int cStat, const QString& xMotivo, const QString& nProt = {},
                       const QString& digVal = {});
// The batch answer (retEnviNFe): 103 with a receipt number, or the synchronous form with the protocols given.
QString respostaLoteSefaz(int cStat, const QString& xMotivo, const QString& nRec = {},
                          const QString& protocolos = {});
// The receipt query answer (retConsReciNFe) with the protocols given.
QString respostaReciboSefaz(int cStat, const QString& xMotivo, const QString& nRec,
                            const QString& protocolos = {});
// The protocol query answer (retConsSitNFe) with whatever groups are given (protocol, events).
QString respostaSituacaoSefaz(int cStat, const QString& xMotivo, const QString& chave,
                              const QString& grupos = {});

}  // namespace teste
