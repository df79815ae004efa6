// The supplier's NF-e file read for the purchase import: the first note of the file with the header texts the
// import screen shows; anything that is not a supplier's note is refused with a text saying what the file holds.
#pragma once

#include "caixa/contas_pagar.h"
#include "compras/nota_entrada.h"
#include "core/dialogos.h"
#include "db/conexao.h"
#include "moeda/moeda.h"
#include "nfe/modelo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nfe {
class TDUVoNFe;
}

namespace compras {

struct NotaImportada {
    nfe::TNFe nfe;        // items with their taxes, totals, carrier and bills as the file gives them
    QStringList avisos;   // items the reader could not take apart (read empty)
    bool temProtocolo = false;
    bool assinada = false;        // the note carries the issuer's signature
    QString erroAssinatura;       // why the signature does not verify; empty when it does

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

// Raises Recusa naming what is wrong when the note cannot be taken as an authorised note: issued in homologation
// (unless the company itself works in homologation, `ambienteEmpresa`), a protocol of another key or of a note
// not authorised (only 100 and 150 are), a protocol whose digest is not the note's signed one, a signature that
// does not verify, or a protocol without a signature. A note with neither protocol nor signature passes here.
void conferirAutorizacao(const NotaImportada& nota, nfe::TpcnTipoAmbiente ambienteEmpresa);

// Raises Recusa when the notes addressed to the company (the distribution list) show this key cancelled by the
// issuer or denied.
void recusarNotaCancelada(db::Conexao& conexao, const NotaImportada& nota);

// Refuses as conferirAutorizacao does, then asks before importing a note addressed to another CNPJ than the
// company's (`cnpjEmpresa`, in any form) or one without an authorisation protocol; false when the user answers
// No to either.
bool confirmarDestinoEAutorizacao(core::Dialogos& d, const NotaImportada& nota, const QString& cnpjEmpresa,
                                  nfe::TpcnTipoAmbiente ambienteEmpresa = nfe::taProducao);

// The note's situation at the authority, asked by its key through the protocol query service.
enum class SituacaoNaSefaz { Autorizada, Cancelada, Denegada, NaoConfirmada };
struct ConsultaSituacaoNota {
    SituacaoNaSefaz situacao = SituacaoNaSefaz::NaoConfirmada;
    QString resposta;  // "cStat - xMotivo" of the answer, or why the authority could not be asked
    QString digVal;    // the digest of the authorised note, when the answer carries it
};
// Queries in the note's own environment (the component's is restored afterwards); a failure to reach the
// authority is returned as NaoConfirmada, never raised.
ConsultaSituacaoNota consultarSituacaoNaSefaz(nfe::TDUVoNFe& componente, const NotaImportada& nota);

// For a note that carries a protocol and that the distribution list does not already show cancelled or denied
// (recusarNotaCancelada), its key is asked at the authority before it is imported: a note reported
// cancelled or denied is refused with Recusa (and its row in the distribution list, when there is one, takes that
// situation, committed on `econexao2`), as is a note whose authorised digest is not the file's; when the authority
// cannot be reached or does not confirm the note, the user is asked whether to go on (false: No). A note without
// protocol is not asked about here.
bool conferirSituacaoNaSefaz(core::Dialogos& d, db::Conexao& econexao2, nfe::TDUVoNFe& componente,
                             const NotaImportada& nota);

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

// --- the item rows ---

// The document's ICMS CST as the purchases keep it ("0" + the two digits); empty for the kinds they do not use
// and for an item of a Simples Nacional issuer (a CSOSN, no CST).
QString cstDaNota(const nfe::TICMS& icms);
// The supplier's output CFOP turned into the matching entry CFOP; one without a counterpart stays as it is.
QString cfopEntradaDaNota(const QString& cfop);

// Where the file came from: chosen on this computer, or fetched from the authority (its unit value carries the
// substitution share).
enum class OrigemArquivo { Computador, Baixado };

// The purchase item (c000088) of one document item, with the match `casado`: tax codes, values, and the cost,
// sale price and margin the user reviews. The cost is per stock unit, substitution share included; with no
// matched price the price is the cost (margin 0). A zero quantity or a zero cost is refused with Recusa naming
// the item. `log` gets the medicine batch lines.
ItemEntrada itemDaNota(const nfe::TDetCollectionItem& det, const ProdutoCasado& casado, const QString& codigo,
                       const QString& codnota, const QString& numeroNota, const QString& codfornecedor,
                       const QDate& hoje, OrigemArquivo origem, QStringList* log = nullptr);

// The cost per stock unit: (total + freight + insurance + other + IPI + substitution) / quantity / fraction.
Moeda custoImportado(const ItemEntrada& i);

// The grid's edits. The margin typed: price = cost + margin %. The price (or cost) typed: the margin it gives (0
// for a zero cost). The fraction typed (0 or less counts 1): the cost again and the price with the margin taken
// on the sale price (the price itself when there is no margin or it is 100 % or more).
void editarMargem(ItemEntrada& i);
void editarPreco(ItemEntrada& i);
void editarFracao(ItemEntrada& i);
// "Margem Lucro": every item priced at its cost plus `margem` %.
void aplicarMargem(QList<ItemEntrada>& itens, double margem);

// --- the import as a whole ---

// A note read, matched and reviewed on the screen; nothing of it is written until gravarImportacao.
struct Importacao {
    NotaImportada nota;
    QString codfornecedor;        // drawn for a supplier registered by this import
    bool fornecedorNovo = false;  // the issuer is written as a supplier by the save
    NotaEntrada cabecalho;        // the purchase header (code drawn, state posted)
    QList<ItemEntrada> itens;
    QList<caixa::Prestacao> duplicatas;  // the bills, or what "Gerar..." made
    QString contaDuplicatas;             // CODCONTA of the payables (settings' PLANO_PAGTO_FORN)
    QStringList log;
    OrigemArquivo origem = OrigemArquivo::Computador;
    bool criarModelo55 = false;  // the save's question answered Yes
};

// Reads and prepares the import of a file's note: the supplier (registered by the save when unknown), the
// duplicate refusal, the header, one item per document item with its match, the carrier and the payables from
// the bills. `continuar` is asked after each item (the screen's cancel); false stops with Recusa
// "Importação Cancalada pelo usuário!". Codes are drawn on `econexao2`; nothing else is written.
using AvancoImportacao = std::function<bool(int feitos, int total, const nfe::TProd& prod)>;
Importacao importarNota(db::Conexao& conexao, db::Conexao& econexao2, const NotaImportada& nota, const QDate& hoje,
                        OrigemArquivo origem = OrigemArquivo::Computador, const AvancoImportacao& continuar = {});

// "Gerar...": `quantidade` instalments of the note's total from its emission date (in cents, the remainder on
// the last). Checked before the current ones are replaced: a note without value is refused.
void gerarDuplicatasImportacao(Importacao& imp, int quantidade);

// The tax situation and CSOSN of a product registered from an item's CST.
struct SituacaoDoCst {
    QString situacao, csosn;
};
SituacaoDoCst situacaoDoCst(const QString& cst);

// The save's checks, before anything is written (Recusa with the text to show; `campo` names what to focus):
// the account of the payables, model 55 (asks to register it; No stops with an empty Recusa), an item without
// barcode, an item without sale price.
void conferirImportacao(db::Conexao& conexao, core::Dialogos& d, Importacao& imp);

// The save, in one posting with the codes drawn first: the supplier when new, the products missing (registered
// from the item, with its reviewed price), the items, one stock movement per item, the header, the products'
// cost, stock, price and packaging, the supplier's references and their last price, the price build-up rows
// (their codes kept) and the payables. An error leaves nothing of it. The model 55 the check agreed to is
// written here too.
void gravarImportacao(db::Conexao& conexao, db::Conexao& econexao2, Importacao& imp, const QDate& hoje);

}  // namespace compras
