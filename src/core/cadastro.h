// Rules every registration screen shares: how a typed value is laid into a
// display mask, and which registrations give a cancelled new code back.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"

#include <QString>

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

}  // namespace core
