/*
 * Tests the commands that delete, zero and cancel an outgoing invoice, and the helpers that serve
 * them. semearNota writes an invoice with everything that hangs on it, and rastro condenses those
 * rows into one line of text, so a test compares that line before and after a command. Refusals
 * arrive as RecusaComandoNota with a title and a text, and must leave the line unchanged. Seeded
 * data has to be committed before it is read, because the reading helper rolls back after each
 * query. The last test runs two threads with a connection each against a Firebird server, to show
 * that the stock is moved once.
 */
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

// Doesn't commit, so the caller has to call confirmar before the next valor, whose rollback would
// discard the change. A database error goes up as an exception and ends the test.
void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Returns the first column of the first row as text, or "(nada)" when no row matches, which keeps
// a deleted row distinct from one with a blank value.
QString valor(db::Conexao& c, const QString& sql) {
    db::Consulta q(c, sql);
    const QString r = q.proxima() ? q.valor(0).toString() : QStringLiteral("(nada)");
    q.fechar();
    // Ends the transaction the query ran in, so the next read starts a new one and can see what
    // other connections have committed. Anything uncommitted on this connection is lost here.
    c.desfazer();
    return r;
}

// An invoice `codigo` with a grid item of 2, a serial item, an item without movement, a duplicate and a receivable.
void semearNota(db::Conexao& c, const QString& codigo, const char* movimento, int situacao, const char* nfe,
                double pago = 0) {
    // The amounts agree: items 10 + 18 + 0 make 28, plus freight 2 gives the total of 30, which is
    // also the duplicate's value. The serial item stores its number with blanks around it while
    // the serial's own row has none, so a command has to trim before it can match them. The third
    // item points to a movement that has no row. The receivable is tied to the invoice by "NF"
    // plus its code. The two-argument call to arg fills %1 and %2 in one pass, and the later calls
    // take the lowest marker left.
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
    // One commit for the full set, so the command under test finds the invoice complete.
    c.confirmar();
}

class ComandosNota : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    // Registers the client and the two products that the seeded rows refer to. Invoices are left
    // to the tests, since each needs its own states.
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
        // Reads as seven fields separated by blanks. A fresh exit E1 gives "1 3 2 1 1 5
        // 2/000012/E1/2026-03-10/18": one header, three items, two movements, one duplicate, one
        // receivable, grid stock 5, and the serial with state, client, sale, date and price. The
        // coalesce calls are needed because in SQL joining a null makes the full text null.
        // Movements are found by the prefix of their code, so within one test no invoice code may
        // be the start of another.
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

// All cases run in one database, each under its own code, so their rows don't mix. The grid starts
// at 5 and the item is of 2, hence 7 after undoing an exit and 3 after undoing an entry. A serial
// put back has state 1, no client, sale or date, and price 0.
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
        // cancelled here: header, items, duplicates, receivables gone; stock untouched (it went back at the
        // cancellation, which took the movements too)
        {"E3", "S", 2, "0 0 2 0 0 5 2/000012/E3/2026-03-10/18"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        const QString n = QString::fromLatin1(k.codigo);
        semearNota(c, n, k.movimento, k.situacao, "3");
        // Confirms the seed first; otherwise a row that was never inserted would pass for one the
        // command deleted.
        EXPECT_EQ(rastro(n), QStringLiteral("1 3 2 1 1 5 2/000012/%1/2026-03-10/18").arg(n));
        fiscal::excluirNotaSaida(c, n);
        EXPECT_EQ(rastro(n), QString::fromLatin1(k.depois));
    }
}

