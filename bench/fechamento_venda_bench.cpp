// The posting of a sale paid in cash, by credit card in 3 and by store credit in 3
// (down payment, three instalments, three card rows, three cash-book rows, the
// sale, one stock movement per item, the client's last purchase, the code draws),
// for 10, 100 and 1,000 items, against the raw reference: the very rows that
// posting wrote, read back once, written again through Firebird's own interface
// (statements prepared once, the code draws each committed on a second
// attachment as the posting's are, the rows in one transaction). Posting and
// reference alternate pair by pair (the order swapped every pair); the medians
// and their ratio are printed, on the clock and in the processor time of the
// thread (which a loaded machine's waits for a core leave out), with the
// database's forced writes off, then on.
//
//   bench_fechamento_venda [pairs for 10 items=60] [for 100=40] [for 1,000=10]
#include "db/interno.h"
#include "db/motor.h"
#include "copia_direta.h"
#include "motor_direto.h"
#include "support/banco_teste.h"
#include "vendas/fechamento_venda.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Firebird;

constexpr int kProdutos = 1000;

core::Moeda reais(int n) { return core::Moeda::deCentavos(std::int64_t(n) * 100); }

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// Sale codes far from the clients', products' and counters' codes, so that a
// sale's code is found in a row's text without mistaking another column.
int proximaVenda = 500000;

vendas::FechamentoVenda venda(int itens) {
    vendas::FechamentoVenda f;
    f.codigo = codigo6(++proximaVenda);
    f.data = QDateTime(QDate(2025, 1, 5), QTime(14, 30));
    f.codcaixa = QStringLiteral("000099");
    f.codvendedor = QStringLiteral("000001");
    f.codcliente = QStringLiteral("000001");
    f.nomeCliente = QStringLiteral("JOAO CLIENTE");
    f.planoVendaAv = QStringLiteral("000010");
    f.planoVendaAp = QStringLiteral("000011");
    for (int i = 0; i < itens; ++i) {
        vendas::ItemVenda it;
        it.ITEM = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        it.CODPRODUTO = codigo6(i + 1);
        it.QTDE = 1;
        it.UNITARIO = it.TOTAL = reais(10);
        it.CST = QStringLiteral("000");
        it.PISCOFINS = QStringLiteral("S");
        f.itens << it;
    }
    const core::Moeda total = reais(10 * itens), terco = reais(itens * 10 / 10 * 3);
    f.valores.rsubtotal = f.valores.rtotal = total;
    f.valores.rcartaocred = terco;
    f.valores.rcrediario = terco;
    f.valores.rdinheiro = total - terco - terco;
    f.cadastroCartao = true;
    f.credito = {QStringLiteral("001"), 3};
    const std::vector<core::Moeda> partes = core::repartir(terco, 3, 2);
    for (int n = 1; n <= 3; ++n)
        f.plano.push_back({n, QDateTime(QDate(2025, 1, 5).addMonths(n), QTime(0, 0)), partes[size_t(n - 1)],
                           f.codigo + QStringLiteral("/%1").arg(n), QStringLiteral("CARTEIRA")});
    f.pis = 0.65;
    f.cofins = 3;
    return f;
}

void medir(bool forcada, int itens, int pares) {
    teste::BancoTeste banco;
    const db::Parametros p = banco.parametros();
    bench::definirEscritaForcada(p, forcada);
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    conexao.abrir(p);
    econexao2.abrir(p);
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin "
                                    "while (i < %1) do begin "
                                    "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, "
                                    "ESTOQUE, CST, ALIQUOTA, PISCOFINS) values (lpad(:i + 1, 6, '0'), 'PRODUTO ' "
                                    "|| :i, '789' || lpad(:i, 10, '0'), 'UN', 10, 0, 1000000, '000', 18, 'S'); "
                                    "i = i + 1; end end")
                         .arg(kProdutos));
    for (const char* s : {
             "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('000001', 'JOAO CLIENTE', 1, 0)",
             "insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, REC_CREDITO) values "
             "('001', 'VISTO', 1, 3, 30)",
             "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'",
             "update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'",
         })
        conexao.executar(QString::fromLatin1(s));
    conexao.confirmar();

    // the first posting: its rows are the reference's
    const vendas::FechamentoVenda primeira = venda(itens);
    vendas::postarVenda(conexao, econexao2, primeira);
    bench::Motor motor;
    bench::Referencia ref(motor, p, primeira.codigo, bench::tabelasDaVenda(true));
    // the client's last purchase, the one row the reference writes besides the captured ones
    IStatement* cliente = ref.preparar("update c000007 set DATA_ULTIMACOMPRA = ? where CODIGO = ?");

    vendas::FechamentoVenda f;
    QString codigoRef;
    // the rows each side writes, by the engine's own counts
    const bench::Lados lados{[&] { return bench::somar(motor, {conexao.impl().att, econexao2.impl().att}); },
                             [&] { return bench::somar(motor, {ref.a, ref.sorteio}); },
                             [&](const bench::Contagens& c) { return bench::descrever(ref.a, motor.st, c); }};
    const bench::Tempos tempos = bench::alternar(
        pares,
        [&] {
            f = venda(itens);
            codigoRef = codigo6(++proximaVenda);
        },
        [&] { vendas::postarVenda(conexao, econexao2, f); },
        [&] {
            ref.escrever(codigoRef, [&](ITransaction* t) {
                bench::Mensagem c(motor, cliente->getInputMetadata(&motor.st));
                c.dia(0, f.data.date());
                c.texto(1, f.codcliente.toStdString());
                cliente->execute(&motor.st, t, c.meta, c.buf.data(), nullptr, nullptr);
            });
        },
        &lados);
    if (!tempos.iguais)
        throw std::runtime_error("the sides wrote different rows\n" + tempos.diferenca);
    cliente->free(&motor.st);
    const double mp = bench::mediana(tempos.programa), mr = bench::mediana(tempos.referencia);
    const double cp = bench::mediana(tempos.cpuPrograma), cr = bench::mediana(tempos.cpuReferencia);
    std::printf("escrita forcada %-3s  %5d itens  %3d pares   postagem %9.3f ms   referencia %9.3f ms   razao %.2fx"
                "   processador %8.3f / %8.3f ms   razao %.2fx\n",
                forcada ? "sim" : "nao", itens, pares, mp, mr, mr > 0 ? mp / mr : 0.0, cp, cr, cr > 0 ? cp / cr : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares[3] = {argc > 1 ? std::atoi(argv[1]) : 60, argc > 2 ? std::atoi(argv[2]) : 40,
                          argc > 3 ? std::atoi(argv[3]) : 10};
    try {
        for (const bool forcada : {false, true})
            for (int k = 0; k < 3; ++k)
                medir(forcada, k == 0 ? 10 : k == 1 ? 100 : 1000, pares[k]);
    } catch (const Firebird::FbException& e) {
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
