// Finalising a 100-item quote paid in "DINHEIRO", "CARTEIRA" (3 rows) and
// "BOLETO BANCÁRIO" into a sale, against the raw reference: the rows one
// finalisation wrote (cash book, sale, movements, receivables), read back once
// and written again through Firebird's own interface with statements prepared
// once, after the same code draws (each block committed on a second
// attachment), with the same conditional mark of a fresh quote and the
// client's date, in one transaction. Finalisation and reference alternate pair
// by pair (the order swapped every pair); the medians and their ratio are printed.
//
//   bench_orcamento_finalizacao [pairs=30]
#include "comando_direto.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "orcamentos/finalizacao.h"
#include "support/banco_teste.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

namespace {

using namespace Firebird;
using bench::Comando;
using bench::Linha;
using bench::Motor;
using Relogio = std::chrono::steady_clock;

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

struct Tabela {
    QString nome;
    QStringList colunas;
    std::vector<Linha> linhas;
};

Tabela capturar(db::Conexao& c, const QString& tabela, const QString& onde, const QString& venda) {
    db::Consulta q(c, QStringLiteral("select * from %1 where %2").arg(tabela, onde));
    q.param(QStringLiteral("venda"), venda);
    Tabela t{tabela, {}, {}};
    while (q.proxima()) {
        if (t.colunas.isEmpty())
            for (int i = 0; i < q.colunas(); ++i)
                t.colunas << q.nomeColuna(i);
        Linha l;
        for (int i = 0; i < q.colunas(); ++i)
            l.push_back(q.valor(i));
        t.linhas.push_back(l);
    }
    return t;
}

struct Referencia {
    Motor& m;
    IAttachment* a = nullptr;
    IAttachment* sorteio = nullptr;
    std::vector<Tabela> tabelas;  // cash book, sale, movements, receivables
    QString origem;               // the captured sale's code, in the receivables' codes

    Referencia(Motor& motor, const db::Parametros& p, db::Conexao& c, const QString& venda)
        : m(motor), origem(venda) {
        a = bench::anexarDireto(m.master, m.provedor, m.st, p);
        sorteio = bench::anexarDireto(m.master, m.provedor, m.st, p);
        tabelas.push_back(capturar(c, QStringLiteral("c000044"), QStringLiteral("HISTORICO containing :venda"), venda));
        tabelas.push_back(capturar(c, QStringLiteral("c000048"), QStringLiteral("CODIGO = :venda"), venda));
        tabelas.push_back(capturar(c, QStringLiteral("c000032"), QStringLiteral("CODNOTA = :venda"), venda));
        tabelas.push_back(capturar(c, QStringLiteral("c000049"), QStringLiteral("CODVENDA = :venda"), venda));
        c.confirmar();
    }
    ~Referencia() {
        try {
            a->detach(&m.st);
            sorteio->detach(&m.st);
        } catch (const FbException&) {
        }
    }

    long long sortear(Comando& s, const char* contador, int n) {
        ITransaction* t = m.iniciar(sorteio);
        s.valor(0, n);
        s.valor(1, QString::fromLatin1(contador));
        IMessageMetadata* saida = s.s->getOutputMetadata(&m.st);
        std::vector<unsigned char> out(saida->getMessageLength(&m.st));
        s.s->execute(&m.st, t, s.meta, s.buf.data(), saida, out.data());
        ISC_LONG v;
        std::memcpy(&v, out.data() + saida->getOffset(&m.st, 0), sizeof v);
        saida->release();
        t->commit(&m.st);
        return v;
    }

    void escrever(const QString& orcamento) {
        ITransaction* tp = m.iniciar(sorteio);
        Comando sorteia(m, sorteio, tp,
                        "update c000000 set SEQUENCIA = SEQUENCIA + ? where CODIGO = ? returning old.SEQUENCIA");
        tp->commit(&m.st);
        const QString venda = codigo6(int(sortear(sorteia, "000048", 1)));
        long long caixa = sortear(sorteia, "000044", int(tabelas[0].linhas.size()));
        long long mov = sortear(sorteia, "000032", int(tabelas[2].linhas.size()));

        ITransaction* t = m.iniciar(a);
        Comando marca(m, a, t,
                      "update c000056 set CODVENDA = ? where CODIGO = ? and coalesce(CODVENDA, '') = '' and "
                      "coalesce(CODNF, '') = ''");
        marca.valor(0, venda);
        marca.valor(1, orcamento);
        marca.executar(t);
        for (size_t k = 0; k < tabelas.size(); ++k) {
            const Tabela& tb = tabelas[k];
            const std::string sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(tb.nome, tb.colunas.join(QStringLiteral(", ")),
                                             QString::fromStdString(bench::marcas(
                                                 tb.colunas.join(QStringLiteral(",")).toLatin1().constData())))
                                        .toStdString();
            Comando ins(m, a, t, sql);
            for (const Linha& l : tb.linhas) {
                for (unsigned i = 0; i < l.size(); ++i) {
                    const QString col = tb.colunas[int(i)];
                    QVariant v = l[i];
                    if (col == QLatin1String("CODNOTA") || col == QLatin1String("NRVENDA") ||
                        col == QLatin1String("CODVENDA"))
                        v = venda;
                    else if (col == QLatin1String("CODIGO"))
                        v = k == 0   ? QVariant(codigo6(int(caixa++)))
                            : k == 1 ? QVariant(venda)
                            : k == 2 ? QVariant(codigo6(int(mov++)))
                                     : QVariant(v.toString().replace(origem, venda));
                    ins.valor(i, v);
                }
                ins.executar(t);
            }
        }
        Comando cliente(m, a, t, "update c000007 set DATA_ULTIMACOMPRA = ? where CODIGO = ?");
        cliente.valor(0, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        cliente.valor(1, QStringLiteral("000001"));
        cliente.executar(t);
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
        for (int p = 1; p <= kItens; ++p)
            executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS) "
                                    "values ('%1', 'PRODUTO %1', 'UN', 0, '000', 18, 'S')")
                         .arg(codigo6(p)));
        conexao.confirmar();
        // one fresh quote per finalisation and per reference write
        int proximo = 1;
        for (int k = 0; k < 2 * pares + 1; ++k)
            novoOrcamento(conexao, codigo6(k + 1));

        orcamentos::PedidoFinalizacao pedido;
        pedido.rota = orcamentos::Rota::Venda;
        pedido.caixa = orcamentos::caixaDaFinalizacao(conexao, QStringLiteral("000099"));
        pedido.agora = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        conexao.confirmar();
        pedido.codigo = codigo6(proximo++);
        const QString primeira = orcamentos::postarFinalizacao(conexao, econexao2, pedido).codvenda;

        Motor motor;
        Referencia ref(motor, banco.parametros(), conexao, primeira);
        std::vector<double> tFinalizar, tRef;
        for (int k = 0; k < pares; ++k) {
            auto finalizar = [&] {
                pedido.codigo = codigo6(proximo++);
                const auto t0 = Relogio::now();
                orcamentos::postarFinalizacao(conexao, econexao2, pedido);
                tFinalizar.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            auto referencia = [&] {
                const QString codigo = codigo6(proximo++);
                const auto t0 = Relogio::now();
                ref.escrever(codigo);
                tRef.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            if (k % 2) {
                referencia();
                finalizar();
            } else {
                finalizar();
                referencia();
            }
        }
        const double mf = bench::mediana(tFinalizar), mr = bench::mediana(tRef);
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
