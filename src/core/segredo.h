// Secrets the program must read back (database, mail, FTP, proxy and
// certificate passwords): AES-256-GCM under one installation key kept in a
// file readable only by the program's user. A protected value carries the
// marker prefix; a value without it is a legacy plain value, read as it is.
#pragma once

#include <QString>
#include <stdexcept>

namespace core {

class ErroSegredo : public std::runtime_error {
public:
    explicit ErroSegredo(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

extern const QString kMarcaSegredo;  // "ENC1:"

// The key file; by default ini/ombrisa.chave under the program folder.
QString arquivoChaveInstalacao();
void definirArquivoChaveInstalacao(const QString& arquivo);

bool estaProtegido(const QString& valor);
// Creates the key file (mode 0600) when there is none yet.
QString proteger(const QString& claro);
// A value without the marker comes back unchanged; a damaged or foreign
// value raises ErroSegredo, never a wrong plain text.
QString desproteger(const QString& valor);

}  // namespace core
