// Statements: :name parameters, typed values in and out, blobs.
#include "db/interno.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

using namespace Firebird;

namespace db {

namespace {

// Character set ids as they appear in message metadata. They decide whether conferirTamanho counts
// bytes or characters, and whether lerLinha hands out a QString or a QByteArray.
constexpr unsigned CS_NONE = 0;
constexpr unsigned CS_OCTETS = 1;
constexpr unsigned CS_UTF8 = 4;

// The count of nomes must equal the count of '?' the engine finds in texto; preparar checks this.
// A name used twice is listed twice, and distinguirNomes folds the repeats later.
struct SqlPosicional {
    std::string texto;
    std::vector<QString> nomes;  // one per '?', upper case
};

// Turns ":nome" into "?" outside quotes and comments; values never enter the text.
SqlPosicional converter(const QString& sql) {
    // One pass over the text, where each branch copies or replaces a whole token and moves i past
    // it. "WHERE A = :id AND B = ':x'" becomes "WHERE A = ? AND B = ':x'" with nomes holding just
    // ID.
    SqlPosicional r;
    QString saida;
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is an escaped quote inside the literal, so 'it''s :x' is
                    // skipped as one token. Without this step the literal would seem to end at
                    // "it" and :x would be taken for a parameter.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // When the closing quote is missing, j equals n: mid() clips to the end of the text
            // and i becomes n + 1, which ends the loop.
            saida += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The line break itself is not part of the token; the next turn copies it, so the
            // comment still ends where it did.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            saida += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            saida += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            // The name must begin with a letter or underscore, so a colon followed by a digit or a
            // blank is copied as it stands. Digits and '$' are accepted from the second character
            // on.
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            r.nomes.push_back(sql.mid(i + 1, j - i - 1).toUpper());
            saida += QLatin1Char('?');
            i = j;
        } else {
            saida += c;
            ++i;
        }
    }
    r.texto = fb::utf8(saida);
    return r;
}

// Holds one reference to a metadata object and releases it on destruction. The constructor and
// trocar take over the reference they are given without adding one, so a caller must not release
// it as well. Copying is disabled because two holders would release the same reference twice.
struct Metadados {
    IMessageMetadata* m = nullptr;
    Metadados() = default;
    explicit Metadados(IMessageMetadata* x) : m(x) {}
    ~Metadados() { if (m) m->release(); }
    Metadados(const Metadados&) = delete;
    Metadados& operator=(const Metadados&) = delete;
    void trocar(IMessageMetadata* x) { if (m) m->release(); m = x; }
};

// Reads the whole blob into memory. The id is opened within the given transaction, so this has to
// run before that transaction ends.
QByteArray lerBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    return fb::chamar([&](ThrowStatusWrapper* st) {
        IBlob* blob = att->openBlob(st, tra, &id, 0, nullptr);
        QByteArray dados;
        char buf[32768];
        try {
            for (;;) {
                unsigned lidos = 0;
                const int r = blob->getSegment(st, sizeof buf, buf, &lidos);
                // RESULT_SEGMENT means the segment is longer than buf and its rest comes with the
                // next call. Both results carry lidos valid bytes; another result, such as the end
                // of the blob, leaves the loop.
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                    dados.append(buf, static_cast<int>(lidos));
                else
                    break;
            }
            // A successful close also gives up the interface, so release() belongs to the failure
            // path alone; calling both would release it twice.
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        return dados;
    });
}

// Creates a blob and returns the id to be placed in the input message. The statement must run in
// the same transaction tra, since a new blob belongs to it until it is stored in a row.
ISC_QUAD gravarBlob(IAttachment* att, ITransaction* tra, const QByteArray& dados) {
    return fb::chamar([&](ThrowStatusWrapper* st) {
        ISC_QUAD id{};
        IBlob* blob = att->createBlob(st, tra, &id, 0, nullptr);
        try {
            // The data goes in pieces because a segment's length is limited to 16 bits: 70,000
            // bytes are sent as 32,768, 32,768 and 4,464. Empty data writes no segment and gives
            // an empty blob, which is not the same as NULL.
            for (qsizetype pos = 0; pos < dados.size(); pos += 32768) {
                const auto pedaco = std::min<qsizetype>(32768, dados.size() - pos);
                blob->putSegment(st, static_cast<unsigned>(pedaco), dados.constData() + pos);
            }
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        return id;
    });
}

QDate dataDe(ISC_DATE d) {
    unsigned a = 0, m = 0, dia = 0;
    fb::util()->decodeDate(d, &a, &m, &dia);
    return QDate(static_cast<int>(a), static_cast<int>(m), static_cast<int>(dia));
}

QTime horaDe(ISC_TIME t) {
    unsigned h = 0, mi = 0, s = 0, frac = 0;
    fb::util()->decodeTime(t, &h, &mi, &s, &frac);
    // The engine counts fractions in ten-thousandths of a second and QTime in milliseconds: 1234
    // becomes 123 ms, and the last digit is dropped.
    return QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(frac / 10));
}