// What the authority knows stays: accepted, sent and unanswered, denied, cancelled there (its protocol kept, or
// its file authorised); a paid receivable; an invoice gone.
TEST_F(ComandosNota, ExclusaoRecusadaNaoMudaNada) {
    // The third argument is the invoice's own state, 2 when cancelled here, and the fourth its
    // NF-e state. PG has 5 paid on its receivable, which is what makes it refused.
    semearNota(c, QStringLiteral("A6"), "S", 1, "6");
    semearNota(c, QStringLiteral("PG"), "S", 1, "3", 5);
    semearNota(c, QStringLiteral("E5"), "S", 1, "5");
    semearNota(c, QStringLiteral("D7"), "S", 1, "7");
    semearNota(c, QStringLiteral("S8"), "S", 2, "8");
    semearNota(c, QStringLiteral("P8"), "S", 1, "8");
    semearNota(c, QStringLiteral("L8"), "S", 2, "8");
    QTemporaryDir pasta;
    const QString autorizado = pasta.filePath(QStringLiteral("P8-nfe.xml"));
    {
        QFile f(autorizado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file carries a protocol with status 100. P8 and L8 point to it, and that is what
        // marks them as known to the authority, since neither has a cancellation protocol in its
        // row.
        f.write("<nfeProc><NFe/><protNFe><infProt><cStat>100</cStat></infProt></protNFe></nfeProc>");
    }
    executar(c, QStringLiteral("update c000061 set PROTOCOLO_CANCELAMENTO = '135260000000901' where CODIGO = 'S8'"));
    // P8 is still active here and L8 is cancelled here, but both get the same refusal. The next
    // test deletes an L8 seeded alike but without this file, and there the deletion goes through.
    executar(c, QStringLiteral("update c000061 set NFE_XML = '%1' where CODIGO in ('P8', 'L8')").arg(autorizado));
    c.confirmar();
    const struct {
        const char* codigo;
        const char* titulo;
        const char* texto;
    } casos[] = {
        {"A6", "Varlento", "Nota Validada e Transmitida, não é possível realizar o procedimento."},
        {"PG", "Aviso", fiscal::kPrestacaoPaga},
        {"E5", "Atenção", fiscal::kNotaEnviadaSemRetorno},
        {"D7", "Atenção", fiscal::kNotaDenegada},
        {"S8", "Atenção", fiscal::kNotaCanceladaNaSefaz},
        {"P8", "Atenção", fiscal::kNotaCanceladaNaSefaz},
        {"L8", "Atenção", fiscal::kNotaCanceladaNaSefaz},
        {"XX", "Atenção", fiscal::kNotaNaoEncontrada},
    };
    // The snapshot is taken for each case just before the call. For XX, which was never seeded, it
    // consists of zeros and "(nada)", and it must stay so.
    for (const auto& k : casos) {
        const QString n = QString::fromLatin1(k.codigo);
        const QString antes = rastro(n);
        try {
            fiscal::excluirNotaSaida(c, n);
            // Reached when the command didn't refuse. Without it a deletion that went through
            // would skip the checks in the catch.
            ADD_FAILURE() << k.codigo;
        } catch (const fiscal::RecusaComandoNota& e) {
            EXPECT_EQ(e.titulo(), QString::fromUtf8(k.titulo));
            EXPECT_EQ(e.texto(), QString::fromUtf8(k.texto));
        }
        EXPECT_EQ(rastro(n), antes) << k.codigo;
    }
}

// A note cancelled here (state 8, no protocol, a file never authorised) is deleted whole; a rejected one (left
// at 4) of model 55 asks to disable its number first.
TEST_F(ComandosNota, ExclusaoDeCanceladaLocalERejeitada) {
    semearNota(c, QStringLiteral("L8"), "S", 2, "8");
    fiscal::excluirNotaSaida(c, QStringLiteral("L8"));
    // Movements, stock and serial stay as seeded: for an invoice already cancelled here the
    // deletion removes the header, items, duplicates and receivables and reverses nothing.
    EXPECT_EQ(rastro(QStringLiteral("L8")), QStringLiteral("0 0 2 0 0 5 2/000012/L8/2026-03-10/18"));

    // The answer is yes for state 4 on an invoice still active here. Model 01, an invoice already
    // cancelled here, another NF-e state or none at all each turn it to no.
    struct {
        std::optional<int> nfe;
        int situacao;
        const char* modelo;
        bool pergunta;
    } casos[] = {
        {4, 1, "55", true}, {4, 1, "", true}, {4, 1, "01", false}, {4, 2, "55", false},
        {3, 1, "55", false}, {std::nullopt, 1, "55", false},
    };
    // Works on a struct filled by hand, so the rule is tested without the database.
    for (const auto& k : casos) {
        fiscal::NotaDoComando n;
        n.nfeSituacao = k.nfe;
        n.situacao = k.situacao;
        n.modelo = QString::fromLatin1(k.modelo);
        EXPECT_EQ(fiscal::inutilizarAntesDeExcluir(n), k.pergunta) << k.nfe.value_or(0) << k.modelo;
    }
}

// Z1 is active and Z2 cancelled. The refusal for Z1 is followed by a look at its total, still 30,
// to show that nothing was written before the check.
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
    // The three seeded amounts, 28, 30 and 2, must each become 0 and not null: a null in the sum
    // would make the full text null. The two states stay at 8 and 2, so the invoice remains a
    // cancelled one.
    EXPECT_EQ(valor(c, QStringLiteral("select cast(VALOR_PRODUTOS + TOTAL_NOTA + FRETE as integer) || '/' || NFE_SITUACAO || '/' || "
                                      "SITUACAO from c000061 where CODIGO = 'Z2'")),
              QStringLiteral("0/8/2"));
    // The three items are kept with quantity, price and total at zero; the count shows that they
    // were not deleted.
    EXPECT_EQ(valor(c, QStringLiteral("select cast(sum(QTDE) + sum(UNITARIO) + sum(TOTAL) as integer) || '/' || count(*) from c000062 "
                                      "where CODNOTA = 'Z2'")),
              QStringLiteral("0/3"));
}

