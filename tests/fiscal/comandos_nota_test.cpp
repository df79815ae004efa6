#include "fiscal/comandos_nota.h"
#include "core/postagem.h"
#include "db/conexao.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

QString valor(db::Conexao& c, const QString& sql) {
    db::Consulta q(c, sql);
    const QString r = q.proxima() ? q.valor(0).toString() : QStringLiteral("(nada)");
    q.fechar();
    c.desfazer();
    return r;
}

// An invoice `codigo` with a grid item of 2, a serial item, an item without movement, a duplicate and a receivable.
void semearNota(db::Conexao& c, const QString& codigo, const char* movimento, int situacao, const char* nfe,
                double pago = 0) {
    const QString sqls[] = {
        QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, MOVIMENTO, BAIXA_ESTOQUE, SITUACAO, "
                       "NFE_SITUACAO, TOTAL_NOTA, VALOR_PRODUTOS, FRETE) values ('%1', '000%1', date '2026-03-10', "
                       "'000012', '%2', 'S', %3, %4, 30, 28, 2)")
            .arg(codigo, QLatin1String(movimento))
            .arg(situacao)
            .arg(QLatin1String(nfe)),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, CODGRADE, QTDE, UNITARIO, TOTAL, "
                       "CODLANCAMENTO) values ('%1A', '%1', 'P00001', 'G%1', 2, 5, 10, 'L%1A')").arg(codigo),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, SERIAL, QTDE, UNITARIO, TOTAL, "
                       "CODLANCAMENTO) values ('%1B', '%1', 'P00002', ' SN%1 ', 1, 18, 18, 'L%1B')").arg(codigo),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, TOTAL, CODLANCAMENTO) "
                       "values ('%1C', '%1', 'P00002', 1, 0, 0, 'XXXXXX')").arg(codigo),
        QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, QTDE, MOVIMENTO, DATA) values ('L%1A', 'P00001', 2, 3, "
                       "date '2026-03-10')").arg(codigo),
        QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, QTDE, MOVIMENTO, DATA) values ('L%1B', 'P00002', 1, 3, "
                       "date '2026-03-10')").arg(codigo),
        QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values ('G%1', 'P00001', 5)").arg(codigo),
        QStringLiteral("insert into c000022 (CODIGO, SERIAL, CODPRODUTO, SITUACAO, CLIENTE, CODCLIENTE, DATAVENDA, "
                       "CODVENDA, PRECOVENDA) values ('S%1', 'SN%1', 'P00002', 2, 'ANA', '000012', "
                       "date '2026-03-10', '%1', 18)").arg(codigo),
        QStringLiteral("insert into c000117 (CODIGO, COD_NOTA, NUMERO, VALOR) values ('D%1', '%1', '01', 30)").arg(codigo),
        QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, VALOR_PAGO) values ('R%1', 'NF%1', '000012', "
                       "%2)").arg(codigo).arg(pago),
    };
    for (const QString& s : sqls)
        executar(c, s);
    c.confirmar();
}

class ComandosNota : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    void SetUp() override {
        c.abrir(banco.parametros());
        executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'ANA')"));
        for (const char* p : {"P00001", "P00002"})
            executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('%1', 'PRODUTO')")
                            .arg(QLatin1String(p)));
        c.confirmar();
    }
    QString contar(const QString& tabela, const QString& condicao) {
        return valor(c, QStringLiteral("select count(*) from %1 where %2").arg(tabela, condicao));
    }
    // the rows an invoice leaves: header, items, movements, duplicates, receivables; grid stock; serial
    QString rastro(const QString& n) {
        return QStringList{contar(QStringLiteral("c000061"), QStringLiteral("CODIGO = '%1'").arg(n)),
                           contar(QStringLiteral("c000062"), QStringLiteral("CODNOTA = '%1'").arg(n)),
                           contar(QStringLiteral("c000032"), QStringLiteral("CODIGO starting with 'L%1'").arg(n)),
                           contar(QStringLiteral("c000117"), QStringLiteral("COD_NOTA = '%1'").arg(n)),
                           contar(QStringLiteral("c000049"), QStringLiteral("CODVENDA = 'NF%1'").arg(n)),
                           valor(c, QStringLiteral("select ESTOQUE from c000021 where CODIGO = 'G%1'").arg(n)),
                           valor(c, QStringLiteral("select SITUACAO || '/' || coalesce(CODCLIENTE, '-') || '/' || "
                                                   "coalesce(CODVENDA, '-') || '/' || coalesce(cast(cast(DATAVENDA as date) as "
                                                   "varchar(10)), '-') || '/' || cast(PRECOVENDA as integer) from c000022 where "
                                                   "CODIGO = 'S%1'").arg(n))}
            .join(QLatin1Char(' '));
    }
};

