// Formation of finished products, expense types and lines, cost totalisation,
// the production lookups' lists and the recipe list's writes, on a real database.
#include "core/cadastro.h"
#include "core/localizar.h"
#include "db/modelo_tabela.h"
#include "produtos/industrializacao.h"
#include "produtos/receita.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using produtos::LinhaFormacao;
using produtos::RecusaProducao;
using core::Moeda;

// Starts each test with five products: 000001 and 000002 are usable raw materials, 000003 is a raw
// material without a balance row, and 000010 and 000011 are goods for sale. The setup helpers
// commit through conexao, while results are mostly checked from a separate connection, so a
// passing check also shows that the production function committed its own work.
class Formacao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        // The raw-material type is stored both with and without its numeric prefix, and both
        // spellings have to be recognised; 000001 and 000002 cover one each.
        produto("000001", "FARINHA", "01 - Materia-Prima", 3.0, "KG");
        produto("000002", "ACUCAR", "Materia-Prima", 4.0, "KG");
        produto("000003", "FERMENTO", "01 - Materia-Prima", 2.0, "KG");
        produto("000010", "BOLO", "00 - Mercadoria para Revenda", 0, "UN", "7891000000010");
        produto("000011", "TORTA", "VENDA", 0, "UN");
        // a raw material whose stock-balance row is gone cannot be used
        sql("delete from c000100 where CODPRODUTO = '000003'");
    }
    void produto(const char* codigo, const char* nome, const char* tipo, double custo, const char* un,
                 const char* barra = "") {
        // Values are bound as parameters, and the product is committed straight away so that later
        // checks from another connection find it.
        db::Consulta q(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, TIPO, PRECOCUSTO, UNIDADE, CODBARRA, "
                                               "SITUACAO) values (:C, :P, :T, :V, :U, :B, 0)"));
        q.param(QStringLiteral("C"), QString::fromUtf8(codigo))
            .param(QStringLiteral("P"), QString::fromUtf8(nome))
            .param(QStringLiteral("T"), QString::fromUtf8(tipo))
            .param(QStringLiteral("V"), custo)
            .param(QStringLiteral("U"), QString::fromUtf8(un))
            .param(QStringLiteral("B"), QString::fromUtf8(barra));
        q.executar();
        conexao.confirmar();
    }
    // Puts rows in place directly, bypassing the production rules, for states the tests need to
    // start from. The commit makes them visible to comprometido.
    void sql(const char* texto) {
        conexao.executar(QString::fromUtf8(texto));
        conexao.confirmar();
    }
    // What another workstation reads: only committed rows.
    QStringList comprometido(const QString& consulta) {
        // A new connection per call cannot see pending work on conexao, and it does not reuse a
        // transaction begun before the latest commit. A production function that forgot to commit
        // would make the comparison fail.
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Builds a line for one raw material, by default for product 000010. It checks nothing, so the
    // refusal tests can use it to build invalid lines too.
    LinhaFormacao linha(const char* materia, double quantidade, double unitario, const char* codigo = "000010",
                        const char* nome = "BOLO") {
        LinhaFormacao l;
        // codigo is the finished product and codproduto the raw material that goes into it;
        // swapping them would still compile.
        l.codigo = QString::fromUtf8(codigo);
        l.produto = QString::fromUtf8(nome);
        l.unidadeProduto = QStringLiteral("UN");
        l.codproduto = QString::fromUtf8(materia);
        l.unidadeMateriaPrima = QStringLiteral("KG");
        l.quantidade = quantidade;
        // The cost covers the whole line, not one unit: 2 at 3.00 gives 6.00.
        l.custo = produtos::custoLinha(quantidade, Moeda::deDouble(unitario));
        return l;
    }
    void tipo(const char* codigo, const char* nome, double percentual) {
        // The last argument tells a new type (true) from an alteration (false), so this helper
        // always tries to create one.
        produtos::gravarTipoDespesa(conexao, {QString::fromUtf8(codigo), QString::fromUtf8(nome), percentual}, true);
    }
    // The title and text of the refusal `passo` raises; empty when none.
    static QString recusa(const std::function<void()>& passo) {
        // Catches RecusaProducao alone. Another exception type passes through and fails the test
        // instead of being taken for an expected refusal.
        try {
            passo();
        } catch (const RecusaProducao& r) {
            return r.titulo() + QStringLiteral(": ") + r.texto();
        }
        return {};
    }
};

