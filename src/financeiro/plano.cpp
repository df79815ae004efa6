/*
 * Builds, adjusts and stores the payment plan of a sale. The rows are made in memory, either from
 * a payment condition or as equal monthly parts, and can be rebalanced after one value changes.
 * gravarPlano and lerPlano keep them in cl00002, one plan per terminal. At the closing,
 * somarPorForma groups the rows by payment form and aplicarTotais joins those sums to the amounts
 * entered directly, which meiosInformados sets apart beforehand.
 */
#include "financeiro/plano.h"

#include "core/erro.h"

#include <cstdint>

namespace financeiro {

namespace {

const QString kInserirLinha = QStringLiteral(
    "insert into cl00002 (PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, TIPO, TERMINAL) "
    "values (:PRESTACAO, :VENCIMENTO, :VALOR, :DOCUMENTO, :TIPO, :TERMINAL)");
const QString kApagarTerminal = QStringLiteral("delete from cl00002 where TERMINAL = :TERMINAL");

// An invalid date is bound as an empty QVariant, so the row is stored without a due date.
QVariant dataOuNulo(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Replaces the terminal's whole plan: the delete comes first, and an empty list just clears it. A
// template because it runs on a db::Transacao or directly on a db::Conexao. It opens no
// transaction itself; without one around it, a failing insert would leave the old plan gone and
// the new one incomplete.
template <class Alvo>
void substituirPlano(Alvo& alvo, const QString& terminal, const std::vector<LinhaPlano>& linhas) {
    db::Consulta apagar(alvo, kApagarTerminal);
    apagar.param(QStringLiteral("TERMINAL"), terminal).executar();
    if (linhas.empty())
        return;
    db::Consulta inserir(alvo, kInserirLinha);
    for (const LinhaPlano& l : linhas) {
        inserir.param(QStringLiteral("PRESTACAO"), l.PRESTACAO)
            .param(QStringLiteral("VENCIMENTO"), dataOuNulo(l.VENCIMENTO))
            .param(QStringLiteral("VALOR"), l.VALOR)
            .param(QStringLiteral("DOCUMENTO"), l.DOCUMENTO)
            .param(QStringLiteral("TIPO"), l.TIPO)
            .param(QStringLiteral("TERMINAL"), terminal);
        inserir.executar();
    }
}

// The share rounded to `casas` decimals a half to the even neighbour, worked
// out from the exact quotient (not from an already rounded one).
core::Moeda quocientePar(core::Moeda valor, int partes, int casas) {
    // `dm` counts ten-thousandths, so the divisor takes a factor of 10 for each decimal dropped.
    // 100.00 in 3 parts at 2 decimals is 1,000,000 / 300: quotient 3333, remainder 100, giving
    // 33.33.
    std::int64_t divisor = partes;
    for (int i = casas; i < 4; ++i)
        divisor *= 10;
    std::int64_t q = valor.dm / divisor, r = valor.dm % divisor;
    // C++ division truncates toward zero. Moving a negative remainder up by one divisor makes the
    // quotient a floor with 0 <= r < divisor, which the rounding test below needs.
    if (r < 0) {
        r += divisor;
        --q;
    }
    // On an exact half only an odd quotient moves up: 0.25 in 2 parts stays at 0.12, while 0.27
    // goes from 13 to 14 and gives 0.14.
    if (2 * r > divisor || (2 * r == divisor && q % 2 != 0))
        ++q;
    for (int i = casas; i < 4; ++i)
        q *= 10;
    return core::Moeda::deDecimilesimos(q);
}

}  // namespace

// On an auto-commit connection the delete and each insert would commit separately, so they are
// wrapped in a transaction here. Otherwise the rows join the transaction already standing, and
// committing it is left to the caller.
void gravarPlano(db::Conexao& conexao, const QString& terminal, const std::vector<LinhaPlano>& linhas) {
    if (conexao.modo() == db::Modo::AutoCommit) {
        db::Transacao t(conexao);
        substituirPlano(t, terminal, linhas);
        t.confirmar();
    } else {
        substituirPlano(conexao, terminal, linhas);
    }
}

void apagarPlano(db::Conexao& conexao, const QString& terminal) {
    db::Consulta(conexao, kApagarTerminal).param(QStringLiteral("TERMINAL"), terminal).executar();
}

std::vector<LinhaPlano> lerPlano(db::Conexao& conexao, const QString& terminal) {
    db::Consulta q(conexao, QStringLiteral("select PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, TIPO from cl00002 "
                                           "where TERMINAL = :TERMINAL order by PRESTACAO"));
    q.param(QStringLiteral("TERMINAL"), terminal);
    std::vector<LinhaPlano> linhas;
    while (q.proxima()) {
        LinhaPlano l;
        l.PRESTACAO = int(q.inteiro(QStringLiteral("PRESTACAO")));
        l.VENCIMENTO = q.dataHora(QStringLiteral("VENCIMENTO"));
        l.VALOR = q.moeda(QStringLiteral("VALOR"));
        l.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
        l.TIPO = q.texto(QStringLiteral("TIPO"));
        linhas.push_back(l);
    }
    return linhas;
}

QStringList nomesCondicoes(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CONDPGTO from c000015 order by CONDPGTO"));
    QStringList nomes;
    while (q.proxima())
        nomes << q.texto(QStringLiteral("CONDPGTO"));
    return nomes;
}

// The name matches regardless of case and of spaces around `nome`. If several conditions share a
// name, the lowest CODIGO wins, as one row is read. The lines come ordered by their own CODIGO,
// the order in which planoDaCondicao numbers them.
std::optional<CondicaoPagamento> lerCondicao(db::Conexao& conexao, const QString& nome) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CONDPGTO from c000015 "
                                           "where upper(CONDPGTO) = upper(:CONDPGTO) order by CODIGO"));
    q.param(QStringLiteral("CONDPGTO"), nome.trimmed());
    if (!q.proxima())
        return std::nullopt;
    CondicaoPagamento c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.CONDPGTO = q.texto(QStringLiteral("CONDPGTO"));
    db::Consulta linhas(conexao, QStringLiteral("select DIAS, PERCENTUAL, JUROS, TIPO from c000016 "
                                                "where CODCONDPGTO = :CODCONDPGTO order by CODIGO"));
    linhas.param(QStringLiteral("CODCONDPGTO"), c.CODIGO);
    while (linhas.proxima()) {
        LinhaCondicao l;
        l.DIAS = int(linhas.inteiro(QStringLiteral("DIAS")));
        l.PERCENTUAL = linhas.real(QStringLiteral("PERCENTUAL"));
        l.JUROS = linhas.real(QStringLiteral("JUROS"));
        l.TIPO = linhas.texto(QStringLiteral("TIPO"));
        c.linhas.push_back(l);
    }
    return c;
}

