// Tfrmlista_frete, "FRETE | Relatórios": the sales of a period that went out
// with a carrier and a vehicle, by vehicle or by driver, previewed.
#pragma once

#include "vendas/relatorio_frete.h"
#include "vendas/ui/lista_abc_marca_grupo.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace vendas {

class Tfrmlista_frete : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_frete(AmbienteRelatorioVendas ambiente, QWidget* pai = nullptr);

    QComboBox *cbrelatorio, *cbveiculo, *cbmotorista;
    QDateEdit *edatai, *edataf;
    QPushButton *bvisualizar, *bfechar;
    // The lookups behind "SELECIONAR": the entry to add or none.
    using Escolha = std::function<std::optional<QString>(QWidget*)>;
    Escolha escolherVeiculo, escolherMotorista;
    // Shows a prepared report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    PedidoFrete pedido() const;
    void visualizar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AmbienteRelatorioVendas a_;
};

}  // namespace vendas
