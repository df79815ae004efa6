// The state-registration (IE) check of each state, by the check-digit rule each state publishes.
#include "nfe/documentos.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace nfe {

namespace {

using Digitos = std::string_view;

// Checks a state registration number against the rule of its state. IEValida strips the
// separators, looks the state up in kRegras and calls its function, which tests length and, for
// some states, prefix, then works out the check digits from weighted sums and compares them with
// those in the number. The helpers index the text without testing its length, so a rule must
// settle the length before it sums. They also take each character as a decimal digit, which is why
// the letter P is dealt with before any sum.
int d(Digitos s, std::size_t i) { return s[i] - '0'; }

// Weights run from the leftmost digit, and their count decides how many digits enter the sum; the
// text must be at least that long.
int somar(Digitos s, std::initializer_list<int> pesos) {
    int soma = 0;
    std::size_t i = 0;
    for (int p : pesos)
        soma += d(s, i++) * p;
    return soma;
}

// Weights from `maior` down to 2 over the first maior - 1 digits.
int somarDecrescente(Digitos s, int maior) {
    int soma = 0;
    for (int p = maior, i = 0; p >= 2; --p, ++i)
        soma += d(s, static_cast<std::size_t>(i)) * p;
    return soma;
}

// Remainder 0 or 1 gives 0, else 11 - remainder.
int dvResto(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// 11 - remainder, with 10 and 11 giving 0.
int dvComplemento(int soma) {
    // Remainder 1 makes 10 and remainder 0 makes 11, so the digit is the same one dvResto gives: a
    // sum of 25 leaves 3 and gives 8 in both.
    const int v = 11 - soma % 11;
    return v >= 10 ? 0 : v;
}

// A dv of 10 or 11 matches no digit, so a rule that leaves one unreduced refuses the number.
bool confere(Digitos s, std::size_t pos, int dv) { return d(s, pos) == dv; }

bool noveDigitosComplemento(Digitos s) { return s.size() == 9 && confere(s, 8, dvComplemento(somarDecrescente(s, 9))); }

bool noveDigitosResto(Digitos s) { return s.size() == 9 && confere(s, 8, dvResto(somarDecrescente(s, 9))); }

// AC and DF: 13 digits, two check digits.
bool trezeDigitos(Digitos s) {
    if (s.size() != 13)
        return false;
    const int d1 = dvComplemento(somar(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The twelfth weight falls on the first check digit as typed; if that is wrong, the first
    // comparison fails anyway.
    const int d2 = dvComplemento(somar(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return confere(s, 11, d1) && confere(s, 12, d2);
}

bool AC(Digitos s) { return s.starts_with("01") && trezeDigitos(s); }

bool DF(Digitos s) { return (s.starts_with("07") || s.starts_with("08")) && trezeDigitos(s); }

bool AL(Digitos s) {
    if (s.size() != 9 || !s.starts_with("24") || Digitos("03578").find(s[2]) == Digitos::npos)
        return false;
    // Multiplying by 10 before the modulus gives 11 minus the remainder directly: a sum of 25
    // makes 250, which leaves 8.
    const int v = somarDecrescente(s, 9) * 10 % 11;
    return confere(s, 8, v == 10 ? 0 : v);
}

bool AP(Digitos s) {
    if (s.size() != 9 || !s.starts_with("03"))
        return false;
    const long numero = std::stol(std::string(s.substr(0, 8)));
    int p = 0, dd = 0;
    // The range of the first eight digits picks a constant added to the sum and the digit used
    // when the result is 11; above 3019022 both stay 0. For 03000001 the sum is 26, plus 5 is 31,
    // remainder 9, check digit 2.
    if (numero <= 3017000) {
        p = 5;
    } else if (numero <= 3019022) {
        p = 9;
        dd = 1;
    }
    int v = 11 - (p + somarDecrescente(s, 9)) % 11;
    if (v == 10)
        v = 0;
    else if (v == 11)
        v = dd;
    return confere(s, 8, v);
}

bool AM(Digitos s) {
    if (s.size() != 9)
        return false;
    const int soma = somarDecrescente(s, 9);
    // Differs from dvResto only when the first eight digits are all zero: the sum 0 gives 11,
    // which no digit matches.
    return confere(s, 8, soma < 11 ? 11 - soma : dvResto(soma));
}

// 8 digits (the first picks the modulus) or 9 (the second does); the last check digit is worked out first.
bool BA(Digitos s) {
    if (s.size() != 8 && s.size() != 9)
        return false;
    const std::size_t corpo = s.size() - 2;
    const char chave = s.size() == 8 ? s[0] : s[1];
    const bool modulo10 = Digitos("0123458").find(chave) != Digitos::npos;
    auto dv = [&](Digitos base, int maior) {
        int soma = 0;
        // maior is one more than the length of base, so the last digit weighs 2.
        for (std::size_t i = 0; i < base.size(); ++i)
            soma += d(base, i) * (maior - static_cast<int>(i));
        if (modulo10)
            return (10 - soma % 10) % 10;
        return dvResto(soma);
    };
    const int d2 = dv(s.substr(0, corpo), static_cast<int>(corpo) + 1);
    // The last check digit joins the body before the other is computed, though it stands after it
    // in the number. With body 100000, modulus 10: the sum 7 gives 3, then 1000003 sums to 14 and
    // gives 6, so the number is 10000063.
    const std::string comD2 = std::string(s.substr(0, corpo)) + static_cast<char>('0' + d2);
    const int d1 = dv(comD2, static_cast<int>(corpo) + 2);
    return confere(s, corpo, d1) && confere(s, corpo + 1, d2);
}

bool GO(Digitos s) {
    if (s.size() != 9)
        return false;
    const int prefixo = std::stoi(std::string(s.substr(0, 2)));
    if (prefixo != 10 && prefixo != 11 && prefixo != 15 && (prefixo < 20 || prefixo > 29))
        return false;
    // This one body accepts either digit and skips the sum.
    if (s.starts_with("11094402"))
        return s[8] == '0' || s[8] == '1';
    const int r = somarDecrescente(s, 9) % 11;
    const long numero = std::stol(std::string(s.substr(0, 8)));
    int v = 11 - r;
    if (r == 0)
        v = 0;
    else if (r == 1)
        v = numero >= 10103105 && numero <= 10119997 ? 1 : 0;
    return confere(s, 8, v);
}

bool MA(Digitos s) { return s.starts_with("12") && noveDigitosResto(s); }

// Shorter numbers are completed with zeros on the left up to 11 digits.
bool MT(Digitos s) {
    if (s.size() > 11)
        return false;
    // The padding lines the digits up with the fixed weights and puts the check digit at index 10.
    const std::string t = std::string(11 - s.size(), '0') + std::string(s);
    return confere(t, 10, dvResto(somar(t, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool MS(Digitos s) {
    if (s.size() != 9 || !(s.starts_with("28") || s.starts_with("50")))
        return false;
    const int r = somarDecrescente(s, 9) % 11;
    // Remainder 1 makes 10, which is over 9 and becomes 0.
    const int v = r == 0 || 11 - r > 9 ? 0 : 11 - r;
    return confere(s, 8, v);
}

// 13 digits: the first check digit over the number with a zero after the municipality code,
// weights 1 and 2 summing the digits of each product; the second by modulus 11.
bool MG(Digitos s) {
    if (s.size() != 13)
        return false;
    const std::string x = std::string(s.substr(0, 3)) + "0" + std::string(s.substr(3, 8));
    int soma = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int p = d(x, i) * (i % 2 == 0 ? 1 : 2);
        // The products reach at most 18, so tens plus units is the digit sum: 7 times 2 is 14 and
        // adds 5.
        soma += p / 10 + p % 10;
    }
    const int d1 = (10 - soma % 10) % 10;
    // This sum runs over the number as given, without the inserted zero, and includes the first
    // check digit.
    const int d2 = dvResto(somar(s, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return confere(s, 11, d1) && confere(s, 12, d2);
}

bool PA(Digitos s) { return s.starts_with("15") && noveDigitosResto(s); }

bool PR(Digitos s) {
    if (s.size() != 10)
        return false;
    return confere(s, 8, dvResto(somar(s, {3, 2, 7, 6, 5, 4, 3, 2}))) &&
           confere(s, 9, dvResto(somar(s, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

// 9 digits (e-Fisco) or the older 14-digit registration.
bool PE(Digitos s) {
    if (s.size() == 9)
        return confere(s, 7, dvResto(somarDecrescente(s, 8))) && confere(s, 8, dvResto(somarDecrescente(s, 9)));
    if (s.size() == 14) {
        int v = 11 - somar(s, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // 10 becomes 0 and 11 becomes 1, unlike dvResto, which gives 0 for both.
        if (v > 9)
            v -= 10;
        return confere(s, 13, v);
    }
    return false;
}

bool RJ(Digitos s) { return s.size() == 8 && confere(s, 7, dvResto(somar(s, {2, 7, 6, 5, 4, 3, 2}))); }

bool RN(Digitos s) {
    if (!s.starts_with("20") || (s.size() != 9 && s.size() != 10))
        return false;
    // The length sets the first weight, 9 or 10, so that the digit before the check digit weighs
    // 2.
    const int v = somarDecrescente(s, static_cast<int>(s.size())) * 10 % 11;
    return confere(s, s.size() - 1, v == 10 ? 0 : v);
}

bool RS(Digitos s) { return s.size() == 10 && confere(s, 9, dvComplemento(somar(s, {2, 9, 8, 7, 6, 5, 4, 3, 2}))); }

// 14 digits since 2000; the older 9-digit form weighs only digits 4 to 8.
bool RO(Digitos s) {
    int v = 0;
    if (s.size() == 9)
        v = 11 - somar(s.substr(3), {6, 5, 4, 3, 2}) % 11;
    else if (s.size() == 14)
        v = 11 - somar(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    else
        return false;
    // As in PE, 10 becomes 0 and 11 becomes 1.
    if (v >= 10)
        v -= 10;
    return confere(s, s.size() - 1, v);
}

bool RR(Digitos s) {
    // Modulus 9 leaves 0 to 8, used as the check digit without further reduction.
    return s.size() == 9 && s.starts_with("24") && confere(s, 8, somar(s, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

// 12 digits, or "P" and 12 digits for a rural producer (one check digit, the ninth).
bool SP(Digitos s) {
    const bool rural = s.starts_with('P');
    // Dropping the leading P gives both forms the same positions; a second P is refused before it
    // reaches a sum.
    const Digitos t = rural ? s.substr(1) : s;
    if (t.size() != 12 || t.find('P') != Digitos::npos)
        return false;
    // Remainder 10 becomes 0 through the second modulus.
    const bool d1 = confere(t, 8, somar(t, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10);
    if (rural)
        return d1;
    return d1 && confere(t, 11, somar(t, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10);
}

// 9 digits, or the older 11 whose third and fourth digits (the kind) stay out of the sum.
bool TO(Digitos s) {
    if (s.size() == 9)
        return noveDigitosResto(s);
    if (s.size() != 11)
        return false;
    const Digitos tipo = s.substr(2, 2);
    if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99")
        return false;
    // Two digits plus six make the eight that the weights 9 to 2 need.
    const std::string base = std::string(s.substr(0, 2)) + std::string(s.substr(4, 6));
    return confere(s, 10, dvResto(somarDecrescente(base, 9)));
}

bool CE(Digitos s) { return noveDigitosComplemento(s); }
bool ES(Digitos s) { return noveDigitosResto(s); }
bool PB(Digitos s) { return noveDigitosComplemento(s); }
bool PI(Digitos s) { return noveDigitosComplemento(s); }
bool SC(Digitos s) { return noveDigitosResto(s); }
bool SE(Digitos s) { return noveDigitosComplemento(s); }

struct Regra {
    const char* uf;
    bool (*valida)(Digitos);
};

// A state absent from this table makes IEValida return false.
constexpr Regra kRegras[] = {{"AC", AC}, {"AL", AL}, {"AP", AP}, {"AM", AM}, {"BA", BA}, {"CE", CE}, {"DF", DF},
                             {"ES", ES}, {"GO", GO}, {"MA", MA}, {"MT", MT}, {"MS", MS}, {"MG", MG}, {"PA", PA},
                             {"PB", PB}, {"PR", PR}, {"PE", PE}, {"PI", PI}, {"RJ", RJ}, {"RN", RN}, {"RS", RS},
                             {"RO", RO}, {"RR", RR}, {"SC", SC}, {"SP", SP}, {"SE", SE}, {"TO", TO}};

}  // namespace

bool IEValida(const QString& ie, const QString& uf) {
    std::string s;
    for (QChar c : ie) {
        if (c == u'.' || c == u'-' || c == u'/' || c == u' ')
            continue;
        if (c >= u'0' && c <= u'9')
            s += static_cast<char>(c.unicode());
        else if (c == u'P' || c == u'p')
            s += 'P';
        else
            return false;
    }
    // Empty text must stop here, since MT would pad it to eleven zeros, whose check digit 0
    // matches. A P outside SP would count as 32 in a sum.
    if (s.empty() || (s.find('P') != std::string::npos && uf != u"SP"))
        return false;
    for (const auto& r : kRegras)
        if (uf == QLatin1String(r.uf))
            return r.valida(s);
    return false;
}

}  // namespace nfe
