// The invoice container: NotaFiscal (one note with its XML texts, signing, validation and files) and the list
// TNotasFiscais of the NF-e component.
#include "nfe/notas.h"

#include "core/codigo_pagina.h"
#include "core/texto.h"
#include "nfe/erro.h"
#include "nfe/fuso_horario.h"
#include "nfe/leitor.h"
#include "nfe/regras_negocio.h"
#include "nfe/textos.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace nfe {

namespace {

// Keeps each note in two forms, the TNFe in memory and its XML text, and moves between them:
// LerXML fills the object from a text, GerarXML writes the text from the object, and Assinar
// regenerates, signs and stores the signed text. Validation and signature checks work on the
// signed text when there is one, cut down to the bare NFe element. Storing an unsigned text drops
// the signed one, so the two cannot drift apart. TNotasFiscais owns the notes, splits incoming
// texts into them and repeats the operations over the list; settings and services come from the
// component that owns the list.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// The leading space is part of the match: removing it from an NFe tag leaves the bare tag name
// with no gap before the closing bracket.
const QString kAtributoNamespace = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString kQuebra = QStringLiteral("\r\n");

// Looks at the first 50 characters without regard to case, and wants "utf-8" after the word
// "encoding". A text with no declaration gives false, so callers add one.
bool declaraUtf8(const QString& texto) {
    const QString inicio = texto.left(50).toLower();
    const qsizetype e = inicio.indexOf(QStringLiteral("encoding"));
    return e >= 0 && inicio.indexOf(QStringLiteral("utf-8"), e) >= 0;
}

// A text without a declaration, or with one that is not closed, comes back untouched, outer blanks
// included; otherwise what follows the first "?>" is returned.
QString semDeclaracao(const QString& texto) {
    const QString t = Aparar(texto);
    if (!t.startsWith(QStringLiteral("<?")))
        return texto;
    const qsizetype f = t.indexOf(QStringLiteral("?>"));
    return f < 0 ? texto : t.mid(f + 2);
}

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Whether the text holds an NFe element of the NF-e namespace, whatever its prefix.
bool temNFe(const QString& xml) {
    // A parse error also ends the loop, so a malformed text counts as holding a note if the
    // element was met before the error.
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"NFe" && r.namespaceUri() == kNamespaceNFe)
            return true;
    return false;
}

// Searches in document order, going down into an element before moving to its next sibling. The ns
// test comes before ns->href because an element without a namespace has a null ns.
xmlNodePtr elementoNFe(xmlNodePtr no) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(no->name, BAD_CAST "NFe") && no->ns &&
            xmlStrEqual(no->ns->href, BAD_CAST "http://www.portalfiscal.inf.br/nfe"))
            return no;
        if (xmlNodePtr dentro = elementoNFe(no->children))
            return dentro;
    }
    return nullptr;
}

// The NFe element alone, as a document of its own: a wrapping nfeProc and its protocol are dropped, and an
// element that inherited its namespace from the wrapper gets the declaration it needs to stand alone, so the
// schema and the signature see the document that was signed. The element is copied as parsed, never cut out of
// the text by offsets, so indentation around it cannot shift what is taken. A note that already stands alone,
// or a text that does not parse (the checks then report it), is returned as it is.
QString somenteNFe(const QString& xml) {
    const QByteArray dados = xml.toUtf8();
    using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
    Doc doc(xmlReadMemory(dados.constData(), static_cast<int>(dados.size()), "nfe.xml", "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
            &xmlFreeDoc);
    // A document with a DTD is left whole too: copying one element would separate it from
    // declarations its content may depend on.
    if (!doc || doc->intSubset || doc->extSubset)
        return xml;
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNodePtr nfe = elementoNFe(raiz);
    if (!nfe || nfe == raiz)
        return xml;
    Doc so(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc);
    xmlNodePtr copia = xmlDocCopyNode(nfe, so.get(), 1);
    if (!copia)
        return xml;
    // the copy declares on itself a namespace it inherited; nothing else is reconciled, as that would rename
    // the signature's default namespace
    xmlDocSetRootElement(so.get(), copia);
    // libxml allocates this buffer, so it must be copied into the QString before xmlFree releases
    // it; the two documents are released by their unique_ptr.
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(so.get(), &texto, &tamanho, "UTF-8");
    if (!texto)
        return xml;
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(texto), tamanho);
    xmlFree(texto);
    return r;
}

