// The disablement and registry query services.
#include "core/texto.h"
#include "nfe_servicos/webservices_inutilizacao.h"

#include "nfe/certificado.h"
#include "nfe/componente.h"
#include "nfe/configuracoes.h"
#include "nfe/conversao_nfe.h"
#include "nfe/uf.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "nfe_servicos/webservices_recepcao.h"

#include <QDir>

namespace nfe {

// ---- TNFeInutilizacao ----

TNFeInutilizacao::TNFeInutilizacao(TDUVoNFe* AOwner) : TNFeWebService(AOwner) { Clear(); }

// Resets the results and the service constants. The reason in justificativa_ is not touched here.
void TNFeInutilizacao::Clear() {
    TNFeWebService::Clear();
    Status = stNFeInutilizacao;
    Layout = LayNfeInutilizacao;
    ArqEnv = QStringLiteral("ped-inu");
    ArqResp = QStringLiteral("inu");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    XML_ProcInutNFe.clear();
    PedidoJaEnviado = false;
    InutilizadaSemComprovante = false;
    cStat = 0;
    dhRecbto = {};
    // The constructor calls Clear too, so the settings are tested for null before the environment
    // and state code are copied from them.
    if (FPConfiguracoes) {
        TpAmb = FPConfiguracoes->WebServices.Ambiente;
        cUF = FPConfiguracoes->WebServices.UFCodigo;
    }
}

// The reason is measured after trimming: 15 characters pass, 14 padded with blanks do not. A
// refused value leaves justificativa_ empty.
void TNFeInutilizacao::setJustificativa(const QString& valor) {
    const QString texto = valor.trimmed();
    // A refused reason must not leave an earlier one in place for a run whose error the log handler swallowed.
    justificativa_.clear();
    if (texto.isEmpty()) {
        DispararErro(QString::fromUtf8("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal "
                                       "Eletronica"));
        // DispararErro can come back when a handler takes the error, so the return keeps the
        // refused text from being stored.
        return;
    }
    if (texto.size() < 15) {
        DispararErro(QString::fromUtf8("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica "
                                       "deve ter no minimo 15 caracteres"));
        return;
    }
    justificativa_ = texto;
}

// An empty CNPJ asks for the folder shared by all companies. The request, the answer and the
// joined document all go to the folder given here.
QString TNFeInutilizacao::PastaInutilizacao() {
    return FPConfiguracoes->Arquivos.GetPathInu(FPConfiguracoes->Arquivos.SepararPorCNPJ ? CNPJ : QString());
}

void TNFeInutilizacao::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    bool ok = false;
    const TpcnModeloDF modelo = StrToModeloDF(ok, QString::number(Modelo));
    // StrToModeloDF may know other models, so 55 and 65 are tested as well. Failing here, before
    // the lookup, leaves the URL empty.
    if (!ok || (Modelo != 55 && Modelo != 65))
        throw EDUVoNFeException(QString::fromUtf8("Modelo Inválido: ") + QString::number(Modelo));
    double versao = VersaoDFToDbl(FPConfiguracoes->Geral.VersaoDF);
    Servico.clear();
    SoapAction.clear();
    // Contingency sections are not used: a disablement always goes to the state's own authority.
    FPDFeOwnerNFe->LerServicoDeParams(ModeloDFToPrefixo(modelo), FPConfiguracoes->WebServices.UF(),
                                      FPConfiguracoes->WebServices.Ambiente, LayOutToServico(Layout), versao, URL,
                                      Servico, SoapAction);
    // Must follow the lookup and precede DefinirDadosMsg, which uses this text in the request and
    // to pick the schema.
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
}

// There are three outcomes: the version 4 names when the helper accepts the configured version,
// the older NfeInutilizacao for one narrow case, and NfeInutilizacao2 for the rest.
void TNFeInutilizacao::DefinirServicoEAction() {
    const auto& g = FPConfiguracoes->Geral;
    if (DefinirServicoVersao4(g.VersaoDF, QStringLiteral("NFeInutilizacao4"), QStringLiteral("nfeInutilizacaoNF")))
        return;
    // All four conditions must hold. State code 29 with model 65, or with another emission form,
    // takes the NfeInutilizacao2 branch.
    if (FPConfiguracoes->WebServices.UFCodigo == 29 && Modelo == 55 && g.VersaoDF == ve310 &&
        g.FormaEmissao == teNormal) {
        // A service name found by DefinirURL is kept; the constant only fills a gap. The action is
        // built from whichever of the two is in use.
        if (Servico.isEmpty())
            Servico = RaizNamespaceServico() + QStringLiteral("NfeInutilizacao");
        SoapAction = Servico + QStringLiteral("/NfeInutilizacao");
    } else {
        Servico = RaizNamespaceServico() + QStringLiteral("NfeInutilizacao2");
        SoapAction = Servico;
    }
}

