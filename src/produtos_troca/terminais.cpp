// The direct update of the checkout terminals. Values cross as the columns'
// own types (prices as numbers, dates as dates), never through a locale's
// text. Each terminal keeps its own state in its queue column, so one
// terminal that is off never costs another its changes.
#include "produtos_troca/terminais.h"

#include "core/codigos.h"
#include "db/conexao.h"
#include "db/erro.h"

#include <QThread>
#include <optional>

namespace produtos_troca {

namespace {

// One string drives everything about a product row: the select list here, and through the split
// below the column names and parameter names that gravar uses. The separator must stay exactly a
// comma and one space. Positions matter too: CODIGO must come first because gravar takes it as the
// key, and the reports read PRODUTO at index 1 and CODBARRA at index 5.
const QString kColunasProduto = QStringLiteral(
    "CODIGO, PRODUTO, CODMARCA, ESTOQUE, PRECOVENDA, CODBARRA, UNIDADE, CODALIQUOTA, ALIQUOTA, CST");
// Built from the constant above, so it must stay below it: constants of one source file are
// initialised in the order they are written.
const QStringList kCamposProduto = kColunasProduto.split(QStringLiteral(", "));

// A record read from one database, its columns by name in the order asked.
using Registro = QList<QVariant>;

// An empty result means that no row has this code, which callers must tell apart from a row whose
// columns are null. Table and column names are pasted into the SQL because a parameter can only
// stand for a value; the code itself is bound.
std::optional<Registro> lerRegistro(db::Conexao& c, const QString& colunas, const QString& tabela,
                                    const QString& codigo) {
    db::Consulta q(c, QStringLiteral("select %1 from %2 where CODIGO = :CODIGO").arg(colunas, tabela));
    q.param(QStringLiteral("CODIGO"), codigo);
    if (!q.proxima())
        return std::nullopt;
    Registro r;
    for (int i = 0; i < q.colunas(); ++i)
        r << q.valor(i);
    return r;
}

bool existe(db::Conexao& c, const QString& tabela, const QString& codigo) {
    db::Consulta q(c, QStringLiteral("select 1 from %1 where CODIGO = :CODIGO").arg(tabela));
    q.param(QStringLiteral("CODIGO"), codigo);
    return q.proxima();
}

// Writes the record into the terminal's table: an update of the row with its
// code when there is one, else an insertion (unless `inserir` is false).
// Returns true when a row was written.
bool gravar(db::Conexao& terminal, const QString& tabela, const QStringList& campos, const Registro& r,
            bool inserir, bool* incluiu = nullptr) {
    // The terminal's own table decides between update and insert, not the kind of movement in the
    // queue. This makes sending the same record twice harmless: the second time it becomes an
    // update.
    const bool ha = existe(terminal, tabela, r[0].toString());
    if (incluiu)
        *incluiu = !ha;
    // The caller still gets `incluiu` as true here although nothing was written, so it has meaning
    // only when the result is true.
    if (!ha && !inserir)
        return false;
    QString sql;
    if (ha) {
        QStringList sets;
        // Starts at 1 because field 0 is the key, which belongs in the where clause. For the
        // barcode fields this gives "CODPRODUTO = :CODPRODUTO, CODBARRA = :CODBARRA".
        for (int i = 1; i < campos.size(); ++i)
            sets << campos[i] + QStringLiteral(" = :") + campos[i];
        sql = QStringLiteral("update %1 set %2 where CODIGO = :CODIGO").arg(tabela, sets.join(QStringLiteral(", ")));
    } else {
        // The literal colon before %3 serves the first name and the join supplies the others:
        // CODIGO, CODPRODUTO, CODBARRA become ":CODIGO, :CODPRODUTO, :CODBARRA".
        sql = QStringLiteral("insert into %1 (%2) values (:%3)")
                  .arg(tabela, campos.join(QStringLiteral(", ")), campos.join(QStringLiteral(", :")));
    }
    db::Consulta q(terminal, sql);
    // One loop serves both statements, since each names every field once as a parameter; in the
    // update, CODIGO is the one in the where clause.
    for (int i = 0; i < campos.size(); ++i)
        q.param(campos[i], r[i]);
    q.executar();
    return true;
}

// Runs one step, trying again after a pause while the terminal holds the row
// locked; false when every try failed.
bool tentar(const AcessoTerminal& a, const std::function<void()>& passo, QString* motivo) {
    // The loop has no end condition of its own; it leaves through one of the returns. With
    // `tentativas` at 3 there are up to three tries and two pauses, and even a value of 0 gives
    // one try. A step may run more than once, so it must be repeatable and should add its report
    // line last.
    for (int i = 1;; ++i) {
        try {
            passo();
            return true;
        } catch (const db::Erro& e) {
            *motivo = e.texto();
            // Only a lock conflict is worth waiting for; another database error ends the attempts
            // at once. `motivo` may also hold text from an early try when a later one succeeded,
            // so read it only after a false result.
            if (!e.ehConflitoDeBloqueio() || i >= a.tentativas)
                return false;
            QThread::msleep(static_cast<unsigned long>(a.pausa.count()));
        }
    }
}

QString nomeTerminal(const Terminal& t) { return t.HOSTNAME + QLatin1Char(':') + t.CAMINHO; }

// The result is the error text, so an empty optional means success and a filled one means failure.
std::optional<QString> conectar(db::Conexao& c, const Terminal& t, const AcessoTerminal& a) {
    db::Parametros p;
    p.host = t.HOSTNAME.trimmed();
    p.arquivo = t.CAMINHO.trimmed();
    p.usuario = a.usuario;
    p.senha = a.senha;
    try {
        c.abrir(p);
        return std::nullopt;
    } catch (const db::Erro& e) {
        return e.texto();
    }
}

}  // namespace

// A row is pending for a terminal while that terminal's column holds 0. The order by CODIGO fixes
// the sequence in which several changes to one record are replayed. `coluna` goes into the SQL as
// text, so pass only what colunaTerminal returned, and never an empty string.
QList<LinhaFila> filaPendente(db::Transacao& t, const QString& coluna) {
    QList<LinhaFila> fila;
    db::Consulta q(t, QStringLiteral("select CODIGO, TIPOREGISTRO, CODREGISTRO, MOVIMENTO from c000058 "
                                     "where %1 = 0 order by CODIGO")
                          .arg(coluna));
    // The braces fill LinhaFila by position, with MOVIMENTO ahead of CODREGISTRO, unlike the
    // select; reading the columns by name keeps the two orders independent.
    while (q.proxima())
        fila << LinhaFila{q.inteiro(QStringLiteral("CODIGO")), static_cast<int>(q.inteiro(QStringLiteral("TIPOREGISTRO"))),
                          static_cast<int>(q.inteiro(QStringLiteral("MOVIMENTO"))),
                          q.texto(QStringLiteral("CODREGISTRO"))};
    return fila;
}

// Taken rows get 1 in this terminal's column. Failed rows only get SITUACAO 1, a mark shared by
// all terminals, while their column keeps 0, so filaPendente returns them at the next run.
void marcarFila(db::Conexao& principal, const QString& coluna, const QList<qint64>& tomadas,
                const QList<qint64>& falhas) {
    if (tomadas.isEmpty() && falhas.isEmpty())
        return;
    // Both kinds of mark are confirmed together, after the two statements have gone out of scope.
    db::Transacao t(principal);
    {
        db::Consulta marca(t, QStringLiteral("update c000058 set %1 = 1 where CODIGO = :CODIGO").arg(coluna));
        for (qint64 id : tomadas)
            marca.param(QStringLiteral("CODIGO"), id).executar();
        db::Consulta falha(t, QStringLiteral("update c000058 set SITUACAO = 1 where CODIGO = :CODIGO"));
        for (qint64 id : falhas)
            falha.param(QStringLiteral("CODIGO"), id).executar();
    }
    t.confirmar();
}

QList<Terminal> lerTerminais(db::Conexao& conexao) {
    QList<Terminal> lista;
    db::Consulta q(conexao, QStringLiteral("select DESCRICAO, HOSTNAME, CAMINHO, ATUALIZAR, CX from c000059"));
    while (q.proxima())
        lista << Terminal{q.texto(QStringLiteral("DESCRICAO")), q.texto(QStringLiteral("HOSTNAME")),
                          q.texto(QStringLiteral("CAMINHO")), q.texto(QStringLiteral("ATUALIZAR")),
                          q.texto(QStringLiteral("CX")).trimmed()};
    return lista;
}

// The given list replaces the whole table, so an empty list leaves no terminals. Deletion and
// insertions share one transaction, and the confirmation is reached only when every insertion has
// passed.
void gravarTerminais(db::Conexao& conexao, const QList<Terminal>& terminais) {
    db::Transacao t(conexao);
    db::Consulta(t, QStringLiteral("delete from c000059")).executar();
    {
        db::Consulta q(t, QStringLiteral("insert into c000059 (DESCRICAO, HOSTNAME, CAMINHO, ATUALIZAR, CX) values "
                                         "(:DESCRICAO, :HOSTNAME, :CAMINHO, :ATUALIZAR, :CX)"));
        // Longer texts are cut without notice to the lengths given here.
        for (const Terminal& term : terminais)
            q.param(QStringLiteral("DESCRICAO"), term.DESCRICAO.left(15))
                .param(QStringLiteral("HOSTNAME"), term.HOSTNAME.left(20))
                .param(QStringLiteral("CAMINHO"), term.CAMINHO.left(100))
                .param(QStringLiteral("ATUALIZAR"), term.ATUALIZAR.left(3))
                .param(QStringLiteral("CX"), term.CX.left(2))
                .executar();
    }
    t.confirmar();
}

// Spaces and letter case do not count: " sim " is marked, while "S" or an empty text is not.
bool marcadoParaAtualizar(const Terminal& t) {
    return t.ATUALIZAR.trimmed().compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0;
}

// "7" gives "C07" and " 12 " gives "C12"; "0", "100" and "CX1" give an empty string, which callers
// must check before building SQL with it.
QString colunaTerminal(const QString& CX) {
    bool ok = false;
    const int n = CX.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 99)
        return {};
    return QStringLiteral("C") + core::zerarcodigo(QString::number(n), 2);
}

