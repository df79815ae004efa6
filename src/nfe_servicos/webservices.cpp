// The SOAP web-service base, the NF-e service layer, the status service and the service holder.
#include "nfe_servicos/webservices.h"

#include "core/dialogos.h"
#include "core/documentos.h"
#include "nfe/certificado.h"
#include "nfe/configuracoes.h"
#include "nfe/documentos.h"
#include "nfe/fuso_horario.h"
#include "nfe/textos.h"
#include "nfe/uf.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/evento_servico.h"
#include "nfe_servicos/mensagens_status.h"
#include "nfe_servicos/webservices_distribuicao.h"
#include "nfe_servicos/webservices_inutilizacao.h"
#include "nfe_servicos/webservices_recepcao.h"
#include "nfe/notas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

namespace nfe {

// Runs a SOAP call to the tax authority from settings to parsed answer, and drives the batch and
// disablement flows built upon such calls. TDFeWebService::Executar sets the order of the steps,
// and derived services override the steps that differ. TWebServices owns the service objects,
// which keep their last answer for the caller and for the other flows. Its Envia records notes as
// pending before they leave and drops a record once the note is settled or known not to have been
// taken, because an answer can be lost after the batch has arrived.
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

QString textoDataHora(const DataHora& d) {
    if (d.milissegundos() == 0)
        return {};
    return d.momento().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

namespace {

// The host of the Rio Grande do Sul virtual authority's servers (services table).
const QString kHostSVRS = QStringLiteral("svrs.rs.gov.br");

}  // namespace

// ---- TDFeWebService ----

TDFeWebService::TDFeWebService(TDUVoDFe* AOwner)
    : FPDFeOwner(AOwner), FPConfiguracoes(AOwner ? &AOwner->Configuracoes() : nullptr) {
    SoapVersion = QStringLiteral("soap12");
    HeaderElement = QStringLiteral("nfeCabecMsg");
    BodyElement = QStringLiteral("nfeDadosMsg");
    SoapEnvelopeAtributtes = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
    // Clear is called by the concrete constructors: a virtual call here would reach only this class.
}

void TDFeWebService::Clear() {
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
}

// The log event has the first say: the dialog opens only when it left tratado false, the caller
// asked to show and Visualizar is on. Executar passes false for its opening line, so that one
// opens no dialog.
void TDFeWebService::RegistrarLog(const QString& texto, bool mostrar) {
    if (texto.isEmpty())
        return;
    bool tratado = false;
    FPDFeOwner->FazerLog(texto, tratado);
    if (!tratado && mostrar && FPConfiguracoes->WebServices.Visualizar)
        core::dialogos().informacao(QStringLiteral("Informação"), texto);
}

void TDFeWebService::DispararErro(const QString& texto, const std::exception* falha) {
    FPDFeOwner->GerarException(texto, falha);
}

void TDFeWebService::PrepararServico() {
    // Clear comes first because a concrete service sets there the Layout that DefinirURL looks up.
    // The service and action are settled after that, as the table read in DefinirURL may already
    // have given them. An empty action is an error, while an asterisk is a deliberate blank, hence
    // the order of the last checks.
    Clear();
    DefinirURL();
    if (URL.isEmpty())
        DispararErro(QStringLiteral("URL não definida para: ") + NomeClasse());
    DefinirServicoEAction();
    if (Servico.isEmpty())
        DispararErro(QStringLiteral("Servico não definido para: ") + NomeClasse());
    if (SoapAction.isEmpty())
        DispararErro(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    // The services table says "*" for a service that is called without an action.
    if (SoapAction == QStringLiteral("*"))
        SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
    Servico.clear();
    SoapAction.clear();
    DispararErro(QStringLiteral("DefinirServicoEAction não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirURL() { DispararErro(QStringLiteral("DefinirURL não implementado para: ") + NomeClasse()); }

void TDFeWebService::DefinirDadosMsg() {
    DadosMsg.clear();
    DispararErro(QStringLiteral("DefinirDadosMsg não implementado para: ") + NomeClasse());
}

// An empty HeaderElement drops the whole Header block. With SoapVersion soap12 and the default
// names, the result is soap12:Envelope holding soap12:Header with nfeCabecMsg and soap12:Body with
// nfeDadosMsg, both in the namespace given by Servico. DadosMsg goes in as raw XML, without
// escaping, so it must already be well formed and carry no XML declaration of its own.
void TDFeWebService::MontarEnvelopeSoap() {
    const QString& S = SoapVersion;
    QString e = u'<' + S + QStringLiteral(":Envelope ") + SoapEnvelopeAtributtes + u'>';
    if (!HeaderElement.isEmpty())
        e += u'<' + S + QStringLiteral(":Header><") + HeaderElement + QStringLiteral(" xmlns=\"") + Servico +
             QStringLiteral("\">") + ConteudoCabecalhoSoap() + QStringLiteral("</") + HeaderElement +
             QStringLiteral("></") + S + QStringLiteral(":Header>");
    e += u'<' + S + QStringLiteral(":Body><") + BodyElement + QStringLiteral(" xmlns=\"") + Servico +
         QStringLiteral("\">") + DadosMsg + QStringLiteral("</") + BodyElement + QStringLiteral("></") + S +
         QStringLiteral(":Body>");
    e += QStringLiteral("</") + S + QStringLiteral(":Envelope>");
    EnvelopeSoap = e;
}

bool TDFeWebService::TemAssinatura(const QString& texto) {
    return texto.contains(QStringLiteral("<signature"), Qt::CaseInsensitive);
}

// One call can leave two files: the bare message under Geral.Salvar and the whole envelope, with
// -soap in its name, under WebServices.Salvar. For the status service they end in -ped-sta.xml and
// -ped-sta-soap.xml. A service with an empty ArqEnv writes neither.
void TDFeWebService::GravarRequisicao() {
    if (ArqEnv.isEmpty())
        return;
    const QString P = PrefixoArquivo();
    if (FPConfiguracoes->Geral.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqEnv + QStringLiteral(".xml"), DadosMsg, !TemAssinatura(DadosMsg));
    if (FPConfiguracoes->WebServices.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap,
                           !TemAssinatura(EnvelopeSoap));
}

void TDFeWebService::GravarRetorno() {
    if (ArqResp.isEmpty())
        return;
    const QString P = PrefixoArquivo();
    if (FPConfiguracoes->Geral.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqResp + QStringLiteral(".xml"), RetWS, false);
    if (FPConfiguracoes->WebServices.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqResp + QStringLiteral("-soap.xml"), RetornoWS, false);
}

void TDFeWebService::TransmitirEnvelope() {
    RetWS.clear();
    RetornoWS.clear();
    const auto& cert = FPConfiguracoes->Certificados;
    // The expiry date is looked up only when a certificate is configured by serial number, PFX
    // data or PFX file and the check is switched on. Exactly at the expiry moment the certificate
    // still passes.
    if ((!cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty() || !cert.ArquivoPFX().isEmpty()) &&
        cert.VerificarValidade) {
        const QDateTime vencimento = FPDFeOwner->SSL.CertDataVenc();
        if (Agora() > vencimento)
            throw ECertificadoVencido(QStringLiteral("Data de Validade do Certificado já expirou: ") +
                                      vencimento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    }
    QString envio = EnvelopeSoap;
    if ((MimeType.isEmpty() || MimeType.toLower().contains(QStringLiteral("xml"))) && !TemAssinatura(envio)) {
        static const QRegularExpression declaracaoUtf8(QStringLiteral("encoding\\s*=\\s*[\"']utf-8[\"']"),
                                                       QRegularExpression::CaseInsensitiveOption);
        // The UTF-8 declaration is 38 characters long when written in the usual way, so the first
        // 50 are enough to find it. It is added only to unsigned text, and only when MimeType is
        // empty or names XML.
        if (!declaracaoUtf8.match(envio.left(50)).hasMatch())
            envio = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + envio;
    }
    RetornoWS = FPDFeOwner->SSL.Enviar(envio, URL, SoapAction, MimeType);
}

bool TDFeWebService::TratarResposta() {
    DispararErro(QStringLiteral("TratarResposta não implementado para: ") + NomeClasse());
    return false;
}

// RetWS is the part cut out of the answer and RetornoWS the raw answer: when the cut gives
// nothing, the raw text goes in the message so that an error page or a SOAP fault can still be
// read.
void TDFeWebService::ChecarRetornoVazio() {
    if (RetWS.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Erro ao obter resposta do webservice.") +
                                (RetornoWS.isEmpty() ? QString() : QStringLiteral("\r\n") + RetornoWS));
}

QString TDFeWebService::RaizNamespaceServico() { return FPDFeOwner->GetNameSpaceURI() + QStringLiteral("/wsdl/"); }

// Tells the caller whether layout 4.00 applies, and fills only what the services table left empty:
// values from the table win. For the status service an empty action becomes Servico followed by
// /nfeStatusServicoNF. A false result means that the older names are still to be chosen.
bool TDFeWebService::DefinirServicoVersao4(TpcnVersaoDF versao, const QString& servico4, const QString& acao) {
    if (versao < ve400)
        return false;
    if (Servico.isEmpty())
        Servico = RaizNamespaceServico() + servico4;
    if (SoapAction.isEmpty())
        SoapAction = Servico + u'/' + acao;
    return true;
}

void TDFeWebService::AssinarDadosMsg(const QString& xml, const QString& docElement, const QString& infElement,
                                     const QString& mensagem) {
    try {
        DadosMsg = FPDFeOwner->SSL.Assinar(xml, docElement, infElement);
    } catch (const std::exception& e) {
        const auto* nosso = dynamic_cast<const Erro*>(&e);
        DispararErro(mensagem + (mensagem.isEmpty() ? QString() : QStringLiteral("\r\n")) +
                     (nosso ? nosso->mensagem() : QString::fromLocal8Bit(e.what())));
    }
}

QString TDFeWebService::ConteudoCabecalhoSoap() { return ConteudoUFSoap() + GerarVersaoDadosSoap(); }

QString TDFeWebService::GerarVersaoDadosSoap() {
    DispararErro(QStringLiteral("GerarVersaoDadosSoap não implementado para: ") + NomeClasse());
    return {};
}

QString TDFeWebService::ConteudoUFSoap() {
    return QStringLiteral("<cUF>") + QString::number(FPConfiguracoes->WebServices.UFCodigo) + QStringLiteral("</cUF>");
}

QString TDFeWebService::PrefixoArquivo() { return Agora().toString(QStringLiteral("yyyyMMddhhmmss")); }

void TDFeWebService::AplicarOpcoesGerador(TGeradorOpcoes& opcoes) {
    opcoes.FormatoAlerta = FPConfiguracoes->Geral.FormatoAlerta();
    opcoes.RetirarAcentos = FPConfiguracoes->Geral.RetirarAcentos;
    opcoes.RetirarEspacos = FPConfiguracoes->Geral.RetirarEspacos;
    opcoes.IdentarXML = FPConfiguracoes->Geral.IdentarXML;
    opcoes.QuebraLinha = FPConfiguracoes->WebServices.QuebradeLinha;
    ObterTimeZoneConf().Assign(FPConfiguracoes->WebServices.TimeZoneConf);
}

bool TDFeWebService::Executar() {
    RegistrarLog(QStringLiteral("Inicio ") + NomeClasse(), false);
    PrepararServico();
    bool resultado = false;
    // The guard is made only after PrepararServico has succeeded, because EncerrarServico puts
    // back the header name saved there. As a destructor it also runs when a later step throws.
    struct Encerrar {
        TDFeWebService* s;
        ~Encerrar() { s->EncerrarServico(); }
    } encerrar{this};
    // The envelope wraps DadosMsg and the saved request holds both, so these three steps cannot
    // change places. They stand outside the try below: a failure in them reaches the caller
    // without TextoErro's wording about the service.
    DefinirDadosMsg();
    MontarEnvelopeSoap();
    GravarRequisicao();
    try {
        TransmitirEnvelope();
        try {
            // The answer is logged and saved even when reading it fails, since that is when its
            // text is needed. The exception then continues to the outer catch, which adds
            // TextoErro and hands the cause on.
            resultado = TratarResposta();
        } catch (...) {
            RegistrarLog(TextoLog(), true);
            GravarRetorno();
            throw;
        }
        RegistrarLog(TextoLog(), true);
        GravarRetorno();
    } catch (const ECertificadoVencido& e) {
        // Nothing was sent: the message must not read as the authority being out of service.
        resultado = false;
        DispararErro(e.mensagem());
    } catch (const std::exception& e) {
        resultado = false;
        DispararErro(TextoErro(&e), &e);
    }
    return resultado;
}

// ---- TNFeWebService ----

TNFeWebService::TNFeWebService(TDUVoNFe* AOwner) : TDFeWebService(AOwner), FPDFeOwnerNFe(AOwner) {
    Layout = LayNfeStatusServico;
}

void TNFeWebService::Clear() {
    TDFeWebService::Clear();
    Status = stIdle;
    if (FPDFeOwner)
        FPDFeOwner->SSL.UsarCertificadoCliente = true;
}

void TNFeWebService::PrepararServico() {
    TDFeWebService::PrepararServico();
    // The name is saved after the base step and before it may be emptied. HeaderElement is a
    // lasting setting of the object, so without the copy a 4.00 call would leave it blank for a
    // later call in an older layout.
    FOldHeaderElement = HeaderElement;
    // Layout 4.00 sends no SOAP header.
    if (FPConfiguracoes->Geral.VersaoDF == ve400)
        HeaderElement.clear();
    FPDFeOwner->SetStatus(Status);
}

// The values are emptied first so that nothing from a former environment or layout survives when
// the table has no entry. LerServicoDeParams fills them by reference, and a Servico or SoapAction
// it leaves empty is supplied by DefinirServicoVersao4 in layout 4.00.
void TNFeWebService::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = 0;
    FPDFeOwnerNFe->LerServicoDeParams(Layout, versao, URL, Servico, SoapAction);
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
}

void TNFeWebService::EncerrarServico() {
    HeaderElement = FOldHeaderElement;
    FPDFeOwner->SetStatus(stIdle);
}

QString TNFeWebService::GerarVersaoDadosSoap() {
    if (VersaoServico.isEmpty())
        VersaoServico = FPDFeOwnerNFe->LerVersaoDeParams(Layout);
    return QStringLiteral("<versaoDados>") + VersaoServico + QStringLiteral("</versaoDados>");
}

// Tries the element names in the given order and returns the first content that is not blank, so
// an empty match does not end the search. Without a prefix any letter case is accepted. With one
// it must be exact: for ns2:nfeResultMsg the name is cut at 1 + 3 + 1 = 5, for 12 characters, past
// the bracket, the prefix and the colon.
QString TNFeWebService::ExtrairRetorno(const QString& retorno, const QStringList& elementos) {
    for (const QString& nome : elementos) {
        const QString n = QRegularExpression::escape(nome);
        const QRegularExpression re(QStringLiteral("<(?:([A-Za-z_][\\w.-]*):)?") + n +
                                        QStringLiteral("(?:\\s[^>]*)?>(.*?)</(?:[A-Za-z_][\\w.-]*:)?") + n +
                                        QStringLiteral("\\s*>"),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
        auto it = re.globalMatch(retorno);
        while (it.hasNext()) {
            const auto m = it.next();
            // With a prefix the local name must be written exactly.
            if (!m.captured(1).isEmpty()) {
                const QString tag = m.captured(0).mid(1 + m.captured(1).size() + 1, nome.size());
                if (tag != nome)
                    continue;
            }
            const QString conteudo = m.captured(2).trimmed();
            if (!conteudo.isEmpty())
                return conteudo;
        }
    }
    return {};
}

// Only the default declaration of the NF-e namespace goes, in either kind of quotes and with the
// space before it; prefixed declarations and other namespaces stay.
void TNFeWebService::RetirarNamespaceNFe() {
    const QRegularExpression re(QStringLiteral(" xmlns\\s*=\\s*[\"']") + QRegularExpression::escape(kNamespaceNFe) +
                                    QStringLiteral("[\"']"),
                                QRegularExpression::CaseInsensitiveOption);
    RetWS.remove(re);
}

// RetWS is left without the NF-e namespace but with its entities, and that is what GravarRetorno
// saves; the returned copy has the accented letters replaced and is what the reader gets.
QString TNFeWebService::LerRetorno(const QStringList& elementos) {
    RetWS = ExtrairRetorno(RetornoWS, elementos);
    ChecarRetornoVazio();
    RetirarNamespaceNFe();
    // Only the named accented-letter entities are replaced here: the XML's own five are decoded once by the
    // reader, field by field, so an escaped text in an answer never turns into markup.
    static const std::pair<const char*, const char*> entidades[] = {
        {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"}, {"&Acirc;", "Â"}, {"&atilde;", "ã"},
        {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
        {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
        {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
        {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
        {"&Ccedil;", "Ç"}};
    QString texto = RetWS;
    for (const auto& [de, para] : entidades)
        texto.replace(QString::fromUtf8(de), QString::fromUtf8(para));
    return texto;
}

// ---- TNFeStatusServico ----

TNFeStatusServico::TNFeStatusServico(TDUVoNFe* AOwner) : TNFeWebService(AOwner) { Clear(); }

void TNFeStatusServico::Clear() {
    TNFeWebService::Clear();
    Status = stNFeStatusServico;
    Layout = LayNfeStatusServico;
    ArqEnv = QStringLiteral("ped-sta");
    ArqResp = QStringLiteral("sta");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = 0;
    dhRecbto = {};
    TMed = 0;
    dhRetorno = {};
    if (FPConfiguracoes) {
        tpAmb = FPConfiguracoes->WebServices.Ambiente;
        cUF = FPConfiguracoes->WebServices.UFCodigo;
    }
}

// Below 4.00 the names are set here whatever the table gave. UF code 29, in normal emission of
// moNFe in layout 3.10, calls NfeStatusServico with a separate action; the other cases use
// NfeStatusServico2, whose action equals its service name.
void TNFeStatusServico::DefinirServicoEAction() {
    if (DefinirServicoVersao4(FPConfiguracoes->Geral.VersaoDF, QStringLiteral("NFeStatusServico4"),
                              QStringLiteral("nfeStatusServicoNF")))
        return;
    if (FPConfiguracoes->WebServices.UFCodigo == 29 && FPConfiguracoes->Geral.ModeloDF == moNFe &&
        FPConfiguracoes->Geral.VersaoDF == ve310 && FPConfiguracoes->Geral.FormaEmissao == teNormal) {
        Servico = RaizNamespaceServico() + QStringLiteral("NfeStatusServico");
        SoapAction = Servico + QStringLiteral("/NfeStatusServicoNF");
    } else {
        Servico = RaizNamespaceServico() + QStringLiteral("NfeStatusServico2");
        SoapAction = Servico;
    }
}

void TNFeStatusServico::DefinirDadosMsg() {
    TConsStatServ pedido(VersaoServico, QStringLiteral("xmlns=\"") + kNamespaceNFe + u'"', {}, true);
    pedido.tpAmb = FPConfiguracoes->WebServices.Ambiente;
    pedido.cUF = FPConfiguracoes->WebServices.UFCodigo;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Takes an hour off an answer from the host in kHostSVRS when it is more than 50 minutes from the
// local clock and the UF is not in daylight saving time. With the clock at 10:00, an answer of
// 11:00 becomes 10:00, while one of 10:40 is 40 minutes off and stays.
DataHora TNFeStatusServico::AjustarHorarioSVRS(const QString& url, const DataHora& resposta, const DataHora& agora,
                                               int cUF) {
    constexpr std::int64_t minuto = 60 * 1000;
    const std::int64_t diferenca = std::abs(resposta.milissegundos() - agora.milissegundos());
    if (url.contains(kHostSVRS, Qt::CaseInsensitive) && diferenca > 50 * minuto &&
        !HorarioDeVeraoNaUF(SiglaUFDoCodigo(cUF), resposta))
        return DataHora::deMilissegundos(resposta.milissegundos() - 60 * minuto);
    return resposta;
}

bool TNFeStatusServico::TratarResposta() {
    TRetConsStatServ ret;
    ret.Leitor.Arquivo = LerRetorno({QStringLiteral("nfeStatusServicoNF2Result"),
                                     QStringLiteral("NfeStatusServicoNFResult"), QStringLiteral("nfeResultMsg")});
    // The result is not looked at: when the root is absent ret keeps its defaults, and cStat 0
    // makes this method return false.
    ret.LerXml();
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = AjustarHorarioSVRS(URL, ret.dhRecbto, DataHora::de(Agora()), ret.cUF);
    TMed = ret.tMed;
    dhRetorno = ret.dhRetorno;
    xObs = ret.xObs;
    Msg = xMotivo + QStringLiteral("\r\n") + xObs;
    // The answer's average time can also set AguardarConsultaRet, multiplied by a thousand: a TMed
    // of 2 gives 2000. It is changed in the component's configuration, so it outlives this call.
    if (FPConfiguracoes->WebServices.AjustaAguardaConsultaRet)
        FPConfiguracoes->WebServices.AguardarConsultaRet = static_cast<unsigned>(TMed) * 1000;
    // Any other status is a plain false and no exception; the reason is left in Msg and xMotivo.
    return cStat == 107;
}

QString TNFeStatusServico::TextoLog() {
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2\r\nVersão Aplicativo: %3 \r\nStatus Código: %4\r\n"
                          "Status Descrição: %5\r\nUF: %6\r\nRecebimento: %7\r\nTempo Médio: %8\r\nRetorno: %9\r\n"
                          "Observação: %10\r\n")
        .arg(versao, tpAmb == taProducao ? QStringLiteral("1") : QStringLiteral("2"), verAplic,
             QString::number(cStat), xMotivo, SiglaUFDoCodigo(cUF), textoDataHora(dhRecbto), QString::number(TMed),
             textoDataHora(dhRetorno))
        .arg(xObs);
}

QString TNFeStatusServico::TextoErro(const std::exception*) {
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}

// ---- TWebServices ----

TWebServices::TWebServices(TDUVoNFe* componente)
    : DUVoNFe(componente), statusServico_(std::make_unique<TNFeStatusServico>(componente)),
      enviar_(std::make_unique<TNFeRecepcao>(componente, componente->NotasFiscais())),
      retorno_(std::make_unique<TNFeRetRecepcao>(componente, componente->NotasFiscais())),
      recibo_(std::make_unique<TNFeRecibo>(componente, componente->NotasFiscais())),
      consulta_(std::make_unique<TNFeConsulta>(componente, componente->NotasFiscais())),
      inutilizacao_(std::make_unique<TNFeInutilizacao>(componente)),
      consultaCadastro_(std::make_unique<TNFeConsultaCadastro>(componente)),
      envEvento_(std::make_unique<TNFeEnvEvento>(componente, componente->EventoNFe())),
      administrarCSC_(std::make_unique<TAdministrarCSCNFCe>(componente)),
      distribuicaoDFe_(std::make_unique<TDistribuicaoDFe>(componente)),
      envioWebService_(std::make_unique<TNFeEnvioWebService>(componente)) {}

TWebServices::~TWebServices() = default;

void TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie,
                             int NumeroInicial, int NumeroFinal) {
    const QString D = core::caracteresCnpj(ACNPJ);
    // The disablement's CNPJ is numeric: a CNPJ with letters is refused, never cut to its digits.
    if (!TextoNumerico(D))
        throw EDUVoNFeException(QStringLiteral("CNPJ: ") + D +
                                QString::fromUtf8(", inválido: o CNPJ da inutilização aceita apenas números."));
    if (D.isEmpty() || !(D.size() > 11 ? CNPJValido(D) : CPFValido(D)))
        throw EDUVoNFeException(QStringLiteral("CNPJ: ") + D + QString::fromUtf8(", inválido."));
    auto& I = *inutilizacao_;
    I.CNPJ = D;
    I.Modelo = Modelo;
    I.Serie = Serie;
    I.Ano = Ano;
    I.NumeroInicial = NumeroInicial;
    I.NumeroFinal = NumeroFinal;
    I.setJustificativa(AJustificativa);
    I.ReenviarPedidoPendente = false;
    // Up to two requests go out. When the first is answered 256 and another request is pending,
    // the second sends that one, and a 563 to it, with PedidoJaEnviado set, counts as success.
    // Only what none of the cases below settles reaches GerarException.
    bool ok = I.Executar();
    if (!ok && I.cStat == 256 && I.TemOutroPedidoPendente()) {
        // An earlier request for this range went out and its answer was lost: that request, byte for byte, is
        // what the authority registered, and sent again it is answered with the registration (563).
        I.ReenviarPedidoPendente = true;
        // A flag left on would make a later run of the service resend the old request, so it is
        // dropped even when Executar throws.
        struct Desligar {
            TNFeInutilizacao& i;
            ~Desligar() { i.ReenviarPedidoPendente = false; }
        } desligar{I};
        ok = I.Executar();
    }
    // 563 to a request of ours whose first answer was lost: the range is disabled and its proof written.
    if (!ok && I.cStat == 563 && I.PedidoJaEnviado)
        ok = true;
    // "Already disabled" (256, 206) to a range our lost request asked for: an authority that does not answer
    // 563 says so. The range is disabled there; the proof did not come, and the request stays kept to query it.
    if (!ok && (I.cStat == 256 || I.cStat == 206) && I.PedidoJaEnviado) {
        I.InutilizadaSemComprovante = true;
        I.Msg = QString::fromUtf8("Faixa inutilizada na SEFAZ (%1 - %2), mas o comprovante não foi recebido: o "
                                  "pedido fica guardado para \"Consultar\".")
                    .arg(I.cStat)
                    .arg(I.xMotivo);
        ok = true;
    }
    if (!ok)
        DUVoNFe->GerarException(I.Msg);
}

bool TWebServices::Envia(qint64 ALote, bool ASincrono, bool AZipado) {
    return Envia(QString::number(ALote), ASincrono, AZipado);
}

QList<NotaPendente> TWebServices::NotasPendentes() { return RegistroPendentes(*DUVoNFe).listar(); }

namespace {

// The key of an authorised note of the same issuer, model, series and number lying in the note's folder.
QString autorizadaComOutraChave(NotaFiscal& nota) {
    // Counting from 0, positions 6 to 19 of the 44-digit key hold the issuer's CNPJ and 20 to 33
    // the model, series and number. The year and month at 2 to 5 and the code near the end are
    // left out of the comparison, so the same number under a key from another month is still
    // found.
    const QString chave = nota.NumID();
    const QDir pasta = QFileInfo(nota.CalcularNomeArquivoCompleto()).absoluteDir();
    for (const QString& nome : pasta.entryList({QStringLiteral("*-nfe.xml")}, QDir::Files)) {
        const QString outra = nome.left(44);
        if (outra == chave || outra.mid(6, 14) != chave.mid(6, 14) || outra.mid(20, 14) != chave.mid(20, 14))
            continue;
        QFile f(pasta.filePath(nome));
        // A file that holds only the signed note has no nfeProc and does not count: without its
        // protocol it does not prove an authorisation.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("<nfeProc"))
            return outra;
    }
    return {};
}

QString textoNumero(NotaFiscal& nota) {
    const auto& i = nota.NFe().Ide;
    return QString::fromUtf8("A nota modelo %1 série %2 número %3").arg(i.modelo).arg(i.serie).arg(i.nNF);
}

}  // namespace

// Always leaves by throwing, so code after a call to it is not reached. The exception carries the
// keys as data besides the text, so a caller can query them.
void TWebServices::respostaPerdida(const QString& lote, const QStringList& chaves, const QString& motivo) {
    QString msg = QString::fromUtf8("A resposta da SEFAZ ao lote ") + lote + QString::fromUtf8(" se perdeu") +
                  (motivo.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + motivo.trimmed() + u')') +
                  QString::fromUtf8(". A(s) nota(s) pode(m) ter sido recebida(s): consulte pela chave antes de "
                                    "enviar de novo, sem mudar o número.\r\n");
    for (const QString& c : chaves)
        msg += c + QStringLiteral("\r\n");
    throw ERespostaPerdida(msg, chaves);
}

// After a batch: 204 (already authorised) is settled by a query of the note's key, 539 (same number under
// another key) by a query of the key the authority quotes; a final protocol ends the pending record.
void TWebServices::resolverProtocolos(const QStringList& enviadas, QString& relatorio) {
    auto& notas = DUVoNFe->NotasFiscais();
    RegistroPendentes pendentes(*DUVoNFe);
    static const QRegularExpression chave44(QStringLiteral("\\d{44}"));
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& n = notas.Items(i);
        const QString chave = n.NumID();
        if (!enviadas.contains(chave))
            continue;
        if (n.cStat() == 204) {
            consulta_->setNFeChave(chave);
            consulta_->Executar();
        } else if (n.cStat() == 539) {
            // The message quotes the other key; the first run of 44 digits is taken. With none,
            // the report line is written without the query's result.
            const QString outra = chave44.match(n.Msg()).captured(0);
            QString situacao;
            if (!outra.isEmpty()) {
                consulta_->setNFeChave(outra);
                consulta_->Executar();
                situacao = QString::fromUtf8(" Na SEFAZ o número está com a chave ") + outra + QStringLiteral(": ") +
                           QString::number(consulta_->cStat) + u'-' + consulta_->XMotivo + u'.';
            }
            relatorio += QString::number(n.NFe().Ide.nNF) + QStringLiteral("->539-") + n.Msg() + situacao +
                         QStringLiteral("\r\n");
        }
        // The status is read again after the queries above, which may have given the note its
        // final one. A 0 means no answer named the note, so it stays pending, as does one with
        // 105.
        if (n.cStat() > 0 && n.cStat() != 105)
            pendentes.remover(chave);
    }
}

bool TWebServices::Envia(const QString& ALote, bool ASincrono, bool AZipado) {
    auto& E = *enviar_;
    auto& R = *retorno_;
    auto& notas = DUVoNFe->NotasFiscais();
    RegistroPendentes pendentes(*DUVoNFe);
    E.Clear();
    R.Clear();
    E.Ignorar.clear();

    // A sent note never gets a new number, code or date: its number stays with the key it went with.
    const QList<NotaPendente> abertas = pendentes.listar();
    // The whole list is checked before the first query, so a refusal here comes before anything is
    // sent or recorded. Pending records are looked at first, and the stored files only when those
    // give nothing.
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& n = notas.Items(i);
        const QString chave = n.NumID();
        QString outra;
        for (const NotaPendente& p : abertas)
            if (p.chave != chave && p.chave.mid(6, 14) == chave.mid(6, 14) && p.chave.mid(20, 14) == chave.mid(20, 14))
                outra = p.chave;
        if (outra.isEmpty())
            outra = autorizadaComOutraChave(n);
        if (!outra.isEmpty())
            throw EDUVoNFeException(textoNumero(n) + QString::fromUtf8(" já foi enviada com a chave ") + outra +
                                    QString::fromUtf8(": consulte essa chave; a nota não pode ser enviada com outra "
                                                      "chave."));
    }

    // A pending key is asked about before anything is sent again.
    QStringList enviadas;
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& n = notas.Items(i);
        const QString chave = n.NumID();
        if (pendentes.pendente(chave)) {
            // The note is what went to the authority, whatever was edited since under the same key.
            const QString assinado = pendentes.xmlAssinado(chave);
            if (!assinado.isEmpty())
                n.LerXML(assinado);
            auto& C = *consulta_;
            C.setNFeChave(chave);
            C.Executar();
            // The query's answer attaches to the loaded note, whose own status is therefore tested
            // here, while C.cStat below is the status of the query. A confirmed note needs no
            // sending and leaves the batch.
            if (TDUVoDFe::CstatConfirmada(n.cStat())) {
                pendentes.remover(chave);
                E.Ignorar.insert(chave);
                continue;
            }
            if (C.cStat != 217)
                throw EDUVoNFeException(textoNumero(n) + QString::fromUtf8(" (chave ") + chave +
                                        QString::fromUtf8(") está pendente e a consulta respondeu ") +
                                        QString::number(C.cStat) + u'-' + C.XMotivo);
            // Not found: the very bytes signed before go again.
        }
        enviadas << chave;
    }
    if (enviadas.isEmpty())
        return true;
    // A note the schema refuses is not sent, nor recorded as sent.
    for (int i = 0; i < notas.Count(); ++i)
        if (enviadas.contains(notas.Items(i).NumID()))
            notas.Items(i).Validar();
    // Recorded before sending: if the program stops between the send and the answer, the record is
    // what makes the next Envia ask about the key first.
    for (int i = 0; i < notas.Count(); ++i)
        if (enviadas.contains(notas.Items(i).NumID()))
            pendentes.registrar(notas.Items(i), ALote, E.Agora());

    E.Lote = ALote;
    E.Sincrono = ASincrono;
    E.Zipado = AZipado;
    bool ok = false;
    try {
        ok = E.Executar();
    } catch (const ERespostaPerdida&) {
        throw;
    } catch (const std::exception& e) {
        // If the batch may have arrived, the records stay and the error becomes ERespostaPerdida
        // with the keys; otherwise the records are removed below and the original error goes on.
        if (E.PodeTerChegado) {
            const auto* nosso = dynamic_cast<const Erro*>(&e);
            respostaPerdida(ALote, enviadas, nosso ? nosso->mensagem() : QString());
        }
        // Nothing reached the authority: the notes are not pending.
        for (const QString& c : enviadas)
            pendentes.remover(c);
        throw;
    }
    // True when there is a receipt to follow. An asynchronous batch always gives true here, so
    // only ok can stop it; a synchronous one needs both a receipt and status 103, and otherwise
    // its answer is judged in the block below.
    const bool recibo = !(ASincrono && (E.Recibo.trimmed().isEmpty() || E.cStat != 103));
    if (!ok || !recibo) {
        QString relatorio;
        if (ASincrono && !E.chNFe.isEmpty()) {
            // The synchronous answer's protocol belongs to its note even when it is a rejection.
            for (int i = 0; i < notas.Count(); ++i) {
                NotaFiscal& n = notas.Items(i);
                if (n.NumID() == E.chNFe && n.cStat() == 0) {
                    n.NFe().procNFe.cStat = E.cStat;
                    n.NFe().procNFe.xMotivo = E.xMotivo;
                }
            }
        } else if (!ok) {
            // A refused batch was not taken: nothing of it is pending.
            for (const QString& c : enviadas)
                pendentes.remover(c);
        }
        resolverProtocolos(enviadas, relatorio);
        bool algumProtocolo = false;
        // One confirmed note is enough to go on to julgarNotas, which reports the others one by
        // one. With none, the error is the batch's own message, or the 539 report when there is
        // one.
        for (int i = 0; i < notas.Count(); ++i)
            algumProtocolo = algumProtocolo || (enviadas.contains(notas.Items(i).NumID()) &&
                                                TDUVoDFe::CstatConfirmada(notas.Items(i).cStat()));
        if (!algumProtocolo) {
            DUVoNFe->GerarException(relatorio.isEmpty() ? E.Msg : relatorio.trimmed());
            return false;
        }
        return julgarNotas(ALote, enviadas, relatorio, E.Msg);
    }

    R.Recibo = E.Recibo.trimmed();
    try {
        ok = R.Executar();
    } catch (const ERespostaPerdida&) {
        throw;
    } catch (const std::exception& e) {
        // Unlike the sending above, a failure here removes no pending record: the batch has a
        // receipt, and the outcome of its notes is still unknown.
        if (R.SemRespostaFinal) {
            const auto* nosso = dynamic_cast<const Erro*>(&e);
            respostaPerdida(ALote, enviadas, nosso ? nosso->mensagem() : QString());
        }
        throw;
    }
    if (!ok && R.SemRespostaFinal)
        respostaPerdida(ALote, enviadas, R.Msg);
    QString relatorio;
    resolverProtocolos(enviadas, relatorio);
    return julgarNotas(ALote, enviadas, relatorio, R.Msg);
}

// Each note sent has its own outcome: the batch is a success only when every one of them was authorised. A
// denied note keeps its protocol (its nfeProc is stored: the number is spent) but is no success; a note the
// answer did not name may have arrived and stays pending.
bool TWebServices::julgarNotas(const QString& lote, const QStringList& enviadas, const QString& relatorio,
                               QString& msg) {
    // Worked through: of notes 7, 8 and 9 with statuses 100, 302 and 0, the first passes, the
    // second goes to recusadas and the third to semProtocolo. Both 8 and 9 appear in the text, but
    // the lost one takes precedence and ERespostaPerdida carries the key of 9 alone.
    auto& notas = DUVoNFe->NotasFiscais();
    QStringList semProtocolo, recusadas;
    QString naoAutorizadas;
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& n = notas.Items(i);
        if (!enviadas.contains(n.NumID()) || NotaAutorizada(n.cStat()))
            continue;
        if (n.cStat() == 0)
            semProtocolo << n.NumID();
        else
            recusadas << n.NumID();
        // A 539 has its line in relatorio already, with what the query found, and would appear
        // twice.
        if (n.cStat() != 539)
            naoAutorizadas += QString::number(n.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(n.cStat()) +
                              u'-' + n.Msg() + QStringLiteral("\r\n");
    }
    naoAutorizadas += relatorio;
    if (naoAutorizadas.isEmpty())
        return true;
    // msg refers to the service's own Msg, so the caller can read this text there when the method
    // returns false.
    msg = QString::fromUtf8("Nota(s) não confirmadas:") + QStringLiteral("\r\n") + naoAutorizadas;
    if (!semProtocolo.isEmpty())
        respostaPerdida(lote, semProtocolo, msg);
    bool tratado = false;
    DUVoNFe->GerarLog(QStringLiteral("ERRO: ") + msg, tratado);
    // A log handler that deals with the message turns the exception into a plain false.
    if (!tratado)
        throw ENotasNaoAutorizadas(msg, recusadas);
    return false;
}

// Decides both what is printed after sending and whether the batch succeeded, so a status added
// here changes both.
bool NotaAutorizada(int cStat) { return cStat == 100 || cStat == 150; }

}  // namespace nfe
