// The certificate choice and the token PIN prompt of the certificate layer.
#pragma once

#include "nfe/certificado.h"

#include <vector>

class QWidget;

namespace nfe::ui {

// "Selecione o Certificado Digital": subject, CNPJ, validity, serial and where it is; the index chosen or -1.
int escolherCertificado(QWidget* pai, const std::vector<InfoCertificado>& certificados);
// The PIN of a token, asked without echo; empty when cancelled.
QString pedirPin(QWidget* pai, const QString& token);
// Points the layer's choice and PIN hooks at these dialogs.
void ligarDialogos(TDFeSSL& ssl, QWidget* pai);

}  // namespace nfe::ui
