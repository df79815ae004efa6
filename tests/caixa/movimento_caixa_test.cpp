/*
 * Checks the cash book: names of kinds and states, daily totals, manual entries, cash supplies and
 * withdrawals, the financial statement and the register of desks. The fixture opens every desk,
 * then tests write rows directly or through the production writers and read them back as entries,
 * totals or report lines. Two figures run side by side throughout: entrada and saida move the
 * drawer, while the signed valor feeds the totals by kind. Writers need an open desk and an open
 * general desk on the row's date, so tests that change a desk's state or date do it before
 * writing.
 */
#include "base_caixa.h"
#include "core/cadastro.h"

#include "core/postagem.h"
#include "core/senha_hash.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using caixa::Recusa;
using core::Moeda;
using teste::reais;

TEST(TiposCaixa, NomesDosMovimentosESituacoes) {
    // Kinds 24, 43, 64 and -1 have no name and must give an empty text rather than fail or borrow
    // a neighbour's name.
    const struct {
        int tipo;
        const char* nome;
    } casos[] = {{0, "IMPLANTAÇÃO DE SALDO"},     {2, "LANCTO. SAÍDA"},           {10, "RECEBTO. CHEQUE A.V."},
                 {14, "DESCONTO NO RECEBTO"},     {23, "O.S. CARTÃO DÉBITO"},     {24, ""},
                 {27, "PAGTO - CHEQUE TERC."},    {41, "VENDA CONVÊNIO VIDALINK"}, {43, ""},
                 {59, "VALE ALIMENTAÇÃO"},        {63, "OUTRAS FORMAS"},          {64, ""},
                 {-1, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(caixa::nomeMovimento(c.tipo), QString::fromUtf8(c.nome)) << c.tipo;
    EXPECT_EQ(caixa::situacaoCaixa(1), QStringLiteral("ABERTO"));
    EXPECT_EQ(caixa::situacaoCaixa(2), QStringLiteral("FECHADO"));
    EXPECT_EQ(caixa::situacaoCaixa(3), QStringLiteral("SEM CAIXA"));
    // A state outside 1 to 3 gives an empty text. QString's comparison does not tell a null string
    // from an empty one.
    EXPECT_EQ(caixa::situacaoCaixa(0), QString());
}

// The desks are open for the day: the writer refuses any other.
class LivroCaixa : public teste::BaseCaixa {
protected:
    void SetUp() override {
        BaseCaixa::SetUp();
        // There is no where clause on purpose: the general desk 000099 has to be open too, or the
        // writers refuse the individual desks.
        sql(QStringLiteral("update c000045 set SITUACAO = 1"));
    }
};

// Ten rows of 0,10 add up to exactly 1,00 (their doubles do not); the general
// desk's day takes every desk's rows, an individual desk only its own.
TEST_F(LivroCaixa, SaldoEmPontoFixoEGeralSomaTodosOsCaixas) {
    for (int i = 0; i < 10; ++i)
        lancar(QStringLiteral("000001"), 1, 0.10, 0, 0.10);
    lancar(QStringLiteral("000002"), 2, 0, 0.30, -0.30);
    // A row of the same desk on the next day; if the date were ignored, the entries would come to
    // 6.00 instead of 1.00.
    lancar(QStringLiteral("000001"), 1, 5, 0, 5, {}, dia.addDays(1));  // another day
    const auto um = caixa::totaisDoDia(conexao, QStringLiteral("000001"), dia);
    EXPECT_EQ(um.entradas, Moeda::deCentavos(100));
    EXPECT_EQ(um.saldo(), Moeda::deCentavos(100));
    EXPECT_EQ(um.movimento(1), Moeda::deCentavos(100));
    const auto geral = caixa::totaisDoDia(conexao, caixa::kCaixaGeral, dia);
    EXPECT_EQ(geral.entradas, Moeda::deCentavos(100));
    EXPECT_EQ(geral.saidas, Moeda::deCentavos(30));
    // Entries of 1.00 from desk 000001 less exits of 0.30 from desk 000002 leave 0.70, although
    // the general desk has no row of its own. The total for kind 2 is negative because it sums
    // valor, not saida.
    EXPECT_EQ(geral.saldo(), Moeda::deCentavos(70));
    EXPECT_EQ(geral.movimento(2), -Moeda::deCentavos(30));
}

// The drawer counts only cash; kind totals count the signed VALOR, so a
// cancelled cash sale brings its kind back and a bank payment leaves the drawer alone.
TEST_F(LivroCaixa, SaldoDaGavetaEOsTotaisPorTipoNaoSeMisturam) {
    lancar(QStringLiteral("000001"), 3, 50, 0, 50);      // half cash
    lancar(QStringLiteral("000001"), 8, 0, 0, 50);       // half debit card
    lancar(QStringLiteral("000001"), 3, 20, 0, 20);      // a cash sale ...
    lancar(QStringLiteral("000001"), 3, 0, 20, -20);     // ... cancelled
    lancar(QStringLiteral("000001"), 26, 0, 0, -15);     // payable paid from the bank
    const auto t = caixa::totaisDoDia(conexao, QStringLiteral("000001"), dia);
    // The drawer holds 50 + 20 - 20 = 50. The card and bank rows have neither entrada nor saida,
    // so they change only the totals of their kinds.
    EXPECT_EQ(t.saldo(), reais(50));
    EXPECT_EQ(t.movimento(3), reais(50));
    EXPECT_EQ(t.movimento(8), reais(50));
    EXPECT_EQ(t.movimento(26), reais(-15));
    // Adds the signed totals of the listed kinds: 50 + 50 - 15 = 85, which is not the balance of
    // the drawer.
    EXPECT_EQ(t.soma({3, 8, 26}), reais(85));
}

TEST_F(LivroCaixa, EscritorUsaADataDoCaixaECortaOHistorico) {
    // The desk is moved to a date other than dia before desk() reads it; with equal dates the test
    // could not tell which one the writer took.
    sql(QStringLiteral("update c000045 set DATA = '2026-01-02' where CODIGO = '000001'"));
    auto l = caixa::lancamentoNoCaixa(desk(QStringLiteral("000001")), 9, reais(10), {}, reais(10),
                                      QStringLiteral("000030"), QString(70, u'x'));
    l.codigo = QStringLiteral("000500");
    caixa::inserirLancamento(conexao, l);
    // The row is inserted directly, not within core::postar, so the test commits it itself.
    conexao.confirmar();
    const auto lido = caixa::lerLancamento(conexao, QStringLiteral("000500"));
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->data, QDate(2026, 1, 2));
    // In the cash book codoperador carries the code of the desk; the demonstrative test below
    // selects its rows by the same column.
    EXPECT_EQ(lido->codoperador, QStringLiteral("000001"));
    // The history of 70 characters is cut to 60 instead of being refused.
    EXPECT_EQ(lido->historico, QString(60, u'x'));
    EXPECT_EQ(numero(QStringLiteral("select SITUACAO from c000044")), 1);
    // DATA has to be stored without a time of day.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000044 where extract(hour from DATA) <> 0")), 0);
}

TEST_F(LivroCaixa, LancamentoManualIncluiAlteraEExclui) {
    caixa::LancamentoManual m;
    m.codcaixa = QStringLiteral("000001");
    m.saida = true;
    m.valor = reais(30);
    m.historico = QStringLiteral("Troco d'água");  // a quote reaches SQL only as a parameter
    // A short account code is padded with zeros to six digits, so 35 is stored as 000035.
    m.codconta = QStringLiteral("35");
    // m.codigo is still empty, which means a new row; the code given to it is returned. The same
    // call with codigo filled in changes that row.
    const QString codigo = caixa::gravarLancamentoManual(conexao, econexao2, m);
    auto l = *caixa::lerLancamento(conexao, codigo);
    EXPECT_EQ(l.movimento, 2);
    EXPECT_EQ(l.saida, reais(30));
    EXPECT_EQ(l.valor, reais(-30));
    EXPECT_EQ(l.codcaixa, QStringLiteral("000001"));
    EXPECT_EQ(l.codconta, QStringLiteral("000035"));
    EXPECT_EQ(l.historico, m.historico);
    EXPECT_EQ(l.data, dia);

    m.codigo = codigo;  // the same exit turned into an entry
    m.saida = false;
    caixa::gravarLancamentoManual(conexao, econexao2, m);
    l = *caixa::lerLancamento(conexao, codigo);
    EXPECT_EQ(l.movimento, 1);
    EXPECT_EQ(l.entrada, reais(30));
    // Turning an exit into an entry must also clear the old saida. Left at 30 it would cancel the
    // new entrada in the drawer's balance.
    EXPECT_EQ(l.saida, Moeda());
    EXPECT_EQ(l.valor, reais(30));
    EXPECT_EQ(linhas(), 1);

    m.valor = Moeda();
    try {
        caixa::gravarLancamentoManual(conexao, econexao2, m);
        // Reached only when no Recusa was thrown. Without it, a wrongly accepted write would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Valor informar um valor válido!"));
    }
    // Clearing the code makes the next write a new row beside the first: 30 - 5 gives the entries
    // of 25 expected below.
    m.codigo.clear();
    m.valor = reais(-5);  // only 0 is refused: a negative entry lowers the entries
    caixa::gravarLancamentoManual(conexao, econexao2, m);
    EXPECT_EQ(caixa::totaisDoDia(conexao, QStringLiteral("000001"), dia).entradas, reais(25));

    caixa::excluirLancamentoManual(conexao, codigo);
    // The entry of 30 is deleted and the one of -5 stays.
    EXPECT_EQ(linhas(), 1);
}

TEST_F(LivroCaixa, LancamentosDeOutrasRotinasNaoSeAlteramNemExcluem) {
    // Kind 3 is a cash sale, not one of the manual kinds 1 and 2, so the manual routines must
    // leave it alone.
    lancar(QStringLiteral("000001"), 3, 10, 0, 10);
    const QString codigo = caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), dia).at(0).codigo;
    caixa::LancamentoManual m;
    m.codigo = codigo;
    m.valor = reais(1);
    try {
        caixa::gravarLancamentoManual(conexao, econexao2, m);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Este lançamento não pode ser alterado!"));
    }
    try {
        caixa::excluirLancamentoManual(conexao, codigo);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Este lançamento não pode ser excluído!"));
    }
    // The value is still 10, so neither the change to 1 nor the deletion got through.
    EXPECT_EQ(numero(QStringLiteral("select VALOR from c000044")), 10);
}

