// The contact book c000034, fed by the client and supplier registrations.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace core {

// vsituacao "1" adds one contact; any other value does nothing. The code is
// drawn from "000034" first, so a vtipoi that is no whole number raises
// ErroConversao with the code already spent and nothing written. The row is
// committed at once on the auto-commit connection, whatever becomes of the
// caller's own posting.
void agenda(db::Conexao& econexao2, const QString& vsituacao, const QString& vtipo, const QString& vnome,
            const QString& vtelefone1, const QString& vtelefone2, const QString& vtelefone3, const QString& vcelular,
            const QString& vemail, const QString& vfax, const QString& vhomepage, const QString& vtipoi);

}  // namespace core
