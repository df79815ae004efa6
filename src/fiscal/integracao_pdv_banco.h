// The outside point-of-sale system's MySQL database, read through the MariaDB
// client library: one connection, prepared statements with every value bound.
#pragma once

#include "core/erro.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

struct st_mysql;

namespace fiscal {

// The settings' integration fields. The password is plain in memory only; it
// is never written to a log or a message.
struct AcessoPdv {
    QString banco, usuario, senha, servidor;
    unsigned porta = 0;  // 0: the client's default (3306)
};

// A failure of the outside database: its own message.
class ErroBancoPdv : public core::Erro {
public:
    using core::Erro::Erro;
};

class BancoPdv {
public:
    // Connects at once; ErroBancoPdv with the client's error text when it cannot.
    explicit BancoPdv(const AcessoPdv& acesso);
    ~BancoPdv();
    BancoPdv(const BancoPdv&) = delete;
    BancoPdv& operator=(const BancoPdv&) = delete;

    // Runs a statement with "?" markers bound in order (qint64/int, double,
    // QDate, QDateTime, QString; an invalid QVariant is NULL). Each row maps
    // the column names as the statement gives them to their text (numbers in
    // the server's form, "12.50"; dates "yyyy-MM-dd hh:mm:ss"), NULL as an
    // invalid QVariant.
    std::vector<QVariantMap> consultar(const QString& sql, const QVariantList& valores = {});

private:
    st_mysql* mysql_ = nullptr;
};

}  // namespace fiscal
