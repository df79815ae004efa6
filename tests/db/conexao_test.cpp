#include "db/banco.h"
#include "db/conexao.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Conexoes : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao principal{db::Modo::Explicito};
    db::Conexao automatica{db::Modo::AutoCommit};

    void SetUp() override {
        principal.abrir(banco.parametros());
        automatica.abrir(banco.parametros());
        automatica.executar(QStringLiteral("create table T (ID integer not null primary key, NOME varchar(40), "
                                           "VALOR double precision, DIA date, MOMENTO timestamp, "
                                           "MEMO blob sub_type text, DADOS blob sub_type binary)"));
        principal.confirmar();  // a new transaction sees the new table
    }

    int contar(db::Conexao& c) {
        db::Consulta q(c, QStringLiteral("select count(*) as N from T"));
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }

    void inserir(db::Conexao& c, int id, const QString& nome) {
        db::Consulta q(c, QStringLiteral("insert into T (ID, NOME) values (:id, :nome)"));
        q.param(QStringLiteral("id"), id).param(QStringLiteral("nome"), nome).executar();
    }
};

TEST_F(Conexoes, PrincipalSoApareceDepoisDoCommitESomeNoRollback) {
    inserir(principal, 1, QStringLiteral("um"));
    EXPECT_EQ(contar(automatica), 0);
    principal.confirmar();
    EXPECT_TRUE(principal.emTransacao());
    EXPECT_EQ(contar(automatica), 1);

    inserir(principal, 2, QStringLiteral("dois"));
    principal.desfazer();
    EXPECT_TRUE(principal.emTransacao());
    EXPECT_EQ(contar(automatica), 1);
    EXPECT_EQ(contar(principal), 1);
}

TEST_F(Conexoes, AutoCommitApareceNaOutraNaHora) {
    inserir(automatica, 7, QStringLiteral("sete"));
    EXPECT_EQ(contar(principal), 1);  // read committed: no new transaction needed
}

TEST_F(Conexoes, TextoComAcentosEBlobsVoltamIguais) {
    QByteArray binario;
    for (int i = 0; i < 70000; ++i)
        binario.append(static_cast<char>(i % 256));
    const QString memo = QStringLiteral("São João\nAção ") + QString(40000, QChar(0x00E7));
    const QDateTime momento(QDate(2026, 12, 16), QTime(13, 45, 7, 120));
    db::Consulta q(principal, QStringLiteral("insert into T (ID, NOME, VALOR, DIA, MOMENTO, MEMO, DADOS) values "
                                             "(:id, :nome, :valor, :dia, :momento, :memo, :dados)"));
    q.param(QStringLiteral("id"), 1)
        .param(QStringLiteral("nome"), QStringLiteral("Ação"))
        .param(QStringLiteral("valor"), 1234.5678)
        .param(QStringLiteral("dia"), QDate(2024, 2, 29))
        .param(QStringLiteral("momento"), momento)
        .param(QStringLiteral("memo"), memo)
        .param(QStringLiteral("dados"), binario)
        .executar();
    principal.confirmar();

    db::Consulta l(automatica, QStringLiteral("select NOME, VALOR, DIA, MOMENTO, MEMO, DADOS from T where ID = :id"));
    l.param(QStringLiteral("id"), 1);
    ASSERT_TRUE(l.proxima());
    EXPECT_EQ(l.texto(QStringLiteral("nome")), QStringLiteral("Ação"));
    EXPECT_DOUBLE_EQ(l.real(QStringLiteral("VALOR")), 1234.5678);
    EXPECT_EQ(l.data(QStringLiteral("DIA")), QDate(2024, 2, 29));
    EXPECT_EQ(l.dataHora(QStringLiteral("MOMENTO")), momento);
    EXPECT_EQ(l.texto(QStringLiteral("MEMO")), memo);
    EXPECT_EQ(l.binario(QStringLiteral("DADOS")), binario);
    EXPECT_FALSE(l.proxima());
}

TEST_F(Conexoes, NuloEParametroRepetido) {
    db::Consulta q(principal, QStringLiteral("insert into T (ID, NOME, VALOR) values (:id, :nome, :id * 2)"));
    q.param(QStringLiteral("id"), 3).param(QStringLiteral("nome"), QVariant()).executar();
    db::Consulta l(principal, QStringLiteral("select NOME, VALOR from T where NOME is null and ID = :id"));
    l.param(QStringLiteral("ID"), 3);
    ASSERT_TRUE(l.proxima());
    EXPECT_TRUE(l.ehNulo(QStringLiteral("NOME")));
    EXPECT_EQ(l.inteiro(QStringLiteral("VALOR")), 6);
}

TEST_F(Conexoes, ValorDigitadoNuncaMudaOComando) {
    inserir(principal, 1, QStringLiteral("x'; delete from T; --"));
    db::Consulta q(principal, QStringLiteral("select ID from T where NOME = :nome"));
    q.param(QStringLiteral("nome"), QStringLiteral("x'; delete from T; --"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("ID")), 1);
}

TEST_F(Conexoes, ErrosTrazemOCodigoETexto) {
    inserir(principal, 1, QStringLiteral("a"));
    try {
        inserir(principal, 1, QStringLiteral("b"));
        FAIL() << "duplicate key accepted";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehChaveDuplicada());
        EXPECT_FALSE(e.ehConflitoDeBloqueio());
    }
    db::Consulta q(principal, QStringLiteral("select X from NAO_EXISTE"));
    EXPECT_THROW(q.proxima(), db::Erro);
    db::Consulta semValor(principal, QStringLiteral("select ID from T where ID = :id"));
    EXPECT_THROW(semValor.proxima(), db::Erro);
}

