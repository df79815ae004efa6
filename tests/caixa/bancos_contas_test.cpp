/*
 * Checks banks, bank accounts and their entries, and the chart of accounts, in a test database.
 * Codes typed short are padded before they are stored or compared, and a debit is typed as a
 * positive amount but stored as a negative one, which lets the balances be plain sums. Saves of an
 * existing row also receive the row as it was read, so that a change made at another desk in the
 * meantime can be noticed. The last test plays this through with two connections.
 */
#include "base_caixa.h"
#include "core/cadastro.h"

#include "caixa/bancos.h"
#include "caixa/conta_corrente.h"
#include "caixa/plano_contas.h"
#include "core/modulo.h"
#include "db/modelo_tabela.h"
#include "support/registro_alterado.h"

namespace {

using caixa::Recusa;
using core::Moeda;
using teste::reais;

class Bancos : public teste::BaseCaixa {
protected:
    QString texto(const QString& sql) {
        db::Consulta q(econexao2, sql);
        return q.proxima() ? q.valor(0).toString() : QStringLiteral("<nenhuma>");
    }
};

// The number is required, padded to three digits and held by one row only, also
// against a row an earlier version kept unpadded.
TEST_F(Bancos, NumeroObrigatorioPreenchidoEUnico) {
    // Written with direct SQL because gravarBanco would pad the number to 007.
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('7', 'ANTIGO')"));
    caixa::Banco b;
    b.banco = QStringLiteral("BANCO D'OESTE");  // a quote travels as a value
    b.numero = QStringLiteral("1");
    // The save returns the number as stored, which differs from what was typed: 1 comes back as
    // 001.
    EXPECT_EQ(caixa::gravarBanco(conexao, b, true, QString(), core::linhaNova), QStringLiteral("001"));
    EXPECT_EQ(caixa::lerBanco(conexao, QStringLiteral("001"))->banco, QStringLiteral("BANCO D'OESTE"));

    // Spaces and zeros do not make a number, so " 0 " is treated like an empty one. "07" is padded
    // to 007 and must still collide with the old row kept as 7, so the comparison cannot be one of
    // plain text. "1234" is refused instead of being cut to three digits.
    const struct {
        const char* numero;
        const char* mensagem;
    } recusados[] = {{"", "Favor informar o número do banco!"},
                     {" 0 ", "Favor informar o número do banco!"},
                     {"001", "Já existe um banco cadastrado com este número!"},
                     {"07", "Já existe um banco cadastrado com este número!"},
                     {"1234", "O número do banco tem no máximo 3 dígitos!"}};
    for (const auto& r : recusados) {
        b.numero = QString::fromUtf8(r.numero);
        try {
            caixa::gravarBanco(conexao, b, true, QString(), core::linhaNova);
            ADD_FAILURE() << r.numero;
        } catch (const Recusa& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(r.mensagem)) << r.numero;
        }
    }
    // an alteration keeps its own number and may not take another's
    const caixa::Banco lido = *caixa::lerBanco(conexao, QStringLiteral("001"));
    b.numero = QStringLiteral("001");
    b.cartao_credito = 1;
    // The separate 001 is the number the row had when it was read. It lets the check for
    // duplicates leave out the bank's own row, which would otherwise block every alteration.
    caixa::gravarBanco(conexao, b, false, QStringLiteral("001"), &lido);
    const caixa::Banco relido = *caixa::lerBanco(conexao, QStringLiteral("001"));
    EXPECT_EQ(relido.cartao_credito, 1);
    b.numero = QStringLiteral("007");
    // relido already includes the card flag saved above, so the row as read is up to date and the
    // refusal concerns the number alone: 007 is held by the old row 7.
    EXPECT_THROW(caixa::gravarBanco(conexao, b, false, QStringLiteral("001"), &relido), Recusa);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000013")), 2);
}

