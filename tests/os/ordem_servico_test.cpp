/*
 * Tests deleting, saving and listing service orders against a real test database. The fixture
 * seeds clients, desks, stock and one sold serial, and answers the program's questions from a
 * script. Tests act through the fixture's open connections, then read results through a fresh one,
 * so that only committed work counts. Most failure cases compare a snapshot taken before and
 * after, since a refused or failed operation must leave no partial change.
 */
#include "os/ordem_servico.h"

#include "core/formatos.h"
#include "db/modelo_tabela.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/leituras.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using core::Moeda;
using os::Ordem;
using os::Recusa;

Moeda reais(double v) { return Moeda::deDouble(v); }

// The date of both seeded desks. An order concluded on another day makes the delete ask before
// going on.
const QDate kDia{2026, 3, 10};
// long enough that the reversal's history passes the column's 60 characters
const QString kCliente = QStringLiteral("JOSE DA SILVA PEREIRA DE ALBUQUERQUE MARANHAO");

// A workstation that does something while this one's question is on the screen.
class DialogosComGancho : public teste::DialogosRoteiro {
public:
    std::function<void()> gancho;
    bool pergunta(const QString& titulo, const QString& texto, bool padraoSim, core::IconePergunta icone) override {
        // The hook runs before the scripted answer is returned, so its change lands after the
        // delete has begun and before it learns what the user chose.
        if (gancho)
            gancho();
        return DialogosRoteiro::pergunta(titulo, texto, padraoSim, icone);
    }
};

// Owns the database, its connections and the scripted dialogs. Each test starts from the rows
// written in SetUp and adds its own orders.
class OrdensServico : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Work on the explicit connection stays private until confirmar(). The auto-commit one
    // publishes each statement at once, which is why sql() uses it for seeding.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    // Not an owner: the object belongs to the installed dialogs and stays valid until TearDown
    // puts the earlier ones back.
    DialogosComGancho* roteiro = nullptr;
    std::unique_ptr<core::Dialogos> anterior;
    // Set to false to make the permission callback in contexto() refuse.
    bool liberar = true;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        auto r = std::make_unique<DialogosComGancho>();
        // The plain pointer has to be taken before the move, which empties r.
        roteiro = r.get();
        anterior = core::definirDialogos(std::move(r));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', '%1')").arg(kCliente));
        // The two accounts the reversal uses: 000010 for cash and the cheque in MEIO_CHEQUEAV,
        // 000011 for the debit card and the credit plan.
        sql("update c000001 set PLANO_OS_AV = '000010', PLANO_OS_AP = '000011'");
        sql("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'");
        // A second open desk. Orders are closed on 000002 while contexto() names 000099, so a
        // reversal written to the wrong one shows.
        sql("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values ('000002', 'CAIXA 2', '2026-03-10', 1)");
        sql("insert into c000025 (CODIGO, PRODUTO) values ('000100', 'CAMISA')");
        sql("insert into c000025 (CODIGO, PRODUTO) values ('000101', 'CELULAR')");
        // Seeded movements do not touch this stock, so giving back the 2 units of M1 takes it from
        // 5 to 7.
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000100', 'M', 5)");
        // Already sold: state 2, with buyer and sale data filled in. Giving it back must return it
        // to state 1 and clear those columns.
        sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODCLIENTE, CLIENTE, DATAVENDA, CODVENDA, "
            "PRECOVENDA) values ('000001', '000101', 'SN1', 2, '000001', 'JOSE', '2026-03-01', '000007', 900)");
    }
    void TearDown() override { core::definirDialogos(std::move(anterior)); }

    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // what another workstation sees: only committed rows
    QVariant valor(const QString& texto) {
        // A new connection for each call sees the latest commits and nothing still pending
        // elsewhere. The result is the first column of the first row, or an invalid QVariant when
        // there is no row, which reads as 0 or as empty text.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() ? q.valor(0) : QVariant();
    }
    QVariant valor(const char* texto) { return valor(QString::fromUtf8(texto)); }
    qint64 contar(const char* tabela) {
        return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).toLongLong();
    }

    // A closed order of client 000001 on desk `caixa`, with its means, a
    // receivable, its services and three kind-9 movements: a grid row, a serial,
    // and a product that no longer exists.
    void ordemFechada(const char* codigo, const char* caixa, const char* conclusao, const char* combustivel = "CAIXA_SIM") {
        // The means add up to TOTAL: 30 + 20 + 15.5 + 50 = 115.5. The desk argument carries its
        // own quotes so that a null pointer becomes an SQL null. COMBUSTIVEL holds the flag that
        // decides about the cash rows: CAIXA_SIM has them reversed, CAIXA_NAO does not.
        sql(QStringLiteral("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, CONCLUSAO_DATA, CODCAIXA, "
                           "COMBUSTIVEL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, "
                           "MEIO_CREDIARIO, TOTAL) values ('%1', '2026-03-09', '000001', 'FECHADA', 4, '%2', %3, '%4', "
                           "30, 20, 0, 0, 15.5, 50, 115.5)")
                .arg(QLatin1String(codigo), QLatin1String(conclusao),
                     caixa ? QStringLiteral("'%1'").arg(QLatin1String(caixa)) : QStringLiteral("null"),
                     QLatin1String(combustivel)));
        sql(QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR) values ('%1', '000001', 'REVISAO', 50)")
                .arg(QLatin1String(codigo)));
        // The receivable hangs on the order's code plus "s": order 000047 gives sale 000047s and
        // instalment 000047s01, the key a payment in c000050 refers to.
        sql(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, VALOR_ORIGINAL) values ('%1s01', '%1s', "
                           "'000001', 50)")
                .arg(QLatin1String(codigo)));
        // The movement codes are fixed, so a second order made while the first still exists would
        // repeat them.
        movimento("M1", codigo, "000100", "000001", "", 2);
        movimento("M2", codigo, "000101", "", "SN1", 1);
        movimento("M3", codigo, "000999", "000001", "", 4);
    }
    void movimento(const char* cod, const char* nota, const char* produto, const char* grade, const char* serial,
                   double qtde) {
        // The first arg() call fills %1 to %5 together; the second fills the lowest marker left,
        // %6, with the number.
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, MOVIMENTO, CODGRADE, SERIAL, "
                           "QTDE, TOTAL) values ('%1', '%2', '%3', '000001', 9, '%4', '%5', %6, 10)")
                .arg(QLatin1String(cod), QLatin1String(nota), QLatin1String(produto), QLatin1String(grade),
                     QLatin1String(serial))
                .arg(qtde));
    }

    // The user is 7, which must come back in the log row, and the workstation's desk is 000099.
    // The callback grants only "Excluir O.S." at level 4, so a delete asking for another right or
    // level is refused. It captures the fixture and must not outlive it.
    os::ContextoExclusao contexto() {
        return os::ContextoExclusao{conexao, econexao2, conn, 7, QStringLiteral("000099"),
                                    [this](const QString& op, int nivel) {
                                        return liberar && op == QLatin1String("Excluir O.S.") && nivel == 4;
                                    }};
    }

    // Everything a delete touches, as another workstation sees it.
    QString retrato() {
        // Six row counts, then the stock, then the serial's state joined to its client. Right
        // after ordemFechada() it begins 1|1|1|0|3|. Only the stock and the serial are compared by
        // content, the tables by their number of rows.
        QStringList r;
        for (const char* t : {"c000051", "c000053", "c000049", "c000044", "c000032", "UCLog"})
            r << QString::number(contar(t));
        r << valor("select ESTOQUE from c000021 where CODIGO = '000001'").toString();
        r << valor("select SITUACAO || coalesce(CODCLIENTE, '-') from c000022 where CODIGO = '000001'").toString();
        return r.join(QLatin1Char('|'));
    }

    // Gives the refusal's message, or an empty string when nothing was refused. Other exceptions
    // pass through and fail the test.
    QString textoRecusa(const std::function<void()>& f) {
        try {
            f();
        } catch (const Recusa& e) {
            return e.texto();
        }
        return {};
    }
};

