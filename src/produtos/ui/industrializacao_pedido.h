// Tfrmindustrializacao_pedido, the production order being included or
// altered, and Tfrmindustrializacao_pedido_inclui, its item entry. The order
// and its items live in memory until "F2 | Gravar" writes them in one
// posting; "ESC | Cancelar" writes nothing.
#pragma once

#include "db/conexao.h"
#include "produtos/pedido_producao.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace produtos {

class Tfrmindustrializacao_pedido_inclui;

class Tfrmindustrializacao_pedido : public QDialog {
    Q_OBJECT
public:
    // `pedido`: a new order (novoPedidoProducao) or the one to alter.
    Tfrmindustrializacao_pedido(db::Conexao& conexao, db::Conexao& econexao2, const PedidoProducao& pedido, bool novo,
                                QWidget* pai = nullptr);

    QLineEdit *epedido, *edata, *ecliente, *econdicao, *erepresentante, *eentrega, *eresponsavel;
    QLabel *lcliente, *lrepresentante, *ltelefone;
    QPushButton *bloc_cliente, *bloc_representante;
    QTabWidget* abas;
    QTableWidget* gitens;
    std::array<QLineEdit*, 5> eobs;
    QLabel *litens, *lpecas, *ltotal;
    QPushButton *bincluir, *balterar, *bexcluir, *bgravar, *bcancelar;

    // Replaceable: the client and employee lookups (a code or nothing) and the item entry.
    std::function<std::optional<QString>()> localizarCliente, localizarRepresentante;
    std::function<void(PedidoProducao& pedido)> incluirItens;

    const PedidoProducao& pedido() const { return pedido_; }
    void entrarCliente();
    void entrarRepresentante();
    void incluirItem();
    void excluirItem();
    bool gravar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarItens();
    void lerCampos();

    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    PedidoProducao pedido_;
    bool novo_;
};

class Tfrmindustrializacao_pedido_inclui : public QDialog {
    Q_OBJECT
public:
    Tfrmindustrializacao_pedido_inclui(db::Conexao& conexao, PedidoProducao& pedido, QWidget* pai = nullptr);

    QLineEdit *eproduto, *eestoque, *equantidade, *eunitario, *epercentual, *edesconto, *esubtotal, *etotal;
    QLabel *lserial, *lfornecedor;
    QComboBox *ctamanho, *ccor;
    QPushButton *bconfirmar, *bcancelar;

    // Replaceable: the grid and serial pickers and the product lookups by
    // name (the auto-parts one or the general one); the terminal's number.
    std::function<std::optional<QString>(const QString& texto)> localizarProdutoNome;
    QString terminal;

    void entrarProduto();
    bool confirmar();
    int incluidos() const { return incluidos_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void limpar();
    bool tomarProduto(const QString& codigo, const QString& serialPreset, const QString& gradePreset);
    void sairCampo(QLineEdit* w);
    void mostrarValores();

    db::Conexao& conexao_;
    PedidoProducao& pedido_;
    std::optional<ItemPedidoProducao> produto_;
    ValoresItemPedido valores_;
    int incluidos_ = 0;
};

}  // namespace produtos
