// Tfrmvenda_item_2, "Venda - Lançamento de Item": finds the product from what
// is typed, prices it, checks the stock left to this terminal, takes a grid row
// or serial and writes the item, one after the other.
#pragma once

#include "vendas/ui/tela_item_venda.h"

namespace vendas {

class Tfrmvenda_item_2 : public TelaItemVenda {
    Q_OBJECT
public:
    Tfrmvenda_item_2(ContextoVenda& contexto, Tfrmvenda* venda);

    QWidget* Panel2;
    QLineEdit *esubgrupo, *enomesubgrupo, *ecomplemento;
    QPushButton* bsubgrupo;

    void bgravarClick() override;
    void limparCampos() override;

protected:
    // a screen that adds items to something other than a sale: its own
    // captions and parent
    Tfrmvenda_item_2(ContextoVenda& contexto, Tfrmvenda* venda, QWidget* pai, const RotulosGrade& rotulos);

    void showEvent(QShowEvent* e) override;

    produtos::BuscaProduto buscar(const QString& texto) override;
    bool aceitarGradeSemEstoque() override;
    core::Moeda precoInicial(const produtos::ProdutoVenda& p) override;
    bool aceitarEstoque(double disponivel) override;
    void produtoAceito(const produtos::ProdutoVenda& p) override;
    QList<produtos::SerialVenda> seriaisParaEscolher(const QString& codigo) override;
    bool aceitarListaSemSeriais() override;
    void depoisDaListaDeSeriais() override;
    std::optional<produtos::SerialVenda> serialDoCodigo(const QString& serial) override;
    QWidget* campoDepoisDoSerial() override;
    bool aceitarQuantidadeAoSair() override;
    bool enterProprio(QObject* alvo) override;
    QColor corDoFoco(QObject* alvo) const override;

    virtual bool conferirQuantidade();
    virtual void subgrupoEnter();
    virtual void localizarSubgrupo();

    QString codsubgrupo_;
    bool semEstoqueLiberado_ = false;
    double restoque_ = 0;
};

}  // namespace vendas
