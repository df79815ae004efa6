#include "core/documentos.h"

#include "core/erro.h"

#include <vector>

namespace core {

namespace {

bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool ehMaiuscula(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

QString semMarcas(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-'))
            r.append(c);
    return r;
}

// Modulo 11 with weights running down to 2 and starting again at 9.
int digitoModulo11(const std::vector<int>& valores, int pesoInicial) {
    int soma = 0;
    int peso = pesoInicial;
    for (int v : valores) {
        soma += v * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

QString CalculaDigEAN13(const QString& Cod) {
    if (Cod.size() < 12)
        throw ErroConversao(QStringLiteral("'%1' não tem os doze dígitos do código EAN-13.").arg(Cod));
    int total = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = Cod.at(i);
        if (!ehDigito(c))
            throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(c));
        total += (c.unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    return QString::number((10 - total % 10) % 10);
}

QString caracteresCnpj(const QString& cnpj) {
    QString r;
    for (QChar c : cnpj) {
        const QChar m = c.unicode() < 0x80 ? c.toUpper() : c;
        if (ehDigito(m) || ehMaiuscula(m))
            r.append(m);
    }
    return r;
}

bool TestaCnpj(const QString& xCNPJ) {
    // Twelve characters before the check digits: the weights are made for
    // twelve, and a shorter text (even "00") would otherwise pass.
    const QString t = semMarcas(xCNPJ);
    if (t.size() != 14 || !ehDigito(t.at(12)) || !ehDigito(t.at(13)))
        return false;
    // All zeros passes the check digits but is no CNPJ the Receita issues.
    if (t == QLatin1String("00000000000000"))
        return false;
    std::vector<int> valores;
    for (int i = 0; i < 12; ++i) {
        const QChar c = t.at(i);
        if (!ehDigito(c) && !ehMaiuscula(c))
            return false;
        valores.push_back(c.unicode() - 48);
    }
    const int d1 = digitoModulo11(valores, 5);
    valores.push_back(d1);
    const int d2 = digitoModulo11(valores, 6);
    return t.right(2) == QString::number(d1) + QString::number(d2);
}

bool validarCpf(const QString& cpf) {
    const QString t = semMarcas(cpf);
    if (t.size() != 11)
        return false;
    std::vector<int> valores;
    for (QChar c : t) {
        if (!ehDigito(c))
            return false;
        valores.push_back(c.unicode() - u'0');
    }
    // Eleven equal digits pass the check digits but are no CPF the Receita issues.
    if (t.count(t.at(0)) == t.size())
        return false;
    const int d1 = [&] {
        int soma = 0;
        for (int i = 0; i < 9; ++i)
            soma += valores[i] * (10 - i);
        return (soma * 10 % 11) % 10;
    }();
    const int d2 = [&] {
        int soma = 0;
        for (int i = 0; i < 10; ++i)
            soma += valores[i] * (11 - i);
        return (soma * 10 % 11) % 10;
    }();
    return valores[9] == d1 && valores[10] == d2;
}

bool ChecaEstado(const QString& Dado) {
    if (Dado.isEmpty())
        return true;
    static const QString estados = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRROEX");
    const qsizetype i = estados.indexOf(Dado.toUpper());
    return i >= 0 && i % 2 == 0;  // an odd 1-based position
}

}  // namespace core
