/*
 * Builds the texts and percentages a DANFE prints beyond the plain fields: the detail under each
 * item, the referenced documents and the contingency notice. ManterinfAdProd is the entry for an
 * item: it joins the base class text, the approximate taxes and, if the option is on, the vehicle,
 * medicine, traceability, weapon and fuel parts. Each of those parts checks the item index itself
 * and gives an empty string when the item has no such data, so they can be joined without tests.
 * The Det sets choose the lines. The note is read and never changed.
 */
#include "nfe_servicos/danfe_nfe.h"

#include "nfe/chave.h"
#include "nfe/conversao_nfe.h"
#include "nfe/modelo.h"
#include "nfe/uf.h"
#include "platform/caminhos.h"
#include "platform/formatos.h"

namespace nfe {

namespace {

QString dataCurta(const DataHora& d) {
    return d.data().toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// Set the base before the percentage, because SetTributosPercentualPersonalizado discards its
// value while another base is current. Going back to ptPersonalizado later starts from 0, as the
// change away from it cleared the field.
void TDUVoNFeDANFEClass::SetTributosPercentual(TpcnPercentualTributos v) {
    tributosPercentual_ = v;
    if (v != ptPersonalizado)
        tributosPercentualPersonalizado_ = 0;
}

// The result depends on the base at the time of the call: 12.5 is stored under ptPersonalizado,
// while under ptValorNF the field becomes 0 and no error is raised.
void TDUVoNFeDANFEClass::SetTributosPercentualPersonalizado(double v) {
    tributosPercentualPersonalizado_ = tributosPercentual_ == ptPersonalizado ? v : 0;
}

// An index outside the note gives an empty string here, before the base class is asked. The parts
// are virtual, so a derived renderer can replace one of them and keep this order.
QString TDUVoNFeDANFEClass::ManterinfAdProd(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item))
        return {};
    // The class name in the call reaches the base version directly; without it the method would
    // call itself without end. The approximate taxes do not depend on
    // ImprimeDetalhamentoEspecifico, only on their own option.
    QString r = TDUVoDFeDANFeReport::ManterinfAdProd(NFe, item) + ManterValAprox(NFe, item);
    if (ImprimeDetalhamentoEspecifico)
        r += ManterVeiculos(NFe, item) + ManterMedicamentos(NFe, item) + ManterRastro(NFe, item) +
             ManterArma(NFe, item) + ManterCombustivel(NFe, item);
    return r;
}

// Gives the item's approximate taxes with their share of a base. Taxes of 25.00 on a product value
// of 200.00 give 25 * 100 / 200 = 12.5 percent. An item with zero taxes prints nothing, not a zero
// line.
QString TDUVoNFeDANFEClass::ManterValAprox(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item) || !ExibeTotalTributosItem)
        return {};
    const auto& det = NFe.Det[item];
    if (det.Imposto.vTotTrib == Moeda())
        return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep + QStringLiteral("Val Aprox Tributos: ") + FormatarBR(det.Imposto.vTotTrib.toDouble());
    // The product value is the base unless ptValorNF is chosen, which adds freight, other costs,
    // insurance, IPI and ICMS ST. With 200.00 of product and 50.00 of freight, taxes of 25.00 fall
    // from 12.5 to 10 percent.
    Moeda base = det.Prod.vProd;
    if (TributosPercentual() == ptValorNF)
        base = det.Prod.vProd + det.Prod.vFrete + det.Prod.vOutro + det.Prod.vSeg + det.Imposto.IPI.vIPI +
               det.Imposto.ICMS.vICMSST;
    // A zero base would mean a division by zero, so the amount is then printed without the
    // percentage.
    if (base != Moeda()) {
        const double perc = det.Imposto.vTotTrib.toDouble() * 100.0 / base.toDouble();
        r += QStringLiteral(" (") + FormatarBR(perc) + QStringLiteral("%)");
    }
    return r;
}

