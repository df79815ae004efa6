// The Sintegra file's two costly parts.
//
// 1. The formatter: 500,000 lines of register 54 and the closing 90 (the
//    figure asked of it: at most a second), beside the same count of
//    126-character lines put together from fixed pieces with no parsing or
//    checking.
//
// 2. The work tables rebuilt as the run rebuilds them (its frame, the
//    outputs' builder, then the inputs'), committed: a month of 10,000
//    output invoices with 50,000 items from 500 clients (one in ten an own
//    entry, each with a freight to share), and 2,000 purchases with 20,000
//    items, each with a freight and an "other charges" amount, from 500
//    suppliers; the budget is 3 s. Against the raw reference: the rows the
//    build reads, fetched straight through Firebird's own interface, and the
//    same rows the build wrote, deleted and inserted again through it by
//    statements prepared once, then committed. The two alternate pair by pair
//    (the order swapped every pair); the medians and their ratio are printed,
//    with the database's forced writes on (each commit waits for the disk) and
//    off.
//
//   bench_sintegra [pairs=5] [google benchmark options]
#include "comando_direto.h"
#include "motor_direto.h"
#include "sped/sintegra_entrada.h"
#include "sped/sintegra_saida.h"
#include "sped/formatador_sintegra.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// ---- the formatter

constexpr int kLinhas = 500000;

// One register's fields as the program would hand them over, with a punctuated CNPJ and decimal
// commas that the formatter has to parse. For i = 7 the number is 100007, the item 8, the product
// P7, the quantity "7,500" and the amounts "7,25". The remainders keep each number within its
// field's width.
QStringList argumentos(int i) {
    return {QStringLiteral("11.222.333/0001-81"), QStringLiteral("55"), QStringLiteral("1"),
            QString::number(100000 + i % 900000), QStringLiteral("5102"), QStringLiteral("000"),
            QString::number(1 + i % 990), QStringLiteral("P%1").arg(i % 100000), QStringLiteral("%1,500").arg(i % 1000),
            QStringLiteral("%1,25").arg(i % 100000), QStringLiteral("0,00"), QStringLiteral("%1,25").arg(i % 100000),
            QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("18,00")};
}

