/*
 * Turns a title into what bank 033 needs: check digit, printed boxes, barcode, and remittance
 * records of 400 or 240 columns. Wallets go by a long code (101, 102, 201) on slip and barcode and
 * by a short one (5, 4, 6) in the 400 file, and the routines convert between them. The 400
 * routines append to the list passed in and keep a running total of values; the 240 routines
 * return text and keep a segment count. Each header clears its layout's figure and each trailer
 * writes from it, so the order is header, titles, trailer. Some routines also write into the title
 * they are given.
 */
#include "boleto/bancos/santander.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"
#include "boleto/erro.h"

#include <cmath>

namespace boleto {

TDUVoBancoSantander::TDUVoBancoSantander(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 33;
    fDigito = 7;
    fNome = QStringLiteral("Santander");
    TamanhoMaximoNossoNum = 12;
    fTamanhoCarteira = 3;
    fTamanhoConta = 11;
}

// The digit covers the title's number alone. Wallet, branch and account play no part, so
// exchanging a short wallet code for a long one never changes it.
QString TDUVoBancoSantander::CalcularDigitoVerificador(const TDUVoTitulo& t) {
    // CalculoPadrao must come first, so that the 9 set below is the last value written before
    // Calcular runs.
    Modulo.CalculoPadrao();
    Modulo.MultiplicadorFinal = 9;
    Modulo.Documento = t.NossoNumero();
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal);
}

// Besides returning the box, this stores the long wallet code in the title: a title with wallet 5
// holds "101" afterwards. The title passed in must not be an object declared const, because it is
// written to.
QString TDUVoBancoSantander::MontarCampoNossoNumero(const TDUVoTitulo& titulo) {
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    // Compared as a number. Wallets other than 4, 5 and 6 stay as they are, so a second call finds
    // "101" and changes nothing.
    switch (inteiroOuZero(t.Carteira())) {
    case 4: t.setCarteira(QStringLiteral("102")); break;
    case 5: t.setCarteira(QStringLiteral("101")); break;
    case 6: t.setCarteira(QStringLiteral("201")); break;
    default: break;
    }
    // Number 12345 gives "000000012345", a blank and the digit.
    return CompletarEsquerda(t.NossoNumero(), 12, u'0') + u' ' + CalcularDigitoVerificador(t);
}

// Branch 1234 with digit 5 and client code 1234567 give "1234-5/1234567". The account is not part
// of this box.
QString TDUVoBancoSantander::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

// Builds the 25-digit free field. The wallet is converted in a local copy, so the title is not
// changed here, and the result is the same whether or not the number box was built before.
QString TDUVoBancoSantander::MontarCodigoBarras(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    // Positions 42-44 carry the title's wallet (101, 102, 201), with the short codes the remittance uses.
    QString carteira = SemBrancosNasPontas(t.Carteira());
    switch (inteiroOuZero(carteira)) {
        case 4: carteira = QStringLiteral("102"); break;
        case 5: carteira = QStringLiteral("101"); break;
        case 6: carteira = QStringLiteral("201"); break;
        default: break;
    }
    // Only a title without any wallet falls back to the issuer's Modalidade. This comes after the
    // conversion, so that value is used as it is written, only filled up to three digits.
    if (carteira.isEmpty())
        carteira = SemBrancosNasPontas(c.Modalidade);
    // The widths must add up to 25: the fixed 9, client code 7, number with digit 13, a zero and
    // wallet 3. Client 1234567, number 12345 and wallet 101 give "9", "1234567", "000000012345"
    // plus digit, "0" and "101".
    const QString livre = QStringLiteral("9") + CompletarEsquerda(SemBrancosNasPontas(c.CodigoCedente), 7, u'0') +
                          CompletarEsquerda(t.NossoNumero() + CalcularDigitoVerificador(t), 13, u'0') +
                          QStringLiteral("0") + CompletarEsquerda(carteira, 3, u'0');
    return montarCodigoComDV(t, livre);
}

}  // namespace boleto