TEST_F(OrdensServico, ExcluiOrdemFechadaComEstornosNoCaixaDaOrdem) {
    // Concluded on the desk's own date, so the delete has nothing to ask and may write the cash
    // rows.
    ordemFechada("000045", "000002", "2026-03-10");
    ASSERT_TRUE(os::excluir(contexto(), QStringLiteral("000045")));
    EXPECT_TRUE(roteiro->chamadas.empty());

    // The fixed part takes 31 characters and the name 45, 76 in all. The cut at 60 leaves 29 of
    // the name, ending in "DE ALBU".
    const QString historico = (QStringLiteral("CANCELAMENTO O.S. No. 000045 - ") + kCliente).left(60);
    // One row for each means that is not zero, with the sign turned; the two zero means give no
    // row. Only cash, movement 18, also fills SAIDA, since the others take no money out of the
    // drawer.
    struct Esperado {
        int movimento;
        double valor, entrada, saida;
        const char* conta;
    } const esperados[] = {{18, -30, 0, 30, "000010"}, {20, -20, 0, 0, "000010"}, {23, -15.5, 0, 0, "000011"},
                           {19, -50, 0, 0, "000011"}};
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // Ordering by code returns the rows in the sequence the table above lists them: 18, 20, 23,
    // 19.
    db::Consulta q(outra, QStringLiteral("select MOVIMENTO, VALOR, ENTRADA, SAIDA, CODCONTA, CODCAIXA, CODOPERADOR, "
                                         "DATA, HISTORICO from c000044 order by CODIGO"));
    for (const Esperado& e : esperados) {
        ASSERT_TRUE(q.proxima()) << e.movimento;
        EXPECT_EQ(q.inteiro(QStringLiteral("MOVIMENTO")), e.movimento);
        EXPECT_EQ(q.moeda(QStringLiteral("VALOR")), reais(e.valor)) << e.movimento;
        EXPECT_EQ(q.moeda(QStringLiteral("ENTRADA")), reais(e.entrada)) << e.movimento;
        EXPECT_EQ(q.moeda(QStringLiteral("SAIDA")), reais(e.saida)) << e.movimento;
        EXPECT_EQ(q.texto(QStringLiteral("CODCONTA")), QLatin1String(e.conta)) << e.movimento;
        // The desk that closed the order, not the 000099 of the workstation doing the delete.
        EXPECT_EQ(q.texto(QStringLiteral("CODCAIXA")), QStringLiteral("000002"));
        EXPECT_EQ(q.texto(QStringLiteral("CODOPERADOR")), QStringLiteral("000002"));
        EXPECT_EQ(q.data(QStringLiteral("DATA")), kDia);
        EXPECT_EQ(q.texto(QStringLiteral("HISTORICO")), historico);
    }
    // A fifth row would mean that a zero means was reversed too.
    EXPECT_FALSE(q.proxima());
    q.fechar();

    EXPECT_EQ(contar("c000051"), 0);
    EXPECT_EQ(contar("c000053"), 0);
    EXPECT_EQ(contar("c000049"), 0);
    // M3 goes as well: a movement whose product no longer exists does not stop the delete.
    EXPECT_EQ(contar("c000032"), 0);
    // 5 in stock plus the 2 of movement M1.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 7.0);
    EXPECT_EQ(valor("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 1);
    // Nulls become empty text, so a bare "0" shows at once that client, name, sale and date are
    // cleared and the price is zero.
    EXPECT_EQ(valor("select coalesce(CODCLIENTE, '') || coalesce(CLIENTE, '') || coalesce(CODVENDA, '') || "
                    "coalesce(cast(DATAVENDA as varchar(30)), '') || cast(PRECOVENDA as integer) from c000022")
                  .toString(),
              QStringLiteral("0"));
    // Unlike the cash history, the log keeps the client's whole name.
    EXPECT_EQ(valor("select UCMsg || '|' || UCNivel || '|' || UCIdUser from UCLog").toString(),
              QStringLiteral("Excluiu OS Nr: 000045 Cliente: ") + kCliente + QStringLiteral("|3|7"));
}

// Orders whose delete writes no cash row but still takes everything else away.
TEST_F(OrdensServico, ExcluiSemLancarNoCaixa) {
    // The first case skips the cash rows because of the order's flag and asks nothing. The second
    // was concluded on 5 March while the desk stands on the 10th, so the user is asked and agrees.
    struct Caso {
        const char* nome;
        const char* caixa;
        const char* conclusao;
        const char* combustivel;
        bool perguntou;
    } const casos[] = {
        {"caixa nao lancado", "000002", "2026-03-10", "CAIXA_NAO", false},
        {"outro dia, o usuario continua", "000002", "2026-03-05", "CAIXA_SIM", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sql("delete from c000044");
        roteiro->chamadas.clear();
        // Refilled on every pass, so that an answer used or left over in one case cannot affect
        // the next.
        roteiro->respostas = {true};
        ordemFechada("000046", c.caixa, c.conclusao, c.combustivel);
        ASSERT_TRUE(os::excluir(contexto(), QStringLiteral("000046")));
        EXPECT_EQ(contar("c000044"), 0);
        // Ten characters cover the first five counts. The sixth, the log, is left out because the
        // delete adds a row to it.
        EXPECT_EQ(retrato().left(10), QStringLiteral("0|0|0|0|0|"));
        // Stops here on a wrong count, before chamadas[0] is read from what may be an empty list.
        ASSERT_EQ(roteiro->chamadas.size(), c.perguntou ? 1u : 0u);
        if (c.perguntou) {
            EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Esta O.S. não foi feita nesta data! Não será possível "
                                                                 "fazer lançamento no caixa. Deseja continuar?"));
            EXPECT_FALSE(roteiro->chamadas[0].padraoSim);
        }
        // The delete raised the stock and freed the serial; both go back to their seeded state
        // before the next pass.
        sql("update c000021 set ESTOQUE = 5");
        sql("update c000022 set SITUACAO = 2, CODCLIENTE = '000001'");
        sql("delete from UCLog");
    }

    // an open order: no means, no desk of its own
    Ordem o = Ordem::incluir(econexao2, QDateTime(kDia, QTime(9, 0)), false);
    // gravar() refuses an order without attendant or client, so both are filled before the save.
    o.ordem.CODATENDENTE = QStringLiteral("000001");
    o.ordem.CODCLIENTE = QStringLiteral("000001");
    o.gravar(conexao, QStringLiteral("09:00:00"));
    ASSERT_TRUE(os::excluir(contexto(), o.ordem.CODIGO));
    EXPECT_EQ(contar("c000044"), 0);
    EXPECT_EQ(contar("c000051"), 0);
}

// Every refusal and every failed write leaves everything as it was.
TEST_F(OrdensServico, ExclusaoRecusadaNaoMudaNada) {
    ordemFechada("000047", "000002", "2026-03-10");
    const QString antes = retrato();

    roteiro->respostas = {false};
    // Another day than the desk's, which brings up the question. Answering no makes excluir()
    // return false; the refusals further down are thrown instead.
    sql("update c000051 set CONCLUSAO_DATA = '2026-03-01'");
    EXPECT_FALSE(os::excluir(contexto(), QStringLiteral("000047")));
    EXPECT_EQ(retrato(), antes);
    sql("update c000051 set CONCLUSAO_DATA = '2026-03-10'");

    liberar = false;
    EXPECT_EQ(textoRecusa([&] { os::excluir(contexto(), QStringLiteral("000047")); }),
              QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    liberar = true;

    // State 2 closes the desk that made the sale, and a closed desk can take no reversal. It is
    // reopened afterwards so that the next refusal has its own cause.
    sql("update c000045 set SITUACAO = 2 where CODIGO = '000002'");
    EXPECT_EQ(textoRecusa([&] { os::excluir(contexto(), QStringLiteral("000047")); }),
              QStringLiteral("O caixa que efetuou esta venda está fechado! Impossível efetuar o cancelamento!"));
    sql("update c000045 set SITUACAO = 1 where CODIGO = '000002'");

    // the cash rows come before the receivables: they go back too
    sql("insert into c000050 (CODCONTA, VALOR_PAGO) values ('000047s01', 10)");
    EXPECT_EQ(textoRecusa([&] { os::excluir(contexto(), QStringLiteral("000047")); }),
              QStringLiteral("Esta venda possue prestações que foram efetuados recebimentos! Impossível continuar com "
                             "o cancelamento!"));
    sql("delete from c000050");
    // One comparison covers the refusals since the last one. The count of c000044 is part of it,
    // so a cash row left behind would show.
    EXPECT_EQ(retrato(), antes);

    sql("create exception E_TESTE 'recusado pelo banco'");
    // One write for each table the delete changes, so that every pass breaks it at a different
    // step and the steps already done must be undone.
    const char* gatilhos[] = {"c000051 before delete", "c000044 before insert", "c000049 before delete",
                              "c000021 before update", "c000022 before update", "c000032 before delete",
                              "c000053 before delete"};
    for (const char* g : gatilhos) {
        SCOPED_TRACE(g);
        sql(QStringLiteral("create trigger T_TESTE for %1 as begin exception E_TESTE; end").arg(QLatin1String(g)));
        // a statement prepared before the trigger existed would not run it
        conexao.fechar();
        conexao.abrir(banco.parametros());
        // The exception's type is left open because the error starts in the database, not in one
        // of the program's own checks.
        EXPECT_ANY_THROW(os::excluir(contexto(), QStringLiteral("000047")));
        // Dropped within the pass: the name is used again by the next one, and a trigger left in
        // place would blur which write failed.
        sql("drop trigger T_TESTE");
        EXPECT_EQ(retrato(), antes);
    }
}

// Another workstation deletes or closes the order meanwhile.
TEST_F(OrdensServico, OrdemMudadaEmOutroTerminal) {
    // Concluded on a day other than the desk's, so that the question appears and gives the hook
    // its moment.
    ordemFechada("000048", "000002", "2026-03-01");
    db::Conexao segunda{db::Modo::Explicito};
    segunda.abrir(banco.parametros());
    roteiro->respostas = {true};
    // Plays the other terminal reopening the order while the question waits. The commit matters:
    // without it the delete could not see the change.
    roteiro->gancho = [&] {
        db::Consulta(segunda, QStringLiteral("update c000051 set ST = 3, SITUACAO = 'ABERTA - Executando Serviços'"))
            .executar();
        segunda.confirmar();
    };
    // The user answered yes, yet the delete checks the order again after the question and gives
    // up.
    EXPECT_EQ(textoRecusa([&] { os::excluir(contexto(), QStringLiteral("000048")); }),
              QStringLiteral("Esta Ordem de Serviço foi alterada em outro terminal! Nada foi gravado."));
    EXPECT_EQ(contar("c000051"), 1);
    EXPECT_EQ(contar("c000049"), 1);
    EXPECT_EQ(contar("c000032"), 3);
    // Cleared so that no later question repeats the change.
    roteiro->gancho = nullptr;

    // a save over an order closed, then over one deleted, elsewhere
    auto o = Ordem::abrir(conexao, QStringLiteral("000048"), false);
    ASSERT_TRUE(o);
    // ordemFechada() sets no attendant, and without one the save would be refused for that reason
    // before reaching the one tested here.
    o->ordem.CODATENDENTE = QStringLiteral("000001");
    // With the list emptied, a save that went through would remove the stored service. The last
    // check finds it still there.
    o->servicos.clear();
    db::Consulta(segunda, QStringLiteral("update c000051 set ST = 4, SITUACAO = 'FECHADA'")).executar();
    segunda.confirmar();
    EXPECT_EQ(textoRecusa([&] { o->gravar(conexao, {}); }),
              QStringLiteral("Esta Ordem de Serviço foi fechada em outro terminal! Nada foi gravado."));
    db::Consulta(segunda, QStringLiteral("delete from c000051")).executar();
    segunda.confirmar();
    EXPECT_EQ(textoRecusa([&] { o->gravar(conexao, {}); }),
              QStringLiteral("Esta Ordem de Serviço foi excluída em outro terminal! Nada foi gravado."));
    EXPECT_EQ(contar("c000053"), 1);
}

TEST_F(OrdensServico, GravaLinhaEServicosJuntosERecalculaTotais) {
    // incluir() hands out the code and the defaults but writes no order row; that happens in
    // gravar(), as the count of zero further down shows.
    Ordem o = Ordem::incluir(econexao2, QDateTime(kDia, QTime(9, 0)), false);
    EXPECT_EQ(o.ordem.SITUACAO, QStringLiteral("ABERTA - Aguardando Confirmação"));
    EXPECT_EQ(o.ordem.TIPO, QStringLiteral("INTERNA"));
    EXPECT_EQ(o.ordem.ATENDIMENTO, QStringLiteral("AVULSO"));
    EXPECT_EQ(o.ordem.CUPOMFISCAL, 0);
    EXPECT_FALSE(o.ordem.ST);
    EXPECT_EQ(o.ordem.CODIGO.size(), 6);

    // The checks come in a fixed order: attendant, client, then each service's code. Putting one
    // right brings up the next message.
    EXPECT_EQ(textoRecusa([&] { o.gravar(conexao, {}); }), QStringLiteral("Não foi informado o atendente!"));
    o.ordem.CODATENDENTE = QStringLiteral("000003");
    EXPECT_EQ(textoRecusa([&] { o.gravar(conexao, {}); }), QStringLiteral("Não foi informado o cliente!"));
    o.ordem.CODCLIENTE = QStringLiteral("000001");
    o.adicionarServico({QString(), QStringLiteral("SEM CODIGO"), {}, reais(1), {}});
    EXPECT_EQ(textoRecusa([&] { o.gravar(conexao, {}); }), QStringLiteral("Favor informar o serviço!"));
    o.removerServico(0);
    EXPECT_EQ(contar("c000051"), 0);

    // Services 100 + 35.5 = 135.5, and with the 10 for fuel the subtotal is 145.5. The outsourced
    // part is kept apart as 50 + 10 = 60.
    o.adicionarServico({QStringLiteral("000001"), QStringLiteral("REVISAO"), {}, reais(100), QStringLiteral("000004")});
    o.adicionarServico({QStringLiteral("000002"), QStringLiteral("LIMPEZA"), QStringLiteral("GERAL"), reais(35.5), {}});
    o.ordem.DESLOC_COMBUSTIVEL = reais(10);
    o.ordem.TERCEIRO_VALOR = reais(50);
    o.ordem.TERCEIRO_COMISSAO = reais(10);
    o.ordem.SITUACAO = QStringLiteral("ABERTA - Executando Serviços");
    o.gravar(conexao, QStringLiteral("09:15:00"));

    auto lida = Ordem::abrir(conexao, o.ordem.CODIGO, false);
    ASSERT_TRUE(lida);
    // ST follows SITUACAO at the save: 3 while services are being done, 2 while awaiting
    // confirmation.
    EXPECT_EQ(lida->ordem.ST, 3);
    EXPECT_EQ(lida->ordem.HORA, QStringLiteral("09:15:00"));
    EXPECT_EQ(lida->ordem.COR, QStringLiteral("NAO"));
    EXPECT_EQ(lida->ordem.SERVICO_SUBTOTAL, reais(135.5));
    EXPECT_EQ(lida->ordem.TERCEIRO_TOTAL, reais(60));
    EXPECT_EQ(lida->ordem.SUBTOTAL, reais(145.5));  // the outsourced total is not the general order's
    ASSERT_EQ(lida->servicos.size(), 2);
    // The service rows carry the order's client and date, copied at the save; the services added
    // above did not give them.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000053 where CODOS = '%1' and CODCLIENTE = '000001' and "
                                   "DATA = '2026-03-10'")
                        .arg(o.ordem.CODIGO))
                  .toInt(),
              2);

    // Works on a copy: the totals change only when alterarServico() puts it back, giving 80 + 35.5
    // = 115.5.
    os::ServicoOS s = lida->servicos[0];
    s.VALOR = reais(80);
    lida->alterarServico(0, s);
    EXPECT_EQ(lida->ordem.SERVICO_SUBTOTAL, reais(115.5));
    lida->ordem.SITUACAO = QStringLiteral("ABERTA - Aguardando Confirmação");
    lida->gravar(conexao, QStringLiteral("10:00:00"));
    // The hour stays at 09:15 although the second save passed 10:00: it belongs to the first save.
    // The cast fixes two decimals so that the text can be compared.
    EXPECT_EQ(valor(QStringLiteral("select HORA || '|' || ST || '|' || cast(SERVICO_SUBTOTAL as numeric(15, 2)) from c000051")).toString(),
              QStringLiteral("09:15:00|2|115.50"));

    // the vehicle order takes the outsourced total in and stores TOTAL = SUBTOTAL
    Ordem v = Ordem::incluir(econexao2, QDateTime(kDia, QTime(9, 0)), true);
    v.ordem.CODATENDENTE = QStringLiteral("000003");
    v.ordem.CODCLIENTE = QStringLiteral("000001");
    v.ordem.COR = QStringLiteral("PRATA");
    v.ordem.COMBUSTIVEL = QStringLiteral("GASOLINA");
    // One value below the range, one between two steps and one above.
    for (double nivel : {-25.0, 30.0, 125.0}) {
        v.ordem.COMBUSTIVEL_NIVEL = nivel;
        EXPECT_EQ(textoRecusa([&] { v.gravar(conexao, {}); }),
                  QStringLiteral("O nível de combustível deve ser 0, 25, 50, 75 ou 100!"))
            << nivel;
    }
    v.ordem.COMBUSTIVEL_NIVEL = 75;
    v.ordem.TERCEIRO_VALOR = reais(50);
    v.ordem.TERCEIRO_COMISSAO = reais(10);
    v.ordem.ACRESCIMO = reais(5);
    v.adicionarServico({QStringLiteral("000001"), QStringLiteral("REVISAO"), {}, reais(100), {}});
    v.gravar(conexao, QStringLiteral("11:00:00"));
    // 100 of services plus 60 outsourced gives 160; the ACRESCIMO of 5 enters neither figure.
    EXPECT_EQ(valor(QStringLiteral("select cast(SUBTOTAL as numeric(15, 2)) || '|' || cast(TOTAL as numeric(15, 2)) || '|' || COR || "
                                   "'|' || cast(COMBUSTIVEL_NIVEL as integer) "
                                   "from c000051 where CODIGO = '%1'")
                        .arg(v.ordem.CODIGO))
                  .toString(),
              QStringLiteral("160.00|160.00|PRATA|75"));
}

