// The roll receipts of a sale, for receipt printers that print condensed
// text: "03 - Bobina" and "13 - Bobina sem formatação", printed at the
// closing from the open sale and at the reprint from the stored sale. They
// are built from a plain record, so neither reads a screen or the database.
#pragma once

#include "moeda/moeda.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>
#include <array>

namespace vendas {

// A and B print at the closing, C and D at the reprint; A and C are
// "03 - Bobina", B and D "13 - Bobina sem formatação".
enum class ModeloCupom { A, B, C, D };

struct EmitenteCupom {
    QString fantasia, endereco, bairro, cidade, uf, cep, telefone;
};

struct ClienteCupom {
    QString codigo, nome;
    QString endereco, bairro, cidade, uf, cep, telefone1, celular, telefone2, cpf, rg;
};

struct ItemCupom {
    QString codproduto, produto, serial;
    double qtde = 0;
    QString numeracao;  // the grid numbering at the closing, the unit at the reprint
    core::Moeda unitario, total;
};

struct PrestacaoCupom {
    int numero = 0;
    QDate vencimento;
    QString documento, tipo;
    core::Moeda valor;
};

// The six means in their printed order.
enum MeioCupom { Dinheiro, ChequeAVista, ChequeAPrazo, CartaoCredito, CartaoDebito, Crediario };

struct DadosCupom {
    EmitenteCupom emitente;
    QString codigo;        // sale code
    QString data;          // sale date as shown
    QString vendedor;
    ClienteCupom cliente;
    QString retirado;      // the pick-up name, printed for the walk-in client "999999" at the closing
    QVector<ItemCupom> itens;
    core::Moeda subtotal;
    std::array<core::Moeda, 6> meios{};
    core::Moeda desconto, acrescimo, total;
    QVector<PrestacaoCupom> prestacoes;
    // At the reprint, the receivables' current values in the order of
    // prestacoes: the Razão 2 form prints them where the roll prints the
    // original ones. Empty at the closing.
    QVector<core::Moeda> valoresAtuais;
    // Read back from a stored sale (the sales-note reprint) rather than
    // handed over by the closing: the page prints then take their own tables
    // of receivables and templates.
    bool reimpressao = false;
    // The plan description the sale screen's instalment dialog recorded last,
    // which the reprint's Razão prints.
    QString descricaoPlano;
};

struct FormatoCupom {
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,###,##0.00");
    int subirPapel = 0;  // BOBINA_SUBIRPAPEL: blank feed lines after each copy
};

// The bytes of the receipt. Only A repeats itself for copias (0 gives no
// bytes); B, C and D print one copy whatever copias says. hora is the time
// printed on the sale line.
QByteArray montarCupom(ModeloCupom modelo, const DadosCupom& dados, const FormatoCupom& formato, int copias,
                       const QTime& hora);

// Writes the receipt to the sale printer target, truncating it first; a
// target that cannot be opened raises platform::ErroImpressora.
void imprimirCupom(const QString& porta, ModeloCupom modelo, const DadosCupom& dados, const FormatoCupom& formato,
                   int copias, const QTime& hora);

}  // namespace vendas
