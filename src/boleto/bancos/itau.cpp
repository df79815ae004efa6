/*
 * Turns a title into what bank 341 needs: the check digit of its number, the printed boxes, the
 * barcode, and remittance records of 400 or 240 columns. The digit routine feeds the printed
 * number, the barcode's free field and the 240 detail alike. In the 400 layout each routine
 * appends to the remessa list passed in, and the size of that list supplies the record numbers. In
 * the 240 layout each routine returns text, while member counters carry the batch state: the
 * header clears them, each title advances them, and the trailer writes and clears them. Both
 * layouts therefore need the order header, titles, trailer.
 */
#include "boleto/bancos/itau.h"

#include <cmath>

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"
#include "boleto/erro.h"

namespace boleto {

namespace {

// The whole text is compared, blanks included and nothing trimmed, so "126" matches an entry "126"
// but "0126" and "126 " do not.
bool umaDe(const QString& carteira, std::initializer_list<const char*> lista) {
    for (const char* c : lista)
        if (carteira == QLatin1String(c))
            return true;
    return false;
}

// The bank's rule: for these wallets the digit covers wallet and number only; for every other wallet
// branch and account come in front.
bool carteiraDigitoCurto(const QString& carteira) { return umaDe(carteira, {"126", "131", "146", "150", "168"}); }

// Wallets whose barcode carries a free field of another form (with the slip's own number and the client code).
bool carteiraCampoLivreEspecial(const QString& carteira) {
    return umaDe(carteira, {"106", "107", "122", "142", "143", "195", "196", "198"});
}

// Pads on the left with zeros: "12345" becomes "00012345". The digit, the printed box and the
// barcode must all use this same form, or the digit would not belong to the number shown beside
// it.
QString nossoNumero8(const TDUVoTitulo& t) { return CompletarEsquerda(t.NossoNumero(), 8, u'0'); }

}  // namespace

// The widths set here are the ones the methods below count on: branch 4, account 5, wallet 3 and
// number 8, which make the 20 digits that the long form of the check digit covers.
TDUVoBancoItau::TDUVoBancoItau(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 341;
    fDigito = 7;
    fNome = QStringLiteral("Banco Itau");
    TamanhoMaximoNossoNum = 8;
    fTamanhoAgencia = 4;
    fTamanhoConta = 5;
    fTamanhoCarteira = 3;
}

// Chooses the digits to be covered by wallet, then runs Modulo over them. With branch 1234,
// account 56789, wallet 109 and number 12345 the document is "12345678910900012345"; with wallet
// 126 it is only "12600012345".
QString TDUVoBancoItau::CalcularDigitoVerificador(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    Modulo.Documento = carteiraDigitoCurto(t.Carteira()) ? t.Carteira() + nossoNumero8(t)
                                                         : c.Agencia() + c.Conta() + t.Carteira() + nossoNumero8(t);
    // Modulo belongs to the object and outlives this call, so limits, starting weight and formula
    // are all set again before Calcular. A value left over from another calculation could change
    // the digit. The limits 1 and 2 with a start at 2 give the alternating weights 2, 1, 2, 1.
    Modulo.MultiplicadorInicial = 1;
    Modulo.MultiplicadorFinal = 2;
    Modulo.MultiplicadorAtual = 2;
    Modulo.FormulaDigito = TDUVoFormulaDigito::frModulo10;
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal);
}

// Gives wallet, number and digit in one box: wallet 109 and number 12345 are joined as
// "10900012345" and cut into "109/00012345-", with the digit behind. The digit must stay the last
// character, since the type 61 record takes it from there.
QString TDUVoBancoItau::MontarCampoNossoNumero(const TDUVoTitulo& t) {
    const QString s = t.Carteira() + nossoNumero8(t);
    // The cuts are by position and need a wallet of exactly three characters. With an eight-digit
    // number, s has 11 characters and s.mid(11) adds nothing.
    return s.left(3) + u'/' + s.mid(3, 8) + u'-' + s.mid(11) + CalcularDigitoVerificador(t);
}

