// The cash book and the cash desks.
#include "caixa/movimento_caixa.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/postagem.h"
#include "core/senha_caixa.h"
#include "core/senha_hash.h"
#include "platform/mascara.h"

#include <QDateTime>
#include <algorithm>

namespace caixa {

using core::Moeda;

namespace {

// Used by the reads and by the insert in gravarLancamento, whose list of values follows this same
// order; a column added here must be added there in the same place.
const QString kColunasLancamento =
    QStringLiteral("CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, CODCONTA, MOVIMENTO, HISTORICO");
// Carries its own from clause, so callers add only a where or an order by, using the alias c. The
// left join keeps a desk that has no employee assigned.
const QString kColunasCaixa = QStringLiteral(
    "c.CODIGO, c.DESCRICAO, c.CODFUNCIONARIO, c.DATA, c.SITUACAO, c.SALDO, f.NOME as OPERADOR "
    "from c000045 c left join c000008 f on f.CODIGO = c.CODFUNCIONARIO");

// Null columns become plain defaults: an invalid date, state 0 and a zero balance. Callers can
// therefore use the fields without testing for null, but a desk with no date has to be recognised
// by QDate::isValid.
Caixa caixaDaLinha(const db::Consulta& q) {
    Caixa c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.descricao = q.texto(QStringLiteral("DESCRICAO"));
    c.codfuncionario = q.texto(QStringLiteral("CODFUNCIONARIO"));
    c.operador = q.texto(QStringLiteral("OPERADOR"));
    c.data = q.ehNulo(QStringLiteral("DATA")) ? QDate() : q.data(QStringLiteral("DATA"));
    c.situacao = q.ehNulo(QStringLiteral("SITUACAO")) ? 0 : static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    c.saldo = q.ehNulo(QStringLiteral("SALDO")) ? Moeda() : q.moeda(QStringLiteral("SALDO"));
    return c;
}

Lancamento lancamentoDaLinha(const db::Consulta& q) {
    Lancamento l;
    l.codigo = q.texto(QStringLiteral("CODIGO"));
    l.codcaixa = q.texto(QStringLiteral("CODCAIXA"));
    l.codoperador = q.texto(QStringLiteral("CODOPERADOR"));
    l.data = q.ehNulo(QStringLiteral("DATA")) ? QDate() : q.data(QStringLiteral("DATA"));
    // The three amounts share this rule: a null amount reads as zero.
    auto m = [&](const char* c) {
        const QString n = QLatin1String(c);
        return q.ehNulo(n) ? Moeda() : q.moeda(n);
    };
    l.entrada = m("ENTRADA");
    l.saida = m("SAIDA");
    l.valor = m("VALOR");
    l.codconta = q.texto(QStringLiteral("CODCONTA"));
    l.movimento = q.ehNulo(QStringLiteral("MOVIMENTO")) ? 0 : static_cast<int>(q.inteiro(QStringLiteral("MOVIMENTO")));
    l.historico = q.texto(QStringLiteral("HISTORICO"));
    return l;
}

// Cash book rows are stored at midnight of their business day and looked up by equality on DATA. A
// row written with a time of day would be missed by the day's list, its totals and its closing.
QDateTime meiaNoite(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Returns a copy read before the caller's posting begins. Values that another workstation may
// change in between have to be checked again inside the posting.
Caixa caixaExistente(db::Conexao& conexao, const QString& codigo) {
    auto c = lerCaixa(conexao, codigo);
    if (!c)
        throw Recusa(QStringLiteral("Caixa não cadastrado!"));
    return *c;
}

// Does not open a posting of its own: each caller runs it inside core::postar, so that the state
// changes together with the rows written beside it.
void gravarSituacao(db::Conexao& conexao, const QString& codigo, int situacao) {
    db::Consulta u(conexao, QStringLiteral("update c000045 set SITUACAO = :S where CODIGO = :C"));
    u.param(QStringLiteral("S"), situacao).param(QStringLiteral("C"), codigo).executar();
}

// Shared by gravarSuprimento and gravarSangria. ENTRADA and SAIDA hold positive amounts and VALOR
// carries the sign: a withdrawal of 50,00 is movement 2 with ENTRADA 0, SAIDA 50,00 and VALOR
// -50,00. The accounts are fixed here, whereas the opening and closing entries take theirs from
// contaConfigurada.
QString gravarFixo(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa, Moeda valor,
                   bool saida) {
    if (valor <= Moeda())
        throw Recusa(QStringLiteral("Favor informar o valor!"));
    const Caixa c = caixaExistente(conexao, codigoCaixa);
    Lancamento l = saida ? lancamentoNoCaixa(c, 2, Moeda(), valor, -valor, QStringLiteral("299999"),
                                             QStringLiteral("Retirada de Caixa"))
                         : lancamentoNoCaixa(c, 1, valor, Moeda(), valor, QStringLiteral("199999"),
                                             QStringLiteral("Suprimento de Caixa"));
    // The code is drawn on the second connection before the posting. If the posting is repeated
    // after a conflict, it runs with the same code and does not draw another.
    l.codigo = core::codifica(econexao2, QStringLiteral("000044"));
    core::postar(conexao, [&] { inserirLancamento(conexao, l); });
    return l.codigo;
}

}  // namespace

// A number that is not in the table, such as 24, gives an empty text and no error. The map is
// built once, on the first call. The names are kept as UTF-8 bytes, hence the conversion on the
// way out.
QString nomeMovimento(int movimento) {
    static const std::map<int, const char*> nomes = {
        {0, "IMPLANTAÇÃO DE SALDO"},    {1, "LANCTO. ENTRADA"},       {2, "LANCTO. SAÍDA"},
        {3, "VENDA DINHEIRO"},          {4, "VENDA CREDIÁRIO"},       {5, "VENDA CHEQUE À VISTA"},
        {6, "VENDA CHEQUE À PRAZO"},    {7, "VENDA CARTÃO CRÉDITO"},  {8, "VENDA CARTÃO DÉBITO"},
        {9, "RECEBTO. DINHEIRO"},       {10, "RECEBTO. CHEQUE A.V."}, {11, "RECEBTO. CHEQUE A.P."},
        {12, "RECEBTO. CARTAO"},        {13, "RECEBTO. JUROS"},       {14, "DESCONTO NO RECEBTO"},
        {15, "RECEBTO. BOLETO"},        {16, "OUTRAS ENTRADAS"},      {17, "OUTRAS SAÍDAS"},
        {18, "O.S. DINHEIRO"},          {19, "O.S. CREDIÁRIO"},       {20, "O.S. CHEQUE À VISTA"},
        {21, "O.S. CHEQUE À PRAZO"},    {22, "O.S. CARTÃO CRÉDITO"},  {23, "O.S. CARTÃO DÉBITO"},
        {25, "PAGTO - CAIXA"},          {26, "PAGTO - BANCO"},        {27, "PAGTO - CHEQUE TERC."},
        {40, "VENDA CONVÊNIO"},         {41, "VENDA CONVÊNIO VIDALINK"}, {42, "VENDA FINANCEIRA"},
        {59, "VALE ALIMENTAÇÃO"},       {60, "VALE REFEIÇÃO"},        {61, "VALE COMBUSTÍVEL"},
        {62, "VALE PRESENTE"},          {63, "OUTRAS FORMAS"}};
    const auto it = nomes.find(movimento);
    return it == nomes.end() ? QString() : QString::fromUtf8(it->second);
}

QString situacaoCaixa(int situacao) {
    switch (situacao) {
    case Aberto: return QStringLiteral("ABERTO");
    case Fechado: return QStringLiteral("FECHADO");
    case SemCaixa: return QStringLiteral("SEM CAIXA");
    default: return {};
    }
}

std::optional<Caixa> lerCaixa(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasCaixa + QStringLiteral(" where c.CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return caixaDaLinha(q);
}

QList<Caixa> listarCaixas(db::Conexao& conexao, bool semGeral) {
    // The general desk's code is written out in this statement, while other functions here compare
    // with kCaixaGeral; the two must stay the same or the general desk would show up among the
    // individual ones.
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasCaixa +
                                (semGeral ? QStringLiteral(" where c.CODIGO <> '000099'") : QString()) +
                                QStringLiteral(" order by c.CODIGO"));
    QList<Caixa> r;
    while (q.proxima())
        r.append(caixaDaLinha(q));
    return r;
}

// Inserts or alters a desk's registration only; date, state and balance belong to the opening and
// closing functions. For an alteration the caller passes in lido the row as it was first read,
// which is compared with the table inside the posting, so that a change made by someone else in
// the meantime is not silently overwritten.
void gravarCaixa(db::Conexao& conexao, const Caixa& c, bool inserindo, const std::optional<QString>& senha,
                 const Caixa* lido) {
    // Has to come before the posting, which dereferences lido for an alteration.
    if (!inserindo)
        core::exigirLinhaLida(lido, QStringLiteral("c000045"));
    // Hashed once, outside the posting, so a repeated posting does not do it again. No password,
    // or an empty one, leaves the hash empty and the stored password as it is.
    const QString hash = senha && !senha->isEmpty() ? core::gerarHashSenha(*senha) : QString();
    core::postar(conexao, [&] {
        // Empty text is stored as NULL. The comparison below uses the same conversion; otherwise a
        // desk without an employee would be compared as an empty text against a NULL column.
        auto nulo = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        if (!inserindo)
            core::conferirLinhaLida(conexao, QStringLiteral("c000045"),
                                    {QStringLiteral("DESCRICAO"), QStringLiteral("CODFUNCIONARIO")},
                                    {{QStringLiteral("CODIGO"), lido->codigo},
                                     {QStringLiteral("DESCRICAO"), lido->descricao},
                                     {QStringLiteral("CODFUNCIONARIO"), nulo(lido->codfuncionario)}});
        db::Consulta q(conexao, inserindo ? QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, CODFUNCIONARIO) "
                                                           "values (:C, :D, :F)")
                                          : QStringLiteral("update c000045 set DESCRICAO = :D, CODFUNCIONARIO = :F "
                                                           "where CODIGO = :C"));
        q.param(QStringLiteral("C"), c.codigo)
            .param(QStringLiteral("D"), c.descricao.left(30))
            .param(QStringLiteral("F"), nulo(c.codfuncionario));
        // An alteration that matches no row means the desk is gone. The refusal leaves the posting
        // before the password update is reached.
        if (q.executar() == 0)
            throw Recusa(QStringLiteral("Nenhum registro foi selecionado!"));
        // Kept apart from the main statement so that SENHA is touched only when a new password was
        // given.
        if (!hash.isEmpty()) {
            db::Consulta s(conexao, QStringLiteral("update c000045 set SENHA = :S where CODIGO = :C"));
            s.param(QStringLiteral("S"), hash).param(QStringLiteral("C"), c.codigo).executar();
        }
    });
}

