/*
 * Checks supplier payables from the splitting of an invoice into instalments to payment and
 * reversal, together with the cheques and purchase invoices around them. The fixture adds a
 * supplier, a bank and a current account; its helpers then enter payables through the production
 * writer and build a payment on an open desk. Tests pay, reverse or mark those payables and read
 * the result back from the cash book, the bank statement and the rows themselves. Refusals are
 * compared by their exact text, and most of them are followed by a proof that nothing was written.
 * A payable must be entered before a payment can be built for it, and paid before its reversal can
 * be judged.
 */
#include "base_caixa.h"

#include "caixa/cheques.h"
#include "caixa/conta_corrente.h"
#include "caixa/contas_pagar.h"
#include "caixa/pagamento_pagar.h"
#include "core/postagem.h"

namespace {

using caixa::Recusa;
using core::Moeda;
using teste::reais;

// Runs f and turns its outcome into text, so that a refusal and an acceptance can both be checked
// with one EXPECT_EQ. Only Recusa is caught: any other exception leaves the helper and fails the
// test instead of passing for a refusal.
template <class F>
QString recusa(F&& f) {
    try {
        f();
    } catch (const Recusa& e) {
        return e.texto();
    }
    // Reached only when f returned normally. The marker differs from the refusal texts expected
    // here, so an unexpected acceptance shows up plainly in the failure message.
    return QStringLiteral("<aceito>");
}

// The instalments always add up to the invoice: the remainder, above or below,
// goes to the last one.
TEST(PrestacoesPagar, GeracaoArredondaESobraVaiParaAUltima) {
    // Each share is the invoice divided by n, rounded to the cent, and the last one absorbs the
    // difference. For 100 in 7 parts, 14.2857 rounds to 14.29; six of them make 85.74, which
    // leaves 14.26. For 0.05 in 3 parts, 0.0167 rounds up to 0.02, so the last gets only 0.01. A
    // zero invoice still yields its two instalments, while zero instalments yield an empty plan.
    const struct {
        double nota;
        int n;
        std::vector<double> valores;
    } casos[] = {{100, 3, {33.33, 33.33, 33.34}},
                 {200, 3, {66.67, 66.67, 66.66}},
                 {100, 7, {14.29, 14.29, 14.29, 14.29, 14.29, 14.29, 14.26}},
                 {0.05, 3, {0.02, 0.02, 0.01}},
                 {0, 2, {0, 0}},
                 {50, 0, {}}};
    for (const auto& c : casos) {
        const auto p = caixa::gerarPrestacoes(QDate(2026, 1, 31), c.n, QStringLiteral("000123"),
                                              QStringLiteral("COMPRA"), reais(c.nota));
        // Fatal on purpose: the loop below indexes c.valores by the size of the plan, so a longer
        // plan would read past the expected values.
        ASSERT_EQ(p.size(), static_cast<int>(c.valores.size())) << c.nota;
        Moeda soma;
        for (int i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].valor, reais(c.valores[i])) << c.nota << " " << i;
            soma += p[i].valor;
        }
        // With no instalments the sum stays at zero and cannot match the invoice of 50, so that
        // case is left out of the comparison.
        if (c.n > 0) {
            EXPECT_EQ(soma, reais(c.nota)) << c.nota;
        }
    }
    const auto p = caixa::gerarPrestacoes(QDate(2026, 1, 31), 2, QStringLiteral("000123"), QStringLiteral("H"),
                                          reais(10));
    // Due dates count months from the base date, not from the previous instalment. January 31 plus
    // one month is clipped to February 28, yet the second falls on March 31; stepping on from
    // February 28 would have given March 28.
    EXPECT_EQ(p[0].vencimento, QDate(2026, 2, 28));
    EXPECT_EQ(p[1].vencimento, QDate(2026, 3, 31));
    // The document is the invoice number plus the instalment's position counted from 1, so index 1
    // carries the suffix 2.
    EXPECT_EQ(p[1].documento, QStringLiteral("000123/2"));
    EXPECT_EQ(p[1].historico, QStringLiteral("H"));

    auto plano = caixa::gerarPrestacoes(QDate(2026, 1, 31), 3, {}, {}, reais(200));
    EXPECT_EQ(recusa([&] { caixa::conferirTotalPrestacoes(plano, reais(200)); }), QStringLiteral("<aceito>"));
    // The generated plan is 66.67, 66.67 and 66.66. Raising the last to 66.72 makes 200.06, six
    // cents above the invoice, and the check refuses it.
    plano[2].valor = reais(66.72);  // 200,06
    EXPECT_EQ(recusa([&] { caixa::conferirTotalPrestacoes(plano, reais(200)); }),
              QStringLiteral("O valor total das prestação não confere com o valor da Nota Fiscal! Favor verificar!"));
    // An invoice total of zero switches the comparison off: the same plan of 200.06 that was just
    // refused now passes.
    EXPECT_EQ(recusa([&] { caixa::conferirTotalPrestacoes(plano, Moeda()); }), QStringLiteral("<aceito>"));
}

