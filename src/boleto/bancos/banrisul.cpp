/*
 * Builds what a Banrisul slip and its remittance files need: check digits, barcode free field,
 * printed fields and the CNAB 400 and CNAB 240 records. The our number, the free field and the
 * detail records all take their two check digits from CalculaDigitosChaveASBACE. A file is written
 * as header, then one transaction call per title, then trailer. The header clears the running
 * totals, each title adds to them, and the trailer writes them out and clears them again. The 400
 * methods append to the remittance they are given, while the 240 methods return their lines as
 * text. The transaction methods also write chosen instruction codes back into the title, although
 * it arrives as const.
 */
#include "boleto/bancos/banrisul.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"
#include "boleto/erro.h"

#include <cmath>

namespace boleto {

namespace {

const QString kBanco = QStringLiteral("041");

// A type without a case goes out as "01". The two layouts know different sets: this one has "10"
// and "16", which the 240 table lacks, and the 240 table has "18", "19" and "31". Keep them apart
// when adding a type.
QString ocorrencia400(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaSustarProtesto: return QStringLiteral("10");
    case toRemessaAlterarNumeroDiasProtesto: return QStringLiteral("16");
    default: return QStringLiteral("01");
    }
}

QString ocorrencia240(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtestoBaixa: return QStringLiteral("18");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("19");
    case toRemessaOutrasOcorrencias: return QStringLiteral("31");
    default: return QStringLiteral("01");
    }
}

QString aceite(TDUVoAceiteTitulo a) { return a == atSim ? QStringLiteral("A") : QStringLiteral("N"); }
// The six-digit form goes into the CNAB 400 records and the eight-digit form into the CNAB 240
// segments, where the fields are two positions wider.
QString ddmmaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyy")); }
QString ddmmaaaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyyyy")); }

// Days from the due date to a later date, two digits; a date not later gives nothing.
QString diasAposVencimento(const QDate& data, const QDate& vencimento, const QString& campo) {
    // An empty result means "not applicable", and callers test for it both to choose an
    // instruction and to fill "00" instead. Due on the 10th with a date on the 15th gives "05";
    // the due date itself gives an empty string.
    if (!data.isValid() || data <= vencimento)
        return {};
    return campoDias(diasEntre(vencimento, data), 2, campo);
}

// Branch and issuer code as the CNAB 400 records carry them.
QString agenciaCodigo400(const TDUVoCedente& c) {
    // A four-digit branch and a nine-digit issuer code, the length MontarCampoCodigoCedente splits
    // as 6, 1 and 2, fill the 13 positions exactly.
    return campoN(SemBrancosNasPontas(c.Agencia()).left(4) + ApenasDigitos(c.CodigoCedente), 13,
                  QStringLiteral("Agência"));
}

}  // namespace

TDUVoBanrisul::TDUVoBanrisul(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 41;
    fDigito = 8;
    fNome = QStringLiteral("Banrisul");
    // The width of 8 is repeated as a literal wherever the our number is padded, in the printed
    // field, the free field and the 400 record, so a change here has to be made there too.
    TamanhoMaximoNossoNum = 8;
    fTamanhoAgencia = 4;
    fTamanhoConta = 7;
    fTamanhoCarteira = 1;
    // GerarRegistroTransacao400 falls back to "0" when a title has no interest code, so "0" has to
    // stay in this list.
    fCodigosMoraAceitos = QStringLiteral("01");
    OrientacoesBanco = {QStringLiteral("SAC BANRISUL: 0800 646 1515\r\nOUVIDORIA BANRISUL: 0800 644 2200")};
}

