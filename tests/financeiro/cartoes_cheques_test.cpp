// Card receivables, the cheque portfolio's write-off and the reversal of a
// receipt into a bank account, against a real database.
#include "base_receber.h"
#include "financeiro/cartoes.h"
#include "financeiro/cheques_carteira.h"
#include "financeiro/credito_banco.h"
#include "core/postagem.h"
#include "platform/caminhos.h"

namespace {

using teste::reais;

// Turns a refusal into its message so that tests can compare texts. A call that completes gives
// "<aceito>", which cannot be mistaken for a message. Exceptions that are not core::Erro pass
// through and fail the test.
template <class F>
QString recusa(F&& f) {
    try {
        f();
    } catch (const core::Erro& e) {
        return e.texto();
    }
    return QStringLiteral("<aceito>");
}

// Seeds one card brand, one ordinary bank and one current account, and offers helpers for a card
// row and the account that receives the money. Cheques derives from it to use the same bank and
// account.
class Cartoes : public teste::BaseReceber {
protected:
    void SetUp() override {
        BaseReceber::SetUp();
        // Brands and banks share the table c000013, told apart by CARTAO_CREDITO. Brand 010
        // charges 2.5% on credit and pays after 30 days.
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, REC_CREDITO, "
                           "COMISSAO_DEBITO, REC_DEBITO) values ('010', 'VISTA', 1, 2.5, 30, 1, 2)"));
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO) values ('001', 'BANCO UM', 0)"));
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '12345-6')"));
    }
    // Inserts a card receivable for sale V plus the code. The gross value stays at 100 and the net
    // is whatever the test passes, so it need not match the commission of 3. The last arg() takes
    // two strings at once and fills %3 with the brand and %4 with the state.
    QString cartao(const QString& codigo, double liquido, const QString& situacao = QStringLiteral("ABERTO"),
                   const QString& bandeira = QStringLiteral("010")) {
        sql(QStringLiteral("insert into c000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, VALOR, COMISSAO, "
                           "LIQUIDO, DATA_RECEBIMENTO, SITUACAO, TIPO, PARCELA, VALOR_TOTAL) values ('%1', 'V%1', "
                           "'%3', '000001', '2026-03-01', 100, 3, %2, '2026-03-31', '%4', 'CREDITO', 1, 100)")
                .arg(codigo)
                .arg(liquido)
                .arg(bandeira, situacao));
        return codigo;
    }
    // The account 000001 exists in the fixture, so a settlement with this value gets past the
    // account check.
    financeiro::ContaDoRecebimento contaBanco() {
        financeiro::ContaDoRecebimento c;
        c.codcontacorrente = QStringLiteral("000001");
        c.data = hoje;
        return c;
    }
};

// The commission is rounded to cents and the net is what remains of the value. For 33.33 at 2.5%
// the exact result is 0.83325, so the commission is 0.83 and the net 32.50.
TEST(Cartao, ComissaoEParcelasDaVenda) {
    const struct {
        double valor, pct, comissao, liquido;
    } casos[] = {{200, 2.5, 5, 195}, {200, 0, 0, 200}, {0, 2.5, 0, 0}, {33.33, 2.5, 0.83, 32.5}};
    for (const auto& c : casos) {
        const auto k = financeiro::calcularComissao(reais(c.valor), c.pct);
        EXPECT_EQ(k.comissao, reais(c.comissao)) << c.valor << " " << c.pct;
        EXPECT_EQ(k.liquido, reais(c.liquido)) << c.valor << " " << c.pct;
    }
    financeiro::Bandeira b;
    b.numero = QStringLiteral("010");
    b.comissaoCredito = 2.5;
    b.recCredito = 30;
    b.recDebito = 1;
    // Splits 100 into three: 33.33 twice, and the last instalment takes the leftover cent, 33.34,
    // so the sum stays exact.
    const auto p = financeiro::parcelasDaVenda(b, false, reais(100), 3, QDate(2026, 3, 1), QStringLiteral("000123"),
                                               QStringLiteral("000001"));
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].VALOR, reais(33.33));
    EXPECT_EQ(p[2].VALOR, reais(33.34));
    // The third instalment falls due 3 x 30 days after the sale: 1 March plus 90 days is 30 May.
    EXPECT_EQ(p[2].DATA_RECEBIMENTO, QDate(2026, 5, 30));
    EXPECT_EQ(p[1].PARCELA, 2);
    EXPECT_EQ(p[0].COMISSAO, reais(0.83));
    // Each instalment also carries the value of the whole sale, not just its own share.
    EXPECT_EQ(p[0].VALOR_TOTAL, reais(100));
    // The second argument selects debit; with one instalment the result has a single row.
    EXPECT_EQ(financeiro::parcelasDaVenda(b, true, reais(50), 1, QDate(2026, 3, 1), {}, {})[0].TIPO,
              QStringLiteral("DEBITO"));
}

