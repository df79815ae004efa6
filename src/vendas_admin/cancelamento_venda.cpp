#include "vendas_admin/cancelamento_venda.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "financeiro/parcelas.h"
#include "financeiro/receber.h"

namespace vendas_admin {

namespace {

const QString kSelectVenda = QStringLiteral(
    "select CODIGO, DATA, CODCAIXA, CODCLIENTE, CLIENTE, NRVENDA, SITUACAO, NUMERO_CUPOM_FISCAL, CODNFSAIDA, "
    "MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, MEIO_CONVENIO, "
    "MEIO_FINANCEIRA, TOTAL, COD_FINANCEIRA_LANCTO from c000048 where CODIGO = :c");

struct MovimentoVendido {
    QString codigo, codproduto, codgrade, serial, lote;
    double qtde = 0;
    int movimento = 0;
    bool usaLote = false;
};

// The movements that need a look of their own: a batch product's, and a serial's where no grid row takes the
// quantity. Grid rows are given back by one statement (devolverGrades). The left join keeps the sale's movements
// the driving side (by their note's index): an inner join let the engine walk every product first.
std::vector<MovimentoVendido> movimentosAvulsos(db::Conexao& conexao, const VendaCancelavel& v) {
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select m.CODIGO, m.CODPRODUTO, m.QTDE, m.CODGRADE, m.SERIAL, m.LOTE_FABRICACAO, m.MOVIMENTO, p.USA_LOTE "
        "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
        "where m.CODNOTA = :n and coalesce(m.CODCLIENTE, '') = :c and coalesce(m.MOVIMENTO, 0) <> 9 and "
        "p.CODIGO is not null and (p.USA_LOTE = 1 or (m.MOVIMENTO in (2, 7) and trim(coalesce(m.CODGRADE, '')) = '' "
        "and trim(coalesce(m.SERIAL, '')) <> ''))"));
    q.param(QStringLiteral("n"), v.codigo).param(QStringLiteral("c"), v.codcliente);
    std::vector<MovimentoVendido> r;
    while (q.proxima()) {
        MovimentoVendido m;
        m.codigo = q.texto(QStringLiteral("CODIGO"));
        m.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
        m.qtde = q.real(QStringLiteral("QTDE"));
        m.codgrade = q.texto(QStringLiteral("CODGRADE")).trimmed();
        m.serial = q.texto(QStringLiteral("SERIAL")).trimmed();
        m.lote = q.texto(QStringLiteral("LOTE_FABRICACAO"));
        m.movimento = static_cast<int>(q.inteiro(QStringLiteral("MOVIMENTO")));
        m.usaLote = q.inteiro(QStringLiteral("USA_LOTE")) == 1;
        r.push_back(m);
    }
    q.fechar();
    return r;
}

// Grid stock of items sold (kind 2) back, of items taken back within the sale (kind 7) out again, for movements
// whose product still exists; a grid row that is gone takes nothing. One statement for the whole sale.
void devolverGrades(db::Conexao& conexao, const VendaCancelavel& v) {
    db::Consulta& g = conexao.preparada(QStringLiteral(
        "merge into c000021 g using (select trim(m.CODGRADE) as GRADE, "
        "sum(iif(m.MOVIMENTO = 2, m.QTDE, -m.QTDE)) as QTDE from c000032 m left join c000025 p on "
        "p.CODIGO = m.CODPRODUTO where m.CODNOTA = :n and coalesce(m.CODCLIENTE, '') = :c and m.MOVIMENTO in (2, 7) "
        "and p.CODIGO is not null and trim(coalesce(m.CODGRADE, '')) <> '' group by trim(m.CODGRADE)) s "
        "on g.CODIGO = s.GRADE "
        "when matched then update set g.ESTOQUE = coalesce(g.ESTOQUE, 0) + s.QTDE"));
    g.param(QStringLiteral("n"), v.codigo).param(QStringLiteral("c"), v.codcliente);
    g.executar();
}

