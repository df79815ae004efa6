// The XML signature block: its four values and the Signature element written again from them.
#include "nfe/assinatura.h"

#include "nfe/chave.h"
#include "nfe/textos.h"

#include <QRegularExpression>

namespace nfe {

namespace {

// A value read back from outside must be Base64: anything else could carry markup into the note.
bool base64(const QString& t) {
    // The star also accepts an empty text, and Assinar needs that: it writes the block with blank
    // values first and fills them in afterwards. The test looks at the characters alone, so wrong
    // padding or length passes here.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/=\\s]*$"));
    return re.match(t).hasMatch();
}

}  // namespace

void TSignature::Clear() {
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source) {
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
}

// The writer is reset first, so a second call does not add to the first one's text or alerts. On
// alerts the text still stays in Gerador, and just the return value tells the caller about them.
bool TSignature::GerarXML() {
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    Gerador.IgnorarTagNivel =
        QStringLiteral("|CanonicalizationMethod|SignatureMethod|Transform |DigestMethod|Signature |Reference |");
    Gerador.IgnorarTagIdentacao = QStringLiteral("|Reference URI|SignatureMethod|Transform Algorithm=\"") +
                                  kUriW3CTR + QStringLiteral("|/Transforms|/Reference|");
    // NF-e is signed with RSA-SHA1 over SHA-1, so the block names them whatever else the certificate layer does.
    const auto vazio = [&](const QString& elemento, const QString& id) {
        Gerador.wGrupo(elemento + QStringLiteral(" /"), id, false);
    };
    // A value with other characters than Base64 is written as an empty field and leaves an alert,
    // so the element keeps its place in the block while GerarXML returns false.
    const auto campo = [&](const QString& id, const QString& tag, const QString& valor, const QString& descricao) {
        if (!base64(valor)) {
            Gerador.wCampo(tcStr, id, tag, 0, 999, 1, QString(), descricao, false);
            Gerador.wAlerta(id, tag, descricao, QString::fromUtf8("Conteúdo inválido"));
            return;
        }
        Gerador.wCampo(tcStr, id, tag, 0, 999, 1, valor, descricao, false);
    };
    Gerador.wGrupo(QStringLiteral("Signature xmlns=\"") + kUriXmlDsig + u'"', QStringLiteral("XS01"));
    Gerador.wGrupo(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    vazio(QStringLiteral("CanonicalizationMethod Algorithm=\"") + kUriC14N + u'"', QStringLiteral("XS03"));
    vazio(QStringLiteral("SignatureMethod Algorithm=\"") + kUriRsaSha1 + u'"', QStringLiteral("XS05"));
    // The URI is not Base64 and is not tested by campo, so it is escaped here before it goes
    // inside the quotes of the attribute.
    Gerador.wGrupo(QStringLiteral("Reference URI=\"") + EscaparXML(URI) + u'"', QStringLiteral("XS07"));
    Gerador.wGrupo(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    vazio(QStringLiteral("Transform Algorithm=\"") + kUriEnvelopada + u'"', QStringLiteral("SX12"));
    vazio(QStringLiteral("Transform Algorithm=\"") + kUriC14N + u'"', QStringLiteral("SX12"));
    Gerador.wGrupo(QStringLiteral("/Transforms"));
    vazio(QStringLiteral("DigestMethod Algorithm=\"") + kUriSha1 + u'"', QStringLiteral("XS15"));
    // The digest has to sit inside SignedInfo, because that is the part the signature value is
    // computed over. With a blank value, preencherAssinatura later looks for the exact text of
    // this empty pair of tags, so a change in how blank fields are written breaks signing.
    campo(QStringLiteral("XS17"), QStringLiteral("DigestValue"), DigestValue, QStringLiteral("Digest Value"));
    Gerador.wGrupo(QStringLiteral("/Reference"));
    Gerador.wGrupo(QStringLiteral("/SignedInfo"));
    campo(QStringLiteral("XS18"), QStringLiteral("SignatureValue"), SignatureValue, QStringLiteral("Signature Value"));
    Gerador.wGrupo(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    Gerador.wGrupo(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    campo(QStringLiteral("XS21"), QStringLiteral("X509Certificate"), X509Certificate, QStringLiteral("X509 Certificate"));
    Gerador.wGrupo(QStringLiteral("/X509Data"));
    Gerador.wGrupo(QStringLiteral("/KeyInfo"));
    Gerador.wGrupo(QStringLiteral("/Signature"));
    return Gerador.ListaDeAlertas.isEmpty();
}

}  // namespace nfe
