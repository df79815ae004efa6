/*
 * Prepares the bank credit of a receipt and writes it in two separate steps. Validation and code
 * drawing come before the posting; the insertion joins the posting the caller has open, so it
 * starts none itself.
 */
#include "financeiro/credito_banco.h"

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "financeiro/contas_receber.h"

namespace financeiro {

// Bad input is refused before a code is drawn. Zero counts as invalid, so 0.01 is the smallest
// amount in cents accepted.
caixa::LancamentoBanco creditoDoRecebimento(db::Conexao& conexao, db::Conexao& econexao2,
                                            const ContaDoRecebimento& conta, core::Moeda valor) {
    if (conta.codcontacorrente.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Escolha uma Conta!"));
    if (valor <= core::Moeda())
        throw Recusa(QStringLiteral("Valor inválido para o lançamento em conta corrente!"), true);
    if (!conta.data.isValid())
        throw Recusa(QStringLiteral("Data Inválida"), true);
    caixa::LancamentoBanco l;
    l.codigo = core::codifica(econexao2, QStringLiteral("000042"));
    l.codcontacorrente = conta.codcontacorrente;
    l.data = conta.data;
    l.documento = conta.documento;
    l.historico = conta.historico;
    l.tipo = QStringLiteral("C");
    l.valor = valor;
    l.codconta = caixa::contaConfigurada(conexao, caixa::ContaConfig::RecebtoCrediario);
    return l;
}

// Looks the account up again because it may have been deleted since the entry was prepared.
void lancarRecebimentoBanco(db::Conexao& conexao, const caixa::LancamentoBanco& credito) {
    db::Consulta q(conexao, QStringLiteral("select 1 from c000041 where CODIGO = :c"));
    q.param(QStringLiteral("c"), credito.codcontacorrente);
    if (!q.proxima())
        throw Recusa(QStringLiteral("Conta Corrente não encontrada no sistema!"), true);
    q.fechar();
    caixa::inserirLancamentoBanco(conexao, credito);
}

}  // namespace financeiro
