// Jumping to a record typed by the user in a loaded list.
#pragma once

#include "db/modelo_tabela.h"

#include <QString>

namespace core {

// Moves linha to the first row whose column campo equals valor, ignoring
// case. When there is none, shows "Registro não encontrado!!" (title "Erro",
// warning) and answers false; linha is then left as it was.
bool Locregistro(const db::ModeloTabela& TABELA, const QString& valor, const QString& campo, int& linha);

}  // namespace core