void devolverEstoque(db::Conexao& conexao, const MovimentoVendido& m, const QString& codcliente) {
    if (m.usaLote) {
        // The exact quantity goes back: batch stock keeps its fractions. A batch row that is not there has nothing
        // to take it.
        db::Consulta& l = conexao.preparada(QStringLiteral(
            "update c000131 set ESTOQUE = coalesce(ESTOQUE, 0) + :q where CODIGO = (select first 1 CODIGO from "
            "c000131 where CODPRODUTO = :p and LOTE = :l)"));
        l.param(QStringLiteral("q"), m.qtde).param(QStringLiteral("p"), m.codproduto).param(QStringLiteral("l"), m.lote);
        l.executar();
    }
    if ((m.movimento != 2 && m.movimento != 7) || !m.codgrade.isEmpty() || m.serial.isEmpty())
        return;
    // only a serial sold to this sale's client is found
    db::Consulta& s = conexao.preparada(
        m.movimento == 2
            ? QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, CODCLIENTE = null, DATAVENDA = null, "
                             "CODVENDA = null, PRECOVENDA = null where CODIGO = (select first 1 CODIGO from c000022 "
                             "where SERIAL = :s and CODCLIENTE = :c)")
            : QStringLiteral("update c000022 set SITUACAO = 2 where CODIGO = (select first 1 CODIGO from c000022 "
                             "where SERIAL = :s and CODCLIENTE = :c)"));
    s.param(QStringLiteral("s"), m.serial).param(QStringLiteral("c"), codcliente);
    s.executar();
}

