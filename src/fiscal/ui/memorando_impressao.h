// Tfrmmemorando_impressao, "Aviso de Impressão": the memorandum printed as a
// page report ("01 - Fonte Windows", rel/f000100.xml) or on the pre-printed
// invoice form of a dot-matrix printer ("02 - Fonte MS-DOS").
#pragma once

#include "fiscal/memorando_impressao.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace fiscal {

class Tfrmmemorando_impressao : public QDialog {
    Q_OBJECT
public:
    Tfrmmemorando_impressao(ImpressaoMemorando impressao, QWidget* pai = nullptr);

    QComboBox* combo_modelo;
    QPushButton *bgravar, *BitBtn1, *bsair;

    void bgravarClick();
    void BitBtn1Click();
    void tpa4logoClick();
    void tprazaoClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ImpressaoMemorando impressao_;
    QString porta_;
};

}  // namespace fiscal