// Sends each marked terminal the queue rows its column still shows as pending, then closes the
// rows that all marked terminals have taken. Each terminal goes through connecting, reading its
// queue, writing, confirming and marking, and a database error while connecting or confirming
// moves on to the next one.
ResultadoCaixas atualizarCaixas(db::Conexao& principal, const AcessoTerminal& acesso, const Progresso& progresso) {
    ResultadoCaixas r;
    const QList<Terminal> terminais = lerTerminais(principal);
    {
        // Clears the rows closed by an earlier run before any queue is read.
        db::Transacao t(principal);
        db::Consulta(t, QStringLiteral("delete from c000058 where SITUACAO = 2")).executar();
        t.confirmar();
    }
    QStringList colunasMarcadas;
    // Turns false when a marked terminal has no valid column. Nothing could record what that
    // terminal has taken, so no queue row may be closed in this run.
    bool todasComColuna = true;
    for (const Terminal& term : terminais) {
        if (!marcadoParaAtualizar(term))
            continue;
        const QString coluna = colunaTerminal(term.CX);
        if (coluna.isEmpty()) {
            todasComColuna = false;
            r.naoConectados << nomeTerminal(term);
            r.memo1 << QStringLiteral("Terminal %1 sem número de caixa (CX) válido: não atualizado").arg(nomeTerminal(term));
            continue;
        }
        // Added before connecting on purpose: a terminal that is off still takes part in the
        // closing condition, and its 0 keeps the rows in the queue for it.
        colunasMarcadas << coluna;
        // In explicit mode the writes below stay unconfirmed until terminal.confirmar() after the
        // loop.
        db::Conexao terminal{db::Modo::Explicito};
        if (const auto erro = conectar(terminal, term, acesso)) {
            r.naoConectados << nomeTerminal(term);
            r.memo1 << QStringLiteral("Não Conectado --> Terminal ") + nomeTerminal(term);
            continue;
        }
        r.memo1 << QStringLiteral("Conectado --> Terminal ") + nomeTerminal(term);
        QList<LinhaFila> fila;
        {
            // The list is copied out in a short transaction of its own, which ends before the
            // slower work on the terminal begins.
            db::Transacao leitura(principal);
            fila = filaPendente(leitura, coluna);
        }
        QList<qint64> tomadas, falhas;
        int feitos = 0;
        for (const LinhaFila& l : fila) {
            // A row ends in one of three ways: taken, failed, or neither. The last happens when
            // the main database no longer has the record of an inclusion or change; the row then
            // stays pending without being reported.
            bool tomada = false;
            QString motivo;
            bool ok = true;
            if (l.TIPOREGISTRO == 1) {
                // Reads the product as it is now, not as it was when queued, so two queued changes
                // of one product both send its latest values.
                const auto produto = lerRegistro(principal, kColunasProduto, QStringLiteral("c000025"), l.CODREGISTRO);
                if (l.MOVIMENTO == 3) {
                    ok = tentar(acesso, [&] {
                        // The name must be read before the deletion, as it is gone afterwards.
                        // When the terminal never had the product, the report shows the code
                        // instead, and the row still counts as taken.
                        const auto antigo = lerRegistro(terminal, QStringLiteral("CODIGO, PRODUTO"),
                                                        QStringLiteral("c000025"), l.CODREGISTRO);
                        db::Consulta q(terminal, QStringLiteral("delete from c000025 where CODIGO = :CODIGO"));
                        q.param(QStringLiteral("CODIGO"), l.CODREGISTRO).executar();
                        r.memo2 << QStringLiteral("Excluindo Produto ") +
                                       (antigo ? (*antigo)[1].toString() : l.CODREGISTRO);
                    }, &motivo);
                    tomada = ok;
                } else if (produto) {
                    // a change the terminal lacks is an insertion there, and an
                    // inclusion it already has is a change: never a second row
                    ok = tentar(acesso, [&] {
                        bool incluiu = false;
                        gravar(terminal, QStringLiteral("c000025"), kCamposProduto, *produto, true, &incluiu);
                        r.memo2 << (incluiu ? QStringLiteral("Incluindo Produto ") : QStringLiteral("Alterando Produto ")) +
                                       (*produto)[1].toString();
                    }, &motivo);
                    tomada = ok;
                }
            } else if (l.TIPOREGISTRO == 2) {
                const QStringList campos{QStringLiteral("CODIGO"), QStringLiteral("CODPRODUTO"), QStringLiteral("CODBARRA")};
                // The order of `campos` is relied on below: index 0 is the key and index 2 the
                // barcode shown in the report.
                const auto barra = lerRegistro(principal, campos.join(QStringLiteral(", ")), QStringLiteral("c000055"),
                                               l.CODREGISTRO);
                if (l.MOVIMENTO == 3) {
                    ok = tentar(acesso, [&] {
                        const auto antigo = lerRegistro(terminal, QStringLiteral("CODIGO, CODBARRA"),
                                                        QStringLiteral("c000055"), l.CODREGISTRO);
                        db::Consulta q(terminal, QStringLiteral("delete from c000055 where CODIGO = :CODIGO"));
                        q.param(QStringLiteral("CODIGO"), l.CODREGISTRO).executar();
                        r.memo2 << QStringLiteral("Excluindo Barras ") +
                                       (antigo ? (*antigo)[1].toString() : l.CODREGISTRO);
                    }, &motivo);
                    tomada = ok;
                } else if (barra) {
                    // a changed barcode the terminal does not have is not created there
                    ok = tentar(acesso, [&] {
                        bool incluiu = false;
                        // Only movement 1 may insert. When a change finds no row, gravar returns
                        // false and nothing is reported, yet the step succeeded, so the queue row
                        // counts as taken.
                        if (gravar(terminal, QStringLiteral("c000055"), campos, *barra, l.MOVIMENTO == 1, &incluiu))
                            r.memo2 << (incluiu ? QStringLiteral("Incluindo Barras ") : QStringLiteral("Alterando Barras ")) +
                                           (*barra)[2].toString();
                    }, &motivo);
                    tomada = ok;
                }
            }
            if (tomada)
                tomadas << l.CODIGO;
            if (!ok) {
                falhas << l.CODIGO;
                r.pendentes << QStringLiteral("%1 %2 (terminal %3): %4")
                                   .arg(l.TIPOREGISTRO == 1 ? QStringLiteral("Produto") : QStringLiteral("Código de barras"),
                                        l.CODREGISTRO, term.HOSTNAME, motivo);
            }
            // Counts rows handled, failed ones included, and starts again at 1 for each terminal.
            if (progresso)
                progresso(++feitos, static_cast<int>(fila.size()));
        }
        // The terminal is confirmed before the queue is marked. In the reverse order, a failed
        // confirmation would leave rows marked as taken that the terminal never kept. If the
        // marking fails instead, the rows are merely sent again, which gravar and the deletions
        // tolerate.
        try {
            terminal.confirmar();
        } catch (const db::Erro& e) {
            r.naoConectados << nomeTerminal(term);
            r.memo1 << QStringLiteral("Falha ao gravar no terminal %1: %2").arg(nomeTerminal(term), e.texto());
            // Skips marcarFila, so the whole batch stays pending for this terminal.
            continue;
        }
        marcarFila(principal, coluna, tomadas, falhas);
    }
    // a row every marked terminal has taken is done, and goes at the next run
    if (todasComColuna && !colunasMarcadas.isEmpty()) {
        db::Transacao t(principal);
        // With columns C01 and C02 the condition reads "C01 = 1 and C02 = 1". A row that failed on
        // C02 still has 0 there and stays open, even though its SITUACAO is already 1.
        db::Consulta(t, QStringLiteral("update c000058 set SITUACAO = 2 where %1")
                            .arg(colunasMarcadas.join(QStringLiteral(" = 1 and ")) + QStringLiteral(" = 1")))
            .executar();
        t.confirmar();
    }
    r.memo1 << QStringLiteral("Pronto!");
    return r;
}

