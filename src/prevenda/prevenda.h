// The cash desk's side of the pre-sales the point-of-sale program records
// (c000074 headers, c000075 items): the list, the checks of the checkout, the
// deletion and the client change, the closing's payment check and the one
// posting that turns a pre-sale into a sale.
#pragma once

#include "caixa/cheques.h"
#include "core/dialogos.h"
#include "db/conexao.h"
#include "financeiro/plano.h"
#include "moeda/moeda.h"
#include "vendas/fechamento_venda.h"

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
// DESCONTO_TOTALNOTA asks the "Desconto Nota" release at level 3; an
// underpayment above 0.001 is refused; an overpayment is handed back as change
// taken off the cash (which may go below 0 when the other means pay too much).
struct ConferenciaPagamento {
    bool segue = false;
    QString titulo, mensagem;          // the refusal
    std::optional<core::Moeda> troco;  // shown in the change window
};
ConferenciaPagamento conferirPagamento(vendas::ValoresVenda& v, core::Moeda descontoPrevenda,
                                       double descontoTotalNota, const std::function<bool(const QString&, int)>& liberar);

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
};

struct PrevendaPostada {
    QString codigo;
    QString financeiraLancto;  // drawn at every posting, kept in the sale row
};

// Codes drawn first, then in one core::postar: the pre-sale's header deleted
// (a pre-sale no longer there is refused with kPrevendaFechada and nothing is
// written), the sale row, the cash rows (crediário last), the finance credit,
// the receivables of crediário or convênio, one stock movement per item and
// each product's last sale date. The items stay in c000075. Any other failure
// rolls everything back and raises core::Erro with vendas::kErroPostagemVenda.
PrevendaPostada postarPrevenda(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoPrevenda& f);

// The page duplicates' number: the order number padded to 6 with zeros (never
// cut), "/", the desk year's two last digits and the instalment's letter (1 to
// 26 give A to Z, any other none).
QString numeroDuplicata(qint64 ordem, const QDate& dataCaixa, int prestacao);

}  // namespace prevenda
