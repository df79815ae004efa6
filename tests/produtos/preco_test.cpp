/*
 * Checks the price build-up twice: as plain arithmetic on a CalculoPreco in memory, then through
 * the database with the products, recipes and compositions it belongs to. The arithmetic tests
 * fill a few figures, run one rule or leave one field, and compare the results as exact money
 * amounts; where a rule must refuse, figuras takes a text copy of the figures before and after.
 * The database tests write through the main connection and read back through a fresh one, so an
 * expected row also proves that the write was committed. ComposicaoNoBanco reuses the same fixture
 * for recipes and product compositions, including two desks saving the same recipe.
 */
#include "core/cadastro.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/postagem.h"
#include "produtos/composicao.h"
#include "produtos/preco.h"
#include "produtos/produto.h"
#include "produtos/receita.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;
using produtos::CalculoPreco;
using produtos::CampoPreco;

// Expected amounts go through the same conversion to Moeda as the inputs, so EXPECT_EQ compares
// money with money and needs no tolerance.
Moeda m(double v) { return Moeda::deDouble(v); }

// Every figure of the page, for "nothing changed" comparisons.
QStringList figuras(const CalculoPreco& c) {
    QStringList r;
    for (int i = 0; i < produtos::kTotalColunasCalculo; ++i) {
        const produtos::ColunaCalculo& k = produtos::kColunasCalculo[i];
        r << (k.valor ? QString::number((c.*k.valor).decimilesimos()) : QString::number(c.*k.percentual, 'g', 17));
    }
    return r;
}

// The purchase cost is the invoice value plus IPI and freight, less the ICMS credited on entry:
// 100 + 5 + 10 - 18 = 97. The sale costs here are amounts, 3 + 2 = 5, and enter the new price as
// they stand.
TEST(CalculoPreco, SairDoValorDaNotaCalculaImpostosECusto) {
    CalculoPreco c;
    c.valorUltimaCompra = m(100);
    c.frete = m(10);
    c.ipiP = 5;
    c.icmsEntradaP = 18;
    c.lucro = m(20);
    c.icmsSaida = m(3);
    c.comissao = m(2);
    EXPECT_TRUE(produtos::sairCampoPreco(c, CampoPreco::ValorNota, {}));
    EXPECT_EQ(c.ipi, m(5));
    EXPECT_EQ(c.icmsEntrada, m(18));
    EXPECT_EQ(c.custoCompra, m(97));
    EXPECT_EQ(c.novoPrecoCusto, m(97));
    EXPECT_EQ(c.totalCusto, m(5));
    EXPECT_EQ(c.novoPrecoVenda, m(122));  // 97 + profit 20 + costs 5
    EXPECT_EQ(c.precoVenda, m(122));
}

// The price is the cost divided by what the percentages leave of 100: profit 30 and costs 12 + 3 +
// 5 = 20 leave 50, so 50 / 0.50 = 100. The amounts are then taken from that price, not from the
// cost, which is why 30 % gives 30 and not 15.
TEST(CalculoPreco, DivisorDaCustoSobreOQueSobraDosPercentuais) {
    CalculoPreco c;
    c.novoPrecoCusto = m(50);
    c.lucroP = 30;
    c.icmsSaidaP = 12;
    c.pisP = 3;
    c.cofinsP = 5;
    produtos::regraDivisor(c);
    EXPECT_EQ(c.precoVenda, m(100));
    EXPECT_EQ(c.novoPrecoVenda, m(100));
    EXPECT_DOUBLE_EQ(c.totalCustoP, 20);
    EXPECT_EQ(c.totalCusto, m(20));
    EXPECT_EQ(c.lucro, m(30));
    EXPECT_EQ(c.icmsSaida, m(12));

    // figures keep the four decimals of money, never rounded to cents
    CalculoPreco d;
    // 10 / 0.30 is 33.33333…, kept as 33.3333, that is 333333 ten-thousandths. Rounding to cents
    // here would give 33.33 and fail.
    d.novoPrecoCusto = m(10);
    d.lucroP = 70;
    produtos::regraDivisor(d);
    EXPECT_EQ(d.novoPrecoVenda, Moeda::deDecimilesimos(333333));
}

