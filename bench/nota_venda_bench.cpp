// A posted sale of 100 items and six receivables made into an output invoice,
// against the raw reference: the rows one conversion wrote (header, 100 items,
// six duplicates), read back once and written again through Firebird's own
// interface with statements prepared once, after the same code draws (each
// committed on a second attachment) and with the same counter lock, counter
// step and sale mark, all in one transaction. Conversion and reference
// alternate pair by pair (the order swapped every pair); the medians and their
// ratio are printed.
//
//   bench_nota_venda [pairs=30]
#include "db/motor.h"
#include "comando_direto.h"
#include "motor_direto.h"
#include "support/banco_teste.h"
#include "vendas/nota_venda.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using bench::Comando;
using bench::Linha;
using bench::lerLinhas;
using bench::marcas;
using bench::mediana;
using bench::Motor;
using Relogio = std::chrono::steady_clock;

// The amounts in criarVendas are fixed for these two counts: 100 movements at 10 give the subtotal
// of 1000, and six receivables of 165 give the total of 990 left after the discount of 10.
constexpr int kItens = 100;
constexpr int kReceber = 6;

// Pads to at least six digits, so 42 becomes "000042"; a longer number is not cut.
QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// For one-off setup statements; the loops in criarVendas use statements kept by the connection
// instead.
void executar(db::Conexao& c, const QString& sql) {
    db::Consulta(c, sql).executar();
}

// `vendas` sales of 100 movements and six receivables each, from code `primeira`.
void criarVendas(db::Conexao& c, int primeira, int vendas) {
    // The three statements are fetched once and then run with new values for every row. Parameters
    // are bound by position, in the order they appear in the SQL: :c is 0, :v is 1 and the third
    // is 2.
    db::Consulta& venda = c.preparada(QStringLiteral(
        "insert into c000048 (CODIGO, DATA, CODCLIENTE, SUBTOTAL, DESCONTO, TOTAL, SITUACAO) "
        "values (:c, '2026-03-09', '000001', 1000, 10, 990, 1)"));
    db::Consulta& mov = c.preparada(QStringLiteral(
        "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNITARIO, DESCONTO, TOTAL, ALIQUOTA, "
        "DATA) values (:c, :v, '000001', :p, 1, 10, 0, 10, 18, '2026-03-09')"));
    db::Consulta& rec = c.preparada(QStringLiteral(
        "insert into c000049 (CODIGO, CODVENDA, DATA_VENCIMENTO, DOCUMENTO, VALOR_ORIGINAL, TIPO) "
        "values (:c, :v, '2026-04-09', :d, 165, 'CREDIARIO')"));
    // With primeira 1 and 61 sales the codes run from 000001 to 000061.
    for (int v = primeira; v < primeira + vendas; ++v) {
        const QString cv = codigo6(v);
        venda.param(0, cv).executar();
        // The movement code is the six-digit sale code plus a three-digit index, 000001000 to
        // 000001099 for the first sale, so codes of different sales cannot meet. The products are
        // 000001 to 000100, the ones main inserts.
        for (int i = 0; i < kItens; ++i)
            mov.param(0, QStringLiteral("%1%2").arg(cv).arg(i, 3, 10, QLatin1Char('0')))
                .param(1, cv)
                .param(2, codigo6(i + 1))
                .executar();
        for (int r = 0; r < kReceber; ++r)
            rec.param(0, QStringLiteral("%1/%2").arg(cv).arg(r + 1))
                .param(1, cv)
                .param(2, QStringLiteral("%1/%2").arg(cv).arg(r + 1))
                .executar();
    }
    // One commit covers all the sales; until then the other connections cannot see them.
    c.confirmar();
}

