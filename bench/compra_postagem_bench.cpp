// The posting of a purchase note of 100 items (one stock movement per item, the
// header with its totals and state, the items numbered again) against the raw
// reference: the very rows the first posting wrote, read back once and written
// again through Firebird's own interface for another note of 100 items
// (statements prepared once, one transaction). Posting and reference alternate
// pair by pair (the order swapped every pair); the medians and their ratio are
// printed, with the database's forced writes off, then on.
//
//   bench_compra_postagem [pairs=30] [items=100]
#include "compras/compra.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "db/motor.h"
#include "motor_direto.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// The columns a posting writes into a movement, CODIGO and CODNOTA first.
const char* const kColunasMovimento =
    "CODIGO, CODNOTA, CODPRODUTO, UNITARIO, TOTAL, DATA, NUMERONOTA, CODCLIENTE, MOVIMENTO, CODVENDEDOR, CODGRADE, "
    "SERIAL, UNIDADE, QTDE, MOVIMENTO_ESTOQUE, CST, ALIQUOTA, CUPOM_NUMERO, CUPOM_MODELO, CUPOM_ITEM, ECF_SERIE, "
    "ECF_CAIXA, LOTE_FABRICACAO, CFOP, CODFORNECEDOR, COFINS, CREDITO_ICMS, PIS, VENCIMENTO";

struct Motor {
    IMaster* master = fb_get_master_interface();
    // Built from master, so it must be declared after it. A failed engine call then throws
    // FbException, which main prints.
    ThrowStatusWrapper st{master->getStatus()};
    IProvider* provedor = master->getDispatcher();
    ~Motor() {
        provedor->release();
        st.dispose();
    }
    ITransaction* iniciar(IAttachment* a) {
        // Read committed lets a transaction on this attachment see the notes that the program's
        // connections have already committed. With nowait a lock conflict fails at once rather
        // than stretching a timed run.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        return a->startTransaction(&st, sizeof tpb, tpb);
    }
};

// Rows read once in the engine's own layout, written again by `escrita`
// (prepared once) with the same metadata.
struct Linhas {
    // Describes the rows as read and is passed again as the input layout of the write, so the
    // write's markers must follow the select's column order.
    IMessageMetadata* meta = nullptr;
    IStatement* escrita = nullptr;
    std::vector<std::vector<unsigned char>> linhas;
};