// The reader looks for unprefixed names: a document that writes the NF-e namespace with a prefix ("nfe:") is
// read from a copy written without it. Any other document is returned as it is.
QString semPrefixoNFe(const QString& xml) {
    {
        // This first pass only looks, and stops at the first prefixed NF-e element, so documents
        // without a prefix are not rewritten and keep their exact text.
        QXmlStreamReader r(xml);
        bool comPrefixo = false;
        while (!r.atEnd() && !comPrefixo)
            if (r.readNext() == QXmlStreamReader::StartElement)
                comPrefixo = r.namespaceUri() == kNamespaceNFe && !r.prefix().isEmpty();
        if (!comPrefixo)
            return xml;
    }
    QString copia;
    QXmlStreamWriter w(&copia);
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            const bool daNFe = r.namespaceUri() == kNamespaceNFe;
            // An NF-e element loses its prefix (nfe:infNFe becomes infNFe), while one of another
            // namespace keeps its qualified name, which is why the other declarations are written
            // again below.
            w.writeStartElement(daNFe ? r.name().toString() : r.qualifiedName().toString());
            for (const auto& d : r.namespaceDeclarations()) {
                // Dropped because the elements that used it are now written without a namespace,
                // the form the reader searches for.
                if (d.namespaceUri() == kNamespaceNFe)
                    continue;
                if (d.prefix().isEmpty())
                    w.writeDefaultNamespace(d.namespaceUri().toString());
                else
                    w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
            }
            for (const auto& a : r.attributes())
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement: w.writeEndElement(); break;
        // The reader has decoded the text and the writer escapes it again, so an escaped "<" in a
        // description remains text and does not open an element.
        case QXmlStreamReader::Characters: w.writeCharacters(r.text().toString()); break;
        default: break;
        }
    }
    return r.hasError() ? xml : copia;
}

// Gives start and length of the stretch, both tags included, or {-1, 0} when either tag is
// missing. In "ab<x>1</x>" the tags of x give {2, 8}: it starts at 2, the closing tag starts at 6
// and has 4 characters, and 6 + 4 - 2 is 8.
std::pair<qsizetype, qsizetype> trecho(const QString& t, const QString& abre, const QString& fecha) {
    const qsizetype a = t.indexOf(abre);
    if (a < 0)
        return {-1, 0};
    const qsizetype f = t.indexOf(fecha, a);
    if (f < 0)
        return {-1, 0};
    return {a, f + fecha.size() - a};
}

}  // namespace

// ---- NotaFiscal

NotaFiscal::NotaFiscal(TNotasFiscais& lista) : lista_(lista) {
    // A new note starts from the current settings, read through lista_, which the initialiser list
    // has already bound. Changing the settings later does not touch these fields in notes that
    // already exist.
    auto& c = Configuracoes();
    nfe_.Ide.modelo = ModeloDFToStr(c.Geral.ModeloDF).toInt();
    nfe_.infNFe.setVersao(VersaoDFToDbl(c.Geral.VersaoDF));
    nfe_.Ide.tpNF = tnSaida;
    nfe_.Ide.indPag = ipVista;
    nfe_.Ide.verProc = QStringLiteral("DUVoNFe");
    nfe_.Ide.tpAmb = c.WebServices.Ambiente;
    nfe_.Ide.tpEmis = c.Geral.FormaEmissao;
    // The contingency date and reason go in together, and just when the emission form is not the
    // normal one and a date was configured.
    if (c.Geral.FormaEmissao != teNormal && c.Geral.dhCont.isValid()) {
        nfe_.Ide.dhCont = DataHora::de(c.Geral.dhCont);
        nfe_.Ide.xJust = c.Geral.xJust;
    }
    if (componente().DANFE)
        nfe_.Ide.tpImp = componente().DANFE->TipoDANFE;
    nfe_.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    nfe_.Emit.EnderEmit.cPais = 1058;
    nfe_.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    nfe_.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    nfe_.Dest.EnderDest.cPais = 1058;
}

TConfiguracoesNFe& NotaFiscal::Configuracoes() { return lista_.Configuracoes(); }
TDUVoDFe& NotaFiscal::componente() { return lista_.DUVoNFe(); }

// The digits of the ID, without its "NFe" prefix; empty while the note has no key, which callers
// use as the test for that.
QString NotaFiscal::NumID() const { return core::somenteNumero(nfe_.infNFe.ID); }

// Makes sure the stored text declares UTF-8, replacing a declaration of another encoding, which
// matches the UTF-8 bytes GravarStream produces. An unsigned text clears xmlAssinado_, so after a
// regeneration XMLAssinado signs again instead of returning a signature over old content.
void NotaFiscal::setXMLOriginal(const QString& texto) {
    xmlOriginal_ = declaraUtf8(texto) ? texto : kDeclaracao + semDeclaracao(texto);
    if (XMLEstaAssinado(xmlOriginal_))
        xmlAssinado_ = xmlOriginal_;
    else
        xmlAssinado_.clear();
}

