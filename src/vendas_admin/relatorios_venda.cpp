// The sales reports: conditions, header lines, statements and templates.
#include "vendas_admin/relatorios_venda.h"
#include "vendas_admin/relatorios_venda_estatistica.h"
#include "vendas_admin/relatorios_venda_grupos.h"

#include "core/datas.h"
#include "core/texto.h"
#include "core/postagem.h"
#include "moeda/moeda.h"
#include "platform/planilha.h"

#include <QTime>
#include <algorithm>
#include <utility>

namespace vendas_admin {

using core::Moeda;

namespace {

// The lists offer the blank choice in both genders, so semEscolha takes either spelling;
// relatoriosVenda has no such entry, formasPagamentoVenda and situacoesVenda open with kTodas.
const QString kTodos = QStringLiteral("TODOS");
const QString kTodas = QStringLiteral("TODAS");

// A row's position in kRelatorios is the report's number: linhaRelatorioVenda indexes the table
// with the same value that the switches compare with the k... constants. A new report goes in at
// the position its constant has, or titles, templates and statements part ways.
struct Definicao {
    // Both texts are UTF-8 with accents and are read back with fromUtf8; QLatin1String, which
    // serves the unaccented kFormas, would garble them.
    const char* nome;
    const char* titulo;
};
// name on the list, title in LINHA1
const Definicao kRelatorios[] = {
    {"RELAÇÃO SINTÉTICA", "RELATÓRIO DE VENDAS"},
    {"RELAÇÃO ANALÍTICA", "RELAÇÃO DE VENDAS ANALÍTICA"},
    {"VENDAS DE PRODUTOS", "VENDA DE PRODUTOS"},
    {"RESUMO DE VENDAS DE PRODUTOS", "RESUMO DE VENDAS DE PRODUTOS/LUCRO"},
    {"RESUMO DE VENDAS POR VENDEDOR", "RESUMO DE VENDAS POR VENDEDOR"},
    {"VENDAS / COMISSÃO", ""},
    {"VENDAS / RECEBIMENTO", "VENDAS/RECEBIMENTO"},
    {"RESUMO DE VENDAS / RECEBIMENTO", "RESUMO DE VENDAS/RECEBIMENTO"},
    {"CURVA ABC DE PRODUTOS", "CURVA ABC DE PRODUTOS"},
    {"COMISSÃO POR VENDA A VISTA/RECEBIMENTOS", "RELATÓRIO DE COMISSÕES"},
    {"PRODUTOS VENDIDOS EM CONDICIONAL", "PRODUTOS VENDIDOS EM CONDICIONAL"},
    {"RESUMO DE VENDAS / META POR VENDEDOR", "RELATÓRIO DE VENDAS/METAS"},
    {"VENDAS DE PRODUTOS AGRUPADOS POR DIA", "VENDA DE PRODUTOS POR DIA"},
    {"ESTATISTICA DE VENDAS", "ESTATISTICA DE VENDAS"},
    {"ESTATISTICA DE VENDAS POR HORA", "ESTATISTICA DE VENDAS POR HORA"},
    {"RELAÇÃO DE NFCE", "RELAÇÃO DE NFCE"},
    {"CONCILIAÇÃO DE CARTÃO", "CONCILIAÇÃO DE CARTÃO"},
    {"RELAÇÃO DE ITENS CANCELADOS", "RELAÇÃO DE ITENS CANCELADOS"},
    {"RELATÓRIO DE VENDAS POR GRUPOS/LINHAS", "RELATÓRIO DE VENDAS POR GRUPOS/LINHAS"},
    {"RELATÓRIO DE FORMAS DE PAGAMENTO", "RELATÓRIO DE FORMAS DE PAGAMENTO"},
    {"RELATÓRIO DE VENDAS POR GRUPOS/LINHAS DETALHADO", "RELATÓRIO DE VENDAS POR GRUPOS/LINHAS DETALHADO"},
};
// Taken from the table itself, so a row added there widens the range relatorioValido accepts.
constexpr int kQuantos = int(std::size(kRelatorios));

// Hands the number back unchanged so that it can stand directly inside a switch or an index. With
// 21 rows, 0 to 20 pass; -1 and 21 throw before the table is touched.
int relatorioValido(int r) {
    if (r < 0 || r >= kQuantos)
        throw platform::ErroRelatorio(QStringLiteral("Relatório inexistente: %1").arg(r));
    return r;
}

bool semEscolha(const QString& entrada) { return entrada.isEmpty() || entrada == kTodos || entrada == kTodas; }

// The means' captions and the sale's column of each, in the list's order.
const std::pair<const char*, const char*> kFormas[] = {
    {"DINHEIRO", "MEIO_DINHEIRO"},          {"CHEQUE A VISTA", "MEIO_CHEQUEAV"},
    {"CHEQUE A PRAZO", "MEIO_CHEQUEAP"},    {"CARTAO DE CREDITO", "MEIO_CARTAOCRED"},
    {"CARTAO DE DEBITO", "MEIO_CARTAODEB"}, {"CREDIARIO", "MEIO_CREDIARIO"},
    {"CONVENIO", "MEIO_CONVENIO"},          {"FINANCEIRA", "MEIO_FINANCEIRA"},
};

// The sale's column of the chosen means; empty for "TODAS".
QString colunaForma(const QString& forma) {
    // The caption has to match exactly, which holds for entries taken from formasPagamentoVenda
    // because it is built from the same table.
    for (const auto& [nome, coluna] : kFormas)
        if (forma == QLatin1String(nome))
            return QLatin1String(coluna);
    // A caption that is not in the table ends here too, so callers treat it just like "TODAS": no
    // condition and no header line.
    return {};
}

// The conditions of the filters, each value a parameter.
struct Filtros {
    // Pieces that each begin with " and ", so the text can only be joined on after a where clause
    // that already has a condition, and before any group by or order by.
    QString sql;
    // One entry for each named parameter put into sql; the two grow together and aplicar binds
    // them later.
    std::vector<std::pair<QString, QVariant>> valores;

