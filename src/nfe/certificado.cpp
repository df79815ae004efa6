// The certificate layer of the NF-e component: A1 certificates from PKCS#12 files, enveloped XML signatures,
// schema validation and an own check of a signature by the public XML-DSig rules.
#include "nfe/certificado.h"

#include "core/documentos.h"
#include "core/segredo.h"
#include "nfe/assinatura.h"
#include "nfe/certificado_dados.h"
#include "nfe/documentos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <future>
#include <map>
#include <vector>
#include <mutex>

namespace nfe {

namespace {

// ICP-Brasil identifiers of the holder's CNPJ and of the individual's data, kept in dotted form
// because documentosDe compares them with the numeric text OBJ_obj2txt writes.
const char* const kOidCnpj = "2.16.76.1.3.3";
const char* const kOidPessoaFisica = "2.16.76.1.3.1";

// Turns a C release function into a deleter type without state. Nodes taken out of a Doc are
// borrowed from it and die with it, so none may be kept after the Doc goes.
template <class T, void (*F)(T*)>
struct Liberar {
    void operator()(T* p) const { F(p); }
};
using Doc = std::unique_ptr<xmlDoc, Liberar<xmlDoc, xmlFreeDoc>>;

// Takes the oldest entry of this thread's error queue and empties the rest, so a later failure is
// not explained by a leftover of this one. An empty result means OpenSSL had nothing queued.
QString erroOpenSSL() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0)
        return {};
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

// Documents are read without network, DTD or entity substitution; one carrying a DTD is refused outright, so
// no outside file or entity expansion can enter what is validated or verified.
Doc lerDocumento(const QByteArray& dados, QString& erro) {
    // The callers pass text converted with toUtf8, so the encoding is fixed here and an encoding
    // declaration in the text does not change how the bytes are read.
    Doc doc(xmlReadMemory(dados.constData(), static_cast<int>(dados.size()), "nfe.xml", "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        erro = QStringLiteral("XML mal formado") +
               (e && e->message ? QStringLiteral(": linha %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed())
                                : QString());
        return nullptr;
    }
    // Even a bare DOCTYPE line without any entity creates the internal subset, so it is refused as
    // well.
    if (doc->intSubset || doc->extSubset) {
        erro = QStringLiteral("O XML não pode conter DTD");
        return nullptr;
    }
    return doc;
}

// Schemas load their includes from the local folder only.
xmlParserInputPtr carregadorLocal(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    // A name with a scheme other than file is answered with null, which makes that load fail. A
    // plain or relative path, as in a schema's include, goes on to libxml2's own loader without
    // network.
    const QString u = QString::fromUtf8(url ? url : "");
    if (u.contains(QStringLiteral("://")) && !u.startsWith(QStringLiteral("file://")))
        return nullptr;
    return xmlNoNetExternalEntityLoader(url, id, ctxt);
}

// The xmlsec callback receives no pointer of the caller's, so its text is left here. Being per
// thread, a signature on one thread does not read the error of another.
thread_local QString ultimoErroXmlSec;

// Later calls overwrite earlier ones, so what stays is the last error reported since the text was
// cleared.
void erroXmlSec(const char*, int, const char* func, const char*, const char*, int, const char* msg) {
    ultimoErroXmlSec = QString::fromUtf8(func ? func : "") + QStringLiteral(": ") + QString::fromUtf8(msg ? msg : "");
}

// Entry points that reach libxml2, xmlsec or OpenSSL call this first; repeated calls cost almost
// nothing. If the block throws, call_once does not count it as done and the next call tries again.
void iniciarBibliotecas() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        xmlInitParser();
        // The loader is a setting of the whole process, so it also governs other uses of libxml2
        // in the program.
        xmlSetExternalEntityLoader(carregadorLocal);
        // PKCS#12 files of older tools use RC2-40 and 3DES, which OpenSSL 3 keeps in its legacy provider.
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Once a provider is loaded explicitly, OpenSSL 3 no longer brings in the default one by
        // itself. Without this line the legacy provider would stand alone and ordinary algorithms
        // such as SHA-1 with RSA would be missing.
        OSSL_PROVIDER_load(nullptr, "default");
        if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw EDUVoDFeException(QStringLiteral("Erro ao inicializar a biblioteca de assinatura XML"));
        // Set after the initialization, so a failure of the calls above is told by the exception
        // and not through ultimoErroXmlSec.
        xmlSecErrorsSetCallback(erroXmlSec);
    });
}

// The value of an otherName may have different ASN.1 string types depending on who issued the
// certificate. A null or another type gives an empty text, which the length tests in documentosDe
// then discard.
QString textoAsn1(const ASN1_TYPE* v) {
    if (!v)
        return {};
    switch (v->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
        // The length is passed along because an ASN.1 string is counted and need not end in a zero
        // byte.
        return QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v->value.asn1_string)),
                                 ASN1_STRING_length(v->value.asn1_string));
    default: return {};
    }
}

// Keeps the digits of a text and drops the rest. The two-argument function of the same name
// further down does something else: it puts a digit count into words.
QString digitos(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

}  // namespace

// Looks in the subject alternative names first and turns to the common name when they give neither
// document. Both results are cleared at the start, so empty means not found; both can also come
// back filled. The certificate must not be null and stays the caller's.
void documentosDe(X509* cert, QString& cnpj, QString& cpf) {
    cnpj.clear();
    cpf.clear();
    // Returns a decoded list that this function owns, or null when the certificate has no such
    // extension; the loop condition and the release both cope with null.
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME)
            continue;
        char oid[64];
        // The last argument asks for the dotted numbers even when OpenSSL knows a name for the
        // identifier, which the comparison below depends on.
        OBJ_obj2txt(oid, sizeof oid, g->d.otherName->type_id, 1);
        // The individual's data is read by position. In "0101198011122233344" the date takes
        // positions 0 to 7 and mid(8, 11) gives "11122233344", so a value under 8 + 11 = 19
        // characters is not read.
        const QString valor = textoAsn1(g->d.otherName->value);
        if (qstrcmp(oid, kOidCnpj) == 0 && cnpj.isEmpty())
            cnpj = core::caracteresCnpj(valor);
        // Birth date (8), then the CPF (11).
        else if (qstrcmp(oid, kOidPessoaFisica) == 0 && cpf.isEmpty() && valor.size() >= 19)
            cpf = digitos(valor.mid(8, 11));
    }
    GENERAL_NAMES_free(nomes);
    // A value of the wrong length, or a CPF field filled with zeros, is treated as absent, so that
    // it does not keep the common name below from being tried.
    if (cnpj.size() != 14)
        cnpj.clear();
    if (cpf.size() != 11 || cpf == QStringLiteral("00000000000"))
        cpf.clear();
    if (!cnpj.isEmpty() || !cpf.isEmpty())
        return;
    // ICP-Brasil common names end with ":" and the holder's document.
    char cn[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
    const QString nome = QString::fromUtf8(cn);
    // The last colon is the one that counts: "LOJA: CENTRO:11222333000181" gives "11222333000181".
    // A name without a colon leaves both results empty.
    const qsizetype p = nome.lastIndexOf(u':');
    if (p < 0)
        return;
    // The length decides the kind of document. An 11-character text must also consist of digits
    // alone, or it is not taken as a CPF.
    const QString doc = core::caracteresCnpj(nome.mid(p + 1));
    if (doc.size() == 14)
        cnpj = doc;
    else if (doc.size() == 11 && digitos(doc) == doc)
        cpf = doc;
}

