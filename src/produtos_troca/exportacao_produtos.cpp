/*
 * Exports database tables to text files in an exchange folder, either whole tables the user ticked
 * or just the products and clients queued as changed within a range of days. A run opens one
 * transaction that its counts and reads share, and reports progress, messages and stop requests
 * through Acompanhamento. Rows go from a query through a layout into ArquivoSaida, which puts a
 * file in place only when it is concluded. A stop request travels as an exception to the two
 * public functions, which return it as a result; files finished before it stay. The folder last
 * asked for is remembered in one variable for the life of the process.
 */
#include "produtos_troca/exportacao_produtos.h"

#include "produtos_troca/layouts_troca.h"

#include "core/codigo_pagina.h"
#include "core/erro.h"
#include "db/conexao.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>
#include <vector>

namespace produtos_troca {

namespace {

// A static inside a function is created on first use, so it does not depend on the start-up order
// of other globals. The reference lets pastaMapeada change the value that ultimaPastaExportacao
// returns.
QString& pastaExportada() {
    static QString pasta = QStringLiteral("C:\\");
    return pasta;
}

// Thrown when the user stops the run. Unwinding destroys the open ArquivoSaida before its commit,
// which discards the temporary file. Being a type of its own, it is not confused with core::Erro,
// which goes on to the caller.
struct Interrompida {};

// One exchange file under a temporary name: it takes the file's place at
// concluir(), and is thrown away when the run stops before that.
class ArquivoSaida {
public:
    // The folder is tested before opening so that the message gives the plain reason. A failure
    // here throws out of the constructor, so an ArquivoSaida that exists has an open file.
    ArquivoSaida(const QString& pasta, const QString& nome) : caminho_(QDir(pasta).filePath(nome)), f_(caminho_) {
        // With the fallback on, QSaveFile could write straight over the existing file when it
        // cannot create a temporary one, and a stopped run would then leave it half written.
        f_.setDirectWriteFallback(false);
        if (!QFileInfo(pasta).isDir())
            falhar(QStringLiteral("a pasta não existe"));
        if (!f_.open(QIODevice::WriteOnly))
            falhar(f_.errorString());
        bytes_.reserve(1 << 20);
    }
    // Lines gather in memory as Windows-1252 bytes and go to the file once 1 << 20 bytes
    // (1,048,576) are reached. The test comes after the append, so lines are not split between
    // writes, though the buffer may pass the limit by part of a line.
    void linha(const QString& texto) {
        core::anexarWindows1252(bytes_, texto);
        bytes_ += "\r\n";
        if (bytes_.size() >= (1 << 20))
            despejar();
    }
    // The last lines are still in the buffer, so they must be written before the commit renames
    // the file. Call it once, after the last line; without it the destructor throws the output
    // away.
    void concluir() {
        despejar();
        if (!f_.commit())
            falhar(f_.errorString());
    }

private:
    // A write that takes fewer bytes than offered counts as a failure. An empty buffer writes
    // nothing, yet the file can still be committed, which is how a table without rows gives an
    // empty file.
    void despejar() {
        if (!bytes_.isEmpty() && f_.write(bytes_) != bytes_.size())
            falhar(f_.errorString());
        bytes_.clear();
    }
    // Cancelling first makes sure that the partial content can no longer be committed in place of
    // the existing file.
    [[noreturn]] void falhar(const QString& motivo) {
        f_.cancelWriting();
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(caminho_) +
                         QStringLiteral(": ") + motivo);
    }
    // Must stay declared above `f_`: members are initialised in declaration order, and `f_` is
    // built from this path.
    QString caminho_;
    QSaveFile f_;
    QByteArray bytes_;
};

// The columns come out in the order of the layout's fields, and the readers below fetch them by
// position, so that order is part of the contract. Each date keeps its own name as alias after the
// cast.
QString listaColunas(const LayoutTroca& l, const QStringList& extras = {}) {
    QStringList c;
    for (const CampoTroca& f : l.campos) {
        const QString coluna = QString::fromLatin1(f.coluna);
        // the files carry only the day: read as a date, a timestamp needs no conversion to local time per row
        c << (f.tipo == TipoColuna::Data ? QStringLiteral("cast(%1 as date) as %1").arg(coluna) : coluna);
    }
    // Added last, so the first extra column sits at position campos.size().
    c << extras;
    return c.join(QStringLiteral(", "));
}

// ColetaClientes reads exactly six values after the client columns, so its count must change along
// with this list.
const QStringList kObs = {QStringLiteral("OBS1"), QStringLiteral("OBS2"), QStringLiteral("OBS3"),
                          QStringLiteral("OBS4"), QStringLiteral("OBS5"), QStringLiteral("OBS6")};

std::vector<QVariant> valoresLinha(const db::Consulta& q, int de, int n) {
    std::vector<QVariant> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i)
        v.push_back(q.valor(de + i));
    return v;
}

