/*
 * Loads exchange files into the database: each ticked step reads a file and turns its lines into
 * updates by code, with an insert where no row was hit (client notes only update); the quantity
 * file becomes stock movements instead. importarArquivos sets aside the steps whose file is
 * missing, runs the others through one Execucao inside a single core::postar, and deletes files
 * only after that returns. The steps share one ResultadoImportacao, where failed lines gather
 * while the rest go on. A stop request travels as an Interrompida exception from the line loops up
 * to importarArquivos.
 */
#include "produtos_troca/importacao_produtos.h"

#include "produtos_troca/layouts_troca.h"

#include "core/codigo_pagina.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "db/conexao.h"
#include "platform/caminhos.h"
#include "produtos/movimento_estoque.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>

namespace produtos_troca {

namespace {

// Thrown when the screen asks to stop. It carries nothing and is neither a field error nor a
// db::Erro, so the handlers that pass over a bad line cannot swallow it.
struct Interrompida {};

// GradesSubgrupo and Subgrupos are two steps with two files under one option, `subgrupos`.
// Quantidades is the odd one: its file is chosen by its own path and has no layout of fixed
// positions here.
enum class Passo { Produtos, Clientes, Seriais, Grades, GradesSubgrupo, Quantidades, Marcas, Grupos, Subgrupos,
                   Fornecedores };

// What one step needs besides its code: its file and its texts, kept as UTF-8 and turned into
// QString where they are shown. `ausente` is empty for Quantidades, because that step is left out
// of the missing-file check.
struct TextosPasso {
    Passo passo;
    ArquivoTroca arquivo;
    const char* ausente;
    const char* executando;
    const char* palavra;  // litem's word before positions 20-79 of the line
    const char* sucesso;
};

// The run's fixed order.
const TextosPasso kPassos[] = {
    {Passo::Produtos, ArquivoTroca::Produto,
     "Arquivo \"cp_produto.txt\" para atualização de produtos não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Produtos...", "Atualizando Preço ", "Produtos atualizados com Sucesso!"},
    {Passo::Clientes, ArquivoTroca::Cliente,
     "Arquivo \"cp_cliente.txt\" para atualização de clientes não foi encontrato! Favor verificar!",
     "Aguarde... Atualizando Clientes...", "Atualizando ", "Clientes atualizados com Sucesso!"},
    {Passo::Seriais, ArquivoTroca::Serial,
     "Arquivo \"cp_serial.txt\" para atualização de seriais de produtos não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Seriais de Produtos...", "Atualizando Seriais ",
     "Seriais de Produtos atualizados com Sucesso!"},
    {Passo::Grades, ArquivoTroca::ProdutoGrade,
     "Arquivo \"cp_prodgrade.txt\" para atualização de grades de produtos não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Grades de Produtos...", "Atualizando Grades ",
     "Grades de Produtos atualizados com Sucesso!"},
    {Passo::GradesSubgrupo, ArquivoTroca::GradeSubgrupo,
     "Arquivo \"cp_gradesgrupo.txt\" para atualização de grades de subgrupos não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Grades de Subgrupos...", "Atualizando Grades ",
     "Grades de Subgrupos atualizados com Sucesso!"},
    {Passo::Quantidades, ArquivoTroca::CodigoBarras, "", "Aguarde... Atualizando Código de Barras...",
     "Atualizando C.Barras  ", "Código de Barras atualizados com Sucesso!"},
    {Passo::Marcas, ArquivoTroca::Marca,
     "Arquivo \"cp_marca.txt\" para atualização de marcas/laboratórios não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Marcas/Laboratórios...", "Atualizando Marcas ",
     "Marcas/Laboratório atualizados com Sucesso!"},
    {Passo::Grupos, ArquivoTroca::Grupo,
     "Arquivo \"cp_grupo.txt\" para atualização de grupos de produtos não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Grupos de Produtos...", "Atualizando Grupo", "Grupos de Produtos atualizados com Sucesso!"},
    {Passo::Subgrupos, ArquivoTroca::Subgrupo,
     "Arquivo \"cp_subgrupo.txt\" para atualização de Sub-grupos de produtos não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Sub-Grupos de Produtos...", "Atualizando Sub-Grupo",
     "Sub-Grupos de Produtos atualizados com Sucesso!"},
    {Passo::Fornecedores, ArquivoTroca::Fornecedor,
     "Arquivo \"cp_fornecedor.txt\" para atualização de fornecedores não foi encontrado! Favor verificar!",
     "Aguarde... Atualizando Fornecedores...", "Atualizando Fornecedor ", "Fornecedores atualizados com Sucesso!"},
};

// The single place that ties a step to its option; the missing-file list and the run both ask
// here, so they agree on which steps are on.
bool marcado(const OpcoesImportacao& o, Passo p) {
    switch (p) {
    case Passo::Produtos: return o.produtos;
    case Passo::Clientes: return o.clientes;
    case Passo::Seriais: return o.seriais;
    case Passo::Grades: return o.grades;
    case Passo::GradesSubgrupo: return o.subgrupos;
    case Passo::Quantidades: return o.codigoBarras;
    case Passo::Marcas: return o.marcas;
    case Passo::Grupos: return o.grupos;
    case Passo::Subgrupos: return o.subgrupos;
    case Passo::Fornecedores: return o.fornecedores;
    }
    return false;
}

// The step ended: its option is cleared ("Subgrupos/Grade" only by the
// subgroups, "Código de Barras" never).
void desmarcar(OpcoesImportacao& o, Passo p) {
    switch (p) {
    case Passo::Produtos: o.produtos = false; break;
    case Passo::Clientes: o.clientes = false; break;
    case Passo::Seriais: o.seriais = false; break;
    case Passo::Grades: o.grades = false; break;
    case Passo::Marcas: o.marcas = false; break;
    case Passo::Grupos: o.grupos = false; break;
    case Passo::Subgrupos: o.subgrupos = false; break;
    case Passo::Fornecedores: o.fornecedores = false; break;
    // A missing grade file therefore does not untick the option it shares with the subgroups.
    case Passo::GradesSubgrupo:
    case Passo::Quantidades: break;
    }
}

QString pastaDe(const OpcoesImportacao& o) { return platform::mapearCaminho(o.pasta); }

// The existence checks, the reading and the later deletion all build the path here, so they refer
// to the same file.
QString caminhoArquivo(const OpcoesImportacao& o, ArquivoTroca a) {
    return QDir(pastaDe(o)).filePath(layoutTroca(a).nomeArquivo);
}

// The lines of a file without their ends; a file without a last line end
// keeps its last line.
std::vector<QByteArray> lerLinhas(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Erro(QStringLiteral("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminho) +
                         QStringLiteral(": ") + f.errorString());
    // The whole file is held in memory before its first line is handled, which gives the progress
    // bar its maximum.
    const QByteArray tudo = f.readAll();
    std::vector<QByteArray> linhas;
    qsizetype inicio = 0;
    // Empty lines in the middle are kept, so that index + 1 stays the line number in the file.
    // "A\r\n\r\nB" gives "A", "" and "B"; "A\r\n" gives only "A", as the loop ends once nothing
    // follows the last line end. An empty file gives no lines.
    while (inicio < tudo.size()) {
        qsizetype fim = tudo.indexOf('\n', inicio);
        const qsizetype proximo = fim < 0 ? tudo.size() : fim + 1;
        if (fim < 0)
            fim = tudo.size();
        qsizetype n = fim - inicio;
        // One '\r' at most is taken off, so files with either kind of line end read alike.
        if (n > 0 && tudo.at(inicio + n - 1) == '\r')
            --n;
        linhas.push_back(tudo.mid(inicio, n));
        inicio = proximo;
    }
    return linhas;
}

// Builds the placeholders for a values list: parametros(3) gives ":P0, :P1, :P2".
QString parametros(int n, int de = 0) {
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral(":P%1").arg(de + i);
    return p.join(QStringLiteral(", "));
}

// Statements of one table, prepared once for the run: the update by code
// (its last parameter is the code as the line has it) and the insert.
struct Escrita {
    // `incluir` stays null when no insert columns are given, as for the client notes; incluirLinha
    // must not be called on such an object.
    std::unique_ptr<db::Consulta> atualizar, incluir;

    // `expressoes` runs parallel to `colunasAtualizar`: an empty or absent entry means a plain
    // parameter, another replaces it and has its %1 filled with the column's index. Each
    // expression must use its parameter exactly once, because the values are bound by position.
    Escrita(db::Conexao& c, const QString& tabela, const QStringList& colunasAtualizar,
            const QStringList& colunasIncluir, const QStringList& expressoes = {}) {
        QStringList sets;
        for (int i = 0; i < colunasAtualizar.size(); ++i)
            sets << colunasAtualizar.at(i) + QStringLiteral(" = ") +
                        (i < expressoes.size() && !expressoes.at(i).isEmpty() ? expressoes.at(i).arg(i)
                                                                              : QStringLiteral(":P%1").arg(i));
        atualizar = std::make_unique<db::Consulta>(
            c, QStringLiteral("update ") + tabela + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" where CODIGO = :CHAVE"));
        if (!colunasIncluir.isEmpty())
            incluir = std::make_unique<db::Consulta>(
                c, QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                       colunasIncluir.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                       parametros(static_cast<int>(colunasIncluir.size())) + QStringLiteral(")"));
    }
    // Tells whether a row was hit, which is how the callers choose between update and insert
    // without a query beforehand. The values must come in the order of `colunasAtualizar`; the key
    // follows them because :CHAVE stands last in the statement.
    bool atualizarLinha(const std::vector<QVariant>& valores, const QString& chave) {
        int i = 0;
        for (const QVariant& v : valores)
            atualizar->param(i++, v);
        atualizar->param(i, chave);
        return atualizar->executar() > 0;
    }
    // The values must match `colunasIncluir` in number and order.
    void incluirLinha(const std::vector<QVariant>& valores) {
        int i = 0;
        for (const QVariant& v : valores)
            incluir->param(i++, v);
        incluir->executar();
    }
};

// Keeps the order of the layout's fields. Statements and Campos are built from the same list, and
// that is what keeps each value on its own column.
QStringList colunas(const LayoutTroca& l, const QStringList& sem = {}) {
    QStringList r;
    for (const CampoTroca& c : l.campos)
        if (!sem.contains(QString::fromLatin1(c.coluna)))
            r << QString::fromLatin1(c.coluna);
    return r;
}

// The fields of some columns of a layout, looked up once for a whole file.
class Campos {
public:
    // Keeps pointers into the layout, which must outlive this object. The order of `cols` becomes
    // the order of the values.
    Campos(const LayoutTroca& l, const QStringList& cols) {
        for (const QString& c : cols)
            campos_.push_back(&l.campo(c.toLatin1().constData()));
    }
    // Cuts and converts the line's fields anew on each call. It is called inside linha, so that a
    // field that cannot be converted costs one line and not the run.
    std::vector<QVariant> valores(const QString& linha) const {
        std::vector<QVariant> v;
        v.reserve(campos_.size());
        for (const CampoTroca* c : campos_)
            v.push_back(valorCampo(textoCampo(linha, *c), *c));
        return v;
    }

private:
    std::vector<const CampoTroca*> campos_;
};

// What a product already registered takes from the file. ESTOQUE and ESTOQUEMINIMO are not in the
// list, so an update leaves both as they are.
const QStringList kProdutoAtualiza = {
    QStringLiteral("CODBARRA"), QStringLiteral("PRODUTO"), QStringLiteral("NOTAFISCAL"),
    QStringLiteral("PRECOCUSTO"), QStringLiteral("PRECOVENDA"), QStringLiteral("PRECOCUSTO_ANTERIOR"),
    QStringLiteral("PRECOVENDA_ANTERIOR"), QStringLiteral("CUSTOMEDIO"), QStringLiteral("DATA_REMARCACAO_CUSTO"),
    QStringLiteral("DATA_REMARCACAO_VENDA"), QStringLiteral("SITUACAO"), QStringLiteral("ALIQUOTA"),
    QStringLiteral("CST")};
// Held apart from the list above because these three values are replaced together when the line
// has no promotion.
const QStringList kPromocao = {QStringLiteral("PRECO_PROMOCAO"), QStringLiteral("DATA_PROMOCAO"),
                               QStringLiteral("FIM_PROMOCAO")};

// The stock movement of the quantity file: a kind of its own, outside the
// kinds the screens list, carrying its signed quantity as the stock's.
constexpr int kMovimentoImportacao = 21;

// One attempt at the run. It holds references to the connection, options, callbacks and result,
// all of which must outlive it; importarArquivos builds a new one for each attempt, so `apagar`
// starts empty every time.
class Execucao {
public:
    Execucao(db::Conexao& c, const OpcoesImportacao& o, const Acompanhamento& a, ResultadoImportacao& r)
        : c_(c), o_(o), a_(a), r_(r) {}

