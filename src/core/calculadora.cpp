// The desk calculator's state machine.
#include "core/calculadora.h"

#include <cmath>

namespace core {

// Goes through double with 15 significant digits, which hides binary rounding: 0.1 + 0.2 shows as
// "0,3". Zero is answered first, whatever its sign.
QString Calculadora::formatar(long double v)
{
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(double(v), 'g', 15);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

void Calculadora::soar() const
{
    if (bipe) bipe();
}

// Reads the display back as a number, the reverse of formatar: "5," loses its dangling comma and
// gives 5. Text that is no number, such as a lone "-" left by apagar, reads as 0.
long double Calculadora::valorVisor() const
{
    QString t = visor_;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t.toDouble();
}

// estado_ decides whether c replaces or extends the display. Clearing inicio_ is what lets
// operador, imediata and porcento act instead of refusing.
void Calculadora::entrar(QChar c)
{
    if (estado_ == 0) {
        if (visor_ == QLatin1String("0")) visor_ = c;
        else visor_ += c;
    } else if (estado_ == 1) {
        visor_ = c;
    } else {
        visor_ += c;
    }
    inicio_ = false;
}

void Calculadora::digito(int d)
{
    // entrar must see the old estado_, so it runs before the reset to 0; d has to be 0 to 9 to
    // give a digit character.
    entrar(QChar(u'0' + d));
    estado_ = 0;
}

void Calculadora::virgula()
{
    // Right after an operator the comma starts a new number ("0,"); appending
    // it to the previous result would turn ",5" into that result's digits.
    if (estado_ == 1) {
        visor_ = QStringLiteral("0,");
        estado_ = 2;
        inicio_ = false;
        return;
    }
    if (visor_.contains(QLatin1Char(','))) {
        soar();
        return;
    }
    // Set before entrar so the comma is appended: "0" becomes "0,", where estado_ 0 would replace
    // the zero with the comma.
    estado_ = 2;
    entrar(QLatin1Char(','));
}

// Applies pendente_, the operator pressed before this number, to acumulador_ and the display, then
// shows the result. For 2 + 3 =, the "+" key adds 2 to 0, and the "=" key runs the waiting
// addition to show 5.
void Calculadora::calcular()
{
    const long double v = valorVisor();
    QString simbolo;
    switch (pendente_) {
    case Operacao::Num:
    case Operacao::BtnAdic: simbolo = QStringLiteral("+"); break;
    case Operacao::BtnSub: simbolo = QStringLiteral("-"); break;
    case Operacao::BtnMult: simbolo = QStringLiteral("x"); break;
    case Operacao::BtnDiv: simbolo = QStringLiteral("/"); break;
    case Operacao::BtnReciproca: simbolo = QStringLiteral("1/x"); break;
    case Operacao::BtnRaiz: simbolo = QStringLiteral("R"); break;
    case Operacao::BtnIgual: simbolo = QStringLiteral("="); break;
    case Operacao::Equal:
    case Operacao::Percent: break;
    }
    if (!simbolo.isEmpty()) {
        // A full tape is emptied whole, so the 16th entry starts a new one.
        if (int(fita_.size()) >= tamanhoFita) fita_.clear();
        fita_.push_back({visor_, simbolo});
    }
    bool divisaoPorZero = false;
    switch (pendente_) {
    case Operacao::Num:
    case Operacao::BtnAdic: acumulador_ += v; break;
    case Operacao::BtnSub: acumulador_ -= v; break;
    case Operacao::BtnMult: acumulador_ *= v; break;
    case Operacao::BtnDiv:
        if (v == 0) divisaoPorZero = true;
        else acumulador_ /= v;
        break;
    case Operacao::BtnReciproca:
        if (v == 0) divisaoPorZero = true;
        else acumulador_ = 1 / v;
        break;
    case Operacao::BtnRaiz:
        if (v < 0) {
            // The calculator stays usable: nothing is left pending that would fail again.
            pendente_ = Operacao::Equal;
            estado_ = 0;
            soar();
            if (mensagem) mensagem(QStringLiteral("Operação de ponto flutuante inválida."));
            return;
        }
        acumulador_ = std::sqrt(v);
        break;
    case Operacao::BtnIgual: acumulador_ = v; break;
    case Operacao::Equal:
    case Operacao::Percent: break;
    }
    if (divisaoPorZero) {
        acumulador_ = 0;
        if (mensagem) mensagem(QStringLiteral("Divisão por Zero !"));
        soar();
    }
    visor_ = formatar(acumulador_);
}

void Calculadora::operador(Operacao op)
{
    if (inicio_) {
        soar();
        return;
    }
    // After a second operator in a row the display still holds the result, so just pendente_
    // changes and nothing is applied twice.
    if (estado_ != 1) calcular();
    estado_ = 1;
    pendente_ = op;
}

void Calculadora::imediata(Operacao op)
{
    // The square root and the reciprocal drop whatever was pending.
    if (!inicio_) {
        pendente_ = op;
        calcular();
    }
    estado_ = 0;
    pendente_ = Operacao::Equal;
}

void Calculadora::raiz() { imediata(Operacao::BtnRaiz); }

void Calculadora::reciproca() { imediata(Operacao::BtnReciproca); }

void Calculadora::porcento()
{
    if (inicio_) {
        soar();
        return;
    }
    // For 200 + 10 % the display becomes 0,1 and the pending "+" gives way to a multiplication, so
    // 20 is shown. Percent then leaves acumulador_ unchanged at the next operator.
    visor_ = formatar(valorVisor() / 100);
    pendente_ = Operacao::BtnMult;
    calcular();
    estado_ = 0;
    pendente_ = Operacao::Percent;
}

void Calculadora::trocarSinal()
{
    if (visor_ == QLatin1String("0")) soar();
    if (visor_.contains(QLatin1Char('-'))) visor_.remove(0, 1);
    else visor_.prepend(QLatin1Char('-'));
}

void Calculadora::apagar()
{
    if (visor_.size() <= 1) {
        visor_ = QStringLiteral("0");
        soar();
        return;
    }
    visor_.chop(1);
}

void Calculadora::limparEntrada()
{
    visor_ = QStringLiteral("0");
    estado_ = 0;
    pendente_ = Operacao::Num;
}

// inicio_ goes back to true, so operators just beep until something is typed; the tape is kept.
void Calculadora::limpar()
{
    acumulador_ = 0;
    visor_ = QStringLiteral("0");
    estado_ = 0;
    pendente_ = Operacao::Num;
    inicio_ = true;
}

void Calculadora::limparFita() { fita_.clear(); }

}  // namespace core
