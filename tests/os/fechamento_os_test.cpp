/*
 * Closes service orders against a test database and checks what is stored afterwards, after first
 * testing the rules for payment plans, change, credit and periodic days without one. In the
 * database tests the fixture stores an open order, fechamento() reads it back and adds payments,
 * postarFechamento() writes the closing, and linhas() or valor() reads the rows over a separate
 * connection, so only committed work counts. Refusals arrive as Recusa and database failures as
 * db::Erro, and neither may leave part of a closing behind. The last test upgrades an old
 * periodic-services table and checks that its counter goes on.
 */
#include "os/fechamento_os.h"

#include "core/comparador_estrutura.h"
#include "core/formatos.h"
#include "db/banco.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using core::Moeda;
using os::FechamentoOS;
using os::MeiosOS;
using os::Recusa;

Moeda reais(double v) { return Moeda::deDouble(v); }

// ---------------------------------------------------------------- plans

TEST(PlanoOS, ParcelasIguaisEmCentavosComORestoNaUltimaEVencimentosNoFimDoMes) {
    // The cents that do not divide go to the last row: 100,00 in three gives 33,33 + 33,33 +
    // 33,34. Due dates are counted from the base date of 31 January and cut to the month's end, so
    // February gives 28 and March goes back to 31; stepping from the previous due date would give
    // 28 March.
    const os::PlanoOS p = os::planoOSIgual(3, QStringLiteral("000123"), QDate(2026, 1, 31), reais(100));
    // Stops here on a wrong row count, because the loop below indexes the rows directly.
    ASSERT_EQ(p.linhas.size(), 3u);
    const struct {
        QDate vencimento;
        double valor;
        const char* documento;
    } esperado[] = {{QDate(2026, 2, 28), 33.33, "000123s1"},
                    {QDate(2026, 3, 31), 33.33, "000123s2"},
                    {QDate(2026, 4, 30), 33.34, "000123s3"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.linhas[i].PRESTACAO, i + 1);
        EXPECT_EQ(p.linhas[i].VENCIMENTO.date(), esperado[i].vencimento);
        EXPECT_EQ(p.linhas[i].VALOR, reais(esperado[i].valor));
        EXPECT_EQ(p.linhas[i].DOCUMENTO, QLatin1String(esperado[i].documento));
        EXPECT_EQ(p.linhas[i].TIPO, QStringLiteral("CARTEIRA"));
    }
    EXPECT_TRUE(os::diferencaPlanoOS(p).ehZero());
}

TEST(PlanoOS, DaCondicaoNumeraDeUmSomaJurosEMedeADiferencaReal) {
    financeiro::CondicaoPagamento c;
    // Each condition row holds days, percentage, kind and interest. The second is 50 % of 100,00,
    // due 30 days after 10 March, that is 9 April, with 2 % added, so 50,00 becomes 51,00.
    c.linhas = {{0, 50, QStringLiteral("DINHEIRO"), 0}, {30, 50, QStringLiteral("CHEQUE"), 2}};
    os::PlanoOS p = os::planoOSDaCondicao(c, QStringLiteral("000123"), QDate(2026, 3, 10), reais(100));
    ASSERT_EQ(p.linhas.size(), 2u);
    EXPECT_EQ(p.linhas[0].PRESTACAO, 1);
    EXPECT_EQ(p.linhas[1].PRESTACAO, 2);
    EXPECT_EQ(p.linhas[0].VENCIMENTO.date(), QDate(2026, 3, 10));
    EXPECT_EQ(p.linhas[1].VENCIMENTO.date(), QDate(2026, 4, 9));
    EXPECT_EQ(p.linhas[0].VALOR, reais(50));
    EXPECT_EQ(p.linhas[1].VALOR, reais(51));  // JUROS 2 on 50,00
    EXPECT_EQ(p.linhas[1].DOCUMENTO, QStringLiteral("000123s2"));
    // The plan row does not take over DINHEIRO from the condition; it gets the same CARTEIRA as a
    // row of an equal plan.
    EXPECT_EQ(p.linhas[0].TIPO, QStringLiteral("CARTEIRA"));
    // The target includes the interest: 50,00 + 51,00 = 101,00, not the 100,00 passed in.
    EXPECT_EQ(p.alvo, reais(101));
    EXPECT_TRUE(os::diferencaPlanoOS(p).ehZero());
    // an edited row is measured against the plan's own target, not the order's total
    p.linhas[0].VALOR = reais(49);
    // The difference is target minus rows, 101,00 - (49,00 + 51,00) = 1,00, so it is positive when
    // the rows fall short.
    EXPECT_EQ(os::diferencaPlanoOS(p), reais(1));

    // percentages short of 100 leave the shortfall in sight
    c.linhas = {{30, 33.33, {}, 0}, {60, 33.33, {}, 0}, {90, 33.33, {}, 0}};
    p = os::planoOSDaCondicao(c, QStringLiteral("000123"), QDate(2026, 3, 10), reais(100));
    for (const auto& l : p.linhas)
        EXPECT_EQ(l.VALOR, reais(33.33));
    // Three rows of 33,33 add up to 99,99, and the target stays at 100,00 because none carries
    // interest. Unlike in planoOSIgual, the missing cent is not pushed into the last row.
    EXPECT_EQ(os::diferencaPlanoOS(p), reais(0.01));
}