class ContasPagar : public teste::BaseCaixa {
protected:
    void SetUp() override {
        BaseCaixa::SetUp();
        // The doubled quote is SQL's way of writing a single one. The name keeps an apostrophe and
        // an accent so that the reads further down prove both survive the trip through the
        // database.
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000001', 'FORNECEDOR D''ÁGUA')"));
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('001', 'BANCO UM')"));
        // Supplier, desk and current account all carry the code 000001 in these tests; which one
        // is meant depends on the argument it is passed to.
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '5555')"));
    }
    // Payables of one invoice, the codes they were given.
    QStringList lancar(std::vector<double> valores, const QString& nota = QStringLiteral("000010")) {
        caixa::LancamentoPagar l;
        l.emissao = QDate(2026, 3, 1);
        l.codfornecedor = QStringLiteral("000001");
        l.codconta = QStringLiteral("000020");
        l.notafiscal = nota;
        for (size_t i = 0; i < valores.size(); ++i) {
            caixa::Prestacao p;
            // The first instalment falls due on 2026-04-01 and each later one a month after, so
            // the third is due on 2026-06-01. The duplicate check in the first test relies on that
            // date.
            p.vencimento = QDate(2026, 4, 1).addMonths(static_cast<int>(i));
            p.documento = nota + QStringLiteral("/") + QString::number(i + 1);
            p.historico = QStringLiteral("ÁGUA D'OESTE");
            p.especie = QStringLiteral("BOLETO");
            p.valor = reais(valores[i]);
            l.prestacoes << p;
        }
        // Callers rely on the codes coming back in the order of the instalments: codigos[2] has to
        // be the payable made from valores[2].
        return caixa::gravarContasPagar(conexao, econexao2, l);
    }
    // Builds a payment for payables that already exist, but leaves the means of payment empty:
    // each test sets cash, bank or cheques itself. The amounts of the means must add up to what
    // the payables cost after discount, otherwise pagarContas refuses.
    caixa::Pagamento pagamento(const QStringList& codigos, const QString& caixaCodigo = QStringLiteral("000001")) {
        // The desk is opened before desk() reads it, so the payment carries a desk in the open
        // state.
        sql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO = '%1'").arg(caixaCodigo));
        caixa::Pagamento p;
        p.caixa = desk(caixaCodigo);
        p.data = dia;
        p.historico = QStringLiteral("PAGTO FORNECEDOR");
        p.codconta = QStringLiteral("000020");
        for (const QString& c : codigos) {
            // The optional is dereferenced unchecked, so each code must belong to a stored
            // payable. The value is copied at this moment; a change made to the payable afterwards
            // does not reach a payment already built.
            const auto conta = *caixa::lerContaPagar(conexao, c);
            p.contas << caixa::ItemPagamento{c, conta.documento, conta.valor, {}, {}};
        }
        return p;
    }
    qint64 soma(const QString& sql) { return numero(sql); }
};

