/*
 * Checks the rules for payment forms and payment conditions directly on the financeiro functions,
 * with no screen. A condition is a header row in c000015 plus its instalment plan in c000016; a
 * test generates the plan, saves both together and reads them back. Writes go through the explicit
 * connections, while the checks mostly read through the separate autocommit one, so they see what
 * was really committed. Saving over an existing condition also takes the row and plan as they were
 * read, which is how a change made at another desk is noticed.
 */
#include "core/cadastro.h"
#include "core/erro.h"
#include "financeiro/condicoes_pagamento.h"
#include "financeiro/formas_pagamento.h"
#include "financeiro/plano.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

#include <gtest/gtest.h>

using financeiro::FichaCondicao;
using financeiro::GeracaoPlano;
using financeiro::ParcelaCondicao;

namespace {

class FormasECondicoes : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Conexao and conn keep a transaction open until it is confirmed; econexao2 commits statement
    // by statement and serves the checks. Tests that need a second desk open one more explicit
    // connection.
    db::Conexao Conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Explicito};
    financeiro::ConexoesCondicao conexoes{Conexao, econexao2, conn};

    void SetUp() override {
        Conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }

    // First column of the first row as text. The marker for no row keeps an empty result apart
    // from a NULL or empty value, which comes back as an empty string.
    QString um(const QString& sql) {
        db::Consulta q(econexao2, sql);
        return q.proxima() ? q.valor(0).toString() : QStringLiteral("<nenhum>");
    }
    // The log in time order, one "message @level" string per row, so a test can compare wording,
    // level and sequence in one go.
    QStringList logs() {
        db::Consulta q(econexao2, QStringLiteral("select UCMsg, UCNivel from UCLog order by UCData"));
        QStringList r;
        while (q.proxima())
            r << q.texto(QStringLiteral("UCMsg")) + QStringLiteral(" @") + q.valor(1).toString();
        return r;
    }
    // The arguments stay text, as typed by the user, so that blank and malformed numbers can be
    // tried too. CARTEIRA is the type of the ordinary rows and DINHEIRO that of the down payment.
    static GeracaoPlano geracao(const char* parcelas, const char* dias, bool entrada) {
        return {QString::fromLatin1(parcelas), QString::fromLatin1(dias), entrada, QStringLiteral("CARTEIRA"),
                QStringLiteral("DINHEIRO")};
    }
};

TEST_F(FormasECondicoes, FormaGuardadaEmMaiusculasComCodigoProprioEApagada) {
    financeiro::FormaPagamento f;
    f.FORMAPGTO = QStringLiteral("vale gás");
    financeiro::gravarFormaPagamento(Conexao, econexao2, f, true);
    financeiro::FormaPagamento g;
    g.FORMAPGTO = QStringLiteral("d'água");
    g.TIPO = 9;
    financeiro::gravarFormaPagamento(Conexao, econexao2, g, true);

    const auto formas = financeiro::lerFormasPagamento(econexao2);
    ASSERT_EQ(formas.size(), 2u);
    EXPECT_EQ(formas[0].CODIGO, QStringLiteral("000001"));
    EXPECT_EQ(formas[0].FORMAPGTO, QStringLiteral("VALE GÁS"));
    EXPECT_EQ(formas[0].TIPO, 0);
    // a quote is part of the name, not of the statement
    EXPECT_EQ(formas[1].FORMAPGTO, QStringLiteral("D'ÁGUA"));
    // The type given explicitly survives the save, while the first form, which set none, came back
    // with 0.
    EXPECT_EQ(formas[1].TIPO, 9);
    EXPECT_EQ(financeiro::tiposFormaPagamento().at(9), QStringLiteral("Convenio"));
    EXPECT_EQ(financeiro::tiposFormaPagamento().size(), 11);

    financeiro::excluirFormaPagamento(Conexao, formas[0].CODIGO);
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000014")), QStringLiteral("1"));
    // saving over a form another desk deleted is refused, not lost in silence
    f.FORMAPGTO = QStringLiteral("outra");
    // The false flag asks for a change of an existing row, which the delete above has removed.
    EXPECT_THROW(financeiro::gravarFormaPagamento(Conexao, econexao2, f, false), core::RegistroAlterado);
}