// A table's rows in its layout, one line text and one row of values kept from row to row.
class LinhasTabela {
public:
    // Only a reference to the layout is kept, so the layout must outlive this object. The values
    // are sized once here and overwritten for each row.
    explicit LinhasTabela(const LayoutTroca& l) : l_(l) { valores_.resize(l.campos.size()); }
    // The query must select the layout's columns first and in order, as listaColunas does. The
    // returned reference shows the next row after the next call.
    const std::vector<QVariant>& ler(const db::Consulta& q) {
        for (size_t i = 0; i < valores_.size(); ++i)
            valores_[i] = q.valor(static_cast<int>(i));
        return valores_;
    }
    // Formats the values of the last ler(), so call that first for each row. The text is reused,
    // and the next call changes it.
    const QString& linha() {
        // Resizing to 0 keeps the memory already allocated, whereas clear() would give it up on
        // each row.
        linha_.resize(0);
        anexarLinha(linha_, l_, valores_);
        return linha_;
    }

private:
    const LayoutTroca& l_;
    std::vector<QVariant> valores_;
    QString linha_;
};

// A table name cannot be a bound parameter, so it is joined into the text. A count always returns
// one row, which is why the result of proxima() is not tested.
int contar(db::Transacao& t, const QString& tabela) {
    db::Consulta q(t, QStringLiteral("select count(*) from ") + tabela);
    q.proxima();
    return static_cast<int>(q.valor(0).toLongLong());
}

struct TextosTabela {
    QString executando, vazia, sucesso;
};

// A table's rows, code order, into its file, `total` of them (the progress
// bar's end); `rotulo` is the label column's place and `nome`, when not
// negative, the column that must not be empty.
void exportarTabela(db::Transacao& t, const Acompanhamento& a, const QString& pasta, ArquivoTroca arquivo,
                    int rotulo, int nome, int total) {
    const LayoutTroca& l = layoutTroca(arquivo);
    a.definirMaximo(total);
    a.definirPosicao(0);
    // Opened before the query, so a missing or unwritable folder is reported before a row is read.
    ArquivoSaida saida(pasta, l.nomeArquivo);
    db::Consulta q(t, QStringLiteral("select ") + listaColunas(l) + QStringLiteral(" from ") + l.tabela +
                          QStringLiteral(" order by CODIGO"));
    LinhasTabela linhas(l);
    int feitos = 0;
    while (q.proxima()) {
        const std::vector<QVariant>& v = linhas.ler(q);
        // A negative `nome` ends the test before it is used as an index. Rows skipped here do not
        // move the bar, so it may finish short of `total`, which counts them too.
        if (nome < 0 || !v[static_cast<size_t>(nome)].toString().isEmpty()) {
            saida.linha(linhas.linha());
            a.definirPosicao(++feitos);
            a.mostrarItem(v[static_cast<size_t>(rotulo)].toString());
        }
        // Asked after skipped rows as well, so a long run of them can still be stopped. Throwing
        // before concluir() leaves an existing file as it was.
        if (a.interromper())
            throw Interrompida{};
    }
    saida.concluir();
}

// Notes made only of blanks count as none, because the six texts are joined before trimming.
bool temNotas(const std::vector<QVariant>& obs) {
    QString todas;
    for (const QVariant& v : obs)
        todas += v.toString();
    return !todas.trimmed().isEmpty();
}