// Builds, signs and validates a fresh request, then may replace it with the one kept for the same
// Id. The order matters, since the Id used to find the kept request comes from building the new
// one.
void TNFeInutilizacao::DefinirDadosMsg() {
    TinutNFe pedido;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.tpAmb = FPConfiguracoes->WebServices.Ambiente;
    pedido.cUF = FPConfiguracoes->WebServices.UFCodigo;
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    pedido.xJust = justificativa_;
    pedido.Versao = VersaoServico;
    pedido.GerarXML();

    // Signing comes before the schema check, so what is validated is the signed text, as it would
    // be sent.
    AssinarDadosMsg(pedido.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                    QString::fromUtf8("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));

    // The authority would only refuse a request that breaks its schema: it is checked here and never sent.
    QString mensagens;
    const QString schema = FPDFeOwner->GerarNomeArqSchema(Layout, TDUVoDFe::NumeroVersaoSchema(VersaoServico));
    // An empty DadosMsg stops the test before Validar runs. mensagens is then empty too, and the
    // generator's alerts supply the error text.
    if (DadosMsg.isEmpty() ||
        !FPDFeOwner->SSL.Validar(DadosMsg, schema, mensagens, &pedido.Gerador.DescricaoDosCampos))
        throw EDUVoNFeException(QString::fromUtf8("Falha na validação dos dados da inutilização:\r\n") +
                                (mensagens.isEmpty() ? pedido.Gerador.ListaDeAlertas.join(QStringLiteral("\r\n"))
                                                     : mensagens));
    // Assigned only once the request is valid. PrefixoArquivo reads ID, so this must come before
    // the search for a kept request.
    ID = pedido.ID;
    if (ReenviarPedidoPendente) {
        // On a resend the kept text goes out exactly as first signed, in place of the new one. If
        // nothing is kept for this Id, the new request is sent.
        const QString kept = RegistroPendentes(*FPDFeOwnerNFe).pedidoInutilizacao(PrefixoArquivo());
        if (!kept.isEmpty())
            DadosMsg = kept;
    }
}

// True when a request with this Id is kept and its text differs from DadosMsg, for instance
// through another reason. An empty Id gives false, as does a resend, where DefinirDadosMsg has
// copied the kept text.
bool TNFeInutilizacao::TemOutroPedidoPendente() const {
    const QString id = core::somenteNumero(ID.trimmed());
    const QString kept = id.isEmpty() ? QString() : RegistroPendentes(*FPDFeOwnerNFe).pedidoInutilizacao(id);
    return !kept.isEmpty() && kept != DadosMsg;
}

void TNFeInutilizacao::TransmitirEnvelope() {
    // The first request of an Id is kept before it leaves; a later one with the same Id never replaces it.
    RegistroPendentes pendentes(*FPDFeOwnerNFe);
    // Read before registering; after it, the answer would be true for a first request as well.
    // TratarResposta needs the difference to judge a 206.
    PedidoJaEnviado = !pendentes.pedidoInutilizacao(PrefixoArquivo()).isEmpty();
    if (!PedidoJaEnviado)
        pendentes.registrarInutilizacao(PrefixoArquivo(), DadosMsg);
    // Sending comes last, so a request whose answer is lost is already on record.
    TNFeWebService::TransmitirEnvelope();
}

// Besides what the base class writes, saves the bare message under the digits of the Id, as in
// <digits>-ped-inu.xml, in the disablement folder.
void TNFeInutilizacao::GravarRequisicao() {
    TNFeWebService::GravarRequisicao();
    if (FPConfiguracoes->Geral.Salvar)
        FPDFeOwner->Gravar(PrefixoArquivo() + u'-' + ArqEnv + QStringLiteral(".xml"), DadosMsg, false,
                           PastaInutilizacao());
}

void TNFeInutilizacao::GravarRetorno() {
    TNFeWebService::GravarRetorno();
    // An empty answer writes no file.
    if (FPConfiguracoes->Geral.Salvar && !RetWS.isEmpty())
        FPDFeOwner->Gravar(PrefixoArquivo() + u'-' + ArqResp + QStringLiteral(".xml"), RetWS, false,
                           PastaInutilizacao());
}

// Copies the answer into the fields, joins request and answer when the disablement is registered,
// and last decides whether the kept request can be dropped.
bool TNFeInutilizacao::TratarResposta() {
    TRetInutNFe ret;
    ret.Leitor.Arquivo = LerRetorno({QStringLiteral("nfeInutilizacaoNF2Result"),
                                     QStringLiteral("nfeInutilizacaoNFResult"), QStringLiteral("nfeResultMsg")});
    ret.LerXml();
    versao = ret.versao;
    TpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    Protocolo = ret.nProt;
    Msg = xMotivo;
    // 563 (a request already answered) also carries the registered disablement: it is kept as well.
    if (cStat == 102 || cStat == 563) {
        // Joins the message that was sent, which on a resend is the kept one, with its answer
        // under a single XML declaration.
        XML_ProcInutNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"") +
                          VersaoServico + QStringLiteral("\" xmlns=\"") + kNamespaceNFe + QStringLiteral("\">") +
                          DadosMsg + RetWS + QStringLiteral("</ProcInutNFe>");
        const QString pasta = PastaInutilizacao();
        // Set even when Arquivos.Salvar is off, so a filled NomeArquivo does not prove that the
        // file exists.
        NomeArquivo = QDir::cleanPath(pasta) + u'/' + PrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        if (FPConfiguracoes->Arquivos.Salvar)
            FPDFeOwner->Gravar(PrefixoArquivo() + QStringLiteral("-procInutNFe.xml"), XML_ProcInutNFe, false, pasta);
    }
    // 256: the range is disabled already, maybe by the kept request whose answer was lost; it stays kept for
    // the driver to send again, as does a 206 to a request already sent (its proof is still to come). Any other
    // answer settles it.
    if (cStat != 256 && !(cStat == 206 && PedidoJaEnviado))
        RegistroPendentes(*FPDFeOwnerNFe).removerInutilizacao(PrefixoArquivo());
    // A 563 also fills XML_ProcInutNFe but still returns false; callers that accept it must look
    // at cStat.
    return cStat == 102;
}

QString TNFeInutilizacao::TextoLog() {
    return QString::fromUtf8("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 "
                             "\r\nStatus Descrição: %5 \r\nUF: %6 \r\nRecebimento: %7 \r\n")
        .arg(versao, TpAmb == taProducao ? QStringLiteral("1") : QStringLiteral("2"), verAplic,
             QString::number(cStat), xMotivo, SiglaUFDoCodigo(cUF), textoDataHora(dhRecbto));
}

// The digits of the Id serve both as file name prefix and as key of the pending requests. Changing
// this form would make requests already kept impossible to find. It is empty while ID is empty.
QString TNFeInutilizacao::PrefixoArquivo() { return core::somenteNumero(ID.trimmed()); }

// ---- TNFeConsultaCadastro ----

TNFeConsultaCadastro::TNFeConsultaCadastro(TDUVoNFe* AOwner) : TNFeWebService(AOwner) { Clear(); }

// The state and the document to query are not reset here; only results and service constants are.
void TNFeConsultaCadastro::Clear() {
    TNFeWebService::Clear();
    Status = stNFeCadastro;
    Layout = LayNfeCadastro;
    ArqEnv = QStringLiteral("ped-cad");
    ArqResp = QStringLiteral("cad");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    cStat = 0;
    DhCons = {};
    if (FPConfiguracoes)
        cUF = FPConfiguracoes->WebServices.UFCodigo;
    // Replaces the whole result, so references to the former object are no longer valid.
    retConsCad_ = std::make_unique<TRetConsCad>();
}

// The three setters keep at most one of IE, CNPJ and CPF filled: a value that is not empty clears
// the other two. An empty value clears only its own field, so setCNPJ("") after setIE("123")
// leaves the IE in place.
void TNFeConsultaCadastro::setIE(const QString& valor) {
    ie_ = valor;
    if (!valor.isEmpty()) {
        cnpj_.clear();
        cpf_.clear();
    }
}

void TNFeConsultaCadastro::setCNPJ(const QString& valor) {
    cnpj_ = valor;
    if (!valor.isEmpty()) {
        ie_.clear();
        cpf_.clear();
    }
}

void TNFeConsultaCadastro::setCPF(const QString& valor) {
    cpf_ = valor;
    if (!valor.isEmpty()) {
        ie_.clear();
        cnpj_.clear();
    }
}

// Compared in upper case, so "mt" counts too. The body element and the message wrapping both
// depend on this test and must agree.
bool TNFeConsultaCadastro::consultaMT() const { return UF.toUpper() == QStringLiteral("MT"); }

void TNFeConsultaCadastro::PrepararServico() {
    TNFeWebService::PrepararServico();
    // Saved even when the element will not change, so EncerrarServico can restore it without a
    // test.
    FOldBodyElement = BodyElement;
    if (FPConfiguracoes->Geral.VersaoDF == ve400 && !consultaMT())
        BodyElement = QStringLiteral("consultaCadastro");
}

// Undoes the change made by PrepararServico; otherwise consultaCadastro would stay as the body
// element for the next query.
void TNFeConsultaCadastro::EncerrarServico() {
    TNFeWebService::EncerrarServico();
    BodyElement = FOldBodyElement;
}

void TNFeConsultaCadastro::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = VersaoDFToDbl(FPConfiguracoes->Geral.VersaoDF);
    // The default is stored in UF itself, because the message and the SOAP header read it later.
    if (UF.isEmpty())
        UF = FPConfiguracoes->WebServices.UF();
    // The lookup uses the state being queried, which may differ from the configured one.
    FPDFeOwnerNFe->LerServicoDeParams(FPDFeOwnerNFe->GetNomeModeloDFe(), UF, FPConfiguracoes->WebServices.Ambiente,
                                      LayOutToServico(Layout), versao, URL, Servico, SoapAction);
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
}

