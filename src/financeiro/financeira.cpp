/*
 * Keeps the credits due from finance companies in table c000123: lists, inserts, changes, settles,
 * reopens, deletes and prints them. A credit starts with SITUACAO 1 (open); baixarFinanceira moves
 * it to 2 (settled) and estornarFinanceira moves it back. Those moves and alterarFinanceira put
 * the expected status in the update's where clause, so check and write are one statement, and a
 * count of zero rows is then explained through situacaoAtual. The list and the report apply the
 * same filter but build their SQL separately, so a change to one needs the other. No function here
 * calls confirmar itself.
 */
#include "financeiro/financeira.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "core/relatorios.h"
#include "financeiro/contas_receber.h"

namespace financeiro {

using core::Moeda;

// Works out the expected repayment date from the company's terms. RESSARCIMENTO decides how PRAZO
// is read: with 1 it is a day of the month, with another value a number of days from hoje.
std::optional<QDate> ressarcimentoPrevisto(std::optional<int> ressarcimento, std::optional<int> prazo,
                                           const QDate& hoje) {
    // Without both terms there is no date to suggest.
    if (!ressarcimento || !prazo)
        return std::nullopt;
    if (*ressarcimento == 1) {
        // Keeps the day inside the current month: 31 becomes 30 in April, and 0 or less becomes 1.
        // Without the clamp QDate would be invalid for such days.
        const int dia = std::clamp(*prazo, 1, hoje.daysInMonth());
        return QDate(hoje.year(), hoje.month(), dia);
    }
    // 30 days from 10 March gives 9 April.
    return hoje.addDays(*prazo);
}

namespace {

// Keeps a database null apart from a stored 0, since toInt alone would return 0 for both.
std::optional<int> inteiroOuNada(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toInt();
}

// Stores an empty text as a typed null and not as an empty string, so optional columns have a
// single form of "not filled in".
QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }
QVariant dataOuNula(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// Called after an update that matched no row. It throws when the entry is gone; when it returns,
// the entry exists and the cause was its status. The callers ignore the number itself.
int situacaoAtual(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000123 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        throw Recusa(QStringLiteral("Lançamento não encontrado! Outro terminal pode tê-lo excluído."));
    return int(q.inteiro(QStringLiteral("SITUACAO")));
}

}  // namespace

// The FINANCEIRA = 1 condition means that a number present in c000013 without that flag also comes
// back as nullopt.
std::optional<Financeira> lerFinanceira(db::Conexao& conexao, const QString& numero) {
    db::Consulta q(conexao, QStringLiteral("select NUMERO, BANCO, RESSARCIMENTO, PRAZO from c000013 "
                                           "where NUMERO = :numero and FINANCEIRA = 1"));
    q.param(QStringLiteral("numero"), numero);
    if (!q.proxima())
        return std::nullopt;
    Financeira f;
    f.NUMERO = q.texto(QStringLiteral("NUMERO"));
    f.BANCO = q.texto(QStringLiteral("BANCO"));
    // A null term stays without a value, which makes ressarcimentoPrevisto give no date.
    f.RESSARCIMENTO = inteiroOuNada(q.valor(QStringLiteral("RESSARCIMENTO")));
    f.PRAZO = inteiroOuNada(q.valor(QStringLiteral("PRAZO")));
    return f;
}

// The period applies to the payment date or the sale date, as the filter says. ordemDoPeriodo
// sorts by that same date; otherwise the sale date is used whatever the period.
std::vector<CreditoFinanceira> listarFinanceira(db::Conexao& conexao, const FiltroFinanceira& f, bool ordemDoPeriodo) {
    const QString data = f.periodo == PeriodoFinanceira::Pagamento ? QStringLiteral("f.DATA_PGTO")
                                                                    : QStringLiteral("f.DATA");
    // Both joins are inner, so a credit whose client or finance company has no matching row is
    // left out of the list. Only one of the two column literals above goes into %1; the filter
    // values are bound as parameters. The between includes both end dates.
    QString sql = QStringLiteral("select f.*, c.NOME, b.BANCO from c000123 f join c000007 c on c.CODIGO = "
                                 "f.CODCLIENTE join c000013 b on b.NUMERO = f.CODBANCO where %1 between :de and :ate")
                      .arg(data);
    if (!f.codbanco.isEmpty())
        sql += QStringLiteral(" and f.CODBANCO = :banco");
    if (!f.codcliente.isEmpty())
        sql += QStringLiteral(" and f.CODCLIENTE = :cliente");
    if (f.situacao != SituacaoFinanceira::Todas)
        sql += QStringLiteral(" and f.SITUACAO = :situacao");
    // The code breaks ties, so credits of the same date keep a repeatable order.
    sql += QStringLiteral(" order by ") + (ordemDoPeriodo ? data : QStringLiteral("f.DATA")) +
           QStringLiteral(", f.CODIGO");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("de"), f.de).param(QStringLiteral("ate"), f.ate);
    // These conditions must mirror the ones that added the clauses above, so that each placeholder
    // in the SQL gets its value and none is bound without a placeholder.
    if (!f.codbanco.isEmpty())
        q.param(QStringLiteral("banco"), f.codbanco);
    if (!f.codcliente.isEmpty())
        q.param(QStringLiteral("cliente"), f.codcliente);
    // Todas adds no clause, so what remains is Aberto as 1 and otherwise 2.
    if (f.situacao != SituacaoFinanceira::Todas)
        q.param(QStringLiteral("situacao"), f.situacao == SituacaoFinanceira::Aberto ? 1 : 2);
    std::vector<CreditoFinanceira> r;
    while (q.proxima()) {
        CreditoFinanceira c;
        c.CODIGO = q.texto(QStringLiteral("CODIGO"));
        c.CODBANCO = q.texto(QStringLiteral("CODBANCO"));
        c.DATA = q.data(QStringLiteral("DATA"));
        c.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        c.VALOR = q.moeda(QStringLiteral("VALOR"));
        c.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
        c.DATA_PGTO = q.data(QStringLiteral("DATA_PGTO"));
        c.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
        c.BORDERO = q.texto(QStringLiteral("BORDERO"));
        c.PROPOSTA = q.texto(QStringLiteral("PROPOSTA"));
        c.OBS = q.texto(QStringLiteral("OBS"));
        c.CODVENDA = q.texto(QStringLiteral("CODVENDA"));
        c.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
        c.nomeCliente = q.texto(QStringLiteral("NOME"));
        c.nomeBanco = q.texto(QStringLiteral("BANCO"));
        r.push_back(c);
    }
    return r;
}

