/*
 * Shared groundwork for the Sintegra registers: query rows are copied out, read through typed
 * accessors, grouped and stripped of repeats, and finished lines are handed to the context while
 * refusals are tallied. LinhasDistintas pulls rows from an open query into LinhaSintegra copies
 * and relies on compararValores both to find where a group ends and to sort inside it. Partner
 * data comes from a cached lookup by code. When the context refuses a line, entregarLinha appends
 * the error text its caller builds, for which blocoErroRegistro supplies the frame.
 */
#include "sped/registro_sintegra.h"

#include "core/codigos.h"
#include "core/numeros.h"
#include "db/erro.h"

#include <QDateTime>

#include <algorithm>

namespace sped {

// `bloco` is called only on a refusal, so accepted lines never pay for building the error text.
// `resultado` is only ever lowered to false here, so the caller must start it at true and can pass
// the same variable through a whole register.
void entregarLinha(ContextoRegistro& contexto, const QString& resposta, const std::function<QString()>& bloco,
                   QString& erro, int& aceitos, int& recusados, bool& resultado) {
    if (contexto.gravar(resposta)) {
        ++aceitos;
        return;
    }
    ++recusados;
    resultado = false;
    erro += bloco();
}

// Detects a refusal by comparing `recusados` before and after the plain overload. The invoice is
// noted once in the context, however many of its lines are refused.
void entregarLinha(ContextoRegistro& contexto, const QString& resposta, const QString& nota,
                   const std::function<QString()>& bloco, QString& erro, int& aceitos, int& recusados,
                   bool& resultado) {
    const int antes = recusados;
    entregarLinha(contexto, resposta, bloco, erro, aceitos, recusados, resultado);
    if (recusados != antes && !contexto.notasRecusadas.contains(nota))
        contexto.notasRecusadas << nota;
}

// Blank and "isento" in any letter case both become the literal ISENTO; other values lose their
// mask.
QString ieSintegra(const QString& ie) {
    const QString t = ie.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ISENTO");
    return RetirarMascara(t);
}

// DEPOIS is an exclusive bound, midnight of the day after the period. For a period ending 31/01 it
// is 01/02 00:00, so a movement stamped 31/01 18:30 still comes before it.
void vincularPeriodo(db::Consulta& consulta, const ContextoRegistro& contexto) {
    consulta.param(QStringLiteral("INICIO"), QDateTime(contexto.inicio, QTime(0, 0)))
        .param(QStringLiteral("DEPOIS"), QDateTime(contexto.fim.addDays(1), QTime(0, 0)));
}

// Names are kept in upper case, and when a query repeats a name the first column wins. The map is
// held by a shared pointer so the rows of one query can use a single copy.
LinhaSintegra::Colunas LinhaSintegra::colunasDe(const db::Consulta& consulta) {
    auto nomes = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < consulta.colunas(); ++i) {
        const QString nome = consulta.nomeColuna(i).toUpper();
        if (!nomes->contains(nome))
            nomes->insert(nome, i);
    }
    return nomes;
}

LinhaSintegra::LinhaSintegra(const db::Consulta& consulta, Colunas colunas) : colunas_(std::move(colunas)) {
    const int n = consulta.colunas();
    valores_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        valores_.push_back(consulta.valor(i));
}

const QVariant& LinhaSintegra::valor(const QString& coluna) const {
    // The name is tried as given first, so callers passing upper case skip the conversion.
    auto it = colunas_->constFind(coluna);
    if (it == colunas_->constEnd())
        it = colunas_->constFind(coluna.toUpper());
    if (it == colunas_->constEnd())
        throw db::Erro(QStringLiteral("Coluna inexistente na consulta: ") + coluna);
    return valor(*it);
}

// Fifteen significant digits hide binary noise in doubles: 0.30000000000000004 reads as "0.3".
QString LinhaSintegra::texto(const QString& coluna) const {
    const QVariant& v = valor(coluna);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Null gives a default amount, while text that does not parse or a number out of range raises
// db::Erro naming the column.
core::Moeda LinhaSintegra::moeda(const QString& coluna) const {
    const QVariant& v = valor(coluna);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        std::int64_t dm = 0;
        // Integers are scaled exactly to ten-thousandths, 12 becoming 120000. If the product
        // overflows, the value falls through to the double conversion below.
        if (!__builtin_mul_overflow(v.toLongLong(), std::int64_t{10000}, &dm))
            return core::Moeda::deDecimilesimos(dm);
    }
    if (v.typeId() == QMetaType::QString) {
        const auto m = core::Moeda::deTexto(v.toString());
        if (!m)
            throw db::Erro(QStringLiteral("A coluna %1 não contém um valor.").arg(coluna));
        return *m;
    }
    try {
        return core::Moeda::deDouble(v.toDouble());
    } catch (const std::exception&) {
        throw db::Erro(
            QStringLiteral("A coluna %1 contém um valor fora do intervalo de valores monetários.").arg(coluna));
    }
}

