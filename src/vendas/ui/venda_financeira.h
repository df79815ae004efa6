// Tfrmvenda_financeira, "VENDA | Lançamento de Crédito de Financeira": the
// finance company of a financed sale, its proposal and bordero numbers and
// the date the company pays the store.
#pragma once

#include "db/conexao.h"
#include "financeiro/financeira.h"
#include "vendas/contexto.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vendas {

class Tfrmvenda_financeira : public QDialog {
    Q_OBJECT
public:
    // Confirming fills the vfinanceira_* values of `contexto`; cancelling
    // leaves them as they were. `hoje` is the date shown and the base of the
    // proposed payment date.
    Tfrmvenda_financeira(db::Conexao& econexao2, ContextoVenda& contexto, const QDate& hoje, QWidget* pai = nullptr);

    void codigoDigitado();     // Enter in "Financeira:"
    void localizar();          // the lookup button
    void confirmar();

    QLineEdit *ed_cod_financeira, *ed_financeira, *ed_proposta, *ed_bordero, *DateEdit1;
    QPushButton *blocalizar, *bconfirmar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void tomar(const financeiro::Financeira& f);
    db::Conexao& econexao2_;
    ContextoVenda& contexto_;
    QDate hoje_;
};

}  // namespace vendas
