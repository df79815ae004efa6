/*
 * Produces Caixa's slip fields and its CNAB 400 and 240 remittance records. Our number starts with
 * a two-digit modality, taken from the carteira and from who issues the slip, followed by fifteen
 * positions; an unknown carteira is refused by exception. The 400 records are numbered from the
 * size of the remittance, so header, titles and trailer are appended in that order. The 240
 * records use two members instead: the header clears fQtRegLote and fValorTotalDocs, each finished
 * title adds to them, and the trailer writes them out and clears them again.
 */
#include "boleto/bancos/caixa.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"
#include "boleto/erro.h"

#include <cmath>

namespace boleto {

namespace {

// Marked noreturn because CodigoModalidade ends with this call and has no return after it; the
// attribute tells the compiler that the end of that function is not reached.
[[noreturn]] void carteiraInvalida() {
    throw Erro(QStringLiteral("Carteira Inválida.\r\nUtilize \"RG\" ou \"SR\""));
}

// Every value other than tceCedente counts as issued by the bank. This reads the title's
// CarteiraEnvio, while the issue codes in the files come from the issuer's ResponEmissao, so the
// two settings have to be kept in agreement by whoever fills them in.
bool bancoEmite(const TDUVoTitulo& t) { return t.CarteiraEnvio != tceCedente; }

// Drops leading characters, not trailing ones: the agency is held in five positions, and "01234"
// becomes the "1234" that the box and the CNAB 400 records carry.
QString ultimos(const QString& s, int n) { return s.size() <= n ? s : s.right(n); }

// This numbering is Caixa's own for CNAB 400: granting a rebate is "03" here and "04" in
// Bradesco's table. A kind without a case goes out as "01". The CNAB 240 segments do not use this
// table but TipoOcorrenciaToCodRemessa.
QString ocorrencia400(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("03");
    case toRemessaCancelarAbatimento: return QStringLiteral("04");
    case toRemessaAlterarVencimento: return QStringLiteral("05");
    case toRemessaAlterarUsoEmpresa: return QStringLiteral("06");
    case toRemessaAlterarPrazoProtesto: return QStringLiteral("07");
    case toRemessaAlterarPrazoDevolucao: return QStringLiteral("08");
    case toRemessaAlterarOutrosDados: return QStringLiteral("09");
    case toRemessaAlterarDadosEmissaoBloqueto: return QStringLiteral("10");
    case toRemessaAlterarProtestoDevolucao: return QStringLiteral("11");
    case toRemessaAlterarDevolucaoProtesto: return QStringLiteral("12");
    default: return QStringLiteral("01");
    }
}

// Compared exactly, with neither trimming nor case folding, so "dm" or "DM " falls through to
// "00".
QString especie400(const QString& especie) {
    static const char* const pares[][2] = {{"DM", "01"}, {"NP", "02"}, {"DS", "03"},
                                           {"NS", "05"}, {"LC", "06"}, {"OU", "09"}};
    for (const auto& p : pares)
        if (especie == QLatin1String(p[0]))
            return QLatin1String(p[1]);
    return QStringLiteral("00");
}

// An issuer of another kind has no code; the field keeps its width.
QString inscricaoCedente(TDUVoPessoa p) {
    return p == pFisica ? QStringLiteral("01") : p == pJuridica ? QStringLiteral("02") : QStringLiteral("  ");
}
// Covers only two of the issue kinds; the others leave two blanks at positions 28-29. emissao240
// has codes for more of them.
QString emissao(TDUVoResponEmissao r) {
    return r == tbCliEmite ? QStringLiteral("20") : r == tbBancoEmite ? QStringLiteral("11") : QStringLiteral("  ");
}
QString ddmmaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyy")); }

}  // namespace

// The agency has five positions here, and the methods that need four cut it with ultimos. Our
// number's 15 positions exclude the modality, so with it the full number has 17.
// LayoutVersaoArquivo and LayoutVersaoLote are written to the headers in three positions, as 050
// and 030, and the value 50 also decides how segment Q fills position 210.
TDUVoCaixaEconomica::TDUVoCaixaEconomica(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 104;
    fDigito = 0;
    fNome = QStringLiteral("Caixa Economica Federal");
    fTamanhoAgencia = 5;
    TamanhoMaximoNossoNum = 15;
    fTamanhoCarteira = 2;
    LayoutVersaoArquivo = 50;
    LayoutVersaoLote = 30;
    OrientacoesBanco = {QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
                        QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
                        QStringLiteral("Ouvidoria: 0800 725 7474     caixa.gov.br")};
}

