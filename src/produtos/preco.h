// A product's price build-up c000026: the record the price page edits, the
// cost-plus, divisor and margin rules with the page's field triggers, the
// profit percentage beside the product's prices and the batch update of the
// prices re-marked today. Amounts are money to four decimals, as the columns
// are read and written; percentages are floating point and never rounded,
// as the purchase entry and the invoices read them.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"
#include "moeda/moeda.h"
#include "produtos/produto.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace produtos {

// The columns the price page shows and edits; the others of the row (the
// purchase entry's) are never written from here.
struct CalculoPreco {
    QString codigo, codproduto;
    QDateTime dataAlteracao;
    core::Moeda valorUltimaCompra, icmsEntrada, desconto, frete, ipi, seguro, outrasDespesas, custoCompra,
        novoPrecoCusto;
    core::Moeda icmsSaida, pis, cofins, contribuicaoSocial, custoOperacional, comissao;
    core::Moeda totalCusto, lucro, precoVenda, novoPrecoVenda;
    double icmsEntradaP = 0, ipiP = 0, icmsSaidaP = 0, pisP = 0, cofinsP = 0, contribuicaoSocialP = 0,
           custoOperacionalP = 0, comissaoP = 0, totalCustoP = 0, lucroP = 0;
    // the auto-parts and pharmacy worksheet's own figures
    core::Moeda freteIpiOutras, outrosImpostos;
    double outrosImpostosP = 0;
    int precoAutomatico = 1;  // 1 "Cálcula Venda Automático" checked, 2 not
    int alteraAutomatico = 2;
};

// Column name -> member, for the figures of the page: an amount or a percentage.
struct ColunaCalculo {
    const char* coluna;
    core::Moeda CalculoPreco::*valor = nullptr;
    double CalculoPreco::*percentual = nullptr;
};
extern const ColunaCalculo kColunasCalculo[];
extern const int kTotalColunasCalculo;
// The columns the auto-parts and pharmacy worksheet reads and writes.
extern const ColunaCalculo kColunasPlanilha[];
extern const int kTotalColunasPlanilha;
// The column of either page by name; null for none.
const ColunaCalculo* colunaCalculo(const QString& coluna, bool planilha = false);

// A figure as its field shows it under `mascara`.
QString textoFigura(const CalculoPreco& c, const ColunaCalculo& k, const QString& mascara);
// Typed text into a figure: an amount as money typed (core::Moeda::deDigitado),
// a percentage as a number; empty text is 0, and text that is what the field
// shows keeps the exact figure (the four decimals behind the two shown).
// Returns whether the figure changed; text that is no figure (nullopt)
// changes nothing.
std::optional<bool> lerFigura(CalculoPreco& c, const ColunaCalculo& k, const QString& texto, const QString& mascara);

// What is left of the sale price once `percentual` % of it is taken, as the
// divisor of the cost (0.57 for 43 %). Both build-ups refuse 100 % or more
// with kDivisorSemPreco: there is no price, only a division by zero or a
// negative figure.
double restoDoPreco(double percentual);

// The rules. Each changes only the figures it names.
void regraCustoMaisDespesas(CalculoPreco& c);
// The sale price from the proposed cost divided by what is left of 100 % after
// the profit and the sale costs. At 100 % or more there is no such price: the
// refusal (core::Erro) leaves every figure as it was.
void regraDivisor(CalculoPreco& c);
extern const char* const kDivisorSemPreco;
// Any rule or trigger below whose figure would pass what money holds refuses
// with this (core::Erro) and keeps every figure.
extern const char* const kForaDoAlcance;
// The profit percentage from the proposed sale price typed, then the
// cost-plus rule with the profit value that gives that price back.
void regraMargem(CalculoPreco& c);