// The closing's writer leaves nothing when its posting fails.
TEST_F(Cartoes, GravacaoDaVendaFicaNaPostagemDoFechamento) {
    // The result is dereferenced without a check, which relies on brand 010 having been seeded by
    // SetUp.
    financeiro::Bandeira b = *financeiro::lerBandeira(conexao, QStringLiteral("010"));
    auto p = financeiro::parcelasDaVenda(b, false, reais(90), 2, hoje, QStringLiteral("000777"), QStringLiteral("000001"));
    // The codes are assigned by hand because the rows are inserted straight away, without going
    // through incluirCartoes().
    p[0].CODIGO = QStringLiteral("C1");
    p[1].CODIGO = QStringLiteral("C2");
    // The error is thrown after the insert has run, so the count of zero below shows a rollback
    // and not an insert that never happened.
    EXPECT_THROW(core::postar(conexao,
                              [&] {
                                  financeiro::inserirCartoes(conexao, p);
                                  throw core::Erro(QStringLiteral("fechamento falhou"));
                              }),
                 core::Erro);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000124")), 0);
    // Posting the same two codes again succeeds, which also shows that the failed attempt left no
    // rows behind in this connection.
    core::postar(conexao, [&] { financeiro::inserirCartoes(conexao, p); });
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000124")), 2);
}

TEST_F(Cartoes, ListaFiltraJuntaETotaliza) {
    cartao(QStringLiteral("A1"), 97);
    cartao(QStringLiteral("A2"), 50, QStringLiteral("BAIXADO"));
    cartao(QStringLiteral("A3"), 10, QStringLiteral("ABERTO"), QStringLiteral("999"));  // brand no longer exists
    // An untouched filter lists open cards. Of the three rows, A2 is settled and A3 has a brand
    // that cannot be joined, leaving A1 with 97.
    financeiro::FiltroCartao f;
    auto l = financeiro::listarCartoes(conexao, f);
    ASSERT_EQ(l.linhas.size(), 1);
    EXPECT_EQ(l.linhas[0].BANDEIRA, QStringLiteral("VISTA"));
    EXPECT_EQ(l.totalLiquido, reais(97));
    f.situacao = financeiro::SituacaoCartao::Todas;
    // With the state filter lifted the total is 97 + 50 = 147; the 10 of the row with the unknown
    // brand is still left out.
    EXPECT_EQ(financeiro::listarCartoes(conexao, f).totalLiquido, reais(147));
    // Both ends of the period are the day on which the seeded cards are due, the narrowest range
    // that can still contain them.
    f.de = f.ate = QDate(2026, 3, 31);  // the whole last day is in the period
    EXPECT_EQ(financeiro::listarCartoes(conexao, f).linhas.size(), 2);
    // An apostrophe in the filter has to be handled as data: the result is an empty list and not
    // an SQL error.
    f.bandeira = QStringLiteral("0'1");
    EXPECT_TRUE(financeiro::listarCartoes(conexao, f).linhas.isEmpty());
}