TEST_F(LivroCaixa, SuprimentoESangria) {
    caixa::gravarSuprimento(conexao, econexao2, QStringLiteral("000001"), reais(40));
    caixa::gravarSangria(conexao, econexao2, QStringLiteral("000001"), reais(15.5));
    const auto ls = caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), dia);
    ASSERT_EQ(ls.size(), 2);
    EXPECT_EQ(ls[0].movimento, 1);
    EXPECT_EQ(ls[0].entrada, reais(40));
    EXPECT_EQ(ls[0].valor, reais(40));
    // Supply and withdrawal each have a fixed account and history, set by the routine; the caller
    // gives only desk and amount.
    EXPECT_EQ(ls[0].codconta, QStringLiteral("199999"));
    EXPECT_EQ(ls[0].historico, QStringLiteral("Suprimento de Caixa"));
    EXPECT_EQ(ls[1].movimento, 2);
    EXPECT_EQ(ls[1].saida, reais(15.5));
    EXPECT_EQ(ls[1].valor, reais(-15.5));
    EXPECT_EQ(ls[1].codconta, QStringLiteral("299999"));
    EXPECT_EQ(ls[1].historico, QStringLiteral("Retirada de Caixa"));
    // Stricter than a manual entry, which refuses zero but accepts a negative value: here both are
    // turned away, and the two earlier rows remain the only ones.
    for (double v : {0.0, -1.0}) {
        try {
            caixa::gravarSangria(conexao, econexao2, QStringLiteral("000001"), reais(v));
            ADD_FAILURE();
        } catch (const Recusa& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("Favor informar o valor!"));
        }
    }
    EXPECT_EQ(linhas(), 2);
}