// The auto-parts and pharmacy worksheet: purchase cost divided by what is left
// after the percentages taken from the sale price. Leaving the purchase value
// or the freight: cost, both totals as they stand, and the price when the
// total percentage is not 0. Leaving a percentage: the total, the price, and
// each amount whose percentage is not 0 (a percentage set to 0 leaves its old
// amount). Nothing is rounded. A total of 100 % or more is refused
// (core::Erro kDivisorSemPreco) and every figure is kept.
void planilhaSairCompra(CalculoPreco& c);
void planilhaSairPercentual(CalculoPreco& c);
// A new worksheet row: purchase value and purchase cost the product's cost.
CalculoPreco novaPlanilhaPreco(const Produto& p, const QString& codigo);

// The fields of the page whose leaving recalculates.
enum class CampoPreco {
    ValorNota, IcmsValor, Desconto, Frete, Seguro, OutrasDespesas, TotalCustos,  // values: purchase side
    IpiValor,
    IcmsPercentual, IpiPercentual, LucroPercentual, ComissaoPercentual,
    IcmsSaidaPercentual, PisPercentual, CofinsPercentual, ContribuicaoPercentual, CustoOperacionalPercentual,
    NovoPrecoVenda,
};
// Whether leaving the field puts the build-up into editing by itself; the
// other fields act only while it is being edited.
bool campoPoeEmEdicao(CampoPreco campo);
// What leaving the field does to the build-up being edited. `lembrado` is the
// proposed sale price remembered when the page loaded or "Novo Preço de Venda"
// was entered. Returns whether anything was recalculated.
bool sairCampoPreco(CalculoPreco& c, CampoPreco campo, core::Moeda lembrado);

// The product's cost typed anew: proposed cost = cost, divisor rule.
void aplicarCustoDoProduto(CalculoPreco& c, core::Moeda precocusto);
// The product's sale price typed anew: proposed sale price = price, margin rule.
void aplicarVendaDoProduto(CalculoPreco& c, core::Moeda precovenda);

// "LUCRO (%)": the whole part of sale × 100 / cost − 100, toward zero, worked
// out on the exact amounts (1,15 over 1,00 is 15, not the 14 a binary
// fraction gives); none for a cost of 0.
std::optional<qint64> percentualLucro(core::Moeda precovenda, core::Moeda precocusto);

// The product's first build-up row (by code), if any.
std::optional<CalculoPreco> lerCalculoPreco(db::Conexao& conexao, const QString& codproduto);
// A new build-up from the product: purchase value and goods cost = its cost,
// sale price = its sale price, changed now, automatic price.
CalculoPreco novoCalculoPreco(const Produto& p, const QString& codigo, const QDateTime& agora);
// Writes the page's columns (insert when `novo`) in the caller's transaction;
// `planilha` writes only the worksheet's columns.
void escreverCalculoPreco(db::Conexao& conexao, const CalculoPreco& c, bool novo, bool planilha = false);

// What "Atualizar Preços" puts into the product: PRECOVENDA and
// PRECOVENDA_NOVO the proposed sale price; PRECOCUSTO the purchase value when
// the proposed cost differs from `custoLembrado` (the proposed cost remembered
// when "Preço de Custo" was entered: 0, since it is never editable).
struct PrecosAplicados {
    core::Moeda precovenda;
    std::optional<core::Moeda> precocusto;
};
PrecosAplicados precosParaProduto(const CalculoPreco& c, core::Moeda custoLembrado);
extern const char* const kProdutoForaDeEdicao;

// The batch update of the prices re-marked on `hoje`: every build-up row
// changed that day, by product code; its product gets PRECOCUSTO_ANTERIOR and
// PRECOVENDA_ANTERIOR from its prices before, PRECOVENDA the proposed sale
// price and DATA_REMARCACAO_VENDA the row's change date; the row's PRECO_VENDA
// becomes its proposed one. One posting, one commit; returns the rows read
// (0: nothing was written). `progresso` hears (done, total).
int atualizarPrecosRemarcados(db::Conexao& conexao, const QDate& hoje,
                              const std::function<void(int, int)>& progresso = {});
extern const char* const kSemRemarcacaoHoje;

}  // namespace produtos
