// Writing receivable instalments (c000049) and their receipts (c000050): the
// codes each origin gives an instalment, and the one writer every origin uses.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace financeiro {

// Where an instalment comes from; each origin codes it its own way.
enum class OrigemParcela {
    Venda,             // sale, pre-sale checkout or quote turned into a sale: "000123/01"
    EntradaVenda,      // the same documents' down payment received at once: "000123/00", born paid
    OrdemServico,      // service order: "000045s01"
    EntradaOrdemServico,  // its down payment: "000045s00", born paid
    NotaFiscal,        // output invoice: invoice number + "/01", CODVENDA "NF" + invoice code
    // its down payment received at once: "NF" + invoice code + "/00", CODVENDA "NF" + the code, born paid (the
    // bare "code/00" once used met a sale's "/00" of the same number, as both counters start at 1)
    EntradaNotaFiscal,
    Manual,            // manual entry: a code of the counter 000049 + "/INC"
    Restante,          // remainder of a partial payment: a code of the counter 000049 + "/RE"
    Renegociacao,      // renegotiation: a new code of the sales counter 000048 + "/01"
    // A quote turned into a sale codes its rows apart from the sale closing:
    EntradaOrcamento,  // the down payment under the bare sale code "000123", born paid
    CarteiraOrcamento,  // "CR000123/01", DOCUMENTO the same, CODVENDA the sale
    BoletoOrcamento,    // "BL000123/01", DOCUMENTO the same, CODVENDA the sale
};

// An output invoice's down payment as stored before it had its own prefix:
// CODIGO the invoice's code + "/00", CODVENDA and NUMERO_CUPOM that code, no
// cash desk (a sale's "/00" always has its desk). A condition on c000049's
// columns, for the deletes that must tell it from a sale's row.
inline constexpr const char* kEntradaNotaAntiga =
    "(CODIGO = CODVENDA || '/00' and coalesce(NUMERO_CUPOM, '') = CODVENDA and coalesce(CODCAIXA, '') = '' and "
    "coalesce(DOCUMENTO, '') = 'ENTRADA')";

struct CodigosParcela {
    QString CODIGO;
    QString CODVENDA;
};

// CODIGO and CODVENDA of an instalment. `documento` is the sale, order or
// invoice number, or the code drawn for a manual entry, a remainder or a
// renegotiation; `numero` the instalment number (two digits; ignored by the
// down payments, the manual entry and the remainder). `codigoNota` is the
// invoice's record code (CODVENDA "NF" + it); a manual entry keeps the
// CODVENDA it was given in `codvendaManual`.
CodigosParcela codigosParcela(OrigemParcela origem, const QString& documento, int numero = 1,
                              const QString& codigoNota = {}, const QString& codvendaManual = {});

// One instalment to write. CODIGO and CODVENDA come from the origin; the texts
// an origin fixes (the down payment's "ENTRADA", the remainder's "RESTANTE
// DEBITO", "CARTEIRA" and salesman "000099", the renegotiation's "RENEGO/nn" and
// "CARTEIRA", the invoice's region "000000") are set by the writer over what is
// given here.
struct NovaParcela {
    OrigemParcela origem = OrigemParcela::Venda;
    QString documento;
    int numero = 1;
    QString codigoNota;
    QString codvendaManual;

    QString CODVENDEDOR;
    QString CODCAIXA;
    QString CODCLIENTE;
    QDateTime DATA_EMISSAO;
    QDateTime DATA_VENCIMENTO;
    core::Moeda VALOR;  // brought to cents when written
    QString DOCUMENTO;
    QString TIPO;
    QString CODREGIAO;
    QString CODCEDENTE;
    QString NUMERO_CUPOM;
    QString HISTORICO;
};

// The row as it is written, with the origin's codes and fixed texts.
struct LinhaParcela {
    QString CODIGO, CODVENDA, CODVENDEDOR, CODCAIXA, CODCLIENTE;
    QDateTime DATA_EMISSAO, DATA_VENCIMENTO;
    core::Moeda VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL;
    QString DOCUMENTO, TIPO;
    int SITUACAO = 1;
    QString CODREGIAO, CODCEDENTE, NUMERO_CUPOM, HISTORICO;
};

LinhaParcela montarParcela(const NovaParcela& nova);

// Inserts the instalments in the caller's transaction on `conexao` (a posting
// of core::postar); it never commits. An open instalment is born with its
// balance equal to its amount; a down payment is born paid. A duplicate code
// reaches the caller as the engine's error.
void gravarParcelas(db::Conexao& conexao, const std::vector<NovaParcela>& parcelas);

// One receipt of an instalment. CODCONTA is always contaDoRecibo of the
// instalment's code.
struct Recibo {
    QString CODCONTA;
    QDateTime DATA;
    core::Moeda VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, VALOR_PAGO;
    core::Moeda DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, TROCO, CREDITO;
    QString CODCLIENTE;
    int CAIXA_BANCO = 1;  // 1 the cash desk, 2 a bank account
};

// Writes a receipt in the caller's transaction; the key is cut to the nine
// characters of the column by contaDoRecibo, whatever code was given.
void gravarRecibo(db::Conexao& conexao, const Recibo& recibo);
// The same for several receipts, through one prepared statement.
void gravarRecibos(db::Conexao& conexao, const std::vector<Recibo>& recibos);

// The receipts of an instalment: its nine-character key and its client,
// oldest first.
std::vector<Recibo> lerRecibos(db::Conexao& conexao, const QString& codigoParcela, const QString& codcliente);

}  // namespace financeiro