// Settling credits the bank in the same commit; the reversal only reopens.
TEST_F(Cartoes, BaixaComLancamentoEEstorno) {
    cartao(QStringLiteral("B1"), 97);
    // The amount received is 95 although the card expected 97, so the checks can tell which of the
    // two was stored and credited.
    financeiro::baixarCartao(conexao, econexao2, QStringLiteral("B1"), hoje, reais(95), contaBanco());
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000124")).toString(), QStringLiteral("BAIXADO"));
    EXPECT_EQ(valor(QStringLiteral("select LIQUIDO from c000124")).toDouble(), 95.0);
    // Reads the bank entry as one string: a credit of 95 in category 000020, with brand and sale
    // in the history and the sale as document. The long row of zeros comes from the scale of the
    // column.
    EXPECT_EQ(valor(QStringLiteral("select TIPO || '|' || VALOR || '|' || CODCONTA || '|' || HISTORICO || '|' || "
                                   "DOCUMENTO || '|' || CODCONTACORRENTE from c000042"))
                  .toString(),
              QStringLiteral("C|95.00000000000000|000020|Baixa Cartao VISTA Venda :VB1|VB1|000001"));
    // a second workstation that read the row open is refused and writes nothing
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // The second connection is opened after the commit and finds the row settled, so the check
    // must use the state in the database and not what a screen had loaded.
    EXPECT_EQ(recusa([&] {
                  financeiro::baixarCartao(outra, econexao2, QStringLiteral("B1"), hoje, reais(95), contaBanco());
              }),
              QStringLiteral("Este lançamento já foi baixado!"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000042")), 1);

    // The net value stays at the 95 received; reopening does not bring back the original 97.
    financeiro::estornarBaixaCartao(conexao, econexao2, QStringLiteral("B1"));
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO || ' ' || LIQUIDO from c000124")).toString().left(9),
              QStringLiteral("ABERTO 95"));
    // the settlement's credit is taken back, so settling again credits the bank once
    EXPECT_EQ(valor(QStringLiteral("select cast(sum(VALOR) as numeric(18,2)) from c000042 where CODCONTACORRENTE = "
                                   "'000001'"))
                  .toDouble(),
              0.0);
    // The reversal is a second entry of type D with a negative value, which is why the sum above
    // is zero. The original credit is kept.
    EXPECT_EQ(valor(QStringLiteral("select HISTORICO from c000042 where TIPO = 'D'")).toString(),
              QStringLiteral("Estorno Baixa Cartao VISTA Venda :VB1"));
    // The card is open again at this point, so the refusal can only come from the empty account.
    EXPECT_EQ(recusa([&] { financeiro::baixarCartao(conexao, econexao2, QStringLiteral("B1"), hoje, reais(95), {}); }),
              QStringLiteral("Escolha uma Conta!"));
}

// Another workstation is settling the row right now (its change not yet
// committed): this one is told so and writes nothing.
TEST_F(Cartoes, BaixaDeLinhaEmUsoEmOutroTerminal) {
    cartao(QStringLiteral("L1"), 97);
    // In explicit mode the update below stays uncommitted until the connection confirms or undoes
    // it, which holds the row against the other connection.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Consulta(outra, QStringLiteral("update c000124 set LIQUIDO = 96 where CODIGO = 'L1'")).executar();
    // The refusal must come back as a message of its own, kCartaoEmUso, and not as a raw database
    // error, which recusa() would let through.
    EXPECT_EQ(recusa([&] {
                  financeiro::baixarCartao(conexao, econexao2, QStringLiteral("L1"), hoje, reais(95), contaBanco());
              }),
              financeiro::kCartaoEmUso);
    // The pending change is undone before the row is read, so the state seen below is the
    // committed one.
    outra.desfazer();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000042")), 0);
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000124")).toString(), QStringLiteral("ABERTO"));
}

TEST_F(Cartoes, FalhaNoLancamentoNaoBaixaOCartao) {
    cartao(QStringLiteral("F1"), 97);
    // The constraint makes the database itself reject a bank entry of exactly 95, so the failure
    // comes from the insert and not from a check made in advance.
    db::Consulta(econexao2, QStringLiteral("alter table c000042 add constraint CK_TESTE check (VALOR <> 95)")).executar();
    EXPECT_THROW(financeiro::baixarCartao(conexao, econexao2, QStringLiteral("F1"), hoje, reais(95), contaBanco()),
                 std::exception);
    // The card stays open and the bank has no entry: both writes belong to one commit, so neither
    // can survive alone.
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000124")).toString(), QStringLiteral("ABERTO"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000042")), 0);
}

