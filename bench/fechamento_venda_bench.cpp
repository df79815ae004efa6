// The posting of a 100-item sale paid in cash, by credit card in 3 and by store
// credit in 3 (down payment, three instalments, three card rows, three cash-book
// rows, the sale, 100 stock movements, the client's last purchase), against the
// same rows inserted through statements prepared once, in one transaction.
#include "core/codigos.h"
#include "db/motor.h"
#include "support/banco_teste.h"
#include "vendas/fechamento_venda.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItens = 100;

core::Moeda reais(int n) { return core::Moeda::deCentavos(std::int64_t(n) * 100); }

struct Banco {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    int proxima = 1;
    Banco() {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin "
                                        "while (i < %1) do begin "
                                        "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, "
                                        "ESTOQUE, CST, ALIQUOTA, PISCOFINS) values (lpad(:i + 1, 6, '0'), 'PRODUTO ' "
                                        "|| :i, '789' || lpad(:i, 10, '0'), 'UN', 10, 0, 1000, '000', 18, 'S'); "
                                        "i = i + 1; end end")
                             .arg(kItens));
        for (const char* s : {
                 "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('000001', 'JOAO CLIENTE', 1, 0)",
                 "insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, REC_CREDITO) values "
                 "('001', 'VISTO', 1, 3, 30)",
                 "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'",
             })
            conexao.executar(QString::fromLatin1(s));
        conexao.confirmar();
    }
    QString codigo() { return QStringLiteral("%1").arg(proxima++, 6, 10, QLatin1Char('0')); }
};

Banco& banco() {
    static Banco b;
    return b;
}

vendas::FechamentoVenda venda(Banco& b) {
    vendas::FechamentoVenda f;
    f.codigo = b.codigo();
    f.data = QDateTime(QDate(2025, 1, 5), QTime(14, 30));
    f.codcaixa = QStringLiteral("000099");
    f.codvendedor = QStringLiteral("000001");
    f.codcliente = QStringLiteral("000001");
    f.nomeCliente = QStringLiteral("JOAO CLIENTE");
    f.planoVendaAv = QStringLiteral("000010");
    f.planoVendaAp = QStringLiteral("000011");
    for (int i = 0; i < kItens; ++i) {
        vendas::ItemVenda it;
        it.ITEM = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        it.CODPRODUTO = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        it.QTDE = 1;
        it.UNITARIO = it.TOTAL = reais(10);
        it.CST = QStringLiteral("000");
        it.PISCOFINS = QStringLiteral("S");
        f.itens << it;
    }
    f.valores.rsubtotal = f.valores.rtotal = reais(1000);
    f.valores.rdinheiro = reais(400);
    f.valores.rcartaocred = reais(300);
    f.valores.rcrediario = reais(300);
    f.cadastroCartao = true;
    f.credito = {QStringLiteral("001"), 3};
    for (int n = 1; n <= 3; ++n)
        f.plano.push_back({n, QDateTime(QDate(2025, 1, 5).addMonths(n), QTime(0, 0)), reais(100),
                           f.codigo + QStringLiteral("/%1").arg(n), QStringLiteral("CARTEIRA")});
    f.pis = 0.65;
    f.cofins = 3;
    return f;
}