// Signs on demand, so what looks like a plain read can regenerate the XML, use the certificate,
// save a file and throw.
const QString& NotaFiscal::XMLAssinado() {
    if (xmlAssinado_.isEmpty())
        Assinar();
    return xmlAssinado_;
}

// Copied before each generation, so a changed setting takes effect the next time the XML or TXT is
// produced.
void NotaFiscal::configurarEscritor() {
    auto& c = Configuracoes();
    auto& g = nfeW_.Gerador.Opcoes;
    g.FormatoAlerta = c.Geral.FormatoAlerta();
    g.RetirarAcentos = c.Geral.RetirarAcentos;
    g.RetirarEspacos = c.Geral.RetirarEspacos;
    g.IdentarXML = c.Geral.IdentarXML;
    nfeW_.Opcoes.NormatizarMunicipios = c.Arquivos.NormatizarMunicipios;
    nfeW_.Opcoes.PathArquivoMunicipios = c.Arquivos.PathArquivoMunicipios;
    nfeW_.Opcoes.CamposFatObrigatorios = c.Geral.CamposFatObrigatorios;
    nfeW_.Opcoes.ForcarGerarTagRejeicao938 = c.Geral.ForcarGerarTagRejeicao938;
    nfeW_.Opcoes.GerarTXTSimultaneamente = false;
}

// Returns the generated text without storing it. Assinar relies on this when it generates a second
// time: passing through guardarGerado there would replace the signed text with the new one.
QString NotaFiscal::gerarPelasConfiguracoes() {
    configurarEscritor();
    auto& c = Configuracoes();
    nfeW_.IdCSRT = c.RespTec.IdCSRT;
    nfeW_.CSRT = c.RespTec.CSRTClaro();
    ObterTimeZoneConf().Assign(c.WebServices.TimeZoneConf);
    nfeW_.GerarXml();
    // The plain code is needed just while GerarXml runs, so it is not kept in the writer
    // afterwards.
    nfeW_.CSRT.clear();
    return nfeW_.Gerador.ArquivoFormatoXML;
}

// After a generation: the XML text, the file name when the key changed, and the writer's alerts.
void NotaFiscal::guardarGerado(const QString& idAnterior) {
    // Goes through setXMLOriginal, so a generated text without a signature also discards the
    // earlier signed text.
    setXMLOriginal(nfeW_.Gerador.ArquivoFormatoXML);
    // A note left without a key keeps its file name: the missing key is reported where it is signed or checked.
    if (!NomeArq.isEmpty() && idAnterior != nfe_.infNFe.ID && nfeW_.ErroChaveAcesso.isEmpty())
        NomeArq = CalcularNomeArquivoCompleto({}, QFileInfo(NomeArq).path());
    alertas_.clear();
    for (const QString& a : nfeW_.Gerador.ListaDeAlertas)
        alertas_ += a + kQuebra;
}

QString NotaFiscal::GerarXML() {
    // Taken before the writer runs, since generation can change the ID; guardarGerado compares the
    // two to decide whether the file needs a new name.
    const QString idAnterior = nfe_.infNFe.ID;
    gerarPelasConfiguracoes();
    guardarGerado(idAnterior);
    return xmlOriginal_;
}

QString NotaFiscal::GerarTXT() {
    const QString idAnterior = nfe_.infNFe.ID;
    // Unlike GerarXML, the CSRT and the time-zone settings are left as they are.
    configurarEscritor();
    // The nfe:: is required: without it the name would resolve to this class's own GerarTXT, which
    // takes no argument.
    const QString txt = nfe::GerarTXT(nfeW_);
    guardarGerado(idAnterior);
    return txt;
}

bool NotaFiscal::GravarTXT(const QString& NomeArquivo, const QString& PathArquivo) {
    // With no name given, this needs an ID already in the note and throws without one. If the
    // generation below then changes the key, guardarGerado renames NomeArq within the same folder.
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    const QString txt = GerarTXT();
    TDUVoDFe& comp = componente();
    return nfe::GravarTXT(txt, NomeArquivoTXT(NomeArq, comp.Configuracoes().Arquivos.PathSalvar()),
                          erroAoSalvarDoComponente(comp));
}

