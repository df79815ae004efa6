/*
 * Tests how changes in the main database reach the terminals' own databases through the queue
 * table c000058. Triggers add a row per change, atualizarCaixas replays the rows at each terminal
 * marked in c000059 and sets that terminal's Cnn column, and a row that the marked terminals have
 * taken is closed and then deleted by the next run. cargaGeralCaixas instead picks products by
 * their change date within a period. The tests on terminal databases commit their setup on the
 * main connection before each run and compare both ends afterwards.
 */
#include "produtos_troca/terminais.h"

#include "core/formatos.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace produtos_troca;

// Every change of a product, an extra barcode or a client queues one row.
TEST(FilaCaixas, GatilhosEscrevemUmaLinhaPorMudanca) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::AutoCommit};
    c.abrir(banco.parametros());
    auto sql = [&](const char* t) { db::Consulta(c, QString::fromUtf8(t)).executar(); };
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    sql("insert into c000025 (CODIGO, PRODUTO) values ('000001', 'ARROZ')");
    sql("update c000025 set PRODUTO = 'ARROZ 5KG' where CODIGO = '000001'");
    sql("update c000025 set DATA_ULTIMAVENDA = current_timestamp where CODIGO = '000001'");  // nothing for a terminal
    sql("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000009', '000001', '789')");
    sql("delete from c000055 where CODIGO = '000009'");
    sql("insert into c000007 (CODIGO, NOME) values ('000004', 'MARIA')");
    sql("delete from c000025 where CODIGO = '000001'");
    // Seven statements leave six rows, each read as type, record, movement, status and flag sum.
    // Type 1 is a product, 2 a barcode and 4 a client; movement 1 is an insert, 2 an update and 3
    // a delete. The sum also guards against nulls, since one null column would turn it into null
    // instead of 0.
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select TIPOREGISTRO, CODREGISTRO, MOVIMENTO, SITUACAO, "
                                                      "C01 + C07 + C99 from c000058 order by CODIGO")),
              QStringLiteral("1|000001|1|0|0;1|000001|2|0|0;2|000009|1|0|0;2|000009|3|0|0;4|000004|1|0|0;"
                             "1|000001|3|0|0"));
    db::Consulta q(c, QStringLiteral("select min(DATA), max(DATA) from c000058"));
    ASSERT_TRUE(q.proxima());
    EXPECT_GE(q.valor(0).toDateTime(), antes);
    EXPECT_LE(q.valor(1).toDateTime(), QDateTime::currentDateTime().addSecs(1));
}

TEST(FilaCaixas, ColunaDoTerminal) {
    EXPECT_EQ(colunaTerminal(QStringLiteral("7")), QStringLiteral("C07"));
    EXPECT_EQ(colunaTerminal(QStringLiteral("12")), QStringLiteral("C12"));
    EXPECT_EQ(colunaTerminal(QStringLiteral("07")), QStringLiteral("C07"));
    // Numbers outside 1 to 99 and text that is no number give an empty name, which a caller can
    // test before putting it into SQL.
    for (const char* invalido : {"", "0", "100", "A", "-1"})
        EXPECT_EQ(colunaTerminal(QString::fromLatin1(invalido)), QString()) << invalido;
    EXPECT_TRUE(marcadoParaAtualizar(Terminal{{}, {}, {}, QStringLiteral("sim"), {}}));
    EXPECT_FALSE(marcadoParaAtualizar(Terminal{{}, {}, {}, QStringLiteral("NAO"), {}}));
}