namespace boleto {

namespace {

// Also serves the 240 file, whose own table falls back to this one, so a change here alters both
// layouts. A type without a case goes out as "01" and is not refused.
QString ocorrencia400(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaAlterarControleParticipante: return QStringLiteral("07");
    case toRemessaAlterarNumeroControle: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("18");
    case toRemessaNaoProtestar: return QStringLiteral("98");
    default: return QStringLiteral("01");
    }
}

// Exact comparison; any other kind is written itself, right-aligned.
QString especie400(const QString& especie) {
    // The codes hold for this layout only: "DS" is "06" here and "04" in the 240 table, so the two
    // tables can't be merged.
    static const char* const pares[][2] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"},
                                           {"DS", "06"}, {"LC", "07"}, {"BDP", "08"}, {"BCC", "19"}};
    const QString e = SemBrancosNasPontas(especie);
    for (const auto& p : pares)
        if (e == QLatin1String(p[0]))
            return QLatin1String(p[1]);
    return CompletarEsquerda(especie, 2, u' ');
}

// Dates before 2000 are no dates in this file.
QString data2000(const QDate& d) {
    // 1 January 2000 is the first date accepted and gives "010100"; 31 December 1999 and an
    // invalid date both give six zeros.
    return d.isValid() && d >= QDate(2000, 1, 1) ? d.toString(QStringLiteral("ddMMyy")) : zeros(6);
}

}  // namespace

void TDUVoBancoSantander::GerarRegistroHeader400(int, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    // The trailer writes this total but does not clear it. Without the reset here, a second file
    // from the same object would start with the values of the first.
    FvTotalTitulos = {};
    // The record number is the fixed "000001", so the header has to be the first entry in the
    // list.
    Registro r;
    r.em(1, QStringLiteral("01REMESSA01"))
        .em(12, campoA(QStringLiteral("COBRANCA"), 15))
        .em(27, campoN(c.CodigoTransmissao, 20, QStringLiteral("Código de transmissão")))
        .em(47, campoA(nome(c.Nome), 30))
        .em(77, QStringLiteral("033"))
        .em(80, campoA(QStringLiteral("SANTANDER"), 15))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, zeros(16))
        .em(117, Espacos(275))
        .em(392, QStringLiteral("000"))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

