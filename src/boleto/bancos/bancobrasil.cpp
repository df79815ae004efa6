/*
 * Writes one bank's slips and its remittance files in both widths, 400 and 240 characters. The
 * number of digits in the assignor's agreement steers much of it: it decides how our-number is
 * built, and that string feeds the barcode, the printed field and the records. A 400 file numbers
 * its records from the count held in the Remessa. A 240 file is returned as text and counted in
 * fSequencia and fQtMsg, so header, transactions and trailer must be called in that order, one
 * file at a time per object. Some title fields are filled in or recoded in the title itself while
 * its records are written.
 */
#include "boleto/bancos/bancobrasil.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"
#include "boleto/erro.h"
#include "core/texto.h"

namespace boleto {

namespace {

const QString kBanco = QStringLiteral("001");

// Compares exactly: a wallet with blanks around it matches nothing in the list.
bool umDe(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* s : lista)
        if (v == QLatin1String(s))
            return true;
    return false;
}

// The title as the component's list holds it: some fields are rewritten in the title by the records.
TDUVoTitulo& tituloDaLista(const TDUVoTitulo& t) {
    // Goes through the owner's list to reach a title that can be written to, as the records
    // receive a const one. The writers go on reading through t, so they see the change when t is
    // itself the list's element.
    TListadeBoletos& lista = t.DUVoBoleto()->ListadeBoletos;
    return lista[lista.indiceDe(t)];
}

// An occurrence without a case goes out as 01, so a new kind needs its own line here. The table is
// separate from the 240 one because the same code differs between them: 07 is the participant's
// control here and a granted discount there, 31 is other occurrences here and waived interest
// there.
QString codigoMovimento400(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaCancelarDesconto: return QStringLiteral("32");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtestoBaixa:
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
    case toRemessaDispensarJuros: return QStringLiteral("11");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("12");
    case toRemessaAlterarNumeroControle: return QStringLiteral("08");
    case toRemessaOutrasOcorrencias: return QStringLiteral("31");
    case toRemessaAlterarControleParticipante: return QStringLiteral("07");
    case toRemessaAlterarModalidade: return QStringLiteral("40");
    default: return QStringLiteral("01");
    }
}

QString codigoMovimento240(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaConcederDesconto: return QStringLiteral("07");
    case toRemessaCancelarDesconto: return QStringLiteral("08");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
    case toRemessaDispensarJuros: return QStringLiteral("31");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("12");
    default: return QStringLiteral("01");
    }
}

QString especie400(const QString& especie) {
    static const std::pair<const char*, const char*> tabela[] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"},
                                                                 {"LC", "08"}, {"DS", "12"}, {"ND", "13"}};
    // Matches the exact letters: DM gives 01. A kind outside the table gives an empty text, from
    // which campoN then makes the field.
    for (const auto& [sigla, codigo] : tabela)
        if (especie == QLatin1String(sigla))
            return QString::fromLatin1(codigo);
    return {};
}

// The kind's code, or the value itself when it is no known kind (so a code already written stays).
QString especie240(const QString& especie) {
    // The code is the position in this table counted from 1: CH is 01, DM 02, PC 22. Inserting or
    // moving an entry would renumber those after it.
    static const char* const tabela[] = {"CH",  "DM",  "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE", "NCI", "NCR",
                                         "NP",  "NPR", "TM",  "TS", "NS",  "RC", "FAT", "ND", "AP",  "ME",  "PC"};
    for (int i = 0; i < static_cast<int>(std::size(tabela)); ++i)
        if (especie == QLatin1String(tabela[i]))
            return InteiroZeros(i + 1, 2);
    return especie;
}

// The run-time library's whole-number reading, whose message the user sees for a wallet with letters.
int inteiroEstrito(const QString& texto) {
    bool ok = false;
    const int n = texto.toInt(&ok);
    // An empty wallet fails here as well, not just one with letters.
    if (!ok)
        throw Erro(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return n;
}

// Fills positions 61 and 62 of segment P. The switch names the kinds without a default; a value
// outside them ends as 22, the same as a slip issued by the client.
QString emissao240(TDUVoResponEmissao r) {
    switch (r) {
    case tbCliEmite: return QStringLiteral("22");
    case tbBancoEmite: return QStringLiteral("11");
    case tbBancoReemite: return QStringLiteral("41");
    case tbBancoNaoReemite: return QStringLiteral("52");
    case tbBancoPreEmite: return QStringLiteral("32");  // bank pre-issues, issuer distributes: FEBRABAN codes 3 and 2
    }
    return QStringLiteral("22");
}


}  // namespace

TDUVoBancoBrasil::TDUVoBancoBrasil(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 1;
    fDigito = 9;
    fNome = QStringLiteral("Banco do Brasil");
    // No fixed limit is held here: it depends on agreement and wallet, and
    // CalcularTamMaximoNossoNumero works it out.
    TamanhoMaximoNossoNum = 0;
    fTamanhoConta = 12;
    fTamanhoAgencia = 4;
    fTamanhoCarteira = 2;
    fCodigosMoraAceitos = QStringLiteral("123");
}

