// The purchase reports: statements, header lines and templates.
#include "compras/relatorios_compra.h"

#include "caixa/relatorios_caixa.h"
#include "core/datas.h"

#include <QHash>
#include <QSet>
#include <QTime>

namespace compras {

namespace {

// Indexed by Relatorio, so the order follows the enum and not the file numbers: Produtos takes
// `_5` and Entrada `_4`.
const QString kModelos[] = {QStringLiteral("rel\\f000088.fr3"), QStringLiteral("rel\\f000088_3.fr3"),
                            QStringLiteral("rel\\f000088_5.fr3"), QStringLiteral("rel\\f000088_4.fr3")};
// The only column names that reach an "order by"; their positions match the titles in
// ordensRelatorioCompra.
const char* const kColunasOrdem[] = {"data_lancamento", "numero", "cfop"};

// The values are positions in both kModelos and the titles of relatoriosCompra, so a new report
// must be added at the same place in all three.
enum Relatorio { Notas = 0, NotasItens = 1, Produtos = 2, Entrada = 3 };

// Checks the number before it indexes kModelos or picks a case; an unknown one throws instead of
// printing another report.
int relatorioValido(int r) {
    if (r < Notas || r > Entrada)
        throw platform::ErroRelatorio(QStringLiteral("Relatório inexistente: %1").arg(r));
    return r;
}

// Unlike an unknown report, an unknown order is no error: it falls back to the entry date.
const char* colunaOrdem(int ordem) { return kColunasOrdem[ordem >= 0 && ordem <= 2 ? ordem : 0]; }

QString texto(const QDate& d) { return core::textoDataCampo(d); }

// The period's two ends as parameters. The end is the last instant of its
// day, so a row entered on that day with a time of day is still in it.
void periodo(db::Consulta& q, const PedidoRelatorioCompra& p) {
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(p.fim, QTime(23, 59, 59, 999)));
}

// A name read by code, once per code.
class Nomes {
public:
    // The statement must take the code as `:c` and return the name in its first column. The
    // connection is held by reference and must outlive this object.
    Nomes(db::Conexao& c, const QString& sql) : conexao_(c), sql_(sql) {}
    QString operator()(const QVariant& codigo) {
        const QString c = codigo.toString();
        // A row without a code gets an empty name and costs no query.
        if (c.isEmpty())
            return {};
        const auto it = lidos_.constFind(c);
        if (it != lidos_.constEnd())
            return *it;
        db::Consulta q(conexao_, sql_);
        q.param(QStringLiteral("c"), c);
        // A code with no row gives an empty name that is remembered as well, so it is not queried
        // again on every line.
        const QString nome = q.proxima() ? q.valor(0).toString() : QString();
        lidos_.insert(c, nome);
        return nome;
    }

private:
    db::Conexao& conexao_;
    QString sql_;
    QHash<QString, QString> lidos_;
};

// The joined statement returns the header's and the item's columns of the
// same name (CODIGO, CFOP, FRETE ...): the item's gets "_1", so a template can
// print either.
void nomesUnicos(platform::Dataset& d) {
    // Works from left to right, so the first table of the select keeps the plain name: CODIGO,
    // CFOP, CODIGO becomes CODIGO, CFOP, CODIGO_1. All names end in upper case, which also makes
    // the comparison ignore case.
    QSet<QString> vistos;
    for (QString& campo : d.campos) {
        const QString base = campo.toUpper();
        QString nome = base;
        // Each candidate is tested again, so a column already called CODIGO_1 pushes the next
        // duplicate to CODIGO_2.
        for (int n = 1; vistos.contains(nome); ++n)
            nome = base + QLatin1Char('_') + QString::number(n);
        vistos.insert(nome);
        campo = nome;
    }
}

// The supplier's and the store's names (and the sender's, for the notes).
void nomesDaNota(db::Conexao& Conexao, platform::Dataset& d, bool remetente) {
    Nomes fornecedor(Conexao, QStringLiteral("select NOME from c000009 where CODIGO = :c"));
    Nomes empresa(Conexao, QStringLiteral("select FILIAL from c000004 where CODIGO = :c"));
    const int iForn = d.indice(QStringLiteral("CODFORNECEDOR"));
    const int iEmp = d.indice(QStringLiteral("CODEMPRESA"));
    const int iRem = d.indice(QStringLiteral("CODREMETENTE"));
    // The names added here and the values appended to each row must keep the same order, supplier,
    // store, sender, because a value is tied to its column by position alone.
    d.campos << QStringLiteral("FORNECEDOR") << QStringLiteral("EMPRESA");
    if (remetente)
        d.campos << QStringLiteral("REMETENTE");
    for (auto& linha : d.linhas) {
        const QVariant codForn = linha[iForn], codEmp = linha[iEmp];
        linha.append(fornecedor(codForn));
        linha.append(empresa(codEmp));
        // The sender is looked up among the suppliers through the same cache, so a sender who is
        // also a supplier already read costs no new query. The sender's index is used only under
        // this flag.
        if (remetente)
            linha.append(fornecedor(linha[iRem]));
    }
}

}  // namespace

