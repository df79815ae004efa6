// Tfrmprevenda_impressao_loja, "Aviso de Impressão": the paper invoices a
// store with its own invoice printer issues at a pre-sale's closing, chosen
// and numbered before the closing writes anything; and Tfrmprevenda_nf_loja,
// the number prompt.
#pragma once

#include "prevenda/nota_loja.h"
#include "vendas/ui/venda_nota_fiscal.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace prevenda {

class Tfrmprevenda_nf_loja : public vendas::Tfrmvenda_nf {
    Q_OBJECT
public:
    explicit Tfrmprevenda_nf_loja(QWidget* pai = nullptr);
};

// The prompt shown with `proposto`: the number left by Enter (zero-filled to
// 6); nullopt when it was left with Esc, back to the print window.
std::optional<QString> pedirNumeroNotaLoja(QWidget* pai, const QString& proposto);

class Tfrmprevenda_impressao_loja : public QDialog {
    Q_OBJECT
public:
    // The model is preselected from the items: the pair when any was given back.
    Tfrmprevenda_impressao_loja(const VendaNotaLoja& venda, QWidget* pai = nullptr);

    QLabel* Label1;
    QComboBox* combo_modelo;
    QSpinBox* evias;  // shown as set; each invoice prints once
    QPushButton *bgravar, *bcancelar;

    // "Imprimir": the form's layout checked, the numbers asked and the codes
    // drawn; the window closes accepted with the invoices. A prompt left with
    // Esc keeps the window open.
    void bgravarClick();

    const std::vector<vendas::NotaPapel>& notas() const { return notas_; }

    // The prompt, replaceable where no window may wait.
    vendas::PedirNumeroNota pedirNumero;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    VendaNotaLoja venda_;
    std::vector<vendas::NotaPapel> notas_;
    bool saindo_ = false;
};

}  // namespace prevenda