QString TDUVoCaixaEconomica::LocalPagamento() const {
    return QStringLiteral("Preferencialmente nas Casas Lotéricas até o valor limite");
}

// Weights 2 to 9 from the right; a remainder of 10 gives 0.
QString TDUVoCaixaEconomica::modulo11(const QString& documento) {
    // CalculoPadrao clears what the previous calculation left in the shared Modulo, so it must
    // precede the two multipliers. The digit is ModuloFinal itself, not DigitoFinal as in
    // Bradesco's calculation.
    Modulo.CalculoPadrao();
    Modulo.MultiplicadorInicial = 9;
    Modulo.MultiplicadorFinal = 2;
    Modulo.Documento = documento;
    Modulo.Calcular();
    return Modulo.ModuloFinal >= 10 ? QStringLiteral("0") : QString::number(Modulo.ModuloFinal);
}

QString TDUVoCaixaEconomica::PrefixoNossoNumero(const TDUVoTitulo& t) const {
    return QString::number(CodigoModalidade(t.Carteira(), t));
}

// The first digit follows the carteira, 1 for RG and 2 for SR, and the second follows the issuer,
// 1 for the bank and 4 for the client. CalcularDigitoVerificador builds the same two digits by
// itself, so a new carteira has to be added in both places.
int TDUVoCaixaEconomica::CodigoModalidade(const QString& carteira, const TDUVoTitulo& t) const {
    if (carteira == QLatin1String("RG"))
        return bancoEmite(t) ? 11 : 14;
    if (carteira == QLatin1String("SR"))
        return bancoEmite(t) ? 21 : 24;
    carteiraInvalida();
}

// Seventeen characters: modality and our number with zeros in front. RG issued by the client with
// number 123 gives "14000000000000123". Other methods cut this text by fixed offsets, with the
// modality at 0-1 and the number from 2 on.
QString TDUVoCaixaEconomica::NossoNumeroCompleto(const TDUVoTitulo& t) const {
    return PrefixoNossoNumero(t) + CompletarEsquerda(t.NossoNumero(), 15, u'0');
}

// The digit covers the modality as well as the number, so the same number has a different input
// under RG and SR, or when the issuer changes. Only the digits of our number enter the
// calculation.
QString TDUVoCaixaEconomica::CalcularDigitoVerificador(const TDUVoTitulo& t) {
    QString doc;
    if (t.Carteira() == QLatin1String("RG"))
        doc = QStringLiteral("1");
    else if (t.Carteira() == QLatin1String("SR"))
        doc = QStringLiteral("2");
    else
        carteiraInvalida();
    doc += bancoEmite(t) ? u'1' : u'4';
    doc += CompletarEsquerda(ApenasDigitos(t.NossoNumero()), 15, u'0');
    return modulo11(doc);
}

namespace {

// The issuer code as the slip carries it: six positions, zeros in front. The barcode, the box and both
// remittance files have six positions for it, so a longer code is refused rather than printed in the box
// with one number and in the bars with another.
QString codigoCedente6(const TDUVoCedente& c) {
    // The length is counted in characters as stored, so punctuation or leading zeros in the code
    // count towards the six.
    if (c.CodigoCedente.size() > 6)
        throw Erro(QStringLiteral("O código do cedente \"%1\" tem mais de 6 posições: o boleto da Caixa leva o "
                                  "código do beneficiário em 6 posições, no código de barras e nos arquivos de "
                                  "remessa. Verifique o código do cedente.")
                       .arg(c.CodigoCedente));
    return CompletarEsquerda(c.CodigoCedente, 6, u'0');
}

}  // namespace

// Zeros in front add nothing to a weighted sum, so padding the code to six positions does not
// alter the digit.
QString TDUVoCaixaEconomica::CalcularDVCedente(const TDUVoTitulo& t) {
    return modulo11(codigoCedente6(t.DUVoBoleto()->Cedente));
}

QString TDUVoCaixaEconomica::MontarCampoNossoNumero(const TDUVoTitulo& t) {
    return NossoNumeroCompleto(t) + u'-' + CalcularDigitoVerificador(t);
}

