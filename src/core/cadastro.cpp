// Shared rules of the registration screens.
#include "core/cadastro.h"

#include "core/codigos.h"
#include "core/documentos.h"
#include "core/erro.h"

#include <QStringList>

namespace core {

QString formatarMascara(const QString& texto, const QString& mascara) {
    QString fonte;
    for (const QChar c : texto)
        if (c.isLetterOrNumber())
            fonte += c;
    QString saida;
    saida.reserve(mascara.size());
    int i = 0;
    for (const QChar m : mascara) {
        if (m != QLatin1Char('9'))
            saida += m;
        else
            saida += i < fonte.size() ? fonte.at(i++) : QLatin1Char(' ');
    }
    return saida;
}

QString conferirCnpj(const QString& texto) {
    if (!TestaCnpj(texto))
        throw Erro(QStringLiteral("CNPJ Inválido!"));
    return texto.contains(QLatin1Char('/')) ? texto : formatarMascara(texto, QStringLiteral("99.999.999/9999-99"));
}

QString conferirCpf(const QString& texto) {
    if (!validarCpf(texto))
        throw Erro(QStringLiteral("CPF Inválido!"));
    return texto.contains(QLatin1Char('-')) ? texto : formatarMascara(texto, QStringLiteral("999.999.999-99"));
}

bool devolveCodigoCancelado(const QString& chave) {
    static const QStringList chaves = {QStringLiteral("000007"), QStringLiteral("000010"), QStringLiteral("000011"),
                                       QStringLiteral("000017"), QStringLiteral("000025"), QStringLiteral("000035"),
                                       QStringLiteral("000064")};
    return chaves.contains(chave);
}

bool devolverCodigoCancelado(db::Conexao& econexao2, const QString& chave, const QString& codigo) {
    if (!devolveCodigoCancelado(chave) || codigo.isEmpty())
        return false;
    return devolverCodigo(econexao2, chave, codigo);
}

}  // namespace core
