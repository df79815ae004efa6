/*
 * Checks the search window's logic without the window: a definition names the table, columns,
 * order and return slots, a search fills a table model, and the chosen row is copied into the
 * return slots of the module. The fixture adds four companies to the one the test database already
 * holds, picked for their apostrophe, percent sign, accent, mixed case and missing city. Expected
 * lists therefore hold five names when everything matches. The searches run on an explicit
 * transaction, which also feeds the blocks a long list reads later.
 */
#include "core/localizar.h"
#include "core/modulo.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Referencia;

// Builds the definition the tests share. ordemTudo decides what a blank search does: empty, it
// lists nothing; set, it lists every row in that order.
core::DefinicaoBusca empresas(const QString& ordemTudo) {
    core::DefinicaoBusca d;
    d.lista = {QStringLiteral("c000004"),
               {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), {}},
                {QStringLiteral("FILIAL"), QStringLiteral("NOME DA EMPRESA"), {}},
                {QStringLiteral("CIDADE"), {}, {}},
                {QStringLiteral("UF"), {}, {}}}};
    d.opcoes = {{QStringLiteral("FILIAL"), QStringLiteral("FILIAL")},
                {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")}};
    d.ordemTudo = ordemTudo;
    d.colunaPreset = QStringLiteral("FILIAL");
    // One entry per return slot, in slot order; the third joins two columns into one text.
    d.retornos = {
        {QStringLiteral("CODIGO")}, {QStringLiteral("FILIAL")}, {QStringLiteral("CIDADE"), QStringLiteral("UF")}};
    // Slot numbers count from 1: closing with Esc clears the first and third and leaves the
    // second.
    d.limpaAoFechar = {1, 3};
    return d;
}

class Localizar : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        const char* filiais[][3] = {{"000002", "SILVA & FILHOS", "SANTOS"},
                                    {"000003", "O'BRIEN COMERCIO", "CAMPINAS"},
                                    {"000004", "100% PEÇAS", nullptr},
                                    {"000005", "Alfa Silva", "SOROCABA"}};
        // The values go in as parameters, so O'BRIEN needs no escaping and the null city is stored
        // as a true null.
        for (auto& f : filiais) {
            db::Consulta q(conexao, QStringLiteral("insert into c000004 (CODIGO, FILIAL, CIDADE, UF) "
                                                   "values (:c, :f, :cidade, 'SP')"));
            q.param(QStringLiteral("c"), QString::fromUtf8(f[0]))
                .param(QStringLiteral("f"), QString::fromUtf8(f[1]))
                .param(QStringLiteral("cidade"), f[2] ? QVariant(QString::fromUtf8(f[2])) : QVariant());
            q.executar();
        }
        conexao.confirmar();
    }

    QStringList filiais(const db::ModeloTabela& m) {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, QStringLiteral("FILIAL")).toString();
        return r;
    }
};

TEST_F(Localizar, PesquisaPorInicioOuParteComOTextoComoParametro) {
    const core::DefinicaoBusca def = empresas({});
    struct Caso {
        const char* coluna;
        Referencia ref;
        const char* texto;
        QStringList esperado;
    } casos[] = {
        {"FILIAL", Referencia::Inicio, "SIL", {"SILVA & FILHOS"}},
        {"FILIAL", Referencia::Inicio, "sil", {"SILVA & FILHOS"}},
        {"FILIAL", Referencia::Parte, "SIL", {"Alfa Silva", "SILVA & FILHOS"}},
        {"FILIAL", Referencia::Inicio, "O'B", {"O'BRIEN COMERCIO"}},
        {"FILIAL", Referencia::Parte, "' or ''='", {}},
        {"FILIAL", Referencia::Parte, "0%", {"100% PEÇAS"}},
        {"FILIAL", Referencia::Parte, "%", {"100% PEÇAS"}},
        {"FILIAL", Referencia::Inicio, "_", {}},
        {"FILIAL", Referencia::Parte, "peç", {"100% PEÇAS"}},
        {"FILIAL", Referencia::Parte, "PECAS", {"100% PEÇAS"}},
        {"CODIGO",
         Referencia::Inicio,
         "00000",
         {"EMPRESA", "SILVA & FILHOS", "O'BRIEN COMERCIO", "100% PEÇAS", "Alfa Silva"}},
        {"CODIGO", Referencia::Parte, "3", {"O'BRIEN COMERCIO"}},
    };
    for (const Caso& c : casos) {
        db::ModeloTabela m;
        core::pesquisar(conexao, def, QString::fromLatin1(c.coluna), c.ref, QString::fromUtf8(c.texto), m);
        EXPECT_EQ(filiais(m), c.esperado) << c.coluna << " " << c.texto;
    }
}

