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

// Without `lido`, inserts a new row; a code already stored is refused
// (core::Erro kCodigoJaCadastrado). With the row as the screen read it,
// changes that row, and one changed or deleted since raises
// core::RegistroAlterado and writes nothing.
void gravarCst(db::Conexao& conexao, const Cst& cst, const Cst* lido = nullptr);
void excluirCst(db::Conexao& conexao, const QString& codigo);

// As gravarCst.
void gravarModeloFiscal(db::Conexao& conexao, const ModeloFiscal& m, const ModeloFiscal* lido = nullptr);
extern const QString kCodigoJaCadastrado;  // "%1": the code
void excluirModeloFiscal(db::Conexao& conexao, const QString& codigo);

void gravarImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e);
void excluirImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e);

}  // namespace fiscal
