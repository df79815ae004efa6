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
#include "nfe_servicos/webservices_inutilizacao.h"
#include "nfe_servicos/webservices_recepcao.h"

#include <QRegularExpression>

namespace nfe {

namespace {

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The host of the Rio Grande do Sul virtual authority's servers (services table).
const QString kHostSVRS = QStringLiteral("svrs.rs.gov.br");

QString textoDataHora(const DataHora& d) {
    if (d.milissegundos() == 0)
        return {};
    return d.momento().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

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
        if (!declaracaoUtf8.match(envio.left(50)).hasMatch())
            envio = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + envio;
    }
    RetornoWS = FPDFeOwner->SSL.Enviar(envio, URL, SoapAction, MimeType);
}

bool TDFeWebService::TratarResposta() {
    DispararErro(QStringLiteral("TratarResposta não implementado para: ") + NomeClasse());
    return false;
}

void TDFeWebService::ChecarRetornoVazio() {
    if (RetWS.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Erro ao obter resposta do webservice.") +
                                (RetornoWS.isEmpty() ? QString() : QStringLiteral("\r\n") + RetornoWS));
}

QString TDFeWebService::RaizNamespaceServico() { return FPDFeOwner->GetNameSpaceURI() + QStringLiteral("/wsdl/"); }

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
    struct Encerrar {
        TDFeWebService* s;
        ~Encerrar() { s->EncerrarServico(); }
    } encerrar{this};
    DefinirDadosMsg();
    MontarEnvelopeSoap();
    GravarRequisicao();
    try {
        TransmitirEnvelope();
        try {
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
    FOldHeaderElement = HeaderElement;
    // Layout 4.00 sends no SOAP header.
    if (FPConfiguracoes->Geral.VersaoDF == ve400)
        HeaderElement.clear();
    FPDFeOwner->SetStatus(Status);
}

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

void TNFeWebService::RetirarNamespaceNFe() {
    const QRegularExpression re(QStringLiteral(" xmlns\\s*=\\s*[\"']") + QRegularExpression::escape(kNamespaceNFe) +
                                    QStringLiteral("[\"']"),
                                QRegularExpression::CaseInsensitiveOption);
    RetWS.remove(re);
}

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

void TNFeStatusServico::DefinirServicoEAction() {
    if (FPConfiguracoes->Geral.VersaoDF >= ve400) {
        if (Servico.isEmpty())
            Servico = RaizNamespaceServico() + QStringLiteral("NFeStatusServico4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeStatusServicoNF");
        return;
    }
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
    if (FPConfiguracoes->WebServices.AjustaAguardaConsultaRet)
        FPConfiguracoes->WebServices.AguardarConsultaRet = static_cast<unsigned>(TMed) * 1000;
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
      envEvento_(std::make_unique<TNFeEnvEvento>(componente, componente->EventoNFe())) {}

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
    if (!I.Executar())
        DUVoNFe->GerarException(I.Msg);
}

bool TWebServices::Envia(qint64 ALote, bool ASincrono, bool AZipado) {
    return Envia(QString::number(ALote), ASincrono, AZipado);
}

bool TWebServices::Envia(const QString& ALote, bool ASincrono, bool AZipado) {
    auto& E = *enviar_;
    auto& R = *retorno_;
    E.Clear();
    R.Clear();
    E.Lote = ALote;
    E.Sincrono = ASincrono;
    E.Zipado = AZipado;
    if (!E.Executar())
        DUVoNFe->GerarException(E.Msg);
    if (ASincrono && (E.Recibo.trimmed().isEmpty() || E.cStat != 103))
        return true;
    R.Recibo = E.Recibo.trimmed();
    if (!R.Executar())
        DUVoNFe->GerarException(R.Msg);
    return true;
}

}  // namespace nfe
