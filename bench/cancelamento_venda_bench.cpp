// Cancelling a 100-item sale paid in money, credit card and crediário (three cash counter-entries, four
// receivables, two card rows, a finance-company credit, 100 grid rows given back and their movements deleted):
// the code draw and the posting, against the raw reference: the same code draw (committed on a second
// attachment), then the same update of the sale, inserts into the cash book, deletes and grid updates through
// Firebird's own interface with statements prepared once, in one transaction that takes the stock balance at its
// commit as every posting's does. Cancellation and reference alternate pair by pair (the order swapped every
// pair), each on a fresh sale; the medians and their ratio are printed.
// Both sides rewrite the same grid and stock balance rows, and the engine removes a row's old versions in the
// first transaction that finds them collectable. The program's connection always holds a standing transaction,
// older than the reference's runs, so the reference could seldom remove them and the cancellation that came
// next removed them all: about 510 page writes where the reference made 28 to 280. Before each timed run the
// side about to run reads those rows through its own attachment, untimed, once the program's connection has
// moved its transaction on; the page writes each side makes while timed are printed beside the times.
//
//   bench_cancelamento_venda [pairs=30]
#include "caixa/movimento_caixa.h"
#include "comando_direto.h"
#include "core/codigos.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "support/banco_teste.h"
#include "vendas_admin/cancelamento_venda.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace Firebird;
using bench::Comando;
using bench::Motor;
using Relogio = std::chrono::steady_clock;

constexpr int kItens = 100;

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// The rows both sides rewrite, read so that their old versions are gone before the clock starts.
const char* const kRecolher[] = {"select count(*) from c000021", "select count(*) from c000100"};

// The process's write calls so far (the engine writes its pages with one call each).
double escritasDoProcesso() {
    FILE* f = std::fopen("/proc/self/io", "r");
    if (!f)
        return 0;
    char linha[128];
    long long n = 0;
    while (std::fgets(linha, sizeof linha, f))
        if (std::sscanf(linha, "syscw: %lld", &n) == 1)
            break;
    std::fclose(f);
    return double(n);
}

// A posted sale of 100 items of 10,00 (each from its product's grid row): 300 in money, 400 by credit card in two
// card rows, 300 in crediário as three instalments after a down payment.
void novaVenda(db::Conexao& c, const QString& codigo) {
    db::Consulta& v = c.preparada(QStringLiteral(
        "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, CLIENTE, NRVENDA, SITUACAO, "
        "MEIO_DINHEIRO, MEIO_CARTAOCRED, MEIO_CREDIARIO, TOTAL, COD_FINANCEIRA_LANCTO) values (:c, '2026-03-10 09:00', "
        "'000001', '000001', '000099', 'JOAO CLIENTE', :c, 1, 300, 400, 300, 1000, :f)"));
    v.param(QStringLiteral("c"), codigo).param(QStringLiteral("f"), QStringLiteral("F") + codigo).executar();
    db::Consulta& r = c.preparada(QStringLiteral(
        "insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, VALOR_ORIGINAL, SITUACAO) values (:c, :v, '000001', 100, 1)"));
    for (int n = 0; n <= 3; ++n)
        r.param(QStringLiteral("c"), codigo + QStringLiteral("/0") + QString::number(n))
            .param(QStringLiteral("v"), codigo)
            .executar();
    db::Consulta& f =
        c.preparada(QStringLiteral("insert into c000123 (CODIGO, CODCLIENTE, VALOR) values (:c, '000001', 0)"));
    f.param(QStringLiteral("c"), QStringLiteral("F") + codigo).executar();
    db::Consulta& k =
        c.preparada(QStringLiteral("insert into c000124 (CODIGO, COD_VENDA, VALOR) values (:c, :v, 200)"));
    for (int n = 1; n <= 2; ++n)
        k.param(QStringLiteral("c"), codigo + QStringLiteral("K") + QString::number(n))
            .param(QStringLiteral("v"), codigo)
            .executar();
    db::Consulta& m = c.preparada(QStringLiteral(
        "insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, MOVIMENTO, CODGRADE, QTDE, UNITARIO, TOTAL, "
        "MOVIMENTO_ESTOQUE) values (:c, :n, :p, '000001', 2, :p, 1, 10, 10, -1)"));
    for (int p = 1; p <= kItens; ++p)
        m.param(QStringLiteral("c"), codigo + QStringLiteral("M") + QString::number(p))
            .param(QStringLiteral("n"), codigo)
            .param(QStringLiteral("p"), codigo6(p))
            .executar();
    c.confirmar();
}