    // Runs one step from reading its file to its success text. Products and clients have rules of
    // their own, the quantity file takes a separate path, and the other tables share registros.
    void passo(const TextosPasso& t) {
        if (t.passo == Passo::Quantidades) {
            quantidades(t);
            return;
        }
        const LayoutTroca& l = layoutTroca(t.arquivo);
        const QString caminho = caminhoArquivo(o_, t.arquivo);
        a_.mostrarStatus(QStringLiteral("Aguarde... Preparando o arquivo \"") + l.nomeArquivo + QStringLiteral("\""));
        a_.definirPosicao(0);
        a_.mostrarStatus(QString::fromUtf8(t.executando));
        const std::vector<QByteArray> linhas = lerLinhas(caminho);
        a_.definirMaximo(static_cast<int>(linhas.size()));
        // The failures of all steps share one list, so the count before the step is what tells
        // arquivoProcessado whether this file added any.
        const size_t falhasAntes = r_.falhas.size();
        switch (t.passo) {
        case Passo::Produtos: produtos(t, l, linhas); break;
        case Passo::Clientes: clientes(t, l, linhas); break;
        default: registros(t, l, linhas); break;
        }
        arquivoProcessado(caminho, falhasAntes);
        // The notes go after the clients because they only update: a client inserted a moment ago
        // must already be there. Their file is optional, and its absence is not reported. Its
        // failures are counted apart, so a bad note keeps the notes file and not the clients'
        // file.
        if (t.passo == Passo::Clientes) {
            const QString notas = caminhoArquivo(o_, ArquivoTroca::Mensagem);
            if (QFileInfo::exists(notas)) {
                a_.definirPosicao(0);
                a_.mostrarStatus(QStringLiteral("Aguarde... Atualizando Mensagens dos Clientes..."));
                const std::vector<QByteArray> ln = lerLinhas(notas);
                a_.definirMaximo(static_cast<int>(ln.size()));
                const size_t antes = r_.falhas.size();
                mensagens(layoutTroca(ArquivoTroca::Mensagem), ln);
                arquivoProcessado(notas, antes);
            }
        }
        a_.mostrarStatus(QString::fromUtf8(t.sucesso));
    }

