/*
 * Checks how products, clients and operators reach the sales terminals, first as fixed-width
 * records and then as whole loads. Changes to products and clients queue rows in c000058, which
 * has one mark column per terminal, and c000059 lists the terminals with their folders. An
 * incremental load sends what a terminal's column still lacks and marks it; a full load sends the
 * current data and empties the queue once the enabled terminals have taken it. The last test
 * writes straight into a terminal's database instead of a file. The fixture's changes must be
 * committed on principal before a load is run.
 */
#include "produtos_troca/carga_pdv.h"

#include "core/formatos.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;
using core::Moeda;

TEST(RegistrosCarga, ProdutoClienteOperadorPosicaoPorPosicao) {
    ProdutoCarga p;
    p.CODIGO = QStringLiteral("123");
    // The 13 characters before the filler leave room for 47 of the 60 X in a field of 60.
    p.PRODUTO = QStringLiteral("CAFÉ TORRADO ") + QString(60, u'X');  // cut to 60
    p.UNIDADE = QStringLiteral("KG");
    p.CST = QStringLiteral("60");
    p.ALIQUOTA = 7;
    p.CODBARRA = QStringLiteral("7891234567895");
    p.PRECOVENDA = Moeda::deDouble(123.5);
    // The first argument is the operation digit that follows the record name: 1 for an inclusion,
    // 2 for a change, 3 for a deletion. The code after it is padded to six digits, so 123 gives
    // 000123.
    const QString produto = registroProduto(1, p, p.PRECOVENDA);
    // The fields checked below add up to this: 17 + 60 + 5 + 12 + 3 + 5 + 13 + 12 + 20 = 147. A
    // change of one width moves the fields after it.
    EXPECT_EQ(produto.size(), 147);
    EXPECT_EQ(produto.left(17), QStringLiteral("PRODUTOS  1000123"));
    EXPECT_EQ(produto.mid(17, 60), QStringLiteral("CAF\u0090 TORRADO ") + QString(47, u'X'));  // the printers' É
    EXPECT_EQ(produto.mid(77, 5), QStringLiteral("KG   "));
    // Money takes 12 characters, right-aligned, with a decimal comma and four decimals.
    EXPECT_EQ(produto.mid(82, 12), QStringLiteral("    123,5000"));
    EXPECT_EQ(produto.mid(94, 3), QStringLiteral("060"));
    EXPECT_EQ(produto.mid(97, 5), QStringLiteral("07,00"));
    EXPECT_EQ(produto.mid(102, 13), QStringLiteral("7891234567895"));
    // Without a promotion the price is written as zero and the two ten-character dates as blanks,
    // so the record keeps its length.
    EXPECT_EQ(produto.mid(115, 12), QStringLiteral("      0,0000"));
    EXPECT_EQ(produto.mid(127), QString(20, u' '));
    p.DATA_PROMOCAO = QDate(2026, 3, 1);
    p.FIM_PROMOCAO = QDate(2026, 3, 31);
    p.PRECO_PROMOCAO = Moeda::deDouble(99.9);
    EXPECT_EQ(registroProduto(2, p, p.PRECOVENDA).mid(115),
              QStringLiteral("     99,900001/03/202631/03/2026"));
    // A deletion carries just the 17 characters of name, operation and code, with no padding up to
    // 147.
    EXPECT_EQ(registroExclusaoProduto(3, QStringLiteral("123")), QStringLiteral("PRODUTOS  3000123"));

    ClienteCarga c;
    c.CODIGO = QStringLiteral("000045");
    c.NOME = QStringLiteral("JOAO");
    c.SITUACAO = QStringLiteral("1");
    c.LIMITE = Moeda::deDouble(100);
    // The client record carries what is left of the limit, not the debt: 100 - 150.25 = -50.25.
    // The limit itself comes in the last 12 characters.
    c.emAberto = Moeda::deDouble(150.25);
    c.CPF = QStringLiteral("123.456.789-09");
    c.UF = QStringLiteral("AL");
    c.CODCONVENIO = QStringLiteral("7");
    const QString cliente = registroCliente(2, c);
    EXPECT_EQ(cliente.size(), 275);
    EXPECT_EQ(cliente.left(17), QStringLiteral("CLIENTES  2000045"));
    EXPECT_EQ(cliente.mid(77, 1), QStringLiteral("1"));
    EXPECT_EQ(cliente.mid(78, 12), QStringLiteral("    -50,2500"));  // more owed than the limit
    EXPECT_EQ(cliente.mid(90, 20), QStringLiteral("123.456.789-09      "));
    EXPECT_EQ(cliente.mid(255, 2), QStringLiteral("AL"));
    EXPECT_EQ(cliente.mid(257), QStringLiteral("000007    100,0000"));

    // The seller code V-12 keeps its digits alone, right-aligned in six places with blanks. The
    // parts are 10 for the name, 6 for the code, 15, 20, 1 and 6, together 58.
    const QString operador = registroOperador(
        {QStringLiteral("1"), QStringLiteral("CAIXA"), QStringLiteral("8F3A0B"), QStringLiteral("2"), QStringLiteral("V-12")});
    EXPECT_EQ(operador, QStringLiteral("OPERADOR  000001CAIXA          8F3A0B              2    12"));
    EXPECT_EQ(operador.size(), 58);

    // Date and time parts are written without leading zeros: 2019, 11, 5 and 2019, 1, 15 both give
    // 2019115, and 9:03:07 gives 937. Here the time part is what tells the two stamps apart.
    EXPECT_EQ(carimboCarga(QDateTime(QDate(2019, 11, 5), QTime(9, 3, 7))), QStringLiteral("CG2019115_937"));
    EXPECT_EQ(carimboCarga(QDateTime(QDate(2019, 1, 15), QTime(12, 30, 0))), QStringLiteral("CG2019115_12300"));
}

