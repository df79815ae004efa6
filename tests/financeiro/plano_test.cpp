/*
 * Checks the payment plan of a sale from its calculation to its storage. Plans are built either
 * from a payment condition, with days and a percentage per row, or as equal monthly instalments;
 * they can then be redistributed after one row is edited, and summed by payment type against the
 * sale total. These steps work on plain vectors of rows and need no database. The last tests use a
 * fixture with two connections, to show which terminal's rows a write touches and when another
 * connection sees them.
 */
#include "core/erro.h"
#include "financeiro/plano.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using core::Moeda;
using financeiro::LinhaPlano;

namespace {

Moeda reais(const char* texto) { return *Moeda::deTexto(QString::fromLatin1(texto)); }

// Comparing the whole vector also checks the number of rows and their order, not just the amounts.
std::vector<Moeda> valores(const std::vector<LinhaPlano>& linhas) {
    std::vector<Moeda> v;
    for (const auto& l : linhas)
        v.push_back(l.VALOR);
    return v;
}

std::vector<Moeda> lista(std::initializer_list<const char*> textos) {
    std::vector<Moeda> v;
    for (const char* t : textos)
        v.push_back(reais(t));
    return v;
}

// Each row is given as days, percentage and payment type. The code and name are fixed, since the
// expected plans take their document number from the sale and not from the condition.
financeiro::CondicaoPagamento condicao(std::vector<financeiro::LinhaCondicao> linhas) {
    financeiro::CondicaoPagamento c;
    c.CODIGO = QStringLiteral("000001");
    c.CONDPGTO = QStringLiteral("ENTRADA + 30/60");
    c.linhas = std::move(linhas);
    return c;
}

// A row with 0 days is the down payment: it gets number 0, and its type comes from the callback,
// so DINHEIRO in the condition becomes CHEQUE A VISTA in the plan. The other rows count days from
// the sale, not months: 10 January plus 30 is 9 February, plus 60 is 11 March.
TEST(PlanoVenda, DaCondicaoComEntrada) {
    int perguntas = 0;
    const auto linhas = financeiro::planoDaCondicao(
        condicao({{0, 30, QStringLiteral("DINHEIRO")}, {30, 35, QStringLiteral("CARTEIRA")},
                  {60, 35, QStringLiteral("CARTEIRA")}}),
        QStringLiteral("000123"), QDate(2025, 1, 10), reais("100"), [&] {
            // The count proves that the question is asked once, for the down payment alone, and
            // not for each row.
            ++perguntas;
            return QStringLiteral("CHEQUE A VISTA");
        });
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(perguntas, 1);
    const struct { int prestacao; QDate vencimento; const char* valor; const char* documento; const char* tipo; } e[] = {
        {0, QDate(2025, 1, 10), "30", "000123/0", "CHEQUE A VISTA"},
        {1, QDate(2025, 2, 9), "35", "000123/1", "CARTEIRA"},
        {2, QDate(2025, 3, 11), "35", "000123/2", "CARTEIRA"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(linhas[i].PRESTACAO, e[i].prestacao);
        EXPECT_EQ(linhas[i].VENCIMENTO.date(), e[i].vencimento);
        EXPECT_EQ(linhas[i].VALOR, reais(e[i].valor));
        EXPECT_EQ(linhas[i].DOCUMENTO, QString::fromLatin1(e[i].documento));
        EXPECT_EQ(linhas[i].TIPO, QString::fromLatin1(e[i].tipo));
    }
}

// Without a row of 0 days the numbering starts at 1 and no callback is needed, so an empty one is
// passed. The rows are rounded to cents and the last takes what is left: 100 - 33.33 - 33.33 =
// 33.34.
TEST(PlanoVenda, DaCondicaoSemEntradaEmCentavosComORestoNaUltima) {
    const double terco = 100.0 / 3;
    const auto linhas = financeiro::planoDaCondicao(
        condicao({{30, terco, QStringLiteral("CARTEIRA")}, {60, terco, QStringLiteral("CARTEIRA")},
                  {90, terco, QStringLiteral("BOLETO BANCARIO")}}),
        QStringLiteral("000124"), QDate(2025, 1, 10), reais("100"), {});
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].PRESTACAO, 1);
    EXPECT_EQ(linhas[2].DOCUMENTO, QStringLiteral("000124/3"));
    EXPECT_EQ(valores(linhas), lista({"33.33", "33.33", "33.34"}));