    QStringList apagar;  // processed files without failed lines, deleted after the commit

private:
    // Decides the fate of a file by the failures it added: with 3 before and 3 now it is queued
    // for deletion, with 4 now it is kept and named in the final message.
    void arquivoProcessado(const QString& caminho, size_t falhasAntes) {
        if (r_.falhas.size() == falhasAntes)
            apagar << caminho;
        else
            r_.arquivosMantidos << caminho;
    }

    // One line inside its protection: a text its column cannot take or a
    // refused write passes the line over with its reason; the rest goes on.
    template <class F>
    void linha(const QString& arquivo, int numero, F&& f) {
        try {
            f();
        } catch (const ErroCampoTroca& e) {
            r_.falhas.push_back({arquivo, numero, e.mensagem()});
        } catch (const db::Erro& e) {
            r_.falhas.push_back({arquivo, numero, e.texto()});
        }
        // Position and stop request are handled after the line, whether it was written, skipped or
        // refused. The throw stands outside the try, so a stop is not recorded as a line failure.
        a_.definirPosicao(numero);
        if (a_.interromper())
            throw Interrompida{};
    }

    // The first six characters, with their padding. The updates compare with this form, while
    // inserts store it trimmed.
    static QString chaveDe(const QString& linha) { return linha.left(6); }

