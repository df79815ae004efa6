// Tfrmintegracaonfe_emporium ("Integração NFE | Emporium"): one sale of the
// outside point-of-sale system imported as an output invoice awaiting
// validation. Its connection to the outside database lives while it is open.
#pragma once

#include "fiscal/integracao_pdv_banco.h"

#include <QDialog>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace fiscal {

class Tfrmintegracaonfe_emporium : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmintegracaonfe_emporium(const AcessoPdv& acesso, QWidget* pai = nullptr);
    ~Tfrmintegracaonfe_emporium() override;

    QWidget* ptitulo;
    QLineEdit *edtcodcupom, *edtpos_number, *edtconsumidor;
    QDateEdit* dtpinicio;
    QPushButton *bimportar, *bsair;

    // "F6 | Localizar e Importar": the import; done, the window closes.
    void Importar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool conectar();

    AcessoPdv acesso_;
    std::unique_ptr<BancoPdv> banco_;
    bool mostrada_ = false;
};

// The list's "Integração": the settings' integration fields from the program's
// NF-e settings file `arquivoIni`, then the window, modal.
void abrirIntegracaoPdv(const QString& arquivoIni, QWidget* pai);

}  // namespace fiscal
