// The distribution, CSC administration and generic send services.
#include "nfe_servicos/webservices_distribuicao.h"

#include "core/texto.h"
#include "nfe/configuracoes.h"
#include "nfe/conversao_nfe.h"
#include "nfe_servicos/componente.h"

#include <QRegularExpression>

namespace nfe {

namespace {

// The length is tested first, then each character must lie between u'0' and u'9', which refuses
// the other Unicode digits QChar::isDigit would accept. The keys checked here become file names,
// so a slash or a dot must fail.
bool soDigitos(const QString& texto, int tamanho) {
    if (texto.size() != tamanho)
        return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString textoAmbiente(TpcnTipoAmbiente a) { return a == taProducao ? QStringLiteral("1") : QStringLiteral("2"); }

}  // namespace

// ---- TDistribuicaoDFe ----

TDistribuicaoDFe::TDistribuicaoDFe(TDUVoNFe* AOwner) : TNFeWebService(AOwner) { Clear(); }

// Resets the service constants and the results, but not the request inputs cUFAutor, CNPJCPF,
// ultNSU, NSU and chNFe, which keep their values until the caller changes them.
void TDistribuicaoDFe::Clear() {
    TNFeWebService::Clear();
    Status = stDistDFeInt;
    Layout = LayDistDFeInt;
    ArqEnv = QStringLiteral("con-dist-dfe");
    ArqResp = QStringLiteral("dist-dfe");
    BodyElement = QStringLiteral("nfeDistDFeInteresse");
    HeaderElement.clear();
    // A new result object drops everything read from the previous answer. A reference obtained
    // earlier from retDistDFeInt() dangles after this line.
    ret_ = std::make_unique<TRetDistDFeInt>(QStringLiteral("NFe"));
    // TratarResposta only appends to this list, so without this step the names of two answers
    // would pile up.
    ListaArqs.clear();
    NomeArq.clear();
}

// The old address and version are emptied before the lookup, so values of an earlier run cannot
// pass for new ones. The section is AN whatever state is configured.
void TDistribuicaoDFe::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoDFToDbl(FPConfiguracoes->Geral.VersaoDF);
    FPDFeOwnerNFe->LerServicoDeParams(FPDFeOwnerNFe->GetNomeModeloDFe(), QStringLiteral("AN"),
                                      FPConfiguracoes->WebServices.Ambiente, LayOutToServico(Layout), versao, URL,
                                      Servico, SoapAction);
    // DefinirDadosMsg puts this text in the request, so the version must be settled before the
    // message is built.
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
}

// Builds both names from constants, replacing whatever the lookup in DefinirURL put in Servico and
// SoapAction.
void TDistribuicaoDFe::DefinirServicoEAction() {
    Servico = RaizNamespaceServico() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg() {
    TDistDFeInt pedido(VersaoServico, QStringLiteral("xmlns=\"") + kNamespaceNFe + u'"', QStringLiteral("nfeDadosMsg"),
                       QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    pedido.tpAmb = FPConfiguracoes->WebServices.Ambiente;
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    // The two NSU values and the key are trimmed, so blanks around a pasted value do not reach the
    // XML; CNPJCPF goes in as given.
    pedido.ultNSU = ultNSU.trimmed();
    pedido.NSU = NSU.trimmed();
    pedido.Chave = chNFe.trimmed();
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// An empty result means the document must not be saved. The digits come from the answer, so their
// count is checked before they become part of a path.
QString TDistribuicaoDFe::NomeArquivoDocumento(TdocZipCollectionItem& item) {
    switch (item.schema) {
    case schresNFe:
        return soDigitos(item.resDFe.chDFe, 44) ? item.resDFe.chDFe + QStringLiteral("-resNFe.xml") : QString();
    case schresEvento: {
        const auto& e = item.resEvento;
        // The sequence is padded to two digits: 6 of event code, 44 of key and "01" make 52.
        // Padding does not cut a longer number, so sequence 100 gives 53 digits and the event is
        // refused.
        const QString d = core::somenteNumero(TpEventoToStr(e.tpEvento) + e.chDFe +
                                              QString::number(e.nSeqEvento).rightJustified(2, u'0'));
        return d.size() == 52 ? d + QStringLiteral("-resEventoNFe.xml") : QString();
    }
    case schprocNFe:
        return soDigitos(item.resDFe.chDFe, 44) ? item.resDFe.chDFe + QStringLiteral("-nfe.xml") : QString();
    case schprocEventoNFe: {
        // Here the identifier already holds code, key and sequence; somenteNumero drops its
        // letters before the 52 digits are counted.
        const QString d = core::somenteNumero(item.procEvento.Id);
        return d.size() == 52 ? d + QStringLiteral("-procEventoNFe.xml") : QString();
    }
    default:
        return {};
    }
}

// Chooses the folder by kind of document. With EmissaoPathNFe off, data stays as constructed and
// no date of the document is passed on.
QString TDistribuicaoDFe::pastaDownload(TdocZipCollectionItem& item) {
    auto& arq = FPConfiguracoes->Arquivos;
    DataHora data;
    if (arq.EmissaoPathNFe) {
        data = item.resDFe.dhEmi;
        // Zero milliseconds is taken as no date. The note's date is tried first, then that of the
        // event summary, then that of the full event, so one item needs only one of them filled.
        if (data.milissegundos() == 0)
            data = item.resEvento.dhEvento;
        if (data.milissegundos() == 0)
            data = item.procEvento.dhEvento;
    }
    switch (item.schema) {
    case schresNFe:
    case schprocNFe: return arq.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, data);
    case schresEvento:
        return arq.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF, data);
    case schprocEventoNFe:
        return arq.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJ, data);
    default: return {};
    }
}

// Reads the answer, then names, lists and, if the settings allow, saves each document. The status
// is judged last, so documents are handled whatever cStat says.
bool TDistribuicaoDFe::TratarResposta() {
    auto& r = *ret_;
    r.Leitor.Arquivo = LerRetorno({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    r.LerXml();
    for (const QString& aviso : r.Avisos)
        RegistrarLog(QStringLiteral("Distribuição de DFe: ") + aviso, false);
    auto& arq = FPConfiguracoes->Arquivos;
    for (int i = 0; i < r.docZip.Count(); ++i) {
        auto& item = r.docZip.Items(i);
        // Cleared for each item, so after a skipped document NomeArq is empty instead of holding
        // the name of the one before.
        NomeArq.clear();
        if (item.XML.isEmpty())
            continue;
        NomeArq = NomeArquivoDocumento(item);
        if (NomeArq.isEmpty()) {
            // Only the four schemas that NomeArquivoDocumento can name are logged, because for
            // them an empty name means a bad key or identifier. Other schemas are passed over
            // silently.
            if (item.schema == schresNFe || item.schema == schresEvento || item.schema == schprocNFe ||
                item.schema == schprocEventoNFe)
                RegistrarLog(QStringLiteral("Distribuição de DFe: NSU %1 ignorado: a chave ou o identificador do "
                                            "documento é inválido.")
                                 .arg(item.NSU),
                             false);
            continue;
        }
        // Listed before the save settings are tested, so ListaArqs also holds names of documents
        // that were not written to disk.
        ListaArqs << NomeArq;
        if (!arq.Salvar)
            continue;
        // Events need both Salvar and SalvarEvento; notes need just Salvar.
        const bool evento = item.schema == schresEvento || item.schema == schprocEventoNFe;
        if (evento && !arq.SalvarEvento)
            continue;
        FPDFeOwner->Gravar(NomeArq, item.XML, false, pastaDownload(item));
    }
    Msg = r.xMotivo;
    return r.cStat == 137 || r.cStat == 138;
}

QString TDistribuicaoDFe::TextoLog() {
    const auto& r = *ret_;
    // All values go in one arg call, which replaces the placeholders in a single pass, so a "%1"
    // inside xMotivo stays plain text.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nResposta: %6 \r\nÚltimo NSU: %7 \r\nMáximo NSU: %8 \r\n")
        .arg(r.versao, textoAmbiente(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
             textoDataHora(r.dhResp), r.ultNSU, r.maxNSU);
}

QString TDistribuicaoDFe::TextoErro(const std::exception*) {
    return QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}

// ---- TAdministrarCSCNFCe ----

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TDUVoNFe* AOwner) : TNFeWebService(AOwner) { Clear(); }

// RaizCNPJ, indOP, idCsc and codigoCsc are not reset here, so the code stays in memory after
// Clear.
void TAdministrarCSCNFCe::Clear() {
    TNFeWebService::Clear();
    Status = stAdmCSCNFCe;
    Layout = LayAdministrarCSCNFCe;
    ArqEnv = QStringLiteral("ped-csc");
    ArqResp = QStringLiteral("csc");
    ret_ = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::DefinirServicoEAction() {
    Servico = RaizNamespaceServico() + QStringLiteral("CscNFCe");
    SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg() {
    TAdmCSCNFCe pedido;
    pedido.tpAmb = FPConfiguracoes->WebServices.Ambiente;
    pedido.raizCNPJ = RaizCNPJ;
    pedido.indOP = indOP;
    pedido.idCsc = idCsc;
    pedido.codigoCsc = codigoCsc;
    // VersaoServico must already be set when the message is built.
    pedido.Versao = VersaoServico;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

void TAdministrarCSCNFCe::ChecarRetornoVazio() {
    if (RetWS.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Erro ao obter resposta do webservice."));
}

bool TAdministrarCSCNFCe::TratarResposta() {
    auto& r = *ret_;
    r.Leitor.Arquivo = LerRetorno({QStringLiteral("cscNFCeResult"), QStringLiteral("nfeResultMsg")});
    r.LerXml();
    Msg = r.xMotivo;
    // Both ends count: 150 and 153 succeed, 149 and 154 fail.
    return r.cStat >= 150 && r.cStat <= 153;
}

// Logs version, environment and status only; the codes carried by the answer are left out.
QString TAdministrarCSCNFCe::TextoLog() {
    const auto& r = *ret_;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nStatus Código: %3 \r\nStatus Descrição: %4 \r\n")
        .arg(r.versao, textoAmbiente(r.tpAmb), QString::number(r.cStat), r.xMotivo);
}

QString TAdministrarCSCNFCe::TextoErro(const std::exception*) {
    return QStringLiteral("WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.");
}

// ---- TNFeEnvioWebService ----

TNFeEnvioWebService::TNFeEnvioWebService(TDUVoNFe* AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeEnvioWebService::Clear() {
    TNFeWebService::Clear();
    Status = stEnvioWebService;
    Versao.clear();
}

// The caller's address is used as it stands, with no lookup in the service parameters.
void TNFeEnvioWebService::DefinirURL() { URL = URLEnvio; }

// The action also fills Servico, which TextoErro quotes to tell which service failed.
void TNFeEnvioWebService::DefinirServicoEAction() {
    SoapAction = SoapActionEnvio;
    Servico = SoapActionEnvio;
}

void TNFeEnvioWebService::DefinirDadosMsg() {
    // Accepts either quote and spaces around the equals sign: versao="4.00" gives 4.00. The blank
    // required in front stops a longer name ending in versao from matching, and the XML
    // declaration says version, so it does not match either.
    static const QRegularExpression versao(QStringLiteral("\\sversao\\s*=\\s*[\"']([^\"']*)[\"']"));
    // Without a match Versao is empty, and GerarVersaoDadosSoap then writes an empty versaoDados
    // element. That method depends on this one having run.
    Versao = versao.match(XMLEnvio).captured(1);
    DadosMsg = XMLEnvio;
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap() {
    return QStringLiteral("<versaoDados>") + Versao + QStringLiteral("</versaoDados>");
}

bool TNFeEnvioWebService::TratarResposta() {
    // Matches a body element with any prefix or none, in any case and across lines. The greedy
    // group runs to the last closing tag, so <soap:Body> <ret/> </soap:Body> yields <ret/>.
    static const QRegularExpression corpo(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?body(?:\\s[^>]*)?>(.*)</(?:[A-Za-z_][\\w.-]*:)?body\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // An answer with no body element leaves RetWS empty, which is the state the next call checks
    // for.
    RetWS = corpo.match(RetornoWS).captured(1).trimmed();
    ChecarRetornoVazio();
    RetirarNamespaceNFe();
    // No status is read: true means that a body was received, and the caller must look in RetWS
    // for the outcome.
    return true;
}

QString TNFeEnvioWebService::TextoErro(const std::exception*) {
    return QStringLiteral("WebService: ") + Servico + QStringLiteral("\r\n") +
           QStringLiteral("- Inativo ou Inoperante tente novamente.");
}

}  // namespace nfe