TEST_F(ContasPagar, LancamentoGravaCadaPrestacaoAbertaEPagaNaoSeAlteraNemExclui) {
    const QStringList codigos = lancar({33.33, 33.33, 33.34});
    ASSERT_EQ(codigos.size(), 3);
    auto c = *caixa::lerContaPagar(conexao, codigos[2]);
    // State 1 is an open payable and 2 a paid one; FILTRO is 0 while no workstation has marked it.
    EXPECT_EQ(c.situacao, 1);
    EXPECT_EQ(c.filtro, 0);
    EXPECT_EQ(c.valor, reais(33.34));
    EXPECT_EQ(c.liquido, reais(33.34));
    EXPECT_EQ(c.documento, QStringLiteral("000010/3"));
    EXPECT_EQ(c.notafiscal, QStringLiteral("000010"));
    EXPECT_EQ(c.fornecedor, QStringLiteral("FORNECEDOR D'ÁGUA"));
    EXPECT_EQ(c.historico, QStringLiteral("ÁGUA D'OESTE"));
    EXPECT_TRUE(c.codnota.isEmpty());
    // Matches on invoice, supplier and due date together, here those of the third instalment. With
    // a stray quote in the invoice number the lookup finds nothing and raises no SQL error.
    EXPECT_TRUE(caixa::existeContaIgual(conexao, QStringLiteral("000010"), QStringLiteral("000001"), QDate(2026, 6, 1)));
    EXPECT_FALSE(caixa::existeContaIgual(conexao, QStringLiteral("000010'"), QStringLiteral("000001"), QDate(2026, 6, 1)));

    caixa::FiltroPagar f;
    const auto t = caixa::totaisPagar(conexao, f);
    EXPECT_EQ(t.aPagar, reais(100));
    // The ordering text holds a statement separator and a comment mark, and the listing still
    // returns all three rows instead of failing.
    EXPECT_EQ(caixa::listarContasPagar(conexao, f, QStringLiteral("VALOR desc; --")).size(), 3);

    c.valor = reais(40);
    caixa::alterarContaPagar(conexao, c);
    // The net amount follows the new value: it was 33.34 and must become 40 although the test
    // changes only valor.
    EXPECT_EQ(caixa::lerContaPagar(conexao, codigos[2])->liquido, reais(40));
    // Pays the payable behind the back of c, which still holds the state 1 it was read with. Both
    // refusals below therefore have to come from the stored row, not from the caller's copy.
    sql(QStringLiteral("update c000046 set SITUACAO = 2 where CODIGO = '%1'").arg(codigos[2]));
    EXPECT_EQ(recusa([&] { caixa::alterarContaPagar(conexao, c); }),
              QStringLiteral("Esta conta já foi paga! Impossível fazer alteração!"));
    EXPECT_EQ(recusa([&] { caixa::excluirContaPagar(conexao, codigos[2]); }),
              QStringLiteral("Esta conta já foi paga! Impossível excluir!"));
    caixa::excluirContaPagar(conexao, codigos[0]);
    // Of three payables, the open one is gone and the refused deletion left the paid one in place,
    // so two remain.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000046")), 2);
}

// Each workstation plans only its own rows.
TEST_F(ContasPagar, PlanoSeparadoPorTerminal) {
    caixa::gravarPlano(econexao2, QStringLiteral("001"),
                       caixa::gerarPrestacoes(QDate(2026, 1, 1), 3, QStringLiteral("1"), {}, reais(90)));
    caixa::gravarPlano(econexao2, QStringLiteral("002"),
                       caixa::gerarPrestacoes(QDate(2026, 1, 1), 1, QStringLiteral("2"), {}, reais(10)));
    // Terminal 002 is cleared after both plans were stored. Terminal 001 must still have its three
    // rows of 30, in instalment order, adding up to 90.
    caixa::limparPlano(econexao2, QStringLiteral("002"));
    const auto plano = caixa::lerPlano(conexao, QStringLiteral("001"));
    ASSERT_EQ(plano.size(), 3);
    EXPECT_EQ(plano[2].documento, QStringLiteral("1/3"));
    EXPECT_EQ(caixa::totalPrestacoes(plano), reais(90));
    EXPECT_TRUE(caixa::lerPlano(conexao, QStringLiteral("002")).isEmpty());
}

