#include "db/banco.h"
#include "db/conexao.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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

// One statement run for many rows keeps its message while the values keep
// their shapes and builds it again when one changes (a null, a wider text,
// another type); by name and by position alike.
TEST_F(Conexoes, MesmoComandoParaMuitasLinhasComValoresQueMudamDeForma) {
    db::Consulta q(principal, QStringLiteral("insert into T (ID, NOME, VALOR, DIA) values (:id, :nome, :valor, :dia)"));
    const QString longo(40, QLatin1Char('x'));
    const struct {
        int id;
        QVariant nome, valor, dia;
    } linhas[] = {
        {1, QStringLiteral("A"), 1.5, QDate(2026, 1, 2)},
        {2, QStringLiteral("ÇÃO"), QVariant(), QDate(2026, 1, 3)},
        {3, QVariant(), QVariant::fromValue(core::Moeda::deCentavos(1234)), QVariant()},
        {4, longo, 7, QDate(2026, 1, 5)},
        {5, QStringLiteral("B"), QStringLiteral("2.25"), QDateTime(QDate(2026, 1, 6), QTime(10, 0))},
    };
    for (const auto& l : linhas) {
        if (l.id % 2)
            q.param(0, l.id).param(1, l.nome).param(2, l.valor).param(3, l.dia);
        else
            q.param(QStringLiteral("ID"), l.id).param(QStringLiteral("nome"), l.nome).param(QStringLiteral("valor"), l.valor)
                .param(QStringLiteral("dia"), l.dia);
        q.executar();
    }
    EXPECT_THROW(q.param(4, 1), db::Erro);
    db::Consulta l(principal, QStringLiteral("select ID, NOME, VALOR, DIA from T order by ID"));
    for (const auto& e : linhas) {
        ASSERT_TRUE(l.proxima());
        EXPECT_EQ(l.inteiro(QStringLiteral("ID")), e.id);
        EXPECT_EQ(l.valor(QStringLiteral("NOME")), e.nome) << e.id;
        const QVariant v = e.valor.metaType() == QMetaType::fromType<core::Moeda>()
                               ? QVariant(12.34)
                               : (e.valor.isNull() ? QVariant() : QVariant(e.valor.toDouble()));
        EXPECT_EQ(l.valor(QStringLiteral("VALOR")), v) << e.id;
        EXPECT_EQ(l.data(QStringLiteral("DIA")), e.dia.isNull() ? QDate() : e.dia.toDate()) << e.id;
    }
    // a value missing on the first run is still refused
    db::Consulta sem(principal, QStringLiteral("insert into T (ID, NOME) values (:id, :nome)"));
    sem.param(0, 9);
    EXPECT_THROW(sem.executar(), db::Erro);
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

// Money travels as the exact decimal: a DOUBLE column gets its nearest double
// and reads back rounded to four decimals; NUMERIC keeps it and sums exactly.
TEST_F(Conexoes, MoedaGravadaELidaSemArtefatosBinarios) {
    automatica.executar(QStringLiteral("create table M (ID integer, VALOR double precision, EXATO numeric(18,4))"));
    principal.confirmar();
    for (int i = 1; i <= 10; ++i) {
        db::Consulta q(principal, QStringLiteral("insert into M (ID, VALOR, EXATO) values (:I, :V, :V)"));
        q.param(QStringLiteral("I"), i).param(QStringLiteral("V"), core::Moeda::deDouble(0.1)).executar();
    }
    db::Consulta q(principal, QStringLiteral("select sum(VALOR) as BRUTA, cast(sum(cast(VALOR as numeric(18,4))) "
                                             "as numeric(18,4)) as SOMA, sum(EXATO) as EXATA, min(VALOR) as UM from M"));
    ASSERT_TRUE(q.proxima());
    EXPECT_NE(q.real(QStringLiteral("BRUTA")), 1.0);  // the engine's own double sum drifts
    EXPECT_EQ(q.moeda(QStringLiteral("SOMA")), core::Moeda::deDouble(1));
    EXPECT_EQ(q.moeda(QStringLiteral("EXATA")).dm, 10000);
    EXPECT_EQ(q.moeda(QStringLiteral("UM")).dm, 1000);
    EXPECT_EQ(q.moeda(QStringLiteral("BRUTA")).dm, 10000);  // rounded to four decimals on read
    q.fechar();
    db::Consulta nulo(principal, QStringLiteral("select cast(null as double precision) as N from rdb$database"));
    ASSERT_TRUE(nulo.proxima());
    EXPECT_TRUE(nulo.moeda(QStringLiteral("N")).ehZero());
}

// Too long for the column: refused before the statement, naming the field,
// counting characters as the column does (not UTF-16 units, not bytes).
TEST_F(Conexoes, TextoMaiorQueAColunaRecusadoAntesDoComando) {
    automatica.executar(QStringLiteral("create table L (ID integer, NOME varchar(5), CURTO varchar(32000) character set none)"));
    principal.confirmar();
    auto inserirL = [&](const QString& nome, const QVariant& curto = QVariant()) {
        db::Consulta q(principal, QStringLiteral("insert into L (ID, NOME, CURTO) values (1, :NOME, :CURTO)"));
        q.param(QStringLiteral("NOME"), nome).param(QStringLiteral("CURTO"), curto).executar();
    };
    EXPECT_NO_THROW(inserirL(QStringLiteral("😀😀😀😀😀")));  // five characters, ten UTF-16 units
    EXPECT_NO_THROW(inserirL(QStringLiteral("ÇÃOÉÍ")));
    for (const QString& longo : {QStringLiteral("ABCDEF"), QStringLiteral("straß").toUpper()}) {
        try {
            inserirL(longo);
            ADD_FAILURE() << longo.toStdString();
        } catch (const db::Erro& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("O campo NOME aceita no máximo 5 caracteres (informados: 6)."));
        }
    }
    // 65,540 bytes: their length in 16 bits would be 4
    EXPECT_THROW(inserirL(QStringLiteral("A"), QByteArray(65540, 'x')), db::Erro);
    db::Consulta q(principal, QStringLiteral("select count(*) as N, max(char_length(CURTO)) as C from L"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 2);
    EXPECT_TRUE(q.ehNulo(QStringLiteral("C")));
}

// What the user reads is Portuguese without the statement; the log gets both.
TEST_F(Conexoes, ErroDoBancoEmPortuguesComOComandoSoNoRegistro) {
    QStringList registro;
    db::definirRegistroDeErros([&](const QString& t) { registro << t; });
    inserir(principal, 1, QStringLiteral("a"));
    try {
        inserir(principal, 1, QStringLiteral("b"));
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const db::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Já existe um registro com este código."));
        EXPECT_FALSE(e.texto().contains(QStringLiteral("insert")));
        EXPECT_TRUE(e.detalhe().contains(QStringLiteral("insert into T")));
    }
    db::definirRegistroDeErros({});
    ASSERT_EQ(registro.size(), 1);
    EXPECT_TRUE(registro[0].contains(QStringLiteral("insert into T")));
    EXPECT_TRUE(registro[0].contains(QStringLiteral("PRIMARY or UNIQUE KEY")));
}

TEST_F(Conexoes, RepeticaoPedeTransacaoPermanenteEUmNivelSo) {
    EXPECT_THROW(db::repetirEmConflito(automatica, [&] { inserir(automatica, 1, QStringLiteral("a")); }), db::Erro);
    EXPECT_EQ(contar(automatica), 0);  // refused before anything ran
    EXPECT_THROW(db::repetirEmConflito(principal, [&] { db::repetirEmConflito(principal, [] {}); }), db::Erro);
    // the posting's own error survives a savepoint that can no longer be rolled back to
    try {
        db::repetirEmConflito(principal, [&] {
            principal.executar(QStringLiteral("RELEASE SAVEPOINT SP_REPETIR ONLY"));
            inserir(principal, 1, QStringLiteral("a"));
            inserir(principal, 1, QStringLiteral("b"));
        });
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehChaveDuplicada()) << e.detalhe().toStdString();
    }
}

