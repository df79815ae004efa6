// The product list reports: the statements behind each kind and their header lines.
#include "produtos/relatorios_produto.h"

#include "core/erro.h"
#include "core/logs.h"
#include "moeda/moeda.h"
#include "core/texto.h"
#include "produtos/movimento_estoque.h"

#include <QLocale>
#include <functional>
#include <map>

namespace produtos {

namespace {

using platform::Dataset;

// The filters a report applies: S stock, G group, U subgroup, F supplier, M brand, T type, A situation,
// C CST, P product.
struct Definicao {
    // What the caller's list shows of the report, together with the heading and the template name
    // montarRelatorioProduto uses.
    TipoRelatorioProduto tipo;
    // One letter per filter, in no particular order; filtrosProdutos tests each letter by itself,
    // and an empty text applies none.
    QString filtros;
};

// A report is known by its position here, counted from 0: FiltrosProduto::relatorio indexes this
// list and the switch in montarRelatorioProduto uses the same numbers. A row inserted or moved
// shifts every later one, so both must change together; new rows belong at the end.
const std::vector<Definicao>& definicoes() {
    static const std::vector<Definicao> d = {
        {{"RELAÇÃO DE ESTOQUE - SINTÉTICA", "RELAÇÃO DE PRODUTOS - SINTÉTICA", "f000025"}, "SGUFMTAC"},
        {{"INVENTÁRIO DE ESTOQUE ATUAL", "INVENTÁRIO DE ESTOQUE ATUAL", "f000026"}, "SGUFMTA"},
        {{"RELAÇÃO DE ESTOQUE - COM GRADE", "PRODUTOS - ESTOQUE COM GRADE", "f000027"}, "SGUFMTA"},
        {{"RELAÇÃO DE ESTOQUE - COM SERIAIS", "PRODUTOS - ESTOQUE COM SERIAIS", "f000028"}, "SGUFMTA"},
        {{"RELAÇÃO DE ESTOQUE - POR GRUPO/SUBGRUPO", "RELAÇÃO DE ESTOQUE - GRUPO/SUBGRUPO", "f000018"}, "SGUFMTA"},
        {{"RELAÇÃO DE ESTOQUE - POR FORNECEDOR", "PRODUTOS - ESTOQUE POR FORNECEDOR", "f000029"}, "SGUFMTA"},
        {{"RELAÇÃO DE ESTOQUE - POR MARCA", "PRODUTOS - ESTOQUE POR FABRICANTE", "f000017"}, "SGUFMTA"},
        {{"RELAÇÃO DE ESTOQUE - ESTOQUE MINIMO", "RELAÇÃO DE ESTOQUE - ESTOQUE MINIMO", "f000101"}, "GUFMTA"},
        {{"RELAÇÃO DE PRODUTOS DE BALANÇA", "RELATÓRIO DE PRODUTOS PESADOS", "f000075"}, "SGUFMTA"},
        {{"RELAÇÃO DE PRODUTOS COM MOVIMENTAÇÃO", "RELAÇÃO DE PRODUTOS / MOVIMENTO", "f000020"}, "SGUFMTA"},
        {{"RELAÇÃO DE PRODUTOS POR ALÍQUOTA", "RELAÇÃO DE PRODUTOS POR ALÍQUOTA", "f000102"}, "SGUFMTA"},
        {{"TABELA DE PREÇOS - SINTÉTICA", "PRODUTOS - TABELA DE PREÇOS", "f000031"}, "SGUFMTA"},
        {{"TABELA DE PREÇOS - A PRAZO", "TABELA DE PREÇOS - A PRAZO", "f000128"}, "SGUFMTA"},
        {{"TABELA DE PREÇOS - POR GRUPO/SUBGRUPO", "TABELA DE PREÇOS - GRUPO/SUBGRUPO", "f000019"}, "SGUFMTA"},
        {{"TABELA DE PREÇOS - POR FORNECEDOR", "PRODUTOS - PREÇOS POR FORNECEDOR", "f000030"}, "SGUFMTA"},
        {{"TABELA DE PREÇOS - POR MARCA", "PRODUTOS - PREÇOS POR FABRICANTE", "f000016"}, "SGUFMTA"},
        {{"ETIQUETAS", "RELAÇÃO DE PRODUTOS - ETIQUETAS", "f000076"}, "PSGUFMTA"},
        {{"PRODUTOS REMARCADOS", "PRODUTOS REMARCADOS", "f000025"}, ""},
        {{"RELAÇÃO DE COMPRAS", "RELAÇÃO DE COMPRAS", "f000020"}, "SGUFMTA"},
        {{"SUGESTÃO DE COMPRAS", "SUGESTÃO DE COMPRAS", "f000130"}, "SGUFMTA"},
        {{"POSIÇÃO DE ESTOQUE", "POSIÇÃO DE ESTOQUE", "f000184"}, "GUFMTA"},
        {{"RELAÇÃO DE PRODUTOS SEM PIS/COFINS", "RELAÇÃO DE COMPRAS/VENDAS DE MERCADORIAS SEM PIS/COFINS", "f000142_1"},
         "UC"},
        {{"RELAÇÃO DE PRODUTOS COM PIS/COFINS", "RELAÇÃO DE COMPRAS/VENDAS DE MERCADORIAS COM PIS/COFINS", "f000142"},
         "UC"},
        {{"RELAÇÃO COM PREÇOS (VENDA/SUGERIDO/LUCRO 0)", "PRODUTOS - TABELA DE PREÇOS", "f000190"}, "SGUFMTA"},
        {{"RESUMO FISCAL", "RESUMO FISCAL", "f000143"}, ""},
        {{"REGISTRO DE CONTROLE DA PRODUÇÃO E DO ESTOQUE", "", "f000196"}, ""},
        {{"INVENTÁRIO DE ESTOQUE EM PERÍODO", "INVENTÁRIO DE ESTOQUE EM PERÍODO", "f000026"}, "SGUFMTA"},
        {{"RELAÇÃO DE VALIDADE", "RELAÇÃO DE VALIDADE", "f000211"}, ""},
    };
    return d;
}

bool todos(const QString& entrada) {
    return entrada.trimmed().isEmpty() || entrada == QStringLiteral("TODOS");
}

// A statement's text and its parameters, built together so that no typed value
// ever becomes part of the text.
struct Sql {
    // Grows by appending, so the order of the calls is the order of the clauses: conditions first,
    // then group by and order by.
    QString texto;
    // Kept until ligar, because the query object is made only once the text is complete. A name
    // used several times in the text is listed here once.
    std::vector<std::pair<QString, QVariant>> params;
    // Takes fixed text, column names and parameter names only; a typed value goes through param.
    void condicao(const QString& c) { texto += c; }
    void param(const QString& nome, const QVariant& v) { params.emplace_back(nome, v); }
    // Every parameter listed must occur in the text, which is why callers add one only along with
    // the clause that uses it.
    void ligar(db::Consulta& q) const {
        for (const auto& [n, v] : params)
            q.param(n, v);
    }
};

// The heading shows the last day itself, not the exclusive bound of the query: "PERÍODO:
// 01/03/2024 a 31/03/2024".
QString periodo(const FiltrosProduto& f) {
    return QStringLiteral("PERÍODO: ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ")
           + f.fim.toString(QStringLiteral("dd/MM/yyyy"));
}

// The period's bounds as date-times: the whole last day counts.
QDateTime comeco(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
// An exclusive bound, to be compared with < and not <=. An end date of 31/03 gives 01/04 00:00, so
// a movement of 31/03 at 23:59 is in and one of 01/04 at 00:00 is out.
QDateTime depois(const QDate& d) { return QDateTime(d.addDays(1), QTime(0, 0)); }

// The product filters the report applies, on the alias `p` and the stock expression.
void filtrosProdutos(Sql& s, const FiltrosProduto& f, const QString& aplicar, const QString& estoque,
                     const QString& p = QStringLiteral("prod.")) {
    auto tem = [&](char c) { return aplicar.contains(QLatin1Char(c)); };
    // Only the first six characters are compared, so an entry that carries more text after the
    // code still finds the product.
    if (tem('P') && !todos(f.produto)) {
        s.condicao(QStringLiteral(" and ") + p + QStringLiteral("CODIGO = :F_PRODUTO"));
        s.param(QStringLiteral("F_PRODUTO"), f.produto.left(6));
    }
    if (tem('S')) {
        if (f.estoque == QStringLiteral("COM ESTOQUE"))
            s.condicao(QStringLiteral(" and ") + estoque + QStringLiteral(" > 0"));
        else if (f.estoque == QStringLiteral("ESTOQUE NEGATIVO"))
            s.condicao(QStringLiteral(" and ") + estoque + QStringLiteral(" < 0"));
        else if (f.estoque == QStringLiteral("SEM ESTOQUE"))  // below one unit: 0,5 counts as none
            s.condicao(QStringLiteral(" and ") + estoque + QStringLiteral(" < 1"));
    }
    // The filters that are a plain equality on a code column, with the length of the code at the
    // start of the entry. The entries are references into `f`, used only within this call.
    const struct {
        char letra;
        const QString& entrada;
        const char* coluna;
        int tamanho;
    } codigos[] = {{'G', f.grupo, "CODGRUPO", 6}, {'U', f.subgrupo, "CODSUBGRUPO", 6},
                   {'F', f.fornecedor, "CODFORNECEDOR", 6}, {'M', f.marca, "CODMARCA", 6}, {'C', f.cst, "CST", 3}};
    // For a group entry "000012 - BEBIDAS" the condition becomes "prod.CODGRUPO = :F_CODGRUPO"
    // with the value "000012". The column names come from the table above and never from the
    // entry.
    for (const auto& c : codigos)
        if (tem(c.letra) && !todos(c.entrada)) {
            // The F_ prefix keeps these names apart from the statements' own parameters, such as
            // INICIO and DEPOIS.
            const QString nome = QStringLiteral("F_") + QLatin1String(c.coluna);
            s.condicao(QStringLiteral(" and ") + p + QLatin1String(c.coluna) + QStringLiteral(" = :") + nome);
            s.param(nome, c.entrada.left(c.tamanho));
        }
    // One chosen type may be stored under several texts, so the condition is a list. tiposGravados
    // gives back at least one text, hence the parentheses are never empty.
    if (tem('T') && !todos(f.tipo)) {
        const QStringList tipos = tiposGravados(f.tipo);
        QStringList nomes;
        // Each text gets a numbered parameter: MATÉRIA-PRIMA yields F_TIPO0 to F_TIPO3. Both sides
        // are put in capitals, so the case of the stored text does not matter.
        for (int i = 0; i < tipos.size(); ++i) {
            nomes << QStringLiteral(":F_TIPO%1").arg(i);
            s.param(QStringLiteral("F_TIPO%1").arg(i), tipos[i].toUpper());
        }
        s.condicao(QStringLiteral(" and upper(") + p + QStringLiteral("TIPO) in (") + nomes.join(QStringLiteral(", "))
                   + QStringLiteral(")"));
    }
    // A product with a null SITUACAO counts as active, which is what the coalesce is for: a bare
    // <> 1 would drop it. Any entry other than these two lists both situations.
    if (tem('A')) {
        if (f.situacao == QStringLiteral("Ativo"))
            s.condicao(QStringLiteral(" and coalesce(") + p + QStringLiteral("SITUACAO, 0) <> 1"));
        else if (f.situacao == QStringLiteral("Inativo"))
            s.condicao(QStringLiteral(" and ") + p + QStringLiteral("SITUACAO = 1"));
    }
}

// The entry is only compared and never pasted into the statement; what comes back is one of three
// fixed columns, the product name when the entry is not recognised. That lets callers append the
// result as text.
QString ordem(const FiltrosProduto& f, const QString& p = QStringLiteral("prod.")) {
    if (f.ordem == QStringLiteral("CÓDIGO"))
        return p + QStringLiteral("CODIGO");
    if (f.ordem == QStringLiteral("CÓDIGO DE BARRAS"))
        return p + QStringLiteral("CODBARRA");
    return p + QStringLiteral("PRODUTO");
}

// Runs a finished statement and reads all its rows into a dataset called `nome`. The conditions,
// grouping and order must already be in the text.
Dataset consultar(db::Conexao& c, const QString& nome, const Sql& s) {
    db::Consulta q(c, s.texto);
    s.ligar(q);
    return core::datasetDeConsulta(nome, q);
}

// Adds a calculated column at the end, so column positions read earlier stay valid. `valor` gets
// the row's position and may read every column that already has values, which makes the order of
// the calls matter when one column is worked out from another.
void acrescentar(Dataset& ds, const QString& campo, const std::function<QVariant(int)>& valor) {
    ds.campos << campo;
    for (size_t i = 0; i < ds.linhas.size(); ++i)
        ds.linhas[i].append(valor(static_cast<int>(i)));
}

// Two decimals in Brazilian notation whatever the machine's locale: 18 becomes "18,00%".
QString percentual(double v) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2) + QLatin1Char('%');
}

// Products with their balance rows (a product without one never appears) and the looked-up names.
Dataset produtos(db::Conexao& c, const FiltrosProduto& f, const QString& aplicar, const QString& extra,
                 const QString& ordenar, bool estoqueNoFim = false) {
    // `extra` and `ordenar` go into the text as they are, so callers pass fixed text or the result
    // of ordem.
    Sql s;
    // the stock as of the end date: the movements after it taken back, as the balance
    // counts them (the production kinds 11 to 14 never reach it)
    const QString estoque = estoqueNoFim
        ? QStringLiteral("(estq.ESTOQUE_ATUAL - coalesce((select sum(m.MOVIMENTO_ESTOQUE) from c000032 m "
                         "where m.CODPRODUTO = prod.CODIGO and m.DATA >= :DEPOIS_FIM "
                         "and m.MOVIMENTO not between 11 and 14), 0))")
        : QStringLiteral("estq.ESTOQUE_ATUAL");
    // The looked-up names come by left joins, so a product without group, subgroup, supplier,
    // brand or CST row stays in the list with those fields null. The closing "where 1 = 1" lets
    // every filter start with " and ".
    s.texto = QStringLiteral(
        "select prod.CODIGO, prod.CODBARRA, prod.PRODUTO, prod.UNIDADE, prod.REFERENCIA, prod.TIPO, prod.SITUACAO, "
        "prod.CODGRUPO, prod.CODSUBGRUPO, prod.CODFORNECEDOR, prod.CODMARCA, prod.PRECOCUSTO, prod.PRECOVENDA, "
        "prod.CST, prod.ALIQUOTA, prod.ESTOQUEMINIMO, prod.CUSTO_INVENTARIO, prod.USA_BALANCA, "
        "prod.DATA_REMARCACAO_VENDA, prod.VALIDADE, prod.PISCOFINS, prod.DATA_CADASTRO, "
        "estq.ESTOQUE_INICIAL, estq.ENTRADAS, estq.SAIDAS, ") + estoque + QStringLiteral(
        " ESTOQUE_ATUAL, forn.NOME FORNECEDOR, marca.NOME MARCA, grupo.GRUPO, sub.SUBGRUPO, "
        "trib.SITUACAO SITUACAOTRIBUTARIA "
        "from c000025 prod join c000100 estq on estq.CODPRODUTO = prod.CODIGO "
        "left join c000009 forn on forn.CODIGO = prod.CODFORNECEDOR "
        "left join c000019 marca on marca.CODIGO = prod.CODMARCA "
        "left join c000017 grupo on grupo.CODIGO = prod.CODGRUPO "
        "left join c000018 sub on sub.CODIGO = prod.CODSUBGRUPO "
        "left join c000083 trib on trib.CODIGO = prod.CST where 1 = 1");
    // Bound only when the expression holding it is used. With a balance of 10 now and later
    // movements of +5 and -3, the stock at the end date is 10 - 2 = 8.
    if (estoqueNoFim)
        s.param(QStringLiteral("DEPOIS_FIM"), depois(f.fim));
    // Gets the same expression as the select list, so COM ESTOQUE in a report as of an end date
    // tests the stock of that day and not today's.
    filtrosProdutos(s, f, aplicar, estoque);
    s.condicao(extra);
    s.texto += QStringLiteral(" order by ") + ordenar;
    Dataset ds = consultar(c, QStringLiteral("fsproduto"), s);
    // Positions are looked up once here and not for every row; the column added below goes to the
    // end and does not move them.
    const int cst = ds.indice(QStringLiteral("CST")), aliq = ds.indice(QStringLiteral("ALIQUOTA"));
    // CST and rate run together as one text: "060" with a rate of 18 gives "06018,00%".
    acrescentar(ds, QStringLiteral("NOME_ALIQUOTA"), [&](int i) {
        return ds.linhas[size_t(i)].value(cst).toString() + percentual(ds.linhas[size_t(i)].value(aliq).toDouble());
    });
    return ds;
}

// PRECO from a column or a rule, TOTAL = stock × PRECO in fixed point.
void precoTotal(Dataset& ds, const std::function<double(int)>& preco) {
    // Requires ESTOQUE_ATUAL among the dataset's columns, as produtos supplies it.
    const int est = ds.indice(QStringLiteral("ESTOQUE_ATUAL"));
    // The price goes through Moeda first, so PRECO already holds the fixed-point value that TOTAL
    // is worked out from.
    acrescentar(ds, QStringLiteral("PRECO"), [&](int i) { return core::Moeda::deDouble(preco(i)).toDouble(); });
    // Looked up only now, because the column does not exist before the call above.
    const int p = ds.indice(QStringLiteral("PRECO"));
    // Uses the PRECO just written and not the rule again, so the two columns agree on paper: a
    // stock of 2,5 at 4,00 gives 10,00. A negative stock gives a negative total.
    acrescentar(ds, QStringLiteral("TOTAL"), [&](int i) {
        const auto& l = ds.linhas[size_t(i)];
        return (core::Moeda::deDouble(l.value(p).toDouble()) * l.value(est).toDouble()).toDouble();
    });
}

// A null value reads as 0. The row must exist, as `linha` is not checked, and the column is
// searched by name at each call.
double campo(const Dataset& ds, int linha, const QString& nome) {
    return ds.linhas[size_t(linha)].value(ds.indice(nome)).toDouble();
}

// The products as detail of their subgroups: the subgroups of c000018 by their group's code and their name
// ("fssubgrupo", only those with listed products), the products by name inside each. A product whose
// subgroup is not registered has no place in the list; its group is the one its subgroup belongs to.
std::vector<Dataset> produtosPorSubgrupo(db::Conexao& c, const FiltrosProduto& f, const QString& aplicar) {
    // This order decides the order of the whole report. The left join keeps a subgroup whose group
    // is not registered, with a null group name.
    db::Consulta q(c, QStringLiteral("select sub.CODIGO, sub.SUBGRUPO, sub.CODGRUPO, gr.GRUPO from c000018 sub "
                                     "left join c000017 gr on gr.CODIGO = sub.CODGRUPO "
                                     "order by sub.CODGRUPO, sub.SUBGRUPO, sub.CODIGO"));
    Dataset subgrupos = core::datasetDeConsulta(QStringLiteral("fssubgrupo"), q);
    // The extra condition drops products whose subgroup has no row in c000018. Sorting by name
    // here is enough for the order inside each subgroup, since the steps below keep the sequence
    // of the rows.
    Dataset ds = produtos(c, f, aplicar, QStringLiteral(" and sub.CODIGO is not null"), QStringLiteral("prod.PRODUTO"));
    const int cod = subgrupos.indice(QStringLiteral("CODIGO")), codSub = ds.indice(QStringLiteral("CODSUBGRUPO"));
    // Products gathered by subgroup code, each list in the order of the query. The map's own order
    // is not used; the loop over the subgroups sets the final one.
    std::map<QString, std::vector<QVector<QVariant>>> porSubgrupo;
    // Rows are moved out and not copied, so what remains in the dataset is emptied before it is
    // filled again.
    for (auto& l : ds.linhas)
        porSubgrupo[l.value(codSub).toString()].push_back(std::move(l));
    ds.linhas.clear();
    std::vector<QVector<QVariant>> listados;
    // The group's columns in both datasets, needed to replace the product's group with its
    // subgroup's.
    const int codGrupo = ds.indice(QStringLiteral("CODGRUPO")), grupo = ds.indice(QStringLiteral("GRUPO"));
    const int subCodGrupo = subgrupos.indice(QStringLiteral("CODGRUPO")), subGrupo = subgrupos.indice(QStringLiteral("GRUPO"));
    // Walks the subgroups in report order and puts the products back behind one another, so the
    // detail rows follow the same sequence as their masters.
    for (auto& s : subgrupos.linhas) {
        const auto p = porSubgrupo.find(s.value(cod).toString());
        // A subgroup none of whose products passed the filters is left out of the master list as
        // well.
        if (p == porSubgrupo.end())
            continue;
        // A product recorded under group 000001 whose subgroup belongs to 000002 is shown under
        // 000002. The group filter has already run in the query, on the product's own code.
        for (auto& l : p->second) {
            l[codGrupo] = s.value(subCodGrupo);
            l[grupo] = s.value(subGrupo);
            ds.linhas.push_back(std::move(l));
        }
        // Moved last, because the loop above still reads the subgroup's code and group from it.
        listados.push_back(std::move(s));
    }
    subgrupos.linhas = std::move(listados);
    // The products come first and the subgroups second.
    return {ds, subgrupos};
}

// Lists single movements of the period, not totals per product, narrowed by the same product
// filters as the other reports. `extra` can limit the kind of movement.
Dataset movimentos(db::Conexao& c, const FiltrosProduto& f, const QString& aplicar, const QString& extra) {
    Sql s;
    // The balance row is joined for the stock filter, so a movement of a product without one is
    // not listed. The client is a left join, since a movement may have none.
    s.texto = QStringLiteral(
        "select m.CODIGO, m.DATA, m.CODPRODUTO, prod.PRODUTO, m.MOVIMENTO, m.QTDE, m.UNITARIO, m.TOTAL, "
        "m.NUMERONOTA, m.CODCLIENTE, cli.NOME CLIENTE, m.MOVIMENTO_ESTOQUE "
        "from c000032 m join c000025 prod on prod.CODIGO = m.CODPRODUTO "
        "join c000100 estq on estq.CODPRODUTO = prod.CODIGO "
        "left join c000007 cli on cli.CODIGO = m.CODCLIENTE "
        "where m.DATA >= :INICIO and m.DATA < :DEPOIS");
    s.param(QStringLiteral("INICIO"), comeco(f.inicio));
    s.param(QStringLiteral("DEPOIS"), depois(f.fim));
    // The stock filter looks at the present balance, not at the balance on the date of the
    // movement.
    filtrosProdutos(s, f, aplicar, QStringLiteral("estq.ESTOQUE_ATUAL"));
    s.condicao(extra);
    // The code settles the order of movements that share a date and time.
    s.texto += QStringLiteral(" order by m.DATA, m.CODIGO");
    Dataset ds = consultar(c, QStringLiteral("fsmovimento"), s);
    const int mov = ds.indice(QStringLiteral("MOVIMENTO"));
    // The numeric kind stays in MOVIMENTO, and MOV holds the name nomeMovimento gives it.
    acrescentar(ds, QStringLiteral("MOV"), [&](int i) { return nomeMovimento(ds.linhas[size_t(i)].value(mov).toInt()); });
    return ds;
}

// The fiscal summary: purchases, the printers' rate buckets and the sales taxes of the period.
void resumoFiscal(db::Conexao& c, const FiltrosProduto& f, RelatorioProduto& r) {
    // TOTAL adds only the items that carry PIS or COFINS: with one item of 100,00 taxed and one of
    // 50,00 untaxed it is 100,00. The credits come from the invoice's own columns and not from its
    // items.
    Sql compras;
    compras.texto = QStringLiteral(
        "select n.CODIGO, n.NUMERO, n.DATA_LANCAMENTO, n.CREDITO_ICMS, n.PIS, n.COFINS, "
        "(select coalesce(sum(i.TOTAL), 0) from c000088 i where i.CODNOTA = n.CODIGO "
        "and coalesce(i.PIS, 0) + coalesce(i.COFINS, 0) > 0) TOTAL "
        "from c000087 n where n.DATA_LANCAMENTO >= :INICIO and n.DATA_LANCAMENTO < :DEPOIS order by n.DATA_LANCAMENTO");
    compras.param(QStringLiteral("INICIO"), comeco(f.inicio));
    compras.param(QStringLiteral("DEPOIS"), depois(f.fim));
    Dataset credito = consultar(c, QStringLiteral("fscredito_icms"), compras);
    // Summed as Moeda and not as double, so many small amounts do not drift.
    core::Moeda credIcms, pisCompra, cofinsCompra;
    for (int i = 0; i < int(credito.linhas.size()); ++i) {
        credIcms += core::Moeda::deDouble(campo(credito, i, QStringLiteral("CREDITO_ICMS")));
        pisCompra += core::Moeda::deDouble(campo(credito, i, QStringLiteral("PIS")));
        cofinsCompra += core::Moeda::deDouble(campo(credito, i, QStringLiteral("COFINS")));
    }
    // only the five rates of the printers' totalisers; any other is left out
    std::map<int, core::Moeda> baldes{{7, {}}, {12, {}}, {17, {}}, {25, {}}, {27, {}}};
    {
        db::Consulta q(c, QStringLiteral("select ALIQUOTA01, BASE01, ALIQUOTA02, BASE02, ALIQUOTA03, BASE03, "
                                         "ALIQUOTA04, BASE04, ALIQUOTA05, BASE05 from sintegra_reg60 "
                                         "where DATA_EMISSAO >= :INICIO and DATA_EMISSAO < :DEPOIS "
                                         "order by DATA_EMISSAO, NRO_SERIE_EQP"));
        q.param(QStringLiteral("INICIO"), comeco(f.inicio)).param(QStringLiteral("DEPOIS"), depois(f.fim));
        // Each row holds five pairs of rate and base side by side, and any of them may carry any
        // rate, so every pair is matched by its value and not by its position.
        while (q.proxima())
            for (int k = 1; k <= 5; ++k) {
                const double a = q.real(QStringLiteral("ALIQUOTA0%1").arg(k));
                const auto b = baldes.find(static_cast<int>(a));
                // The cast above cuts decimals off, so a rate of 17,5 would land on 17; comparing
                // the key with the uncut value leaves it out, while 17,00 passes.
                if (b != baldes.end() && double(b->first) == a)
                    b->second += q.moeda(QStringLiteral("BASE0%1").arg(k));
            }
    }
    // Built by hand, as its rows come from the buckets and not from a statement.
    Dataset icms;
    icms.nome = QStringLiteral("fsicms");
    icms.campos = QStringList{QStringLiteral("ALIQUOTA"), QStringLiteral("TOTAL"), QStringLiteral("imposto")};
    core::Moeda impostos;
    for (const auto& [aliquota, total] : baldes) {
        // A rate without a positive base prints no line and adds no tax.
        if (total.dm <= 0)
            continue;
        // A base of 200,00 at 17 gives 200 × 17 / 100 = 34,00.
        const core::Moeda imposto = total * aliquota / 100;
        impostos += imposto;
        icms.linhas.push_back({aliquota, total.toDouble(), imposto.toDouble()});
    }
    // Sums over all rows without a group by, so exactly one row comes back even in a period
    // without sales; the reads of row 0 below depend on that, and the coalesce turns its nulls
    // into 0.
    Sql vendas;
    vendas.texto = QStringLiteral("select coalesce(sum(TOTAL), 0) TOTAL, coalesce(sum(CREDITO_ICMS), 0) CREDITO_ICMS, "
                                  "coalesce(sum(PIS), 0) PIS, coalesce(sum(COFINS), 0) COFINS from c000032 "
                                  "where MOVIMENTO = 2 and DATA >= :INICIO and DATA < :DEPOIS");
    vendas.param(QStringLiteral("INICIO"), comeco(f.inicio));
    vendas.param(QStringLiteral("DEPOIS"), depois(f.fim));
    Dataset impostoVendas = consultar(c, QStringLiteral("FSimposto_vendas"), vendas);
    // The first three values are the purchase side (ICMS credit, PIS, COFINS) and the next three
    // the sales side in the same order, the first of them being the tax worked out from the
    // buckets.
    r.linha.VALOR[0] = credIcms;
    r.linha.VALOR[1] = pisCompra;
    r.linha.VALOR[2] = cofinsCompra;
    r.linha.VALOR[3] = impostos;
    r.linha.VALOR[4] = core::Moeda::deDouble(campo(impostoVendas, 0, QStringLiteral("PIS")));
    r.linha.VALOR[5] = core::Moeda::deDouble(campo(impostoVendas, 0, QStringLiteral("COFINS")));
    r.datasets = {credito, icms, impostoVendas};
}

}  // namespace

