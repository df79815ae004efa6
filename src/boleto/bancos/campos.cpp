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

QString codigoMovimento240Febraban(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaConcederDesconto: return QStringLiteral("07");
    case toRemessaCancelarDesconto: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtestoBaixa: return QStringLiteral("10");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("11");
    case toRemessaDispensarJuros: return QStringLiteral("13");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("31");
    default: return QStringLiteral("01");
    }
}

}  // namespace boleto
