/*
 * Checks how sequential codes are drawn from the counter rows of c000000, where SEQUENCIA holds
 * the next number to hand out. Single-connection tests cover numbering, blocks of codes and giving
 * a code back. The others make draws compete with a killed process, with a transaction that holds
 * the row, and between two helper processes, first on the embedded engine and then through a
 * server. The helper programs come from paths set at build time and are told where the engine is
 * by the FIREBIRD variable.
 */
#include "core/codigos.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// econexao2 commits each statement by itself, so a draw is permanent at once. It is declared after
// banco and therefore destroyed before it.
class Codigos : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override { econexao2.abrir(banco.parametros()); }

    // Creates the counter or overwrites it, TABELA included. An invalid QVariant stores NULL.
    void definirSequencia(const QString& chave, const QVariant& valor) {
        db::Consulta q(econexao2, QStringLiteral("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) "
                                                 "values (:c, 'TESTE', :s) matching (CODIGO)"));
        q.param(QStringLiteral("c"), chave).param(QStringLiteral("s"), valor).executar();
    }

    struct Linha {
        QString tabela;
        qint64 sequencia = 0;
    };
    // An empty result means that the key has no counter row.
    std::optional<Linha> linha(db::Conexao& c, const QString& chave) {
        db::Consulta q(c, QStringLiteral("select TABELA, SEQUENCIA from c000000 where CODIGO = :c"));
        q.param(QStringLiteral("c"), chave);
        if (!q.proxima())
            return std::nullopt;
        return Linha{q.texto(QStringLiteral("TABELA")), q.inteiro(QStringLiteral("SEQUENCIA"))};
    }
};

// The size is a minimum: shorter text, letters included, is filled with zeros on the left, and
// longer text is returned whole.
TEST(Zerarcodigo, PreencheSemCortar) {
    EXPECT_EQ(core::zerarcodigo(QStringLiteral("12"), 6), QStringLiteral("000012"));
    EXPECT_EQ(core::zerarcodigo(QStringLiteral("1234567"), 6), QStringLiteral("1234567"));
    EXPECT_EQ(core::zerarcodigo(QString(), 4), QStringLiteral("0000"));
    EXPECT_EQ(core::zerarcodigo(QStringLiteral("AB"), 3), QStringLiteral("0AB"));
}

TEST_F(Codigos, PrimeiroSorteioCriaOContador) {
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000999")), QStringLiteral("000001"));
    const auto l = linha(econexao2, QStringLiteral("000999"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->tabela, QStringLiteral("Criado Automaticamente"));
    // The row is created with the number after the one just handed out: 000001 was returned, so 2
    // is stored.
    EXPECT_EQ(l->sequencia, 2);
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000999")), QStringLiteral("000002"));
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("AGENDA")), QStringLiteral("000001"));
}

