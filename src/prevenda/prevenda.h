// The cash desk's side of the pre-sales the point-of-sale program records
// (c000074 headers, c000075 items): the list, the checks of the checkout, the
// deletion and the client change, the closing's payment check and the one
// posting that turns a pre-sale into a sale.
#pragma once

#include "caixa/cheques.h"
#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "db/conexao.h"
#include "financeiro/duplicata_receber.h"
#include "financeiro/plano.h"
#include "moeda/moeda.h"
#include "vendas/fechamento_venda.h"
#include "vendas/inicio.h"
#include "vendas/nota_papel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace prevenda {

// "Esta pré-venda já foi fechada ou excluída em outro caixa! Nada foi gravado."
extern const char* const kPrevendaFechada;

struct Prevenda {
    QString CODIGO;
    QDateTime DATA;
    QString CODCLIENTE, CODVENDEDOR, OBS, RETIRADO;
    core::Moeda MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO,
        MEIO_CONVENIO;
    core::Moeda SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL;
    QString cliente, vendedor;  // the names looked up for the list
};

// Every pre-sale but the point of sale's quotes (TIPO 9), by CODIGO.
std::vector<Prevenda> listarPrevendas(db::Conexao& conexao);

// The row the list keeps current after a refresh: the same pre-sale by its
// code, the same position only when that pre-sale is gone; -1 for an empty list.
int posicaoAposReler(const std::vector<Prevenda>& lista, const QString& codigoAtual, int posicaoAnterior);

// The "Forma" label: the first means above 0 in the list's order, empty when none is.
QString formaDaPrevenda(const Prevenda& p);

struct ItemPrevenda {
    QString CODIGO, CODPRODUTO, PRODUTO, CODBARRA, CST, UNIDADE, SERIAL, CODGRADE;
    QDateTime DATA;
    double QTDE = 0, ALIQUOTA = 0;
    double COMISSAO = 0;  // the product's commission rate
    core::Moeda UNITARIO, TOTAL, DESCONTO, ACRESCIMO;
};

// The items the screen shows: NUMERONOTA = the pre-sale's code and DATA = its date.
std::vector<ItemPrevenda> lerItens(db::Conexao& conexao, const QString& codigo, const QDateTime& data);

// With ESTOQUE_NEGATIVO 0, the message of the first item whose quantity passes
// its product's balance (each row on its own); nothing otherwise.
std::optional<QString> faltaDeEstoque(db::Conexao& conexao, const std::vector<ItemPrevenda>& itens);

// Header and the items the screen shows, in one transaction. A pre-sale no
// longer there (closed or deleted at another desk) is a vendas::RecusaVenda
// with kPrevendaFechada and nothing is deleted.
void excluirPrevenda(db::Conexao& conexao, const QString& codigo, const QDateTime& data);
// The client of header and items, in one transaction; refused the same way.
void trocarCliente(db::Conexao& conexao, const QString& codigo, const QDateTime& data, const QString& codcliente);

// The closing's payment check at "Confirmar": sum and difference recomputed
// from the means; a discount raised above the pre-sale's own and past
// DESCONTO_TOTALNOTA (0: no limit) asks the "Desconto Nota" release at level 3; an
// underpayment above 0.001 is refused; an overpayment is handed back as change
// taken off the cash (which may go below 0 when the other means pay too much).
struct ConferenciaPagamento {
    bool segue = false;
    QString titulo, mensagem;          // the refusal
    std::optional<core::Moeda> troco;  // shown in the change window
};
ConferenciaPagamento conferirPagamento(vendas::ValoresVenda& v, core::Moeda descontoPrevenda,
                                       double descontoTotalNota, const std::function<bool(const QString&, int)>& liberar);

// The checkout's credit check: with VENDA_LIMITE_CLIENTE 1 a blocked (3),
// observed (2) or credit-bureau listed (5) client is asked whether to go on and
// then the "Liberar venda" release at level 4; then, whatever the setting, a
// client with a LIMITE whose available limit (LIMITE minus the open
// receivables) is 0 or less is asked the limit question and the same release.
// The pre-sale's own amount does not enter the comparison.
vendas::ResultadoCredito verificarCreditoPrevenda(db::Conexao& conexao, const vendas::Contraparte& cliente,
                                                  bool limiteCliente, core::Dialogos& dialogos,
                                                  const vendas::Liberacao& liberar);

// The closing's credit step at "Confirmar", only with crediário or convênio
// and VENDA_LIMITE_CLIENTE 1: a blocked (3) or listed (5) client is refused,
// one under observation (2) is asked, and a crediário above the available
// limit asks the release at level 4. False: stop, nothing written.
bool conferirCreditoFechamento(const vendas::ValoresVenda& v, const vendas::ClienteFechamento& cliente,
                               bool limiteCliente, core::Dialogos& dialogos, const vendas::Liberacao& liberar);

