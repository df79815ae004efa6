// "PARTE" (contains) searches over large tables without walking every name:
// the table BUSCA_PEDACO keeps every three characters of the names (kept by
// triggers, schema/principal/170_busca_parte.sql), and BUSCA_PALAVRA the
// starts of their words (227_busca_palavra.sql), so a search reads only the
// rows holding the rarest piece of the typed text and checks them with its
// own comparison; when every piece is common, BUSCA_LIMITE (245_busca_limite.sql)
// tells where in the order of names the walk may start. BUSCA_TRECHO
// (258_busca_trecho.sql) keeps the sixteen characters from every character
// of the names, so a text up to that long reads exactly the names holding it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace db {
class Conexao;
}

namespace core {

// The columns whose pieces are kept; the values are BUSCA_PEDACO.ORIGEM.
enum class OrigemPedaco { NomeCliente = 1, NomeProduto = 2, ReferenciaProduto = 3 };

// The kept column of a table, by their names as the lookups write them.
std::optional<OrigemPedaco> origemPedaco(const QString& tabela, const QString& coluna);

// The pieces of a typed text the search looks up: every three characters
// (a character being a code point), once each; a shorter text is its own one
// piece, looked up as the start of the kept ones.
QStringList pedacosDoTexto(const QString& texto);

// What a typed text holds of the start of a word of every name it is in: what
// follows its first blank, up to kTamanhoPalavra characters; empty when
// nothing but blanks follows it, or when it has no blank.
QString inicioDePalavra(const QString& texto);

// The rows worth checking for a text: a join of the searched statement to the
// codes holding its rarest piece (or the start of a word it holds, when fewer
// names hold that), with its parameters. `codigo` is the
// searched table's code column as the statement names it (ending in CODIGO;
// the name's column takes the same qualifier). When every piece is held by
// more rows than a block can sort at once, the text is common and the walk
// over the name's index is kept: `juncao` is then empty and `restricao`
// (" and <name> >= :limite_parte", for the statement's WHERE) starts the walk
// where the first name holding every piece may be, so matches late in the
// order of names cost no walk over all the earlier ones. Nothing when that
// start is not known either (a text of one or two characters), and when the
// pieces cannot be read or are not whole (a database not yet brought up to
// date).
struct JuncaoParte {
    QString juncao;
    QVariantMap parametros;
    QString restricao;
};
std::optional<JuncaoParte> juncaoParte(db::Conexao& conexao, OrigemPedaco origem, const QString& texto,
                                       const QString& codigo);

// The least name (in the order of the name's index) a name holding every one
// of `pedacos` (three characters each) may have, as BUSCA_LIMITE
// (245_busca_limite.sql) keeps it; empty when it is not known.
QString inicioDaParte(db::Conexao& conexao, OrigemPedaco origem, const QStringList& pedacos);

// The most rows one piece may point at for the search to take the pieces:
// the rarest of the likely rare pieces (digits, uncommon letters) when one is
// that rare, else the likeliest rare piece under the second bound. Counting a piece's rows costs as much as checking them, so
// the bounds keep both within the first block's time.
inline constexpr int kLimitePedaco = 1000;
// The characters kept from each start of a word (BUSCA_PALAVRA.PEDACO).
inline constexpr int kTamanhoPalavra = 16;
inline constexpr int kLimitePedacoComum = 5000;
// The characters kept from every character of a name (BUSCA_TRECHO.PEDACO),
// and the most stretches holding a text whose names are read and sorted; a
// text more names hold fills the first block of the walk over the names
// sooner. A text of two characters that many names hold is common, and the
// walk has no start for it: it counts no further than the lower bound.
inline constexpr int kTamanhoTrecho = 16;
inline constexpr int kLimiteTrecho = 5000;
inline constexpr int kLimiteTrechoCurto = 2000;

// Brings a live database made before the pieces (or before the starts of
// words) up to date: each table, its triggers, and the pieces of the names
// already there (which, on a large database, takes a while once). Anything
// half made is dropped and made again; a failure is left for the next start.
// True when it made any.
bool GarantirBuscaParte(db::Conexao& conexao);
// Drops the tables, their procedures and triggers, whichever exist.
void DescartarBuscaParte(db::Conexao& conexao);

}  // namespace core
