/*
 * Lists the instalments of c000049 and carries out the changes a user makes to them: deleting,
 * reversing receipts, altering, and setting the bank number. ListaParcelas streams filtered rows
 * in due-date order, and those rows are later handed back to the posting functions as proof of
 * what the user saw. Each change to an instalment runs inside core::postar and starts with
 * travarParcela, which locks the row and refuses it when its state or balance has moved. Codes
 * from the counters are drawn before a posting begins, and the logs are written after it ends,
 * where a failing log cannot undo it. Receipts live in c000050 and are found through contaDoRecibo
 * plus the client's code.
 */
#include "financeiro/contas_receber.h"

#include "caixa/conta_corrente.h"
#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "core/texto.h"

#include <algorithm>

namespace financeiro {

using core::Moeda;

// Shared by the refusals raised when the locked row no longer matches the screen: gone, in another
// state, with another balance, or with another number of receipts.
const QString kParcelaAlterada =
    QStringLiteral("Esta conta foi alterada em outro terminal! Filtre novamente e confira antes de continuar.");

namespace {

// lerLinha fetches these columns by name, so the two must change together. The aliases keep the
// client's and the assignor's columns apart from those of the instalment.
const QString kColunasLista = QStringLiteral(
    "cr.FILTRO, cr.DATA_EMISSAO, cr.CODIGO, cr.DATA_VENCIMENTO, cr.DOCUMENTO, cr.VALOR_ORIGINAL, cr.VALOR_PAGO, "
    "cr.VALOR_ATUAL, cr.CODCEDENTE, cr.TIPO, cr.VALOR_JUROS, cr.DATA_PAGAMENTO, cr.CODVENDEDOR, cr.CODCAIXA, "
    "cr.CODCLIENTE, cr.VALOR_DESCONTO, cr.SITUACAO, cr.CODVENDA, cr.NOSSONUMERO, cr.CODREGIAO, cr.NUMERO_CUPOM, "
    "cr.CONTROLE_INTERNO, cr.RETIRADO_POR, cli.NOME as NOME_CLI, ced.CODCONTA as CONTA_CEDENTE, "
    "ced.AGENCIADIG as AGENCIADIG_CEDENTE, ced.CONTADIG as CONTADIG_CEDENTE");

const QString kColunasRecebimento = QStringLiteral(
    "DATA, VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, VALOR_PAGO, DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, "
    "TROCO, CREDITO, CAIXA_BANCO");

// The overdue case brings in the parameter DATAX, which the ListaParcelas constructor has to bind
// under the same test. An instalment due at midnight of that very day already counts as overdue.
QString condicaoSituacao(Situacao s) {
    switch (s) {
    case Situacao::Abertas: return QStringLiteral(" and cr.SITUACAO = 1");
    case Situacao::Vencidas: return QStringLiteral(" and cr.SITUACAO = 1 and cr.DATA_VENCIMENTO <= :DATAX");
    case Situacao::Recebidas: return QStringLiteral(" and cr.SITUACAO = 2");
    case Situacao::Todas: return {};
    }
    return {};
}

// Only the column name varies, and it comes from fixed literals. Null dates fail both comparisons,
// so filtering by payment date leaves out instalments that have none.
QString condicaoData(DataFiltro d) {
    const QString c = d == DataFiltro::DataVenda        ? QStringLiteral("DATA_EMISSAO")
                      : d == DataFiltro::DataVencimento ? QStringLiteral("DATA_VENCIMENTO")
                                                        : QStringLiteral("DATA_PAGAMENTO");
    return QStringLiteral(" and cr.%1 >= :datai and cr.%1 <= :dataf").arg(c);
}

ParcelaDaLista lerLinha(const db::Consulta& q, const QDate& hoje, const ConfiguracaoJuros& cfg) {
    ParcelaDaLista l;
    auto t = [&](const char* c) { return q.texto(QString::fromLatin1(c)); };
    auto m = [&](const char* c) { return q.moeda(QString::fromLatin1(c)); };
    // A null date becomes an invalid QDateTime, which is what the ordering in `antes` tests for.
    auto d = [&](const char* c) {
        const QString n = QString::fromLatin1(c);
        return q.ehNulo(n) ? QDateTime() : q.dataHora(n);
    };
    l.FILTRO = int(q.inteiro(QStringLiteral("FILTRO")));
    l.DATA_EMISSAO = d("DATA_EMISSAO");
    l.CODIGO = t("CODIGO");
    l.DATA_VENCIMENTO = d("DATA_VENCIMENTO");
    l.DOCUMENTO = t("DOCUMENTO");
    l.VALOR_ORIGINAL = m("VALOR_ORIGINAL");
    l.VALOR_PAGO = m("VALOR_PAGO");
    l.VALOR_ATUAL = m("VALOR_ATUAL");
    l.CODCEDENTE = t("CODCEDENTE");
    l.TIPO = t("TIPO");
    l.VALOR_JUROS = m("VALOR_JUROS");
    l.DATA_PAGAMENTO = d("DATA_PAGAMENTO");
    l.CODVENDEDOR = t("CODVENDEDOR");
    l.CODCAIXA = t("CODCAIXA");
    l.CODCLIENTE = t("CODCLIENTE");
    l.VALOR_DESCONTO = m("VALOR_DESCONTO");
    l.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    l.CODVENDA = t("CODVENDA");
    l.NOSSONUMERO = t("NOSSONUMERO");
    l.CODREGIAO = t("CODREGIAO");
    l.NUMERO_CUPOM = t("NUMERO_CUPOM");
    l.CONTROLE_INTERNO = t("CONTROLE_INTERNO");
    l.RETIRADO_POR = t("RETIRADO_POR");
    l.nome_cli = t("NOME_CLI");
    l.CONTA = t("CONTA_CEDENTE");
    l.AGENCIADIG = t("AGENCIADIG_CEDENTE");
    l.CONTADIG = t("CONTADIG_CEDENTE");
    // calcularParcela gets a reduced record with just the state, the balance and the two dates it
    // works from. The result is stored with the row, so it reflects the day `hoje` given by the
    // filter and not the moment it is shown.
    ParcelaReceber p;
    p.SITUACAO = l.SITUACAO;
    p.VALOR_ATUAL = l.VALOR_ATUAL;
    p.DATA_VENCIMENTO = l.DATA_VENCIMENTO;
    p.DATA_PAGAMENTO = l.DATA_PAGAMENTO;
    l.calculo = calcularParcela(p, hoje, cfg);
    return l;
}

// The tie order of rows due on the same date, by "Ordem:"; empty values first,
// as the engine sorts nulls.
bool antes(const ParcelaDaLista& a, const ParcelaDaLista& b, Ordem o) {
    switch (o) {
    // When just one of the two dates is missing, the row without it goes first; when both are
    // present or both missing, the plain comparison decides.
    case Ordem::DataVenda: return a.DATA_EMISSAO.isValid() != b.DATA_EMISSAO.isValid() ? !a.DATA_EMISSAO.isValid() : a.DATA_EMISSAO < b.DATA_EMISSAO;
    // This compares text, not numbers: "000002" precedes "000010", but unpadded "10" would precede
    // "2".
    case Ordem::VendaNumero: return a.CODVENDA < b.CODVENDA;
    case Ordem::Documento: return a.CODIGO < b.CODIGO;
    // No row precedes another here, so the stable sort leaves the group as the engine returned it.
    case Ordem::Vencimento: return false;
    case Ordem::DataPgto:
        return a.DATA_PAGAMENTO.isValid() != b.DATA_PAGAMENTO.isValid() ? !a.DATA_PAGAMENTO.isValid()
                                                                        : a.DATA_PAGAMENTO < b.DATA_PAGAMENTO;
    }
    return false;
}

Recebimento lerRecebimento(const db::Consulta& q) {
    Recebimento r;
    r.DATA = q.ehNulo(QStringLiteral("DATA")) ? QDateTime() : q.dataHora(QStringLiteral("DATA"));
    r.VALOR_PARCELA = q.moeda(QStringLiteral("VALOR_PARCELA"));
    r.VALOR_JUROS = q.moeda(QStringLiteral("VALOR_JUROS"));
    r.VALOR_DESCONTO = q.moeda(QStringLiteral("VALOR_DESCONTO"));
    r.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
    r.DINHEIRO = q.moeda(QStringLiteral("DINHEIRO"));
    r.CHEQUEAV = q.moeda(QStringLiteral("CHEQUEAV"));
    r.CHEQUEAP = q.moeda(QStringLiteral("CHEQUEAP"));
    r.CARTAO = q.moeda(QStringLiteral("CARTAO"));
    r.BOLETO = q.moeda(QStringLiteral("BOLETO"));
    r.TROCO = q.moeda(QStringLiteral("TROCO"));
    r.CREDITO = q.moeda(QStringLiteral("CREDITO"));
    // A null CAIXA_BANCO reads as 1, the value estornarRecebimentos treats as a receipt into the
    // cash drawer; other values mean the bank.
    r.CAIXA_BANCO = q.ehNulo(QStringLiteral("CAIXA_BANCO")) ? 1 : int(q.inteiro(QStringLiteral("CAIXA_BANCO")));
    return r;
}

// Without a date it returns all the receipts of the instalment. With one, DATA must equal midnight
// of that day, so it finds receipts stored without a time of day. The date condition and its
// binding hang on the same test and must stay paired.
QList<Recebimento> lerRecebimentos(db::Conexao& conexao, const QString& codigo, const QString& cliente,
                                   const std::optional<QDate>& data) {
    QString sql = QStringLiteral("select ") + kColunasRecebimento +
                  QStringLiteral(" from c000050 where CODCONTA = :conta and CODCLIENTE = :cliente");
    if (data)
        sql += QStringLiteral(" and DATA = :datai");
    sql += QStringLiteral(" order by DATA");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("conta"), contaDoRecibo(codigo)).param(QStringLiteral("cliente"), cliente);
    if (data)
        q.param(QStringLiteral("datai"), QDateTime(*data, QTime(0, 0)));
    QList<Recebimento> r;
    while (q.proxima())
        r << lerRecebimento(q);
    return r;
}

// Locks the instalment for the rest of the posting and confirms it is still as
// the screen read it; another workstation's posting in between is refused.
struct Travada {
    int SITUACAO = 0;
    // VALOR_PAGO is returned but not compared by travarParcela. Callers use it as the amount under
    // lock: the reversal subtracts from it, and alterarParcela refuses when it is not zero.
    Moeda VALOR_ATUAL, VALOR_PAGO;
};
// Must be called inside core::postar, before the rows it protects are changed: the lock taken by
// "with lock" lasts as long as the transaction, so outside a posting it would protect nothing that
// follows.
Travada travarParcela(db::Conexao& conexao, const QString& codigo, int situacao, Moeda valorAtual) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO, VALOR_ATUAL, VALOR_PAGO from c000049 "
                                           "where CODIGO = :codigo with lock"));
    q.param(QStringLiteral("codigo"), codigo);
    // No row means that the instalment was deleted since the screen read it, which is refused like
    // a change.
    if (!q.proxima())
        throw Recusa(kParcelaAlterada);
    Travada t;
    t.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    t.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
    t.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
    q.fechar();
    // The balance is checked besides the state because a partial payment can lower VALOR_ATUAL
    // while SITUACAO stays 1.
    if (t.SITUACAO != situacao || t.VALOR_ATUAL != valorAtual)
        throw Recusa(kParcelaAlterada);
    return t;
}

