// The closing of a sale whose total is zero or negative (returned goods worth
// at least what was sold): the stock movements of its items, the client's
// credit or the cash paid back, and the return voucher on the roll printer.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "vendas/cupom_venda.h"
#include "vendas/itens_venda.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace vendas {

enum class OpcaoFechamento {
    Zerar,      // "Zerar Venda": only the stock movements
    Credito,    // "Lançar Crédito na conta do cliente": a negative open instalment
    Devolucao,  // "Devolução do Valor para o cliente": the cash paid out
};

// The movement kind of a work row by its TIPO: 2 (sale) for 0, 1, 2, 20, 21,
// 22; 7 (return of a sale) for 10, 11, 12; no kind for any other.
std::optional<int> movimentoDoItem(int tipo);

// A credit above what the sale proposed or below 0 needs the supervisor's
// "Liberar venda": paid out or credited at will it would be money taken.
bool creditoForaDoProposto(core::Moeda credito, core::Moeda proposto);

struct FechamentoEspecial {
    QString codvenda;
    QDate data;  // the sale's (the desk's business date)
    QString codcliente, nomecliente, codregiao;
    QString codvendedor;
    QString codcaixa;  // the sale's desk; the cash row takes the desk's own date
    QString terminal;
    OpcaoFechamento opcao = OpcaoFechamento::Zerar;
    core::Moeda credito;     // as the screen shows it, positive
    QList<ItemVenda> itens;  // in the sale screen's order
};

// One posting on the main connection (core::postar: lock-conflict retry, one
// commit, rolled back before any error leaves): one movement per item
// (quantity and total made positive, kind by movimentoDoItem, signed by the
// movement writer), the option's sale, instalment and cash rows, and the
// terminal's work rows removed. Codes are drawn before it and stay spent.
// Refused first (RecusaVenda, nothing drawn): a credit or an item a column
// cannot keep, a client or product code that does not exist; a desk whose day
// is no longer open is caixa's Recusa from inside the posting.
void postarFechamentoEspecial(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoEspecial& f);

// The client lines of the voucher and the instalment's region.
struct ClienteFechamentoEspecial {
    ClienteCupom cliente;
    QString codregiao;
};
ClienteFechamentoEspecial lerClienteFechamento(db::Conexao& conexao, const QString& codcliente);

// The return voucher, built from a plain record.
struct DadosComprovanteTroca {
    EmitenteCupom emitente;  // fantasia, endereco, cidade, cep, telefone are printed
    QString codigo;          // sale code
    QString data;            // sale date as shown
    QString vendedor;
    ClienteCupom cliente;    // codigo, nome, endereco, bairro, cidade, uf, cep
    QString retirado;        // printed instead of the name for the walk-in client "999999"
    QVector<ItemCupom> itens;  // codproduto, produto, qtde, numeracao, total
    core::Moeda subtotal;    // the sale screen's total
    core::Moeda credito;
};

// The bytes of `copias` vouchers one after the other (0 gives none); after
// the first `subirPapel` empty lines feed the paper, after each further one 14.
QByteArray montarComprovanteTroca(const DadosComprovanteTroca& d, int subirPapel, int copias, const QTime& hora);

// Prints on the sale printer target only for "Bobina" with at least one copy;
// "Razão" or 0 copies never open the target. A target that cannot be opened
// or written raises platform::ErroImpressora.
void imprimirComprovanteTroca(const QString& porta, bool bobina, int copias, const DadosComprovanteTroca& d,
                              int subirPapel, const QTime& hora);

}  // namespace vendas
