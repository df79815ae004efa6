/*
 * Reads the client, agreement, payment condition and service data the invoice screen needs, and
 * applies the last two to the invoice held in memory. Three of the functions return an optional
 * text that is the refusal to show, so an empty optional means success. The two that change the
 * invoice do so after their lookups have succeeded, so a refused name or code leaves its
 * duplicates and services untouched.
 */
#include "fiscal/consultas_nota.h"

#include "cadastros/servicos.h"
#include "core/codigos.h"
#include "db/conexao.h"
#include "financeiro/plano.h"

namespace fiscal {

ClienteCredito lerCreditoCliente(db::Conexao& conexao, const QString& codcliente) {
    ClienteCredito c;
    // The coalesce turns the sum into 0 for a client without open receivables, so ABERTO is never
    // null when the client exists.
    db::Consulta q(conexao, QStringLiteral("select SITUACAO, LIMITE, OBS1, OBS2, OBS3, OBS4, (select coalesce("
                                           "sum(r.VALOR_ATUAL), 0) from c000049 r where r.CODCLIENTE = c.CODIGO and "
                                           "r.SITUACAO = 1) as ABERTO from c000007 c where c.CODIGO = :C"));
    q.param(QStringLiteral("C"), codcliente);
    // An unknown code gives the default-built credit, which the caller cannot tell from a client
    // found with those same values.
    if (!q.proxima())
        return c;
    c.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    c.limite = q.moeda(QStringLiteral("LIMITE"));
    c.emAberto = q.moeda(QStringLiteral("ABERTO"));
    for (int k = 0; k < 4; ++k)
        c.observacoes[static_cast<size_t>(k)] = q.texto(QStringLiteral("OBS%1").arg(k + 1));
    return c;
}

std::optional<QString> conferirConvenioCliente(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select c.CODCONVENIO, (select count(*) from c000071 v where v.CODIGO = "
                                           "c.CODCONVENIO) as EXISTE from c000007 c where c.CODIGO = :C"));
    q.param(QStringLiteral("C"), codcliente);
    // Tested before EXISTE because a client without an agreement also counts 0 there and would get
    // the wrong message.
    if (!q.proxima() || q.texto(QStringLiteral("CODCONVENIO")).trimmed().isEmpty())
        return QStringLiteral("Este cliente não pertence a nenhum convênio!");
    if (q.inteiro(QStringLiteral("EXISTE")) == 0)
        return QStringLiteral("Convênio não encontrado!");
    return std::nullopt;
}

std::optional<QString> duplicatasDaCondicao(db::Conexao& conexao, NotaSaida& nota, const QString& nome) {
    const auto condicao = financeiro::lerCondicao(conexao, nome);
    if (!condicao)
        return QStringLiteral("Condição de Pagamento não encontrada!");
    if (condicao->linhas.empty())
        return QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não foi feito "
                              "corretamente!");
    std::vector<ParcelaPlano> plano;
    for (const auto& l : condicao->linhas)
        plano.push_back({l.DIAS, l.PERCENTUAL, l.JUROS});
    // Runs after both refusals above, since from here on the invoice's duplicates are recalculated
    // from the plan.
    duplicatasPorCondicao(nota, plano);
    nota.fatFormaPgto = condicao->CONDPGTO;
    return std::nullopt;
}

std::optional<QString> servicoDaLinha(db::Conexao& conexao, NotaSaida& nota, int linha, const QString& digitado) {
    const QString codigo = core::zerarcodigo(digitado.trimmed(), 6);
    const auto s = cadastros::lerServico(conexao, codigo);
    if (!s)
        return QStringLiteral("Serviço não encontrado!");
    // A row outside the list makes at() throw instead of writing past the end.
    LinhaServico& l = nota.servicos.at(static_cast<size_t>(linha));
    l.codigo = codigo;
    l.servico = s->SERVICO;
    l.complemento.clear();
    l.unitario = s->VALOR;
    l.qtde = 1;
    db::Consulta crt(conexao, QStringLiteral("select CRT from c000004 where CODIGO = :C"));
    crt.param(QStringLiteral("C"), nota.codfilial);
    // The flag is true just for a store whose CRT is 1; a store not found counts as false. It
    // comes last because the totals need the line's new price and quantity.
    recalcularServicos(nota, crt.proxima() && crt.texto(QStringLiteral("CRT")).trimmed() == QLatin1String("1"));
    return std::nullopt;
}

}  // namespace fiscal