QStringList relatoriosCompra() {
    return {QStringLiteral("RELAÇÃO DE NOTAS FISCAIS"), QStringLiteral("RELAÇÃO DE NOTAS FISCAIS COM ITENS"),
            QStringLiteral("RELAÇÃO DE COMPRA DE PRODUTOS"), QStringLiteral("REGISTRO DE ENTRADA")};
}

QStringList ordensRelatorioCompra() { return {QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("CFOP")}; }

// Runs from the first day of the previous month to the end of the current one: 15 March 2024 gives
// 1 February to 31 March. On 31 March addMonths lands on the last day of February, still the right
// month, and the day is replaced by 1 anyway.
std::pair<QDate, QDate> periodoInicialRelatorioCompra(const QDate& hoje) {
    const QDate antes = hoje.addMonths(-1);
    return {QDate(antes.year(), antes.month(), 1), core::UltimoDiaMes(QDateTime(hoje, QTime(0, 0))).date()};
}

QString modeloRelatorioCompra(int relatorio) { return kModelos[relatorioValido(relatorio)]; }

// Takes the header by value and returns the changed copy; whatever it holds besides these seven
// lines passes through unchanged.
core::LinhaRelatorio linhaRelatorioCompra(core::LinhaRelatorio l, const PedidoRelatorioCompra& p) {
    // Clears all seven first, so a line this report does not set prints blank instead of keeping
    // the text that was read.
    for (int i = 0; i < 7; ++i)
        l.LINHA[size_t(i)].clear();
    l.LINHA[5] = QStringLiteral("CFOP: ") + p.cfop;
    l.LINHA[6] = QStringLiteral("PERIODO: ") + texto(p.inicio) + QStringLiteral(" A ") + texto(p.fim);
    switch (relatorioValido(p.relatorio)) {
    case Notas: l.LINHA[0] = QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA"); break;
    case NotasItens: l.LINHA[0] = QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE COMPRA"); break;
    case Produtos:
        l.LINHA[0] = QStringLiteral("RELAÇÃO DE COMPRAS DE PRODUTOS");
        l.LINHA[1] = QStringLiteral("Período: ") + texto(p.inicio) + QStringLiteral(" a ") + texto(p.fim);
        break;
    case Entrada: l.LINHA[0] = texto(p.inicio) + QStringLiteral(" a ") + texto(p.fim); break;
    }
    return l;
}

