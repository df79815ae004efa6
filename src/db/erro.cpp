#include "db/erro.h"

#include <algorithm>

namespace db {

namespace {
// Firebird's status codes (iberror.h); repeated here so that the header of
// the client API stays inside the .cpp files that call it.
constexpr long isc_deadlock = 335544336L;
constexpr long isc_lock_conflict = 335544345L;
constexpr long isc_update_conflict = 335544451L;
constexpr long isc_unique_key_violation = 335544665L;
constexpr long isc_no_dup = 335544349L;
constexpr long isc_dsql_relation_err = 335544580L;
constexpr long isc_dsql_field_err = 335544578L;
}  // namespace

Erro::Erro(const QString& mensagem, std::vector<long> codigos, QString detalhe)
    : std::runtime_error(mensagem.toStdString()),
      texto_(mensagem),
      codigos_(std::move(codigos)),
      detalhe_(std::move(detalhe)) {}

namespace {
std::function<void(const QString&)>& registroDeErros() {
    static std::function<void(const QString&)> r;
    return r;
}
}  // namespace

void definirRegistroDeErros(std::function<void(const QString&)> registro) { registroDeErros() = std::move(registro); }

void registrarErro(const QString& detalhe) {
    if (const auto& r = registroDeErros()) {
        try {
            r(detalhe);
        } catch (...) {
            // a log that cannot be written must not hide the error itself
        }
    }
}

bool Erro::temCodigo(long codigo) const {
    return std::find(codigos_.begin(), codigos_.end(), codigo) != codigos_.end();
}

bool Erro::ehConflitoDeBloqueio() const {
    return temCodigo(isc_lock_conflict) || temCodigo(isc_update_conflict) || temCodigo(isc_deadlock);
}

bool Erro::ehChaveDuplicada() const {
    return temCodigo(isc_unique_key_violation) || temCodigo(isc_no_dup);
}

bool Erro::ehObjetoInexistente() const {
    return temCodigo(isc_dsql_relation_err) || temCodigo(isc_dsql_field_err);
}

}  // namespace db
