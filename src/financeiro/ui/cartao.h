// The card receivables screen (TfrmCartao), its entry, alteration and
// settlement dialogs, its report screen, and the receipt-into-bank dialog
// (TfrmContasreceber_banco) the card settlement and the receipts of
// instalments open to choose the account the money goes to.
#pragma once

#include "financeiro/cartoes.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace financeiro {

// Chooses the account; writes nothing. In receivables mode the caller writes
// the credit in its own posting (credito_banco.h) with what `resultado` holds;
// ESC gives no result. In card mode ("BAIXA DE CARTOES | Banco") ESC abandons
// the settlement: nothing has been written yet.
class TfrmContasreceber_banco : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Cartao, Receber };
    TfrmContasreceber_banco(Modo modo, const QDate& data, const QString& documento, const QString& historico,
                            QWidget* pai = nullptr);
    ~TfrmContasreceber_banco() override;
    QLineEdit *econta, *edocumento, *edata, *ehistorico;
    QLabel* lbanco;
    QPushButton *bconta, *bgravar, *bcancelar;
    void sairConta();
    void gravar();
    void cancelar();
    const std::optional<ContaDoRecebimento>& resultado() const { return resultado_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void escolherNaLista();
    QString codigoConta_;
    std::optional<ContaDoRecebimento> resultado_;
};

// The entry dialog: a card instalment per confirmation. `somatorio` is the card
// amount still to distribute (0 from the card screen).
class Tfrmcartao_ficha : public QDialog {
    Q_OBJECT
public:
    Tfrmcartao_ficha(core::Moeda somatorio, const QString& codvenda, QWidget* pai = nullptr);
    ~Tfrmcartao_ficha() override;
    QLineEdit *ebandeira, *edt_recebimento, *edata, *ecliente, *evalor, *evenda, *ecomissao, *eliquido;
    QLabel *lbandeira, *lcliente, *lsomatorio, *ldiferenca;
    QComboBox* ctipo;
    QSpinBox* eparcela;
    QPushButton *bbandeira, *bcliente, *bconfirmar, *bcancelar;
    void sairBandeira();
    void sairCliente();
    void sairValor();
    void sairComissao();
    void confirmar();
    // Every confirmed entry, in order (codes not drawn yet).
    const QList<Cartao>& confirmados() const { return confirmados_; }

private:
    core::Moeda somatorio_;
    double percentual_ = 0;
    QList<Cartao> confirmados_;
};

class Tfrmcartao_alterar : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcartao_alterar(const Cartao& c, QWidget* pai = nullptr);
    QLineEdit *ebandeira, *edt_recebimento, *edata, *ecliente, *evalor, *evenda, *ecomissao, *eliquido;
    QLabel *lbandeira, *lcliente;
    QComboBox* ctipo;
    QSpinBox* eparcela;
    QPushButton *bconfirmar, *bcancelar;
    void confirmar();
    const Cartao& cartao() const { return c_; }

private:
    void recalcular();
    Cartao c_;
};

// Settlement: date and value received, then the account (card mode), then one
// posting for the row and the bank entry.
class TfrmCartao_PGTO : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCartao_PGTO(const Cartao& c, QWidget* pai = nullptr);
    QLineEdit *edata, *evalor;
    QPushButton *bconfirmar, *bcancelar;
    void confirmar();
    // Opens the account dialog; the tests answer it themselves.
    std::function<std::optional<ContaDoRecebimento>(const QDate&, const QString&, const QString&)> escolherConta;

private:
    Cartao c_;
};

class Tfrmlista_cartao : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_cartao(QWidget* pai = nullptr);
    QComboBox *crelatorio, *ccliente, *cbandeira, *csituacao, *cperiodo;
    QDateEdit *einicio, *efim;
    QPushButton *bvisualizar, *bfechar;
    void visualizar();
    std::function<void(const platform::Documento&)> mostrar;
};

class TfrmCartao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCartao(QWidget* pai = nullptr);
    ~TfrmCartao() override;
    QLineEdit* ed_cod_cartao;
    QLabel *lbandeira, *lquantidade, *ltotal;
    QPushButton* bbandeira;
    QComboBox *combo_periodo, *combo_situacao;
    QDateEdit *edata1, *edata2;
    QPushButton *bfiltrar, *bincluir, *balterar, *bexcluir, *bliquidar, *bitbtn5, *bfechar;
    QTableWidget* grade;
    void filtrar();
    void incluir();
    void alterar();
    void excluir();
    void baixar();
    void relatorios();
    const ListaCartoes& lista() const { return lista_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void sairBandeira();
    const Cartao* atual() const;
    ListaCartoes lista_;
};

}  // namespace financeiro
