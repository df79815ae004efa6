// A complete note for the reader's and the container's tests: every group the writer knows, filled once.
#pragma once

#include "nfe/modelo.h"

#include <QString>

namespace teste {

// Amounts in the fixtures go through this conversion, since most value fields hold a Moeda and not
// a double.
inline nfe::Moeda m(double v) { return nfe::Moeda::deDouble(v); }

// Issuer 11222333000181 in SP, number 123, code 87654321, homologation; valid against the 4.00 schema.
inline void notaBasica(nfe::TNFe& n, int modelo = 55, double versao = 4.0) {
    using namespace nfe;
    // The version is a parameter so that the same note can be built for an older layout; the other
    // fields do not depend on it.
    n.infNFe.setVersao(versao);
    auto& i = n.Ide;
    i.cUF = 35;
    // Eight digits, the length the schema asks of cNF. Number, code and date are fixed, so the
    // access key built from them is the same on each run.
    i.cNF = 87654321;
    i.natOp = QStringLiteral("VENDA");
    i.modelo = modelo;
    i.serie = 1;
    i.nNF = 123;
    i.dEmi = DataHora(2019, 3, 15, 10, 0, 0);
    i.tpNF = tnSaida;
    i.idDest = doInterna;
    i.cMunFG = 3550308;
    // The print format has to follow the model: 65 takes the NFC-e format, any other value the
    // portrait one.
    i.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    i.tpEmis = teNormal;
    i.tpAmb = taHomologacao;
    i.finNFe = fnNormal;
    i.indFinal = cfConsumidorFinal;
    i.indPres = pcPresencial;
    i.procEmi = peAplicativoContribuinte;
    i.verProc = QStringLiteral("DUVoNFe");
    auto& e = n.Emit;
    e.CNPJCPF = QStringLiteral("11222333000181");
    e.xNome = QString::fromUtf8("EMPRESA AÇÃO LTDA");
    e.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    e.EnderEmit.nro = QStringLiteral("5");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QString::fromUtf8("SÃO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    // Held as a number, so the leading zero of 01001000 is lost here; the XML needs it back,
    // because the schema takes exactly 8 digits.
    e.EnderEmit.CEP = 1001000;
    e.IE = QStringLiteral("123456789110");
    e.CRT = crtRegimeNormal;
    // Only model 55 gets a recipient. For 65 Dest keeps its defaults, a sale to a consumer who is
    // not identified.
    if (modelo == 55) {
        auto& d = n.Dest;
        d.CNPJCPF = QStringLiteral("11444777000161");
        d.xNome = QStringLiteral("CLIENTE");
        d.EnderDest.xLgr = QStringLiteral("AV BRASIL");
        d.EnderDest.nro = QStringLiteral("100");
        d.EnderDest.xBairro = QStringLiteral("JARDIM");
        d.EnderDest.cMun = 3304557;
        d.EnderDest.xMun = QStringLiteral("RIO DE JANEIRO");
        d.EnderDest.UF = QStringLiteral("RJ");
        d.EnderDest.CEP = 20000000;
        d.indIEDest = inNaoContribuinte;
    }
}

// Appends one taxed product and returns a reference to it inside the note, so a caller can change
// what it needs afterwards. The price serves as unit price, product total and ICMS base.
inline nfe::TDetCollectionItem& itemBasico(nfe::TNFe& n, double valor = 10) {
    using namespace nfe;
    auto& d = n.Det.New();
    auto& p = d.Prod;
    // Read after New(), so the count already includes this item and numbering starts at 1.
    p.nItem = n.Det.Count();
    p.cProd = QString::number(p.nItem);
    p.cEAN = QStringLiteral("SEM GTIN");
    // The accent and the ampersand make each item exercise encoding and XML escaping. The first
    // item is named "PRODUTO Nº 1 & CIA".
    p.xProd = QString::fromUtf8("PRODUTO Nº %1 & CIA").arg(p.nItem);
    p.NCM = QStringLiteral("84713012");
    p.CFOP = QStringLiteral("5102");
    p.uCom = QStringLiteral("UN");
    p.qCom = m(1);
    // The unit prices take the plain double; the totals and quantities are converted with m().
    p.vUnCom = valor;
    p.vProd = m(valor);
    p.cEANTrib = QStringLiteral("SEM GTIN");
    p.uTrib = QStringLiteral("UN");
    p.qTrib = m(1);
    p.vUnTrib = valor;
    p.IndTot = itSomaTotalNFe;
    d.Imposto.ICMS.CST = cst00;
    d.Imposto.ICMS.vBC = m(valor);
    d.Imposto.ICMS.pICMS = m(18);
    // 18% of the price: 10 gives 1.80, 11 gives 1.98.
    d.Imposto.ICMS.vICMS = m(valor * 0.18);
    // These three taxes carry a situation code with no base, rate or amount; a test that wants
    // values must change the code too, as notaRica does for its second item.
    d.Imposto.PIS.CST = pis07;
    d.Imposto.COFINS.CST = cof07;
    d.Imposto.IPI.CST = ipi53;
    d.Imposto.IPI.cEnq = QStringLiteral("999");
    return d;
}

// Sums the items into the totals and adds one cash payment for the whole sum. Call it once, after
// the last item: items added later are not counted, and a second call would append a second
// payment.
inline void fecharTotais(nfe::TNFe& n) {
    using namespace nfe;
    Moeda soma, icms;
    for (int i = 0; i < n.Det.Count(); ++i) {
        soma += n.Det[i].Prod.vProd;
        icms += n.Det[i].Imposto.ICMS.vICMS;
    }
    n.Total.ICMSTot.vBC = soma;
    n.Total.ICMSTot.vICMS = icms;
    n.Total.ICMSTot.vProd = soma;
    // The note total is the plain sum of vProd; discounts and other taxes do not enter it.
    n.Total.ICMSTot.vNF = soma;
    auto& p = n.pag.New();
    p.tPag = fpDinheiro;
    p.vPag = soma;
}

// A schema-valid note of `itens` items.
inline void notaCompleta(nfe::TNFe& n, int itens = 2, int modelo = 55) {
    notaBasica(n, modelo);
    // Prices rise by one per item, so the items can be told apart. The default two cost 10 and 11,
    // which makes the note total 21.00, a figure other tests look for in the XML.
    for (int i = 0; i < itens; ++i)
        itemBasico(n, 10 + i);
    fecharTotais(n);
}

// Every group the reader knows, for the write - read - write comparison (not meant to pass the schema).
inline void notaRica(nfe::TNFe& n, double versao = 4.0) {
    using namespace nfe;
    notaBasica(n, 55, versao);
    n.Ide.dSaiEnt = DataHora(2019, 3, 15, 11, 0, 0);
    auto& ref = n.Ide.NFref.New();
    // The 44 digits are built from the same data as notaBasica: 35, 1903, 11222333000181, 55, 001,
    // 000000123, 1, 87654321 and the check digit 2.
    ref.refNFe = QStringLiteral("35190311222333000181550010000001231876543212");
    n.Emit.xFant = QStringLiteral("FANTASIA");
    n.Emit.IM = QStringLiteral("12345");
    n.Emit.CNAE = QStringLiteral("4751201");
    n.Dest.Email = QStringLiteral("cliente@exemplo.com.br");
    n.Entrega.CNPJCPF = QStringLiteral("11444777000161");
    n.Entrega.xNome = QStringLiteral("DEPOSITO");
    n.Entrega.xLgr = QStringLiteral("RUA B");
    n.Entrega.nro = QStringLiteral("7");
    n.Entrega.xBairro = QStringLiteral("CENTRO");
    n.Entrega.cMun = 3304557;
    n.Entrega.xMun = QStringLiteral("RIO DE JANEIRO");
    n.Entrega.UF = QStringLiteral("RJ");
    // The same field takes a CNPJ of 14 digits and a CPF of 11, so the pair covers both forms.
    n.autXML.New().CNPJCPF = QStringLiteral("11444777000161");
    n.autXML.New().CNPJCPF = QStringLiteral("12345678909");
    auto& i1 = itemBasico(n);
    // Angle brackets, ampersand and quotes must come back unchanged after being escaped, written
    // and read.
    i1.infAdProd = QStringLiteral("LOTE 1 <A> & \"B\"");
    i1.Prod.cEAN = QStringLiteral("7891000315507");
    i1.Prod.cEANTrib = QStringLiteral("7891000315507");
    i1.Prod.CEST = QStringLiteral("2803800");
    i1.Prod.indEscala = ieRelevante;
    i1.Prod.vDesc = m(1);
    auto& r = i1.Prod.rastro.New();
    r.nLote = QStringLiteral("L1");
    r.qLote = m(2);
    r.dFab = DataHora(2019, 1, 1);
    r.dVal = DataHora(2020, 1, 1);
    auto& i2 = itemBasico(n, 20);
    // Replaces the code set by itemBasico but keeps its own base of 20 and ICMS of 3.60. The
    // substitution tax is 18% of 30, which is 5.40, less those 3.60: 1.80.
    i2.Imposto.ICMS.CST = cst10;
    i2.Imposto.ICMS.modBCST = dbisMargemValorAgregado;
    i2.Imposto.ICMS.vBCST = m(30);
    i2.Imposto.ICMS.pICMSST = m(18);
    i2.Imposto.ICMS.vICMSST = m(1.8);
    i2.Imposto.IPI.CST = ipi50;
    i2.Imposto.IPI.vBC = m(20);
    i2.Imposto.IPI.pIPI = m(10);
    i2.Imposto.IPI.vIPI = m(2);
    i2.Imposto.PIS.CST = pis01;
    i2.Imposto.PIS.vBC = m(20);
    i2.Imposto.PIS.pPIS = m(1.65);
    // 1.65% of the base of 20.
    i2.Imposto.PIS.vPIS = m(0.33);
    // An imported item with every product detail, and a service item.
    auto& i3 = itemBasico(n, 30);
    auto& p3 = i3.Prod;
    p3.NVE.New().NVE = QStringLiteral("AB1234");
    auto& di = p3.DI.New();
    di.nDi = QStringLiteral("1234567890");
    di.dDi = DataHora(2019, 2, 1);
    di.xLocDesemb = QStringLiteral("SANTOS");
    di.UFDesemb = QStringLiteral("SP");
    di.dDesemb = DataHora(2019, 2, 2);
    di.tpViaTransp = tvMaritima;
    di.vAFRMM = m(3);
    di.tpIntermedio = tiContaPropria;
    di.cExportador = QStringLiteral("EXP1");
    auto& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = QStringLiteral("FAB");
    auto& ex = p3.detExport.New();
    ex.nDraw = QStringLiteral("20190000001");
    ex.nRE = QStringLiteral("123456789012");
    ex.chNFe = QStringLiteral("35190311222333000181550010000001231876543212");
    ex.qExport = m(1);
    auto& md = p3.med.New();
    md.cProdANVISA = QStringLiteral("1234567890123");
    md.vPMC = m(9.9);
    auto& ar = p3.arma.New();
    ar.tpArma = taUsoRestrito;
    ar.nSerie = QStringLiteral("S1");
    ar.nCano = QStringLiteral("C1");
    ar.descr = QStringLiteral("ARMA");
    auto& cb = p3.comb;
    cb.cProdANP = 210203001;
    cb.descANP = QStringLiteral("GLP");
    // The three shares add up to 100: 50 + 25 + 25.
    cb.pGLP = m(50);
    cb.pGNn = m(25);
    cb.pGNi = m(25);
    cb.vPart = m(1);
    cb.UFcons = QStringLiteral("SP");
    cb.CIDE.qBCProd = m(1);
    cb.CIDE.vAliqProd = m(0.1);
    cb.CIDE.vCIDE = m(0.1);
    cb.encerrante.nBico = 1;
    cb.encerrante.nTanque = 2;
    cb.encerrante.vEncIni = m(100);
    cb.encerrante.vEncFin = m(110);
    i3.Imposto.II.vBc = m(30);
    i3.Imposto.II.vII = m(3);
    i3.Imposto.ICMSUFDest.vBCUFDest = m(30);
    i3.Imposto.ICMSUFDest.pICMSUFDest = m(18);
    i3.Imposto.ICMSUFDest.pICMSInter = m(12);
    i3.Imposto.ICMSUFDest.pICMSInterPart = m(100);
    // The difference between the two rates, 18 - 12 = 6%, applied to the base of 30 gives 1.80,
    // all of it for the destination state.
    i3.Imposto.ICMSUFDest.vICMSUFDest = m(1.8);
    i3.pDevol = m(50);
    i3.vIPIDevol = m(1);
    auto& i4 = itemBasico(n, 40);
    // The service data is added to an item that still has the ICMS group from itemBasico, so both
    // are present. 5% of 40 is the 2 below.
    i4.Imposto.ISSQN.vBC = m(40);
    i4.Imposto.ISSQN.vAliq = m(5);
    i4.Imposto.ISSQN.vISSQN = m(2);
    i4.Imposto.ISSQN.cMunFG = 3550308;
    i4.Imposto.ISSQN.cListServ = QStringLiteral("14.01");
    i4.Imposto.ISSQN.indISS = iiExigivel;
    i4.Imposto.ISSQN.indIncentivo = iiNao;
    // Runs once the four items exist: 10 + 20 + 30 + 40 makes a total of 100, with ICMS of 18. The
    // groups filled after it do not change these sums.
    fecharTotais(n);
    n.Retirada.CNPJCPF = QStringLiteral("11222333000181");
    n.Retirada.xLgr = QStringLiteral("RUA C");
    n.Retirada.nro = QStringLiteral("1");
    n.Retirada.xBairro = QStringLiteral("CENTRO");
    n.Retirada.cMun = 3550308;
    n.Retirada.xMun = QStringLiteral("SAO PAULO");
    n.Retirada.UF = QStringLiteral("SP");
    // Repeats the figures of the service item, the only one with ISSQN.
    n.Total.ISSQNtot.vServ = m(40);
    n.Total.ISSQNtot.vBC = m(40);
    n.Total.ISSQNtot.vISS = m(2);
    n.Total.ISSQNtot.dCompet = DataHora(2019, 3, 15);
    n.Total.ISSQNtot.cRegTrib = RTISSEstimativa;
    n.Transp.retTransp.vServ = m(10);
    n.Transp.retTransp.vBCRet = m(10);
    n.Transp.retTransp.pICMSRet = m(12);
    // 12% of the base of 10.
    n.Transp.retTransp.vICMSRet = m(1.2);
    n.Transp.retTransp.CFOP = QStringLiteral("5353");
    n.Transp.retTransp.cMunFG = 3550308;
    auto& rb = n.Transp.Reboque.New();
    rb.placa = QStringLiteral("XYZ9876");
    rb.UF = QStringLiteral("PR");
    auto& of = n.InfAdic.obsFisco.New();
    of.xCampo = QStringLiteral("FISCO");
    of.xTexto = QStringLiteral("TEXTO");
    auto& pr = n.InfAdic.procRef.New();
    pr.nProc = QStringLiteral("PROC1");
    pr.indProc = ipJusticaFederal;
    n.exporta.UFSaidaPais = QStringLiteral("SP");
    n.exporta.xLocExporta = QStringLiteral("SANTOS");
    n.cana.safra = QStringLiteral("2018/2019");
    n.cana.ref = QStringLiteral("03/2019");
    auto& fd = n.cana.fordia.New();
    fd.dia = 5;
    fd.qtde = m(10);
    n.cana.qTotMes = 10;
    n.cana.qTotAnt = 20;
    // The month's 10 plus the earlier 20; below, the net value of 99 is likewise 100 less the
    // deduction of 1.
    n.cana.qTotGer = 30;
    auto& dd = n.cana.deduc.New();
    dd.xDed = QStringLiteral("FRETE");
    dd.vDed = m(1);
    n.cana.vFor = m(100);
    n.cana.vTotDed = m(1);
    n.cana.vLiqFor = m(99);
    n.Total.retTrib.vRetPIS = m(1);
    n.Transp.modFrete = mfContaDestinatario;
    n.Transp.Transporta.CNPJCPF = QStringLiteral("11444777000161");
    n.Transp.Transporta.xNome = QStringLiteral("TRANSPORTADORA");
    n.Transp.veicTransp.placa = QStringLiteral("ABC1234");
    n.Transp.veicTransp.UF = QStringLiteral("SP");
    auto& v = n.Transp.Vol.New();
    v.qVol = 2;
    v.esp = QStringLiteral("CAIXA");
    v.pesoL = m(1.5);
    v.pesoB = m(2);
    v.Lacres.New().nLacre = QStringLiteral("X1");
    n.Cobr.Fat.nFat = QStringLiteral("123");
    n.Cobr.Fat.vOrig = m(30);
    n.Cobr.Fat.vLiq = m(30);
    auto& d = n.Cobr.Dup.New();
    d.nDup = QStringLiteral("001");
    d.dVenc = DataHora(2019, 4, 15);
    d.vDup = m(30);
    // An explicit zero, the same value a new note starts with.
    n.pag.vTroco = m(0);
    n.InfAdic.infCpl = QString::fromUtf8("OBSERVAÇÃO & <NOTA>");
    auto& o = n.InfAdic.obsCont.New();
    o.xCampo = QStringLiteral("PEDIDO");
    o.xTexto = QStringLiteral("42");
    n.compra.xPed = QStringLiteral("P-1");
    n.infRespTec.CNPJ = QStringLiteral("11444777000161");
    n.infRespTec.xContato = QStringLiteral("FULANO");
    n.infRespTec.email = QStringLiteral("resp@exemplo.com.br");
    n.infRespTec.fone = QStringLiteral("1133334444");
}

}  // namespace teste