// Complements rastro, which counts the header but doesn't show its content. The fields are the
// state, SITUACAO_A, the NF-e state and the reason, with "-" or 0 in place of nulls. An invoice
// that doesn't exist gives "(nada)".
QString cabecalho(db::Conexao& c, const QString& n) {
    return valor(c, QStringLiteral("select SITUACAO || '/' || coalesce(SITUACAO_A, '-') || '/' || "
                                   "coalesce(NFE_SITUACAO, 0) || '/' || coalesce(MOTIVO, '-') from c000061 "
                                   "where CODIGO = '%1'").arg(n));
}

// Unlike a deletion, a cancellation leaves the header and the three items, so the result starts
// with "1 3". The stock goes from 5 to 7 for an exit and to 3 for an entry, and the movements,
// duplicate and receivable are removed.
TEST_F(ComandosNota, CancelamentoDevolveEstoqueEMantemItens) {
    struct Caso {
        const char* codigo;
        const char* movimento;
        const char* nfe;
        fiscal::OrigemCancelamento origem;
        const char* depois;
    } casos[] = {
        // exit: grid + 2, serial back, movements, duplicates and receivables gone, items and header kept
        {"C1", "S", "3", fiscal::OrigemCancelamento::Local, "1 3 0 0 0 7 1/-/-/-/0"},
        // entry: grid − 2
        {"C2", "E", "4", fiscal::OrigemCancelamento::Local, "1 3 0 0 0 3 1/-/-/-/0"},
        // cancelled at the authority with its reversal held back: the list's command finishes it
        {"C5", "S", "8", fiscal::OrigemCancelamento::Local, "1 3 0 0 0 7 1/-/-/-/0"},
        // the authority's answer to an accepted note
        {"C3", "S", "6", fiscal::OrigemCancelamento::Autoridade, "1 3 0 0 0 7 1/-/-/-/0"},
    };
    // Has blanks at both ends and is longer than what is kept. The header must show "CLIENTE
    // DESISTIU DA COMPRA E DEVOLVEU A", 39 characters, with no blank at either end.
    const QString motivo = QStringLiteral("  CLIENTE DESISTIU DA COMPRA E DEVOLVEU A MERCADORIA INTEIRA  ");
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        const QString n = QString::fromLatin1(k.codigo);
        semearNota(c, n, k.movimento, 1, k.nfe);
        const fiscal::NotaDoComando antes = fiscal::cancelarNotaSaida(c, n, motivo, k.origem);
        // The returned note describes the invoice as it was before the call, so a caller can still
        // see the old state.
        EXPECT_EQ(antes.situacao, 1);
        EXPECT_EQ(rastro(n), QString::fromLatin1(k.depois));
        // The NF-e state ends at 8 whichever state it started from and whichever side the
        // cancellation came from, so 8 alone doesn't prove that the authority cancelled the note.
        EXPECT_EQ(cabecalho(c, n), QStringLiteral("2/C/8/CLIENTE DESISTIU DA COMPRA E DEVOLVEU A"));
    }
    // the authority's answer for an invoice cancelled here before: the states and the reason only
    semearNota(c, QStringLiteral("C4"), "S", 2, "6");
    fiscal::cancelarNotaSaida(c, QStringLiteral("C4"), QStringLiteral("ERRO DE DIGITACAO NO CLIENTE"),
                              fiscal::OrigemCancelamento::Autoridade);
    EXPECT_EQ(rastro(QStringLiteral("C4")), QStringLiteral("1 3 2 1 1 5 2/000012/C4/2026-03-10/18"));
    EXPECT_EQ(cabecalho(c, QStringLiteral("C4")), QStringLiteral("2/C/8/ERRO DE DIGITACAO NO CLIENTE"));
}

