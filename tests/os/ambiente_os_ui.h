// The service-order screens' tests: a template database, the three
// connections the program holds and scripted dialogs.
#pragma once

#include "core/formatos.h"
#include "os/ui/os_menu.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace teste {

// Each test starts from its own BancoTeste, with four connections that SetUp opens on it; the
// members are built in declaration order, so banco exists before they do. Tests seed rows with
// sql(), which commits at once, drive the screens through ambiente() and the scripted dialogs, and
// read the result back with valor() or from roteiro.
class AmbienteOSUi : public ::testing::Test {
protected:
    BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    db::Conexao local{db::Modo::Explicito};  // the report work row
    RoteiroInstalado roteiro;
    bool liberar = true;
    std::optional<QString> caixaLiberado;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        local.abrir(banco.parametros());
    }
    void sql(const QString& t) { db::Consulta(econexao2, t).executar(); }
    void sql(const char* t) { sql(QString::fromUtf8(t)); }
    // what another workstation sees: only committed rows
    QVariant valor(const QString& t) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, t);
        return q.proxima() ? q.valor(0) : QVariant();
    }
    QVariant valor(const char* t) { return valor(QString::fromUtf8(t)); }
    // The argument is pasted after "from", so it may carry a where clause as well as a table name.
    qint64 contar(const char* t) { return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toLongLong(); }
    // The two callbacks capture this and read liberar and caixaLiberado when called, so a test can
    // change the answers after building the environment; the result must not outlive the fixture.
    os::AmbienteOS ambiente(int ramo = 1, const QString& terminal = QStringLiteral("001")) {
        return os::AmbienteOS{conexao, econexao2, conn, 1, ramo, QStringLiteral("000099"),
                              [this](const QString&, int) { return liberar; },
                              [this](const QString&, int) { return caixaLiberado; }, terminal, &local};
    }
    QString ultimo() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
    bool houve(const QString& texto) {
        for (const ChamadaDialogo& c : roteiro->chamadas)
            if (c.texto == texto)
                return true;
        return false;
    }
};

}  // namespace teste