    // The offset is zero-based: mid(19, 60) is positions 20 to 79. An update shows the step's own
    // word, an insert "Incluindo ".
    void mostrar(const TextosPasso& t, bool existe, const QString& linha) {
        a_.mostrarItem((existe ? QString::fromUtf8(t.palavra) : QStringLiteral("Incluindo ")) + linha.mid(19, 60));
    }

    // Updates a fixed set of columns of a known product and inserts nearly the whole layout for a
    // new one. The update order is kProdutoAtualiza and then kPromocao; the list of expressions
    // counts on it, with the 13 first columns at 0 to 12, the promotion price at 13 and the two
    // dates at 14 and 15.
    void produtos(const TextosPasso& t, const LayoutTroca& l, const std::vector<QByteArray>& linhas) {
        QStringList atualiza = kProdutoAtualiza;
        atualiza << kPromocao;
        // a promotion date that is no date leaves the one stored
        Escrita e(c_, l.tabela, atualiza, colunas(l, {QStringLiteral("ESTOQUEMINIMO")}),
                  {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                   QStringLiteral("coalesce(cast(:P%1 as timestamp), DATA_PROMOCAO)"),
                   QStringLiteral("coalesce(cast(:P%1 as timestamp), FIM_PROMOCAO)")});
        // Has to be the same list the insert statement was built from, since the indexes looked up
        // below are used on the insert's values.
        const QStringList inclui = colunas(l, {QStringLiteral("ESTOQUEMINIMO")});
        const Campos camposAtualiza(l, kProdutoAtualiza), camposPromocao(l, kPromocao), camposInclui(l, inclui);
        const CampoTroca& promocao = l.campo("PRECO_PROMOCAO");
        const qsizetype iCodigo = inclui.indexOf(QStringLiteral("CODIGO")), iEstoque = inclui.indexOf(QStringLiteral("ESTOQUE"));
        std::vector<qsizetype> iPromocao;
        for (const QString& c : kPromocao)
            iPromocao.push_back(inclui.indexOf(c));
        for (size_t i = 0; i < linhas.size(); ++i) {
            const QString ln = lerLinhaArquivo(linhas[i]);
            linha(l.nomeArquivo, static_cast<int>(i + 1), [&] {
                const QString chave = chaveDe(ln);
                // A line without a code is passed over in silence: it counts neither as written
                // nor as failed. The return leaves only the lambda, so the progress still moves
                // on.
                if (chave.trimmed().isEmpty())
                    return;
                // Eighteen zeros in the price field mean no promotion. An update then sets the
                // price to 0 and sends null dates, which the coalesce turns into the stored ones;
                // an insert gets null in all three columns.
                const bool semPromocao = textoCampo(ln, promocao) == QLatin1String("000000000000000000");
                std::vector<QVariant> v = camposAtualiza.valores(ln);
                std::vector<QVariant> p = camposPromocao.valores(ln);
                if (semPromocao)
                    p = {QVariant(0.0), QVariant(), QVariant()};
                // Appended at the end because the promotion columns come last in the update.
                v.insert(v.end(), p.begin(), p.end());
                if (e.atualizarLinha(v, chave)) {
                    mostrar(t, true, ln);
                } else {
                    mostrar(t, false, ln);
                    // The insert's values are converted only once the update has hit no row. A
                    // field used by the insert alone can therefore fail a new product and not a
                    // known one.
                    std::vector<QVariant> n = camposInclui.valores(ln);
                    n[iCodigo] = chave.trimmed();
                    n[iEstoque] = 0.0;  // a new product starts without stock, whatever the file says
                    if (semPromocao)
                        for (qsizetype k : iPromocao)
                            n[k] = QVariant();
                    e.incluirLinha(n);
                }
                ++r_.linhasGravadas;
            });
        }
    }

