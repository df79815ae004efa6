// Renegotiation: the ticked open instalments of one client replaced by a new
// series under a new code of the sales counter, in one posting.
#pragma once

#include "moeda/moeda.h"
#include "financeiro/contas_receber.h"
#include "financeiro/plano.h"

#include <QDate>
#include <QString>
#include <vector>

namespace financeiro {

// The amounts the screen shows: the manager hands value, interest and the
// updated amount; the user types discount and surcharge.
struct ValoresRenegociacao {
    core::Moeda valor, juros, atualizado, desconto, acrescimo;
    core::Moeda liquido() const { return atualizado + acrescimo - desconto; }
};

// "Gerar Parcelas...": `quantidade` rows due every `intervaloDias` (its whole
// part) days after the issue date, the net amount in cents with the remainder
// on the last row, documents "RENEGO/nn", type "CARTEIRA". Refuses "O valor
// líquido está zerado!" and "Data de emissão não informada!".
std::vector<LinhaPlano> planoRenegociacao(core::Moeda liquido, int quantidade, double intervaloDias,
                                          const QDate& emissao);

struct Renegociacao {
    QString terminal;
    QString codcliente;   // the client of the manager's list
    QString codvendedor;  // the current list row's salesman
    QDate emissao;
    core::Moeda liquido;
    std::vector<ParcelaDaLista> marcadas;  // the ticked rows as the list read them
    std::vector<LinhaPlano> plano;
    // The renegotiation into slips: every new instalment takes this payment
    // form (the plan's forms are ignored) and the issuer configuration's code.
    QString tipoBoleto;
    QString codcedente;
};

// Refusals before anything is written: no ticked instalment, instalments of
// another client, an empty plan, a plan whose total is off the net amount.
void conferirRenegociacao(const Renegociacao& r);

// Draws the new code, then in one posting: the plan stored as the terminal's
// rows, the stock movements (sale and sale return) of each ticked row's own
// sale re-pointed to the new code, the ticked instalments deleted (each still
// as the list read it, else kParcelaAlterada and nothing changes), the new
// series written. Receipts of the old instalments stay. Returns the new code.
QString renegociar(Conexoes c, const Renegociacao& r);

}  // namespace financeiro
