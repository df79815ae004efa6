// Exchange rows of the item work table and the serials a return may take back.
#include "vendas/devolucao.h"

#include "core/codigos.h"

namespace vendas {

const char* const kQuantidadeInvalida = "Favor informar uma quantidade válida!";
const char* const kGradeSemEstoqueTroca = "Este produto não possue estoque para esta grade!";

produtos::BuscaProduto buscarProdutoTroca(db::Conexao& conexao, const QString& texto, bool estoqueNegativo) {
    return produtos::buscarProduto(conexao, texto, estoqueNegativo, false);
}

QList<produtos::SerialVenda> seriaisVendidosDoProduto(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SERIAL from c000022 where CODPRODUTO = :produto "
                                           "and SITUACAO = 2 order by CODIGO"));
    q.param(QStringLiteral("produto"), codproduto);
    QList<produtos::SerialVenda> l;
    while (q.proxima())
        l << produtos::SerialVenda{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SERIAL"))};
    return l;
}

// Reads one serial by its own code under the same SITUACAO filter as the list, so one that is no
// longer sold gives nullopt.
std::optional<produtos::SerialVenda> serialVendido(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SERIAL from c000022 where CODIGO = :codigo and SITUACAO = 2"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return produtos::SerialVenda{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SERIAL"))};
}

ItemVenda linhaTroca(const Troca& t) {
    ItemVenda i;
    i.CODPRODUTO = t.produto.codigo;
    i.PRODUTO = t.produto.produto;
    i.NUMERACAO = t.produto.unidade;
    i.ALIQUOTA = t.produto.aliquota;
    i.CST = t.produto.cst;
    i.QTDE = -t.qtde;
    i.UNITARIO = t.unitario;
    i.DESCONTO = t.desconto;
    // The discount comes off before the sign is turned: 2 units at 10.00 with 1.50 off give QTDE
    // -2 and TOTAL -(20.00 - 1.50) = -18.50, while DESCONTO stays +1.50.
    i.TOTAL = -(t.unitario * t.qtde - t.desconto);
    // A simple product leaves SERIAL and CODGRADE empty, even if the Troca carries values for
    // them.
    if (t.tipo != NovoItem::Tipo::Simples) {
        i.SERIAL = t.serialOuGrade;
        i.CODGRADE = t.codigoEscolhido;
    }
    i.TIPO = kItemTroca;
    return i;
}

ItemVenda lancarTroca(db::Conexao& conexao, const Troca& troca, ContextoVenda& contexto) {
    // a negative quantity would turn the return into a sale with no stock check
    if (!(troca.qtde > 0))
        throw RecusaVenda(QStringLiteral("Atenção"), QString::fromUtf8(kQuantidadeInvalida));
    // The row alone does not tell inserirItem what to do with stock: tipo and codigoEscolhido name
    // the serial or grid row, and troca marks the item as coming back.
    NovoItem novo;
    novo.item = linhaTroca(troca);
    novo.tipo = troca.tipo;
    novo.codigoEscolhido = troca.codigoEscolhido;
    novo.troca = true;
    const ItemVenda i = inserirItem(conexao, contexto.vterminal_venda, novo, contexto);
    // Reached only when the insert succeeded; an exception from inserirItem skips it, so a refused
    // return does not use up an item number here.
    ++contexto.vproximo_item;
    return i;
}

}  // namespace vendas
