/*
 * Feeds fixed codes to the validators and lookups and compares the exact answers, with accepted
 * values next to near misses that differ in a digit or in length. The state lookups are used again
 * on the municipality table, where the two leading digits of a row must lead to its own state. The
 * last test searches that table by code and by name.
 */
#include "nfe/codigos.h"
#include "nfe/municipios.h"
#include "nfe/uf.h"

#include <gtest/gtest.h>

using namespace nfe;

TEST(Estados, CodigosESiglas) {
    EXPECT_EQ(SiglaUFDoCodigo(35), u"SP");
    EXPECT_EQ(SiglaUFDoCodigo(91), u"DF");
    EXPECT_EQ(SiglaUFDoCodigo(90), u"DF");
    EXPECT_EQ(SiglaUFDoCodigo(99), u"");
    // EX is a valid abbreviation without a numeric code, so its 0 is the same answer an unknown
    // abbreviation gets, and only UFValida tells them apart.
    EXPECT_EQ(CodigoUFDaSigla(u"EX"_qs), 0);
    EXPECT_EQ(CodigoUFDaSigla(u"DF"_qs), 53);
    EXPECT_EQ(CodigoUFDaSigla(u"sp"_qs), 0);
    EXPECT_TRUE(UFValida(u"EX"_qs));
    EXPECT_FALSE(UFValida(u"ex"_qs));
    EXPECT_FALSE(UFValida(u""_qs));
    EXPECT_TRUE(CodigoUFValido(90));
    EXPECT_FALSE(CodigoUFValido(0));
    EXPECT_EQ(UFDoCodigoIBGE(53), u"DF");
    EXPECT_EQ(UFDoCodigoIBGE(91), u"");
    int validos = 0;
    for (int c = 0; c < 100; ++c)
        if (CodigoUFValido(c)) {
            ++validos;
            EXPECT_TRUE(UFValida(SiglaUFDoCodigo(c))) << c;
            // Codes 90 and 91 also mean DF, whose abbreviation maps back to 53, so the return trip
            // holds only below 90. The 27 IBGE codes and these two make the 29 counted.
            if (c < 90) {
                EXPECT_EQ(CodigoUFDaSigla(SiglaUFDoCodigo(c)), c);
            }
        }
    EXPECT_EQ(validos, 29);
}

TEST(CodigosDaNota, MesPaisServicoEModelo) {
    EXPECT_TRUE(ValidarAAMM(u"1903"_qs));
    EXPECT_TRUE(ValidarAAMM(u"0012"_qs));
    EXPECT_FALSE(ValidarAAMM(u"1913"_qs));
    EXPECT_FALSE(ValidarAAMM(u"1900"_qs));
    EXPECT_FALSE(ValidarAAMM(u"190"_qs));
    EXPECT_FALSE(ValidarAAMM(u"19a3"_qs));

    // The last digit is a modulo 11 check with weights 4, 3, 2: 1058 gives 4 + 0 + 10 = 14,
    // remainder 3, digit 8. A wrong digit returns -1; a right digit on a code that is not
    // accepted, such as 1236, returns 0.
    EXPECT_EQ(ValidarCodigoPais(1058), 1);
    EXPECT_EQ(ValidarCodigoPais(132), 1);
    EXPECT_EQ(ValidarCodigoPais(6653), 1);
    EXPECT_EQ(ValidarCodigoPais(1236), 0);
    EXPECT_EQ(ValidarCodigoPais(1234), -1);
    EXPECT_EQ(ValidarCodigoPais(1121), -1);
    EXPECT_EQ(ValidarCodigoPais(1120), 0);   // remainder 0 with check digit 0
    EXPECT_EQ(ValidarCodigoPais(11058), 1);  // the last four digits count

    EXPECT_TRUE(ValidarCodigoListaServico(1401));
    EXPECT_TRUE(ValidarCodigoListaServico(101));
    EXPECT_TRUE(ValidarCodigoListaServico(4001));
    EXPECT_FALSE(ValidarCodigoListaServico(1707));
    EXPECT_FALSE(ValidarCodigoListaServico(714));

    EXPECT_TRUE(ValidarModeloNFRef(1, 3.10));
    EXPECT_FALSE(ValidarModeloNFRef(2, 3.10));
    EXPECT_TRUE(ValidarModeloNFRef(2, 4.00));
    EXPECT_FALSE(ValidarModeloNFRef(4, 4.00));
}

TEST(CodigosDaNota, Municipio) {
    // Doubling every second of the first six digits and adding the digits of the products, 3550308
    // gives 3 + 1 + 5 + 0 + 3 + 0 = 12, so 8 completes 20. 2201919 and 2201988 fail that sum and
    // are accepted as exceptions.
    const struct {
        int codigo;
        bool valido;
    } casos[] = {{3550308, true}, {3304557, true}, {3550309, false}, {2201919, true}, {2201918, false},
                 {2201988, true}, {9999999, true}, {9950308, false}, {3500002, false}, {355030, false},
                 {35503080, false}, {9000000, false}, {0, false}};
    for (const auto& c : casos)
        EXPECT_EQ(ValidarCodigoMunicipio(c.codigo), c.valido) << c.codigo;
}

TEST(CodigosDaNota, Suframa) {
    EXPECT_TRUE(ISUFValida(u"10.0000.105"_qs));
    EXPECT_FALSE(ISUFValida(u"100000106"_qs));
    EXPECT_FALSE(ISUFValida(u"10000010"_qs));
}

TEST(TabelaMunicipios, TodosPassamNaVerificacaoEAchamSeuEstado) {
    const auto& tabela = TabelaMunicipios();
    ASSERT_EQ(tabela.size(), 5571);
    for (const auto& m : tabela) {
        ASSERT_TRUE(ValidarCodigoMunicipio(m.codigo)) << m.codigo;
        ASSERT_EQ(SiglaUFDoCodigo(m.codigo / 100000), m.uf) << m.codigo;
    }
}

TEST(TabelaMunicipios, BuscaPorCodigoEPorNome) {
    const Municipio* sp = MunicipioDoCodigo(3550308);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->nome, u"São Paulo");
    EXPECT_EQ(sp->uf, u"SP");
    EXPECT_EQ(MunicipioDoCodigo(3550309), nullptr);
    // Case, accents and outer spaces are ignored, but the whole name must match within the given
    // state; 0 means not found.
    EXPECT_EQ(CodigoDoMunicipio(u"sao paulo"_qs, u"SP"_qs), 3550308);
    EXPECT_EQ(CodigoDoMunicipio(QString::fromUtf8("  SÃO PAULO "), u"SP"_qs), 3550308);
    EXPECT_EQ(CodigoDoMunicipio(u"Sao"_qs, u"SP"_qs), 0);
    EXPECT_EQ(CodigoDoMunicipio(u"Sao Paulo"_qs, u"RJ"_qs), 0);
    EXPECT_EQ(CodigoDoMunicipio(u""_qs, u"SP"_qs), 0);
    EXPECT_EQ(CodigoDoMunicipio(u"Alta Floresta D'Oeste"_qs, u"RO"_qs), 1100015);
}
