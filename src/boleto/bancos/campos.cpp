#include "boleto/bancos/campos.h"

#include "boleto/erro.h"
#include "core/documentos.h"

namespace boleto {

QString digitosInscricao(const QString& cnpjcpf, const QString& campo) {
    const QString caracteres = core::caracteresCnpj(cnpjcpf);
    for (QChar c : caracteres)
        if (!c.isDigit())
            throw Erro(QStringLiteral("O campo \"%1\" do arquivo de remessa é numérico e não aceita o CNPJ com letras "
                                      "%2. Este banco ainda não recebe CNPJ alfanumérico neste arquivo.")
                           .arg(campo, cnpjcpf));
    return ApenasDigitos(cnpjcpf);
}

}  // namespace boleto
