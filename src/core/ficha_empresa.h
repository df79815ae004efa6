// The store sheet of the main window's "Empresa" page.
#pragma once

#include "db/conexao.h"

#include <QList>
#include <QPair>
#include <QString>

namespace core {

// Label and value rows of a store (c000004), in the page's order, from
// "EMPRESA" to "RAMO ATIVIDADE"; empty when the store is not found.
QList<QPair<QString, QString>> fichaEmpresa(db::Conexao& conexao, const QString& codigoLoja);

}  // namespace core
