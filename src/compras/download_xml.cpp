/*
 * Fetches one NF-e's full XML by its access key through the component's distribution service and
 * has it written to disk. The proxy and certificate given to the class are only stored; each
 * download lends them to the shared component for the length of its try block and then puts the
 * component's own back. They must therefore be set before the download they should affect.
 * Failures reported as nfe::Erro or core::Erro end as false with the text in msg_. Free functions
 * read the settings file and build the paths.
 */
#include "compras/download_xml.h"

#include "compras/manifestacao.h"
#include "core/erro.h"
#include "core/segredo.h"
#include "core/texto.h"
#include "nfe/erro.h"
#include "nfe/ini.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_distribuicao.h"
#include "platform/caminhos.h"

#include <QDir>

namespace compras {

namespace {

// A serial number as the settings normalise it: hexadecimal digits in upper case.
QString serie(const QString& s) {
    // Separators and letter case drop out so two spellings compare equal: "0a:1b 2c" becomes
    // "0A1B2C". Leading zeros are kept and do count.
    QString r;
    for (QChar c : s.toUpper())
        if (c.isDigit() || (c >= u'A' && c <= u'F'))
            r += c;
    return r;
}

// The serial of the certificate the component signs and connects with: the one its settings name, else the one
// of its certificate file. Empty when it has none that opens.
QString serieEmUso(nfe::TDUVoNFe& componente) {
    const QString configurada = componente.Configuracoes().Certificados.NumeroSerie();
    if (!configurada.isEmpty())
        return serie(configurada);
    // Asking for the file's serial can throw; that counts as having no certificate, so a serial
    // given to Emprestimo then differs and is applied.
    try {
        return serie(componente.SSL.CertNumeroSerie());
    } catch (const std::exception&) {
        return {};
    }
}

// The component's proxy and certificate while this layer queries; its own come back afterwards.
class Emprestimo {
public:
    // The old values are copied in the initialiser list, before the body overwrites any of them.
    Emprestimo(nfe::TDUVoNFe& componente, bool proxy, const QString& host, int porta, const QString& user,
               const QString& pass, const QString& certificado)
        : c_(componente.Configuracoes()), host_(c_.WebServices.ProxyHost()), porta_(c_.WebServices.ProxyPort()),
          user_(c_.WebServices.ProxyUser()), pass_(c_.WebServices.ProxyPass()),
          certificado_(c_.Certificados.NumeroSerie()) {
        if (proxy) {
            c_.WebServices.setProxyHost(host);
            c_.WebServices.setProxyPort(QString::number(porta));
            c_.WebServices.setProxyUser(user);
            c_.WebServices.setProxyPass(pass);
        }
        // Compared in normalised form, so "0a 1b" against a current "0A1B" leaves the component's
        // certificate setting untouched.
        if (!certificado.isEmpty() && serie(certificado) != serieEmUso(componente))
            c_.Certificados.setNumeroSerie(certificado);
    }
    // Runs on every way out of the scope, early returns and exceptions included.
    ~Emprestimo() {
        c_.WebServices.setProxyHost(host_);
        c_.WebServices.setProxyPort(porta_);
        c_.WebServices.setProxyUser(user_);
        c_.WebServices.setProxyPass(pass_);
        if (c_.Certificados.NumeroSerie() != certificado_)
            c_.Certificados.setNumeroSerie(certificado_);
    }
    // A copy would restore the settings a second time, at the end of its own life.
    Emprestimo(const Emprestimo&) = delete;
    Emprestimo& operator=(const Emprestimo&) = delete;

private:
    // Must stay declared before the strings: members are initialised in this order, and the
    // strings are read through c_.
    nfe::TConfiguracoesNFe& c_;
    QString host_, porta_, user_, pass_, certificado_;
};

}  // namespace

QString arquivoConfigDownloadXml() { return QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("Config.ini")); }

