// Payment forms c000014.
#include "financeiro/formas_pagamento.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "core/texto.h"

namespace financeiro {

// The index in this list is stored data: TIPO 3 means "Cartão de Débito" because that entry is
// fourth. Moving or removing an entry would change the kind of rows already saved, so a new kind
// goes at the end.
const QStringList& tiposFormaPagamento() {
    static const QStringList tipos = {
        QStringLiteral("Dinheiro"),         QStringLiteral("Cheque"),          QStringLiteral("Cartão de Crédito"),
        QStringLiteral("Cartão de Débito"), QStringLiteral("Crédito Loja"),    QStringLiteral("Vale Alimentação"),
        QStringLiteral("Vale Refeição"),    QStringLiteral("Vale Presente"),   QStringLiteral("Vale Combustível"),
        QStringLiteral("Convenio"),         QStringLiteral("Outros")};
    return tipos;
}

std::vector<FormaPagamento> lerFormasPagamento(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, FORMAPGTO, TIPO from c000014 order by CODIGO"));
    std::vector<FormaPagamento> formas;
    while (q.proxima()) {
        FormaPagamento f;
        f.CODIGO = q.texto(QStringLiteral("CODIGO"));
        f.FORMAPGTO = q.texto(QStringLiteral("FORMAPGTO"));
        f.TIPO = q.ehNulo(QStringLiteral("TIPO")) ? 0 : int(q.inteiro(QStringLiteral("TIPO")));
        formas.push_back(f);
    }
    return formas;
}

// Works on a copy and assigns it back after the posting, so when the write throws the caller's
// `forma` keeps its old code and name.
void gravarFormaPagamento(db::Conexao& conexao, db::Conexao& econexao2, FormaPagamento& forma, bool nova) {
    FormaPagamento f = forma;
    // Drawn on econexao2, outside the posting on `conexao`: nothing here takes the code back if
    // the insert then fails.
    if (nova)
        f.CODIGO = core::codifica(econexao2, QStringLiteral("000014"));
    f.FORMAPGTO = core::maiusculas(f.FORMAPGTO);
    core::postar(conexao, [&] {
        // Both statements use the same three parameters, so the bindings below serve either one.
        db::Consulta q(conexao, nova ? QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO, TIPO) "
                                                      "values (:CODIGO, :FORMAPGTO, :TIPO)")
                                     : QStringLiteral("update c000014 set FORMAPGTO = :FORMAPGTO, TIPO = :TIPO "
                                                      "where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), f.CODIGO);
        q.param(QStringLiteral("FORMAPGTO"), f.FORMAPGTO);
        q.param(QStringLiteral("TIPO"), f.TIPO);
        if (q.executar() == 0)
            throw core::RegistroAlterado();
    });
    forma = f;
}

// Unlike the update, the row count is ignored: deleting a code that is already gone does not raise
// core::RegistroAlterado.
void excluirFormaPagamento(db::Conexao& conexao, const QString& CODIGO) {
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000014 where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), CODIGO);
        q.executar();
    });
}

}  // namespace financeiro
