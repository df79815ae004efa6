/*
 * Checks the rules that titles, issuer and component apply to their data. Setters normalise a
 * value, often by the current bank's lengths, or throw Erro and keep the former one; protest and
 * negative-listing dates and their day counts are derived from each other; slip messages are
 * worded from the title's data. Printing and remittance first go through a check of issuer and
 * payer, and a counting fake printer shows whether that check let the call through.
 */
#include "apoio.h"
#include "boleto/erro.h"
#include "core/formatos.h"

#include <gtest/gtest.h>

using namespace boleto;

namespace {

// Counts the calls, so a test can tell a refused print from one that got through.
struct ImpressoraFalsa : TDUVoBoletoFCClass {
    int impressoes = 0;
    void Imprimir() override { ++impressoes; }
};

// Gives the message of the Erro thrown by f, or empty text when f returns; other exceptions pass
// on.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.texto();
    }
    return {};
}

}  // namespace

TEST(TituloBoleto, NossoNumeroCarteiraEValor) {
    auto b = teste::boletoBradesco();
    auto& t = b->CriarTituloNaLista();
    // The letter is dropped and the digits left are filled with zeros to the bank's eleven.
    t.setNossoNumero(QStringLiteral("12a3"));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("00000000123"));
    EXPECT_EQ(erroDe([&] { t.setNossoNumero(QStringLiteral("123456789012")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 11"));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("00000000123"));
    // The new length counts from the next assignment on: 123 is now filled to eight digits.
    b->Banco.setTamanhoMaximoNossoNum(8);
    t.setNossoNumero(QStringLiteral("123"));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("00000123"));

    const struct {
        // A single 1 is filled to two digits, while AB and 0 are stored as they come.
        const char* dado;
        const char* guardado;
    } carteiras[] = {{"1", "01"}, {"AB", "AB"}, {"0", "0"}};
    for (const auto& c : carteiras) {
        t.setCarteira(QString::fromLatin1(c.dado));
        EXPECT_EQ(t.Carteira(), QString::fromLatin1(c.guardado)) << c.dado;
    }
    // A wallet of more digits than the bank's is refused, never cut to "12".
    EXPECT_EQ(erroDe([&] { t.setCarteira(QStringLiteral("123")); }),
              QString::fromUtf8("Carteira \"123\" tem mais de 2 dígitos, o tamanho deste banco."));
    EXPECT_EQ(t.Carteira(), QStringLiteral("0"));

    const struct {
        // A tie goes to the even cent: 10.125 becomes 10.12 and 10.135 becomes 10.14, while
        // 10.1251 lies past the tie and becomes 10.13.
        double dado, guardado;
    } valores[] = {{10.125, 10.12}, {10.135, 10.14}, {10.1251, 10.13}, {150, 150}, {99999999.99, 99999999.99}};
    for (const auto& v : valores) {
        t.setValorDocumento(Dinheiro::de(v.dado));
        EXPECT_EQ(t.ValorDocumento(), Dinheiro::de(v.guardado)) << v.dado;
    }
    // The barcode has ten digits of cents and no sign: such values are refused and the old one kept.
    EXPECT_EQ(erroDe([&] { t.setValorDocumento(Dinheiro::de(-10)); }),
              QString::fromUtf8("O valor do título não pode ser negativo."));
    EXPECT_EQ(erroDe([&] { t.setValorDocumento(Dinheiro::de(100000000)); }),
              QString::fromUtf8("O valor do título não pode passar de R$ 99.999.999,99."));
    EXPECT_EQ(t.ValorDocumento(), Dinheiro::de(99999999.99));
}

TEST(TituloBoleto, CodigosAceitosPeloBanco) {
    auto b = teste::boletoBradesco();
    auto& t = b->CriarTituloNaLista();
    t.setCodigoMora(QStringLiteral("2"));
    EXPECT_EQ(erroDe([&] { t.setCodigoMora(QStringLiteral("3")); }),
              QStringLiteral("Código de Mora/Juros informado não é permitido para este banco!"));
    // Empty text is refused like an unknown code; it does not clear the field.
    EXPECT_EQ(erroDe([&] { t.setCodigoMora(QString()); }),
              QStringLiteral("Código de Mora/Juros informado não é permitido para este banco!"));
    EXPECT_EQ(t.CodigoMora(), QStringLiteral("2"));
    // No generation code was set before this, so 2 is the default.
    EXPECT_EQ(t.CodigoGeracao(), QStringLiteral("2"));
    EXPECT_EQ(erroDe([&] { t.setCodigoGeracao(QStringLiteral("A")); }), QStringLiteral("Código de Geração Inválido!"));
}

TEST(CedenteBoleto, AgenciaContaECnpjNasRegrasDoBanco) {
    auto b = teste::boletoBradesco();
    auto& c = b->Cedente;
    c.setAgencia(QStringLiteral("123"));
    EXPECT_EQ(c.Agencia(), QStringLiteral("0123"));
    c.setConta(QStringLiteral("1234567"));
    EXPECT_EQ(erroDe([&] { c.setConta(QStringLiteral("12345678")); }),
              QString::fromUtf8("Conta \"12345678\" tem mais de 7 dígitos, o tamanho deste banco."));
    EXPECT_EQ(c.Conta(), QStringLiteral("1234567"));
    // A branch with a letter in it is stored as typed, unlike the title's number, which loses its
    // letters.
    c.setAgencia(QStringLiteral("12A3"));
    EXPECT_EQ(c.Agencia(), QStringLiteral("12A3"));
    c.setConta(QStringLiteral("12345"));
    EXPECT_EQ(c.Conta(), QStringLiteral("0012345"));

    c.setCNPJCPF(QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(c.CNPJCPF(), QStringLiteral("12.345.678/0001-95"));
    // 96 in place of 95 breaks the last check digit.
    EXPECT_FALSE(erroDe([&] { c.setCNPJCPF(QStringLiteral("12345678000196")); }).isEmpty());
    EXPECT_EQ(c.CNPJCPF(), QStringLiteral("12.345.678/0001-95"));
    c.setCNPJCPF(QStringLiteral("12ABC34501DE35"));  // alphanumeric CNPJ keeps its letters
    EXPECT_EQ(c.CNPJCPF(), QStringLiteral("12.ABC.345/01DE-35"));
    c.TipoInscricao = pFisica;
    c.setCNPJCPF(QStringLiteral("123.456.789-09"));
    EXPECT_EQ(c.CNPJCPF(), QStringLiteral("123.456.789-09"));
    // Empty text clears the field without a check.
    c.setCNPJCPF(QString());
    EXPECT_EQ(c.CNPJCPF(), QString());
}

TEST(TituloBoleto, ProtestoEmDiasUteisECorridos) {
    auto b = teste::boletoBradesco();
    auto& t = b->CriarTituloNaLista();
    t.setTipoDiasProtesto(diUteis);
    // The day count is kept without a due date; setting the due date later works out the protest
    // date.
    t.setDiasDeProtesto(3);
    EXPECT_FALSE(t.DataProtesto().isValid());  // nothing while there is no due date
    t.setVencimento(QDate(2025, 3, 7));        // a Friday
    // From Friday the 7th, three working days are Monday 10, Tuesday 11 and Wednesday 12; as
    // calendar days the same three end on the 10th.
    EXPECT_EQ(t.DataProtesto(), QDate(2025, 3, 12));
    t.setTipoDiasProtesto(diCorridos);
    EXPECT_EQ(t.DataProtesto(), QDate(2025, 3, 10));
    // Setting the date works the other way round: from the 7th to the 17th are 10 calendar days.
    t.setDataProtesto(QDate(2025, 3, 17));
    EXPECT_EQ(t.DiasDeProtesto(), 10);
    t.setTipoDiasNegativacao(diUteis);
    t.setDataNegativacao(QDate(2025, 3, 15));  // a Saturday moves to Monday
    EXPECT_EQ(t.DataNegativacao(), QDate(2025, 3, 17));
    // Working days after the 7th: the 10th to the 14th are five and the 17th is the sixth.
    EXPECT_EQ(t.DiasDeNegativacao(), 6);
}

TEST(TituloBoleto, ParcelasDoCarneConferidas) {
    auto b = teste::boletoBradesco();
    auto& t = b->CriarTituloNaLista();
    t.setParcela(5);  // no printer: stored unchecked
    ImpressoraFalsa fc;
    // With a booklet printer linked, both setters compare against the other stored value: total 3
    // is below instalment 5, and instalment 7 is above total 6.
    fc.LayOut = lCarne;
    b->setDUVoBoletoFC(&fc);
    EXPECT_EQ(erroDe([&] { t.setTotalParcelas(3); }),
              QStringLiteral("Numero da Parcela Atual deve ser menor ou igual o Total de Parcelas do Carnê"));
    t.setTotalParcelas(6);
    EXPECT_EQ(erroDe([&] { t.setParcela(7); }),
              QStringLiteral("Numero da Parcela Atual deve ser menor que o Total de Parcelas do Carnê"));
    EXPECT_EQ(t.Parcela(), 5);
}

TEST(TituloBoleto, MensagensPadroes) {
    auto& f = core::formatosProcesso();
    // The formats belong to the whole process, so they are saved here and put back at the end. The
    // checks in between are EXPECT, since a failed ASSERT would return early and skip the restore.
    const auto antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    auto b = teste::boletoBradesco();
    auto& t = b->CriarTituloNaLista();
    t.setVencimento(QDate(2025, 3, 10));
    t.setValorDocumento(Dinheiro::de(1500));
    t.PercentualMulta = 2;
    t.DataMulta = QDate(2025, 3, 10);
    t.DataLimitePagto = QDate(2025, 3, 10);
    t.ValorMoraJuros = Dinheiro::de(1);
    // Code 2 makes ValorMoraJuros a monthly percentage; with code 1, further down, the same 1 is
    // an amount per day.
    t.setCodigoMora(QStringLiteral("2"));
    t.ValorDesconto = Dinheiro::de(5);
    t.ValorAbatimento = Dinheiro::de(1234.5);
    t.DataAbatimento = QDate(2025, 3, 8);
    t.setDiasDeProtesto(5);
    QStringList m;
    b->AdicionarMensagensPadroes(t, m);
    // The fine is worked out from the title's value: 2 % of 1500 is 30,00, and 3,00 once the value
    // is 150. A limit date equal to the due date gives the wording without a day count.
    EXPECT_EQ(m, QStringList({
                     QStringLiteral("Protestar em 5 dias corridos após o vencimento"),
                     QStringLiteral("Conceder abatimento de R$ 1.234,50 para pagamento ate 08/03/2025"),
                     QStringLiteral("Conceder desconto de R$ 5,00 por dia de antecipaçao"),
                     QStringLiteral("Cobrar juros de 1% ao mês de atraso"),
                     QStringLiteral("Cobrar multa de R$ 30,00 para pagamento após o vencimento."),
                     QStringLiteral("Não Receber após o Vencimento"),
                 }));

    t.setValorDocumento(Dinheiro::de(150));
    t.setCodigoMora(QStringLiteral("1"));
    t.DataMoraJuros = QDate(2025, 3, 12);
    t.DataMulta = QDate();
    // Thirty days after the due date, which is the count the last message shows.
    t.DataLimitePagto = QDate(2025, 4, 9);
    t.setTipoDiasProtesto(diUteis);
    m.clear();
    b->AdicionarMensagensPadroes(t, m);
    EXPECT_EQ(m.value(0), QStringLiteral("Protestar no 5º dia útil após o vencimento"));
    EXPECT_EQ(m.value(3), QStringLiteral("Cobrar juros de R$ 1,00 por dia de atraso para pagamento a partir de 12/03/2025"));
    EXPECT_EQ(m.value(4), QStringLiteral("Multa de R$ 3,00 após o vencimento."));
    EXPECT_EQ(m.value(5), QStringLiteral("Não Receber após 30 dias"));

    b->ImprimirMensagemPadrao = false;
    m.clear();
    b->AdicionarMensagensPadroes(t, m);
    EXPECT_TRUE(m.isEmpty());
    f = antes;
}

TEST(BoletoComponente, DadosObrigatoriosEImpressao) {
    auto b = teste::boletoBradesco();
    TDUVoTitulo& titulo = b->CriarTituloNaLista();
    titulo.NumeroDocumento = QStringLiteral("000123/01");
    // The payer is still blank here, yet the missing printer is what gets reported.
    EXPECT_EQ(erroDe([&] { b->Imprimir(); }), QStringLiteral("Nenhum componente \"DUVoBoletoFC\" associado"));
    ImpressoraFalsa fc;
    // Linking from the printer's side also sets the pointer on the component.
    fc.setDUVoBoleto(b.get());
    EXPECT_EQ(b->DUVoBoletoFC(), &fc);
    // The payer's name and document are mandatory: a slip or a record is never written with them blank.
    EXPECT_EQ(erroDe([&] { b->Imprimir(); }), QString::fromUtf8("Nome do sacado não informado no título 000123/01"));
    titulo.Sacado.NomeSacado = QStringLiteral("Loja Azul Ltda");
    EXPECT_EQ(erroDe([&] { b->GerarRemessa(1); }),
              QString::fromUtf8("CNPJ/CPF do sacado não informado no título 000123/01"));
    titulo.Sacado.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    b->Imprimir();
    EXPECT_EQ(fc.impressoes, 1);

    const struct {
        // Cleared fields stay cleared, so the faults pile up, and each row passes because its
        // fault is checked before those of the rows above it: name, account, account digit,
        // branch, branch digit. A new row has to fit that order.
        std::function<void(TDUVoCedente&)> apagar;
        const char* mensagem;
    } casos[] = {
        {[](TDUVoCedente& c) { c.AgenciaDigito.clear(); }, "Dígito da agência não informado"},
        {[](TDUVoCedente& c) { c.setAgencia(QString()); }, "Agência não informada"},
        {[](TDUVoCedente& c) { c.ContaDigito.clear(); }, "Dígito da conta não informado"},
        {[](TDUVoCedente& c) { c.setConta(QString()); }, "Conta não informada"},
        {[](TDUVoCedente& c) { c.Nome.clear(); }, "Nome do cedente não informado"},
    };
    for (const auto& c : casos) {
        c.apagar(b->Cedente);
        EXPECT_EQ(erroDe([&] { b->Imprimir(); }), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(erroDe([&] { b->GerarRemessa(1); }), QString::fromUtf8(c.mensagem));
    }
    // Still the one valid print: none of the refused calls reached the printer.
    EXPECT_EQ(fc.impressoes, 1);

    TDUVoBoleto semBanco;
    semBanco.setDUVoBoletoFC(&fc);
    EXPECT_EQ(b->DUVoBoletoFC(), nullptr);  // the printer moved to the other component
    EXPECT_EQ(erroDe([&] { semBanco.Imprimir(); }), QStringLiteral("Banco não definido, impossivel listar boleto"));
}

// The payer's CPF or CNPJ is checked with its check digits wherever a slip or a record is made.
TEST(BoletoComponente, CpfECnpjDoSacadoComDigitosVerificadores) {
    const struct {
        // For 123456789 the weighted sums 210 and 255 leave 1 and 2 when divided by 11, giving the
        // digits 0 and 9. CPFs of one repeated digit satisfy that arithmetic and have to be
        // refused separately; the ten-digit entry fits neither length.
        const char* numero;
        bool valido;
    } casos[] = {
        {"123.456.789-09", true},     {"12345678909", true},         {"11.222.333/0001-81", true},
        {"12.ABC.345/01DE-35", true}, {"000.000.000-00", false},     {"111.111.111-11", false},
        {"123.456.789-08", false},    {"00.000.000/0000-00", false}, {"11.111.111/1111-11", false},
        {"11.222.333/0001-82", false}, {"1234567890", false},
    };
    for (const auto& c : casos) {
        auto b = teste::boletoBradesco();
        auto& t = teste::tituloPadrao(*b);
        t.Sacado.CNPJCPF = QLatin1String(c.numero);
        const QString erro = erroDe([&] { b->ConferirTitulos(); });
        if (c.valido)
            EXPECT_EQ(erro, QString()) << c.numero;
        else
            EXPECT_EQ(erro, QStringLiteral("CNPJ/CPF do sacado inválido no título 000123/01: \"%1\".")
                                .arg(QLatin1String(c.numero)))
                << c.numero;
    }
}

TEST(BoletoComponente, ConferirTitulosAntesDeNumerar) {
    auto b = teste::boletoBradesco();
    auto& t = teste::tituloPadrao(*b);
    // The day before the base date is refused and the base date itself accepted, so the limit is
    // inclusive.
    t.setVencimento(QDate(1997, 10, 6));
    EXPECT_EQ(erroDe([&] { b->ConferirTitulos(); }),
              QStringLiteral("Data de vencimento 06/10/1997 do título 000123/01 anterior a 07/10/1997, a data base do "
                             "fator de vencimento."));
    t.setVencimento(QDate(1997, 10, 7));
    EXPECT_EQ(erroDe([&] { b->ConferirTitulos(); }), QString());
    // The due date is valid by now, so the zero value is the fault left to report.
    t.setValorDocumento(Dinheiro());
    EXPECT_EQ(erroDe([&] { b->ConferirTitulos(); }),
              QStringLiteral("O título 000123/01 não tem valor: o banco não registra um título de valor zero."));
}
