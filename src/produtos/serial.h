// Serial numbers of a product's units (c000022): the list the product screen
// shows, the write-off and return with their stock movements and the delete
// it holds until the product's save, and the inclusion sheet's serials.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "produtos/produto.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace produtos {

extern const char* const kSerialVendido;  // "Este serial já foi vendido! Impossível BAIXAR/RETORNAR o mesmo!"
extern const char* const kSerialAvulso;   // "AVULSO"

struct Serial {
    QString codigo;
    QString serial;
    QString numeronota;
    QString codnota;
    QString cliente;
    core::Moeda precocusto;
    core::Moeda precovenda;
    QDateTime datacompra;
    QDateTime datavenda;
    int situacao = 0;  // 1 in stock, 2 sold, 3 written off
};

// The product's serials but those of SITUACAO 4, ordered by code.
QList<Serial> lerSeriais(db::Conexao& conexao, const QString& codproduto);

enum class AcaoSerial { Excluir, Baixar, Retornar };

// A change of the product page, held until the product's save.
struct OperacaoSerial {
    AcaoSerial acao = AcaoSerial::Excluir;
    QString codigoSerial;
    QString codigoMovimento;  // drawn on "000032" when the change was made
    QString usuario;
    QDateTime data;
    core::Moeda custo;  // the product's PRECOCUSTO, UNITARIO and TOTAL of the movement
};

// What "Baixar / Retornar Serial" does to the serial as the page holds it: a
// serial in stock is written off (SITUACAO 3, CLIENTE "BAIXADO - " + user,
// DATAVENDA `hoje`), a written-off one returns (SITUACAO 1, CLIENTE and
// DATAVENDA empty); the movement code is drawn here. A sold serial is
// core::Erro kSerialVendido; any other situation changes nothing (nullopt).
std::optional<OperacaoSerial> baixarOuRetornarSerial(db::Conexao& econexao2, Serial& s, const QString& usuario,
                                                     const QDateTime& hoje, core::Moeda custo);

// Whether the product page may delete the serial: only one typed on the
// inclusion sheet.
bool serialExcluivel(const Serial& s);

// The held changes, in the order they were made, inside the product's posting:
// the serial row is changed only when it still stands as the page read it (a
// sale on another desk refuses the save with kSerialVendido), and each
// write-off or return appends its movement, kind 5 with -1 or kind 8 with +1.
EscritaProduto escritaSeriais(const QList<OperacaoSerial>& operacoes, db::Conexao& econexao2);

// The inclusion sheet "Inclusão de Serial".
struct FichaSerial {
    QDateTime data;
    QString numeronota;
    QString codfornecedor;
    core::Moeda precocusto;
    QStringList seriais;  // blanks are skipped
};

// Writes every serial of the sheet or none: the supplier and the list are
// checked ("Favor informar o fornecedor!", "Favor informar um serial!"), then
// the lengths (serial 30, invoice number 6), before any code is drawn; the
// rows (SITUACAO 1, ESTOQUE 1, CODNOTA "AVULSO") go in one short transaction
// of their own, committed at once. Refusals are core::Erro.
void gravarFichaSerial(db::Conexao& conexao, db::Conexao& econexao2, const QString& codproduto, const FichaSerial& f);

}  // namespace produtos