// "ITA" from the start or anywhere; an empty search lists nothing; the card
// lookup never lists a row that is no card administrator.
TEST_F(Bancos, BuscaPorInicioParteECartoes) {
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO) values ('341', 'ITAÚ', 0)"));
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, REC_DEBITO, COMISSAO_CREDITO) "
                       "values ('900', 'CARTÕES ITAPEMA', 1, 2, 3.5)"));
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO) values ('001', 'BRASIL', 1)"));
    db::ModeloTabela modelo;
    // Lists the names in the order of the model, so the comparisons below check the sorting as
    // well as the rows found.
    auto nomes = [&] {
        QStringList r;
        for (int i = 0; i < modelo.rowCount(); ++i)
            r << modelo.valor(i, QStringLiteral("BANCO")).toString();
        return r;
    };
    const auto bancos = caixa::definicaoBuscaBancos(false);
    // The lower-case "ita" finds ITAÚ, so case does not matter. CARTÕES ITAPEMA contains the text
    // but does not start with it.
    core::pesquisar(conexao, bancos, QStringLiteral("BANCO"), core::Referencia::Inicio, QStringLiteral("ita"), modelo);
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("ITAÚ")});
    // The result is sorted by name and not by order of insertion, as ITAÚ was inserted first.
    core::pesquisar(conexao, bancos, QStringLiteral("BANCO"), core::Referencia::Parte, QStringLiteral("ITA"), modelo);
    EXPECT_EQ(nomes(), (QStringList{QStringLiteral("CARTÕES ITAPEMA"), QStringLiteral("ITAÚ")}));
    // The model still holds the two rows of the previous search, so an empty search has to clear
    // it too.
    core::pesquisar(conexao, bancos, QStringLiteral("BANCO"), core::Referencia::Inicio, {}, modelo);
    EXPECT_EQ(modelo.rowCount(), 0);

    const auto cartoes = caixa::definicaoBuscaBancos(true);
    // All three names contain an I, but ITAÚ has CARTAO_CREDITO 0 and is left out.
    core::pesquisar(conexao, cartoes, QStringLiteral("BANCO"), core::Referencia::Parte, QStringLiteral("I"), modelo);
    EXPECT_EQ(nomes(), (QStringList{QStringLiteral("BRASIL"), QStringLiteral("CARTÕES ITAPEMA")}));
    core::Tfrmmodulo modulo;
    // Rows count from 0, so row 1 is the second one, CARTÕES ITAPEMA. Its number, REC_DEBITO and
    // COMISSAO_CREDITO must arrive in the first, third and sixth return fields, which callers read
    // by position.
    core::escreverRetornos(modulo, cartoes, modelo, 1);
    EXPECT_EQ(modulo.vretorno1, QStringLiteral("900"));
    EXPECT_EQ(modulo.vretorno3, QStringLiteral("2"));
    EXPECT_EQ(modulo.vretorno6, QStringLiteral("3.5"));
}

class ContaCorrente : public teste::BaseCaixa {
protected:
    // One bank with two accounts, 12345-1 and 12345-2, the last digit taken from the code. The
    // bank is given as 1, and the first test checks that it was stored as 001.
    void SetUp() override {
        BaseCaixa::SetUp();
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('001', 'BANCO UM')"));
        for (const char* c : {"000001", "000002"}) {
            caixa::ContaCorrente cc;
            cc.codigo = QString::fromLatin1(c);
            cc.codbanco = QStringLiteral("1");
            cc.conta = QStringLiteral("12345-") + cc.codigo.right(1);
            caixa::gravarContaCorrente(conexao, cc, true, core::linhaNova);
        }
    }
    // Enters an amount the way a user types it, always positive; lancamentoDigitado gives it the
    // sign that goes with the type before the save. codigo is the code of the entry and conta that
    // of the account.
    void entrada(const QString& codigo, const QString& conta, const QDate& data, const char* tipo, double valor) {
        caixa::LancamentoBanco l;
        l.codigo = codigo;
        l.codcontacorrente = conta;
        l.data = data;
        l.tipo = QString::fromLatin1(tipo);
        caixa::gravarLancamentoBanco(conexao, caixa::lancamentoDigitado(l, reais(valor)), true);
    }
};