TEST_F(ComandosNota, ExclusaoDevolveEstoqueConformeAOrigem) {
    struct Caso {
        const char* codigo;
        const char* movimento;
        int situacao;
        const char* depois;
    };
    const Caso casos[] = {
        // exit: grid + 2, serial back in stock, everything of the invoice gone
        {"E1", "S", 1, "0 0 0 0 0 7 1/-/-/-/0"},
        // entry: grid − 2
        {"E2", "E", 1, "0 0 0 0 0 3 1/-/-/-/0"},
        // cancelled: header, duplicates, receivables gone; items kept, stock untouched
        {"E3", "S", 2, "0 3 2 0 0 5 2/000012/E3/2026-03-10/18"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        const QString n = QString::fromLatin1(k.codigo);
        semearNota(c, n, k.movimento, k.situacao, "3");
        EXPECT_EQ(rastro(n), QStringLiteral("1 3 2 1 1 5 2/000012/%1/2026-03-10/18").arg(n));
        fiscal::excluirNotaSaida(c, n);
        EXPECT_EQ(rastro(n), QString::fromLatin1(k.depois));
    }
}

TEST_F(ComandosNota, ExclusaoRecusadaNaoMudaNada) {
    semearNota(c, QStringLiteral("A6"), "S", 1, "6");
    semearNota(c, QStringLiteral("PG"), "S", 1, "3", 5);
    const struct {
        const char* codigo;
        const char* titulo;
        const char* texto;
    } casos[] = {
        {"A6", "Varlento", "Nota Validada e Transmitida, não é possível realizar o procedimento."},
        {"PG", "Aviso", fiscal::kPrestacaoPaga},
        {"XX", "Atenção", fiscal::kNotaNaoEncontrada},
    };
    for (const auto& k : casos) {
        const QString n = QString::fromLatin1(k.codigo);
        const QString antes = rastro(n);
        try {
            fiscal::excluirNotaSaida(c, n);
            ADD_FAILURE() << k.codigo;
        } catch (const fiscal::RecusaComandoNota& e) {
            EXPECT_EQ(e.titulo(), QString::fromUtf8(k.titulo));
            EXPECT_EQ(e.texto(), QString::fromUtf8(k.texto));
        }
        EXPECT_EQ(rastro(n), antes) << k.codigo;
    }
}

TEST_F(ComandosNota, ZerarSoNotaCancelada) {
    semearNota(c, QStringLiteral("Z1"), "S", 1, "3");
    semearNota(c, QStringLiteral("Z2"), "S", 2, "8");
    try {
        fiscal::zerarNotaSaida(c, QStringLiteral("Z1"));
        ADD_FAILURE();
    } catch (const fiscal::RecusaComandoNota& e) {
        EXPECT_EQ(e.titulo(), QStringLiteral("Erro"));
        EXPECT_EQ(e.texto(), QStringLiteral("Esta nota fiscal não está cancelada!"));
    }
    EXPECT_EQ(valor(c, QStringLiteral("select TOTAL_NOTA from c000061 where CODIGO = 'Z1'")), QStringLiteral("30"));
    fiscal::zerarNotaSaida(c, QStringLiteral("Z2"));
    EXPECT_EQ(valor(c, QStringLiteral("select cast(VALOR_PRODUTOS + TOTAL_NOTA + FRETE as integer) || '/' || NFE_SITUACAO || '/' || "
                                      "SITUACAO from c000061 where CODIGO = 'Z2'")),
              QStringLiteral("0/8/2"));
    EXPECT_EQ(valor(c, QStringLiteral("select cast(sum(QTDE) + sum(UNITARIO) + sum(TOTAL) as integer) || '/' || count(*) from c000062 "
                                      "where CODNOTA = 'Z2'")),
              QStringLiteral("0/3"));
}

// Only a regular "-nfe.xml" file inside the NF-e folder, without an authorisation, is removed.
TEST(XmlNota, SoArquivoDaPastaSemAutorizacao) {
    QTemporaryDir raiz;
    QDir d(raiz.path());
    d.mkpath(QStringLiteral("nfe"));
    const QString pasta = d.filePath(QStringLiteral("nfe"));
    auto criar = [](const QString& arquivo, const QByteArray& conteudo) {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
    };
    const QString assinado = pasta + QStringLiteral("/2626-nfe.xml");
    const QString autorizado = pasta + QStringLiteral("/2727-nfe.xml");
    const QString outro = pasta + QStringLiteral("/config.xml");
    const QString fora = d.filePath(QStringLiteral("2828-nfe.xml"));
    criar(assinado, "<NFe/>");
    criar(autorizado, "<nfeProc><NFe/><protNFe/></nfeProc>");
    criar(outro, "<x/>");
    criar(fora, "<NFe/>");
    QFile::link(fora, pasta + QStringLiteral("/2929-nfe.xml"));
    EXPECT_FALSE(fiscal::excluirXmlNota(autorizado, pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(outro, pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(fora, pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(pasta + QStringLiteral("/../2828-nfe.xml"), pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(pasta + QStringLiteral("/2929-nfe.xml"), pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(assinado, QString()));
    for (const QString& f : {autorizado, outro, fora})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(fiscal::excluirXmlNota(assinado, pasta));
    EXPECT_FALSE(QFile::exists(assinado));
}

// Two workstations deleting one invoice through the server: one does it, the other is told it is gone.
TEST(ComandosNotaServidor, DuasEstacoesExcluem) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'ANA')"));
        executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('P00001', 'A')"));
        executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('P00002', 'B')"));
        c.confirmar();
        semearNota(c, QStringLiteral("W1"), "S", 1, "3");
    }
    QString resultado[2];
    std::atomic<int> prontos{0};
    auto estacao = [&](int v) {
        db::Conexao conexao{db::Modo::Explicito};
        conexao.abrir(p);
        ++prontos;
        while (prontos < 2) {
        }
        try {
            fiscal::excluirNotaSaida(conexao, QStringLiteral("W1"));
            resultado[v] = QStringLiteral("ok");
        } catch (const core::Erro& e) {
            resultado[v] = e.texto();
        } catch (const std::exception& e) {
            resultado[v] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    QStringList r{resultado[0], resultado[1]};
    r.sort();
    EXPECT_EQ(r, (QStringList{QString::fromUtf8(fiscal::kNotaNaoEncontrada), QStringLiteral("ok")}));
    db::Conexao c{db::Modo::Explicito};
    c.abrir(p);
    EXPECT_EQ(valor(c, QStringLiteral("select ESTOQUE from c000021 where CODIGO = 'GW1'")), QStringLiteral("7"));
}

}  // namespace
