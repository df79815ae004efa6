// Tfrmorcamento_impressao, "Aviso de Impressão": the quote printed in one of
// four models ("Papel A4", "Formulário Contínuo - Carta", "NFE - Devolução",
// "Bobina - 40 Colunas"); "Imprimir" runs the model's route and closes.
#pragma once

#include "orcamentos/impressao.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace orcamentos {

class Tfrmorcamento_impressao : public QDialog {
    Q_OBJECT
public:
    // devolucao runs the return invoice of the quote on the quote screen.
    Tfrmorcamento_impressao(const QString& codigo, std::function<void()> devolucao, QWidget* pai = nullptr);
    // A quote already read (the point of sale's): the same models, without the
    // return invoice, which needs a stored quote.
    explicit Tfrmorcamento_impressao(DadosImpressao dados, QWidget* pai = nullptr);

    QComboBox* combo_modelo;
    QSpinBox* evias;
    QPushButton *bimprimir, *bsair;

    void bimprimirClick();

private:
    void montar();
    // the settings' model, copies and port, and the quote `ler` gives
    void carregar(const std::function<DadosImpressao(db::Conexao&)>& ler);

    std::optional<DadosImpressao> dados_;
    std::function<void()> devolucao_;
    QString portaOrcamento_;
};

}  // namespace orcamentos
