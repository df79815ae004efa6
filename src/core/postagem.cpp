// Postings: one transaction, retried on a lock conflict, committed once or rolled back.
#include "core/postagem.h"

#include "core/conferencia_postagem.h"

#include <QRandomGenerator>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace core {

namespace {

// The checks each posting in progress runs before its commit, by connection.
using Conferencias = std::vector<std::pair<QString, std::function<void()>>>;
std::mutex travaConferencias;
std::map<const db::Conexao*, Conferencias>& conferencias() {
    static std::map<const db::Conexao*, Conferencias> m;
    return m;
}

struct PostagemEmCurso {
    const db::Conexao* conexao;
    bool dono = false;  // a posting inside another (refused by the retry) leaves the outer one's list alone
    explicit PostagemEmCurso(const db::Conexao& c) : conexao(&c) {
        std::lock_guard<std::mutex> t(travaConferencias);
        dono = conferencias().emplace(conexao, Conferencias()).second;
    }
    ~PostagemEmCurso() {
        std::lock_guard<std::mutex> t(travaConferencias);
        if (dono)
            conferencias().erase(conexao);
    }
    // a retried posting registers its checks again
    void limpar() {
        std::lock_guard<std::mutex> t(travaConferencias);
        conferencias()[conexao].clear();
    }
    Conferencias lista() const {
        std::lock_guard<std::mutex> t(travaConferencias);
        return conferencias()[conexao];
    }
};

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
void confirmarRepetindo(db::Conexao& conexao, const Conferencias& antes) {
    using namespace std::chrono;
    const auto fim = steady_clock::now() + milliseconds(2000);
    for (int tentativa = 0;; ++tentativa) {
        try {
            for (const auto& c : antes)
                c.second();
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

bool conferirNaConfirmacao(db::Conexao& conexao, const QString& chave, std::function<void()> conferir) {
    std::lock_guard<std::mutex> t(travaConferencias);
    auto it = conferencias().find(&conexao);
    if (it == conferencias().end())
        return false;
    for (const auto& c : it->second)
        if (c.first == chave)
            return true;
    it->second.emplace_back(chave, std::move(conferir));
    return true;
}

void postar(db::Conexao& conexao, const std::function<void()>& escrever) {
    PostagemEmCurso emCurso(conexao);
    try {
        saldoNaConfirmacao(conexao);
        db::repetirEmConflito(conexao, [&] {
            emCurso.limpar();
            escrever();
        });
        confirmarRepetindo(conexao, emCurso.lista());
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
