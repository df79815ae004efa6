// Tfrmvenda_impressaoCP, "Aviso de Impressão": the print choice the closing
// opens after its commit, and what it shares with the reprint's dialog: the
// model list, the copies and the printer target.
#pragma once

#include "db/conexao.h"
#include "vendas/cupom_venda.h"
#include "vendas/paginas_venda.h"

#include <QDialog>
#include <QTime>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vendas {

// The two dialogs' common frame. Showing preselects VENDA_TIPONOTA (an index
// outside the list selects nothing) and presets VENDA_QTDE_VIAS_NOTA copies;
// Enter in the list or the copies goes to "Imprimir", which runs the chosen
// model and closes. A model without a routine prints nothing and closes; a
// print that fails shows its text and the dialog stays for another choice.
class DialogoImpressaoVenda : public QDialog {
    Q_OBJECT
public:
    DialogoImpressaoVenda(db::Conexao& conexao, DadosCupom dados, const QString& titulo, const QStringList& modelos,
                          QWidget* pai);
    void imprimir();

    QLabel* ltitulo;
    QComboBox* combo_modelo;
    QSpinBox* evias;
    QPushButton *bgravar, *bcancelar;

    QString porta;  // the sale printer target, the data module's by default
    QTime hora;     // printed as the time of day; invalid: the clock's

protected:
    void showEvent(QShowEvent* e) override;
    virtual void aoMostrar() {}
    virtual void imprimirModelo(int indice) = 0;

    FormatoCupom formato() const;
    QTime horaImpressa() const { return hora.isValid() ? hora : QTime::currentTime(); }

    db::Conexao& conexao_;
    DadosCupom dados_;
};

class Tfrmvenda_impressaoCP : public DialogoImpressaoVenda {
    Q_OBJECT
public:
    Tfrmvenda_impressaoCP(db::Conexao& conexao, const DadosCupom& dados, QWidget* pai = nullptr);

protected:
    void aoMostrar() override;
    void imprimirModelo(int indice) override;

private:
    DadosCupom razao2_;  // the stored sale's values over the closing's
};

// Opens the print choice for the sale just posted and committed.
void mostrarEscolhaImpressao(QWidget* pai, db::Conexao& conexao, const DadosCupom& dados);

}  // namespace vendas