// The fields of tm count years from 1900 and months from 0, so tm_year 125 with tm_mon 0 is
// January 2025. Certificate times are in UTC and the result says so. A time OpenSSL cannot read
// gives an invalid QDateTime.
QDateTime paraQDateTime(const ASN1_TIME* t) {
    struct tm tm = {};
    if (!ASN1_TIME_to_tm(t, &tm))
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

QDateTime validadeDe(X509* cert) { return paraQDateTime(X509_get0_notAfter(cert)); }

// The hexadecimal text comes in uppercase and in whole bytes, so serial 10 is "0A".
// serieNormalizada does not strip zeros, hence a searched number must carry that leading zero too.
// The number and its text are both allocated by OpenSSL and are released here.
QString numeroSerieDe(X509* cert) {
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    char* hex = BN_bn2hex(bn);
    const QString r = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    BN_free(bn);
    return r;
}

namespace {

// Searches depth first, in document order, through n, its descendants and also the siblings after
// n. To stay inside one element, pass its children, as VerificarAssinatura does. Without ns the
// namespace is not looked at. A null start gives null.
xmlNodePtr primeiroElemento(xmlNodePtr n, const char* nome, const char* ns = nullptr) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST nome) && (!ns || (n->ns && xmlStrEqual(n->ns->href, BAD_CAST ns))))
            return n;
        if (xmlNodePtr r = primeiroElemento(n->children, nome, ns))
            return r;
    }
    return nullptr;
}

QString conteudo(xmlNodePtr n) {
    if (!n)
        return {};
    xmlChar* c = xmlNodeGetContent(n);
    QString r = QString::fromUtf8(reinterpret_cast<const char*>(c));
    xmlFree(c);
    // Base64 may be broken into lines inside an element. With the blanks gone, two equal values
    // compare equal as text and fit on one line in the note.
    r.remove(u' ').remove(u'\n').remove(u'\r').remove(u'\t');
    return r;
}

// A missing attribute gives an empty text, so a caller cannot tell it from an attribute that is
// present but empty.
QString atributo(xmlNodePtr n, const char* nome) {
    xmlChar* v = xmlGetProp(n, BAD_CAST nome);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return r;
}

// An element counts as being inside itself, so the root of a node set belongs to it and the
// excluded element is left out together with its contents.
bool dentroDe(xmlNodePtr n, xmlNodePtr ancestral) {
    for (; n; n = n->parent)
        if (n == ancestral)
            return true;
    return false;
}

// Collects the matches instead of stopping at the first, because VerificarAssinatura must notice
// an Id that occurs twice. Like primeiroElemento, it also goes through the siblings that follow n.
void elementosComId(xmlNodePtr n, const QString& id, std::vector<xmlNodePtr>& achados) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (atributo(n, "Id") == id)
            achados.push_back(n);
        elementosComId(n->children, id, achados);
    }
}

struct Conjunto {
    xmlNodePtr raiz;
    // Null when nothing is to be left out, as for the SignedInfo.
    xmlNodePtr excluido;
};

// The node set of a same-document reference after the enveloped-signature transform: the referenced element
// and its descendants, less the Signature element.
int visivel(void* dados, xmlNodePtr no, xmlNodePtr pai) {
    const auto* c = static_cast<const Conjunto*>(dados);
    // A namespace declaration has no link to a parent, so it is judged, like an attribute, by the
    // element in pai. This also lets a namespace declared above raiz be written on raiz, which
    // inclusive C14N requires: infNFe, for example, carries the xmlns of the NFe around it.
    xmlNodePtr alvo = (no == nullptr || no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE) ? pai : no;
    if (!alvo)
        return 0;
    return dentroDe(alvo, c->raiz) && !(c->excluido && dentroDe(alvo, c->excluido)) ? 1 : 0;
}

// Produces the bytes that are hashed or signed: inclusive C14N 1.0 without comments. An empty
// result means the canonicalization failed. The signing and the verifying paths must use the same
// form, or good signatures would stop matching.
QByteArray canonico(xmlDocPtr doc, xmlNodePtr raiz, xmlNodePtr excluido) {
    Conjunto c{raiz, excluido};
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (xmlC14NExecute(doc, visivel, &c, XML_C14N_1_0, nullptr, 0, buf) < 0) {
        xmlOutputBufferClose(buf);
        return {};
    }
    // The bytes are copied out before the buffer is closed, since closing releases them.
    const QByteArray r(reinterpret_cast<const char*>(xmlBufContent(buf->buffer)),
                       static_cast<qsizetype>(xmlBufUse(buf->buffer)));
    xmlOutputBufferClose(buf);
    return r;
}

// Shared by the threads of the process. The mutex covers the map, and entries are not removed, so
// a schema pointer handed out stays usable after the lock is released. A schema file changed on
// disk is therefore not read again while the process runs.
struct Esquemas {
    std::mutex trava;
    std::map<QString, xmlSchemaPtr> porArquivo;
};
// The element's path without namespaces ("/NFe/infNFe/ide/cUF").
QString caminhoDoElemento(xmlNodePtr n) {
    QStringList partes;
    // Going up from the element, names are put in front, and the walk ends at the document node.
    // Positions are not given, so repeated items share one path.
    for (; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        partes.prepend(QString::fromUtf8(reinterpret_cast<const char*>(n->name)));
    return u'/' + partes.join(u'/');
}

// What a pattern of the layout asks for, in words: the operator reads which
// digits, decimals or text the field takes, never the expression itself.
QString digitos(const QString& minimo, const QString& maximo) {
    // An empty maximum means an exact count: ("14", "") gives "14 dígitos", ("1", "1") gives "1
    // dígito" and ("2", "14") gives "de 2 a 14 dígitos".
    if (maximo.isEmpty() || minimo == maximo)
        return minimo == QLatin1String("1") ? QStringLiteral("1 dígito") : minimo + QStringLiteral(" dígitos");
    return QStringLiteral("de %1 a %2 dígitos").arg(minimo, maximo);
}

// Tries the known families in turn: numbers, dates, plain text, and last a list of alternatives. A
// pattern that fits none gets the general sentence in qualquer, so an unknown expression is not
// described wrongly.
QString formatoEmPalavras(const QString& padrao) {
    const QString qualquer = QStringLiteral("o formato que o leiaute da NF-e exige para este campo");
    // a number: "0|0\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\.[0-9]{2})?" and its kin, or "[1-9]{1}[0-9]{0,8}"
    static const QRegularExpression inteiros(QStringLiteral(R"(\[1-9\]\{1\}\[0-9\]\{0,(\d+)\})"));
    static const QRegularExpression decimais(QStringLiteral(R"(\\\.\[0-9\]\{(\d+)(?:,(\d+))?\})"));
    const auto i = inteiros.match(padrao);
    // Finding the digit group somewhere in a longer expression is not enough: the pattern must
    // start with the zero alternative or be nothing but that group.
    if (i.hasMatch() && (padrao.startsWith(QLatin1String("0|")) || i.capturedLength() == padrao.size())) {
        // The leading [1-9]{1} is one digit more than the group counts: {0,12} gives 13 digits and
        // {0,8} gives 9.
        const int maxInteiros = i.captured(1).toInt() + 1;
        QString minDecimais, maxDecimais;
        // The last decimal group found wins. With {2} in the groups the result says 2 places; with
        // {2,4} in the last one it says "2 a 4". No group at all makes the number an integer.
        for (auto it = decimais.globalMatch(padrao); it.hasNext();) {
            const auto d = it.next();
            minDecimais = d.captured(1);
            maxDecimais = d.captured(2).isEmpty() ? d.captured(1) : d.captured(2);
        }
        if (maxDecimais.isEmpty())
            return QStringLiteral("um número inteiro de até %1 dígitos, sem zeros à esquerda").arg(maxInteiros);
        const QString casas =
            minDecimais == maxDecimais ? maxDecimais : minDecimais + QStringLiteral(" a ") + maxDecimais;
        return QStringLiteral("um número de até %1 dígitos inteiros e %2 casas decimais após o ponto (como 10.50)")
            .arg(maxInteiros)
            .arg(casas);
    }
    // Both date forms are recognized by a telltale piece of the expression. The one with a time is
    // tested first, so a pattern holding both pieces is described as date and time.
    if (padrao.contains(QLatin1String(")T(20|21|22|23|")))
        return QStringLiteral("data e hora como AAAA-MM-DDThh:mm:ss-03:00");
    if (padrao.contains(QLatin1String("-02-29")))
        return QStringLiteral("uma data como AAAA-MM-DD");
    // the layout's text ("[!-ÿ]{1}[ -ÿ]*[!-ÿ]{1}|[!-ÿ]{1}" and its kin): no
    // blank at either end, no line break
    if (padrao.startsWith(QLatin1String("[!-")) && padrao.contains(QLatin1String("[ -")))
        return QStringLiteral("um texto sem espaços no início ou no fim e sem quebras de linha");
    // alternatives of digit counts and fixed words: "[0-9]{2,14}|ISENTO", "[0-9]{0}|[0-9]{14}"
    static const QRegularExpression soDigitos(QStringLiteral(R"(^(?:\[0-9\]|\\d)\{(\d+)(?:,(\d+))?\}$)"));
    static const QRegularExpression palavra(QStringLiteral("^[A-Z][A-Z ]*$"));
    QStringList partes;
    bool vazio = false;
    // "[0-9]{2,14}|ISENTO" becomes: de 2 a 14 dígitos ou "ISENTO". "[0-9]{0}|[0-9]{14}" becomes:
    // 14 dígitos (ou vazio), since a count of zero sets the flag instead of adding a part. The
    // split also cuts bars inside parentheses; the torn pieces match neither form and lead to the
    // general sentence.
    for (const QString& alternativa : padrao.split(u'|')) {
        if (const auto m = soDigitos.match(alternativa); m.hasMatch()) {
            if (m.captured(1) == QLatin1String("0") && m.captured(2).isEmpty())
                vazio = true;
            else
                partes << digitos(m.captured(1), m.captured(2));
        } else if (palavra.match(alternativa).hasMatch()) {
            partes << u'"' + alternativa + u'"';
        } else {
            return qualquer;
        }
    }
    if (partes.isEmpty())
        return qualquer;
    // The last part is joined with "ou" and the earlier ones with commas, so three parts read "a,
    // b ou c".
    QString r = partes.last();
    if (partes.size() > 1)
        r = partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" ou ") + r;
    if (vazio)
        r += QStringLiteral(" (ou vazio)");
    return r;
}

