// TfrmFormaPgto, "FORMAS DE PAGAMENTO | Relação": the payment forms listed,
// included and deleted.
#pragma once

#include "core/ui/cadastro.h"
#include "financeiro/formas_pagamento.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace financeiro {

class TfrmFormaPgto : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit TfrmFormaPgto(QWidget* pai = nullptr);

    QWidget* ptopo;  // the name and the kind, enabled only while a form is included
    QLineEdit* eformapgto;
    QComboBox* cbforma;
    QTableWidget* grade;

    // The code of the list's current row; empty when the list is empty.
    QString codigoAtual() const;

protected:
    bool aoIncluir() override;
    bool aoAlterar() override { return false; }
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override {}
    void aplicarEstado(core::EstadoCadastro estado) override;
    bool teclaPropria(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void recarregar(const QString& posicionarEm = {});
    void mostrarAtual();

    std::vector<FormaPagamento> formas_;
};

}  // namespace financeiro
