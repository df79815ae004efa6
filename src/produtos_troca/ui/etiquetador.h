// The product label screen: the queue, its fills and the print panel.
#pragma once

#include "produtos_troca/impressao_etiquetas.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos_troca {

class Tfrmetiquetador : public QDialog {
public:
    explicit Tfrmetiquetador(QWidget* parent = nullptr);

    // Empties the queue; false (with the message shown) when the report
    // database cannot be reached.
    bool FormShow();

    // Entries as the grid's cells run them on leaving.
    void COMBOCODIGOExit(int linha, const QString& digitado);
    void COMBOPRODUTOExit(int linha, const QString& digitado);
    void bexcluirClick();
    void BitBtn3Click();     // "Remarcados"
    void btnPromocaoClick();  // "Promoção"
    void bokClick();
    void BitBtn2Click();     // "Importar NF Entrada"
    void ComboBox1Change();
    void BitBtn8Click();     // "Imprimir"
    void BitBtn1Click();     // "Editar"
    void cbModeloChange();

    const QList<LinhaEtiqueta>& fila() const { return fila_; }

    QTableWidget* wwDBGrid1 = nullptr;
    QGroupBox* pimprimir = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* combo_impressora = nullptr;
    QComboBox* cbModelo = nullptr;
    QComboBox* cbPorta = nullptr;
    QComboBox* cbDPI = nullptr;
    QLineEdit* eAvanco = nullptr;
    QPushButton* bEditar = nullptr;
    QPushButton* bImprimir = nullptr;
    QGroupBox* pperiodo = nullptr;
    QDateEdit* edata_inicial = nullptr;
    QDateEdit* edata_final = nullptr;
    QPushButton* bok = nullptr;
    QGroupBox* pdesconto = nullptr;
    QDoubleSpinBox* edesconto = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarFila();
    void celulaAlterada(int linha, int coluna);
    void gravar();
    void escolherTamanho(LinhaEtiqueta& linha, const std::optional<ProdutoEtiqueta>& produto);
    void substituirFila(const QList<LinhaEtiqueta>& nova);

    QList<LinhaEtiqueta> fila_;  // the grid's rows; the last may be a blank new row
    bool promocao_ = false;
    bool preenchendo_ = false;
    DadosEtiqueta opcoes07_;
};

}  // namespace produtos_troca
