/*
 * Reads the work tables, the transport documents and the inventory for the review's pages, and
 * prints lists from the same notes. The column lists of colunasRevisao are the base: their order
 * makes the select list, the sort position and the indexes by which lerPaginaRevisao picks the
 * values for the keys and the total. The key kept beside a notes row is what alternarMarcaRevisao
 * later uses to find that row again. A filter's text is bound by filtrar under the same test that
 * put :FILTRO in the statement. gerarListaSintegra brings the datasets, the heading row and the
 * template together into a document.
 */
#include "sped/revisao_sintegra.h"

#include "core/codigos.h"
#include "core/relatorios.h"

#include <QDateTime>

namespace sped {

namespace {

// Tells the pages that take a filter, carry keys and accept the mark. The Cfop page also reads
// SINTEGRA_SAIDA but is not one of them, so it gets neither filter nor keys.
bool ehNotas(PaginaRevisao p) {
    return p == PaginaRevisao::Recebidas || p == PaginaRevisao::Emitidas || p == PaginaRevisao::Saida;
}

// The positions here are a contract with lerPaginaRevisao, which reads 1 (CFOP), 4 (model), 10
// (value), 13 (ICMS rate) and 17 (cancelled) by index. A column inserted before one of them shifts
// those indexes, and they must be changed together.
std::vector<ColunaRevisao> colunasNotas(bool recebidas) {
    const auto c = [](const char* campo, const char* titulo) {
        return ColunaRevisao{QString::fromLatin1(campo), QString::fromUtf8(titulo)};
    };
    return {c("NOTAFISCAL", "NF"), c("CFOP", "CFOP"), c("SERIE", "SE"), c("ESPECIE", "ESP"),
            c("MODELO_NF", recebidas ? "MOD." : "MOD"), c("CODIGO_CLIENTE", "CÓD."), c("CNPJ_CLIENTE", "CNPJ/CPF"),
            c("IE_CLIENTE", "IE/RG"), c("UF_IE_CLIENTE", "UF"), c("DATA_ESCRITURACAO", "DATA"),
            c("VALOR_CONTABIL", "VALOR"), c("DESCONTO", "DESC."), c("TURBO", "OK"), c("ALIQUOTA_ICMS", "ICMS"),
            c("BASE_ICMS", "BASE"), c("VALOR_ICMS_ISENTAS", recebidas ? "ISENTO" : "ISENTAS"),
            c("VALOR_ICMS_OUTRAS", "OUTRAS"), c("NOTA_CANCELADA", "C")};
}

// The select list follows the column list, so value i of a result row is column i of the page.
QString listaCampos(PaginaRevisao p) {
    QStringList r;
    for (const ColunaRevisao& c : colunasRevisao(p))
        r << c.campo;
    return r.join(QStringLiteral(", "));
}

// Any page but Recebidas answers SINTEGRA_SAIDA, even one that is not a notes page; callers test
// ehNotas or replace the page before asking.
QString tabelaNotas(PaginaRevisao p) {
    return p == PaginaRevisao::Recebidas ? QStringLiteral("SINTEGRA_ENTRADA") : QStringLiteral("SINTEGRA_SAIDA");
}

// The rows a notes page holds, with the filter's condition.
QString condicaoNotas(PaginaRevisao p, const FiltroRevisao& f, const QString& n = {}) {
    // The parts collect here and are joined at the end. Emitidas with a CFOP filter gives " where
    // TIPO = 'E' and CFOP = cast(:FILTRO as varchar(40))"; Recebidas without a filter gives an
    // empty text. `n` is the table alias with its dot, needed when the partner table is joined.
    QStringList c;
    if (p == PaginaRevisao::Emitidas)
        c << n + QStringLiteral("TIPO = 'E'");
    else if (p == PaginaRevisao::Saida)
        c << n + QStringLiteral("TIPO = 'S'");
    // The placeholder appears only with a text to filter by. filtrar makes the same test, and the
    // two must stay alike or a parameter would be bound without its place, or left unbound.
    if (!f.texto.isEmpty())
        c << n + (f.porNota ? QStringLiteral("NOTAFISCAL = cast(:FILTRO as varchar(40))")
                            : QStringLiteral("CFOP = cast(:FILTRO as varchar(40))"));
    return c.isEmpty() ? QString() : QStringLiteral(" where ") + c.join(QStringLiteral(" and "));
}

// A clicked title orders by its column's position in the page's own list:
// nothing the user sees or types reaches the statement.
QString ordemNotas(PaginaRevisao p, const FiltroRevisao& f, const char* padrao) {
    // SQL counts columns from 1 and the page from 0: a click on column 10 gives "order by 11". The
    // initial -1, or a position beyond the list, falls back to `padrao`.
    const int n = static_cast<int>(colunasRevisao(p).size());
    if (f.ordem >= 0 && f.ordem < n)
        return QStringLiteral(" order by %1").arg(f.ordem + 1);
    return QStringLiteral(" order by ") + QString::fromLatin1(padrao);
}

// A note number is filled with zeros before it is compared ("123" looks for "000123"), while a
// CFOP goes as typed. The cut to 40 characters keeps the value within the varchar(40) of the cast.
void filtrar(db::Consulta& q, const FiltroRevisao& f) {
    if (!f.texto.isEmpty())
        q.param(QStringLiteral("FILTRO"), (f.porNota ? notaFiltroRevisao(f.texto) : f.texto).left(40));
}

// A row whose value register 50 declares: a model it takes, neither
// cancelled nor denied (those go out without amounts).
bool declaradaNoArquivo(const QString& modelo, const QString& situacao) {
    static const QStringList modelos{QStringLiteral("01"), QStringLiteral("1A"), QStringLiteral("03"),
                                     QStringLiteral("06"), QStringLiteral("04"), QStringLiteral("55"),
                                     QStringLiteral("22")};
    // Blanks around the stored codes are dropped first, so "S " counts as cancelled just as "S"
    // does.
    const QString s = situacao.trimmed();
    return modelos.contains(modelo.trimmed()) && s != QLatin1String("S") && s != QLatin1String("2");
}

// The end is exclusive: with `fim` on 31/01, DEPOIS is 01/02 at 00:00, and a row of 31/01 at 18:30
// is still inside.
void periodo(db::Consulta& q, const QDate& inicio, const QDate& fim) {
    q.param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)));
    q.param(QStringLiteral("DEPOIS"), QDateTime(fim.addDays(1), QTime(0, 0)));
}

}  // namespace

