// Tfrmcontasreceber_renegociar, "CONTAS A RECEBER | Renegociação de
// Vencimentos/Valores": the ticked instalments replaced by a new series.
#pragma once

#include "financeiro/renegociacao.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace financeiro {

class Tfrmcontasreceber_renegociar : public QDialog {
    Q_OBJECT
public:
    // `base` carries the terminal, client, salesman and ticked rows; `valores`
    // the manager's sums.
    Tfrmcontasreceber_renegociar(Conexoes c, Renegociacao base, const ValoresRenegociacao& valores,
                                 QWidget* pai = nullptr);
    void recalcular();  // leaving "Desconto:" or "Acréscimo:"
    void gerar();
    void gravar();
    // The plan as the grid holds it.
    std::vector<LinhaPlano> plano() const;
    QString codigoNovo;  // after a save
    QLineEdit *rvalor, *rjuros, *ratualizado, *rdesconto, *racrescimo, *rliquido, *rprestacao, *rintervalo, *DateEdit1;
    QTableWidget* grade;
    QPushButton *BitBtn1, *bgravar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    // The renegotiation as typed, or none when a due date of the grid is not
    // a date (the warning shown).
    std::optional<Renegociacao> pedido();

private:
    Conexoes c_;
    Renegociacao base_;
    ValoresRenegociacao valores_;
    QStringList formas_;
};

}  // namespace financeiro
