// The sales reports "RELAÇÃO SINTÉTICA" and "CURVA ABC DE PRODUTOS" over a month of 100,000 sales (one in twenty
// cancelled) with 300,000 sold items of 5,000 products, from the query to the laid-out document (rel/f000033,
// rel/f000039); the budget is 2 s each. Against the raw reference: the same rows read straight through Firebird's
// own interface (for the ABC curve also its work rows deleted, written again by a statement prepared once,
// committed and read back by share). The two alternate pair by pair (the order swapped every pair); the medians,
// the program's reading part and the ratio are printed.
//
//   bench_relatorios_venda [pairs=5]
#include "comando_direto.h"
#include "motor_direto.h"
#include "platform/caminhos.h"
#include "platform/sinais.h"
#include "support/banco_teste.h"
#include "vendas_admin/relatorios_venda.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// March 2026: 3,225 sales a day from 08:00, three items each; 500 clients, 10 salesmen, 10 desks
const char* const kCadastros =
    "execute block as declare i integer = 1; begin "
    "while (i <= 5000) do begin "
    "insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODGRUPO, PRECOCUSTO, PRECOVENDA) values (lpad(:i, 6, '0'), "
    "'PRODUTO ' || :i, 'UN', lpad(mod(:i, 40) + 1, 6, '0'), mod(:i, 50) + 1.5, mod(:i, 50) + 4); "
    "if (i <= 500) then insert into c000007 (CODIGO, NOME) values (lpad(:i, 6, '0'), 'CLIENTE ' || :i); "
    "if (i <= 10) then insert into c000008 (CODIGO, NOME, COMISSAO) values (lpad(:i, 6, '0'), 'VENDEDOR ' || :i, 2); "
    "i = i + 1; end end";

// The integer division :i / 31 spreads 31 sales over the 31 days at one time of day, then moves 8
// seconds on: sale 0 is on March 1 at 08:00:00, sale 31 on the same day at 08:00:08, and the last
// one, 99,999, on March 25 at 15:10. Item codes are i * 3 + n, which gives 1 to 300,000 without a
// repeat. A sale's TOTAL has its own formula and is not the sum of its items: sale 1 has 31, its
// items 24, 9 and 20.
const char* const kVendas =
    "execute block as declare i integer = 0; declare d timestamp; begin "
    "while (i < 100000) do begin "
    "d = dateadd(mod(:i, 31) day to dateadd(:i / 31 * 8 second to timestamp '2026-03-01 08:00')); "
    "insert into c000048 (CODIGO, NRVENDA, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, SITUACAO, SUBTOTAL, DESCONTO, "
    "ACRESCIMO, TOTAL, MEIO_DINHEIRO, MEIO_CARTAOCRED) values (lpad(:i + 1, 10, '0'), lpad(:i + 1, 10, '0'), :d, "
    "lpad(mod(:i, 500) + 1, 6, '0'), lpad(mod(:i, 10) + 1, 6, '0'), lpad(mod(:i, 10) + 1, 6, '0'), "
    "iif(mod(:i, 20) = 0, 2, 1), mod(:i, 300) + 30, 0, 0, mod(:i, 300) + 30, "
    "iif(mod(:i, 2) = 0, mod(:i, 300) + 30, 0), iif(mod(:i, 2) = 0, 0, mod(:i, 300) + 30)); "
    "insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, CODVENDEDOR, MOVIMENTO, QTDE, UNITARIO, TOTAL, "
    "DESCONTO, MOVIMENTO_ESTOQUE, SITUACAO, DATA) "
    "select lpad(:i * 3 + n, 10, '0'), lpad(:i + 1, 10, '0'), lpad(mod(:i * 3 + n, 5000) + 1, 6, '0'), "
    "lpad(mod(:i, 500) + 1, 6, '0'), lpad(mod(:i, 10) + 1, 6, '0'), 2, 1 + mod(:i + n, 3), "
    "mod(:i * 3 + n, 50) + 4, (1 + mod(:i + n, 3)) * (mod(:i * 3 + n, 50) + 4), 0, -(1 + mod(:i + n, 3)), "
    "iif(mod(:i, 20) = 0, 2, 1), :d from (select 1 as n from rdb$database union all select 2 from rdb$database "
    "union all select 3 from rdb$database); "
    "i = i + 1; end end";

