// Saving a new output invoice of 100 items, three duplicates (receivables
// created) and a breakdown with a cash down payment, against the raw reference:
// the rows one save wrote (header, items, movements, receivables, "/00",
// duplicates, breakdown), read back once and written again through Firebird's
// own interface with statements prepared once, after the same code draws
// (each block committed on a second attachment) and the same counter step, in
// one transaction. Save and reference alternate pair by pair (the order
// swapped every pair); the medians and their ratio are printed.
//
//   bench_gravacao_nota [pairs=30]
#include "comando_direto.h"
#include "db/motor.h"
#include "fiscal/gravacao_nota.h"
#include "motor_direto.h"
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
using core::Moeda;

constexpr int kItens = 100;

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

fiscal::NotaSaida nova(db::Conexao& c, db::Conexao& e) {
    fiscal::NotaSaida n = fiscal::iniciarNotaSaida(c, e, QStringLiteral("000001"), QDate(2026, 3, 10));
    n.codcliente = QStringLiteral("000001");
    n.cfop = QStringLiteral("5102");
    n.natureza = QStringLiteral("venda");
    n.modelo = QStringLiteral("55");
    n.serie = QStringLiteral("1");
    n.operacao = QStringLiteral("P");
    n.gerarReceber = true;
    for (int p = 1; p <= kItens; ++p) {
        fiscal::ItemNota i;
        i.codProduto = codigo6(p);
        i.qtde = 1;
        i.unitario = Moeda::de(10);
        i.subtotal = i.total = i.unitario;
        i.unidade = QStringLiteral("UN");
        i.cfop = QStringLiteral("5102");
        i.cst = QStringLiteral("000");
        i.aliquotaIcms = 18;
        i.baseCalculo = i.total;
        i.valorIcms = Moeda::de(1.8);
        n.itens.push_back(i);
    }
    n.totalNota = Moeda::de(1000);
    fiscal::duplicatasIguais(n, 3);
    return n;
}

fiscal::GravacaoNota gravacao(qint64 mostrado) {
    fiscal::GravacaoNota g;
    g.numeroMostrado = mostrado;
    fiscal::PagamentoGravado p;
    p.valores.total = Moeda::de(1000);
    p.valores.dinheiro = Moeda::de(100);
    p.valores.crediario = Moeda::de(900);
    p.somaGravada = p.valores.total;
    g.pagamento = p;
    return g;
}

// The rows of one table as the save left them, with their column names.
struct Tabela {
    QString nome;
    QStringList colunas;
    std::vector<Linha> linhas;
};