// A search that matches most of a large table shows its first block at once
// and reads the rest as the grid scrolls; a prefix search comes in the order
// of the upper-case index, whatever the stored case.
TEST_F(Localizar, GradeLeAosPoucosNaOrdemDoIndice) {
    // Names alternate between "LOJA 000" and "Loja 001". The zero padding makes text order equal
    // to number order.
    db::Consulta ins(conexao, QStringLiteral("insert into c000004 (CODIGO, FILIAL) values (:c, :f)"));
    for (int i = 0; i < 250; ++i) {
        ins.param(QStringLiteral("c"), QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')))
            .param(QStringLiteral("f"), (i % 2 ? QStringLiteral("Loja %1") : QStringLiteral("LOJA %1"))
                                            .arg(i, 3, 10, QLatin1Char('0')));
        ins.executar();
    }
    conexao.confirmar();

    db::ModeloTabela m;
    core::pesquisar(conexao, empresas({}), QStringLiteral("FILIAL"), Referencia::Inicio, QStringLiteral("loja"), m);
    // The first block is all the search itself reads; the rest comes through fetchMore.
    EXPECT_EQ(m.rowCount(), core::kLinhasPorBloco);
    ASSERT_TRUE(m.canFetchMore());
    while (m.canFetchMore())
        m.fetchMore();
    const QStringList lidas = filiais(m);
    ASSERT_EQ(lidas.size(), 250);
    // mid(5) skips "Loja ", so "Loja 007" gives 7 and must stand at position 7. An order that told
    // case apart would put all the even numbers before the odd ones.
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(lidas[i].mid(5).toInt(), i) << lidas[i].toStdString();

    // the list ends where it stands when its transaction goes away
    core::pesquisar(conexao, empresas({}), QStringLiteral("FILIAL"), Referencia::Parte, QStringLiteral("OJA"), m);
    EXPECT_EQ(m.rowCount(), core::kLinhasPorBloco);
    // Ends the transaction the list was reading from. The loop must still finish and the rows
    // already shown must stay; how many more arrive is left open, hence "at least one block".
    conexao.confirmar();
    while (m.canFetchMore())
        m.fetchMore();
    EXPECT_GE(m.rowCount(), core::kLinhasPorBloco);
}

TEST_F(Localizar, ListasSemTextoSaoVaziasOuTodasConformeALookup) {
    db::ModeloTabela m;
    core::abrirListaInicial(conexao, empresas({}), m);
    EXPECT_EQ(m.rowCount(), 0);
    // An empty list still carries its columns, so the grid has headings.
    EXPECT_EQ(m.nomesColunas(), (QStringList{"CODIGO", "FILIAL", "CIDADE", "UF"}));
    core::pesquisar(conexao, empresas({}), QStringLiteral("FILIAL"), Referencia::Parte, {}, m);
    EXPECT_EQ(m.rowCount(), 0);

    const QStringList todas{"100% PEÇAS", "Alfa Silva", "EMPRESA", "O'BRIEN COMERCIO", "SILVA & FILHOS"};
    core::abrirListaInicial(conexao, empresas(QStringLiteral("FILIAL")), m);
    EXPECT_EQ(filiais(m), todas);
    // A blank text searches CODIGO here, yet the rows come ordered by FILIAL: the order of the
    // full list wins over the column chosen.
    core::pesquisar(conexao, empresas(QStringLiteral("FILIAL")), QStringLiteral("CODIGO"), Referencia::Inicio, {}, m);
    EXPECT_EQ(filiais(m), todas);

    // The preset text goes to the definition's preset column, FILIAL, without the caller naming
    // it.
    core::abrirPreset(conexao, empresas({}), QStringLiteral("alf"), m);
    EXPECT_EQ(filiais(m), QStringList{"Alfa Silva"});
}

TEST_F(Localizar, ComandoQueFalhaDeixaAGradeVazia) {
    core::DefinicaoBusca def = empresas({});
    db::ModeloTabela m;
    core::pesquisar(conexao, def, QStringLiteral("FILIAL"), Referencia::Parte, QStringLiteral("A"), m);
    // Rows must be there first, so that the empty grid below is the work of the failing search.
    ASSERT_GT(m.rowCount(), 0);
    // The unknown column makes the statement fail; the call does not throw, it clears the old
    // rows.
    core::pesquisar(conexao, def, QStringLiteral("NAO_EXISTE"), Referencia::Parte, QStringLiteral("A"), m);
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(Localizar, RetornosDaLinhaEscolhidaELimpezaDoEsc) {
    const core::DefinicaoBusca def = empresas({});
    db::ModeloTabela m;
    core::pesquisar(conexao, def, QStringLiteral("CODIGO"), Referencia::Inicio, QStringLiteral("00000"), m);
    core::Tfrmmodulo modulo;
    modulo.vretorno4 = QStringLiteral("fica");
    // Rows come in code order after EMPRESA, so row 1 is 000002. The definition has three entries,
    // so the fourth slot keeps "fica". City and state are joined by two spaces.
    core::escreverRetornos(modulo, def, m, 1);
    EXPECT_EQ(modulo.vretorno1, QStringLiteral("000002"));
    EXPECT_EQ(modulo.vretorno2, QStringLiteral("SILVA & FILHOS"));
    EXPECT_EQ(modulo.vretorno3, QStringLiteral("SANTOS  SP"));
    EXPECT_EQ(modulo.vretorno4, QStringLiteral("fica"));
    core::escreverRetornos(modulo, def, m, 3);
    EXPECT_EQ(modulo.vretorno3, QStringLiteral("  SP"));  // a null column reads as empty

    core::limparRetornos(modulo, def);
    EXPECT_TRUE(modulo.vretorno1.isEmpty());
    // Slot 2 is not in the list to clear and keeps the name from row 3.
    EXPECT_EQ(modulo.vretorno2, QStringLiteral("100% PEÇAS"));
    EXPECT_TRUE(modulo.vretorno3.isEmpty());

    core::escreverRetornos(modulo, def, m, -1);  // no row: the slots are written empty
    EXPECT_TRUE(modulo.vretorno2.isEmpty());
    // An invalid row gives an empty result, so test it before dereferencing.
    EXPECT_FALSE(core::linhaModelo(m, -1));
    EXPECT_EQ(core::linhaModelo(m, 0)->value(QStringLiteral("FILIAL")).toString(), QStringLiteral("EMPRESA"));
}

TEST_F(Localizar, ListaDoSeletorELocalizacaoParcialComCaixa) {
    core::DefinicaoLista def{{QStringLiteral("c000004"),
                              {{QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
                               {QStringLiteral("FILIAL"), QStringLiteral("Filial"), {}}}},
                             QStringLiteral("FILIAL"),
                             QStringLiteral("CODIGO")};
    db::ModeloTabela m;
    core::abrirLista(conexao, def, m);
    ASSERT_EQ(m.rowCount(), 5);
    struct Caso {
        const char* texto;
        // The rows stand in code order: 0 EMPRESA, 1 SILVA, 2 O'BRIEN, 3 PEÇAS, 4 Alfa. The first
        // name starting with the text wins, and -1 means none. Unlike the search, case counts
        // ("Al" gives 4, "AL" gives -1), while accents still do not. Empty text matches the first
        // row.
        int linha;
    } casos[] = {{"", 0},  {"O'", 2},        {"1", 3},  {"Al", 4},         {"AL", -1},
                 {"SILVA &", 1}, {"X", -1}, {"100% PECAS", 3}, {"100% PEÇAS", 3}, {"100% pecas", -1}};
    for (const Caso& c : casos)
        EXPECT_EQ(core::localizarParcial(m, QStringLiteral("FILIAL"), QString::fromUtf8(c.texto)), c.linha) << c.texto;
}

}  // namespace
