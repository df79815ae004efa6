// The printout of the user activity log: dataset "FSLOG" over a period and
// the template rel\f000189.fr3, or the built-in layout when it is missing.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>

namespace core {

// Audit rows of c000101 with a user row, DATA between both dates (inclusive),
// ordered by DATA and HORA, with the login name USUARIO.
platform::Dataset consultarLogAcesso(db::Conexao& Conexao, const QDate& DATAI, const QDate& DATAF);

// "LOG DE ACESSO DOS USUÁRIOS": company name, title, LINHA2, "Emissão: [Date]",
// "Página: [Page]", the column headings and one line per row.
platform::Modelo layoutLogAcesso();

// The pages of the report over FSLOG, fxemitente and fxrelatorio.
platform::Documento montarLogAcesso(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QDate& DATAI,
                                    const QDate& DATAF);

}  // namespace core