// A debit typed as 150,00 is kept as -150,00 and shown again as 150,00; the
// balances take the first day of the period inside it.
TEST_F(ContaCorrente, DebitoNegativoESaldosDoPeriodo) {
    EXPECT_EQ(caixa::lerContaCorrente(conexao, QStringLiteral("000001"))->codbanco, QStringLiteral("001"));
    // Four entries around the period: one on the day before it, one on its first and one on its
    // last day, and one in the other account. The small "d" must be stored as D.
    entrada(QStringLiteral("000001"), QStringLiteral("000001"), QDate(2026, 2, 28), "C", 1000);
    entrada(QStringLiteral("000002"), QStringLiteral("000001"), QDate(2026, 3, 1), "d", 150);
    entrada(QStringLiteral("000003"), QStringLiteral("000001"), QDate(2026, 3, 31), "C", 0.10);
    entrada(QStringLiteral("000004"), QStringLiteral("000002"), QDate(2026, 3, 5), "C", 99);

    auto e = caixa::extrato(conexao, QStringLiteral("000001"), QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Only the 1000 from 28 February lies before the period. The closing balance is 1000 - 150 +
    // 0.10 = 850.10, with both border days counted and the 99 of the other account left out.
    EXPECT_EQ(e.saldoAnterior, reais(1000));
    EXPECT_EQ(e.saldo, reais(850.10));
    ASSERT_EQ(e.lancamentos.size(), 2);
    EXPECT_EQ(e.lancamentos[0].valor, reais(-150));
    EXPECT_EQ(e.lancamentos[0].tipo, QStringLiteral("D"));
    EXPECT_EQ(caixa::valorDigitavel(e.lancamentos[0]), reais(150));
    // the alteration stores the debit negative again
    caixa::gravarLancamentoBanco(conexao, caixa::lancamentoDigitado(e.lancamentos[0], reais(150)), false);
    EXPECT_EQ(numero(QStringLiteral("select cast(VALOR as integer) from c000042 where CODIGO = '000002'")), -150);

    // A period without entries still carries the balance forward.
    e = caixa::extrato(conexao, QStringLiteral("000001"), QDate(2026, 4, 1), QDate(2026, 4, 30));
    EXPECT_EQ(e.saldo, e.saldoAnterior);
    EXPECT_TRUE(e.lancamentos.isEmpty());

    caixa::LancamentoBanco l;
    l.tipo = QStringLiteral("X");
    try {
        caixa::lancamentoDigitado(l, reais(1));
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Favor Digitar \"D\" para Débito ou \"C\" para Crédito"));
    }

    // Deleting the account takes its three entries with it. What remains is the other account and
    // its entry of 99.
    caixa::excluirContaCorrente(conexao, QStringLiteral("000001"));
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000042")), 1);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000041")), 1);
}

// The tree lists banks by number, each with its accounts by number.
TEST_F(ContaCorrente, ArvoreDeBancosEContas) {
    // Inserted out of order, with 237 before 104, so the order in the tree has to come from the
    // number.
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('237', 'BANCO DOIS')"));
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('104', 'SEM CONTAS')"));
    sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000003', '237', '9')"));
    const auto arvore = caixa::arvoreDeContas(conexao);
    // Three banks exist but 104 has no account and is left out; otherwise it would stand between
    // 001 and 237.
    ASSERT_EQ(arvore.size(), 2);
    EXPECT_EQ(arvore[0].numero, QStringLiteral("001"));
    ASSERT_EQ(arvore[0].contas.size(), 2);
    EXPECT_EQ(arvore[0].contas[0].conta, QStringLiteral("12345-1"));
    EXPECT_EQ(arvore[1].nome, QStringLiteral("BANCO DOIS"));
    EXPECT_EQ(caixa::localizarContaPorNumero(conexao, QStringLiteral("12345-2"))->codigo, QStringLiteral("000002"));
    // The whole text, quotes included, is compared as an account number, and no account has it.
    EXPECT_FALSE(caixa::localizarContaPorNumero(conexao, QStringLiteral("' or '1'='1")));
}

