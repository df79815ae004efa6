// Tfrmprevenda_fechamento, "PRÉ-VENDA | Fechamento": the amounts of a
// pre-sale as the point of sale split them, the desk's changes, the side
// dialogs some means need, then the one posting and the duplicates.
#pragma once

#include "prevenda/prevenda.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

namespace prevenda {

// What the checkout hands the closing.
struct EntradaFechamento {
    Prevenda prevenda;
    std::vector<ItemPrevenda> itens;
    QString codcaixa;
    QDate dataCaixa;
    QString terminal;
    vendas::ClienteFechamento cliente;  // situations and the available limit of the checkout
    bool loja = false;                  // the store mode: see Tfrmprevenda_fechamento_loja
    bool notasLoja = false;             // the store prints its paper invoices (its ECF is not "N")
};

class Tfrmprevenda_fechamento : public QDialog {
    Q_OBJECT
public:
    Tfrmprevenda_fechamento(const EntradaFechamento& entrada, QWidget* pai = nullptr);
    ~Tfrmprevenda_fechamento() override;

    QLineEdit *rsubtotal, *rdesconto1, *rdesconto2, *racrescimo1, *racrescimo2, *rtotal;
    QLineEdit *rdinheiro, *rchequeav, *rchequeap, *rcartaocred, *rcartaodeb, *rcrediario, *rconvenio, *rfinanceira;
    QLineEdit *rsoma, *rdiferenca;
    QLabel* lcodigo;
    QPushButton *bgravar, *bcancelar;

    void bgravarClick();
    void sair(QLineEdit* campo);

    const QString& codigoVenda() const { return codigo_; }
    bool postada() const { return postada_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    EntradaFechamento e_;
    vendas::ValoresVenda v_;
    double desconto1_ = 0, acrescimo1_ = 0;
    QString codigo_;
    QString mascara_;
    bool postada_ = false;
    QHash<QLineEdit*, QString> tratado_;

    bool lerMoeda(QLineEdit* campo, core::Moeda& destino);
    bool lerPercentual(QLineEdit* campo, double& destino);
    bool lerTudo();
    void mostrar();
    void somar();
    void totalizar();
    void sairConvenio();
    bool abrirPlano();
    void duplicatas(const std::vector<financeiro::LinhaPlano>& plano);
    bool escolherNotas(std::vector<vendas::NotaPapel>& notas);
    void imprimirNotas(const std::vector<vendas::NotaPapel>& notas);
    QString numeroNota_;  // the last invoice's number, on the duplicate slips
    QString vfil_simples_, vfil_ssimples_;
};

// Tfrmprevenda_fechamento_loja, "PRÉ-VENDA LOJA| Fechamento": the closing of
// a store that runs its own coupons. Six means (no convênio, no finance
// company), the sale code drawn at each confirm that passes the payment check,
// the pre-sale's OBS offered to the plan as its payment condition; a store that
// prints its invoices chooses and numbers them in Tfrmprevenda_impressao_loja
// ("Cancelar" there ends the closing with nothing written); the duplicates
// question asked before anything is written; invoices and dot-matrix forms
// printed after the commit.
class Tfrmprevenda_fechamento_loja : public Tfrmprevenda_fechamento {
    Q_OBJECT
public:
    Tfrmprevenda_fechamento_loja(EntradaFechamento entrada, QWidget* pai = nullptr);
};

}  // namespace prevenda
