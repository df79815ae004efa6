// Multi-store mode: the stores of the server's main file as the main window
// lists them, and the replay of a record's insert, change or delete into
// every store database the user ticks, one store at a time.
#pragma once

#include "core/lojas.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

class Tfrmmodulo;

// What the main window knows of the stores, where every screen reaches it.
struct EstadoMultiloja {
    bool multiloja = false;
    QStringList rgmultiloja;      // the stores' names, in the list's order
    QStringList multiloja_cnpjs;  // their CNPJs, in the same order
    int MultilojaIndexAtual = -1; // the store the program works on
    QStringList multiloja_cnpjs_sel;  // the stores a read operation chose
};
EstadoMultiloja& estadoMultiloja();

enum Ttipoop { tdtinserir = 0, tdtexcluir = 1, tdteditar = 2, tdtler = 3 };

// The record to replay: its table and every column of its row, by name.
struct RegistroReplicado {
    QString tabela;
    CamposRegistro linha;
};

struct TOperacao {
    RegistroReplicado TQr;
    Ttipoop TOp = tdtler;
    QString aux1;  // the key column; empty finds nothing
    QString aux2;  // the key value
};

// The whole row of `tabela` whose `coluna` equals `valor` (empty: none).
RegistroReplicado lerRegistroReplicado(db::Conexao& conexao, const QString& tabela, const QString& coluna,
                                       const QString& valor);

struct ResultadoReplicacao {
    int lojasProcessadas = 0;
    QStringList ausentes;  // "loja N - NOME: COL, COL" for columns a store lacks
    std::optional<QString> erro;  // what stopped the replay
};

// "Procedimento concluído com sucesso!", with the columns some store lacked.
QString mensagemReplicacao(const ResultadoReplicacao& r);

// Replays the queue into the ticked stores (positions of estado's lists), in
// queue order and, for each operation, in list order. Each store's change is
// committed on its own; the values go by column name, a column the store
// lacks is skipped and reported, and the record is found by the exact key.
// The questions name the store by position + 1. Read operations fill
// multiloja_cnpjs_sel (rebuilt empty first). The main connection always ends
// on the current store; an error stops the replay there and comes back in
// `erro`, the stores done before keeping their changes.
ResultadoReplicacao replicar(Tfrmmodulo& modulo, EstadoMultiloja& estado, const QList<TOperacao>& fila,
                             const QList<bool>& marcadas);

}  // namespace core
