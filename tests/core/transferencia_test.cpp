/*
 * Exercises the copy of dBASE and Paradox tables into the Firebird database, the purge of old
 * movement and the coding of items left without a code. The copy tests write small source files
 * into a temporary folder, run the transfer on an explicit-commit connection and read the target
 * back. Reading through that same connection shows pending rows, while a second connection shows
 * what was really committed; the difference between the two is what proves who commits and when.
 */
#include "core/codigos.h"
#include "core/erro.h"
#include "core/transferencia.h"
#include "support/banco_teste.h"
#include "support/tabelas_origem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using teste::CampoTeste;

// Members are destroyed in reverse order, so destino goes before the database it is attached to;
// keep it declared after banco.
class Transferencia : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    db::Conexao destino{db::Modo::Explicito};

    void SetUp() override { destino.abrir(banco.parametros()); }
    // Runs inside destino's own transaction and so sees uncommitted rows. The result joins columns
    // with "|" and rows with ";", and a null leaves its place empty.
    QString valor(const QString& consulta) { return teste::linhasConsulta(destino, consulta); }
    // A fresh connection per call, so pending work of destino stays invisible to it.
    QString confirmado(const QString& consulta) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, consulta);
    }
    QString arquivo(const char* nome) { return pasta.filePath(QString::fromLatin1(nome)); }
};

// Every field of the clients' list, typed as the earlier system kept it
// (its names are longer than a dBASE field takes: a Paradox table).
QList<CampoTeste> camposClientes() {
    // The fields are built from pointers into these arrays, so the arrays must outlive the
    // function. Another call clears them, and pointers taken from the earlier call are then no
    // longer valid.
    static QList<QByteArray> nomes;
    nomes.clear();
    // Taking the names from the map itself keeps the source complete: the transfer stops when a
    // field it expects is absent.
    for (const QString& c : core::mapaTransferencia(QStringLiteral("Clientes")).camposOrigem)
        nomes << c.toLatin1();
    QList<CampoTeste> campos;
    for (const QByteArray& n : nomes) {
        const QByteArray u = n.toUpper();
        // Codes are integers here on purpose, so that the copy has to turn 15 into "000015".
        if (u == "CODIGO" || u == "CODFUNCIONARIO" || u == "PESSOAI" || u == "TIPOSITUACAO")
            campos.append({n.constData(), 'I', 4, 0});
        else if (u == "RENDA" || u == "LIMITE")
            campos.append({n.constData(), 'N', 8, 0});
        else if (u == "DATA_CAD" || u == "NASCIMENTO")
            campos.append({n.constData(), 'D', 4, 0});
        else
            campos.append({n.constData(), 'A', 20, 0});
    }
    return campos;
}

// Puts the values in the order of campos, as the file writer needs. Keys must be in capitals; a
// field without a value, or with a misspelled key, silently becomes a null.
QList<QVariant> cliente(const QList<CampoTeste>& campos, const QHash<QByteArray, QVariant>& valores) {
    QList<QVariant> linha;
    for (const CampoTeste& c : campos)
        linha << valores.value(QByteArray(c.nome).toUpper());
    return linha;
}

// Codes kept as numbers come out filled to six, names decoded from
// Windows-1252, dates into date and text columns, and nothing is committed
// before the screen's "Fechar".
TEST_F(Transferencia, ClientesComCodigosPreenchidos) {
    const QList<CampoTeste> campos = camposClientes();
    teste::escreverParadox(arquivo("CP0010.DB"), campos,
                           {cliente(campos, {{"CODIGO", 15}, {"NOME", QByteArray("JOS\xC9 DA SILVA")},
                                             {"CODFUNCIONARIO", 3}, {"PESSOAI", 1}, {"RENDA", 1500.5},
                                             {"DATA_CAD", QDate(2019, 3, 5)}, {"NASCIMENTO", QDate(1980, 1, 31)},
                                             {"CPF_CGC", QByteArray("123")}})});
    int ultimo = 0, total = 0;
    // The return value is the number of rows copied. The last progress call must report 1 of 1, so
    // the screen's progress ends complete.
    EXPECT_EQ(core::transferir(destino, pasta.path(), core::mapaTransferencia(QStringLiteral("Clientes")),
                               [&](int feitas, int de) {
                                   ultimo = feitas;
                                   total = de;
                               }),
              1);
    EXPECT_EQ(ultimo, 1);
    EXPECT_EQ(total, 1);
    // The row must be absent for another connection while the next query, on destino, already
    // finds it.
    EXPECT_EQ(confirmado(QStringLiteral("select count(*) from c000007")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("select codigo, codvendedor, nome, tipo, renda, cast(data_cadastro as date), "
                                   "nascimento, cpf from c000007")),
              QStringLiteral("000015|000003|JOSÉ DA SILVA|1|1500.5|2019-03-05|31/01/1980|123"));
}

