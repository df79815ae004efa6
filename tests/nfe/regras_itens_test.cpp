/*
 * Checks the rules on a note's items, totals and payments. Most tests hand rows to verificarCasos,
 * which builds a fresh model per row, lets the row's lambda fill it, runs the rules and counts the
 * lines with the row's code. A row therefore asserts one code and says nothing of the others its
 * sparse model also breaks. The small builders append an item and return a reference into the
 * model, so a lambda can go on adjusting it. One test calls RegrasDeItensTotaisEPagamentos
 * directly to check a message's text.
 */
#include "nfe/documentos.h"
#include "regras_apoio.h"

#include <gtest/gtest.h>

using namespace nfe;
using teste::centavos;
using teste::novoItem;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The digit comes from DigitoVerificadorGS1, so a row can test another property of the code, such
// as its prefix. The body 789100031550 sums to 73 under the weights 1 and 3, the next ten is 80,
// and the appended 7 makes 7891000315507. Rows that need a wrong digit write 7891000315508 out.
QString gtinComDigito(const char* corpo) {
    const QString c = u(corpo);
    return c + QString::number(DigitoVerificadorGS1(c));
}

// Both codes are set together because 885 and 886 concern one being filled without the other.
// Nothing is trimmed here, so blanks reach the rules as given.
TDetCollectionItem& itemComGTIN(TNFe& n, const QString& cEAN, const QString& cEANTrib) {
    auto& d = novoItem(n);
    d.Prod.cEAN = cEAN;
    d.Prod.cEANTrib = cEANTrib;
    return d;
}

// Base and rate are fixed at 100,00 and 18,00, so the expected tax is 18,00 and vICMSCentavos is
// the figure in doubt. 1801 and 1799 are one centavo off and pass; 1802 is two off and breaks 528.
// The CST is a parameter because cst40 escapes that check.
TDetCollectionItem& icms(TNFe& n, TpcnCSTIcms cst, std::int64_t vICMSCentavos) {
    auto& d = novoItem(n);
    d.Imposto.ICMS.CST = cst;
    d.Imposto.ICMS.vBC = centavos(10000);
    d.Imposto.ICMS.pICMS = centavos(1800);
    d.Imposto.ICMS.vICMS = centavos(vICMSCentavos);
    return d;
}

// The percentages arrive as whole numbers and are multiplied by 100 because centavos() takes
// hundredths. 60 + 30 + 10 makes 100 and passes 855; 60 + 30 + 9 makes 99 and breaks it. No
// starting value is set, which the 856 row relies on. The result is the comb block, so rows that
// need uTrib reach the item through n.Det[0].
TComb& glp(TNFe& n, std::int64_t pGLP, std::int64_t pGNn, std::int64_t pGNi) {
    auto& c = novoItem(n).Prod.comb;
    c.cProdANP = 210203001;
    c.pGLP = centavos(pGLP * 100), c.pGNn = centavos(pGNn * 100), c.pGNi = centavos(pGNi * 100);
    return c;
}

}  // namespace

