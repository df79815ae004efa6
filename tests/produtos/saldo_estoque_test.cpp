#include "core/codigos.h"
#include "core/comparador_estrutura.h"
#include "core/instalacao.h"
#include "core/postagem.h"
#include "produtos/movimento_estoque.h"
#include "db/banco.h"
#include "support/banco_teste.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace {

using namespace std::chrono_literals;

class SaldoEstoque : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    void produto(const QString& codigo, const QVariant& estoque) {
        db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values (:C, 'P', :E)"))
            .param(QStringLiteral("C"), codigo)
            .param(QStringLiteral("E"), estoque)
            .executar();
    }
    QString mover(db::Conexao& c, const QString& codproduto, int tipo, double qtde) {
        produtos::Movimento m;
        m.codproduto = codproduto;
        m.movimento = tipo;
        m.qtde = qtde;
        return produtos::gravarMovimento(c, econexao2, m);
    }
    struct Saldo {
        bool existe = false;
        double inicial = 0, entradas = 0, saidas = 0, atual = 0;
    };
    Saldo saldo(db::Conexao& c, const QString& codproduto) {
        db::Consulta q(c, QStringLiteral("select ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL from c000100 "
                                         "where CODPRODUTO = :C"));
        q.param(QStringLiteral("C"), codproduto);
        if (!q.proxima())
            return {};
        return {true, q.real(QStringLiteral("ESTOQUE_INICIAL")), q.real(QStringLiteral("ENTRADAS")),
                q.real(QStringLiteral("SAIDAS")), q.real(QStringLiteral("ESTOQUE_ATUAL"))};
    }
    // The stock rebuild's rule: entries are the positive signed quantities,
    // exits the negative ones; production kinds are the run's own business.
    void confere(const QString& codproduto, double inicial) {
        db::Consulta q(conexao, QStringLiteral("select coalesce(sum(iif(MOVIMENTO_ESTOQUE > 0, MOVIMENTO_ESTOQUE, 0)), 0) as E, "
                                               "coalesce(sum(iif(MOVIMENTO_ESTOQUE < 0, -MOVIMENTO_ESTOQUE, 0)), 0) as S "
                                               "from c000032 where CODPRODUTO = :C and MOVIMENTO not between 11 and 14"));
        q.param(QStringLiteral("C"), codproduto);
        ASSERT_TRUE(q.proxima());
        const double e = q.real(QStringLiteral("E")), s = q.real(QStringLiteral("S"));
        const Saldo sd = saldo(conexao, codproduto);
        ASSERT_TRUE(sd.existe) << codproduto.toStdString();
        EXPECT_DOUBLE_EQ(sd.inicial, inicial);
        EXPECT_DOUBLE_EQ(sd.entradas, e);
        EXPECT_DOUBLE_EQ(sd.saidas, s);
        EXPECT_DOUBLE_EQ(sd.atual, inicial + e - s);
    }
};

TEST_F(SaldoEstoque, IncluirProdutoCriaOSaldoEExcluirRemove) {
    produto(QStringLiteral("000001"), 7.5);
    produto(QStringLiteral("000002"), QVariant());
    const Saldo a = saldo(conexao, QStringLiteral("000001")), b = saldo(conexao, QStringLiteral("000002"));
    EXPECT_TRUE(a.existe);
    EXPECT_DOUBLE_EQ(a.inicial, 7.5);
    EXPECT_DOUBLE_EQ(a.atual, 7.5);
    EXPECT_DOUBLE_EQ(a.entradas, 0);
    EXPECT_TRUE(b.existe);
    EXPECT_DOUBLE_EQ(b.atual, 0);
    db::Consulta(conexao, QStringLiteral("delete from c000025 where CODIGO = '000001'")).executar();
    EXPECT_FALSE(saldo(conexao, QStringLiteral("000001")).existe);
    EXPECT_TRUE(saldo(conexao, QStringLiteral("000002")).existe);
}