// libxml2's rule text in Portuguese, for the cases a user meets in a document; any other keeps its own words.
// libxml2 leaves the value out of its length messages on elements: `valor` (the node's text) is put back in. A
// value may span lines, so the rules match across them.
QString regraEmPortugues(QString m, const QString& valor = {}) {
    // Works in steps that depend on their order: put the value back, strip the element prefix and
    // the namespaces, then look for a translation. The expressions below are anchored at the
    // start, so a prefix left in place would keep them from matching.
    m = m.trimmed();
    static const QString semValor = QStringLiteral("The value has a length of");
    if (m.contains(semValor))
        m.replace(semValor, QStringLiteral("The value '") + valor + QStringLiteral("' has a length of"));
    // "Element '{ns}name': " is said by the path already.
    static const QRegularExpression elemento(QStringLiteral("^Element '[^']*'(?: \\[[^\\]]*\\])?: "));
    m.remove(elemento);
    static const QRegularExpression espacoDeNomes(QStringLiteral("\\{[a-z]+:[^}]*\\}"));
    // Removes braces whose content starts with a scheme and a colon, leaving the bare element
    // name. The set of allowed values in an enumeration message also stands in braces but starts
    // with a quote, so it is kept.
    m.remove(espacoDeNomes);
    // Pairs an expression for the whole message with its Portuguese text. As the expressions run
    // from start to end, the replacement takes the place of the entire message, and \1 to \3 carry
    // over the captured parts.
    struct Regra {
        const char* padrao;
        const char* texto;
    } static const regras[] = {

        {"^\\[facet 'enumeration'\\] The value '(.*)' is not an element of the set \\{(.*)\\}\\.?$",
         "o valor \"\\1\" não é um dos permitidos: \\2"},
        {"^\\[facet 'maxLength'\\] The value (?:'(.*)' )?has a length of '(\\d+)'; this exceeds the allowed maximum length "
         "of '(\\d+)'\\.?$",
         "o valor \"\\1\" tem \\2 caracteres, mais que o máximo de \\3"},
        {"^\\[facet 'minLength'\\] The value (?:'(.*)' )?has a length of '(\\d+)'; this underruns the allowed minimum "
         "length of '(\\d+)'\\.?$",
         "o valor \"\\1\" tem \\2 caracteres, menos que o mínimo de \\3"},
        {"^\\[facet 'length'\\] The value (?:'(.*)' )?has a length of '(\\d+)'; this differs from the allowed length of "
         "'(\\d+)'\\.?$",
         "o valor \"\\1\" tem \\2 caracteres e deve ter \\3"},
        {"^'(.*)' is not a valid value of the (?:local |atomic )?(?:atomic |union )?type '?(.*?)'?\\.?$",
         "o valor \"\\1\" não é válido para o tipo \\2"},
        {"^This element is not expected\\. Expected is(?: one of)? \\( ?(.*?) ?\\)\\.?$",
         "elemento fora de ordem ou não previsto; esperado: \\1"},
        {"^This element is not expected\\.?$", "elemento não previsto neste ponto"},
        {"^Missing child element\\(s\\)\\. Expected is(?: one of)? \\( ?(.*?) ?\\)\\.?$",
         "falta o elemento obrigatório: \\1"},
        {"^The attribute '(.*)' is required but missing\\.?$", "falta o atributo obrigatório \\1"},
        {"^No matching global declaration available for the validation root\\.?$",
         "o documento não é do tipo que este schema descreve"},
    };
    // Kept out of the table because its second capture, the pattern, has to go through
    // formatoEmPalavras and cannot simply be copied into the text.
    static const QRegularExpression formato(
        QStringLiteral("^\\[facet 'pattern'\\] The value '(.*)' is not accepted by the pattern '(.*)'\\.?$"),
        QRegularExpression::DotMatchesEverythingOption);
    if (const auto f = formato.match(m); f.hasMatch())
        return QStringLiteral("o valor \"%1\" não atende ao formato esperado: %2")
            .arg(f.captured(1), formatoEmPalavras(f.captured(2)));
    for (const auto& r : regras) {
        const QRegularExpression re(QString::fromUtf8(r.padrao), QRegularExpression::DotMatchesEverythingOption);
        if (re.match(m).hasMatch())
            return m.replace(re, QString::fromUtf8(r.texto));
    }
    // No rule matched: the text goes back in libxml2's words, already without prefix and
    // namespaces.
    return m;
}

// "Linha N: Elemento /a/b: rule" for each failure of a validation.
struct ColetaEsquema {
    QStringList mensagens;
    // Borrowed from the caller of Validar and possibly null. The keys have the form
    // "parent/child", such as "ide/cUF".
    const QHash<QString, QString>* descricoes;
};

// Builds a line from three parts: the line number, the place with its description if there is one,
// and the translated rule. An error tied to neither an element nor an attribute has no place.
QString mensagemEsquema(const xmlError* e, const QHash<QString, QString>* descricoes) {
    auto* no = static_cast<xmlNodePtr>(e->node);
    QString onde;
    if (no && no->type == XML_ELEMENT_NODE) {
        QString descricao;
        // The root's parent is the document and not an element, so the root gets no description. A
        // key missing from the table gives an empty text, and then the parentheses are left out
        // too.
        if (descricoes && no->parent && no->parent->type == XML_ELEMENT_NODE)
            descricao = descricoes->value(QString::fromUtf8(reinterpret_cast<const char*>(no->parent->name)) + u'/' +
                                          QString::fromUtf8(reinterpret_cast<const char*>(no->name)));
        onde = QStringLiteral("Elemento ") + caminhoDoElemento(no) +
               (descricao.isEmpty() ? QString() : QStringLiteral(" (") + descricao + u')') + QStringLiteral(": ");
    }
    else if (no && no->type == XML_ATTRIBUTE_NODE)
        onde = QStringLiteral("Atributo ") + caminhoDoElemento(no->parent) + QStringLiteral("/@") +
               QString::fromUtf8(reinterpret_cast<const char*>(no->name)) + QStringLiteral(": ");
    QString valor;
    if (no && (no->type == XML_ELEMENT_NODE || no->type == XML_ATTRIBUTE_NODE)) {
        // The node's own content is fetched because the length messages do not carry it;
        // regraEmPortugues puts it into the sentence.
        xmlChar* texto = xmlNodeGetContent(no);
        valor = QString::fromUtf8(reinterpret_cast<const char*>(texto));
        xmlFree(texto);
    }
    return QStringLiteral("Linha %1: ").arg(e->line) + onde + regraEmPortugues(QString::fromUtf8(e->message), valor);
}