void registrarUsuario(db::Conexao& conn, const Operador& op, const QString& texto, int nivel) {
    // the user log never undoes the posting it records
    try {
        // An operator with idUC 0 has no entry in the user log, so nothing is written.
        if (op.idUC != 0)
            core::logUC(conn, op.idUC, texto, nivel);
    } catch (const std::exception&) {
    }
}

// Like registrarUsuario, this swallows failures: it is called once the posting is done, when an
// exception would make a completed change look refused.
void auditar(db::Conexao& econexao2, const Operador& op, const QString& codigo, const QString& funcao,
             const QString& historico) {
    try {
        core::log(econexao2, op.codigo, QStringLiteral("C.RECEBER"), codigo, funcao, historico);
    } catch (const std::exception&) {
    }
}

// An unknown client gives an empty name, not a refusal, so an instalment whose client is gone can
// still be deleted.
QString nomeCliente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

}  // namespace

// Called once for each row as entregarGrupo hands it over, so the totals cover the rows delivered
// so far and reach those of the whole filter when the list has been read to its end.
void TotaisLista::somar(const ParcelaDaLista& l) {
    original += l.VALOR_ORIGINAL;
    pago += l.VALOR_PAGO;
    subtotal += l.VALOR_ATUAL;
    juros += l.juros();
    total += l.restante();
}