void excluirCaixa(db::Conexao& conexao, const QString& codigo) {
    // Opening, closing and the check of the day all depend on the general desk's row, so it can
    // never be removed.
    if (codigo == kCaixaGeral)
        throw Recusa(QStringLiteral("Caixa geral não pode ser apagado!"));
    core::postar(conexao, [&] {
        db::Consulta d(conexao, QStringLiteral("delete from c000045 where CODIGO = :C"));
        d.param(QStringLiteral("C"), codigo).executar();
    });
}

// Only names fixed in the switch are joined into the SQL, never text from a caller. The result is
// empty when c000001 has no row or the setting is blank, and gravarLancamento then stores a NULL
// account.
QString contaConfigurada(db::Conexao& conexao, ContaConfig conta) {
    QString coluna;
    switch (conta) {
    case ContaConfig::OutrasEntradas: coluna = QStringLiteral("PLANO_OUTRAS_ENTRADAS"); break;
    case ContaConfig::OutrasSaidas: coluna = QStringLiteral("PLANO_OUTRAS_SAIDAS"); break;
    case ContaConfig::VendaAvista: coluna = QStringLiteral("PLANO_VENDA_AV"); break;
    case ContaConfig::VendaAprazo: coluna = QStringLiteral("PLANO_VENDA_AP"); break;
    case ContaConfig::RecebtoCrediario: coluna = QStringLiteral("PLANO_RECEBTO_CREDIARIO"); break;
    case ContaConfig::OrdemServicoAvista: coluna = QStringLiteral("PLANO_OS_AV"); break;
    case ContaConfig::OrdemServicoAprazo: coluna = QStringLiteral("PLANO_OS_AP"); break;
    }
    db::Consulta q(conexao, QStringLiteral("select first 1 ") + coluna + QStringLiteral(" as CONTA from c000001"));
    // the account column is text 6 where it is stored (c000044.CODCONTA)
    return q.proxima() ? q.texto(QStringLiteral("CONTA")).trimmed().left(6) : QString();
}