// Works from the date of last change instead of the queue: it neither reads nor marks c000058, and
// it sends products only, without barcodes or deletions.
ResultadoCaixas cargaGeralCaixas(db::Conexao& principal, const AcessoTerminal& acesso, const QDate& de,
                                 const QDate& ate, const QDate& hoje, const Progresso& progresso) {
    ResultadoCaixas r;
    QList<Registro> produtos;
    {
        // whole days: a change made at any hour of the last day counts
        db::Transacao t(principal);
        db::Consulta q(t, QStringLiteral("select %1 from c000025 where ULTIMA_ALTERACAO >= :DE and "
                                         "ULTIMA_ALTERACAO < :ATE order by ULTIMA_ALTERACAO")
                              .arg(kColunasProduto));
        // The upper limit is midnight after the last day and is itself excluded. From 1 to 3
        // March, the range runs from 1 March 00:00 up to, but not including, 4 March 00:00.
        q.param(QStringLiteral("DE"), QDateTime(de, QTime(0, 0))).param(QStringLiteral("ATE"), QDateTime(ate.addDays(1), QTime(0, 0)));
        while (q.proxima()) {
            Registro reg;
            for (int i = 0; i < q.colunas(); ++i)
                reg << q.valor(i);
            produtos << reg;
        }
    }
    // Leaves before any terminal is contacted, so both memos stay empty and no terminal gets a new
    // load date.
    if (produtos.isEmpty()) {
        r.semAlteracao = true;
        return r;
    }
    for (const Terminal& term : lerTerminais(principal)) {
        if (!marcadoParaAtualizar(term))
            continue;
        db::Conexao terminal{db::Modo::Explicito};
        if (conectar(terminal, term, acesso)) {
            r.naoConectados << nomeTerminal(term);
            r.memo1 << QStringLiteral("Não Conectado --> Terminal ") + nomeTerminal(term);
            continue;
        }
        r.memo1 << QStringLiteral("Conectado --> Terminal ") + term.HOSTNAME + QStringLiteral(" : ") + term.CAMINHO;
        int feitos = 0;
        for (const Registro& p : produtos) {
            QString motivo;
            // A product that fails is listed in `pendentes` and the loop goes on with the next
            // one. No queue mark is made for it, so this list is its only trace.
            const bool ok = tentar(acesso, [&] {
                bool incluiu = false;
                gravar(terminal, QStringLiteral("c000025"), kCamposProduto, p, true, &incluiu);
                r.memo2 << (incluiu ? QStringLiteral("Incluindo Produto => ") : QStringLiteral("Alterando Produto => ")) +
                               p[5].toString() + QLatin1Char('-') + p[1].toString();
            }, &motivo);
            if (!ok)
                r.pendentes << QStringLiteral("Produto %1 (terminal %2): %3").arg(p[0].toString(), term.HOSTNAME, motivo);
            if (progresso)
                progresso(++feitos, static_cast<int>(produtos.size()));
        }
        QString motivo;
        // The load date is written on the same connection before the confirmation, so it is kept
        // or lost together with the products. The update has no where clause and reaches every row
        // of SC00000.
        const bool carimbo = tentar(acesso, [&] {
            db::Consulta q(terminal, QStringLiteral("update SC00000 set ULTIMA_CARGA = :HOJE"));
            q.param(QStringLiteral("HOJE"), QDateTime(hoje, QTime(0, 0))).executar();
        }, &motivo);
        if (!carimbo)
            r.pendentes << QStringLiteral("Última carga (terminal %1): %2").arg(term.HOSTNAME, motivo);
        try {
            terminal.confirmar();
        } catch (const db::Erro& e) {
            r.naoConectados << nomeTerminal(term);
            r.memo1 << QStringLiteral("Falha ao gravar no terminal %1: %2").arg(nomeTerminal(term), e.texto());
        }
    }
    const QString traco(77, u'-');
    // The quantity is the number of products found in the period, counted once however many
    // terminals received them or failed to.
    r.memo2 << traco
            << QStringLiteral("Quantidade de Produtos Alterados                        => ") + QString::number(produtos.size())
            << QStringLiteral("Última Carga de Produtos Efetuadas nos terminais => ") + hoje.toString(QStringLiteral("dd/MM/yyyy"))
            << traco;
    r.memo1 << QStringLiteral("Pronto!");
    return r;
}

}  // namespace produtos_troca
