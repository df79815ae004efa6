// The cash report screens: Tfrmlista_caixa2 (cash sheet and summaries),
// TfrmFluxo_Caixa, TfrmDRE and the payables report Tfrmlista_pagar2.
#pragma once

#include "platform/relatorio.h"

#include <QDialog>
#include <functional>
#include <optional>

// Forward declarations are enough while the dialogs hold only pointers; code that touches a widget
// includes its Qt header itself.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace caixa {

// A lookup behind "SELECIONAR": the entry to add ("code name") or none.
using EscolhaRelatorio = std::function<std::optional<QString>(QWidget*)>;
using MostrarRelatorio = std::function<void(const platform::Documento&)>;

class Tfrmlista_caixa2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_caixa2(QWidget* pai = nullptr);
    // These pointers have no initialiser here, so they are indeterminate until the constructor
    // sets them; nothing may read them earlier.
    QComboBox *cbrelatorio, *cbcaixa, *cbconta;
    QDateEdit *edatai, *edataf;
    QPushButton *bvisualizar, *bfechar;
    void visualizar();
    // The callbacks start empty, and calling an empty std::function throws std::bad_function_call,
    // so whoever opens the dialog assigns them or the call has to be guarded.
    MostrarRelatorio mostrar;
    EscolhaRelatorio escolherCaixa, escolherConta;

protected:
    // Qt calls this for objects that had installEventFilter called with this dialog; returning
    // true stops the event there, false lets it reach the widget.
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TfrmFluxo_Caixa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFluxo_Caixa(QWidget* pai = nullptr);
    QDateEdit *edatai, *edataf;
    QCheckBox *creceber_vencidas, *cpagar_vencidas, *ccheques, *ccheques_vencidos, *csaldo_conta, *csaldo_caixa;
    QPushButton *bimprimir, *bfechar;
    void imprimir();
    MostrarRelatorio mostrar;
};

class TfrmDRE : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDRE(QWidget* pai = nullptr);
    QDateEdit *edatai, *edataf;
    QPushButton *bimprimir, *bfechar;
    void imprimir();
    MostrarRelatorio mostrar;
};

class Tfrmlista_pagar2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_pagar2(QWidget* pai = nullptr);
    QComboBox *cbrelatorio, *cbfornecedor, *cbconta, *cbsituacao, *cbperiodo;
    QDateEdit *edatai, *edataf;
    QPushButton *bvisualizar, *beditar, *bfechar;
    void visualizar();
    void editar();
    MostrarRelatorio mostrar;
    EscolhaRelatorio escolherFornecedor, escolherConta;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace caixa
