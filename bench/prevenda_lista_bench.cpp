// The pre-sale list re-read by every checkout desk every 8 seconds, over 2,000
// open pre-sales of 20 items each, against the raw reference: the same query
// run and every row fetched straight through Firebird's own interface. The two
// alternate pair by pair (the order swapped every pair); the medians, their
// ratio and the 50 ms budget are printed.
//
//   bench_prevenda_lista [pairs=30]
#include "motor_direto.h"
#include "prevenda/prevenda.h"
#include "support/banco_teste.h"
#include "support/pdv_prevenda.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// Six-digit codes are built from this count, so it must stay below 1,000,000. It is also printed
// next to the number of rows the program's list returned, to show at a glance whether the whole
// set was read.
constexpr int kPrevendas = 2000;
constexpr int kItens = 20;

// "is distinct from 9" keeps rows whose TIPO is null, which "<> 9" would drop. The left joins keep
// a pre-sale whose client or seller code matches no row.
const char* const kConsulta =
    "select p.CODIGO, p.DATA, p.CODCLIENTE, p.CODVENDEDOR, p.OBS, p.RETIRADO, p.MEIO_DINHEIRO, p.MEIO_CHEQUEAV, "
    "p.MEIO_CHEQUEAP, p.MEIO_CARTAOCRED, p.MEIO_CARTAODEB, p.MEIO_CREDIARIO, p.MEIO_CONVENIO, p.SUBTOTAL, "
    "p.DESCONTO, p.ACRESCIMO, p.TOTAL, c.NOME as CLIENTE, v.NOME as VENDEDOR from c000074 p "
    "left join c000007 c on c.CODIGO = p.CODCLIENTE left join c000008 v on v.CODIGO = p.CODVENDEDOR "
    "where p.TIPO is distinct from 9 order by p.CODIGO";

// Takes a copy, so sorting leaves the caller's samples in run order. With an even count it returns
// the upper of the two middle values: 30 samples give index 15, the 16th smallest. The vector must
// not be empty.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Commits after every statement, so the rows are visible to the second attachment opened later in
// main.
void executar(db::Conexao& c, const char* sql) {
    db::Consulta q(c, QString::fromLatin1(sql));
    q.executar();
    c.confirmar();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Text that is not a number makes atoi return 0, which is raised to 1, so the medians always
    // have at least one sample.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    executar(conexao, "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('000001', 'JOAO CLIENTE', 1, 0)");
    executar(conexao, "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA', 1, 1)");
    int proximoItem = 1;
    for (int k = 1; k <= kPrevendas; ++k) {
        teste::PrevendaPdv p;
        p.codigo = QStringLiteral("%1").arg(k, 6, 10, QLatin1Char('0'));
        p.data = QDateTime(QDate(2025, 1, 5), QTime(8, 0)).addSecs(k);
        // Each item is one unit at 10, so 20 items come to 200, all paid in cash.
        p.dinheiro = kItens * 10;
        for (int i = 0; i < kItens; ++i)
            p.itens.push_back({QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), 1, 10});
        teste::gravarPrevendaPdv(conexao, p, proximoItem);
    }

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    // Read-only and read committed: with rec_version a row being changed elsewhere yields its last
    // committed version instead of an error.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    // Transaction, prepare, cursor and fetches are all redone on every call, so each reference
    // sample carries the full cost of one fresh read.
    auto cru = [&] {
        ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
        IStatement* s = a->prepare(&st, t, 0, kConsulta, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = s->getOutputMetadata(&st);
        IResultSet* rs = s->openCursor(&st, t, nullptr, nullptr, meta, 0);
        // One buffer receives every row and is overwritten by the next fetch, which is why each
        // row is copied into linhas.
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        std::vector<std::vector<unsigned char>> linhas;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK)
            linhas.push_back(buf);
        rs->close(&st);
        s->free(&st);
        meta->release();
        t->commit(&st);
        return linhas.size();
    };

    std::vector<double> programa, referencia;
    size_t lidas = 0;
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // Even pairs run the program first, odd pairs the reference: k=0, lado=0 compares true
            // with true, while k=1, lado=0 compares true with false.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            // Both lists are destroyed before the clock is read again, so freeing the rows counts
            // on both sides.
            const auto inicio = Relogio::now();
            if (doPrograma)
                lidas = prevenda::listarPrevendas(conexao).size();
            else
                cru();
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
            (doPrograma ? programa : referencia).push_back(ms);
        }
    }
    a->detach(&st);
    provedor->release();
    st.dispose();
    const double mp = mediana(programa), mr = mediana(referencia);
    std::printf("lista de pré-vendas (%zu de %d, %d itens cada), %d pares: programa %.2f ms, referência %.2f ms, "
                "razão %.2f; limite 50 ms: %s\n",
                lidas, kPrevendas, kItens, pares, mp, mr, mp / mr, mp <= 50 ? "dentro" : "ACIMA");
    return 0;
}
