#include "fiscal/numeracao_nota.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "db/conexao.h"

namespace fiscal {

namespace {

bool numeroDeNota(const QString& n) {
    bool ok = !n.isEmpty() && n.size() <= 6;
    for (QChar c : n)
        ok = ok && c >= u'0' && c <= u'9';
    return ok;
}

qint64 lerTexto(const QString& lido) {
    const QString texto = lido.trimmed();
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok || n < 0)
        throw core::Erro(QStringLiteral("O número da próxima nota fiscal da loja (\"%1\") não é um número.").arg(texto));
    return n;
}

qint64 lerContador(db::Consulta& q, const QString& loja) {
    if (!q.proxima())
        throw core::Erro(QStringLiteral("A loja %1 não está cadastrada: não há número de nota fiscal.").arg(loja));
    return lerTexto(q.texto(QStringLiteral("NOTAFISCAL")));
}

}  // namespace

NumeroNota tomarNumeroNota(db::Conexao& conexao, const PedidoNumeroNota& pedido) {
    const bool digitado = pedido.digitado.has_value();
    qint64 numero = 0;
    if (digitado) {
        // Refused before the store row is touched: a typed number that is no
        // number never moves the counter.
        const QString n = pedido.digitado->trimmed();
        if (!numeroDeNota(n))
            throw core::Erro(QStringLiteral("O número da nota fiscal deve ter só algarismos (até 6): \"%1\".")
                                 .arg(*pedido.digitado));
        numero = n.toLongLong();
    }
    // Read and moved in one statement; a counter that is not digits fails the
    // condition and is left as it is.
    const QString atual = QStringLiteral("cast(coalesce(nullif(trim(NOTAFISCAL), ''), '0') as bigint)");
    const QString novo = digitado ? QStringLiteral("maxvalue(%1, cast(:SEGUINTE as bigint))").arg(atual)
                                  : atual + QStringLiteral(" + 1");
    // prepared once for the connection: every invoice saved runs it
    db::Consulta& u = conexao.preparada(QStringLiteral("update c000004 set NOTAFISCAL = %1 where CODIGO = :LOJA and "
                                                       "coalesce(trim(NOTAFISCAL), '') similar to '[0-9]{0,15}' "
                                                       "returning old.NOTAFISCAL")
                                            .arg(novo));
    u.param(QStringLiteral("LOJA"), pedido.loja);
    if (digitado)
        u.param(QStringLiteral("SEGUINTE"), numero + 1);
    if (u.executar() == 0) {
        db::Consulta q(conexao, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = :LOJA"));
        q.param(QStringLiteral("LOJA"), pedido.loja);
        lerContador(q, pedido.loja);
        throw core::Erro(QStringLiteral("O número da próxima nota fiscal da loja não pôde ser lido."));
    }
    const qint64 contador = lerTexto(u.texto(QStringLiteral("NOTAFISCAL")));
    NumeroNota r;
    if (!digitado) {
        numero = contador;
        r.diferenteDoMostrado = contador != pedido.mostrado;
    }
    r.numero = core::zerarcodigo(QString::number(numero), 6);
    // Checked under the row's lock, so two workstations cannot both pass; a
    // proposal is checked too, as a counter left behind by an older route or
    // set by hand may point at a number already used.
    if (const auto recusa = conferirNumeroNota(conexao, r.numero, pedido.modelo, pedido.serie))
        throw core::Erro(*recusa);
    return r;
}

qint64 avancarNumeroNota(db::Conexao& conexao, const QString& modelo, const QString& serie) {
    PedidoNumeroNota pedido;
    pedido.modelo = modelo;
    pedido.serie = serie;
    return tomarNumeroNota(conexao, pedido).numero.toLongLong();
}

qint64 numeroNotaAtual(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"));
    return lerContador(q, QStringLiteral("000001"));
}

std::optional<QString> conferirNumeroNota(db::Conexao& conexao, const QString& numero, const QString& modelo,
                                          const QString& serie) {
    const QString n = numero.trimmed();
    if (!numeroDeNota(n))
        return QStringLiteral("O número da nota fiscal deve ter só algarismos (até 6).");
    db::Consulta& q = conexao.preparada(QStringLiteral("select first 1 CODIGO from c000061 where NUMERO = :numero and "
                                                       "MODELO_NF = :modelo and coalesce(SERIE_NF, '') = :serie"));
    q.fechar();
    q.param(QStringLiteral("numero"), core::zerarcodigo(n, 6))
        .param(QStringLiteral("modelo"), modelo)
        .param(QStringLiteral("serie"), serie);
    const bool usado = q.proxima();
    q.fechar();
    if (usado)
        return QStringLiteral("A nota fiscal %1 já foi emitida! Informe outro número.").arg(core::zerarcodigo(n, 6));
    return std::nullopt;
}

}  // namespace fiscal
