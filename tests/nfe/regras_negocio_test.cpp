/*
 * Runs the whole rule set over notes of models 55 and 65. The table tests make one small change
 * per row, run the rules against a fixed clock and count a single code; two further tests compare
 * exact messages and the order in which rules report. The fixture at the end goes through TDUVoNFe
 * instead: it builds a clean sample note, spoils something in it or in the settings, and calls
 * ValidarRegrasdeNegocios on the note or on the list. Table dates are mostly written relative to
 * the start, with R as the reception instant.
 */
#include "nfe/chave.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nota_exemplo.h"
#include "regras_apoio.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nfe;
using teste::CasoRegra;
using teste::segundosDoInicio;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
// One day in seconds, the unit segundosDoInicio takes: R - 30 * kDia - 1 is one second beyond
// thirty days before reception.
constexpr std::int64_t kDia = 86400;
// The reception instant of the test runs, in seconds from the start.
constexpr std::int64_t R = 300;

// Supplies the state that the municipality and IE rules compare with. Municipality codes of SP
// open with 35, so 3550308 belongs to it and 3304557 does not. Rows call this before setting other
// issuer fields, because it overwrites the CNPJ and the UF.
void emitente(TNFe& n) {
    n.Emit.CNPJCPF = u("11222333000181");
    n.Emit.EnderEmit.UF = u("SP");
}

}  // namespace

