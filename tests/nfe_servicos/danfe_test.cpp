/*
 * Checks the DANFE base class: its settings, its link to the NFe component and the text it builds
 * for the fields of a printed note. The tests build notes in memory and compare the returned
 * strings exactly, accents, separators and line ends included. Nothing is printed: one test uses a
 * small derived renderer to watch what the base class does before and after a print call. Inside a
 * test the order of steps matters, since later expectations rest on flags, notes and links set by
 * earlier ones.
 */
#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_nfe.h"
#include "nfe/modelo.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace nfe;

namespace {

// Expected texts hold accents, so literals are decoded as UTF-8 explicitly and not left to an
// implicit conversion.
QString u(const char* s) { return QString::fromUtf8(s); }
const QString CRLF = QStringLiteral("\r\n");

// A renderer that prints nothing, or fails, to see what the base does around a print.
class DanfeDeTeste : public TDUVoNFeDANFEClass {
public:
    // The base class puts this name into its "não implementado" message, which a test below
    // compares in full.
    QString NomeClasse() const override { return u("TDUVoNFeDANFEFR"); }
    // Copies the flag while the call is running, because the base has already put it back when the
    // caller can look. The copy comes before the throw so that a failing print records it too.
    void ImprimirDANFE(const TNFe*) override {
        canceladaAoImprimir = Cancelada;
        if (falhar)
            throw std::runtime_error("impressora desligada");
    }
    bool falhar = false;
    bool canceladaAoImprimir = false;
};

TEST(Danfe, PastaDoPdfCopiasEDecimais) {
    QTemporaryDir dir;
    // The default PDF folder hangs off the application directory, so this is set before the object
    // exists and points into a temporary folder.
    platform::definirDiretorioAplicacao(dir.path());
    TDUVoNFeDANFEClass d;
    EXPECT_EQ(d.PathPDF(), QDir(dir.path()).filePath(u("pdf")) + u("/"));
    // Outer spaces are trimmed and a closing slash is added, which lets callers append a file name
    // directly.
    d.SetPathPDF(u("  /srv/danfe  "));
    EXPECT_EQ(d.PathPDF(), u("/srv/danfe/"));

    // Replaces the folder set above as well: the path ended in "danfe/" and must now end in
    // "PDF/".
    ConfigurarDANFEComoNoSistema(d);
    EXPECT_EQ(d.Sistema, u("Ombri"));
    EXPECT_EQ(d.TipoDANFE, tiSemGeracao);
    EXPECT_TRUE(d.PathPDF().endsWith(u("PDF/")));

    // A negative count is ignored and the previous value stays, so 3 followed by -2 still reads 3.
    d.SetNumCopias(3);
    d.SetNumCopias(-2);
    EXPECT_EQ(d.NumCopias(), 3);
    // Decimal places are clamped to the nearest limit instead of being ignored: 7 becomes 4 and -1
    // becomes 0.
    d.CasasDecimais().SetqCom(7);
    d.CasasDecimais().SetvUnCom(-1);
    EXPECT_EQ(d.CasasDecimais().qCom(), 4);
    EXPECT_EQ(d.CasasDecimais().vUnCom(), 0);
}

TEST(Danfe, QuantidadesEValoresUnitarios) {
    TDUVoNFeDANFEClass d;
    // The flag forces decimals on whole numbers: 3 prints as "3" without it and "3,00" with it,
    // while 2.5 gets its two places either way. Rounding follows the configured places, so 2.6
    // with none gives "3" and 1.23456 with four gives "1,2346".
    const struct {
        double valor;
        bool forcar;
        int casas;
        const char* esperado;
    } quantidades[] = {
        {3, false, 2, "3"}, {3, true, 2, "3,00"}, {2.5, false, 2, "2,50"}, {1234.5, true, 2, "1.234,50"},
        {2.6, true, 0, "3"}, {1.23456, true, 4, "1,2346"},
    };
    for (const auto& c : quantidades) {
        d.CasasDecimais().SetqCom(c.casas);
        EXPECT_EQ(d.FormatarQuantidade(c.valor, c.forcar), u(c.esperado)) << c.valor;
    }
    // Unit prices have no force flag, so a whole 10 still shows its three places.
    d.CasasDecimais().SetvUnCom(3);
    EXPECT_EQ(d.FormatarValorUnitario(10), u("10,000"));
    // In mask mode the mask decides the decimals and the configured places no longer count:
    // quantity was left at 4 places but prints 3, unit price was at 3 but prints 2. Masks are
    // written with a comma for thousands and a point for decimals, and the result comes out the
    // Brazilian way round, 1500 as "1.500,000".
    d.CasasDecimais().Formato = tdetMascara;
    d.CasasDecimais().MaskqCom = u("#,##0.000");
    d.CasasDecimais().MaskvUnCom = u("R$ ,0.00");
    EXPECT_EQ(d.FormatarQuantidade(1500, true), u("1.500,000"));
    EXPECT_EQ(d.FormatarValorUnitario(1500), u("R$ 1.500,00"));
}

// With the separator on, the first loaded note decides the folder: its emission month and its model.
TEST(Danfe, PastaDoPdfPelaPrimeiraNota) {
    QTemporaryDir dir;
    TDUVoNFe componente;
    // Declared after the component, so it is destroyed first, while the component it is linked to
    // still exists.
    TDUVoNFeDANFEClass d;
    d.SetPathPDF(dir.path());
    d.UsaSeparadorPathPDF = true;
    EXPECT_EQ(d.PathPDF(), dir.path() + u("/")) << "no component, no change";
    d.SetDUVoNFe(&componente);
    EXPECT_EQ(d.PathPDF(), dir.path() + u("/")) << "no note, no change";
    // Held by reference, so the changes reach the component. No setter of the DANFE object is
    // called after this point, which shows that the folder is worked out on each read of PathPDF.
    auto& arquivos = componente.Configuracoes().Arquivos;
    arquivos.setSepararPorMes(true);
    arquivos.AdicionarLiteral = true;
    arquivos.EmissaoPathNFe = true;
    TNFe& nfe = componente.NotasFiscais().Add().NFe();
    // Model 65 gives the "NFCe" folder and the emission date of 5 November 2019 gives "201911".
    nfe.Ide.modelo = 65;
    nfe.Ide.dEmi = DataHora(2019, 11, 5);
    EXPECT_EQ(d.PathPDF(), dir.path() + u("/201911/NFCe/"));
}

TEST(Danfe, LigacaoComOComponente) {
    // Lives outside the inner block so that it outlasts both components and can be inspected after
    // they are gone.
    TDUVoNFeDANFEClass d;
    {
        TDUVoNFe nfe;
        d.SetDUVoNFe(&nfe);
        EXPECT_EQ(nfe.DANFE, &d);
        // A component of the base type is refused with an exception, and the refusal must leave
        // the earlier link to nfe untouched.
        TDUVoDFe outro;
        try {
            d.SetDUVoNFe(&outro);
            FAIL();
        } catch (const EDUVoNFeException& e) {
            EXPECT_EQ(u(e.what()), u("DUVoDANFE.NFE deve ser do tipo TDUVoNFe"));
        }
        EXPECT_EQ(d.DUVoNFe(), &nfe);

        // Linking to another component has to clear the pointer held by the first one, or two
        // components would claim the same DANFE object.
        TDUVoNFe segundo;
        d.SetDUVoNFe(&segundo);
        EXPECT_EQ(nfe.DANFE, nullptr);
        EXPECT_EQ(segundo.DANFE, &d);
    }
    EXPECT_EQ(d.DUVoNFe(), nullptr);  // the component went away
}

TEST(Danfe, ImpressoesQueORenderizadorNaoTem) {
    DanfeDeTeste d;
    try {
        // The base version reports the method and the class name from NomeClasse. The try block is
        // used instead of EXPECT_THROW so that the message itself can be compared.
        d.ImprimirDANFEResumidoPDF(nullptr);
        FAIL();
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(u(e.what()), u("ImprimirDANFEResumidoPDF não implementado em: TDUVoNFeDANFEFR"));
    }
    // The base sets Cancelada, calls the renderer's ImprimirDANFE and then puts the flag back, so
    // the next ordinary print is not marked as cancelled.
    d.ImprimirDANFECancelado(nullptr);
    EXPECT_TRUE(d.canceladaAoImprimir);
    EXPECT_FALSE(d.Cancelada);
    // The flag must also be put back when the renderer throws, and the exception must still reach
    // the caller.
    d.falhar = true;
    EXPECT_THROW(d.ImprimirDANFECancelado(nullptr), std::runtime_error);
    EXPECT_FALSE(d.Cancelada);
}

TEST(Danfe, RegrasDosCampos) {
    TDUVoNFeDANFEClass d;
    d.ImprimeCodigoEan = true;
    // "SEM GTIN" counts as having no barcode, so the second code is used, trimmed. With a real
    // barcode the first one wins.
    EXPECT_EQ(d.ManterCodigo(u("SEM GTIN"), u(" 123 ")), u("123"));
    EXPECT_EQ(d.ManterCodigo(u(" 7891234567895 "), u("123")), u("7891234567895"));
    // A blank taxable unit adds no second line, and neither does a zero taxable quantity below.
    // Otherwise both values are stacked with a CRLF between them.
    EXPECT_EQ(d.ManterUnidades(u("UN"), u("  ")), u("UN"));
    EXPECT_EQ(d.ManterUnidades(u("CX"), u("UN")), u("CX") + CRLF + u("UN"));
    EXPECT_EQ(d.ManterQuantidades(2, 0), u("2,00"));
    EXPECT_EQ(d.ManterQuantidades(2, 24), u("2,00") + CRLF + u("24,00"));
    // The digit count picks the label and the mask: 14 digits make a CNPJ and 11 a CPF. Empty
    // input returns empty text without a label.
    EXPECT_EQ(d.TrataDocumento(u("12345678000195")), u(" CNPJ: 12.345.678/0001-95"));
    EXPECT_EQ(d.TrataDocumento(u("12345678909")), u(" CPF: 123.456.789-09"));
    EXPECT_EQ(d.TrataDocumento({}), QString());
    // The discount is taken off while ImprimeTotalLiquido is on, so 100 less 10 gives "90,00".
    // Once it is off, the gross 1000 is printed and the discount is ignored.
    EXPECT_EQ(d.ManterVprod(100, 10), u("90,00"));
    d.ImprimeTotalLiquido = false;
    EXPECT_EQ(d.ManterVprod(1000, 10), u("1.000,00"));
    // The tax regime chooses which of the two codes is printed: the CSOSN for Simples Nacional,
    // the CST for the normal regime.
    EXPECT_EQ(d.ManterCst(crtSimplesNacional, csosn102, cst00), u("102"));
    EXPECT_EQ(d.ManterCst(crtRegimeNormal, csosn102, cst60), u("60"));
    EXPECT_EQ(d.ManterdvTotTrib(12.5), u("0,00"));

    TNFe nfe;
    EXPECT_EQ(d.ManterInfContr(nfe), QString());
    // Each entry is filled before the next Add, so no reference is used after the collection has
    // grown.
    auto& c1 = nfe.InfAdic.obsCont.Add();
    c1.xCampo = u("c1");
    c1.xTexto = u("t1");
    auto& c2 = nfe.InfAdic.obsCont.Add();
    c2.xCampo = u("c2");
    c2.xTexto = u("t2");
    // Entries are separated by ";" alone, and the last one is followed by "; " so that further
    // text can be appended.
    EXPECT_EQ(d.ManterInfContr(nfe), u("c1: t1;c2: t2; "));
    auto& p1 = nfe.InfAdic.procRef.Add();
    p1.nProc = u("1");
    p1.indProc = ipSEFAZ;
    auto& p2 = nfe.InfAdic.procRef.Add();
    p2.nProc = u("2");
    p2.indProc = ipOutros;
    EXPECT_EQ(d.ManterProcreferenciado(nfe), u("PROCESSO OU ATO CONCESSÓRIO Nº: 1 - ORIGEM: SEFAZ;"
                                               "PROCESSO OU ATO CONCESSÓRIO Nº: 2 - ORIGEM: OUTROS; "));

    // The separator depends on what follows and on how the text ends. With complementary text
    // present, "fisco" gains "; " but "fisco;" is left alone; with none, nothing is added.
    nfe.InfAdic.infAdFisco = u("fisco;");
    nfe.InfAdic.infCpl = u("compl");
    EXPECT_EQ(d.ManterInfAdFisco(nfe), u("fisco;"));
    nfe.InfAdic.infAdFisco = u("fisco");
    EXPECT_EQ(d.ManterInfAdFisco(nfe), u("fisco; "));
    nfe.InfAdic.infCpl.clear();
    EXPECT_EQ(d.ManterInfAdFisco(nfe), u("fisco"));
}

// Gives a note with one item that has just a name. The layout version is a parameter because it
// decides which medicine fields are printed.
TNFe notaComItem(double versao = 4.0) {
    TNFe nfe;
    nfe.infNFe.setVersao(versao);
    auto& det = nfe.Det.Add();
    det.Prod.xProd = u("PRODUTO");
    return nfe;
}

TEST(Danfe, DetalhesEspecificosDoItem) {
    TDUVoNFeDANFEClass d;
    // Keeps the details on one line, joined and enclosed by " - ".
    d.QuebraLinhaEmDetalhamentos = false;
    const QString s = u(" - ");

    TNFe nfe = notaComItem();
    auto& v = nfe.Det[0].Prod.veicProd;
    v.xCor = u("PRATA");
    TDUVoNFeDANFEClass todos;
    // Every detail is requested here, so the empty result can come just from the missing chassis
    // and not from a detail being switched off.
    todos.DetVeiculos = {dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie,
                     dv_tpComb, dv_nMotor, dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic,
                     dv_espVeic, dv_VIN, dv_condVeic, dv_cMod, dv_cCorDENATRAN, dv_lota, dv_tpRest};
    EXPECT_EQ(todos.ManterVeiculos(nfe, 0), QString()) << "no chassis, no vehicle details";

    v.chassi = u("9BW");
    v.nSerie = u("S1");
    v.tpComb = u("02");
    v.nMotor = u("M1");
    v.anoMod = 2020;
    v.anoFab = 2019;
    // The fuel text is built with the same conversion function, so this checks that the code is
    // translated, not the wording of the translation.
    EXPECT_EQ(d.ManterVeiculos(nfe, 0), s + u("CHASSI: 9BW") + s + u("NOME DA COR: PRATA") + s +
                                            u("NÚMERO DE SÉRIE: S1") + s + u("COMBUSTÍVEL: ") +
                                            CombustivelToDescricao(u("02")) + s + u("NÚMERO DO MOTOR: M1") + s +
                                            u("ANO DO MODELO: 2020") + s + u("ANO DE FABRICAÇÃO: 2019") + s);

    auto& m = nfe.Det[0].Prod.med.Add();
    m.cProdANVISA = u("1234567890123");
    m.nLote = u("L1");
    m.vPMC = Moeda::de(12.5);
    // Under version 4.00 the lot number is left out although it is filled in. Moving the same note
    // to 3.10 below brings lot, quantity and dates in and drops the ANVISA code.
    EXPECT_EQ(d.ManterMedicamentos(nfe, 0), s + u("C.P. ANVISA 1234567890123") + s + u("PMC: R$12,50") + s);
    nfe.infNFe.setVersao(3.10);
    m.qLote = Moeda::de(2);
    m.dFab = DataHora(2024, 1, 5);
    m.dVal = DataHora(2026, 1, 5);
    EXPECT_EQ(d.ManterMedicamentos(nfe, 0), s + u("LOTE: L1") + s + u("QTD: 2,000") + s + u("FAB: 05/01/2024") + s +
                                                u("VAL: 05/01/2026") + s + u("PMC: R$12,50") + s);

    TNFe comb = notaComItem();
    auto& c = comb.Det[0].Prod.comb;
    c.cProdANP = 320102001;
    c.UFcons = u("SP");
    // Rate and value are filled but the base is still zero, which keeps the whole CIDE group out.
    // Setting the base to 50 further down makes all three lines appear.
    c.CIDE.vAliqProd = Moeda::de(0.1);
    c.CIDE.vCIDE = Moeda::de(5);
    EXPECT_EQ(d.ManterCombustivel(comb, 0), s + u("CÓD. PRODUTO ANP: 320102001") + s + u("UF DE CONSUMO: SP") + s);
    c.CIDE.qBCProd = Moeda::de(50);
    c.encerrante.nBico = 3;
    c.encerrante.nTanque = 1;
    c.encerrante.vEncIni = Moeda::de(100);
    c.encerrante.vEncFin = Moeda::de(150.5);
    EXPECT_EQ(d.ManterCombustivel(comb, 0),
              s + u("CÓD. PRODUTO ANP: 320102001") + s + u("UF DE CONSUMO: SP") + s +
                  u("BASE DE CÁLCULO CIDE: 50,0000") + s + u("ALÍQUOTA CIDE: 0,1000") + s + u("VALOR CIDE: 5,00") +
                  s + u("ENCERRANTE") + s + u("BICO: 3") + s + u("TANQUE: 1") + s + u("NO INÍCIO: 100,000") + s +
                  u("NO FINAL: 150,500") + s);

    // The note has one item, so -1 and 1 lie just outside either end. The results are joined
    // because the sum is empty only if each part is.
    for (int fora : {-1, 1})
        EXPECT_EQ(d.ManterXProd(comb, fora) + d.ManterinfAdProd(comb, fora) + d.ManterVeiculos(comb, fora) +
                      d.ManterCombustivel(comb, fora) + d.ManterValAprox(comb, fora),
                  QString());
}

TEST(Danfe, TributosAproximadosEDesconto) {
    TDUVoNFeDANFEClass d;
    d.ImprimeDescPorPercentual = true;
    // The discount is a percentage of price times quantity: 10 / (25 * 2) is 20%. A zero price
    // yields 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(d.ManterVDesc(10, 25, 2), 20);
    EXPECT_DOUBLE_EQ(d.ManterVDesc(10, 0, 2), 0);
    EXPECT_DOUBLE_EQ(d.ManterVTribPerc(10, 0, 0), 0);
    EXPECT_DOUBLE_EQ(d.ManterVTribPerc(10, 50, 0), 20);
    // A custom percentage is accepted only in ptPersonalizado mode, so the mode has to be set
    // first. Leaving that mode resets it to 0.
    d.SetTributosPercentualPersonalizado(7);
    EXPECT_DOUBLE_EQ(d.TributosPercentualPersonalizado(), 0);
    d.SetTributosPercentual(ptPersonalizado);
    d.SetTributosPercentualPersonalizado(7);
    // The custom 7 is returned as it is, whatever the amounts would give.
    EXPECT_DOUBLE_EQ(d.ManterVTribPerc(10, 50, 100), 7);
    d.SetTributosPercentual(ptValorNF);
    EXPECT_DOUBLE_EQ(d.TributosPercentualPersonalizado(), 0);

    TNFe nfe = notaComItem();
    auto& det = nfe.Det[0];
    det.Imposto.vTotTrib = Moeda::de(10);
    EXPECT_EQ(d.ManterValAprox(nfe, 0), QString()) << "off unless asked";
    d.ExibeTotalTributosItem = true;
    EXPECT_EQ(d.ManterValAprox(nfe, 0), CRLF + u("Val Aprox Tributos: 10,00")) << "zero base leaves the part out";
    // For ptValorNF the base adds up product, freight, other costs, insurance, IPI and ICMS ST: 60
    // + 10 + 10 + 5 + 10 + 5 = 100, so 10 of tax is 10%. With ptValorProdutos the base is the 60
    // alone, giving 16.67%.
    det.Prod.vProd = Moeda::de(60);
    det.Prod.vFrete = Moeda::de(10);
    det.Prod.vOutro = Moeda::de(10);
    det.Prod.vSeg = Moeda::de(5);
    det.Imposto.IPI.vIPI = Moeda::de(10);
    det.Imposto.ICMS.vICMSST = Moeda::de(5);
    EXPECT_EQ(d.ManterValAprox(nfe, 0), CRLF + u("Val Aprox Tributos: 10,00 (10,00%)"));
    d.SetTributosPercentual(ptValorProdutos);
    EXPECT_EQ(d.ManterValAprox(nfe, 0), CRLF + u("Val Aprox Tributos: 10,00 (16,67%)"));
}

TEST(Danfe, DocumentosReferenciadosEContingencia) {
    TDUVoNFeDANFEClass d;
    TNFe nfe;
    const QString k1 = u("35191112345678000195550010000012341000012345");
    const QString k2 = u("35191112345678000195550010000012351000012346");
    const QString k3 = u("35191112345678000195550010000012361000012347");
    const QString ct = u("35191112345678000195570010000000011000000015");
    for (const QString& k : {k1, k2, k3})
        nfe.Ide.NFref.Add().refNFe = k;
    nfe.Ide.NFref.Add().refCTe = ct;
    // Consecutive keys of one kind share a single label, and a change of kind starts a new one.
    EXPECT_EQ(d.ManterDocreferenciados(nfe), u("NFe Ref.:(") + FormatarChaveAcesso(k1) + u("), (") +
                                                 FormatarChaveAcesso(k2) + u("), (") + FormatarChaveAcesso(k3) +
                                                 u("), CTe Ref.:(") + FormatarChaveAcesso(ct) + u(")") + CRLF);
    TNFe nfce;
    // Digits 21 and 22 of the key hold the model. Here they are 65, which changes the label to
    // NFCe although the same field is filled.
    nfce.Ide.NFref.Add().refNFe = u("35191112345678000195650010000012341000012345");
    EXPECT_TRUE(d.ManterDocreferenciados(nfce).startsWith(u("NFCe Ref.:(")));
    d.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(d.ManterDocreferenciados(nfce), QString());

    const QString tecnico = u("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    // Pairs each emission type with its expected notice. DPEC has a text of its own, where a
    // missing start time and reason leave a blank and do not drop the label.
    const struct {
        TpcnTipoEmissao tpEmis;
        QString texto;
    } casos[] = {
        {teNormal, {}},     {teContingencia, tecnico}, {teSCAN, tecnico},   {teFSDA, tecnico},
        {teSVCAN, tecnico}, {teSVCRS, tecnico},        {teSVCSP, tecnico}, {teOffLine, tecnico},
        {teDPEC, u("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
                   "DATA/HORA INÍCIO:  ;MOTIVO CONTINGÊNCIA:  ;")},
    };
    for (const auto& c : casos) {
        nfe.Ide.tpEmis = c.tpEmis;
        EXPECT_EQ(d.ManterContingencia(nfe), c.texto) << c.tpEmis;
    }
    // Relies on DPEC being the last case of the loop, as the note still carries that emission type
    // here.
    nfe.Ide.dhCont = DataHora(2019, 11, 5, 10, 30, 0);
    nfe.Ide.xJust = u("Sem internet");
    EXPECT_TRUE(d.ManterContingencia(nfe).endsWith(u("DATA/HORA INÍCIO: 05/11/2019 10:30:00;"
                                                     "MOTIVO CONTINGÊNCIA: Sem internet;")));
}

}  // namespace
