/*
 * Collects what closing a sale needs to know beforehand: the client's data, the settings that
 * switch checks on or off, and the card brands to choose from. Each function runs its own queries
 * on the connection it is given and returns plain values, with no state kept between calls, so
 * they can be called in whatever order suits. Missing data is not an error: an unknown client
 * gives an empty optional, and absent settings leave the struct's defaults.
 */
#include "financeiro/config_fechamento.h"

#include "core/codigos.h"

namespace financeiro {

std::optional<ClienteVenda> lerClienteVenda(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME, CODREGIAO, CODCONVENIO, SITUACAO, OBS1, OBS2, OBS3, OBS4, "
                                           "LIMITE, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, CELULAR, TELEFONE2, "
                                           "CPF, RG from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    ClienteVenda c;
    c.nome = q.texto(QStringLiteral("NOME"));
    c.endereco = q.texto(QStringLiteral("ENDERECO"));
    c.bairro = q.texto(QStringLiteral("BAIRRO"));
    c.cidade = q.texto(QStringLiteral("CIDADE"));
    c.uf = q.texto(QStringLiteral("UF"));
    c.cep = q.texto(QStringLiteral("CEP"));
    c.telefone1 = q.texto(QStringLiteral("TELEFONE1"));
    c.celular = q.texto(QStringLiteral("CELULAR"));
    c.telefone2 = q.texto(QStringLiteral("TELEFONE2"));
    c.cpf = q.texto(QStringLiteral("CPF"));
    c.rg = q.texto(QStringLiteral("RG"));
    c.codregiao = q.texto(QStringLiteral("CODREGIAO"));
    c.codconvenio = q.texto(QStringLiteral("CODCONVENIO"));
    // A null SITUACAO counts as 1, the same default the struct carries, instead of becoming 0.
    c.situacao = q.ehNulo(QStringLiteral("SITUACAO")) ? 1 : int(q.inteiro(QStringLiteral("SITUACAO")));
    // The index runs from 0 and the columns from 1: obs[0] holds OBS1 and obs[3] holds OBS4.
    for (int k = 0; k < 4; ++k)
        c.obs[k] = q.texto(QStringLiteral("OBS%1").arg(k + 1));
    c.limite = q.moeda(QStringLiteral("LIMITE"));
    return c;
}

ConfigFechamento lerConfigFechamento(db::Conexao& conexao) {
    ConfigFechamento c;
    {
        db::Consulta q(conexao, QStringLiteral(
                                    "select first 1 VENDA_CADASTRO_CARTAO, VENDA_CADASTRO_CHEQUE, VENDA_LIMITE_CLIENTE, "
                                    "DESCONTO_TOTALNOTA, CONTROLA_ENTREGA, IMPRIME_DUPLICATA, PLANO_VENDA_AV, "
                                    "PLANO_VENDA_AP from c000001"));
        // With no settings row the flags stay false, the discount 0 and the accounts empty. A flag
        // is on only at exactly 1; other stored numbers read as off.
        if (q.proxima()) {
            c.cadastroCartao = q.inteiro(QStringLiteral("VENDA_CADASTRO_CARTAO")) == 1;
            c.cadastroCheque = q.inteiro(QStringLiteral("VENDA_CADASTRO_CHEQUE")) == 1;
            c.limiteCliente = q.inteiro(QStringLiteral("VENDA_LIMITE_CLIENTE")) == 1;
            c.descontoTotalNota = q.real(QStringLiteral("DESCONTO_TOTALNOTA"));
            c.controlaEntrega = q.inteiro(QStringLiteral("CONTROLA_ENTREGA")) == 1;
            c.imprimeDuplicata = q.inteiro(QStringLiteral("IMPRIME_DUPLICATA")) == 1;
            // the account columns are text 6 where they are stored (c000044.CODCONTA)
            c.planoVendaAv = q.texto(QStringLiteral("PLANO_VENDA_AV")).trimmed().left(6);
            // Trimming comes before the cut: " 123456" keeps all six characters, while cutting
            // first would leave "12345".
            c.planoVendaAp = q.texto(QStringLiteral("PLANO_VENDA_AP")).trimmed().left(6);
        }
    }
    db::Consulta l(conexao, QStringLiteral("select PIS, COFINS from c000004 where CODIGO = '000001'"));
    // The rates come from a different table, read on its own, so a missing row here leaves them at
    // 0 without affecting the settings above.
    if (l.proxima()) {
        c.pis = l.real(QStringLiteral("PIS"));
        c.cofins = l.real(QStringLiteral("COFINS"));
    }
    return c;
}

std::vector<EntradaBandeira> bandeirasCartao(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select NUMERO, BANCO from c000013 where CARTAO_CREDITO = 1 order by BANCO"));
    std::vector<EntradaBandeira> r;
    while (q.proxima()) {
        const QString numero = q.texto(QStringLiteral("NUMERO"));
        // Only the shown text is padded: NUMERO "7" is listed as "007 - " plus BANCO, while the
        // entry's `numero` stays "7" as stored, so it still matches the column.
        r.push_back({core::zerarcodigo(numero.trimmed(), 3) + QStringLiteral(" - ") + q.texto(QStringLiteral("BANCO")),
                     numero});
    }
    return r;
}

}  // namespace financeiro
