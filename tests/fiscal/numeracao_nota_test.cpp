/*
 * Checks how an invoice number is taken from the store's counter, held in row 000001 of c000004.
 * Small helpers set and read that counter, insert invoices and build the request. A table of cases
 * then runs through core::postarComResultado, where the number is taken and the invoice inserted
 * in one posting, and the number, the counter afterwards or the refusal text is compared. The last
 * test repeats this from two threads with a connection each through a Firebird server, so that
 * both compete for the same counter.
 */
#include "fiscal/numeracao_nota.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "db/conexao.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <gtest/gtest.h>
#include <QDir>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

QString contador(db::Conexao& c) {
    db::Consulta q(c, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"));
    q.proxima();
    return q.texto(QStringLiteral("NOTAFISCAL"));
}

// Commits at once, so the starting value is already in place before the posting under test and a
// refusal there cannot take it away.
void gravarContador(db::Conexao& c, const QString& valor) {
    db::Consulta(c, QStringLiteral("update c000004 set NOTAFISCAL = :V where CODIGO = '000001'"))
        .param(QStringLiteral("V"), valor)
        .executar();
    c.confirmar();
}

// Does not commit: inside a posting the invoice must stand or fall together with the number it
// uses, and outside one the caller commits.
void gravarNota(db::Conexao& c, const QString& codigo, const QString& numero) {
    db::Consulta(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF) "
                                   "values (:C, :N, '55', '1')"))
        .param(QStringLiteral("C"), codigo)
        .param(QStringLiteral("N"), numero)
        .executar();
}

// An empty digitado stands for a number field left untouched; mostrado is then the number that was
// on screen, which lets the result tell whether another one was given.
fiscal::PedidoNumeroNota pedido(std::optional<QString> digitado, qint64 mostrado = 0) {
    fiscal::PedidoNumeroNota p;
    p.digitado = std::move(digitado);
    p.mostrado = mostrado;
    p.modelo = QStringLiteral("55");
    p.serie = QStringLiteral("1");
    return p;
}

// Every way a number is taken: the number given, the counter after, or the
// refusal (then the counter and the invoices are as they were).
TEST(NumeracaoNota, RegrasDoNumero) {
    // Each row sets exactly one of numero and recusa and leaves the other null; that decides which
    // branch below is the right one.
    struct Caso {
        const char* nome;
        const char* contador;
        std::optional<QString> digitado;
        qint64 mostrado;
        const char* numero;
        bool diferente;
        const char* depois;
        const char* recusa;
    };
    // With the counter at 200, typing 250 moves it to 251, since the next number follows the
    // highest taken, while typing 150 uses 000150 and leaves 200. With 200 on screen but the
    // counter already at 201, the invoice gets 000201 and diferente is true.
    const std::vector<Caso> casos = {
        {"untouched, as shown", "200", std::nullopt, 200, "000200", false, "201", nullptr},
        {"untouched, another took the one shown", "201", std::nullopt, 200, "000201", true, "202", nullptr},
        {"typed above the counter", "200", QStringLiteral("250"), 200, "000250", false, "251", nullptr},
        {"typed at the counter", "200", QStringLiteral("200"), 200, "000200", false, "201", nullptr},
        {"typed below the counter never lowers it", "200", QStringLiteral("150"), 200, "000150", false, "200",
         nullptr},
        {"typed, already used", "200", QStringLiteral("42"), 200, nullptr, false, "200",
         "A nota fiscal 000042 já foi emitida! Informe outro número."},
        // a counter left on a used number (by hand, or by an older program)
        {"untouched, the proposal already used", "42", std::nullopt, 42, nullptr, false, "42",
         "A nota fiscal 000042 já foi emitida! Informe outro número."},
        {"typed, not digits", "200", QStringLiteral("12a"), 200, nullptr, false, "200",
         "O número da nota fiscal deve ter só algarismos (até 6): \"12a\"."},
        {"typed, too long", "200", QStringLiteral("1234567"), 200, nullptr, false, "200",
         "O número da nota fiscal deve ter só algarismos (até 6): \"1234567\"."},
        {"a counter that is no number stays", "12X", std::nullopt, 0, nullptr, false, "12X",
         "O número da próxima nota fiscal da loja (\"12X\") não é um número."},
    };
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    // This invoice makes 42 a used number for the two refusal cases, and it is the single row that
    // must remain after any refusal.
    gravarNota(c, QStringLiteral("000900"), QStringLiteral("000042"));
    c.confirmar();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        gravarContador(c, QString::fromUtf8(k.contador));
        try {
            const auto r = core::postarComResultado(c, [&] {
                auto n = fiscal::tomarNumeroNota(c, pedido(k.digitado, k.mostrado));
                gravarNota(c, QStringLiteral("000901"), n.numero);
                return n;
            });
            // Getting here means nothing was refused. The assertion ends the test before the null
            // numero of a refusal row is compared.
            ASSERT_EQ(k.recusa, nullptr);
            EXPECT_EQ(r.numero, QLatin1String(k.numero));
            EXPECT_EQ(r.diferenteDoMostrado, k.diferente);
            // Two cases both expect 000200, so the invoice just saved has to go or the later one
            // would be refused as already issued. The commit at the end of the loop makes the
            // removal last.
            db::Consulta(c, QStringLiteral("delete from c000061 where CODIGO = '000901'")).executar();
        } catch (const core::Erro& e) {
            ASSERT_NE(k.recusa, nullptr) << e.texto().toStdString();
            EXPECT_EQ(e.texto(), QString::fromUtf8(k.recusa));
            db::Consulta q(c, QStringLiteral("select count(*) as N from c000061"));
            q.proxima();
            EXPECT_EQ(q.inteiro(QStringLiteral("N")), 1);
        }
        EXPECT_EQ(contador(c), QString::fromUtf8(k.depois));
        c.confirmar();
    }
}

