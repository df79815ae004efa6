// The client screen's page "F11 | Mov. Financeiro": what the client bought
// and owes, read-only, loaded whenever it is shown for a client.
#pragma once

#include "cadastros/historico_cliente.h"
#include "cadastros/ui/abrir_cadastro.h"
#include "financeiro/parcelas_cliente.h"

#include <QWidget>
#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class QTableWidget;

namespace cadastros {

class PaginaHistoricoCliente : public PaginaCliente {
    Q_OBJECT
public:
    explicit PaginaHistoricoCliente(QWidget* pai = nullptr);

    void carregar(const QString& codcliente) override;
    // Double-click on a sale: its products and open instalments.
    void restringirVenda(int linha);
    // Double-click on an instalment: its receipts in the "PAGAMENTOS" panel.
    void mostrarPagamentos(bool recebidas, int linha);

    QTableWidget *gvendas, *gprodutos, *gabertas, *gpagas, *gmeses;
    QLabel* ltotal_compras;
    QGroupBox* gbprodutos;
    QTabWidget* pcprestacoes;
    QLabel *ltotal_original, *ljuros, *ltotal, *ltotal_pago;
    QWidget* ppagamentos;
    QListWidget* lpagamentos;

private:
    void mostrarProdutos(const QList<ProdutoComprado>& produtos);
    void mostrarParcelas();

    QString cliente_;
    std::optional<financeiro::ConfiguracaoJuros> cfg_;
    QList<VendaCliente> vendas_;
    QList<financeiro::ParcelaCliente> abertas_, pagas_;
};

}  // namespace cadastros