// The chassis number decides whether the item is a vehicle: without it nothing is printed, even if
// other vehicle fields are filled.
QString TDUVoNFeDANFEClass::ManterVeiculos(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item))
        return {};
    const TveicProd& v = NFe.Det[item].Prod.veicProd;
    if (v.chassi.isEmpty())
        return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    // The order of the lines is the order of the enum members, not the order in which the options
    // were added to the set. A chosen field with an empty value still prints its label.
    for (TDetVeiculo m : DetVeiculos) {
        QString rotulo, valor;
        // The switch has no default, so a member added to TDetVeiculo needs a case here; otherwise
        // rotulo and valor stay empty and just a separator is added.
        switch (m) {
        case dv_tpOp: rotulo = QStringLiteral("TIPO DA OPERAÇÃO: "); valor = TipoOperacaoToDescricao(v.tpOP); break;
        case dv_chassi: rotulo = QStringLiteral("CHASSI: "); valor = v.chassi; break;
        case dv_cCor: rotulo = QStringLiteral("CÓDIGO DA COR: "); valor = v.cCor; break;
        case dv_xCor: rotulo = QStringLiteral("NOME DA COR: "); valor = v.xCor; break;
        case dv_pot: rotulo = QStringLiteral("POTÊNCIA DO MOTOR: "); valor = v.pot; break;
        case dv_cilin: rotulo = QStringLiteral("CILINDRADAS: "); valor = v.Cilin; break;
        case dv_pesoL: rotulo = QStringLiteral("PESO LÍQUIDO: "); valor = v.pesoL; break;
        case dv_pesoB: rotulo = QStringLiteral("PESO BRUTO: "); valor = v.pesoB; break;
        case dv_nSerie: rotulo = QStringLiteral("NÚMERO DE SÉRIE: "); valor = v.nSerie; break;
        case dv_tpComb: rotulo = QStringLiteral("COMBUSTÍVEL: "); valor = CombustivelToDescricao(v.tpComb); break;
        case dv_nMotor: rotulo = QStringLiteral("NÚMERO DO MOTOR: "); valor = v.nMotor; break;
        case dv_CMT: rotulo = QStringLiteral("CAP. MÁX. TRAÇÃO: "); valor = v.CMT; break;
        case dv_dist: rotulo = QStringLiteral("DISTÂNCIA ENTRE EIXOS: "); valor = v.dist; break;
        case dv_anoMod: rotulo = QStringLiteral("ANO DO MODELO: "); valor = QString::number(v.anoMod); break;
        case dv_anoFab: rotulo = QStringLiteral("ANO DE FABRICAÇÃO: "); valor = QString::number(v.anoFab); break;
        case dv_tpPint: rotulo = QStringLiteral("TIPO DE PINTURA: "); valor = v.tpPint; break;
        case dv_tpVeic: rotulo = QStringLiteral("TIPO DE VEÍCULO: "); valor = TipoVeiculoToDescricao(v.tpVeic); break;
        case dv_espVeic:
            rotulo = QStringLiteral("ESPÉCIE DO VEÍCULO: ");
            valor = EspecieVeiculoToDescricao(v.espVeic);
            break;
        case dv_VIN: rotulo = QStringLiteral("VIN (CHASSI): "); valor = CondicaoVINToDescricao(v.VIN); break;
        case dv_condVeic:
            rotulo = QStringLiteral("CONDIÇÃO DO VEÍCULO: ");
            valor = CondicaoVeiculoToDescricao(v.condVeic);
            break;
        case dv_cMod: rotulo = QStringLiteral("CÓDIGO MARCA MODELO: "); valor = v.cMod; break;
        case dv_cCorDENATRAN:
            rotulo = QStringLiteral("CÓDIGO COR DENATRAN: ");
            valor = CorVeiculoToDescricao(v.cCorDENATRAN);
            break;
        case dv_lota: rotulo = QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: "); valor = QString::number(v.lota); break;
        case dv_tpRest: rotulo = QStringLiteral("RESTRIÇÃO: "); valor = RestricaoVeiculoToDescricao(v.tpRest); break;
        }
        r += rotulo + valor + sep;
    }
    return r;
}