TEST_F(Cartoes, AlteracaoSoDoAbertoEInclusaoDeTodasAsEntradas) {
    // No code is set here; incluirCartoes() has to supply one for each row, and the tests below
    // use the codes read back.
    financeiro::Cartao c;
    c.BANCO = QStringLiteral("010");
    c.COD_CLIENTE = QStringLiteral("000001");
    // The apostrophe in the sale number must be stored and read back unchanged.
    c.COD_VENDA = QStringLiteral("12'3");
    c.DATA_VENDA = c.DATA_RECEBIMENTO = hoje;
    c.VALOR = c.VALOR_TOTAL = c.LIQUIDO = reais(50);
    c.TIPO = QStringLiteral("CREDITO");
    // The second entry differs in its instalment number alone, so finding two rows shows that the
    // whole list is inserted and not just its first item.
    auto d = c;
    d.PARCELA = 2;
    financeiro::incluirCartoes(conexao, econexao2, {c, d});
    financeiro::FiltroCartao f;
    f.situacao = financeiro::SituacaoCartao::Todas;
    auto l = financeiro::listarCartoes(conexao, f).linhas;
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].COD_VENDA, QStringLiteral("12'3"));
    l[0].VALOR = reais(60);
    financeiro::alterarCartao(conexao, l[0]);
    EXPECT_EQ(valor(QStringLiteral("select VALOR from c000124 where CODIGO = '") + l[0].CODIGO + "'").toDouble(), 60.0);
    // The row is settled behind the back of l[1], which was read earlier. The refusal therefore
    // has to come from the state in the table.
    sql(QStringLiteral("update c000124 set SITUACAO = 'BAIXADO' where CODIGO = '") + l[1].CODIGO + "'");
    EXPECT_EQ(recusa([&] { financeiro::alterarCartao(conexao, l[1]); }),
              QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
}

TEST_F(Cartoes, CreditoDoRecebimentoNaPostagemDoChamador) {
    financeiro::ContaDoRecebimento c = contaBanco();
    c.documento = QStringLiteral("DOC 1");
    c.historico = QStringLiteral("Recebto. JOÃO DA SILVA - Docto: DOC 1");
    // An empty account is refused while the entry is being prepared, before there is a posting to
    // undo.
    EXPECT_EQ(recusa([&] { financeiro::creditoDoRecebimento(conexao, econexao2, {}, reais(10)); }),
              QStringLiteral("Escolha uma Conta!"));
    // This step prepares the entry and fills in its category, 000030 for receipts, where card
    // settlements use 000020. Writing it is left to lancarRecebimentoBanco().
    const auto l = financeiro::creditoDoRecebimento(conexao, econexao2, c, reais(120));
    EXPECT_EQ(l.codconta, QStringLiteral("000030"));
    // The write runs inside a posting opened by the caller, so it is committed or undone together
    // with whatever else the caller does there.
    core::postar(conexao, [&] { financeiro::lancarRecebimentoBanco(conexao, l); });
    EXPECT_EQ(valor(QStringLiteral("select TIPO || ' ' || VALOR from c000042")).toString().left(5),
              QStringLiteral("C 120"));
}

// A receipt into the bank is reversed with a debit in the account it went to.
TEST_F(Cartoes, EstornoDeRecebimentoNoBancoLancaADebito) {
    parcela(QStringLiteral("000100/01"), QStringLiteral("000001"), QDate(2026, 3, 5), 0, 2, 120);
    recibo(QStringLiteral("000100/01"), QStringLiteral("000001"), QStringLiteral("2026-03-10"), 120, 0, 0, 120, 0, 0,
           0, 2);
    // The bank credit that belongs to the receipt, with the instalment's code at the end of its
    // history. The next test leaves this row out and the reversal is refused.
    sql(QStringLiteral("insert into c000042 (CODIGO, CODCONTACORRENTE, DATA, TIPO, VALOR, HISTORICO) values "
                       "('000900', '000001', '2026-03-10', 'C', 120, 'Recebto. JOÃO DA SILVA - Docto: DOC 000100/01')"));
    financeiro::estornarRecebimentos(conexoes(), {}, linha(QStringLiteral("000100/01")));
    // The original credit of 120 and the new debit of -120 cancel out in the same account.
    EXPECT_EQ(valor(QStringLiteral("select sum(VALOR) from c000042 where CODCONTACORRENTE = '000001'")).toDouble(), 0.0);
    // Leaving out the seeded row 000900 isolates the entry written by the reversal.
    EXPECT_EQ(valor(QStringLiteral("select TIPO from c000042 where CODIGO <> '000900'")).toString(), QStringLiteral("D"));
    EXPECT_EQ(valor(QStringLiteral("select MOVIMENTO || ' ' || VALOR from c000044")).toString().left(7),
              QStringLiteral("15 -120"));
    // The instalment goes back from state 2 to state 1, so it is open to be received again.
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000049")).toInt(), 1);
}

