// Tfrmusuario_log, "Log de Acessos": the audit rows of a period.
#pragma once

#include "db/conexao.h"
#include "db/modelo_tabela.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTableView;

namespace core {

class Tfrmusuario_log : public QDialog {
    Q_OBJECT
public:
    Tfrmusuario_log(db::Conexao& conexao, QWidget* pai = nullptr);
    QDateEdit *edata1, *edata2;
    QPushButton *bfiltrar, *bimprimir, *bsair;
    QTableView* grade;
    db::ModeloTabela* modelo;

    void Filtrar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    db::Conexao& conexao_;
};

}  // namespace core