void Formatador54e90(benchmark::State& estado) {
    // Built before the timing starts, so that the loop measures formatting and not the making of
    // its arguments. A thousand different lists, reused in turn, stand for the 500,000 lines
    // without holding them in memory.
    std::vector<QStringList> entradas;
    entradas.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        entradas.push_back(argumentos(i));
    for (auto _ : estado) {
        // A new formatter for every iteration, started before the first register and finished
        // after the last, so no count carries over from one run to the next.
        sped::FormatadorSintegra f;
        f.Inicia_SIntegra();
        qsizetype tamanho = f.Registro10({QStringLiteral("11.222.333/0001-81"), QStringLiteral("110042490114"),
                                          QStringLiteral("LOJA"), QStringLiteral("CAMPINAS"), QStringLiteral("SP"),
                                          QString(), QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024"),
                                          QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1")})
                                .size();
        for (int i = 0; i < kLinhas; ++i)
            tamanho += f.Registro54(entradas[static_cast<size_t>(i % 1000)]).size();
        // Asked for after the last 54, as it is the closing register.
        tamanho += f.Registro90().size();
        f.Finaliza_SIntegra();
        // The summed sizes depend on every line, which keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(tamanho);
    }
    // Counts the 54s only, leaving out the single 10 and 90, so the reported rate is in lines of
    // register 54 per second.
    estado.SetItemsProcessed(estado.iterations() * kLinhas);
}
BENCHMARK(Formatador54e90)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReferenciaSemVerificar(benchmark::State& estado) {
    for (auto _ : estado) {
        qsizetype tamanho = 0;
        for (int i = 0; i < kLinhas; ++i) {
            QString linha;
            // Enough for the 126 characters, so the line is allocated once.
            linha.reserve(128);
            linha += QStringLiteral("5411222333000181551  ");
            linha += QString::number(100000 + i % 900000);
            linha += QStringLiteral("5102000");
            linha += QString::number(1 + i % 990).rightJustified(3, u'0');
            linha += QStringLiteral("P%1").arg(i % 100000).leftJustified(14, u' ');
            // The quantity with its three decimals as an integer: for i = 7 it is 7500, padded to
            // 00000007500, the same value as "7,500" in argumentos.
            linha += QString::number(i % 1000 * 1000 + 500).rightJustified(11, u'0');
            // Two implied decimals here: i = 7 gives 725, for "7,25".
            linha += QString::number(i % 100000 * 100 + 25).rightJustified(12, u'0');
            linha += QStringLiteral("000000000000");
            linha += QString::number(i % 100000 * 100 + 25).rightJustified(12, u'0');
            linha += QStringLiteral("0000000000000000000000001800");
            tamanho += linha.size();
        }
        benchmark::DoNotOptimize(tamanho);
    }
    estado.SetItemsProcessed(estado.iterations() * kLinhas);
}
BENCHMARK(ReferenciaSemVerificar)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the work tables

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// What the builders read: the output items with their invoices and products,
// the invoices with their clients and models, the purchase items with their
// invoices and products, the purchases with their suppliers.
const char* const kLeituras[] = {
    "select i.*, n.NUMERO, n.MODELO_NF, n.DATA, n.VALOR_PRODUTOS, n.FRETE, n.TOTAL_NOTA, p.PRODUTO, p.UNIDADE "
    "from c000062 i join c000061 n on n.CODIGO = i.CODNOTA join c000025 p on p.CODIGO = i.CODPRODUTO "
    "where n.DATA >= '2024-02-01' and n.DATA < '2024-03-01' and n.CODFILIAL = '000001'",
    "select n.*, c.TIPO, c.RG, c.CPF, c.UF from c000061 n join c000007 c on c.CODIGO = n.CODCLIENTE "
    "where n.DATA >= '2024-02-01' and n.DATA < '2024-03-01' and n.CODFILIAL = '000001'",
    "select i.*, n.NUMERO, n.MODELO, n.DATA_LANCAMENTO, p.PRODUTO, p.UNIDADE from c000088 i join c000087 n on "
    "n.CODIGO = i.CODNOTA join c000025 p on p.CODIGO = i.CODPRODUTO where n.DATA_LANCAMENTO >= '2024-02-01' and "
    "n.DATA_LANCAMENTO < '2024-03-01' and n.CODEMPRESA = '000001'",
    "select n.*, f.CNPJ, f.IE, f.UF from c000087 n join c000009 f on f.CODIGO = n.CODFORNECEDOR where "
    "n.DATA_LANCAMENTO >= '2024-02-01' and n.DATA_LANCAMENTO < '2024-03-01' and n.CODEMPRESA = '000001'"};

// The order matters beyond this list: medir counts by position, with 0 and 2 as the output and
// input items and 1 and 3 as their headers. The raw side also deletes and inserts in this order.
const char* const kTabelas[] = {"SINTEGRA_SAIDA_ITEM", "SINTEGRA_SAIDA", "SINTEGRA_ENTRADA_ITEM", "SINTEGRA_ENTRADA"};

// Works on a copy, so the caller's times stay in the order they were taken. With an even count it
// returns the upper of the two middle values: 10, 20, 30, 40 gives 30. The vector must not be
// empty; main's minimum of one pair ensures that.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Codes start at 0 and the links between tables use the same padding, so lpad(mod(i, 500)) finds
// an existing client or supplier and the builders' joins lose no row. Parents are loaded before
// the rows that refer to them.
void preencher(db::Conexao& c) {
    // Wraps a loop body in an execute block that declares both counters, and commits after each,
    // so every stage is stored before the next starts.
    const auto bloco = [&](const QString& corpo) {
        c.executar(QStringLiteral("execute block as declare i integer = 0; declare j integer; begin ") + corpo +
                   QStringLiteral(" end"));
        c.confirmar();
    };
    c.executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')"));
    bloco(QStringLiteral(
        "while (i < 500) do begin insert into c000009 (CODIGO, NOME, TIPO, CNPJ, IE, UF) values (lpad(:i, 6, '0'), "
        "'FORNECEDOR ' || :i, 2, '11.222.333/0001-81', '110.042.490.114', 'SP'); "
        "insert into c000007 (CODIGO, NOME, TIPO, CPF, RG, UF) values (lpad(:i, 6, '0'), 'CLIENTE ' || :i, 2, "
        "'11.222.333/0001-81', '110.042.490.114', 'SP'); i = i + 1; end"));
    bloco(QStringLiteral(
        "while (i < 1000) do begin insert into c000025 (CODIGO, PRODUTO, UNIDADE) values (lpad(:i, 6, '0'), "
        "'PRODUTO ' || :i, 'UN'); i = i + 1; end"));
    // The 29 day offsets fill February 2024, a leap year, from the 1st to the 29th. Each invoice
    // has five items of 50, hence VALOR_PRODUTOS 250, and the freight of 10 makes 260. The first
    // item has CFOP 5405 and CST 060 with no ICMS; the other four have 18% of 50, which is 9.
    bloco(QStringLiteral(
        "while (i < 10000) do begin insert into c000061 (CODIGO, NUMERO, DATA, MOVIMENTO, CODCLIENTE, CODFILIAL, "
        "MODELO_NF, SERIE_NF, FRETE_CONTA, VALOR_PRODUTOS, DESCONTO, FRETE, SEGURO, OUTRAS_DESPESAS, TOTAL_NOTA, "
        "SITUACAO) values (lpad(:i, 6, '0'), lpad(:i, 6, '0'), dateadd(mod(:i, 29) day to timestamp "
        "'2024-02-01 10:00'), iif(mod(:i, 10) = 0, 'E', 'S'), lpad(mod(:i, 500), 6, '0'), '000001', '55', '1', 1, "
        "250, iif(mod(:i, 10) = 0, 5, 0), 10, 0, 0, 260, 1); j = 0; "
        "while (j < 5) do begin insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, "
        "TOTAL, ICMS, BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST) values (lpad(:i * 5 + :j, 10, '0'), "
        "lpad(:i, 6, '0'), :j + 1, lpad(mod(:i * 5 + :j, 1000), 6, '0'), iif(:j = 0, '5405', '5102'), 50, 0, 50, "
        "iif(:j = 0, 0, 18), iif(:j = 0, 0, 50), iif(:j = 0, 0, 9), 0, 0, 1, iif(:j = 0, '060', '000')); "
        "j = j + 1; end i = i + 1; end"));
    // Of a purchase's ten items, numbers 0, 3, 6 and 9 get CFOP 1403 with CST 060 and the other
    // six 1102 with CST 000, so every invoice mixes two groups. The freight of 20 at 18% gives the
    // 3.6 of ICMS.
    bloco(QStringLiteral(
        "while (i < 2000) do begin insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, "
        "MODELO, SERIE, CFOP, DATA_LANCAMENTO, ITEM_FRETE_VALOR, ITEM_FRETE_ALIQUOTA, ITEM_FRETE_BASE, "
        "ITEM_FRETE_ICMS, ITEM_OUTRAS_VALOR, TRANSP_FRETE) values (lpad(:i, 10, '0'), lpad(:i, 8, '0'), '000001', "
        "lpad(mod(:i, 500), 6, '0'), '55', '1', '1102', dateadd(mod(:i, 29) day to timestamp '2024-02-01 10:00'), "
        "20, 18, 20, 3.6, 5, '1'); j = 0; "
        "while (j < 10) do begin insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, SUBTOTAL, "
        "TOTAL, DESCONTO, FRETE, ICMS_ALIQUOTA, ICMS_BASE, ICMS_VALOR, IPI_ALIQUOTA, IPI_BASE, IPI_VALOR) values "
        "(lpad(:i * 10 + :j, 10, '0'), lpad(:i, 10, '0'), lpad(:j + 1, 3, '0'), lpad(mod(:i * 10 + :j, 1000), 6, '0'), "
        "iif(mod(:j, 3) = 0, '1403', '1102'), iif(mod(:j, 3) = 0, '060', '000'), 2, 50, 50, 1, 2, 18, 50, 9, 5, 50, "
        "2.5); j = j + 1; end i = i + 1; end"));
}

// A work table's rows as the build left them, with the insert that writes them again.
struct Copia {
    // One placeholder per column, in the order of the values in each row of linhas.
    std::string insercao;
    std::vector<std::vector<QVariant>> linhas;
};

// Reads rows, column names and placeholders from the same select *, so position i means the same
// column in all three. For columns A and B the statement is "insert into T (A,B) values (?,?)". An
// empty table still gives a valid statement, with no rows to write.
Copia copiar(db::Conexao& c, const char* tabela) {
    Copia r;
    db::Consulta q(c, QStringLiteral("select * from ") + QLatin1String(tabela));
    while (q.proxima()) {
        std::vector<QVariant> l;
        for (int i = 0; i < q.colunas(); ++i)
            l.push_back(q.valor(i));
        r.linhas.push_back(std::move(l));
    }
    QStringList colunas, marcas;
    for (int i = 0; i < q.colunas(); ++i) {
        colunas << q.nomeColuna(i);
        marcas << QStringLiteral("?");
    }
    r.insercao = QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(QLatin1String(tabela), colunas.join(u','), marcas.join(u','))
                     .toStdString();
    return r;
}

// Measures one forced-writes setting on a database of its own. The result tells whether the builds
// succeeded and left the expected rows; the 3 s budget is printed and does not affect it.
bool medir(bool forcada, int pares) {
    teste::BancoTeste banco;
    // Set before the program's connection opens, so the load and both sides run under the same
    // setting.
    bench::definirEscritaForcada(banco.parametros(), forcada);
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    preencher(conexao);
    teste::RoteiroInstalado roteiro;
    sped::EmpresaSintegra empresa;
    empresa.codigo = QStringLiteral("000001");
    empresa.cnpj = QStringLiteral("11.222.333/0001-81");
    empresa.ie = QStringLiteral("110042490114");
    empresa.uf = QStringLiteral("SP");
    const QDate inicio(2024, 2, 1), fim(2024, 2, 29);

    // Counts log messages from the builders; the loaded data should give none, and the final check
    // requires zero.
    int avisos = 0;
    const sped::LogMontagem log = [&avisos](const QString&, sped::CorLog) { ++avisos; };
    bool montou = true;
    // The && stops at the first failure: once a build fails, later calls do nothing and montou
    // stays false, so medir returns false whatever the times say. The outputs' builder comes
    // before the inputs', whose result is turned from an enum into the bool that the frame
    // expects.
    auto programa = [&] {
        montou = montou &&
                 sped::montarTabelasSintegra(
                     conexao,
                     {[&](db::Transacao& t) { return sped::montarTabelasSaida(t, empresa, inicio, fim, log, {}); },
                      [&](db::Transacao& t) {
                          return sped::montarTabelasEntrada(t, empresa, inicio, fim, *roteiro, log, {}) ==
                                 sped::FimTabelasEntrada::Montadas;
                      }},
                     log) == sped::FimMontagem::Montada;
    };
    programa();  // the rows the raw side writes again
    std::vector<Copia> copias;
    for (const char* t : kTabelas)
        copias.push_back(copiar(conexao, t));
    // Closes the transaction that read the copies, so that it is not left open while the raw side
    // deletes those rows.
    conexao.confirmar();

    bench::Motor m;
    IAttachment* a = bench::anexarDireto(m.master, m.provedor, m.st, banco.parametros());
    size_t lidas = 0, escritas = 0;
    // The raw counterpart: 82,000 rows read (50,000 + 10,000 + 20,000 + 2,000), then the four
    // tables emptied and refilled in one transaction. The counts restart on each call, so what is
    // printed belongs to a single run.
    auto cru = [&] {
        lidas = escritas = 0;
        for (const char* sql : kLeituras)
            lidas += bench::lerTudo(a, m.st, sql, [](const unsigned char*, IMessageMetadata*) {});
        ITransaction* t = m.iniciar(a);
        for (const char* tabela : kTabelas)
            a->execute(&m.st, t, 0, (std::string("delete from ") + tabela).c_str(), SQL_DIALECT_V6, nullptr,
                       nullptr, nullptr, nullptr);
        for (const Copia& c : copias) {
            // Each table needs its own prepared statement; it is destroyed at the end of its turn,
            // before the commit.
            bench::Comando ins(m, a, t, c.insercao);
            for (const auto& linha : c.linhas) {
                for (unsigned i = 0; i < linha.size(); ++i)
                    ins.valor(i, linha[i]);
                ins.executar(t);
                ++escritas;
            }
        }
        t->commit(&m.st);
    };

    std::vector<double> tempos[2];
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // Pair 0 runs the program first, pair 1 the reference. With five pairs the raw side
            // runs last, so the rows counted afterwards are the ones it inserted.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto comeco = Relogio::now();
            if (doPrograma)
                programa();
            else
                cru();
            // Index 0 holds the program's times and 1 the reference's.
            tempos[doPrograma ? 0 : 1].push_back(
                std::chrono::duration<double, std::milli>(Relogio::now() - comeco).count());
        }
    }
    a->detach(&m.st);
    qint64 contagem[4] = {};
    for (int i = 0; i < 4; ++i) {
        db::Consulta q(conexao, QStringLiteral("select count(*) as N from ") + QLatin1String(kTabelas[i]));
        q.proxima();
        contagem[i] = q.inteiro(QStringLiteral("N"));
    }
    conexao.confirmar();
    const double mp = mediana(tempos[0]), mr = mediana(tempos[1]);
    std::printf("tabelas do Sintegra (saídas e entradas), escrita forçada %s: %lld itens e %lld cabeçalhos de saída, "
                "%lld itens e %lld cabeçalhos de entrada; referência %zu linhas lidas e %zu escritas; %d pares: "
                "programa %.0f ms, referência %.0f ms, razão %.2f; limite 3000 ms: %s\n",
                forcada ? "ligada" : "desligada", static_cast<long long>(contagem[0]),
                static_cast<long long>(contagem[1]), static_cast<long long>(contagem[2]),
                static_cast<long long>(contagem[3]), lidas, escritas, pares, mp, mr, mp / mr,
                mp <= 3000 ? "dentro" : "ACIMA");
    std::fflush(stdout);
    // The 50,000 output items are 10,000 invoices of five. The input side has 24,000 items, two
    // more per purchase than the 20,000 loaded, and 6,000 headers, three per purchase. The output
    // header count is only printed. A recorded dialog call also fails the run, since a question to
    // the user means the data was not taken as expected.
    return montou && contagem[0] == 50000 && contagem[2] == 24000 && contagem[3] == 6000 && avisos == 0 &&
           roteiro->chamadas.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    int pares = 5;
    // A first argument without a leading dash is the pair count. It is taken out by moving argv on
    // by one, so the benchmark library sees only its own options: with "7 --benchmark_filter=x",
    // pares is 7 and the text "7" takes the place of the program name.
    if (argc > 1 && argv[1][0] != '-') {
        pares = std::max(1, std::atoi(argv[1]));
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both results are stored before they are combined, so the second setting is measured even if
    // the first one fails.
    const bool ligada = medir(true, pares);
    const bool desligada = medir(false, pares);
    return ligada && desligada ? 0 : 1;
}
