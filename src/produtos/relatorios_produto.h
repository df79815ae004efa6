// The product list reports: what each of the report screen's kinds lists,
// its header lines, template and datasets, and its "Visualizar" without the preview.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace produtos {

struct TipoRelatorioProduto {
    QString nome;    // the "Relatório: " entry
    QString titulo;  // LINHA1
    QString modelo;  // rel\f0000NN.fr3
};
const std::vector<TipoRelatorioProduto>& tiposRelatorioProduto();

// Entries of the filter boxes: "TODOS" or what a lookup put there ("000003 NAME");
// only the code reaches the statement, as a parameter.
struct FiltrosProduto {
    int relatorio = 0;
    QString produto = QStringLiteral("TODOS"), grupo = QStringLiteral("TODOS"), subgrupo = QStringLiteral("TODOS"),
            fornecedor = QStringLiteral("TODOS"), marca = QStringLiteral("TODOS"), cst = QStringLiteral("TODOS");
    QString estoque = QStringLiteral("TODOS");  // "TODOS", "COM ESTOQUE", "ESTOQUE NEGATIVO", "SEM ESTOQUE"
    QString tipo = QStringLiteral("TODOS");     // "TODOS", "VENDA", "CONSUMO", "MATÉRIA-PRIMA", "IMOBILIZADO"
    QString situacao = QStringLiteral("Ativo"); // "Ativo", "Inativo", "Todos"
    QString ordem = QStringLiteral("PRODUTO");  // "PRODUTO", "CÓDIGO", "CÓDIGO DE BARRAS"
    QString inventario = QStringLiteral("PREÇO DE CUSTO");  // or "PREÇO DE VENDA"
    QDate inicio, fim;
    double descontoAvista = 0;   // settings, report 12
    double pis = 0, cofins = 0;  // the branch's rates
};

// The stored TIPO texts one entry of "Tipo:" stands for (every spelling the
// product screens store for that kind).
QStringList tiposGravados(const QString& entrada);

// The business date of the general cash desk "000099" (today when there is none), the period's preset.
QDate dataCaixaGeral(db::Conexao& Conexao);

// The PIS and COFINS rates in percent (reports 21 and 22) of the store being reported: the store whose CNPJ
// is the emitting company's, else the first store.
std::pair<double, double> aliquotasPisCofins(db::Conexao& Conexao);
// The settings' cash discount in percent (report 12).
double descontoAvista(db::Conexao& Conexao);

struct RelatorioProduto {
    QString modelo;
    core::LinhaRelatorio linha;  // L000003
    std::vector<platform::Dataset> datasets;
    QString log;                 // the user-control line
};

// Reads only: report 26 works out the stock as of the end date in the query.
RelatorioProduto montarRelatorioProduto(db::Conexao& Conexao, const FiltrosProduto& filtros);

// Writes the header row on the report connection, lays out the template over
// the rows, the header and the emitting company, and logs the line at level 0.
platform::Documento gerarRelatorioProduto(db::Conexao& Conexao, db::Conexao& ConexaoLocal, db::Conexao& conn, int idUC,
                                          const FiltrosProduto& filtros);

}  // namespace produtos