// Returns the two check digits of a digits-only key as text. Traced for "00009194": the first sum
// is 8 + 9 + 2 + 9 = 28, so the first digit is 2. The second sum, over "000091942", is 4 + 12 + 36
// + 5 + 54 = 111, which leaves 1 and has no digit. The first digit becomes 3, the sum becomes 113,
// the remainder 3 and the second digit 8, giving "38".
QString TDUVoBanrisul::CalculaDigitosChaveASBACE(const QString& chave) {
    for (QChar c : chave)
        if (c < u'0' || c > u'9')
            throw Erro(QStringLiteral("Os dígitos do Nosso Número do Banrisul só se calculam sobre números, "
                                      "e \"%1\" tem outros caracteres. Verifique a agência, o código do cedente e o "
                                      "Nosso Número.")
                           .arg(chave));
    // First digit: module 10, weights 2, 1, 2 … from the right, a product above 9 counted as its two digits' sum.
    Modulo.FormulaDigito = TDUVoFormulaDigito::frModulo10;
    // Modulo is a member and keeps its settings between calls, so the weights are set again each
    // time; otherwise this step would inherit the upper weight of 7 that the second step sets.
    Modulo.MultiplicadorInicial = 1;
    Modulo.MultiplicadorFinal = 2;
    Modulo.MultiplicadorAtual = 2;
    Modulo.Documento = chave;
    Modulo.Calcular();
    int d1 = Modulo.DigitoFinal;
    // Second digit: module 11 of the key and the first digit, weights 2 to 7; a remainder of 1 has no digit,
    // so the first digit goes up by one and the second is computed again.
    for (;;) {
        // The upper weight is set after CalculoPadrao so that this call cannot replace it. The
        // first digit was copied out of Modulo beforehand because this calculation reuses the same
        // object.
        Modulo.CalculoPadrao();
        Modulo.MultiplicadorFinal = 7;
        Modulo.Documento = chave + QString::number(d1);
        Modulo.Calcular();
        const int r = Modulo.ModuloFinal;
        // The loop ends by the second pass. The first digit has weight 2, so raising it by one
        // moves the remainder from 1 to 3; wrapping from 9 to 0 takes 18 off the sum and moves it
        // from 1 to 5.
        if (r == 1) {
            d1 = (d1 + 1) % 10;
            continue;
        }
        // Remainder 0 is handled apart because 11 - 0 would give two characters. With 1 already
        // excluded, remainders 2 to 10 give the digits 9 to 1.
        return QString::number(d1) + QString::number(r == 0 ? 0 : 11 - r);
    }
}

QString TDUVoBanrisul::MontarCampoNossoNumero(const TDUVoTitulo& t) {
    // The number is padded before the digits are computed, so the printed digits belong to the
    // printed number: 9194 becomes "00009194.38". Segment P of CNAB 240 strips the dot from this
    // result and gets the ten digits its field holds.
    const QString nosso = CompletarEsquerda(t.NossoNumero(), 8, u'0');
    return nosso + u'.' + CalculaDigitosChaveASBACE(nosso);
}

QString TDUVoBanrisul::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    QString agencia = c.Agencia().left(4);
    if (!c.AgenciaDigito.isEmpty())
        agencia += u'-' + c.AgenciaDigito;
    const QString& codigo = c.CodigoCedente;
    // Splits the code by position, so "900015046" at branch "0102" without a digit prints as
    // "0102/900015.0.46". A shorter code leaves the later parts empty, but the separators are
    // still printed.
    return agencia + u'/' + codigo.mid(0, 6) + u'.' + codigo.mid(6, 1) + u'.' + codigo.mid(7, 2);
}

QString TDUVoBanrisul::MontarCodigoBarras(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    // The pieces are 2 + 4 + 7 + 8 + 2 = 23 digits, and the two check digits bring them to the 25
    // of the barcode's free field. The digits cover the whole key, including the prefix that tells
    // who issues the slip, so the key must be complete before they are computed.
    const QString chave = (c.ResponEmissao == tbCliEmite ? QStringLiteral("21") : QStringLiteral("11")) +
                          CompletarEsquerda(SemBrancosNasPontas(c.Agencia()), 4, u'0') +
                          CompletarEsquerda(ApenasDigitos(c.CodigoCedente), 7, u'0') +
                          CompletarEsquerda(t.NossoNumero(), 8, u'0') + QStringLiteral("40");
    return montarCodigoComDV(t, chave + CalculaDigitosChaveASBACE(chave));
}

// The remittance number goes unused because this record has no field for it. Clearing the total
// here keeps amounts from a file that never reached its trailer out of the new one.
void TDUVoBanrisul::GerarRegistroHeader400(int, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    fTotal400 = {};
    // Positions count from 1, and each field starts where the one before it ends: 1 + 9 = 10, then
    // 10 + 17 = 27. Changing a width therefore means moving every later start, up to the sequence
    // number at 395.
    Registro r;
    r.em(1, QStringLiteral("01REMESSA"))
        .em(10, Espacos(17))
        .em(27, agenciaCodigo400(c))
        .em(40, Espacos(7))
        .em(47, campoA(nome(c.Nome), 30))
        .em(77, QStringLiteral("041BANRISUL"))
        .em(88, Espacos(7))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, Espacos(294))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

