// Tfrmproduto_falta: the shortage report, products moved in a period with
// their stock and what to order, printable as "RELATÓRIO DE FALTAS".
#pragma once

#include "produtos_troca/faltas.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace produtos_troca {

class Tfrmproduto_falta : public QDialog {
public:
    explicit Tfrmproduto_falta(QWidget* parent = nullptr);

    void BFILTRARClick();   // "Filtrar"
    void BitBtn2Click();    // "Del | Excluir"
    void BitBtn1Click();    // "F7 | Relatórios"
    void EditarRelatrio1Click();

    QDateEdit *DateEdit1 = nullptr, *DateEdit2 = nullptr;
    QComboBox *combo_subgrupo = nullptr, *combo_estoque = nullptr;
    QPushButton *bfiltrar = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    QTableWidget* grid = nullptr;
    QLabel* Panel8 = nullptr;

    const std::vector<LinhaFalta>& linhas() const { return linhas_; }
    // The subgroup lookup ("code name", none when closed without a choice), and the preview; tests replace them.
    std::function<std::optional<QString>()> escolherSubgrupo;
    std::function<void(const platform::Documento&)> mostrar;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void preencherGrade();
    std::vector<LinhaFalta> linhas_;
    QPoint arrasto_;
};

}  // namespace produtos_troca