// A mark is held by the workstation that made it: a second one is told the
// payable is in use; clearing drops one's own and the committed ones left behind.
TEST_F(ContasPagar, MarcaEmOutroTerminalERecusadaELimpezaDasMarcas) {
    const QStringList codigos = lancar({10, 20});
    // This mark is set by plain SQL, so no workstation holds it; it stands for one that a session
    // never cleared.
    sql(QStringLiteral("update c000046 set FILTRO = 1 where CODIGO = '%1'").arg(codigos[1]));  // left behind
    caixa::marcarConta(conexao, codigos[0], true);
    // A second connection plays the other workstation. It must be separate from conexao, because a
    // mark conflicts only between different holders.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    EXPECT_EQ(recusa([&] { caixa::marcarConta(outra, codigos[0], true); }),
              QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde..."));
    caixa::limparMarcas(conexao);
    // Counts over the whole table, so both the mark made through conexao and the orphaned one must
    // be gone.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000046 where FILTRO = 1")), 0);
    // Called outside recusa() on purpose: a refusal here would escape as an exception and fail the
    // test.
    caixa::marcarConta(outra, codigos[0], true);  // free again
}

// 60 in cash and 40 through the bank: one row per means, the bank debit, and
// the payable records several means; its reversal only reopens it.
TEST_F(ContasPagar, PagamentoEmDinheiroEBancoEEstornoSemLancamento) {
    const QStringList codigos = lancar({100});
    auto p = pagamento(codigos);
    p.dinheiro = reais(60);
    p.banco = reais(40);
    // The quote in the document number has to reach the bank statement unchanged, which is checked
    // on the statement entry below.
    p.documento = QStringLiteral("DOC'1");
    // The amounts already match, 60 plus 40 for a payable of 100, so the missing current account
    // is the only reason left to refuse. The two rows counted after the second attempt show that
    // this one wrote none.
    EXPECT_EQ(recusa([&] { caixa::pagarContas(conexao, econexao2, p); }),
              QStringLiteral("Impossível prosseguir com pagamento relacionado com o Banco sem informar a conta!"));
    p.codcontacorrente = QStringLiteral("000001");
    caixa::pagarContas(conexao, econexao2, p);

    const auto rows = caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), dia);
    ASSERT_EQ(rows.size(), 2);
    // Kind 25 is the cash part and 26 the bank part. Both have a negative valor, but only the cash
    // row has a saida, because money paid through the bank never leaves the drawer.
    EXPECT_EQ(rows[0].movimento, 25);
    EXPECT_EQ(rows[0].saida, reais(60));
    EXPECT_EQ(rows[0].valor, reais(-60));
    EXPECT_EQ(rows[1].movimento, 26);
    EXPECT_EQ(rows[1].saida, Moeda());
    EXPECT_EQ(rows[1].valor, reais(-40));
    // Here 000001 is the current account, not the desk. The bank part alone appears in the
    // statement, as a debit of 40.
    const auto e = caixa::extrato(conexao, QStringLiteral("000001"), dia, dia);
    ASSERT_EQ(e.lancamentos.size(), 1);
    EXPECT_EQ(e.lancamentos[0].valor, reais(-40));
    EXPECT_EQ(e.lancamentos[0].tipo, QStringLiteral("D"));
    EXPECT_EQ(e.lancamentos[0].documento, QStringLiteral("DOC'1"));
    const auto paga = *caixa::lerContaPagar(conexao, codigos[0]);
    EXPECT_EQ(paga.situacao, 2);
    // A payable stores a single kind, and 99 stands for several means. With one means it stores
    // that kind instead, such as 25 for cash or 27 for cheques.
    EXPECT_EQ(paga.movimento, 99);
    EXPECT_EQ(paga.codcaixa, QStringLiteral("000001"));
    EXPECT_EQ(paga.data_pagamento, dia);
    EXPECT_EQ(paga.valorpago, reais(100));

    const auto a = caixa::avaliarEstorno(conexao, codigos[0]);
    // With several means the evaluation offers no automatic cash book entry, only a message for
    // the operator; reopening is a separate call.
    EXPECT_EQ(a.tipo, caixa::Estorno::SemLancamento);
    EXPECT_TRUE(a.mensagem.startsWith(QStringLiteral("Esta conta foi paga com várias formas")));
    caixa::reabrirConta(conexao, codigos[0]);
    const auto aberta = *caixa::lerContaPagar(conexao, codigos[0]);
    EXPECT_EQ(aberta.situacao, 1);
    EXPECT_EQ(aberta.valorpago, Moeda());
    EXPECT_FALSE(aberta.data_pagamento.isValid());
    EXPECT_EQ(aberta.movimento, 99);  // kept until paid again
    // Both rows of the payment are still there and no counter-entry was added, so the cash book
    // goes on showing the 100 as paid.
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(recusa([&] { caixa::avaliarEstorno(conexao, codigos[0]); }), QStringLiteral("Esta conta não foi paga!"));
}

