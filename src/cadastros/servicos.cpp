/*
 * Reads, saves and deletes services, each write in a transaction of its own on the main
 * connection. Reads share one select and one row reader, while saving takes its parameters and its
 * check for changes from the same column list, so the two cover the same fields. gravarServico
 * validates first, then compares the row with the one the screen read, writes and commits. The log
 * line goes out on another connection, only after the commit.
 */
#include "cadastros/servicos.h"

#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "core/logs.h"

namespace cadastros {

namespace {

// The left join keeps services whose group no longer exists; their GRUPO is then null.
const QString kSelecao = QStringLiteral("select s.CODIGO, s.SERVICO, s.VALOR, s.CODGRUPO, s.COMISSAO, s.SALARIO_BASE, "
                                        "g.GRUPO from c000011 s left join c000012 g on g.CODIGO = s.CODGRUPO");

// The query must already stand on a row, and its columns must be those of kSelecao.
Servico lerLinha(db::Consulta& q) {
    Servico s;
    s.CODIGO = q.texto(QStringLiteral("CODIGO"));
    s.SERVICO = q.texto(QStringLiteral("SERVICO"));
    s.VALOR = q.moeda(QStringLiteral("VALOR"));
    s.CODGRUPO = q.texto(QStringLiteral("CODGRUPO"));
    s.COMISSAO = q.real(QStringLiteral("COMISSAO"));
    s.SALARIO_BASE = q.moeda(QStringLiteral("SALARIO_BASE"));
    s.GRUPO = q.texto(QStringLiteral("GRUPO"));
    return s;
}

// The stored columns, bound and compared alike.
core::LinhaLida colunasServico(const Servico& s) {
    // The keys serve both as column names and as parameter names. GRUPO is left out because it
    // belongs to the joined table.
    return {{QStringLiteral("CODIGO"), s.CODIGO},     {QStringLiteral("SERVICO"), s.SERVICO},
            {QStringLiteral("VALOR"), s.VALOR},       {QStringLiteral("CODGRUPO"), s.CODGRUPO},
            {QStringLiteral("COMISSAO"), s.COMISSAO}, {QStringLiteral("SALARIO_BASE"), s.SALARIO_BASE}};
}

}  // namespace

QList<Servico> lerServicos(db::Conexao& conexao) {
    db::Consulta q(conexao, kSelecao + QStringLiteral(" order by s.CODIGO"));
    QList<Servico> r;
    while (q.proxima())
        r << lerLinha(q);
    return r;
}

std::optional<Servico> lerServico(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, kSelecao + QStringLiteral(" where s.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), CODIGO);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

// A longer code is returned whole, not cut. A blank one would become "000000", so gravarServico
// tests for blank before calling this.
QString codigoGrupoServico(const QString& digitado) { return digitado.trimmed().rightJustified(6, QLatin1Char('0')); }

std::optional<QString> grupoServico(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select GRUPO from c000012 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), CODIGO);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("GRUPO"));
}

// Checks run in a fixed order and the first failure is the one reported. The group code in s is
// changed to its padded form, which the caller sees afterwards.
void gravarServico(const ConexoesCliente& conexoes, Servico& s, bool novo, const Operador& operador,
                   const Servico* lido) {
    // An update needs the row as read, since it is dereferenced for the comparison below.
    if (!novo)
        core::exigirLinhaLida(lido, QStringLiteral("c000011"));
    const QString atencao = QStringLiteral("Atenção");
    if (s.SERVICO.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar o nome do Serviço!"), atencao, QStringLiteral("SERVICO"));
    if (s.CODGRUPO.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar o Grupo do Serviço!"), atencao, QStringLiteral("CODGRUPO"));
    if (s.VALOR.ehZero())
        throw ErroCadastro(QStringLiteral("Favor informar o valor do Serviço!"), atencao, QStringLiteral("VALOR"));
    s.CODGRUPO = codigoGrupoServico(s.CODGRUPO);
    const core::LinhaLida linha = colunasServico(s);
    db::Transacao t(conexoes.Conexao);
    // Compared inside the transaction of the update, before anything is written.
    if (!novo)
        core::conferirLinhaLida(t, QStringLiteral("c000011"), linha.keys(), colunasServico(*lido));
    db::Consulta q(t, novo ? QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR, CODGRUPO, COMISSAO, "
                                            "SALARIO_BASE) values (:CODIGO, :SERVICO, :VALOR, :CODGRUPO, :COMISSAO, "
                                            ":SALARIO_BASE)")
                           : QStringLiteral("update c000011 set SERVICO = :SERVICO, VALOR = :VALOR, "
                                            "CODGRUPO = :CODGRUPO, COMISSAO = :COMISSAO, SALARIO_BASE = :SALARIO_BASE "
                                            "where CODIGO = :CODIGO"));
    // Both statements use the same placeholder names, so one loop binds either of them.
    for (auto it = linha.cbegin(); it != linha.cend(); ++it)
        q.param(it.key(), it.value());
    // The exception leaves before confirmar, so nothing is committed.
    if (q.executar() == 0)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), atencao);
    t.confirmar();
    core::logUC(conexoes.conn, operador.idUC,
                (novo ? QStringLiteral("Incluiu Servicos - ") : QStringLiteral("Alterou Servicos - ")) + s.SERVICO,
                novo ? 1 : 2);
}

void excluirServico(const ConexoesCliente& conexoes, const Servico& s, const Operador& operador,
                    const Autentica& autentica) {
    // An empty callback counts as a refusal, and the test keeps it from being called.
    if (!autentica || !autentica(QStringLiteral("Excluir servico"), 4))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    db::Transacao t(conexoes.Conexao);
    db::Consulta q(t, QStringLiteral("delete from c000011 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), s.CODIGO);
    if (q.executar() == 0)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Atenção"));
    // The log line follows the commit, so a failed delete is not recorded as done.
    t.confirmar();
    core::logUC(conexoes.conn, operador.idUC, QStringLiteral("Excluiu Servicos - ") + s.SERVICO, 3);
}

}  // namespace cadastros