// Clients and their notes are collected first and written when all are read,
// the notes file only when a client has notes.
class ColetaClientes {
public:
    // The query must come from selecaoClientes: the client columns fill positions 0 to n - 1 and
    // the six notes start at n. The caller has already checked that the client has a name.
    void adicionar(const db::Consulta& q) {
        const LayoutTroca& lc = layoutTroca(ArquivoTroca::Cliente);
        const int n = static_cast<int>(lc.campos.size());
        clientes_ << montarLinha(lc, valoresLinha(q, 0, n));
        // A notes line opens with the client's first column, followed by the six notes.
        std::vector<QVariant> notas{q.valor(0)};
        const std::vector<QVariant> obs = valoresLinha(q, n, 6);
        if (temNotas(obs)) {
            notas.insert(notas.end(), obs.begin(), obs.end());
            notas_ << montarLinha(layoutTroca(ArquivoTroca::Mensagem), notas);
        }
    }
    // The inner block ends the clients file before the notes file is opened, so the two are put in
    // place one after the other.
    void gravar(const QString& pasta) {
        {
            ArquivoSaida f(pasta, layoutTroca(ArquivoTroca::Cliente).nomeArquivo);
            for (const QString& l : clientes_)
                f.linha(l);
            f.concluir();
        }
        if (!notas_.isEmpty()) {
            ArquivoSaida f(pasta, layoutTroca(ArquivoTroca::Mensagem).nomeArquivo);
            for (const QString& l : notas_)
                f.linha(l);
            f.concluir();
        }
    }

private:
    QStringList clientes_, notas_;
};

// Ends without a filter or an order, so that each caller can add its own: the whole table by code,
// or one client at a time.
QString selecaoClientes() {
    return QStringLiteral("select ") + listaColunas(layoutTroca(ArquivoTroca::Cliente), kObs) +
           QStringLiteral(" from c000007");
}

// Nothing is written until the loop ends, so stopping during the read leaves both files as they
// were. The caller sets the progress bar's end beforehand.
void exportarClientes(db::Transacao& t, const Acompanhamento& a, const QString& pasta) {
    db::Consulta q(t, selecaoClientes() + QStringLiteral(" order by CODIGO"));
    ColetaClientes coleta;
    int feitos = 0;
    while (q.proxima()) {
        if (!q.valor(1).toString().isEmpty()) {
            coleta.adicionar(q);
            a.definirPosicao(++feitos);
            a.mostrarItem(q.valor(1).toString());
        }
        if (a.interromper())
            throw Interrompida{};
    }
    coleta.gravar(pasta);
}

// Remembers the text as the user gave it and returns the mapped path for the file work. It runs
// before the export, so a folder is remembered even when the run then fails.
QString pastaMapeada(const QString& pasta) {
    pastaExportada() = pasta;
    return platform::mapearCaminho(pasta);
}

}  // namespace

// Gives the folder as it was entered, before mapping, and "C:\" until the first export of the
// process.
QString ultimaPastaExportacao() { return pastaExportada(); }