Esquemas& esquemas() {
    static Esquemas e;
    return e;
}

}  // namespace


TDFeSSL::TDFeSSL() = default;
TDFeSSL::~TDFeSSL() = default;

// Senha holds the protected form, not the text itself. SenhaEmBytes undoes the protection for as
// long as a file is being opened.
void TDFeSSL::DefinirSenha(const QString& clara) { Senha = core::proteger(clara); }

bool TDFeSSL::Carregado() const { return d_ != nullptr; }

// Waits for a preparation still running before it lets the certificate go, so the call may block
// for a while. The next use loads again through exigirCarregado.
void TDFeSSL::DescarregarCertificado() {
    descartarPreparo();
    d_.reset();
}

namespace {

// The password's bytes, wiped when they go.
struct SenhaEmBytes {
    QByteArray b;
    explicit SenhaEmBytes(const QString& protegida) {
        QString senha;
        try {
            senha = core::desproteger(protegida);
        } catch (const core::ErroSegredo& e) {
            // Turned into the component's own exception, so callers handle an unreadable password
            // like other certificate errors.
            throw EDUVoDFeException(QStringLiteral("Senha do certificado ilegível: ") + e.texto());
        }
        b = senha.toUtf8();
        senha.fill(u' ');
    }
    ~SenhaEmBytes() { OPENSSL_cleanse(b.data(), static_cast<size_t>(b.size())); }
    // Copies of a QByteArray share their data until one is written to. With a second copy alive,
    // the wipe in the destructor would clear a fresh duplicate and leave the shared bytes, so
    // copying is ruled out.
    SenhaEmBytes(const SenhaEmBytes&) = delete;
    SenhaEmBytes& operator=(const SenhaEmBytes&) = delete;
};

// A PFX held in memory opens as a file does; its messages name no file.
std::unique_ptr<TDFeSSL::Dados> abrirPfx(const QByteArray& dados, const QString& arquivo, const QByteArray& senhaBytes,
                                         bool exigirSenhaCerta) {
    const QString onde = arquivo.isEmpty() ? QString() : QStringLiteral(": ") + arquivo;
    // d2i_PKCS12 moves the pointer it is given, so it gets one of its own.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, dados.size());
    if (!p12) {
        ERR_clear_error();
        throw EDUVoDFeException((arquivo.isEmpty() ? QStringLiteral("Os dados não são um certificado PKCS#12 (.pfx)")
                                                   : QStringLiteral("O arquivo não é um certificado PKCS#12 (.pfx)")) +
                                onde);
    }
    // The password is tested before the contents are unpacked, which tells a wrong password from a
    // damaged file. With exigirSenhaCerta false a wrong password gives null instead of an
    // exception, so a search through a folder can go on.
    if (!PKCS12_verify_mac(p12, senhaBytes.constData(), static_cast<int>(senhaBytes.size()))) {
        PKCS12_free(p12);
        ERR_clear_error();
        if (!exigirSenhaCerta)
            return nullptr;
        throw EDUVoDFeException(QStringLiteral("Senha do certificado digital incorreta") + onde);
    }
    auto r = std::make_unique<TDFeSSL::Dados>();
    const bool ok = PKCS12_parse(p12, senhaBytes.constData(), &r->chave, &r->cert, &r->cadeia) == 1;
    PKCS12_free(p12);
    if (!ok) {
        const QString causa = erroOpenSSL();
        throw EDUVoDFeException(QStringLiteral("Não foi possível abrir o certificado") +
                                (arquivo.isEmpty() ? QString() : u' ' + arquivo) +
                                (causa.isEmpty() ? QString() : QStringLiteral(": ") + causa));
    }
    // PKCS12_parse also succeeds on a file that lacks the key or the certificate and leaves the
    // pointer null, so both are tested separately.
    if (!r->chave)
        throw EDUVoDFeException(QStringLiteral("O certificado não contém a chave privada") + onde);
    if (!r->cert)
        throw EDUVoDFeException(QStringLiteral("O arquivo não contém o certificado da chave") + onde);
    // The certificate goes into the signature block and its public key is what checks the
    // signature. With a key of another pair, signing would work and the result would fail on
    // verification.
    if (X509_check_private_key(r->cert, r->chave) != 1) {
        ERR_clear_error();
        throw EDUVoDFeException(QStringLiteral("A chave privada não pertence ao certificado") + onde);
    }
    return r;
}

std::unique_ptr<TDFeSSL::Dados> abrirArquivoPfx(const QString& arquivo, const QByteArray& senhaBytes,
                                                bool exigirSenhaCerta) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EDUVoDFeException(QStringLiteral("Arquivo do certificado não encontrado ou ilegível: ") + arquivo);
    return abrirPfx(f.readAll(), arquivo, senhaBytes, exigirSenhaCerta);
}

// "0a:1b-2c 3d" becomes "0A1B2C3D", the form numeroSerieDe gives, so a number copied with
// separators still matches.
QString serieNormalizada(QString s) { return s.remove(u':').remove(u' ').remove(u'-').toUpper(); }

// The certificate of the folder's PKCS#12 files that opens with the password and has the serial number; null
// when none.
std::unique_ptr<TDFeSSL::Dados> abrirDaPasta(const QString& pasta, const QString& procurado,
                                             const QByteArray& senhaBytes) {
    const QDir dir(pasta);
    // Sorted by name, so when two files hold the same certificate the first name is used.
    const QStringList arquivos = dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"),
                                                QStringLiteral("*.PFX"), QStringLiteral("*.P12")},
                                               QDir::Files, QDir::Name);
    for (const QString& a : arquivos) {
        std::unique_ptr<TDFeSSL::Dados> c;
        try {
            // One password is tried on the files in turn. A file with another password gives null,
            // and an unreadable or damaged one throws; both are passed over, so one bad file does
            // not stop the search.
            c = abrirArquivoPfx(dir.filePath(a), senhaBytes, false);
        } catch (const EDUVoDFeException&) {
            continue;
        }
        if (c && serieNormalizada(numeroSerieDe(c->cert)) == procurado)
            return c;
    }
    return nullptr;
}

// The schema of the file, parsed once for the process; the parsed schema is only read afterwards, by any thread.
xmlSchemaPtr esquemaDoArquivo(const QString& ArqSchema) {
    auto& e = esquemas();
    // The lock is held during the parse as well, so two threads asking for the same schema do not
    // parse it twice; the second waits and finds it in the map.
    std::lock_guard<std::mutex> t(e.trava);
    auto it = e.porArquivo.find(ArqSchema);
    if (it != e.porArquivo.end())
        return it->second;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(QFile::encodeName(ArqSchema).constData());
    // The handler swallows the parser's detailed messages; a failure is told by the exception
    // below with the file name.
    xmlSchemaSetParserStructuredErrors(pc, [](void*, xmlErrorPtr) {}, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    // A failed schema is not stored, so a corrected file is read on the next call without
    // restarting.
    if (!schema)
        throw EDUVoDFeException(QStringLiteral("Arquivo de Schema inválido: ") + ArqSchema);
    e.porArquivo.emplace(ArqSchema, schema);
    return schema;
}

}  // namespace

