// Tfrmcontasreceber_duplicata, "CONTAS A RECEBER | Renegociação de
// Vencimentos/Valores": the ticked instalments renegotiated into a new plan
// printed as duplicate sheets.
#pragma once

#include "financeiro/duplicata_receber.h"
#include "financeiro/ui/renegociacao.h"

#include <functional>

namespace financeiro {

class Tfrmcontasreceber_duplicata : public Tfrmcontasreceber_renegociar {
    Q_OBJECT
public:
    Tfrmcontasreceber_duplicata(Conexoes c, db::Conexao& ConexaoLocal, Renegociacao base,
                                const ValoresRenegociacao& valores, QWidget* pai = nullptr);
    // The plan is posted, then its sheets are shown; a print failure is shown
    // and the posted plan stays.
    void gravarDuplicatas();
    std::vector<FolhaDuplicata> folhas;  // after a save
    // Shows the laid-out sheets (the preview by default).
    std::function<void(const platform::Documento&)> mostrar;

private:
    Conexoes c_;
    db::Conexao& local_;
};

}  // namespace financeiro
