// The page prints of a sale: the work row, the template order and the datasets.
#include "vendas/paginas_venda.h"

#include "core/texto.h"
#include "financeiro/extenso.h"
#include "platform/mascara.h"

#include <QDate>
#include <QDateTime>

namespace vendas {

using core::Moeda;

namespace {

// Which receivables a print reads, and in what order.
enum class FiltroContas { Todas, ValorAtualPositivo, Abertas };

// The defaults read every receivable of the sale, earliest due date first. lerContas turns the two
// fields into the where clause and the order by.
struct Regra {
    FiltroContas filtro = FiltroContas::Todas;
    bool decrescente = false;
};

// Page prints fix this mask whatever the settings' money mask is.
QString dinheiro(Moeda v)
{
    // The amount is rounded to cents as Moeda before it becomes a double, so the mask gets a value
    // that already has two decimals.
    return platform::formatarMascara(v.arredondar(2).toDouble(), QStringLiteral("###,###,##0.00"), QLatin1Char('.'),
                                     QLatin1Char(','));
}

// ", segunda-feira, 6 de janeiro de 2025" after the city: the names are always
// Portuguese, whatever locale the process runs under.
QString lugarEData(const QString& cidade, const QDate& data)
{
    // Qt numbers the days from 1 for Monday to 7 for Sunday and the months from 1, so both tables
    // start there and are read with the number less one.
    static const char* const dias[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira",   "sábado",      "domingo"};
    static const char* const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // An invalid date has day and month 0, which would read before the start of both tables; the
    // city is then printed alone.
    if (!data.isValid()) return cidade;
    // The arg calls bind to the literal before the city is joined on, so a percent sign in the
    // city's name is never taken for a placeholder.
    return cidade + QStringLiteral(", %1, %2 de %3 de %4")
                        .arg(QString::fromUtf8(dias[data.dayOfWeek() - 1]))
                        .arg(data.day())
                        .arg(QString::fromUtf8(meses[data.month() - 1]))
                        .arg(data.year(), 4, 10, QLatin1Char('0'));
}

// The few values of a receivable that the texts need; aberta is true when SITUACAO is 1.
struct Conta {
    QDate vencimento;
    Moeda valorOriginal, valorAtual;
    bool aberta = true;
};

// Each row's group goes in front of the text so far, so the text lists the
// rows in the reverse of the query order. The column holds `limite`
// characters: the text stops after the last whole group that fits, never in
// the middle of a date or an amount.
QString listaPrestacoes(const std::vector<Conta>& contas, const QString& separador, int limite)
{
    // With amounts of up to eight characters a group takes 10 + 6 + 8 characters plus the
    // separator. With " | " that is 27, so a limit of 100 holds three groups (81) and a fourth
    // would reach 108. With a single blank it is 25, and twelve groups fill 300 exactly.
    QStringList grupos;
    for (const Conta& c : contas) {
        // An amount wider than its eight columns keeps all its digits: a carnet
        // never shows a cut figure.
        const QString valor = dinheiro(c.valorOriginal);
        // Because groups are prepended, a query in descending order gives a text that starts with
        // the earliest due date, and a cut then drops the latest ones. Changing the order in
        // regraContas therefore changes which instalments survive the limit.
        grupos.prepend(core::texto_justifica(c.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 10,
                                             QStringLiteral(" "), QStringLiteral("D")) +
                       QStringLiteral(" - R$ ") +
                       (valor.size() > 8 ? valor
                                         : core::texto_justifica(valor, 8, QStringLiteral(" "), QStringLiteral("E"))) +
                       separador);
    }
    QString texto;
    for (const QString& g : grupos) {
        // Stops at the first group that does not fit instead of skipping it, so a shorter one
        // further on cannot slip in and leave a gap in the sequence.
        if (texto.size() + g.size() > limite) break;
        texto += g;
    }
    return texto;
}

QString extenso(Moeda total)
{
    // Out of the routine's range (negative, a million or more) it gives empty
    // words, and the form prints without them.
    return core::maiusculas(financeiro::ValorPorExtenso(total));
}

const QString kColunasVenda = QStringLiteral(
    "v.CODIGO, v.DATA, v.CODCLIENTE, v.CODVENDEDOR, v.CODCAIXA, v.TOTAL, v.SUBTOTAL, v.MEIO_DINHEIRO, "
    "v.MEIO_CHEQUEAV, v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, v.MEIO_CONVENIO, "
    "v.MEIO_FINANCEIRA, v.DESCONTO, v.ACRESCIMO, v.OBS, v.NUMERO_CUPOM_FISCAL, v.RETIRADO, v.SITUACAO, "
    "c.NOME as CLIENTE, f.NOME as VENDEDOR");

// The stored sale with its client's and salesman's names; left joins, so a
// sale whose client or salesman row is gone still prints its own values.
platform::Dataset lerVenda(db::Conexao& conexao, const QString& codigo)
{
    db::Consulta q(conexao, QStringLiteral("select %1 from c000048 v left join c000007 c on c.CODIGO = v.CODCLIENTE "
                                           "left join c000008 f on f.CODIGO = v.CODVENDEDOR where v.CODIGO = :codigo")
                                .arg(kColunasVenda));
    q.param(QStringLiteral("codigo"), codigo);
    return core::datasetDeConsulta(QStringLiteral("fsvenda"), q);
}

platform::Dataset lerContas(db::Conexao& conexao, const QString& codigo, const Regra& regra)
{
    // Only fixed pieces of text are joined to this statement; the sale's code is bound as a
    // parameter.
    QString sql = QStringLiteral(
        "select CODIGO, CODVENDA, CODCLIENTE, CODVENDEDOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_PAGAMENTO, "
        "VALOR_ORIGINAL, VALOR_PAGO, VALOR_JUROS, VALOR_ATUAL, VALOR_DESCONTO, DOCUMENTO, TIPO, SITUACAO, "
        "NOSSONUMERO, NUMERO_CUPOM, HISTORICO from c000049 where CODVENDA = :codigo");
    if (regra.filtro == FiltroContas::ValorAtualPositivo) sql += QStringLiteral(" and VALOR_ATUAL > 0");
    if (regra.filtro == FiltroContas::Abertas) sql += QStringLiteral(" and SITUACAO = 1");
    // CODIGO settles the order of receivables due on the same day. The order matters beyond the
    // printed rows: the instalment text, the first open instalment and the last amount all follow
    // it.
    sql += regra.decrescente ? QStringLiteral(" order by DATA_VENCIMENTO desc, CODIGO desc")
                             : QStringLiteral(" order by DATA_VENCIMENTO, CODIGO");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("codigo"), codigo);
    return core::datasetDeConsulta(QStringLiteral("fscontasreceber"), q);
}

platform::Dataset datasetItens(const DadosCupom& dados)
{
    platform::Dataset d;
    d.nome = QStringLiteral("fsvenda_produto");
    d.definir({{QStringLiteral("ITEM"), platform::TipoCampo::Inteiro, 0},
               {QStringLiteral("CODPRODUTO"), platform::TipoCampo::Texto, 0},
               {QStringLiteral("PRODUTO"), platform::TipoCampo::Texto, 0},
               {QStringLiteral("SERIAL"), platform::TipoCampo::Texto, 0},
               {QStringLiteral("NUMERACAO"), platform::TipoCampo::Texto, 0},
               {QStringLiteral("QTDE"), platform::TipoCampo::Numero, 0},
               {QStringLiteral("UNITARIO"), platform::TipoCampo::Numero, 0},
               {QStringLiteral("TOTAL"), platform::TipoCampo::Numero, 0}});
    int n = 0;
    // ITEM is counted here from 1 in the order of dados.itens, so the printed numbers have no
    // gaps.
    for (const ItemCupom& i : dados.itens) {
        const int r = d.novaLinha();
        d.gravar(r, QStringLiteral("ITEM"), ++n);
        d.gravar(r, QStringLiteral("CODPRODUTO"), i.codproduto);
        d.gravar(r, QStringLiteral("PRODUTO"), i.produto);
        d.gravar(r, QStringLiteral("SERIAL"), i.serial);
        d.gravar(r, QStringLiteral("NUMERACAO"), i.numeracao);
        d.gravar(r, QStringLiteral("QTDE"), i.qtde);
        d.gravar(r, QStringLiteral("UNITARIO"), i.unitario.toDouble());
        d.gravar(r, QStringLiteral("TOTAL"), i.total.toDouble());
    }
    return d;
}

platform::Dataset datasetCliente(const ClienteCupom& c)
{
    platform::Dataset d;
    d.nome = QStringLiteral("FSCLIENTE");
    // One table feeds both the column definitions and the values, so a new field needs a single
    // entry here. The pointers refer to the caller's client, which outlives this call.
    const std::pair<const char*, const QString*> campos[] = {
        {"CODIGO", &c.codigo}, {"NOME", &c.nome},       {"ENDERECO", &c.endereco},   {"BAIRRO", &c.bairro},
        {"CIDADE", &c.cidade}, {"UF", &c.uf},           {"CEP", &c.cep},             {"TELEFONE1", &c.telefone1},
        {"CELULAR", &c.celular}, {"TELEFONE2", &c.telefone2}, {"CPF", &c.cpf},        {"RG", &c.rg}};
    std::vector<platform::DefinicaoCampo> defs;
    for (const auto& [nome, valor] : campos) defs.push_back({QString::fromLatin1(nome), platform::TipoCampo::Texto, 0});
    d.definir(std::move(defs));
    const int r = d.novaLinha();
    for (const auto& [nome, valor] : campos) d.gravar(r, QString::fromLatin1(nome), *valor);
    return d;
}

// Converts the rows already read instead of querying again, so the texts in the work row and the
// receivables dataset agree on content and order.
std::vector<Conta> contasDe(const platform::Dataset& d)
{
    std::vector<Conta> contas;
    for (int r = 0; r < int(d.linhas.size()); ++r)
        contas.push_back({d.valor(r, QStringLiteral("DATA_VENCIMENTO")).toDate(),
                          Moeda::deDouble(d.valor(r, QStringLiteral("VALOR_ORIGINAL")).toDouble()),
                          Moeda::deDouble(d.valor(r, QStringLiteral("VALOR_ATUAL")).toDouble()),
                          d.valor(r, QStringLiteral("SITUACAO")).toInt() == 1});
    return contas;
}

// The contract's "first instalment" is the first one still to be paid: a
// down payment settled at the counter ("/00") is no instalment of it.
const Conta& primeiraAberta(const std::vector<Conta>& contas)
{
    for (const Conta& c : contas)
        if (c.aberta) return c;
    // With everything settled the first row of the query stands in. The list must not be empty,
    // since front() on an empty vector is undefined; the caller asks only when there are
    // receivables.
    return contas.front();
}

// The filter also decides whether the sale counts as having receivables at all. A bar-code order
// (PedidoCarneBarras) whose receivables are all settled reads none under Abertas, so it prints "A
// VISTA" and leaves out the second template.
Regra regraContas(int indice, bool reimpressao)
{
    switch (indice) {
    case RazaoContinuo: return {FiltroContas::Todas, reimpressao};
    case PedidoCarne:
        return reimpressao ? Regra{FiltroContas::Abertas, false} : Regra{FiltroContas::ValorAtualPositivo, true};
    case PedidoCarneBarras: return {FiltroContas::Abertas, false};
    case RazaoLaser: return {FiltroContas::Abertas, true};
    // The contracts land here: every receivable, ascending, which makes primeiraAberta return the
    // earliest open one.
    default: return {FiltroContas::Todas, false};
    }
}

// The order form's payment block names its five lines by what each model puts there.
void definirRotulos(platform::Dados& dados, const QStringList& rotulos)
{
    // All five variables are set every time; QStringList::value gives an empty text for a position
    // the list does not have.
    for (int i = 0; i < 5; ++i) dados.variaveis.insert(QStringLiteral("rotulo%1").arg(i + 1), rotulos.value(i));
}

}  // namespace

// The gate for prepararPaginasVenda: an index accepted here needs a branch in the switch there, or
// it would yield datasets with no template. The two contract variants print only with the sale
// itself, so in the contract branch a reprint always means Contrato.
bool ehPaginaVenda(int indice, bool reimpressao)
{
    switch (indice) {
    case RazaoContinuo:
    case Contrato:
    case PedidoCarne:
    case PedidoCarneBarras:
    case RazaoLaser: return true;
    case ContratoComCapa:
    case ContratoCarne: return !reimpressao;
    default: return false;
    }
}

// Reads the sale and its receivables, fills the numbered lines of the work row for the chosen
// print, picks the templates, saves the row on ConexaoLocal and hands over all the datasets. The
// sale's data come through conexao; the work row is read and written through ConexaoLocal.
PaginasVenda prepararPaginasVenda(db::Conexao& conexao, db::Conexao& ConexaoLocal, int indice, const DadosCupom& dados)
{
    PaginasVenda p;
    const bool reimpressao = dados.reimpressao;
    // Leaves before any read or write, so for other prints the work row is untouched and the empty
    // template list makes mostrarPaginasVenda show nothing.
    if (!ehPaginaVenda(indice, reimpressao)) return p;

    platform::Dataset venda = lerVenda(conexao, dados.codigo);
    platform::Dataset contas = lerContas(conexao, dados.codigo, regraContas(indice, reimpressao));
    const std::vector<Conta> lista = contasDe(contas);
    const bool temContas = !lista.empty();
    const QDate data = venda.valor(0, QStringLiteral("DATA")).toDate();
    const Moeda total = Moeda::deDouble(venda.valor(0, QStringLiteral("TOTAL")).toDouble());

    const QString lugar = lugarEData(dados.emitente.cidade + QLatin1Char('/') + dados.emitente.uf, data);
    const QString contagem = QString::number(lista.size());
    const QString itens = QString::number(dados.itens.size());
    // The last one in query order, so the rule chosen in regraContas decides which receivable this
    // is. Without receivables it is a formatted zero.
    const QString ultima = dinheiro(temContas ? lista.back().valorAtual : Moeda());
    const auto meio = [&](MeioCupom m) { return dinheiro(dados.meios[size_t(m)]); };

    // The row is read first and then changed in part, so any line a branch below does not assign
    // keeps the value it already had and is written back with it.
    core::LinhaRelatorio linha = core::lerLinhaRelatorio(ConexaoLocal);
    // Lines are numbered from 1 here and from 0 in the array. The explicit reference return is
    // needed: without it the lambda would return a copy and the assignments would never reach
    // linha.
    auto L = [&linha](int n) -> QString& { return linha.LINHA[size_t(n - 1)]; };
    const QString aVista = QStringLiteral("A VISTA");

    switch (indice) {
    case RazaoContinuo:
        if (reimpressao) {
            L(8) = temContas ? listaPrestacoes(lista, QStringLiteral(" | "), 100) : aVista;
            if (temContas) L(7) = dados.descricaoPlano;
        } else {
            L(8).clear();
            if (temContas) {
                L(7).clear();
            } else {
                L(8) = aVista;
                L(7) = QStringLiteral("---");
            }
        }
        L(1) = meio(Dinheiro);
        L(2) = meio(ChequeAVista);
        L(3) = meio(ChequeAPrazo);
        L(4) = meio(CartaoDebito);
        L(5) = meio(CartaoCredito);
        p.modelos = {QStringLiteral("f000110")};
        definirRotulos(p.dados, {QStringLiteral("Dinheiro"), QStringLiteral("Cheque à vista"),
                                 QStringLiteral("Cheque a prazo"), QStringLiteral("Cartão débito"),
                                 QStringLiteral("Cartão crédito")});
        break;
    case Contrato:
    case ContratoComCapa:
    case ContratoCarne:
        L(6) = itens;
        if (temContas) {
            L(1) = lugar;
            L(2) = extenso(total);
            L(3) = contagem;
            L(4) = dinheiro(primeiraAberta(lista).valorAtual);
        }
        if (!temContas)
            p.modelos = {QStringLiteral("f000050")};
        else if (reimpressao)
            p.modelos = {QStringLiteral("f000074"), QStringLiteral("f000153")};
        else if (indice == ContratoCarne)
            p.modelos = {QStringLiteral("f000048_1"), QStringLiteral("f000049")};
        else
            p.modelos = {QStringLiteral("f000048"), QStringLiteral("f000049")};
        // Appended after the choice above, so the extra template comes last and is also added to a
        // sale without receivables: f000050, then f000081.
        if (indice == ContratoComCapa) p.modelos << QStringLiteral("f000081");
        break;
    case PedidoCarne:
        if (reimpressao) {
            L(8) = temContas ? listaPrestacoes(lista, QStringLiteral(" | "), 100) : aVista;
            L(1) = lugar;
            L(2) = extenso(total);
            L(3) = contagem;
            L(4) = ultima;
            L(6) = itens;
            definirRotulos(p.dados, {QStringLiteral("Local e data"), QStringLiteral("Por extenso"),
                                     QStringLiteral("Parcelas"), QStringLiteral("Última parcela"), QString()});
        } else {
            L(8) = temContas ? listaPrestacoes(lista, QStringLiteral(" | "), 100) : aVista;
            if (temContas) L(7).clear();
            L(1) = meio(Dinheiro);
            L(2) = meio(ChequeAVista);
            L(3) = meio(ChequeAPrazo);
            L(4) = meio(CartaoCredito);
            L(5) = meio(CartaoDebito);
            definirRotulos(p.dados, {QStringLiteral("Dinheiro"), QStringLiteral("Cheque à vista"),
                                     QStringLiteral("Cheque a prazo"), QStringLiteral("Cartão crédito"),
                                     QStringLiteral("Cartão débito")});
        }
        p.modelos = {QStringLiteral("f000110")};
        // The second template goes with the order only when the rule for this print found
        // receivables.
        if (temContas) p.modelos << QStringLiteral("f000049");
        break;
    case PedidoCarneBarras:
        L(8) = temContas ? listaPrestacoes(lista, QStringLiteral(" | "), 100) : aVista;
        if (temContas && !reimpressao) L(7).clear();
        L(1) = lugar;
        L(2) = extenso(total);
        L(3) = contagem;
        L(4) = ultima;
        L(6) = itens;
        p.modelos = {QStringLiteral("f000154")};
        if (temContas) p.modelos << QStringLiteral("f000153");
        break;
    case RazaoLaser:
        linha.TEXTO_GRANDE = listaPrestacoes(lista, QStringLiteral(" "), 300);
        if (temContas && !reimpressao) L(7).clear();
        L(1) = lugar;
        L(2) = extenso(total);
        L(3) = contagem;
        L(4) = ultima;
        L(6) = dados.itens.size() < 25 ? QStringLiteral("1") : QStringLiteral("2");
        p.modelos = {QStringLiteral("f000155")};
        break;
    default: break;
    }

    // Saved only after the switch has filled it. The same linha then goes into the result and the
    // report dataset, so all three hold the same values.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    p.linha = linha;
    // From here venda and contas are moved from and must not be read again; the date, the total
    // and the list were taken from them earlier.
    p.dados.definir(std::move(venda));
    p.dados.definir(datasetItens(dados));
    p.dados.definir(datasetCliente(dados.cliente));
    p.dados.definir(std::move(contas));
    p.dados.definir(core::datasetEmitente(conexao));
    p.dados.definir(core::datasetRelatorio(linha));
    return p;
}

void mostrarPaginasVenda(const PaginasVenda& paginas, const MostrarPagina& mostrar)
{
    // All templates are opened before the first page is shown, so a failure to open the second
    // cannot leave a print half delivered.
    std::vector<platform::Modelo> modelos;
    for (const QString& nome : paginas.modelos)
        modelos.push_back(
            platform::abrirModelo(QStringLiteral("rel\\%1.fr3").arg(nome), platform::SemModelo::Erro));
    // modelos was filled in the order of paginas.modelos, so one index serves both and each page
    // goes out with its own template's name.
    for (size_t i = 0; i < modelos.size(); ++i)
        mostrar(paginas.modelos[int(i)], platform::montar(modelos[i], paginas.dados));
}

}  // namespace vendas
