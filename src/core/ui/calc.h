// The calculator screen "Calculadora" with its paper tape.
#pragma once

#include "core/calculadora.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace core {

class Tfrmcalc : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcalc(QWidget* owner = nullptr);
    ~Tfrmcalc() override;

    Calculadora& calculadora() { return calc_; }
    QLabel* LbVisor = nullptr;
    QListWidget* Fita = nullptr;
    QListWidget* FitaDigitos = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void atualizar();
    bool tecla(int key, const QString& texto, bool teclado);

    Calculadora calc_;
    QLineEdit* entrada_ = nullptr;
};

extern Tfrmcalc* frmcalc;

// Action66 "Calculadora": modal, owned by the main window.
void abrirCalculadora(QWidget* owner);

}  // namespace core
