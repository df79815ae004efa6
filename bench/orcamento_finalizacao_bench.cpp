// Finalising a 100-item quote paid in "DINHEIRO", "CARTEIRA" (3 rows) and
// "BOLETO BANCÁRIO" into a sale, against the raw reference: the rows one
// finalisation wrote (cash book, sale, movements, receivables), read back once
// in the engine's message layout and written again through Firebird's own
// interface with statements prepared once, after the same code draws (each
// block committed on a second attachment), with the same conditional mark of
// a fresh quote and the client's date, in one transaction. Finalisation and
// reference alternate pair by pair (the order swapped every pair) and must
// write the same rows by the engine's own counts; the medians and their ratio
// are printed.
//
//   bench_orcamento_finalizacao [pairs=30]
#include "copia_direta.h"
#include "db/interno.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "orcamentos/finalizacao.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace Firebird;

constexpr int kItens = 100;

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// A stored quote of 100 items of 10,00 with its five-row plan.
void novoOrcamento(db::Conexao& c, const QString& codigo) {
    db::Consulta& i = c.preparada(QStringLiteral(
        "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL) values "
        "(:o, :i, :p, 1, 10, 0, 0, 10)"));
    for (int k = 1; k <= kItens; ++k)
        i.param(QStringLiteral("o"), codigo)
            .param(QStringLiteral("i"), codigo6(k).right(3))
            .param(QStringLiteral("p"), codigo6(k))
            .executar();
    db::Consulta& p = c.preparada(QStringLiteral(
        "insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, TIPO, VENCIMENTO) values (:o, :n, :v, :t, :d)"));
    const std::pair<const char*, double> plano[] = {
        {"DINHEIRO", 200}, {"CARTEIRA", 200}, {"CARTEIRA", 200}, {"CARTEIRA", 200}, {"BOLETO BANCÁRIO", 200}};
    int n = 0;
    for (const auto& [tipo, valor] : plano) {
        ++n;
        p.param(QStringLiteral("o"), codigo)
            .param(QStringLiteral("n"), n)
            .param(QStringLiteral("v"), valor)
            .param(QStringLiteral("t"), QString::fromUtf8(tipo))
            .param(QStringLiteral("d"), QDateTime(QDate(2026, 3, 10).addMonths(n - 1), QTime(0, 0)))
            .executar();
    }
    db::Consulta h(c, QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, "
                                     "ACRESCIMO, TOTAL, GERA_NF) values (:o, '2026-03-02', '000001', '000001', 1000, "
                                     "0, 0, 1000, 0)"));
    h.param(QStringLiteral("o"), codigo).executar();
    c.confirmar();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        teste::BancoTeste banco;
        bench::definirEscritaForcada(banco.parametros(), false);
        db::Conexao conexao{db::Modo::Explicito};
        db::Conexao econexao2{db::Modo::AutoCommit};
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        const auto executar = [&](const QString& sql) { db::Consulta(conexao, sql).executar(); };
        executar(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000001', 'JOAO CLIENTE', 1)"));
        executar(QStringLiteral("update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'"));
        executar(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
        for (int p = 1; p <= kItens; ++p)
            executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS) "
                                    "values ('%1', 'PRODUTO %1', 'UN', 0, '000', 18, 'S')")
                         .arg(codigo6(p)));
        // sale codes far from the clients', products' and counters' codes, so that a sale's code is found in a
        // row's text without mistaking another column
        executar(QStringLiteral("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000048', "
                                "'Criado Automaticamente', 500000) matching (CODIGO)"));
        conexao.confirmar();
        // one fresh quote per finalisation and per reference write
        int proximo = 1;
        for (int k = 0; k < 2 * (pares + 2) + 1; ++k)
            novoOrcamento(conexao, codigo6(k + 1));

        orcamentos::PedidoFinalizacao pedido;
        pedido.rota = orcamentos::Rota::Venda;
        pedido.caixa = orcamentos::caixaDaFinalizacao(conexao, QStringLiteral("000099"));
        pedido.agora = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        conexao.confirmar();
        pedido.codigo = codigo6(proximo++);
        const QString primeira = orcamentos::postarFinalizacao(conexao, econexao2, pedido).codvenda;

        bench::Motor motor;
        std::vector<bench::Tabela> tabelas;
        tabelas.emplace_back("c000044", "*", true, "HISTORICO containing");
        tabelas.emplace_back("c000048", "*", false, "CODIGO =");
        tabelas.emplace_back("c000032", "*", true, "CODNOTA =");
        tabelas.emplace_back("c000049", "*", false, "CODVENDA =");
        bench::Referencia ref(motor, banco.parametros(), primeira, std::move(tabelas));
        // besides the captured rows: the quote's mark and the client's last purchase
        IStatement* marca = ref.preparar("update c000056 set CODVENDA = ? where CODIGO = ? and "
                                         "coalesce(CODVENDA, '') = '' and coalesce(CODNF, '') = ''");
        IStatement* cliente = ref.preparar("update c000007 set DATA_ULTIMACOMPRA = ? where CODIGO = ?");
        const bench::Lados lados{[&] { return bench::somar(motor, {conexao.impl().att, econexao2.impl().att}); },
                                 [&] { return bench::somar(motor, {ref.a, ref.sorteio}); },
                                 [&](const bench::Contagens& c) { return bench::descrever(ref.a, motor.st, c); }};
        QString orcamentoRef;
        const bench::Tempos tempos = bench::alternar(
            pares,
            [&] {
                pedido.codigo = codigo6(proximo++);
                orcamentoRef = codigo6(proximo++);
            },
            [&] { orcamentos::postarFinalizacao(conexao, econexao2, pedido); },
            [&] {
                char venda[24];
                std::snprintf(venda, sizeof venda, "%06lld", ref.sortearCodigos("000048", 1));
                ref.escrever(QString::fromLatin1(venda), [&](ITransaction* t) {
                    bench::Mensagem m(motor, marca->getInputMetadata(&motor.st));
                    m.texto(0, venda);
                    m.texto(1, orcamentoRef.toStdString());
                    marca->execute(&motor.st, t, m.meta, m.buf.data(), nullptr, nullptr);
                    bench::Mensagem c(motor, cliente->getInputMetadata(&motor.st));
                    c.dia(0, QDate(2026, 3, 10));
                    c.texto(1, "000001");
                    cliente->execute(&motor.st, t, c.meta, c.buf.data(), nullptr, nullptr);
                });
            },
            &lados);
        marca->free(&motor.st);
        cliente->free(&motor.st);
        if (!tempos.iguais)
            throw std::runtime_error("the sides wrote different rows\n" + tempos.diferenca);
        const double mf = bench::mediana(tempos.programa), mr = bench::mediana(tempos.referencia);
        std::printf("quote of %d items finalised into a sale (cash, 3 carteira, boleto), %d pairs\n", kItens, pares);
        std::printf("  finalise    median %8.2f ms\n  reference   median %8.2f ms\n  ratio %.2f (goal <= 1.50)\n", mf,
                    mr, mr > 0 ? mf / mr : 0.0);
    } catch (const FbException& e) {
        char texto[512];
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
