// Eight desks posting 10-item sales of the same ten products through a Firebird
// server on 127.0.0.1, each desk a process of its own, as workstations are.
// Prints the sales posted and refused and the 95th-percentile posting time,
// next to one desk posting alone on the same database just before.
//
//   bench_postagem_concorrente [desks=8] [sales per desk=30] [mesmo-cliente|produtos-proprios|mesmo-caixa]
//
// Runs with the database's forced writes off, then on (a fresh database each).
// "mesmo-cliente" makes every desk sell to the same client (the walk-in
// client of a shop), whose last-purchase date every sale then updates;
// "produtos-proprios" gives every desk ten products of its own, the same load
// without a shared row, to tell lock waits from the machine's own limits;
// "mesmo-caixa" makes every workstation sell on the one cash desk "000099",
// as shops whose checkouts share the general desk do.
// The program runs itself as each desk: bench_postagem_concorrente --caixa ...
#include "db/motor.h"
#include "motor_direto.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"
#include "vendas/fechamento_venda.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kProdutos = 10;

core::Moeda reais(int n) { return core::Moeda::deCentavos(std::int64_t(n) * 100); }

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

vendas::FechamentoVenda venda(int caixa, int numero, const QString& cliente, bool proprios, bool mesmoCaixa) {
    vendas::FechamentoVenda f;
    f.codigo = QStringLiteral("%1%2").arg(caixa).arg(numero, 5, 10, QLatin1Char('0'));
    f.data = QDateTime(QDate(2025, 1, 5), QTime(14, 30));
    f.codcaixa = mesmoCaixa ? QStringLiteral("000099") : codigo6(caixa);
    f.codvendedor = QStringLiteral("000001");
    f.codcliente = cliente;
    f.nomeCliente = QStringLiteral("CLIENTE");
    f.planoVendaAv = QStringLiteral("000010");
    f.planoVendaAp = QStringLiteral("000011");
    // every desk lists the products in its own order, as shoppers bring them
    for (int i = 0; i < kProdutos; ++i) {
        vendas::ItemVenda it;
        it.ITEM = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        it.CODPRODUTO = codigo6((i + caixa * 3) % kProdutos + 1 + (proprios ? caixa * kProdutos : 0));
        it.QTDE = 1;
        it.UNITARIO = it.TOTAL = reais(10);
        it.CST = QStringLiteral("000");
        it.PISCOFINS = QStringLiteral("S");
        f.itens << it;
    }
    f.valores.rsubtotal = f.valores.rtotal = reais(10 * kProdutos);
    f.valores.rdinheiro = reais(10 * kProdutos);
    f.pis = 0.65;
    f.cofins = 3;
    return f;
}

// One desk: connects, posts an untimed first sale, says "pronto", waits for a line, posts its sales and
// prints "ok <µs>" or "recusada <µs> <reason>" for each.
int postarComoCaixa(char** argv) {
    db::Parametros p;
    p.host = QString::fromLocal8Bit(argv[2]);
    p.arquivo = QString::fromLocal8Bit(argv[3]);
    p.senha = qEnvironmentVariable("OMBRISA_SENHA");
    const int numero = std::stoi(argv[4]);
    const int vendasDoCaixa = std::stoi(argv[5]);
    const QString cliente = QString::fromLocal8Bit(argv[6]);
    const bool proprios = std::string(argv[7]) == "1";
    const bool mesmoCaixa = std::string(argv[7]) == "2";
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    conexao.abrir(p);
    econexao2.abrir(p);
    // one sale before the clock starts: a desk prepares its statements once per
    // connection, and a checkout runs all day on the same one
    vendas::postarVenda(conexao, econexao2, venda(numero, 0, cliente, proprios, mesmoCaixa));
    std::cout << "pronto" << std::endl;
    std::string linha;
    std::getline(std::cin, linha);
    for (int v = 1; v <= vendasDoCaixa; ++v) {
        const vendas::FechamentoVenda f = venda(numero, v, cliente, proprios, mesmoCaixa);
        const auto inicio = std::chrono::steady_clock::now();
        std::string erro;
        try {
            vendas::postarVenda(conexao, econexao2, f);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio).count();
        if (erro.empty())
            std::cout << "ok " << us << '\n';
        else
            std::cout << "recusada " << us << ' ' << erro << '\n';
    }
    std::cout.flush();
    return 0;
}

struct Resultado {
    int postadas = 0, recusadas = 0;
    std::vector<double> ms;
    std::string primeiraRecusa;
};

