/*
 * Exercises the posting of instalment receipts against a test database, plus two pure functions:
 * an amount written in words and the discount check. The posting tests insert instalments, turn
 * them into a PagamentoParcelas, adjust its means and totals, and hand it to receberParcelas. They
 * then read the instalment, receipt and cash tables back as joined text, so one comparison covers
 * a whole row. Two dates are kept apart on purpose: the payment date, 2026-03-12, lands on the
 * instalment, while cash rows carry the desk's own date, 2026-03-10. The later tests make a write
 * fail, or let two connections compete for one row, to show that a posting is whole or absent.
 */
#include "base_receber.h"

#include "financeiro/extenso.h"
#include "financeiro/recebimento.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using financeiro::DestinoRecebimento;
using financeiro::PagamentoParcelas;
using teste::reais;

// Zero is a valid amount with an empty text and no error, while 1000000.00 and -0.01 give an empty
// text and the out-of-range message. The accepted range therefore runs from 0 to 999999.99, and a
// caller has to look at the error to tell zero from a refusal.
TEST(Extenso, ValoresPorExtenso) {
    struct Caso {
        double valor;
        const char* texto;
        bool erro;
    };
    // Texts are compared to the letter, including the two spaces in "Um Mil,  e Um Reais." and the
    // comma before the cents, so a change of punctuation or spacing in the function shows up here.
    const Caso casos[] = {
        {0.01, "Um Centavo.", false},
        {0.50, "Cinquenta Centavos.", false},
        {1.00, "Um Real.", false},
        {1.50, "Um Real, e Cinquenta Centavos.", false},
        {3.00, "Tres Reais.", false},
        {14.00, "Quatorze Reais.", false},
        {100.00, "Cem Reais.", false},
        {101.00, "Cento e Um Reais.", false},
        {111.00, "Cento e Onze Reais.", false},
        {150.00, "Cento e Cinquenta Reais.", false},
        {1000.00, "Um Mil Reais.", false},
        {1001.00, "Um Mil,  e Um Reais.", false},
        {2500.75, "Dois Mil, Quinhentos Reais, e Setenta e Cinco Centavos.", false},
        {999999.99,
         "Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais, e Noventa e Nove Centavos.", false},
        {0, "", false},
        {1000000.00, "", true},
        {-0.01, "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        // Starting from a non-empty text proves that a successful call clears the error and does
        // not merely leave it alone.
        QString erro = QStringLiteral("x");
        EXPECT_EQ(financeiro::ValorPorExtenso(reais(c.valor), &erro), QString::fromUtf8(c.texto));
        EXPECT_EQ(erro, c.erro ? financeiro::kExtensoForaDoIntervalo : QString());
    }
}

// Builds payments and reads their effects back. In the strings it returns, SITUACAO 1 is an
// instalment with a balance still standing and 2 a settled one.
class Recebimento : public teste::BaseReceber {
protected:
    // The ticked rows as the manager hands them, with the screen's sums.
    PagamentoParcelas pagamento(const QStringList& codigos) {
        PagamentoParcelas p;
        // The result is dereferenced unchecked, so the general desk has to exist in the test
        // database before a payment can be built.
        p.caixa = *caixa::lerCaixa(conexao, caixa::kCaixaGeral);
        // Two days after the desk's date, so that an assertion can tell which of the two dates a
        // write used.
        p.data = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        p.nomeCliente = QStringLiteral("JOÃO DA SILVA DE ALBUQUERQUE");
        for (const QString& c : codigos) {
            auto l = linha(c);
            l.FILTRO = 1;
            // Sums start from what the rows hold now. A test that types its own interest or
            // discount must overwrite juros and total afterwards, because nothing recomputes them.
            p.liquido += l.VALOR_ATUAL;
            p.juros += l.juros();
            p.total += l.restante();
            p.parcelas.push_back(l);
        }
        return p;
    }
    // Gives balance, paid, situation and payment date, as in "50.00|50.00|1|2026-03-12". The
    // coalesce is needed because a null payment date would turn the whole SQL concatenation null;
    // an instalment that was not paid shows "-" there.
    QString parcelaNoBanco(const QString& codigo) {
        return valor(QStringLiteral("select cast(VALOR_ATUAL as numeric(18,2)) || '|' || "
                                    "cast(VALOR_PAGO as numeric(18,2)) || '|' || SITUACAO || '|' || "
                                    "coalesce(cast(cast(DATA_PAGAMENTO as date) as varchar(10)), '-') "
                                    "from c000049 where CODIGO = '%1'")
                         .arg(codigo))
            .toString();
    }
    // receipts: key, paid, cash, card, credit, change, interest, discount
    QStringList recibos() {
        QStringList r;
        // A fresh connection sees just what the posting has committed, so a receipt left in an
        // open transaction would be missing from the list.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        // Sorting by instalment key makes the list independent of the order in which the receipts
        // were written.
        db::Consulta q(outra, QStringLiteral("select CODCONTA, VALOR_PAGO, DINHEIRO, CARTAO, CREDITO, TROCO, VALOR_JUROS, "
                                             "VALOR_DESCONTO, CAIXA_BANCO from c000050 order by CODCONTA"));
        while (q.proxima()) {
            QStringList c{q.texto(QStringLiteral("CODCONTA"))};
            // The order of these names fixes the columns of the expected strings; adding or moving
            // one changes the expectations of the tests that compare receipts.
            for (const char* m : {"VALOR_PAGO", "DINHEIRO", "CARTAO", "CREDITO", "TROCO", "VALOR_JUROS", "VALOR_DESCONTO"})
                c << q.moeda(QString::fromLatin1(m)).texto(2);
            // The last column is 1 for a receipt into the desk and 2 for one into a bank account.
            c << QString::number(q.inteiro(QStringLiteral("CAIXA_BANCO")));
            r << c.join(QLatin1Char(' '));
        }
        return r;
    }
    // cash rows: kind, value, entrada, saida, desk, date, history
    QStringList caixaLinhas() {
        QStringList r;
        // As in recibos(), a separate connection limits the reading to committed rows.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        // CODCONTA is printed between the desk and the date, the "000030" in the expected strings.
        // Sorting by CODIGO lets the tests state which row comes first, such as the receipt before
        // its interest.
        db::Consulta q(outra, QStringLiteral("select MOVIMENTO, VALOR, ENTRADA, SAIDA, CODCAIXA, CODOPERADOR, CODCONTA, "
                                             "DATA, HISTORICO from c000044 order by CODIGO"));
        // The number fills %1 first, then one call with seven strings fills %2 to %8 in a single
        // pass, so a percent sign inside the history text would not be taken for a placeholder.
        while (q.proxima())
            r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(q.inteiro(QStringLiteral("MOVIMENTO")))
                     .arg(q.moeda(QStringLiteral("VALOR")).texto(2), q.moeda(QStringLiteral("ENTRADA")).texto(2),
                          q.moeda(QStringLiteral("SAIDA")).texto(2), q.texto(QStringLiteral("CODCAIXA")),
                          q.texto(QStringLiteral("CODCONTA")),
                          q.data(QStringLiteral("DATA")).toString(Qt::ISODate), q.texto(QStringLiteral("HISTORICO")));
        return r;
    }
    // Returns an empty text when nothing was refused, which then differs from the expected
    // message. Exceptions other than Recusa pass through and fail the test under their own name.
    QString textoDaRecusa(const std::function<void()>& f) {
        try {
            f();
        } catch (const financeiro::Recusa& r) {
            return r.texto();
        }
        return {};
    }
};

// 150.00 in cash for two instalments of 100.00: without the remainder the first
// is paid and the second keeps 50.00; with it both are paid and a "/RE" of 50.00
// falls due on the desk's date.
TEST_F(Recebimento, DuasParcelasPagasEmParteComESemRestante) {
    for (const bool restante : {false, true}) {
        SCOPED_TRACE(restante);
        // Both rounds insert the same instalment codes, so the tables are emptied first and the
        // results of one round cannot leak into the next.
        for (const char* t : {"c000049", "c000050", "c000044"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje.addDays(5), 100);
        parcela(QStringLiteral("000010/02"), QStringLiteral("000001"), hoje.addDays(35), 100);
        // The rows are ticked with /02 first, yet the money must reach /01 first: the posting may
        // not rely on the order of the list it is given.
        auto p = pagamento({QStringLiteral("000010/02"), QStringLiteral("000010/01")});
        p.meios.dinheiro = reais(150);
        p.gerarRestante = restante;
        const auto r = financeiro::receberParcelas(conexoes(), p);
        // The list of codes begins with its separator; code that prints it has to drop the leading
        // comma.
        EXPECT_EQ(r.codigosRecebidos, QStringLiteral(", 000010/01, 000010/02"));
        EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/01")), QStringLiteral("0.00|100.00|2|2026-03-12"));
        // One cash row covers both instalments. The customer's name is cut to 20 characters, and
        // the document number is left out because there is more than one.
        EXPECT_EQ(caixaLinhas(), QStringList{QStringLiteral(
                                     "9 150.00 150.00 0.00 000099 000030 2026-03-10 Recebto. JOÃO DA SILVA DE ALB")});
        if (!restante) {
            EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/02")), QStringLiteral("50.00|50.00|1|2026-03-12"));
            // The 150.00 is used up in order: 100.00 settles the first instalment and the
            // remaining 50.00 goes to the second, whose receipt shows just that part.
            EXPECT_EQ(recibos(), (QStringList{"000010/01 100.00 100.00 0.00 0.00 0.00 0.00 0.00 1",
                                              "000010/02 50.00 50.00 0.00 0.00 0.00 0.00 0.00 1"}));
            EXPECT_TRUE(r.codigoRestante.isEmpty());
        } else {
            EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/02")), QStringLiteral("0.00|100.00|2|2026-03-12"));
            ASSERT_TRUE(r.codigoRestante.endsWith(QLatin1String("/RE")));
            // The remainder is a new instalment of 200.00 − 150.00 = 50.00, open, with fixed texts
            // in CODVENDA and DOCUMENTO and the desk's code as its seller.
            EXPECT_EQ(valor(QStringLiteral("select CODVENDA || '|' || DOCUMENTO || '|' || TIPO || '|' || CODVENDEDOR "
                                           "|| '|' || CODCAIXA || '|' || cast(VALOR_ATUAL as numeric(18,2)) || '|' || "
                                           "cast(DATA_VENCIMENTO as date) || '|' || SITUACAO from c000049 "
                                           "where CODIGO = '%1'")
                                .arg(r.codigoRestante))
                          .toString(),
                      QStringLiteral("RESTAN|RESTANTE DEBITO|CARTEIRA|000099|000099|50.00|2026-03-10|1"));
            // Each receipt counts its instalment as paid in full, but the cash column still adds
            // up to the money handed over: 150.00 × 100 / 200 = 75.00 on each.
            EXPECT_EQ(recibos(), (QStringList{"000010/01 100.00 75.00 0.00 0.00 0.00 0.00 0.00 1",
                                              "000010/02 100.00 75.00 0.00 0.00 0.00 0.00 0.00 1"}));
        }
    }
}

// One instalment: interest and discount rows, a short payment that leaves the
// interest in the balance, an overpayment as credit or as change, and the cent
// either way that counts as paid.
TEST_F(Recebimento, UmaParcelaJurosCreditoTrocoEArredondamento) {
    // One payment of a 100.00 instalment and what it must leave: parcela is the text of
    // parcelaNoBanco() and linhas the cash rows in the order written. The flag credito decides
    // whether an excess is kept for the customer or given back.
    struct Caso {
        const char* nome;
        double juros, desconto, dinheiro, cartao;
        bool credito;
        const char* parcela;
        QStringList linhas;
    };
    // With a single instalment the history also names its document, unlike the rows of the
    // two-instalment test.
    const QString d = QStringLiteral(" - Docto: DOC 000010/01");
    const QString nome = QStringLiteral("JOÃO DA SILVA DE ALB");
    // With interest of 10.00 the debt is 110.00, so 90.00 leaves 20.00. Kinds 13 and 14, interest
    // and discount, have neither entrada nor saida, so they do not move the desk's cash. Credit of
    // 5.00 leaves a balance of -5.00 and the instalment open. Change out of cash is netted in the
    // one row, 105.00 becoming 100.00; change out of a card payment needs its own cash row of
    // -10.00 with a saida. That row's history would be 61 characters long and is cut to 60, losing
    // its last digit.
    const Caso casos[] = {
        {"juros, pago a menos", 10, 0, 90, 0, false, "20.00|90.00|1|2026-03-12",
         {"9 90.00 90.00 0.00 000099 000030 2026-03-10 Recebto. " + nome + d,
          "13 10.00 0.00 0.00 000099 000030 2026-03-10 Juros Recebido " + nome + d}},
        {"desconto", 0, 4, 96, 0, false, "0.00|96.00|2|2026-03-12",
         {"9 96.00 96.00 0.00 000099 000030 2026-03-10 Recebto. " + nome + d,
          "14 4.00 0.00 0.00 000099 000030 2026-03-10 Desc.Recebto. " + nome + d}},
        {"credito", 0, 0, 105, 0, true, "-5.00|105.00|1|2026-03-12",
         {"9 105.00 105.00 0.00 000099 000030 2026-03-10 Recebto. " + nome + d}},
        {"troco no dinheiro", 0, 0, 105, 0, false, "0.00|100.00|2|2026-03-12",
         {"9 100.00 100.00 0.00 000099 000030 2026-03-10 Recebto. " + nome + d}},
        {"troco de cartao", 0, 0, 0, 110, false, "0.00|100.00|2|2026-03-12",
         {"12 110.00 0.00 0.00 000099 000030 2026-03-10 Recebto. " + nome + d,
          ("9 -10.00 0.00 10.00 000099 000030 2026-03-10 " + (QStringLiteral("Troco no Recebto. ") + nome + d).left(60))}},
        {"um centavo a menos", 0, 0, 99.99, 0, false, "0.00|99.99|2|2026-03-12",
         {"9 99.99 99.99 0.00 000099 000030 2026-03-10 Recebto. " + nome + d}},
        {"um centavo a mais como credito", 0, 0, 100.01, 0, true, "0.00|100.01|2|2026-03-12",
         {"9 100.01 100.01 0.00 000099 000030 2026-03-10 Recebto. " + nome + d}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"c000049", "c000050", "c000044"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje, 100);
        auto p = pagamento({QStringLiteral("000010/01")});
        // The case's figures replace the computed ones, and total has to follow them: 100 + 10 − 0
        // = 110.00 in the first case, 100 + 0 − 4 = 96.00 in the second.
        p.juros = reais(c.juros);
        p.desconto2 = reais(c.desconto);
        // The balance is 100.00, so the same number serves as percentage and as amount.
        p.desconto1 = c.desconto;
        p.total = p.liquido + p.juros - p.desconto2;
        p.meios.dinheiro = reais(c.dinheiro);
        p.meios.cartao = reais(c.cartao);
        p.credito = c.credito;
        const auto r = financeiro::receberParcelas(conexoes(), p);
        EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/01")), QString::fromLatin1(c.parcela));
        EXPECT_EQ(caixaLinhas(), c.linhas);
        const auto rec = recibos();
        // Stops the case here if the count is wrong, because rec[0] is read below.
        ASSERT_EQ(rec.size(), 1);
        const QString excesso = (p.meios.soma() - p.total).texto(2);
        if (p.meios.soma() > p.total) {
            EXPECT_EQ(c.credito ? r.credito : r.troco, p.meios.soma() - p.total);
            // The fragment covers the columns from credit to the end: an excess of 5.00 reads "
            // 5.00 0.00 0.00 0.00 1" as credit and " 0.00 5.00 0.00 0.00 1" as change. The leading
            // space keeps it from matching the tail of a longer number such as 15.00.
            EXPECT_TRUE(rec[0].contains(c.credito ? QStringLiteral(" %1 0.00 0.00 0.00 1").arg(excesso)
                                                  : QStringLiteral(" 0.00 %1 0.00 0.00 1").arg(excesso)))
                << rec[0].toStdString();
        }
    }
}

// Three instalments and money for one and a half: the last, which the money did
// not reach, keeps its balance and gets neither a payment date nor a receipt;
// the means are shared by what each receipt took, and add up exactly.
TEST_F(Recebimento, ParcelaQueNadaRecebeFicaComoEstava) {
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje.addDays(1), 33.33);
    parcela(QStringLiteral("000010/02"), QStringLiteral("000001"), hoje.addDays(2), 33.33);
    parcela(QStringLiteral("000010/03"), QStringLiteral("000001"), hoje.addDays(3), 33.34);
    auto p = pagamento({QStringLiteral("000010/01"), QStringLiteral("000010/02"), QStringLiteral("000010/03")});
    // Together 50.01: the first instalment takes 33.33, the second the remaining 16.68, which
    // leaves 33.33 − 16.68 = 16.65, and the third gets nothing.
    p.meios.dinheiro = reais(20.00);
    p.meios.cartao = reais(30.01);
    const auto r = financeiro::receberParcelas(conexoes(), p);
    EXPECT_EQ(r.codigosRecebidos, QStringLiteral(", 000010/01, 000010/02"));
    EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/02")), QStringLiteral("16.65|16.68|1|2026-03-12"));
    EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/03")), QStringLiteral("33.34|0.00|1|-"));
    // Cash is shared by weight, 20.00 × 33.33 / 50.01 = 13.33, and the second receipt holds the
    // other 6.67. The card part splits into 20.00 and 10.01, so both columns return to 20.00 and
    // 30.01 without a lost cent.
    EXPECT_EQ(recibos(), (QStringList{"000010/01 33.33 13.33 20.00 0.00 0.00 0.00 0.00 1",
                                      "000010/02 16.68 6.67 10.01 0.00 0.00 0.00 0.00 1"}));

    // none of the ticked rows still open: refused, nothing written
    sql(QStringLiteral("delete from c000050"));
    sql(QStringLiteral("delete from c000044"));
    // Entered with a zero balance and already settled; 000010/01 was settled by the posting above,
    // so neither row of the next payment is open.
    parcela(QStringLiteral("000011/01"), QStringLiteral("000001"), hoje, 0, 2, 10);
    auto pago = pagamento({QStringLiteral("000010/01"), QStringLiteral("000011/01")});
    pago.meios.dinheiro = reais(10);
    EXPECT_EQ(textoDaRecusa([&] { financeiro::receberParcelas(conexoes(), pago); }),
              financeiro::kNenhumaParcelaEmAberto);
    // This instalment still owes 33.34, so the missing means is the one reason left for a refusal.
    auto semMeio = pagamento({QStringLiteral("000010/03")});
    EXPECT_EQ(textoDaRecusa([&] { financeiro::receberParcelas(conexoes(), semMeio); }),
              financeiro::kSemMeioDeRecebimento);
    // Both tables were emptied before the two attempts, so a count of zero shows that a refusal
    // writes neither receipts nor cash rows.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 0);
}

// Interest typed over the computed one: each receipt carries its balance times
// the extra factor plus the instalment's stored interest; an exact payment
// settles every instalment whatever its interest.
TEST_F(Recebimento, JurosDigitadoRepartidoPelosRecibos) {
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje.addDays(1), 100, 1, 0,
            QStringLiteral("VALOR_JUROS = 1"));
    parcela(QStringLiteral("000010/02"), QStringLiteral("000001"), hoje.addDays(2), 100);
    auto p = pagamento({QStringLiteral("000010/01"), QStringLiteral("000010/02")});
    // These values stand for what the screen would pass after the user types the interest;
    // fatorJuros and total must agree with it, 200.00 + 10.00 = 210.00.
    p.juros = reais(10);
    p.fatorJuros = 0.05;  // (10,00 typed − 0,00 computed) / 200,00
    p.total = reais(210);
    p.meios.dinheiro = reais(210);
    financeiro::receberParcelas(conexoes(), p);
    // Interest is 100 × 0.05 + 1.00 = 6.00 on the first receipt and 100 × 0.05 = 5.00 on the
    // second. The cash follows the same weights, 106 to 105: 210.00 × 106 / 211 = 105.50, and
    // 104.50 for the other.
    EXPECT_EQ(recibos(), (QStringList{"000010/01 100.00 105.50 0.00 0.00 0.00 6.00 0.00 1",
                                      "000010/02 100.00 104.50 0.00 0.00 0.00 5.00 0.00 1"}));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2 and VALOR_ATUAL = 0")), 2);
    // The interest row comes last, after the receipt itself, and carries the typed 10.00 once for
    // the whole payment.
    EXPECT_EQ(caixaLinhas().last(),
              QStringLiteral("13 10.00 0.00 0.00 000099 000030 2026-03-10 Juros Recebido JOÃO DA SILVA DE ALB"));
}

