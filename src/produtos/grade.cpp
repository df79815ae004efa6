/*
 * Reads a product's grid rows from c000021, builds new ones from the subgroup's numbering and
 * turns an edited grid into database writes. Generated rows stay in memory until the function
 * returned by escritaGrade runs, which compares the grid as read with the grid as held and touches
 * just the differences. Rows are matched by their code throughout, so codes must be unique within
 * a grid. Stock totals are compared as core::Moeda values, both in the check made ahead of a save
 * and in the one made after the writes.
 */
#include "produtos/grade.h"

#include "core/codigos.h"
#include "core/documentos.h"
#include "core/erro.h"
#include "moeda/moeda.h"

#include <QHash>
#include <QSet>

namespace produtos {

namespace {

// Shared by the select and the insert. The insert's values (:C, :P, :N, :B, :E, :COR, :D) follow
// this order, so a column added or moved here must be matched there.
const QString kColunas = QStringLiteral("CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR, DIFERENCA");

}  // namespace

QList<LinhaGrade> lerGrade(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000021 where CODPRODUTO = :P order by CODIGO").arg(kColunas));
    q.param(QStringLiteral("P"), codproduto);
    QList<LinhaGrade> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODPRODUTO")),
                  q.texto(QStringLiteral("NUMERACAO")), q.texto(QStringLiteral("CODBARRA")),
                  q.real(QStringLiteral("ESTOQUE")), q.texto(QStringLiteral("COR")), q.moeda(QStringLiteral("DIFERENCA"))});
    return r;
}

// Product "000123" with ORDEM 5 gives "978" + "000123" + "005" = "978000123005". The EAN-13
// weights 1 and 3 add up to 21 + 42 = 63, so the check digit is 7 and the barcode 9780001230057.
// Text that is not a whole number converts to 0.
QString codigoBarraGrade(const QString& codproduto, int ordem) {
    const QString doze = QStringLiteral("978") + core::zerarcodigo(QString::number(codproduto.trimmed().toLongLong()), 6) +
                         core::zerarcodigo(QString::number(ordem), 3);
    return doze + core::CalculaDigEAN13(doze);
}

QList<LinhaGrade> gerarGrade(db::Conexao& conexao, db::Conexao& econexao2, const QString& codproduto,
                             const QString& codsubgrupo, const QString& codbarraProduto, core::Moeda precovenda) {
    QList<QPair<QString, int>> entradas;
    {
        db::Consulta q(conexao, QStringLiteral("select NUMERACAO, ORDEM from c000020 where CODSUBGRUPO = :S "
                                               "order by CODIGO"));
        q.param(QStringLiteral("S"), codsubgrupo);
        while (q.proxima())
            entradas.append({q.texto(QStringLiteral("NUMERACAO")), static_cast<int>(q.inteiro(QStringLiteral("ORDEM")))});
    }
    // Tested before the codes are drawn, so a subgroup without numbering uses up none of them.
    if (entradas.isEmpty())
        throw core::Erro(QStringLiteral("O subgrupo a qual este produto pertence não possue grade! Favor verificar!"));
    // One code is drawn per entry, and the loop pairs them by index: the first entry in code order
    // gets the first code of the block.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000021"), static_cast<int>(entradas.size()));
    QList<LinhaGrade> r;
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        LinhaGrade l;
        l.codigo = codigos.at(i);
        l.codproduto = codproduto;
        l.numeracao = entradas.at(i).first;
        l.estoque = 1;
        l.diferenca = precovenda;
        // The product's own barcode only decides whether the rows get one; its digits are not
        // used. The row's barcode comes from the product code and the entry's ORDEM.
        if (!codbarraProduto.trimmed().isEmpty())
            l.codbarra = codigoBarraGrade(codproduto, entradas.at(i).second);
        r.append(l);
    }
    return r;
}

// Each row is converted before it is added, so the total builds up in core::Moeda rather than in
// binary fractions.
double somaEstoqueGrade(const QList<LinhaGrade>& grade) {
    core::Moeda soma;
    for (const LinhaGrade& l : grade)
        soma = soma + core::Moeda::deDouble(l.estoque);
    return soma.toDouble();
}

ComparacaoGrade compararGrade(double somaGrade, double estoqueAtual) {
    // four-decimal figures, so 0.1 + 0.2 of the grid equals 0.3
    const core::Moeda grade = core::Moeda::deDouble(somaGrade);
    const core::Moeda atual = core::Moeda::deDouble(estoqueAtual);
    if (grade < atual)
        return ComparacaoGrade::Menor;
    if (grade > atual)
        return ComparacaoGrade::Maior;
    return ComparacaoGrade::Igual;
}

