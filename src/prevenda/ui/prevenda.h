// TfrmPrevenda, "ATENDIMENTO | Vendas/Orçamentos em Aberto (Pré-Venda)": the
// open pre-sales of the point of sale, re-read every 8 seconds, with their
// items, the client change, the deletion and the checkout.
#pragma once

#include "prevenda/impressao_prevenda.h"
#include "prevenda/prevenda.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace prevenda {

struct EntradaFechamento;

class TfrmPrevenda : public QDialog {
    Q_OBJECT
public:
    TfrmPrevenda(const QString& codcaixa, const QString& nomeCaixa, QWidget* pai = nullptr);

    QLabel *LCODCAIXA, *LCAIXA, *lnumero, *ldata, *lforma, *lretirado, *ltotal;
    QTabWidget* PageView2;
    QTableWidget *grade, *gradeItens;
    QLineEdit* Edit1;
    QPushButton *BitBtn1, *BitBtn2, *bvisualizar, *btroca_cliente, *bimprimir, *bsair;
    QTimer* Timer1;

    void Timer1Timer();
    void BitBtn1Click();        // F2: checkout
    void BitBtn2Click();        // Del: delete
    void btroca_clienteClick(); // F4: change the client
    void bimprimirClick();      // F10: the client's data, then the print
    void Edit1KeyPress();       // Enter in "Localizar Número"
    void mostrarItens();        // F3

    const std::vector<Prevenda>& lista() const { return lista_; }
    int atual() const;

    // The closing the checkout opens; by default the standard one, modal.
    std::function<void(const EntradaFechamento&)> abrirFechamento;

    // The client's data F10 completes for the print; kept until a checkout
    // ends, and read again for a pre-sale of another client.
    std::optional<ClienteOrcamento> clienteOrcamento;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QString codcaixa_;
    std::vector<Prevenda> lista_;
    std::vector<ItemPrevenda> itens_;
    bool mostrado_ = false;

    void reler();
    void mostrarLista(int posicao);
    void mostrarCabecalho();
    bool carregarItens();
    const Prevenda* corrente() const;
};

}  // namespace prevenda