// ---------------------------------------------------------------- checks

TEST(FechamentoOSRegras, TrocoSoSaiDoDinheiroQuandoOsPagamentosPassamDoTotal) {
    // The excess over the total must fit in the cash. For 100 with 20 in cash and 100 by card, the
    // excess is 20 and takes all the cash; with 10 in cash and 120 by card it is 30, more than the
    // cash, so the payment is refused. Rows with aceito false leave troco and dinheiroFinal
    // unused.
    const struct {
        double total, dinheiro, cartao;
        bool aceito;
        double troco, dinheiroFinal;
    } casos[] = {
        {100, 120, 0, true, 20, 100},  // change out of the cash
        {100, 100, 0, true, 0, 100},
        {100, 20, 100, true, 20, 0},   // the cash exactly covers the excess
        {100, 10, 120, false, 0, 0},   // the excess is not in cash
        {100, 60, 0, false, 0, 0},     // short: never booked as received
        {100, 30, 0, false, 0, 0},
        {0, 0, 0, true, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.dinheiro << " " << c.cartao);
        MeiosOS m;
        m.dinheiro = reais(c.dinheiro);
        m.cartaocred = reais(c.cartao);
        if (!c.aceito) {
            // A try block stands here instead of EXPECT_THROW because the text and the title are
            // checked too; ADD_FAILURE records the case where nothing is thrown.
            try {
                os::aplicarTroco(m, reais(c.total));
                ADD_FAILURE() << "aceito";
            } catch (const Recusa& r) {
                EXPECT_EQ(r.texto(), os::kMsgFormasNaoConferem);
                EXPECT_EQ(r.titulo(), QStringLiteral("Atenção"));
            }
            continue;
        }
        const os::ResultadoTroco r = os::aplicarTroco(m, reais(c.total));
        EXPECT_EQ(r.troco, reais(c.troco));
        EXPECT_EQ(r.meios.dinheiro, reais(c.dinheiroFinal));
        // Once the change is out, the means add up to exactly the total: 120 in cash for 100
        // leaves 100, with 20 reported as change.
        EXPECT_EQ(r.meios.soma(), reais(c.total));
    }
    // figures past the columns are named, not summed past the money type
    MeiosOS grande;
    // Each figure still fits a signed 64-bit integer, whose maximum is about 9.22e18, but two of
    // them add up to 1.82e19 and do not. The range check therefore has to come before the sum, and
    // it names dinheiro although cartaocred holds the same figure.
    grande.dinheiro = grande.cartaocred = Moeda::deDecimilesimos(9100000000000000000);
    try {
        os::aplicarTroco(grande, reais(100));
        ADD_FAILURE() << "aceito";
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("O valor de dinheiro está fora do limite aceito!"));
    }
}

TEST(FechamentoOSRegras, PerguntaDeCreditoComoOLimiteManda) {
    // The comparison is strict: 100,00 against 100,00 available asks nothing, 100,01 does. A limit
    // already exceeded asks even with nothing on credit, since 0 is more than -0,01. With
    // verificar false there is no question, even at 500 against 0.
    const struct {
        bool verificar;
        double crediario, disponivel;
        bool pergunta;
    } casos[] = {
        {true, 100, 100, false}, {true, 100.01, 100, true}, {true, 0, -0.01, true},
        {true, 0, 0, false},     {false, 500, 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.verificar << " " << c.crediario << " " << c.disponivel);
        EXPECT_EQ(os::precisaLiberarCredito(c.verificar, reais(c.crediario), reais(c.disponivel)), c.pergunta);
    }
    // There is no fixture here to adopt the formats, and the expected 1.234,50 depends on them.
    core::adotarFormatosBrasileiros();
    EXPECT_EQ(os::perguntaLimite(reais(1234.5)),
              QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ 1.234,50  <--- \r"
                             "É necessário autorização para prosseguir! \rDeseja continuar?"));
}

TEST(FechamentoOSRegras, DiasDoServicoPeriodicoSaoUmNumeroInteiro) {
    EXPECT_EQ(os::diasDigitados(QStringLiteral("30")), 30);
    EXPECT_EQ(os::diasDigitados(QStringLiteral(" 45 ")), 45);
    // Blanks around the digits are accepted, as in " 45 " above, but an empty field, a decimal
    // comma, a minus sign or an exponent is refused rather than read in part: "30,5" must not
    // become 30.
    for (const char* t : {"", "abc", "30,5", "-3", "1e3"}) {
        SCOPED_TRACE(t);
        EXPECT_THROW(os::diasDigitados(QString::fromUtf8(t)), Recusa);
    }
}

