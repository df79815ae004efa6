// The stores of the server's main file and the database file of each store.
#pragma once

#include "db/conexao.h"

#include <QList>
#include <QString>

namespace core {

extern const QString kArquivoServidor;  // "C:\Ombrisa\Server\BD\BASE.fdb"

struct Loja {
    QString codigo, filial, cnpj, ie, contribuinteIpi, substitutoTributario, optanteSimples, optanteSuperSimples,
        empresaEstadual;
};

// The stores in code order.
QList<Loja> lerLojas(db::Conexao& conexao);

// The one name of a store's database: "C:\Ombrisa\Server\BD\BASE" + the
// CNPJ's characters + ".fdb". Punctuation never reaches the path.
QString arquivoBancoLoja(const QString& cnpj);

}  // namespace core
