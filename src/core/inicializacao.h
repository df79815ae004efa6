// The main window's start-up steps as plain routines: the client-workstation
// test, the contingency notices, the move to a database file, the yearly
// inventory and the dating of the general cash desk.
#pragma once

#include "db/conexao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

namespace core {

class Tfrmmodulo;

// A workstation whose com.ini host is not empty, not "LOCALHOST" (any case),
// not the computer's name (upper case) and not exactly its IP address.
bool ehEstacaoCliente(const QString& host, const QString& nomeComputador, const QString& ip);

// Compares "a.b.c.d" version texts part by part as numbers: <0, 0, >0. An
// empty text is smaller than any version.
int compararVersoes(const QString& a, const QString& b);

// One notice per point-of-sale terminal holding documents in contingency.
QStringList avisosContingencia(db::Conexao& conexao);

// Closes the main connection, opens `arquivo` (a Windows path) on the com.ini
// host and re-points the secondary connections. On this machine a missing
// file raises core::Erro naming it, before anything is closed.
void abrirBancoPrincipal(Tfrmmodulo& modulo, const QString& arquivo);

// The name a file is opened by: with a server host the fixed main file is
// the alias "BASE" that the server's set-up writes; anything else as given.
QString nomeBancoNoServidor(const QString& host, const QString& arquivo);

bool inventarioGerado(db::Conexao& conexao, int ano);
// The question asked when the year's inventory is missing.
QString perguntaInventario(int ano);
// What an inventory is generated for: its period, its two dates and whether
// only products with stock above 0 enter it.
struct GeracaoInventario {
    int ano = 0;
    int mes = 12;
    bool comEstoque = false;
    QDate data;        // DATA
    QDate posterior;   // DATA_POSTERIOR
};
// One row per active product with a stock balance, in one transaction of its
// own: on any failure nothing is written and the error reaches the caller.
// A month and year that already has rows is refused (core::Erro naming
// them) before anything is written, so an inventory is never doubled.
// `progresso` receives the panel text of each product. Returns the rows.
int gerarInventario(db::Conexao& conexao, const GeracaoInventario& g,
                    const std::function<void(const QString&)>& progresso = {});
// The start-up step: December of `ano`, dated its 31st and carried to 1 January.
int gerarInventario(db::Conexao& conexao, int ano, const std::function<void(const QString&)>& progresso = {});

// Sets the general desk's DATA to `hoje` and commits; false when there is no "000099".
// Another workstation logging in at the same moment dates the same row: a
// lock or update conflict is tried again for about `limite` before it is raised.
bool datarCaixaGeral(db::Conexao& conexao, const QDate& hoje = QDate::currentDate(),
                     std::chrono::milliseconds limite = std::chrono::milliseconds(2000));

}  // namespace core
