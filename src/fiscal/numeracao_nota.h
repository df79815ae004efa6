// The store's output-invoice counter (c000004 "000001".NOTAFISCAL) and the
// check of a number typed for an invoice.
#pragma once

#include <QString>
#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

struct PedidoNumeroNota {
    QString loja = QStringLiteral("000001");
    std::optional<QString> digitado;  // none: the proposal was left as shown
    qint64 mostrado = 0;              // the proposal the user saw
    QString modelo;
    QString serie;
};

struct NumeroNota {
    QString numero;                  // zero-filled to 6
    bool diferenteDoMostrado = false;  // another workstation took the one shown: tell the user
};

// Takes an output-invoice number for a store inside the caller's posting: one
// update of the store row moves the counter and returns the value it held, so
// a second workstation waits on the row until this one commits (its retry then
// reads the moved counter). An untouched proposal takes the counter's value, a
// typed number itself; either must be unused for the model and series (and a
// typed one digits), else a core::Erro naming it (the caller's posting then
// rolls back, nothing written). The counter then moves past the number taken
// (to max(counter, number + 1)) on every route: one raised by one from its own
// value while a higher number was typed would propose that number again.
// A store without a row, or a counter that is not a whole number, is a
// core::Erro and the counter is left as it is.
NumeroNota tomarNumeroNota(db::Conexao& conexao, const PedidoNumeroNota& pedido);

// The proposal of store 000001 taken for an invoice of that model and series,
// inside the caller's posting, as tomarNumeroNota does.
qint64 avancarNumeroNota(db::Conexao& conexao, const QString& modelo, const QString& serie);

// The counter as it stands, without a lock: the number a prompt proposes.
qint64 numeroNotaAtual(db::Conexao& conexao);

// A number typed for an invoice: digits only, at most six, and not held by
// another invoice of the same model and series. The refusal's text, or
// nothing when the number is fit.
std::optional<QString> conferirNumeroNota(db::Conexao& conexao, const QString& numero, const QString& modelo,
                                          const QString& serie);

}  // namespace fiscal
