// The product record c000025 as every product screen keeps it: defaults of a
// new product, the checks before it is written, barcodes, duplicates, delete,
// the lightning promotion and the stock count.
#pragma once

#include "core/cadastro.h"
#include "core/erro.h"
#include "moeda/moeda.h"
#include "produtos/grupos.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace produtos {

// A product row: column name -> value. Only the columns present are written.
using Produto = QVariantMap;

// What "Incluir" fills in (code excluded). CSOSN "101" when the current store
// may pass on ICMS credit, else "102"; inventory date the 31 December of the
// year before `hoje`.
Produto padroesProdutoNovo(const QDate& hoje, bool permiteCredito);

// The barcode of a product saved without one: "978100" + the code as a
// six-digit number + the EAN-13 check digit; "999100" + ... when the first
// already belongs to a product. A code that is no whole number gives
// core::Erro, since no barcode can be made of it.
QString codigoBarrasGerado(db::Conexao& conexao, const QString& codigo);

// The check digit is checked only with 13 digits or more (other characters
// ignored for it).
enum class ConferenciaBarra { SemConferencia, Valida, Invalida };
ConferenciaBarra conferirCodigoBarras(const QString& codbarra);

// The product (other than `exceto`) that has the barcode, if any.
std::optional<QString> produtoComCodigoBarras(db::Conexao& conexao, const QString& codbarra, const QString& exceto = {});

// The name of the product with that code; nullopt when there is none.
std::optional<QString> nomeProduto(db::Conexao& conexao, const QString& codigo);

struct ProdutoResumo {
    QString codigo, produto;
    core::Moeda precovenda;
};
std::optional<ProdutoResumo> produtoMesmoNome(db::Conexao& conexao, const QString& nome, const QString& exceto = {});
QString perguntaProdutoDuplicado(const ProdutoResumo& existente);

// A check that failed: the message, the column to focus.
struct ErroProduto : core::Erro {
    ErroProduto(const QString& texto, const QString& coluna) : core::Erro(texto), coluna(coluna) {}
    QString coluna;
};
// Save's checks, in their order: sale price, name, CFOP of a sale inside the
// state. A negative price is a price. The auto-parts and pharmacy screens
// have no such CFOP and skip that check (`exigeCfop` false).
void conferirProduto(const Produto& p, bool exigeCfop = true);

// A grid product's grid stock against its current stock.
enum class ComparacaoGrade { Igual, Menor, Maior };
ComparacaoGrade compararGrade(db::Conexao& conexao, const QString& codigo);
extern const char* const kGradeMenor;
extern const char* const kGradeMaior;

// Writes the product in one commit (insert when `novo`) after the checks and
// the record's own rules: code left-padded to six, empty stock 0, empty
// PIS/COFINS "N", re-marking date today when the sale price differs from
// `precoInicial` (and, in the supermarket line, PRECOVENDA_NOVO). A failure
// rolls back and reaches the caller; the user-control log names the product.
// The held writes of `o.junto` go in the same commit.
// A write a page of the product screen held while the user worked (grid rows,
// serial write-offs, composition...), run inside the product's posting after
// its row is written. It may run more than once (the lock-conflict retry), so
// it draws no code and asks nothing.
using EscritaProduto = std::function<void(db::Conexao& conexao, const QString& codigo)>;

struct OpcoesGravacao {
    bool novo = false;
    core::Moeda precoInicial;  // sale price when editing started (0: new)
    bool supermercado = false;
    QDate hoje = QDate::currentDate();
    QList<EscritaProduto> junto;  // held writes that go with this save
    bool exigeCfop = true;        // the CFOP of a sale inside the state is required
    // The row as the screen (or a batch, in the same transaction) read it,
    // required for an update (core::linhaNova only with `novo`): an update over
    // a row changed or deleted since raises core::RegistroAlterado.
    const core::LinhaLida* lido = core::linhaNova;
};
void gravarProduto(const ConexoesProduto& c, Produto& p, const OpcoesGravacao& o);
// The same checks and row write inside the caller's posting (core::postar), which commits it with the rest; no
// log line.
void escreverProduto(db::Conexao& conexao, Produto& p, const OpcoesGravacao& o);

// The delete's own check, alone: core::Erro when the product may not go.
void conferirExclusaoProduto(db::Conexao& conexao, const QString& codigo);

// Two movements or more: core::Erro "Este produto possue movimentações
// entradas/saídas! Impossível excluí-lo!". Otherwise the product and its
// extra barcodes go in one commit.
void excluirProduto(const ConexoesProduto& c, const QString& codigo);

// Lightning-promotion copies whose end has passed: those with fewer than two
// movements are deleted, the others made inactive (a sale may still point at
// them), in a short transaction of its own. Returns how many were touched.
int limparPromocoesRelampago(db::Conexao& conexao, const QDateTime& agora);

// A copy of the product for a lightning promotion: every column, the new
// product's code (drawn by the caller) and its own generated barcode. Nothing
// is written.
Produto copiaPromocaoRelampago(db::Conexao& conexao, const QString& codigo, const QString& novoCodigo);

// The end moment of a lightning promotion into the copy's DATA_PROMO_RELAMPAGO;
// an end before the promotion starts (the moment it is saved) is refused with
// "Data final não pode ser menor que a data inicial!".
void definirFimPromocaoRelampago(Produto& copia, const QDateTime& inicio, const QDateTime& fim);

// The stock count: each product's ESTOQUE and its balance's ESTOQUE_ATUAL set
// to the counted quantity (a missing balance row is created with it), the
// other balance figures left as they are; one short transaction, retried on a
// lock conflict, apart from the connection's standing one.
void gravarContagem(db::Conexao& conexao, const QList<QPair<QString, double>>& contagem);

}  // namespace produtos
