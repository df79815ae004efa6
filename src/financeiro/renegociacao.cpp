/*
 * Swaps a client's open instalments for a new series. planoRenegociacao builds the rows that the
 * user may then edit, conferirRenegociacao refuses a request that does not hold together, and
 * renegociar does the writing. The check runs before a code is drawn, and the new instalments are
 * prepared in memory before core::postar begins. Inside the posting the old rows are locked,
 * compared and deleted first, and the new series is written and adjusted last.
 */
#include "financeiro/renegociacao.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "financeiro/receber.h"

#include <QSet>
#include <cmath>

namespace financeiro {

using core::Moeda;

std::vector<LinhaPlano> planoRenegociacao(Moeda liquido, int quantidade, double intervaloDias, const QDate& emissao) {
    if (liquido.ehZero())
        throw Recusa(QStringLiteral("O valor líquido está zerado!"));
    if (!emissao.isValid())
        throw Recusa(QStringLiteral("Data de emissão não informada!"));
    std::vector<LinhaPlano> linhas;
    // A quantity of zero or less gives an empty plan instead of a refusal; conferirRenegociacao
    // turns that away later.
    if (quantidade <= 0)
        return linhas;
    const int dias = int(std::trunc(intervaloDias));
    // With 100.00 over 3 rows the parts are 33.33, 33.33 and 33.34.
    const std::vector<Moeda> partes = core::repartir(liquido, quantidade, 2);
    for (int n = 1; n <= quantidade; ++n) {
        LinhaPlano l;
        l.PRESTACAO = n;
        // Every due date counts from the issue date, not from the row before. Issued on 10 January
        // with an interval of 30.9, the step is 30 days and row 1 falls on 9 February. The qint64
        // keeps the product out of int range limits.
        l.VENCIMENTO = QDateTime(emissao.addDays(qint64(n) * dias), QTime(0, 0));
        l.VALOR = partes[size_t(n - 1)];
        // The number is padded to two digits, so row 7 gives "RENEGO/07" and row 100 gives
        // "RENEGO/100".
        l.DOCUMENTO = QStringLiteral("RENEGO/") + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        l.TIPO = QStringLiteral("CARTEIRA");
        linhas.push_back(l);
    }
    return linhas;
}

void conferirRenegociacao(const Renegociacao& r) {
    if (r.marcadas.empty())
        throw Recusa(QStringLiteral("Nenhuma parcela foi selecionada!"));
    for (const ParcelaDaLista& p : r.marcadas)
        if (p.SITUACAO != 1)
            throw Recusa(QStringLiteral("A parcela %1 não está em aberto! Somente parcelas em aberto podem ser "
                                        "renegociadas.").arg(p.CODIGO));
    for (const ParcelaDaLista& p : r.marcadas)
        if (p.CODCLIENTE != r.codcliente)
            throw Recusa(QStringLiteral("As parcelas selecionadas são de clientes diferentes! "
                                        "Renegocie as parcelas de um cliente por vez."));
    if (r.plano.empty())
        throw Recusa(QStringLiteral("Nenhuma parcela foi gerada! Clique em \"Gerar Parcelas...\"."));
    // Both sides are rounded to cents before they are compared, so the match must be exact. Three
    // edited rows of 33.33 add up to 99.99 and are refused against a net amount of 100.00.
    Moeda soma;
    for (const LinhaPlano& l : r.plano)
        soma += l.VALOR.arredondar(2);
    if (soma != r.liquido.arredondar(2))
        throw Recusa(QStringLiteral("A soma das parcelas (R$ %1) não confere com o total líquido (R$ %2)!")
                         .arg(soma.texto(2, u','), r.liquido.arredondar(2).texto(2, u',')));
}

QString renegociar(Conexoes c, const Renegociacao& r) {
    conferirRenegociacao(r);
    // Drawn through econexao2, while the posting below runs on c.Conexao.
    const QString novo = core::codifica(c.econexao2, QStringLiteral("000048"));

    std::vector<NovaParcela> novas;
    for (const LinhaPlano& l : r.plano) {
        NovaParcela n;
        n.origem = OrigemParcela::Renegociacao;
        n.documento = novo;
        n.numero = l.PRESTACAO;
        n.CODCLIENTE = r.codcliente;
        n.CODVENDEDOR = r.codvendedor;
        n.CODCAIXA = QStringLiteral("000099");
        n.DATA_EMISSAO = QDateTime(r.emissao, QTime(0, 0));
        n.DATA_VENCIMENTO = l.VENCIMENTO;
        n.VALOR = l.VALOR;
        n.CODCEDENTE = r.codcedente;
        novas.push_back(n);
    }

    core::postar(c.Conexao, [&] {
        gravarPlano(c.Conexao, r.terminal, r.plano);
        // Sales whose movements were already moved. Two ticked instalments of one sale need a
        // single update, since the first one leaves no matching movement under the old code.
        QSet<QString> vendas;
        for (const ParcelaDaLista& p : r.marcadas) {
            // The lock keeps other connections from changing the row between this comparison and
            // the delete. A vanished row, another status or another current amount means the list
            // is out of date, and the exception leaves the posting.
            db::Consulta t(c.Conexao, QStringLiteral("select SITUACAO, VALOR_ATUAL from c000049 "
                                                     "where CODIGO = :codigo with lock"));
            t.param(QStringLiteral("codigo"), p.CODIGO);
            if (!t.proxima() || int(t.inteiro(QStringLiteral("SITUACAO"))) != p.SITUACAO ||
                t.moeda(QStringLiteral("VALOR_ATUAL")) != p.VALOR_ATUAL)
                throw Recusa(kParcelaAlterada);
            t.fechar();
            if (!p.CODVENDA.isEmpty() && !vendas.contains(p.CODVENDA)) {
                vendas.insert(p.CODVENDA);
                db::Consulta m(c.Conexao, QStringLiteral("update c000032 set CODNOTA = :novo where CODNOTA = :venda "
                                                         "and MOVIMENTO in (2, 7) and CODCLIENTE = :cliente"));
                m.param(QStringLiteral("novo"), novo)
                    .param(QStringLiteral("venda"), p.CODVENDA)
                    .param(QStringLiteral("cliente"), p.CODCLIENTE);
                m.executar();
            }
            db::Consulta d(c.Conexao, QStringLiteral("delete from c000049 where CODIGO = :codigo"));
            d.param(QStringLiteral("codigo"), p.CODIGO);
            d.executar();
        }
        gravarParcelas(c.Conexao, novas);
        // the grid lets the user change a row's type and document
        for (size_t i = 0; i < r.plano.size(); ++i) {
            // Built again from the same NovaParcela to learn the row's CODIGO, type and document.
            // novas and r.plano share their index because novas was filled from the plan in order.
            const LinhaParcela escrita = montarParcela(novas[i]);
            const LinhaPlano& l = r.plano[i];
            const QString tipo = r.tipoBoleto.isEmpty() ? l.TIPO : r.tipoBoleto;
            if (tipo == escrita.TIPO && l.DOCUMENTO == escrita.DOCUMENTO)
                continue;
            db::Consulta u(c.Conexao, QStringLiteral("update c000049 set TIPO = :tipo, DOCUMENTO = :documento "
                                                     "where CODIGO = :codigo"));
            u.param(QStringLiteral("tipo"), tipo)
                .param(QStringLiteral("documento"), l.DOCUMENTO)
                .param(QStringLiteral("codigo"), escrita.CODIGO);
            u.executar();
        }
    });
    return novo;
}

}  // namespace financeiro
