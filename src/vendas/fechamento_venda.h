// The closing of a sale: the checks of the payment split and the one posting
// that writes the sale (c000048), its cash-book rows, receivables, cheques,
// finance-company credit, card receivables, stock movements, deliveries and
// the client's last purchase, from a plain record that reads no screen.
#pragma once

#include "caixa/cheques.h"
#include "core/dialogos.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "financeiro/config_fechamento.h"
#include "financeiro/plano.h"
#include "produtos/entregas.h"
#include "vendas/itens_venda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vendas {

// the closing's settings, the client's columns and the card brands, which the
// invoice payment reads too
using financeiro::bandeirasCartao;
using financeiro::ClienteVenda;
using financeiro::ConfigFechamento;
using financeiro::EntradaBandeira;
using financeiro::lerClienteVenda;
using financeiro::lerConfigFechamento;

extern const char* const kErroPostagemVenda;  // "Esta venda não poder ser concluída por ter gerado erros! ..."

// The amounts of the closing screen.
struct ValoresVenda {
    core::Moeda rsubtotal, rdesconto2, racrescimo2, rtotal;
    core::Moeda rdinheiro, rchequeav, rchequeap, rcartaocred, rcartaodeb, rcrediario, rconvenio, rfinanceira;
    core::Moeda soma() const;
};

// A card paid part of the sale: the brand's c000013 NUMERO as stored (kept
// with the list entry) and the count of instalments.
struct CartaoVenda {
    QString numero;
    int parcelas = 1;
};

// One c000115 row the delivery control hands the posting.
using EntregaVenda = produtos::Entrega;

struct FechamentoVenda {
    QString codigo;  // the sale code drawn at the sale start
    QString natoperacao = QStringLiteral("venda");
    QDateTime data;  // the desk's business date with the time of day the confirmation started
    QString codcaixa, codvendedor, codcliente, nomeCliente, codregiao;
    QString obs;       // vobs_venda
    QString retirado;  // the pick-up name
    QString cupomFiscal;
    ValoresVenda valores;
    bool cadastroCartao = false;  // VENDA_CADASTRO_CARTAO
    CartaoVenda credito, debito;
    std::vector<financeiro::LinhaPlano> plano;  // in PRESTACAO order
    QList<caixa::Cheque> cheques;
    QString financeiraCodigo, financeiraNome, financeiraProposta, financeiraBordero;
    QDate financeiraData;
    QList<ItemVenda> itens;  // in ITEM order
    // The terminal whose work rows (CL00001) hold the items: the posting deletes
    // them, so the next sale screen there has nothing to give back. Empty when
    // the items were not put together on a terminal.
    QString terminal;
    std::vector<EntregaVenda> entregas;
    double pis = 0, cofins = 0;  // the store's rates, percent
    QString planoVendaAv, planoVendaAp;  // PLANO_VENDA_AV, PLANO_VENDA_AP
};

// What the posting wrote that the prints and the screens use afterwards.
struct VendaPostada {
    QString codigo;
    QString financeiraLancto;  // vfinanceira_lancto
};

// Refuses, before anything is drawn or written, what would otherwise lose the
// whole sale at the database or write it short: an observation or pick-up name
// over 50 characters, a finance amount without a company or a valid payment
// date, a card amount whose brand is not registered or whose count is below 1;
// and what no screen sends: an amount or quantity past what the columns keep
// (conferirItensDaPostagem), a negative means of payment other than the cash
// (the cash goes below 0 only as the change of an overpayment), a discount
// above the subtotal, a client (a supplier outside mode "venda"), desk or
// product code that does not exist.
// Raises RecusaVenda with the user's text.
void conferirFechamento(db::Conexao& conexao, const FechamentoVenda& f);

// The posting: codes drawn in one block per counter, then every row in one
// transaction of `conexao` under the lock-conflict retry and one commit, the
// terminal's work rows deleted with it. A desk whose day is no longer open
// (caixa::conferirDiaAberto) is a RecusaVenda with its text; any other
// failure rolls everything back and raises core::Erro with
// kErroPostagemVenda (the engine's text in the detail log).
VendaPostada postarVenda(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoVenda& f);

// The closing's checks of the split, in the screen's order (confirm steps 1
// to 8); each refusal is a message through `dialogos` and a stop.
struct ClienteFechamento {
    int situacao = 1;
    QString obs[4];
    core::Moeda limite;
    core::Moeda disponivel;       // vcredito_cliente
    QString limiteMostrado;       // the sale screen's limit label
};

enum class CampoFechamento { Nenhum, Credito, Debito, Crediario, Convenio, Dinheiro };

struct ConferenciaSplit {
    bool segue = false;
    CampoFechamento foco = CampoFechamento::Nenhum;
    std::optional<core::Moeda> troco;  // shown in the change window
};

// rdesconto1 is the discount in percent; `marcaCredito`/`marcaDebito` tell
// whether a brand is selected. On success `v` holds the means as posted
// (the cash after the change).
ConferenciaSplit conferirSplit(ValoresVenda& v, double rdesconto1, bool marcaCredito, bool marcaDebito,
                               const ConfigFechamento& config, const ClienteFechamento& cliente,
                               core::Dialogos& dialogos, const std::function<bool(const QString&, int)>& liberar);

}  // namespace vendas