// The grid tables are Paradox files; the contacts (dBASE, a deleted record
// left out) share their fields by name.
TEST_F(Transferencia, GradesDeParadoxEAgendaPorNome) {
    // Codes kept as text are filled as well ("7" becomes "000007"), and the missing ESTOQUE of the
    // second row must arrive as null, not zero: its line ends right after "PÇ|".
    teste::escreverParadox(arquivo("CPGrade.db"),
                           {{"codigo", 'A', 6, 0}, {"codproduto", 'A', 6, 0}, {"numercao", 'A', 10, 0}, {"ESTOQUE", 'N', 8, 0}},
                           {{QByteArray("7"), QByteArray("12"), QByteArray("38"), 4.5},
                            {QByteArray("8"), QByteArray("12"), QByteArray("P\xC7"), QVariant()}});
    teste::escreverParadox(arquivo("NUMEROS.DB"),
                           {{"codigo", 'A', 6, 0}, {"codSUBGRUPO", 'I', 4, 0}, {"numercao", 'A', 10, 0}},
                           {{QByteArray("1"), 4, QByteArray("40")}});
    // The last list marks the deleted records by position: the second one, "APAGADA", must not
    // reach the target.
    teste::escreverDbf(arquivo("cp0001.dbf"), {{"CODIGO", 'C', 6, 0}, {"NOME", 'C', 20, 0}, {"TELEFONE1", 'C', 12, 0},
                                               {"APELIDO", 'C', 10, 0}},
                       {{"000001", "ANA", "8233334444", "ANINHA"}, {"000002", "APAGADA", "", ""}}, {false, true});
    // The three copies share one transaction, committed together afterwards.
    for (const char* b : {"Grade dos Produtos", "Grade dos Grupos", "Agenda Telefônica"})
        core::transferir(destino, pasta.path(), core::mapaTransferencia(QString::fromUtf8(b)));
    destino.confirmar();
    EXPECT_EQ(valor(QStringLiteral("select codigo, codproduto, numeracao, estoque from c000021 order by codigo")),
              QStringLiteral("000007|000012|38|4.5;000008|000012|PÇ|"));
    EXPECT_EQ(valor(QStringLiteral("select codigo, codsubgrupo, numeracao from c000020")),
              QStringLiteral("000001|000004|40"));
    EXPECT_EQ(valor(QStringLiteral("select codigo, nome, telefone1 from c000034")), QStringLiteral("000001|ANA|8233334444"));
}

