// The employee table c000008 and the point-of-sale passwords kept in it.
#pragma once

#include "cadastros/fornecedor.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace cadastros {

struct Funcionario {
    QString CODIGO, NOME;
    int SITUACAO = 0;  // 1 active, 2 dismissed
    QString FUNCAO;
    int F_VENDEDOR = 0, F_TECNICO = 0, F_CAIXA = 0;
    QDateTime DATA_ADMISSAO, DATA_DEMISSAO, NASCIMENTO;
    QString ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, TELEFONE, CELULAR, EMAIL, CPF, RG, CTPS;
    core::Moeda SALARIO;
    double COMISSAO = 0;
    QString OBS1, OBS2, OBS3, LOGIN_PDV;
    QString SENHA;  // Cript "C" of the digits, the form the point-of-sale program reads
};

// The job list in the screen's order.
const QStringList& listaFuncao();

// "CAIXA" has the cash-operator password, "GERENTE" and "SUPERVISOR" the
// manager password; the other jobs show no password field.
enum class TipoSenha { Nenhuma, Caixa, Gerente };
TipoSenha tipoSenha(const QString& FUNCAO);
int digitosSenha(const QString& FUNCAO);  // 3 for a cashier, 6 otherwise

std::optional<Funcionario> lerFuncionario(db::Conexao& conexao, const QString& CODIGO);
QStringList codigosFuncionarios(db::Conexao& conexao);  // ordered by code

// "Incluir": the code drawn from "000008" (a cancelled one stays spent), the
// salesman, technician and cashier marks at 0.
Funcionario novoFuncionario(db::Conexao& econexao2);

// "Gravar": an empty name is refused ("Favor informar um nome válido para
// este funcionario!", "Atenção"); the row is written and committed alone,
// then "Incluiu Funcionario - " (level 1) or "Alterou Funcionario - " (level 2).
void gravarFuncionario(const ConexoesCadastro& conexoes, Funcionario& funcionario, bool novo,
                       const Operador& operador, const Funcionario* lido);

// "Excluir": the release "Excluir funci" at level 4, the delete and its
// commit, then "Excluiu Funcionario - " at level 3. No use of the employee is checked.
void excluirFuncionario(const ConexoesCadastro& conexoes, const QString& CODIGO, const Operador& operador,
                        const Autentica& autentica);

// "Gerar Senha": digitosSenha(FUNCAO) digits drawn from the system's
// cryptographic source, equal to no employee's password. When every password
// of that length is taken it raises a message instead of drawing forever.
QString gerarSenha(db::Conexao& conexao, const QString& FUNCAO);

}  // namespace cadastros