TEST_F(Cartoes, EstornoDeRecebimentoNoBancoSemOCreditoERecusado) {
    parcela(QStringLiteral("000100/01"), QStringLiteral("000001"), QDate(2026, 3, 5), 0, 2, 120);
    recibo(QStringLiteral("000100/01"), QStringLiteral("000001"), QStringLiteral("2026-03-10"), 120, 0, 0, 120, 0, 0,
           0, 2);
    // With no matching bank credit the reversal stops. The two checks below show that it stopped
    // before writing anything: no row in c000044, and the instalment still in state 2.
    EXPECT_TRUE(recusa([&] { financeiro::estornarRecebimentos(conexoes(), {}, linha(QStringLiteral("000100/01"))); })
                    .startsWith(QStringLiteral("O lançamento deste recebimento")));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 0);
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000049")).toInt(), 2);
}

// Adds cheques of client 000001 to the bank and account seeded by Cartoes. A settlement is
// described by an option number, and in these tests option n leaves the cheque in state n + 1, so
// undoing with option 0 returns it to state 1.
class Cheques : public Cartoes {
protected:
    void cheque(const QString& codigo, int situacao, double valor = 100, const QString& numero = QStringLiteral("555")) {
        // The values are bound as parameters, so a cheque number with an apostrophe can be stored
        // as it is.
        db::Consulta q(econexao2, QStringLiteral("insert into c000040 (CODIGO, SITUACAO, CODCLIENTE, VENCIMENTO, NUMERO, "
                                                 "VALOR, CODBANCO) values (:c, :s, '000001', '2026-03-20', :n, :v, '001')"));
        q.param(QStringLiteral("c"), codigo)
            .param(QStringLiteral("s"), situacao)
            .param(QStringLiteral("n"), numero)
            .param(QStringLiteral("v"), valor);
        q.executar();
    }
    // Builds a settlement dated hoje into the seeded account. A test that needs a wrong account
    // changes the result afterwards.
    financeiro::Baixa baixa(int opcao, double desconto = 0) {
        financeiro::Baixa b;
        b.opcao = opcao;
        b.data = hoje;
        b.desconto = reais(desconto);
        b.codconta_corrente = QStringLiteral("000001");
        b.codconta = QStringLiteral("12345-6");
        return b;
    }
    // Shows the two deposit dates and then the two return dates, with "-" for a null. The query
    // has no condition, so it suits tests with a single cheque.
    QString datas() {
        return valor(QStringLiteral("select coalesce(cast(DATA_DEPOSITO1 as date), '-') || ' ' || "
                                    "coalesce(cast(DATA_DEPOSITO2 as date), '-') || ' ' || "
                                    "coalesce(cast(DATA_DEVOLUCAO1 as date), '-') || ' ' || "
                                    "coalesce(cast(DATA_DEVOLUCAO2 as date), '-') from c000040"))
            .toString();
    }
};

TEST(ChequeCarteira, OpcoesPorSituacaoERotulos) {
    // A settled cheque in state 6 can only be undone, so options 1 to 6 are blocked and 0 stays.
    // For an active cheque it is the other way round: just the undo is blocked.
    EXPECT_EQ(financeiro::opcoesBloqueadas(6), (QSet<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(financeiro::opcoesBloqueadas(1), (QSet<int>{0}));
    EXPECT_EQ(financeiro::rotuloCheque(2), QStringLiteral("Dep.1a.vez"));
    EXPECT_EQ(financeiro::rotuloCheque(9), QStringLiteral("Outros"));
    // A state beyond the known ones gives an empty label and not "Outros", which belongs to state
    // 9.
    EXPECT_EQ(financeiro::rotuloCheque(10), QString());
}

TEST_F(Cheques, DescontadoLancaCreditoEDescontoJuntoComOCheque) {
    cheque(QStringLiteral("000001"), 1);
    const auto c = *financeiro::lerChequeCarteira(conexao, QStringLiteral("000001"));
    // Option 3 is the discounted cheque: the bank receives the full 100 and charges 3.50 as an
    // entry of its own.
    auto b = baixa(3, 3.5);
    auto l = financeiro::lancamentosDaBaixa(c, b);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].historico, QStringLiteral("DEPOSITO EM CHEQUE"));
    EXPECT_EQ(l[1].historico, QStringLiteral("DESCONTO DE CHEQUE"));
    EXPECT_EQ(l[1].valor, reais(3.5));
    // Without a discount the second entry is left out, so no bank entry of zero is produced.
    EXPECT_EQ(financeiro::lancamentosDaBaixa(c, baixa(3, 0)).size(), 1);
    // The 1 is the state the caller believes the cheque to be in; it is compared with the table so
    // that two terminals cannot settle the same cheque. The bank entries are passed along to be
    // written together with it.
    financeiro::baixarCheque(conexao, econexao2, c.codigo, 1, b, l);
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO || ' ' || LIQUIDO || ' ' || CODCONTA_CORRENTE from c000040"))
                  .toString()
                  .left(10),
              QStringLiteral("4 96.50000"));
    // 100 - 3.50 = 96.50: the discount is positive in the prepared entry but counts as negative in
    // the table. Both rows carry the cheque number as document.
    EXPECT_EQ(valor(QStringLiteral("select sum(VALOR) from c000042 where DOCUMENTO = '555'")).toDouble(), 96.5);
    // another workstation that read it active is refused
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // It still claims state 1, but the cheque is now in state 4, so the settlement is refused.
    EXPECT_TRUE(recusa([&] { financeiro::baixarCheque(outra, econexao2, c.codigo, 1, baixa(1), {}); })
                    .startsWith(QStringLiteral("Este cheque já foi baixado em outro terminal")));
}