// The order matters: check the issuer, clear the old signature, generate, refuse a bad key, sign,
// copy the signature's values into the note, and for model 65 add the supplement built from them.
// Saving comes last, so the file holds the final text.
void NotaFiscal::Assinar() {
    TDUVoDFe& comp = componente();
    // An authorised note keeps the text the authority accepted: it is never signed again.
    if (!nfe_.procNFe.nProt.isEmpty()) {
        // With the signed text at hand there is nothing to do and the call returns quietly, so
        // signing a whole list passes over authorised notes; without it the call throws.
        if (!xmlAssinado_.isEmpty())
            return;
        throw EDUVoNFeException(QStringLiteral("A nota já tem protocolo de autorização (") + nfe_.procNFe.nProt +
                                QStringLiteral(") e não pode ser assinada novamente"));
    }
    // When the component signs, the certificate is checked before any work. When OnAntesDeAssinar
    // signs, the certificate is known only from the result, so the check waits until after the
    // callback.
    if (!comp.OnAntesDeAssinar)
        comp.SSL.ValidarCNPJCertificado(nfe_.Emit.CNPJCPF);

    nfe_.signature.Clear();
    QString xml = GerarXML();
    // The writer reports a bad key during generation, so this test has to follow GerarXML and come
    // before the signing.
    recusarSemChave();
    if (!declaraUtf8(xml))
        xml = kDeclaracao + semDeclaracao(xml);
    QString assinado;
    if (comp.OnAntesDeAssinar) {
        assinado = comp.OnAntesDeAssinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        // Whoever signed, the certificate must belong to the issuer.
        TLeitor l;
        l.Grupo = assinado;
        QString cnpj, cpf;
        TDFeSSL::DocumentosDoCertificado(l.rCampo(tcStr, QStringLiteral("X509Certificate")).toString(), cnpj, cpf);
        TDFeSSL::ConferirEmitente(nfe_.Emit.CNPJCPF, cnpj, cpf);
    } else
        assinado = comp.SSL.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // Both texts become the signed one, so saving, mailing and validating use the same bytes.
    xmlAssinado_ = assinado;
    xmlOriginal_ = assinado;

    // The values are read back from the signed text, whoever signed it; the QR code below needs
    // DigestValue, so this step must precede it.
    TLeitor l;
    l.Grupo = assinado;
    nfe_.signature.URI = l.rAtributo(QStringLiteral("Reference URI="));
    nfe_.signature.DigestValue = l.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
    nfe_.signature.SignatureValue = l.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
    nfe_.signature.X509Certificate = l.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();

    if (nfe_.Ide.modelo == 65) {
        if (!comp.GetURLQRCode)
            throw EDUVoNFeException(QStringLiteral("Endereço do QR-Code da NFC-e não configurado"));
        // A foreign identification takes precedence over CNPJ or CPF; with neither, the QR code
        // receives an empty document.
        const QString docDest =
            (!nfe_.Dest.idEstrangeiro.isEmpty() ? nfe_.Dest.idEstrangeiro : nfe_.Dest.CNPJCPF).trimmed();
        const double versao = nfe_.infNFe.Versao();
        nfe_.infNFeSupl.qrCode =
            comp.GetURLQRCode(nfe_.Ide.cUF, nfe_.Ide.tpAmb, NumID(), docDest, nfe_.Ide.dEmi,
                              nfe_.Total.ICMSTot.vNF, nfe_.Total.ICMSTot.vICMS, nfe_.signature.DigestValue, versao);
        if (nfe_.infNFe.VersaoCentesimos() >= 400 && comp.GetURLConsultaNFCe)
            nfe_.infNFeSupl.urlChave = comp.GetURLConsultaNFCe(nfe_.Ide.cUF, nfe_.Ide.tpAmb, versao);
        // The supplement lies outside the signed element: it is put into the signed text, whose infNFe stays
        // byte for byte as signed.
        const QString gerado = gerarPelasConfiguracoes();
        const auto [ga, gt] = trecho(gerado, QStringLiteral("<infNFeSupl>"), QStringLiteral("</infNFeSupl>"));
        if (ga >= 0) {
            const QString supl = gerado.mid(ga, gt);
            const auto [sa, st] = trecho(assinado, QStringLiteral("<infNFeSupl>"), QStringLiteral("</infNFeSupl>"));
            // An existing supplement is replaced, otherwise the new one goes right behind the
            // closing infNFe tag, whose 9 characters explain the + 9.
            if (sa >= 0)
                assinado.replace(sa, st, supl);
            else
                assinado.insert(assinado.indexOf(QStringLiteral("</infNFe>")) + 9, supl);
        }
        xmlAssinado_ = assinado;
        xmlOriginal_ = assinado;
    }

    auto& a = Configuracoes().Arquivos;
    // Signing writes a file only when saving is on and not restricted to processed notes. A name
    // the note already has is kept, so a note loaded from a file is written back under that name.
    if (a.Salvar && !a.SalvarApenasNFeProcessadas)
        comp.Gravar(NomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : NomeArq, xmlAssinado_);
}

// Prefers the signed text and strips any nfeProc wrapper, so the schema and the signature check
// receive the bare note even when it was loaded with its protocol.
QString NotaFiscal::textoDaNota() const {
    return somenteNFe(xmlAssinado_.isEmpty() ? xmlOriginal_ : xmlAssinado_);
}

