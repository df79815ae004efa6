/*
 * Checks how an instalment's state, days late, interest and open amount follow from its balance,
 * its dates and the interest settings, and how a receipt's account key is cut from an instalment
 * code. Today is a fixed date handed to calcularParcela, so the results do not depend on the
 * clock. A table of day offsets and amounts runs through one loop, and the later tests cover a due
 * date with an hour, a missing due date and code lengths.
 */
#include "financeiro/parcelas.h"

#include <gtest/gtest.h>

using core::Moeda;
using financeiro::calcularParcela;
using financeiro::ConfiguracaoJuros;
using financeiro::ParcelaReceber;

namespace {

const QDate hoje(2026, 3, 20);

QDateTime dia(int deslocamento) { return QDateTime(hoje.addDays(deslocamento), QTime(0, 0)); }

// Interest is simple, per day on the balance, and the fine is a percentage added once: 100 at 1 %
// for 10 days plus 2 % gives 10 + 2 = 12. Grace only delays the charge: on day 11 with a grace of
// 10 the count still starts at the due date, giving 11 + 2 = 13.
TEST(CalculoParcela, StatusDiasJurosERestante) {
    const struct {
        const char* caso;
        ConfiguracaoJuros cfg;
        int situacao;
        const char* saldo;
        int vencimento;       // days from today
        int pagamento;        // days from today; 999: never received
        int situacao2;        // 0: empty
        int dias;             // -999: empty
        const char* juros;    // nullptr: empty
        const char* restante;
    } casos[] = {
        {"taxa 0: a multa entra no restante", {10, 0, 2}, 1, "100", -30, 999, 3, 30, "2", "102"},
        {"carencia 5, taxa 1 %, multa 2 %, 10 dias", {5, 1, 2}, 1, "100", -10, 999, 3, 10, "12", "112"},
        {"o mesmo com taxa 0", {5, 0, 2}, 1, "100", -10, 999, 3, 10, "2", "102"},
        {"3 dias de atraso dentro da carencia", {5, 1, 2}, 1, "100", -3, 999, 3, 3, nullptr, "100"},
        {"exemplo: taxa 0,33, carencia 10, 30 dias", {10, 0.33, 2}, 1, "100", -30, 999, 3, 30, "11.9", "111.9"},
        {"8 dias, ainda na carencia", {10, 0.33, 2}, 1, "100", -8, 999, 3, 8, nullptr, "100"},
        {"um dia, sem multa nem carencia", {0, 0.33, 0}, 1, "100", -1, 999, 3, 1, "0.33", "100.33"},
        {"dias iguais a carencia: nada", {10, 1, 2}, 1, "100", -10, 999, 3, 10, nullptr, "100"},
        {"um dia alem da carencia: tudo", {10, 1, 2}, 1, "100", -11, 999, 3, 11, "13", "113"},
        {"recebimento apos o vencimento: conta dele, sem multa", {0, 1, 2}, 1, "60", -30, -5, 3, 5, "3", "63"},
        {"recebimento antes do vencimento: conta do vencimento, sem multa", {0, 1, 2}, 1, "60", -10, -20, 3, 10, "6",
         "66"},
        {"saldo zero: credito do cliente", {0, 1, 2}, 1, "0", -10, 999, 5, 0, "0", "0"},
        {"saldo negativo", {0, 1, 2}, 1, "-5", -10, 999, 5, 0, "0", "-5"},
        {"paga", {0, 1, 2}, 2, "0", -10, -10, 2, 0, "0", "0"},
        {"vence hoje", {0, 1, 2}, 1, "100", 0, 999, 4, 0, nullptr, "100"},
        {"vence em 10 dias", {0, 1, 2}, 1, "100", 10, 999, 1, -10, nullptr, "100"},
        {"taxa negativa da juros negativos", {0, -1, 0}, 1, "100", -2, 999, 3, 2, "-2", "98"},
        {"multa negativa nao entra", {0, 0, -2}, 1, "100", -2, 999, 3, 2, "0", "100"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ParcelaReceber p;
        p.SITUACAO = c.situacao;
        p.VALOR_ATUAL = *Moeda::deTexto(QString::fromLatin1(c.saldo));
        p.DATA_VENCIMENTO = dia(c.vencimento);
        if (c.pagamento != 999)
            p.DATA_PAGAMENTO = dia(c.pagamento);
        const auto r = calcularParcela(p, hoje, c.cfg);
        EXPECT_EQ(r.situacao2.value_or(0), c.situacao2);
        // Empty needs a marker outside the real range, because negative counts are valid: an
        // instalment due in 10 days has -10.
        EXPECT_EQ(r.DIAS.value_or(-999), c.dias);
        // No interest and zero interest are different results: within the grace period the field
        // stays empty, while an overdue balance with nothing to add gets 0.
        if (c.juros)
            EXPECT_EQ(r.juros, Moeda::deTexto(QString::fromLatin1(c.juros)));
        else
            EXPECT_FALSE(r.juros.has_value());
        EXPECT_EQ(r.RESTANTE, *Moeda::deTexto(QString::fromLatin1(c.restante)));
    }
}

// Due today at 10:00 gives state 1, where midnight gives 4 in the table above, so the hour
// matters. A missing due date counts from 1899-12-30, day zero of OLE dates, and so comes out
// overdue.
TEST(CalculoParcela, VencimentoComHoraNuncaEhHojeESemDataContaDoDiaZero) {
    ParcelaReceber p;
    p.VALOR_ATUAL = Moeda::deCentavos(10000);
    p.DATA_VENCIMENTO = QDateTime(hoje, QTime(10, 0));
    EXPECT_EQ(calcularParcela(p, hoje, {}).situacao2, 1);

    p.DATA_VENCIMENTO = QDateTime();
    const auto r = calcularParcela(p, hoje, {0, 0, 0});
    EXPECT_EQ(r.situacao2, 3);
    EXPECT_EQ(r.DIAS, QDate(1899, 12, 30).daysTo(hoje));
}

// Only a code longer than nine characters changes: 000077/INC has ten and loses its last letter.
TEST(ContaDoRecibo, NoveCaracteresDoCodigo) {
    const struct { const char* codigo; const char* conta; } casos[] = {
        {"000123/01", "000123/01"}, {"000045s01", "000045s01"}, {"000077/INC", "000077/IN"}, {"000078/RE", "000078/RE"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(financeiro::contaDoRecibo(QString::fromLatin1(c.codigo)), QString::fromLatin1(c.conta)) << c.codigo;
}

}  // namespace
