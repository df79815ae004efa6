// The output invoice list report "NOTA FISCAL DE SAÍDA" over 200,000 invoices, ten months of 20,000: one month
// from the query to the laid-out document (rel/f000089), against the raw reference: the same month's rows with
// the client's and carrier's names fetched straight through Firebird's own interface. The two alternate pair by
// pair (the order swapped every pair); the medians, their ratio and the 2 s budget are printed.
//
//   bench_lista_notasaida [pairs=5]
#include "fiscal/lista_notasaida.h"
#include "motor_direto.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// Used only in the printed result. The fill block below has its own literal 200000, so a new size
// has to be set in both places.
constexpr int kNotas = 200000;

// 20,000 a month from January 2025, over 500 clients and 20 carriers
const char* const kPreencher =
    "execute block as declare i integer = 0; begin "
    "while (i < 200000) do begin "
    "insert into c000061 (CODIGO, NUMERO, DATA, DATA_SAIDA, CODCLIENTE, CODTRANSPORTADOR, CODFILIAL, MOVIMENTO, "
    "MODELO_NF, SERIE_NF, CFOP, TOTAL_NOTA, VALOR_PRODUTOS, BASE_CALCULO, VALOR_ICMS, ICMS_SUB, SITUACAO) values ("
    "lpad(:i + 1, 6, '0'), lpad(:i + 1, 6, '0'), "
    "dateadd(mod(:i, 28) day to dateadd(:i / 20000 month to timestamp '2025-01-01 09:30')), "
    "dateadd(mod(:i, 28) day to dateadd(:i / 20000 month to timestamp '2025-01-01 09:30')), "
    "lpad(mod(:i, 500) + 1, 6, '0'), lpad(mod(:i, 20) + 1, 6, '0'), '000001', 'S', '55', '1', '5102', "
    "mod(:i, 977) + 0.25, mod(:i, 977) + 0.25, mod(:i, 977), mod(:i, 97), 0, 1); "
    "i = i + 1; end end";

// The codes must match the ones the invoices carry: clients 000001 to 000500 and carriers 000001
// to 000020, as mod(:i, 500) + 1 and mod(:i, 20) + 1 give them in the fill. A gap would leave
// invoices whose names can't be found.
const char* const kCadastros =
    "execute block as declare i integer = 1; begin "
    "while (i <= 500) do begin insert into c000007 (CODIGO, NOME) values (lpad(:i, 6, '0'), 'CLIENTE ' || :i); "
    "if (i <= 20) then insert into c000010 (CODIGO, NOME) values (lpad(:i, 6, '0'), 'TRANSPORTADORA ' || :i); "
    "i = i + 1; end end";

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values (index 2 of 4); the list must not be empty.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    // Has to come before the QGuiApplication, which picks its platform plugin when constructed. A
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::definirDiretorioAplicacao(QStringLiteral(OMBRISA_FONTES_DIR));
    // Text that isn't a number reads as 0 and is raised to 1, so each median below has at least
    // one sample.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    teste::BancoTeste banco;

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    try {
        ITransaction* t = a->startTransaction(&st, 0, nullptr);
        a->execute(&st, t, 0, kCadastros, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        a->execute(&st, t, 0, kPreencher, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        t->commit(&st);
        ITransaction* t2 = a->startTransaction(&st, 0, nullptr);
        // Firebird doesn't refresh an index's selectivity as rows are inserted. Computed once the
        // fill is committed, it lets the optimizer weigh the date index by the 200,000 rows, not
        // by the figures from before them.
        a->execute(&st, t2, 0, "set statistics index IX_C000061_DATA", SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                   nullptr);
        t2->commit(&st);
    } catch (const FbException& e) {
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "preparo: %s\n", texto);
        return 1;
    }

    db::Conexao conexao{db::Modo::Explicito}, local{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    local.abrir(banco.parametros());
    fiscal::PedidoNotaSaida pedido;
    // The rows with :i from 100000 to 119999 give :i / 20000 = 5, which is June, and mod(:i, 28)
    // adds 0 to 27 days, so all 20,000 fall between the 1st and the 28th.
    pedido.inicio = QDate(2025, 6, 1);
    pedido.fim = QDate(2025, 6, 30);

    // the raw side runs the program's own statement with the month's two ends written in
    const QByteArray mesCru = fiscal::consultaNotasSaida(pedido)
                                  .replace(QStringLiteral(":datai"), QStringLiteral("timestamp '2025-06-01 00:00'"))
                                  .replace(QStringLiteral(":dataf"), QStringLiteral("timestamp '2025-07-01 00:00'"))
                                  .toUtf8();
    std::vector<double> programa, referencia, leitura;
    size_t paginas = 0, linhasCru = 0;
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // Pair 0 runs the program first; in pair 1 k % 2 == 0 is false, so side 0 becomes the
            // raw read. Neither side always gets the cache the other has just warmed.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma) {
                const platform::Dados dados = fiscal::dadosNotaSaida(conexao, local, pedido);
                // The clock isn't restarted here: opening the model and laying it out count from
                // the same start, so this reading time is a part of the programa time stored
                // below.
                leitura.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
                const platform::Modelo modelo =
                    platform::abrirModelo(fiscal::modeloNotaSaida(0), platform::SemModelo::Erro);
                paginas = platform::montar(modelo, dados).paginas.size();
            } else {
                linhasCru = bench::lerTudo(a, st, mesCru.constData(), [](const unsigned char*, IMessageMetadata*) {});
            }
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
            (doPrograma ? programa : referencia).push_back(ms);
        }
    }
    // The status is disposed of last, since the detach still reports through it.
    a->detach(&st);
    provedor->release();
    st.dispose();
    const double mp = mediana(programa), mr = mediana(referencia);
    std::printf("relatório \"NOTA FISCAL DE SAÍDA\", um mês (%zu notas, %zu páginas) de %d notas, %d pares: programa "
                "%.1f ms (leitura %.1f ms, o resto a montagem), referência %.1f ms, razão %.2f; limite 2000 ms: %s\n",
                linhasCru, paginas, kNotas, pares, mp, mediana(leitura), mr, mp / mr, mp <= 2000 ? "dentro" : "ACIMA");
    // Going over the budget shows only in the printed text; the exit code stays 0.
    return 0;
}
