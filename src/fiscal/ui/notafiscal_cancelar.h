// The output-invoice list's local cancellation: the confirmation dialog Tfrmnotafiscal_cancelar ("NOTA FISCAL |
// Cancelamento "), the command with its checks, questions, posting and what follows it, and the list opened for a
// sale's cancellation.
#pragma once

#include <QDialog>

class QPushButton;

namespace fiscal {

class Tfrmnotafiscal_menu;
struct NotaDoComando;

class Tfrmnotafiscal_cancelar : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmnotafiscal_cancelar(QWidget* pai = nullptr);
    QPushButton *bconfirmar, *bretornar;
    // Only "Confirmar" sets it.
    bool vconfirma_cancelamento = false;
};

// "F4 | Cancelar Nota" on the list's current row. Silent for an invoice accepted (6) or cancelled at the authority
// (8). Asks the supervisor's "Cancelar NF" (level 4); an invoice already cancelled is said so. One sent and not
// answered (5) is queried by its key first: authorised, it takes state 6 and the user is told to cancel it at the
// authority, nothing else changing; a query that fails cancels nothing. Then the confirmation, the paid-receivable
// check and the reason, all before the posting (cancelarNotaSaida). After the commit: the flag cancelou_venda_nf;
// outside a sale's cancellation (Tag 100) the sale made with the invoice's number, through the installed sale
// cancellation (a failure clears the flag and leaves the invoice cancelled); then, on an NF-e workstation and for a
// model 55 invoice, its number disabled at the authority, the answer or the error in a message window. Opened for a
// sale's cancellation, the list then closes.
void cancelarNotaDaLista(Tfrmnotafiscal_menu& lista);

// The invoice's own number disabled at the authority ("Inutilizacao por conta de cancelamento"), the answer shown in
// a message window; a failure shows `falha` followed by the error. True when the authority disabled it (102).
bool inutilizarNumeroDaNota(Tfrmnotafiscal_menu& lista, const NotaDoComando& n, const QString& falha);

// The sale made with a cancelled invoice's number, cancelled by the sales' own routine; a sale not cancelled or an
// error (shown) clears `cancelou_venda_nf`.
void cancelarVendaDaNota(const QString& numero);

// For the sales manager: the list opened on the invoice `numero` for a sale's cancellation (Tag 100); true when the
// invoice was cancelled there (cancelou_venda_nf), the sale then being the caller's to cancel.
bool cancelarNotaDaVenda(QWidget* pai, const QString& numero);

}  // namespace fiscal
