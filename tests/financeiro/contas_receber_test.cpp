/*
 * Runs the accounts receivable operations on a test database: listing with totals, searching,
 * ticking, unblocking a client, deleting, reversing, altering and reading a document's items.
 * Tests insert rows with the helpers inherited from the base fixture, call the financeiro
 * functions on its connections and read the tables back. Deletion, reversal, alteration and bank
 * number writing take a row read earlier, so a change made to the table in between must end in a
 * Recusa. Expected names, interest and till dates come from data the base fixture prepares.
 */
#include "base_receber.h"

#include <QSet>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using financeiro::Busca;
using financeiro::Ordem;
using financeiro::Situacao;
using teste::reais;

class ContasReceber : public teste::BaseReceber {
protected:
    // Identifies who asks for the operation. The cash rows a reversal writes carry operator 000099
    // instead, as the reversal test shows.
    const financeiro::Operador op{QStringLiteral("000001"), 1};

    // Keeps the order of the list, so comparing the result checks the sorting as well as which
    // rows came.
    QStringList codigos(const std::vector<financeiro::ParcelaDaLista>& l) {
        QStringList r;
        for (const auto& x : l)
            r << x.CODIGO;
        return r;
    }
};

// The situations, the due-date order with "Ordem:" ordering rows due the same
// day, today's figures per row and the list totals in fixed point.
TEST_F(ContasReceber, FiltraPorSituacaoEmOrdemDeVencimentoComTotaisExatos) {
    // After the due date come the open balance, the situation (2 for paid) and the amount already
    // paid. The two rows due today are inserted with 000010/02 first, so insertion order cannot
    // pass for document order.
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje.addDays(-30), 100);  // overdue: 111.90
    parcela(QStringLiteral("000010/02"), QStringLiteral("000001"), hoje, 0.10);               // due today
    parcela(QStringLiteral("000009/02"), QStringLiteral("000001"), hoje, 0.10);
    parcela(QStringLiteral("000010/03"), QStringLiteral("000001"), hoje.addDays(10), 0.10);
    parcela(QStringLiteral("000010/00"), QStringLiteral("000001"), hoje.addDays(-40), 0, 2, 50);  // paid
    parcela(QStringLiteral("000020/01"), QStringLiteral("000002"), hoje.addDays(-1), 7);

    financeiro::TotaisLista t;
    // The filter's default situation leaves out the paid 000010/00, which is why four of this
    // client's five rows are expected.
    auto f = filtro(QStringLiteral("000001"));
    f.ordem = Ordem::Documento;
    auto l = listar(f, &t);
    EXPECT_EQ(codigos(l), (QStringList{"000010/01", "000009/02", "000010/02", "000010/03"}));
    EXPECT_EQ(l[0].nome_cli, QStringLiteral("JOÃO DA SILVA"));
    // The overdue row has situacao2 3 and the one due today has 4. DIAS counts from the due date,
    // so it is negative for an instalment not yet due: ten days ahead gives -10.
    EXPECT_EQ(l[0].calculo.situacao2, 3);
    EXPECT_EQ(l[0].restante(), reais(111.90));
    EXPECT_EQ(l[1].calculo.situacao2, 4);
    EXPECT_EQ(l[3].calculo.DIAS, -10);
    // 100.00 plus three times 0.10 is 100.30. Only the overdue row adds interest, 11.90, which
    // makes 112.20. The small amounts would expose binary rounding if the sums were kept in
    // floating point.
    EXPECT_EQ(t.subtotal, reais(100.30));
    EXPECT_EQ(t.juros, reais(11.90));
    EXPECT_EQ(t.total, reais(112.20));

    struct Caso {
        Situacao s;
        QString cliente;
        QStringList esperado;
    };
    // An empty client means every client, so 000020/01 of client 000002 falls between the other
    // rows by its due date. With the client given, Todas returns that client's single row.
    const Caso casos[] = {
        // "Vencidas" takes what falls due today as well
        {Situacao::Vencidas, {}, {"000010/01", "000020/01", "000009/02", "000010/02"}},
        {Situacao::Recebidas, {}, {"000010/00"}},
        {Situacao::Todas, QStringLiteral("000002"), {"000020/01"}},
    };
    for (const Caso& c : casos) {
        auto g = filtro(c.cliente);
        g.situacao = c.s;
        g.ordem = Ordem::VendaNumero;
        EXPECT_EQ(codigos(listar(g)), c.esperado);  // rows due the same day by sale number
    }

    // the date condition of "Data Filtro:"
    auto d = filtro();
    // Both ends of the range count: from today to today still finds the two instalments due today.
    d.data = financeiro::DataFiltro::DataVencimento;
    d.de = hoje;
    d.ate = hoje;
    EXPECT_EQ(listar(d).size(), 2u);
}

