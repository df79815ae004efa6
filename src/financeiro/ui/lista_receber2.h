// Tfrmlista_receber2, "CONTAS A RECEBER | Relatórios": the seven receivables
// reports with their filters.
#pragma once

#include "financeiro/relatorio_receber.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace financeiro {

class Tfrmlista_receber2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_receber2(QWidget* pai = nullptr);
    void visualizar();
    void editar();
    // The filters as a request.
    PedidoRelatorioReceber pedido() const;

    QComboBox *cbrelatorio, *cbcliente, *cbvendedor, *cbcaixa, *cbsituacao, *cbforma, *cbcedente, *cbperiodo;
    QDateEdit *edatai, *edataf;
    QPushButton *bvisualizar, *beditar, *bfechar;
    // The lookups behind "SELECIONAR" ("code name" or none) and the preview.
    std::function<std::optional<QString>(QWidget*)> escolherCliente, escolherVendedor, escolherCaixa;
    std::function<void(const platform::Documento&)> mostrar;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarFiltros();
    QList<QWidget*> filtrosParcela_;
    QStringList codigosCedente_;
    ConfiguracaoJuros cfg_;
};

}  // namespace financeiro
