// Password scrambling in the stored form the point-of-sale program also
// reads: hexadecimal pairs, a random start byte, each character mixed with
// the previous pair and the installation's 94-character key.
#pragma once

#include <QString>

namespace core {

// Action "C" scrambles Src, "D" unscrambles it (exact comparison: anything
// else gives ""). An empty Src gives "". Unscrambling a text that is not
// hexadecimal, or of one or two characters, raises ErroConversao.
QString Cript(const QString& Action, const QString& Src);

// The key is a setting of the installation, the same on every workstation
// that shares a database: a file (mode 0600), by default ini/cript.chave
// under the program folder. Without the file both ways raise core::Erro: a
// workstation that made a key of its own would write passwords nobody else
// can read. Only the installation makes one.
QString arquivoChaveCript();
void definirArquivoChaveCript(const QString& arquivo);

// The installation: generates a key when the file does not exist yet.
void garantirChaveCript();

// Stores a given key (94 characters of codes 1 to 255); raises core::Erro otherwise.
void definirChaveCript(const QString& chave);

}  // namespace core