// Gives the longest our-number for an agreement and wallet. The third argument goes unused, as the
// agreement is read from the assignor. Both must be filled in, and since maximoDoTitulo comes
// through here, a barcode without them stops with the same messages.
int TDUVoBancoBrasil::CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                                   const QString&) {
    const QString convenio = SemBrancosNasPontas(boleto().Cedente.Convenio);
    if (convenio.isEmpty())
        throw Erro(QStringLiteral("Banco do Brasil requer que o Convênio do Cedente seja informado."));
    if (carteira.isEmpty())
        throw Erro(QStringLiteral("Banco do Brasil requer que a carteira seja informada antes do Nosso Número."));
    // The bank defines our-number forms for agreements of up to 7 digits; a longer one would give a malformed barcode.
    if (convenio.size() >= 8)
        throw Erro(QStringLiteral("Banco do Brasil não tem forma de Nosso Número para convênio com 8 ou mais dígitos "
                                  "(convênio %1). Confira o convênio do cedente: ele deve ter até 7 dígitos.")
                       .arg(convenio));
    const QString w = SemBrancosNasPontas(carteira);
    const int c = static_cast<int>(convenio.size());
    const int l = static_cast<int>(SemBrancosNasPontas(nossoNumero).size());
    // Must come before the shorter limits, because wallet 18 with a 6-digit agreement matches
    // both: a number of 17 characters gets 17, one of 5 falls through to the limit of 5. The
    // length counts leading zeros.
    if (l > 10 && ((c == 6 && umDe(w, {"16", "18"})) || (c == 7 && w == u"18")))
        return 17;
    // In the short forms agreement and number share 11 positions: 4 + 7 here, 6 + 5 for the
    // agreements below.
    if (c <= 4)
        return 7;
    if (c == 5)
        return 5;
    if (c == 6 && umDe(w, {"12", "15", "17", "18"}))
        return 5;
    if (c == 6)
        return 11;
    return 10;
}

int TDUVoBancoBrasil::maximoDoTitulo(const TDUVoTitulo& t) {
    return CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), boleto().Cedente.Convenio);
}

// Tells whether the number goes out without a check digit, which holds for the 17-character forms.
// With a 7-digit agreement the answer is known without asking for the limit.
bool TDUVoBancoBrasil::semDigito(const TDUVoTitulo& t) {
    const int c = static_cast<int>(boleto().Cedente.Convenio.size());
    return c == 7 || (c == 6 && maximoDoTitulo(t) == 17);
}

// Builds the string that stands for the title on the slip, in the barcode and in the records: 11
// characters for agreements of up to 6 digits, 17 for the long forms.
QString TDUVoBancoBrasil::NossoNumeroComConvenio(const TDUVoTitulo& t) {
    const QString& a = boleto().Cedente.Convenio;
    const QString& n = t.NossoNumero();
    // Asked first for every agreement, since the call also refuses a missing agreement or wallet
    // and an agreement of 8 or more digits.
    const int m = maximoDoTitulo(t);
    const int c = static_cast<int>(a.size());
    // Here the 17 positions hold the number alone; MontarCodigoBarras puts the agreement in front
    // of it.
    if (umDe(t.Carteira(), {"16", "18"}) && c == 6 && m == 17)
        return CompletarEsquerda(n, 17, u'0');
    // Agreement 1234 and number 56 give 12340000056.
    if (c <= 4)
        return CompletarEsquerda(a, 4, u'0') + CompletarEsquerda(n, 7, u'0');
    if (c == 5 || c == 6) {
        // A 6-digit agreement with another wallet stores up to 11 digits, but only 5 fit beside the agreement:
        // the significant digits are kept, and a number that does not fit is refused instead of cut.
        const QString significativo = SemZerosEsquerda(n);
        if (significativo.size() > 5 && significativo != u"0")
            throw Erro(QStringLiteral("O Nosso Número %1 não cabe nas 5 posições que o convênio %2 do Banco do Brasil "
                                      "deixa para ele. Use um número de até 5 dígitos.")
                           .arg(n, a));
        // Agreement 12345 and number 678 give 01234500678. After the check above, right(5) can
        // drop nothing but leading zeros.
        return CompletarEsquerda(a, 6, u'0') + CompletarEsquerda(n.right(5), 5, u'0');
    }
    if (c == 7) {
        // Ten positions follow a 7-digit agreement. A longer number is the whole 17-digit form only when it
        // starts with the agreement; any other is refused, never cut from the left.
        if (SemZerosEsquerda(n).size() > 10 && CompletarEsquerda(n, 17, u'0').left(7) != CompletarEsquerda(a, 7, u'0'))
            throw Erro(QStringLiteral("O Nosso Número %1 não cabe nas 10 posições que o convênio %2 do Banco do Brasil "
                                      "deixa para ele. Use um número de até 10 dígitos.")
                           .arg(SemZerosEsquerda(n), a));
        // Agreement 1234567 and number 42 give 12345670000000042. When that whole text is itself
        // the stored number, right(10) takes 0000000042 and the same text comes out again.
        return CompletarEsquerda(a, 7, u'0') + CompletarEsquerda(n.right(10), 10, u'0');
    }
    return n;
}