// Flips the mark on the row itself and keeps the running sums in step. Marking adds and unmarking
// subtracts the same three amounts, so the sums return to where they were provided the row's
// amounts have not changed in between.
void Selecao::alternar(ParcelaDaLista& l) {
    const bool marcar = l.FILTRO != 1;
    l.FILTRO = marcar ? 1 : 0;
    // A row that is not open can be marked, but it has nothing left to receive and stays out of
    // the sums. The mark is therefore set before this return.
    if (l.SITUACAO != 1)
        return;
    if (marcar) {
        total += l.restante();
        saldo += l.VALOR_ATUAL;
        juros += l.juros();
    } else {
        total -= l.restante();
        saldo -= l.VALOR_ATUAL;
        juros -= l.juros();
    }
}

// A separator tells an instalment's code from a bank number: "001234;01" and "001234/01" are
// searched in CODIGO, while "00123401" is looked for inside NOSSONUMERO.
bool carnePorCodigo(const QString& texto) {
    return texto.contains(QLatin1Char(';')) || texto.contains(QLatin1Char('/'));
}

// Turns a typed or scanned ";" into the "/" that stored codes use: " 001234;01 " becomes
// "001234/01". Only the first ";" is replaced, and text that already has "/" is just trimmed.
QString codigoDoCarne(const QString& texto) {
    QString t = texto.trimmed();
    const int i = t.indexOf(QLatin1Char(';'));
    if (i >= 0)
        t[i] = QLatin1Char('/');
    return t;
}

// Assembles the query from fixed pieces and binds the user's values as parameters; rows are
// fetched later by `ler`. A search by text takes precedence over the client, whose code is then
// ignored, while the situation applies in every case. The bindings at the end repeat the tests
// that chose the pieces, so a new condition has to be added in both places.
ListaParcelas::ListaParcelas(db::Conexao& conexao, const Filtro& filtro, const ConfiguracaoJuros& cfg)
    : filtro_(filtro), cfg_(cfg) {
    QString where;
    bool comData = true;
    const QString texto = filtro.texto.trimmed();
    if (filtro.busca == Busca::Carne && !carnePorCodigo(texto)) {
        // the "nosso número" search has never carried the date condition
        where = QStringLiteral("position(:texto in cr.NOSSONUMERO) > 0");
        comData = false;
    } else if (filtro.busca == Busca::Carne) {
        where = QStringLiteral("cr.CODIGO = :texto");
    } else if (filtro.busca == Busca::Boleto) {
        where = QStringLiteral("cr.CONTROLE_INTERNO = :texto");
    } else if (!filtro.cliente.isEmpty()) {
        where = QStringLiteral("cr.CODCLIENTE = :cliente");
    } else {
        where = QStringLiteral("1=1");
    }
    where += condicaoSituacao(filtro.situacao);
    if (comData)
        where += condicaoData(filtro.data);
    // Due-date order is the list's own; with the client fixed the order walks
    // the client's index, otherwise the due-date index, so the first screen
    // comes without sorting the whole table.
    const QString ordem = filtro.busca == Busca::Nenhuma && !filtro.cliente.isEmpty()
                              ? QStringLiteral(" order by cr.CODCLIENTE, cr.DATA_VENCIMENTO")
                              : QStringLiteral(" order by cr.DATA_VENCIMENTO");
    // Either order brings rows of equal due date together, since in the first one the client is
    // the same throughout. `ler` depends on this to form its groups. The left joins keep
    // instalments whose client or assignor is missing.
    q_ = std::make_unique<db::Consulta>(
        conexao, QStringLiteral("select ") + kColunasLista +
                     QStringLiteral(" from c000049 cr left join c000007 cli on cli.CODIGO = cr.CODCLIENTE "
                                    "left join c000064 ced on ced.CODIGO = cr.CODCEDENTE where ") +
                     where + ordem);
    // The carnê's code is normalised by codigoDoCarne, as the CODIGO condition compares for
    // equality; bank numbers and boleto searches use the trimmed text as typed.
    if (filtro.busca != Busca::Nenhuma)
        q_->param(QStringLiteral("texto"), filtro.busca == Busca::Carne && carnePorCodigo(texto) ? codigoDoCarne(texto)
                                                                                                 : texto);
    else if (!filtro.cliente.isEmpty())
        q_->param(QStringLiteral("cliente"), filtro.cliente);
    if (filtro.situacao == Situacao::Vencidas)
        q_->param(QStringLiteral("DATAX"), QDateTime(filtro.hoje, QTime(0, 0)));
    // `comData` is false in the bank number search, whose SQL has no :datai or :dataf, so binding
    // must be skipped along with the condition.
    if (comData) {
        q_->param(QStringLiteral("datai"), QDateTime(filtro.de, QTime(0, 0)));
        q_->param(QStringLiteral("dataf"), QDateTime(filtro.ate, QTime(0, 0)));
    }
}

ListaParcelas::~ListaParcelas() = default;

// Closes the group of rows sharing a due date: puts it in the chosen order, adds it to the totals
// and moves it to the end of `linhas_`. On an empty group it does nothing, which lets the end of
// an empty result pass through here too.
void ListaParcelas::entregarGrupo() {
    const Ordem o = filtro_.ordem;
    // The query has already ordered the due dates, so only ties need sorting, and sorting one date
    // at a time lets the list appear before all of it is read. Stability keeps rows with equal
    // keys in the engine's order.
    std::stable_sort(grupo_.begin(), grupo_.end(),
                     [o](const ParcelaDaLista& a, const ParcelaDaLista& b) { return antes(a, b, o); });
    for (ParcelaDaLista& l : grupo_) {
        // The row has to be added to the totals before the next line moves it away.
        totais_.somar(l);
        linhas_.push_back(std::move(l));
    }
    grupo_.clear();
}

