/*
 * Bulk jobs over the product table c000025, the balance table c000100 and the movement table
 * c000032. Zeroing, code padding and rebuilding each write inside core::postar, after a desfazer
 * that drops whatever the connection had open, so unsaved work of the caller on it does not
 * survive the call. The purge uses neither and leaves commit or rollback to its caller. Zeroing
 * touches only movements, through gravarMovimentos, while the rebuild and the purge write balance
 * columns themselves.
 */
#include "produtos/manutencao_estoque.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "produtos/movimento_estoque.h"

#include <vector>

namespace produtos {

namespace {

// Listed as an entry in the kind table, so the signing rule leaves the quantity's own sign alone.
constexpr int kAcertoEstoque = 10;

}  // namespace

// Collects the rows in memory, draws their codes and only then opens the posting, so no cursor
// stays open during the writes.
int zerarEstoque(db::Conexao& conexao, db::Conexao& econexao2, const QDate& hoje) {
    std::vector<Movimento> linhas;
    {
        // The inner join leaves out balance rows without a product in c000025, and the comparison
        // with zero also drops null balances.
        db::Consulta q(conexao,
                       QStringLiteral("select p.codproduto, p.estoque_atual, x.precocusto, x.unidade "
                                      "from c000100 p join c000025 x on p.codproduto = x.codigo "
                                      "where p.estoque_atual <> 0 order by p.codproduto"));
        while (q.proxima()) {
            Movimento m;
            m.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
            // The opposite of the balance: 7.5 in stock gives -7.5, and -3 gives +3. At a cost of
            // 2.00 the first row's total is -15.00, so the total carries the sign too.
            m.qtde = -q.real(QStringLiteral("ESTOQUE_ATUAL"));
            // An explicit value is bound as it stands by the writer, without going through the
            // signing rule.
            m.movimentoEstoqueExplicito = m.qtde;
            m.unitario = q.moeda(QStringLiteral("PRECOCUSTO"));
            m.total = m.unitario * m.qtde;
            m.unidade = q.texto(QStringLiteral("UNIDADE"));
            linhas.push_back(std::move(m));
        }
    }
    conexao.desfazer();  // the read holds nothing the posting needs
    if (linhas.empty())
        return 0;
    // One code for each row, drawn before the posting. gravarMovimentos then finds no empty code
    // and draws none, so a repeated run of the posting writes the same codes.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000032"), int(linhas.size()));
    const QString zeros = QStringLiteral("000000");
    for (size_t i = 0; i < linhas.size(); ++i) {
        Movimento& m = linhas[i];
        m.codigo = codigos[int(i)];
        // Zeros here and in the cash-register fields, with no coupon model, also keep these rows
        // outside the filter of limparMovimentosProduto, which wants model '2D' and an empty or
        // null serial and desk.
        m.codnota = m.serial = m.numeronota = zeros;
        m.codcliente = m.cupomNumero = m.ecfSerie = m.ecfCaixa = zeros;
        m.cupomModelo = QString();
        m.cupomItem = QStringLiteral("001");
        m.codvendedor = QStringLiteral("S/VEND");
        m.movimento = kAcertoEstoque;
        m.data = hoje.startOfDay();
        m.cst = QStringLiteral("000");
        m.aliquota = 0;
    }
    core::postar(conexao, [&] { gravarMovimentos(conexao, econexao2, linhas); });
    return int(linhas.size());
}

// Checks both tables for collisions first, then pads both in a single posting.
void corrigirCodigosProduto(db::Conexao& conexao) {
    // two codes that pad to the same one ("1" and "01", or "1" beside "000001")
    // would meet on the key half-way: refuse before writing anything
    for (const auto& [tabela, coluna] : {std::pair{QStringLiteral("c000025"), QStringLiteral("codigo")},
                                         std::pair{QStringLiteral("c000100"), QStringLiteral("codproduto")}}) {
        // lpad cuts a longer text: such codes stay as they are
        db::Consulta q(conexao, QStringLiteral("select first 1 iif(char_length(%2) < 6, lpad(%2, 6, '0'), %2) from %1 "
                                               "where %2 is not null "
                                               "group by 1 having count(*) > 1")
                                    .arg(tabela, coluna));
        // Grouping is by the padded form, so a group of two or more is a collision. One row is
        // enough, because the first collision found stops the whole job.
        if (q.proxima()) {
            // Copied out before the rollback, since the message still needs it afterwards.
            const QString codigo = q.valor(0).toString();
            conexao.desfazer();
            throw core::Erro(QStringLiteral("O código %1 já existe e outro código chegaria a ele. "
                                            "Nenhum código foi alterado.")
                                 .arg(codigo));
        }
    }
    conexao.desfazer();
    core::postar(conexao, [&] {
        // Both updates belong to the same posting because the tables are joined on these codes:
        // "42" must become "000042" in both or in neither. Null codes fail the length test and
        // stay null.
        db::Consulta(conexao, QStringLiteral("update c000100 set codproduto = lpad(codproduto, 6, '0') "
                                             "where char_length(codproduto) < 6"))
            .executar();
        db::Consulta(conexao, QStringLiteral("update c000025 set codigo = lpad(codigo, 6, '0') "
                                             "where char_length(codigo) < 6"))
            .executar();
    });
}

void reconstruirEstoque(db::Conexao& conexao) {
    // Sums of one product, with exits held as a positive number.
    struct Saldo {
        QString produto;
        double inicial, entradas, saidas;
    };
    conexao.desfazer();  // nothing of the screen's goes with the posting
    core::postar(conexao, [&] {
        // Every balance row is taken first. A movement commits only with its
        // product's balance row (schema/principal/032_produtos_saldo.sql), so
        // from here to the commit no desk's movement of these products can
        // commit, and the sums read next, in this same transaction, are the
        // movements the written balances will stand for: a sale committed
        // meanwhile at another desk waits (its posting's retry) instead of
        // being lost from the balance.
        conexao.preparada(QStringLiteral("update c000100 set ESTOQUE_ATUAL = ESTOQUE_ATUAL")).executar();
        // The grouped read is finished and closed before the first balance is written.
        std::vector<Saldo> saldos;
        {
            // The sign of each movement picks its column: an opening of 2 with movements +10, +5
            // and -4 gives entries 15, exits 4 and a balance of 13. The left join and coalesce
            // keep products without movements, which get zeros.
            db::Consulta q(conexao,
                           QStringLiteral("select p.codigo, coalesce(p.estoque, 0) as inicial, "
                                          "coalesce(sum(iif(m.movimento_estoque > 0, m.movimento_estoque, 0)), 0) as entradas, "
                                          "coalesce(sum(iif(m.movimento_estoque < 0, -m.movimento_estoque, 0)), 0) as saidas "
                                          "from c000025 p left join c000032 m on m.codproduto = p.codigo "
                                          "group by p.codigo, p.estoque"));
            while (q.proxima())
                saldos.push_back({q.texto(QStringLiteral("CODIGO")), q.real(QStringLiteral("INICIAL")),
                                  q.real(QStringLiteral("ENTRADAS")), q.real(QStringLiteral("SAIDAS"))});
        }
        // A product that has no balance row yet gets one here. Values are bound by position, in
        // the order of the column list.
        db::Consulta& grava = conexao.preparada(
            QStringLiteral("update or insert into c000100 (codproduto, estoque_inicial, entradas, saidas, estoque_atual) "
                           "values (:produto, :inicial, :entradas, :saidas, :atual) matching (codproduto)"));
        for (const Saldo& s : saldos) {
            grava.param(0, s.produto)
                .param(1, s.inicial)
                .param(2, s.entradas)
                .param(3, s.saidas)
                .param(4, s.inicial + s.entradas - s.saidas)
                .executar();
        }
    });
}

// Sums what is about to go, deletes it, then adds those sums to the opening and current stock. The
// caller must roll back if any step throws, as the steps only balance together.
int limparMovimentosProduto(db::Conexao& conexao, const QDate& ate) {
    // the rows as the old screen picked them: empty or null serial and desk
    const QString filtro = QStringLiteral(
        "from c000032 where data <= :datax and cupom_modelo = '2D' and "
        "((ecf_caixa = '' and ecf_serie = '') or (ecf_caixa is null and ecf_serie is null))");
    // The last moment of the day, so a movement at 18:30 on `ate` is included.
    const QDateTime limite = ate.endOfDay();
    struct Liquido {
        QString produto;
        double todos, saldo;
    };
    std::vector<Liquido> liquidos;
    {
        // kinds 11 to 14 never moved the balance row, so deleting them takes nothing back from it
        db::Consulta q(conexao, QStringLiteral("select codproduto, coalesce(sum(movimento_estoque), 0) as todos, "
                                               "coalesce(sum(iif(coalesce(movimento, 0) between 11 and 14, 0, "
                                               "movimento_estoque)), 0) as saldo ")
                                    + filtro + QStringLiteral(" and codproduto is not null group by codproduto"));
        q.param(QStringLiteral("datax"), limite);
        while (q.proxima())
            liquidos.push_back(
                {q.texto(QStringLiteral("CODPRODUTO")), q.real(QStringLiteral("TODOS")), q.real(QStringLiteral("SALDO"))});
    }
    // Same filter and limit as the sums above, which must be read first because the rows are gone
    // after this.
    db::Consulta apaga(conexao, QStringLiteral("delete ") + filtro);
    apaga.param(QStringLiteral("datax"), limite);
    const int apagadas = apaga.executar();
    db::Consulta& produto = conexao.preparada(
        QStringLiteral("update c000025 set estoque = coalesce(estoque, 0) + :todos where codigo = :produto"));
    db::Consulta& saldo = conexao.preparada(
        QStringLiteral("update c000100 set estoque_inicial = coalesce(estoque_inicial, 0) + :todos, "
                       "estoque_atual = coalesce(estoque_atual, 0) + :saldo where codproduto = :produto"));
    // A product absent from either table simply matches no row in that update.
    for (const Liquido& l : liquidos) {
        produto.param(QStringLiteral("todos"), l.todos).param(QStringLiteral("produto"), l.produto).executar();
        saldo.param(QStringLiteral("todos"), l.todos)
            .param(QStringLiteral("saldo"), l.saldo)
            .param(QStringLiteral("produto"), l.produto)
            .executar();
    }
    return apagadas;
}

}  // namespace produtos
