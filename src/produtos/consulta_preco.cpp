// The price query's reads of c000025 joined with its balance c000100.
#include "produtos/consulta_preco.h"

#include "core/logs.h"
#include "core/texto.h"
#include "db/erro.h"

namespace produtos {

namespace {

// Ends inside the where clause with a trailing space, so callers append "and ..." or "order by
// ...". A null SITUACAO counts as active. The left joins keep products without a supplier or
// subgroup, and TEM_FOTO tells whether there is a picture without fetching it.
const QString kSelect = QStringLiteral(
    "select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.LOCALICAZAO, p.PRECOVENDA, s.ESTOQUE_ATUAL, "
    "f.NOME as FORNECEDOR, g.SUBGRUPO as SECAO, "
    "iif(p.FOTO is null or octet_length(p.FOTO) = 0, 0, 1) as TEM_FOTO "
    "from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO "
    "left join c000009 f on f.CODIGO = p.CODFORNECEDOR "
    "left join c000018 g on g.CODIGO = p.CODSUBGRUPO "
    "where coalesce(p.SITUACAO, 0) <> 1 ");

// Gives the bare column name; callers put the "p." alias in front, which ordem relies on.
QString coluna(BuscaPreco por) {
    switch (por) {
    case BuscaPreco::Codigo:
        return QStringLiteral("CODIGO");
    case BuscaPreco::CodBarras:
        return QStringLiteral("CODBARRA");
    case BuscaPreco::Fornecedor:
        return QStringLiteral("CODFORNECEDOR");
    case BuscaPreco::Marca:
        return QStringLiteral("CODMARCA");
    case BuscaPreco::Nome:
        break;
    }
    return QStringLiteral("PRODUTO");
}

// Names sort as the lookups sort them, ignoring case and accents.
QString ordem(const QString& coluna) {
    // The comparison includes the alias: a bare "PRODUTO" would not get the collation. Other
    // columns sort by their own.
    return coluna == QLatin1String("p.PRODUTO") ? coluna + QStringLiteral(" collate UNICODE_CI_AI") : coluna;
}

// Reads by the aliases set in kSelect, so the query passed in has to be built on it.
QList<LinhaConsultaPreco> ler(db::Consulta& q) {
    QList<LinhaConsultaPreco> r;
    while (q.proxima()) {
        LinhaConsultaPreco l;
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.codbarra = q.texto(QStringLiteral("CODBARRA"));
        l.produto = q.texto(QStringLiteral("PRODUTO"));
        l.unidade = q.texto(QStringLiteral("UNIDADE"));
        l.localizacao = q.texto(QStringLiteral("LOCALICAZAO"));
        l.fornecedor = q.texto(QStringLiteral("FORNECEDOR"));
        l.secao = q.texto(QStringLiteral("SECAO"));
        l.estoque = q.real(QStringLiteral("ESTOQUE_ATUAL"));
        l.precovenda = q.moeda(QStringLiteral("PRECOVENDA"));
        l.temFoto = q.inteiro(QStringLiteral("TEM_FOTO")) == 1;
        r << l;
    }
    return r;
}

// The query's searches never stop the counter: a failure is written to the
// log and the list stays empty.
template <class F>
auto semFalhar(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const db::Erro& e) {
        // Only database errors end here; other exceptions go on to the caller. After logging, the
        // empty value of f's return type is returned.
        core::Logtxt(QStringLiteral("Consulta de Preço: ") + e.texto() + QStringLiteral(" - ") + e.detalhe());
    }
    return {};
}

}  // namespace

// The pattern may be wider than the column it is compared with ("%" around a
// whole code), so the statements take it as a text of its own size.
QString padraoBusca(const QString& texto, bool parte) {
    // For "par" the pattern is "%PAR%" with parte, matching anywhere, and "PAR%" without it,
    // matching the start only.
    return (parte ? QStringLiteral("%") : QString()) + core::maiusculas(texto) + QStringLiteral("%");
}

QList<LinhaConsultaPreco> consultarPrecos(db::Conexao& conexao, BuscaPreco por, const QString& texto, bool parte) {
    // Without this an empty text would become a pattern of "%" signs alone and list every product
    // whose column is not null.
    if (texto.isEmpty())
        return {};
    const QString c = QStringLiteral("p.") + coluna(por);
    return semFalhar([&] {
        // Only a lone "*" lists everything; inside a longer text it is searched for as an ordinary
        // character.
        if (texto == QLatin1String("*")) {
            db::Consulta q(conexao, kSelect + QStringLiteral("order by ") + ordem(c));
            return ler(q);
        }
        // The column is upper-cased to match padraoBusca, which upper-cases the text.
        db::Consulta q(conexao, kSelect + QStringLiteral("and upper(") + c + QStringLiteral(") like cast(:P as varchar(255)) order by ") + ordem(c));
        q.param(QStringLiteral("P"), padraoBusca(texto, parte));
        return ler(q);
    });
}

QList<QPair<QString, QString>> consultarFornecedoresMarcas(db::Conexao& conexao, BuscaPreco por,
                                                          const QString& texto, bool parte) {
    if (texto.isEmpty())
        return {};
    // Any choice other than Marca searches the suppliers.
    const QString tabela = por == BuscaPreco::Marca ? QStringLiteral("c000019") : QStringLiteral("c000009");
    return semFalhar([&] {
        db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from ") + tabela
                                    + QStringLiteral(" where upper(NOME) like cast(:P as varchar(255)) order by NOME"));
        q.param(QStringLiteral("P"), padraoBusca(texto, parte));
        QList<QPair<QString, QString>> r;
        while (q.proxima())
            r << qMakePair(q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME")));
        return r;
    });
}

// Takes a code from the list of consultarFornecedoresMarcas and compares it exactly, with no
// pattern. por has to be the same choice as there, since it picks the column the code is compared
// with.
QList<LinhaConsultaPreco> produtosDoCadastro(db::Conexao& conexao, BuscaPreco por, const QString& codigo) {
    return semFalhar([&] {
        db::Consulta q(conexao, kSelect + QStringLiteral("and p.") + coluna(por)
                                    + QStringLiteral(" = :C order by ") + ordem(QStringLiteral("p.PRODUTO")));
        q.param(QStringLiteral("C"), codigo);
        return ler(q);
    });
}

// Fetches one picture on demand, as the lists carry only the temFoto flag. An unknown code gives
// an empty array, and a database error reaches the caller because semFalhar is not used here.
QByteArray fotoProduto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select FOTO from c000025 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? q.binario(QStringLiteral("FOTO")) : QByteArray();
}

}  // namespace produtos
