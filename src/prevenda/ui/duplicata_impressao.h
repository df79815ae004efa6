// TfrmDuplicata_Impressao, "Duplicata - Impressão", and the page duplicates
// of a closing's plan that it leads to (the sale's and the pre-sale's).
#pragma once

#include "db/conexao.h"
#include "financeiro/plano.h"
#include "moeda/moeda.h"

#include <QDate>
#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;

namespace prevenda {

// The invoice number and value the sheets refer to and their order number.
// It has no cancel: OK (or the window's close button) keeps the three values.
class TfrmDuplicata_Impressao : public QDialog {
    Q_OBJECT
public:
    TfrmDuplicata_Impressao(const QString& numero, core::Moeda valor, QWidget* pai = nullptr);
    QLineEdit *enumero, *evalor, *eordem;
    QPushButton* bok;
    QString numero() const;
    QString valor() const;  // under the money mask; empty when it does not read as an amount
    qint64 ordem() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

// After a closing's commit: the dialog (proposing `numero` and `total`), then
// one sheet per plan row numbered by the order number and the desk year,
// shown in the preview the program installed. A sheet that cannot be laid
// out (its template missing) is told; nothing is written.
void duplicatasEmPagina(QWidget* pai, db::Conexao& conexao, const std::vector<financeiro::LinhaPlano>& plano,
                        const QString& numero, core::Moeda total, const QString& codcliente, const QDate& dataCaixa);

}  // namespace prevenda