ISC_DATE codificarData(const QDate& d) {
    return fb::util()->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                  static_cast<unsigned>(d.day()));
}

ISC_TIME codificarHora(const QTime& t) {
    // The inverse of horaDe: 123 ms is sent as 1230 ten-thousandths.
    return fb::util()->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                  static_cast<unsigned>(t.second()), static_cast<unsigned>(t.msec() * 10));
}

// For e of zero or less the loop does not run and the result is 1. lerLinha calls it with the
// negated scale, so a scale of -2 gives 100.
double potencia10(int e) {
    double r = 1;
    for (int i = 0; i < e; ++i) r *= 10;
    return r;
}

}  // namespace

// The state behind one Consulta. The constructor rewrites the SQL and numbers its names, param()
// fills valores, preparar() obtains the statement and its layouts, and montarEntrada() packs the
// values into bufEntrada. Then execute or the cursor fills bufSaida, and lerLinha() unpacks it
// into linha, which the typed getters read through campo(). The statement is kept across
// executions and prepared again only when the connection has a new attachment.
struct Consulta::Impl {
    // How one value travels; the statement's own type where nothing is set.
    struct Forma {
        unsigned tipo = 0;  // 0: the parameter's own description
        unsigned charset = 0;
        unsigned tamanho = 0;
        int escala = 0;
        // montarEntrada compares shapes with this to decide whether the message must be described
        // again, so whatever affects the layout has to be a member of Forma.
        bool operator==(const Forma&) const = default;
    };

    Conexao* con = nullptr;
    // Null when the Consulta was built on a Conexao. When set, tra() uses this transaction and
    // preparar() does not call fb::retomar. Neither pointer is owned.
    Transacao* transacao = nullptr;
    QString sql;
    SqlPosicional pos;
    // one value per distinct :name, in order of first appearance; slotDe maps each '?' to it
    std::vector<QString> nomesDistintos;
    std::vector<int> slotDe;
    // the slot of each name in upper case (the first of names equal but for case)
    QHash<QString, int> slotPorNome;
    std::vector<QVariant> valores;
    // Tells a parameter bound to NULL from one never bound; montarEntrada refuses the second.
    // Values stay bound between executions, so a caller may rebind just those that change.
    std::vector<char> definidos;

    IStatement* stmt = nullptr;
    unsigned preparadoEm = 0;  // the attachment (Conexao::Impl::geracao) the statement belongs to
    Metadados entrada;
    Metadados saida;
    // what the statement's parameters are, read once at prepare
    struct Coluna {
        unsigned tipo = 0, charset = 0, tamanho = 0;
    };
    std::vector<Coluna> colunasEntrada;
    // the input message as last built, kept while the values keep their shapes
    Metadados montada;
    std::vector<Forma> formas;
    // Parallel to the '?' markers, not to the distinct names: type, data offset and null indicator
    // offset within bufEntrada.
    std::vector<unsigned> tiposMontados, deslocamentos, nulos;
    std::vector<unsigned char> bufEntrada;
    // The encoded bytes of text and binary parameters, filled by formaDe to measure them and
    // copied into bufEntrada by montarEntrada, so a text is converted once.
    std::vector<QByteArray> textos;
    std::vector<unsigned char> bufSaida;
    // where and how each output column lies in bufSaida, read once at prepare
    struct ColunaSaida {
        unsigned deslocamento = 0, nulo = 0, tipo = 0, charset = 0, tamanho = 0;
        int escala = 0;
    };
    std::vector<ColunaSaida> colunasSaida;
    IResultSet* cursor = nullptr;
    ITransaction* propria = nullptr;  // auto-commit connections: the statement's own transaction

    QHash<QString, int> indice;
    std::vector<QString> nomes;
    std::vector<QVariant> linha;
    std::vector<std::optional<qint64>> decimilesimosLinha;  // exact NUMERIC/DECIMAL values, in ten-thousandths
    bool temLinha = false;

    IAttachment* att() const { return con->impl().att; }

    // Chooses the transaction in a fixed order: the Transacao given at construction, then the
    // connection's own, and last a private one that exists in AutoCommit mode. The private one is
    // kept in propria, so repeated calls within one execution return the same transaction, as
    // blobs written in montarEntrada need.
    ITransaction* tra() {
        if (transacao) {
            if (!transacao->ativa())
                throw Erro(QStringLiteral("Transação já encerrada."));
            return transacao->impl().tra;
        }
        if (con->impl().tra)
            return con->impl().tra;
        if (con->impl().quebrada || con->modo() != Modo::AutoCommit)
            throw Erro(QStringLiteral("A conexão com o banco de dados foi perdida. Feche o programa e entre novamente."));
        if (!propria)
            propria = fb::iniciarTransacao(att(), con->modo());
        return propria;
    }

