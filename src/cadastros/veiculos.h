// The business's own vehicles c000054 and the vehicles clients bring in
// c000063. Both draw their codes on the own vehicles' counter "000054".
#pragma once

#include "cadastros/cliente.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace cadastros {

struct Veiculo {
    QString CODIGO, NOME, ANO, COMBUSTIVEL, PLACA, UFPLACA, CIDADE, COR, OBS1, OBS2, OBS3;
    // not edited by the screen; written back as read
    QDateTime COTA_UNICA_IPVA, COTA1_IPVA, COTA2_IPVA, COTA3_IPVA, LICENCIAMENTO, SEGURO_OBRIGATORIO;
    QString COD_MARCA, COD_MODELO, SITUACAO;
};

struct ClienteVeiculo {
    QString CODIGO, CODCLIENTE, VEICULO, PLACA, UF, ANO, COMBUSTIVEL, COR, RENAVAM, CHASSI, OBS1, OBS2, OBS3;
    QDateTime DATA;  // kept as read
};

// The fuel and plate-state lists of both screens, in their order.
const QStringList& listaCombustivel();
const QStringList& listaUFVeiculo();

// Codes by NOME (own) or VEICULO (clients'), the screens' browse order.
QStringList codigosVeiculos(db::Conexao& conexao);
QStringList codigosClienteVeiculos(db::Conexao& conexao);
std::optional<Veiculo> lerVeiculo(db::Conexao& conexao, const QString& CODIGO);
std::optional<ClienteVeiculo> lerClienteVeiculo(db::Conexao& conexao, const QString& CODIGO);

// Draws on "000054"; a cancelled new vehicle keeps its code spent.
QString novoCodigoVeiculo(db::Conexao& econexao2);

// An empty name gives "Favor informar um nome válido para este veículo!"
// (own) or "Favor informar um nome válido para este registro!" (clients'),
// titled "Atenção". Written and committed alone on the main connection; an
// update over a row changed since it was read (`lido`) raises
// core::RegistroAlterado. Own vehicles log "Incluiu Veiculo" (level 1) or
// "Alterou Veiculo" (level 2); clients' vehicles log nothing.
void gravarVeiculo(const ConexoesCliente& conexoes, const Veiculo& v, bool novo, const Operador& operador,
                   const Veiculo* lido);
void gravarClienteVeiculo(db::Conexao& conexao, const ClienteVeiculo& v, bool novo,
                          const ClienteVeiculo* lido);

// Release "Excluir veiculo" at level 3 (own, then "Excluiu Veiculo - " + name
// logged at level 3) or level 4 (clients', no log); refused: "Acesso não
// permitido!" titled "Erro!".
void excluirVeiculo(const ConexoesCliente& conexoes, const QString& CODIGO, const Operador& operador,
                    const Autentica& autentica);
void excluirClienteVeiculo(db::Conexao& conexao, const QString& CODIGO, const Autentica& autentica);

// A typed client code left-padded with "0" to 6 digits ("12" gives "000012").
QString codigoClienteVeiculo(const QString& digitado);
// The client's name for a stored code; empty when no client has it.
QString nomeDonoVeiculo(db::Conexao& conexao, const QString& CODCLIENTE);

// The own vehicles' names by name, and the first vehicle of a name (lowest
// code when two share it), for the water-supply statement.
QStringList nomesVeiculos(db::Conexao& conexao);
std::optional<Veiculo> veiculoPorNome(db::Conexao& conexao, const QString& NOME);

}  // namespace cadastros