// The desk's code goes into codoperador, the column by which a desk's entries are later selected.
// codigo and codcaixa stay empty for the caller to fill. The date is the desk's business date, not
// today's. Nothing is calculated here: the caller must pass a valor that agrees with entrada and
// saida, positive for money in and negative for money out.
Lancamento lancamentoNoCaixa(const Caixa& caixa, int movimento, Moeda entrada, Moeda saida, Moeda valor,
                             const QString& conta, const QString& historico) {
    Lancamento l;
    l.codoperador = caixa.codigo;
    l.data = caixa.data;
    l.movimento = movimento;
    l.entrada = entrada;
    l.saida = saida;
    l.valor = valor;
    l.codconta = conta;
    l.historico = historico;
    return l;
}

namespace {

// The row as it goes in, for the postings that set the desk's state themselves
// in the same transaction (the general opening and closing). Prepared once for
// the connection: a posting writes several of these.
void gravarLancamento(db::Conexao& conexao, const Lancamento& l) {
    // Makes no check of the day: other postings should go through inserirLancamento. Empty
    // codcaixa and codconta become NULL, the history is cut to 60 characters, and SITUACAO is
    // always 1 for a new row.
    db::Consulta& q = conexao.preparada(QStringLiteral("insert into c000044 (") + kColunasLancamento +
                                QStringLiteral(", SITUACAO) values (:CODIGO, :CODCAIXA, :CODOPERADOR, :DATA, "
                                               ":ENTRADA, :SAIDA, :VALOR, :CODCONTA, :MOVIMENTO, :HISTORICO, 1)"));
    auto nulo = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    q.param(QStringLiteral("CODIGO"), l.codigo)
        .param(QStringLiteral("CODCAIXA"), nulo(l.codcaixa))
        .param(QStringLiteral("CODOPERADOR"), l.codoperador)
        .param(QStringLiteral("DATA"), meiaNoite(l.data))
        .param(QStringLiteral("ENTRADA"), QVariant::fromValue(l.entrada))
        .param(QStringLiteral("SAIDA"), QVariant::fromValue(l.saida))
        .param(QStringLiteral("VALOR"), QVariant::fromValue(l.valor))
        .param(QStringLiteral("CODCONTA"), nulo(l.codconta))
        .param(QStringLiteral("MOVIMENTO"), l.movimento)
        .param(QStringLiteral("HISTORICO"), l.historico.left(60))
        .executar();
}

}  // namespace

