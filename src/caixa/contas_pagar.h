// Payables (c000046): the manager's list, marks and totals, the planned
// instalments of an entry (c000047, one set per workstation), entry, alteration,
// deletion, payment date and the purchase invoice behind a payable.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace caixa {

struct ContaPagar {
    QString codigo;
    QString codfornecedor;
    QString fornecedor;  // NOME of the supplier
    QString codconta;
    QString conta;  // CONTA of the chart-of-accounts row
    QString notafiscal;
    QString documento;
    QString especie;
    QString historico;
    QDate data_emissao, data_vencimento, data_pagamento;
    core::Moeda valor, liquido, desconto, acrescimo, valorpago;
    QString c, e;
    int filtro = 0;
    int situacao = 1;  // 1 open, 2 paid
    int movimento = 0;  // 25 cash, 26 bank, 27 cheques passed on, 99 several
    QString codcaixa;
    QString codnota;
};

// The kinds of document the screens offer (any text is accepted).
const QStringList& especiesPagar();

// The grid's state icon: 2 paid; open: 4 due today, 3 overdue, 1 not yet due.
int situacao2(const ContaPagar& c, const QDate& hoje);

struct FiltroPagar {
    enum Situacao { APagar, Pagas, Todas } situacao = APagar;
    QString codfornecedor;  // empty: every supplier
    enum Periodo { Vencimento, Emissao, Pagamento } periodo = Vencimento;
    QDate de{2001, 1, 1};
    QDate ate{2099, 12, 31};
};

// The manager's columns that sort the list ("DATA_VENCIMENTO", "HISTORICO",
// "NOTAFISCAL", "DOCUMENTO", "ESPECIE", "VALOR", "CODFORNECEDOR"); anything else
// sorts by due date.
QList<ContaPagar> listarContasPagar(db::Conexao& conexao, const FiltroPagar& filtro,
                                    const QString& ordem = QStringLiteral("DATA_VENCIMENTO"));
std::optional<ContaPagar> lerContaPagar(db::Conexao& conexao, const QString& codigo);

struct TotaisPagar {
    core::Moeda aPagar;  // VALOR of the open ones
    core::Moeda pagas;   // VALORPAGO of the paid ones
};
TotaisPagar totaisPagar(db::Conexao& conexao, const FiltroPagar& filtro);

// Drops this workstation's marks (the standing transaction is rolled back) and
// clears the committed marks any workstation left behind, in a short
// transaction of its own; a row another workstation is marking right now keeps
// its mark.
void limparMarcas(db::Conexao& conexao);
// A mark is an uncommitted change of the payable in the standing transaction, so
// a second workstation marking the same payable is refused with
// "Esta conta está sendo utilizada em outro terminal! Aguarde...".
void marcarConta(db::Conexao& conexao, const QString& codigo, bool marcar);

// One planned instalment of an entry.
struct Prestacao {
    QDate vencimento;
    QString documento;
    QString especie;
    QString historico;
    core::Moeda valor;
    QString c, e;
};

// "GERAR...": n instalments due emission + i months (the day clipped to the
// month's end), document "nota/i", the invoice value split by core::repartir
// (each the quotient rounded to cents, the remainder on the last), so they add
// up to the invoice: 200,00 in three is 66,67 66,67 66,66.
QList<Prestacao> gerarPrestacoes(const QDate& emissao, int quantidade, const QString& notafiscal,
                                 const QString& historico, core::Moeda valorNota);

// The planned rows of one workstation (econexao2: each change is committed at once).
void gravarPlano(db::Conexao& econexao2, const QString& terminal, const QList<Prestacao>& plano);
QList<Prestacao> lerPlano(db::Conexao& conexao, const QString& terminal);
void limparPlano(db::Conexao& econexao2, const QString& terminal);

core::Moeda totalPrestacoes(const QList<Prestacao>& plano);
// The total against the invoice value (or against itself with no invoice value):
// a difference above 0,05 either way is refused.
void conferirTotalPrestacoes(const QList<Prestacao>& plano, core::Moeda valorNota);
// A payable of the same invoice, supplier and due date exists.
bool existeContaIgual(db::Conexao& conexao, const QString& notafiscal, const QString& codfornecedor,
                      const QDate& vencimento);

struct LancamentoPagar {
    QDate emissao;
    QString codfornecedor;
    QString codconta;
    QString notafiscal;  // zero-padded to 6 by the screen
    QList<Prestacao> prestacoes;
    QString codnota;  // the purchase note the payables come from; empty: none
};
// One payable per planned row, in one commit; returns their codes.
QStringList gravarContasPagar(db::Conexao& conexao, db::Conexao& econexao2, const LancamentoPagar& l);
// The same rows written inside the caller's posting (core::postar), under the
// codes the caller drew before it (codificaBloco "000046", one per row).
void inserirContasPagar(db::Conexao& conexao, const QStringList& codigos, const LancamentoPagar& l);
// The payables of a purchase note, by due date.
QList<ContaPagar> listarContasDaNota(db::Conexao& conexao, const QString& codnota);

// Alteration of an open payable (a paid one is refused).
void alterarContaPagar(db::Conexao& conexao, const ContaPagar& c);
// Deletion of an open payable (a paid one is refused).
void excluirContaPagar(db::Conexao& conexao, const QString& codigo);
void alterarDataPagamento(db::Conexao& conexao, const QString& codigo, const QDate& data);

// The purchase invoice behind a payable.
struct ItemNotaCompra {
    QString codproduto, produto, unidade, cfop, cst;
    double qtde = 0;
    core::Moeda unitario, subtotal, desconto, total;
};
struct NotaCompra {
    QString numero;
    QDate data;
    QString fornecedor;
    core::Moeda base_icms, valor_icms, base_sub, valor_sub, total_produtos, frete, seguro, outras, ipi, desconto,
        total_nota;
    QList<ItemNotaCompra> itens;
};
std::optional<NotaCompra> lerNotaCompra(db::Conexao& conexao, const QString& codnota);

// The suppliers (c000009) the screens offer and name: code and name by name.
QList<QPair<QString, QString>> listarFornecedores(db::Conexao& conexao);
// Empty when there is no such supplier.
QString nomeFornecedor(db::Conexao& conexao, const QString& codigo);

}  // namespace caixa