// A standing transaction that cannot start again after a commit: later
// statements must fail, not run committed one by one outside any posting.
TEST_F(Conexoes, TransacaoQueNaoReiniciaQuebraAConexao) {
    automatica.executar(QStringLiteral("create exception E_INICIO 'sem transação'"));
    automatica.executar(QStringLiteral(
        "create trigger T_INICIO on transaction start as begin "
        "if (rdb$get_context('USER_SESSION', 'QUEBRAR') = '1') then begin "
        "rdb$set_context('USER_SESSION', 'QUEBRAR', '2'); exception E_INICIO; end end"));
    principal.abrir(banco.parametros());  // database triggers are read at attachment
    db::Consulta(principal, QStringLiteral("select rdb$set_context('USER_SESSION', 'QUEBRAR', '1') as R "
                                           "from rdb$database"))
        .proxima();
    EXPECT_THROW(principal.confirmar(), db::Erro);
    try {
        inserir(principal, 1, QStringLiteral("solta"));
        ADD_FAILURE() << "statement ran without the standing transaction";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("conexão com o banco de dados foi perdida"))) << e.texto().toStdString();
    }
    EXPECT_THROW(principal.confirmar(), db::Erro);
    EXPECT_EQ(contar(automatica), 0);
}

// An attachment made on a thread of its own: the connection can be used at
// once (each use waits for it), and one that failed gives its own error at
// every use until it is opened again.
TEST_F(Conexoes, AberturaEmSegundoPlanoEsperadaNoUsoEFalhaDitaEmCadaUso) {
    inserir(automatica, 1, QStringLiteral("um"));
    db::Conexao segunda(db::Modo::Explicito);
    segunda.abrirEmSegundoPlano(banco.parametros());
    EXPECT_TRUE(segunda.abertaOuAbrindo());
    EXPECT_EQ(contar(segunda), 1);
    EXPECT_TRUE(segunda.aberta());
    EXPECT_TRUE(segunda.emTransacao());
    EXPECT_NO_THROW(segunda.esperarAbertura());
    {
        // closed before its attachment is over: the attachment is waited for and let go
        db::Conexao descartada(db::Modo::Espera);
        descartada.abrirEmSegundoPlano(banco.parametros());
    }

    db::Parametros ausente = banco.parametros();
    ausente.arquivo = QDir(banco.pasta()).filePath(QStringLiteral("nao_existe.fdb"));
    QString esperado;
    try {
        db::Conexao c(db::Modo::Explicito);
        c.abrir(ausente);
    } catch (const db::Erro& e) {
        esperado = e.texto();
    }
    ASSERT_FALSE(esperado.isEmpty());
    db::Conexao falha(db::Modo::Explicito);
    falha.abrirEmSegundoPlano(ausente);
    const std::vector<std::pair<const char*, std::function<void()>>> usos = {
        {"esperarAbertura", [&] { falha.esperarAbertura(); }},
        {"consulta", [&] { contar(falha); }},
        {"transacao", [&] { db::Transacao t(falha); }},
        {"executar", [&] { falha.executar(QStringLiteral("delete from T")); }},
        {"confirmar", [&] { falha.confirmar(); }},
        {"desfazer", [&] { falha.desfazer(); }},
    };
    for (const auto& [nome, uso] : usos) {
        SCOPED_TRACE(nome);
        try {
            uso();
            ADD_FAILURE() << "no error";
        } catch (const db::Erro& e) {
            EXPECT_EQ(e.texto(), esperado);
        }
    }
    EXPECT_FALSE(falha.aberta());
    EXPECT_FALSE(falha.abertaOuAbrindo());
    falha.abrir(banco.parametros());
    EXPECT_EQ(contar(falha), 1);
    EXPECT_EQ(contar(automatica), 1);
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
    // a wait would last until the other transaction ends; a loaded machine can take seconds just to refuse
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 8s);
}