// ---------------------------------------------------------------- postings

// long enough that "O.S. No. 000123 - " + the name passes the column's 60 characters
const QString kCliente = QStringLiteral("JOSE DA SILVA PEREIRA DE ALBUQUERQUE MARANHAO");

// Fixture for the posting tests. conexao carries the transaction of the posting, while econexao2
// commits each statement by itself, so rows seeded through sql() can be seen at once by conexao
// and by the connections that linhas() opens. SetUp leaves one client with a limit of 500 and one
// open order, 000123.
class FechamentoOS_ : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, LIMITE) values ('000001', '%1', 500)").arg(kCliente));
        // The two accounts differ so that the movement rows show which one was used: movements 18
        // and 20 land on 000010, and 19, 21, 22 and 23 on 000011.
        sql("update c000001 set PLANO_OS_AV = '000010', PLANO_OS_AP = '000011'");
        sql("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'");
        // The closings name this second row as their codcaixa, so a posting that used 000099
        // instead would show in CODCAIXA.
        sql("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values ('000002', 'CAIXA 2', '2026-03-10', 1)");
        ordemAberta("000123");
    }

    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // what another workstation sees: only committed rows
    QStringList linhas(const QString& texto) {
        // A new connection for each read sees the rows committed so far and none of the pending
        // ones of conexao. The columns are joined with a vertical bar, so one string stands for
        // one row.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList linhas(const char* texto) { return linhas(QString::fromUtf8(texto)); }
    // Gives the whole first row with its columns joined, and an empty string when there is no row.
    // Queries on columns that may be null use coalesce with '-' so that a null can be told from
    // that.
    QString valor(const char* texto) {
        const QStringList l = linhas(texto);
        return l.isEmpty() ? QString() : l.first();
    }

    void ordemAberta(const char* codigo, const char* serial = "SN-1") {
        // ST is 3 while the order is open and 4 once it is closed. The order is dated 9 March and
        // its closing 10 March, so the tests can tell which date a row was given: receivables take
        // the first, movements the second.
        sql(QStringLiteral("insert into c000051 (CODIGO, DATA, CODCLIENTE, CODATENDENTE, SITUACAO, ST, MARCA, MODELO, "
                           "SERIAL, SUBTOTAL, TOTAL, SERVICO_SUBTOTAL, SERVICO_TOTAL) values ('%1', '2026-03-09', "
                           "'000001', '000005', 'ABERTA - Executando Serviços', 3, 'ACME', 'X1', '%2', 100, 100, 100, "
                           "100)")
                .arg(QLatin1String(codigo), QLatin1String(serial)));
        // One service of 100 backs the totals above; its code and technician are what a periodic
        // row copies later.
        sql(QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR, CODTECNICO) values ('%1', "
                           "'000007', 'REVISAO', 100, '000003')")
                .arg(QLatin1String(codigo)));
    }

    // The order as the order screen hands it to the closing.
    FechamentoOS fechamento(const char* codigo, double dinheiro, double crediario, int parcelas = 3,
                            db::Conexao* em = nullptr) {
        FechamentoOS f;
        // With em a test reads the order as another workstation would, over the same connection
        // that will then post it.
        auto o = os::Ordem::abrir(em ? *em : conexao, QString::fromUtf8(codigo), false);
        EXPECT_TRUE(o.has_value());
        f.ordem = *o;
        // Only the copy in memory is marked closed here; the stored row stays open until the
        // posting.
        f.ordem.ordem.SITUACAO = os::kFechada;
        f.ordem.ordem.CONCLUSAO_DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        f.codcaixa = QStringLiteral("000002");
        // The total is always 100, so a test that expects success has to pass payments that add up
        // to 100.
        f.subtotal = f.total = reais(100);
        f.meios.dinheiro = reais(dinheiro);
        f.meios.crediario = reais(crediario);
        // Without credit the plan stays empty. With 70 in three it holds 23,33, 23,33 and 23,34,
        // due one, two and three months after the order's date.
        if (crediario > 0)
            f.plano = os::planoOSIgual(parcelas, f.ordem.ordem.CODIGO, f.ordem.ordem.DATA.date(), reais(crediario)).linhas;
        return f;
    }

    // Gives one line such as "FECHADA/4/CAIXA_SIM 2 4 1 1": the state of order 000123, then the
    // row counts of c000044, c000049, SERVICOS_PERIODICOS and c000053. Comparing it before and
    // after a refused or failed closing shows whether rows were left behind in those tables.
    QString estado() {
        return QStringList{valor("select SITUACAO || '/' || ST || '/' || coalesce(COMBUSTIVEL, '-') from c000051 "
                                 "where CODIGO = '000123'"),
                           valor("select count(*) from c000044"), valor("select count(*) from c000049"),
                           valor("select count(*) from SERVICOS_PERIODICOS"), valor("select count(*) from c000053")}
            .join(QLatin1Char(' '));
    }
};

