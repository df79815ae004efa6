// The desk calculator with its paper tape: the state machine behind the
// screen Tfrmcalc, driven key by key.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace core {

class Calculadora {
public:
    enum class Operacao { Num, BtnAdic, BtnSub, BtnMult, BtnDiv, BtnReciproca, BtnRaiz, BtnIgual, Equal, Percent };
    struct EntradaFita {
        QString valor;    // Fita
        QString simbolo;  // FitaDigitos
    };
    static constexpr int tamanhoFita = 15;

    // What the screen does for a beep and for a message.
    std::function<void()> bipe;
    std::function<void(const QString&)> mensagem;

    void digito(int d);
    void virgula();
    void operador(Operacao op);  // BtnAdic, BtnSub, BtnMult, BtnDiv, BtnIgual
    void raiz();
    void reciproca();
    void porcento();
    void trocarSinal();
    void apagar();      // Backspace
    void limparEntrada();  // CE
    void limpar();         // C
    void limparFita();

    const QString& visor() const { return visor_; }
    const std::vector<EntradaFita>& fita() const { return fita_; }
    long double acumulador() const { return acumulador_; }
    Operacao pendente() const { return pendente_; }

    static QString formatar(long double v);  // plain decimal, comma separator

private:
    void entrar(QChar c);
    void calcular();
    void imediata(Operacao op);
    void soar() const;
    long double valorVisor() const;

    long double acumulador_ = 0;
    Operacao pendente_ = Operacao::Num;
    int estado_ = 0;  // 0 typing, 1 operator just pressed, 2 comma just pressed
    bool inicio_ = true;
    QString visor_ = QStringLiteral("0");
    std::vector<EntradaFita> fita_;
};

}  // namespace core