void TDUVoBanrisul::GerarRegistroTransacao400(const TDUVoTitulo& titulo, Remessa& remessa) {
    // The instructions and interest code this file chose stay in the title.
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    const TDUVoCedente& c = boleto().Cedente;
    if (t.CodigoMora().isEmpty())
        t.setCodigoMora(QStringLiteral("0"));
    const QString diasProtesto =
        diasAposVencimento(t.DataProtesto(), t.Vencimento(), QStringLiteral("Dias de protesto"));
    // With a protest date after the due date, an instruction already in the title is kept and an
    // empty one becomes "09". Without such a date the first instruction becomes "23", whatever it
    // held.
    if (!diasProtesto.isEmpty()) {
        if (t.Instrucao1.isEmpty())
            t.Instrucao1 = QStringLiteral("09");
    } else {
        t.Instrucao1 = QStringLiteral("23");
    }
    // A fine is announced by "18" in the second instruction, but a code already there wins. The
    // percentage itself goes into position 322 either way.
    if (t.PercentualMulta > 0 && t.Instrucao2.isEmpty())
        t.Instrucao2 = QStringLiteral("18");

    // This layout marks the linked and vendor portfolios with letters, while the 240 segment uses
    // digits for its own set of cases, so the codes are not interchangeable.
    QString carteira = QStringLiteral("1");
    if (t.CaracTitulo == tcVinculada)
        carteira = QStringLiteral("C");
    else if (t.CaracTitulo == tcVendor)
        carteira = QStringLiteral("F");
    // The value follows from who issues the slip, not from the kind of document; "08" covers the
    // cases other than the two tested here.
    QString especie = QStringLiteral("08");
    if (c.ResponEmissao == tbBancoEmite)
        especie = QStringLiteral("06");
    else if (c.ResponEmissao == tbBancoReemite)
        especie = QStringLiteral("04");
    // Numeric fields the title leaves without a value are zero-filled, never blank: the bank reads
    // every numeric position as digits.
    auto centavosOuZeros = [](Dinheiro v, int largura) { return v.dm > 0 ? centavos(v, largura) : zeros(largura); };
    const QString diasJuros = diasAposVencimento(t.DataMoraJuros, t.Vencimento(), QStringLiteral("Dias de juros"));

    Registro r;
    // The sequence number at 395 is taken from the size of the remittance before this record is
    // appended. With the header as its one entry, the first title gets "000002".
    r.em(1, QStringLiteral("1"))
        .em(2, Espacos(16))
        .em(18, agenciaCodigo400(c))
        .em(31, Espacos(7))
        .em(38, Espacos(25))
        .em(63, CompletarDireita(t.NossoNumero(), 8, u'0'))
        .em(71, CalculaDigitosChaveASBACE(t.NossoNumero()))
        .em(73, campoA(t.Mensagem.value(0), 32))
        .em(105, Espacos(3))
        .em(108, carteira)
        .em(109, ocorrencia400(t.OcorrenciaOriginal.Tipo))
        .em(111, campoA(t.NumeroDocumento, 10))
        .em(121, ddmmaa(t.Vencimento()))
        .em(127, centavos(t.ValorDocumento(), 13))
        .em(140, kBanco)
        .em(143, Espacos(5))
        .em(148, especie)
        .em(150, aceite(t.Aceite))
        .em(151, ddmmaa(t.DataDocumento))
        .em(157, codigoInstrucao(t.Instrucao1, 2, QStringLiteral("Instrução 1")))
        .em(159, codigoInstrucao(t.Instrucao2, 2, QStringLiteral("Instrução 2")))
        .em(161, CompletarEsquerda(SemBrancosNasPontas(t.CodigoMora()), 1, u' '))
        .em(162, centavosOuZeros(t.ValorMoraJuros, 12))
        .em(174, ddmmaa(t.DataDesconto))
        .em(180, centavosOuZeros(t.ValorDesconto, 13))
        .em(193, centavosOuZeros(t.ValorIOF, 13))
        .em(206, centavosOuZeros(t.ValorAbatimento, 13))
        .em(219, tipoInscricao400(t.Sacado.Pessoa))
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(nome(t.Sacado.NomeSacado), 35))
        .em(270, Espacos(5))
        .em(275, campoA(enderecoSacado(t.Sacado), 40))
        .em(315, Espacos(7))
        .em(322, t.PercentualMulta > 0 ? InteiroZeros(multaEmPercentual(t, 1, 3), 3) : zeros(3))
        .em(325, diasJuros.isEmpty() ? QStringLiteral("00") : diasJuros)
        .em(327, CompletarDireita(ApenasDigitos(t.Sacado.CEP), 8, u'0'))
        .em(335, campoA(t.Sacado.Cidade, 15))
        .em(350, campoA(t.Sacado.UF, 2))
        .em(352, Espacos(18))
        .em(370, diasProtesto.isEmpty() ? QStringLiteral("00") : diasProtesto)
        .em(372, Espacos(23))
        .em(395, InteiroZeros(remessa.size() + 1, 6));
    anexar(remessa, r.fechar(400));
    // The total grows after the record is built and appended, so a title that throws, for example
    // on an our number with letters, adds nothing to the trailer. The instruction codes already
    // written into the title do remain.
    fTotal400.dm += t.ValorDocumento().dm;
}