    // Known clients take every layout column but CODIGO; new ones take them all.
    void clientes(const TextosPasso& t, const LayoutTroca& l, const std::vector<QByteArray>& linhas) {
        const QStringList atualiza = colunas(l, {QStringLiteral("CODIGO")});
        const QStringList inclui = colunas(l);
        Escrita e(c_, l.tabela, atualiza, inclui);
        const Campos camposAtualiza(l, atualiza), camposInclui(l, inclui);
        const CampoTroca& nome = l.campo("NOME");
        for (size_t i = 0; i < linhas.size(); ++i) {
            const QString ln = lerLinhaArquivo(linhas[i]);
            linha(l.nomeArquivo, static_cast<int>(i + 1), [&] {
                const QString chave = chaveDe(ln);
                if (chave.trimmed().isEmpty())
                    return;
                // The name is checked only after the update has missed, so a registered client is
                // updated even when the line's name is empty.
                if (e.atualizarLinha(camposAtualiza.valores(ln), chave)) {
                    mostrar(t, true, ln);
                } else {
                    // a client not registered comes in only with a name
                    if (textoCampo(ln, nome).isEmpty())
                        return;
                    mostrar(t, false, ln);
                    std::vector<QVariant> n = camposInclui.valores(ln);
                    // Index 0 is the code: this relies on CODIGO being the first field of the
                    // client layout.
                    n[0] = chave.trimmed();
                    e.incluirLinha(n);
                }
                ++r_.linhasGravadas;
            });
        }
    }

    // Lines that find no client are neither counted nor recorded as failures, so they do not keep
    // the notes file.
    void mensagens(const LayoutTroca& l, const std::vector<QByteArray>& linhas) {
        const QStringList obs = colunas(l, {QStringLiteral("CODIGO")});
        Escrita e(c_, l.tabela, obs, {});
        const Campos camposObs(l, obs);
        for (size_t i = 0; i < linhas.size(); ++i) {
            const QString ln = lerLinhaArquivo(linhas[i]);
            linha(l.nomeArquivo, static_cast<int>(i + 1), [&] {
                const QString chave = chaveDe(ln);
                if (chave.trimmed().isEmpty())
                    return;
                // no insertion: the notes of a client not registered are passed over
                if (e.atualizarLinha(camposObs.valores(ln), chave)) {
                    a_.mostrarItem(QStringLiteral("Atualizando ") + ln.mid(19, 60));
                    ++r_.linhasGravadas;
                }
            });
        }
    }

