// A quote posted: into a sale, into an output invoice of model "01" with its
// sale, or into a return invoice with its sale row. The refusals asked before
// anything is drawn, the one posting that writes every row, and the short
// postings of the cheques and cards the screens collect after its commit.
#pragma once

#include "caixa/cheques.h"
#include "caixa/movimento_caixa.h"
#include "financeiro/cartoes.h"
#include "moeda/moeda.h"
#include "orcamentos/orcamento.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orcamentos {

enum class Rota {
    Venda,       // "Finalizar" with GERA_NF other than 1
    NotaFiscal,  // "Finalizar" with GERA_NF 1: the invoice, then the sale
    Devolucao,   // the print screen's "NFE - Devolução"
};

Rota rotaDoOrcamento(const CabecalhoOrcamento& c);

// The seven payment kinds of a plan row, in the order their cash-book rows are
// written. A row whose TIPO is none of these texts exactly counts nowhere.
enum TipoPagamento {
    kDinheiro,
    kChequeAvista,
    kChequePredatado,
    kCartaoDebito,
    kCartaoCredito,
    kCarteira,
    kBoleto,
    kTiposPagamento
};
QString textoTipoPagamento(TipoPagamento t);

// Each kind's total in cents (the plan keeps its shares to the ten-thousandth).
using TotaisPagamento = std::array<Moeda, kTiposPagamento>;
TotaisPagamento totaisDoPlano(const std::vector<Parcela>& plano);

// The refusals of the quote and its plan, in order: already sold, already
// invoiced (each route with its own words), no plan row, rows without a kind.
void conferirFinalizacao(const Orcamento& o, Rota rota);
// The product-screen variant the route takes ("NORMAL" or "FARMA"; "NORMAL" for
// the return): any other is a Recusa naming it, asked before the desk login.
void conferirCadastroProduto(const QString& cadastroProduto, Rota rota);
// The desk the login accepted: Recusa "Este caixa está fechado! Favor
// verificar..." unless it is open.
caixa::Caixa caixaDaFinalizacao(db::Conexao& conexao, const QString& codigo);

// The invoice number the prompt proposes: the store's counter, six digits.
QString numeroNotaProposto(db::Conexao& conexao);
// A number typed in the prompt: the refusal's text when it is not digits or an
// invoice of model "01" and the store's series holds it already.
std::optional<QString> conferirNumeroDigitado(db::Conexao& conexao, const QString& numero);

// The observation lines the return invoice's dialog proposes: the three
// Simples lines once an item's product exists, else three empty lines.
std::array<QString, 3> observacoesDevolucao(db::Conexao& conexao, const QString& codigo);

struct PedidoFinalizacao {
    QString codigo;  // the quote
    Rota rota = Rota::Venda;
    caixa::Caixa caixa;  // the desk of the login: its code and business date
    QDateTime agora;
    // The invoice routes: the number typed over the proposal, or none when the
    // proposal was kept (the counter's value at the posting is then taken).
    std::optional<QString> numeroDigitado;
    qint64 numeroMostrado = 0;
    bool usaNfe = false;                    // vusa_nfe "1": NFE_SITUACAO 3 on the sale's invoice
    std::array<QString, 3> observacoes;     // the return invoice's INF1..INF3
    // The sale's code drawn before the posting (vendas::sortearCodigoVenda) when
    // the cheque and card entries ran first, since their rows carry it; empty:
    // the posting draws it.
    QString codvenda;
    // What those entries collected, written by the posting with the sale: a
    // sale paid by card never stands without its card receivables.
    QList<caixa::Cheque> cheques;
    QList<financeiro::Cartao> cartoes;  // codes drawn by the posting ("000124")
    // A total below zero pays money out of the drawer: the supervisor's release
    // "Liberar venda" (level 4, as the sale's zero-or-negative closing asks) was given.
    bool liberadoNegativo = false;
};

inline const QString kMsgTotalNegativo =
    QStringLiteral("O total deste orçamento é negativo! A finalização precisa da liberação do supervisor.");

struct Finalizacao {
    QString codvenda;
    QString numeroNota, codigoNota;  // the invoice routes
    bool numeroDiferente = false;    // the proposal shown was taken meanwhile: another number was used
    QString codcliente;
    TotaisPagamento totais{};
};

// The posting. It reads the quote again and runs conferirFinalizacao, draws
// every code in one block per counter, then writes in one core::postar: first
// the quote's CODVENDA on the condition that it is still open (so two desks
// never both post it), then the invoice number (fiscal's numbering: the counter
// moves past the number taken; a number already used is refused), the invoice,
// the cash-book rows, the sale, the movements, the batches, the client's last
// purchase and the receivables. Any failure rolls all of it back; drawn codes
// stay spent. Recusa for a refusal; the database's error otherwise.
Finalizacao postarFinalizacao(db::Conexao& conexao, db::Conexao& econexao2, const PedidoFinalizacao& p);

// Cheques and card instalments collected apart from a finish, each in a short
// posting of its own (card codes drawn on "000124"). The finish itself takes
// them in PedidoFinalizacao and writes them in its one posting.
void gravarChequesFinalizacao(db::Conexao& conexao, const QList<caixa::Cheque>& cheques);
void gravarCartoesFinalizacao(db::Conexao& conexao, db::Conexao& econexao2, QList<financeiro::Cartao> cartoes);

}  // namespace orcamentos
