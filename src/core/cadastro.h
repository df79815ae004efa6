// Rules every registration screen shares: how a typed value is laid into a
// display mask, and which registrations give a cancelled new code back.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstddef>

namespace core {

// The letters and digits of texto placed, in order, into the "9" positions
// of mascara ("99999-999", "(99)9999-9999"); the mask's other characters are
// kept. Positions left over stay blank; characters left over are dropped.
QString formatarMascara(const QString& texto, const QString& mascara);

// True for the counters whose registration screen lowers the counter again
// when a new record is cancelled (clients, carriers, services, product
// groups, products, chart of accounts, bank-slip settings). Every other
// screen leaves a drawn code spent.
bool devolveCodigoCancelado(const QString& chave);

// The give-back of a cancelled new record: lowers the counter through
// devolverCodigo only for the counters above. True when it went down.
bool devolverCodigoCancelado(db::Conexao& econexao2, const QString& chave, const QString& codigo);

// A save refused because the row changed or went away after the screen read
// it (another workstation saved or deleted it meanwhile): the screen shows
// the text and reloads the row instead of overwriting the other's work.
class RegistroAlterado : public Erro {
public:
    RegistroAlterado();
};

// A registration row as the screen read it, column by column (the values as
// db::Consulta::valor gave them, or a record's fields bound the same way).
using LinhaLida = QVariantMap;

// Every registration save calls this before its update, inside the save's own
// transaction (the standing one of `conexao`, or `t`): the stored row
// (`tabela` where `colunaChave` equals lida's value of it) is locked, so no
// other save slips in between, and `colunas` are compared with `lida`. A row
// deleted, or any of those columns changed since it was read, raises
// RegistroAlterado. A NULL reads the same as an empty text or a zero, and
// numbers are compared to four decimals, as records carry them.
void conferirLinhaLida(db::Conexao& conexao, const QString& tabela, const QStringList& colunas,
                       const LinhaLida& lida, const QString& colunaChave = QStringLiteral("CODIGO"));
void conferirLinhaLida(db::Transacao& t, const QString& tabela, const QStringList& colunas, const LinhaLida& lida,
                       const QString& colunaChave = QStringLiteral("CODIGO"));
// The same for a row known by several columns together (`chaves`, each read in `lida`).
void conferirLinhaLida(db::Conexao& conexao, const QString& tabela, const QStringList& colunas, const LinhaLida& lida,
                       const QStringList& chaves);

// Every save that compares the stored row with the row as read takes that row
// as a required argument, with no default: a screen passes the row it loaded,
// a batch the row it read in the same transaction as its write, and an insert
// says so with `linhaNova`. An update handed `linhaNova` is refused by
// exigirLinhaLida, so no caller can overwrite a row it never compared.
inline constexpr std::nullptr_t linhaNova = nullptr;

// A caller's fault, not the user's: an update of `tabela` handed no row as read.
[[noreturn]] void semLinhaLida(const QString& tabela);

template <class R>
const R& exigirLinhaLida(const R* lida, const QString& tabela) {
    if (!lida)
        semLinhaLida(tabela);
    return *lida;
}

// The comparison above, for one column.
bool mesmoValorLido(const QVariant& lido, const QVariant& agora);

}  // namespace core
