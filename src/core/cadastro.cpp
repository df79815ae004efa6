// Shared rules of the registration screens.
#include "core/cadastro.h"

#include "core/codigos.h"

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

RegistroAlterado::RegistroAlterado()
    : Erro(QStringLiteral("Este registro foi alterado ou excluído em outro terminal depois de aberto aqui.\n"
                          "As alterações não foram gravadas; o registro será recarregado.")) {}

}  // namespace core
