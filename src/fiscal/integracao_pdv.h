// The outside point-of-sale system's sale (a coupon) imported as an output
// invoice awaiting validation (NFE_SITUACAO 3): the sale read from its MySQL
// database, then products, client, header and items written in one posting.
#pragma once

#include "core/erro.h"
#include "fiscal/integracao_pdv_banco.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Conexao;
}

namespace fiscal {

// The outside system's store whose sales are imported.
inline constexpr int kLojaPdv = 4;

inline constexpr const char* kPreencherCampos = "Favor preencher todos os campos.";
inline constexpr const char* kVendaNaoEncontrada = "Nota Fiscal não encontrada.";

// What the window's four fields hold.
struct PedidoVendaPdv {
    QString cupom;      // the coupon (ticket) number, digits
    QDate data;         // the day of the sale
    QString pdv;        // the point of sale's number, digits
    QString documento;  // the buyer's CPF or CNPJ, digits
};

// A refusal with its exact text; nothing was read or written.
class RecusaVendaPdv : public core::Erro {
public:
    using core::Erro::Erro;
};

struct ItemVendaPdv {
    int sequencia = 0;
    QString plu, sku, descricao, classeFiscal;
    double qtde = 0;
    core::Moeda unitario, total, desconto;
    double aliquota = 0;         // the line's tax_percent
    double aliquotaProduto = 0;  // the product's tax type percent
    double estoque = 0, estoqueMinimo = 0;
};

struct ClienteVendaPdv {
    QString nome, endereco, numero, complemento, bairro, cidade, uf, cep, telefone1, telefone2, telefone3;
};

struct VendaPdv {
    QDateTime inicio;
    core::Moeda devido, desconto, acrescimo;  // amount_due, discount, increase
    std::vector<ItemVendaPdv> itens;           // not voided, in sequence order
    std::optional<ClienteVendaPdv> cliente;    // the customer whose document was typed
};

// The outside sale's own reference as c000061 keeps it: ticket, day and point
// of sale, numbers without leading zeros ("12|2026-03-10|3").
QString referenciaVendaPdv(const PedidoVendaPdv& pedido);

// The first refusal before anything is read: a field left empty or not digits.
std::optional<QString> conferirPedidoVendaPdv(const PedidoVendaPdv& pedido);

// The sale of the outside database: RecusaVendaPdv(kVendaNaoEncontrada) when
// there is none; ErroBancoPdv for the database's own failures.
VendaPdv lerVendaPdv(BancoPdv& banco, const PedidoVendaPdv& pedido);

struct NotaVendaPdv {
    QString codigo, numero, codcliente;
};

// Writes the sale as a new invoice. Codes are drawn first (the invoice on
// "000061", its items on "000062", a new client on "000007"), then one
// core::postar: the client (updated or created by document, only when the
// outside system knows the customer), the products (updated or created by
// the outside product's id), the store's next number (tomarNumeroNota, the
// proposal as it stands), the header and its items. A sale already imported
// (the same reference) is refused as "Nota <cupom> já cadastrada.". Any
// failure leaves nothing written.
NotaVendaPdv gravarVendaPdv(db::Conexao& conexao, db::Conexao& econexao2, const PedidoVendaPdv& pedido,
                            const VendaPdv& venda, const QString& natureza, const QDateTime& agora);

// The whole import in the window's order: the fields, the sale already
// imported, the outside sale, the posting. Nothing of the outside database is
// ever written.
NotaVendaPdv importarVendaPdv(db::Conexao& conexao, db::Conexao& econexao2, BancoPdv& banco,
                              const PedidoVendaPdv& pedido, const QString& natureza, const QDateTime& agora);

}  // namespace fiscal
