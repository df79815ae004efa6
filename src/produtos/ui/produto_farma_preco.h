// Tfrmproduto_farma_preco, the pharmacy price table import.
#pragma once

#include "db/conexao.h"

#include <QDialog>

class QComboBox;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace produtos {

class Tfrmproduto_farma_preco : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmproduto_farma_preco(db::Conexao& conexao, QWidget* pai = nullptr);

    QComboBox* origem;
    QProgressBar* barra;
    QTextEdit* log;
    QPushButton* bgravar;
    QPushButton* bcancelar;

    // Returns when the import has ended; the outcome is shown in a dialog, not handed to the
    // caller.
    void gravar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Held by reference, so the connection must outlive the dialog.
    db::Conexao& conexao_;
};

}  // namespace produtos