// Rules on the note's header and its parties. Where a limit is exact, a row stands on each side of
// it: an emission at R passes 703 and one at R + 1 breaks it; exactly 30 days before R passes 228
// and one second more breaks it.
TEST(RegrasDeNegocio, TodasAsNotas) {
    // 3550309 is 3550308 with its check digit off by one, and 9999999 is the municipality that
    // must go with UF EX. The issuer's municipality is compared twice: 226 sets it against the
    // configured UFCodigo and 273 against the issuer's own UF. A document of twelve digits fits
    // neither CPF nor CNPJ and is not reported by 208 or 543, while punctuated ones such as
    // 11.444.777/0001-62 are judged by their digits.
    teste::verificarCasos({
        {"versão 2.00", 55, [](TNFe& n, auto&) { n.infNFe.setVersao(2.0); }, "701", 1},
        {"versão 3.10", 55, [](TNFe& n, auto&) { n.infNFe.setVersao(3.1); }, "701", 0},
        {"cNF igual ao número", 55, [](TNFe& n, auto&) { n.Ide.cNF = n.Ide.nNF = 77; }, "897", 1},
        {"cNF distinto", 55, [](TNFe& n, auto&) { n.Ide.cNF = 87654321, n.Ide.nNF = 77; }, "897", 0},
        {"município na UF autorizadora", 55, [](TNFe& n, auto&) { n.Emit.EnderEmit.cMun = 3550308; }, "226", 0},
        {"município de outra UF", 55, [](TNFe& n, auto&) { n.Emit.EnderEmit.cMun = 3304557; }, "226", 1},
        {"UF autorizadora do componente", 55,
         [](TNFe& n, ConfiguracaoRegras& c) { n.Emit.EnderEmit.cMun = 3304557, c.UFCodigo = 33; }, "226", 0},
        {"emissão 300 s após o início", 55, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(R); }, "703", 0},
        {"emissão 301 s após o início", 55, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(R + 1); }, "703", 1},
        {"emissão 30 dias antes", 55, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(R - 30 * kDia); }, "228", 0},
        {"emissão mais de 30 dias antes", 55, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(R - 30 * kDia - 1); },
         "228", 1},
        {"chave válida", 55,
         [](TNFe& n, auto&) {
             // The key is generated, so its check digit is right by construction. Its fields need
             // not match the model, because verificarCasos passes true as the last argument and
             // that keeps 502 silent.
             n.infNFe.ID = u("NFe") + GerarChaveAcesso(35, teste::kInicio, u("11222333000181"), 1, 5, 1, 87654321);
         },
         "253", 0},
        {"chave com dígito errado", 55,
         [](TNFe& n, auto&) {
             QString k = GerarChaveAcesso(35, teste::kInicio, u("11222333000181"), 1, 5, 1, 87654321);
             // Index 43 is the last of the key's 44 digits, the check digit. Adding one modulo 10
             // changes it whatever it was and keeps it a digit: 4 becomes 5 and 9 becomes 0.
             k[43] = QChar(u'0' + (k[43].unicode() - u'0' + 1) % 10);
             n.infNFe.ID = u("NFe") + k;
         },
         "253", 1},
        {"município do fato gerador com dígito errado", 55, [](TNFe& n, auto&) { n.Ide.cMunFG = 3550309; }, "270", 1},
        {"fato gerador fora da UF", 55, [](TNFe& n, auto&) { emitente(n), n.Ide.cMunFG = 3304557; }, "271", 1},
        {"fato gerador na UF", 55, [](TNFe& n, auto&) { emitente(n), n.Ide.cMunFG = 3550308; }, "271", 0},
        {"SCAN sem contingência", 55, [](TNFe& n, auto&) { n.Ide.tpEmis = teSCAN; }, "570", 1},
        {"SVC-AN em contingência SVC", 55,
         [](TNFe& n, ConfiguracaoRegras& c) { n.Ide.tpEmis = teSVCAN, c.FormaEmissao = teSVCRS; }, "570", 0},
        {"normal em contingência SCAN", 55, [](TNFe&, ConfiguracaoRegras& c) { c.FormaEmissao = teSCAN; }, "571", 1},
        {"normal em contingência SVC", 55, [](TNFe&, ConfiguracaoRegras& c) { c.FormaEmissao = teSVCAN; }, "713", 1},
        {"SVC-RS em contingência SVC-AN", 55,
         [](TNFe& n, ConfiguracaoRegras& c) { n.Ide.tpEmis = teSVCRS, c.FormaEmissao = teSVCAN; }, "713", 0},
        {"ambiente diverge", 55,
         [](TNFe& n, ConfiguracaoRegras& c) { n.Ide.tpAmb = taHomologacao, c.Ambiente = taProducao; }, "252", 1},
        {"ambiente igual", 55, [](TNFe& n, auto&) { n.Ide.tpAmb = taHomologacao; }, "252", 0},
        {"avulsa em contingência", 55,
         [](TNFe& n, auto&) { n.Ide.procEmi = peAvulsaFisco, n.Ide.tpEmis = teContingencia; }, "370", 1},
        {"normal com justificativa e data de contingência", 55,
         [](TNFe& n, auto&) { n.Ide.xJust = u("x"), n.Ide.dhCont = segundosDoInicio(-60); }, "556", 1},
        {"FS-DA sem justificativa", 55, [](TNFe& n, auto&) { n.Ide.tpEmis = teFSDA; }, "557", 1},
        {"off-line com justificativa", 55, [](TNFe& n, auto&) { n.Ide.tpEmis = teOffLine, n.Ide.xJust = u("queda"); },
         "557", 0},
        {"contingência após o recebimento", 55, [](TNFe& n, auto&) { n.Ide.dhCont = segundosDoInicio(R + 1); }, "558",
         1},
        {"contingência há mais de 30 dias", 55, [](TNFe& n, auto&) { n.Ide.dhCont = segundosDoInicio(R - 31 * kDia); },
         "569", 1},
        {"sem data de contingência", 55, [](TNFe&, auto&) {}, "569", 0},
        {"CNPJ do emitente errado", 55, [](TNFe& n, auto&) { n.Emit.CNPJCPF = u("11222333000182"); }, "207", 1},
        {"CNPJ alfanumérico do emitente", 55, [](TNFe& n, auto&) { n.Emit.CNPJCPF = u("12ABC34501DE35"); }, "207", 0},
        {"CPF do emitente", 55, [](TNFe& n, auto&) { n.Emit.CNPJCPF = u("12345678909"); }, "207", 0},
        {"município do emitente com dígito errado", 55, [](TNFe& n, auto&) { n.Emit.EnderEmit.cMun = 3550309; }, "272",
         1},
        {"município do emitente fora da UF", 55, [](TNFe& n, auto&) { emitente(n), n.Emit.EnderEmit.cMun = 3304557; },
         "273", 1},
        {"IE do emitente vazia", 55, [](TNFe&, auto&) {}, "229", 1},
        {"IE do emitente inválida", 55, [](TNFe& n, auto&) { emitente(n), n.Emit.IE = u("110042490115"); }, "209", 1},
        {"IE do emitente válida", 55, [](TNFe& n, auto&) { emitente(n), n.Emit.IE = u("110042490114"); }, "209", 0},
        {"CNPJ do destinatário errado", 65, [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("11444777000162"); }, "208", 1},
        {"documento de 12 dígitos", 55, [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("123456789012"); }, "208", 0},
        {"retirada no exterior em 9999999", 55,
         [](TNFe& n, auto&) { n.Retirada.UF = u("EX"), n.Retirada.cMun = 9999999; }, "513", 0},
        {"retirada no exterior em 9999999 (UF)", 55,
         [](TNFe& n, auto&) { n.Retirada.UF = u("EX"), n.Retirada.cMun = 9999999; }, "277", 0},
        {"retirada no exterior em município brasileiro", 55,
         [](TNFe& n, auto&) { n.Retirada.UF = u("EX"), n.Retirada.cMun = 3550308; }, "513", 1},
        {"retirada com dígito errado", 55,
         [](TNFe& n, auto&) { n.Retirada.UF = u("SP"), n.Retirada.xMun = u("X"), n.Retirada.cMun = 3550309; }, "276",
         1},
        {"retirada sem nome de município", 55,
         [](TNFe& n, auto&) { n.Retirada.UF = u("SP"), n.Retirada.cMun = 3550309; }, "276", 0},
        {"retirada fora da UF", 55, [](TNFe& n, auto&) { n.Retirada.UF = u("RJ"), n.Retirada.cMun = 3550308; }, "277",
         1},
        {"entrega no exterior em município brasileiro", 55,
         [](TNFe& n, auto&) { n.Entrega.UF = u("EX"), n.Entrega.cMun = 3304557; }, "515", 1},
        {"entrega no exterior em 9999999", 55, [](TNFe& n, auto&) { n.Entrega.UF = u("EX"), n.Entrega.cMun = 9999999; },
         "279", 0},
        {"entrega com dígito errado", 55,
         [](TNFe& n, auto&) { n.Entrega.UF = u("RJ"), n.Entrega.xMun = u("X"), n.Entrega.cMun = 3304558; }, "278", 1},
        {"entrega fora da UF", 55, [](TNFe& n, auto&) { n.Entrega.UF = u("SP"), n.Entrega.cMun = 3304557; }, "279", 1},
        {"CNPJ do transportador errado", 55,
         [](TNFe& n, auto&) { n.Transp.Transporta.CNPJCPF = u("11.444.777/0001-62"); }, "542", 1},
        {"CPF do transportador errado", 55, [](TNFe& n, auto&) { n.Transp.Transporta.CNPJCPF = u("123.456.789-00"); },
         "543", 1},
        {"transportador de 12 dígitos", 55, [](TNFe& n, auto&) { n.Transp.Transporta.CNPJCPF = u("123456789012"); },
         "543", 0},
        {"IE do transportador sem UF", 55, [](TNFe& n, auto&) { n.Transp.Transporta.IE = u("110042490114"); }, "559",
         1},
        {"IE do transportador inválida", 55,
         [](TNFe& n, auto&) { n.Transp.Transporta.IE = u("110042490115"), n.Transp.Transporta.UF = u("SP"); }, "544",
         1},
        {"IE do transportador válida", 55,
         [](TNFe& n, auto&) { n.Transp.Transporta.IE = u("110042490114"), n.Transp.Transporta.UF = u("SP"); }, "544",
         0},
    });
}