// Rules an item can break by itself, often depending on the model number: CFOP 6102 breaks 725 in
// model 65 and passes in 55. The count matters as well as the presence, since two items without an
// NCM must give 777 twice.
TEST(RegrasDosItens, RegrasDoItem) {
    // In both fields this literal must pass 611, 882, 885 and 889, so it counts as filled with no
    // digit to verify. In cEANTrib alone, beside a real cEAN, it breaks 885.
    const QString semGTIN = u("SEM GTIN");
    // The barcode rows separate the reasons for refusal. A wrong check digit breaks both 611 and
    // 882, while 1400000000007 has a right digit and an unassigned prefix, so it passes 611 and
    // still breaks 882. Rows that call setVersao(3.1) replace the 4.0 set by verificarCasos and
    // show that 856 and 889 do not apply to that layout.
    teste::verificarCasos({
        {"NCM incompleto", 55, [](TNFe& n, auto&) { novoItem(n).Prod.NCM = u("1234567"); }, "777", 1},
        {"NCM de serviço", 55, [](TNFe& n, auto&) { novoItem(n).Prod.NCM = u(" 00 "); }, "777", 0},
        {"NCM vazio em dois itens", 55, [](TNFe& n, auto&) { novoItem(n), novoItem(n); }, "777", 2},
        {"CFOP 5102", 65, [](TNFe& n, auto&) { novoItem(n).Prod.CFOP = u("5.102"); }, "725", 0},
        {"CFOP 6102", 65, [](TNFe& n, auto&) { novoItem(n).Prod.CFOP = u("6102"); }, "725", 1},
        {"CFOP vazio", 65, [](TNFe& n, auto&) { novoItem(n); }, "725", 1},
        {"CFOP parcial 510", 65, [](TNFe& n, auto&) { novoItem(n).Prod.CFOP = u("510"); }, "725", 1},
        {"CFOP 6102 em NF-e", 55, [](TNFe& n, auto&) { novoItem(n).Prod.CFOP = u("6102"); }, "725", 0},
        {"item fora do total", 65, [](TNFe& n, auto&) { novoItem(n).Prod.IndTot = itNaoSomaTotalNFe; }, "774", 1},
        {"chassi", 65, [](TNFe& n, auto&) { novoItem(n).Prod.veicProd.chassi = u("9BW"); }, "736", 1},
        {"medicamento", 65, [](TNFe& n, auto&) { novoItem(n).Prod.med.New(); }, "737", 1},
        {"arma", 65, [](TNFe& n, auto&) { novoItem(n).Prod.arma.New(); }, "738", 1},
        {"RECOPI", 65, [](TNFe& n, auto&) { novoItem(n).Prod.nRECOPI = u("1"); }, "348", 1},
        {"CST 50", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.CST = cst50; }, "766", 1},
        {"CST 51", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.CST = cst51; }, "740", 1},
        {"partilha 90", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.CST = cstPart90; }, "741", 1},
        {"enquadramento do IPI", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.IPI.cEnq = u("999"); }, "742", 1},
        {"IPI negativo", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.IPI.vIPI = centavos(-1); }, "742", 1},
        {"CFOP de importação", 65, [](TNFe& n, auto&) { novoItem(n).Prod.CFOP = u("3102"); }, "743", 1},
        {"IOF", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.II.vIOF = centavos(1); }, "743", 1},
        {"PIS-ST", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.PISST.vPIS = centavos(1); }, "746", 1},
        {"COFINS-ST", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.COFINSST.qBCProd = centavos(1); }, "749", 1},
        {"GLP sem valor de partida", 55, [](TNFe& n, auto&) { glp(n, 100, 0, 0); }, "856", 1},
        {"GLP sem valor de partida em 3.10", 55, [](TNFe& n, auto&) { n.infNFe.setVersao(3.1), glp(n, 100, 0, 0); },
         "856", 0},
        {"ICMS 18,01 sobre 100 a 18%", 55, [](TNFe& n, auto&) { icms(n, cst00, 1801); }, "528", 0},
        {"ICMS 17,99 sobre 100 a 18%", 55, [](TNFe& n, auto&) { icms(n, cst70, 1799); }, "528", 0},
        {"ICMS 18,02 sobre 100 a 18%", 55, [](TNFe& n, auto&) { icms(n, cst20, 1802); }, "528", 1},
        {"CST 40 isento", 55, [](TNFe& n, auto&) { icms(n, cst40, 1802); }, "528", 0},
        {"nota complementar", 55, [](TNFe& n, auto&) { n.Ide.finNFe = fnComplementar, icms(n, cst10, 1802); }, "528",
         0},
        {"desoneração Suframa sem inscrição", 55,
         [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.motDesICMS = mdiSuframa; }, "625", 1},
        {"ISSQN sem inscrição municipal", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.ISSQN.cListServ = u("14.01"); },
         "530", 1},
        {"ISSQN com inscrição municipal", 55,
         [](TNFe& n, auto&) { n.Emit.IM = u("1"), novoItem(n).Imposto.ISSQN.vBC = centavos(1); }, "530", 0},
        {"município do ISSQN com dígito errado", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.ISSQN.cMunFG = 3550309; },
         "287", 1},
        {"SEM GTIN: 611", 55, [semGTIN](TNFe& n, auto&) { itemComGTIN(n, semGTIN, semGTIN); }, "611", 0},
        {"SEM GTIN: 882", 55, [semGTIN](TNFe& n, auto&) { itemComGTIN(n, semGTIN, semGTIN); }, "882", 0},
        {"SEM GTIN: 885", 55, [semGTIN](TNFe& n, auto&) { itemComGTIN(n, semGTIN, semGTIN); }, "885", 0},
        {"SEM GTIN: 889", 55, [semGTIN](TNFe& n, auto&) { itemComGTIN(n, semGTIN, semGTIN); }, "889", 0},
        {"dígito errado: 611", 55, [](TNFe& n, auto&) { itemComGTIN(n, u("7891000315508"), u("7891000315507")); },
         "611", 1},
        {"dígito errado: 882", 55, [](TNFe& n, auto&) { itemComGTIN(n, u("7891000315508"), u("7891000315507")); },
         "882", 1},
        {"prefixo 140 não atribuído", 55,
         [](TNFe& n, auto&) { itemComGTIN(n, gtinComDigito("140000000000"), gtinComDigito("789100031550")); }, "882",
         1},
        {"prefixo 140 não atribuído: dígito certo", 55,
         [](TNFe& n, auto&) { itemComGTIN(n, gtinComDigito("140000000000"), gtinComDigito("789100031550")); }, "611",
         0},
        {"GTIN sem o tributável", 55, [semGTIN](TNFe& n, auto&) { itemComGTIN(n, u("7891000315507"), semGTIN); }, "885",
         1},
        {"tributável inválido", 55, [](TNFe& n, auto&) { itemComGTIN(n, u("7891000315507"), u("7891000315508")); },
         "612", 1},
        {"tributável de prefixo 140", 55,
         [](TNFe& n, auto&) { itemComGTIN(n, u("7891000315507"), gtinComDigito("140000000000")); }, "884", 1},
        {"tributável sem o GTIN", 55, [](TNFe& n, auto&) { itemComGTIN(n, u(" "), u("7891000315507")); }, "886", 1},
        {"GTIN em branco", 55, [](TNFe& n, auto&) { itemComGTIN(n, u("  "), QString()); }, "889", 1},
        {"GTIN em branco em 3.10", 55,
         [](TNFe& n, auto&) { n.infNFe.setVersao(3.1), itemComGTIN(n, QString(), QString()); }, "889", 0},
        {"escala não relevante sem fabricante", 55, [](TNFe& n, auto&) { novoItem(n).Prod.indEscala = ieNaoRelevante; },
         "879", 1},
        {"CNPJ do fabricante errado", 55, [](TNFe& n, auto&) { novoItem(n).Prod.CNPJFab = u("11444777000162"); }, "489",
         1},
        {"GLP em kg", 55, [](TNFe& n, auto&) { glp(n, 60, 30, 10), n.Det[0].Prod.uTrib = u("kg"); }, "854", 0},
        {"GLP em unidade", 55, [](TNFe& n, auto&) { glp(n, 60, 30, 10), n.Det[0].Prod.uTrib = u("UN"); }, "854", 1},
        {"GLP 60, 30, 10", 55, [](TNFe& n, auto&) { glp(n, 60, 30, 10); }, "855", 0},
        {"GLP 60, 30, 9", 55, [](TNFe& n, auto&) { glp(n, 60, 30, 9); }, "855", 1},
        {"percentual de GLP em outro combustível", 55, [](TNFe& n, auto&) { novoItem(n).Prod.comb.pGNi = centavos(1); },
         "461", 1},
        {"dois lotes fabricados após a emissão", 55,
         [](TNFe& n, auto&) {
             // The note is issued one day before either lot is made, so 877 comes twice: it is
             // counted per lot, not per item.
             n.Ide.dEmi = DataHora(2026, 12, 1);
             auto& p = novoItem(n).Prod;
             for (int i = 0; i < 2; ++i) {
                 p.rastro.New().dFab = DataHora(2026, 12, 2);
                 p.rastro[i].dVal = DataHora(2027, 12, 2);
             }
         },
         "877", 2},
        {"lote vencido antes de fabricado", 55,
         [](TNFe& n, auto&) {
             n.Ide.dEmi = DataHora(2026, 12, 1);
             auto& r = novoItem(n).Prod.rastro.New();
             // Manufacture comes before the emission, so that order is right. What is wrong is the
             // expiry, a month before manufacture.
             r.dFab = DataHora(2026, 11, 1), r.dVal = DataHora(2026, 10, 1);
         },
         "870", 1},
        {"dois medicamentos sem rastreabilidade", 55,
         [](TNFe& n, auto&) {
             auto& p = novoItem(n).Prod;
             p.med.New().cProdANVISA = u("1234567890123");
             p.med.New().cProdANVISA = u("1234567890124");
             // Without a cProdANVISA this third medicine must not add to the two lines of 873
             // expected for the others.
             p.med.New();
         },
         "873", 2},
        {"medicamento com rastreabilidade", 55,
         [](TNFe& n, auto&) {
             auto& p = novoItem(n).Prod;
             p.med.New().cProdANVISA = u("1234567890123");
             // One entry with no field filled is already enough to silence 873.
             p.rastro.New();
         },
         "873", 0},
    });
}

