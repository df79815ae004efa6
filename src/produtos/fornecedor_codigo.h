// The suppliers' own references for products (FORNECEDOR_CODIGO): one
// supplier holds a reference once per product.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QList>
#include <QString>
#include <optional>

namespace produtos {

struct ReferenciaFornecedor {
    QString CODFORNECEDOR, CODPRODUTO, CODIGO;
    core::Moeda PRECO;
    QString fornecedor;  // the supplier's name, shown
};

// The product's references, by supplier code and reference.
QList<ReferenciaFornecedor> referenciasProduto(db::Conexao& conexao, const QString& CODPRODUTO);

// Writes a new row (`original` empty) or changes `original` into `r`, and
// commits. The same supplier, product and reference already stored is
// refused with core::Erro "Referência já cadastrada para este fornecedor!";
// a supplier that does not exist with "Fornecedor não cadastrado!";
// `original` changed or deleted elsewhere since it was read raises
// core::RegistroAlterado and writes nothing.
void gravarReferencia(db::Conexao& conexao, const ReferenciaFornecedor& r,
                      const std::optional<ReferenciaFornecedor>& original);
void excluirReferencia(db::Conexao& conexao, const ReferenciaFornecedor& r);

}  // namespace produtos
