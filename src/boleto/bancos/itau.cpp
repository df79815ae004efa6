#include "boleto/bancos/itau.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"

namespace boleto {

namespace {

// Wallets whose digit covers only wallet and number; the others add branch and account in front.
bool carteiraDigitoCurto(const QString& carteira) {
    static const char* const lista[] = {"116", "117", "119", "134", "135", "136", "104", "147", "105",
                                        "112", "212", "166", "113", "126", "131", "145", "150", "168"};
    for (const char* c : lista)
        if (carteira == QLatin1String(c))
            return true;
    return false;
}

QString nossoNumero8(const TDUVoTitulo& t) { return CompletarEsquerda(t.NossoNumero(), 8, u'0'); }

}  // namespace

TDUVoBancoItau::TDUVoBancoItau(TDUVoBanco* banco) : TDUVoBancoClass(banco) {
    fNumero = 341;
    fDigito = 7;
    fNome = QStringLiteral("Banco Itau");
    TamanhoMaximoNossoNum = 8;
    fTamanhoAgencia = 4;
    fTamanhoConta = 5;
    fTamanhoCarteira = 3;
}

QString TDUVoBancoItau::CalcularDigitoVerificador(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    Modulo.Documento = carteiraDigitoCurto(t.Carteira()) ? t.Carteira() + nossoNumero8(t)
                                                         : c.Agencia() + c.Conta() + t.Carteira() + nossoNumero8(t);
    Modulo.MultiplicadorInicial = 1;
    Modulo.MultiplicadorFinal = 2;
    Modulo.MultiplicadorAtual = 2;
    Modulo.FormulaDigito = TDUVoFormulaDigito::frModulo10;
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal);
}

QString TDUVoBancoItau::MontarCampoNossoNumero(const TDUVoTitulo& t) {
    const QString s = t.Carteira() + nossoNumero8(t);
    return s.left(3) + u'/' + s.mid(3, 8) + u'-' + s.mid(11) + CalcularDigitoVerificador(t);
}

QString TDUVoBancoItau::MontarCampoCodigoCedente(const TDUVoTitulo& t) {
    const TDUVoCedente& c = t.DUVoBoleto()->Cedente;
    return c.Agencia() + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QString TDUVoBancoItau::MontarCodigoBarras(const TDUVoTitulo& t) {
    const TDUVoCedente& c = boleto().Cedente;
    const QString campoLivre = t.Carteira() + nossoNumero8(t) + CalcularDigitoVerificador(t) +
                               ApenasDigitos(c.Agencia() + c.Conta() + c.ContaDigito) + QStringLiteral("000");
    return montarCodigoComDV(t, campoLivre);
}

}  // namespace boleto
