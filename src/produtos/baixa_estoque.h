// Stock write-off documents (c000096) and their items (c000097): a document
// is saved open, or finalised with one stock movement per item (kinds 17 to
// 20), and a finalised document is never changed again.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"
#include "produtos/grupos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace produtos {

// TIPO 1..5: "INSTALAÇÃO", "GARANTIA DE SERVIÇO", "SAIDA PARA OFICINA",
// "DOAÇÃO", "TRANSFÊNCIA FILIAL" (the list's order).
QStringList tiposBaixa();
constexpr int kTransferenciaFilial = 5;
// The movement kind a type writes: 17, 18, 19, 20, and 17 for the transfer.
int movimentoBaixa(int TIPO);

struct ItemBaixa {
    QString CODPRODUTO, PRODUTO, UNIDADE;
    double QTDE = 0;
    core::Moeda UNITARIO, DESCONTO, ACRESCIMO, TOTAL;
    QString CODORCAMENTO;
};

struct BaixaEstoque {
    QString CODIGO;
    QDateTime DATA;
    QString CODCLIENTE, CODVENDEDOR;
    core::Moeda SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL;
    std::array<QString, 4> OBS;
    int TIPO = 1;
    int FINALIZADO = 0;  // 1 saved, 2 finalised
    QString CODFILIAL;
    QString cliente, vendedor, filial;  // names, shown
    QList<ItemBaixa> itens;
};

QStringList codigosBaixas(db::Conexao& conexao);
std::optional<BaixaEstoque> lerBaixa(db::Conexao& conexao, const QString& CODIGO);
// A new document: code drawn on "000096", the first type.
BaixaEstoque novaBaixa(db::Conexao& econexao2);

// Names looked up on leaving a code field; nullopt when there is no such row.
std::optional<QString> nomeCliente(db::Conexao& conexao, const QString& CODIGO);   // c000007
std::optional<QString> nomeVendedor(db::Conexao& conexao, const QString& CODIGO);  // c000008
std::optional<QString> nomeFilial(db::Conexao& conexao, const QString& CODIGO);    // c000004

// An item from a typed code (zero-padded, then as a barcode): the product's
// code, name, unit, quantity 1, value and total its sale price; nullopt when
// there is no such product ("Produto não cadastrado!").
std::optional<ItemBaixa> itemBaixaPorCodigo(db::Conexao& conexao, const QString& texto);
// An item from a typed name: the first product whose name begins with it, or
// a free item "999999", unit "UN", quantity 1, value 0.
ItemBaixa itemBaixaPorNome(db::Conexao& conexao, const QString& texto);

// TOTAL = UNITARIO x QTDE - DESCONTO + ACRESCIMO.
void calcularItemBaixa(ItemBaixa& item);
// Posts an item (indice -1: a new one): SUBTOTAL moves by its total minus
// `totalAnterior`, TOTAL follows, CODORCAMENTO is the document's.
void postarItemBaixa(BaixaEstoque& b, int indice, ItemBaixa item, core::Moeda totalAnterior);
// Removes an item and its total; a finalised document's items stay
// (core::Erro "Impossível Alterar ,movimento já finalizado").
void excluirItemBaixa(BaixaEstoque& b, int indice);
extern const QString kBaixaFinalizada;

// Saves the document and its items in one posting; with `finalizar` the
// movements are written (code + "BE", lines "001"...) and FINALIZADO becomes
// 2, else 1. A document already finalised in the database is refused with
// kBaixaFinalizada and nothing is written. Logs the inclusion or change.
void gravarBaixa(const ConexoesProduto& c, BaixaEstoque& b, bool novo, bool finalizar);

// Deletes the document's "BE" movements, its items and the row in one
// posting, and logs it.
void excluirBaixa(const ConexoesProduto& c, const QString& CODIGO);

struct LinhaBuscaBaixa {
    QString CODIGO;
    QDateTime DATA;
    QString cliente;
};
// By number (zero-padded to 6) or by the client's code, ordered by code.
QList<LinhaBuscaBaixa> localizarBaixas(db::Conexao& conexao, bool porNumero, const QString& valor);

// The printout: the work row's LINHA8 "1" below 29 items, else "2" (written
// on ConexaoLocal); the template rel\f000069_FILIAL for a transfer, else
// rel\f000069_2; datasets "fsorcamento", "fsitembaixa_produtos",
// "fsorcamento_cliente", "fsbaixa_produtos", "FSEMPRESA", "fxemitente",
// "fxrelatorio".
struct ImpressaoBaixa {
    QString modelo;
    platform::Dados dados;
};
ImpressaoBaixa prepararImpressaoBaixa(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& CODIGO,
                                      const QString& mascaraValor, const QString& mascaraQtde);

}  // namespace produtos