// Takes the issuer from the slip that the title belongs to, while the methods around it ask
// boleto(). Branch 1234, account 56789 and digit 0 give "1234/56789-0".
QString TDUVoBancoItau::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    return c.Agencia() + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

// Builds the 25-digit free field and hands it to montarCodigoComDV, which makes the full code from
// it and the title.
QString TDUVoBancoItau::MontarCodigoBarras(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    // Checked before anything is built, so a wallet of the special form ends in an Erro shown to
    // the user and never in a barcode with the ordinary free field.
    if (carteiraCampoLivreEspecial(t.Carteira()))
        throw Erro(QStringLiteral("A carteira %1 do Itaú usa um código de barras de outra forma, que este sistema não "
                                  "emite. Use outra carteira.")
                       .arg(t.Carteira()));
    // The widths must add up to 25: wallet 3, number 8, digit 1, branch 4, account 5, account
    // digit 1 and three zeros. Punctuation in branch or account would shift what follows, so only
    // their digits are kept.
    const QString campoLivre = t.Carteira() + nossoNumero8(t) + CalcularDigitoVerificador(t) +
                               ApenasDigitos(c.Agencia() + c.Conta() + c.ContaDigito) + QStringLiteral("000");
    return montarCodigoComDV(t, campoLivre);
}

}  // namespace boleto

namespace boleto {

namespace {

// Gives the two-digit order for column 109 of the type 1 record. A type without a case goes out as
// "01" and is not refused, so a newly supported order needs its own case or it is sent as that
// one.
QString ocorrencia400(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaSustarProtesto: return QStringLiteral("18");
    case toRemessaAlterarSeuNumero: return QStringLiteral("08");
    case toRemessaAlterarUsoEmpresa: return QStringLiteral("07");
    case toRemessaNaoProtestar: return QStringLiteral("10");
    case toRemessaProtestoFinsFalimentares: return QStringLiteral("11");
    case toRemessaBaixaporPagtoDiretoCedente: return QStringLiteral("34");
    case toRemessaCancelarInstrucao: return QStringLiteral("35");
    case toRemessaAlterarVencSustarProtesto: return QStringLiteral("37");
    case toRemessaCedenteDiscordaSacado: return QStringLiteral("38");
    case toRemessaCedenteSolicitaDispensaJuros: return QStringLiteral("47");
    case toRemessaOutrasAlteracoes: return QStringLiteral("31");
    default: return QStringLiteral("01");
    }
}

// Compared exactly: "dm" in lower case is no known kind and goes out as "00".
QString especie400(const QString& especie) {
    static const char* const pares[][2] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"ME", "04"}, {"RC", "05"},
                                           {"CT", "06"}, {"CS", "07"}, {"DS", "08"}, {"LC", "09"}, {"ND", "13"},
                                           {"DD", "15"}, {"EC", "16"}, {"PS", "17"}, {"DV", "99"}};
    // Only the ends are trimmed, so " DM " still gives "01".
    const QString e = SemBrancosNasPontas(especie);
    for (const auto& p : pares)
        if (e == QLatin1String(p[0]))
            return QLatin1String(p[1]);
    // The null text is no error: the caller passes it through campoN with width 2, and that is
    // where the zeros come from.
    return {};
}

// Decides the record form of a title in the 400 file: true sends it as type 61 with an optional
// type 62, false as type 1 with optional types 2 and 5. The wallet is trimmed here, so "102 "
// counts as "102", which umaDe would not accept.
bool carteiraDetalhe61(const QString& carteira) {
    static const char* const lista[] = {"102", "103", "107", "172", "173", "196"};
    const QString c = SemBrancosNasPontas(carteira);
    for (const char* l : lista)
        if (c == QLatin1String(l))
            return true;
    return false;
}

// An issuer of another kind has no code; the field keeps its width.
QString inscricaoCedente(TDUVoPessoa p) {
    return p == pFisica ? QStringLiteral("01") : p == pJuridica ? QStringLiteral("02") : QStringLiteral("  ");
}
// Every value other than atSim is written as "N", so the column is never left blank.
QString aceite(TDUVoAceiteTitulo a) { return a == atSim ? QStringLiteral("A") : QStringLiteral("N"); }
// The year has two digits here. The fine's record in the same file needs four and therefore calls
// campoData itself.
QString ddmmaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyy")); }

