/*
 * Tests three areas of the finance code without screens: expected dates, credits owed by finance
 * companies, and agreements whose members' instalments are paid together. The payment tests read
 * the debts first and pay them later, so they can show that a stale or concurrent payment is
 * refused whole. The last test applies the same rule to saved records, where each save carries the
 * row as it was read. Expected refusals arrive as Recusa exceptions, which mensagemDe() turns into
 * text.
 */
#include "base_receber.h"
#include "core/cadastro.h"

#include "financeiro/cobranca.h"
#include "financeiro/convenio.h"
#include "financeiro/financeira.h"

#include "support/registro_alterado.h"

#include <thread>

namespace {

using financeiro::Recusa;
using teste::reais;

// Returns the refusal's text, or an empty string when the call went through. Only Recusa is
// caught; another exception goes on to the caller, which fails the test.
QString mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Recusa& r) {
        return r.texto();
    }
    return {};
}

// The base date is the next closing day strictly after today: on 5 March day 10 gives 10 March,
// but on 10 March itself it is already 10 April. Without a closing day it is today.
TEST(DatasPrevistas, FechamentoDoConvenioERessarcimento) {
    struct Caso {
        std::optional<int> dia;
        QDate hoje, base;
    };
    const Caso casos[] = {
        {10, {2026, 3, 5}, {2026, 3, 10}},
        {10, {2026, 3, 10}, {2026, 4, 10}},
        {10, {2026, 3, 25}, {2026, 4, 10}},
        {31, {2026, 1, 31}, {2026, 2, 28}},  // a day the month lacks: its last day
        {std::nullopt, {2026, 3, 25}, {2026, 3, 25}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(financeiro::dataBaseConvenio(c.dia, c.hoje), c.base) << c.hoje.toString().toStdString();

    const QDate hoje(2025, 3, 20);
    // Kind 1 takes the term as a day of the current month, even one already past: on 20 March, day
    // 5 gives 5 March.
    EXPECT_EQ(financeiro::ressarcimentoPrevisto(1, 5, hoje), QDate(2025, 3, 5));
    // Kind 0 counts days: 20 March plus 30 is 19 April.
    EXPECT_EQ(financeiro::ressarcimentoPrevisto(0, 30, hoje), QDate(2025, 4, 19));
    // February 2025 has no 31st, so its last day is used.
    EXPECT_EQ(financeiro::ressarcimentoPrevisto(1, 31, QDate(2025, 2, 3)), QDate(2025, 2, 28));
    // Without the kind or the term there is no expected date, rather than a default one.
    EXPECT_EQ(financeiro::ressarcimentoPrevisto(std::nullopt, 30, hoje), std::nullopt);
    EXPECT_EQ(financeiro::ressarcimentoPrevisto(2, std::nullopt, hoje), std::nullopt);
}

// Seeds two banks, of which only 001 is flagged as a finance company, so that lookups can be shown
// to tell them apart.
class Financeira : public teste::BaseReceber {
protected:
    void SetUp() override {
        BaseReceber::SetUp();
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, FINANCEIRA, RESSARCIMENTO, PRAZO) "
                           "values ('001', 'FINANCEIRA A', 1, 0, 30)"));
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, FINANCEIRA) values ('237', 'BANCO B', 0)"));
    }
    // Builds an open credit due in 30 days. CODIGO stays empty, because incluirFinanceira()
    // assigns it and returns it.
    financeiro::CreditoFinanceira credito(const QString& venda, double valor) {
        financeiro::CreditoFinanceira c;
        c.CODBANCO = QStringLiteral("001");
        c.CODCLIENTE = QStringLiteral("000001");
        c.DATA = hoje;
        c.DATA_PGTO = hoje.addDays(30);
        c.VALOR = reais(valor);
        c.CODVENDA = venda;
        c.OBS = QStringLiteral("obs");
        return c;
    }
};

