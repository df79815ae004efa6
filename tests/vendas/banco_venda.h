// A database with what a sale needs: salesman, clients, products with a grid
// and serials, and the settings row; the main and auto-commit connections.
#pragma once

#include "support/banco_teste.h"

#include <QString>
#include <QStringList>

namespace teste {

// The constructor opens both connections on one test database and fills it through conexao, so a
// test can use either connection at once. The helpers all run on conexao and commit before they
// return, reads included: whatever a test has pending there is committed with them.
struct BancoVenda {
    // Declared before the connections, so it is built first and destroyed last, after both of them
    // are gone.
    BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    BancoVenda() {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        // Tests rely on these codes and amounts. The situation codes differ by table: a product is
        // active with 0 and inactive with 1, while the inactive salesman has 2. Two products begin
        // with ARROZ, but 000400 is inactive. Of the shirt's sizes, P has 3 in stock and M has
        // none.
        for (const char* s : {
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000002', 'BETO INATIVO', 1, 2)",
                 "insert into c000007 (CODIGO, NOME, CPF, SITUACAO, LIMITE) values ('000001', 'JOAO CLIENTE', "
                 "'123.456.789-09', 1, 500)",
                 "insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE) values ('999999', 'CONSUMIDOR', 1, 0)",
                 "insert into c000009 (CODIGO, NOME, CNPJ) values ('000001', 'FORNECEDOR UM', '11.222.333/0001-81')",
                 // plain, grid and serial products, one inactive
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, PRECOATACADO2, "
                 "PRECOVENDA5, CST, ALIQUOTA, PISCOFINS, ESTOQUE) values ('000123', '7890000000017', "
                 "'ARROZ TIPO 1', 'UN', 0, 10, 8.5, 0, '000', 18, 'S', 10)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE, CST, "
                 "ESTOQUE) values ('000200', '7890000000024', 'CAMISA POLO', 'UN', 0, 50, 1, '060', 5)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_SERIAL, ESTOQUE) "
                 "values ('000300', '7890000000031', 'CELULAR X', 'UN', 0, 900, 1, 2)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                 "values ('000400', '7890000000048', 'ARROZ VELHO', 'UN', 1, 5, 3)",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) values "
                 "('000001', '000200', 'P', '2000000000015', 3, 'AZUL')",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR) values "
                 "('000002', '000200', 'M', '2000000000022', 0, 'AZUL')",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000001', '000300', "
                 "'SN-001', 1, 1)",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000002', '000300', "
                 "'SN-002', 2, 1)",
             })
            executar(QString::fromLatin1(s));
    }

    // Commits each command by itself, so that econexao2 can see the change.
    void executar(const QString& sql) {
        db::Consulta q(conexao, sql);
        q.executar();
        conexao.confirmar();
    }

    // Reads the first column of the first row, by position, so the query may name it freely. The
    // query has to return a row, as a count or a sum does.
    double real(const QString& sql) {
        db::Consulta q(conexao, sql);
        q.proxima();
        const double v = q.real(q.nomeColuna(0));
        conexao.confirmar();
        return v;
    }

    // Like real, but a query without rows is allowed and gives an empty string.
    QString texto(const QString& sql) {
        db::Consulta q(conexao, sql);
        const QString v = q.proxima() ? q.texto(q.nomeColuna(0)) : QString();
        conexao.confirmar();
        return v;
    }
};

}  // namespace teste
