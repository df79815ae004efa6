// The product exchange files, each run against its raw reference, alternated
// pair by pair (the order swapped every pair); medians, ratio and budget printed:
// - the export of 200,000 products into "cp_produto.txt", beside the same
//   columns read straight through Firebird's own interface and the same
//   file's bytes put in place as the export puts them (budget 3 s);
// - the import of 50,000 product lines (half updates, half new products),
//   beside the same updates and inserts made by statements prepared once
//   through the engine's own interface in one transaction (budget 2x).
//
//   bench_troca_produtos [pairs=5] [exportacao|importacao]
#include "comando_direto.h"
#include "motor_direto.h"
#include "produtos_troca/exportacao_produtos.h"
#include "produtos_troca/importacao_produtos.h"
#include "produtos_troca/layouts_troca.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// The three counts size the data: products exported, products already in the importing database,
// and lines in the imported file. kExistentes has to stay within kLinhas, since the report prints
// their difference as the inserts (50000 - 25000 = 25000). Codes are padded to six digits, so a
// count above 999999 would make codes repeat.
constexpr int kExportar = 200000, kExistentes = 25000, kLinhas = 50000;

// Runs one statement and commits it straight away, so that the trigger changes, the mass update
// and the clean-up between rounds are settled before the next step and can be seen from the raw
// side's separate attachment.
void executar(db::Conexao& c, const QString& sql) {
    db::Consulta(c, sql).executar();
    c.confirmar();
}

// Fills c000025 with products de to ate inside the engine, in one block, which spares a round trip
// per row. The values follow from the number: i = 1 gives code 000001, barcode 7890000000001, cost
// 4.25, price 10.25 and stock -2. Prices run from 10 to 34.75 and stock from -3 to 46, so the
// exported columns also hold negative and fractional figures.
void bloco(db::Conexao& c, int de, int ate) {
    c.executar(QStringLiteral("execute block as declare i integer = %1; begin while (i <= %2) do begin "
                              "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, DATA_CADASTRO, CODGRUPO, "
                              "PRECOCUSTO, PRECOVENDA, ESTOQUE, ESTOQUEMINIMO, CST, ALIQUOTA, SITUACAO, USA_BALANCA, "
                              "PRECO_PROMOCAO, DATA_PROMOCAO, CUSTOMEDIO, LOCALICAZAO) values (lpad(:i, 6, '0'), "
                              "'789' || lpad(:i, 10, '0'), 'PRODUTO DE TESTE AÇÚCAR ' || :i, 'UN', '2024-01-15', "
                              "'000001', 3.25 + mod(:i, 7), 10 + mod(:i, 100) / 4.0, mod(:i, 50) - 3, 5, '060', 18, 0, "
                              "0, 0, null, 3.1, 'PRATELEIRA ' || mod(:i, 9)); i = i + 1; end end")
                   .arg(de)
                   .arg(ate));
    // Without this commit the rows would stay inside this connection's transaction, and the raw
    // attachment opened later would find an empty table.
    c.confirmar();
}

// Times two callables n times each and returns their medians in milliseconds, the program's first
// and the reference's second. Both sides run within each pair, so a slow spell of the machine
// tends to touch both, and a median keeps one odd run from moving the figure.
template <typename A, typename B>
std::pair<double, double> pares(int n, A programa, B referencia) {
    std::vector<double> p, r;
    for (int k = 0; k < n; ++k)
        for (int lado = 0; lado < 2; ++lado) {
            // True when this half of the pair belongs to the program. With k = 0 the program runs
            // at lado 0 and the reference at lado 1; with k = 1 the order is reversed, so neither
            // side regularly profits from a cache the other has just warmed.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma)
                programa();
            else
                referencia();
            (doPrograma ? p : r).push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        }
    return {bench::mediana(p), bench::mediana(r)};
}

}  // namespace