// The chart of accounts and the bank accounts: desk B's save over a row desk A
// changed or deleted after B read it is refused and A's work stays. The
// account's our-number counter is one of the columns: a save over an older
// read would hand slip numbers out a second time.
TEST_F(ContaCorrente, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    // This connection is desk A, while the fixture's conexao is desk B. In explicit mode its work
    // has to be committed before the other desk can see it.
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    // Reads through a further connection, so it sees what was committed and not what either desk
    // still holds open.
    const auto valor = [this](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    caixa::Conta plano;
    plano.codigo = QStringLiteral("000900");
    plano.conta = QStringLiteral("ALUGUEL");
    plano.tipo = 2;
    plano.classificacao = QStringLiteral("2.09");
    caixa::gravarConta(a, plano, true, core::linhaNova);
    // Read before any slip draws a number; the last step of the account case saves from this old
    // copy.
    const caixa::ContaCorrente contaAntesDoBoleto = *caixa::lerContaCorrente(a, QStringLiteral("000001"));
    a.confirmar();

    // Each case brings the same steps for one table: B's read, which returns the save to run
    // later, A's change, A's deletion, a query for the value that must survive, and a save by B
    // without the row as read.
    const teste::RegistroDeDuasMesas casos[] = {
        {"plano de contas",
         [&] {
             const caixa::Conta lida = *caixa::lerConta(conexao, plano.codigo);
             // The read happens in the outer call and the save in the returned one, leaving room
             // for A's work in between. lida is captured by value because the returned function
             // outlives the outer call; &lida then points to that copy.
             return std::function<void()>([this, lida] {
                 caixa::Conta c = lida;
                 c.conta = QStringLiteral("ALUGUEL DA LOJA");
                 caixa::gravarConta(conexao, c, false, &lida);
             });
         },
         [&] {
             // plano is still what the table holds at this point, so A's own save counts as up to
             // date and goes through.
             caixa::Conta c = plano;
             c.conta = QStringLiteral("ALUGUEIS");
             caixa::gravarConta(a, c, false, &plano);
         },
         [&] { caixa::excluirConta(a, plano.codigo); },
         [&] { return valor(QStringLiteral("select CONTA from c000035 where CODIGO = '000900'")); },
         [] {}, QStringLiteral("ALUGUEL DA LOJA"),
         [&] {
             // Changes an existing row but passes linhaNova where the row as read belongs, so
             // there is nothing to compare the table with.
             caixa::Conta c = plano;
             c.conta = QStringLiteral("ALUGUEL DA LOJA");
             caixa::gravarConta(conexao, c, false, core::linhaNova);
         }},
        {"conta corrente",
         [&] {
             const caixa::ContaCorrente lida = *caixa::lerContaCorrente(conexao, QStringLiteral("000001"));
             // B changes only the holder, while the value checked is the our-number. B's text can
             // never appear in that column, which is why this case names no expected value.
             return std::function<void()>([this, lida] {
                 caixa::ContaCorrente c = lida;
                 c.titular = QStringLiteral("LOJA DO CENTRO");
                 caixa::gravarContaCorrente(conexao, c, false, &lida);
             });
         },
         [&] {
             // a slip drew its number meanwhile
             const caixa::ContaCorrente lida = *caixa::lerContaCorrente(a, QStringLiteral("000001"));
             // A reads the row afresh before changing it, so its save is accepted and moves the
             // counter to 5001. A later save of B's older copy would set it back.
             caixa::ContaCorrente c = lida;
             c.nossonum = QStringLiteral("5001");
             caixa::gravarContaCorrente(a, c, false, &lida);
         },
         [&] { caixa::excluirContaCorrente(a, QStringLiteral("000001")); },
         [&] { return valor(QStringLiteral("select NOSSONUM from c000041 where CODIGO = '000001'")); },
         [] {}, std::nullopt,
         [&] {
             // a screen opened before the slip, saved with no row as read, would hand its number out again
             caixa::ContaCorrente c = contaAntesDoBoleto;
             // Only the holder is edited, but the copy also carries the counter from before 5001,
             // and the save writes all of it.
             c.titular = QStringLiteral("LOJA DO CENTRO");
             caixa::gravarContaCorrente(conexao, c, false, core::linhaNova);
         }},
    };
    // The same check runs for both tables, so a further table needs only another entry in casos.
    for (const teste::RegistroDeDuasMesas& caso : casos)
        teste::conferirRegistroDeDuasMesas(caso);
}

}  // namespace
