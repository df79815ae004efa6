// The counter's price and stock query: active products that have a balance
// row, searched by name, code, barcode, supplier or brand.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace produtos {

enum class BuscaPreco { Nome, Codigo, CodBarras, Fornecedor, Marca };

struct LinhaConsultaPreco {
    QString codigo, codbarra, produto, unidade, localizacao, fornecedor, secao;
    double estoque = 0;
    core::Moeda precovenda;
    bool temFoto = false;
};

// "%" for "PARTE" (nothing for "INÍCIO"), the text upper-cased and "%".
QString padraoBusca(const QString& texto, bool parte);

// Name, code or barcode: empty text lists nothing, "*" every active product
// ordered by the column, otherwise the column upper-cased LIKE the pattern.
// A statement that fails is logged and lists nothing.
QList<LinhaConsultaPreco> consultarPrecos(db::Conexao& conexao, BuscaPreco por, const QString& texto, bool parte);

// The side list of suppliers (c000009) or brands (c000019): code and name
// of those whose upper-cased name is LIKE the pattern, by name.
QList<QPair<QString, QString>> consultarFornecedoresMarcas(db::Conexao& conexao, BuscaPreco por,
                                                          const QString& texto, bool parte);

// The active products of one supplier or brand, by name.
QList<LinhaConsultaPreco> produtosDoCadastro(db::Conexao& conexao, BuscaPreco por, const QString& codigo);

// What the product's FOTO holds: the picture, or a file path on the screens
// that keep one.
QByteArray fotoProduto(db::Conexao& conexao, const QString& codigo);

}  // namespace produtos