// A note the writer could not give a valid access key is neither signed nor validated, so never sent: the
// authority would refuse it, or know it by a key with another code than the one asked for.
void NotaFiscal::recusarSemChave() {
    // The message is left by the last generation. LerXML clears it, so a note read from a text is
    // not refused for an earlier failure.
    if (nfeW_.ErroChaveAcesso.isEmpty())
        return;
    erroValidacao_ = QStringLiteral("Chave de acesso inválida na nota: ") + QString::number(nfe_.Ide.nNF) + kQuebra +
                     nfeW_.ErroChaveAcesso;
    erroValidacaoCompleto_ = erroValidacao_;
    throw EDUVoNFeException(erroValidacao_);
}

void NotaFiscal::Validar() {
    recusarSemChave();
    const QString texto = textoDaNota();
    bool ok = false;
    const TpcnModeloDF modelo = StrToModeloDF(ok, QString::number(nfe_.Ide.modelo));
    const double versao = nfe_.infNFe.Versao();
    // The version, model and state together decide which of the two layouts names the schema file,
    // so the same note data can be checked against another schema when its state changes.
    const bool autorizacao = TDUVoDFe::EhAutorizacao(DblToVersaoDF(ok, versao), modelo, nfe_.Ide.cUF);
    const QString schema =
        componente().GerarNomeArqSchema(autorizacao ? LayNfeAutorizacao : LayNfeRecepcao, versao);
    QString mensagens;
    if (componente().SSL.Validar(texto, schema, mensagens, &nfeW_.Gerador.DescricaoDosCampos))
        return;
    erroValidacao_ = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(nfe_.Ide.nNF) +
                     kQuebra + alertas_;
    // The full text with the schema messages is kept in any case; the setting below chooses just
    // which of the two texts the exception carries.
    erroValidacaoCompleto_ = erroValidacao_ + kQuebra + mensagens;
    throw EDUVoNFeException(Configuracoes().Geral.ExibirErroSchema ? erroValidacaoCompleto_ : erroValidacao_);
}

// Unlike Validar, a failure is returned as false with the reason in erroValidacao_, so the list
// can go on and gather the errors of several notes.
bool NotaFiscal::VerificarAssinatura() {
    QString mensagens;
    const bool ok = componente().SSL.VerificarAssinatura(textoDaNota(), mensagens, QStringLiteral("infNFe"));
    if (!ok)
        erroValidacao_ = QStringLiteral("Falha na validação da assinatura da nota: ") +
                         QString::number(nfe_.Ide.nNF) + kQuebra + mensagens;
    return ok;
}

bool NotaFiscal::LerXML(const QString& AXML) {
    // The text is stored as received, apart from its declaration; the simplified copy made below
    // serves the reader alone, so a signature in the original stays intact.
    setXMLOriginal(AXML);
    nfeW_.ErroChaveAcesso.clear();
    // Entity references stay in place while elements are located; each value is decoded on its own by the
    // reader, so a supplier's text can never turn into elements of the note.
    QString texto = semDeclaracao(semPrefixoNFe(AXML));
    // The reader matches plain tag names, so the default namespace attribute is taken out wherever
    // it occurs in this copy.
    texto.remove(kAtributoNamespace);
    nfeR_.Leitor.Arquivo = texto;
    return nfeR_.LerXml();
}

bool NotaFiscal::GravarXML(const QString& NomeArquivo, const QString& PathArquivo) {
    // A text already present is written as it stands: changes made to the note since then reach
    // the file only after GerarXML. The generation comes before the file name, which may need the
    // new key.
    if (xmlOriginal_.isEmpty())
        GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return componente().Gravar(NomeArq, xmlOriginal_);
}

bool NotaFiscal::GravarStream(QByteArray& destino) {
    if (xmlOriginal_.isEmpty())
        GerarXML();
    destino = xmlOriginal_.toUtf8();
    return true;
}

void NotaFiscal::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                             bool EnviaPDF, const QStringList& sCC, const QStringList& Anexos,
                             const QStringList& sReplyTo) {
    TDUVoDFe& comp = componente();
    if (!comp.MAIL)
        throw EDUVoNFeException(QStringLiteral("Componente DUVoMail não associado"));
    TMensagemEmail m;
    m.Para = sPara;
    m.Assunto = sAssunto;
    m.Mensagem = sMensagem;
    m.CC = sCC;
    m.Anexos = Anexos;
    m.ResponderPara = sReplyTo;
    // Comes before the attachment names because it may generate the XML, and with it the key that
    // NumID reads.
    GravarStream(m.Documento);
    if (EnviaPDF && comp.DANFE) {
        // The PDF has to be produced before the mail goes out, and the path added below must match
        // the name the report gives it. Without a DANFE component the message carries the XML and
        // no PDF, with no error.
        comp.DANFE->ImprimirDANFEPDF(&nfe_);
        m.Anexos << comp.DANFE->PathPDF() + NumID() + QStringLiteral("-nfe.pdf");
    }
    m.NomeDocumento = NumID() + QStringLiteral("-nfe.xml");
    comp.EnviarEmail(m);
}