// Two workstations through the server: two new invoices of one store get two
// numbers, and one number typed at both is saved once, the other refused by name.
TEST(NumeracaoNotaServidor, DuasEstacoes) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        gravarContador(c, QStringLiteral("200"));
    }
    // Sends the same request from both stations and returns the two outcomes sorted, because which
    // station gets there first is not fixed. Digits sort before letters, so a number comes ahead
    // of a refusal text.
    auto rodar = [&](std::optional<QString> digitado) {
        QString resultado[2];
        std::atomic<int> prontos{0};
        auto estacao = [&](int v) {
            db::Conexao conexao{db::Modo::Explicito};
            conexao.abrir(p);
            ++prontos;
            // Each thread opens its connection first and then waits here for the other, so the two
            // postings start as close together as possible.
            while (prontos < 2) {
            }
            try {
                // Each station writes only its own slot, and the slots are read after both joins,
                // so they need no lock.
                resultado[v] = core::postarComResultado(conexao, [&] {
                    const auto n = fiscal::tomarNumeroNota(conexao, pedido(digitado, 200));
                    // The codes differ by station and by run (000700 and 000701, then 000600 and
                    // 000601), so the stations compete only for the number.
                    gravarNota(conexao, digitado ? QStringLiteral("00060%1").arg(v) : QStringLiteral("00070%1").arg(v),
                               n.numero);
                    return n.numero;
                });
            } catch (const core::Erro& e) {
                resultado[v] = e.texto();
            }
        };
        std::thread a(estacao, 0), b(estacao, 1);
        a.join();
        b.join();
        QStringList r{resultado[0], resultado[1]};
        r.sort();
        return r;
    };
    EXPECT_EQ(rodar(std::nullopt), (QStringList{QStringLiteral("000200"), QStringLiteral("000201")}));
    // The run before left the counter past 200, but 500 is still above it, so the first station is
    // accepted and only the repeated number can cause the refusal.
    EXPECT_EQ(rodar(QStringLiteral("500")),
              (QStringList{QStringLiteral("000500"), QStringLiteral("A nota fiscal 000500 já foi emitida! Informe outro número.")}));
}

}  // namespace
