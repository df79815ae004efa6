// Cash-desk login checks.
#include "core/senha_caixa.h"

#include "core/codigos.h"
#include "core/cript.h"
#include "core/senha_hash.h"

namespace core {

QString codigoCaixaDigitado(const QString& texto) { return zerarcodigo(texto.trimmed(), 6); }

// Picks the check by the stored form: a text ehHashSenha recognises goes to verificarHashSenha,
// anything else is run through Cript with "D" and compared exactly, case included, with what was
// typed.
bool conferirSenhaCaixa(const QString& armazenada, const QString& digitada) {
    if (ehHashSenha(armazenada))
        return verificarHashSenha(digitada, armazenada);
    try {
        return Cript(QStringLiteral("D"), armazenada) == digitada;
    } catch (const std::exception&) {
        // A stored text that makes Cript throw counts as a wrong password, so the caller gets
        // false and not an exception.
        return false;
    }
}

ResultadoCaixa verificarCodigoCaixa(db::Conexao& conexao, const QString& codigoDigitado) {
    const QString codigo = codigoCaixaDigitado(codigoDigitado);
    if (codigo == QStringLiteral("000000"))
        return ResultadoCaixa::NaoCadastrado;
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000045 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return ResultadoCaixa::NaoCadastrado;
    if (codigo != QStringLiteral("000099") && !caixaAberto(conexao, QStringLiteral("000099")))
        return ResultadoCaixa::CaixaGeralFechado;
    return ResultadoCaixa::Aceito;
}

ResultadoCaixa verificarCaixa(db::Conexao& conexao, const QString& codigoDigitado, const QString& senha) {
    const ResultadoCaixa r = verificarCodigoCaixa(conexao, codigoDigitado);
    if (r != ResultadoCaixa::Aceito)
        return r;
    // The code is padded again because verificarCodigoCaixa hands back only its result, and the
    // row must be looked up by the same padded form.
    const QString codigo = codigoCaixaDigitado(codigoDigitado);
    db::Consulta q(conexao, QStringLiteral("select SENHA from c000045 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return ResultadoCaixa::NaoCadastrado;
    const QString armazenada = q.texto(QStringLiteral("SENHA")).trimmed();
    // an empty stored password would admit anyone
    if (armazenada.isEmpty())
        return ResultadoCaixa::SemSenha;
    if (!conferirSenhaCaixa(armazenada, senha))
        return ResultadoCaixa::SenhaInvalida;
    if (!ehHashSenha(armazenada)) {
        db::Transacao t(conexao);
        // SENHA = :A takes the value as read, not the trimmed copy. If the password changed since
        // the select, no row matches and the newer one is kept; the login is still accepted.
        db::Consulta u(t, QStringLiteral("update c000045 set SENHA = :S where CODIGO = :C and SENHA = :A"));
        u.param(QStringLiteral("S"), gerarHashSenha(senha))
            .param(QStringLiteral("C"), codigo)
            .param(QStringLiteral("A"), q.texto(QStringLiteral("SENHA")))
            .executar();
        t.confirmar();
    }
    return ResultadoCaixa::Aceito;
}

bool caixaAberto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta& q = conexao.preparada(QStringLiteral("select SITUACAO from c000045 where CODIGO = :C"));
    q.param(0, codigo);
    // The order matters: proxima must find the row before its column is read. A missing desk or a
    // null SITUACAO counts as closed.
    const bool aberto = q.proxima() && !q.ehNulo(QStringLiteral("SITUACAO")) && q.inteiro(QStringLiteral("SITUACAO")) == 1;
    q.fechar();
    return aberto;
}

}  // namespace core
