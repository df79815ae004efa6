// Tfrmproduto_importar: the exchange files loaded into the database, and the
// quantity file added to the stock balance.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace produtos_troca {

class Tfrmproduto_importar : public QDialog {
public:
    explicit Tfrmproduto_importar(QWidget* parent = nullptr);

    void BitBtn1Click();  // "Processar"
    void BitBtn2Click();  // "Fechar" / "Cancelar"
    bool executando() const { return executando_; }

    QCheckBox *rproduto = nullptr, *rcliente = nullptr, *rserial = nullptr, *rprodutograde = nullptr,
              *rcodbarras = nullptr, *rgrupo = nullptr, *rsubgrupo = nullptr, *rmarca = nullptr,
              *rfornecedor = nullptr;
    QLineEdit* edestino = nullptr;  // the folder the files are read from
    QGroupBox* GroupBox2 = nullptr;
    QLabel* litem = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

protected:
    void reject() override;

private:
    void modoExecucao(bool sim);
    bool executando_ = false;
    bool cancelar_ = false;
};

}  // namespace produtos_troca
