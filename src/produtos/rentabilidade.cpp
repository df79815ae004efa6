/*
 * Handles the percentage split of a product in c000078 as a list in memory that is written back
 * later. Rows are read into a list, new ones join it with a code already drawn, and the write
 * function compares the list as read with the list as edited. CODIGO is the identity in that
 * comparison, so a row must keep its code from reading to saving.
 */
#include "produtos/rentabilidade.h"

#include "core/codigos.h"
#include "moeda/moeda.h"

#include <QHash>
#include <QSet>

namespace produtos {

const char* const kPerdaCodigo = "000000";
const char* const kPerdaNome = "P E R D A";

QList<ItemRentabilidade> lerRentabilidade(db::Conexao& conexao, const QString& rentabilidade) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODPRODUTO, PRODUTO, RENDIMENTO from c000078 "
                                           "where RENTABILIDADE = :R order by CODIGO"));
    q.param(QStringLiteral("R"), rentabilidade);
    QList<ItemRentabilidade> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODPRODUTO")),
                  q.texto(QStringLiteral("PRODUTO")), q.real(QStringLiteral("RENDIMENTO"))});
    return r;
}

double totalRentabilidade(const QList<ItemRentabilidade>& itens) {
    core::Moeda total;
    for (const ItemRentabilidade& i : itens)
        total += core::Moeda::deDouble(i.rendimento);
    return total.toDouble();
}

ItemRentabilidade novoItemRentabilidade(db::Conexao& econexao2, bool perda, const QString& codproduto,
                                        const QString& produto, double rendimento) {
    ItemRentabilidade i;
    // The code is drawn when the row is created, not when it is saved, so escritaRentabilidade can
    // tell new rows apart before they are in the table.
    i.codigo = core::codifica(econexao2, QStringLiteral("000078"));
    i.codproduto = perda ? QString::fromLatin1(kPerdaCodigo) : codproduto;
    // PRODUTO keeps 40 characters of a longer product name
    i.produto = perda ? QString::fromLatin1(kPerdaNome) : produto.left(40);
    i.rendimento = rendimento;
    return i;
}

EscritaProduto escritaRentabilidade(const QList<ItemRentabilidade>& antes, const QList<ItemRentabilidade>& depois) {
    // Both lists are copied into the returned function, so later edits by the caller do not reach
    // it. With A 60 and B 40 before, and A 70 and C 30 after, B is deleted, A is updated to 70 and
    // C is inserted.
    return [antes, depois](db::Conexao& conexao, const QString& rentabilidade) {
        QSet<QString> ficam;
        QHash<QString, double> lidas;
        for (const ItemRentabilidade& i : depois)
            ficam.insert(i.codigo);
        for (const ItemRentabilidade& i : antes) {
            lidas.insert(i.codigo, i.rendimento);
            if (ficam.contains(i.codigo))
                continue;
            db::Consulta d(conexao, QStringLiteral("delete from c000078 where CODIGO = :C"));
            d.param(QStringLiteral("C"), i.codigo).executar();
        }
        for (const ItemRentabilidade& i : depois) {
            // A code found among the rows read means the row exists. Only its percentage is
            // compared and written; a different product or name on it would not be stored.
            if (const auto lida = lidas.constFind(i.codigo); lida != lidas.cend()) {
                if (*lida != i.rendimento) {
                    db::Consulta u(conexao, QStringLiteral("update c000078 set RENDIMENTO = :REND where CODIGO = :C"));
                    u.param(QStringLiteral("REND"), i.rendimento).param(QStringLiteral("C"), i.codigo).executar();
                }
                continue;
            }
            db::Consulta q(conexao, QStringLiteral("insert into c000078 (CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, "
                                                   "RENDIMENTO) values (:C, :R, :P, :N, :REND)"));
            q.param(QStringLiteral("C"), i.codigo)
                .param(QStringLiteral("R"), rentabilidade)
                .param(QStringLiteral("P"), i.codproduto)
                .param(QStringLiteral("N"), i.produto)
                .param(QStringLiteral("REND"), i.rendimento)
                .executar();
        }
    };
}

}  // namespace produtos
