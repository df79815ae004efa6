// A test database with the three connections a registration save uses.
#pragma once

#include "cadastros/cliente.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace teste {

class CadastroBanco : public ::testing::Test {
protected:
    BancoTeste banco;
    db::Conexao principal{db::Modo::Explicito};
    // The tests insert and update through this connection without confirming, and other
    // connections see the rows at once.
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    cadastros::Operador operador{QStringLiteral("000002"), 7};
    void SetUp() override {
        principal.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
    cadastros::ConexoesCliente conexoes() { return {principal, econexao2, conn}; }

    // Reads through a fresh connection, so only committed rows are seen.
    QList<QStringList> linhas(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QList<QStringList> r;
        while (q.proxima()) {
            QStringList l;
            // Values are kept as text, so expectations compare strings even for numeric columns:
            // an operator number of 7 is expected as "7".
            for (int i = 0; i < q.colunas(); ++i)
                l << q.valor(i).toString();
            r << l;
        }
        return r;
    }
    // Confirms before the connection goes out of scope, so that a later linhas(), which opens its
    // own connection, finds the change.
    void executar(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        outra.executar(sql);
        outra.confirmar();
    }
    // Gives 0 when the key has no row, which a caller cannot tell from a stored 0.
    qint64 sequencia(const QString& chave) {
        db::Consulta q(econexao2, QStringLiteral("select SEQUENCIA from c000000 where CODIGO = :C"));
        q.param(QStringLiteral("C"), chave);
        return q.proxima() ? q.inteiro(QStringLiteral("SEQUENCIA")) : 0;
    }
};

}  // namespace teste
