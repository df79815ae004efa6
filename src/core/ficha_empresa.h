// The store sheet of the main window's "Empresa" page.
#pragma once

#include "db/conexao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace core {

// Label and value rows of a store (c000004), in the page's order, from
// "EMPRESA" to "RAMO ATIVIDADE"; empty when the store is not found.
QList<QPair<QString, QString>> fichaEmpresa(db::Conexao& conexao, const QString& codigoLoja);

// What an invoice needs of its issuing store, which a new shop may not have
// filled yet (the settings' "Emitente" is another sheet): the first of state,
// tax regime and house number that is missing, as the refusal the user
// reads, naming the field and the screen that holds it; none when complete.
std::optional<QString> faltaNaEmpresaEmitente(db::Conexao& conexao, const QString& codigoLoja);

// Client and store in the same state for the choice of a CFOP. A client with
// no state bought at the store: an empty state never makes a sale interstate.
bool mesmoEstado(const QString& ufCliente, const QString& ufLoja);

}  // namespace core
