/*
 * Sets up the bank account picker: listaContaCorrente() defines the list, and the base's default
 * options apply.
 */
#include "cadastros/ui/loc_contacorrente.h"

#include "cadastros/localizar.h"

namespace cadastros {

Tfrmloc_contacorrente::Tfrmloc_contacorrente(QWidget* pai)
    : core::ListaLocalizar(listaContaCorrente(), QStringLiteral("CONTA CORRENTE | Localizar"), pai) {
    setObjectName(QStringLiteral("frmloc_contacorrente"));
}

}  // namespace cadastros
