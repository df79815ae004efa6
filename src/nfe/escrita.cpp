// The NF-e writer's frame: access key and Id, identification with its references, the parties and places,
// the NFC-e supplement, the signature block and the protocol wrapper.
#include "nfe/escrita.h"

#include "core/texto.h"
#include "nfe/chave.h"
#include "nfe/codigos.h"
#include "nfe/documentos.h"
#include "nfe/formato_txt.h"
#include "nfe/fuso_horario.h"
#include "nfe/textos.h"
#include "nfe/uf.h"

namespace nfe {

namespace {

const QString kNamespace = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString kConteudoInvalido = QString::fromUtf8("Conteúdo inválido");
// Written in place of the recipient's name when tpAmb is taHomologacao, whatever name the note
// holds.
const QString kHomologacaoDest = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// "ISENTO" takes the place of a number and has to survive whole, since reducing it to digits would
// leave nothing. Other texts lose their punctuation: "12.345-6" becomes "123456".
QString inscricao(const QString& ie) { return ie.trimmed() == QLatin1String("ISENTO") ? ie.trimmed() : core::somenteNumero(ie); }

// A municipality and state as they will be written, after normalizar has replaced a foreign place
// or looked up a missing code or name.
struct Lugar {
    int cMun;
    QString xMun;
    QString UF;
};

// A note read from a file keeps the code its key was authorised with, even one a drawn code could not be (its
// own number): the key it carries names this code and this number.
bool codigoDaChaveLida(const TNFe& NFe, int cNF) {
    // Skips the "NFe" in front of the key. Within the 44 digits the note number takes positions 25
    // to 33, the emission type 34, the code 35 to 42 and the check digit 43.
    const QString chave = NFe.infNFe.ID.mid(3);
    bool okCodigo = false, okNumero = false;
    // The conversion flags are tested as well because a failed toInt returns 0, which would match
    // a note whose nNF is 0.
    return cNF > 0 && chave.size() == 44 && chave.mid(35, 8).toInt(&okCodigo) == cNF && okCodigo &&
           chave.mid(25, 9).toInt(&okNumero) == NFe.Ide.nNF && okNumero;
}

}  // namespace

TNFeW::TNFeW(TNFe& AOwner) : NFe(AOwner) {
    // The entries repeat the start of texts given to wGrupo, such as "NFe xmlns" and "infNFe
    // versao", so a change to those group texts has to be made here too.
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
}

// Depends on the Id that GerarXml sets. When no key could be built the Id has no digits, and the
// name is just "-nfe.xml".
QString TNFeW::ObterNomeArquivo() const { return core::somenteNumero(NFe.infNFe.ID) + QStringLiteral("-nfe.xml"); }

// Reduces the option to 1 or 0 for this note: the two choices tied to an environment compare it
// with tpAmb, and values without a case give 0.
int TNFeW::forcado() const {
    switch (Opcoes.ForcarGerarTagRejeicao938) {
    case fgtSempre: return 1;
    case fgtSomenteProducao: return NFe.Ide.tpAmb == taProducao ? 1 : 0;
    case fgtSomenteHomologacao: return NFe.Ide.tpAmb == taHomologacao ? 1 : 0;
    default: return 0;
    }
}

// From layout 3.10 on a rate takes four decimals and up to 7 characters, such as 18.0000; before
// that two decimals and up to 5, such as 18.00. Usar_tcDe4 is set at the start of GerarXml, so
// this must not be called earlier.
void TNFeW::wTaxa(const QString& ID, const QString& TAG, int ocorrencias, const Moeda& valor,
                  const QString& Descricao) {
    Gerador.wCampo(Usar_tcDe4 ? tcDe4 : tcDe2, ID, TAG, 1, Usar_tcDe4 ? 7 : 5, ocorrencias, valor, Descricao);
}

// The offset is looked up from both the state in cUF and the date, since a state's offset can
// change over time. With a six-character offset such as "-03:00" the text has the 25 characters
// that the dhEmi, dhSaiEnt and dhCont fields ask for.
QString TNFeW::dataHoraComFuso(const DataHora& dh) const {
    return DataHoraISO(dh) + FusoHorarioDaUF(SiglaUFDoCodigo(NFe.Ide.cUF), dh);
}

// Builds the key first, because the Id attribute, cNF, cDV and the signature reference come from
// it, then writes the groups in layout order, the signature and the protocol. The XML is written
// even when there are alerts; the result is true only if none was raised. The note itself is
// changed on the way: Id, code, check digit, signature URI and, in old layouts, indIEDest.
bool TNFeW::GerarXml() {
    // Alerts are cleared before the key is built, because a failure there already adds one and the
    // return value depends on this list.
    Gerador.ListaDeAlertas.clear();
    // Versions are compared as whole numbers, a hundred times the layout version: 310 is 3.10.
    Usar_tcDe4 = versao() >= 310;
    // VersaoStr is the attribute text, as in versao="4.00"; skipping the eight characters up to
    // and including the opening quote leaves "4.00".
    Versao = NFe.infNFe.VersaoStr().mid(8, 4);

    // When the avulsa block has a CNPJ, the key is built on it instead of on the issuer's
    // document.
    const QString doc = NFe.Avulsa.CNPJ.trimmed().isEmpty() ? NFe.Emit.CNPJCPF : NFe.Avulsa.CNPJ;
    // A code this program drew for the note that its number has since made forbidden is drawn again; one the
    // caller gave is never replaced: the key builder refuses it.
    int cNF = NFe.Ide.cNF;
    if (cNF > 0 && cNF == NFe.Ide.cNFSorteado && !ValidarCodigoDFe(cNF, NFe.Ide.nNF))
        cNF = 0;
    // 0 and -1 both leave the choice of code to the key builder. -2 is not among them: it stands
    // for a code of eight zeros that was read from a note.
    const bool sorteado = cNF == 0 || cNF == -1;
    ErroChaveAcesso.clear();
    bool okEmis = false;
    const int tpEmis = TipoEmissaoToStr(NFe.Ide.tpEmis).toInt(&okEmis);
    try {
        ChaveNFe = GerarChaveAcesso(NFe.Ide.cUF, NFe.Ide.dEmi, doc, NFe.Ide.serie, NFe.Ide.nNF, tpEmis, cNF,
                                    NFe.Ide.modelo, codigoDaChaveLida(NFe, cNF));
    } catch (const EDUVoDFeException& e) {
        // The note is still written, with an empty key and the reason as an alert; sending refuses it.
        ChaveNFe.clear();
        // Tells a bad code from any other failure. A code the caller gave that is negative, has
        // more than eight digits or is refused for this number is reported on cNF: 123456789 is
        // above 99999999, so the alert ends in [123456789]. Drawn codes and -2 cannot be the
        // caller's mistake, so those failures go to the Id with the exception's text.
        const bool doCodigo =
            !sorteado && cNF != -2 && (cNF < 0 || cNF > 99999999 || !ValidarCodigoDFe(cNF, NFe.Ide.nNF));
        if (doCodigo)
            Gerador.wAlerta(QStringLiteral("B03"), QStringLiteral("cNF"),
                            QString::fromUtf8("Código numérico que compõe a Chave de Acesso"),
                            kConteudoInvalido + QStringLiteral(" [") + QString::number(cNF) + u']');
        else
            Gerador.wAlerta(QStringLiteral("A03"), QStringLiteral("Id"), QStringLiteral("Chave de acesso"),
                            e.mensagem());
        // The last alert is the one just added, so the stored reason reads the same as the list.
        // The exception's own text is used if the generator recorded nothing.
        ErroChaveAcesso = Gerador.ListaDeAlertas.isEmpty() ? e.mensagem() : Gerador.ListaDeAlertas.last();
    }
    // Must come after the key is built, because codigoDaChaveLida reads the previous key from this
    // same field. After a failure the Id is a bare "NFe", which also removes any older key.
    NFe.infNFe.ID = QStringLiteral("NFe") + ChaveNFe;
    if (!ChaveNFe.isEmpty()) {
        NFe.Ide.cDV = DigitoDaChave(ChaveNFe);
        // A read note's "00000000" stays -2, so writing it again keeps the code instead of drawing one.
        if (cNF != -2)
            NFe.Ide.cNF = CodigoDaChave(ChaveNFe);
        // Remembers that this code was drawn here. On the next run the test near the top can tell
        // it from a caller's code and draw again if the number has changed to one that forbids it.
        if (sorteado)
            NFe.Ide.cNFSorteado = NFe.Ide.cNF;
    }

    // Only the output buffers are emptied here. The alerts stay, since the key may have just added
    // one.
    Gerador.LayoutArquivoTXT.clear();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    // Declared outside the condition because gtAjustarRegistros is called on it at the end,
    // whether or not a layout was loaded.
    RegistroTXT registro(Gerador);
    if (Opcoes.GerarTXTSimultaneamente)
        registro.Carregar(Versao);

    // A protocol number decides whether the note is wrapped in nfeProc. The flag is kept so that
    // the opening here and the closing at the end agree.
    const bool comProtocolo = !NFe.procNFe.nProt.isEmpty();
    if (comProtocolo)
        Gerador.wGrupo(QStringLiteral("nfeProc ") + NFe.infNFe.VersaoStr() + u' ' + kNamespace);
    Gerador.wGrupo(QStringLiteral("NFe ") + kNamespace);
    // The Id is escaped here because it goes straight into the text of the tag as an attribute,
    // not through wCampo.
    Gerador.wGrupo(QStringLiteral("infNFe ") + NFe.infNFe.VersaoStr() + QStringLiteral(" Id=\"") +
                   EscaparXML(NFe.infNFe.ID) + u'"');

    GerarIde();
    GerarEmit();
    GerarAvulsa();
    if (TemDestinatario(NFe))
        GerarDest();
    // A pickup or delivery place counts as given when it has a street; other fields filled without
    // one are not written.
    if (!NFe.Retirada.xLgr.trimmed().isEmpty())
        GerarLocal(NFe.Retirada, true);
    if (!NFe.Entrega.xLgr.trimmed().isEmpty())
        GerarLocal(NFe.Entrega, false);
    GerarAutXML();
    GerarDet();
    GerarTotal();
    GerarTransp();
    GerarCobr();
    // Layouts 3.00 and 3.10 have the payment group for models other than 55; from 4.00 on it is
    // written for all models.
    if ((versao() >= 300 && NFe.Ide.modelo != 55) || versao() >= 400)
        GerarPag();
    GerarInfAdic();
    GerarExporta();
    GerarCompra();
    GerarCana();
    if (versao() >= 400)
        GerarInfRespTec();
    Gerador.wGrupo(QStringLiteral("/infNFe"));

    // The supplement stands beside infNFe, after its closing tag, and so outside the element that
    // the signature refers to.
    GerarSupl();

    const auto& s = NFe.signature;
    // Full and empty are not opposites. A block with one or two of the three values is neither, so
    // both conditional modes leave it out and only taSempre writes it.
    const bool cheia = !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
    const bool vazia = s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
    const auto modo = Opcoes.GerarTagAssinatura;
    if (modo == taSempre || (modo == taSomenteSeAssinada && cheia) || (modo == taSomenteParaNaoAssinada && vazia)) {
        // The reference has to equal the infNFe Id with "#" in front, so it is rebuilt from the
        // Id's digits each time. The signature has its own generator, which is why the indentation
        // option is copied over and the finished text is appended to this one.
        NFe.signature.URI = QStringLiteral("#NFe") + core::somenteNumero(NFe.infNFe.ID);
        NFe.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        NFe.signature.GerarXML();
        Gerador.ArquivoFormatoXML += NFe.signature.Gerador.ArquivoFormatoXML;
    }
    Gerador.wGrupo(QStringLiteral("/NFe"));
    if (comProtocolo) {
        Gerador.wTexto(protocolo());
        Gerador.wGrupo(QStringLiteral("/nfeProc"));
    }
    registro.gtAjustarRegistros(NFe.infNFe.ID);
    return Gerador.ListaDeAlertas.isEmpty();
}

// The protocol's texts come from an outside answer: every one is escaped before it joins the document.
QString TNFeW::protocolo() const {
    const auto& p = NFe.procNFe;
    QString dh = p.dhRecbto.momento().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // The offset joins the receipt time from layout 3.10 on; earlier layouts carry date and time
    // alone.
    if (versao() >= 310)
        dh += FusoHorarioDaUF(SiglaUFDoCodigo(NFe.Ide.cUF), p.dhRecbto);
    auto el = [](const QString& tag, const QString& v) {
        return u'<' + tag + u'>' + EscaparXML(v) + QStringLiteral("</") + tag + u'>';
    };
    QString t = QStringLiteral("<protNFe ") + NFe.infNFe.VersaoStr() + QStringLiteral("><infProt>") +
                el(QStringLiteral("tpAmb"), TipoAmbienteToStr(p.tpAmb)) + el(QStringLiteral("verAplic"), p.verAplic) +
                el(QStringLiteral("chNFe"), p.chNFe) + el(QStringLiteral("dhRecbto"), dh) +
                el(QStringLiteral("nProt"), p.nProt) + el(QStringLiteral("digVal"), p.digVal) +
                el(QStringLiteral("cStat"), QString::number(p.cStat)) + el(QStringLiteral("xMotivo"), p.xMotivo);
    // The two message fields travel as a pair: a text with code 0 still writes cMsg as 0, and a
    // code without text writes an empty xMsg.
    if (p.cMsg > 0 || !p.xMsg.isEmpty())
        t += el(QStringLiteral("cMsg"), QString::number(p.cMsg)) + el(QStringLiteral("xMsg"), p.xMsg);
    return t + QStringLiteral("</infProt></protNFe>");
}

// The QR code decides for the whole supplement: without it urlChave is not written either.
void TNFeW::GerarSupl() {
    const auto& s = NFe.infNFeSupl;
    if (s.qrCode.isEmpty())
        return;
    Gerador.wGrupo(QStringLiteral("infNFeSupl"));
    // The CDATA section lets characters such as "&" stand unescaped inside the QR code text.
    Gerador.wCampo(tcStr, QStringLiteral("ZX02"), QStringLiteral("qrCode"), 100, 600, 1,
                   QStringLiteral("<![CDATA[") + s.qrCode + QStringLiteral("]]>"),
                   QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e."), false);
    if (versao() >= 400)
        Gerador.wCampo(tcStr, QStringLiteral("ZX03"), QStringLiteral("urlChave"), 21, 85, 1, s.urlChave,
                       QStringLiteral("URL de consulta por chave de acesso a ser impressa no DANFE NFC-e"), false);
    Gerador.wGrupo(QStringLiteral("/infNFeSupl"));
}

// Writes the identification group, whose shape depends on the layout. Version 3.00 is the main
// divide: from there on dates carry time and offset, new indicators appear and the references move
// to the end of the group.
void TNFeW::GerarIde() {
    auto& g = Gerador;
    const auto& ide = NFe.Ide;
    const int v = versao();
    g.wGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    g.wCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF,
             QString::fromUtf8("Código do UF (Unidade da Federação)"));
    // The value has already been written when a check like this fails. The alert does not hold it
    // back; it makes GerarXml return false.
    if (!CodigoUFValido(ide.cUF))
        g.wAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), QString::fromUtf8("Código do UF (Unidade da Federação)"),
                  kConteudoInvalido);
    // Taken from the Id rather than from Ide.cNF, which stays -2 for a code of eight zeros. The
    // padding restores leading zeros: 1234 is written as "00001234".
    g.wCampo(tcStr, QStringLiteral("B03"), QStringLiteral("cNF"), 8, 8, 1,
             NumeroComZeros(CodigoDaChave(core::somenteNumero(NFe.infNFe.ID)), 8),
             QString::fromUtf8("Número da Nota Fiscal Eletrônica"));
    g.wCampo(tcStr, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp,
             QString::fromUtf8("Descrição da Natureza da Operação"));
    // The payment indicator leaves this group in layout 4.00, the version from which GerarXml
    // writes the payment group for all models.
    if (v < 400)
        g.wCampo(tcStr, QStringLiteral("B05"), QStringLiteral("indPag"), 1, 1, 1, IndicadorPagamentoToStr(ide.indPag),
                 QStringLiteral("Indicador da forma de pagamento"));
    g.wCampo(tcInt, QStringLiteral("B06"), QStringLiteral("mod"), 2, 2, 1, ide.modelo, QStringLiteral("Modelo"));
    g.wCampo(tcInt, QStringLiteral("B07"), QStringLiteral("serie"), 1, 3, 1, ide.serie,
             QString::fromUtf8("Série do Documento Fiscal"));
    g.wCampo(tcInt, QStringLiteral("B08"), QStringLiteral("nNF"), 1, 9, 1, ide.nNF,
             QString::fromUtf8("Número do Documento Fiscal"));
    if (v >= 300) {
        g.wCampo(tcStr, QStringLiteral("B09"), QStringLiteral("dhEmi"), 25, 25, 1, dataHoraComFuso(ide.dEmi),
                 QString::fromUtf8("Data de emissão"));
        // A date of zero milliseconds is an unset one. The exit date is written for model 55 alone
        // in these layouts.
        if (ide.modelo == 55 && ide.dSaiEnt.milissegundos() != 0)
            g.wCampo(tcStr, QStringLiteral("B10"), QStringLiteral("dhSaiEnt"), 25, 25, 0, dataHoraComFuso(ide.dSaiEnt),
                     QString::fromUtf8("Data de saída ou entrada da mercadoria/produto"));
    } else {
        g.wCampo(tcDat, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1, ide.dEmi,
                 QString::fromUtf8("Data de emissão"));
        g.wCampo(tcDat, QStringLiteral("B10"), QStringLiteral("dSaiEnt"), 10, 10, 0, ide.dSaiEnt,
                 QString::fromUtf8("Data de saída ou entrada da mercadoria/produto"));
        // In the old layouts the exit time is a field of its own, and it is skipped when there is
        // no exit date for it to belong to.
        if (ide.dSaiEnt.milissegundos() > 0)
            g.wCampo(tcHor, QStringLiteral("B10a"), QStringLiteral("hSaiEnt"), 8, 8, 0, ide.hSaiEnt,
                     QString::fromUtf8("Hora de saída ou entrada da mercadoria/produto"));
    }
    g.wCampo(tcStr, QStringLiteral("B11"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFeToStr(ide.tpNF),
             QStringLiteral("Tipo do Documento Fiscal"));
    if (v >= 300)
        g.wCampo(tcStr, QStringLiteral("B11a"), QStringLiteral("idDest"), 1, 1, 1, DestinoOperacaoToStr(ide.idDest),
                 QString::fromUtf8("Destino da Operação"));
    g.wCampo(tcInt, QStringLiteral("B12"), QStringLiteral("cMunFG"), 7, 7, 1, ide.cMunFG,
             QString::fromUtf8("Código do Município FG"));
    if (!ValidarCodigoMunicipio(ide.cMunFG))
        g.wAlerta(QStringLiteral("B12"), QStringLiteral("cMunFG"), QString::fromUtf8("Código do Município FG"),
                  kConteudoInvalido);
    g.IDNivel = QStringLiteral("B01");
    // Before 3.00 the references stand in the middle of the group, ahead of tpImp; later layouts
    // have them last, in the call near the end of this method.
    if (v < 300) {
        GerarRefs();
        // GerarRefs opens groups under ids of its own, so the level is put back to "B01" for the
        // remaining fields of ide.
        g.IDNivel = QStringLiteral("B01");
    }
    g.wCampo(tcStr, QStringLiteral("B21"), QStringLiteral("tpImp"), 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
             QString::fromUtf8("Formato de Impressão do Documento Auxiliar"));
    g.wCampo(tcStr, QStringLiteral("B22"), QStringLiteral("tpEmis"), 1, 1, 1, TipoEmissaoToStr(ide.tpEmis),
             QString::fromUtf8("Forma de Emissão do DF-e"));
    g.wCampo(tcInt, QStringLiteral("B23"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV, QStringLiteral("Digito Verificador"));
    g.wCampo(tcStr, QStringLiteral("B24"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ide.tpAmb),
             QString::fromUtf8("Identificação do Ambiente"));
    g.wCampo(tcStr, QStringLiteral("B25"), QStringLiteral("finNFe"), 1, 1, 1, FinalidadeNFeToStr(ide.finNFe),
             QString::fromUtf8("Finalidade de emissão da NFe"));
    if (v >= 300) {
        g.wCampo(tcStr, QStringLiteral("B25a"), QStringLiteral("indFinal"), 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
                 QString::fromUtf8("Indicador de Operação com Consumidor Final"));
        g.wCampo(tcStr, QStringLiteral("B25b"), QStringLiteral("indPres"), 1, 1, 1, PresencaCompradorToStr(ide.indPres),
                 QString::fromUtf8("Indicador de Presença do Consumidor Final"));
    }
    g.wCampo(tcStr, QStringLiteral("B26"), QStringLiteral("procEmi"), 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
             QString::fromUtf8("Processo de emissão do DF-e"));
    g.wCampo(tcStr, QStringLiteral("B27"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc,
             QString::fromUtf8("Versão do Processo de emissão do DF-e"));
    // Either a contingency date or a justification is enough to write both fields, so one given
    // without the other still produces the pair.
    if (ide.dhCont.milissegundos() > 0 || !ide.xJust.isEmpty()) {
        // The 25 characters include the offset; the older form stops at the seconds, with 19.
        if (v >= 300)
            g.wCampo(tcStr, QStringLiteral("B28"), QStringLiteral("dhCont"), 25, 25, 1, dataHoraComFuso(ide.dhCont),
                     QStringLiteral("Data e Hora de entrada em contingencia"));
        else
            g.wCampo(tcStr, QStringLiteral("B28"), QStringLiteral("dhCont"), 19, 19, 1, DataHoraISO(ide.dhCont),
                     QStringLiteral("Data e Hora de entrada em contingencia"));
        g.wCampo(tcStr, QStringLiteral("B29"), QStringLiteral("xJust"), 1, 256, 1, ide.xJust,
                 QStringLiteral("Justificativa de entrada em contingencia"));
    }
    if (v >= 300)
        GerarRefs();
    g.wGrupo(QStringLiteral("/ide"));
}

// Writes one NFref for each entry. The kinds are tested one by one and not as alternatives, and
// each has its own sign of being present: a key or counter that is not empty, or a number above
// zero.
void TNFeW::GerarRefs() {
    auto& g = Gerador;
    const auto& refs = NFe.Ide.NFref;
    const QString dUF = QString::fromUtf8("Código do UF (Unidade da Federação)");
    const QString dSerie = QString::fromUtf8("Série do Documento Fiscal");
    const QString dNNF = QString::fromUtf8("Número do Documento Fiscal");
    for (int i = 0; i < refs.Count(); ++i) {
        const auto& r = refs[i];
        g.wGrupo(QStringLiteral("NFref"), QStringLiteral("B12a"));
        if (!r.refNFe.isEmpty()) {
            const QString d = QStringLiteral("Chave de acesso das NF-e referenciadas");
            g.wCampo(tcEsp, QStringLiteral("B13"), QStringLiteral("refNFe"), 44, 44, 1, core::somenteNumero(r.refNFe), d);
            if (!ValidarChaveNFe(r.refNFe))
                g.wAlerta(QStringLiteral("B13"), QStringLiteral("refNFe"), d, kConteudoInvalido);
        }
        if (r.RefNF.nNF > 0) {
            const auto& n = r.RefNF;
            g.wGrupo(QStringLiteral("refNF"), QStringLiteral("B14"));
            g.wCampo(tcInt, QStringLiteral("B15"), QStringLiteral("cUF"), 2, 2, 1, n.cUF, dUF);
            if (!CodigoUFValido(n.cUF))
                g.wAlerta(QStringLiteral("B15"), QStringLiteral("cUF"), dUF, kConteudoInvalido);
            g.wCampo(tcEsp, QStringLiteral("B16"), QStringLiteral("AAMM"), 4, 4, 1, n.AAMM, QStringLiteral("Ano e Mês"));
            // AAMM is a two-digit year followed by a two-digit month, so 0912 means December 2009.
            if (!ValidarAAMM(n.AAMM))
                g.wAlerta(QStringLiteral("B16"), QStringLiteral("AAMM"), QString::fromUtf8("Ano e Mês"),
                          QString::fromUtf8("Periodo inválido"));
            // Both ids are B17 because this reference has a CNPJ and no CPF, unlike refNFP below,
            // which has a separate id for each.
            g.wCampoCNPJCPF(QStringLiteral("B17"), QStringLiteral("B17"), n.CNPJ);
            g.wCampo(tcInt, QStringLiteral("B18"), QStringLiteral("mod"), 2, 2, 1, n.modelo, QStringLiteral("Modelo"));
            // The models accepted here depend on the layout version, so the same reference can
            // pass in one version and raise an alert in another.
            if (!ValidarModeloNFRef(n.modelo, NFe.infNFe.Versao()))
                g.wAlerta(QStringLiteral("B18"), QStringLiteral("mod"), QStringLiteral("Modelo"),
                          QString::fromUtf8("Modelo de documento inválido"));
            g.wCampo(tcInt, QStringLiteral("B19"), QStringLiteral("serie"), 1, 3, 1, n.serie, dSerie);
            g.wCampo(tcInt, QStringLiteral("B20"), QStringLiteral("nNF"), 1, 9, 1, n.nNF, dNNF);
            g.wGrupo(QStringLiteral("/refNF"));
        }
        if (r.RefNFP.nNF > 0) {
            const auto& n = r.RefNFP;
            g.wGrupo(QStringLiteral("refNFP"), QStringLiteral("B20a"));
            g.wCampo(tcInt, QStringLiteral("B20b"), QStringLiteral("cUF"), 2, 2, 1, n.cUF, dUF);
            if (!CodigoUFValido(n.cUF))
                g.wAlerta(QStringLiteral("B20b"), QStringLiteral("cUF"), dUF, kConteudoInvalido);
            g.wCampo(tcEsp, QStringLiteral("B20c"), QStringLiteral("AAMM"), 4, 4, 1, n.AAMM,
                     QString::fromUtf8("Ano e Mês"));
            if (!ValidarAAMM(n.AAMM))
                g.wAlerta(QStringLiteral("B20c"), QStringLiteral("AAMM"), QString::fromUtf8("Ano e Mês"),
                          QString::fromUtf8("Periodo inválido"));
            g.wCampoCNPJCPF(QStringLiteral("B20d"), QStringLiteral("B20e"), n.CNPJCPF);
            g.wCampo(tcStr, QStringLiteral("B20f"), QStringLiteral("IE"), 1, 14, 1, n.IE,
                     QString::fromUtf8("Inscrição Estadual"));
            // The model is held as text in this reference, while refNF has a number. Text that is
            // not a number becomes 0 through toInt.
            g.wCampo(tcInt, QStringLiteral("B20f"), QStringLiteral("mod"), 2, 2, 1, n.modelo.trimmed().toInt(),
                     QStringLiteral("Modelo"));
            g.wCampo(tcInt, QStringLiteral("B20g"), QStringLiteral("serie"), 1, 3, 1, n.serie, dSerie);
            g.wCampo(tcInt, QStringLiteral("B20h"), QStringLiteral("nNF"), 1, 9, 1, n.nNF, dNNF);
            g.wGrupo(QStringLiteral("/refNFP"));
        }
        if (!r.refCTe.isEmpty()) {
            const QString d = QStringLiteral("Chave de acesso do CT-e referenciado");
            g.wCampo(tcEsp, QStringLiteral("B20i"), QStringLiteral("refCTe"), 44, 44, 1, core::somenteNumero(r.refCTe), d);
            // A CT-e key goes through the general key check, not the NF-e one used for refNFe
            // above.
            if (!ValidarChaveAcesso(r.refCTe))
                g.wAlerta(QStringLiteral("B20i"), QStringLiteral("refCTe"), d, kConteudoInvalido);
        }
        // Presence is judged on the text of nCOO before conversion, so a counter that is filled in
        // but not numeric still opens the group and is passed on as 0.
        if (!r.RefECF.nCOO.isEmpty()) {
            g.wGrupo(QStringLiteral("refECF"), QStringLiteral("B20j"));
            g.wCampo(tcStr, QStringLiteral("B20k"), QStringLiteral("mod"), 2, 2, 1, ECFModRefToStr(r.RefECF.modelo),
                     QStringLiteral("Modelo"));
            g.wCampo(tcInt, QStringLiteral("B20l"), QStringLiteral("nECF"), 3, 3, 1, r.RefECF.nECF.trimmed().toInt(),
                     QString::fromUtf8("Número de ordem seqüencial do ECF"));
            g.wCampo(tcInt, QStringLiteral("B20m"), QStringLiteral("nCOO"), 6, 6, 1, r.RefECF.nCOO.trimmed().toInt(),
                     QString::fromUtf8("Número do Contador de Ordem de Operação - COO"));
            g.wGrupo(QStringLiteral("/refECF"));
        }
        g.wGrupo(QStringLiteral("/NFref"));
    }
    // The entries past the limit have been written by now. The alert reports the excess; it does
    // not cut the list.
    if (refs.Count() > 500)
        g.wAlerta(QStringLiteral("B12a"), QStringLiteral("NFref"), QStringLiteral("Quantidade de Documento Fiscal"),
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 500"));
}

namespace {

// Settles the place to write. For any country other than 1058, Brazil, the code, name and state
// are replaced by 9999999, EXTERIOR and EX whatever the caller filled in. With
// NormatizarMunicipios on, a missing code is then looked up by name, or a missing name by code. A
// place just replaced matches neither case, so no lookup is tried for it.
Lugar normalizar(const TNFeW::TGeradorOpcoes& op, int cMun, const QString& xMun, const QString& UF, int cPais) {
    Lugar l{cMun, xMun, UF};
    if (cPais != 1058)
        l = {9999999, QStringLiteral("EXTERIOR"), QStringLiteral("EX")};
    if (op.NormatizarMunicipios) {
        // The name is tested too, so that a place the caller already calls EXTERIOR but gave no
        // code is not searched for among the municipalities.
        if (l.cMun == 0 && l.xMun != QLatin1String("EXTERIOR"))
            l.cMun = ObterCodigoMunicipio(l.xMun, l.UF, op.PathArquivoMunicipios);
        else if (l.xMun.isEmpty() && l.cMun != 9999999)
            l.xMun = ObterNomeMunicipio(l.UF, l.cMun, op.PathArquivoMunicipios);
    }
    return l;
}

}  // namespace

void TNFeW::GerarEmit() {
    auto& g = Gerador;
    const auto& e = NFe.Emit;
    const auto& end = e.EnderEmit;
    g.wGrupo(QStringLiteral("emit"), QStringLiteral("C01"));
    g.wCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), e.CNPJCPF);
    g.wCampo(tcStr, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, e.xNome,
             QString::fromUtf8("Razão Social ou Nome"));
    g.wCampo(tcStr, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, e.xFant, QStringLiteral("Nome de Fantasia"));

    // The issuer is taken to be in Brazil: 1058 is passed here and written again as cPais below,
    // without reading the country code of the address.
    const Lugar l = normalizar(Opcoes, end.cMun, end.xMun, end.UF, 1058);
    g.wGrupo(QStringLiteral("enderEmit"), QStringLiteral("C05"));
    g.wCampo(tcStr, QStringLiteral("C06"), QStringLiteral("xLgr"), 2, 60, 1, end.xLgr, QStringLiteral("Logradouro"));
    g.wCampo(tcStr, QStringLiteral("C07"), QStringLiteral("nro"), 1, 60, 1, AjustarNro(Opcoes.AjustarTagNro, end.nro),
             QString::fromUtf8("Número"));
    g.wCampo(tcStr, QStringLiteral("C08"), QStringLiteral("xCpl"), 1, 60, 0, end.xCpl,
             QString::fromUtf8("Complemento (Endereço)"));
    g.wCampo(tcStr, QStringLiteral("C09"), QStringLiteral("xBairro"), 2, 60, 1, end.xBairro, QStringLiteral("Bairro"));
    g.wCampo(tcInt, QStringLiteral("C10"), QStringLiteral("cMun"), 1, 7, 1, l.cMun, QString::fromUtf8("Código do Município"));
    if (!ValidarCodigoMunicipio(l.cMun))
        g.wAlerta(QStringLiteral("C10"), QStringLiteral("cMun"), QString::fromUtf8("Código do Município"),
                  kConteudoInvalido);
    g.wCampo(tcStr, QStringLiteral("C11"), QStringLiteral("xMun"), 2, 60, 1, l.xMun, QString::fromUtf8("Nome do Município"));
    g.wCampo(tcStr, QStringLiteral("C12"), QStringLiteral("UF"), 2, 2, 1, l.UF, QStringLiteral("Sigla da UF"));
    if (!UFValida(l.UF))
        g.wAlerta(QStringLiteral("C12"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    g.wCampo(tcInt, QStringLiteral("C13"), QStringLiteral("CEP"), 8, 8, 1, end.CEP, QStringLiteral("CEP"));
    g.wCampo(tcInt, QStringLiteral("C14"), QStringLiteral("cPais"), 4, 4, 0, 1058, QString::fromUtf8("Código do País"));
    g.wCampo(tcStr, QStringLiteral("C15"), QStringLiteral("xPais"), 1, 60, 0, end.xPais, QString::fromUtf8("Nome do País"));
    g.wCampo(tcStr, QStringLiteral("C16"), QStringLiteral("fone"), 6, 14, 0, core::somenteNumero(end.fone), QStringLiteral("Telefone"));
    g.wGrupo(QStringLiteral("/enderEmit"));
    // Closing the address does not end emit, so the level goes back to "C01" for the registrations
    // that follow.
    g.IDNivel = QStringLiteral("C01");

    g.wCampo(tcStr, QStringLiteral("C17"), QStringLiteral("IE"), 0, 14, 1, inscricao(e.IE),
             QString::fromUtf8("Inscrição Estadual"));
    // The registration is checked against the state in Ide.cUF, not the one in the address. With
    // peAvulsaFisco both the missing and the invalid case are let through without an alert.
    if (Opcoes.ValidarInscricoes && NFe.Ide.procEmi != peAvulsaFisco) {
        if (e.IE.isEmpty())
            g.wAlerta(QStringLiteral("C17"), QStringLiteral("IE"), QString::fromUtf8("Inscrição Estadual"),
                      QStringLiteral("Nenhum valor informado"));
        else if (!IEValida(e.IE, SiglaUFDoCodigo(NFe.Ide.cUF)))
            g.wAlerta(QStringLiteral("C17"), QStringLiteral("IE"), QString::fromUtf8("Inscrição Estadual"),
                      kConteudoInvalido);
    }
    g.wCampo(tcStr, QStringLiteral("C18"), QStringLiteral("IEST"), 2, 14, 0, e.IEST,
             QString::fromUtf8("Inscrição Estadual do Substituto tributário"));
    g.wCampo(tcStr, QStringLiteral("C19"), QStringLiteral("IM"), 1, 15, 0, e.IM, QString::fromUtf8("Inscrição Municipal"));
    // CNAE depends on IM: without a municipal registration it is left out even when filled.
    if (!e.IM.isEmpty())
        g.wCampo(tcStr, QStringLiteral("C20"), QStringLiteral("CNAE"), 7, 7, 0, e.CNAE,
                 QString::fromUtf8("Classificação Nacional de Atividades Econômicas"));
    if (versao() >= 200)
        g.wCampo(tcStr, QStringLiteral("C21"), QStringLiteral("CRT"), 1, 1, 1, CRTToStr(e.CRT),
                 QString::fromUtf8("Código de Regime Tributário"));
    g.wGrupo(QStringLiteral("/emit"));
}

// Uses the same CNPJ test as the choice of the key's document in GerarXml, so this group is
// present exactly when the key was built on that CNPJ.
void TNFeW::GerarAvulsa() {
    const auto& a = NFe.Avulsa;
    if (a.CNPJ.trimmed().isEmpty())
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("avulsa"), QStringLiteral("D01"));
    g.wCampo(tcStr, QStringLiteral("D02"), QStringLiteral("CNPJ"), 14, 14, 1, a.CNPJ, QStringLiteral("CNPJ(MF)"));
    g.wCampo(tcStr, QStringLiteral("D03"), QStringLiteral("xOrgao"), 1, 60, 1, a.xOrgao, QString::fromUtf8("Orgão emitente"));
    g.wCampo(tcStr, QStringLiteral("D04"), QStringLiteral("matr"), 1, 60, 1, a.matr, QString::fromUtf8("Matrícula do agente"));
    g.wCampo(tcStr, QStringLiteral("D05"), QStringLiteral("xAgente"), 1, 60, 1, a.xAgente, QStringLiteral("Nome do agente"));
    g.wCampo(tcStr, QStringLiteral("D06"), QStringLiteral("fone"), 6, 14, 0, core::somenteNumero(a.fone), QStringLiteral("Telefone"));
    g.wCampo(tcStr, QStringLiteral("D07"), QStringLiteral("UF"), 2, 2, 1, a.UF, QStringLiteral("Sigla da UF"));
    if (!UFValida(a.UF))
        g.wAlerta(QStringLiteral("D07"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    g.wCampo(tcStr, QStringLiteral("D08"), QStringLiteral("nDAR"), 1, 60, 0, a.nDAR,
             QString::fromUtf8("Número do Documento Arrecadação de Receita"));
    g.wCampo(tcDat, QStringLiteral("D09"), QStringLiteral("dEmi"), 10, 10, 0, a.dEmi, QString::fromUtf8("Data de emissão"));
    g.wCampo(tcDe2, QStringLiteral("D10"), QStringLiteral("vDAR"), 1, 15, 0, a.vDAR,
             QStringLiteral("Valor total constante no Documento de arrecadação de Receita"));
    g.wCampo(tcStr, QStringLiteral("D11"), QStringLiteral("repEmi"), 1, 60, 1, a.repEmi,
             QString::fromUtf8("Repartição Fiscal emitente"));
    g.wCampo(tcDat, QStringLiteral("D12"), QStringLiteral("dPag"), 10, 10, 0, a.dPag,
             QString::fromUtf8("Data de pagamento do Documento de Arrecadação"));
    g.wGrupo(QStringLiteral("/avulsa"));
}

void TNFeW::GerarDest() {
    auto& g = Gerador;
    // Not const, unlike the references to the other parties, because old layouts have indIEDest
    // changed further down.
    auto& d = NFe.Dest;
    const auto& end = d.EnderDest;
    const int v = versao();
    const bool m55 = NFe.Ide.modelo == 55;
    g.wGrupo(QStringLiteral("dest"), QStringLiteral("E01"));
    // From 3.00 on, a foreign document or a country code other than 0 and 1058 selects
    // idEstrangeiro, which is written even when empty. Otherwise the recipient is identified by
    // CNPJ or CPF.
    if (v >= 300 && (!d.idEstrangeiro.isEmpty() || (end.cPais != 0 && end.cPais != 1058))) {
        g.wCampo(tcStr, QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"), 0, 20, 1, d.idEstrangeiro,
                 QString::fromUtf8("Documento de Identificação do Estrangeiro"));
        // The schema takes it empty or with 5 to 20 characters.
        const qsizetype n = Aparar(d.idEstrangeiro).size();
        if (n > 0 && n < 5)
            g.wAlerta(QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"),
                      QString::fromUtf8("Documento de Identificação do Estrangeiro"),
                      QString::fromUtf8("Tamanho menor que o mínimo permitido [") + Aparar(d.idEstrangeiro) + u']');
    } else {
        g.wCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), d.CNPJCPF, m55);
    }
    g.wCampo(tcStr, QStringLiteral("E04"), QStringLiteral("xNome"), 2, 60, m55 ? 1 : 0,
             NFe.Ide.tpAmb == taHomologacao ? kHomologacaoDest : d.xNome, QString::fromUtf8("Razão Social ou Nome"));

    // Keeps the state as written in the address for the registration check below. A foreign
    // recipient therefore has "EX" here, and it stays empty when no address is written.
    QString ufEscrita;
    // Model 55 has the address in all cases; other models have it only when a street was given.
    if (m55 || !end.xLgr.isEmpty()) {
        const Lugar l = normalizar(Opcoes, end.cMun, end.xMun, end.UF, end.cPais);
        ufEscrita = l.UF;
        g.wGrupo(QStringLiteral("enderDest"), QStringLiteral("E05"));
        g.wCampo(tcStr, QStringLiteral("E06"), QStringLiteral("xLgr"), 2, 60, 1, end.xLgr, QStringLiteral("Logradouro"));
        g.wCampo(tcStr, QStringLiteral("E07"), QStringLiteral("nro"), 1, 60, 1, AjustarNro(Opcoes.AjustarTagNro, end.nro),
                 QString::fromUtf8("Número"));
        g.wCampo(tcStr, QStringLiteral("E08"), QStringLiteral("xCpl"), 1, 60, 0, end.xCpl,
                 QString::fromUtf8("Complemento (Endereço)"));
        g.wCampo(tcStr, QStringLiteral("E09"), QStringLiteral("xBairro"), 1, 60, 1, end.xBairro, QStringLiteral("Bairro"));
        g.wCampo(tcInt, QStringLiteral("E10"), QStringLiteral("cMun"), 1, 7, 1, l.cMun,
                 QString::fromUtf8("Código do Município"));
        if (!ValidarCodigoMunicipio(l.cMun))
            g.wAlerta(QStringLiteral("E10"), QStringLiteral("cMun"), QString::fromUtf8("Código do Município"),
                      kConteudoInvalido);
        g.wCampo(tcStr, QStringLiteral("E11"), QStringLiteral("xMun"), 2, 60, 1, l.xMun,
                 QString::fromUtf8("Nome do Município"));
        g.wCampo(tcStr, QStringLiteral("E12"), QStringLiteral("UF"), 2, 2, 1, l.UF, QStringLiteral("Sigla da UF"));
        if (!UFValida(l.UF))
            g.wAlerta(QStringLiteral("E12"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
        g.wCampo(tcInt, QStringLiteral("E13"), QStringLiteral("CEP"), 8, 8, 0, end.CEP, QStringLiteral("CEP"));
        g.wCampo(tcInt, QStringLiteral("E14"), QStringLiteral("cPais"), 2, 4, 0, end.cPais,
                 QString::fromUtf8("Código do País"));
        // The check answers with a number of which 1 alone means valid. A country of 0 counts as
        // not given and raises no alert.
        if (end.cPais > 0 && ValidarCodigoPais(end.cPais) != 1)
            g.wAlerta(QStringLiteral("E14"), QStringLiteral("cPais"), QString::fromUtf8("Código do País"),
                      kConteudoInvalido);
        g.wCampo(tcStr, QStringLiteral("E15"), QStringLiteral("xPais"), 2, 60, 0, end.xPais,
                 QString::fromUtf8("Nome do País"));
        g.wCampo(tcStr, QStringLiteral("E16"), QStringLiteral("fone"), 6, 14, 0, core::somenteNumero(end.fone),
                 QStringLiteral("Telefone"));
        g.wGrupo(QStringLiteral("/enderDest"));
        g.IDNivel = QStringLiteral("E01");
    }
    // Layouts before 3.10 have no tag for this indicator. The note is set to inContribuinte
    // instead, so that a value left by the caller cannot make the next condition drop the
    // registration.
    if (v >= 310)
        g.wCampo(tcStr, QStringLiteral("E16a"), QStringLiteral("indIEDest"), 1, 1, 1, IndIEDestToStr(d.indIEDest),
                 QString::fromUtf8("Indicador da IE do Destinatário"));
    else
        d.indIEDest = inContribuinte;
    // A recipient marked inIsento gets no IE. The others get it when it is filled; before 3.00 it
    // is written even when empty.
    if (d.indIEDest != inIsento && (!d.IE.isEmpty() || v < 300)) {
        const QString descIE = QString::fromUtf8("Inscrição Estadual");
        if (d.IE.isEmpty() || d.IE.trimmed() == QLatin1String("ISENTO") || !(NFe.Ide.modelo == 65 && d.IE.trimmed().isEmpty()))
            g.wCampo(tcStr, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1, inscricao(d.IE), descIE);
        // "ISENTO" is no number to check, and an empty registration is accepted here, unlike the
        // issuer's, which raises an alert when missing.
        if (Opcoes.ValidarInscricoes && !d.IE.isEmpty() && d.IE.trimmed() != QLatin1String("ISENTO") &&
            !IEValida(d.IE, ufEscrita))
            g.wAlerta(QStringLiteral("E17"), QStringLiteral("IE"), descIE, kConteudoInvalido);
    }
    g.wCampo(tcStr, QStringLiteral("E18"), QStringLiteral("ISUF"), 8, 9, 0, d.ISUF, QString::fromUtf8("Inscrição na SUFRAMA"));
    // The SUFRAMA registration is optional, so it is checked only when filled, and under the same
    // option as the state registrations.
    if (Opcoes.ValidarInscricoes && !d.ISUF.isEmpty() && !ISUFValida(d.ISUF))
        g.wAlerta(QStringLiteral("E18"), QStringLiteral("ISUF"), QString::fromUtf8("Inscrição na SUFRAMA"),
                  kConteudoInvalido);
    g.wCampo(tcStr, QStringLiteral("E18a"), QStringLiteral("IM"), 1, 15, 0, d.IM, QString::fromUtf8("Inscrição Municipal"));
    g.wCampo(tcStr, QStringLiteral("E19"), QStringLiteral("email"), 1, 60, 0, d.Email, QStringLiteral("Endereço de Email"));
    g.wGrupo(QStringLiteral("/dest"));
}

// Serves both places, whose fields share their numbering and differ in the letter: id("07") gives
// "F07" for the pickup and "G07" for the delivery. A change to a field here therefore affects both
// groups.
void TNFeW::GerarLocal(const TLocal& x, bool retirada) {
    auto& g = Gerador;
    const QString p = retirada ? QStringLiteral("F") : QStringLiteral("G");
    auto id = [&](const char* n) { return p + QLatin1String(n); };
    // The delivery place is written as the caller gave it. Only the pickup place goes through
    // normalizar, with the issuer's country deciding whether it counts as foreign.
    Lugar l{x.cMun, x.xMun, x.UF};
    if (retirada)
        l = normalizar(Opcoes, x.cMun, x.xMun, x.UF, NFe.Emit.EnderEmit.cPais);
    const QString tag = retirada ? QStringLiteral("retirada") : QStringLiteral("entrega");
    g.wGrupo(tag, id("01"));
    g.wCampoCNPJCPF(id("02"), id("02a"), x.CNPJCPF, true, false);
    g.wCampo(tcStr, id("02b"), QStringLiteral("xNome"), 2, 60, 0, x.xNome, QString::fromUtf8("Razão Social ou Nome"));
    g.wCampo(tcStr, id("03"), QStringLiteral("xLgr"), 2, 60, 1, x.xLgr, QStringLiteral("Logradouro"));
    g.wCampo(tcStr, id("04"), QStringLiteral("nro"), 1, 60, 1, AjustarNro(Opcoes.AjustarTagNro, x.nro),
             QString::fromUtf8("Número"));
    g.wCampo(tcStr, id("05"), QStringLiteral("xCpl"), 1, 60, 0, x.xCpl, QString::fromUtf8("Complemento (Endereço)"));
    g.wCampo(tcStr, id("06"), QStringLiteral("xBairro"), 1, 60, 1, x.xBairro, QStringLiteral("Bairro"));
    g.wCampo(tcInt, id("07"), QStringLiteral("cMun"), 1, 7, 1, l.cMun, QString::fromUtf8("Código do Município"));
    if (!ValidarCodigoMunicipio(l.cMun))
        g.wAlerta(id("07"), QStringLiteral("cMun"), QString::fromUtf8("Código do Município"), kConteudoInvalido);
    g.wCampo(tcStr, id("08"), QStringLiteral("xMun"), 2, 60, 1, l.xMun, QString::fromUtf8("Nome do Município"));
    g.wCampo(tcStr, id("09"), QStringLiteral("UF"), 2, 2, 1, l.UF, QStringLiteral("Sigla da UF"));
    if (!UFValida(l.UF))
        g.wAlerta(id("09"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    g.wCampo(tcInt, id("10"), QStringLiteral("CEP"), 8, 8, 0, x.CEP, QStringLiteral("CEP"));
    g.wCampo(tcInt, id("11"), QStringLiteral("cPais"), 2, 4, 0, x.cPais, QString::fromUtf8("Código do País"));
    if (x.cPais > 0 && ValidarCodigoPais(x.cPais) != 1)
        g.wAlerta(id("11"), QStringLiteral("cPais"), QString::fromUtf8("Código do País"), kConteudoInvalido);
    g.wCampo(tcStr, id("12"), QStringLiteral("xPais"), 2, 60, 0, x.xPais, QString::fromUtf8("Nome do País"));
    g.wCampo(tcStr, id("13"), QStringLiteral("fone"), 6, 14, 0, core::somenteNumero(x.fone), QStringLiteral("Telefone"));
    g.wCampo(tcStr, id("14"), QStringLiteral("email"), 1, 60, 0, x.Email, QStringLiteral("Endereço de Email"));
    // "ISENTO" is written as a required field. Anything else is reduced to digits and is optional,
    // so a place without a registration is accepted.
    if (x.IE.trimmed() == QLatin1String("ISENTO"))
        g.wCampo(tcStr, id("15"), QStringLiteral("IE"), 0, 14, 1, x.IE.trimmed(), QString::fromUtf8("Inscrição Estadual"));
    else
        g.wCampo(tcStr, id("15"), QStringLiteral("IE"), 2, 14, 0, core::somenteNumero(x.IE), QString::fromUtf8("Inscrição Estadual"));
    g.wGrupo(u'/' + tag);
}

void TNFeW::GerarAutXML() {
    auto& g = Gerador;
    for (int i = 0; i < NFe.autXML.Count(); ++i) {
        g.wGrupo(QStringLiteral("autXML"), QStringLiteral("G50"));
        g.wCampoCNPJCPF(QStringLiteral("G51"), QStringLiteral("G52"), NFe.autXML[i].CNPJCPF);
        g.wGrupo(QStringLiteral("/autXML"));
    }
    // As with the references, all entries are written first; an eleventh one raises the alert but
    // stays in the document.
    if (NFe.autXML.Count() > 10)
        g.wAlerta(QStringLiteral("G50"), QStringLiteral("autXML"), {},
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 10"));
}

}  // namespace nfe