void NotaFiscal::Imprimir() {
    if (!componente().DANFE)
        throw EDUVoNFeException(QStringLiteral("Componente DA") + ModeloDFToPrefixo(Configuracoes().Geral.ModeloDF) +
                                QStringLiteral(" não associado."));
    componente().DANFE->ImprimirDANFE(&nfe_);
}

void NotaFiscal::ImprimirPDF() {
    if (!componente().DANFE)
        throw EDUVoNFeException(QStringLiteral("Componente DA") + ModeloDFToPrefixo(Configuracoes().Geral.ModeloDF) +
                                QStringLiteral(" não associado."));
    componente().DANFE->ImprimirDANFEPDF(&nfe_);
}

QString NotaFiscal::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo) {
    if (NomeArquivo.trimmed().isEmpty()) {
        if (NumID().isEmpty())
            throw EDUVoNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
        NomeArquivo = NumID() + QStringLiteral("-nfe.xml");
    }
    // A name that contains a separator is taken as a complete path, and PathArquivo is then
    // ignored.
    if (NomeArquivo.contains(u'/') || NomeArquivo.contains(u'\\'))
        return NomeArquivo;
    if (PathArquivo.trimmed().isEmpty()) {
        auto& c = Configuracoes();
        // The configured folder can depend on a date: that of the note's emission or today's, as
        // the setting says.
        const DataHora data = c.Arquivos.EmissaoPathNFe ? nfe_.Ide.dEmi : DataHora::de(QDateTime::currentDateTime());
        PathArquivo = c.Arquivos.GetPathNFe(data, nfe_.Emit.CNPJCPF, nfe_.Ide.modelo, c.Geral.ModeloDF);
    }
    PathArquivo = PathArquivo.trimmed();
    if (!PathArquivo.endsWith(u'/') && !PathArquivo.endsWith(u'\\'))
        PathArquivo += u'/';
    return PathArquivo + NomeArquivo;
}

