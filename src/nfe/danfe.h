// The report base of every printed fiscal document and the DANFE base: output settings, the PDF folder,
// decimal rules, the link with the NF-e component, the print entry points and the field rules that turn
// parts of a note into the texts printed on the DANFE.
#pragma once

#include "nfe/configuracoes.h"
#include "nfe/conversao.h"
#include "nfe/conversao_impostos.h"
#include "nfe/valores.h"

#include <QString>

namespace nfe {

class TDUVoDFe;
class TNFe;

enum TpcnTributos { trbNenhum, trbNormal, trbSeparadamente };
enum TinfAdcProd { infNenhum, infDescricao, infSeparadamente };

// Decimals of quantities and unit values, as counts or as explicit masks.
class TCasasDecimais {
public:
    TDetFormato Formato = tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");

    int qCom() const { return qCom_; }
    void SetqCom(int v);  // kept within 0..4
    int vUnCom() const { return vUnCom_; }
    void SetvUnCom(int v);  // kept within 0..10

private:
    int qCom_ = 2;
    int vUnCom_ = 2;
};

// The amount mask every DANFE field uses unless told otherwise.
inline const QString kMascaraPadrao = QStringLiteral(",0.00");
// Brazilian number text ("1.234,50") through the platform's mask formatter.
QString FormatarBR(double valor, const QString& mascara = kMascaraPadrao);
// Brazilian number text with a fixed number of decimals, grouped.
QString FormatarBRCasas(double valor, int casas);

class TDUVoDFeReport : public TDUVoComponent {
public:
    // Printed when the program gives no system line of its own.
    static QString SistemaPadrao();

    QString Impressora;
    QString NomeDocumento;
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    QString Logo;  // an image file name, or the image bytes themselves
    QString Sistema = SistemaPadrao();
    QString Usuario;
    QString Fax;
    QString Site;
    QString Email;
    // Centimetres; 0 or less keeps the template's margin.
    double MargemInferior = 0.8;
    double MargemSuperior = 0.8;
    double MargemEsquerda = 0.6;
    double MargemDireita = 0.51;
    bool ExpandeLogoMarca = false;
    // The PDF folder as stored; read it through PathPDF().
    QString PathPDFConfig;

    int NumCopias() const { return numCopias_; }
    void SetNumCopias(int v);  // a negative count is ignored
    // Trimmed, ending with a separator.
    void SetPathPDF(const QString& pasta);
    // Empty means the program's folder + "pdf"; with UsaSeparadorPathPDF, completed per document.
    QString PathPDF() const;
    // The last PDF file written by the report.
    QString ArquivoPDF() const { return arquivoPDF_; }
    TCasasDecimais& CasasDecimais() { return casasDecimais_; }
    const TCasasDecimais& CasasDecimais() const { return casasDecimais_; }

    virtual QString CompletarPathPDF(const QString& pasta) const { return pasta; }
    virtual QString FormatarQuantidade(double valor, bool dForcarDecimais = true) const;
    virtual QString FormatarValorUnitario(double valor) const;

protected:
    QString arquivoPDF_;

private:
    int numCopias_ = 1;
    TCasasDecimais casasDecimais_;
};

// The DANFE: a null note prints every note of the linked component.
class TDUVoDFeDANFeReport : public TDUVoDFeReport {
public:
    TDUVoDFeDANFeReport() = default;
    ~TDUVoDFeDANFeReport() override;
    TDUVoDFeDANFeReport(const TDUVoDFeDANFeReport&) = delete;
    TDUVoDFeDANFeReport& operator=(const TDUVoDFeDANFeReport&) = delete;

    // The class name the "not implemented" message names.
    virtual QString NomeClasse() const { return QStringLiteral("TDUVoDFeDANFeReport"); }

    TDUVoDFe* DUVoNFe() const { return duvoNFe_; }
    // Links both ways; anything but an NF-e component raises and keeps the old link. Null unlinks.
    void SetDUVoNFe(TDUVoComponent* componente);
    // Called by the component when it is destroyed.
    void ComponenteDestruido(const TDUVoDFe* componente);

    TpcnTipoImpressao TipoDANFE = tiRetrato;
    virtual void SetTipoDANFE(TpcnTipoImpressao v) { TipoDANFE = v; }
    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TpcnTributos ImprimeTributos = trbNormal;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeNomeFantasia = false;
    bool ImprimeEmUmaLinha = false;

    // A protocol text given by the caller; wins over the note's own protocol. Callers clear it.
    QString Protocolo;
    bool Cancelada = false;
    Moeda vTribFed;
    Moeda vTribEst;
    Moeda vTribMun;
    QString FonteTributos;
    QString ChaveTributos;

    virtual void ImprimirDANFE(const TNFe* NFe);
    // Cancelada is on only while ImprimirDANFE runs, also when it fails.
    virtual void ImprimirDANFECancelado(const TNFe* NFe);
    virtual void ImprimirDANFEResumido(const TNFe* NFe);
    virtual void ImprimirDANFEPDF(const TNFe* NFe);
    virtual void ImprimirDANFEResumidoPDF(const TNFe* NFe);
    virtual void ImprimirEVENTO(const TNFe* NFe);
    virtual void ImprimirEVENTOPDF(const TNFe* NFe);
    virtual void ImprimirINUTILIZACAO(const TNFe* NFe);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* NFe);

    QString CompletarPathPDF(const QString& pasta) const override;

    // CR LF, or " - " when details stay on one line.
    virtual QString SeparadorDetalhamentos() const;
    virtual QString ManterCodigo(const QString& cEAN, const QString& cProd) const;
    virtual QString ManterNomeImpresso(const QString& xNome, const QString& xFant) const;
    virtual QString ManterUnidades(const QString& uCom, const QString& uTrib) const;
    virtual QString ManterQuantidades(double qCom, double qTrib) const;
    virtual QString ManterValoresUnitarios(double vUnCom, double vUnTrib) const;
    virtual QString ManterInfAdFisco(const TNFe& NFe) const;
    virtual QString TrataDocumento(const QString& documento) const;
    virtual QString ManterinfAdProd(const TNFe& NFe, int item) const;
    virtual QString ManterInfCompl(const TNFe& NFe) const;
    virtual QString ManterInfContr(const TNFe& NFe) const;
    virtual QString ManterObsFisco(const TNFe& NFe) const;
    virtual QString ManterProcreferenciado(const TNFe& NFe) const;
    virtual QString ManterVprod(double vProd, double vDesc) const;
    virtual QString ManterCst(TpcnCRT CRT, TpcnCSOSNIcms CSOSN, TpcnCSTIcms CST) const;
    virtual QString ManterdvTotTrib(double vTotTrib) const;
    QString ManterXProd(const TNFe& NFe, int item) const;

protected:
    [[noreturn]] void NaoImplementado(const QString& operacao) const;
    static bool ItemValido(const TNFe& NFe, int item);

private:
    TDUVoDFe* duvoNFe_ = nullptr;
};

}  // namespace nfe
