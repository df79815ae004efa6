// TfrmOrcamento_localizar, "Venda - Localizar": the quote lookup. In its
// import mode (tag 100, the sale screen's) it lists the client's quotes not
// turned into an invoice and hands the chosen code back in the data module's
// cod_orcamento.
#pragma once

#include "vendas/orcamento_importacao.h"

#include <QDialog>

class QPushButton;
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

    // Enter or a double click: the current row's code in cod_orcamento.
    void escolher();
    // "ESC | Sair": cod_orcamento cleared.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QList<OrcamentoResumo> linhas_;
    bool lido_ = false;
};

}  // namespace vendas
