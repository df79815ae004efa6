// Receiving 50 ticked instalments paid in cash, cheque and card, against the
// same rows (50 instalments settled, 50 receipts, 3 cash rows) written raw in
// one transaction.
#include "caixa/movimento_caixa.h"
#include "db/erro.h"
#include "db/motor.h"
#include "financeiro/recebimento.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParcelas = 50;

struct Banco {
    teste::BancoTeste banco;
    // Works in explicit transactions, so what it writes needs a confirmar() before econexao2, a
    // separate connection, can see it.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    // Used both to refill the table and as the instalments to receive, so the codes and amounts on
    // the two sides agree.
    std::vector<financeiro::ParcelaDaLista> marcadas;
    Banco() {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conexao.executar(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000001', 'CLIENTE', 1)"));
        // The register's date is the same 2026-03-10 used as the payment date in both benchmarks.
        conexao.executar(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
        conexao.confirmar();
        // Builds the rows in memory only; reabrir() stores them. They run from 000100/01, due
        // 2026-04-01, to 000100/50, due 2030-05-01, all after the payment date, and RESTANTE is
        // simply the 100.10 owed.
        for (int i = 0; i < kParcelas; ++i) {
            financeiro::ParcelaDaLista l;
            l.CODIGO = QStringLiteral("000100/%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            l.CODCLIENTE = QStringLiteral("000001");
            l.DOCUMENTO = QStringLiteral("DOC ") + l.CODIGO;
            l.DATA_VENCIMENTO = QDateTime(QDate(2026, 4, 1).addMonths(i), QTime(0, 0));
            // 10010 cents is the 100.10 written as a literal in the SQL below and in the raw
            // benchmark; change them together.
            l.VALOR_ATUAL = core::Moeda::deCentavos(10010);
            l.SITUACAO = 1;
            l.FILTRO = 1;
            l.calculo.RESTANTE = l.VALOR_ATUAL;
            marcadas.push_back(l);
        }
    }
    // every instalment open again and nothing received
    void reabrir() {
        // Receipts and cash rows are emptied along with the instalments, so the tables do not grow
        // from one iteration to the next and the raw benchmark can reuse its fixed cash-row codes.
        conexao.executar(QStringLiteral("delete from c000050"));
        conexao.executar(QStringLiteral("delete from c000044"));
        conexao.executar(QStringLiteral("delete from c000049"));
        db::Consulta q(conexao, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_VENCIMENTO, "
                                               "VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, SITUACAO, FILTRO) "
                                               "values (:c, '000100', '000001', :v, 100.10, 0, 100.10, :d, 1, 0)"));
        for (const auto& l : marcadas) {
            q.param(QStringLiteral("c"), l.CODIGO).param(QStringLiteral("v"), l.DATA_VENCIMENTO).param(QStringLiteral("d"), l.DOCUMENTO);
            q.executar();
        }
        // Ends the refill's transaction, so its commit is not charged to the timed part and the
        // other connection finds the rows.
        conexao.confirmar();
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

void Recebimento(benchmark::State& state) {
    Banco& b = banco();
    financeiro::PagamentoParcelas p;
    p.caixa = *caixa::lerCaixa(b.conexao, caixa::kCaixaGeral);
    p.data = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    p.nomeCliente = QStringLiteral("CLIENTE");
    p.parcelas = b.marcadas;
    // 50 instalments of 100.10 make 5,005.00.
    p.liquido = p.total = core::Moeda::deCentavos(10010 * kParcelas);
    p.meios.dinheiro = core::Moeda::deCentavos(2000 * 100);
    p.meios.chequeav = core::Moeda::deCentavos(1500 * 100);
    // Card takes what cash and cheque leave, 5,005.00 - 2,000.00 - 1,500.00 = 1,505.00, so the
    // three means add up to the total even if kParcelas grows.
    p.meios.cartao = p.total - p.meios.dinheiro - p.meios.chequeav;
    for (auto _ : state) {
        // The refill is kept out of the measurement; every iteration must start with all the
        // instalments open, since the previous one settled them.
        state.PauseTiming();
        b.reabrir();
        state.ResumeTiming();
        financeiro::receberParcelas({b.conexao, b.econexao2, b.econexao2}, p);
    }
}
BENCHMARK(Recebimento)->Unit(benchmark::kMillisecond)->UseRealTime();

void MesmasLinhasCruas(benchmark::State& state) {
    Banco& b = banco();
    for (auto _ : state) {
        state.PauseTiming();
        b.reabrir();
        state.ResumeTiming();
        // Created after the timer resumes, so setting up the three statements counts as part of
        // the raw cost.
        db::Consulta u(b.conexao, QStringLiteral("update c000049 set VALOR_ATUAL = 0, VALOR_PAGO = 100.10, SITUACAO = 2, "
                                                 "DATA_PAGAMENTO = '2026-03-10', FILTRO = 0 where CODIGO = :c"));
        // The 40, 30 and 30.10 per receipt add up to 100.10 and, over 50 receipts, to the
        // 2,000.00, 1,500.00 and 1,505.00 of the other benchmark.
        db::Consulta r(b.conexao, QStringLiteral("insert into c000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, "
                                                 "VALOR_DESCONTO, VALOR_PAGO, DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, "
                                                 "BOLETO, TROCO, CREDITO, CODCLIENTE, CAIXA_BANCO) values (:c, "
                                                 "'2026-03-10', 100.10, 0, 0, 100.10, 40, 30, 0, 30.10, 0, 0, 0, "
                                                 "'000001', 1)"));
        for (const auto& l : b.marcadas) {
            u.param(QStringLiteral("c"), l.CODIGO);
            u.executar();
            // A code such as 000100/01 has exactly nine characters, so the cut loses nothing here.
            r.param(QStringLiteral("c"), l.CODIGO.left(9));
            r.executar();
        }
        db::Consulta c(b.conexao, QStringLiteral("insert into c000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, "
                                                 "SAIDA, VALOR, CODCONTA, MOVIMENTO, HISTORICO, SITUACAO) values (:c, "
                                                 "'000099', '000099', '2026-03-10', 0, 0, 10, '', :m, 'Recebto. CLIENTE', 1)"));
        // Gives the codes 9000009, 9000010 and 9000012, one cash row for each movement number.
        for (int m : {9, 10, 12}) {
            c.param(QStringLiteral("c"), QStringLiteral("90000%1").arg(m, 2, 10, QLatin1Char('0'))).param(QStringLiteral("m"), m);
            c.executar();
        }
        // A single commit covers all 103 writes: 50 updates, 50 receipts and 3 cash rows.
        b.conexao.confirmar();
    }
}
BENCHMARK(MesmasLinhasCruas)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    // The benchmarks run on this thread, so a database error reaches this catch and qFatal prints
    // its detail before aborting.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const db::Erro& e) {
        qFatal("%s", qPrintable(e.detalhe()));
    }
    return 0;
}
