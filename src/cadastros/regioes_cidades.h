// Regions c000005, cities c000006, activity codes cnae, sectors c000052 and
// service groups c000012:
// small tables kept row by row in editable grids.
#pragma once

#include "db/conexao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace cadastros {

enum class TabelaApoio { Regiao, Cidade, Cnae, Setor, GrupoServico };

struct DefinicaoApoio {
    QString tabela;
    QString sequencia;     // the counter of c000000 that draws CODIGO
    QStringList colunas;   // the grid's columns, CODIGO first
    QString colunaNome;    // stored in upper case; the search box looks in it
    QString ordem;
};
const DefinicaoApoio& definicaoApoio(TabelaApoio tabela);

// A grid row: the values of the definition's columns, in that order.
using LinhaApoio = QStringList;

QList<LinhaApoio> lerApoio(db::Conexao& conexao, TabelaApoio tabela);

// Posts one row and commits it alone on the main connection: the name column
// in upper case, and for a row without CODIGO a code drawn from the table's
// counter. A sector whose name is blank is refused with "Setor Não Pode Ficar
// em Branco, Verifique!" (titled "Atenção!") and nothing is written. Given the
// row as the screen read it (`lida`), an update over a row changed or deleted
// since raises core::RegistroAlterado.
void gravarApoio(db::Conexao& Conexao, db::Conexao& econexao2, TabelaApoio tabela, LinhaApoio& linha,
                 const LinhaApoio* lida);

// Deletes one row and commits. A sector asks the release "Excluir setor" at
// level 4 first (refused: "Acesso não permitido!", titled "Erro!"); CNAE and
// sector deletions go to the user-control log at level 3. Cities are never
// deleted here. Rows used elsewhere are not looked for.
void excluirApoio(db::Conexao& Conexao, db::Conexao& conn, TabelaApoio tabela, const LinhaApoio& linha, int idUC,
                  const std::function<bool(const QString& FUNCAO, int nivel)>& autentica = {});

// The first row whose value in `coluna` starts with `texto` (case as typed
// ignored); -1 when none.
int localizarInicio(const QList<LinhaApoio>& linhas, int coluna, const QString& texto);

}  // namespace cadastros