namespace {

// Refuses unless the desk exists, is open and stands on the given day, and, for an individual
// desk, unless the general desk is open too. With travar the select takes a row lock that lasts
// until the transaction ends; without it the answer holds only for the moment of reading.
void lerDiaAberto(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data, bool travar) {
    db::Consulta& q = conexao.preparada(QStringLiteral("select SITUACAO, DATA from c000045 where CODIGO = :C") +
                                        (travar ? QStringLiteral(" with lock") : QString()));
    q.param(0, codigoCaixa);
    if (!q.proxima())
        throw Recusa(QStringLiteral("Caixa %1 não encontrado!").arg(codigoCaixa));
    const int situacao = q.ehNulo(QStringLiteral("SITUACAO")) ? 0 : int(q.inteiro(QStringLiteral("SITUACAO")));
    const QDate dia = q.ehNulo(QStringLiteral("DATA")) ? QDate() : q.data(QStringLiteral("DATA"));
    // The statement belongs to the connection and is used again on later calls, so its cursor is
    // closed as soon as the two values are copied out.
    q.fechar();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (situacao != Aberto)
        throw Recusa(QStringLiteral("O caixa %1 está fechado! Nada foi gravado; abra o caixa para prosseguir.")
                         .arg(codigoCaixa));
    // An invalid date skips this comparison and leaves only the check that the desk is open.
    // Otherwise an entry dated 05/03 is refused once the desk has moved on to 06/03, even though
    // the desk is open.
    if (data.isValid() && dia != data)
        throw Recusa(QStringLiteral("O dia %1 do caixa %2 não está mais aberto (o caixa está no dia %3)! Nada foi "
                                    "gravado.")
                         .arg(data.toString(formato), codigoCaixa, dia.toString(formato)));
    // An individual desk reopened after the general closing still belongs to a
    // closed day. The general desk is only read: while this desk is open and
    // locked here the general closing is refused anyway.
    if (codigoCaixa != kCaixaGeral && !core::caixaAberto(conexao, kCaixaGeral))
        throw Recusa(QStringLiteral("O caixa geral está fechado! Nada foi gravado no caixa %1.").arg(codigoCaixa));
}

}  // namespace

void conferirDiaAberto(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data) {
    // The desk's row is taken with a lock, so the day cannot be closed (the
    // closing writes this row) between the check and the commit. Inside a
    // posting the lock is taken only just before the commit: several desks
    // sharing one cash desk would otherwise wait on each other from their
    // first cash row to their commit, past the posting's retry. The day is read
    // now as well, so that a closed one is refused before anything else is written.
    const QString chave = QStringLiteral("caixa %1 %2").arg(codigoCaixa, data.toString(Qt::ISODate));
    // The check may run after this function has returned, so the code and the date are captured by
    // value; a reference to either could be dangling by then. The connection is captured by
    // reference and must outlive the posting.
    const bool naConfirmacao = core::conferirNaConfirmacao(conexao, chave, [&conexao, codigoCaixa, data] {
        lerDiaAberto(conexao, codigoCaixa, data, true);
    });
    // When the locking check was put off to the commit, this read takes no lock. When it was not,
    // the lock is taken here, and the caller must write and commit in this same transaction for it
    // to protect anything.
    lerDiaAberto(conexao, codigoCaixa, data, !naConfirmacao);
}

// The usual way in for an entry on a day already open. The check comes first, so a closed day is
// refused before the row is written.
void inserirLancamento(db::Conexao& conexao, const Lancamento& l) {
    conferirDiaAberto(conexao, l.codoperador, l.data);
    gravarLancamento(conexao, l);
}

// Checks each distinct desk and day once: five rows for one desk on one day make one check and
// five inserts. A later row with a refused day throws after earlier rows were already inserted, so
// the call belongs inside a posting that undoes them together.
void inserirLancamentos(db::Conexao& conexao, const std::vector<Lancamento>& linhas) {
    std::vector<std::pair<QString, QDate>> conferidos;
    for (const Lancamento& l : linhas) {
        const std::pair<QString, QDate> dia{l.codoperador, l.data};
        if (std::find(conferidos.begin(), conferidos.end(), dia) == conferidos.end()) {
            conferirDiaAberto(conexao, l.codoperador, l.data);
            conferidos.push_back(dia);
        }
        gravarLancamento(conexao, l);
    }
}

// Hands back the query with its parameters bound and no row fetched, so the caller can read a long
// day row by row. It uses the caller's connection and must not outlive it. The general desk gets
// the entries of all desks for the day; any other desk gets its own. The left join keeps entries
// that have no account.
std::unique_ptr<db::Consulta> consultaDoDia(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data) {
    const bool geral = codigoCaixa == kCaixaGeral;
    // ordering by an expression keeps the engine from walking the primary key: the day's
    // rows come from the date index and are sorted, however large the book is
    auto q = std::make_unique<db::Consulta>(
        conexao, QStringLiteral("select c.CODIGO, c.CODOPERADOR, c.MOVIMENTO, c.HISTORICO, c.VALOR, c.ENTRADA, "
                                "c.SAIDA, c.CODCONTA, p.CONTA as NOMECONTA from c000044 c left join c000035 p on "
                                "p.CODIGO = c.CODCONTA where c.DATA = :D") +
                     (geral ? QString() : QStringLiteral(" and c.CODOPERADOR = :C")) +
                     QStringLiteral(" order by c.CODIGO || ''"));
    q->param(QStringLiteral("D"), meiaNoite(data));
    if (!geral)
        q->param(QStringLiteral("C"), codigoCaixa);
    return q;
}