Resultado rodar(const db::Parametros& p, int desks, int primeiro, int vendasPorCaixa, bool mesmoCliente,
               bool proprios, bool mesmoCaixa) {
    std::vector<QProcess> processos(static_cast<size_t>(desks));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMBRISA_SENHA"), p.senha);
    for (int d = 0; d < desks; ++d) {
        QProcess& pr = processos[size_t(d)];
        pr.setProcessEnvironment(env);
        pr.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--caixa"), p.host, p.arquivo, QString::number(primeiro + d),
                  QString::number(vendasPorCaixa), mesmoCliente ? codigo6(1) : codigo6(primeiro + d),
                  proprios ? QStringLiteral("1") : (mesmoCaixa ? QStringLiteral("2") : QStringLiteral("0"))});
    }
    for (QProcess& pr : processos)
        while (!pr.canReadLine() && pr.waitForReadyRead(60000)) {
        }
    for (QProcess& pr : processos) {
        pr.readLine();  // "pronto"
        pr.write("\n");
        pr.closeWriteChannel();
    }
    Resultado r;
    for (QProcess& pr : processos) {
        pr.waitForFinished(600000);
        const QByteArray saida = pr.readAllStandardOutput();
        for (const QByteArray& l : saida.split('\n')) {
            const QList<QByteArray> partes = l.split(' ');
            if (partes.size() < 2)
                continue;
            r.ms.push_back(partes[1].toDouble() / 1000.0);
            if (partes[0] == "ok") {
                ++r.postadas;
            } else {
                ++r.recusadas;
                if (r.primeiraRecusa.empty())
                    r.primeiraRecusa = l.mid(partes[0].size() + partes[1].size() + 2).toStdString();
            }
        }
        const QByteArray erros = pr.readAllStandardError();
        if (!erros.isEmpty())
            std::cerr << erros.toStdString();
    }
    std::sort(r.ms.begin(), r.ms.end());
    return r;
}

double percentil(const std::vector<double>& v, double q) {
    if (v.empty())
        return 0;
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

void preparar(const db::Parametros& p, int desks) {
    db::Conexao c{db::Modo::Explicito};
    c.abrir(p);
    for (int i = 1; i <= kProdutos * (desks + 2); ++i)
        db::Consulta(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, SITUACAO, ESTOQUE, "
                                       "CST, ALIQUOTA, PISCOFINS) values (:C, :N, 'UN', 10, 0, 100000, '000', 18, 'S')"))
            .param(QStringLiteral("C"), codigo6(i))
            .param(QStringLiteral("N"), QStringLiteral("PRODUTO %1").arg(i))
            .executar();
    for (int i = 1; i <= desks + 1; ++i)
        db::Consulta(c, QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values (:C, 'CLIENTE', 1, 0)"))
            .param(QStringLiteral("C"), codigo6(i))
            .executar();
    // a sale is posted only into an open day of its desk, under an open general desk
    for (int i = 1; i <= desks + 1; ++i)
        db::Consulta(c, QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                                       "values (:C, 'CAIXA', '2025-01-05', 1)"))
            .param(QStringLiteral("C"), codigo6(i))
            .executar();
    c.executar(QStringLiteral("update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'"));
    c.executar(QStringLiteral("update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'"));
    c.confirmar();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::string(argv[1]) == "--caixa") {
        QCoreApplication app(argc, argv);
        try {
            return postarComoCaixa(argv);
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
            return 1;
        }
    }
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    const int desks = argc > 1 ? std::stoi(argv[1]) : 8;
    const int vendasPorCaixa = argc > 2 ? std::stoi(argv[2]) : 30;
    const bool mesmoCliente = argc > 3 && std::string(argv[3]) == "mesmo-cliente";
    const bool proprios = argc > 3 && std::string(argv[3]) == "produtos-proprios";
    const bool mesmoCaixa = argc > 3 && std::string(argv[3]) == "mesmo-caixa";
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    if (!teste::garantirServidorFirebird()) {
        std::cerr << "no Firebird server on 127.0.0.1 here\n";
        return 1;
    }
    for (const bool forcada : {false, true}) {
        // the server opens the file; this process never opens it embedded
        teste::BancoTeste banco;
        db::Parametros p = banco.parametros();
        p.host = QStringLiteral("127.0.0.1");
        p.senha = teste::senhaServidor();
        bench::definirEscritaForcada(p, forcada);
        preparar(p, desks);

        const Resultado so = rodar(p, 1, 1, vendasPorCaixa, mesmoCliente, proprios, mesmoCaixa);
        const Resultado todos = rodar(p, desks, 2, vendasPorCaixa, mesmoCliente, proprios, mesmoCaixa);
        const double medianaSo = percentil(so.ms, 0.5), p95So = percentil(so.ms, 0.95);
        const double p95 = percentil(todos.ms, 0.95);
        std::printf("forced writes %s\n", forcada ? "on" : "off");
        std::printf("  one desk alone:  %d posted, %d refused, median %.1f ms, p95 %.1f ms\n", so.postadas,
                    so.recusadas, medianaSo, p95So);
        std::printf("  %d desks at once%s: %d posted, %d refused, median %.1f ms, p95 %.1f ms, max %.1f ms\n", desks,
                    mesmoCliente ? " (one client)" : (proprios ? " (own products)" : (mesmoCaixa ? " (one cash desk)" : "")), todos.postadas, todos.recusadas, percentil(todos.ms, 0.5), p95,
                    todos.ms.empty() ? 0.0 : todos.ms.back());
        std::printf("  p95 under load / lone desk's median: %.2fx (bound 3x); / lone desk's p95: %.2fx\n",
                    medianaSo > 0 ? p95 / medianaSo : 0.0, p95So > 0 ? p95 / p95So : 0.0);
        if (!todos.primeiraRecusa.empty())
            std::printf("  first refusal: %s\n", todos.primeiraRecusa.c_str());
        std::fflush(stdout);
    }
    return 0;
}
