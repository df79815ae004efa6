// The whole Sintegra run ("Gerar": the repairs, the work tables, registers 10
// to 90 and the file put in place) for a month of 10,000 output invoices with
// 50,000 items, 2,000 purchases with 20,000 items, two fiscal printers over
// the month's days with 20,000 coupon items and their daily summaries, and
// 3,000 products. Against the raw reference: the source rows the run reads
// (invoices with their items, purchases with theirs, the coupon items and the
// summaries) fetched straight through Firebird's own interface, and the rows
// the run writes (the work tables emptied and filled again, the run's control
// row) written through statements prepared once, in one transaction, with the
// same file put in place. The two alternate pair by pair (the order swapped
// every pair) and must write the same rows by the engine's own counts; the
// medians, their ratio and the 5 s budget are printed, with the database's
// forced writes on and off.
//
//   bench_sintegra_geracao [pairs=3]
#include "db/interno.h"
#include "motor_direto.h"
#include "sped/geracao_sintegra.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// One pass over these is the reading half of the reference. The date bounds are half-open because
// the seeded rows carry a time: an invoice of 2024-02-29 10:00 is still below '2024-03-01', while
// a bound of <= '2024-02-29' would lose it. The month must stay the one given in opcoes.
const char* const kConsultas[] = {
    "select n.*, i.* from c000061 n join c000062 i on i.CODNOTA = n.CODIGO join c000025 p on p.CODIGO = i.CODPRODUTO "
    "where n.DATA >= '2024-02-01' and n.DATA < '2024-03-01' and n.CODFILIAL = '000001'",
    "select n.*, i.*, p.PRODUTO from c000088 i join c000087 n on n.CODIGO = i.CODNOTA join c000025 p on "
    "p.CODIGO = i.CODPRODUTO where n.DATA_LANCAMENTO >= '2024-02-01' and n.DATA_LANCAMENTO < '2024-03-01'",
    "select * from c000032 where DATA >= '2024-02-01' and DATA < '2024-03-01' and CUPOM_MODELO = '2D'",
    "select * from sintegra_reg60 where data_emissao >= '2024-02-01' and data_emissao < '2024-03-01'"};

// The rows the run wrote, written again: each table the run emptied emptied
// again, each table it filled filled with the rows it left, read once in the
// engine's message layout; the control row rewritten; the file's bytes put in
// place as the run puts them.
struct Escrita {
    // What it takes to write one table again. apagar is null when the run deleted nothing from it;
    // inserir and meta are null, and linhas empty, when it inserted nothing, so escrever can go
    // through every entry the same way.
    struct Tabela {
        std::string nome;
        IStatement* apagar = nullptr;
        IStatement* inserir = nullptr;
        IMessageMetadata* meta = nullptr;
        // Each element is one whole row message in the layout of meta, so it goes back to the
        // engine as insert input with no field converted.
        std::vector<std::vector<unsigned char>> linhas;
    };
    // The status and the attachment are borrowed from the caller; only the statements and the
    // metadata in tabelas are this object's to give back.
    ThrowStatusWrapper& st;
    IAttachment* a;
    std::vector<Tabela> tabelas;
    IStatement* controle = nullptr;
    QByteArray arquivo;
    QString caminho;

