// Collection settings (c000064): one issuer configuration of bank slips per
// bank account or wallet.
#pragma once

#include "db/conexao.h"
#include "financeiro/boleto_preimpresso.h"

#include <QString>

namespace financeiro {

// The pre-printed form's positions and numbering of configuration `codigo`;
// raises core::Erro "Cedente/Conta não localizado!" when there is none.
ConfigPreImpresso lerConfigPreImpresso(db::Conexao& conexao, const QString& codigo);

// The issuer CNPJ as it is stored when the box is left: empty stays empty; a
// valid one holding "-" is kept as typed, any other valid one is laid out as
// 99.999.999/9999-99; an invalid one keeps its digits only and `valido`
// comes back false.
struct CnpjCedente {
    QString texto;
    bool valido = true;
};
CnpjCedente cnpjCedente(const QString& digitado);

}  // namespace financeiro
