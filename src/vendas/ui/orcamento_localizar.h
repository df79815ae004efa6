// TfrmOrcamento_localizar, "Venda - Localizar": the quote lookup. In its
// import mode (tag 100, the sale screen's) it lists the client's quotes not
// turned into an invoice; in its normal mode (the quote screen's) it lists
// every quote and searches by number or by client. The chosen code goes back
// in the data module's cod_orcamento.
#pragma once

#include "vendas/orcamento_importacao.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace orcamentos {
class LeituraOrcamentos;
}

namespace vendas {

class TfrmOrcamento_localizar : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModoImportacao = 100;

    explicit TfrmOrcamento_localizar(QWidget* pai = nullptr);
    ~TfrmOrcamento_localizar() override;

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
    // The grid from row `desde` on; from 0 the first row becomes current.
    void mostrarLinhas(int desde = 0);
    // The next block of every quote, when the grid reaches its last row.
    void lerMais();
    // The client drop-down, read the first time the search by client is chosen.
    void lerClientes();
    QWidget* caixaDeBusca() const;

    QList<OrcamentoResumo> linhas_;
    std::unique_ptr<orcamentos::LeituraOrcamentos> leitura_;
    bool clientesLidos_ = false;
    QList<QAction*> acoesBusca_;
    bool lido_ = false;
};

}  // namespace vendas
