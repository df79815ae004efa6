// The access-control management screen (F9): the action and control rights of each login.
#pragma once

#include "db/conexao.h"

#include <QDialog>

class QListWidget;
class QTreeWidget;

namespace core {

class TfrmGerenciamento : public QDialog {
    Q_OBJECT
public:
    TfrmGerenciamento(db::Conexao& conexao, QWidget* principal);
    QListWidget* logins;
    QListWidget* acoes;
    QTreeWidget* controles;  // groups with their controls

    void gravar();

private:
    void mostrarLogin();
    db::Conexao& conexao_;
};

}  // namespace core
