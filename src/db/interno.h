// Shared by the db/*.cpp files only: the client API stays out of every header.
#pragma once

#include "db/conexao.h"

#include <firebird/Interface.h>

#include <QHash>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace db {
void registrarErro(const QString& detalhe);
}  // namespace db

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provedor();

// The user's Portuguese text by the error's codes; the engine's text and the
// statement (contexto) go to the error's detail and to the log.
Erro erroDe(Firebird::IStatus* status, const QString& contexto = {});
QString textoConexaoPerdida();
QString mensagemUsuario(const std::vector<long>& codigos, const QString& textoMotor);

// Owns a status object for one sequence of calls; FbException becomes db::Erro.
class Status {
public:
    Status() : s_(master()->getStatus()) {}
    ~Status() { s_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &s_; }

private:
    Firebird::ThrowStatusWrapper s_;
};

template <class F>
auto chamar(F&& f, const QString& contexto = {}) {
    Status st;
    try {
        return f(&st);
    } catch (const Firebird::FbException& e) {
        throw erroDe(e.getStatus(), contexto);
    }
}

std::string utf8(const QString& s);
std::string bufferParametros(int tipo, const std::function<void(Firebird::IXpbBuilder*, Firebird::ThrowStatusWrapper*)>& preencher);
std::string dpb(const Parametros& p, const std::function<void(Firebird::IXpbBuilder*, Firebird::ThrowStatusWrapper*)>& extra = {});

// A connection whose attachment died is marked and reattached at its next
// use (a statement, a transaction, a commit): what the dead attachment held
// uncommitted is gone, and the action that met the loss reports it.
void notarPerda(Conexao& conexao, const Erro& e);
void retomar(Conexao& conexao);
// The same for the exception being handled (called inside a catch).
void notarPerdaCorrente(Conexao& conexao);

// Runs f; a lost connection met on the way is marked before the error leaves.
template <class F>
auto vigiar(Conexao& conexao, F&& f) {
    try {
        return f();
    } catch (const Erro& e) {
        notarPerda(conexao, e);
        throw;
    }
}

Firebird::ITransaction* iniciarTransacao(Firebird::IAttachment* att, Modo modo);
void executarDireto(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QString& sql);

}  // namespace db::fb

struct db::Conexao::Impl {
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;  // the standing transaction
    // The standing transaction could not start again: nothing more may run,
    // or later statements would commit one by one.
    bool quebrada = false;
    bool repetindo = false;  // inside repetirEmConflito
    // The attachment died (server, network, killed): the next use reattaches.
    bool perdida = false;
    // Another connection to the same database lost its attachment: the next
    // use first asks the server whether this one still lives.
    bool verificar = false;
    unsigned geracao = 0;  // counts the attachments made, so a statement knows whether its own is gone
    QHash<QString, std::shared_ptr<Consulta>> preparadas;
    // Inside retomar: soltar() sets the statements aside in `antigas` instead
    // of destroying them (one of them may be the statement running).
    bool retomando = false;
    std::vector<std::shared_ptr<Consulta>> antigas;
    // An attachment under way on another thread (abrirEmSegundoPlano), and
    // the error of one that failed, kept for every later use.
    std::shared_future<void> abertura;
    std::mutex travaAbertura;
    std::optional<Erro> falhaAbertura;
};

struct db::Transacao::Impl {
    Firebird::ITransaction* tra = nullptr;
};
