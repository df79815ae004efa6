// The checkout terminals' two heavy runs, each against its raw reference,
// alternated pair by pair (the order swapped every pair); medians, ratio and
// the 5 s budget printed:
// - "Carga Geral": the load file of 200,000 products, 50,000 clients and 20
//   operators, beside the same rows read straight through Firebird's own
//   interface;
// - the replay of 1,000 queued product changes into one terminal database on
//   the local server, beside the same 1,000 rows written there by plain
//   statements through Firebird's own interface in one transaction.
//
//   bench_terminais [pairs=5]
#include "motor_direto.h"
#include "produtos_troca/carga_pdv.h"
#include "produtos_troca/terminais.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kProdutos = 200000, kClientes = 50000, kOperadores = 20, kFila = 1000;

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A block with its own variables: run as it stands, no parameters.
void bloco(db::Conexao& c, const QString& sql) {
    c.executar(sql);
    c.confirmar();
}

void executar(db::Conexao& c, const QString& sql) {
    try {
        db::Consulta(c, sql).executar();
        c.confirmar();
    } catch (const db::Erro& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(e.texto()));
        throw;
    }
}

// Runs both sides `pares` times, alternating which goes first.
template <typename A, typename B>
std::pair<double, double> pares(int n, A programa, B referencia) {
    std::vector<double> p, r;
    for (int k = 0; k < n; ++k)
        for (int lado = 0; lado < 2; ++lado) {
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma)
                programa();
            else
                referencia();
            (doPrograma ? p : r).push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        }
    return {mediana(p), mediana(r)};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();

    {
        teste::BancoTeste banco;
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        // the search pieces and the queue are not what is measured here
        for (const char* g : {"C000025_BUSCA_PEDACO", "C000007_BUSCA_PEDACO", "C000025_BUSCA_LIMITE", "C000007_BUSCA_LIMITE",
                              "C000025_BUSCA_TRECHO", "C000007_BUSCA_TRECHO", "C000025_FILA_PDV", "C000007_FILA_PDV"})
            executar(c, QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(g)));
        bloco(c, QStringLiteral(
                        "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                        "insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, "
                        "PRECO_PROMOCAO, DATA_PROMOCAO, FIM_PROMOCAO) values (lpad(:i, 6, '0'), 'PRODUTO DE TESTE ' || :i, "
                        "'UN', 10 + mod(:i, 100), '000', 18, '789' || lpad(:i, 10, '0'), 0, null, null); i = i + 1; end end")
                        .arg(kProdutos));
        bloco(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, CPF, CIDADE, UF) values "
                                   "(lpad(:i, 6, '0'), 'CLIENTE ' || :i, 1, 500, '123.456.789-09', 'MACEIO', 'AL'); "
                                   "i = i + 1; end end")
                        .arg(kClientes));
        executar(c, QStringLiteral("delete from c000003"));
        bloco(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into c000003 (CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR) values "
                                   "(lpad(:i, 6, '0'), 'CAIXA' || :i, 'ABCDEF', 1, '000001'); i = i + 1; end end")
                        .arg(kOperadores));
        QTemporaryDir pasta;
        QDir().mkpath(pasta.filePath(QStringLiteral("caixa")));
        QDir().mkpath(pasta.filePath(QStringLiteral("programa")));
        executar(c, QStringLiteral("insert into c000059 (HOSTNAME, CAMINHO, ATUALIZAR, CX) values ('CAIXA1', '%1', "
                                   "'SIM', '1')")
                        .arg(pasta.filePath(QStringLiteral("caixa"))));
        IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
        int registros = 0;
        QDateTime momento(QDate(2026, 1, 1), QTime(8, 0));
        const auto [mp, mr] = pares(
            n,
            [&] {
                produtos_troca::OpcoesCarga o;
                o.momento = momento;
                o.pastaPrograma = pasta.filePath(QStringLiteral("programa"));
                registros = produtos_troca::cargaGeral(c, o).registros;
                momento = momento.addSecs(60);
            },
            [&] {
                size_t linhas = 0;
                for (const char* sql :
                     {"select CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, PRECO_PROMOCAO, "
                      "DATA_PROMOCAO, FIM_PROMOCAO from c000025 order by CODIGO",
                      "select c.CODIGO, c.NOME, c.SITUACAO, c.LIMITE, c.CPF, c.RG, c.ENDERECO, c.BAIRRO, c.CIDADE, c.UF, "
                      "c.CODCONVENIO, (select sum(r.VALOR_ATUAL) from c000049 r where r.CODCLIENTE = c.CODIGO and "
                      "r.SITUACAO = 1) from c000007 c order by c.CODIGO",
                      "select CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR from c000003"})
                    linhas += bench::lerTudo(a, st, sql, [](const unsigned char*, IMessageMetadata*) {});
                (void)linhas;
            });
        a->detach(&st);
        std::printf("carga geral (%d registros: %d produtos, %d clientes, %d operadores), %d pares: programa %.0f ms, "
                    "referência %.0f ms, razão %.2f; limite 5 s: %s\n",
                    registros, kProdutos, kClientes, kOperadores, n, mp, mr, mp / mr, mp <= 5000 ? "dentro" : "ACIMA");
    }

    if (!teste::garantirServidorFirebird()) {
        std::printf("replay nos caixas: sem servidor Firebird aqui\n");
        return 0;
    }
    {
        teste::BancoTeste banco, caixa(QDir::tempPath());
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        bloco(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CODBARRA, CST, ALIQUOTA) "
                                   "values (lpad(:i, 6, '0'), 'PRODUTO ' || :i, 'UN', 10, '789' || :i, '000', 18); "
                                   "i = i + 1; end end")
                        .arg(kFila));
        db::Parametros terminal = caixa.parametros();
        terminal.host = QStringLiteral("127.0.0.1");
        terminal.senha = teste::senhaServidor();
        executar(c, QStringLiteral("insert into c000059 (HOSTNAME, CAMINHO, ATUALIZAR, CX) values ('127.0.0.1', '%1', "
                                   "'SIM', '1')")
                        .arg(caixa.arquivo()));
        produtos_troca::AcessoTerminal acesso;
        acesso.usuario = terminal.usuario;
        acesso.senha = terminal.senha;
        IAttachment* t = bench::anexarDireto(master, provedor, st, terminal);
        int escritos = 0;
        const auto [mp, mr] = pares(
            n,
            [&] {
                // the queue again pending for the terminal, as after 1,000 changes
                executar(c, QStringLiteral("update c000058 set C01 = 0, SITUACAO = 0"));
                escritos = static_cast<int>(produtos_troca::atualizarCaixas(c, acesso).memo2.size());
            },
            [&] {
                const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                             isc_tpb_rec_version, isc_tpb_nowait};
                ITransaction* tr = t->startTransaction(&st, sizeof tpb, tpb);
                for (int i = 1; i <= kFila; ++i) {
                    const QByteArray sql = QStringLiteral("update or insert into c000025 (CODIGO, PRODUTO, UNIDADE, "
                                                          "PRECOVENDA, CODBARRA, CST, ALIQUOTA) values ('%1', 'PRODUTO %2', "
                                                          "'UN', 10, '789%2', '000', 18) matching (CODIGO)")
                                               .arg(i, 6, 10, QLatin1Char('0'))
                                               .arg(i)
                                               .toUtf8();
                    t->execute(&st, tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
                }
                tr->commit(&st);
            });
        t->detach(&st);
        std::printf("replay de %d mudanças num caixa pelo servidor local (%d gravadas), %d pares: programa %.0f ms, "
                    "referência %.0f ms, razão %.2f; limite 5 s: %s\n",
                    kFila, escritos, n, mp, mr, mp / mr, mp <= 5000 ? "dentro" : "ACIMA");
    }
    provedor->release();
    st.dispose();
    return 0;
}