// The last argument says whether the key is taken as matching the note's fields: false reports 502
// once, true not at all. The tables pass true, so their models need no matching key.
TEST(RegrasDeNegocio, ChaveQueNaoConfereComOsCampos) {
    TNFe n;
    ConfiguracaoRegras conf;
    EXPECT_EQ(teste::vezes(RegrasDeNegocioQuebradas(n, conf, teste::kInicio, false), "502"), 1);
    EXPECT_EQ(teste::vezes(RegrasDeNegocioQuebradas(n, conf, teste::kInicio, true), "502"), 0);
}

// Rules for model 65. Rows mostly set one forbidden field on an empty model, so the model's
// defaults are part of the test: with an empty lambda, 769 is expected for the lack of payment,
// while 753 and 789 stay silent.
TEST(RegrasDeNegocio, NFCe) {
    // Sets the state alone, which is what 712 looks at. The comparison is case-sensitive: "sp" in
    // lower case does not break the rule.
    const auto sp = [](TNFe& n) { n.Emit.EnderEmit.UF = u("SP"); };
    // Rule 704 accepts an emission 300 seconds before the start and refuses one 360 before, that
    // is 600 and 660 seconds before reception. The delay is refused for normal emission and
    // teSVCRS but accepted for teContingencia, teFSDA and teOffLine. Rule 789 needs both a
    // recipient document and an explicit contributor indicator. The last two rows show that model
    // 55 skips 789 and that model 1 is not even told of a missing payment.
    teste::verificarCasos({
        {"emitida 6 min antes do início", 65, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(-360); }, "704", 1},
        {"emitida 5 min antes do início", 65, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(-300); }, "704", 0},
        {"6 min antes em SVC-RS", 65,
         [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(-360), n.Ide.tpEmis = teSVCRS; }, "704", 1},
        {"6 min antes em contingência", 65,
         [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(-360), n.Ide.tpEmis = teContingencia; }, "704", 0},
        {"6 min antes em FS-DA", 65, [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(-360), n.Ide.tpEmis = teFSDA; },
         "704", 0},
        {"6 min antes off-line", 65,
         [](TNFe& n, auto&) { n.Ide.dEmi = segundosDoInicio(-360), n.Ide.tpEmis = teOffLine; }, "704", 0},
        {"data de saída", 65, [](TNFe& n, auto&) { n.Ide.dSaiEnt = teste::kInicio; }, "705", 1},
        {"entrada", 65, [](TNFe& n, auto&) { n.Ide.tpNF = tnEntrada; }, "706", 1},
        {"interestadual", 65, [](TNFe& n, auto&) { n.Ide.idDest = doInterestadual; }, "707", 1},
        {"DANFE retrato", 65, [](TNFe& n, auto&) { n.Ide.tpImp = tiRetrato; }, "709", 1},
        {"DANFE por mensagem", 65, [](TNFe& n, auto&) { n.Ide.tpImp = tiMsgEletronica; }, "709", 0},
        {"off-line em SP", 65, [sp](TNFe& n, auto&) { sp(n), n.Ide.tpEmis = teOffLine; }, "712", 1},
        {"off-line em sp minúsculo", 65,
         [](TNFe& n, auto&) { n.Emit.EnderEmit.UF = u("sp"), n.Ide.tpEmis = teOffLine; }, "712", 0},
        {"SCAN", 65, [](TNFe& n, auto&) { n.Ide.tpEmis = teSCAN; }, "782", 1},
        {"SVC-AN", 65, [](TNFe& n, auto&) { n.Ide.tpEmis = teSVCAN; }, "783", 1},
        {"devolução", 65, [](TNFe& n, auto&) { n.Ide.finNFe = fnDevolucao; }, "715", 1},
        {"não consumidor final", 65, [](TNFe& n, auto&) { n.Ide.indFinal = cfNao; }, "716", 1},
        {"pela internet", 65, [](TNFe& n, auto&) { n.Ide.indPres = pcInternet; }, "717", 1},
        {"entrega em domicílio", 65, [](TNFe& n, auto&) { n.Ide.indPres = pcEntregaDomicilio; }, "717", 0},
        {"entrega em domicílio em SP", 65, [sp](TNFe& n, auto&) { sp(n), n.Ide.indPres = pcEntregaDomicilio; }, "785",
         0},
        {"com referência", 65, [](TNFe& n, auto&) { n.Ide.NFref.New(); }, "708", 1},
        {"IE de substituto", 65, [](TNFe& n, auto&) { n.Emit.IEST = u(" 123 "); }, "718", 1},
        {"IE de substituto em branco", 65, [](TNFe& n, auto&) { n.Emit.IEST = u("  "); }, "718", 0},
        {"entrega sem endereço", 65, [](TNFe& n, auto&) { n.Ide.indPres = pcEntregaDomicilio; }, "787", 1},
        {"entrega no endereço do destinatário", 65,
         [](TNFe& n, auto&) { n.Ide.indPres = pcEntregaDomicilio, n.Dest.EnderDest.xLgr = u("RUA A"); }, "787", 0},
        {"sem destinatário, indicador da IE não informado", 65, [](TNFe&, auto&) {}, "789", 0},
        {"sem destinatário, indicador de contribuinte", 65, [](TNFe& n, auto&) { n.Dest.indIEDest = inContribuinte; },
         "789", 0},
        {"destinatário contribuinte", 65,
         [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("11444777000161"), n.Dest.indIEDest = inContribuinte; }, "789", 1},
        {"destinatário sem indicador da IE", 65, [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("11444777000161"); }, "789",
         0},
        {"IE do destinatário", 65, [](TNFe& n, auto&) { n.Dest.IE = u("123"); }, "729", 1},
        {"Suframa", 65, [](TNFe& n, auto&) { n.Dest.ISUF = u("123"); }, "730", 1},
        {"frete por conta do emitente", 65, [](TNFe& n, auto&) { n.Transp.modFrete = mfContaEmitente; }, "753", 1},
        {"sem frete", 65, [](TNFe& n, auto&) { n.Transp.modFrete = mfSemFrete; }, "753", 0},
        {"modalidade do frete não informada", 65, [](TNFe&, auto&) {}, "753", 0},
        {"transportador com nome e UF", 65,
         [](TNFe& n, auto&) { n.Transp.Transporta.xNome = u("T"), n.Transp.Transporta.UF = u("SP"); }, "754", 1},
        {"entrega sem nome nem documento do transportador", 65,
         [](TNFe& n, auto&) { n.Ide.indPres = pcEntregaDomicilio; }, "786", 1},
        {"entrega com transportador", 65,
         [](TNFe& n, auto&) {
             n.Ide.indPres = pcEntregaDomicilio;
             n.Transp.Transporta.xNome = u("T"), n.Transp.Transporta.CNPJCPF = u("11444777000161");
         },
         "786", 0},
        {"retenção no transporte", 65, [](TNFe& n, auto&) { n.Transp.retTransp.cMunFG = 3550308; }, "755", 1},
        {"placa do veículo", 65, [](TNFe& n, auto&) { n.Transp.veicTransp.placa = u("ABC1234"); }, "756", 1},
        {"reboque", 65, [](TNFe& n, auto&) { n.Transp.Reboque.New(); }, "757", 1},
        {"vagão", 65, [](TNFe& n, auto&) { n.Transp.vagao = u("V1"); }, "758", 1},
        {"balsa", 65, [](TNFe& n, auto&) { n.Transp.balsa = u("B1"); }, "759", 1},
        {"fatura", 65, [](TNFe& n, auto&) { n.Cobr.Fat.vLiq = teste::centavos(1); }, "760", 1},
        {"duplicata", 65, [](TNFe& n, auto&) { n.Cobr.Dup.New(); }, "760", 1},
        {"sem pagamento", 65, [](TNFe&, auto&) {}, "769", 1},
        {"com pagamento", 65, [](TNFe& n, auto&) { n.pag.New(); }, "769", 0},
        {"pedido de compra", 65, [](TNFe& n, auto&) { n.compra.xPed = u("P1"); }, "762", 1},
        {"compra em branco", 65, [](TNFe& n, auto&) { n.compra.xPed = u("  "); }, "762", 0},
        {"safra e fornecimento de cana", 65, [](TNFe& n, auto&) { n.cana.safra = u("2026"), n.cana.fordia.New(); },
         "763", 1},
        {"regra de NFC-e fora do modelo 65", 55, [](TNFe&, auto&) {}, "789", 0},
        {"nenhuma tabela para outro modelo", 1, [](TNFe&, auto&) {}, "769", 0},
    });
}

