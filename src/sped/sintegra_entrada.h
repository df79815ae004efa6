// The input work tables of the Sintegra file: SINTEGRA_ENTRADA_ITEM, one row
// per purchase item and per charge kept on a purchase invoice's header, and
// SINTEGRA_ENTRADA, one row per invoice, CFOP and ICMS rate of those rows.
// Registers 50, 54 and 75 read them.
#pragma once

#include "db/conexao.h"
#include "sped/geracao_sintegra.h"

#include <QDate>
#include <QString>

#include <functional>

namespace core {
class Dialogos;
}

namespace sped {

// Opens a registration screen on one record (a supplier's code) and returns when it closes.
using AbrirCadastro = std::function<void(const QString& codigo)>;

enum class FimTabelasEntrada {
    Montadas,  // both tables rebuilt in the transaction
    Corrigir,  // the user opened a supplier to correct it: the caller rolls the transaction back
};

// Empties and rebuilds both tables inside `transacao`, which the caller
// commits, or rolls back on Corrigir or an error so the previous build stays
// whole. Purchases count by their entry date, first and last day inclusive
// (times of day on the last day included). A supplier with a bad CNPJ/CPF or
// state registration is asked about; Yes opens it through `abrirFornecedor`.
// A group whose supplier or fiscal model is missing is left out with a red
// line in `log`.
FimTabelasEntrada montarTabelasEntrada(db::Transacao& transacao, const EmpresaSintegra& empresa,
                                       const QDate& inicio, const QDate& fim, core::Dialogos& dialogos,
                                       const GeracaoSintegra::Log& log, const AbrirCadastro& abrirFornecedor);

}  // namespace sped
