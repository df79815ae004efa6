// The registration list reports: which rows, header lines, template and
// datasets each report kind of the client, employee, supplier, carrier,
// service and periodic-service report screens hands to the report engine.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace cadastros {

enum class ListaCadastro { Clientes, Funcionarios, Fornecedores, Transportadores, Servicos, ServicosPeriodicos };

struct TipoRelatorio {
    QString nome;     // the "Relatório: " entry
    QString titulo;   // LINHA1
    QString modelo;   // rel\f0000NN.fr3
};
const std::vector<TipoRelatorio>& tiposRelatorio(ListaCadastro lista);

// Entries of the client report's situation box; "TODOS" last.
const QStringList& situacoesRelatorio();
// "01 - JANEIRO" .. "12 - DEZEMBRO".
const QStringList& mesesRelatorio();

// What the screen's boxes hold. A filter entry is "TODOS" or the code and
// name a lookup put there ("000003 JOAO"); only its first 6 characters reach
// the statement, as a parameter.
struct PedidoRelatorio {
    ListaCadastro lista = ListaCadastro::Clientes;
    int tipo = 0;                 // index in tiposRelatorio
    QString filtro;               // client, employee, supplier, carrier, group
    QString vendedor, regiao;     // client report
    int situacao = 0;             // index in situacoesRelatorio
    QString dia = QStringLiteral("TODOS"), mes;  // birthday kinds
    QString ordem = QStringLiteral("NOME");
};

struct RelatorioCadastro {
    QString modelo;
    std::array<QString, 7> LINHA;       // LINHA1 .. LINHA7
    std::vector<platform::Dataset> datasets;
    QString log;                        // the user-control line, empty for none
};

RelatorioCadastro montarRelatorioCadastro(db::Conexao& Conexao, const PedidoRelatorio& pedido);

// "Visualizar" without the preview: writes the header row on the report
// connection, lays the template out over the rows, the header and the
// emitting company, and logs the user-control line at level 0.
platform::Documento gerarRelatorioCadastro(db::Conexao& Conexao, db::Conexao& ConexaoLocal, db::Conexao& conn,
                                           int idUC, const PedidoRelatorio& pedido);

}  // namespace cadastros