// A source that is missing, unreadable or lacks a field stops with the
// table's name and the reason; a row the target refuses stops the copy and
// the rows before it stay pending.
TEST_F(Transferencia, FalhasDizemATabelaEOMotivo) {
    const core::MapaTransferencia& marcas = core::mapaTransferencia(QStringLiteral("Marcas"));
    // Runs the copy and returns the error's text, or an empty text when it succeeds. Each stage
    // below replaces the same source file and gets one step further before failing.
    const auto erro = [&] {
        try {
            core::transferir(destino, pasta.path(), marcas);
        } catch (const core::Erro& e) {
            return e.texto();
        }
        return QString();
    };
    EXPECT_TRUE(erro().startsWith(QStringLiteral("cp0046: arquivo não encontrado"))) << erro().toStdString();
    {
        // The block closes the file, flushing its bytes to disk before the copy reads it.
        QFile f(arquivo("cp0046.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
    }
    EXPECT_EQ(erro(), QStringLiteral("cp0046: o arquivo não é uma tabela dBASE nem Paradox."));
    teste::escreverDbf(arquivo("cp0046.dbf"), {{"CODIGO", 'C', 6, 0}}, {{"000001"}});
    EXPECT_EQ(erro(), QStringLiteral("cp0046: o campo MARCA não existe."));
    // The third record repeats the code of the first, which the target refuses. Records are
    // counted from 1, hence "registro 3" in the message.
    teste::escreverDbf(arquivo("cp0046.dbf"), {{"CODIGO", 'C', 6, 0}, {"MARCA", 'C', 10, 0}},
                       {{"000001", "UMA"}, {"000002", "DUAS"}, {"000001", "REPETIDA"}});
    EXPECT_TRUE(erro().startsWith(QStringLiteral("C000019, registro 3: "))) << erro().toStdString();
    // The failed copy undoes nothing by itself: both earlier rows are still in the open
    // transaction, left for the caller to commit or undo.
    EXPECT_EQ(valor(QStringLiteral("select list(nome, ',') from (select nome from c000019 order by codigo)")),
              QStringLiteral("UMA,DUAS"));
}

// The temporary purge: cash book and sales up to the date (the whole last
// day), only the paid receivables; later rows and open ones stay.
TEST_F(Transferencia, LimpezaDeMovimentoTemporario) {
    // The row of 2025-01-10 at 18:00 is the one that tests the last day: a comparison with the
    // bare date, which means midnight, would leave it behind. Of the c000049 rows, the first alone
    // is both due by the date and in SITUACAO 2.
    for (const char* sql :
         {"insert into c000044 (CODIGO, DATA) values ('1', '2025-01-10 18:00')",
          "insert into c000044 (CODIGO, DATA) values ('2', '2025-01-11 08:00')",
          "insert into c000048 (CODIGO, DATA) values ('1', '2025-01-09 10:00')",
          "insert into c000048 (CODIGO, DATA) values ('2', '2025-02-01 10:00')",
          "insert into c000049 (CODIGO, DATA_VENCIMENTO, SITUACAO) values ('1', '2025-01-05', 2)",
          "insert into c000049 (CODIGO, DATA_VENCIMENTO, SITUACAO) values ('2', '2025-01-05', 1)",
          "insert into c000049 (CODIGO, DATA_VENCIMENTO, SITUACAO) values ('3', '2025-03-05', 2)"})
        destino.executar(QString::fromLatin1(sql));
    destino.confirmar();
    // The last flag governs c000048, which is why its rows survive this call and the older one
    // goes in the second call.
    core::limparMovimentoTemporario(destino, QDate(2025, 1, 10), true, true, false);
    // The purge does not commit: another connection still counts both rows until destino confirms.
    EXPECT_EQ(confirmado(QStringLiteral("select count(*) from c000044")), QStringLiteral("2"));
    destino.confirmar();
    EXPECT_EQ(valor(QStringLiteral("select list(codigo) from c000044")), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000048")), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("select list(codigo) from (select codigo from c000049 order by codigo)")),
              QStringLiteral("2,3"));
    core::limparMovimentoTemporario(destino, QDate(2025, 1, 10), false, false, true);
    EXPECT_EQ(valor(QStringLiteral("select list(codigo) from c000048")), QStringLiteral("2"));
}

// The counter holds the next code to hand out, not the last one used: with SEQUENCIA at 41 the
// item receives "000041".
TEST_F(Transferencia, ItensSemCodigoRecebemOProximoCodigo) {
    db::Conexao econexao2{db::Modo::AutoCommit};
    econexao2.abrir(banco.parametros());
    destino.executar(QStringLiteral("insert into c000088 (CODIGO, CODPRODUTO) values ('', '000001')"));
    destino.executar(QStringLiteral("insert into c000088 (CODIGO, CODPRODUTO) values ('0000000001', '000002')"));
    destino.executar(QStringLiteral("update or insert into c000000 (CODIGO, SEQUENCIA) values ('000032', 41) matching (CODIGO)"));
    // The second connection works in its own transaction, so the items and the counter must be
    // committed before it can see them or update the counter without a lock conflict.
    destino.confirmar();
    // Just the empty code counts; the row that already has one is left out.
    EXPECT_EQ(core::contarItensSemCodigo(destino, QStringLiteral("c000088")), 1);
    EXPECT_EQ(core::codificarItensSemCodigo(destino, econexao2, QStringLiteral("c000088")), 1);
    // Read from a fresh connection without a commit by the test, so the new code is already
    // committed when the call returns.
    EXPECT_EQ(confirmado(QStringLiteral("select codigo from c000088 where codproduto = '000001'")),
              core::zerarcodigo(QStringLiteral("41"), 6));
}

}  // namespace
