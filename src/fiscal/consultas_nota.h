// The invoice screen's rules that read the database: the client's credit and
// agreement for the payment step, the payment condition's duplicates and the
// service of a services line.
#pragma once

#include "fiscal/nota_saida.h"
#include "fiscal/pagamento_nota.h"

#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// The client's situation, limit, remarks and the VALOR_ATUAL of its open
// receivables (SITUACAO 1), read as the payment step's credit check needs them.
ClienteCredito lerCreditoCliente(db::Conexao& conexao, const QString& codcliente);

// An agreement amount typed: the refusal when the client belongs to no
// agreement or to one that no longer exists; nothing when it is fit.
std::optional<QString> conferirConvenioCliente(db::Conexao& conexao, const QString& codcliente);

// "Condições de Pagamento:" left with a name: the condition by its name
// regardless of case and its plan as the invoice's duplicates (FAT_FORMA_PGTO
// the condition's name). A name not found or a condition without a plan is the
// refusal's text, and the duplicates stay as they were.
std::optional<QString> duplicatasDaCondicao(db::Conexao& conexao, NotaSaida& nota, const QString& nome);

// Enter in a services line's code box: the code zero-filled to 6, the service
// read; found, the line takes its name and price with quantity 1 and the
// totals are recomputed. Not found: "Serviço não encontrado!" and the line as
// it was.
std::optional<QString> servicoDaLinha(db::Conexao& conexao, NotaSaida& nota, int linha, const QString& digitado);

}  // namespace fiscal