TEST_F(Cheques, DatasDeCadaOpcaoEDesfazer) {
    cheque(QStringLiteral("000001"), 1);
    // A leftover discount is put in the row first, to show that a plain deposit clears it.
    sql(QStringLiteral("update c000040 set DESCONTO = 7"));
    // Option 1 ignores the discount of 7 passed with it: DESCONTO ends as zero and LIQUIDO as the
    // full 100.
    financeiro::baixarCheque(conexao, econexao2, QStringLiteral("000001"), 1, baixa(1, 7), {});
    EXPECT_EQ(valor(QStringLiteral("select DESCONTO from c000040")).toDouble(), 0.0);
    EXPECT_EQ(valor(QStringLiteral("select LIQUIDO from c000040")).toDouble(), 100.0);
    EXPECT_EQ(datas(), QStringLiteral("2026-03-10 - - -"));
    // Each call must pass the state left by the one before: option 1 left 2, option 4 leaves 5 and
    // option 7 leaves 8. A wrong number would be refused as already settled elsewhere.
    financeiro::baixarCheque(conexao, econexao2, QStringLiteral("000001"), 2, baixa(4), {});  // returned
    EXPECT_EQ(datas(), QStringLiteral("2026-03-10 - 2026-03-10 -"));
    financeiro::baixarCheque(conexao, econexao2, QStringLiteral("000001"), 5, baixa(7), {});  // stopped
    EXPECT_EQ(datas(), QStringLiteral("2026-03-10 2026-03-10 2026-03-10 2026-03-10"));
    // Undoing clears the four dates together and makes the cheque active again, whatever path led
    // to its present state.
    financeiro::baixarCheque(conexao, econexao2, QStringLiteral("000001"), 8, baixa(0), {});
    EXPECT_EQ(datas(), QStringLiteral("- - - -"));
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000040")).toInt(), 1);
    // -1 stands for no option selected. The state passed is right, so the refusal is about the
    // option.
    EXPECT_EQ(recusa([&] { financeiro::baixarCheque(conexao, econexao2, QStringLiteral("000001"), 1, baixa(-1), {}); }),
              QStringLiteral("Selecione uma opção!"));
}

TEST_F(Cheques, ContaInexistenteNaoGravaNemOCheque) {
    cheque(QStringLiteral("000001"), 1);
    const auto c = *financeiro::lerChequeCarteira(conexao, QStringLiteral("000001"));
    auto b = baixa(1);
    // The cheque itself is valid and its state is right; the unknown account is the single reason
    // to refuse.
    b.codconta_corrente = QStringLiteral("999999");
    EXPECT_EQ(recusa([&] {
                  financeiro::baixarCheque(conexao, econexao2, c.codigo, 1, b, financeiro::lancamentosDaBaixa(c, b));
              }),
              QStringLiteral("Conta Corrente não encontrada no sistema!"));
    // The cheque must remain active, since settling it without the bank entry would lose the money
    // from the records.
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000040")).toInt(), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000042")), 0);
}

