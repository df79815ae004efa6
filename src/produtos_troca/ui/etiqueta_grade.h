// The size picker of the label queue and the purchase-invoice picker.
#pragma once

#include "produtos/grade.h"
#include "produtos_troca/etiquetas.h"

#include <QDialog>
#include <optional>

class QTableWidget;
class QDateEdit;
class QLineEdit;

namespace produtos_troca {

// "TAM.": Enter or a double click picks the size (vretorno1 size, vretorno2
// barcode, vretorno3 price); Esc empties vretorno1 and vretorno2.
class Tfrmetiqueta_grade : public QDialog {
public:
    Tfrmetiqueta_grade(const QList<produtos::LinhaGrade>& grade, QWidget* parent = nullptr);
    std::optional<produtos::LinhaGrade> escolhido() const { return escolhido_; }
    QTableWidget* wwDBGrid1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void escolher();
    QList<produtos::LinhaGrade> grade_;
    std::optional<produtos::LinhaGrade> escolhido_;
};

// "NOTAS FISCAIS DE COMPRA | Localizar": purchase invoices of a period,
// optionally of one number. Enter returns the number in vretorno1; a double
// click also the entry date in vretorno2; Esc empties both.
class Tfrmxloc_produto_entrada : public QDialog {
public:
    explicit Tfrmxloc_produto_entrada(QWidget* parent = nullptr);
    void BfiltrarClick();
    void ENUMEROExit();
    QString escolhido() const { return escolhido_; }

    QDateEdit* edata_inicio = nullptr;
    QDateEdit* edata_final = nullptr;
    QLineEdit* ENUMERO = nullptr;
    QTableWidget* GRID = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void escolher(bool comData);
    QList<NotaEntradaEtiqueta> notas_;
    QString escolhido_;
};

}  // namespace produtos_troca
