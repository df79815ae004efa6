// Payment conditions c000015 and their plans c000016.
#include "financeiro/condicoes_pagamento.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/postagem.h"

#include <algorithm>

namespace financeiro {

namespace {

// An empty optional becomes a null QVariant, so a missing PARCELAS is bound as null and stays
// distinct from a stored 0.
QVariant inteiroOuNulo(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }

}  // namespace

std::vector<FichaCondicao> lerCondicoesPagamento(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CONDPGTO, PARCELAS from c000015 order by CODIGO"));
    std::vector<FichaCondicao> r;
    while (q.proxima()) {
        FichaCondicao c;
        c.CODIGO = q.texto(QStringLiteral("CODIGO"));
        c.CONDPGTO = q.texto(QStringLiteral("CONDPGTO"));
        // A null PARCELAS leaves the optional empty. gravarCondicaoPagamento later compares this
        // reading with the stored row, so turning null into 0 here would make an untouched
        // condition look changed.
        if (!q.ehNulo(QStringLiteral("PARCELAS")))
            c.PARCELAS = int(q.inteiro(QStringLiteral("PARCELAS")));
        r.push_back(c);
    }
    return r;
}

std::vector<ParcelaCondicao> lerPlanoCondicao(db::Conexao& conexao, const QString& CODCONDPGTO) {
    // CODIGO breaks ties between rows of equal NUMERO. mesmoPlano compares two readings position
    // by position, so both must come back in one fixed order.
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO from c000016 "
                                           "where CODCONDPGTO = :CODCONDPGTO order by NUMERO, CODIGO"));
    q.param(QStringLiteral("CODCONDPGTO"), CODCONDPGTO);
    std::vector<ParcelaCondicao> r;
    while (q.proxima()) {
        ParcelaCondicao p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.NUMERO = int(q.inteiro(QStringLiteral("NUMERO")));
        p.DIAS = int(q.inteiro(QStringLiteral("DIAS")));
        p.PERCENTUAL = q.real(QStringLiteral("PERCENTUAL"));
        if (!q.ehNulo(QStringLiteral("JUROS")))
            p.JUROS = q.real(QStringLiteral("JUROS"));
        p.TIPO = q.texto(QStringLiteral("TIPO"));
        r.push_back(p);
    }
    return r;
}

// Surrounding blanks are dropped first, so " 30 " gives 30, while "2,5" and numbers too large for
// an int are refused by name. Zero and negative numbers pass: callers must cope with them.
int numeroDaCaixa(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        throw core::Erro(QStringLiteral("Favor informar um número válido!"));
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw core::Erro(QStringLiteral("'%1' não é um número inteiro válido!").arg(t));
    return n;
}

// Both boxes are parsed before codes are drawn, so a mistyped number uses up no code. With 3
// instalments, 30 days and a down payment, DIAS comes out 0, 30, 60; without one, 30, 60, 90.
std::vector<ParcelaCondicao> gerarPlanoCondicao(db::Conexao& econexao2, const GeracaoPlano& g) {
    const int n = numeroDaCaixa(g.parcelas);
    const int dias = numeroDaCaixa(g.dias);
    // A negative n asks for a block of 0 codes; the loop then does not run and the plan comes back
    // empty.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000016"), std::max(n, 0));
    std::vector<ParcelaCondicao> plano;
    for (int k = 1; k <= n; ++k) {
        ParcelaCondicao p;
        p.CODIGO = codigos.at(k - 1);
        p.NUMERO = k;
        // The literal 100.0 keeps the division in floating point: 3 rows get 33.33... each, where
        // whole numbers would give 33. n is at least 1 inside the loop, so it is never a division
        // by zero.
        p.PERCENTUAL = 100.0 / n;
        p.DIAS = (g.entrada ? k - 1 : k) * dias;
        p.TIPO = g.entrada && k == 1 ? g.tipoEntrada : g.tipoCrediario;
        plano.push_back(p);
    }
    return plano;
}

namespace {

// Plans of different length are unequal, since std::equal gets both ends. JUROS is compared for
// presence before value, so *y.JUROS is reached only when both rows have one. Percentages and
// interest go through core::mesmoValorLido instead of ==.
bool mesmoPlano(const std::vector<ParcelaCondicao>& a, const std::vector<ParcelaCondicao>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ParcelaCondicao& x, const ParcelaCondicao& y) {
        return x.CODIGO == y.CODIGO && x.NUMERO == y.NUMERO && x.DIAS == y.DIAS &&
               core::mesmoValorLido(x.PERCENTUAL, y.PERCENTUAL) && x.JUROS.has_value() == y.JUROS.has_value() &&
               (!x.JUROS || core::mesmoValorLido(*x.JUROS, *y.JUROS)) && x.TIPO == y.TIPO;
    });
}

}  // namespace