const QString kBanco = QStringLiteral("341");

}  // namespace

// The first parameter stays unnamed because this header has no column for the remittance number.
// The record number is the fixed text "000001", so this must be the first entry appended to the
// list.
void TDUVoBancoItau::GerarRegistroHeader400(int, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    // Each field is placed by its first column, counted from 1, and must end where the next
    // begins: column 12 plus width 15 gives 27, and 27 plus 4 gives 31. A changed width means
    // moving every later column, up to the record number at 395 to 400.
    Registro r;
    r.em(1, QStringLiteral("01REMESSA01"))
        .em(12, campoA(QStringLiteral("COBRANCA"), 15))
        .em(27, campoN(ApenasDigitos(c.Agencia()), 4, QStringLiteral("Agência")))
        .em(31, QStringLiteral("00"))
        .em(33, campoN(c.Conta(), 5, QStringLiteral("Conta")))
        .em(38, campoN(c.ContaDigito, 1, QStringLiteral("Dígito da conta")))
        .em(39, Espacos(8))
        .em(47, campoA(nome(c.Nome), 30))
        .em(77, kBanco)
        .em(80, campoA(QStringLiteral("BANCO ITAU SA"), 15))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, Espacos(294))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

// Appends one title in one of two record forms, chosen by wallet. All its records are first joined
// in texto and appended together at the end, so an exception while a field is being built leaves
// no half title in the list.
void TDUVoBancoItau::GerarRegistroTransacao400(const TDUVoTitulo& t, Remessa& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    const TDUVoSacadoAvalista& av = t.Sacado.SacadoAvalista;
    // Branch, account, kind and address are prepared before the wallet is looked at because both
    // record forms write them, only at different columns.
    const QString agencia = campoN(ApenasDigitos(c.Agencia()), 4, QStringLiteral("Agência"));
    const QString conta = campoN(ApenasDigitos(c.Conta()), 5, QStringLiteral("Conta"));
    const QString especie = campoN(especie400(t.EspecieDoc), 2, QStringLiteral("Espécie do documento"));
    const QString endereco = enderecoSacado(t.Sacado);
    // Taken before anything of this title is appended. With just the header in the list it is 1,
    // so the title's first record is 000002 and the next 000003. The numbers run on without gaps
    // only while the list holds one entry for each record.
    const int linhas = static_cast<int>(remessa.size());
    QString texto;

    if (carteiraDetalhe61(t.Carteira())) {
        // Only the last character is used, as the digit at column 26. Taking it from the printed
        // box keeps file and slip on one calculation.
        const QString nosso = MontarCampoNossoNumero(t);
        Registro r;
        r.em(1, QStringLiteral("61"))
            .em(3, agencia)
            .em(7, QStringLiteral("00"))
            .em(9, conta)
            .em(14, campoA(c.ContaDigito, 1))
            .em(15, CompletarEsquerda(t.Carteira(), 3, u' '))
            .em(18, campoN(t.NossoNumero(), 8, QStringLiteral("Nosso número")))
            .em(26, nosso.right(1))
            .em(27, QStringLiteral("0"))
            .em(28, campoA(QStringLiteral("R$"), 4))
            .em(32, centavos(t.ValorDocumento(), 13))
            .em(45, campoA(t.SeuNumero, 10))
            .em(55, ddmmaa(t.Vencimento()))
            .em(61, especie)
            .em(63, aceite(t.Aceite))
            .em(64, ddmmaa(t.DataDocumento))
            .em(70, tipoInscricao400(t.Sacado.Pessoa))
            .em(72, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 15))
            .em(87, campoA(nome(t.Sacado.NomeSacado), 30))
            .em(117, Espacos(9))
            .em(126, campoA(endereco, 40))
            .em(166, campoA(t.Sacado.Bairro, 12))
            .em(178, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP")))
            .em(186, campoA(t.Sacado.Cidade, 15))
            .em(201, campoA(t.Sacado.UF, 2))
            .em(203, campoA(nome(av.NomeAvalista), 30))
            .em(233, Espacos(4))
            .em(237, campoA(RemoverDiacriticos(t.LocalPagamento), 55))
            .em(292, Espacos(55))
            .em(347, QStringLiteral("01"))
            .em(349, campoN(digitosInscricao(av.CNPJCPF, QStringLiteral("CNPJ/CPF do avalista")), 15))
            .em(364, Espacos(31))
            .em(395, InteiroZeros(linhas + 1, 6));
        texto = r.fechar(400);
        // A title without messages gets no type 62 record, and the number linhas + 2 is then left
        // for the next title.
        if (!t.Mensagem.isEmpty()) {
            Registro m;
            m.em(1, QStringLiteral("62"));
            // Five slots of 69 columns start at 3, 72, 141, 210 and 279, so the last ends at 347
            // and the blanks follow at 348. value(i) gives empty text past the end of the list,
            // which leaves unused slots blank; a sixth message line is not written.
            for (int i = 0; i < 5; ++i)
                m.em(3 + 69 * i, campoA(t.Mensagem.value(i), 69));
            m.em(348, Espacos(47)).em(395, InteiroZeros(linhas + 2, 6));
            texto += QStringLiteral("\r\n") + m.fechar(400);
        }
        anexar(remessa, texto);
        // Leaves here so that the same title is not written a second time as a type 1 record.
        return;
    }

    // The date is written only together with an amount above zero. Without interest, or without a
    // valid date, the six columns hold zeros.
    const QString dataJuros =
        (t.ValorMoraJuros.dm > 0 && t.DataMoraJuros.isValid()) ? ddmmaa(t.DataMoraJuros) : zeros(6);
    // One flag governs both the discount's date and its amount, so a date can't go out beside a
    // zero amount.
    const bool comDesconto = t.ValorDesconto.dm > 0;
    const QString dataDesconto = (comDesconto && t.DataDesconto.isValid()) ? ddmmaa(t.DataDesconto) : zeros(6);
    // A missing protest date, or one on or before the due date, leaves "00" in the two columns.
    // Only a later date has its distance from the due date worked out.
    QString diasProtesto = QStringLiteral("00");
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento())
        diasProtesto = campoDias(diasEntre(t.Vencimento(), t.DataProtesto()), 2, QStringLiteral("Dias de protesto"));

    Registro r;
    r.em(1, QStringLiteral("1"))
        .em(2, inscricaoCedente(c.TipoInscricao))
        .em(4, campoN(digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente")), 14))
        .em(18, agencia)
        .em(22, QStringLiteral("00"))
        .em(24, conta)
        .em(29, campoA(c.ContaDigito, 1))
        .em(30, Espacos(4))
        .em(34, QStringLiteral("0000"))
        .em(38, campoA(t.SeuNumero, 25))
        .em(63, campoN(t.NossoNumero(), 8, QStringLiteral("Nosso número")))
        .em(71, zeros(13))
        .em(84, CompletarEsquerda(t.Carteira(), 3, u' '))
        .em(87, Espacos(21))
        .em(108, QStringLiteral("I"))
        .em(109, ocorrencia400(t.OcorrenciaOriginal.Tipo))
        .em(111, campoA(t.NumeroDocumento, 10))
        .em(121, ddmmaa(t.Vencimento()))
        .em(127, centavos(t.ValorDocumento(), 13))
        .em(140, kBanco)
        .em(143, zeros(5))
        .em(148, especie)
        .em(150, aceite(t.Aceite))
        .em(151, ddmmaa(t.DataDocumento))
        .em(157, codigoInstrucao(t.Instrucao1, 2, QStringLiteral("Instrução 1")))
        .em(159, codigoInstrucao(t.Instrucao2, 2, QStringLiteral("Instrução 2")))
        .em(161, centavos(t.ValorMoraJuros, 13))
        .em(174, dataDesconto)
        .em(180, comDesconto ? centavos(t.ValorDesconto, 13) : zeros(13))
        .em(193, centavos(t.ValorIOF, 13))
        .em(206, centavos(t.ValorAbatimento, 13))
        .em(219, tipoInscricao400(t.Sacado.Pessoa))
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(nome(t.Sacado.NomeSacado), 30))
        .em(265, Espacos(10))
        .em(275, campoA(endereco, 40))
        .em(315, campoA(t.Sacado.Bairro, 12))
        .em(327, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP")))
        .em(335, campoA(t.Sacado.Cidade, 15))
        .em(350, campoA(t.Sacado.UF, 2))
        .em(352, campoA(nome(av.NomeAvalista), 30))
        .em(382, Espacos(4))
        .em(386, dataJuros)
        .em(392, diasProtesto)
        .em(394, QStringLiteral(" "))
        .em(395, InteiroZeros(linhas + 1, 6));
    texto = r.fechar(400);
    // Number of the first optional record. With linhas at 1 the title is record 2; a fine takes 3
    // and the guarantor's record 4, or 3 when there is no fine.
    int proxima = linhas + 2;

    // PercentualMulta holds the fine in both cases, and MultaValorFixo says how to read it: "1"
    // marks a fixed amount, "2" a percentage. The column has two implied decimals, so 2.5 becomes
    // 250, filled with zeros to 13 digits.
    if (t.PercentualMulta > 0) {
        // The product is rounded before the cast because a cast alone cuts off: 0.29 * 100.0 is
        // slightly below 29 in a double and would be written as 28.
        Registro m;
        m.em(1, QStringLiteral("2"))
            .em(2, t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
            // a fine without its own date starts the day after the due date, never on a zero date
            .em(3, campoData(dataDaMulta(t.DataMulta, t.Vencimento()), QStringLiteral("ddMMyyyy")))
            .em(11, InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 13))
            .em(24, Espacos(371))
            .em(395, InteiroZeros(proxima++, 6));
        texto += QStringLiteral("\r\n") + m.fechar(400);
    }
    // The guarantor's e-mail alone decides on this record; a guarantor with a name but no e-mail
    // appears only in the type 1 record. It is the last one of the title, so proxima need not move
    // on.
    if (!av.Email.isEmpty()) {
        Registro a;
        a.em(1, QStringLiteral("5"))
            .em(2, campoA(av.Email, 120))
            .em(122, tipoInscricao400(t.Sacado.Pessoa))
            .em(124, campoN(digitosInscricao(av.CNPJCPF, QStringLiteral("CNPJ/CPF do avalista")), 14))
            .em(138, campoA(av.Logradouro + u' ' + av.Numero + u' ' + av.Complemento, 40))
            .em(178, campoA(av.Bairro, 12))
            .em(190, campoN(ApenasDigitos(av.CEP), 8, QStringLiteral("CEP")))
            .em(198, campoA(av.Cidade, 15))
            .em(213, campoA(av.UF, 2))
            .em(215, Espacos(180))
            .em(395, InteiroZeros(proxima, 6));
        texto += QStringLiteral("\r\n") + a.fechar(400);
    }
    anexar(remessa, texto);
}

// Reads the size of the list for its own numbering, so it must run after the last title.
void TDUVoBancoItau::GerarRegistroTrailler400(Remessa& remessa) {
    anexar(remessa, traillerArquivo400(remessa.size()));
}

}  // namespace boleto

