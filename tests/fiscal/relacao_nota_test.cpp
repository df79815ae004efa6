/*
 * Tests the list of outgoing invoices: its filters, count and total, its reading in blocks, the
 * period it starts with, the client lookup, and the buttons and captions for each NF-e state. The
 * database tests each create their own database and call semear before querying, so their expected
 * codes and totals all come from the same six invoices. Results are compared as lists of invoice
 * codes, which checks the order as well as the selection. The period, button and caption checks
 * work on plain values.
 */
#include "fiscal/relacao_nota.h"
#include "db/conexao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using fiscal::FiltroNotaSaida;

// Does not commit; semear does so once after its last insert.
void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Two clients; invoices around a month's edges, one of a client that has no row, one cancelled.
void semear(db::Conexao& c) {
    executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'ANA')"));
    executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000013', 'BRUNO')"));
    // The nfe field is text because it enters the statement without quotes, so "null" becomes a
    // real SQL null.
    struct Nota {
        const char *codigo, *numero, *data, *cliente;
        double total;
        int situacao;
        const char* nfe;
    };
    // A1 falls one second before March and A2 on its first instant; A3 is late on the last day and
    // A4 on the first instant of April. The codes do not follow the numbers (A2 has 000001, A1 has
    // 000003), so sorting by code would be noticed.
    const Nota notas[] = {
        {"A1", "000003", "2026-02-28 23:59:59", "000012", 10.10, 1, "3"},
        {"A2", "000001", "2026-03-01 00:00:00", "000012", 100.25, 1, "6"},
        {"A3", "000002", "2026-03-31 18:30:00", "000013", 50.05, 2, "8"},
        {"A4", "000004", "2026-04-01 00:00:00", "000013", 7.00, 1, "null"},
        {"A5", "000005", "2026-03-15 10:00:00", "000099", 999.00, 1, "3"},  // client row missing
        {"A6", "000003", "2025-01-10 10:00:00", "000013", 1.10, 1, "4"},    // same number, another year and series
    };
    // The first arg call fills %1 to %4 together and each later call fills the lowest marker left,
    // so the calls must stay in the order of %5 to %8. The last one gives A6 series 2 and the
    // others series 1.
    for (const Nota& n : notas)
        executar(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, TOTAL_NOTA, SITUACAO, "
                                   "NFE_SITUACAO, CODFILIAL, MOVIMENTO, MODELO_NF, SERIE_NF, CFOP) values "
                                   "('%1', '%2', timestamp '%3', '%4', %5, %6, %7, '000001', 'S', '55', '%8', '5102')")
                        .arg(QLatin1String(n.codigo), QLatin1String(n.numero), QLatin1String(n.data),
                             QLatin1String(n.cliente))
                        .arg(n.total)
                        .arg(n.situacao)
                        .arg(QLatin1String(n.nfe))
                        .arg(QLatin1String(n.codigo) == QLatin1String("A6") ? 2 : 1));
    c.confirmar();
}

QStringList codigos(const fiscal::RelacaoNotasSaida& r) {
    QStringList l;
    for (const auto& n : r.notas)
        l << n.codigo;
    return l;
}

TEST(RelacaoNota, FiltrosContagemETotal) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    semear(c);
    const QDate marco1(2026, 3, 1), marco31(2026, 3, 31);
    struct Caso {
        const char* nome;
        FiltroNotaSaida filtro;
        QStringList esperados;  // in number order
        const char* total;
    };
    // March adds 100.25 and 50.05 to 150.30, so the cancelled A3 counts too; February brings A1
    // with 10.10 and makes 160.40. An empty number and 000000 both mean no number filter. Number
    // 000003 alone finds A1 and A6, 10.10 + 1.10 = 11.20, although both lie outside the dates
    // given.
    const Caso casos[] = {
        // both ends of the range included, a timestamp late on the last day too; the invoice without a client
        // row is left out
        {"mes", {{}, QStringLiteral("000000"), marco1, marco31}, {"A2", "A3"}, "150.30"},
        {"numero vazio", {{}, {}, marco1, marco31}, {"A2", "A3"}, "150.30"},
        {"dois meses", {{}, {}, QDate(2026, 2, 1), marco31}, {"A2", "A3", "A1"}, "160.40"},
        // the client field carries the code, a blank and the name
        {"cliente", {QStringLiteral("000013 BRUNO"), {}, marco1, QDate(2026, 4, 30)}, {"A3", "A4"}, "57.05"},
        // a number ignores the dates, keeps the client
        {"numero", {{}, QStringLiteral("000003"), marco1, marco31}, {"A1", "A6"}, "11.20"},
        {"numero e cliente", {QStringLiteral("000012"), QStringLiteral("000003"), marco1, marco31}, {"A1"}, "10.10"},
        // typed text is a value, never part of the statement
        {"aspas", {QStringLiteral("0' or '1'='1"), {}, marco1, marco31}, {}, "0"},
        {"vazio", {{}, {}, QDate(2030, 1, 1), QDate(2030, 1, 31)}, {}, "0"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const auto r = fiscal::listarNotasSaida(c, k.filtro);
        EXPECT_EQ(codigos(r), k.esperados);
        EXPECT_EQ(r.quantidade, k.esperados.size());
        EXPECT_EQ(r.total, core::Moeda::deTexto(QString::fromLatin1(k.total)).value());
    }
    const auto r = fiscal::listarNotasSaida(c, {{}, {}, marco1, marco31});
    ASSERT_EQ(r.notas.size(), 2);
    EXPECT_EQ(r.notas[0].nome, QStringLiteral("ANA"));
    EXPECT_EQ(r.notas[0].nfeSituacao, 6);
    EXPECT_EQ(r.notas[1].situacao, 2);
    // Extending the range to April makes A4 the last row; its null state must arrive as an empty
    // value, not as zero.
    EXPECT_EQ(fiscal::listarNotasSaida(c, {{}, {}, marco1, QDate(2026, 4, 30)}).notas.last().nfeSituacao,
              std::nullopt);
}

