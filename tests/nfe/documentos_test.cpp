/*
 * Checks CNPJ, CPF and GTIN validation with tables of good numbers and near misses. Formatted and
 * bare forms must give the same verdict, and the combined function must pick CPF or CNPJ from the
 * length of what it receives.
 */
#include "nfe/documentos.h"

#include <gtest/gtest.h>

using namespace nfe;

TEST(Documentos, CnpjNumericoEAlfanumerico) {
    // Letters count as their character code minus 48, so A is 17. For 12ABC34501DE the weighted
    // sum is 459, remainder 8 modulo 11, and the first check digit is 3. Lower case is refused,
    // and so are spaces as separators.
    const struct {
        const char* cnpj;
        bool valido;
    } casos[] = {{"11.222.333/0001-81", true}, {"11222333000181", true},  {"11222333000182", false},
                 {"12.ABC.345/01DE-35", true}, {"12ABC34501DE35", true},  {"12ABC34501DE36", false},
                 {"12abc34501de35", false},    {"1122233300018", false},  {"", false},
                 {"11 222 333 0001 81", false}, {"112223330001AB", false}};
    for (const auto& c : casos)
        EXPECT_EQ(CNPJValido(QString::fromUtf8(c.cnpj)), c.valido) << c.cnpj;
}

TEST(Documentos, CpfEEscolhaPeloTamanho) {
    EXPECT_TRUE(CPFValido(u"12345678909"_qs));
    EXPECT_TRUE(CPFValido(u"123.456.789-09"_qs));
    EXPECT_FALSE(CPFValido(u"12345678908"_qs));
    EXPECT_FALSE(CPFValido(u"1234567890"_qs));
    EXPECT_TRUE(CNPJouCPFValido(u"123.456.789-09"_qs));
    EXPECT_TRUE(CNPJouCPFValido(u"11.222.333/0001-81"_qs));
    EXPECT_TRUE(CNPJouCPFValido(u"12.ABC.345/01DE-35"_qs));
    EXPECT_FALSE(CNPJouCPFValido(u"112223330001"_qs));  // twelve digits: a CNPJ, and a short one
}

TEST(Documentos, Gtin) {
    // The prefix verdict is false whenever the number itself is invalid, and can be false alone:
    // 1400000000007 has a correct check digit but an unaccepted prefix.
    const struct {
        const char* gtin;
        bool valido;
        bool prefixo;
    } casos[] = {
        {"7891000315507", true, true},   {"7891000315508", false, false}, {"12345", false, false},
        {"96385074", true, true},        {"036000291452", true, true},    {"17891000315504", true, true},
        {"789.100.031-5507", true, true}, {" 7891000315507 ", true, true}, {"1400000000007", true, false},
        {"9760000000004", true, false},  {"0000000000000", true, false},  {"2000000000008", true, true},
        {"789100031550X", false, false}, {"SEM GTIN", false, false},      {"", false, false},
        {"789100031550", false, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(GTINValido(QString::fromUtf8(c.gtin)), c.valido) << c.gtin;
        EXPECT_EQ(PrefixoGTINValido(QString::fromUtf8(c.gtin)), c.prefixo) << c.gtin;
    }
}