    // nothing to split: every row 0
    const auto zero = financeiro::planoDaCondicao(condicao({{30, 50, QStringLiteral("CARTEIRA")}}),
                                                  QStringLiteral("000125"), QDate(2025, 1, 10), Moeda(), {});
    EXPECT_EQ(valores(zero), lista({"0"}));
}

// Each due date is reckoned from the sale date, not from the previous instalment: a sale on 31
// January falls due on 29 February and then on 31 March again, not on the 29th. When the convenio
// amount is not zero it alone is split, and the remainder can also make the last row smaller: 50
// gives 16.67, 16.67 and 16.66.
TEST(PlanoVenda, ParcelasIguaisMesAMesComOFimDoMes) {
    const struct {
        const char* caso;
        QDate venda;
        const char* crediario;
        const char* convenio;
        std::vector<QDate> vencimentos;
        std::vector<const char*> valores;
        const char* tipo;
    } casos[] = {
        {"ano bissexto", QDate(2024, 1, 31), "100", "0", {QDate(2024, 2, 29), QDate(2024, 3, 31), QDate(2024, 4, 30)},
         {"33.33", "33.33", "33.34"}, "CARTEIRA"},
        {"ano comum", QDate(2025, 1, 31), "100", "0", {QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)},
         {"33.33", "33.33", "33.34"}, "CARTEIRA"},
        {"o convenio prevalece", QDate(2025, 5, 10), "100", "50", {QDate(2025, 6, 10), QDate(2025, 7, 10),
         QDate(2025, 8, 10)}, {"16.67", "16.67", "16.66"}, "CONVENIO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto linhas = financeiro::planoIgual(3, QStringLiteral("000123"), c.venda, reais(c.crediario),
                                                   reais(c.convenio));
        ASSERT_EQ(linhas.size(), 3u);
        Moeda soma;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(linhas[k].PRESTACAO, k + 1);
            EXPECT_EQ(linhas[k].VENCIMENTO.date(), c.vencimentos[k]);
            EXPECT_EQ(linhas[k].DOCUMENTO, QStringLiteral("000123/") + QString::number(k + 1));
            EXPECT_EQ(linhas[k].TIPO, QString::fromLatin1(c.tipo));
            soma += linhas[k].VALOR;
        }
        // The std::string makes this compare the text; two const char pointers would be compared
        // by address. The sum must match the amount that was split, to the cent.
        EXPECT_EQ(soma, c.convenio == std::string("0") ? reais(c.crediario) : reais(c.convenio));
    }
}