// The same list serves the select that captures, the insert that writes back and its parameter
// marks, so values match by position alone. escrever relies on CODIGO being at 0 and NUMERO at 2.
const char* const kColunasCabecalho =
    "CODIGO, CODFILIAL, NUMERO, DATA, DATA_SAIDA, HORA, CODCLIENTE, SITUACAO, NFE_SITUACAO, SITUACAO_A, MODELO_NF, "
    "SERIE_NF, NATUREZA, TIPO_FINALIDADE, ORIGEM, MOVIMENTO, BAIXA_ESTOQUE, OPERACAO, CFOP, FAT_FORMA_PGTO, "
    "FAT_QTDE_PRESTACAO, DESCONTO_ITEM, VALOR_ISENTO_ICMS, INTEGRACAO, FRETE_CONTA, PESO_LIQUIDO, PESO_BRUTO, "
    "VALOR_TOTAL_IPI, PIS, COFINS, CODTRANSPORTADOR, BASE_CALCULO, VALOR_ICMS, BASE_SUB, ICMS_SUB, TOTAL_NOTA, "
    "VALOR_PRODUTOS, DESCONTO, INF1, INF2, INF3, INF4";
// CODIGO and CODNOTA have to stay first and second: escrever replaces those two positions and
// copies the rest. The duplicates' list below follows the same rule.
const char* const kColunasItem =
    "CODIGO, CODNOTA, CODLANCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, DESCONTO, SUBTOTAL, TOTAL, MARGEM_AGREGADA, "
    "CLASSIFICACAO_FISCAL, ORIGEM, CODBARRA, CEST, CSOSN, CST, ICMS, CFOP, BASE_CALCULO, VALOR_ICMS, BASE_SUB, "
    "ICMS_SUB, IPI, VALOR_IPI, PESO_LIQUIDO, PESO_BRUTO, PIS_BASE, PIS_VALOR, PIS_ALIQUOTA, COFINS_BASE, "
    "COFINS_VALOR, COFINS_ALIQUOTA, ISENTO, OUTRAS";
const char* const kColunasDuplicata = "CODIGO, COD_NOTA, VENCIMENTO, DOCUMENTO, VALOR, NUMERO, TIPO";

// The raw side: the rows of the invoice captured once, written again with new codes.
struct Referencia {
    // Held by reference and used by the destructor, so the Motor must outlive this object; main
    // declares it first.
    Motor& m;
    // Two attachments, so that a draw can be committed through sorteio on its own while the
    // invoice's transaction on a is separate.
    IAttachment* a = nullptr;
    IAttachment* sorteio = nullptr;
    Linha cabecalho;
    std::vector<Linha> itens, duplicatas;

    // The capture goes through the program's connection, not the raw attachments. The invoice must
    // exist, because front() needs at least one header row.
    Referencia(Motor& motor, const db::Parametros& p, db::Conexao& c, const QString& nota) : m(motor) {
        a = bench::anexarDireto(m.master, m.provedor, m.st, p);
        sorteio = bench::anexarDireto(m.master, m.provedor, m.st, p);
        cabecalho = lerLinhas(c,
                              QStringLiteral("select %1 from c000061 where CODIGO = :nota")
                                  .arg(QLatin1String(kColunasCabecalho)),
                              nota)
                        .front();
        // Ordered by code, so the rows are written back in the order in which new codes are handed
        // out.
        itens = lerLinhas(c,
                          QStringLiteral("select %1 from c000062 where CODNOTA = :nota order by CODIGO")
                              .arg(QLatin1String(kColunasItem)),
                          nota);
        duplicatas = lerLinhas(c,
                               QStringLiteral("select %1 from c000117 where COD_NOTA = :nota order by CODIGO")
                                   .arg(QLatin1String(kColunasDuplicata)),
                               nota);
        // Ends the transaction the three reads used, so it does not stay open on the program's
        // connection during the timings.
        c.confirmar();
    }
    ~Referencia() {
        try {
            // An exception leaving a destructor would end the process, so a failure to detach is
            // swallowed.
            a->detach(&m.st);
            sorteio->detach(&m.st);
        } catch (const FbException&) {
        }
    }