// The statements the reports run, with the month's two ends written in.
const char* const kSinteticaCru =
    "select v.CODIGO, v.NRVENDA, v.DATA, v.HORA, v.CODCLIENTE, c.NOME as NOMECLIENTE, v.CODVENDEDOR, "
    "fu.NOME as VENDEDOR, v.CODCAIXA, v.SITUACAO, v.SUBTOTAL, v.DESCONTO, v.ACRESCIMO, v.TOTAL, v.MEIO_DINHEIRO, "
    "v.MEIO_CHEQUEAV, v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, v.MEIO_CONVENIO, "
    "v.MEIO_FINANCEIRA, v.OBS, cast(null as double precision) as VALOR_FORMA "
    "from c000048 v left join c000007 c on c.CODIGO = v.CODCLIENTE left join c000008 fu on fu.CODIGO = v.CODVENDEDOR "
    "where v.DATA >= timestamp '2026-03-01 00:00' and v.DATA < timestamp '2026-04-01 00:00' "
    "and coalesce(v.SITUACAO, 1) = 1 order by v.DATA, v.CODIGO";
// There is no condition on SITUACAO here, so the items of cancelled sales are summed too. The
// loaded items have MOVIMENTO 2 and spread evenly, 60 to each of the 5,000 products. The open
// upper end, before April 1, takes in the whole of March 31 whatever the time of day.
const char* const kABCCru =
    "select m.CODPRODUTO, max(pr.PRODUTO), sum(m.QTDE), sum(m.TOTAL), max(pr.PRECOCUSTO) "
    "from c000032 m join c000025 pr on pr.CODIGO = m.CODPRODUTO "
    "where m.DATA >= timestamp '2026-03-01 00:00' and m.DATA < timestamp '2026-04-01 00:00' "
    "and m.MOVIMENTO in (2, 7, 9) group by m.CODPRODUTO";
// Shared by the select that captures the work rows and the insert that writes them back, so that
// value i read is parameter i bound. A column added here reaches both.
const char* const kColunasABC = "CODIGO, CAMPO1, CAMPO3, VALOR1, VALOR2, VALOR3";

// Times in milliseconds, one entry per pair in each vector; leitura is the part of the programa
// time spent on the datasets. The two counts are those of the last run.
struct Medida {
    std::vector<double> programa, leitura, referencia;
    size_t paginas = 0, linhas = 0;
};

// Runs both sides `pares` times, alternated, the side that goes first swapped every pair.
void medir(int pares, Medida& m, const std::function<size_t(double& leitura)>& programa,
           const std::function<size_t()>& referencia) {
    for (int k = 0; k < pares; ++k)
        for (int lado = 0; lado < 2; ++lado) {
            // In pair 0 the program goes first and the reference second; in pair 1 the comparison
            // with k % 2 flips and the reference goes first. This way neither side constantly
            // profits from a cache the other has just warmed.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            double leitura = 0;
            if (doPrograma)
                m.paginas = programa(leitura);
            else
                m.linhas = referencia();
            // Taken before the push_back, so the vectors' growth is not part of the measured time.
            const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
            (doPrograma ? m.programa : m.referencia).push_back(ms);
            if (doPrograma)
                m.leitura.push_back(leitura);
        }
}

// The budget is only reported: going over 2000 ms prints ACIMA but leaves the exit code alone.
// Both median and ratio need at least one pair, which main guarantees.
void imprimir(const char* relatorio, const Medida& m, int pares) {
    const double mp = bench::mediana(m.programa), mr = bench::mediana(m.referencia);
    std::printf("relatório \"%s\", um mês de 100000 vendas e 300000 itens (%zu linhas, %zu páginas), %d pares: "
                "programa %.1f ms (leitura %.1f ms, o resto a montagem), referência %.1f ms, razão %.2f; "
                "limite 2000 ms: %s\n",
                relatorio, m.linhas, m.paginas, pares, mp, bench::mediana(m.leitura), mr, mp / mr,
                mp <= 2000 ? "dentro" : "ACIMA");
}

}  // namespace

