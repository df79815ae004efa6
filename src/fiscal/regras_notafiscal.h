// The output invoice screen's header rules and the reads they need: a new
// invoice with the list's defaults, the store, the CFOP and its direction and
// state, the model, the number, removing an item from the invoice held in
// memory, and finding an invoice by its number.
#pragma once

#include "fiscal/nota_saida.h"

#include <QDate>
#include <array>
#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// What the screen shows of the emitting store (c000004).
struct LojaTela {
    QString codigo, nome, uf;
    QString serie;    // CONHECIMENTO, the store's invoice series
    QString proximo;  // NOTAFISCAL, zero-filled to 6: the number a new invoice proposes
};
// The store by its code; an empty code gives the first store in code order.
std::optional<LojaTela> lerLojaTela(db::Conexao& conexao, const QString& codigo);

// A new invoice as the list starts it: its code drawn, the first store, that
// store's counter and series, model "55", exit "S", salesman "S/VEND", sale
// price, discount on the invoice, `natureza` (the data module's operation
// nature), stock moved when the settings' BAIXAR_ESTOQUE_NOTA_SAIDA is 1,
// receivables and duplicate print as the settings' NF_GERAR_RECEBER and
// NF_GERAR_DUPLICATA say, both dates `hoje`.
NotaSaida novaNotaTela(db::Conexao& conexao, db::Conexao& econexao2, const QDate& hoje, const QString& natureza);

// The CFOP against the client's state: a CFOP of another state ("6…") for a
// client of the store's state, or of the same state ("5…") for one of another
// (an unknown client counts as another state). Only the first digit counts.
std::optional<QString> conferirCfopEstado(const QString& ufLoja, const QString& ufCliente, const QString& cfop);

// The CFOP row of the invoice's direction ("S": TIPO 2, else 1), with the
// texts the invoice's INF1 to INF4 take.
struct CfopNota {
    QString cfop, natureza;
    std::array<QString, 4> obs;
};
std::optional<CfopNota> lerCfopNota(db::Conexao& conexao, const QString& cfop, const QString& movimento);

// The species (SIGLA) of the model whose SINTEGRA code is `modelo`.
std::optional<QString> especieDoModelo(db::Conexao& conexao, const QString& modelo);

// Another invoice (not `codigoNota`) already holds this number.
bool numeroNotaUsado(db::Conexao& conexao, const QString& numero, const QString& codigoNota);

// A series that is "0" once trimmed.
bool serieInvalida(const QString& serie);

// Takes item `indice` out of the invoice: the header loses its shares (ICMS,
// ST, IPI, returned IPI, PIS, COFINS, products, discount, weights) and the
// total follows; the items left are numbered again from 1. Its stock,
// movement and serial go back when the invoice is saved.
void removerItemNota(NotaSaida& nota, int indice);

// An invoice whose first item has no number gets its items numbered 1…n in
// their order; true when it did.
bool numerarItensNota(NotaSaida& nota);

// The code of the invoice with this number (zero-filled to 6); with several,
// the active one, then the latest. None when no invoice has it.
std::optional<QString> codigoNotaPorNumero(db::Conexao& conexao, const QString& numero);

// SITUACAO of a stored invoice (1 active, 2 cancelled); none when it is not stored.
std::optional<int> situacaoNota(db::Conexao& conexao, const QString& codigo);

}  // namespace fiscal