// Rules for model 55: the exit date, references to other notes, the recipient's data, and whether
// idDest agrees with the recipient's state or country. Empty lambdas rely on the defaults here
// too, such as the missing address that breaks 726.
TEST(RegrasDeNegocio, NFe) {
    // Emission and exit at the same instant satisfy 506; the row that breaks it moves the exit one
    // second earlier.
    const auto fora = [](TNFe& n) { n.Ide.dEmi = teste::kInicio, n.Ide.dSaiEnt = teste::kInicio; };
    // A complementary note must have exactly one reference: none breaks 254 and a second breaks
    // 255. The issuer is filled because 269 and 678 compare the reference with its CNPJ and its
    // state.
    const auto complementar = [](TNFe& n) {
        emitente(n);
        n.Ide.finNFe = fnComplementar;
        n.Ide.NFref.New();
    };
    // An exit 30 days after R passes 504 and 31 days breaks it. With idDest left at its default, a
    // sale from SP to RJ breaks 773 over the internet and passes in person. The payment rule flips
    // with the layout: 4.00 without a payment breaks 769, 3.10 with one breaks 768, and 3.10
    // without one passes 769.
    teste::verificarCasos({
        {"saída daqui a 31 dias", 55, [](TNFe& n, auto&) { n.Ide.dSaiEnt = segundosDoInicio(R + 31 * kDia); }, "504",
         1},
        {"saída daqui a 30 dias", 55, [](TNFe& n, auto&) { n.Ide.dSaiEnt = segundosDoInicio(R + 30 * kDia); }, "504",
         0},
        {"saída há 31 dias", 55, [](TNFe& n, auto&) { n.Ide.dSaiEnt = segundosDoInicio(R - 31 * kDia); }, "505", 1},
        {"sem data de saída", 55, [](TNFe&, auto&) {}, "505", 0},
        {"saída antes da emissão", 55, [fora](TNFe& n, auto&) { fora(n), n.Ide.dSaiEnt = segundosDoInicio(-1); }, "506",
         1},
        {"saída na emissão", 55, [fora](TNFe& n, auto&) { fora(n); }, "506", 0},
        {"DANFE de NFC-e", 55, [](TNFe& n, auto&) { n.Ide.tpImp = tiNFCe; }, "710", 1},
        {"off-line", 55, [](TNFe& n, auto&) { n.Ide.tpEmis = teOffLine; }, "711", 1},
        {"complementar sem referência", 55, [](TNFe& n, auto&) { n.Ide.finNFe = fnComplementar; }, "254", 1},
        {"complementar com duas referências", 55,
         [complementar](TNFe& n, auto&) { complementar(n), n.Ide.NFref.New(); }, "255", 1},
        {"referência de outro CNPJ", 55,
         [complementar](TNFe& n, auto&) { complementar(n), n.Ide.NFref[0].RefNF.CNPJ = u("11444777000161"); }, "269",
         1},
        {"referência de produtor de outro CPF", 55,
         [complementar](TNFe& n, auto&) { complementar(n), n.Ide.NFref[0].RefNFP.CNPJCPF = u("12345678909"); }, "269",
         1},
        {"referência do mesmo CNPJ", 55,
         [complementar](TNFe& n, auto&) { complementar(n), n.Ide.NFref[0].RefNF.CNPJ = u("11222333000181"); }, "269",
         0},
        {"referência de outra UF", 55,
         [complementar](TNFe& n, auto&) {
             complementar(n);
             // 33 is the state code of RJ while the issuer is in SP, so 678 fires. The next row
             // differs by the code alone, 35 for SP, and expects silence.
             n.Ide.NFref[0].RefNF.nNF = 1, n.Ide.NFref[0].RefNF.cUF = 33;
         },
         "678", 1},
        {"referência da mesma UF", 55,
         [complementar](TNFe& n, auto&) {
             complementar(n);
             n.Ide.NFref[0].RefNF.nNF = 1, n.Ide.NFref[0].RefNF.cUF = 35;
         },
         "678", 0},
        {"devolução sem referência", 55, [](TNFe& n, auto&) { n.Ide.finNFe = fnDevolucao; }, "321", 1},
        {"entrega em domicílio", 55, [](TNFe& n, auto&) { n.Ide.indPres = pcEntregaDomicilio; }, "794", 1},
        {"CPF do destinatário errado", 55, [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("123.456.789-00"); }, "237", 1},
        {"destinatário de 13 dígitos", 55, [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("1234567890123"); }, "237", 0},
        {"CPF errado em NFC-e", 65, [](TNFe& n, auto&) { n.Dest.CNPJCPF = u("12345678900"); }, "237", 0},
        {"interestadual sem documento", 55, [](TNFe& n, auto&) { n.Ide.idDest = doInterestadual; }, "721", 1},
        {"estrangeiro não consumidor final", 55,
         [](TNFe& n, auto&) { n.Dest.idEstrangeiro = u("X1"), n.Ide.indFinal = cfNao; }, "723", 1},
        {"sem nome do destinatário", 55, [](TNFe& n, auto&) { n.Dest.xNome = u(" "); }, "724", 1},
        {"sem endereço do destinatário", 55, [](TNFe&, auto&) {}, "726", 1},
        {"destinatário no exterior fora de 9999999", 55,
         [](TNFe& n, auto&) { n.Dest.EnderDest.UF = u("EX"), n.Dest.EnderDest.cMun = 3550308; }, "509", 1},
        {"destinatário no exterior em 9999999", 55,
         [](TNFe& n, auto&) { n.Dest.EnderDest.UF = u("EX"), n.Dest.EnderDest.cMun = 9999999; }, "509", 0},
        {"exterior com UF", 55, [](TNFe& n, auto&) { n.Ide.idDest = doExterior, n.Dest.EnderDest.UF = u("SP"); }, "727",
         1},
        {"interestadual para EX", 55,
         [](TNFe& n, auto&) { n.Ide.idDest = doInterestadual, n.Dest.EnderDest.UF = u("EX"); }, "771", 1},
        {"interna para outra UF não presencial", 55,
         [](TNFe& n, auto&) { emitente(n), n.Dest.EnderDest.UF = u("RJ"), n.Ide.indPres = pcInternet; }, "773", 1},
        {"interna para outra UF presencial", 55,
         [](TNFe& n, auto&) { emitente(n), n.Dest.EnderDest.UF = u("RJ"), n.Ide.indPres = pcPresencial; }, "773", 0},
        {"exterior para contribuinte", 55,
         [](TNFe& n, auto&) { n.Ide.idDest = doExterior, n.Dest.indIEDest = inContribuinte; }, "790", 1},
        {"exterior com o indicador da IE não informado", 55, [](TNFe& n, auto&) { n.Ide.idDest = doExterior; }, "790",
         0},
        // The writer writes an address abroad as "EX" and 9999999, whatever the model's UF and municipality hold.
        {"exterior pelo país, UF do modelo vazia", 55,
         [](TNFe& n, auto&) { n.Ide.idDest = doExterior, n.Dest.EnderDest.cPais = 5860; }, "727", 0},
        {"exterior pelo país, município do modelo vazio", 55,
         [](TNFe& n, auto&) { n.Ide.idDest = doExterior, n.Dest.EnderDest.cPais = 5860; }, "509", 0},
        {"interestadual com país estrangeiro", 55,
         [](TNFe& n, auto&) { n.Ide.idDest = doInterestadual, n.Dest.EnderDest.cPais = 5860; }, "771", 1},
        {"4.00 sem pagamento", 55, [](TNFe&, auto&) {}, "769", 1},
        {"3.10 sem pagamento", 55, [](TNFe& n, auto&) { n.infNFe.setVersao(3.1); }, "769", 0},
        {"3.10 com pagamento", 55, [](TNFe& n, auto&) { n.infNFe.setVersao(3.1), n.pag.New(); }, "768", 1},
        {"presencial fora sem referência", 55, [](TNFe& n, auto&) { n.Ide.indPres = pcPresencialForaEstabelecimento; },
         "864", 1},
        {"interestadual com placa e reboque", 55,
         [](TNFe& n, auto&) {
             // Plate and trailer are both set, yet 868 comes once: it reports the note, not each
             // vehicle.
             n.Ide.idDest = doInterestadual, n.Transp.veicTransp.placa = u("ABC1234"), n.Transp.Reboque.New();
         },
         "868", 1},
        {"interestadual com placa em 3.10", 55,
         [](TNFe& n, auto&) {
             n.infNFe.setVersao(3.1), n.Ide.idDest = doInterestadual, n.Transp.veicTransp.placa = u("ABC1234");
         },
         "868", 0},
    });
}

