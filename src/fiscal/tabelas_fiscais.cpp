// CST, fiscal models and fiscal printers, each write committed alone.
#include "fiscal/tabelas_fiscais.h"

#include "core/texto.h"

#include <functional>

namespace fiscal {

namespace {

void sozinho(db::Conexao& conexao, const std::function<void(db::Transacao&)>& escrita) {
    db::Transacao t(conexao);
    escrita(t);
    t.confirmar();
}

}  // namespace

void gravarCst(db::Conexao& conexao, const Cst& cst) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("update or insert into c000083 (CODIGO, SITUACAO) values (:C, :S) "
                                       "matching (CODIGO)"))
            .param(QStringLiteral("C"), cst.codigo)
            .param(QStringLiteral("S"), core::maiusculas(cst.situacao))
            .executar();
    });
}

void excluirCst(db::Conexao& conexao, const QString& codigo) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000083 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

void gravarModeloFiscal(db::Conexao& conexao, const ModeloFiscal& m) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("update or insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO) "
                                       "values (:C, :M, :S, :I, :T) matching (CODIGO)"))
            .param(QStringLiteral("C"), m.codigo)
            .param(QStringLiteral("M"), m.modelo)
            .param(QStringLiteral("S"), m.sigla)
            .param(QStringLiteral("I"), m.sintegra)
            .param(QStringLiteral("T"), m.tipoRegistro)
            .executar();
    });
}

void excluirModeloFiscal(db::Conexao& conexao, const QString& codigo) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000082 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

void gravarImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("insert into c000081 (SERIE_EMPRESA, SERIE_EQUIPAMENTO) values (:E, :Q)"))
            .param(QStringLiteral("E"), e.serieEmpresa)
            .param(QStringLiteral("Q"), e.serieEquipamento)
            .executar();
    });
}

void excluirImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000081 where SERIE_EMPRESA = :E and SERIE_EQUIPAMENTO = :Q"))
            .param(QStringLiteral("E"), e.serieEmpresa)
            .param(QStringLiteral("Q"), e.serieEquipamento)
            .executar();
    });
}

}  // namespace fiscal
