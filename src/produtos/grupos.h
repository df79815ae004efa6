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
// fields of `s` are updated to what was written.
bool gravarSubgrupo(db::Conexao& conexao, db::Conexao& econexao2, Subgrupo& s, const QString& grupoAtual);

// A new entry draws its code on "000020" and belongs to `subgrupoAtual`.
void gravarNumeracao(db::Conexao& conexao, db::Conexao& econexao2, NumeracaoSubgrupo& n,
                     const QString& subgrupoAtual);

}  // namespace produtos
