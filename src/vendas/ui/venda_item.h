// Tfrmvenda_item_2, "Venda - Lançamento de Item": finds the product from what
// is typed, prices it, checks the stock left to this terminal, takes a grid row
// or serial and writes the item, one after the other.
#pragma once

#include "vendas/contexto.h"
#include "vendas/itens_venda.h"
#include "vendas/produto_venda.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vendas {

class Tfrmvenda;

class Tfrmvenda_item_2 : public QDialog {
    Q_OBJECT
public:
    Tfrmvenda_item_2(ContextoVenda& contexto, Tfrmvenda* venda);

    QLineEdit *eproduto, *restoque, *ecst, *ealiquota, *rqtde, *runitario, *rsubtotal, *rdesconto1, *rdesconto2, *rtotal;
    QLabel *lserial, *lfornecedor;
    QWidget* Panel2;
    QLineEdit *esubgrupo, *enomesubgrupo, *ecomplemento;
    QPushButton *bsubgrupo, *bgravar, *bcancelar;

    void localizarProduto();
    void bgravarClick();
    void limparCampos();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void tomarProduto(const ProdutoVenda& p, const QString& serialPreset, const QString& gradePreset);
    void esvaziarProduto();
    bool conferirQuantidade();
    void sair(QObject* campo);
    void calcular();
    void subgrupoEnter();
    void localizarSubgrupo();
    std::optional<double> quantidade() const;
    std::optional<core::Moeda> unitario() const;
    double percentual() const;
    core::Moeda desconto() const;
    void mostrarQuantidade(double q);
    void mostrarValor(QLineEdit* campo, core::Moeda v);

    ContextoVenda& contexto_;
    Tfrmvenda* venda_;
    ConfigItem config_;
    std::optional<ProdutoVenda> produto_;
    NovoItem::Tipo tipo_ = NovoItem::Tipo::Simples;
    QString codigoEscolhido_;
    QString codsubgrupo_;
    bool semEstoqueLiberado_ = false;
    double restoque_ = 0;
    bool ocupado_ = false;
};

}  // namespace vendas
