// TfrmStatus: the small window that says what the NF-e component is doing while it talks to the authority.
#pragma once

#include "nfe/conversao_nfe.h"

#include <QDialog>
#include <optional>

class QLabel;

namespace nfe {
class TDUVoDFe;
}

namespace fiscal {

class TfrmStatus : public QDialog {
    Q_OBJECT
public:
    TfrmStatus();
    QLabel* lblStatus;
};

// The text of a status the window shows; none for idle and for the statuses it ignores.
std::optional<QString> textoStatusNFe(nfe::TStatusDUVoNFe status);

// Idle hides the window; a status with a text shows it in front (made again when it was closed); the others
// change nothing. Main thread only.
void mostrarStatusNFe(nfe::TStatusDUVoNFe status);
// The window of the moment; null when there is none.
TfrmStatus* janelaStatusNFe();

// The component's status changes feed the window, from whatever thread the component works on.
void ligarStatusNFe(nfe::TDUVoDFe& componente);

}  // namespace fiscal
