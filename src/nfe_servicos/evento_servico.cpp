// The event service (envEvento / retEnvEvento).
#include "nfe_servicos/evento_servico.h"

#include "nfe/certificado.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "nfe/uf.h"
#include "core/texto.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices_recepcao.h"

#include <QRegularExpression>

namespace nfe {

namespace {

// Registrations: 135 registered, 136 registered without linking to the note, 155 cancellation out of term.
bool eventoRegistrado(int cStat) { return cStat == 135 || cStat == 136 || cStat == 155; }

// The event was registered before: the answer to an earlier send of it was lost.
constexpr int kDuplicidadeDeEvento = 573;

// Every element `nome` (with its tags) in order.
QStringList elementos(const QString& texto, const QString& nome) {
    QStringList r;
    // The character after the name must be a blank or ">", so searching for "evento" does not stop
    // at a longer name beginning the same way. The lazy ".*?" ends at the nearest closing tag,
    // which keeps neighbouring elements apart, and the dot option lets an element span lines.
    const QRegularExpression re(QStringLiteral("<") + nome + QStringLiteral("[\\s>].*?</") + nome + u'>',
                                QRegularExpression::DotMatchesEverythingOption);
    auto it = re.globalMatch(texto);
    while (it.hasNext())
        r << it.next().captured(0);
    return r;
}

// An index outside the list gives an empty string, so a piece absent from the sent or returned
// text leaves a gap in the assembled XML rather than an access out of range.
QString elemento(const QStringList& lista, int i) { return i >= 0 && i < lista.size() ? lista[i] : QString(); }

// The schema an event kind is validated against, and the detail fields the request takes from it.
TSchemaNFe schemaDoTipo(TpcnTpEvento t) {
    // A kind without a case gives schErro, which DefinirDadosMsg takes as "no schema". A new event
    // kind needs a case here and, if it has detail fields, one in copiarDetalhe.
    switch (t) {
    case teCCe: return schEnvCCe;
    case teCancelamento: return schcancNFe;
    case teManifDestConfirmacao: return schManifDestConfirmacao;
    case teManifDestCiencia: return schManifDestCiencia;
    case teManifDestDesconhecimento: return schManifDestDesconhecimento;
    case teManifDestOperNaoRealizada: return schManifDestOperNaoRealizada;
    case teEPECNFe: return schEnvEPEC;
    case tePedProrrog1: return schPedProrrog1;
    case tePedProrrog2: return schPedProrrog2;
    case teCanPedProrrog1: return schCanPedProrrog1;
    case teCanPedProrrog2: return schCanPedProrrog2;
    case teCancSubst: return schCancSubst;
    default: return schErro;
    }
}

void copiarDetalhe(const TDetEvento& de, TDetEvento& para, TpcnTpEvento t) {
    // Only the fields listed for the kind reach the request; others filled in by the caller are
    // left behind. Kinds without detail fields to copy, such as teManifDestConfirmacao, end in the
    // default.
    switch (t) {
    case teCCe:
        para.xCorrecao = de.xCorrecao;
        para.setxCondUso(de.xCondUso());
        break;
    case teCancelamento:
        para.nProt = de.nProt;
        para.xJust = de.xJust;
        break;
    case teManifDestOperNaoRealizada: para.xJust = de.xJust; break;
    case teEPECNFe:
        para.cOrgaoAutor = de.cOrgaoAutor;
        para.tpAutor = de.tpAutor;
        para.verAplic = de.verAplic;
        para.dhEmi = de.dhEmi;
        para.tpNF = de.tpNF;
        para.IE = de.IE;
        para.dest = de.dest;
        para.vNF = de.vNF;
        para.vICMS = de.vICMS;
        para.vST = de.vST;
        break;
    case tePedProrrog1:
    case tePedProrrog2:
        para.nProt = de.nProt;
        para.itemPedido = de.itemPedido;
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        para.idPedidoCancelado = de.idPedidoCancelado;
        para.nProt = de.nProt;
        break;
    case teCancSubst:
        para.cOrgaoAutor = de.cOrgaoAutor;
        para.tpAutor = de.tpAutor;
        para.verAplic = de.verAplic;
        para.nProt = de.nProt;
        para.xJust = de.xJust;
        para.chNFeRef = de.chNFeRef;
        break;
    default: break;
    }
}

// The events of an envEvento text, each from "<evento " to its "</evento>".
QStringList eventosDoTexto(const QString& texto) {
    QStringList r;
    QString T = texto;
    const QString fim = QStringLiteral("</evento>");
    // Cuts one event off the front on each turn, so the text must begin at the first event for the
    // pieces to be clean. Whatever follows the last closing tag is dropped.
    while (!T.isEmpty() && T.contains(fim)) {
        const qsizetype p = T.indexOf(fim) + fim.size();
        r << T.left(p);
        T = T.mid(p);
    }
    return r;
}

}  // namespace

TNFeEnvEvento::TNFeEnvEvento(TDUVoNFe* AOwner, TEventoNFe& AEvento) : TNFeWebService(AOwner), FEvento(AEvento) {
    Clear();
}

// Resets the state of the service between runs. The configuration is tested because this also runs
// from the constructor. The empty answer object created at the end lets TextoLog read it before an
// answer has arrived.
void TNFeEnvEvento::Clear() {
    TNFeWebService::Clear();
    Status = stNFeEvento;
    Layout = LayNFeEvento;
    ArqEnv = QStringLiteral("ped-eve");
    ArqResp = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    FCNPJ.clear();
    OutrosRegistrados.clear();
    if (FPConfiguracoes)
        TpAmb = FPConfiguracoes->WebServices.Ambiente;
    eventoRetorno_ = std::make_unique<TRetEventoNFe>();
}

// The first event's kind names the folder for the whole batch, together with the CNPJ and the
// current date. An empty batch falls back to teNaoMapeado.
QString TNFeEnvEvento::PastaEvento(const QString& CNPJ) {
    const TpcnTpEvento tipo = FEvento.Evento.Count() > 0 ? FEvento.Evento.Items(0).InfEvento.tpEvento : teNaoMapeado;
    return FPConfiguracoes->Arquivos.GetPathEvento(tipo, CNPJ, DataHora::de(Agora()));
}

// Chooses the service address from the first event alone: its CNPJ, environment, note model and
// state hold for the whole batch. Events of different environments or states therefore do not
// belong in one batch.
void TNFeEnvEvento::DefinirURL() {
    if (FEvento.Evento.Count() == 0)
        throw EDUVoDFeException(QStringLiteral("Nenhum Evento adicionado ao Lote"));
    // Set again on each run, because the switch below may have changed it for an earlier batch.
    Layout = LayNFeEvento;
    double versao = VersaoDFToDbl(FPConfiguracoes->Geral.VersaoDF);
    const TInfEvento& primeiro = FEvento.Evento.Items(0).InfEvento;
    FCNPJ = primeiro.CNPJ;
    TpAmb = primeiro.tpAmb;

    const QString modelo = ModeloDaChave(primeiro.chNFe);
    const QString prefixo = modelo == QStringLiteral("65") ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    // The two SVC contingency forms go ahead of the state. Otherwise the place comes from the
    // state code inside the note's key, not from the configured state, so an event follows its
    // note.
    QString lugar;
    if (FPConfiguracoes->Geral.FormaEmissao == teSVCAN)
        lugar = QStringLiteral("SVC-AN");
    else if (FPConfiguracoes->Geral.FormaEmissao == teSVCRS)
        lugar = QStringLiteral("SVC-RS");
    else
        lugar = UFDoCodigoIBGE(CodigoUFDaChave(primeiro.chNFe));

    // The listed kinds keep the place found above. The rest go to the national environment, save
    // an EPEC of an NFC-e under state code 35, which changes the layout but stays with the place
    // already chosen.
    switch (primeiro.tpEvento) {
    case teCCe:
    case teCancelamento:
    case tePedProrrog1:
    case tePedProrrog2:
    case teCanPedProrrog1:
    case teCanPedProrrog2:
    case teCancSubst: break;
    default:
        if (primeiro.tpEvento == teEPECNFe && FPConfiguracoes->WebServices.UFCodigo == 35 &&
            FPConfiguracoes->Geral.ModeloDF == moNFCe) {
            Layout = LayNFCeEPEC;
        } else {
            // Manifestations and EPEC go to the national environment whatever the note's state.
            Layout = LayNFeEventoAN;
            lugar = QStringLiteral("AN");
        }
    }

    // Cleared before the lookup, so an address of an earlier batch cannot remain in use if the
    // table fills nothing in.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FPDFeOwnerNFe->LerServicoDeParams(prefixo, lugar, TpAmb, LayOutToServico(Layout), versao, URL, Servico,
                                      SoapAction);
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
}