// Entry, settlement with less than the amount, reversal keeping the date, the
// list's filters; a settled credit cannot be altered.
TEST_F(Financeira, LancaBaixaEstornaEFiltra) {
    EXPECT_TRUE(financeiro::lerFinanceira(econexao2, QStringLiteral("001")));
    EXPECT_FALSE(financeiro::lerFinanceira(econexao2, QStringLiteral("237")));

    const QString a = financeiro::incluirFinanceira(econexao2, credito(QStringLiteral("000010"), 1000));
    // Half a cent over 250,00, to check the rounding: it is read back below as 250,01.
    const QString b = financeiro::incluirFinanceira(econexao2, credito(QStringLiteral("000011"), 250.005));
    // A credit without a bank is refused before anything is written, so the list of open credits
    // below does not contain it.
    auto semBanco = credito({}, 1);
    semBanco.CODBANCO.clear();
    EXPECT_EQ(mensagemDe([&] { financeiro::incluirFinanceira(econexao2, semBanco); }),
              QStringLiteral("Favor informar a Financeira!"));

    // Settled two days later with 980 for a credit of 1000. The paid amount is kept beside the
    // original one, which does not change.
    financeiro::baixarFinanceira(econexao2, a, reais(980), hoje.addDays(2));
    EXPECT_EQ(mensagemDe([&] {
                  auto c = credito({}, 5);
                  c.CODIGO = a;
                  financeiro::alterarFinanceira(econexao2, c);
              }),
              QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));

    // An untouched filter lists open credits only, which leaves b, as a has been settled.
    financeiro::FiltroFinanceira f;
    auto abertos = financeiro::listarFinanceira(econexao2, f);
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0].VALOR, reais(250.01));
    EXPECT_EQ(abertos[0].nomeBanco, QStringLiteral("FINANCEIRA A"));
    f.situacao = financeiro::SituacaoFinanceira::Baixada;
    auto baixados = financeiro::listarFinanceira(econexao2, f);
    ASSERT_EQ(baixados.size(), 1u);
    EXPECT_EQ(baixados[0].VALOR_PAGO, reais(980));
    EXPECT_EQ(baixados[0].VALOR, reais(1000));
    f.situacao = financeiro::SituacaoFinanceira::Todas;
    // Filtering by payment date on the settlement day finds a alone; b is expected 30 days after
    // entry.
    f.periodo = financeiro::PeriodoFinanceira::Pagamento;
    f.de = f.ate = hoje.addDays(2);
    EXPECT_EQ(financeiro::listarFinanceira(econexao2, f).size(), 1u);
    // The quote is part of the value compared, so no bank matches and the list is empty instead of
    // holding every row.
    f.codbanco = QStringLiteral("0' or 1=1");
    EXPECT_TRUE(financeiro::listarFinanceira(econexao2, f).empty());

    financeiro::estornarFinanceira(econexao2, a);
    // The credit is open again with nothing paid, but the payment date stays at the settlement
    // day, 12 March, and does not go back to the date first expected.
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO || ' ' || cast(VALOR_PAGO as numeric(15, 2)) || ' ' || DATA_PGTO from c000123 "
                                   "where CODIGO = '%1'").arg(a))
                  .toString(),
              QStringLiteral("1 0.00 2026-03-12"));
    // The whole record is written again under b's code, so the amount becomes 300 and the proposal
    // is filled in.
    auto alterado = credito({}, 300);
    alterado.CODIGO = b;
    alterado.PROPOSTA = QStringLiteral("P9");
    financeiro::alterarFinanceira(econexao2, alterado);
    // Once reversed, the credit can be deleted; one row is left, with the altered values.
    financeiro::excluirFinanceira(econexao2, a);
    EXPECT_EQ(valor(QStringLiteral("select count(*) || ' ' || cast(max(VALOR) as numeric(15, 2)) || ' ' || max(PROPOSTA) from c000123"))
                  .toString(),
              QStringLiteral("1 300.00 P9"));
}