TEST_F(Formacao, TotalizaMateriaPrimaEDespesasEmTodasAsLinhasDoProduto) {
    // The type must exist before the first raw material is saved, because that save is what
    // creates the product's expense lines.
    tipo("000001", "mao de obra", 10);
    // The empty third argument means no existing line is being altered, and true means the product
    // is new. The line costs 2 × 3.00 = 6.00 and the 10 % expense adds 0.60.
    produtos::gravarLinhaFormacao(conexao, linha("000001", 2, 3.00), {}, true);
    // the first raw material of a new product brings one line per expense type, and its costs
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODDESPESA, PERCENTUAL, VALOR from c000091")),
              QStringList{QStringLiteral("000010|000001|10|0.6")});
    // With false, the line joins an existing product and no totals are recalculated. Its own cost
    // is 4.00, but the product's cost stays unset on this row.
    produtos::gravarLinhaFormacao(conexao, linha("000002", 1, 4.00), {}, false);

    // the line added since the last totalisation lists the product once more, without a cost
    const auto antes = produtos::produtosAcabados(conexao);
    ASSERT_EQ(antes.size(), 2);
    // 6.00 of raw material plus 0.60 of expenses, still without the second line.
    EXPECT_EQ(antes.at(0).precocusto, Moeda::deDouble(6.60));
    EXPECT_FALSE(antes.at(1).precocusto.has_value());

    // Raw material is now 6 + 4 = 10 and the 10 % expense is recalculated to 1. The resulting 11
    // is written to both rows of the product, while CUSTO on each keeps its own 6 or 4.
    const produtos::TotaisProducao t = produtos::totalizarCustos(conexao, QStringLiteral("000010"));
    EXPECT_EQ(produtos::textoTotal(t.materiaPrima), QStringLiteral("R$ 10,000"));
    EXPECT_EQ(produtos::textoTotal(t.despesas), QStringLiteral("R$ 1,000"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO, CUSTO, PRECOCUSTO from c000079 order by CODPRODUTO")),
              (QStringList{QStringLiteral("000001|6|11"), QStringLiteral("000002|4|11")}));
    const auto depois = produtos::produtosAcabados(conexao);
    // Both rows now carry the same cost, so the list shows the product once again.
    ASSERT_EQ(depois.size(), 1);
    EXPECT_EQ(depois.at(0).precocusto, Moeda::deDouble(11));

    // costs keep their four decimals: 0.333 × 3.00 and 10 % of it are not cut to cents
    produtos::gravarLinhaFormacao(conexao, linha("000001", 0.333, 3.00, "000011", "TORTA"), {}, true);
    // The line costs 0.999, the expense is 0.0999 and the sum is 1.0989; rounding to cents at any
    // step would give another figure.
    EXPECT_EQ(comprometido(QStringLiteral("select CUSTO, PRECOCUSTO from c000079 where CODIGO = '000011'")),
              QStringList{QStringLiteral("0.999|1.0989")});

    // an alteration changes the line in place
    produtos::gravarLinhaFormacao(conexao, linha("000002", 3, 4.00), QStringLiteral("000002"), false);
    // The third argument of the save named the raw material whose line is altered. CUSTO becomes 3
    // × 4.00 = 12 in that same row, with no second row for 000002.
    EXPECT_EQ(comprometido(QStringLiteral("select QUANTIDADE, CUSTO from c000079 where CODIGO = '000010' and "
                                          "CODPRODUTO = '000002'")),
              QStringList{QStringLiteral("3|12")});
}

TEST_F(Formacao, SemCustoNemDespesaOCustoGuardadoFica) {
    // Inserted directly so that the stored total of 5 disagrees with a line cost of 0, a state in
    // which a recalculation would write 0.
    sql("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, QUANTIDADE, CUSTO, PRECOCUSTO) "
        "values ('000010', 'BOLO', 'UN', '000001', 1, 0, 5)");
    const auto t = produtos::totalizarCustos(conexao, QStringLiteral("000010"));
    EXPECT_TRUE(t.materiaPrima.ehZero());
    // A total of zero does not overwrite the stored cost.
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOCUSTO from c000079")), QStringList{QStringLiteral("5")});
    // a product without any formation row totals nothing
    EXPECT_TRUE(produtos::totalizarCustos(conexao, QStringLiteral("000011")).despesas.ehZero());
}