// Taken from definicoes once, at the first call, and in the same order, so the position of an
// entry is the number to put in FiltrosProduto::relatorio. The reference stays valid for the life
// of the program.
const std::vector<TipoRelatorioProduto>& tiposRelatorioProduto() {
    static const std::vector<TipoRelatorioProduto> t = [] {
        std::vector<TipoRelatorioProduto> r;
        for (const Definicao& d : definicoes())
            r.push_back(d.tipo);
        return r;
    }();
    return t;
}

// Turns the type chosen in the filter into all the texts a product may hold for it, so one choice
// finds products saved by either screen.
QStringList tiposGravados(const QString& entrada) {
    // the simplified screen stores the short kinds, the full screen the item types
    if (entrada == QStringLiteral("VENDA"))
        return {QStringLiteral("VENDA"), QStringLiteral("00 - Mercadoria para Revenda")};
    if (entrada == QStringLiteral("CONSUMO"))
        return {QStringLiteral("CONSUMO"), QStringLiteral("07 - Material de Uso e Consumo")};
    // Listed with and without the accent, since the comparison in capitals made by filtrosProdutos
    // does not make "Materia" equal to "Matéria".
    if (entrada == QStringLiteral("MATÉRIA-PRIMA"))
        return {QStringLiteral("MATÉRIA-PRIMA"), QStringLiteral("Materia-Prima"), QStringLiteral("01 - Materia-Prima"),
                QStringLiteral("01 - Matéria-Prima")};
    if (entrada == QStringLiteral("IMOBILIZADO"))
        return {QStringLiteral("IMOBILIZADO"), QStringLiteral("08 - Ativo Imobilizado")};
    // Anything else is searched as typed, so a full item type chosen directly matches itself.
    return {entrada};
}

