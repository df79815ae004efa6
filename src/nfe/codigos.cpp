// Format checks of the codes a note carries: month, country, service list, referenced model, municipality, SUFRAMA.
#include "nfe/codigos.h"

#include "nfe/textos.h"
#include "nfe/uf.h"

#include <algorithm>
#include <array>

namespace nfe {

namespace {

// Codes are kept as plain numbers, so 132 is the text "0132"; writing the zero here would make the
// literal octal. The order is not ascending (906 follows 2291), so the list must be scanned from
// end to end, not searched by halves.
constexpr std::array kPaises = {132, 7560, 175, 230, 370, 400, 418, 434, 477, 531, 590, 639, 647, 655, 698, 728, 736, 779, 809, 817, 833, 850, 876, 884, 2291, 906, 973, 981, 1015, 1058, 1082, 1112, 310, 1155, 1198, 1279, 1457, 1414, 1490, 1511, 1546, 1376, 1538, 7889, 1589, 1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775, 8885, 1830, 1872, 1902, 1937, 1961, 1988, 1953, 1996, 2321, 7838, 2356, 2402, 6874, 2445, 2399, 2437, 2470, 2461, 2453, 2496, 2518, 2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050, 3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450, 3514, 3557, 3573, 3611, 3654, 3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111, 4200, 4235, 4260, 4278, 4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 3595, 4723, 4740, 4766, 4774, 4855, 4880, 4936, 930, 4995, 4901, 5053, 4944, 4952, 4979, 4985, 5010, 5070, 5088, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 5665, 5738, 5754, 5800, 5452, 5762, 5860, 5894, 5932, 5991, 6033, 6114, 6076, 6238, 6254, 6289, 6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777, 6904, 6912, 6971, 7102, 7153, 6955, 7005, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7544, 7595, 7641, 7676, 7706, 7722, 7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273, 8281, 8311, 8338, 8451, 8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653};

// The last two digits are the part after the point: 101 is 1.01. Numbers left out of the list,
// such as 301 or 714, are refused.
constexpr std::array kListaServico = {101, 102, 103, 104, 105, 106, 107, 108, 201, 302, 303, 304, 305, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 423, 501, 502, 503, 504, 505, 506, 507, 508, 509, 601, 602, 603, 604, 605, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713, 716, 717, 718, 719, 720, 721, 722, 801, 802, 901, 902, 903, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1101, 1102, 1103, 1104, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1302, 1303, 1304, 1305, 1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1601, 1701, 1702, 1703, 1704, 1705, 1706, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719, 1720, 1721, 1722, 1723, 1724, 1801, 1901, 2001, 2002, 2003, 2101, 2201, 2301, 2401, 2501, 2502, 2503, 2504, 2601, 2701, 2801, 2901, 3001, 3101, 3201, 3301, 3401, 3501, 3601, 3701, 3801, 3901, 4001};

// Municipalities created after the check digit rule; they are accepted as they are.
constexpr std::array kMunicipiosSemDigito = {2201919, 2202251, 2201988, 2611533, 3117836,
                                             3152131, 4305871, 5203939, 5203962};

// There is no check here: the caller must have made sure that the character is a digit and that
// the index exists.
int digito(const QString& s, int i) { return s[i].unicode() - u'0'; }

}  // namespace

bool ValidarAAMM(const QString& aamm) {
    if (aamm.size() != 4 || !TextoNumerico(aamm))
        return false;
    // The text is known to be numeric by now. "2400" gives 0 and "2413" gives 13, both refused;
    // the first two digits are free.
    const int mes = aamm.right(2).toInt();
    return mes >= 1 && mes <= 12;
}

int ValidarCodigoPais(int codigo) {
    const QString c = NumeroComZeros(codigo, 4);
    if (!TextoNumerico(c))
        return -1;
    // The list comes before the arithmetic because some listed codes do not satisfy it: 1504 sums
    // to 19, which asks for a check digit of 3, yet it returns 1.
    if (std::ranges::find(kPaises, c.toInt()) != kPaises.end())
        return 1;
    const int r = (digito(c, 0) * 4 + digito(c, 1) * 3 + digito(c, 2) * 2) % 11;
    const int dv = digito(c, 3);
    // With a remainder of 0 or 1 the subtraction below would give 11 or 10, which no digit equals,
    // so the check digit is 0 instead. For 1007 the remainder is 4 and 11 - 4 = 7, so it returns
    // 0; 1008 returns -1.
    if (r <= 1 && dv == 0)
        return 0;
    return dv == 11 - r ? 0 : -1;
}

bool ValidarCodigoListaServico(int item) { return std::ranges::find(kListaServico, item) != kListaServico.end(); }

bool ValidarModeloNFRef(int modelo, double versao) {
    // The small margin lets a 4.0 that came out of a calculation slightly low still count as 4.00.
    if (versao >= 4.0 - 1e-9)
        return modelo == 1 || modelo == 2;
    return modelo == 1;
}

bool ValidarCodigoMunicipio(int codigo) {
    // This code has to be let through first: its digits sum to 54, which asks for a final 6, so
    // the check below would refuse it.
    if (codigo == 9999999)
        return true;
    const QString c = QString::number(codigo);
    // A code sharing its first six digits with an exception is settled by the exception list
    // alone. 2201911 satisfies the arithmetic but is refused, because the listed code with those
    // six digits is 2201919.
    const bool vizinhoDeExcecao = std::ranges::any_of(
        kMunicipiosSemDigito, [&](int e) { return c.size() >= 6 && QString::number(e).left(6) == c.left(6); });
    if (vizinhoDeExcecao)
        return std::ranges::find(kMunicipiosSemDigito, codigo) != kMunicipiosSemDigito.end();
    if (c.size() != 7 || !TextoNumerico(c) || !CodigoUFValido(c.left(2).toInt()) || c.mid(2, 4) == u"0000")
        return false;
    int soma = 0;
    // Every second digit is doubled and the digits of the product are added. For 3550308 this
    // gives 3 + 1 + 5 + 0 + 3 + 0 = 12, and 10 - 2 = 8 is the last digit.
    for (int i = 0; i < 6; ++i) {
        const int p = digito(c, i) * (i % 2 == 0 ? 1 : 2);
        soma += p / 10 + p % 10;
    }
    const int d = soma % 10;
    return digito(c, 6) == (d == 0 ? 0 : 10 - d);
}

bool ISUFValida(const QString& isuf) {
    QString d;
    // Points, dashes and spaces are dropped, so the length test below counts digits only.
    for (QChar c : isuf)
        if (c >= u'0' && c <= u'9')
            d += c;
    if (d.size() < 9)
        return false;
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += digito(d, i) * (9 - i);
    int dv = 11 - soma % 11;
    if (dv > 9)
        dv = 0;
    return dv == digito(d, 8);
}

}  // namespace nfe