TEST(CalculoPreco, DivisorComLucroECustosEmCemPorCentoOuMaisMantemOPreco) {
    // With commission at 20, a profit of 80 makes the divisor exactly zero and 95 makes it
    // negative (100 - 115). Both are refused, since the first has no price and the second would
    // give a price below zero.
    for (const double lucro : {80.0, 95.0}) {
        CalculoPreco c;
        c.novoPrecoCusto = m(50);
        c.novoPrecoVenda = c.precoVenda = m(77);
        c.lucroP = lucro;
        c.comissaoP = 20;
        const QStringList antes = figuras(c);
        try {
            produtos::regraDivisor(c);
            // Reached only when no exception came; without it the loop would pass silently if the
            // rule stopped refusing.
            ADD_FAILURE() << lucro;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(produtos::kDivisorSemPreco));
        }
        EXPECT_EQ(figuras(c), antes) << lucro;
        // through the product's cost too
        EXPECT_THROW(produtos::aplicarCustoDoProduto(c, m(60)), core::Erro);
        EXPECT_EQ(figuras(c), antes) << lucro;
    }
}

// The starting figures are consistent with each other: cost 97 + profit 10 + costs 25 = 132.
// lembrado stands for the price before the field was edited, and it is what decides whether the
// user changed anything.
TEST(CalculoPreco, NovoPrecoDigitadoDaOLucroEFica) {
    CalculoPreco c;
    c.valorUltimaCompra = c.custoCompra = c.novoPrecoCusto = m(97);
    c.icmsSaidaP = 20;
    c.icmsSaida = m(25);
    c.totalCustoP = 20;
    c.totalCusto = m(25);
    c.lucro = m(10);
    c.novoPrecoVenda = c.precoVenda = m(132);
    const Moeda lembrado = c.novoPrecoVenda;

    // 0, a negative price, or the same price: nothing changes
    for (const double preco : {0.0, -5.0, 132.0}) {
        CalculoPreco d = c;
        d.novoPrecoVenda = m(preco);
        const QStringList antes = figuras(d);
        EXPECT_FALSE(produtos::sairCampoPreco(d, CampoPreco::NovoPrecoVenda, lembrado)) << preco;
        EXPECT_EQ(figuras(d), antes) << preco;
    }

    c.novoPrecoVenda = m(200);
    EXPECT_TRUE(produtos::sairCampoPreco(c, CampoPreco::NovoPrecoVenda, lembrado));
    // The cost is 97 / 200 = 48.5 % of the new price; with the 20 % of costs that leaves a profit
    // of 31.5 %.
    EXPECT_DOUBLE_EQ(c.lucroP, 100 - (20 + 97.0 / 200 * 100));
    EXPECT_EQ(c.novoPrecoVenda, m(200));
    EXPECT_EQ(c.precoVenda, m(200));
    // The profit amount uses the stored cost amount of 25, not 20 % of the new price (40), so it
    // comes to 78.
    EXPECT_EQ(c.lucro, m(200 - 97 - 25));
}

// Leaving the IPI amount works back to percentages of the invoice value, and with an invoice of
// zero there is nothing to divide by. The percentages then keep what they had, 12 and 0, while the
// cost is still summed: 0 + 4 - 1 = 3.
TEST(CalculoPreco, ValorDoIpiSemNotaNaoDaPercentualInfinito) {
    CalculoPreco c;
    c.ipi = m(4);
    c.icmsEntrada = m(1);
    c.icmsEntradaP = 12;
    produtos::sairCampoPreco(c, CampoPreco::IpiValor, {});
    EXPECT_EQ(c.icmsEntradaP, 12);
    EXPECT_EQ(c.ipiP, 0);
    EXPECT_EQ(c.custoCompra, m(3));

    // With an invoice of 50 both percentages follow their amounts: 4 / 50 = 8 % and 1 / 50 = 2 %.
    // The ICMS one replaces the 12 kept until now, although the field left was the IPI.
    c.valorUltimaCompra = m(50);
    produtos::sairCampoPreco(c, CampoPreco::IpiValor, {});
    EXPECT_EQ(c.ipiP, 8);
    EXPECT_EQ(c.icmsEntradaP, 2);
}

