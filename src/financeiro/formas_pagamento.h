// Payment forms c000014: the names the sale, pre-sale, quote and invoice
// screens offer as the type of an instalment, each with its kind.
#pragma once

#include "db/conexao.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace financeiro {

struct FormaPagamento {
    QString CODIGO;
    QString FORMAPGTO;
    int TIPO = 0;  // position in tiposFormaPagamento()
};

// The kinds, in the order their position is stored in TIPO.
const QStringList& tiposFormaPagamento();

// Every form, by code. A missing TIPO reads as 0 ("Dinheiro").
std::vector<FormaPagamento> lerFormasPagamento(db::Conexao& conexao);

// Writes the form and commits the main connection. A new form draws its code
// (counter "000014") into `forma`; the name is stored in upper case. An update
// of a form deleted meanwhile raises core::RegistroAlterado.
void gravarFormaPagamento(db::Conexao& conexao, db::Conexao& econexao2, FormaPagamento& forma, bool nova);

// Deletes the form and commits. Conditions and sales that name it keep the name.
void excluirFormaPagamento(db::Conexao& conexao, const QString& CODIGO);

}  // namespace financeiro