// Invoice and instalment rules. The last three rows show that a return, a note of 3.10 and an
// NFC-e escape 857 although their instalment has no number, while in an ordinary NF-e of 4.00 two
// such instalments break it twice.
TEST(RegrasDeNegocio, Cobranca) {
    // Amounts are in centavos. 100 - 10 = 90 is the consistent case and 91 breaks 896. A discount
    // of 11 on 10 breaks 895 even though the net value, -1, is their exact difference.
    const auto fatura = [](TNFe& n, std::int64_t orig, std::int64_t desc, std::int64_t liq) {
        n.Cobr.Fat.vOrig = teste::centavos(orig), n.Cobr.Fat.vDesc = teste::centavos(desc),
        n.Cobr.Fat.vLiq = teste::centavos(liq);
    };
    // Two parcels, both due the day before the emission (which is at 10:00).
    const auto vencidas = [](TNFe& n) {
        n.Ide.dEmi = DataHora(2026, 12, 10, 10, 0, 0);
        // Each instalment is due before the emission, hence two lines of 894, while 867 is
        // expected once for the pair.
        for (int i = 0; i < 2; ++i) {
            auto& d = n.Cobr.Dup.New();
            d.nDup = u("00%1").arg(i + 1);
            d.dVenc = DataHora(2026, 12, 9);
        }
    };
    // Instalments are measured against the net value of 90: 50 + 40 matches it, 50 + 45 = 95 is
    // above and accepted, and 50 + 39 = 89 is below and breaks 872.
    const auto parcelas = [fatura](TNFe& n, std::int64_t a, std::int64_t b) {
        fatura(n, 100, 10, 90);
        n.Cobr.Dup.New().vDup = teste::centavos(a);
        n.Cobr.Dup.New().vDup = teste::centavos(b);
    };
    teste::verificarCasos({
        {"desconto maior que o original", 55, [fatura](TNFe& n, auto&) { fatura(n, 10, 11, -1); }, "895", 1},
        {"líquido errado", 55, [fatura](TNFe& n, auto&) { fatura(n, 100, 10, 91); }, "896", 1},
        {"líquido certo", 55, [fatura](TNFe& n, auto&) { fatura(n, 100, 10, 90); }, "896", 0},
        {"fatura em centésimos de centavo", 55,
         [](TNFe& n, auto&) {
             // 100,0001 against 100,0000 with no discount: a difference of one ten-thousandth
             // breaks 896, so the amounts are compared without rounding to centavos.
             n.Cobr.Fat.vOrig = Moeda::deDecimilesimos(1000001), n.Cobr.Fat.vLiq = Moeda::deDecimilesimos(1000000);
         },
         "896", 1},
        {"duas parcelas sem número", 55, [](TNFe& n, auto&) { n.Cobr.Dup.New(), n.Cobr.Dup.New(); }, "857", 2},
        {"duas parcelas vencidas: emissão", 55, [vencidas](TNFe& n, auto&) { vencidas(n); }, "894", 2},
        {"duas parcelas vencidas: anterior", 55, [vencidas](TNFe& n, auto&) { vencidas(n); }, "867", 1},
        {"parcela no dia da emissão", 55,
         [](TNFe& n, auto&) {
             // The due date is given without a time, while the note is issued at 10:00 of the same
             // day. Rule 894 has to compare calendar days, or an instalment due on the day of
             // emission would be refused.
             n.Ide.dEmi = DataHora(2026, 12, 10, 10, 0, 0);
             n.Cobr.Dup.New().dVenc = DataHora(2026, 12, 10);
         },
         "894", 0},
        {"parcela antes da anterior", 55,
         [](TNFe& n, auto&) {
             // Both due dates are after the emission, so 894 plays no part; what breaks 867 is the
             // 15th coming after the 20th.
             n.Ide.dEmi = DataHora(2026, 12, 10);
             n.Cobr.Dup.New().dVenc = DataHora(2026, 12, 20);
             n.Cobr.Dup.New().dVenc = DataHora(2026, 12, 15);
         },
         "867", 1},
        {"parcelas acima do líquido", 55, [parcelas](TNFe& n, auto&) { parcelas(n, 50, 45); }, "872", 0},
        {"parcelas abaixo do líquido", 55, [parcelas](TNFe& n, auto&) { parcelas(n, 50, 39); }, "872", 1},
        {"parcelas iguais ao líquido", 55, [parcelas](TNFe& n, auto&) { parcelas(n, 50, 40); }, "872", 0},
        {"sem parcelas", 55, [fatura](TNFe& n, auto&) { fatura(n, 100, 10, 90); }, "872", 0},
        {"devolução não tem regras de cobrança", 55,
         [](TNFe& n, auto&) { n.Ide.finNFe = fnDevolucao, n.Cobr.Dup.New(); }, "857", 0},
        {"3.10 não tem regras de cobrança", 55, [](TNFe& n, auto&) { n.infNFe.setVersao(3.1), n.Cobr.Dup.New(); },
         "857", 0},
        {"NFC-e não tem regras de cobrança", 65, [](TNFe& n, auto&) { n.Cobr.Dup.New(); }, "857", 0},
    });
}

