// What the order screens look up beside the order itself: the people, sector,
// vehicles and company its code fields name, the services catalogue, the
// brands, the periodic-maintenance schedule and the client's vehicles.
#pragma once

#include "cadastros/veiculos.h"
#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace os {

// A code field's owner: the name shown beside it (and, for the outsourced
// company, its first contact).
struct Nomeado {
    QString codigo, nome, contato;
};

// The attendant among the active employees; the technician among the active
// ones marked technician; the sector; the business's own vehicle; the
// outsourced company among the suppliers doing technical assistance.
std::optional<Nomeado> atendente(db::Conexao& conexao, const QString& codigo);
std::optional<Nomeado> tecnico(db::Conexao& conexao, const QString& codigo);
std::optional<Nomeado> setor(db::Conexao& conexao, const QString& codigo);
std::optional<Nomeado> veiculoProprio(db::Conexao& conexao, const QString& codigo);
std::optional<Nomeado> terceiro(db::Conexao& conexao, const QString& codigo);
std::optional<Nomeado> cliente(db::Conexao& conexao, const QString& codigo);

struct ServicoCatalogo {
    QString codigo, servico;
    core::Moeda valor;
};
// By code (padded to six) or by description: the exact description first
// (case ignored), else the first that begins with the text, by description.
std::optional<ServicoCatalogo> servicoPorCodigo(db::Conexao& conexao, const QString& codigo);
std::optional<ServicoCatalogo> servicoPorDescricao(db::Conexao& conexao, const QString& texto);
// The catalogue by description, for the description's drop-down.
QList<ServicoCatalogo> servicosPorDescricao(db::Conexao& conexao);

// The brands' names by name.
QStringList nomesMarcas(db::Conexao& conexao);

// The schedule's period for this client's equipment (brand, model, serial),
// when the schedule holds it; the first row found.
std::optional<int> periodoPeriodico(db::Conexao& conexao, const QString& codcliente, const QString& marca,
                                    const QString& modelo, const QString& serial);

// The client's registered vehicles, by name.
QList<cadastros::ClienteVeiculo> veiculosDoCliente(db::Conexao& conexao, const QString& codcliente);
// The first of them whose name begins with the text (case ignored).
std::optional<cadastros::ClienteVeiculo> veiculoDoClientePorNome(db::Conexao& conexao, const QString& codcliente,
                                                                 const QString& texto);

}  // namespace os