TEST_F(SaldoEstoque, SegueInclusoesAlteracoesEExclusoesDeTodosOsTipos) {
    produto(QStringLiteral("000001"), 100);
    produto(QStringLiteral("000002"), 10);
    produto(QStringLiteral("000003"), 0);
    db::Consulta(conexao, QStringLiteral("delete from c000100 where CODPRODUTO = '000003'")).executar();
    conexao.confirmar();
    QList<int> tipos;
    for (int t = 0; t <= 20; ++t)
        tipos << t;
    tipos << 99 << 50;
    for (int t : tipos)
        mover(conexao, QStringLiteral("000001"), t, 2 + t % 3);
    mover(conexao, QStringLiteral("000001"), 10, -4);  // an adjustment that removes stock
    confere(QStringLiteral("000001"), 100);

    const struct {
        const char* sql;
    } passos[] = {
        {"update c000032 set QTDE = 9, MOVIMENTO_ESTOQUE = -9 where MOVIMENTO = 2"},
        {"update c000032 set MOVIMENTO_ESTOQUE = 6 where MOVIMENTO = 1"},
        {"update c000032 set MOVIMENTO = 12 where MOVIMENTO = 7"},        // into a production kind
        {"update c000032 set MOVIMENTO = 4 where MOVIMENTO = 11"},        // out of one
        {"update c000032 set CODPRODUTO = '000002' where MOVIMENTO in (4, 16)"},
        {"update c000032 set DATA = current_timestamp"},                 // no stock effect
        {"delete from c000032 where MOVIMENTO in (0, 5, 10)"},
        {"delete from c000032 where MOVIMENTO = 13"},
        {"update c000032 set CODPRODUTO = '000003' where MOVIMENTO = 8"},  // a product with no balance row yet
    };
    for (const auto& p : passos) {
        db::Consulta(conexao, QString::fromUtf8(p.sql)).executar();
        confere(QStringLiteral("000001"), 100);
        confere(QStringLiteral("000002"), 10);
    }
    confere(QStringLiteral("000003"), 0);

    // production rows alone move nothing
    const Saldo antes = saldo(conexao, QStringLiteral("000002"));
    for (int t : {11, 12, 13, 14})
        mover(conexao, QStringLiteral("000002"), t, 5);
    db::Consulta(conexao, QStringLiteral("update c000032 set QTDE = 1, MOVIMENTO_ESTOQUE = 1 where MOVIMENTO = 14")).executar();
    db::Consulta(conexao, QStringLiteral("delete from c000032 where MOVIMENTO = 12")).executar();
    const Saldo depois = saldo(conexao, QStringLiteral("000002"));
    EXPECT_DOUBLE_EQ(depois.atual, antes.atual);
    EXPECT_DOUBLE_EQ(depois.entradas, antes.entradas);
    EXPECT_DOUBLE_EQ(depois.saidas, antes.saidas);
}

TEST_F(SaldoEstoque, CodigoQueNaoEProdutoNaoDeixaSaldoParaOProdutoQueVierDepois) {
    mover(conexao, QStringLiteral("000077"), 1, 5);
    EXPECT_FALSE(saldo(conexao, QStringLiteral("000077")).existe);
    conexao.desfazer();
    EXPECT_FALSE(saldo(econexao2, QStringLiteral("000077")).existe);
    produto(QStringLiteral("000077"), 12);
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000077")).atual, 12);

    // a row such a movement left in an older database does not decide the new product's start
    db::Consulta(econexao2, QStringLiteral("insert into c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, "
                                           "ESTOQUE_ATUAL) values ('000088', 0, 3, 0, 3)"))
        .executar();
    produto(QStringLiteral("000088"), 9);
    const Saldo s = saldo(conexao, QStringLiteral("000088"));
    EXPECT_DOUBLE_EQ(s.inicial, 9);
    EXPECT_DOUBLE_EQ(s.entradas, 0);
    EXPECT_DOUBLE_EQ(s.atual, 9);
}

TEST_F(SaldoEstoque, QuantidadeNaoFinitaERecusadaPeloBanco) {
    produto(QStringLiteral("000001"), 10);
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        for (int tipo : {1, 12}) {  // production kinds too, though they leave the balance alone
            try {
                mover(conexao, QStringLiteral("000001"), tipo, v);
                ADD_FAILURE() << v << " aceito no tipo " << tipo;
            } catch (const db::Erro& e) {
                EXPECT_TRUE(e.texto().contains(QStringLiteral("Quantidade inválida"))) << e.texto().toStdString();
            }
        }
    }
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000001")).atual, 10);
    db::Consulta q(conexao, QStringLiteral("select count(*) as N from c000032"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 0);
}