    // The codes drawn as the conversion draws them: one block per counter, committed at once.
    long long sortear(Comando& s, const char* contador, int n) {
        // The statement was prepared under a transaction already committed; it belongs to the
        // attachment, so it can run under this new one.
        ITransaction* t = m.iniciar(sorteio);
        s.valor(0, n);
        s.valor(1, QString::fromLatin1(contador));
        IMessageMetadata* saida = s.s->getOutputMetadata(&m.st);
        std::vector<unsigned char> out(saida->getMessageLength(&m.st));
        // The update returns the counter's value from before the step, which is the first code of
        // the block. With the counter at 500 and n = 106 it returns 500 and leaves 606: codes 500
        // to 605 belong to the caller.
        s.s->execute(&m.st, t, s.meta, s.buf.data(), saida, out.data());
        // Four bytes are copied, so the returned column has to arrive as a 32-bit integer; it is
        // widened on return.
        ISC_LONG v;
        std::memcpy(&v, out.data() + saida->getOffset(&m.st, 0), sizeof v);
        saida->release();
        // Committing at once releases the counter row, so other draws do not wait for the invoice
        // to be written.
        t->commit(&m.st);
        return v;
    }

    void escrever(const QString& venda) {
        // Preparing needs a transaction too; this one serves only that and is committed before the
        // first draw.
        ITransaction* tp = m.iniciar(sorteio);
        Comando sorteia(m, sorteio, tp,
                        "update c000000 set SEQUENCIA = SEQUENCIA + ? where CODIGO = ? returning old.SEQUENCIA");
        tp->commit(&m.st);
        const long long nota = sortear(sorteia, "000061", 1);
        // Items and duplicates share the counter 000062, so a single draw covers both: 100 items
        // and six duplicates take 106 codes.
        long long item = sortear(sorteia, "000062", int(itens.size() + duplicatas.size()));

        ITransaction* t = m.iniciar(a);
        Comando trava(m, a, t, "select NOTAFISCAL from c000004 where CODIGO = '000001' with lock");
        IResultSet* rs = trava.s->openCursor(&m.st, t, nullptr, nullptr, nullptr, 0);
        IMessageMetadata* saida = rs->getMetadata(&m.st);
        std::vector<unsigned char> out(saida->getMessageLength(&m.st));
        // The lock is taken when the row is fetched, not when the cursor opens, so the fetch is
        // needed although its value goes unused. It holds the branch row until the commit at the
        // end.
        rs->fetchNext(&m.st, out.data());
        rs->close(&m.st);
        saida->release();
        // NOTAFISCAL is text, so it is cast to a number, stepped and cast back: '7' becomes '8'.
        // Text that is not a number would make the cast fail.
        Comando contador(m, a, t, "update c000004 set NOTAFISCAL = cast(cast(NOTAFISCAL as integer) + 1 as varchar(15)) "
                                  "where CODIGO = '000001'");
        contador.executar(t);
        // The inserts are set up anew in each call, so that cost is part of the reference time;
        // within a call each one serves all the rows of its table.
        Comando cab(m, a, t,
                    std::string("insert into c000061 (") + kColunasCabecalho + ") values (" +
                        marcas(kColunasCabecalho) + ")");
        Comando it(m, a, t,
                   std::string("insert into c000062 (") + kColunasItem + ") values (" + marcas(kColunasItem) + ")");
        Comando dup(m, a, t,
                    std::string("insert into c000117 (") + kColunasDuplicata + ") values (" +
                        marcas(kColunasDuplicata) + ")");
        Comando marca(m, a, t, "update c000048 set SIT_NFE = 1, CODNFSAIDA = ? where CODIGO = ?");
        const QString codNota = codigo6(int(nota));
        // Only the code is new. The captured NUMERO is written again as it was, although the
        // branch counter has moved on.
        for (unsigned i = 0; i < cabecalho.size(); ++i)
            cab.valor(i, i == 0 ? QVariant(codNota) : cabecalho[i]);
        cab.executar(t);
        // Each row gets the next code and the new invoice's code, and its other columns as
        // captured. If the draw returned 500, the items take 500 to 599.
        for (const Linha& l : itens) {
            for (unsigned i = 0; i < l.size(); ++i)
                it.valor(i, i == 0 ? QVariant(codigo6(int(item))) : i == 1 ? QVariant(codNota) : l[i]);
            ++item;
            it.executar(t);
        }
        // item carries on from the last item, so in the same example the six duplicates take 600
        // to 605.
        for (const Linha& l : duplicatas) {
            for (unsigned i = 0; i < l.size(); ++i)
                dup.valor(i, i == 0 ? QVariant(codigo6(int(item))) : i == 1 ? QVariant(codNota) : l[i]);
            ++item;
            dup.executar(t);
        }
        // Position 2 of the header list is NUMERO, so the sale is marked with the invoice's number
        // and not its code.
        marca.valor(0, cabecalho[2]);
        marca.valor(1, venda);
        marca.executar(t);
        // Header, items, duplicates, counter step and sale mark become visible together, and the
        // branch lock is released.
        t->commit(&m.st);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        teste::BancoTeste banco;
        // Called before either connection opens and on the one database both sides write to, so it
        // bears on both alike.
        bench::definirEscritaForcada(banco.parametros(), false);
        db::Conexao conexao{db::Modo::Explicito};
        db::Conexao econexao2{db::Modo::AutoCommit};
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        executar(conexao, QStringLiteral("insert into c000007 (CODIGO, NOME, TIPO, UF, SITUACAO) values ('000001', "
                                         "'JOAO CLIENTE', 1, 'SP', 1)"));
        // NOTAFISCAL has to start as a number in text form, since the reference casts it to an
        // integer.
        executar(conexao, QStringLiteral("update c000004 set UF = 'SP', NOTAFISCAL = '1' where CODIGO = '000001'"));
        for (int p = 1; p <= kItens; ++p)
            executar(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, ALIQUOTA, "
                                             "CSOSN, CST, CLASSIFICACAO_FISCAL) values ('%1', 'PRODUTO %1', 'UN', 0, "
                                             "18, '102', '000', '10063021')")
                                  .arg(codigo6(p)));
        conexao.confirmar();
        // one sale for the capture, then one per conversion and one per reference write
        criarVendas(conexao, 1, 1 + 2 * pares);
        // Sale 1 is converted outside the timings: it provides the rows to capture and keeps the
        // cost of the first call out of tConv.
        const vendas::NotaDaVenda primeira =
            vendas::converterVendaEmNota(conexao, econexao2, codigo6(1), QDateTime::currentDateTime());

