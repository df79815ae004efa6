/*
 * Looks for a typed value in one column of a loaded list, row by row from the top, and warns the
 * user when it is not there.
 */
#include "core/localizar_registro.h"

#include "core/dialogos.h"

namespace core {

bool Locregistro(const db::ModeloTabela& TABELA, const QString& valor, const QString& campo, int& linha) {
    const QStringList& colunas = TABELA.nomesColunas();
    for (const QString& coluna : colunas) {
        if (coluna.compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        for (int i = 0; i < TABELA.rowCount(); ++i) {
            if (TABELA.valor(i, coluna).toString().compare(valor, Qt::CaseInsensitive) == 0) {
                linha = i;
                return true;
            }
        }
        // A column without the value ends the search in the same warning as an unknown column
        // name.
        break;
    }
    dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    return false;
}

}  // namespace core