QString TDUVoBancoBrasil::CalcularDigitoVerificador(const TDUVoTitulo& t) {
    // Has to come before the weights: it clears what the last use of the shared calculator left
    // behind, such as the modulo 10 of the typeable line, and would also undo weights set earlier.
    Modulo.CalculoPadrao();
    Modulo.MultiplicadorInicial = 9;
    Modulo.MultiplicadorFinal = 2;
    Modulo.Documento = NossoNumeroComConvenio(t);
    Modulo.Calcular();
    // The remainder itself is the digit, 10 written "X".
    return Modulo.ModuloFinal == 10 ? QStringLiteral("X") : QString::number(Modulo.ModuloFinal);
}

// The 11-character forms are printed with a hyphen and the digit after them; the 17-character ones
// go bare.
QString TDUVoBancoBrasil::MontarCampoNossoNumero(const TDUVoTitulo& t) {
    const QString s = NossoNumeroComConvenio(t);
    if (semDigito(t))
        return s;
    return s + u'-' + CalcularDigitoVerificador(t);
}

QString TDUVoBancoBrasil::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    // The account passes through a number, which drops its leading zeros: branch 1234-5 and
    // account 00006789-0 print as 1234-5/6789-0.
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + QString::number(inteiroOuZero(c.Conta())) + u'-' +
           c.ContaDigito;
}

QString TDUVoBancoBrasil::MontarCampoCarteira(const TDUVoTitulo& t) {
    const QString& variacao = boleto().Cedente.Modalidade;
    // Wallet 18 with variation 027 prints as 18/027; without a variation there is no slash.
    return variacao.isEmpty() ? t.Carteira() : t.Carteira() + u'/' + variacao;
}

QString TDUVoBancoBrasil::MontarCodigoBarras(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString& a = c.Convenio;
    const QString s = NossoNumeroComConvenio(t);
    // The free field must come to 25 characters in each form: 6 + 17 + 2 for the number that fills
    // 17 positions, 6 zeros + 17 + 2 for a 7-digit agreement, 11 + 4 + 8 + 2 for the rest. The
    // last two forms end in the wallet, which therefore has to have two digits.
    QString campoLivre;
    if (umDe(t.Carteira(), {"16", "18"}) && a.size() == 6 && maximoDoTitulo(t) == 17)
        campoLivre = a + s + QStringLiteral("21");
    else if (a.size() == 7)
        campoLivre = QStringLiteral("000000") + s + t.Carteira();
    else
        campoLivre = s + CompletarEsquerda(ApenasDigitos(c.Agencia()), 4, u'0') +
                     campoN(QString::number(inteiroOuZero(ApenasDigitos(c.Conta()))), 8, QStringLiteral("Conta")) +
                     t.Carteira();
    return montarCodigoComDV(t, campoLivre);
}

// Its sequence number is fixed at 000001, so it has to be appended before any title.
void TDUVoBancoBrasil::GerarRegistroHeader400(int numeroRemessa, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString convenio = SemBrancosNasPontas(c.Convenio);
    // An agreement of up to 6 digits goes at position 41 and leaves 130 blank; a 7-digit one goes
    // at 130 and leaves zeros at 41. The transaction record applies the same test, so header and
    // titles follow the same form.
    const bool curto = convenio.size() <= 6;
    Registro r;
    r.em(1, QStringLiteral("01REMESSA01"))
        .em(12, campoA(QStringLiteral("COBRANCA"), 15))
        .em(27, campoN(c.Agencia().right(4), 4, QStringLiteral("Agência")))
        .em(31, campoA(c.AgenciaDigito, 1))
        .em(32, campoN(c.Conta().right(8), 8, QStringLiteral("Conta")))
        .em(40, campoA(c.ContaDigito, 1))
        .em(41, curto ? CompletarEsquerda(convenio, 6, u'0') : zeros(6))
        .em(47, campoA(nome(c.Nome), 30))
        .em(77, kBanco)
        .em(80, campoA(QStringLiteral("BANCO DO BRASIL"), 15))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, InteiroZeros(numeroRemessa, 7))
        .em(108, Espacos(22))
        .em(130, curto ? Espacos(7) : CompletarEsquerda(convenio, 7, u'0'))
        .em(137, Espacos(258))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