TEST_F(FechamentoOS_, DinheiroECrediarioEmTresGravamMovimentosParcelasEAOrdemFechada) {
    FechamentoOS f = fechamento("000123", 30, 70);
    // Discount and surcharge cancel each other out, so the total stays 100 while both still have
    // to reach their own columns.
    f.desconto = reais(5);
    f.acrescimo = reais(5);
    os::postarFechamento(conexao, econexao2, f);

    // Cash gives movement 18 with 30 as ENTRADA; credit gives 19 with ENTRADA 0 and its 70 only in
    // VALOR. The text before the client's name takes 18 characters and the name 45, 63 in all, so
    // left(60) drops the last three.
    EXPECT_EQ(linhas("select CODCAIXA, CODOPERADOR, cast(DATA as date), MOVIMENTO, ENTRADA, SAIDA, VALOR, CODCONTA, "
                     "HISTORICO from c000044 order by CODIGO"),
              (QStringList{QStringLiteral("000002|000002|2026-03-10|18|30|0|30|000010|") +
                               (QStringLiteral("O.S. No. 000123 - ") + kCliente).left(60),
                           QStringLiteral("000002|000002|2026-03-10|19|0|0|70|000011|") +
                               (QStringLiteral("O.S. No. 000123 - ") + kCliente).left(60)}));
    // The cash part is stored as row s00, already paid: VALOR_PAGO 30, VALOR_ATUAL 0 and SITUACAO
    // 2. The instalments follow as s01 to s03 with SITUACAO 1 and their full amount still due.
    // CODVENDA is the order's code plus an s, shared by the four rows.
    EXPECT_EQ(linhas("select CODIGO, CODVENDA, CODCLIENTE, CODVENDEDOR, CODCAIXA, cast(DATA_EMISSAO as date), "
                     "cast(DATA_VENCIMENTO as date), VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, TIPO, "
                     "SITUACAO, FILTRO, coalesce(DATA_PAGAMENTO, '-') from c000049 order by CODIGO"),
              (QStringList{
                  QStringLiteral("000123s00|000123s|000001|000005|000002|2026-03-09|2026-03-09|30|30|0|ENTRADA|CARTEIRA|2|0|-"),
                  QStringLiteral("000123s01|000123s|000001|000005|000002|2026-03-09|2026-04-09|23.33|0|23.33|000123s1|CARTEIRA|1|0|-"),
                  QStringLiteral("000123s02|000123s|000001|000005|000002|2026-03-09|2026-05-09|23.33|0|23.33|000123s2|CARTEIRA|1|0|-"),
                  QStringLiteral("000123s03|000123s|000001|000005|000002|2026-03-09|2026-06-09|23.34|0|23.34|000123s3|CARTEIRA|1|0|-")}));
    // On an order that is not for a vehicle, COMBUSTIVEL records whether the closing was entered
    // in c000044, here as CAIXA_SIM.
    EXPECT_EQ(valor("select SITUACAO, ST, MEIO_DINHEIRO, MEIO_CREDIARIO, MEIO_CHEQUEAV, CODCAIXA, DESCONTO, ACRESCIMO, "
                    "COMBUSTIVEL, TOTAL, cast(CONCLUSAO_DATA as date) from c000051 where CODIGO = '000123'"),
              QStringLiteral("FECHADA|4|30|70|0|000002|5|5|CAIXA_SIM|100|2026-03-10"));
    // the services stay as they were
    EXPECT_EQ(valor("select CODSERVICO || CODTECNICO from c000053 where CODOS = '000123'"), QStringLiteral("000007000003"));
}

TEST_F(FechamentoOS_, OsSeisMeiosNaOrdemDoCaixaEDinheiroSoNaEntrada) {
    // 10 in cash, 50 on credit and 10 in each of the four means set below make up the 100 of the
    // order.
    FechamentoOS f = fechamento("000123", 10, 50, 1);
    f.meios.chequeav = reais(10);
    f.meios.chequeap = reais(10);
    f.meios.cartaocred = reais(10);
    f.meios.cartaodeb = reais(10);
    os::postarFechamento(conexao, econexao2, f);
    // Credit, movement 19, comes last although its number is the second lowest. Only movement 18
    // has an ENTRADA; the others carry their amount in VALOR alone.
    EXPECT_EQ(linhas("select MOVIMENTO, ENTRADA, VALOR, CODCONTA from c000044 order by CODIGO"),
              (QStringList{"18|10|10|000010", "20|0|10|000010", "21|0|10|000011", "22|0|10|000011", "23|0|10|000011",
                           "19|0|50|000011"}));
}