// Selects the same rows as consultaDoDia but loads them all into memory, with CODCAIXA,
// CODOPERADOR and DATA and without the account's name.
QList<Lancamento> lancamentosDoDia(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data) {
    const bool geral = codigoCaixa == kCaixaGeral;
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasLancamento +
                                QStringLiteral(" from c000044 where DATA = :D") +
                                (geral ? QString() : QStringLiteral(" and CODOPERADOR = :C")) +
                                QStringLiteral(" order by CODIGO"));
    // The :C parameter is in the text only for an individual desk, so it is bound under the same
    // condition.
    q.param(QStringLiteral("D"), meiaNoite(data));
    if (!geral)
        q.param(QStringLiteral("C"), codigoCaixa);
    QList<Lancamento> r;
    while (q.proxima())
        r.append(lancamentoDaLinha(q));
    return r;
}

std::optional<Lancamento> lerLancamento(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao,
                   QStringLiteral("select ") + kColunasLancamento + QStringLiteral(" from c000044 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lancamentoDaLinha(q);
}

// A movement that did not occur on the day counts as zero, so callers need not test for it.
Moeda Totais::movimento(int m) const {
    const auto it = porMovimento.find(m);
    return it == porMovimento.end() ? Moeda() : it->second;
}

// Each code given is added as it comes, so a code listed twice counts twice.
Moeda Totais::soma(std::initializer_list<int> movimentos) const {
    Moeda s;
    for (int m : movimentos)
        s += movimento(m);
    return s;
}

// One grouped row per kind of movement feeds both the overall totals and the totals by movement.
// For the general desk the sums run over all desks of the day, as in lancamentosDoDia.
Totais totaisDoDia(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data) {
    const bool geral = codigoCaixa == kCaixaGeral;
    // decimal sums in the engine: ten rows of 0,10 are 1,00, not 0,9999999999999999
    db::Consulta q(conexao,
                   QStringLiteral("select MOVIMENTO, sum(cast(ENTRADA as numeric(18,4))) as E, "
                                  "sum(cast(SAIDA as numeric(18,4))) as S, sum(cast(VALOR as numeric(18,4))) as V "
                                  "from c000044 where DATA = :D") +
                       (geral ? QString() : QStringLiteral(" and CODOPERADOR = :C")) +
                       QStringLiteral(" group by MOVIMENTO"));
    q.param(QStringLiteral("D"), meiaNoite(data));
    if (!geral)
        q.param(QStringLiteral("C"), codigoCaixa);
    Totais t;
    auto m = [&](const char* c) {
        const QString n = QLatin1String(c);
        return q.ehNulo(n) ? Moeda() : q.moeda(n);
    };
    // An entry of 100,00 under movement 1 and a withdrawal of 30,00 under movement 2 give entradas
    // 100,00, saidas 30,00, and 100,00 and -30,00 by movement. Rows with no movement still count
    // in entradas and saidas but appear under no code.
    while (q.proxima()) {
        t.entradas += m("E");
        t.saidas += m("S");
        if (!q.ehNulo(QStringLiteral("MOVIMENTO")))
            t.porMovimento[static_cast<int>(q.inteiro(QStringLiteral("MOVIMENTO")))] += m("V");
    }
    return t;
}

// Looks for a row of the day whose CODCAIXA is the general desk. The opening row fills that
// column, and so does a manual entry, with its own desk; entries built by lancamentoNoCaixa leave
// it empty unless the caller sets it.
bool existeAbertura(db::Conexao& conexao, const QDate& data) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000044 where DATA = :D and CODCAIXA = :C"));
    q.param(QStringLiteral("D"), meiaNoite(data)).param(QStringLiteral("C"), kCaixaGeral);
    return q.proxima();
}

