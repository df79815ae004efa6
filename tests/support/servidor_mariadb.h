// A MariaDB server on 127.0.0.1 standing in for the outside point-of-sale
// system's database, with the fixture schema of the tables the import reads.
#pragma once

#include <QString>
#include <optional>

namespace teste {

// How a test reaches the server: a user that may only read the fixture
// databases, over TCP as a workstation would.
struct AcessoMariaDB {
    QString servidor = QStringLiteral("127.0.0.1");
    unsigned porta = 0;
    QString usuario, senha;
};

// Starts the server once per machine (its own data folder and port, never the
// system's), unless it already answers. Nothing when it cannot run here, with
// the reason in `motivo`: the caller skips its test saying so.
std::optional<AcessoMariaDB> garantirServidorMariaDB(QString* motivo = nullptr);

// Runs statements as the server's administrator (fixture rows, checks); the
// server's error text, or an empty text when they ran.
QString executarMariaDB(const QString& sql);

// Makes the database `nome` anew with the outside system's seven tables
// (sale, sale_item, plu, tax_type, customer, customer_address, customer_sku),
// empty, readable by the test user. The server's error text, or empty.
QString criarBaseEmporium(const QString& nome);

// A checksum of the seven tables' rows, to show that nothing wrote there.
QString somaBaseEmporium(const QString& nome);

}  // namespace teste