TEST_F(FechamentoOS_, SemLancarNoCaixaAsParcelasDoClienteFicamEONaoHaMovimento) {
    FechamentoOS f = fechamento("000123", 0, 100, 2);
    // The switch stops the c000044 rows only: the client's instalments are still written, 100 in
    // two of 50, and the order is marked CAIXA_NAO.
    f.lancarNoCaixa = false;
    os::postarFechamento(conexao, econexao2, f);
    EXPECT_EQ(valor("select count(*) from c000044"), QStringLiteral("0"));
    EXPECT_EQ(linhas("select CODIGO, VALOR_ATUAL from c000049 order by CODIGO"),
              (QStringList{"000123s01|50", "000123s02|50"}));  // no down payment without cash
    EXPECT_EQ(valor("select COMBUSTIVEL from c000051 where CODIGO = '000123'"), QStringLiteral("CAIXA_NAO"));
}

TEST_F(FechamentoOS_, OrdemDeVeiculoSempreLancaENaoMarcaOCaixaNemPeriodico) {
    // This has to run before fechamento() reads the order, so that the copy in memory carries
    // DIESEL too. On a vehicle order the column holds the fuel, and the CAIXA_SIM or CAIXA_NAO
    // mark must not overwrite it.
    sql("update c000051 set COMBUSTIVEL = 'DIESEL' where CODIGO = '000123'");
    FechamentoOS f = fechamento("000123", 100, 0);
    f.ordem.veiculo = true;
    // Both choices go against what a vehicle order does: the movement is written although
    // lancarNoCaixa is false, and no periodic row is made although periodico is true.
    f.lancarNoCaixa = false;
    f.periodico = true;
    f.diasPeriodico = 30;
    os::postarFechamento(conexao, econexao2, f);
    EXPECT_EQ(valor("select count(*) from c000044"), QStringLiteral("1"));
    EXPECT_EQ(valor("select COMBUSTIVEL || ST from c000051 where CODIGO = '000123'"), QStringLiteral("DIESEL4"));
    EXPECT_EQ(valor("select count(*) from SERVICOS_PERIODICOS"), QStringLiteral("0"));
}

TEST_F(FechamentoOS_, DuasEstacoesFechandoAMesmaOrdemDaoUmFechamentoEUmaRecusa) {
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // both read the order open
    FechamentoOS aqui = fechamento("000123", 100, 0);
    // Read before aqui is posted and over its own connection; read afterwards, it would already
    // show a closed order and there would be no clash to test.
    FechamentoOS la = fechamento("000123", 100, 0, 3, &outra);
    os::postarFechamento(conexao, econexao2, aqui);
    try {
        // The copy in la is stale by now but still looks open, so the refusal has to come from the
        // stored order and not from la itself.
        os::postarFechamento(outra, econexao2, la);
        ADD_FAILURE() << "fechada duas vezes";
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Esta Ordem de Serviço foi fechada em outro terminal! Nada foi gravado."));
    }
    EXPECT_EQ(valor("select count(*) from c000044"), QStringLiteral("1"));
    EXPECT_EQ(valor("select ST from c000051 where CODIGO = '000123'"), QStringLiteral("4"));
}

TEST_F(FechamentoOS_, UmaFalhaEmQualquerEscritaDeixaAOrdemAbertaESemLancamentos) {
    // The booking gives the closing a row of AGENDA to update, without which the last failure
    // point below would not be reached.
    sql("insert into AGENDA (CODIGO, DATA_ABERTURA, CODCLI, CODFUNC, CODSERV, VALOR) values ('000001', '2026-03-09', "
        "'000001', '000003', '000007', 100)");
    // The triggers below raise this exception, which makes the database refuse one chosen write in
    // the middle of a posting.
    sql("create exception FALHA_TESTE 'falha injetada'");
    // Each entry names a table and the kind of write at which the closing is made to fail. c000053
    // is hit by an insert, so the closing writes the services again, yet one service row is all
    // there is at the end.
    const struct {
        const char* tabela;
        const char* evento;
    } pontos[] = {{"c000051", "update"}, {"c000053", "insert"},           {"c000044", "insert"},
                  {"c000049", "insert"}, {"SERVICOS_PERIODICOS", "insert"}, {"AGENDA", "update"}};
    const QString antes = estado();
    // each try on a fresh workstation: a prepared statement keeps the triggers it was prepared with
    auto fechar = [&] {
        db::Conexao estacao{db::Modo::Explicito};
        estacao.abrir(banco.parametros());
        // Each call reads the order anew and expects to find it open, so a failed pass that left
        // it closed would also spoil the next one.
        FechamentoOS f = fechamento("000123", 30, 70, 3, &estacao);
        f.periodico = true;
        f.diasPeriodico = 30;
        f.codagenda = QStringLiteral("000001");
        f.agora = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        os::postarFechamento(estacao, econexao2, f);
    };
    for (const auto& p : pontos) {
        SCOPED_TRACE(p.tabela);
        // With both arguments given in one call, %1 fills the trigger's name as well as its table.
        sql(QStringLiteral("create trigger FALHA_%1 for %1 active before %2 as begin exception FALHA_TESTE; end")
                .arg(QLatin1String(p.tabela), QLatin1String(p.evento)));
        try {
            fechar();
            ADD_FAILURE() << "sem falha";
        } catch (const db::Erro& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("falha injetada"));
        }
        // Rows written before the failing statement have to be gone too, and the unchanged counts
        // show it.
        EXPECT_EQ(estado(), antes);
        // estado() does not look at AGENDA, so the booking is checked separately.
        EXPECT_EQ(valor("select coalesce(DATA_CONCLUSAO, '-') from AGENDA"), QStringLiteral("-"));
        // Switched off so that the next pass fails at its own table and not at this one again.
        sql(QStringLiteral("alter trigger FALHA_%1 inactive").arg(QLatin1String(p.tabela)));
    }
    // and without a failure the same closing goes through whole
    fechar();
    // Two movements for cash and credit, four receivables for the down payment and three
    // instalments, one periodic row and one service.
    EXPECT_EQ(estado(), QStringLiteral("FECHADA/4/CAIXA_SIM 2 4 1 1"));
    EXPECT_NE(valor("select coalesce(DATA_CONCLUSAO, '-') from AGENDA"), QStringLiteral("-"));
}

