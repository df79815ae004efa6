/*
 * Keeps the terminal number in an INI settings file through QSettings. Each operation opens its
 * own QSettings on the same place, and the writing ones sync before they return, so an object of
 * the class carries nothing between calls but the file path. A marker entry stands for the key,
 * which lets a key with no value yet be told from a missing key.
 */
#include "platform/terminal.h"

#include <QSettings>
#include <memory>

namespace platform {

const QString kChaveTerminal = QStringLiteral("\\Software\\Ombrisa\\Varlento\\Terminal");

namespace {
// The key becomes a group and the value a key of the same name; QSettings
// would read backslashes as separators, so they are kept as "/".
const QString kGrupo = QStringLiteral("Software/Ombrisa/Varlento/Terminal");
const QString kValor = kGrupo + QStringLiteral("/Terminal");
const QString kMarca = kGrupo + QStringLiteral("/.chave");
}  // namespace

std::unique_ptr<QSettings> configuracaoEstacao(const QString& arquivo) {
    if (arquivo.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ombrisa"),
                                           QStringLiteral("Varlento"));
    return std::make_unique<QSettings>(arquivo, QSettings::IniFormat);
}

ArmazemTerminalUsuario::ArmazemTerminalUsuario(const QString& arquivo) : arquivo_(arquivo) {}

bool ArmazemTerminalUsuario::chaveExiste() const { return configuracaoEstacao(arquivo_)->contains(kMarca); }

void ArmazemTerminalUsuario::criarChave() {
    auto s = configuracaoEstacao(arquivo_);
    s->setValue(kMarca, true);
    s->sync();
}

std::optional<QString> ArmazemTerminalUsuario::ler() const {
    auto s = configuracaoEstacao(arquivo_);
    if (!s->contains(kValor))
        return std::nullopt;
    return s->value(kValor).toString();
}

void ArmazemTerminalUsuario::gravar(const QString& valor) {
    auto s = configuracaoEstacao(arquivo_);
    // Writing the marker too makes chaveExiste true even when criarChave was not called first.
    s->setValue(kMarca, true);
    s->setValue(kValor, valor);
    s->sync();
}

}  // namespace platform
