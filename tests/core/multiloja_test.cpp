/*
 * Runs core::replicar against three store databases, with the program's main connection on the
 * first store. The fixture copies one test database into a temporary application directory, has
 * core::gravarLoja add two more stores, and fills an EstadoMultiloja whose lists share the store
 * index. A test then puts rows in place, wraps one in a TOperacao and calls replicar with one flag
 * per store. What arrived is read back through separate connections, so a row has to be committed
 * before it can be seen there. Afterwards the main connection must be back on the first store.
 */
#include "core/inicializacao.h"
#include "core/lojas.h"
#include "core/modulo.h"
#include "core/multiloja.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The position here is the store index used throughout: it matches estado.rgmultiloja and the
// flags given to replicar. Index 0 is the current store.
const QStringList kCnpjs = {QStringLiteral("11.222.333/0001-81"), QStringLiteral("11.444.777/0001-61"),
                            QStringLiteral("45.723.174/0001-10")};

// Three stores made by the company screen's save, the program working on the first.
class Multiloja : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the directory outlives the members below that may
    // still use files in it.
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    // Stands in for the user: answers are taken from respostas, and the dialogs shown are recorded
    // in chamadas.
    teste::RoteiroInstalado dialogos;
    core::EstadoMultiloja estado;

    // An ASSERT that fails here ends SetUp, and gtest then skips the test body.
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        const QString bd = pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD"));
        QDir().mkpath(bd);
        QDir(pasta.path()).mkpath(QStringLiteral("ini"));
        // All three files are copies of the same test database, so they start with the same
        // tables.
        for (const char* nome : {"BASE.fdb", "BASEREF.fdb", "RELATORIO.fdb"})
            ASSERT_TRUE(QFile::copy(banco.arquivo(), bd + QLatin1Char('/') + QString::fromLatin1(nome)));
        QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
        ASSERT_TRUE(com.open(QIODevice::WriteOnly));
        com.write("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\nloc-001 C:\\Ombrisa\\Server\\BD\\RELATORIO.fdb\r\n");
        // Closing puts the two entries on disk before the module is created.
        com.close();
        core::definirModulo(core::criarModulo());
        // An update changes nothing unless the row exists, so store 000001 has to come with the
        // copied database. It receives the CNPJ at index 0.
        db::Consulta(m().Conexao, QStringLiteral("update c000004 set CNPJ = :C, FILIAL = 'PRIMEIRA' where CODIGO = '000001'"))
            .param(QStringLiteral("C"), kCnpjs[0])
            .executar();
        m().Conexao.confirmar();
        const QStringList nomes{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA"), QStringLiteral("TERCEIRA")};
        // Starts at 1 because store 0 is the row updated above.
        for (int i = 1; i < 3; ++i) {
            // Goes back to the server's database before each registration, whatever file the
            // connection was on.
            core::abrirBancoPrincipal(m(), core::kArquivoServidor);
            core::GravacaoLoja g;
            g.nova = true;
            g.loja = core::novaLoja(m().econexao2);
            g.loja[QStringLiteral("FILIAL")] = nomes[i];
            g.loja[QStringLiteral("CNPJ")] = kCnpjs[i];
            core::gravarLoja(m(), g);
        }
        estado.multiloja = true;
        estado.rgmultiloja = nomes;
        estado.multiloja_cnpjs = kCnpjs;
        estado.MultilojaIndexAtual = 0;
        // The open file has to agree with MultilojaIndexAtual = 0, and naLojaAtual checks for this
        // same file after a replication.
        core::abrirBancoPrincipal(m(), core::arquivoBancoLoja(kCnpjs[0]));
    }
    // Runs before the fixture's members are destroyed, so the module is let go while the directory
    // still exists.
    void TearDown() override { core::definirModulo(nullptr); }

    core::Tfrmmodulo& m() { return core::frmmodulo(); }
    // Gives the path in the program's own form; code that touches the real file has to pass it
    // through platform::mapearCaminho first.
    QString arquivoLoja(int i) const { return core::arquivoBancoLoja(kCnpjs[i]); }

    // Reads through a new connection, so it sees what was committed to that store's file and not
    // work pending on the main connection. The marker <nenhum> tells a missing row from one with
    // an empty PRODUTO.
    QString produtoNaLoja(int i, const QString& codigo) {
        db::Parametros p = banco.parametros();
        p.arquivo = platform::mapearCaminho(arquivoLoja(i));
        db::Conexao c(db::Modo::Explicito);
        c.abrir(p);
        db::Consulta q(c, QStringLiteral("select PRODUTO from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        return q.proxima() ? q.texto(QStringLiteral("PRODUTO")) : QStringLiteral("<nenhum>");
    }
    // AutoCommit makes the statement final at once, which both the schema changes and the rows
    // need to be visible to replicar's connection.
    void gravarNaLoja(int i, const QString& sql) {
        db::Parametros p = banco.parametros();
        p.arquivo = platform::mapearCaminho(arquivoLoja(i));
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(p);
        c.executar(sql);
    }
    // Builds the operation from the row as it stands in the current store, so that row must be
    // there before the call. Changes and deletions also carry the key, for example aux1 = CODIGO
    // and aux2 = 000051, to find the row in another store; the insertions here pass comChave as
    // false.
    core::TOperacao operacao(core::Ttipoop tipo, const QString& codigo, bool comChave = true) {
        core::TOperacao op;
        op.TQr = core::lerRegistroReplicado(m().Conexao, QStringLiteral("c000025"), QStringLiteral("CODIGO"), codigo);
        op.TQr.tabela = QStringLiteral("c000025");
        op.TOp = tipo;
        if (comChave) {
            op.aux1 = QStringLiteral("CODIGO");
            op.aux2 = codigo;
        }
        return op;
    }
    // The file name is the first CNPJ reduced to its digits: 11.222.333/0001-81 gives
    // 11222333000181.fdb.
    bool naLojaAtual() { return m().Conexao.parametros().arquivo.endsWith(QStringLiteral("11222333000181.fdb")); }
};

// The caller has already saved the row in the current store. That store still counts among the
// three processed, but its row stays as it was, and no dialog appears.
TEST_F(Multiloja, InclusaoVaiParaAsOutrasSemPerguntaEAtualDeixaComoOChamadorGravou) {
    db::Consulta(m().Conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA) values ('000050', 'NOVO', 3)"))
        .executar();
    m().Conexao.confirmar();
    const auto r = core::replicar(m(), estado, {operacao(core::tdtinserir, QStringLiteral("000050"), false)},
                                  {true, true, true});
    EXPECT_FALSE(r.erro);
    EXPECT_EQ(r.lojasProcessadas, 3);
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_EQ(produtoNaLoja(1, QStringLiteral("000050")), QStringLiteral("NOVO"));
    EXPECT_EQ(produtoNaLoja(2, QStringLiteral("000050")), QStringLiteral("NOVO"));
    EXPECT_EQ(produtoNaLoja(0, QStringLiteral("000050")), QStringLiteral("NOVO"));
    EXPECT_TRUE(naLojaAtual());
    EXPECT_EQ(core::mensagemReplicacao(r), QStringLiteral("Procedimento concluído com sucesso!"));
}

// The second store lacks the row, so one question is asked and a yes turns the change into an
// insertion. The third has it under an old name and is overwritten without asking.
TEST_F(Multiloja, AlteracaoPerguntaPelaLojaQueNaoTemECopiaPorNomeDeColuna) {
    db::Consulta(m().Conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000051', 'ALTERADO', 'UN')"))
        .executar();
    m().Conexao.confirmar();
    gravarNaLoja(2, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000051', 'ANTIGO')"));
    // the third store lacks a column the current one has, and keeps its own order of columns (an
    // older database, without the checkout terminals' change queue that reads the column)
    gravarNaLoja(2, QStringLiteral("drop trigger C000025_FILA_PDV"));
    // Dropping and adding the column again moves it to the end of the table, so a copy made by
    // position would put values in the wrong columns.
    gravarNaLoja(2, QStringLiteral("alter table c000025 drop UNIDADE"));
    gravarNaLoja(2, QStringLiteral("alter table c000025 add UNIDADE varchar(2)"));
    // Not added back, so replicar has to skip this column and report it in r.ausentes.
    gravarNaLoja(2, QStringLiteral("alter table c000025 drop LOCALICAZAO"));
    dialogos->respostas = {true};
    const auto r = core::replicar(m(), estado, {operacao(core::tdteditar, QStringLiteral("000051"))}, {true, true, true});
    EXPECT_FALSE(r.erro);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    // Messages number the stores from 1, so index 1 appears as loja 2.
    EXPECT_EQ(dialogos->chamadas[0].texto,
              QStringLiteral("Não existe esse registro na loja 2 - SEGUNDA, Deseja realizar uma inclusão?"));
    EXPECT_EQ(produtoNaLoja(1, QStringLiteral("000051")), QStringLiteral("ALTERADO"));
    EXPECT_EQ(produtoNaLoja(2, QStringLiteral("000051")), QStringLiteral("ALTERADO"));
    db::Parametros p = banco.parametros();
    p.arquivo = platform::mapearCaminho(arquivoLoja(2));
    db::Conexao c(db::Modo::Explicito);
    c.abrir(p);
    db::Consulta q(c, QStringLiteral("select UNIDADE from c000025 where CODIGO = '000051'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("UNIDADE")), QStringLiteral("UN"));
    EXPECT_EQ(r.ausentes, QStringList{QStringLiteral("loja 3 - TERCEIRA: LOCALICAZAO")});
    EXPECT_TRUE(core::mensagemReplicacao(r).contains(QStringLiteral("loja 3 - TERCEIRA: LOCALICAZAO")));
}

// A deletion leaves an unmarked store alone even when it is the current one. A read operation
// carries no row and just collects the CNPJs of the marked stores in estado.
TEST_F(Multiloja, ExclusaoSoNasMarcadasLeituraSoJuntaCnpjs) {
    for (int i = 0; i < 3; ++i)
        gravarNaLoja(i, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000052', 'SAI')"));
    const auto op = operacao(core::tdtexcluir, QStringLiteral("000052"));
    auto r = core::replicar(m(), estado, {op}, {false, true, true});
    EXPECT_EQ(produtoNaLoja(0, QStringLiteral("000052")), QStringLiteral("SAI"));
    EXPECT_EQ(produtoNaLoja(1, QStringLiteral("000052")), QStringLiteral("<nenhum>"));
    EXPECT_EQ(produtoNaLoja(2, QStringLiteral("000052")), QStringLiteral("<nenhum>"));
    EXPECT_TRUE(naLojaAtual());

    core::TOperacao ler;
    ler.TOp = core::tdtler;
    r = core::replicar(m(), estado, {ler}, {false, false, false});
    EXPECT_EQ(r.lojasProcessadas, 0);
    EXPECT_TRUE(estado.multiloja_cnpjs_sel.isEmpty());
    r = core::replicar(m(), estado, {ler}, {true, false, true});
    EXPECT_EQ(estado.multiloja_cnpjs_sel, (QStringList{kCnpjs[0], kCnpjs[2]}));
}

// Stores are handled in order, so a failure at the third leaves the second already changed:
// nothing done there is undone, and lojasProcessadas stays at 2.
TEST_F(Multiloja, LojaQueNaoAbreParaAReplicacaoEVoltaParaAAtual) {
    db::Consulta(m().Conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000053', 'PARCIAL')"))
        .executar();
    m().Conexao.confirmar();
    ASSERT_TRUE(QFile::remove(platform::mapearCaminho(arquivoLoja(2))));
    const auto r = core::replicar(m(), estado, {operacao(core::tdtinserir, QStringLiteral("000053"), false)},
                                  {true, true, true});
    ASSERT_TRUE(r.erro);
    EXPECT_TRUE(r.erro->contains(QStringLiteral("Banco de dados não encontrado")));
    EXPECT_EQ(r.lojasProcessadas, 2);
    EXPECT_EQ(produtoNaLoja(1, QStringLiteral("000053")), QStringLiteral("PARCIAL"));
    EXPECT_TRUE(naLojaAtual());
    // After the error both of the module's connections must point at the same file again.
    EXPECT_EQ(m().Conexao.parametros().arquivo, m().econexao2.parametros().arquivo);
}

}  // namespace
