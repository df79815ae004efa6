// The pharmacy price table import: every product whose barcode is in the
// price-table service's dBASE file takes the consumer and factory prices.
#pragma once

#include "db/conexao.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace produtos {

// The table's path as the settings name it: the program INI's
// [Caminhos] TabelaPrecosFarmacia, by default "C:\abcfarma\tabela.dbf".
QString caminhoTabelaFarmacia();

// "Não foi possível conectar ao arquivo \"" + path + "\"! Favor verificar!"
QString mensagemTabelaAusente(const QString& caminho);

struct ResultadoImportacao {
    QStringList linhas;   // the log box's lines, one per product
    int atualizados = 0;
};

// "Atualização feita com sucesso!" + line break + "Quantidade: " + n.
QString mensagemImportacao(int atualizados);

// Reads `arquivo` (the mapped path) first: a table that cannot be read is
// core::Erro mensagemTabelaAusente(caminho) and nothing changes. Then walks
// every product by code: one with its barcode in the table gets PRECOVENDA =
// MED_PCO1 and PRECOCUSTO = MED_PLA1, each divided by PRECO_PROMOCAO when that
// is above 0 (no rounding), and an empty AUTO_APLICACAO takes the first 60
// characters of MED_PRINCI; one whose handling fails is logged "Barras
// inválida!" and its writes are taken back. One commit at the end.
// `linha` gets each log line as it is made.
ResultadoImportacao importarTabelaFarmacia(db::Conexao& conexao, const QString& arquivo, const QString& caminho,
                                           const std::function<void(const QString& linha, int feitos, int total)>&
                                               progresso = {});

}  // namespace produtos
