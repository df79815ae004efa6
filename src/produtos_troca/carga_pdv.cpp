// Load files for the point-of-sale program: fixed-width records in
// Windows-1252, CR LF, fitted by texto_justifica; decimal comma. A file lives
// under ".001" while written, and its rename to ".cga" hands it over: the
// terminal program takes only ".cga" files.
#include "produtos_troca/carga_pdv.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/texto.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "platform/terminal.h"
#include "produtos_troca/balanca.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <optional>

namespace produtos_troca {

namespace {

// texto_justifica's fitting ("E" fills on the left, "D" on the right, a
// longer text keeps its first characters); its accent conversion, one letter
// for one, runs once over the whole record (registro()).
QString e(const QString& t, int n, char fill = ' ') { return t.rightJustified(n, QLatin1Char(fill), true); }
QString d(const QString& t, int n) { return t.leftJustified(n, u' ', true); }
QString registro(const QString& campos) {
    // One character beyond ASCII is enough to send the whole record through tiraacento, and the
    // loop ends there. The fields are already fitted by then, so the conversion has to keep the
    // length or every later field would shift.
    for (QChar c : campos)
        if (c.unicode() >= 0x80)
            return core::tiraacento(campos);
    return campos;  // plain ASCII has nothing to convert
}
// Callers put this text into a 12-character field with e(), so the amount stands at the right edge
// of the field.
QString valor(const core::Moeda& m) { return m.texto(4, u','); }
// A missing date becomes ten spaces, the width of dd/MM/yyyy, so the fields after it keep their
// place.
QString data(const QDate& dt) { return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, u' '); }

// Has no where or order by: lerProduto and cargaGeral append their own. Every column that
// produtoDe reads by name must stay in this list.
const QString kProduto = QStringLiteral(
    "select CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, PRECO_PROMOCAO, DATA_PROMOCAO, "
    "FIM_PROMOCAO from c000025");
// The open amounts are summed per client before the join, so each client still gives one row, and
// the left join keeps clients with nothing open. Clauses appended to this text use the alias c.
const QString kCliente = QStringLiteral(
    "select c.CODIGO, c.NOME, c.SITUACAO, c.LIMITE, c.CPF, c.RG, c.ENDERECO, c.BAIRRO, c.CIDADE, c.UF, "
    "c.CODCONVENIO, r.EMABERTO from c000007 c left join (select CODCLIENTE, sum(VALOR_ATUAL) as EMABERTO "
    "from c000049 where SITUACAO = 1 group by CODCLIENTE) r on r.CODCLIENTE = c.CODIGO");

// Reads the row the query stands on, so proxima() must have returned true before the call. Columns
// are fetched by name, which leaves their order in kProduto free.
ProdutoCarga produtoDe(const db::Consulta& q) {
    ProdutoCarga p;
    p.CODIGO = q.texto(QStringLiteral("CODIGO"));
    p.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
    p.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
    p.PRECOVENDA = q.moeda(QStringLiteral("PRECOVENDA"));
    p.CST = q.texto(QStringLiteral("CST"));
    p.ALIQUOTA = q.real(QStringLiteral("ALIQUOTA"));
    p.CODBARRA = q.texto(QStringLiteral("CODBARRA"));
    p.PRECO_PROMOCAO = q.moeda(QStringLiteral("PRECO_PROMOCAO"));
    p.DATA_PROMOCAO = q.data(QStringLiteral("DATA_PROMOCAO"));
    p.FIM_PROMOCAO = q.data(QStringLiteral("FIM_PROMOCAO"));
    return p;
}

ClienteCarga clienteDe(const db::Consulta& q) {
    ClienteCarga c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.NOME = q.texto(QStringLiteral("NOME"));
    // NULL is kept apart from a number: it becomes an empty text, which registroCliente pads to a
    // single space.
    c.SITUACAO = q.ehNulo(QStringLiteral("SITUACAO")) ? QString() : QString::number(q.inteiro(QStringLiteral("SITUACAO")));
    c.LIMITE = q.moeda(QStringLiteral("LIMITE"));
    c.CPF = q.texto(QStringLiteral("CPF"));
    c.RG = q.texto(QStringLiteral("RG"));
    c.ENDERECO = q.texto(QStringLiteral("ENDERECO"));
    c.BAIRRO = q.texto(QStringLiteral("BAIRRO"));
    c.CIDADE = q.texto(QStringLiteral("CIDADE"));
    c.UF = q.texto(QStringLiteral("UF"));
    c.CODCONVENIO = q.texto(QStringLiteral("CODCONVENIO"));
    c.emAberto = q.moeda(QStringLiteral("EMABERTO"));
    return c;
}

// Reads the product as it is now, not as it was when the change was queued. An empty result means
// the row is gone, which processarArquivos needs to know to write an exclusion record.
std::optional<ProdutoCarga> lerProduto(db::Transacao& t, const QString& codigo) {
    db::Consulta q(t, kProduto + QStringLiteral(" where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return produtoDe(q);
}

std::optional<ClienteCarga> lerCliente(db::Transacao& t, const QString& codigo) {
    db::Consulta q(t, kCliente + QStringLiteral(" where c.CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return clienteDe(q);
}

// Returns all operators as finished lines, each closed by its own CR LF, so callers append the
// text as it stands and can count the records by their line feeds.
QString operadores(db::Transacao& t) {
    QString r;
    db::Consulta q(t, QStringLiteral("select CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR from c000003"));
    while (q.proxima()) {
        // Filled by position, so the order here must follow the order of the fields in
        // OperadorCarga. A NULL level stays empty and prints as a space.
        OperadorCarga o{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("USUARIO")),
                        q.texto(QStringLiteral("SENHA")),
                        q.ehNulo(QStringLiteral("NIVEL")) ? QString() : QString::number(q.inteiro(QStringLiteral("NIVEL"))),
                        q.texto(QStringLiteral("CODVENDEDOR"))};
        r += registroOperador(o) + QStringLiteral("\r\n");
    }
    return r;
}

// The terminals a run serves, with their queue column; one without a valid
// CX is a failure of its own.
struct Alvo {
    Terminal terminal;
    // Goes into SQL text as a column name of c000058, so an Alvo is built only when it is not
    // empty.
    QString coluna;
};

// Returns only the terminals that can be served and records the marked ones that can't in
// r.falhas. colunasMarcadas is wider: it also receives the columns of marked terminals that are
// left out of the result.
QList<Alvo> alvos(db::Conexao& principal, ResultadoCarga& r, QStringList* colunasMarcadas = nullptr) {
    QList<Alvo> lista;
    const QList<Terminal> terminais = lerTerminais(principal);
    // True only when there is no terminal at all. A list that ends up empty because every terminal
    // was skipped or failed does not set it.
    r.semTerminais = terminais.isEmpty();
    for (const Terminal& t : terminais) {
        const QString coluna = colunaTerminal(t.CX);
        // Collected before the folder and CX checks, so a terminal that can't be served now still
        // holds back the final delete in cargaGeral. An invalid CX adds an empty name, which
        // blocks that delete altogether.
        if (marcadoParaAtualizar(t) && colunasMarcadas)
            *colunasMarcadas << coluna;
        const int s = situacaoTerminal(t);
        // Not set to be updated, which is a choice and not a failure, so nothing is reported.
        if (s == 2)
            continue;
        if (s == 1) {
            r.falhas << QStringLiteral("%1: a pasta %2 não pode ser aberta").arg(t.HOSTNAME, t.CAMINHO);
            continue;
        }
        if (coluna.isEmpty()) {
            r.falhas << QStringLiteral("%1: número de caixa (CX) inválido").arg(t.HOSTNAME);
            continue;
        }
        lista << Alvo{t, coluna};
    }
    return lista;
}

QString arquivoTerminal(const Terminal& t, const QString& nome) { return QDir(t.CAMINHO).filePath(nome); }

// The run's stamp: the first second from `momento` whose name no target
// folder holds yet, under either extension, so an old file is never taken
// for the new one.
QString carimboLivre(QDateTime momento, const QStringList& pastas) {
    // Ends because each turn moves one second on. The whole run shares one stamp, so a name taken
    // in a single folder rules it out for all of them; with no folders the first stamp is
    // accepted.
    for (;;) {
        const QString c = carimboCarga(momento);
        bool livre = true;
        for (const QString& p : pastas)
            livre = livre && !QFileInfo::exists(QDir(p).filePath(c + QStringLiteral(".001"))) &&
                    !QFileInfo::exists(QDir(p).filePath(c + QStringLiteral(".cga")));
        if (livre)
            return c;
        momento = momento.addSecs(1);
    }
}

// Writes `bytes` as <folder>/<stamp>.001, then renames it to ".cga"; the
// failure's text, or empty.
QString entregar(const Terminal& t, const QString& carimbo, const QByteArray& bytes) {
    const QString parcial = arquivoTerminal(t, carimbo + QStringLiteral(".001"));
    const QString final = arquivoTerminal(t, carimbo + QStringLiteral(".cga"));
    QFile f(parcial);
    // NewOnly makes the open fail if the name already exists. A short write or a failed flush, as
    // on a full disk, also counts as a failure, so an incomplete file never gets the ".cga" name.
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        // Taken before close() and remove(), which can replace the file's error text.
        const QString erro = f.errorString();
        f.close();
        f.remove();
        return QStringLiteral("Error to File : ") + parcial + QStringLiteral(" (") + erro + QLatin1Char(')');
    }
    // Closed before the rename, since Windows may refuse to rename an open file, and so that all
    // the bytes are handed to the system first.
    f.close();
    // QFile::rename does not overwrite an existing target; it returns false and the failure is
    // reported.
    if (!QFile::rename(parcial, final))
        return QStringLiteral("Error to File : ") + parcial;
    return {};
}

}  // namespace

// A record of 147 characters. The caller chooses preco: processarArquivos passes the sale price,
// cargaGeral the price in force on the day, while the promotion price and its dates go along in
// both cases. A rate of 7 is formatted as "7.00", turned into "7,00" and filled to "07,00".
// Changing a width moves every field after it.
QString registroProduto(int movimento, const ProdutoCarga& p, const core::Moeda& preco) {
    return registro(QStringLiteral("PRODUTOS  ") + e(QString::number(movimento), 1, '0') + e(p.CODIGO, 6, '0') +
           d(p.PRODUTO, 60) + d(p.UNIDADE, 5) + e(valor(preco), 12) + e(p.CST, 3, '0') +
           e(QString::number(p.ALIQUOTA, 'f', 2).replace(u'.', u','), 5, '0') + d(p.CODBARRA, 13) +
           e(valor(p.PRECO_PROMOCAO), 12) + e(data(p.DATA_PROMOCAO), 10) + e(data(p.FIM_PROMOCAO), 10));
}

// Only the first 17 characters of a product record: the type, the movement and the code. The
// product's row no longer exists, so there is nothing to fill the other fields with.
QString registroExclusaoProduto(int movimento, const QString& codigo) {
    return registro(QStringLiteral("PRODUTOS  ") + e(QString::number(movimento), 1, '0') + e(codigo, 6, '0'));
}

// A record of 275 characters with two amounts: first what is left of the limit, and at the very
// end the limit itself. With a limit of 500 and 120 open, the first holds 380 and the last 500. A
// client who owes more than the limit gets a negative first amount.
QString registroCliente(int movimento, const ClienteCarga& c) {
    return registro(QStringLiteral("CLIENTES  ") + e(QString::number(movimento), 1, '0') + e(c.CODIGO, 6, '0') + d(c.NOME, 60) +
           d(c.SITUACAO, 1) + e(valor(c.LIMITE - c.emAberto), 12) + d(c.CPF, 20) + d(c.RG, 25) + d(c.ENDERECO, 60) +
           d(c.BAIRRO, 30) + d(c.CIDADE, 30) + d(c.UF, 2) + e(c.CODCONVENIO, 6, '0') + e(valor(c.LIMITE), 12));
}

// A record of 58 characters. Unlike products and clients it has no movement digit, and the
// seller's code is filled with spaces where the operator's own code is filled with zeros.
QString registroOperador(const OperadorCarga& o) {
    return registro(QStringLiteral("OPERADOR  ") + e(o.CODIGO, 6, '0') + d(o.USUARIO, 15) + d(o.SENHA, 20) +
                    e(o.NIVEL, 1) + e(core::somenteNumero(o.CODVENDEDOR), 6));
}

// The parts are joined without leading zeros: 5 March 2024 at 09:07:02 gives "CG202435_972". The
// length therefore varies, and the text can't be split back into its parts by position.
QString carimboCarga(const QDateTime& m) {
    const QDate dt = m.date();
    const QTime h = m.time();
    return QStringLiteral("CG%1%2%3_%4%5%6")
        .arg(dt.year())
        .arg(dt.month())
        .arg(dt.day())
        .arg(h.hour())
        .arg(h.minute())
        .arg(h.second());
}

// Returns 2 when the terminal is not set to be updated, 1 when it is but its folder can't be used,
// and 0 when it is ready. alvos() relies on these numbers. Only the exact text "SIM" counts as
// set.
int situacaoTerminal(const Terminal& t) {
    if (t.ATUALIZAR != QLatin1String("SIM"))
        return 2;
    const QFileInfo pasta(t.CAMINHO);
    // QDir takes an empty path as the current folder, so a blank CAMINHO is tested on its own. The
    // folder must be writable as well as readable, because the load is created and renamed inside
    // it.
    return !t.CAMINHO.trimmed().isEmpty() && pasta.isDir() && pasta.isWritable() && QDir(t.CAMINHO).isReadable() ? 0 : 1;
}

// Gives each terminal a file with its own pending rows. For each one the order is fixed: read the
// queue, deliver the file, and only then mark the rows, so a failed delivery leaves them pending
// for the next run.
ResultadoCarga processarArquivos(db::Conexao& principal, const OpcoesCarga& opcoes, const Progresso& progresso) {
    ResultadoCarga r;
    const QList<Alvo> lista = alvos(principal, r);
    if (r.semTerminais)
        return r;
    QStringList pastas;
    for (const Alvo& a : lista)
        pastas << a.terminal.CAMINHO;
    r.carimbo = carimboLivre(opcoes.momento, pastas);
    for (const Alvo& a : lista) {
        if (opcoes.aoAtualizar)
            opcoes.aoAtualizar(a.terminal.HOSTNAME);
        // Holds every queue row read for this terminal, including those that add no text to the
        // file, so that they are marked too and don't come back on each run.
        QList<qint64> lidas;
        QString texto;
        {
            // The block ends the transaction before the file is written, so a slow terminal folder
            // doesn't keep it open.
            db::Transacao t(principal);
            const QList<LinhaFila> fila = filaPendente(t, a.coluna);
            if (fila.isEmpty())
                continue;  // nothing for it: no file at all
            int feitos = 0;
            for (const LinhaFila& l : fila) {
                // Type 1 is a product and type 4 a client; other types add nothing to the file.
                if (l.TIPOREGISTRO == 1) {
                    // An existing product is sent with its present data whatever the movement,
                    // even 3. The exclusion record is written only when the row is gone and the
                    // movement is 3; a missing row with another movement writes nothing.
                    if (const auto p = lerProduto(t, l.CODREGISTRO))
                        texto += registroProduto(l.MOVIMENTO, *p, p->PRECOVENDA) + QStringLiteral("\r\n");
                    else if (l.MOVIMENTO == 3)
                        texto += registroExclusaoProduto(l.MOVIMENTO, l.CODREGISTRO) + QStringLiteral("\r\n");
                } else if (l.TIPOREGISTRO == 4) {
                    if (const auto c = lerCliente(t, l.CODREGISTRO))
                        texto += registroCliente(l.MOVIMENTO, *c) + QStringLiteral("\r\n");
                }
                lidas << l.CODIGO;
                if (progresso)
                    progresso(++feitos, static_cast<int>(fila.size()));
            }
            // The operators are not queued: the full list closes every file that has at least one
            // pending row.
            texto += operadores(t);
        }
        const QString falha = entregar(a.terminal, r.carimbo, core::paraWindows1252(texto));
        if (!falha.isEmpty()) {
            r.falhas << a.terminal.HOSTNAME + QStringLiteral(": ") + falha;
            continue;
        }
        // Each record ends in one line feed, so this counts the queued records and the operators
        // together.
        r.registros += static_cast<int>(texto.count(u'\n'));
        r.atendidos << a.terminal.HOSTNAME;
        if (opcoes.apagarMovimentacao)
            marcarFila(principal, a.coluna, lidas);
    }
    return r;
}

// Writes the pending rows straight into each terminal's own database, with no file between. Rows
// are read from principal, written through a second connection and confirmed together at the end;
// only after that are they marked in the queue.
ResultadoCarga processarDireto(db::Conexao& principal, const AcessoTerminal& acesso, const QString& caminhoBanco,
                               const OpcoesCarga& opcoes, const Progresso& progresso) {
    ResultadoCarga r;
    const QList<Alvo> lista = alvos(principal, r);
    if (r.semTerminais)
        return r;
    for (const Alvo& a : lista) {
        if (opcoes.aoAtualizar)
            opcoes.aoAtualizar(a.terminal.HOSTNAME);
        db::Conexao terminal{db::Modo::Explicito};
        db::Parametros p;
        p.host = a.terminal.HOSTNAME.trimmed();
        p.arquivo = caminhoBanco;
        p.usuario = acesso.usuario;
        p.senha = acesso.senha;
        try {
            terminal.abrir(p);
        } catch (const db::Erro&) {
            // A terminal that can't be reached costs one failure line. Its queue is not touched,
            // and the run goes on with the next one.
            r.falhas << QStringLiteral("Não foi possível se conectar o banco de dados: \n%1:%2\nVerifique o caminho e "
                                       "tente outra vez!")
                            .arg(a.terminal.HOSTNAME, caminhoBanco);
            continue;
        }
        // The rows that may be marked for this terminal: those written or deleted there, and those
        // of types it does not take. A row that failed is left out and stays pending.
        QList<qint64> tomadas;
        int falhasTerminal = 0;
        {
            db::Transacao t(principal);
            const QList<LinhaFila> fila = filaPendente(t, a.coluna);
            int feitos = 0;
            for (const LinhaFila& l : fila) {
                const bool produto = l.TIPOREGISTRO == 1;
                if (!produto && l.TIPOREGISTRO != 4) {
                    tomadas << l.CODIGO;  // nothing of it goes to the terminal
                    continue;
                }
                // A table name can't be a bound parameter, so it is put into the SQL text; it is
                // one of these two constants.
                const QString tabela = produto ? QStringLiteral("c000025") : QStringLiteral("c000007");
                QList<QPair<QString, QVariant>> campos;
                bool existe = false;
                if (produto) {
                    // The order matters here: the loop below treats column 1, PRODUTO, differently
                    // and passes it through tira_aspa. A column added before it would move that
                    // treatment to the wrong field.
                    db::Consulta q(t, QStringLiteral("select CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA, "
                                                     "PRECO_PROMOCAO, DATA_PROMOCAO, FIM_PROMOCAO from c000025 "
                                                     "where CODIGO = :CODIGO"));
                    q.param(QStringLiteral("CODIGO"), l.CODREGISTRO);
                    // The values are copied into campos, so a retry repeats only the write and not
                    // this read.
                    if ((existe = q.proxima()))
                        for (int i = 0; i < q.colunas(); ++i)
                            campos << qMakePair(q.nomeColuna(i), i == 1 ? QVariant(core::tira_aspa(q.valor(i).toString()))
                                                                        : q.valor(i));
                } else {
                    // Doesn't use kCliente, because each column selected here is also written to
                    // the terminal's c000007, and EMABERTO is a computed sum.
                    db::Consulta q(t, QStringLiteral("select CODIGO, NOME, SITUACAO, LIMITE, CPF, RG, ENDERECO, BAIRRO, "
                                                     "CIDADE, UF, CODCONVENIO from c000007 where CODIGO = :CODIGO"));
                    q.param(QStringLiteral("CODIGO"), l.CODREGISTRO);
                    if ((existe = q.proxima()))
                        for (int i = 0; i < q.colunas(); ++i)
                            campos << qMakePair(q.nomeColuna(i), q.valor(i));
                }
                QString motivo;
                bool ok = true;
                // Left only through a break, after a success or after the last try. With
                // tentativas at 3 there are at most three tries and two pauses; with 0 or less
                // there is still one try.
                for (int tentativa = 1;; ++tentativa) {
                    try {
                        // The source row is gone. Only movement 3 deletes it at the terminal; with
                        // another movement nothing is done, and the row still counts as handled.
                        if (!existe) {
                            if (l.MOVIMENTO == 3) {
                                db::Consulta del(terminal, QStringLiteral("delete from %1 where CODIGO = :CODIGO").arg(tabela));
                                del.param(QStringLiteral("CODIGO"), l.CODREGISTRO).executar();
                            }
                        } else {
                            QStringList nomes;
                            for (const auto& c : campos)
                                nomes << c.first;
                            // With the columns CODIGO and PRODUTO this gives "(CODIGO, PRODUTO)
                            // values (:CODIGO, :PRODUTO) matching (CODIGO)": the template supplies
                            // the first colon and the join the others. Matching on the code
                            // updates a row the terminal already has, so sending it twice leaves
                            // one row.
                            db::Consulta w(terminal, QStringLiteral("update or insert into %1 (%2) values (:%3) matching (CODIGO)")
                                                         .arg(tabela, nomes.join(QStringLiteral(", ")),
                                                              nomes.join(QStringLiteral(", :"))));
                            for (const auto& c : campos)
                                w.param(c.first, c.second);
                            w.executar();
                        }
                        break;
                    } catch (const db::Erro& erro) {
                        motivo = erro.texto();
                        if (tentativa >= acesso.tentativas) {
                            ok = false;
                            break;
                        }
                        // Blocks the calling thread for the length of the pause.
                        QThread::msleep(static_cast<unsigned long>(acesso.pausa.count()));
                    }
                }
                if (ok) {
                    tomadas << l.CODIGO;
                    ++r.registros;
                } else {
                    ++falhasTerminal;
                    r.falhas << QStringLiteral("%1: %2 %3: %4")
                                    .arg(a.terminal.HOSTNAME, produto ? QStringLiteral("produto") : QStringLiteral("cliente"),
                                         l.CODREGISTRO, motivo);
                }
                if (progresso)
                    progresso(++feitos, static_cast<int>(fila.size()));
            }
        }
        // Must come before marcarFila: if the confirmation fails, the loop moves on and all of
        // this terminal's rows stay pending.
        try {
            terminal.confirmar();
        } catch (const db::Erro& erro) {
            r.falhas << a.terminal.HOSTNAME + QStringLiteral(": ") + erro.texto();
            continue;
        }
        // One failed row keeps the terminal out of the served list, yet the rows that did go
        // through are still marked below.
        if (falhasTerminal == 0)
            r.atendidos << a.terminal.HOSTNAME;
        if (opcoes.apagarMovimentacao)
            marcarFila(principal, a.coluna, tomadas);
    }
    return r;
}

// Builds the complete load once, with all products, clients and operators, and delivers the same
// bytes to each terminal. The queue only matters afterwards: rows already covered by the load are
// set as done for the terminals that received it.
ResultadoCarga cargaGeral(db::Conexao& principal, const OpcoesCarga& opcoes, const Progresso& progresso) {
    ResultadoCarga r;
    QStringList colunasMarcadas;
    const QList<Alvo> lista = alvos(principal, r, &colunasMarcadas);
    if (r.semTerminais)
        return r;
    // The program's folder is searched for a free name too, because the local copy is written
    // there under the same stamp.
    QStringList pastas{opcoes.pastaPrograma};
    for (const Alvo& a : lista)
        pastas << a.terminal.CAMINHO;
    r.carimbo = carimboLivre(opcoes.momento, pastas);
    QByteArray bytes;
    qint64 ultimaLinha = 0;
    {
        db::Transacao t(principal);
        {
            // the rows this load covers: those queued before it was read
            db::Consulta q(t, QStringLiteral("select coalesce(max(CODIGO), 0) from c000058"));
            // The coalesce makes this return one row even with an empty queue, where the limit
            // becomes 0 and the later update finds nothing to mark.
            q.proxima();
            ultimaLinha = q.valor(0).toLongLong();
        }
        const QDate hoje = opcoes.momento.date();
        const auto anexar = [&](const QString& linha) {
            core::anexarWindows1252(bytes, linha);
            bytes += "\r\n";
            ++r.registros;
        };
        {
            db::Consulta q(t, kProduto + QStringLiteral(" order by CODIGO"));
            while (q.proxima()) {
                const ProdutoCarga p = produtoDe(q);
                // Every record goes out as movement 2. For a sale price of 10 and a promotion of 8
                // from 1 to 10 May, a load made on 10 May carries 8 and one made on 11 May carries
                // 10.
                anexar(registroProduto(2, p, precoEmVigor(p.PRECOVENDA, p.PRECO_PROMOCAO, p.DATA_PROMOCAO,
                                                          p.FIM_PROMOCAO, hoje)));
                // Reported once per thousand records; the 0 stands where the other runs pass a
                // total, as the number of rows isn't known while reading.
                if (progresso && r.registros % 1000 == 0)
                    progresso(r.registros, 0);
            }
        }
        {
            db::Consulta q(t, kCliente + QStringLiteral(" order by c.CODIGO"));
            while (q.proxima())
                anexar(registroCliente(2, clienteDe(q)));
        }
        const QString ops = operadores(t);
        // The operators come as one text with their line ends already in place, so they bypass
        // anexar and are counted by line feeds.
        r.registros += static_cast<int>(ops.count(u'\n'));
        core::anexarWindows1252(bytes, ops);
    }
    // built once in the program's folder, then copied to each terminal
    const QString local = QDir(opcoes.pastaPrograma).filePath(r.carimbo + QStringLiteral(".001"));
    {
        QFile f(local);
        // If the local copy can't be written, the run ends before any terminal gets a file and
        // before any queue row changes.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            r.falhas << QStringLiteral("Error to File : ") + local;
            f.close();
            f.remove();
            return r;
        }
    }
    for (const Alvo& a : lista) {
        if (opcoes.aoAtualizar)
            opcoes.aoAtualizar(a.terminal.HOSTNAME);
        const QString falha = entregar(a.terminal, r.carimbo, bytes);
        if (!falha.isEmpty()) {
            r.falhas << a.terminal.HOSTNAME + QStringLiteral(": ") + falha;
            continue;
        }
        r.atendidos << a.terminal.HOSTNAME;
        if (opcoes.apagarMovimentacao) {
            db::Transacao t(principal);
            // Marks only rows up to the limit read before the data. If that limit was 120, row
            // 121, queued while the load was being built, stays at 0 and goes out with the next
            // run.
            db::Consulta(t, QStringLiteral("update c000058 set %1 = 1 where %1 = 0 and CODIGO <= %2")
                                .arg(a.coluna)
                                .arg(ultimaLinha))
                .executar();
            t.confirmar();
        }
    }
    QFile::remove(local);
    // a row goes only once every terminal marked for updates has it
    if (opcoes.apagarMovimentacao && !colunasMarcadas.isEmpty() && !colunasMarcadas.contains(QString())) {
        db::Transacao t(principal);
        // For columns A and B the join gives "A = 1 and B", and the template adds the last " = 1",
        // so a row is deleted only if all of them are set.
        db::Consulta(t, QStringLiteral("delete from c000058 where %1 = 1")
                            .arg(colunasMarcadas.join(QStringLiteral(" = 1 and "))))
            .executar();
        t.confirmar();
    }
    return r;
}

// Empties the whole queue without a condition, so changes that terminals have not yet received are
// dropped as well; a full load through cargaGeral still carries the current data.
void limparMovimentacao(db::Conexao& principal) {
    db::Transacao t(principal);
    db::Consulta(t, QStringLiteral("delete from c000058")).executar();
    t.confirmar();
}

// Reads the path from the station's settings and falls back to the default when the key is absent.
// processarDireto takes a single path and uses it with the host name of each terminal.
QString caminhoBancoTerminal(const QString& arquivo) {
    return platform::configuracaoEstacao(arquivo)
        ->value(QStringLiteral("PDV/BancoTerminal"), QStringLiteral("c:\\Ombrisa\\server\\bd\\base.fdb"))
        .toString();
}

}  // namespace produtos_troca
