// The output-invoice list's reading and the NF-e states' legend and buttons.
#include "fiscal/relacao_nota.h"

#include "core/codigos.h"
#include "db/conexao.h"

#include <algorithm>

namespace fiscal {

namespace {

// The aliases are a contract with the query appended to it: `n` is the invoice, `c` the client and
// `f` the store. The trailing space keeps the following "from" apart from the last column.
const QString kColunas = QStringLiteral(
    "select n.CODIGO, n.NUMERO, n.MOVIMENTO, n.DATA, n.CODCLIENTE, c.NOME, n.MODELO_NF, n.SERIE_NF, n.CFOP, "
    "n.TOTAL_NOTA, n.DESCONTO, n.DESCONTO_ITEM, n.BASE_CALCULO, n.VALOR_ICMS, n.SITUACAO, n.NFE_SITUACAO, "
    "n.CODFILIAL, f.FILIAL ");

// Decides whether the filter searches by number or by period. Blank text and exactly "000000" mean
// no number was given; a shorter "0" still counts as one.
bool temNumero(const QString& numero) {
    const QString n = numero.trimmed();
    return !n.isEmpty() && n != QStringLiteral("000000");
}

}  // namespace

// A state outside the enumeration gives an empty legend rather than an error.
QString legendaSituacaoNFe(int situacao) {
    switch (situacao) {
    case AguardandoValidacao: return QStringLiteral("Aguardando validação");
    case Validada: return QStringLiteral("Validada");
    case Enviada: return QStringLiteral("Enviada. Aguardando retorno.");
    case Aceita: return QStringLiteral("Aceita");
    case Rejeitada: return QStringLiteral("Rejeitada");
    case CanceladaNFe: return QStringLiteral("Cancelada");
    default: return {};
    }
}

std::pair<QDate, QDate> periodoInicialNotas(const QDate& hoje) {
    // addMonths shortens the day when the previous month lacks it and steps back over the year.
    // From 31 March 2024 it reaches 29 February, giving 1 February to 31 March; from 15 January
    // 2025 the period is 1 December 2024 to 31 January 2025.
    const QDate anterior = hoje.addMonths(-1);
    return {QDate(anterior.year(), anterior.month(), 1), QDate(hoje.year(), hoje.month(), hoje.daysInMonth())};
}

namespace {

// The filter's conditions on the invoice `n`, each value a parameter.
struct CondicaoNotas {
    // Complete clause with its leading " where ", to be appended straight after `c000061 n`. It is
    // never empty, as the client condition is always in it.
    QString onde;
    QString cliente;
    bool numero = false;

