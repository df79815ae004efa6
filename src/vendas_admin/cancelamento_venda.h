// The cancellation of a posted sale: its checks and questions, then one posting that reverses what the closing
// wrote (cash-book counter-entries, receivables, finance-company credit, card receivables, grid, serial and batch
// stock, the movements) and marks the sale cancelled.
#pragma once

#include "caixa/movimento_caixa.h"
#include "core/erro.h"
#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vendas_admin {

using core::Moeda;

inline const QString kVendaJaCancelada = QStringLiteral("Esta venda já foi cancelada!");
inline const QString kAcessoNaoAutorizado = QStringLiteral("Desculpe! Seu acesso não foi autorizado!");
inline const QString kCaixaFechado =
    QStringLiteral("O caixa que efetuou esta venda está fechado! Impossível efetuar o cancelamento!");
inline const QString kParcelaRecebida = QStringLiteral(
    "Esta venda possui prestações com recebimentos lançados! Estorne os recebimentos antes de cancelar a venda.");

// A check that stops the cancellation, with the caption the user sees; nothing was written.
class Recusa : public core::Erro {
public:
    Recusa(const QString& texto, const QString& titulo) : core::Erro(texto), titulo_(titulo) {}
    QString titulo() const { return titulo_; }

private:
    QString titulo_;
};

// The sale row as the cancellation reads it.
struct VendaCancelavel {
    QString codigo;
    QDateTime data;
    QString codcaixa, codcliente, cliente, nrvenda;
    int situacao = 1;
    QString numeroCupomFiscal, codnfsaida;
    Moeda dinheiro, chequeav, chequeap, cartaocred, cartaodeb, crediario, convenio, financeira;
    Moeda total;
    QString codFinanceiraLancto;
    // The invoice that must be cancelled first: the fiscal-document number, or the NF-e made from the sale.
    QString numeroNota() const;
};

std::optional<VendaCancelavel> lerVenda(db::Conexao& conexao, const QString& codigo);

// The counter-entries of the sale's means, in the order 3, 5, 6, 7, 8, 4, 40, 42 and only where the amount is not
// 0, on the sale's desk at its current business date; codes not yet drawn. Every cash row the sale wrote is
// reversed, the convênio and finance-company ones included (the sale's receivables and finance credit go with it).
std::vector<caixa::Lancamento> estornosNoCaixa(db::Conexao& conexao, const VendaCancelavel& v, const caixa::Caixa& caixa);

// The posting, codes already drawn. Its first write marks the sale cancelled only while it is not (a second
// workstation gets kVendaJaCancelada); receivables other than the down payment with receipts are refused
// (kParcelaRecebida). Any failure rolls all of it back.
void postarCancelamento(db::Conexao& conexao, const VendaCancelavel& v, const std::vector<caixa::Lancamento>& caixa);

// What the cancellation needs from the program around it.
struct AmbienteCancelamento {
    db::Conexao& conexao;    // the posting
    db::Conexao& econexao2;  // codes and the audit row
    db::Conexao& conn;       // the user-control log
    int idUC = 0;
    QString codusuario;       // the audit row's user
    int nivelAutorizacao = 4;  // com.ini aju-usu
    std::function<bool(const QString& operacao, int nivel)> autentica;
    // Opens the invoice list on the invoice `numero` for its cancellation; true when it was cancelled there.
    std::function<bool(const QString& numero)> cancelarNota;
};

// The whole cancellation of sale `codigo`, every question and message through core::dialogos(). `pelaNota`: the
// invoice screen has just cancelled the sale's invoice (no release, no invoice route). Returns the sale's TOTAL when
// it was cancelled, nothing when it stopped (the reason already shown).
std::optional<Moeda> cancelarVenda(const AmbienteCancelamento& a, const QString& codigo, bool pelaNota);

}  // namespace vendas_admin