// Starts loading the schemas and the certificate on another thread, so the first signature does
// not wait for them. The result is collected by tomarPreparo, which exigirCarregado calls on first
// use. Calling it again waits for the earlier preparation and drops it.
void TDFeSSL::Preparar(const QStringList& arquivosSchema, std::function<void(TDFeSSL&)> ensaioExtra) {
    descartarPreparo();
    // The settings are remembered as they are now. tomarPreparo compares them with those in force
    // later, and the prepared certificate is accepted only if the five are unchanged.
    preparoDados_ = DadosPFX;
    preparoArquivo_ = ArquivoPFX;
    preparoPasta_ = PastaCertificados;
    preparoSerie_ = NumeroSerie;
    preparoSenha_ = Senha;
    // the worker gets copies only: the settings may change while it runs, and are compared when it is taken
    preparo_ = std::async(std::launch::async, [dados = DadosPFX, arquivo = ArquivoPFX.trimmed(),
                                               pasta = PastaCertificados.trimmed(), serie = NumeroSerie,
                                               senha = Senha, arquivosSchema,
                                               ensaioExtra = std::move(ensaioExtra)]() -> std::unique_ptr<Dados> {
        iniciarBibliotecas();
        // A schema that does not exist is skipped. One that exists but does not parse throws,
        // which ends the worker; tomarPreparo then finds no certificate and the normal load takes
        // over.
        for (const QString& a : arquivosSchema)
            if (QFileInfo::exists(a))
                esquemaDoArquivo(a);
        const QString procurado = serieNormalizada(serie);
        // The sources have the same precedence as in CarregarCertificado: data, file, folder.
        // Tokens are left to that method, since opening one may mean asking the user for a PIN.
        if (dados.isEmpty() && arquivo.isEmpty() && (pasta.isEmpty() || procurado.isEmpty()))
            return nullptr;
        std::unique_ptr<Dados> aberto;
        {
            // The inner block ends the life of the password's bytes as soon as the certificate is
            // open, before the trial signature starts.
            const SenhaEmBytes s(senha);
            aberto = !dados.isEmpty()     ? abrirPfx(dados, {}, s.b, true)
                     : !arquivo.isEmpty() ? abrirArquivoPfx(arquivo, s.b, true)
                                          : abrirDaPasta(pasta, procurado, s.b);
        }
        if (!aberto)
            return nullptr;
        // A throwaway signature with the key, so that the algorithms the first real one fetches are ready too;
        // this object is the worker's own, and whatever it finds wrong is said again on use.
        TDFeSSL ensaio;
        // With d_ set directly, the Assinar below finds a certificate loaded and does not go
        // looking for settings this object was not given.
        ensaio.d_ = std::move(aberto);
        // Whatever fails in the rehearsal, an expired certificate for instance, is dropped, and
        // the opened certificate is handed over all the same. The real signature makes the same
        // checks again.
        try {
            ensaio.Assinar(QStringLiteral("<ensaio><infEnsaio Id=\"ID1\"><a>1</a></infEnsaio></ensaio>"),
                           QStringLiteral("ensaio"), QStringLiteral("infEnsaio"));
            if (ensaioExtra)
                ensaioExtra(ensaio);
        } catch (...) {
        }
        return std::move(ensaio.d_);
    });
}

void TDFeSSL::descartarPreparo() {
    // wait does not throw what the worker threw, unlike get. valid is false when nothing was
    // started or the result was already taken, and waiting then would not be allowed.
    if (preparo_.valid())
        preparo_.wait();
    preparo_ = decltype(preparo_)();
}

// Blocks until the worker is done and takes its result once. If a setting changed meanwhile or a
// certificate is already loaded, the result is dropped; the cost is just the work done ahead, as
// exigirCarregado loads anew when d_ is empty.
void TDFeSSL::tomarPreparo() {
    if (!preparo_.valid())
        return;
    std::unique_ptr<Dados> pronto;
    try {
        pronto = preparo_.get();
    } catch (...) {
        // the load on use says what went wrong, with the settings then in force
    }
    preparo_ = decltype(preparo_)();
    if (pronto && !d_ && preparoDados_ == DadosPFX && preparoArquivo_ == ArquivoPFX &&
        preparoPasta_ == PastaCertificados && preparoSerie_ == NumeroSerie && preparoSenha_ == Senha)
        d_ = std::move(pronto);
}

// The source is chosen in a fixed order: data in memory, then the file, then the folder, then the
// tokens. The first two name one certificate, so a failure there is final and the others are not
// tried.
void TDFeSSL::CarregarCertificado() {
    iniciarBibliotecas();
    descartarPreparo();
    // The old certificate goes before the new one is tried, so after an exception none is loaded
    // and the previous one is not used by mistake.
    d_.reset();
    const SenhaEmBytes senha(Senha);
    const QByteArray& senhaBytes = senha.b;
    if (!DadosPFX.isEmpty()) {
        d_ = abrirPfx(DadosPFX, {}, senhaBytes, true);
        return;
    }
    if (!ArquivoPFX.trimmed().isEmpty()) {
        d_ = abrirArquivoPfx(ArquivoPFX.trimmed(), senhaBytes, true);
        return;
    }
    if (PastaCertificados.trimmed().isEmpty() && ModulosPKCS11.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Certificado digital não informado"));
    // The folder and the tokens can hold several certificates, and the serial number is what picks
    // one; without it the search has nothing to go by.
    const QString procurado = serieNormalizada(NumeroSerie);
    if (procurado.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Número de série do certificado digital não informado"));
    // Gathers the places searched, for the message at the end.
    QStringList onde;
    if (!PastaCertificados.trimmed().isEmpty()) {
        onde << QDir(PastaCertificados.trimmed()).path();
        if ((d_ = abrirDaPasta(PastaCertificados.trimmed(), procurado, senhaBytes)))
            return;
    }
    for (const QString& modulo : ModulosPKCS11) {
        onde << QStringLiteral("tokens de ") + modulo;
        // The first function supplies the PIN, from the session or from the user. The second
        // forgets a remembered one, so that the next request asks the user again.
        auto c = abrirCertificadoToken(
            modulo, procurado, [this](const QString& token) { return pinDoToken(token); },
            [](const QString& token) { esquecerPinDoToken(token); });
        if (c) {
            d_ = std::move(c);
            return;
        }
    }
    throw EDUVoDFeException(QStringLiteral("Certificado digital de número de série ") + NumeroSerie.trimmed() +
                            QStringLiteral(" não encontrado em ") + onde.join(QStringLiteral(", ")));
}

namespace {

// The tokens' PINs of this session, protected in memory.
std::map<QString, QString>& pinsDaSessao() {
    // One map for the process, so a PIN given to one TDFeSSL object serves the others as well.
    // Entries are keyed by the token name the callbacks receive.
    static std::map<QString, QString> pins;
    return pins;
}

}  // namespace

// An empty answer, or no OnPedirPIN at all, ends in an exception. The PIN is remembered before the
// token has accepted it, which is why esquecerPinDoToken must remove one that turns out wrong.
QString TDFeSSL::pinDoToken(const QString& token) {
    auto& pins = pinsDaSessao();
    auto it = pins.find(token);
    if (it != pins.end())
        return core::desproteger(it->second);
    const QString pin = OnPedirPIN ? OnPedirPIN(token) : QString();
    if (pin.isEmpty())
        throw EDUVoDFeException(QStringLiteral("PIN do token ") + token + QStringLiteral(" não informado"));
    pins[token] = core::proteger(pin);
    return pin;
}

void TDFeSSL::esquecerPinDoToken(const QString& token) { pinsDaSessao().erase(token); }

// Lists the folder's files and the tokens' certificates without touching the one loaded. DadosPFX
// and ArquivoPFX are not part of the list. A file that cannot be read, or does not open with
// Senha, is left out silently.
std::vector<InfoCertificado> TDFeSSL::ListarCertificados() {
    iniciarBibliotecas();
    std::vector<InfoCertificado> lista;
    const auto info = [](X509* cert, const QString& origem) {
        InfoCertificado i;
        i.NumeroSerie = numeroSerieDe(cert);
        char cn[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
        i.Titular = QString::fromUtf8(cn);
        QString cpf;
        documentosDe(cert, i.CNPJ, cpf);
        // The field carries the CPF when the certificate names no CNPJ, so readers of the list
        // must expect 11 characters as well as 14.
        if (i.CNPJ.isEmpty())
            i.CNPJ = cpf;
        i.Validade = validadeDe(cert);
        i.Origem = origem;
        return i;
    };
    if (!PastaCertificados.trimmed().isEmpty()) {
        QByteArray senha = core::desproteger(Senha).toUtf8();
        const QDir pasta(PastaCertificados.trimmed());
        for (const QString& a : pasta.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"),
                                                 QStringLiteral("*.PFX"), QStringLiteral("*.P12")},
                                                QDir::Files, QDir::Name)) {
            QFile f(pasta.filePath(a));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray dados = f.readAll();
            const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
            PKCS12* p12 = d2i_PKCS12(nullptr, &p, dados.size());
            EVP_PKEY* chave = nullptr;
            X509* cert = nullptr;
            // The tests stop at the first failure, and key and certificate start as null, so the
            // releases below are right whichever step failed. The serial is read and copied into
            // the list before the certificate is freed.
            if (p12 && PKCS12_verify_mac(p12, senha.constData(), static_cast<int>(senha.size())) &&
                PKCS12_parse(p12, senha.constData(), &chave, &cert, nullptr) == 1 && cert && chave)
                lista.push_back(info(cert, QFileInfo(f.fileName()).fileName()));
            // A file that did not open leaves entries in the error queue; without this,
            // erroOpenSSL could later give them as the cause of something unrelated.
            ERR_clear_error();
            EVP_PKEY_free(chave);
            X509_free(cert);
            PKCS12_free(p12);
        }
        OPENSSL_cleanse(senha.data(), static_cast<size_t>(senha.size()));
    }
    for (const QString& modulo : ModulosPKCS11)
        for (auto& i : listarCertificadosToken(modulo))
            lista.push_back(i);
    return lista;
}

QString TDFeSSL::SelecionarCertificado() {
    const auto lista = ListarCertificados();
    if (lista.empty())
        throw EDUVoDFeException(QStringLiteral("Nenhum certificado digital encontrado"));
    // Without a handler the choice is -1, the same as giving up: an empty text comes back, and the
    // serial number and the loaded certificate stay as they were.
    const int i = OnSelecionarCertificado ? OnSelecionarCertificado(lista) : -1;
    if (i < 0 || i >= static_cast<int>(lista.size()))
        return {};
    // The choice takes effect through the serial number, and unloading forces the next use to
    // search for it. CarregarCertificado gets to the serial number when DadosPFX and ArquivoPFX
    // are empty.
    NumeroSerie = lista[static_cast<size_t>(i)].NumeroSerie;
    DescarregarCertificado();
    return NumeroSerie;
}

// The gate for methods that need a certificate. The prepared one is taken first, and only without
// it is there a load, which throws on failure; after this call d_ is not null.
void TDFeSSL::exigirCarregado() {
    tomarPreparo();
    if (!d_)
        CarregarCertificado();
}

QString TDFeSSL::CertCNPJ() {
    exigirCarregado();
    QString cnpj, cpf;
    documentosDe(d_->cert, cnpj, cpf);
    return cnpj;
}

QString TDFeSSL::CertCPF() {
    exigirCarregado();
    QString cnpj, cpf;
    documentosDe(d_->cert, cnpj, cpf);
    return cpf;
}

QString TDFeSSL::CertNumeroSerie() {
    exigirCarregado();
    return numeroSerieDe(d_->cert);
}

QDateTime TDFeSSL::CertDataVenc() {
    exigirCarregado();
    return paraQDateTime(X509_get0_notAfter(d_->cert));
}

QString TDFeSSL::CertSubjectName() {
    exigirCarregado();
    // Without a buffer OpenSSL allocates the text, in the form "/C=BR/O=.../CN=...", and it has to
    // be released here.
    char* s = X509_NAME_oneline(X509_get_subject_name(d_->cert), nullptr, 0);
    const QString r = QString::fromUtf8(s);
    OPENSSL_free(s);
    return r;
}

// Works on a certificate given as text, such as the one in a signature block, and does not use the
// loaded one. Text that is not a certificate leaves both results empty and raises nothing.
void TDFeSSL::DocumentosDoCertificado(const QString& base64Der, QString& cnpj, QString& cpf) {
    cnpj.clear();
    cpf.clear();
    const QByteArray der = QByteArray::fromBase64(base64Der.toLatin1());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, der.size());
    if (!cert) {
        ERR_clear_error();
        return;
    }
    documentosDe(cert, cnpj, cpf);
    X509_free(cert);
}

