// Database creation, DDL scripts, backup and restore.
#include "db/banco.h"
#include "db/interno.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

using namespace Firebird;

namespace db {

// Creates the file through the engine and closes it again at once, so a caller that wants to work
// in the new database opens a Conexao on it afterwards.
void criarBanco(const Parametros& p, int tamanhoPagina) {
    const std::string nome = fb::utf8(p.nomeBanco());
    // The base block from fb::dpb already carries user, password and the connection character set;
    // the lambda adds what matters only at creation.
    const std::string buf = fb::dpb(p, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertInt(st, isc_dpb_page_size, tamanhoPagina);
        // Dialect 3 matches the SQL_DIALECT_V6 that executarDireto passes for each statement, so
        // double quotes delimit identifiers in both places.
        b->insertInt(st, isc_dpb_sql_dialect, 3);
        // Default for text columns that name no character set of their own.
        b->insertString(st, isc_dpb_set_db_charset, "UTF8");
    });
    fb::chamar(
        [&](ThrowStatusWrapper* st) {
            IAttachment* att = fb::provedor()->createDatabase(st, nome.c_str(), static_cast<unsigned>(buf.size()),
                                                              reinterpret_cast<const unsigned char*>(buf.data()));
            att->detach(st);
        },
        QStringLiteral("Criando o banco de dados ") + p.nomeBanco());
}

// A single pass over the text with the terminator in force. Quotes and comments are tested before
// the terminator, so a ";" inside a literal or a comment does not split a statement. Line breaks
// inside a statement are kept; only its ends are trimmed.
QStringList dividirScript(const QString& script) {
    QStringList comandos;
    QString terminador = QStringLiteral(";");
    QString atual;
    const int n = script.size();
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < n;) {
        const QChar c = script[i];
        // Copies a quoted literal or identifier whole. A doubled quote is an escaped one and does
        // not close it: in 'a''b' the scan passes the pair in the middle and stops at the last
        // quote. When the closing quote is absent, j reaches n, mid() clips at the end of the text
        // and the loop ends.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            for (; j < n; ++j) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            atual += script.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // Stops at the line break rather than after it, so the break is copied and still
            // separates the words on both sides.
            int j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (QStringView(script).mid(i).startsWith(terminador)) {
            // The terminator may be longer than one character, so its whole length is skipped and
            // it stays out of the statement.
            i += static_cast<int>(terminador.size());
            const QString cmd = atual.trimmed();
            atual.clear();
            // SET TERM is a client-side command that the engine does not know, so it changes the
            // terminator and is not added to the list. With "SET TERM ^ ;" the text before ";" is
            // "SET TERM ^", which captures "^"; from then on the ";" inside a procedure body is
            // ordinary text, until "SET TERM ; ^" restores it. Empty statements, as in ";;", are
            // dropped.
            QRegularExpressionMatch m = setTerm.match(cmd);
            if (m.hasMatch())
                terminador = m.captured(1);
            else if (!cmd.isEmpty())
                comandos << cmd;
        } else {
            atual += c;
            ++i;
        }
    }
    // The last statement counts even without a terminator after it.
    const QString resto = atual.trimmed();
    if (!resto.isEmpty())
        comandos << resto;
    return comandos;
}

// Committing after each statement lets later ones use the tables or procedures that earlier ones
// created. It also means a failure halfway leaves the earlier statements in place: only the
// failing one is rolled back, by the destructor of its Transacao, and the rest do not run.
void executarScript(Conexao& conexao, const QString& script) {
    for (const QString& comando : dividirScript(script)) {
        Transacao t(conexao);
        try {
            fb::executarDireto(conexao.impl().att, t.impl().tra, comando);
        } catch (const Erro& e) {
            // The codes are passed on so that callers can still tell the kind of error; the
            // statement is cut to 300 characters to keep the message readable.
            throw Erro(e.texto() + QStringLiteral("\nComando: ") + comando.left(300), e.codigos());
        }
        t.confirmar();
    }
}

namespace {

// Uses the same trimmed host test as Parametros::nomeBanco, so the service manager is that of the
// machine where the database name points.
QString servidorServicos(const Parametros& p) {
    return p.host.trimmed().isEmpty() ? QStringLiteral("service_mgr") : p.host.trimmed() + QStringLiteral(":service_mgr");
}

// Runs `corpo` on the service manager of the host of `p`.
void comServico(const Parametros& p, const QString& contexto,
                const std::function<void(IService*, ThrowStatusWrapper*)>& corpo) {
    const std::string spb = fb::bufferParametros(IXpbBuilder::SPB_ATTACH, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertString(st, isc_spb_user_name, fb::utf8(p.usuario).c_str());
        if (!p.senha.isEmpty())
            b->insertString(st, isc_spb_password, fb::utf8(p.senha).c_str());
    });
    const std::string nome = fb::utf8(servidorServicos(p));
    fb::chamar(
        [&](ThrowStatusWrapper* st) {
            IService* svc = fb::provedor()->attachServiceManager(st, nome.c_str(), static_cast<unsigned>(spb.size()),
                                                                 reinterpret_cast<const unsigned char*>(spb.data()));
            // A successful detach gives up the handle, so release() belongs only to the failure
            // path. The catch takes all types because corpo may throw its own Erro, as the backup
            // does when a write fails, besides the engine's exceptions.
            try {
                corpo(svc, st);
                svc->detach(st);
            } catch (...) {
                svc->release();
                throw;
            }
        },
        contexto);
}

