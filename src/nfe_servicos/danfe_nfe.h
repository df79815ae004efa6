// The NF-e DANFE layer: its options and the NF-e detail texts (vehicles, medicines, weapons, fuel,
// traceability, approximate taxes, discounts, referenced documents and contingency) a renderer prints.
#pragma once

#include "nfe/componente.h"
#include "nfe/danfe.h"

#include <QString>

#include <set>

namespace nfe {

enum TDetVeiculo {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor,
    dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod,
    dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum TDetCombustivel { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };
// Sets walked in member order.
using TDetVeiculos = std::set<TDetVeiculo>;
using TDetMedicamentos = std::set<TDetMedicamento>;
using TDetArmamentos = std::set<TDetArmamento>;
using TDetCombustiveis = std::set<TDetCombustivel>;
using TDetRastros = std::set<TDetRastro>;

class TDUVoNFeDANFEClass : public TDUVoDFeDANFeReport {
public:
    QString NomeClasse() const override { return QStringLiteral("TDUVoNFeDANFEClass"); }

    bool FormularioContinuo = false;
    TImprimirUnidQtdeValor ImprimeValor = iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    TDetVeiculos DetVeiculos{dv_chassi, dv_xCor, dv_nSerie, dv_tpComb, dv_nMotor, dv_anoMod, dv_anoFab};
    TDetMedicamentos DetMedicamentos{dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC};
    TDetArmamentos DetArmamentos{da_tpArma, da_nSerie, da_nCano, da_descr};
    TDetCombustiveis DetCombustiveis{dc_cProdANP, dc_CODIF,     dc_qTemp,    dc_UFCons,
                                     dc_CIDE,     dc_qBCProd,   dc_vAliqProd, dc_vCIDE};
    TDetRastros DetRastros{dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg};
    // Read by the datasets; the renderer publishes them.
    QString MarcaDaguaMSG;
    bool ExpandirDadosAdicionaisAuto = false;

    TpcnPercentualTributos TributosPercentual() const { return tributosPercentual_; }
    // Any base but the custom one drops the custom percentage.
    void SetTributosPercentual(TpcnPercentualTributos v);
    double TributosPercentualPersonalizado() const { return tributosPercentualPersonalizado_; }
    // Kept only under ptPersonalizado; otherwise 0.
    void SetTributosPercentualPersonalizado(double v);

    QString ManterinfAdProd(const TNFe& NFe, int item) const override;
    virtual QString ManterVeiculos(const TNFe& NFe, int item) const;
    virtual QString ManterMedicamentos(const TNFe& NFe, int item) const;
    virtual QString ManterArma(const TNFe& NFe, int item) const;
    virtual QString ManterCombustivel(const TNFe& NFe, int item) const;
    virtual QString ManterRastro(const TNFe& NFe, int item) const;
    virtual double ManterVDesc(double vDesc, double vUnCom, double qCom) const;
    virtual QString ManterDocreferenciados(const TNFe& NFe) const;
    virtual QString ManterContingencia(const TNFe& NFe) const;
    virtual double ManterVTribPerc(double vTotTrib, double vProd, double vNF) const;
    virtual QString ManterValAprox(const TNFe& NFe, int item) const;

private:
    TpcnPercentualTributos tributosPercentual_ = ptValorProdutos;
    double tributosPercentualPersonalizado_ = 0;
};

// The values the system's data module gives its DANFE; the template file, the border and the link to the
// NF-e component are the renderer's.
void ConfigurarDANFEComoNoSistema(TDUVoNFeDANFEClass& danfe);

}  // namespace nfe