TEST(CalculoPreco, PercentuaisDeVendaSoCalculamOValor) {
    CalculoPreco c;
    c.valorUltimaCompra = m(200);
    // 1.65 % of the invoice value 200 is 3.30. The price of 999 fits no rule on purpose: had a
    // price rule run after the percentage, it would have been replaced.
    c.pisP = 1.65;
    c.novoPrecoVenda = m(999);
    produtos::sairCampoPreco(c, CampoPreco::PisPercentual, {});
    EXPECT_EQ(c.pis, m(3.3));
    EXPECT_EQ(c.novoPrecoVenda, m(999));  // no rule ran
}

// Amounts add up as the decimals typed: invoice 1,25 less ICMS 18 % (0,225)
// plus freight 0,20 is a cost of 1,225, shown and rounded as 1,23. In binary
// fractions it was 1,2249999… and the page showed 1,22.
TEST(CalculoPreco, CustoSomaOsValoresSemPerderOCentavo) {
    CalculoPreco c;
    c.valorUltimaCompra = m(1.25);
    c.icmsEntradaP = 18;
    c.frete = m(0.20);
    EXPECT_TRUE(produtos::sairCampoPreco(c, CampoPreco::Frete, {}));
    EXPECT_EQ(c.icmsEntrada, Moeda::deDecimilesimos(2250));
    EXPECT_EQ(c.custoCompra, Moeda::deDecimilesimos(12250));
    // Rounding happens on a copy for display: 1.225 goes up to 1.23 while custoCompra keeps 12250
    // ten-thousandths for later sums.
    EXPECT_EQ(c.custoCompra.arredondar(2), Moeda::deCentavos(123));
    const produtos::ColunaCalculo* custo = produtos::colunaCalculo(QStringLiteral("CUSTO_COMPRA"));
    // Stops the test before the pointer is dereferenced below if the column name is not in the
    // table.
    ASSERT_TRUE(custo);
    const QString mascara = QStringLiteral("###,###,##0.00");
    EXPECT_EQ(produtos::textoFigura(c, *custo, mascara), core::textoMascara(Moeda::deCentavos(123), mascara));

    // the sale side: 17 % of 10,50 is 1,785, a cent up, and the costs add up exactly
    CalculoPreco d;
    // 8.715 is 83 % of 10.50, so dividing by 0.83 must give back exactly 10.50.
    d.novoPrecoCusto = m(8.715);
    d.icmsSaidaP = 17;
    produtos::regraDivisor(d);
    EXPECT_EQ(d.precoVenda, m(10.5));
    EXPECT_EQ(d.icmsSaida.arredondar(2), Moeda::deCentavos(179));
    d.pis = m(0.1);
    d.cofins = m(0.2);
    produtos::regraCustoMaisDespesas(d);
    // 1.785 + 0.10 + 0.20 = 2.085. Adding the rounded tax instead would give 1.79 + 0.30 = 2.09,
    // so the sum has to work on the unrounded amounts.
    EXPECT_EQ(d.totalCusto, m(2.085));
}

// A figure past what money holds is refused, and every figure stays.
TEST(CalculoPreco, FiguraForaDoAlcanceDoDinheiroERecusada) {
    CalculoPreco c;
    c.valorUltimaCompra = m(1000000);
    c.lucroP = 1e15;
    const QStringList antes = figuras(c);
    try {
        produtos::sairCampoPreco(c, CampoPreco::LucroPercentual, {});
        ADD_FAILURE() << "a profit past what money holds went through";
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QString::fromUtf8(produtos::kForaDoAlcance));
    }
    EXPECT_EQ(figuras(c), antes);
    // a price divided by almost nothing
    c.lucroP = 99.9999999999;
    c.novoPrecoCusto = m(900000000000);
    EXPECT_THROW(produtos::regraDivisor(c), core::Erro);
}

// The margin is venda × 100 / custo - 100 with the fraction cut towards zero: 10.999 over 10 gives
// 9.99 and so 9, and 9.95 over 10 gives -0.5 and so 0, not -1. A cost of zero yields no value
// instead of a number, even when the sale price is zero too.
TEST(CalculoPreco, PercentualDeLucroTruncaESemCustoNaoHa) {
    const struct {
        double venda, custo;
        std::optional<qint64> esperado;
    } casos[] = {
        {15, 10, 50}, {10.999, 10, 9}, {5, 10, -50}, {9.95, 10, 0}, {9.4, 10, -6},
        // exact amounts: in binary fractions 1,15 × 100 / 1 − 100 is 14,99999…
        {1.15, 1, 15}, {2.3, 2, 15}, {0.57, 0.5, 14},
        {10, 0, std::nullopt}, {0, 0, std::nullopt},
    };
    for (const auto& k : casos)
        EXPECT_EQ(produtos::percentualLucro(m(k.venda), m(k.custo)), k.esperado) << k.venda << " / " << k.custo;
}

