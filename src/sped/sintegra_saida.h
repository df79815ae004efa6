// The Sintegra run's work tables: the frame every builder runs in (one
// transaction, one build at a time) and the builder of the output tables.
#pragma once

#include "db/conexao.h"
#include "sped/geracao_sintegra.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace sped {

using LogMontagem = std::function<void(const QString& texto, CorLog cor)>;

// A builder writes its tables in the transaction it is handed; false when the
// user chose to correct a record (the build is dropped and the run ends).
using Montador = std::function<bool(db::Transacao& transacao)>;

enum class FimMontagem {
    Montada,     // every builder ran; the tables hold the new build, committed
    Corrigir,    // a builder stopped for a correction; the previous build stays
    EmUso,       // another workstation is building; nothing was touched
    Erro,        // a database failure; the previous build stays
};

extern const QString kMensagemEmUso;

// Runs the builders in order in one transaction of its own, committed once
// after the last. The build's control row is locked first and held to the
// end, so a second workstation is told and leaves the tables alone. A
// correction, an error or an exception leaving a builder rolls everything
// back (the exception goes on to the caller).
FimMontagem montarTabelasSintegra(db::Conexao& conexao, const std::vector<Montador>& montadores,
                                  const LogMontagem& log);

// The output tables SINTEGRA_SAIDA and SINTEGRA_SAIDA_ITEM emptied and
// refilled with the company's own invoices of [inicio, fim]: items and groups
// of the own entries ("E"), then of the outputs ("S"). Questions through
// core::dialogos(); false when the user chose to open a record to correct it.
bool montarTabelasSaida(db::Transacao& transacao, const EmpresaSintegra& empresa, const QDate& inicio,
                        const QDate& fim, const LogMontagem& log, const AberturasSintegra& aberturas);

}  // namespace sped
