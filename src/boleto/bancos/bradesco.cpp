/*
 * Builds what a Bradesco slip and its remittance files need: the our-number digit, the barcode,
 * the two text boxes, and the CNAB 400 and 240 records. Each record is a chain of em(start, text)
 * calls with positions counted from 1, closed by fechar at 400 or 240. The 400 methods append to
 * the remittance and number records from its current size, so header, titles and trailer must come
 * in that order. The 240 methods return text and number the segments from the title's index in the
 * boleto's list. Both file formats and the slip share one digit calculation, which works through
 * the inherited Modulo.
 */
#include "boleto/bancos/bradesco.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"

namespace boleto {

namespace {

// Fills positions 109-110 of the CNAB 400 title record. A kind without a case of its own goes out
// as "01", so a newly added kind takes that code until it gets a case. The "31" also steers
// GerarRegistroTransacao400, which compares against that text when it fills the instruction field.
QString codigoOcorrencia400(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaProtestoFinsFalimentares: return QStringLiteral("03");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaAlterarControleParticipante: return QStringLiteral("07");
    case toRemessaAlterarNumeroControle: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtestoBaixa: return QStringLiteral("18");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("19");
    case toRemessaAlterarValorTitulo: return QStringLiteral("20");
    case toRemessaTransferenciaCarteira: return QStringLiteral("23");
    case toRemessaDevTransferenciaCarteira: return QStringLiteral("24");
    case toRemessaOutrasOcorrencias: return QStringLiteral("31");
    default: return QStringLiteral("01");
    }
}

// CNAB 400: the kind trimmed and compared exactly; an unknown kind is written itself, untrimmed.
QString especie400(const QString& especie) {
    // Matching is case-sensitive, unlike especie240: "DM" gives "01" but "dm" counts as unknown.
    static const std::pair<const char16_t*, const char16_t*> tabela[] = {
        {u"DM", u"01"}, {u"NP", u"02"}, {u"NS", u"03"}, {u"CS", u"04"}, {u"ND", u"11"}, {u"DS", u"12"}, {u"OU", u"99"}};
    const QString e = SemBrancosNasPontas(especie);
    for (const auto& [sigla, codigo] : tabela)
        if (e == QStringView(sigla))
            return QString::fromUtf16(codigo);
    // A kind already given as a code, such as "12", passes through here unchanged; the caller then
    // fits the result into two positions.
    return especie;
}

// CNAB 240: the kind as stored, without regard to case.
QString especie240(const QString& especie) {
    // The place in this table is the code itself: "CH" at index 0 gives "01", "DM" gives "02" and
    // "CPR" at index 24 gives "25". Sorting the table, or inserting an entry anywhere but at the
    // end, changes the code of the kinds after it.
    static const char* const tabela[] = {"CH",  "DM", "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE",
                                         "NCI", "NCR", "NP", "NPR", "TM", "TS", "NS", "RC", "FAT",
                                         "ND",  "AP", "ME", "PC", "NF", "DD", "CPR"};
    for (int i = 0; i < static_cast<int>(std::size(tabela)); ++i)
        if (especie.compare(QLatin1String(tabela[i]), Qt::CaseInsensitive) == 0)
            return InteiroZeros(i + 1, 2);
    return QStringLiteral("99");
}

// The result goes into both position 61 and position 62 of segment P. The switch has no default,
// so a compiler can warn when an enumerator is left out; the return after it covers a value
// outside the enumerators and answers as for tbCliEmite.
QString codigoEmissao(TDUVoResponEmissao r) {
    switch (r) {
    case tbCliEmite: return QStringLiteral("2");
    case tbBancoEmite: return QStringLiteral("1");
    case tbBancoReemite: return QStringLiteral("4");
    case tbBancoNaoReemite: return QStringLiteral("5");
    case tbBancoPreEmite: return QStringLiteral("3");  // "bank pre-issues" in the banks' code list; the layout fixes none
    }
    return QStringLiteral("2");
}

// Depends on the numeric values of the enumerators: value 0 gives "1", value 1 gives "2". Moving
// or inserting an enumerator changes what position 58 of segment P says, and since that field is
// one position wide, 8 is the highest value that fits.
QString caracTitulo(TDUVoCaracTitulo c) { return QString::number(static_cast<int>(c) + 1); }

// The account check digit of the CNAB 240 headers: the next-to-last character, the only one when there is one.
QString digitoConta240(const QString& contaDigito) {
    // With "12" this gives "1", with "5" it gives "5", and an empty digit stays empty. The batch
    // header writes the last character separately, so for "12" its positions 72 and 73 read "1"
    // and "2".
    if (contaDigito.size() >= 2)
        return contaDigito.mid(contaDigito.size() - 2, 1);
    return contaDigito;
}

const QString kBanco = QStringLiteral("237");

}  // namespace

