// What the auto-parts and pharmacy product screens add to the product record:
// the defaults of a new product by business line, the ICMS rates accepted, the
// stock position, the pharmacy's twelve-month sales and purchases and the
// auto-parts lookup.
#pragma once

#include "db/conexao.h"
#include "produtos/produto.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace db {
class ModeloTabela;
}

namespace produtos {

// Incluir's defaults, code and registration date excluded. The pharmacy adds
// CODGRUPO "000001" and the classification "00 - Mercadoria para Revenda";
// the auto-parts TIPO is "VENDA" until the screen's classification box, which
// shows that same text, is saved.
Produto padroesProdutoAuto(const QDate& hoje);
Produto padroesProdutoFarma(const QDate& hoje);
extern const char* const kTipoRevenda;

// The product codes in name order (the screens' browse order) and one row.
QStringList codigosProdutosPorNome(db::Conexao& conexao);
Produto lerProduto(db::Conexao& conexao, const QString& codigo);

// The ICMS rates the screens accept: 0, 7, 12, 17, 18, 25 and 27.
bool aliquotaPermitida(double aliquota);
extern const char* const kAliquotaForaDaFaixa;

// The first balance row of the product; nullopt without one.
struct PosicaoEstoque {
    double estoqueInicial = 0, entradas = 0, saidas = 0, estoqueAtual = 0;
    QDateTime ultimaEntrada, ultimaSaida;
    QString notaFiscal;
};
std::optional<PosicaoEstoque> posicaoEstoque(db::Conexao& conexao, const QString& codproduto);

// The pharmacy's monthly figures: twelve months ending with the month of
// `hoje`, oldest first, each from its first day (included) to the next
// month's first day (excluded). Sales are kinds 2 and 9, purchases kind 1.
struct MovimentoMensal {
    std::array<QDate, 13> limites;  // limites[0] the oldest month's first day
    QStringList rotulos;            // "mm/yyyy", oldest first
    std::array<double, 12> vendas{}, compras{};
};
MovimentoMensal movimentoMensal(db::Conexao& conexao, const QString& codproduto, const QDate& hoje);

// The auto-parts lookup. Texts are matched in upper case and reach the
// statement as parameters; the name begins with the text (INÍCIO) or contains
// it, the other texts are contained; empty fields do not filter, but a
// product without a name is never listed.
enum class SituacaoAuto { Ativos, Inativos, Todos };
struct FiltroProdutoAuto {
    QString produto, codigo, referencia, aplicacao, complemento;
    QString codfornecedor, codmarca;
    bool inicio = false;
    SituacaoAuto situacao = SituacaoAuto::Ativos;
};
// Columns CODIGO, CODBARRA, PRODUTO, AUTO_APLICACAO, LOCALICAZAO, PRECOVENDA,
// UNIDADE, FORNECEDOR, MARCA, ordered by name.
void pesquisarProdutosAuto(db::Conexao& conexao, const FiltroProdutoAuto& filtro, db::ModeloTabela& modelo);

// Code and name of the suppliers and of the brands, by name, for the lookup's
// choices.
QList<QPair<QString, QString>> fornecedoresPorNome(db::Conexao& conexao);
QList<QPair<QString, QString>> marcasPorNome(db::Conexao& conexao);

// The audit row of a product deleted from the auto-parts screen.
void registrarExclusaoProduto(db::Conexao& econexao2, const QString& usuario, const QString& codigo,
                              const QString& nome);

}  // namespace produtos