// A product row deleted on "Produtos" gives its stock back at the save, as the
// order's delete does; the row, its services and the product changes commit together.
TEST_F(OrdensServico, ProdutoExcluidoDevolveEstoqueAoGravar) {
    ordemFechada("000049", "000002", "2026-03-10");
    // Reopened and given an attendant, since gravar() would refuse it otherwise.
    sql("update c000051 set ST = 2, SITUACAO = 'ABERTA - Aguardando Confirmação', CODATENDENTE = '000003'");
    auto o = Ordem::abrir(conexao, QStringLiteral("000049"), false);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->produtos.size(), 3);
    EXPECT_EQ(o->ordem.PRODUTO_SUBTOTAL, Moeda());  // as stored; totals follow an edit
    // The higher index goes first, so that position 0 still means the grid row. What remains is
    // M3, with its total of 10.
    o->removerProduto(1);  // the serial
    o->removerProduto(0);  // the grid row
    EXPECT_EQ(o->ordem.PRODUTO_SUBTOTAL, reais(10));
    // Removing only changes the order in memory; the rows stay until the save.
    EXPECT_EQ(contar("c000032"), 3);

    sql("create exception E_TESTE 'recusado pelo banco'");
    // Makes the save fail at the serial. The stock and the movements must then be as before,
    // whichever of them was written first.
    sql("create trigger T_TESTE for c000022 before update as begin exception E_TESTE; end");
    const QString antes = retrato();
    EXPECT_ANY_THROW(o->gravar(conexao, {}));
    EXPECT_EQ(retrato(), antes);
    sql("drop trigger T_TESTE");

    // The same object is saved again: the failed attempt must not have forgotten the rows waiting
    // to be deleted.
    o->gravar(conexao, {});
    EXPECT_EQ(valor("select list(CODIGO) from c000032").toString(), QStringLiteral("M3"));
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 7.0);
    // State 1, no client, price zero.
    EXPECT_EQ(valor("select SITUACAO || coalesce(CODCLIENTE, '-') || cast(PRECOVENDA as integer) from c000022").toString(),
              QStringLiteral("1-0"));
}

