// The quote import of the sale screen.
#include "vendas/orcamento_importacao.h"

#include "core/configuracoes.h"
#include "core/modulo.h"

#include <map>

namespace vendas {

// The accents in these two texts are stored as UTF-8 bytes, so wherever they are thrown they must
// go through QString::fromUtf8; a Latin-1 conversion would garble them.
const char* const kOrcamentoSemEstoque =
    "Existe produtos sem estoque disponível neste orçamento,\nE as configurações não permitem vendas sem estoque!!!";
const char* const kOrcamentoComServico = "Existe Serviços neste orçamento,\nFavor retirar para prosseguir!!!";

// The left join keeps a quote whose client row is gone, with a null name, so it can still be
// picked. A client without open quotes gives an empty list.
QList<OrcamentoResumo> orcamentosDoCliente(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select o.CODIGO, o.DATA, o.TOTAL, c.NOME from c000056 o left join c000007 c "
                                           "on c.CODIGO = o.CODCLIENTE where o.CODCLIENTE = :codcliente "
                                           "and o.GERA_NF = 0 order by o.CODIGO"));
    q.param(QStringLiteral("codcliente"), codcliente);
    QList<OrcamentoResumo> l;
    while (q.proxima())
        l << OrcamentoResumo{q.texto(QStringLiteral("CODIGO")), q.data(QStringLiteral("DATA")),
                             q.texto(QStringLiteral("NOME")), q.moeda(QStringLiteral("TOTAL"))};
    return l;
}

QList<ItemOrcamento> itensDoOrcamento(db::Conexao& conexao, const QString& codorcamento) {
    // the order of entry: the engine gives no order without one, ITEM keeps it
    db::Consulta q(conexao, QStringLiteral("select CODPRODUTO, CODBARRA, PRODUTO, UNIDADE, QTDE, UNITARIO, TOTAL, "
                                           "DESCONTO, SERIAL, CODGRADE from c000057 where CODORCAMENTO = :codigo "
                                           "order by ITEM"));
    q.param(QStringLiteral("codigo"), codorcamento);
    QList<ItemOrcamento> l;
    while (q.proxima()) {
        ItemOrcamento i;
        i.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
        i.codbarra = q.texto(QStringLiteral("CODBARRA"));
        i.produto = q.texto(QStringLiteral("PRODUTO"));
        i.unidade = q.texto(QStringLiteral("UNIDADE"));
        i.qtde = q.real(QStringLiteral("QTDE"));
        i.unitario = q.moeda(QStringLiteral("UNITARIO"));
        i.total = q.moeda(QStringLiteral("TOTAL"));
        i.desconto = q.moeda(QStringLiteral("DESCONTO"));
        i.serial = q.texto(QStringLiteral("SERIAL"));
        i.codgrade = q.texto(QStringLiteral("CODGRADE"));
        l << i;
    }
    return l;
}

namespace {

// Sets the flag the item entry reads for the import's duration and clears it
// on every way out.
class Importando {
public:
    // The flag is raised in the sale's own context and, when the module exists, in the module too.
    // The destructor asks temModulo again instead of remembering the answer, so it touches the
    // module only if it exists at that moment.
    explicit Importando(ContextoVenda& c) : c_(c) {
        c_.importando_orcamento = 1;
        if (core::temModulo())
            core::frmmodulo().importando_orcamento = 1;
    }
    ~Importando() {
        c_.importando_orcamento = 0;
        if (core::temModulo())
            core::frmmodulo().importando_orcamento = 0;
    }
    // A copy would clear the flag when it died, while the import was still running.
    Importando(const Importando&) = delete;
    Importando& operator=(const Importando&) = delete;

private:
    // Held by reference, so the context must outlive the guard.
    ContextoVenda& c_;
};

struct ProdutoOrcamento {
    bool serial = false, grade = false;
    QString piscofins;
};

// A product code with no row in c000025 gives the defaults: no serial, no grid and an empty
// PISCOFINS, which the import then writes as "N".
ProdutoOrcamento lerProduto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select USA_SERIAL, USA_GRADE, PISCOFINS from c000025 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    ProdutoOrcamento p;
    if (q.proxima()) {
        p.serial = q.inteiro(QStringLiteral("USA_SERIAL")) == 1;
        p.grade = q.inteiro(QStringLiteral("USA_GRADE")) == 1;
        p.piscofins = q.texto(QStringLiteral("PISCOFINS"));
    }
    return p;
}