// Appends one type 1 record and, for each message line, one type 2 record, all joined in a single
// text.
void TDUVoBancoSantander::GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) {
    // The protest rule writes its instruction into the title itself.
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    const TDUVoCedente& c = boleto().Cedente;
    // Takes the long code back to the short one, because column 108 has room for one digit. A
    // title sends the same wallet before and after MontarCampoNossoNumero has stored the long code
    // in it.
    long long carteira = inteiroOuZero(t.Carteira());
    if (carteira == 101)
        carteira = 5;
    else if (carteira == 201)
        carteira = 6;
    else if (carteira == 102)
        carteira = 4;
    // Only wallet 5 names its branch, with the branch digit as the fifth position; the others send
    // zeros. The test uses the short code, so it must stay below the conversion.
    const QString agenciaCobradora =
        carteira == 5 ? campoN(ApenasDigitos(c.Agencia()) + c.AgenciaDigito, 5, QStringLiteral("Agência")) : zeros(5);
    FvTotalTitulos.dm += t.ValorDocumento().dm;
    const QString digito = CalcularDigitoVerificador(t);
    QString diasProtesto = QStringLiteral("00");
    // A protest date that is missing, or not later than the due date, sends "00" and leaves the
    // instructions alone.
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        diasProtesto = campoDias(diasEntre(t.Vencimento(), t.DataProtesto()), 2, QStringLiteral("Dias de protesto"));
        const QString i1 = SemBrancosNasPontas(t.Instrucao1), i2 = SemBrancosNasPontas(t.Instrucao2);
        // Makes sure one of the two instructions is "06". It goes into the first if that is empty,
        // otherwise into the second, replacing what was there. On a second run "06" is found and
        // nothing changes. This has to happen before the record is built, since columns 157 and
        // 159 read both fields.
        if (i1 != QLatin1String("06") && i2 != QLatin1String("06")) {
            if (!i1.isEmpty())
                t.Instrucao2 = QStringLiteral("06");
            else
                t.Instrucao1 = QStringLiteral("06");
        }
    }
    const QString pessoa = tipoInscricao400(t.Sacado.Pessoa);
    // Last character of the account and its digit, written at columns 384 and 385 of the title
    // record and of every message record, so both are prepared once.
    const QString fimConta = c.Conta().right(1);
    const QString digitoConta = c.ContaDigito.isEmpty() ? QStringLiteral(" ") : c.ContaDigito.left(1);
    // With only the header in the list this is 2. It is read before the append below; afterwards
    // the size would already include this title.
    const int sequencia = static_cast<int>(remessa.size()) + 1;

    // Column 63 has room for seven digits, so the leading zeros of the number are removed first:
    // "000000012345" goes out as "0012345". The digit follows at column 70 and was calculated from
    // the number as the title holds it.
    Registro r;
    r.em(1, QStringLiteral("1"))
        .em(2, c.TipoInscricao == pJuridica ? QStringLiteral("02") : QStringLiteral("01"))
        .em(4, campoN(SemBrancosNasPontas(digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"))), 14))
        .em(18, CompletarDireita(SemBrancosNasPontas(c.CodigoTransmissao), 20, u'0'))
        .em(38, campoA(t.SeuNumero, 25))
        .em(63, campoN(SemZerosEsquerda(t.NossoNumero()), 7, QStringLiteral("Nosso número")))
        .em(70, digito)
        .em(71, data2000(t.DataAbatimento))
        .em(77, QStringLiteral(" "))
        .em(78, t.PercentualMulta > 0 ? QStringLiteral("4") : QStringLiteral("0"))
        .em(79, t.PercentualMulta > 0 ? InteiroZeros(multaEmPercentual(t, 2, 4), 4) : zeros(4))
        .em(83, QStringLiteral("00"))
        .em(85, zeros(13))
        .em(98, Espacos(4))
        // a fine without its own date starts the day after the due date, never on a zero date
        .em(102, campoData(t.PercentualMulta > 0 ? dataDaMulta(t.DataMulta, t.Vencimento()) : t.DataMulta,
                           QStringLiteral("ddMMyy")))
        .em(108, QString::number(carteira).left(1))
        .em(109, ocorrencia400(t.OcorrenciaOriginal.Tipo))
        .em(111, campoA(t.NumeroDocumento, 10))
        .em(121, campoData(t.Vencimento(), QStringLiteral("ddMMyy")))
        .em(127, centavos(t.ValorDocumento(), 13))
        .em(140, QStringLiteral("033"))
        .em(143, agenciaCobradora)
        .em(148, especie400(t.EspecieDoc))
        .em(150, QStringLiteral("N"))
        .em(151, campoData(t.DataDocumento, QStringLiteral("ddMMyy")))
        .em(157, codigoInstrucao(t.Instrucao1, 2, QStringLiteral("Instrução 1")))
        .em(159, codigoInstrucao(t.Instrucao2, 2, QStringLiteral("Instrução 2")))
        .em(161, centavos(t.ValorMoraJuros, 13))
        .em(174, data2000(t.DataDesconto))
        .em(180, centavos(t.ValorDesconto, 13))
        .em(193, centavos(t.ValorIOF, 13))
        .em(206, centavos(t.ValorAbatimento, 13))
        .em(219, pessoa)
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(275, campoA(t.Sacado.Logradouro + u' ' + t.Sacado.Numero, 40))
        .em(315, campoA(t.Sacado.Bairro, 12))
        .em(327, campoA(ApenasDigitos(t.Sacado.CEP), 8))
        .em(335, campoA(t.Sacado.Cidade, 15))
        .em(350, campoA(t.Sacado.UF, 2))
        .em(352, Espacos(30))
        .em(382, QStringLiteral(" I"))
        .em(384, fimConta.isEmpty() ? QStringLiteral(" ") : fimConta)
        .em(385, digitoConta)
        .em(386, Espacos(6))
        .em(392, diasProtesto)
        .em(394, QStringLiteral(" "))
        .em(395, InteiroZeros(sequencia, 6));
    QString texto = r.fechar(400);

    // There is no upper limit: every message line gets its own record, cut or filled to 50
    // columns. With the title at 2, the lines are numbered 3, 4 and so on.
    for (int i = 0; i < t.Mensagem.size(); ++i) {
        Registro m;
        m.em(1, QStringLiteral("2"))
            .em(2, Espacos(16))
            .em(18, campoN(c.CodigoTransmissao, 20, QStringLiteral("Código de transmissão")))
            .em(38, Espacos(10))
            .em(48, QStringLiteral("01"))
            .em(50, campoA(t.Mensagem[i], 50))
            .em(100, Espacos(283))
            .em(383, QStringLiteral("I"))
            .em(384, fimConta.isEmpty() ? QStringLiteral(" ") : fimConta)
            .em(385, digitoConta)
            .em(386, Espacos(9))
            .em(395, InteiroZeros(sequencia + 1 + i, 6));
        texto += QStringLiteral("\r\n") + m.fechar(400);
    }
    anexar(remessa, texto);
}

void TDUVoBancoSantander::GerarRegistroTrailler400(Remessa& remessa) {
    // The next number is read from the last six characters of the last entry, where each record
    // carries its own: "000007" gives 8. This is why every record must end with its number and why
    // the trailer must come last. An empty list gives 1.
    const long long registros = remessa.isEmpty() ? 1 : inteiroOuZero(remessa.last().right(6)) + 1;
    Registro r;
    // The count at column 2 and the record number at 395 are the same value, since the trailer
    // counts itself.
    r.em(1, QStringLiteral("9"))
        .em(2, InteiroZeros(registros, 6))
        .em(8, centavos(FvTotalTitulos, 13))
        .em(21, zeros(374))
        .em(395, InteiroZeros(registros, 6));
    anexar(remessa, r.fechar(400));
}

}  // namespace boleto

namespace boleto {

namespace {

// The number set in the constructor is 33, while the records need three characters, so the leading
// zero is written out here.
const QString kSantander = QStringLiteral("033");

// The CNAB 400 table with the discount and other-data codes the CNAB 240 file adds.
QString ocorrencia240(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaConcederDesconto: return QStringLiteral("10");
    case toRemessaCancelarDesconto: return QStringLiteral("11");
    case toRemessaAlterarOutrosDados: return QStringLiteral("31");
    default: return ocorrencia400(tipo);
    }
}

// Exact comparison; a value that is itself one of the codes is written as it is.
QString especie240(const QString& especie) {
    // Names are tried before codes, so "DM" gives "02" and "02" gives "02". "01", the 400 code for
    // "DM", is no entry here and is refused.
    static const char* const pares[][2] = {{"DM", "02"}, {"DS", "04"}, {"NP", "12"}, {"NR", "13"},
                                           {"RC", "17"}, {"AP", "20"}, {"CH", "97"}, {"ND", "98"}};
    const QString e = SemBrancosNasPontas(especie);
    for (const auto& p : pares)
        if (e == QLatin1String(p[0]))
            return QLatin1String(p[1]);
    for (const auto& p : pares)
        if (e == QLatin1String(p[1]))
            return e;
    // Unlike the 400 table this one stops the title, so an unknown kind never reaches the file.
    throw Erro(QStringLiteral("Espécie de documento informada incorretamente!"));
}

// Every issuer that is not pFisica is sent as "2", without a blank for other kinds.
QString inscricaoCedente240(TDUVoPessoa p) { return p == pFisica ? QStringLiteral("1") : QStringLiteral("2"); }
QString ddmmaaaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyyyy")); }

}  // namespace

// Returns file header and batch header as one text. The same remittance number goes into both,
// with 6 digits in the first and 8 in the second.
QString TDUVoBancoSantander::GerarRegistroHeader240(int numeroRemessa) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString hoje = boleto().Relogio().date().toString(QStringLiteral("ddMMyyyy"));
    const QString inscricao = campoN(digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente")), 15);
    const QString transmissao = CompletarEsquerda(c.CodigoTransmissao, 15, u' ');
    // Segment numbers start again at 1 for each file, even when the previous one was left without
    // its trailer.
    fSegmentos240 = 0;

    Registro a;
    a.em(1, kSantander)
        .em(4, QStringLiteral("0000"))
        .em(8, QStringLiteral("0"))
        .em(9, Espacos(8))
        .em(17, inscricaoCedente240(c.TipoInscricao))
        .em(18, inscricao)
        .em(33, transmissao)
        .em(48, Espacos(25))
        .em(73, campoA(nome(c.Nome), 30))
        .em(103, campoA(QStringLiteral("BANCO SANTANDER"), 30))
        .em(133, Espacos(10))
        .em(143, QStringLiteral("1"))
        .em(144, hoje)
        .em(152, Espacos(6))
        .em(158, InteiroZeros(numeroRemessa, 6))
        .em(164, QStringLiteral("040"))
        .em(167, Espacos(74));

    // The kind of issuer stands at column 18 here and at 17 in the file header, with the number
    // right behind it in both. The columns of one record can't be reused for the other.
    Registro l;
    l.em(1, kSantander)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("1"))
        .em(9, QStringLiteral("R"))
        .em(10, QStringLiteral("01"))
        .em(12, Espacos(2))
        .em(14, QStringLiteral("030"))
        .em(17, QStringLiteral(" "))
        .em(18, inscricaoCedente240(c.TipoInscricao))
        .em(19, inscricao)
        .em(34, Espacos(20))
        .em(54, transmissao)
        .em(69, Espacos(5))
        .em(74, campoA(nome(c.Nome), 30))
        .em(104, Espacos(40))
        .em(144, Espacos(40))
        .em(184, InteiroZeros(numeroRemessa, 8))
        .em(192, hoje)
        .em(200, Espacos(41));
    // Upper case is applied to the finished text, so it covers the issuer's name as well as the
    // fixed words.
    return core::maiusculas(a.fechar(240) + QStringLiteral("\r\n") + l.fechar(240));
}

