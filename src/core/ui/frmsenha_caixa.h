// Tfrmsenha_caixa, the cash-desk login window.
#pragma once

#include "db/conexao.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

class Tfrmsenha_caixa : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmsenha_caixa(db::Conexao& conexao, QWidget* pai = nullptr);
    ~Tfrmsenha_caixa() override;

    QLabel* lfuncao;
    QLineEdit* ecaixa;
    QLineEdit* esenha;
    QPushButton* bok;
    QPushButton* bcancelar;
    bool vautenticado = false;
    QString codigoCaixa;  // the accepted desk

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirmar();
    void conferirCodigo();
    db::Conexao& conexao_;
    QString codigoConferido_;  // the code whose checks passed on leaving the box
    bool conferindo_ = false;
    int tentativas_ = 0;
};

}  // namespace core
