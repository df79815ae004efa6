// The download of a supplier's NF-e XML by its key for the import: the operations the download screen calls, over
// the national distribution service (a company certificate is needed; no portal, no captcha), and the screen's
// settings file Config.ini.
#pragma once

#include <QString>

namespace nfe {
class TDUVoNFe;
}

namespace compras {

// Config.ini beside the program; only read. Proxy/Pass holds the protected form (a plain value from an older
// file is read as it is).
struct ConfigDownloadXml {
    QString proxyHost;
    QString proxyPort;
    QString proxyUser;
    QString proxyPass;  // in clear, in memory only
    bool proxyAtivado = false;
    QString certificadoSerial;
    QString pasta;  // never empty: the program's folder + "nfe/xml_entradas" when the file names none
};

// A missing file gives the defaults. A proxy password that cannot be read back raises core::ErroSegredo.
ConfigDownloadXml lerConfigDownloadXml(const QString& arquivo);
// Config.ini in the program's folder.
QString arquivoConfigDownloadXml();

// Where a key's XML is saved: the folder + the key's digits + ".xml".
QString arquivoXmlBaixado(const QString& pasta, const QString& chave);

// The text port of a proxy as a number; 0 when it is none.
int portaProxy(const QString& texto);

// The download operations, through the data module's NF-e component. The proxy and the certificate given here
// apply to this layer's queries only: the component gets its own back afterwards.
class TDownloadXMLNFeDLL {
public:
    TDownloadXMLNFeDLL(nfe::TDUVoNFe& componente, const QString& cnpj);

    // With the certificate: the distribution service by key. True when the full note was written to SalvarEm; a
    // summary alone asks for the awareness manifestation first. The captcha is not used.
    bool BaixarXMLNFeComCert(const QString& Chave, const QString& Captcha, const QString& SalvarEm);
    // Without a certificate nothing can be fetched: false, with a message saying so.
    bool BaixarXMLNFeSemCert(const QString& Chave, const QString& Captcha, const QString& SalvarEm);
    // No captcha is needed: true, with no image.
    bool Captcha(const QString& SalvarEm);
    int Proxy(const QString& Host, int Port, const QString& User, const QString& Pass);
    // The serial of the certificate the component uses (its settings' one, else its certificate file's).
    QString GetCertificadoDigital();
    void SetCertificadoDigital(const QString& CertSerialNumber);
    QString Msg() const { return msg_; }

private:
    nfe::TDUVoNFe& componente_;
    QString cnpj_;
    QString msg_;
    QString certificado_;
    bool proxy_ = false;
    QString host_, user_, pass_;
    int porta_ = 0;
};

}  // namespace compras
