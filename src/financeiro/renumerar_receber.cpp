/*
 * Gives open instalments new codes by due date, in two stages. planejar reads the instalments and
 * works out the full list of old and new codes without writing; renumerarReceber ends that read
 * and then applies the list in one posting. Instalments (c000049) and receipts (c000050) change
 * side by side, first to a provisional code and then to the final one.
 */
#include "financeiro/renumerar_receber.h"

#include "core/erro.h"
#include "core/postagem.h"
#include "financeiro/parcelas.h"

#include <QSet>
#include <vector>

namespace financeiro {

namespace {

// One code change. The client travels with it because a receipt is matched by account code and
// client together.
struct Troca {
    QString antigo, novo, cliente;
};

// All-or-nothing read of what changes; throws on a clash.
std::vector<Troca> planejar(db::Conexao& conexao) {
    struct Parcela {
        QString codigo, venda, cliente;
    };
    std::vector<Parcela> abertas;
    // The grouping below needs each sale's rows next to each other, hence the order by codvenda
    // first. The due date then decides the number, and the old code settles equal dates.
    // Instalments whose codvenda has no row in c000048 are left out.
    db::Consulta q(conexao, QStringLiteral("select r.codigo, r.codvenda, r.codcliente from c000049 r "
                                           "where r.situacao = 1 and exists (select 1 from c000048 v where v.codigo = r.codvenda) "
                                           "order by r.codvenda, r.data_vencimento, r.codigo"));
    while (q.proxima())
        abertas.push_back(
            {q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODVENDA")), q.texto(QStringLiteral("CODCLIENTE"))});

    std::vector<Troca> trocas;
    // Codes held by the instalments being regrouped. A target found here is not a clash, because
    // its holder takes part in the same renumbering.
    QSet<QString> saindo;
    for (size_t i = 0; i < abertas.size();) {
        size_t fim = i;
        while (fim < abertas.size() && abertas[fim].venda == abertas[i].venda)
            ++fim;
        if (fim - i > 1) {
            for (size_t k = i; k < fim; ++k) {
                // Three open rows of sale 000123 become 000123/01, 000123/02 and 000123/03. A row
                // that already has its code is not listed, so it is neither written nor counted.
                const QString novo = abertas[i].venda + QLatin1Char('/') + QString::number(k - i + 1).rightJustified(2, u'0');
                saindo.insert(abertas[k].codigo);
                if (novo != abertas[k].codigo)
                    trocas.push_back({abertas[k].codigo, novo, abertas[k].cliente});
            }
        }
        i = fim;
    }
    db::Consulta existe(conexao, QStringLiteral("select 1 from c000049 where codigo = :codigo"));
    // Looks for holders outside the group, such as an instalment that is no longer open but still
    // carries 000123/01.
    for (const Troca& t : trocas) {
        if (saindo.contains(t.novo))
            continue;
        existe.param(QStringLiteral("codigo"), t.novo);
        const bool ocupado = existe.proxima();
        existe.fechar();
        if (ocupado)
            throw core::Erro(QStringLiteral("A parcela %1 já existe. Nenhuma parcela foi renumerada.").arg(t.novo));
    }
    return trocas;
}

}  // namespace

int renumerarReceber(db::Conexao& conexao) {
    std::vector<Troca> trocas;
    try {
        trocas = planejar(conexao);
    } catch (...) {
        // Ends the read on failure too, then passes the original exception on.
        conexao.desfazer();
        throw;
    }
    conexao.desfazer();
    if (trocas.empty())
        return 0;
    core::postar(conexao, [&] {
        db::Consulta& parcela =
            conexao.preparada(QStringLiteral("update c000049 set codigo = :novo where codigo = :antigo"));
        db::Consulta& recibo = conexao.preparada(
            QStringLiteral("update c000050 set codconta = :novo where codconta = :antigo and codcliente = :cliente"));
        // two steps through codes no instalment can hold, so that codes trading
        // places ("/02" becoming "/01" and back) never meet on the key
        const auto provisorio = [](size_t i) { return QLatin1Char('#') + QString::number(i).rightJustified(8, u'0'); };
        for (size_t i = 0; i < trocas.size(); ++i) {
            // Position 0 becomes #00000000, position 1 #00000001. After this loop no listed
            // instalment holds its old code, so the next loop can hand those codes out in any
            // order.
            parcela.param(QStringLiteral("novo"), provisorio(i)).param(QStringLiteral("antigo"), trocas[i].antigo).executar();
            recibo.param(QStringLiteral("novo"), provisorio(i))
                .param(QStringLiteral("antigo"), contaDoRecibo(trocas[i].antigo))
                .param(QStringLiteral("cliente"), trocas[i].cliente)
                .executar();
        }
        for (size_t i = 0; i < trocas.size(); ++i) {
            parcela.param(QStringLiteral("novo"), trocas[i].novo).param(QStringLiteral("antigo"), provisorio(i)).executar();
            // The receipts were parked under the provisional code as it is, so it is searched for
            // without contaDoRecibo; only real codes go through that conversion.
            recibo.param(QStringLiteral("novo"), contaDoRecibo(trocas[i].novo))
                .param(QStringLiteral("antigo"), provisorio(i))
                .param(QStringLiteral("cliente"), trocas[i].cliente)
                .executar();
        }
    });
    return int(trocas.size());
}

}  // namespace financeiro