// Puts three clients under agreement 000001, which closes on day 10, and gives each two
// instalments to collect. Agreement 000002 has no clients, which the deletion test relies on.
class Convenio : public teste::BaseReceber {
protected:
    void SetUp() override {
        BaseReceber::SetUp();
        sql(QStringLiteral("insert into c000071 (CODIGO, NOME, DIA_FECHAMENTO, DESCONTO) values ('000001', 'PREFEITURA', "
                           "10, 5)"));
        sql(QStringLiteral("insert into c000071 (CODIGO, NOME) values ('000002', 'SINDICATO')"));
        // Links the clients already created by the base fixture; the third is inserted with the
        // link in place.
        sql(QStringLiteral("update c000007 set CODCONVENIO = '000001'"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, CODCONVENIO) values ('000003', 'ANA LIMA', 1, "
                           "'000001')"));
        // two instalments per member; one entered by hand, whose code is longer than the receipt key
        const char* codigos[] = {"000020/01", "000020/02", "000021/01", "000009/INC", "000022/01", "000022/02"};
        const char* clientes[] = {"000001", "000001", "000002", "000002", "000003", "000003"};
        // The amounts fall by 10 from 100 to 50, so the six add up to 450, the net total that the
        // payment test expects.
        for (int i = 0; i < 6; ++i)
            parcela(QString::fromLatin1(codigos[i]), QString::fromLatin1(clientes[i]), hoje.addDays(20), 100 - 10 * i,
                    1, 0, QStringLiteral("TIPO = 'CONVENIO'"));
        // bought after the base date, and an instalment of another kind: neither is collected
        parcela(QStringLiteral("000030/01"), QStringLiteral("000001"), hoje.addDays(40), 70, 1, 0,
                QStringLiteral("TIPO = 'CONVENIO', DATA_EMISSAO = '2026-03-15'"));
        parcela(QStringLiteral("000031/01"), QStringLiteral("000001"), hoje, 70);
    }
    // Prepares a payment as read at this moment: the debts up to the base date of 10 March and
    // their sum. It does not reserve the rows, so two payments built in a row hold the same
    // instalments.
    financeiro::PagamentoConvenio pagamento(const QString& forma = QStringLiteral("DINHEIRO")) {
        financeiro::PagamentoConvenio p;
        p.nomeConvenio = QStringLiteral("PREFEITURA");
        p.clientes = financeiro::debitosDoConvenio(conexao, QStringLiteral("000001"), QDate(2026, 3, 10));
        for (const auto& c : p.clientes)
            p.valores.liquido += c.total;
        p.forma = forma;
        // Dereferenced unchecked, so cash desk 000099 must exist in the base fixture.
        p.caixa = *caixa::lerCaixa(conexao, QStringLiteral("000099"));
        return p;
    }
};