// Three payables in cash: one row for their total; reversing one on the same
// day writes back its own amount, only at the desk that paid it.
TEST_F(ContasPagar, TresEmDinheiroEEstornoDeUmaNoMesmoDia) {
    const QStringList codigos = lancar({50, 30, 20});
    auto p = pagamento(codigos);
    p.contas[0].desconto = reais(5);
    // The discount brings the total to 45 + 30 + 20 = 95. One cent under the undiscounted 100
    // matches neither sum and is refused before any row is written.
    p.dinheiro = reais(99.99);
    EXPECT_EQ(recusa([&] { caixa::pagarContas(conexao, econexao2, p); }),
              QStringLiteral("O Valor informado não confere com o somatório das contas! Favor verificar!"));
    EXPECT_EQ(linhas(), 0);
    // Paid value is the payable's value less its discount: 50 - 5 = 45.
    EXPECT_EQ(p.contas[0].valorPago(), reais(45));
    p.dinheiro = reais(95);
    caixa::pagarContas(conexao, econexao2, p);
    const auto rows = caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), dia);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].valor, reais(-95));
    for (const QString& c : codigos)
        EXPECT_EQ(caixa::lerContaPagar(conexao, c)->movimento, 25);
    EXPECT_EQ(caixa::lerContaPagar(conexao, codigos[0])->valorpago, reais(45));
    EXPECT_EQ(caixa::lerContaPagar(conexao, codigos[0])->desconto, reais(5));

    EXPECT_EQ(caixa::avaliarEstorno(conexao, codigos[0]).tipo, caixa::Estorno::NoCaixa);
    // Desk 000002 is opened first, so the refusal can only be about who made the payment and not
    // about a closed desk.
    sql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO = '000002'"));
    EXPECT_EQ(recusa([&] { caixa::estornarNoCaixa(conexao, econexao2, codigos[0], desk(QStringLiteral("000002"))); }),
              QStringLiteral("Esta conta foi baixada pelo caixa 000001. Apenas ele tem autorização para extorná-la!"));
    // Now the right desk is closed. desk() is called inside the lambda, after this update, so the
    // reversal receives the current state.
    sql(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000001'"));
    EXPECT_EQ(recusa([&] { caixa::estornarNoCaixa(conexao, econexao2, codigos[0], desk(QStringLiteral("000001"))); }),
              QStringLiteral("Não há caixa aberto para este operador! Impossível prosseguir com o estorno!"));
    sql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO = '000001'"));
    caixa::estornarNoCaixa(conexao, econexao2, codigos[0], desk(QStringLiteral("000001")));
    const auto depois = caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), dia);
    ASSERT_EQ(depois.size(), 2);
    // The reversal is an entry of the discounted 45, not of the original 50, and keeps kind 25.
    // That kind then totals -95 + 45 = -50, exactly the two payables still paid.
    EXPECT_EQ(depois[1].entrada, reais(45));
    EXPECT_EQ(depois[1].valor, reais(45));
    EXPECT_EQ(depois[1].movimento, 25);
    EXPECT_EQ(depois[1].historico, QStringLiteral("Estorno de Pagto. Docto. 000010/1"));
    EXPECT_EQ(caixa::lerContaPagar(conexao, codigos[0])->situacao, 1);

    // the general desk moved on: only a reopening after the question
    sql(QStringLiteral("update c000045 set DATA = '2026-03-11' where CODIGO = '000099'"));
    // codigos[1] is used because codigos[0] is already open again and would be refused as unpaid.
    const auto a = caixa::avaliarEstorno(conexao, codigos[1]);
    EXPECT_EQ(a.tipo, caixa::Estorno::DataDiferente);
    EXPECT_TRUE(a.mensagem.startsWith(QStringLiteral("O pagamento desta conta foi lançado no caixa do dia: 10/03/2026.")));
}

