/*
 * Builds the cash desk reports for a period, optionally narrowed to one desk and one account. The
 * text of the chosen report drives the work: it selects the model, the kinds of movement listed
 * and a few of the totals. The totals are gathered first into one heading row, the entries are
 * read next, and both go to an assembly step that the payables report also uses. Conditions and
 * parameters come from a matching pair of helpers, so a condition added to one needs its value in
 * the other.
 */
#include "caixa/relatorios_caixa.h"

#include "caixa/movimento_caixa.h"
#include "core/texto.h"

#include <QTime>
#include <map>
#include <utility>

namespace caixa {

using core::Moeda;

namespace {

// These texts are both the choices offered and the keys compared later to pick model, filter and
// totals, so a changed wording must come from here.
const QString kFolha = QStringLiteral("FOLHA DE CAIXA");
const QString kSaidas = QStringLiteral("RESUMO DE SAÍDAS");
const QString kRecebimentos = QStringLiteral("RESUMO DE RECEBIMENTOS");
const QString kSeparador = QStringLiteral("---");
const QString kResumoFolha = QStringLiteral("RESUMO DA FOLHA DO CAIXA");

bool todos(const QString& escolha, const char* palavra) {
    return escolha.isEmpty() || escolha == QLatin1String(palavra);
}

// The desk and account conditions, always as parameters: the entries come
// from lookups but the combo boxes are editable text.
QString condicoes(const PedidoRelatorioCaixa& p) {
    QString c;
    if (!todos(p.caixa, "TODOS"))
        c += QStringLiteral(" and CODOPERADOR = :caixa");
    if (!todos(p.conta, "TODAS"))
        c += QStringLiteral(" and CODCONTA = :conta");
    return c;
}

// Binds exactly the placeholders that condicoes wrote, under the same tests. Desk and account are
// cut to the six-character code that starts the entry.
void parametros(db::Consulta& q, const PedidoRelatorioCaixa& p) {
    // the last day whole, whatever time a row carries
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    // Exclusive limit: a period ending 31/01 stops before 01/02 at 00:00.
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
    if (!todos(p.caixa, "TODOS"))
        q.param(QStringLiteral("caixa"), p.caixa.left(6));
    if (!todos(p.conta, "TODAS"))
        q.param(QStringLiteral("conta"), p.conta.left(6));
}

// A kind with no rows in the period is absent from the map and adds nothing.
Moeda soma(const std::map<int, Moeda>& k, std::initializer_list<int> tipos) {
    Moeda s;
    for (int t : tipos) {
        const auto it = k.find(t);
        if (it != k.end())
            s += it->second;
    }
    return s;
}

}  // namespace

QString textoData(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QStringList relatoriosCaixa() { return {kFolha, kSaidas, kRecebimentos, kSeparador, kResumoFolha}; }

QString logRelatorioCaixa(const QString& relatorio) {
    return QStringLiteral("Abriu Relatorio Caixa - ") + core::RemoveAcentos(relatorio);
}

// Fills the texts and the numbered totals of the heading row. The totals follow the desk and
// account filters, except the sales' discounts and additions.
core::LinhaRelatorio linhaRelatorioCaixa(db::Conexao& Conexao, const PedidoRelatorioCaixa& p) {
    core::LinhaRelatorio l;
    l.LINHA[1] = QStringLiteral("PERÍODO : ") + textoData(p.inicio) + QStringLiteral(" A ") + textoData(p.fim);
    if (!todos(p.caixa, "TODOS"))
        l.LINHA[2] = QStringLiteral("CAIXA: ") + p.caixa;
    if (!todos(p.conta, "TODAS"))
        l.LINHA[2] += QStringLiteral("   Conta: ") + p.conta;

    // One pass over the period grouped by kind and state instead of a sub-select
    // per kind; the sums are decimal in the engine.
    Moeda entradas, saidas, canceladas, dinheiro;
    // Sum of VALOR by kind of movement, for rows in state 1 only.
    std::map<int, Moeda> k;
    {
        db::Consulta q(Conexao,
                       QStringLiteral("select MOVIMENTO, SITUACAO, sum(cast(VALOR as numeric(18,4))) as V, "
                                      "sum(cast(SAIDA as numeric(18,4))) as S, "
                                      "sum(cast(ENTRADA as numeric(18,4))) as E from c000044 "
                                      "where DATA >= :datai and DATA < :dataf") +
                           condicoes(p) + QStringLiteral(" group by MOVIMENTO, SITUACAO"));
        parametros(q, p);
        while (q.proxima()) {
            const Moeda v = q.moeda(QStringLiteral("V"));
            // The three running totals take rows of every state; only the split by kind below is
            // limited to state 1.
            entradas += v;
            saidas += q.moeda(QStringLiteral("S"));
            dinheiro += q.moeda(QStringLiteral("E"));
            // A null state reads as 0, so the row counts neither as cancelled nor under a kind.
            const int situacao = q.ehNulo(QStringLiteral("SITUACAO")) ? 0 : int(q.inteiro(QStringLiteral("SITUACAO")));
            if (situacao == 2)
                canceladas += v;
            else if (situacao == 1 && !q.ehNulo(QStringLiteral("MOVIMENTO")))
                k[int(q.inteiro(QStringLiteral("MOVIMENTO")))] += v;
        }
    }
    // the sales' discounts and additions are not restricted by desk or account
    Moeda descontos, acrescimos;
    {
        db::Consulta q(Conexao, QStringLiteral("select sum(cast(DESCONTO as numeric(18,4))) as D, "
                                               "sum(cast(ACRESCIMO as numeric(18,4))) as A from c000048 "
                                               "where DATA >= :datai and DATA < :dataf and SITUACAO = 1"));
        q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
        q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
        if (q.proxima()) {
            descontos = q.moeda(QStringLiteral("D"));
            acrescimos = q.moeda(QStringLiteral("A"));
        }
    }

    auto& V = l.VALOR;
    // Every slot starts at zero, so one that is not set below still holds an amount, and get can
    // dereference it.
    for (auto& v : V)
        v = Moeda();
    // Slots are numbered from 1 as in the report: set(1, ...) writes index 0. The highest slot
    // used is 42, so VALOR must hold at least that many.
    auto set = [&](int n, Moeda m) { V[static_cast<size_t>(n - 1)] = m; };
    auto get = [&](int n) { return *V[static_cast<size_t>(n - 1)]; };
    set(1, entradas);
    set(2, saidas);
    // SALDO is the drawer's balance, the cash book's own (ENTRADA minus SAIDA of
    // the same rows). The signed VALOR already carries every exit as a negative
    // amount, so TOTAL ENTRADAS minus TOTAL SAÍDAS would take each exit off twice;
    // and it holds the sales on credit, which never reach the drawer.
    set(3, dinheiro - saidas);
    // Slots 4 to 9 take kinds 3 to 8, one each: slot 4 is kind 3 and slot 9 is kind 8.
    const int v4a9[] = {3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i)
        set(4 + i, soma(k, {v4a9[i]}));
    set(10, soma(k, {3, 4, 5, 6, 7, 8, 40, 59, 60, 61, 62, 63}));
    // Slots 11 to 17 take kinds 9 to 15. The total in slot 18 is not their plain sum: it leaves
    // out kinds 13 and 14.
    for (int i = 0; i < 7; ++i)
        set(11 + i, soma(k, {9 + i}));
    set(18, soma(k, {9, 10, 11, 12, 15}));
    set(19, soma(k, {25}));
    set(20, soma(k, {26}));
    set(21, soma(k, {27}));
    set(22, soma(k, {25, 26, 27}));
    set(23, soma(k, {2}));
    set(24, soma(k, {17}));
    set(25, soma(k, {2, 17}));
    set(26, soma(k, {18}));
    set(31, soma(k, {19}));
    // Slots 27 to 30 take kinds 20 to 23. Kind 19 sits apart in slot 31, and slot 32 totals kinds
    // 18 to 23.
    for (int i = 0; i < 4; ++i)
        set(27 + i, soma(k, {20 + i}));
    set(32, soma(k, {18, 19, 20, 21, 22, 23}));
    set(34, canceladas);
    set(35, soma(k, {40, 42}));
    set(36, descontos);
    set(37, acrescimos);
    // Slots 38 to 42 take kinds 59 to 63, which are also part of the total in slot 10.
    for (int i = 0; i < 5; ++i)
        set(38 + i, soma(k, {59 + i}));

    // The summary sheet prints a title slightly different from its menu text; the others print the
    // menu text itself.
    l.LINHA[0] = p.relatorio == kResumoFolha ? QStringLiteral("RESUMO DA FOLHA DE CAIXA") : p.relatorio;
    // These replace general totals, so they must run after all the slots are set. For exits, slot
    // 1 becomes kinds 25, 26, 27, 2 and 17, the ones listed. For receipts, slot 10 is narrowed to
    // kinds 3, 5 and 8 before slot 22 uses it: with 10, 20 and 5 there and 40 in slot 18, slot 10
    // is 35 and slot 22 is 75.
    if (p.relatorio == kSaidas) {
        set(1, get(22) + get(25));
    } else if (p.relatorio == kRecebimentos) {
        set(10, get(4) + get(6) + get(9));
        set(22, get(18) + get(10));
    }
    return l;
}

// Reads the entries behind the totals, in all states. Reports other than the two summaries by kind
// get no restriction on MOVIMENTO.
platform::Dataset listaRelatorioCaixa(db::Conexao& Conexao, const PedidoRelatorioCaixa& p) {
    QString cauda;
    if (p.relatorio == kSaidas)
        cauda = QStringLiteral(" and MOVIMENTO in (2,17,25,26,27)");
    else if (p.relatorio == kRecebimentos)
        cauda = QStringLiteral(" and MOVIMENTO in (3,5,8,9,10,11,15,16)");
    db::Consulta q(Conexao, QStringLiteral("select CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, SAIDA, VALOR, CODCONTA, "
                                           "MOVIMENTO, HISTORICO, CODNFSAIDA, SITUACAO from c000044 "
                                           "where DATA >= :datai and DATA < :dataf") +
                                condicoes(p) + cauda + QStringLiteral(" order by CODIGO"));
    parametros(q, p);
    platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fscaixa"), q);
    const int mov = d.indice(QStringLiteral("MOVIMENTO"));
    // The new column goes last in the field list, and one value is appended to every row below, so
    // names and values stay aligned.
    d.campos << QStringLiteral("DESCRICAO_MOVIMENTO");
    for (auto& linha : d.linhas) {
        const QVariant m = linha[mov];
        // A null kind becomes -1 and, like a number outside 0 to 63, gets an empty description
        // without a call to nomeMovimento.
        const int n = m.isNull() ? -1 : m.toInt();
        linha.append(n >= 0 && n <= 63 ? nomeMovimento(n) : QString());
    }
    return d;
}

// Takes the caller's datasets by value and moves them into the report data, so nothing is copied
// when the caller moves them in.
platform::Documento montarRelatorioCaixa(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                         const core::LinhaRelatorio& linha, const QString& modelo,
                                         std::vector<platform::Dataset> proprios) {
    const platform::Modelo m = platform::abrirModelo(modelo, platform::SemModelo::Erro);
    platform::Dados dados;
    for (auto& d : proprios)
        dados.definir(std::move(d));
    dados.definir(core::datasetEmitente(Conexao));
    // The heading row must be saved before the next line, which reads it back through the same
    // connection.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    return platform::montar(m, dados);
}

// The separator or an unknown text returns an empty document before any query runs.
platform::Documento gerarRelatorioCaixa(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                        const PedidoRelatorioCaixa& p) {
    QString modelo;
    if (p.relatorio == kFolha)
        modelo = QStringLiteral("rel\\f000071.fr3");
    else if (p.relatorio == kResumoFolha)
        modelo = QStringLiteral("rel\\f000071_1.fr3");
    else if (p.relatorio == kSaidas)
        modelo = QStringLiteral("rel\\f000072.fr3");
    else if (p.relatorio == kRecebimentos)
        modelo = QStringLiteral("rel\\f000073.fr3");
    else
        return {};
    const core::LinhaRelatorio linha = linhaRelatorioCaixa(Conexao, p);
    std::vector<platform::Dataset> proprios;
    // The summary sheet prints from the totals alone, so its entries are not read.
    if (p.relatorio != kResumoFolha)
        proprios.push_back(listaRelatorioCaixa(Conexao, p));
    return montarRelatorioCaixa(Conexao, ConexaoLocal, linha, modelo, std::move(proprios));
}

}  // namespace caixa
