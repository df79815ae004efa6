// The audit rows of a period with the name of the user who caused each one.
#pragma once

#include "db/conexao.h"

#include <QDate>
#include <QString>

namespace core {

// The statement of the log viewer: c000101 joined to c000003 (rows of a
// deleted user are left out), DATA between :DATAI and :DATAF inclusive,
// ordered by DATA and HORA.
extern const QString kConsultaLogUsuarios;

void abrirLogUsuarios(db::Consulta& consulta, const QDate& inicio, const QDate& fim);

}  // namespace core
