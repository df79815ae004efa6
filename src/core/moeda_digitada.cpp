// Money typed by a user, read under the process formats.
#include "core/formatos.h"
#include "moeda/moeda.h"

namespace core {

std::optional<Moeda> Moeda::deDigitado(QStringView texto) {
    std::optional<NumeroDigitado> n = separarNumeroDigitado(texto);
    if (!n)
        return std::nullopt;
    // a value mask of five to seven decimals shows zeros past the fourth;
    // they lose nothing, any other digit there would be lost and is refused
    while (n->fracao.size() > 4 && n->fracao.back() == u'0')
        n->fracao.chop(1);
    if (n->fracao.size() > 4)
        return std::nullopt;
    QString neutro = n->inteiro;
    if (!n->fracao.isEmpty())
        neutro += u'.' + n->fracao;
    if (n->negativo)
        neutro.prepend(u'-');
    return deTexto(neutro);
}

}  // namespace core
