// The cash flow of a period (receivables, payables, cheques, bank balances and
// the cash book's days) and the income statement by classification.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>

namespace caixa {

struct OpcoesFluxo {
    bool receberVencidas = true;   // "Incluir contas a receber vencidas" (type 0)
    bool pagarVencidas = true;     // "Incluir contas a pagar vencidas" (1)
    bool chequesReceber = true;    // "Incluir cheques a receber" (6)
    bool chequesVencidos = true;   // "Incluir cheques a receber vencidos" (2)
    bool saldoContas = true;       // "Incluir saldo de conta corrente" (4)
    bool saldoCaixa = true;        // "Incluir Saldo do Caixa" (3)
};

// "fsfluxo": TIPO, DATA, HISTORICO, COMPLEMENTO, VALOR (payables negative),
// ordered by date and type. Types 8, 9, 5 and 7 are always there.
platform::Dataset linhasFluxo(db::Conexao& Conexao, const QDate& inicio, const QDate& fim, const OpcoesFluxo& o);

// Calls the database's own PR_FLUXOCAIXA when the database has it (its rows are
// not used) and lays rel\f000200 out. `dataCaixa` is the general desk's date.
platform::Documento gerarFluxoCaixa(db::Conexao& Conexao, db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                    const QDate& dataCaixa, const QDate& inicio, const QDate& fim,
                                    const OpcoesFluxo& o);

// "fsDRE": one line per classification with CLASSIFICACAO, TIPO, NOME_CONTA,
// TOTAL and nome_tipo, from the bank entries and the cash book of the period.
platform::Dataset linhasDRE(db::Conexao& Conexao, const QDate& inicio, const QDate& fim);
platform::Documento gerarDRE(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QDate& inicio,
                             const QDate& fim);

// The general desk's business date, the reports' default period; read without
// moving any screen's current desk. Today when the desk has none.
QDate dataCaixaGeral(db::Conexao& Conexao);

}  // namespace caixa