// A screenful first, the rest after: the same rows and totals as a whole read.
TEST_F(ContasReceber, LeAosPoucosComOsMesmosTotais) {
    // Due dates run from 15 days ago to 14 days ahead, so the list mixes overdue and open rows.
    // The balances add up to 30 x 10.01 = 300.30.
    for (int i = 0; i < 30; ++i)
        parcela(QStringLiteral("000030/%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("000001"),
                hoje.addDays(i - 15), 10.01);
    financeiro::ListaParcelas l(conexao, filtro(), financeiro::lerConfiguracaoJuros(conexao));
    // ler may fetch more rows than asked for, so the count is only a lower bound; what matters is
    // that the list is not yet complete.
    EXPECT_GE(l.ler(5), 5);
    EXPECT_FALSE(l.completa());
    l.completar();
    EXPECT_EQ(l.linhas().size(), 30u);
    // Adds up the finished rows independently. The total kept while reading in two steps must
    // match it, which would fail if a row were skipped or counted twice between ler and completar.
    financeiro::TotaisLista todos;
    for (const auto& x : l.linhas())
        todos.somar(x);
    EXPECT_EQ(l.totais().subtotal, reais(300.30));
    EXPECT_EQ(l.totais().total, todos.total);
}

TEST_F(ContasReceber, BuscasDeCarneEBoletoComOTextoComoParametro) {
    // The last argument is SET text applied to the row, giving it the bank number and the internal
    // control number the searches look for.
    parcela(QStringLiteral("000123/01"), QStringLiteral("000002"), hoje, 10, 1, 0,
            QStringLiteral("NOSSONUMERO = '00012345', CONTROLE_INTERNO = 'CTRL-9'"));
    parcela(QStringLiteral("000124/01"), QStringLiteral("000001"), hoje, 10);
    struct Caso {
        Busca busca;
        QString texto;
        QStringList esperado;
    };
    // A semicolon and a slash both separate document and instalment, and 1234 is found inside
    // 00012345. The quote and the percent sign must be taken as plain characters: read as SQL or
    // as a wildcard they could bring rows back, where none is expected.
    const Caso casos[] = {
        {Busca::Carne, QStringLiteral("000123;01"), {"000123/01"}},  // a scanned carnê
        {Busca::Carne, QStringLiteral("000123/01"), {"000123/01"}},
        {Busca::Carne, QStringLiteral("1234"), {"000123/01"}},  // part of the "nosso número"
        {Busca::Boleto, QStringLiteral("CTRL-9"), {"000123/01"}},
        {Busca::Boleto, QStringLiteral("' or 1=1 --"), {}},
        {Busca::Carne, QStringLiteral("%"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // The filter names client 000001 while the expected row belongs to 000002, so applying the
        // client condition would empty the matching cases.
        auto f = filtro(QStringLiteral("000001"));  // a search ignores the client
        f.busca = c.busca;
        f.texto = c.texto;
        EXPECT_EQ(codigos(listar(f)), c.esperado);
    }
}

TEST_F(ContasReceber, MarcarEDesmarcarSomaSoAsAbertas) {
    parcela(QStringLiteral("000010/01"), QStringLiteral("000001"), hoje.addDays(-30), 100);
    parcela(QStringLiteral("000010/02"), QStringLiteral("000001"), hoje.addDays(5), 0.10);
    parcela(QStringLiteral("000010/00"), QStringLiteral("000001"), hoje.addDays(-40), 0, 2, 50);
    auto f = filtro();
    // Needed to bring the paid row into the list. As the oldest, due 40 days ago, it comes first,
    // at l[0].
    f.situacao = Situacao::Todas;
    auto l = listar(f);
    financeiro::Selecao s;
    // Iterates by reference because alternar changes FILTRO in the row itself, and the next call
    // reads that mark to decide between adding and subtracting.
    for (auto& x : l)
        s.alternar(x);
    // Balances 100.00 and 0.10 give 100.10, and interest of 11.90 brings the total to 112.00. The
    // paid row adds nothing although it is ticked.
    EXPECT_EQ(s.total, reais(112.00));
    EXPECT_EQ(s.saldo, reais(100.10));
    EXPECT_EQ(s.juros, reais(11.90));
    EXPECT_EQ(l[0].FILTRO, 1);  // the paid row is ticked too
    // Off and on again: the second call must add back exactly what the first took away.
    s.alternar(l[1]);
    s.alternar(l[1]);
    EXPECT_EQ(s.total, reais(112.00));
    for (auto& x : l)
        s.alternar(x);
    // Exact zeros are expected, with no cent left over after every row has been unticked.
    EXPECT_TRUE(s.total.ehZero() && s.saldo.ehZero() && s.juros.ehZero());
}

TEST_F(ContasReceber, DesbloqueiaSoOClienteBloqueado) {
    // Client 000002 goes to SITUACAO 1. A client in situation 2 is refused and keeps its value, so
    // the update must depend on the current situation and not on the code alone.
    EXPECT_TRUE(financeiro::desbloquearCliente(conexao, QStringLiteral("000002")));
    EXPECT_EQ(contar(QStringLiteral("select SITUACAO from c000007 where CODIGO = '000002'")), 1);
    sql(QStringLiteral("update c000007 set SITUACAO = 2 where CODIGO = '000001'"));
    EXPECT_FALSE(financeiro::desbloquearCliente(conexao, QStringLiteral("000001")));
    EXPECT_EQ(contar(QStringLiteral("select SITUACAO from c000007 where CODIGO = '000001'")), 2);
    // An empty code must match no client rather than drop the condition and unblock everybody.
    EXPECT_FALSE(financeiro::desbloquearCliente(conexao, {}));  // two clients: nobody
}

// A manual "/INC" instalment's receipts carry its first nine characters: the
// deletion finds them; the cash rows of those receipts stay.
TEST_F(ContasReceber, ExclusaoLevaOsRecebimentosPelaChaveDoRecibo) {
    parcela(QStringLiteral("000077/INC"), QStringLiteral("000001"), hoje, 0, 2, 40);
    recibo(QStringLiteral("000077/IN"), QStringLiteral("000001"), QStringLiteral("2026-03-01"), 40, 0, 0, 40, 40, 0, 0);
    // Same nine-character key, different client: the key alone does not tell the receipts apart,
    // so the deletion must also compare CODCLIENTE.
    recibo(QStringLiteral("000077/IN"), QStringLiteral("000002"), QStringLiteral("2026-03-01"), 9, 0, 0, 9, 9, 0, 0);
    sql(QStringLiteral("insert into c000044 (CODIGO, CODOPERADOR, DATA, VALOR, MOVIMENTO) "
                       "values ('000001', '000099', '2026-03-01', 40, 9)"));
    const auto l = linha(QStringLiteral("000077/INC"));
    financeiro::excluirParcelas(conexoes(), op, {l}, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 1);  // another client's receipt stays
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 1);
    // The deletion leaves a trace in two tables, c000101 and UCLog, each with its own wording. The
    // client name in both is the one passed by the caller.
    EXPECT_EQ(valor(QStringLiteral("select FUNCAO || '|' || TABELA || '|' || HISTORICO from c000101")).toString(),
              QStringLiteral("EXCLUIU|C.RECEBER|000077/INC - JOÃO DA SILVA"));
    EXPECT_EQ(valor(QStringLiteral("select UCMsg from UCLog")).toString(),
              QStringLiteral("Excluiu Conta Nr: DOC 000077/INC Cliente: JOÃO DA SILVA"));
}

// The cash and card receipt of the day with change, interest and discount, on
// an instalment with an older receipt: each means by its own amount, the paid
// amount lowered by this receipt only, the balance net of interest and
// discount, the payment date of the receipt before, the day's "/RE" removed.
TEST_F(ContasReceber, EstornoDevolveCadaMeioPeloProprioValor) {
    // 100.00 due; 30.00 received on 01/03; on 10/03 the 70.00 left with 2.00 interest and
    // 1.00 discount got 62.00 (42.00 cash, 1.00 of it given back, and 20.00 card): 61.00 kept
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje.addDays(-20), 10, 1, 91,
            QStringLiteral("DATA_PAGAMENTO = '2026-03-10'"));
    // After the date come the amount due, interest, discount, total received, cash, card and
    // change.
    recibo(QStringLiteral("000050/01"), QStringLiteral("000001"), QStringLiteral("2026-03-01"), 100, 0, 0, 30, 30, 0, 0);
    recibo(QStringLiteral("000050/01"), QStringLiteral("000001"), QStringLiteral("2026-03-10"), 70, 2, 1, 62, 42, 20, 1);
    sql(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, VALOR_ORIGINAL, VALOR_PAGO, "
                       "VALOR_ATUAL, SITUACAO) values ('000900/RE', 'RESTAN', '000001', '2026-03-10', 9, 0, 9, 1)"));
    const auto l = linha(QStringLiteral("000050/01"));
    // The preview finds one of the two receipts, the one of 2026-03-10; the receipt of 2026-03-01
    // is out of reach of this reversal.
    const auto previsto = financeiro::recebimentosParaEstorno(conexao, l);
    EXPECT_EQ(previsto.recebimentos.size(), 1);

    financeiro::estornarRecebimentos(conexoes(), op, l);
    // The amount paid goes back to 91 - 61 = 30, and the balance to 10 + 61 - 2 + 1 = 70: interest
    // came in with the receipt and is taken off, the discount is given back.
    EXPECT_EQ(valor(QStringLiteral("select cast(VALOR_ATUAL as numeric(18,2)) || '|' || "
                                   "cast(VALOR_PAGO as numeric(18,2)) || '|' || SITUACAO || '|' || "
                                   "cast(DATA_PAGAMENTO as date) from c000049 where CODIGO = '000050/01'"))
                  .toString(),
              QStringLiteral("70.00|30.00|1|2026-03-01"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODIGO = '000900/RE'")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 1);
    QStringList linhas;
    // A connection of its own sees only what the reversal has committed, so rows left in an open
    // transaction would not appear here.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select MOVIMENTO, VALOR, SAIDA, CODCONTA, CODOPERADOR, DATA, HISTORICO "
                                         "from c000044 order by MOVIMENTO"));
    while (q.proxima())
        linhas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                      .arg(q.inteiro(QStringLiteral("MOVIMENTO")))
                      .arg(q.moeda(QStringLiteral("VALOR")).texto(2))
                      .arg(q.moeda(QStringLiteral("SAIDA")).texto(2))
                      .arg(q.texto(QStringLiteral("CODCONTA")), q.texto(QStringLiteral("CODOPERADOR")),
                           q.data(QStringLiteral("DATA")).toString(Qt::ISODate), q.texto(QStringLiteral("HISTORICO")));
    // Cash goes out net of change, 42 - 1 = 41, and is the only row that fills SAIDA. Card,
    // interest and discount each get a negative row under their own MOVIMENTO, with SAIDA at zero.
    EXPECT_EQ(linhas, (QStringList{
                          "9 -41.00 41.00 000030 000099 2026-03-10 Estorno JOÃO DA SILVA - Docto: DOC 000050/01",
                          "12 -20.00 0.00 000030 000099 2026-03-10 Estorno JOÃO DA SILVA - Docto: DOC 000050/01",
                          "13 -2.00 0.00 000030 000099 2026-03-10 Estorno Juros Recebto. JOÃO DA SILVA - Docto: DOC 000050/01",
                          "14 -1.00 0.00 000030 000099 2026-03-10 Estorno Desc. Recebto. JOÃO DA SILVA - Docto: DOC 000050/01",
                      }));
}

