// TfrmVenda_Entrega, "VENDA | Controle de Entrega": the delivery guide the
// sale closing and the invoice payment show before their posting. The user
// says how much of each item leaves now and prints the guide; however the
// window closes, every line goes back to the opener, whose posting writes
// them (c000115). The guide's printing is shared with the delivery entry.
#pragma once

#include "fiscal/costuras_nota.h"
#include "vendas/entrega.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QComboBox;
class QSpinBox;
class QTableWidget;
class QPushButton;
class QBoxLayout;

namespace vendas {

// The quantity columns: a numeric editor, shown with the settings' mask.
class DelegadoQtde : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QString displayText(const QVariant& valor, const QLocale& local) const override;
};

// "Modelo da Impressão:" and "Vias:" (0 to 100), set to ENTREGA_IMPRESSAO and ENTREGA_VIAS.
struct OpcoesGuia {
    QComboBox* modelo;
    QSpinBox* vias;
};
OpcoesGuia montarOpcoesGuia(QBoxLayout* l);

// Fills the client's part of the context from its record and prints with the
// chosen model. False, with the message shown, when the client is not
// registered or the printer's target could not be written.
bool imprimirGuiaNaTela(QWidget* pai, CabecalhoGuia c, const std::vector<LinhaGuia>& linhas, ModeloGuia modelo,
                        int vias);

class TfrmVenda_Entrega : public QDialog {
    Q_OBJECT
public:
    // The opener's context: sale, its date, desk, salesman and client.
    explicit TfrmVenda_Entrega(const CabecalhoGuia& cabecalho, QWidget* pai = nullptr);

    QTableWidget* grade;
    QComboBox* cbmodelo;
    QSpinBox* evias;
    QPushButton *bimprimir, *bsair;

    void definirLinhas(std::vector<LinhaGuia> linhas);  // in item order
    const std::vector<LinhaGuia>& linhas() const { return linhas_; }
    void bimprimirClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    CabecalhoGuia cabecalho_;
    std::vector<LinhaGuia> linhas_;
    bool mostrando_ = false;

    void mostrar();
    void celulaMudou(int linha, int coluna);
};

// The opener's part: the guide over the items with a quantity above 0,
// shown modally; its lines as the posting writes them (none for a guide
// without lines).
std::vector<produtos::Entrega> abrirGuiaEntrega(QWidget* pai, const CabecalhoGuia& cabecalho,
                                                const std::vector<ItemGuia>& itens);

// The invoice payment's guide (the invoice's seam): the invoice's context and list.
std::vector<produtos::Entrega> guiaEntregaNota(QWidget* pai, const fiscal::NotaSaida& nota,
                                               const std::vector<fiscal::LinhaEntrega>& linhas);

}  // namespace vendas
