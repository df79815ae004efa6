// TfrmOrcamento_localizar, "Venda - Localizar": the quote lookup. In its
// import mode (tag 100, the sale screen's) it lists the client's quotes not
// turned into an invoice; in its normal mode (the quote screen's) it lists
// every quote and searches by number or by client. The chosen code goes back
// in the data module's cod_orcamento.
#pragma once

#include "vendas/orcamento_importacao.h"

#include <QDialog>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vendas {

class TfrmOrcamento_localizar : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModoImportacao = 100;

    explicit TfrmOrcamento_localizar(QWidget* pai = nullptr);

    QString codcliente;  // the client whose quotes the import lists
    int tag = 0;         // kModoImportacao: the sale screen's import
    QTableWidget* grade;
    QPushButton* bfechar;
    // the search panel of the normal mode
    QGroupBox *plocalizar, *pcaixa;
    QRadioButton *rnumero, *rcliente;
    QLineEdit* enumero;
    QComboBox* ecliente;
    QPushButton* blocalizar;

    // "F6 | Localizar" (or Enter in the box): by number or by client.
    void localizar();
    // F2 and F3: the search by number, by client.
    void localizarPorNumero();
    void localizarPorCliente();
    // Enter or a double click: the current row's code in cod_orcamento.
    void escolher();
    // "ESC | Sair": cod_orcamento cleared.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostrarLinhas();
    QWidget* caixaDeBusca() const;

    QList<OrcamentoResumo> linhas_;
    QList<QAction*> acoesBusca_;
    bool lido_ = false;
};

}  // namespace vendas
