// TfrmCorrecao ("NFe- NOTAS FISCAIS DE SAÍDA |Correção"): the correction letter's text, with the legal reminder
// of what a letter may not correct.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fiscal {

class TfrmCorrecao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCorrecao(QWidget* pai = nullptr);

    QLabel *titulo, *laviso;
    QPlainTextEdit* memo;
    QPushButton* bok;
    // The text "&OK" accepted, accents replaced by plain letters; empty when the window was left without it.
    QString correcao;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirmar();
};

}  // namespace fiscal
