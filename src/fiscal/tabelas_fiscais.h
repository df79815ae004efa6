// The CST, fiscal document model and fiscal printer tables. Each write is
// committed at once in a short transaction of its own: another workstation
// sees it at once, and nothing else the main connection holds is committed
// with it.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace fiscal {

struct Cst {
    QString codigo;
    QString situacao;  // stored in upper case
};

struct ModeloFiscal {
    QString codigo, modelo, sigla, sintegra, tipoRegistro;
};

struct ImpressoraFiscal {
    QString serieEmpresa, serieEquipamento;
};

// Inserts or changes the row with that code.
void gravarCst(db::Conexao& conexao, const Cst& cst);
void excluirCst(db::Conexao& conexao, const QString& codigo);

void gravarModeloFiscal(db::Conexao& conexao, const ModeloFiscal& m);
void excluirModeloFiscal(db::Conexao& conexao, const QString& codigo);

void gravarImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e);
void excluirImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e);

}  // namespace fiscal
