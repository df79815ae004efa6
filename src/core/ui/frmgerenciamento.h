// The access-control management screen (F9): the action rights of each login.
#pragma once

#include "db/conexao.h"

#include <QDialog>

class QListWidget;

namespace core {

class TfrmGerenciamento : public QDialog {
    Q_OBJECT
public:
    TfrmGerenciamento(db::Conexao& conexao, QWidget* principal);
    QListWidget* logins;
    QListWidget* acoes;

private:
    void mostrarLogin();
    void gravar();
    db::Conexao& conexao_;
};

}  // namespace core