// Prints one block for each medicine of the item, and the layout version of the note decides which
// fields the block has.
QString TDUVoNFeDANFEClass::ManterMedicamentos(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item))
        return {};
    const auto& med = NFe.Det[item].Prod.med;
    if (med.Count() == 0)
        return {};
    const QString sep = SeparadorDetalhamentos();
    // From layout 4.00 on, the block carries the ANVISA code instead of the lot, quantity and
    // dates, which such a note holds in its traceability group and ManterRastro prints. The ANVISA
    // line has no option of its own.
    const bool v400 = NFe.infNFe.Versao() >= 4.0;
    QString r = sep;
    for (int i = 0; i < med.Count(); ++i) {
        const auto& m = med[i];
        if (v400) {
            r += QStringLiteral("C.P. ANVISA ") + m.cProdANVISA + sep;
        } else {
            if (DetMedicamentos.count(dm_nLote))
                r += QStringLiteral("LOTE: ") + m.nLote + sep;
            if (DetMedicamentos.count(dm_qLote))
                r += QStringLiteral("QTD: ") + FormatarBRCasas(m.qLote.toDouble(), 3) + sep;
            if (DetMedicamentos.count(dm_dFab))
                r += QStringLiteral("FAB: ") + dataCurta(m.dFab) + sep;
            if (DetMedicamentos.count(dm_dVal))
                r += QStringLiteral("VAL: ") + dataCurta(m.dVal) + sep;
        }
        // The maximum consumer price belongs to both layouts, so it stands outside the version
        // test. A zero price is left out even when dm_vPMC is chosen.
        if (DetMedicamentos.count(dm_vPMC) && m.vPMC > Moeda())
            r += QStringLiteral("PMC: R$") + FormatarBR(m.vPMC.toDouble()) + sep;
    }
    return r;
}

// Goes through each weapon of the item and adds the chosen lines. The text starts with one
// separator, which sets it apart from the part ManterinfAdProd joined before it.
QString TDUVoNFeDANFEClass::ManterArma(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item))
        return {};
    const auto& armas = NFe.Det[item].Prod.arma;
    if (armas.Count() == 0)
        return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    for (int i = 0; i < armas.Count(); ++i) {
        const auto& a = armas[i];
        if (DetArmamentos.count(da_tpArma))
            r += QStringLiteral("TIPO DE ARMA: ") + TipoArmaToDescricao(a.tpArma) + sep;
        if (DetArmamentos.count(da_nSerie))
            r += QStringLiteral("No. SÉRIE ARMA: ") + a.nSerie + sep;
        if (DetArmamentos.count(da_nCano))
            r += QStringLiteral("No. SÉRIE CANO: ") + a.nCano + sep;
        if (DetArmamentos.count(da_descr))
            r += QStringLiteral("DESCRIÇÃO ARMA: ") + a.descr + sep;
    }
    return r;
}

// A positive ANP product code marks the item as fuel; without one, neither the CIDE values nor the
// pump readings are looked at.
QString TDUVoNFeDANFEClass::ManterCombustivel(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item))
        return {};
    const TComb& c = NFe.Det[item].Prod.comb;
    if (c.cProdANP <= 0)
        return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    if (DetCombustiveis.count(dc_cProdANP))
        r += QStringLiteral("CÓD. PRODUTO ANP: ") + QString::number(c.cProdANP) + sep;
    if (DetCombustiveis.count(dc_CODIF) && !c.CODIF.isEmpty())
        r += QStringLiteral("AUTORIZAÇÃO/CODIF: ") + c.CODIF + sep;
    if (DetCombustiveis.count(dc_qTemp) && c.qTemp > Moeda())
        r += QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: ") + FormatarBRCasas(c.qTemp.toDouble(), 4) + sep;
    if (DetCombustiveis.count(dc_UFCons))
        r += QStringLiteral("UF DE CONSUMO: ") + c.UFcons + sep;
    // The three CIDE lines depend on a positive taxed quantity as well as on their own options, so
    // a fuel without CIDE does not print a row of zeros.
    if (c.CIDE.qBCProd > Moeda()) {
        if (DetCombustiveis.count(dc_qBCProd))
            r += QStringLiteral("BASE DE CÁLCULO CIDE: ") + FormatarBRCasas(c.CIDE.qBCProd.toDouble(), 4) + sep;
        if (DetCombustiveis.count(dc_vAliqProd))
            r += QStringLiteral("ALÍQUOTA CIDE: ") + FormatarBRCasas(c.CIDE.vAliqProd.toDouble(), 4) + sep;
        if (DetCombustiveis.count(dc_vCIDE))
            r += QStringLiteral("VALOR CIDE: ") + FormatarBR(c.CIDE.vCIDE.toDouble()) + sep;
    }
    const Tencerrante& e = c.encerrante;
    // The pump readings follow the nozzle number alone and have no option in DetCombustiveis. The
    // pump number is left out when it is not positive, while the tank and both readings are
    // printed whenever there is a nozzle.
    if (e.nBico > 0) {
        r += QStringLiteral("ENCERRANTE") + sep;
        r += QStringLiteral("BICO: ") + QString::number(e.nBico) + sep;
        if (e.nBomba > 0)
            r += QStringLiteral("BOMBA: ") + QString::number(e.nBomba) + sep;
        r += QStringLiteral("TANQUE: ") + QString::number(e.nTanque) + sep;
        r += QStringLiteral("NO INÍCIO: ") + FormatarBRCasas(e.vEncIni.toDouble(), 3) + sep;
        r += QStringLiteral("NO FINAL: ") + FormatarBRCasas(e.vEncFin.toDouble(), 3) + sep;
    }
    return r;
}

