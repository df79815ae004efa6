// The price-table menu of the item entry (the item pickers the sale shares
// with quotes and production orders are produtos/ui/seletores_item.h).
#pragma once

#include "db/conexao.h"
#include "vendas/contexto.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vendas {

// "Tabela de Preços": F1..F5 wholesale, F6..F10 retail; no way out without a choice.
class Tfrm_tb_preco : public QDialog {
    Q_OBJECT
public:
    Tfrm_tb_preco(db::Conexao& conexao, ContextoVenda& contexto, QWidget* pai = nullptr);
    QLabel* precos[10];  // PRECOATACADO1..5, PRECOVENDA1..5
    QPushButton* botoes[10];
    void escolher(int n);  // 0-based: 0..4 "at1".."at5", 5..9 "vr1".."vr5"
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ContextoVenda& contexto_;
};

}  // namespace vendas