// Reads until at least `quantidade` more rows have been delivered or the query ends, and returns
// how many were. Groups go out whole, so it may exceed the request: asked for 2 with three rows
// due on the 1st and a fourth on the 2nd, it delivers 3 once the fourth arrives, and that fourth
// row waits in `grupo_` for the next call. After the end it returns 0.
int ListaParcelas::ler(int quantidade) {
    const size_t antes = linhas_.size();
    while (!fim_ && linhas_.size() - antes < size_t(quantidade)) {
        // The last group has no later date to push it out, so it is delivered here. The query is
        // then released, and `fim_` keeps later calls from touching the null pointer.
        if (!q_->proxima()) {
            fim_ = true;
            entregarGrupo();
            q_.reset();
            break;
        }
        ParcelaDaLista l = lerLinha(*q_, filtro_.hoje, cfg_);
        // A new due date proves that the group is complete. The row that revealed it is added
        // afterwards, as the first of the next group.
        if (!grupo_.empty() && grupo_.front().DATA_VENCIMENTO != l.DATA_VENCIMENTO)
            entregarGrupo();
        grupo_.push_back(std::move(l));
    }
    return int(linhas_.size() - antes);
}

// Reads the rest of the list, for uses that need all the rows or the final totals. 4096 is just
// the size of each step; `ler` sets `fim_` when the query runs out, which ends the loop.
void ListaParcelas::completar() {
    while (!fim_)
        ler(4096);
}

// Gives "Street District - City/State". The separators are fixed, so empty parts still leave them
// in the text.
QString ClienteReceber::enderecoCompleto() const {
    return ENDERECO + QLatin1Char(' ') + BAIRRO + QStringLiteral(" - ") + CIDADE + QLatin1Char('/') + UF;
}

namespace {

// Used by both client readers below, so that lerClienteLinha finds the same columns whichever of
// them ran the query.
const QString kColunasCliente =
    QStringLiteral("CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CPF, LIMITE, SITUACAO");

ClienteReceber lerClienteLinha(const db::Consulta& q) {
    ClienteReceber c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.NOME = q.texto(QStringLiteral("NOME"));
    c.ENDERECO = q.texto(QStringLiteral("ENDERECO"));
    c.BAIRRO = q.texto(QStringLiteral("BAIRRO"));
    c.CIDADE = q.texto(QStringLiteral("CIDADE"));
    c.UF = q.texto(QStringLiteral("UF"));
    c.CPF = q.texto(QStringLiteral("CPF"));
    c.LIMITE = q.moeda(QStringLiteral("LIMITE"));
    c.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    return c;
}

}  // namespace