QStringList formasPagamento(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select FORMAPGTO from c000014 order by FORMAPGTO"));
    QStringList formas;
    while (q.proxima())
        formas << q.texto(QStringLiteral("FORMAPGTO"));
    return formas;
}

// `tipo` may be just the beginning of a form: "CART" is accepted when "CARTEIRA" exists. Case
// counts. Blank text is refused first because every string starts with the empty one.
bool formaValida(const QStringList& formas, const QString& tipo) {
    if (tipo.trimmed().isEmpty())
        return false;
    for (const QString& f : formas)
        if (f.startsWith(tipo))
            return true;
    return false;
}

// Anything other than "2" or "3", an empty answer included, means cash.
QString tipoDaEntrada(const QString& escolha) {
    if (escolha == QLatin1String("2"))
        return QStringLiteral("CHEQUE A VISTA");
    if (escolha == QLatin1String("3"))
        return QStringLiteral("CARTAO DE DEBITO");
    return QStringLiteral("DINHEIRO");
}

std::vector<LinhaPlano> planoDaCondicao(const CondicaoPagamento& condicao, const QString& codvenda,
                                        const QDate& dataVenda, core::Moeda total,
                                        const std::function<QString()>& tipoEntrada) {
    std::vector<LinhaPlano> linhas;
    int n = 1;
    core::Moeda m;
    double percentualTotal = 0;
    for (const LinhaCondicao& c : condicao.linhas) {
        // A row due on the sale date is the down payment and takes number 0: days 0, 30, 60 are
        // numbered 0, 1, 2, while 30, 60 are numbered 1, 2. The number also goes into DOCUMENTO.
        if (c.DIAS == 0)
            n = 0;
        LinhaPlano l;
        l.PRESTACAO = n;
        l.VENCIMENTO = QDateTime(dataVenda.addDays(c.DIAS), QTime(0, 0));
        // With a total of zero or less `m` stays zero, so the rows still get their dates and types
        // but no value.
        if (total > core::Moeda()) {
            m = (total * c.PERCENTUAL / 100).arredondar(2);
            percentualTotal += c.PERCENTUAL;
        }
        // `tipoEntrada` is called for each row with DIAS 0, and for no other; without a callback
        // the entry is DINHEIRO.
        l.TIPO = c.DIAS != 0 ? c.TIPO : (tipoEntrada ? tipoEntrada() : tipoDaEntrada(QStringLiteral("1")));
        l.VALOR = m;
        l.DOCUMENTO = codvenda + QLatin1Char('/') + QString::number(n);
        linhas.push_back(l);
        ++n;
    }
    // cents on every row and the remainder on the last, so a condition whose
    // percentages add up to 100 splits the total exactly
    if (!linhas.empty() && total > core::Moeda()) {
        // Example: 10.00 at 33.33, 33.33 and 33.34 percent rounds to 3.33 three times, so the last
        // row becomes 10.00 - 6.66 = 3.34. The target is the total times the sum of the
        // percentages, so a condition adding up to 110 keeps its 10 percent.
        core::Moeda anteriores;
        for (std::size_t i = 0; i + 1 < linhas.size(); ++i)
            anteriores += linhas[i].VALOR;
        linhas.back().VALOR = (total * percentualTotal / 100).arredondar(2) - anteriores;
    }
    return linhas;
}

