/*
 * Checks the note model on values built in memory: the defaults of a fresh TNFe, how its version
 * becomes text, how deep Assign copies, how collections treat their indexes, and how a fuel code
 * becomes a description. Each test builds its own objects, so no state is shared and the tests may
 * run in any order. u() turns the UTF-8 literals into QString for the comparisons.
 */
#include "nfe/modelo.h"
#include "apoio.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace nfe;

namespace {
QString u(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

TEST(ModeloNFe, VersaoEPadroes) {
    TNFe n;
    EXPECT_EQ(n.infNFe.Versao(), 2.0);
    EXPECT_EQ(n.infNFe.VersaoStr(), u("versao=\"2.00\""));
    n.infNFe.setVersao(4);
    EXPECT_EQ(n.infNFe.VersaoStr(), u("versao=\"4.00\""));
    n.infNFe.setVersao(3.1);
    EXPECT_EQ(n.infNFe.VersaoStr(), u("versao=\"3.10\""));
    // 3.1 has no exact binary form, so code that branches on the version can compare the whole
    // number 310 instead of the double.
    EXPECT_EQ(n.infNFe.VersaoCentesimos(), 310);

    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(n.Emit.EnderEmit.xPais, u("BRASIL"));
    EXPECT_EQ(n.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(n.Dest.EnderDest.xPais, u("BRASIL"));
    EXPECT_EQ(n.Emit.CRT, crtRegimeNormal);
    EXPECT_TRUE(n.pag.vTroco.ehZero());
    EXPECT_EQ(n.pag.Count(), 0);
    EXPECT_EQ(n.pag.Add().indPag, ipNenhum);

    TDetCollectionItem& item = n.Det.Add();
    EXPECT_EQ(item.Prod.indEscala, ieNenhum);
    EXPECT_TRUE(item.Prod.comb.CIDE.vCIDE.ehZero());
    EXPECT_EQ(item.Imposto.PIS.CST, pis01);
    EXPECT_EQ(item.Imposto.COFINS.CST, cof01);
    EXPECT_EQ(n.Transp.Vol.Add().Lacres.Count(), 0);

    // r1 is written after the second Add(), so growing the collection must leave references to
    // earlier items valid.
    TNFrefCollectionItem& r1 = n.Ide.NFref.Add();
    TNFrefCollectionItem& r2 = n.Ide.NFref.Add();
    r1.RefNF.nNF = 1;
    r2.RefNFP.nNF = 2;
    EXPECT_EQ(n.Ide.NFref[0].RefNF.nNF, 1);
    EXPECT_EQ(n.Ide.NFref[1].RefNFP.nNF, 2);
    EXPECT_EQ(n.Ide.NFref[1].RefNF.nNF, 0);
}

TEST(ModeloNFe, CopiaProfundaSobreviveAOriginal) {
    auto a = std::make_unique<TNFe>();
    a->infNFe.ID = u("NFe1");
    a->Det.Add().Prod.xProd = u("Parafuso");
    a->Det[0].Prod.DI.Add().adi.Add().nDraw = u("D1");
    auto& ref = a->Ide.NFref.Add();
    ref.RefNF.CNPJ = u("11222333000181");
    ref.RefNFP.IE = u("ISENTO");
    ref.RefECF.nCOO = u("123");
    a->autXML.Add().CNPJCPF = u("12345678909");
    a->signature.DigestValue = u("dig");
    a->procNFe.nProt = u("135");
    a->pag.vTroco = Moeda::deDecimilesimos(15000);
    a->pag.Add().vPag = Moeda::deDecimilesimos(10000);
    a->Transp.Vol.Add().Lacres.Add().nLacre = u("L1");

    TNFe b;
    // Set before Assign to show that this field stays with the target, while DigestValue in the
    // same signature is taken from the source.
    b.signature.Gerador.ArquivoFormatoXML = u("saida de b");
    b.Assign(*a);
    // The source is destroyed before the checks, so a copy that still pointed into it would show
    // up here.
    a.reset();
    EXPECT_EQ(b.infNFe.ID, u("NFe1"));
    EXPECT_EQ(b.infNFe.VersaoStr(), u("versao=\"2.00\""));
    EXPECT_EQ(b.Det[0].Prod.xProd, u("Parafuso"));
    EXPECT_EQ(b.Det[0].Prod.DI[0].adi[0].nDraw, u("D1"));
    EXPECT_EQ(b.Ide.NFref[0].RefNF.CNPJ, u("11222333000181"));
    EXPECT_EQ(b.Ide.NFref[0].RefNFP.IE, u("ISENTO"));
    EXPECT_EQ(b.Ide.NFref[0].RefECF.nCOO, u("123"));
    EXPECT_EQ(b.autXML[0].CNPJCPF, u("12345678909"));
    EXPECT_EQ(b.signature.DigestValue, u("dig"));
    EXPECT_EQ(b.signature.Gerador.ArquivoFormatoXML, u("saida de b"));
    EXPECT_EQ(b.procNFe.nProt, u("135"));
    EXPECT_EQ(b.pag.vTroco, Moeda::deDecimilesimos(15000));
    EXPECT_EQ(b.pag[0].vPag, Moeda::deDecimilesimos(10000));
    EXPECT_EQ(b.Transp.Vol[0].Lacres[0].nLacre, u("L1"));

    TNFe c;
    c.Assign(b);
    // Changing and growing c must leave b as it was: one item, still named Parafuso.
    c.Det[0].Prod.xProd = u("Prego");
    c.Det.Add();
    EXPECT_EQ(b.Det[0].Prod.xProd, u("Parafuso"));
    EXPECT_EQ(b.Det.Count(), 1);
}

TEST(ModeloNFe, ColecoesForaDosLimitesLevantamExcecao) {
    TNFe n;
    EXPECT_THROW(n.Det.Items(0), std::out_of_range);
    n.Det.Add();
    EXPECT_NO_THROW(n.Det.Items(0));
    EXPECT_THROW(n.Det.Items(1), std::out_of_range);
    EXPECT_THROW(n.Det.Items(-1), std::out_of_range);
    // SetItem replaces and does not grow the list: with one item, index 3 is refused just as the
    // reads at 1 and -1 are.
    EXPECT_THROW(n.Det.SetItem(3, TDetCollectionItem()), std::out_of_range);
    TDetCollectionItem novo;
    novo.infAdProd = u("x");
    n.Det.SetItem(0, novo);
    EXPECT_EQ(n.Det[0].infAdProd, u("x"));
    n.Det.Clear();
    EXPECT_EQ(n.Det.Count(), 0);
}

TEST(ModeloNFe, DescricaoDoCombustivel) {
    const struct {
        const char* tpComb;
        const char* texto;
    } casos[] = {{"02", "02 - GASOLINA"}, {"1", "01 - ALCOOL"}, {"18", "18 - GASOLINA/ELETRICO"}, {"99", "99"}, {"X", "X"}};
    TveicProd v;
    for (const auto& c : casos) {
        // "1" is padded to "01" and then described, while 99 and X, which have no description,
        // come back as given.
        v.tpComb = u(c.tpComb);
        EXPECT_EQ(v.CombDescricao(), u(c.texto));
    }
}
