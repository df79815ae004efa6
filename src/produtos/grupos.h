// Subgroups (c000018) and their size numbering (c000020) as every screen
// posts them: codes drawn for new rows, the parent linked, names upper-cased.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace produtos {

struct Subgrupo {
    QString codigo;  // empty: a new row
    QString subgrupo;
    double comissao = 0;
    QString codgrupo;
};

struct NumeracaoSubgrupo {
    QString codigo;  // empty: a new row
    QString numeracao;
    int ordem = 0;
    QString codsubgrupo;
};

// A subgroup without a name is not written and no error is raised: false.
// The name is stored in upper case; a new row draws its code on "000018"
// and belongs to `grupoAtual`. Written in the caller's transaction; the
// fields of `s` are updated to what was written. Given the row as the grid
// read it (`lido`), an update over a row changed or deleted since raises
// core::RegistroAlterado; the row stays locked until the caller's commit.
bool gravarSubgrupo(db::Conexao& conexao, db::Conexao& econexao2, Subgrupo& s, const QString& grupoAtual,
                    const Subgrupo* lido);

// A new entry draws its code on "000020" and belongs to `subgrupoAtual`;
// `lida` as `lido` above.
void gravarNumeracao(db::Conexao& conexao, db::Conexao& econexao2, NumeracaoSubgrupo& n,
                     const QString& subgrupoAtual, const NumeracaoSubgrupo* lida);

}  // namespace produtos

namespace produtos {

// The connections a registration posting uses: the main one (its rows, one
// commit), the auto-commit one (codes) and the user-control one (UCLog), and
// who acts there.
struct ConexoesProduto {
    db::Conexao& Conexao;
    db::Conexao& econexao2;
    db::Conexao& conn;
    int idUC = 0;
};

struct Grupo {
    QString codigo;
    QString grupo;
};

// Writes the group (insert when `novo`) together with whatever subgroups and
// sizes the edit posted in the standing transaction, then renumbers the sizes
// of `subgrupoAtual` 1, 2, 3... in the order they were created (by code), and
// commits once. An empty name: core::Erro "Favor informar um nome válido para
// este grupo!" and nothing is written. Given the group as the screen read it
// (`lido`), an update over a row changed or deleted since raises
// core::RegistroAlterado and writes nothing.
void gravarGrupo(const ConexoesProduto& c, const Grupo& g, bool novo, const QString& subgrupoAtual,
                 const Grupo* lido);

// A cancelled new group: its sizes and subgroups posted during the edit are
// dropped, the standing transaction rolled back and the code given back, so the
// next new group reuses the code with nothing attached to it.
void descartarGrupoNovo(const ConexoesProduto& c, const QString& codigo);

// Deletes the group, its subgroups and their sizes in one commit; products
// that point at it are left as they are. Logged "Excluiu Grupo/SubGrupo - ".
void excluirGrupo(const ConexoesProduto& c, const QString& codigo);
// A subgroup and its sizes, one commit.
void excluirSubgrupo(const ConexoesProduto& c, const QString& codigo);
// One size; the others keep their ORDEM until the next save renumbers them.
void excluirNumeracao(const ConexoesProduto& c, const QString& codigo);

}  // namespace produtos