TEST_F(FormasECondicoes, GeracaoDoPlano) {
    struct Caso {
        const char* parcelas;
        bool entrada;
        std::vector<int> dias;
        QString tipoLinha1;
    };
    // With a down payment the days start at 0 and the first row takes the cash type: 3 instalments
    // of 30 days give 0, 30, 60 instead of 30, 60, 90. A count of 0 gives an empty plan, not an
    // error, so its type is never compared.
    const Caso casos[] = {
        {"3", false, {30, 60, 90}, QStringLiteral("CARTEIRA")},
        {"3", true, {0, 30, 60}, QStringLiteral("DINHEIRO")},
        {"1", true, {0}, QStringLiteral("DINHEIRO")},
        {"0", true, {}, QString()},
    };
    QStringList codigos;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.parcelas) + (c.entrada ? " com entrada" : " sem entrada"));
        const auto plano = financeiro::gerarPlanoCondicao(econexao2, geracao(c.parcelas, "30", c.entrada));
        // Stops here on a wrong size, since the loop below indexes c.dias by the plan's rows.
        ASSERT_EQ(plano.size(), c.dias.size());
        for (size_t k = 0; k < plano.size(); ++k) {
            EXPECT_EQ(plano[k].NUMERO, int(k) + 1);
            EXPECT_EQ(plano[k].DIAS, c.dias[k]);
            // the share is not rounded: 100 / 3 as the division gives it
            EXPECT_EQ(plano[k].PERCENTUAL, 100.0 / double(plano.size()));
            EXPECT_FALSE(plano[k].JUROS.has_value());
            EXPECT_EQ(plano[k].TIPO, k == 0 ? c.tipoLinha1 : QStringLiteral("CARTEIRA"));
            codigos << plano[k].CODIGO;
        }
    }
    // every plan draws codes of its own; none is used twice
    EXPECT_EQ(codigos.size(), 7);
    // The four plans have 3 + 3 + 1 + 0 = 7 rows; the count must stay 7 once duplicates are
    // removed.
    codigos.removeDuplicates();
    EXPECT_EQ(codigos.size(), 7);

    // Blank text in either field gives the general message, while text that is not a whole number
    // is quoted back in its own message.
    for (const auto& [parcelas, dias, texto] :
         {std::tuple{"", "30", QStringLiteral("Favor informar um número válido!")},
          std::tuple{"3", " ", QStringLiteral("Favor informar um número válido!")},
          std::tuple{"3", "3a", QStringLiteral("'3a' não é um número inteiro válido!")}}) {
        try {
            financeiro::gerarPlanoCondicao(econexao2, geracao(parcelas, dias, false));
            ADD_FAILURE() << "aceitou " << parcelas << "/" << dias;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), texto);
        }
    }
}

TEST_F(FormasECondicoes, GravarSubstituiOPlanoEmUmaVezEAsLinhasDoUCLog) {
    FichaCondicao c{QStringLiteral("000007"), QStringLiteral("ENTRADA 30/60 D'OESTE"), 3};
    auto plano = financeiro::gerarPlanoCondicao(econexao2, geracao("3", "30", true));
    // Kept to prove later that the rows of the first plan were removed and not left beside the new
    // ones.
    const QString primeiroCodigo = plano[0].CODIGO;
    // Only the last row gets a rate, so the read below covers both a stored rate and an absent
    // one.
    plano[2].JUROS = 2.5;
    financeiro::gravarCondicaoPagamento(conexoes, c, plano, true, 4, core::linhaNova);

    auto lido = financeiro::lerPlanoCondicao(econexao2, c.CODIGO);
    ASSERT_EQ(lido.size(), 3u);
    EXPECT_EQ(lido[0].TIPO, QStringLiteral("DINHEIRO"));
    // The comparison is exact: the share must come back from the table as the unrounded 33.333...,
    // not as 33.33.
    EXPECT_EQ(lido[1].PERCENTUAL, 100.0 / 3);
    EXPECT_FALSE(lido[1].JUROS.has_value());
    EXPECT_EQ(lido[2].JUROS, 2.5);
    // the sale screens find it by name with its rows
    const auto venda = financeiro::lerCondicao(econexao2, QStringLiteral("entrada 30/60 d'oeste"));
    ASSERT_TRUE(venda.has_value());
    EXPECT_EQ(venda->linhas.size(), 3u);

    // altered with a new plan of 2 rows whose shares do not add up to 100, and no count
    const financeiro::CondicaoLida lida{c, lido};
    c.PARCELAS.reset();
    auto novo = financeiro::gerarPlanoCondicao(econexao2, geracao("2", "15", false));
    // The generated shares are 50 and 50; changing one to 10 makes them add up to 60, and the save
    // must still accept the plan.
    novo[1].PERCENTUAL = 10;
    financeiro::gravarCondicaoPagamento(conexoes, c, novo, false, 4, &lida);
    lido = financeiro::lerPlanoCondicao(econexao2, c.CODIGO);
    ASSERT_EQ(lido.size(), 2u);
    // Two steps of 15 days. The second row of the old plan also had 30, so it is the row count
    // above and the query below that show the replacement.
    EXPECT_EQ(lido[1].DIAS, 30);
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000016 where CODIGO = '%1'").arg(primeiroCodigo)),
              QStringLiteral("0"));
    // coalesce turns a NULL count into -1, which tells a cleared PARCELAS from a stored 0.
    EXPECT_EQ(um(QStringLiteral("select coalesce(PARCELAS, -1) from c000015")), QStringLiteral("-1"));

    // One log row per save, level 1 for the inclusion and level 2 for the change; the rows of the
    // plan add none.
    EXPECT_EQ(logs(), QStringList({QStringLiteral("Incluiu Condicao de Pagamento - ENTRADA 30/60 D'OESTE @1"),
                                   QStringLiteral("Alterou Condicao de Pagamento - ENTRADA 30/60 D'OESTE @2")}));
}