// Takes the version 4 names when the helper accepts the configured version; otherwise service and
// action are the same CadConsultaCadastro2 name.
void TNFeConsultaCadastro::DefinirServicoEAction() {
    if (DefinirServicoVersao4(FPConfiguracoes->Geral.VersaoDF, QStringLiteral("CadConsultaCadastro4"),
                              QStringLiteral("consultaCadastro")))
        return;
    Servico = RaizNamespaceServico() + QStringLiteral("CadConsultaCadastro2");
    SoapAction = Servico;
}

void TNFeConsultaCadastro::DefinirDadosMsg() {
    TConsCad pedido;
    pedido.UF = UF;
    pedido.IE = ie_;
    pedido.CNPJ = cnpj_;
    pedido.CPF = cpf_;
    // MT gets the version found by the lookup; every other state gets a fixed 2.00, even when the
    // service itself is version 4.
    pedido.Versao = consultaMT() ? VersaoServico : QStringLiteral("2.00");
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
    // Outside MT the body element is consultaCadastro, which carries the message inside its own nfeDadosMsg.
    if (FPConfiguracoes->Geral.VersaoDF == ve400 && !consultaMT())
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

// Sends the code of the queried state, not the configured one: SP gives <cUF>35</cUF>.
QString TNFeConsultaCadastro::ConteudoUFSoap() {
    return QStringLiteral("<cUF>") + QString::number(CodigoUFDaSigla(UF)) + QStringLiteral("</cUF>");
}

bool TNFeConsultaCadastro::TratarResposta() {
    auto& r = *retConsCad_;
    // The result element has a different name from one service to another, so each known name is
    // offered.
    r.Leitor.Arquivo = LerRetorno({QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
                                   QStringLiteral("consultaCadastro4Result")});
    r.LerXML();
    versao = r.versao;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    DhCons = r.dhCons;
    // Overwrites the configured state code that Clear had put here with the one in the answer.
    cUF = r.cUF;
    Msg = xMotivo;
    // Just 111 and 112 count as success; for any other status the reason is in Msg.
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::TextoLog() {
    const auto& r = *retConsCad_;
    return QString::fromUtf8("Versão Layout: %1 \r\nVersão Aplicativo: %2 \r\nStatus Código: %3 \r\nStatus Descrição: "
                             "%4 \r\nUF: %5 \r\nConsulta: %6 \r\n")
        .arg(r.versao, r.verAplic, QString::number(r.cStat), r.xMotivo, SiglaUFDoCodigo(r.cUF), textoDataHora(r.dhCons));
}

}  // namespace nfe
