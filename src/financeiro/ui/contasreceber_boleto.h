// Tfrmcontasreceber_boleto, "CONTAS A RECEBER | Gerar Boletos": the ticked
// instalments renegotiated into a new plan that is printed at once as slips,
// through the slip component or the issuer's pre-printed form.
#pragma once

#include "financeiro/componente_boleto.h"
#include "financeiro/ui/renegociacao.h"

class QLineEdit;

namespace financeiro {

class PainelCedente;

// The two "Nº Notas:" lines: the codes joined by ", ", on the first line
// while it holds at most 74 characters, then on the second.
QStringList linhasNotas(const QStringList& codigos);

class Tfrmcontasreceber_boleto : public Tfrmcontasreceber_renegociar {
    Q_OBJECT
public:
    Tfrmcontasreceber_boleto(Conexoes c, Renegociacao base, const ValoresRenegociacao& valores,
                             const QStringList& notas, QWidget* pai = nullptr);

    PainelCedente* painel;
    QLineEdit *enotas1, *enotas2;
    OpcoesCobranca opcoes;

    // The renegotiation posting, then the slips of the new plan.
    void gravarBoletos();

private:
    Conexoes conexoes_;
    Renegociacao base_;
};

}  // namespace financeiro