void PostagemDaVenda(benchmark::State& state) {
    Banco& b = banco();
    for (auto _ : state) {
        state.PauseTiming();
        const vendas::FechamentoVenda f = venda(b);
        state.ResumeTiming();
        vendas::postarVenda(b.conexao, b.econexao2, f);
    }
}
BENCHMARK(PostagemDaVenda)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The floor: the same rows through statements prepared once, codes made locally.
void MesmasLinhasPreparadas(benchmark::State& state) {
    Banco& b = banco();
    db::Conexao& c = b.conexao;
    for (auto _ : state) {
        state.PauseTiming();
        const vendas::FechamentoVenda f = venda(b);
        state.ResumeTiming();
        int seq = b.proxima * 1000;
        auto cod = [&] { return QStringLiteral("B%1").arg(seq++, 5, 10, QLatin1Char('0')); };
        db::Consulta caixa(c, QStringLiteral("insert into c000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, SAIDA, "
                                             "VALOR, CODCONTA, MOVIMENTO, HISTORICO, SITUACAO) values (:C, :K, :K, :D, "
                                             ":E, 0, :V, :CC, :M, :H, 1)"));
        for (const auto& [mov, valor] : {std::pair{3, f.valores.rdinheiro}, std::pair{7, f.valores.rcartaocred},
                                         std::pair{4, f.valores.rcrediario}})
            caixa.param(QStringLiteral("C"), cod())
                .param(QStringLiteral("K"), f.codcaixa)
                .param(QStringLiteral("D"), QDateTime(f.data.date(), QTime(0, 0)))
                .param(QStringLiteral("E"), mov == 3 ? valor : core::Moeda())
                .param(QStringLiteral("V"), valor)
                .param(QStringLiteral("CC"), mov == 3 ? f.planoVendaAv : f.planoVendaAp)
                .param(QStringLiteral("M"), mov)
                .param(QStringLiteral("H"), QStringLiteral("Venda No. ") + f.codigo)
                .executar();
        db::Consulta parcela(c, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, CODVENDEDOR, CODCAIXA, "
                                               "DATA_EMISSAO, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, "
                                               "DOCUMENTO, TIPO, SITUACAO, FILTRO) values (:C, :V, :CL, :VE, :K, :DE, "
                                               ":DV, :VO, :VP, :VA, :DOC, 'CARTEIRA', :S, 0)"));
        for (int n = 0; n <= 3; ++n)
            parcela.param(QStringLiteral("C"), f.codigo + QStringLiteral("/0%1").arg(n))
                .param(QStringLiteral("V"), f.codigo)
                .param(QStringLiteral("CL"), f.codcliente)
                .param(QStringLiteral("VE"), f.codvendedor)
                .param(QStringLiteral("K"), f.codcaixa)
                .param(QStringLiteral("DE"), f.data)
                .param(QStringLiteral("DV"), f.data)
                .param(QStringLiteral("VO"), n == 0 ? f.valores.rdinheiro : reais(100))
                .param(QStringLiteral("VP"), n == 0 ? f.valores.rdinheiro : core::Moeda())
                .param(QStringLiteral("VA"), n == 0 ? core::Moeda() : reais(100))
                .param(QStringLiteral("DOC"), QStringLiteral("ENTRADA"))
                .param(QStringLiteral("S"), n == 0 ? 2 : 1)
                .executar();
        db::Consulta venda(c, QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, "
                                             "SUBTOTAL, MEIO_DINHEIRO, MEIO_CARTAOCRED, MEIO_CREDIARIO, SAT, SIT_NFE) "
                                             "values (:C, :D, :CL, :VE, :K, :T, :T, :DI, :CC, :CR, 0, 0)"));
        venda.param(QStringLiteral("C"), f.codigo)
            .param(QStringLiteral("D"), f.data)
            .param(QStringLiteral("CL"), f.codcliente)
            .param(QStringLiteral("VE"), f.codvendedor)
            .param(QStringLiteral("K"), f.codcaixa)
            .param(QStringLiteral("T"), f.valores.rtotal)
            .param(QStringLiteral("DI"), f.valores.rdinheiro)
            .param(QStringLiteral("CC"), f.valores.rcartaocred)
            .param(QStringLiteral("CR"), f.valores.rcrediario)
            .executar();
        db::Consulta cartao(c, QStringLiteral("insert into c000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, "
                                              "VALOR, COMISSAO, LIQUIDO, DATA_RECEBIMENTO, SITUACAO, TIPO, PARCELA, "
                                              "VALOR_TOTAL) values (:C, :V, '001', :CL, :D, 100, 3, 97, :R, 'ABERTO', "
                                              "'CREDITO', :P, 300)"));
        for (int n = 1; n <= 3; ++n)
            cartao.param(QStringLiteral("C"), cod())
                .param(QStringLiteral("V"), f.codigo)
                .param(QStringLiteral("CL"), f.codcliente)
                .param(QStringLiteral("D"), f.data.date())
                .param(QStringLiteral("R"), f.data.date().addDays(30 * n))
                .param(QStringLiteral("P"), n)
                .executar();
        db::Consulta mov(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, NUMERONOTA, CODPRODUTO, QTDE, UNITARIO, "
                                           "TOTAL, DATA, CODCLIENTE, CODVENDEDOR, MOVIMENTO, MOVIMENTO_ESTOQUE, CUPOM_ITEM, "
                                           "CUPOM_MODELO, CST, ALIQUOTA, PIS, COFINS, CREDITO_ICMS) values (:C, :N, "
                                           "'000000', :P, :Q, :U, :T, :D, :CL, :VE, 2, :ME, :I, '2D', '000', 18, :PI, "
                                           ":CO, 0)"));
        for (const vendas::ItemVenda& i : f.itens)
            mov.param(QStringLiteral("C"), cod())
                .param(QStringLiteral("N"), f.codigo)
                .param(QStringLiteral("P"), i.CODPRODUTO)
                .param(QStringLiteral("Q"), i.QTDE)
                .param(QStringLiteral("U"), i.UNITARIO)
                .param(QStringLiteral("T"), i.TOTAL)
                .param(QStringLiteral("D"), QDateTime(f.data.date(), QTime(0, 0)))
                .param(QStringLiteral("CL"), f.codcliente)
                .param(QStringLiteral("VE"), f.codvendedor)
                .param(QStringLiteral("ME"), -i.QTDE)
                .param(QStringLiteral("I"), i.ITEM)
                .param(QStringLiteral("PI"), i.TOTAL * f.pis / 100.0)
                .param(QStringLiteral("CO"), i.TOTAL * f.cofins / 100.0)
                .executar();
        db::Consulta cli(c, QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = :D where CODIGO = :C"));
        cli.param(QStringLiteral("D"), f.data).param(QStringLiteral("C"), f.codcliente).executar();
        c.confirmar();
    }
}
BENCHMARK(MesmasLinhasPreparadas)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
