#include "boleto/bancos/campos.h"

#include <cmath>

#include "boleto/erro.h"
#include "core/documentos.h"
#include "core/texto.h"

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

QString campoN(const QString& v, int largura, const QString& campo) {
    if (v.size() <= largura)
        return CompletarEsquerda(v, largura, u'0');
    if (campo.isEmpty())
        throw Erro(QStringLiteral("O valor \"%1\" não cabe no campo numérico de %2 posições do arquivo de remessa.")
                       .arg(v)
                       .arg(largura));
    throw Erro(QStringLiteral("O campo \"%1\" do arquivo de remessa tem %2 posições e não comporta \"%3\".")
                   .arg(campo)
                   .arg(largura)
                   .arg(v));
}

void anexar(QStringList& remessa, const QString& texto) {
    remessa.append(core::maiusculas(texto).split(QStringLiteral("\r\n")));
}

long long multaEmCentavos(const TDUVoTitulo& t) {
    if (t.MultaValorFixo)
        return Dinheiro::de(t.PercentualMulta).centavos();
    return static_cast<long long>(
        std::nearbyint(t.PercentualMulta * static_cast<double>(t.ValorDocumento().centavos()) / 100.0));
}

long long multaEmPercentual(const TDUVoTitulo& t, int casas, int largura) {
    double percentual = t.PercentualMulta;
    if (t.MultaValorFixo) {
        if (t.ValorDocumento().dm <= 0)
            throw Erro(
                QStringLiteral("A multa de valor fixo não pode ser convertida em percentual: o título não "
                               "tem valor."));
        percentual = t.PercentualMulta / t.ValorDocumento().real() * 100.0;
    }
    const long long n = static_cast<long long>(std::nearbyint(percentual * std::pow(10.0, casas)));
    if (QString::number(n).size() > largura)
        throw Erro(QStringLiteral("A multa de %1% não cabe no campo de percentual de multa do arquivo de remessa.")
                       .arg(QString::number(percentual, 'f', casas)));
    return n;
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
