/*
 * Reads, writes, lists and deletes purchase entry notes: the header in c000087, its items in
 * c000088 and what an item left in the stock tables. Tables pairing a column name with a struct
 * member drive the select, insert and update texts as well as the reading and binding, so these
 * cannot drift apart. Listing and sorting share one filtered query. Deletion runs inside
 * core::postar: it first refuses if a serial has left the stock, then undoes each item's
 * movements, grid, serials and batch quantity before the item row goes, and the header goes last.
 */
#include "compras/nota_entrada.h"

#include "core/postagem.h"

#include <QSet>

#include <utility>

namespace compras {

namespace {

// An unset QDate becomes a null QVariant, so the column is stored as NULL rather than as some
// invalid date.
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The columns of c000087, each bound to its field.
const std::pair<const char*, QString NotaEntrada::*> kNotaTextos[] = {
    {"NUMERO", &NotaEntrada::numero},
    {"CODEMPRESA", &NotaEntrada::codempresa},
    {"CODFORNECEDOR", &NotaEntrada::codfornecedor},
    {"MODELO", &NotaEntrada::modelo},
    {"ESPECIE", &NotaEntrada::especie},
    {"SERIE", &NotaEntrada::serie},
    {"CFOP", &NotaEntrada::cfop},
    {"TRANSP_NOME", &NotaEntrada::transp_nome},
    {"TRANSP_FRETE", &NotaEntrada::transp_frete},
    {"TRANSP_PLACA", &NotaEntrada::transp_placa},
    {"TRANSP_PLACAUF", &NotaEntrada::transp_placauf},
    {"TRANSP_IE", &NotaEntrada::transp_ie},
    {"TRANSP_CNPJ", &NotaEntrada::transp_cnpj},
    {"TRANSP_ENDERECO", &NotaEntrada::transp_endereco},
    {"TRANSP_CIDADE", &NotaEntrada::transp_cidade},
    {"TRANSP_UF", &NotaEntrada::transp_uf},
    {"TRANSP_ESPECIE", &NotaEntrada::transp_especie},
    {"TRANSP_MARCA", &NotaEntrada::transp_marca},
    {"TRANSP_NUMERO", &NotaEntrada::transp_numero},
    {"OBS1", &NotaEntrada::obs1},
    {"OBS2", &NotaEntrada::obs2},
    {"OBS3", &NotaEntrada::obs3},
    {"OBS4", &NotaEntrada::obs4},
    {"OBS5", &NotaEntrada::obs5},
    {"OBS6", &NotaEntrada::obs6},
    {"OBS7", &NotaEntrada::obs7},
    {"OBS8", &NotaEntrada::obs8},
    {"TIPO", &NotaEntrada::tipo},
    {"NOTA_FISCAL", &NotaEntrada::nota_fiscal},
    {"CODREMETENTE", &NotaEntrada::codremetente},
    {"OPERACAO", &NotaEntrada::operacao},
    {"APROVEITA_CREDITO_ICMS", &NotaEntrada::aproveita_credito_icms},
    {"CHAVE", &NotaEntrada::chave},
};
// Money columns are kept apart from the double ones because the member type picks the reader:
// these go through q.moeda and the plain reals through q.real. A column moved between the tables
// must have its struct member's type changed with it.
const std::pair<const char*, Moeda NotaEntrada::*> kNotaValores[] = {
    {"CONF_BASEICMS", &NotaEntrada::conf_baseicms},
    {"CONF_VALORICMS", &NotaEntrada::conf_valoricms},
    {"CONF_BASESUB", &NotaEntrada::conf_basesub},
    {"CONF_VALORSUB", &NotaEntrada::conf_valorsub},
    {"CONF_FRETE", &NotaEntrada::conf_frete},
    {"CONF_SEGURO", &NotaEntrada::conf_seguro},
    {"CONF_OUTRAS", &NotaEntrada::conf_outras},
    {"CONF_IPI", &NotaEntrada::conf_ipi},
    {"CONF_DESCONTO", &NotaEntrada::conf_desconto},
    {"CONF_TOTALPRODUTOS", &NotaEntrada::conf_totalprodutos},
    {"CONF_TOTALNOTA", &NotaEntrada::conf_totalnota},
    {"CONF_ICMSRETIDO", &NotaEntrada::conf_icmsretido},
    {"CONF_ITEM_ESPECIAL", &NotaEntrada::conf_item_especial},
    {"BASE_ICMS", &NotaEntrada::base_icms},
    {"VALOR_ICMS", &NotaEntrada::valor_icms},
    {"BASE_SUB", &NotaEntrada::base_sub},
    {"VALOR_SUB", &NotaEntrada::valor_sub},
    {"FRETE", &NotaEntrada::frete},
    {"SEGURO", &NotaEntrada::seguro},
    {"OUTRAS", &NotaEntrada::outras},
    {"IPI", &NotaEntrada::ipi},
    {"DESCONTO", &NotaEntrada::desconto},
    {"TOTAL_PRODUTOS", &NotaEntrada::total_produtos},
    {"TOTAL_NOTA", &NotaEntrada::total_nota},
    {"ICMS_ISENTO", &NotaEntrada::icms_isento},
    {"ICMS_OUTRAS", &NotaEntrada::icms_outras},
    {"CREDITO_ICMS", &NotaEntrada::credito_icms},
    {"PIS", &NotaEntrada::pis},
    {"COFINS", &NotaEntrada::cofins},
    {"VALOR_MERCADORIAS", &NotaEntrada::valor_mercadorias},
    {"ITEM_ESPECIAL_TOTAL", &NotaEntrada::item_especial_total},
    {"ITEM_ESPECIAL_VALOR", &NotaEntrada::item_especial_valor},
};
// Percentages, quantities and weights, held as double and not as Moeda.
const std::pair<const char*, double NotaEntrada::*> kNotaReais[] = {
    {"CONF_ICMSREDITO_PERC", &NotaEntrada::conf_icmsredito_perc},
    {"TRANSP_QTDE", &NotaEntrada::transp_qtde},
    {"TRANSP_PESOBRUTO", &NotaEntrada::transp_pesobruto},
    {"TRANSP_PESOLIQUIDO", &NotaEntrada::transp_pesoliquido},
};
// Read through q.inteiro and narrowed to int, so the values in these columns must fit an int.
const std::pair<const char*, int NotaEntrada::*> kNotaInteiros[] = {
    {"SITUACAO", &NotaEntrada::situacao},
    {"ITENS", &NotaEntrada::itens},
    {"DESCONTO_INCIDENTE", &NotaEntrada::desconto_incidente},
    {"BASEICMS_PRODUTOS", &NotaEntrada::baseicms_produtos},
    {"INTEGRACAO", &NotaEntrada::integracao},
};
// Dates have a table of their own because binding them goes through dataOuNulo, which the other
// kinds do not need.
const std::pair<const char*, QDate NotaEntrada::*> kNotaDatas[] = {
    {"DATA_EMISSAO", &NotaEntrada::data_emissao},
    {"DATA_LANCAMENTO", &NotaEntrada::data_lancamento},
};
// the special lines' column prefixes, in the order of NotaEntrada::especiais
const char* const kEspeciais[] = {"ITEM_FRETE", "ITEM_SEGURO", "ITEM_PIS", "ITEM_COMPLEMENTO", "ITEM_SERVICO",
                                  "ITEM_OUTRAS"};

// The item tables work like the note's. CODIGO is in none of them: insercao and alteracao write it
// themselves, and listing it here would name the column twice in the insert. The product's name is
// missing too, since it is not a column of c000088 but is looked up by selecaoItens.
const std::pair<const char*, QString ItemEntrada::*> kItemTextos[] = {
    {"ITEM", &ItemEntrada::item},
    {"CODNOTA", &ItemEntrada::codnota},
    {"CODPRODUTO", &ItemEntrada::codproduto},
    {"CODLANCAMENTO", &ItemEntrada::codlancamento},
    {"UN_COMPRA", &ItemEntrada::un_compra},
    {"UN_FRACAO", &ItemEntrada::un_fracao},
    {"CST", &ItemEntrada::cst},
    {"CFOP", &ItemEntrada::cfop},
    {"ICMS_RETIDO", &ItemEntrada::icms_retido},
    {"IPI_TIPO", &ItemEntrada::ipi_tipo},
    {"NOTAFISCAL", &ItemEntrada::notafiscal},
    {"CLASSIFICACAO_FISCAL", &ItemEntrada::classificacao_fiscal},
    {"CODFORNECEDOR", &ItemEntrada::codfornecedor},
    {"LOTE_FABRICACAO", &ItemEntrada::lote_fabricacao},
    {"CODBARRA", &ItemEntrada::codbarra},
};
// The factors of an item: quantities, rates and margins. The amounts are in kItemValores.
const std::pair<const char*, double ItemEntrada::*> kItemReais[] = {
    {"FRACAO", &ItemEntrada::fracao},
    {"QTDE", &ItemEntrada::qtde},
    {"DESCONTO_P", &ItemEntrada::desconto_p},
    {"ICMS_ALIQUOTA", &ItemEntrada::icms_aliquota},
    {"ICMS_REDUCAO", &ItemEntrada::icms_reducao},
    {"SUB_MARGEM", &ItemEntrada::sub_margem},
    {"IPI_ALIQUOTA", &ItemEntrada::ipi_aliquota},
    {"PMARGEM", &ItemEntrada::pmargem},
};
const std::pair<const char*, Moeda ItemEntrada::*> kItemValores[] = {
    {"UNITARIO", &ItemEntrada::unitario},
    {"SUBTOTAL", &ItemEntrada::subtotal},
    {"DESCONTO", &ItemEntrada::desconto},
    {"TOTAL", &ItemEntrada::total},
    {"ICMS_BASE", &ItemEntrada::icms_base},
    {"ICMS_VALOR", &ItemEntrada::icms_valor},
    {"ICMS_VALORRETIDO", &ItemEntrada::icms_valorretido},
    {"ICMS_ISENTO", &ItemEntrada::icms_isento},
    {"ICMS_NAOTRIBUTADO", &ItemEntrada::icms_naotributado},
    {"ICMS_OUTRAS", &ItemEntrada::icms_outras},
    {"SUB_BASE", &ItemEntrada::sub_base},
    {"SUB_VALOR", &ItemEntrada::sub_valor},
    {"SUB_PRODUTOS", &ItemEntrada::sub_produtos},
    {"IPI_BASE", &ItemEntrada::ipi_base},
    {"IPI_VALOR", &ItemEntrada::ipi_valor},
    {"FRETE", &ItemEntrada::frete},
    {"OUTRAS", &ItemEntrada::outras},
    {"SEGURO", &ItemEntrada::seguro},
    {"ITEM_ESPECIAL_VALOR", &ItemEntrada::item_especial_valor},
    {"CREDITO_ICMS", &ItemEntrada::credito_icms},
    {"PIS", &ItemEntrada::pis},
    {"COFINS", &ItemEntrada::cofins},
    {"PIS_BASE", &ItemEntrada::pis_base},
    {"COFINS_BASE", &ItemEntrada::cofins_base},
    {"PRECOCUSTO", &ItemEntrada::precocusto},
    {"PRECOVENDA", &ItemEntrada::precovenda},
};
// An item with no batch expiry leaves LOTE_VALIDADE invalid, and bindItem then stores NULL.
const std::pair<const char*, QDate ItemEntrada::*> kItemDatas[] = {
    {"DATA", &ItemEntrada::data},
    {"LOTE_VALIDADE", &ItemEntrada::lote_validade},
};

// The single list behind the select, the insert and the update of c000087. Its order does not
// matter, since values are read and bound by name, but a name added here without a matching step
// in notaDe and bindNota would leave a placeholder with no value. Adding a row to one of the
// tables covers all three at once.
QStringList colunasNota() {
    QStringList c;
    for (const auto& [n, m] : kNotaTextos) c << QLatin1String(n);
    for (const auto& [n, m] : kNotaValores) c << QLatin1String(n);
    for (const auto& [n, m] : kNotaReais) c << QLatin1String(n);
    for (const auto& [n, m] : kNotaInteiros) c << QLatin1String(n);
    for (const auto& [n, m] : kNotaDatas) c << QLatin1String(n);
    // Six prefixes by four suffixes give 24 columns, from ITEM_FRETE_VALOR to ITEM_OUTRAS_ICMS.
    // notaDe and bindNota spell the same suffixes by hand, so a change to one must be made in all
    // three places.
    for (const char* e : kEspeciais)
        for (const char* s : {"_VALOR", "_BASE", "_ALIQUOTA", "_ICMS"})
            c << QLatin1String(e) + QLatin1String(s);
    return c;
}

// The same for c000088: selecaoItens, insercao and alteracao build on it, and itemDe and bindItem
// walk the same four tables.
QStringList colunasItem() {
    QStringList c;
    for (const auto& [n, m] : kItemTextos) c << QLatin1String(n);
    for (const auto& [n, m] : kItemReais) c << QLatin1String(n);
    for (const auto& [n, m] : kItemValores) c << QLatin1String(n);
    for (const auto& [n, m] : kItemDatas) c << QLatin1String(n);
    return c;
}

// Builds a note from the row the query stands on, so the caller must have had a true proxima()
// first. The select has to carry CODIGO and each name of colunasNota.
NotaEntrada notaDe(const db::Consulta& q) {
    NotaEntrada n;
    n.codigo = q.texto(QStringLiteral("CODIGO"));
    for (const auto& [c, m] : kNotaTextos) n.*m = q.texto(QLatin1String(c));
    for (const auto& [c, m] : kNotaValores) n.*m = q.moeda(QLatin1String(c));
    for (const auto& [c, m] : kNotaReais) n.*m = q.real(QLatin1String(c));
    for (const auto& [c, m] : kNotaInteiros) n.*m = static_cast<int>(q.inteiro(QLatin1String(c)));
    for (const auto& [c, m] : kNotaDatas) n.*m = q.data(QLatin1String(c));
    // The position ties a special line to its prefix: especiais[0] is ITEM_FRETE, especiais[5] is
    // ITEM_OUTRAS. Reordering either side would swap the stored amounts without any error, and
    // especiais must not grow beyond the six prefixes.
    for (size_t i = 0; i < n.especiais.size(); ++i) {
        const QString p = QLatin1String(kEspeciais[i]);
        n.especiais[i].valor = q.moeda(p + QStringLiteral("_VALOR"));
        n.especiais[i].base = q.moeda(p + QStringLiteral("_BASE"));
        n.especiais[i].aliquota = q.real(p + QStringLiteral("_ALIQUOTA"));
        n.especiais[i].icms = q.moeda(p + QStringLiteral("_ICMS"));
    }
    return n;
}

// Gives a value to every placeholder that insercao and alteracao write for the note, CODIGO
// included. In the insert it is the new key, in the update it selects the row.
void bindNota(db::Consulta& q, const NotaEntrada& n) {
    q.param(QStringLiteral("CODIGO"), n.codigo);
    for (const auto& [c, m] : kNotaTextos) q.param(QLatin1String(c), n.*m);
    for (const auto& [c, m] : kNotaValores) q.param(QLatin1String(c), n.*m);
    for (const auto& [c, m] : kNotaReais) q.param(QLatin1String(c), n.*m);
    for (const auto& [c, m] : kNotaInteiros) q.param(QLatin1String(c), n.*m);
    for (const auto& [c, m] : kNotaDatas) q.param(QLatin1String(c), dataOuNulo(n.*m));
    for (size_t i = 0; i < n.especiais.size(); ++i) {
        const QString p = QLatin1String(kEspeciais[i]);
        q.param(p + QStringLiteral("_VALOR"), n.especiais[i].valor);
        q.param(p + QStringLiteral("_BASE"), n.especiais[i].base);
        q.param(p + QStringLiteral("_ALIQUOTA"), n.especiais[i].aliquota);
        q.param(p + QStringLiteral("_ICMS"), n.especiais[i].icms);
    }
}

// Works only on rows of selecaoItens, because NOMEPRODUTO exists there as an alias and not in the
// table.
ItemEntrada itemDe(const db::Consulta& q) {
    ItemEntrada i;
    i.codigo = q.texto(QStringLiteral("CODIGO"));
    for (const auto& [c, m] : kItemTextos) i.*m = q.texto(QLatin1String(c));
    for (const auto& [c, m] : kItemReais) i.*m = q.real(QLatin1String(c));
    for (const auto& [c, m] : kItemValores) i.*m = q.moeda(QLatin1String(c));
    for (const auto& [c, m] : kItemDatas) i.*m = q.data(QLatin1String(c));
    i.produto = q.texto(QStringLiteral("NOMEPRODUTO"));
    return i;
}

// Leaves i.produto out: the name is for display, and saving an item does not change the product's
// record.
void bindItem(db::Consulta& q, const ItemEntrada& i) {
    q.param(QStringLiteral("CODIGO"), i.codigo);
    for (const auto& [c, m] : kItemTextos) q.param(QLatin1String(c), i.*m);
    for (const auto& [c, m] : kItemReais) q.param(QLatin1String(c), i.*m);
    for (const auto& [c, m] : kItemValores) q.param(QLatin1String(c), i.*m);
    for (const auto& [c, m] : kItemDatas) q.param(QLatin1String(c), dataOuNulo(i.*m));
}

// The product's name comes from a subselect, so an item whose CODPRODUTO matches no product is
// still returned, where an inner join would drop it. The "first 1" keeps the subselect to a single
// row, as a scalar value requires. The text ends in a blank so that the callers can append their
// "where".
QString selecaoItens() {
    QStringList c;
    for (const QString& n : colunasItem())
        c << QStringLiteral("i.") + n;
    return QStringLiteral("select i.CODIGO, %1, (select first 1 p.PRODUTO from c000025 p where p.CODIGO = i.CODPRODUTO) "
                          "as NOMEPRODUTO from c000088 i ")
        .arg(c.join(QStringLiteral(", ")));
}

// For c000088 with the columns ITEM and QTDE it gives "insert into c000088 (CODIGO, ITEM, QTDE)
// values (:CODIGO, :ITEM, :QTDE)". The placeholder is the column's own name, which is what the
// bind functions rely on. The list must not be empty, or a comma would be left hanging.
QString insercao(const QString& tabela, const QStringList& colunas) {
    QStringList p;
    for (const QString& c : colunas)
        p << QLatin1Char(':') + c;
    return QStringLiteral("insert into %1 (CODIGO, %2) values (:CODIGO, %3)")
        .arg(tabela, colunas.join(QStringLiteral(", ")), p.join(QStringLiteral(", ")));
}

// With the same two columns: "update c000088 set ITEM = :ITEM, QTDE = :QTDE where CODIGO =
// :CODIGO". Table and column names go into the text as they are, so they must come from the tables
// above and not from input.
QString alteracao(const QString& tabela, const QStringList& colunas) {
    QStringList s;
    for (const QString& c : colunas)
        s << c + QStringLiteral(" = :") + c;
    return QStringLiteral("update %1 set %2 where CODIGO = :CODIGO").arg(tabela, s.join(QStringLiteral(", ")));
}

// --- the list ---

const QString kSelecaoLista = QStringLiteral(
    "select n.CODIGO, n.OBS7, n.NUMERO, n.MODELO, n.ESPECIE, n.SERIE, n.CFOP, n.CODFORNECEDOR, n.CODEMPRESA, "
    "n.DATA_EMISSAO, n.DATA_LANCAMENTO, n.TOTAL_NOTA, n.BASE_ICMS, n.VALOR_ICMS, n.ICMS_ISENTO, n.ICMS_OUTRAS, n.IPI, "
    "n.SITUACAO, (select first 1 f.NOME from c000009 f where f.CODIGO = n.CODFORNECEDOR) as FORNECEDOR, "
    "(select first 1 e.FILIAL from c000004 e where e.CODIGO = n.CODEMPRESA) as EMPRESA from c000087 n ");

// Reads the rows of kSelecaoLista by name, FORNECEDOR and EMPRESA being the aliases of its two
// subselects. A column added to the list has to be added in both places.
QList<NotaListada> lerLista(db::Consulta& q) {
    QList<NotaListada> r;
    while (q.proxima()) {
        NotaListada l;
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.obs7 = q.texto(QStringLiteral("OBS7"));
        l.numero = q.texto(QStringLiteral("NUMERO"));
        l.modelo = q.texto(QStringLiteral("MODELO"));
        l.especie = q.texto(QStringLiteral("ESPECIE"));
        l.serie = q.texto(QStringLiteral("SERIE"));
        l.cfop = q.texto(QStringLiteral("CFOP"));
        l.codfornecedor = q.texto(QStringLiteral("CODFORNECEDOR"));
        l.fornecedor = q.texto(QStringLiteral("FORNECEDOR"));
        l.codempresa = q.texto(QStringLiteral("CODEMPRESA"));
        l.empresa = q.texto(QStringLiteral("EMPRESA"));
        l.data_emissao = q.data(QStringLiteral("DATA_EMISSAO"));
        l.data_lancamento = q.data(QStringLiteral("DATA_LANCAMENTO"));
        l.total_nota = q.moeda(QStringLiteral("TOTAL_NOTA"));
        l.base_icms = q.moeda(QStringLiteral("BASE_ICMS"));
        l.valor_icms = q.moeda(QStringLiteral("VALOR_ICMS"));
        l.icms_isento = q.moeda(QStringLiteral("ICMS_ISENTO"));
        l.icms_outras = q.moeda(QStringLiteral("ICMS_OUTRAS"));
        l.ipi = q.moeda(QStringLiteral("IPI"));
        l.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
        r << l;
    }
    return r;
}

// A blank number or exactly six zeros means that no number was asked for. Everything else, after
// trimming, is a number to search.
bool temNumero(const FiltroNotas& f) {
    const QString n = f.numero.trimmed();
    return !n.isEmpty() && n != QStringLiteral("000000");
}

// both ends of the range included, whatever time of day a row carries
const QString kPeriodo = QStringLiteral(
    "n.DATA_LANCAMENTO >= :DE and n.DATA_LANCAMENTO < dateadd(1 day to cast(:ATE as date))");

// Builds the where clause from the filter. With numeroNoPeriodo false, a given number is the only
// condition, so the note is found whatever its date or supplier; with true, the number narrows the
// period and the supplier like any other condition. `ordem` is joined to the SQL as text, so
// callers must pass only wording fixed in the code.
QList<NotaListada> consultar(db::Conexao& conexao, const FiltroNotas& f, bool numeroNoPeriodo, const QString& ordem) {
    QStringList c;
    const bool numero = temNumero(f);
    // the supplier field holds the code, a blank and the name
    const QString codfornecedor = f.codfornecedor.trimmed().left(6);
    // From "000123 SOME NAME" the first six characters, "000123", are compared with CODFORNECEDOR.
    // An empty field adds no condition.
    const bool fornecedor = !codfornecedor.isEmpty();
    if (numero && !numeroNoPeriodo) {
        c << QStringLiteral("n.NUMERO = :NUMERO");
    } else {
        c << kPeriodo;
        if (fornecedor)
            c << QStringLiteral("n.CODFORNECEDOR = :FORNECEDOR");
        if (numero)
            c << QStringLiteral("n.NUMERO = :NUMERO");
    }
    // The list of conditions is never empty, since one branch adds the number and the other the
    // period, so the "where" always has something after it.
    db::Consulta q(conexao, kSelecaoLista + QStringLiteral("where ") + c.join(QStringLiteral(" and ")) +
                                QStringLiteral(" order by ") + ordem);
    if (numero)
        q.param(QStringLiteral("NUMERO"), f.numero.trimmed());
    // The exact opposite of the test that chose the number alone. The two must change together, so
    // that :DE, :ATE and :FORNECEDOR get a value just when the text contains them.
    if (!numero || numeroNoPeriodo) {
        q.param(QStringLiteral("DE"), f.de);
        // An ATE on the 31st turns into "before the 1st of the next month", so a row entered on
        // the 31st at 23:59 is still listed.
        q.param(QStringLiteral("ATE"), f.ate);
        if (fornecedor)
            q.param(QStringLiteral("FORNECEDOR"), codfornecedor);
    }
    return lerLista(q);
}

// --- removal ---

struct Alvo {
    // The supplier's code is needed only to find an imported item's grid rows, which are written
    // under supplier plus note.
    QString codigo, codfornecedor;
};

// The text is read as Latin-1, so statements passed here should stay in plain ASCII.
db::Consulta& preparada(db::Conexao& c, const char* sql) { return c.preparada(QString::fromLatin1(sql)); }

// The serials an item brought in: refused when any has left the stock.
void conferirSeriais(db::Conexao& conexao, const Alvo& n, const ItemEntrada& i) {
    // A serial with a null SITUACAO counts as 1, still in stock, the same reading the delete in
    // removerItem uses. One offending row is enough to refuse.
    db::Consulta q(conexao, QStringLiteral("select first 1 SERIAL from c000022 where CODNOTA = :N and CODITEM = :I and "
                                           "coalesce(SITUACAO, 1) <> 1"));
    q.param(QStringLiteral("N"), n.codigo).param(QStringLiteral("I"), i.codigo);
    if (q.proxima())
        throw Recusa(textoSerialVendido(q.texto(QStringLiteral("SERIAL"))));
}

// The yield batches of the note's movements of kinds 15 and 16 (bare note code),
// those of one product's breakdown when `codproduto` is given.
void removerRentabilidade(db::Conexao& conexao, const Alvo& n, const QString& codproduto) {
    // The batches are gathered first, in a block that ends the reading query before the deletes
    // start on the same table. The set also drops repeats.
    QSet<QString> lotes;
    {
        // Batches are looked up through the kind 15 rows alone; the kind 16 rows are then reached
        // through the batch they share. That is why the delete below has no product condition even
        // when codproduto was given.
        db::Consulta q(conexao, QStringLiteral("select distinct LOTE_FABRICACAO from c000032 where CODNOTA = :N and "
                                               "MOVIMENTO = 15") +
                                    (codproduto.isEmpty() ? QString() : QStringLiteral(" and CODPRODUTO = :P")));
        q.param(QStringLiteral("N"), n.codigo);
        if (!codproduto.isEmpty())
            q.param(QStringLiteral("P"), codproduto);
        while (q.proxima())
            lotes.insert(q.texto(QStringLiteral("LOTE_FABRICACAO")));
    }
    for (const QString& lote : lotes) {
        preparada(conexao, "delete from c000032 where CODNOTA = :N and MOVIMENTO in (15, 16) and LOTE_FABRICACAO = :L")
            .param(QStringLiteral("N"), n.codigo)
            .param(QStringLiteral("L"), lote)
            .executar();
        preparada(conexao, "delete from c000093 where LOTE = :L").param(QStringLiteral("L"), lote).executar();
    }
}

// What one item left in stock, then the item itself.
void removerItem(db::Conexao& conexao, const Alvo& n, const ItemEntrada& i) {
    // An item that never produced a movement has nothing to undo in stock, so only its row in
    // c000088 is deleted.
    if (i.codlancamento != kSemMovimento) {
        // Note 000123 has its movements under "000123NE", while serials and items carry the bare
        // "000123" and an imported item's grid rows the supplier's code followed by the note's.
        // Mixing these forms up makes a delete match nothing, without an error.
        const QString codnota = n.codigo + QStringLiteral("NE");
        // the import's save points the movement at the item's own code; an altered note's posting wrote the
        // entry key there
        if (i.importado())
            preparada(conexao, "delete from c000032 where CODNOTA = :N and (SERIAL = :I or SERIAL = :S)")
                .param(QStringLiteral("N"), codnota)
                .param(QStringLiteral("I"), i.codigo)
                .param(QStringLiteral("S"), i.codlancamento)
                .executar();
        else
            preparada(conexao, "delete from c000032 where CODIGO = :C and CODNOTA = :N")
                .param(QStringLiteral("C"), i.codlancamento)
                .param(QStringLiteral("N"), codnota)
                .executar();
        // an imported item's key is the supplier's code, which another note may
        // carry too: its grid rows are told apart by the note they were written under
        QList<std::pair<QString, double>> grade;
        // Runs parallel to `grade`: entry k of both comes from the same row. Everything is read
        // before the loop below, which deletes from the table being read.
        QStringList linhas;
        {
            db::Consulta q(conexao, QStringLiteral("select CODIGO, CODGRADE, QTDE from c000033 where CODITEM = :I") +
                                        (i.importado() ? QStringLiteral(" and CODNOTA = :N") : QString()) +
                                        QStringLiteral(" order by CODIGO"));
            q.param(QStringLiteral("I"), i.codlancamento);
            if (i.importado())
                q.param(QStringLiteral("N"), n.codfornecedor + n.codigo);
            while (q.proxima()) {
                linhas << q.texto(QStringLiteral("CODIGO"));
                grade << std::pair{q.texto(QStringLiteral("CODGRADE")), q.real(QStringLiteral("QTDE"))};
            }
        }
        // Each grid row gives back its own quantity and is then deleted. Two rows of 3 and 2 for
        // the same grid entry take an ESTOQUE of 10 to 7 and then to 5. The subtraction depends on
        // the row's QTDE, so the row must not be deleted before it is read.
        for (int k = 0; k < linhas.size(); ++k) {
            preparada(conexao, "update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) - :Q where CODIGO = :G and "
                               "CODPRODUTO = :P")
                .param(QStringLiteral("Q"), grade[k].second)
                .param(QStringLiteral("G"), grade[k].first)
                .param(QStringLiteral("P"), i.codproduto)
                .executar();
            preparada(conexao, "delete from c000033 where CODIGO = :C").param(QStringLiteral("C"), linhas[k]).executar();
        }
        // Only serials still in stock are deleted. conferirSeriais has to run before this, or a
        // serial that already left would stay behind pointing at a deleted item.
        preparada(conexao, "delete from c000022 where CODNOTA = :N and CODITEM = :I and coalesce(SITUACAO, 1) = 1")
            .param(QStringLiteral("N"), n.codigo)
            .param(QStringLiteral("I"), i.codigo)
            .executar();
        // the item save added the bought quantity to its batch; imported items add none
        if (!i.importado() && !i.codproduto.isEmpty())
            preparada(conexao, "update c000131 set ESTOQUE = coalesce(ESTOQUE, 0) - :Q where CODPRODUTO = :P and "
                               "coalesce(LOTE, '') = :L")
                .param(QStringLiteral("Q"), i.qtde)
                .param(QStringLiteral("P"), i.codproduto)
                .param(QStringLiteral("L"), i.lote_fabricacao)
                .executar();
    }
    // The item row goes last, and only if it belongs to this note.
    preparada(conexao, "delete from c000088 where CODIGO = :C and CODNOTA = :N")
        .param(QStringLiteral("C"), i.codigo)
        .param(QStringLiteral("N"), n.codigo)
        .executar();
}

// A note that is not found gives an empty supplier code and no error; the callers go on with the
// code they were given.
Alvo alvoDe(db::Conexao& conexao, const QString& codnota) {
    db::Consulta q(conexao, QStringLiteral("select CODFORNECEDOR from c000087 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codnota);
    Alvo a{codnota, {}};
    if (q.proxima())
        a.codfornecedor = q.texto(QStringLiteral("CODFORNECEDOR"));
    return a;
}

}  // namespace

QString textoSerialVendido(const QString& serial) {
    Q_UNUSED(serial);
    return QStringLiteral("Este serial não está no estoque! Impossível fazer exclusão pela nota de entrada!");
}

// Gives nullopt when no header has this code, so callers can tell a missing note from an empty
// one.
std::optional<NotaEntrada> lerNota(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, %1 from c000087 where CODIGO = :CODIGO")
                                .arg(colunasNota().join(QStringLiteral(", "))));
    q.param(QStringLiteral("CODIGO"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return notaDe(q);
}

// The caller supplies n.codigo; no key is generated here. The items are saved separately with
// inserirItem.
void inserirNota(db::Conexao& conexao, const NotaEntrada& n) {
    db::Consulta& q = conexao.preparada(insercao(QStringLiteral("c000087"), colunasNota()));
    bindNota(q, n);
    q.executar();
}

// Overwrites every column in the tables, not just the changed ones. Start from a note read by
// lerNota, since a field left at its default replaces what was stored. A code that matches no row
// is not reported.
void atualizarNota(db::Conexao& conexao, const NotaEntrada& n) {
    db::Consulta& q = conexao.preparada(alteracao(QStringLiteral("c000087"), colunasNota()));
    bindNota(q, n);
    q.executar();
}

// Sorted by item number, with the code settling ties, so the order is stable. excluirItem depends
// on it when it renumbers.
QList<ItemEntrada> lerItens(db::Conexao& conexao, const QString& codnota) {
    db::Consulta q(conexao, selecaoItens() + QStringLiteral("where i.CODNOTA = :N order by i.ITEM, i.CODIGO"));
    q.param(QStringLiteral("N"), codnota);
    QList<ItemEntrada> r;
    while (q.proxima())
        r << itemDe(q);
    return r;
}

// Searches by the item's code alone, without regard to the note; a caller working within one note
// must compare codnota itself, as excluirItem does.
std::optional<ItemEntrada> lerItem(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, selecaoItens() + QStringLiteral("where i.CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return itemDe(q);
}

void inserirItem(db::Conexao& conexao, const ItemEntrada& i) {
    db::Consulta& q = conexao.preparada(insercao(QStringLiteral("c000088"), colunasItem()));
    bindItem(q, i);
    q.executar();
}

// Rewrites the whole item, like atualizarNota. It touches c000088 only: stock, grid and batch
// quantities do not follow a changed QTDE.
void atualizarItem(db::Conexao& conexao, const ItemEntrada& i) {
    db::Consulta& q = conexao.preparada(alteracao(QStringLiteral("c000088"), colunasItem()));
    bindItem(q, i);
    q.executar();
}

// A number typed in the filter overrides the period and the supplier here, unlike in ordenarNotas.
QList<NotaListada> listarNotas(db::Conexao& conexao, const FiltroNotas& f) {
    return consultar(conexao, f, false, QStringLiteral("n.DATA_LANCAMENTO, n.CODIGO"));
}

// Sorts by a column chosen by name, ignoring case and outer blanks: " total_nota " becomes
// "n.TOTAL_NOTA". FORNECEDOR orders by the supplier's code, not the name shown, and then by entry
// date. A column outside the list gives nullopt, which is different from an empty list, meaning
// that no note matched.
std::optional<QList<NotaListada>> ordenarNotas(db::Conexao& conexao, const FiltroNotas& f, const QString& coluna) {
    static const QStringList ordenaveis = {"NUMERO", "DATA_EMISSAO", "OBS7", "DATA_LANCAMENTO", "MODELO", "ESPECIE",
                                           "SERIE", "CFOP", "TOTAL_NOTA", "BASE_ICMS", "VALOR_ICMS", "IPI"};
    const QString c = coluna.trimmed().toUpper();
    QString ordem;
    if (c == QStringLiteral("FORNECEDOR"))
        ordem = QStringLiteral("n.CODFORNECEDOR, n.DATA_LANCAMENTO");
    else if (ordenaveis.contains(c))
        ordem = QStringLiteral("n.") + c;  // one of the names above, never the caller's text
    else
        return std::nullopt;
    return consultar(conexao, f, true, ordem);
}

// Counts and adds up each row given, whatever its situacao, so the footer matches the list on
// screen.
RodapeNotas totalizarLista(const QList<NotaListada>& notas) {
    RodapeNotas r;
    for (const NotaListada& n : notas) {
        ++r.quantidade;
        r.total += n.total_nota;
    }
    return r;
}

// Removes the note with everything its items left behind, as one posting. The supplier and the
// items are read first because the later steps delete the rows they come from.
void excluirNota(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        const Alvo n = alvoDe(conexao, codigo);
        const QList<ItemEntrada> itens = lerItens(conexao, codigo);
        // All items are checked before the first one is removed, so a refusal comes while nothing
        // has been changed yet. Joining the two loops would let an early item be undone before a
        // later one refuses.
        for (const ItemEntrada& i : itens)
            conferirSeriais(conexao, n, i);
        for (const ItemEntrada& i : itens)
            removerItem(conexao, n, i);
        // whatever else the posting wrote under the note
        preparada(conexao, "delete from c000032 where CODNOTA = :N")
            .param(QStringLiteral("N"), codigo + QStringLiteral("NE"))
            .executar();
        // The empty product code takes the batches of all products. These movements are under the
        // bare note code, so the delete on the "NE" code above did not reach them.
        removerRentabilidade(conexao, n, {});
        // Rows of the note in c000046 with another SITUACAO are left in place.
        preparada(conexao, "delete from c000046 where CODNOTA = :N and SITUACAO = 1")
            .param(QStringLiteral("N"), codigo)
            .executar();
        preparada(conexao, "delete from c000087 where CODIGO = :N").param(QStringLiteral("N"), codigo).executar();
    });
}

// Removes one item by the same steps as a whole note, then closes the gap in the numbering. The
// header is not touched: its ITENS count and totals stay as stored until the caller saves them.
void excluirItem(db::Conexao& conexao, const QString& codnota, const QString& codigoItem) {
    core::postar(conexao, [&] {
        const Alvo n = alvoDe(conexao, codnota);
        const std::optional<ItemEntrada> i = lerItem(conexao, codigoItem);
        // An unknown item, or one that belongs to another note, ends the work here with nothing
        // changed and no error raised.
        if (!i || i->codnota != codnota)
            return;
        conferirSeriais(conexao, n, *i);
        removerItem(conexao, n, *i);
        // This test matters: removerRentabilidade takes an empty product code to mean the whole
        // note, so an item without a product would wipe the batches of the others.
        if (!i->codproduto.isEmpty())
            removerRentabilidade(conexao, n, i->codproduto);
        // The items are read again after the removal and numbered from 1 with three digits: 001,
        // 003, 004 become 001, 002, 003. Past 999 the number simply grows to four digits.
        int k = 0;
        for (const ItemEntrada& resto : lerItens(conexao, codnota))
            preparada(conexao, "update c000088 set ITEM = :I where CODIGO = :C")
                .param(QStringLiteral("I"), QStringLiteral("%1").arg(++k, 3, 10, QLatin1Char('0')))
                .param(QStringLiteral("C"), resto.codigo)
                .executar();
    });
}

}  // namespace compras
