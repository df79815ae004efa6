/*
 * Reaches the database through Firebird's own interface, to give benchmarks a raw side to compare
 * with and a way to count the rows that were written. A caller attaches, reads through a callback
 * that sees each fetched message in place, and may take row counts before and after some work,
 * subtract them and have the result described. The describing step runs its own query through the
 * same reading routine. Errors surface as exceptions, because the status wrapper passed around
 * throws when an engine call fails. The caller owns the attachment it gets and has to detach it.
 */
#include "motor_direto.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

using namespace Firebird;

IAttachment* anexarDireto(IMaster* master, IProvider* provedor, ThrowStatusWrapper& st, const db::Parametros& p,
                          int escritaForcada, int paginasCache) {
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, p.usuario.toStdString().c_str());
    // An empty password adds no clause at all, which differs from sending an empty one.
    if (!p.senha.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.senha.toStdString().c_str());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    // Zero is a real setting here, so only a negative number means that the clause is left out.
    if (escritaForcada >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, escritaForcada);
    if (paginasCache >= 0)
        dpb->insertInt(&st, isc_dpb_set_page_buffers, paginasCache);
    // Kept in a named string because the pointer from `c_str()` has to stay valid through the
    // attach call.
    const std::string nome = p.nomeBanco().toStdString();
    IAttachment* att = provedor->attachDatabase(&st, nome.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // The attach call has already read the parameter block, so it can go while the attachment
    // lives on.
    dpb->dispose();
    return att;
}

void definirEscritaForcada(const db::Parametros& p, bool forcada) {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    try {
        // Attaching is what applies the flag, so the attachment is dropped at once. The cache
        // argument keeps its default of -1 and is not sent.
        anexarDireto(master, provedor, st, p, forcada ? 1 : 0)->detach(&st);
    } catch (const FbException& e) {
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        // The provider and the status are given up here too, since the throw below skips the lines
        // after the catch.
        provedor->release();
        st.dispose();
        throw std::runtime_error(texto);
    }
    provedor->release();
    st.dispose();
}

// One buffer serves the whole result and each fetch overwrites it, so the callback has to copy
// whatever it wants to keep beyond its own call.
size_t lerTudo(Firebird::IAttachment* a, Firebird::ThrowStatusWrapper& st, const char* sql,
               const std::function<void(const unsigned char* mensagem, Firebird::IMessageMetadata* meta)>& linha) {
    using namespace Firebird;
    // With record versions, a row that another transaction is changing is read in its last
    // committed form; with nowait, a lock conflict is reported at once.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
    IStatement* s = a->prepare(&st, t, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = s->getOutputMetadata(&st);
    IResultSet* rs = s->openCursor(&st, t, nullptr, nullptr, meta, 0);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    size_t n = 0;
    // Any result other than a fetched row ends the loop, and an empty result gives 0 without
    // calling `linha`.
    while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
        linha(buf.data(), meta);
        ++n;
    }
    // Closing the cursor, freeing the statement and committing each give up their interface when
    // they succeed; the metadata is only reference counted and needs `release`. The cursor goes
    // first, as it depends on the other two.
    rs->close(&st);
    s->free(&st);
    meta->release();
    t->commit(&st);
    return n;
}

}  // namespace bench

namespace bench {

// Walks the engine's answer as a run of blocks: one byte of item, two of length, then the data.
// The data is a list of six-byte entries, a two-byte table id followed by a four-byte count.
Contagens contagens(IAttachment* a, ThrowStatusWrapper& st) {
    const unsigned char itens[] = {isc_info_insert_count, isc_info_update_count, isc_info_delete_count};
    std::vector<unsigned char> r(1 << 16);
    a->getInfo(&st, sizeof itens, itens, unsigned(r.size()), r.data());
    // Reads little-endian numbers from the last byte back, whatever the machine's own order: the
    // bytes 34 12 (hex) give 0x12 first, then 0x1234, which is 4660.
    const auto numero = [](const unsigned char* p, int n) {
        long long v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    };
    Contagens c;
    size_t i = 0;
    while (i + 3 <= r.size() && r[i] != isc_info_end) {
        const unsigned char item = r[i];
        const size_t n = size_t(numero(&r[i + 1], 2));
        const unsigned char* p = &r[i + 3];
        const int coluna = item == isc_info_insert_count   ? 0
                           : item == isc_info_update_count ? 1
                           : item == isc_info_delete_count ? 2
                                                           : -1;
        // An item that was not asked for, the engine's truncation mark included, stops the
        // reading, as does a length that runs past the buffer. Partial counts are thus not
        // returned as if they were complete.
        if (coluna < 0 || i + 3 + n > r.size())
            throw std::runtime_error("unreadable row counts from the engine");
        // A length of 12 holds two tables, at offsets 0 and 6. Indexing the map creates a row of
        // zeros, so a table that only had inserts shows 0 updates and 0 deletes.
        for (size_t k = 0; k + 6 <= n; k += 6)
            c[int(numero(p + k, 2))][size_t(coluna)] = numero(p + k + 2, 4);
        i += 3 + n;
    }
    return c;
}

// For example, {5, 2, 0} after {3, 2, 0} gives {2, 0, 0}. A table missing from `antes` counts from
// zero; one found only in `antes` does not appear in the result.
Contagens diferenca(const Contagens& depois, const Contagens& antes) {
    Contagens r;
    for (const auto& [tabela, d] : depois) {
        const auto it = antes.find(tabela);
        std::array<long long, 3> x{};
        for (size_t k = 0; k < 3; ++k)
            x[k] = d[k] - (it == antes.end() ? 0 : it->second[k]);
        if (x != std::array<long long, 3>{})
            r[tabela] = x;
    }
    return r;
}

std::string descrever(IAttachment* a, ThrowStatusWrapper& st, const Contagens& c) {
    std::map<int, std::string> nomes;
    lerTudo(a, st, "select RDB$RELATION_ID, trim(RDB$RELATION_NAME) from RDB$RELATIONS",
            [&](const unsigned char* m, IMessageMetadata* meta) {
                short id;
                // Values are copied out with `memcpy` because an offset within the byte buffer
                // need not suit the type's alignment.
                std::memcpy(&id, m + meta->getOffset(&st, 0), sizeof id);
                std::uint16_t n;
                // `trim` yields a VARCHAR, so the text is preceded by a two-byte length and has no
                // terminator.
                std::memcpy(&n, m + meta->getOffset(&st, 1), 2);
                nomes[id] = std::string(reinterpret_cast<const char*>(m + meta->getOffset(&st, 1) + 2), n);
            });
    std::string r;
    // An id that has no name in the catalogue is printed as its number.
    for (const auto& [tabela, x] : c)
        r += "  " + (nomes.count(tabela) ? nomes[tabela] : std::to_string(tabela)) + ": " + std::to_string(x[0]) +
             " inserted, " + std::to_string(x[1]) + " updated, " + std::to_string(x[2]) + " deleted\n";
    return r;
}

}  // namespace bench