const std::vector<ColunaRevisao>& colunasRevisao(PaginaRevisao pagina) {
    const auto c = [](const char* campo, const char* titulo) {
        return ColunaRevisao{QString::fromLatin1(campo), QString::fromUtf8(titulo)};
    };
    // The lists are static, built on the first call and kept, so the returned reference stays
    // valid for callers that hold it. Emitidas and Saida share `notas`.
    static const std::vector<ColunaRevisao> recebidas = colunasNotas(true), notas = colunasNotas(false);
    // The prefixes are the aliases of the page's from clause in lerPaginaRevisao, "c" for the
    // document and "f" for the supplier. TOTAL_NOTA must stay at position 9, where the total is
    // read.
    static const std::vector<ColunaRevisao> entrada70{
        c("c.NUMERO", "NÚMERO"), c("c.NOTA_FISCAL", "N.FISCAL"), c("c.CODFORNECEDOR", "CÓDIGO"),
        c("f.NOME", "EMITENTE"), c("c.MODELO", "MODELO"), c("c.ESPECIE", "ESPECIE"), c("c.SERIE", "SÉRIE"),
        c("c.CFOP", "CFOP"), c("c.DATA_LANCAMENTO", "DATA"), c("c.TOTAL_NOTA", "TOTAL")};
    static const std::vector<ColunaRevisao> saida70{c("t.NUMERO", "Número"), c("t.DATA", "Data"),
                                                    c("d.NOME", "Destinatário"), c("t.FRETE_BASE", "Base ICMS"),
                                                    c("t.FRETE_ICMS", "ICMS"), c("t.FRETE_TOTAL", "Total")};
    // The titles here are the field names themselves, so a single list of names fills both
    // members.
    static const std::vector<ColunaRevisao> inventario = [] {
        std::vector<ColunaRevisao> r;
        for (const char* n : {"CODPRODUTO", "DATA", "ESTOQUE", "CUSTO", "PRODUTO", "UNIDADE", "CST", "ALIQUOTA",
                              "VENDA", "TOTAL", "TIPO", "ANO", "MES", "DATA_POSTERIOR"})
            r.push_back({QString::fromLatin1(n), QString::fromLatin1(n)});
        return r;
    }();
    static const std::vector<ColunaRevisao> cfop = [] {
        std::vector<ColunaRevisao> r;
        for (const char* n : {"TIPO", "CFOP", "CODIGO_CLIENTE", "NOTAFISCAL", "DATA", "VALOR_CONTABIL",
                              "CODIGO_CONTABIL", "ALIQUOTA_ICMS", "BASE_ICMS", "VALOR_ICMS_CREDITADO"})
            r.push_back({QString::fromLatin1(n), QString::fromLatin1(n)});
        return r;
    }();
    switch (pagina) {
    case PaginaRevisao::Recebidas: return recebidas;
    case PaginaRevisao::Emitidas:
    case PaginaRevisao::Saida: return notas;
    case PaginaRevisao::Entrada70: return entrada70;
    case PaginaRevisao::Saida70: return saida70;
    case PaginaRevisao::Inventario: return inventario;
    case PaginaRevisao::Cfop: return cfop;
    }
    return notas;
}