// A receipt into a bank account: the bank entry, one kind-15 row of the total and
// receipts marked for the bank, in the same commit.
TEST_F(Recebimento, RecebimentoNoBanco) {
    sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '1234-5')"));
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje, 100);
    auto p = pagamento({QStringLiteral("000010/01")});
    // No means are filled in: a receipt into a bank is described by lancamentoBanco and is not
    // refused for lack of cash, card or cheque.
    p.destino = DestinoRecebimento::Banco;
    caixa::LancamentoBanco b;
    b.codcontacorrente = QStringLiteral("000001");
    b.data = QDate(2026, 3, 12);
    b.historico = QStringLiteral("Recebto. JOÃO DA SILVA - Docto: DOC 000010/01");
    // The bank entry brings its own amount, so the caller has to keep it equal to the total being
    // received.
    b.valor = p.total;
    p.lancamentoBanco = b;
    financeiro::receberParcelas(conexoes(), p);
    EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/01")), QStringLiteral("0.00|100.00|2|2026-03-12"));
    // The means columns stay at zero and the final 2 marks the bank, while the instalment counts
    // as paid in full.
    EXPECT_EQ(recibos(), QStringList{"000010/01 100.00 0.00 0.00 0.00 0.00 0.00 0.00 2"});
    // Kind 15 records the amount with entrada and saida at zero, so the desk's cash does not grow
    // by money that went to the bank.
    EXPECT_EQ(caixaLinhas(), QStringList{QStringLiteral("15 100.00 0.00 0.00 000099 000030 2026-03-10 Recebto. "
                                                        "JOÃO DA SILVA DE ALB - Docto: DOC 000010/01")});
    EXPECT_EQ(valor(QStringLiteral("select TIPO || '|' || cast(VALOR as numeric(18,2)) from c000042")).toString(),
              QStringLiteral("C|100.00"));
}

