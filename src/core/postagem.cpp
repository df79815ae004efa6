// Postings: one transaction, retried on a lock conflict, committed once or rolled back.
#include "core/postagem.h"

#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace core {

namespace {

// The stock balance rows take a posting's movements only as it commits
// (schema/principal/032_produtos_saldo.sql), so that desks selling the same
// products hold those rows for the length of a commit, not of a posting.
void saldoNaConfirmacao(db::Conexao& conexao) {
    conexao
        .preparada(QStringLiteral("execute block as begin "
                                  "rdb$set_context('USER_TRANSACTION', 'ESTOQUE_NA_CONFIRMACAO', 1); end"))
        .executar();
}

// Another desk committing the same balance rows holds them for an instant: a
// failed commit leaves the transaction open with nothing of the fold done, and
// a short random pause lets it through. Bounded like the posting's own retry.
void confirmarRepetindo(db::Conexao& conexao) {
    using namespace std::chrono;
    const auto fim = steady_clock::now() + milliseconds(2000);
    for (int tentativa = 0;; ++tentativa) {
        try {
            conexao.confirmar();
            return;
        } catch (const db::Erro& e) {
            if (!e.ehConflitoDeBloqueio() || steady_clock::now() >= fim)
                throw;
        }
        const int teto = std::min(2 << std::min(tentativa, 4), 25);
        std::this_thread::sleep_for(milliseconds(1 + QRandomGenerator::global()->bounded(teto)));
    }
}

}  // namespace

void postar(db::Conexao& conexao, const std::function<void()>& escrever) {
    try {
        saldoNaConfirmacao(conexao);
        db::repetirEmConflito(conexao, escrever);
        confirmarRepetindo(conexao);
    } catch (...) {
        try {
            conexao.desfazer();
        } catch (...) {
            // the posting's error is the one the user must see
        }
        throw;
    }
}

}  // namespace core
