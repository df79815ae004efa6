// The Sintegra input work tables rebuilt for a month of 2,000 purchase
// invoices with 20,000 items, each invoice with a freight and an "other
// charges" amount, from 500 suppliers: the builder in its transaction,
// committed. Against the raw reference: the rows the build reads (the items
// with their invoices and products, and the invoices with charges) fetched
// straight through Firebird's own interface. The two alternate pair by pair
// (the order swapped every pair); the medians, their ratio and the 3 s budget
// are printed, with the database's forced writes on (each commit waits for
// the disk) and off.
//
//   bench_sintegra_entrada [pairs=5]
#include "motor_direto.h"
#include "sped/sintegra_entrada.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// The first statement returns the 20,000 items and the second the 2,000 purchases, so a raw run
// fetches 22,000 rows. The half-open date range keeps invoices of February 29 at any hour.
const char* const kConsultas[] = {
    "select i.*, n.NUMERO, n.MODELO, n.DATA_LANCAMENTO, p.PRODUTO, p.UNIDADE from c000088 i join c000087 n on "
    "n.CODIGO = i.CODNOTA join c000025 p on p.CODIGO = i.CODPRODUTO where n.DATA_LANCAMENTO >= '2024-02-01' and "
    "n.DATA_LANCAMENTO < '2024-03-01' and n.CODEMPRESA = '000001'",
    "select n.*, f.CNPJ, f.IE, f.UF from c000087 n join c000009 f on f.CODIGO = n.CODFORNECEDOR where "
    "n.DATA_LANCAMENTO >= '2024-02-01' and n.DATA_LANCAMENTO < '2024-03-01' and n.CODEMPRESA = '000001'"};

// Sorts its own copy and takes the element at size / 2: the third of five, or the upper middle one
// of an even count. It needs at least one time.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Suppliers and products come first because the purchases and items refer to them by padded code,
// starting at 000000.
void preencher(db::Conexao& c) {
    // The body must increment i itself, or the loop would not end; the wrapper only declares the
    // counters, runs the block and commits it.
    const auto bloco = [&](const QString& corpo) {
        c.executar(QStringLiteral("execute block as declare i integer = 0; declare j integer; begin ") + corpo +
                   QStringLiteral(" end"));
        c.confirmar();
    };
    c.executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')"));
    bloco(QStringLiteral(
        "while (i < 500) do begin insert into c000009 (CODIGO, NOME, TIPO, CNPJ, IE, UF) values (lpad(:i, 6, '0'), "
        "'FORNECEDOR ' || :i, 2, '11.222.333/0001-81', '110.042.490.114', 'SP'); i = i + 1; end"));
    bloco(QStringLiteral(
        "while (i < 1000) do begin insert into c000025 (CODIGO, PRODUTO, UNIDADE) values (lpad(:i, 6, '0'), "
        "'PRODUTO ' || :i, 'UN'); i = i + 1; end"));
    // Day offsets 0 to 28 cover February 2024 completely. Item codes are i * 10 + j, so purchase 3
    // owns 0000000030 to 0000000039 and no code repeats. Four of its ten items get CFOP 1403 and
    // six 1102.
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

// Creates a database for this setting, loads it, times both sides and returns whether the rebuilt
// tables have the expected size. Being over budget is printed but does not make it false.
bool medir(bool forcada, int pares) {
    teste::BancoTeste banco;
    bench::definirEscritaForcada(banco.parametros(), forcada);
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    preencher(conexao);
    teste::DialogosRoteiro dialogos;
    sped::EmpresaSintegra empresa;
    empresa.codigo = QStringLiteral("000001");
    empresa.cnpj = QStringLiteral("11.222.333/0001-81");
    empresa.ie = QStringLiteral("110042490114");
    empresa.uf = QStringLiteral("SP");

    IMaster* master = fb_get_master_interface();
    // This wrapper turns an error status into a thrown FbException, so the raw calls need no check
    // after each one.
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    size_t linhasReferencia = 0;
    // Only reads, with no table rewritten, so the ratio sets a full rebuild with its commit
    // against the bare fetch of its input.
    auto cru = [&] {
        linhasReferencia = 0;
        for (const char* sql : kConsultas)
            linhasReferencia += bench::lerTudo(a, st, sql, [](const unsigned char*, IMessageMetadata*) {});
    };
    bool montou = false;
    // Each run opens its own transaction and commits it inside the measured time, so with forced
    // writes on the wait for the disk is included. montou is assigned anew each time and ends up
    // with the last build's outcome.
    auto programa = [&] {
        db::Transacao t(conexao);
        montou = sped::montarTabelasEntrada(t, empresa, QDate(2024, 2, 1), QDate(2024, 2, 29), dialogos,
                                            [](const QString&, sped::CorLog) {},
                                            [](const QString&) {}) == sped::FimTabelasEntrada::Montadas;
        t.confirmar();
    };

    std::vector<double> tempos[2];
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // True for the first side of even pairs and the second side of odd ones: program,
            // reference, then reference, program.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma)
                programa();
            else
                cru();
            tempos[doPrograma ? 0 : 1].push_back(
                std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        }
    }
    // The attachment is closed before the provider it came from is released, and the status, which
    // detach still uses, is disposed of last.
    a->detach(&st);
    provedor->release();
    st.dispose();
    qint64 itens = 0, cabecalhos = 0;
    {
        // rdb$database has exactly one row, so the two counts come back together in a single row.
        db::Consulta q(conexao, QStringLiteral("select (select count(*) from SINTEGRA_ENTRADA_ITEM) as I, "
                                               "(select count(*) from SINTEGRA_ENTRADA) as C from rdb$database"));
        q.proxima();
        itens = q.inteiro(QStringLiteral("I"));
        cabecalhos = q.inteiro(QStringLiteral("C"));
    }
    const double mp = mediana(tempos[0]), mr = mediana(tempos[1]);
    std::printf("tabelas de entrada do Sintegra, escrita forçada %s (%lld itens, %lld cabeçalhos; referência %zu linhas lidas), %d pares: "
                "programa %.0f ms, referência %.0f ms, razão %.2f; limite 3000 ms: %s\n",
                forcada ? "ligada" : "desligada", static_cast<long long>(itens), static_cast<long long>(cabecalhos),
                linhasReferencia, pares, mp, mr,
                mp / mr, mp <= 3000 ? "dentro" : "ACIMA");
    // 24,000 items are twelve per purchase, two more than the ten loaded, and 6,000 headers are
    // three per purchase. The list of dialog calls must be empty: the build has to finish without
    // asking anything.
    return montou && itens == 24000 && cabecalhos == 6000 && dialogos.chamadas.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // Placed before medir creates its databases; a value given by the caller wins.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and becomes 1, so the medians have at least one time to
    // work on.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Kept in separate variables so that a failure with forced writes on does not skip the run
    // with them off.
    const bool ligada = medir(true, pares);
    const bool desligada = medir(false, pares);
    return ligada && desligada ? 0 : 1;
}