// Rebuilds each part of the key from the note's fields and compares it with the ID. After "NFe"
// come state (2 digits), year and month (4), CNPJ (14), model (2), series (3), number (9),
// emission type (1) and code (8); number 123 must appear as 000000123. An 11-digit CPF is padded
// with three zeros. The last digit, at position 46, is not compared here. An ID that is too short
// yields shorter pieces and so gives false.
bool NotaFiscal::ValidarConcatChave() {
    const QString chave = QStringLiteral("NFe") + NumID();
    const auto& i = nfe_.Ide;
    const QDate d = i.dEmi.data();
    const QString partes[][2] = {
        {chave.mid(3, 2), QStringLiteral("%1").arg(i.cUF, 2, 10, QChar(u'0'))},
        {chave.mid(5, 2), QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0'))},
        {chave.mid(7, 2), QStringLiteral("%1").arg(d.month(), 2, 10, QChar(u'0'))},
        {chave.mid(9, 14), core::somenteNumero(nfe_.Emit.CNPJCPF).rightJustified(14, u'0')},
        {chave.mid(23, 2), QStringLiteral("%1").arg(i.modelo, 2, 10, QChar(u'0'))},
        {chave.mid(25, 3), QStringLiteral("%1").arg(i.serie, 3, 10, QChar(u'0'))},
        {chave.mid(28, 9), QStringLiteral("%1").arg(i.nNF, 9, 10, QChar(u'0'))},
        {chave.mid(37, 1), TipoEmissaoToStr(i.tpEmis)},
        {chave.mid(38, 8), QStringLiteral("%1").arg(i.cNF < 0 ? 0 : i.cNF, 8, 10, QChar(u'0'))}};
    for (const auto& p : partes)
        if (p[0] != p[1])
            return false;
    return true;
}

bool NotaFiscal::ValidarRegrasdeNegocios() {
    return ValidarRegrasdeNegocios(DataHora::de(QDateTime::currentDateTime()));
}

bool NotaFiscal::ValidarRegrasdeNegocios(const DataHora& inicio) {
    const auto& c = Configuracoes();
    const ConfiguracaoRegras conf{c.Geral.FormaEmissao, c.WebServices.Ambiente, c.WebServices.UFCodigo};
    // The result of the key comparison is passed in because the rules function receives just the
    // note and the settings, not this object.
    const QString mensagens = RegrasDeNegocioQuebradas(nfe_, conf, inicio, ValidarConcatChave());
    erroRegras_ = TextoErroRegrasDeNegocio(nfe_.Ide.nNF, mensagens);
    return mensagens.isEmpty();
}

// ---- TNotasFiscais

TNotasFiscais::TNotasFiscais(TDUVoDFe* AOwner) : dono_(AOwner) {
    if (!AOwner)
        throw EDUVoNFeException(QStringLiteral("AOwner deve ser do tipo TDUVoNFe"));
}

NotaFiscal& TNotasFiscais::Add() {
    // The notes are held by pointer, so references given out by Add or Items stay valid when the
    // list grows, until the note itself is deleted.
    notas_.push_back(std::make_unique<NotaFiscal>(*this));
    return *notas_.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index) {
    // An index equal to Count() is accepted and appends, unlike in Items, where it is out of
    // range.
    if (Index < 0 || Index > Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return **notas_.insert(notas_.begin() + Index, std::make_unique<NotaFiscal>(*this));
}

NotaFiscal& TNotasFiscais::Items(int Index) {
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return *notas_[static_cast<std::size_t>(Index)];
}

void TNotasFiscais::Delete(int Index) {
    // Called for its bounds check alone: erasing at a bad index would be undefined behaviour.
    Items(Index);
    notas_.erase(notas_.begin() + Index);
}

void TNotasFiscais::SetItem(int, const NotaFiscal&) {
    throw EDUVoNFeException(QStringLiteral("Cannot assign a NotaFiscal to a NotaFiscal"));
}

void TNotasFiscais::GerarNFe() {
    for (auto& n : notas_)
        n->GerarXML();
}

// An exception from one note ends the loop: the notes before it remain signed and those after it
// are untouched. GerarNFe and Validar behave the same way.
void TNotasFiscais::Assinar() {
    for (auto& n : notas_)
        n->Assinar();
}

void TNotasFiscais::Validar() {
    for (auto& n : notas_)
        n->Validar();
}

bool TNotasFiscais::ValidarRegrasdeNegocios(QString& Erros) {
    // The clock is read once, so the notes of the list are all judged against the same moment.
    return ValidarRegrasdeNegocios(Erros, DataHora::de(QDateTime::currentDateTime()));
}

bool TNotasFiscais::ValidarRegrasdeNegocios(QString& Erros, const DataHora& inicio) {
    Erros.clear();
    bool ok = true;
    // Continues after a failure, so Erros ends up with the text of each failing note, in list
    // order.
    for (auto& n : notas_)
        if (!n->ValidarRegrasdeNegocios(inicio)) {
            Erros += n->ErroRegrasdeNegocios() + kQuebra;
            ok = false;
        }
    return ok;
}

bool TNotasFiscais::VerificarAssinatura(QString& Erros) {
    Erros.clear();
    // An empty list counts as a failure here, while ValidarRegrasdeNegocios returns true for one.
    if (notas_.empty()) {
        Erros = QStringLiteral("Nenhuma ") + ModeloDFToPrefixo(Configuracoes().Geral.ModeloDF) +
                QStringLiteral(" carregada");
        return false;
    }
    bool ok = true;
    for (auto& n : notas_)
        if (!n->VerificarAssinatura()) {
            Erros += n->ErroValidacao() + kQuebra;
            ok = false;
        }
    return ok;
}

TDUVoDFeDANFeReport& TNotasFiscais::danfe() {
    if (!dono_->DANFE)
        throw EDUVoNFeException(QStringLiteral("Componente DANFE não associado."));
    return *dono_->DANFE;
}

// The list versions pass null where NotaFiscal passes a pointer to its own note.
void TNotasFiscais::Imprimir() { danfe().ImprimirDANFE(nullptr); }
void TNotasFiscais::ImprimirCancelado() { danfe().ImprimirDANFECancelado(nullptr); }
void TNotasFiscais::ImprimirResumido() { danfe().ImprimirDANFEResumido(nullptr); }
void TNotasFiscais::ImprimirPDF() { danfe().ImprimirDANFEPDF(nullptr); }
void TNotasFiscais::ImprimirResumidoPDF() { danfe().ImprimirDANFEResumidoPDF(nullptr); }

QString TNotasFiscais::DecodificarXML(const QByteArray& bytes) {
    // Latin-1 turns each byte into one character and cannot fail, so the declaration can be read
    // before the encoding is known.
    const QString inicio = QString::fromLatin1(bytes.left(100)).toLower();
    if (inicio.trimmed().startsWith(QStringLiteral("<?xml"))) {
        if (declaraUtf8(QString::fromLatin1(bytes.left(50))))
            return QString::fromUtf8(bytes);
        // A declaration that does not name UTF-8 in its first 50 bytes leads to the Windows code
        // page.
        return core::deWindows1252(bytes);
    }
    // XML without a declaration is UTF-8 by the standard; files saved in the Windows code page are not valid
    // UTF-8 and are read as such.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder flags invalid sequences: "São" saved in the Windows code page has the byte E3
    // followed by "o", which is not valid UTF-8, so the fallback below is used.
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    return core::deWindows1252(bytes);
}

// Returns whether at least one note was added. If a piece fails the exception passes on, and the
// notes read before it from the same text remain in the list.
bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe) {
    QString resto = Aparar(semDeclaracao(AXMLString));
    const int antes = Count();
    const auto ler = [&](const QString& peca) {
        NotaFiscal& n = Add();
        try {
            n.LerXML(peca);
            // Generating replaces the text just read with one written from the fields.
            if (AGerarNFe)
                n.GerarXML();
        } catch (...) {
            // A note that could not be read is not left half-filled in the list.
            notas_.pop_back();
            throw;
        }
    };
    // One note whose NF-e namespace has a prefix has no "</NFe>" to split at: it is read whole.
    if (!resto.contains(QStringLiteral("</NFe>")) && temNFe(resto))
        ler(resto);
    while (resto.contains(QStringLiteral("</NFe>"))) {
        QString fecha = QStringLiteral("</NFe>");
        // The wrapper's closing tag is preferred to that of the NFe, because the protocol stands
        // between the two and would otherwise be cut off its note. The choice is made again for
        // each remaining stretch.
        if (resto.contains(QStringLiteral("</nfeProc>")))
            fecha = QStringLiteral("</nfeProc>");
        else if (resto.contains(QStringLiteral("</procNFe>")))
            fecha = QStringLiteral("</procNFe>");
        const qsizetype fim = resto.indexOf(fecha) + fecha.size();
        const QString peca = resto.left(fim);
        // Each pass consumes at least one closing tag, so the loop ends; what remains after the
        // last one is ignored.
        resto = Aparar(resto.mid(fim));
        ler(peca);
    }
    return Count() > antes;
}

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe) {
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    const int antes = Count();
    const bool ok = LoadFromString(DecodificarXML(f.readAll()), AGerarNFe);
    // Only the notes added by this call receive the file name; those already in the list keep
    // theirs.
    if (ok)
        for (int i = antes; i < Count(); ++i)
            Items(i).NomeArq = CaminhoArquivo;
    return ok;
}

