// Where the workstation's terminal number is kept: a per-user setting under
// the same key and value name the program has always used.
#pragma once

#include <QString>
#include <optional>

namespace platform {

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
