// The output-invoice list over 200,000 invoices, ten months of 20,000: one month opened as the list opens it (the
// month's count and total, then its first block of rows), against the raw reference: the same two statements with
// the same dates, every row fetched straight through Firebird's own interface. The two alternate pair by
// pair (the order swapped every pair); the medians, their ratio and the 300 ms budget are printed.
//
//   bench_nota_lista [pairs=20]
#include "fiscal/relacao_nota.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// Used only in the printed line. The filling block carries its own literal 200000, so the two have
// to be changed together.
constexpr int kNotas = 200000;

// 20,000 a month from January 2025, over 500 clients
const char* const kPreencher =
    "execute block as declare i integer = 0; begin "
    "while (i < 200000) do begin "
    "insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, CODFILIAL, MOVIMENTO, MODELO_NF, SERIE_NF, CFOP, "
    "TOTAL_NOTA, DESCONTO, DESCONTO_ITEM, BASE_CALCULO, VALOR_ICMS, SITUACAO, NFE_SITUACAO) values ("
    "lpad(:i + 1, 6, '0'), lpad(:i + 1, 6, '0'), "
    "dateadd(mod(:i, 28) day to dateadd(:i / 20000 month to timestamp '2025-01-01 09:30')), "
    "lpad(mod(:i, 500) + 1, 6, '0'), '000001', 'S', '55', '1', '5102', mod(:i, 977) + 0.25, 0, 0, "
    "mod(:i, 977), mod(:i, 97), 1, mod(:i, 6) + 3); "
    "i = i + 1; end end";

// Codes 000001 to 000500 are the ones that mod(:i, 500) + 1 gives the invoices, so the exists test
// on the client holds for every invoice.
const char* const kClientes =
    "execute block as declare i integer = 1; begin "
    "while (i <= 500) do begin insert into c000007 (CODIGO, NOME) values (lpad(:i, 6, '0'), 'CLIENTE ' || :i); "
    "i = i + 1; end end";

// June is month offset 5, so it holds i from 100000 to 119999 on days 1 to 28: 20,000 invoices.
// The upper bound is exclusive, which takes in all of 30 June whatever the hour. The count has to
// stay the first column, since cru reads column 0.
const char* const kTotaisCrus =
    "select count(*) as QTDE, coalesce(sum(cast(n.TOTAL_NOTA as numeric(18, 2))), 0) as TOTAL from c000061 n "
    "where exists (select 1 from c000007 c where c.CODIGO = n.CODCLIENTE) and n.DATA >= timestamp '2025-06-01 00:00' "
    "and n.DATA < timestamp '2025-07-01 00:00'";

// The inner query settles the 500 keys first, so the wide rows and the two names are joined for
// those alone. CODIGO breaks ties in NUMERO, and the order is given again outside because a join
// does not keep that of its input.
const char* const kBlocoCru =
    "select n.CODIGO, n.NUMERO, n.MOVIMENTO, n.DATA, n.CODCLIENTE, c.NOME, n.MODELO_NF, n.SERIE_NF, n.CFOP, "
    "n.TOTAL_NOTA, n.DESCONTO, n.DESCONTO_ITEM, n.BASE_CALCULO, n.VALOR_ICMS, n.SITUACAO, n.NFE_SITUACAO, "
    "n.CODFILIAL, f.FILIAL from (select n.CODIGO as CHAVE, n.NUMERO as ORDEM from c000061 n "
    "where exists (select 1 from c000007 c where c.CODIGO = n.CODCLIENTE) and n.DATA >= timestamp '2025-06-01 00:00' "
    "and n.DATA < timestamp '2025-07-01 00:00' order by n.NUMERO, n.CODIGO rows 1 to 500) k "
    "join c000061 n on n.CODIGO = k.CHAVE left join c000007 c on c.CODIGO = n.CODCLIENTE "
    "left join c000004 f on f.CODIGO = n.CODFILIAL order by k.ORDEM, k.CHAVE";

// Taken by value, so the caller's samples keep their order. With an even count it returns the
// upper middle one (1, 2, 3, 4 gives 3); the vector must not be empty.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    teste::BancoTeste banco;

    IMaster* master = fb_get_master_interface();
    // This wrapper turns an error status into an FbException, which is why the calls below check
    // no return value.
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    try {
        ITransaction* t = a->startTransaction(&st, 0, nullptr);
        a->execute(&st, t, 0, kClientes, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        a->execute(&st, t, 0, kPreencher, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        t->commit(&st);
        // Inserts do not refresh an index's selectivity, which the optimizer weighs when choosing
        // a plan, so it is recomputed after the 200,000 rows are committed.
        ITransaction* t2 = a->startTransaction(&st, 0, nullptr);
        a->execute(&st, t2, 0, "set statistics index IX_C000061_DATA", SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                   nullptr);
        t2->commit(&st);
    } catch (const FbException& e) {
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "preparo: %s\n", texto);
        return 1;
    }

    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    // The last day is given as 30 June, where the raw statements say before 1 July; a change of
    // month has to be made in both.
    const fiscal::FiltroNotaSaida filtro{{}, QStringLiteral("000000"), QDate(2025, 6, 1), QDate(2025, 6, 30)};

    // the count and total, then the block's rows
    auto cru = [&](double& quantidade) {
        quantidade = 0;
        bench::lerTudo(a, st, kTotaisCrus, [&](const unsigned char* m, IMessageMetadata* meta) {
            std::int64_t q;
            // The message is raw bytes, so the count is copied out from the offset the metadata
            // gives instead of being read through a cast pointer.
            std::memcpy(&q, m + meta->getOffset(&st, 0), sizeof q);
            quantidade = static_cast<double>(q);
        });
        // Only the block's rows are returned; the single row of totals is not among them.
        return bench::lerTudo(a, st, kBlocoCru, [](const unsigned char*, IMessageMetadata*) {});
    };

    std::vector<double> programa, referencia;
    int lidas = 0, quantidade = 0;
    size_t lidasCru = 0;
    QString total;
    double quantidadeCru = 0;
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // With k = 0 the program runs at lado 0 and the reference at lado 1; with k = 1 the
            // comparison flips and the reference goes first.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma) {
                const fiscal::RelacaoNotasSaida r = fiscal::listarNotasSaida(conexao, filtro);
                quantidade = r.quantidade;
                lidas = static_cast<int>(r.notas.size());
                total = r.total.texto(2);
                // Nothing was written, so a rollback is enough to end the transaction. It falls
                // inside the timed span, as does the destruction of r at the end of this block.
                conexao.desfazer();
            } else {
                lidasCru = cru(quantidadeCru);
            }
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
            (doPrograma ? programa : referencia).push_back(ms);
        }
    }
    // The status wrapper is still needed by detach, so it is disposed of last.
    a->detach(&st);
    provedor->release();
    st.dispose();
    const double mp = mediana(programa), mr = mediana(referencia);
    // Going over the limit only changes the last word printed: the exit code is 0 either way.
    std::printf("notas de saída, um mês (%d notas, total %s, %d linhas lidas; referência %.0f notas, %zu linhas) de "
                "%d notas, %d pares: programa %.2f ms, referência %.2f ms, razão %.2f; limite 300 ms: %s\n",
                quantidade, qPrintable(total), lidas, quantidadeCru, lidasCru, kNotas, pares, mp, mr, mp / mr,
                mp <= 300 ? "dentro" : "ACIMA");
    return 0;
}
