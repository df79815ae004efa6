// Paths of the installation that the program INI may set apart from the
// Windows paths the program was made for.
#pragma once

#include <QString>

namespace core {

// A path the program INI names in section Caminhos (`padrao`, a Windows path
// of the installation, when it names none), mapped to this machine.
QString caminhoConfigurado(const QString& chave, const QString& padrao);

}  // namespace core