// The sizes match the barcode's free field: 4 of agency, 2 of carteira, 11 of our number and 7 of
// account make 24, and a closing zero makes 25. MontarCodigoBarras has its own literal 7 for the
// account, so a change to fTamanhoConta must be made there too.
TDUVoBancoBradesco::TDUVoBancoBradesco(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 237;
    fDigito = 2;
    fNome = QStringLiteral("Bradesco");
    TamanhoMaximoNossoNum = 11;
    fTamanhoAgencia = 4;
    fTamanhoConta = 7;
    fTamanhoCarteira = 2;
}

// Modulo 11 over carteira and our number joined, with weights 2 to 7 from the right. Carteira 19
// and number 00000000002 sum to 4 + 63 + 2 = 69, which leaves 3, so the digit is 11 - 3 = 8.
// Modulo is shared by the calculations of this object, so CalculoPadrao has to come first, to drop
// earlier settings, and the limit of 7 after it.
QString TDUVoBancoBradesco::CalcularDigitoVerificador(const TDUVoTitulo& titulo) {
    Modulo.CalculoPadrao();
    Modulo.MultiplicadorFinal = 7;
    Modulo.Documento = titulo.Carteira() + titulo.NossoNumero();
    Modulo.Calcular();
    // A remainder of 1 would need the digit 11 - 1 = 10, which does not fit one position; the
    // letter P stands for it.
    if (Modulo.ModuloFinal == 1)
        return QStringLiteral("P");
    return QString::number(Modulo.DigitoFinal);
}

QString TDUVoBancoBradesco::MontarCampoNossoNumero(const TDUVoTitulo& titulo) {
    return titulo.Carteira() + u'/' + titulo.NossoNumero() + u'-' + CalcularDigitoVerificador(titulo);
}

// Reads the issuer through the title's own boleto, and prints agency and account as stored,
// without padding: agency 1234 digit 5 and account 0012345 digit 6 give "1234-5/0012345-6".
QString TDUVoBancoBradesco::MontarCampoCodigoCedente(const TDUVoTitulo& titulo) {
    const TDUVoCedente& c = titulo.DUVoBoleto()->Cedente;
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QString TDUVoBancoBradesco::MontarCodigoBarras(const TDUVoTitulo& titulo) {
    const TDUVoCedente& c = titulo.DUVoBoleto()->Cedente;
    // Agency (4), carteira (2), our number (11), account (7) and a fixed zero, 25 positions in
    // all. Carteira and our number are not padded here, so the total holds only if they arrive
    // with 2 and 11 characters. Of a longer account the last seven characters are kept.
    const QString campoLivre = CompletarEsquerda(ApenasDigitos(c.Agencia()), fTamanhoAgencia, u'0') + titulo.Carteira() +
                               titulo.NossoNumero() + CompletarEsquerda(c.Conta().right(7), 7, u'0') + u'0';
    return montarCodigoComDV(titulo, campoLivre);
}

// Must be the first record appended: it carries the fixed number 000001, and the title records
// take theirs from the number of lines already there. Each start is the previous start plus the
// previous width, for example 118 + 277 = 395, so a change in one width has to be balanced in a
// neighbour.
void TDUVoBancoBradesco::GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    Registro r;
    r.em(1, QStringLiteral("0"))
        .em(2, QStringLiteral("1"))
        .em(3, QStringLiteral("REMESSA"))
        .em(10, QStringLiteral("01"))
        .em(12, campoA(QStringLiteral("COBRANCA"), 15))
        .em(27, campoN(c.CodigoCedente, 20, QStringLiteral("Código do cedente")))
        .em(47, campoA(nome(c.Nome), 30))
        .em(77, kBanco)
        .em(80, campoA(QStringLiteral("BRADESCO"), 15))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, Espacos(8))
        .em(109, QStringLiteral("MX"))
        .em(111, campoN(QString::number(numeroRemessa), 7, QStringLiteral("Número da remessa")))
        .em(118, Espacos(277))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

