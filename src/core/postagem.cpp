// Postings: one transaction, retried on a lock conflict, committed once or rolled back.
#include "core/postagem.h"

namespace core {

void postar(db::Conexao& conexao, const std::function<void()>& escrever) {
    try {
        db::repetirEmConflito(conexao, escrever);
        conexao.confirmar();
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
