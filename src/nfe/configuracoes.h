// The NF-e component's settings: the five parts with their defaults and writer rules, the hand-over of
// certificate, proxy, time-out and back-end settings to the certificate layer, the folder rules, and the
// INI persistence with protected secrets.
#pragma once

#include "nfe/certificado.h"
#include "nfe/conversao.h"
#include "nfe/conversao_eventos.h"
#include "nfe/conversao_nfe.h"
#include "nfe/fuso_horario.h"
#include "nfe/valores.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace nfe {

class ArquivoIni;
class TDUVoDFe;

// Anything a configuration may be created for; only the fiscal-document components are accepted.
class TDUVoComponent {
public:
    virtual ~TDUVoComponent() = default;
};

// The byte-wise scramble of the settings file: each byte XOR the key byte at its position (the key repeated);
// a byte equal to its key byte stays, so no zero byte appears. Applied twice it gives the text back.
QByteArray XorTexto(const QByteArray& texto, const QByteArray& chave);

struct TGeralConf {
    TpcnTipoEmissao FormaEmissao = teNormal;
    // The entry into a contingency form: its moment and justification, which each note issued in it carries.
    QDateTime dhCont;
    QString xJust;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;
    // The alert-format setting as typed; FormatoAlerta() gives the one in force.
    QString FormatoAlertaConfig;

    // 1 to 9, the code of FormaEmissao.
    int FormaEmissaoCodigo() const;
    QString FormatoAlerta() const;
    void setFormatoAlerta(const QString& valor) { FormatoAlertaConfig = valor; }

    TSSLLib SSLLib() const;
    void setSSLLib(TSSLLib valor);
    TSSLCryptLib SSLCryptLib() const { return cryptLib_; }
    void setSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return httpLib_; }
    void setSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return xmlSignLib_; }
    void setSSLXmlSignLib(TSSLXmlSignLib valor);

    void Assign(const TGeralConf& outro);
    TDFeSSL* ssl = nullptr;

private:
    TSSLCryptLib cryptLib_ = cryNone;
    TSSLHttpLib httpLib_ = httpNone;
    TSSLXmlSignLib xmlSignLib_ = xsNone;
};

struct TGeralConfNFe : TGeralConf {
    TpcnModeloDF ModeloDF = moNFe;
    TpcnVersaoDF VersaoDF = ve400;
    bool AtualizarXMLCancelado = false;
    TpcnVersaoQrCode VersaoQRCode = veqr000;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;

    int ModeloDFCodigo() const { return ModeloDF == moNFCe ? 65 : 55; }
    QString IdCSC() const { return idCSC_; }
    // Zero-filled to six; a value that is not a number counts as 0; a longer number keeps its first six.
    void setIdCSC(const QString& valor);
    // The NFC-e security code: a secret of the taxpayer, never logged or shown.
    QString CSC() const { return csc_; }
    void setCSC(const QString& valor);

    void Assign(const TGeralConfNFe& outro);

private:
    QString idCSC_;
    QString csc_;
};

enum TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral };

struct TDownloadConf {
    QString PathDownload;
    bool SepararPorNome = false;
};

struct TArquivosConf {
    // The save folder as set; PathSalvar() gives it with its default.
    QString PathSalvarConfig;
    // The schema folder and the service table file as set; GetPathSchemas() and GetIniServicos() give them
    // with their defaults.
    QString PathSchemas;
    QString IniServicos;
    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes = false;
    bool SepararPorDia = false;
    std::vector<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

    // Day folders need month folders: turning days on turns months on, turning months off turns days off.
    void setSepararPorMes(bool valor);
    void setSepararPorDia(bool valor);

    // Trimmed and ending with a separator; empty becomes the program's folder + "Docs" (kept as the setting).
    QString PathSalvar();
    // Likewise with "Schemas".
    QString GetPathSchemas();
    // Empty becomes the program's folder + the table's resource name + ".ini" (kept as the setting).
    QString GetIniServicos(const QString& resourceName);

    // Every folder operation creates the folder; one that cannot be created raises nfe::Erro naming it.
    QString GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const DataHora& Data,
                    const QString& ModeloDescr);
    QString GetPathDownload(const QString& xNome, const QString& CNPJ, const DataHora& Data);
    QString GetPathDownloadEvento(TpcnTpEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                  const DataHora& Data);

    void Assign(const TArquivosConf& outro);
    TDFeSSL* ssl = nullptr;
    // The model name of the component the configuration belongs to ("NFe", "NFCe"); unset without one.
    std::function<QString()> NomeModeloComponente;

protected:
    QString inicioDownload(const QString& xNome);
};

struct TArquivosConfNFe : TArquivosConf {
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool EmissaoPathNFe = false;
    bool NormatizarMunicipios = false;
    QString PathArquivoMunicipios;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;

    // The folder for the XML of a note of that date, issuer and model (55, 65, or 0 for the component's: the
    // model given, else the component's, else NF-e).
    QString GetPathNFe(const DataHora& Data, const QString& CNPJ, int Modelo,
                       std::optional<TpcnModeloDF> modeloComponente = std::nullopt);
    QString GetPathInu(const QString& CNPJ);
    QString GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ, const DataHora& Data);

    void Assign(const TArquivosConfNFe& outro);
};