// Two workstations post the same product: the second meets the first one's
// uncommitted balance row.
TEST_F(SaldoEstoque, SegundaPostagemSimultaneaFalhaSemNadaPelaMetadeEDepoisPassa) {
    produto(QStringLiteral("000001"), 10);
    conexao.confirmar();
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());

    mover(conexao, QStringLiteral("000001"), 2, 3);  // held, not committed
    produtos::MovimentoManual m;
    m.codproduto = QStringLiteral("000001");
    m.qtde = 1;
    m.total = core::Moeda::deDouble(1);
    m.data = QDate(2026, 3, 10);
    try {
        produtos::gravarMovimentoManual(outra, econexao2, m);
        FAIL() << "a segunda postagem passou com o saldo preso";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehConflitoDeBloqueio()) << e.texto().toStdString();
    }
    {
        db::Consulta q(outra, QStringLiteral("select count(*) as N from c000032"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.inteiro(QStringLiteral("N")), 0);
    }
    outra.confirmar();  // commits nothing of the failed posting
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000001")).atual, 7);

    conexao.confirmar();
    produtos::gravarMovimentoManual(outra, econexao2, m);
    conexao.confirmar();
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000001")).atual, 8);
    confere(QStringLiteral("000001"), 10);
}

// A product with no balance row yet: the first movement makes it, and a
// second desk at that moment meets it as a lock conflict, not as a
// duplicate key.
TEST_F(SaldoEstoque, SaldoCriadoPelaPrimeiraPostagemTambemEsperaAVez) {
    produto(QStringLiteral("000050"), 0);
    db::Consulta(conexao, QStringLiteral("delete from c000100 where CODPRODUTO = '000050'")).executar();
    conexao.confirmar();
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    mover(conexao, QStringLiteral("000050"), 1, 5);  // its balance row is new and held
    produtos::MovimentoManual m;
    m.codproduto = QStringLiteral("000050");
    m.qtde = 2;
    m.data = QDate(2026, 3, 10);
    try {
        produtos::gravarMovimentoManual(outra, econexao2, m);
        FAIL() << "a segunda postagem passou com o saldo preso";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.ehConflitoDeBloqueio()) << e.texto().toStdString();
    }
    conexao.confirmar();
    produtos::gravarMovimentoManual(outra, econexao2, m);
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000050")).atual, 7);

    // a product still being registered on another desk: refused, never posted without its balance
    produto(QStringLiteral("000060"), 4);
    m.codproduto = QStringLiteral("000060");
    try {
        produtos::gravarMovimentoManual(outra, econexao2, m);
        FAIL() << "movimento sem saldo";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("outro terminal"))) << e.texto().toStdString();
    }
    conexao.confirmar();
    produtos::gravarMovimentoManual(outra, econexao2, m);
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000060")).atual, 6);
}

// Within the retry window the second posting waits its turn instead of failing.
TEST_F(SaldoEstoque, PostagemRepeteEnquantoAOutraTermina) {
    produto(QStringLiteral("000001"), 0);
    conexao.confirmar();
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    mover(conexao, QStringLiteral("000001"), 1, 5);
    std::thread t([&] {
        std::this_thread::sleep_for(300ms);
        conexao.confirmar();
    });
    produtos::MovimentoManual m;
    m.codproduto = QStringLiteral("000001");
    m.qtde = 2;
    m.saida = true;
    m.data = QDate(2026, 3, 10);
    EXPECT_NO_THROW(produtos::gravarMovimentoManual(outra, econexao2, m));
    t.join();
    conexao.confirmar();
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000001")).atual, 3);
}