// The version 4 names are tried first and end the method when they apply. For earlier versions the
// service and the action are the same text.
void TNFeEnvEvento::DefinirServicoEAction() {
    if (DefinirServicoVersao4(FPConfiguracoes->Geral.VersaoDF, QStringLiteral("NFeRecepcaoEvento4"),
                              QStringLiteral("nfeRecepcaoEvento")))
        return;
    Servico = RaizNamespaceServico() + QStringLiteral("RecepcaoEvento");
    SoapAction = Servico;
}

// Builds the batch in a separate request object, generates its XML, signs each event, puts the
// envelope back and validates twice: the whole batch, then each event's detail. An exception
// leaves the method at the first failure. DefinirURL must have run, since Layout, TpAmb and
// VersaoServico come from it.
void TNFeEnvEvento::DefinirDadosMsg() {
    // The address table versions the web service (4.00); the event messages have a layout of their own
    // (1.00), the one of the schema the batch is checked against.
    double versaoMsg = TDUVoDFe::NumeroVersaoSchema(VersaoServico);
    const QString arquivoLote = FPDFeOwner->LocalizarArquivoSchema(SchemaNFeToStr(LayOutToSchema(Layout)), versaoMsg);
    // Taken after the schema lookup, so the version written into the messages is the message
    // layout's and not the service's.
    versaoMensagem_ = TDUVoDFe::TextoVersaoSchema(versaoMsg);

    TEventoNFe pedido;
    pedido.idLote = idLote;
    pedido.Versao = versaoMensagem_;
    // One schema serves the detail of the whole batch, the one of the last event with a mapped
    // kind, so the events of a batch are expected to be of one kind.
    TSchemaNFe schema = schErro;
    for (int i = 0; i < FEvento.Evento.Count(); ++i) {
        const TInfEvento& de = FEvento.Evento.Items(i).InfEvento;
        TInfEvento& para = pedido.Evento.New().InfEvento;
        // The batch's environment replaces the one in each event, which keeps the envelope address
        // and the events in agreement.
        para.tpAmb = TpAmb;
        para.CNPJ = de.CNPJ;
        para.setcOrgao(de.cOrgao());
        para.chNFe = de.chNFe;
        para.dhEvento = de.dhEvento;
        para.tpEvento = de.tpEvento;
        para.nSeqEvento = de.nSeqEvento;
        para.versaoEvento = de.versaoEvento;
        copiarDetalhe(de.detEvento, para.detEvento, de.tpEvento);
        if (schemaDoTipo(de.tpEvento) != schErro)
            schema = schemaDoTipo(de.tpEvento);
    }
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    const QString G = pedido.Gerador.ArquivoFormatoXML;

    // The generated XML is split into the opening of the envelope and the events, and the closing
    // tag is cut off. Each event has a signature of its own, so it must be signed as a separate
    // text before the envelope is closed round it again.
    const qsizetype inicio = G.indexOf(QStringLiteral("<evento "));
    const QString cabecalho = inicio < 0 ? G : G.left(inicio);
    QString eventos = inicio < 0 ? QString() : G.mid(inicio);
    const qsizetype fim = eventos.lastIndexOf(QStringLiteral("</envEvento>"));
    if (fim >= 0)
        eventos.truncate(fim);

    QString assinados;
    // AssinarDadosMsg leaves the signed event in DadosMsg, so each result is collected before the
    // next turn overwrites it. The variable eventos keeps the unsigned texts for the detail check
    // below.
    for (const QString& ev : eventosDoTexto(eventos)) {
        AssinarDadosMsg(ev, QStringLiteral("evento"), QStringLiteral("infEvento"),
                        QStringLiteral("Falha ao assinar o Envio de Evento "));
        assinados += DadosMsg;
    }
    // An XML declaration has to stay at the very start of a document. If the signed text has one,
    // the envelope's opening goes right after its "?>", hence the 2; otherwise it goes in front.
    const qsizetype decl = assinados.indexOf(QStringLiteral("?>"));
    if (decl >= 0)
        DadosMsg = assinados.left(decl + 2) + cabecalho + assinados.mid(decl + 2) + QStringLiteral("</envEvento>");
    else
        DadosMsg = cabecalho + assinados + QStringLiteral("</envEvento>");

    Msg.clear();
    const bool valido = FPDFeOwner->SSL.Validar(DadosMsg, arquivoLote, Msg, &pedido.Gerador.DescricaoDosCampos);
    // A batch without a mapped kind is refused even if it passes the schema of the envelope. The
    // text of its own is used just when the validator left no message.
    if (!valido || schema == schErro) {
        if (schema == schErro && Msg.isEmpty())
            Msg = QStringLiteral("Schema do Evento não foi definido");
        throw EDUVoDFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + Msg);
    }

    const QString arquivoDetalhe = FPDFeOwnerNFe->GerarNomeArqSchemaEvento(schema, versaoMsg);
    static const QRegularExpression detalhe(QStringLiteral("<detEvento[^>]*>(.*)</detEvento>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // The detail is cut out and wrapped in a new detEvento with version and namespace, because on
    // its own it no longer inherits the namespace from the envelope.
    for (const QString& ev : eventosDoTexto(eventos)) {
        const QString D = detalhe.match(ev).captured(1);
        const QString det = QStringLiteral("<detEvento versao=\"") + versaoMensagem_ + QStringLiteral("\" xmlns=\"") +
                            kNamespaceNFe + QStringLiteral("\">") + D + QStringLiteral("</detEvento>");
        Msg.clear();
        if (!FPDFeOwner->SSL.Validar(det, arquivoDetalhe, Msg))
            throw EDUVoDFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + Msg);
    }

    // The ids were generated in the request object, not in the caller's events. They are copied
    // back because GravarProcessado names its file from the id.
    for (int i = 0; i < FEvento.Evento.Count() && i < pedido.Evento.Count(); ++i)
        FEvento.Evento.Items(i).InfEvento.id = pedido.Evento.Items(i).InfEvento.id;
}