QString notaFiltroRevisao(const QString& texto) { return core::zerarcodigo(texto.trimmed(), 6); }

// Builds the page's statement, binds just the parameters it contains and copies the rows by
// position. The filter counts on the notes pages alone; the clicked order also works on Entrada70,
// while the other pages keep a fixed statement.
LinhasRevisao lerPaginaRevisao(db::Conexao& conexao, PaginaRevisao pagina, const FiltroRevisao& filtro,
                               const QDate& inicio, const QDate& fim) {
    const QString modelos70 = QStringLiteral("('07', '08', '09', '10', '11')");
    QString sql;
    int totalizada = -1;  // the column added into the page's total
    switch (pagina) {
    case PaginaRevisao::Recebidas:
    case PaginaRevisao::Emitidas:
    case PaginaRevisao::Saida:
        // CODIGO and TIPO come after the page's own columns, so they can be read for the key
        // without moving a grid position or a sort number.
        sql = QStringLiteral("select ") + listaCampos(pagina) + QStringLiteral(", CODIGO, TIPO from ") +
              tabelaNotas(pagina) + condicaoNotas(pagina, filtro) + ordemNotas(pagina, filtro, "NOTAFISCAL");
        // Position 10 is VALOR_CONTABIL. The rows declaradaNoArquivo refuses are still listed, but
        // stay out of the total.
        totalizada = 10;
        break;
    case PaginaRevisao::Entrada70:
        // The left join keeps a document whose supplier is not found; its name then comes as NULL.
        sql = QStringLiteral("select ") + listaCampos(pagina) +
              QStringLiteral(" from c000087 c left join c000009 f on f.CODIGO = c.CODFORNECEDOR "
                             "where c.DATA_LANCAMENTO >= :INICIO and c.DATA_LANCAMENTO < :DEPOIS and c.MODELO in ") +
              modelos70 + ordemNotas(pagina, filtro, "c.NUMERO");
        totalizada = 9;
        break;
    case PaginaRevisao::Saida70:
        // the recipient is a client, as register 71 reads it
        sql = QStringLiteral("select ") + listaCampos(pagina) +
              QStringLiteral(" from c000068 t left join c000007 d on d.CODIGO = t.CODDESTINATARIO "
                             "where t.DATA >= :INICIO and t.DATA < :DEPOIS "
                             "and t.MODELO in ('07', '08', '09', '10', '11', '26', '27') order by t.DATA, t.NUMERO");
        break;
    case PaginaRevisao::Inventario:
        sql = QStringLiteral("select ") + listaCampos(pagina) + QStringLiteral(" from inventario");
        break;
    case PaginaRevisao::Cfop:
        // Takes both types of SINTEGRA_SAIDA, "E" and "S", since no condition on TIPO is set.
        sql = QStringLiteral("select ") + listaCampos(pagina) +
              QStringLiteral(" from SINTEGRA_SAIDA order by CFOP, NOTAFISCAL");
        break;
    }
    db::Consulta q(conexao, sql);
    if (ehNotas(pagina))
        filtrar(q, filtro);
    if (pagina == PaginaRevisao::Entrada70 || pagina == PaginaRevisao::Saida70)
        periodo(q, inicio, fim);
    LinhasRevisao r;
    // The number of visible columns is also the index of CODIGO on a notes page, and n + 1 that of
    // TIPO.
    const int n = static_cast<int>(colunasRevisao(pagina).size());
    while (q.proxima()) {
        QVariantList l;
        l.reserve(n);
        for (int i = 0; i < n; ++i)
            l << q.valor(i);
        // One key goes in for each row, so chaves[i] belongs to linhas[i]. A NULL CFOP or type
        // becomes an empty text and a NULL rate becomes 0, the same forms the coalesce in
        // alternarMarcaRevisao compares with.
        if (ehNotas(pagina))
            r.chaves.push_back({q.valor(n).toString(), q.valor(n + 1).toString(), l[1].toString(), l[13].toDouble()});
        // a notes page totals what the file declares
        if (totalizada >= 0 && (!ehNotas(pagina) || declaradaNoArquivo(l[4].toString(), l[17].toString())))
            r.total += core::Moeda::deDouble(l[totalizada].toDouble());
        // Moved last, because the key and the total above still read `l`.
        r.linhas.push_back(std::move(l));
    }
    return r;
}

