// The screens' control rights handed to the access-control module: each
// group (a screen) with its form name and the controls a user may be denied.
#pragma once

#include <QString>
#include <vector>

namespace core {

struct GrupoControles {
    const char* grupo;      // "Form.Clientes"
    const char* form;       // "frmcliente"
    bool detentor;          // false: listed, but no screen applies it
    std::vector<const char*> componentes;
};

// Every group in stored order; a control appears under its own group only.
const std::vector<GrupoControles>& gruposControles();
const GrupoControles* grupoControles(const QString& grupo);

// The caption shown for a control in the rights tree.
QString legendaControle(const QString& form, const QString& componente);

}  // namespace core
