// Tfrmcondpgto, "CONDIÇÕES DE PAGAMENTO | Manutenção": payment conditions and
// their instalment plans. The plan shown is worked on in memory while the
// condition is in entry and stored with it by "Gravar", so a cancelled entry
// or a failed generation leaves the stored plan untouched.
#pragma once

#include "core/ui/cadastro.h"
#include "financeiro/condicoes_pagamento.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace financeiro {

class Tfrmcondpgto : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmcondpgto(QWidget* pai = nullptr);

    QTableWidget* grade;  // the conditions
    QWidget* pficha;
    QLineEdit *DBEdit1, *DBEdit2, *DBEdit4, *edtdias;
    QComboBox *combotipo2, *comboentrada;
    QCheckBox* ckentrada;
    QPushButton* bitbtn6;
    QTableWidget* wwDBGrid1;  // the plan

    QString codigoAtual() const;
    const std::vector<ParcelaCondicao>& plano() const { return plano_; }
    void posicionar(const QString& codigo);

    // "Gerar grade de Parcelas..."
    void gerarPlano();

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override {}
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void recarregar(const QString& posicionarEm = {});
    void mostrarAtual();
    void mostrarPlano();
    void celulaPlanoMudou(QTableWidgetItem* item);

    std::vector<FichaCondicao> condicoes_;
    std::optional<CondicaoLida> lida_;  // the condition shown and its plan, as read
    std::vector<ParcelaCondicao> plano_;
    QStringList formas_;
    bool preenchendo_ = false;
};

}  // namespace financeiro
