// A refusal of a registration rule, with the exact text and title the user sees.
#pragma once

#include "core/erro.h"

namespace cadastros {

class ErroCadastro : public core::Erro {
public:
    // `campo`: the column whose field takes the focus back, when there is one.
    ErroCadastro(const QString& texto, const QString& titulo, const QString& campo = {})
        : core::Erro(texto), titulo_(titulo), campo_(campo) {}
    QString titulo() const { return titulo_; }
    QString campo() const { return campo_; }

private:
    QString titulo_;
    QString campo_;
};

}  // namespace cadastros
