// The system's users (c000003) with their levels, salesman and default desk,
// and their answers per system function (c000067).
#pragma once

#include "db/conexao.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// The 51 functions in the order their rows are created.
const QStringList& funcoesSistema();

struct Usuario {
    QString codigo;
    QString usuario;
    std::optional<int> nivel;
    QString codvendedor;
    QString vendedor;
    QString cod_caixa;
};

// "SIM", "NAO" or "LIMITADO" of the user's row whose FUNCAO begins with the
// five-character key; "NAO" when there is none.
QString acesso(db::Conexao& conexao, const QString& usuario, const QString& FUNCAO);

std::optional<Usuario> lerUsuario(db::Conexao& conexao, const QString& codigo);
std::optional<Usuario> usuarioPorLogin(db::Conexao& conexao, const QString& login);
QList<Usuario> listarUsuarios(db::Conexao& conexao);

// "Incluir": draws the code on econexao2 (spent at once) and creates the 51
// rights rows, all "NAO", in the main connection's open transaction.
QString iniciarInclusao(db::Conexao& conexao, db::Conexao& econexao2);
// "Alterar": adds the functions the user lacks (FUNCAO compared without
// case), "SIM" for a level-4 user; returns how many were added.
int completarFuncoes(db::Conexao& conexao, const QString& codigo);

// "Gravar": checks, writes the user row (password scrambled with Cript) and
// the access-control login's hash, then commits. An empty password keeps the
// stored one of an existing user. Raises core::Erro with the user's text.
// Given the user as the screen read it (`lido`), an update over a row changed
// or deleted since raises core::RegistroAlterado; the caller rolls back.
void gravarUsuario(db::Conexao& conexao, const Usuario& u, const QString& senha, bool novo,
                   const Usuario* lido);
// "Cancelar": rolls the main connection back.
void cancelarEdicao(db::Conexao& conexao);
void excluirUsuario(db::Conexao& conexao, const QString& codigo);
void simParaTodos(db::Conexao& conexao, const QString& codigo);

struct DireitoFuncao {
    QString funcao;
    QString acesso;
};
QList<DireitoFuncao> direitosUsuario(db::Conexao& conexao, const QString& codigo);
// A changed answer in the grid, pending in the open transaction until "Gravar".
void alterarDireito(db::Conexao& conexao, const QString& codigo, const QString& funcao, const QString& acesso);

// The level rule of the "Nível:" field.
bool nivelValido(const QString& texto);

}  // namespace core