// Takes the credit by value because it fills in the code on its own copy; the caller learns the
// new code from the return value.
QString incluirFinanceira(db::Conexao& econexao2, CreditoFinanceira c) {
    if (c.CODBANCO.isEmpty())
        throw Recusa(QStringLiteral("Favor informar a Financeira!"), true);
    if (c.CODCLIENTE.isEmpty())
        throw Recusa(QStringLiteral("Favor informar o Cliente!"), true);
    // Both dates are required: the payment date holds the expected day until the credit is
    // settled.
    if (!c.DATA.isValid() || !c.DATA_PGTO.isValid())
        throw Recusa(QStringLiteral("Data Inválida"), true);
    // Taken only after the checks, so an entry refused by them does not ask for a code.
    c.CODIGO = core::codifica(econexao2, QStringLiteral("000123"));
    inserirFinanceira(econexao2, c);
    return c.CODIGO;
}

// Also usable directly by a caller that already has a code; it does not repeat the checks of
// incluirFinanceira.
void inserirFinanceira(db::Conexao& conexao, const CreditoFinanceira& c) {
    // A missing code is a caller's error and not a user's, so it raises core::Erro where the form
    // checks raise Recusa.
    if (c.CODIGO.isEmpty())
        throw core::Erro(QStringLiteral("Lançamento de financeira sem código."));
    // The status and the paid amount are literals, 1 and 0, so each credit starts open and unpaid
    // whatever c holds in SITUACAO and VALOR_PAGO.
    db::Consulta q(conexao,
                   QStringLiteral("insert into c000123 (CODIGO, CODBANCO, DATA, CODCLIENTE, VALOR, SITUACAO, "
                                  "DATA_PGTO, VALOR_PAGO, BORDERO, PROPOSTA, OBS, CODVENDA, CODVENDEDOR) values "
                                  "(:codigo, :banco, :data, :cliente, :valor, 1, :pgto, 0, :bordero, :proposta, "
                                  ":obs, :venda, :vendedor)"));
    q.param(QStringLiteral("codigo"), c.CODIGO)
        .param(QStringLiteral("banco"), c.CODBANCO)
        .param(QStringLiteral("data"), c.DATA)
        .param(QStringLiteral("cliente"), c.CODCLIENTE)
        .param(QStringLiteral("valor"), c.VALOR.arredondar(2))
        .param(QStringLiteral("pgto"), c.DATA_PGTO)
        .param(QStringLiteral("bordero"), textoOuNulo(c.BORDERO))
        .param(QStringLiteral("proposta"), textoOuNulo(c.PROPOSTA))
        .param(QStringLiteral("obs"), textoOuNulo(c.OBS))
        .param(QStringLiteral("venda"), textoOuNulo(c.CODVENDA))
        .param(QStringLiteral("vendedor"), textoOuNulo(c.CODVENDEDOR));
    q.executar();
}