    // The common path of the tables without special rules. One column list serves both statements,
    // so one vector of values does for the update and, if that misses, the insert.
    void registros(const TextosPasso& t, const LayoutTroca& l, const std::vector<QByteArray>& linhas) {
        const QStringList todas = colunas(l);
        Escrita e(c_, l.tabela, todas, todas);
        const Campos campos(l, todas);
        for (size_t i = 0; i < linhas.size(); ++i) {
            const QString ln = lerLinhaArquivo(linhas[i]);
            linha(l.nomeArquivo, static_cast<int>(i + 1), [&] {
                const QString chave = chaveDe(ln);
                if (chave.trimmed().isEmpty())
                    return;
                std::vector<QVariant> v = campos.valores(ln);
                // As with the clients, CODIGO must be the layout's first field. The update sets
                // the trimmed code too, while its condition still uses the six characters as read.
                v[0] = chave.trimmed();
                if (e.atualizarLinha(v, chave)) {
                    mostrar(t, true, ln);
                } else {
                    mostrar(t, false, ln);
                    e.incluirLinha(v);
                }
                ++r_.linhasGravadas;
            });
        }
    }

    // Each line is "name,quantity", for instance "CANETA AZUL,-3". The product is found by name,
    // and the signed quantity is written as a stock movement rather than set on the balance.
    void quantidades(const TextosPasso& t) {
        a_.mostrarStatus(QStringLiteral("Aguarde... Preparando o arquivo"));
        a_.definirPosicao(0);
        a_.mostrarStatus(QString::fromUtf8(t.executando));
        const QString arquivo = o_.arquivoQuantidades;
        const std::vector<QByteArray> linhas = lerLinhas(arquivo);
        a_.definirMaximo(static_cast<int>(linhas.size()));

        QHash<QString, QString> porNome;  // the first product of each exact name
        {
            // The order by code makes the lowest code win when several products share a name.
            // Reading all the names once spares a query per line.
            db::Consulta q(c_, QStringLiteral("select CODIGO, PRODUTO from c000025 order by CODIGO"));
            while (q.proxima()) {
                const QString nome = q.valor(1).toString();
                if (!porNome.contains(nome))
                    porNome.insert(nome, q.valor(0).toString());
            }
        }
        // A quantity reaches the product's balance row as a stock movement of
        // its own kind (the balance follows the movements), so that a stock
        // rebuild keeps it; a product without a balance row is told, as ever.
        db::Consulta temSaldo(c_, QStringLiteral("select 1 from c000100 where CODPRODUTO = :C"));
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        std::unique_ptr<db::Conexao> codigos;  // the movements' code draws, committed apart
        const QString nomeArquivo = QFileInfo(arquivo).fileName();
        QStringList log;
        // Writes the lines that could not be used to Logs, as "ERROBARRAS" plus the name of the
        // quantity file. With nothing to write it removes the log an earlier run may have left.
        // QSaveFile puts the new log in place only on commit, so a failed write does not leave
        // half a file.
        const auto gravarLog = [&] {
            const QString pasta = QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("Logs"));
            QDir().mkpath(pasta);
            const QString caminho = QDir(pasta).filePath(QStringLiteral("ERROBARRAS") + nomeArquivo);
            if (log.isEmpty()) {
                QFile::remove(caminho);
                return;
            }
            QSaveFile f(caminho);
            if (!f.open(QIODevice::WriteOnly))
                throw core::Erro(QStringLiteral("Não foi possível gravar o log ") + QDir::toNativeSeparators(caminho) +
                                 QStringLiteral(": ") + f.errorString());
            for (const QString& l : log)
                f.write(core::paraWindows1252(l) + "\r\n");
            if (!f.commit())
                throw core::Erro(QStringLiteral("Não foi possível gravar o log ") + QDir::toNativeSeparators(caminho) +
                                 QStringLiteral(": ") + f.errorString());
            r_.logQuantidades = caminho;
        };
        // An optional sign and one to four whole digits: "-12" and "0500" pass, while "1.5",
        // "12345" and an empty text do not.
        static const QRegularExpression quantidade(QStringLiteral("^[-+]?[0-9]{1,4}$"));
        try {
            for (size_t i = 0; i < linhas.size(); ++i) {
                const int numero = static_cast<int>(i + 1);
                const QString ln = core::deWindows1252(linhas[i]);
                // Records a refused line twice: with its reason in the run's result, and as text
                // for the quantity log. For an unknown product the log text is the bare name,
                // without a line number.
                const auto falhar = [&](const QString& motivo, const QString& registro) {
                    r_.falhas.push_back({nomeArquivo, numero, motivo});
                    log << registro;
                };
                // The line is split at the first comma, so a name cannot contain one: "FITA,10M,5"
                // gives the name "FITA" and the quantity "10M,5", which is refused.
                const qsizetype virgula = ln.indexOf(QLatin1Char(','));
                const QString nome = ln.left(virgula).trimmed();
                const QString qtde = ln.mid(virgula + 1).trimmed();
                // Tested before the two cuts are used: without a comma, both hold the whole line.
                if (virgula < 0) {
                    falhar(QStringLiteral("linha sem vírgula"),
                           QStringLiteral("Linha %1: sem vírgula: %2").arg(numero).arg(ln));
                } else if (!quantidade.match(qtde).hasMatch()) {
                    // never cut to four digits: 12345 is no quantity of this file
                    falhar(QStringLiteral("quantidade inválida: ") + qtde,
                           QStringLiteral("Linha %1: quantidade inválida: %2").arg(numero).arg(ln));
                } else if (!porNome.contains(nome)) {
                    falhar(QStringLiteral("produto não encontrado: ") + nome, nome);
                } else {
                    a_.mostrarItem(QString::fromUtf8(t.palavra) + nome);
                    linha(nomeArquivo, numero, [&] {
                        const QString produto = porNome.value(nome);
                        temSaldo.param(QStringLiteral("C"), produto);
                        const bool saldo = temSaldo.proxima();
                        // The query is reused for each line, so it is closed before the next code
                        // is bound.
                        temSaldo.fechar();
                        // A missing balance row goes to semSaldo and not to the failures: the
                        // final message does not change for it, and the line is not counted as
                        // written.
                        if (!saldo) {
                            r_.semSaldo << QStringLiteral("Produto : ") + nome +
                                               QStringLiteral("\rnao possui referênica na tabela C000100");
                            return;
                        }
                        // Opened at the first movement only and then kept for the rest of the
                        // file, so a file with no usable line opens no second connection.
                        if (!codigos) {
                            codigos = std::make_unique<db::Conexao>(db::Modo::AutoCommit);
                            codigos->abrir(c_.parametros());
                        }
                        produtos::Movimento m;
                        m.codnota = m.serial = m.numeronota = m.cupomNumero = QStringLiteral("000000");
                        m.codproduto = produto;
                        // The same signed number goes into the quantity and into the explicit
                        // stock movement: "-3" gives -3 in both.
                        m.qtde = qtde.toDouble();
                        m.cupomItem = QStringLiteral("001");
                        m.codcliente = QStringLiteral("000000");
                        m.codvendedor = QStringLiteral("S/VEND");
                        m.movimento = kMovimentoImportacao;
                        m.movimentoEstoqueExplicito = m.qtde;
                        m.data = hoje;
                        m.cst = QStringLiteral("000");
                        produtos::gravarMovimento(c_, *codigos, m);
                        ++r_.linhasGravadas;
                    });
                    // linha has already moved the progress and asked about stopping; falling
                    // through would do both twice.
                    continue;
                }
                // Reached by the refused lines only, which never went through linha.
                a_.definirPosicao(numero);
                if (a_.interromper())
                    throw Interrompida{};
            }
        } catch (const Interrompida&) {
            // The log is written on a stop too, so the lines refused so far can still be looked
            // up; the exception then goes on to importarArquivos.
            gravarLog();
            throw;
        }
        gravarLog();
        apagar << arquivo;
        a_.mostrarStatus(QString::fromUtf8(t.sucesso));
    }

