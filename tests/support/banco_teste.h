// A database of one's own for each test: a copy of the template made from
// the schema once per run.
#pragma once

#include "db/conexao.h"
#include "support/impressao_qt.h"

#include <QString>
#include <QTemporaryDir>

namespace teste {

// Folder for the run's shared files (template, engine configuration).
QString pastaDados();

// Makes the template database when there is none (also used by preparar_modelo).
QString garantirModelo();

class BancoTeste {
public:
    // `pastaBase`: where the copy goes; by default the run's data folder.
    explicit BancoTeste(const QString& pastaBase = {});
    QString arquivo() const { return arquivo_; }
    QString pasta() const { return dir_.path(); }
    db::Parametros parametros() const;

private:
    QTemporaryDir dir_;
    QString arquivo_;
};

// The rows of a query as one text: columns joined by "|", rows by ";". The
// connection's standing transaction is rolled back afterwards, so what it
// shows next is fresh.
QString linhasConsulta(db::Conexao& conexao, const QString& consulta);

}  // namespace teste
