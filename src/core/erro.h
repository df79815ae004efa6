// Failures of the shared routines that carry a text for the user.
#pragma once

#include <QString>
#include <stdexcept>

namespace core {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

// A text that should hold a number (hexadecimal, digits) does not.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};

}  // namespace core