// Three members with two instalments each: six receipts, six instalments
// settled, one cash-book row of the total after the discount.
TEST_F(Convenio, PagaCadaParcelaUmaVezComUmLancamentoNoCaixa) {
    auto p = pagamento();
    ASSERT_EQ(p.clientes.size(), 3u);
    // Members come in order of name, which also decides which instalment a refused payment names
    // first.
    EXPECT_EQ(p.clientes[0].NOME, QStringLiteral("ANA LIMA"));
    EXPECT_EQ(p.valores.liquido, reais(450));
    // The discount can be given either way and the other figure is derived: 10 % of 450 is 45,
    // leaving 405, and below 25 off 500 is 5 %.
    p.valores.porPercentual(10);
    EXPECT_EQ(p.valores.descontoValor, reais(45));
    EXPECT_EQ(p.valores.total(), reais(405));
    financeiro::ValoresConvenio v{reais(500), {}, {}, 0};
    v.porValor(reais(25));
    EXPECT_DOUBLE_EQ(v.descontoPercentual, 5);

    // With discounts switched off the check refuses outright. With a limit of 5 %, the 10 % given
    // here is allowed but needs a release, hence true.
    sql(QStringLiteral("update c000001 set CONTASRECEBER_DESCONTO_PERMITIR = 0"));
    EXPECT_EQ(mensagemDe([&] { financeiro::descontoPedeLiberacao(conexao, p.valores); }),
              QStringLiteral("Não é permitido dar desconto no recebimento! Favor se informar com a gerência!"));
    sql(QStringLiteral("update c000001 set CONTASRECEBER_DESCONTO_PERMITIR = 1, CONTASRECEBER_DESCONTO_PERCENT = 5"));
    EXPECT_TRUE(financeiro::descontoPedeLiberacao(conexao, p.valores));

    const auto recibos = financeiro::pagarConvenio(conexoes(), p);
    EXPECT_EQ(recibos.size(), 6u);
    // The receipts carry the full amounts with no discount; the 45 taken off appears only in the
    // cash-book total.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050 where DINHEIRO = VALOR_PAGO and CAIXA_BANCO = 1 "
                                    "and VALOR_JUROS = 0 and VALOR_DESCONTO = 0")),
              6);
    // The receipt's key holds nine characters, so 000009/INC is stored there as 000009/IN.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050 where CODCONTA = '000009/IN' and "
                                    "CODCLIENTE = '000002'")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2 and VALOR_ATUAL = 0 and "
                                    "DATA_PAGAMENTO = '2026-03-10'")),
              6);
    // The two instalments left open are the one issued after the base date and the one of another
    // kind.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 1")), 2);
    EXPECT_EQ(valor(QStringLiteral("select MOVIMENTO || ' ' || cast(ENTRADA as numeric(15, 2)) || ' ' || cast(VALOR as numeric(15, 2)) || ' ' || HISTORICO || ' ' || "
                                   "CODOPERADOR from c000044"))
                  .toString(),
              QStringLiteral("9 405.00 405.00 Recebto.Convenio: PREFEITURA 000099"));

    // a second workstation paying the same debts from its own screen
    auto depois = pagamento();
    // Reading again after the payment finds nothing left to collect.
    EXPECT_TRUE(depois.clientes.empty());
    // p still holds the debts as they were before the payment, like a screen left open. It must be
    // refused at its first instalment, 000022/01 of ANA LIMA, without a second cash-book row.
    p.valores = {};
    EXPECT_EQ(mensagemDe([&] { financeiro::pagarConvenio(conexoes(), p); }),
              QStringLiteral("Parcela 000022/01: ") + financeiro::kParcelaAlterada);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 1);
}

// A failure at the last write (the cash-book row's code already taken) undoes
// the receipts and the instalments already settled.
TEST_F(Convenio, FalhaNoLancamentoDesfazTudo) {
    // Takes the code that the payment will draw for its own cash-book row, so the last insert
    // fails after the receipts are written.
    sql(QStringLiteral("insert into c000044 (CODIGO, DATA, VALOR, MOVIMENTO) values ('000001', '2026-03-10', 1, 1)"));
    auto p = pagamento();
    EXPECT_THROW(financeiro::pagarConvenio(conexoes(), p), std::exception);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 0);
    // All eight are open again: the six of the payment and the two it never covered.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 1")), 8);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 1);
    // the same payment goes through once the cause is gone
    sql(QStringLiteral("delete from c000044"));
    // The debts are read again here, and all six are still there to be paid.
    EXPECT_EQ(financeiro::pagarConvenio(conexoes(), pagamento()).size(), 6u);
}

