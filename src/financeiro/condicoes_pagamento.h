// Payment conditions c000015 and their instalment plans c000016, as the
// registration keeps them. The sale and pre-sale builders read them through
// plano.h (lerCondicao).
#pragma once

#include "db/conexao.h"

#include <QString>
#include <optional>
#include <vector>

namespace financeiro {

struct FichaCondicao {
    QString CODIGO;
    QString CONDPGTO;
    std::optional<int> PARCELAS;
};

// One instalment of a condition's plan.
struct ParcelaCondicao {
    QString CODIGO;
    int NUMERO = 0;
    int DIAS = 0;  // 0: the down payment
    double PERCENTUAL = 0;
    std::optional<double> JUROS;  // empty unless typed
    QString TIPO;                 // a payment form's name, "CARTEIRA" or "DINHEIRO"
};

// The connections a condition's save and delete use: the main one (one
// commit), the auto-commit one (codes) and the user-control one (UCLog).
struct ConexoesCondicao {
    db::Conexao& Conexao;
    db::Conexao& econexao2;
    db::Conexao& conn;
};

// By code.
std::vector<FichaCondicao> lerCondicoesPagamento(db::Conexao& conexao);
// The condition's plan, by NUMERO.
std::vector<ParcelaCondicao> lerPlanoCondicao(db::Conexao& conexao, const QString& CODCONDPGTO);

// What "Gerar grade de Parcelas..." works from, as typed.
struct GeracaoPlano {
    QString parcelas;  // "Qtde. de Parcelas:"
    QString dias;      // "Dias entre Parcelas:"
    bool entrada = false;
    QString tipoCrediario;
    QString tipoEntrada;
};

// The box's text as a whole number. Empty gives "Favor informar um número
// válido!"; any other text that is no whole number is refused naming it.
int numeroDaCaixa(const QString& texto);

// A new plan of n = parcelas rows, each with a code of its own drawn from
// counter "000016" (codes of an earlier plan are never reused): NUMERO k,
// DIAS k × dias (with a down payment (k − 1) × dias, row 1 of the entry's
// type), PERCENTUAL 100 / n unrounded, JUROS empty. Nothing is written: a
// refusal leaves the caller's plan as it was, and the plan is stored only by
// gravarCondicaoPagamento.
std::vector<ParcelaCondicao> gerarPlanoCondicao(db::Conexao& econexao2, const GeracaoPlano& geracao);

// "Gravar": an empty description is refused with "Favor informar a condição
// de pagamento!". Writes the condition and replaces its stored plan by
// `plano` (rows without a code draw one) in one commit of the main
// connection, then the UCLog line ("Incluiu Condicao de Pagamento - " level
// 1, "Alterou Condicao de Pagamento - " level 2). Nothing checks that the
// percentages add up to 100 or that PARCELAS matches the rows. Given the
// condition and its plan as the screen read them, a change over a condition
// or plan changed or deleted elsewhere since raises core::RegistroAlterado
// and writes nothing.
struct CondicaoLida {
    FichaCondicao ficha;
    std::vector<ParcelaCondicao> plano;
};
void gravarCondicaoPagamento(const ConexoesCondicao& c, const FichaCondicao& condicao,
                             std::vector<ParcelaCondicao>& plano, bool nova, int idUC,
                             const CondicaoLida* lida);

// "Excluir": only a privileged user ("Acesso não permitido!" otherwise, with
// nothing changed); the plan rows and the condition go in one commit, then
// the UCLog line "Excluiu Condicoes de Pagamento - " at level 3.
void excluirCondicaoPagamento(const ConexoesCondicao& c, const FichaCondicao& condicao, bool privilegiado, int idUC);

}  // namespace financeiro
