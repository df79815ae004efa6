// The service-order manager's first screenful over 100,000 orders, filtered by
// "ABERTA" and a client that has 20,000 of them (5,000 open): the list query run
// with its parameters and its first block of 100 rows read into the manager's
// model, against the raw reference: the same statement with the same values,
// its first 100 rows fetched straight through Firebird's own interface. The two
// alternate pair by pair (the order swapped every pair); the medians, their
// ratio and the 300 ms budget are printed.
//
//   bench_os_lista [pairs=30]
#include "db/modelo_tabela.h"
#include "motor_direto.h"
#include "os/ordem_servico.h"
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

// Only the printed report reads this count. The fill block carries its own literal 100000, so the
// two have to change together.
constexpr int kOrdens = 100000;
// Both sides stop at this many rows: it is the block size given to the model and the bound of the
// raw fetch loop.
constexpr int kBloco = 100;

// every fifth order is client 000001's; one in four is open
const char* const kPreencher =
    "execute block as declare i integer = 0; begin "
    "while (i < 100000) do begin "
    "insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL, SERIAL, NUMERO_CUPOM_FISCAL) values ("
    "lpad(:i + 1, 6, '0'), dateadd(mod(:i, 3000) day to date '2018-01-01'), "
    "iif(mod(:i, 5) = 0, '000001', lpad(mod(:i, 499) + 2, 6, '0')), "
    "iif(mod(:i, 4) = 0, 'ABERTA - Aguardando Confirmação', 'FECHADA'), iif(mod(:i, 4) = 0, 2, 4), "
    "mod(:i, 977) + 0.5, 'SN' || :i, 0); "
    "i = i + 1; end end";

// Codes run from 000001 to 000500. The fill gives other orders mod(i, 499) + 2, which is 2 to 500,
// so the left join finds a name for every order.
const char* const kClientes =
    "execute block as declare i integer = 1; begin "
    "while (i <= 500) do begin insert into c000007 (CODIGO, NOME) values (lpad(:i, 6, '0'), 'CLIENTE ' || :i); "
    "i = i + 1; end end";

// The wide date range excludes none of the filled rows. Client 000001 needs i divisible by 5 and
// an open order needs i divisible by 4, so every twentieth order matches: 000001, 000021, 000041
// and so on. The text is written by hand, so a change to the list query must be repeated here or
// the ratio compares different work.
const char* const kConsultaCrua =
    "select o.ST, o.CODIGO, o.NUMERO_CUPOM_FISCAL, o.DATA, o.CONCLUSAO_DATA, c.NOME, o.TOTAL, o.SERIAL, o.SITUACAO, "
    "o.CODCLIENTE from c000051 o left join c000007 c on c.CODIGO = o.CODCLIENTE "
    "where o.DATA >= timestamp '0001-01-01 00:00' and o.DATA < timestamp '9999-01-02 00:00' "
    "and o.SITUACAO starting with 'ABERTA' and o.CODCLIENTE = '000001' order by o.CODIGO";

// Sorts its own copy. With an even count it takes the upper middle value, v[15] of 30; it needs at
// least one sample, which the minimum of one pair guarantees.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// The raw attachment loads and commits the data, then serves as the reference. Both connections
// stay open through all pairs, so connecting is never timed.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi, which is raised to one pair.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    teste::BancoTeste banco;

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    try {
        ITransaction* t = a->startTransaction(&st, 0, nullptr);
        a->execute(&st, t, 0, kClientes, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        a->execute(&st, t, 0, kPreencher, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        // The program reads through another connection, which sees these rows only once they are
        // committed.
        t->commit(&st);
        // fresh index statistics, as a live database gets them when it is swept
        ITransaction* t2 = a->startTransaction(&st, 0, nullptr);
        for (const char* i : {"set statistics index IX_C000051_DATA", "set statistics index IX_C000051_CLIENTE",
                              "set statistics index IX_C000051_SERIAL"})
            try {
                // A statement that fails is skipped, and the remaining indexes are still
                // attempted.
                a->execute(&st, t2, 0, i, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
            } catch (const FbException&) {
            }
        t2->commit(&st);
    } catch (const FbException& e) {
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "preparo: %s\n", texto);
        return 1;
    }

    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    os::FiltroLista filtro;
    // Only the client is set; the other criteria keep their defaults, which the raw query's
    // conditions have to match.
    filtro.cliente = QStringLiteral("000001 CLIENTE 1");
    db::ModeloTabela modelo;

    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    // Each call pays for its transaction, prepare, cursor and commit, all inside the timed span.
    auto cru = [&] {
        ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
        IStatement* s = a->prepare(&st, t, 0, kConsultaCrua, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = s->getOutputMetadata(&st);
        IResultSet* rs = s->openCursor(&st, t, nullptr, nullptr, meta, 0);
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        std::vector<std::vector<unsigned char>> linhas;
        // The size is tested first, so row 101 is never fetched. Each row is copied because the
        // next fetch overwrites the buffer.
        while (int(linhas.size()) < kBloco && rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK)
            linhas.push_back(buf);
        rs->close(&st);
        s->free(&st);
        meta->release();
        t->commit(&st);
        return linhas.size();
    };

    std::vector<double> programa, referencia;
    int lidas = 0;
    size_t lidasCru = 0;
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // Pair 0 runs the program first, pair 1 the reference first, so neither side always
            // finds the cache warmed by the other.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma) {
                modelo.carregarAosPoucos(os::consultaLista(conexao, filtro), kBloco);
                lidas = modelo.rowCount();
            } else {
                lidasCru = cru();
            }
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
            (doPrograma ? programa : referencia).push_back(ms);
        }
    }
    modelo.limpar();
    // The status wrapper goes last because detaching still reports through it.
    a->detach(&st);
    provedor->release();
    st.dispose();
    const double mp = mediana(programa), mr = mediana(referencia);
    // The limit only picks the printed word; the exit code stays 0 either way.
    std::printf("ordens de serviço, primeira tela (%d linhas; referência %zu) de %d ordens, filtro ABERTA e cliente, "
                "%d pares: programa %.2f ms, referência %.2f ms, razão %.2f; limite 300 ms: %s\n",
                lidas, lidasCru, kOrdens, pares, mp, mr, mp / mr, mp <= 300 ? "dentro" : "ACIMA");
    return 0;
}