int main(int argc, char** argv) {
    platform::fixarFusoLocal();  // as the program does first thing
    // Set before the test database is created, and only when the caller has not chosen a value.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::definirDiretorioAplicacao(QStringLiteral(OMBRISA_FONTES_DIR));
    // atoi gives 0 for text that is not a number, and the max lifts that, or a negative count, to
    // 1.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    teste::BancoTeste banco;

    bench::Motor motor;
    IAttachment* a = bench::anexarDireto(motor.master, motor.provedor, motor.st, banco.parametros());
    try {
        ITransaction* t = a->startTransaction(&motor.st, 0, nullptr);
        // A length of 0 tells Firebird that the statement ends at its null character. The four
        // null pointers are there because the block takes no parameters and returns no row.
        a->execute(&motor.st, t, 0, kCadastros, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        a->execute(&motor.st, t, 0, kVendas, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        t->commit(&motor.st);
        // The optimizer chooses plans from the stored index selectivity, which does not follow
        // inserts by itself. The statistics are therefore recomputed after the load is committed,
        // so that both sides are planned for full tables.
        ITransaction* t2 = a->startTransaction(&motor.st, 0, nullptr);
        for (const char* ix : {"set statistics index IX_C000048_DATA", "set statistics index IX_C000048_DATA_CODIGO",
                               "set statistics index IX_C000032_DATA"})
            a->execute(&motor.st, t2, 0, ix, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        t2->commit(&motor.st);
    } catch (const FbException& e) {
        char texto[512];
        motor.master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "preparo: %s\n", texto);
        return 1;
    }

    db::Conexao conexao{db::Modo::Explicito}, local{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    local.abrir(banco.parametros());
    vendas_admin::PedidoRelatorioVenda p;
    p.inicio = QDate(2026, 3, 1);
    p.fim = QDate(2026, 3, 31);
    // Every filter gets the same value, to match the raw statements, which have no condition on
    // client, salesman, product or the like.
    p.cliente = p.vendedor = p.produto = p.grupo = p.subgrupo = p.fornecedor = p.marca = p.cst = QStringLiteral("TODOS");
    // Captures p by reference, so changing p.relatorio below points the same lambda at the other
    // report. The inner clock covers only the datasets; the layout falls in the total that medir
    // takes.
    const auto programa = [&](double& leitura) {
        const auto inicio = Relogio::now();
        const auto d = vendas_admin::datasetsRelatorioVenda(conexao, local, p);
        leitura = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
        return vendas_admin::montarRelatorioVenda(conexao, local, p, d).paginas.size();
    };
    // The raw reads drop each row, so they cost the fetch alone.
    const auto nada = [](const unsigned char*, IMessageMetadata*) {};

    try {
        p.relatorio = vendas_admin::kSintetica;
        Medida sintetica;
        // Reads the 95,000 sales left once the 5,000 cancelled ones are filtered out.
        medir(pares, sintetica, programa, [&] { return bench::lerTudo(a, motor.st, kSinteticaCru, nada); });
        imprimir("RELAÇÃO SINTÉTICA", sintetica, pares);

        // the work rows the curve writes, as the program wrote them, for the raw side to write again
        p.relatorio = vendas_admin::kCurvaABC;
        // Run once outside the timing, with its result dropped, for the rows it leaves in CL00006.
        vendas_admin::datasetsRelatorioVenda(conexao, local, p);
        std::vector<bench::Linha> abc;
        {
            db::Consulta q(local, QStringLiteral("select %1 from CL00006").arg(QLatin1String(kColunasABC)));
            while (q.proxima()) {
                bench::Linha l;
                for (int i = 0; i < q.colunas(); ++i)
                    l.push_back(q.valor(i));
                abc.push_back(l);
            }
            // Ends the reading transaction before the raw side starts to delete and rewrite the
            // same rows.
            local.confirmar();
        }
        Medida curva;
        medir(pares, curva, programa, [&] {
            bench::lerTudo(a, motor.st, kABCCru, nada);
            ITransaction* t = motor.iniciar(a);
            // The delete and the inserts share one transaction, so other connections see either
            // the old rows or the complete new set.
            a->execute(&motor.st, t, 0, "delete from CL00006", SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
            {
                // Prepared once for the whole set; the enclosing block destroys it before the
                // transaction is committed.
                bench::Comando ins(motor, a, t,
                                   std::string("insert into CL00006 (") + kColunasABC + ") values (" +
                                       bench::marcas(kColunasABC) + ")");
                for (const bench::Linha& l : abc) {
                    for (unsigned i = 0; i < l.size(); ++i)
                        ins.valor(i, l[i]);
                    ins.executar(t);
                }
            }
            t->commit(&motor.st);
            // This count, not that of the grouping query above, is what medir keeps as the number
            // of lines. CODIGO settles the order between equal shares.
            return bench::lerTudo(a, motor.st, "select * from CL00006 order by VALOR3 desc nulls last, CODIGO", nada);
        });
        // FbException does not derive from std::exception, so it needs its own handler after this;
        // its status is turned into text by the engine's utility interface.
        imprimir("CURVA ABC DE PRODUTOS", curva, pares);
    } catch (const FbException& e) {
        char texto[512];
        motor.master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "referência: %s\n", texto);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "programa: %s\n", e.what());
        return 1;
    }
    a->detach(&motor.st);
    return 0;
}
