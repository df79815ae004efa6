// The services catalogue c000011 and its groups c000012.
#pragma once

#include "cadastros/cliente.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QList>
#include <QString>
#include <optional>

namespace cadastros {

struct Servico {
    QString CODIGO, SERVICO, CODGRUPO;
    core::Moeda VALOR;
    double COMISSAO = 0;
    core::Moeda SALARIO_BASE;  // kept as read; no screen edits it
    QString GRUPO;            // the group's name, not stored
};

// Ordered by code, with the group's name.
QList<Servico> lerServicos(db::Conexao& conexao);
std::optional<Servico> lerServico(db::Conexao& conexao, const QString& CODIGO);

// A typed group code left-padded with "0" to 6 digits ("7" gives "000007").
QString codigoGrupoServico(const QString& digitado);
// The group's name, or nothing when no group has that code.
std::optional<QString> grupoServico(db::Conexao& conexao, const QString& CODIGO);

// "Gravar": an empty name gives "Favor informar o nome do Serviço!", an
// empty group "Favor informar o Grupo do Serviço!" and a price of 0 "Favor
// informar o valor do Serviço!" (titled "Atenção"); otherwise writes the row
// and commits it alone on the main connection, then the UCLog line
// ("Incluiu Servicos - " level 1 / "Alterou Servicos - " level 2). A failure
// rolls back and reaches the caller with nothing written. An update of a
// service deleted meanwhile gives "Registro não encontrado!!"; given the row
// as the screen read it (`lido`), an update over a row changed or deleted
// since raises core::RegistroAlterado.
void gravarServico(const ConexoesCliente& conexoes, Servico& servico, bool novo, const Operador& operador,
                   const Servico* lido);

// "Excluir": the release "Excluir servico" at level 4 (refused: "Acesso não
// permitido!", titled "Erro!"), then the UCLog line "Excluiu Servicos - " at
// level 3, the delete and the commit. Uses of the service are not looked for.
void excluirServico(const ConexoesCliente& conexoes, const Servico& servico, const Operador& operador,
                    const Autentica& autentica);

}  // namespace cadastros
