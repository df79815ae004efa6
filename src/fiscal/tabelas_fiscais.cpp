// CST, fiscal models and fiscal printers, each write committed alone.
#include "fiscal/tabelas_fiscais.h"

#include "core/cadastro.h"
#include "core/erro.h"
#include "core/texto.h"

#include <functional>

namespace fiscal {

// The header's extern declaration gives this const external linkage; without it, a namespace-scope
// const would be visible in this file alone. The refusal below fills %1 with the code.
const QString kCodigoJaCadastrado = QStringLiteral("O código %1 já está cadastrado.");

namespace {

// Opens a transaction on the connection, hands it to `escrita` and commits once that returns. The
// checks and the statement of one write therefore share one transaction and must all use the `t`
// they are given. An exception from `escrita` goes through to the caller and skips the commit.
void sozinho(db::Conexao& conexao, const std::function<void(db::Transacao&)>& escrita) {
    db::Transacao t(conexao);
    escrita(t);
    t.confirmar();
}

// A new row over a code another workstation stored meanwhile would overwrite
// that row: the new one is refused instead.
void recusarCodigoExistente(db::Transacao& t, const QString& tabela, const QString& codigo) {
    // A table name cannot be bound as a parameter, so it goes into the SQL text; pass only
    // literals here, as both callers do. The code itself is bound.
    db::Consulta q(t, QStringLiteral("select CODIGO from %1 where CODIGO = :C").arg(tabela));
    q.param(QStringLiteral("C"), codigo);
    // One row found is enough to refuse. The throw leaves through sozinho before the insert is
    // built.
    if (q.proxima())
        throw core::Erro(kCodigoJaCadastrado.arg(codigo));
}

}  // namespace

// `lido` chooses the path: null inserts, otherwise the row is updated. The key may change too:
// with `lido->codigo` "10" and `cst.codigo` "20", the update looks for "10" in :C0 and writes "20"
// from :C.
void gravarCst(db::Conexao& conexao, const Cst& cst, const Cst* lido) {
    sozinho(conexao, [&](db::Transacao& t) {
        // Both checks raise an exception to refuse, so they must stay ahead of the write and
        // inside the same transaction.
        if (lido)
            core::conferirLinhaLida(t, QStringLiteral("c000083"), {QStringLiteral("SITUACAO")},
                                    {{QStringLiteral("CODIGO"), lido->codigo}, {QStringLiteral("SITUACAO"), lido->situacao}});
        else
            recusarCodigoExistente(t, QStringLiteral("c000083"), cst.codigo);
        // One chain serves both statements. The insert has no :C0 yet still receives it, as a null
        // string, so this relies on `param` accepting a name the statement lacks.
        db::Consulta(t, lido ? QStringLiteral("update c000083 set CODIGO = :C, SITUACAO = :S where CODIGO = :C0")
                             : QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values (:C, :S)"))
            .param(QStringLiteral("C"), cst.codigo)
            .param(QStringLiteral("S"), core::maiusculas(cst.situacao))
            .param(QStringLiteral("C0"), lido ? lido->codigo : QString())
            .executar();
    });
}

// Deletes by code alone: the row is not compared with what the screen read, unlike a change.
void excluirCst(db::Conexao& conexao, const QString& codigo) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000083 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

// Takes the same two paths as gravarCst, but stores every text as given, with no upper-casing.
void gravarModeloFiscal(db::Conexao& conexao, const ModeloFiscal& m, const ModeloFiscal* lido) {
    sozinho(conexao, [&](db::Transacao& t) {
        // The column list and the values read must name the same columns. A column added to the
        // table belongs in both, and in the two statements below, or a change made to it elsewhere
        // would go unnoticed.
        if (lido)
            core::conferirLinhaLida(t, QStringLiteral("c000082"),
                                    {QStringLiteral("MODELO"), QStringLiteral("SIGLA"), QStringLiteral("SINTEGRA"),
                                     QStringLiteral("TIPO_REGISTRO")},
                                    {{QStringLiteral("CODIGO"), lido->codigo},
                                     {QStringLiteral("MODELO"), lido->modelo},
                                     {QStringLiteral("SIGLA"), lido->sigla},
                                     {QStringLiteral("SINTEGRA"), lido->sintegra},
                                     {QStringLiteral("TIPO_REGISTRO"), lido->tipoRegistro}});
        else
            recusarCodigoExistente(t, QStringLiteral("c000082"), m.codigo);
        db::Consulta(t, lido ? QStringLiteral("update c000082 set CODIGO = :C, MODELO = :M, SIGLA = :S, SINTEGRA = :I, "
                                              "TIPO_REGISTRO = :T where CODIGO = :C0")
                             : QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO) "
                                              "values (:C, :M, :S, :I, :T)"))
            .param(QStringLiteral("C"), m.codigo)
            .param(QStringLiteral("M"), m.modelo)
            .param(QStringLiteral("S"), m.sigla)
            .param(QStringLiteral("I"), m.sintegra)
            .param(QStringLiteral("T"), m.tipoRegistro)
            .param(QStringLiteral("C0"), lido ? lido->codigo : QString())
            .executar();
    });
}

void excluirModeloFiscal(db::Conexao& conexao, const QString& codigo) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000082 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

// Insert only: there is no `lido` form, so changing a printer means deleting its pair of serials
// and inserting another.
void gravarImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("insert into c000081 (SERIE_EMPRESA, SERIE_EQUIPAMENTO) values (:E, :Q)"))
            .param(QStringLiteral("E"), e.serieEmpresa)
            .param(QStringLiteral("Q"), e.serieEquipamento)
            .executar();
    });
}

// Both serials must match, so another printer registered under the same company serial stays.
void excluirImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000081 where SERIE_EMPRESA = :E and SERIE_EQUIPAMENTO = :Q"))
            .param(QStringLiteral("E"), e.serieEmpresa)
            .param(QStringLiteral("Q"), e.serieEquipamento)
            .executar();
    });
}

}  // namespace fiscal