// A failure at any write leaves every table as it was: instalments, receipts,
// the remainder, cash rows, cheques and the bank entry go together or not at all.
TEST_F(Recebimento, FalhaEmQualquerEscritaNaoDeixaNada) {
    sql(QStringLiteral("create exception falha_teste 'falha de teste'"));
    sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '1234-5')"));
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje, 100);
    parcela(QStringLiteral("000010/02"), QStringLiteral("000001"), hoje.addDays(30), 100);
    // A before-insert failure on c000049 strikes the remainder, since the ticked instalments
    // themselves are just updated there. The other entries hit the receipts, the cash rows, the
    // cheques and the bank entry.
    const std::pair<const char*, const char*> falhas[] = {
        {"c000049", "before update"}, {"c000050", "before insert"}, {"c000049", "before insert"},
        {"c000044", "before insert"}, {"c000040", "before insert"}, {"c000042", "before insert"}};
    // Joins the row counts of the five tables and the sum of the balances into one text. The sum
    // matters because an update to an instalment changes no count. It selects from rdb$database to
    // get exactly one row.
    auto contagem = [&] {
        return valor(QStringLiteral("select (select count(*) from c000049) || (select count(*) from c000050) || "
                                    "(select count(*) from c000044) || (select count(*) from c000040) || "
                                    "(select count(*) from c000042) || (select sum(VALOR_ATUAL) from c000049) "
                                    "from rdb$database"))
            .toString();
    };
    const QString antes = contagem();
    for (const auto& [tabela, quando] : falhas) {
        SCOPED_TRACE(tabela);
        SCOPED_TRACE(quando);
        // The trigger makes the database itself raise the error in the middle of the posting, so
        // the rollback is tested without a hook in the program.
        sql(QStringLiteral("create trigger falha_teste_t for %1 %2 as begin exception falha_teste; end")
                .arg(QLatin1String(tabela), QLatin1String(quando)));
        auto p = pagamento({QStringLiteral("000010/01"), QStringLiteral("000010/02")});
        // A bank entry is written just for a bank destination, so that table needs a payment of
        // its own. The other payment hands over 50.00 in cash and a 100.00 cheque for 200.00 of
        // debt, leaving 50.00, so a single posting reaches the cheque and the remainder too.
        if (QLatin1String(tabela) == QLatin1String("c000042")) {
            p.destino = DestinoRecebimento::Banco;
            caixa::LancamentoBanco b;
            b.codcontacorrente = QStringLiteral("000001");
            b.valor = p.total;
            p.lancamentoBanco = b;
        } else {
            p.meios.dinheiro = reais(50);
            p.meios.chequeav = reais(100);
            p.gerarRestante = true;
            caixa::Cheque ch;
            ch.codigo = QStringLiteral("000001");
            ch.codcliente = QStringLiteral("000001");
            ch.vencimento = hoje;
            ch.valor = reais(100);
            p.cheques << ch;
        }
        EXPECT_ANY_THROW(financeiro::receberParcelas(conexoes(), p));
        // The name is reused in the next round, so the trigger has to go before another can be
        // created.
        sql(QStringLiteral("drop trigger falha_teste_t"));
        EXPECT_EQ(contagem(), antes);
    }
}