// Every write of the cash book reads the desk's day inside its transaction:
// closed, moved to another date, or an individual desk of a closed general day
// is refused and nothing is written; a manual row of a closed day stays as it is.
TEST_F(LivroCaixa, DiaFechadoRecusaOsLancamentos) {
    caixa::LancamentoManual m;
    m.codcaixa = QStringLiteral("000001");
    m.valor = reais(30);
    // Written while the day is open. It is the row that the change and the deletion below try to
    // touch in every case.
    const QString manual = caixa::gravarLancamentoManual(conexao, econexao2, m);
    const struct {
        const char* nome;
        const char* sql;
        const char* texto;
    } casos[] = {
        {"caixa fechado", "update c000045 set SITUACAO = 2 where CODIGO = '000001'",
         "O caixa 000001 está fechado! Nada foi gravado; abra o caixa para prosseguir."},
        {"caixa sem abertura no dia", "update c000045 set SITUACAO = 3 where CODIGO = '000001'",
         "O caixa 000001 está fechado! Nada foi gravado; abra o caixa para prosseguir."},
        {"caixa já em outro dia", "update c000045 set DATA = '2026-03-11' where CODIGO = '000001'",
         "O dia 10/03/2026 do caixa 000001 não está mais aberto (o caixa está no dia 11/03/2026)! Nada foi gravado."},
        {"caixa geral fechado", "update c000045 set SITUACAO = 2 where CODIGO = '000099'",
         "O caixa geral está fechado! Nada foi gravado no caixa 000001."},
    };
    for (const auto& c : casos) {
        // Puts all desks back to open on March 10, so that no case inherits the state or date left
        // by the one before.
        sql(QStringLiteral("update c000045 set SITUACAO = 1, DATA = '2026-03-10'"));
        // Keeps the desk as it was while open. The entry built from it later still carries March
        // 10, as a screen left open would.
        const caixa::Caixa aberto = desk(QStringLiteral("000001"));
        // Ends the transaction on conexao before the day is changed, so the writes below start a
        // new one and read the changed desk.
        conexao.confirmar();
        sql(QString::fromLatin1(c.sql));
        const std::vector<std::pair<const char*, std::function<void()>>> escritas = {
            {"suprimento", [&] { caixa::gravarSuprimento(conexao, econexao2, QStringLiteral("000001"), reais(5)); }},
            {"lançamento de outra rotina",
             [&] {
                 // built while the day was open, written after it closed
                 auto l = caixa::lancamentoNoCaixa(aberto, 9, reais(5), {}, reais(5), {}, QStringLiteral("X"));
                 // The code is drawn over econexao2 before the posting on conexao begins; the
                 // refusal has to come from inserirLancamento, inside the posting.
                 l.codigo = core::codifica(econexao2, QStringLiteral("000044"));
                 core::postar(conexao, [&] { caixa::inserirLancamento(conexao, l); });
             }},
            {"alteração", [&] {
                 caixa::LancamentoManual a = m;
                 a.codigo = manual;
                 // A value unlike the stored 30, so an accepted change would show in the check of
                 // VALOR.
                 a.valor = reais(99);
                 caixa::gravarLancamentoManual(conexao, econexao2, a);
             }},
            {"exclusão", [&] { caixa::excluirLancamentoManual(conexao, manual); }},
        };
        for (const auto& [nome, escrever] : escritas) {
            // the supply reads the desk when it is made: it goes into the desk's new day
            if (QByteArray(c.nome) == "caixa já em outro dia" && QByteArray(nome) == "suprimento")
                continue;
            try {
                escrever();
                ADD_FAILURE() << c.nome << " " << nome;
            } catch (const Recusa& e) {
                EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto)) << c.nome << " " << nome;
            }
            EXPECT_EQ(linhas(), 1) << c.nome << " " << nome;
            // One row with 30 rules out all three effects at once: an insertion would change the
            // count, a change the value, a deletion both.
            EXPECT_EQ(numero(QStringLiteral("select VALOR from c000044")), 30) << c.nome << " " << nome;
        }
    }
}