std::pair<double, double> aliquotasPisCofins(db::Conexao& Conexao) {
    // the store the emitting company is (the one being reported); the first store when none matches
    db::Consulta q(Conexao, QStringLiteral(
        "select first 1 l.PIS, l.COFINS from c000004 l order by case when l.CNPJ = "
        "(select first 1 e.CNPJ from c999999 e order by e.CODIGO) then 0 else 1 end, l.CODIGO"));
    // Without any store both rates are 0, and the taxes worked out from them come to 0 as well.
    if (!q.proxima())
        return {0, 0};
    // PIS first and COFINS second, both in percent as montarRelatorioProduto divides them by 100.
    return {q.real(QStringLiteral("PIS")), q.real(QStringLiteral("COFINS"))};
}

// The cash discount in percent from the first settings row; 0 without a row, which leaves prices
// as they are.
double descontoAvista(db::Conexao& Conexao) {
    db::Consulta q(Conexao, QStringLiteral("select first 1 DESCONTO_AVISTA from c000001"));
    return q.proxima() ? q.real(QStringLiteral("DESCONTO_AVISTA")) : 0;
}

// The date held in row 000099 of c000045, or today's when the row is missing or its date is null.
// The null test is separate so that callers never get an invalid date from an empty column.
QDate dataCaixaGeral(db::Conexao& Conexao) {
    db::Consulta q(Conexao, QStringLiteral("select DATA from c000045 where CODIGO = '000099'"));
    if (q.proxima() && !q.ehNulo(QStringLiteral("DATA")))
        return q.data(QStringLiteral("DATA"));
    return QDate::currentDate();
}

