// One NF-e in memory: the root TNFe with its identification, parties and places, and every group it owns.
#include "nfe/modelo.h"

#include <cmath>

namespace nfe {

// Turns the version number and fuel code of a note into comparable or printable forms, and copies
// one note into another group by group. The version is stored as a double, so VersaoCentesimos
// rounds it to an integer first: 3.10 times 100 may miss 310 by a fraction, and lround brings it
// back to exactly 310. VersaoStr prints from that integer, so text and comparisons agree.
int TInfNFe::VersaoCentesimos() const { return static_cast<int>(std::lround(Versao() * 100)); }

// Division and remainder split the hundredths: 310 gives 3 and 10, hence 3.10, and 400 gives 4 and
// 0, where the padding to two digits makes 4.00.
QString TInfNFe::VersaoStr() const {
    const int c = VersaoCentesimos();
    return QStringLiteral("versao=\"%1.%2\"").arg(c / 100).arg(c % 100, 2, 10, QChar(u'0'));
}

QString TveicProd::CombDescricao() const {
    static const char* const kTextos[] = {"ALCOOL",
                                          "GASOLINA",
                                          "DIESEL",
                                          "GASOGENIO",
                                          "GAS METANO",
                                          "ELETRICO/FONTE INTERNA",
                                          "ELETRICO/FONTE EXTERNA",
                                          "GASOL/GAS NATURAL COMBUSTIVEL",
                                          "ALCOOL/GAS NATURAL COMBUSTIVEL",
                                          "DIESEL/GAS NATURAL COMBUSTIVEL",
                                          "VIDE/CAMPO/OBSERVACAO",
                                          "ALCOOL/GAS NATURAL VEICULAR",
                                          "GASOLINA/GAS NATURAL VEICULAR",
                                          "DIESEL/GAS NATURAL VEICULAR",
                                          "GAS NATURAL VEICULAR",
                                          "ALCOOL/GASOLINA",
                                          "GASOLINA/ALCOOL/GAS NATURAL",
                                          "GASOLINA/ELETRICO"};
    bool ok = false;
    const int n = tpComb.trimmed().toInt(&ok);
    // The bounds match the 18 entries of kTextos, which are reached with n - 1; a new text needs
    // the upper bound raised with it.
    if (!ok || n < 1 || n > 18)
        return tpComb;
    return QStringLiteral("%1 - %2").arg(n, 2, 10, QChar(u'0')).arg(QString::fromLatin1(kTextos[n - 1]));
}

// The copy names each member by hand, so a group added to TNFe must be added here too, or copies
// would silently lack it.
void TNFe::Assign(const TNFe& Source) {
    if (this == &Source)
        return;
    infNFe.Assign(Source.infNFe);
    Ide = Source.Ide;
    Emit = Source.Emit;
    Avulsa = Source.Avulsa;
    Dest = Source.Dest;
    Retirada = Source.Retirada;
    Entrega = Source.Entrega;
    Det = Source.Det;
    Total = Source.Total;
    Transp = Source.Transp;
    Cobr = Source.Cobr;
    pag = Source.pag;
    InfAdic = Source.InfAdic;
    exporta = Source.exporta;
    compra = Source.compra;
    cana = Source.cana;
    signature.Assign(Source.signature);
    procNFe.Assign(Source.procNFe);
    autXML = Source.autXML;
    infNFeSupl = Source.infNFeSupl;
    infRespTec = Source.infRespTec;
}

}  // namespace nfe