// Each entry allowed to fetch the XML is judged by itself and adds its own line when bad: 325 for
// a CPF, 323 for a CNPJ. An entry with no document falls under 325.
TEST(RegrasDeNegocio, AutorizadosAObterOXML) {
    teste::verificarCasos({
        {"dois CPFs errados", 55,
         [](TNFe& n, auto&) {
             n.autXML.New().CNPJCPF = u("12345678900");
             n.autXML.New().CNPJCPF = u("12345678909");
             // Eleven equal digits satisfy the CPF check-digit arithmetic, so refusing them takes
             // a separate test. With the first entry, whose digits should end in 09, that makes
             // two; the valid one between them adds none.
             n.autXML.New().CNPJCPF = u("111.111.111-11");
         },
         "325", 2},
        {"CNPJ errado entre válidos", 65,
         [](TNFe& n, auto&) {
             n.autXML.New().CNPJCPF = u("11444777000161");
             n.autXML.New().CNPJCPF = u("11444777000162");
             // A valid CNPJ with letters, which must not raise the count of 323 to two.
             n.autXML.New().CNPJCPF = u("12ABC34501DE35");
         },
         "323", 1},
        {"documento vazio", 55, [](TNFe& n, auto&) { n.autXML.New(); }, "325", 1},
    });
}

