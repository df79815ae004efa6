// The NF-e component over the document-neutral base.
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"

#include "core/texto.h"
#include "nfe/textos.h"
#include "nfe/uf.h"
#include "platform/caminhos.h"

#include <QCryptographicHash>

namespace nfe {

namespace {

// Service addresses, versions and schema names are resolved here from the component's settings and
// the service table, and two checked texts are built: the contingency key with its check digit and
// the NFC-e QR-code address with its hash. The constructor routes the inherited URL hooks to this
// object's own methods. GetNomeModeloDFe follows the configured model and feeds the table lookups,
// while the NFC-e addresses always ask for "NFCe". In the QR code, text fields travel as the hex
// of their Latin-1 bytes, in a letter case chosen by state.
QString hexadecimal(const QString& texto, bool minusculas) {
    const QString h = QString::fromLatin1(texto.toLatin1().toHex().toUpper());
    return minusculas ? h.toLower() : h;
}

// Two decimals and a point, halves away from zero, from the exact four-decimal value.
QString doisDecimais(Moeda valor) {
    // The sign is taken off first so that rounding works on the magnitude: 1.2350 is 12350, giving
    // 123 cents plus 1, "1.24", and -1.2350 gives "-1.24".
    std::int64_t d = valor.decimilesimos();
    const bool negativo = d < 0;
    if (negativo)
        d = -d;
    std::int64_t centavos = d / 100 + (d % 100 >= 50 ? 1 : 0);
    const QString texto = QString::number(centavos / 100) + u'.' + QString::number(centavos % 100).rightJustified(2, u'0');
    return negativo ? u'-' + texto : texto;
}

}  // namespace

TDUVoNFe::TDUVoNFe() : notas_(std::make_unique<TNotasFiscais>(this)) {
    // During construction a virtual call resolves to this class's version, so an override in a
    // further derived class would not be used here.
    SSL.NameSpaceURI = GetNameSpaceURI();
    // The hooks capture this and must not be called after the component is destroyed.
    GetURLQRCode = [this](int cUF, TpcnTipoAmbiente amb, const QString& chave, const QString& dest,
                          const DataHora& dhEmi, Moeda vNF, Moeda vICMS, const QString& digVal, double versao) {
        return URLQRCode(cUF, amb, chave, dest, dhEmi, vNF, vICMS, digVal, versao);
    };
    GetURLConsultaNFCe = [this](int cUF, TpcnTipoAmbiente amb, double versao) {
        return URLConsultaNFCe(cUF, amb, versao);
    };
}

// Defined here because the header only forward-declares TWebServices, and unique_ptr needs the
// complete type to delete it.
TDUVoNFe::~TDUVoNFe() = default;

QString TDUVoNFe::SchemaDoServico(const QString& NomeServico) const {
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, NomeServico);
    // An unknown service name and a layout without a schema both end in an empty text.
    if (!ok)
        return {};
    const TSchemaNFe schema = LayOutToSchema(layout);
    return schema == schErro ? QString() : SchemaNFeToStr(schema);
}

QString TDUVoNFe::GetNomeModeloDFe() const { return ModeloDFToPrefixo(Configuracoes().Geral.ModeloDF); }

QString TDUVoNFe::GetNameSpaceURI() const { return QStringLiteral("http://www.portalfiscal.inf.br/nfe"); }

void TDUVoNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                  QString& SoapAction) {
    const auto& c = Configuracoes();
    // The state names the table section unless the emission form is one of the two SVC forms,
    // whose authoriser then takes its place.
    QString lugar = c.WebServices.UF();
    if (c.Geral.FormaEmissao == teSVCAN)
        lugar = QStringLiteral("SVC-AN");
    else if (c.Geral.FormaEmissao == teSVCRS)
        lugar = QStringLiteral("SVC-RS");
    // Versao enters the lookup holding the configured version, while the three texts enter empty,
    // so nothing left from the caller's earlier use survives.
    Versao = VersaoDFToDbl(c.Geral.VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    LerServicoDeParams(GetNomeModeloDFe(), lugar, c.WebServices.Ambiente, LayOutToServico(LayOutServico), Versao, URL,
                       Servico, SoapAction);
}

QString TDUVoNFe::LerVersaoDeParams(TLayOut LayOutServico) {
    const auto& c = Configuracoes();
    const double v = LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices.UF(), c.WebServices.Ambiente,
                                       LayOutToServico(LayOutServico), VersaoDFToDbl(c.Geral.VersaoDF));
    return TextoVersaoSchema(v);
}

