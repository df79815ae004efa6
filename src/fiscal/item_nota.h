// Entering one item of an output invoice: finding its product, the item's
// amount and tax rules, and the item taken into the invoice held in memory
// with the header's running totals moved by difference. Nothing here writes
// the database: the invoice's save stores the items, their serials and grid
// stock.
#pragma once

#include "core/erro.h"
#include "fiscal/nota_saida.h"
#include "produtos/produto_venda.h"

#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// The product as the item entry reads it: c000025 with its balance (c000100)
// and its price build-up's PIS and COFINS rates (c000026).
struct ProdutoNota {
    QString codigo, codbarra, produto, unidade, classificacao, cst, csosn, piscofins, aplicacao;
    double aliquota = 0, margemAgregada = 0, peso = 0, pesoLiquido = 0, estoque = 0;
    double pisP = 0, cofinsP = 0;
    core::Moeda precoCusto, precoVenda;
    bool usaGrade = false;
};

std::optional<ProdutoNota> lerProdutoNota(db::Conexao& conexao, const QString& codigo);

// What the typed text found, trying in turn the code, the barcode, the name's
// beginning (without regard to case) and a serial number in stock.
struct BuscaItemNota {
    enum class Resultado { Produto, Varios, Nenhum } resultado = Resultado::Nenhum;
    std::optional<ProdutoNota> produto;
    QString serial;  // the typed serial, in stock: no serial picker is needed
};
BuscaItemNota buscarProdutoNota(db::Conexao& conexao, const QString& texto);

// The store's tax data the rules read (c000004).
struct LojaNota {
    QString optanteSimples = QStringLiteral("N");
    bool substituto = false;  // SUBSTITUTO_TRIBUTARIO "S"
    int crt = 3;
    double pis = 0, cofins = 0;
};
LojaNota lerLojaNota(db::Conexao& conexao, const QString& codfilial);

// The CSOSN field is open only to a Simples Nacional store (CRT 1 or 2); the
// save still wants a CSOSN on every item.
inline bool csosnEditavel(const LojaNota& loja) { return loja.crt == 1 || loja.crt == 2; }

enum class CampoItem { Nenhum, Produto, Quantidade, Unitario, Total, Cst, Csosn, Cfop };

// A refusal of the item entry: the text and title word for word, the field
// that takes the focus back.
class RecusaItem : public core::Erro {
public:
    RecusaItem(const QString& texto, const QString& titulo, CampoItem campo)
        : core::Erro(texto), titulo_(titulo), campo_(campo) {}
    const QString& titulo() const { return titulo_; }
    CampoItem campo() const { return campo_; }

private:
    QString titulo_;
    CampoItem campo_;
};

// The invoice's switches the item entry follows.
struct ContextoItem {
    LojaNota loja;
    bool custo = false;            // "Preço de Custo" (CUSTO_VENDA "C")
    bool baixarEstoque = true;     // "Baixar Produto do Estoque"
    bool estoqueNegativo = false;  // selling below zero allowed
    bool pecas = false;            // the settings' CADASTRO_PRODUTO "PECAS": no complement from the product
};
ContextoItem contextoItem(db::Conexao& conexao, const NotaSaida& nota, bool estoqueNegativo);

// The new item from its product, the serial or grid row chosen with it:
// quantity 1 at the cost or sale price, the product's tax data, the PIS and
// COFINS rates (the store's, or the build-up's above 0 for a store outside the
// Simples; none unless the product's PISCOFINS is "S"), weights, complement.
// A product without stock when stock is moved and may not go below zero:
// RecusaItem "Este produto não possue ESTOQUE!".
ItemNota itemDoProduto(const ProdutoNota& p, const ContextoItem& c, const QString& serial,
                       const std::optional<produtos::LinhaGradeVenda>& grade);

// Subtotal and total after the quantity or the price changed, and the PIS and
// COFINS on them for a product under PIS/COFINS. A zero price: RecusaItem.
void recalcularItem(ItemNota& item, bool custo, bool pisCofins);
// Entering by total: the quantity the typed total (with the discount) gives.
void lancarPeloTotal(ItemNota& item, core::Moeda total, bool custo, bool pisCofins);
// The discount typed in percent, or in money (its percent returned).
void descontoPercentual(ItemNota& item, double percentual);
double descontoValor(ItemNota& item, core::Moeda desconto);
// IPI amount on the total, when there is a rate.
void calcularIpi(ItemNota& item);
// PIS and COFINS amounts on their bases, when each has a rate.
void calcularPisCofins(ItemNota& item);

// The reduced-base factor of an ICMS rate and its reduction: the table for
// the rates 12, 17, 25 and 27 (0 for others); a reduction above 7 is the base's
// own cut, (100 − reduction) %.
double fatorBaseReduzida(double aliquota, double reducao);

// The rule run on leaving the CFOP: `mvaCfop` is the CFOP row's
// MARGEM_AGREGADA, which becomes the item's own MVA where an ST CST reads it.
void regraCfop(ItemNota& item, const LojaNota& loja, double mvaCfop);
// The rule run on leaving the ICMS rate or its reduction; it reads the item's
// own MVA (never one left by another item).
void regraIcms(ItemNota& item, const LojaNota& loja);

// The CFOP of the invoice's direction ("S": TIPO 2, else 1), its nature and MVA;
// nothing when there is none.
struct CfopItem {
    QString natureza;
    double margemAgregada = 0;
};
std::optional<CfopItem> cfopDoItem(db::Conexao& conexao, const QString& cfop, const QString& movimento);
std::optional<QString> descricaoCsosn(db::Conexao& conexao, const QString& csosn);

// The save's required fields in order (CFOP, CST, product, CSOSN).
std::optional<RecusaItem> conferirItem(const ItemNota& item);

// Takes the item into the invoice: `indice` out of the list adds it as the
// next item number, else it replaces that item (keeping its code, product,
// serial, grid, movement and number). The header's PIS, COFINS, ICMS and ST
// bases and amounts, IPI, returned IPI (VALOR_TOTAL_IPI_DEV, never in the IPI
// total), products value, discount and weights move by the difference from
// the item as it was; the total follows. An item's ST retained earlier (stRetida; `porCsosn`: the store's CRT is
// 1) moves neither the header's ST nor the total.
void aplicarItem(NotaSaida& nota, int indice, ItemNota item, bool porCsosn = false);

// Messages of the item entry, word for word.
inline const QString kProdutoNaoLocalizado = QStringLiteral("Produto não localizado!");
inline const QString kSemEstoque = QStringLiteral("Este produto não possue ESTOQUE!");
inline const QString kSemPrecoCusto = QStringLiteral("Produdo Sem Preço de Custo!, Verifique");
inline const QString kSemPrecoVenda = QStringLiteral("Produdo Sem Preço de Venda!, Verifique");
inline const QString kCstNaoCadastrada = QStringLiteral("CST não cadastrada!");
inline const QString kCsosnNaoCadastrado = QStringLiteral("CSOSN não cadastrado!");
inline const QString kCfopNaoEncontrado = QStringLiteral("CFOP não encontrado!");

}  // namespace fiscal
