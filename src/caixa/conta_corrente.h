// Bank accounts (c000041) and their entries (c000042): the one writer of bank
// entries, the balances of a period and the statement.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace caixa {

struct ContaCorrente {
    QString codigo;
    QString codbanco;
    QString banco;  // BANCO of c000013 for CODBANCO
    QString agencia, agenciadig, nome_agencia;
    QString conta, contadig;
    QString titular;
    QString fisicajuridica, cpfcnpj, codcedente, nossonum;
    QString instrucoes1, instrucoes2, instrucoes3;
    int tipo = 0;    // "Cobrança:" 0 CAUCIONADA .. 4 VINCULADA
    int layout = 0;  // "Impressão:" 0 CARNE .. 3 PADRAO ENTREGA
};

// Every account by account number.
QList<ContaCorrente> listarContasCorrentes(db::Conexao& conexao);
std::optional<ContaCorrente> lerContaCorrente(db::Conexao& conexao, const QString& codigo);
// The account a payment names by its number (CONTA).
std::optional<ContaCorrente> localizarContaPorNumero(db::Conexao& conexao, const QString& conta);

// A bank of the accounts tree with its accounts, banks by number.
struct BancoDaArvore {
    QString numero;
    QString nome;
    QList<ContaCorrente> contas;
};
QList<BancoDaArvore> arvoreDeContas(db::Conexao& conexao);

// Saves the account (its code already drawn) and commits; CODBANCO is padded to 3.
// Given the account as the screen read it (`lida`), an update over a row
// changed or deleted since raises core::RegistroAlterado and writes nothing.
void gravarContaCorrente(db::Conexao& conexao, const ContaCorrente& c, bool inserindo,
                         const ContaCorrente* lida);
// The account and every entry it has, in one commit.
void excluirContaCorrente(db::Conexao& conexao, const QString& codigo);

struct LancamentoBanco {
    QString codigo;
    QString codcontacorrente;
    QDate data;
    QString documento;
    QString historico;
    QString tipo = QStringLiteral("C");  // "C" credit, "D" debit
    core::Moeda valor;                     // signed as stored: debits negative
    QString codconta;
};

// Writes the entry in the connection's standing transaction, inside the caller's
// posting (core::postar); the code is drawn beforehand ("000042"). Document and
// history are cut to their columns (15 and 50).
void inserirLancamentoBanco(db::Conexao& conexao, const LancamentoBanco& l);

// The value an entry screen shows and takes: a debit as a positive amount.
core::Moeda valorDigitavel(const LancamentoBanco& l);
// The entry as stored from what the screen holds: "D" negates the typed value.
// Anything but "D" or "C" is refused with the screen's message.
LancamentoBanco lancamentoDigitado(LancamentoBanco l, core::Moeda digitado);

// The entry screen's save: a new entry or an alteration, committed at once.
void gravarLancamentoBanco(db::Conexao& conexao, const LancamentoBanco& l, bool inserindo);
void excluirLancamentoBanco(db::Conexao& conexao, const QString& codigo);

struct Extrato {
    core::Moeda saldoAnterior;  // entries before the first date
    core::Moeda saldo;          // previous balance plus the period's entries
    QList<LancamentoBanco> lancamentos;  // the period's, by date and code
};
Extrato extrato(db::Conexao& conexao, const QString& codigoConta, const QDate& de, const QDate& ate);

// "EXTRATO DE CONTA CORRENTE": the work row and rel\f000152 over "fscontacorrente"
// ("DATA", "DOCUMENTO", "HISTÓRICO", "VALOR-R$"), "fxemitente" and "fxrelatorio".
platform::Documento gerarExtratoConta(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const ContaCorrente& conta,
                                      const QDate& de, const QDate& ate);

}  // namespace caixa