// Terminal databases on the local server, as the workstations reach them.
class Caixas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao principal{db::Modo::Explicito};
    std::unique_ptr<teste::BancoTeste> caixa1, caixa3;
    AcessoTerminal acesso;

    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so the null terminal
        // pointers are never used.
        if (!teste::garantirServidorFirebird())
            GTEST_SKIP() << "no Firebird server here";
        core::adotarFormatosBrasileiros();
        principal.abrir(banco.parametros());
        caixa1 = std::make_unique<teste::BancoTeste>(QDir::tempPath());
        caixa3 = std::make_unique<teste::BancoTeste>(QDir::tempPath());
        acesso.usuario = QStringLiteral("SYSDBA");
        acesso.senha = teste::senhaServidor();
        acesso.pausa = std::chrono::milliseconds(20);
        for (auto* cx : {caixa1.get(), caixa3.get()}) {
            auto t = terminal(*cx);
            t->executar(QStringLiteral("create table SC00000 (ULTIMA_CARGA TIMESTAMP)"));
            // Firebird makes a new table usable after its creation is committed, so this commit
            // has to come before the insert.
            t->confirmar();
            // The general load stamps this row; it starts as null so that a test can tell whether
            // a load took place.
            db::Consulta(*t, QStringLiteral("insert into SC00000 (ULTIMA_CARGA) values (null)")).executar();
            t->confirmar();
        }
        // Terminals 1 and 3 have real databases, and 3 is marked in lower case. Terminal 2 is
        // marked but its file does not exist, so connecting fails. Terminal 4 is unmarked and must
        // be left alone, even though its path is the valid file of terminal 3.
        caixa("CAIXA 1", caixa1->arquivo(), "SIM", "1");
        caixa("CAIXA 2", QDir::tempPath() + QStringLiteral("/nao_existe_terminal.fdb"), "SIM", "2");
        caixa("CAIXA 3", caixa3->arquivo(), "sim", "3");
        caixa("CAIXA 4", caixa3->arquivo(), "NAO", "4");
        principal.confirmar();
    }
    std::unique_ptr<db::Conexao> terminal(const teste::BancoTeste& b) {
        auto c = std::make_unique<db::Conexao>(db::Modo::Explicito);
        db::Parametros p = b.parametros();
        p.host = QStringLiteral("127.0.0.1");
        p.senha = teste::senhaServidor();
        c->abrir(p);
        return c;
    }
    void sql(const QString& t) { db::Consulta(principal, t).executar(); }
    void caixa(const char* descricao, const QString& caminho, const char* atualizar, const char* cx) {
        sql(QStringLiteral("insert into c000059 (DESCRICAO, HOSTNAME, CAMINHO, ATUALIZAR, CX) values "
                           "('%1', '127.0.0.1', '%2', '%3', '%4')")
                .arg(QLatin1String(descricao), caminho, QLatin1String(atualizar), QLatin1String(cx)));
    }
    QString linhas(db::Conexao& c, const char* consulta) { return teste::linhasConsulta(c, QString::fromUtf8(consulta)); }
    QString noCaixa(const teste::BancoTeste& b, const char* consulta) {
        auto t = terminal(b);
        return linhas(*t, consulta);
    }
};