TEST_F(ContasReceber, EstornoRecusaSemRecebimentoNoDiaCaixaFechadoOuBanco) {
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje, 70, 1, 30);
    // Dated the day before 2026-03-10, the day on which the reversal looks for receipts, so there
    // is nothing to reverse yet.
    recibo(QStringLiteral("000050/01"), QStringLiteral("000001"), QStringLiteral("2026-03-09"), 100, 0, 0, 30, 30, 0, 0);
    // Gives the text of the refusal, or an empty string when the call goes through. Other
    // exceptions are not caught and fail the test.
    auto textoDe = [&](auto&& f) {
        try {
            f();
        } catch (const financeiro::Recusa& r) {
            return r.texto();
        }
        return QString();
    };
    const auto l = linha(QStringLiteral("000050/01"));
    EXPECT_EQ(textoDe([&] { financeiro::estornarRecebimentos(conexoes(), op, l); }),
              QStringLiteral("Esta conta não possue recebimentos nesta data!"));
    // The final 2 marks a receipt into the bank; its cash, card and change are zero.
    recibo(QStringLiteral("000050/01"), QStringLiteral("000001"), QStringLiteral("2026-03-10"), 70, 0, 0, 10, 0, 0, 0, 2);
    // a receipt into the bank whose credit is not in any account
    EXPECT_TRUE(textoDe([&] { financeiro::estornarRecebimentos(conexoes(), op, l); })
                    .startsWith(QStringLiteral("O lançamento deste recebimento na conta corrente não foi encontrado!")));
    // The bank receipt still has no matching credit, yet the message is now about the till: a
    // closed till takes precedence.
    sql(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000099'"));
    EXPECT_EQ(textoDe([&] { financeiro::estornarRecebimentos(conexoes(), op, l); }),
              QStringLiteral("Este caixa está fechado! Favor verificar..."));
    // None of the three refusals may leave a trace: both receipts are still there and no cash row
    // was written.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 0);
}