    // Must be built just after a complete run, since it takes the rows and the file as that run
    // left them. In escritas each array holds inserted, updated and deleted counts, in that order.
    Escrita(ThrowStatusWrapper& s, IAttachment* anexo, const std::map<std::string, std::array<long long, 3>>& escritas,
            const QString& feito, const QString& destino)
        : st(s), a(anexo), caminho(destino) {
        QFile f(feito);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the run left no file");
        // The bytes are held in memory so that the timed escrever pays for writing the file and
        // not for reading it.
        arquivo = f.readAll();
        // Read committed with record versions sees what the program's connection has committed.
        // With nowait, a row still held by another transaction raises an error at once instead of
        // stalling the benchmark.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
        for (const auto& [nome, x] : escritas) {
            // The control row is the one table where an update is expected. It would trip the
            // check below, so it is left to the fixed statement in controle.
            if (nome == "SINTEGRA_CONTROLE")
                continue;
            // Rows can be read back and inserted again, but an update count does not tell which
            // rows changed or how, so such a table stops the benchmark instead of being left out
            // of the comparison.
            if (x[1] != 0)
                throw std::runtime_error("the run updated rows of " + nome + ": the reference does not write them");
            Tabela tb;
            tb.nome = nome;
            // The delete has no condition, which matches the run only where it empties the whole
            // table. Anything else shows up as a different count in medir.
            if (x[2] > 0) {
                const std::string sql = "delete from " + nome;
                tb.apagar = a->prepare(&st, t, 0, sql.c_str(), SQL_DIALECT_V6, 0);
            }
            // What the table holds now is taken as what the run inserted. This is right for a
            // table emptied and then filled; older rows left in it would raise the reference's
            // insert count and fail the comparison.
            if (x[0] > 0) {
                const std::string sql = "select * from " + nome;
                // Prefetching brings the column descriptions back with the prepare, ready for
                // getOutputMetadata.
                IStatement* s =
                    a->prepare(&st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
                // The same layout serves the cursor here and the insert later, so the reference is
                // kept until the destructor.
                tb.meta = s->getOutputMetadata(&st);
                IResultSet* rs = s->openCursor(&st, t, nullptr, nullptr, tb.meta, 0);
                // fetchNext overwrites this one buffer with every row; push_back stores a copy of
                // it.
                std::vector<unsigned char> buf(tb.meta->getMessageLength(&st));
                while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK)
                    tb.linhas.push_back(buf);
                // A successful close also releases the cursor, so no release call follows.
                rs->close(&st);
                s->free(&st);
                std::string colunas, marcas;
                // Names and markers are built in the order of the fetched message, so parameter i
                // of the insert takes field i of the row. Three columns A, B and C give "A, B, C"
                // and "?, ?, ?".
                for (unsigned i = 0; i < tb.meta->getCount(&st); ++i) {
                    colunas += (i ? ", " : "") + std::string(tb.meta->getField(&st, i));
                    marcas += i ? ", ?" : "?";
                }
                const std::string ins = "insert into " + nome + " (" + colunas + ") values (" + marcas + ")";
                tb.inserir = a->prepare(&st, t, 0, ins.c_str(), SQL_DIALECT_V6, 0);
            }
            tabelas.push_back(std::move(tb));
        }
        // Stands for the run's own update of its control row. The comparison in medir checks that
        // it touches as many rows as the run did.
        controle = a->prepare(&st, t, 0, "update SINTEGRA_CONTROLE set INICIO = current_timestamp where CODIGO = 1",
                              SQL_DIALECT_V6, 0);
        // Prepared statements belong to the attachment and outlive this transaction, which is why
        // escrever can execute them in transactions of its own.
        t->commit(&st);
    }
    ~Escrita() {
        try {
            for (Tabela& tb : tabelas) {
                if (tb.apagar)
                    tb.apagar->free(&st);
                if (tb.inserir) {
                    tb.inserir->free(&st);
                    tb.meta->release();
                }
            }
            controle->free(&st);
        } catch (const FbException&) {
        }
    }

    // Can be called any number of times: each call empties the tables and puts the same rows back,
    // so every round does equal work. A table's delete has to come before its inserts, or it would
    // remove the rows just written.
    void escrever() {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
        controle->execute(&st, t, nullptr, nullptr, nullptr, nullptr);
        for (Tabela& tb : tabelas) {
            if (tb.apagar)
                tb.apagar->execute(&st, t, nullptr, nullptr, nullptr, nullptr);
            // The layout is passed with each row because the statement was prepared without it.
            // Where inserir is null, linhas is empty and the loop body is not reached.
            for (std::vector<unsigned char>& l : tb.linhas)
                tb.inserir->execute(&st, t, tb.meta, l.data(), nullptr, nullptr);
        }
        t->commit(&st);
        // QSaveFile writes to a temporary file and replaces the target on commit, so a short or
        // failed write leaves the previous file as it was.
        QSaveFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(arquivo) != arquivo.size() || !f.commit())
            throw std::runtime_error("the reference's file could not be written");
    }
};

