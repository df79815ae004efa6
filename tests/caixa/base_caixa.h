// A test database with the settings' accounts and a few desks.
#pragma once

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace teste {

// Members are destroyed in reverse order of declaration, so banco must stay first: both
// connections are then gone before the database they use.
class BaseCaixa : public ::testing::Test {
protected:
    BancoTeste banco;
    // Writes on this connection stay pending until confirmar(), while econexao2 commits each
    // statement, which makes the seeded rows visible to the other connections at once.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    // Must agree with the date literals in SetUp, because lancar() uses it when no date is given.
    const QDate dia{2026, 3, 10};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        sql(QStringLiteral("update c000001 set PLANO_OUTRAS_ENTRADAS = '000010', PLANO_OUTRAS_SAIDAS = '000020'"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000007', 'ANA CAIXA')"));
        // Desks 000001 and 000002 start in SITUACAO 3 and the desk 000099 in 1. Only the first has
        // an employee, so both cases can be tested.
        sql(QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, CODFUNCIONARIO, SITUACAO, DATA) "
                           "values ('000001', 'CAIXA 1', '000007', 3, '2026-03-10')"));
        sql(QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, SITUACAO, DATA) "
                           "values ('000002', 'CAIXA 2', 3, '2026-03-10')"));
        sql(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
    }
    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    // Gives -1 both for no row and for a null, so a sum() over no rows reads as -1 and not as 0.
    qint64 numero(const QString& texto) {
        db::Conexao outra{db::Modo::Explicito};  // what another workstation sees: only committed rows
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() && !q.ehNulo(q.nomeColuna(0)) ? q.inteiro(q.nomeColuna(0)) : -1;
    }
    qint64 linhas() { return numero(QStringLiteral("select count(*) from c000044")); }
    // a row seeded into the cash book as other subsystems' postings leave it, on
    // any desk and date (the writer's own checks are tested on their own)
    void lancar(const QString& caixa, int movimento, double entrada, double saida, double valor,
                const QString& historico = QString(), const QDate& data = {}) {
        db::Consulta q(conexao, QStringLiteral("insert into c000044 (CODIGO, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, "
                                               "MOVIMENTO, HISTORICO, SITUACAO) values (:C, :O, :D, :E, :S, :V, :M, "
                                               ":H, 1)"));
        q.param(QStringLiteral("C"), core::codifica(econexao2, QStringLiteral("000044")))
            .param(QStringLiteral("O"), caixa)
            .param(QStringLiteral("D"), QDateTime(data.isValid() ? data : dia, QTime(0, 0)))
            .param(QStringLiteral("E"), core::Moeda::deDouble(entrada))
            .param(QStringLiteral("S"), core::Moeda::deDouble(saida))
            .param(QStringLiteral("V"), core::Moeda::deDouble(valor))
            .param(QStringLiteral("M"), movimento)
            .param(QStringLiteral("H"), historico)
            .executar();
        // Without this commit linhas() and numero() would not see the row, as they open a
        // connection of their own.
        conexao.confirmar();
    }
    // The code must exist, since the result is dereferenced unchecked.
    caixa::Caixa desk(const QString& codigo) { return *caixa::lerCaixa(conexao, codigo); }
};

inline core::Moeda reais(double v) { return core::Moeda::deDouble(v); }

}  // namespace teste
