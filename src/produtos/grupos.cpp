// Subgroups and size numbering.
#include "produtos/grupos.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/texto.h"

namespace produtos {

// `s` is both input and output: after a successful call it holds the upper-cased name and, for a
// new row, the drawn code and the parent group. Nothing is committed here.
bool gravarSubgrupo(db::Conexao& conexao, db::Conexao& econexao2, Subgrupo& s, const QString& grupoAtual,
                    const Subgrupo* lido) {
    if (s.subgrupo.isEmpty())
        return false;
    // An existing row must come with `lido`, because the comparison below reads its fields through
    // the pointer.
    if (!s.codigo.isEmpty())
        core::exigirLinhaLida(lido, QStringLiteral("c000018"));
    s.subgrupo = core::maiusculas(s.subgrupo);
    // Fixed before the code is drawn. Once s.codigo is filled, testing it again would take a new
    // row for an existing one and choose the update.
    const bool nova = s.codigo.isEmpty();
    if (nova) {
        s.codigo = core::codifica(econexao2, QStringLiteral("000018"));
        // A new row takes `grupoAtual` whatever codgrupo the caller had set; an existing row keeps
        // the codgrupo in `s`, which the update writes.
        s.codgrupo = grupoAtual;
    } else {
        core::conferirLinhaLida(conexao, QStringLiteral("c000018"),
                                {QStringLiteral("SUBGRUPO"), QStringLiteral("COMISSAO"), QStringLiteral("CODGRUPO")},
                                {{QStringLiteral("CODIGO"), lido->codigo},
                                 {QStringLiteral("SUBGRUPO"), lido->subgrupo},
                                 {QStringLiteral("COMISSAO"), lido->comissao},
                                 {QStringLiteral("CODGRUPO"), lido->codgrupo}});
    }
    // Both statements name the same four parameters, so one chain of bindings serves either. A
    // column added to one needs its parameter in the other, or a chain of its own.
    db::Consulta q(conexao, nova ? QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO, COMISSAO, CODGRUPO) "
                                                  "values (:CODIGO, :SUBGRUPO, :COMISSAO, :CODGRUPO)")
                                 : QStringLiteral("update c000018 set SUBGRUPO = :SUBGRUPO, COMISSAO = :COMISSAO, "
                                                  "CODGRUPO = :CODGRUPO where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), s.codigo)
        .param(QStringLiteral("SUBGRUPO"), s.subgrupo)
        .param(QStringLiteral("COMISSAO"), s.comissao)
        .param(QStringLiteral("CODGRUPO"), s.codgrupo)
        .executar();
    return true;
}

// Works as gravarSubgrupo does, except that the text is stored as typed and an empty one is not
// turned away. ORDEM is written from `n` as it stands; gravarGrupo later replaces it for the
// subgroup it renumbers.
void gravarNumeracao(db::Conexao& conexao, db::Conexao& econexao2, NumeracaoSubgrupo& n,
                     const QString& subgrupoAtual, const NumeracaoSubgrupo* lida) {
    if (!n.codigo.isEmpty())
        core::exigirLinhaLida(lida, QStringLiteral("c000020"));
    const bool nova = n.codigo.isEmpty();
    if (nova) {
        n.codigo = core::codifica(econexao2, QStringLiteral("000020"));
        n.codsubgrupo = subgrupoAtual;
    } else {
        // ORDEM is the group save's renumbering, not anyone's typing
        core::conferirLinhaLida(conexao, QStringLiteral("c000020"),
                                {QStringLiteral("NUMERACAO"), QStringLiteral("CODSUBGRUPO")},
                                {{QStringLiteral("CODIGO"), lida->codigo},
                                 {QStringLiteral("NUMERACAO"), lida->numeracao},
                                 {QStringLiteral("CODSUBGRUPO"), lida->codsubgrupo}});
    }
    db::Consulta q(conexao, nova ? QStringLiteral("insert into c000020 (CODIGO, NUMERACAO, ORDEM, CODSUBGRUPO) "
                                                  "values (:CODIGO, :NUMERACAO, :ORDEM, :CODSUBGRUPO)")
                                 : QStringLiteral("update c000020 set NUMERACAO = :NUMERACAO, ORDEM = :ORDEM, "
                                                  "CODSUBGRUPO = :CODSUBGRUPO where CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), n.codigo)
        .param(QStringLiteral("NUMERACAO"), n.numeracao)
        .param(QStringLiteral("ORDEM"), n.ordem)
        .param(QStringLiteral("CODSUBGRUPO"), n.codsubgrupo)
        .executar();
}

}  // namespace produtos

#include "core/cadastro.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/postagem.h"

#include <QStringList>

namespace produtos {

namespace {

// Codes 000004, 000007 and 000009 receive ORDEM 1, 2 and 3, which closes the gap a deleted size
// leaves. The caller supplies the transaction.
void renumerar(db::Conexao& conexao, const QString& subgrupo) {
    QStringList codigos;
    {
        // The codes are collected first and the query goes out of scope before the updates start,
        // so no row is changed while the same table is still being read.
        db::Consulta q(conexao, QStringLiteral("select CODIGO from c000020 where CODSUBGRUPO = :S order by CODIGO"));
        q.param(QStringLiteral("S"), subgrupo);
        while (q.proxima())
            codigos << q.texto(QStringLiteral("CODIGO"));
    }
    int ordem = 0;
    for (const QString& codigo : codigos) {
        db::Consulta u(conexao, QStringLiteral("update c000020 set ORDEM = :O where CODIGO = :C"));
        u.param(QStringLiteral("O"), ++ordem).param(QStringLiteral("C"), codigo).executar();
    }
}

// `campo` is a column of c000018 and goes into the statement text itself, so it must be a name
// fixed in the code; just the value is a parameter. CODGRUPO clears all the subgroups of a group,
// CODIGO a single one. Callers wrap the call in core::postar.
void apagarSubgrupos(db::Conexao& conexao, const QString& campo, const QString& valor) {
    // The sizes go first because this subselect finds them through the subgroup rows, which the
    // second delete removes.
    db::Consulta n(conexao, QStringLiteral("delete from c000020 where CODSUBGRUPO in "
                                           "(select CODIGO from c000018 where %1 = :V)")
                                .arg(campo));
    n.param(QStringLiteral("V"), valor).executar();
    db::Consulta s(conexao, QStringLiteral("delete from c000018 where %1 = :V").arg(campo));
    s.param(QStringLiteral("V"), valor).executar();
}

// Gives an empty text when the code has no group.
QString nomeGrupo(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select GRUPO from c000017 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? q.texto(QStringLiteral("GRUPO")) : QString();
}

}  // namespace

// The name is checked before the posting begins, and the comparison, the write and the renumbering
// share one posting, so an exception in one of them keeps the group from being saved by halves.
void gravarGrupo(const ConexoesProduto& c, const Grupo& g, bool novo, const QString& subgrupoAtual,
                 const Grupo* lido) {
    if (!novo)
        core::exigirLinhaLida(lido, QStringLiteral("c000017"));
    if (g.grupo.trimmed().isEmpty())
        throw core::Erro(QStringLiteral("Favor informar um nome válido para este grupo!"));
    core::postar(c.Conexao, [&] {
        if (!novo)
            core::conferirLinhaLida(c.Conexao, QStringLiteral("c000017"), {QStringLiteral("GRUPO")},
                                    {{QStringLiteral("CODIGO"), lido->codigo}, {QStringLiteral("GRUPO"), lido->grupo}});
        db::Consulta q(c.Conexao, novo ? QStringLiteral("insert into c000017 (CODIGO, GRUPO) values (:C, :G)")
                                       : QStringLiteral("update c000017 set GRUPO = :G where CODIGO = :C"));
        q.param(QStringLiteral("C"), g.codigo).param(QStringLiteral("G"), g.grupo).executar();
        // Without a current subgroup there is nothing to renumber. Other subgroups of the group
        // keep their ORDEM as it is.
        if (!subgrupoAtual.isEmpty())
            renumerar(c.Conexao, subgrupoAtual);
    });
    // Logged after the posting returns, so a save that throws leaves no entry. The last argument
    // is 1 for an inclusion and 2 for a change.
    core::logUC(c.conn, c.idUC, (novo ? QStringLiteral("Incluiu Grupo - ") : QStringLiteral("Alterou Grupo - ")) + g.grupo,
                novo ? 1 : 2);
}

// An empty code means none was drawn, so there is nothing to remove or give back.
void descartarGrupoNovo(const ConexoesProduto& c, const QString& codigo) {
    if (codigo.isEmpty())
        return;
    // Subgroups posted for the new group went into the standing transaction;
    // they are removed by key as well, in case an earlier commit took them.
    core::postar(c.Conexao, [&] { apagarSubgrupos(c.Conexao, QStringLiteral("CODGRUPO"), codigo); });
    // The code is returned only after the deletion has gone through. If the posting throws, this
    // line is not reached and the code is not offered again while rows may still point at it.
    core::devolverCodigo(c.econexao2, QStringLiteral("000017"), codigo);
}

void excluirGrupo(const ConexoesProduto& c, const QString& codigo) {
    // Read before the deletion, since the log entry written afterwards needs a name that is no
    // longer in the table by then.
    const QString nome = nomeGrupo(c.Conexao, codigo);
    core::postar(c.Conexao, [&] {
        apagarSubgrupos(c.Conexao, QStringLiteral("CODGRUPO"), codigo);
        db::Consulta q(c.Conexao, QStringLiteral("delete from c000017 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
    });
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Grupo/SubGrupo - ") + nome, 3);
}

// Selecting by CODIGO limits the shared deletion to this subgroup and its sizes; the group row
// stays.
void excluirSubgrupo(const ConexoesProduto& c, const QString& codigo) {
    core::postar(c.Conexao, [&] { apagarSubgrupos(c.Conexao, QStringLiteral("CODIGO"), codigo); });
}

// Removing size 2 of 1, 2, 3 leaves 1 and 3 until gravarGrupo runs with that subgroup as the
// current one.
void excluirNumeracao(const ConexoesProduto& c, const QString& codigo) {
    core::postar(c.Conexao, [&] {
        db::Consulta q(c.Conexao, QStringLiteral("delete from c000020 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
    });
}

}  // namespace produtos
