/*
 * Reads and writes recipes and the component rows that belong to a recipe or to a product. Each
 * component row read keeps its stored code beside the editable one, and escreverComposicao later
 * uses the pair to tell a new row from a changed one and to find the latter. gravarReceita does
 * its checks on the arguments first, then saves the recipe and its rows inside a single
 * core::postar call, so an error in one row stops the whole save.
 */
#include "produtos/composicao.h"

#include "core/cadastro.h"
#include "core/erro.h"
#include "core/postagem.h"

namespace produtos {

namespace {

ItemComposicao lerItem(const db::Consulta& q) {
    ItemComposicao i;
    // Both start equal. A screen may then change codigo, while codigoGravado must stay as read,
    // since the update finds the row by it.
    i.codigo = i.codigoGravado = q.texto(QStringLiteral("CODIGO"));
    i.codreceita = q.texto(QStringLiteral("CODRECEITA"));
    i.produto = q.texto(QStringLiteral("PRODUTO"));
    i.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
    // A null quantity stays unset instead of becoming 0, and is written back as null.
    if (!q.ehNulo(QStringLiteral("QTDE")))
        i.qtde = q.real(QStringLiteral("QTDE"));
    i.nome = q.texto(QStringLiteral("NOME"));
    return i;
}

QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }

}  // namespace

QList<Receita> receitas(db::Conexao& conexao) {
    QList<Receita> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, RECEITA from c000024 order by RECEITA, CODIGO"));
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("RECEITA"))});
    return r;
}

std::optional<Receita> receita(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, RECEITA from c000024 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return Receita{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("RECEITA"))};
}

QList<ItemComposicao> itensReceita(db::Conexao& conexao, const QString& codreceita) {
    QList<ItemComposicao> r;
    // In a recipe's item the component is PRODUTO, so its name is joined through that column. The
    // left join keeps items whose product is not in c000025.
    db::Consulta q(conexao, QStringLiteral("select i.CODIGO, i.CODRECEITA, i.PRODUTO, i.CODPRODUTO, i.QTDE, p.PRODUTO as "
                                           "NOME from c000027 i left join c000025 p on p.CODIGO = i.PRODUTO "
                                           "where i.CODRECEITA = :R order by i.CODIGO"));
    q.param(QStringLiteral("R"), codreceita);
    while (q.proxima())
        r.append(lerItem(q));
    return r;
}

QList<ItemComposicao> composicaoProduto(db::Conexao& conexao, const QString& codproduto) {
    QList<ItemComposicao> r;
    // Here PRODUTO is the composed product, so the name comes through CODPRODUTO instead. Rows of
    // a recipe are excluded by CODRECEITA, where null, as textoOuNulo writes it, and the empty
    // text both mean no recipe.
    db::Consulta q(conexao, QStringLiteral("select i.CODIGO, i.CODRECEITA, i.PRODUTO, i.CODPRODUTO, i.QTDE, p.PRODUTO as "
                                           "NOME from c000027 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                           "where i.PRODUTO = :P and (i.CODRECEITA is null or i.CODRECEITA = '') "
                                           "order by i.CODIGO"));
    q.param(QStringLiteral("P"), codproduto);
    while (q.proxima())
        r.append(lerItem(q));
    return r;
}

void escreverComposicao(db::Conexao& conexao, const AlteracoesComposicao& a) {
    // Deletions go first, so a row in gravar can take a code they free. The row count is not
    // looked at: a row already gone is no error.
    for (const QString& codigo : a.excluir) {
        db::Consulta d(conexao, QStringLiteral("delete from c000027 where CODIGO = :C"));
        d.param(QStringLiteral("C"), codigo).executar();
    }
    for (const ItemComposicao& i : a.gravar) {
        const bool novo = i.codigoGravado.isEmpty();
        // A row read as "000010" and changed to "000012" is updated with G = "000010" and C =
        // "000012".
        db::Consulta q(conexao, novo ? QStringLiteral("insert into c000027 (CODIGO, CODRECEITA, PRODUTO, CODPRODUTO, QTDE) "
                                                      "values (:C, :R, :P, :CP, :Q)")
                                     : QStringLiteral("update c000027 set CODIGO = :C, CODRECEITA = :R, PRODUTO = :P, "
                                                      "CODPRODUTO = :CP, QTDE = :Q where CODIGO = :G"));
        q.param(QStringLiteral("C"), i.codigo)
            .param(QStringLiteral("R"), textoOuNulo(i.codreceita))
            .param(QStringLiteral("P"), textoOuNulo(i.produto))
            .param(QStringLiteral("CP"), textoOuNulo(i.codproduto))
            .param(QStringLiteral("Q"), i.qtde ? QVariant(*i.qtde) : QVariant());
        if (!novo)
            q.param(QStringLiteral("G"), i.codigoGravado);
        // No row under the stored code means it was deleted meanwhile. The same happens to a row
        // listed in both excluir and gravar, so a code must not be in both.
        if (q.executar() == 0)
            throw core::Erro(QStringLiteral("Um item da composição foi excluído em outro terminal."));
    }
}

void gravarReceita(db::Conexao& conexao, const Receita& r, bool nova, const AlteracoesComposicao& itens,
                   const Receita* lida) {
    // A change needs the recipe as it was read, because lida is dereferenced inside the posting; a
    // new recipe may pass null.
    if (!nova)
        core::exigirLinhaLida(lida, QStringLiteral("c000024"));
    // Spaces alone count as empty, but an accepted name is saved as typed, outer spaces included.
    if (r.receita.trimmed().isEmpty())
        throw core::Erro(QStringLiteral("Favor informar o nome da Receita!"));
    core::postar(conexao, [&] {
        // Done inside the posting and before the first write, so a recipe changed elsewhere stops
        // the save with nothing written.
        if (!nova)
            core::conferirLinhaLida(conexao, QStringLiteral("c000024"), {QStringLiteral("RECEITA")},
                                    {{QStringLiteral("CODIGO"), lida->codigo}, {QStringLiteral("RECEITA"), lida->receita}});
        db::Consulta q(conexao, nova ? QStringLiteral("insert into c000024 (CODIGO, RECEITA) values (:C, :R)")
                                     : QStringLiteral("update c000024 set RECEITA = :R where CODIGO = :C"));
        q.param(QStringLiteral("C"), r.codigo).param(QStringLiteral("R"), r.receita);
        if (q.executar() == 0)
            throw core::Erro(QStringLiteral("Esta receita foi excluída em outro terminal."));
        // The rows are written as they come: the caller must already have put the recipe's code in
        // their codreceita.
        escreverComposicao(conexao, itens);
    });
}

void excluirReceita(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        // Deleting a code that no longer exists passes silently, as the row count is ignored.
        db::Consulta q(conexao, QStringLiteral("delete from c000024 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
    });
}

const core::DefinicaoLista& listaReceita() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const core::DefinicaoLista d{
        .lista = {QStringLiteral("c000024"),
                  {{QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
                   {QStringLiteral("RECEITA"), QStringLiteral("Receita"), {}}}},
        .chave = QStringLiteral("RECEITA"),
        .ordem = QStringLiteral("RECEITA")};
    return d;
}

const core::DefinicaoLista& listaProdutoComposicao() {
    static const core::DefinicaoLista d{
        .lista = {QStringLiteral("c000025"),
                  {{QStringLiteral("PRODUTO"), QStringLiteral("Produto"), {}},
                   {QStringLiteral("CODIGO"), QStringLiteral("Código"), {}}}},
        .chave = QStringLiteral("PRODUTO"),
        .ordem = QStringLiteral("PRODUTO")};
    return d;
}

}  // namespace produtos