// An empty DetRastros returns at once; past that point the leading separator would be printed even
// with no line chosen.
QString TDUVoNFeDANFEClass::ManterRastro(const TNFe& NFe, int item) const {
    if (!ItemValido(NFe, item) || DetRastros.empty())
        return {};
    const auto& rastros = NFe.Det[item].Prod.rastro;
    if (rastros.Count() == 0)
        return {};
    const QString sep = SeparadorDetalhamentos();
    QString r = sep;
    for (int i = 0; i < rastros.Count(); ++i) {
        const auto& x = rastros[i];
        if (DetRastros.count(dr_nLote))
            r += QStringLiteral("LOTE: ") + x.nLote + sep;
        if (DetRastros.count(dr_qLote))
            r += QStringLiteral("QTD: ") + FormatarBR(x.qLote.toDouble()) + sep;
        if (DetRastros.count(dr_dFab))
            r += QStringLiteral("FAB: ") + dataCurta(x.dFab) + sep;
        if (DetRastros.count(dr_dVal))
            r += QStringLiteral("VAL: ") + dataCurta(x.dVal) + sep;
        if (DetRastros.count(dr_cAgreg))
            r += QStringLiteral("C.AGREGAÇÃO: ") + x.cAgreg + sep;
    }
    return r;
}

// Gives the discount as it came or, under ImprimeDescPorPercentual, as a percentage of the gross
// item value. A discount of 5.00 on 4 units at 10.00 gives 5 * 100 / 40 = 12.5. A zero or negative
// factor gives 0, which also avoids dividing by zero.
double TDUVoNFeDANFEClass::ManterVDesc(double vDesc, double vUnCom, double qCom) const {
    if (!ImprimeDescPorPercentual)
        return vDesc;
    if (vDesc > 0 && vUnCom > 0 && qCom > 0)
        return vDesc * 100.0 / (vUnCom * qCom);
    return 0;
}

double TDUVoNFeDANFEClass::ManterVTribPerc(double vTotTrib, double vProd, double vNF) const {
    switch (TributosPercentual()) {
    case ptValorProdutos: return vProd > 0 ? vTotTrib * 100.0 / vProd : 0;
    case ptValorNF: return vNF > 0 ? vTotTrib * 100.0 / vNF : 0;
    case ptPersonalizado: return TributosPercentualPersonalizado();
    }
    return 0;
}

