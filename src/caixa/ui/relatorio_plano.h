// The chart of accounts report screen.
#pragma once

#include "platform/relatorio.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace caixa {

class Tfrmlista_planocontas2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_planocontas2(QWidget* pai = nullptr);
    QComboBox *cbrelatorio, *cbordem;
    QPushButton *bvisualizar, *beditar, *bfechar;

    void visualizar();
    void editar();

    // Where the laid-out report goes; the preview window by default.
    std::function<void(const platform::Documento&)> mostrar;
};

}  // namespace caixa
