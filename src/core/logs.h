// The logs: text logs beside the program, the audit table c000101 and the
// user-control log UCLog.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace core {

// Appends "[dd/mm/yyyy hh:mm:ss] : " + texto to a text log. A file that
// already holds 3000 lines is first emptied and restarted with the line
// "Limite de Linhas Atingido! Limpando log...". A file that cannot be read
// or written raises core::Erro.
void gravarLogTexto(const QString& arquivo, const QString& texto);

// The program's text log, logMANAGER.txt in the program folder.
void Logtxt(const QString& Texto);

// One audit row of c000101, committed at once on the auto-commit connection
// whatever becomes of the caller's posting. CODREGISTRO and FUNCAO are cut to
// 10 characters, hISTORICO to 80. A failed insert raises db::Erro.
void log(db::Conexao& econexao2, const QString& CODUSUARIO, const QString& TABELA, const QString& CODREGISTRO,
         const QString& FUNCAO, const QString& hISTORICO);

// The user-control log's own writer: one UCLog row for the user idUsuario.
void registrarLogUsuario(db::Conexao& conexao, int idUsuario, const QString& mensagem, int nivel);

// Hands a user action to the user-control log (levels: 0 report opened,
// 1 inclusion, 2 change, 3 deletion or financial act). When that fails it
// writes the failure's text at level 3; a second failure reaches the caller.
void logUC(db::Conexao& conexao, int idUsuario, const QString& xmsg, int xnivel);

}  // namespace core
