// The sales statistics, the consumer invoices list and the card conciliation.
#include "vendas_admin/relatorios_venda_estatistica.h"

#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace vendas_admin {

using core::Moeda;

namespace {

// The sale's column of each means, in the order of formasPagamentoVenda() after "TODAS".
const char* const kColunasMeio[] = {"MEIO_DINHEIRO",   "MEIO_CHEQUEAV",  "MEIO_CHEQUEAP",  "MEIO_CARTAOCRED",
                                    "MEIO_CARTAODEB",  "MEIO_CREDIARIO", "MEIO_CONVENIO",  "MEIO_FINANCEIRA"};

// Both spellings of "all" count as no choice, and so does empty text. The comparison is exact, so
// any other text is taken as a picked entry.
bool escolhido(const QString& entrada) {
    return !entrada.isEmpty() && entrada != QStringLiteral("TODOS") && entrada != QStringLiteral("TODAS");
}

// The conditions on the sales (`v`) of the period, each value a parameter.
struct CondicoesVenda {
    // The text starts with the period, so a `where` is already there and every later condition can
    // simply append " and ...". Each method that adds a placeholder to `sql` also adds its value
    // to `valores`, and the two must stay in step.
    QString sql = QStringLiteral(" where v.DATA >= :datai and v.DATA < :dataf");
    std::vector<std::pair<QString, QVariant>> valores;