TEST_F(Cheques, ListaFiltrosETotal) {
    cheque(QStringLiteral("000001"), 1, 100, QStringLiteral("111"));
    cheque(QStringLiteral("000002"), 2, 50, QStringLiteral("222"));
    cheque(QStringLiteral("000003"), 1, 25, QStringLiteral("33'3"));
    financeiro::FiltroCheques f;
    // A number made of zeros counts as no filter: both active cheques are listed, 100 + 25 = 125,
    // although neither has that number.
    f.numero = QStringLiteral("000000");
    auto l = financeiro::listarCheques(conexao, f);
    EXPECT_EQ(l.linhas.size(), 2);
    EXPECT_EQ(l.total, reais(125));
    f.situacao = financeiro::SituacaoCheques::Baixados;
    EXPECT_EQ(financeiro::listarCheques(conexao, f).total, reais(50));
    f.situacao = financeiro::SituacaoCheques::Todos;
    // The apostrophe has to reach the query as data, and here it must find exactly the cheque
    // stored with it.
    f.numero = QStringLiteral("33'3");
    EXPECT_EQ(financeiro::listarCheques(conexao, f).linhas.size(), 1);
    f.numero.clear();
    // The filter accepts a code followed by a name. The seeded cheques belong to client 000001, so
    // nothing is listed for 000002.
    f.cliente = QStringLiteral("000002 MARIA");
    EXPECT_TRUE(financeiro::listarCheques(conexao, f).linhas.isEmpty());
}

TEST_F(Cheques, GravacaoConfereEZeraOBanco) {
    financeiro::ChequeCarteira c;
    c.codcliente = QStringLiteral("000001");
    c.vencimento = hoje;
    // The bank is typed as a single digit and must be stored with three, 001, the form used by the
    // bank table.
    c.codbanco = QStringLiteral("1");
    // The client, due date and bank are filled in, so the missing value is the one thing left to
    // complain about.
    EXPECT_EQ(recusa([&] { financeiro::gravarChequeCarteira(conexao, econexao2, c, true); }),
              QStringLiteral("Favor informar o valor!"));
    c.valor = reais(10);
    // Returns the code given to the new cheque, which the query needs to find the row. A new
    // cheque starts in state 1, active.
    const QString codigo = financeiro::gravarChequeCarteira(conexao, econexao2, c, true);
    EXPECT_EQ(valor(QStringLiteral("select CODBANCO || ' ' || SITUACAO from c000040 where CODIGO = '") + codigo + "'")
                  .toString(),
              QStringLiteral("001 1"));
}

// "BAIXADO" takes states 2 to 9 together; a cheque whose client is gone is left out.
TEST_F(Cheques, RelatorioBaixadosSemClienteInexistente) {
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    cheque(QStringLiteral("000001"), 1, 10, QStringLiteral("111"));
    cheque(QStringLiteral("000002"), 2, 20, QStringLiteral("222"));
    cheque(QStringLiteral("000003"), 9, 30, QStringLiteral("999"));
    cheque(QStringLiteral("000004"), 3, 40, QStringLiteral("333"));
    // Client 000404 does not exist. The cheque is in state 3 and inside the period, so its absence
    // from the report can only be due to the missing client.
    sql(QStringLiteral("update c000040 set CODCLIENTE = '000404' where CODIGO = '000004'"));
    financeiro::RelatorioCheques r;
    r.situacao = 2;
    r.textoSituacao = QStringLiteral("BAIXADO");
    // The month contains the due date 20/03/2026 that the helper gives to each cheque, so the
    // period excludes none of them.
    r.de = QDate(2026, 3, 1);
    r.ate = QDate(2026, 3, 31);
    const platform::Documento d = financeiro::gerarRelatorioCheques(conexao, econexao2, r);
    QStringList textos;
    // Gathers the texts of the whole document, so the checks do not depend on the page or position
    // where a cheque is printed.
    for (const auto& pagina : d.paginas)
        for (const auto& o : pagina)
            textos << o.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("222")));
    // The label of state 9, the upper end of the range, which shows that cheque 000003 was
    // included as well.
    EXPECT_TRUE(textos.contains(QStringLiteral("Outros")));
    // The active cheque is left out, because state 1 lies below the range.
    EXPECT_FALSE(textos.contains(QStringLiteral("111")));
    EXPECT_FALSE(textos.contains(QStringLiteral("333")));
    EXPECT_TRUE(textos.contains(QStringLiteral("SITUAÇÃO: BAIXADO")));
}

}  // namespace