// What the closing hands the posting.
struct FechamentoPrevenda {
    QString prevenda;  // c000074 CODIGO
    QString codigo;    // the sale code drawn when the closing was shown
    QDate data;        // the desk's business date
    QString codcaixa, codvendedor, codcliente, nomeCliente, codregiao;
    vendas::ValoresVenda valores;  // the cash after the change
    std::vector<financeiro::LinhaPlano> plano;
    QList<caixa::Cheque> cheques;
    QString financeiraCodigo, financeiraNome, financeiraProposta, financeiraBordero;
    QDate financeiraData;
    std::vector<ItemPrevenda> itens;
    QString planoVendaAv, planoVendaAp;
    // The store-mode closing: the sale is a fiscal coupon's (CUPOM_FISCAL 1)
    // with its commission shares, on the sale and the open instalments; the
    // grid stock is lowered and the products' last sale date is left alone.
    bool loja = false;
    // The store's paper invoices, numbered and coded before the posting
    // (prepararNotasLoja); the sale's NUMERO_CUPOM_FISCAL takes the last one's number.
    std::vector<vendas::NotaPapel> notas;
};

// The commission shares of a sale: the percentage of the subtotal sold in
// items whose product's rate is 5 or more (p5) and below 5 (p3); the plain
// sums when the subtotal is not above 0.
struct Comissoes {
    core::Moeda p5, p3;
};
Comissoes comissoes(const std::vector<ItemPrevenda>& itens, core::Moeda subtotal);

struct PrevendaPostada {
    QString codigo;
    QString financeiraLancto;  // drawn at every posting, kept in the sale row
};

// Codes drawn first, then in one core::postar: the pre-sale's header deleted
// (a pre-sale no longer there is refused with kPrevendaFechada and nothing is
// written), the sale row, the cash rows (crediário last), the finance credit,
// the receivables of crediário or convênio, one stock movement per item and
// each product's last sale date. The items stay in c000075. In the store
// mode, an item whose grid code has its c000021 row lowers that row's stock
// (no floor) and its movement carries the code; one without a row changes no
// stock and leaves the movement's CODGRADE empty. The store's invoices are
// written last, with a counter step each (a number another desk took
// meanwhile is a vendas::RecusaVenda and nothing is written). Any other failure
// rolls everything back and raises core::Erro with vendas::kErroPostagemVenda.
PrevendaPostada postarPrevenda(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoPrevenda& f);

// The store's ECF setting (c000004 "000001"): "N" when the store prints no
// invoice at the closing.
QString ecfDaLoja(db::Conexao& conexao);

// The page duplicates' number: the order number padded to 6 with zeros (never
// cut), "/", the desk year's two last digits and the instalment's letter (1 to
// 26 give A to Z, any other none).
QString numeroDuplicata(qint64 ordem, const QDate& dataCaixa, int prestacao);


// The instalment plan of a closing: the rows and, per row, the interest its
// condition added, so that the check compares the amount planned with the
// rows before interest.
struct PlanoPrevenda {
    std::vector<financeiro::LinhaPlano> linhas;
    std::vector<core::Moeda> juros;
    core::Moeda valor;  // the amount planned: the crediário, or the convênio when there is no crediário
};

// "CONVENIO" when com.ini pdv-loj is "2" and there is a convênio amount; "CARTEIRA" otherwise.
QString tipoDoPlano(const QString& pdvLoj, core::Moeda convenio);

// The plan of the condition named `nome` (any case): per condition row m = 1,
// 2, …, due the desk date plus DIAS, PERCENTUAL % of the amount planned in
// cents (remainder on the last row), plus JUROS % of it; document sale code +
// "/" + m. Refused (vendas::RecusaVenda) when the condition does not exist or
// has no rows.
PlanoPrevenda planoPorCondicao(db::Conexao& conexao, const QString& nome, const QString& codvenda,
                               const QDate& dataCaixa, core::Moeda crediario, core::Moeda convenio,
                               const QString& pdvLoj);
// `n` monthly instalments of the amount planned, in cents with the remainder on the last.
PlanoPrevenda planoEmParcelas(int n, const QString& codvenda, const QDate& dataCaixa, core::Moeda crediario,
                              core::Moeda convenio, const QString& pdvLoj);
// The amount planned less the rows as they stand now (edits included), before interest.
core::Moeda diferencaDoPlano(const PlanoPrevenda& plano);

// One page duplicate per plan row, numbered by numeroDuplicata, issued on the
// desk date, sorted by number.
std::vector<financeiro::FolhaDuplicata> folhasDuplicata(const core::Emitente& emitente,
                                                        const financeiro::SacadoDuplicata& sacado,
                                                        const std::vector<financeiro::LinhaPlano>& plano,
                                                        const QDate& dataCaixa, qint64 ordem,
                                                        const financeiro::ReferenciaFatura& fatura);

}  // namespace prevenda