    db::Conexao& c_;
    const OpcoesImportacao& o_;
    const Acompanhamento& a_;
    ResultadoImportacao& r_;
};

// One row per failure, such as "cp_marca.txt; linha 3; " and the reason. It does not throw when
// the log cannot be written, because the data is already posted by then: logFalhas is just not
// set, and the final message leaves the log out.
void gravarLogFalhas(ResultadoImportacao& r) {
    if (r.falhas.empty())
        return;
    const QString pasta = QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("Logs"));
    QDir().mkpath(pasta);
    const QString caminho = QDir(pasta).filePath(QStringLiteral("ERROIMPORTACAO.txt"));
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return;  // the counts still reach the final message
    for (const FalhaLinha& l : r.falhas)
        f.write(core::paraWindows1252(QStringLiteral("%1; linha %2; %3").arg(l.arquivo).arg(l.linha).arg(l.motivo)) +
                "\r\n");
    if (f.commit())
        r.logFalhas = caminho;
}

}  // namespace

// Only looks and changes nothing, so it can be asked before a run. It applies the same test as
// importarArquivos and gives the texts in step order; the subgroup option can add two of them.
QStringList arquivosAusentes(const OpcoesImportacao& o) {
    QStringList r;
    for (const TextosPasso& t : kPassos)
        if (t.passo != Passo::Quantidades && marcado(o, t.passo) && !QFileInfo::exists(caminhoArquivo(o, t.arquivo)))
            r << QString::fromUtf8(t.ausente);
    return r;
}

