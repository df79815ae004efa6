// The one error type of database failures, carrying Firebird's status codes.
#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace db {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem, std::vector<long> codigos = {});

    QString texto() const { return texto_; }
    const std::vector<long>& codigos() const { return codigos_; }
    bool temCodigo(long codigo) const;

    // Another transaction holds an uncommitted change of the row (no-wait
    // transactions), or changed it and committed while we waited.
    bool ehConflitoDeBloqueio() const;
    bool ehChaveDuplicada() const;
    bool ehObjetoInexistente() const;

private:
    QString texto_;
    std::vector<long> codigos_;
};

}  // namespace db