// Two workstations reverse, or delete, the same instalment at the same moment:
// one does it, the other is refused and writes nothing.
TEST_F(ContasReceber, DuasEstacoesNaMesmaParcelaUmResultadoEUmaRecusa) {
    // The first round reverses, the second deletes. Both use the same code and count whole tables,
    // so the rows of the round before are cleared first.
    for (const bool exclusao : {false, true}) {
        SCOPED_TRACE(exclusao);
        sql(QStringLiteral("delete from c000049"));
        sql(QStringLiteral("delete from c000050"));
        sql(QStringLiteral("delete from c000044"));
        parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje, 70, 1, 30);
        recibo(QStringLiteral("000050/01"), QStringLiteral("000001"), QStringLiteral("2026-03-10"), 100, 0, 0, 30, 30, 0, 0);
        // Both workstations work from this one reading. Whoever comes second holds an outdated
        // row, and that is what the refusal rests on.
        const auto l = linha(QStringLiteral("000050/01"));

        // The thread gets connections of its own, so the two sides meet only in the database. The
        // explicit mode of a and b lets a lock last across several statements.
        db::Conexao a{db::Modo::Explicito}, b{db::Modo::Explicito}, codigosB{db::Modo::AutoCommit};
        a.abrir(banco.parametros());
        b.abrir(banco.parametros());
        codigosB.abrir(banco.parametros());
        // workstation A is inside its posting, holding the instalment
        db::Consulta trava(a, QStringLiteral("select CODIGO from c000049 where CODIGO = '000050/01' with lock"));
        ASSERT_TRUE(trava.proxima());
        // Closes the cursor only. The row lock belongs to the transaction of a and lasts until
        // that transaction ends.
        trava.fechar();
        std::atomic<int> recusas{0}, feitos{0};
        // Only a Recusa is caught: another exception leaving the thread function would end the
        // whole test program.
        std::thread outra([&] {
            try {
                if (exclusao)
                    financeiro::excluirParcelas({b, codigosB, codigosB}, op, {l}, {});
                else
                    financeiro::estornarRecebimentos({b, codigosB, codigosB}, op, l);
                ++feitos;
            } catch (const financeiro::Recusa& r) {
                EXPECT_EQ(r.texto(), financeiro::kParcelaAlterada);
                ++recusas;
            }
        });
        // Gives B time to reach the locked row and wait there. A already holds the lock, so the
        // pause does not decide who wins; a late B finds the row changed or gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Has to run on a, whose transaction holds the lock; another connection would wait for it
        // as B does.
        if (exclusao)
            financeiro::excluirParcelas({a, econexao2, econexao2}, op, {l}, {});
        else
            financeiro::estornarRecebimentos({a, econexao2, econexao2}, op, l);
        // The counters and the tables are final only after the thread has ended.
        outra.join();
        EXPECT_EQ(feitos.load(), 0);
        EXPECT_EQ(recusas.load(), 1);
        // One reversal writes one cash row and keeps the instalment; a deletion writes no cash row
        // and removes the instalment.
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), exclusao ? 0 : 1);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049")), exclusao ? 0 : 1);
        if (!exclusao) {
            // 70 + 30 = 100 when the receipt is given back once; a second reversal would have made
            // it 130.
            EXPECT_EQ(contar(QStringLiteral("select cast(VALOR_ATUAL as integer) from c000049")), 100);
        }
    }
}

