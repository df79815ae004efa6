/*
 * Supplies the invoice screen with its starting values and header checks, and edits the item list
 * of an invoice still in memory. The lookups each run one query and return nullopt when no row
 * matches, leaving the message to the caller. A new invoice takes its store from lerLojaTela and
 * its print, stock and receivable flags from the settings row. The functions on items touch only
 * the NotaSaida passed in, so nothing they do reaches the database until the invoice is saved.
 */
#include "fiscal/regras_notafiscal.h"

#include "core/codigos.h"
#include "db/conexao.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/item_nota.h"

namespace fiscal {

std::optional<LojaTela> lerLojaTela(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, codigo.isEmpty()
                                ? QStringLiteral("select first 1 CODIGO, FILIAL, UF, CONHECIMENTO, NOTAFISCAL from "
                                                 "c000004 order by CODIGO")
                                : QStringLiteral("select CODIGO, FILIAL, UF, CONHECIMENTO, NOTAFISCAL from c000004 "
                                                 "where CODIGO = :C"));
    // Only the query by code has the :C parameter, so binding must follow the same test that chose
    // the text.
    if (!codigo.isEmpty())
        q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    LojaTela l;
    l.codigo = q.texto(QStringLiteral("CODIGO"));
    l.nome = q.texto(QStringLiteral("FILIAL"));
    l.uf = q.texto(QStringLiteral("UF")).trimmed();
    l.serie = q.texto(QStringLiteral("CONHECIMENTO")).trimmed();
    l.proximo = core::zerarcodigo(q.texto(QStringLiteral("NOTAFISCAL")).trimmed(), 6);
    return l;
}

NotaSaida novaNotaTela(db::Conexao& conexao, db::Conexao& econexao2, const QDate& hoje, const QString& natureza) {
    // An empty code asks for the first store. If c000004 has no row, the invoice is still started,
    // for store "000001", and its series stays as iniciarNotaSaida left it.
    const auto loja = lerLojaTela(conexao, QString());
    NotaSaida n = iniciarNotaSaida(conexao, econexao2, loja ? loja->codigo : QStringLiteral("000001"), hoje);
    n.movimento = QStringLiteral("S");
    n.codvendedor = QStringLiteral("S/VEND");
    n.custoVenda = QStringLiteral("V");
    n.descontoPorItem = false;
    n.natureza = natureza;
    n.modelo = QStringLiteral("55");
    if (loja)
        n.serie = loja->serie;
    db::Consulta q(conexao, QStringLiteral("select first 1 BAIXAR_ESTOQUE_NOTA_SAIDA, NF_GERAR_RECEBER, "
                                           "NF_GERAR_DUPLICATA from c000001"));
    const bool lida = q.proxima();
    // `lida` is tested before the column is read, so without a settings row all three flags are
    // false. Any value other than "1" after trimming is also false.
    const auto um = [&](const char* coluna) { return lida && q.texto(QLatin1String(coluna)).trimmed() == QLatin1String("1"); };
    n.baixarEstoque = um("BAIXAR_ESTOQUE_NOTA_SAIDA");
    n.gerarReceber = um("NF_GERAR_RECEBER");
    n.gerarDuplicata = um("NF_GERAR_DUPLICATA");
    return n;
}

// With a store in SP and a client in RJ, "5102" is refused and "6102" passes; with both in SP it
// is the reverse. A CFOP starting with another digit, or an empty one, passes in both cases. The
// states are compared trimmed but case-sensitively, and two blank states count as the same one.
std::optional<QString> conferirCfopEstado(const QString& ufLoja, const QString& ufCliente, const QString& cfop) {
    const QString c = cfop.trimmed();
    const bool mesmoEstado = ufLoja.trimmed() == ufCliente.trimmed();
    if (mesmoEstado && c.startsWith(QLatin1Char('6')))
        return QStringLiteral("CFOP Invalido para essa Operação com Clientes de Dentro do Estado!");
    if (!mesmoEstado && c.startsWith(QLatin1Char('5')))
        return QStringLiteral("CFOP Invalido para essa Operação com Clientes de Fora do Estado!");
    return std::nullopt;
}