// Joins the referenced documents in the order of the note. The tests are separate ifs, not a
// chain, so one reference with several groups filled adds one entry for each of them.
QString TDUVoNFeDANFEClass::ManterDocreferenciados(const TNFe& NFe) const {
    const auto& refs = NFe.Ide.NFref;
    if (!ExibeDadosDocReferenciados || refs.Count() == 0)
        return {};
    QString r;
    // Writes a label the first time it occurs and then only the value, so two NF-e keys read as
    // "NFe Ref.:(key1), (key2)". The search runs over the text built so far, so a new label must
    // not be contained in another one.
    auto juntar = [&r](const QString& rotulo, const QString& valor) {
        if (r.isEmpty())
            r = rotulo;
        else if (r.contains(rotulo))
            r += QStringLiteral(", ");
        else
            r += QStringLiteral(", ") + rotulo;
        r += u'(' + valor + u')';
    };
    for (int i = 0; i < refs.Count(); ++i) {
        const auto& ref = refs[i];
        if (!ref.refNFe.isEmpty()) {
            // Characters 21 and 22 of an access key hold the document model, after the state (2),
            // year and month (4) and CNPJ (14). Model 59 is a CF-e SAT and 65 an NFC-e; anything
            // else is labelled NF-e.
            const QString modelo = ref.refNFe.mid(20, 2);
            const QString rotulo = modelo == QStringLiteral("59")   ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == QStringLiteral("65") ? QStringLiteral("NFCe Ref.:")
                                                                    : QStringLiteral("NFe Ref.:");
            juntar(rotulo, FormatarChaveAcesso(ref.refNFe));
        }
        if (!ref.refCTe.isEmpty())
            juntar(QStringLiteral("CTe Ref.:"), FormatarChaveAcesso(ref.refCTe));
        if (ref.RefECF.modelo != ECFModRefVazio)
            juntar(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") + ECFModRefToStr(ref.RefECF.modelo) +
                                                    QStringLiteral(" ECF: ") + ref.RefECF.nECF +
                                                    QStringLiteral(" COO: ") + ref.RefECF.nCOO);
        if (!ref.RefNF.CNPJ.isEmpty())
            juntar(QStringLiteral("NF Ref.:"), QStringLiteral("série: ") + QString::number(ref.RefNF.serie) +
                                                   QStringLiteral(" número: ") + QString::number(ref.RefNF.nNF) +
                                                   QStringLiteral(" emit: ") +
                                                   platform::formatarCnpjCpf(ref.RefNF.CNPJ) +
                                                   QStringLiteral(" modelo: ") + QString::number(ref.RefNF.modelo));
        if (ref.RefNFP.nNF > 0)
            juntar(QStringLiteral("NFP Ref.:"),
                   QStringLiteral("série: ") + QString::number(ref.RefNFP.serie) + QStringLiteral(" número: ") +
                       QString::number(ref.RefNFP.nNF) + QStringLiteral(" modelo: ") + ref.RefNFP.modelo +
                       QStringLiteral(" emit: ") + platform::formatarCnpjCpf(ref.RefNFP.CNPJCPF) +
                       QStringLiteral(" IE: ") + ref.RefNFP.IE + QStringLiteral(" UF: ") +
                       SiglaUFDoCodigo(ref.RefNFP.cUF));
    }
    if (!r.isEmpty())
        r += SeparadorDetalhamentos();
    return r;
}

// The emission type picks the notice: none for a normal note, one with start and reason for
// teDPEC, and the general contingency text for each other type.
QString TDUVoNFeDANFEClass::ManterContingencia(const TNFe& NFe) const {
    switch (NFe.Ide.tpEmis) {
    case teNormal: return {};
    case teDPEC: {
        // A missing start or reason becomes a single blank, so the labels of the notice stay in
        // place.
        const DataHora& d = NFe.Ide.dhCont;
        const QString inicio = d.milissegundos() == 0 || d.dataZero()
                                   ? QStringLiteral(" ")
                                   : d.momento().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        const QString motivo = NFe.Ide.xJust.isEmpty() ? QStringLiteral(" ") : NFe.Ide.xJust;
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO "
                              "BRASIL;DATA/HORA INÍCIO: ") +
               inicio + QStringLiteral(";MOTIVO CONTINGÊNCIA: ") + motivo + u';';
    }
    default: return QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    }
}

// Takes the base class by reference, so a derived renderer can be passed too. It overwrites
// whatever the component held in these options, so settings of one's own must come after the call.
void ConfigurarDANFEComoNoSistema(TDUVoNFeDANFEClass& danfe) {
    danfe.SetPathPDF(platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Server\\PDF\\")));
    danfe.Sistema = QStringLiteral("Ombri");
    danfe.MargemInferior = 0.8;
    danfe.MargemSuperior = 0.8;
    danfe.MargemEsquerda = 0.6;
    danfe.MargemDireita = 0.51;
    // The reference matters: with a copy, the decimal places and masks set below would never reach
    // the component.
    auto& casas = danfe.CasasDecimais();
    casas.Formato = tdetInteger;
    casas.SetqCom(2);
    casas.SetvUnCom(2);
    casas.MaskqCom = casas.MaskvUnCom = QStringLiteral(",0.00");
    danfe.SetTipoDANFE(tiSemGeracao);
    danfe.ExpandirDadosAdicionaisAuto = false;
}

}  // namespace nfe
