// The supplier's NF-e file read for the purchase import: the first note of the file with the header texts the
// import screen shows; anything that is not a supplier's note is refused with a text saying what the file holds.
#pragma once

#include "core/dialogos.h"
#include "db/conexao.h"
#include "moeda/moeda.h"
#include "nfe/modelo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace compras {

struct NotaImportada {
    nfe::TNFe nfe;        // items with their taxes, totals, carrier and bills as the file gives them
    QStringList avisos;   // items the reader could not take apart (read empty)
    bool temProtocolo = false;

    // The header as shown: numbers as decimal text, dates dd/MM/yyyy ("  /  /    " for none), CNPJs masked.
    QString chave, natureza, numero, serie, modelo, uf, dataEmissao, dataSaida, codMunicipio, dv;
    QString emitente, cnpjEmitente, ufEmitente, municipioEmitente;
    QString destinatario, cnpjDestinatario, ufDestinatario, municipioDestinatario;
    QString tipoNota;   // "S" output, "E" input
    QString tipoVenda;  // "V" cash, "P" otherwise
};

// Reads the file (or its bytes). A file that cannot be read as a note raises Recusa with
// "XML inválido! Verifique. " and the reason.
NotaImportada lerNotaFornecedor(const QString& arquivo);
NotaImportada lerNotaFornecedor(const QByteArray& conteudo);

// The CNPJ (or CPF) as the supplier registration stores it: "99.999.999/9999-99".
QString cnpjMascarado(const QString& cnpjcpf);

// The code of the supplier registered with the issuer's CNPJ (as cnpjMascarado gives it), the first by code.
std::optional<QString> fornecedorDaNota(db::Conexao& conexao, const NotaImportada& nota);

// Raises Recusa "Nota Fiscal Já Importada! Verifique!" when the supplier already has a purchase with this
// number, or any purchase carries this access key.
void recusarNotaJaImportada(db::Conexao& conexao, const NotaImportada& nota, const QString& codfornecedor);

// Asks before importing a note addressed to another CNPJ than the company's (`cnpjEmpresa`, in any form) or one
// without an authorisation protocol; false when the user answers No to either.
bool confirmarDestinoEAutorizacao(core::Dialogos& d, const NotaImportada& nota, const QString& cnpjEmpresa);

// The own product found for an imported item and the item's barcode.
struct ProdutoCasado {
    QString codigo;    // empty: no product; the save registers one
    QString nome;      // the product's name, else the item's description
    QString codbarra;  // empty: the save refuses until the user chooses a product for the item
    core::Moeda precoVenda;  // zero: no price
    double fracao = 1;       // sale units in one purchase unit
};

// Finds the item's product of the supplier `codfornecedor`: by the supplier's reference (FORNECEDOR_CODIGO),
// else by the item's GTIN when it holds a digit, else by the supplier's product code as a barcode; an item
// found by none of them with no GTIN gets a made barcode from `codigoItem` (its purchase-item code). Nothing
// carries over from one item to the next.
ProdutoCasado casarProduto(db::Conexao& conexao, const QString& codfornecedor, const nfe::TProd& prod,
                           const QString& codigoItem);

}  // namespace compras