// Gives each test its own BancoTeste and the three connections that gravarProduto takes, each
// opened in a different mode. Members are destroyed in reverse order, so the connections go before
// banco; keep banco declared first.
class PrecoNoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
    // Opens a new connection for each query, so it sees what was committed and nothing still
    // pending on the fixture's connections. Fields are joined with '|', and a null becomes an
    // empty field.
    QStringList comprometido(const QString& sql) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Commits at once so that the other connections see the row. It also commits whatever was
    // still pending on conexao, so do not call it between a write and the check that the write was
    // undone.
    void executar(const QString& sql) {
        db::Consulta(conexao, sql).executar();
        conexao.confirmar();
    }
};

// Created with the product's save and changed later, the build-up writes only
// the page's columns: what the purchase entry keeps stays.
TEST_F(PrecoNoBanco, CalculoGravadoComOProdutoSemTocarOsDaCompra) {
    produtos::Produto p{{"CODIGO", "000001"}, {"PRODUTO", "PARAFUSO"}, {"UNIDADE", "UN"}, {"PRECOCUSTO", 100.0},
                        {"PRECOVENDA", 150.0}, {"IND_CFOP_VENDA_DENTRO", "5102"}, {"SITUACAO", 0}};
    const QDateTime agora(QDate(2026, 3, 10), QTime(9, 30));
    // The build-up starts from the product's own prices: cost 100 fills both the last purchase
    // value and the purchase cost, and 150 the sale price.
    CalculoPreco c = produtos::novoCalculoPreco(p, QStringLiteral("000042"), agora);
    EXPECT_EQ(c.valorUltimaCompra, m(100));
    EXPECT_EQ(c.custoCompra, m(100));
    EXPECT_EQ(c.precoVenda, m(150));
    produtos::OpcoesGravacao o;
    o.novo = true;
    // The build-up is captured by value and takes its product code from the argument, so its row
    // carries the code the save hands over and not one assumed beforehand.
    o.junto << [c](db::Conexao& cx, const QString& codigo) {
        CalculoPreco k = c;
        k.codproduto = codigo;
        produtos::escreverCalculoPreco(cx, k, true);
    };
    produtos::gravarProduto({conexao, econexao2, conn, 1}, p, o);
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODPRODUTO, VALOR_ULTIMA_COMPRA, CUSTO_COMPRA, PRECO_VENDA, "
                                          "PRECO_AUTOMATICO, ALTERA_AUTOMATICO, DATA_ALTERACAO from c000026")),
              QStringList{"000042|000001|100|100|150|1|2|2026-03-10T09:30:00.000"});

    // Fills two columns that the page's write must leave alone; the check after the second write
    // expects 7 and 33 again.
    executar(QStringLiteral("update c000026 set CP_PIPI = 7, PMARGEM1 = 33"));
    auto lido = produtos::lerCalculoPreco(conexao, QStringLiteral("000001"));
    ASSERT_TRUE(lido);
    lido->frete = m(2.5);
    produtos::sairCampoPreco(*lido, CampoPreco::Frete, {});
    core::postar(conexao, [&] { produtos::escreverCalculoPreco(conexao, *lido, false); });
    // The cost becomes 100 + 2.5 = 102.5. With no profit and no sale costs the new price is the
    // same amount, so the 150 the build-up started with is gone.
    EXPECT_EQ(comprometido(QStringLiteral("select FRETE, CUSTO_COMPRA, NOVO_PRECO_VENDA, CP_PIPI, PMARGEM1 from c000026")),
              QStringList{"2.5|102.5|102.5|7|33"});
    EXPECT_FALSE(produtos::lerCalculoPreco(conexao, QStringLiteral("000002")));
}

