// The document-neutral base of the NF-e component, as the invoice container reaches it: settings, the
// certificate layer, file saving, logging and errors, status, the schema files, the service address table,
// and the DANFE, mail and NFC-e address services. The NF-e component itself builds on it in nfe_servicos.
#pragma once

#include "nfe/certificado.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "nfe/conversao.h"
#include "nfe/conversao_nfe.h"
#include "nfe/danfe.h"
#include "nfe/fuso_horario.h"
#include "nfe/ini.h"
#include "nfe/valores.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace nfe {

class TNFe;
class TNotasFiscais;

class EDUVoNFeException : public EDUVoDFeException {
public:
    using EDUVoDFeException::EDUVoDFeException;
};

struct TMensagemEmail {
    QString Para;
    QString Assunto;
    QStringList Mensagem;
    QStringList CC;
    QStringList Anexos;
    QByteArray Documento;
    QString NomeDocumento;
    QStringList ResponderPara;
};

class TDUVoMail {
public:
    virtual ~TDUVoMail() = default;
    virtual void Enviar(const TMensagemEmail& mensagem) = 0;
};

class TDUVoDFe : public TDUVoComponent {
public:
    TDUVoDFe();
    ~TDUVoDFe() override;
    TDUVoDFe(const TDUVoDFe&) = delete;
    TDUVoDFe& operator=(const TDUVoDFe&) = delete;

    TConfiguracoesNFe& Configuracoes() { return *configuracoes_; }
    const TConfiguracoesNFe& Configuracoes() const { return *configuracoes_; }
    TDFeSSL SSL;
    TDUVoDFeDANFeReport* DANFE = nullptr;
    TDUVoMail* MAIL = nullptr;
    // When set, notes are signed through it (text in, signed text out) instead of the certificate layer.
    std::function<QString(const QString& xml, const QString& docElement, const QString& infElement)>
        OnAntesDeAssinar;
    // Receives every log text; setting `tratado` keeps GerarException from raising.
    std::function<void(const QString& texto, bool& tratado)> OnGerarLog;
    std::function<void()> OnStatusChange;
    // The NFC-e addresses; the NF-e component answers them from its address table and CSC.
    std::function<QString(int cUF, TpcnTipoAmbiente amb, const QString& chave, const QString& docDest,
                          const DataHora& dhEmi, Moeda vNF, Moeda vICMS, const QString& digVal, double versao)>
        GetURLQRCode;
    std::function<QString(int cUF, TpcnTipoAmbiente amb, double versao)> GetURLConsultaNFCe;

    TStatusDUVoNFe Status() const { return status_; }
    // Fires OnStatusChange only when the value changes.
    void SetStatus(TStatusDUVoNFe stNewStatus);

    // Written to a temporary name and renamed over the target, so a failure never leaves half a file; a file
    // holding an authorised nfeProc is never replaced by other content.
    bool Gravar(const QString& NomeArquivo, const QString& ConteudoXML, bool aplicarUtf8 = true,
                const QString& pasta = {});
    // Returns only when the log handler marked the error handled; raises EDUVoDFeException otherwise.
    void GerarException(const QString& msg, const std::exception* e = nullptr);
    void GerarLog(const QString& texto, bool& tratado);
    void FazerLog(const QString& Msg, bool& Tratado) { GerarLog(Msg, Tratado); }

    static bool CstatConfirmada(int cStat);
    static bool CstatProcessado(int cStat);
    static bool CstatCancelada(int cStat);
    static bool EhAutorizacao(TpcnVersaoDF versao, TpcnModeloDF modelo, int UFCodigo);

    virtual QString SchemaDoServico(const QString& NomeServico) const;
    virtual QString GetNomeModeloDFe() const;
    // The notes of an NF-e component; null for any other kind, which a DANFE does not accept.
    virtual TNotasFiscais* NotasNFe() { return nullptr; }
    virtual QString GetNameSpaceURI() const;
    static QString TextoVersaoSchema(double versao);
    // The text between "_v" and ".xsd" of a schema file name.
    static QString VersaoDoArquivoSchema(const QString& NomeArquivo);
    static double NumeroVersaoSchema(const QString& texto);
    // The schema file of that name in Arquivos.PathSchemas for the version, or the highest lower version
    // (which `versao` then reports; 0 when none). Raises when the folder holds no ".xsd" file at all.
    QString LocalizarArquivoSchema(const QString& nome, double& versao);
    // The full name of the service's schema file; empty when the layout has no schema.
    QString GerarNomeArqSchema(TLayOut layOut, double versaoServico);
    // Starts the session's one-time work of signing and validating on a worker thread (TDFeSSL::Preparar): the
    // certificate of the settings and the schemas a note of the configured version is validated with.
    void Preparar();

    // The service address table: the file Arquivos.IniServicos when it holds text, else the built-in copy.
    void CarregarTabelaServicos();
    const ArquivoIni& TabelaServicos();
    void LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                 QString& URL);
    void LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao, QString& Servico);
    void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                            const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                            QString& SoapAction);
    void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                            const QString& NomeServico, double& Versao, QString& URL);
    virtual double LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                     const QString& NomeServico, double VersaoBase);
    virtual QString LerURLDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const QString& NomeServico, double VersaoBase);

    void EnviarEmail(const TMensagemEmail& mensagem);

private:
    friend class TDUVoDFeDANFeReport;
    // The report that linked itself through its DUVoNFe; told when this component goes away.
    TDUVoDFeDANFeReport* danfeLigado_ = nullptr;
    std::unique_ptr<TConfiguracoesNFe> configuracoes_;
    TStatusDUVoNFe status_ = stIdle;
    QStringList schemas_;
    QString pastaSchemas_;
    ArquivoIni tabela_;
    bool tabelaCarregada_ = false;

    void lerChave(const QString& sessao, const QString& servico, double& versao, QString& valor, QString& chave);
};

}  // namespace nfe
