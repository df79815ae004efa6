// The checkout terminals: their list c000059, the change queue c000058 and
// the direct update of each terminal's own Firebird database.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace db {
class Conexao;
class Transacao;
}

namespace produtos_troca {

struct Terminal {
    QString DESCRICAO, HOSTNAME, CAMINHO, ATUALIZAR, CX;
};

// The list in its stored order.
QList<Terminal> lerTerminais(db::Conexao& conexao);
// Replaces the whole list as edited on a screen, in a transaction of its own.
void gravarTerminais(db::Conexao& conexao, const QList<Terminal>& terminais);
// ATUALIZAR "SIM" in any case.
bool marcadoParaAtualizar(const Terminal& t);
// The terminal's queue column: "C" and CX filled with "0" to two ("7" is
// C07); empty when CX is not a number from 1 to 99.
QString colunaTerminal(const QString& CX);

// A row of the change queue.
struct LinhaFila {
    qint64 CODIGO = 0;
    int TIPOREGISTRO = 0, MOVIMENTO = 0;
    QString CODREGISTRO;
};
// The rows the terminal whose column is `coluna` has not taken, oldest first.
QList<LinhaFila> filaPendente(db::Transacao& t, const QString& coluna);
// Marks the rows a terminal took (its column 1) and those whose replay failed
// (SITUACAO 1), in a transaction of its own.
void marcarFila(db::Conexao& principal, const QString& coluna, const QList<qint64>& tomadas,
                const QList<qint64>& falhas = {});

// The account the terminals' databases are opened with: com.ini's, the same
// as the main database's; never one written into the program.
struct AcessoTerminal {
    QString usuario, senha;
    // A change meeting a row the terminal holds locked is tried this many
    // times in all, with this pause between tries.
    int tentativas = 5;
    std::chrono::milliseconds pausa{500};
};

struct ResultadoCaixas {
    QStringList memo1;  // connections and the end of the run
    QStringList memo2;  // one line per record written
    QStringList naoConectados;  // "host:path" of the terminals that could not be reached
    QStringList pendentes;      // records left queued after their tries, with the terminal
    bool semAlteracao = false;  // full load: nothing changed in the period
    bool falhou() const { return !naoConectados.isEmpty() || !pendentes.isEmpty(); }
};

using Progresso = std::function<void(int feitos, int total)>;

// "Atualizar Caixas": deletes the rows every terminal has taken, then replays
// into each terminal marked for updates the rows its column still has at 0
// (products and extra barcodes; clients are left to the load files). A
// terminal that cannot be reached is listed and the others are served. The
// terminal's work commits once; only after that are its rows marked taken,
// in a short transaction of their own on `principal`.
ResultadoCaixas atualizarCaixas(db::Conexao& principal, const AcessoTerminal& acesso, const Progresso& progresso = {});

// "Carga Geral": every product whose ULTIMA_ALTERACAO falls on a day from
// `de` to `ate` into every terminal marked for updates, and the terminal's
// SC00000.ULTIMA_CARGA set to `hoje`. The queue is neither read nor marked.
ResultadoCaixas cargaGeralCaixas(db::Conexao& principal, const AcessoTerminal& acesso, const QDate& de,
                                 const QDate& ate, const QDate& hoje, const Progresso& progresso = {});

}  // namespace produtos_troca
