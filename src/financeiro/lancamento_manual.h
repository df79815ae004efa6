// Instalments entered by hand, one at a time or as a group split into monthly
// instalments, after the client checks a sale makes (state and credit limit).
#pragma once

#include "moeda/moeda.h"
#include "financeiro/contas_receber.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace financeiro {

// The client as the checks see it; `utilizado` is the sum of the balances of
// the client's open instalments.
struct ClienteCredito {
    QString CODIGO, NOME, CODREGIAO;
    core::Moeda LIMITE;
    int SITUACAO = 0;
    core::Moeda utilizado;
    core::Moeda disponivel() const { return LIMITE - utilizado; }
};

std::optional<ClienteCredito> lerClienteCredito(db::Conexao& conexao, const QString& codigo);

// The name of an active salesman (c000008, SITUACAO 1, F_vendedor 1).
std::optional<QString> nomeVendedor(db::Conexao& conexao, const QString& codigo);

// A question the user must answer Yes to, followed by a supervisor release of
// "Liberar venda" at `nivel`.
struct Liberacao {
    QString pergunta;
    int nivel = 3;
};

// The client checks in their order for an entry of `valor`: a blocked or an
// inactive client, then the credit limit (only when there is one) when the
// entry leaves nothing available. An SPC client is refused ("Desculpe! Cliente
// no SPC, Verifique!"). `disponivel` gets the credit left after the entry.
std::vector<Liberacao> liberacoesDoCliente(const ClienteCredito& cliente, core::Moeda valor,
                                           core::Moeda* disponivel = nullptr);

struct LancamentoManual {
    QString CODCLIENTE, CODREGIAO, CODVENDEDOR, CODVENDA, DOCUMENTO, TIPO, CODCAIXA;
    QDate emissao, vencimento;
    core::Moeda valor;
};

// The save's refusals in their order: "Favor informar o cliente!", "Favor
// informar o vencimento!", "O valor está zerado!". `campo` names the field.
enum class CampoManual { Nenhum, Cliente, Vencimento, Valor };
CampoManual conferirManual(const LancamentoManual& l, QString* mensagem);

// Draws a code of the counter 000049 and writes the instalment ("/INC") in one
// posting. Returns its CODIGO.
QString gravarManual(Conexoes c, const LancamentoManual& l);

// One planned row of a grouped entry.
struct ParcelaGrupo {
    QDate vencimento;
    QString documento;
    core::Moeda valor;
};

// "GERAR...": `quantidade` rows due the issue date plus 1, 2, ... months (a day
// past the month's end on its last day), documents sale number + "/" + i, the
// total in cents with the remainder on the last row (no values when it is 0).
std::vector<ParcelaGrupo> planoEmGrupo(const QDate& emissao, const QString& codvenda, core::Moeda total,
                                       int quantidade);

core::Moeda totalGrupo(const std::vector<ParcelaGrupo>& linhas);

struct LancamentoGrupo {
    QString CODCLIENTE, CODREGIAO, CODVENDA, TIPO;
    QDate emissao;
    core::Moeda valorTotal;  // "Valor Total:"; 0 takes the rows' own total
    std::vector<ParcelaGrupo> linhas;
};

// Refusals before writing: an empty client ("Favor informar o cliente!"), an
// empty issue date ("Favor informar a data de emissão!"), rows that differ from
// the total by more than five cents ("O valor total das prestação não confere
// com o valor da Nota Fiscal! Favor verificar!").
enum class CampoGrupo { Nenhum, Cliente, Emissao, Grade };
CampoGrupo conferirGrupo(const LancamentoGrupo& g, QString* mensagem);

// One "/INC" code per row, all rows in one posting. Returns the codes.
QStringList gravarGrupo(Conexoes c, const LancamentoGrupo& g);

}  // namespace financeiro
