// Tfrmcontasreceber_impressao, "Avisode Impressão": the statement model and
// copies; the manager prints the model chosen.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace financeiro {

class Tfrmcontasreceber_impressao : public QDialog {
    Q_OBJECT
public:
    // `modelo`: the settings' EXTRATO_TIPONOTA, the preset entry.
    explicit Tfrmcontasreceber_impressao(int modelo, QWidget* pai = nullptr);
    QComboBox* cmodelo;
    QSpinBox* evias;
    QPushButton *bimprimir, *bsair;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

}  // namespace financeiro