// Writes two records per title: the title itself, type 1 or, for a 7-digit agreement, type 7, and
// a type 5 with the fine. Both are built before the single append at the end, so an error raised
// on the way leaves no half title in the remittance.
void TDUVoBancoBrasil::GerarRegistroTransacao400(const TDUVoTitulo& t, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString convenio = SemBrancosNasPontas(c.Convenio);
    const bool curto = convenio.size() <= 6;
    const long long carteira = inteiroOuZero(t.Carteira());

    QString nosso, digito;
    // Wallets 11, 31 and 51 go without a number whoever issues the slip; 12, 15 and 17 do so only
    // when the client is not the issuer. A number the title may hold is not sent then.
    if (carteira == 11 || carteira == 31 || carteira == 51 ||
        ((carteira == 12 || carteira == 15 || carteira == 17) && c.ResponEmissao != tbCliEmite)) {
        nosso = zeros(20);  // the bank numbers the title
        digito = QStringLiteral(" ");
    } else {
        nosso = NossoNumeroComConvenio(t);
        digito = CalcularDigitoVerificador(t);
    }

    QString dataDesconto = zeros(6);
    // A discount with no date, or with one up to 2000-01-01, still has to fill the field and gets
    // 777777. Without a discount the field stays zeros.
    if (t.ValorDesconto.dm > 0)
        dataDesconto = (!t.DataDesconto.isValid() || t.DataDesconto <= QDate(2000, 1, 1))
                           ? QStringLiteral("777777")
                           : t.DataDesconto.toString(QStringLiteral("ddMMyy"));

    QString variacao = Espacos(5);
    // Read a second time, strictly, so that a wallet with letters stops here with an error instead
    // of going on with the number taken above.
    const int carteiraEstrita = inteiroEstrito(t.Carteira());
    // These two wallets carry the assignor's kind of title in positions 102 to 106; for other
    // wallets, and for kinds not listed here, the five blanks stay.
    if (carteiraEstrita == 11 || carteiraEstrita == 17) {
        if (c.CaracTitulo == tcVinculada)
            variacao = QStringLiteral("02VIN");
        else if (c.CaracTitulo == tcDescontada)
            variacao = QStringLiteral("04DSC");
        else if (c.CaracTitulo == tcVendor)
            variacao = QStringLiteral("08VDR");
    }

    QString instrucao1, instrucao2 = codigoInstrucao(t.Instrucao2, 2, QStringLiteral("Instrução 2")), diasProtesto;
    // With 88 in either place both instructions go as the title gives them, along with the title's
    // own count of protest days, and the dates are not compared.
    if (t.Instrucao1 == u"88" || t.Instrucao2 == u"88") {
        instrucao1 = codigoInstrucao(t.Instrucao1, 2, QStringLiteral("Instrução 1"));
        diasProtesto = campoDias(t.DiasDeProtesto(), 2, QStringLiteral("Dias de protesto"));
    } else if (!t.DataProtesto().isValid() || t.DataProtesto() <= t.Vencimento()) {
        // Reached when there is no protest date, or when it does not fall after the due date.
        tituloDaLista(t).Instrucao1 = QStringLiteral("07");  // no protest: the title keeps the instruction
        instrucao1 = QStringLiteral("07");
        diasProtesto = Espacos(2);
    } else {
        // Protest 4 days after the due date gives 04 and a blank days field; 10 days give 06 with
        // 10 in the days field. A different instruction 1 already in the title is sent instead of
        // the code found here, but the days field still follows that code.
        const long long d = diasEntre(t.Vencimento(), t.DataProtesto());
        const QString k = (d >= 3 && d <= 5) ? InteiroZeros(d, 2) : QStringLiteral("06");
        const QString i1 = SemBrancosNasPontas(t.Instrucao1);
        instrucao1 = (i1.isEmpty() || i1 == k) ? k : codigoInstrucao(t.Instrucao1, 2, QStringLiteral("Instrução 1"));
        diasProtesto = k == u"06" ? campoDias(d, 2, QStringLiteral("Dias de protesto")) : Espacos(2);
    }

    const TDUVoSacadoAvalista& avalista = t.Sacado.SacadoAvalista;
    QString textoAvalista;
    // The text has 40 positions, which sets where the name is cut: 21 of name, 5 of " CNPJ" and 14
    // digits for a company, or 25, 4 and 11 for a person.
    if (!avalista.CNPJCPF.isEmpty())
        textoAvalista = avalista.Pessoa == pJuridica
                            ? avalista.NomeAvalista.left(21) + QStringLiteral(" CNPJ") + avalista.CNPJCPF
                            : avalista.NomeAvalista.left(25) + QStringLiteral(" CPF") + avalista.CNPJCPF;
    // A message takes the place of the guarantor's name and document, as both use positions 352 to
    // 391; its first line is the one sent. The mark below depends on the document alone, so it
    // stays A even then.
    if (!t.Mensagem.join(QString()).isEmpty())
        textoAvalista = t.Mensagem.value(0);
    const QString marcaAvalista = avalista.CNPJCPF.isEmpty() ? QStringLiteral(" ") : QStringLiteral("A");

    // Stays 00 for a payer recorded neither as a person nor as a company.
    QString pessoa = QStringLiteral("00");
    if (t.Sacado.Pessoa == pFisica)
        pessoa = QStringLiteral("01");
    else if (t.Sacado.Pessoa == pJuridica)
        pessoa = QStringLiteral("02");

    // The separators are put in even when the number or complement is empty; the record gives the
    // result 40 positions.
    const QString endereco = SemBrancosNasPontas(t.Sacado.Logradouro) + QStringLiteral(", ") +
                             SemBrancosNasPontas(t.Sacado.Numero) + QStringLiteral(", ") +
                             SemBrancosNasPontas(t.Sacado.Complemento);
    const QString modalidade = CompletarEsquerda(SemBrancosNasPontas(c.Modalidade), 3, u'0');
    // Taken before the append: with just the header written it is 1, so this title's records get
    // 000002 and 000003 and the next title starts at 000004.
    const int linhas = static_cast<int>(remessa.size());

    Registro r;
    r.em(1, curto ? QStringLiteral("1") : QStringLiteral("7"))
        .em(2, c.TipoInscricao == pFisica ? QStringLiteral("01") : QStringLiteral("02"))
        .em(4, campoN(digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente")), 14))
        .em(18, campoN(c.Agencia(), 4, QStringLiteral("Agência")))
        .em(22, campoA(c.AgenciaDigito, 1))
        .em(23, campoN(c.Conta().right(8), 8, QStringLiteral("Conta")))
        .em(31, campoA(c.ContaDigito, 1));
    // Two maps of positions 32 to 101 that meet again at 102. A 7-digit agreement pushes the
    // title's own number from 38 to 39, and our-number then takes 17 positions instead of 11, with
    // no place for a check digit.
    if (curto)
        r.em(32, CompletarEsquerda(convenio, 6, u' '))
            .em(38, campoA(t.SeuNumero, 25))
            .em(63, CompletarEsquerda(nosso, 11, u' '))
            .em(74, campoA(digito, 1))
            .em(75, zeros(4))
            .em(79, Espacos(3))
            .em(82, marcaAvalista)
            .em(83, Espacos(3))
            .em(86, modalidade)
            .em(89, zeros(13));
    else
        r.em(32, CompletarEsquerda(convenio, 7, u' '))
            .em(39, campoA(t.SeuNumero, 25))
            .em(64, campoN(nosso, 17, QStringLiteral("Nosso número")))
            .em(81, zeros(4))
            .em(85, Espacos(3))
            .em(88, marcaAvalista)
            .em(89, Espacos(3))
            .em(92, modalidade)
            .em(95, zeros(7));
    // Positions count from 1 and each field starts where the one before it ends: 102 plus 5 is
    // 107. A changed width means moving what follows.
    r.em(102, variacao)
        .em(107, campoN(t.Carteira(), 2, QStringLiteral("Carteira")))
        .em(109, codigoMovimento400(t.OcorrenciaOriginal.Tipo))
        .em(111, campoA(t.NumeroDocumento, 10))
        .em(121, campoData(t.Vencimento(), QStringLiteral("ddMMyy")))
        .em(127, centavos(t.ValorDocumento(), 13))
        .em(140, kBanco)
        .em(143, zeros(4))
        .em(147, QStringLiteral(" "))
        .em(148, campoN(especie400(t.EspecieDoc), 2, QStringLiteral("Espécie do documento")))
        .em(150, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(151, campoData(t.DataDocumento, QStringLiteral("ddMMyy")))
        .em(157, instrucao1)
        .em(159, instrucao2)
        .em(161, centavos(t.ValorMoraJuros, 13))
        .em(174, dataDesconto)
        .em(180, centavos(t.ValorDesconto, 13))
        .em(193, centavos(t.ValorIOF, 13))
        .em(206, centavos(t.ValorAbatimento, 13))
        .em(219, pessoa)
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(nome(t.Sacado.NomeSacado), 37))
        .em(272, Espacos(3))
        .em(275, campoA(endereco, 40))
        .em(315, campoA(SemBrancosNasPontas(t.Sacado.Bairro), 12))
        .em(327, CompletarEsquerda(ApenasDigitos(t.Sacado.CEP), 8, u' '))
        .em(335, campoA(SemBrancosNasPontas(t.Sacado.Cidade), 15))
        .em(350, campoA(t.Sacado.UF, 2))
        .em(352, campoA(textoAvalista, 40))
        .em(392, CompletarEsquerda(diasProtesto, 2, u'0'))
        .em(394, QStringLiteral(" "))
        .em(395, InteiroZeros(linhas + 1, 6));

    // PercentualMulta is an amount when MultaValorFixo is set and a percentage otherwise. Either
    // goes out with two decimals, so 2 becomes 200. It is rounded, not cut, because 1.15 * 100
    // comes out just under 115 in binary. The record is written without a fine too, marked 9,
    // which keeps two records per title.
    const bool comMulta = t.PercentualMulta > 0;
    Registro m;
    m.em(1, QStringLiteral("5"))
        .em(2, QStringLiteral("99"))
        .em(4, !comMulta ? QStringLiteral("9") : (t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2")))
        .em(5, comMulta ? campoData(dataDaMulta(t.DataMulta, t.Vencimento()), QStringLiteral("ddMMyy")) : zeros(6))
        .em(11, InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 12))
        .em(23, Espacos(372))
        .em(395, InteiroZeros(linhas + 2, 6));
    // One text with CR LF inside: Remessa splits it and counts two records, which the numbering
    // above relies on.
    anexar(remessa, r.fechar(400) + QStringLiteral("\r\n") + m.fechar(400));
}

void TDUVoBancoBrasil::GerarRegistroTrailler400(Remessa& remessa) {
    // The count passed here does not include the trailer itself, which has yet to be appended.
    anexar(remessa, traillerArquivo400(remessa.size()));
}

// Returns two records in one text: the file header, lot 0000 and type 0, and the header of the
// single lot, 0001 and type 1.
QString TDUVoBancoBrasil::GerarRegistroHeader240(int numeroRemessa) {
    // Counters of one file start afresh here too, so a run that stopped halfway leaves nothing behind.
    fQtMsg = 0;
    fSequencia = 0;
    const TDUVoCedente& c = boleto().Cedente;
    // The clock is read once, so the date and time of the file header and the date of the lot
    // belong to the same moment even around midnight.
    const QDateTime agora = boleto().Relogio();
    const QString inscricao = digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"));
    const QString tipo = c.TipoInscricao == pJuridica ? QStringLiteral("2") : QStringLiteral("1");
    const TListadeBoletos& lista = boleto().ListadeBoletos;
    // The first title's wallet stands in both headers for the whole file; with an empty list
    // campoN receives an empty text.
    const QString carteira = campoN(lista.Count() > 0 ? lista[0].Carteira() : QString(), 2, QStringLiteral("Carteira"));
    const QString variacao = CompletarEsquerda(SemBrancosNasPontas(c.Modalidade), 3, u'0');
    const QString agencia = campoN(ApenasDigitos(c.Agencia()), 5, QStringLiteral("Agência"));
    const QString conta = campoN(ApenasDigitos(c.Conta()), 12, QStringLiteral("Conta"));

    Registro a;
    a.em(1, kBanco)
        .em(4, QStringLiteral("0000"))
        .em(8, QStringLiteral("0"))
        .em(9, Espacos(9))
        .em(18, tipo)
        .em(19, campoN(inscricao, 14, QStringLiteral("CNPJ/CPF do cedente")))
        .em(33, campoN(c.Convenio, 9, QStringLiteral("Convênio")))
        .em(42, QStringLiteral("0014"))
        .em(46, carteira)
        .em(48, variacao)
        .em(51, Espacos(2))
        .em(53, agencia)
        .em(58, CompletarDireita(c.AgenciaDigito, 1, u'0'))
        .em(59, conta)
        .em(71, CompletarDireita(c.ContaDigito, 1, u'0'))
        .em(72, QStringLiteral(" "))
        .em(73, RemoverDiacriticos(core::maiusculas(campoA(nome(c.Nome), 30))))
        .em(103, campoA(QStringLiteral("BANCO DO BRASIL"), 30))
        .em(133, Espacos(10))
        .em(143, QStringLiteral("1"))
        .em(144, agora.date().toString(QStringLiteral("ddMMyyyy")))
        .em(152, agora.time().toString(QStringLiteral("HHmmss")))
        .em(158, campoN(QString::number(numeroRemessa), 6, QStringLiteral("Número da remessa")))
        .em(164, QStringLiteral("030"))
        .em(167, zeros(5))
        .em(172, Espacos(20))
        .em(192, zeros(20))
        .em(212, Espacos(11))
        .em(223, QStringLiteral("CSP"))
        .em(226, QStringLiteral("000"))
        .em(229, Espacos(2))
        .em(231, Espacos(10));

    // The registration number takes 15 positions here against 14 in the file header, so the fields
    // after it sit one further along: the agreement is at 34 instead of 33.
    Registro l;
    l.em(1, kBanco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("1"))
        .em(9, QStringLiteral("R"))
        .em(10, QStringLiteral("01"))
        .em(12, QStringLiteral("00"))
        .em(14, QStringLiteral("020"))
        .em(17, QStringLiteral(" "))
        .em(18, tipo)
        .em(19, campoN(inscricao, 15, QStringLiteral("CNPJ/CPF do cedente")))
        .em(34, campoN(c.Convenio, 9, QStringLiteral("Convênio")))
        .em(43, QStringLiteral("0014"))
        .em(47, carteira)
        .em(49, variacao)
        .em(52, Espacos(2))
        .em(54, agencia)
        .em(59, CompletarDireita(c.AgenciaDigito, 1, u'0'))
        .em(60, conta)
        .em(72, CompletarDireita(c.ContaDigito, 1, u'0'))
        .em(73, QStringLiteral(" "));
    // Receives the record filled up to position 73 and supplies the rest, before fechar is asked
    // for 240 characters.
    fimHeaderLote240(l, nome(c.Nome), numeroRemessa, agora.date());
    return a.fechar(240) + QStringLiteral("\r\n") + l.fechar(240);
}

// Returns segments P, Q and R of one title, and at times an S, joined by CR LF. R is written even
// without a fine or message, because the trailer reckons with three records per title.
QString TDUVoBancoBrasil::GerarRegistroTransacao240(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    TDUVoTitulo& gravavel = tituloDaLista(t);
    const long long carteira = inteiroOuZero(t.Carteira());
    const QString movimento = codigoMovimento240(t.OcorrenciaOriginal.Tipo);
    // Starts a segment and takes its number. fSequencia goes up with each call, so the calls must
    // follow the order in which the segments are written: the first title gets 1, 2 and 3, and 4
    // for an S.
    auto inicio = [&](Registro& r, const char* letra) {
        r.em(1, kBanco)
            .em(4, QStringLiteral("0001"))
            .em(8, QStringLiteral("3"))
            .em(9, numeroNoLote240(++fSequencia))
            .em(14, QLatin1String(letra))
            .em(15, QStringLiteral(" "))
            .em(16, movimento);
    };

    QString nosso;
    // Unlike the 400 record, this sends zeros only when the title has no number of its own; a
    // number already given goes out even if the bank issues the slip.
    if ((carteira == 11 || carteira == 12 || carteira == 15 || carteira == 17 || carteira == 31 || carteira == 51) &&
        c.ResponEmissao != tbCliEmite && inteiroOuZero(t.NossoNumero()) == 0)
        nosso = zeros(20) + u' ';
    else
        nosso = NossoNumeroComConvenio(t) + (semDigito(t) ? QString() : CalcularDigitoVerificador(t));

    // The kind's place in the enum plus 1 is its code, so the enum's order matters here. It is
    // read from the title, while the 400 record reads it from the assignor.
    const QString carac = QString::number(static_cast<int>(t.CaracTitulo) + 1);
    // 7 is what remains when no pair below matches. Wallet 11 with kind 3 gives 3, wallet 17 with
    // kind 1 gives 7, and wallets 31 and 51 take the kind whatever it is.
    QString codCarteira = QStringLiteral("7");
    if ((carteira == 11 || carteira == 12) && carac == u"1")
        codCarteira = carac;
    else if (((carteira == 11 || carteira == 17) && (carac == u"2" || carac == u"3")) || carteira == 31)
        codCarteira = carac;
    else if (((carteira == 11 || carteira == 17) && carac == u"4") || carteira == 51)
        codCarteira = carac;

    // This and the interest code are written into the title before segment P reads them back at
    // positions 107 and 118. Running again changes nothing: 02 matches no letters in the table and
    // stays 02, and an interest code already present is kept.
    gravavel.EspecieDoc = especie240(t.EspecieDoc);
    if (t.CodigoMora().isEmpty())
        gravavel.setCodigoMora(t.ValorMoraJuros.dm > 0 ? QStringLiteral("1") : QStringLiteral("3"));

    QString dataJuros = zeros(8), valorJuros = zeros(15);
    // An interest value without a date is still sent, with zeros in the date field.
    if (t.ValorMoraJuros.dm > 0) {
        if (t.DataMoraJuros.isValid())
            dataJuros = t.DataMoraJuros.toString(QStringLiteral("ddMMyyyy"));
        valorJuros = centavos(t.ValorMoraJuros, 15);
    }

    // Code 0 means no discount. With a date the code is 2 for a percentage and 1 for the other
    // kinds; a discount without a date goes as 3, with the value filled in and the date left as
    // zeros.
    QString codDesconto = QStringLiteral("0"), dataDesconto = zeros(8), valorDesconto = zeros(15);
    if (t.ValorDesconto.dm > 0) {
        valorDesconto = centavos(t.ValorDesconto, 15);
        if (t.DataDesconto.isValid()) {
            codDesconto = t.TipoDesconto == tdPercentualAteDataInformada ? QStringLiteral("2") : QStringLiteral("1");
            dataDesconto = t.DataDesconto.toString(QStringLiteral("ddMMyyyy"));
        } else {
            codDesconto = QStringLiteral("3");
        }
    }

    // 3 with 00 days stands unless the title has both a protest date and a positive count of days.
    // Then 2 marks business days and 1 the rest.
    QString codProtesto = QStringLiteral("3"), diasProtesto = QStringLiteral("00");
    if (t.DataProtesto().isValid() && t.DiasDeProtesto() > 0) {
        codProtesto = t.TipoDiasProtesto() == diUteis ? QStringLiteral("2") : QStringLiteral("1");
        diasProtesto = campoDias(t.DiasDeProtesto(), 2, QStringLiteral("Dias de protesto"));
    }

    Registro p;
    inicio(p, "P");
    p.em(18, campoN(c.Agencia(), 5, QStringLiteral("Agência")))
        .em(23, CompletarDireita(c.AgenciaDigito, 1, u'0'))
        .em(24, campoN(c.Conta(), 12, QStringLiteral("Conta")))
        .em(36, CompletarDireita(c.ContaDigito, 1, u'0'))
        .em(37, QStringLiteral(" "))
        .em(38, campoA(nosso, 20))
        .em(58, codCarteira)
        .em(59, QStringLiteral("1"))
        // Kind of document: 1 traditional, 2 book-entry; the bank has no kind 0.
        .em(60, c.TipoDocumento == 2 ? QStringLiteral("2") : QStringLiteral("1"))
        .em(61, emissao240(c.ResponEmissao))
        .em(63, campoA(t.NumeroDocumento, 15))
        .em(78, campoData(t.Vencimento(), QStringLiteral("ddMMyyyy")))
        .em(86, centavos(t.ValorDocumento(), 15))
        .em(101, zeros(5))
        .em(106, QStringLiteral(" "))
        .em(107, campoA(t.EspecieDoc, 2))
        .em(109, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(110, campoData(t.DataDocumento, QStringLiteral("ddMMyyyy")))
        .em(118, CompletarEsquerda(SemBrancosNasPontas(t.CodigoMora()), 1, u' '))
        .em(119, dataJuros)
        .em(127, valorJuros)
        .em(142, codDesconto)
        .em(143, dataDesconto)
        .em(151, valorDesconto)
        .em(166, centavos(t.ValorIOF, 15))
        .em(181, centavos(t.ValorAbatimento, 15))
        .em(196, campoA(t.SeuNumero, 25))
        .em(221, codProtesto)
        .em(222, diasProtesto)
        .em(224, QStringLiteral("0"))
        .em(225, QStringLiteral("000"))
        .em(228, QStringLiteral("09"))
        .em(230, zeros(10))
        .em(240, QStringLiteral(" "));

    const TDUVoSacadoAvalista& av = t.Sacado.SacadoAvalista;
    // 0 without a guarantor's document and 1 with one; the company test comes last and puts 2 in
    // place of either.
    QString tipoAvalista = av.CNPJCPF.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    if (av.Pessoa == pJuridica)
        tipoAvalista = QStringLiteral("2");
    Registro q;
    inicio(q, "Q");
    q.em(18, t.Sacado.Pessoa == pJuridica ? QStringLiteral("2") : QStringLiteral("1"))
        .em(19, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 15))
        .em(34, campoA(nome(t.Sacado.NomeSacado), 40))
        .em(74, campoA(enderecoSacado(t.Sacado), 40))
        .em(114, campoA(t.Sacado.Bairro, 15))
        .em(129, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP")))
        .em(137, campoA(t.Sacado.Cidade, 15))
        .em(152, campoA(t.Sacado.UF, 2))
        .em(154, tipoAvalista)
        .em(155, campoN(digitosInscricao(av.CNPJCPF, QStringLiteral("CNPJ/CPF do sacador avalista")), 15))
        .em(170, campoA(nome(av.NomeAvalista), 40))
        .em(210, QStringLiteral("000"))
        .em(213, Espacos(20))
        .em(233, Espacos(8));

    // Follows the value rule of the 400 record in 15 positions. Without a fine, code, date and
    // value stay zeros.
    QString codMulta = QStringLiteral("0"), dataMulta = zeros(8), valorMulta = zeros(15);
    if (t.PercentualMulta > 0) {
        codMulta = t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2");
        dataMulta = campoData(dataDaMulta(t.DataMulta, t.Vencimento()), QStringLiteral("ddMMyyyy"));
        valorMulta = InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 15);
    }
    Registro r;
    inicio(r, "R");
    // Position 100 takes the first message line, or blanks when there is none; value(0) allows an
    // empty list.
    r.em(18, zeros(48))
        .em(66, codMulta)
        .em(67, dataMulta)
        .em(75, valorMulta)
        .em(90, Espacos(10))
        .em(100, campoA(t.Mensagem.value(0), 40))
        .em(140, Espacos(60))
        .em(200, zeros(8))
        .em(208, zeros(33));
    QString texto = p.fechar(240) + QStringLiteral("\r\n") + q.fechar(240) + QStringLiteral("\r\n") + r.fechar(240);

    // A title gets one S at most, and e-mail dispatch has the first claim on it: the address is
    // then sent, and not the message lines after the first.
    if (t.CarteiraEnvio == tceBancoEmail || t.Mensagem.size() >= 2) {
        Registro s;
        inicio(s, "S");
        if (t.CarteiraEnvio == tceBancoEmail) {
            s.em(18, QStringLiteral("8"))
                .em(19, QStringLiteral("00"))
                .em(21, campoA(t.Sacado.Email, 140))
                .em(161, QStringLiteral("00"))
                .em(163, Espacos(78));
        } else {
            QString linhas;
            for (int i = 1; i < std::min<int>(6, static_cast<int>(t.Mensagem.size())); ++i)
                linhas += campoA(t.Mensagem[i], 40);
            s.em(18, QStringLiteral("3")).em(19, campoA(linhas, 222));
        }
        // Counted for the trailer, whose totals otherwise assume three records per title.
        ++fQtMsg;
        texto += QStringLiteral("\r\n") + s.fechar(240);
    }
    return texto;
}

QString TDUVoBancoBrasil::GerarRegistroTrailler240(qsizetype titulos) {
    // The lot total adds the lot's own header and trailer, the file total those of the file as
    // well. Two titles, one of them with an S, give 6 + 1 + 2 = 9 and 11. titulos therefore has to
    // be the number of titles, not of records.
    const QString texto = traillerLote240(kBanco, 3 * titulos + fQtMsg + 2) + QStringLiteral("\r\n") +
                          traillerArquivo240(kBanco, 3 * titulos + fQtMsg + 4, u' ');
    // Cleared only after both totals have been worked out from it.
    fQtMsg = 0;
    fSequencia = 0;
    return texto;
}

}  // namespace boleto
