/*
 * Trims and checks a recipe row typed in the list, codes a new one and leaves the write itself to
 * gravarReceita.
 */
#include "produtos/receita.h"

#include "core/codigos.h"
#include "core/erro.h"

namespace produtos {

Receita gravarReceitaLista(db::Conexao& conexao, db::Conexao& econexao2, Receita r, const Receita* lida) {
    r.receita = r.receita.trimmed();
    if (r.receita.isEmpty())
        throw core::Erro(QStringLiteral("Favor informar o nome da Receita!"));
    if (r.receita.size() > 20)
        throw core::Erro(QStringLiteral("O nome da Receita aceita no máximo 20 caracteres!"));
    // Noted before the draw, since the code filled in below would hide that the row is new.
    const bool nova = r.codigo.isEmpty();
    if (nova)
        r.codigo = core::codifica(econexao2, QStringLiteral("000024"));
    gravarReceita(conexao, r, nova, {}, lida);
    return r;
}

}  // namespace produtos