// Compares the issuer of a document with the holder of a certificate and throws on a mismatch, so
// a plain return means they agree. The length of the issuer's document picks the rule, and any
// length but 14 or 11 is refused.
void TDFeSSL::ConferirEmitente(const QString& CNPJCPF, const QString& certCNPJ, const QString& certCPF) {
    const QString doc = core::caracteresCnpj(CNPJCPF);
    if (certCNPJ.isEmpty() && certCPF.isEmpty())
        throw EDUVoDFeException(
            QStringLiteral("O Certificado Digital não identifica o CNPJ nem o CPF do titular; assinatura recusada"));
    if (doc.size() == 14) {
        if (!CNPJValido(doc))
            throw EDUVoDFeException(QStringLiteral("Erro CNPJ Documento: CNPJ ") + doc + QStringLiteral(" inválido"));
        // Branches share the company root, so the first 8 characters decide.
        if (certCNPJ.left(8) != doc.left(8))
            throw EDUVoDFeException(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
        return;
    }
    if (doc.size() == 11) {
        // An individual has no branches, so the whole CPF must be equal.
        if (certCPF != doc)
            throw EDUVoDFeException(QStringLiteral("O CPF do Documento é diferente do CPF do Certificado Digital"));
        return;
    }
    throw EDUVoDFeException(QStringLiteral("Documento do emitente inválido: ") + CNPJCPF);
}

void TDFeSSL::ValidarCNPJCertificado(const QString& CNPJCPF) {
    exigirCarregado();
    QString cnpj, cpf;
    documentosDe(d_->cert, cnpj, cpf);
    ConferirEmitente(CNPJCPF, cnpj, cpf);
}

// Needs a loaded certificate. A valid DataReferencia stands in for the clock. Dates are compared
// as moments in time and turned to local time for the messages.
void TDFeSSL::conferirValidade() {
    const QDateTime agora = DataReferencia.isValid() ? DataReferencia : QDateTime::currentDateTimeUtc();
    const QDateTime inicio = paraQDateTime(X509_get0_notBefore(d_->cert));
    const QDateTime fim = paraQDateTime(X509_get0_notAfter(d_->cert));
    const QString dataFim = fim.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    if (agora > fim)
        throw EDUVoDFeException(QStringLiteral("Certificado Digital vencido em ") + dataFim);
    if (agora < inicio)
        throw EDUVoDFeException(QStringLiteral("Certificado Digital válido somente a partir de ") +
                                inicio.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    // Warns without stopping the signature. daysTo counts the midnights in between, so a
    // certificate that ends tomorrow gives 1 whatever the hour; with a limit of 30, the warning
    // starts 30 dates before the end.
    if (agora.daysTo(fim) <= DiasAvisoVencimento && OnAviso)
        OnAviso(QStringLiteral("O Certificado Digital vence em ") + dataFim);
}

// Inserts a block with blank values, parses that text as a working copy to compute the digest and
// the signature, and then fills the values into the original text. The parsed copy is not written
// back, so the document's own characters come out unchanged.
QString TDFeSSL::Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement) {
    exigirCarregado();
    conferirValidade();

    const QString fechaDoc = QStringLiteral("</") + docElement + u'>';
    // The last closing tag is taken so that the block becomes the final child of the document
    // element.
    const qsizetype posFecha = ConteudoXML.lastIndexOf(fechaDoc);
    if (posFecha < 0)
        throw EDUVoDFeException(QStringLiteral("Elemento ") + docElement + QStringLiteral(" não encontrado no XML"));
    const QString uri = ExtrairURI(ConteudoXML, infElement);
    // The block as the note's writer writes it again from the values, so a note written anew after loading
    // gives the same text.
    TSignature bloco;
    // The template carries the reference to the signed element from the start, since the URI is
    // part of SignedInfo and so of what gets signed.
    bloco.URI = u'#' + uri;
    bloco.GerarXML();
    QString modelo = bloco.Gerador.ArquivoFormatoXML;
    const QString comModelo = ConteudoXML.left(posFecha) + modelo + ConteudoXML.mid(posFecha);

    QString erro;
    Doc doc = lerDocumento(comModelo.toUtf8(), erro);
    if (!doc)
        throw EDUVoDFeException(QStringLiteral("Erro ao assinar: ") + erro);
    xmlNodePtr inf = primeiroElemento(xmlDocGetRootElement(doc.get()), infElement.toUtf8().constData());
    xmlAttrPtr id = inf ? xmlHasProp(inf, BAD_CAST "Id") : nullptr;
    if (!id)
        throw EDUVoDFeException(QStringLiteral("Atributo Id de ") + infElement + QStringLiteral(" não encontrado"));
    xmlChar* valorId = xmlNodeListGetString(doc.get(), id->children, 1);
    // With no DTD the parser does not know that Id is an identifier. xmlsec finds "#..." through
    // the document's table of IDs, so without this entry the reference would not resolve.
    xmlAddID(nullptr, doc.get(), valorId, id);
    xmlFree(valorId);
    xmlNodePtr sig = primeiroElemento(xmlDocGetRootElement(doc.get()), "Signature",
                                      reinterpret_cast<const char*>(xmlSecDSigNs));

    // A token's key takes another path but starts from the same template and parsed copy, so both
    // paths return the same kind of text.
    if (d_->p11)
        return assinarComToken(ConteudoXML, posFecha, modelo, doc.get(), inf, sig);
    ultimoErroXmlSec.clear();
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    // The adopt call below takes over one reference to the key. The extra one made here keeps the
    // key in d_ alive after xmlsec frees its own.
    EVP_PKEY_up_ref(d_->chave);
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(d_->chave);
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(chave, xmlSecOpenSSLKeyDataX509Id);
    // Both calls that adopt a certificate take ownership of what they get, so each receives its
    // own duplicate and d_ keeps its original.
    bool ok = chave && valor && xmlSecKeySetValue(chave, valor) == 0 && x509 &&
              xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, X509_dup(d_->cert)) == 0 &&
              xmlSecOpenSSLKeyDataX509AdoptCert(x509, X509_dup(d_->cert)) == 0;
    xmlSecDSigCtxPtr ctx = ok ? xmlSecDSigCtxCreate(nullptr) : nullptr;
    if (ctx) {
        // From here the context owns the key and destroys it; clearing the variable keeps it from
        // being destroyed twice below.
        ctx->signKey = chave;
        chave = nullptr;
        ok = xmlSecDSigCtxSign(ctx, sig) == 0;
    } else
        ok = false;
    QString digest, assinatura;
    if (ok) {
        // The results are read before the context goes, and conteudo removes the line breaks
        // xmlsec may put into the Base64.
        digest = conteudo(primeiroElemento(sig, "DigestValue"));
        assinatura = conteudo(primeiroElemento(sig, "SignatureValue"));
    }
    if (ctx)
        xmlSecDSigCtxDestroy(ctx);
    if (chave)
        xmlSecKeyDestroy(chave);
    // The OpenSSL text is preferred and xmlsec's is the fallback. The call also empties the queue
    // when the signature worked.
    QString causa = erroOpenSSL();
    if (causa.isEmpty())
        causa = ultimoErroXmlSec;
    if (!ok || digest.isEmpty() || assinatura.isEmpty())
        throw EDUVoDFeException(QStringLiteral("Erro ao assinar o documento") +
                                (causa.isEmpty() ? QString() : QStringLiteral(": ") + causa));

    return preencherAssinatura(ConteudoXML, posFecha, modelo, digest, assinatura);
}

