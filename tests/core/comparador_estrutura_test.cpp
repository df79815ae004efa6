/*
 * Checks, on databases created for the tests, that updating a live database from a reference one
 * adds what is missing and keeps the rows already there. A test shapes both sides with SQL
 * scripts, runs the update and then inspects the result through new connections, so that it sees
 * what was committed. script() returns the commands still pending between the two sides, and an
 * empty list means that nothing is left to do. A failing step, a missing reference, the progress
 * text and the database paths per module are covered as well.
 */
#include "core/comparador_estrutura.h"
#include "db/banco.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Works on a connection of its own in auto-commit mode, so what the script creates is there for
// the connections opened after it.
void rodar(const db::Parametros& p, const QString& script) {
    db::Conexao c(db::Modo::AutoCommit);
    c.abrir(p);
    db::executarScript(c, script);
}

// Gives the first column of the first row, or an invalid QVariant when there is no row. That
// invalid value turns into 0 or an empty text, so an expected 0 is only telling with a query that
// surely returns a row, such as COUNT(*).
QVariant valor(const db::Parametros& p, const QString& sql) {
    db::Conexao c(db::Modo::Explicito);
    c.abrir(p);
    db::Consulta q(c, sql);
    return q.proxima() ? q.valor(0) : QVariant();
}

// What both databases already share before the reference moves on.
const QString kComum = QStringLiteral(R"(
CREATE TABLE T_DADOS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10), OBS VARCHAR(50), VALOR DOUBLE PRECISION);
SET TERM ^;
CREATE PROCEDURE VERSAO RETURNS (V INTEGER) AS BEGIN V = 1; SUSPEND; END^
SET TERM ;^
)");

class ComparadorEstrutura : public ::testing::Test {
protected:
    // vivo is the side that gets changed, referencia the model it is compared with. GoogleTest
    // builds the fixture anew for each test, so no change leaks into the next one.
    teste::BancoTeste vivo, referencia;
    QTemporaryDir copias;
    QStringList registro;

    core::AvisosEstrutura avisos() {
        core::AvisosEstrutura a;
        // The messages are kept in order, because a test looks at the last one to see where the
        // update stopped.
        a.log = [this](const QString& t) { registro << t; };
        return a;
    }
    core::ResultadoEstrutura atualizar() {
        return core::atualizarEstruturaBanco(vivo.parametros(), referencia.parametros(), copias.path(), avisos());
    }
    QStringList script() {
        db::Conexao cv, cr;
        cv.abrir(vivo.parametros());
        cr.abrir(referencia.parametros());
        QStringList l;
        // The reference goes first here, while atualizarEstruturaBanco takes the live database
        // first. Swapped arguments would list what the reference lacks.
        for (const core::ComandoEstrutura& c : core::scriptDiferencas(core::lerEstrutura(cr), core::lerEstrutura(cv)))
            l << c.sql;
        return l;
    }
};

TEST_F(ComparadorEstrutura, EstruturasIguaisNaoMudamNada) {
    EXPECT_EQ(script(), QStringList());
    const core::ResultadoEstrutura r = atualizar();
    EXPECT_EQ(r.comandos, 0);
    // With nothing to change there is no backup either: the returned path is empty and the folder
    // stays without files.
    EXPECT_TRUE(r.copia.isEmpty());
    EXPECT_TRUE(QDir(copias.path()).isEmpty());
}

TEST_F(ComparadorEstrutura, BancoVazioRecebeAEstruturaInteiraDaReferencia) {
    // the whole schema of the program read back and written again: every
    // table, key, index, generator, procedure, trigger and view it uses
    QTemporaryDir pasta;
    db::Parametros vazio = vivo.parametros();
    // Same connection data as the live database, with only the file replaced, so the new database
    // is created beside the fixture's two.
    vazio.arquivo = pasta.filePath(QStringLiteral("VAZIO.FDB"));
    db::criarBanco(vazio);
    const core::ResultadoEstrutura r = core::atualizarEstruturaBanco(vazio, referencia.parametros(), copias.path(), avisos());
    // A lower bound, so the schema may grow without a change here. The exact check is the second
    // comparison below, which must find nothing left after a single pass.
    EXPECT_GT(r.comandos, 50);
    EXPECT_TRUE(r.ignoradas.isEmpty()) << r.ignoradas.join('\n').toStdString();
    db::Conexao cv, cr;
    cv.abrir(vazio);
    cr.abrir(referencia.parametros());
    QStringList resto;
    for (const core::ComandoEstrutura& c : core::scriptDiferencas(core::lerEstrutura(cr), core::lerEstrutura(cv)))
        resto << c.sql;
    EXPECT_EQ(resto, QStringList());
}