// Reads the services' integers, low byte first, whatever the byte order of this machine: bytes 34
// 12 (hex) give 0x1234, that is 4660. The result holds at most four bytes.
unsigned inteiroServico(const unsigned char* p, int bytes) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<unsigned>(p[i]) << (8 * i);
    return v;
}

// Backup to "stdout": the engine hands the backup to this process, which
// writes it to `saida`; nothing is written on the server's side.
void backupEmFluxo(const Parametros& origem, QIODevice& saida) {
    const std::string backup = fb::bufferParametros(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertTag(st, isc_action_svc_backup);
        // The plain path, not nomeBanco(): the host was already chosen when attaching to the
        // service manager.
        b->insertString(st, isc_spb_dbname, fb::utf8(origem.arquivo).c_str());
        b->insertString(st, isc_spb_bkp_file, "stdout");
    });
    comServico(origem, QStringLiteral("Backup de ") + origem.arquivo, [&](IService* svc, ThrowStatusWrapper* st) {
        svc->start(st, static_cast<unsigned>(backup.size()), reinterpret_cast<const unsigned char*>(backup.data()));
        const unsigned char pedido[] = {isc_info_svc_to_eof};
        // the engine keeps the answer's length in 16 bits
        std::vector<unsigned char> resposta(60000);
        // Each query fetches the next piece of the backup, until an answer brings neither data nor
        // a sign that more is to come.
        for (;;) {
            svc->query(st, 0, nullptr, sizeof pedido, pedido, static_cast<unsigned>(resposta.size()), resposta.data());
            const unsigned char* q = resposta.data();
            const unsigned char* fim = q + resposta.size();
            bool dados = false, mais = false;
            // The answer is a run of items, each a tag byte, here followed by a two-byte length
            // and the data. A block of 3 bytes moves q by 1 + 2 + 3 = 6.
            while (q < fim && *q != isc_info_end) {
                const unsigned char item = *q++;
                if (item == isc_info_svc_to_eof) {
                    const unsigned n = inteiroServico(q, 2);
                    q += 2;
                    if (n > 0) {
                        // A short write, such as on a full disk, ends the backup here; the
                        // exception passes through comServico, which releases the service.
                        if (saida.write(reinterpret_cast<const char*>(q), n) != static_cast<qint64>(n))
                            throw Erro(QStringLiteral("Não foi possível gravar a cópia de ") + origem.arquivo);
                        dados = true;
                    }
                    q += n;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready
                           || item == isc_info_svc_timeout) {
                    // The engine is still working, or its answer did not fit: no data in this
                    // round does not mean the end.
                    mais = true;
                } else {
                    // The length of an unknown item is not known either, so the rest of the answer
                    // cannot be parsed.
                    break;
                }
            }
            if (!dados && !mais)
                break;
        }
    });
}

