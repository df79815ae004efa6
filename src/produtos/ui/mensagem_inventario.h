// Tfrmmensagem_inventario, the progress of the yearly inventory.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace produtos {

class Tfrmmensagem_inventario : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmmensagem_inventario(QWidget* pai = nullptr);

    QLabel* ltexto;
    QProgressBar* barra;
    QLabel* lproduto;

    // 0: the bar only shows that work goes on.
    void definirTotal(int total);
    // The product line (nine blanks, the code, a blank and the first 30
    // characters of the name); the bar advances by one and the window repaints.
    void avancar(const QString& linha);
};

}  // namespace produtos