TEST_F(ComparadorEstrutura, SoAcrescentaEMantemOsDados) {
    // EXTRA and SO_NO_VIVO exist on this side alone and must survive. The values are chosen to
    // show a loss: the OBS text has 42 characters and 2.25 has a fraction.
    rodar(vivo.parametros(), kComum + QStringLiteral(R"(
ALTER TABLE T_DADOS ADD EXTRA VARCHAR(5);
CREATE TABLE SO_NO_VIVO (X INTEGER);
INSERT INTO T_DADOS (ID, NOME, OBS, VALOR, EXTRA) VALUES (1, 'um', 'observação longa de trinta e poucas letras', 1.5, 'e1');
INSERT INTO T_DADOS (ID, NOME, OBS, VALOR, EXTRA) VALUES (2, 'dois', NULL, 2.25, NULL);
INSERT INTO SO_NO_VIVO (X) VALUES (9);
)"));
    // NOME grows from 10 to 40, NOVA_COLUNA brings a default for the rows already there, and
    // SEM_PADRAO is NOT NULL with no default, which existing rows cannot satisfy. The view, index,
    // trigger, procedure and foreign key depend on the new table, so the order of the generated
    // commands matters too.
    rodar(referencia.parametros(), kComum + QStringLiteral(R"(
ALTER TABLE T_DADOS ALTER COLUMN NOME TYPE VARCHAR(40);
ALTER TABLE T_DADOS ADD NOVA_COLUNA INTEGER DEFAULT 7 NOT NULL;
ALTER TABLE T_DADOS ADD SEM_PADRAO INTEGER NOT NULL;
CREATE TABLE NOVA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30) DEFAULT 'x', DADO INTEGER REFERENCES T_DADOS (ID) ON DELETE CASCADE);
CREATE DESC INDEX IDX_NOVA_NOME ON NOVA (NOME);
CREATE INDEX IDX_NOVA_EXPR ON NOVA COMPUTED BY (UPPER(NOME));
CREATE SEQUENCE GEN_NOVA;
CREATE VIEW V_NOVA (ID, NOME) AS SELECT ID, NOME FROM NOVA;
SET TERM ^;
CREATE OR ALTER PROCEDURE VERSAO RETURNS (V INTEGER) AS BEGIN V = 2; SUSPEND; END^
CREATE PROCEDURE CONTA_NOVA (MINIMO INTEGER, PREFIXO VARCHAR(3) CHARACTER SET UTF8) RETURNS (N BIGINT)
AS BEGIN SELECT COUNT(*) FROM NOVA WHERE ID >= :MINIMO INTO :N; SUSPEND; END^
CREATE TRIGGER NOVA_BIU FOR NOVA ACTIVE BEFORE INSERT OR UPDATE POSITION 3 AS BEGIN NEW.NOME = UPPER(NEW.NOME); END^
SET TERM ;^
)"));
    // the reference's narrower and other-typed columns stay as the live database has them
    rodar(referencia.parametros(), QStringLiteral("ALTER TABLE T_DADOS DROP OBS; ALTER TABLE T_DADOS ADD OBS VARCHAR(20);\n"
                                                  "ALTER TABLE T_DADOS DROP VALOR; ALTER TABLE T_DADOS ADD VALOR INTEGER;"));

    // the program keeps its own connection to the live database open meanwhile
    db::Conexao programa;
    programa.abrir(vivo.parametros());
    db::Consulta lida(programa, QStringLiteral("SELECT COUNT(*) FROM T_DADOS"));
    // The query stays open until the end of the test, so the update has to succeed beside a
    // connection that has already read T_DADOS.
    ASSERT_TRUE(lida.proxima());
    core::ResultadoEstrutura r;
    ASSERT_NO_THROW(r = atualizar());
    EXPECT_GT(r.comandos, 0);
    ASSERT_FALSE(r.copia.isEmpty());
    EXPECT_GT(QFileInfo(r.copia).size(), 0);
    // The setup holds three differences that cannot be copied over existing rows: OBS going from
    // 50 to 20, VALOR from DOUBLE PRECISION to INTEGER, and the NOT NULL of SEM_PADRAO.
    EXPECT_EQ(r.ignoradas.size(), 3) << r.ignoradas.join('\n').toStdString();

    const db::Parametros p = vivo.parametros();
    // data kept, and what only the live database had is still there
    EXPECT_EQ(valor(p, QStringLiteral("SELECT COUNT(*) FROM T_DADOS")).toInt(), 2);
    EXPECT_EQ(valor(p, QStringLiteral("SELECT OBS FROM T_DADOS WHERE ID = 1")).toString(),
              QStringLiteral("observação longa de trinta e poucas letras"));
    EXPECT_EQ(valor(p, QStringLiteral("SELECT VALOR FROM T_DADOS WHERE ID = 2")).toDouble(), 2.25);
    EXPECT_EQ(valor(p, QStringLiteral("SELECT EXTRA FROM T_DADOS WHERE ID = 1")).toString(), QStringLiteral("e1"));
    EXPECT_EQ(valor(p, QStringLiteral("SELECT X FROM SO_NO_VIVO")).toInt(), 9);
    // what the reference added
    EXPECT_EQ(valor(p, QStringLiteral("SELECT NOVA_COLUNA FROM T_DADOS WHERE ID = 2")).toInt(), 7);
    // The column arrives, but both old rows hold NULL in it because no default was given.
    EXPECT_EQ(valor(p, QStringLiteral("SELECT COUNT(*) FROM T_DADOS WHERE SEM_PADRAO IS NULL")).toInt(), 2);
    // The new name has 32 characters, so it fits only after the widening to 40. Row 5 of NOVA
    // serves the checks that follow: the trigger turns 'abc' into 'ABC', and DADO = 1 ties the row
    // to the one deleted later.
    rodar(p, QStringLiteral("UPDATE T_DADOS SET NOME = 'um nome bem maior que dez letras' WHERE ID = 1;\n"
                            "INSERT INTO NOVA (ID, NOME, DADO) VALUES (5, 'abc', 1);"));
    EXPECT_EQ(valor(p, QStringLiteral("SELECT NOME FROM V_NOVA")).toString(), QStringLiteral("ABC"));
    EXPECT_EQ(valor(p, QStringLiteral("SELECT N FROM CONTA_NOVA(1, 'a')")).toInt(), 1);
    EXPECT_EQ(valor(p, QStringLiteral("SELECT V FROM VERSAO")).toInt(), 2);
    EXPECT_EQ(valor(p, QStringLiteral("SELECT NEXT VALUE FOR GEN_NOVA FROM RDB$DATABASE")).toInt(), 1);
    EXPECT_EQ(valor(p, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('IDX_NOVA_NOME', 'IDX_NOVA_EXPR')")).toInt(), 2);
    rodar(p, QStringLiteral("DELETE FROM T_DADOS WHERE ID = 1;"));  // the foreign key's cascade came along
    EXPECT_EQ(valor(p, QStringLiteral("SELECT COUNT(*) FROM NOVA")).toInt(), 0);
    // RDB$FIELD_LENGTH counts bytes, four for each UTF8 character: the reference's 20 would show
    // as 80.
    EXPECT_EQ(valor(p, QStringLiteral("SELECT RDB$FIELD_LENGTH FROM RDB$FIELDS f JOIN RDB$RELATION_FIELDS rf ON "
                                      "rf.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME WHERE rf.RDB$RELATION_NAME = 'T_DADOS' "
                                      "AND rf.RDB$FIELD_NAME = 'OBS'")).toInt(), 200);  // 50 UTF8 characters

    // the backup restores to the structure before the update
    QTemporaryDir restaurado;
    db::Parametros antes = p;
    // Restored under another file name, so the updated database and the backup can both be
    // examined.
    antes.arquivo = restaurado.filePath(QStringLiteral("ANTES.FDB"));
    db::restaurar(r.copia, antes);
    EXPECT_EQ(valor(antes, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NOVA'")).toInt(), 0);
    EXPECT_EQ(valor(antes, QStringLiteral("SELECT COUNT(*) FROM T_DADOS")).toInt(), 2);

    // A second run must find no work, which also means that the ignored differences do not come
    // back as commands.
    EXPECT_EQ(atualizar().comandos, 0) << script().join('\n').toStdString();
}

TEST_F(ComparadorEstrutura, FalhaDesfazTudoEMostraOPasso) {
    // The two equal names are valid data until the reference asks for a unique index on NOME,
    // which makes that step fail.
    rodar(vivo.parametros(), kComum + QStringLiteral("INSERT INTO T_DADOS (ID, NOME) VALUES (1, 'igual');\n"
                                                     "INSERT INTO T_DADOS (ID, NOME) VALUES (2, 'igual');"));
    rodar(referencia.parametros(), kComum + QStringLiteral("ALTER TABLE T_DADOS ADD NOVA_COLUNA INTEGER;\n"
                                                           "CREATE SEQUENCE GEN_X;\n"
                                                           "CREATE UNIQUE INDEX IDX_NOME_UNICO ON T_DADOS (NOME);"));
    try {
        atualizar();
        // Reached only when the update did not throw.
        ADD_FAILURE() << "aceitou um índice único sobre valores repetidos";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("IDX_NOME_UNICO"))) << e.texto().toStdString();
        EXPECT_TRUE(e.texto().contains(QStringLiteral("Nenhuma alteração foi gravada")));
    }
    // The new column and the sequence would succeed by themselves, so their absence shows that the
    // failure of the index undid them too.
    EXPECT_EQ(valor(vivo.parametros(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'NOVA_COLUNA'")).toInt(), 0);
    EXPECT_EQ(valor(vivo.parametros(), QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_X'")).toInt(), 0);
    EXPECT_EQ(valor(vivo.parametros(), QStringLiteral("SELECT COUNT(*) FROM T_DADOS")).toInt(), 2);
    EXPECT_EQ(QDir(copias.path()).entryList(QDir::Files).size(), 1);  // the backup stays
}

TEST_F(ComparadorEstrutura, ReferenciaAusenteNaoTocaOBanco) {
    db::Parametros ausente = referencia.parametros();
    ausente.arquivo = copias.filePath(QStringLiteral("nao/existe/basenovo.fdb"));
    // The backup folder given here does not exist yet. If it is still missing afterwards, the
    // update stopped before its backup step.
    EXPECT_THROW(core::atualizarEstruturaBanco(vivo.parametros(), ausente, copias.filePath(QStringLiteral("copias")), avisos()),
                 db::Erro);
    EXPECT_FALSE(QDir(copias.filePath(QStringLiteral("copias"))).exists());
    // Guards the call to last(), which must not be made on an empty list.
    ASSERT_FALSE(registro.isEmpty());
    EXPECT_TRUE(registro.last().contains(QStringLiteral("basenovo.fdb")));
}

TEST(AtualizacaoBanco, PainelEPares) {
    // The percentage is cut, not rounded: 2 of 3 gives 66. A maximum of 0 gives 0% instead of a
    // division by zero.
    struct {
        int valor, maximo;
        const char* texto;
    } casos[] = {{1, 3, "Atualizando banco... 33%"},
                 {2, 3, "Atualizando banco... 66%"},
                 {3, 3, "Atualizando banco... 100%"},
                 {0, 0, "Atualizando banco... 0%"}};
    for (const auto& c : casos)
        EXPECT_EQ(core::textoProgressoBanco(c.valor, c.maximo), QString::fromUtf8(c.texto));
    EXPECT_EQ(core::parBancos(QStringLiteral("SERVER")).vivo, QStringLiteral("C:\\Ombrisa\\Server\\bd\\base.fdb"));
    EXPECT_EQ(core::parBancos(QStringLiteral("SERVER")).referencia, QStringLiteral("C:\\Ombrisa\\Server\\BD\\Update\\basenovo.fdb"));
    EXPECT_EQ(core::parBancos(QStringLiteral("PDV")).vivo, QStringLiteral("C:\\Ombrisa\\PDV\\BD\\DATPDV.fdb"));
    EXPECT_EQ(core::parBancos(QStringLiteral("PDV")).referencia, QStringLiteral("C:\\Ombrisa\\PDV\\BD\\Update\\datpdvnovo.fdb"));
    // A module name with no pair yields an empty path, not that of another module.
    EXPECT_TRUE(core::parBancos(QStringLiteral("NONE")).vivo.isEmpty());
}

}  // namespace