QDate LinhaSintegra::data(const QString& coluna) const {
    const QVariant& v = valor(coluna);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime LinhaSintegra::dataHora(const QString& coluna) const {
    const QVariant& v = valor(coluna);
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

// Three-way comparison giving -1, 0 or 1. Null sorts before any value and equals another null. The
// type of `a` picks the comparison and `b` is converted to it, so both should come from the same
// column.
int compararValores(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    const auto sinal = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (a.typeId()) {
    case QMetaType::QString: {
        // the shorter text is compared as if filled with blanks
        const QString x = a.toString(), y = b.toString();
        // "AB" and "AB  " therefore compare equal. The order is by UTF-16 code unit, not by
        // locale.
        const qsizetype n = std::max(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t cx = i < x.size() ? x.at(i).unicode() : u' ';
            const char16_t cy = i < y.size() ? y.at(i).unicode() : u' ';
            if (cx != cy)
                return cx < cy ? -1 : 1;
        }
        return 0;
    }
    case QMetaType::Double:
        return sinal(a.toDouble(), b.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return sinal(a.toLongLong(), b.toLongLong());
    case QMetaType::QDateTime:
        return sinal(a.toDateTime(), b.toDateTime());
    case QMetaType::QDate:
        return sinal(a.toDate(), b.toDate());
    case QMetaType::QTime:
        return sinal(a.toTime(), b.toTime());
    default:
        return QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
               : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                      : 0;
    }
}

LinhasDistintas::LinhasDistintas(db::Consulta& consulta, const QStringList& chaves)
    : consulta_(consulta), nomesChaves_(chaves) {}

bool LinhasDistintas::mesmasChaves(const LinhaSintegra& a, const LinhaSintegra& b) const {
    for (int c : chaves_)
        if (compararValores(a.valor(c), b.valor(c)) != 0)
            return false;
    return true;
}

// Steps through the buffered group, then loads the next one. The query must deliver rows ordered
// by the keys, because a group ends at the first differing row and repeats are removed only inside
// a group. With keys 1, 1, 2 the first call reads three rows, buffers two and keeps the third in
// `seguinte_`.
bool LinhasDistintas::proxima() {
    if (posicao_ + 1 < grupo_.size()) {
        ++posicao_;
        return true;
    }
    grupo_.clear();
    posicao_ = 0;
    if (!seguinte_) {
        // `fim_` is tested first so that an exhausted query is not read again.
        if (fim_ || !consulta_.proxima()) {
            fim_ = true;
            return false;
        }
        // Key names are resolved to indexes once, on the first row; a query without rows never
        // gets to this check.
        if (!colunas_) {
            colunas_ = LinhaSintegra::colunasDe(consulta_);
            for (const QString& nome : nomesChaves_) {
                const auto it = colunas_->constFind(nome.toUpper());
                if (it == colunas_->constEnd())
                    throw db::Erro(QStringLiteral("Coluna inexistente na consulta: ") + nome);
                chaves_.push_back(*it);
            }
        }
        seguinte_.emplace(consulta_, colunas_);
    }
    grupo_.push_back(std::move(*seguinte_));
    seguinte_.reset();
    while (consulta_.proxima()) {
        LinhaSintegra l(consulta_, colunas_);
        if (!mesmasChaves(l, grupo_.front())) {
            seguinte_.emplace(std::move(l));
            break;
        }
        grupo_.push_back(std::move(l));
    }
    fim_ = !seguinte_;
    // Sorting on all columns, in select order, puts identical rows side by side, which std::unique
    // needs, and makes the order within a group independent of how the database returned it.
    if (grupo_.size() > 1) {
        const auto comparar = [](const LinhaSintegra& a, const LinhaSintegra& b) {
            for (int i = 0; i < a.colunas(); ++i)
                if (const int c = compararValores(a.valor(i), b.valor(i)))
                    return c;
            return 0;
        };
        std::stable_sort(grupo_.begin(), grupo_.end(),
                         [&](const LinhaSintegra& a, const LinhaSintegra& b) { return comparar(a, b) < 0; });
        grupo_.erase(std::unique(grupo_.begin(), grupo_.end(),
                                 [&](const LinhaSintegra& a, const LinhaSintegra& b) { return comparar(a, b) == 0; }),
                     grupo_.end());
    }
    return true;
}

// Customers get an empty IE column so that `ler` can read the same four names from either table.
ParceirosSintegra::ParceirosSintegra(db::Transacao& transacao, bool fornecedor)
    : consulta_(transacao,
                fornecedor ? QStringLiteral("select CNPJ as DOCUMENTO, IE, UF, NOME from c000009 where CODIGO = :C")
                           : QStringLiteral("select CPF as DOCUMENTO, '' as IE, UF, NOME from c000007 "
                                            "where CODIGO = :C")) {}

// The normalised code is the cache key, so spellings that normalise alike share one query. A code
// not found is cached too, as an empty partner. The returned reference points into the cache, so
// do not hold it across another call, which may insert.
const ParceiroSintegra& ParceirosSintegra::ler(const QString& codigoCliente) {
    const QString codigo = core::zerarcodigo(codigoCliente.trimmed(), 6);
    const auto it = lidos_.constFind(codigo);
    if (it != lidos_.constEnd())
        return *it;
    ParceiroSintegra p;
    consulta_.param(QStringLiteral("C"), codigo);
    if (consulta_.proxima()) {
        p.documento = consulta_.texto(QStringLiteral("DOCUMENTO"));
        p.ie = consulta_.texto(QStringLiteral("IE"));
        p.uf = consulta_.texto(QStringLiteral("UF"));
        p.nome = consulta_.texto(QStringLiteral("NOME"));
    }
    consulta_.fechar();
    return *lidos_.insert(codigo, p);
}

// The cut comes before the trim: "000123456" gives "0123456", but a trailing blank uses up one of
// the seven places.
QString numeroNotaRegistro(const QString& numero) { return numero.right(7).trimmed(); }

// Lines are separated by a bare carriage return. The title is filled with dashes to 78 characters,
// so one of 13 gets 65; a longer title is not cut. The closing rule has no return after it, since
// the next block starts with its own.
QString blocoErroRegistro(const QString& titulo, const QStringList& linhas) {
    constexpr int kLargura = 78;
    QString r = QLatin1Char('\r') + titulo.leftJustified(kLargura, u'-') + QLatin1Char('\r');
    for (const QString& l : linhas)
        r += l + QLatin1Char('\r');
    return r + QString(kLargura, u'-');
}

}  // namespace sped
