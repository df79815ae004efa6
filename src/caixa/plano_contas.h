// The chart of accounts c000035: classification numbering, save and delete.
#pragma once

#include "db/conexao.h"

#include <QList>
#include <QString>

#include <optional>

namespace caixa {

struct Conta {
    QString codigo;
    QString conta;
    int tipo = 0;   // 1 revenue, 2 expense
    int nivel = 0;  // 1 root, 2 group, 3 sub-account
    QString classificacao;
    QString codgrupo;
    QString grupo;  // CONTA of the group
};

// Texts of the screen's type combo.
QString tipoConta(int tipo);  // "RECEITA", "DESPESA"

QList<Conta> listarContas(db::Conexao& conexao, const QString& ordem = QStringLiteral("CLASSIFICACAO"));
std::optional<Conta> lerConta(db::Conexao& conexao, const QString& codigo);

// The next group of a root (1 revenue, 2 expense): one more than the highest
// existing one, "1.01" in an empty root; refused past 99.
QString proximoGrupo(db::Conexao& conexao, int tipo);
// The next sub-account of a group given by its classification ("2.01" gives
// "2.01.001"), refused past 999.
QString proximaSubconta(db::Conexao& conexao, const QString& classificacaoGrupo);

// Saves a new account (TIPO from `tipo`, NIVEL from the classification's length)
// or alters the name of an existing one; commits. A new account never takes a
// classification that another account holds. Returns the saved row. Given
// the account as the screen read it (`lida`), a rename over a row changed or
// deleted since raises core::RegistroAlterado and writes nothing.
Conta gravarConta(db::Conexao& conexao, const Conta& c, bool inserindo, const Conta* lida);

// Level 1 is refused; a group goes with its sub-accounts in one commit.
void excluirConta(db::Conexao& conexao, const QString& codigo);

}  // namespace caixa