    // Does nothing unless this object started its own transaction, so callers may use it freely
    // without ending a Transacao or the connection's transaction.
    void encerrarPropria(bool confirmar) {
        if (!propria)
            return;
        ITransaction* t = propria;
        // Cleared before the call, so if the commit throws, later calls do not use the same
        // pointer again.
        propria = nullptr;
        fb::chamar([&](ThrowStatusWrapper* st) {
            if (confirmar)
                t->commit(st);
            else
                t->rollback(st);
        });
    }

    void preparar() {
        // a statement of a transaction stays with that transaction's attachment
        if (!transacao)
            fb::retomar(*con);
        // The statement outlives the transaction it was prepared in, since each execution passes
        // its own; a change of geracao is what makes it unusable.
        if (stmt && preparadoEm == con->impl().geracao)
            return;
        liberarComando();  // prepared on an attachment that died since
        if (!con->aberta())
            throw Erro(QStringLiteral("Conexão fechada."));
        ITransaction* t = tra();
        stmt = fb::chamar(
            [&](ThrowStatusWrapper* st) {
                // A length of 0 tells the engine that the text ends at its null character.
                return att()->prepare(st, t, 0, pos.texto.c_str(), SQL_DIALECT_V6,
                                      IStatement::PREPARE_PREFETCH_METADATA);
            },
            sql.left(200));
        preparadoEm = con->impl().geracao;
        fb::chamar([&](ThrowStatusWrapper* st) {
            entrada.trocar(stmt->getInputMetadata(st));
            const unsigned ne = entrada.m->getCount(st);
            // The engine counts every '?', converter just those it wrote. A bare '?' typed in the
            // SQL makes the counts differ and is refused here, since no name could give it a
            // value.
            if (ne != pos.nomes.size())
                throw Erro(QStringLiteral("Parâmetros sem nome no comando SQL: ") + sql.left(200));
            colunasEntrada.assign(ne, {});
            for (unsigned i = 0; i < ne; ++i)
                colunasEntrada[i] = {entrada.m->getType(st, i) & ~1u, entrada.m->getCharSet(st, i),
                                     entrada.m->getLength(st, i)};
            saida.trocar(stmt->getOutputMetadata(st));
            // Allocated once per prepare and overwritten by each row, which is why lerLinha copies
            // the values out.
            bufSaida.assign(saida.m->getMessageLength(st), 0);
            const unsigned n = saida.m->getCount(st);
            colunasSaida.assign(n, {});
            for (unsigned i = 0; i < n; ++i)
                colunasSaida[i] = {saida.m->getOffset(st, i), saida.m->getNullOffset(st, i),
                                   saida.m->getType(st, i) & ~1u, saida.m->getCharSet(st, i),
                                   saida.m->getLength(st, i), saida.m->getScale(st, i)};
            nomes.clear();
            indice.clear();
            for (unsigned i = 0; i < n; ++i) {
                QString nome = QString::fromUtf8(saida.m->getAlias(st, i));
                if (nome.isEmpty())
                    nome = QString::fromUtf8(saida.m->getField(st, i));
                nomes.push_back(nome);
                const QString chave = nome.toUpper();
                // The first of several equal names wins: in "SELECT A.ID, B.ID" the name ID finds
                // column 0, and the second can be reached by its index.
                if (!indice.contains(chave))
                    indice.insert(chave, static_cast<int>(i));
            }
        });
    }

    // A text longer than its column is refused before the statement, naming the
    // parameter (the column it fills), in the column's characters: the engine's own
    // "string right truncation" names neither. A VARCHAR's length travels in 16
    // bits, so nothing past 32,765 bytes may go to a column that is not a blob.
    void conferirTamanho(unsigned i, const QString& nome, const QString& texto, const QByteArray& bytes) {
        const Coluna& c = colunasEntrada[i];
        if (c.tipo == SQL_VARYING || c.tipo == SQL_TEXT) {
            // The metadata gives the length in bytes at the widest character: a VARCHAR(50) in
            // UTF-8 reports 200, and 200 / 4 brings back the limit of 50.
            const unsigned porCaractere = c.charset == CS_UTF8 ? 4 : (c.charset == 3 ? 3 : 1);  // 3: UNICODE_FSS
            const unsigned limite = c.tamanho / porCaractere;
            const bool emBytes = c.charset == CS_NONE || c.charset == CS_OCTETS || texto.isNull();
            // a UTF-8 text has at most as many characters as bytes: count them only when it may not fit
            const qsizetype tamanho = emBytes || bytes.size() <= static_cast<qsizetype>(limite)
                                          ? bytes.size()
                                          : static_cast<qsizetype>(texto.toUcs4().size());
            if (tamanho > static_cast<qsizetype>(limite))
                throw Erro(QStringLiteral("O campo %1 aceita no máximo %2 caracteres (informados: %3).")
                               .arg(nome)
                               .arg(limite)
                               .arg(emBytes ? tamanho : static_cast<qsizetype>(texto.toUcs4().size())));
        }
        if (bytes.size() > 32765)
            throw Erro(QStringLiteral("O campo %1 aceita no máximo 32765 bytes (informados: %2).")
                           .arg(nome)
                           .arg(bytes.size()));
    }

