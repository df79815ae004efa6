// TfrmProduto_consultaserial, where a serial number went, and
// TfrmConsultaLote, the sales of a manufacturing batch.
#pragma once

#include "db/conexao.h"

#include <QDialog>

class QLabel;
class QStackedLayout;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace produtos {

class TfrmProduto_consultaserial : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProduto_consultaserial(db::Conexao& conexao, QWidget* pai = nullptr);

    QLineEdit* eserial;
    QWidget* capa;  // hides the detail until a serial is found
    QLabel *lproduto, *lunidade, *lmarca, *lfornecedor, *ldatacompra, *lnota, *lcusto, *lsituacao, *ldatavenda,
        *lnumero, *lvalor, *lcliente;

    void pesquisar();

private:
    db::Conexao& conexao_;
    QStackedLayout* pilha_;
};

class TfrmConsultaLote : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaLote(db::Conexao& conexao, QWidget* pai = nullptr);

    QLineEdit* elote;
    QLabel* lregistros;
    QLabel* lestoque;
    QTableWidget* grade;

    void pesquisar();

private:
    db::Conexao& conexao_;
};

}  // namespace produtos