void TDUVoBancoBradesco::GerarRegistroTransacao400(const TDUVoTitulo& t, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    // W, G, K and V are the carteira, agency, account and account digit, in 3 + 5 + 7 + 1 = 16
    // positions that fill 22 to 37. They are worked out once because the message record repeats
    // them from 367 on, where both records must name the same account and title.
    const QString W = InteiroZeros(inteiroOuZero(SemBrancosNasPontas(t.Carteira())), 3);
    const QString G = InteiroZeros(inteiroOuZero(ApenasDigitos(c.Agencia())), 5);
    const QString K = InteiroZeros(inteiroOuZero(ApenasDigitos(c.Conta())), 7);
    const QString V = CompletarEsquerda(SemBrancosNasPontas(c.ContaDigito), 1, u'0');
    const QString O = t.NossoNumero();
    QString D;
    // The digit is "0" when there is no number at all, and also when the bank issues the slip and
    // the number is all zeros. A zero number with any other issuer still gets its calculated
    // digit.
    if (t.NossoNumero().isEmpty())
        D = QStringLiteral("0");
    else if (c.ResponEmissao == tbBancoEmite &&
             inteiroOuZero(CompletarEsquerda(ApenasDigitos(t.NossoNumero()), 11, u'0')) == 0)
        D = QStringLiteral("0");  // the bank numbers the title
    else
        D = CalcularDigitoVerificador(t);
    const QString ocorrencia = codigoOcorrencia400(t.OcorrenciaOriginal.Tipo);

    const QString instrucao1 = codigoInstrucao(t.Instrucao1, 2, QStringLiteral("Instrução 1"));
    const QString instrucao2 = codigoInstrucao(t.Instrucao2, 2, QStringLiteral("Instrução 2"));
    QString instrucao;
    // Fills the four positions 157 to 160, and the order of the branches is the priority: protest,
    // then occurrence 31, then write-off, then the two plain instructions. A protest date counts
    // only when it is later than the due date. Due on the 10th, protest on the 15th and no first
    // instruction gives "06" + "05" = "0605"; a first instruction of "07" would give "0705".
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        QString primeira = instrucao1;
        if (primeira == QStringLiteral("00"))
            primeira = QStringLiteral("06");
        instrucao =
            primeira + campoDias(diasEntre(t.Vencimento(), t.DataProtesto()), 2, QStringLiteral("Dias de protesto"));
    } else if (ocorrencia == QStringLiteral("31")) {
        instrucao = QStringLiteral("9999");
    } else if (t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento()) {
        // The write-off days take the place of the first instruction's usual partner: the second
        // instruction moves to 157 and the days follow at 159. With instruction "02" and a
        // write-off 30 days after the due date the field reads "0230".
        instrucao = instrucao2 +
                    campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 2, QStringLiteral("Dias para baixa"));
    } else {
        instrucao = instrucao1 + instrucao2;
    }

    // Position 66 of the record tests the same PercentualMulta > 0 to choose its "2" or "0". The
    // two conditions have to stay alike, or the flag and the percentage at 67 would contradict
    // each other.
    const QString multa = t.PercentualMulta > 0 ? InteiroZeros(multaEmPercentual(t, 2, 4), 4) : zeros(4);

    const QString pessoa = tipoInscricao400(t.Sacado.Pessoa);

    const QDate desconto = t.DataDesconto;
    // A discount date before 1 January 2000 counts as no date: 31/12/1999 is written as 000000,
    // while 01/01/2000 is written as 010100.
    const QString dataDesconto =
        (desconto.isValid() && desconto >= QDate(2000, 1, 1)) ? desconto.toString(QStringLiteral("ddMMyy")) : zeros(6);
    // Taken before anything is appended. With only the header in the remittance the title gets 2,
    // and its message record, if there is one, gets 3. This relies on remessa.size() counting
    // records, both of them for a title that has two.
    const int sequencia = static_cast<int>(remessa.size()) + 1;

    Registro r;
    // The first message travels here, in the 60 positions from 335; value(0) yields an empty
    // string when the list is empty, so a title without messages needs no separate case. W to D
    // come from the values prepared above, and the record number closes the line at 395.
    r.em(1, QStringLiteral("1"))
        .em(2, zeros(19))
        .em(21, QStringLiteral("0"))
        .em(22, W)
        .em(25, G)
        .em(30, K)
        .em(37, V)
        .em(38, campoA(t.SeuNumero, 25))
        .em(63, QStringLiteral("000"))
        .em(66, t.PercentualMulta > 0 ? QStringLiteral("2") : QStringLiteral("0"))
        .em(67, campoN(multa, 4, QStringLiteral("Percentual de multa")))
        .em(71, campoN(O, 11, QStringLiteral("Nosso número")))
        .em(82, campoA(D, 1))
        .em(83, centavos(t.ValorDescontoAntDia, 10))
        .em(93, t.CarteiraEnvio == tceCedente ? QStringLiteral("2") : QStringLiteral("1"))
        .em(94, QStringLiteral(" "))
        .em(95, Espacos(10))
        .em(105, QStringLiteral(" "))
        .em(106, QStringLiteral("2"))
        .em(107, Espacos(2))
        .em(109, ocorrencia)
        .em(111, campoA(t.NumeroDocumento, 10))
        .em(121, campoData(t.Vencimento(), QStringLiteral("ddMMyy")))
        .em(127, centavos(t.ValorDocumento(), 13))
        .em(140, zeros(8))
        .em(148, campoA(especie400(t.EspecieDoc), 2))
        .em(150, QStringLiteral("N"))
        .em(151, campoData(t.DataDocumento, QStringLiteral("ddMMyy")))
        .em(157, instrucao)
        .em(161, centavos(t.ValorMoraJuros, 13))
        .em(174, dataDesconto)
        .em(180, centavos(t.ValorDesconto, 13))
        .em(193, centavos(t.ValorIOF, 13))
        .em(206, centavos(t.ValorAbatimento, 13))
        .em(219, pessoa)
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(275, campoA(enderecoSacado(t.Sacado), 40))
        .em(315, Espacos(12))
        .em(327, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP do sacado")))
        .em(335, campoA(t.Mensagem.value(0), 60))
        .em(395, InteiroZeros(sequencia, 6));
    QString texto = r.fechar(400);

    // The first message is already in the title record, so a second record is needed only from two
    // messages on. It takes messages 2 to 5, 80 positions each, which fill 2 to 321; value() gives
    // an empty string for those not present, and a sixth message is not written.
    if (t.Mensagem.size() >= 2) {
        Registro m;
        m.em(1, QStringLiteral("2"))
            .em(2, campoA(t.Mensagem.value(1), 80))
            .em(82, campoA(t.Mensagem.value(2), 80))
            .em(162, campoA(t.Mensagem.value(3), 80))
            .em(242, campoA(t.Mensagem.value(4), 80))
            .em(322, zeros(6))
            .em(328, zeros(13))
            .em(341, zeros(6))
            .em(347, zeros(13))
            .em(360, Espacos(7))
            .em(367, W)
            .em(370, G)
            .em(375, K)
            .em(382, V)
            .em(383, campoN(O, 11, QStringLiteral("Nosso número")))
            .em(394, campoA(D, 1))
            .em(395, InteiroZeros(sequencia + 1, 6));
        texto += QStringLiteral("\r\n") + m.fechar(400);
    }
    // The remittance is touched only here, with both records in one piece. An exception thrown
    // while a field is being built therefore leaves the remittance as it was, and the numbering of
    // later titles stays in step.
    anexar(remessa, texto);
}

