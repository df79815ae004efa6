// The log viewer's statement.
#include "core/log_usuarios.h"

namespace core {

const QString kConsultaLogUsuarios = QStringLiteral(
    "select l.DATA, l.HORA, l.CODUSUARIO, u.USUARIO, l.CODREGISTRO, l.FUNCAO, l.TABELA, l.HISTORICO "
    "from c000101 l join c000003 u on u.CODIGO = l.CODUSUARIO "
    "where l.DATA between :DATAI and :DATAF order by l.DATA, l.HORA");

// Binds only the two dates: the statement must already name :DATAI and :DATAF, and running it is
// left to the caller. The same date twice gives that single day.
void abrirLogUsuarios(db::Consulta& consulta, const QDate& inicio, const QDate& fim) {
    consulta.param(QStringLiteral("DATAI"), inicio).param(QStringLiteral("DATAF"), fim);
}

}  // namespace core