class Bloqueio : public Conexoes {
protected:
    db::Conexao outra{db::Modo::Explicito};
    void SetUp() override {
        Conexoes::SetUp();
        inserir(automatica, 1, QStringLiteral("original"));
        outra.abrir(banco.parametros());
        principal.confirmar();
        db::Consulta u(outra, QStringLiteral("update T set NOME = 'da outra' where ID = 1"));
        u.executar();  // uncommitted
    }
    void alterar() {
        db::Consulta u(principal, QStringLiteral("update T set NOME = 'da principal' where ID = 1"));
        u.executar();
    }
};

TEST_F(Bloqueio, FalhaNaHoraComConflito) {
    const auto inicio = std::chrono::steady_clock::now();
    try {
        alterar();
        FAIL() << "no conflict";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehConflitoDeBloqueio()) << e.texto().toStdString();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1s);
}

TEST_F(Bloqueio, RepeteAteAOutraConfirmar) {
    std::thread t([&] {
        std::this_thread::sleep_for(300ms);
        outra.confirmar();
    });
    EXPECT_NO_THROW(db::repetirEmConflito(principal, [&] { alterar(); }));
    t.join();
    principal.confirmar();
    db::Consulta q(automatica, QStringLiteral("select NOME from T where ID = 1"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("NOME")), QStringLiteral("da principal"));
}

TEST_F(Bloqueio, DesisteComOErroDoConflito) {
    try {
        db::repetirEmConflito(principal, [&] { alterar(); }, 300ms);
        FAIL() << "no conflict";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehConflitoDeBloqueio());
    }
    EXPECT_TRUE(principal.emTransacao());
}

TEST(Script, DivideComandosRespeitandoTextosComentariosETerminador) {
    const QStringList c = db::dividirScript(QStringLiteral(
        "-- a comment; with a semicolon\n"
        "create table A (X varchar(10) default ';');\n"
        "/* block; */ insert into A values ('it''s; fine');\n"
        "SET TERM ^ ;\n"
        "create trigger TA for A before insert as begin new.X = 'a'; end^\n"
        "SET TERM ; ^\n"
        "insert into A values ('b');"));
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0], QStringLiteral("create table A (X varchar(10) default ';')"));
    EXPECT_EQ(c[1], QStringLiteral("insert into A values ('it''s; fine')"));
    EXPECT_TRUE(c[2].startsWith(QStringLiteral("create trigger TA")));
    EXPECT_TRUE(c[2].endsWith(QStringLiteral("end")));
    EXPECT_EQ(c[3], QStringLiteral("insert into A values ('b')"));
}

TEST_F(Conexoes, BackupERestauracaoPeloServico) {
    inserir(automatica, 9, QStringLiteral("nove"));
    const QString arquivoBackup = banco.pasta() + QStringLiteral("/copia.fbk");
    db::backup(banco.parametros(), arquivoBackup);
    ASSERT_TRUE(QFile::exists(arquivoBackup));
    db::Parametros destino = banco.parametros();
    destino.arquivo = banco.pasta() + QStringLiteral("/restaurado.fdb");
    db::restaurar(arquivoBackup, destino);
    db::Conexao c;
    c.abrir(destino);
    EXPECT_EQ(contar(c), 1);
}

// The copy streams through this process: beside the databases nothing is
// left, on this machine or through a server.
TEST_F(Conexoes, CopiaDeBancoSemArquivoDeBackupERemocaoPeloMotor) {
    inserir(automatica, 9, QStringLiteral("nove"));
    std::vector<db::Parametros> origens{banco.parametros()};
    if (teste::garantirServidorFirebird()) {
        db::Parametros servidor = banco.parametros();
        servidor.host = QStringLiteral("127.0.0.1");
        servidor.senha = teste::senhaServidor();
        origens.push_back(servidor);
    }
    for (const db::Parametros& origem : origens) {
        principal.fechar();
        automatica.fechar();
        db::Parametros destino = origem;
        destino.arquivo = banco.pasta() + QStringLiteral("/copia.fdb");
        db::copiarBanco(origem, destino);
        EXPECT_EQ(QDir(banco.pasta()).entryList(QDir::Files, QDir::Name),
                  (QStringList{QFileInfo(banco.arquivo()).fileName(), QStringLiteral("copia.fdb")}))
            << origem.host.toStdString();
        {
            db::Conexao c;
            c.abrir(destino);
            EXPECT_EQ(contar(c), 1);
            // an existing database is never overwritten, nor removed while in use
            EXPECT_THROW(db::copiarBanco(origem, destino), db::Erro);
            EXPECT_THROW(db::apagarBanco(destino), db::Erro);
            EXPECT_EQ(contar(c), 1);
        }
        db::apagarBanco(destino);
        EXPECT_FALSE(QFile::exists(destino.arquivo));
    }
}

TEST_F(Conexoes, DoisProcessosAbremOMesmoArquivo) {
    QProcess p;
    p.start(QStringLiteral(ABRIR_BANCO),
            {QString::fromLocal8Bit(qgetenv("FIREBIRD")), banco.arquivo()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "1");
    EXPECT_EQ(contar(principal), 0);
}

}  // namespace