// Restore from "stdin": `entrada` is read by this process and handed over,
// so the server needs no access to the file.
void restaurarDeFluxo(QIODevice& entrada, const Parametros& destino, int tamanhoPagina) {
    // Restore from "stdin": the engine asks for the bytes it wants next.
    const std::string restore = fb::bufferParametros(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, ThrowStatusWrapper* st) {
        b->insertTag(st, isc_action_svc_restore);
        b->insertString(st, isc_spb_bkp_file, "stdin");
        b->insertString(st, isc_spb_dbname, fb::utf8(destino.arquivo).c_str());
        // Create, not replace: the engine refuses a destination that already exists.
        b->insertInt(st, isc_spb_options, isc_spb_res_create);
        b->insertInt(st, isc_spb_res_page_size, tamanhoPagina);
    });
    comServico(destino, QStringLiteral("Restauração em ") + destino.arquivo, [&](IService* svc, ThrowStatusWrapper* st) {
        svc->start(st, static_cast<unsigned>(restore.size()), reinterpret_cast<const unsigned char*>(restore.data()));
        const unsigned char pedido[] = {isc_info_svc_stdin, isc_info_svc_line};
        std::vector<unsigned char> envio;
        unsigned char resposta[8192];
        // Carries the engine's demand from one answer to the next query. It starts at zero, so the
        // first query sends nothing and only asks.
        unsigned pedidoEntrada = 0;
        for (;;) {
            envio.clear();
            if (pedidoEntrada > 0) {
                // an empty block tells the engine the backup has ended
                const QByteArray bloco = entrada.read(std::min<qint64>(pedidoEntrada, 32768));
                envio.push_back(isc_info_svc_line);
                envio.push_back(static_cast<unsigned char>(bloco.size() & 0xFF));
                envio.push_back(static_cast<unsigned char>((bloco.size() >> 8) & 0xFF));
                envio.insert(envio.end(), bloco.begin(), bloco.end());
                envio.push_back(isc_info_end);
            }
            svc->query(st, static_cast<unsigned>(envio.size()), envio.empty() ? nullptr : envio.data(), sizeof pedido,
                       pedido, sizeof resposta, resposta);
            // Cleared before parsing, so a demand already served is not served twice.
            pedidoEntrada = 0;
            bool linha = false, mais = false;
            const unsigned char* q = resposta;
            const unsigned char* fim = resposta + sizeof resposta;
            while (q < fim && *q != isc_info_end) {
                const unsigned char item = *q++;
                if (item == isc_info_svc_stdin) {
                    pedidoEntrada = inteiroServico(q, 4);
                    q += 4;
                } else if (item == isc_info_svc_line) {
                    const unsigned n = inteiroServico(q, 2);
                    // The text of the message is skipped; that there was one is enough to show the
                    // restore is still going.
                    q += 2 + n;
                    linha = linha || n > 0;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready
                           || item == isc_info_svc_timeout) {
                    mais = true;
                } else {
                    break;
                }
            }
            // Finished only when the engine wants no input, sent no message and gave no sign of
            // waiting.
            if (pedidoEntrada == 0 && !linha && !mais)
                break;
        }
    });
}

}  // namespace

// Both stream through this process: a server cannot reach a file of the
// workstation (a folder of the desktop user), and an embedded engine writes
// the same file either way.
void backup(const Parametros& banco, const QString& arquivoBackup) {
    // QSaveFile writes to a temporary file and puts it under the final name only in commit(). When
    // the backup throws, the destructor discards it, and an earlier backup of the same name stays
    // intact.
    QSaveFile arquivo(arquivoBackup);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível criar o arquivo de backup %1: %2")
                       .arg(arquivoBackup, arquivo.errorString()));
    backupEmFluxo(banco, arquivo);
    if (!arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo de backup %1: %2")
                       .arg(arquivoBackup, arquivo.errorString()));
}

void restaurar(const QString& arquivoBackup, const Parametros& destino, int tamanhoPagina) {
    // Opened before the service starts, so an unreadable backup fails before a database is
    // created.
    QFile arquivo(arquivoBackup);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo de backup %1: %2")
                       .arg(arquivoBackup, arquivo.errorString()));
    restaurarDeFluxo(arquivo, destino, tamanhoPagina);
}

// Each side goes through the service manager of its own host, so origin and destination may be on
// different machines. The page size is that of the copy and need not match the origin's.
void copiarBanco(const Parametros& origem, const Parametros& destino, int tamanhoPagina) {
    // Removed by its destructor, also when the backup or the restore throws.
    QTemporaryFile copia;
    if (!copia.open())
        throw Erro(QStringLiteral("Não foi possível criar o arquivo temporário da cópia de ") + origem.arquivo);
    backupEmFluxo(origem, copia);
    // After the backup the position is at the end of the file. Without going back to the start,
    // the first read would return an empty block, which tells the engine the backup has ended.
    if (!copia.flush() || !copia.seek(0))
        throw Erro(QStringLiteral("Não foi possível ler a cópia de ") + origem.arquivo);
    restaurarDeFluxo(copia, destino, tamanhoPagina);
}

// The engine drops a database only through an attachment to it, so this attaches first. A
// successful dropDatabase ends that attachment too, which is why release() runs only on failure.
void apagarBanco(const Parametros& p) {
    const std::string nome = fb::utf8(p.nomeBanco());
    const std::string buf = fb::dpb(p);
    fb::chamar(
        [&](ThrowStatusWrapper* st) {
            IAttachment* att = fb::provedor()->attachDatabase(st, nome.c_str(), static_cast<unsigned>(buf.size()),
                                                              reinterpret_cast<const unsigned char*>(buf.data()));
            try {
                att->dropDatabase(st);
            } catch (...) {
                att->release();
                throw;
            }
        },
        QStringLiteral("Removendo o banco de dados ") + p.nomeBanco());
}

}  // namespace db