int main(int argc, char** argv) {
    // A schema folder given by the user wins; otherwise the path fixed at build time is used. It
    // is set here, ahead of the first test database.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // A missing count means 5 pairs, while text that is no number, zero or a negative value
    // becomes 1, because the medians need at least one sample.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // An empty name runs both parts. Any other word than the two compared below runs neither, and
    // the program then ends with 0.
    const QString so = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    bench::Motor m;
    using produtos_troca::ArquivoTroca;
    const produtos_troca::LayoutTroca& layout = produtos_troca::layoutTroca(ArquivoTroca::Produto);
    // The column names come from the exchange layout itself, so the raw select and insert cover
    // the same fields in the same order as the program's file.
    QStringList colunas;
    for (const auto& c : layout.campos)
        colunas << QString::fromLatin1(c.coluna);

    if (so.isEmpty() || so == QLatin1String("exportacao")) {
        teste::BancoTeste banco;
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        // These triggers are switched off before the load so that 200,000 inserts do not pay for
        // their work; the export being timed only follows afterwards.
        for (const char* g : {"C000025_BUSCA_PEDACO", "C000025_BUSCA_LIMITE", "C000025_BUSCA_TRECHO", "C000025_FILA_PDV"})
            executar(c, QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(g)));
        bloco(c, 1, kExportar);
        QTemporaryDir pasta;
        IAttachment* a = bench::anexarDireto(m.master, m.provedor, m.st, banco.parametros());
        const QByteArray sql = (QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                                QStringLiteral(" from c000025 order by CODIGO"))
                                   .toUtf8();
        // One timed export of the products into the temporary folder, replacing the file left by
        // the run before.
        const auto exportar = [&] {
            produtos_troca::TabelasExportacao t;
            produtos_troca::exportarTabelas(c, t, pasta.path(), {});
        };
        const QString feito = pasta.filePath(QStringLiteral("cp_produto.txt"));
        // A file that cannot be opened reads as empty, which the check after the runs treats as a
        // failure.
        const auto ler = [](const QString& nome) {
            QFile f(nome);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // a first export, not timed: the bytes the reference writes
        exportar();
        const QByteArray arquivo = ler(feito);
        const QString copia = pasta.filePath(QStringLiteral("referencia.txt"));
        const auto [mp, mr] = pares(n, exportar, [&] {
            // The reference fetches the same rows but its row callback does nothing, so this part
            // costs the reading alone; the bytes written next were taken from the first export.
            bench::lerTudo(a, m.st, sql.constData(), [](const unsigned char*, IMessageMetadata*) {});
            QSaveFile f(copia);  // as the export writes its files
            if (!f.open(QIODevice::WriteOnly) || f.write(arquivo) != arquivo.size() || !f.commit())
                std::fprintf(stderr, "the reference's file could not be written\n");
        });
        a->detach(&m.st);
        // The figures count only if both sides produced the same bytes. An empty first export, a
        // last export that differs from it or a differing copy ends the program with 1 before
        // anything is printed.
        if (arquivo.isEmpty() || ler(feito) != arquivo || ler(copia) != arquivo) {
            std::fprintf(stderr, "the export's file changed between runs or the reference's differs\n");
            return 1;
        }
        // The limit is tested on the program's median alone; the ratio is printed for information.
        // Going above the limit changes the printed word, not the exit code.
        std::printf("exportação de %d produtos (%lld bytes), %d pares: programa %.0f ms, leitura direta %.0f ms, "
                    "razão %.2f; limite 3 s: %s\n",
                    kExportar, static_cast<long long>(QFileInfo(pasta.filePath(QStringLiteral("cp_produto.txt"))).size()),
                    n, mp, mr, mp / mr, mp <= 3000 ? "dentro" : "ACIMA");
    }

    if (so.isEmpty() || so == QLatin1String("importacao")) {
        // the file: 50,000 products exported from a database that has them all;
        // the database imported into has the first half
        teste::BancoTeste origem, banco;
        QTemporaryDir pasta;
        const QString modelo = pasta.filePath(QStringLiteral("modelo.txt"));
        {
            db::Conexao c{db::Modo::Explicito};
            c.abrir(origem.parametros());
            bloco(c, 1, kLinhas);
            // New prices and names make the update lines carry values that differ from the rows
            // waiting in the other database.
            executar(c, QStringLiteral("update c000025 set PRECOVENDA = PRECOVENDA + 1, PRODUTO = PRODUTO || ' NOVO'"));
            produtos_troca::exportarTabelas(c, produtos_troca::TabelasExportacao{}, pasta.path(), {});
            // The export's file is kept under another name because the import reads
            // cp_produto.txt, which restaurar lays down afresh from this copy before each run.
            QFile::rename(pasta.filePath(QStringLiteral("cp_produto.txt")), modelo);
        }
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        bloco(c, 1, kExistentes);
        // Puts the insert half back to its start: codes above 025000 are deleted, which works as a
        // text comparison because the codes are zero-padded to one length. The updated half stays
        // as it is. The old file goes first, since QFile::copy does not overwrite.
        const auto restaurar = [&] {
            executar(c, QStringLiteral("delete from c000025 where CODIGO > '%1'").arg(kExistentes, 6, 10, QLatin1Char('0')));
            QFile::remove(pasta.filePath(QStringLiteral("cp_produto.txt")));
            QFile::copy(modelo, pasta.filePath(QStringLiteral("cp_produto.txt")));
        };
        // the raw side's values, read from the file beforehand by the program's own reader
        const QStringList atualiza = {"CODBARRA", "PRODUTO", "NOTAFISCAL", "PRECOCUSTO", "PRECOVENDA",
                                      "PRECOCUSTO_ANTERIOR", "PRECOVENDA_ANTERIOR", "CUSTOMEDIO",
                                      "DATA_REMARCACAO_CUSTO", "DATA_REMARCACAO_VENDA", "SITUACAO", "ALIQUOTA", "CST",
                                      "PRECO_PROMOCAO", "DATA_PROMOCAO", "FIM_PROMOCAO"};
        QStringList inclui = colunas;
        inclui.removeAll(QStringLiteral("ESTOQUEMINIMO"));
        std::vector<bench::Linha> valoresAtualiza, valoresInclui;
        std::vector<QString> codigos;
        {
            QFile f(modelo);
            f.open(QIODevice::ReadOnly);
            for (const QByteArray& b : f.readAll().split('\n')) {
                // Splitting at the line feed leaves an empty last piece; it and anything too short
                // to hold the six-character code are skipped.
                if (b.size() < 6)
                    continue;
                const QString l = produtos_troca::lerLinhaArquivo(b.chopped(1));
                bench::Linha va, vi;
                for (const QString& col : atualiza) {
                    const auto& campo = layout.campo(col.toLatin1().constData());
                    va.push_back(produtos_troca::valorCampo(produtos_troca::textoCampo(l, campo), campo));
                }
                // The code goes in last, at index 16 after the sixteen columns, because the
                // update's closing mark is the one in its where clause.
                va.push_back(l.left(6));
                for (const QString& col : inclui) {
                    const auto& campo = layout.campo(col.toLatin1().constData());
                    // A new product starts with zero stock whatever the file says, and
                    // ESTOQUEMINIMO was taken out of the list above, so the insert leaves it to
                    // the table.
                    vi.push_back(col == QLatin1String("ESTOQUE")
                                     ? QVariant(0.0)
                                     : produtos_troca::valorCampo(produtos_troca::textoCampo(l, campo), campo));
                }
                valoresAtualiza.push_back(va);
                valoresInclui.push_back(vi);
            }
        }
        IAttachment* a = bench::anexarDireto(m.master, m.provedor, m.st, banco.parametros());
        QStringList sets;
        for (const QString& col : atualiza)
            sets << col + QStringLiteral(" = ?");
        const std::string sqlAtualiza = (QStringLiteral("update c000025 set ") + sets.join(QStringLiteral(", ")) +
                                         QStringLiteral(" where CODIGO = ?"))
                                            .toStdString();
        const std::string sqlInclui = (QStringLiteral("insert into c000025 (") + inclui.join(QStringLiteral(", ")) +
                                       QStringLiteral(") values (") +
                                       QString::fromStdString(bench::marcas(inclui.join(u',').toLatin1().constData())) +
                                       QStringLiteral(")"))
                                          .toStdString();
        int falhas = -1;
        std::vector<double> p, r;
        for (int k = 0; k < n; ++k)
            for (int lado = 0; lado < 2; ++lado) {
                // Restoring happens before the clock starts, so neither side is charged for it,
                // and both begin with 25,000 products.
                restaurar();
                const bool doPrograma = (lado == 0) == (k % 2 == 0);
                const auto inicio = Relogio::now();
                if (doPrograma) {
                    produtos_troca::OpcoesImportacao o;
                    o.produtos = true;
                    o.codigoBarras = false;
                    o.pasta = pasta.path();
                    falhas = static_cast<int>(produtos_troca::importarArquivos(c, o, {}).falhas.size());
                } else {
                    ITransaction* t = m.iniciar(a);
                    bench::Comando upd(m, a, t, sqlAtualiza), ins(m, a, t, sqlInclui);
                    for (size_t i = 0; i < valoresAtualiza.size(); ++i) {
                        for (unsigned j = 0; j < valoresAtualiza[i].size(); ++j)
                            upd.valor(j, valoresAtualiza[i][j]);
                        upd.executar(t);
                        // No affected row means the code is new. The first 25,000 lines stop at
                        // the update, while the others cost an update that finds nothing plus an
                        // insert.
                        if (upd.s->getAffectedRecords(&m.st) == 0) {
                            for (unsigned j = 0; j < valoresInclui[i].size(); ++j)
                                ins.valor(j, valoresInclui[i][j]);
                            ins.executar(t);
                        }
                    }
                    // The commit lies inside the timed stretch, so the reference also pays for
                    // making its work durable.
                    t->commit(&m.st);
                }
                (doPrograma ? p : r).push_back(
                    std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
            }
        a->detach(&m.st);
        const double mp = bench::mediana(p), mr = bench::mediana(r);
        std::printf("importação de %d linhas de produtos (%d atualizações, %d inclusões; %d falhas), %d pares: programa "
                    "%.0f ms, comandos preparados %.0f ms, razão %.2f; limite 2x: %s\n",
                    kLinhas, kExistentes, kLinhas - kExistentes, falhas, n, mp, mr, mp / mr,
                    mp <= 2 * mr ? "dentro" : "ACIMA");
    }
    return 0;
}
