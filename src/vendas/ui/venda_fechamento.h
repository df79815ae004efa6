// Tfrmvenda_fechamento, "PEDIDO DE VENDA | Fechamento": discount, surcharge
// and the split of a sale over the eight means, the side dialogs some means
// need, then the one posting and the print; and the observation dialog
// Tfrmvenda_obs.
#pragma once

#include "caixa/cheques.h"
#include "moeda/moeda.h"
#include "vendas/contexto.h"
#include "vendas/cupom_venda.h"
#include "vendas/fechamento_venda.h"
#include "vendas/itens_venda.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vendas {

// What follows a posted sale at the printer: the print choice over the
// sale's plain record. A print that fails shows its text; the sale stays
// posted.
void imprimirVendaFechada(QWidget* pai, const DadosCupom& dados);

// The page duplicates of a closing's plan (the dialog that proposes the invoice number, then one sheet per
// row) belong to the pre-sale screens, above this folder; the program hands them in. Without them the page
// form is not available, as when the closing offers none.
using DuplicatasEmPagina =
    std::function<void(QWidget* pai, db::Conexao& conexao, const std::vector<financeiro::LinhaPlano>& plano,
                       const QString& numero, core::Moeda total, const QString& codcliente, const QDate& dataCaixa)>;
void definirDuplicatasEmPagina(DuplicatasEmPagina duplicatas);

class Tfrmvenda_obs : public QDialog {
    Q_OBJECT
public:
    // Opens with vobs_venda; however it closes, vobs_venda takes the text.
    Tfrmvenda_obs(QString& vobs_venda, QWidget* pai = nullptr);
    QLineEdit* Edit1;
    QPushButton* bcancelar;
    void done(int r) override;

private:
    QString& vobs_venda_;
};

class Tfrmvenda_fechamento : public QDialog {
    Q_OBJECT
public:
    // `subtotal` is the sale screen's total; `itens` its rows in ITEM order.
    Tfrmvenda_fechamento(ContextoVenda& contexto, const QList<ItemVenda>& itens, core::Moeda subtotal,
                         QWidget* pai = nullptr);
    ~Tfrmvenda_fechamento() override;

    QLineEdit *rsubtotal, *rdesconto1, *rdesconto2, *racrescimo1, *racrescimo2, *rtotal;
    QLineEdit *rdinheiro, *rchequeav, *rchequeap, *rcartaocred, *rcartaodeb, *rcrediario, *rconvenio, *rfinanceira;
    QComboBox *cb_credito, *cb_debito;
    QSpinBox *spin_credito, *spin_debito;
    QLabel *lcredito, *ldebito, *lconvenio;
    QLineEdit *rsoma, *rdiferenca;
    QPushButton *bgravar, *bobs, *bcancelar;

    void bgravarClick();
    void bobsClick();
    void condicoesClick();
    // Leaving the fields: what each recomputes.
    void sairDesconto1();
    void sairDesconto2();
    void sairAcrescimo1();
    void sairAcrescimo2();
    void sairPercentual(QLineEdit* campo, double& porcento, QLineEdit* campoValor, core::Moeda& valor);
    void sairValor(QLineEdit* campo, core::Moeda& valor, QLineEdit* campoPercentual, double& porcento);
    void sairMeio(QLineEdit* campo = nullptr);
    void sairConvenio();

    const ValoresVenda& valores() const { return v_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    ContextoVenda& contexto_;
    QList<ItemVenda> itens_;
    ValoresVenda v_;
    double desconto1_ = 0, acrescimo1_ = 0;
    bool cadastroCartao_ = false;
    std::vector<EntradaBandeira> bandeiras_;
    QList<caixa::Cheque> cheques_;
    QString mascara_;
    QHash<QLineEdit*, QString> tratado_;
    void sair(QLineEdit* campo);

    QLineEdit* campoValor();
    bool lerMoeda(QLineEdit* campo, core::Moeda& destino);
    bool lerPercentual(QLineEdit* campo, double& destino);
    bool lerTudo();
    void mostrar();
    void somar();
    void focar(CampoFechamento campo);
    bool abrirPlano();
    void postar();
    DadosCupom dadosCupom(const std::vector<financeiro::LinhaPlano>& plano) const;
};

}  // namespace vendas
