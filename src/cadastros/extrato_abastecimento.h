// The water-supply statement printed when a tanker truck is filled: a narrow
// page (85 × 210 mm) laid out in the program, nothing stored in the database.
#pragma once

#include "platform/relatorio.h"

#include <QDateTime>
#include <QString>

namespace cadastros {

struct ExtratoAbastecimento {
    QString Logo;          // picture file; empty prints none
    QString SubTexto;      // several lines, printed as typed
    QString Insc;          // customer registration number
    QString Nome;          // the current store
    QString Carro;         // see carroExtrato
    QString Placa;
    QString Qtdlitros;     // digits
    QString Enderec;       // several lines
    QString Telefone;
    QString localabast;    // several lines
    QString TextoInforme;  // the utility's disclaimer
    QDateTime DataAtual;
};

QString logoPadraoExtrato();
QString subTextoPadraoExtrato();
QString rodapePadraoExtrato();

// "<name> - <year>"; empty while no vehicle was chosen.
QString carroExtrato(const QString& nome, const QString& ano);

// The built-in layout; every value reaches the page as literal text.
platform::Modelo modeloExtrato();
// Lays the statement out. A logo that names no readable picture raises
// core::Erro with the path, before anything is shown or printed.
platform::Documento montarExtrato(const ExtratoAbastecimento& e);

// The registration number kept between uses: the first line of
// "tmpEAInsc.txt" in the program folder (empty when there is none), and its
// rewrite, replaced whole or not at all; an unwritable folder raises core::Erro.
QString inscricaoLembrada();
void lembrarInscricao(const QString& inscricao);

}  // namespace cadastros