// Without a pending sum the work goes to the overload that takes just the connection and the
// product.
ComparacaoGrade compararGrade(db::Conexao& conexao, const QString& codproduto, std::optional<double> somaPendente) {
    if (!somaPendente)
        return compararGrade(conexao, codproduto);
    db::Consulta q(conexao, QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = :P"));
    q.param(QStringLiteral("P"), codproduto);
    // A product with no row in c000100 counts as stock 0, so a pending sum of 1 then compares as
    // Maior.
    return compararGrade(*somaPendente, q.proxima() ? q.real(QStringLiteral("ESTOQUE_ATUAL")) : 0.0);
}

// The lists are captured by value because the returned function runs later, when the caller's own
// lists may have changed or gone. Inserted rows take the product code handed over at that moment,
// not the one stored in each line.
EscritaProduto escritaGrade(const QList<LinhaGrade>& antes, const QList<LinhaGrade>& depois, bool usaGrade) {
    return [antes, depois, usaGrade](db::Conexao& conexao, const QString& codproduto) {
        QHash<QString, LinhaGrade> lidas;
        for (const LinhaGrade& l : antes)
            lidas.insert(l.codigo, l);
        QSet<QString> ficam;
        for (const LinhaGrade& l : depois)
            ficam.insert(l.codigo);
        for (const LinhaGrade& l : antes) {
            if (ficam.contains(l.codigo))
                continue;
            db::Consulta d(conexao, QStringLiteral("delete from c000021 where CODIGO = :C"));
            d.param(QStringLiteral("C"), l.codigo).executar();
        }
        for (const LinhaGrade& l : depois) {
            const auto lida = lidas.constFind(l.codigo);
            if (lida == lidas.cend()) {
                db::Consulta i(conexao, QStringLiteral("insert into c000021 (%1) values (:C, :P, :N, :B, :E, :COR, :D)")
                                            .arg(kColunas));
                // An empty barcode is stored as null, not as empty text.
                i.param(QStringLiteral("C"), l.codigo)
                    .param(QStringLiteral("P"), codproduto)
                    .param(QStringLiteral("N"), l.numeracao)
                    .param(QStringLiteral("B"), l.codbarra.isEmpty() ? QVariant() : QVariant(l.codbarra))
                    .param(QStringLiteral("E"), l.estoque)
                    .param(QStringLiteral("COR"), l.cor)
                    .param(QStringLiteral("D"), l.diferenca)
                    .executar();
                continue;
            }
            QStringList pares;
            QVariantMap valores;
            // The column name doubles as the parameter name. If only the stock went from 5 to 3,
            // `pares` holds "ESTOQUE = :ESTOQUE" and `valores` the 3, and the other columns stay
            // out of the statement.
            const auto mudou = [&](const char* coluna, const QVariant& antigo, const QVariant& novo) {
                if (antigo != novo) {
                    pares << QStringLiteral("%1 = :%1").arg(QLatin1String(coluna));
                    valores.insert(QString::fromLatin1(coluna), novo);
                }
            };
            mudou("NUMERACAO", lida->numeracao, l.numeracao);
            // Both sides turn an empty barcode into null before comparing, so a row that never had
            // one is not taken as changed.
            mudou("CODBARRA", lida->codbarra.isEmpty() ? QVariant() : QVariant(lida->codbarra),
                  l.codbarra.isEmpty() ? QVariant() : QVariant(l.codbarra));
            mudou("ESTOQUE", lida->estoque, l.estoque);
            mudou("COR", lida->cor, l.cor);
            mudou("DIFERENCA", lida->diferenca, l.diferenca);
            // With no pair collected the update would have an empty set clause, so the row is
            // skipped.
            if (pares.isEmpty())
                continue;
            db::Consulta u(conexao, QStringLiteral("update c000021 set %1 where CODIGO = :CODIGO").arg(pares.join(',')));
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                u.param(it.key(), it.value());
            u.param(QStringLiteral("CODIGO"), l.codigo).executar();
        }
        if (!usaGrade)
            return;
        // Runs on the connection that made the writes, so the sum already includes them.
        // rdb$database is Firebird's one-row table, which brings both figures back in a single
        // row.
        db::Consulta q(conexao, QStringLiteral("select (select coalesce(sum(ESTOQUE), 0) from c000021 where CODPRODUTO = :P), "
                                               "(select coalesce(ESTOQUE_ATUAL, 0) from c000100 where CODPRODUTO = :P) "
                                               "from rdb$database"));
        q.param(QStringLiteral("P"), codproduto);
        q.proxima();
        // A grid of 7 against a stock of 5 throws, while 5 or 3 against 5 passes. The writes above
        // have already been executed by then, so undoing them falls to whoever runs this function.
        if (compararGrade(q.valor(0).toDouble(), q.valor(1).toDouble()) == ComparacaoGrade::Maior)
            throw core::Erro(QString::fromUtf8(kGradeMaior));
    };
}

}  // namespace produtos
