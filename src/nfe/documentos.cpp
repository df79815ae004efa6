// The document checks of a note: CNPJ (alphanumeric too), CPF, GTIN and its GS1 prefix, state registration.
#include "nfe/documentos.h"

#include "core/documentos.h"
#include "nfe/textos.h"

namespace nfe {

namespace {

// Both ends belong to the range, so a single prefix has de equal to ate.
struct Faixa {
    int de, ate;
};

// The GS1 prefixes the authorisation service accepts.
constexpr Faixa kPrefixosGS1[] = {
    {0, 19},    {20, 29},   {30, 39},   {40, 49},   {50, 59},   {60, 139},  {200, 299}, {300, 379}, {380, 380},
    {383, 383}, {385, 385}, {387, 387}, {389, 389}, {400, 440}, {450, 459}, {490, 499}, {460, 469}, {470, 470},
    {471, 471}, {474, 474}, {475, 475}, {476, 476}, {477, 477}, {478, 478}, {479, 479}, {480, 480}, {481, 481},
    {482, 482}, {483, 483}, {484, 484}, {485, 485}, {486, 486}, {487, 487}, {488, 488}, {489, 489}, {500, 509},
    {520, 521}, {528, 528}, {529, 529}, {530, 530}, {531, 531}, {535, 535}, {539, 539}, {540, 549}, {560, 560},
    {569, 569}, {570, 579}, {590, 590}, {594, 594}, {599, 599}, {600, 601}, {603, 603}, {604, 604}, {608, 608},
    {609, 609}, {611, 611}, {613, 613}, {615, 615}, {616, 616}, {618, 618}, {619, 619}, {620, 620}, {621, 621},
    {622, 622}, {623, 623}, {624, 624}, {625, 625}, {626, 626}, {627, 627}, {628, 628}, {629, 629}, {640, 649},
    {690, 699}, {700, 709}, {729, 729}, {730, 739}, {740, 740}, {741, 741}, {742, 742}, {743, 743}, {744, 744},
    {745, 745}, {746, 746}, {750, 750}, {754, 755}, {759, 759}, {760, 769}, {770, 771}, {773, 773}, {775, 775},
    {777, 777}, {778, 779}, {780, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 839}, {840, 849}, {850, 850},
    {858, 858}, {859, 859}, {860, 860}, {865, 865}, {867, 867}, {868, 869}, {870, 879}, {880, 880}, {884, 884},
    {885, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 899}, {900, 919}, {930, 939}, {940, 949},
    {950, 950}, {951, 951}, {955, 955}, {958, 958}, {960, 969}, {977, 977}, {978, 979}, {980, 980}, {981, 984},
    {990, 999}};
// Stops the build when an edit drops or adds a range by accident; a deliberate change to the table
// must change this count too.
static_assert(std::size(kPrefixosGS1) == 127);

// Letters are kept, so that GTINValido can refuse them instead of checking a shortened number.
QString digitosGTIN(const QString& gtin) {
    QString t = gtin;
    t.remove(u'.').remove(u'/').remove(u'-');
    return Aparar(t.toUpper());
}

}  // namespace

// Weights alternate 3 and 1 from the right, so the last digit of the body weighs 3 at any length.
// "1234567" sums to 60; 10 - 0 gives 10, which the outer remainder turns into 0. The body must
// hold digits only.
int DigitoVerificadorGS1(QStringView corpo) {
    int soma = 0;
    int peso = 3;
    for (qsizetype i = corpo.size() - 1; i >= 0; --i) {
        soma += (corpo[i].unicode() - u'0') * peso;
        peso = 4 - peso;
    }
    return (10 - soma % 10) % 10;
}

bool CNPJValido(const QString& cnpj) { return core::TestaCnpj(cnpj); }

bool CPFValido(const QString& cpf) { return core::validarCpf(cpf); }

bool CNPJouCPFValido(const QString& documento) {
    return core::caracteresCnpj(documento).size() > 11 ? CNPJValido(documento) : CPFValido(documento);
}

bool GTINValido(const QString& gtin) {
    const QString t = digitosGTIN(gtin);
    // This comes first because the check digit routine subtracts '0' from each character untested,
    // and back() needs a text that is not empty.
    if (!TextoNumerico(t) || !(t.size() == 8 || t.size() == 12 || t.size() == 13 || t.size() == 14))
        return false;
    return DigitoVerificadorGS1(QStringView(t).left(t.size() - 1)) == t.back().unicode() - u'0';
}

bool PrefixoGTINValido(const QString& gtin) {
    if (!GTINValido(gtin))
        return false;
    // Padding to 14 brings the four lengths to one layout. A GTIN-13 gets one zero and its prefix
    // sits at 1 to 3. "12345670" becomes "00000012345670", whose six leading zeros move the prefix
    // to 6, giving 123.
    const QString t = digitosGTIN(gtin).rightJustified(14, u'0');
    const int prefixo = (t.left(6) != u"000000" ? t.mid(1, 3) : t.mid(6, 3)).toInt();
    // The first range of the table starts at 0 and would accept this prefix, so it is refused
    // before the search.
    if (prefixo == 0)
        return false;
    for (const auto& f : kPrefixosGS1)
        if (prefixo >= f.de && prefixo <= f.ate)
            return true;
    return false;
}

}  // namespace nfe