// Two good items come before the bad one, so a message that named the first item, or a zero-based
// index, would fail here.
TEST(RegrasDosItens, MensagemLevaONumeroDoItem) {
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.Ide.modelo = 55;
    for (int i = 0; i < 3; ++i)
        novoItem(n).Prod.NCM = u("84713012");
    n.Det[2].Prod.NCM = u("8471");
    const QString t = RegrasDeItensTotaisEPagamentos(n);
    EXPECT_EQ(teste::vezes(t, "777"), 1);
    // The \r\n on both sides ties the match to one whole line, and the first one also requires
    // some other message ahead of it. The sparse model supplies that message; completing the model
    // until 777 came first would make this check fail.
    EXPECT_TRUE(t.contains(u("\r\n777-Rejeição: Obrigatória a informação do NCM completo [nItem: 3]\r\n")));
}

// Rule 772 refuses an interstate operation whose recipient is in the issuer's state. Two
// exceptions are pinned down: the recipient is the issuer itself, or the note has fuel consumed in
// another state, the latter in 4.00 but not in 3.10.
TEST(RegrasDosItens, InterestadualNaMesmaUF) {
    // The parties get different CNPJs, which keeps the issuer's own exception out unless a row
    // asks for it. Rows call this first and then change a field, because it would overwrite a
    // document set earlier.
    const auto mesmaUF = [](TNFe& n) {
        n.Ide.idDest = doInterestadual;
        n.Emit.EnderEmit.UF = n.Dest.EnderDest.UF = u("SP");
        n.Emit.CNPJCPF = u("11222333000181");
        n.Dest.CNPJCPF = u("11444777000161");
    };
    teste::verificarCasos({
        {"destinatário na UF do emitente", 55, [mesmaUF](TNFe& n, auto&) { mesmaUF(n); }, "772", 1},
        {"o próprio emitente", 55, [mesmaUF](TNFe& n, auto&) { mesmaUF(n), n.Dest.CNPJCPF = n.Emit.CNPJCPF; }, "772",
         0},
        {"combustível consumido em outra UF", 55,
         [mesmaUF](TNFe& n, auto&) { mesmaUF(n), novoItem(n).Prod.comb.UFcons = u("RJ"); }, "772", 0},
        {"combustível em outra UF em 3.10", 55,
         [mesmaUF](TNFe& n, auto&) { mesmaUF(n), n.infNFe.setVersao(3.1), novoItem(n).Prod.comb.UFcons = u("RJ"); },
         "772", 1},
    });
}