// The origin decides on state 6: K6 is refused because the request is local, whereas the same
// state with origin Autoridade was accepted in the previous test. A paid receivable stops both
// origins, as KP and KA show.
TEST_F(ComandosNota, CancelamentoRecusadoNaoMudaNada) {
    semearNota(c, QStringLiteral("K6"), "S", 1, "6");
    semearNota(c, QStringLiteral("K7"), "S", 1, "7");
    semearNota(c, QStringLiteral("KC"), "S", 2, "3");
    semearNota(c, QStringLiteral("KP"), "S", 1, "3", 5);
    semearNota(c, QStringLiteral("KA"), "S", 1, "6", 5);
    const struct {
        const char* codigo;
        fiscal::OrigemCancelamento origem;
        const char* titulo;
        const char* texto;
    } casos[] = {
        {"K6", fiscal::OrigemCancelamento::Local, "Varlento",
         "Nota Validada e Transmitida, não é possível realizar o procedimento."},
        // denied: kept as the authority left it, neither cancelled nor its number disabled
        {"K7", fiscal::OrigemCancelamento::Local, "Atenção", fiscal::kNotaDenegada},
        {"KC", fiscal::OrigemCancelamento::Local, "Atenção", fiscal::kNotaJaCancelada},
        {"KP", fiscal::OrigemCancelamento::Local, "Aviso", fiscal::kPrestacaoPaga},
        {"KA", fiscal::OrigemCancelamento::Autoridade, "Aviso", fiscal::kPrestacaoPaga},
        {"XX", fiscal::OrigemCancelamento::Local, "Atenção", fiscal::kNotaNaoEncontrada},
    };
    for (const auto& k : casos) {
        const QString n = QString::fromLatin1(k.codigo);
        // Takes the header's content as well as the row counts, because a cancellation changes
        // states and reason without removing the header, and counts alone would not show that.
        const QString antes = rastro(n) + QLatin1Char(' ') + cabecalho(c, n);
        try {
            fiscal::cancelarNotaSaida(c, n, QStringLiteral("MOTIVO"), k.origem);
            ADD_FAILURE() << k.codigo;
        } catch (const fiscal::RecusaComandoNota& e) {
            EXPECT_EQ(e.titulo(), QString::fromUtf8(k.titulo)) << k.codigo;
            EXPECT_EQ(e.texto(), QString::fromUtf8(k.texto)) << k.codigo;
        }
        EXPECT_EQ(rastro(n) + QLatin1Char(' ') + cabecalho(c, n), antes) << k.codigo;
    }
}

