// Tfrmnotafiscal_impressao, " Aviso de Impressão": the model of an output
// invoice's print on the pre-printed form (page report, ESC/P text or the
// numbered list of a custom layout), over the lines its preparation left.
#pragma once

#include "fiscal/impressao_nota.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace fiscal {

class Tfrmnotafiscal_impressao : public QDialog {
    Q_OBJECT
public:
    Tfrmnotafiscal_impressao(ImpressaoNota impressao, FormatoItensNota formato, QWidget* pai = nullptr);

    QComboBox* combo_modelo;
    QPushButton *bgravar, *BitBtn1, *bsair;
    QString porta;  // nf_IMPRESSORA
    // Shows the page report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    void bgravarClick();        // "Imprimir": the selected model's route, then closes
    void BitBtn1Click();        // "Alterar": the page report's template, after a supervisor's release
    void tpa4logoClick();       // "01 - Fonte Windows"
    void tprazaoClick();        // "02 - Fonte MS-DOS"
    void Personalizado1Click();  // "03 - Personalizado"

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ImpressaoNota impressao_;
    FormatoItensNota formato_;
};

// "Imprimir" of the invoice screen: prepares the stored invoice `codigo`
// (a refused layout or a failed read is shown, nothing printed), then the
// print choice.
void imprimirNotaFiscal(QWidget* pai, const QString& codigo);

}  // namespace fiscal
