// Tfrmproduto_exportar: the product exchange files, all rows of the ticked
// tables or the products and clients changed in a period.
#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace produtos_troca {

struct Acompanhamento;

class Tfrmproduto_exportar : public QDialog {
public:
    explicit Tfrmproduto_exportar(QWidget* parent = nullptr);

    void FormShow();      // both dates take today
    void BitBtn1Click();  // "Processar"
    void BitBtn2Click();  // "Fechar" / "Cancelar"
    bool executando() const { return executando_; }

    QTabWidget* pg_topo = nullptr;
    QCheckBox *rproduto = nullptr, *rcliente = nullptr, *rserial = nullptr, *rprodutograde = nullptr,
              *rgrupo = nullptr, *rsubgrupo = nullptr, *rcodbarras = nullptr, *rmarca = nullptr,
              *rfornecedor = nullptr;
    QDateEdit *DateEdit1 = nullptr, *DateEdit2 = nullptr;
    QLineEdit* edestino = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* litem = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

protected:
    void reject() override;  // Esc and the close button: BitBtn2Click

private:
    void modoExecucao(bool sim);
    Acompanhamento acompanhamento();
    bool executando_ = false;
    bool cancelar_ = false;
};

// The screen's progress texts and cancel button wired to a run, shared with the import screen.
Acompanhamento acompanhamentoTela(QDialog* tela, QGroupBox* status, QLabel* item, QProgressBar* barra,
                                  const bool& cancelar);

}  // namespace produtos_troca
