// The store's output-invoice counter (c000004 "000001".NOTAFISCAL) and the
// check of a number typed for an invoice.
#pragma once

#include <QString>
#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// Reads the counter under a row lock (select ... with lock) in the caller's
// transaction, raises it by one from its own value and returns the value it
// held. Call it inside a posting: the lock keeps a second workstation from
// reading the same value until this one commits or rolls back (the posting's
// retry then reads the raised one). A counter that is not a whole number is
// a core::Erro: two invoices with one number would be worse.
qint64 avancarNumeroNota(db::Conexao& conexao);

// The counter as it stands, without a lock: the number a prompt proposes.
qint64 numeroNotaAtual(db::Conexao& conexao);

// A number typed for an invoice: digits only, at most six, and not held by
// another invoice of the same model and series. The refusal's text, or
// nothing when the number is fit.
std::optional<QString> conferirNumeroNota(db::Conexao& conexao, const QString& numero, const QString& modelo,
                                          const QString& serie);

}  // namespace fiscal
