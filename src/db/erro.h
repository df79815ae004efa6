// The one error type of database failures, carrying Firebird's status codes.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace db {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem, std::vector<long> codigos = {}, QString detalhe = {});

    // What the user is shown: Portuguese, never the statement.
    QString texto() const { return texto_; }
    // The engine's own text and the statement, for the log.
    QString detalhe() const { return detalhe_.isEmpty() ? texto_ : detalhe_; }
    const std::vector<long>& codigos() const { return codigos_; }
    bool temCodigo(long codigo) const;

    // Another transaction holds an uncommitted change of the row (no-wait
    // transactions), or changed it and committed while we waited.
    bool ehConflitoDeBloqueio() const;
    bool ehChaveDuplicada() const;
    bool ehObjetoInexistente() const;
    // The server, the network or the attachment went away (a killed
    // attachment, a server shut down): the connection reattaches at its next use.
    bool ehConexaoPerdida() const;

private:
    QString texto_;
    std::vector<long> codigos_;
    QString detalhe_;
};

// Where the engine's errors are written with their statement (the program's text log);
// nothing is written until one is installed.
void definirRegistroDeErros(std::function<void(const QString&)> registro);

}  // namespace db