TEST_F(OrdensServico, SerialVendidoEmOutroTerminalNadaGrava) {
    Ordem o = Ordem::incluir(econexao2, QDateTime(kDia, QTime(9, 0)), false);
    o.ordem.CODATENDENTE = QStringLiteral("000003");
    o.ordem.CODCLIENTE = QStringLiteral("000001");
    o.adicionarServico({QStringLiteral("000001"), QStringLiteral("REVISAO"), {}, reais(100), {}});
    os::ProdutoOS grade;
    grade.CODPRODUTO = QStringLiteral("000100");
    grade.CODGRADE = QStringLiteral("000001");
    grade.QTDE = 2;
    grade.TOTAL = reais(20);
    os::ProdutoOS serial;
    serial.CODPRODUTO = QStringLiteral("000101");
    serial.SERIAL = QStringLiteral("SN1");
    serial.codigoSerial = QStringLiteral("000001");  // picked while in stock, sold since
    serial.QTDE = 1;
    o.adicionarProduto(grade);
    o.adicionarProduto(serial);
    const QString antes = retrato();
    // The sold serial stops the whole save. The order, its service and the grid product, which
    // alone would have been accepted, stay out too.
    EXPECT_EQ(textoRecusa([&] { o.gravar(conexao, {}, &econexao2); }),
              QStringLiteral("O número de série SN1 não está mais em estoque! Nada foi gravado."));
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(contar("c000051"), 0);

    o.removerProduto(1);  // never saved: simply dropped
    // Only rows that exist in the database need deleting at the save, so a product that was never
    // stored leaves no trace here.
    EXPECT_TRUE(o.produtosExcluidos.isEmpty());
    o.gravar(conexao, {}, &econexao2);
    // 5 in stock less the 2 now saved.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000001'").toDouble(), 3.0);
    EXPECT_EQ(valor("select count(*) from c000032 where MOVIMENTO = 9").toInt(), 1);
    // After the save the row counts as stored, no longer as new.
    EXPECT_FALSE(o.produtos[0].novo());
}

