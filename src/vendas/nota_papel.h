// Paper invoices of model "01" on the pre-printed continuous form of a
// dot-matrix printer: the writer of one invoice (c000061 header, c000062
// items), the print lines of cl00004 with the page carry, the printed
// document, and the exchange pair (entry invoice "1202" for the goods given
// back, exit invoice "5102" for the goods sold).
#pragma once

#include "core/erro.h"
#include "fiscal/impressao_nota.h"
#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

namespace vendas {

// ---- the print lines (cl00004) ----

// The form's layout, its print lines with their page carry and its document
// are fiscal's, shared with the output invoice and the export memorandum.
using fiscal::ConfigNotaPapel;
using fiscal::conferirConfigNotaPapel;
using fiscal::kColunaMarcaEntrada;
using fiscal::kColunaMarcaSaida;
using fiscal::lerConfigNotaPapel;
using fiscal::lerLinhasNota;
using fiscal::LinhaNotaPapel;

// An invoice item as the form prints it (description and unit from the product).
struct ItemNotaImpresso {
    QString codproduto, produto, unidade, classificacao, cst;
    double qtde = 0;
    core::Moeda unitario, total;
    double icms = 0, ipi = 0;
};

// The rows in print order: items, the skip rows between forms (subtotal and
// "TRANSPORTAR" marks), the carry-in row, the discount row, the blank rows
// that fill the last form. The settings must have passed the check above.
std::vector<LinhaNotaPapel> montarLinhasNota(const std::vector<ItemNotaImpresso>& itens, core::Moeda desconto,
                                             const ConfigNotaPapel& config);

// BAPOIOClick: the rows of the invoice `codigoNota` written into this
// connection's cl00004 (emptied first; TEXTO10 holds the running number) and
// committed. A refused layout is a core::Erro with its text, before anything.
void BAPOIOClick(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                 const ConfigNotaPapel& config);

// ---- the document ----

// The printed form of the invoice `codigoNota` (header, client and carrier
// read from the main connection) over `linhas`. `superSimples`: the four tax
// amounts print blank. `hora`: the time printed on the client's line.
QByteArray montarDocumentoNota(db::Conexao& conexao, const QString& codigoNota, const std::vector<LinhaNotaPapel>& linhas,
                               int colunaMarca, bool superSimples, const QTime& hora);

// Builds the rows and prints the invoice to `porta` (platform::imprimirBruto:
// a target that cannot be opened raises platform::ErroImpressora).
void imprimirNotaPapel(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                       const ConfigNotaPapel& config, int colunaMarca, bool superSimples, const QString& porta,
                       const QTime& hora);

// ---- one paper invoice ----

struct ItemNotaPapel {
    QString codigo;  // c000062.CODIGO, drawn by the caller
    QString codproduto, cst, cfop;
    double qtde = 0;
    core::Moeda total;
    double icms = 0;
};

struct NotaPapel {
    QString codigo;  // c000061.CODIGO, drawn by the caller
    QString numero;  // six digits
    QString cfop, movimento;  // "1202"/"E" or "5102"/"S"
    QDate data;
    QString hora;  // hh:mm
    QString codcliente;
    core::Moeda desconto, valorProdutos, totalNota, baseCalculo, valorIcms;
    QString inf2;  // empty: left unset
    std::vector<ItemNotaPapel> itens;
};

// Writes the header and its items in the caller's transaction (UNITARIO =
// TOTAL / QTDE; CODLANCAMENTO "XXXXXX": no stock movement behind them).
void gravarNotaPapel(db::Conexao& conexao, const NotaPapel& nota);

// INF2 by the store's two flags: "OPTANTE PELO SUPER SIMPLES", "OPTANTE PELO
// SIMPLES NACIONAL" or empty.
QString textoSimplesNota(const QString& vfil_simples, const QString& vfil_ssimples);

// Inside the caller's posting, in order: each number taken under the counter's
// row lock (the counter moves past it), the number checked again and the
// invoice written; then the sale's NUMERO_CUPOM_FISCAL takes the last number.
// A number another workstation took meanwhile is a RecusaVenda with the
// check's text.
void gravarNotasPapel(db::Conexao& conexao, const QString& codigoVenda, const std::vector<NotaPapel>& notas);

// ---- the exchange pair ----

struct ItemTroca {
    QString CODPRODUTO;
    double QTDE = 0;     // below 0: given back; above 0: sold
    core::Moeda TOTAL;   // same sign as QTDE
    QString CST;
    double ALIQUOTA = 0;
};

struct VendaTroca {
    QString codigo;  // c000048.CODIGO
    QDate data;
    QString codcliente;
    core::Moeda desconto;
    std::vector<ItemTroca> itens;
    QString vfil_simples, vfil_ssimples;
};

struct ParNotas {
    QString codigoVenda;
    NotaPapel entrada, saida;
};

// Asks the entry number, then the exit number (proposing the counter, then the
// counter one higher), through `pedirNumero(proposto)`; a number that is not
// digits or that an invoice of model "01" already holds is told to the user
// (core::dialogos) and asked again. Then draws the codes and builds both
// invoices. Nothing is written; nullopt when a prompt is cancelled.
using PedirNumeroNota = std::function<std::optional<QString>(const QString& proposto)>;
// One number: asked until it is fit for model "01" and differs from
// `jaEscolhido` (the prompt then shows what was typed), zero-filled to 6;
// nullopt when the prompt is cancelled.
std::optional<QString> pedirNumeroNotaPapel(db::Conexao& conexao, const PedirNumeroNota& pedirNumero,
                                            QString proposto, const QString& jaEscolhido = QString());
std::optional<ParNotas> prepararParNotas(db::Conexao& conexao, db::Conexao& econexao2, const VendaTroca& venda,
                                         const PedirNumeroNota& pedirNumero, const QTime& agora);

// Inside the caller's posting: both invoices, each number taken under the
// counter's row lock (the counter moves past it) and the sale's
// NUMERO_CUPOM_FISCAL (the exit number). A number another workstation took
// meanwhile is a core::Erro.
void gravarParNotas(db::Conexao& conexao, const ParNotas& par);

struct ImpressaoParNotas {
    QString porta;
    ConfigNotaPapel config;
    bool superSimples = false;
    QTime hora;
    std::function<void()> avisoEntreNotas;  // the box before the exit invoice
    // A print failed with this text: true prints that invoice again.
    std::function<bool(const QString& erro)> tentarDeNovo;
};

// After the caller's commit, in order, the box before each but the first (an
// entry invoice marks its own column). A failed print is offered again and
// never writes anything; false when the user gave up on one.
bool imprimirNotasPapel(db::Conexao& conexao, db::Conexao& conexaoLocal, const std::vector<NotaPapel>& notas,
                        const ImpressaoParNotas& impressao);
// The pair: the entry invoice, the box, the exit invoice.
bool imprimirParNotas(db::Conexao& conexao, db::Conexao& conexaoLocal, const ParNotas& par,
                      const ImpressaoParNotas& impressao);

// The whole pair with a posting of its own: the layout check, the prompts,
// one posting, the prints. nullopt when a prompt was cancelled (nothing
// written); a refused layout is a core::Erro before any prompt.
std::optional<ParNotas> emitirParNotas(db::Conexao& conexao, db::Conexao& econexao2, db::Conexao& conexaoLocal,
                                       const VendaTroca& venda, const PedirNumeroNota& pedirNumero,
                                       const ImpressaoParNotas& impressao);

}  // namespace vendas