// Two workstations at once: one payment, one refusal, nothing doubled.
TEST_F(Convenio, DoisTerminaisAoMesmoTempo) {
    // The second thread gets connections of its own, as one connection cannot serve two threads at
    // once. The explicit one carries the payment's transaction.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Conexao outra2{db::Modo::AutoCommit};
    outra2.abrir(banco.parametros());
    // Both payments are read before either is made, so they hold the same six instalments and have
    // to compete for them.
    auto p1 = pagamento(QStringLiteral("CARTAO"));
    auto p2 = pagamento(QStringLiteral("DEPOSITO"));
    QString r1, r2;
    // r1 is written by the thread and read only after join(). A refusal must be caught inside the
    // lambda, because an exception leaving a thread ends the process.
    std::thread t([&] { r1 = mensagemDe([&] { financeiro::pagarConvenio({outra, outra2, outra2}, p1); }); });
    r2 = mensagemDe([&] { financeiro::pagarConvenio(conexoes(), p2); });
    t.join();
    // Exactly one of the two is refused. Which one depends on timing, so both texts are printed on
    // failure.
    EXPECT_TRUE(r1.isEmpty() != r2.isEmpty()) << r1.toStdString() << " / " << r2.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 6);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 1);
    // The movement code depends on which payment won. Neither form is cash, so ENTRADA stays at
    // zero, unlike the 405 of the cash payment tested above.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044 where MOVIMENTO in (12, 15) and ENTRADA = 0")), 1);
}

