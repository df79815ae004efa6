/*
 * Checks how an invoice's duplicates become printed sheets: first the text of each field, then the
 * pages the sheets are laid out on. Two tests share the invoice, issuer and customer built at the
 * top and pass them through folhasDuplicataNota. The second gives the result to
 * documentoDuplicatasNota twice, before and after a template exists below the application
 * directory, which it points at a temporary folder for the purpose.
 */
#include "financeiro/extenso.h"
#include "fiscal/duplicata_nota.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::Moeda;

// The amounts 660 and 440 add up to the total of 1100, and the due dates fall 60 and 30 days after
// 10 January. All three amounts differ, so a sheet that mixed up the invoice's value with the
// duplicate's would be noticed.
fiscal::NotaSaida notaComDuplicatas() {
    fiscal::NotaSaida n;
    n.codigo = QStringLiteral("000077");
    n.numero = QStringLiteral("000123");
    n.data = QDate(2025, 1, 10);
    n.totalNota = Moeda::deDouble(1100);
    // given out of order: the sheets follow the documents
    n.duplicatas = {
        {QStringLiteral("02"), QDate(2025, 3, 11), QStringLiteral("000123/2"), Moeda::deDouble(660)},
        {QStringLiteral("01"), QDate(2025, 2, 9), QStringLiteral("000123/1"), Moeda::deDouble(440)},
    };
    return n;
}

core::Emitente emitente() {
    core::Emitente e;
    e.nome = QStringLiteral("COMERCIAL EXEMPLO LTDA");
    e.fantasia = QStringLiteral("LOJA EXEMPLO");
    e.endereco = QStringLiteral("RUA DO COMERCIO, 100");
    e.bairro = QStringLiteral("CENTRO");
    e.cidade = QStringLiteral("MACEIO");
    e.uf = QStringLiteral("AL");
    e.cep = QStringLiteral("57000-000");
    e.telefone = QStringLiteral("8233334444");
    e.cnpj = QStringLiteral("11.222.333/0001-81");
    e.ie = QStringLiteral("240000001");
    return e;
}

// The customer's city differs from the issuer's, which lets the test tell that sacado_praca is
// filled from the issuer (MACEIO/AL) and sacado_municipio from the customer. CPF and RG are
// expected in sacado_cnpj and sacado_ie.
financeiro::SacadoDuplicata sacado() {
    financeiro::SacadoDuplicata s;
    s.NOME = QStringLiteral("JOÃO DA SILVA");
    s.ENDERECO = QStringLiteral("RUA A 10");
    s.BAIRRO = QStringLiteral("FAROL");
    s.CIDADE = QStringLiteral("ARAPIRACA");
    s.UF = QStringLiteral("AL");
    s.CEP = QStringLiteral("57300-000");
    s.CPF = QStringLiteral("123.456.789-09");
    s.RG = QStringLiteral("998877");
    return s;
}

// The bar keeps the operations apart, so a searched text has to lie within a single one to be
// found. The page index counts from 0 and isn't checked here; callers assert the page count first.
QString textoDaPagina(const platform::Documento& d, int pagina) {
    QStringList t;
    for (const platform::Operacao& op : d.paginas[size_t(pagina)])
        t << op.texto;
    return t.join(QLatin1Char('|'));
}