// The counts by table name, the engine's own tables left out.
std::map<std::string, std::array<long long, 3>> porNome(IAttachment* a, ThrowStatusWrapper& st,
                                                        const bench::Contagens& c) {
    // The counts are keyed by relation id. Names are needed to build the SQL in Escrita, to
    // recognise the control table and to print differences.
    std::map<int, std::string> nomes;
    bench::lerTudo(a, st, "select RDB$RELATION_ID, trim(RDB$RELATION_NAME) from RDB$RELATIONS",
                   [&](const unsigned char* m, IMessageMetadata* meta) {
                       // The id column is a SMALLINT, two bytes in the message. It is copied out
                       // with memcpy because the buffer is plain bytes with no type of its own.
                       short id;
                       std::memcpy(&id, m + meta->getOffset(&st, 0), sizeof id);
                       // trim yields a VARCHAR, sent as a two-byte length followed by the text:
                       // C000061 comes as 7 and then seven characters. Without trim the names
                       // would carry padding blanks and match nothing.
                       std::uint16_t n;
                       std::memcpy(&n, m + meta->getOffset(&st, 1), 2);
                       nomes[id] = std::string(reinterpret_cast<const char*>(m + meta->getOffset(&st, 1) + 2), n);
                   });
    std::map<std::string, std::array<long long, 3>> r;
    for (const auto& [id, x] : c)
        if (nomes[id].rfind("RDB$", 0) != 0)  // the engine's own (a page added to a table)
            r[nomes[id]] = x;
    return r;
}

