// Production orders (c000126) with their items (c000127), and the cutting
// plan that sums the open orders' quantities by product, size and colour.
// The order being entered lives in memory with its items and is written
// whole, items included, by one posting.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"
#include "produtos/lote_producao.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace produtos {

struct ItemPedidoProducao {
    QString CODIGO;  // empty until the order is saved
    int ITEM = 0;
    QString CODPRODUTO, COR, TAMANHO;
    int QUANTIDADE = 0;
    core::Moeda VALOR, DESCONTO, TOTAL;
    // shown with the item
    QString produto, codbarra;
};

struct PedidoProducao {
    QString CODIGO, PEDIDO, LOTE, CODCLIENTE;
    QDateTime DATA_PEDIDO, DATA_ENTREGA;
    QString CONDICAO_PAGAMENTO, RESPONSAVEL, CODREPRESENTANTE;
    std::array<QString, 5> OBS;
    int SITUACAO = 1;
    // shown with the order
    QString cliente, representante, telefone;
    QList<ItemPedidoProducao> itens;
};

// The number of the last open order + 1 ("000001" when there is none).
QString proximoNumeroPedidoProducao(db::Conexao& conexao);

// "Incluir": the next number, dated `hoje`, open, with no code yet.
PedidoProducao novoPedidoProducao(db::Conexao& conexao, const QDateTime& hoje);

// The open orders by number, without their items.
QList<PedidoProducao> pedidosProducaoAbertos(db::Conexao& conexao);
// The order with its items by item number; nullopt when gone.
std::optional<PedidoProducao> lerPedidoProducao(db::Conexao& conexao, const QString& CODIGO);

// Writes the order and its items as they stand in memory (items no longer
// there are deleted) in one posting. A new order draws its code; when another
// workstation took its number meanwhile it takes the next free one (written
// back into `pedido`, items included).
void gravarPedidoProducao(db::Conexao& conexao, db::Conexao& econexao2, PedidoProducao& pedido, bool novo);

// A client of the order: unknown gives nullopt; `inconsistente` when its CPF,
// UF or RG is empty.
struct ClientePedido {
    QString CODIGO, NOME;
    bool inconsistente = false;
};
std::optional<ClientePedido> clientePedido(db::Conexao& conexao, const QString& codigo);
extern const QString kClienteInconsistente;  // "Dados de Cliente Inconsistente, Deseja Continuar?"

struct RepresentantePedido {
    QString CODIGO, NOME, TELEFONE;
};
std::optional<RepresentantePedido> representantePedido(db::Conexao& conexao, const QString& codigo);

// The item entry's lists: the sizes (c000128) and colours (c000129) in the order they were registered.
QStringList tamanhosPedido(db::Conexao& conexao);
QStringList coresPedido(db::Conexao& conexao);

// Item figures.

// The stored quantity of a typed one: the nearest whole number, a half to the even one.
int quantidadeItemPedido(double digitada);

// The item entry's figures: subtotal = quantity x unit price, total =
// subtotal - discount; the percentage and the value of the discount follow
// each other.
struct ValoresItemPedido {
    double quantidade = 0;
    core::Moeda unitario, subtotal, desconto, total;
    double percentual = 0;

    void recalcular();                     // subtotal and total
    void sairPercentual(double percentual);  // value from the percentage (0: nothing changes)
    void sairDesconto(core::Moeda valor);    // percentage from the value (subtotal 0: kept)
};

// Whether the percentage needs the "Desconto Item" release: the settings'
// largest item discount is above 0 and the percentage passes it.
bool descontoPedeLiberacao(double percentual, double descontoProduto);

// Appends an item: the next item number, the quantity rounded as stored.
void adicionarItemPedido(PedidoProducao& p, ItemPedidoProducao item);
// Removes one item and renumbers the others 1, 2, 3...
void excluirItemPedidoProducao(PedidoProducao& p, int indice);
void renumerarItensPedido(PedidoProducao& p);

struct TotaisPedidoProducao {
    int itens = 0;
    qint64 pecas = 0;
    core::Moeda total;
};
TotaisPedidoProducao totalizarPedidoProducao(const PedidoProducao& p);

// The cutting plan: one row per client, order, batch and product of the open
// orders, one column per size and colour found (sizes in order, numbers by
// value, then colours), the summed quantities in the cells.
struct LinhaGradeCorte {
    QString CODCLIENTE, cliente, PEDIDO, LOTE, CODPRODUTO, produto;
    QList<double> quantidades;  // one per column
    double total = 0;
};
struct GradeCorte {
    QList<QPair<QString, QString>> colunas;  // size, colour
    QList<LinhaGradeCorte> linhas;
};
GradeCorte montarGradeCorte(db::Conexao& conexao);

// Columns per band of the printout; wider plans go on in further blocks.
constexpr int kColunasGradeCorte = 10;

// The report of rel\F000194: the L000003 row ("GRADE DE CORTE", the period in
// LINHA8, the responsible person in LINHA9) written and committed on the
// report connection, and the datasets "fsgrade" (the plan, in blocks of
// kColunasGradeCorte columns, headings T1.. and quantities Q1..), "fxrelatorio" and "fxemitente".
platform::Dados dadosGradeCorte(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QDate& de, const QDate& ate,
                                const QString& responsavel);

}  // namespace produtos