void TDUVoBancoBradesco::GerarRegistroTrailler400(Remessa& remessa) {
    // The size is read before the trailer itself is added, so this has to run after the last
    // title.
    anexar(remessa, traillerArquivo400(remessa.size()));
}

// Returns two records joined by a line break: the file header, batch 0000, and the header of the
// single batch, 0001. The clock is read once, so that a run around midnight cannot give the two
// records different dates.
QString TDUVoBancoBradesco::GerarRegistroHeader240(int numeroRemessa) {
    const TDUVoCedente& c = boleto().Cedente;
    const QDateTime agora = boleto().Relogio();
    const QString inscricao = digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"));
    const QString digitoConta = digitoConta240(c.ContaDigito);

    Registro a;
    a.em(1, kBanco)
        .em(4, QStringLiteral("0000"))
        .em(8, QStringLiteral("0"))
        .em(9, Espacos(9))
        .em(18, tipoInscricao240(c.TipoInscricao))
        .em(19, campoN(inscricao, 14, QStringLiteral("CNPJ/CPF do cedente")))
        .em(33, campoN(c.Convenio, 20, QStringLiteral("Convênio")))
        .em(53, campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência")))
        .em(58, campoA(c.AgenciaDigito.left(1), 1))
        .em(59, campoN(c.Conta(), 12, QStringLiteral("Conta")))
        .em(71, campoA(digitoConta, 1))
        .em(72, QStringLiteral(" "))
        .em(73, campoA(nome(c.Nome), 30))
        .em(103, campoA(QStringLiteral("BRADESCO"), 30))
        .em(133, Espacos(10))
        .em(143, QStringLiteral("1"))
        .em(144, agora.date().toString(QStringLiteral("ddMMyyyy")))
        .em(152, agora.time().toString(QStringLiteral("HHmmss")))
        .em(158, campoN(QString::number(numeroRemessa), 6, QStringLiteral("Número da remessa")))
        .em(164, QStringLiteral("084"))
        .em(167, QStringLiteral("06250"))
        .em(172, Espacos(20))
        .em(192, campoA(QStringLiteral("REMESSA-PRODUCAO"), 20))
        .em(212, Espacos(29));

    Registro l;
    // The issuer's registration takes 15 positions here against 14 in the file header, which is
    // why the fields after it start one position later. This chain ends at position 73, and
    // fimHeaderLote240 adds the remaining fields, so it must be called after the chain and before
    // fechar.
    l.em(1, kBanco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("1"))
        .em(9, QStringLiteral("R"))
        .em(10, QStringLiteral("01"))
        .em(12, Espacos(2))
        .em(14, QStringLiteral("042"))
        .em(17, QStringLiteral(" "))
        .em(18, tipoInscricao240(c.TipoInscricao))
        .em(19, campoN(inscricao, 15, QStringLiteral("CNPJ/CPF do cedente")))
        .em(34, campoN(c.Convenio, 20, QStringLiteral("Convênio")))
        .em(54, campoN(c.Agencia(), 5, QStringLiteral("Agência")))
        .em(59, campoN(ApenasDigitos(c.AgenciaDigito).left(1), 1, QStringLiteral("Dígito da agência")))
        .em(60, campoN(c.Conta(), 12, QStringLiteral("Conta")))
        .em(72, campoN(digitoConta, 1, QStringLiteral("Dígito da conta")))
        .em(73, c.ContaDigito.size() >= 2 ? c.ContaDigito.right(1) : QStringLiteral(" "));
    fimHeaderLote240(l, nome(c.Nome), numeroRemessa, agora.date());
    return a.fechar(240) + QStringLiteral("\r\n") + l.fechar(240);
}

// Returns the segments P, Q and R of one title, in that order and without a condition on any of
// them. Numbering and trailer totals both count on three segments per title, so adding an optional
// segment means changing the numbering below and GerarRegistroTrailler240 together.
QString TDUVoBancoBradesco::GerarRegistroTransacao240(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    const int indice = boleto().ListadeBoletos.indiceDe(t);
    const QString movimento = codigoMovimento240Febraban(t.OcorrenciaOriginal.Tipo);
    // Writes the first 17 positions that the three segments share. The number comes from the
    // title's place in the list, not from a counter: the title at index 0 gets 1, 2 and 3, the one
    // at index 1 gets 4, 5 and 6. The title must therefore belong to this boleto's list, and the
    // titles must be written in list order.
    auto inicio = [&](Registro& r, int segmento, const char* letra) {
        r.em(1, kBanco)
            .em(4, QStringLiteral("0001"))
            .em(8, QStringLiteral("3"))
            .em(9, numeroNoLote240(3LL * indice + segmento))
            .em(14, QLatin1String(letra))
            .em(15, QStringLiteral(" "))
            .em(16, movimento);
    };
    const QString emissao = codigoEmissao(c.ResponEmissao);

    QString codJuros, dataJuros = zeros(8), valorJuros = zeros(15);
    // A code set on the title wins over the amount, and only its first character is used. Without
    // one, the amount decides: "1" when there is interest, "3" when there is none. Date and value
    // stay zeros unless the amount is above zero, whatever the code says.
    if (!t.CodigoMora().isEmpty())
        codJuros = t.CodigoMora().left(1);
    else
        codJuros = t.ValorMoraJuros.dm > 0 ? QStringLiteral("1") : QStringLiteral("3");
    if (t.ValorMoraJuros.dm > 0) {
        if (t.DataMoraJuros.isValid())
            dataJuros = t.DataMoraJuros.toString(QStringLiteral("ddMMyyyy"));
        valorJuros = centavos(t.ValorMoraJuros, 15);
    }

    QString codDesconto = QStringLiteral("0"), dataDesconto = zeros(8), valorDesconto = zeros(15);
    if (t.ValorDesconto.dm > 0) {
        codDesconto = t.TipoDesconto == tdPercentualAteDataInformada ? QStringLiteral("2") : QStringLiteral("1");
        dataDesconto = campoData(t.DataDesconto, QStringLiteral("ddMMyyyy"));
        valorDesconto = centavos(t.ValorDesconto, 15);
    }

    // Starts as "3" with no days, meaning no protest. With a protest date and a positive number of
    // days it becomes "2" for business days or "1" otherwise. The days come from DiasDeProtesto(),
    // whereas the CNAB 400 record counts them from the due date to the protest date.
    QString codProtesto = QStringLiteral("3"), diasProtesto = QStringLiteral("00");
    if (t.DataProtesto().isValid() && t.DiasDeProtesto() > 0) {
        codProtesto = t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1");
        diasProtesto = campoDias(t.DiasDeProtesto(), 2, QStringLiteral("Dias de protesto"));
    }

    // Code "2" with 000 days unless the write-off date is later than the due date. A write-off 60
    // days after it gives "1" and "060"; one on the due date itself does not count.
    QString codBaixa = QStringLiteral("2"), diasBaixa = QStringLiteral("000");
    if (t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento()) {
        codBaixa = QStringLiteral("1");
        diasBaixa = campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 3, QStringLiteral("Dias para baixa"));
    }

    Registro p;
    inicio(p, 1, "P");
    // Position 196 carries the client's own reference and falls back to the document number when
    // that is empty.
    p.em(18, campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência")))
        .em(23, c.AgenciaDigito.isEmpty() ? QStringLiteral("0") : c.AgenciaDigito.left(1))
        .em(24, campoN(c.Conta(), 12, QStringLiteral("Conta")))
        .em(36, c.ContaDigito.isEmpty() ? QStringLiteral("0") : c.ContaDigito.left(1))
        .em(37, QStringLiteral(" "))
        .em(38, campoN(t.Carteira(), 3, QStringLiteral("Carteira")))
        .em(41, zeros(5))
        .em(46, campoN(t.NossoNumero(), 11, QStringLiteral("Nosso número")))
        .em(57, campoN(CalcularDigitoVerificador(t), 1, QStringLiteral("Dígito do nosso número")))
        .em(58, caracTitulo(t.CaracTitulo))
        .em(59, QStringLiteral("1"))
        .em(60, QStringLiteral("1"))
        .em(61, emissao)
        .em(62, emissao)
        .em(63, campoA(t.NumeroDocumento, 15))
        .em(78, campoData(t.Vencimento(), QStringLiteral("ddMMyyyy")))
        .em(86, centavos(t.ValorDocumento(), 15))
        .em(101, zeros(5))
        .em(106, QStringLiteral("0"))
        .em(107, campoA(especie240(t.EspecieDoc), 2))
        .em(109, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(110, campoData(t.DataDocumento, QStringLiteral("ddMMyyyy")))
        .em(118, codJuros)
        .em(119, dataJuros)
        .em(127, valorJuros)
        .em(142, codDesconto)
        .em(143, dataDesconto)
        .em(151, valorDesconto)
        .em(166, centavos(t.ValorIOF, 15))
        .em(181, centavos(t.ValorAbatimento, 15))
        .em(196, campoA(t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero, 25))
        .em(221, codProtesto)
        .em(222, diasProtesto)
        .em(224, codBaixa)
        .em(225, diasBaixa)
        .em(228, QStringLiteral("09"))
        .em(230, zeros(10))
        .em(240, QStringLiteral(" "));

    const QString cep = ApenasDigitos(t.Sacado.CEP);
    Registro q;
    inicio(q, 2, "Q");
    // The postal code is split over two fields: 01310100 gives "01310" at 129 and "100" at 134.
    q.em(18, t.Sacado.Pessoa == pJuridica ? QStringLiteral("2") : QStringLiteral("1"))
        .em(19, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 15))
        .em(34, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(74, campoA(enderecoSacado(t.Sacado), 40))
        .em(114, campoA(t.Sacado.Bairro, 15))
        .em(129, campoN(cep.left(5), 5, QStringLiteral("CEP")))
        .em(134, campoA(cep.right(3), 3))
        .em(137, campoA(t.Sacado.Cidade, 15))
        .em(152, campoA(t.Sacado.UF, 2))
        .em(154, QStringLiteral("0"))
        .em(155, zeros(15))
        .em(170, Espacos(40))
        .em(210, QStringLiteral("000"))
        .em(213, Espacos(20))
        .em(233, Espacos(8));

    QString codMulta = QStringLiteral("0"), dataMulta = zeros(8), valorMulta = zeros(15);
    // The one amount serves both meanings: with MultaValorFixo set PercentualMulta is a sum of
    // money, otherwise a percentage, and either way it is written with two decimals, so 2 becomes
    // 200. Rounding before the cast matters because 0.29 * 100 is slightly below 29 in a double
    // and would be cut to 28.
    if (t.PercentualMulta > 0) {
        codMulta = t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2");
        dataMulta = campoData(dataDaMulta(t.DataMulta, t.Vencimento()), QStringLiteral("ddMMyyyy"));
        valorMulta = InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 15);
    }

    Registro r;
    inicio(r, 3, "R");
    r.em(18, QStringLiteral("0"))
        .em(19, zeros(8))
        .em(27, zeros(15))
        .em(42, QStringLiteral("0"))
        .em(43, zeros(8))
        .em(51, zeros(15))
        .em(66, codMulta)
        .em(67, dataMulta)
        .em(75, valorMulta)
        .em(90, Espacos(10))
        .em(100, Espacos(40))
        .em(140, Espacos(40))
        .em(180, Espacos(20))
        .em(200, zeros(8))
        .em(208, QStringLiteral("000"))
        .em(211, zeros(5))
        .em(216, QStringLiteral(" "))
        .em(217, zeros(12))
        .em(229, QStringLiteral(" "))
        .em(230, QStringLiteral(" "))
        .em(231, QStringLiteral("3"))
        .em(232, Espacos(9));

    return p.fechar(240) + QStringLiteral("\r\n") + q.fechar(240) + QStringLiteral("\r\n") + r.fechar(240);
}

QString TDUVoBancoBradesco::GerarRegistroTrailler240(qsizetype titulos) {
    const long long n = titulos;
    // The batch counts its header, three segments per title and its trailer; the file adds its own
    // header and trailer. Two titles give 3 * 2 + 2 = 8 and 3 * 2 + 4 = 10.
    return traillerLote240(kBanco, 3 * n + 2) + QStringLiteral("\r\n") + traillerArquivo240(kBanco, 3 * n + 4, u'0');
}

}  // namespace boleto
