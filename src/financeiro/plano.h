// Instalment plans: the terminal's work rows (cl00002), the payment conditions
// they are built from, and the plan of a sale (builders, redistribution and
// the amounts per payment form that the closing takes back).
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace financeiro {

struct LinhaPlano {
    int PRESTACAO = 0;  // 0: down payment
    QDateTime VENCIMENTO;
    core::Moeda VALOR;
    QString DOCUMENTO;
    QString TIPO;
};

// The terminal's rows are the only ones any of these reads or writes. On an
// auto-commit connection (the sale screen's) a replacement runs in one short
// transaction of its own, so a plan is stored whole at once; on the main
// connection it belongs to the caller's posting.
void gravarPlano(db::Conexao& conexao, const QString& terminal, const std::vector<LinhaPlano>& linhas);
void apagarPlano(db::Conexao& conexao, const QString& terminal);
std::vector<LinhaPlano> lerPlano(db::Conexao& conexao, const QString& terminal);

struct LinhaCondicao {
    int DIAS = 0;  // 0: the down payment
    double PERCENTUAL = 0;
    QString TIPO;
    double JUROS = 0;  // percent added to the row's share by the closings and quotes that apply it
};

struct CondicaoPagamento {
    QString CODIGO;
    QString CONDPGTO;
    std::vector<LinhaCondicao> linhas;  // in the order of their codes
};

QStringList nomesCondicoes(db::Conexao& conexao);
// The condition whose name is `nome` regardless of case, with its rows;
// nullopt when there is none.
std::optional<CondicaoPagamento> lerCondicao(db::Conexao& conexao, const QString& nome);
// FORMAPGTO of the payment forms, by name.
QStringList formasPagamento(db::Conexao& conexao);
// A row's type is valid when it begins a payment form's name.
bool formaValida(const QStringList& formas, const QString& tipo);

// The entry picker's choice ("1", "2", "3") as the down payment's type.
QString tipoDaEntrada(const QString& escolha);

// One row per condition row: due on the sale date plus DIAS, PERCENTUAL % of
// the total in cents with the rounding remainder on the last row, document
// sale code + "/" + n (not padded); numbering restarts at 0 on a down payment,
// whose type `tipoEntrada` gives.
std::vector<LinhaPlano> planoDaCondicao(const CondicaoPagamento& condicao, const QString& codvenda,
                                        const QDate& dataVenda, core::Moeda total,
                                        const std::function<QString()>& tipoEntrada);

// `n` monthly instalments of the store credit or, when there is one, the
// agreement amount ("CONVENIO"), in cents with the remainder on the last.
std::vector<LinhaPlano> planoIgual(int n, const QString& codvenda, const QDate& dataVenda, core::Moeda crediario,
                                   core::Moeda convenio);

enum class Redistribuicao { Feita, SomaMaior };

// The rows after `indice` share what the total leaves after the rows up to it,
// each rounded a half to the even neighbour to `casas` decimals (at most four);
// SomaMaior changes nothing. The shares are not corrected to add up: the
// confirmation checks the sum.
Redistribuicao redistribuir(std::vector<LinhaPlano>& linhas, int indice, core::Moeda total, int casas);

// What the plan hands back to the closing.
struct TotaisPlano {
    core::Moeda dinheiro, chequeav, chequeap, cartaodeb, cartaocred, crediario, boleto, convenio, soma;
    int qtdeDebito = 0;
    int qtdeCredito = 0;
};

// The rows summed by their type; a type that is none of the eight the closing
// knows is refused (core::Erro naming it), as its amount would go nowhere.
TotaisPlano somarPorForma(const std::vector<LinhaPlano>& linhas);

// The amount to split less the rows, in cents.
core::Moeda diferencaPlano(core::Moeda total, const std::vector<LinhaPlano>& linhas);

// The closing's amount fields the plan window reads and writes.
struct ValoresFechamento {
    core::Moeda rtotal;  // the amount to split
    core::Moeda rdinheiro, rchequeav, rchequeap, rcartaodeb, rcartaocred, rcrediario, rconvenio, rfinanceira;
    core::Moeda rboleto;
    core::Moeda rsoma, rdiferenca;
    int spin_debito = 0;
    int spin_credito = 0;
};

// What a closing hands the sale plan window and takes back from it.
struct PlanoVenda {
    QString codvenda;
    QDate dataVenda;
    QString terminal;
    bool qtdeHabilitada = false;  // "Qtde. Parcelas:" is for the closings that ask for equal instalments
    ValoresFechamento valores;
    // The plan-confirmed mark: false while the window is open, true only after "Confirmar".
    bool confirmado = false;
    // The condition's name or "3x"; kept from one plan to the next.
    QString condicao;
};

// A new plan from a condition empties the closing's means, its sum and difference.
void limparMeios(ValoresFechamento& v);
// The amounts the cashier typed in the closing that a plan from a condition
// would replace: every means but the store credit and the slips, which the
// plan's rows are made of.
ValoresFechamento meiosInformados(const ValoresFechamento& v);
core::Moeda somaMeios(const ValoresFechamento& v);
// The confirmed plan's amounts into the closing's fields, added to the typed
// amounts the cashier chose to keep (none by default).
void aplicarTotais(ValoresFechamento& v, const TotaisPlano& t, const ValoresFechamento& mantidos = {});

}  // namespace financeiro