// Sorts its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values: 10, 20, 30, 40 gives 30. The list must not be empty, which main ensures by asking
// for at least one pair.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every value is computed from the loop counters, with nothing random, so the databases with
// forced writes on and off hold the same rows.
void preencher(db::Conexao& c) {
    // Wraps a loop body into one server-side block and commits it, so rows are not sent one by
    // one. i starts at 0 but j has no value, so a body with an inner loop must set j first.
    const auto bloco = [&](const QString& corpo) {
        c.executar(QStringLiteral("execute block as declare i integer = 0; declare j integer; begin ") + corpo +
                   QStringLiteral(" end"));
        c.confirmar();
    };
    // An update, not an insert: it relies on company '000001' being in the new database already.
    // The same code is the CODFILIAL of the invoices and the argument of btgerarClick.
    c.executar(QStringLiteral("update c000004 set FILIAL = 'LOJA', CNPJ = '11.222.333/0001-81', IE = '110042490114', "
                              "CIDADE = 'CAMPINAS', UF = 'SP', CEP = '13010-000', ENDERECO = 'RUA A', NUMERO = '1', "
                              "BAIRRO = 'CENTRO', ECF = 'S', CONTRIBUINTE_IPI = 'S', SUBSTITUTO_TRIBUTARIO = 'S' "
                              "where CODIGO = '000001'"));
    // The values in SINTEGRA, '55' and '02', are the two that the invoices below carry in
    // MODELO_NF.
    c.executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')"));
    c.executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000002', 'NFC', '02')"));
    // Codes run from 000000 to 002999, exactly the range of the mod(..., 3000) in the item rows,
    // so every item finds its product in the joins.
    bloco(QStringLiteral(
        "while (i < 3000) do begin insert into c000025 (CODIGO, PRODUTO, UNIDADE, CST, ALIQUOTA, "
        "CLASSIFICACAO_FISCAL) values (lpad(:i, 6, '0'), 'PRODUTO ' || :i, 'UN', '000', 18, '10063021'); "
        "i = i + 1; end"));
    // Customers and suppliers get codes 000000 to 000499, matching the mod(:i, 500) used by the
    // invoices and the purchases.
    bloco(QStringLiteral(
        "while (i < 500) do begin insert into c000007 (CODIGO, NOME, TIPO, CPF, RG, UF) values (lpad(:i, 6, '0'), "
        "'CLIENTE ' || :i, 2, '11.444.777/0001-61', '110042490114', 'SP'); "
        "insert into c000009 (CODIGO, NOME, TIPO, CNPJ, IE, UF) values (lpad(:i, 6, '0'), 'FORNECEDOR ' || :i, 2, "
        "'11.222.333/0001-81', '110.042.490.114', 'SP'); i = i + 1; end"));
    // 10,000 invoices of five items, one in ten a consumer invoice
    bloco(QStringLiteral(
        "while (i < 10000) do begin insert into c000061 (CODIGO, NUMERO, DATA, MODELO_NF, MOVIMENTO, CODCLIENTE, "
        "CODFILIAL, SERIE_NF, FRETE_CONTA, VALOR_PRODUTOS, DESCONTO, FRETE, SEGURO, OUTRAS_DESPESAS, TOTAL_NOTA, "
        "SITUACAO) values (lpad(:i, 6, '0'), lpad(:i, 6, '0'), dateadd(mod(:i, 29) day to timestamp "
        "'2024-02-01 10:00'), iif(mod(:i, 10) = 0, '02', '55'), 'S', lpad(mod(:i, 500), 6, '0'), '000001', '1', 1, "
        "250, 0, 0, 0, 0, 250, 1); j = 0; "
        "while (j < 5) do begin insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, "
        "TOTAL, ICMS, BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST, BASE_SUB, ICMS_SUB, ISENTO, OUTRAS) values "
        "(lpad(:i * 5 + :j, 8, '0'), lpad(:i, 6, '0'), :j + 1, lpad(mod(:i * 5 + :j, 3000), 6, '0'), "
        "iif(mod(:j, 2) = 0, '5102', '5405'), 50, 0, 50, 18, 50, 9, 0, 0, 1, iif(mod(:j, 2) = 0, '000', '060'), 0, 0, "
        "0, 0); j = j + 1; end i = i + 1; end"));
    // 2,000 purchases of ten items
    bloco(QStringLiteral(
        "while (i < 2000) do begin insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, "
        "MODELO, SERIE, CFOP, DATA_LANCAMENTO, ITEM_FRETE_VALOR, ITEM_FRETE_ALIQUOTA, ITEM_FRETE_BASE, "
        "ITEM_FRETE_ICMS, ITEM_OUTRAS_VALOR, TRANSP_FRETE) values (lpad(:i, 10, '0'), lpad(:i, 8, '0'), '000001', "
        "lpad(mod(:i, 500), 6, '0'), '55', '1', '1102', dateadd(mod(:i, 29) day to timestamp '2024-02-01 10:00'), "
        "20, 18, 20, 3.6, 5, '1'); j = 0; "
        "while (j < 10) do begin insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, SUBTOTAL, "
        "TOTAL, DESCONTO, FRETE, ICMS_ALIQUOTA, ICMS_BASE, ICMS_VALOR, IPI_ALIQUOTA, IPI_BASE, IPI_VALOR) values "
        "(lpad(:i * 10 + :j, 10, '0'), lpad(:i, 10, '0'), lpad(:j + 1, 3, '0'), lpad(mod(:i * 10 + :j, 3000), 6, '0'), "
        "iif(mod(:j, 3) = 0, '1403', '1102'), iif(mod(:j, 3) = 0, '060', '000'), 2, 50, 50, 1, 2, 18, 50, 9, 5, 50, "
        "2.5); j = j + 1; end i = i + 1; end"));
    // two printers, each day's summary and 20,000 coupon items of three items a coupon
    bloco(QStringLiteral(
        "while (i < 58) do begin insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, "
        "nro_ordem_eqp, modelo_doc, nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, "
        "valor_venda_bruta, valor_total_geral, cancelamento, aliquota01, base01) values (:i + 1, "
        "dateadd(:i / 2 day to date '2024-02-01'), iif(mod(:i, 2) = 0, 'BE01', 'BE02'), mod(:i, 2) + 1, '2D', 1, "
        "400, :i / 2 + 1, 0, 5000, 100000, 3, 18, 4997); i = i + 1; end"));
    // The divisions are integer ones. Rows 0, 2 and 4 are items 1, 2 and 3 of coupon 000001 on
    // BE01, rows 1, 3 and 5 the same on BE02, and row 6 starts coupon 000002. mod 29 keeps each
    // date within February 2024.
    bloco(QStringLiteral(
        "while (i < 20000) do begin insert into c000032 (CODIGO, CODPRODUTO, DATA, MOVIMENTO, QTDE, TOTAL, "
        "BASE_CALCULO, ALIQUOTA, CST, ECF_SERIE, ECF_CAIXA, CUPOM_NUMERO, CUPOM_ITEM, CUPOM_MODELO) values "
        "('C' || :i, lpad(mod(:i * 7, 3000), 6, '0'), dateadd(mod(:i / 2, 29) day to timestamp '2024-02-01 09:00'), "
        "2, 1, 14.5, 14.5, 18, '000', iif(mod(:i, 2) = 0, 'BE01', 'BE02'), iif(mod(:i, 2) = 0, '001', '002'), "
        "lpad(:i / 6 + 1, 6, '0'), lpad(mod(:i / 2, 3) + 1, 3, '0'), '2D'); i = i + 1; end"));
}

