// The NF-e component's settings: writer rules, hand-over to the certificate layer, folders and INI persistence.
#include "nfe/configuracoes.h"

#include "core/documentos.h"
#include "core/segredo.h"
#include "nfe/componente.h"
#include "nfe/erro.h"
#include "nfe/ini.h"
#include "nfe/uf.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nfe {

namespace {

// Fallback text that FormatoAlerta returns when the configured format holds none of the known
// placeholders.
const QString kFormatoAlertaPadrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
const QString kDFe = QStringLiteral("DFe");
const QString kProxy = QStringLiteral("Proxy");

// Trims the path and makes sure it ends in a separator, so a folder name can be appended directly.
// An empty path stays empty: adding a slash would turn "no folder" into the root. An ending
// backslash counts as a separator too, so "C:\notas\" comes back unchanged and "/notas" becomes
// "/notas/".
QString comBarra(QString p) {
    p = p.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

QString naPastaDoPrograma(const QString& nome) { return QDir(platform::sDiretorioAplicacao()).filePath(nome); }

// mkpath creates missing parents and also succeeds when the folder is already there, so only a
// real failure ends in an exception.
void criarPasta(const QString& caminho) {
    if (!QDir().mkpath(caminho))
        throw Erro(QStringLiteral("Não foi possível criar a pasta ") + caminho);
}

// One preset: a single TSSLLib value and the three library choices it stands for. setSSLLib reads
// a row from left to right, SSLLib finds the row from its last three fields.
struct Pacote {
    TSSLLib lib;
    TSSLCryptLib cry;
    TSSLHttpLib http;
    TSSLXmlSignLib xs;
};
// Each trio must stay unique, or SSLLib would report the first match for two presets. The third
// and fourth rows differ only in the HTTP library. libCustom has no row, because it is the answer
// for a mix not listed here.
constexpr Pacote kPacotes[] = {
    {libNone, cryNone, httpNone, xsNone},
    {libOpenSSL, cryOpenSSL, httpOpenSSL, xsXmlSec},
    {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
    {libCapicomDelphiSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
    {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
};

// Turns a number read from the INI into an enum value, keeping the current one when the number
// lies outside 0 to ultimo. This relies on enumerators numbered without gaps from zero; when an
// enum grows, the callers must pass its new last value or the new setting will be ignored on
// reading.
template <typename E>
E ordinal(int valor, E ultimo, E atual) {
    return valor >= 0 && valor <= static_cast<int>(ultimo) ? static_cast<E>(valor) : atual;
}

}  // namespace

// XOR with a repeating key, where the same call encodes and decodes. With key byte 0x42, the byte
// 0x41 becomes 0x03, and 0x03 becomes 0x41 again. A byte equal to its key byte is left alone in
// both directions, since XOR would make it zero. The round trip holds for text without zero bytes.
QByteArray XorTexto(const QByteArray& texto, const QByteArray& chave) {
    // An empty key means no change, and leaving here also avoids a modulo by zero in the loop.
    if (chave.isEmpty())
        return texto;
    QByteArray r = texto;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (r[i] != k)
            r[i] = static_cast<char>(r[i] ^ k);
    }
    return r;
}

// ---- general

int TGeralConf::FormaEmissaoCodigo() const { return TipoEmissaoToStr(FormaEmissao).toInt(); }

// The configured format counts only if it holds at least one placeholder, matched with its exact
// capitals. Without one, every alert would show the same fixed text, so an empty or
// placeholder-free format gives way to the default while FormatoAlertaConfig keeps what was set.
QString TGeralConf::FormatoAlerta() const {
    for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (FormatoAlertaConfig.contains(QLatin1String(marca)))
            return FormatoAlertaConfig;
    return kFormatoAlertaPadrao;
}

// The preset isn't stored: it is worked out from the three current choices, so changing one of
// them afterwards can turn the answer into another preset or into libCustom.
TSSLLib TGeralConf::SSLLib() const {
    for (const auto& p : kPacotes)
        if (p.cry == cryptLib_ && p.http == httpLib_ && p.xs == xmlSignLib_)
            return p.lib;
    return libCustom;
}

// Applies a preset through the three setters, so a linked ssl object receives each choice.
// libCustom matches no row and therefore leaves the three libraries as they are.
void TGeralConf::setSSLLib(TSSLLib valor) {
    for (const auto& p : kPacotes)
        if (p.lib == valor) {
            setSSLCryptLib(p.cry);
            setSSLHttpLib(p.http);
            setSSLXmlSignLib(p.xs);
        }
}

// The choice is kept even while no ssl object is linked; TConfiguracoesNFe::LigarSSL hands it over
// later. The same goes for the two setters below.
void TGeralConf::setSSLCryptLib(TSSLCryptLib valor) {
    cryptLib_ = valor;
    if (ssl)
        ssl->SSLCryptLib = valor;
}

void TGeralConf::setSSLHttpLib(TSSLHttpLib valor) {
    httpLib_ = valor;
    if (ssl)
        ssl->SSLHttpLib = valor;
}

void TGeralConf::setSSLXmlSignLib(TSSLXmlSignLib valor) {
    xmlSignLib_ = valor;
    if (ssl)
        ssl->SSLXmlSignLib = valor;
}

// Copies settings but not the ssl link, so each object stays tied to its own certificate layer.
// The libraries go through the setters so that a linked layer follows the change.
void TGeralConf::Assign(const TGeralConf& o) {
    setSSLCryptLib(o.cryptLib_);
    setSSLHttpLib(o.httpLib_);
    setSSLXmlSignLib(o.xmlSignLib_);
    FormaEmissao = o.FormaEmissao;
    Salvar = o.Salvar;
    ExibirErroSchema = o.ExibirErroSchema;
    setFormatoAlerta(o.FormatoAlertaConfig);
    RetirarAcentos = o.RetirarAcentos;
    RetirarEspacos = o.RetirarEspacos;
    IdentarXML = o.IdentarXML;
    ValidarDigest = o.ValidarDigest;
}

void TGeralConfNFe::setIdCSC(const QString& valor) {
    if (valor == idCSC_)
        return;
    // The identifier ends up as exactly six digits. Going through a number drops spaces and extra
    // leading zeros: " 12 " becomes "000012" and "0000001" becomes "000001". Text that isn't a
    // number, a negative value or one too large for 64 bits becomes "000000".
    QString numero = valor.trimmed();
    bool ok = false;
    const qlonglong n = numero.toLongLong(&ok);
    if (!ok || n < 0)
        numero = QStringLiteral("0");
    else
        numero = QString::number(n);
    // Longer numbers keep their first six digits: 1234567 is stored as "123456".
    if (numero.size() > 6)
        numero = numero.left(6);
    idCSC_ = numero.rightJustified(6, u'0');
}

void TGeralConfNFe::setCSC(const QString& valor) {
    if (valor != csc_)
        csc_ = valor.trimmed();
}

// The base part goes through TGeralConf::Assign, which also informs a linked ssl object. The two
// CSC fields are copied as stored, without passing through their setters again.
void TGeralConfNFe::Assign(const TGeralConfNFe& o) {
    TGeralConf::Assign(o);
    ModeloDF = o.ModeloDF;
    VersaoDF = o.VersaoDF;
    AtualizarXMLCancelado = o.AtualizarXMLCancelado;
    VersaoQRCode = o.VersaoQRCode;
    CamposFatObrigatorios = o.CamposFatObrigatorios;
    ForcarGerarTagRejeicao938 = o.ForcarGerarTagRejeicao938;
    idCSC_ = o.idCSC_;
    csc_ = o.csc_;
}

// ---- files

void TArquivosConf::setSepararPorMes(bool valor) {
    SepararPorMes = valor;
    // A day level needs a month level above it, so switching months off also switches days off.
    // Together with setSepararPorDia this keeps the rule that day implies month.
    if (!valor)
        SepararPorDia = false;
}

// Switching days on brings months with it; switching days off leaves the month setting alone.
void TArquivosConf::setSepararPorDia(bool valor) {
    SepararPorDia = valor;
    if (valor)
        SepararPorMes = true;
}

// An empty setting is replaced by the Docs folder beside the program, and the choice is written
// back to PathSalvarConfig, which is why the method can't be const. The stored value keeps its
// form; only the returned one is given an ending slash.
QString TArquivosConf::PathSalvar() {
    if (PathSalvarConfig.trimmed().isEmpty())
        PathSalvarConfig = naPastaDoPrograma(QStringLiteral("Docs"));
    return comBarra(PathSalvarConfig);
}

// Works like PathSalvar: the default is stored in the field on first use, and the slash is added
// only to the result.
QString TArquivosConf::GetPathSchemas() {
    if (PathSchemas.trimmed().isEmpty())
        PathSchemas = naPastaDoPrograma(QStringLiteral("Schemas"));
    return comBarra(PathSchemas);
}

// resourceName matters only while IniServicos is empty. The first call stores the resulting file
// name, for example DUVoNFeServicos.ini in the program folder, and later calls return it whatever
// name they pass.
QString TArquivosConf::GetIniServicos(const QString& resourceName) {
    if (IniServicos.trimmed().isEmpty())
        IniServicos = naPastaDoPrograma(resourceName + QStringLiteral(".ini"));
    return IniServicos;
}

QString TArquivosConf::GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ,
                               const DataHora& Data, const QString& ModeloDescr) {
    // Starts from the given folder or, if it is blank, from PathSalvar, then adds one folder per
    // active item of OrdenacaoPath and creates the result on disk. With CNPJ, year, month and
    // literal active, the path takes the form base/CNPJ/2024/03/NFe.
    QString caminho = APath.trimmed().isEmpty() ? PathSalvar() : APath.trimmed();
    // The separation flags build the order only while the list is empty; the result is kept in the
    // member. A list already filled, by a caller or by an earlier call, decides by itself which
    // items are visited and in which order.
    if (OrdenacaoPath.empty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath.push_back(opCNPJ);
        if (SepararPorModelo)
            OrdenacaoPath.push_back(opModelo);
        // Year, month and day share a single item; the opData case below splits it into levels
        // according to the flags.
        if (SepararPorAno || SepararPorMes || SepararPorDia)
            OrdenacaoPath.push_back(opData);
        if (AdicionarLiteral)
            OrdenacaoPath.push_back(opLiteral);
    }
    bool acrescentou = false;
    // Appends one level and records that the path has grown, which decides whether the end is
    // trimmed later. An empty text adds just a slash, which the next level or the final trim
    // absorbs.
    auto nivel = [&](const QString& texto) {
        caminho = comBarra(caminho) + texto;
        acrescentou = true;
    };
    for (TTagOrdenacaoPath item : OrdenacaoPath) {
        switch (item) {
        case opCNPJ: {
            // Without a CNPJ from the caller, the one in the certificate is used, but only if a
            // certificate is already loaded. When neither gives a number the level is left out and
            // the path continues without it.
            QString doc = core::caracteresCnpj(CNPJ);
            if (doc.isEmpty() && ssl && ssl->Carregado())
                doc = core::caracteresCnpj(ssl->CertCNPJ());
            if (!doc.isEmpty())
                nivel(doc);
            break;
        }
        case opModelo:
            // The caller's description wins. The component's own name is asked for only when that
            // is empty and the callback is set, as calling an empty std::function-like member
            // would fail.
            nivel(ModeloDescr.isEmpty() && NomeModeloComponente ? NomeModeloComponente() : ModeloDescr);
            break;
        case opData: {
            // A document without a date is filed under today's date.
            const QDate d = Data.dataZero() ? QDate::currentDate() : Data.data();
            if (SepararPorAno)
                nivel(d.toString(QStringLiteral("yyyy")));
            if (SepararPorMes || SepararPorDia) {
                // Under a year folder the month alone is enough, as in 2024/03. Without one, the
                // year goes into the name, giving 202403, so that the same month of different
                // years doesn't share a folder.
                nivel(SepararPorAno ? d.toString(QStringLiteral("MM")) : d.toString(QStringLiteral("yyyyMM")));
                if (SepararPorDia)
                    nivel(d.toString(QStringLiteral("dd")));
            }
            break;
        }
        case opLiteral:
            // The literal is skipped when the path already ends in it, so a base folder of
            // /notas/NFe doesn't get a second NFe directly beneath it.
            if (!ALiteral.isEmpty() && !caminho.endsWith(ALiteral))
                nivel(ALiteral);
            break;
        case opNenhum: break;
        }
    }
    // Ending separators are removed only when a level was added; otherwise the base comes back in
    // the form it had, including the slash from PathSalvar. The length test keeps a root path of
    // "/" from becoming empty.
    if (acrescentou)
        while (caminho.size() > 1 && (caminho.endsWith(u'/') || caminho.endsWith(u'\\')))
            caminho.chop(1);
    // Asking for a path therefore has an effect on disk, and a folder that can't be created raises
    // Erro instead of returning a path.
    criarPasta(caminho);
    return caminho;
}

// Finds the base folder for downloads and, if wanted, a subfolder per name. It creates nothing
// itself; GetPath does that afterwards. An empty PathDownload is filled from PathSalvar and
// remembered.
QString TArquivosConf::inicioDownload(const QString& xNome) {
    if (DownloadDFe.PathDownload.trimmed().isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString inicio = DownloadDFe.PathDownload;
    if (DownloadDFe.SepararPorNome && !xNome.isEmpty()) {
        QString nome;
        // Keeps only letters and digits, so separators and punctuation can't reach the folder
        // name: "Loja 7 & Cia." becomes "Loja7Cia". Accented letters count as letters and stay. A
        // name with nothing left adds no folder.
        for (QChar c : xNome)
            if (c.isLetterOrNumber())
                nome += c;
        if (!nome.isEmpty())
            inicio = comBarra(inicio) + nome;
    }
    return inicio;
}

QString TArquivosConf::GetPathDownload(const QString& xNome, const QString& CNPJ, const DataHora& Data) {
    return GetPath(inicioDownload(xNome), QStringLiteral("Down"), CNPJ, Data, {});
}

// Same layout as GetPathEvento, but rooted in the download folder.
QString TArquivosConf::GetPathDownloadEvento(TpcnTpEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                             const DataHora& Data) {
    QString p = GetPath(inicioDownload(xNome), QStringLiteral("Evento"), CNPJ, Data, {});
    if (AdicionarLiteral) {
        // The event name goes below the folder GetPath has already created, so this last level
        // needs its own creation step.
        p = comBarra(p) + TpEventoToNome(tipoEvento);
        criarPasta(p);
    }
    return p;
}

// The ssl link and the NomeModeloComponente callback aren't copied, as they belong to the
// component that owns the target.
void TArquivosConf::Assign(const TArquivosConf& o) {
    PathSalvarConfig = o.PathSalvarConfig;
    PathSchemas = o.PathSchemas;
    IniServicos = o.IniServicos;
    Salvar = o.Salvar;
    AdicionarLiteral = o.AdicionarLiteral;
    SepararPorCNPJ = o.SepararPorCNPJ;
    SepararPorModelo = o.SepararPorModelo;
    SepararPorAno = o.SepararPorAno;
    // Month comes before day on purpose: each setter adjusts the other flag. A source with day set
    // and month clear ends up with both set; in the opposite order both would end up clear.
    setSepararPorMes(o.SepararPorMes);
    setSepararPorDia(o.SepararPorDia);
    OrdenacaoPath.clear();
    for (TTagOrdenacaoPath item : o.OrdenacaoPath)
        OrdenacaoPath.push_back(item);
    DownloadDFe = o.DownloadDFe;
}

QString TArquivosConfNFe::GetPathNFe(const DataHora& Data, const QString& CNPJ, int Modelo,
                                     std::optional<TpcnModeloDF> modeloComponente) {
    // The name serves as literal and as model folder at once. If both are active with no date
    // level between them, the check in GetPath keeps it from appearing twice. Modelo 0 means the
    // caller gives no model: the optional argument is tried first, then the callback, then "NFe".
    QString nome;
    if (Modelo == 0) {
        if (modeloComponente)
            nome = ModeloDFToPrefixo(*modeloComponente);
        else if (NomeModeloComponente)
            nome = NomeModeloComponente();
        else
            nome = QStringLiteral("NFe");
    }
    else if (Modelo == 55)
        nome = QStringLiteral("NFe");
    else if (Modelo == 65)
        nome = QStringLiteral("NFCe");
    return GetPath(PathNFe, nome, CNPJ, Data, nome);
}

// No date is passed in by the caller, so a default DataHora goes to GetPath.
QString TArquivosConfNFe::GetPathInu(const QString& CNPJ) {
    return GetPath(PathInu, QStringLiteral("Inu"), CNPJ, DataHora(), {});
}

QString TArquivosConfNFe::GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ, const DataHora& Data) {
    QString p = GetPath(PathEvento, QStringLiteral("Evento"), CNPJ, Data, {});
    // The folder per event type follows the same switch as the literal level, so both appear or
    // neither does.
    if (AdicionarLiteral) {
        p = comBarra(p) + TpEventoToNome(tipoEvento);
        criarPasta(p);
    }
    return p;
}

void TArquivosConfNFe::Assign(const TArquivosConfNFe& o) {
    TArquivosConf::Assign(o);
    SalvarEvento = o.SalvarEvento;
    SalvarApenasNFeProcessadas = o.SalvarApenasNFeProcessadas;
    EmissaoPathNFe = o.EmissaoPathNFe;
    NormatizarMunicipios = o.NormatizarMunicipios;
    PathArquivoMunicipios = o.PathArquivoMunicipios;
    PathNFe = o.PathNFe;
    PathInu = o.PathInu;
    PathEvento = o.PathEvento;
}

// ---- web services

QString TWebServicesConf::UF() const { return UFDoCodigoIBGE(UFCodigo); }

void TWebServicesConf::setUF(const QString& valor) {
    // The code is accepted only if it leads back to exactly the text given. An unknown
    // abbreviation, or one spelled differently from the table, leaves the former state in force.
    const int codigo = CodigoUFDaSigla(valor);
    if (codigo > 0 && UFDoCodigoIBGE(codigo) == valor)
        UFCodigo = codigo;
}

// An unchanged value returns early without touching ssl. That is enough because EntregarAoSSL
// passes on everything when the link is made, so the setters have only later changes to forward.
// The following setters work the same way.
void TWebServicesConf::setTimeOut(int valor) {
    if (valor == timeOut_)
        return;
    timeOut_ = valor;
    if (ssl)
        ssl->TimeOut = valor;
}

void TWebServicesConf::setTimeOutPorThread(bool valor) {
    if (valor == timeOutPorThread_)
        return;
    timeOutPorThread_ = valor;
    if (ssl)
        ssl->TimeOutPorThread = valor;
}

void TWebServicesConf::setSSLType(TSSLType valor) {
    if (valor == sslType_)
        return;
    sslType_ = valor;
    if (ssl)
        ssl->SSLType = valor;
}

void TWebServicesConf::setProxyHost(const QString& valor) {
    if (valor == proxyHost_)
        return;
    proxyHost_ = valor;
    if (ssl)
        ssl->ProxyHost = valor;
}

void TWebServicesConf::setProxyPort(const QString& valor) {
    if (valor == proxyPort_)
        return;
    proxyPort_ = valor;
    if (ssl)
        ssl->ProxyPort = valor;
}

void TWebServicesConf::setProxyUser(const QString& valor) {
    if (valor == proxyUser_)
        return;
    proxyUser_ = valor;
    if (ssl)
        ssl->ProxyUser = valor;
}

QString TWebServicesConf::ProxyPass() const { return core::desproteger(proxyPass_); }

void TWebServicesConf::setProxyPass(const QString& valor) {
    // Compared in clear text, since the field holds only the protected form.
    if (valor == ProxyPass())
        return;
    // An empty password is stored as an empty string and not as a protected empty value, so "no
    // password" stays recognisable. The ssl object receives the protected form, as it does in
    // EntregarAoSSL.
    proxyPass_ = valor.isEmpty() ? QString() : core::proteger(valor);
    if (ssl)
        ssl->ProxyPass = proxyPass_;
}

// Hands over the complete set at once, for the moment an ssl object is linked after the settings
// were made. With no link it does nothing. A new setting that ssl needs must be added both here
// and in its setter.
void TWebServicesConf::EntregarAoSSL() const {
    if (!ssl)
        return;
    ssl->ProxyHost = proxyHost_;
    ssl->ProxyPort = proxyPort_;
    ssl->ProxyUser = proxyUser_;
    ssl->ProxyPass = proxyPass_;
    ssl->TimeOut = timeOut_;
    ssl->TimeOutPorThread = timeOutPorThread_;
    ssl->SSLType = sslType_;
}

// Values that ssl also holds go through the setters, so only real differences reach a linked
// layer; the others are copied directly. The proxy password is passed in clear text because
// setProxyPass protects it itself.
void TWebServicesConf::Assign(const TWebServicesConf& o) {
    Ambiente = o.Ambiente;
    UFCodigo = o.UFCodigo;
    Visualizar = o.Visualizar;
    setProxyHost(o.proxyHost_);
    setProxyPort(o.proxyPort_);
    setProxyUser(o.proxyUser_);
    setProxyPass(o.ProxyPass());
    AguardarConsultaRet = o.AguardarConsultaRet;
    AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
    setTentativas(o.tentativas_);
    setIntervaloTentativas(o.intervalo_);
    Salvar = o.Salvar;
    setTimeOut(o.timeOut_);
    setTimeOutPorThread(o.timeOutPorThread_);
    setSSLType(o.sslType_);
    QuebradeLinha = o.QuebradeLinha;
    TimeZoneConf.Assign(o.TimeZoneConf);
    Params = o.Params;
    ResourceName = o.ResourceName;
}

// ---- certificate

void TCertificadosConf::setArquivoPFX(const QString& valor) {
    if (valor == arquivoPFX_)
        return;
    arquivoPFX_ = valor;
    if (ssl)
        ssl->ArquivoPFX = valor;
}

void TCertificadosConf::setDadosPFX(const QByteArray& valor) {
    if (valor == dadosPFX_)
        return;
    dadosPFX_ = valor;
    if (ssl) {
        // the certificate loaded from the former content is no longer the one configured
        ssl->DadosPFX = valor;
        ssl->DescarregarCertificado();
    }
}

void TCertificadosConf::setNumeroSerie(const QString& valor) {
    if (valor == numeroSerie_)
        return;
    // Serial numbers are often shown in spaced groups, so blanks are removed and letters raised:
    // "12 ab 34" is stored as "12AB34". ssl receives this cleaned form, not the text given.
    numeroSerie_ = QString(valor).remove(u' ').toUpper().trimmed();
    if (ssl)
        ssl->NumeroSerie = numeroSerie_;
}

QString TCertificadosConf::Senha() const { return core::desproteger(senha_); }

void TCertificadosConf::setSenha(const QString& valor) {
    // The early return applies only when a password is already stored. With none stored, even an
    // empty value continues, so DefinirSenha still reaches the linked object.
    if (!senha_.isEmpty() && Senha() == valor)
        return;
    senha_ = valor.isEmpty() ? QString() : core::proteger(valor);
    // This route passes the clear password to DefinirSenha, whereas EntregarAoSSL assigns the
    // protected text to the Senha field. The two forms must not be swapped.
    if (ssl)
        ssl->DefinirSenha(valor);
}

void TCertificadosConf::EntregarAoSSL() const {
    if (!ssl)
        return;
    ssl->ArquivoPFX = arquivoPFX_;
    ssl->DadosPFX = dadosPFX_;
    ssl->NumeroSerie = numeroSerie_;
    ssl->Senha = senha_;
}

// setDadosPFX returns early on equal content, so copying the same PFX doesn't trigger its
// unloading of the certificate. The password is passed in clear text because setSenha protects it.
void TCertificadosConf::Assign(const TCertificadosConf& o) {
    setArquivoPFX(o.arquivoPFX_);
    setDadosPFX(o.dadosPFX_);
    setNumeroSerie(o.numeroSerie_);
    setSenha(o.Senha());
    VerificarValidade = o.VerificarValidade;
}

// ---- technical responsible

void TRespTecConf::DefinirCSRT(const QString& claro) {
    // CSRT holds the protected text, so the comparison needs the clear value. Code that wants to
    // set it from clear text must come through here and not write the field directly.
    if (claro == CSRTClaro())
        return;
    CSRT = claro.isEmpty() ? QString() : core::proteger(claro);
}

QString TRespTecConf::CSRTClaro() const { return core::desproteger(CSRT); }

void TRespTecConf::Assign(const TRespTecConf& o) {
    IdCSRT = o.IdCSRT;
    DefinirCSRT(o.CSRTClaro());
}

// ---- the configuration

TConfiguracoes::TConfiguracoes(TDUVoComponent* AOwner) {
    // A null owner is allowed; LerIni depends on that for its temporary copy. An owner of any
    // other type than TDUVoDFe is refused at once, since dynamic_cast then gives null.
    if (AOwner) {
        owner_ = dynamic_cast<TDUVoDFe*>(AOwner);
        if (!owner_)
            throw EDUVoDFeException(QStringLiteral("Owner de TConfiguracoes deve ser do tipo TDUVoDFe"));
    }
}

void TConfiguracoes::LerParams(const QString& NomeArqParams) {
    QFile f(NomeArqParams);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        throw EDUVoDFeException(QStringLiteral("Arquivo de Parâmetro não encontrado: ") + NomeArqParams);
    QString texto = QString::fromUtf8(f.readAll());
    // Dropping the carriage returns makes Windows and Unix line ends equal before the split. A
    // line end at the end of the file leaves an empty last entry: "a=1\r\nb=2\r\n" gives "a=1",
    // "b=2" and "". The list replaces the former Params.
    texto.remove(u'\r');
    WebServices.Params = texto.split(u'\n');
}

void TConfiguracoes::LigarSSL(TDFeSSL* ssl) {
    // The pointers must be set before the hand-over, because EntregarAoSSL writes through them.
    // Passing null unlinks both parts, and the hand-over calls then do nothing.
    WebServices.ssl = ssl;
    Certificados.ssl = ssl;
    WebServices.EntregarAoSSL();
    Certificados.EntregarAoSSL();
}

// Two forms are possible. With ChaveCryptINI set, the UTF-8 bytes are XORed and then written as
// Base64, because the result may not be printable; without it, core::proteger is used. The form
// isn't marked in the file, so reading needs the same ChaveCryptINI as writing.
QString TConfiguracoes::ProtegerValorIni(const QString& valor) const {
    if (valor.isEmpty())
        return {};
    if (!ChaveCryptINI.isEmpty())
        return QString::fromLatin1(XorTexto(valor.toUtf8(), ChaveCryptINI).toBase64());
    return core::proteger(valor);
}

QString TConfiguracoes::LerValorProtegidoIni(const QString& valor) const {
    if (valor.isEmpty())
        return {};
    // Undoes the steps of ProtegerValorIni in reverse: Base64 first, then XOR, then UTF-8.
    if (!ChaveCryptINI.isEmpty())
        return QString::fromUtf8(XorTexto(QByteArray::fromBase64(valor.toLatin1()), ChaveCryptINI));
    // A plain value left by an older version is taken as it is and protected at the next save.
    return core::desproteger(valor);
}

namespace {

// Writes state, time zone and proxy to sections with fixed names, and the rest to the section
// named by SessaoIni. With an empty SessaoIni only the fixed sections are written.
void gravarWebServices(const TConfiguracoes& c, ArquivoIni& ini) {
    const auto& w = c.WebServices;
    ini.WriteString(kDFe, QStringLiteral("UF"), w.UF());
    ini.WriteInteger(kDFe, QStringLiteral("TimeZone.Modo"), w.TimeZoneConf.ModoDeteccao());
    ini.WriteString(kDFe, QStringLiteral("TimeZone.Str"), w.TimeZoneConf.TimeZoneStr());
    ini.WriteString(kProxy, QStringLiteral("Servidor"), w.ProxyHost());
    ini.WriteString(kProxy, QStringLiteral("Porta"), w.ProxyPort());
    ini.WriteString(kProxy, QStringLiteral("Usuario"), w.ProxyUser());
    // The password is read in clear and protected anew, since the form used in the file depends on
    // ChaveCryptINI and may differ from the one held in memory.
    ini.WriteString(kProxy, QStringLiteral("Senha"), c.ProtegerValorIni(w.ProxyPass()));
    const QString s = c.SessaoIni;
    if (s.isEmpty())
        return;
    ini.WriteInteger(s, QStringLiteral("Ambiente"), w.Ambiente);
    ini.WriteBool(s, QStringLiteral("SalvarWS"), w.Salvar);
    ini.WriteInteger(s, QStringLiteral("Timeout"), w.TimeOut());
    ini.WriteBool(s, QStringLiteral("TimeoutPorThread"), w.TimeOutPorThread());
    ini.WriteBool(s, QStringLiteral("Visualizar"), w.Visualizar);
    ini.WriteBool(s, QStringLiteral("AjustaAguardaConsultaRet"), w.AjustaAguardaConsultaRet);
    ini.WriteInteger(s, QStringLiteral("AguardarConsultaRet"), static_cast<int>(w.AguardarConsultaRet));
    ini.WriteInteger(s, QStringLiteral("IntervaloTentativas"), static_cast<int>(w.IntervaloTentativas()));
    ini.WriteInteger(s, QStringLiteral("Tentativas"), w.Tentativas());
    ini.WriteInteger(s, QStringLiteral("SSLType"), w.SSLType());
    ini.WriteString(s, QStringLiteral("QuebradeLinha"), w.QuebradeLinha);
}

// Each plain read passes the current value as its default, so a key absent from the file changes
// nothing. Section and key names must match those in gravarWebServices.
void lerWebServices(TConfiguracoes& c, const ArquivoIni& ini) {
    auto& w = c.WebServices;
    w.setUF(ini.ReadString(kDFe, QStringLiteral("UF"), w.UF()));
    w.TimeZoneConf.setModoDeteccao(
        ordinal(ini.ReadInteger(kDFe, QStringLiteral("TimeZone.Modo"), w.TimeZoneConf.ModoDeteccao()), tzManual,
                w.TimeZoneConf.ModoDeteccao()));
    w.TimeZoneConf.setTimeZoneStr(ini.ReadString(kDFe, QStringLiteral("TimeZone.Str"), w.TimeZoneConf.TimeZoneStr()));
    w.setProxyHost(ini.ReadString(kProxy, QStringLiteral("Servidor"), w.ProxyHost()));
    w.setProxyPort(ini.ReadString(kProxy, QStringLiteral("Porta"), w.ProxyPort()));
    w.setProxyUser(ini.ReadString(kProxy, QStringLiteral("Usuario"), w.ProxyUser()));
    // The existence test separates an absent key from an empty one: absent keeps the current
    // password, empty clears it. Without the test, a file lacking the key would wipe the password.
    if (ini.ValueExists(kProxy, QStringLiteral("Senha")))
        w.setProxyPass(c.LerValorProtegidoIni(ini.ReadString(kProxy, QStringLiteral("Senha"), {})));
    const QString s = c.SessaoIni;
    if (s.isEmpty())
        return;
    w.Ambiente = ordinal(ini.ReadInteger(s, QStringLiteral("Ambiente"), w.Ambiente), taHomologacao, w.Ambiente);
    w.Salvar = ini.ReadBool(s, QStringLiteral("SalvarWS"), w.Salvar);
    w.setTimeOut(ini.ReadInteger(s, QStringLiteral("Timeout"), w.TimeOut()));
    w.setTimeOutPorThread(ini.ReadBool(s, QStringLiteral("TimeoutPorThread"), w.TimeOutPorThread()));
    w.Visualizar = ini.ReadBool(s, QStringLiteral("Visualizar"), w.Visualizar);
    w.AjustaAguardaConsultaRet = ini.ReadBool(s, QStringLiteral("AjustaAguardaConsultaRet"), w.AjustaAguardaConsultaRet);
    // Negative numbers are raised to zero before the cast; otherwise -1 would turn into a huge
    // unsigned wait. The retry interval below gets the same treatment.
    w.AguardarConsultaRet = static_cast<unsigned>(
        std::max(0, ini.ReadInteger(s, QStringLiteral("AguardarConsultaRet"), static_cast<int>(w.AguardarConsultaRet))));
    w.setIntervaloTentativas(static_cast<unsigned>(std::max(
        0, ini.ReadInteger(s, QStringLiteral("IntervaloTentativas"), static_cast<int>(w.IntervaloTentativas())))));
    w.setTentativas(ini.ReadInteger(s, QStringLiteral("Tentativas"), w.Tentativas()));
    w.setSSLType(ordinal(ini.ReadInteger(s, QStringLiteral("SSLType"), w.SSLType()), LT_SSHv2, w.SSLType()));
    w.QuebradeLinha = ini.ReadString(s, QStringLiteral("QuebradeLinha"), w.QuebradeLinha);
}

// The PFX content is binary, so it is first turned into Base64 text that ProtegerValorIni can
// take. With ChaveCryptINI set it is therefore Base64-encoded twice, and lerCertificados undoes
// both layers.
void gravarCertificados(const TConfiguracoes& c, ArquivoIni& ini) {
    const auto& k = c.Certificados;
    ini.WriteString(kDFe, QStringLiteral("ArquivoPFX"), k.ArquivoPFX());
    ini.WriteString(kDFe, QStringLiteral("DadosPFX"), c.ProtegerValorIni(QString::fromLatin1(k.DadosPFX().toBase64())));
    ini.WriteString(kDFe, QStringLiteral("Senha"), c.ProtegerValorIni(k.Senha()));
    ini.WriteString(kDFe, QStringLiteral("NumeroSerie"), k.NumeroSerie());
    ini.WriteBool(kDFe, QStringLiteral("VerificarValidade"), k.VerificarValidade);
}

void lerCertificados(TConfiguracoes& c, const ArquivoIni& ini) {
    auto& k = c.Certificados;
    k.setArquivoPFX(ini.ReadString(kDFe, QStringLiteral("ArquivoPFX"), k.ArquivoPFX()));
    // As with the proxy password, an absent key keeps the current content and an empty one clears
    // it. A real change also makes a linked ssl object unload its certificate.
    if (ini.ValueExists(kDFe, QStringLiteral("DadosPFX")))
        k.setDadosPFX(QByteArray::fromBase64(
            c.LerValorProtegidoIni(ini.ReadString(kDFe, QStringLiteral("DadosPFX"), {})).toLatin1()));
    if (ini.ValueExists(kDFe, QStringLiteral("Senha")))
        k.setSenha(c.LerValorProtegidoIni(ini.ReadString(kDFe, QStringLiteral("Senha"), {})));
    k.setNumeroSerie(ini.ReadString(kDFe, QStringLiteral("NumeroSerie"), k.NumeroSerie()));
    k.VerificarValidade = ini.ReadBool(kDFe, QStringLiteral("VerificarValidade"), k.VerificarValidade);
}

// These values live only in the section named by SessaoIni, so without that name nothing is
// written, and lerRespTec reads nothing either.
void gravarRespTec(const TConfiguracoes& c, ArquivoIni& ini) {
    const QString s = c.SessaoIni;
    if (s.isEmpty())
        return;
    ini.WriteInteger(s, QStringLiteral("IdCSRT"), c.RespTec.IdCSRT);
    ini.WriteString(s, QStringLiteral("CSRT"), c.ProtegerValorIni(c.RespTec.CSRTClaro()));
}

void lerRespTec(TConfiguracoes& c, const ArquivoIni& ini) {
    const QString s = c.SessaoIni;
    if (s.isEmpty())
        return;
    c.RespTec.IdCSRT = ini.ReadInteger(s, QStringLiteral("IdCSRT"), c.RespTec.IdCSRT);
    if (ini.ValueExists(s, QStringLiteral("CSRT")))
        c.RespTec.DefinirCSRT(c.LerValorProtegidoIni(ini.ReadString(s, QStringLiteral("CSRT"), {})));
}

}  // namespace

// TConfiguracoesNFe::GravarIni doesn't call this method but repeats the three helpers among its
// own keys. A new helper added here must be added there as well, and likewise for reading.
void TConfiguracoes::GravarIni(ArquivoIni& ini) const {
    gravarWebServices(*this, ini);
    gravarCertificados(*this, ini);
    gravarRespTec(*this, ini);
}

// Reads straight into this object, so an exception midway leaves the values read up to that point
// in place. TConfiguracoesNFe::LerIni works on a copy instead.
void TConfiguracoes::LerIni(const ArquivoIni& ini) {
    lerWebServices(*this, ini);
    lerCertificados(*this, ini);
    lerRespTec(*this, ini);
}

TConfiguracoesNFe::TConfiguracoesNFe(TDUVoComponent* AOwner) : TConfiguracoes(AOwner) {
    // SessaoIni names the INI section for these settings, and ResourceName supplies the default
    // services file name through GetIniServicos.
    SessaoIni = QStringLiteral("NFe");
    WebServices.ResourceName = QStringLiteral("DUVoNFeServicos");
}

// SessaoIni, ChaveCryptINI and the owner aren't copied, and the ssl links of the target remain.
// Assigning to a linked configuration therefore also passes the changes to its certificate layer.
void TConfiguracoesNFe::Assign(const TConfiguracoesNFe& o) {
    Geral.Assign(o.Geral);
    WebServices.Assign(o.WebServices);
    Certificados.Assign(o.Certificados);
    Arquivos.Assign(o.Arquivos);
    RespTec.Assign(o.RespTec);
}

void TConfiguracoesNFe::LigarSSL(TDFeSSL* ssl) {
    // The base links WebServices and Certificados. Geral needs the pointer so its setters can
    // forward library changes, and Arquivos so GetPath can take the CNPJ from a loaded
    // certificate.
    TConfiguracoes::LigarSSL(ssl);
    Geral.ssl = ssl;
    Arquivos.ssl = ssl;
    if (ssl) {
        ssl->SSLCryptLib = Geral.SSLCryptLib();
        ssl->SSLHttpLib = Geral.SSLHttpLib();
        ssl->SSLXmlSignLib = Geral.SSLXmlSignLib();
    }
}

void TConfiguracoesNFe::GravarIni(ArquivoIni& ini) const {
    const QString s = SessaoIni;
    // The three libraries are written one by one and not as a preset, so a mix that SSLLib reports
    // as libCustom survives saving and loading.
    ini.WriteInteger(kDFe, QStringLiteral("SSLCryptLib"), Geral.SSLCryptLib());
    ini.WriteInteger(kDFe, QStringLiteral("SSLHttpLib"), Geral.SSLHttpLib());
    ini.WriteInteger(kDFe, QStringLiteral("SSLXmlSignLib"), Geral.SSLXmlSignLib());
    if (!s.isEmpty()) {
        ini.WriteInteger(s, QStringLiteral("FormaEmissao"), Geral.FormaEmissao);
        ini.WriteBool(s, QStringLiteral("SalvarGer"), Geral.Salvar);
        ini.WriteBool(s, QStringLiteral("ExibirErroSchema"), Geral.ExibirErroSchema);
        // The effective format is written, so with no usable format configured the default text
        // goes to the file and becomes the configured one at the next read.
        ini.WriteString(s, QStringLiteral("FormatoAlerta"), Geral.FormatoAlerta());
        ini.WriteBool(s, QStringLiteral("RetirarAcentos"), Geral.RetirarAcentos);
        ini.WriteBool(s, QStringLiteral("RetirarEspacos"), Geral.RetirarEspacos);
        ini.WriteBool(s, QStringLiteral("IdentarXML"), Geral.IdentarXML);
        ini.WriteBool(s, QStringLiteral("ValidarDigest"), Geral.ValidarDigest);
        ini.WriteString(s, QStringLiteral("IdCSC"), Geral.IdCSC());
        ini.WriteString(s, QStringLiteral("CSC"), ProtegerValorIni(Geral.CSC()));
        ini.WriteInteger(s, QStringLiteral("ModeloDF"), Geral.ModeloDF);
        ini.WriteInteger(s, QStringLiteral("VersaoDF"), Geral.VersaoDF);
        ini.WriteBool(s, QStringLiteral("AtualizarXMLCancelado"), Geral.AtualizarXMLCancelado);
        ini.WriteInteger(s, QStringLiteral("VersaoQRCode"), Geral.VersaoQRCode);
        ini.WriteBool(s, QStringLiteral("CamposFatObrigatorios"), Geral.CamposFatObrigatorios);
        // This key's name differs from the member it stores; lerIniDireto has to use the same one.
        ini.WriteInteger(s, QStringLiteral("TagNT2018005"), Geral.ForcarGerarTagRejeicao938);
    }
    gravarWebServices(*this, ini);
    gravarCertificados(*this, ini);
    if (!s.isEmpty()) {
        // The readers' values are written, run-time defaults included.
        auto& a = const_cast<TArquivosConfNFe&>(Arquivos);
        // This call and the two after it fill their fields when empty, which is why the const_cast
        // is needed: saving also fixes these defaults in the object itself.
        ini.WriteString(s, QStringLiteral("PathSalvar"), a.PathSalvar());
        ini.WriteString(s, QStringLiteral("PathSchemas"), a.GetPathSchemas());
        ini.WriteString(s, QStringLiteral("IniServicos"), a.GetIniServicos(WebServices.ResourceName));
        ini.WriteBool(s, QStringLiteral("SalvarArq"), a.Salvar);
        ini.WriteBool(s, QStringLiteral("AdicionarLiteral"), a.AdicionarLiteral);
        ini.WriteBool(s, QStringLiteral("SepararPorCNPJ"), a.SepararPorCNPJ);
        ini.WriteBool(s, QStringLiteral("SepararPorModelo"), a.SepararPorModelo);
        ini.WriteBool(s, QStringLiteral("SepararPorAno"), a.SepararPorAno);
        ini.WriteBool(s, QStringLiteral("SepararPorMes"), a.SepararPorMes);
        ini.WriteBool(s, QStringLiteral("SepararPorDia"), a.SepararPorDia);
        // Written as it stands, possibly empty; inicioDownload fills it in when a download path is
        // first requested.
        ini.WriteString(s, QStringLiteral("Download.PathDownload"), a.DownloadDFe.PathDownload);
        ini.WriteBool(s, QStringLiteral("Download.SepararPorNome"), a.DownloadDFe.SepararPorNome);
        ini.WriteBool(s, QStringLiteral("SalvarEvento"), a.SalvarEvento);
        ini.WriteBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), a.SalvarApenasNFeProcessadas);
        ini.WriteBool(s, QStringLiteral("EmissaoPathNFe"), a.EmissaoPathNFe);
        ini.WriteBool(s, QStringLiteral("NormatizarMunicipios"), a.NormatizarMunicipios);
        ini.WriteString(s, QStringLiteral("PathNFe"), a.PathNFe);
        ini.WriteString(s, QStringLiteral("PathInu"), a.PathInu);
        ini.WriteString(s, QStringLiteral("PathEvento"), a.PathEvento);
        ini.WriteString(s, QStringLiteral("PathArquivoMunicipios"), a.PathArquivoMunicipios);
    }
    gravarRespTec(*this, ini);
}

