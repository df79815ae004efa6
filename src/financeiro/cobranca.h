// Collection settings (c000064): one issuer configuration of bank slips per
// bank account or wallet.
#pragma once

#include "db/conexao.h"
#include "financeiro/boleto_preimpresso.h"

#include <QList>
#include <QString>
#include <QVariantMap>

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

// Every configuration ordered by code, each row with the bank account's
// `banco` (branch name), `agencia`, `codigo_banco` and `titular` beside it.
QList<QVariantMap> listarConfigCobranca(db::Conexao& conexao);

// Writes the row's known columns (others in the map are ignored) and
// commits; a new row is inserted with its CODIGO. Given the row as the screen
// read it (`lida`), an update over a row changed or deleted since raises
// core::RegistroAlterado and writes nothing.
void gravarConfigCobranca(db::Conexao& conexao, const QVariantMap& linha, bool novo,
                          const QVariantMap* lida);
// The bank account `conta` of c000041 as the settings show it: CONTA,
// CONTADIG, banco, agencia, codigo_banco, titular; empty when there is none.
QVariantMap contaDoCedente(db::Conexao& conexao, const QString& conta);

void excluirConfigCobranca(db::Conexao& conexao, const QString& codigo);

}  // namespace financeiro
