/*
 * Validates and writes receivable instalments typed by hand, singly or as a monthly group. The
 * client is read together with its open balance, and its state and limit become a list of
 * questions for the user. The gravar functions repeat the field checks themselves and throw
 * Recusa, but they do not run the client checks, so the caller has to ask those questions first.
 * Both draw their codes on econexao2 once the checks pass, then write through gravarParcelas in
 * one posting on Conexao.
 */
#include "financeiro/lancamento_manual.h"

#include "core/codigos.h"
#include "core/numeros.h"
#include "core/postagem.h"
#include "financeiro/receber.h"

namespace financeiro {

using core::Moeda;

std::optional<ClienteCredito> lerClienteCredito(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, CODREGIAO, LIMITE, SITUACAO from c000007 "
                                           "where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    ClienteCredito c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.NOME = q.texto(QStringLiteral("NOME"));
    c.CODREGIAO = q.texto(QStringLiteral("CODREGIAO"));
    c.LIMITE = q.moeda(QStringLiteral("LIMITE"));
    c.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    q.fechar();
    // The sum over a client with no open instalment is null; the coalesce turns it into 0, so
    // disponivel() gives the whole limit.
    db::Consulta u(conexao, QStringLiteral("select coalesce(sum(VALOR_ATUAL), 0) as TOTAL_CLIENTE from c000049 where CODCLIENTE = :codigo "
                                           "and SITUACAO = 1"));
    u.param(QStringLiteral("codigo"), codigo);
    if (u.proxima())
        c.utilizado = u.moeda(QStringLiteral("TOTAL_CLIENTE"));
    return c;
}

// An unknown code, an inactive person and one not flagged as a salesman all give nothing, so the
// caller cannot tell them apart.
std::optional<QString> nomeVendedor(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000008 where CODIGO = :codigo and SITUACAO = 1 "
                                           "and F_VENDEDOR = 1"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("NOME"));
}

