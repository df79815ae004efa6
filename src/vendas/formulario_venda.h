// The continuous-form prints of a sale, 80 columns at 10 characters per inch
// on dot-matrix printers: "05 - Formulário Contínuo - Carta" and
// "11 - Formulário Contínuo - Razão 2 ". Built from the same plain record as
// the roll receipts, so the closing and the reprint feed them alike.
#pragma once

#include "vendas/cupom_venda.h"

namespace vendas {

// The letter-width form: one copy, ending with a form feed. The client name
// of the walk-in client "999999" is the pick-up name.
QByteArray montarFormularioCarta(const DadosCupom& dados, const FormatoCupom& formato, const QTime& hora);

// The Razão 2 form, paged at 16 items, repeated for copias (0 gives no
// bytes). Its instalments print while the crediário amount is not zero; the
// first six share the payment line, the rest follow on a second one.
QByteArray montarRazao2(const DadosCupom& dados, const FormatoCupom& formato, int copias, const QTime& hora);

// Both write to the sale printer target, truncating it; a target that cannot
// be opened raises platform::ErroImpressora. Razão 2 with no copies does not
// open the target at all.
void imprimirFormularioCarta(const QString& porta, const DadosCupom& dados, const FormatoCupom& formato,
                             const QTime& hora);
void imprimirRazao2(const QString& porta, const DadosCupom& dados, const FormatoCupom& formato, int copias,
                    const QTime& hora);

}  // namespace vendas