// The tables count codes, whereas this compares wording, down to the trailing space of 897 and 209
// and the item suffix of 777. One model breaks the six rules at once.
TEST(RegrasDeNegocio, MensagensExatas) {
    TNFe n;
    n.infNFe.setVersao(4.0);
    n.Ide.modelo = 65;
    n.Ide.finNFe = fnAjuste;
    n.Ide.xJust = u("x");
    n.Ide.idDest = doExterior;
    n.Ide.cNF = n.Ide.nNF = 1;
    auto& d = teste::novoItem(n);
    d.Prod.NCM = u("123");
    d.Prod.CFOP = u("5102");
    d.Prod.cEAN = u("SEM GTIN");
    d.Prod.cEANTrib = u("SEM GTIN");
    // The empty braces stand for a default ConfiguracaoRegras. After the split, contains() asks
    // for an equal line and not for a substring, so a message with extra words would fail.
    const QStringList linhas = RegrasDeNegocioQuebradas(n, {}, teste::kInicio, true).split(u("\r\n"));
    for (const char* esperada :
         {"897-Rejeição: Código numérico em formato inválido ", "209-Rejeição: IE do emitente inválida ",
          "556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal",
          "707-NFC-e para operação interestadual ou com o exterior",
          "715-Rejeição: Rejeição: NFC-e com finalidade inválida",
          "777-Rejeição: Obrigatória a informação do NCM completo [nItem: 1]"})
        EXPECT_TRUE(linhas.contains(u(esperada))) << esperada;

    // The same model turned the other way round: contingency without a justification must give
    // 557. The clear() is needed because xJust still holds the text that broke 556.
    n.Ide.tpEmis = teContingencia;
    n.Ide.xJust.clear();
    EXPECT_TRUE(RegrasDeNegocioQuebradas(n, {}, teste::kInicio, true)
                    .contains(u("\r\n557-A Justificativa de entrada em contingência deve ser informada\r\n")));
}

// Fixes the order in which rules report, which is not numeric: the version comes first, then the
// key and the header, the issuer, the recipient, the authorised documents and last the totals.
TEST(RegrasDeNegocio, OrdemDasRegras) {
    TNFe n;
    n.infNFe.setVersao(2.0);
    n.Ide.modelo = 55;
    n.Ide.cNF = n.Ide.nNF = 1;
    n.autXML.New();
    // With no items to support it, 0,01 in vNF is enough to break 610, the last code in the list.
    n.Total.ICMSTot.vNF = teste::centavos(1);
    // The false lets 502 into the text, so that its place in the order can be checked.
    const QString t = RegrasDeNegocioQuebradas(n, {}, teste::kInicio, false);
    QList<qsizetype> posicoes;
    for (const char* c : {"701-", "502-", "897-", "226-", "228-", "207-", "229-", "724-", "325-", "610-"})
        posicoes << t.indexOf(u(c));
    // Needed besides the sorting check: indexOf gives -1 for an absent code, and a -1 in first
    // place would still count as sorted.
    EXPECT_FALSE(posicoes.contains(-1)) << t.toStdString();
    EXPECT_TRUE(std::is_sorted(posicoes.begin(), posicoes.end())) << t.toStdString();
}