// The rows up to and including the index stay, and what they leave of the total is divided equally
// among the rows after it. Halves go to the even cent: 0.05 / 2 = 0.025 and 0.03 / 2 = 0.015 both
// become 0.02. No row absorbs the remainder, so 90 / 7 gives seven times 12.86 and the plan adds
// up to 100.02.
TEST(PlanoVenda, RedistribuicaoArredondaAoParESemCorrigirASoma) {
    const struct {
        const char* caso;
        std::vector<const char*> antes;
        int indice;
        const char* total;
        bool feita;
        std::vector<const char*> depois;
    } casos[] = {
        {"metade na primeira", {"50", "33.33", "33.33"}, 0, "100", true, {"50", "25", "25"}},
        {"a primeira ja e o total", {"100", "33.33", "33.33"}, 0, "100", false, {"100", "33.33", "33.33"}},
        {"sete depois de 10,00", {"10", "1", "1", "1", "1", "1", "1", "1"}, 0, "100", true,
         {"10", "12.86", "12.86", "12.86", "12.86", "12.86", "12.86", "12.86"}},
        {"meio centavo vai ao par (abaixo)", {"99.95", "0", "0"}, 0, "100", true, {"99.95", "0.02", "0.02"}},
        {"meio centavo vai ao par (acima)", {"99.97", "0", "0"}, 0, "100", true, {"99.97", "0.02", "0.02"}},
        {"as anteriores contam", {"20", "30", "0", "0"}, 1, "100", true, {"20", "30", "25", "25"}},
        {"a ultima nao redistribui", {"20", "30"}, 1, "100", true, {"20", "30"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::vector<LinhaPlano> linhas;
        for (const char* v : c.antes)
            linhas.push_back({int(linhas.size()) + 1, {}, reais(v), {}, QStringLiteral("CARTEIRA")});
        const auto r = financeiro::redistribuir(linhas, c.indice, reais(c.total), 2);
        // Only the case whose first row already equals the total is reported as not done. Editing
        // the last row counts as done although no row follows to be changed.
        EXPECT_EQ(r == financeiro::Redistribuicao::Feita, c.feita);
        std::vector<Moeda> esperado;
        for (const char* v : c.depois)
            esperado.push_back(reais(v));
        EXPECT_EQ(valores(linhas), esperado);
    }
}

// Every payment type has its own amount, so a value added to the wrong total shows up. The card
// types also count their rows: two debit rows of 4 give 8 and a count of 2.
TEST(PlanoVenda, ConfirmacaoSomaPorFormaEConfereADiferenca) {
    const auto linha = [](const char* tipo, const char* valor) {
        return LinhaPlano{0, {}, reais(valor), {}, QString::fromLatin1(tipo)};
    };
    const std::vector<LinhaPlano> linhas = {
        linha("DINHEIRO", "1"),          linha("CHEQUE A VISTA", "2"),    linha("CHEQUE PRE-DATADO", "3"),
        linha("CARTAO DE DEBITO", "4"),  linha("CARTAO DE DEBITO", "4"),  linha("CARTAO DE CREDITO", "5"),
        linha("CARTEIRA", "6"),          linha("BOLETO BANCARIO", "7"),   linha("CONVENIO", "8"),
    };
    const auto t = financeiro::somarPorForma(linhas);
    EXPECT_EQ(t.dinheiro, reais("1"));
    EXPECT_EQ(t.chequeav, reais("2"));
    EXPECT_EQ(t.chequeap, reais("3"));
    EXPECT_EQ(t.cartaodeb, reais("8"));
    EXPECT_EQ(t.qtdeDebito, 2);
    EXPECT_EQ(t.cartaocred, reais("5"));
    EXPECT_EQ(t.qtdeCredito, 1);
    EXPECT_EQ(t.crediario, reais("6"));
    EXPECT_EQ(t.boleto, reais("7"));
    EXPECT_EQ(t.convenio, reais("8"));
    EXPECT_EQ(t.soma, reais("40"));
    EXPECT_TRUE(financeiro::diferencaPlano(reais("40"), linhas).ehZero());
    // The difference is the total minus the plan, so it is positive when the rows fall short.
    EXPECT_EQ(financeiro::diferencaPlano(reais("40.01"), linhas), reais("0.01"));

    // An unknown type must stop the sum, or its amount would be missing from the totals without
    // notice. The exception is caught by hand because its text is checked too: it has to name the
    // type that was refused.
    try {
        financeiro::somarPorForma({linha("CARTEIRA", "1"), linha("PIX", "2")});
        FAIL() << "tipo desconhecido aceito";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Forma de Pagamento Inválida!")));
        EXPECT_TRUE(e.texto().contains(QStringLiteral("PIX")));
    }
}

// Two connections to the same database: econexao2 commits each statement by itself, while outra
// keeps its work in a transaction until told otherwise. The database object is declared first, so
// it is destroyed last, after both connections.
class PlanoNoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao outra{db::Modo::Explicito};

    void SetUp() override {
        econexao2.abrir(banco.parametros());
        outra.abrir(banco.parametros());
    }
};

TEST_F(PlanoNoBanco, CadaTerminalSoTocaAsSuasLinhasGravadasDeUmaVez) {
    const auto plano = [](int n, const char* valor) {
        std::vector<LinhaPlano> linhas;
        for (int k = 1; k <= n; ++k)
            linhas.push_back({k, QDateTime(QDate(2026, 3, k), QTime(0, 0)), reais(valor),
                              QStringLiteral("V/") + QString::number(k), QStringLiteral("CARTEIRA")});
        return linhas;
    };
    financeiro::gravarPlano(econexao2, QStringLiteral("002"), plano(2, "7"));
    financeiro::gravarPlano(econexao2, QStringLiteral("001"), plano(3, "10"));
    // The second plan for 001 is shorter on purpose: if writing did not replace the old rows, a
    // third one of 10 would still be there.
    financeiro::gravarPlano(econexao2, QStringLiteral("001"), plano(2, "20"));
    // stored at once: another connection sees it
    EXPECT_EQ(valores(financeiro::lerPlano(outra, QStringLiteral("001"))), lista({"20", "20"}));

    financeiro::apagarPlano(econexao2, QStringLiteral("001"));
    EXPECT_TRUE(financeiro::lerPlano(econexao2, QStringLiteral("001")).empty());
    // Terminal 002 wrote first, so its rows have lived through two writes and one delete for 001.
    const auto deOutro = financeiro::lerPlano(econexao2, QStringLiteral("002"));
    EXPECT_EQ(valores(deOutro), lista({"7", "7"}));
    EXPECT_EQ(deOutro[0].DOCUMENTO, QStringLiteral("V/1"));

    // on the main connection a plan belongs to the caller's transaction
    financeiro::gravarPlano(outra, QStringLiteral("003"), plano(1, "1"));
    // The rollback takes plan 003 with it, which could not happen if gravarPlano committed on its
    // own.
    outra.desfazer();
    EXPECT_TRUE(financeiro::lerPlano(econexao2, QStringLiteral("003")).empty());
}

// Row 2 is inserted before row 1, so getting the 30 days first cannot come from the order of
// insertion. The name is found regardless of case and of spaces around it.
TEST_F(PlanoNoBanco, CondicaoPeloNomeSemCaixaEComSuasLinhasNaOrdem) {
    econexao2.executar(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', '30/60', 2)"));
    econexao2.executar(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000002', 'Vazia', 0)"));
    econexao2.executar(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) "
                                      "values ('000011', '000001', 2, 60, 50, 'CARTEIRA')"));
    econexao2.executar(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, TIPO) "
                                      "values ('000010', '000001', 1, 30, 50, 'BOLETO BANCARIO')"));
    econexao2.executar(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO) values ('000001', 'CARTEIRA')"));
    EXPECT_EQ(financeiro::nomesCondicoes(econexao2), QStringList({QStringLiteral("30/60"), QStringLiteral("Vazia")}));
    const auto c = financeiro::lerCondicao(econexao2, QStringLiteral("vazia"));
    // A condition without rows is still found; only an unknown name gives an empty result.
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->linhas.empty());
    const auto c2 = financeiro::lerCondicao(econexao2, QStringLiteral(" 30/60 "));
    ASSERT_TRUE(c2.has_value());
    ASSERT_EQ(c2->linhas.size(), 2u);
    EXPECT_EQ(c2->linhas[0].DIAS, 30);
    EXPECT_EQ(c2->linhas[0].TIPO, QStringLiteral("BOLETO BANCARIO"));
    EXPECT_FALSE(financeiro::lerCondicao(econexao2, QStringLiteral("90 dias")).has_value());
    // a name typed with a quote is only a name
    EXPECT_FALSE(financeiro::lerCondicao(econexao2, QStringLiteral("x' or '1'='1")).has_value());

    const QStringList formas = financeiro::formasPagamento(econexao2);
    // Part of a name is enough: CART passes although the table holds only CARTEIRA. Empty text is
    // refused all the same.
    EXPECT_TRUE(financeiro::formaValida(formas, QStringLiteral("CART")));
    EXPECT_FALSE(financeiro::formaValida(formas, QStringLiteral("PIX")));
    EXPECT_FALSE(financeiro::formaValida(formas, QString()));
}

}  // namespace