QString TDUVoNFe::AutorizadorContingencia() {
    const auto& c = Configuracoes();
    // Builds section names such as "NFe_SP_H" for testing or "NFe_SP_P" otherwise. The prefix is
    // fixed, whatever model is configured, and a missing entry gives an empty text.
    const QString sessao = QStringLiteral("NFe_") + c.WebServices.UF() +
                           (c.WebServices.Ambiente == taHomologacao ? QStringLiteral("_H") : QStringLiteral("_P"));
    return TabelaServicos().ReadString(sessao, QStringLiteral("Contingencia"), {});
}

TSchemaNFe TDUVoNFe::IdentificaSchema(const QString& AXML) {
    // The first marker found wins, so the order of the tests matters. The tags are left unclosed
    // so that elements with attributes match too.
    if (AXML.contains(QStringLiteral("<infNFe")))
        return schNfe;
    if (AXML.contains(QStringLiteral("<infCanc")))
        return schcancNFe;
    if (AXML.contains(QStringLiteral("<infInut")))
        return schInutNFe;
    if (AXML.contains(QStringLiteral("<infEvento"))) {
        const qsizetype a = AXML.indexOf(QStringLiteral("<tpEvento>"));
        const qsizetype f = AXML.indexOf(QStringLiteral("</tpEvento>"), a);
        // 10 is the length of "<tpEvento>". With the tag at 0 and a six-digit type, f is 16 and
        // mid(10, 6) takes the type. A missing tag gives an empty type.
        const QString tipo = a >= 0 && f > a ? AXML.mid(a + 10, f - a - 10).trimmed() : QString();
        if (tipo == QStringLiteral("110111"))
            return schEnvEventoCancNFe;
        if (tipo == QStringLiteral("210200") || tipo == QStringLiteral("210210") || tipo == QStringLiteral("210220") ||
            tipo == QStringLiteral("210240"))
            return schEnvConfRecebto;
        if (tipo == QStringLiteral("110140"))
            return schEnvEPEC;
        // Any other event type, an absent one included, is taken as a correction letter.
        return schEnvCCe;
    }
    return schNfe;
}

QString TDUVoNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
    // Version 0 yields no file name.
    if (VersaoServico == 0)
        return {};
    // The folder is joined as it comes, so it must already end in a separator.
    QString nome = Configuracoes().Arquivos.GetPathSchemas() + TpEventoNFeToSchema(ASchemaEventoNFe);
    if (ASchemaEventoNFe == schEnvEPEC)
        nome += GetNomeModeloDFe();
    return nome + QStringLiteral("_v") + TextoVersaoSchema(VersaoServico) + QStringLiteral(".xsd");
}