// Works through the steps in the order of the list below, counting each ticked table first. A
// failure to write a file is not caught here: it ends the run and reaches the caller, with the
// files of earlier steps already in place.
FimExecucao exportarTabelas(db::Conexao& conexao, const TabelasExportacao& tabelas, const QString& pastaTexto,
                            const Acompanhamento& a) {
    const QString pasta = pastaMapeada(pastaTexto);
    db::Transacao t(conexao);
    struct Passo {
        bool marcado;
        TextosTabela textos;
        std::function<void(int)> exportar;  // given the count of `tabela`
        QString tabela;
    };
    // The inner function runs after this one has returned, so it copies the file, label and name
    // positions. The transaction and the callbacks can be held by reference because they outlive
    // the list of steps.
    const auto simples = [&](ArquivoTroca arq, int rotulo, int nome) {
        return [&t, &a, pasta, arq, rotulo, nome](int total) { exportarTabela(t, a, pasta, arq, rotulo, nome, total); };
    };
    const std::vector<Passo> passos = {
        {tabelas.produtos,
         {QStringLiteral("Aguarde... Exportando Produtos..."), QStringLiteral("Não foi encontrado nenhum registro!"),
          QStringLiteral("Produtos Exportados com Sucesso!")},
         simples(ArquivoTroca::Produto, 2, 2), QStringLiteral("c000025")},
        {tabelas.clientes,
         {QStringLiteral("Aguarde... Exportando Clientes..."), QStringLiteral("Não foi encontrado nenhum registro!"),
          QStringLiteral("Clientes Exportados com Sucesso!")},
         [&](int total) {
             a.definirMaximo(total);
             a.definirPosicao(0);
             exportarClientes(t, a, pasta);
         },
         QStringLiteral("c000007")},
        {tabelas.seriais,
         {QStringLiteral("Aguarde... Exportando Seriais..."),
          QStringLiteral("Não foi encontrado nenhum registro de Seriais!"),
          QStringLiteral("Seriais Exportados com Sucesso!")},
         simples(ArquivoTroca::Serial, 2, -1), QStringLiteral("c000022")},
        {tabelas.grade,
         {QStringLiteral("Aguarde... Exportando grade de produtos..."),
          QStringLiteral("Não foi encontrado nenhum registro de grade dos produtos!"),
          QStringLiteral("Grade de Produtos Exportados com Sucesso!")},
         simples(ArquivoTroca::ProdutoGrade, 2, -1), QStringLiteral("c000021")},
        {tabelas.grupos,
         {QStringLiteral("Aguarde... Exportando Grupos..."),
          QStringLiteral("Não foi encontrado nenhum registro de grupo!"),
          QStringLiteral("Grupos Exportados com Sucesso!")},
         simples(ArquivoTroca::Grupo, 1, -1), QStringLiteral("c000017")},
        {tabelas.subgrupos,
         {QStringLiteral("Aguarde... Exportando Subgrupos..."),
          QStringLiteral("Não foi encontrado nenhum registro de subgrupo!"),
          QStringLiteral("Subgrupos/grades Exportados com Sucesso!")},
         [&](int total) {
             // `total` counts subgroups only, so the grids need a count of their own. With no
             // subgroups the whole step is skipped and neither file is written.
             exportarTabela(t, a, pasta, ArquivoTroca::Subgrupo, 2, -1, total);
             // the grids of the subgroups follow, an empty table giving an empty file
             exportarTabela(t, a, pasta, ArquivoTroca::GradeSubgrupo, 2, -1, contar(t, QStringLiteral("c000020")));
         },
         QStringLiteral("c000018")},
        {tabelas.codigoBarras,
         {QStringLiteral("Aguarde... Exportando Código de Barras..."),
          QStringLiteral("Não foi encontrado nenhum registro de Código de Barras!"),
          QStringLiteral("Código de Barras Exportados com Sucesso!")},
         simples(ArquivoTroca::CodigoBarras, 2, -1), QStringLiteral("c000055")},
        {tabelas.marcas,
         {QStringLiteral("Aguarde... Exportando Marcas..."),
          QStringLiteral("Não foi encontrado nenhum registro de Marca!"),
          QStringLiteral("Marcas Exportadas com Sucesso!")},
         simples(ArquivoTroca::Marca, 1, -1), QStringLiteral("c000019")},
        {tabelas.fornecedores,
         {QStringLiteral("Aguarde... Exportando Fornecedores..."),
          QStringLiteral("Não foi encontrado nenhum registro de Fornecedor!"),
          QStringLiteral("Fornecedores Exportados com Sucesso!")},
         simples(ArquivoTroca::Fornecedor, 1, -1), QStringLiteral("c000009")},
    };
    try {
        for (const Passo& p : passos) {
            if (!p.marcado)
                continue;
            a.mostrarStatus(p.textos.executando);
            const int total = contar(t, p.tabela);
            // An empty table gives a message and no file, so one already in the folder is left
            // alone, and the run goes on to the next step.
            if (total == 0) {
                a.avisar(p.textos.vazia);
                continue;
            }
            p.exportar(total);
            a.mostrarStatus(p.textos.sucesso);
        }
    } catch (const Interrompida&) {
        // Returns without resetting the label or the bar.
        return FimExecucao::Interrompida;
    }
    a.mostrarItem({});
    a.definirPosicao(0);
    a.mostrarStatus(kOperacaoConcluida);
    return FimExecucao::Concluida;
}

