#include "boleto/bancos/santander.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"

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

QString TDUVoBancoSantander::CalcularDigitoVerificador(const TDUVoTitulo& t) {
    Modulo.CalculoPadrao();
    Modulo.MultiplicadorFinal = 9;
    Modulo.Documento = t.NossoNumero();
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal);
}

QString TDUVoBancoSantander::MontarCampoNossoNumero(const TDUVoTitulo& titulo) {
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    switch (inteiroOuZero(t.Carteira())) {
    case 4: t.setCarteira(QStringLiteral("102")); break;
    case 5: t.setCarteira(QStringLiteral("101")); break;
    case 6: t.setCarteira(QStringLiteral("201")); break;
    default: break;
    }
    return CompletarEsquerda(t.NossoNumero(), 12, u'0') + u' ' + CalcularDigitoVerificador(t);
}

QString TDUVoBancoSantander::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

QString TDUVoBancoSantander::MontarCodigoBarras(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString livre = QStringLiteral("9") + CompletarEsquerda(SemBrancosNasPontas(c.CodigoCedente), 7, u'0') +
                          CompletarEsquerda(t.NossoNumero() + CalcularDigitoVerificador(t), 13, u'0') +
                          QStringLiteral("0") + CompletarEsquerda(SemBrancosNasPontas(c.Modalidade), 3, u'0');
    return montarCodigoComDV(t, livre);
}

}  // namespace boleto

namespace boleto {

namespace {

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
    return d.isValid() && d >= QDate(2000, 1, 1) ? d.toString(QStringLiteral("ddMMyy")) : zeros(6);
}

}  // namespace

void TDUVoBancoSantander::GerarRegistroHeader400(int, QStringList& remessa) {
    const TDUVoCedente& c = boleto().Cedente;
    FvTotalTitulos = {};
    Registro r;
    r.em(1, QStringLiteral("01REMESSA01"))
        .em(12, campoA(QStringLiteral("COBRANCA"), 15))
        .em(27, campoN(c.CodigoTransmissao, 20))
        .em(47, campoA(c.Nome, 30))
        .em(77, QStringLiteral("033"))
        .em(80, campoA(QStringLiteral("SANTANDER"), 15))
        .em(95, boleto().Relogio().date().toString(QStringLiteral("ddMMyy")))
        .em(101, zeros(16))
        .em(117, Espacos(275))
        .em(392, QStringLiteral("000"))
        .em(395, QStringLiteral("000001"));
    anexar(remessa, r.fechar(400));
}

void TDUVoBancoSantander::GerarRegistroTransacao400(const TDUVoTitulo& titulo, QStringList& remessa) {
    // The protest rule writes its instruction into the title itself.
    TDUVoTitulo& t = const_cast<TDUVoTitulo&>(titulo);
    const TDUVoCedente& c = boleto().Cedente;
    long long carteira = inteiroOuZero(t.Carteira());
    if (carteira == 101)
        carteira = 5;
    else if (carteira == 201)
        carteira = 6;
    else if (carteira == 102)
        carteira = 4;
    const QString agenciaCobradora =
        carteira == 5 ? campoN(ApenasDigitos(c.Agencia()) + c.AgenciaDigito, 5) : zeros(5);
    FvTotalTitulos.dm += t.ValorDocumento().dm;
    const QString digito = CalcularDigitoVerificador(t);
    QString diasProtesto = QStringLiteral("00");
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        diasProtesto = InteiroZeros(diasEntre(t.Vencimento(), t.DataProtesto()), 2);
        const QString i1 = SemBrancosNasPontas(t.Instrucao1), i2 = SemBrancosNasPontas(t.Instrucao2);
        if (i1 != QLatin1String("06") && i2 != QLatin1String("06")) {
            if (!i1.isEmpty())
                t.Instrucao2 = QStringLiteral("06");
            else
                t.Instrucao1 = QStringLiteral("06");
        }
    }
    QString pessoa = QStringLiteral("99");
    if (t.Sacado.Pessoa == pFisica)
        pessoa = QStringLiteral("01");
    else if (t.Sacado.Pessoa == pJuridica)
        pessoa = QStringLiteral("02");
    const QString fimConta = c.Conta().right(1);
    const QString digitoConta = c.ContaDigito.isEmpty() ? QStringLiteral(" ") : c.ContaDigito.left(1);
    const int sequencia = static_cast<int>(remessa.size()) + 1;

    Registro r;
    r.em(1, QStringLiteral("1"))
        .em(2, c.TipoInscricao == pJuridica ? QStringLiteral("02") : QStringLiteral("01"))
        .em(4, campoN(SemBrancosNasPontas(digitosInscricao(c.CNPJCPF(), QStringLiteral("CNPJ/CPF do cedente"))), 14))
        .em(18, CompletarDireita(SemBrancosNasPontas(c.CodigoTransmissao), 20, u'0'))
        .em(38, campoA(t.SeuNumero, 25))
        .em(63, campoN(t.NossoNumero().right(7), 7))
        .em(70, digito)
        .em(71, data2000(t.DataAbatimento))
        .em(77, QStringLiteral(" "))
        .em(78, t.PercentualMulta > 0 ? QStringLiteral("4") : QStringLiteral("0"))
        .em(79, InteiroZeros(static_cast<long long>(std::nearbyint(t.PercentualMulta * 100.0)), 4))
        .em(83, QStringLiteral("00"))
        .em(85, zeros(13))
        .em(98, Espacos(4))
        .em(102, campoData(t.DataMulta, QStringLiteral("ddMMyy")))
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
        .em(157, campoN(SemBrancosNasPontas(t.Instrucao1), 2))
        .em(159, campoN(SemBrancosNasPontas(t.Instrucao2), 2))
        .em(161, centavos(t.ValorMoraJuros, 13))
        .em(174, data2000(t.DataDesconto))
        .em(180, centavos(t.ValorDesconto, 13))
        .em(193, centavos(t.ValorIOF, 13))
        .em(206, centavos(t.ValorAbatimento, 13))
        .em(219, pessoa)
        .em(221, campoN(digitosInscricao(t.Sacado.CNPJCPF, QStringLiteral("CNPJ/CPF do sacado")), 14))
        .em(235, campoA(t.Sacado.NomeSacado, 40))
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

    for (int i = 0; i < t.Mensagem.size(); ++i) {
        Registro m;
        m.em(1, QStringLiteral("2"))
            .em(2, Espacos(16))
            .em(18, campoN(c.CodigoTransmissao, 20))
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

void TDUVoBancoSantander::GerarRegistroTrailler400(QStringList& remessa) {
    const long long registros = remessa.isEmpty() ? 1 : inteiroOuZero(remessa.last().right(6)) + 1;
    Registro r;
    r.em(1, QStringLiteral("9"))
        .em(2, InteiroZeros(registros, 6))
        .em(8, centavos(FvTotalTitulos, 13))
        .em(21, zeros(374))
        .em(395, InteiroZeros(registros, 6));
    anexar(remessa, r.fechar(400));
}

}  // namespace boleto