TEST_F(FormasECondicoes, GravacaoRecusadaOuFalhaNaoDeixaNada) {
    auto plano = financeiro::gerarPlanoCondicao(econexao2, geracao("2", "30", false));
    // A description made of spaces counts as missing.
    FichaCondicao vazia{QStringLiteral("000001"), QStringLiteral("  "), 2};
    try {
        financeiro::gravarCondicaoPagamento(conexoes, vazia, plano, true, 1, core::linhaNova);
        ADD_FAILURE();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar a condição de pagamento!"));
    }
    // a plan row the table cannot take fails the whole save: no condition either
    plano[1].TIPO = QString(51, QLatin1Char('X'));
    FichaCondicao c{QStringLiteral("000001"), QStringLiteral("30/60"), 2};
    EXPECT_ANY_THROW(financeiro::gravarCondicaoPagamento(conexoes, c, plano, true, 1, core::linhaNova));
    // Commits whatever the failed save might have left pending on this connection, so that a
    // half-written condition would show up in the counts below.
    Conexao.confirmar();
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000015")), QStringLiteral("0"));
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000016")), QStringLiteral("0"));
    EXPECT_TRUE(logs().isEmpty());
}

// Desk B read a condition and its plan; desk A then changed the name, or
// only a share of the plan, or deleted the condition: B's save is refused
// and A's work stays.
TEST_F(FormasECondicoes, CondicaoOuPlanoAlteradoEmOutraMesaRecusaAGravacao) {
    // Desk A gets an explicit connection of its own, while Conexao plays desk B. The other two
    // connections are shared, so the desks differ in the one that comes first in ConexoesCondicao.
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    const financeiro::ConexoesCondicao deA{a, econexao2, conn};
    // Hands over connection parameters instead of a connection, so the value is not read through
    // the transaction of either desk.
    const auto valor = [this](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    const FichaCondicao ficha{QStringLiteral("000001"), QStringLiteral("30/60"), 2};
    const auto lerEm = [](db::Conexao& cx) {
        financeiro::CondicaoLida l{financeiro::lerCondicoesPagamento(cx).at(0), {}};
        l.plano = financeiro::lerPlanoCondicao(cx, l.ficha.CODIGO);
        // Ends the reading transaction, so the desk keeps only the values in memory while the
        // other desk writes.
        cx.confirmar();
        return l;
    };
    // B changes the count of instalments over what it read
    const auto lerEmB = [&] {
        const financeiro::CondicaoLida lida = lerEm(Conexao);
        // Reading and saving are split: B reads when lerEmB runs and saves when the returned
        // function is called, after A has acted. lida is captured by copy because the pointer
        // passed to the save must still be valid then.
        return std::function<void()>([this, lida] {
            FichaCondicao f = lida.ficha;
            f.PARCELAS = 3;
            std::vector<ParcelaCondicao> plano = lida.plano;
            financeiro::gravarCondicaoPagamento(conexoes, f, plano, false, 1, &lida);
        });
    };
    const auto mudarEmA = [&](const std::function<void(financeiro::CondicaoLida&)>& mudar) {
        const financeiro::CondicaoLida lida = lerEm(a);
        // The change is made on a copy, so A's own save is compared with the unchanged row it
        // read.
        financeiro::CondicaoLida nova = lida;
        mudar(nova);
        financeiro::gravarCondicaoPagamento(deA, nova.ficha, nova.plano, false, 1, &lida);
    };
    const auto excluirEmA = [&] { financeiro::excluirCondicaoPagamento(deA, ficha, true, 1); };
    // B's change over the condition as first typed, handed no row as read
    const auto semLinhaLidaEmB = [&] {
        FichaCondicao f = ficha;
        f.PARCELAS = 3;
        std::vector<ParcelaCondicao> plano = lerEm(Conexao).plano;
        // Neither a new row nor a row as read: the flag says change, but linhaNova stands where
        // the baseline belongs.
        financeiro::gravarCondicaoPagamento(conexoes, f, plano, false, 1, core::linhaNova);
    };

    // The cases differ in what A changes. The first alters the name in c000015; the second moves
    // only the second instalment, from 60 to 45 days, and leaves the header as it was, so the
    // refusal has to come from comparing the plan. The second case gives no values for the
    // trailing members, which take their defaults.
    const teste::RegistroDeDuasMesas casos[] = {
        {"nome",
         lerEmB,
         [&] { mudarEmA([](financeiro::CondicaoLida& l) { l.ficha.CONDPGTO = QStringLiteral("30/60 DIAS"); }); },
         excluirEmA,
         [&] { return valor(QStringLiteral("select CONDPGTO from c000015")); },
         [] {}, std::nullopt, semLinhaLidaEmB},
        {"plano",
         lerEmB,
         [&] { mudarEmA([](financeiro::CondicaoLida& l) { l.plano.at(1).DIAS = 45; }); },
         excluirEmA,
         [&] { return valor(QStringLiteral("select DIAS from c000016 where NUMERO = 2")); }},
    };
    // Each case starts from condition 000001 saved as new by desk A. lerEm() takes the first
    // condition and the queries name no code, so both rely on it being the only one in the table.
    for (const teste::RegistroDeDuasMesas& caso : casos) {
        FichaCondicao f = ficha;
        auto plano = financeiro::gerarPlanoCondicao(econexao2, geracao("2", "30", false));
        financeiro::gravarCondicaoPagamento(deA, f, plano, true, 1, core::linhaNova);
        teste::conferirRegistroDeDuasMesas(caso);
    }
}

TEST_F(FormasECondicoes, SoUsuarioPrivilegiadoExcluiACondicaoComSeuPlano) {
    FichaCondicao a{QStringLiteral("000001"), QStringLiteral("A"), 2};
    FichaCondicao b{QStringLiteral("000002"), QStringLiteral("B"), 1};
    auto planoA = financeiro::gerarPlanoCondicao(econexao2, geracao("2", "30", false));
    auto planoB = financeiro::gerarPlanoCondicao(econexao2, geracao("1", "30", false));
    financeiro::gravarCondicaoPagamento(conexoes, a, planoA, true, 1, core::linhaNova);
    financeiro::gravarCondicaoPagamento(conexoes, b, planoB, true, 1, core::linhaNova);

    // The flag after the condition says whether the user is privileged. The refusal must come
    // before anything is deleted: the plans of 2 and 1 rows still add up to 3, with both headers
    // in place.
    try {
        financeiro::excluirCondicaoPagamento(conexoes, a, false, 1);
        ADD_FAILURE();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Acesso não permitido!"));
    }
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000016")), QStringLiteral("3"));
    EXPECT_EQ(um(QStringLiteral("select count(*) from c000015")), QStringLiteral("2"));

    financeiro::excluirCondicaoPagamento(conexoes, a, true, 1);
    // list() joins the remaining codes into one string, so a lone 000002 shows that A is gone from
    // both tables and that B kept its plan.
    EXPECT_EQ(um(QStringLiteral("select list(CODIGO) from c000015")), QStringLiteral("000002"));
    EXPECT_EQ(um(QStringLiteral("select list(CODCONDPGTO) from c000016")), QStringLiteral("000002"));
    EXPECT_EQ(logs().last(), QStringLiteral("Excluiu Condicoes de Pagamento - A @3"));
}

}  // namespace
