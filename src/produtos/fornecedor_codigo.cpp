// FORNECEDOR_CODIGO.
#include "produtos/fornecedor_codigo.h"

#include "core/cadastro.h"
#include "core/erro.h"
#include "core/postagem.h"

namespace produtos {

// The left join keeps a reference in the list even when no row of c000009 matches its supplier
// code; an inner join would drop it from view.
QList<ReferenciaFornecedor> referenciasProduto(db::Conexao& conexao, const QString& CODPRODUTO) {
    db::Consulta q(conexao, QStringLiteral("select r.CODFORNECEDOR, r.CODPRODUTO, r.CODIGO, r.PRECO, f.NOME from "
                                           "FORNECEDOR_CODIGO r left join c000009 f on f.CODIGO = r.CODFORNECEDOR "
                                           "where r.CODPRODUTO = :P order by r.CODFORNECEDOR, r.CODIGO"));
    q.param(QStringLiteral("P"), CODPRODUTO);
    QList<ReferenciaFornecedor> l;
    // The braces fill ReferenciaFornecedor by position, so the columns are read in the order its
    // fields are declared. A field added in the middle of the struct has to be added here at the
    // same place.
    while (q.proxima())
        l << ReferenciaFornecedor{q.texto(QStringLiteral("CODFORNECEDOR")), q.texto(QStringLiteral("CODPRODUTO")),
                                  q.texto(QStringLiteral("CODIGO")), q.moeda(QStringLiteral("PRECO")),
                                  q.texto(QStringLiteral("NOME"))};
    return l;
}

// Both refusals are decided before core::postar starts, so a missing supplier or a repeated
// reference stops the call with no write attempted. Only then does `original` choose between the
// update and the insert.
void gravarReferencia(db::Conexao& conexao, const ReferenciaFornecedor& r,
                      const std::optional<ReferenciaFornecedor>& original) {
    {
        db::Consulta q(conexao, QStringLiteral("select CODIGO from c000009 where CODIGO = :F"));
        q.param(QStringLiteral("F"), r.CODFORNECEDOR);
        if (!q.proxima())
            throw core::Erro(QStringLiteral("Fornecedor não cadastrado!"));
    }
    // An edit that keeps supplier, product and reference would find its own stored row in the
    // duplicate lookup and be refused. Changing only the price from 10 to 12 therefore skips that
    // lookup, while changing the reference from A1 to A2 runs it with A2.
    const bool mesmaChave = original && original->CODFORNECEDOR == r.CODFORNECEDOR &&
                            original->CODPRODUTO == r.CODPRODUTO && original->CODIGO == r.CODIGO;
    if (!mesmaChave) {
        db::Consulta q(conexao, QStringLiteral("select CODIGO from FORNECEDOR_CODIGO where CODFORNECEDOR = :F and "
                                               "CODPRODUTO = :P and CODIGO = :R"));
        q.param(QStringLiteral("F"), r.CODFORNECEDOR).param(QStringLiteral("P"), r.CODPRODUTO).param(QStringLiteral("R"), r.CODIGO);
        if (q.proxima())
            throw core::Erro(QStringLiteral("Referência já cadastrada para este fornecedor!"));
    }
    core::postar(conexao, [&] {
        if (original) {
            // The comparison with the row as read runs inside the same posting as the update,
            // right before it, so a mismatch leaves the block before anything is changed. The last
            // list names the three columns that identify the row; PRECO is the one compared.
            core::conferirLinhaLida(conexao, QStringLiteral("FORNECEDOR_CODIGO"), {QStringLiteral("PRECO")},
                                    {{QStringLiteral("CODFORNECEDOR"), original->CODFORNECEDOR},
                                     {QStringLiteral("CODPRODUTO"), original->CODPRODUTO},
                                     {QStringLiteral("CODIGO"), original->CODIGO},
                                     {QStringLiteral("PRECO"), QVariant::fromValue(original->PRECO)}},
                                    QStringList{QStringLiteral("CODFORNECEDOR"), QStringLiteral("CODPRODUTO"),
                                                QStringLiteral("CODIGO")});
            // The key columns can change too, so the row is found by the values it had when read
            // (F0, P0, R0) and receives the new ones (F, P, R).
            db::Consulta(conexao, QStringLiteral("update FORNECEDOR_CODIGO set CODFORNECEDOR = :F, CODPRODUTO = :P, "
                                                 "CODIGO = :R, PRECO = :V where CODFORNECEDOR = :F0 and "
                                                 "CODPRODUTO = :P0 and CODIGO = :R0"))
                .param(QStringLiteral("F"), r.CODFORNECEDOR)
                .param(QStringLiteral("P"), r.CODPRODUTO)
                .param(QStringLiteral("R"), r.CODIGO)
                .param(QStringLiteral("V"), QVariant::fromValue(r.PRECO))
                .param(QStringLiteral("F0"), original->CODFORNECEDOR)
                .param(QStringLiteral("P0"), original->CODPRODUTO)
                .param(QStringLiteral("R0"), original->CODIGO)
                .executar();
        } else {
            db::Consulta(conexao, QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) "
                                                 "values (:F, :P, :R, :V)"))
                .param(QStringLiteral("F"), r.CODFORNECEDOR)
                .param(QStringLiteral("P"), r.CODPRODUTO)
                .param(QStringLiteral("R"), r.CODIGO)
                .param(QStringLiteral("V"), QVariant::fromValue(r.PRECO))
                .executar();
        }
    });
}

// The row is picked by its three key fields alone; the price and supplier name carried in `r` play
// no part, and a key that matches nothing deletes nothing.
void excluirReferencia(db::Conexao& conexao, const ReferenciaFornecedor& r) {
    core::postar(conexao, [&] {
        db::Consulta(conexao, QStringLiteral("delete from FORNECEDOR_CODIGO where CODFORNECEDOR = :F and "
                                             "CODPRODUTO = :P and CODIGO = :R"))
            .param(QStringLiteral("F"), r.CODFORNECEDOR)
            .param(QStringLiteral("P"), r.CODPRODUTO)
            .param(QStringLiteral("R"), r.CODIGO)
            .executar();
    });
}

}  // namespace produtos