QString TDUVoNFe::GerarChaveContingencia(const TNFe& FNFe) {
    // The key is state 2, emission form 1, document 14, value 14, two flags and day 2: 35 digits,
    // plus the check digit. Each field must keep its width, as the weights go by position.
    const bool exterior = FNFe.Dest.EnderDest.UF == QStringLiteral("EX");
    QString uf;
    if (exterior)
        uf = QStringLiteral("99");
    else {
        // The destination decides the state: the recipient's town on an outgoing note, the
        // issuer's otherwise. The first two digits of a municipality code are its state, so
        // 3550308 gives "35".
        const int mun = FNFe.Ide.tpNF == tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun;
        uf = QString::number(mun).left(2);
    }
    QString forma = QStringLiteral("0");
    switch (FNFe.Ide.tpEmis) {
    case teContingencia:
    case teFSDA:
    case teSVCAN:
    case teSVCRS: forma = TipoEmissaoToStr(FNFe.Ide.tpEmis); break;
    default: break;
    }
    // A shorter number is filled with zeros on the left, so an 11-digit CPF gains three. A foreign
    // recipient has fourteen zeros.
    QString doc = exterior ? QString(14, u'0') : FNFe.Dest.CNPJCPF.trimmed().rightJustified(14, u'0').left(14);

    // Cents of the note's value, halves to even.
    const std::int64_t d = FNFe.Total.ICMSTot.vNF.decimilesimos();
    // 12.3450 is 123450: 1234 cents and a rest of 50, and the even 1234 stays. 12.3550 gives the
    // odd 1235, which goes up to 1236. doisDecimais rounds halves differently, so the two are not
    // interchangeable.
    std::int64_t centavos = d / 100;
    const std::int64_t resto = d % 100;
    if (resto > 50 || (resto == 50 && centavos % 2 != 0))
        ++centavos;
    QString valor = QString::number(centavos).rightJustified(14, u'0').right(14);

    // The flags are 1 for a nonzero amount and 2 for zero.
    const QString icms = FNFe.Total.ICMSTot.vICMS.decimilesimos() != 0 ? QStringLiteral("1") : QStringLiteral("2");
    const QString st = FNFe.Total.ICMSTot.vST.decimilesimos() != 0 ? QStringLiteral("1") : QStringLiteral("2");
    const QString dia = QString::number(FNFe.Ide.dEmi.data().day()).rightJustified(2, u'0');

    const QString base = uf + forma + doc + valor + icms + st + dia;
    static const QString pesos = QStringLiteral("43298765432987654329876543298765432");
    int digito = 0;
    // The length is checked before the weights are indexed, since they hold exactly 35 entries. A
    // base of another length or with a non-digit skips the sum and takes check digit 0.
    bool soDigitos = base.size() == 35;
    for (QChar c : base)
        soDigitos = soDigitos && c.isDigit();
    if (soDigitos) {
        int soma = 0;
        for (int i = 0; i < 35; ++i)
            soma += base[i].digitValue() * pesos[i].digitValue();
        // Modulo 11, with weights cycling from 2 to 9 from the right. A sum of 24 leaves 2 and
        // gives 9; remainders 0 and 1 would give 11 and 10, which do not fit one digit, so they
        // become 0.
        const int r = soma % 11;
        digito = r <= 1 ? 0 : 11 - r;
    }
    return base + QString::number(digito);
}

// Layout 4.00 takes version 2 whatever the settings say: the authorities refuse version 1 since 2018.
TpcnVersaoQrCode TDUVoNFe::AjustarVersaoQRCode(TpcnVersaoQrCode, TpcnVersaoDF AVersaoXML) {
    // The configured version is not read: layouts other than 4.00 get veqr000.
    return AVersaoXML == ve400 ? veqr200 : veqr000;
}

QString TDUVoNFe::URLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao) {
    bool ok = false;
    const TpcnVersaoQrCode qr = AjustarVersaoQRCode(Configuracoes().Geral.VersaoQRCode, DblToVersaoDF(ok, Versao));
    return LerURLDeParams(QStringLiteral("NFCe"), SiglaUFDoCodigo(CUF), TipoAmbiente,
                          QStringLiteral("URL-ConsultaNFCe"), VersaoQrCodeToDbl(qr));
}

