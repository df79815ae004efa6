// The shortage report: the products that moved in a period, their stock and
// what to order up to the minimum, and its print "RELATÓRIO DE FALTAS".
#pragma once

#include "moeda/moeda.h"
#include "core/relatorios.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Conexao;
}

namespace produtos_troca {

enum class EstoqueFaltas { Todos, SemEstoque, Minimo };

struct FiltroFaltas {
    QDate de, ate;
    QString subgrupo;  // a subgroup's code; empty for all
    EstoqueFaltas estoque = EstoqueFaltas::Todos;
};

struct LinhaFalta {
    QString CODIGO, PRODUTO, MARCA, CODMARCA;
    core::Moeda PRECOCUSTO, PRECOVENDA;
    double ESTOQUE_ATUAL = 0;
    double QTDE = 0;  // the period's movements, of every kind
    double PESO = 0;  // "PEDIR"
};

// "PEDIR": the minimum less the stock, 0 when that is not above 0.
double quantidadePedir(double minimo, double estoque);

// The products with a balance row and a movement from the start of `de` to
// the end of `ate`, by name. Read in a transaction of its own, which it ends:
// the main connection's standing work is never touched.
std::vector<LinhaFalta> listarFaltas(db::Conexao& conexao, const FiltroFaltas& filtro);

// The heading lines of the print.
core::LinhaRelatorio cabecalhoFaltas(const QString& de, const QString& ate, const QString& secao,
                                     const QString& estoque);

// The print over rel/f000084.xml, or the same layout built in when the file is missing.
platform::Documento montarRelatorioFaltas(db::Conexao& conexao, const std::vector<LinhaFalta>& linhas,
                                          const core::LinhaRelatorio& cabecalho, const QString& mascaraValor,
                                          const QString& mascaraQtde);

}  // namespace produtos_troca