// Through the component: its settings, the note's text and the list's.
class RegrasDaNota : public ::testing::Test {
protected:
    // Adds a sample note to the component's list and adjusts it until no rule breaks, so a test
    // can spoil one thing and know the cause. Tests go on using the returned reference after
    // adding further notes, so they depend on Add() keeping earlier notes in place.
    NotaFiscal& notaLimpa() {
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        TNFe& n = nota.NFe();
        teste::notaCompleta(n, 2, 55);
        n.Emit.IE = u("110042490114");
        n.Dest.EnderDest.UF = u("SP");
        n.Dest.EnderDest.cMun = 3550308;
        // Built after the other fields are filled, because the key is derived from them. Changing
        // the state, date, CNPJ, series, number or code afterwards leaves it stale and breaks 502.
        n.infNFe.ID = u("NFe") +
                      GerarChaveAcesso(n.Ide.cUF, n.Ide.dEmi, n.Emit.CNPJCPF, n.Ide.serie, n.Ide.nNF, 1, n.Ide.cNF, 55);
        return nota;
    }
    // A minute after the sample note's emission.
    static DataHora inicio() { return DataHora(2019, 3, 15, 10, 1, 0); }
    // googletest builds a new fixture for each TEST_F, so notes and settings of one test do not
    // reach another.
    TDUVoNFe nfe;
};

// The baseline for the tests below: a note from notaLimpa passes both alone and through the list.
TEST_F(RegrasDaNota, NotaLimpaNaoDeixaTexto) {
    NotaFiscal& nota = notaLimpa();
    EXPECT_TRUE(nota.ValidarRegrasdeNegocios(inicio())) << nota.ErroRegrasdeNegocios().toStdString();
    EXPECT_EQ(nota.ErroRegrasdeNegocios(), QString());
    // Filled beforehand, so that the comparison with an empty string proves that the list call
    // clears it.
    QString erros = u("antes");
    EXPECT_TRUE(nfe.NotasFiscais().ValidarRegrasdeNegocios(erros, inicio()));
    EXPECT_EQ(erros, QString());
}

TEST_F(RegrasDaNota, TextoDaNotaEDaLista) {
    // This clean note is read again as NotasFiscais()[0]; it must end with no text and add nothing
    // to erros.
    notaLimpa();
    NotaFiscal& nota = notaLimpa();
    nota.NFe().Ide.nNF = 124;  // the key no longer matches
    NotaFiscal& outra = notaLimpa();
    // An empty IE breaks two rules, 229 as missing and 209 as invalid. The IE is not part of the
    // key, so 502 stays silent.
    outra.NFe().Emit.IE.clear();
    const QString esperado124 =
        u("Erro(s) nas Regras de negócios da nota: 124\r\n"
          "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos "
          "correspondentes\r\n");
    const QString esperado123 =
        u("Erro(s) nas Regras de negócios da nota: 123\r\n"
          "229-Rejeição: IE do emitente não informada\r\n"
          "209-Rejeição: IE do emitente inválida \r\n");
    QString erros;
    // One call on the list validates the three notes and leaves in each its own text, read back
    // below through nota and outra.
    EXPECT_FALSE(nfe.NotasFiscais().ValidarRegrasdeNegocios(erros, inicio()));
    EXPECT_EQ(nota.ErroRegrasdeNegocios(), esperado124);
    EXPECT_EQ(outra.ErroRegrasdeNegocios(), esperado123);
    EXPECT_EQ(nfe.NotasFiscais()[0].ErroRegrasdeNegocios(), QString());
    // A note's text already ends in \r\n and gets one more here, which leaves a blank line after
    // it. The order is that of insertion and not of the note number: 124 comes before 123.
    EXPECT_EQ(erros, esperado124 + u("\r\n") + esperado123 + u("\r\n"));

    // A new run overwrites the last one's text.
    outra.NFe().Emit.IE = u("110042490114");
    EXPECT_TRUE(outra.ValidarRegrasdeNegocios(inicio()));
    EXPECT_EQ(outra.ErroRegrasdeNegocios(), QString());
}

// The settings are changed after the note is built and before it is validated, and each change
// must cause its own code.
TEST_F(RegrasDaNota, LeAsConfiguracoesDoComponente) {
    NotaFiscal& nota = notaLimpa();
    auto& c = nfe.Configuracoes();
    // The note is of normal emission, so a component in SCAN gives 571. Below, production
    // disagrees with the sample's environment and gives 252, and UFCodigo 33 disagrees with the
    // issuer's municipality and gives 226.
    c.Geral.FormaEmissao = teSCAN;
    c.WebServices.Ambiente = taProducao;
    c.WebServices.UFCodigo = 33;
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios(inicio()));
    const QString& t = nota.ErroRegrasdeNegocios();
    EXPECT_EQ(teste::vezes(t, "226"), 1);
    EXPECT_EQ(teste::vezes(t, "571"), 1);
    EXPECT_EQ(teste::vezes(t, "252"), 1);
}

// With no argument the method takes the current time, so this test must not depend on the day it
// runs. Rule 228 fires whenever the clock is more than 30 days past the emission.
TEST_F(RegrasDaNota, SemRelogioInjetadoUsaOAtual) {
    NotaFiscal& nota = notaLimpa();
    // Issued in 2019: long before today's clock.
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
    EXPECT_EQ(teste::vezes(nota.ErroRegrasdeNegocios(), "228"), 1);
}