int alternarMarcaRevisao(db::Conexao& conexao, PaginaRevisao pagina, const LinhasRevisao::Chave& chave) {
    if (!ehNotas(pagina))
        return -1;
    const QString tabela = tabelaNotas(pagina);
    // CODIGO alone does not identify a row: an invoice with items at 18 and at 12 has two headers,
    // told apart by the rate. The coalesce lets rows with NULL in a key column be found, as an
    // equality with NULL never holds.
    const QString onde = QStringLiteral(" where CODIGO = :C and coalesce(TIPO, '') = :T and coalesce(CFOP, '') = :F "
                                        "and coalesce(ALIQUOTA_ICMS, 0) = :A");
    const auto chaveAo = [&](db::Consulta& q) {
        // Both statements share the same condition, so they take their four parameters from one
        // place.
        q.param(QStringLiteral("C"), chave.codigo)
            .param(QStringLiteral("T"), chave.tipo)
            .param(QStringLiteral("F"), chave.cfop)
            .param(QStringLiteral("A"), chave.aliquota);
    };
    db::Transacao t(conexao);
    {
        // A TURBO that is NULL falls in the else and becomes 1.
        db::Consulta u(t, QStringLiteral("update ") + tabela +
                              QStringLiteral(" set TURBO = case when TURBO = 1 then 0 else 1 end") + onde);
        chaveAo(u);
        if (u.executar() == 0)
            return -1;
    }
    int marca = -1;
    {
        // The mark is read back inside the same transaction, so the answer is the value this
        // update left in the row.
        db::Consulta s(t, QStringLiteral("select TURBO from ") + tabela + onde);
        chaveAo(s);
        if (s.proxima())
            marca = static_cast<int>(s.inteiro(QStringLiteral("TURBO")));
    }
    t.confirmar();
    return marca;
}

// The month taken off matters only in January: 15/01/2024 goes back to December and gives
// 31/12/2023, while 10/02/2024 gives 31/12/2024.
QDate dataCarimboInventario(const QDate& hoje) { return QDate(hoje.addMonths(-1).year(), 12, 31); }

int carimbarInventario(db::Conexao& conexao, const QDate& hoje) {
    db::Transacao t(conexao);
    // There is no condition, so the whole of c000025 is stamped, and a new run overwrites the
    // snapshot before it.
    db::Consulta u(t, QStringLiteral("update c000025 set DATA_INVENTARIO = :D, ESTOQUE_INVENTARIO = ESTOQUE, "
                                     "CUSTO_INVENTARIO = PRECOCUSTO"));
    u.param(QStringLiteral("D"), QDateTime(dataCarimboInventario(hoje), QTime(0, 0)));
    const int n = u.executar();
    t.confirmar();
    return n;
}

// The position in this list is the `relatorio` that modeloListaSintegra, tituloListaSintegra and
// notasListaSintegra decide by; a reordering must reach them too.
QStringList relatoriosListaSintegra() {
    return {QStringLiteral("RELAÇÃO DE NOTAS FISCAIS - FORNECEDOR"), QStringLiteral("RELAÇÃO POR CFOP"),
            QStringLiteral("RESUMO DAS NOTAS FISCAIS")};
}

QString modeloListaSintegra(int relatorio) {
    switch (relatorio) {
    case 0: return QStringLiteral("rel\\f000094.fr3");
    case 1: return QStringLiteral("rel\\f000095.fr3");
    case 2: return QStringLiteral("rel\\f000127.fr3");
    default: return {};
    }
}

namespace {

QString tituloListaSintegra(const PedidoListaSintegra& p) {
    static const char* const entrada[] = {"RELAÇÃO DE NOTA FISCAL DE COMPRA - FORNECEDOR",
                                          "RELAÇÃO DE NOTA FISCAL DE COMPRA POR CFOP",
                                          "RESUMO DAS NOTAS FISCAIS DE ENTRADA"};
    static const char* const saida[] = {"RELAÇÃO DE NOTA FISCAL DE EMITIDA - FORNECEDOR",
                                        "RELAÇÃO DE NOTA FISCAL DE EMITIDA POR CFOP",
                                        "RESUMO DAS NOTAS FISCAIS DE SAÍDA"};
    // Guards the index into the arrays of three titles; another number gives an empty title.
    if (p.relatorio < 0 || p.relatorio > 2)
        return {};
    return QString::fromUtf8((p.entrada ? entrada : saida)[p.relatorio]);
}

}  // namespace

