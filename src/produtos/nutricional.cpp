/*
 * Reads, checks and writes a product's row of c000028. One table of nutrients drives everything:
 * it gives the column list shared by the select, the insert and the update, and tells which
 * amounts keep decimals. Typed text is turned into a column value first, and the finished row then
 * goes into a deferred write that runs later with a connection and the product's code.
 */
#include "produtos/nutricional.h"

#include "core/numeros.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace produtos {

const QList<Nutriente>& nutrientes() {
    static const QList<Nutriente> lista = {
        {"VALOR CALÓRICO", "VALOR_CALORICO", "VALOR_CALORICO_VD", false},
        {"CARBOIDRATOS", "CARBOIDRATOS", "CARBOIDRATOS_VD", false},
        {"PROTEÍNAS", "PROTEINAS", "PROTEINAS_VD", false},
        {"GORDURAS TOTAIS", "GORDURASTOTAIS", "GORDURASTOTAIS_VD", true},
        {"GORDURAS SATURADAS", "GORDURASSATURADAS", "GORDURASSATURADAS_VD", true},
        {"COLESTEROL", "COLESTEROL", "COLESTEROL_VD", false},
        {"FIBRA ALIMENTAR", "FIBRA", "FIBRA_VD", false},
        {"CÁLCIO", "CALCIO", "CALCIO_VD", true},
        {"FERRO", "FERRO", "FERRO_VD", true},
        {"SÓDIO", "SODIO", "SODIO_VD", false},
    };
    return lista;
}

const QStringList& codigosQuantidadeNutricional() {
    static const QStringList codigos = {QStringLiteral("65533 - MENOR QUE 5mg"), QStringLiteral("65534 - MENOR QUE 1g"),
                                        QStringLiteral("65535 - QTDE. NÃO SIGNIFICATIVA")};
    return codigos;
}

namespace {

// The two columns of each nutrient follow the fixed three, so a nutrient added to nutrientes()
// reaches the read and both writes, and the table must already have its columns.
QStringList colunas() {
    QStringList r = {QStringLiteral("CODIGO"), QStringLiteral("CODPRODUTO"), QStringLiteral("PORCAO")};
    for (const Nutriente& n : nutrientes())
        r << QString::fromLatin1(n.coluna) << QString::fromLatin1(n.colunaVD);
    return r;
}

}  // namespace

std::optional<InfNutricional> lerInfNutricional(db::Conexao& conexao, const QString& codproduto) {
    const QStringList c = colunas();
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000028 where CODPRODUTO = :P order by CODIGO")
                                .arg(c.join(QStringLiteral(", "))));
    q.param(QStringLiteral("P"), codproduto);
    if (!q.proxima())
        return std::nullopt;
    InfNutricional r;
    for (const QString& coluna : c)
        r.insert(coluna, q.valor(coluna));
    return r;
}

// The "% VD" columns match no amount column, so they stay integer, except the calorie one, which
// is text. For example, "65533 - MENOR QUE 5mg" is cut to "65533" and stored as that integer.
std::optional<QVariant> valorNutricional(const QString& coluna, const QString& texto) {
    QString t = texto.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (coluna == QLatin1String("VALOR_CALORICO_VD"))  // the one text "% VD"
        return t.size() <= 6 ? std::optional<QVariant>(t) : std::nullopt;
    static const QRegularExpression codigo(QStringLiteral("^(6553[3-5]) - "));
    if (const auto m = codigo.match(t); m.hasMatch())
        t = m.captured(1);
    bool decimal = false;
    for (const Nutriente& n : nutrientes())
        if (coluna == QLatin1String(n.coluna))
            decimal = n.decimal;
    const std::optional<double> v = core::numeroDigitado(t);
    if (!v)
        return std::nullopt;
    if (decimal)
        return QVariant(*v);
    // The range is checked before the cast, which is undefined for a double that does not fit an
    // int. So 12.5 is refused here and 12 passes.
    if (*v != std::floor(*v) || std::fabs(*v) > std::numeric_limits<int>::max())
        return std::nullopt;
    return QVariant(static_cast<int>(*v));
}

// The row and the flag are captured by value, so the returned function does not depend on the
// caller's copies still existing.
EscritaProduto escritaInfNutricional(const InfNutricional& linha, bool novo) {
    return [linha, novo](db::Conexao& conexao, const QString& codproduto) {
        QStringList c = colunas();
        QString sql;
        if (novo) {
            QStringList params;
            for (const QString& coluna : c)
                params << QLatin1Char(':') + coluna;
            sql = QStringLiteral("insert into c000028 (%1) values (%2)").arg(c.join(','), params.join(','));
        } else {
            QStringList pares;
            for (const QString& coluna : c)
                if (coluna != QLatin1String("CODIGO"))
                    pares << coluna + QStringLiteral(" = :") + coluna;
            sql = QStringLiteral("update c000028 set %1 where CODIGO = :CODIGO").arg(pares.join(','));
        }
        db::Consulta q(conexao, sql);
        // CODPRODUTO comes from the argument, not from the row, so the code known at writing time
        // wins. CODIGO is bound in both cases: as a value when inserting, in the where clause when
        // updating.
        for (const QString& coluna : c)
            q.param(coluna, coluna == QLatin1String("CODPRODUTO") ? QVariant(codproduto) : linha.value(coluna));
        q.executar();
    };
}

}  // namespace produtos