TEST_F(Convenio, CadastroNormalizaERecusaExclusaoComClientes) {
    financeiro::Convenio c;
    c.CODIGO = QStringLiteral("000003");
    c.NOME = QStringLiteral("  escola x ");
    c.CNPJ = QStringLiteral("11222333000181");
    c.CEP = QStringLiteral("57000000");
    c.EMAIL = QStringLiteral("A@B.COM");
    // The name is trimmed and put in upper case, the CNPJ and CEP get their punctuation, and the
    // e-mail goes to lower case.
    c = financeiro::normalizarConvenio(c);
    EXPECT_EQ(c.NOME, QStringLiteral("ESCOLA X"));
    EXPECT_EQ(c.CNPJ, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(c.CEP, QStringLiteral("57000-000"));
    EXPECT_EQ(c.EMAIL, QStringLiteral("a@b.com"));
    auto invalido = c;
    // The same number with its last check digit changed from 1 to 2, which no longer fits the
    // other digits.
    invalido.CNPJ = QStringLiteral("11222333000182");
    EXPECT_EQ(mensagemDe([&] { financeiro::normalizarConvenio(invalido); }), QStringLiteral("CNPJ Inválido!"));
    auto semNome = c;
    // A name of blanks only counts as missing, since it is empty once trimmed.
    semNome.NOME = QStringLiteral(" ");
    EXPECT_EQ(mensagemDe([&] { financeiro::normalizarConvenio(semNome); }),
              QStringLiteral("Favor informar o nome do convênio!"));
    financeiro::gravarConvenio(conexao, c, true, core::linhaNova);
    // With the flag set, the text is looked for anywhere in the name and in either case: cola is
    // found in ESCOLA X.
    EXPECT_EQ(financeiro::buscarConvenios(conexao, financeiro::BuscaConvenio::Nome, true, QStringLiteral("cola"))
                  .size(),
              1u);
    EXPECT_EQ(financeiro::buscarConvenios(conexao, financeiro::BuscaConvenio::Nome, false, QStringLiteral("' or 1=1"))
                  .size(),
              0u);

    // Deleting an agreement still linked to clients is refused; 000002 has none and goes. What
    // remains is 000001 and the new 000003.
    EXPECT_EQ(mensagemDe([&] { financeiro::excluirConvenio(conexao, QStringLiteral("000001")); }),
              QStringLiteral("Existem clientes cadastrados para este convênio! Impossível prosseguir com exclusão!"));
    financeiro::excluirConvenio(conexao, QStringLiteral("000002"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000071")), 2);
}

// Agreements and the bank-slip settings: desk B's save over a row desk A
// changed or deleted after B read it is refused and A's work stays. The
// settings hold the next our number, which a save over an older read would
// hand out again.
TEST_F(Convenio, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    // Desk A works through this connection and desk B through the fixture's conexao.
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    // Hides the fixture's valor() and reads through the database parameters rather than through a
    // or conexao, so it sees only what has been committed.
    const auto valor = [this](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    financeiro::Convenio convenio;
    convenio.CODIGO = QStringLiteral("000050");
    convenio.NOME = QStringLiteral("ESCOLA X");
    convenio.LIMITE = reais(300);
    financeiro::gravarConvenio(a, convenio, true, core::linhaNova);
    financeiro::gravarConfigCobranca(a,
                                     {{QStringLiteral("CODIGO"), QStringLiteral("000050")},
                                      {QStringLiteral("DESCRICAO"), QStringLiteral("CARTEIRA 1")},
                                      {QStringLiteral("NOSSONUMERO_PROXIMO"), 5000}},
                                     true, core::linhaNova);
    // Desk B's reading of the settings row, or an empty map when the row is not there.
    const auto configLida = [this] {
        for (const QVariantMap& l : financeiro::listarConfigCobranca(conexao))
            if (l.value(QStringLiteral("CODIGO")).toString() == QLatin1String("000050"))
                return l;
        return QVariantMap();
    };

    const teste::RegistroDeDuasMesas casos[] = {
        {"convenio",
         [&] {
             // The row is copied into the returned function, so the later save still compares
             // against what B read, whatever A has done in between.
             const financeiro::Convenio lido = *financeiro::lerConvenio(conexao, QStringLiteral("000050"));
             return std::function<void()>([this, lido] {
                 financeiro::Convenio c = lido;
                 c.NOME = QStringLiteral("ESCOLA Y");
                 financeiro::gravarConvenio(conexao, c, false, &lido);
             });
         },
         [&] {
             // A changes the limit while B changes the name. Though the columns differ, B's save
             // must be refused, as it would write the old limit of 300 back over 450.
             const financeiro::Convenio lido = *financeiro::lerConvenio(a, QStringLiteral("000050"));
             financeiro::Convenio c = lido;
             c.LIMITE = reais(450);
             financeiro::gravarConvenio(a, c, false, &lido);
         },
         [&] { financeiro::excluirConvenio(a, QStringLiteral("000050")); },
         [&] { return valor(QStringLiteral("select cast(LIMITE as varchar(20)) from c000071 where CODIGO = '000050'")); },
         [] {}, std::nullopt,
         [&] {
             // An update that passes linhaNova, the marker for a new row, where the row read
             // earlier belongs.
             financeiro::Convenio c = convenio;
             c.NOME = QStringLiteral("ESCOLA Y");
             financeiro::gravarConvenio(conexao, c, false, core::linhaNova);
         }},
        {"configuracao de cobranca",
         [&] {
             const QVariantMap lida = configLida();
             return std::function<void()>([this, lida] {
                 QVariantMap l = lida;
                 l.insert(QStringLiteral("DESCRICAO"), QStringLiteral("CARTEIRA DA LOJA"));
                 financeiro::gravarConfigCobranca(conexao, l, false, &lida);
             });
         },
         // a slip drew its number meanwhile
         [&] {
             // Written in plain SQL, as issuing a slip moves only this counter. The connection is
             // in explicit mode, so the change has to be committed before the other desk can see
             // it.
             db::Consulta(a, QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = 5001 where CODIGO = '000050'"))
                 .executar();
             a.confirmar();
         },
         [&] { financeiro::excluirConfigCobranca(a, QStringLiteral("000050")); },
         [&] { return valor(QStringLiteral("select NOSSONUMERO_PROXIMO from c000064 where CODIGO = '000050'")); },
         [] {}, std::nullopt,
         [&] {
             // The same update without a row read earlier; its 5000 would put the counter back
             // behind A's 5001.
             financeiro::gravarConfigCobranca(conexao,
                                              {{QStringLiteral("CODIGO"), QStringLiteral("000050")},
                                               {QStringLiteral("DESCRICAO"), QStringLiteral("CARTEIRA DA LOJA")},
                                               {QStringLiteral("NOSSONUMERO_PROXIMO"), 5000}},
                                              false, core::linhaNova);
         }},
    };
    // Both kinds of record go through the same checks, so a further one needs only another entry
    // in the table.
    for (const teste::RegistroDeDuasMesas& caso : casos)
        teste::conferirRegistroDeDuasMesas(caso);
}

}  // namespace
