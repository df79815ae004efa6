// The core of the NF-e component the invoice list belongs to: settings, file saving, status-code sets, schema
// names, the certificate layer, and the DANFE, mail and NFC-e address services it is given.
#pragma once

#include "nfe/certificado.h"
#include "nfe/chave.h"
#include "nfe/conversao.h"
#include "nfe/conversao_nfe.h"
#include "nfe/fuso_horario.h"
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

struct TGeralConfNFe {
    TpcnModeloDF ModeloDF = moNFe;
    TpcnVersaoDF VersaoDF = ve400;
    TpcnTipoEmissao FormaEmissao = teNormal;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    // The alert-format setting as typed; FormatoAlerta() gives the one in force.
    QString FormatoAlertaConfig;

    // 1 to 9, the code of FormaEmissao.
    int FormaEmissaoCodigo() const;
    QString FormatoAlerta() const;
};

enum TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral };

struct TArquivosConfNFe {
    bool Salvar = true;
    bool SalvarApenasNFeProcessadas = false;
    bool EmissaoPathNFe = false;
    bool NormatizarMunicipios = false;
    QString PathArquivoMunicipios;
    // The save folder as set; PathSalvar() gives it with its default.
    QString PathSalvarConfig;
    QString PathNFe;
    QString PathSchemas;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes = false;
    bool SepararPorDia = false;
    std::vector<TTagOrdenacaoPath> OrdenacaoPath;

    // Trimmed and ending with a separator; empty becomes the program's folder + "Docs" (kept as the setting).
    QString PathSalvar();
    // The folder for the XML of a note of that date, issuer and model (55, 65, or 0 for the component's);
    // created when missing.
    QString GetPathNFe(const DataHora& Data, const QString& CNPJ, int Modelo, TpcnModeloDF modeloComponente = moNFe);
    QString GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const DataHora& Data,
                    const QString& ModeloDescr);
};

struct TWebServicesConf {
    TpcnTipoAmbiente Ambiente = taHomologacao;
    int UFCodigo = 35;
    TTimeZoneConf TimeZoneConf;
};

// The technical responsible's code is a secret: kept protected (core::proteger), read only to feed the hash.
struct TRespTecConf {
    int IdCSRT = 0;
    QString CSRT;
    void DefinirCSRT(const QString& claro);
    QString CSRTClaro() const;
};

struct TConfiguracoesNFe {
    TGeralConfNFe Geral;
    TArquivosConfNFe Arquivos;
    TWebServicesConf WebServices;
    TRespTecConf RespTec;
};

// The DANFE report: a null note prints every note of the component's list.
class TDUVoDFeDANFeReport {
public:
    virtual ~TDUVoDFeDANFeReport() = default;
    TpcnTipoImpressao TipoDANFE = tiRetrato;
    QString PathPDFConfig;
    // Trimmed and ending with a separator; empty becomes the program's folder + "pdf".
    QString PathPDF() const;
    virtual void ImprimirDANFE(const TNFe* NFe) = 0;
    virtual void ImprimirDANFECancelado(const TNFe* NFe) = 0;
    virtual void ImprimirDANFEResumido(const TNFe* NFe) = 0;
    virtual void ImprimirDANFEPDF(const TNFe* NFe) = 0;
    virtual void ImprimirDANFEResumidoPDF(const TNFe* NFe) = 0;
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

class TDUVoNFe {
public:
    TDUVoNFe();
    ~TDUVoNFe();
    TDUVoNFe(const TDUVoNFe&) = delete;
    TDUVoNFe& operator=(const TDUVoNFe&) = delete;

    TConfiguracoesNFe& Configuracoes() { return configuracoes_; }
    TNotasFiscais& NotasFiscais() { return *notas_; }
    TDFeSSL SSL;
    TDUVoDFeDANFeReport* DANFE = nullptr;
    TDUVoMail* MAIL = nullptr;
    // When set, notes are signed through it (text in, signed text out) instead of the certificate layer.
    std::function<QString(const QString& xml, const QString& docElement, const QString& infElement)>
        OnAntesDeAssinar;
    // Receives every log text; setting `tratado` keeps GerarException from raising.
    std::function<void(const QString& texto, bool& tratado)> OnGerarLog;
    // The NFC-e addresses come from subsystem 12's address table and the CSC, a secret it keeps.
    std::function<QString(int cUF, TpcnTipoAmbiente amb, const QString& chave, const QString& docDest,
                          const DataHora& dhEmi, Moeda vNF, Moeda vICMS, const QString& digVal, double versao)>
        GetURLQRCode;
    std::function<QString(int cUF, TpcnTipoAmbiente amb, double versao)> GetURLConsultaNFCe;

    // Written to a temporary name and renamed over the target, so a failure never leaves half a file; a file
    // holding an authorised nfeProc is never replaced by other content.
    bool Gravar(const QString& NomeArquivo, const QString& ConteudoXML, bool aplicarUtf8 = true,
                const QString& pasta = {});
    // Returns only when the log handler marked the error handled; raises EDUVoDFeException otherwise.
    void GerarException(const QString& msg, const std::exception* e = nullptr);
    void GerarLog(const QString& texto, bool& tratado);

    static bool CstatConfirmada(int cStat);
    static bool CstatProcessado(int cStat);
    static bool CstatCancelada(int cStat);
    static bool EhAutorizacao(TpcnVersaoDF versao, TpcnModeloDF modelo, int UFCodigo);
    // The full name of the service's schema file in Arquivos.PathSchemas; empty when none is configured.
    QString GerarNomeArqSchema(TLayOut layOut, double versaoServico) const;

    void EnviarEmail(const TMensagemEmail& mensagem);

private:
    TConfiguracoesNFe configuracoes_;
    std::unique_ptr<TNotasFiscais> notas_;
};

}  // namespace nfe
