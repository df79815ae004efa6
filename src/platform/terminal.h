// Where the workstation's terminal number is kept: a per-user setting under
// the same key and value name the program has always used.
#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace platform {

// The workstation's own settings file, which holds the terminal number and the
// other settings that belong to this machine alone; `arquivo` overrides its
// place (tests).
std::unique_ptr<QSettings> configuracaoEstacao(const QString& arquivo = {});

class ArmazemTerminal {
public:
    virtual ~ArmazemTerminal() = default;
    virtual bool chaveExiste() const = 0;
    virtual void criarChave() = 0;
    // nullopt when the value is missing
    virtual std::optional<QString> ler() const = 0;
    virtual void gravar(const QString& valor) = 0;
};

extern const QString kChaveTerminal;  // "\Software\Ombrisa\Varlento\Terminal"

// The current user's settings file; `arquivo` overrides its place (tests).
class ArmazemTerminalUsuario : public ArmazemTerminal {
public:
    explicit ArmazemTerminalUsuario(const QString& arquivo = {});
    bool chaveExiste() const override;
    void criarChave() override;
    std::optional<QString> ler() const override;
    void gravar(const QString& valor) override;

private:
    QString arquivo_;
};

}  // namespace platform
