// Files only the program's user may read (installation keys).
#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// Writes the whole file with mode 0600, creating its folder; false on failure.
bool gravarArquivoPrivado(const QString& arquivo, const QByteArray& conteudo);

}  // namespace core
