// Lookups over a registration table: what a search dialog searches and hands
// back in the result slots, and the list a picker shows. The screens in
// core/ui lay these out; each lookup is a table of its own columns.
#pragma once

#include "db/conexao.h"
#include "db/modelo_tabela.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace core {

class Tfrmmodulo;

// "INÍCIO" matches from the first character, "PARTE" anywhere.
enum class Referencia { Inicio, Parte };

struct ColunaLista {
    QString campo;      // result column the grid and the slots read
    QString titulo;     // grid heading; empty: read, not shown
    QString expressao;  // select expression when it is not the column itself
};

// Columns and table of a lookup; every name comes from the code.
struct TabelaLista {
    QString tabela;
    std::vector<ColunaLista> colunas;  // shown ones first, in grid order
};

struct OpcaoBusca {
    QString rotulo;  // entry of "Localizar por"
    QString coluna;  // the column it searches
    // A CPF/CNPJ column: found typed with or without ".", "/" and "-".
    bool documento = false;
};

struct DefinicaoBusca {
    TabelaLista lista;
    std::vector<OpcaoBusca> opcoes;
    Referencia referencia = Referencia::Inicio;
    // Empty: the list at showing and after an empty search has no rows;
    // otherwise every row ordered by this column.
    QString ordemTudo{};
    // The column a preset in vsql_localizar is a prefix of; empty: no preset.
    QString colunaPreset{};
    // Slot n+1 is the values of these columns joined by two blanks.
    std::vector<QStringList> retornos;
    std::vector<int> limpaAoFechar;  // slots Esc empties
    // A caller's restriction to the rows whose column equals a value (the
    // subgroups of one group): it applies to every list; empty value: none.
    QString colunaFiltro{};
    QString valorFiltro{};
    // A caller's narrowing of every list: a condition written in the code, its
    // values bound as the parameters named in it (never SQL from a caller).
    QString filtro{};
    QVariantMap parametrosFiltro{};
};

struct DefinicaoLista {
    TabelaLista lista;
    QString chave;  // column of the incremental search
    QString ordem;
    QString condicao{};  // rows the list keeps, written in the code; empty: all
    QVariantMap parametrosCondicao{};  // the values of the parameters named in the condition
};

// The rows a search dialog's grid reads at a time; more come as it scrolls.
inline constexpr int kLinhasPorBloco = 100;

// Lists of a search dialog, read in blocks as the grid scrolls. A failing
// statement leaves the model empty.
void abrirListaInicial(db::Conexao& conexao, const DefinicaoBusca& def, db::ModeloTabela& modelo);
// Rows whose column begins with (INÍCIO) or contains (PARTE) the text,
// ignoring case and accents ("JOSE" finds "JOSÉ"), ordered by that column;
// a document column compares without its punctuation. An empty text gives
// the empty-search list.
void pesquisar(db::Conexao& conexao, const DefinicaoBusca& def, const QString& coluna, Referencia referencia,
               const QString& texto, db::ModeloTabela& modelo);
// The statement pesquisar runs for a non-empty text (parameter :texto) and the
// text it binds.
// `restricao` is the typed filter's " and COLUNA = :filtro", when the definition has one;
// `juncao` narrows a "PARTE" search to the rows holding a piece of the text (busca_parte.h).
QString instrucaoPesquisa(const DefinicaoBusca& def, const QString& coluna, Referencia referencia,
                          const QString& restricao = {}, const QString& juncao = {});
QString textoPesquisa(const DefinicaoBusca& def, const QString& coluna, const QString& texto);

// The preset's rows: its column begins with the preset.
void abrirPreset(db::Conexao& conexao, const DefinicaoBusca& def, const QString& preset, db::ModeloTabela& modelo);

// Result slot 1..10 of the data module.
QString& vretorno(Tfrmmodulo& modulo, int n);
// Writes the dialog's slots from row `linha`; no row writes them empty.
void escreverRetornos(Tfrmmodulo& modulo, const DefinicaoBusca& def, const db::ModeloTabela& modelo, int linha);
void limparRetornos(Tfrmmodulo& modulo, const DefinicaoBusca& def);

// Every row of a picker's table.
void abrirLista(db::Conexao& conexao, const DefinicaoLista& def, db::ModeloTabela& modelo);
// First row whose column begins with the text, comparing case but not
// accents; -1 when none.
int localizarParcial(const db::ModeloTabela& modelo, const QString& coluna, const QString& texto);

// Row `linha` as column name -> value; nullopt outside the rows.
std::optional<QVariantMap> linhaModelo(const db::ModeloTabela& modelo, int linha);

}  // namespace core
