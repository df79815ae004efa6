// The price worksheet after a purchase: the build-up row made from the item
// being saved, the goods' cost from the purchase's value, taxes and expenses,
// the sale price from the sale-side percentages and the profit, and the
// supermarket group re-pricing. The worksheet is held in memory; the item's
// save writes it (item_compra.h).
#pragma once

#include "compras/item_compra.h"

#include <QDateTime>

namespace compras {

// The store's figures the worksheet takes (c000004).
struct LojaCompra {
    QString uf;
    bool optanteSimples = false;
    double pis = 0, cofins = 0;
};
LojaCompra lerLojaCompra(db::Conexao& conexao, const QString& codempresa);

// The product's build-up row with the purchase's entry PIS and COFINS.
std::optional<PrecoCompra> lerPrecoCompra(db::Conexao& conexao, const QString& codproduto);

// The worksheet the item's save opens: a new row from the item's figures
// (freight, insurance and other expenses as the item's amounts), or the
// stored one with the purchase's unit value, cost and per-unit expenses
// (each only when above 0), the IPI and, outside the simple regime, the ICMS
// entry rate (the reduction when there is one). The store's PIS and COFINS go
// in when the product's PISCOFINS is "S".
PrecoCompra montarPrecoCompra(std::optional<PrecoCompra> existente, const ItemEntrada& i, const ProdutoCompra& p,
                              const LojaCompra& loja, const QDateTime& agora);
// "Atualização de Preço de Venda  -  Inclusão" / "  -  Alteração".
QString tituloPrecoCompra(bool novo);

// The cost as the screen shows it on opening: without the entry PIS and
// COFINS credits, which every later recalculation deducts.
void custoAoAbrir(PrecoCompra& p);
// Cost, new cost, total of the sale-side rates, price (0 for a cost of 0 or
// below) and each sale-side amount. Profit plus sale-side rates of 100 % or
// more is refused (core::Erro, produtos::kDivisorSemPreco) before any figure
// changes.
void recalcularPrecoCompra(PrecoCompra& p);

enum class CampoPrecoCompra {
    ValorNota, IcmsEntrada, PisEntrada, CofinsEntrada, Desconto, Frete, Seguro, OutrasDespesas, Ipi,
    PisSaida, CofinsSaida, ContribuicaoSocial, CustoOperacional, Comissao, IcmsSaida,
    IcmsEntradaP, PisEntradaP, CofinsEntradaP, IpiP, LucroP, PrecoVenda,
};
// Leaving a field: the entry amounts follow their rates, then the
// recalculation; leaving the price changes nothing.
void sairCampoPrecoCompra(PrecoCompra& p, CampoPrecoCompra campo);

// "Atualizar Grade e Produto" (true) or "Atualizar apenas a Grade": the new
// price and today's date; the typed price is what reaches the products.
void confirmarPrecoCompra(PrecoCompra& p, bool produtoTambem, const QDateTime& agora);
inline const QString kPrecoNaoInformado = QStringLiteral("Preço de Venda Não Informado!");

// The settings row's line of business (2 supermarket) and product screen
// ("NORMAL", "FARMA", ...).
struct AjustesCompra {
    int ramoAtividade = 0;
    QString cadastroProduto;
};
AjustesCompra lerAjustesCompra(db::Conexao& conexao);

// The group the second button re-prices: only in the supermarket line with
// the standard product screen, and never the brand "000001"; empty for none.
QString grupoParaRemarcar(int ramoAtividade, const QString& cadastroProduto, const QString& codmarca);
QString perguntaGrupo(const QString& codmarca);

}  // namespace compras
