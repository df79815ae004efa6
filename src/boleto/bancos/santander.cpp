#include "boleto/bancos/santander.h"

#include "boleto/bancos/campos.h"
#include "boleto/boleto.h"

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