TEST_F(Bloqueio, RepeteAteAOutraConfirmar) {
    std::thread t([&] {
        std::this_thread::sleep_for(300ms);
        outra.confirmar();
    });
    // a limit far past the other's commit, which a loaded machine can delay by seconds
    EXPECT_NO_THROW(db::repetirEmConflito(principal, [&] { alterar(); }, 30s));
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

// A workstation whose server went away (here: its attachments killed from
// another one, as an administrator or a restarted server does): the next
// action reports the lost connection and undoes nothing else, the one after
// runs on a new attachment, for every kind of connection.
class ConexaoPerdida : public ::testing::Test {
protected:
    void SetUp() override {
        if (!teste::garantirServidorFirebird())
            GTEST_SKIP() << "no Firebird server here";
        banco = std::make_unique<teste::BancoTeste>(QDir::tempPath());
        parametros = banco->parametros();
        parametros.host = QStringLiteral("127.0.0.1");
        parametros.senha = teste::senhaServidor();
        administrador.abrir(parametros);
        administrador.executar(QStringLiteral("create table T (ID integer not null primary key)"));
    }

    static qint64 anexo(db::Conexao& c) {
        db::Consulta q(c, QStringLiteral("select current_connection as ID from rdb$database"));
        q.proxima();
        return q.inteiro(QStringLiteral("ID"));
    }

    void derrubar(const std::vector<qint64>& anexos) {
        for (qint64 id : anexos) {
            db::Consulta d(administrador, QStringLiteral("delete from mon$attachments where mon$attachment_id = :ID"));
            d.param(QStringLiteral("ID"), id);
            EXPECT_EQ(d.executar(), 1);
        }
    }

    static int contar(db::Conexao& c) {
        db::Consulta q(c, QStringLiteral("select count(*) as N from T"));
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }

    std::unique_ptr<teste::BancoTeste> banco;
    db::Parametros parametros;
    db::Conexao administrador{db::Modo::AutoCommit};
};

const QString kPerdida =
    QStringLiteral("Conexão com o banco de dados perdida. A operação não foi concluída; tente novamente.");

TEST_F(ConexaoPerdida, ProximaAcaoAvisaEASeguinteFunciona) {
    struct Caso {
        db::Modo modo;
        std::function<void(db::Conexao&, int)> acao;
    };
    auto inserir = [](db::Conexao& c, int id) {
        db::Consulta q(c, QStringLiteral("insert into T (ID) values (:ID)"));
        q.param(QStringLiteral("ID"), id).executar();
        if (c.modo() != db::Modo::AutoCommit)
            c.confirmar();
    };
    auto emTransacao = [](db::Conexao& c, int id) {
        db::Transacao t(c);
        db::Consulta q(t, QStringLiteral("insert into T (ID) values (:ID)"));
        q.param(QStringLiteral("ID"), id).executar();
        t.confirmar();
    };
    auto comando = [](db::Conexao& c, int id) {
        c.executar(QStringLiteral("insert into T (ID) values (%1)").arg(id));
        if (c.modo() != db::Modo::AutoCommit)
            c.confirmar();
    };
    const std::vector<Caso> casos{
        {db::Modo::Explicito, inserir}, {db::Modo::AutoCommit, inserir}, {db::Modo::Espera, inserir},
        {db::Modo::Explicito, emTransacao}, {db::Modo::AutoCommit, emTransacao}, {db::Modo::Explicito, comando},
    };
    int id = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.modo));
        db::Conexao c(caso.modo);
        c.abrir(parametros);
        caso.acao(c, ++id);
        const qint64 antes = anexo(c);
        derrubar({antes});
        try {
            caso.acao(c, ++id);
            ADD_FAILURE() << "the dead attachment ran the action";
        } catch (const db::Erro& e) {
            EXPECT_TRUE(e.ehConexaoPerdida()) << e.detalhe().toStdString();
            EXPECT_EQ(e.texto(), kPerdida) << e.detalhe().toStdString();
        }
        caso.acao(c, ++id);
        EXPECT_NE(anexo(c), antes);
        EXPECT_EQ(contar(administrador), 2 * static_cast<int>(&caso - casos.data() + 1));
    }
}