TEST_F(Caixas, ReplayLevaAsMudancasACadaCaixaEGuardaOEstadoDeCada) {
    {
        auto t = terminal(*caixa1);
        // Terminal 1 already has product 000003 and terminal 3 does not, so the queued deletion is
        // replayed both against an existing row and against nothing.
        db::Consulta(*t, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000003', 'VELHO')")).executar();
        t->confirmar();
    }
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODMARCA, ESTOQUE, PRECOVENDA, CODBARRA, UNIDADE, "
                       "CODALIQUOTA, ALIQUOTA, CST) values ('000001', 'CAFÉ', '000002', 3.5, 12.5, '789', 'UN', "
                       "'T18', 18, '000')"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA) values ('000002', 'ACUCAR', 4)"));
    // The queue holds an insert and an update for 000002, and both terminals must end at 4.25
    // whichever price the first of them sends.
    sql(QStringLiteral("update c000025 set PRECOVENDA = 4.25 where CODIGO = '000002'"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000003', 'VELHO')"));
    sql(QStringLiteral("delete from c000025 where CODIGO = '000003'"));
    sql(QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000005', '000001', '111')"));
    sql(QStringLiteral("update c000055 set CODBARRA = '222' where CODIGO = '000005'"));
    sql(QStringLiteral("delete from c000058 where TIPOREGISTRO = 2 and MOVIMENTO = 1"));  // only its change is queued
    principal.confirmar();
    // work of this workstation that nobody has saved yet
    sql(QStringLiteral("insert into c000024 (CODIGO, RECEITA) values ('000001', 'PENDENTE')"));

    const ResultadoCaixas r = atualizarCaixas(principal, acesso);
    const QString caminho2 = QDir::tempPath() + QStringLiteral("/nao_existe_terminal.fdb");
    EXPECT_EQ(r.naoConectados, QStringList{QStringLiteral("127.0.0.1:") + caminho2});
    EXPECT_TRUE(r.pendentes.isEmpty()) << r.pendentes.join(u'\n').toStdString();
    EXPECT_EQ(r.memo1, (QStringList{QStringLiteral("Conectado --> Terminal 127.0.0.1:") + caixa1->arquivo(),
                                    QStringLiteral("Não Conectado --> Terminal 127.0.0.1:") + caminho2,
                                    QStringLiteral("Conectado --> Terminal 127.0.0.1:") + caixa3->arquivo(),
                                    QStringLiteral("Pronto!")}));
    // One unreachable terminal is enough to count as failure, as pendentes is empty here.
    EXPECT_TRUE(r.falhou());
    for (auto* cx : {caixa1.get(), caixa3.get()}) {
        // typed values, as the main database holds them
        EXPECT_EQ(noCaixa(*cx, "select CODIGO, PRODUTO, CODMARCA, ESTOQUE, PRECOVENDA, CODBARRA, UNIDADE, CODALIQUOTA, "
                               "ALIQUOTA, CST from c000025 order by CODIGO"),
                  QStringLiteral("000001|CAFÉ|000002|3.5|12.5|789|UN|T18|18|000;000002|ACUCAR|||4.25|||||"));
        EXPECT_EQ(noCaixa(*cx, "select count(*) from c000055"), QStringLiteral("0"));  // a change it lacked
    }
    // taken by terminals 1 and 3, still owed to 2; the inclusion of a product
    // deleted since has nothing to send and waits for nobody
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // The columns are C01 to C04 and SITUACAO. "1|0|1|0|0" means delivered to 1 and 3 with the row
    // still open because of terminal 2; "0|0|0|0|0" is the insert of 000003.
    EXPECT_EQ(linhas(outra, "select distinct C01, C02, C03, C04, SITUACAO from c000058 where TIPOREGISTRO in (1, 2)"),
              QStringLiteral("0|0|0|0|0;1|0|1|0|0"));
    // the main connection's own pending work was not committed by the run
    EXPECT_EQ(linhas(outra, "select count(*) from c000024"), QStringLiteral("0"));
    // Without this rollback the next commit on the main connection would save the pending c000024
    // row too.
    principal.desfazer();

    // once terminal 2 leaves the updates, every marked terminal has the rows:
    // they are done, and the run after deletes them
    sql(QStringLiteral("update c000059 set ATUALIZAR = 'NAO' where CX = '2'"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'CLIENTE')"));
    principal.confirmar();
    EXPECT_FALSE(atualizarCaixas(principal, acesso).falhou());
    // SITUACAO goes from 0 to 2 once C01 and C03 are both set and terminal 2 no longer counts. The
    // insert of 000003 and the client row keep 0, so the next run leaves them in the queue.
    EXPECT_EQ(linhas(outra, "select TIPOREGISTRO, SITUACAO, C01, C03 from c000058 group by 1, 2, 3, 4"),
              QStringLiteral("1|0|0|0;1|2|1|1;2|2|1|1;4|0|0|0"));
    atualizarCaixas(principal, acesso);
    // clients go by the load files
    EXPECT_EQ(linhas(outra, "select TIPOREGISTRO from c000058 order by 1"), QStringLiteral("1;4"));
}

TEST_F(Caixas, LinhaBloqueadaNoCaixaTentaAlgumasVezesEFicaNaFila) {
    // Leaves terminal 1 as the single marked one. The first run then puts the product there, so
    // that the later price change meets an existing row it can be locked out of.
    sql(QStringLiteral("update c000059 set ATUALIZAR = 'NAO' where CX <> '1'"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA) values ('000001', 'PAO', 1)"));
    principal.confirmar();
    ASSERT_FALSE(atualizarCaixas(principal, acesso).falhou());
    sql(QStringLiteral("update c000025 set PRECOVENDA = 2 where CODIGO = '000001'"));
    principal.confirmar();

    auto balcao = terminal(*caixa1);  // the terminal's own program holds the row
    // Left uncommitted, this update keeps the row locked in the terminal's database while the run
    // tries to write it.
    db::Consulta(*balcao, QStringLiteral("update c000025 set ESTOQUE = 1 where CODIGO = '000001'")).executar();
    ResultadoCaixas r = atualizarCaixas(principal, acesso);
    ASSERT_EQ(r.pendentes.size(), 1);
    EXPECT_TRUE(r.pendentes[0].startsWith(QStringLiteral("Produto 000001 (terminal 127.0.0.1)")));
    // The failed row stays owed: C01 is still 0, while SITUACAO has moved from 0 to 1.
    EXPECT_EQ(linhas(principal, "select MOVIMENTO, SITUACAO, C01 from c000058 where C01 = 0"), QStringLiteral("2|1|0"));
    balcao->confirmar();

    r = atualizarCaixas(principal, acesso);
    EXPECT_FALSE(r.falhou());
    EXPECT_EQ(noCaixa(*caixa1, "select PRECOVENDA from c000025"), QStringLiteral("2"));
    EXPECT_EQ(linhas(principal, "select count(*) from c000058 where C01 = 0"), QStringLiteral("0"));
}

TEST_F(Caixas, CargaGeralLevaOsProdutosDoPeriodoEMarcaAUltimaCarga) {
    const QDate hoje(2026, 3, 10);
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, ULTIMA_ALTERACAO) values "
                       "('000001', 'LEITE', '7891', 5.5, '2026-03-01 08:00')"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, ULTIMA_ALTERACAO) values "
                       "('000002', 'PAO', '7892', 1, '2026-03-10 18:30')"));  // the last day, late
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ULTIMA_ALTERACAO) values ('000003', 'FORA', '2026-02-28 23:00')"));
    principal.confirmar();

    // The products changed on 1 March, 10 March and 28 February, so 5 to 9 March matches none and
    // the load stamp stays null.
    ResultadoCaixas r = cargaGeralCaixas(principal, acesso, QDate(2026, 3, 5), QDate(2026, 3, 9), hoje);
    EXPECT_TRUE(r.semAlteracao);
    EXPECT_EQ(noCaixa(*caixa1, "select ULTIMA_CARGA from SC00000"), QString());

    // The end date covers its whole day: the change at 18:30 on 10 March is included, and the one
    // of 28 February still falls outside.
    r = cargaGeralCaixas(principal, acesso, QDate(2026, 3, 1), hoje, hoje);
    EXPECT_FALSE(r.semAlteracao);
    EXPECT_EQ(r.naoConectados.size(), 1);
    for (auto* cx : {caixa1.get(), caixa3.get()}) {
        EXPECT_EQ(noCaixa(*cx, "select CODIGO, PRECOVENDA from c000025 order by CODIGO"),
                  QStringLiteral("000001|5.5;000002|1"));
        EXPECT_EQ(noCaixa(*cx, "select cast(ULTIMA_CARGA as date) from SC00000"), QStringLiteral("2026-03-10"));
    }
    EXPECT_EQ(r.memo2.mid(0, 2), (QStringList{QStringLiteral("Incluindo Produto => 7891-LEITE"),
                                              QStringLiteral("Incluindo Produto => 7892-PAO")}));
    // The total counts products and not deliveries: two products sent to two terminals still give
    // 2.
    EXPECT_EQ(r.memo2.mid(r.memo2.size() - 4),
              (QStringList{QString(77, u'-'),
                           QStringLiteral("Quantidade de Produtos Alterados                        => 2"),
                           QStringLiteral("Última Carga de Produtos Efetuadas nos terminais => 10/03/2026"),
                           QString(77, u'-')}));
}

}  // namespace