// Cheques of the portfolio passed on: state 7 with the destination; the
// reversal does not write back in the cash book alone.
TEST_F(ContasPagar, ChequesRepassadosEEstornoRecusadoAutomatico) {
    const QStringList codigos = lancar({70});
    // Two cheques of 35 in state 1, the state of the portfolio, cover the 70 exactly; the
    // placeholder fills both code and number.
    for (const char* c : {"000001", "000002"})
        sql(QStringLiteral("insert into c000040 (CODIGO, SITUACAO, VALOR, NUMERO) values ('%1', 1, 35, '%1')")
                .arg(QString::fromLatin1(c)));
    auto p = pagamento(codigos);
    p.cheques = reais(70);
    p.chequesEscolhidos = {QStringLiteral("000001"), QStringLiteral("000002")};
    // The destination is a prefix plus the supplier's name, cut to 50 characters: the stored text
    // ends at the first letter of the word QUE.
    p.destino = caixa::destinoCheques(1, QStringLiteral("FORNECEDOR COM UM NOME MUITO MAIS COMPRIDO QUE O DESTINO"),
                                      QStringLiteral("000010/1"));
    caixa::pagarContas(conexao, econexao2, p);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000040 where SITUACAO = 7 and CODCONTAS_PAGAR = '1' and "
                                    "DESTINO = 'Pgto. FORNECEDOR COM UM NOME MUITO MAIS COMPRIDO Q' "
                                    "and DATA_BAIXA = '2026-03-10'")),
              2);
    // Cheques were the only means, so the payable keeps their own kind, 27, and not the 99 of a
    // mixed payment.
    EXPECT_EQ(caixa::lerContaPagar(conexao, codigos[0])->movimento, 27);
    const auto a = caixa::avaliarEstorno(conexao, codigos[0]);
    EXPECT_EQ(a.tipo, caixa::Estorno::SemLancamento);
    EXPECT_TRUE(a.mensagem.contains(QStringLiteral("desfazer a baixa dos cheques")));
}

// Two workstations paying the same payable: the second is refused and writes
// nothing, also no cheque passed on.
TEST_F(ContasPagar, SegundoTerminalNaoPagaOQueJaFoiPago) {
    const QStringList codigos = lancar({35});
    sql(QStringLiteral("insert into c000040 (CODIGO, SITUACAO, VALOR) values ('000009', 1, 35)"));
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    auto primeiro = pagamento(codigos);
    primeiro.dinheiro = reais(35);
    // Both payments are built while the payable is still open, so the second holds stale data. Its
    // amounts are consistent, which leaves the payable's stored state as the only ground for
    // refusal.
    auto segundo = pagamento(codigos);
    segundo.cheques = reais(35);
    segundo.chequesEscolhidos = {QStringLiteral("000009")};
    caixa::pagarContas(conexao, econexao2, primeiro);
    EXPECT_EQ(recusa([&] { caixa::pagarContas(outra, econexao2, segundo); }),
              QStringLiteral("A conta 000010/1 já foi paga em outro terminal! Este processamento foi cancelado!"));
    EXPECT_EQ(linhas(), 1);
    // The table has a single cheque, so the query needs no filter. It is still in the portfolio,
    // which shows that the refused payment did not hand it on.
    EXPECT_EQ(numero(QStringLiteral("select SITUACAO from c000040")), 1);
    // Read through the other connection: the first payment is visible there, and its cash kind was
    // not overwritten by the cheque payment.
    EXPECT_EQ(caixa::lerContaPagar(outra, codigos[0])->movimento, 25);
}