// Returns segment P for every order, and Q, R and S as well for "01". All codes are worked out
// first, because some of them change the title's instructions that segment P then reads.
QString TDUVoBancoSantander::GerarRegistroTransacao240(const TDUVoTitulo& titulo) {
    // The protest and write-off rules write their codes into the title itself.
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    const TDUVoCedente& c = boleto().Cedente;
    const QString movimento = ocorrencia240(t.OcorrenciaOriginal.Tipo);
    // Includes every order that has no code of its own, since the tables fall back to "01".
    const bool registro = movimento == QLatin1String("01");

    // Five positions, cut below into four for the branch and one for its digit: 1234 and 5 give
    // "12345".
    const QString agencia = CompletarEsquerda(ApenasDigitos(c.Agencia()) + c.AgenciaDigito, 5, u'0');
    // Keeps the last nine digits of the account and adds its digit: "00130012345" with digit 6
    // becomes "1300123456". The next step cuts this into nine and one, which gives the ten columns
    // written twice in segment P, at 23 and at 33.
    const QString conta = ApenasDigitos(c.Conta()).right(9) + ApenasDigitos(c.ContaDigito);
    const QString contaCampos =
        campoN(conta.left(9), 9, QStringLiteral("Conta")) + campoN(conta.mid(9, 1), 1, QStringLiteral("Conta"));
    // The digit is attached before the zeros are removed, then the whole is filled again:
    // "000000012345" with digit 7 becomes "123457" and then "0000000123457".
    const QString nosso = CompletarEsquerda(SemZerosEsquerda(t.NossoNumero() + CalcularDigitoVerificador(t)), 13, u'0');
    // The layout has no code for the vendor characteristic nor for the other discount kinds: a blank keeps the width.
    QString cobranca = QStringLiteral(" ");
    switch (c.CaracTitulo) {
    case tcSimples: cobranca = QStringLiteral("1"); break;
    case tcVinculada: cobranca = QStringLiteral("5"); break;
    case tcCaucionada: cobranca = QStringLiteral("3"); break;
    case tcDescontada: cobranca = QStringLiteral("4"); break;
    default: break;
    }
    // Looked up before the instructions are changed below, so a title refused for its kind keeps
    // them as they were.
    const QString especie = especie240(t.EspecieDoc);

    // "3" with a date of zeros stands for a title without interest. With interest the title's own
    // code is used, cut to one character, or "1" if it has none.
    QString codJuros = QStringLiteral("3"), dataJuros = zeros(8);
    if (t.ValorMoraJuros.dm > 0) {
        codJuros = t.CodigoMora().isEmpty() ? QStringLiteral("1") : t.CodigoMora().left(1);
        dataJuros = ddmmaaaa(t.DataMoraJuros);
    }
    // Code "2" has its value written by FormatarValorMoraRemessa and not as an amount in cents, so
    // the code must be settled first.
    const QString valorJuros =
        codJuros == QLatin1String("2") ? FormatarValorMoraRemessa(15, t) : centavos(t.ValorMoraJuros, 15);

    QString codDesconto = QStringLiteral(" ");
    switch (t.TipoDesconto) {
    case tdNaoConcederDesconto: codDesconto = QStringLiteral("0"); break;
    case tdValorFixoAteDataInformada: codDesconto = QStringLiteral("1"); break;
    case tdPercentualAteDataInformada: codDesconto = QStringLiteral("2"); break;
    default: break;
    }
    const QString dataDesconto = t.ValorDesconto.dm > 0 ? ddmmaaaa(t.DataDesconto) : zeros(8);

    // Trimmed in the title itself, because the checks below compare exactly and segment P writes
    // these same fields.
    t.Instrucao1 = SemBrancosNasPontas(t.Instrucao1);
    t.Instrucao2 = SemBrancosNasPontas(t.Instrucao2);
    QString diasProtesto = QStringLiteral("00");
    // A code already in the list is kept. Anything else is replaced by "2" for working days or "1"
    // otherwise, which also covers an "06" that the 400 routine put into the first instruction.
    if (t.DataProtesto().isValid() && t.DiasDeProtesto() > 0) {
        static const QStringList codigos = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                            QStringLiteral("3"), QStringLiteral("9")};
        if (!codigos.contains(t.Instrucao1))
            t.Instrucao1 = t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1");
        diasProtesto = campoDias(t.DiasDeProtesto(), 2, QStringLiteral("Dias de protesto"));
    } else {
        // Without protest days the code is forced to "0", whatever the title held, so code and
        // "00" days agree.
        t.Instrucao1 = QStringLiteral("0");
    }
    // An empty second instruction becomes "2". Values other than "1", "2" and "3" stop the title
    // here, before any segment is numbered.
    if (t.Instrucao2.isEmpty())
        t.Instrucao2 = QStringLiteral("2");
    else if (t.Instrucao2 != QLatin1String("1") && t.Instrucao2 != QLatin1String("2") &&
             t.Instrucao2 != QLatin1String("3"))
        throw Erro(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
    const QString diasBaixa =
        t.DataBaixa.isValid() ? campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 2, QStringLiteral("Dias para baixa"))
                              : QStringLiteral("00");

    // Segments are numbered across the batch; the count is kept only once the title is whole.
    int seq = fSegmentos240;
    // Bank, movement code and running number go into each segment through this one place. It
    // raises seq at every call, so segments must be started in the order they are written.
    auto inicio = [&](Registro& r, const char* segmento) { inicioSegmento240(r, kSantander, ++seq, segmento, movimento); };

    Registro p;
    inicio(p, "P");
    p.em(18, agencia.left(4))
        .em(22, agencia.mid(4, 1))
        .em(23, contaCampos)
        .em(33, contaCampos)
        .em(43, Espacos(2))
        .em(45, nosso)
        .em(58, cobranca)
        .em(59, c.TipoCarteira == tctRegistrada ? QStringLiteral("1") : QStringLiteral("2"))
        .em(60, c.TipoDocumento == 2 ? QStringLiteral("2") : QStringLiteral("1"))
        .em(61, Espacos(2))
        .em(63, campoA(t.NumeroDocumento, 15))
        .em(78, ddmmaaaa(t.Vencimento()))
        .em(86, centavos(t.ValorDocumento(), 15))
        .em(101, QStringLiteral("0000"))
        .em(105, QStringLiteral("0"))
        .em(106, QStringLiteral(" "))
        .em(107, especie)
        .em(109, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(110, ddmmaaaa(t.DataDocumento))
        .em(118, codJuros)
        .em(119, dataJuros)
        .em(127, valorJuros)
        .em(142, codDesconto)
        .em(143, dataDesconto)
        .em(151, centavos(t.ValorDesconto, 15))
        .em(166, centavos(t.ValorIOF, 15))
        .em(181, centavos(t.ValorAbatimento, 15))
        .em(196, campoA(t.SeuNumero, 25))
        .em(221, campoA(t.Instrucao1, 1))
        .em(222, diasProtesto)
        .em(224, t.Instrucao2)
        .em(225, QStringLiteral("0"))
        .em(226, diasBaixa)
        .em(228, QStringLiteral("00"))
        .em(230, Espacos(11));
    QString texto = p.fechar(240);

    // Other orders consist of segment P alone, so payer, fine and messages are sent only with
    // "01".
    if (registro) {
        const TDUVoSacado& s = t.Sacado;
        const TDUVoSacadoAvalista& av = s.SacadoAvalista;
        // Reduced to digits before the split into 5 and 3 columns; a hyphen would push the last
        // digit out: "12345-678" gives "12345" and "678".
        const QString cep = ApenasDigitos(s.CEP);
        // The guarantor's number goes into a numeric field as digits: its punctuation would push the check
        // digits out of the field.
        const QString avalista =
            av.CNPJCPF.isEmpty() ? QString() : digitosInscricao(av.CNPJCPF, QStringLiteral("CNPJ/CPF do avalista"));
        Registro q;
        inicio(q, "Q");
        q.em(18, tipoInscricao240(s.Pessoa))
            .em(19, campoN(digitosInscricao(s.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 15))
            .em(34, campoA(nome(SemBrancosNasPontas(s.NomeSacado)), 40))
            .em(74, campoA(enderecoSacado(s), 40))
            .em(114, campoA(SemBrancosNasPontas(s.Bairro), 15))
            .em(129, campoN(cep.left(5), 5, QStringLiteral("CEP")))
            .em(134, campoN(cep.mid(5, 3), 3, QStringLiteral("CEP")))
            .em(137, campoA(SemBrancosNasPontas(s.Cidade), 15))
            .em(152, campoA(s.UF, 2))
            .em(154, av.CNPJCPF.isEmpty() ? QStringLiteral("0") : tipoInscricao240(av.Pessoa))
            .em(155, campoN(avalista, 15, QStringLiteral("CNPJ/CPF do avalista")))
            .em(170, campoA(nome(av.NomeAvalista), 40))
            .em(210, QStringLiteral("000000000000"))
            .em(222, Espacos(19));
        texto += QStringLiteral("\r\n") + q.fechar(240);

        const bool multa = t.PercentualMulta > 0;
        // The first two message lines go into segment R, 40 columns each. The list is tested first
        // because t.Mensagem[0] needs an element, while value(1) gives empty text if there is no
        // second line.
        const QString mensagens = t.Mensagem.isEmpty() ? Espacos(80)
                                                       : campoA(t.Mensagem[0], 40) + campoA(t.Mensagem.value(1), 40);
        // Kind, date and value of the fine hang on the same flag, so without a fine all three are
        // zeros. The value has two implied decimals: 2.5 is written as 250, and rounding before
        // the cast keeps a product such as 28.99 from losing a cent.
        Registro r;
        inicio(r, "R");
        r.em(18, QStringLiteral("0"))
            .em(19, zeros(8))
            .em(27, zeros(15))
            .em(42, Espacos(24))
            .em(66, !multa ? QStringLiteral("0") : t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
            .em(67, multa ? ddmmaaaa(dataDaMulta(t.DataMulta, t.Vencimento())) : zeros(8))
            .em(75, multa ? InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 15)
                          : zeros(15))
            .em(90, Espacos(10))
            .em(100, mensagens)
            .em(180, Espacos(61));
        texto += QStringLiteral("\r\n") + r.fechar(240);

        QString linhas;
        for (int i = 2; i < 7 && i < t.Mensagem.size(); ++i)
            linhas += campoA(t.Mensagem[i], 40);
        // Written even when no lines are left, so an "01" title always takes four segment numbers.
        Registro sg;
        inicio(sg, "S");
        sg.em(18, QStringLiteral("2")).em(19, campoA(linhas, 200)).em(219, Espacos(22));
        texto += QStringLiteral("\r\n") + sg.fechar(240);
    }
    fSegmentos240 = seq;
    return texto;
}

// The parameter is ignored, and the count comes from the detail routine. One "01" title has 4
// segments, so the batch has 4 + 2 = 6 records with its header and trailer, and the file 4 + 4 = 8
// with its own two.
QString TDUVoBancoSantander::GerarRegistroTrailler240(qsizetype) {
    Registro l;
    l.em(1, kSantander)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("5"))
        .em(9, Espacos(9))
        .em(18, InteiroZeros(fSegmentos240 + 2, 6))
        .em(24, Espacos(217));
    const QString texto = l.fechar(240) + QStringLiteral("\r\n") + traillerArquivo240(kSantander, fSegmentos240 + 4, u' ');
    // Cleared only after both trailers have used it.
    fSegmentos240 = 0;
    return texto;
}

}  // namespace boleto