QString TDUVoCaixaEconomica::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    // The code is printed as stored, without padding. A code longer than six characters does not
    // reach the box, because CalcularDVCedente goes through codigoCedente6, which throws.
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    // the code and digit the barcode carries
    return ultimos(c.Agencia(), 4) + u'/' + c.CodigoCedente + u'-' + CalcularDVCedente(t);
}

QString TDUVoCaixaEconomica::MontarCodigoBarras(const TDUVoTitulo& t) {
    const QString n = NossoNumeroCompleto(t);
    // Weaves the 17 characters of the full number into the free field: 6 of issuer code, its
    // digit, then 3 + 1 + 3 + 1 + 9 from the number make 24. The two modality digits are placed
    // between the groups: "14" followed by 123456789012345 is laid out as 123, 1, 456, 4,
    // 789012345.
    QString livre = codigoCedente6(boleto().Cedente) + CalcularDVCedente(t) + n.mid(2, 3) +
                    n.mid(0, 1) + n.mid(5, 3) + n.mid(1, 1) + n.mid(8, 9);
    // The 25th position is a digit over the 24 before it, so it can be added only when they are
    // complete. It is separate from the digit that montarCodigoComDV deals with.
    livre += modulo11(livre);
    return montarCodigoComDV(t, livre);
}

void TDUVoCaixaEconomica::GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    Registro r;
    // The first literal fills positions 1 to 11 in one piece. The remittance number has five
    // positions, 390 to 394, and the fixed 000001 requires this to be the first record of the
    // file.
    r.em(1, QStringLiteral("01REMESSA01"))
        .em(12, campoA(QStringLiteral("COBRANCA"), 15))
        .em(27, campoN(ultimos(c.Agencia(), 4), 4, QStringLiteral("Agência")))
        .em(31, campoN(c.CodigoCedente, 6, QStringLiteral("Código do cedente")))
        .em(37, Espacos(10))
        .em(47, campoA(nome(c.Nome), 30))
        .em(77, QStringLiteral("104"))
        .em(80, campoA(QStringLiteral("C ECON FEDERAL"), 15))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, Espacos(289))
        .em(390, InteiroZeros(numeroRemessa, 5))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