// A posting's balance rows take its movements only as it commits, in product
// order. A commit that meets a row another desk holds goes back whole and is
// tried again: the products folded before the held one are not counted twice.
TEST_F(SaldoEstoque, ConfirmacaoQueEncontraSaldoPresoRepeteSemContarDuasVezes) {
    produto(QStringLiteral("000001"), 10);
    produto(QStringLiteral("000002"), 10);
    conexao.confirmar();
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    mover(conexao, QStringLiteral("000002"), 1, 5);  // held outside any posting
    std::thread t([&] {
        std::this_thread::sleep_for(300ms);
        conexao.confirmar();
    });
    std::vector<produtos::Movimento> linhas(2);
    linhas[0].codproduto = QStringLiteral("000002");
    linhas[1].codproduto = QStringLiteral("000001");
    for (produtos::Movimento& m : linhas) {
        m.movimento = 2;
        m.qtde = 1;
    }
    EXPECT_NO_THROW(core::postar(outra, [&] {
        produtos::gravarMovimentos(outra, econexao2, linhas);
        // until the commit the posting's own balance rows show the stock before it
        EXPECT_DOUBLE_EQ(saldo(outra, QStringLiteral("000001")).atual, 10);
    }));
    t.join();
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000001")).atual, 9);
    EXPECT_DOUBLE_EQ(saldo(conexao, QStringLiteral("000002")).atual, 14);
    confere(QStringLiteral("000001"), 10);
    confere(QStringLiteral("000002"), 10);
}

// Three desks posting sales of the same products at the same moment, each
// listing them in its own order: every posting goes through.
TEST_F(SaldoEstoque, PostagensSimultaneasDosMesmosProdutosPassamTodas) {
    constexpr int kProdutos = 6, kDesks = 3, kVendas = 8;
    for (int p = 1; p <= kProdutos; ++p)
        produto(QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0')), 100);
    conexao.confirmar();
    std::atomic<int> prontos{0}, falhas{0};
    std::vector<std::thread> desks;
    for (int d = 0; d < kDesks; ++d)
        desks.emplace_back([&, d] {
            db::Conexao c{db::Modo::Explicito}, e{db::Modo::AutoCommit};
            c.abrir(banco.parametros());
            e.abrir(banco.parametros());
            ++prontos;
            while (prontos < kDesks)
                std::this_thread::yield();
            for (int v = 0; v < kVendas; ++v) {
                const QStringList codigos = core::codificaBloco(e, QStringLiteral("000032"), kProdutos);
                std::vector<produtos::Movimento> linhas(kProdutos);
                for (int k = 0; k < kProdutos; ++k) {
                    const int p = d % 2 ? kProdutos - k : k + 1;
                    linhas[size_t(k)].codigo = codigos[k];
                    linhas[size_t(k)].codproduto = QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0'));
                    linhas[size_t(k)].movimento = 2;
                    linhas[size_t(k)].qtde = 1;
                }
                try {
                    core::postar(c, [&] { produtos::gravarMovimentos(c, e, linhas); });
                } catch (const std::exception&) {
                    ++falhas;
                }
            }
        });
    for (std::thread& t : desks)
        t.join();
    EXPECT_EQ(falhas, 0);
    for (int p = 1; p <= kProdutos; ++p) {
        const QString codigo = QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0'));
        EXPECT_DOUBLE_EQ(saldo(conexao, codigo).atual, 100 - kDesks * kVendas) << p;
        confere(codigo, 100);
    }
}

// A database made before the balance moved to the commit: no table of pending
// quantities, no commit and connect triggers, the movement procedure that writes the
// balance row at once (its text as those databases hold it).
const char* const kSaldoAntigo = R"(
DROP TRIGGER ESTOQUE_CONFIRMAR;
DROP TRIGGER ESTOQUE_CONECTAR;
SET TERM ^ ;
ALTER PROCEDURE ESTOQUE_MOVIMENTAR (PRODUTO VARCHAR(10), QTDE DOUBLE PRECISION, SINAL INTEGER)
AS
DECLARE VARIABLE INICIAL DOUBLE PRECISION;
DECLARE VARIABLE OCUPADO SMALLINT = 0;
BEGIN
  IF (PRODUTO IS NULL OR QTDE IS NULL OR QTDE = 0) THEN
    EXIT;
  IF (NOT EXISTS (SELECT 1 FROM c000100 WHERE CODPRODUTO = :PRODUTO)) THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM c000025 WHERE CODIGO = :PRODUTO)) THEN
    BEGIN
      IN AUTONOMOUS TRANSACTION DO
      BEGIN
        INSERT INTO c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL)
        VALUES (:PRODUTO, 0, 0, 0, 0);
        DELETE FROM c000100 WHERE CODPRODUTO = :PRODUTO;
        WHEN ANY DO
          OCUPADO = 1;
      END
      IF (OCUPADO = 1) THEN
        EXCEPTION ESTOQUE_SALDO_OCUPADO;
      EXIT;
    END
    INICIAL = COALESCE((SELECT ESTOQUE FROM c000025 WHERE CODIGO = :PRODUTO), 0);
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      INSERT INTO c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL)
      VALUES (:PRODUTO, :INICIAL, 0, 0, :INICIAL);
      WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO
      BEGIN
      END
    END
  END
  UPDATE c000100 SET
    ENTRADAS = COALESCE(ENTRADAS, 0) + :SINAL * IIF(:QTDE > 0, :QTDE, 0),
    SAIDAS = COALESCE(SAIDAS, 0) + :SINAL * IIF(:QTDE < 0, -:QTDE, 0),
    ESTOQUE_ATUAL = COALESCE(ESTOQUE_ATUAL, 0) + :SINAL * :QTDE
  WHERE CODPRODUTO = :PRODUTO;
  IF (ROW_COUNT = 0) THEN
    EXCEPTION ESTOQUE_SALDO_OCUPADO;
