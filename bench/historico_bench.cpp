// The purchase history of one client among 500,000 sales (the sum of all his
// sales and the ten latest), against the raw reference: the same two
// statements run and every row fetched straight through Firebird's own
// interface. The two alternate pair by pair (the order swapped every pair);
// the medians, their ratio and the 50 ms budget are printed, for a client of
// 20 sales and for the walk-in code, which carries a fifth of all sales.
//
//   bench_historico [pairs=30]
#include "comando_direto.h"
#include "motor_direto.h"
#include "orcamentos/historico.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kVendas = 500000;
constexpr int kClientes = 20000;  // 400,000 sales, 20 each; the other 100,000 are "S/CLIE"

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    // one sale in five is a walk-in's; the dates run over five years
    conexao.executar(QStringLiteral(
                         "execute block as declare i integer = 0; begin while (i < %1) do begin "
                         "insert into c000048 (CODIGO, NRVENDA, DATA, CODCLIENTE, TOTAL, SITUACAO) values "
                         "(lpad(:i + 1, 6, '0'), lpad(:i + 1, 6, '0'), dateadd(mod(:i * 7919, 1826) day to "
                         "date '2021-01-01'), iif(mod(:i, 5) = 0, 'S/CLIE', lpad(mod(:i, %2) + 1, 6, '0')), "
                         "mod(:i, 997) + 0.5, 1); i = i + 1; end end")
                         .arg(kVendas)
                         .arg(kClientes));
    conexao.confirmar();

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    auto cru = [&](const std::string& cliente) {
        size_t n = bench::lerTudo(a, st,
                                  ("select sum(TOTAL) as TOTAL_GERAL from c000048 where CODCLIENTE = '" + cliente +
                                   "'").c_str(),
                                  [](const unsigned char*, IMessageMetadata*) {});
        n += bench::lerTudo(a, st,
                            ("select first 10 CODCLIENTE, CODIGO, DATA, TOTAL from c000048 where CODCLIENTE = '" +
                             cliente + "' order by DATA desc, CODIGO desc")
                                .c_str(),
                            [](const unsigned char*, IMessageMetadata*) {});
        return n;
    };

    for (const char* cliente : {"000777", "S/CLIE"}) {
        std::vector<double> programa, referencia;
        size_t lidas = 0;
        for (int k = 0; k < pares; ++k) {
            for (int lado = 0; lado < 2; ++lado) {
                const bool doPrograma = (lado == 0) == (k % 2 == 0);
                const auto inicio = Relogio::now();
                if (doPrograma) {
                    lidas = orcamentos::historicoDoCliente(conexao, QString::fromLatin1(cliente)).vendas.size();
                    conexao.confirmar();
                } else {
                    cru(cliente);
                }
                const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
                (doPrograma ? programa : referencia).push_back(ms);
            }
        }
        const double mp = bench::mediana(programa), mr = bench::mediana(referencia);
        std::printf("histórico do cliente %s (%zu vendas listadas, entre %d), %d pares: programa %.2f ms, "
                    "referência %.2f ms, razão %.2f; limite 50 ms: %s\n",
                    cliente, lidas, kVendas, pares, mp, mr, mp / mr, mp <= 50 ? "dentro" : "ACIMA");
    }
    a->detach(&st);
    provedor->release();
    st.dispose();
    return 0;
}
