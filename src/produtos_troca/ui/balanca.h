// The scale export screen: the model, the run's log and the scale program.
#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace produtos_troca {

class Tfrmbalanca : public QDialog {
public:
    explicit Tfrmbalanca(QWidget* parent = nullptr);

    void FormShow();      // reads the settings, clears the log
    void BitBtn1Click();  // "F2 | Iniciar"

    QComboBox* combobalanca = nullptr;
    QPlainTextEdit* MEMO1 = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace produtos_troca
