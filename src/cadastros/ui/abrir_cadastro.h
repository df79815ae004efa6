// The registration screens the lookups' register buttons open. The client
// screen lives apart from the lookups, so its file (or the program) hands
// its opener in here; until then the button says the function is not
// available in this version. The agreement screen belongs to the receivables
// (financeiro, above this folder): the program hands in its opener the same way.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace cadastros {

using AbrirCadastro = std::function<void(QWidget* pai)>;

// Empty: back to "not available".
void definirAbrirCliente(AbrirCadastro abrir);
// Opens Tfrmcliente modally over `pai`.
void abrirCadastroCliente(QWidget* pai);
// Tfrmfornecedor and Tfrmtransportador, modally over `pai`.
void abrirCadastroFornecedor(QWidget* pai);
void abrirCadastroTransportador(QWidget* pai);

// Tfrmconvenio for the operator `idUC`, from the client screen's "Convênio" shortcut. Empty: back to "not available".
using AbrirConvenio = std::function<void(QWidget* pai, int idUC)>;
void definirAbrirConvenio(AbrirConvenio abrir);
void abrirCadastroConvenio(QWidget* pai, int idUC);

// The client screen's page "F11 | Mov. Financeiro" (the client's sales and instalments) is made by the
// receivables' screens, which the program hands in; without a maker the page stays empty.
class PaginaCliente : public QWidget {
public:
    using QWidget::QWidget;
    // the page shown for the client `codcliente`
    virtual void carregar(const QString& codcliente) { (void)codcliente; }
};
using CriarPaginaCliente = std::function<PaginaCliente*()>;
void definirPaginaFinanceiraCliente(CriarPaginaCliente criar);
PaginaCliente* criarPaginaFinanceiraCliente();

}  // namespace cadastros
