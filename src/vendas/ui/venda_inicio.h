// Tfrmvenda_inicio, "Pedido de Venda": salesman and client (or supplier), the
// client credit check, the sale code, then the sale screen. Tfrmloc_funci_venda
// lists the active salesmen for it.
#pragma once

#include "core/ui/localizar.h"
#include "vendas/contexto.h"
#include "vendas/inicio.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vendas {

// "FUNCIONÁRIO | Localizar...": the active salesmen; the caller reads the row
// the list closed on, whatever key closed it.
class Tfrmloc_funci_venda : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_funci_venda(QWidget* pai = nullptr);
};

class Tfrmvenda_inicio : public QDialog {
    Q_OBJECT
public:
    // `codcaixa`: the open desk the sale posts on.
    explicit Tfrmvenda_inicio(const QString& codcaixa, QWidget* pai = nullptr);

    QLineEdit *evendedor, *enomevendedor, *ecliente, *enomecliente, *eendereco, *etelefone, *eretirado;
    QLabel *lcliente, *lretirado;
    QComboBox* combobox1;
    QPushButton *bvendedor, *bcliente, *bgravar, *bcancelar;
    QAction *Confirmar1, *Convenio1, *Cancelar1;

    void sairVendedor();
    void sairCliente();
    void localizarVendedor();
    void localizarCliente();
    void bgravarClick();
    void Convenio1Click();

    // Opens the sale screen once the header is filled; the program's is
    // Tfrmvenda. Tests put their own in.
    std::function<void(QWidget* pai)> abrirVenda;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool modoVenda() const;
    void mostrar(const Contraparte& c);
    void pararConfirmacao();

    QString codcaixa_;
    std::optional<Contraparte> contraparte_;
    bool saindo_ = false;
};

}  // namespace vendas