TEST_F(ContasReceber, NossoNumeroRecusaParcelaMudadaEmOutroTerminal) {
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje, 70);
    const auto l = linha(QStringLiteral("000050/01"));
    financeiro::gravarNossoNumero(conexao, l, QStringLiteral("998877"));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO from c000049")).toString(), QStringLiteral("998877"));
    // Stands for the other terminal: the row in hand still says 70 while the table now says 60.
    // The refused write must leave 998877 in place.
    sql(QStringLiteral("update c000049 set VALOR_ATUAL = 60"));
    EXPECT_THROW(financeiro::gravarNossoNumero(conexao, l, QStringLiteral("1")), financeiro::Recusa);
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO from c000049")).toString(), QStringLiteral("998877"));
}

// The alteration resets the balance to the new amount, in cents; its checks in order.
TEST_F(ContasReceber, AlteracaoRecolocaOSaldoNoNovoValor) {
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje, 70);
    // Ticks the row beforehand so that the 0 expected after the save proves the alteration clears
    // the mark.
    sql(QStringLiteral("update c000049 set FILTRO = 1"));
    // The result is dereferenced at once, so the instalment must exist. It keeps the values as
    // read, which the save later compares with the table.
    auto p = *financeiro::lerParcelaAlteravel(conexao, QStringLiteral("000050/01"));
    EXPECT_EQ(p.nome_cliente, QStringLiteral("JOÃO DA SILVA"));
    financeiro::Alteracao a = p.campos;
    QString msg;
    a.VALOR_ORIGINAL = core::Moeda();
    EXPECT_EQ(financeiro::conferirAlteracao(p, a, &msg), financeiro::CampoAlteracao::Valor);
    EXPECT_EQ(msg, QStringLiteral("O valor está zerado!"));
    // The faults pile up to show the order of the checks: the amount is still zero, yet the
    // missing due date is reported, and after that the missing client comes ahead of both.
    a.DATA_VENCIMENTO = QDateTime();
    EXPECT_EQ(financeiro::conferirAlteracao(p, a, &msg), financeiro::CampoAlteracao::Vencimento);
    auto semCliente = p;
    semCliente.CODCLIENTE = QStringLiteral("000000");
    EXPECT_EQ(financeiro::conferirAlteracao(semCliente, a, &msg), financeiro::CampoAlteracao::Cliente);
    EXPECT_EQ(msg, QStringLiteral("Favor informar o cliente!"));

    // Starts again from the fields as read, dropping the blanked date and amount.
    a = p.campos;
    // Rounds to 123.46, and that same figure must reach both the original amount and the balance.
    a.VALOR_ORIGINAL = reais(123.456);
    a.DOCUMENTO = QStringLiteral("NOVO DOC");
    // An empty CODCEDENTE must not stop the save.
    a.CODCEDENTE.clear();
    financeiro::alterarParcela(conexoes(), op, p, a);
    EXPECT_EQ(valor(QStringLiteral("select cast(VALOR_ORIGINAL as numeric(18,2)) || '|' || "
                                   "cast(VALOR_ATUAL as numeric(18,2)) || '|' || FILTRO || '|' || DOCUMENTO "
                                   "from c000049"))
                  .toString(),
              QStringLiteral("123.46|123.46|0|NOVO DOC"));
    EXPECT_EQ(valor(QStringLiteral("select FUNCAO from c000101")).toString(), QStringLiteral("ALTEROU"));
    EXPECT_EQ(valor(QStringLiteral("select UCMsg || '|' || UCNivel from UCLog")).toString(),
              QStringLiteral("Alterou Conta Nr: NOVO DOC do Cliente: JOÃO DA SILVA|2"));
    // read before the save above: refused
    EXPECT_THROW(financeiro::alterarParcela(conexoes(), op, p, a), financeiro::Recusa);
}