void apagarParcelas(db::Conexao& conexao, const VendaCancelavel& v) {
    struct Parcela {
        QString codigo, codcliente;
    };
    std::vector<Parcela> parcelas;
    {
        db::Consulta& q =
            conexao.preparada(QStringLiteral("select CODIGO, CODCLIENTE from c000049 where CODVENDA = :v and not ") +
                              QLatin1String(financeiro::kEntradaNotaAntiga));
        q.param(QStringLiteral("v"), v.codigo);
        while (q.proxima())
            parcelas.push_back({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODCLIENTE"))});
        q.fechar();
    }
    if (parcelas.empty())
        return;
    // Deleted first, so an instalment being received at another desk meets our lock instead of slipping by.
    // an output invoice of the same code stored its down payment under that code once: never the sale's to delete
    db::Consulta& d = conexao.preparada(QStringLiteral("delete from c000049 where CODVENDA = :v and not ") +
                                        QLatin1String(financeiro::kEntradaNotaAntiga));
    d.param(QStringLiteral("v"), v.codigo);
    d.executar();
    // A receipt would be left pointing at nothing, with its money in the cash book: refused. The sale's own down
    // payment is paid by the closing itself and carries no receipt of its own. One look for all of them.
    QStringList marcas;
    QVariantList valores;
    for (const Parcela& p : parcelas) {
        if (p.codigo.trimmed().endsWith(QLatin1String("/00")))
            continue;
        const int n = int(marcas.size());
        marcas << QStringLiteral("(CODCONTA = :c%1 and CODCLIENTE = :k%1)").arg(n);
        valores << financeiro::contaDoRecibo(p.codigo) << p.codcliente;
    }
    if (marcas.isEmpty())
        return;
    db::Consulta& r = conexao.preparada(QStringLiteral("select first 1 1 from c000050 where ") +
                                        marcas.join(QStringLiteral(" or ")));
    for (int i = 0; i < valores.size(); ++i)
        r.param(i, valores[i]);
    const bool recebida = r.proxima();
    r.fechar();
    if (recebida)
        throw Recusa(kParcelaRecebida, QStringLiteral("Atenção"));
}

QString textoDe(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace

QString VendaCancelavel::numeroNota() const {
    const QString cupom = numeroCupomFiscal.trimmed();
    return cupom.isEmpty() ? codnfsaida.trimmed() : cupom;
}

std::optional<VendaCancelavel> lerVenda(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, kSelectVenda);
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    VendaCancelavel v;
    v.codigo = q.texto(QStringLiteral("CODIGO"));
    v.data = q.dataHora(QStringLiteral("DATA"));
    v.codcaixa = q.texto(QStringLiteral("CODCAIXA"));
    v.codcliente = q.texto(QStringLiteral("CODCLIENTE"));
    v.cliente = q.texto(QStringLiteral("CLIENTE"));
    v.nrvenda = q.texto(QStringLiteral("NRVENDA"));
    v.situacao = q.ehNulo(QStringLiteral("SITUACAO")) ? 1 : static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    v.numeroCupomFiscal = q.texto(QStringLiteral("NUMERO_CUPOM_FISCAL"));
    v.codnfsaida = q.texto(QStringLiteral("CODNFSAIDA"));
    v.dinheiro = q.moeda(QStringLiteral("MEIO_DINHEIRO"));
    v.chequeav = q.moeda(QStringLiteral("MEIO_CHEQUEAV"));
    v.chequeap = q.moeda(QStringLiteral("MEIO_CHEQUEAP"));
    v.cartaocred = q.moeda(QStringLiteral("MEIO_CARTAOCRED"));
    v.cartaodeb = q.moeda(QStringLiteral("MEIO_CARTAODEB"));
    v.crediario = q.moeda(QStringLiteral("MEIO_CREDIARIO"));
    v.convenio = q.moeda(QStringLiteral("MEIO_CONVENIO"));
    v.financeira = q.moeda(QStringLiteral("MEIO_FINANCEIRA"));
    v.total = q.moeda(QStringLiteral("TOTAL"));
    v.codFinanceiraLancto = q.texto(QStringLiteral("COD_FINANCEIRA_LANCTO")).trimmed();
    return v;
}

std::vector<caixa::Lancamento> estornosNoCaixa(db::Conexao& conexao, const VendaCancelavel& v, const caixa::Caixa& cx) {
    const QString av = caixa::contaConfigurada(conexao, caixa::ContaConfig::VendaAvista);
    const QString ap = caixa::contaConfigurada(conexao, caixa::ContaConfig::VendaAprazo);
    const QString historico = QStringLiteral("CANCELAMENTO Venda No. ") + v.codigo + QStringLiteral(" - ") + v.cliente;
    const struct {
        Moeda valor;
        int movimento;
        const QString& conta;
    } meios[] = {{v.dinheiro, 3, av},   {v.chequeav, 5, av},   {v.chequeap, 6, ap},
                 {v.cartaocred, 7, ap}, {v.cartaodeb, 8, ap}, {v.crediario, 4, ap},
                 // the convênio and finance-company entries go too: their receivables and
                 // the finance credit are deleted below, so the book must not keep the sale's result
                 {v.convenio, 40, ap},  {v.financeira, 42, ap}};
    std::vector<caixa::Lancamento> r;
    for (const auto& m : meios) {
        if (m.valor.ehZero())
            continue;
        // only the money leaves the drawer (SAIDA); the other means carry the signed value alone
        caixa::Lancamento l = caixa::lancamentoNoCaixa(cx, m.movimento, Moeda(), m.movimento == 3 ? m.valor : Moeda(),
                                                       -m.valor, m.conta, historico);
        l.codcaixa = v.codcaixa;
        r.push_back(l);
    }
    return r;
}

void postarCancelamento(db::Conexao& conexao, const VendaCancelavel& v, const std::vector<caixa::Lancamento>& lancamentos) {
    core::postar(conexao, [&] {
        // First, and only while the sale is active: two workstations cancelling one sale give one set of reversals.
        db::Consulta& s = conexao.preparada(
            QStringLiteral("update c000048 set SITUACAO = 2 where CODIGO = :c and coalesce(SITUACAO, 1) <> 2"));
        s.param(QStringLiteral("c"), v.codigo);
        if (s.executar() == 0)
            throw Recusa(kVendaJaCancelada, QStringLiteral("Erro"));

        if (!lancamentos.empty())
            caixa::inserirLancamentos(conexao, lancamentos);
        apagarParcelas(conexao, v);

        for (const MovimentoVendido& m : movimentosAvulsos(conexao, v))
            devolverEstoque(conexao, m, v.codcliente);
        devolverGrades(conexao, v);
        db::Consulta& d = conexao.preparada(QStringLiteral(
            "delete from c000032 where CODNOTA = :n and coalesce(CODCLIENTE, '') = :c and coalesce(MOVIMENTO, 0) <> 9"));
        d.param(QStringLiteral("n"), v.codigo).param(QStringLiteral("c"), v.codcliente);
        d.executar();

        if (!v.codFinanceiraLancto.isEmpty()) {
            db::Consulta& f = conexao.preparada(QStringLiteral("delete from c000123 where CODIGO = :c"));
            f.param(QStringLiteral("c"), v.codFinanceiraLancto);
            f.executar();
        }
        db::Consulta& c = conexao.preparada(QStringLiteral("delete from c000124 where COD_VENDA = :v"));
        c.param(QStringLiteral("v"), v.codigo);
        c.executar();
    });
}

std::optional<Moeda> cancelarVenda(const AmbienteCancelamento& a, const QString& codigo, bool pelaNota) {
    core::Dialogos& d = core::dialogos();
    try {
        auto v = lerVenda(a.conexao, codigo);
        a.conexao.desfazer();
        if (!v) {
            d.erro(QStringLiteral("Atenção"), QStringLiteral("Venda não encontrada!"));
            return std::nullopt;
        }
        if (v->situacao == 2) {
            d.erro(QStringLiteral("Erro"), kVendaJaCancelada);
            return std::nullopt;
        }
        if (!pelaNota) {
            if (!a.autentica || !a.autentica(QStringLiteral("Cancelar Venda"), a.nivelAutorizacao)) {
                d.erro(QStringLiteral("Aviso"), kAcessoNaoAutorizado);
                return std::nullopt;
            }
            const QString numero = v->numeroNota();
            if (!numero.isEmpty()) {
                if (!d.pergunta(QStringLiteral("Aviso"),
                                QStringLiteral("Esta venda possui Nota fiscal!\nDeseja abrir a tela de Notas Fiscais "
                                               "para seu cancelamento?"),
                                true, core::IconePergunta::Aviso))
                    return std::nullopt;
                if (!a.cancelarNota || !a.cancelarNota(numero))
                    return std::nullopt;
                // the invoice list ran a posting of its own meanwhile
                v = lerVenda(a.conexao, codigo);
                a.conexao.desfazer();
                if (!v || v->situacao == 2) {
                    d.erro(QStringLiteral("Erro"), kVendaJaCancelada);
                    return std::nullopt;
                }
            }
        }

        core::logUC(a.conn, a.idUC, QStringLiteral("Cancelou Venda Nr: ") + v->nrvenda, 3);

        const std::optional<caixa::Caixa> cx = caixa::lerCaixa(a.conexao, v->codcaixa);
        a.conexao.desfazer();
        if (!cx) {
            d.erro(QStringLiteral("Atenção"),
                   QStringLiteral("O caixa que efetuou esta venda não está cadastrado! Impossível efetuar o "
                                  "cancelamento!"));
            return std::nullopt;
        }
        if (v->data.date() != cx->data) {
            if (!d.pergunta(QStringLiteral("Atenção"), QStringLiteral("Esta venda não foi feita nesta data! Deseja continuar?"),
                            false, core::IconePergunta::Aviso))
                return std::nullopt;
        } else if (cx->situacao != caixa::Aberto) {
            d.erro(QStringLiteral("Atenção"), kCaixaFechado);
            return std::nullopt;
        }

        std::vector<caixa::Lancamento> lancamentos = estornosNoCaixa(a.conexao, *v, *cx);
        a.conexao.desfazer();
        const QStringList codigos = core::codificaBloco(a.econexao2, QStringLiteral("000044"), int(lancamentos.size()));
        for (size_t i = 0; i < lancamentos.size(); ++i)
            lancamentos[i].codigo = codigos[int(i)];
        postarCancelamento(a.conexao, *v, lancamentos);

        // committed on its own connection: only a cancellation that stands leaves its audit row
        try {
            core::log(a.econexao2, a.codusuario, QStringLiteral("VENDA"), v->codigo, QStringLiteral("EXCLUIU"), v->cliente);
        } catch (const std::exception& e) {
            d.erro(QStringLiteral("Erro"), QStringLiteral("A venda foi cancelada, mas o registro de auditoria não foi "
                                                          "gravado:\n") + textoDe(e));
        }
        return v->total;
    } catch (const Recusa& r) {
        a.conexao.desfazer();
        d.erro(r.titulo(), r.texto());
    } catch (const caixa::Recusa& r) {
        a.conexao.desfazer();
        d.erro(QStringLiteral("Atenção"), r.texto());
    } catch (const std::exception& e) {
        a.conexao.desfazer();
        d.erro(QStringLiteral("Erro"), textoDe(e));
    }
    return std::nullopt;
}

}  // namespace vendas_admin