// Builds a fresh database, lets the program run twice untimed, then times the pairs. The result
// tells whether both sides did the same complete work; the budget is only printed and does not
// affect it.
bool medir(bool forcada, int pares) {
    teste::BancoTeste banco;
    // Set before the program's connection is opened, so the filling and every run happen under the
    // same setting.
    bench::definirEscritaForcada(banco.parametros(), forcada);
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    preencher(conexao);
    teste::RoteiroInstalado dialogos;
    const QString arquivo = banco.pasta() + QStringLiteral("/sintegra.txt");
    // OMBRISA_BENCH_LOG=1 prints each log line with the time since the run started
    const bool mostrarLog = qEnvironmentVariableIsSet("OMBRISA_BENCH_LOG");
    Relogio::time_point inicioRun = Relogio::now(), inicioArquivo = inicioRun;
    sped::GeracaoSintegra run(conexao, [&](const QString& t, sped::CorLog) {
        // This log line marks where the second figure starts. If its wording changed,
        // inicioArquivo would keep its first value and that figure would count from before the
        // runs.
        if (t.startsWith(QStringLiteral("Geração de arquivo magnético do Sintegra iniciada")))
            inicioArquivo = Relogio::now();
        // The printing takes place inside the timed span, so times measured with the log on
        // include it.
        if (mostrarLog)
            std::printf("%8.0f ms  %s\n", std::chrono::duration<double, std::milli>(Relogio::now() - inicioRun).count(),
                        qPrintable(t.left(100)));
    });
    sped::OpcoesSintegra opcoes;
    opcoes.empresa = sped::lerEmpresasSintegra(conexao).front();
    // The same month as in kConsultas and in the seeded rows; the three have to change together.
    opcoes.dataInicial = QStringLiteral("01/02/2024");
    opcoes.dataFinal = QStringLiteral("29/02/2024");
    opcoes.caminho = arquivo;

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    // The reference gets an attachment of its own, so its counts stay apart from the program's.
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    // Borrowed from conexao for reading the counts, and not detached here.
    IAttachment* programa = conexao.impl().att;
    bool concluiu = true;
    auto gerar = [&] {
        inicioRun = Relogio::now();
        // The run stands on the left of && so that it is carried out even after an earlier one
        // failed. With concluiu first, the call would be skipped and later pairs would time
        // nothing.
        concluiu = run.btgerarClick(opcoes, QStringLiteral("000001")) == sped::FimGeracao::Concluida && concluiu;
    };
    // a first run, not timed: the rows and the file the reference writes
    gerar();
    // Counting starts after one full run, so the expected counts come from a run that finds the
    // work tables as an earlier run left them, which is how every timed run finds them.
    const bench::Contagens antesDaPrimeira = bench::contagens(programa, st);
    gerar();
    const auto escritas = porNome(a, st, bench::diferenca(bench::contagens(programa, st), antesDaPrimeira));
    const QString arquivoReferencia = banco.pasta() + QStringLiteral("/sintegra_referencia.txt");
    // Reads the tables and the file as the second run left them, so nothing may write to them in
    // between.
    Escrita escrita(st, a, escritas, arquivo, arquivoReferencia);

    size_t linhasReferencia = 0;
    auto cru = [&] {
        // Reset on each call, so the printed number is the rows of one pass and not the sum over
        // the pairs.
        linhasReferencia = 0;
        for (const char* sql : kConsultas)
            linhasReferencia += bench::lerTudo(a, st, sql, [](const unsigned char*, IMessageMetadata*) {});
        escrita.escrever();
    };
    bool iguais = true;
    std::vector<double> tempos[2], arquivoTempos;
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // With k = 0 the program goes first, with k = 1 the reference does, and so on, so
            // neither side always gains from caches the other has just warmed.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            IAttachment* anexo = doPrograma ? programa : a;
            // Read before the clock starts, and read again after it stops, so the counting is not
            // part of either time.
            const bench::Contagens antes = bench::contagens(anexo, st);
            const auto inicio = Relogio::now();
            if (doPrograma)
                gerar();
            else
                cru();
            tempos[doPrograma ? 0 : 1].push_back(
                std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
            if (doPrograma)  // the registers and the file, after the repairs and the work tables
                arquivoTempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicioArquivo).count());
            const auto feitas = porNome(a, st, bench::diferenca(bench::contagens(anexo, st), antes));
            // Only the first difference is printed, but iguais stays false and fails the whole
            // measurement.
            if (feitas != escritas && iguais) {
                iguais = false;
                std::string esperadas;
                for (const auto& [nome, x] : escritas)
                    esperadas += "  " + nome + ": " + std::to_string(x[0]) + " inserted, " + std::to_string(x[1]) +
                                 " updated, " + std::to_string(x[2]) + " deleted\n";
                std::fprintf(stderr, "the %s wrote other rows than the first run:\n%sthe first run:\n%s",
                             doPrograma ? "run" : "reference",
                             bench::descrever(a, st, bench::diferenca(bench::contagens(anexo, st), antes)).c_str(),
                             esperadas.c_str());
            }
        }
    }
    {
        // Compares the bytes each side left last. A file that cannot be opened counts as a
        // difference.
        QFile f1(arquivo), f2(arquivoReferencia);
        if (!f1.open(QIODevice::ReadOnly) || !f2.open(QIODevice::ReadOnly) || f1.readAll() != f2.readAll()) {
            iguais = false;
            std::fprintf(stderr, "the reference's file differs from the run's\n");
        }
    }
    a->detach(&st);
    provedor->release();
    st.dispose();
    qsizetype linhas = 0;
    {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly))
            linhas = f.readAll().count('\n');
    }
    const double mp = mediana(tempos[0]), mr = mediana(tempos[1]);
    std::printf("geração do Sintegra, escrita forçada %s (%lld linhas no arquivo, %d aceitas, %d recusadas; referência "
                "%zu linhas lidas), %d pares: programa %.0f ms (dos quais registros e arquivo %.0f ms), referência %.0f ms, "
                "razão %.2f; limite 5000 ms: %s\n",
                forcada ? "ligada" : "desligada", static_cast<long long>(linhas), run.totalAceitos(),
                run.totalRecusados(), linhasReferencia, pares, mp, mediana(arquivoTempos), mr, mp / mr,
                mp <= 5000 ? "dentro" : "ACIMA");
    // A run that refused records or raised a dialog did other work than the reference, so its
    // times would not be comparable and the measurement fails.
    return concluiu && iguais && run.totalRecusados() == 0 && dialogos->chamadas.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // A schema given in the environment wins; the path from the build is only the default. It has
    // to be set before medir creates its first database.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 and is raised to 1, so mediana does not get an empty list.
    // Without an argument three pairs are run.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try {
        // Both results are stored before they are combined, so the second setting is measured even
        // when the first one failed.
        const bool ligada = medir(true, pares);
        const bool desligada = medir(false, pares);
        return ligada && desligada ? 0 : 1;
    } catch (const FbException& e) {
        // The engine's errors carry a status and not a ready message; formatStatus turns it into
        // text, cut to the buffer.
        char texto[512];
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
