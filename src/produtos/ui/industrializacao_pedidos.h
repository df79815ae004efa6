// Page "Pedidos" of the production screen: the open production orders with
// their items, the order screen for including and altering, and the cutting
// plan ("M. de Produção").
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"
#include "produtos/pedido_producao.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace produtos {

class PaginaPedidosProducao : public QWidget {
    Q_OBJECT
public:
    PaginaPedidosProducao(db::Conexao& conexao, db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                          QWidget* pai = nullptr);

    QTableWidget *gpedidos, *gitens;
    QLabel *ltotal, *lrepresentante, *ldata, *lentrega, *lcondicao, *lresponsavel;
    QPushButton *bincluir, *balterar, *bproducao, *bprocessa, *bexcluir;

    // Replaceable: the production page's period (the plan's heading), the
    // order screen (true when it saved), the preview, today.
    std::function<std::pair<QDate, QDate>()> periodo = [] { return std::pair<QDate, QDate>(); };
    std::function<bool(PedidoProducao& pedido, bool novo)> editarPedido;
    std::function<void(const platform::Documento&)> mostrarRelatorio;
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };

    const QList<PedidoProducao>& pedidos() const { return pedidos_; }
    const std::optional<PedidoProducao>& atual() const { return atual_; }
    void recarregar();
    void incluir();
    void alterar();
    void imprimirGradeCorte();

private:
    void mostrarAtual();

    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    db::Conexao& ConexaoLocal_;
    QList<PedidoProducao> pedidos_;
    std::optional<PedidoProducao> atual_;
};

}  // namespace produtos