// Compares the totals block with the sum of the items. Many rows change one side by a single
// centavo and expect that field's code; others start from the consistent notes built by the
// lambdas below.
TEST(RegrasDosItens, TotaisContraOsItens) {
    // Ten lines of 0,10 add up to exactly 1,00.
    const auto dezCentavos = [](TNFe& n) {
        for (int i = 0; i < 10; ++i) {
            auto& p = novoItem(n).Prod;
            p.NCM = u("84713012");
            p.vProd = centavos(10);
        }
        // Both totals are the same because the ten lines carry no tax, freight or discount.
        // Raising vProd to 1,0001 breaks 564, so that sum has no tolerance.
        n.Total.ICMSTot.vProd = n.Total.ICMSTot.vNF = centavos(100);
    };
    // The 50,00 of a lone service line belongs in vNF and not in vProd, which stays at zero; 564
    // and 610 must both accept that. In an adjustment note the line counts among the products, so
    // 50,00 against zero breaks 564.
    const auto servico = [](TNFe& n) {
        auto& d = novoItem(n);
        d.Prod.NCM = u("00");
        d.Prod.vProd = centavos(5000);
        d.Imposto.ISSQN.vBC = centavos(5000);
        n.Total.ICMSTot.vNF = centavos(5000);
    };
    // A product line of 10,00 and a service line of 50,00 with 0,33 of PIS and 1,52 of COFINS.
    const auto produtoEServico = [](TNFe& n) {
        auto& p = novoItem(n);
        p.Prod.NCM = u("84713012");
        p.Prod.vProd = centavos(1000);
        auto& s = novoItem(n);
        s.Prod.NCM = u("00");
        s.Prod.vProd = centavos(5000);
        s.Imposto.ISSQN.vBC = centavos(5000);
        s.Imposto.ISSQN.cListServ = u("14.01");
        // The PIS and COFINS of ICMSTot stay at zero, so 602 and 603 pass only if these two
        // amounts are left out of the sum. Adding 0,07 of PIS to the product line breaks 602.
        s.Imposto.PIS.vPIS = centavos(33);
        s.Imposto.COFINS.vCOFINS = centavos(152);
        n.Total.ICMSTot.vProd = centavos(1000);
        n.Total.ICMSTot.vNF = centavos(6000);
    };
    // One item of 100,00 with 10,00 of ICMS-ST, 1,00 of FCP-ST, 2,00 of returned IPI and 3,00 relieved.
    const auto comST = [](TNFe& n, std::int64_t vNF) {
        // Item and totals agree in each component, which leaves vNF, given by the row in centavos,
        // as the amount in doubt. The full sum is 10000 + 1000 + 100 + 200 - 300 = 11000, or
        // 110,00.
        auto& d = novoItem(n);
        d.Prod.NCM = u("87032100");
        d.Prod.vProd = centavos(10000);
        d.Imposto.ICMS.vICMSST = centavos(1000);
        d.Imposto.ICMS.vFCPST = centavos(100);
        d.Imposto.ICMS.vICMSDeson = centavos(300);
        d.vIPIDevol = centavos(200);
        auto& T = n.Total.ICMSTot;
        T.vProd = centavos(10000), T.vST = centavos(1000), T.vFCPST = centavos(100), T.vICMSDeson = centavos(300);
        T.vIPIDevol = centavos(200), T.vNF = centavos(vNF);
    };
    // Rule 610 accepts the total with the relieved ICMS subtracted, 110,00, and also without
    // subtracting it, 113,00; 113,01 fits neither. A vehicle sold by direct billing changes the
    // sum: ST, FCP-ST and returned IPI drop out, which leaves 100,00 - 3,00 = 97,00, and 110,00 is
    // then refused.
    teste::verificarCasos({
        {"dez itens de 0,10", 55, [dezCentavos](TNFe& n, auto&) { dezCentavos(n); }, "564", 0},
        {"dez itens de 0,10: total", 55, [dezCentavos](TNFe& n, auto&) { dezCentavos(n); }, "610", 0},
        {"um décimo de milésimo a mais", 55,
         [dezCentavos](TNFe& n, auto&) { dezCentavos(n), n.Total.ICMSTot.vProd += Moeda::deDecimilesimos(1); }, "564",
         1},
        {"item fora do total não soma", 55,
         [](TNFe& n, auto&) {
             auto& p = novoItem(n).Prod;
             p.vProd = centavos(500), p.IndTot = itNaoSomaTotalNFe;
         },
         "564", 0},
        {"serviço fora dos produtos", 55, [servico](TNFe& n, auto&) { servico(n); }, "564", 0},
        {"serviço no total da nota", 55, [servico](TNFe& n, auto&) { servico(n); }, "610", 0},
        {"serviço em nota de ajuste", 55, [servico](TNFe& n, auto&) { n.Ide.finNFe = fnAjuste, servico(n); }, "564", 1},
        {"BC do ICMS", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.vBC = centavos(1); }, "531", 1},
        {"ICMS", 65, [](TNFe& n, auto&) { n.Total.ICMSTot.vICMS = centavos(1); }, "532", 1},
        {"frete", 55, [](TNFe& n, auto&) { novoItem(n).Prod.vFrete = centavos(1); }, "535", 1},
        {"COFINS", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.COFINS.vCOFINS = centavos(1); }, "603", 1},
        // A service line's PIS and COFINS belong to the ISSQN totals, not to those of the lines subject to ICMS.
        {"PIS de serviço em nota de produto e serviço", 55, [produtoEServico](TNFe& n, auto&) { produtoEServico(n); },
         "602", 0},
        {"COFINS de serviço em nota de produto e serviço", 55,
         [produtoEServico](TNFe& n, auto&) { produtoEServico(n); }, "603", 0},
        {"PIS do produto em nota de produto e serviço", 55,
         [produtoEServico](TNFe& n, auto&) { produtoEServico(n), n.Det[0].Imposto.PIS.vPIS = centavos(7); }, "602",
         1},
        {"FCP", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.vFCP = centavos(1); }, "861", 1},
        {"FCP-ST em NF-e", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.vFCPST = centavos(1); }, "862", 1},
        {"FCP-ST em NFC-e", 65, [](TNFe& n, auto&) { novoItem(n).Imposto.ICMS.vFCPST = centavos(1); }, "862", 0},
        {"FCP-ST retido em NFC-e", 65, [](TNFe& n, auto&) { n.Total.ICMSTot.vFCPSTRet = centavos(1); }, "859", 0},
        {"IPI devolvido em NF-e", 55, [](TNFe& n, auto&) { novoItem(n).vIPIDevol = centavos(1); }, "863", 1},
        {"total com ST", 55, [comST](TNFe& n, auto&) { comST(n, 10000 + 1000 + 100 + 200 - 300); }, "610", 0},
        {"total sem subtrair o desonerado", 55, [comST](TNFe& n, auto&) { comST(n, 10000 + 1000 + 100 + 200); }, "610",
         0},
        {"total errado em um centavo", 55, [comST](TNFe& n, auto&) { comST(n, 10000 + 1000 + 100 + 200 + 1); }, "610",
         1},
        {"faturamento direto sem ST, FCP-ST e IPI devolvido", 55,
         [comST](TNFe& n, auto&) { comST(n, 10000 - 300), n.Det[0].Prod.veicProd.tpOP = toFaturamentoDireto; }, "610",
         0},
        {"faturamento direto com ST no total", 55,
         [comST](TNFe& n, auto&) {
             comST(n, 10000 + 1000 + 100 + 200 - 300), n.Det[0].Prod.veicProd.tpOP = toFaturamentoDireto;
         },
         "610", 1},
        {"faturamento direto em item fora do total", 55,
         [comST](TNFe& n, auto&) {
             // 97,00 is the direct-billing total, yet the flag is on a second item that is itself
             // outside the total. One such item switches the formula for the whole note.
             comST(n, 10000 - 300);
             auto& p = novoItem(n).Prod;
             p.IndTot = itNaoSomaTotalNFe, p.veicProd.tpOP = toFaturamentoDireto;
         },
         "610", 0},
        {"importação fora do total dispensa o total", 55,
         [](TNFe& n, auto&) {
             auto& p = novoItem(n).Prod;
             // An import CFOP on an item outside the total must silence 610, although the 1,23 in
             // vNF has nothing to support it.
             p.CFOP = u("3102"), p.IndTot = itNaoSomaTotalNFe;
             n.Total.ICMSTot.vNF = centavos(123);
         },
         "610", 0},
        {"tributos aproximados", 55, [](TNFe& n, auto&) { novoItem(n).Imposto.vTotTrib = centavos(1); }, "685", 1},
        {"tributos aproximados conferem", 55,
         [](TNFe& n, auto&) { novoItem(n).Imposto.vTotTrib = centavos(1), n.Total.ICMSTot.vTotTrib = centavos(1); },
         "685", 0},
    });
}