// What no screen sends is refused by the posting itself, naming the field,
// before anything is drawn or written: payments short of the total, a
// negative means, an amount on credit without a plan that reaches it,
// figures past the columns, a product that does not exist.
TEST_F(FechamentoOS_, EntradaForaDaRegraRecusadaAntesDeGravar) {
    // The product exists, so the 1e300 case can only be refused for its quantity.
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000555', 'PARAFUSO', 'UN')");
    const QString plano = QStringLiteral("Os valores informados nas parcelas não confere com o valor total desta O.S.! "
                                         "Favor verificar!");
    // The inner lambda copies codigo and qtde because it runs after produto() has returned.
    auto produto = [](const char* codigo, double qtde) {
        return [=](FechamentoOS& f) {
            os::ProdutoOS p;
            p.CODPRODUTO = QString::fromLatin1(codigo);
            p.UNIDADE = QStringLiteral("UN");
            p.QTDE = qtde;
            f.ordem.produtos << p;
        };
    };
    // The amounts isolate the rule under test: 150 in cash and -50 on credit still add up to 100,
    // so only a check on the sign can refuse them. An empty mudar leaves the closing as
    // fechamento() built it.
    const struct {
        const char* nome;
        double dinheiro, crediario;
        std::function<void(FechamentoOS&)> mudar;
        QString texto;
    } casos[] = {
        {"dinheiro 1 em 100", 1, 0, {}, os::kMsgFormasNaoConferem},
        {"crediário negativo", 150, -50, {}, QStringLiteral("O valor de crediário não pode ser negativo! Favor verificar!")},
        {"crediário sem plano", 0, 100, [](FechamentoOS& f) { f.plano.clear(); }, plano},
        {"crediário de 100 num plano de 0,01", 0, 100,
         [](FechamentoOS& f) {
             // The credit stays at 100 while the plan is cut to a single row of one cent.
             f.plano.resize(1);
             f.plano[0].VALOR = Moeda::deCentavos(1);
         },
         plano},
        {"quantidade 1e300", 100, 0, produto("000555", 1e300),
         QStringLiteral("A quantidade do produto 000555 está fora do limite aceito!")},
        {"produto inexistente", 100, 0, produto("999999", 1),
         QStringLiteral("Produto 999999 não encontrado!")},
        {"total fora do limite", 100, 0, [](FechamentoOS& f) { f.total = Moeda::deDecimilesimos(9100000000000000000); },
         QStringLiteral("O valor de total está fora do limite aceito!")},
    };
    const QString antes = estado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        FechamentoOS f = fechamento("000123", c.dinheiro, c.crediario, 2);
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.mudar)
            c.mudar(f);
        try {
            os::postarFechamento(conexao, econexao2, f);
            ADD_FAILURE() << "posted";
        } catch (const Recusa& r) {
            EXPECT_EQ(r.texto(), c.texto);
        }
        EXPECT_EQ(estado(), antes);
        // estado() leaves out c000032, so the product rows are counted here.
        EXPECT_EQ(valor("select count(*) from c000032"), QStringLiteral("0"));
    }
}

