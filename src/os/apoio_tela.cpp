/*
 * Turns the codes and partial names of a service order into small value records, reading through
 * the connection the caller passes in and keeping nothing between calls. An empty optional answers
 * both for a code that finds no row and for a row that fails a filter, so callers cannot tell the
 * two apart. The two employee lookups share one private helper. The searches by typed text run
 * over the matching list function, so a text resolves in the same order in which that list is
 * shown.
 */
#include "os/apoio_tela.h"

#include "cadastros/fornecedor.h"
#include "cadastros/funcionario.h"
#include "cadastros/regioes_cidades.h"
#include "cadastros/servicos.h"
#include <algorithm>

namespace os {

namespace {

// soTecnico adds the technician mark to the active check (SITUACAO 1). An employee deactivated
// since then resolves to nothing, even where an older order still carries the code.
std::optional<Nomeado> funcionario(db::Conexao& conexao, const QString& codigo, bool soTecnico) {
    const auto f = cadastros::lerFuncionario(conexao, codigo);
    if (!f || f->SITUACAO != 1 || (soTecnico && f->F_TECNICO != 1))
        return std::nullopt;
    // The code handed back is the one held in the row, not the text that was asked for.
    return Nomeado{f->CODIGO, f->NOME, {}};
}

ServicoCatalogo catalogo(const cadastros::Servico& s) { return {s.CODIGO, s.SERVICO, s.VALOR}; }

}  // namespace

std::optional<Nomeado> atendente(db::Conexao& conexao, const QString& codigo) {
    return funcionario(conexao, codigo, false);
}

std::optional<Nomeado> tecnico(db::Conexao& conexao, const QString& codigo) {
    return funcionario(conexao, codigo, true);
}

// The support rows are generic, so the columns go by position: value 0 is matched as the code and
// value 1 becomes the name. The match is exact, so the code must be spelled as it is stored.
std::optional<Nomeado> setor(db::Conexao& conexao, const QString& codigo) {
    for (const cadastros::LinhaApoio& l : cadastros::lerApoio(conexao, cadastros::TabelaApoio::Setor))
        if (l.value(0) == codigo)
            return Nomeado{codigo, l.value(1), {}};
    return std::nullopt;
}

std::optional<Nomeado> veiculoProprio(db::Conexao& conexao, const QString& codigo) {
    const auto v = cadastros::lerVeiculo(conexao, codigo);
    if (!v)
        return std::nullopt;
    return Nomeado{v->CODIGO, v->NOME, {}};
}

std::optional<Nomeado> terceiro(db::Conexao& conexao, const QString& codigo) {
    const auto f = cadastros::lerFornecedor(conexao, codigo);
    if (!f || f->ASSISTENCIA_TECNICA != 1)
        return std::nullopt;
    return Nomeado{f->CODIGO, f->NOME, f->CONTATO1};
}

// Unlike the employee lookups, this one returns the code exactly as it was given and applies no
// status filter.
std::optional<Nomeado> cliente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return Nomeado{codigo, q.texto(QStringLiteral("NOME")), {}};
}

std::optional<ServicoCatalogo> servicoPorCodigo(db::Conexao& conexao, const QString& codigo) {
    const auto s = cadastros::lerServico(conexao, codigo);
    if (!s)
        return std::nullopt;
    return catalogo(*s);
}

QList<ServicoCatalogo> servicosPorDescricao(db::Conexao& conexao) {
    QList<ServicoCatalogo> r;
    for (const cadastros::Servico& s : cadastros::lerServicos(conexao))
        r << catalogo(s);
    // QString's operator compares code units, so upper case sorts before lower: "Zinco" comes
    // before "abrir". The stable sort keeps equal descriptions in the order they were read.
    std::stable_sort(r.begin(), r.end(),
                     [](const ServicoCatalogo& a, const ServicoCatalogo& b) { return a.servico < b.servico; });
    return r;
}

std::optional<ServicoCatalogo> servicoPorDescricao(db::Conexao& conexao, const QString& texto) {
    const QString t = texto.trimmed();
    // Every description begins with the empty text, so without this check a blank field would pick
    // the first service of the catalogue.
    if (t.isEmpty())
        return std::nullopt;
    const QList<ServicoCatalogo> todos = servicosPorDescricao(conexao);
    // The exact match needs its own pass. With "TROCA DE OLEO" and "Troca" in the catalogue, the
    // longer one sorts first, and a single prefix pass would return it for "troca".
    for (const ServicoCatalogo& s : todos)
        if (s.servico.compare(t, Qt::CaseInsensitive) == 0)
            return s;
    for (const ServicoCatalogo& s : todos)
        if (s.servico.startsWith(t, Qt::CaseInsensitive))
            return s;
    return std::nullopt;
}

QStringList nomesMarcas(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000019 where NOME is not null order by NOME"));
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("NOME"));
    return r;
}

std::optional<int> periodoPeriodico(db::Conexao& conexao, const QString& codcliente, const QString& marca,
                                    const QString& modelo, const QString& serial) {
    db::Consulta q(conexao, QStringLiteral("select first 1 PERIODO from SERVICOS_PERIODICOS where CODCLIENTE = :c "
                                           "and MARCA = :m and MODELO = :o and SERIE = :s"));
    q.param(QStringLiteral("c"), codcliente)
        .param(QStringLiteral("m"), marca)
        .param(QStringLiteral("o"), modelo)
        .param(QStringLiteral("s"), serial);
    if (!q.proxima())
        return std::nullopt;
    // A null PERIODO gives 0, which keeps a scheduled machine without a period apart from one that
    // is not in the schedule.
    return q.ehNulo(QStringLiteral("PERIODO")) ? 0 : int(q.inteiro(QStringLiteral("PERIODO")));
}

QList<cadastros::ClienteVeiculo> veiculosDoCliente(db::Conexao& conexao, const QString& codcliente) {
    QStringList codigos;
    {
        // The codes are gathered first and the query leaves scope before the vehicles are read one
        // by one, so this cursor is not held open across those lookups. A code that no longer
        // reads back is left out of the result.
        db::Consulta q(conexao, QStringLiteral("select CODIGO from c000063 where CODCLIENTE = :c order by VEICULO, CODIGO"));
        q.param(QStringLiteral("c"), codcliente);
        while (q.proxima())
            codigos << q.texto(QStringLiteral("CODIGO"));
    }
    QList<cadastros::ClienteVeiculo> r;
    for (const QString& c : codigos)
        if (auto v = cadastros::lerClienteVeiculo(conexao, c))
            r << *v;
    return r;
}

std::optional<cadastros::ClienteVeiculo> veiculoDoClientePorNome(db::Conexao& conexao, const QString& codcliente,
                                                                 const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The list is ordered by VEICULO and then CODIGO, so of two vehicles with the same name the
    // one with the lower code wins.
    for (const cadastros::ClienteVeiculo& v : veiculosDoCliente(conexao, codcliente))
        if (v.VEICULO.startsWith(t, Qt::CaseInsensitive))
            return v;
    return std::nullopt;
}

}  // namespace os
