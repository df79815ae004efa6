// Files only the program's user may read (installation keys).
#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// Writes the whole file with mode 0600, creating its folder; false on failure.
bool gravarArquivoPrivado(const QString& arquivo, const QByteArray& conteudo);

enum class CriacaoArquivo { Criado, JaExistia, Falhou };

// Creates the file whole with mode 0600 unless it exists, never replacing it:
// of two processes creating one key at once, one writes it and the other is
// told it exists (and reads that one), so nothing is protected with a key that
// is then lost.
CriacaoArquivo criarArquivoPrivado(const QString& arquivo, const QByteArray& conteudo);

}  // namespace core
