#include "fiscal/numeracao_nota.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "db/conexao.h"

namespace fiscal {

namespace {

qint64 lerContador(db::Consulta& q) {
    if (!q.proxima())
        throw core::Erro(QStringLiteral("A loja 000001 não está cadastrada: não há número de nota fiscal."));
    const QString texto = q.texto(QStringLiteral("NOTAFISCAL")).trimmed();
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok || n < 0)
        throw core::Erro(QStringLiteral("O número da próxima nota fiscal da loja (\"%1\") não é um número.").arg(texto));
    return n;
}

}  // namespace

qint64 avancarNumeroNota(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001' with lock"));
    const qint64 n = lerContador(q);
    q.fechar();
    db::Consulta u(conexao, QStringLiteral("update c000004 set NOTAFISCAL = :n where CODIGO = '000001'"));
    u.param(QStringLiteral("n"), QString::number(n + 1));
    u.executar();
    return n;
}

qint64 numeroNotaAtual(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"));
    return lerContador(q);
}

std::optional<QString> conferirNumeroNota(db::Conexao& conexao, const QString& numero, const QString& modelo,
                                          const QString& serie) {
    const QString n = numero.trimmed();
    bool digitos = !n.isEmpty() && n.size() <= 6;
    for (QChar c : n)
        digitos = digitos && c >= u'0' && c <= u'9';
    if (!digitos)
        return QStringLiteral("O número da nota fiscal deve ter só algarismos (até 6).");
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000061 where NUMERO = :numero and "
                                           "MODELO_NF = :modelo and coalesce(SERIE_NF, '') = :serie"));
    q.param(QStringLiteral("numero"), core::zerarcodigo(n, 6))
        .param(QStringLiteral("modelo"), modelo)
        .param(QStringLiteral("serie"), serie);
    if (q.proxima())
        return QStringLiteral("A nota fiscal %1 já foi emitida! Informe outro número.").arg(core::zerarcodigo(n, 6));
    return std::nullopt;
}

}  // namespace fiscal
