// "PRODUTO.txt" of the outside NF-e emitter for 50,000 active products,
// against the same rows read straight through Firebird's own interface,
// alternated pair by pair (the order swapped every pair); medians, ratio and
// the 2 s budget printed.
//
//   bench_arquivo_texto_nfe [pairs=5]
#include "cadastros/arquivo_texto_nfe.h"
#include "comando_direto.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// Counts the products that reach the file, not the rows inserted: the fill makes 50000 / 4 * 5 =
// 62,500, less 6,250 inactive (codes ending in 0) and 6,250 without a CST (ending in 5).
constexpr int kProdutos = 50000;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Text that is no number gives 0 from atoi and is raised to 1, so the medians have at least
    // one sample a side.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::Motor m;
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    for (const char* g : {"C000025_BUSCA_PEDACO", "C000025_BUSCA_TRECHO", "C000025_FILA_PDV"})
        c.executar(QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(g)));
    // Firebird applies the trigger changes at commit, so this has to come before the fill.
    c.confirmar();
    // one product in ten inactive and one in ten without a CST: neither goes into the file
    c.executar(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                              "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, "
                              "SITUACAO) values (lpad(:i, 6, '0'), '789' || lpad(:i, 10, '0'), 'PRODUTO DE TESTE "
                              "AÇÚCAR ' || :i, 'UN', 10 + mod(:i, 100) / 4.0, iif(mod(:i, 10) = 5, null, '060'), 18, "
                              "iif(mod(:i, 10) = 0, 1, 0)); i = i + 1; end end")
                   .arg(kProdutos / 4 * 5));
    // The direct read has an attachment of its own, which sees the new rows only once they are
    // committed.
    c.confirmar();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("PRODUTO.txt"));
    IAttachment* a = bench::anexarDireto(m.master, m.provedor, m.st, banco.parametros());
    const char* sql = "select CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, CST, ALIQUOTA from c000025 "
                      "where SITUACAO = 0 and CST is not null order by CODIGO";
    size_t linhas = 0;
    std::vector<double> p, r;
    for (int k = 0; k < n; ++k)
        for (int lado = 0; lado < 2; ++lado) {
            // Pair 0 runs the program first; in pair 1 lado 0 gives true == false, so the direct
            // read goes first. Neither side keeps the gain of caches the other has just warmed.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma) {
                fiscal::exportarProdutosTxt(c, arquivo);
                // Counted in the program's time, since the clock is read again only after the
                // branch.
                c.desfazer();
            } else {
                // The empty callback formats and writes nothing, leaving the reading as the
                // reference's cost.
                linhas = bench::lerTudo(a, m.st, sql, [](const unsigned char*, IMessageMetadata*) {});
            }
            (doPrograma ? p : r).push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        }
    a->detach(&m.st);
    const double mp = bench::mediana(p), mr = bench::mediana(r);
    std::printf("PRODUTO.txt de %zu produtos (%lld bytes), %d pares: programa %.0f ms, leitura direta %.0f ms, "
                "razão %.2f; limite 2 s: %s\n",
                linhas, static_cast<long long>(QFileInfo(arquivo).size()), n, mp, mr, mp / mr,
                mp <= 2000 ? "dentro" : "ACIMA");
    // The budget changes only the printed word, not the exit status.
    return 0;
}