// Reads the answer, gives each event its own result and builds the processed XML for the
// registered ones. It returns true only when all events of the batch are registered; otherwise Msg
// holds the refusals, or the batch's reason if the batch itself was not processed.
bool TNFeEnvEvento::TratarResposta() {
    FEvento.idLote = idLote;
    eventoRetorno_ = std::make_unique<TRetEventoNFe>();
    TRetEventoNFe& ret = *eventoRetorno_;
    ret.Leitor.Arquivo = LerRetorno({QStringLiteral("nfeRecepcaoEventoResult"),
                                     QStringLiteral("nfeRecepcaoEventoNFResult"), QStringLiteral("nfeResultMsg")});
    ret.XML = ret.Leitor.Arquivo;
    ret.LerXml();
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    Msg = xMotivo;
    TpAmb = ret.tpAmb;
    // 128 says that the batch was processed. With another code there are no results per event to
    // hand out, and Msg already holds the reason.
    if (cStat != 128)
        return false;

    // The four lists are cut from the signed message in sending order, so position i means the
    // same event in each of them and in FEvento. infRetorno follows the answer instead and is read
    // with j.
    const QStringList infEnviados = elementos(DadosMsg, QStringLiteral("infEvento"));
    const QStringList signedInfo = elementos(DadosMsg, QStringLiteral("SignedInfo"));
    const QStringList signatureValue = elementos(DadosMsg, QStringLiteral("SignatureValue"));
    const QStringList keyInfo = elementos(DadosMsg, QStringLiteral("KeyInfo"));
    const QStringList infRetorno = elementos(RetWS, QStringLiteral("infEvento"));
    const QString V = versaoMensagem_;
    // Marks the answers already handed out, so that one registration cannot serve two events of
    // the same note.
    std::vector<bool> usada(static_cast<std::size_t>(ret.retEvento.Count()), false);

    for (int i = 0; i < FEvento.Evento.Count(); ++i) {
        auto& item = FEvento.Evento.Items(i);
        const TInfEvento& ev = item.InfEvento;
        TRetInfEvento& res = item.RetInfEvento;
        // An event the answer does not name keeps no earlier run's result.
        res = TRetInfEvento();
        // Two events of one note in one batch each take their own registration: key, kind and sequence
        // first, the key alone only when the authority left those out.
        int j = -1;
        // Takes the first free answer that fits. If sequences 1 and 2 of one key were sent and
        // come back as 2 and 1, event 0 takes answer 1 and event 1 takes answer 0.
        const auto procurar = [&](bool completo) {
            for (int k = 0; k < ret.retEvento.Count() && j < 0; ++k) {
                const TRetInfEvento& r = ret.retEvento.Items(k).RetInfEvento;
                if (usada[static_cast<std::size_t>(k)] || r.chNFe != ev.chNFe)
                    continue;
                if (completo && (r.tpEvento != ev.tpEvento || r.nSeqEvento != ev.nSeqEvento))
                    continue;
                j = k;
            }
        };
        procurar(true);
        if (j < 0)
            procurar(false);
        // The blank result set above stays, and EventosNaoRegistrados reports its zero status as
        // an event without an answer.
        if (j < 0)
            continue;
        usada[static_cast<std::size_t>(j)] = true;
        TRetInfEvento& reg = ret.retEvento.Items(j).RetInfEvento;
        res.tpAmb = reg.tpAmb;
        res.nProt = reg.nProt;
        res.dhRegEvento = reg.dhRegEvento;
        res.cStat = reg.cStat;
        res.xMotivo = reg.xMotivo;

        if (eventoRegistrado(reg.cStat)) {
            // The proof joins the sent and returned pieces as text, without generating them again:
            // the signature covers the content of infEvento, and a changed value there would no
            // longer match it.
            const QString X =
                QStringLiteral("<procEventoNFe versao=\"") + V + QStringLiteral("\" xmlns=\"") + kNamespaceNFe +
                QStringLiteral("\"><evento versao=\"") + V + QStringLiteral("\">") + elemento(infEnviados, i) +
                QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") + elemento(signedInfo, i) +
                elemento(signatureValue, i) + elemento(keyInfo, i) + QStringLiteral("</Signature></evento>") +
                QStringLiteral("<retEvento versao=\"") + V + QStringLiteral("\">") + elemento(infRetorno, j) +
                QStringLiteral("</retEvento></procEventoNFe>");
            // GravarProcessado fills the XML and the file name in res, so the copies into the
            // answer object have to come after it.
            GravarProcessado(item, X);
            reg.XML = res.XML;
            reg.NomeArquivo = res.NomeArquivo;
        }
    }
    // The batch being processed says nothing of each event: only a registration makes an event done.
    const QString recusas = EventosNaoRegistrados();
    if (recusas.isEmpty())
        return true;
    Msg = recusas;
    return false;
}