void TDUVoBanrisul::GerarRegistroTrailler400(Remessa& remessa) {
    Registro r;
    // The total has to be turned into text before it is cleared below.
    r.em(1, QStringLiteral("9"))
        .em(2, Espacos(26))
        .em(28, centavos(fTotal400, 13))
        .em(41, Espacos(354))
        .em(395, InteiroZeros(remessa.size() + 1, 6));
    anexar(remessa, r.fechar(400));
    fTotal400 = {};
}

QString TDUVoBanrisul::GerarRegistroHeader240(int numeroRemessa) {
    const TDUVoCedente& c = boleto().Cedente;
    // The clock is read once, so the file header and the batch header carry the same date even
    // when generation runs past midnight.
    const QDateTime agora = boleto().Relogio();
    const QString inscricao = digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"));
    // GerarRegistroTransacao240 continues from these counters, so the header has to come first.
    // Clearing them here also drops what an unfinished file left behind.
    FiQtdSegmentoR = 0;
    fSegmentos240 = 0;
    fTotal240 = {};

    Registro a;
    a.em(1, kBanco)
        .em(4, QStringLiteral("0000"))
        .em(8, QStringLiteral("0"))
        .em(9, Espacos(9))
        .em(18, tipoInscricao240(c.TipoInscricao))
        .em(19, campoN(inscricao, 14, QStringLiteral("CNPJ/CPF do cedente")))
        .em(33, campoN(ApenasDigitos(c.Convenio), 13, QStringLiteral("Convênio")))
        .em(46, Espacos(7))
        .em(53, QStringLiteral("0"))
        .em(54, campoN(ApenasDigitos(c.Agencia()), 4, QStringLiteral("Agência")))
        .em(58, QStringLiteral(" "))
        .em(59, campoN(ApenasDigitos(c.Conta()), 12, QStringLiteral("Conta")))
        .em(71, campoA(c.ContaDigito, 1))
        .em(72, QStringLiteral(" "))
        .em(73, campoA(nome(c.Nome), 30))
        .em(103, campoA(MaiusculasAZ(fNome), 30))
        .em(133, Espacos(10))
        .em(143, QStringLiteral("1"))
        .em(144, agora.toString(QStringLiteral("ddMMyyyyHHmmss")))
        .em(158, InteiroZeros(numeroRemessa, 6))
        .em(164, QStringLiteral("040"))
        .em(167, QStringLiteral("00000"))
        .em(172, Espacos(69));

    Registro l;
    // The batch header repeats the issuer's data, but at its own widths: the registration takes 15
    // positions instead of 14 and the branch 5 instead of 4. The offsets of the file header
    // therefore cannot be reused.
    l.em(1, kBanco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("1"))
        .em(9, QStringLiteral("R"))
        .em(10, QStringLiteral("01"))
        .em(12, QStringLiteral("00"))
        .em(14, QStringLiteral("020"))
        .em(17, QStringLiteral(" "))
        .em(18, tipoInscricao240(c.TipoInscricao))
        .em(19, campoN(inscricao, 15, QStringLiteral("CNPJ/CPF do cedente")))
        .em(34, campoN(ApenasDigitos(c.Convenio), 13, QStringLiteral("Convênio")))
        .em(47, Espacos(7))
        .em(54, campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência")))
        .em(59, campoA(c.AgenciaDigito, 1))
        .em(60, campoN(ApenasDigitos(c.Conta()), 12, QStringLiteral("Conta")))
        .em(72, campoA(c.ContaDigito, 1))
        .em(73, QStringLiteral(" "))
        .em(74, CompletarEsquerda(c.Nome, 30, u' '))  // right-aligned here, unlike the file header
        .em(104, Espacos(80))
        .em(184, InteiroZeros(numeroRemessa, 8))
        .em(192, agora.date().toString(QStringLiteral("ddMMyyyy")))
        .em(200, zeros(8))
        .em(208, Espacos(33));
    return a.fechar(240) + QStringLiteral("\r\n") + l.fechar(240);
}

// Returns segments P and Q, plus R when there is a fine, joined by CR LF with no break after the
// last one. The counters and the total change at the very end, so an exception on the way leaves
// them as they were.
QString TDUVoBanrisul::GerarRegistroTransacao240(const TDUVoTitulo& titulo) {
    // The write-off code this file chose stays in the title.
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    const TDUVoCedente& c = boleto().Cedente;
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    // The blank written back for "no code" counts as empty, so the same titles can go into a second file.
    const QString instrucao2 = SemBrancosNasPontas(t.Instrucao2);
    // In this layout the second instruction holds the write-off code. An empty one becomes "1" if
    // the write-off date is after the due date, otherwise a blank that segment P turns into "0".
    // Besides that, "0", "1" and "2" are accepted after trimming; anything else throws, including
    // the two-digit instructions of the 400 layout.
    if (instrucao2.isEmpty())
        t.Instrucao2 = baixa ? QStringLiteral("1") : QStringLiteral(" ");
    else if (instrucao2 == QLatin1String("0") || instrucao2 == QLatin1String("1") || instrucao2 == QLatin1String("2"))
        t.Instrucao2 = instrucao2;
    else
        throw Erro(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));

    const QString movimento = ocorrencia240(t.OcorrenciaOriginal.Tipo);
    const QString inscricaoSacado = digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado"));
    // Segments are numbered across the whole file; the count is kept only once the title is whole.
    int seq = fSegmentos240;
    // Fills positions 1 to 17, so each segment continues at 18. Every call uses up a number, so it
    // must run once per segment and in output order: a first title with a fine takes 1, 2 and 3,
    // and the next title starts at 4.
    auto inicio = [&](Registro& r, const char* segmento) {
        r.em(1, QStringLiteral("04100013"))
            .em(9, numeroNoLote240(++seq))
            .em(14, QLatin1String(segmento))
            .em(16, movimento);
    };

    QString carteira = QStringLiteral("1");
    switch (t.CaracTitulo) {
    case tcVinculada: carteira = QStringLiteral("2"); break;
    case tcCaucionada: carteira = QStringLiteral("3"); break;
    case tcDescontada: carteira = QStringLiteral("4"); break;
    default: break;
    }
    const bool desconto = t.ValorDesconto.dm > 0;
    // Three digits: a leading "1" and the days between due date and protest. Due on the 10th and
    // protested on the 15th gives "105"; no date, or zero days, stays "000".
    QString protesto = QStringLiteral("000");
    if (t.DataProtesto().isValid()) {
        const QString dias =
            campoDias(diasEntre(t.Vencimento(), t.DataProtesto()), 2, QStringLiteral("Dias de protesto"));
        if (dias != QLatin1String("00"))
            protesto = QStringLiteral("1") + dias;
    }

    Registro p;
    inicio(p, "P ");
    // Optional groups keep their full width when absent. Interest at 118 is "1", an eight-digit
    // date and a 15-digit amount, 24 positions in all, hence the 24 zeros without an interest
    // date. The discount type at 142 is "0" for none, "1" with a date and "3" without one, and its
    // date field is zeroed unless there is both an amount and a date.
    p.em(18, campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência")))
        .em(23, campoA(c.AgenciaDigito, 1))
        .em(24, campoN(ApenasDigitos(c.Conta()), 12, QStringLiteral("Conta")))
        .em(36, campoA(c.ContaDigito, 1))
        .em(37, QStringLiteral(" "))
        .em(38, campoN(ApenasDigitos(MontarCampoNossoNumero(t)), 10, QStringLiteral("Nosso número")))
        .em(48, Espacos(10))
        .em(58, carteira)
        .em(59, QStringLiteral("1020"))
        .em(63, campoA(t.NumeroDocumento, 15))
        .em(78, ddmmaaaa(t.Vencimento()))
        .em(86, centavos(t.ValorDocumento(), 15))
        .em(101, QStringLiteral("00000002"))
        .em(109, aceite(t.Aceite))
        .em(110, ddmmaaaa(t.DataProcessamento.date()))
        .em(118, t.DataMoraJuros.isValid()
                     ? QStringLiteral("1") + ddmmaaaa(t.DataMoraJuros) + centavos(t.ValorMoraJuros, 15)
                     : zeros(24))
        .em(142, !desconto                  ? QStringLiteral("0")
                 : t.DataDesconto.isValid() ? QStringLiteral("1")
                                            : QStringLiteral("3"))
        .em(143, desconto && t.DataDesconto.isValid() ? ddmmaaaa(t.DataDesconto) : zeros(8))
        .em(151, desconto ? centavos(t.ValorDesconto, 15) : zeros(15))
        .em(166, centavos(t.ValorIOF, 15))
        .em(181, centavos(t.ValorAbatimento, 15))
        .em(196, campoA(t.NumeroDocumento, 15))
        .em(211, Espacos(10))
        .em(221, protesto)
        // The bank reads 224-227 as numbers: no write-off is "0000", never blanks.
        .em(224, t.Instrucao2 == QLatin1String(" ") ? QStringLiteral("0") : t.Instrucao2)
        .em(225, t.DataBaixa.isValid()
                     ? campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 3, QStringLiteral("Dias para baixa"))
                     : zeros(3))
        .em(228, QStringLiteral("09"))
        .em(230, zeros(10))
        .em(240, QStringLiteral(" "));
    QString texto = p.fechar(240);

    Registro q;
    inicio(q, "Q ");
    // The postal code field has eight positions, so the hyphen is removed first: "90010-000" goes
    // out as "90010000".
    q.em(18, tipoInscricao240(t.Sacado.Pessoa))
        .em(19, campoN(inscricaoSacado, 15, QStringLiteral("CNPJ/CPF do sacado")))
        .em(34, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(74, campoA(t.Sacado.Logradouro, 40))
        .em(114, campoA(t.Sacado.Bairro, 15))
        .em(129, campoA(QString(t.Sacado.CEP).remove(u'-'), 8))
        .em(137, campoA(t.Sacado.Cidade, 15))
        .em(152, campoA(t.Sacado.UF, 2))
        .em(154, zeros(16))
        .em(170, Espacos(40))
        .em(210, QStringLiteral("000"))
        .em(213, Espacos(28));
    texto += QStringLiteral("\r\n") + q.fechar(240);

    // Counted in a local for the same reason as the sequence number: it is stored once the whole
    // title has succeeded.
    int segmentosR = FiQtdSegmentoR;
    if (t.PercentualMulta > 0) {
        // The fine goes out here as an amount in cents, whereas the 400 record carries it as a
        // percentage.
        const long long multa = multaEmCentavos(t);
        Registro r;
        inicio(r, "R ");
        r.em(18, zeros(48))
            .em(66, QStringLiteral("1"))
            .em(67, ddmmaaaa(dataDaMulta(t.DataMulta, t.Vencimento())))
            .em(75, InteiroZeros(multa, 15))
            .em(90, Espacos(90))
            .em(180, zeros(28))
            .em(208, Espacos(33));
        texto += QStringLiteral("\r\n") + r.fechar(240);
        ++segmentosR;
    }
    // Nothing after this point can reject the title, so numbering, R count and total move
    // together. After a title that threw, the next one takes the numbers it would have used,
    // leaving no gap.
    fSegmentos240 = seq;
    FiQtdSegmentoR = segmentosR;
    fTotal240.dm += t.ValorDocumento().dm;
    return texto;
}

// The number of titles comes from the caller, while the R count and the total come from the
// transaction calls. The figures agree when the caller passes the number of titles that were
// actually written.
QString TDUVoBanrisul::GerarRegistroTrailler240(qsizetype titulos) {
    // The header and one item per title; each title has its P and Q segments, some an R as well.
    const long long n = titulos + 1;
    // Three titles, one with a fine, give n = 4 and 2 * 4 + 1 = 9: batch header, three P, three Q,
    // one R and this batch trailer. The file trailer gets 9 + 2 = 11, which adds the file header
    // and itself.
    const long long registros = 2 * n + FiQtdSegmentoR;
    Registro l;
    l.em(1, QStringLiteral("04100015"))
        .em(9, Espacos(9))
        .em(18, InteiroZeros(registros, 6))
        .em(24, InteiroZeros(n - 1, 6))
        .em(30, centavos(fTotal240, 17))
        .em(47, zeros(77))
        .em(124, Espacos(117));
    // The counters can be cleared now because the record already holds them as text and the file
    // trailer needs just the local record count.
    FiQtdSegmentoR = 0;
    fSegmentos240 = 0;
    fTotal240 = {};
    return l.fechar(240) + QStringLiteral("\r\n") + traillerArquivo240(kBanco, registros + 2, u'0');
}

}  // namespace boleto
