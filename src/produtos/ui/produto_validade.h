// Tfrmproduto_validade, the expiry dates of products and of purchased batches.
#pragma once

#include "db/conexao.h"
#include "produtos/validade.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace produtos {

// Both connections are held by reference and must outlive the dialog.
class Tfrmproduto_validade : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_validade(db::Conexao& conexao, db::Conexao& conexaoLocal, QWidget* pai = nullptr);

    QTabWidget* paginas;
    QTableWidget* gradeProdutos;
    QTableWidget* gradeItens;
    QButtonGroup* filtro;  // 0 Todos, 1 Vencidos, 2 A Vencer
    QPushButton* bimprimir;
    QPushButton* beditar;
    QPushButton* bsair;

    void carregarItens();
    void imprimir();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    db::Conexao& conexao_;
    db::Conexao& conexaoLocal_;
    // Last rows loaded for the first and second tab respectively; the grids are filled from them
    // and imprimir passes them on, so they must change together with the grids.
    QList<LinhaValidade> produtos_, itens_;
};

}  // namespace produtos
