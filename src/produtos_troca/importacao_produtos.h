// The product import: the exchange files of the export loaded into the
// database (update by code, or insert), and the quantity file added to the
// stock balance, in one transaction committed once at the end of the run.
#pragma once

#include "produtos_troca/exportacao_produtos.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Conexao;
}

namespace produtos_troca {

struct OpcoesImportacao {
    bool produtos = false, clientes = false, seriais = false, grades = false, codigoBarras = true, grupos = false,
         subgrupos = false, marcas = false, fornecedores = false;
    QString pasta;               // the folder the exchange files are read from (as typed; Windows paths are mapped)
    QString arquivoQuantidades;  // the quantity file the user chose, for "Código de Barras"
};

struct FalhaLinha {
    QString arquivo;
    int linha = 0;  // from 1
    QString motivo;
};

struct ResultadoImportacao {
    FimExecucao fim = FimExecucao::Concluida;
    OpcoesImportacao opcoes;          // the ticks as the run leaves them
    int linhasGravadas = 0;
    std::vector<FalhaLinha> falhas;   // lines passed over, each with its reason
    QStringList arquivosMantidos;     // processed files kept because lines of theirs failed
    QStringList semSaldo;             // one message per quantity line whose product has no balance row
    QString logFalhas;                // the log of the failed lines, when there were any
    QString logQuantidades;           // ERROBARRAS…, when it holds lines

    // The text the run ends with: the success text only when no line failed.
    QString mensagemFinal() const;
};

// The missing-file message of each ticked step whose file is not in the
// folder, in the run's order (the client notes file is never reported).
QStringList arquivosAusentes(const OpcoesImportacao& opcoes);

// Runs the ticked steps in their fixed order. A step whose file is missing is
// reported through `acompanhamento.aviso` before anything is written and its
// option cleared. A line that fails (a text its column cannot take, a refused
// write) is passed over, counted and logged with its file, number and reason;
// the other lines go on. Everything commits once at the end; only then are
// the processed files deleted, except those with failed lines. A cancel
// writes nothing and keeps every file; a file that cannot be read stops the
// run the same way and throws core::Erro.
ResultadoImportacao importarArquivos(db::Conexao& conexao, const OpcoesImportacao& opcoes,
                                     const Acompanhamento& acompanhamento);

}  // namespace produtos_troca