struct TWebServicesConf {
    TpcnTipoAmbiente Ambiente = taHomologacao;
    // The IBGE code of the emitter's state; set through setUF.
    int UFCodigo = 35;
    bool Visualizar = false;
    unsigned AguardarConsultaRet = 0;
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    // The service address table's text; loaded by the component on its first lookup.
    QStringList Params;
    QString ResourceName = QStringLiteral("DUVoServicos");

    int AmbienteCodigo() const { return Ambiente == taProducao ? 1 : 2; }
    QString UF() const;
    // Only one of the 27 abbreviations, exactly as written (upper case); anything else changes nothing.
    void setUF(const QString& valor);
    int Tentativas() const { return tentativas_; }
    void setTentativas(int valor) { tentativas_ = valor <= 0 ? 5 : valor; }
    unsigned IntervaloTentativas() const { return intervalo_; }
    void setIntervaloTentativas(unsigned valor) { intervalo_ = valor < 1000 ? 1000 : valor; }
    int TimeOut() const { return timeOut_; }
    void setTimeOut(int valor);
    bool TimeOutPorThread() const { return timeOutPorThread_; }
    void setTimeOutPorThread(bool valor);
    TSSLType SSLType() const { return sslType_; }
    void setSSLType(TSSLType valor);
    QString ProxyHost() const { return proxyHost_; }
    void setProxyHost(const QString& valor);
    QString ProxyPort() const { return proxyPort_; }
    void setProxyPort(const QString& valor);
    QString ProxyUser() const { return proxyUser_; }
    void setProxyUser(const QString& valor);
    // Held protected in memory, like the certificate's password.
    QString ProxyPass() const;
    void setProxyPass(const QString& valor);

    void Assign(const TWebServicesConf& outro);
    TDFeSSL* ssl = nullptr;
    void EntregarAoSSL() const;

private:
    int tentativas_ = 5;
    unsigned intervalo_ = 1000;
    int timeOut_ = 5000;
    bool timeOutPorThread_ = false;
    TSSLType sslType_ = LT_all;
    QString proxyHost_, proxyPort_, proxyUser_, proxyPass_;
};

struct TCertificadosConf {
    bool VerificarValidade = true;

    QString ArquivoPFX() const { return arquivoPFX_; }
    void setArquivoPFX(const QString& valor);
    QByteArray DadosPFX() const { return dadosPFX_; }
    void setDadosPFX(const QByteArray& valor);
    QString NumeroSerie() const { return numeroSerie_; }
    // Spaces removed, upper case, trimmed.
    void setNumeroSerie(const QString& valor);
    // Held protected (core::proteger) in memory; read back plain only to hand it over.
    QString Senha() const;
    void setSenha(const QString& valor);

    void Assign(const TCertificadosConf& outro);
    TDFeSSL* ssl = nullptr;
    void EntregarAoSSL() const;

private:
    QString arquivoPFX_;
    QByteArray dadosPFX_;
    QString numeroSerie_;
    QString senha_;
};

// The technical responsible's code is a secret: kept protected (core::proteger), read only to feed the hash.
struct TRespTecConf {
    int IdCSRT = 0;
    QString CSRT;
    void DefinirCSRT(const QString& claro);
    QString CSRTClaro() const;
    void Assign(const TRespTecConf& outro);
};

class TConfiguracoes {
public:
    // The owner must be absent or a fiscal-document component.
    explicit TConfiguracoes(TDUVoComponent* AOwner = nullptr);
    virtual ~TConfiguracoes() = default;
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    TDUVoDFe* Owner() const { return owner_; }
    TWebServicesConf WebServices;
    TCertificadosConf Certificados;
    TRespTecConf RespTec;
    // The section of the document's own keys; empty leaves them out of the INI file.
    QString SessaoIni;
    // The key that protects secrets in the INI file by the scramble; empty (the system's case) protects them
    // with the installation key instead. Never stored.
    QByteArray ChaveCryptINI;

    // Loads the service table text from a file of the caller's choice.
    void LerParams(const QString& NomeArqParams);
    // Points the certificate, proxy, time-out and back-end settings at the layer and hands them over.
    virtual void LigarSSL(TDFeSSL* ssl);

    virtual void GravarIni(ArquivoIni& ini) const;
    virtual void LerIni(const ArquivoIni& ini);

    // Secret values as the INI file holds them.
    QString ProtegerValorIni(const QString& valor) const;
    QString LerValorProtegidoIni(const QString& valor) const;

private:
    TDUVoDFe* owner_ = nullptr;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(TDUVoComponent* AOwner = nullptr);

    TGeralConfNFe Geral;
    TArquivosConfNFe Arquivos;

    // Copies every setting through the writers, so their rules and the hand-over apply.
    void Assign(const TConfiguracoesNFe& outro);
    void LigarSSL(TDFeSSL* ssl) override;
    void GravarIni(ArquivoIni& ini) const override;
    void LerIni(const ArquivoIni& ini) override;

private:
    void lerIniDireto(const ArquivoIni& ini);
};

}  // namespace nfe