// A statement prepared once and run many times (a writer's loop) is
// prepared again on the new attachment.
TEST_F(ConexaoPerdida, ComandoPreparadoAntesSePreparaDeNovo) {
    db::Conexao c(db::Modo::AutoCommit);
    c.abrir(parametros);
    db::Consulta q(c, QStringLiteral("insert into T (ID) values (:ID)"));
    q.param(QStringLiteral("ID"), 1).executar();
    derrubar({anexo(c)});
    EXPECT_THROW(q.param(QStringLiteral("ID"), 2).executar(), db::Erro);
    q.param(QStringLiteral("ID"), 3).executar();
    EXPECT_EQ(contar(administrador), 2);
}

// The standing transaction's uncommitted work went with the attachment: a
// commit after the loss says so instead of reporting it saved.
TEST_F(ConexaoPerdida, ConfirmarDepoisDaPerdaNaoDizQueGravou) {
    db::Conexao c(db::Modo::Explicito);
    c.abrir(parametros);
    db::Consulta(c, QStringLiteral("insert into T (ID) values (1)")).executar();
    derrubar({anexo(c)});
    EXPECT_THROW(db::Consulta(c, QStringLiteral("insert into T (ID) values (2)")).executar(), db::Erro);
    try {
        c.confirmar();
        ADD_FAILURE() << "commit of a dead attachment reported as done";
    } catch (const db::Erro& e) {
        EXPECT_EQ(e.texto(), kPerdida);
    }
    EXPECT_EQ(contar(c), 0);
    EXPECT_EQ(contar(administrador), 0);
}

