// TfrmNotaFiscal_Item2, "NOTA FISCAL DE SAÍDA | Edição de Item": one item of
// an output invoice added or changed in the invoice held in memory, with its
// serial and grid pickers.
#pragma once

#include "fiscal/item_nota.h"
#include "produtos/ui/seletores_item.h"

#include <QDialog>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fiscal {

// " Seriais Disponíveis": the product's serials in stock.
class TfrmNotaFiscal_Item_Serial : public produtos::Tfrmvenda_serial {
    Q_OBJECT
public:
    explicit TfrmNotaFiscal_Item_Serial(const QList<produtos::SerialVenda>& linhas, QWidget* pai = nullptr);
};

// "Grades Disponíveis": the product's grid rows with their stock.
class TfrmNotaFiscal_Item_grade : public produtos::Tfrmvenda_grade {
    Q_OBJECT
public:
    explicit TfrmNotaFiscal_Item_grade(const QList<produtos::LinhaGradeVenda>& linhas, QWidget* pai = nullptr);
};

class TfrmNotaFiscal_Item2 : public QDialog {
    Q_OBJECT
public:
    // `indice` names the item to change; out of the list, a new item.
    TfrmNotaFiscal_Item2(NotaSaida& nota, int indice, QWidget* pai = nullptr);

    // Set by "F2 | Gravar": the invoice then holds the item.
    bool vitem_continuar = false;
    bool alterou() const { return alterou_; }

    QLineEdit *ed_produto, *ed_codigo, *ed_estoque, *ed_serial, *ed_grade, *ed_unidade, *ed_classific;
    QLineEdit *ed_cst, *ed_nome_cst, *ed_cfop, *ed_nome_cfop, *ed_csosn, *ed_nome_csosn, *ed_margem_agregada;
    QLineEdit *ed_cod_enq, *ed_icms_aliquota, *ed_icms_reducao, *ed_icms_base, *ed_icms_valor, *ed_sub_base,
        *ed_sub_valor, *ed_isenta, *ed_outras, *ed_ipi_aliquota, *ed_ipi_valor, *ed_ipi_dev_qtd, *ed_ipi_dev_vlr;
    QLineEdit *ed_pis_aliquota, *ed_pis_base, *ed_pis_valor, *ed_cofins_aliquota, *ed_cofins_base, *ed_cofins_valor;
    QLineEdit *ed_peso_bruto, *ed_peso_liquido, *ed_qtde, *ed_unitario, *ed_subtotal, *ed_descontop, *ed_desconto,
        *ed_total;
    QPlainTextEdit* ed_complemento;
    QPushButton* balterar;
    QComboBox* cb_cstipi;
    QCheckBox* blancar_total;
    QGroupBox* gdevolucao;
    QLabel *pState, *pcodigo, *pstatus;
    QPushButton *bgravar, *bcancelar;

    // Enter in "Produto:": the product by code, barcode, name, serial.
    bool localizarProduto();
    void gravar();
    void reject() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    NotaSaida& nota_;
    int indice_;
    bool novo_;
    ItemNota item_;
    std::optional<ProdutoNota> produto_;
    ContextoItem ctx_;
    bool alterou_ = false;
    bool ocupado_ = false;
    // What leaving a field (or Enter in it) runs; false keeps the focus there.
    std::map<QObject*, std::function<bool()>> aoSair_;
    std::map<QObject*, std::function<bool()>> aoEnter_;

    bool pisCofins() const;
    double numero(QLineEdit* campo) const;
    core::Moeda valor(QLineEdit* campo) const;
    void lerCampos();
    void mostrar();
    bool recusa(const RecusaItem& r);
    bool sairCfop();
    bool enterCst();
    bool enterCsosn();
    void focar(CampoItem campo);
};

// Opens the item entry on the invoice: a new item (again while each is saved)
// or the item `indice`; true when the invoice changed.
bool editarItemNota(QWidget* pai, NotaSaida& nota, int indice);

}  // namespace fiscal
