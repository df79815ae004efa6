/*
 * Turns one report request into the header lines, template name and datasets that the report
 * engine needs. montarRelatorioCadastro picks the report kind and hands the request to the builder
 * for its list, and each builder appends its datasets to the shared RelatorioCadastro. A builder
 * gathers the chosen filters in a Filtros, so a grouped query and its detail query run under the
 * same conditions and parameters. gerarRelatorioCadastro then writes the header lines on the local
 * connection before asking for them as a dataset, lays out the template over all the datasets, and
 * logs last.
 */
#include "cadastros/relatorios_cadastro.h"

#include "cadastros/cliente.h"
#include "core/logs.h"
#include "core/relatorios.h"
#include "core/texto.h"

namespace cadastros {

namespace {

const QString kTodos = QStringLiteral("TODOS");

bool todos(const QString& entrada) { return entrada.trimmed().isEmpty() || entrada == kTodos; }

// Every column of a table, by name and in the table's order: the templates
// read any of them.
QStringList colunasTabela(db::Conexao& c, const QString& tabela, const QString& alias) {
    // The system tables hold names padded with blanks and, for unquoted identifiers, in upper
    // case. Hence the trim here and the toUpper on the parameter below.
    db::Consulta q(c, QStringLiteral("select trim(RDB$FIELD_NAME) as NOME from RDB$RELATION_FIELDS "
                                     "where RDB$RELATION_NAME = :t order by RDB$FIELD_POSITION"));
    // The table must exist: an unknown name gives an empty list, and the caller's select would
    // then have no columns.
    q.param(QStringLiteral("t"), tabela.toUpper());
    QStringList r;
    while (q.proxima()) {
        const QString nome = q.texto(QStringLiteral("NOME"));
        // the employees' point-of-sale password stays out of every report
        if (nome != QLatin1String("SENHA"))
            r << alias + QLatin1Char('.') + nome;
    }
    return r;
}

// A filter box: the condition on the code column and the header line.
struct Filtros {
    // Each condition names a placeholder whose value sits in parametros; somar adds the two
    // together so that they cannot drift apart.
    QStringList condicoes;
    QList<QPair<QString, QVariant>> parametros;
    // Values are bound by name, so a name may be used only once within the same Filtros.
    void somar(const QString& condicao, const QString& nome, const QVariant& valor) {
        condicoes << condicao;
        parametros.append({nome, valor});
    }
    // Binds every stored value, so the statement must contain every stored condition, normally
    // through onde.
    void aplicar(db::Consulta& q) const {
        for (const auto& p : parametros)
            q.param(p.first, p.second);
    }
    // The base condition keeps the clause valid when no filter was chosen. With base "c.NOME is
    // not null" and one client chosen it gives " where c.NOME is not null and c.CODIGO =
    // :cliente".
    QString onde(const QString& base) const {
        return QStringLiteral(" where ") + (QStringList{base} + condicoes).join(QStringLiteral(" and "));
    }
};

// Runs one statement under the filters and returns its rows as a dataset called nome. The
// parameters have to be bound before the rows are read.
platform::Dataset consultar(db::Conexao& c, const QString& nome, const QString& sql, const Filtros& f) {
    db::Consulta q(c, sql);
    f.aplicar(q);
    return core::datasetDeConsulta(nome, q);
}

// A column name cannot be a bound parameter, so the request's text never enters the SQL: the
// result is either the constant CODIGO or the caller's own column. For services "NOME" therefore
// becomes SERVICO.
QString ordemValida(const QString& ordem, const QString& nome) {
    return ordem == QLatin1String("CODIGO") ? QStringLiteral("CODIGO") : nome;
}

// "pessoa" from TIPO, and for clients "sit" from SITUACAO.
void acrescentarPessoa(platform::Dataset& ds, bool situacao) {
    // Looked up by name, because the position of these columns depends on the select that filled
    // the dataset.
    const int tipo = ds.indice(QStringLiteral("TIPO"));
    const int sit = ds.indice(QStringLiteral("SITUACAO"));
    // The new fields go at the end, so the positions found above stay valid. Each row below must
    // receive its values in this same order, "pessoa" and then "sit".
    ds.campos << QStringLiteral("pessoa");
    if (situacao)
        ds.campos << QStringLiteral("sit");
    for (auto& l : ds.linhas) {
        // Only 2 gives JURIDICA; any other value, a null included, gives FISICA.
        l << (l.value(tipo).toInt() == 2 ? QStringLiteral("JURIDICA") : QStringLiteral("FISICA"));
        if (situacao)
            l << situacaoRelatorio(l.value(sit).toInt());
    }
}

// Adds the client rows for every kind, preceded by a grouped dataset for the city and region
// kinds. Each filter also leaves its text in a fixed header line, which stays empty when the
// filter is not used.
void relatorioClientes(db::Conexao& c, const PedidoRelatorio& p, RelatorioCadastro& r) {
    // Kinds 5 and 6 are the two birthday entries of tiposRelatorio. They ignore the client filter
    // and use the day and month instead.
    const bool aniversario = p.tipo >= 5;
    Filtros f;
    if (!aniversario && !todos(p.filtro)) {
        // Only the code is bound while the header shows the whole entry: "000003 JOAO" filters on
        // "000003" and prints "CLIENTE: 000003 JOAO".
        f.somar(QStringLiteral("c.CODIGO = :cliente"), QStringLiteral("cliente"), p.filtro.left(6));
        r.LINHA[2] = QStringLiteral("CLIENTE: ") + p.filtro;
    }
    if (!todos(p.vendedor)) {
        f.somar(QStringLiteral("c.CODVENDEDOR = :vendedor"), QStringLiteral("vendedor"), p.vendedor.left(6));
        r.LINHA[3] = QStringLiteral("VENDEDOR: ") + p.vendedor;
    }
    if (!todos(p.regiao)) {
        f.somar(QStringLiteral("c.CODREGIAO = :regiao"), QStringLiteral("regiao"), p.regiao.left(6));
        r.LINHA[4] = QStringLiteral("REGIÃO: ") + p.regiao;
    }
    const QStringList& sits = situacoesRelatorio();
    if (p.situacao >= 0 && p.situacao < sits.size() - 1) {
        f.somar(QStringLiteral("c.SITUACAO = :situacao"), QStringLiteral("situacao"), p.situacao + 1);
        r.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + sits[p.situacao];
    }
    QString ordem = QStringLiteral("c.") + ordemValida(p.ordem, QStringLiteral("NOME"));
    if (aniversario) {
        // "03 - MARÇO" gives "03".
        const QString mes = p.mes.left(2);
        // The birthday is matched as day/month/year text. For March without a day the search is
        // "/03/" anywhere in it; for day 15 it is "15/03" at the start, leaving the year open. A
        // day below 10 needs its leading zero.
        if (todos(p.dia))
            f.somar(QStringLiteral("c.NASCIMENTO containing :aniversario"), QStringLiteral("aniversario"),
                    QLatin1Char('/') + mes + QLatin1Char('/'));
        else
            f.somar(QStringLiteral("c.NASCIMENTO starting with :aniversario"), QStringLiteral("aniversario"),
                    p.dia.left(2) + QLatin1Char('/') + mes);
        // Birthday kinds list by the birthday column, whatever order was asked for.
        ordem = QStringLiteral("c.NASCIMENTO");
    }
    QStringList colunas;
    // The prefix is needed because the joined tables share column names such as CODIGO and NOME.
    for (const QString& col : colunasCliente())
        colunas << QStringLiteral("c.") + col;
    colunas << QStringLiteral("r.REGIAO as regiao") << QStringLiteral("v.NOME as vendedor");
    // Left joins keep clients that have no region or salesman; their names then come out null. The
    // text is shared with the grouped queries below.
    const QString de = QStringLiteral(" from c000007 c left join c000005 r on r.CODIGO = c.CODREGIAO "
                                      "left join c000008 v on v.CODIGO = c.CODVENDEDOR");
    // Built once, after the last filter has been added, and used by each query of this report.
    // Clients without a name are left out.
    const QString onde = f.onde(QStringLiteral("c.NOME is not null"));
    platform::Dataset clientes = consultar(
        c, QStringLiteral("fxcliente"),
        QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + de + onde + QStringLiteral(" order by ") + ordem,
        f);
    acrescentarPessoa(clientes, true);
    // The grouped dataset reuses the same joins and conditions, so its counts cover exactly the
    // clients in the detail rows.
    if (p.tipo == 1) {
        r.datasets.push_back(consultar(c, QStringLiteral("fxcliente2"),
                                       QStringLiteral("select c.CIDADE, count(*) as qtde_clientes") + de + onde +
                                           QStringLiteral(" group by c.CIDADE order by c.CIDADE"),
                                       f));
    } else if (p.tipo == 2) {
        // REGIAO is not in the group by, so it needs an aggregate; the rows of one CODREGIAO share
        // the joined name, and max returns it.
        r.datasets.push_back(consultar(c, QStringLiteral("fxregiao"),
                                       QStringLiteral("select c.CODREGIAO, count(*) as TOTAL, max(r.REGIAO) as regiao") +
                                           de + onde + QStringLiteral(" group by c.CODREGIAO order by c.CODREGIAO"),
                                       f));
    }
    r.datasets.push_back(std::move(clientes));
}

// Serves the lists whose report is a single table with an optional code filter. The table name is
// joined into the SQL text, so callers must pass a fixed name and never typed text.
void relatorioSimples(db::Conexao& c, const PedidoRelatorio& p, RelatorioCadastro& r, const QString& tabela,
                      const QString& dataset, const QString& rotulo, bool pessoa) {
    Filtros f;
    if (!todos(p.filtro)) {
        f.somar(QStringLiteral("t.CODIGO = :codigo"), QStringLiteral("codigo"), p.filtro.left(6));
        r.LINHA[2] = rotulo + p.filtro;
    }
    // The column list comes from the database at run time, so a column added to the table reaches
    // the template without a change here.
    platform::Dataset ds = consultar(c, dataset,
                                     QStringLiteral("select ") + colunasTabela(c, tabela, QStringLiteral("t")).join(
                                                                     QStringLiteral(", ")) +
                                         QStringLiteral(" from ") + tabela + QStringLiteral(" t") +
                                         f.onde(QStringLiteral("t.NOME is not null")) + QStringLiteral(" order by t.") +
                                         ordemValida(p.ordem, QStringLiteral("NOME")),
                                     f);
    // Needs a TIPO column in the table; only the supplier report asks for it.
    if (pessoa)
        acrescentarPessoa(ds, false);
    r.datasets.push_back(std::move(ds));
}

void relatorioServicos(db::Conexao& c, const PedidoRelatorio& p, RelatorioCadastro& r) {
    Filtros f;
    if (!todos(p.filtro)) {
        // The filter box holds a group here, not a single service.
        f.somar(QStringLiteral("s.CODGRUPO = :grupo"), QStringLiteral("grupo"), p.filtro.left(6));
        r.LINHA[2] = QStringLiteral("GRUPO: ") + p.filtro;
    }
    const QString de = QStringLiteral(" from c000011 s left join c000012 g on g.CODIGO = s.CODGRUPO");
    const QString onde = f.onde(QStringLiteral("s.CODIGO is not null"));
    // The grouped kind gets one row per group with its count, over the same conditions as the
    // detail rows that follow in both kinds.
    if (p.tipo == 1)
        r.datasets.push_back(consultar(c, QStringLiteral("FSGRUPO"),
                                       QStringLiteral("select s.CODGRUPO, count(*) as QTDE, max(g.GRUPO) as GRUPO") +
                                           de + onde + QStringLiteral(" group by s.CODGRUPO order by s.CODGRUPO"),
                                       f));
    r.datasets.push_back(consultar(
        c, QStringLiteral("FSSERVICO"),
        QStringLiteral("select s.CODIGO, s.SERVICO, s.VALOR, s.CODGRUPO, s.COMISSAO, s.SALARIO_BASE, g.GRUPO") + de +
            onde + QStringLiteral(" order by s.") + ordemValida(p.ordem, QStringLiteral("SERVICO")),
        f));
}

// This report sets no header line for its filter and has no base condition, so the where clause is
// written only when a client was chosen.
void relatorioPeriodicos(db::Conexao& c, const PedidoRelatorio& p, RelatorioCadastro& r) {
    Filtros f;
    if (!todos(p.filtro))
        f.somar(QStringLiteral("sp.CODCLIENTE = :cliente"), QStringLiteral("cliente"), p.filtro.left(6));
    // Rows equal in all the grouped columns collapse into one, and the other columns need max for
    // that reason. The next maintenance is the last one plus PERIODO days: 1 March with a period
    // of 30 gives 31 March.
    r.datasets.push_back(consultar(
        c, QStringLiteral("fsservicos_periodicos"),
        QStringLiteral("select sp.CODCLIENTE, sp.CODSERVICO, sp.MARCA, sp.MODELO, sp.SERIE, sp.ULTIMA_MANUTENCAO, "
                       "sp.PERIODO, max(sp.STATUS) as STATUS, max(s.SERVICO) as servico, max(c.NOME) as cliente, "
                       "dateadd(sp.PERIODO day to sp.ULTIMA_MANUTENCAO) as proxima_manutencao "
                       "from servicos_periodicos sp left join c000011 s on s.CODIGO = sp.CODSERVICO "
                       "left join c000007 c on c.CODIGO = sp.CODCLIENTE") +
            (f.condicoes.isEmpty() ? QString() : QStringLiteral(" where ") + f.condicoes.join(QStringLiteral(" and "))) +
            QStringLiteral(" group by sp.CODCLIENTE, sp.CODSERVICO, sp.MARCA, sp.MODELO, sp.SERIE, "
                           "sp.ULTIMA_MANUTENCAO, sp.PERIODO"),
        f));
}

}  // namespace

// The position in each list is the value of PedidoRelatorio::tipo. The lists are static, so the
// returned reference stays valid after the call.
const std::vector<TipoRelatorio>& tiposRelatorio(ListaCadastro lista) {
    // Names and titles carry accents and are read as UTF-8. The template "f000001" becomes
    // "rel\f000001.fr3".
    auto t = [](const char* nome, const char* titulo, const char* modelo) {
        return TipoRelatorio{QString::fromUtf8(nome), QString::fromUtf8(titulo),
                             QStringLiteral("rel\\") + QString::fromLatin1(modelo) + QStringLiteral(".fr3")};
    };
    // relatorioClientes tests these positions by number: 1 for city, 2 for region, 5 and above for
    // birthdays. Moving an entry means changing those tests too.
    static const std::vector<TipoRelatorio> clientes{
        t("RELAÇÃO", "RELAÇÃO DE CLIENTES", "f000001"),
        t("RELAÇÃO AGRUPADA POR CIDADE", "RELAÇÃO DE CLIENTES POR CIDADE", "f000003"),
        t("RELAÇÃO AGRUPADA POR REGIÃO", "RELAÇÃO DE CLIENTES POR REGIÃO", "f000004"),
        t("FICHA CADASTRAL", "FICHA CADASTRAL DE CLIENTES", "f000002"),
        t("ETIQUETAS", "ETIQUETAS", "f000006"),
        t("ANIVERSARIANTES - RELAÇÃO", "ANIVERSARIANTES", "f000005"),
        t("ANIVERSARIANTES - ETIQUETAS", "ANIVERSARIANTES", "f000006")};
    static const std::vector<TipoRelatorio> funcionarios{
        t("RELAÇÃO", "RELAÇÃO DE FUNCIONÁRIOS", "f000007"),
        t("FICHA CADASTRAL", "FICHA CADASTRAL DE FUNCIONÁRIOS", "f000008")};
    static const std::vector<TipoRelatorio> fornecedores{
        t("RELAÇÃO", "RELAÇÃO DE FORNECEDORES", "f000009"),
        t("FICHA CADASTRAL", "FICHA CADASTRAL DE FORNECEDORES", "f000010")};
    static const std::vector<TipoRelatorio> transportadores{
        t("RELAÇÃO", "RELAÇÃO DE TRANSPORTADORES", "f000011"),
        t("FICHA CADASTRAL", "FICHA CADASTRAL DE TRANSPORTADORES", "f000012")};
    static const std::vector<TipoRelatorio> servicos{
        t("RELAÇÃO", "RELAÇÃO DE SERVIÇOS", "f000013"),
        t("RELAÇÃO POR GRUPO", "RELAÇÃO DE SERVIÇOS POR GRUPO", "f000014")};
    static const std::vector<TipoRelatorio> periodicos{t("SERVIÇOS PERIODICOS", "SERVIÇOS PERIODICOS", "f000129")};
    switch (lista) {
    case ListaCadastro::Clientes: return clientes;
    case ListaCadastro::Funcionarios: return funcionarios;
    case ListaCadastro::Fornecedores: return fornecedores;
    case ListaCadastro::Transportadores: return transportadores;
    case ListaCadastro::Servicos: return servicos;
    // Leaves the switch for the common return, so the function returns a list for any value of
    // lista.
    case ListaCadastro::ServicosPeriodicos: break;
    }
    return periodicos;
}

const QStringList& situacoesRelatorio() {
    static const QStringList s{QStringLiteral("CADASTRO APROVADO"), QStringLiteral("CADASTRO EM OBSERVAÇÃO"),
                               QStringLiteral("CADASTRO BLOQUEADO"), QStringLiteral("INATIVO"), QStringLiteral("SPC"),
                               kTodos};
    return s;
}

const QStringList& mesesRelatorio() {
    // The first two characters are what the birthday filter uses, so each entry must start with a
    // two-digit month.
    static const QStringList m{QStringLiteral("01 - JANEIRO"),  QStringLiteral("02 - FEVEREIRO"),
                               QStringLiteral("03 - MARÇO"),    QStringLiteral("04 - ABRIL"),
                               QStringLiteral("05 - MAIO"),     QStringLiteral("06 - JUNHO"),
                               QStringLiteral("07 - JULHO"),    QStringLiteral("08 - AGOSTO"),
                               QStringLiteral("09 - SETEMBRO"), QStringLiteral("10 - OUTUBRO"),
                               QStringLiteral("11 - NOVEMBRO"), QStringLiteral("12 - DEZEMBRO")};
    return m;
}

// Collects all the data of the report without laying it out or writing anything itself. The log
// text is set for clients, suppliers and periodic services; for the other lists it stays empty and
// nothing is logged.
RelatorioCadastro montarRelatorioCadastro(db::Conexao& Conexao, const PedidoRelatorio& p) {
    RelatorioCadastro r;
    const auto& tipos = tiposRelatorio(p.lista);
    // An index outside the list falls back to its first kind, so at() does not throw.
    const TipoRelatorio& tipo = tipos.at(size_t(p.tipo >= 0 && size_t(p.tipo) < tipos.size() ? p.tipo : 0));
    r.modelo = tipo.modelo;
    r.LINHA[0] = tipo.titulo;
    switch (p.lista) {
    case ListaCadastro::Clientes:
        relatorioClientes(Conexao, p, r);
        r.log = QStringLiteral("Abriu Relatorio Clientes - ") + core::RemoveAcentos(tipo.nome);
        break;
    case ListaCadastro::Funcionarios:
        relatorioSimples(Conexao, p, r, QStringLiteral("c000008"), QStringLiteral("fsfuncionario"),
                         QStringLiteral("FUNCIONÁRIO: "), false);
        break;
    case ListaCadastro::Fornecedores:
        relatorioSimples(Conexao, p, r, QStringLiteral("c000009"), QStringLiteral("fsfornecedor"),
                         QStringLiteral("FORNECEDOR: "), true);
        r.log = QStringLiteral("Abriu Relatorio Fornecedor - ") + core::RemoveAcentos(tipo.nome);
        break;
    case ListaCadastro::Transportadores:
        relatorioSimples(Conexao, p, r, QStringLiteral("c000010"), QStringLiteral("fstransportador"),
                         QStringLiteral("TRANSPORTADOR: "), false);
        break;
    case ListaCadastro::Servicos: relatorioServicos(Conexao, p, r); break;
    case ListaCadastro::ServicosPeriodicos:
        relatorioPeriodicos(Conexao, p, r);
        r.log = QStringLiteral("Abriu Relatorio Servicos Periodicos");
        break;
    }
    return r;
}

platform::Documento gerarRelatorioCadastro(db::Conexao& Conexao, db::Conexao& ConexaoLocal, db::Conexao& conn,
                                           int idUC, const PedidoRelatorio& pedido) {
    RelatorioCadastro r = montarRelatorioCadastro(Conexao, pedido);
    core::LinhaRelatorio linha;
    // Copies by position, so core::LinhaRelatorio must have room for all the entries of r.LINHA.
    for (size_t i = 0; i < r.LINHA.size(); ++i)
        linha.LINHA[i] = r.LINHA[i];
    // Has to come before datasetRelatorio below, which takes the header from the same connection.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    platform::Dados dados;
    // The datasets are moved out, so r.datasets must not be used after this loop; r.modelo and
    // r.log are untouched.
    for (auto& ds : r.datasets)
        dados.definir(std::move(ds));
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    // a missing template leaves the report without a layout: an empty preview
    const platform::Modelo modelo = platform::abrirModelo(r.modelo, platform::SemModelo::RelatorioVazio);
    platform::Documento doc = platform::montar(modelo, dados);
    // Comes after the layout, so a report that fails with an exception leaves no log line.
    if (!r.log.isEmpty())
        core::logUC(conn, idUC, r.log, 0);
    return doc;
}

}  // namespace cadastros