// The same writes, statements prepared once; the rows' values are what the sale holds.
struct Referencia {
    Motor& m;
    IAttachment* a = nullptr;
    IAttachment* sorteio = nullptr;
    ITransaction* preparo = nullptr;
    std::unique_ptr<Comando> sorteia, saldo, situacao, caixa, parcelas, grade, movimentos, financeira, cartoes;

    Referencia(Motor& motor, const db::Parametros& p) : m(motor) {
        a = bench::anexarDireto(m.master, m.provedor, m.st, p);
        sorteio = bench::anexarDireto(m.master, m.provedor, m.st, p);
        ITransaction* ts = m.iniciar(sorteio);
        sorteia = std::make_unique<Comando>(
            m, sorteio, ts, "update c000000 set SEQUENCIA = SEQUENCIA + ? where CODIGO = ? returning old.SEQUENCIA");
        ts->commit(&m.st);
        preparo = m.iniciar(a);
        saldo = std::make_unique<Comando>(m, a, preparo,
                                          "execute block as begin rdb$set_context('USER_TRANSACTION', "
                                          "'ESTOQUE_NA_CONFIRMACAO', 1); end");
        situacao = std::make_unique<Comando>(
            m, a, preparo, "update c000048 set SITUACAO = 2 where CODIGO = ? and coalesce(SITUACAO, 1) <> 2");
        caixa = std::make_unique<Comando>(m, a, preparo,
                                          "insert into c000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, SAIDA, "
                                          "VALOR, CODCONTA, MOVIMENTO, HISTORICO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        parcelas = std::make_unique<Comando>(m, a, preparo, "delete from c000049 where CODVENDA = ?");
        grade = std::make_unique<Comando>(m, a, preparo,
                                          "update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + ? where CODIGO = ?");
        movimentos = std::make_unique<Comando>(m, a, preparo, "delete from c000032 where CODNOTA = ?");
        financeira = std::make_unique<Comando>(m, a, preparo, "delete from c000123 where CODIGO = ?");
        cartoes = std::make_unique<Comando>(m, a, preparo, "delete from c000124 where COD_VENDA = ?");
        preparo->commit(&m.st);
    }
    ~Referencia() {
        sorteia.reset();
        saldo.reset();
        situacao.reset();
        caixa.reset();
        parcelas.reset();
        grade.reset();
        movimentos.reset();
        financeira.reset();
        cartoes.reset();
        try {
            a->detach(&m.st);
            sorteio->detach(&m.st);
        } catch (const FbException&) {
        }
    }

    void recolher() {
        for (const char* sql : kRecolher)
            bench::lerTudo(a, m.st, sql, [](const unsigned char*, IMessageMetadata*) {});
    }

    long long sortear(int n) {
        ITransaction* t = m.iniciar(sorteio);
        Comando& s = *sorteia;
        s.valor(0, n);
        s.valor(1, QStringLiteral("000044"));
        IMessageMetadata* saida = s.s->getOutputMetadata(&m.st);
        std::vector<unsigned char> out(saida->getMessageLength(&m.st));
        s.s->execute(&m.st, t, s.meta, s.buf.data(), saida, out.data());
        ISC_LONG v;
        std::memcpy(&v, out.data() + saida->getOffset(&m.st, 0), sizeof v);
        saida->release();
        t->commit(&m.st);
        return v;
    }

    void escrever(const QString& venda) {
        long long codigo = sortear(3);
        ITransaction* t = m.iniciar(a);
        saldo->executar(t);
        situacao->valor(0, venda);
        situacao->executar(t);
        const struct {
            int movimento;
            double valor;
            const char* conta;
        } meios[] = {{3, 300, "000010"}, {7, 400, "000011"}, {4, 300, "000011"}};
        for (const auto& mm : meios) {
            caixa->valor(0, codigo6(int(codigo++)));
            caixa->valor(1, QStringLiteral("000099"));
            caixa->valor(2, QStringLiteral("000099"));
            caixa->valor(3, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
            caixa->valor(4, 0.0);
            caixa->valor(5, mm.movimento == 3 ? mm.valor : 0.0);
            caixa->valor(6, -mm.valor);
            caixa->valor(7, QString::fromLatin1(mm.conta));
            caixa->valor(8, mm.movimento);
            caixa->valor(9, QStringLiteral("CANCELAMENTO Venda No. %1 - JOAO CLIENTE").arg(venda));
            caixa->executar(t);
        }
        parcelas->valor(0, venda);
        parcelas->executar(t);
        for (int p = 1; p <= kItens; ++p) {
            grade->valor(0, 1.0);
            grade->valor(1, codigo6(p));
            grade->executar(t);
        }
        movimentos->valor(0, venda);
        movimentos->executar(t);
        financeira->valor(0, QStringLiteral("F") + venda);
        financeira->executar(t);
        cartoes->valor(0, venda);
        cartoes->executar(t);
        t->commit(&m.st);
    }
};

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
        for (int p = 1; p <= kItens; ++p) {
            executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO) values ('%1', "
                                    "'PRODUTO %1', 'UN', 0)")
                         .arg(codigo6(p)));
            executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('%1', '%1', "
                                    "'U', 50)")
                         .arg(codigo6(p)));
        }
        conexao.confirmar();
        for (int k = 0; k < 2 * pares + 1; ++k)
            novaVenda(conexao, codigo6(k + 1));

        // What the cancellation does after its questions: the code draw and the posting (the reads of the sale and
        // its desk come before the questions, as they must, and are timed apart).
        std::vector<double> tLeitura;
        const auto cancelar = [&](const QString& codigo) -> Relogio::time_point {
            const auto t0 = Relogio::now();
            const auto v = vendas_admin::lerVenda(conexao, codigo);
            const auto cx = caixa::lerCaixa(conexao, v->codcaixa);
            std::vector<caixa::Lancamento> l = vendas_admin::estornosNoCaixa(conexao, *v, *cx);
            conexao.desfazer();
            const auto t1 = Relogio::now();
            tLeitura.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000044"), int(l.size()));
            for (size_t i = 0; i < l.size(); ++i)
                l[i].codigo = codigos[int(i)];
            vendas_admin::postarCancelamento(conexao, *v, l);
            return t1;
        };
        int proxima = 1;
        cancelar(codigo6(proxima++));  // statements prepared, caches warm

        Motor motor;
        Referencia ref(motor, banco.parametros());
        std::vector<double> tCancelar, tRef, eCancelar, eRef;
        for (int k = 0; k < pares; ++k) {
            auto medirCancelamento = [&] {
                const QString codigo = codigo6(proxima++);
                conexao.desfazer();
                for (const char* sql : kRecolher)
                    db::Consulta(conexao, QString::fromLatin1(sql)).proxima();
                const double e0 = escritasDoProcesso();
                const auto t0 = cancelar(codigo);
                tCancelar.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
                eCancelar.push_back(escritasDoProcesso() - e0);
            };
            auto medirReferencia = [&] {
                const QString codigo = codigo6(proxima++);
                conexao.desfazer();
                ref.recolher();
                const double e0 = escritasDoProcesso();
                const auto t0 = Relogio::now();
                ref.escrever(codigo);
                tRef.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
                eRef.push_back(escritasDoProcesso() - e0);
            };
            if (k % 2) {
                medirReferencia();
                medirCancelamento();
            } else {
                medirCancelamento();
                medirReferencia();
            }
        }
        const double mc = bench::mediana(tCancelar), mr = bench::mediana(tRef);
        std::printf("sale of %d items cancelled (money, credit card, crediário), %d pairs\n", kItens, pares);
        std::printf("  cancel      median %8.2f ms (draw and posting), %4.0f page writes\n  reference   median %8.2f ms, "
                    "%4.0f page writes\n  ratio %.2f (goal <= 1.50)\n  reads of the sale, desk and accounts before the "
                    "questions: median %.2f ms\n",
                    mc, bench::mediana(eCancelar), mr, bench::mediana(eRef), mr > 0 ? mc / mr : 0.0,
                    bench::mediana(tLeitura));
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