// Keeps the processed XML in memory in any case, but writes a file only when saving is switched
// on. An empty NomeArquivo therefore means that no file was asked for.
void TNFeEnvEvento::GravarProcessado(TInfEventoCollectionItem& item, const QString& X) {
    TRetInfEvento& res = item.RetInfEvento;
    res.XML = X;
    res.NomeArquivo.clear();
    if (!FPConfiguracoes->Arquivos.Salvar)
        return;
    const QString nome = core::somenteNumero(item.InfEvento.id) + QStringLiteral("-procEventoNFe.xml");
    // The final slash is added when missing because the folder and the name are joined directly
    // for NomeArquivo.
    QString pasta = PastaEvento(item.InfEvento.CNPJ);
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    FPDFeOwner->Gravar(nome, X, false, pasta);
    res.NomeArquivo = pasta + nome;
}

// Gives one line for each event without a registration, built as status, hyphen and reason. An
// empty result means that none is pending, and TratarResposta relies on this for its return value.
QString TNFeEnvEvento::EventosNaoRegistrados() const {
    QStringList linhas;
    const int n = FEvento.Evento.Count();
    for (int i = 0; i < n; ++i) {
        const auto& item = FEvento.Evento.Items(i);
        const TRetInfEvento& r = item.RetInfEvento;
        if (eventoRegistrado(r.cStat))
            continue;
        QString linha = r.cStat > 0 ? QString::number(r.cStat) + u'-' + r.xMotivo
                                    : QString::fromUtf8("Evento sem resposta no retorno do lote");
        // In a batch of several events the kind, sequence and key go in front, since the reason
        // alone would not tell which event was refused.
        if (n > 1)
            linha = QStringLiteral("Evento %1 nº %2 da chave %3: ")
                        .arg(item.InfEvento.TipoEvento())
                        .arg(item.InfEvento.nSeqEvento)
                        .arg(item.InfEvento.chNFe) +
                    linha;
        linhas << linha;
    }
    return linhas.join(QStringLiteral("\r\n"));
}

