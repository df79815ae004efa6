// The event model and its messages: the request envEvento, the answers and processed events, the INI form.
#include "nfe/eventos.h"

#include "core/documentos.h"
#include "nfe/chave.h"
#include "nfe/conversao_nfe.h"
#include "nfe/documentos.h"
#include "nfe/formato_ini.h"
#include "nfe/fuso_horario.h"
#include "nfe/textos.h"
#include "nfe/uf.h"

#include <QFile>
#include <QFileInfo>

namespace nfe {

// Turns fiscal events into the envEvento request and reads them back from XML or INI text.
// GerarXML walks the Evento list, composes each Id, and leaves the author and the fields of each
// kind to helpers that write into the same Gerador. Reading XML goes through
// TRetEventoNFe::LerXml, whose result LerXMLFromString copies into a new entry of the list.
// Invalid values raise alerts while writing, and one alert is enough to make GerarXML return
// false. An event of unknown kind is refused when loaded as a request but kept, marked as
// unmapped, when it comes in an answer.
const QString kCondicaoUsoCCe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
    "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

namespace {

// Goes on envEvento and again on each evento, through the attribute text built in GerarXML.
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kConteudoInvalido = QString::fromUtf8("Conteúdo inválido");

// Keeps the characters 0 to 9 and drops the rest, other Unicode digits included: "NFe35" becomes
// "35", and a text without digits becomes empty.
QString digitos(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// The four answers a recipient can give to a note. escreverAutor needs them apart because their
// author is not the issuer named in the key.
bool ehManifestacao(TpcnTpEvento t) {
    return t == teManifDestConfirmacao || t == teManifDestCiencia || t == teManifDestDesconhecimento ||
           t == teManifDestOperNaoRealizada;
}

// One kind of event with its two texts: desc is what goes into the XML as descEvento, titulo is
// what DescricaoTipoEvento returns. Both are UTF-8 bytes and must be decoded as such.
struct Vocabulario {
    TpcnTpEvento tipo;
    // Part of the message itself, so a change of spelling here changes the XML that is sent. It is
    // kept without accents.
    const char* desc;
    const char* titulo;  // null: the same as desc
};

// A kind missing from this table gets an empty descEvento and the title "Não Definido". Several
// kinds may share a text, such as the two extension requests, so a kind cannot be found again from
// its description.
const Vocabulario kVocabulario[] = {
    {teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e"},
    {teCancSubst, "Cancelamento por substituicao", nullptr},
    {teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {teManifDestDesconhecimento, "Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
    {teEPECNFe, "EPEC", nullptr},
    {tePedProrrog1, "Pedido de Prorrogacao", nullptr},
    {tePedProrrog2, "Pedido de Prorrogacao", nullptr},
    {teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao", nullptr},
    {teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao", nullptr},
    {teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {teEPEC, "EPEC", nullptr},
    {teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
    {teRegistroCTe, "CT-e Autorizado para NF-e", nullptr},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado", nullptr},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID", nullptr},
    {teCTeCancelado, "CT-e Cancelado", nullptr},
    {teMDFeCancelado, "MDF-e Cancelado", nullptr},
    {teMDFeCancelado2, "MDF-e Cancelado", nullptr},
    {teVistoriaSuframa, "Vistoria SUFRAMA", nullptr},
    {teEventoFiscoPP1, "Evento Fisco", nullptr},
    {teEventoFiscoPP2, "Evento Fisco", nullptr},
    {teEventoFiscoCPP1, "Evento Fisco", nullptr},
    {teEventoFiscoCPP2, "Evento Fisco", nullptr},
    {teRegistroPassagemNFe, "Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA", nullptr},
    {teCTeAutorizado, "CT-e Autorizado", nullptr},
    {teMDFeAutorizado, "MDF-e Autorizado", nullptr},
    {teMDFeAutorizado2, "MDF-e Autorizado", nullptr},
};

// Searches row by row and returns a pointer into the constant table, which stays valid while the
// program runs. It is null for a kind not listed, and callers must test for that.
const Vocabulario* vocabulario(TpcnTpEvento t) {
    for (const auto& v : kVocabulario)
        if (v.tipo == t)
            return &v;
    return nullptr;
}

// The lenient conversion: an unknown code becomes teNaoMapeado without an exception. Answers are
// read with it.
TpcnTpEvento tipoDoCodigo(const QString& codigo) {
    bool ok = false;
    const TpcnTpEvento t = StrToTpEventoNFe(ok, codigo);
    return ok ? t : teNaoMapeado;
}

// An event of a kind this program does not know cannot be written back: its request would carry no valid code.
TpcnTpEvento tipoConhecido(const QString& codigo) {
    const TpcnTpEvento t = tipoDoCodigo(codigo);
    // LerXml catches this and returns false, while LerFromIni lets it through to its caller.
    if (t == teNaoMapeado)
        throw EventoException(QString::fromUtf8("Tipo de evento desconhecido: \"%1\"").arg(codigo));
    return t;
}

// A missing or unreadable code counts as production, not as an error.
TpcnTipoAmbiente ambienteDe(const QString& s) {
    bool ok = false;
    const TpcnTipoAmbiente a = StrToTipoAmbiente(ok, s);
    return ok ? a : taProducao;
}

}  // namespace

// The clock time is not converted: the offset of the state is only appended, so momento must
// already be local time there. The moment is also passed to the offset lookup, because a state's
// offset can depend on the date.
QString DataHoraComFusoDaUF(const DataHora& momento, int cUF) {
    return DataHoraISO(momento) + FusoHorarioDaUF(SiglaUFDoCodigo(cUF), momento);
}

// ---- TInfEvento ----

int TInfEvento::cOrgao() const {
    // Zero means not set. A body set explicitly wins over the one derived from the key.
    if (cOrgao_ != 0)
        return cOrgao_;
    bool ok = false;
    // An access key begins with the state code, so a key starting with 35 gives 35. An empty key,
    // or one with letters in front, fails the conversion and gives 0.
    const int uf = chNFe.left(2).toInt(&ok);
    return ok ? uf : 0;
}

// Empty for a kind without a row in the table; it does not throw.
QString TInfEvento::DescEvento() const {
    const Vocabulario* v = vocabulario(tpEvento);
    return v ? QString::fromUtf8(v->desc) : QString();
}

// A kind without a code gives an empty text instead of an exception. GerarXML then finds a code
// that is not six characters long and raises an alert, and the request is still written to its
// end.
QString TInfEvento::TipoEvento() const {
    try {
        return TpEventoToStr(tpEvento);
    } catch (const std::exception&) {
        return {};
    }
}

// Falls back to the XML text where there is no separate title: teEPECNFe gives "EPEC", while teCCe
// gives "CARTA DE CORREÇÃO ELETRÔNICA".
QString TInfEvento::DescricaoTipoEvento(TpcnTpEvento tipo) {
    const Vocabulario* v = vocabulario(tipo);
    if (!v)
        return QString::fromUtf8("Não Definido");
    return QString::fromUtf8(v->titulo ? v->titulo : v->desc);
}

// ---- TEventoNFe: the request ----

namespace {

// The author: the event's CNPJ or CPF, else the issuer's CNPJ in the key. A key of the CPF issuers' series
// carries the CPF in the CNPJ's place; the recipient's manifestations are always by the recipient's own CNPJ.
void escreverAutor(TGerador& G, const TInfEvento& ev) {
    QString doc = core::caracteresCnpj(ev.CNPJ);
    const QString chave = digitos(ev.chNFe);
    // In the 44-digit key, two digits of state and four of year and month come first, so the
    // issuer's 14 digits start at index 6.
    if (doc.isEmpty())
        doc = chave.mid(6, 14);
    // After the issuer come two digits of model, which puts the three of the series at index 22. A
    // key that is too short gives 0, outside the range tested next.
    const int serie = chave.mid(22, 3).toInt();
    // An 11-digit CPF fills the 14 places with three zeros in front, so dropping the first three
    // leaves it whole. This applies to a 14-digit number given in the event as well as to one
    // taken from the key.
    if (doc.size() == 14 && TextoNumerico(doc) && serie >= 920 && serie <= 969 && !ehManifestacao(ev.tpEvento))
        doc = doc.mid(3, 11);
    // The length alone chooses between the two tags, after any shortening above.
    if (doc.size() == 11) {
        G.wCampo(tcStr, QStringLiteral("HP11"), QStringLiteral("CPF"), 11, 11, 1, doc, QStringLiteral("CPF"));
        // The number is written first and judged afterwards, so the alert does not remove it from
        // the XML.
        if (!TextoNumerico(doc) || !CPFValido(doc))
            G.wAlerta(QStringLiteral("HP11"), QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    } else if (doc.size() == 14) {
        G.wCampo(tcStr, QStringLiteral("HP10"), QStringLiteral("CNPJ"), 14, 14, 1, doc, QStringLiteral("CNPJ(MF)"));
        // The layout's CNPJ is numeric: one with letters is refused whole, never cut to its digits.
        if (!TextoNumerico(doc) || !CNPJValido(doc))
            G.wAlerta(QStringLiteral("HP10"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
    }
}

// Writes one identification of the recipient: foreign id, CPF or CNPJ. The foreign one is tried
// first and ends the method, so a CPF or CNPJ filled in beside it is ignored.
void escreverDocumentoDest(TGerador& G, const TDestinatario& d) {
    if (!d.idEstrangeiro.isEmpty() || d.UF == QStringLiteral("EX")) {
        // Required here, so a recipient in state EX is sent down this path even when the foreign
        // id is still blank.
        G.wCampo(tcStr, QStringLiteral("P30"), QStringLiteral("idEstrangeiro"), 5, 20, 1, d.idEstrangeiro);
        return;
    }
    const QString doc = core::caracteresCnpj(d.CNPJCPF);
    if (doc.size() == 11) {
        G.wCampo(tcStr, QStringLiteral("P29"), QStringLiteral("CPF"), 11, 11, 1, doc, QStringLiteral("CPF"));
        if (!TextoNumerico(doc) || !CPFValido(doc))
            G.wAlerta(QStringLiteral("P29"), QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    } else if (doc.size() == 14) {
        G.wCampo(tcStr, QStringLiteral("P28"), QStringLiteral("CNPJ"), 14, 14, 1, doc, QStringLiteral("CNPJ(MF)"));
        if (!TextoNumerico(doc) || !CNPJValido(doc))
            G.wAlerta(QStringLiteral("P28"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kConteudoInvalido);
    }
}

// The author's fields are common to both forms. The model in the key then decides how recipient
// and amounts are laid out, since model 55 puts the amounts inside dest and other models put them
// after it.
void escreverEPEC(TGerador& G, const TInfEvento& ev) {
    const TDetEvento& d = ev.detEvento;
    G.wCampo(tcInt, QStringLiteral("P20"), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor);
    G.wCampo(tcStr, QStringLiteral("P21"), QStringLiteral("tpAutor"), 1, 1, 1, TipoAutorToStr(d.tpAutor));
    G.wCampo(tcStr, QStringLiteral("P22"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic);
    // The offset follows the state of the author body, not the body that receives the event.
    G.wCampo(tcStr, QStringLiteral("P23"), QStringLiteral("dhEmi"), 1, 50, 1, DataHoraComFusoDaUF(d.dhEmi, d.cOrgaoAutor));
    G.wCampo(tcStr, QStringLiteral("P24"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFeToStr(d.tpNF));
    G.wCampo(tcStr, QStringLiteral("P25"), QStringLiteral("IE"), 2, 14, 1, d.IE);
    // Moeda is not a type QVariant knows by itself, so it is wrapped with fromValue before it goes
    // to wCampo.
    const auto valor = [&](const char* id, const char* tag, const char* desc, Moeda v) {
        G.wCampo(tcDe2, QString::fromLatin1(id), QString::fromLatin1(tag), 1, 15, 1, QVariant::fromValue(v),
                 QString::fromUtf8(desc));
    };
    // The key is reduced to its digits first, so a prefix or separators cannot shift the position
    // of the model.
    if (ModeloDaChave(digitos(ev.chNFe)) == QStringLiteral("55")) {
        G.wGrupo(QStringLiteral("dest"));
        G.wCampo(tcStr, QStringLiteral("P27"), QStringLiteral("UF"), 2, 2, 1, d.dest.UF);
        escreverDocumentoDest(G, d.dest);
        G.wCampo(tcStr, QStringLiteral("P31"), QStringLiteral("IE"), 2, 14, 0, d.dest.IE);
        // These three must come before the closing of dest. Only this form carries the ST amount.
        valor("P32", "vNF", "Valor Total do DF-e", d.vNF);
        valor("P33", "vICMS", "Valor do ICMS", d.vICMS);
        valor("P34", "vST", "Valor TOTAL Icms substituição Tributária", d.vST);
        G.wGrupo(QStringLiteral("/dest"));
        return;
    }
    // Outside model 55 the recipient is optional, and the group is written only if both a state
    // and some document are known.
    if (!d.dest.UF.isEmpty() && (!d.dest.CNPJCPF.isEmpty() || !d.dest.idEstrangeiro.isEmpty())) {
        G.wGrupo(QStringLiteral("dest"));
        G.wCampo(tcStr, QStringLiteral("P27"), QStringLiteral("UF"), 2, 2, 1, d.dest.UF);
        escreverDocumentoDest(G, d.dest);
        G.wGrupo(QStringLiteral("/dest"));
    }
    // Here the amounts stand directly under detEvento, whether or not a dest group came before
    // them.
    valor("P32", "vNF", "Valor Total do DF-e", d.vNF);
    valor("P33", "vICMS", "Valor do ICMS", d.vICMS);
}

// Adds what each kind needs after descEvento. Kinds without a case, such as confirmation or
// awareness of the operation, are complete with the description alone.
void escreverDetalhe(TGerador& G, const TInfEvento& ev) {
    const TDetEvento& d = ev.detEvento;
    switch (ev.tpEvento) {
    case teCCe:
        // The correction text must have at least 15 characters, as the justifications of the other
        // kinds must.
        G.wCampo(tcStr, QStringLiteral("HP20"), QStringLiteral("xCorrecao"), 15, 1000, 1, d.xCorrecao);
        G.wCampo(tcStr, QStringLiteral("HP20a"), QStringLiteral("xCondUso"), 1, 5000, 1, d.xCondUso());
        break;
    case teCancelamento:
        G.wCampo(tcStr, QStringLiteral("HP20"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        G.wCampo(tcStr, QStringLiteral("HP21"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        break;
    case teManifDestOperNaoRealizada:
        G.wCampo(tcStr, QStringLiteral("HP21"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        break;
    case teEPECNFe: escreverEPEC(G, ev); break;
    case tePedProrrog1:
    case tePedProrrog2:
        G.wCampo(tcStr, QStringLiteral("P19"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        // One group for each item to be extended; an empty list leaves only the protocol.
        for (int i = 0; i < d.itemPedido.Count(); ++i) {
            const auto& item = d.itemPedido.Items(i);
            // The attribute travels inside the group name, so the opening tag carries it while the
            // closing one below names the element only.
            G.wGrupo(QStringLiteral("itemPedido numItem=\"%1\"").arg(item.numItem));
            G.wCampo(tcDe2, QStringLiteral("P22"), QStringLiteral("qtdeItem"), 1, 15, 1,
                     QVariant::fromValue(item.qtdeItem), QStringLiteral("***"));
            G.wGrupo(QStringLiteral("/itemPedido"));
        }
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        // The length of 54 is that of an event Id as GerarXML builds it: 2 letters, 6 digits of
        // kind, 44 of key and 2 of sequence.
        G.wCampo(tcStr, QStringLiteral("P19"), QStringLiteral("idPedidoCancelado"), 54, 54, 1, d.idPedidoCancelado);
        G.wCampo(tcStr, QStringLiteral("P20"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        break;
    case teCancSubst:
        G.wCampo(tcInt, QStringLiteral("HP20"), QStringLiteral("cOrgaoAutor"), 1, 2, 1, d.cOrgaoAutor);
        // The author type is always 1 for this kind; the value in detEvento.tpAutor is not used.
        G.wCampo(tcInt, QStringLiteral("HP21"), QStringLiteral("tpAutor"), 1, 1, 1, 1);
        G.wCampo(tcStr, QStringLiteral("HP22"), QStringLiteral("verAplic"), 1, 20, 1, d.verAplic);
        G.wCampo(tcStr, QStringLiteral("HP23"), QStringLiteral("nProt"), 15, 15, 1, d.nProt);
        G.wCampo(tcStr, QStringLiteral("HP30"), QStringLiteral("xJust"), 15, 255, 1, d.xJust);
        G.wCampo(tcStr, QStringLiteral("HP31"), QStringLiteral("chNFeRef"), 44, 44, 1, d.chNFeRef,
                 QStringLiteral("Chave do DFe"));
        // This is the key of the note that takes the place of the cancelled one. It is checked
        // apart from the event's own chNFe, which GerarXML checks.
        if (!ValidarChaveAcesso(d.chNFeRef))
            G.wAlerta(QStringLiteral("HP31"), QStringLiteral("chNFeRef"), QStringLiteral("Chave do DFe"),
                      QString::fromUtf8("Chave de NFe Refenciada inválida"));
        break;
    default: break;
    }
}

}  // namespace

// Builds the whole request and returns true only if no alert was raised. A false result still
// leaves the complete text in the generator, with the reasons in ListaDeAlertas.
bool TEventoNFe::GerarXML() {
    TGerador& G = Gerador;
    // Text and alerts of an earlier call are dropped first; otherwise the new request would be
    // appended to the old one and old alerts would make it fail.
    G.ArquivoFormatoXML.clear();
    G.ListaDeAlertas.clear();
    // Used on the batch and on each event, so an evento taken out of the batch still names its
    // namespace and version.
    const QString atributos = QStringLiteral(" xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao +
                              u'"';
    G.wGrupo(QStringLiteral("envEvento") + atributos);
    G.wCampo(tcInt, QStringLiteral("HP03"), QStringLiteral("idLote"), 1, 15, 1, idLote,
             QStringLiteral("Numero do Lote"));
    for (int i = 0; i < Evento.Count(); ++i) {
        auto& item = Evento.Items(i);
        TInfEvento& ev = item.InfEvento;
        // Read once and used for the Id, for tpEvento and for the length test, so the three cannot
        // disagree.
        const QString codigo = ev.TipoEvento();
        // The sequence is padded to two digits: 1 becomes "01". With a 6-digit code and a 44-digit
        // key the result has 2 + 6 + 44 + 2 = 54 characters.
        const QString Id = QStringLiteral("ID") + codigo + digitos(ev.chNFe) +
                           QString::number(ev.nSeqEvento).rightJustified(2, u'0');
        // The Id is stored back in the event, replacing one that was read from a file, so the
        // model and the XML hold the same value.
        ev.id = Id;

        G.wGrupo(QStringLiteral("evento") + atributos);
        G.wGrupo(QStringLiteral("infEvento Id=\"") + Id + u'"');
        // A key with missing digits or an empty kind code makes the Id too short. The sequence
        // cannot, because it is padded.
        if (Id.size() < 54)
            G.wAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), {}, QString::fromUtf8("ID de Evento inválido"));
        // The getter is used on purpose: it falls back to the state in the key when no body was
        // set.
        G.wCampo(tcInt, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, ev.cOrgao());
        G.wCampo(tcStr, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ev.tpAmb),
                 QString::fromUtf8("Identificação do Ambiente"));
        escreverAutor(G, ev);
        G.wCampo(tcStr, QStringLiteral("HP12"), QStringLiteral("chNFe"), 44, 44, 1, ev.chNFe,
                 QStringLiteral("Chave do DFe"));
        if (!ValidarChaveAcesso(ev.chNFe))
            G.wAlerta(QStringLiteral("HP12"), QStringLiteral("chNFe"), QStringLiteral("Chave do DFe"),
                      QString::fromUtf8("Chave de NFe inválida"));
        // The same body gives the time zone, so changing it changes the offset written here too.
        G.wCampo(tcStr, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1,
                 DataHoraComFusoDaUF(ev.dhEvento, ev.cOrgao()));
        G.wCampo(tcInt, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, codigo);
        // Catches an unmapped kind as well as one whose code could not be converted and came back
        // empty.
        if (ev.tpEvento == teNaoMapeado || codigo.size() != 6)
            G.wAlerta(QStringLiteral("HP14"), QStringLiteral("tpEvento"), QStringLiteral("Tipo do Evento"),
                      QString::fromUtf8("Tipo de evento desconhecido"));
        G.wCampo(tcInt, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1, ev.nSeqEvento);
        // The version of the request is written here and in detEvento, not the versaoEvento kept
        // in the event.
        G.wCampo(tcStr, QStringLiteral("HP16"), QStringLiteral("verEvento"), 1, 4, 1, Versao);
        G.wGrupo(QStringLiteral("detEvento versao=\"") + Versao + u'"');
        G.wCampo(tcStr, QStringLiteral("HP19"), QStringLiteral("descEvento"), 4, 60, 1, ev.DescEvento());
        escreverDetalhe(G, ev);
        G.wGrupo(QStringLiteral("/detEvento"));
        G.wGrupo(QStringLiteral("/infEvento"));
        // An empty URI marks an event that is not signed yet. The signature has to follow the
        // closing of infEvento, because it stands beside the signed element inside evento.
        if (!item.signature.URI.isEmpty()) {
            // The signature has a generator of its own, so it must get the same indentation
            // setting before its text is produced and pasted in.
            item.signature.Gerador.Opcoes.IdentarXML = G.Opcoes.IdentarXML;
            item.signature.GerarXML();
            G.wTexto(item.signature.Gerador.ArquivoFormatoXML);
        }
        G.wGrupo(QStringLiteral("/evento"));
    }
    G.wGrupo(QStringLiteral("/envEvento"));
    return G.ListaDeAlertas.isEmpty();
}

// Corrections, cancellations and manifestations are named after the batch; EPEC and extension
// requests after the key of the first event. Batch 7 with a correction letter gives "7-cce.xml".
QString TEventoNFe::ObterNomeArquivo(TpcnTpEvento tpEvento) const {
    const QString lote = QString::number(idLote);
    // The first entry may only be read if there is one; this line also runs for kinds whose name
    // does not use the key.
    const QString chave = Evento.Count() > 0 ? Evento.Items(0).InfEvento.chNFe : QString();
    switch (tpEvento) {
    case teCCe: return lote + QStringLiteral("-cce.xml");
    case teCancelamento:
    case teCancSubst: return lote + QStringLiteral("-can-eve.xml");
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return lote + QStringLiteral("-man-des.xml");
    case teEPECNFe: return chave + QStringLiteral("-ped-epec.xml");
    case tePedProrrog1:
    case tePedProrrog2: return chave + QStringLiteral("-ped-prorr.xml");
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chave + QStringLiteral("-can-prorr.xml");
    // A kind without a suffix of its own is an error for the caller, not a file under a general
    // name.
    default: throw EventoException(QString::fromUtf8("Obter nome do arquivo de Evento não Implementado!"));
    }
}

// ---- TRetEventoNFe ----

bool TRetEventoNFe::LerXml() {
    // Reads a request, an answer, or a text holding both, such as a processed event. Each rExtrai
    // selects the group that the following rCampo and rAtributo calls read from, so their order
    // cannot be changed freely. Nothing is cleared at the start, so each text needs a fresh
    // object.
    bool resultado = false;
    TLeitor& L = Leitor;
    try {
        if (!L.rExtrai(1, QStringLiteral("evento")).isEmpty()) {
            if (!L.rExtrai(2, QStringLiteral("infEvento")).isEmpty()) {
                InfEvento.id = L.rAtributo(QStringLiteral("Id"), QStringLiteral("infEvento"));
                // An absent body is read as 0, and the getter then takes the state from the key.
                InfEvento.setcOrgao(L.rCampo(tcInt, QStringLiteral("cOrgao")).toInt());
                InfEvento.tpAmb = ambienteDe(L.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
                InfEvento.CNPJ = L.rCampo(tcStr, QStringLiteral("CNPJ")).toString();
                InfEvento.chNFe = L.rCampo(tcStr, QStringLiteral("chNFe")).toString();
                InfEvento.dhEvento = L.rCampo(tcDatHor, QStringLiteral("dhEvento")).value<DataHora>();
                // An unknown kind throws here, and the whole reading ends with false.
                InfEvento.tpEvento = tipoConhecido(L.rCampo(tcStr, QStringLiteral("tpEvento")).toString());
                InfEvento.nSeqEvento = L.rCampo(tcInt, QStringLiteral("nSeqEvento")).toInt();
                // The version passes through a number, so "1.00" is kept as "1".
                InfEvento.versaoEvento = QString::number(L.rCampo(tcDe2, QStringLiteral("verEvento")).toDouble());
                if (!L.rExtrai(3, QStringLiteral("detEvento")).isEmpty()) {
                    TDetEvento& d = InfEvento.detEvento;
                    d.descEvento = L.rCampo(tcStr, QStringLiteral("descEvento")).toString();
                    d.xCorrecao = L.rCampo(tcStr, QStringLiteral("xCorrecao")).toString();
                    d.setxCondUso(L.rCampo(tcStr, QStringLiteral("xCondUso")).toString());
                    d.nProt = L.rCampo(tcStr, QStringLiteral("nProt")).toString();
                    d.xJust = L.rCampo(tcStr, QStringLiteral("xJust")).toString();
                    d.cOrgaoAutor = L.rCampo(tcInt, QStringLiteral("cOrgaoAutor")).toInt();
                    bool ok = false;
                    const TpcnTipoAutor autor = StrToTipoAutor(ok, L.rCampo(tcStr, QStringLiteral("tpAutor")).toString());
                    // An author type that is not recognised becomes the issuing company, whereas
                    // tpNF below keeps the value it already had.
                    d.tpAutor = ok ? autor : taEmpresaEmitente;
                    d.verAplic = L.rCampo(tcStr, QStringLiteral("verAplic")).toString();
                    d.dhEmi = L.rCampo(tcDatHor, QStringLiteral("dhEmi")).value<DataHora>();
                    const TpcnTipoNFe tpNF = StrToTipoNFe(ok, L.rCampo(tcStr, QStringLiteral("tpNF")).toString());
                    if (ok)
                        d.tpNF = tpNF;
                    d.IE = L.rCampo(tcStr, QStringLiteral("IE")).toString();
                    d.chNFeRef = L.rCampo(tcStr, QStringLiteral("chNFeRef")).toString();
                    d.idPedidoCancelado = L.rCampo(tcStr, QStringLiteral("idPedidoCancelado")).toString();
                    // Occurrences are counted from 1 until none is found. The fields directly
                    // under detEvento are read before this loop, because each extraction moves the
                    // place that rCampo reads from.
                    for (int i = 1;; ++i) {
                        if (L.rExtrai(4, QStringLiteral("itemPedido"), {}, i).isEmpty())
                            break;
                        auto& item = d.itemPedido.New();
                        item.numItem = L.rAtributo(QStringLiteral("numItem"), QStringLiteral("itemPedido")).toInt();
                        item.qtdeItem = Moeda::de(L.rCampo(tcDe4, QStringLiteral("qtdeItem")).toDouble());
                    }
                    // The amounts are read from inside dest, where escreverEPEC puts them for
                    // model 55.
                    if (!L.rExtrai(4, QStringLiteral("dest")).isEmpty()) {
                        d.dest.UF = L.rCampo(tcStr, QStringLiteral("UF")).toString();
                        d.dest.CNPJCPF = L.rCampoCNPJCPF();
                        d.dest.idEstrangeiro = L.rCampo(tcStr, QStringLiteral("idEstrangeiro")).toString();
                        d.dest.IE = L.rCampo(tcStr, QStringLiteral("IE")).toString();
                        d.vNF = Moeda::de(L.rCampo(tcDe2, QStringLiteral("vNF")).toDouble());
                        d.vICMS = Moeda::de(L.rCampo(tcDe2, QStringLiteral("vICMS")).toDouble());
                        d.vST = Moeda::de(L.rCampo(tcDe2, QStringLiteral("vST")).toDouble());
                    }
                }
            }
            // Signature is looked up at level 2, as a sibling of infEvento. Its URI is what later
            // tells GerarXML that there is a signature to write.
            if (!L.rExtrai(2, QStringLiteral("Signature")).isEmpty()) {
                signature.URI = L.rAtributo(QStringLiteral("URI"), QStringLiteral("Reference"));
                signature.DigestValue = L.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
                signature.SignatureValue = L.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
                signature.X509Certificate = L.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();
            }
            // From here the text counts as read even if it holds no answer.
            resultado = true;
        }
        // A request file carries its batch number in envEvento.
        if (!L.rExtrai(1, QStringLiteral("envEvento")).isEmpty())
            idLote = digitos(L.rCampo(tcStr, QStringLiteral("idLote")).toString()).toLongLong();

        // A batch answer is tried first, then the answer to a single event; both are read by the
        // same code below.
        QString grupo = L.rExtrai(1, QStringLiteral("retEnvEvento"));
        if (grupo.isEmpty())
            grupo = L.rExtrai(1, QStringLiteral("retEvento"));
        // Without an answer the result depends on whether an evento was found, so a text with
        // neither gives false.
        if (grupo.isEmpty())
            return resultado;
        versao = L.rAtributo(QStringLiteral("versao"));
        // The batch number of the answer replaces the one taken from envEvento. If the answer has
        // none, this leaves 0.
        idLote = digitos(L.rCampo(tcStr, QStringLiteral("idLote")).toString()).toLongLong();
        tpAmb = ambienteDe(L.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
        verAplic = L.rCampo(tcStr, QStringLiteral("verAplic")).toString();
        cOrgao = L.rCampo(tcInt, QStringLiteral("cOrgao")).toInt();
        cStat = L.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = L.rCampo(tcStr, QStringLiteral("xMotivo")).toString();

        // Level 2 searches inside the answer selected above, so the infEvento of the request in
        // the same text is not taken for a result.
        for (int n = 1;; ++n) {
            const QString inf = L.rExtrai(2, QStringLiteral("infEvento"), {}, n);
            if (inf.isEmpty())
                break;
            TRetInfEvento& r = retEvento.New().RetInfEvento;
            // The raw text of the group is kept along with the parsed fields.
            r.XML = inf;
            r.Id = L.rAtributo(QStringLiteral("Id"), QStringLiteral("infEvento"));
            r.tpAmb = ambienteDe(L.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
            r.verAplic = L.rCampo(tcStr, QStringLiteral("verAplic")).toString();
            r.cOrgao = L.rCampo(tcInt, QStringLiteral("cOrgao")).toInt();
            r.cStat = L.rCampo(tcInt, QStringLiteral("cStat")).toInt();
            r.xMotivo = L.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
            r.chNFe = L.rCampo(tcStr, QStringLiteral("chNFe")).toString();
            // The answer's kind is converted leniently: one this program does not know must not
            // spoil the reading of status and protocol.
            r.tpEvento = tipoDoCodigo(L.rCampo(tcStr, QStringLiteral("tpEvento")).toString());
            r.xEvento = L.rCampo(tcStr, QStringLiteral("xEvento")).toString();
            r.nSeqEvento = L.rCampo(tcInt, QStringLiteral("nSeqEvento")).toInt();
            r.CNPJDest = L.rCampo(tcStr, QStringLiteral("CNPJDest")).toString();
            // One field holds the recipient's document, whichever of the two tags the answer used.
            if (r.CNPJDest.isEmpty())
                r.CNPJDest = L.rCampo(tcStr, QStringLiteral("CPFDest")).toString();
            r.emailDest = L.rCampo(tcStr, QStringLiteral("emailDest")).toString();
            r.cOrgaoAutor = L.rCampo(tcInt, QStringLiteral("cOrgaoAutor")).toInt();
            r.dhRegEvento = L.rCampo(tcDatHor, QStringLiteral("dhRegEvento")).value<DataHora>();
            r.nProt = L.rCampo(tcStr, QStringLiteral("nProt")).toString();
            // An answer may list several pending keys, each in a tag of its own, hence a loop by
            // occurrence.
            for (int m = 1;; ++m) {
                const QString pend = L.rExtrai(3, QStringLiteral("chNFePend"), {}, m);
                if (pend.isEmpty())
                    break;
                r.chNFePend.New().ChavePend = L.rCampo(tcStr, QStringLiteral("chNFePend")).toString();
            }
        }
        // True means that the text was understood, not that the event was accepted; that is told
        // by cStat, for the batch and for each event.
        return true;
    } catch (const std::exception&) {
        // Fields read before the exception keep their values, so after false the object may be
        // half filled.
        return false;
    }
}

// ---- TEventoNFe: loading ----

bool TEventoNFe::LerXML(const QString& CaminhoArquivo) {
    // This reader only loads the file. Its text goes through the same path as a string, so both
    // ways of loading give the same event.
    TLeitor l;
    l.CarregarArquivo(CaminhoArquivo);
    return LerXMLFromString(l.Arquivo);
}

// Adds one event to the list without clearing it, so several files can be gathered into one batch.
// LerFromIni, in contrast, starts over.
bool TEventoNFe::LerXMLFromString(const QString& AXML) {
    TRetEventoNFe ret;
    ret.Leitor.Arquivo = AXML;
    const bool resultado = ret.LerXml();
    // A text whose event could not be read (an unknown kind among them) adds nothing to the list.
    if (!resultado)
        return false;
    // Zero means that the text named no batch, and the number already set is kept.
    if (ret.idLote != 0)
        idLote = ret.idLote;
    // The entry is created only after the reading has succeeded, so a failure leaves no blank
    // event behind.
    auto& item = Evento.New();
    TInfEvento& ev = item.InfEvento;
    const TInfEvento& lido = ret.InfEvento;
    ev.id = lido.id;
    // The getter has already resolved an absent body from the key, so the copy stores that number
    // as if it had been set.
    ev.setcOrgao(lido.cOrgao());
    ev.tpAmb = lido.tpAmb;
    ev.CNPJ = lido.CNPJ;
    ev.chNFe = lido.chNFe;
    ev.dhEvento = lido.dhEvento;
    ev.tpEvento = lido.tpEvento;
    ev.nSeqEvento = lido.nSeqEvento;
    ev.versaoEvento = lido.versaoEvento;
    ev.detEvento = lido.detEvento;
    // With the signature carried over, GerarXML writes it again for this event.
    item.signature.Assign(ret.signature);
    if (ret.retEvento.Count() > 0) {
        // An event keeps one result, so only the first of the answer is taken, without its list of
        // pending keys.
        item.RetInfEvento = ret.retEvento.Items(0).RetInfEvento;
        item.RetInfEvento.chNFePend.Clear();
    }
    return resultado;
}

// Takes either the INI text itself or the path of a file. With CCe true, each section is read as a
// correction letter and its tpEvento is not looked at. The list is emptied first, so it has
// already lost its old events when one of the exceptions below is thrown.
bool TEventoNFe::LerFromIni(const QString& AIniString, bool CCe) {
    Evento.Clear();
    QString texto;
    // A text with both brackets and an equals sign is taken as content; a path that happens to
    // contain all three would be too.
    if (AIniString.contains(u'[') && AIniString.contains(u']') && AIniString.contains(u'=')) {
        texto = AIniString;
    } else {
        // An empty text or one with line breaks cannot be a path, so it is reported as invalid INI
        // and not as a missing file.
        if (AIniString.isEmpty() || AIniString.contains(u'\n') || AIniString.contains(u'\r'))
            throw EventoException(QString::fromUtf8("String INI informada não é válida."));
        QFile f(AIniString);
        // isFile also turns away a directory, which gets the same message as a file that is not
        // there.
        if (!QFileInfo(AIniString).isFile() || !f.open(QIODevice::ReadOnly))
            throw EventoException(QString::fromUtf8("Arquivo: %1 não encontrado.").arg(AIniString));
        texto = DecodificarArquivoIni(f.readAll());
    }
    const TextoIni ini = TextoIni::Ler(texto);
    // The default is given twice: as text for a key that is missing, and as a number for a value
    // that cannot be converted.
    const auto inteiro = [&](const QString& secao, const char* chave, int padrao) {
        return LerInteiroIni(ini.Ler(secao, QString::fromLatin1(chave), QString::number(padrao)), padrao);
    };
    // The number under CCE serves as the default of the one under EVENTO. With 5 in CCE alone the
    // batch is 5; with 8 in EVENTO as well, it is 8.
    const QString loteCce = ini.Ler(QStringLiteral("CCE"), QStringLiteral("idLote"), QStringLiteral("0"));
    const QString lote = ini.Ler(QStringLiteral("EVENTO"), QStringLiteral("idLote"), loteCce);
    idLote = digitos(lote).toLongLong();

    // Sections are numbered from 1, and the first without chNFe ends the reading. If 1, 2 and 4
    // exist, only the first two are loaded.
    for (int n = 1;; ++n) {
        const QString s = NomeSecaoIni("EVENTO", n);
        const QString chave = ini.Ler(s, QStringLiteral("chNFe"), QStringLiteral("FIM"));
        if (chave.isEmpty() || chave == QStringLiteral("FIM"))
            break;
        // The kind is settled before New, so an unknown one throws without leaving a half-filled
        // event. Events from earlier sections stay in the list.
        const TpcnTpEvento tipo = CCe ? teCCe : tipoConhecido(ini.Ler(s, QStringLiteral("tpEvento")));
        TInfEvento& ev = Evento.New().InfEvento;
        // Zero, the default, leaves the body to be taken from the key.
        ev.setcOrgao(inteiro(s, "cOrgao", 0));
        ev.CNPJ = ini.Ler(s, QStringLiteral("CNPJ"));
        ev.chNFe = chave;
        ev.dhEvento = LerDataIni(ini.Ler(s, QStringLiteral("dhEvento")));
        ev.tpEvento = tipo;
        // Without a number the event counts as the first of its kind for the note.
        ev.nSeqEvento = inteiro(s, "nSeqEvento", 1);
        ev.versaoEvento = ini.Ler(s, QStringLiteral("versaoEvento"), QStringLiteral("1.00"));
        TDetEvento& d = ev.detEvento;
        // EPEC describes a note not yet authorized, so it needs the issuer, the recipient and the
        // amounts. The other kinds refer to an existing note and share one set of fields.
        if (ev.tpEvento == teEPECNFe) {
            d.cOrgaoAutor = inteiro(s, "cOrgaoAutor", 0);
            bool ok = false;
            const TpcnTipoAutor autor = StrToTipoAutor(ok, ini.Ler(s, QStringLiteral("tpAutor"), QStringLiteral("1")));
            // A code that is not recognised leaves the initial value of the field in place; the
            // same holds for tpNF.
            if (ok)
                d.tpAutor = autor;
            d.verAplic = ini.Ler(s, QStringLiteral("verAplic"), QStringLiteral("1.0"));
            d.dhEmi = LerDataIni(ini.Ler(s, QStringLiteral("dhEmi")));
            const TpcnTipoNFe tpNF = StrToTipoNFe(ok, ini.Ler(s, QStringLiteral("tpNF"), QStringLiteral("1")));
            if (ok)
                d.tpNF = tpNF;
            d.IE = ini.Ler(s, QStringLiteral("IE"));
            // The recipient comes from a single DEST section without a number, so all EPEC events
            // of one INI share it.
            d.dest.UF = ini.Ler(QStringLiteral("DEST"), QStringLiteral("DestUF"));
            d.dest.CNPJCPF = ini.Ler(QStringLiteral("DEST"), QStringLiteral("DestCNPJCPF"));
            d.dest.IE = ini.Ler(QStringLiteral("DEST"), QStringLiteral("DestIE"));
            // The amounts are rounded to four decimals when read and written with two.
            d.vNF = LerMoedaIni(ini.Ler(s, QStringLiteral("vNF"))).arredondar(4);
            d.vICMS = LerMoedaIni(ini.Ler(s, QStringLiteral("vICMS"))).arredondar(4);
            d.vST = LerMoedaIni(ini.Ler(s, QStringLiteral("vST"))).arredondar(4);
        } else {
            d.xCorrecao = ini.Ler(s, QStringLiteral("xCorrecao"));
            d.setxCondUso(ini.Ler(s, QStringLiteral("xCondUso")));
            d.nProt = ini.Ler(s, QStringLiteral("nProt"));
            d.xJust = ini.Ler(s, QStringLiteral("xJust"));
            d.cOrgaoAutor = inteiro(s, "cOrgaoAutor", 0);
            d.verAplic = ini.Ler(s, QStringLiteral("verAplic"), QStringLiteral("1.0"));
            d.chNFeRef = ini.Ler(s, QStringLiteral("chNFeRef"));
        }
    }
    // True is the only value returned; the failures detected above leave by exception. An INI
    // without events also ends here, with an empty list.
    return true;
}

}  // namespace nfe
