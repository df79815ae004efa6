/*
 * Opens one MySQL connection and runs prepared statements on it, giving the rows back as maps from
 * column name to text. The constructor sets up the library and then the connection; consultar
 * checks and binds the values, executes, stores the whole result on the client and copies it out
 * row by row. The connection handle is the only state kept between calls.
 */
#include "fiscal/integracao_pdv_banco.h"

#include <QDate>
#include <QDateTime>
#include <mysql.h>

#include <memory>
#include <mutex>

namespace fiscal {

namespace {

// The client library's process-wide set-up is not safe to run from two
// threads at once.
void iniciarBiblioteca() {
    static std::once_flag feito;
    std::call_once(feito, [] { mysql_library_init(0, nullptr, nullptr); });
}

// Lets a unique_ptr own the statement, so that each throw in consultar closes it too.
struct Fechar {
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};

void comoData(MYSQL_TIME& t, const QDateTime& d) {
    // Clearing the struct first zeroes the sign and the fraction, which are not set below;
    // milliseconds are dropped.
    t = MYSQL_TIME{};
    t.year = static_cast<unsigned>(d.date().year());
    t.month = static_cast<unsigned>(d.date().month());
    t.day = static_cast<unsigned>(d.date().day());
    t.hour = static_cast<unsigned>(d.time().hour());
    t.minute = static_cast<unsigned>(d.time().minute());
    t.second = static_cast<unsigned>(d.time().second());
    t.time_type = MYSQL_TIMESTAMP_DATETIME;
}

}  // namespace

BancoPdv::BancoPdv(const AcessoPdv& acesso) {
    iniciarBiblioteca();
    mysql_ = mysql_init(nullptr);
    if (!mysql_)
        throw ErroBancoPdv(QStringLiteral("sem memória para a conexão"));
    // generous: a busy store server over a slow link still answers
    const unsigned espera = 30, leitura = 120;
    // Options count only when set after mysql_init and before the connect; both timeouts are in
    // seconds.
    mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &espera);
    mysql_optionsv(mysql_, MYSQL_OPT_READ_TIMEOUT, &leitura);
    // Matches the UTF-8 conversions made for the statement, its values and the text read back.
    mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Named arrays keep the bytes alive while the connect call reads their pointers.
    const QByteArray servidor = acesso.servidor.trimmed().toUtf8(), usuario = acesso.usuario.toUtf8(),
                     senha = acesso.senha.toUtf8(), banco = acesso.banco.trimmed().toUtf8();
    // An empty server goes as null, which the client takes as the local machine; an empty database
    // name selects none.
    if (!mysql_real_connect(mysql_, servidor.isEmpty() ? nullptr : servidor.constData(), usuario.constData(),
                            senha.constData(), banco.isEmpty() ? nullptr : banco.constData(), acesso.porta, nullptr,
                            0)) {
        // The message lives in the handle, so it is copied before the close. The destructor does
        // not run for a constructor that throws, so the handle has to be closed here.
        const QString erro = QString::fromUtf8(mysql_error(mysql_));
        mysql_close(mysql_);
        mysql_ = nullptr;
        throw ErroBancoPdv(erro);
    }
}

BancoPdv::~BancoPdv() {
    if (mysql_)
        mysql_close(mysql_);
}