    // Picks the shape in which value v travels for marker i and, for text and binary, leaves the
    // encoded bytes in texto. An empty Forma keeps the parameter's own description: for blobs,
    // whose field holds an id and not the data, and for nulls.
    Forma formaDe(unsigned i, const QVariant& v, QByteArray& texto) {
        const Coluna& c = colunasEntrada[i];
        if (v.isNull() || c.tipo == SQL_BLOB)
            return {};
        // Tested before the switch because a custom type has no case there and would reach the
        // integer default.
        if (v.metaType() == QMetaType::fromType<core::Moeda>()) {
            // a DOUBLE column takes the nearest double of the exact decimal; a
            // NUMERIC(18,4) the ten-thousandths, which the engine scales exactly
            if (c.tipo == SQL_DOUBLE || c.tipo == SQL_FLOAT || c.tipo == SQL_D_FLOAT)
                return {SQL_DOUBLE, 0, sizeof(double), 0};
            return {SQL_INT64, 0, sizeof(ISC_INT64), -4};
        }
        // a text goes as a VARCHAR at least as wide as the column, so the
        // message keeps one shape from value to value
        auto largura = [&](qsizetype n) {
            // Starting from the column's width and doubling limits the number of distinct shapes.
            // For a column of 100 bytes, texts up to 100 bytes share one shape and a text of 150
            // bytes gets 200. The floor of 32 serves parameters that are not text, such as a
            // number given as a string.
            unsigned w = std::max<unsigned>(c.tamanho, 32);
            while (w < n) w *= 2;
            return std::min<unsigned>(w, 32765);
        };
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString t = v.toString();
            texto = t.toUtf8();
            conferirTamanho(i, pos.nomes[i], t, texto);
            return {SQL_VARYING, CS_UTF8, largura(texto.size()), 0};
        }
        case QMetaType::QByteArray:
            texto = v.toByteArray();
            conferirTamanho(i, pos.nomes[i], {}, texto);
            return {SQL_VARYING, CS_OCTETS, largura(texto.size()), 0};
        case QMetaType::Double:
        case QMetaType::Float:
            return {SQL_DOUBLE, 0, sizeof(double), 0};
        case QMetaType::QDate:
            return {SQL_TYPE_DATE, 0, sizeof(ISC_DATE), 0};
        case QMetaType::QTime:
            return {SQL_TYPE_TIME, 0, sizeof(ISC_TIME), 0};
        case QMetaType::QDateTime:
            return {SQL_TIMESTAMP, 0, sizeof(ISC_TIMESTAMP), 0};
        // A flag stored in a column of another type falls through and travels as the integer 1 or
        // 0.
        case QMetaType::Bool:
            if (c.tipo == SQL_BOOLEAN)
                return {SQL_BOOLEAN, 0, 1, 0};
            [[fallthrough]];
        default:
            if (!v.canConvert<qlonglong>())
                throw Erro(QStringLiteral("Tipo de valor não aceito no parâmetro ") + pos.nomes[i]);
            return {SQL_INT64, 0, sizeof(ISC_INT64), 0};
        }
    }

    // The input message: every value travels as a parameter of its own type.
    // Its description is built again only when a value's shape changes
    // (another type, a text wider than any before), not on every execute.
    void montarEntrada() {
        const size_t n = pos.nomes.size();
        textos.resize(n);
        // False on the first call, when formas is still empty. With no parameters both sizes are
        // 0, so nothing is built and montada.m stays null.
        bool mesma = formas.size() == n;
        std::vector<Forma> agora(n);
        for (size_t i = 0; i < n; ++i) {
            const int s = slotDe[i];
            if (!definidos[size_t(s)])
                throw Erro(QStringLiteral("Parâmetro sem valor: ") + pos.nomes[i]);
            agora[i] = formaDe(unsigned(i), valores[size_t(s)], textos[i]);
            // a null is read by its indicator alone: it travels in the shape the
            // parameter last had, so rows that alternate nulls and values keep one
            if (valores[size_t(s)].isNull() && formas.size() == n)
                agora[i] = formas[i];
            if (mesma && !(agora[i] == formas[i]))
                mesma = false;
        }
        fb::chamar([&](ThrowStatusWrapper* st) {
            if (!mesma) {
                // The builder starts from the description read at prepare, not from the last
                // message, so a parameter with an empty Forma gets its own type back.
                IMetadataBuilder* b = entrada.m->getBuilder(st);
                try {
                    for (unsigned i = 0; i < n; ++i) {
                        const Forma& f = agora[i];
                        if (f.tipo == 0)
                            continue;
                        b->setType(st, i, f.tipo);
                        if (f.tipo == SQL_VARYING)
                            b->setCharSet(st, i, f.charset);
                        b->setLength(st, i, f.tamanho);
                        if (f.tipo == SQL_DOUBLE || f.tipo == SQL_INT64)
                            b->setScale(st, i, f.escala);
                    }
                    montada.trocar(b->getMetadata(st));
                    b->release();
                } catch (...) {
                    b->release();
                    throw;
                }
                // Stored after the new description exists, so a failure in the builder leaves
                // formas and montada still matching each other.
                formas = std::move(agora);
                tiposMontados.resize(n);
                deslocamentos.resize(n);
                nulos.resize(n);
                for (unsigned i = 0; i < n; ++i) {
                    tiposMontados[i] = montada.m->getType(st, i) & ~1u;
                    deslocamentos[i] = montada.m->getOffset(st, i);
                    nulos[i] = montada.m->getNullOffset(st, i);
                }
                bufEntrada.assign(montada.m->getMessageLength(st), 0);
            }
        });
        for (size_t i = 0; i < n; ++i) {
            // A name used several times is written once for each of its markers, from the same
            // slot.
            const QVariant& v = valores[size_t(slotDe[i])];
            unsigned char* campo = bufEntrada.data() + deslocamentos[i];
            auto* nulo = reinterpret_cast<short*>(bufEntrada.data() + nulos[i]);
            if (v.isNull()) {
                *nulo = -1;
                continue;
            }
            *nulo = 0;
            if (v.metaType() == QMetaType::fromType<core::Moeda>()) {
                const core::Moeda m = v.value<core::Moeda>();
                if (tiposMontados[i] == SQL_DOUBLE) {
                    const double d = m.toDouble();
                    std::memcpy(campo, &d, sizeof d);
                } else {
                    // The field was declared with scale -4, so 12.34 goes as the integer 123400
                    // and never passes through a double.
                    const ISC_INT64 x = m.decimilesimos();
                    std::memcpy(campo, &x, sizeof x);
                }
                continue;
            }
            // Follows the type of the built message, not of the QVariant, since that type fixes
            // how many bytes the field has.
            switch (tiposMontados[i]) {
            case SQL_BLOB: {
                // Text bound to a blob is stored as UTF-8, the encoding lerLinha uses to read text
                // blobs back.
                const QByteArray dados =
                    v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                const ISC_QUAD id = gravarBlob(att(), tra(), dados);
                std::memcpy(campo, &id, sizeof id);
                break;
            }
            case SQL_VARYING: {
                // A VARCHAR field is a 16-bit length followed by the bytes. The length fits
                // because conferirTamanho has refused more than 32,765 bytes.
                const auto len = static_cast<unsigned short>(textos[i].size());
                std::memcpy(campo, &len, sizeof len);
                std::memcpy(campo + sizeof len, textos[i].constData(), len);
                break;
            }
            case SQL_DOUBLE: {
                const double d = v.toDouble();
                std::memcpy(campo, &d, sizeof d);
                break;
            }
            case SQL_TYPE_DATE: {
                const ISC_DATE d = codificarData(v.toDate());
                std::memcpy(campo, &d, sizeof d);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME t = codificarHora(v.toTime());
                std::memcpy(campo, &t, sizeof t);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP ts{codificarData(dt.date()), codificarHora(dt.time())};
                std::memcpy(campo, &ts, sizeof ts);
                break;
            }
            case SQL_BOOLEAN:
                *campo = v.toBool() ? 1 : 0;
                break;
            default: {
                const ISC_INT64 x = v.toLongLong();
                std::memcpy(campo, &x, sizeof x);
                break;
            }
            }
        }
    }

    // Copies the row in bufSaida into linha as Qt values. Nulls stay as empty QVariants. Blobs are
    // read in full here, so the transaction must still be open, but afterwards the row no longer
    // depends on it.
    void lerLinha() {
        fb::chamar([&](ThrowStatusWrapper* st) {
            const unsigned n = static_cast<unsigned>(colunasSaida.size());
            linha.assign(n, QVariant());
            decimilesimosLinha.assign(n, std::nullopt);
            for (unsigned i = 0; i < n; ++i) {
                const ColunaSaida& c = colunasSaida[i];
                const unsigned char* campo = bufSaida.data() + c.deslocamento;
                const short nulo = *reinterpret_cast<const short*>(bufSaida.data() + c.nulo);
                if (nulo)
                    continue;
                const unsigned tipo = c.tipo;
                const unsigned cs = c.charset;
                const int escala = c.escala;
                // Returns the value for general use and also records it exactly in
                // ten-thousandths. A raw 1234 at scale -2 is multiplied by 10 twice and recorded
                // as 123400, while the returned value is the double 12.34. At scale 0 the integer
                // itself is returned.
                auto numero = [&](qint64 x) -> QVariant {
                    if (escala <= 0 && escala >= -4) {
                        qint64 dm = x;
                        bool cabe = true;
                        // One multiplication for each digit short of four. If it overflows, or the
                        // scale is finer than -4, no exact value is recorded and moeda() falls
                        // back to the double.
                        for (int k = escala; k > -4 && cabe; --k)
                            cabe = !__builtin_mul_overflow(dm, 10, &dm);
                        if (cabe)
                            decimilesimosLinha[i] = dm;
                    }
                    if (escala < 0)
                        return static_cast<double>(x) / potencia10(-escala);
                    return x;
                };
                switch (tipo) {
                case SQL_VARYING: {
                    unsigned short len = 0;
                    std::memcpy(&len, campo, sizeof len);
                    const char* p = reinterpret_cast<const char*>(campo + sizeof len);
                    if (cs == CS_OCTETS)
                        linha[i] = QByteArray(p, len);
                    else
                        linha[i] = QString::fromUtf8(p, len);
                    break;
                }
                case SQL_TEXT: {
                    // A CHAR field has no length prefix, so its full declared width is read.
                    // Binary values keep every byte, since a trailing 0x20 may be data.
                    const unsigned len = c.tamanho;
                    const char* p = reinterpret_cast<const char*>(campo);
                    if (cs == CS_OCTETS) {
                        linha[i] = QByteArray(p, static_cast<int>(len));
                    } else {
                        // CHAR columns come padded with blanks to their byte width
                        QByteArray b(p, static_cast<int>(len));
                        while (!b.isEmpty() && b.back() == ' ') b.chop(1);
                        linha[i] = QString::fromUtf8(b);
                    }
                    break;
                }
                case SQL_SHORT: { ISC_SHORT x; std::memcpy(&x, campo, sizeof x); linha[i] = numero(x); break; }
                case SQL_LONG: { ISC_LONG x; std::memcpy(&x, campo, sizeof x); linha[i] = numero(x); break; }
                case SQL_INT64: { ISC_INT64 x; std::memcpy(&x, campo, sizeof x); linha[i] = numero(x); break; }
                case SQL_FLOAT: { float x; std::memcpy(&x, campo, sizeof x); linha[i] = static_cast<double>(x); break; }
                case SQL_DOUBLE:
                case SQL_D_FLOAT: { double x; std::memcpy(&x, campo, sizeof x); linha[i] = x; break; }
                case SQL_TYPE_DATE: { ISC_DATE d; std::memcpy(&d, campo, sizeof d); linha[i] = dataDe(d); break; }
                case SQL_TYPE_TIME: { ISC_TIME t; std::memcpy(&t, campo, sizeof t); linha[i] = horaDe(t); break; }
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP ts;
                    std::memcpy(&ts, campo, sizeof ts);
                    linha[i] = QDateTime(dataDe(ts.timestamp_date), horaDe(ts.timestamp_time));
                    break;
                }
                case SQL_BOOLEAN: linha[i] = *campo != 0; break;
                case SQL_BLOB: {
                    ISC_QUAD id;
                    std::memcpy(&id, campo, sizeof id);
                    const QByteArray dados = lerBlob(att(), tra(), id);
                    // Subtype 1 marks a text blob, which becomes a QString unless its character
                    // set is OCTETS; other subtypes are returned as raw bytes.
                    if (saida.m->getSubType(st, i) == 1 && cs != CS_OCTETS && cs != CS_NONE)
                        linha[i] = QString::fromUtf8(dados);
                    else if (saida.m->getSubType(st, i) == 1 && cs == CS_NONE)
                        linha[i] = QString::fromUtf8(dados);
                    else
                        linha[i] = dados;
                    break;
                }
                default:
                    throw Erro(QStringLiteral("Tipo de coluna não suportado: ") + nomes[i]);
                }
            }
        });
        temLinha = true;
    }

    // A successful free() gives up the interface itself; release() is needed just when it fails.
    // The failure is swallowed because this also runs for statements whose attachment has died,
    // and in the destructor.
    void liberarComando() {
        if (!stmt)
            return;
        fb::Status st;
        try {
            stmt->free(&st);
        } catch (const FbException&) {
            stmt->release();
        }
        stmt = nullptr;
    }

    // Follows the same rule as liberarComando: close() gives up the cursor when it succeeds,
    // release() when it does not. It must run before the transaction ends, as the cursor lives
    // inside it.
    void fecharCursor() {
        if (cursor) {
            fb::Status st;
            try {
                cursor->close(&st);
            } catch (const FbException&) {
                cursor->release();
            }
            cursor = nullptr;
        }
    }

    // Gives each distinct name one slot. With markers X, X, Y the names are X and Y, slotDe is 0,
    // 0, 1, and binding X once serves both markers. Called once, from the constructors, because it
    // appends to slotDe.
    void distinguirNomes() {
        for (const QString& nome : pos.nomes) {
            const auto it = std::find(nomesDistintos.begin(), nomesDistintos.end(), nome);
            slotDe.push_back(static_cast<int>(it - nomesDistintos.begin()));
            if (it == nomesDistintos.end()) {
                const QString chave = nome.toUpper();
                if (!slotPorNome.contains(chave))
                    slotPorNome.insert(chave, int(nomesDistintos.size()));
                nomesDistintos.push_back(nome);
            }
        }
        valores.assign(nomesDistintos.size(), QVariant());
        definidos.assign(nomesDistintos.size(), 0);
    }

    int posicao(const QString& coluna) const {
        // the name as the caller writes it (upper case, as a rule) is found without a copy
        auto it = indice.constFind(coluna);
        if (it == indice.constEnd())
            it = indice.constFind(coluna.toUpper());
        if (it == indice.constEnd())
            throw Erro(QStringLiteral("Coluna inexistente na consulta: ") + coluna);
        return *it;
    }

    // Returns a reference into linha, valid until the next row is read. Throws when there is no
    // current row, before looking up the column.
    const QVariant& campo(const QString& coluna) const {
        if (!temLinha)
            throw Erro(QStringLiteral("Consulta sem linha corrente: ") + coluna);
        return linha[static_cast<size_t>(posicao(coluna))];
    }
};