// Works in three stages: choose the steps, post them all together, then tidy up files, options and
// log. An exception other than Interrompida passes through to the caller before any file is
// removed.
ResultadoImportacao importarArquivos(db::Conexao& conexao, const OpcoesImportacao& opcoes, const Acompanhamento& a) {
    ResultadoImportacao r;
    r.opcoes = opcoes;
    // the missing files are told before anything is written: no window opens while the run holds its rows
    std::vector<const TextosPasso*> passos;
    for (const TextosPasso& t : kPassos) {
        if (!marcado(opcoes, t.passo))
            continue;
        // The quantity file is not checked here; if it is missing, lerLinhas throws during the
        // posting.
        if (t.passo != Passo::Quantidades && !QFileInfo::exists(caminhoArquivo(opcoes, t.arquivo))) {
            a.avisar(QString::fromUtf8(t.ausente));
            desmarcar(r.opcoes, t.passo);
            continue;
        }
        passos.push_back(&t);
    }
    // The options as ticked, less those of missing files. An interrupted run hands these back, so
    // its steps stay ticked for another try.
    const OpcoesImportacao semAusentes = r.opcoes;
    QStringList apagar;
    try {
        core::postar(conexao, [&] {
            // a posting may run again after a lock conflict: it starts from nothing each time
            r.falhas.clear();
            r.arquivosMantidos.clear();
            r.semSaldo.clear();
            r.linhasGravadas = 0;
            // A new Execucao for each attempt, so files queued by an abandoned attempt are not
            // carried over.
            Execucao e(conexao, opcoes, a, r);
            for (const TextosPasso* t : passos)
                e.passo(*t);
            apagar = e.apagar;
        });
    } catch (const Interrompida&) {
        // No file is deleted, no failure log is written and the final message is not shown; the
        // caller learns of the stop from `fim`.
        r.fim = FimExecucao::Interrompida;
        r.opcoes = semAusentes;
        return r;
    }
    // Runs only after core::postar has returned. Deleting earlier could lose the source of lines
    // that were not posted after all.
    for (const QString& f : apagar)
        QFile::remove(f);
    for (const TextosPasso* t : passos)
        desmarcar(r.opcoes, t->passo);
    // Must come before mensagemFinal, which quotes the log path set here.
    gravarLogFalhas(r);
    a.mostrarItem({});
    a.definirPosicao(0);
    a.mostrarStatus(r.mensagemFinal());
    return r;
}

// Only the failures decide the text. With 98 lines written and 2 failed it begins "Importação
// concluída com erros: 98 linha(s) gravada(s), 2 linha(s) com erro.", then names the kept files
// and the log, if there are any. Lines passed over are in neither number, so the two need not add
// up to the file's lines.
QString ResultadoImportacao::mensagemFinal() const {
    if (falhas.empty())
        return kOperacaoConcluida;
    QString t = QStringLiteral("Importação concluída com erros: %1 linha(s) gravada(s), %2 linha(s) com erro.")
                    .arg(linhasGravadas)
                    .arg(falhas.size());
    if (!arquivosMantidos.isEmpty())
        t += QStringLiteral(" Arquivos mantidos: ") +
             [&] {
                 // The kept files are stored as full paths; the message shows just their names.
                 QStringList n;
                 for (const QString& a : arquivosMantidos)
                     n << QFileInfo(a).fileName();
                 return n.join(QStringLiteral(", "));
             }() +
             QLatin1Char('.');
    if (!logFalhas.isEmpty())
        t += QStringLiteral(" Veja o log: ") + QDir::toNativeSeparators(logFalhas);
    return t;
}

}  // namespace produtos_troca
