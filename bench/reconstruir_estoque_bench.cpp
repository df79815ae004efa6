// The stock rebuild of 20,000 products over 500,000 movements against the raw
// reference: the same grouped select and the same balance writes run through
// Firebird's own interface in one transaction (statements prepared once). The
// two alternate pair by pair (the order swapped every pair); the medians and
// their ratio are printed.
//
//   bench_reconstruir_estoque [pairs=7]
#include "db/motor.h"
#include "motor_direto.h"
#include "produtos/manutencao_estoque.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kProdutos = 20000;
// Gives 25 movements per product. Keep it a multiple of 100,000: preencher() always writes whole
// blocks, so 450,000 would still insert 500,000 rows.
constexpr int kMovimentos = 500000;

// The five columns stand in the order of kGravacao's five parameters, which lets a fetched row be
// passed on untouched. The left join and the coalesce calls give zero totals to a product without
// movements, and exits are negated so that they come out positive.
const char* const kSelecao =
    "select p.codigo, coalesce(p.estoque, 0), "
    "coalesce(sum(iif(m.movimento_estoque > 0, m.movimento_estoque, 0)), 0), "
    "coalesce(sum(iif(m.movimento_estoque < 0, -m.movimento_estoque, 0)), 0), "
    "coalesce(p.estoque, 0) + coalesce(sum(iif(m.movimento_estoque > 0, m.movimento_estoque, 0)), 0) "
    "- coalesce(sum(iif(m.movimento_estoque < 0, -m.movimento_estoque, 0)), 0) "
    "from c000025 p left join c000032 m on m.codproduto = p.codigo group by p.codigo, p.estoque";
// Updates the product's row if there is one and inserts it otherwise, so the same balances can be
// written again in every pair.
const char* const kGravacao =
    "update or insert into c000100 (codproduto, estoque_inicial, entradas, saidas, estoque_atual) "
    "values (?, ?, ?, ?, ?) matching (codproduto)";

// An even count averages the two middle values; the default 7 samples give index 3. The vector
// must not be empty.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void preencher(db::Conexao& c) {
    c.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE, SITUACAO) values "
                              "(lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, 10, mod(:i, 7), 0); i = i + 1; end end")
                   .arg(kProdutos));
    c.confirmar();
    // entries (kind 1) and exits (kind 2) alternating, 25 per product
    for (int bloco = 0; bloco < kMovimentos; bloco += 100000) {
        // Integer division makes :i / 20000 the round number, and its parity picks the kind. For
        // product 000001, i=0 is an entry of 1 and i=20000 an exit of 3, stored as -3. Over 25
        // rounds each product gets 13 entries and 12 exits.
        c.executar(QStringLiteral("execute block as declare i integer = %1; begin while (i < %2) do begin "
                                  "insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE, "
                                  "UNITARIO, TOTAL) values (:i, lpad(mod(:i, %3) + 1, 6, '0'), 1 + mod(:i / %3, 2), "
                                  "timestamp '2025-01-01 08:00:00', 1 + mod(:i, 3), "
                                  "iif(mod(:i / %3, 2) = 0, 1, -1) * (1 + mod(:i, 3)), 10, 10); i = i + 1; end end")
                       .arg(bloco)
                       .arg(bloco + 100000)
                       .arg(kProdutos));
        // Committing per block keeps each transaction to 100,000 rows.
        c.confirmar();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    IMaster* master = fb_get_master_interface();
    // Turns an error status into a thrown FbException, which is why the calls below check no
    // result.
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    try {
        teste::BancoTeste banco;
        const db::Parametros p = banco.parametros();
        // Applies to the database both sides write to, so neither side's commits wait for the disk
        // and the ratio reflects the work done.
        bench::definirEscritaForcada(p, false);
        db::Conexao conexao{db::Modo::Explicito};
        conexao.abrir(p);
        preencher(conexao);

        IAttachment* a = bench::anexarDireto(master, provedor, st, p);
        // With nowait, a row held by another open transaction raises an error at once instead of
        // blocking, so a conflict cannot pass unnoticed as a slow sample.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        // Serves only to prepare the statements. They belong to the attachment, so they outlive
        // this commit and run in each later transaction.
        ITransaction* t0 = a->startTransaction(&st, sizeof tpb, tpb);
        IStatement* selecao = a->prepare(&st, t0, 0, kSelecao, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IStatement* gravacao = a->prepare(&st, t0, 0, kGravacao, SQL_DIALECT_V6, 0);
        // Used three times: to size the buffer, as the layout of the fetched rows, and as the
        // layout of the parameters when those rows are written.
        IMessageMetadata* meta = selecao->getOutputMetadata(&st);
        t0->commit(&st);
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        std::vector<std::vector<unsigned char>> linhas;

        std::vector<double> tPrograma, tReferencia;
        // Pair -1 warms the caches and is not recorded. In C++ -1 % 2 is -1, not 0, so it runs the
        // raw side first; pair 0 then starts with the program.
        for (int par = -1; par < pares; ++par) {  // one pair of warm-up
            double tp = 0, tr = 0;
            auto programa = [&] {
                const auto i0 = Relogio::now();
                produtos::reconstruirEstoque(conexao);
                tp = ms(i0, Relogio::now());
            };
            auto bruto = [&] {
                // The clock covers starting the transaction and committing it, not only the select
                // and the writes.
                const auto i0 = Relogio::now();
                ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
                linhas.clear();
                // All the rows are fetched and the cursor closed before the first write, so
                // reading and writing never interleave.
                IResultSet* rs = selecao->openCursor(&st, t, nullptr, nullptr, meta, 0);
                while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK)
                    linhas.push_back(buf);
                rs->close(&st);
                // The message goes in with the select's own metadata, and the engine converts the
                // values to the parameters' types.
                for (auto& l : linhas)
                    gravacao->execute(&st, t, meta, l.data(), nullptr, nullptr);
                t->commit(&st);
                tr = ms(i0, Relogio::now());
            };
            if (par % 2 == 0) {
                programa();
                bruto();
            } else {
                bruto();
                programa();
            }
            if (par >= 0) {
                tPrograma.push_back(tp);
                tReferencia.push_back(tr);
            }
        }
        meta->release();
        selecao->free(&st);
        gravacao->free(&st);
        a->detach(&st);
        const double mp = mediana(tPrograma), mr = mediana(tReferencia);
        std::printf("reconstrucao do estoque: %d produtos, %d movimentos, %d pares   programa %9.1f ms   "
                    "referencia %9.1f ms   razao %.2fx\n",
                    kProdutos, kMovimentos, pares, mp, mr, mr > 0 ? mp / mr : 0.0);
    } catch (const FbException& e) {
        // FbException does not derive from std::exception, so it needs its own handler, with the
        // engine formatting the message.
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    provedor->release();
    st.dispose();
    return 0;
}