// Changes only the payment date, the amount and the free texts. Company, client, sale date and
// sale code keep their stored values even if c differs.
void alterarFinanceira(db::Conexao& econexao2, const CreditoFinanceira& c) {
    if (!c.DATA_PGTO.isValid())
        throw Recusa(QStringLiteral("Data Inválida"), true);
    // The status condition keeps a credit that another terminal has just settled from being
    // overwritten.
    db::Consulta q(econexao2, QStringLiteral("update c000123 set DATA_PGTO = :pgto, BORDERO = :bordero, "
                                             "PROPOSTA = :proposta, OBS = :obs, VALOR = :valor "
                                             "where CODIGO = :codigo and SITUACAO = 1"));
    q.param(QStringLiteral("pgto"), dataOuNula(c.DATA_PGTO))
        .param(QStringLiteral("bordero"), textoOuNulo(c.BORDERO))
        .param(QStringLiteral("proposta"), textoOuNulo(c.PROPOSTA))
        .param(QStringLiteral("obs"), textoOuNulo(c.OBS))
        .param(QStringLiteral("valor"), c.VALOR.arredondar(2))
        .param(QStringLiteral("codigo"), c.CODIGO);
    if (q.executar() == 0) {
        // Throws its own message when the entry no longer exists, so the refusal on the next line
        // is reached only for an entry that is there but not open.
        situacaoAtual(econexao2, c.CODIGO);
        throw Recusa(QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
    }
}

// Deletes whatever the status, and a code with no row passes without an error, as the row count is
// not looked at.
void excluirFinanceira(db::Conexao& econexao2, const QString& codigo) {
    db::Consulta q(econexao2, QStringLiteral("delete from c000123 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    q.executar();
}

void baixarFinanceira(db::Conexao& econexao2, const QString& codigo, Moeda valorPago, const QDate& data) {
    if (!data.isValid())
        throw Recusa(QStringLiteral("Favor informar a data!"), true);
    // The settlement date replaces the expected date in DATA_PGTO. The condition on status 1 means
    // a second settlement cannot overwrite the first one's amount and date.
    db::Consulta q(econexao2, QStringLiteral("update c000123 set SITUACAO = 2, VALOR_PAGO = :pago, DATA_PGTO = :data "
                                             "where CODIGO = :codigo and SITUACAO = 1"));
    q.param(QStringLiteral("pago"), valorPago.arredondar(2))
        .param(QStringLiteral("data"), data)
        .param(QStringLiteral("codigo"), codigo);
    if (q.executar() == 0) {
        // Same split as in alterarFinanceira: a missing entry throws here, an entry that is not
        // open falls to the refusal below.
        situacaoAtual(econexao2, codigo);
        throw Recusa(QStringLiteral("Este lançamento já foi baixado!"));
    }
}

void estornarFinanceira(db::Conexao& econexao2, const QString& codigo) {
    // Resets status and paid amount but leaves DATA_PGTO, which goes on holding the settlement
    // date.
    db::Consulta q(econexao2, QStringLiteral("update c000123 set SITUACAO = 1, VALOR_PAGO = 0 "
                                             "where CODIGO = :codigo and SITUACAO = 2"));
    q.param(QStringLiteral("codigo"), codigo);
    // Reopening an entry that is already open passes silently, because situacaoAtual throws only
    // when the row is missing.
    if (q.executar() == 0)
        situacaoAtual(econexao2, codigo);
}

// Prints the filtered credits under a heading that names the filters in use. The heading texts for
// client, company and status come ready in r, while the query uses the codes in r.filtro, so the
// caller must keep the two in agreement.
platform::Documento gerarRelatorioFinanceira(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                             const RelatorioFinanceira& r) {
    const FiltroFinanceira& f = r.filtro;
    const bool pagamento = f.periodo == PeriodoFinanceira::Pagamento;
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("MOVIMENTO DE FINANCEIRA");
    linha.LINHA[1] = (pagamento ? QStringLiteral("PERÍODO DO PAGAMENTO: ") : QStringLiteral("PERÍODO DA VENDA: ")) +
                     f.de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                     f.ate.toString(QStringLiteral("dd/MM/yyyy"));
    // A heading line is filled only when its filter is active; the others stay as LinhaRelatorio
    // starts them.
    if (!f.codcliente.isEmpty())
        linha.LINHA[2] = QStringLiteral("CLIENTE: ") + r.textoCliente;
    if (!f.codbanco.isEmpty())
        linha.LINHA[3] = QStringLiteral("BANCO: ") + r.textoFinanceira;
    if (f.situacao != SituacaoFinanceira::Todas)
        linha.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + r.textoSituacao;
    // The heading travels through the local database: it is written here and read back by
    // datasetRelatorio below, so this call must come first.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    const QString data = pagamento ? QStringLiteral("f.DATA_PGTO") : QStringLiteral("f.DATA");
    // SIT turns the status into the word to print and is null for a value other than 1 or 2. As in
    // the list, the inner joins drop credits without a matching client or company.
    QString sql = QStringLiteral("select f.CODIGO, f.CODBANCO, f.DATA, f.CODCLIENTE, f.VALOR, f.SITUACAO, "
                                 "f.DATA_PGTO, f.VALOR_PAGO, f.BORDERO, f.PROPOSTA, f.OBS, f.CODVENDA, c.NOME, "
                                 "b.BANCO, case f.SITUACAO when 1 then 'ABERTO' when 2 then 'BAIXADO' end as SIT "
                                 "from c000123 f join c000007 c on c.CODIGO = f.CODCLIENTE join c000013 b on "
                                 "b.NUMERO = f.CODBANCO where %1 between :de and :ate")
                      .arg(data);
    if (!f.codbanco.isEmpty())
        sql += QStringLiteral(" and f.CODBANCO = :banco");
    if (!f.codcliente.isEmpty())
        sql += QStringLiteral(" and f.CODCLIENTE = :cliente");
    if (f.situacao != SituacaoFinanceira::Todas)
        sql += QStringLiteral(" and f.SITUACAO = :situacao");
    // Sorted by the period's date alone, so the order within one day is left to the database.
    sql += QStringLiteral(" order by ") + data;
    platform::Dados dados;
    {
        db::Consulta q(Conexao, sql);
        q.param(QStringLiteral("de"), f.de).param(QStringLiteral("ate"), f.ate);
        if (!f.codbanco.isEmpty())
            q.param(QStringLiteral("banco"), f.codbanco);
        if (!f.codcliente.isEmpty())
            q.param(QStringLiteral("cliente"), f.codcliente);
        // Bound under the same tests that added the clauses; a filter added above needs its pair
        // here.
        if (f.situacao != SituacaoFinanceira::Todas)
            q.param(QStringLiteral("situacao"), f.situacao == SituacaoFinanceira::Aberto ? 1 : 2);
        // The dataset is taken while q is still in scope, under the name fsfinanceira that the
        // template has to use.
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsfinanceira"), q));
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    // Unlike the trade bills, which ask for an error, this report passes RelatorioVazio for the
    // case of a missing template.
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000182.fr3"), platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dados);
}

}  // namespace financeiro
