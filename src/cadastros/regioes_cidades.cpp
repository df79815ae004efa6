/*
 * Reads, saves, deletes and searches the rows of five small tables with one set of functions. A
 * DefinicaoApoio supplies the table, counter, columns and order, and the SQL is assembled from it;
 * a row is a plain list of texts matched to the columns by position. CODIGO must stay first in
 * each definition, because saving and deleting take the key from position 0.
 */
#include "cadastros/regioes_cidades.h"

#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/logs.h"
#include "core/texto.h"

namespace cadastros {

// Returns one of five shared constants, built on the first call. A new table needs its definition
// here and a case in the switch; without the case it would be handled as the sector table.
const DefinicaoApoio& definicaoApoio(TabelaApoio tabela) {
    static const DefinicaoApoio regiao{QStringLiteral("c000005"), QStringLiteral("000005"),
                                       {QStringLiteral("CODIGO"), QStringLiteral("REGIAO")}, QStringLiteral("REGIAO"),
                                       QStringLiteral("CODIGO")};
    static const DefinicaoApoio cidade{
        QStringLiteral("c000006"),
        QStringLiteral("000006"),
        {QStringLiteral("CODIGO"), QStringLiteral("CIDADE"), QStringLiteral("UF"), QStringLiteral("CEP"),
         QStringLiteral("MUNICIPIO"), QStringLiteral("IBGE"), QStringLiteral("ESTADO")},
        QStringLiteral("CIDADE"),
        QStringLiteral("CIDADE")};
    static const DefinicaoApoio cnae{QStringLiteral("cnae"), QStringLiteral("CNAE"),
                                     {QStringLiteral("CODIGO"), QStringLiteral("CNAE"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("ABREVIADO")},
                                     QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO")};
    static const DefinicaoApoio setor{QStringLiteral("c000052"), QStringLiteral("000052"),
                                      {QStringLiteral("CODIGO"), QStringLiteral("SETOR")}, QStringLiteral("SETOR"),
                                      QStringLiteral("CODIGO")};
    static const DefinicaoApoio grupoServico{QStringLiteral("c000012"), QStringLiteral("000012"),
                                             {QStringLiteral("CODIGO"), QStringLiteral("GRUPO")},
                                             QStringLiteral("GRUPO"), QStringLiteral("CODIGO")};
    switch (tabela) {
    case TabelaApoio::Regiao: return regiao;
    case TabelaApoio::GrupoServico: return grupoServico;
    case TabelaApoio::Cidade: return cidade;
    case TabelaApoio::Cnae: return cnae;
    case TabelaApoio::Setor: break;
    }
    return setor;
}

// CODIGO as second key gives rows with equal names, such as two cities called the same, a fixed
// order between readings.
QList<LinhaApoio> lerApoio(db::Conexao& conexao, TabelaApoio tabela) {
    const DefinicaoApoio& d = definicaoApoio(tabela);
    db::Consulta q(conexao, QStringLiteral("select %1 from %2 order by %3, CODIGO")
                                .arg(d.colunas.join(QStringLiteral(", ")), d.tabela, d.ordem));
    QList<LinhaApoio> linhas;
    while (q.proxima()) {
        LinhaApoio l;
        for (const QString& c : d.colunas)
            l << q.texto(c);
        linhas << l;
    }
    return linhas;
}

// Changes linha in place, so the caller's row ends up padded, with its name in upper case and,
// when new, with its code.
void gravarApoio(db::Conexao& Conexao, db::Conexao& econexao2, TabelaApoio tabela, LinhaApoio& linha,
                 const LinhaApoio* lida) {
    const DefinicaoApoio& d = definicaoApoio(tabela);
    // A short row is filled with null texts so that each column has a value to index and bind
    // below.
    while (linha.size() < d.colunas.size())
        linha << QString();
    // The position varies by table: 1 for REGIAO, but 2 for DESCRICAO in cnae. colunaNome must be
    // one of colunas, or indexOf gives -1 and the accesses below go out of range.
    const int nome = static_cast<int>(d.colunas.indexOf(d.colunaNome));
    // Refused before a code is drawn, so a blank sector uses up no number. The trim serves only
    // the test; the stored name keeps its spaces.
    if (tabela == TabelaApoio::Setor && linha[nome].trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Setor Não Pode Ficar em Branco, Verifique!"), QStringLiteral("Atenção!"),
                           d.colunaNome);
    linha[nome] = core::maiusculas(linha[nome]);
    const bool nova = linha[0].isEmpty();
    // An update needs the row as it was read: lida is dereferenced further down without another
    // check.
    if (!nova)
        core::exigirLinhaLida(lida, d.tabela);
    // Drawn through the second connection before the transaction below opens, so rolling that one
    // back does not return the number.
    if (nova)
        linha[0] = core::codifica(econexao2, d.sequencia);

    QStringList pares, params;
    for (const QString& c : d.colunas) {
        pares << c + QStringLiteral(" = :") + c;
        params << QLatin1Char(':') + c;
    }
    db::Transacao t(Conexao);
    // Compares the stored row with lida in the same transaction as the update, and before it, so
    // another user's change is reported instead of overwritten.
    if (!nova) {
        core::LinhaLida l;
        for (int i = 0; i < d.colunas.size(); ++i)
            l.insert(d.colunas[i], lida->value(i));
        core::conferirLinhaLida(t, d.tabela, d.colunas, l);
    }
    // mid(1) drops the CODIGO pair, so the key is never rewritten: regions give "update c000005
    // set REGIAO = :REGIAO where CODIGO = :CODIGO".
    db::Consulta q(t, nova ? QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(d.tabela, d.colunas.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))
                           : QStringLiteral("update %1 set %2 where CODIGO = :CODIGO")
                                 .arg(d.tabela, pares.mid(1).join(QStringLiteral(", "))));
    // CODIGO is bound in both cases, as a value of the insert or as the key in the update's where
    // clause.
    for (int i = 0; i < d.colunas.size(); ++i)
        q.param(d.colunas[i], linha[i]);
    q.executar();
    t.confirmar();
}

// Returns silently, with nothing deleted or logged, for cities, an empty row, or a row without
// CODIGO, which was never saved.
void excluirApoio(db::Conexao& Conexao, db::Conexao& conn, TabelaApoio tabela, const LinhaApoio& linha, int idUC,
                  const std::function<bool(const QString& FUNCAO, int nivel)>& autentica) {
    const DefinicaoApoio& d = definicaoApoio(tabela);
    if (tabela == TabelaApoio::Cidade || linha.isEmpty() || linha[0].isEmpty())
        return;
    // A missing autentica counts as a refusal, and the test comes first because calling an empty
    // std::function throws. Sectors can't be deleted by a caller that relies on the default
    // argument.
    if (tabela == TabelaApoio::Setor && (!autentica || !autentica(QStringLiteral("Excluir setor"), 4)))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    db::Transacao t(Conexao);
    db::Consulta q(t, QStringLiteral("delete from %1 where CODIGO = :CODIGO").arg(d.tabela));
    q.param(QStringLiteral("CODIGO"), linha[0]);
    q.executar();
    t.confirmar();
    // Logged after the commit, so a failed deletion leaves no entry, and a failed log does not
    // bring the row back. Position 1 is the activity code for CNAE and the name for sectors.
    if (tabela == TabelaApoio::Cnae)
        core::logUC(conn, idUC, QStringLiteral("Excluiu CNAE - ") + linha.value(1), 3);
    else if (tabela == TabelaApoio::Setor)
        core::logUC(conn, idUC, QStringLiteral("Excluiu Setor - ") + linha.value(1), 3);
}

// Scans in the order given, so the listing's order decides between several matches: for CENTRO,
// NORTE, NOROESTE the text "no" returns 1. value() yields a null text for a column the row lacks,
// which no typed text matches.
int localizarInicio(const QList<LinhaApoio>& linhas, int coluna, const QString& texto) {
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].value(coluna).startsWith(texto, Qt::CaseInsensitive))
            return i;
    return -1;
}

}  // namespace cadastros
