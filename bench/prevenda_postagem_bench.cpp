// The posting of a 100-item pre-sale paid half in cash and half by store credit
// in three (the header deleted, the sale, two cash-book rows, the down payment
// and three instalments, one stock movement and one last-sale date per item,
// the code draws), against the raw reference: the very rows that posting
// wrote, read back once and written again through Firebird's own interface
// with the header's deletion and the products' dates, in one transaction.
// Posting and reference alternate pair by pair (the order swapped every pair);
// the medians and their ratio are printed against the 1.5× bound, with the
// database's forced writes off, then on.
//
//   bench_prevenda_postagem [pairs=40] [items=100]
#include "copia_direta.h"
#include "db/interno.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "prevenda/prevenda.h"
#include "support/banco_teste.h"
#include "support/pdv_prevenda.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using namespace Firebird;

QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

const QDateTime kData(QDate(2025, 1, 5), QTime(9, 30));

// Pre-sale and sale codes far from the products' and counters' codes, so that
// a sale's code is found in a row's text without mistaking another column.
int proximaPrevenda = 300000;
int proximaVenda = 500000;
int proximoItem = 1;

// The point of sale records one more pre-sale of `itens` products at 10,00.
QString gravarPrevenda(db::Conexao& pdv, int itens) {
    teste::PrevendaPdv p;
    p.codigo = codigo6(++proximaPrevenda);
    p.data = kData;
    p.dinheiro = p.crediario = itens * 5;
    for (int i = 0; i < itens; ++i)
        p.itens.push_back({codigo6(i + 1), 1, 10});
    teste::gravarPrevendaPdv(pdv, p, proximoItem);
    return p.codigo;
}

prevenda::FechamentoPrevenda fechamento(db::Conexao& conexao, const QString& codigo) {
    prevenda::FechamentoPrevenda f;
    f.prevenda = codigo;
    f.codigo = codigo6(++proximaVenda);
    f.data = kData.date();
    f.codcaixa = QStringLiteral("000099");
    f.codvendedor = f.codcliente = QStringLiteral("000001");
    f.nomeCliente = QStringLiteral("JOAO CLIENTE");
    f.planoVendaAv = QStringLiteral("000010");
    f.planoVendaAp = QStringLiteral("000011");
    f.itens = prevenda::lerItens(conexao, codigo, kData);
    conexao.confirmar();
    core::Moeda total;
    for (const prevenda::ItemPrevenda& i : f.itens)
        total += i.TOTAL;
    f.valores.rsubtotal = f.valores.rtotal = total;
    f.valores.rcrediario = (total / 2).arredondar(2);
    f.valores.rdinheiro = total - f.valores.rcrediario;
    const prevenda::PlanoPrevenda plano =
        prevenda::planoEmParcelas(3, f.codigo, f.data, f.valores.rcrediario, {}, QStringLiteral("2"));
    f.plano = plano.linhas;
    return f;
}

void medir(bool forcada, int itens, int pares) {
    teste::BancoTeste banco;
    const db::Parametros p = banco.parametros();
    bench::definirEscritaForcada(p, forcada);
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao pdv{db::Modo::Explicito};
    conexao.abrir(p);
    econexao2.abrir(p);
    pdv.abrir(p);
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin "
                                    "while (i < %1) do begin "
                                    "insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, SITUACAO, "
                                    "ESTOQUE, CST, ALIQUOTA) values (lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, "
                                    "'789' || lpad(:i, 10, '0'), 'UN', 10, 0, 1000000, '000', 18); "
                                    "i = i + 1; end end")
                         .arg(itens));
    for (const char* s : {
             "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('000001', 'JOAO CLIENTE', 1, 0)",
             "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA', 1, 1)",
             "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'",
             "update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'",
         })
        conexao.executar(QString::fromLatin1(s));
    conexao.confirmar();

    // the first posting: its rows are the reference's
    const prevenda::FechamentoPrevenda primeira = fechamento(conexao, gravarPrevenda(pdv, itens));
    prevenda::postarPrevenda(conexao, econexao2, primeira);
    bench::Motor motor;
    bench::Referencia ref(motor, p, primeira.codigo, bench::tabelasDaVenda(false));
    // besides the captured rows: the header's deletion and each product's last sale date
    IStatement* cabecalho = ref.preparar("delete from c000074 where CODIGO = ?");
    IStatement* produto = ref.preparar("update c000025 set DATA_ULTIMAVENDA = ? where CODIGO = ?");

    prevenda::FechamentoPrevenda f;
    QString prevendaRef, codigoRef;
    // the rows each side writes, by the engine's own counts
    const bench::Lados lados{[&] { return bench::somar(motor, {conexao.impl().att, econexao2.impl().att}); },
                             [&] { return bench::somar(motor, {ref.a, ref.sorteio}); },
                             [&](const bench::Contagens& c) { return bench::descrever(ref.a, motor.st, c); }};
    const bench::Tempos tempos = bench::alternar(
        pares,
        [&] {
            f = fechamento(conexao, gravarPrevenda(pdv, itens));
            prevendaRef = gravarPrevenda(pdv, itens);
            codigoRef = codigo6(++proximaVenda);
        },
        [&] { prevenda::postarPrevenda(conexao, econexao2, f); },
        [&] {
            // the finance credit's code, drawn at every posting
            ref.sortearCodigos("000123", 1);
            ref.escrever(codigoRef, [&](ITransaction* t) {
                bench::Mensagem c(motor, cabecalho->getInputMetadata(&motor.st));
                c.texto(0, prevendaRef.toStdString());
                cabecalho->execute(&motor.st, t, c.meta, c.buf.data(), nullptr, nullptr);
                for (const prevenda::ItemPrevenda& i : f.itens) {
                    bench::Mensagem d(motor, produto->getInputMetadata(&motor.st));
                    d.dia(0, f.data);
                    d.texto(1, i.CODPRODUTO.toStdString());
                    produto->execute(&motor.st, t, d.meta, d.buf.data(), nullptr, nullptr);
                }
            });
        },
        &lados);
    if (!tempos.iguais)
        throw std::runtime_error("the sides wrote different rows\n" + tempos.diferenca);
    cabecalho->free(&motor.st);
    produto->free(&motor.st);
    const double mp = bench::mediana(tempos.programa), mr = bench::mediana(tempos.referencia);
    std::printf("escrita forcada %-3s  %4d itens  %3d pares   postagem %8.3f ms   referencia %8.3f ms   razao %.2fx "
                "(limite 1.5x: %s)\n",
                forcada ? "sim" : "nao", itens, pares, mp, mr, mr > 0 ? mp / mr : 0.0,
                mr > 0 && mp / mr <= 1.5 ? "dentro" : "ACIMA");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int itens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    try {
        for (const bool forcada : {false, true})
            medir(forcada, itens, pares);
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