// Two workstations receive the same instalment at once: one receipt, and the
// other is refused by name with nothing written.
TEST_F(Recebimento, DuasEstacoesNaMesmaParcela) {
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje, 100);
    // Built once, before either side posts, so both workstations start from the same open balance
    // of 100.00.
    auto p = pagamento({QStringLiteral("000010/01")});
    p.meios.dinheiro = reais(100);

    // Each workstation has a connection for its own transaction; B also gets its own auto-commit
    // connection, as the two threads run at the same time.
    db::Conexao a{db::Modo::Explicito}, b{db::Modo::Explicito}, codigosB{db::Modo::AutoCommit};
    a.abrir(banco.parametros());
    b.abrir(banco.parametros());
    codigosB.abrir(banco.parametros());
    // workstation A is inside its posting, holding the instalment
    db::Consulta trava(a, QStringLiteral("select CODIGO from c000049 where CODIGO = '000010/01' with lock"));
    ASSERT_TRUE(trava.proxima());
    // Closing the cursor frees the query, but the row lock belongs to a's transaction and has to
    // last until A's posting ends.
    trava.fechar();
    std::atomic<int> feitos{0};
    // A plain string filled by the other thread, so it may be read just after join().
    QString recusa;
    std::thread outra([&] {
        try {
            financeiro::receberParcelas({b, codigosB, codigosB}, p);
            ++feitos;
        } catch (const financeiro::Recusa& r) {
            recusa = r.texto();
        }
    });
    // Gives B time to reach the row that A holds, so that the two postings really overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A posts on the very connection that holds the lock; B can go on once this transaction ends,
    // and then meets a changed instalment.
    financeiro::receberParcelas({a, econexao2, econexao2}, p);
    outra.join();
    EXPECT_EQ(feitos.load(), 0);
    EXPECT_EQ(recusa, financeiro::parcelaAlteradaEmOutroTerminal(QStringLiteral("000010/01")));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 1);
    EXPECT_EQ(parcelaNoBanco(QStringLiteral("000010/01")), QStringLiteral("0.00|100.00|2|2026-03-12"));
}

