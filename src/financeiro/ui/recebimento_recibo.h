// Tfrmcontasreceber_recibo, "Aviso de Impressão": prints the receipt of a
// payment on the roll printer or as an A4 page.
#pragma once

#include "financeiro/recibo.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace financeiro {

struct DadosRecibo {
    db::Conexao* Conexao = nullptr;
    db::Conexao* ConexaoLocal = nullptr;
    ReciboBobina bobina;   // `convenio` set: the agreement payment's receipt
    ReciboA4 a4;
    QString porta;         // VENDA_PORTA_IMPRESSORA
    int modeloPadrao = 1;  // recibo_TIPONOTA
};

class Tfrmcontasreceber_recibo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcontasreceber_recibo(DadosRecibo dados, QWidget* pai = nullptr);
    void imprimir();

    QComboBox* combo_modelo;
    QSpinBox* evias;
    QPushButton *bgravar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    DadosRecibo d_;
};

}  // namespace financeiro