namespace {

// The correction text an event's XML carries, its entities read back.
QString correcaoDoXml(const QString& xml) {
    // Gives an empty string when the XML has no correction text, as for other kinds of event.
    static const QRegularExpression re(QStringLiteral("<xCorrecao>(.*?)</xCorrecao>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(xml);
    if (!m.hasMatch())
        return QString();
    // The ampersand comes last on purpose. The text "&amp;lt;" stands for a literal "&lt;"; with
    // the ampersand replaced first, the next step would turn it into "<".
    return m.captured(1)
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Trims the ends and makes each run of blanks or line breaks one space, so "a  b " equals "a b"
// and a difference in spacing alone does not make two letters different.
QString semEspacosRepetidos(const QString& t) { return t.simplified(); }

}  // namespace

// Looks up the registration of each event refused as a duplicate by querying its note, and puts it
// in place of the refusal. It works on the results left by TratarResposta. True means that no
// duplicate is left open, also when there was none; events refused with other codes are skipped,
// so the return value says nothing of them.
bool TNFeEnvEvento::ResolverDuplicados(TNFeConsulta& consulta) {
    bool todos = true;
    OutrosRegistrados.clear();
    for (int i = 0; i < FEvento.Evento.Count(); ++i) {
        auto& item = FEvento.Evento.Items(i);
        const TInfEvento& ev = item.InfEvento;
        if (item.RetInfEvento.cStat != kDuplicidadeDeEvento)
            continue;
        consulta.setNFeChave(ev.chNFe);
        consulta.Executar();
        bool achou = false;
        for (int k = 0; k < consulta.procEventoNFe.Count() && !achou; ++k) {
            const TRetEventoNFe& proc = consulta.procEventoNFe.Items(k).RetEventoNFe;
            for (int j = 0; j < proc.retEvento.Count() && !achou; ++j) {
                const TRetInfEvento& r = proc.retEvento.Items(j).RetInfEvento;
                // Keys are compared by their digits, and kind and sequence must agree as well.
                // Event entries of the note that are not registrations are passed over.
                if (core::somenteNumero(r.chNFe) != core::somenteNumero(ev.chNFe) || r.tpEvento != ev.tpEvento ||
                    r.nSeqEvento != ev.nSeqEvento || !eventoRegistrado(r.cStat))
                    continue;
                // The answer was read with the NF-e namespace taken out; the proof carries it again.
                const QString inicio = QStringLiteral("<procEventoNFe");
                QString X = proc.XML.trimmed();
                if (!X.startsWith(inicio))
                    continue;
                // Goes in before the first ">", which closes the root's opening tag because the
                // text was just checked to start with it. With version 1.00, the tag keeps its
                // versao attribute and gains xmlns after it.
                X.insert(X.indexOf(u'>'), QStringLiteral(" xmlns=\"") + kNamespaceNFe + u'"');
                // A letter is the one sent only by its text: a second letter of another text that took the same
                // sequence meets the first one's registration, which is not its own.
                if (ev.tpEvento == teCCe) {
                    const QString registrada = correcaoDoXml(X);
                    if (semEspacosRepetidos(registrada) != semEspacosRepetidos(ev.detEvento.xCorrecao)) {
                        RegistradoComOutroConteudo o;
                        o.indice = i;
                        o.xCorrecao = registrada;
                        o.registro = r;
                        o.registro.XML = X;
                        OutrosRegistrados << o;
                        // Leaves only the inner loop: achou stays false, so the note's remaining
                        // events are still searched. If none fits, the item keeps its refusal and
                        // the method returns false, while OutrosRegistrados shows the text that
                        // was registered.
                        break;
                    }
                }
                achou = true;
                TRetInfEvento& res = item.RetInfEvento;
                res.tpAmb = r.tpAmb;
                res.nProt = r.nProt;
                res.dhRegEvento = r.dhRegEvento;
                res.cStat = r.cStat;
                res.xMotivo = r.xMotivo;
                // The file is written as for a first registration, so an event whose answer was
                // lost ends with the same kind of proof.
                GravarProcessado(item, X);
            }
        }
        // The search comes first and the result is joined afterwards, so one unresolved event does
        // not stop the others from being looked up.
        todos = todos && achou;
    }
    return todos;
}

// Two switches act separately: Geral.Salvar stores the bare message and WebServices.Salvar the
// SOAP envelope, whose "-soap" ending keeps both files apart. The folder needs the CNPJ that
// DefinirURL took from the first event.
void TNFeEnvEvento::GravarRequisicao() {
    if (ArqEnv.isEmpty())
        return;
    const QString P = PrefixoArquivo();
    if (FPConfiguracoes->Geral.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqEnv + QStringLiteral(".xml"), DadosMsg, false, PastaEvento(FCNPJ));
    if (FPConfiguracoes->WebServices.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap, false, PastaEvento(FCNPJ));
}

// Mirrors GravarRequisicao for the answer, with RetWS as the content and RetornoWS as the file
// with the "-soap" ending. An empty ArqResp turns both off.
void TNFeEnvEvento::GravarRetorno() {
    if (ArqResp.isEmpty())
        return;
    const QString P = PrefixoArquivo();
    if (FPConfiguracoes->Geral.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqResp + QStringLiteral(".xml"), RetWS, false, PastaEvento(FCNPJ));
    if (FPConfiguracoes->WebServices.Salvar)
        FPDFeOwner->Gravar(P + u'-' + ArqResp + QStringLiteral("-soap.xml"), RetornoWS, false, PastaEvento(FCNPJ));
}

QString TNFeEnvEvento::TextoLog() {
    const TRetEventoNFe& r = *eventoRetorno_;
    // The values go into one arg call, which replaces the markers together; in a chain of calls, a
    // "%" followed by a digit in the authority's text could be taken for a marker.
    QString t = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 "
                               "\r\nStatus Descrição: %5 \r\n")
                    .arg(r.versao, r.tpAmb == taProducao ? QStringLiteral("1") : QStringLiteral("2"), r.verAplic,
                         QString::number(r.cStat), r.xMotivo);
    if (r.retEvento.Count() > 0) {
        // Only the first event's registration time is logged, and a zero time leaves the label
        // with no value.
        const DataHora d = r.retEvento.Items(0).RetInfEvento.dhRegEvento;
        t += QStringLiteral("Recebimento: %1 \r\n")
                 .arg(d.milissegundos() == 0 ? QString() : d.momento().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    }
    return t;
}

// The exception is not used: whatever was thrown, the same general text is returned.
QString TNFeEnvEvento::TextoErro(const std::exception*) {
    return QStringLiteral("WebService Evento:\r\n- Inativo ou Inoperante tente novamente.");
}

}  // namespace nfe
