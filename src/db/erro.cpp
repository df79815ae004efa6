#include "db/erro.h"

#include <algorithm>
#include <iterator>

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
constexpr long codigosDePerda[] = {
    335544375L,  // isc_unavailable
    335544528L,  // isc_shutdown
    335544648L,  // isc_conn_lost
    335544721L,  // isc_network_error
    335544722L,  // isc_net_connect_err
    335544726L,  // isc_net_read_err
    335544727L,  // isc_net_write_err
    335544741L,  // isc_lost_db_connection
    335544856L,  // isc_att_shutdown
    335544971L,  // isc_net_server_shutdown
};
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

bool Erro::ehConexaoPerdida() const {
    return std::any_of(std::begin(codigosDePerda), std::end(codigosDePerda), [&](long c) { return temCodigo(c); });
}

}  // namespace db
