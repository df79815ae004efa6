/*
 * Turns parts of a note into the texts printed on the DANFE, works out the PDF folder and keeps
 * the link between a report and its NF-e component. Amounts, unit values and most quantities end
 * in FormatarBR, which hands a mask to the platform formatter. The base print entry points throw
 * until a concrete report overrides them, while the cancelled variant wraps ImprimirDANFE in a
 * flag. PathPDF calls the virtual CompletarPathPDF, which the DANFE class answers from the first
 * loaded note. The link is three pointers, one here and two in the component, that have to change
 * together.
 */
#include "nfe/danfe.h"

#include "nfe/componente.h"
#include "nfe/erro.h"
#include "nfe/modelo.h"
#include "nfe/notas.h"
#include "platform/caminhos.h"
#include "platform/formatos.h"
#include "platform/mascara.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace nfe {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Blank text stays empty instead of becoming "/", which would name the root folder. Either slash
// counts as a separator already there.
QString comSeparador(QString p) {
    p = p.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

// The leading comma in the mask asks for thousands grouping: 4 gives ",0.0000". Zero or less gives
// "0", a mask without that comma.
QString mascaraDeCasas(int casas) {
    return casas <= 0 ? QStringLiteral("0") : QStringLiteral(",0.") + QString(casas, u'0');
}

}  // namespace

// An empty mask falls back to the default, so a cleared MaskqCom still prints two decimals.
QString FormatarBR(double valor, const QString& mascara) {
    return platform::formatarMascara(valor, mascara.isEmpty() ? kMascaraPadrao : mascara);
}

QString FormatarBRCasas(double valor, int casas) {
    return FormatarBR(valor, mascaraDeCasas(casas));
}

// A value outside the range moves to the nearest end: 7 is stored as 4 and -1 as 0.
void TCasasDecimais::SetqCom(int v) {
    qCom_ = std::clamp(v, 0, 4);
}

void TCasasDecimais::SetvUnCom(int v) {
    vUnCom_ = std::clamp(v, 0, 10);
}

QString TDUVoDFeReport::SistemaPadrao() {
    return QStringLiteral("Ombrisa - Sistema de gestão comercial");
}

void TDUVoDFeReport::SetNumCopias(int v) {
    if (v >= 0)
        numCopias_ = v;
}

// A blank folder is stored as empty text, which PathPDF reads as a request for the default folder.
void TDUVoDFeReport::SetPathPDF(const QString& pasta) {
    PathPDFConfig = comSeparador(pasta);
}

// The stored folder is trimmed and closed again here because PathPDFConfig is public and can be
// set without SetPathPDF.
QString TDUVoDFeReport::PathPDF() const {
    QString p = PathPDFConfig.trimmed();
    if (p.isEmpty())
        p = QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("pdf"));
    p = comSeparador(p);
    if (UsaSeparadorPathPDF)
        p = comSeparador(CompletarPathPDF(p));
    return p;
}

// With dForcarDecimais off, a whole quantity loses its decimals: 12 prints "12", while 12.5 under
// the default two decimals prints "12,50".
QString TDUVoDFeReport::FormatarQuantidade(double valor, bool dForcarDecimais) const {
    double inteira = 0;
    const double fracao = std::modf(valor, &inteira);
    // QString::number writes a dot in any locale and no grouping, so swapping the dot for a comma
    // is enough: 1500 gives "1500".
    if (!(fracao > 0) && !dForcarDecimais)
        return QString::number(valor, 'g', 15).replace(u'.', u',');
    if (casasDecimais_.Formato == tdetMascara)
        return FormatarBR(valor, casasDecimais_.MaskqCom);
    return FormatarBR(valor, mascaraDeCasas(casasDecimais_.qCom()));
}

// Has no short form for whole values: 3 with two decimals prints "3,00".
QString TDUVoDFeReport::FormatarValorUnitario(double valor) const {
    if (casasDecimais_.Formato == tdetMascara)
        return FormatarBR(valor, casasDecimais_.MaskvUnCom);
    return FormatarBR(valor, mascaraDeCasas(casasDecimais_.vUnCom()));
}

// The component's pointers are compared with this first, because another report linked later may
// have taken them over.
TDUVoDFeDANFeReport::~TDUVoDFeDANFeReport() {
    if (duvoNFe_) {
        if (duvoNFe_->DANFE == this)
            duvoNFe_->DANFE = nullptr;
        if (duvoNFe_->danfeLigado_ == this)
            duvoNFe_->danfeLigado_ = nullptr;
    }
}