Tabela capturar(db::Conexao& c, const QString& tabela, const QString& onde, const QString& nota) {
    db::Consulta q(c, QStringLiteral("select * from %1 where %2").arg(tabela, onde));
    q.param(QStringLiteral("nota"), nota);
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
    std::vector<Tabela> tabelas;  // header, items, movements, receivables, duplicates, breakdown

    Referencia(Motor& motor, const db::Parametros& p, db::Conexao& c, const QString& nota) : m(motor) {
        a = bench::anexarDireto(m.master, m.provedor, m.st, p);
        sorteio = bench::anexarDireto(m.master, m.provedor, m.st, p);
        tabelas.push_back(capturar(c, QStringLiteral("c000061"), QStringLiteral("CODIGO = :nota"), nota));
        tabelas.push_back(capturar(c, QStringLiteral("c000062"), QStringLiteral("CODNOTA = :nota"), nota));
        tabelas.push_back(capturar(c, QStringLiteral("c000032"), QStringLiteral("CODNOTA = :nota || 'NF'"), nota));
        tabelas.push_back(capturar(c, QStringLiteral("c000049"),
                                   QStringLiteral("CODVENDA = 'NF' || :nota or CODIGO = :nota || '/00'"), nota));
        tabelas.push_back(capturar(c, QStringLiteral("c000117"), QStringLiteral("COD_NOTA = :nota"), nota));
        tabelas.push_back(capturar(c, QStringLiteral("c000061_1"), QStringLiteral("CODNOTA = :nota"), nota));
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

    void escrever(int vez) {
        ITransaction* tp = m.iniciar(sorteio);
        Comando sorteia(m, sorteio, tp,
                        "update c000000 set SEQUENCIA = SEQUENCIA + ? where CODIGO = ? returning old.SEQUENCIA");
        tp->commit(&m.st);
        const QString nota = codigo6(int(sortear(sorteia, "000061", 1)));
        long long item = sortear(sorteia, "000062", int(tabelas[1].linhas.size() + tabelas[4].linhas.size()));
        long long mov = sortear(sorteia, "000032", int(tabelas[2].linhas.size()));

        ITransaction* t = m.iniciar(a);
        Comando contador(m, a, t,
                         "update c000004 set NOTAFISCAL = cast(cast(NOTAFISCAL as integer) + 1 as varchar(15)) "
                         "where CODIGO = '000001' returning old.NOTAFISCAL");
        {
            IMessageMetadata* saida = contador.s->getOutputMetadata(&m.st);
            std::vector<unsigned char> out(saida->getMessageLength(&m.st));
            contador.s->execute(&m.st, t, contador.meta, contador.buf.data(), saida, out.data());
            saida->release();
        }
        int recebida = 0;
        for (size_t k = 0; k < tabelas.size(); ++k) {
            const Tabela& tb = tabelas[k];
            if (tb.linhas.empty())
                continue;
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
                    if (col == QLatin1String("CODNOTA") || col == QLatin1String("COD_NOTA"))
                        v = k == 2 ? nota + QStringLiteral("NF") : nota;
                    else if (col == QLatin1String("CODVENDA"))
                        v = QStringLiteral("NF") + nota;
                    else if (col == QLatin1String("CODIGO"))
                        v = k == 0   ? QVariant(nota)
                            : k == 2 ? QVariant(codigo6(int(mov++)))
                            : k == 3 ? QVariant(QStringLiteral("%1/%2/%3").arg(vez).arg(nota).arg(recebida++))
                            : k == 5 ? v
                                     : QVariant(codigo6(int(item++)));
                    else if (col == QLatin1String("CODLANCAMENTO"))
                        v = QStringLiteral("L%1").arg(item);
                    ins.valor(i, v);
                }
                ins.executar(t);
            }
        }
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
        executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')"));
        executar(QStringLiteral("update c000004 set NOTAFISCAL = '1' where CODIGO = '000001'"));
        for (int p = 1; p <= kItens; ++p)
            executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO) values ('%1', "
                                    "'PRODUTO %1', 'UN', 0)")
                         .arg(codigo6(p)));
        conexao.confirmar();
        qint64 mostrado = 1;
        fiscal::NotaSaida primeira = nova(conexao, econexao2);
        fiscal::gravarNotaSaida(conexao, econexao2, primeira, gravacao(mostrado++));

        Motor motor;
        Referencia ref(motor, banco.parametros(), conexao, primeira.codigo);
        std::vector<double> tSalvar, tRef;
        for (int k = 0; k < pares; ++k) {
            auto salvar = [&] {
                fiscal::NotaSaida n = nova(conexao, econexao2);
                conexao.desfazer();
                const auto t0 = Relogio::now();
                fiscal::gravarNotaSaida(conexao, econexao2, n, gravacao(mostrado++));
                tSalvar.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            auto referencia = [&] {
                const auto t0 = Relogio::now();
                ref.escrever(k);
                ++mostrado;
                tRef.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
            };
            if (k % 2) {
                referencia();
                salvar();
            } else {
                salvar();
                referencia();
            }
        }
        const double ms = bench::mediana(tSalvar), mr = bench::mediana(tRef);
        std::printf("new output invoice of %d items, 3 duplicates and a breakdown, %d pairs\n", kItens, pares);
        std::printf("  save        median %8.2f ms\n  reference   median %8.2f ms\n  ratio %.2f (goal <= 1.50)\n", ms,
                    mr, mr > 0 ? ms / mr : 0.0);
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
