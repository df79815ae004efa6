// Tfrmvenda_troco, "Troco": shows the change the caller worked out.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace financeiro {

class Tfrmvenda_troco : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmvenda_troco(QWidget* pai = nullptr);

    QLabel* ltroco;
    QPushButton* bok;
};

}  // namespace financeiro