// With 0 a discount above zero is forbidden, but a zero discount passes. With 1 the percentage
// limit is inclusive: 5 is free and 5.001 asks for a supervisor. With 7 the limit, still set to 5,
// is not applied and 90 passes.
TEST(Desconto, ConferenciaPelaPermissao) {
    financeiro::ConfiguracaoRecebimento c;
    c.descontoPermitir = 0;
    EXPECT_EQ(financeiro::conferirDesconto(c, 0.5, reais(0.01)), financeiro::ChecagemDesconto::Proibido);
    EXPECT_EQ(financeiro::conferirDesconto(c, 0, reais(0)), financeiro::ChecagemDesconto::Livre);
    c.descontoPermitir = 1;
    c.descontoPercent = 5;
    EXPECT_EQ(financeiro::conferirDesconto(c, 5, reais(5)), financeiro::ChecagemDesconto::Livre);
    EXPECT_EQ(financeiro::conferirDesconto(c, 5.001, reais(5)), financeiro::ChecagemDesconto::PedeSupervisor);
    c.descontoPermitir = 7;
    EXPECT_EQ(financeiro::conferirDesconto(c, 90, reais(90)), financeiro::ChecagemDesconto::Livre);
    // The question is compared whole, with its carriage returns and the limit of 5 shown as
    // "5,00".
    EXPECT_EQ(financeiro::perguntaDescontoMaximo(5),
              QStringLiteral("Desconto máximo permito:\r ---> R$ 5,00%  <--- \rÉ necessário autorização para "
                             "prosseguir! \rDeseja continuar?"));
}

}  // namespace