std::vector<QVariantMap> BancoPdv::consultar(const QString& sql, const QVariantList& valores) {
    std::unique_ptr<MYSQL_STMT, Fechar> s(mysql_stmt_init(mysql_));
    if (!s)
        throw ErroBancoPdv(QString::fromUtf8(mysql_error(mysql_)));
    const auto falhou = [&] { return ErroBancoPdv(QString::fromUtf8(mysql_stmt_error(s.get()))); };
    const QByteArray texto = sql.toUtf8();
    if (mysql_stmt_prepare(s.get(), texto.constData(), static_cast<unsigned long>(texto.size())) != 0)
        throw falhou();
    // The bind call reads one entry per marker, so a shorter list would be read past its end.
    if (mysql_stmt_param_count(s.get()) != static_cast<unsigned long>(valores.size()))
        throw ErroBancoPdv(QStringLiteral("a consulta pede %1 valores e recebeu %2")
                               .arg(mysql_stmt_param_count(s.get()))
                               .arg(valores.size()));

    // the bound values live until the statement has run
    std::vector<MYSQL_BIND> entrada(static_cast<size_t>(valores.size()));
    // One slot per value in each vector, sized before the loop: the binds keep addresses into
    // them, so none may grow afterwards.
    std::vector<QByteArray> textos(entrada.size());
    std::vector<long long> inteiros(entrada.size());
    std::vector<double> reais(entrada.size());
    std::vector<MYSQL_TIME> datas(entrada.size());
    std::vector<unsigned long> tamanhos(entrada.size());
    for (size_t k = 0; k < entrada.size(); ++k) {
        const QVariant& v = valores[static_cast<qsizetype>(k)];
        MYSQL_BIND& b = entrada[k];
        b = MYSQL_BIND{};
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            b.buffer_type = MYSQL_TYPE_NULL;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            inteiros[k] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &inteiros[k];
            break;
        case QMetaType::Double:
            reais[k] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &reais[k];
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            // A plain date is sent as the start of its day in local time.
            comoData(datas[k], v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime());
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &datas[k];
            break;
        default:
            // Other types go as their text. An empty QString is sent as an empty string, not as
            // NULL; only an invalid QVariant gives NULL.
            textos[k] = v.toString().toUtf8();
            tamanhos[k] = static_cast<unsigned long>(textos[k].size());
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = textos[k].data();
            b.buffer_length = tamanhos[k];
            b.length = &tamanhos[k];
            break;
        }
    }
    if (!entrada.empty() && mysql_stmt_bind_param(s.get(), entrada.data()))
        throw falhou();
    if (mysql_stmt_execute(s.get()) != 0)
        throw falhou();

    std::vector<QVariantMap> linhas;
    MYSQL_RES* meta = mysql_stmt_result_metadata(s.get());
    // A statement that yields no result set, such as an update, ends here with an empty list.
    if (!meta)
        return linhas;
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> guarda(meta, mysql_free_result);
    // every column read as text, in buffers as wide as the widest value
    const my_bool medir = 1;
    // Has to be set before the store, which then measures max_length for the buffers below.
    mysql_stmt_attr_set(s.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &medir);
    if (mysql_stmt_store_result(s.get()) != 0)
        throw falhou();
    const unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* campos = mysql_fetch_fields(meta);
    std::vector<MYSQL_BIND> saida(n);
    std::vector<QByteArray> buffers(n);
    std::vector<unsigned long> lidos(n);
    std::vector<my_bool> nulos(n);
    QStringList nomes;
    for (unsigned k = 0; k < n; ++k) {
        nomes << QString::fromUtf8(campos[k].name);
        // At least 65 bytes: a widest value of 10 gives 65, one of 200 gives 201.
        buffers[k].resize(static_cast<qsizetype>(std::max<unsigned long>(campos[k].max_length, 64) + 1));
        saida[k] = MYSQL_BIND{};
        saida[k].buffer_type = MYSQL_TYPE_STRING;
        saida[k].buffer = buffers[k].data();
        saida[k].buffer_length = static_cast<unsigned long>(buffers[k].size());
        saida[k].length = &lidos[k];
        saida[k].is_null = &nulos[k];
    }
    if (mysql_stmt_bind_result(s.get(), saida.data()))
        throw falhou();
    for (;;) {
        const int r = mysql_stmt_fetch(s.get());
        if (r == MYSQL_NO_DATA)
            break;
        // Only 1 is an error. A truncated row passes and is copied up to the buffer's length.
        if (r == 1)
            throw falhou();
        QVariantMap linha;
        // Columns with the same name share one key and the last one wins, so a join needs aliases.
        for (unsigned k = 0; k < n; ++k)
            linha.insert(nomes[static_cast<qsizetype>(k)],
                         nulos[k] ? QVariant()
                                  : QVariant(QString::fromUtf8(buffers[k].constData(),
                                                               static_cast<qsizetype>(std::min<unsigned long>(
                                                                   lidos[k], saida[k].buffer_length)))));
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

}  // namespace fiscal