// A database error at the last write (the header) leaves every row the posting had changed as it was.
TEST_F(ComandosNota, FalhaNoFimNaoDeixaNadaPelaMetade) {
    // Committed before the trigger is created, since the trigger names this exception and Firebird
    // makes such definitions usable once they are committed.
    executar(c, QStringLiteral("create exception E_FALHA_TESTE 'falha no fim'"));
    c.confirmar();
    // Fires for the header of F1 alone, either on its deletion or on an update that sets the state
    // to 2, so the one trigger serves both commands below. Inserts don't fire it, which lets
    // semearNota run afterwards.
    executar(c, QStringLiteral("create trigger T_FALHA_TESTE for c000061 before update or delete as begin "
                               "if (old.CODIGO = 'F1' and (deleting or new.SITUACAO = 2)) then exception E_FALHA_TESTE; end"));
    c.confirmar();
    semearNota(c, QStringLiteral("F1"), "S", 1, "3");
    const QString antes = rastro(QStringLiteral("F1")) + QLatin1Char(' ') + cabecalho(c, QStringLiteral("F1"));
    // The origin is left to its default here. The error is a database exception and not a refusal,
    // so the test accepts any type.
    EXPECT_ANY_THROW(fiscal::cancelarNotaSaida(c, QStringLiteral("F1"), QStringLiteral("MOTIVO")));
    EXPECT_EQ(rastro(QStringLiteral("F1")) + QLatin1Char(' ') + cabecalho(c, QStringLiteral("F1")), antes);
    // The same invoice serves the second command, which is possible because the failed
    // cancellation left it as seeded.
    EXPECT_ANY_THROW(fiscal::excluirNotaSaida(c, QStringLiteral("F1")));
    EXPECT_EQ(rastro(QStringLiteral("F1")) + QLatin1Char(' ') + cabecalho(c, QStringLiteral("F1")), antes);
}

TEST_F(ComandosNota, ChaveVendaEInutilizacaoDaNota) {
    const QString chave = QStringLiteral("35261212345678000195550010000001231000001234");
    // A usable key in the column wins. Otherwise the key is taken from the file name, after either
    // kind of slash and whatever the case of the "-nfe.xml" ending. "123" in the column is not a
    // key of 44 digits, so the file name is used. A "-ped-can.xml" file holds the same digits but
    // gives no key.
    struct {
        QString coluna, arquivo, esperada;
    } chaves[] = {
        {chave, QString(), chave},
        {QString(), QStringLiteral("C:\\Ombrisa\\NFE\\202612\\") + chave + QStringLiteral("-nfe.xml"), chave},
        {QStringLiteral("123"), QStringLiteral("/var/nfe/") + chave + QStringLiteral("-NFE.XML"), chave},
        {QString(), QStringLiteral("/var/nfe/") + chave + QStringLiteral("-ped-can.xml"), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto& k : chaves) {
        fiscal::NotaDoComando n;
        n.chave = k.coluna;
        n.nfeXml = k.arquivo;
        EXPECT_EQ(fiscal::chaveDaNota(n), k.esperada) << k.arquivo.toStdString();
    }

    // The two stores have different CNPJs and different values in CONHECIMENTO, 3 and 4, so a
    // result taken from the wrong store would show.
    executar(c, QStringLiteral("insert into c000004 (CODIGO, FILIAL, CNPJ, CONHECIMENTO) values "
                               "('000071', 'MATRIZ', '12.345.678/0001-95', 3)"));
    executar(c, QStringLiteral("insert into c000004 (CODIGO, FILIAL, CNPJ, CONHECIMENTO) values "
                               "('000072', 'FILIAL', '98.765.432/0001-10', 4)"));
    // V1 and V2 both carry 000123, one as the coupon number and the other in CODNFSAIDA. V1 has
    // state 2, so the search has to pass over it and give V2. V3 is found through its coupon
    // number with no state set in the insert.
    executar(c, QStringLiteral("insert into c000048 (CODIGO, DATA, NUMERO_CUPOM_FISCAL, SITUACAO) values "
                               "('V1', date '2026-03-01', '000123', 2)"));
    executar(c, QStringLiteral("insert into c000048 (CODIGO, DATA, CODNFSAIDA, SITUACAO) values "
                               "('V2', date '2026-03-02', '000123', 1)"));
    executar(c, QStringLiteral("insert into c000048 (CODIGO, DATA, NUMERO_CUPOM_FISCAL) values "
                               "('V3', date '2026-03-03', '000124')"));
    c.confirmar();
    // a cancelled sale is not cancelled again
    EXPECT_EQ(fiscal::vendaDaNota(c, QStringLiteral("000123")), QStringLiteral("V2"));
    EXPECT_EQ(fiscal::vendaDaNota(c, QStringLiteral("000124")), QStringLiteral("V3"));
    EXPECT_EQ(fiscal::vendaDaNota(c, QStringLiteral("000125")), std::nullopt);

    // The model is not set on this note, and the result still has to say 55. The CNPJ comes out as
    // digits only, the year from the note's date, and "000123" becomes the number 123.
    fiscal::NotaDoComando n;
    n.numero = QStringLiteral("000123");
    n.data = QDate(2026, 3, 10);
    n.codfilial = QStringLiteral("000072");
    n.serie = QStringLiteral("2");
    fiscal::InutilizacaoDaNota i = fiscal::inutilizacaoDaNota(c, n);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5").arg(i.cnpj).arg(i.ano).arg(i.modelo).arg(i.serie).arg(i.numero),
              QStringLiteral("98765432000110 2026 55 2 123"));
    n.serie.clear();  // none on the invoice: the store's
    // Store 000072 has 4 in CONHECIMENTO, and that is the series used when the note has none.
    EXPECT_EQ(fiscal::inutilizacaoDaNota(c, n).serie, 4);
    // One bad field per row, with the others valid, so each row reaches its own message. These
    // errors are plain core::Erro, without the title that a refused command has.
    const struct {
        const char* filial;
        const char* numero;
        const char* serie;
        const char* erro;
    } ruins[] = {
        {"000009", "000123", "1", "A empresa 000009 da nota fiscal não está cadastrada."},
        {"000071", "12A", "1", "O número \"12A\" da nota fiscal não é um número."},
        {"000071", "000123", "X", "A série \"X\" da nota fiscal não é um número."},
    };
    // The same note is used throughout; each pass overwrites all three fields, so a bad value from
    // the row before doesn't remain.
    for (const auto& r : ruins) {
        n.codfilial = QString::fromLatin1(r.filial);
        n.numero = QString::fromLatin1(r.numero);
        n.serie = QString::fromLatin1(r.serie);
        try {
            fiscal::inutilizacaoDaNota(c, n);
            ADD_FAILURE() << r.erro;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(r.erro));
        }
    }
}