// Some product asks more than its balance row holds (products without one pass).
bool faltaEstoque(db::Conexao& conexao, const QString& codorcamento) {
    // The quantities are summed per product, so two lines of 3 and 4 against a balance of 5 are
    // refused though each alone would pass. For a product without a balance row the subselect is
    // null, the comparison is not true and the group drops out.
    db::Consulta q(conexao, QStringLiteral(
        "select first 1 i.CODPRODUTO from c000057 i where i.CODORCAMENTO = :codigo group by i.CODPRODUTO "
        "having sum(i.QTDE) > (select first 1 s.ESTOQUE_ATUAL from c000100 s where s.CODPRODUTO = i.CODPRODUTO)"));
    q.param(QStringLiteral("codigo"), codorcamento);
    return q.proxima();
}

}  // namespace

QList<ItemVenda> importarOrcamento(db::Conexao& conexao, const QString& codorcamento, ContextoVenda& contexto) {
    // Built before anything that can throw, so its destructor resets the flags on a refusal as
    // well as on a normal return.
    const Importando importando(contexto);
    const bool estoqueNegativo = core::configInteiro(conexao, QStringLiteral("ESTOQUE_NEGATIVO")) != 0;
    const QList<ItemOrcamento> itens = itensDoOrcamento(conexao, codorcamento);
    if (!estoqueNegativo) {
        if (faltaEstoque(conexao, codorcamento))
            throw RecusaVenda(QStringLiteral("Atenção"), QString::fromUtf8(kOrcamentoSemEstoque));
        // A service is recognised only by its unit being exactly "OS".
        for (const ItemOrcamento& i : itens)
            if (i.unidade == QLatin1String("OS"))
                throw RecusaVenda(QStringLiteral("Atenção"), QString::fromUtf8(kOrcamentoComServico));
    }

    // The rows are gathered here first and nothing is written until inserirItens, so a refusal in
    // the middle of the loop leaves no work row behind.
    QList<NovoItem> novos;
    // Each product is read once per import, however many lines of the quote repeat it.
    std::map<QString, ProdutoOrcamento> produtos;
    for (const ItemOrcamento& o : itens) {
        auto achado = produtos.find(o.codproduto);
        if (achado == produtos.end())
            achado = produtos.emplace(o.codproduto, lerProduto(conexao, o.codproduto)).first;
        const ProdutoOrcamento& p = achado->second;
        NovoItem n;
        n.semEstoqueLiberado = true;  // the stock test above is the import's
        ItemVenda& i = n.item;
        i.CODPRODUTO = o.codproduto;
        i.CODBARRAS = o.codbarra;
        i.PRODUTO = o.produto;
        i.NUMERACAO = o.unidade;
        i.QTDE = o.qtde;
        i.UNITARIO = o.unitario;
        i.TOTAL = o.total;
        i.DESCONTO = o.desconto;
        // Only an exact "S" counts; an empty or other value becomes "N".
        i.PISCOFINS = p.piscofins == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
        if (p.serial || p.grade) {
            // A product flagged for both is treated as a serial. CODGRADE holds the chosen code in
            // either case: for a serial it is the CODIGO looked up in c000022 below.
            n.tipo = p.serial ? NovoItem::Tipo::Serial : NovoItem::Tipo::Grade;
            n.codigoEscolhido = o.codgrade;
            i.SERIAL = o.serial;
        }
        if (p.serial) {
            // a serial sold since the quote was made must not be sold twice
            db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000022 where CODIGO = :codigo "
                                                   "and CODPRODUTO = :produto"));
            q.param(QStringLiteral("codigo"), o.codgrade);
            q.param(QStringLiteral("produto"), o.codproduto);
            // A serial row that is missing, or that belongs to another product, is refused just
            // like one whose SITUACAO is no longer 1.
            if (!q.proxima() || q.inteiro(QStringLiteral("SITUACAO")) != 1)
                throw RecusaVenda(QStringLiteral("Atenção"),
                                  QStringLiteral("O serial %1 deste orçamento não está mais em estoque!\n"
                                                 "Nenhum item do orçamento foi importado.")
                                      .arg(o.serial));
        }
        novos << n;
    }
    QList<ItemVenda> escritos;
    try {
        escritos = inserirItens(conexao, contexto.vterminal_venda, novos, contexto);
    } catch (const RecusaVenda& r) {
        // The refusal keeps its title and gains a line telling the user that nothing came in.
        // Other exceptions are not caught and leave unchanged.
        throw RecusaVenda(r.titulo(), r.texto() + QStringLiteral("\nNenhum item do orçamento foi importado."));
    }
    // Reached only after the insert succeeded, so a failed import leaves the counter alone. With
    // the counter at 4 and three rows written, it ends at 7.
    contexto.vproximo_item += int(escritos.size());
    return escritos;
}

}  // namespace vendas
