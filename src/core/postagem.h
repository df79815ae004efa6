// Postings: every write of several rows for one user action goes through here.
#pragma once

#include "db/conexao.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace core {

// Runs `escrever` in the standing transaction of `conexao` under the lock-conflict
// retry (db::repetirEmConflito: on a conflict the writes go back to a savepoint and
// run again, for about two seconds) and commits once. On any failure, the commit's
// own included, the standing transaction is rolled back before the error leaves, so
// nothing of the posting stays pending for somebody else's commit.
// `escrever` only writes: it asks no question and opens no window (another desk's
// rows would stay locked while the user reads it), and it may run more than once,
// so codes are drawn before the call (codificaBloco) and not inside it.
void postar(db::Conexao& conexao, const std::function<void()>& escrever);

// The same, handing back what `escrever` returns.
template <class F>
auto postarComResultado(db::Conexao& conexao, F&& escrever) -> std::invoke_result_t<F&> {
    std::optional<std::invoke_result_t<F&>> r;
    postar(conexao, [&] { r = escrever(); });
    return std::move(*r);
}

}  // namespace core