namespace boleto {

namespace {

// Has fewer cases than the 400 table. A type without a case becomes "01", and that value also
// makes the detail routine write segment R.
QString ocorrencia240(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaSustarProtesto: return QStringLiteral("18");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
    default: return QStringLiteral("01");
    }
}

// Compared without regard to case and untrimmed.
QString especie240(const QString& especie) {
    // The keys differ from the 400 table: "CTR", "CSG" and "CPS" stand here where that one has
    // "CT", "CS" and "PS". Correct each table by itself.
    static const char* const pares[][2] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"},  {"ME", "04"}, {"RC", "05"},
                                           {"CTR", "06"}, {"CSG", "07"}, {"DS", "08"}, {"LC", "09"}, {"ND", "13"},
                                           {"DD", "15"}, {"EC", "16"}, {"CPS", "17"}, {"BDP", "18"}};
    for (const auto& p : pares)
        if (especie.compare(QLatin1String(p[0]), Qt::CaseInsensitive) == 0)
            return QLatin1String(p[1]);
    // Unknown or empty text is sent as "99". Since blanks are not trimmed, "dm" gives "01" but "DM
    // " ends up here.
    return QStringLiteral("99");
}

// Fills the single column 221 of segment P. Codes without a case are written as "0", which keeps
// the width.
QString negativacao(TDUVoCodigoNegativacao c) {
    switch (c) {
    case cnProtestarCorrido: return QStringLiteral("1");
    case cnProtestarUteis: return QStringLiteral("2");
    case cnNaoProtestar: return QStringLiteral("3");
    case cnNegativar: return QStringLiteral("7");
    case cnNaoNegativar: return QStringLiteral("8");
    default: return QStringLiteral("0");
    }
}

