// A benchmark's raw side: attachments made straight through the engine's own
// interface, beside the program's database layer.
#pragma once

#include "db/conexao.h"

#include <firebird/Interface.h>

#include <functional>

namespace bench {

// Attaches to the program's database as its user, in UTF-8; `escritaForcada`
// 0 or 1 sets the forced-writes flag (the owner's attachment keeps it in the
// file's header for good), and `paginasCache` the database's cache in pages (0:
// the engine's default); -1 leaves either as it is.
Firebird::IAttachment* anexarDireto(Firebird::IMaster* master, Firebird::IProvider* provedor,
                                    Firebird::ThrowStatusWrapper& st, const db::Parametros& p,
                                    int escritaForcada = -1, int paginasCache = -1);

// Attaches with the forced-writes flag and detaches; the database must have no
// other attachment at that moment.
void definirEscritaForcada(const db::Parametros& p, bool forcada);

// Runs `sql` in a read-only, read-committed transaction and hands every
// fetched message, with the statement's output layout, to `linha`; returns
// the number of rows.
size_t lerTudo(Firebird::IAttachment* a, Firebird::ThrowStatusWrapper& st, const char* sql,
               const std::function<void(const unsigned char* mensagem, Firebird::IMessageMetadata* meta)>& linha);

}  // namespace bench

#include <array>
#include <map>

namespace bench {

// The engine's own counts of the rows the attachment inserted, updated and
// deleted so far, by table id: what a benchmark compares to know that both
// sides wrote the same rows.
using Contagens = std::map<int, std::array<long long, 3>>;
Contagens contagens(Firebird::IAttachment* a, Firebird::ThrowStatusWrapper& st);
// What `depois` counts beyond `antes`, tables without a change left out.
Contagens diferenca(const Contagens& depois, const Contagens& antes);
// The table ids named with their tables, for a report.
std::string descrever(Firebird::IAttachment* a, Firebird::ThrowStatusWrapper& st, const Contagens& c);

}  // namespace bench
