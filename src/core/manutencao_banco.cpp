/*
 * Rewrites data across whole tables, either emptying them or filling one column on every row. The
 * bulk jobs open their own transaction through postar, so a failure partway leaves nothing behind.
 * The two column tools instead run in whatever transaction the connection holds, and the caller
 * decides whether it stays. Names typed by the user go through the catalogue checks first, and
 * only the spelling these return is put into the SQL text.
 */
#include "core/manutencao_banco.h"

#include "core/codigos.h"
#include "core/comparador_estrutura.h"
#include "core/erro.h"
#include "core/postagem.h"

#include <QSet>

namespace core {

namespace {

// Identifiers cannot be bound as parameters, so they are quoted into the statement. A quote inside
// the name is not doubled: pass only names that tabelaExistente or colunaExistente returned.
QString aspas(const QString& nome) { return QLatin1Char('"') + nome + QLatin1Char('"'); }

}  // namespace

void limparBanco(db::Conexao& conexao) {
    QSet<QString> existentes;
    {
        // The catalogue pads names with blanks, so without the trim no lookup below would match.
        // Views and system tables are left out.
        db::Consulta q(conexao, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                               "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
        while (q.proxima())
            existentes.insert(q.valor(0).toString().toUpper());
    }
    // Ends the transaction the catalogue read ran in, before postar begins the deleting one.
    conexao.desfazer();
    QStringList tabelas;
    // the movements go first, while their products and balance rows are still
    // there: a movement deleted after its product would make the balance
    // trigger look for a row another desk might be creating
    tabelas << QStringLiteral("C000032");
    // C000032 is already first in the list, and C000035 must survive. Starting at 5 is what spares
    // C000004.
    for (int n = 5; n <= 100; ++n)
        if (n != 35 && n != 32)
            tabelas << QStringLiteral("C") + zerarcodigo(QString::number(n), 6);
    core::postar(conexao, [&] {
        for (const QString& t : tabelas) {
            // The numbering may have gaps, and a delete on an absent table would fail and roll
            // back the whole clearing.
            if (!existentes.contains(t))
                continue;
            const QString filtro =
                t == QStringLiteral("C000045") ? QStringLiteral(" where CODIGO <> '000099'") : QString();
            db::Consulta(conexao, QStringLiteral("delete from ") + t + filtro).executar();
        }
        // the deleted movements noted their quantities for balance rows that
        // are gone now too: nothing is left to fold at the commit
        db::Consulta(conexao, QStringLiteral("delete from ESTOQUE_PENDENTE")).executar();
        db::Consulta(conexao, QStringLiteral("update c000000 set sequencia = 1 "
                                             "where codigo not in ('000001','000002','000003','000035')"))
            .executar();
    });
}

void criarProdutosEmBranco(db::Conexao& conexao, int quantidade, int inicial) {
    if (quantidade < 0 || inicial < 0)
        throw Erro(QStringLiteral("Informe números positivos."));
    core::postar(conexao, [&] {
        // Prepared once; each turn of the loop changes only the code. With inicial 10 and
        // quantidade 3 the rows are 000010, 000011 and 000012.
        db::Consulta& q = conexao.preparada(
            QStringLiteral("insert into c000025 (CODIGO, CODFORNECEDOR, CODGRUPO) values (:c, '000999', '000001')"));
        for (int i = 0; i < quantidade; ++i)
            q.param(0, zerarcodigo(QString::number(inicial + i), 6)).executar();
    });
}

QString tabelaExistente(db::Conexao& conexao, const QString& tabela) {
    const QString nome = tabela.trimmed().toUpper();
    if (!nome.isEmpty() && lerEstrutura(conexao).tabelas.contains(nome))
        return nome;
    throw Erro(QStringLiteral("A tabela \"%1\" não existe.").arg(tabela.trimmed()));
}

QString colunaExistente(db::Conexao& conexao, const QString& tabela, const QString& coluna) {
    const QString t = tabela.trimmed().toUpper();
    const QString nome = coluna.trimmed().toUpper();
    // One reading of the structure serves both checks, so the error can tell a missing table from
    // a missing column.
    const Estrutura e = lerEstrutura(conexao);
    if (!e.tabelas.contains(t))
        throw Erro(QStringLiteral("A tabela \"%1\" não existe.").arg(tabela.trimmed()));
    for (const ColunaEstrutura& c : e.tabelas.value(t))
        if (!nome.isEmpty() && c.nome == nome)
            return nome;
    throw Erro(QStringLiteral("O campo \"%1\" não existe na tabela %2.").arg(coluna.trimmed(), t));
}

QStringList codificarCampo(db::Conexao& conexao, const QString& tabela, const QString& campo) {
    const QString t = tabelaExistente(conexao, tabela);
    const QString c = colunaExistente(conexao, t, campo);
    QStringList valores;
    // Read before the update, one entry per row; a null comes back as an empty string.
    db::Consulta q(conexao, QStringLiteral("select %1 from %2").arg(aspas(c), aspas(t)));
    while (q.proxima())
        valores << q.valor(0).toString();
    // written back unchanged: the table's triggers run once for every row
    db::Consulta(conexao, QStringLiteral("update %2 set %1 = %1").arg(aspas(c), aspas(t))).executar();
    return valores;
}

int unificarCampos(db::Conexao& conexao, const QString& tabela, const QString& campo, const QString& campo1,
                   const QString& campo2) {
    const QString t = tabelaExistente(conexao, tabela);
    const QString c = colunaExistente(conexao, t, campo);
    const QString c1 = colunaExistente(conexao, t, campo1);
    const QString c2 = colunaExistente(conexao, t, campo2);
    // The second source comes first: campo1 "Silva" and campo2 "Ana" give "Ana Silva". Without
    // coalesce one null would make the whole result null; with it, two nulls leave a single space.
    return db::Consulta(conexao, QStringLiteral("update %1 set %2 = coalesce(%4, '') || ' ' || coalesce(%3, '')")
                                     .arg(aspas(t), aspas(c), aspas(c1), aspas(c2)))
        .executar();
}

}  // namespace core
