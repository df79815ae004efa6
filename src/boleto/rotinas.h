// Text, number and check-digit routines every bank layout writes its fields with.
#pragma once

#include <QString>

namespace boleto {

// A shorter text gets fill characters in front; a longer one keeps its first width characters.
QString CompletarEsquerda(const QString& texto, int largura, QChar preencher);
QString CompletarDireita(const QString& texto, int largura, QChar preencher);
QString ZerosEsquerda(const QString& texto, int largura);
QString InteiroZeros(long long numero, int largura);
QString ApenasDigitos(const QString& texto);
QString SemZerosEsquerda(const QString& texto);
QString Espacos(int quantidade);
QString RemoverDiacriticos(const QString& texto);
QString SemBrancosNasPontas(const QString& texto);  // blanks and control characters at both ends
QString MaiusculasAZ(const QString& texto);         // only a to z change

double ArredondarABNT(double valor, int casas);
double TruncarCasas(double valor, int casas);

enum class TDUVoFormulaDigito { frModulo10PIS, frModulo10, frModulo11 };

// The check-digit calculator one layout shares between its operations.
struct TDUVoCalcDigito {
    QString Documento;
    int MultiplicadorInicial = 2;
    int MultiplicadorFinal = 9;
    int MultiplicadorAtual = 0;
    TDUVoFormulaDigito FormulaDigito = TDUVoFormulaDigito::frModulo11;
    int SomaDigitos = 0;
    int DigitoFinal = 0;
    int ModuloFinal = 0;

    void CalculoPadrao();
    void Calcular();
};

}  // namespace boleto