TEST_F(Formacao, PrimeiraMateriaPrimaSemTiposDeDespesaNaoCriaLinhas) {
    // With no expense types registered, the product's cost is just the raw material: 1 × 3.00 = 3.
    produtos::gravarLinhaFormacao(conexao, linha("000001", 1, 3.00), {}, true);
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000091")).isEmpty());
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOCUSTO from c000079")), QStringList{QStringLiteral("3")});
}

TEST_F(Formacao, Recusas) {
    const QString rend = QStringLiteral("Rendimentos!: ");
    // The one valid line in this test. It makes 000010 a finished product containing 000001, which
    // the repeated-material and already-finished cases rely on.
    produtos::gravarLinhaFormacao(conexao, linha("000001", 1, 3.00), {}, true);
    // The step is stored as a function so that it runs inside recusa, where the refusal can be
    // caught and compared.
    struct Caso {
        const char* nome;
        std::function<void()> passo;
        QString esperado;
    };
    // The cases share one database and run in order. They stay independent because a refused step
    // leaves nothing behind; one wrongly accepted could change the outcome of those after it.
    const std::vector<Caso> casos{
        {"quantidade 0", [&] { produtos::gravarLinhaFormacao(conexao, linha("000002", 0, 4.00), {}, false); },
         rend + QStringLiteral("Quantidade Inválida, Verifique!")},
        {"sem saldo", [&] { produtos::gravarLinhaFormacao(conexao, linha("000003", 1, 2.00), {}, false); },
         rend + QStringLiteral("Matéria Prima não Cadastrada, Verifique!")},
        {"não é matéria-prima", [&] { produtos::gravarLinhaFormacao(conexao, linha("000011", 1, 2.00), {}, false); },
         rend + QStringLiteral("Matéria Prima não Cadastrada, Verifique!")},
        {"repetida", [&] { produtos::gravarLinhaFormacao(conexao, linha("000001", 2, 3.00), {}, false); },
         rend + QStringLiteral("Matéria Prima já faz parte deste Produto, Verifique!")},
        {"sem produto", [&] { produtos::gravarLinhaFormacao(conexao, linha("000001", 1, 3.00, ""), {}, false); },
         QStringLiteral("Despesas!: Não foi Definido o Produto Acabado, Verifique!")},
        {"matéria-prima por código", [&] { produtos::identificarProdutoAcabado(conexao, QStringLiteral("1")); },
         rend + QStringLiteral("Produto Inválido (Matéria-Prima), Verifique!")},
        {"matéria-prima pela lista", [&] { produtos::produtoAcabadoPorCodigo(conexao, QStringLiteral("000002")); },
         rend + QStringLiteral("Produto Inválido (Matéria-Prima), Verifique!")},
        {"já é produto acabado", [&] { produtos::conferirProdutoNovo(conexao, QStringLiteral("000010")); },
         QStringLiteral("Produção!: O Produto Já é um Produto Acabado, Verifique!")},
        {"nova formação de produto acabado",
         [&] { produtos::gravarLinhaFormacao(conexao, linha("000002", 1, 4.00), {}, true); },
         QStringLiteral("Produção!: O Produto Já é um Produto Acabado, Verifique!")},
        {"percentual 0", [&] { tipo("000001", "X", 0); }, rend + QStringLiteral("Percentual Inválida, Verifique!")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(recusa(c.passo), c.esperado) << c.nome;
    // Only the line saved at the start remains, and the type with percentage 0 was not stored
    // either.
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO from c000079")), QStringList{QStringLiteral("000001")});
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000090")).isEmpty());
}

TEST_F(Formacao, IdentificaProdutoAcabadoPorCodigoDeBarrasOuCodigo) {
    // A raw material with a barcode, so that the refusal is also tested on the barcode path and
    // not just by code.
    produto("000004", "BARRA MP", "01 - Materia-Prima", 1, "UN", "7890000000004");
    auto p = produtos::identificarProdutoAcabado(conexao, QStringLiteral("7891000000010"));
    // An empty result would make the dereference below undefined, so the test stops here in that
    // case.
    ASSERT_TRUE(p);
    // Joining the three fields checks them in one comparison: 000010, BOLO and UN.
    EXPECT_EQ(p->codigo + p->produto + p->unidade, QStringLiteral("000010BOLOUN"));
    // No barcode matches 11, so it is taken as a code and padded with zeros to 000011.
    p = produtos::identificarProdutoAcabado(conexao, QStringLiteral("11"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->codigo, QStringLiteral("000011"));
    EXPECT_EQ(recusa([&] { produtos::identificarProdutoAcabado(conexao, QStringLiteral("7890000000004")); }),
              QStringLiteral("Rendimentos!: Produto Inválido (Matéria-Prima), Verifique!"));
    // nothing found, "000000" and a quote in the text open the lookup instead
    for (const QString& t : {QStringLiteral("999"), QStringLiteral("0"), QStringLiteral("' or ''='")})
        EXPECT_FALSE(produtos::identificarProdutoAcabado(conexao, t)) << t.toStdString();
}

TEST_F(Formacao, ListasDasLocalizacoes) {
    // One model serves both lists in this test; opening the second list replaces the rows of the
    // first.
    db::ModeloTabela modelo;
    core::abrirLista(conexao, produtos::listaMateriaPrima(), modelo);
    QStringList codigos;
    for (int i = 0; i < modelo.rowCount(); ++i)
        codigos << modelo.valor(i, QStringLiteral("CODIGO")).toString();
    // ordered by name; the raw material without a balance row is missing
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("000002"), QStringLiteral("000001")}));
    // The text 3 stands for 000003, which exists as a product but lost its balance row in SetUp,
    // so the direct lookup agrees with the list.
    EXPECT_FALSE(produtos::materiaPrima(conexao, QStringLiteral("3")));
    EXPECT_EQ(produtos::materiaPrima(conexao, QStringLiteral("1"))->precocusto, Moeda::deDouble(3));

    // Two rows of the same product with different stored costs, 5 and 7, a state that totalising
    // would level out.
    sql("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, CUSTO, PRECOCUSTO) "
        "values ('000010', 'BOLO', 'UN', '000001', 1, 5)");
    sql("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, CUSTO, PRECOCUSTO) "
        "values ('000010', 'BOLO', 'UN', '000002', 1, 7)");
    core::abrirLista(conexao, produtos::listaProdutoIndustria(), modelo);
    ASSERT_EQ(modelo.rowCount(), 2);  // once per cost
    // Model rows count from 0, so this is the second entry, the one with cost 7.
    EXPECT_EQ(modelo.valor(1, QStringLiteral("PRECOCUSTO")).toDouble(), 7.0);
}

