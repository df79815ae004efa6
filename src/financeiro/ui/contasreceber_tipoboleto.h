// Tfrmcontasreceber_tipoboleto, "CONTAS A RECEBER | Boletos / Duplicatas":
// what to issue for the ticked instalments.
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace financeiro {

class Tfrmcontasreceber_tipoboleto : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcontasreceber_tipoboleto(QWidget* pai = nullptr);
    void ok();
    // 0 nothing, 1 "Boleto - Individual", 2 "Boleto - Renegociar",
    // 3 "Duplicatas - Individual", 4 "Duplicatas - Renegociar".
    int escolha = 0;
    QRadioButton *rindividual, *rrenegociar, *rduplicata, *rduplicata_renegociar;
    QPushButton *bok, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

}  // namespace financeiro