QString TDUVoNFe::URLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                            const QString& Destinatario, const DataHora& DataHoraEmissao, Moeda ValorTotalNF,
                            Moeda ValorTotalICMS, const QString& DigestValue, double Versao) {
    const auto& g = Configuracoes().Geral;
    // No substitute code: a QR code hashed with anything but the taxpayer's CSC can never be validated.
    if (g.CSC().isEmpty())
        throw EDUVoNFeException(QStringLiteral(
            "CSC da NFC-e não informado: configure o Código de Segurança do Contribuinte antes de gerar o QR-Code"));
    bool ok = false;
    const TpcnVersaoQrCode qr = AjustarVersaoQRCode(g.VersaoQRCode, DblToVersaoDF(ok, Versao));
    const QString uf = SiglaUFDoCodigo(CUF);
    // The emission offset follows this component's time-zone settings, as the note's own text did.
    ObterTimeZoneConf().Assign(Configuracoes().WebServices.TimeZoneConf);
    const QString base = LerURLDeParams(QStringLiteral("NFCe"), uf, TipoAmbiente, QStringLiteral("URL-QRCode"),
                                        VersaoQrCodeToDbl(qr));

    const QString chave = core::somenteNumero(AChaveNFe);
    const QString dest = Destinatario.trimmed();
    // The states SP, PR and MS take the hex in lower case. The hash covers these characters, so
    // changing the case changes the hash.
    const bool minusculas = CUF == 35 || CUF == 41 || CUF == 50;
    const QString dhEmi = hexadecimal(DataHoraISO(DataHoraEmissao) + FusoHorarioDaUF(uf, DataHoraEmissao), minusculas);
    const QString digest = hexadecimal(DigestValue, minusculas);
    const QString amb = TipoAmbiente == taProducao ? QStringLiteral("1") : QStringLiteral("2");
    const int idCSC = g.IdCSC().toInt();

    QString parametros;
    QString token;
    // Version 2 writes the CSC identifier without leading zeros and the older form pads it to six:
    // "000001" becomes "1" here and "000001" there.
    if (qr == veqr200) {
        token = QString::number(idCSC);
        parametros = chave + QStringLiteral("|2|") + amb + u'|';
        // Position 34, counted from 0, is the emission type inside the access key. For 9, offline
        // contingency, the day, the value and the digest are added; other notes carry only key,
        // version and environment.
        if (chave.mid(34, 1) == QStringLiteral("9"))
            parametros += QString::number(DataHoraEmissao.data().day()).rightJustified(2, u'0') + u'|' +
                          doisDecimais(ValorTotalNF) + u'|' + digest + u'|';
    } else {
        token = QString::number(idCSC).rightJustified(6, u'0');
        parametros = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") + amb;
        if (!dest.isEmpty())
            parametros += QStringLiteral("&cDest=") + dest;
        parametros += QStringLiteral("&dhEmi=") + dhEmi + QStringLiteral("&vNF=") + doisDecimais(ValorTotalNF) +
                      QStringLiteral("&vICMS=") + doisDecimais(ValorTotalICMS) + QStringLiteral("&digVal=") + digest +
                      QStringLiteral("&cIdToken=");
    }
    // The CSC enters the hash but is never written to the address. The hashed text must match,
    // character for character, the parameters and token sent below, so a change to one needs the
    // same change to the other.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((parametros + token + g.CSC()).toLatin1(), QCryptographicHash::Sha1).toHex().toUpper());
    if (qr == veqr200) {
        // The table's address may already end with the parameter name; adding it twice would spoil
        // the query.
        const QString prefixo = base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=");
        return base + prefixo + parametros + token + u'|' + hash;
    }
    // An address that already has a query is continued with "&", otherwise "?" opens one.
    return base + (base.contains(u'?') ? u'&' : u'?') + parametros + token + QStringLiteral("&cHashQRCode=") + hash;
}

// Overwrites the fields named here and leaves the others of c as they were, so settings meant to
// differ from these must be applied after this call.
void ConfigurarComoNoSistema(TConfiguracoesNFe& c) {
    c.Geral.setSSLLib(libCapicomDelphiSoap);
    c.Geral.setFormatoAlerta({});
    // An authorised content that differs from the note we signed must never be attached to it.
    c.Geral.ValidarDigest = true;
    c.Geral.VersaoQRCode = veqr200;
    c.Arquivos.PathSalvarConfig = platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\server\\nfe\\NFe\\"));
    c.Arquivos.PathSchemas = platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Server\\Schemas\\"));
    c.Arquivos.AdicionarLiteral = true;
    c.Arquivos.OrdenacaoPath.clear();
    c.Arquivos.setSepararPorMes(true);
    c.Arquivos.EmissaoPathNFe = true;
    c.Arquivos.SalvarEvento = true;
    const QString pastaNFe = platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\server\\nfe\\NFe"));
    // Notes, disablements and events share one base folder.
    c.Arquivos.PathNFe = c.Arquivos.PathInu = c.Arquivos.PathEvento = pastaNFe;
    c.WebServices.setUF(QStringLiteral("SP"));
    c.WebServices.AguardarConsultaRet = 30000;
    c.WebServices.AjustaAguardaConsultaRet = true;
    c.WebServices.QuebradeLinha = QStringLiteral("|");
    c.RespTec.IdCSRT = 0;
}

}  // namespace nfe