// One digit; an issuer of another kind keeps the position blank.
QString inscricaoCedente240(TDUVoPessoa p) {
    return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2") : QStringLiteral(" ");
}
// For payer and guarantor, where a kind other than the two known ones is written as "9" and not
// left blank as it is for the issuer.
QString inscricao240(TDUVoPessoa p) {
    return p == pFisica ? QStringLiteral("1") : p == pJuridica ? QStringLiteral("2") : QStringLiteral("9");
}
QString ddmmaaaa(const QDate& d) { return campoData(d, QStringLiteral("ddMMyyyy")); }

}  // namespace

// Opens the file and its single batch and returns both records as one text. The remittance number
// is ignored; the columns at 158 and 184 are filled with zeros.
QString TDUVoBancoItau::GerarRegistroHeader240(int) {
    const TDUVoCedente& c = boleto().Cedente;
    // The clock is read once, so the date in both records and the time in the first belong to the
    // same moment, even around midnight.
    const QDateTime agora = boleto().Relogio();
    const QString inscricao = digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"));
    // Cleared before any field is built, so the counts start at zero even if a previous file was
    // given up before its trailer.
    fQtRegLote = 0;
    fQtTitulos = 0;
    fValorTotalDocs = {};

    Registro a;
    a.em(1, kBanco)
        .em(4, QStringLiteral("0000"))
        .em(8, QStringLiteral("0"))
        .em(9, Espacos(9))
        .em(18, inscricaoCedente240(c.TipoInscricao))
        .em(19, campoN(inscricao, 14, QStringLiteral("CNPJ/CPF do cedente")))
        .em(33, Espacos(20))
        .em(53, QStringLiteral("0"))
        .em(54, campoN(ApenasDigitos(c.Agencia()), 4, QStringLiteral("Agência")))
        .em(58, QStringLiteral(" "))
        .em(59, zeros(7))
        .em(66, campoN(ApenasDigitos(c.Conta()), 5, QStringLiteral("Conta")))
        .em(71, QStringLiteral(" "))
        .em(72, campoN(c.ContaDigito, 1, QStringLiteral("Dígito da conta")))
        .em(73, campoA(nome(c.Nome), 30))
        .em(103, campoA(QStringLiteral("BANCO ITAU SA"), 30))
        .em(133, Espacos(10))
        .em(143, QStringLiteral("1"))
        .em(144, agora.date().toString(QStringLiteral("ddMMyyyy")))
        .em(152, agora.time().toString(QStringLiteral("HHmmss")))
        .em(158, zeros(6))
        .em(164, QStringLiteral("040"))
        .em(167, zeros(5))
        .em(172, Espacos(54))
        .em(226, QStringLiteral("000"))
        .em(229, Espacos(12));

    // The issuer's number has 15 digits here and 14 in the file header. From there on the same
    // fields sit one column further right: branch at 55 and not 54, account at 67 and not 66.
    // Don't copy columns between the two records.
    Registro l;
    l.em(1, kBanco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("1"))
        .em(9, QStringLiteral("R"))
        .em(10, QStringLiteral("01"))
        .em(12, QStringLiteral("00"))
        .em(14, QStringLiteral("030"))
        .em(17, QStringLiteral(" "))
        .em(18, inscricaoCedente240(c.TipoInscricao))
        .em(19, campoN(inscricao, 15, QStringLiteral("CNPJ/CPF do cedente")))
        .em(34, Espacos(20))
        .em(54, QStringLiteral("0"))
        .em(55, campoN(ApenasDigitos(c.Agencia()), 4, QStringLiteral("Agência")))
        .em(59, QStringLiteral(" "))
        .em(60, zeros(7))
        .em(67, campoN(ApenasDigitos(c.Conta()), 5, QStringLiteral("Conta")))
        .em(72, QStringLiteral(" "))
        .em(73, campoN(c.ContaDigito, 1, QStringLiteral("Dígito da conta")))
        .em(74, campoA(nome(c.Nome), 30))
        .em(104, Espacos(80))
        .em(184, zeros(8))
        .em(192, agora.date().toString(QStringLiteral("ddMMyyyy")))
        .em(200, zeros(8))
        .em(208, Espacos(33));
    return a.fechar(240) + QStringLiteral("\r\n") + l.fechar(240);
}

