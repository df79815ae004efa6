// Recipes c000024 and the rows of c000027: a recipe's items (CODRECEITA set,
// PRODUTO the component) and a product's composition rows (CODRECEITA empty,
// PRODUTO the composed product, CODPRODUTO the component). The screens hold
// their changes and write them in one posting at the save.
#pragma once

#include "core/localizar.h"
#include "db/conexao.h"
#include "produtos/produto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace produtos {

struct Receita {
    QString codigo, receita;
};

struct ItemComposicao {
    QString codigo;         // the code the row is to have
    QString codigoGravado;  // the code it has in the table; empty for a new row
    QString codreceita, produto, codproduto;
    std::optional<double> qtde;  // empty until one is typed
    QString nome;                // the component's name, for the lists
};

// Recipes by name; one recipe by code.
QList<Receita> receitas(db::Conexao& conexao);
std::optional<Receita> receita(db::Conexao& conexao, const QString& codigo);
// The items of a recipe, by code, with the component's name.
QList<ItemComposicao> itensReceita(db::Conexao& conexao, const QString& codreceita);
// A product's composition rows, by code, with the component's name.
QList<ItemComposicao> composicaoProduto(db::Conexao& conexao, const QString& codproduto);

// What a screen holds for c000027: the rows to write (new ones inserted, the
// others updated under their stored code, which may change) and the stored
// codes to delete.
struct AlteracoesComposicao {
    QList<ItemComposicao> gravar;
    QStringList excluir;
    bool vazia() const { return gravar.isEmpty() && excluir.isEmpty(); }
};
// Runs in the caller's posting; draws no code.
void escreverComposicao(db::Conexao& conexao, const AlteracoesComposicao& a);

// The recipe screen's save: the recipe (insert when `nova`) and its items in
// one posting, one commit. An empty name is refused before anything is written;
// given the recipe as the screen read it, a change over a recipe renamed or
// deleted elsewhere since raises core::RegistroAlterado and writes nothing.
void gravarReceita(db::Conexao& conexao, const Receita& r, bool nova, const AlteracoesComposicao& itens,
                   const Receita* lida);
// Deletes the recipe row, committed; its items and the products that point to
// it keep their codes.
void excluirReceita(db::Conexao& conexao, const QString& codigo);

// The pickers: recipes by name (Tfrmloc_receita) and every product by name
// with its code ("Localizar Produto..." of the composition).
const core::DefinicaoLista& listaReceita();
const core::DefinicaoLista& listaProdutoComposicao();

}  // namespace produtos
