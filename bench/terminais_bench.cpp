// The checkout terminals' two heavy runs, each against its raw reference,
// alternated pair by pair (the order swapped every pair); medians, ratio and
// the 5 s budget printed:
// - "Carga Geral": the load file of 200,000 products, 50,000 clients and 20
//   operators, beside the same rows read straight through Firebird's own
//   interface and the same file's bytes put in a terminal's folder the same
//   way (written as ".001", renamed ".cga");
// - the replay of 1,000 queued product changes into one terminal database on
//   the local server, beside the same 1,000 rows read from the store's
//   database and written to the terminal's through one statement prepared
//   once, in one transaction, and the queue marked taken and done. The
//   rows each side writes are compared by the engine's own counts (the
//   store's side) and by the rows written (the terminal's).
//
//   bench_terminais [pairs=5]
#include "db/interno.h"
#include "motor_direto.h"
#include "produtos_troca/carga_pdv.h"
#include "produtos_troca/terminais.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

constexpr int kProdutos = 200000, kClientes = 50000, kOperadores = 20, kFila = 1000;

// Takes its own copy to sort. Five pairs give the third value, an even number the upper of the two
// middle ones. An empty list has no element to return, so pares needs n of at least 1.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A block with its own variables: run as it stands, no parameters.
void bloco(db::Conexao& c, const QString& sql) {
    c.executar(sql);
    c.confirmar();
}

// Goes through Consulta, unlike bloco, whose text has variables of its own. Each statement is
// committed by itself, and a failing one is printed with its error before the exception goes on,
// since many set-up steps share this function.
void executar(db::Conexao& c, const QString& sql) {
    try {
        db::Consulta(c, sql).executar();
        c.confirmar();
    } catch (const db::Erro& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(e.texto()));
        throw;
    }
}

// Runs both sides `pares` times, alternating which goes first; `contar`
// (outside the timing) gives what the side's attachment has written so far,
// and both sides must write the same in every pair.
template <typename A, typename B, typename C>
std::pair<double, double> pares(int n, A programa, B referencia, C contar,
                                const std::function<std::string(const bench::Contagens&)>& descrever) {
    std::vector<double> p, r;
    for (int k = 0; k < n; ++k) {
        // Indexed by side and not by order: 0 is the program and 1 the reference, whichever ran
        // first in this pair.
        bench::Contagens escritas[2];
        for (int lado = 0; lado < 2; ++lado) {
            // True for the first side when k is even and for the second when k is odd, so the
            // advantage of running on warm caches is shared out.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const bench::Contagens antes = contar(doPrograma);
            const auto inicio = Relogio::now();
            if (doPrograma)
                programa();
            else
                referencia();
            (doPrograma ? p : r).push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
            // Counts only grow over an attachment's life, so what this round wrote is the
            // difference between the two readings.
            escritas[doPrograma ? 0 : 1] = bench::diferenca(contar(doPrograma), antes);
        }
        // Counts are compared by relation id without looking up names, which works because both
        // attachments are on the same database. Names are fetched only for the message.
        if (escritas[0] != escritas[1])
            throw std::runtime_error("the sides wrote different rows in the store's database\nprogram:\n" +
                                     descrever(escritas[0]) + "reference:\n" + descrever(escritas[1]));
    }
    return {mediana(p), mediana(r)};
}

// The ".cga" files of a folder, by name.
QStringList cargas(const QString& pasta) {
    // A folder without such files gives an empty list, so callers have to check the size before
    // using an entry.
    return QDir(pasta).entryList({QStringLiteral("*.cga")}, QDir::Files, QDir::Name);
}

}  // namespace

static int medir(int n);

