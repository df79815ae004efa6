// The multi-store replay through the main connection.
#include "core/multiloja.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/inicializacao.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <QRegularExpression>

namespace core {

// The state is built at the first call and lives until the program ends; the same reference goes
// to all callers, so what the main window fills in is what replicar reads.
EstadoMultiloja& estadoMultiloja() {
    static EstadoMultiloja e;
    return e;
}

namespace {

// Table and column names come from the code and the catalogue; they are
// still checked to be plain names before they are put into a statement.
QString nomeSeguro(const QString& nome) {
    // The first character must be a letter or underscore, so an empty name is refused too; a
    // quote, a dot or a semicolon raises Erro before the text can reach a statement.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!valido.match(nome).hasMatch())
        throw Erro(QStringLiteral("Nome inválido: ") + nome);
    // gravar looks the name up in the store's column list by exact text, so "cod_prod" has to
    // become "COD_PROD" first.
    return nome.toUpper();
}

// The two error classes that carry a QString are tried first; what() serves the remaining
// exceptions and is read as UTF-8.
QString textoDoErro(const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    if (const auto* c = dynamic_cast<const Erro*>(&e))
        return c->texto();
    return QString::fromStdString(e.what());
}

// Has to run before existe or gravar for a store, since both write or read through whatever
// database m.Conexao is on.
void irParaLoja(Tfrmmodulo& m, const QString& cnpj) {
    abrirBancoPrincipal(m, arquivoBancoLoja(cnpj));
}

// Only the value is bound; table and column are pasted into the statement, so the caller passes
// them through nomeSeguro first. An empty column answers false without a query: an insertion then
// goes ahead as new and a deletion does nothing.
bool existe(db::Conexao& c, const QString& tabela, const QString& coluna, const QString& valor) {
    if (coluna.isEmpty())
        return false;
    db::Consulta q(c, QStringLiteral("select first 1 1 from ") + tabela + QStringLiteral(" where ") + coluna
                          + QStringLiteral(" = :K"));
    q.param(QStringLiteral("K"), valor);
    return q.proxima();
}

// Writes the snapshot by column name; returns the columns the store lacks.
QStringList gravar(db::Conexao& c, const TOperacao& op, const QString& tabela, bool incluir) {
    // The columns are read from the store being written, whose structure may differ from the one
    // the snapshot came from.
    const QStringList destino = colunasTabela(c, tabela);
    QStringList colunas, ausentes;
    for (auto it = op.TQr.linha.cbegin(); it != op.TQr.linha.cend(); ++it) {
        const QString nome = nomeSeguro(it.key());
        if (destino.contains(nome))
            colunas << nome;
        else
            ausentes << nome;
    }
    // Reached when the snapshot is empty, as lerRegistroReplicado leaves it for a row it did not
    // find, or when no column matches; the statement would have an empty column list.
    if (colunas.isEmpty())
        throw Erro(QStringLiteral("O registro a copiar não foi encontrado."));
    QString sql;
    if (incluir) {
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas << QStringLiteral(":P") + QString::number(i);
        // Columns A and B give "insert into T (A, B) values (:P0, :P1)"; numbering the parameters
        // by position keeps them independent of the column names.
        sql = QStringLiteral("insert into ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", "))
              + QStringLiteral(") values (") + marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
    } else {
        QStringList sets;
        for (int i = 0; i < colunas.size(); ++i)
            sets << colunas[i] + QStringLiteral(" = :P") + QString::number(i);
        // The snapshot's key column is among the assignments as well, so the row is found by aux2
        // under :K and may leave with another key value.
        sql = QStringLiteral("update ") + tabela + QStringLiteral(" set ") + sets.join(QStringLiteral(", "))
              + QStringLiteral(" where ") + nomeSeguro(op.aux1) + QStringLiteral(" = :K");
    }
    db::Consulta q(c, sql);
    // Uses the same positions as the statement: P0 takes the value of colunas[0], so the list must
    // not be reordered in between.
    for (int i = 0; i < colunas.size(); ++i)
        q.param(QStringLiteral("P") + QString::number(i), op.TQr.linha.value(colunas[i]));
    if (!incluir)
        q.param(QStringLiteral("K"), op.aux2);
    q.executar();
    // Commits this one record in this one store; a later failure in replicar cannot take it back.
    c.confirmar();
    return ausentes;
}

}  // namespace

// Naming the columns instead of using "*" ties result position i to colunas[i]. When several rows
// match, the first is taken; when none does, linha stays empty.
RegistroReplicado lerRegistroReplicado(db::Conexao& conexao, const QString& tabela, const QString& coluna,
                                       const QString& valor) {
    RegistroReplicado r;
    r.tabela = nomeSeguro(tabela);
    const QStringList colunas = colunasTabela(conexao, r.tabela);
    db::Consulta q(conexao, QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                                + r.tabela + QStringLiteral(" where ") + nomeSeguro(coluna) + QStringLiteral(" = :K"));
    q.param(QStringLiteral("K"), valor);
    if (q.proxima())
        for (int i = 0; i < colunas.size(); ++i)
            r.linha.insert(colunas[i], q.valor(i));
    return r;
}

// The success text is built without looking at r.erro, so the caller must test that field before
// showing it.
QString mensagemReplicacao(const ResultadoReplicacao& r) {
    QString t = QStringLiteral("Procedimento concluído com sucesso!");
    if (!r.ausentes.isEmpty())
        t += QStringLiteral("\nCampos que não existem e não foram copiados:\n") + r.ausentes.join(QLatin1Char('\n'));
    return t;
}

ResultadoReplicacao replicar(Tfrmmodulo& m, EstadoMultiloja& estado, const QList<TOperacao>& fila,
                             const QList<bool>& marcadas) {
    ResultadoReplicacao r;
    // Kept from the start because it decides both which store an insertion skips and where the
    // connection returns at the end.
    const int atual = estado.MultilojaIndexAtual;
    estado.multiloja_cnpjs_sel.clear();
    // Position 0 reads "loja 1 - " and the name; value(i) gives an empty name when the names list
    // is the shorter one.
    const auto nomeLoja = [&](int i) {
        return QStringLiteral("loja ") + QString::number(i + 1) + QStringLiteral(" - ") + estado.rgmultiloja.value(i);
    };
    // Turns true just before the first switch of database, so a switch that fails halfway still
    // leads to the return below.
    bool saiu = false;
    try {
        for (const TOperacao& op : fila) {
            // A read operation uses no table and is not checked for one. For the others a bad name
            // stops the replay before this operation touches a store.
            const QString tabela = op.TOp == tdtler ? QString() : nomeSeguro(op.TQr.tabela);
            const QString chave = op.aux1.isEmpty() ? QString() : nomeSeguro(op.aux1);
            // Stops at the shorter of the two lists, so a store with no tick of its own counts as
            // not ticked.
            for (int i = 0; i < estado.multiloja_cnpjs.size() && i < marcadas.size(); ++i) {
                if (!marcadas[i])
                    continue;
                // Reading only collects CNPJs and leaves the connection where it is; two read
                // operations in the queue list the same store twice.
                if (op.TOp == tdtler) {
                    estado.multiloja_cnpjs_sel << estado.multiloja_cnpjs[i];
                    continue;
                }
                saiu = true;
                irParaLoja(m, estado.multiloja_cnpjs[i]);
                // Counts visits, not distinct stores: two operations over three stores give 6. It
                // comes before the write, so a declined question is counted too.
                ++r.lojasProcessadas;
                db::Conexao& c = m.Conexao;
                // The rollback has to happen here, while the connection is still on the store
                // whose write failed.
                try {
                    QStringList ausentes;
                    const bool achou = existe(c, tabela, chave, op.aux2);
                    switch (op.TOp) {
                    case tdtinserir:
                        // the caller saved it in the current store
                        if (i == atual)
                            break;
                        // A refused question leaves the store unchanged and is not an error.
                        if (!achou)
                            ausentes = gravar(c, op, tabela, true);
                        else if (dialogos().pergunta(QStringLiteral("Confirmação"),
                                                     QStringLiteral("Já existe um registro com esse código na ")
                                                         + nomeLoja(i) + QStringLiteral(", Deseja atualizar os dados?")))
                            ausentes = gravar(c, op, tabela, false);
                        break;
                    case tdteditar:
                        // Unlike an insertion, a change is also written to the current store when
                        // it is ticked.
                        if (achou)
                            ausentes = gravar(c, op, tabela, false);
                        else if (dialogos().pergunta(QStringLiteral("Confirmação"),
                                                     QStringLiteral("Não existe esse registro na ") + nomeLoja(i)
                                                         + QStringLiteral(", Deseja realizar uma inclusão?")))
                            ausentes = gravar(c, op, tabela, true);
                        break;
                    case tdtexcluir:
                        // A record the store does not have is passed over without a message.
                        if (achou) {
                            db::Consulta(c, QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") + chave
                                                + QStringLiteral(" = :K"))
                                .param(QStringLiteral("K"), op.aux2)
                                .executar();
                            c.confirmar();
                        }
                        break;
                    // Read operations have already left through the continue above.
                    case tdtler:
                        break;
                    }
                    if (!ausentes.isEmpty())
                        r.ausentes << nomeLoja(i) + QStringLiteral(": ") + ausentes.join(QStringLiteral(", "));
                } catch (...) {
                    try {
                        c.desfazer();
                    } catch (...) {
                        // the write's own error is the one to show
                    }
                    // Goes to the outer handler, which drops the remaining stores and operations.
                    throw;
                }
            }
        }
    } catch (const std::exception& e) {
        r.erro = textoDoErro(e);
    }
    // With the default index of -1 there is no store to return to.
    if (saiu && atual >= 0 && atual < estado.multiloja_cnpjs.size()) {
        try {
            irParaLoja(m, estado.multiloja_cnpjs[atual]);
        } catch (const std::exception& e) {
            // A failed return is reported only if nothing failed earlier, so the first cause is
            // kept.
            if (!r.erro)
                r.erro = textoDoErro(e);
        }
    }
    return r;
}

}  // namespace core