void TDUVoCaixaEconomica::GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) {
    // The layout writes the instructions into the title itself, as the bank's file expects.
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    const TDUVoCedente& c = boleto().Cedente;
    // Asked for first, so a title with an unknown carteira is refused before its instructions are
    // changed or anything is appended.
    const QString prefixo = PrefixoNossoNumero(t);
    // For modality 11, RG issued by the bank, our number is sent as zeros whatever the title
    // holds. The other three modalities, 21 among them, send the real number. Twenty zeros are
    // enough for the mid(2, 15) further down.
    const QString k = CodigoModalidade(t.Carteira(), t) == 11 ? zeros(20) : NossoNumeroCompleto(t);
    const QString dataJuros =
        (t.ValorMoraJuros.dm > 0 && t.DataMoraJuros.isValid()) ? ddmmaa(t.DataMoraJuros) : zeros(6);
    // A fine without its own date takes the interest date, and without that the day after the due date:
    // a fine is never sent with a zero date.
    QString dataMulta = zeros(6);
    if (t.PercentualMulta > 0)
        dataMulta = t.DataMulta.isValid() ? ddmmaa(t.DataMulta)
                    : dataJuros != zeros(6) ? dataJuros
                                            : ddmmaa(dataDaMulta(QDate(), t.Vencimento()));
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento();
    // Overwrites whatever instructions the title had: "01" with a protest date after the due date,
    // "02" without, and "00" for the second. The change outlasts this call, so code that reads the
    // title afterwards sees these values.
    t.Instrucao1 = protesto ? QStringLiteral("01") : QStringLiteral("02");
    t.Instrucao2 = QStringLiteral("00");
    QString dataDesconto = zeros(6), codigoDesconto = QStringLiteral("0");
    // A discount without a usable date, meaning none or one up to 1 January 2000, is sent with
    // 777777 in place of the date. Without a discount both fields stay zeros.
    if (t.ValorDesconto.dm > 0) {
        dataDesconto = (!t.DataDesconto.isValid() || t.DataDesconto <= QDate(2000, 1, 1)) ? QStringLiteral("777777")
                                                                                          : ddmmaa(t.DataDesconto);
        const int kind = static_cast<int>(t.TipoDesconto);
        // The enumerator's numeric value is written as the code while it lies between 1 and 6, and
        // any other value becomes "1". The order of the enumerators is therefore part of the file
        // format.
        codigoDesconto = (kind >= 1 && kind <= 6) ? QString::number(kind) : QStringLiteral("1");
    }
    // "99" stands when neither date applies. Protest comes before write-off: due on the 10th,
    // protest on the 15th and write-off on the 30th gives "05", and the write-off is not sent.
    QString diasCampo = QStringLiteral("99");
    if (protesto)
        diasCampo = campoDias(diasEntre(t.Vencimento(), t.DataProtesto()), 2, QStringLiteral("Dias de protesto"));
    else if (t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento())
        diasCampo = campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 2, QStringLiteral("Dias para baixa"));

    // These values are prepared outside the chain because the message record repeats them; both
    // records have to identify the same issuer and title.
    const QString tipoInscricao = inscricaoCedente(c.TipoInscricao);
    const QString inscricao = campoN(digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente")), 14);
    const QString agencia = ultimos(ApenasDigitos(c.Agencia()), 4);
    const QString codigo = campoN(ApenasDigitos(c.CodigoCedente), 6, QStringLiteral("Código do cedente"));
    const QString modalidade = CompletarDireita(prefixo.left(2), 2, u'0');
    // Skips the modality, which goes out separately at position 57, and keeps the fifteen
    // positions of the number.
    const QString nosso = campoN(k.mid(2, 15), 15, QStringLiteral("Nosso número"));
    const QString ocorrencia = ocorrencia400(t.OcorrenciaOriginal.Tipo);
    const QString endereco = SemBrancosNasPontas(t.Sacado.Logradouro) + QStringLiteral(", ") +
                             SemBrancosNasPontas(t.Sacado.Numero) + u' ' + SemBrancosNasPontas(t.Sacado.Complemento);
    const long long multa = t.PercentualMulta > 0 ? multaEmCentavos(t) : 0;
    // Read before the append: with only the header present the title is record 2 and its messages
    // are record 3.
    const int linhas = static_cast<int>(remessa.size());

    Registro r;
    // The record type depends on the agreement: "7" when it has more than six characters after
    // trimming, otherwise "1". The client's reference at 32 keeps only its digits and is aligned
    // to the right with blanks, unlike the CNAB 240 segments, which write it as text. The fine at
    // 358 is an amount, so it follows multaEmCentavos rather than the percentage.
    r.em(1, SemBrancosNasPontas(c.Convenio).size() > 6 ? QStringLiteral("7") : QStringLiteral("1"))
        .em(2, tipoInscricao)
        .em(4, inscricao)
        .em(18, campoN(agencia, 4, QStringLiteral("Agência")))
        .em(22, codigo)
        .em(28, emissao(c.ResponEmissao))
        .em(30, QStringLiteral("00"))
        .em(32, CompletarEsquerda(ApenasDigitos(t.SeuNumero), 25, u' '))
        .em(57, modalidade)
        .em(59, nosso)
        .em(74, Espacos(3))
        .em(77, QStringLiteral(" "))
        .em(78, dataJuros)
        .em(84, codigoDesconto)
        .em(85, Espacos(22))
        .em(107, QStringLiteral("01"))
        .em(109, ocorrencia)
        .em(111, campoA(t.NumeroDocumento, 10))
        .em(121, ddmmaa(t.Vencimento()))
        .em(127, centavos(t.ValorDocumento(), 13))
        .em(140, QStringLiteral("104"))
        .em(143, zeros(5))
        .em(148, especie400(t.EspecieDoc))
        .em(150, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(151, ddmmaa(t.DataDocumento))
        .em(157, t.Instrucao1)
        .em(159, t.Instrucao2)
        .em(161, centavos(t.ValorMoraJuros, 13))
        .em(174, dataDesconto)
        .em(180, centavos(t.ValorDesconto, 13))
        .em(193, centavos(t.ValorIOF, 13))
        .em(206, centavos(t.ValorAbatimento, 13))
        .em(219, t.Sacado.Pessoa == pFisica ? QStringLiteral("01") : QStringLiteral("02"))
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(275, campoA(endereco, 40))
        .em(315, campoA(t.Sacado.Bairro, 12))
        .em(327, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP")))
        .em(335, campoA(SemBrancosNasPontas(t.Sacado.Cidade), 15))
        .em(350, campoA(t.Sacado.UF, 2))
        .em(352, dataMulta)
        .em(358, InteiroZeros(multa, 10))
        .em(368, campoA(nome(t.Sacado.NomeSacado), 22))
        .em(390, QStringLiteral("00"))
        .em(392, diasCampo)
        .em(394, QStringLiteral("1"))
        .em(395, InteiroZeros(linhas + 1, 6));
    QString texto = r.fechar(400);

    // No message goes into the title record itself, so a single one is enough to need this second
    // record. Six lines of 40 make the 240 positions from 143 to 382; lines not present are filled
    // from an empty string, and a seventh is not written.
    if (!t.Mensagem.isEmpty()) {
        QString mensagens;
        for (int i = 0; i < 6; ++i)
            mensagens += campoA(t.Mensagem.value(i), 40);
        Registro m;
        m.em(1, QStringLiteral("2"))
            .em(2, tipoInscricao)
            .em(4, inscricao)
            .em(18, campoN(agencia, 4, QStringLiteral("Agência")))
            .em(22, codigo)
            .em(28, Espacos(4))
            .em(32, Espacos(25))
            .em(57, modalidade)
            .em(59, nosso)
            .em(74, Espacos(33))
            .em(107, QStringLiteral("01"))
            .em(109, ocorrencia)
            .em(111, Espacos(29))
            .em(140, QStringLiteral("104"))
            .em(143, mensagens)
            .em(383, Espacos(12))
            .em(395, InteiroZeros(linhas + 2, 6));
        texto += QStringLiteral("\r\n") + m.fechar(400);
    }
    // Both records are added in one step at the end, so an exception while building either of them
    // leaves the remittance without half a title.
    anexar(remessa, texto);
}

void TDUVoCaixaEconomica::GerarRegistroTrailler400(Remessa& remessa) {
    // Has to follow the last title, because the number of lines is read before the trailer joins
    // them.
    anexar(remessa, traillerArquivo400(remessa.size()));
}

}  // namespace boleto

namespace boleto {

namespace {

// Unlike especie400 this ignores case, has many more kinds and answers "99" for an unknown one.
// Codes stand beside their kinds, so the order of the table carries no meaning.
QString especie240(const QString& especie) {
    static const char* const pares[][2] = {
        {"CH", "01"},  {"DM", "02"},  {"DMI", "03"}, {"DS", "04"}, {"DSI", "05"}, {"DR", "06"}, {"LC", "07"},
        {"NCC", "08"}, {"NCE", "09"}, {"NCI", "10"}, {"NCR", "11"}, {"NP", "12"},  {"NPR", "13"}, {"TM", "14"},
        {"TS", "15"},  {"NS", "16"},  {"RC", "17"},  {"FAT", "18"}, {"ND", "19"},  {"AP", "20"},  {"ME", "21"},
        {"PC", "22"},  {"NF", "23"},  {"DD", "24"},  {"CPR", "25"}};
    for (const auto& p : pares)
        if (especie.compare(QLatin1String(p[0]), Qt::CaseInsensitive) == 0)
            return QLatin1String(p[1]);
    return QStringLiteral("99");
}

// An issuer of another kind has no code; the position stays filled.
QString inscricao240(TDUVoPessoa p) {
    return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2") : QStringLiteral(" ");
}

// Gives positions 61 and 62 together as one text. A value without a case leaves two blanks, so the
// field keeps its width.
QString emissao240(TDUVoResponEmissao r) {
    switch (r) {
    case tbCliEmite: return QStringLiteral("20");
    case tbBancoEmite: return QStringLiteral("11");
    case tbBancoReemite: return QStringLiteral("41");
    case tbBancoNaoReemite: return QStringLiteral("52");
    default: return QStringLiteral("  ");
    }
}

QString ddmmaaaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyyyy")); }
const QString kCaixa = QStringLiteral("104");

}  // namespace

// Used for all segments of a title, through the text passed to inicioSegmento240.
QString TDUVoCaixaEconomica::TipoOcorrenciaToCodRemessa(TDUVoTipoOcorrencia tipo) const {
    return codigoMovimento240Febraban(tipo);
}

QString TDUVoCaixaEconomica::GerarRegistroHeader240(int numeroRemessa) {
    const TDUVoCedente& c = boleto().Cedente;
    const QDateTime agora = boleto().Relogio();
    const QString inscricao = digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"));
    const QString agencia = campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência"));
    const QString digitoAgencia = CompletarDireita(c.AgenciaDigito, 1, u'0');
    const QString codigo = campoN(c.CodigoCedente, 6, QStringLiteral("Código do cedente"));
    // Starts the batch from zero, so totals left by a run that stopped before its trailer do not
    // leak into this file. The header must therefore be written before the first title; called
    // between titles it would restart their numbering.
    fQtRegLote = 0;
    fValorTotalDocs = {};

    Registro a;
    // Holds the issuer code in six positions at 59 followed by zeros, where Bradesco's header has
    // the account. Position 192 tells a test file from a production one by the boleto's
    // Homologacao flag.
    a.em(1, kCaixa)
        .em(4, QStringLiteral("0000"))
        .em(8, QStringLiteral("0"))
        .em(9, Espacos(9))
        .em(18, inscricao240(c.TipoInscricao))
        .em(19, campoN(inscricao, 14, QStringLiteral("CNPJ/CPF do cedente")))
        .em(33, zeros(20))
        .em(53, agencia)
        .em(58, digitoAgencia)
        .em(59, codigo)
        .em(65, zeros(7))
        .em(72, QStringLiteral("0"))
        .em(73, campoA(nome(c.Nome), 30))
        .em(103, campoA(QStringLiteral("CAIXA ECONOMICA FEDERAL"), 30))
        .em(133, Espacos(10))
        .em(143, QStringLiteral("1"))
        .em(144, agora.date().toString(QStringLiteral("ddMMyyyy")))
        .em(152, agora.time().toString(QStringLiteral("HHmmss")))
        .em(158, campoN(QString::number(numeroRemessa), 6, QStringLiteral("Número da remessa")))
        .em(164, campoN(QString::number(LayoutVersaoArquivo), 3, QStringLiteral("Versão do layout do arquivo")))
        .em(167, zeros(5))
        .em(172, Espacos(20))
        .em(192,
            campoA(boleto().Homologacao ? QStringLiteral("REMESSA-TESTE") : QStringLiteral("REMESSA-PRODUCAO"), 20))
        .em(212, Espacos(4))
        .em(216, Espacos(25));

    Registro l;
    // The issuer code appears twice, at 34 and again at 60, from the same variable. The chain
    // stops at position 73, and fimHeaderLote240 supplies what follows, so it has to run before
    // fechar.
    l.em(1, kCaixa)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("1"))
        .em(9, QStringLiteral("R"))
        .em(10, QStringLiteral("01"))
        .em(12, QStringLiteral("00"))
        .em(14, campoN(QString::number(LayoutVersaoLote), 3, QStringLiteral("Versão do layout do lote")))
        .em(17, QStringLiteral(" "))
        .em(18, inscricao240(c.TipoInscricao))
        .em(19, campoN(inscricao, 15, QStringLiteral("CNPJ/CPF do cedente")))
        .em(34, codigo)
        .em(40, zeros(14))
        .em(54, agencia)
        .em(59, digitoAgencia)
        .em(60, codigo)
        .em(66, zeros(7))
        .em(73, QStringLiteral("0"));
    fimHeaderLote240(l, nome(c.Nome), numeroRemessa, agora.date());
    return a.fechar(240) + QStringLiteral("\r\n") + l.fechar(240);
}

// Returns segments P, Q and R, and S as well when the title has messages. Since the number of
// segments varies, they are counted in fQtRegLote rather than worked out from the title's index.
QString TDUVoCaixaEconomica::GerarRegistroTransacao240(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString prefixo = PrefixoNossoNumero(t);
    const bool semNumero = SemBrancosNasPontas(t.NossoNumero()).isEmpty();
    // A blank number becomes fifteen zeros. Otherwise the modality is cut off the full number,
    // because segment P writes it separately at 41.
    const QString nosso =
        semNumero ? zeros(15) : campoN(NossoNumeroCompleto(t).mid(2, 15), 15, QStringLiteral("Nosso número"));
    const QString ocorrencia = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const bool juros = t.ValorMoraJuros.dm > 0;
    const bool desconto = t.ValorDesconto.dm > 0;
    const bool multa = t.PercentualMulta > 0;
    const bool protesto = t.DataProtesto().isValid() && t.DiasDeProtesto() > 0;
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    // True unless a protest falls after the due date and no write-off does. With neither date the
    // code at 224 is "1" with 000 days; with a protest on the 15th for a title due on the 10th and
    // no write-off it is "2". Bradesco's segment P writes "2" when there is no write-off, so the
    // two rules are not interchangeable.
    const bool codigoBaixa1 = !t.DataProtesto().isValid() || t.DataProtesto() <= t.Vencimento() || baixa;
    // The title's own code wins, cut to its first character. Only when it is empty does the
    // interest amount choose between "1" and "3".
    QString codigoJuros = t.CodigoMora().left(1);
    if (codigoJuros.isEmpty())
        codigoJuros = juros ? QStringLiteral("1") : QStringLiteral("3");
    const QString inscricaoSacado = digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado"));
    const TDUVoSacadoAvalista& av = t.Sacado.SacadoAvalista;
    const QString inscricaoAvalista = digitosInscricao(av.CNPJCPF, QStringLiteral("CNPJ/CPF do avalista"));
    // Works on a copy of the counter. The lambda raises it before each use, so after three records
    // the next segments are numbered 4, 5, 6 and, with messages, 7. Numbers are drawn when inicio
    // is called, so the calls must follow the order in which the segments are written.
    int seq = fQtRegLote;
    auto inicio = [&](Registro& r, const char* segmento) { inicioSegmento240(r, kCaixa, ++seq, segmento, ocorrencia); };

    Registro p;
    inicio(p, "P");
    p.em(18, campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência")))
        .em(23, CompletarDireita(c.AgenciaDigito, 1, u'0'))
        .em(24, CompletarDireita(c.CodigoCedente, 6, u'0'))  // zeros on the right here, unlike the headers
        .em(30, zeros(11))
        .em(41, CompletarDireita(prefixo.left(2), 2, u'0'))
        .em(43, nosso)
        .em(58, QStringLiteral("112"))
        .em(61, emissao240(c.ResponEmissao))
        .em(63, campoA(t.NumeroDocumento, 11))
        .em(74, Espacos(4))
        .em(78, ddmmaaaa(t.Vencimento()))
        .em(86, centavos(t.ValorDocumento(), 15))
        .em(101, zeros(5))
        .em(106, QStringLiteral("0"))
        .em(107, campoA(especie240(t.EspecieDoc), 2))
        .em(109, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(110, ddmmaaaa(t.DataDocumento))
        .em(118, codigoJuros)
        .em(119, juros && t.DataMoraJuros.isValid() ? ddmmaaaa(t.DataMoraJuros) : zeros(8))
        .em(127, juros ? centavos(t.ValorMoraJuros, 15) : zeros(15))
        .em(142, !desconto                                        ? QStringLiteral("0")
                 : t.TipoDesconto == tdPercentualAteDataInformada ? QStringLiteral("2")
                                                                  : QStringLiteral("1"))
        .em(143, desconto && t.DataDesconto.isValid() ? ddmmaaaa(t.DataDesconto) : zeros(8))
        .em(151, desconto ? centavos(t.ValorDesconto, 15) : zeros(15))
        .em(166, centavos(t.ValorIOF, 15))
        .em(181, centavos(t.ValorAbatimento, 15))
        .em(196, campoA(t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero, 25))
        .em(221, protesto ? QStringLiteral("1") : QStringLiteral("3"))
        .em(222, protesto ? campoDias(t.DiasDeProtesto(), 2, QStringLiteral("Dias de protesto")) : QStringLiteral("00"))
        .em(224, codigoBaixa1 ? QStringLiteral("1") : QStringLiteral("2"))
        .em(225,
            baixa ? campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 3, QStringLiteral("Dias para baixa")) : zeros(3))
        .em(228, QStringLiteral("09"))
        .em(230, zeros(10))
        .em(240, QStringLiteral(" "));
    QString texto = p.fechar(240);

    Registro q;
    inicio(q, "Q");
    // The guarantor's name decides whether there is one: without a name the type at 154 is "0".
    // The three positions at 210 are blanks for file layout 50 and zeros for any other, so they
    // change along with LayoutVersaoArquivo.
    q.em(18, t.Sacado.Pessoa == pJuridica ? QStringLiteral("2") : QStringLiteral("1"))
        .em(19, campoN(inscricaoSacado, 15, QStringLiteral("CNPJ/CPF do sacado")))
        .em(34, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(74, campoA(enderecoSacado(t.Sacado), 40))
        .em(114, campoA(t.Sacado.Bairro, 15))
        .em(129, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP")))
        .em(137, campoA(t.Sacado.Cidade, 15))
        .em(152, campoA(t.Sacado.UF, 2))
        .em(154, av.NomeAvalista.isEmpty() ? QStringLiteral("0")
                 : av.Pessoa == pJuridica  ? QStringLiteral("2")
                                           : QStringLiteral("1"))
        .em(155, campoN(inscricaoAvalista, 15, QStringLiteral("CNPJ/CPF do avalista")))
        .em(170, campoA(nome(av.NomeAvalista), 40))
        .em(210, LayoutVersaoArquivo == 50 ? Espacos(3) : QStringLiteral("000"))
        .em(213, Espacos(20))
        .em(233, Espacos(8));
    texto += QStringLiteral("\r\n") + q.fechar(240);

    Registro r;
    inicio(r, "R");
    // The fine at 75 has two decimals whether it is a percentage or a fixed sum, so 2 is written
    // as 200. It is rounded before the cast, which would otherwise cut 28.999... to 28. Its date
    // at 67 comes from dataDaMulta, which takes the due date as well as the fine's own date.
    r.em(18, QStringLiteral("0"))
        .em(19, zeros(8))
        .em(27, zeros(15))
        .em(42, QStringLiteral("0"))
        .em(43, zeros(8))
        .em(51, zeros(15))
        .em(66, !multa ? QStringLiteral("0") : t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
        .em(67, multa ? ddmmaaaa(dataDaMulta(t.DataMulta, t.Vencimento())) : zeros(8))
        .em(75, multa ? InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 15)
                      : zeros(15))
        .em(90, Espacos(10))
        .em(100, Espacos(40))
        .em(140, Espacos(40))
        .em(180, campoA(t.Sacado.Email, 50))
        .em(230, Espacos(11));
    texto += QStringLiteral("\r\n") + r.fechar(240);

    if (!t.Mensagem.isEmpty()) {
        Registro s;
        inicio(s, "S");
        // Two forms of segment S. With more than two messages, type "3" takes those from the third
        // to the seventh, five lines of 40 that fill its 200 positions. With one or two, type "2"
        // puts them on a single line of 140 positions.
        if (t.Mensagem.size() > 2) {
            QString linhas;
            for (int i = 2; i < 7 && i < t.Mensagem.size(); ++i)
                linhas += campoA(t.Mensagem[i], 40);
            s.em(18, QStringLiteral("3")).em(19, campoA(linhas, 200)).em(219, Espacos(22));
        } else {
            // The list is not empty here, so index 0 exists, and index 1 is read only when there
            // are exactly two. "A" and "B" become "A / B".
            const QString linha =
                t.Mensagem.size() == 2 ? t.Mensagem[0] + QStringLiteral(" / ") + t.Mensagem[1] : t.Mensagem[0];
            s.em(18, QStringLiteral("2"))
                .em(19, QStringLiteral("00"))
                .em(21, campoA(linha, 140))
                .em(161, QStringLiteral("00"))
                .em(163, Espacos(78));
        }
        texto += QStringLiteral("\r\n") + s.fechar(240);
    }
    // Counted only once the title is whole: a title refused halfway leaves the batch as it was.
    fQtRegLote = seq;
    // Nothing above may leave the function normally without passing here, since fQtRegLote and
    // this total have to describe the same set of titles when the trailer is written.
    fValorTotalDocs.dm += t.ValorDocumento().dm;
    return texto;
}

// Closes the batch and the file from the counters, so it must come after the last title and only
// once per header. Two titles without messages leave fQtRegLote at 6: the batch says 8, adding its
// own header and trailer, and the file says 10. A message on one of them raises these to 9 and 11.
QString TDUVoCaixaEconomica::GerarRegistroTrailler240(qsizetype titulos) {
    Registro l;
    l.em(1, kCaixa)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("5"))
        .em(9, Espacos(9))
        .em(18, InteiroZeros(fQtRegLote + 2, 6))
        .em(24, InteiroZeros(std::max<qsizetype>(titulos, 0), 6))
        .em(30, centavos(fValorTotalDocs, 17))
        .em(47, zeros(6))
        .em(53, zeros(17))
        .em(70, zeros(6))
        .em(76, zeros(17))
        .em(93, Espacos(31))
        .em(124, Espacos(117));
    // Built before the counters are cleared, because it still needs fQtRegLote.
    const QString arquivo = traillerArquivo240(kCaixa, fQtRegLote + 4, u' ');
    fQtRegLote = 0;
    fValorTotalDocs = {};
    return l.fechar(240) + QStringLiteral("\r\n") + arquivo;
}

}  // namespace boleto