// A server that went down took every attachment: once one connection met
// the loss, the others to the same database reattach without a second message.
TEST_F(ConexaoPerdida, AsOutrasConexoesDoMesmoBancoSeRetomamSemAvisar) {
    db::Conexao principal(db::Modo::Explicito), codigos(db::Modo::AutoCommit), usuarios(db::Modo::Espera);
    for (db::Conexao* c : {&principal, &codigos, &usuarios})
        c->abrir(parametros);
    derrubar({anexo(principal), anexo(codigos), anexo(usuarios)});
    EXPECT_THROW(contar(principal), db::Erro);
    EXPECT_EQ(contar(codigos), 0);
    EXPECT_EQ(contar(usuarios), 0);
    EXPECT_EQ(contar(principal), 0);
    // a connection still alive keeps its attachment and its uncommitted work
    db::Consulta(principal, QStringLiteral("insert into T (ID) values (1)")).executar();
    const qint64 vivo = anexo(principal);
    derrubar({anexo(codigos)});
    EXPECT_THROW(contar(codigos), db::Erro);
    EXPECT_EQ(contar(principal), 1);
    EXPECT_EQ(anexo(principal), vivo);
    principal.confirmar();
    EXPECT_EQ(contar(administrador), 1);
}

// On one machine without a server the engine runs in this process; an
// attachment killed there (an administrator's tool) is met the same way.
TEST(ConexaoPerdidaLocal, AnexoDerrubadoAvisaEASeguinteFunciona) {
    teste::BancoTeste banco;
    db::Conexao c(db::Modo::Explicito), administrador(db::Modo::AutoCommit);
    c.abrir(banco.parametros());
    administrador.abrir(banco.parametros());
    qint64 id = 0;
    {
        db::Consulta q(c, QStringLiteral("select current_connection as ID from rdb$database"));
        ASSERT_TRUE(q.proxima());
        id = q.inteiro(QStringLiteral("ID"));
    }
    db::Consulta d(administrador, QStringLiteral("delete from mon$attachments where mon$attachment_id = :ID"));
    d.param(QStringLiteral("ID"), id);
    ASSERT_EQ(d.executar(), 1);
    try {
        db::Consulta(c, QStringLiteral("select 1 as UM from rdb$database")).proxima();
        ADD_FAILURE() << "the killed attachment ran the statement";
    } catch (const db::Erro& e) {
        EXPECT_EQ(e.texto(), kPerdida) << e.detalhe().toStdString();
    }
    db::Consulta q(c, QStringLiteral("select 1 as UM from rdb$database"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("UM")), 1);
}

}  // namespace

