// The cash book c000044 and the cash desks c000045: the movement kinds, the one
// writer every posting uses, the two balances, the desk's day (opening, closing,
// reopening), manual entries, supply and withdrawal.
#pragma once

#include "core/erro.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace caixa {

inline const QString kCaixaGeral = QStringLiteral("000099");

// A refusal with the exact text the user sees; nothing was written.
class Recusa : public core::Erro {
public:
    using core::Erro::Erro;
};

// Kind names shown by the cash book and the cash reports; empty for a code
// without one (there is no kind 24).
QString nomeMovimento(int movimento);

// "ABERTO", "FECHADO", "SEM CAIXA"; empty for any other state.
QString situacaoCaixa(int situacao);

enum Situacao { Aberto = 1, Fechado = 2, SemCaixa = 3 };

struct Caixa {
    QString codigo;
    QString descricao;
    QString codfuncionario;
    QString operador;  // NOME of the employee c000008
    QDate data;
    int situacao = 0;
    core::Moeda saldo;
    bool geral() const { return codigo == kCaixaGeral; }
};

std::optional<Caixa> lerCaixa(db::Conexao& conexao, const QString& codigo);
QList<Caixa> listarCaixas(db::Conexao& conexao, bool semGeral = false);

// Desk registration: a new desk (its code drawn by the caller) or the description
// and employee of an existing one. A password given is stored as a salted hash;
// none keeps the stored one. The password is never read back. Given the desk
// as the screen read it (`lido`), an update over a row changed or deleted
// since raises core::RegistroAlterado.
void gravarCaixa(db::Conexao& conexao, const Caixa& c, bool inserindo, const std::optional<QString>& senha,
                 const Caixa* lido);
// "Caixa geral não pode ser apagado!" for "000099"; rows of the cash book keep the code.
void excluirCaixa(db::Conexao& conexao, const QString& codigo);

// Settings accounts the automatic postings take by kind.
enum class ContaConfig {
    OutrasEntradas,
    OutrasSaidas,
    VendaAvista,
    VendaAprazo,
    RecebtoCrediario,
    OrdemServicoAvista,
    OrdemServicoAprazo
};
QString contaConfigurada(db::Conexao& conexao, ContaConfig conta);

// One cash-book row.
struct Lancamento {
    QString codigo;
    QString codcaixa;  // only some writers fill it
    QString codoperador;
    QDate data;
    core::Moeda entrada;
    core::Moeda saida;
    core::Moeda valor;
    QString codconta;
    int movimento = 0;
    QString historico;
};

// A row on `caixa` by the posting rule: the desk's own business date (never the
// clock's), CODOPERADOR = the desk; the history is cut to 60 characters when written.
Lancamento lancamentoNoCaixa(const Caixa& caixa, int movimento, core::Moeda entrada, core::Moeda saida,
                             core::Moeda valor, const QString& conta, const QString& historico);

// Inside a posting: the desk's row taken with a lock (held to the commit, so the
// day cannot be closed meanwhile), refused with Recusa when the desk does not
// exist, is not open, is open on another date than `data` (an invalid date is
// not compared), or, for an individual desk, when the general desk is closed.
void conferirDiaAberto(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data);

// Writes the row in the connection's standing transaction; the caller's posting
// (core::postar) commits it. The code must already be drawn (codificaBloco "000044").
// The row's desk (CODOPERADOR) goes through conferirDiaAberto first.
void inserirLancamento(db::Conexao& conexao, const Lancamento& l);
// The rows of one posting, each desk's day checked once (the lock is held to the commit anyway).
void inserirLancamentos(db::Conexao& conexao, const std::vector<Lancamento>& linhas);

// The cash book screen's list of a day, rows read as the grid scrolls: the row's
// columns and the account's name (NOMECONTA).
std::unique_ptr<db::Consulta> consultaDoDia(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data);

QList<Lancamento> lancamentosDoDia(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data);
std::optional<Lancamento> lerLancamento(db::Conexao& conexao, const QString& codigo);

// The day's figures: cash balance (ENTRADA minus SAIDA) and the kind totals (sum
// of the signed VALOR). The general desk's day takes every desk's rows.
struct Totais {
    core::Moeda entradas;
    core::Moeda saidas;
    std::map<int, core::Moeda> porMovimento;
    core::Moeda saldo() const { return entradas - saidas; }
    core::Moeda movimento(int m) const;
    core::Moeda soma(std::initializer_list<int> movimentos) const;
};
Totais totaisDoDia(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data);

// Opening of the general desk for `data`. `proposto` is the previous balance shown
// when the screen opened (the general desk's SALDO), `digitado` what the user left in
// the box; a difference posts an adjustment. Refuses a date that already has its
// opening row ("Já existe um caixa com esta data! Favor verificar"), also when
// another workstation opens the same date at the same moment.
bool existeAbertura(db::Conexao& conexao, const QDate& data);
void abrirCaixaGeral(db::Conexao& conexao, db::Conexao& econexao2, const QDate& data, core::Moeda proposto,
                     core::Moeda digitado);

// Opening of an individual desk, with an optional supply from the general desk.
void abrirCaixaIndividual(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo,
                          core::Moeda suprimento);

void fecharCaixaIndividual(db::Conexao& conexao, const QString& codigo);

// General closing: refused while an individual desk is open; a withdrawal above 0
// posts the closing withdrawal. Returns the balance kept as SALDO.
core::Moeda fecharCaixaGeral(db::Conexao& conexao, db::Conexao& econexao2, core::Moeda retirada);

// Reopening: the general desk loses its date's closing withdrawals and SALDO.
void reabrirCaixa(db::Conexao& conexao, const QString& codigo);

inline const QString kHistoricoRetirada = QStringLiteral("**RETIRADA** - Fechamento de Caixa");

// A manual entry of the cash book screen: a new one (codigo empty) or one of
// kind 1 or 2 altered.
struct LancamentoManual {
    QString codigo;
    QString codcaixa;
    bool saida = false;
    QString codconta;
    QString historico;
    core::Moeda valor;
};
// Returns the row's code.
QString gravarLancamentoManual(db::Conexao& conexao, db::Conexao& econexao2, const LancamentoManual& m);
// Only kinds 1 and 2; returns the row that was deleted.
Lancamento excluirLancamentoManual(db::Conexao& conexao, const QString& codigo);
// "Este lançamento não pode ser alterado!" for any other kind.
void conferirAlteravel(const Lancamento& l);

// Supply (kind 1, account "199999") and withdrawal (kind 2, account "299999").
QString gravarSuprimento(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa,
                         core::Moeda valor);
QString gravarSangria(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa, core::Moeda valor);

// "Demonstrativo financeiro": revenue and expense accounts of the day.
QString linhaDemonstrativo(const QString& codigo, const QString& nome, core::Moeda valor);
QStringList demonstrativoFinanceiro(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data);

}  // namespace caixa
