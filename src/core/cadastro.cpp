// Shared rules of the registration screens.
#include "core/cadastro.h"

#include "core/codigos.h"
#include "moeda/moeda.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace core {

// Works in two passes: the text is reduced to its letters and digits, then each 9 of the mask
// takes the next of them while other mask characters are copied. "123.456" under "999-999-99"
// gives "123-456-" and two blanks. The result is as long as the mask; characters beyond its last 9
// are dropped.
QString formatarMascara(const QString& texto, const QString& mascara) {
    QString fonte;
    for (const QChar c : texto)
        if (c.isLetterOrNumber())
            fonte += c;
    QString saida;
    saida.reserve(mascara.size());
    int i = 0;
    for (const QChar m : mascara) {
        if (m != QLatin1Char('9'))
            saida += m;
        else
            saida += i < fonte.size() ? fonte.at(i++) : QLatin1Char(' ');
    }
    return saida;
}

// The match is on the exact text, leading zeros included: "000007" is found, "7" is not.
bool devolveCodigoCancelado(const QString& chave) {
    static const QStringList chaves = {QStringLiteral("000007"), QStringLiteral("000010"), QStringLiteral("000011"),
                                       QStringLiteral("000017"), QStringLiteral("000025"), QStringLiteral("000035"),
                                       QStringLiteral("000064")};
    return chaves.contains(chave);
}

// False also means that nothing was attempted: an unlisted key or an empty code never reaches the
// database.
bool devolverCodigoCancelado(db::Conexao& econexao2, const QString& chave, const QString& codigo) {
    if (!devolveCodigoCancelado(chave) || codigo.isEmpty())
        return false;
    return devolverCodigo(econexao2, chave, codigo);
}

RegistroAlterado::RegistroAlterado()
    : Erro(QStringLiteral("Este registro foi alterado ou excluído em outro terminal depois de aberto aqui.\n"
                          "As alterações não foram gravadas; o registro será recarregado.")) {}

// Always throws, so control does not come back to the caller.
void semLinhaLida(const QString& tabela) {
    throw Erro(QStringLiteral("Alteração em %1 sem o registro como foi lido: nada foi gravado.").arg(tabela));
}

namespace {

// Numbers fall to the default and count as filled, even zero; mesmoValorLido treats zero against
// an empty value itself. A text of blanks is not empty either.
bool vazio(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString().isEmpty();
    case QMetaType::QByteArray: return v.toByteArray().isEmpty();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QDate: return !v.toDate().isValid();
    default: return false;
    }
}

bool numerico(const QVariant& v) {
    // Moeda is compared by meta type because its id is not a compile-time constant and cannot be a
    // case label.
    if (v.metaType() == QMetaType::fromType<Moeda>())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float: return true;
    default: return false;
    }
}

double real(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Moeda>())
        return v.value<Moeda>().toDouble();
    return v.toDouble();
}

