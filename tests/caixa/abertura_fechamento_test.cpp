/*
 * Opens, closes and reopens the cash desks in a test database and checks the desk states, the
 * balances and the rows each step writes. The general desk sets the date for all desks, and an
 * individual desk is opened within that day. In these tests a state of 1 is an open desk and 2 a
 * closed one, while individual desks stand at 3 after the general opening. Movement 0 is the
 * opening balance, 1 an entry and 2 an exit, with exits held as negative values.
 */
#include "base_caixa.h"

#include <QString>

#include <atomic>
#include <thread>

namespace {

using caixa::Recusa;
using core::Moeda;
using teste::reais;

class AberturaFechamento : public teste::BaseCaixa {
protected:
    // Starts from a closed general desk with a balance of 100, ready for a new day to be opened.
    void SetUp() override {
        BaseCaixa::SetUp();
        sql(QStringLiteral("update c000045 set SITUACAO = 2, SALDO = 100 where CODIGO = '000099'"));
    }
    // Returns the text of the refusal, or an empty string when f goes through. Other exceptions
    // are not caught and fail the test.
    QString recusa(const std::function<void()>& f) {
        try {
            f();
        } catch (const Recusa& e) {
            return e.texto();
        }
        return {};
    }
};

TEST_F(AberturaFechamento, AberturaGeralComSaldoAnteriorMenorLancaOAcerto) {
    const QDate novo(2026, 3, 11);
    // The previous balance is 100 but only 50 is carried into the day. The opening row keeps the
    // full 100 and a second row takes out the difference, 50 - 100 = -50, so the day starts at 50.
    caixa::abrirCaixaGeral(conexao, econexao2, novo, reais(100), reais(50));
    const auto ls = caixa::lancamentosDoDia(conexao, caixa::kCaixaGeral, novo);
    ASSERT_EQ(ls.size(), 2);
    EXPECT_EQ(ls[0].movimento, 0);
    EXPECT_EQ(ls[0].codcaixa, caixa::kCaixaGeral);
    EXPECT_EQ(ls[0].codoperador, caixa::kCaixaGeral);
    EXPECT_EQ(ls[0].entrada, reais(100));
    EXPECT_EQ(ls[0].valor, reais(100));
    EXPECT_EQ(ls[0].codconta, QStringLiteral("000010"));
    EXPECT_EQ(ls[0].historico, QStringLiteral("S A L D O   A N T E R I O R"));
    EXPECT_EQ(ls[1].movimento, 2);
    EXPECT_EQ(ls[1].saida, reais(50));
    EXPECT_EQ(ls[1].valor, reais(-50));
    EXPECT_EQ(ls[1].codconta, QStringLiteral("000020"));
    EXPECT_EQ(ls[1].historico, QStringLiteral("Acerto do Saldo Anterior"));
    // Opening the general desk moves every desk to the new date, but only the general one becomes
    // open.
    for (const auto& c : caixa::listarCaixas(conexao)) {
        EXPECT_EQ(c.data, novo) << c.codigo.toStdString();
        EXPECT_EQ(c.situacao, c.geral() ? 1 : 3) << c.codigo.toStdString();
    }
    // the same date again: refused, nothing written
    sql(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000099'"));
    EXPECT_EQ(recusa([&] { caixa::abrirCaixaGeral(conexao, econexao2, novo, reais(100), reais(100)); }),
              QStringLiteral("Já existe um caixa com esta data! Favor verificar"));
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(desk(caixa::kCaixaGeral).situacao, 2);

    // The other direction: 130 against 100 gives an entry of 30 instead of an exit.
    caixa::abrirCaixaGeral(conexao, econexao2, novo.addDays(1), reais(100), reais(130));
    const auto acima = caixa::lancamentosDoDia(conexao, caixa::kCaixaGeral, novo.addDays(1));
    ASSERT_EQ(acima.size(), 2);
    EXPECT_EQ(acima[1].movimento, 1);
    EXPECT_EQ(acima[1].entrada, reais(30));
    EXPECT_EQ(acima[1].codconta, QStringLiteral("000010"));
    // With equal amounts there is no difference to settle, so the opening row stands alone.
    caixa::abrirCaixaGeral(conexao, econexao2, novo.addDays(2), reais(100), reais(100));
    EXPECT_EQ(caixa::lancamentosDoDia(conexao, caixa::kCaixaGeral, novo.addDays(2)).size(), 1);
}

// Two workstations open the general desk for one date at the same moment: one
// opening row, and the other is told the date is taken.
TEST_F(AberturaFechamento, DuasEstacoesAbrindoOMesmoDia) {
    const QDate novo(2026, 3, 12);
    std::atomic<int> prontas{0};
    QString resultado[2];
    // Each station has its own pair of connections, so the two openings meet only in the database.
    // Each also writes only its own place in resultado, which is read after both threads have
    // ended.
    auto estacao = [&](int i) {
        db::Conexao c{db::Modo::Explicito};
        db::Conexao c2{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        c2.abrir(banco.parametros());
        ++prontas;
        // Holds the first thread until the second has connected too, so that the openings really
        // overlap.
        while (prontas < 2) {
        }
        try {
            caixa::abrirCaixaGeral(c, c2, novo, reais(100), reais(100));
            resultado[i] = QStringLiteral("ok");
        } catch (const Recusa& e) {
            resultado[i] = e.texto();
        } catch (const std::exception& e) {
            // An exception leaving the thread would end the whole test program. Kept as text, it
            // makes the comparison below fail and shows up in its message.
            resultado[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    const QString recusada = QStringLiteral("Já existe um caixa com esta data! Favor verificar");
    // Either station may win, so both outcomes are accepted, but exactly one opening must succeed
    // and the other must be refused with this text.
    EXPECT_TRUE((resultado[0] == QStringLiteral("ok") && resultado[1] == recusada) ||
                (resultado[1] == QStringLiteral("ok") && resultado[0] == recusada))
        << resultado[0].toStdString() << " / " << resultado[1].toStdString();
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000044 where MOVIMENTO = 0")), 1);
}

TEST_F(AberturaFechamento, AberturaIndividualComESemSuprimento) {
    // With a supply of zero the desk opens without writing a row.
    caixa::abrirCaixaIndividual(conexao, econexao2, QStringLiteral("000002"), Moeda());
    EXPECT_EQ(desk(QStringLiteral("000002")).situacao, 1);
    EXPECT_EQ(linhas(), 0);
    caixa::abrirCaixaIndividual(conexao, econexao2, QStringLiteral("000001"), reais(30));
    EXPECT_EQ(desk(QStringLiteral("000001")).situacao, 1);
    const auto noCaixa = caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), dia);
    ASSERT_EQ(noCaixa.size(), 1);
    EXPECT_EQ(noCaixa[0].movimento, 1);
    EXPECT_EQ(noCaixa[0].entrada, reais(30));
    EXPECT_EQ(noCaixa[0].codconta, QStringLiteral("000010"));
    EXPECT_EQ(noCaixa[0].historico, QStringLiteral("Suprimento para o Caixa 000001"));
    // The general total also takes in the individual desk: the 30 that entered there meets the
    // exit of -30, so the balance is zero while the exits alone show -30.
    const auto geral = caixa::totaisDoDia(conexao, caixa::kCaixaGeral, dia);
    EXPECT_EQ(geral.saldo(), Moeda());  // the supply nets to zero in the general total
    EXPECT_EQ(geral.movimento(2), reais(-30));
}

TEST_F(AberturaFechamento, FechamentoGeralEReabertura) {
    sql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO in ('000099', '000001')"));
    // The arguments after the desk are movement, entry, exit and value: here the opening balance
    // of 100.
    lancar(caixa::kCaixaGeral, 0, 100, 0, 100);
    // An open individual desk blocks the general closing, and the refused withdrawal must leave no
    // row.
    EXPECT_EQ(recusa([&] { caixa::fecharCaixaGeral(conexao, econexao2, reais(10)); }),
              QStringLiteral("Existem caixas individuais abertos! Para prosseguir é necessário o fechamento dos mesmos!"));
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(desk(caixa::kCaixaGeral).situacao, 1);

    caixa::fecharCaixaIndividual(conexao, QStringLiteral("000001"));
    // a manual exit whose history starts like the closing withdrawal, and one of another day
    lancar(caixa::kCaixaGeral, 2, 0, 5, -5, QStringLiteral("**RETIRADA** do dono"));
    lancar(caixa::kCaixaGeral, 2, 0, 7, -7, caixa::kHistoricoRetirada, dia.addDays(-1));
    // The balance kept is 100 - 5 - 60 = 35. The manual exit of 5 counts, while the 7 belongs to
    // the day before and does not.
    EXPECT_EQ(caixa::fecharCaixaGeral(conexao, econexao2, reais(60)), reais(35));
    EXPECT_EQ(desk(caixa::kCaixaGeral).situacao, 2);
    EXPECT_EQ(desk(caixa::kCaixaGeral).saldo, reais(35));
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000044 where HISTORICO = '**RETIRADA** - Fechamento de "
                                    "Caixa' and DATA = '2026-03-10' and SAIDA = 60 and VALOR = -60")),
              1);

    // Of the four rows, only the 60 withdrawn at closing may go. The manual exit shares just the
    // start of its text, and the other withdrawal has the right text but another date, so matching
    // on either alone would delete too much.
    caixa::reabrirCaixa(conexao, caixa::kCaixaGeral);
    EXPECT_EQ(desk(caixa::kCaixaGeral).situacao, 1);
    EXPECT_EQ(desk(caixa::kCaixaGeral).saldo, Moeda());
    EXPECT_EQ(linhas(), 3);  // only that date's closing withdrawal went
    EXPECT_EQ(recusa([&] { caixa::reabrirCaixa(conexao, caixa::kCaixaGeral); }),
              QStringLiteral("Caixa não está fechado!"));

    // withdrawal 0: no row, the whole balance kept
    EXPECT_EQ(caixa::fecharCaixaGeral(conexao, econexao2, Moeda()), reais(95));
    EXPECT_EQ(linhas(), 3);
    caixa::reabrirCaixa(conexao, QStringLiteral("000001"));
    EXPECT_EQ(desk(QStringLiteral("000001")).situacao, 1);
}

}  // namespace
