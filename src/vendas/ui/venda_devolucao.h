// Tfrmvenda_devolucao, "Venda - Devolução de Item": one item the client gives
// back in an exchange, found as on the item entry and written as an exchange
// row of the sale.
#pragma once

#include "vendas/contexto.h"
#include "vendas/devolucao.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vendas {

class Tfrmvenda;

class Tfrmvenda_devolucao : public QDialog {
    Q_OBJECT
public:
    Tfrmvenda_devolucao(ContextoVenda& contexto, Tfrmvenda* venda);

    QLineEdit *eproduto, *restoque, *ecst, *ealiquota, *rqtde, *runitario, *rsubtotal, *rdesconto1, *rdesconto2, *rtotal;
    QLabel *lserial, *lfornecedor;
    QPushButton *bgravar, *bcancelar;

    void localizarProduto();
    void bgravarClick();
    void limparCampos();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void tomarProduto(const ProdutoVenda& p, const QString& serialPreset, const QString& gradePreset);
    void esvaziarProduto();
    void sair(QObject* campo);
    void calcular();
    std::optional<double> quantidade() const;
    std::optional<core::Moeda> unitario() const;
    double percentual() const;
    core::Moeda desconto() const;
    void mostrarValor(QLineEdit* campo, core::Moeda v);

    ContextoVenda& contexto_;
    Tfrmvenda* venda_;
    ConfigItem config_;
    std::optional<ProdutoVenda> produto_;
    NovoItem::Tipo tipo_ = NovoItem::Tipo::Simples;
    QString codigoEscolhido_;
    bool ocupado_ = false;
};

}  // namespace vendas
