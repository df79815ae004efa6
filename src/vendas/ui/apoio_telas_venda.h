// Small helpers the sale screens share: error text, masks, the release
// prompt and the numeric field of the item screens.
#pragma once

#include <QString>

#include <exception>

class QLineEdit;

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

}  // namespace vendas::apoio
