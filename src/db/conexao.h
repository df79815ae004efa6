// Connections, transactions and statements over Firebird's own interface.
// The scope types own what they open: a Transacao rolls back unless
// confirmar() ran, a Consulta closes its cursor, a Conexao detaches.
#pragma once

#include "moeda/moeda.h"
#include "db/erro.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace db {

// How a connection's transactions behave (all read committed, record versions).
enum class Modo {
    Explicito,   // standing transaction, no wait; ends only by confirmar()/desfazer()
    AutoCommit,  // every statement in a transaction of its own, committed at once; no wait
    Espera,      // standing transaction that waits on locks
};

struct Parametros {
    QString host;      // empty: the file is opened in this process (embedded engine)
    QString arquivo;   // file path, or an alias the server knows
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;     // never logged, never shown

    // What Firebird is given as the database name: "host:file" or the file.
    QString nomeBanco() const;
};

class Transacao;
class Consulta;

class Conexao {
public:
    explicit Conexao(Modo modo = Modo::Explicito);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    void abrir(const Parametros& p);
    // The same attachment made on a thread of its own: the call returns at
    // once, and every later use of the connection (a statement, a
    // transaction, aberta(), fechar()) first waits for it. An attachment that
    // failed leaves the connection closed and raises its error at every use
    // that can raise, until abrir() or fechar().
    void abrirEmSegundoPlano(const Parametros& p);
    // Waits for the attachment above; raises its error.
    void esperarAbertura();
    void fechar();
    bool aberta() const;
    // Attached, or being attached by abrirEmSegundoPlano; never waits.
    bool abertaOuAbrindo() const;
    Modo modo() const { return modo_; }
    const Parametros& parametros() const { return parametros_; }

    // The standing transaction (modes Explicito and Espera): after either
    // call a new one is open, so the connection is always inside a transaction.
    void confirmar();
    void desfazer();
    bool emTransacao() const;

    // Runs one statement without parameters (DDL, savepoints).
    void executar(const QString& sql);

    // The statement of this text prepared once for the connection's life and
    // handed out again on every call (a code draw, a posting's row inserts):
    // for statements run with executar(), whose parameters the caller sets in
    // full each time. Closing the connection frees them.
    Consulta& preparada(const QString& sql);

    struct Impl;
    Impl& impl() {
        aguardar();
        return *d_;
    }

private:
    void ligar();
    void soltar();
    void aguardar() const;

    Modo modo_;
    Parametros parametros_;
    std::unique_ptr<Impl> d_;
    mutable std::atomic<bool> abrindo_{false};
};

// A short transaction beside the connection's standing one.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void confirmar();
    void desfazer();
    bool ativa() const;
    Conexao& conexao() { return conexao_; }

    struct Impl;
    Impl& impl() { return *d_; }

private:
    Conexao& conexao_;
    std::unique_ptr<Impl> d_;
};

// One statement with :name parameters. On a Conexao it runs in the standing
// transaction (or, on an auto-commit connection, in its own committed one).
class Consulta {
public:
    Consulta(Conexao& conexao, const QString& sql);
    Consulta(Transacao& transacao, const QString& sql);
    ~Consulta();
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;

    // A null QVariant writes NULL; QString to a blob column writes a text
    // blob, QByteArray a binary one.
    Consulta& param(const QString& nome, const QVariant& valor);
    // The same by position: the n-th distinct :name of the text, from 0, so a
    // statement run for many rows binds without looking names up.
    Consulta& param(int posicao, const QVariant& valor);

    // Runs a statement that returns no cursor; a RETURNING row is read with
    // the getters below. Returns the rows changed.
    int executar();

    // Opens the cursor on the first call; false after the last row.
    bool proxima();
    void fechar();

    int colunas() const;
    QString nomeColuna(int i) const;
    QVariant valor(int i) const;
    QVariant valor(const QString& coluna) const;
    bool ehNulo(const QString& coluna) const;
    QString texto(const QString& coluna) const;
    qint64 inteiro(const QString& coluna) const;
    double real(const QString& coluna) const;
    // A DOUBLE column rounded to four decimals (its shortest decimal form); a
    // NUMERIC/DECIMAL column exactly; NULL is zero.
    core::Moeda moeda(const QString& coluna) const;
    QDate data(const QString& coluna) const;
    QDateTime dataHora(const QString& coluna) const;
    QByteArray binario(const QString& coluna) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// Runs a posting on the connection's standing transaction under a savepoint;
// on a lock or update conflict it goes back to the savepoint and tries again
// for about `limite`, then gives up with the conflict's error. Refuses a
// connection without a standing transaction and a call inside another one
// on the same connection (one savepoint name).
void repetirEmConflito(Conexao& conexao, const std::function<void()>& postagem,
                       std::chrono::milliseconds limite = std::chrono::milliseconds(2000));

}  // namespace db