Consulta::Consulta(Conexao& conexao, const QString& sql) : d_(std::make_unique<Impl>()) {
    d_->con = &conexao;
    d_->sql = sql;
    d_->pos = converter(sql);
    d_->distinguirNomes();
}

Consulta::Consulta(Transacao& transacao, const QString& sql) : d_(std::make_unique<Impl>()) {
    d_->con = &transacao.conexao();
    d_->transacao = &transacao;
    d_->sql = sql;
    d_->pos = converter(sql);
    d_->distinguirNomes();
}

// The cursor closes before its transaction, and the statement goes last. The commit may throw, and
// an exception must not leave a destructor, so it is dropped here.
Consulta::~Consulta() {
    d_->fecharCursor();
    try {
        d_->encerrarPropria(true);
    } catch (...) {
    }
    d_->liberarComando();
}

Consulta& Consulta::param(const QString& nome, const QVariant& valor) {
    // a statement of many columns binds each by name on every execute: the
    // name as written (upper case, as a rule) is found without a copy
    const auto& mapa = d_->slotPorNome;
    auto it = mapa.constFind(nome);
    if (it == mapa.constEnd())
        it = mapa.constFind(nome.toUpper());
    // a name the statement does not use is kept nowhere, as before: nothing reads it
    if (it != mapa.constEnd())
        param(*it, valor);
    return *this;
}

