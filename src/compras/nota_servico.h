// The municipal service-invoice portal: its login address from the host the
// installation sets.
#pragma once

#include <QString>
#include <QUrl>

namespace compras {

// The portal's host when the program's INI sets none (section "NotaCarioca", key "Host").
extern const QString kHostNotaCarioca;

// The host the program's INI file `arquivoIni` sets, or kHostNotaCarioca.
QString hostNotaCarioca(const QString& arquivoIni);

// "https://" + host + "/senhaweb/login.aspx"; an invalid URL when the text is no
// bare host name (a scheme, a path, a user or a port would send the login elsewhere).
QUrl enderecoNotaCarioca(const QString& host);

}  // namespace compras
