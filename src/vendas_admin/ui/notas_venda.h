// Tfrmnotas_venda, "Notas de Venda / Devolução / Garantia": the sales manager (filter, count and total, one sale with
// its items, reprint, NF-e from a sale, cancellation), and the program's sale cancellation that the invoice screens
// reach through their seam.
#pragma once

#include "vendas_admin/cancelamento_venda.h"
#include "vendas_admin/notas_venda.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace db {
class ModeloTabela;
}

namespace vendas_admin {

// The data module's connections and the session's user; the invoice list opened on `pai` for a sale's invoice.
AmbienteCancelamento ambienteDoPrograma(QWidget* pai, int idUC, const QString& codusuario,
                                        std::function<bool(const QString& operacao, int nivel)> autentica);

// The cancellation as the program runs it: the data module's `cancelou_venda_nf` is cleared however it ends, so a
// later cancellation from the manager asks for the release again.
std::optional<core::Moeda> cancelarVendaDoPrograma(const AmbienteCancelamento& a, const QString& codigo,
                                                   bool pelaNota);

class Tfrmnotas_venda : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmnotas_venda(AmbienteCancelamento ambiente, QWidget* pai = nullptr);

    // On showing: both dates from the general desk, the client emptied, "ATIVAS", the filter run.
    void FormShow();
    void BFILTROClick();
    void todos();  // Ctrl+T: the last filter's state again, totals unchanged
    void especial();
    void bcancelarClick();
    void imprimir();    // F11
    void reimprimir();  // "Re-imprimir": the sale loaded last
    void relatorios();
    void gerarNfe();
    QString codigoAtual() const;
    QString vendaCarregada() const { return vendaCarregada_; }
    TotaisNotas totais() const { return totais_; }

    QLineEdit *ecliente, *edata1, *edata2, *enumero, *elocalizar;
    QComboBox* cbsituacao;
    QPushButton *BFILTRO, *bcliente, *bcancelar, *brelatorios, *bimprimir, *bnfe, *bsair, *breimprimir;
    QLabel *lquantidade, *ltotal, *lretirado;
    QTabWidget* paginas;
    QTableView *grade, *gradeItens;
    db::ModeloTabela *modelo, *modeloItens;

    // What the screen opens; tests replace them.
    std::function<std::optional<QString>(QWidget*)> escolherCliente;
    std::function<void(const QString& codigoVenda)> imprimirVenda;
    std::function<void(const QString& codigoVenda)> gerarNota;
    std::function<void()> abrirRelatorios;  // the sales reports screen

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarTotais();
    void linhaMudou();
    void mostrarItens();
    void clienteDigitado();
    void localizar(const QString& texto);
    bool carregar(const FiltroNotas& f);
    bool imprimirCarregada();
    AmbienteCancelamento a_;
    std::optional<FiltroNotas> filtro_;
    TotaisNotas totais_;
    QString vendaCarregada_;
    QList<QLabel*> camposVenda_;
};

}  // namespace vendas_admin