// Every field of the sheet as the invoice fills it; the sheets come sorted by
// the duplicate's document.
TEST(DuplicataNota, FolhasComOsCamposDaNotaEDoCliente) {
    const auto folhas = fiscal::folhasDuplicataNota(emitente(), sacado(), notaComDuplicatas());
    ASSERT_EQ(folhas.size(), 2u);
    const financeiro::FolhaDuplicata& f = folhas[0];
    // Expected texts are UTF-8 literals, hence fromUtf8 in the loop for names such as JOÃO. The
    // three empty ones at the end are fields that must stay blank on a sheet made from an invoice.
    const std::pair<QString, const char*> campos[] = {
        {f.emitente_fantasia, "LOJA EXEMPLO"},
        {f.emitente_razao, "COMERCIAL EXEMPLO LTDA"},
        {f.emitente_telefone, "Fone: 8233334444"},
        {f.emitente_endereco, "RUA DO COMERCIO, 100 - CENTRO - MACEIO/AL - 57000-000"},
        {f.emitente_cnpj, "11.222.333/0001-81"},
        {f.emitente_ie, "240000001"},
        {f.fatura_numero, "000123"},
        {f.fatura_valor, "1.100,00"},
        {f.data_emissao, "10/01/2025"},
        {f.duplicata_numero, "000123/1"},
        {f.duplicata_valor, "440,00"},
        {f.data_vencimento, "09/02/2025"},
        {f.sacado_nome, "JOÃO DA SILVA"},
        {f.sacado_endereco, "RUA A 10 FAROL"},
        {f.sacado_municipio, "ARAPIRACA"},
        {f.sacado_uf, "AL"},
        {f.sacado_cep, "57300-000"},
        {f.sacado_praca, "MACEIO/AL"},
        {f.sacado_cnpj, "123.456.789-09"},
        {f.sacado_ie, "998877"},
        {f.emitente_slogan, ""},
        {f.desconto, ""},
        {f.notas_ficais, ""},
    };
    for (const auto& [valor, esperado] : campos)
        EXPECT_EQ(valor, QString::fromUtf8(esperado));
    EXPECT_EQ(f.extenso, financeiro::ValorPorExtenso(Moeda::deDouble(440)).toUpper());
    // The comparison above uses the same conversion function on its expected side; this literal
    // also catches a mistake in that function.
    EXPECT_TRUE(f.extenso.startsWith(QStringLiteral("QUATROCENTOS E QUARENTA REAIS")));
    EXPECT_EQ(folhas[1].duplicata_numero, QStringLiteral("000123/2"));
    EXPECT_EQ(folhas[1].duplicata_valor, QStringLiteral("660,00"));
    EXPECT_EQ(folhas[1].data_vencimento, QStringLiteral("11/03/2025"));
}

// With the template the sheets go three to an A4 page; without it the four
// built-in copies follow each other, each sheet on a page of its own: the
// company's copy on A4, the other three on 210 × 140 mm.
TEST(DuplicataNota, ModeloOuAsQuatroViasProprias) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    const auto folhas = fiscal::folhasDuplicataNota(emitente(), sacado(), notaComDuplicatas());
    const QString antes = platform::sDiretorioAplicacao();
    QTemporaryDir pasta;
    platform::definirDiretorioAplicacao(pasta.path());

    const platform::Documento proprio = fiscal::documentoDuplicatasNota(c, folhas);
    ASSERT_EQ(proprio.paginas.size(), 8u);
    const char* vias[] = {"VIA 1 - EMPRESA", "VIA 2 - CLIENTE", "VIA 3 - CONTABILIDADE/FATURAMENTO",
                          "VIA 4 - CONTABILIDADE/RECEBIMENTO"};
    // Pages are grouped by copy, then by sheet: p / 2 picks the copy and p % 2 the sheet. Page 5,
    // for example, is copy 3 of 000123/2, on 210 × 140 mm.
    for (int p = 0; p < 8; ++p) {
        const QString texto = textoDaPagina(proprio, p);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(vias[p / 2]))) << p;
        EXPECT_TRUE(texto.contains(p % 2 ? QStringLiteral("000123/2") : QStringLiteral("000123/1"))) << p;
        EXPECT_TRUE(texto.contains(QStringLiteral("NOME DO SACADO: JOÃO DA SILVA"))) << p;
        EXPECT_EQ(proprio.tamanho(p), p < 2 ? QSizeF(210, 297) : QSizeF(210, 140)) << p;
    }
    EXPECT_TRUE(textoDaPagina(proprio, 0).contains(QStringLiteral("RG/INSC.ESTADUAL: 998877")));

    // QFile::copy doesn't create directories, so rel has to exist first. The source tree is found
    // through OMBRISA_FONTES, which must be set for this half of the test.
    QDir(pasta.path()).mkpath(QStringLiteral("rel"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/f000150.xml"),
                            pasta.path() + QStringLiteral("/rel/f000150.xml")));
    const platform::Documento modelo = fiscal::documentoDuplicatasNota(c, folhas);
    platform::definirDiretorioAplicacao(antes);
    // Two sheets fit on one page of three. The missing VIA 1 heading shows that the template
    // replaced the built-in copies.
    ASSERT_EQ(modelo.paginas.size(), 1u);
    EXPECT_TRUE(textoDaPagina(modelo, 0).contains(QStringLiteral("000123/2")));
    EXPECT_FALSE(textoDaPagina(modelo, 0).contains(QStringLiteral("VIA 1")));
}

}  // namespace
