#pragma once

#include <QDialog>

class QTableWidget;

namespace db {
class Conexao;
}

namespace core {

// "Localizar Filial": the stores by code. Enter, Esc or a double click
// closes it; `escolhido` is the store on the current row.
class Tfrmloc_filial : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmloc_filial(db::Conexao& conexao, QWidget* pai = nullptr);
    QTableWidget* grade;
    QString escolhido() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace core