// Fills l from the select and prepares its write in the same transaction. The select's own
// statement is freed here, while l.escrita is left for the caller to free.
void ler(Motor& m, IAttachment* a, ITransaction* t, const std::string& select, const std::string& escrita, Linhas& l) {
    IStatement* s = a->prepare(&m.st, t, 0, select.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    l.meta = s->getOutputMetadata(&m.st);
    IResultSet* rs = s->openCursor(&m.st, t, nullptr, nullptr, l.meta, 0);
    std::vector<unsigned char> buf(l.meta->getMessageLength(&m.st));
    // buf is reused by each fetch; push_back stores a copy, so earlier rows are not overwritten.
    while (rs->fetchNext(&m.st, buf.data()) == IStatus::RESULT_OK)
        l.linhas.push_back(buf);
    rs->close(&m.st);
    s->free(&m.st);
    // No parameter metadata is asked for, because l.meta is supplied at execution.
    l.escrita = a->prepare(&m.st, t, 0, escrita.c_str(), SQL_DIALECT_V6, 0);
}

// A text column of a row, overwritten (the same length or shorter).
void escreverTexto(Motor& m, IMessageMetadata* meta, unsigned i, unsigned char* linha, const std::string& v) {
    // The column must be a VARCHAR: two bytes of length, then the text. The null flag is left
    // alone, so the row read must already hold a value there. Old bytes beyond the new length no
    // longer count.
    unsigned char* p = linha + meta->getOffset(&m.st, i);
    const std::uint16_t n = std::uint16_t(v.size());
    std::memcpy(p, &n, 2);
    std::memcpy(p + 2, v.data(), v.size());
}

// Averages the two middle values of an even count, so 1, 2, 3, 10 gives 2.5. It needs at least one
// value.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A note in state 1 with `itens` items, as the entry screen leaves it before "Gravar".
compras::Compra nota(db::Conexao& conexao, db::Conexao& econexao2, int numero, int itens) {
    // The note works on both connections: the item codes are drawn on the auto-commit one, the
    // item rows are written on the explicit one.
    compras::Compra c(conexao, econexao2);
    c.incluir(QDate(2026, 3, 10));
    c.prepararTela();
    c.nota.numero = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
    c.nota.codfornecedor = QStringLiteral("000001");
    c.nota.modelo = QStringLiteral("55");
    c.nota.serie = QStringLiteral("1");
    c.nota.cfop = QStringLiteral("1102");
    c.nota.data_emissao = QDate(2026, 3, 9);
    // Must agree with the items below: each is 2 units at 12,00, that is 2400 centavos, so 100
    // items make 240000 centavos, or 2.400,00.
    c.nota.conf_totalprodutos = core::Moeda::deCentavos(itens * 2400);
    c.totalConferencia();
    // One call draws the codes of all the items, so the list is built without a draw per row.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000032"), itens);
    QList<compras::ItemEntrada> lista;
    for (int k = 0; k < itens; ++k) {
        compras::ItemEntrada i;
        i.codigo = i.codlancamento = codigos[k];
        i.codnota = c.nota.codigo;
        // Numbers run downwards: with 100 items the first product gets 100 and the last gets 001.
        i.item = QStringLiteral("%1").arg(itens - k, 3, 10, QLatin1Char('0'));  // numbered again by the posting
        // Matches the codes of the products medir inserts, 000001 up to the number of items.
        i.codproduto = QStringLiteral("%1").arg(k + 1, 6, 10, QLatin1Char('0'));
        i.qtde = 2;
        i.fracao = 12;
        i.un_compra = QStringLiteral("CX");
        i.un_fracao = QStringLiteral("UN");
        i.unitario = core::Moeda::deCentavos(1200);
        i.subtotal = i.total = core::Moeda::deCentavos(2400);
        i.cst = QStringLiteral("000");
        i.cfop = QStringLiteral("1102");
        i.icms_aliquota = 18;
        lista << i;
    }
    core::postar(conexao, [&] {
        for (const compras::ItemEntrada& i : lista)
            compras::inserirItem(conexao, i);
    });
    // The rows were inserted directly, not through c, so it has to read them back before the
    // totals are taken from them.
    c.recarregarItens();
    c.totalizar();
    return c;
}

// Each call has a database of its own, so the run with forced writes on does not inherit the rows
// of the run with them off.
void medir(bool forcada, int itens, int pares) {
    teste::BancoTeste banco;
    const db::Parametros p = banco.parametros();
    bench::definirEscritaForcada(p, forcada);
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    conexao.abrir(p);
    econexao2.abrir(p);
    // The loop runs inside the engine, in one statement. lpad turns i = 0 into 000001, the first
    // code that nota gives to an item.
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                    "insert into c000025 (CODIGO, PRODUTO, UNIDADE) values (lpad(:i + 1, 6, '0'), "
                                    "'PRODUTO ' || :i, 'UN'); i = i + 1; end end")
                         .arg(itens));
    conexao.executar(QStringLiteral("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000001', 'ATACADO', "
                                    "'1', 'SP', '1')"));
    // Committed so that the other attachments, econexao2 and the raw one, can see the products and
    // the supplier.
    conexao.confirmar();

    // the first posting: its rows are the reference's
    int numero = 1;
    compras::Compra primeira = nota(conexao, econexao2, numero++, itens);
    // Has to come before the reads below: they go through another attachment, which sees only
    // committed rows.
    primeira.postar(compras::Compra::Postagem::Normal);
    const std::string lida = primeira.nota.codigo.toStdString();

    Motor m;
    IAttachment* a = bench::anexarDireto(m.master, m.provedor, m.st, p);
    ITransaction* t0 = m.iniciar(a);
    Linhas movimentos, cabecalho;
    // The movements are looked up by the note's code followed by NE. The raw run writes the same
    // suffix when it gives the copies to another note.
    ler(m, a, t0,
        std::string("select ") + kColunasMovimento + " from c000032 where CODNOTA = '" + lida + "NE' order by CODIGO",
        std::string("insert into c000032 (") + kColunasMovimento + ") values (?" +
            [] {
                std::string r;
                // Starts at 1 because the first marker is already in the string: 28 more make 29,
                // the number of names in kColunasMovimento. A column added there needs this limit
                // raised as well.
                for (int i = 1; i < 29; ++i)
                    r += ", ?";
                return r;
            }() + ")",
        movimentos);
    // the header: every column the posting sets, the code last
    QStringList colunas;
    {
        // The names come from the system tables, so the list follows the schema in use. CODIGO is
        // left out because it is the key, not a value to set.
        db::Consulta q(conexao, QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where "
                                               "rdb$relation_name = 'C000087' and rdb$field_name <> 'CODIGO' "
                                               "order by rdb$field_position"));
        while (q.proxima())
            colunas << q.valor(0).toString();
    }
    QStringList sets;
    for (const QString& c : colunas)
        sets << c + QStringLiteral(" = ?");
    // The select and the update are built from the same list and both end with CODIGO, so a row
    // read can be passed back unchanged, marker by marker. Only its last column then needs
    // replacing to aim it at another note.
    ler(m, a, t0, "select " + colunas.join(QStringLiteral(", ")).toStdString() + ", CODIGO from c000087 where CODIGO = '" +
                      lida + "'",
        "update c000087 set " + sets.join(QStringLiteral(", ")).toStdString() + " where CODIGO = ?", cabecalho);
    // Takes the number first and the code second, the column order of the select that fills
    // itensRef.
    IStatement* numerar =
        a->prepare(&m.st, t0, 0, "update c000088 set ITEM = ? where CODIGO = ?", SQL_DIALECT_V6, 0);
    // The prepared statements outlive this transaction. Ending it keeps it from staying open
    // through the timed runs.
    t0->commit(&m.st);

    std::vector<double> tPostagem, tReferencia;
    // The reference's movement codes come from this plain counter, so its time includes no code
    // draw. With the defaults, 32 pairs of 100 movements use 900000000 to 900003199.
    long long proximoCodigo = 900000000;
    for (int par = -2; par < pares; ++par) {  // two pairs of warm-up
        // Both notes are built anew for each pair, before the clock starts, since a posting
        // changes the state of its note.
        compras::Compra postada = nota(conexao, econexao2, numero++, itens);
        compras::Compra referencia = nota(conexao, econexao2, numero++, itens);
        // the reference note's items, numbered again as the posting does
        Linhas itensRef;
        {
            ITransaction* t = m.iniciar(a);
            // The new numbers are worked out here, outside the timed part, so the raw run only
            // writes them. ler always prepares a write, hence the dummy select, freed straight
            // away; numerar does the writing with this metadata.
            ler(m, a, t,
                "select lpad(cast(row_number() over (order by ITEM, CODIGO) as varchar(3)), 3, '0'), CODIGO from "
                "c000088 where CODNOTA = '" + referencia.nota.codigo.toStdString() + "' and CODPRODUTO is not null",
                "select 1 from rdb$database", itensRef);
            itensRef.escrita->free(&m.st);
            t->commit(&m.st);
        }
        double tp = 0, tr = 0;
        auto postar = [&] {
            // Only the posting itself is timed; building the note has already been done.
            const auto i0 = Relogio::now();
            postada.postar(compras::Compra::Postagem::Normal);
            tp = ms(i0, Relogio::now());
        };
        auto raw = [&] {
            const std::string nota = referencia.nota.codigo.toStdString();
            const auto i0 = Relogio::now();
            // Starting the transaction is inside the timed part, as is the commit at the end, so
            // the reference pays for a whole transaction.
            ITransaction* t = m.iniciar(a);
            std::vector<unsigned char> linha;
            for (const auto& lidaMov : movimentos.linhas) {
                // Works on a copy, so the rows read from the first note stay intact for the
                // following pairs.
                linha = lidaMov;
                // Columns 0 and 1 are CODIGO and CODNOTA. The new code keeps the copied row's key
                // unique, and the next line moves the row to the reference note.
                escreverTexto(m, movimentos.meta, 0, linha.data(), std::to_string(proximoCodigo++));
                escreverTexto(m, movimentos.meta, 1, linha.data(), nota + "NE");
                movimentos.escrita->execute(&m.st, t, movimentos.meta, linha.data(), nullptr, nullptr);
            }
            // The select was by CODIGO, so the first row is the header wanted. Its last column,
            // the update's where value, is replaced by the reference note's code; the other
            // columns keep the first note's values.
            linha = cabecalho.linhas.front();
            escreverTexto(m, cabecalho.meta, cabecalho.meta->getCount(&m.st) - 1, linha.data(), nota);
            cabecalho.escrita->execute(&m.st, t, cabecalho.meta, linha.data(), nullptr, nullptr);
            // Not const, because execute takes its input message as a plain void pointer.
            for (auto& item : itensRef.linhas)
                numerar->execute(&m.st, t, itensRef.meta, item.data(), nullptr, nullptr);
            t->commit(&m.st);
            tr = ms(i0, Relogio::now());
        };
        // For par = -2 the remainder is 0 and the posting goes first; for -1 it is -1 and the
        // reference does. The order keeps alternating from 0 upwards, so neither side always finds
        // the caches warmed by the other.
        if (par % 2 == 0) {
            postar();
            raw();
        } else {
            raw();
            postar();
        }
        // Negative pairs are run in full but their times are thrown away.
        if (par >= 0) {
            tPostagem.push_back(tp);
            tReferencia.push_back(tr);
        }
    }
    // Statements belong to the attachment, so they are freed before it is detached.
    numerar->free(&m.st);
    movimentos.escrita->free(&m.st);
    cabecalho.escrita->free(&m.st);
    a->detach(&m.st);
    // The ratio is posting time over reference time: 12 ms against 8 ms prints 1.50x. A reference
    // of zero prints 0 instead of dividing.
    const double mp = mediana(tPostagem), mr = mediana(tReferencia);
    std::printf("escrita forcada %-3s  %4d itens  %3d pares   postagem %8.3f ms   referencia %8.3f ms   razao %.2fx\n",
                forcada ? "sim" : "nao", itens, pares, mp, mr, mr > 0 ? mp / mr : 0.0);
    // Shows this result at once, even when the output is a pipe, while the next run is still
    // going.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A schema already named in the environment is kept; the built-in path is only the default.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // The embedded engine is set up before medir opens its first database.
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    const int pares = argc > 1 ? std::atoi(argv[1]) : 30;
    const int itens = argc > 2 ? std::atoi(argv[2]) : 100;
    try {
        // Two complete runs, each printing its own line.
        for (const bool forcada : {false, true})
            medir(forcada, itens, pares);
    } catch (const Firebird::FbException& e) {
        // The engine's exception carries a status vector, so its text has to be formatted through
        // the utility interface, unlike the standard exceptions handled next.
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
