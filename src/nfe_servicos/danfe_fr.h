// The DANFE, event and disablement prints through the report engine: the templates, the preparation of one
// note or of every loaded note, the visibility rules of the named template objects, the preview, the printer
// and the PDF files.
#pragma once

#include "nfe_servicos/danfe_dados.h"
#include "nfe_servicos/danfe_nfe.h"
#include "platform/relatorio.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>

namespace nfe {

class TNFe;

// The renderer's own refusals: template not named or missing, nothing to print.
class EDUVoNFeDANFEFR : public Erro {
public:
    using Erro::Erro;
};

enum TfrxPrintMode { pmDefault, pmSplit, pmJoin, pmScale };
enum TfrxZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = std::set<TBorderIcon>;

// The NFC-e template lies beside the DANFE template under this name.
inline const QString kModeloNFCe = QStringLiteral("DANFE_NFCe.fr3");

// The report machinery of the DANFE component: templates, datasets, the prepared pages and the PDF properties.
class TDUVoNFeFRClass {
public:
    // The owner must be a DANFE report.
    explicit TDUVoNFeFRClass(TDUVoComponent* AOwner);

    TDUVoDFeDANFeReport* DANFEClassOwner() const { return owner_; }

    QString FastFile;
    QString FastFileEvento;
    QString FastFileInutilizacao;
    TfrxPrintMode PrintMode = pmDefault;
    int PrintOnSheet = 0;
    bool ExibeCaptionButton = false;
    TfrxZoomMode ZoomModePadrao = zmDefault;
    TBorderIcons BorderIcon{biSystemMenu, biMinimize, biMaximize};
    bool IncorporarBackgroundPdf = true;
    bool IncorporarFontesPdf = true;
    bool OtimizaImpressaoPdf = true;

    // The prepared pages of the last preparation.
    const platform::Documento& frxReport() const { return preparado_; }
    // The report variables of the last preparation ("PossuiNFe").
    const QHash<QString, QString>& Variaveis() const { return dados_.Dados().variaveis; }
    // The export filter: the file of the last PDF (empty after a failed preparation) and its properties.
    const QString& ArquivoExportado() const { return arquivoExportado_; }
    const platform::PropriedadesPdf& PropriedadesExportadas() const { return propriedades_; }
    TDadosDANFE& Datasets() { return dados_; }

    void SetDataSetsToFrxReport();
    void CarregaDadosNFe(const TNFe& NFe);
    void CarregaDadosEventos();
    void CarregaDadosInutilizacao();

    bool PrepareReport(const TNFe* NFe = nullptr);
    bool PrepareReportEvento();
    bool PrepareReportInutilizacao();
    const platform::Documento* GetPreparedReport();
    const platform::Documento* GetPreparedReportEvento();
    const platform::Documento* GetPreparedReportInutilizacao();

    void ImprimirDANFE(const TNFe* NFe);
    void ImprimirDANFEResumido(const TNFe* NFe);
    void ImprimirEVENTO();
    void ImprimirINUTILIZACAO();
    void ImprimirDANFEPDF(const TNFe* NFe);
    void ImprimirEVENTOPDF();
    void ImprimirINUTILIZACAOPDF();

private:
    enum class Tipo { DANFE, Evento, Inutilizacao };

    platform::Modelo carregarModelo(Tipo tipo, const QString& valor, const QString& arquivo) const;
    platform::Modelo modeloDoDocumento(const TNFe& NFe) const;
    void prepararNota(const TNFe& NFe, bool anexar);
    void antesDeImprimir(platform::Modelo& modelo, const TNFe& NFe);
    void aplicarMargens();
    // The last document prepared, while the component still holds it (a given one only during its preparation).
    const TNFe* documentoAtual() const;
    platform::OpcoesSaida opcoesSaida() const;
    void mostrarOuImprimir();
    void exportar(const QString& nome, const QString& titulo);

    TDUVoDFeDANFeReport* owner_;
    std::unique_ptr<TDUVoNFeDANFEClass> regrasPadrao_;
    TDadosDANFE dados_;
    platform::Documento preparado_;
    bool temPreparado_ = false;
    const TNFe* atual_ = nullptr;
    int modeloAtual_ = 0;
    QString idAtual_;
    QString idEvento_;
    QString idInutilizacao_;
    QString arquivoExportado_;
    platform::PropriedadesPdf propriedades_;
};

// The DANFE component the system uses: TDUVoNFeDANFEClass printed through the report engine.
class TDUVoNFeDANFEFR : public TDUVoNFeDANFEClass {
    // First, so the accessors below can bind to it.
    std::unique_ptr<TDUVoNFeFRClass> fr_;

public:
    TDUVoNFeDANFEFR();
    ~TDUVoNFeDANFEFR() override;

    QString NomeClasse() const override { return QStringLiteral("TDUVoNFeDANFEFR"); }

    TDUVoNFeFRClass& FR() { return *fr_; }

    // Kept in the data object.
    QString& FastFile;
    QString& FastFileEvento;
    QString& FastFileInutilizacao;
    bool& IncorporarBackgroundPdf;
    bool& IncorporarFontesPdf;
    bool& OtimizaImpressaoPdf;
    TfrxPrintMode& PrintMode;
    int& PrintOnSheet;
    TBorderIcons& BorderIcon;
    bool& ExibeCaptionButton;
    TfrxZoomMode& ZoomModePadrao;
    // Kept by the component; not handed to the template.
    int EspessuraBorda = 1;

    const platform::Documento* PreparedReport() { return fr_->GetPreparedReport(); }
    const platform::Documento* PreparedReportEvento() { return fr_->GetPreparedReportEvento(); }
    const platform::Documento* PreparedReportInutilizacao() { return fr_->GetPreparedReportInutilizacao(); }

    void ImprimirDANFE(const TNFe* NFe) override;
    void ImprimirDANFEResumido(const TNFe* NFe) override;
    void ImprimirDANFEPDF(const TNFe* NFe) override;
    void ImprimirEVENTO(const TNFe* NFe) override;
    void ImprimirEVENTOPDF(const TNFe* NFe) override;
    void ImprimirINUTILIZACAO(const TNFe* NFe) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* NFe) override;
};

// The values the data module gives its DANFE component (the design values of the system's data module).
void ConfigurarDANFEFRComoNoSistema(TDUVoNFeDANFEFR& danfe);

}  // namespace nfe