void TConfiguracoesNFe::LerIni(const ArquivoIni& ini) {
    // Read into a copy first: a damaged value leaves the settings as they were, never half read.
    TConfiguracoesNFe copia;
    // Assign leaves out the section name and the key, so they are carried over by hand. Otherwise
    // the copy would read the constructor's section and decode protected values without the key.
    copia.SessaoIni = SessaoIni;
    copia.ChaveCryptINI = ChaveCryptINI;
    // The copy starts from the current settings because these serve as defaults for keys that are
    // absent from the file.
    copia.Assign(*this);
    try {
        copia.lerIniDireto(ini);
    } catch (const core::ErroSegredo& e) {
        // Only a failure to recover a protected value is translated into the component's
        // exception; others pass through as they are. In both cases the Assign below isn't
        // reached.
        throw EDUVoDFeException(e.texto());
    }
    Assign(copia);
}

// Counterpart of GravarIni, and it must use the same sections and keys. It changes this object as
// it goes, so LerIni calls it only on the copy.
void TConfiguracoesNFe::lerIniDireto(const ArquivoIni& ini) {
    const QString s = SessaoIni;
    auto& g = Geral;
    g.setSSLCryptLib(ordinal(ini.ReadInteger(kDFe, QStringLiteral("SSLCryptLib"), g.SSLCryptLib()), cryWinCrypt,
                             g.SSLCryptLib()));
    g.setSSLHttpLib(
        ordinal(ini.ReadInteger(kDFe, QStringLiteral("SSLHttpLib"), g.SSLHttpLib()), httpIndy, g.SSLHttpLib()));
    g.setSSLXmlSignLib(ordinal(ini.ReadInteger(kDFe, QStringLiteral("SSLXmlSignLib"), g.SSLXmlSignLib()), xsLibXml2,
                               g.SSLXmlSignLib()));
    if (!s.isEmpty()) {
        g.FormaEmissao =
            ordinal(ini.ReadInteger(s, QStringLiteral("FormaEmissao"), g.FormaEmissao), teOffLine, g.FormaEmissao);
        g.Salvar = ini.ReadBool(s, QStringLiteral("SalvarGer"), g.Salvar);
        g.ExibirErroSchema = ini.ReadBool(s, QStringLiteral("ExibirErroSchema"), g.ExibirErroSchema);
        // The default is the raw configured text, not FormatoAlerta(), so an absent key doesn't
        // turn the built-in format into a configured one.
        g.setFormatoAlerta(ini.ReadString(s, QStringLiteral("FormatoAlerta"), g.FormatoAlertaConfig));
        g.RetirarAcentos = ini.ReadBool(s, QStringLiteral("RetirarAcentos"), g.RetirarAcentos);
        g.RetirarEspacos = ini.ReadBool(s, QStringLiteral("RetirarEspacos"), g.RetirarEspacos);
        g.IdentarXML = ini.ReadBool(s, QStringLiteral("IdentarXML"), g.IdentarXML);
        g.ValidarDigest = ini.ReadBool(s, QStringLiteral("ValidarDigest"), g.ValidarDigest);
        // The setter brings hand-edited values into the six-digit form, so IdCSC=7 in the file
        // becomes "000007".
        g.setIdCSC(ini.ReadString(s, QStringLiteral("IdCSC"), g.IdCSC()));
        if (ini.ValueExists(s, QStringLiteral("CSC")))
            g.setCSC(LerValorProtegidoIni(ini.ReadString(s, QStringLiteral("CSC"), {})));
        g.ModeloDF = ordinal(ini.ReadInteger(s, QStringLiteral("ModeloDF"), g.ModeloDF), moNFCe, g.ModeloDF);
        g.VersaoDF = ordinal(ini.ReadInteger(s, QStringLiteral("VersaoDF"), g.VersaoDF), ve400, g.VersaoDF);
        g.AtualizarXMLCancelado = ini.ReadBool(s, QStringLiteral("AtualizarXMLCancelado"), g.AtualizarXMLCancelado);
        g.VersaoQRCode =
            ordinal(ini.ReadInteger(s, QStringLiteral("VersaoQRCode"), g.VersaoQRCode), veqr200, g.VersaoQRCode);
        g.CamposFatObrigatorios = ini.ReadBool(s, QStringLiteral("CamposFatObrigatorios"), g.CamposFatObrigatorios);
        g.ForcarGerarTagRejeicao938 = ordinal(
            ini.ReadInteger(s, QStringLiteral("TagNT2018005"), g.ForcarGerarTagRejeicao938), fgtSempre,
            g.ForcarGerarTagRejeicao938);
    }
    lerWebServices(*this, ini);
    lerCertificados(*this, ini);
    if (!s.isEmpty()) {
        auto& a = Arquivos;
        // The fields are used as defaults here, not PathSalvar() and its companions. An absent key
        // thus leaves an empty path empty, and the program folder is filled in only when the path
        // is needed.
        a.PathSalvarConfig = ini.ReadString(s, QStringLiteral("PathSalvar"), a.PathSalvarConfig);
        a.PathSchemas = ini.ReadString(s, QStringLiteral("PathSchemas"), a.PathSchemas);
        a.IniServicos = ini.ReadString(s, QStringLiteral("IniServicos"), a.IniServicos);
        a.Salvar = ini.ReadBool(s, QStringLiteral("SalvarArq"), a.Salvar);
        a.AdicionarLiteral = ini.ReadBool(s, QStringLiteral("AdicionarLiteral"), a.AdicionarLiteral);
        a.SepararPorCNPJ = ini.ReadBool(s, QStringLiteral("SepararPorCNPJ"), a.SepararPorCNPJ);
        a.SepararPorModelo = ini.ReadBool(s, QStringLiteral("SepararPorModelo"), a.SepararPorModelo);
        a.SepararPorAno = ini.ReadBool(s, QStringLiteral("SepararPorAno"), a.SepararPorAno);
        // The order matters as in Assign. A file with SepararPorMes=0 and SepararPorDia=1 ends up
        // with both on; with the day key absent, the month setter has already cleared the day, and
        // that becomes its default.
        a.setSepararPorMes(ini.ReadBool(s, QStringLiteral("SepararPorMes"), a.SepararPorMes));
        a.setSepararPorDia(ini.ReadBool(s, QStringLiteral("SepararPorDia"), a.SepararPorDia));
        a.DownloadDFe.PathDownload = ini.ReadString(s, QStringLiteral("Download.PathDownload"), a.DownloadDFe.PathDownload);
        a.DownloadDFe.SepararPorNome =
            ini.ReadBool(s, QStringLiteral("Download.SepararPorNome"), a.DownloadDFe.SepararPorNome);
        a.SalvarEvento = ini.ReadBool(s, QStringLiteral("SalvarEvento"), a.SalvarEvento);
        a.SalvarApenasNFeProcessadas =
            ini.ReadBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), a.SalvarApenasNFeProcessadas);
        a.EmissaoPathNFe = ini.ReadBool(s, QStringLiteral("EmissaoPathNFe"), a.EmissaoPathNFe);
        a.NormatizarMunicipios = ini.ReadBool(s, QStringLiteral("NormatizarMunicipios"), a.NormatizarMunicipios);
        a.PathNFe = ini.ReadString(s, QStringLiteral("PathNFe"), a.PathNFe);
        a.PathInu = ini.ReadString(s, QStringLiteral("PathInu"), a.PathInu);
        a.PathEvento = ini.ReadString(s, QStringLiteral("PathEvento"), a.PathEvento);
        a.PathArquivoMunicipios = ini.ReadString(s, QStringLiteral("PathArquivoMunicipios"), a.PathArquivoMunicipios);
    }
    lerRespTec(*this, ini);
}

}  // namespace nfe
