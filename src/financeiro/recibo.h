// The payment receipt: the roll-printer text of the receivables and agreement
// payments and the A4 receipt (report rel\f000078.fr3, or its built-in layout).
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "financeiro/contas_receber.h"
#include "platform/relatorio.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace financeiro {

// The emitting company's lines on the receipts.
struct EmpresaRecibo {
    QString FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE;
};
EmpresaRecibo lerEmpresaRecibo(db::Conexao& conexao);

// "Cidade/UF, quarta-feira, 16 de dezembro de 2026": the receipts' place and date.
QString localEData(const EmpresaRecibo& e, const QDate& hoje);

// One instalment line of the roll receipt.
struct LinhaReciboBobina {
    QDateTime data;
    QString cupom;      // zero-filled to 6
    QString documento;  // first 10 characters
    core::Moeda valor;
};

struct ReciboBobina {
    bool convenio = false;  // the agreement payment's receipt
    EmpresaRecibo empresa;
    QString nome, cpf;      // the client, or the agreement and its CNPJ
    core::Moeda liquido, desconto, juros, total, soma, diferenca;
    std::vector<LinhaReciboBobina> linhas;
    int subirPapel = 0;     // bobina_subirpapel
    QDate hoje;
};

// The bytes written to the roll printer (printer code page, CR LF line ends).
QByteArray montarReciboBobina(const ReciboBobina& r);

// The lines of the ticked instalments, with the balance each had before the payment.
std::vector<LinhaReciboBobina> linhasDoRecibo(const std::vector<ParcelaDaLista>& marcadas);

// The A4 receipt: the values the payment screen shows.
struct ReciboA4 {
    QString nomeCliente;
    core::Moeda liquido, desconto, juros, soma, diferenca;
    QString codigosRecebidos;  // the payment's received-codes text
    std::vector<ParcelaDaLista> marcadas;
    QDate hoje;
};

// Writes the work row L000003 on the report connection and lays out the
// template over "fscontasreceber", "fxemitente" and "fxrelatorio".
platform::Documento montarReciboA4(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const ReciboA4& r);
// The layout used when rel\f000078.fr3 is missing.
platform::Modelo layoutReciboA4();

}  // namespace financeiro
