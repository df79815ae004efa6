// Tfrmentrega, "Controle de Entrega de Mercadorias": per client, what each
// sale sold, what was delivered and what is still to deliver, with the
// deliveries of the selected line; its prints; and TfrmEntrega_ficha,
// "ENTREGA DE MERCADORIAS | Lançamento Avulso", which records a further
// delivery (and loose items of no sale) with its printed guide.
#pragma once

#include "vendas/entrega.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vendas {

class TfrmEntrega_ficha : public QDialog {
    Q_OBJECT
public:
    // The deliveries screen's client; its record prints on the guide.
    TfrmEntrega_ficha(const ClienteEncontrado& cliente, QWidget* pai = nullptr);

    QTableWidget* grade;
    QComboBox* cbmodelo;
    QSpinBox* evias;
    QPushButton *bincluir, *bexcluir, *bgravar, *bsair;

    void definirLinhas(std::vector<LinhaGuia> linhas);
    const std::vector<LinhaGuia>& linhas() const { return linhas_; }
    void bincluirClick();
    void bexcluirClick();
    void bgravarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ClienteEncontrado cliente_;
    std::vector<LinhaGuia> linhas_;
    bool mostrando_ = false;

    void mostrar();
    void celulaMudou(int linha, int coluna);
};

class Tfrmentrega : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmentrega(QWidget* pai = nullptr);

    QLineEdit *ecliente, *ecodigo;
    QPushButton* blocalizar;
    QRadioButton *rpendentes, *rtodas;
    QTableWidget *grade, *gentregas;
    QPushButton *bnova, *bimprimir, *brelatorio, *bsair;

    // Enter in the client field.
    void resolverCliente();
    // The choice of list or a finished delivery: the same client read again.
    void repetirResolucao();
    void blocalizarClick();
    void bnovaClick();
    void bimprimirClick();
    void brelatorioClick();
    const std::vector<LinhaEntregas>& lista() const { return lista_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::optional<ClienteEncontrado> cliente_;
    std::vector<LinhaEntregas> lista_;

    void localizarPorNome(const QString& texto);
    void tomar(const ClienteEncontrado& c);
    void atualizar();
    void linhaMudou();
};

}  // namespace vendas