// The rows come in blocks in number order; the count and total are the whole filter's from the first.
TEST(RelacaoNota, BlocosComContagemETotalDoFiltro) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    semear(c);
    const FiltroNotaSaida f{{}, {}, QDate(2026, 2, 1), QDate(2026, 3, 31)};
    // The limit of 2 cuts A1 from the rows, but the count of 3 and the total of 160.40 still
    // include it.
    const auto r = fiscal::listarNotasSaida(c, f, 2);
    EXPECT_EQ(codigos(r), (QStringList{"A2", "A3"}));
    EXPECT_EQ(r.quantidade, 3);
    EXPECT_EQ(r.total, core::Moeda::deTexto(QStringLiteral("160.40")).value());
    // The start counts from zero. Asking for two rows from position 2 gives just the one left, and
    // starting at 3, past the end, gives an empty block without an error.
    const struct {
        int inicio, quantas;
        QStringList esperados;
    } blocos[] = {{2, 2, {"A1"}}, {1, 1, {"A3"}}, {0, 3, {"A2", "A3", "A1"}}, {3, 2, {}}};
    for (const auto& b : blocos) {
        // The rows are wrapped in a whole result only so that codigos() can read them.
        fiscal::RelacaoNotasSaida so;
        so.notas = fiscal::blocoNotasSaida(c, f, b.inicio, b.quantas);
        EXPECT_EQ(codigos(so), b.esperados) << b.inicio;
    }
}

TEST(RelacaoNota, PeriodoInicialDoMesAnteriorAoFimDoAtual) {
    struct Caso {
        QDate hoje, de, ate;
    };
    // The edges are a 31st whose previous month is shorter, a January that reaches back into the
    // year before, and a February that ends on the 29th in a leap year.
    const Caso casos[] = {
        {QDate(2026, 3, 31), QDate(2026, 2, 1), QDate(2026, 3, 31)},
        {QDate(2026, 1, 15), QDate(2025, 12, 1), QDate(2026, 1, 31)},
        {QDate(2024, 2, 10), QDate(2024, 1, 1), QDate(2024, 2, 29)},
    };
    for (const Caso& k : casos) {
        const auto p = fiscal::periodoInicialNotas(k.hoje);
        EXPECT_EQ(p.first, k.de) << k.hoje.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(p.second, k.ate) << k.hoje.toString(Qt::ISODate).toStdString();
    }
}

TEST(RelacaoNota, BotoesPorSituacao) {
    using B = fiscal::BotoesNFe;
    //                 Enviar Transm DANFE  Consul Cancel Email  CCE    ImpCCe
    EXPECT_EQ(fiscal::botoesDaSituacao(3), (B{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(fiscal::botoesDaSituacao(4), (B{true, true, false, true, false, false, false, false}));
    EXPECT_EQ(fiscal::botoesDaSituacao(5), (B{false, true, false, true, false, false, false, false}));
    // State 6, captioned Aceita, is the only one that allows cancelling, e-mail and a CCE.
    // Validada and Rejeitada, 4 and 7, share one set of buttons, and a cancelled invoice, 8, can
    // only be consulted.
    EXPECT_EQ(fiscal::botoesDaSituacao(6), (B{false, false, true, true, true, true, true, true}));
    EXPECT_EQ(fiscal::botoesDaSituacao(7), (B{true, true, false, true, false, false, false, false}));
    EXPECT_EQ(fiscal::botoesDaSituacao(8), (B{false, false, false, true, false, false, false, false}));
    // Values outside 3 to 8 give no set at all, which differs from a set with every button off.
    EXPECT_EQ(fiscal::botoesDaSituacao(0), std::nullopt);
    EXPECT_EQ(fiscal::botoesDaSituacao(9), std::nullopt);
    EXPECT_EQ(fiscal::botoesIniciaisNFe(), (B{false, false, false, false, false, false, false, true}));
    const QStringList legendas = {"Aguardando validação", "Validada", "Enviada. Aguardando retorno.",
                                  "Aceita", "Rejeitada", "Cancelada"};
    // The captions start at state 3, so state 6 reads index 3, Aceita.
    for (int s = 3; s <= 8; ++s)
        EXPECT_EQ(fiscal::legendaSituacaoNFe(s), legendas[s - 3]);
    EXPECT_TRUE(fiscal::legendaSituacaoNFe(2).isEmpty());
}

TEST(RelacaoNota, ClienteDoFiltro) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    semear(c);
    // A short code is padded, so 12 finds 000012; in a longer text only the leading six characters
    // count, so 000013xyz finds 000013. An invoice does carry client 000099, but 99 finds nothing
    // because the lookup needs the client's own row.
    EXPECT_EQ(fiscal::clienteDoFiltro(c, QStringLiteral("12")), std::make_pair(QString("000012"), QString("ANA")));
    EXPECT_EQ(fiscal::clienteDoFiltro(c, QStringLiteral("000013xyz")),
              std::make_pair(QString("000013"), QString("BRUNO")));
    EXPECT_EQ(fiscal::clienteDoFiltro(c, QStringLiteral("99")), std::nullopt);
}

}  // namespace