        Motor motor;
        Referencia ref(motor, banco.parametros(), conexao, primeira.codigo);
        std::vector<double> tConv, tRef;
        // Both sides draw from this one counter, so no sale is used twice. Thirty pairs use 000002
        // to 000061, which is exactly what criarVendas made.
        int proxima = 2;
        for (int k = 0; k < pares; ++k) {
            auto converter = [&] {
                const auto t0 = Relogio::now();
                vendas::converterVendaEmNota(conexao, econexao2, codigo6(proxima++), QDateTime::currentDateTime());
                tConv.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            auto referencia = [&] {
                const auto t0 = Relogio::now();
                ref.escrever(codigo6(proxima++));
                tRef.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            // The side that goes first changes with each pair, so what one leaves in the cache
            // does not always favour the other.
            if (k % 2) {
                referencia();
                converter();
            } else {
                converter();
                referencia();
            }
        }
        const double mc = mediana(tConv), mr = mediana(tRef);
        std::printf("sale of %d items and %d receivables to invoice, %d pairs\n", kItens, kReceber, pares);
        // The goal is only printed beside the ratio and does not affect the exit code. A reference
        // median of 0 prints a ratio of 0.00 instead of dividing by it.
        std::printf("  conversion  median %8.2f ms\n  reference   median %8.2f ms\n  ratio %.2f (goal <= 1.50)\n", mc,
                    mr, mr > 0 ? mc / mr : 0.0);
    } catch (const FbException& e) {
        char texto[512];
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