// Only a regular "-nfe.xml" file inside the NF-e folder, without an authorisation, is removed.
TEST(XmlNota, SoArquivoDaPastaSemAutorizacao) {
    QTemporaryDir raiz;
    QDir d(raiz.path());
    d.mkpath(QStringLiteral("nfe"));
    const QString pasta = d.filePath(QStringLiteral("nfe"));
    // The file object is local to the lambda, so it is flushed and closed on return, before the
    // function under test opens or removes the file.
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
    // A link that lies inside the folder, with an accepted name, but leads to a file outside it.
    // Checking the path text alone would let it through, so it has to be resolved first.
    QFile::link(fora, pasta + QStringLiteral("/2929-nfe.xml"));
    EXPECT_FALSE(fiscal::excluirXmlNota(autorizado, pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(outro, pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(fora, pasta));
    // Starts with the folder's path but leaves it through "..", so comparing prefixes is not
    // enough to tell that the file is outside.
    EXPECT_FALSE(fiscal::excluirXmlNota(pasta + QStringLiteral("/../2828-nfe.xml"), pasta));
    EXPECT_FALSE(fiscal::excluirXmlNota(pasta + QStringLiteral("/2929-nfe.xml"), pasta));
    // Uses the one file that would otherwise qualify, so the refusal can come from nothing but the
    // folder not being given. It has to run before the successful deletion below.
    EXPECT_FALSE(fiscal::excluirXmlNota(assinado, QString()));
    for (const QString& f : {autorizado, outro, fora})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(fiscal::excluirXmlNota(assinado, pasta));
    EXPECT_FALSE(QFile::exists(assinado));
}

// Two workstations deleting or cancelling one invoice through the server: one does it, the other is told why it
// cannot, and the stock moves once.
TEST(ComandosNotaServidor, DuasEstacoesExcluemOuCancelam) {
    // Needs a running server, because the two stations connect through one. Where none can be had
    // the test is skipped and not failed.
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    // With a host set, the connections go through the server instead of opening the database file
    // themselves, and this needs the server's own password.
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    enum Comando { Excluir, Cancelar };
    const struct {
        const char* codigo;
        Comando primeira, segunda;
        // Either thread may win, so the two outcomes are sorted before they are compared and the
        // test doesn't depend on which station came first. An empty list marks the case with two
        // valid outcomes.
        QStringList resultados;  // sorted
    } casos[] = {
        {"W1", Excluir, Excluir, {QString::fromUtf8(fiscal::kNotaNaoEncontrada), QStringLiteral("ok")}},
        {"W2", Cancelar, Cancelar, {QString::fromUtf8(fiscal::kNotaJaCancelada), QStringLiteral("ok")}},
        // whichever comes second: the invoice is gone, or cancelled (and then deleted keeping its items)
        {"W3", Excluir, Cancelar, {}},
    };
    {
        // This connection belongs to the inner block, so it is closed before the threads start and
        // holds no transaction that could stand in their way.
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'ANA')"));
        executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('P00001', 'A')"));
        executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('P00002', 'B')"));
        c.confirmar();
        for (const auto& k : casos)
            semearNota(c, QString::fromLatin1(k.codigo), "S", 1, "3");
    }
    for (const auto& k : casos) {
        SCOPED_TRACE(k.codigo);
        const QString n = QString::fromLatin1(k.codigo);
        // Each thread writes to its own element, and both are read after the joins, so the strings
        // need no lock.
        QString resultado[2];
        std::atomic<int> prontos{0};
        // Captures by reference, which works because both threads are joined within the same pass
        // of the loop. Each station opens its own connection and so runs in its own transaction.
        auto estacao = [&](int v, Comando comando) {
            db::Conexao conexao{db::Modo::Explicito};
            conexao.abrir(p);
            ++prontos;
            // Holds each station until both are connected. Without this wait one could finish
            // while the other was still connecting, and the two commands would hardly ever
            // overlap.
            while (prontos < 2) {
            }
            try {
                if (comando == Excluir)
                    fiscal::excluirNotaSaida(conexao, n);
                else
                    fiscal::cancelarNotaSaida(conexao, n, QStringLiteral("DESISTENCIA"));
                resultado[v] = QStringLiteral("ok");
            } catch (const core::Erro& e) {
                // Caught ahead of std::exception to keep the message meant for the user, which is
                // what the expected lists contain. Any other error is recorded by its what() text
                // and makes the comparison fail.
                resultado[v] = e.texto();
            } catch (const std::exception& e) {
                resultado[v] = QString::fromUtf8(e.what());
            }
        };
        std::thread a(estacao, 0, k.primeira), b(estacao, 1, k.segunda);
        a.join();
        b.join();
        QStringList r{resultado[0], resultado[1]};
        r.sort();
        // For W3 the order decides. If the deletion comes first, the cancellation finds no
        // invoice; if the cancellation comes first, the invoice can still be deleted afterwards
        // and both report "ok".
        if (k.resultados.isEmpty())
            EXPECT_TRUE(r == (QStringList{QString::fromUtf8(fiscal::kNotaNaoEncontrada), QStringLiteral("ok")}) ||
                        r == (QStringList{QStringLiteral("ok"), QStringLiteral("ok")}))
                << r.join(QStringLiteral(" | ")).toStdString();
        else
            EXPECT_EQ(r, k.resultados);
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        // The stock started at 5 and the item is of 2, so 7 means a single return; 9 would mean
        // that both stations had put the goods back. This holds for W3 in either order, since
        // deleting a cancelled invoice doesn't touch the stock.
        EXPECT_EQ(valor(c, QStringLiteral("select ESTOQUE from c000021 where CODIGO = 'G%1'").arg(n)), QStringLiteral("7"));
    }
}

}  // namespace
