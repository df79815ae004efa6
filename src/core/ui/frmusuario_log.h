// Tfrmusuario_log, "Log de Acessos": the audit rows of a period.
#pragma once

#include "db/conexao.h"
#include "db/modelo_tabela.h"
#include "platform/relatorio.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTableView;

namespace core {

class Tfrmusuario_log : public QDialog {
    Q_OBJECT
public:
    Tfrmusuario_log(db::Conexao& conexao, db::Conexao& conexaoLocal, QWidget* pai = nullptr);
    QDateEdit *edata1, *edata2;
    QPushButton *bfiltrar, *bimprimir, *bsair;
    QTableView* grade;
    db::ModeloTabela* modelo;

    void Filtrar();
    // "F7 Imprimir": the pages of the period on screen, then their preview.
    platform::Documento documentoImpressao();
    void Imprimir();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    db::Conexao& conexao_;
    db::Conexao& conexaoLocal_;
};

}  // namespace core
