// Cash-desk login checks.
#include "core/senha_caixa.h"

#include "core/codigos.h"
#include "core/cript.h"
#include "core/senha_hash.h"

namespace core {

QString codigoCaixaDigitado(const QString& texto) { return zerarcodigo(texto.trimmed(), 6); }

bool conferirSenhaCaixa(const QString& armazenada, const QString& digitada) {
    if (ehHashSenha(armazenada))
        return verificarHashSenha(digitada, armazenada);
    try {
        return Cript(QStringLiteral("D"), armazenada) == digitada;
    } catch (const std::exception&) {
        return false;
    }
}

ResultadoCaixa verificarCaixa(db::Conexao& conexao, const QString& codigoDigitado, const QString& senha) {
    const QString codigo = codigoCaixaDigitado(codigoDigitado);
    if (codigo == QStringLiteral("000000"))
        return ResultadoCaixa::NaoCadastrado;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SENHA from c000045 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return ResultadoCaixa::NaoCadastrado;
    const QString armazenada = q.texto(QStringLiteral("SENHA")).trimmed();
    db::Consulta g(conexao, QStringLiteral("select SITUACAO from c000045 where CODIGO = '000099'"));
    if (!g.proxima() || g.ehNulo(QStringLiteral("SITUACAO")) || g.inteiro(QStringLiteral("SITUACAO")) != 1)
        return ResultadoCaixa::CaixaGeralFechado;
    // an empty stored password would admit anyone
    if (armazenada.isEmpty())
        return ResultadoCaixa::SemSenha;
    return conferirSenhaCaixa(armazenada, senha) ? ResultadoCaixa::Aceito : ResultadoCaixa::SenhaInvalida;
}

bool caixaAberto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000045 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() && !q.ehNulo(QStringLiteral("SITUACAO")) && q.inteiro(QStringLiteral("SITUACAO")) == 1;
}

}  // namespace core