QString TDFeSSL::preencherAssinatura(const QString& ConteudoXML, qsizetype posFecha, QString modelo,
                                     const QString& digest, const QString& assinatura) {
    unsigned char* der = nullptr;
    // With a null pointer given, i2d_X509 allocates the output itself.
    const int n = i2d_X509(d_->cert, &der);
    const QString certificado = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), n).toBase64());
    OPENSSL_free(der);

    // The values go into the template as it stands in the text, so the signed element keeps its bytes.
    modelo.replace(QStringLiteral("<DigestValue></DigestValue>"),
                   QStringLiteral("<DigestValue>") + digest + QStringLiteral("</DigestValue>"));
    modelo.replace(QStringLiteral("<SignatureValue></SignatureValue>"),
                   QStringLiteral("<SignatureValue>") + assinatura + QStringLiteral("</SignatureValue>"));
    modelo.replace(QStringLiteral("<X509Certificate></X509Certificate>"),
                   QStringLiteral("<X509Certificate>") + certificado + QStringLiteral("</X509Certificate>"));
    // The cut is the same as for the working copy in Assinar. SignedInfo must also come out as it
    // was signed: a blank added between its elements would change its canonical form and break the
    // signature.
    return ConteudoXML.left(posFecha) + modelo + ConteudoXML.mid(posFecha);
}

// xmlsec takes a key whose private half it cannot read as a public key, so a token's key signs here: the same
// enveloped RSA-SHA1 signature, the digest of the canonical element, then the token signs the canonical SignedInfo.
QString TDFeSSL::assinarComToken(const QString& ConteudoXML, qsizetype posFecha, const QString& modelo, void* docPtr,
                                 void* infPtr, void* sigPtr) {
    // The three pointers are borrowed from the Doc in Assinar, which outlives this call. The tree
    // is changed here, as the digest is written into it.
    auto* doc = static_cast<xmlDocPtr>(docPtr);
    auto* inf = static_cast<xmlNodePtr>(infPtr);
    auto* sig = static_cast<xmlNodePtr>(sigPtr);
    xmlNodePtr noDigest = sig ? primeiroElemento(sig, "DigestValue") : nullptr;
    xmlNodePtr signedInfo = sig ? primeiroElemento(sig, "SignedInfo") : nullptr;
    if (!noDigest || !signedInfo)
        throw EDUVoDFeException(QStringLiteral("Erro ao assinar o documento: modelo de assinatura incompleto"));
    unsigned char sha1[SHA_DIGEST_LENGTH];
    // The Signature element is left out of the digest, as the enveloped transform demands;
    // otherwise the digest would depend on itself wherever the block lies inside the element.
    const QByteArray elemento = canonico(doc, inf, sig);
    SHA1(reinterpret_cast<const unsigned char*>(elemento.constData()), static_cast<size_t>(elemento.size()), sha1);
    const QByteArray digest = QByteArray(reinterpret_cast<const char*>(sha1), sizeof sha1).toBase64();
    // The digest must be in the tree before SignedInfo is canonicalized on the next line, because
    // the signature covers it. In the opposite order a blank DigestValue would be signed.
    xmlNodeSetContent(noDigest, BAD_CAST digest.constData());
    const QByteArray info = canonico(doc, signedInfo, nullptr);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    size_t tamanho = 0;
    QByteArray assinatura;
    // The first EVP_DigestSign, without an output buffer, just reports the largest size the
    // signature may take; the second one signs. The final size can be smaller, so the array is cut
    // to it afterwards.
    bool ok = EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, d_->chave) == 1 &&
              EVP_DigestSign(md, nullptr, &tamanho, reinterpret_cast<const unsigned char*>(info.constData()),
                             static_cast<size_t>(info.size())) == 1;
    if (ok) {
        assinatura.resize(static_cast<qsizetype>(tamanho));
        ok = EVP_DigestSign(md, reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                            reinterpret_cast<const unsigned char*>(info.constData()),
                            static_cast<size_t>(info.size())) == 1;
        assinatura.resize(static_cast<qsizetype>(tamanho));
    }
    EVP_MD_CTX_free(md);
    if (!ok) {
        const QString causa = erroOpenSSL();
        throw EDUVoDFeException(QStringLiteral("Erro ao assinar o documento com o token") +
                                (causa.isEmpty() ? QString() : QStringLiteral(": ") + causa));
    }
    return preencherAssinatura(ConteudoXML, posFecha, modelo, QString::fromLatin1(digest),
                               QString::fromLatin1(assinatura.toBase64()));
}