// The server itself dies (kill -9) while the program is in use, stays down
// a moment and comes back. Statements prepared for the connection's life (a
// code draw, a posting's inserts) meet the loss with the connection's
// message and leave nothing written; the action after the restart
// reattaches inside such a statement and runs.
TEST(ServidorDerrubado, AcaoEmCursoAvisaEAProximaReconecta) {
    teste::ServidorProprio servidor;
    if (!servidor.iniciar())
        GTEST_SKIP() << "no Firebird server can run here";
    teste::BancoTeste banco(servidor.pasta());
    db::Parametros p = banco.parametros();
    p.host = servidor.host();
    p.senha = teste::senhaServidor();
    db::Conexao principal(db::Modo::Explicito), codigos(db::Modo::AutoCommit);
    principal.abrir(p);
    codigos.abrir(p);
    codigos.executar(QStringLiteral("create table T (ID integer not null primary key)"));
    codigos.executar(QStringLiteral("create table N (V integer)"));
    codigos.executar(QStringLiteral("insert into N (V) values (0)"));
    principal.confirmar();

    // a workstation's action: a code draw committed at once, then a posting of two rows
    auto acao = [&](int id, const std::function<void()>& entre) {
        try {
            codigos.preparada(QStringLiteral("update N set V = V + 1")).executar();
            db::repetirEmConflito(principal, [&] {
                db::Consulta& inserir = principal.preparada(QStringLiteral("insert into T (ID) values (:ID)"));
                inserir.param(0, id).executar();
                if (entre)
                    entre();
                inserir.param(0, id + 1000).executar();
            });
            principal.confirmar();
        } catch (...) {
            try {
                principal.desfazer();
            } catch (...) {
            }
            throw;
        }
    };
    auto perda = [&](int id, const std::function<void()>& entre = {}) {
        try {
            acao(id, entre);
            ADD_FAILURE() << "the action ran on a dead server";
        } catch (const db::Erro& e) {
            EXPECT_EQ(e.texto(), kPerdida) << e.detalhe().toStdString();
        }
    };
    acao(1, {});
    servidor.matar();
    perda(2);  // the server is down
    perda(3);  // still down: the reattachment fails the same way
    ASSERT_TRUE(servidor.iniciar());
    acao(4, {});
    acao(5, {});
    // the server dies and comes back between a posting's two rows
    perda(6, [&] {
        servidor.matar();
        ASSERT_TRUE(servidor.iniciar());
    });
    acao(7, {});

    db::Conexao conferencia(db::Modo::AutoCommit);
    conferencia.abrir(p);
    EXPECT_EQ(teste::linhasConsulta(conferencia, QStringLiteral("select ID from T order by ID")),
              QStringLiteral("1;4;5;7;1001;1004;1005;1007"));
    // the draw of 6 committed before the loss; those of 2 and 3 never ran
    EXPECT_EQ(teste::linhasConsulta(conferencia, QStringLiteral("select V from N")), QStringLiteral("5"));
}

// A server under an account of its own, as one on another machine, cannot
// reach the workstation's folders: the backup and the restore stream through
// this process, and the backup file lands where the program asked.
TEST(BackupPeloServidor, ArquivoNumaPastaQueOServidorNaoAlcanca) {
    teste::ServidorProprio servidor(true);
    if (!servidor.iniciar())
        GTEST_SKIP() << "no Firebird server can run here";
    teste::BancoTeste banco(servidor.pasta());
    servidor.ceder(banco.pasta());
    db::Parametros p = banco.parametros();
    p.host = servidor.host();
    p.senha = teste::senhaServidor();
    {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(p);
        c.executar(QStringLiteral("create table T (ID integer)"));
        c.executar(QStringLiteral("insert into T (ID) values (7)"));
    }
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QString arquivo = local.filePath(QStringLiteral("copia.fbk"));
    db::backup(p, arquivo);
    ASSERT_GT(QFileInfo(arquivo).size(), 0);
    db::Parametros destino = p;
    destino.arquivo = banco.pasta() + QStringLiteral("/restaurado.fdb");
    db::restaurar(arquivo, destino);
    db::Conexao c(db::Modo::AutoCommit);
    c.abrir(destino);
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select ID from T")), QStringLiteral("7"));
}
