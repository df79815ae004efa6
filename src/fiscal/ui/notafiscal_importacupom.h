// Tfrmnotafiscal_importacupom ("NOTAS FISCAIS | Importa Cupom Fiscal"): a
// fiscal coupon chosen by number and printer becomes the invoice screen's
// new invoice; nothing is written here.
#pragma once

#include "fiscal/importa_cupom.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace fiscal {

class Tfrmnotafiscal_importacupom : public QDialog {
    Q_OBJECT
public:
    // `tela`: the invoice as the invoice screen holds it (store, number, CFOP,
    // dates, client, model, series).
    explicit Tfrmnotafiscal_importacupom(NotaSaida tela, QWidget* pai = nullptr);

    QLineEdit* ecupom;
    QComboBox* combo_ecf;
    QProgressBar* barra;
    QPlainTextEdit* memo;
    QPushButton *bimportar, *bcancelar;

    // The imported invoice once "F3 | Importar" succeeded (the screen then closes).
    const std::optional<CupomImportado>& importado() const { return importado_; }

    void importar();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    NotaSaida tela_;
    std::optional<CupomImportado> importado_;
    bool mostrada_ = false;
};

}  // namespace fiscal