// Opens the day for the general desk. proposto is written as the opening entry and digitado is the
// amount the day should really start with; any difference becomes a second entry, so that the
// carried balance and its correction both stay visible in the book.
void abrirCaixaGeral(db::Conexao& conexao, db::Conexao& econexao2, const QDate& data, Moeda proposto,
                     Moeda digitado) {
    if (!data.isValid())
        throw Recusa(QStringLiteral("Data inválida!"));
    // Checked here so that the common refusal comes before any code is drawn, and again inside the
    // posting, because another workstation may open the same date in between.
    if (existeAbertura(conexao, data))
        throw Recusa(QStringLiteral("Já existe um caixa com esta data! Favor verificar"));
    const QString contaEntradas = contaConfigurada(conexao, ContaConfig::OutrasEntradas);
    const QString contaSaidas = contaConfigurada(conexao, ContaConfig::OutrasSaidas);
    const bool acerto = digitado != proposto;
    // Codes are drawn for exactly the rows to be written: the first for the opening, the second
    // only when there is an adjustment.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000044"), acerto ? 2 : 1);
    core::postar(conexao, [&] {
        // The general desk's row is taken first: a second workstation opening the same
        // date waits here (the posting's conflict retry) and then sees the first one's
        // opening row, instead of both finding none.
        db::Consulta trava(conexao, QStringLiteral("update c000045 set DATA = :D, SITUACAO = 1 where CODIGO = :C"));
        if (trava.param(QStringLiteral("D"), meiaNoite(data)).param(QStringLiteral("C"), kCaixaGeral).executar() == 0)
            throw Recusa(QStringLiteral("Caixa geral não cadastrado!"));
        if (existeAbertura(conexao, data))
            throw Recusa(QStringLiteral("Já existe um caixa com esta data! Favor verificar"));
        // The other desks move to the new date in a state that is not open, so each one must be
        // opened by itself before conferirDiaAberto lets entries in.
        db::Consulta outros(conexao,
                            QStringLiteral("update c000045 set DATA = :D, SITUACAO = 3 where CODIGO <> :C"));
        outros.param(QStringLiteral("D"), meiaNoite(data)).param(QStringLiteral("C"), kCaixaGeral).executar();
        // Only code and date are filled, because lancamentoNoCaixa uses nothing else of the desk.
        Caixa geral;
        geral.codigo = kCaixaGeral;
        geral.data = data;
        Lancamento abertura = lancamentoNoCaixa(geral, 0, proposto, Moeda(), proposto, contaEntradas,
                                                QStringLiteral("S A L D O   A N T E R I O R"));
        abertura.codigo = codigos.at(0);
        // This is what existeAbertura searches for; without it the same date could be opened a
        // second time.
        abertura.codcaixa = kCaixaGeral;
        gravarLancamento(conexao, abertura);
        if (acerto) {
            const QString h = QStringLiteral("Acerto do Saldo Anterior");
            // With 500,00 proposed and 480,00 typed, the adjustment is movement 2 with SAIDA 20,00
            // and VALOR -20,00, and the day starts at 480,00. With 530,00 typed it is movement 1
            // with ENTRADA and VALOR 30,00. VALOR is digitado minus proposto in both cases.
            Lancamento a = digitado > proposto
                               ? lancamentoNoCaixa(geral, 1, digitado - proposto, Moeda(), digitado - proposto,
                                                   contaEntradas, h)
                               : lancamentoNoCaixa(geral, 2, Moeda(), proposto - digitado, digitado - proposto,
                                                   contaSaidas, h);
            a.codigo = codigos.at(1);
            gravarLancamento(conexao, a);
        }
    });
}

// Opens one desk and, when suprimento is positive, moves that amount from the general desk to it
// with two entries. For 100,00 the desk gets +100,00 and the general desk -100,00, so the day's
// total over all desks does not change.
void abrirCaixaIndividual(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, Moeda suprimento) {
    const Caixa c = caixaExistente(conexao, codigo);
    QStringList codigos;
    if (suprimento > Moeda())
        codigos = core::codificaBloco(econexao2, QStringLiteral("000044"), 2);
    const QString contaEntradas = contaConfigurada(conexao, ContaConfig::OutrasEntradas);
    const QString contaSaidas = contaConfigurada(conexao, ContaConfig::OutrasSaidas);
    core::postar(conexao, [&] {
        gravarSituacao(conexao, c.codigo, Aberto);
        // The list of codes also serves as the flag: it is empty when there is no amount to hand
        // over, and then only the state changes.
        if (codigos.isEmpty())
            return;
        const QString h = QStringLiteral("Suprimento para o Caixa ") + c.codigo;
        Lancamento noCaixa = lancamentoNoCaixa(c, 1, suprimento, Moeda(), suprimento, contaEntradas, h);
        noCaixa.codigo = codigos.at(0);
        Caixa geral = c;  // both rows take the desk's date
        geral.codigo = kCaixaGeral;
        Lancamento noGeral = lancamentoNoCaixa(geral, 2, Moeda(), suprimento, -suprimento, contaSaidas, h);
        noGeral.codigo = codigos.at(1);
        // the opening sets the desk's state itself, as the general opening does
        gravarLancamento(conexao, noCaixa);
        // Both entries are in the same posting as the change of state, so the money cannot leave
        // one desk without arriving at the other.
        gravarLancamento(conexao, noGeral);
    });
}

// Only the state changes; no balance is stored for an individual desk. This update writes the very
// row that conferirDiaAberto locks, so a closing and an entry being committed on that desk cannot
// both go ahead at once.
void fecharCaixaIndividual(db::Conexao& conexao, const QString& codigo) {
    const Caixa c = caixaExistente(conexao, codigo);
    core::postar(conexao, [&] { gravarSituacao(conexao, c.codigo, Fechado); });
}

