// The data transfer from the earlier system's tables (dBASE or Paradox files
// of a source folder) into a target database, by fixed field lists, and the
// maintenance of the transfer screen that works on the target.
#pragma once

#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace core {

struct MapaTransferencia {
    QString botao;    // the screen's button
    QString origem;   // the source table, as the earlier system names it
    QString destino;  // the target table
    // copied by position; both empty: the fields the two tables share by name
    QStringList camposOrigem, camposDestino;
    QStringList zerar;  // target columns filled with "0" on the left to six characters
    bool grade = false;  // the two grid tables, which end without the closing message
};

// The transfers in the screen's order.
const QList<MapaTransferencia>& mapasTransferencia();
const MapaTransferencia& mapaTransferencia(const QString& botao);

struct TabelaOrigem {
    QStringList campos;
    QList<QList<QVariant>> linhas;  // text decoded from Windows-1252, blanks on the right removed
};

// Finds `nome` in the folder (with or without ".dbf" or ".db", any case) and
// reads it whole, dBASE or Paradox as its header says. core::Erro with the
// table's name and the reader's text.
TabelaOrigem lerTabelaOrigem(const QString& pasta, const QString& nome);

// Inserts every source row into the target table in the connection's standing
// transaction, which stays open for the screen's "Fechar". The first row the
// target refuses stops it (core::Erro naming the table and the row); the rows
// before it stay pending. Returns the rows copied.
int transferir(db::Conexao& destino, const QString& pastaOrigem, const MapaTransferencia& mapa,
               const std::function<void(int feitas, int total)>& progresso = {});

// Settings of the program INI, section Caminhos: the source folder
// ("TransferenciaOrigem") and the target database file ("TransferenciaDestino",
// by default the earlier installation's fixed file), mapped.
QString pastaOrigemTransferencia();
QString bancoDestinoTransferencia();

// "Zerar movimento temporário" but the stock movements: the cash book up to
// the date, the paid receivables due up to it, the sales up to it; in the
// connection's standing transaction.
void limparMovimentoTemporario(db::Conexao& conexao, const QDate& ate, bool caixa, bool recebidas, bool vendas);

// Gives every row of an item table (c000088, c000062) without a code the next
// code of counter "000032", as one posting. Returns the rows coded.
int codificarItensSemCodigo(db::Conexao& conexao, db::Conexao& econexao2, const QString& tabela);
int contarItensSemCodigo(db::Conexao& conexao, const QString& tabela);

}  // namespace core