TEST_F(FechamentoOS_, PeriodicoContaPorClienteESerieAtePassarDeNove) {
    for (int visita = 1; visita <= 10; ++visita) {
        // Builds 900001 to 900010, a new order for each visit, because an order can be closed only
        // once.
        const QString codigo = QStringLiteral("9%1").arg(visita, 5, 10, QLatin1Char('0'));
        ordemAberta(codigo.toLatin1().constData());
        FechamentoOS f = fechamento(codigo.toLatin1().constData(), 100, 0);
        f.periodico = visita % 2 == 1;  // the closing's choice and the manager's button share the counter
        f.diasPeriodico = 45;
        os::postarFechamento(conexao, econexao2, f);
        // Odd visits get their row from the closing and even ones from lancarPeriodico(), so each
        // way has to continue the count left by the other.
        if (!f.periodico) {
            ASSERT_TRUE(os::lancarPeriodico(conexao, codigo, 45));
        }
    }
    // another serial of the same client starts again
    ordemAberta("000200", "OUTRO");
    ASSERT_TRUE(os::lancarPeriodico(conexao, QStringLiteral("000200"), 30));

    // The count is stored as text, and visit 10 is the first to need two characters; it must
    // neither be cut nor start again at 1.
    EXPECT_EQ(linhas("select STATUS from SERVICOS_PERIODICOS where SERIE = 'SN-1' order by ID"),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Client, make, model and serial come from the order, code and technician from its service,
    // and both maintenance dates are the order's own date.
    EXPECT_EQ(valor("select CODCLIENTE, CODSERVICO, CODTECNICO, MARCA, MODELO, SERIE, PRIMEIRA_MANUTENCAO, "
                    "ULTIMA_MANUTENCAO, PERIODO, STATUS from SERVICOS_PERIODICOS where SERIE = 'OUTRO'"),
              QStringLiteral("000001|000007|000003|ACME|X1|OUTRO|2026-03-09|2026-03-09|30|1"));
}

TEST_F(FechamentoOS_, PeriodicoDeOrdemSemServicoGravaServicoETecnicoVazios) {
    sql("delete from c000053");
    ASSERT_TRUE(os::lancarPeriodico(conexao, QStringLiteral("000123"), 30));
    // In SQL, joining a null with || gives null, so [][] proves that both columns hold empty
    // strings.
    EXPECT_EQ(valor("select '[' || CODSERVICO || '][' || CODTECNICO || ']' from SERVICOS_PERIODICOS"),
              QStringLiteral("[][]"));
    // An order that does not exist is answered with false, not with an exception.
    EXPECT_FALSE(os::lancarPeriodico(conexao, QStringLiteral("999999"), 30));
}

TEST_F(FechamentoOS_, LimiteDisponivelDescontaSoAsParcelasEmAberto) {
    EXPECT_EQ(os::limiteDisponivel(conexao, QStringLiteral("000001")), reais(500));
    sql("insert into c000049 (CODIGO, CODCLIENTE, VALOR_ATUAL, SITUACAO) values ('A1', '000001', 120.5, 1)");
    sql("insert into c000049 (CODIGO, CODCLIENTE, VALOR_ATUAL, SITUACAO) values ('A2', '000001', 1000, 2)");
    sql("insert into c000049 (CODIGO, CODCLIENTE, VALOR_ATUAL, SITUACAO) values ('A3', '000002', 1000, 1)");
    // 500 less 120,50 gives 379,50. A2 is left out for its SITUACAO 2 and A3 because it belongs to
    // another client.
    EXPECT_EQ(os::limiteDisponivel(conexao, QStringLiteral("000001")), reais(379.5));
    EXPECT_FALSE(os::verificaLimite(conexao));
    sql("update c000001 set VENDA_LIMITE_CLIENTE = 1");
    EXPECT_TRUE(os::verificaLimite(conexao));
}

TEST_F(FechamentoOS_, OrdemNovaDaAgendaEntraComSeuServicoEOAgendamentoConcluido) {
    sql("insert into AGENDA (CODIGO, DATA_ABERTURA, CODCLI, CODFUNC, CODSERV, VALOR) values ('000001', '2026-03-09', "
        "'000001', '000003', '000007', 80)");
    FechamentoOS f;
    // This order is built in memory without Ordem::abrir, so the posting has to insert it instead
    // of updating a stored row.
    f.ordem.ordem.CODIGO = QStringLiteral("000300");
    f.ordem.ordem.DATA = QDateTime(QDate(2026, 3, 9), QTime(0, 0));
    f.ordem.ordem.CODATENDENTE = QStringLiteral("000003");
    f.ordem.ordem.CODCLIENTE = QStringLiteral("000001");
    f.ordem.ordem.SITUACAO = os::kAguardando;
    f.ordem.servicos << os::ServicoOS{QStringLiteral("000007"), QStringLiteral("REVISAO"), {}, reais(80),
                                      QStringLiteral("000003")};
    // Has to follow the services, since the totals come from them: one service of 80 gives the
    // TOTAL of 80 checked below.
    f.ordem.totalizar();
    f.codcaixa = QStringLiteral("000002");
    f.subtotal = f.total = reais(80);
    f.meios.dinheiro = reais(80);
    f.codagenda = QStringLiteral("000001");
    // This moment is what DATA_CONCLUSAO of the booking receives.
    f.agora = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    os::postarFechamento(conexao, econexao2, f);
    EXPECT_EQ(valor("select SITUACAO, ST, TOTAL, MEIO_DINHEIRO from c000051 where CODIGO = '000300'"),
              QStringLiteral("FECHADA|4|80|80"));
    EXPECT_EQ(valor("select CODSERVICO, VALOR, CODTECNICO from c000053 where CODOS = '000300'"),
              QStringLiteral("000007|80|000003"));
    EXPECT_EQ(valor("select DATA_CONCLUSAO from AGENDA"), QStringLiteral("2026-03-10T09:30:00.000"));

    // the same booking finished again elsewhere is refused and writes nothing
    FechamentoOS outra = f;
    outra.ordem = os::Ordem{};
    outra.ordem.ordem = f.ordem.ordem;
    outra.ordem.ordem.CODIGO = QStringLiteral("000301");
    outra.ordem.lida.reset();
    EXPECT_THROW(os::postarFechamento(conexao, econexao2, outra), Recusa);
    EXPECT_EQ(valor("select count(*) from c000051 where CODIGO = '000301'"), QStringLiteral("0"));
}

// A database made before the schedule's counter was widened gets the wider
// column, the generator and its trigger from the structure update, and keeps
// its rows and their identifiers.
TEST(EstruturaServicosPeriodicos, BancoAntigoRecebeContadorLargoEGerador) {
    // referencia carries the current structure. The old database borrows its connection parameters
    // but is a file of its own in a temporary folder.
    teste::BancoTeste referencia;
    QTemporaryDir pasta;
    db::Parametros antigo = referencia.parametros();
    antigo.arquivo = pasta.filePath(QStringLiteral("ANTIGO.FDB"));
    db::criarBanco(antigo);
    {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(antigo);
        // STATUS is one character wide and there is neither generator nor trigger. The counts 8
        // and 9 sit under IDs 1 and 2, so that later checks can tell count and identifier apart.
        db::executarScript(c, QStringLiteral(
                                  "CREATE TABLE servicos_periodicos (ID INTEGER NOT NULL, CODCLIENTE VARCHAR(6), "
                                  "CODSERVICO VARCHAR(6), CODTECNICO VARCHAR(6), MARCA VARCHAR(40), MODELO VARCHAR(40), "
                                  "SERIE VARCHAR(40), PRIMEIRA_MANUTENCAO DATE, ULTIMA_MANUTENCAO DATE, PERIODO INTEGER, "
                                  "STATUS VARCHAR(1), CONSTRAINT PK_SERVICOS_PERIODICOS PRIMARY KEY (ID));\n"
                                  "INSERT INTO servicos_periodicos (ID, CODCLIENTE, SERIE, STATUS) VALUES (1, '000001', 'S', '8');\n"
                                  "INSERT INTO servicos_periodicos (ID, CODCLIENTE, SERIE, STATUS) VALUES (2, '000001', 'S', '9');\n"));
    }
    db::Conexao vivo(db::Modo::AutoCommit), ref;
    vivo.abrir(antigo);
    ref.abrir(referencia.parametros());
    QStringList aplicados;
    // The first argument is the structure wanted and the second the one found; the commands lead
    // from the second to the first.
    for (const core::ComandoEstrutura& c : core::scriptDiferencas(core::lerEstrutura(ref), core::lerEstrutura(vivo))) {
        // The old database has no other table, so the commands for the rest of the structure are
        // passed over.
        if (!c.sql.contains(QStringLiteral("SERVICOS_PERIODICOS"), Qt::CaseInsensitive))
            continue;
        vivo.executar(c.sql);
        aplicados << c.descricao;
    }
    for (const char* esperado : {"Gerador GEN_SERVICOS_PERIODICOS",
                                 "Coluna SERVICOS_PERIODICOS.STATUS: VARCHAR(10) CHARACTER SET UTF8",
                                 "Gatilho SERVICOS_PERIODICOS_BI"})
        EXPECT_TRUE(aplicados.contains(QString::fromUtf8(esperado))) << aplicados.join(QLatin1Char('\n')).toStdString();

    db::Conexao c(db::Modo::Explicito);
    c.abrir(antigo);
    // Two rows are stored, but the answer is 10: it goes on from the count of 9 and does not
    // number the rows.
    EXPECT_EQ(os::proximoStatusPeriodico(c, QStringLiteral("000001"), QStringLiteral("S")), QStringLiteral("10"));
    // No ID is given, so the new trigger has to supply it, and the generator has to go on after 2;
    // a repeated 1 or 2 would break the primary key.
    db::Consulta(c, QStringLiteral("insert into servicos_periodicos (CODCLIENTE, SERIE, STATUS) values ('000001', 'S', '10')"))
        .executar();
    c.confirmar();
    db::Consulta q(c, QStringLiteral("select list(ID || ':' || STATUS, ' ') from servicos_periodicos"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toString(), QStringLiteral("1:8 2:9 3:10"));
}

}  // namespace