// The purchase invoice behind a payable, its items in item order.
TEST_F(ContasPagar, NotaDeCompraDaConta) {
    sql(QStringLiteral("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_EMISSAO, TOTAL_NOTA, FRETE) "
                       "values ('000077', '4455', '000001', '2026-03-01', 110.5, 10)"));
    // Items go in as 10, 2, 1, the reverse of the expected order, so reading them back in
    // insertion order would fail. Padding to two digits gives codes such as 000002 and products
    // such as P02.
    for (const char* item : {"10", "2", "1"})
        sql(QStringLiteral("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, TOTAL) "
                           "values ('0000%1', '000077', '%1', 'P%1', 1, %1)")
                .arg(QString::fromLatin1(item).rightJustified(2, QLatin1Char('0'))));
    const auto n = caixa::lerNotaCompra(conexao, QStringLiteral("000077"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->numero, QStringLiteral("4455"));
    EXPECT_EQ(n->fornecedor, QStringLiteral("FORNECEDOR D'ÁGUA"));
    EXPECT_EQ(n->total_nota, reais(110.5));
    ASSERT_EQ(n->itens.size(), 3);
    EXPECT_EQ(n->itens[0].codproduto, QStringLiteral("P01"));
    EXPECT_EQ(n->itens[2].codproduto, QStringLiteral("P10"));
    // An unknown code and a null one both give an empty result instead of a refusal. The second
    // matters because payables entered without a purchase invoice have no codnota.
    EXPECT_FALSE(caixa::lerNotaCompra(conexao, QStringLiteral("000078")));
    EXPECT_FALSE(caixa::lerNotaCompra(conexao, QString()));
}

// Loose cheques are written by the closing that received them: a closing that
// fails leaves none; the checks come in their order.
TEST_F(ContasPagar, ChequesAvulsosGravadosNaPostagemDoChamador) {
    caixa::Cheque c;
    // The checks stop at the first missing field, in the order value, due date, customer. Filling
    // one field at a time brings out the next message.
    EXPECT_EQ(recusa([&] { caixa::conferirCheque(c); }), QStringLiteral("Favor informar o valor!"));
    c.valor = reais(10);
    EXPECT_EQ(recusa([&] { caixa::conferirCheque(c); }), QStringLiteral("Favor informar a data de vencimento!"));
    c.vencimento = dia;
    EXPECT_EQ(recusa([&] { caixa::conferirCheque(c); }), QStringLiteral("Favor informar o cliente!"));
    c.codcliente = QStringLiteral("000001");
    c.codvenda = QStringLiteral("000777");
    c.codbanco = QStringLiteral("001");
    c.conta = QStringLiteral("11'1");
    c.codigo = QStringLiteral("000001");
    // The copy shares sale, customer and bank with c and differs only in code and account, which
    // later gives two accounts with one cheque each.
    caixa::Cheque d = c;
    d.codigo = QStringLiteral("000002");
    d.conta = QStringLiteral("222");

    EXPECT_THROW(core::postar(conexao,
                              [&] {
                                  caixa::inserirCheques(conexao, {c, d});
                                  // Thrown after the insert and inside the posting, so the rows
                                  // exist only in the open transaction. core::postar must undo
                                  // them and let the error through to the caller; the count of
                                  // zero proves the first part.
                                  throw core::Erro(QStringLiteral("falha do fechamento"));
                              }),
                 core::Erro);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000040")), 0);
    // The same two cheques, with the same codes, are posted again, this time without the failure.
    core::postar(conexao, [&] { caixa::inserirCheques(conexao, {c, d}); });
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000040 where SITUACAO = 1 and CODVENDA = '000777' "
                                    "and CODCLIENTE = '000001'")),
              2);
    const auto contas = caixa::contasDoCliente(conexao, QStringLiteral("000001"));
    ASSERT_EQ(contas.size(), 2);
    EXPECT_EQ(contas[0].conta, QStringLiteral("11'1"));
    EXPECT_EQ(contas[0].cheques, 1);
    EXPECT_EQ(caixa::chequesEmCarteira(conexao).size(), 2);
}

}  // namespace