END^
SET TERM ; ^
DROP TABLE ESTOQUE_PENDENTE;
)";

// The structure update brings such a database the pending table, the commit
// and connect triggers and the new procedure together. While a desk holds the old procedure
// (it has posted and stays open) the update is refused whole, naming it; once
// that desk is closed it goes through, and sales posted afterwards reach the
// balance, also from a desk that stayed connected through the update (it never
// runs the new commit trigger, so it keeps writing the balance at once).
TEST_F(SaldoEstoque, BancoAntigoAtualizadoPassaASomarNaConfirmacao) {
    teste::BancoTeste antigo;
    {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(antigo.parametros());
        db::executarScript(c, QString::fromUtf8(kSaldoAntigo));
    }
    auto vender = [&](db::Conexao& c, db::Conexao& e, double qtde) {
        std::vector<produtos::Movimento> linhas(2);
        linhas[0].codproduto = QStringLiteral("000002");
        linhas[1].codproduto = QStringLiteral("000001");
        for (produtos::Movimento& m : linhas) {
            m.movimento = 2;
            m.qtde = qtde;
        }
        core::postar(c, [&] { produtos::gravarMovimentos(c, e, linhas); });
    };
    db::Conexao parada{db::Modo::Explicito}, paradaCodigos{db::Modo::AutoCommit};
    parada.abrir(antigo.parametros());
    paradaCodigos.abrir(antigo.parametros());
    {
        db::Conexao desk{db::Modo::Explicito}, deskCodigos{db::Modo::AutoCommit};
        desk.abrir(antigo.parametros());
        deskCodigos.abrir(antigo.parametros());
        db::Consulta(desk, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000001', 'P', 50)")).executar();
        db::Consulta(desk, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000002', 'P', 50)")).executar();
        desk.confirmar();
        vender(desk, deskCodigos, 1);  // the old way: the balance moves at once
        EXPECT_DOUBLE_EQ(saldo(desk, QStringLiteral("000001")).atual, 49);

        QTemporaryDir copias;
        try {
            core::atualizarEstruturaBanco(antigo.parametros(), banco.parametros(), copias.path());
            ADD_FAILURE() << "the update went through while a desk held the procedure";
        } catch (const db::Erro& e) {
            EXPECT_TRUE(e.texto().contains(QStringLiteral("ESTOQUE_MOVIMENTAR"))) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QStringLiteral("em uso em outro terminal"))) << e.texto().toStdString();
        }
        vender(desk, deskCodigos, 1);
        EXPECT_DOUBLE_EQ(saldo(desk, QStringLiteral("000001")).atual, 48);
    }

    QTemporaryDir copias;
    core::ResultadoEstrutura r;
    try {
        r = core::atualizarEstruturaBanco(antigo.parametros(), banco.parametros(), copias.path());
    } catch (const db::Erro& e) {
        FAIL() << e.texto().toStdString();
    }
    EXPECT_EQ(r.comandos, 4);
    EXPECT_TRUE(r.ignoradas.isEmpty()) << r.ignoradas.join(u'\n').toStdString();

    db::Conexao nova{db::Modo::Explicito}, novaCodigos{db::Modo::AutoCommit};
    nova.abrir(antigo.parametros());
    novaCodigos.abrir(antigo.parametros());
    vender(nova, novaCodigos, 2);
    vender(parada, paradaCodigos, 4);
    for (const char* codigo : {"000001", "000002"}) {
        EXPECT_DOUBLE_EQ(saldo(nova, QString::fromLatin1(codigo)).atual, 42) << codigo;
        EXPECT_DOUBLE_EQ(saldo(nova, QString::fromLatin1(codigo)).saidas, 8) << codigo;
    }
}

