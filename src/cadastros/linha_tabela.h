// Column lists of the registration tables kept as member pointers, so that a
// record reads, binds and compares itself column by column from one table.
#pragma once

#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <variant>
#include <vector>

namespace cadastros::linha {

template <class R>
struct Coluna {
    const char* nome;
    std::variant<QString R::*, int R::*, double R::*, core::Moeda R::*, QDateTime R::*> membro;
};

template <class R>
QStringList nomes(const std::vector<Coluna<R>>& colunas);

template <class R>
QString lista(const std::vector<Coluna<R>>& colunas) {
    return nomes(colunas).join(QStringLiteral(", "));
}

template <class R>
R ler(const std::vector<Coluna<R>>& colunas, const db::Consulta& q) {
    R r;
    for (const Coluna<R>& col : colunas) {
        const QString nome = QLatin1String(col.nome);
        const bool nulo = q.ehNulo(nome);
        std::visit(
            [&](auto membro) {
                using T = std::decay_t<decltype(r.*membro)>;
                if constexpr (std::is_same_v<T, QString>)
                    r.*membro = nulo ? QString() : q.texto(nome);
                else if constexpr (std::is_same_v<T, int>)
                    r.*membro = nulo ? 0 : static_cast<int>(q.inteiro(nome));
                else if constexpr (std::is_same_v<T, double>)
                    r.*membro = nulo ? 0.0 : q.real(nome);
                else if constexpr (std::is_same_v<T, core::Moeda>)
                    r.*membro = q.moeda(nome);
                else
                    r.*membro = nulo ? QDateTime() : q.dataHora(nome);
            },
            col.membro);
    }
    return r;
}

template <class R>
std::optional<R> primeiro(const std::vector<Coluna<R>>& colunas, db::Consulta& q) {
    if (!q.proxima())
        return std::nullopt;
    return ler(colunas, q);
}

// The record's columns as the statements bind them (an empty text or an
// invalid date is NULL).
template <class R>
core::LinhaLida valores(const std::vector<Coluna<R>>& colunas, const R& r) {
    core::LinhaLida l;
    for (const Coluna<R>& col : colunas) {
        const QString nome = QLatin1String(col.nome);
        std::visit(
            [&](auto membro) {
                using T = std::decay_t<decltype(r.*membro)>;
                const T& v = r.*membro;
                if constexpr (std::is_same_v<T, QString>)
                    l.insert(nome, v.isNull() ? QVariant() : QVariant(v));
                else if constexpr (std::is_same_v<T, QDateTime>)
                    l.insert(nome, v.isValid() ? QVariant(v) : QVariant());
                else
                    l.insert(nome, QVariant::fromValue(v));
            },
            col.membro);
    }
    return l;
}

template <class R>
QStringList nomes(const std::vector<Coluna<R>>& colunas) {
    QStringList l;
    for (const Coluna<R>& c : colunas)
        l << QLatin1String(c.nome);
    return l;
}

template <class R>
void ligar(const std::vector<Coluna<R>>& colunas, db::Consulta& q, const R& r) {
    const core::LinhaLida l = valores(colunas, r);
    for (auto it = l.cbegin(); it != l.cend(); ++it)
        q.param(it.key(), it.value());
}

// "insert into T (...) values (:...)" and "update T set ... where CODIGO = :CODIGO".
template <class R>
QString insercao(const QString& tabela, const std::vector<Coluna<R>>& colunas) {
    QStringList params;
    for (const Coluna<R>& c : colunas)
        params << QLatin1Char(':') + QLatin1String(c.nome);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(tabela, lista(colunas), params.join(QStringLiteral(", ")));
}

template <class R>
QString atualizacao(const QString& tabela, const std::vector<Coluna<R>>& colunas) {
    QStringList pares;
    for (const Coluna<R>& c : colunas)
        if (QLatin1String(c.nome) != QLatin1String("CODIGO"))
            pares << QLatin1String(c.nome) + QStringLiteral(" = :") + QLatin1String(c.nome);
    return QStringLiteral("update %1 set %2 where CODIGO = :CODIGO").arg(tabela, pares.join(QStringLiteral(", ")));
}

// Writes the record in the transaction: an insert (`lido` core::linhaNova), or
// an update of the row the screen read (`lido`, required), refused with
// core::RegistroAlterado when that row changed or went away since
// (core::conferirLinhaLida).
template <class R>
void gravar(db::Transacao& t, const QString& tabela, const std::vector<Coluna<R>>& colunas, const R& r, bool novo,
            const R* lido) {
    if (!novo)
        core::conferirLinhaLida(t, tabela, nomes(colunas), valores(colunas, core::exigirLinhaLida(lido, tabela)));
    db::Consulta q(t, novo ? insercao(tabela, colunas) : atualizacao(tabela, colunas));
    ligar(colunas, q, r);
    if (q.executar() == 0)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
}

// Deletes the row by code in its own transaction; a row already gone raises
// "Registro não encontrado!!".
inline void excluir(db::Conexao& conexao, const QString& tabela, const QString& CODIGO) {
    db::Transacao t(conexao);
    db::Consulta d(t, QStringLiteral("delete from %1 where CODIGO = :CODIGO").arg(tabela));
    d.param(QStringLiteral("CODIGO"), CODIGO);
    if (d.executar() == 0)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    t.confirmar();
}

// The codes of a table in code order, as the screens browse them.
inline QStringList codigos(db::Conexao& conexao, const QString& tabela) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO from %1 order by CODIGO").arg(tabela));
    QStringList l;
    while (q.proxima())
        l << q.texto(QStringLiteral("CODIGO"));
    return l;
}

}  // namespace cadastros::linha
