// The certificate layer of the NF-e component: A1 certificates from PKCS#12 files, enveloped XML signatures,
// schema validation and an own check of a signature by the public XML-DSig rules.
#pragma once

#include "nfe/chave.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace nfe {

// The back-end choices the settings store (as ordinals in the INI file); this layer has one implementation.
enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomDelphiSoap, libWinCrypt, libCustom };
enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

// A failed exchange. PodeTerChegado: the request was sent and then the answer was lost (time-out, dropped
// connection), so the authority may have processed it; false when nothing reached the server.
class EDFeTransporte : public EDUVoDFeException {
public:
    EDFeTransporte(const QString& msg, bool podeTerChegado)
        : EDUVoDFeException(msg), PodeTerChegado(podeTerChegado) {}
    bool PodeTerChegado;
};

// One certificate the user can choose: from a PKCS#12 file of the folder (A1) or from a token (A3).
struct InfoCertificado {
    QString NumeroSerie;
    QString Titular;
    QString CNPJ;
    QDateTime Validade;
    QString Origem;  // the file's name, or "Token <label>"
};

class TDFeSSL {
public:
    TDFeSSL();
    ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // A PKCS#12 held in memory, which wins when set; else one PKCS#12 file, or a folder of them of which the
    // one with NumeroSerie (hexadecimal, any case and separators) is taken.
    QByteArray DadosPFX;
    QString ArquivoPFX;
    QString PastaCertificados;
    QString NumeroSerie;
    // The password as the settings keep it: protected (core::proteger), or a legacy plain value.
    QString Senha;
    void DefinirSenha(const QString& clara);
    // The moment the validity is judged at; invalid means now.
    QDateTime DataReferencia;
    // A certificate that ends within this many days signs with a warning.
    int DiasAvisoVencimento = 30;
    std::function<void(const QString&)> OnAviso;

    // PKCS#11 modules whose tokens hold A3 certificates, searched by NumeroSerie after the folder.
    QStringList ModulosPKCS11;
    // Asks a token's PIN (the token's label is given); empty means the user gave up. Asked once per session:
    // the PIN is then kept protected in memory, and forgotten when the token refuses it.
    std::function<QString(const QString& token)> OnPedirPIN;
    // Shows the certificates and returns the index chosen, or -1; the screens set it.
    std::function<int(const std::vector<InfoCertificado>&)> OnSelecionarCertificado;

    // The certificates of the folder that open with Senha, then those of the tokens.
    std::vector<InfoCertificado> ListarCertificados();
    // Lets the user pick one; its serial number becomes NumeroSerie and is returned (empty when none was chosen).
    QString SelecionarCertificado();

    // Handed over by the component's settings as they change; the transport reads them.
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    // Protected like Senha.
    QString ProxyPass;
    int TimeOut = 5000;
    bool TimeOutPorThread = false;
    TSSLType SSLType = LT_all;
    TSSLCryptLib SSLCryptLib = cryNone;
    TSSLHttpLib SSLHttpLib = httpNone;
    TSSLXmlSignLib SSLXmlSignLib = xsNone;
    QString NameSpaceURI;
    // PEM file of roots trusted beside the system's (the ICP-Brasil chain the authorities' servers use).
    QString ArquivoCAs;
    // The web services switch it on: the authorities admit only a client with the company's certificate.
    bool UsarCertificadoCliente = false;

    // Loads the certificate the settings name; raises EDUVoDFeException with a text for the user (never
    // the password) when it cannot be read, the password is wrong or the key is missing.
    void CarregarCertificado();
    void DescarregarCertificado();
    bool Carregado() const;
    // The one-time work of a session on a worker thread, so that the first note signs and validates as fast as
    // the next: the libraries' set-up, the parse of these schema files and the opening of the certificate given
    // in memory, as one file or in the folder (a token is opened on first use, where a PIN may be asked). The
    // first use takes what it built, if the certificate's settings are still those it was started with; a
    // failure there is reported by the load on use. `ensaio`, when given, runs last on the worker with the
    // worker's own object holding the key (the component signs a throwaway note with it); what it throws is
    // ignored.
    void Preparar(const QStringList& arquivosSchema, std::function<void(TDFeSSL&)> ensaio = {});
    // The holder's CNPJ from subjectAltName otherName 2.16.76.1.3.3, else from the subject's common name
    // ("NAME:CNPJ"); its CPF likewise from 2.16.76.1.3.1 or the common name. Empty when it names none.
    QString CertCNPJ();
    QString CertCPF();
    QString CertNumeroSerie();
    QDateTime CertDataVenc();
    QString CertSubjectName();

    // Raises unless the issuer's document belongs to the certificate's holder: the CNPJ root (8 characters)
    // or the whole CPF. A certificate that names neither is refused.
    void ValidarCNPJCertificado(const QString& CNPJCPF);
    // Signs the element infElement (by its Id) of the document element docElement: enveloped, C14N 1.0,
    // RSA-SHA1, SHA-1. Only the Signature element is added to the text: the signed element's bytes stay.
    QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement);
    // Schema validation; raises for an empty or missing schema file. Messages one per line, with the line.
    // With `descricoes` ("group/tag" → text, as the writer keeps them) a failing field is also named by its
    // description.
    bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro,
                 const QHash<QString, QString>* descricoes = nullptr);
    // Posts the envelope over HTTPS and returns the answer's body. The server is always checked against the
    // trust store and TLS is 1.2 or later whatever SSLType says; any failure raises EDFeTransporte.
    QString Enviar(const QString& ConteudoXML, const QString& URL, const QString& SoapAction,
                   const QString& MimeType = {});
    // Checks the signature of infElement apart from the signing code: the digest of the canonical element,
    // then the certificate's key over the canonical SignedInfo.
    bool VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement = {});

    // The holder's documents of a Base64 DER certificate (as X509Certificate carries it).
    static void DocumentosDoCertificado(const QString& base64Der, QString& cnpj, QString& cpf);
    // The issuer check of ValidarCNPJCertificado over given holder documents.
    static void ConferirEmitente(const QString& CNPJCPF, const QString& certCNPJ, const QString& certCPF);

    // The loaded key and certificate (certificado_dados.h), for this layer's own files.
    struct Dados;

private:
    std::unique_ptr<Dados> d_;
    // Preparar's worker and the settings it was handed; only this object's owning thread touches them.
    std::future<std::unique_ptr<Dados>> preparo_;
    QByteArray preparoDados_;
    QString preparoArquivo_, preparoPasta_, preparoSerie_, preparoSenha_;
    void descartarPreparo();
    void tomarPreparo();
    void exigirCarregado();
    QString pinDoToken(const QString& token);
    QString preencherAssinatura(const QString& ConteudoXML, qsizetype posFecha, QString modelo, const QString& digest,
                                const QString& assinatura);
    QString assinarComToken(const QString& ConteudoXML, qsizetype posFecha, const QString& modelo, void* doc,
                            void* inf, void* sig);
    static void esquecerPinDoToken(const QString& token);
    void conferirValidade();
};

}  // namespace nfe