TEST_F(Formacao, TiposELinhasDeDespesa) {
    // With no types registered, numbering starts at 1.
    EXPECT_EQ(produtos::proximoCodigoDespesa(conexao), QStringLiteral("000001"));
    tipo("000009", "energia", 5);
    // The next code follows the highest one in use: after 000009 comes 000010, and the unused
    // codes 1 to 8 are not filled in.
    EXPECT_EQ(produtos::proximoCodigoDespesa(conexao), QStringLiteral("000010"));
    tipo("000010", "embalagem", 2.5);
    // With false, the existing type is altered: name and percentage are replaced under the same
    // code. The stored names come out in capitals.
    produtos::gravarTipoDespesa(conexao, {QStringLiteral("000010"), QStringLiteral("caixas"), 20}, false);
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, DESPESA, PERCENTUAL from c000090 order by CODIGO")),
              (QStringList{QStringLiteral("000009|ENERGIA|5"), QStringLiteral("000010|CAIXAS|20")}));

    // A raw-material cost of 100 makes each expense amount equal its percentage, which keeps the
    // figures below easy to follow.
    sql("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, CUSTO) "
        "values ('000010', 'BOLO', 'UN', '000001', 100)");
    // The empty last argument adds a line instead of replacing one. 5 % of 100 gives a value of 5,
    // and the product's stored cost is recalculated to 105 in the same call.
    produtos::escolherDespesa(conexao, QStringLiteral("000010"), QStringLiteral("000009"), {});
    EXPECT_EQ(comprometido(QStringLiteral("select CODDESPESA, PERCENTUAL, VALOR from c000091")),
              QStringList{QStringLiteral("000009|5|5")});
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOCUSTO from c000079")), QStringList{QStringLiteral("105")});
    // the line takes another type, and a type the product already has is refused
    produtos::escolherDespesa(conexao, QStringLiteral("000010"), QStringLiteral("000010"), QStringLiteral("000009"));
    // Still a single line: type 000009 was replaced by 000010, whose 20 % of 100 gives 20.
    EXPECT_EQ(comprometido(QStringLiteral("select CODDESPESA, PERCENTUAL, VALOR from c000091")),
              QStringList{QStringLiteral("000010|20|20")});
    // Brings 000009 back as a second line, so that adding it once more below is a duplicate.
    produtos::escolherDespesa(conexao, QStringLiteral("000010"), QStringLiteral("000009"), {});
    // Checks that some refusal is raised, without fixing its wording.
    EXPECT_FALSE(recusa([&] {
                     produtos::escolherDespesa(conexao, QStringLiteral("000010"), QStringLiteral("000009"), {});
                 }).isEmpty());
    EXPECT_EQ(recusa([&] { produtos::escolherDespesa(conexao, {}, QStringLiteral("000009"), {}); }),
              QStringLiteral("Despesas!: Não foi Definido o Produto Acabado, Verifique!"));

    // The first argument is the finished product and the second the expense type; here both happen
    // to be 000010. The line for type 000009 must remain.
    produtos::excluirLinhaDespesa(conexao, QStringLiteral("000010"), QStringLiteral("000010"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODDESPESA from c000091")), QStringList{QStringLiteral("000009")});
    produtos::limparDespesas(conexao, QStringLiteral("000010"));
    EXPECT_TRUE(comprometido(QStringLiteral("select CODDESPESA from c000091")).isEmpty());

    // The expense lines were just cleared, so one is added again to give the deletion below
    // something to remove from both tables.
    produtos::escolherDespesa(conexao, QStringLiteral("000010"), QStringLiteral("000009"), {});
    produtos::excluirFormacao(conexao, QStringLiteral("000010"));
    // The union returns a row if either the formation lines or the expense lines survived.
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000079 union all select CODIGO from c000091")).isEmpty());
}

TEST_F(Formacao, ReceitasDaListaComCodigoProprio) {
    // The recipe is passed without a code, and the returned copy is the one that carries it.
    auto r = produtos::gravarReceitaLista(conexao, econexao2, {QString(), QStringLiteral("PAO DE QUEIJO")}, core::linhaNova);
    EXPECT_EQ(r.codigo, QStringLiteral("000001"));
    produtos::excluirReceita(conexao, r.codigo);
    // a deleted recipe's code is not given back, and an empty name draws none
    EXPECT_THROW(produtos::gravarReceitaLista(conexao, econexao2, {QString(), QStringLiteral("  ")}, core::linhaNova), core::Erro);
    // A name of 21 characters is refused with an exception, not cut to fit.
    EXPECT_THROW(produtos::gravarReceitaLista(conexao, econexao2, {QString(), QString(21, QLatin1Char('A'))}, core::linhaNova),
                 core::Erro);
    r = produtos::gravarReceitaLista(conexao, econexao2, {QString(), QStringLiteral("BROA")}, core::linhaNova);
    // Code 000001 was freed by the deletion and two saves failed since, yet the next code is
    // 000002: neither event affects the sequence.
    EXPECT_EQ(r.codigo, QStringLiteral("000002"));
    // Keeps the recipe as last saved, for the alteration to receive next to the changed copy; it
    // has to be copied before the name is edited.
    const produtos::Receita lida = r;
    r.receita = QStringLiteral("BROA DE MILHO");
    produtos::gravarReceitaLista(conexao, econexao2, r, &lida);
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, RECEITA from c000024")),
              QStringList{QStringLiteral("000002|BROA DE MILHO")});
}

}  // namespace