// Checks the new component before changing anything, so a refused one leaves the old link whole.
// Null passes the check and ends as an unlink.
void TDUVoDFeDANFeReport::SetDUVoNFe(TDUVoComponent* componente) {
    if (componente == duvoNFe_)
        return;
    auto* novo = dynamic_cast<TDUVoDFe*>(componente);
    if (componente && (!novo || !novo->NotasNFe()))
        throw EDUVoNFeException(QStringLiteral("DUVoDANFE.NFE deve ser do tipo TDUVoNFe"));
    TDUVoDFe* antigo = duvoNFe_;
    duvoNFe_ = novo;
    if (antigo) {
        if (antigo->danfeLigado_ == this)
            antigo->danfeLigado_ = nullptr;
        if (antigo->DANFE == this)
            antigo->DANFE = nullptr;
    }
    if (novo) {
        novo->danfeLigado_ = this;
        novo->DANFE = this;
    }
}

// Drops the pointer without touching the component, which is being destroyed. A call from a
// component this report no longer uses is ignored.
void TDUVoDFeDANFeReport::ComponenteDestruido(const TDUVoDFe* componente) {
    if (componente == duvoNFe_)
        duvoNFe_ = nullptr;
}

// NomeClasse is virtual, so a derived report that overrides it appears in the message under its
// own name.
void TDUVoDFeDANFeReport::NaoImplementado(const QString& operacao) const {
    throw EDUVoNFeException(operacao + QStringLiteral(" não implementado em: ") + NomeClasse());
}

void TDUVoDFeDANFeReport::ImprimirDANFE(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFE"));
}

void TDUVoDFeDANFeReport::ImprimirDANFECancelado(const TNFe* NFe) {
    // The guard's destructor also runs when ImprimirDANFE throws, so the next print does not start
    // with Cancelada still set. It sets false rather than the earlier value.
    struct Restaura {
        bool& b;
        ~Restaura() { b = false; }
    } restaura{Cancelada};
    Cancelada = true;
    ImprimirDANFE(NFe);
}

void TDUVoDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}

void TDUVoDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TDUVoDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TDUVoDFeDANFeReport::ImprimirEVENTO(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void TDUVoDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TDUVoDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TDUVoDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) {
    NaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

// Only the first note decides the folder, even when several are loaded. Without a component or
// notes the folder comes back unchanged.
QString TDUVoDFeDANFeReport::CompletarPathPDF(const QString& pasta) const {
    if (!duvoNFe_ || !duvoNFe_->NotasNFe() || duvoNFe_->NotasNFe()->Count() == 0)
        return pasta;
    const TNFe& nfe = duvoNFe_->NotasNFe()->Items(0).NFe();
    auto& arquivos = duvoNFe_->Configuracoes().Arquivos;
    const DataHora data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : DataHora::de(QDateTime::currentDateTime());
    QString literal;
    if (arquivos.AdicionarLiteral) {
        switch (nfe.Ide.modelo) {
        case 0: literal = duvoNFe_->GetNomeModeloDFe(); break;
        case 55: literal = QStringLiteral("NFe"); break;
        case 65: literal = QStringLiteral("NFCe"); break;
        default: break;
        }
    }
    return arquivos.GetPath(pasta, literal, nfe.Emit.CNPJCPF, data, {});
}

QString TDUVoDFeDANFeReport::SeparadorDetalhamentos() const {
    return QuebraLinhaEmDetalhamentos ? kCRLF : QStringLiteral(" - ");
}

// Guards the Det[item] accesses below; with three items, 0 to 2 pass.
bool TDUVoDFeDANFeReport::ItemValido(const TNFe& NFe, int item) {
    return item >= 0 && item < NFe.Det.Count();
}

// "SEM GTIN" is what a note carries for a product without a barcode, so it counts as no code and
// cProd is printed.
QString TDUVoDFeDANFeReport::ManterCodigo(const QString& cEAN, const QString& cProd) const {
    const QString gtin = cEAN.trimmed();
    if (ImprimeCodigoEan && !gtin.isEmpty() && gtin != QStringLiteral("SEM GTIN"))
        return gtin;
    return cProd.trimmed();
}

QString TDUVoDFeDANFeReport::ManterNomeImpresso(const QString& xNome, const QString& xFant) const {
    return ImprimeNomeFantasia && !xFant.isEmpty() ? xFant : xNome;
}

QString TDUVoDFeDANFeReport::ManterUnidades(const QString& uCom, const QString& uTrib) const {
    QString r = uCom.trimmed();
    if (!uTrib.trimmed().isEmpty())
        r += kCRLF + uTrib.trimmed();
    return r;
}

// The tax quantity goes on a second line, matching ManterUnidades. Zero or less adds no line.
QString TDUVoDFeDANFeReport::ManterQuantidades(double qCom, double qTrib) const {
    QString r = FormatarQuantidade(qCom, true);
    if (qTrib > 0)
        r += kCRLF + FormatarQuantidade(qTrib, true);
    return r;
}

QString TDUVoDFeDANFeReport::ManterValoresUnitarios(double vUnCom, double vUnTrib) const {
    QString r = FormatarValorUnitario(vUnCom);
    if (vUnTrib > 0)
        r += kCRLF + FormatarValorUnitario(vUnTrib);
    return r;
}

// The trailing "; " is added only when infCpl has text to follow: "A" becomes "A; ", while "A;"
// stays as it is.
QString TDUVoDFeDANFeReport::ManterInfAdFisco(const TNFe& NFe) const {
    QString r = NFe.InfAdic.infAdFisco;
    if (!r.isEmpty() && !NFe.InfAdic.infCpl.isEmpty() && !r.endsWith(u';'))
        r += QStringLiteral("; ");
    return r;
}

// Expects bare characters: a CPF with its dots and dash also has 14 characters and would take the
// CNPJ label.
QString TDUVoDFeDANFeReport::TrataDocumento(const QString& documento) const {
    if (documento.isEmpty())
        return {};
    return (documento.size() == 14 ? QStringLiteral(" CNPJ: ") : QStringLiteral(" CPF: ")) +
           platform::formatarCnpjCpf(documento);
}

// The separator also goes in front, because ManterXProd appends this text to the description. With
// line breaks off, "A;B" becomes " - A - B".
QString TDUVoDFeDANFeReport::ManterinfAdProd(const TNFe& NFe, int item) const {
    if (ExibeInforAdicProduto != infDescricao || !ItemValido(NFe, item))
        return {};
    QString r = NFe.Det[item].infAdProd.trimmed();
    r.replace(u';', SeparadorDetalhamentos());
    if (!r.isEmpty())
        r.prepend(SeparadorDetalhamentos());
    return r;
}

QString TDUVoDFeDANFeReport::ManterInfCompl(const TNFe& NFe) const {
    return NFe.InfAdic.infCpl;
}

namespace {

// Two entries give "A: 1;B: 2; ", closed so that another block can follow directly; an empty list
// gives empty text.
template <class Colecao>
QString camposETextos(const Colecao& c) {
    QStringList partes;
    for (int i = 0; i < c.Count(); ++i)
        partes << c[i].xCampo + QStringLiteral(": ") + c[i].xTexto;
    return partes.isEmpty() ? QString() : partes.join(u';') + QStringLiteral("; ");
}

}  // namespace

QString TDUVoDFeDANFeReport::ManterInfContr(const TNFe& NFe) const {
    return camposETextos(NFe.InfAdic.obsCont);
}

QString TDUVoDFeDANFeReport::ManterObsFisco(const TNFe& NFe) const {
    return camposETextos(NFe.InfAdic.obsFisco);
}

QString TDUVoDFeDANFeReport::ManterProcreferenciado(const TNFe& NFe) const {
    QStringList partes;
    const auto& procRef = NFe.InfAdic.procRef;
    for (int i = 0; i < procRef.Count(); ++i)
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + procRef[i].nProc + QStringLiteral(" - ORIGEM: ") +
                      IndicadorProcessoToDescricao(procRef[i].indProc);
    return partes.isEmpty() ? QString() : partes.join(u';') + QStringLiteral("; ");
}

// The subtraction is done in Moeda, not in double. A product of 100 with a discount of 10 prints
// "90,00", or "100,00" with ImprimeTotalLiquido off.
QString TDUVoDFeDANFeReport::ManterVprod(double vProd, double vDesc) const {
    const Moeda v = ImprimeTotalLiquido ? Moeda::de(vProd) - Moeda::de(vDesc) : Moeda::de(vProd);
    return FormatarBR(v.toDouble());
}

// Only crtSimplesNacional selects the CSOSN; any other regime prints the CST.
QString TDUVoDFeDANFeReport::ManterCst(TpcnCRT CRT, TpcnCSOSNIcms CSOSN, TpcnCSTIcms CST) const {
    return CRT == crtSimplesNacional ? CSOSNIcmsToStr(CSOSN) : CSTIcmsToStr(CST);
}

QString TDUVoDFeDANFeReport::ManterdvTotTrib(double vTotTrib) const {
    return ExibeTotalTributosItem ? FormatarBR(vTotTrib) : QStringLiteral("0,00");
}

QString TDUVoDFeDANFeReport::ManterXProd(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item))
        return {};
    return NFe.Det[item].Prod.xProd + ManterinfAdProd(NFe, item);
}

}  // namespace nfe