// Closes the day and returns the balance left after the withdrawal, which is also stored in SALDO.
// Every individual desk must be closed beforehand.
Moeda fecharCaixaGeral(db::Conexao& conexao, db::Conexao& econexao2, Moeda retirada) {
    const Caixa geral = caixaExistente(conexao, kCaixaGeral);
    auto conferirIndividuais = [&] {
        db::Consulta q(conexao,
                       QStringLiteral("select first 1 CODIGO from c000045 where CODIGO <> :C and SITUACAO = 1"));
        q.param(QStringLiteral("C"), kCaixaGeral);
        if (q.proxima())
            throw Recusa(QStringLiteral(
                "Existem caixas individuais abertos! Para prosseguir é necessário o fechamento dos mesmos!"));
    };
    // The first call refuses before a code is drawn. The one inside the posting is the one that
    // counts, since a desk may be opened between the two.
    conferirIndividuais();
    const QString codigo = retirada > Moeda() ? core::codifica(econexao2, QStringLiteral("000044")) : QString();
    const QString contaSaidas = contaConfigurada(conexao, ContaConfig::OutrasSaidas);
    return core::postarComResultado(conexao, [&] {
        gravarSituacao(conexao, kCaixaGeral, Fechado);  // takes the general desk's row first
        conferirIndividuais();
        // The total is read before the withdrawal row is inserted, and the withdrawal is then
        // subtracted by hand: a day's balance of 700,00 with 200,00 withdrawn stores 500,00.
        // Inserting the row first would subtract it twice.
        const Moeda saldo = totaisDoDia(conexao, kCaixaGeral, geral.data).saldo() - retirada;
        if (!codigo.isEmpty()) {
            // Written with kHistoricoRetirada because reabrirCaixa finds this row by that exact
            // text when the closing is undone.
            Lancamento l = lancamentoNoCaixa(geral, 2, Moeda(), retirada, -retirada, contaSaidas, kHistoricoRetirada);
            l.codigo = codigo;
            gravarLancamento(conexao, l);
        }
        db::Consulta u(conexao, QStringLiteral("update c000045 set SALDO = :S where CODIGO = :C"));
        u.param(QStringLiteral("S"), QVariant::fromValue(saldo)).param(QStringLiteral("C"), kCaixaGeral).executar();
        return saldo;
    });
}

// Undoes a closing. An individual desk merely gets its open state back, whatever state it was in;
// the general desk must be closed, and its closing withdrawal and stored balance are undone as
// well.
void reabrirCaixa(db::Conexao& conexao, const QString& codigo) {
    const Caixa c = caixaExistente(conexao, codigo);
    if (!c.geral()) {
        core::postar(conexao, [&] { gravarSituacao(conexao, c.codigo, Aberto); });
        return;
    }
    if (c.situacao != Fechado)
        throw Recusa(QStringLiteral("Caixa não está fechado!"));
    core::postar(conexao, [&] {
        // Only the closing withdrawal itself: a manual entry whose history happens to
        // begin with the same words stays.
        db::Consulta d(conexao, QStringLiteral("delete from c000044 where DATA = :D and CODOPERADOR = :C and "
                                               "MOVIMENTO = 2 and HISTORICO = :H"));
        d.param(QStringLiteral("D"), meiaNoite(c.data))
            .param(QStringLiteral("C"), kCaixaGeral)
            .param(QStringLiteral("H"), kHistoricoRetirada)
            .executar();
        // The balance goes back to zero because the next closing works it out again from the day's
        // entries.
        db::Consulta u(conexao, QStringLiteral("update c000045 set SITUACAO = 1, SALDO = 0 where CODIGO = :C"));
        u.param(QStringLiteral("C"), kCaixaGeral).executar();
    });
}

// Movements 1 and 2 are the plain entry and withdrawal. Supplies, withdrawals and opening
// adjustments are written with the same two numbers, so they pass here too; sales, receipts and
// the opening balance do not.
void conferirAlteravel(const Lancamento& l) {
    if (l.movimento != 1 && l.movimento != 2)
        throw Recusa(QStringLiteral("Este lançamento não pode ser alterado!"));
}

// An empty codigo inserts a new entry on the desk's current day; a filled one alters an existing
// entry, which keeps its code, desk and date while account, history, direction and amount are
// replaced. Returns the entry's code in both cases.
QString gravarLancamentoManual(db::Conexao& conexao, db::Conexao& econexao2, const LancamentoManual& m) {
    if (m.valor.ehZero())
        throw Recusa(QStringLiteral("Valor informar um valor válido!"));
    Lancamento l;
    if (m.codigo.isEmpty()) {
        const Caixa c = caixaExistente(conexao, m.codcaixa);
        l.codoperador = l.codcaixa = c.codigo;
        l.data = c.data;
    } else {
        auto existente = lerLancamento(conexao, m.codigo);
        if (!existente)
            throw Recusa(QStringLiteral("Registro não encontrado!!"));
        conferirAlteravel(*existente);
        l = *existente;
    }
    l.codconta = m.codconta.trimmed().isEmpty() ? QString() : core::zerarcodigo(m.codconta.trimmed(), 6);
    l.historico = m.historico;
    // The saida flag alone sets the direction, so an alteration can turn an entry into a
    // withdrawal. For 80,00 going out the row holds movement 2, ENTRADA 0, SAIDA 80,00 and VALOR
    // -80,00.
    l.movimento = m.saida ? 2 : 1;
    l.entrada = m.saida ? Moeda() : m.valor;
    l.saida = m.saida ? m.valor : Moeda();
    l.valor = m.saida ? -m.valor : m.valor;
    if (m.codigo.isEmpty())
        l.codigo = core::codifica(econexao2, QStringLiteral("000044"));
    core::postar(conexao, [&] {
        if (m.codigo.isEmpty()) {
            inserirLancamento(conexao, l);
            return;
        }
        // Uses the entry's own stored date, so an entry of a day that the desk has already left
        // cannot be altered.
        conferirDiaAberto(conexao, l.codoperador, l.data);
        // The movement is tested again in the statement because the entry was read before the
        // posting. If it was deleted or became another kind since then, no row matches and the
        // alteration is refused.
        db::Consulta u(conexao, QStringLiteral("update c000044 set ENTRADA = :E, SAIDA = :S, VALOR = :V, "
                                               "CODCONTA = :CONTA, MOVIMENTO = :M, HISTORICO = :H where CODIGO = :C "
                                               "and MOVIMENTO in (1, 2)"));
        u.param(QStringLiteral("E"), QVariant::fromValue(l.entrada))
            .param(QStringLiteral("S"), QVariant::fromValue(l.saida))
            .param(QStringLiteral("V"), QVariant::fromValue(l.valor))
            .param(QStringLiteral("CONTA"), l.codconta.isEmpty() ? QVariant() : QVariant(l.codconta))
            .param(QStringLiteral("M"), l.movimento)
            .param(QStringLiteral("H"), l.historico.left(60))
            .param(QStringLiteral("C"), l.codigo);
        if (u.executar() == 0)
            throw Recusa(QStringLiteral("Este lançamento não pode ser alterado!"));
    });
    return l.codigo;
}

