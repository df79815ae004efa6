// F10 of the pre-sale list: Tfrmdados_cliente ("Dados Cadastrais dos
// Clientes"), where the desk completes the client's data for the print, and
// Tfrmprevenda_impressao ("Aviso de Impressão"), the three print models.
#pragma once

#include "prevenda/impressao_prevenda.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace prevenda {

class Tfrmprevenda_impressao : public QDialog {
    Q_OBJECT
public:
    Tfrmprevenda_impressao(const Prevenda& p, const ClienteOrcamento& registro, QWidget* pai = nullptr);

    QComboBox* combo_modelo;  // A4, "Razão", "Carta" and an empty entry
    QSpinBox* evias;          // copies of the text models
    QPushButton *bgravar, *bcancelar;

    // Prints with the chosen model and closes; an error is shown and the dialog stays.
    void bgravarClick();

private:
    Prevenda p_;
    ClienteOrcamento registro_;
    std::vector<ItemPrevenda> itens_;
    ClienteImpressao cliente_;
};

class Tfrmdados_cliente : public QDialog {
    Q_OBJECT
public:
    // Edits `registro` in place: what is typed stays for the next print.
    Tfrmdados_cliente(ClienteOrcamento& registro, const Prevenda& p, QWidget* pai = nullptr);

    QLineEdit *ecodigo, *enome, *eendereco, *ecomplemento, *ebairro, *ecidade, *euf, *ecpf, *erg, *etelefone,
        *ecelular;
    QPushButton *bimprimir, *bcancelar;

    // "Imprimir" (F10): the print dialog over the record as it stands.
    void bimprimirClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    ClienteOrcamento& registro_;
    Prevenda p_;
    void guardar();
};

}  // namespace prevenda