bool TNotasFiscais::LoadFromStream(QIODevice& AStream, bool AGerarNFe) {
    // Reads from the beginning, wherever the caller left the position.
    AStream.seek(0);
    return LoadFromString(DecodificarXML(AStream.readAll()), AGerarNFe);
}

bool TNotasFiscais::GravarXML(const QString& PathNomeArquivo) {
    QString pasta, nome;
    if (!PathNomeArquivo.isEmpty()) {
        // Accepts both separators. "pasta/a.xml" gives the folder "pasta/" and the name "a.xml";
        // with no separator the index is -1 and the whole text is the name; a text ending in a
        // separator leaves the name empty, so each note takes its key's name.
        const qsizetype barra = std::max(PathNomeArquivo.lastIndexOf(u'/'), PathNomeArquivo.lastIndexOf(u'\\'));
        pasta = barra >= 0 ? PathNomeArquivo.left(barra + 1) : QString();
        nome = PathNomeArquivo.mid(barra + 1);
    }
    // One name for several notes would make each file overwrite the one before it.
    if (!nome.isEmpty() && Count() > 1)
        throw EDUVoNFeException(QStringLiteral("Há %1 notas na lista: informe só a pasta, cada nota é gravada com o "
                                               "nome da sua chave")
                                    .arg(Count()));
    bool ok = true;
    for (auto& n : notas_) {
        // Stops at the first failure; files already written stay on disk.
        ok = n->GravarXML(nome, pasta);
        if (!ok)
            break;
    }
    return ok;
}

bool TNotasFiscais::GravarTXT(const QString& PathNomeArquivo) {
    // The texts are generated before anything is written, so a note that throws leaves no partial
    // output.
    QStringList textos;
    for (auto& n : notas_)
        textos << n->GerarTXT();
    return GravarTXTDaLista(textos, PathNomeArquivo, Configuracoes().Arquivos.PathSalvar(),
                            erroAoSalvarDoComponente(*dono_));
}

ErroAoSalvar erroAoSalvarDoComponente(TDUVoDFe& componente) {
    // The returned function holds a reference to the component, so it must not be used after the
    // component is gone.
    return [&componente](const QString& mensagem, const QString& causa) {
        const Erro e(causa);
        componente.GerarException(mensagem, &e);
    };
}

}  // namespace nfe