ConfigDownloadXml lerConfigDownloadXml(const QString& arquivo) {
    nfe::ArquivoIni ini;
    ini.CarregarArquivo(arquivo);
    ConfigDownloadXml c;
    const QString proxy = QStringLiteral("Proxy");
    c.proxyHost = ini.ReadString(proxy, QStringLiteral("Host"), {});
    c.proxyPort = ini.ReadString(proxy, QStringLiteral("Port"), {});
    c.proxyUser = ini.ReadString(proxy, QStringLiteral("User"), {});
    c.proxyPass = core::desproteger(ini.ReadString(proxy, QStringLiteral("Pass"), {}));
    c.proxyAtivado = ini.ReadBool(proxy, QStringLiteral("Ativado"), false);
    c.certificadoSerial = ini.ReadString(QStringLiteral("Certificado"), QStringLiteral("Serial"), {});
    c.pasta = ini.ReadString(QStringLiteral("Pasta"), QStringLiteral("Pasta"), {}).trimmed();
    // Only a folder named in the file goes through mapearCaminho; the default is already built
    // from the program's folder.
    if (c.pasta.isEmpty())
        c.pasta = QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("nfe/xml_entradas"));
    else
        c.pasta = platform::mapearCaminho(c.pasta);
    return c;
}

QString arquivoXmlBaixado(const QString& pasta, const QString& chave) {
    return QDir(pasta).filePath(core::somenteNumero(chave) + QStringLiteral(".xml"));
}

int portaProxy(const QString& texto) {
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    // The whole trimmed text must be a number: " 8080 " gives 8080, while "80a" and an empty text
    // give 0.
    return ok ? p : 0;
}

TDownloadXMLNFeDLL::TDownloadXMLNFeDLL(nfe::TDUVoNFe& componente, const QString& cnpj)
    : componente_(componente), cnpj_(cnpj) {}

bool TDownloadXMLNFeDLL::BaixarXMLNFeComCert(const QString& Chave, const QString&, const QString& SalvarEm) {
    msg_.clear();
    const QString chave = core::somenteNumero(Chave);
    // Counted after the strip, so a key typed as eleven groups of four digits with spaces passes.
    if (chave.size() != 44) {
        msg_ = QStringLiteral("Chave de acesso inválida: informe os 44 dígitos da chave.");
        return false;
    }
    auto& c = componente_.Configuracoes();
    try {
        // Declared inside the try, so the component has its own settings back before a catch block
        // runs.
        Emprestimo e(componente_, proxy_, host_, porta_, user_, pass_, certificado_);
        componente_.DistribuicaoDFePorChaveNFe(c.WebServices.UFCodigo, cnpj_, chave);
        auto& r = componente_.WebServices().DistribuicaoDFe().retDistDFeInt();
        if (r.cStat != 138) {
            msg_ = r.xMotivo;
            return false;
        }
        bool resumo = false;
        // A summary does not stop the search: with a summary first and the full note second, the
        // note is still saved.
        for (int i = 0; i < r.docZip.Count(); ++i) {
            auto& doc = r.docZip.Items(i);
            if (doc.schema == nfe::schprocNFe && !doc.XML.isEmpty()) {
                gravarXmlBaixado(SalvarEm, doc.XML);
                msg_ = r.xMotivo;
                return true;
            }
            resumo = resumo || doc.schema == nfe::schresNFe;
        }
        // Reached only when no full note came; a summary among the documents decides which advice
        // the user gets.
        msg_ = resumo ? QStringLiteral("Você precisa primeiro Manifestar ciência de operação!")
                      : QStringLiteral("O XML completo da nota ainda não está disponível; tente novamente mais tarde.");
    } catch (const nfe::Erro& e) {
        msg_ = e.mensagem();
    } catch (const core::Erro& e) {
        msg_ = e.texto();
    }
    return false;
}

bool TDownloadXMLNFeDLL::BaixarXMLNFeSemCert(const QString&, const QString&, const QString&) {
    msg_ = QStringLiteral("O download do XML precisa do certificado digital do destinatário da nota: informe o "
                          "certificado.");
    return false;
}

bool TDownloadXMLNFeDLL::Captcha(const QString&) {
    msg_.clear();
    return true;
}

int TDownloadXMLNFeDLL::Proxy(const QString& Host, int Port, const QString& User, const QString& Pass) {
    // Stays set for all later downloads of this object, even with an empty host, which then
    // replaces the component's own.
    proxy_ = true;
    host_ = Host;
    porta_ = Port;
    user_ = User;
    pass_ = Pass;
    return 0;
}

// Answers for the component as it stands, not the serial held in certificado_, which applies only
// during a download.
QString TDownloadXMLNFeDLL::GetCertificadoDigital() { return serieEmUso(componente_); }

void TDownloadXMLNFeDLL::SetCertificadoDigital(const QString& CertSerialNumber) {
    // An empty serial leaves the component's own certificate in use.
    certificado_ = CertSerialNumber.trimmed();
}

}  // namespace compras
