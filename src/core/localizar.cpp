#include "core/localizar.h"

#include "core/busca_parte.h"
#include "core/modulo.h"
#include "core/texto.h"

#include <memory>

namespace core {

namespace {

QString selecao(const TabelaLista& t) {
    QStringList itens;
    for (const ColunaLista& c : t.colunas)
        itens << (c.expressao.isEmpty() ? c.campo : c.expressao + QStringLiteral(" as ") + c.campo);
    return QStringLiteral("select ") + itens.join(QStringLiteral(", ")) + QStringLiteral(" from ") + t.tabela;
}

// A statement that fails leaves the grid empty, as the lookups always did.
// Rows arrive as the grid scrolls: a search that matches most of a large
// table shows its first rows at once.
void carregar(db::Conexao& conexao, const QString& sql, const QVariantMap& params, db::ModeloTabela& modelo) {
    try {
        auto q = std::make_unique<db::Consulta>(conexao, sql);
        for (auto i = params.cbegin(); i != params.cend(); ++i)
            q->param(i.key(), i.value());
        modelo.carregarAosPoucos(std::move(q), kLinhasPorBloco);
    } catch (const db::Erro&) {
        modelo.limpar();
    }
}

// The caller's narrowing: the rows whose column equals a value (the subgroups
// of one group) and a condition written in the code; every value a parameter,
// like the typed text.
QString filtro(const DefinicaoBusca& def, const QString& ligacao, QVariantMap& params) {
    QStringList condicoes;
    if (!def.colunaFiltro.isEmpty() && !def.valorFiltro.isEmpty()) {
        params.insert(QStringLiteral("filtro"), def.valorFiltro);
        condicoes << def.colunaFiltro + QStringLiteral(" = :filtro");
    }
    if (!def.filtro.isEmpty()) {
        for (auto i = def.parametrosFiltro.cbegin(); i != def.parametrosFiltro.cend(); ++i)
            params.insert(i.key(), i.value());
        condicoes << QStringLiteral("(") + def.filtro + QStringLiteral(")");
    }
    return condicoes.isEmpty() ? QString() : ligacao + condicoes.join(QStringLiteral(" and "));
}

// The lists with no rows are a look for a code no record has.
void listaVazia(db::Conexao& conexao, const DefinicaoBusca& def, const QString& codigo, db::ModeloTabela& modelo) {
    carregar(conexao, selecao(def.lista) + QStringLiteral(" where CODIGO = :codigo"),
             {{QStringLiteral("codigo"), codigo}}, modelo);
}

void listaTudo(db::Conexao& conexao, const DefinicaoBusca& def, db::ModeloTabela& modelo) {
    QVariantMap params;
    const QString onde = filtro(def, QStringLiteral(" where "), params);
    carregar(conexao, selecao(def.lista) + onde + QStringLiteral(" order by ") + def.ordemTudo, params, modelo);
}

bool ehDocumento(const DefinicaoBusca& def, const QString& coluna) {
    for (const OpcaoBusca& o : def.opcoes)
        if (o.coluna == coluna)
            return o.documento;
    return false;
}

// The expressions of the search indexes (schema and GarantirIndices): the
// engine walks them only when the statement names them exactly.
QString expressaoBusca(const DefinicaoBusca& def, const QString& coluna) {
    if (ehDocumento(def, coluna))
        return QStringLiteral("replace(replace(replace(%1, '.', ''), '-', ''), '/', '')").arg(coluna);
    return coluna + QStringLiteral(" collate UNICODE_CI_AI");
}

}  // namespace

QString instrucaoPesquisa(const DefinicaoBusca& def, const QString& coluna, Referencia referencia,
                          const QString& restricao, const QString& juncao) {
    // The typed text is a parameter and no wildcard: STARTING WITH and
    // CONTAINING take "%" and "_" as the characters they are.
    const QString teste =
        referencia == Referencia::Inicio ? QStringLiteral(" starting with ") : QStringLiteral(" containing ");
    // Ordered by the expression the index holds, the engine walks the index
    // and hands the grid its first block at once; ordering by the bare
    // column would sort every match before the first row.
    const QString expressao = expressaoBusca(def, coluna);
    return selecao(def.lista) + juncao + QStringLiteral(" where ") + expressao + teste + QStringLiteral(":texto") + restricao +
           QStringLiteral(" order by ") + expressao;
}

QString textoPesquisa(const DefinicaoBusca& def, const QString& coluna, const QString& texto) {
    if (!ehDocumento(def, coluna))
        return maiusculas(texto);
    QString r;
    for (QChar c : maiusculas(texto))
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') && c != QLatin1Char(' '))
            r.append(c);
    return r;
}

void abrirListaInicial(db::Conexao& conexao, const DefinicaoBusca& def, db::ModeloTabela& modelo) {
    if (def.ordemTudo.isEmpty())
        listaVazia(conexao, def, QStringLiteral("XXXXXX"), modelo);
    else
        listaTudo(conexao, def, modelo);
}

void pesquisar(db::Conexao& conexao, const DefinicaoBusca& def, const QString& coluna, Referencia referencia,
               const QString& texto, db::ModeloTabela& modelo) {
    if (texto.isEmpty()) {
        if (def.ordemTudo.isEmpty())
            listaVazia(conexao, def, QStringLiteral("xxxxxx"), modelo);
        else
            listaTudo(conexao, def, modelo);
        return;
    }
    QVariantMap params{{QStringLiteral("texto"), textoPesquisa(def, coluna, texto)}};
    const QString restricao = filtro(def, QStringLiteral(" and "), params);
    QString juncao;
    QString limite;
    if (referencia == Referencia::Parte && !ehDocumento(def, coluna))
        if (const auto origem = origemPedaco(def.lista.tabela, coluna))
            if (const auto j = juncaoParte(conexao, *origem, params.value(QStringLiteral("texto")).toString(),
                                          def.lista.tabela + QStringLiteral(".CODIGO"))) {
                juncao = j->juncao;
                limite = j->restricao;
                params.insert(j->parametros);
            }
    carregar(conexao, instrucaoPesquisa(def, coluna, referencia, restricao + limite, juncao), params, modelo);
}

void abrirPreset(db::Conexao& conexao, const DefinicaoBusca& def, const QString& preset, db::ModeloTabela& modelo) {
    pesquisar(conexao, def, def.colunaPreset, Referencia::Inicio, preset, modelo);
}

QString& vretorno(Tfrmmodulo& m, int n) {
    QString* campos[] = {&m.vretorno1, &m.vretorno2, &m.vretorno3, &m.vretorno4, &m.vretorno5,
                         &m.vretorno6, &m.vretorno7, &m.vretorno8, &m.vretorno9, &m.vretorno10};
    if (n < 1 || n > 10)
        throw std::out_of_range("vretorno");
    return *campos[n - 1];
}

void escreverRetornos(Tfrmmodulo& modulo, const DefinicaoBusca& def, const db::ModeloTabela& modelo, int linha) {
    const bool temLinha = linha >= 0 && linha < modelo.rowCount();
    for (size_t i = 0; i < def.retornos.size(); ++i) {
        QStringList partes;
        for (const QString& coluna : def.retornos[i])
            partes << (temLinha ? modelo.valor(linha, coluna).toString() : QString());
        vretorno(modulo, static_cast<int>(i) + 1) = partes.join(QStringLiteral("  "));
    }
}

void limparRetornos(Tfrmmodulo& modulo, const DefinicaoBusca& def) {
    for (int n : def.limpaAoFechar)
        vretorno(modulo, n).clear();
}

void abrirLista(db::Conexao& conexao, const DefinicaoLista& def, db::ModeloTabela& modelo) {
    try {
        const QString onde = def.condicao.isEmpty() ? QString() : QStringLiteral(" where ") + def.condicao;
        db::Consulta q(conexao, selecao(def.lista) + onde + QStringLiteral(" order by ") + def.ordem);
        for (auto it = def.parametrosCondicao.cbegin(); it != def.parametrosCondicao.cend(); ++it)
            q.param(it.key(), it.value());
        modelo.carregar(q);
    } catch (const db::Erro&) {
        modelo.limpar();
    }
}

int localizarParcial(const db::ModeloTabela& modelo, const QString& coluna, const QString& texto) {
    // the box is upper case and the list's rows are compared as they are
    // stored, with case; accents do not count
    const QString chave = semAcentos(texto);
    for (int i = 0; i < modelo.rowCount(); ++i)
        if (semAcentos(modelo.valor(i, coluna).toString()).startsWith(chave, Qt::CaseSensitive))
            return i;
    return -1;
}

std::optional<QVariantMap> linhaModelo(const db::ModeloTabela& modelo, int linha) {
    if (linha < 0 || linha >= modelo.rowCount())
        return std::nullopt;
    QVariantMap r;
    for (const QString& c : modelo.nomesColunas())
        r.insert(c, modelo.valor(linha, c));
    return r;
}

}  // namespace core