// Four decimals, as money and the records' quantities carry them.
bool mesmoNumero(double a, double b) {
    if (a == b)
        return true;
    // Above 1e14 the product with 10000 would near the limit of a 64-bit integer, about 9.2e18,
    // where llround has no defined result. Such values, infinities and NaN are the same only when
    // exactly equal.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e14 || std::fabs(b) > 1e14)
        return false;
    // Rounding absorbs binary noise: 0.1 + 0.2 and 0.3 both give 3000. 1.00004 equals 1, while
    // 1.00006 gives 10001 and differs.
    return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

// The key values come from the row as it was read, so lida must hold the key columns besides those
// compared. A row that is gone and a row with a changed column end in the same RegistroAlterado.
// With no columns, only the row's existence is checked.
void conferir(db::Consulta& q, const QStringList& colunas, const LinhaLida& lida, const QStringList& chaves) {
    for (int i = 0; i < chaves.size(); ++i)
        q.param(QStringLiteral("CHAVE%1").arg(i), lida.value(chaves.at(i)));
    if (!q.proxima())
        throw RegistroAlterado();
    for (const QString& c : colunas)
        if (!mesmoValorLido(lida.value(c), q.valor(c)))
            throw RegistroAlterado();
}

// Builds, for columns A and B and keys K1 and K2 of T, "select A, B from T where K1 = :CHAVE0 and
// K2 = :CHAVE1 with lock". The CHAVE numbers follow the order of chaves, and conferir binds them
// by the same index. The lock keeps other transactions from changing the row between this check
// and the write that follows in the same transaction.
QString selecaoTravada(const QString& tabela, const QStringList& colunas, const QStringList& chaves) {
    // the names come from the code; a screen's map must not make them SQL
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    QStringList nomes = colunas;
    nomes << tabela << chaves;
    if (chaves.isEmpty())
        throw Erro(QStringLiteral("Gravação do cadastro sem chave: %1").arg(tabela));
    for (const QString& c : std::as_const(nomes))
        if (!nome.match(c).hasMatch())
            throw Erro(QStringLiteral("Coluna inválida na gravação do cadastro: %1").arg(c));
    // A select needs at least one column, so the first key stands in when there is nothing to
    // compare.
    const QStringList lista = colunas.isEmpty() ? QStringList{chaves.first()} : colunas;
    QStringList onde;
    for (int i = 0; i < chaves.size(); ++i)
        onde << QStringLiteral("%1 = :CHAVE%2").arg(chaves.at(i)).arg(i);
    return QStringLiteral("select %1 from %2 where %3 with lock")
        .arg(lista.join(QStringLiteral(", ")), tabela, onde.join(QStringLiteral(" and ")));
}

}  // namespace

// The order of the tests matters: empties first, then numbers, dates, bytes and finally text, so
// that values of different types still compare by meaning.
bool mesmoValorLido(const QVariant& lido, const QVariant& agora) {
    const bool lv = vazio(lido), av = vazio(agora);
    if (lv || av) {
        // a record reads NULL as an empty text, a zero or an invalid date
        const QVariant& outro = lv ? agora : lido;
        // Null against 0 is the same value, null against 5 is a change, and so is null against a
        // text of blanks.
        return (lv && av) || (numerico(outro) && real(outro) == 0);
    }
    if (numerico(lido) || numerico(agora))
        return mesmoNumero(real(lido), real(agora));
    const int tl = lido.metaType().id(), ta = agora.metaType().id();
    // A plain date converts to its midnight, so it equals a date and time only at that moment.
    if (tl == QMetaType::QDateTime || ta == QMetaType::QDateTime || tl == QMetaType::QDate || ta == QMetaType::QDate)
        return lido.toDateTime() == agora.toDateTime();
    if (tl == QMetaType::QByteArray && ta == QMetaType::QByteArray)
        return lido.toByteArray() == agora.toByteArray();
    return lido.toString() == agora.toString();
}

void conferirLinhaLida(db::Conexao& conexao, const QString& tabela, const QStringList& colunas, const LinhaLida& lida,
                       const QString& colunaChave) {
    conferirLinhaLida(conexao, tabela, colunas, lida, QStringList{colunaChave});
}

// Runs inside the caller's transaction, so the row stays locked until the caller commits or rolls
// back.
void conferirLinhaLida(db::Transacao& t, const QString& tabela, const QStringList& colunas, const LinhaLida& lida,
                       const QString& colunaChave) {
    db::Consulta q(t, selecaoTravada(tabela, colunas, QStringList{colunaChave}));
    conferir(q, colunas, lida, QStringList{colunaChave});
}

void conferirLinhaLida(db::Conexao& conexao, const QString& tabela, const QStringList& colunas, const LinhaLida& lida,
                       const QStringList& chaves) {
    db::Consulta q(conexao, selecaoTravada(tabela, colunas, chaves));
    conferir(q, colunas, lida, chaves);
}

}  // namespace core