// Returns segments P and Q for every order, and R only for "01". The counters are touched at the
// very end, so the caller may drop a title that raised an error and go on with the next.
QString TDUVoBancoItau::GerarRegistroTransacao240(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    const TDUVoSacadoAvalista& av = t.Sacado.SacadoAvalista;
    const QString ocorrencia = ocorrencia240(t.OcorrenciaOriginal.Tipo);
    // The dates only decide whether there is a protest. The number of days comes from the title's
    // DiasDeProtesto(), while the 400 record works it out from the two dates.
    const QString diasProtesto = (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento())
                                     ? campoDias(t.DiasDeProtesto(), 2, QStringLiteral("Dias de protesto"))
                                     : QStringLiteral("00");
    // A write-off date on or before the due date counts as none. The flag sets the code at column
    // 224 and the days at 225 together, so the two always agree.
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > t.Vencimento();
    const bool juros = t.ValorMoraJuros.dm > 0;
    const bool desconto = t.ValorDesconto.dm > 0;
    const bool multa = t.PercentualMulta > 0;
    const QString inscricaoSacado = digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado"));
    const QString inscricaoAvalista = digitosInscricao(av.CNPJCPF, QStringLiteral("CNPJ/CPF do avalista"));
    int seq = fQtRegLote;
    // The lambda holds seq by reference and raises it before use. A first title numbers its
    // segments 1, 2 and 3, and the next begins at 4. Each segment must therefore be started
    // exactly once and in the order it is written.
    auto inicio = [&](Registro& r, const char* segmento) { inicioSegmento240(r, kBanco, ++seq, segmento, ocorrencia); };

    Registro p;
    inicio(p, "P");
    p.em(18, QStringLiteral("0"))
        .em(19, campoN(ApenasDigitos(c.Agencia()), 4, QStringLiteral("Agência")))
        .em(23, QStringLiteral(" "))
        .em(24, zeros(7))
        .em(31, campoN(ApenasDigitos(c.Conta()), 5, QStringLiteral("Conta")))
        .em(36, QStringLiteral(" "))
        .em(37, campoN(c.ContaDigito, 1, QStringLiteral("Dígito da conta")))
        .em(38, CompletarEsquerda(t.Carteira(), 3, u' '))
        .em(41, campoN(t.NossoNumero(), 8, QStringLiteral("Nosso número")))
        .em(49, CalcularDigitoVerificador(t))
        .em(50, Espacos(8))
        .em(58, zeros(5))
        .em(63, campoA(t.NumeroDocumento, 10))
        .em(73, Espacos(5))
        .em(78, ddmmaaaa(t.Vencimento()))
        .em(86, centavos(t.ValorDocumento(), 15))
        .em(101, zeros(5))
        .em(106, QStringLiteral("0"))
        .em(107, campoA(especie240(t.EspecieDoc), 2))
        .em(109, t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N"))
        .em(110, ddmmaaaa(t.DataDocumento))
        .em(118, QStringLiteral("0"))
        .em(119, juros && t.DataMoraJuros.isValid() ? ddmmaaaa(t.DataMoraJuros) : zeros(8))
        .em(127, juros ? centavos(t.ValorMoraJuros, 15) : zeros(15))
        .em(142, QStringLiteral("0"))
        .em(143, desconto && t.DataDesconto.isValid() ? ddmmaaaa(t.DataDesconto) : zeros(8))
        .em(151, desconto ? centavos(t.ValorDesconto, 15) : zeros(15))
        .em(166, centavos(t.ValorIOF, 15))
        .em(181, centavos(t.ValorAbatimento, 15))
        .em(196, campoA(t.SeuNumero, 25))
        .em(221, negativacao(t.CodigoNegativacao))
        .em(222, diasProtesto)
        .em(224, baixa ? QStringLiteral("1") : QStringLiteral("0"))
        .em(225, baixa ? campoDias(diasEntre(t.Vencimento(), t.DataBaixa), 2, QStringLiteral("Dias para baixa"))
                       : QStringLiteral("00"))
        .em(227, zeros(13) + u' ');
    QString texto = p.fechar(240);

    Registro q;
    // At column 154 a guarantor without a number is marked "0", whatever his kind, so the kind
    // never stands beside an empty number.
    inicio(q, "Q");
    q.em(18, inscricao240(t.Sacado.Pessoa))
        .em(19, campoN(inscricaoSacado, 15, QStringLiteral("CNPJ/CPF do sacado")))
        .em(34, campoA(nome(t.Sacado.NomeSacado), 30))
        .em(64, Espacos(10))
        .em(74, campoA(enderecoSacado(t.Sacado), 40))
        .em(114, campoA(t.Sacado.Bairro, 15))
        .em(129, campoN(ApenasDigitos(t.Sacado.CEP), 8, QStringLiteral("CEP")))
        .em(137, campoA(t.Sacado.Cidade, 15))
        .em(152, campoA(t.Sacado.UF, 2))
        .em(154, inscricaoAvalista.isEmpty() ? QStringLiteral("0") : inscricao240(av.Pessoa))
        .em(155, campoN(inscricaoAvalista, 15, QStringLiteral("CNPJ/CPF do avalista")))
        .em(170, campoA(nome(av.NomeAvalista), 30))
        .em(200, Espacos(10))
        .em(210, QStringLiteral("000"))
        .em(213, Espacos(28));
    texto += QStringLiteral("\r\n") + q.fechar(240);

    // Other orders stop after segment Q, so a fine is sent only with "01".
    if (ocorrencia == QStringLiteral("01")) {
        Registro r;
        inicio(r, "R");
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
            .em(140, Espacos(60))
            .em(200, zeros(8))
            .em(208, zeros(8))
            .em(216, QStringLiteral(" "))
            .em(217, zeros(12))
            .em(229, Espacos(2))
            .em(231, QStringLiteral("0"))
            .em(232, Espacos(9));
        texto += QStringLiteral("\r\n") + r.fechar(240);
    }
    // Counted only once every segment is built: a title refused halfway leaves the batch as it was.
    fQtRegLote = seq;
    ++fQtTitulos;
    fValorTotalDocs.dm += t.ValorDocumento().dm;
    return texto;
}

// The parameter is ignored; every figure comes from the counters kept by the detail routine.
QString TDUVoBancoItau::GerarRegistroTrailler240(qsizetype) {
    // The count at column 18 includes the batch header and this record: one title with three
    // segments gives 3 + 2 = 5.
    Registro l;
    l.em(1, kBanco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("5"))
        .em(9, Espacos(9))
        .em(18, InteiroZeros(fQtRegLote + 2, 6))
        .em(24, InteiroZeros(fQtTitulos, 6))  // titles, not segments
        .em(30, centavos(fValorTotalDocs, 17))
        .em(47, zeros(6))
        .em(53, zeros(17))
        .em(70, zeros(46))
        .em(116, zeros(8))
        .em(124, Espacos(117));
    // The file total also counts the file header and the file trailer, so those three segments
    // give 7. It must be worked out before the counters are cleared below.
    const QString arquivo = traillerArquivo240(kBanco, fQtRegLote + 4, u'0');
    fQtRegLote = 0;
    fQtTitulos = 0;
    fValorTotalDocs = {};
    return l.fechar(240) + QStringLiteral("\r\n") + arquivo;
}

}  // namespace boleto
