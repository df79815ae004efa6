// Purchase orders (c000037), their items (c000038) and the items' split
// over a size grid (c000039): the order being edited lives in memory and is
// written whole, items and splits with it, by one posting.
#pragma once

#include "core/email.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"
#include "produtos/grupos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace produtos {

enum SituacaoPedido { PedidoAberto = 1, PedidoRecebido = 2, PedidoCancelado = 3 };

// "Aberto", "Recebido", "Cancelado"; "---" for anything else.
QString nomeSituacaoPedido(int situacao);

struct ItemPedido {
    QString CODIGO, CODNOTA, CODPRODUTO;
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL;
    double RECEBIDO = 0;
    // shown with the item
    QString CODBARRA, PRODUTO, UNIDADE;
    bool usaGrade = false;
    double falta() const { return QTDE - RECEBIDO; }
};

struct GradePedido {
    QString CODIGO, CODPRODUTO, CODNOTA, CODITEM, CODGRADE;
    double QTDE = 0, QTDE_REC = 0;
    QString NUMERACAO;  // the grid entry's, shown
};

struct PedidoCompra {
    QString CODIGO, NUMERO;
    QDateTime DATA;
    QString CODFORNECEDOR;
    QDateTime PREVISAO;  // null: none
    QString CONDPGTO;
    core::Moeda TOTAL_NOTA;
    int ITENS = 0;
    int SITUACAO = PedidoAberto;
    std::array<QString, 4> OBS;
    QString fornecedor;  // the supplier's name, shown
    QList<ItemPedido> itens;
    QList<GradePedido> grades;
};

// Order codes, ascending (the screen shows the last one first).
QStringList codigosPedidos(db::Conexao& conexao);
// The order with its items (by item code) and splits; nullopt when gone.
std::optional<PedidoCompra> lerPedido(db::Conexao& conexao, const QString& CODIGO);

// A new order: code drawn on "000037", NUMERO = CODIGO, dated `hoje`, open.
PedidoCompra novoPedido(db::Conexao& econexao2, const QDateTime& hoje);

// "42" -> "000042".
QString numeroPedido(const QString& texto);

// The code of another order of the supplier with the same number; nullopt when none.
std::optional<QString> pedidoMesmoNumero(db::Conexao& conexao, const QString& CODFORNECEDOR, const QString& NUMERO,
                                         const QString& excetoCODIGO);

// The supplier's name; nullopt when there is no such supplier.
std::optional<QString> nomeFornecedor(db::Conexao& conexao, const QString& CODIGO);

// Writes the order, its items and splits as they stand in memory (rows of
// the order no longer there are deleted) in one posting, and logs it.
// An order without items is refused with core::Erro
// "Não há nenhum produto lançado para esta nota! Impossível GRAVAR!".
void gravarPedido(const ConexoesProduto& c, const PedidoCompra& p, bool novo);

// Deletes the order's splits, its items and the order in one posting.
void excluirPedido(const ConexoesProduto& c, const QString& CODIGO);

// F4 and F10 of the order screen: the state an order goes to, or nullopt
// with the refusal's text in `recusa`, or a question in `pergunta` whose Yes
// takes the order to the returned state.
struct MudancaSituacao {
    std::optional<int> nova;
    QString recusa;    // "Este pedido não está aberto!"
    QString pergunta;  // "... Deseja ativá-lo?"
};
MudancaSituacao cancelarPedido(int situacao);
MudancaSituacao fecharPedido(int situacao);
void gravarSituacaoPedido(db::Conexao& conexao, const QString& CODIGO, int SITUACAO);

struct TotaisPedido {
    double pedido = 0, recebido = 0, falta = 0;
};
TotaisPedido totalizarPedido(const PedidoCompra& p);