platform::Dataset notasListaSintegra(db::Conexao& conexao, const PedidoListaSintegra& p) {
    const QString tabela = p.entrada ? QStringLiteral("SINTEGRA_ENTRADA") : QStringLiteral("SINTEGRA_SAIDA");
    QString de = tabela, onde, ordem;
    if (p.relatorio == 0) {
        // the notes as the page last read them: its table, filter and order
        PaginaRevisao pagina = p.pagina;
        // Opened from a page without notes, the list falls back on `entrada` to choose. Otherwise
        // the page decides the table, whatever `entrada` says.
        if (!ehNotas(pagina))
            pagina = p.entrada ? PaginaRevisao::Recebidas : PaginaRevisao::Saida;
        de = tabelaNotas(pagina);
        onde = condicaoNotas(pagina, p.filtro, QStringLiteral("n."));
        const int n = static_cast<int>(colunasRevisao(pagina).size());
        // Ordered by name and not by position, because "n.*" returns the table's own column order,
        // where the page's numbers would point elsewhere.
        ordem = p.filtro.ordem >= 0 && p.filtro.ordem < n
                    ? QStringLiteral(" order by n.") + colunasRevisao(pagina)[static_cast<size_t>(p.filtro.ordem)].campo
                    : QStringLiteral(" order by n.NOTAFISCAL");
    } else {
        // The other two lists take the whole table, without the page's type condition or filter.
        ordem = p.relatorio == 1 ? QStringLiteral(" order by n.CFOP, n.NOTAFISCAL")
                                 : QStringLiteral(" order by n.DATA_ESCRITURACAO, n.NOTAFISCAL");
    }
    const QString parceiros = de == QStringLiteral("SINTEGRA_ENTRADA") ? QStringLiteral("c000009")
                                                                       : QStringLiteral("c000007");
    // The work table keeps the partner as a number and the registers as six digits, so 7 is turned
    // into '000007' for the join. A note without a partner stays, with FORNECEDOR NULL.
    db::Consulta q(conexao, QStringLiteral("select n.*, p.NOME as FORNECEDOR from %1 n left join %2 p on p.CODIGO = "
                                           "lpad(cast(n.CODIGO_CLIENTE as varchar(10)), 6, '0')%3%4")
                                .arg(de, parceiros, onde, ordem));
    // Only the first list can hold :FILTRO in its statement.
    if (p.relatorio == 0)
        filtrar(q, p.filtro);
    return core::datasetDeConsulta(QStringLiteral("fsnota"), q);
}

platform::Dataset itensListaSintegra(db::Conexao& conexao, const PedidoListaSintegra& p) {
    // the purchases' items; the output notes have none there
    if (!p.entrada)
        return platform::Dataset{QStringLiteral("fsnota_item"), {}, {}};
    // Brings the items of the notes in SINTEGRA_ENTRADA whatever the filter, so some may belong to
    // notes that a filtered list leaves out.
    db::Consulta q(conexao, QStringLiteral("select i.* from c000088 i where i.CODNOTA in "
                                           "(select CODIGO from SINTEGRA_ENTRADA) order by i.CODNOTA, i.ITEM"));
    return core::datasetDeConsulta(QStringLiteral("fsnota_item"), q);
}

platform::Documento gerarListaSintegra(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoListaSintegra& p) {
    const platform::Modelo modelo = platform::abrirModelo(modeloListaSintegra(p.relatorio), platform::SemModelo::Erro);
    platform::Dados dados;
    dados.definir(notasListaSintegra(Conexao, p));
    dados.definir(itensListaSintegra(Conexao, p));
    dados.definir(core::datasetEmitente(Conexao));
    core::LinhaRelatorio linha = core::lerLinhaRelatorio(ConexaoLocal);
    // The seven lines are emptied first, so text read from the stored row does not show up in this
    // heading.
    for (int i = 0; i < 7; ++i)
        linha.LINHA[static_cast<size_t>(i)].clear();
    linha.LINHA[0] = tituloListaSintegra(p);
    linha.LINHA[6] = QStringLiteral("PERIODO: ") + p.dataInicial + QStringLiteral(" A ") + p.dataFinal;
    // The heading is stored through the local connection, and the same values go to the template
    // without being read again.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    dados.definir(core::datasetRelatorio(linha));
    return platform::montar(modelo, dados);
}

}  // namespace sped