// posicao is the zero-based slot of a distinct name, not of a marker: in "A = :x OR B = :x OR C =
// :y", position 1 is y.
Consulta& Consulta::param(int posicao, const QVariant& valor) {
    if (posicao < 0 || posicao >= static_cast<int>(d_->valores.size()))
        throw Erro(QStringLiteral("Parâmetro %1 inexistente no comando SQL: ").arg(posicao) + d_->sql.left(200));
    d_->valores[size_t(posicao)] = valor;
    d_->definidos[size_t(posicao)] = 1;
    return *this;
}

// Runs the statement once and returns the number of affected records. If it has output columns,
// the row it returns becomes the current row and stays readable after the commit, because its
// values were copied.
int Consulta::executar() {
    // Ends a cursor left open by proxima() and commits its private transaction, so this execution
    // starts with none of its own.
    fechar();
    try {
        d_->preparar();
        d_->montarEntrada();
        ITransaction* t = d_->tra();
        int afetadas = 0;
        // Known after preparar(), which fills nomes from the output metadata.
        const bool temSaida = !d_->nomes.empty();
        fb::chamar(
            [&](ThrowStatusWrapper* st) {
                d_->stmt->execute(st, t, d_->montada.m, d_->bufEntrada.data(), temSaida ? d_->saida.m : nullptr,
                                  temSaida ? d_->bufSaida.data() : nullptr);
                afetadas = static_cast<int>(d_->stmt->getAffectedRecords(st));
            },
            d_->sql.left(200));
        // Must come before the commit: lerLinha reads blobs through tra(), and once propria is
        // gone that would start another transaction.
        if (temSaida)
            d_->lerLinha();
        d_->encerrarPropria(true);
        return afetadas;
    } catch (...) {
        fb::notarPerdaCorrente(*d_->con);
        d_->temLinha = false;
        try {
            d_->encerrarPropria(false);
        } catch (...) {
        }
        throw;
    }
}

