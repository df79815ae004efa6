// Small helpers the sale screens share: error text, masks, the release
// prompt, the numeric field of the item screens and the body of the print
// choice windows.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace core {
struct Moeda;
}

namespace vendas::apoio {

// the user's text of a business refusal or a database error; anything else
// shows what it carries
QString textoErro(const std::exception& e);
// a sale refusal keeps its own title; every other failure is an "Erro"
void mostrarErro(const std::exception& e);

// the masks set in the data module, or the usual ones when none is set
QString mascaraQtde();
QString mascaraValor();
QString textoQtde(double q);
QString textoValor(const core::Moeda& v);

// asks the installed supervisor prompt; with none installed nothing is released
bool liberar(const QString& operacao, int nivel);

// a right-aligned 120-pixel field; a read-only one is skipped by Tab
QLineEdit* numero(bool leitura = false);

// The body of an "Aviso de Impressão" window, laid out in `tela`: the bold
// title, "Modelo:" and "Vias:" (0 to 100) over "Imprimir" and the way out.
// Enter in either field goes to "Imprimir"; the buttons are left unconnected.
struct AvisoImpressao {
    QLabel* titulo;
    QComboBox* modelo;
    QSpinBox* vias;
    QPushButton* imprimir;
    QPushButton* sair;
};
AvisoImpressao montarAvisoImpressao(QDialog* tela, const QString& titulo, const QStringList& modelos,
                                    const QString& sair);

}  // namespace vendas::apoio