// Problems of the setup, such as a missing or broken schema, are thrown. Problems of the document
// make the result false, with one line in MsgErro for each failure the validation reports.
bool TDFeSSL::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro,
                      const QHash<QString, QString>* descricoes) {
    iniciarBibliotecas();
    MsgErro.clear();
    if (ArqSchema.trimmed().isEmpty())
        throw EDUVoDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFileInfo::exists(ArqSchema))
        throw EDUVoDFeException(QStringLiteral("Arquivo \n") + ArqSchema + QStringLiteral("\nNão encontrado"));
    xmlSchemaPtr schema = esquemaDoArquivo(ArqSchema);
    QString erro;
    Doc doc = lerDocumento(ConteudoXML.toUtf8(), erro);
    if (!doc) {
        MsgErro = erro;
        return false;
    }
    ColetaEsquema coleta{{}, descricoes};
    QStringList& mensagens = coleta.mensagens;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    // The handler is handed over as a C function pointer, so the lambda cannot capture; what it
    // needs travels through the pointer to coleta, which must live until the validation ends.
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* dados, xmlErrorPtr e) {
            auto* c = static_cast<ColetaEsquema*>(dados);
            c->mensagens.append(mensagemEsquema(e, c->descricoes));
        },
        &coleta);
    const int r = xmlSchemaValidateDoc(vc, doc.get());
    xmlSchemaFreeValidCtxt(vc);
    MsgErro = mensagens.join(QStringLiteral("\r\n"));
    // A negative result is an internal failure of libxml2 and may come without a message, so a
    // general text makes sure that false is not returned with MsgErro empty.
    if (r != 0 && MsgErro.isEmpty())
        MsgErro = QStringLiteral("Erro na validação do schema");
    return r == 0;
}

// Goes from cheap to costly: structure, algorithms, the reference, the digest of the element, and
// last the signature value. The first failure fills MsgErro and ends the check. The certificate
// comes from the block itself, so true means that content, signature and that certificate fit
// together; who holds it is a question for DocumentosDoCertificado and ConferirEmitente.
bool TDFeSSL::VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement) {
    iniciarBibliotecas();
    MsgErro.clear();
    QString erro;
    Doc doc = lerDocumento(ConteudoXML.toUtf8(), erro);
    if (!doc) {
        MsgErro = erro;
        return false;
    }
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    const char* ds = "http://www.w3.org/2000/09/xmldsig#";
    xmlNodePtr sig = primeiroElemento(raiz, "Signature", ds);
    if (!sig) {
        MsgErro = QStringLiteral("Assinatura não encontrada no documento");
        return false;
    }
    // The search starts at the children of the Signature, so parts of another block further on are
    // not picked up.
    xmlNodePtr info = primeiroElemento(sig->children, "SignedInfo", ds);
    xmlNodePtr ref = info ? primeiroElemento(info->children, "Reference", ds) : nullptr;
    xmlNodePtr c14n = info ? primeiroElemento(info->children, "CanonicalizationMethod", ds) : nullptr;
    xmlNodePtr metodo = info ? primeiroElemento(info->children, "SignatureMethod", ds) : nullptr;
    xmlNodePtr digestMetodo = ref ? primeiroElemento(ref->children, "DigestMethod", ds) : nullptr;
    if (!ref || !c14n || !metodo || !digestMetodo) {
        MsgErro = QStringLiteral("Assinatura incompleta: SignedInfo, Reference ou métodos ausentes");
        return false;
    }
    // The calculation below is fixed to these three algorithms, so a block declaring others is
    // refused here instead of failing later with a misleading message about the digest.
    if (atributo(c14n, "Algorithm") != kUriC14N || atributo(metodo, "Algorithm") != kUriRsaSha1 ||
        atributo(digestMetodo, "Algorithm") != kUriSha1) {
        MsgErro = QStringLiteral("Algoritmos de assinatura não aceitos (esperados C14N, RSA-SHA1 e SHA-1)");
        return false;
    }
    if (xmlNodePtr transforms = primeiroElemento(ref->children, "Transforms", ds))
        for (xmlNodePtr x = transforms->children; x; x = x->next) {
            if (x->type != XML_ELEMENT_NODE)
                continue;
            const QString t = atributo(x, "Algorithm");
            // canonico carries out exactly these two transforms; another one would call for a step
            // that is not done here.
            if (t != kUriEnvelopada && t != kUriC14N) {
                MsgErro = QStringLiteral("Transformação não aceita na assinatura: ") + t;
                return false;
            }
        }

    // The reference must name the signed element by its Id, and that element must be the one asked for.
    const QString uri = atributo(ref, "URI");
    std::vector<xmlNodePtr> alvos;
    // An empty URI or a lone "#" names no Id, so the list stays empty and the element is reported
    // as not found.
    if (uri.startsWith(u'#') && uri.size() > 1)
        elementosComId(raiz, uri.mid(1), alvos);
    if (alvos.size() > 1) {
        MsgErro = QStringLiteral("Id repetido no documento: ") + uri.mid(1);
        return false;
    }
    xmlNodePtr alvo = alvos.empty() ? nullptr : alvos.front();
    // When empty, the caller accepts whichever element the reference names.
    const QString& nomeAlvo = infElement;
    // Readers take the first element of that name: the signature must cover that one, not another put beside it.
    if (!alvo || (!nomeAlvo.isEmpty() && alvo != primeiroElemento(raiz, nomeAlvo.toUtf8().constData()))) {
        MsgErro = QStringLiteral("Elemento assinado não encontrado: ") + (uri.isEmpty() ? nomeAlvo : uri);
        return false;
    }

    const QByteArray referencia = canonico(doc.get(), alvo, sig);
    unsigned char sha[EVP_MAX_MD_SIZE];
    unsigned int tam = 0;
    EVP_Digest(referencia.constData(), static_cast<size_t>(referencia.size()), sha, &tam, EVP_sha1(), nullptr);
    const QString calculado = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sha), tam).toBase64());
    // An empty canonical form means canonico failed and counts as a mismatch, so the digest of
    // nothing cannot match by chance. The other side is compared as Base64 text without blanks.
    if (referencia.isEmpty() || calculado != conteudo(primeiroElemento(ref->children, "DigestValue", ds))) {
        MsgErro = QStringLiteral("Assinatura inválida: o resumo (DigestValue) não confere com o conteúdo de ") +
                  QString::fromUtf8(reinterpret_cast<const char*>(alvo->name));
        return false;
    }

    // A missing X509Certificate gives empty bytes, which d2i_X509 refuses, so absent and damaged
    // certificates end in the same message.
    const QByteArray der =
        QByteArray::fromBase64(conteudo(primeiroElemento(sig->children, "X509Certificate", ds)).toLatin1());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, der.size());
    if (!cert) {
        ERR_clear_error();
        MsgErro = QStringLiteral("Certificado da assinatura ausente ou ilegível");
        return false;
    }
    // The key is borrowed from the certificate, so the certificate may be freed only after the
    // verification.
    EVP_PKEY* chave = X509_get0_pubkey(cert);
    // SignedInfo is canonicalized where it stands in the document, with the namespaces in force
    // there, because those are the bytes that were signed.
    const QByteArray assinado = canonico(doc.get(), info, nullptr);
    const QByteArray valor =
        QByteArray::fromBase64(conteudo(primeiroElemento(sig->children, "SignatureValue", ds)).toLatin1());
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // OpenSSL returns 1 for a good signature, 0 for a mismatch and possibly a negative number for
    // an error, so the comparison is with 1 and not just with nonzero.
    const bool ok = chave && EVP_DigestVerifyInit(md, nullptr, EVP_sha1(), nullptr, chave) == 1 &&
                    EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(valor.constData()),
                                     static_cast<size_t>(valor.size()),
                                     reinterpret_cast<const unsigned char*>(assinado.constData()),
                                     static_cast<size_t>(assinado.size())) == 1;
    EVP_MD_CTX_free(md);
    X509_free(cert);
    // A signature that does not match also leaves entries in the queue, which would otherwise turn
    // up as the cause of a later error.
    ERR_clear_error();
    if (!ok)
        MsgErro = QStringLiteral("Assinatura inválida: o valor da assinatura (SignatureValue) não confere");
    return ok;
}

}  // namespace nfe