    // Adds one equality, or nothing when there is no choice. The column comes from the code and is
    // written into the statement, while the entry travels as a parameter. The name must be unique
    // within one Filtros and must not be datai or dataf, which periodo binds.
    void igual(const QString& coluna, const QString& nome, const QString& entrada) {
        if (semEscolha(entrada))
            return;
        // The same nome is written into the text and stored with the value, so a statement can
        // hold two such conditions without their values getting mixed.
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" = :") + nome;
        // The field holds the code followed by its description, and the code is the first six
        // characters: "000123 - MESA" binds "000123". A shorter code padded with blanks is
        // trimmed.
        valores.emplace_back(nome, entrada.left(6).trimmed());
    }
    // A row without a situation was never cancelled.
    void situacao(const QString& coluna, const QString& item) {
        // Any other text, "TODAS" included, adds nothing and keeps both kinds. On a null column
        // the first branch reads 1 and keeps the row; in the second, null = 2 is not true and the
        // row stays out.
        if (item == QStringLiteral("ATIVAS"))
            sql += QStringLiteral(" and coalesce(") + coluna + QStringLiteral(", 1) = 1");
        else if (item == QStringLiteral("CANCELADAS"))
            sql += QStringLiteral(" and ") + coluna + QStringLiteral(" = 2");
    }
    // Zero stands for no till chosen, which is why this one takes a number and does not go through
    // semEscolha.
    void caixa(const QString& coluna, int numero) {
        if (numero == 0)
            return;
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" = :caixa");
        // The column holds the code as text with leading zeros: till 7 is bound as "000007"; a
        // bare "7" would not equal it.
        valores.emplace_back(QStringLiteral("caixa"), QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')));
    }
    // Picks the sales in which the means took part, not those paid by it alone: a sale of 30.00 in
    // cash and 70.00 by card is found under both. A null amount reads as 0 and does not match.
    void forma(const QString& tabela, const QString& item) {
        const QString c = colunaForma(item);
        if (!c.isEmpty())
            sql += QStringLiteral(" and coalesce(") + tabela + QLatin1Char('.') + c + QStringLiteral(", 0) <> 0");
    }
    // The statement in q must have been built with this object's sql, since the names bound here
    // exist only in those pieces.
    void aplicar(db::Consulta& q) const {
        for (const auto& [nome, valor] : valores)
            q.param(nome, valor);
    }
};

// The period's days whole: a row stamped with a time on the last day is in it.
void periodo(db::Consulta& q, const PedidoRelatorioVenda& p) {
    // The upper bound is open: for 1 to 31 January, datai is 01/01 00:00 and dataf is 01/02 00:00.
    // Statements must therefore compare with >= :datai and < :dataf; a <= would let in rows
    // stamped at midnight of the next day.
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
}

// The common path of the reports read from the store's database: prepare, bind the period, bind
// the filters, copy into a dataset. The statement must use :datai and :dataf and already contain
// f.sql. The name given is the one the dataset carries to the template and the spreadsheet.
platform::Dataset consultar(db::Conexao& c, const QString& nome, const QString& sql, const Filtros& f,
                            const PedidoRelatorioVenda& p) {
    db::Consulta q(c, sql);
    periodo(q, p);
    f.aplicar(q);
    return core::datasetDeConsulta(nome, q);
}

// fsvenda: the sales of the period with the client's and salesman's names. The columns are named: the whole
// sale row, some forty columns, made each of a month's sales dearer to read, sort and keep.
platform::Dataset vendas(db::Conexao& c, const PedidoRelatorioVenda& p, bool comForma) {
    // The conditions go on the sale's own columns, so the statement below must keep the alias v
    // for c000048.
    Filtros f;
    f.situacao(QStringLiteral("v.SITUACAO"), p.situacao);
    f.igual(QStringLiteral("v.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(QStringLiteral("v.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    // The synthetic report passes true; the analytic one passes false, and then neither the till
    // nor the means of payment narrows the sales.
    if (comForma) {
        f.caixa(QStringLiteral("v.CODCAIXA"), p.caixa);
        f.forma(QStringLiteral("v"), p.formaPagamento);
    }
    // Looked up again here because the chosen column is also selected as a value, not just tested
    // by f.forma.
    const QString coluna = colunaForma(p.formaPagamento);
    // the amount paid by the chosen means, which the template of that choice prints
    const QString valorForma =
        comForma && !coluna.isEmpty() ? QStringLiteral("v.") + coluna : QStringLiteral("cast(null as double precision)");
    // The left joins keep a sale whose client or salesman row is gone, with a null name.
    // VALOR_FORMA is there in every case, as a typed null when no means is chosen, so the dataset
    // has the same columns either way. The arg call fills %1 in the select text before f.sql is
    // joined on.
    return consultar(c, QStringLiteral("fsvenda"),
                     QStringLiteral("select v.CODIGO, v.NRVENDA, v.DATA, v.HORA, v.CODCLIENTE, c.NOME as NOMECLIENTE, "
                                    "v.CODVENDEDOR, fu.NOME as VENDEDOR, v.CODCAIXA, v.SITUACAO, v.SUBTOTAL, "
                                    "v.DESCONTO, v.ACRESCIMO, v.TOTAL, v.MEIO_DINHEIRO, v.MEIO_CHEQUEAV, "
                                    "v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, "
                                    "v.MEIO_CONVENIO, v.MEIO_FINANCEIRA, v.OBS, %1 as VALOR_FORMA "
                                    "from c000048 v left join c000007 c on c.CODIGO = v.CODCLIENTE "
                                    "left join c000008 fu on fu.CODIGO = v.CODVENDEDOR "
                                    "where v.DATA >= :datai and v.DATA < :dataf")
                             .arg(valorForma) +
                         f.sql + QStringLiteral(" order by v.DATA, v.CODIGO"),
                     f, p);
}

// The movement columns the item reports print, with the product's lookups.
const char* const kColunasItem =
    "select m.CODIGO, m.CODNOTA, m.CODPRODUTO, m.DATA, m.CODCLIENTE, m.CODVENDEDOR, m.MOVIMENTO, m.QTDE, "
    "m.UNITARIO, m.DESCONTO, m.ACRESCIMO, m.TOTAL, m.CST, m.SITUACAO, m.SERIAL, m.UNIDADE, m.NUMERONOTA, "
    "m.MOVIMENTO_ESTOQUE, p.PRODUTO, p.UNIDADE as UNIDADE_PRODUTO, p.PRECOVENDA, p.PRECOCUSTO, p.ALIQUOTA, "
    "p.CODGRUPO, p.CODSUBGRUPO, p.CODFORNECEDOR, p.CODMARCA, c.NOME as NOMECLIENTE, fu.NOME as VENDEDOR "
    "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
    "left join c000007 c on c.CODIGO = m.CODCLIENTE "
    "left join c000008 fu on fu.CODIGO = m.CODVENDEDOR ";

// The movement kinds as a ready list for "in"; the flag adds 99 to the other three. resumoProdutos
// writes its own lists, so a change here does not reach it.
QString tiposSaida(bool baixadosENao) {
    return baixadosENao ? QStringLiteral("(2, 7, 9, 99)") : QStringLiteral("(2, 7, 9)");
}

// Client, salesman and product of a movement are its own columns.
Filtros filtrosItem(const PedidoRelatorioVenda& p) {
    // The base that several reports extend before running. Its conditions use the alias m, so it
    // fits only statements that read c000032 under that name.
    Filtros f;
    f.igual(QStringLiteral("m.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(QStringLiteral("m.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    f.igual(QStringLiteral("m.CODPRODUTO"), QStringLiteral("produto"), p.produto);
    return f;
}

// The second dataset of the analytic report, next to vendas. Within one date the rows are ordered
// by CODNOTA, which keeps the items of a sale together.
platform::Dataset itensAnalitica(db::Conexao& c, const PedidoRelatorioVenda& p) {
    const Filtros f = filtrosItem(p);
    return consultar(c, QStringLiteral("fsvenda_produto2"),
                     QString::fromLatin1(kColunasItem) +
                         QStringLiteral("where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in (2, 7, 9)") +
                         f.sql + QStringLiteral(" order by m.DATA, m.CODNOTA, m.CODIGO"),
                     f, p);
}

// Adds the product's supplier, brand and group to the common item filters, and reads the situation
// from the movement itself, where produtosPorDia reads it from the sale.
platform::Dataset vendasProdutos(db::Conexao& c, const PedidoRelatorioVenda& p) {
    Filtros f = filtrosItem(p);
    f.igual(QStringLiteral("m.CST"), QStringLiteral("cst"), p.cst);
    // A condition on p undoes the left join for rows without a product: their CODFORNECEDOR is
    // null and equals nothing, so they drop out once a supplier is chosen. Brand behaves the same
    // way.
    f.igual(QStringLiteral("p.CODFORNECEDOR"), QStringLiteral("fornecedor"), p.fornecedor);
    f.igual(QStringLiteral("p.CODMARCA"), QStringLiteral("marca"), p.marca);
    // Both variants bind the same :grupo. With comSerial the chosen code is compared with the
    // movement's subgroup, otherwise with the product's group.
    f.igual(p.comSerial ? QStringLiteral("m.CODSUBGRUPO") : QStringLiteral("p.CODGRUPO"), QStringLiteral("grupo"),
            p.grupo);
    f.situacao(QStringLiteral("m.SITUACAO"), p.situacao);
    // The date comes before the movement code in the order, so items of different sales on the
    // same date may alternate; the analytic list orders by sale instead.
    return consultar(c, QStringLiteral("fsvenda_produto2"),
                     QString::fromLatin1(kColunasItem) +
                         QStringLiteral("where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in ") +
                         tiposSaida(p.baixadosENao) + f.sql + QStringLiteral(" order by m.DATA, m.CODIGO"),
                     f, p);
}

// One row per product, or per product and unit price when agruparPorPreco is set. Three things
// follow from that flag and must change together: the dataset's name, the grouping here, and the
// template chosen in modeloRelatorioVenda.
platform::Dataset resumoProdutos(db::Conexao& c, const PedidoRelatorioVenda& p) {
    Filtros f = filtrosItem(p);
    f.situacao(QStringLiteral("m.SITUACAO"), p.situacao);
    // Without the flag, a movement counts only if its MOVIMENTO_ESTOQUE is below zero; a null
    // there fails the test. With it, that test goes away and kind 99 comes in. Kind 7, which the
    // other item reports take, is in neither list.
    const QString saidas = p.baixadosENao ? QStringLiteral("m.MOVIMENTO in (2, 9, 99)")
                                          : QStringLiteral("m.MOVIMENTO in (2, 9) and m.MOVIMENTO_ESTOQUE < 0");
    // grouped by price, each row's unit price is its own; otherwise the average of the product's rows
    const QString preco = p.agruparPorPreco ? QStringLiteral("m.UNITARIO") : QStringLiteral("avg(m.UNITARIO)");
    // The same text serves as group by and order by. With price in it, a product sold at 10.00 and
    // at 12.00 gives two rows, side by side.
    const QString grupo = p.agruparPorPreco ? QStringLiteral("m.CODPRODUTO, m.UNITARIO") : QStringLiteral("m.CODPRODUTO");
    // Product columns sit inside max() because they are not grouped; within a group they come from
    // one product, so max merely picks that value. Grouped by price, 3 units at 10.00 with 1.50 of
    // discounts give a TOTAL_GERAL of 10.00 * 3 - 1.50 = 28.50. Surcharges have their own column
    // and are not in that total.
    return consultar(
        c, p.agruparPorPreco ? QStringLiteral("fsvenda_produto10") : QStringLiteral("fsvenda_produto"),
        QStringLiteral("select m.CODPRODUTO, max(p.PRODUTO) as PRODUTO, max(p.UNIDADE) as UNIDADE, "
                       "max(p.PRECOCUSTO) as PRECOCUSTO, avg(m.UNITARIO) as MEDIA_VENDA, sum(m.QTDE) as TOTAL_QTDE, "
                       "sum(coalesce(m.DESCONTO, 0)) as DESCONTOS, sum(coalesce(m.ACRESCIMO, 0)) as ACRESCIMOS, "
                       "%1 * sum(m.QTDE) - sum(coalesce(m.DESCONTO, 0)) as TOTAL_GERAL "
                       "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
                       "where m.DATA >= :datai and m.DATA < :dataf and %2")
                .arg(preco, saidas) +
            f.sql + QStringLiteral(" group by ") + grupo + QStringLiteral(" order by ") + grupo,
        f, p);
}

// Counts and adds whole sales from c000048, without reading the items.
platform::Dataset resumoVendedor(db::Conexao& c, const PedidoRelatorioVenda& p) {
    Filtros f;
    f.igual(QStringLiteral("v.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(QStringLiteral("v.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    f.caixa(QStringLiteral("v.CODCAIXA"), p.caixa);
    // The means selects sales but does not split them: a sale of 100.00 with 30.00 in cash adds
    // 100.00 to TOTAL under "DINHEIRO".
    f.forma(QStringLiteral("v"), p.formaPagamento);
    // Sales without a salesman form a group of their own with a null code, and the left join keeps
    // codes whose employee row is gone.
    return consultar(c, QStringLiteral("fsvenda2"),
                     QStringLiteral("select v.CODVENDEDOR, max(fu.NOME) as VENDEDOR, count(*) as QUANTIDADE, "
                                    "sum(v.TOTAL) as TOTAL from c000048 v "
                                    "left join c000008 fu on fu.CODIGO = v.CODVENDEDOR "
                                    "where v.DATA >= :datai and v.DATA < :dataf") +
                         f.sql + QStringLiteral(" group by v.CODVENDEDOR order by v.CODVENDEDOR"),
                     f, p);
}

// What a sale took in by the means a commission counts on: all but credit and agreement.
const char* const kMeiosVista =
    "coalesce(v.MEIO_DINHEIRO, 0) + coalesce(v.MEIO_CHEQUEAV, 0) + coalesce(v.MEIO_CHEQUEAP, 0) + "
    "coalesce(v.MEIO_CARTAOCRED, 0) + coalesce(v.MEIO_CARTAODEB, 0) + coalesce(v.MEIO_FINANCEIRA, 0)";

// fsvenda_produto3: the items sold, each with its salesman's rate and the commission on it.
platform::Dataset vendasComissao(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // Till and situation are not among these conditions; the item filters, the group and the means
    // of payment are.
    Filtros f = filtrosItem(p);
    f.igual(p.comSerial ? QStringLiteral("m.CODSUBGRUPO") : QStringLiteral("p.CODGRUPO"), QStringLiteral("grupo"),
            p.grupo);
    // Stays empty unless a means is chosen, so the usual run does not join the sales table.
    QString venda;
    if (!colunaForma(p.formaPagamento).isEmpty()) {
        // The alias v exists only through this join, so the condition of f.forma has to be added
        // in the same branch. Being an inner join, it also drops movements that have no sale row.
        venda = QStringLiteral("join c000048 v on v.CODIGO = m.CODNOTA ");
        f.forma(QStringLiteral("v"), p.formaPagamento);
    }
    // The rate is a percentage taken from the employee's row: an item of 200.00 at 5 gives 200.00
    // * 5 / 100 = 10.00. A missing salesman, rate or total reads as 0, so the commission is 0 and
    // not null.
    return consultar(
        c, QStringLiteral("fsvenda_produto3"),
        QStringLiteral("select m.CODIGO, m.CODNOTA, m.CODPRODUTO, m.DATA, m.CODCLIENTE, m.CODVENDEDOR, m.MOVIMENTO, "
                       "m.QTDE, m.UNITARIO, m.DESCONTO, m.TOTAL, p.PRODUTO, p.CODGRUPO, p.CODSUBGRUPO, "
                       "c.NOME as NOMECLIENTE, fu.NOME as VENDEDOR, coalesce(fu.COMISSAO, 0) as COMISSAO, "
                       "coalesce(m.TOTAL, 0) * coalesce(fu.COMISSAO, 0) / 100 as VALOR_COMISSAO "
                       "from c000032 m ") +
            venda +
            QStringLiteral("left join c000025 p on p.CODIGO = m.CODPRODUTO "
                           "left join c000007 c on c.CODIGO = m.CODCLIENTE "
                           "left join c000008 fu on fu.CODIGO = m.CODVENDEDOR "
                           "where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in (2, 7, 9)") +
            f.sql + QStringLiteral(" order by m.DATA, m.CODIGO"),
        f, p);
}

// fsvenda_CUPOM: per salesman, what the sales of the period took in and their discounts.
platform::Dataset vendasPorVendedor(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // The result must be the first dataset of its report, since avisoSemComissao looks for
    // COMISSAO and CODVENDEDOR there.
    Filtros f;
    f.igual(QStringLiteral("v.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(QStringLiteral("v.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    // COMISSAO is left null when the salesman has no rate or no row, and is grouped along with the
    // name because it is selected outside an aggregate. TOTAL adds the means of kMeiosVista, so a
    // sale of 100.00 with 40.00 on MEIO_CREDIARIO adds 60.00.
    return consultar(c, QStringLiteral("fsvenda_CUPOM"),
                     QStringLiteral("select v.CODVENDEDOR, fu.NOME as VENDEDOR, fu.COMISSAO, sum(%1) as TOTAL, "
                                    "sum(coalesce(v.DESCONTO, 0)) as DESCONTO from c000048 v "
                                    "left join c000008 fu on fu.CODIGO = v.CODVENDEDOR "
                                    "where v.DATA >= :datai and v.DATA < :dataf")
                             .arg(QLatin1String(kMeiosVista)) +
                         f.sql +
                         QStringLiteral(" group by v.CODVENDEDOR, fu.NOME, fu.COMISSAO "
                                        "order by v.CODVENDEDOR, fu.COMISSAO"),
                     f, p);
}

// fscontas_receber: the receivables paid in the period, with the client's name.
platform::Dataset recebidas(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // The same two choices as in vendasPorVendedor, here on the receivable's own columns, so both
    // halves of the report cover the same client and salesman.
    Filtros f;
    f.igual(QStringLiteral("r.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(QStringLiteral("r.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    // The period is that of the payment, whatever the date of the sale. A receivable without a
    // payment date has null there and fails both comparisons.
    return consultar(c, QStringLiteral("fscontas_receber"),
                     QStringLiteral("select r.*, c.NOME as CLIENTE from c000049 r "
                                    "left join c000007 c on c.CODIGO = r.CODCLIENTE "
                                    "where r.DATA_PAGAMENTO >= :datai and r.DATA_PAGAMENTO < :dataf") +
                         f.sql + QStringLiteral(" order by r.DATA_PAGAMENTO, r.CODIGO"),
                     f, p);
}

// fsvenda_recebimento: every employee, what their sales took in and what their receivables brought.
platform::Dataset resumoRecebimento(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // Three separate subqueries instead of joins: an employee with 3 sales and 2 receivables would
    // come out of a join as 6 rows, and both sums would be inflated. The coalesce outside each sum
    // turns "no rows" into 0. ORIGINAL is dated by the receivable's payment date, PAGO by the date
    // of each row in c000050.
    return consultar(
        c, QStringLiteral("fsvenda_recebimento"),
        QStringLiteral("select e.CODIGO, e.NOME, e.COMISSAO, "
                       "(select coalesce(sum(%1), 0) from c000048 v where v.CODVENDEDOR = e.CODIGO "
                       "and v.DATA >= :datai and v.DATA < :dataf) as VENDAS, "
                       "(select coalesce(sum(r.VALOR_ORIGINAL), 0) from c000049 r where r.CODVENDEDOR = e.CODIGO "
                       "and r.DATA_PAGAMENTO >= :datai and r.DATA_PAGAMENTO < :dataf) as ORIGINAL, "
                       "(select coalesce(sum(g.VALOR_PAGO), 0) from c000050 g join c000049 r on r.CODIGO = g.CODCONTA "
                       "where r.CODVENDEDOR = e.CODIGO and g.DATA >= :datai and g.DATA < :dataf) as PAGO "
                       "from c000008 e order by e.CODIGO")
            .arg(QLatin1String(kMeiosVista)),
        Filtros{}, p);
}

// fscondicional: the products out on conditional sale due in the period.
platform::Dataset condicional(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // Client and salesman are the conditions here. The period applies to VENCIMENTO and not to
    // DATA, so a movement without a due date is not listed.
    Filtros f;
    f.igual(QStringLiteral("m.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(QStringLiteral("m.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    // Ordered by client name first, so that what one client holds comes out together, then by
    // note.
    return consultar(c, QStringLiteral("fscondicional"),
                     QStringLiteral("select m.CODIGO, m.CODNOTA, m.CODPRODUTO, m.DATA, m.VENCIMENTO, m.CODCLIENTE, "
                                    "m.CODVENDEDOR, m.MOVIMENTO, m.QTDE, m.UNITARIO, m.TOTAL, p.PRODUTO, "
                                    "c.NOME as CLIENTE from c000032 m "
                                    "left join c000025 p on p.CODIGO = m.CODPRODUTO "
                                    "left join c000007 c on c.CODIGO = m.CODCLIENTE "
                                    "where m.VENCIMENTO >= :datai and m.VENCIMENTO < :dataf and "
                                    "m.MOVIMENTO in (50, 51, 52)") +
                         f.sql + QStringLiteral(" order by c.NOME, m.CODNOTA, m.CODIGO"),
                     f, p);
}

// fsmeta: per salesman, what the period's sales took in at once and on term, and how many of them went to
// clients registered in the period.
platform::Dataset metas(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // Goals are measured per salesman, so the salesman is the one choice applied.
    Filtros f;
    f.igual(QStringLiteral("v.CODVENDEDOR"), QStringLiteral("vendedor"), p.vendedor);
    // The split differs from kMeiosVista: MEIO_CARTAOCRED and MEIO_CHEQUEAP count as on term here,
    // but as taken in there. CLIENTES_TODOS counts sales, so a client who bought three times
    // counts three times. A client without a registration date, or without a row, falls to the 0
    // of the iif.
    return consultar(
        c, QStringLiteral("fsmeta"),
        QStringLiteral("select v.CODVENDEDOR, fu.NOME as VENDEDOR, "
                       "sum(coalesce(v.MEIO_DINHEIRO, 0) + coalesce(v.MEIO_CHEQUEAV, 0) + coalesce(v.MEIO_CARTAODEB, 0) + "
                       "coalesce(v.MEIO_FINANCEIRA, 0)) as TOTAL_AVISTA, "
                       "sum(coalesce(v.MEIO_CARTAOCRED, 0) + coalesce(v.MEIO_CREDIARIO, 0) + coalesce(v.MEIO_CONVENIO, 0) + "
                       "coalesce(v.MEIO_CHEQUEAP, 0)) as TOTAL_APRAZO, count(*) as CLIENTES_TODOS, "
                       "sum(iif(c.DATA_CADASTRO >= :datai and c.DATA_CADASTRO < :dataf, 1, 0)) as CLIENTES_NOVOS "
                       "from c000048 v left join c000007 c on c.CODIGO = v.CODCLIENTE "
                       "left join c000008 fu on fu.CODIGO = v.CODVENDEDOR "
                       "where v.DATA >= :datai and v.DATA < :dataf") +
            f.sql + QStringLiteral(" group by v.CODVENDEDOR, fu.NOME order by v.CODVENDEDOR"),
        f, p);
}

// fsvenda_produto2 of the per-day report: the items of the sales in the given situation, with the day they
// are grouped by; its group choice picks the subgroup.
platform::Dataset produtosPorDia(db::Conexao& c, const PedidoRelatorioVenda& p) {
    // Starts from the movement filters; the situation added next is the sale's, which the
    // statement reaches through the alias v joined in below.
    Filtros f = filtrosItem(p);
    f.situacao(QStringLiteral("v.SITUACAO"), p.situacao);
    f.igual(QStringLiteral("p.CODFORNECEDOR"), QStringLiteral("fornecedor"), p.fornecedor);
    f.igual(QStringLiteral("p.CODMARCA"), QStringLiteral("marca"), p.marca);
    // Both variants test a subgroup, the movement's or the product's; linhaRelatorioVenda labels
    // the choice SUBGRUPO for this report accordingly.
    f.igual(p.comSerial ? QStringLiteral("m.CODSUBGRUPO") : QStringLiteral("p.CODSUBGRUPO"), QStringLiteral("grupo"),
            p.grupo);
    QString colunas = QString::fromLatin1(kColunasItem);
    // Works by finding the exact text "from c000032 m ", trailing blank included, inside
    // kColunasItem. If that text is reworded, nothing is replaced: DIA is missing and v.SITUACAO
    // has no table to refer to. The inner join leaves out movements whose CODNOTA has no sale.
    colunas.replace(QStringLiteral("from c000032 m "),
                    QStringLiteral(", cast(m.DATA as date) as DIA from c000032 m join c000048 v on v.CODIGO = m.CODNOTA "));
    // DIA is the date without its time, so sales at 09:10 and 17:45 of one day share the same
    // value; the order by m.DATA keeps those rows next to each other.
    return consultar(c, QStringLiteral("fsvenda_produto2"),
                     colunas + QStringLiteral("where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in (2, 7, 9)") +
                         f.sql + QStringLiteral(" order by m.DATA, m.CODIGO"),
                     f, p);
}

}  // namespace

// The list is in the table's order, so the index of the chosen entry can be used as the report
// number directly.
QStringList relatoriosVenda() {
    QStringList r;
    for (const auto& d : kRelatorios)
        r << QString::fromUtf8(d.nome);
    return r;
}

// A range test, so it relies on the constants from kSintetica to kResumoProdutos being
// consecutive; one inserted between them becomes a multi-store report too.
bool relatorioMultiloja(int relatorio) { return relatorio >= kSintetica && relatorio <= kResumoProdutos; }

// The blank choice first, then the captions of kFormas; colunaForma finds its column by these same
// texts.
QStringList formasPagamentoVenda() {
    QStringList r{kTodas};
    for (const auto& f : kFormas)
        r << QLatin1String(f.first);
    return r;
}

// Filtros::situacao compares with these texts letter by letter, so the last two must be changed in
// both places.
QStringList situacoesVenda() { return {kTodas, QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")}; }

// Picks the template from the report number and, for two reports, from an option as well. It has
// to agree with the datasets that datasetsRelatorioVenda gives for the same request, because a
// template finds its data by dataset name.
QString modeloRelatorioVenda(const PedidoRelatorioVenda& p) {
    switch (relatorioValido(p.relatorio)) {
    case kSintetica:
        // The second layout is for a chosen means of payment, the case in which vendas fills
        // VALOR_FORMA with an amount.
        return colunaForma(p.formaPagamento).isEmpty() ? QStringLiteral("rel\\f000033.fr3")
                                                       : QStringLiteral("rel\\f000033_2.fr3");
    case kAnalitica:
        return QStringLiteral("REL\\F000034.fr3");
    case kVendasProdutos:
        return QStringLiteral("REL\\F000036.fr3");
    case kResumoProdutos:
        // Goes with the dataset's name in resumoProdutos: fsvenda_produto10 for the first,
        // fsvenda_produto for the second.
        return p.agruparPorPreco ? QStringLiteral("REL\\F000032.fr3") : QStringLiteral("REL\\F000032b.fr3");
    case kResumoVendedor:
        return QStringLiteral("rel\\f000037.fr3");
    case kVendasComissao:
        return QStringLiteral("rel\\f000038.fr3");
    case kVendasRecebimento:
        return QStringLiteral("rel\\f000099.fr3");
    case kResumoRecebimento:
        return QStringLiteral("rel\\f000099_1.fr3");
    case kCurvaABC:
        return QStringLiteral("rel\\f000039.fr3");
    case kComissao:
        return QStringLiteral("REL\\F000120.fr3");
    case kCondicional:
        return QStringLiteral("REL\\F000158.fr3");
    case kMetas:
        return QStringLiteral("rel\\f000181.fr3");
    // F000197 and F000211 are the purchases' and the products' templates: these reports have their own
    case kEstatistica:
        return QStringLiteral("REL\\F000197_vendas.fr3");
    case kEstatisticaHora:
        return QStringLiteral("REL\\F000198.fr3");
    case kNfce:
        return QStringLiteral("REL\\F000199.fr3");
    case kConciliacaoCartao:
        return QStringLiteral("REL\\F000211_vendas.fr3");
    // the groups report keeps F000212; the item list has a layout of its own
    case kItensCancelados:
        return QStringLiteral("rel\\F000212_cancelados.fr3");
    case kVendasGrupos:
        return QStringLiteral("REL\\F000212.fr3");
    case kFormasPagamento:
        return QStringLiteral("REL\\F000213.fr3");
    case kVendasGruposDetalhado:
        return QStringLiteral("REL\\F000214.fr3");
    // Among the named reports, kProdutosPorDia is the one without a case above; relatorioValido
    // has already refused numbers outside the table.
    default:
        return QStringLiteral("rel\\F000183.fr3");
    }
}

// Builds the header lines the templates print. Unchosen filters leave their line as it was, and
// some lines are shared, so the order of the tests below decides what is shown.
core::LinhaRelatorio linhaRelatorioVenda(const PedidoRelatorioVenda& p) {
    core::LinhaRelatorio l;
    const int r = relatorioValido(p.relatorio);
    // The array starts at 0, so LINHA[0] is the template's LINHA1. The title is empty for "VENDAS
    // / COMISSÃO".
    l.LINHA[0] = QString::fromUtf8(kRelatorios[r].titulo);
    // Shows the days as chosen; the extra day that periodo adds to the upper bound does not appear
    // here.
    l.LINHA[1] = QStringLiteral("PERÍODO: ") + core::textoDataCampo(p.inicio) + QStringLiteral(" A ") +
                 core::textoDataCampo(p.fim);
    if (!semEscolha(p.cliente))
        l.LINHA[2] = QStringLiteral("CLIENTE: ") + p.cliente;
    // one line for the three: the last of them chosen is the one shown
    if (!semEscolha(p.vendedor))
        l.LINHA[3] = QStringLiteral("VENDEDOR: ") + p.vendedor;
    if (!semEscolha(p.fornecedor))
        l.LINHA[3] = QStringLiteral("FORNECEDOR: ") + p.fornecedor;
    if (!semEscolha(p.marca))
        l.LINHA[3] = QStringLiteral("MARCA: ") + p.marca;
    if (!semEscolha(p.produto))
        l.LINHA[4] = QStringLiteral("PRODUTO: ") + p.produto;
    // Added to the line, not assigned, so the product's text before it is kept.
    if (!semEscolha(p.cst))
        l.LINHA[4] += QStringLiteral("CST: ") + p.cst;
    // Assigned, so a chosen till takes the place of the product and CST texts. The blanks at the
    // end separate it from what the next test adds.
    if (p.caixa != 0)
        l.LINHA[4] = QStringLiteral("CAIXA ") + QString::number(p.caixa) + QStringLiteral("   ");
    // Has to come after the till, which would otherwise wipe it. For till 3 and "ATIVAS" the line
    // reads "CAIXA 3", some blanks, then "SITUAÇÃO: ATIVAS". It is printed for "TODAS" as well.
    if (r == kSintetica || r == kProdutosPorDia)
        l.LINHA[4] += QStringLiteral("  SITUAÇÃO: ") + p.situacao;
    // Tested through colunaForma, so the line appears just when the statement could have a
    // condition on the means.
    if (!colunaForma(p.formaPagamento).isEmpty())
        l.LINHA[5] = QStringLiteral("FORMA DE PAGAMENTO: ") + p.formaPagamento;
    if (!semEscolha(p.grupo))
        l.LINHA[6] = (r == kProdutosPorDia ? QStringLiteral("SUBGRUPO: ") : QStringLiteral("GRUPO: ")) + p.grupo;
    return l;
}

// The reports that need nothing but the store's database, which is why datasetsDasLojas can run
// this overload against several stores. The order inside a returned list matters: juntarDatasets
// pairs datasets by position.
std::vector<platform::Dataset> datasetsRelatorioVenda(db::Conexao& Conexao, const PedidoRelatorioVenda& p) {
    switch (relatorioValido(p.relatorio)) {
    case kSintetica:
        return {vendas(Conexao, p, true)};
    case kAnalitica:
        return {vendas(Conexao, p, false), itensAnalitica(Conexao, p)};
    case kVendasProdutos:
        return {vendasProdutos(Conexao, p)};
    case kResumoProdutos:
        return {resumoProdutos(Conexao, p)};
    case kResumoVendedor:
        return {resumoVendedor(Conexao, p)};
    case kVendasComissao:
        return {vendasComissao(Conexao, p)};
    case kVendasRecebimento:
        // The salesmen come first: avisoSemComissao examines the front dataset for missing rates.
        return {vendasPorVendedor(Conexao, p), recebidas(Conexao, p)};
    case kResumoRecebimento:
        return {resumoRecebimento(Conexao, p)};
    case kCondicional:
        return {condicional(Conexao, p)};
    case kMetas:
        return {metas(Conexao, p)};
    case kProdutosPorDia:
        return {produtosPorDia(Conexao, p)};
    case kNfce:
        return {relacaoNfce(Conexao, p)};
    case kConciliacaoCartao:
        // Receives today's date and the pending flag in place of the period.
        return {conciliacaoCartao(Conexao, p.apenasPendentes, QDate::currentDate())};
    case kItensCancelados:
        return {itensCancelados(Conexao, p.inicio, p.fim)};
    case kVendasGrupos:
    case kVendasGruposDetalhado:
        // Both group reports share one reader; the last argument tells it whether the detailed one
        // was asked for.
        return {vendasPorGrupo(Conexao, p.inicio, p.fim, p.relatorio == kVendasGruposDetalhado)};
    case kFormasPagamento:
        return {vendasPorForma(Conexao, p.inicio, p.fim)};
    // The ABC curve, the commission report and the two statistics arrive here: they need
    // ConexaoLocal and are served by the overload that takes it.
    default:
        throw platform::ErroRelatorio(QStringLiteral("O relatório escolhido grava no banco de relatórios."));
    }
}

// Works on a percentage, with the lower limits included: 70 is A, 69.99 is B, 20 is B, 19.99 is C.
// A negative share, from a product sold at a loss among profits, is also C.
QString classeABC(double participacao) {
    if (participacao >= 70)
        return QStringLiteral("A");
    return participacao >= 20 ? QStringLiteral("B") : QStringLiteral("C");
}

// Runs in two stages: reads and adds up the products from the store, then writes them with share
// and class to CL00006 in the local database and reads that table back in order. The inner join
// leaves out movements whose product row is gone.
platform::Dataset curvaABC(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p) {
    Filtros f = filtrosItem(p);
    f.igual(QStringLiteral("pr.CODMARCA"), QStringLiteral("marca"), p.marca);
    struct Linha {
        QString codigo, descricao;
        double qtde;
        Moeda lucro;
    };
    // Kept in memory because the shares need the total of all products, which is known only once
    // the last row has been read.
    std::vector<Linha> linhas;
    {
        db::Consulta q(Conexao,
                       QStringLiteral("select m.CODPRODUTO, max(pr.PRODUTO), sum(m.QTDE), sum(m.TOTAL), max(pr.PRECOCUSTO) "
                                      "from c000032 m join c000025 pr on pr.CODIGO = m.CODPRODUTO "
                                      "where m.DATA >= :datai and m.DATA < :dataf and m.MOVIMENTO in (2, 7, 9)") +
                           f.sql + QStringLiteral(" group by m.CODPRODUTO"));
        periodo(q, p);
        f.aplicar(q);
        while (q.proxima()) {
            // Columns are read by position: 0 code, 1 description, 2 quantity, 3 sum of TOTAL, 4
            // cost. For 3 units sold for 60.00 at a cost of 12.50, the profit is 60.00 - 37.50 =
            // 22.50.
            const double qtde = q.valor(2).toDouble();
            // the profit at today's cost, in the cents the column keeps
            const Moeda lucro = (Moeda::deDouble(q.valor(3).toDouble()) - Moeda::deDouble(q.valor(4).toDouble()) * qtde)
                                    .arredondar(2);
            linhas.push_back({q.valor(0).toString(), q.valor(1).toString(), qtde, lucro});
        }
    }
    // Adds the profits already rounded to cents, the same figures that are stored, and not the raw
    // ones. Losses count as negative amounts.
    Moeda total;
    for (const Linha& l : linhas)
        total += l.lucro;
    core::postar(ConexaoLocal, [&] {
        // The table holds one run at a time; without emptying it first, the select below would mix
        // in products from an earlier period.
        db::Consulta(ConexaoLocal, QStringLiteral("delete from CL00006")).executar();
        // One prepared statement, held by reference and run once per product with new values.
        db::Consulta& ins = ConexaoLocal.preparada(
            QStringLiteral("insert into CL00006 (CODIGO, CAMPO1, CAMPO3, VALOR1, VALOR2, VALOR3) "
                           "values (:codigo, :descricao, :classe, :qtde, :lucro, :participacao)"));
        for (const Linha& l : linhas) {
            ins.param(QStringLiteral("codigo"), l.codigo);
            ins.param(QStringLiteral("descricao"), l.descricao.left(50));
            ins.param(QStringLiteral("qtde"), l.qtde);
            ins.param(QStringLiteral("lucro"), l.lucro.toDouble());
            // each product's own share of the whole profit gives its class; a product
            // that made no profit, or a period whose profits cancel out, has neither
            if (total != Moeda() && l.lucro != Moeda()) {
                // Profit 30.00 in a total of 120.00 gives 25.00, class B. The class is taken from
                // the rounded share, so it agrees with the printed figure: 69.996 becomes 70.00
                // and is A.
                const Moeda participacao = Moeda::deDouble(l.lucro.toDouble() * 100 / total.toDouble()).arredondar(2);
                ins.param(QStringLiteral("participacao"), participacao.toDouble());
                ins.param(QStringLiteral("classe"), classeABC(participacao.toDouble()));
            } else {
                // The nulls are bound explicitly because ins is reused from row to row and both
                // parameters belong to every insert.
                ins.param(QStringLiteral("participacao"), QVariant());
                ins.param(QStringLiteral("classe"), QVariant());
            }
            ins.executar();
        }
    });
    // VALOR3 is the share, so the largest comes first. The products without one go to the end, and
    // CODIGO settles equal shares.
    db::Consulta q(ConexaoLocal, QStringLiteral("select * from CL00006 order by VALOR3 desc nulls last, CODIGO"));
    platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fsabc"), q);
    ConexaoLocal.confirmar();
    return d;
}

// Returns bases, not commissions: the part of each sale or receipt that falls under the 3 and the
// 5 rates. comissoes applies the rates afterwards.
ComissaoVendedor comissaoVendedor(db::Conexao& Conexao, const QString& vendedor, const QDate& inicio,
                                  const QDate& fim) {
    // Carries just the two dates, so that periodo can bind them here as it does for the reports.
    PedidoRelatorioVenda p;
    p.inicio = inicio;
    p.fim = fim;
    ComissaoVendedor r;
    {
        // The arg call replaces both occurrences of %1, so the selected column and the condition
        // use the same sum. A sale that took in nothing by those means is left out. Positions: 0
        // SUBTOTAL, 1 MEIO_CREDIARIO, 2 the sum, 3 P3, 4 P5.
        db::Consulta q(Conexao, QStringLiteral("select v.SUBTOTAL, v.MEIO_CREDIARIO, %1, v.P3, v.P5 from c000048 v "
                                               "where v.CODVENDEDOR = :vendedor and v.DATA >= :datai and "
                                               "v.DATA < :dataf and %1 > 0")
                                    .arg(QLatin1String(kMeiosVista)));
        q.param(QStringLiteral("vendedor"), vendedor);
        periodo(q, p);
        while (q.proxima()) {
            // a sale with a credit part earns only on what it took in at once
            const Moeda base = Moeda::deDouble(q.valor(q.valor(1).toDouble() <= 0 ? 0 : 2).toDouble());
            // The statement tests the sum of the means, but the base may be SUBTOTAL, which can
            // still be zero or null.
            if (base <= Moeda())
                continue;
            // P3 and P5 are percentages of the base: with a base of 200.00, P3 of 60 and P5 of 40,
            // vista3 grows by 120.00 and vista5 by 80.00. A null reads as 0 and adds nothing.
            const double p3 = q.valor(3).toDouble(), p5 = q.valor(4).toDouble();
            if (p3 > 0)
                r.vista3 += base * (p3 / 100);
            if (p5 > 0)
                r.vista5 += base * (p5 / 100);
        }
    }
    // Receipts are credited by their payment date and come from the receivable's own row, with its
    // own P3 and P5, so the sale is not read again.
    db::Consulta q(Conexao, QStringLiteral("select VALOR_PAGO, P3, P5 from c000049 where CODVENDEDOR = :vendedor and "
                                           "SITUACAO = 2 and DATA_PAGAMENTO >= :datai and DATA_PAGAMENTO < :dataf"));
    q.param(QStringLiteral("vendedor"), vendedor);
    periodo(q, p);
    while (q.proxima()) {
        const Moeda pago = Moeda::deDouble(q.valor(0).toDouble());
        const double p3 = q.valor(1).toDouble(), p5 = q.valor(2).toDouble();
        if (p3 > 0)
            r.receb3 += pago * (p3 / 100);
        if (p5 > 0)
            r.receb5 += pago * (p5 / 100);
    }
    return r;
}

namespace {

// Computes everything from the store first, then fills the local COMISSAO table and reads it back.
// The names are added at the end, since that table stores just the code.
platform::Dataset comissoes(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p) {
    QStringList vendedores;
    // Holds the names of all employees read, chosen or not, for the lookup after the rows come
    // back.
    QHash<QString, QString> nomes;
    {
        db::Consulta q(Conexao, QStringLiteral("select CODIGO, NOME from c000008 order by CODIGO"));
        while (q.proxima()) {
            nomes.insert(q.valor(0).toString(), q.valor(1).toString());
            // Compares in the program the same six-character code that Filtros::igual would bind.
            if (semEscolha(p.vendedor) || q.valor(0).toString() == p.vendedor.left(6).trimmed())
                vendedores << q.valor(0).toString();
        }
    }
    std::vector<std::pair<QString, ComissaoVendedor>> calculos;
    for (const QString& v : vendedores)
        calculos.emplace_back(v, comissaoVendedor(Conexao, v, p.inicio, p.fim));
    core::postar(ConexaoLocal, [&] {
        // Clears the previous run, as curvaABC does with its own table.
        db::Consulta(ConexaoLocal, QStringLiteral("delete from COMISSAO")).executar();
        db::Consulta& ins = ConexaoLocal.preparada(
            QStringLiteral("insert into COMISSAO (CODVENDEDOR, TIPO, VALOR_5, COMISSAO_5, VALOR_3, COMISSAO_3, "
                           "TOTAL_COMISSAO) values (:v, :tipo, :valor5, :comissao5, :valor3, :comissao3, :total)"));
        // Writes one line of the report. A salesman with nothing to count under a heading gets no
        // row for it, so the table holds at most two rows per salesman.
        const auto linha = [&](const QString& v, const QString& tipo, Moeda base5, Moeda base3) {
            if (base5 + base3 <= Moeda())
                return;
            // The rates are fixed here: bases of 1000.00 and 500.00 give 50.00 and 15.00.
            const Moeda c5 = base5 * 0.05, c3 = base3 * 0.03;
            ins.param(QStringLiteral("v"), v);
            ins.param(QStringLiteral("tipo"), tipo);
            ins.param(QStringLiteral("valor5"), base5.toDouble());
            // the whole-number columns round halves to the even neighbour
            ins.param(QStringLiteral("comissao5"), qlonglong(c5.arredondarPar(0).toDouble()));
            ins.param(QStringLiteral("valor3"), base3.toDouble());
            ins.param(QStringLiteral("comissao3"), qlonglong(c3.arredondarPar(0).toDouble()));
            // Adds the unrounded amounts, so it may differ from the sum of the two whole-number
            // columns: bases of 250.00 and 150.00 give 12.50 and 4.50, stored as 12 and 4, with a
            // total of 17.00.
            ins.param(QStringLiteral("total"), (c5 + c3).toDouble());
            ins.executar();
        };
        // Both headings use the same rates; what differs is whether the bases came from sales or
        // from receivables.
        for (const auto& [v, c] : calculos) {
            linha(v, QStringLiteral("VENDA A VISTA"), c.vista5, c.vista3);
            linha(v, QStringLiteral("RECEBIMENTOS"), c.receb5, c.receb3);
        }
    });
    // Descending by TIPO puts "VENDA A VISTA" ahead of "RECEBIMENTOS" for the same salesman.
    db::Consulta q(ConexaoLocal, QStringLiteral("select * from COMISSAO order by CODVENDEDOR, TIPO desc"));
    platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fscomissao"), q);
    ConexaoLocal.confirmar();
    // the salesman's name from the registrations of the store the run reads
    d.campos << QStringLiteral("NOMEVENDEDOR");
    // The new column was just added to campos, so each row needs one more value to stay aligned
    // with it. A code that is not in the map yields an empty name.
    for (auto& l : d.linhas)
        l.push_back(nomes.value(l.value(d.indice(QStringLiteral("CODVENDEDOR"))).toString()));
    return d;
}

}  // namespace

// The entry point for a single store. The reports that go through work tables are taken out first
// and the rest pass to the overload without ConexaoLocal, where they would otherwise throw.
std::vector<platform::Dataset> datasetsRelatorioVenda(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                                      const PedidoRelatorioVenda& p) {
    // The number is checked in this first test, so the comparisons after it can use p.relatorio as
    // it is.
    if (relatorioValido(p.relatorio) == kCurvaABC)
        return {curvaABC(Conexao, ConexaoLocal, p)};
    if (p.relatorio == kComissao)
        return {comissoes(Conexao, ConexaoLocal, p)};
    if (p.relatorio == kEstatistica || p.relatorio == kEstatisticaHora)
        return {relatorioEstatistica(Conexao, ConexaoLocal, p)};
    return datasetsRelatorioVenda(Conexao, p);
}

// Looks at the datasets already read, without a new query, and reports the first salesman found. A
// null rate converts to 0 and is reported like a real zero. For other reports, or with no
// datasets, there is no notice.
std::optional<QString> avisoSemComissao(const PedidoRelatorioVenda& p, const std::vector<platform::Dataset>& datasets) {
    if (p.relatorio != kVendasRecebimento || datasets.empty())
        return std::nullopt;
    const platform::Dataset& d = datasets.front();
    for (int i = 0; i < int(d.linhas.size()); ++i)
        if (d.valor(i, QStringLiteral("COMISSAO")).toDouble() == 0)
            return QStringLiteral("O vendedor com o código: ") + d.valor(i, QStringLiteral("CODVENDEDOR")).toString() +
                   QStringLiteral(" está sem comissão!\rFavor verificar!");
    return std::nullopt;
}

// Appends one store's datasets to those collected so far. The first store's lists are moved in
// whole and fix the names and columns that later stores are fitted to.
void juntarDatasets(std::vector<platform::Dataset>& todos, std::vector<platform::Dataset> loja) {
    if (todos.empty()) {
        todos = std::move(loja);
        return;
    }
    // Pairs datasets by position and stops at the shorter list, which works because the same
    // request gives the same list for each store.
    for (size_t i = 0; i < todos.size() && i < loja.size(); ++i) {
        platform::Dataset& d = todos[i];
        // each store's rows go in by column name: a store's table may order its columns otherwise
        for (const auto& linha : loja[i].linhas) {
            // Starts as a row of null values as wide as the first store's, so a column that this
            // store lacks stays null; columns that only this store has are not carried over.
            QVector<QVariant> nova(d.campos.size());
            for (int c = 0; c < d.campos.size(); ++c) {
                // A negative index means the column is absent here; the size test covers a row
                // shorter than its column list.
                const int j = loja[i].indice(d.campos[c]);
                if (j >= 0 && j < linha.size())
                    nova[c] = linha[j];
            }
            d.linhas.push_back(std::move(nova));
        }
    }
}

// Reads the stores one after another and appends their rows in that order. Nothing is added up or
// sorted again: a product sold in two stores has two rows in a summary. Requests for reports that
// need ConexaoLocal throw here.
std::vector<platform::Dataset> datasetsDasLojas(const std::vector<db::Parametros>& lojas, const PedidoRelatorioVenda& p) {
    std::vector<platform::Dataset> todos;
    for (const db::Parametros& loja : lojas) {
        db::Conexao c(db::Modo::Explicito);
        c.abrir(loja);
        juntarDatasets(todos, datasetsRelatorioVenda(c, p));
        c.desfazer();
    }
    return todos;
}

// Joins template, report datasets, issuer and header lines into the document. The issuer's data
// comes from Conexao, also when the datasets were gathered from several stores.
platform::Documento montarRelatorioVenda(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p,
                                         const std::vector<platform::Dataset>& datasets) {
    const platform::Modelo modelo = platform::abrirModelo(modeloRelatorioVenda(p), platform::SemModelo::RelatorioVazio);
    // Datasets are looked up by name in here, which is how the test for fxrelatorio below finds
    // out what a report brought along.
    platform::Dados dados;
    for (const auto& d : datasets)
        dados.definir(d);
    dados.definir(core::datasetEmitente(Conexao));
    // the statistics reports have written their work rows already
    if (!dados.achar(QStringLiteral("fxrelatorio"))) {
        const core::LinhaRelatorio linha = linhaRelatorioVenda(p);
        // The header lines go to the local database and, from the same object, to the template, so
        // the two agree.
        core::gravarLinhaRelatorio(ConexaoLocal, linha);
        dados.definir(core::datasetRelatorio(linha));
    }
    return platform::montar(modelo, dados);
}

void exportarRelatorioVenda(db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p,
                            const std::vector<platform::Dataset>& datasets, const QString& arquivo) {
    // A copy, since the header sheet may be added and the caller's datasets must stay as they are.
    std::vector<platform::Dataset> folhas = datasets;
    // The same rule as in montarRelatorioVenda: a report that already brings fxrelatorio keeps its
    // own, and a second one is not written over its rows.
    const auto trabalho = [](const platform::Dataset& d) { return d.nome == QStringLiteral("fxrelatorio"); };
    if (std::none_of(folhas.begin(), folhas.end(), trabalho)) {
        const core::LinhaRelatorio linha = linhaRelatorioVenda(p);
        core::gravarLinhaRelatorio(ConexaoLocal, linha);
        folhas.push_back(core::datasetRelatorio(linha));
    }
    platform::gravarPlanilha(arquivo, folhas);
}

// Uses the name from the list and not the title, which may be empty. An invalid number throws
// instead of producing a log text.
QString logRelatorioVenda(int relatorio) {
    return QStringLiteral("Abriu Relatorio Vendas - ") + core::RemoveAcentos(relatoriosVenda()[relatorioValido(relatorio)]);
}

}  // namespace vendas_admin
