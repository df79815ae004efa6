// The cheque portfolio (c000040): the list and its totals, the cheque record,
// the write-off with the bank entries it brings, and the cheque reports.
// The loose cheques of the closings are written by caixa/cheques.h.
#pragma once

#include "caixa/cheques.h"
#include "caixa/conta_corrente.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace financeiro {

// "ATIVO", "Dep.1a.vez" ... "Outros"; empty for a state outside 1..9.
QString rotuloCheque(int situacao);

// The list's "Situação:" items, in the combo's order.
enum class SituacaoCheques { Ativos, Baixados, Deposito1, Deposito2, Descontado, Devolucao1, Devolucao2,
                             Repassado, Sustado, Outros, Todos };

struct FiltroCheques {
    QString cliente;  // the client box's text: its first 6 characters are the code
    QString numero;   // empty or "000000": any number
    QDate de{1900, 1, 1}, ate{2100, 12, 31};
    SituacaoCheques situacao = SituacaoCheques::Ativos;
};

struct ChequeCarteira : caixa::Cheque {
    QDate data_deposito1, data_deposito2, data_devolucao1, data_devolucao2, data_baixa;
    core::Moeda desconto, liquido;
    QString destino;
    QString codconta_corrente, codconta;
};

struct ListaCheques {
    QList<ChequeCarteira> linhas;  // by due date
    core::Moeda total;
};
ListaCheques listarCheques(db::Conexao& conexao, const FiltroCheques& f);
std::optional<ChequeCarteira> lerChequeCarteira(db::Conexao& conexao, const QString& codigo);

// The record's save: the checks of caixa::conferirCheque, then one commit. The
// bank number is zero-padded to 3. A new cheque's code is drawn here.
QString gravarChequeCarteira(db::Conexao& conexao, db::Conexao& econexao2, ChequeCarteira c, bool inserindo);
void excluirChequeCarteira(db::Conexao& conexao, const QString& codigo);

// The write-off options, 0 (undo) to 8 (other), that cannot apply to a state.
QSet<int> opcoesBloqueadas(int situacao);

struct Baixa {
    int opcao = -1;  // 0..8
    QDate data;
    QString destino, obs1, obs2;
    core::Moeda desconto;
    QString codconta_corrente, codconta;  // the account chosen, and its number
};

// A bank entry the write-off offers: history, "C" or "D", and its value as typed
// (positive). The user completes the chart-of-accounts code.
struct LancamentoOferecido {
    QString historico;
    QString tipo;
    core::Moeda valor;
    QString codconta;  // chart of accounts, filled in by the user
    QDate data;        // as the user left it; none: the write-off's date
    QString documento; // none: the cheque's number
};
QList<LancamentoOferecido> lancamentosDaBaixa(const ChequeCarteira& c, const Baixa& b);

// Writes the write-off and the entries the user confirmed in one commit. The
// cheque must still be in the state it was read in (`situacaoLida`) and not
// held by another workstation; the account must exist when entries are given.
void baixarCheque(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, int situacaoLida,
                  const Baixa& b, const QList<LancamentoOferecido>& lancamentos);

struct RelatorioCheques {
    bool agrupadoPorCliente = false;
    QString cliente;   // "TODOS" or code + blank + name
    QString banco;     // "TODOS" or number + blank + name
    int situacao = 0;  // index of "Situação:" (0 TODOS, 1 ATIVO, 2 BAIXADO, 3.. states 2..9)
    QString textoSituacao;
    int periodo = 0;   // 0 due date, 1 issue date, 2 write-off date
    QDate de, ate;
};
platform::Documento gerarRelatorioCheques(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const RelatorioCheques& r);

}  // namespace financeiro