// What a payment must match depends on model, layout and purpose. An NFC-e of 3.10 is refused when
// overpaid; in 4.00 an excess needs matching change, and paying too little is refused in model 65
// but not in 55.
TEST(RegrasDosItens, Pagamentos) {
    // Each call appends one payment. The rows have no items and set vNF directly, so totals rules
    // may break too, uncounted.
    const auto pagar = [](TNFe& n, TpcnFormaPagamento t, std::int64_t valor) {
        auto& p = n.pag.New();
        p.tPag = t, p.vPag = centavos(valor);
    };
    teste::verificarCasos({
        {"NFC-e 3.10 paga no total", 65,
         [pagar](TNFe& n, auto&) {
             n.infNFe.setVersao(3.1), n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 1000);
         },
         "767", 0},
        {"NFC-e 3.10 paga a mais", 65,
         [pagar](TNFe& n, auto&) {
             n.infNFe.setVersao(3.1), n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 1200);
         },
         "767", 1},
        {"NFC-e 3.10 paga a mais sem troco", 65,
         [pagar](TNFe& n, auto&) {
             // The same 2,00 of excess as in the row above: 3.10 reports it as 767 and not as
             // missing change.
             n.infNFe.setVersao(3.1), n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 1200);
         },
         "866", 0},
        {"NFC-e com dois sem pagamento", 65,
         [pagar](TNFe& n, auto&) { pagar(n, fpSemPagamento, 0), pagar(n, fpSemPagamento, 0); }, "899", 1},
        {"NFC-e paga a menos", 65,
         [pagar](TNFe& n, auto&) { n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 999); }, "865", 1},
        {"NF-e paga a menos", 55,
         [pagar](TNFe& n, auto&) { n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 999); }, "865", 0},
        {"NF-e paga a mais sem troco", 55,
         [pagar](TNFe& n, auto&) { n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 1200); }, "866", 1},
        {"troco igual ao excesso", 55,
         [pagar](TNFe& n, auto&) {
             // 12,00 paid less 10,00 due leaves 2,00, the change informed. The next row informs
             // 1,00 and breaks 869.
             n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 1200), n.pag.vTroco = centavos(200);
         },
         "869", 0},
        {"troco errado", 55,
         [pagar](TNFe& n, auto&) {
             n.Total.ICMSTot.vNF = centavos(1000), pagar(n, fpDinheiro, 1200), n.pag.vTroco = centavos(100);
         },
         "869", 1},
        {"devolução com dois cartões", 55,
         [pagar](TNFe& n, auto&) {
             // Three payments but two lines of 871: a return refuses each card payment and lets
             // fpSemPagamento pass.
             n.Ide.finNFe = fnDevolucao, pagar(n, fpCartaoCredito, 500), pagar(n, fpCartaoDebito, 500),
             pagar(n, fpSemPagamento, 0);
         },
         "871", 2},
        {"ajuste sem regra de pagamento", 55,
         [pagar](TNFe& n, auto&) {
             // Paying 0,05 for 0,01 without change would break 866 in an ordinary NF-e of 4.00;
             // the adjustment purpose turns the check off.
             n.Ide.finNFe = fnAjuste, n.Total.ICMSTot.vNF = centavos(1), pagar(n, fpDinheiro, 5);
         },
         "866", 0},
        {"NF-e 3.10 sem regra de pagamento", 55,
         [pagar](TNFe& n, auto&) { n.infNFe.setVersao(3.1), pagar(n, fpDinheiro, 5); }, "866", 0},
    });
}