// Exports products first and then clients, each set taken from the change queue. Stopping during
// the clients leaves the products file already in place.
FimExecucao exportarPeriodo(db::Conexao& conexao, const QDate& de, const QDate& ate, const QString& pastaTexto,
                            const Acompanhamento& a) {
    const QString pasta = pastaMapeada(pastaTexto);
    db::Transacao t(conexao);
    // whole days: a change queued late on the final day is in, whatever its time
    const auto codigos = [&](int tipo) {
        // `distinct` makes a record queued several times come out once. With both dates on the
        // 10th, the range runs from the 10th at 00:00 up to, but not including, the 11th at 00:00.
        db::Consulta q(t, QStringLiteral("select distinct CODREGISTRO from c000058 where TIPOREGISTRO = :T and "
                                         "DATA >= :DE and DATA < :ATE order by CODREGISTRO"));
        q.param(QStringLiteral("T"), tipo);
        q.param(QStringLiteral("DE"), QDateTime(de, QTime(0, 0)));
        q.param(QStringLiteral("ATE"), QDateTime(ate.addDays(1), QTime(0, 0)));
        QStringList r;
        while (q.proxima())
            r << q.valor(0).toString();
        return r;
    };
    try {
        a.mostrarStatus(QStringLiteral("Aguarde... Exportando Produtos..."));
        const QStringList produtos = codigos(1);
        a.definirMaximo(static_cast<int>(produtos.size()));
        a.definirPosicao(0);
        if (produtos.isEmpty()) {
            a.avisar(QStringLiteral("Não foi encontrado nenhum registro de Produtos!"));
        } else {
            const LayoutTroca& l = layoutTroca(ArquivoTroca::Produto);
            ArquivoSaida saida(pasta, l.nomeArquivo);
            db::Consulta q(t, QStringLiteral("select ") + listaColunas(l) +
                                  QStringLiteral(" from c000025 where CODIGO = :C"));
            LinhasTabela linhas(l);
            int feitos = 0;
            for (const QString& c : produtos) {
                // The same query serves each code, so the cursor of the previous one is closed
                // before a new value is bound.
                q.fechar();
                q.param(QStringLiteral("C"), c);
                // A queued code may have no product any more, or one without a name; it is passed
                // over and, unlike in the clients' loop, does not move the bar.
                if (q.proxima() && !q.valor(2).toString().isEmpty()) {
                    linhas.ler(q);
                    saida.linha(linhas.linha());
                    a.definirPosicao(++feitos);
                    a.mostrarItem(q.valor(2).toString());
                }
                if (a.interromper())
                    throw Interrompida{};
            }
            saida.concluir();
            a.mostrarStatus(QStringLiteral("Produtos Exportados com Sucesso!"));
        }
        // Clears the products' label and bar before the clients begin, whether or not there were
        // products.
        a.mostrarItem({});
        a.definirPosicao(0);

        const QStringList clientes = codigos(4);
        a.definirMaximo(static_cast<int>(clientes.size()));
        if (clientes.isEmpty()) {
            a.avisar(QStringLiteral("Não foi encontrado nenhum registro de Clientes!"));
        } else {
            a.mostrarStatus(QStringLiteral("Aguarde... Exportando Clientes..."));
            db::Consulta q(t, selecaoClientes() + QStringLiteral(" where CODIGO = :C"));
            ColetaClientes coleta;
            int feitos = 0;
            for (const QString& c : clientes) {
                q.fechar();
                q.param(QStringLiteral("C"), c);
                if (q.proxima() && !q.valor(1).toString().isEmpty()) {
                    coleta.adicionar(q);
                    a.mostrarItem(q.valor(1).toString());
                }
                a.definirPosicao(++feitos);  // once per entry, found or not
                if (a.interromper())
                    throw Interrompida{};
            }
            // Reached only when every queued client has been handled, so a stop in the loop writes
            // neither the clients nor the notes file.
            coleta.gravar(pasta);
            a.mostrarStatus(QStringLiteral("Clientes Exportados com Sucesso!"));
        }
    } catch (const Interrompida&) {
        return FimExecucao::Interrompida;
    }
    a.mostrarItem({});
    a.definirPosicao(0);
    a.mostrarStatus(kOperacaoConcluida);
    return FimExecucao::Concluida;
}

}  // namespace produtos_troca
