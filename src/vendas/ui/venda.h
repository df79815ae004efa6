// Tfrmvenda, "Pedido de Venda": the items of the sale in this terminal's rows
// of the work table, the totals, and the commands of the sale.
#pragma once

#include "vendas/contexto.h"
#include "vendas/itens_venda.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace vendas {

class Tfrmvenda : public QDialog {
    Q_OBJECT
public:
    Tfrmvenda(ContextoVenda& contexto, QWidget* pai = nullptr);

    QLabel *lvenda_codigo, *lvenda_data, *lcaixa_codigo, *lvendedor_codigo, *lvendedor_nome, *lcliente_codigo,
        *lcliente_nome, *lcliente_cpf, *LRETIRADO, *lcliente_limite, *lvenda_cupom;
    QLabel *ritem, *rqtde, *rtotal;
    QTableWidget* wwDBGrid1;
    QPushButton *bincluir, *bitbtn1, *bexcluir, *bfinalizar, *AdvGlowButton1, *bcancelar;
    QWidget* pveiculo;
    QPlainTextEdit* Memo1;
    QLineEdit* Edit1;

    void bincluirClick();
    void bexcluirClick();
    void bcancelarClick();
    void bfinalizarClick();
    void bitbtn1Click();         // F3: an item given back in an exchange
    void AdvGlowButton1Click();  // F6: import one of the client's quotes
    void alterarPreco(int linha);
    // Re-reads the terminal's rows and the totals.
    void recarregar();
    const QList<ItemVenda>& itens() const { return itens_; }
    // The vehicle panel, after the item entry sold a vehicle.
    void mostrarVeiculo(const QString& aplicacao);

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    ContextoVenda& contexto_;
    QList<ItemVenda> itens_;
    bool mostrada_ = false;
    bool fechar_ = false;
};

}  // namespace vendas