// The first call opens the cursor with the values bound at that moment; later calls just fetch, so
// a param() in between has no effect on the open cursor. At the end of the rows the cursor is
// closed, and a further call runs the query again from the start.
bool Consulta::proxima() {
    try {
        if (!d_->cursor) {
            d_->preparar();
            d_->montarEntrada();
            ITransaction* t = d_->tra();
            d_->cursor = fb::chamar(
                [&](ThrowStatusWrapper* st) {
                    return d_->stmt->openCursor(st, t, d_->montada.m, d_->bufEntrada.data(), d_->saida.m, 0);
                },
                d_->sql.left(200));
        }
        const int r = fb::chamar([&](ThrowStatusWrapper* st) { return d_->cursor->fetchNext(st, d_->bufSaida.data()); });
        if (r == IStatus::RESULT_OK) {
            d_->lerLinha();
            return true;
        }
        d_->temLinha = false;
        // Cursor first, then the commit of the private transaction, which has been open since the
        // first fetch.
        d_->fecharCursor();
        d_->encerrarPropria(true);
        return false;
    } catch (...) {
        fb::notarPerdaCorrente(*d_->con);
        d_->temLinha = false;
        d_->fecharCursor();
        try {
            d_->encerrarPropria(false);
        } catch (...) {
        }
        throw;
    }
}