TEST_F(OrdensServico, ListaFiltraEOrdenaComParametros) {
    sql("insert into c000007 (CODIGO, NOME) values ('000002', 'ANA')");
    // Dates, serials and totals each run in a different order from the codes, so sorting by the
    // wrong column gives another sequence. The row dated in year 1 shows that the default list of
    // open orders has no lower date limit.
    struct Linha {
        const char *codigo, *data, *cliente, *situacao, *serial;
        double total;
    } const linhas[] = {
        {"000003", "2026-01-05", "000001", "ABERTA - Aguardando Confirmação", "B", 30},
        {"000001", "2026-02-10", "000002", "ABERTA - Executando Serviços", "C", 10},
        {"000002", "2026-03-15", "000001", "FECHADA", "A", 20},
        {"000004", "0001-01-01", "000002", "ABERTA - Aguardando Confirmação", "D", 5},
    };
    for (const Linha& l : linhas)
        sql(QStringLiteral("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, SERIAL, TOTAL) values "
                           "('%1', '%2', '%3', '%4', '%5', %6)")
                .arg(QLatin1String(l.codigo), QLatin1String(l.data), QLatin1String(l.cliente),
                     QString::fromUtf8(l.situacao), QLatin1String(l.serial))
                .arg(l.total));
    auto lista = [&](os::FiltroLista f, os::OrdemLista o = os::OrdemLista::Codigo) {
        auto q = os::consultaLista(conexao, f, o);
        QStringList r;
        while (q->proxima())
            r << q->texto(QStringLiteral("CODIGO"));
        return r.join(QLatin1Char(','));
    };
    using O = os::OrdemLista;
    // An empty filter means the open orders. Sorting by client goes by code, not name: JOSE,
    // 000001, comes before ANA, 000002. The period includes both its ends, which are exactly the
    // dates of orders 000001 and 000002. A client text that holds no code finds nothing and does
    // not alter the query.
    struct Caso {
        const char* nome;
        os::FiltroLista filtro;
        O ordem;
        const char* esperado;
    } const casos[] = {
        {"abertas de qualquer data", {}, O::Codigo, "000001,000003,000004"},
        {"todas", {{}, QStringLiteral("TODAS")}, O::Codigo, "000001,000002,000003,000004"},
        {"todas por total", {{}, QStringLiteral("TODAS")}, O::Total, "000004,000001,000002,000003"},
        {"todas por serial", {{}, QStringLiteral("TODAS")}, O::Serial, "000002,000003,000001,000004"},
        {"todas por cliente", {{}, QStringLiteral("TODAS")}, O::Cliente, "000002,000003,000001,000004"},
        {"um estado", {{}, QStringLiteral("ABERTA - Executando Serviços")}, O::Codigo, "000001"},
        {"fechadas", {{}, QStringLiteral("FECHADA")}, O::Codigo, "000002"},
        {"cliente pelo campo", {QStringLiteral("000001 JOSE"), QStringLiteral("TODAS")}, O::Abertura, "000003,000002"},
        {"periodo com os dois dias",
         {{}, QStringLiteral("TODAS"), QDate(2026, 2, 10), QDate(2026, 3, 15)},
         O::Codigo,
         "000001,000002"},
        {"texto que nao e codigo", {QStringLiteral("' or 1=1 --"), QStringLiteral("TODAS")}, O::Codigo, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(lista(c.filtro, c.ordem), QLatin1String(c.esperado)) << c.nome;

    // A short code is padded to six digits. Anything typed after the code is replaced by the name
    // on file, and an unknown code gives no value.
    EXPECT_EQ(os::textoCliente(conexao, QStringLiteral("2")), QStringLiteral("000002 ANA"));
    EXPECT_EQ(os::textoCliente(conexao, QStringLiteral("000001 QUALQUER")), QStringLiteral("000001 ") + kCliente);
    EXPECT_FALSE(os::textoCliente(conexao, QStringLiteral("9")));

    // Of the values tried, 1 is the general trade, 3 the vehicle one, and 2 is refused rather than
    // taken for either.
    EXPECT_FALSE(os::ramoDeVeiculo(1));
    EXPECT_TRUE(os::ramoDeVeiculo(3));
    EXPECT_THROW(os::ramoDeVeiculo(2), Recusa);
    // An order that is not closed must pass without an exception; a refusal here would end the
    // test.
    os::conferirAlteracao(os::OrdemServico{});
    os::OrdemServico fechada;
    fechada.SITUACAO = QStringLiteral("FECHADA");
    EXPECT_EQ(textoRecusa([&] { os::conferirAlteracao(fechada); }),
              QStringLiteral("Esta Ordem de Serviço está fechada! Impossível alterá-la"));
}

// The closed orders pile up; the open ones, the screen's default over the
// whole period, are read without walking them, and so is the first block of
// every order. An order with no date is in no period.
TEST_F(OrdensServico, ListaPadraoNaoPercorreAsFechadas) {
    // Fills the table in one statement: codes 000001 to 003000, their dates repeating every 900
    // days from 2020-01-01.
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do begin "
                                    "insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO) values (lpad(:i + 1, 6, "
                                    "'0'), dateadd(mod(:i, 900) day to date '2020-01-01'), '000001', 'FECHADA'); "
                                    "i = i + 1; end end"));
    // The next updates run on another connection and would find no rows to change before this
    // commit.
    conexao.confirmar();
    // The two open orders lie far apart in the code sequence, so reading in code order until both
    // are found would pass nearly all the closed ones.
    sql("update c000051 set SITUACAO = 'ABERTA - Executando Serviços' where CODIGO in ('002999', '000007')");
    sql("update c000051 set SITUACAO = 'ABERTA - Aguardando Confirmação', DATA = null where CODIGO = '001500'");

    // the statement once first: its first preparing reads the catalogue
    os::consultaLista(conexao, {})->proxima();
    // The counter keeps growing, so only the difference between two readings says what a query
    // cost.
    const qint64 antes = teste::linhasLidas(conexao);
    auto q = os::consultaLista(conexao, {});
    QStringList abertas;
    while (q->proxima())
        abertas << q->texto(QStringLiteral("CODIGO"));
    q.reset();
    EXPECT_EQ(abertas, QStringList({"000007", "002999"}));
    // The limit leaves room for some overhead but is far below the 3000 rows that a walk through
    // the table would read.
    EXPECT_LT(teste::linhasLidas(conexao) - antes, 50);

    // The same warm-up for the list of every order, kept out of the count that follows.
    os::consultaLista(conexao, {{}, QStringLiteral("TODAS")})->proxima();
    const qint64 antesTodas = teste::linhasLidas(conexao);
    db::ModeloTabela modelo;
    modelo.carregarAosPoucos(os::consultaLista(conexao, {{}, QStringLiteral("TODAS")}), 100);
    ASSERT_EQ(modelo.rowCount(), 100);
    EXPECT_EQ(modelo.valor(0, QStringLiteral("CODIGO")).toString(), QStringLiteral("000001"));
    // Only the first block of 100 is loaded. Sorting the whole table to find it would read all
    // 3000 rows before giving the first, so the rows have to arrive already in code order.
    EXPECT_LT(teste::linhasLidas(conexao) - antesTodas, 500);
}

}  // namespace