class CargaPdv : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Transactions are explicit: what sql() and terminal() do stays uncommitted until confirmar(),
    // and other connections do not see it before that.
    db::Conexao principal{db::Modo::Explicito};
    QTemporaryDir raiz;
    QString caixa7, caixa2;
    // A fixed moment makes the file names predictable, and it falls inside the promotion of
    // product 000001, which runs from 1 to 30 November 2019.
    const QDateTime momento{QDate(2019, 11, 5), QTime(9, 3, 7)};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        principal.abrir(banco.parametros());
        caixa7 = raiz.filePath(QStringLiteral("caixa7"));
        caixa2 = raiz.filePath(QStringLiteral("caixa2"));
        QDir().mkpath(caixa7);
        QDir().mkpath(caixa2);
        QDir().mkpath(raiz.filePath(QStringLiteral("programa")));
        // The operators already in the test database are removed, so a load holds exactly one
        // operator record.
        sql("delete from c000003");
        sql("insert into c000003 (CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR) values ('000001', 'CAIXA', '8F3A0B', 2, '000012')");
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, PRECO_PROMOCAO, "
            "DATA_PROMOCAO, FIM_PROMOCAO) values ('000001', 'ARROZ', 'UN', 10, '000', 18, '789', 8, "
            "'2019-11-01', '2019-11-30')");
        sql("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('000001', 'MARIA', 1, 100)");
        // SITUACAO 1 counts as owed and SITUACAO 2 does not, so the client has 100 - 30 = 70 left
        // and the 99 below must not show up.
        sql("insert into c000049 (CODIGO, CODCLIENTE, SITUACAO, VALOR_ATUAL) values ('000000001', '000001', 1, 30)");
        sql("insert into c000049 (CODIGO, CODCLIENTE, SITUACAO, VALOR_ATUAL) values ('000000002', '000001', 2, 99)");
        // Inserting and then deleting product 000002 leaves two queue rows, an inclusion and a
        // deletion, for a product that is gone. With product 000001 and the client the queue holds
        // four rows.
        sql("insert into c000025 (CODIGO, PRODUTO) values ('000002', 'SAI')");
        sql("delete from c000025 where CODIGO = '000002'");
        terminal("CAIXA7", caixa7, "SIM", "7");
        terminal("CAIXA2", caixa2, "SIM", "2");
        terminal("CAIXA9", raiz.filePath(QStringLiteral("nao_existe")), "SIM", "9");  // folder missing
        // It shares the folder of terminal 7 but is switched off, so it must not appear among the
        // terminals served.
        terminal("CAIXA5", caixa7, "NAO", "5");
        principal.confirmar();
    }
    void sql(const char* t) { db::Consulta(principal, QString::fromUtf8(t)).executar(); }
    // The cx value ties the terminal to its mark column in c000058: terminal 7 is tracked in C07,
    // terminal 2 in C02.
    void terminal(const char* host, const QString& pasta, const char* atualizar, const char* cx) {
        db::Consulta(principal, QStringLiteral("insert into c000059 (HOSTNAME, CAMINHO, ATUALIZAR, CX) values "
                                               "('%1', '%2', '%3', '%4')")
                                    .arg(QLatin1String(host), pasta, QLatin1String(atualizar), QLatin1String(cx)))
            .executar();
    }
    // A file that cannot be opened gives a marker text, which keeps a missing file distinct from
    // an empty one.
    QByteArray ler(const QString& pasta, const QString& nome) {
        QFile f(QDir(pasta).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    // Columns come back joined by | and rows by ;, so "0|1;1|4" is two rows of two columns.
    QString linhas(const char* consulta) { return teste::linhasConsulta(principal, QString::fromUtf8(consulta)); }
};

TEST_F(CargaPdv, ProcessarPorArquivoMarcaSoOQueLeu) {
    sql("update c000058 set C02 = 1");  // terminal 2 has everything already
    principal.confirmar();
    OpcoesCarga o;
    o.momento = momento;
    o.apagarMovimentacao = true;
    // a change queued while the file is being read is not in it
    bool durante = false;
    // The callback runs during the load, possibly several times; the flag limits the change to the
    // first call.
    const ResultadoCarga r = processarArquivos(principal, o, [&](int, int) {
        if (durante)
            return;
        durante = true;
        // The second connection commits the new price at once, outside the transaction of
        // principal. Terminal 7 must still get the price 10 that was read before.
        db::Conexao outra{db::Modo::AutoCommit};
        outra.abrir(banco.parametros());
        db::Consulta(outra, QStringLiteral("update c000025 set PRECOVENDA = 11 where CODIGO = '000001'")).executar();
    });
    EXPECT_EQ(r.carimbo, QStringLiteral("CG2019115_937"));
    // terminal 2 comes after 7 and gets only the change queued meanwhile
    EXPECT_EQ(r.atendidos, (QStringList{QStringLiteral("CAIXA7"), QStringLiteral("CAIXA2")}));
    ASSERT_EQ(r.falhas.size(), 1);  // the folder that cannot be opened
    EXPECT_TRUE(r.falhas[0].startsWith(QStringLiteral("CAIXA9")));
    EXPECT_EQ(ler(caixa7, QStringLiteral("CG2019115_937.001")), QByteArray("<ausente>"));
    // Lines end in CR LF. Splitting at LF leaves the CR on each record and an empty last piece, so
    // four records give five pieces and a product of 147 characters measures 148.
    const QList<QByteArray> l = ler(caixa7, QStringLiteral("CG2019115_937.cga")).split('\n');
    // product 1 as included, the client, the deletion of 2 (its inclusion gives
    // nothing, as it no longer exists), the operator
    ASSERT_EQ(l.size(), 5);
    EXPECT_TRUE(l[0].startsWith("PRODUTOS  1000001ARROZ"));
    EXPECT_EQ(l[0].size(), 148);
    EXPECT_EQ(l[0].mid(82, 12), QByteArray("     10,0000"));  // the sale price, not the promotion
    EXPECT_TRUE(l[1].startsWith("CLIENTES  1000001MARIA"));
    EXPECT_EQ(l[1].mid(78, 12), QByteArray("     70,0000"));
    EXPECT_EQ(l[1].size(), 276);
    EXPECT_EQ(l[2], QByteArray("PRODUTOS  3000002\r"));
    EXPECT_EQ(l[3], QByteArray("OPERADOR  000001CAIXA          8F3A0B              2000012\r"));
    const QByteArray caixa2Arquivo = ler(caixa2, QStringLiteral("CG2019115_937.cga"));
    EXPECT_TRUE(caixa2Arquivo.startsWith("PRODUTOS  2000001ARROZ")) << caixa2Arquivo.constData();
    // Two lines: the changed product and the operator, who goes along although operators are not
    // queued.
    EXPECT_EQ(caixa2Arquivo.count('\n'), 2);
    // the rows read are marked for terminal 7; the change queued meanwhile is not
    EXPECT_EQ(linhas("select C07, count(*) from c000058 group by C07"), QStringLiteral("0|1;1|4"));

    // a name already in a folder moves the stamp on; the old file stays as it was
    const ResultadoCarga r2 = processarArquivos(principal, o);
    EXPECT_EQ(r2.carimbo, QStringLiteral("CG2019115_938"));
    EXPECT_EQ(ler(caixa7, QStringLiteral("CG2019115_938.cga")).count('\n'), 2);  // the change and the operator
    EXPECT_EQ(ler(caixa2, QStringLiteral("CG2019115_938.cga")), QByteArray("<ausente>"));  // nothing pending: no file
}

TEST_F(CargaPdv, CargaGeralEsvaziaSoOQueTodosTomaram) {
    OpcoesCarga o;
    o.momento = momento;
    o.apagarMovimentacao = true;
    o.pastaPrograma = raiz.filePath(QStringLiteral("programa"));
    ResultadoCarga r = cargaGeral(principal, o);
    EXPECT_EQ(r.atendidos, (QStringList{QStringLiteral("CAIXA7"), QStringLiteral("CAIXA2")}));
    const QByteArray arquivo = ler(caixa7, QStringLiteral("CG2019115_937.cga"));
    EXPECT_EQ(arquivo, ler(caixa2, QStringLiteral("CG2019115_937.cga")));
    const QList<QByteArray> l = arquivo.split('\n');
    // Three records and the empty piece after the last line end. The deleted product 000002 leaves
    // no trace here, since a full load is built from the current data and not from the queue.
    ASSERT_EQ(l.size(), 4);
    EXPECT_TRUE(l[0].startsWith("PRODUTOS  2000001ARROZ"));
    EXPECT_EQ(l[0].mid(82, 12), QByteArray("      8,0000"));  // the promotion runs on 05/11/2019
    EXPECT_TRUE(l[1].startsWith("CLIENTES  2000001MARIA"));
    EXPECT_TRUE(l[2].startsWith("OPERADOR  000001"));
    EXPECT_TRUE(QDir(o.pastaPrograma).entryList(QDir::Files).isEmpty());
    // terminal 9 is marked but was not reached: its rows stay
    EXPECT_EQ(linhas("select count(*), min(C07), min(C02), max(C09) from c000058"), QStringLiteral("4|1|1|0"));

    // With terminal 9 switched off, the two reachable terminals are the whole set, so this load
    // may empty the queue.
    sql("update c000059 set ATUALIZAR = 'NAO' where CX = '9'");
    principal.confirmar();
    r = cargaGeral(principal, o);
    EXPECT_EQ(r.carimbo, QStringLiteral("CG2019115_938"));
    EXPECT_EQ(linhas("select count(*) from c000058"), QStringLiteral("0"));
}

TEST_F(CargaPdv, SemTerminaisNadaSeEscreve) {
    sql("delete from c000059");
    principal.confirmar();
    OpcoesCarga o;
    o.momento = momento;
    o.pastaPrograma = raiz.filePath(QStringLiteral("programa"));
    EXPECT_TRUE(processarArquivos(principal, o).semTerminais);
    EXPECT_TRUE(cargaGeral(principal, o).semTerminais);
    EXPECT_TRUE(QDir(o.pastaPrograma).entryList(QDir::Files).isEmpty());
}

TEST_F(CargaPdv, DiretoContaEListaOQueFalhou) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    // A second database plays the terminal; it is reached over TCP through the local server,
    // unlike principal.
    teste::BancoTeste caixa(QDir::tempPath());
    db::Parametros p = caixa.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao t{db::Modo::Explicito};
        t.abrir(p);
        // the terminal program refuses this client
        t.executar(QStringLiteral("alter table c000007 add constraint CK_NOME check (NOME <> 'MARIA')"));
        t.confirmar();
    }
    // Terminal 7 alone stays enabled. Its HOSTNAME becomes the server's address, because the
    // direct load connects to it and starts failure texts with it.
    sql("update c000059 set ATUALIZAR = 'NAO' where CX <> '7'");
    sql("update c000059 set HOSTNAME = '127.0.0.1' where CX = '7'");
    // The doubled quote is SQL for one apostrophe. The name must reach the terminal as ARROZ
    // DAGUA, with the apostrophe dropped.
    sql("update c000025 set PRODUTO = 'ARROZ D''AGUA' where CODIGO = '000001'");
    principal.confirmar();
    AcessoTerminal a;
    a.usuario = QStringLiteral("SYSDBA");
    a.senha = teste::senhaServidor();
    a.pausa = std::chrono::milliseconds(10);
    OpcoesCarga o;
    o.apagarMovimentacao = true;
    const ResultadoCarga r = processarDireto(principal, a, caixa.arquivo(), o);
    // One refused record is enough for the terminal not to count as served.
    EXPECT_TRUE(r.atendidos.isEmpty());
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_TRUE(r.falhas[0].startsWith(QStringLiteral("127.0.0.1: cliente 000001"))) << r.falhas[0].toStdString();
    {
        db::Conexao t{db::Modo::Explicito};
        t.abrir(p);
        // The refused client does not undo the product, which arrives with the sale price 10 and
        // the promotion dates.
        EXPECT_EQ(teste::linhasConsulta(t, QStringLiteral("select CODIGO, PRODUTO, PRECOVENDA, DATA_PROMOCAO from c000025")),
                  QStringLiteral("000001|ARROZ DAGUA|10|2019-11-01T00:00:00.000"));
    }
    // the client stays owed to the terminal, the rest is marked
    EXPECT_EQ(linhas("select TIPOREGISTRO, min(C07) from c000058 group by TIPOREGISTRO"), QStringLiteral("1|1;4|0"));
}

}  // namespace