enum class BuscaPedido { Numero, Data, Fornecedor };
struct LinhaBuscaPedido {
    QString CODIGO, NUMERO;
    QDateTime DATA;
    QString fornecedor;
    core::Moeda TOTAL_NOTA;
};
// Número: the text zero-padded to 6, upper case; Data: a dd/MM/yyyy date;
// Fornecedor: the supplier whose code is the text's first 6 characters.
// A date that cannot be read raises core::Erro "Data Inválida".
QList<LinhaBuscaPedido> localizarPedidos(db::Conexao& conexao, BuscaPedido por, const QString& texto);

// Items.

// A product for an item: up to 6 characters a code (zero-padded), longer a
// barcode; nullopt when not found.
struct ProdutoPedido {
    QString CODIGO, CODBARRA, PRODUTO, UNIDADE;
    core::Moeda PRECOCUSTO;
    bool usaGrade = false;
};
std::optional<ProdutoPedido> produtoPedido(db::Conexao& conexao, const QString& texto);

// A new item row: code drawn on "000038" (spent even when cancelled).
ItemPedido novoItemPedido(db::Conexao& econexao2);

// Fills the item from a product: cost price, quantity 1 (or `qtde`), total.
void preencherItem(ItemPedido& item, const ProdutoPedido& p, double qtde = 1);
void recalcularItem(ItemPedido& item);  // TOTAL = QTDE x UNITARIO

// Received above ordered: core::Erro
// "Quantiade recebida está maior que a lançada! Favor corrigir!".
void conferirRecebido(const ItemPedido& item);

// Posts an item into the order: a new one counts in ITENS, CODNOTA is the
// order's, TOTAL_NOTA moves by TOTAL - totalAnterior (the item's total when
// its edit began, 0 for a new item).
void postarItem(PedidoCompra& p, ItemPedido item, bool novo, core::Moeda totalAnterior);
// A new item cancelled: its own split rows go.
void descartarItemNovo(PedidoCompra& p, const QString& CODITEM);
// "Del | Excluir Item": splits, TOTAL_NOTA, the item, ITENS.
void excluirItemPedido(PedidoCompra& p, const QString& CODITEM);

// Grid split.

// The item's split rows, ordered by code; when it has none, one row per grid
// entry of its product (c000021 by code) is made with codes drawn on "000033".
QList<GradePedido*> abrirGradeItem(db::Conexao& conexao, db::Conexao& econexao2, PedidoCompra& p,
                                   const ItemPedido& item);
struct SaldoGrade {
    double produto = 0, digitado = 0;
    double diferenca() const { return digitado - produto; }
};
SaldoGrade saldoGrade(const PedidoCompra& p, const ItemPedido& item);
// "Fechar": with something typed the split must add up to the item's
// quantity (else core::Erro with the warning); then RECEBIDO = sum of QTDE_REC.
void fecharGradeItem(const PedidoCompra& p, ItemPedido& item);
extern const QString kGradeNaoConfere;

// Printing and e-mail.

// The order's report data: "fspedido" (the order and the supplier's name),
// "fsitens" (its items with the supplier's own reference), "fsfornecedor",
// "fxemitente", "fxrelatorio"; the masks as variables.
platform::Dados dadosPedido(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& CODIGO,
                            const QString& mascaraValor, const QString& mascaraQtde);

// A supplier's name as a file name: no path separators, drive colons,
// wildcards, control characters or "..", never empty.
QString nomeArquivoSeguro(const QString& nome);
// pasta + "/PDF/" + number + "-" + safe name + ".pdf".
QString arquivoPdfPedido(const QString& pastaAplicacao, const QString& NUMERO, const QString& fornecedor);

// "Enviar E-mail": writes the PDF of rel\f000132_2 and mails it through the
// account of com.ini's section Email to the supplier's address (asked when
// empty). Every outcome is told through the dialogs; nothing is raised for a
// mail failure.
void enviarPedidoEmail(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& CODIGO,
                       const QString& arquivoComIni, const QString& pastaAplicacao, const QString& mascaraValor,
                       const QString& mascaraQtde);

}  // namespace produtos