TEST_F(PrecoNoBanco, RemarcadosDeHojeVaoParaOsProdutosNumaSoConfirmacao) {
    // The day is passed in, so the outcome does not depend on the clock of the machine running the
    // test.
    const QDate hoje(2026, 3, 10);
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, PRECOVENDA) values ('000001', 'A', 4, 6)"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, PRECOVENDA) values ('000002', 'B', 8, 12)"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, PRECOVENDA) values ('000003', 'C', 1, 2)"));
    // no build-up today: nothing written
    EXPECT_EQ(produtos::atualizarPrecosRemarcados(conexao, hoje), 0);
    // Of the four build-ups, one is a plain change of today, one dates from a minute before
    // midnight the day before, one has no new price, and one names a product that does not exist.
    // Only the first may change a product.
    executar(QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, DATA_ALTERACAO, NOVO_PRECO_VENDA, PRECO_VENDA) "
                            "values ('000001', '000001', '2026-03-10 08:15:00', 6.75, 6)"));
    executar(QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, DATA_ALTERACAO, NOVO_PRECO_VENDA, PRECO_VENDA) "
                            "values ('000002', '000002', '2026-03-09 23:59:00', 20, 12)"));
    executar(QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, DATA_ALTERACAO, NOVO_PRECO_VENDA, PRECO_VENDA) "
                            "values ('000003', '000003', '2026-03-10 17:00:00', null, 2)"));
    executar(QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, DATA_ALTERACAO, NOVO_PRECO_VENDA) "
                            "values ('000004', '000099', '2026-03-10 10:00:00', 5)"));
    QList<int> passos;
    EXPECT_EQ(produtos::atualizarPrecosRemarcados(conexao, hoje, [&](int n, int) { passos << n; }), 2);
    EXPECT_EQ(passos, (QList<int>{1, 2}));
    // Product 000001 takes 6.75 and moves 4 and 6 to its previous prices. The change date is the
    // build-up's own 08:15, not the time of this run, and the untouched products keep null there.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, PRECOCUSTO, PRECOVENDA, PRECOCUSTO_ANTERIOR, "
                                          "PRECOVENDA_ANTERIOR, DATA_REMARCACAO_VENDA from c000025 order by CODIGO")),
              (QStringList{"000001|4|6.75|4|6|2026-03-10T08:15:00.000", "000002|8|12|||", "000003|1|2|||"}));
    // The build-up's own sale price follows the new one, 6 to 6.75, so both tables agree
    // afterwards. The rows that changed no product keep what they had.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, PRECO_VENDA from c000026 order by CODIGO")),
              (QStringList{"000001|6.75", "000002|12", "000003|2", "000004|"}));
}

class ComposicaoNoBanco : public PrecoNoBanco {};

TEST_F(ComposicaoNoBanco, ReceitaGravadaComItensEExcluidaDeixaItensECodigos) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODRECEITA) values ('000001', 'FARINHA', null)"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODRECEITA) values ('000002', 'PAO', '000007')"));
    produtos::AlteracoesComposicao a;
    produtos::ItemComposicao i;
    i.codigo = QStringLiteral("000010");
    i.codreceita = QStringLiteral("000007");
    i.produto = QStringLiteral("000001");
    a.gravar << i;  // no quantity typed
    // The recipe name holds nothing but blanks and is refused; the item list travels in the same
    // call, so the next check makes sure that no item was written ahead of the refusal.
    EXPECT_THROW(produtos::gravarReceita(conexao, {QStringLiteral("000007"), QStringLiteral("  ")}, true, a, core::linhaNova), core::Erro);
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000027")).isEmpty());
    produtos::gravarReceita(conexao, {QStringLiteral("000007"), QStringLiteral("PAO FRANCES")}, true, a, core::linhaNova);
    const auto itens = produtos::itensReceita(conexao, QStringLiteral("000007"));
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens.at(0).nome, QStringLiteral("FARINHA"));
    // A quantity nobody typed comes back as an empty value, not as zero.
    EXPECT_FALSE(itens.at(0).qtde);

    produtos::excluirReceita(conexao, QStringLiteral("000007"));
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000024")).isEmpty());
    // Deleting takes just the recipe row. Its item stays, with the quantity still null, and
    // product 000002 keeps pointing to code 000007.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODRECEITA, PRODUTO, QTDE from c000027")),
              QStringList{"000010|000007|000001|"});
    EXPECT_EQ(comprometido(QStringLiteral("select CODRECEITA from c000025 where CODIGO = '000002'")),
              QStringList{"000007"});
}