TEST(Demonstrativo, LinhaDeConta) {
    // The account name is cut to 45 characters, with the amount after it, using points for
    // thousands and a comma for cents. The second case fills the name column completely, leaving
    // one space before the amount.
    const struct {
        const char* nome;
        double valor;
        const char* esperado;
    } casos[] = {
        {"VENDAS", 1234.5, "000010    VENDAS                                           1.234,50"},
        {"CONTA COM UM NOME MUITO LONGO QUE PASSA DOS QUARENTA E CINCO", 1234567.89,
         "000010    CONTA COM UM NOME MUITO LONGO QUE PASSA DOS Q 1.234.567,89"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(caixa::linhaDemonstrativo(QStringLiteral("000010"), QString::fromUtf8(c.nome), reais(c.valor)),
                  QString::fromUtf8(c.esperado));
}

TEST_F(LivroCaixa, DemonstrativoSomaPorContaDoTipo) {
    // Type 1 accounts are listed as income and type 2 as expense; each type has its own section
    // and total.
    sql(QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL) values ('000010', 'VENDAS', 1, 3)"));
    sql(QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL) values ('000020', 'DESPESAS GERAIS', 2, 3)"));
    sql(QStringLiteral("insert into c000044 (CODIGO, CODOPERADOR, DATA, VALOR, CODCONTA) values "
                       "('1', '000001', '2026-03-10', 10.5, '000010')"));
    sql(QStringLiteral("insert into c000044 (CODIGO, CODOPERADOR, DATA, VALOR, CODCONTA) values "
                       "('2', '000002', '2026-03-10', 4.5, '000010')"));
    sql(QStringLiteral("insert into c000044 (CODIGO, CODOPERADOR, DATA, VALOR, CODCONTA) values "
                       "('3', '000002', '2026-03-10', -3, '000020')"));
    const QStringList geral = caixa::demonstrativoFinanceiro(conexao, caixa::kCaixaGeral, dia);
    ASSERT_EQ(geral.size(), 15);
    EXPECT_EQ(geral[1], QString(67, u'*'));
    // The general desk adds up the account over all desks: 10.50 from 000001 and 4.50 from 000002
    // make one line of 15.00.
    EXPECT_EQ(geral[4], caixa::linhaDemonstrativo(QStringLiteral("000010"), QStringLiteral("VENDAS"), reais(15)));
    EXPECT_EQ(geral[6], QStringLiteral("TOTAL DAS RECEITAS....................................:       15,00"));
    EXPECT_EQ(geral[14], QStringLiteral("TOTAL DAS DESPESAS....................................:       -3,00"));
    const QStringList um = caixa::demonstrativoFinanceiro(conexao, QStringLiteral("000001"), dia);
    // For a single desk, only its own 10.50 is left on the same line.
    EXPECT_EQ(um[4], caixa::linhaDemonstrativo(QStringLiteral("000010"), QStringLiteral("VENDAS"), reais(10.5)));
    EXPECT_EQ(um[12], QString(67, u'-'));  // no expense of its own
}

TEST_F(LivroCaixa, CadastroDeCaixaGuardaSenhaComoHashENaoApagaOGeral) {
    caixa::Caixa c;
    c.codigo = QStringLiteral("000003");
    c.descricao = QStringLiteral("BALCÃO");
    c.codfuncionario = QStringLiteral("000007");
    // The flag true asks for a new desk, and core::linhaNova stands where a change passes the row
    // it read before.
    caixa::gravarCaixa(conexao, c, true, QStringLiteral("s3nha"), core::linhaNova);
    // The column is read directly to see what is really stored: it must verify as a hash of the
    // typed password.
    db::Consulta q(conexao, QStringLiteral("select SENHA from c000045 where CODIGO = '000003'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_TRUE(core::verificarHashSenha(QStringLiteral("s3nha"), q.texto(QStringLiteral("SENHA"))));
    EXPECT_EQ(desk(QStringLiteral("000003")).operador, QStringLiteral("ANA CAIXA"));
    // Read before the change, because gravarCaixa receives the earlier state of the row next to
    // the new values.
    const caixa::Caixa lido = *caixa::lerCaixa(conexao, QStringLiteral("000003"));
    c.descricao = QStringLiteral("BALCÃO 2");
    caixa::gravarCaixa(conexao, c, false, std::nullopt, &lido);  // no password typed: the stored one stays
    db::Consulta q2(conexao, QStringLiteral("select SENHA from c000045 where CODIGO = '000003'"));
    ASSERT_TRUE(q2.proxima());
    EXPECT_TRUE(core::verificarHashSenha(QStringLiteral("s3nha"), q2.texto(QStringLiteral("SENHA"))));
    try {
        caixa::excluirCaixa(conexao, caixa::kCaixaGeral);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Caixa geral não pode ser apagado!"));
    }
    caixa::excluirCaixa(conexao, QStringLiteral("000003"));
    // Three desks remain: 000001, 000002 and the general 000099. This confirms both the deletion
    // of 000003 and the refusal to delete the general desk.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000045")), 3);
}

}  // namespace