std::vector<LinhaPlano> planoIgual(int n, const QString& codvenda, const QDate& dataVenda, core::Moeda crediario,
                                   core::Moeda convenio) {
    std::vector<LinhaPlano> linhas;
    if (n <= 0)
        return linhas;
    const bool ehConvenio = convenio > core::Moeda();
    core::Moeda valor;
    if (crediario > core::Moeda())
        valor = crediario;
    // An agreement amount replaces the store credit rather than adding to it, and it also decides
    // the TIPO of all the rows.
    if (ehConvenio)
        valor = convenio;
    const std::vector<core::Moeda> partes = core::repartir(valor, n, 2);
    for (int k = 1; k <= n; ++k) {
        LinhaPlano l;
        l.PRESTACAO = k;
        // Counted from the sale date each time, so after a sale on 31/01 a February due date on
        // the 28th does not pull March back from the 31st.
        l.VENCIMENTO = QDateTime(dataVenda.addMonths(k), QTime(0, 0));
        l.VALOR = partes[std::size_t(k - 1)];
        l.DOCUMENTO = codvenda + QLatin1Char('/') + QString::number(k);
        l.TIPO = ehConvenio ? QStringLiteral("CONVENIO") : QStringLiteral("CARTEIRA");
        linhas.push_back(l);
    }
    return linhas;
}

Redistribuicao redistribuir(std::vector<LinhaPlano>& linhas, int indice, core::Moeda total, int casas) {
    casas = casas < 0 ? 0 : (casas > 4 ? 4 : casas);
    const int quantidade = int(linhas.size());
    // No row follows the last one, so there is nothing to spread; it and an index out of range
    // return Feita with the rows unchanged.
    if (indice < 0 || indice >= quantidade - 1)
        return Redistribuicao::Feita;
    const core::Moeda V = linhas[std::size_t(indice)].VALOR.arredondarPar(casas);
    const core::Moeda T = total.arredondarPar(casas);
    const int R = quantidade - (indice + 1);
    core::Moeda P;
    for (int i = 0; i < indice; ++i)
        P = (P + linhas[std::size_t(i)].VALOR).arredondarPar(casas);
    // Equality is refused too, since the later rows would get zero. No row has been modified yet,
    // so on SomaMaior the caller still has the plan as it was passed.
    if (T <= P + V)
        return Redistribuicao::SomaMaior;
    const core::Moeda parte = quocientePar(T - P - V, R, casas);
    linhas[std::size_t(indice)].VALOR = V;
    for (int i = indice + 1; i < quantidade; ++i)
        linhas[std::size_t(i)].VALOR = parte;
    return Redistribuicao::Feita;
}