    explicit CondicoesVenda(const PedidoRelatorioVenda& p) {
        // the period's days whole: a sale stamped late on the last day is in it
        valores.emplace_back(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
        // The upper bound is midnight after the last day, compared with `<`. With `fim` on 31
        // January it is 1 February 00:00, so a sale stamped 31 January 23:59 is in and one stamped
        // at that midnight is out.
        valores.emplace_back(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
    }
    // Only the column and the placeholder name are pasted into the text, and callers pass literals
    // for both; the user's entry travels as a parameter. "000123 NAME" binds "000123", and the
    // trim drops the blanks left over when the code is shorter than six characters.
    void codigo(const char* coluna, const char* nome, const QString& entrada) {
        if (!escolhido(entrada))
            return;
        sql += QStringLiteral(" and v.%1 = :%2").arg(QLatin1String(coluna), QLatin1String(nome));
        valores.emplace_back(QLatin1String(nome), entrada.left(6).trimmed());
    }
    // a sale whose situation was never written is active
    void situacao(const QString& item) {
        if (item == QStringLiteral("ATIVAS"))
            sql += QStringLiteral(" and coalesce(v.SITUACAO, 1) = 1");
        else if (item == QStringLiteral("CANCELADAS"))
            sql += QStringLiteral(" and v.SITUACAO = 2");
    }
    // The desk number is compared as text padded with zeros to six places: 7 binds "000007". Zero
    // means every desk and adds nothing.
    void caixa(int numero) {
        if (numero == 0)
            return;
        sql += QStringLiteral(" and v.CODCAIXA = :caixa");
        valores.emplace_back(QStringLiteral("caixa"), QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')));
    }
    // The position in formasPagamentoVenda() picks the column, so that list and `kColunasMeio`
    // must keep the same order. "TODAS" at 0 gives -1 and an unknown text gives -2, and neither
    // sets a condition; "DINHEIRO" at 1 gives 0, MEIO_DINHEIRO. A sale split over two means
    // matches under either one.
    void forma(const QString& item) {
        const qsizetype i = formasPagamentoVenda().indexOf(item) - 1;
        if (i >= 0 && i < qsizetype(std::size(kColunasMeio)))
            sql += QStringLiteral(" and coalesce(v.%1, 0) <> 0").arg(QLatin1String(kColunasMeio[i]));
    }
    // Call this once all conditions are in and before the first row is fetched: the query must
    // have been built from the finished `sql`, since every value held here is bound by name to a
    // placeholder in it.
    void aplicar(db::Consulta& q) const {
        for (const auto& [nome, valor] : valores)
            q.param(nome, valor);
    }
};

// "hh:mm:ss" (or "h:mm") gives its hour; text without one gives none.
std::optional<int> horaDe(const QString& hora) {
    // "14:35:10" gives 14 and "9:05" gives 9. Empty text fails the number conversion and "24:00"
    // fails the range check, so both give no hour.
    bool ok = false;
    const int h = hora.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
    if (!ok || h < 0 || h > 23)
        return std::nullopt;
    return h;
}

// A count in a value column of the work row.
Moeda unidades(int n) { return Moeda::deCentavos(100) * n; }

// `coluna` is the number in the field's name, counted from 1, while the array counts from 0:
// column 30 writes index 29. It must be at least 1, as 0 would wrap to a huge index.
void valor(core::LinhaRelatorio& l, int coluna, Moeda v) { l.VALOR[size_t(coluna - 1)] = v; }

}  // namespace

EstatisticaVendas estatisticaVendas(db::Conexao& Conexao, const PedidoRelatorioVenda& p) {
    CondicoesVenda c(p);
    c.situacao(p.situacao);
    c.codigo("CODCLIENTE", "cliente", p.cliente);
    c.codigo("CODVENDEDOR", "vendedor", p.vendedor);
    c.caixa(p.caixa);
    c.forma(p.formaPagamento);
    // the sum in exact decimals: a double sum of many sales drifts off the cents
    db::Consulta q(Conexao, QStringLiteral("select count(*) as QUANTIDADE, sum(cast(v.TOTAL as numeric(18, 4))) as "
                                           "SOMA, max(v.TOTAL) as MAIOR, min(v.TOTAL) as MENOR from c000048 v") +
                                c.sql);
    c.aplicar(q);
    EstatisticaVendas e;
    // An aggregate without `group by` returns one row even when no sale matches, with a count of
    // 0, so an empty period is handled by the count check below and not by this early return.
    if (!q.proxima())
        return e;
    e.quantidade = int(q.inteiro(QStringLiteral("QUANTIDADE")));
    e.total = q.moeda(QStringLiteral("SOMA"));
    e.maior = q.moeda(QStringLiteral("MAIOR"));
    e.menor = q.moeda(QStringLiteral("MENOR"));
    // no sale in the period: an average of zero, not a division by zero
    if (e.quantidade > 0)
        e.media = e.total / e.quantidade;
    return e;
}

// The database groups by the raw HORA text, so one hour can arrive as many rows; the map folds
// them together. "14:05:10" and "14:40:00" both add to key 14. The averages wait until every row
// has been added.
std::vector<VendasDaHora> vendasPorHora(db::Conexao& Conexao, const PedidoRelatorioVenda& p) {
    CondicoesVenda c(p);
    c.codigo("CODCLIENTE", "cliente", p.cliente);
    db::Consulta q(Conexao, QStringLiteral("select v.HORA, count(*) as QUANTIDADE, sum(cast(v.TOTAL as numeric(18, 4))) "
                                           "as SOMA from c000048 v") +
                                c.sql + QStringLiteral(" group by v.HORA"));
    c.aplicar(q);
    // -1 holds the sales without a readable hour, which go last
    std::map<int, VendasDaHora, std::greater<int>> horas;
    while (q.proxima()) {
        const std::optional<int> h = horaDe(q.texto(QStringLiteral("HORA")));
        // The entry is created on first use. Keys sort in descending order, so the -1 of
        // unreadable hours lands after hour 0, and its `hora` stays empty.
        VendasDaHora& v = horas[h.value_or(-1)];
        v.hora = h;
        v.total += q.moeda(QStringLiteral("SOMA"));
        v.quantidade += int(q.inteiro(QStringLiteral("QUANTIDADE")));
    }
    std::vector<VendasDaHora> r;
    for (auto& par : horas) {
        VendasDaHora& v = par.second;
        if (v.quantidade > 0)
            v.media = v.total / v.quantidade;
        // The count is turned into a decimal amount before dividing, which keeps the fraction: 90
        // sales become 90.00 / 60 = 1.50, where integer division would give 1.
        v.porMinuto = unidades(v.quantidade) / 60;
        r.push_back(v);
    }
    return r;
}

// There is at least one row, the header row, even when no hour has sales. Hours 18, 14 and
// unreadable give three rows: 18 shares the header row, 14 gets the second, and the third leaves
// VALOR25 unset.
std::vector<core::LinhaRelatorio> linhasEstatistica(db::Conexao& Conexao, const PedidoRelatorioVenda& p) {
    std::vector<core::LinhaRelatorio> linhas{linhaRelatorioVenda(p)};
    if (p.relatorio == kEstatisticaHora) {
        const std::vector<VendasDaHora> horas = vendasPorHora(Conexao, p);
        for (size_t i = 0; i < horas.size(); ++i) {
            if (i > 0)
                linhas.emplace_back();
            // This reference holds only until the next `emplace_back`, which may move the rows, so
            // it is taken anew on each pass.
            core::LinhaRelatorio& l = linhas.back();
            const VendasDaHora& h = horas[i];
            if (h.hora)
                valor(l, 25, unidades(*h.hora));
            valor(l, 26, h.total);
            valor(l, 27, unidades(h.quantidade));
            valor(l, 28, h.media);
            valor(l, 29, h.porMinuto);
        }
    }
    const EstatisticaVendas e = estatisticaVendas(Conexao, p);
    // Taken only after the loop has finished growing the vector; a reference to the first row held
    // from before could dangle.
    core::LinhaRelatorio& primeira = linhas.front();
    valor(primeira, 30, e.total);
    valor(primeira, 31, unidades(e.quantidade));
    valor(primeira, 32, e.media);
    valor(primeira, 33, e.maior);
    valor(primeira, 34, e.menor);
    return linhas;
}

platform::Dataset relatorioEstatistica(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioVenda& p) {
    const std::vector<core::LinhaRelatorio> linhas = linhasEstatistica(Conexao, p);
    core::gravarLinhasRelatorio(ConexaoLocal, linhas);
    // handed on from memory: another run on the same report database cannot change what prints
    return core::datasetRelatorio(linhas);
}

// Of the request only the period is used. The `coalesce` keeps invoices whose SITUACAO is null: a
// bare `<> 2` is not true for null and would drop them.
platform::Dataset relacaoNfce(db::Conexao& Conexao, const PedidoRelatorioVenda& p) {
    db::Consulta q(Conexao,
                   QStringLiteral("select n.NUMERO, n.SERIE, n.DATA, n.TOTAL, n.TROCO, n.CHAVE, n.PROTOCOLO, n.CODVENDA, "
                                  "n.SITUACAO from NFCE n where n.DATA >= :datai and n.DATA < :dataf and "
                                  "coalesce(n.SITUACAO, 0) <> 2 order by n.DATA, n.NUMERO"));
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
    return core::datasetDeConsulta(QStringLiteral("fsnfce"), q);
}

// The rows are built by hand because the remaining instalments and amounts are computed here, not
// read. Each payment row that joins a sale gives one row.
platform::Dataset conciliacaoCartao(db::Conexao& Conexao, bool apenasPendentes, const QDate& hoje) {
    using platform::TipoCampo;
    platform::Dataset d;
    d.nome = QStringLiteral("fsconciliacao_cartao");
    d.definir({{QStringLiteral("CODIGO"), TipoCampo::Texto, 10},
               {QStringLiteral("DATA"), TipoCampo::DataHora, 0},
               {QStringLiteral("HORA"), TipoCampo::Texto, 20},
               {QStringLiteral("TOTAL"), TipoCampo::Numero, 0},
               {QStringLiteral("NUMERO_CUPOM_FISCAL"), TipoCampo::Texto, 10},
               {QStringLiteral("CODFORMA"), TipoCampo::Texto, 6},
               {QStringLiteral("FORMAPGTO"), TipoCampo::Texto, 25},
               {QStringLiteral("PARCELAS"), TipoCampo::Inteiro, 0},
               {QStringLiteral("PARCELAS_RESTANTES"), TipoCampo::Inteiro, 0},
               {QStringLiteral("TOTAL_PARCELA"), TipoCampo::Numero, 0},
               {QStringLiteral("TOTAL_RESTANTE"), TipoCampo::Numero, 0}});
    // The condition `f.PARCELAS > 0` also protects the division by `parcelas` below, so it must
    // stay. Sales without a payment row or a known form drop out through the inner joins.
    db::Consulta q(Conexao, QStringLiteral("select v.CODIGO, v.DATA, v.HORA, v.TOTAL, v.NUMERO_CUPOM_FISCAL, f.CODFORMA, "
                                           "f.PARCELAS, fp.FORMAPGTO from c000048 v "
                                           "join C000133 f on f.CODNOTA = v.NUMERO_CUPOM_FISCAL "
                                           "join c000014 fp on fp.CODIGO = f.CODFORMA "
                                           "where coalesce(v.SITUACAO, 1) = 1 and f.PARCELAS > 0 "
                                           "order by v.DATA, v.CODIGO, f.CODFORMA"));
    while (q.proxima()) {
        const QDateTime data = q.dataHora(QStringLiteral("DATA"));
        const int parcelas = int(q.inteiro(QStringLiteral("PARCELAS")));
        // Instalments are taken as monthly, the last one `parcelas` months after the sale.
        // `addMonths` falls back to the month's last day when needed: 31 January plus one month is
        // 28 or 29 February.
        const QDate ultima = data.date().addMonths(parcelas);
        if (apenasPendentes && ultima < hoje)
            continue;
        // the month boundaries from today to the last instalment's month; a sale
        // whose instalments are all behind owes nothing, not a negative amount
        const int restantes =
            std::max(0, (ultima.year() - hoje.year()) * 12 + ultima.month() - hoje.month());
        const Moeda total = q.moeda(QStringLiteral("TOTAL"));
        // A sale of 300.00 on 10 January in 3 instalments ends on 10 April. Seen on 20 March,
        // `restantes` is 4 - 3 = 1, the instalment is 100.00 and 100.00 remains.
        const Moeda parcela = total / parcelas;
        const int r = d.novaLinha();
        d.gravar(r, QStringLiteral("CODIGO"), q.texto(QStringLiteral("CODIGO")));
        d.gravar(r, QStringLiteral("DATA"), data);
        d.gravar(r, QStringLiteral("HORA"), q.texto(QStringLiteral("HORA")));
        d.gravar(r, QStringLiteral("TOTAL"), total.toDouble());
        d.gravar(r, QStringLiteral("NUMERO_CUPOM_FISCAL"), q.texto(QStringLiteral("NUMERO_CUPOM_FISCAL")));
        d.gravar(r, QStringLiteral("CODFORMA"), q.texto(QStringLiteral("CODFORMA")));
        d.gravar(r, QStringLiteral("FORMAPGTO"), q.texto(QStringLiteral("FORMAPGTO")));
        d.gravar(r, QStringLiteral("PARCELAS"), parcelas);
        d.gravar(r, QStringLiteral("PARCELAS_RESTANTES"), restantes);
        d.gravar(r, QStringLiteral("TOTAL_PARCELA"), parcela.toDouble());
        // The product is taken in `Moeda` and converted to double only for the dataset, so the
        // arithmetic itself never runs on doubles.
        d.gravar(r, QStringLiteral("TOTAL_RESTANTE"), (parcela * restantes).toDouble());
    }
    return d;
}

}  // namespace vendas_admin