// The state question and the limit question add up: a blocked client who also exceeds the limit
// yields two entries, level 4 first and then level 3. An empty result means that nothing has to be
// asked.
std::vector<Liberacao> liberacoesDoCliente(const ClienteCredito& cliente, Moeda valor, Moeda* disponivel) {
    std::vector<Liberacao> r;
    switch (cliente.SITUACAO) {
    case 3:
        r.push_back({QStringLiteral("Cliente com crédito Bloqueado!, Deseja continuar?"), 4});
        break;
    case 4:
        r.push_back({QStringLiteral("Cliente INATIVO!, Deseja continuar?"), 3});
        break;
    // Thrown before `disponivel` is written, so the caller's variable keeps its earlier value.
    case 5:
        throw Recusa(QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
    default:
        break;
    }
    const Moeda depois = cliente.disponivel() - valor;
    // Filled even for a client without a limit, where it goes negative: LIMITE 0 with 100.00 in
    // use and an entry of 50.00 gives -150.00.
    if (disponivel)
        *disponivel = depois;
    // LIMITE 0 means no limit. Reaching exactly zero already asks: with a limit of 1,000.00 and
    // 800.00 in use, an entry of 150.00 passes and one of 200.00 does not. The text shows the
    // credit before the entry, not `depois`.
    if (!cliente.LIMITE.ehZero() && depois <= Moeda())
        r.push_back({QStringLiteral("Este cliente possue um limite disponível de:\n ---> R$ ") +
                         core::textoMascara(cliente.disponivel(), QStringLiteral("###,###,##0.00")) +
                         QStringLiteral("  <--- \nÉ necessário autorização para prosseguir! \nDeseja continuar?"),
                     3});
    return r;
}

// Stops at the first refusal. `mensagem` may be null and is left untouched when the result is
// Nenhum.
CampoManual conferirManual(const LancamentoManual& l, QString* mensagem) {
    auto recusa = [&](CampoManual campo, const char* texto) {
        if (mensagem)
            *mensagem = QString::fromUtf8(texto);
        return campo;
    };
    const QString cliente = l.CODCLIENTE.trimmed();
    if (cliente.isEmpty() || cliente == QStringLiteral("000000"))
        return recusa(CampoManual::Cliente, "Favor informar o cliente!");
    if (!l.vencimento.isValid())
        return recusa(CampoManual::Vencimento, "Favor informar o vencimento!");
    // Rounded to cents before the test, so 0.004 is refused as zero too.
    if (l.valor.arredondar(2).ehZero())
        return recusa(CampoManual::Valor, "O valor está zerado!");
    return CampoManual::Nenhum;
}

namespace {

// `codigo` and `documento` land in two fields that differ only in case: n.documento takes the
// drawn code, n.DOCUMENTO the text typed by the user.
NovaParcela novaManual(const QString& codigo, const QString& cliente, const QString& regiao, const QString& venda,
                       const QString& tipo, const QDate& emissao, const QDate& vencimento, Moeda valor,
                       const QString& documento) {
    NovaParcela n;
    n.origem = OrigemParcela::Manual;
    n.documento = codigo;
    n.codvendaManual = venda;
    n.CODCLIENTE = cliente;
    n.CODREGIAO = regiao;
    n.TIPO = tipo;
    // A single entry may come without an issue date, since conferirManual does not ask for one; it
    // then stays a null QDateTime. The due date needs no such guard because both checks refuse an
    // invalid one.
    n.DATA_EMISSAO = emissao.isValid() ? QDateTime(emissao, QTime(0, 0)) : QDateTime();
    n.DATA_VENCIMENTO = QDateTime(vencimento, QTime(0, 0));
    n.VALOR = valor;
    n.DOCUMENTO = documento;
    return n;
}

}  // namespace

QString gravarManual(Conexoes c, const LancamentoManual& l) {
    QString mensagem;
    if (conferirManual(l, &mensagem) != CampoManual::Nenhum)
        throw Recusa(mensagem);
    // Drawn after the check, so a refused entry uses up no number.
    const QString codigo = core::codifica(c.econexao2, QStringLiteral("000049"));
    NovaParcela n = novaManual(codigo, l.CODCLIENTE, l.CODREGIAO, l.CODVENDA, l.TIPO, l.emissao, l.vencimento,
                               l.valor, l.DOCUMENTO);
    n.CODVENDEDOR = l.CODVENDEDOR;
    n.CODCAIXA = l.CODCAIXA;
    core::postar(c.Conexao, [&] { gravarParcelas(c.Conexao, {n}); });
    // montarParcela builds the final CODIGO from the same `n` that was written; the bare number
    // drawn above is not what the caller gets.
    return montarParcela(n).CODIGO;
}

// Each due date is counted from the issue date, not from the previous row, so a short month does
// not shift the later ones: 31/01/2024 gives 29/02, 31/03 and 30/04. A quantity of zero or less
// gives no rows.
std::vector<ParcelaGrupo> planoEmGrupo(const QDate& emissao, const QString& codvenda, Moeda total, int quantidade) {
    std::vector<ParcelaGrupo> r;
    if (quantidade <= 0)
        return r;
    const std::vector<Moeda> partes =
        total.ehZero() ? std::vector<Moeda>(size_t(quantidade)) : core::repartir(total, quantidade, 2);
    for (int i = 1; i <= quantidade; ++i)
        r.push_back({emissao.addMonths(i), codvenda + QLatin1Char('/') + QString::number(i), partes[size_t(i - 1)]});
    return r;
}

// Rounds each row before adding, so the total matches the cents shown: two rows of 10.004 make
// 20.00, not 20.01.
Moeda totalGrupo(const std::vector<ParcelaGrupo>& linhas) {
    Moeda t;
    for (const ParcelaGrupo& l : linhas)
        t += l.valor.arredondar(2);
    return t;
}

CampoGrupo conferirGrupo(const LancamentoGrupo& g, QString* mensagem) {
    auto recusa = [&](CampoGrupo campo, const char* texto) {
        if (mensagem)
            *mensagem = QString::fromUtf8(texto);
        return campo;
    };
    const QString cliente = g.CODCLIENTE.trimmed();
    if (cliente.isEmpty() || cliente == QStringLiteral("000000"))
        return recusa(CampoGrupo::Cliente, "Favor informar o cliente!");
    if (!g.emissao.isValid())
        return recusa(CampoGrupo::Emissao, "Favor informar a data de emissão!");
    const Moeda total = totalGrupo(g.linhas);
    // With no total typed the rows are compared with their own sum, so the difference is zero and
    // the test below passes.
    const Moeda referencia = g.valorTotal.ehZero() ? total : g.valorTotal.arredondar(2);
    const Moeda diferenca = total - referencia;
    // Five cents either way are still accepted: against 100.00, rows adding up to 99.95 pass and
    // 99.94 are refused.
    if (diferenca > Moeda::deCentavos(5) || diferenca < Moeda::deCentavos(-5))
        return recusa(CampoGrupo::Grade,
                      "O valor total das prestação não confere com o valor da Nota Fiscal! Favor verificar!");
    for (const ParcelaGrupo& l : g.linhas)
        if (!l.vencimento.isValid())
            return recusa(CampoGrupo::Grade, "Favor informar o vencimento!");
    return CampoGrupo::Nenhum;
}

QStringList gravarGrupo(Conexoes c, const LancamentoGrupo& g) {
    QString mensagem;
    if (conferirGrupo(g, &mensagem) != CampoGrupo::Nenhum)
        throw Recusa(mensagem);
    // One block with a code for each row, in row order: codigos[i] belongs to linhas[i].
    const QStringList codigos = core::codificaBloco(c.econexao2, QStringLiteral("000049"), int(g.linhas.size()));
    std::vector<NovaParcela> novas;
    QStringList escritos;
    for (size_t i = 0; i < g.linhas.size(); ++i) {
        const ParcelaGrupo& l = g.linhas[i];
        novas.push_back(novaManual(codigos[int(i)], g.CODCLIENTE, g.CODREGIAO, g.CODVENDA, g.TIPO, g.emissao,
                                   l.vencimento, l.valor, l.documento));
        escritos << montarParcela(novas.back()).CODIGO;
    }
    core::postar(c.Conexao, [&] { gravarParcelas(c.Conexao, novas); });
    return escritos;
}

}  // namespace financeiro