// Ends a reading before its last row. The statement and the bound values are kept, so the same
// object can be run again.
void Consulta::fechar() {
    d_->temLinha = false;
    d_->fecharCursor();
    d_->encerrarPropria(true);
}

// Zero until the statement has been prepared by executar() or proxima(), since the columns come
// from its metadata.
int Consulta::colunas() const { return static_cast<int>(d_->nomes.size()); }

QString Consulta::nomeColuna(int i) const { return d_->nomes.at(static_cast<size_t>(i)); }

QVariant Consulta::valor(int i) const {
    if (!d_->temLinha)
        throw Erro(QStringLiteral("Consulta sem linha corrente."));
    return d_->linha.at(static_cast<size_t>(i));
}

QVariant Consulta::valor(const QString& coluna) const { return d_->campo(coluna); }

bool Consulta::ehNulo(const QString& coluna) const { return d_->campo(coluna).isNull(); }

QString Consulta::texto(const QString& coluna) const {
    const QVariant& v = d_->campo(coluna);
    // Scaled numbers are held as doubles; 15 significant digits hide the binary remainder, so 0.1
    // + 0.2 reads as 0.3.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

qint64 Consulta::inteiro(const QString& coluna) const {
    const QVariant& v = d_->campo(coluna);
    // The cast cuts the fraction, so 2.9 gives 2; QVariant's own toLongLong would round it to 3.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    return v.toLongLong();
}

double Consulta::real(const QString& coluna) const { return d_->campo(coluna).toDouble(); }

// Prefers the exact ten-thousandths recorded by lerLinha, then parses text, and converts from
// double last. A null column gives a default Moeda, so a caller who must tell it apart asks
// ehNulo() first.
core::Moeda Consulta::moeda(const QString& coluna) const {
    const QVariant& v = d_->campo(coluna);
    if (v.isNull())
        return {};
    if (const auto& exato = d_->decimilesimosLinha[static_cast<size_t>(d_->posicao(coluna))])
        return core::Moeda::deDecimilesimos(*exato);
    if (v.typeId() == QMetaType::QString) {
        const auto m = core::Moeda::deTexto(v.toString());
        if (!m)
            throw Erro(QStringLiteral("A coluna %1 não contém um valor.").arg(coluna));
        return *m;
    }
    try {
        return core::Moeda::deDouble(v.toDouble());
    } catch (const std::exception&) {
        throw Erro(QStringLiteral("A coluna %1 contém um valor fora do intervalo de valores monetários.").arg(coluna));
    }
}

QDate Consulta::data(const QString& coluna) const {
    const QVariant& v = d_->campo(coluna);
    // A TIMESTAMP column arrives as QDateTime, and its time part is dropped here.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Consulta::dataHora(const QString& coluna) const {
    const QVariant& v = d_->campo(coluna);
    // A DATE column has no time, so midnight is used.
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

QByteArray Consulta::binario(const QString& coluna) const {
    const QVariant& v = d_->campo(coluna);
    // Text columns were decoded to QString in lerLinha, so their bytes are given back in UTF-8,
    // whatever the column's own character set.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

}  // namespace db
