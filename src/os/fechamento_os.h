// The closing of a service order: its instalment plan, the payment checks (credit
// limit, change), the one posting that closes the order with its cash-book rows,
// receivables and periodic row, and the periodic-service schedule. Both closing
// screens and the agenda's finishing drive these; tests drive them with no window.
#pragma once

#include "financeiro/plano.h"
#include "os/ordem_servico.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace os {

// ---------------------------------------------------------------- the plan

// A plan of the crediário amount and what its rows must add up to: the amount
// plus the interest its condition adds to some rows.
struct PlanoOS {
    std::vector<financeiro::LinhaPlano> linhas;
    Moeda alvo;
};

// One row per condition row, numbered from 1: due DIAS days after the order's
// date, its share of the amount in cents with the rounding remainder on the last
// row, and a row with JUROS gets that percentage of its share on top (in cents);
// DOCUMENTO order code + "s" + n unpadded, TIPO "CARTEIRA". A condition whose
// percentages fall short of 100 gives a plan that falls short too.
PlanoOS planoOSDaCondicao(const financeiro::CondicaoPagamento& condicao, const QString& codigo, const QDate& data,
                          Moeda crediario);
// `n` monthly instalments of the amount in cents, the remainder on the last, due
// on the order's day of the month (the month's last day where it lacks it).
PlanoOS planoOSIgual(int n, const QString& codigo, const QDate& data, Moeda crediario);
// The plan's target less its rows.
Moeda diferencaPlanoOS(const PlanoOS& plano);

// ------------------------------------------------------ payment checks

struct MeiosOS {
    Moeda dinheiro, chequeav, chequeap, cartaocred, cartaodeb, crediario;
    Moeda soma() const { return dinheiro + chequeav + chequeap + cartaocred + cartaodeb + crediario; }
    bool zerados() const { return soma().ehZero() && dinheiro.ehZero() && crediario.ehZero(); }
};

// The client's LIMITE less its open receivables (an empty sum counts as 0).
Moeda limiteDisponivel(db::Conexao& conexao, const QString& codcliente);
// VENDA_LIMITE_CLIENTE of the settings is 1.
bool verificaLimite(db::Conexao& conexao);
// The credit question: asked when the check is on and the crediário amount is
// greater than the available limit (so a negative limit asks even for 0).
bool precisaLiberarCredito(bool verificar, Moeda crediario, Moeda disponivel);
QString perguntaLimite(Moeda disponivel);

inline const QString kMsgFormasNaoConferem =
    QStringLiteral("Os valores informados nas formas de pagamento não confere com o valor total desta O.S.! Favor "
                   "verificar!");

// The change step, given the difference total − sum: payments equal to the total
// pass as they are; payments above it give change out of the cash (which then
// keeps only what stays in the drawer) when the cash covers the excess. Anything
// else, payments short of the total included, is refused (Recusa with the
// mismatch message): money not received is never booked as cash.
struct ResultadoTroco {
    Moeda troco;  // zero: no change window
    MeiosOS meios;
};
ResultadoTroco aplicarTroco(const MeiosOS& meios, Moeda total);

// ------------------------------------------------------------ the posting

// Everything a closing writes, as the screen (or the agenda) collected it.
struct FechamentoOS {
    Ordem ordem;        // the order as edited; a new one (the agenda's) is inserted with its services
    QString codcaixa;   // the desk that receives the money
    QString hora;       // the opening time a new order is stored with
    Moeda subtotal, desconto, acrescimo, total;
    MeiosOS meios;      // after the change step
    bool lancarNoCaixa = true;                  // the general screen's box; the vehicle screen always posts
    std::vector<financeiro::LinhaPlano> plano;  // this terminal's rows, when there is a crediário amount
    bool periodico = false;                     // the order screen's periodic choice "S" (general orders)
    int diasPeriodico = 0;
    QString codagenda;     // a booking this closing finishes
    QDateTime agora;       // when the booking is finished
};

inline const QString kMsgErroFechamento =
    QStringLiteral("Esta O.S. não poder ser concluída por ter gerado erros! Todos os lançamentos feitos nela serão "
                   "cancelados!");

// One posting: the order row first (closed only where it is not closed yet, so a
// second workstation closing the same order is refused by name), its services
// and products as the save writes them, the cash-book rows of the means in the
// order 18, 20, 21, 22, 23, 19 when the cash book is posted, the receivables
// whenever there is a crediário amount (the paid down payment "s00" when there is
// cash, then one per plan row), the periodic row and the booking's conclusion.
// Codes are drawn on `econexao2` first. A refusal is Recusa; a database failure
// reaches the caller as it is. Either way nothing is written.
void postarFechamento(db::Conexao& conexao, db::Conexao& econexao2, FechamentoOS& f);

// ------------------------------------------------- the periodic schedule

// The next counter of a client's equipment: the highest STATUS read as a number
// among the rows of that client and serial, plus 1 ("1" for the first).
QString proximoStatusPeriodico(db::Conexao& conexao, const QString& codcliente, const QString& serie);

// "Quantidade de Dias:": a whole number of days, or Recusa with a clear message.
int diasDigitados(const QString& texto);

// "Lançar como Serviço Periódico" on a closed order: one schedule row from the
// order (its first service and technician, empty without one) with `dias`,
// written and committed. False when the order does not exist.
bool lancarPeriodico(db::Conexao& conexao, const QString& codigoOrdem, int dias);

}  // namespace os