// Only the entry register reads through `econexao2`; the other reports and the name lookups use
// `Conexao`.
platform::Dataset datasetRelatorioCompra(db::Conexao& Conexao, db::Conexao& econexao2,
                                         const PedidoRelatorioCompra& p) {
    const QString cfop = p.cfop.trimmed();
    // the typed CFOP goes in as a parameter, never into the statement's text
    auto filtro = [&cfop](const QString& tabela) {
        // The prefix is needed where two joined tables both have a CFOP, as a bare name would be
        // ambiguous there. The parameter exists only when this clause does, so each bind below
        // repeats the same emptiness test.
        return cfop.isEmpty() ? QString() : QStringLiteral(" and ") + tabela + QStringLiteral("cfop = :cfop");
    };
    // This text is joined into the statement, which works because colunaOrdem returns nothing but
    // the fixed names.
    const QString ordem = QString::fromLatin1(colunaOrdem(p.ordem));
    switch (relatorioValido(p.relatorio)) {
    case Notas: {
        db::Consulta q(Conexao, QStringLiteral("select * from c000087 where data_lancamento BETWEEN :datai and :dataf ") +
                                    filtro(QString()) + QStringLiteral(" order by ") + ordem);
        periodo(q, p);
        if (!cfop.isEmpty())
            q.param(QStringLiteral("cfop"), cfop);
        platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fsnota"), q);
        nomesDaNota(Conexao, d, true);
        return d;
    }
    case NotasItens: {
        // The header's CFOP filters as in the notes' report, and the items of a
        // note stay together under the chosen order.
        db::Consulta q(Conexao,
                       QStringLiteral("select * from c000087 C, c000088 D where c.codigo = d.codnota and "
                                      "c.data_lancamento BETWEEN :datai and :dataf ") +
                           filtro(QStringLiteral("c.")) + QStringLiteral(" order by c.") + ordem +
                           QStringLiteral(", c.codigo, d.item, d.codigo"));
        periodo(q, p);
        if (!cfop.isEmpty())
            q.param(QStringLiteral("cfop"), cfop);
        platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fsnota_item"), q);
        // Must come before nomesDaNota, which finds its columns by name: by then the plain
        // CODFORNECEDOR is the header's, and the item's is CODFORNECEDOR_1.
        nomesUnicos(d);
        nomesDaNota(Conexao, d, false);
        // the item row does not always carry the product's name: the template
        // prints the registration's
        Nomes produto(Conexao, QStringLiteral("select PRODUTO from c000025 where CODIGO = :c"));
        const int iProd = d.indice(QStringLiteral("CODPRODUTO"));
        d.campos << QStringLiteral("NOMEPRODUTO");
        for (auto& linha : d.linhas)
            linha.append(produto(linha[iProd]));
        return d;
    }
    case Produtos: {
        // One row per product, with the highest unit price and not the average: 5 at 10.00 and 3
        // at 12.00 print a quantity of 8, a price of 12.00 and a total of 86.00. An item whose
        // product is not registered drops out of the join. The chosen order and the CFOP play no
        // part here.
        db::Consulta q(Conexao, QStringLiteral("select sum(c000088.qtde) QTDE, c000088.codproduto, c000025.produto, "
                                               "max(c000088.unitario) as preco, sum(c000088.total) as total "
                                               "from c000088, c000025 "
                                               "where c000088.codproduto = c000025.codigo "
                                               "and data between :datai and :dataf "
                                               "group by c000088.codproduto, c000025.produto "
                                               "order by c000025.produto"));
        periodo(q, p);
        return core::datasetDeConsulta(QStringLiteral("fscompra_produto"), q);
    }
    // The other cases return on their own; this one leaves the switch for the statement below it.
    case Entrada:
        break;
    }
    // Items of a note are summed by ICMS rate, CST and CFOP: two items of 100 and 50 that share
    // all three make one row of 150, while one at another rate gets its own. The inner join also
    // leaves out a note whose supplier has no row.
    db::Consulta q(econexao2, QStringLiteral("select sum(c000088.TOTAL) VALOR_TOTAL, sum(c000088.ICMS_BASE) BASE_CALCULO, "
                                             "sum(c000088.ICMS_VALOR) IMPOSTO, c000088.icms_aliquota, c000088.cst, "
                                             "c000088.cfop, c000087.numero, c000087.data_lancamento, "
                                             "c000087.especie, c000087.serie, c000009.uf "
                                             "from c000087, c000088, c000009 "
                                             "where c000088.codnota = c000087.codigo "
                                             "and c000087.codfornecedor = c000009.codigo "
                                             "and C000087.data_lancamento between :datai and :dataf "
                                             "group by c000088.icms_aliquota, c000088.cst, c000088.cfop, "
                                             "c000087.numero, c000087.data_lancamento, c000087.especie, "
                                             "c000087.serie, c000009.uf "
                                             "order by c000087.numero"));
    periodo(q, p);
    return core::datasetDeConsulta(QStringLiteral("fxentrada"), q);
}

platform::Documento gerarRelatorioCompra(db::Conexao& Conexao, db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                         const PedidoRelatorioCompra& p) {
    // Taken first so that an invalid report number throws before any query runs.
    const QString modelo = modeloRelatorioCompra(p.relatorio);
    std::vector<platform::Dataset> proprios;
    proprios.push_back(datasetRelatorioCompra(Conexao, econexao2, p));
    // The header is read through the local connection, and its lines are then rewritten for this
    // report.
    const core::LinhaRelatorio linha = linhaRelatorioCompra(core::lerLinhaRelatorio(ConexaoLocal), p);
    return caixa::montarRelatorioCaixa(Conexao, ConexaoLocal, linha, modelo, std::move(proprios));
}

}  // namespace compras
