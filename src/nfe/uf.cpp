// The states of the federation: IBGE codes and abbreviations.
#include "nfe/uf.h"

namespace nfe {

namespace {

// Translation between numeric state codes and two-letter abbreviations runs as linear, exact-match
// scans of one constant table. The scan by code reports a miss as an empty text and the scan by
// abbreviation as 0, and both validity checks are built on those misses. Codes 90 and 91 and the
// text "EX" are handled outside the table.
struct Estado {
    int codigo;
    const char* sigla;
};

constexpr Estado kEstados[27] = {
    {12, "AC"}, {27, "AL"}, {16, "AP"}, {13, "AM"}, {29, "BA"}, {23, "CE"}, {53, "DF"}, {32, "ES"}, {52, "GO"},
    {21, "MA"}, {51, "MT"}, {50, "MS"}, {31, "MG"}, {15, "PA"}, {25, "PB"}, {41, "PR"}, {26, "PE"}, {22, "PI"},
    {33, "RJ"}, {24, "RN"}, {43, "RS"}, {11, "RO"}, {14, "RR"}, {42, "SC"}, {35, "SP"}, {28, "SE"}, {17, "TO"}};

}  // namespace

QString UFDoCodigoIBGE(int codigo) {
    for (const auto& e : kEstados)
        if (e.codigo == codigo)
            return QString::fromLatin1(e.sigla);
    return {};
}

bool CodigoUFValido(int codigo) { return codigo == 90 || codigo == 91 || !UFDoCodigoIBGE(codigo).isEmpty(); }

QString SiglaUFDoCodigo(int codigo) {
    // This does not reverse: 91 gives "DF", but CodigoUFDaSigla("DF") gives 53.
    if (codigo == 90 || codigo == 91)
        return QStringLiteral("DF");
    return UFDoCodigoIBGE(codigo);
}

bool UFValida(const QString& sigla) { return sigla == u"EX" || CodigoUFDaSigla(sigla) != 0; }

int CodigoUFDaSigla(const QString& sigla) {
    for (const auto& e : kEstados)
        if (sigla == QLatin1String(e.sigla))
            return e.codigo;
    return 0;
}

}  // namespace nfe
