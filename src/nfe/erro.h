// The error the fiscal-document routines raise, carrying the user's text exactly.
#pragma once

#include <QString>

#include <stdexcept>

namespace nfe {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

}  // namespace nfe