// The names must match exactly, in upper case and without accents, apart from surrounding spaces.
// An unknown form throws instead of being skipped, so `soma` equals the sum of the separate
// totals. Card rows are also counted, one per row.
TotaisPlano somarPorForma(const std::vector<LinhaPlano>& linhas) {
    TotaisPlano t;
    for (const LinhaPlano& l : linhas) {
        const QString tipo = l.TIPO.trimmed();
        if (tipo == QLatin1String("DINHEIRO"))
            t.dinheiro += l.VALOR;
        else if (tipo == QLatin1String("CHEQUE A VISTA"))
            t.chequeav += l.VALOR;
        else if (tipo == QLatin1String("CHEQUE PRE-DATADO"))
            t.chequeap += l.VALOR;
        else if (tipo == QLatin1String("CARTAO DE DEBITO")) {
            t.cartaodeb += l.VALOR;
            ++t.qtdeDebito;
        } else if (tipo == QLatin1String("CARTAO DE CREDITO")) {
            t.cartaocred += l.VALOR;
            ++t.qtdeCredito;
        } else if (tipo == QLatin1String("CARTEIRA"))
            t.crediario += l.VALOR;
        else if (tipo == QLatin1String("BOLETO BANCARIO"))
            t.boleto += l.VALOR;
        else if (tipo == QLatin1String("CONVENIO"))
            t.convenio += l.VALOR;
        else
            throw core::Erro(QStringLiteral("Forma de Pagamento Inválida!\nParcela %1: \"%2\".")
                                 .arg(l.PRESTACAO)
                                 .arg(l.TIPO));
        t.soma += l.VALOR;
    }
    return t;
}

// Positive when the rows fall short of the total, negative when they exceed it.
core::Moeda diferencaPlano(core::Moeda total, const std::vector<LinhaPlano>& linhas) {
    core::Moeda soma;
    for (const LinhaPlano& l : linhas)
        soma += l.VALOR;
    return (total - soma).arredondar(2);
}

// Clears the amounts only; the card counts spin_debito and spin_credito keep their values.
void limparMeios(ValoresFechamento& v) {
    v.rdinheiro = v.rchequeav = v.rchequeap = v.rcartaodeb = v.rcartaocred = v.rconvenio = v.rcrediario =
        v.rfinanceira = v.rboleto = v.rsoma = v.rdiferenca = core::Moeda();
}

// Leaves out rcrediario and rboleto because aplicarTotais takes those two from the plan alone. If
// they were kept, somaMeios(mantidos) would count them in rsoma without their fields showing it.
ValoresFechamento meiosInformados(const ValoresFechamento& v) {
    ValoresFechamento m;
    m.rdinheiro = v.rdinheiro;
    m.rchequeav = v.rchequeav;
    m.rchequeap = v.rchequeap;
    m.rcartaodeb = v.rcartaodeb;
    m.rcartaocred = v.rcartaocred;
    m.rconvenio = v.rconvenio;
    m.rfinanceira = v.rfinanceira;
    m.spin_debito = v.spin_debito;
    m.spin_credito = v.spin_credito;
    return m;
}

core::Moeda somaMeios(const ValoresFechamento& v) {
    return v.rdinheiro + v.rchequeav + v.rchequeap + v.rcartaodeb + v.rcartaocred + v.rcrediario + v.rconvenio +
           v.rfinanceira + v.rboleto;
}

// Assigns from `mantidos` instead of adding to `v`, so it can be repeated after the plan changes:
// 50.00 cash kept plus 20.00 in the plan gives 70.00 each time. `mantidos` must therefore be taken
// before the first call; an already totalled `v` would count the plan twice. rdiferenca is not
// updated here.
void aplicarTotais(ValoresFechamento& v, const TotaisPlano& t, const ValoresFechamento& mantidos) {
    v.rdinheiro = mantidos.rdinheiro + t.dinheiro;
    v.rchequeav = mantidos.rchequeav + t.chequeav;
    v.rchequeap = mantidos.rchequeap + t.chequeap;
    v.rcartaodeb = mantidos.rcartaodeb + t.cartaodeb;
    // The count is replaced, not added: three debit rows give 3 whatever was entered, and a plan
    // without any keeps the entered count.
    v.spin_debito = t.qtdeDebito > 0 ? t.qtdeDebito : mantidos.spin_debito;
    v.rcartaocred = mantidos.rcartaocred + t.cartaocred;
    v.spin_credito = t.qtdeCredito > 0 ? t.qtdeCredito : mantidos.spin_credito;
    v.rcrediario = t.crediario;
    v.rboleto = t.boleto;
    v.rconvenio = mantidos.rconvenio + t.convenio;
    v.rsoma = somaMeios(mantidos) + t.soma;
}

}  // namespace financeiro