TEST_F(ContasReceber, ConfiguracaoDeJurosGravadaComoDigitada) {
    // The values are grace days, rate and fine. The negative rate and the zero fine must come back
    // unchanged, neither rejected nor replaced by a default.
    financeiro::gravarConfiguracaoJuros(conexao, {5, -0.5, 0});
    const auto c = financeiro::lerConfiguracaoJuros(conexao);
    EXPECT_EQ(c.carencia, 5);
    EXPECT_DOUBLE_EQ(c.taxa, -0.5);
    EXPECT_DOUBLE_EQ(c.multa, 0);
}

TEST_F(ContasReceber, ProdutosEServicosDoDocumento) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000005', 'PARAFUSO')"));
    // Two item rows that differ only in their code and MOVIMENTO, 2 and 3, so the kind of movement
    // alone decides which one is listed.
    for (const auto& [codigo, mov] : {std::pair{"0000000001", 2}, std::pair{"0000000002", 3}})
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, MOVIMENTO, QTDE, TOTAL) "
                           "values ('%1', '000010', '000005', '000001', %2, 2, 5)")
                .arg(QLatin1String(codigo))
                .arg(mov));
    const auto p = financeiro::produtosDaParcela(conexao, QStringLiteral("000010"), QStringLiteral("000001"));
    ASSERT_EQ(p.size(), 1);  // kind 3 is not a sale's
    EXPECT_EQ(p[0].produto, QStringLiteral("PARAFUSO"));

    // the service orders' services, where the schema does not carry them yet
    if (contar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'C000053'")) == 0)
        sql(QStringLiteral("create table c000053 (CODOS varchar(6) not null, CODSERVICO varchar(6) not null, "
                           "SERVICO varchar(50) not null, COMPLEMENTO varchar(50), VALOR double precision, "
                           "CODTECNICO varchar(6), DATA timestamp, CODCLIENTE varchar(6))"));
    // The service row stores the technician's code; the name expected below has to be looked up
    // here.
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000003', 'PEDRO TECNICO')"));
    sql(QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR, CODTECNICO, CODCLIENTE) "
                       "values ('000010', '000001', 'REVISAO', 80, '000003', '000001')"));
    // Same order number, other client: the number alone would return two services, so the client
    // must be part of the condition.
    sql(QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR, CODCLIENTE) "
                       "values ('000010', '000002', 'OUTRO CLIENTE', 5, '000002')"));
    const auto s = financeiro::servicosDaParcela(conexao, QStringLiteral("000010"), QStringLiteral("000001"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].tecnico, QStringLiteral("PEDRO TECNICO"));
    EXPECT_EQ(s[0].VALOR, reais(80));
}

}  // namespace
