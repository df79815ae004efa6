// Tfrminutiliza_numeracao ("Inutilização de Numeração"): a borderless window, not modal, that sends the
// disablement of a number range through the output-invoice list's NF-e component. Several may be open at once,
// each with its own fields.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace nfe {
class TDUVoNFe;
}

namespace fiscal {

class Tfrminutiliza_numeracao : public QDialog {
    Q_OBJECT
public:
    Tfrminutiliza_numeracao(nfe::TDUVoNFe& componente, QWidget* pai = nullptr);

    QWidget* ptitulo;
    QToolButton* bfechar;  // the picture at the title's right
    QLineEdit *eano, *eserie, *emodelo, *enumero_inicial, *enumero_final, *ejustificativa;
    QPushButton* binutilizar;

    // "Inutilizar": the confirmation, the supervisor's release, the fields read as numbers, then the request
    // for the first store's CNPJ; done, the window closes; anything refused keeps it open with what was typed.
    void Inutilizar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    nfe::TDUVoNFe& componente_;
};

}  // namespace fiscal
