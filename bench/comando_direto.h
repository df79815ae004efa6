// A benchmark's raw writes: statements prepared once through the engine's own
// interface, their input messages filled from values the program's layer read.
#pragma once

#include "db/conexao.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

using namespace Firebird;

// The engine's interface, its errors thrown as text.
struct Motor {
    // Members are initialised in declaration order and st is built from master, so master has to
    // stay first.
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IProvider* provedor = master->getDispatcher();
    ~Motor() {
        provedor->release();
        st.dispose();
    }
    // Read committed with nowait: a row held by another transaction raises an error at once
    // instead of adding waiting time to a measurement. The caller ends the transaction.
    ITransaction* iniciar(IAttachment* a) {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        return a->startTransaction(&st, sizeof tpb, tpb);
    }
};

// A statement prepared once with its input message, filled from the values
// the conversion wrote (read back as QVariants), by the parameter's own type.
struct Comando {
    // Calls here, the destructor's free included, go through m.st, so the Motor must outlive the
    // Comando.
    Motor& m;
    IStatement* s = nullptr;
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buf;

    // The transaction t serves the prepare alone. Each run hands its own to executar, so t may be
    // committed once the statements exist.
    Comando(Motor& motor, IAttachment* a, ITransaction* t, const std::string& sql) : m(motor) {
        s = a->prepare(&m.st, t, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        meta = s->getInputMetadata(&m.st);
        // One buffer serves each run, so a parameter that is not set again keeps the value of the
        // previous run.
        buf.resize(meta->getMessageLength(&m.st));
    }
    ~Comando() {
        meta->release();
        // Freeing can throw, and an exception must not leave a destructor, so the engine's error
        // is dropped here.
        try {
            s->free(&m.st);
        } catch (const FbException&) {
        }
    }
    void valor(unsigned i, const QVariant& v) {
        // The flag is written for real values too, which clears a null left by an earlier run.
        // Parameters count from 0.
        short nulo = v.isNull() ? -1 : 0;
        std::memcpy(buf.data() + meta->getNullOffset(&m.st, i), &nulo, sizeof nulo);
        if (nulo)
            return;
        unsigned char* p = buf.data() + meta->getOffset(&m.st, i);
        switch (meta->getType(&m.st, i)) {
        case SQL_VARYING: {
            // The message holds a two-byte length and then the bytes, with no terminator. The
            // length counts UTF-8 bytes, not characters: "ação" is 4 characters but 6 bytes.
            const QByteArray t = v.toString().toUtf8();
            const std::uint16_t n = std::uint16_t(t.size());
            std::memcpy(p, &n, 2);
            std::memcpy(p + 2, t.constData(), size_t(t.size()));
            break;
        }
        case SQL_DOUBLE: { const double d = v.toDouble(); std::memcpy(p, &d, sizeof d); break; }
        case SQL_LONG: { const ISC_LONG x = ISC_LONG(v.toLongLong()); std::memcpy(p, &x, sizeof x); break; }
        case SQL_SHORT: { const short x = short(v.toInt()); std::memcpy(p, &x, sizeof x); break; }
        case SQL_TIMESTAMP: {
            // Whole seconds only: the fraction passed to encodeTime is 0, so milliseconds are
            // dropped.
            const QDateTime dt = v.toDateTime();
            const ISC_TIMESTAMP ts{m.master->getUtilInterface()->encodeDate(unsigned(dt.date().year()),
                                                                           unsigned(dt.date().month()),
                                                                           unsigned(dt.date().day())),
                                   m.master->getUtilInterface()->encodeTime(unsigned(dt.time().hour()),
                                                                           unsigned(dt.time().minute()),
                                                                           unsigned(dt.time().second()), 0)};
            std::memcpy(p, &ts, sizeof ts);
            break;
        }
        default: { const ISC_INT64 x = v.toLongLong(); std::memcpy(p, &x, sizeof x); break; }
        }
    }
    // No output buffer is passed, so a statement with a returning clause has to be executed
    // through s with its output metadata.
    void executar(ITransaction* t) { s->execute(&m.st, t, meta, buf.data(), nullptr, nullptr); }
};

using Linha = std::vector<QVariant>;

// The sql must contain the parameter :nota. The whole result is held in memory, in the order the
// query gives.
inline std::vector<Linha> lerLinhas(db::Conexao& c, const QString& sql, const QString& nota) {
    db::Consulta q(c, sql);
    q.param(QStringLiteral("nota"), nota);
    std::vector<Linha> r;
    while (q.proxima()) {
        Linha l;
        for (int i = 0; i < q.colunas(); ++i)
            l.push_back(q.valor(i));
        r.push_back(l);
    }
    return r;
}

// Counts commas and adds one: "A, B, C" has two commas and gives "?, ?, ?".
inline std::string marcas(const char* colunas) {
    const long n = std::count(colunas, colunas + std::strlen(colunas), ',') + 1;
    std::string r;
    for (long i = 0; i < n; ++i)
        r += i ? ", ?" : "?";
    return r;
}

// Takes a copy, so the caller's order survives the sort. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3.
inline double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace bench
