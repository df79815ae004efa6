// The save of one purchase item with everything the item screen and its
// grid, serial, yield and price screens held while the user typed: the item
// row, the batch stock, the product's purchase columns, the price build-up
// (and the re-pricing group), the grid quantities and grid stock, the serials,
// the yield batch with its movements and the supplier's reference. The
// screens write nothing; this one posting writes it all or nothing.
#pragma once

#include "compras/nota_entrada.h"
#include "produtos/preco.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace compras {

// The product as the item screen reads it.
struct ProdutoCompra {
    QString codigo, produto, unidade, cst, classificacao_fiscal, codmarca, piscofins;
    double qtde_embalagem = 0;
    Moeda precocusto, precovenda;
    bool usa_serial = false, usa_grade = false, usa_rentabilidade = false;
};
std::optional<ProdutoCompra> lerProdutoCompra(db::Conexao& conexao, const QString& codigo);

// The text typed in the product field: a barcode first, then the code padded
// to six digits. "000000" (or nothing typed) asks for the lookup; an unknown
// code is Recusa "Produto não cadastrado!" (title "Aviso").
struct BuscaProduto {
    std::optional<ProdutoCompra> produto;  // none: open the lookup
};
BuscaProduto buscarProduto(db::Conexao& conexao, const QString& digitado);
// The supplier's own reference for the note's supplier: the product, or
// Recusa "Referência não Encontrado Para esse Produto!" (title "Aviso").
ProdutoCompra produtoDaReferencia(db::Conexao& conexao, const QString& codfornecedor, const QString& referencia);
// Whether the supplier has no such reference yet (the save then asks whether
// to record it).
bool referenciaNova(db::Conexao& conexao, const QString& codfornecedor, const QString& referencia);

// The description of a CST (c000083); none for an unknown code.
std::optional<QString> descricaoCst(db::Conexao& conexao, const QString& cst);

// The product chosen on an item: code and unit; on a new item also the
// fraction rule, CST, classification and quantity 1.
void preencherComProduto(ItemEntrada& i, const ProdutoCompra& p, bool incluindo);

// The columns the save needs filled (product, unit, CST, CFOP, quantity,
// subtotal, unit price, total), empty or zero ones by name.
QStringList camposObrigatoriosVazios(const ItemEntrada& i);
inline const QString kCamposEmVermelho = QStringLiteral("Os campos em vermelho são obrigatório o seu preenchimento!");
inline const QString kTotalNaoInformado = QStringLiteral("Valor Total do Item Não Informado! Verifique...");

// One size or colour of the item's grid: the product grid row and the
// quantity typed; `codigo` the c000033 row, empty until written.
struct LinhaGradeCompra {
    QString codigo, codgrade, numeracao;
    double qtde = 0;
};
// The grid as the grid screen opens it: the item's stored rows, or one row
// per size or colour of the product at 0 when it has none yet.
QList<LinhaGradeCompra> lerGradeCompra(db::Conexao& conexao, const QString& codproduto, const QString& codlancamento);
inline const QString kGradeNaoConfere = QStringLiteral(
    "Os valores digitados nesta grade não confere com a quantidade deste produto! Caso não queira utilizar esta "
    "grade, favor zerar todos os valores no campo \"QTDE\".");
// The item's quantity in stock units: quantity × fraction (a fraction of 0 counts as 1).
double quantidadeEstoque(const ItemEntrada& i);
// The closing check: the typed sum against the total; all at 0 passes.
bool gradeConfere(const QList<LinhaGradeCompra>& linhas, double total);

// One serial of the item; `codigo` empty for a serial typed now.
struct SerialCompra {
    QString codigo, serial;
    double estoque = 0;
    int situacao = 1;
};
QList<SerialCompra> lerSeriaisCompra(db::Conexao& conexao, const QString& codigoItem);
inline const QString kSerialEditadoVendido = QStringLiteral("Este serial já foi vendido! Impossível fazer edição do mesmo!");
inline const QString kSerialForaDoEstoque =
    QStringLiteral("Este serial não está no estoque! Impossível fazer exclusão pela nota de entrada!");
inline const QString kSeriaisNaoConferem =
    QStringLiteral("A quantidade de seriais digitados não confere com a quantidade deste produto! Favor verificar.");
// A serial this product already has in stock under another row.
QString textoSerialRepetido(const QString& serial);
// The closing check: as many serials as the item's quantity; none passes.
bool seriaisConferem(const QList<SerialCompra>& seriais, double qtde);

// One part of a yield breakdown as the yield screen holds it.
struct ParteRentabilidade {
    QString codigo, codproduto, produto;
    double rendimento = 0, quantidade = 0;
    Moeda valor;
};
// The opening: each part's quantity (Q × yield %) and value (quantity × unit price).
QList<ParteRentabilidade> abrirRentabilidade(db::Conexao& conexao, const ItemEntrada& i);
// A part's quantity typed: its yield becomes its share of Q.
void alterarQuantidadeParte(ParteRentabilidade& p, double quantidade, double q);
// Q − the spread sum.
double diferencaRateio(const QList<ParteRentabilidade>& partes, double q);
// The batch number after `ultimo` ("0000000041" → "0000000042"; none or empty → 1).
QString proximoLoteRentabilidade(const QString& ultimo);

// The price worksheet as the price screen left it, to be written with the item.
struct PrecoCompra {
    produtos::CalculoPreco calculo;
    bool novo = false;
    double pisEntradaP = 0, cofinsEntradaP = 0;
    Moeda pisEntrada, cofinsEntrada;
    // "Atualizar Grade e Produto": the product's price, cost and re-marking
    // date too; "Atualizar apenas a Grade" leaves the product as it is.
    bool atualizarProduto = false;
    // The price typed in "Preço de Venda:" that reaches the products.
    Moeda precoDigitado;
    // The supermarket group re-pricing answered Yes: the brand's products.
    QString grupoRemarcacao;
};

struct GravacaoItem {
    ItemEntrada item;
    bool incluindo = true;
    bool alterarCusto = false;  // com.ini valt_cus 1
    QString referenciaFornecedor;
    bool gravarReferencia = false;  // "Deseja Grava-lo?" answered Yes
    std::optional<PrecoCompra> preco;
    std::optional<QList<LinhaGradeCompra>> grade;
    std::optional<QList<SerialCompra>> seriais;
    QStringList seriaisExcluidos;  // c000022 codes
    std::optional<QList<ParteRentabilidade>> rentabilidade;
    QString loteRentabilidade;  // the batch number the save took
};

// The save: required fields and total checked first (Recusa, nothing
// written); then every write of the item in one posting. The item's credits
// come from the product's build-up (the worksheet's when there is one).
void gravarItemCompra(db::Conexao& conexao, db::Conexao& econexao2, const NotaEntrada& nota, GravacaoItem& g);

}  // namespace compras