// Desk B opened a recipe, desk A then renamed or deleted it: B's save is
// refused and A's work stays.
TEST_F(ComposicaoNoBanco, ReceitaAlteradaEmOutraMesaRecusaAGravacao) {
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    const produtos::Receita receita{QStringLiteral("000007"), QStringLiteral("PAO FRANCES")};
    // Commits after reading to end the read's transaction, so that a later read on the same
    // connection starts anew and can see what the other desk committed.
    const auto lerEm = [](db::Conexao& cx) {
        db::Consulta q(cx, QStringLiteral("select RECEITA from c000024 where CODIGO = '000007'"));
        q.proxima();
        const produtos::Receita r{QStringLiteral("000007"), q.texto(QStringLiteral("RECEITA"))};
        cx.confirmar();
        return r;
    };
    const teste::RegistroDeDuasMesas caso{
        "receita",
        [&] {
            const produtos::Receita lida = lerEm(conexao);
            // Returns the save instead of running it, so the other desk can act between B's
            // opening and B's saving. lida is captured by value: the pointer passed to
            // gravarReceita then refers to the row as B first read it, and the copy lives as long
            // as the returned function.
            return std::function<void()>([this, lida] {
                produtos::Receita b = lida;
                b.receita += QStringLiteral(" DE B");
                produtos::gravarReceita(conexao, b, false, {}, &lida);
            });
        },
        [&] {
            const produtos::Receita lida = lerEm(a);
            produtos::gravarReceita(a, {lida.codigo, QStringLiteral("PAO DE SAL")}, false, {}, &lida);
        },
        [&] { produtos::excluirReceita(a, receita.codigo); },
        [&] { return teste::valorEmOutraMesa(banco.parametros(), QStringLiteral("select RECEITA from c000024")); },
        [] {}, QStringLiteral("PAO DE SAL DE B"),
        // the recipe list's save, handed no row as read
        [&] {
            db::Conexao econexao2{db::Modo::AutoCommit};
            econexao2.abrir(banco.parametros());
            produtos::gravarReceitaLista(conexao, econexao2, {receita.codigo, QStringLiteral("PAO FRANCES DE B")},
                                         core::linhaNova);
        }};
    // The recipe must exist before the check starts, because both desks begin by reading it.
    produtos::gravarReceita(a, receita, true, {}, core::linhaNova);
    teste::conferirRegistroDeDuasMesas(caso);
}

// A recipe item naming the product as its component is no composition row of
// that product: clearing the composition must not take it.
TEST_F(ComposicaoNoBanco, ComposicaoDoProdutoNaoLevaItensDeReceita) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000001', 'KIT')"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000002', 'PARAFUSO')"));
    // Both rows hold 000001 in PRODUTO. The first belongs to recipe 000003 and has no CODPRODUTO;
    // the second is the real composition row, with 000002 as its component.
    executar(QStringLiteral("insert into c000027 (CODIGO, CODRECEITA, PRODUTO, QTDE) values ('000005', '000003', "
                            "'000001', 2)"));
    executar(QStringLiteral("insert into c000027 (CODIGO, PRODUTO, CODPRODUTO, QTDE) values ('000006', '000001', "
                            "'000002', 4)"));
    auto linhas = produtos::composicaoProduto(conexao, QStringLiteral("000001"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas.at(0).codproduto, QStringLiteral("000002"));
    EXPECT_EQ(linhas.at(0).nome, QStringLiteral("PARAFUSO"));

    // a changed row goes under the code drawn at its change
    produtos::AlteracoesComposicao a;
    // The row was read as 000006 and is saved as 000009, so the write has to remove the old code
    // as well: the result shows 000009 with 5, no 000006, and the recipe item 000005 as it was.
    linhas[0].codigo = QStringLiteral("000009");
    linhas[0].qtde = 5;
    a.gravar << linhas.at(0);
    core::postar(conexao, [&] { produtos::escreverComposicao(conexao, a); });
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, QTDE from c000027 order by CODIGO")),
              (QStringList{"000005|2", "000009|5"}));
}

}  // namespace
