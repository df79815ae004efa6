// Finding the product of an item (of a sale, a quote or a production order)
// from what the user typed, its price by table, the stock rows the pickers
// offer and the auto-parts search.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace produtos {

struct ProdutoVenda {
    QString codigo, codbarra, produto, unidade;
    core::Moeda precovenda;
    std::array<core::Moeda, 5> precovendaN{};    // PRECOVENDA1..5
    std::array<core::Moeda, 5> precoatacadoN{};  // PRECOATACADO1..5
    QString usa_tb_pc;
    bool usa_grade = false, usa_serial = false;
    QString cst;
    double aliquota = 0;
    QString piscofins, codgrupo, codsubgrupo, codfornecedor, fornecedor, codreceita;
};

// An active product (SITUACAO 0) by code.
std::optional<ProdutoVenda> lerProdutoAtivo(db::Conexao& conexao, const QString& codigo);

// The product's APLICACAO text (a vehicle's description in auto-parts mode).
QString aplicacaoProduto(db::Conexao& conexao, const QString& codigo);

// What the typed text found, trying in turn barcode, code (padded to six,
// unless `completarCodigo` is false: the returns screen compares the code as
// typed), serial number (in any situation), grid barcode and, for a text that
// begins with a capital letter, part of the name (without case or accents:
// "FEIJAO" finds "FEIJÃO CARIOCA 1KG").
struct BuscaProduto {
    enum class Resultado {
        Produto,          // `produto` found; a preset serial or grid row may come with it
        GradeSemEstoque,  // a grid barcode whose row has no stock: a release is asked first
        VariosNomes,      // the name matched several products: a lookup chooses
        Nenhum,
    } resultado = Resultado::Nenhum;
    std::optional<ProdutoVenda> produto;
    QString serialPreset;  // c000022.CODIGO
    QString gradePreset;   // c000021.CODIGO
    QString primeiroDoNome;  // the first product of the name search, ordered by name
};

BuscaProduto buscarProduto(db::Conexao& conexao, const QString& texto, bool estoqueNegativo,
                           bool completarCodigo = true);

// The price the chosen table gives: "at1".."at5" wholesale, "vr1".."vr5"
// retail tables, anything else PRECOVENDA; a price of 0 stays 0.
core::Moeda precoDaTabela(const ProdutoVenda& p, const QString& tipo_preco);

// The grid rows the grid picker offers: the product's rows by code, only those
// with stock unless selling without stock is allowed.
struct LinhaGradeVenda {
    QString codigo, numeracao, codbarra, cor;
    double estoque = 0;
};
QList<LinhaGradeVenda> gradesDoProduto(db::Conexao& conexao, const QString& codproduto, bool estoqueNegativo);
std::optional<LinhaGradeVenda> gradePorCodigo(db::Conexao& conexao, const QString& codigo);

// The serials in stock (SITUACAO 1) the serial picker offers, by code.
struct SerialVenda {
    QString codigo, serial;
};
QList<SerialVenda> seriaisDoProduto(db::Conexao& conexao, const QString& codproduto);
std::optional<SerialVenda> serialEmEstoque(db::Conexao& conexao, const QString& codigo);

// ESTOQUE_ATUAL of the product's balance row; 0 without one.
double estoqueAtual(db::Conexao& conexao, const QString& codproduto);
// Stock available to this terminal: the balance's ESTOQUE_ATUAL (0 without a
// row) less the terminal's work rows of the product, in four decimals.
double estoqueDisponivel(db::Conexao& conexao, const QString& terminal, const QString& codproduto);

// The auto-parts product lookup's filters; empty ones do not apply.
struct FiltroAuto {
    QString produto, codigo, referencia, aplicacao, complemento;
    QString codfornecedor, codmarca;
    bool inicio = false;  // "INÍCIO": the name from its first character; "PARTE": anywhere
};
struct LinhaAuto {
    QString codigo, codbarra, produto, auto_aplicacao, localicazao, unidade, fornecedor, marca;
    core::Moeda precovenda;
};
// Products not inactive (SITUACAO other than 1), by name; at most `limite` rows.
QList<LinhaAuto> pesquisarAuto(db::Conexao& conexao, const FiltroAuto& f, int limite = 500);

// The subgroup's name when it belongs to the group.
std::optional<QString> subgrupoDoGrupo(db::Conexao& conexao, const QString& codgrupo, const QString& codigo);

// The settings the item entry reads.
struct ConfigItem {
    double descontoProduto = 0;  // DESCONTO_PRODUTO: largest item discount in percent, 0 no limit
    QString cadastroProduto;     // CADASTRO_PRODUTO: "PECAS" for auto parts
};
ConfigItem lerConfigItem(db::Conexao& conexao);


}  // namespace produtos