// A posting's many rows take one update of the counter.
TEST_F(Codigos, BlocoDeCodigosNumSoComando) {
    EXPECT_EQ(core::codificaBloco(econexao2, QStringLiteral("000998"), 3),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")}));
    EXPECT_EQ(linha(econexao2, QStringLiteral("000998"))->tabela, QStringLiteral("Criado Automaticamente"));
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000998")), QStringLiteral("000004"));
    // A zero counter restarts at 1 for blocks as well, so two codes leave it at 3. Asking for no
    // codes returns an empty list and must not move it.
    definirSequencia(QStringLiteral("000007"), 0);
    EXPECT_EQ(core::codificaBloco(econexao2, QStringLiteral("000007"), 2),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
    EXPECT_EQ(linha(econexao2, QStringLiteral("000007"))->sequencia, 3);
    EXPECT_TRUE(core::codificaBloco(econexao2, QStringLiteral("000007"), 0).isEmpty());
    EXPECT_EQ(linha(econexao2, QStringLiteral("000007"))->sequencia, 3);
}

// A workstation that dies holding a counter: the engine frees its lock before
// the draw's retry gives up.
TEST_F(Codigos, TerminalQueMorreSegurandoOContadorNaoFazOSorteioFalhar) {
    definirSequencia(QStringLiteral("000007"), 5);
    QProcess p;
    p.start(QStringLiteral(ABRIR_BANCO),
            {QString::fromLocal8Bit(qgetenv("FIREBIRD")), banco.arquivo(), QStringLiteral("segurar")});
    QByteArray saida;
    // The word may arrive in pieces, so output is gathered until it is complete or nothing comes
    // for 30 seconds.
    while (!saida.contains("segurando") && p.waitForReadyRead(30000))
        saida += p.readAllStandardOutput();
    ASSERT_TRUE(saida.contains("segurando")) << p.readAllStandardError().toStdString();
    // Killed rather than asked to quit, so the process cannot end its own transaction.
    p.kill();
    p.waitForFinished();
    const auto inicio = std::chrono::steady_clock::now();
    // The dead process never committed, so the counter still stands at 5 and no number is lost.
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000007")), QStringLiteral("000005"));
    // the others wait for about the engine's lock timeout, well within the draw's retry
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
}

TEST_F(Codigos, ContadorZeradoNegativoOuNuloRecomeca) {
    // Zero, a negative number and NULL all count as a fresh counter: the draw returns 1 and stores
    // 2.
    for (const QVariant& v : {QVariant(0), QVariant(-5), QVariant()}) {
        definirSequencia(QStringLiteral("000007"), v);
        EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000007")), QStringLiteral("000001")) << v.toString().toStdString();
        EXPECT_EQ(linha(econexao2, QStringLiteral("000007"))->sequencia, 2);
        EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000007")), QStringLiteral("000002"));
    }
}

TEST_F(Codigos, CodigoDeSeteDigitosNaoECortado) {
    definirSequencia(QStringLiteral("000032"), 1000000);
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000032")), QStringLiteral("1000000"));
    EXPECT_EQ(linha(econexao2, QStringLiteral("000032"))->sequencia, 1000001);
}

TEST_F(Codigos, SorteioDeUmaPostagemDesfeitaContinuaGasto) {
    db::Conexao principal{db::Modo::Explicito};
    principal.abrir(banco.parametros());
    definirSequencia(QStringLiteral("000048"), 10);
    // Leaves the posting's transaction open with a change to another row of the same table. The
    // draw below must neither wait for it nor be undone with it.
    db::Consulta u(principal, QStringLiteral("update c000000 set TABELA = 'EM POSTAGEM' where CODIGO = '000004'"));
    u.executar();
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000048")), QStringLiteral("000010"));
    principal.desfazer();
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000048")), QStringLiteral("000011"));
}

TEST_F(Codigos, DevolucaoSoQuandoNinguemSorteouDepois) {
    definirSequencia(QStringLiteral("000007"), 5);
    const QString c = core::codifica(econexao2, QStringLiteral("000007"));
    EXPECT_TRUE(core::devolverCodigo(econexao2, QStringLiteral("000007"), c));
    EXPECT_EQ(linha(econexao2, QStringLiteral("000007"))->sequencia, 5);
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000007")), c);

    core::codifica(econexao2, QStringLiteral("000007"));  // another workstation drew the next one
    // A code can go back only while the counter stands exactly one above it. Code 5 needs a 6
    // there, but the second workstation's draw has moved it to 7, so the call refuses and changes
    // nothing.
    EXPECT_FALSE(core::devolverCodigo(econexao2, QStringLiteral("000007"), c));
    EXPECT_EQ(linha(econexao2, QStringLiteral("000007"))->sequencia, 7);
    // Text that is not a number is refused in the same way, without an exception.
    EXPECT_FALSE(core::devolverCodigo(econexao2, QStringLiteral("000007"), QStringLiteral("abc")));
}

class CodigosComConflito : public Codigos {
protected:
    db::Conexao outra{db::Modo::Explicito};
    void SetUp() override {
        // The base must run first because it opens the connection definirSequencia uses. The
        // counter is also set before outra touches the row, since afterwards that write would
        // itself run into the lock.
        Codigos::SetUp();
        definirSequencia(QStringLiteral("000044"), 20);
        outra.abrir(banco.parametros());
        db::Consulta u(outra, QStringLiteral("update c000000 set SEQUENCIA = SEQUENCIA + 1 where CODIGO = '000044'"));
        u.executar();  // holds the row, uncommitted
    }
};

TEST_F(CodigosComConflito, RepeteAteAOutraTransacaoTerminar) {
    std::thread t([&] {
        std::this_thread::sleep_for(300ms);
        outra.confirmar();
    });
    // The held update raised 20 to 21 and was committed during the wait, so the draw must work
    // from the new value. Getting 20 would mean that it had used a stale read.
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000044")), QStringLiteral("000021"));
    t.join();
}

TEST_F(CodigosComConflito, DesisteComOErroDoConflito) {
    const auto inicio = std::chrono::steady_clock::now();
    try {
        core::codifica(econexao2, QStringLiteral("000044"));
        // Reached only if the draw returns normally, which must not happen while outra keeps the
        // row.
        FAIL() << "drew a code from a held row";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehConflitoDeBloqueio());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 15s);
    outra.desfazer();
    // The held change was undone and the failed draw consumed nothing, so 20 is still next.
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000044")), QStringLiteral("000020"));
}

// Two workstations at once: each process draws its codes and prints them.
class DoisProcessos {
public:
    // Starts both processes at once. The environment has to be set before start(), because a
    // running process no longer picks it up.
    DoisProcessos(const QString& host, const QString& arquivo, const QString& senha, const QString& chaves, int n) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMBRISA_SENHA"), senha);
        for (QProcess& p : processos) {
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(SORTEAR_CODIGOS), {QString::fromLocal8Bit(qgetenv("FIREBIRD")), host, arquivo,
                                                      chaves, QString::number(n)});
        }
    }

    // Waits until both are connected, then lets them draw at the same moment.
    std::vector<QStringList> executar() {
        // Both must have reported ready before either gets its newline. Otherwise the first could
        // finish its draws before the second had connected, and nothing would compete.
        for (QProcess& p : processos) {
            // Waits for a whole line, not just some bytes. On a timeout the line read is empty and
            // the check below fails with the process's error output.
            while (!p.canReadLine() && p.waitForReadyRead(30000)) {
            }
            EXPECT_EQ(p.readLine().trimmed(), "pronto") << p.readAllStandardError().toStdString();
        }
        for (QProcess& p : processos)
            p.write("\n");
        std::vector<QStringList> saidas;
        for (QProcess& p : processos) {
            p.closeWriteChannel();
            EXPECT_TRUE(p.waitForFinished(120000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            saidas.push_back(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        }
        return saidas;
    }

private:
    QProcess processos[2];
};

// Two runs of 500 lines giving 1000 distinct codes means that none was drawn twice, and finding
// each number from 1 to 1000 means that none was skipped. The counter must start at 1 for this to
// hold.
void conferirMilCodigos(const std::vector<QStringList>& saidas) {
    QSet<QString> codigos;
    for (const QStringList& s : saidas) {
        EXPECT_EQ(s.size(), 500);
        // A line is the key, a space and the code; the part after the first space is the code.
        for (const QString& linha : s)
            codigos.insert(linha.section(QLatin1Char(' '), 1));
    }
    EXPECT_EQ(codigos.size(), 1000);
    for (int i = 1; i <= 1000; ++i)
        EXPECT_TRUE(codigos.contains(core::zerarcodigo(QString::number(i), 6))) << i;
}

// Each process draws once per key, so a key must end up with exactly 000001 and 000002. If both
// had created the counter for themselves, the two equal codes would collapse into one set entry
// and the comparison would fail.
void conferirPrimeirosSorteios(const std::vector<QStringList>& saidas, int chaves) {
    QMap<QString, QSet<QString>> porChave;
    for (const QStringList& s : saidas)
        for (const QString& linha : s)
            porChave[linha.section(QLatin1Char(' '), 0, 0)].insert(linha.section(QLatin1Char(' '), 1));
    EXPECT_EQ(porChave.size(), chaves);
    for (auto it = porChave.cbegin(); it != porChave.cend(); ++it)
        EXPECT_EQ(it.value(), (QSet<QString>{QStringLiteral("000001"), QStringLiteral("000002")})) << it.key().toStdString();
}

// Builds a comma-separated list of six-character keys, N00001, N00002 and so on, meant to have no
// counter row yet.
QString chavesNovas(int n) {
    QStringList c;
    for (int i = 1; i <= n; ++i)
        c << QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0'));
    return c.join(QLatin1Char(','));
}

TEST_F(Codigos, DoisProcessosEmbutidosNaoRepetemCodigos) {
    definirSequencia(QStringLiteral("000032"), 1);
    econexao2.fechar();  // only the two workstations hold the file while they draw
    conferirMilCodigos(DoisProcessos({}, banco.arquivo(), {}, QStringLiteral("000032"), 500).executar());
    // Here the processes compete to create the counters, where the run above competed for one that
    // already existed.
    conferirPrimeirosSorteios(DoisProcessos({}, banco.arquivo(), {}, chavesNovas(40), 1).executar(), 40);
}

// Does not use the Codigos fixture, whose SetUp would open the file through the embedded engine.
TEST(CodigosNoServidor, DoisProcessosPeloServidorNaoRepetemCodigos) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server on this machine";
    // the server opens its own copy; this file is never opened embedded
    teste::BancoTeste banco;
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(p);
        // A plain update, so it relies on the test database already having this counter row. The
        // block around it closes the connection before the two processes start.
        c.executar(QStringLiteral("update c000000 set SEQUENCIA = 1 where CODIGO = '000004'"));
    }
    conferirMilCodigos(DoisProcessos(p.host, p.arquivo, p.senha, QStringLiteral("000004"), 500).executar());
    conferirPrimeirosSorteios(DoisProcessos(p.host, p.arquivo, p.senha, chavesNovas(40), 1).executar(), 40);
}

}  // namespace