    // A number in the filter replaces the period, so an invoice is found whatever its date, while
    // the client condition still applies alongside either. `cliente` and `numero` are settled here
    // once, and parametros() branches on them again so that the parameters bound are those present
    // in the text.
    explicit CondicaoNotas(const FiltroNotaSaida& f) : cliente(f.cliente.left(6).trimmed()), numero(temNumero(f.numero)) {
        // an invoice whose client row is missing is not listed
        QStringList c{QStringLiteral("exists (select 1 from c000007 c where c.CODIGO = n.CODCLIENTE)")};
        if (!cliente.isEmpty())
            c << QStringLiteral("n.CODCLIENTE = :CLIENTE");
        if (numero)
            c << QStringLiteral("n.NUMERO = :NUMERO");
        else  // both ends included, whatever time of day a row carries
            c << QStringLiteral("n.DATA >= :DE and n.DATA < dateadd(1 day to cast(:ATE as date))");
        onde = QStringLiteral(" where ") + c.join(QStringLiteral(" and "));
    }
    // `f` must be the filter the object was built from: the number and the dates are read from it
    // again, while the client comes from the stored, cut text.
    void parametros(db::Consulta& q, const FiltroNotaSaida& f) const {
        if (!cliente.isEmpty())
            q.param(QStringLiteral("CLIENTE"), cliente);
        if (numero) {
            q.param(QStringLiteral("NUMERO"), f.numero.trimmed());
        } else {
            q.param(QStringLiteral("DE"), f.de);
            // The end date is bound as chosen and the SQL adds the day: with 31 January, rows
            // before 1 February at 00:00 are listed, including one from 31 January at 18:30.
            q.param(QStringLiteral("ATE"), f.ate);
        }
    }
};

}  // namespace

// Returns one page of the list, `inicio` being the count of rows to skip. CODIGO breaks ties
// between invoices of equal number, so consecutive pages over unchanged data neither repeat nor
// drop a row. The outer query orders again because a join doesn't promise to keep the order of its
// inner select. An invoice whose store row is missing is still listed, through the left join.
QList<NotaSaidaListada> blocoNotasSaida(db::Conexao& conexao, const FiltroNotaSaida& f, int inicio, int quantas) {
    const CondicaoNotas cond(f);
    // Only the keys go through the engine's sort (a month is 20,000 rows); the block's rows are then read by key.
    db::Consulta q(conexao, kColunas + QStringLiteral(
                                "from (select n.CODIGO as CHAVE, n.NUMERO as ORDEM from c000061 n") +
                                cond.onde + QStringLiteral(
                                    " order by n.NUMERO, n.CODIGO rows :PRIMEIRA to :ULTIMA) k "
                                    "join c000061 n on n.CODIGO = k.CHAVE "
                                    "left join c000007 c on c.CODIGO = n.CODCLIENTE "
                                    "left join c000004 f on f.CODIGO = n.CODFILIAL "
                                    "order by k.ORDEM, k.CHAVE"));
    cond.parametros(q, f);
    // ROWS counts from 1 and includes both ends: `inicio` 0 with 50 rows reads 1 to 50, and
    // `inicio` 50 reads 51 to 100. A `quantas` of zero or less still asks for one row, which keeps
    // the range from ending before it starts.
    q.param(QStringLiteral("PRIMEIRA"), inicio + 1);
    q.param(QStringLiteral("ULTIMA"), inicio + std::max(quantas, 1));
    QList<NotaSaidaListada> r;
    r.reserve(quantas);
    while (q.proxima()) {
        NotaSaidaListada& l = r.emplace_back();
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.numero = q.texto(QStringLiteral("NUMERO"));
        l.movimento = q.texto(QStringLiteral("MOVIMENTO"));
        l.data = q.data(QStringLiteral("DATA"));
        l.codcliente = q.texto(QStringLiteral("CODCLIENTE"));
        l.nome = q.texto(QStringLiteral("NOME"));
        l.modelo = q.texto(QStringLiteral("MODELO_NF"));
        l.serie = q.texto(QStringLiteral("SERIE_NF"));
        l.cfop = q.texto(QStringLiteral("CFOP"));
        l.total = q.moeda(QStringLiteral("TOTAL_NOTA"));
        l.desconto = q.moeda(QStringLiteral("DESCONTO"));
        l.descontoItem = q.moeda(QStringLiteral("DESCONTO_ITEM"));
        l.baseCalculo = q.moeda(QStringLiteral("BASE_CALCULO"));
        l.valorIcms = q.moeda(QStringLiteral("VALOR_ICMS"));
        l.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
        // A null state isn't turned into 0: `nfeSituacao` keeps its initial value from
        // NotaSaidaListada.
        if (!q.ehNulo(QStringLiteral("NFE_SITUACAO")))
            l.nfeSituacao = static_cast<int>(q.inteiro(QStringLiteral("NFE_SITUACAO")));
        l.codfilial = q.texto(QStringLiteral("CODFILIAL"));
        l.filial = q.texto(QStringLiteral("FILIAL"));
    }
    return r;
}

// The count and total cover everything the filter matches, while `notas` holds only the first
// `quantas` rows. Both queries build their condition from the same filter, and later pages come
// from blocoNotasSaida.
RelacaoNotasSaida listarNotasSaida(db::Conexao& conexao, const FiltroNotaSaida& f, int quantas) {
    const CondicaoNotas cond(f);
    RelacaoNotasSaida r;
    {
        // each row's amount in cents before the sum, as the rows show them
        db::Consulta q(conexao, QStringLiteral("select count(*) as QTDE, coalesce(sum(cast(n.TOTAL_NOTA as "
                                               "numeric(18, 2))), 0) as TOTAL from c000061 n") + cond.onde);
        cond.parametros(q, f);
        // The result needs no test, as an aggregate without grouping returns one row even when
        // nothing matches.
        q.proxima();
        r.quantidade = static_cast<int>(q.inteiro(QStringLiteral("QTDE")));
        // Two invoices of 10.004 show as 10.00 each and total 20.00 here; rounding after the sum
        // would show 20.01.
        r.total = q.moeda(QStringLiteral("TOTAL"));
    }
    if (r.quantidade > 0)
        r.notas = blocoNotasSaida(conexao, f, 0, quantas);
    return r;
}

// The values are positional, so their order must stay that of the BotoesNFe members. Cancelling,
// e-mail and both CCe buttons open only for an accepted invoice, and a rejected one gets the same
// buttons as a validated one. An unknown state returns nullopt, leaving the choice to the caller.
std::optional<BotoesNFe> botoesDaSituacao(int situacao) {
    //                       Enviar Transmitir DANFE Consultar Cancelar Email  CCE   Imprimir CCe
    switch (situacao) {
    case AguardandoValidacao: return BotoesNFe{true, false, true, false, false, false, false, false};
    case Validada: return BotoesNFe{true, true, false, true, false, false, false, false};
    case Enviada: return BotoesNFe{false, true, false, true, false, false, false, false};
    case Aceita: return BotoesNFe{false, false, true, true, true, true, true, true};
    case Rejeitada: return BotoesNFe{true, true, false, true, false, false, false, false};
    case CanceladaNFe: return BotoesNFe{false, false, false, true, false, false, false, false};
    default: return std::nullopt;
    }
}

BotoesNFe botoesIniciaisNFe() {
    BotoesNFe b;
    b.imprimirCce = true;
    return b;
}

std::optional<std::pair<QString, QString>> clienteDoFiltro(db::Conexao& conexao, const QString& texto) {
    // Cuts the text to six characters as CondicaoNotas does, but also zero-fills it, so "12" finds
    // client "000012". CondicaoNotas compares its cut text unpadded, which makes the code returned
    // here the one to put in the filter.
    const QString codigo = core::zerarcodigo(texto.left(6).trimmed(), 6);
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return std::make_pair(q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME")));
}

}  // namespace fiscal