// `plano` is filled in place: rows without a code keep the one drawn here, so the caller's plan
// matches what is stored, and a retry after a refusal draws no second code for them. `lida` is
// dereferenced only for a change.
void gravarCondicaoPagamento(const ConexoesCondicao& c, const FichaCondicao& condicao,
                             std::vector<ParcelaCondicao>& plano, bool nova, int idUC, const CondicaoLida* lida) {
    // This comes before everything else because the posting below dereferences `lida` when the
    // condition is not new.
    if (!nova)
        core::exigirLinhaLida(lida, QStringLiteral("c000015"));
    if (condicao.CONDPGTO.trimmed().isEmpty())
        throw core::Erro(QStringLiteral("Favor informar a condição de pagamento!"));
    // Missing codes are counted first so that one block covers them all. With 5 rows of which 2
    // lack a code, the block has 2 codes, handed out in row order through `proximo`; the other 3
    // rows keep theirs.
    int semCodigo = 0;
    for (const ParcelaCondicao& p : plano)
        semCodigo += p.CODIGO.isEmpty() ? 1 : 0;
    const QStringList codigos = core::codificaBloco(c.econexao2, QStringLiteral("000016"), semCodigo);
    int proximo = 0;
    for (ParcelaCondicao& p : plano)
        if (p.CODIGO.isEmpty())
            p.CODIGO = codigos.at(proximo++);

    core::postar(c.Conexao, [&] {
        if (!nova) {
            // the condition's row locked first: two saves of one plan follow each other
            core::conferirLinhaLida(c.Conexao, QStringLiteral("c000015"),
                                    {QStringLiteral("CONDPGTO"), QStringLiteral("PARCELAS")},
                                    {{QStringLiteral("CODIGO"), lida->ficha.CODIGO},
                                     {QStringLiteral("CONDPGTO"), lida->ficha.CONDPGTO},
                                     {QStringLiteral("PARCELAS"), lida->ficha.PARCELAS ? QVariant(*lida->ficha.PARCELAS)
                                                                                       : QVariant()}});
            // The plan is read again after the condition's row is locked, so another save through
            // this function cannot replace it between this comparison and the delete below.
            if (!mesmoPlano(lerPlanoCondicao(c.Conexao, lida->ficha.CODIGO), lida->plano))
                throw core::RegistroAlterado();
        }
        // Both statements use the same three parameters, so the bindings below serve the insert
        // and the update alike.
        db::Consulta q(c.Conexao, nova ? QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) "
                                                        "values (:CODIGO, :CONDPGTO, :PARCELAS)")
                                       : QStringLiteral("update c000015 set CONDPGTO = :CONDPGTO, "
                                                        "PARCELAS = :PARCELAS where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), condicao.CODIGO);
        q.param(QStringLiteral("CONDPGTO"), condicao.CONDPGTO);
        q.param(QStringLiteral("PARCELAS"), inteiroOuNulo(condicao.PARCELAS));
        // No row written means that the update found no condition with this code, so the posting
        // is abandoned before its plan is touched.
        if (q.executar() == 0)
            throw core::RegistroAlterado();
        // The stored plan is removed whole and written anew, which also drops rows the user took
        // out. The delete must precede the inserts, as it would otherwise remove the new rows too.
        db::Consulta apagar(c.Conexao, QStringLiteral("delete from c000016 where CODCONDPGTO = :CODCONDPGTO"));
        apagar.param(QStringLiteral("CODCONDPGTO"), condicao.CODIGO);
        apagar.executar();
        db::Consulta inserir(c.Conexao,
                             QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, "
                                            "JUROS, TIPO) values (:CODIGO, :CODCONDPGTO, :NUMERO, :DIAS, "
                                            ":PERCENTUAL, :JUROS, :TIPO)"));
        // One query serves all the rows, so each parameter is bound again on every pass. JUROS is
        // bound even when empty, as null, so that the previous row's interest does not carry over.
        for (const ParcelaCondicao& p : plano) {
            inserir.param(QStringLiteral("CODIGO"), p.CODIGO);
            inserir.param(QStringLiteral("CODCONDPGTO"), condicao.CODIGO);
            inserir.param(QStringLiteral("NUMERO"), p.NUMERO);
            inserir.param(QStringLiteral("DIAS"), p.DIAS);
            inserir.param(QStringLiteral("PERCENTUAL"), p.PERCENTUAL);
            inserir.param(QStringLiteral("JUROS"), p.JUROS ? QVariant(*p.JUROS) : QVariant());
            inserir.param(QStringLiteral("TIPO"), p.TIPO);
            inserir.executar();
        }
    });
    // Logged after the posting has returned, so a refused save leaves no line claiming it
    // happened.
    core::logUC(c.conn, idUC,
                (nova ? QStringLiteral("Incluiu Condicao de Pagamento - ")
                      : QStringLiteral("Alterou Condicao de Pagamento - ")) + condicao.CONDPGTO,
                nova ? 1 : 2);
}

// Unlike the save, this takes no earlier reading to compare with: it deletes by CODIGO whatever
// plan and condition are stored at that moment.
void excluirCondicaoPagamento(const ConexoesCondicao& c, const FichaCondicao& condicao, bool privilegiado, int idUC) {
    if (!privilegiado)
        throw core::Erro(QStringLiteral("Acesso não permitido!"));
    core::postar(c.Conexao, [&] {
        // The plan rows go before the condition they belong to; both deletes share one posting, so
        // a failure in the second also undoes the first.
        db::Consulta plano(c.Conexao, QStringLiteral("delete from c000016 where CODCONDPGTO = :CODCONDPGTO"));
        plano.param(QStringLiteral("CODCONDPGTO"), condicao.CODIGO);
        plano.executar();
        db::Consulta q(c.Conexao, QStringLiteral("delete from c000015 where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), condicao.CODIGO);
        q.executar();
    });
    core::logUC(c.conn, idUC, QStringLiteral("Excluiu Condicoes de Pagamento - ") + condicao.CONDPGTO, 3);
}

}  // namespace financeiro
