// The quote mailed to its client: the PDF of its A4 page beside the program,
// sent through the quotes' account of ini/com.ini.
#pragma once

#include "orcamentos/impressao.h"

namespace orcamentos {

// pasta + "/PDF/" + code + "-" + client name + ".pdf", the name made safe as a
// file name (no path separators, "..", drive colons or control characters).
QString arquivoPdfOrcamento(const QString& pastaAplicacao, const QString& codigo, const QString& nomeCliente);

// "F11 | Email": writes the PDF (an older one of the same name replaced; the
// report work row untouched), then mails it to the client's EMAIL, asked as
// "Email do Cliente" when empty. A missing template is an error and nothing
// is sent. The account's and the send's outcomes are told through the
// dialogs; a database or report failure is raised.
void enviarOrcamentoEmail(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& codigo,
                          const QString& nomeCliente, const QString& arquivoComIni, const QString& pastaAplicacao,
                          const FormatoImpressao& f);

}  // namespace orcamentos
