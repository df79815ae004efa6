// TfrmNcm ("PRODUTOS | NCM - Nomeclatura Comum ao Mercosul") and
// Tfrmloc_aliquota ("Alíquotas"): pickers that close with the chosen row current.
#pragma once

#include "core/ui/localizar.h"

#include <memory>

class QPushButton;

namespace fiscal {

// The NCM table by code; "LOCALIZAR:" jumps to the first code beginning with
// the text, Enter or Down there moves to the grid.
class TfrmNcm : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit TfrmNcm(QWidget* pai = nullptr);
    QPushButton* bsair;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

// The rate codes with the rate of the issuing company's state.
class Tfrmloc_aliquota : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_aliquota(QWidget* pai = nullptr);

private:
    Tfrmloc_aliquota(std::unique_ptr<core::DefinicaoLista> lista, QWidget* pai);
    std::unique_ptr<core::DefinicaoLista> lista_;
};

}  // namespace fiscal