// Returns the entry as it was read before the deletion, so the caller still has its contents. As
// with an alteration, the entry's desk must be open and still on the entry's day.
Lancamento excluirLancamentoManual(db::Conexao& conexao, const QString& codigo) {
    auto l = lerLancamento(conexao, codigo);
    if (!l || (l->movimento != 1 && l->movimento != 2))
        throw Recusa(QStringLiteral("Este lançamento não pode ser excluído!"));
    core::postar(conexao, [&] {
        conferirDiaAberto(conexao, l->codoperador, l->data);
        db::Consulta d(conexao, QStringLiteral("delete from c000044 where CODIGO = :C and MOVIMENTO in (1, 2)"));
        d.param(QStringLiteral("C"), codigo).executar();
    });
    return *l;
}

QString gravarSuprimento(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa, Moeda valor) {
    return gravarFixo(conexao, econexao2, codigoCaixa, valor, false);
}

QString gravarSangria(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa, Moeda valor) {
    return gravarFixo(conexao, econexao2, codigoCaixa, valor, true);
}

// With a six-character code the widths are 6 + 4 + 45 + 1 + 11 = 67, the length of the rules drawn
// by demonstrativoFinanceiro. Longer names are cut at 45; a value longer than 11 characters is not
// cut and makes the line wider.
QString linhaDemonstrativo(const QString& codigo, const QString& nome, Moeda valor) {
    const QString v = platform::formatarMascara(valor.toDouble(), QStringLiteral("###,###,##0.00"));
    return codigo + QStringLiteral("    ") + nome.left(45).leftJustified(45, u' ') + u' ' + v.rightJustified(11, u' ');
}

// Returns the day's statement as fixed-width text lines, first the accounts of TIPO 1 and then
// those of TIPO 2, each with its own total. Entries with no account, or with one missing from the
// chart, do not appear.
QStringList demonstrativoFinanceiro(db::Conexao& conexao, const QString& codigoCaixa, const QDate& data) {
    const bool geral = codigoCaixa == kCaixaGeral;
    const QString asteriscos(67, u'*');
    const QString hifens(67, u'-');
    const QString cabecalho = QStringLiteral("CODIGO    NOME DA CONTA                                  VALOR - R$");
    QStringList linhas;
    auto bloco = [&](int tipo, const QString& titulo, const QString& rotuloTotal) {
        // There is no where clause: the desk, day and type conditions continue the join's on
        // clause, which for an inner join filters the same way. This is why each added piece
        // begins with "and".
        db::Consulta q(conexao,
                       QStringLiteral("select plano.CONTA, plano.CODIGO, sum(cast(caixa.VALOR as numeric(18,4))) as "
                                      "TOTAL from c000035 plano join c000044 caixa on plano.CODIGO = caixa.CODCONTA") +
                           (geral ? QString() : QStringLiteral(" and caixa.CODOPERADOR = :C")) +
                           QStringLiteral(" and caixa.DATA = :D and plano.TIPO = :T group by plano.CONTA, plano.CODIGO"));
        if (!geral)
            q.param(QStringLiteral("C"), codigoCaixa);
        q.param(QStringLiteral("D"), meiaNoite(data)).param(QStringLiteral("T"), tipo);
        // The heading is written before any row is fetched, so a block without entries still
        // prints its heading and a total of zero.
        linhas << titulo << asteriscos << cabecalho << hifens;
        Moeda total;
        while (q.proxima()) {
            const Moeda v = q.ehNulo(QStringLiteral("TOTAL")) ? Moeda() : q.moeda(QStringLiteral("TOTAL"));
            total += v;
            linhas << linhaDemonstrativo(q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CONTA")), v);
        }
        linhas << hifens
               << rotuloTotal + platform::formatarMascara(total.toDouble(), QStringLiteral("###,###,##0.00"))
                                    .rightJustified(11, u' ');
    };
    bloco(1, QStringLiteral("                         R E C E I T A S                           "),
          QStringLiteral("TOTAL DAS RECEITAS....................................: "));
    linhas << asteriscos;
    // Withdrawals are stored with a negative VALOR and the sums are printed as they stand, so this
    // block's amounts and total normally carry a minus sign.
    bloco(2, QStringLiteral("                         D E S P E S A S                           "),
          QStringLiteral("TOTAL DAS DESPESAS....................................: "));
    return linhas;
}

}  // namespace caixa