// Works in two steps: the template name, log text and heading lines that all reports share, then a
// switch that runs the statements of the chosen one. It only reads from the database;
// gerarRelatorioProduto writes the heading row, builds the document and logs it.
RelatorioProduto montarRelatorioProduto(db::Conexao& c, const FiltrosProduto& f) {
    // Checked before the number is used as an index into the definitions.
    if (f.relatorio < 0 || f.relatorio >= int(definicoes().size()))
        throw core::Erro(QStringLiteral("Relatório desconhecido."));
    const Definicao& d = definicoes()[size_t(f.relatorio)];
    RelatorioProduto r;
    // For the second report this gives "rel\f000026.fr3". Several reports share a template, so the
    // heading in L[0] is what tells them apart on paper.
    r.modelo = QStringLiteral("rel\\") + d.tipo.modelo + QStringLiteral(".fr3");
    r.log = QStringLiteral("Abriu Relatorio Produtos - ") + core::semAcentos(d.tipo.nome);
    // A reference into the result, so each line set below is already part of `r`.
    auto& L = r.linha.LINHA;
    L[0] = d.tipo.titulo;
    // The heading lines have fixed places and some are shared: product and group both use L[2],
    // brand and CST both use L[5]. The later assignment stays, and a case below may in turn put
    // the period in L[2].
    if (!todos(f.produto))
        L[2] = QStringLiteral("PRODUTO: ") + f.produto;
    if (!todos(f.grupo))
        L[2] = QStringLiteral("GRUPO: ") + f.grupo;
    if (!todos(f.subgrupo))
        L[3] = QStringLiteral("SUBGRUPO: ") + f.subgrupo;
    if (!todos(f.fornecedor))
        L[4] = QStringLiteral("FORNECEDOR: ") + f.fornecedor + QStringLiteral("   ");
    if (!todos(f.marca))
        L[5] = QStringLiteral("MARCA: ") + f.marca + QStringLiteral("   ");
    if (!todos(f.cst))
        L[5] = QStringLiteral("CST: ") + f.cst + QStringLiteral("   ");
    // Used by the reports that follow the order the user chose; those printed in blocks by
    // supplier, brand or rate fix their own.
    const QString o = ordem(f);
    // Cost is the default: only the exact text PREÇO DE VENDA values the stock at the selling
    // price.
    const bool custo = f.inventario != QStringLiteral("PREÇO DE VENDA");
    switch (f.relatorio) {
    // The two inventories differ only in the stock they value: 1 takes the present balance, 26 the
    // balance as of the end date, which is why only 26 prints a period.
    case 1:
    case 26: {
        Dataset ds = produtos(c, f, d.filtros, {}, o, f.relatorio == 26);
        // The rule reads `ds` while precoTotal is adding to it, which works because the cost and
        // price columns are there from the start.
        precoTotal(ds, [&](int i) { return campo(ds, i, custo ? QStringLiteral("PRECOCUSTO") : QStringLiteral("PRECOVENDA")); });
        if (f.relatorio == 26)
            L[1] = periodo(f);
        r.datasets = {ds};
        break;
    }
    case 2: {
        // The filters and the chosen order apply to this list alone; the two statements below take
        // no account of them.
        Dataset ds = produtos(c, f, d.filtros, QStringLiteral(" and prod.USA_GRADE = 1"), o);
        // the grid rows of the listed products, under each product in the template
        db::Consulta q(c, QStringLiteral("select g.CODIGO, g.CODPRODUTO, g.NUMERACAO, g.COR, g.CODBARRA, g.ESTOQUE "
                                         "from c000021 g join c000025 prod on prod.CODIGO = g.CODPRODUTO "
                                         "where prod.USA_GRADE = 1 order by g.CODPRODUTO, g.NUMERACAO, g.COR"));
        // every group with its subgroups and each subgroup's size numbering
        db::Consulta grupos(c, QStringLiteral(
            "select gr.CODIGO CODGRUPO, gr.GRUPO, sub.CODIGO CODSUBGRUPO, sub.SUBGRUPO, num.NUMERACAO, num.ORDEM "
            "from c000017 gr left join c000018 sub on sub.CODGRUPO = gr.CODIGO "
            "left join c000020 num on num.CODSUBGRUPO = sub.CODIGO "
            "order by gr.CODIGO, sub.SUBGRUPO, sub.CODIGO, num.ORDEM, num.NUMERACAO"));
        // Three datasets: the products, their grid rows tied by CODPRODUTO, and the groups with
        // subgroups and numbering. Left joins in the last one keep a group without subgroups and a
        // subgroup without numbering.
        r.datasets = {ds, core::datasetDeConsulta(QStringLiteral("fsproduto_grade"), q),
                      core::datasetDeConsulta(QStringLiteral("fsgrupo"), grupos)};
        break;
    }
    case 3: {
        Dataset ds = produtos(c, f, d.filtros, {}, o);
        QString sit;
        if (f.estoque == QStringLiteral("COM ESTOQUE"))
            sit = QStringLiteral(" where SITUACAO = 1");
        else if (!todos(f.estoque))
            sit = QStringLiteral(" where SITUACAO = 2");
        db::Consulta q(c, QStringLiteral("select CODIGO, CODPRODUTO, SERIAL, SITUACAO, CLIENTE, DATACOMPRA, DATAVENDA "
                                         "from c000022") + sit + QStringLiteral(" order by SERIAL"));
        r.datasets = {ds, core::datasetDeConsulta(QStringLiteral("fsproduto_serial"), q)};
        break;
    }
    // One list for the stock report and the price report; the template decides which columns are
    // printed.
    case 4:
    case 13:
        r.datasets = produtosPorSubgrupo(c, f, d.filtros);
        break;
    case 5:
    case 14:
    case 19: {
        // Sorted by supplier code first, so the products of one supplier stand together; those
        // three reports ignore the chosen order.
        Dataset ds = produtos(c, f, d.filtros, {}, QStringLiteral("prod.CODFORNECEDOR, prod.PRODUTO"));
        if (f.relatorio == 19) {
            // Sales of the period by product, read with one grouped statement instead of one query
            // for each listed product.
            std::map<QString, double> vendidos;
            db::Consulta q(c, QStringLiteral("select CODPRODUTO, sum(QTDE) VENDAS from c000032 where MOVIMENTO = 2 "
                                             "and DATA >= :INICIO and DATA < :DEPOIS group by CODPRODUTO"));
            q.param(QStringLiteral("INICIO"), comeco(f.inicio)).param(QStringLiteral("DEPOIS"), depois(f.fim));
            while (q.proxima())
                vendidos[q.texto(QStringLiteral("CODPRODUTO"))] = q.real(QStringLiteral("VENDAS"));
            const int cod = ds.indice(QStringLiteral("CODIGO"));
            // A product that did not sell has no entry in the map and gets 0 instead of a null.
            // This column must be added before "sugestao", which reads it.
            acrescentar(ds, QStringLiteral("vendas"), [&](int i) {
                const auto v = vendidos.find(ds.linhas[size_t(i)].value(cod).toString());
                return v == vendidos.end() ? 0.0 : v->second;
            });
            // With 12 sold and 5 in stock the suggestion is 7; with 20 in stock it is -8, and the
            // negative figure is kept.
            acrescentar(ds, QStringLiteral("sugestao"), [&](int i) {
                return campo(ds, i, QStringLiteral("vendas")) - campo(ds, i, QStringLiteral("ESTOQUE_ATUAL"));
            });
            // For this report the period takes the place of the group or product text, and the
            // next line that of the subgroup.
            L[2] = periodo(f);
            L[3] = QStringLiteral("REFERENTE AS VENDAS DOS ULTIMOS ") + QString::number(f.inicio.daysTo(f.fim))
                   + QStringLiteral(" DIAS");
        }
        r.datasets = {ds};
        break;
    }
    case 6:
    case 15:
        // Sorted by brand code first, so that each brand's products stand together, then by name.
        r.datasets = {produtos(c, f, d.filtros, {}, QStringLiteral("prod.CODMARCA, prod.PRODUTO"))};
        break;
    case 7: {
        // A minimum of 0 or null means none was set, and such products are left out. The rest
        // appear only while the stock is below the minimum; one exactly at it is not listed.
        Dataset ds = produtos(c, f, d.filtros,
                              QStringLiteral(" and prod.ESTOQUEMINIMO > 0 and prod.ESTOQUEMINIMO > estq.ESTOQUE_ATUAL"), o);
        // A minimum of 10 with 4 in stock gives 6. The condition above keeps this figure above
        // zero.
        acrescentar(ds, QStringLiteral("REPOSICAO"), [&](int i) {
            return campo(ds, i, QStringLiteral("ESTOQUEMINIMO")) - campo(ds, i, QStringLiteral("ESTOQUE_ATUAL"));
        });
        r.datasets = {ds};
        break;
    }
    case 8:
        // Only products marked for the scale, on top of the usual filters.
        r.datasets = {produtos(c, f, d.filtros, QStringLiteral(" and prod.USA_BALANCA = 1"), o)};
        break;
    case 9:
    case 18: {
        // Both reports cover the period; 18 narrows the movements to kind 1, the purchases.
        r.datasets = {movimentos(c, f, d.filtros, f.relatorio == 18 ? QStringLiteral(" and m.MOVIMENTO = 1") : QString())};
        if (f.relatorio == 18)
            L[1] = periodo(f);
        break;
    }
    case 10: {
        // Sorted by rate first, so that products taxed alike stand together with their totals.
        Dataset ds = produtos(c, f, d.filtros, {}, QStringLiteral("prod.ALIQUOTA, prod.PRODUTO"));
        // Here the cost is CUSTO_INVENTARIO, whereas the two inventories above value the stock at
        // PRECOCUSTO.
        precoTotal(ds, [&](int i) {
            return campo(ds, i, custo ? QStringLiteral("CUSTO_INVENTARIO") : QStringLiteral("PRECOVENDA"));
        });
        r.datasets = {ds};
        break;
    }
    case 12: {
        Dataset ds = produtos(c, f, d.filtros, {}, o);
        const int pv = ds.indice(QStringLiteral("PRECOVENDA"));
        // The selling price less the discount percentage given in the filters: 200,00 with 5
        // becomes 200 - 10 = 190,00. With a discount of 0 it equals PRECOVENDA.
        acrescentar(ds, QStringLiteral("PRECO"), [&](int i) {
            const core::Moeda v = core::Moeda::deDouble(ds.linhas[size_t(i)].value(pv).toDouble());
            return (v - v * f.descontoAvista / 100).toDouble();
        });
        r.datasets = {ds};
        break;
    }
    case 16:
        // The only report whose definition includes the single-product filter, so labels can be
        // made for just one product.
        r.datasets = {produtos(c, f, d.filtros, {}, o)};
        // the rate panel is never shown, so its discount stays 0
        L[1] = QStringLiteral("Taxa de Juros 0,00% a.m.");
        break;
    case 17: {
        // no product filter applies: every product re-marked in the period
        Sql s;
        // The order column is safe to append as text because ordem returns only fixed names; the
        // dates go in as parameters. A product never re-marked has a null date and does not pass
        // the comparison.
        s.texto = QStringLiteral(
            "select prod.CODIGO, prod.CODBARRA, prod.PRODUTO, prod.UNIDADE, prod.PRECOCUSTO, prod.PRECOVENDA, "
            "prod.PRECOVENDA_ANTERIOR, prod.DATA_REMARCACAO_VENDA, prod.CST, prod.ALIQUOTA, estq.ESTOQUE_ATUAL "
            "from c000025 prod join c000100 estq on estq.CODPRODUTO = prod.CODIGO "
            "where prod.DATA_REMARCACAO_VENDA >= :R_INICIO and prod.DATA_REMARCACAO_VENDA < :R_DEPOIS order by ") + o;
        s.param(QStringLiteral("R_INICIO"), comeco(f.inicio));
        s.param(QStringLiteral("R_DEPOIS"), depois(f.fim));
        r.datasets = {consultar(c, QStringLiteral("fsproduto"), s)};
        L[1] = periodo(f);
        break;
    }
    case 20: {
        Sql s;
        // INICIO splits the movements in two sums: with +20 before it and +5 and -2 inside the
        // period, SALDO_ANTERIOR is 20 and MOVIMENTO 3. The coalesce gives 0 where there are none,
        // and a product registered after the end date is not listed.
        s.texto = QStringLiteral(
            "select prod.CODIGO, prod.PRODUTO, prod.UNIDADE, estq.ESTOQUE_INICIAL, "
            "coalesce((select sum(m.MOVIMENTO_ESTOQUE) from c000032 m where m.CODPRODUTO = prod.CODIGO "
            "and m.DATA < :INICIO), 0) SALDO_ANTERIOR, "
            "coalesce((select sum(m.MOVIMENTO_ESTOQUE) from c000032 m where m.CODPRODUTO = prod.CODIGO "
            "and m.DATA >= :INICIO and m.DATA < :DEPOIS), 0) MOVIMENTO "
            "from c000025 prod join c000100 estq on estq.CODPRODUTO = prod.CODIGO "
            "where prod.DATA_CADASTRO < :DEPOIS");
        // One binding by name serves every place where the parameter appears in the text.
        s.param(QStringLiteral("INICIO"), comeco(f.inicio));
        s.param(QStringLiteral("DEPOIS"), depois(f.fim));
        filtrosProdutos(s, f, d.filtros, QStringLiteral("estq.ESTOQUE_ATUAL"));
        s.texto += QStringLiteral(" order by prod.PRODUTO");
        r.datasets = {consultar(c, QStringLiteral("fsposicao"), s)};
        L[1] = periodo(f);
        break;
    }
    case 24:
        // Fills the datasets and also the six values of the heading row, so nothing but the period
        // is left to set here.
        resumoFiscal(c, f, r);
        L[1] = periodo(f);
        break;
    case 27: {
        // VALIDADE is a text column holding a number of days; the digits test precedes the cast,
        // which would fail on a text such as "30 dias". Each movement that adds stock gives a row,
        // whatever its date, as this report has no period.
        db::Consulta q(c, QStringLiteral(
            "select prod.CODIGO, prod.PRODUTO, prod.VALIDADE, m.DATA DATA_ENTRADA "
            "from c000032 m join c000025 prod on prod.CODIGO = m.CODPRODUTO "
            "where m.MOVIMENTO_ESTOQUE > 0 and prod.VALIDADE similar to '[0-9]+' "
            "and cast(prod.VALIDADE as integer) > 0 order by prod.PRODUTO, m.DATA"));
        Dataset ds = core::datasetDeConsulta(QStringLiteral("fsvalidade"), q);
        const int ent = ds.indice(QStringLiteral("DATA_ENTRADA")), val = ds.indice(QStringLiteral("VALIDADE"));
        // The date of entry plus the days of validity: an entry on 10/03 with 30 days expires on
        // 09/04.
        acrescentar(ds, QStringLiteral("DATA_VALIDADE"), [&](int i) {
            const auto& l = ds.linhas[size_t(i)];
            return QVariant(l.value(ent).toDateTime().date().addDays(l.value(val).toString().toInt()));
        });
        r.datasets = {ds};
        break;
    }
    case 21:
    case 22: {
        // The two reports differ only in this flag of the product: N without PIS/COFINS, S with
        // it.
        const QString piscofins = f.relatorio == 21 ? QStringLiteral("N") : QStringLiteral("S");
        // Grouped by unit price as well, because the tax is worked out from quantity × price: 10
        // units at 2,00 and 5 at 3,00 must stay two rows, or the base could not be rebuilt.
        Sql entradas;
        entradas.texto = QStringLiteral(
            "select m.MOVIMENTO, p.CODIGO, p.PRODUTO, p.CODSUBGRUPO, sub.SUBGRUPO, m.UNITARIO, sum(m.QTDE) QTDE "
            "from c000032 m join c000025 p on p.CODIGO = m.CODPRODUTO "
            "left join c000018 sub on sub.CODIGO = p.CODSUBGRUPO "
            "where m.MOVIMENTO = 1 and m.DATA >= :INICIO and m.DATA < :DEPOIS and p.PISCOFINS = :PISCOFINS");
        // Sales add up the amounts themselves, net of discount: 100,00 with 10,00 off counts
        // 90,00. So no grouping by price is needed.
        Sql saidas;
        saidas.texto = QStringLiteral(
            "select m.MOVIMENTO, p.CODIGO, p.PRODUTO, p.CODSUBGRUPO, sub.SUBGRUPO, "
            "sum(coalesce(m.TOTAL, 0) - coalesce(m.DESCONTO, 0)) TOTAL, sum(m.DESCONTO) DESCONTO, sum(m.QTDE) QTDE "
            "from c000032 m join c000025 p on p.CODIGO = m.CODPRODUTO "
            "left join c000018 sub on sub.CODIGO = p.CODSUBGRUPO "
            "where m.MOVIMENTO = 2 and m.DATA >= :INICIO and m.DATA < :DEPOIS and p.PISCOFINS = :PISCOFINS");
        // Both statements take the same period, flag and filters. These must be added before the
        // group by below, as they still belong to the where clause. The stock expression is a mere
        // "0", because the definition has no S filter to use it.
        for (Sql* s : {&entradas, &saidas}) {
            s->param(QStringLiteral("INICIO"), comeco(f.inicio));
            s->param(QStringLiteral("DEPOIS"), depois(f.fim));
            s->param(QStringLiteral("PISCOFINS"), piscofins);
            filtrosProdutos(*s, f, d.filtros, QStringLiteral("0"), QStringLiteral("p."));
        }
        entradas.texto += QStringLiteral(" group by m.MOVIMENTO, sub.SUBGRUPO, p.PRODUTO, p.CODIGO, p.CODSUBGRUPO, "
                                         "m.UNITARIO order by m.MOVIMENTO, sub.SUBGRUPO, p.PRODUTO");
        saidas.texto += QStringLiteral(" group by m.MOVIMENTO, sub.SUBGRUPO, p.PRODUTO, p.CODIGO, p.CODSUBGRUPO "
                                       "order by m.MOVIMENTO, sub.SUBGRUPO, p.PRODUTO");
        Dataset e = consultar(c, QStringLiteral("fspis_entrada"), entradas);
        Dataset sa = consultar(c, QStringLiteral("fspis_saida"), saidas);
        // The base is made fixed point before the percentage is applied: 1000,00 at 1,65 gives
        // 16,50.
        const auto imposto = [](double base, double aliquota) {
            return (core::Moeda::deDouble(base) * aliquota / 100).toDouble();
        };
        // The rates come from the filters, so the caller has to fill them in beforehand; with 0
        // the columns are all 0.
        acrescentar(e, QStringLiteral("pis"), [&](int i) {
            return imposto(campo(e, i, QStringLiteral("QTDE")) * campo(e, i, QStringLiteral("UNITARIO")), f.pis);
        });
        acrescentar(e, QStringLiteral("cofins"), [&](int i) {
            return imposto(campo(e, i, QStringLiteral("QTDE")) * campo(e, i, QStringLiteral("UNITARIO")), f.cofins);
        });
        // TOTAL already has the discount taken off, so it is the base as it stands.
        acrescentar(sa, QStringLiteral("pis"), [&](int i) { return imposto(campo(sa, i, QStringLiteral("TOTAL")), f.pis); });
        acrescentar(sa, QStringLiteral("cofins"),
                    [&](int i) { return imposto(campo(sa, i, QStringLiteral("TOTAL")), f.cofins); });
        r.datasets = {e, sa};
        L[2] = periodo(f);
        break;
    }
    case 23: {
        Sql s;
        // A product needs both a purchase item and a price change within the period to appear. The
        // joins pair every purchase with every price row, and the grouping folds them into one
        // line; each max is taken on its own, so the values may come from different rows.
        s.texto = QStringLiteral(
            "select prod.CODIGO, prod.PRODUTO, prod.UNIDADE, prod.PRECOCUSTO, prod.PRECOVENDA, "
            "max(pr.LUCRO) LUCRO, max(pr.PRECO_VENDA) SUGERIDO, max(i.UNITARIO) ULTIMA_COMPRA, max(i.DATA) DATA_COMPRA "
            "from c000025 prod join c000100 estq on estq.CODPRODUTO = prod.CODIGO "
            "join c000026 pr on pr.CODPRODUTO = prod.CODIGO "
            "join c000088 i on i.CODPRODUTO = prod.CODIGO "
            "where i.DATA >= :INICIO and i.DATA < :DEPOIS "
            "and pr.DATA_ALTERACAO >= :INICIO and pr.DATA_ALTERACAO < :DEPOIS");
        s.param(QStringLiteral("INICIO"), comeco(f.inicio));
        s.param(QStringLiteral("DEPOIS"), depois(f.fim));
        filtrosProdutos(s, f, d.filtros, QStringLiteral("estq.ESTOQUE_ATUAL"));
        // The order column is repeated in the group by because a grouped statement can sort only
        // by grouped columns, and CODBARRA is not among those selected.
        s.texto += QStringLiteral(" group by prod.CODIGO, prod.PRODUTO, prod.UNIDADE, prod.PRECOCUSTO, prod.PRECOVENDA, ")
                   + o + QStringLiteral(" order by ") + o;
        r.datasets = {consultar(c, QStringLiteral("fs_produto_preco"), s)};
        L[2] = periodo(f);
        break;
    }
    // The entries of all dates are read, as the statement has no period and no product filter.
    case 25: {
        // purchases in, invoices out, per product in the order they were entered
        db::Consulta q(c, QStringLiteral(
            "select p.CODIGO, p.PRODUTO, p.UNIDADE, n.DATA_LANCAMENTO, 'E' ES, n.NUMERO DOCUMENTO, i.CFOP, i.QTDE, "
            "i.TOTAL from c000088 i join c000087 n on n.CODIGO = i.CODNOTA join c000025 p on p.CODIGO = i.CODPRODUTO "
            "union all "
            "select p.CODIGO, p.PRODUTO, p.UNIDADE, s.DATA, 'S', s.NUMERO, si.CFOP, si.QTDE, si.TOTAL "
            "from c000062 si join c000061 s on s.CODIGO = si.CODNOTA join c000025 p on p.CODIGO = si.CODPRODUTO "
            "order by 2, 4"));
        // The rows sort by position, product name and then date, since the two halves of the union
        // name their date columns differently; E and S tell entries from exits.
        r.datasets = {core::datasetDeConsulta(QStringLiteral("fsproducao"), q)};
        break;
    }
    // The plain product list in the chosen order; 11 differs only in printing the period, which
    // does not restrict its rows.
    default:  // 0, 11
        r.datasets = {produtos(c, f, d.filtros, {}, o)};
        if (f.relatorio == 11)
            L[1] = periodo(f);
        break;
    }
    return r;
}

// Three connections with separate roles: `Conexao` supplies the report's data and the issuer,
// `ConexaoLocal` holds the heading row, and `conn` receives the log entry.
platform::Documento gerarRelatorioProduto(db::Conexao& Conexao, db::Conexao& ConexaoLocal, db::Conexao& conn, int idUC,
                                          const FiltrosProduto& filtros) {
    RelatorioProduto r = montarRelatorioProduto(Conexao, filtros);
    // Must come before datasetRelatorio below, which reads the heading row back from the same
    // connection.
    core::gravarLinhaRelatorio(ConexaoLocal, r.linha);
    platform::Dados dados;
    // Moves the datasets away, so `r.datasets` must not be read after this loop; the template name
    // and the log text are still intact.
    for (auto& ds : r.datasets)
        dados.definir(std::move(ds));
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    // A missing template is asked to be an error, so no document is built without its layout.
    const platform::Modelo modelo = platform::abrirModelo(r.modelo, platform::SemModelo::Erro);
    platform::Documento doc = platform::montar(modelo, dados);
    // Logged only once the document exists; an exception in any step before leaves no entry.
    core::logUC(conn, idUC, r.log, 0);
    return doc;
}

}  // namespace produtos