// A database of the version before: its movement procedure looked for the
// balance row of each movement of a posting, and its commit trigger refused a
// product without one (the procedure and trigger as 032 makes them). The
// structure update brings the procedure that makes a missing row, though it
// was created after the two that call it; a posting then makes the row of a
// product without one at its commit, from the opening stock, and a code that
// is no product still gets none.
TEST_F(SaldoEstoque, BancoAnteriorAtualizadoFazNaConfirmacaoOSaldoQueFalta) {
    teste::BancoTeste anterior;
    {
        QFile f(core::pastaEsquema() + QStringLiteral("/principal/032_produtos_saldo.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        QString script = QStringLiteral("SET TERM ^ ;\n");
        for (const char* nome : {"PROCEDURE ESTOQUE_MOVIMENTAR", "TRIGGER ESTOQUE_CONFIRMAR"}) {
            const QRegularExpression criacao(QStringLiteral("CREATE %1\\b.*?END\\^").arg(QLatin1String(nome)),
                                             QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = criacao.match(texto);
            ASSERT_TRUE(m.hasMatch()) << nome;
            script += QStringLiteral("CREATE OR ALTER") + m.captured().mid(6) + QLatin1Char('\n');
        }
        script += QStringLiteral("SET TERM ; ^\nDROP PROCEDURE ESTOQUE_SALDO_CRIAR;\n");
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(anterior.parametros());
        db::executarScript(c, script);
    }
    QTemporaryDir copias;
    core::ResultadoEstrutura r;
    try {
        r = core::atualizarEstruturaBanco(anterior.parametros(), banco.parametros(), copias.path());
    } catch (const db::Erro& e) {
        FAIL() << e.texto().toStdString();
    }
    EXPECT_TRUE(r.ignoradas.isEmpty()) << r.ignoradas.join(u'\n').toStdString();

    db::Conexao c{db::Modo::Explicito}, codigos{db::Modo::AutoCommit};
    c.abrir(anterior.parametros());
    codigos.abrir(anterior.parametros());
    for (const char* sql : {"insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000001', 'P', 10)",
                            "insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000002', 'P', 5)",
                            "delete from c000100 where CODPRODUTO = '000001'"})
        db::Consulta(c, QString::fromLatin1(sql)).executar();
    c.confirmar();
    const struct {
        const char* produto;
        int tipo;
        double qtde;
    } itens[] = {{"000002", 2, 1}, {"000001", 2, 2}, {"000077", 2, 1}, {"000001", 1, 3}};
    std::vector<produtos::Movimento> linhas;
    for (const auto& i : itens) {
        produtos::Movimento m;
        m.codproduto = QString::fromLatin1(i.produto);
        m.movimento = i.tipo;
        m.qtde = i.qtde;
        linhas.push_back(m);
    }
    core::postar(c, [&] { produtos::gravarMovimentos(c, codigos, linhas); });

    const Saldo novo = saldo(c, QStringLiteral("000001"));
    ASSERT_TRUE(novo.existe);
    EXPECT_DOUBLE_EQ(novo.inicial, 10);
    EXPECT_DOUBLE_EQ(novo.entradas, 3);
    EXPECT_DOUBLE_EQ(novo.saidas, 2);
    EXPECT_DOUBLE_EQ(novo.atual, 11);
    EXPECT_DOUBLE_EQ(saldo(c, QStringLiteral("000002")).atual, 4);
    EXPECT_FALSE(saldo(c, QStringLiteral("000077")).existe);
}

}  // namespace