std::optional<CfopNota> lerCfopNota(db::Conexao& conexao, const QString& cfop, const QString& movimento) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CFOP, NATUREZA, OBS1, OBS2, OBS3, OBS4 from c000030 where "
                                           "CFOP = :C and TIPO = :T"));
    q.param(QStringLiteral("C"), cfop.trimmed());
    q.param(QStringLiteral("T"), movimento == QLatin1String("S") ? 2 : 1);
    if (!q.proxima())
        return std::nullopt;
    CfopNota c;
    c.cfop = q.texto(QStringLiteral("CFOP"));
    c.natureza = q.texto(QStringLiteral("NATUREZA"));
    // OBS1 to OBS4 fill `obs[0]` to `obs[3]`, hence the k + 1 in the column name.
    for (int k = 0; k < 4; ++k)
        c.obs[static_cast<size_t>(k)] = q.texto(QStringLiteral("OBS%1").arg(k + 1));
    return c;
}

std::optional<QString> especieDoModelo(db::Conexao& conexao, const QString& modelo) {
    db::Consulta q(conexao, QStringLiteral("select first 1 SIGLA from c000082 where SINTEGRA = :M order by CODIGO"));
    q.param(QStringLiteral("M"), modelo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("SIGLA"));
}

// The number is compared exactly as passed, neither trimmed nor zero-filled, so the caller gives
// it in its stored form. Model and series play no part here, unlike in conferirNumeroNota.
bool numeroNotaUsado(db::Conexao& conexao, const QString& numero, const QString& codigoNota) {
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000061 where NUMERO = :N and CODIGO <> :C"));
    q.param(QStringLiteral("N"), numero).param(QStringLiteral("C"), codigoNota);
    return q.proxima();
}

bool serieInvalida(const QString& serie) { return serie.trimmed() == QLatin1String("0"); }

void removerItemNota(NotaSaida& nota, int indice) {
    // An index outside the list, such as -1 for no selection, leaves the invoice unchanged.
    if (indice < 0 || indice >= static_cast<int>(nota.itens.size()))
        return;
    // The item entry moves the header by difference; an item of no quantity
    // and no amounts with the same unit weights takes this one's share out.
    const ItemNota& antes = nota.itens[static_cast<size_t>(indice)];
    ItemNota vazio;
    // `antes` refers to the element inside `nota.itens`, so its weights are copied before
    // aplicarItem works on that position.
    vazio.pesoBruto = antes.pesoBruto;
    vazio.pesoLiquido = antes.pesoLiquido;
    aplicarItem(nota, indice, vazio);
    // Erased only after aplicarItem, which needs the item still at `indice` to find the
    // difference.
    nota.itens.erase(nota.itens.begin() + indice);
    for (size_t k = 0; k < nota.itens.size(); ++k)
        nota.itens[k].item = static_cast<int>(k) + 1;
    nota.itensQtde = static_cast<int>(nota.itens.size());
    // Worked out last, from a header that no longer holds the removed item's share.
    nota.totalNota = totalDigitado(nota) + nota.icmsSub;
}

bool numerarItensNota(NotaSaida& nota) {
    // Only the first item is tested: if it already has a number, the whole list is taken as
    // numbered and left alone. Three items starting with a 0 become 1, 2 and 3.
    if (nota.itens.empty() || nota.itens.front().item > 0)
        return false;
    for (size_t k = 0; k < nota.itens.size(); ++k)
        nota.itens[k].item = static_cast<int>(k) + 1;
    return true;
}

std::optional<QString> codigoNotaPorNumero(db::Conexao& conexao, const QString& numero) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000061 where NUMERO = :N order by "
                                           "case when SITUACAO = 1 then 0 else 1 end, DATA desc, CODIGO desc"));
    // "12" is looked up as "000012". If a cancelled invoice from today and an active one from last
    // year both hold it, the active one is returned, because the situation sorts before the date.
    q.param(QStringLiteral("N"), core::zerarcodigo(numero.trimmed(), 6));
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("CODIGO"));
}

std::optional<int> situacaoNota(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO, SITUACAO_A from c000061 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    // A "C" in SITUACAO_A overrides whatever SITUACAO holds. Without it, a null SITUACAO reads as
    // 1, active.
    if (q.texto(QStringLiteral("SITUACAO_A")).trimmed() == QLatin1String("C"))
        return 2;
    return q.ehNulo(QStringLiteral("SITUACAO")) ? 1 : static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
}

}  // namespace fiscal