std::optional<ClienteReceber> lerClienteReceber(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasCliente +
                                QStringLiteral(" from c000007 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lerClienteLinha(q);
}

// The collation ignores case and accents in both the match and the order, so "jose" also finds
// "JOSÉ". The limit is an int placed into the SQL text; the typed beginning is bound as a
// parameter.
QList<ClienteReceber> clientesPorNome(db::Conexao& conexao, const QString& inicio, int maximo) {
    db::Consulta q(conexao, QStringLiteral("select first %1 ").arg(maximo) + kColunasCliente +
                                QStringLiteral(" from c000007 where NOME collate UNICODE_CI_AI starting with :inicio "
                                               "order by NOME collate UNICODE_CI_AI"));
    q.param(QStringLiteral("inicio"), inicio);
    QList<ClienteReceber> r;
    while (q.proxima())
        r << lerClienteLinha(q);
    return r;
}

// Moves a client from situation 3 to 1 and returns false, changing nothing, when the client is not
// found or is in another situation. An empty code is accepted only when the table holds a single
// client, who is then the one meant.
bool desbloquearCliente(db::Conexao& conexao, const QString& codigoCliente) {
    QString codigo = codigoCliente;
    {
        // Two rows are enough to tell a single client from several, so the table is not read
        // through. The inner block ends this reading before the posting starts.
        db::Consulta q(conexao, codigo.isEmpty()
                                    ? QStringLiteral("select first 2 CODIGO, SITUACAO from c000007")
                                    : QStringLiteral("select CODIGO, SITUACAO from c000007 where CODIGO = :codigo"));
        if (!codigo.isEmpty())
            q.param(QStringLiteral("codigo"), codigo);
        int n = 0;
        int situacao = 0;
        while (q.proxima()) {
            ++n;
            codigo = q.texto(QStringLiteral("CODIGO"));
            situacao = int(q.inteiro(QStringLiteral("SITUACAO")));
        }
        if (n != 1 || situacao != 3)
            return false;
    }
    core::postar(conexao, [&] {
        // The condition on SITUACAO is repeated in the update, so a client whose situation changed
        // after the reading above is not overwritten.
        db::Consulta u(conexao, QStringLiteral("update c000007 set SITUACAO = 1 where CODIGO = :codigo and SITUACAO = 3"));
        u.param(QStringLiteral("codigo"), codigo);
        u.executar();
    });
    return true;
}

QList<Recebimento> recebimentosDaParcela(db::Conexao& conexao, const QString& codigo, const QString& cliente) {
    return lerRecebimentos(conexao, codigo, cliente, std::nullopt);
}

// The inner join drops movements whose product is no longer registered. The client is matched as
// well as the sale's code, and only the listed kinds of movement are taken.
QList<ProdutoDaVenda> produtosDaParcela(db::Conexao& conexao, const QString& codvenda, const QString& cliente) {
    db::Consulta q(conexao, QStringLiteral(
                                "select mov.CODPRODUTO, pro.PRODUTO, mov.UNIDADE, mov.QTDE, mov.SERIAL, mov.UNITARIO, "
                                "mov.TOTAL, mov.CST, mov.ALIQUOTA from c000032 mov, c000025 pro "
                                "where mov.CODPRODUTO = pro.CODIGO and mov.CODNOTA = :codvenda "
                                "and mov.MOVIMENTO in (0, 2, 7, 9) and mov.CODCLIENTE = :cliente order by mov.CODIGO"));
    q.param(QStringLiteral("codvenda"), codvenda).param(QStringLiteral("cliente"), cliente);
    QList<ProdutoDaVenda> r;
    while (q.proxima()) {
        ProdutoDaVenda p;
        p.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        p.produto = q.texto(QStringLiteral("PRODUTO"));
        p.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        p.QTDE = q.real(QStringLiteral("QTDE"));
        p.SERIAL = q.texto(QStringLiteral("SERIAL"));
        p.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        p.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        p.CST = q.texto(QStringLiteral("CST"));
        p.ALIQUOTA = q.real(QStringLiteral("ALIQUOTA"));
        r << p;
    }
    return r;
}

// The sale's code is matched against CODOS here. The left join keeps a service whose technician is
// not registered, with an empty `tecnico`.
QList<ServicoDaVenda> servicosDaParcela(db::Conexao& conexao, const QString& codvenda, const QString& cliente) {
    db::Consulta q(conexao, QStringLiteral("select s.CODSERVICO, s.SERVICO, s.VALOR, f.NOME as TECNICO from c000053 s "
                                           "left join c000008 f on f.CODIGO = s.CODTECNICO "
                                           "where s.CODOS = :codvenda and s.CODCLIENTE = :cliente"));
    q.param(QStringLiteral("codvenda"), codvenda).param(QStringLiteral("cliente"), cliente);
    QList<ServicoDaVenda> r;
    while (q.proxima()) {
        ServicoDaVenda s;
        s.CODSERVICO = q.texto(QStringLiteral("CODSERVICO"));
        s.SERVICO = q.texto(QStringLiteral("SERVICO"));
        s.VALOR = q.moeda(QStringLiteral("VALOR"));
        s.tecnico = q.texto(QStringLiteral("TECNICO"));
        r << s;
    }
    return r;
}

void excluirParcelas(Conexoes c, const Operador& op, const std::vector<ParcelaDaLista>& parcelas,
                     const QString& campoCliente) {
    // Names are gathered in the order of `parcelas`, one for each, so nomes[i] belongs to
    // parcelas[i] when the log lines are written.
    std::vector<QString> nomes;
    for (const ParcelaDaLista& p : parcelas)
        nomes.push_back(nomeCliente(c.Conexao, p.CODCLIENTE));
    // One posting covers the whole selection: if a single instalment changed since it was read,
    // its refusal undoes the deletions already made for the others.
    core::postar(c.Conexao, [&] {
        for (const ParcelaDaLista& p : parcelas) {
            travarParcela(c.Conexao, p.CODIGO, p.SITUACAO, p.VALOR_ATUAL);
            // The receipts are deleted along with their instalment; left behind, they would refer
            // to an account that no longer exists.
            db::Consulta r(c.Conexao,
                           QStringLiteral("delete from c000050 where CODCONTA = :conta and CODCLIENTE = :cliente"));
            r.param(QStringLiteral("conta"), contaDoRecibo(p.CODIGO)).param(QStringLiteral("cliente"), p.CODCLIENTE);
            r.executar();
            db::Consulta d(c.Conexao, QStringLiteral("delete from c000049 where CODIGO = :codigo"));
            d.param(QStringLiteral("codigo"), p.CODIGO);
            d.executar();
        }
    });
    // The logs come after the commit, one pair for each instalment. The audit line carries
    // `campoCliente` as passed in, while the user log takes the name read above, cut to 40
    // characters.
    for (size_t i = 0; i < parcelas.size(); ++i) {
        const ParcelaDaLista& p = parcelas[i];
        auditar(c.econexao2, op, p.CODIGO, QStringLiteral("EXCLUIU"), p.CODIGO + QStringLiteral(" - ") + campoCliente);
        registrarUsuario(c.conn, op,
                         QStringLiteral("Excluiu Conta Nr: ") + p.DOCUMENTO + QStringLiteral(" Cliente: ") +
                             nomes[i].left(40),
                         3);
    }
}

// The account a receipt into the bank credited: its entry has the receipt's date
// and a history that begins "Recebto. " + the client's name. Anything but one
// account is left for the user to set right on the account's own screen.
namespace {

// The day is searched as a half-open range, from its midnight up to the next, so entries with a
// time of day are found too. The prefix is cut to 50 characters: "Recebto. " takes 9 and leaves up
// to 41 for the name. DISTINCT makes several entries in one account count as a single account.
QString contaDoCreditoRecebido(db::Conexao& conexao, const QDate& data, const QString& nome) {
    db::Consulta q(conexao, QStringLiteral("select distinct CODCONTACORRENTE from c000042 where DATA >= :de "
                                           "and DATA < :ate and TIPO = 'C' and HISTORICO starting with :h"));
    q.param(QStringLiteral("de"), QDateTime(data, QTime(0, 0)))
        .param(QStringLiteral("ate"), QDateTime(data.addDays(1), QTime(0, 0)))
        .param(QStringLiteral("h"), (QStringLiteral("Recebto. ") + nome).left(50));
    QStringList contas;
    while (q.proxima())
        contas << q.texto(QStringLiteral("CODCONTACORRENTE"));
    if (contas.size() != 1)
        throw Recusa(QStringLiteral("O lançamento deste recebimento na conta corrente não foi encontrado! "
                                    "Faça o estorno pela tela de Conta Corrente."));
    return contas.front();
}

}  // namespace

// The day that can be reversed is the general cash drawer's own date, not the calendar's. Without
// a drawer or a valid date no receipts are read, and the refusal is the same as for a day without
// receipts.
EstornoPrevisto recebimentosParaEstorno(db::Conexao& conexao, const ParcelaDaLista& parcela) {
    const auto geral = caixa::lerCaixa(conexao, caixa::kCaixaGeral);
    EstornoPrevisto e;
    e.data = geral ? geral->data : QDate();
    if (e.data.isValid())
        e.recebimentos = lerRecebimentos(conexao, parcela.CODIGO, parcela.CODCLIENTE, e.data);
    if (e.recebimentos.isEmpty())
        throw Recusa(QStringLiteral("Esta conta não possue recebimentos nesta data!"));
    return e;
}

// Works in two stages. The cash and bank entries are first prepared from a plain reading, codes
// included; the posting then locks the instalment, checks that the receipts still correspond,
// writes the entries, restores the balance and deletes the receipts. A refusal in either stage
// leaves the stored amounts untouched.
void estornarRecebimentos(Conexoes c, const Operador& op, const ParcelaDaLista& parcela) {
    const auto geral = caixa::lerCaixa(c.Conexao, caixa::kCaixaGeral);
    if (!geral || geral->situacao != caixa::Aberto)
        throw Recusa(QStringLiteral("Este caixa está fechado! Favor verificar..."));
    const EstornoPrevisto previsto = recebimentosParaEstorno(c.Conexao, parcela);

    const QString nome = nomeCliente(c.Conexao, parcela.CODCLIENTE);
    const QString conta = caixa::contaConfigurada(c.Conexao, caixa::ContaConfig::RecebtoCrediario);

    // A receipt into a bank account took the money to the account: its reversal
    // takes it out again with a debit in that same account.
    Moeda noBanco;
    // Adds up the net money of the bank receipts. With VALOR_PAGO 100 and TROCO 10, 90 went to the
    // account, and 90 is what the debit takes out.
    for (const Recebimento& r : previsto.recebimentos)
        if (r.CAIXA_BANCO != 1)
            noBanco += r.VALOR_PAGO - r.TROCO;
    caixa::LancamentoBanco debito;
    // When nothing went to the bank, `debito` keeps its empty code, which the posting tests later
    // to decide whether there is a debit to insert. The account is looked up before the code is
    // drawn, so a refusal there uses up none.
    if (!noBanco.ehZero()) {
        debito.codcontacorrente = contaDoCreditoRecebido(c.Conexao, previsto.data, nome);
        debito.codigo = core::codifica(c.econexao2, QStringLiteral("000042"));
        debito.data = previsto.data;
        debito.documento = parcela.DOCUMENTO;
        debito.historico = QStringLiteral("Estorno Recebto. ") + nome + QStringLiteral(" - Docto: ") + parcela.DOCUMENTO;
        debito.tipo = QStringLiteral("D");
        debito.valor = -noBanco;
        debito.codconta = conta;
    }
    auto historico = [&](const QString& prefixo) {
        return prefixo + nome.left(40) + QStringLiteral(" - Docto: ") + parcela.DOCUMENTO;
    };

    // The rows each receipt reverses: its means by their own amounts (the cash
    // net of the change the drawer gave back), then discount and interest.
    std::vector<caixa::Lancamento> linhas;
    for (const Recebimento& r : previsto.recebimentos) {
        // A bank receipt gives one row for its whole net amount. The tests on CAIXA_BANCO further
        // down then skip its separate means, which would otherwise reverse the same money twice;
        // discount and interest rows are made for both kinds of receipt.
        if (r.CAIXA_BANCO != 1) {
            // the receipt's one bank row of the cash book (kind 15)
            auto l = caixa::lancamentoNoCaixa(*geral, 15, Moeda(), Moeda(), -(r.VALOR_PAGO - r.TROCO), conta,
                                              historico(QStringLiteral("Estorno ")));
            l.codcaixa = geral->codigo;
            linhas.push_back(l);
        }
        // Cash 100 with change 20 gives 80, passed as 0, 80 and -80. When the change came out of a
        // cheque, cash 0 and change 20 give -20, passed as 20, 0 and 20: the reversal puts the
        // change back into the drawer.
        const Moeda dinheiro = r.CAIXA_BANCO != 1 ? Moeda() : r.DINHEIRO - r.TROCO;
        if (!dinheiro.ehZero())
            linhas.push_back(caixa::lancamentoNoCaixa(*geral, 9, dinheiro.dm < 0 ? -dinheiro : Moeda(),
                                                      dinheiro.dm > 0 ? dinheiro : Moeda(), -dinheiro, conta,
                                                      historico(QStringLiteral("Estorno "))));
        // Pairs each kind of cash book movement with the amount received that way; amounts of zero
        // produce no row.
        const std::pair<int, Moeda> meios[] = {{10, r.CHEQUEAV}, {11, r.CHEQUEAP}, {12, r.CARTAO}, {15, r.BOLETO}};
        for (const auto& [movimento, valor] : meios)
            if (r.CAIXA_BANCO == 1 && !valor.ehZero())
                linhas.push_back(caixa::lancamentoNoCaixa(*geral, movimento, Moeda(), Moeda(), -valor, conta,
                                                          historico(QStringLiteral("Estorno "))));
        if (!r.VALOR_DESCONTO.ehZero())
            linhas.push_back(caixa::lancamentoNoCaixa(*geral, 14, Moeda(), Moeda(), -r.VALOR_DESCONTO, conta,
                                                      historico(QStringLiteral("Estorno Desc. Recebto. "))));
        if (!r.VALOR_JUROS.ehZero())
            linhas.push_back(caixa::lancamentoNoCaixa(*geral, 13, Moeda(), Moeda(), -r.VALOR_JUROS, conta,
                                                      historico(QStringLiteral("Estorno Juros Recebto. "))));
    }
    const QStringList codigos =
        linhas.empty() ? QStringList() : core::codificaBloco(c.econexao2, QStringLiteral("000044"), int(linhas.size()));
    // The block was drawn with exactly one code for each prepared row, so the indexes match.
    // Drawing before the posting keeps the counter's connection out of the transaction.
    for (size_t i = 0; i < linhas.size(); ++i)
        linhas[i].codigo = codigos[int(i)];

    core::postar(c.Conexao, [&] {
        // From here on `t` has the locked amounts, and the new balance is computed from them and
        // not from the copy on the screen.
        const Travada t = travarParcela(c.Conexao, parcela.CODIGO, parcela.SITUACAO, parcela.VALOR_ATUAL);
        // the receipts as they stand now, under the instalment's lock
        const QList<Recebimento> recebimentos =
            lerRecebimentos(c.Conexao, parcela.CODIGO, parcela.CODCLIENTE, previsto.data);
        // The prepared rows come from the earlier reading, so a different number of receipts means
        // that they no longer cover what is about to be deleted.
        if (recebimentos.size() != previsto.recebimentos.size())
            throw Recusa(kParcelaAlterada);
        // what the receipts took from the balance: the money kept (paid less the
        // change), plus the interest they charged, less the discount they gave
        Moeda pago, saldo;
        // Works out what to give back to the balance: the money kept, less interest, plus
        // discount. With 110 paid, 7 change, 5 interest and 2 discount, `aplicado` is 103 and
        // `saldo` is 103 - 5 + 2 = 100. Interest did not lower the balance, while the discount
        // did. `pago` adds up the 103, to be taken off VALOR_PAGO.
        for (const Recebimento& r : recebimentos) {
            const Moeda aplicado = r.VALOR_PAGO - r.TROCO;
            pago += aplicado;
            saldo += aplicado - r.VALOR_JUROS + r.VALOR_DESCONTO;
        }
        QDateTime anterior;
        {
            db::Consulta q(c.Conexao, QStringLiteral("select max(DATA) as DATA from c000050 where CODCONTA = :conta "
                                                     "and CODCLIENTE = :cliente and DATA < :datai"));
            q.param(QStringLiteral("conta"), contaDoRecibo(parcela.CODIGO))
                .param(QStringLiteral("cliente"), parcela.CODCLIENTE)
                .param(QStringLiteral("datai"), QDateTime(previsto.data, QTime(0, 0)));
            // An aggregate returns a row even when nothing matches, so the null test is what
            // detects that there is no earlier receipt.
            if (q.proxima() && !q.ehNulo(QStringLiteral("DATA")))
                anterior = q.dataHora(QStringLiteral("DATA"));
        }
        for (const caixa::Lancamento& l : linhas)
            caixa::inserirLancamento(c.Conexao, l);
        if (!debito.codigo.isEmpty())
            caixa::inserirLancamentoBanco(c.Conexao, debito);
        db::Consulta u(c.Conexao, QStringLiteral("update c000049 set VALOR_ATUAL = :atual, VALOR_PAGO = :pago, "
                                                 "SITUACAO = 1, DATA_PAGAMENTO = :pagamento where CODIGO = :codigo"));
        // The payment date falls back to that of the latest earlier receipt, or to null when the
        // reversed ones were the first. The instalment is open again in either case, since the
        // statement sets SITUACAO to 1.
        u.param(QStringLiteral("atual"), t.VALOR_ATUAL + saldo)
            .param(QStringLiteral("pago"), t.VALOR_PAGO - pago)
            .param(QStringLiteral("pagamento"), anterior.isValid() ? QVariant(anterior) : QVariant())
            .param(QStringLiteral("codigo"), parcela.CODIGO);
        u.executar();
        // Uses the same account, client and midnight date as the reading under lock, so the
        // receipts that were summed are the ones removed.
        db::Consulta d(c.Conexao, QStringLiteral("delete from c000050 where CODCONTA = :conta and CODCLIENTE = :cliente "
                                                 "and DATA = :datai"));
        d.param(QStringLiteral("conta"), contaDoRecibo(parcela.CODIGO))
            .param(QStringLiteral("cliente"), parcela.CODCLIENTE)
            .param(QStringLiteral("datai"), QDateTime(previsto.data, QTime(0, 0)));
        d.executar();
        // the remainder a partial payment of that day opened, while nobody paid it
        db::Consulta re(c.Conexao, QStringLiteral("delete from c000049 where CODCLIENTE = :cliente and CODVENDA = 'RESTAN' "
                                                  "and CODIGO like '%/RE' and DATA_EMISSAO = :datai and SITUACAO = 1 "
                                                  "and coalesce(VALOR_PAGO, 0) = 0"));
        // The coalesce in the statement counts a null VALOR_PAGO as zero, so a remainder without
        // payments qualifies whichever way it was stored.
        re.param(QStringLiteral("cliente"), parcela.CODCLIENTE)
            .param(QStringLiteral("datai"), QDateTime(previsto.data, QTime(0, 0)));
        re.executar();
    });
    registrarUsuario(c.conn, op,
                     QStringLiteral("Estornou Conta Nr: ") + parcela.DOCUMENTO + QStringLiteral(" Cliente: ") +
                         nome.left(40),
                     3);
}

// Changes a single column, yet still goes through travarParcela, so the number is not written to
// an instalment that was paid or altered after the list was read.
void gravarNossoNumero(db::Conexao& conexao, const ParcelaDaLista& parcela, const QString& nossoNumero) {
    core::postar(conexao, [&] {
        travarParcela(conexao, parcela.CODIGO, parcela.SITUACAO, parcela.VALOR_ATUAL);
        db::Consulta u(conexao, QStringLiteral("update c000049 set NOSSONUMERO = :nosso where CODIGO = :codigo"));
        u.param(QStringLiteral("nosso"), nossoNumero).param(QStringLiteral("codigo"), parcela.CODIGO);
        u.executar();
    });
}

// The left joins return the instalment even when its client or seller is missing, with an empty
// name. The editable columns go into `campos`; the others identify the instalment or serve as the
// reading that alterarParcela checks against.
std::optional<ParcelaAlteravel> lerParcelaAlteravel(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao,
                   QStringLiteral("select cr.CODIGO, cr.CODVENDA, cr.CODCLIENTE, cli.NOME as NOME_CLIENTE, "
                                  "cr.CODVENDEDOR, ven.NOME as NOME_VENDEDOR, cr.SITUACAO, cr.VALOR_ATUAL, cr.VALOR_PAGO, "
                                  "cr.DATA_EMISSAO, cr.DATA_VENCIMENTO, cr.DOCUMENTO, cr.TIPO, cr.CODCEDENTE, "
                                  "cr.NOSSONUMERO, cr.VALOR_ORIGINAL from c000049 cr "
                                  "left join c000007 cli on cli.CODIGO = cr.CODCLIENTE "
                                  "left join c000008 ven on ven.CODIGO = cr.CODVENDEDOR where cr.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    ParcelaAlteravel p;
    p.CODIGO = q.texto(QStringLiteral("CODIGO"));
    p.CODVENDA = q.texto(QStringLiteral("CODVENDA"));
    p.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
    p.nome_cliente = q.texto(QStringLiteral("NOME_CLIENTE"));
    p.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
    p.nome_vendedor = q.texto(QStringLiteral("NOME_VENDEDOR"));
    p.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
    p.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
    auto d = [&](const char* c) {
        const QString n = QString::fromLatin1(c);
        return q.ehNulo(n) ? QDateTime() : q.dataHora(n);
    };
    p.campos.DATA_EMISSAO = d("DATA_EMISSAO");
    p.campos.DATA_VENCIMENTO = d("DATA_VENCIMENTO");
    p.campos.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
    p.campos.TIPO = q.texto(QStringLiteral("TIPO"));
    p.campos.CODCEDENTE = q.texto(QStringLiteral("CODCEDENTE"));
    p.campos.NOSSONUMERO = q.texto(QStringLiteral("NOSSONUMERO"));
    p.campos.VALOR_ORIGINAL = q.moeda(QStringLiteral("VALOR_ORIGINAL"));
    return p;
}

// Returns the first field that fails, in the order client, due date, amount, so the screen can
// point to it. Nothing is read or written here. `mensagem` may be null when just the field
// matters.
CampoAlteracao conferirAlteracao(const ParcelaAlteravel& p, const Alteracao& a, QString* mensagem) {
    auto recusar = [&](CampoAlteracao campo, const char* texto) {
        if (mensagem)
            *mensagem = QString::fromUtf8(texto);
        return campo;
    };
    const QString cliente = p.CODCLIENTE.trimmed();
    // The code "000000" stands for no client, so it is refused like an empty one.
    if (cliente.isEmpty() || cliente == QLatin1String("000000"))
        return recusar(CampoAlteracao::Cliente, "Favor informar o cliente!");
    if (!a.DATA_VENCIMENTO.isValid())
        return recusar(CampoAlteracao::Vencimento, "Favor informar o vencimento!");
    if (a.VALOR_ORIGINAL.ehZero())
        return recusar(CampoAlteracao::Valor, "O valor está zerado!");
    return CampoAlteracao::Nenhum;
}

void alterarParcela(Conexoes c, const Operador& op, const ParcelaAlteravel& lida, const Alteracao& a) {
    QString mensagem;
    // The check is repeated here, so the rules hold even when the caller did not run
    // conferirAlteracao first.
    if (conferirAlteracao(lida, a, &mensagem) != CampoAlteracao::Nenhum)
        throw Recusa(mensagem);
    // amounts written to instalments are brought to cents
    const Moeda valor = a.VALOR_ORIGINAL.arredondar(2);
    core::postar(c.Conexao, [&] {
        const Travada t = travarParcela(c.Conexao, lida.CODIGO, lida.SITUACAO, lida.VALOR_ATUAL);
        // travarParcela has only shown that the row equals the reading, which may itself be of a
        // paid instalment. The update sets VALOR_ATUAL to the full new amount, which would wipe
        // out a partial payment, so the instalment must be open with nothing paid.
        if (t.SITUACAO != 1 || !t.VALOR_PAGO.ehZero())
            throw Recusa(kParcelaAlterada);
        db::Consulta u(c.Conexao,
                       QStringLiteral("update c000049 set DATA_EMISSAO = :emissao, DATA_VENCIMENTO = :vencimento, "
                                      "DOCUMENTO = :documento, TIPO = :tipo, VALOR_ORIGINAL = :valor, "
                                      "VALOR_ATUAL = :valor, CODCEDENTE = :cedente, NOSSONUMERO = :nosso, "
                                      "SITUACAO = 1, FILTRO = 0 where CODIGO = :codigo"));
        // :valor appears twice in the statement and is bound once, so the original amount and the
        // balance are equal after the change. A missing issue date and an empty assignor are
        // stored as null.
        u.param(QStringLiteral("emissao"), a.DATA_EMISSAO.isValid() ? QVariant(a.DATA_EMISSAO) : QVariant())
            .param(QStringLiteral("vencimento"), a.DATA_VENCIMENTO)
            .param(QStringLiteral("documento"), a.DOCUMENTO)
            .param(QStringLiteral("tipo"), a.TIPO)
            .param(QStringLiteral("valor"), valor)
            .param(QStringLiteral("cedente"), a.CODCEDENTE.isEmpty() ? QVariant() : QVariant(a.CODCEDENTE))
            .param(QStringLiteral("nosso"), a.NOSSONUMERO)
            .param(QStringLiteral("codigo"), lida.CODIGO);
        u.executar();
    });
    // Both logs follow the commit. The user log quotes the new document number, while the audit
    // line identifies the instalment by its code, which an alteration does not change.
    auditar(c.econexao2, op, lida.CODIGO, QStringLiteral("ALTEROU"), lida.CODIGO + QStringLiteral(" - ") + lida.nome_cliente);
    registrarUsuario(c.conn, op,
                     QStringLiteral("Alterou Conta Nr: ") + a.DOCUMENTO + QStringLiteral(" do Cliente: ") +
                         lida.nome_cliente,
                     2);
}

QList<Cedente> listarCedentes(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, DESCRICAO, CODCONTA, AGENCIADIG, CONTADIG from c000064 "
                                           "order by DESCRICAO"));
    QList<Cedente> r;
    while (q.proxima()) {
        Cedente c;
        c.CODIGO = q.texto(QStringLiteral("CODIGO"));
        c.DESCRICAO = q.texto(QStringLiteral("DESCRICAO"));
        // The assignor's account comes from the column CODCONTA, the same one the list shows under
        // the alias CONTA_CEDENTE.
        c.CONTA = q.texto(QStringLiteral("CODCONTA"));
        r << c;
    }
    return r;
}

// The update has no condition, so it applies to whatever rows c000001 holds; the settings are not
// kept by key. All three values go in one statement, so a reader does not meet a new rate beside
// an old grace period.
void gravarConfiguracaoJuros(db::Conexao& conexao, const ConfiguracaoJuros& cfg) {
    core::postar(conexao, [&] {
        db::Consulta u(conexao, QStringLiteral("update c000001 set CONTASRECEBER_TAXAJUROS = :taxa, "
                                               "CONTASRECEBER_MULTA = :multa, CONTASRECEBER_CARENCIA = :carencia"));
        u.param(QStringLiteral("taxa"), cfg.taxa)
            .param(QStringLiteral("multa"), cfg.multa)
            .param(QStringLiteral("carencia"), cfg.carencia);
        u.executar();
    });
}

}  // namespace financeiro
