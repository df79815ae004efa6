/*
 * Checks a typed CNPJ or CPF and returns the text to store, kept as typed or laid into its mask; a
 * failed check leaves by exception, so a returned text is empty or has passed its check.
 */
#include "cadastros/documento.h"

#include "cadastros/erro.h"
#include "core/documentos.h"
#include "core/cadastro.h"

namespace cadastros {

QString documentoFormatado(bool ehCnpj, const QString& documento, const QString& campo, QChar marcaCnpj) {
    const QString doc = documento.trimmed();
    if (doc.isEmpty())
        return {};
    if (ehCnpj) {
        if (!core::TestaCnpj(doc))
            throw ErroCadastro(QStringLiteral("CNPJ Inválido!"), QStringLiteral("Atenção"), campo);
        return doc.contains(marcaCnpj)
                   ? doc
                   : core::formatarMascara(core::caracteresCnpj(doc), QStringLiteral("99.999.999/9999-99"));
    }
    if (!core::validarCpf(doc))
        throw ErroCadastro(QStringLiteral("CPF Inválido!"), QStringLiteral("Atenção"), campo);
    if (doc.contains(QLatin1Char('-')))
        return doc;
    // The CPF mask brings its own separators, so dots or blanks typed without a hyphen are dropped
    // first.
    QString digitos;
    for (const QChar ch : doc)
        if (ch.isDigit())
            digitos += ch;
    return core::formatarMascara(digitos, QStringLiteral("999.999.999-99"));
}

}  // namespace cadastros