int main(int argc, char** argv) {
    // Only a default: a value already in the environment is kept. It must be in place before the
    // first test database is made.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Anything atoi cannot read becomes 0 and then 1, so pares always has a time to take the
    // median of.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        return medir(n);
    } catch (const FbException& e) {
        char texto[512];
        // The exception holds the engine's status; this writes it as readable text into the fixed
        // buffer.
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

// Both runs, `n` pairs each; throws when the sides wrote different rows.
static int medir(int n) {
    // The status and the provider are shared by both measurements. Errors on this interface arrive
    // as FbException through the wrapper, so the calls below need no result checks.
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
        // Codes run from 000001 to 200000 and prices from 10 to 109. The promotion fields are zero
        // or null, so no product's line depends on a promotion being current at the moment of the
        // load.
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
        // Cleared first so that the table holds just the kOperadores rows inserted next, whatever
        // a new database brings with it.
        executar(c, QStringLiteral("delete from c000003"));
        bloco(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into c000003 (CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR) values "
                                   "(lpad(:i, 6, '0'), 'CAIXA' || :i, 'ABCDEF', 1, '000001'); i = i + 1; end end")
                        .arg(kOperadores));
        // The folder and all the load files in it are removed when this block ends.
        QTemporaryDir pasta;
        QDir().mkpath(pasta.filePath(QStringLiteral("caixa")));
        QDir().mkpath(pasta.filePath(QStringLiteral("programa")));
        // Registers the one terminal with its folder as CAMINHO; that is where the files of each
        // load are looked for below.
        executar(c, QStringLiteral("insert into c000059 (HOSTNAME, CAMINHO, ATUALIZAR, CX) values ('CAIXA1', '%1', "
                                   "'SIM', '1')")
                        .arg(pasta.filePath(QStringLiteral("caixa"))));
        // A separate attachment, so that what the reference writes is counted apart from the
        // program's connection.
        IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
        int registros = 0;
        QDateTime momento(QDate(2026, 1, 1), QTime(8, 0));
        const auto gerar = [&] {
            produtos_troca::OpcoesCarga o;
            o.momento = momento;
            o.pastaPrograma = pasta.filePath(QStringLiteral("programa"));
            registros = produtos_troca::cargaGeral(c, o).registros;
            // Each run is given a moment one minute later, 08:00, 08:01 and so on, so no two loads
            // share one.
            momento = momento.addSecs(60);
        };
        // a first run, not timed: the file the reference puts in place
        gerar();
        QByteArray arquivo;
        {
            // value(0) gives an empty name when the folder has no file, where an index would be
            // out of range; the size check then reports it. Exactly one file is expected, since
            // only one load has run.
            const QStringList feitos = cargas(pasta.filePath(QStringLiteral("caixa")));
            QFile f(pasta.filePath(QStringLiteral("caixa/")) + feitos.value(0));
            if (feitos.size() != 1 || !f.open(QIODevice::ReadOnly))
                throw std::runtime_error("the load left no file");
            arquivo = f.readAll();
        }
        QDir().mkpath(pasta.filePath(QStringLiteral("referencia")));
        int arquivosReferencia = 0;
        const auto [mp, mr] = pares(
            n, gerar,
            [&] {
                // The number goes up with every call because NewOnly refuses a name that already
                // exists.
                const QString nome = pasta.filePath(QStringLiteral("referencia/%1").arg(++arquivosReferencia));
                QFile f(nome + QStringLiteral(".001"));
                // A short write or a failed flush stops the benchmark, as a reference that wrote
                // less would look faster than it is.
                if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly) || f.write(arquivo) != arquivo.size() ||
                    !f.flush())
                    throw std::runtime_error("the reference's file could not be written");
                // Closed before the rename, which some systems refuse on an open file. Under its
                // ".cga" name the file is complete from the first instant.
                f.close();
                if (!QFile::rename(nome + QStringLiteral(".001"), nome + QStringLiteral(".cga")))
                    throw std::runtime_error("the reference's file could not be renamed");
                size_t linhas = 0;
                // Products, clients with the sum of their open c000049 rows, and operators. The
                // sum is worked out for each client and is null where there are none, so this cost
                // is in the reference too.
                for (const char* sql :
                     {"select CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, PRECO_PROMOCAO, "
                      "DATA_PROMOCAO, FIM_PROMOCAO from c000025 order by CODIGO",
                      "select c.CODIGO, c.NOME, c.SITUACAO, c.LIMITE, c.CPF, c.RG, c.ENDERECO, c.BAIRRO, c.CIDADE, c.UF, "
                      "c.CODCONVENIO, (select sum(r.VALOR_ATUAL) from c000049 r where r.CODCLIENTE = c.CODIGO and "
                      "r.SITUACAO = 1) from c000007 c order by c.CODIGO",
                      "select CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR from c000003"})
                    linhas += bench::lerTudo(a, st, sql, [](const unsigned char*, IMessageMetadata*) {});
                (void)linhas;
            },
            [&](bool doPrograma) { return bench::contagens(doPrograma ? c.impl().att : a, st); },
            [&](const bench::Contagens& x) { return bench::descrever(a, st, x); });
        // the program's files, one a run, the same bytes as the reference's
        for (const QString& nome : cargas(pasta.filePath(QStringLiteral("caixa")))) {
            // The moment moves on from run to run but the contents must not, so every file has to
            // equal the first one byte for byte. Otherwise the two sides would have written
            // different loads.
            QFile f(pasta.filePath(QStringLiteral("caixa/")) + nome);
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != arquivo)
                throw std::runtime_error("a load file differs from the first one");
        }
        a->detach(&st);
        // Going over the budget only changes the printed word; it does not change the exit code.
        std::printf("carga geral (%d registros: %d produtos, %d clientes, %d operadores), %d pares: programa %.0f ms, "
                    "referência %.0f ms, razão %.2f; limite 5 s: %s\n",
                    registros, kProdutos, kClientes, kOperadores, n, mp, mr, mp / mr, mp <= 5000 ? "dentro" : "ACIMA");
    }

    // The replay needs a running server. Without one it is left out and the program still ends
    // with 0, as the first measurement has already been printed.
    if (!teste::garantirServidorFirebird()) {
        std::printf("replay nos caixas: sem servidor Firebird aqui\n");
        return 0;
    }
    {
        // Two databases: banco is the store's and caixa the terminal's, the latter reached through
        // the server at 127.0.0.1.
        teste::BancoTeste banco, caixa(QDir::tempPath());
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        // No trigger is switched off here, unlike in the first measurement: these inserts are what
        // fills the queue. If they did not, the check for kFila rows at the end would fail.
        bloco(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CODBARRA, CST, ALIQUOTA) "
                                   "values (lpad(:i, 6, '0'), 'PRODUTO ' || :i, 'UN', 10, '789' || :i, '000', 18); "
                                   "i = i + 1; end end")
                        .arg(kFila));
        // A copy of the test database's parameters with only the host and the password changed, so
        // the same file is opened through the server.
        db::Parametros terminal = caixa.parametros();
        terminal.host = QStringLiteral("127.0.0.1");
        terminal.senha = teste::senhaServidor();
        executar(c, QStringLiteral("insert into c000059 (HOSTNAME, CAMINHO, ATUALIZAR, CX) values ('127.0.0.1', '%1', "
                                   "'SIM', '1')")
                        .arg(caixa.arquivo()));
        // The program's side gets the same user and password that the raw attachment uses.
        produtos_troca::AcessoTerminal acesso;
        acesso.usuario = terminal.usuario;
        acesso.senha = terminal.senha;
        IAttachment* t = bench::anexarDireto(master, provedor, st, terminal);
        IAttachment* loja = bench::anexarDireto(master, provedor, st, banco.parametros());
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        // the columns the replay reads from the store and writes to the terminal
        const char* const colunas = "CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, PRECO_PROMOCAO, "
                                    "DATA_PROMOCAO, FIM_PROMOCAO";
        // This transaction exists only for the prepare. The statement belongs to the attachment
        // and stays usable after the commit.
        ITransaction* tp = t->startTransaction(&st, sizeof tpb, tpb);
        // Matching on CODIGO lets every pair write the same products: the first replay inserts
        // them and later ones update them, with no need to empty the terminal between rounds. The
        // ten markers follow the ten names in colunas.
        const std::string gravar = std::string("update or insert into c000025 (") + colunas +
                                   ") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) matching (CODIGO)";
        IStatement* escrever = t->prepare(&st, tp, 0, gravar.c_str(), SQL_DIALECT_V6, 0);
        tp->commit(&st);
        tp = loja->startTransaction(&st, sizeof tpb, tpb);
        // With the queue in a subquery, a product that was changed several times is still read and
        // written once.
        const std::string sqlLer = std::string("select ") + colunas +
                                   " from c000025 where CODIGO in (select CODREGISTRO from c000058 where C01 = 0) "
                                   "order by CODIGO";
        IStatement* ler =
            loja->prepare(&st, tp, 0, sqlLer.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IStatement* marcar =
            loja->prepare(&st, tp, 0, "update c000058 set C01 = 1 where C01 = 0 and CODIGO <= ?", SQL_DIALECT_V6, 0);
        // a change every terminal has taken is done
        IStatement* feitas =
            loja->prepare(&st, tp, 0, "update c000058 set SITUACAO = 2 where C01 = 1", SQL_DIALECT_V6, 0);
        // the queue again pending, as the program's side makes it before its replay
        IStatement* reabrir = loja->prepare(&st, tp, 0, "update c000058 set C01 = 0, SITUACAO = 0", SQL_DIALECT_V6, 0);
        tp->commit(&st);
        // The layout of a row read from the store is also handed to the terminal's statement as
        // input, so rows pass from one database to the other without conversion.
        IMessageMetadata* linha = ler->getOutputMetadata(&st);
        IMessageMetadata* ultimo = marcar->getInputMetadata(&st);
        int escritos = 0, escritosReferencia = 0;
        const auto [mp, mr] = pares(
            n,
            [&] {
                // the queue again pending for the terminal, as after 1,000 changes
                executar(c, QStringLiteral("update c000058 set C01 = 0, SITUACAO = 0"));
                // The size of memo2 is taken as the number of changes written, and is checked
                // against kFila after the pairs.
                escritos = static_cast<int>(produtos_troca::atualizarCaixas(c, acesso).memo2.size());
            },
            [&] {
                ITransaction* tl = loja->startTransaction(&st, sizeof tpb, tpb);
                // Done in the same transaction and before the cursor opens, so the select sees the
                // rows as pending. The round before left them all with C01 = 1, and without this
                // step nothing would be read.
                reabrir->execute(&st, tl, nullptr, nullptr, nullptr, nullptr);
                ITransaction* tr = t->startTransaction(&st, sizeof tpb, tpb);
                // One buffer carries each row from the fetch to the write, so it has to be written
                // before the next fetch overwrites it.
                std::vector<unsigned char> buf(linha->getMessageLength(&st));
                IResultSet* rs = ler->openCursor(&st, tl, nullptr, nullptr, linha, 0);
                escritosReferencia = 0;
                while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
                    escrever->execute(&st, tr, linha, buf.data(), nullptr, nullptr);
                    ++escritosReferencia;
                }
                rs->close(&st);
                // The terminal is committed before the queue is marked. A failure in between
                // leaves the changes pending, and repeating them does no harm because the write
                // matches on CODIGO.
                tr->commit(&st);
                std::vector<unsigned char> m(ultimo->getMessageLength(&st));
                // The null indicator is a short, and 0 means that the parameter has a value.
                std::memset(m.data() + ultimo->getNullOffset(&st, 0), 0, sizeof(short));
                // The statement wants a highest queue number, and 2 to the power of 62 lies far
                // above any number this run creates, so every pending row is marked. Eight bytes
                // are copied, which requires the parameter to be a 64-bit integer.
                const ISC_INT64 maior = ISC_INT64(1) << 62;
                std::memcpy(m.data() + ultimo->getOffset(&st, 0), &maior, sizeof maior);
                marcar->execute(&st, tl, ultimo, m.data(), nullptr, nullptr);
                // Has to follow marcar: it picks the rows with C01 = 1, which that statement has
                // just set in this same transaction.
                feitas->execute(&st, tl, nullptr, nullptr, nullptr, nullptr);
                tl->commit(&st);
            },
            [&](bool doPrograma) { return bench::contagens(doPrograma ? c.impl().att : loja, st); },
            [&](const bench::Contagens& x) { return bench::descrever(loja, st, x); });
        // Metadata and statements are given back while their attachments are still open.
        linha->release();
        ultimo->release();
        ler->free(&st);
        marcar->free(&st);
        reabrir->free(&st);
        feitas->free(&st);
        escrever->free(&st);
        loja->detach(&st);
        // The counts compared in pares cover only the store's database, so this is the check on
        // the terminal's side. Both variables are overwritten in every pair and hold the last
        // one's numbers here.
        if (escritos != kFila || escritosReferencia != kFila)
            throw std::runtime_error("the sides wrote other rows than the queue's to the terminal");
        t->detach(&st);
        std::printf("replay de %d mudanças num caixa pelo servidor local (%d gravadas), %d pares: programa %.0f ms, "
                    "referência %.0f ms, razão %.2f; limite 5 s: %s\n",
                    kFila, escritos, n, mp, mr, mp / mr, mp <= 5000 ? "dentro" : "ACIMA");
    }
    provedor->release();
    st.dispose();
    return 0;
}
