#include "sped/sintegra_saida.h"

#include "core/dialogos.h"
#include "core/texto.h"
#include "db/erro.h"
#include "moeda/moeda.h"

#include <QDateTime>
#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>

namespace sped {

const QString kMensagemEmUso = QStringLiteral(
    "As tabelas do Sintegra estão sendo montadas em outra estação neste momento. Aguarde o fim dela e clique em "
    "Gerar novamente.");

FimMontagem montarTabelasSintegra(db::Conexao& conexao, const std::vector<Montador>& montadores,
                                  const LogMontagem& log) {
    auto& d = core::dialogos();
    try {
        db::Transacao t(conexao);
        try {
            db::Consulta(t, QStringLiteral(
                "update or insert into SINTEGRA_CONTROLE (CODIGO, TERMINAL, INICIO) values (1, :T, :I) "
                "matching (CODIGO)"))
                .param(QStringLiteral("T"), QSysInfo::machineHostName().left(20))
                .param(QStringLiteral("I"), QDateTime::currentDateTime())
                .executar();
        } catch (const db::Erro& e) {
            if (!e.ehConflitoDeBloqueio() && !e.ehChaveDuplicada())
                throw;
            log(kMensagemEmUso, CorLog::Vermelho);
            d.aviso(QStringLiteral("Sintegra"), kMensagemEmUso);
            return FimMontagem::EmUso;
        }
        for (const Montador& m : montadores)
            if (!m(t))
                return FimMontagem::Corrigir;  // the transaction rolls back as it leaves
        t.confirmar();
        return FimMontagem::Montada;
    } catch (const db::Erro& e) {
        log(QStringLiteral("Erro ao montar as tabelas do Sintegra: ") + e.texto(), CorLog::Vermelho);
        d.erro(QStringLiteral("Sintegra"), e.texto());
        return FimMontagem::Erro;
    }
}

namespace {

const QString kReiniciar = QStringLiteral("Reinicie o procedimento! Clique em Gerar...");

QVariant valor(core::Moeda m) { return m.toDouble(); }
QVariant nulo() { return QVariant(QMetaType(QMetaType::Double)); }

// The invoice's `valor` shared among its items by their weights over
// `divisor`: what the weights leave of the divisor takes the first share, so
// each item's is weight × valor / divisor and the last item takes the rounding.
std::vector<core::Moeda> partes(core::Moeda valor, core::Moeda divisor, const std::vector<core::Moeda>& pesos) {
    core::Moeda soma;
    for (core::Moeda p : pesos)
        soma += p;
    std::vector<core::Moeda> w{divisor > soma ? divisor - soma : core::Moeda()};
    w.insert(w.end(), pesos.begin(), pesos.end());
    std::vector<core::Moeda> r = core::ratear(valor, w);
    r.erase(r.begin());
    return r;
}

struct Item {
    QString codnota, codigo, numero, modelo, codproduto, produto, unidade, cfop, clFis, cst, csosn;
    QDateTime data;
    double qtde = 0;
    core::Moeda subtotal, desconto, total, baseIcms, valorIcms, valorIpi, baseSub, icmsSub, isento, outras;
    double aliqIcms = 0, aliqIpi = 0;
    std::optional<qint64> ordem;  // the item's ITEM
    // the invoice's
    core::Moeda nValorProdutos, nFrete, nSeguro, nOutras, nDesconto, nTotal;
    QString serie, codcliente, freteConta;
    QVariant clienteChave, modeloChave;  // as stored, NULL included
    std::optional<qint64> situacao, situacaoNfe;
    std::optional<core::Moeda> nBase, nIcms;  // the invoice's own ICMS base and tax, when stored
};

const QString kPeriodoNota = QStringLiteral(" n.DATA >= :INICIO and n.DATA < :DEPOIS and n.CODFILIAL = :FILIAL ");

void periodo(db::Consulta& q, const QDate& inicio, const QDate& fim, const EmpresaSintegra& empresa) {
    q.param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)))
        .param(QStringLiteral("DEPOIS"), QDateTime(fim.addDays(1), QTime(0, 0)))
        .param(QStringLiteral("FILIAL"), empresa.codigo);
}

std::deque<Item> lerItens(db::Transacao& t, const QString& tipo, const QDate& inicio, const QDate& fim,
                           const EmpresaSintegra& empresa) {
    db::Consulta q(t, QStringLiteral(
        "select i.CODNOTA, i.CODIGO, i.ITEM, n.NUMERO, n.MODELO_NF, i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.CFOP, "
        "i.CLASSIFICACAO_FISCAL, i.CST, n.DATA, i.QTDE, i.SUBTOTAL, i.DESCONTO, i.TOTAL, i.ICMS, i.BASE_CALCULO, "
        "i.VALOR_ICMS, i.IPI, i.VALOR_IPI, i.BASE_SUB, i.ICMS_SUB, i.ISENTO, i.OUTRAS, n.VALOR_PRODUTOS, "
        "n.FRETE, n.SEGURO, n.OUTRAS_DESPESAS, n.DESCONTO as NDESCONTO, n.TOTAL_NOTA, n.SERIE_NF, n.SITUACAO, "
        "n.FRETE_CONTA, n.CODCLIENTE, i.CSOSN, n.BASE_CALCULO as NBASE, n.VALOR_ICMS as NICMS, n.NFE_SITUACAO "
        "from c000062 i join c000061 n on n.CODIGO = i.CODNOTA join c000025 p on p.CODIGO = i.CODPRODUTO "
        "where n.MOVIMENTO = :TIPO and") + kPeriodoNota);
    q.param(QStringLiteral("TIPO"), tipo);
    periodo(q, inicio, fim, empresa);
    std::deque<Item> r;  // no moving of the rows read as it grows
    while (q.proxima()) {
        const auto s = [&q](const QString& c) { return q.texto(c); };
        Item i;
        i.codnota = s(QStringLiteral("CODNOTA"));
        i.codigo = s(QStringLiteral("CODIGO"));
        if (!q.ehNulo(QStringLiteral("ITEM")))
            i.ordem = q.inteiro(QStringLiteral("ITEM"));
        i.numero = s(QStringLiteral("NUMERO"));
        i.modelo = s(QStringLiteral("MODELO_NF"));
        i.codproduto = s(QStringLiteral("CODPRODUTO"));
        i.produto = s(QStringLiteral("PRODUTO")).left(40);
        i.unidade = s(QStringLiteral("UNIDADE"));
        i.cfop = s(QStringLiteral("CFOP"));
        i.clFis = s(QStringLiteral("CLASSIFICACAO_FISCAL"));
        i.cst = s(QStringLiteral("CST"));
        i.data = q.dataHora(QStringLiteral("DATA"));
        i.qtde = q.real(QStringLiteral("QTDE"));
        i.subtotal = q.moeda(QStringLiteral("SUBTOTAL"));
        i.desconto = q.moeda(QStringLiteral("DESCONTO"));
        i.total = q.moeda(QStringLiteral("TOTAL"));
        i.aliqIcms = q.real(QStringLiteral("ICMS"));
        i.baseIcms = q.moeda(QStringLiteral("BASE_CALCULO"));
        i.valorIcms = q.moeda(QStringLiteral("VALOR_ICMS"));
        i.aliqIpi = q.real(QStringLiteral("IPI"));
        i.valorIpi = q.moeda(QStringLiteral("VALOR_IPI"));
        i.baseSub = q.moeda(QStringLiteral("BASE_SUB"));
        i.icmsSub = q.moeda(QStringLiteral("ICMS_SUB"));
        i.isento = q.moeda(QStringLiteral("ISENTO"));
        i.outras = q.moeda(QStringLiteral("OUTRAS"));
        i.nValorProdutos = q.moeda(QStringLiteral("VALOR_PRODUTOS"));
        i.nFrete = q.moeda(QStringLiteral("FRETE"));
        i.nSeguro = q.moeda(QStringLiteral("SEGURO"));
        i.nOutras = q.moeda(QStringLiteral("OUTRAS_DESPESAS"));
        i.nDesconto = q.moeda(QStringLiteral("NDESCONTO"));
        i.nTotal = q.moeda(QStringLiteral("TOTAL_NOTA"));
        i.serie = s(QStringLiteral("SERIE_NF"));
        if (!q.ehNulo(QStringLiteral("SITUACAO")))
            i.situacao = q.inteiro(QStringLiteral("SITUACAO"));
        i.freteConta = q.ehNulo(QStringLiteral("FRETE_CONTA")) ? QString() : s(QStringLiteral("FRETE_CONTA"));
        i.codcliente = s(QStringLiteral("CODCLIENTE"));
        i.csosn = s(QStringLiteral("CSOSN")).trimmed();
        if (!q.ehNulo(QStringLiteral("NFE_SITUACAO")))
            i.situacaoNfe = q.inteiro(QStringLiteral("NFE_SITUACAO"));
        if (!q.ehNulo(QStringLiteral("NBASE")))
            i.nBase = q.moeda(QStringLiteral("NBASE"));
        if (!q.ehNulo(QStringLiteral("NICMS")))
            i.nIcms = q.moeda(QStringLiteral("NICMS"));
        i.clienteChave = q.valor(QStringLiteral("CODCLIENTE"));
        i.modeloChave = q.valor(QStringLiteral("MODELO_NF"));
        r.push_back(std::move(i));
    }
    return r;
}

// Each invoice's items together, in their own order (an item without its
// number first, as the database orders NULL); sorted here, as the database's
// sort of so wide a row costs more than the whole read.
std::vector<const Item*> emOrdem(const std::deque<Item>& itens) {
    std::vector<const Item*> r;
    r.reserve(itens.size());
    for (const Item& i : itens)
        r.push_back(&i);
    std::sort(r.begin(), r.end(), [](const Item* a, const Item* b) {
        if (a->codnota != b->codnota)
            return a->codnota < b->codnota;
        if (a->ordem != b->ordem)
            return a->ordem < b->ordem;
        return a->codigo < b->codigo;
    });
    return r;
}

// A header's sums of the item rows written: one group per invoice, CFOP and
// ICMS rate (an item without a rate counts as 0).
struct Grupo {
    QString cfop, numero, codigo, serie, modelo, codcliente, freteConta;
    QString situacao;  // what register 50 declares: "N", "S", "2" (use denied) or empty
    QVariant clienteChave, modeloChave;  // as stored, NULL included
    double aliquota = 0;
    QDateTime data;
    qint64 instante = 0;  // `data` in milliseconds since the epoch, what the headers are ordered by
    core::Moeda subtotal, desconto, totalGeral, baseIcms, valorIcms, isentas, outras, baseIpi, valorIpi, isentasIpi,
        outrasIpi, icmsSub, baseSub, frete, despesas, seguro;
    core::Moeda contabil;  // the goods less their discount, with IPI, the ST charged and the charges' shares
    core::Moeda nDesconto;
};

// An insert of every listed column from the parameter of the same name; the
// n-th column's value is bound by position n, so a row of many columns binds
// without a name looked up per value.
template <size_t N>
QString insercao(const char* tabela, const char* const (&colunas)[N]) {
    QStringList nomes, marcas;
    for (const char* c : colunas) {
        nomes << QLatin1String(c);
        marcas << QLatin1Char(':') + QLatin1String(c);
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(tabela), nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
}

namespace it {
enum Coluna {
    DATA_EMISSAO, NUM_ITEM, CD_PRODUTO, PRODUTO, APR_UND, TIPO, QUANTIDADE, SUBTOTAL, VALOR_DESCONTO, TOTAL,
    NOTAFISCAL, VALOR_VENDA_BRUTA, VALOR_TOTAL_GERAL, DATAHORA_RECEBIMENTO, MODELO_NF, MODELO_DOC, CFOP, CL_FIS,
    S_TRIB, DATAHORA, MOVIMENTO, COD_PEDIDOS, CODNOTA, ALIQUOTA_ICMS, BASE_ICMS, VALOR_ICMS, ALIQUOTA_IPI, BASE_IPI,
    VALOR_IPI, ISENTAS_IPI, OUTRAS_IPI, BASE_ICMS_SUBST, REDUCAO_BASE_ICMS, ISENTAS_ICMS, OUTRAS_ICMS, FRETE, SEGURO,
    OUTRAS_DESPESAS, QUANTAS
};
}  // namespace it

const char* const kColunasItem[] = {
    "DATA_EMISSAO", "NUM_ITEM", "CD_PRODUTO", "PRODUTO", "APR_UND", "TIPO", "QUANTIDADE", "SUBTOTAL",
    "VALOR_DESCONTO", "TOTAL", "NOTAFISCAL", "VALOR_VENDA_BRUTA", "VALOR_TOTAL_GERAL", "DATAHORA_RECEBIMENTO",
    "MODELO_NF", "MODELO_DOC", "CFOP", "CL_FIS", "S_TRIB", "DATAHORA", "MOVIMENTO", "COD_PEDIDOS", "CODNOTA",
    "ALIQUOTA_ICMS", "BASE_ICMS", "VALOR_ICMS", "ALIQUOTA_IPI", "BASE_IPI", "VALOR_IPI", "ISENTAS_IPI", "OUTRAS_IPI",
    "BASE_ICMS_SUBST", "REDUCAO_BASE_ICMS", "ISENTAS_ICMS", "OUTRAS_ICMS", "FRETE", "SEGURO", "OUTRAS_DESPESAS"};
static_assert(std::size(kColunasItem) == it::QUANTAS);

// "001" to "999", then the number as it is.
QString numeroItem(size_t n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// What the file declares of an invoice: "N" issued, "S" cancelled, "2" an
// NF-e whose use was denied (the authority's answers 110 and 301 to 303, kept
// as NFE_SITUACAO 7); nothing for an NF-e the authority has not authorised
// (still to be validated, validated, sent, or rejected and left validated).
// Other models go by the invoice's own situation.
std::optional<QString> situacaoDeclarada(const Item& n) {
    if (n.modelo.trimmed() == QLatin1String("55") && n.situacaoNfe) {
        switch (*n.situacaoNfe) {
        case 3:
        case 4:
        case 5:
            return std::nullopt;
        case 7:
            return QStringLiteral("2");
        case 8:
            return QStringLiteral("S");
        default:
            break;
        }
    }
    if (n.situacao == 1)
        return QStringLiteral("N");
    if (n.situacao == 2)
        return QStringLiteral("S");
    return QString();
}

// ST charged by this invoice: an item whose tax was withheld earlier (CST x60,
// CSOSN 500) keeps it apart from the invoice's total.
bool stRetidaAntes(const Item& i) {
    if (!i.csosn.isEmpty())
        return i.csosn.left(3) == QLatin1String("500");
    return i.cst.trimmed().mid(1, 2) == QLatin1String("60");
}

// An invoice's charge, shared among its items by their values (the last one
// takes the rounding), so the groups of an invoice add up to its total.
std::vector<core::Moeda> repartirEncargo(core::Moeda valor, const std::vector<core::Moeda>& pesos) {
    if (valor <= core::Moeda() || pesos.empty())
        return std::vector<core::Moeda>(pesos.size());
    return core::ratear(valor, pesos);
}

// The charges kept on the invoice's header, in register 54's numbering.
struct EncargoSaida {
    const char* numero;
    core::Moeda Grupo::*soma;
};
const EncargoSaida kEncargosSaida[] = {{"991", &Grupo::frete}, {"992", &Grupo::seguro}, {"999", &Grupo::despesas}};

// One pass of item rows: the items of one invoice at a time, numbered from
// 001 in each, with their shares of the invoice's charges, then one row per
// CFOP and charge (991 freight, 992 insurance, 999 other expenses). The
// groups are summed as the rows go, in the headers' order at the end. An
// invoice the file does not declare as issued (cancelled, denied) keeps its
// groups with no amounts and writes no item rows.
void passeItens(db::Transacao& t, const QString& tipo, const QDate& inicio, const QDate& fim,
                const EmpresaSintegra& empresa, const LogMontagem& log, std::vector<Grupo>& grupos) {
    grupos.clear();
    std::deque<Grupo> somados;
    QHash<QString, size_t> indice;
    const bool saida = tipo == QLatin1String("S");
    const std::deque<Item> lidos = lerItens(t, tipo, inicio, fim, empresa);
    const std::vector<const Item*> itens = emOrdem(lidos);
    db::Consulta ins(t, insercao("SINTEGRA_SAIDA_ITEM", kColunasItem));
    ins.param(it::MOVIMENTO, 1).param(it::TIPO, tipo);
    // "MMyyyy" of the last date written: a month's items share a few dates
    QDate ultimaData;
    QString mesAno;
    for (size_t ini = 0; ini < itens.size();) {
        size_t fimNota = ini;
        while (fimNota < itens.size() && itens[fimNota]->codnota == itens[ini]->codnota)
            ++fimNota;
        const Item& n = *itens[ini];
        const std::optional<QString> situacao = situacaoDeclarada(n);
        if (!situacao) {
            log(QStringLiteral("Nota fiscal %1 (código %2): NF-e não autorizada pela SEFAZ; fica fora do arquivo.")
                    .arg(n.numero, n.codnota),
                CorLog::Vermelho);
            ini = fimNota;
            continue;
        }
        const bool comValores = *situacao != QLatin1String("S") && *situacao != QLatin1String("2");
        // Own entries: the invoice discount shared over the items without one of their own.
        std::vector<core::Moeda> descontos(fimNota - ini);
        if (!saida && n.nDesconto > core::Moeda()) {
            std::vector<core::Moeda> base;
            for (size_t k = ini; k < fimNota; ++k)
                base.push_back(itens[k]->desconto == core::Moeda() ? itens[k]->subtotal : core::Moeda());
            if (n.nValorProdutos > core::Moeda())
                descontos = partes(n.nDesconto, n.nValorProdutos, base);
            else
                log(QStringLiteral("Nota fiscal %1: valor dos produtos zero; o desconto não foi repartido.")
                        .arg(n.numero),
                    CorLog::Vermelho);
        }
        // each item's goods less its discount: what the charges are shared by
        std::vector<core::Moeda> liquidos;
        for (size_t k = ini; k < fimNota; ++k)
            liquidos.push_back(itens[k]->total -
                               (itens[k]->desconto == core::Moeda() ? descontos[k - ini] : core::Moeda()));
        const auto fretes = repartirEncargo(n.nFrete, liquidos);
        const auto seguros = repartirEncargo(n.nSeguro, liquidos);
        const auto outras = repartirEncargo(n.nOutras, liquidos);

        std::vector<size_t> daNota;  // the invoice's groups, in the order met
        for (size_t k = ini; k < fimNota; ++k) {
            const Item& i = *itens[k];
            const size_t j = k - ini;
            const core::Moeda desconto = i.desconto != core::Moeda() ? i.desconto : descontos[j];
            const auto p = [&ins](it::Coluna c, const QVariant& v) { ins.param(c, v); };
            if (mesAno.isEmpty() || i.data.date() != ultimaData) {
                ultimaData = i.data.date();
                mesAno = i.data.toString(QStringLiteral("MMyyyy"));
            }
            p(it::DATA_EMISSAO, mesAno);
            p(it::NUM_ITEM, numeroItem(j + 1));
            p(it::CD_PRODUTO, i.codproduto);
            p(it::PRODUTO, i.produto);
            p(it::APR_UND, i.unidade);
            p(it::QUANTIDADE, i.qtde);
            p(it::SUBTOTAL, valor(saida ? i.total : i.subtotal));
            p(it::VALOR_DESCONTO, valor(desconto));
            p(it::NOTAFISCAL, i.numero);
            p(it::VALOR_VENDA_BRUTA, valor(i.total));
            p(it::VALOR_TOTAL_GERAL, valor(i.total));
            p(it::DATAHORA_RECEBIMENTO, i.data);
            p(it::MODELO_NF, i.modelo);
            p(it::MODELO_DOC, i.modelo);
            p(it::CFOP, i.cfop);
            p(it::CL_FIS, i.clFis);
            p(it::S_TRIB, i.cst);
            p(it::DATAHORA, i.data);
            p(it::COD_PEDIDOS, i.numero);
            p(it::CODNOTA, i.codnota);
            // the item's base and tax as the invoice stored them
            const bool temIcms = i.aliqIcms > 0;
            const core::Moeda base = temIcms ? i.baseIcms : core::Moeda(), icms = temIcms ? i.valorIcms : core::Moeda();
            p(it::ALIQUOTA_ICMS, temIcms ? QVariant(i.aliqIcms) : nulo());
            p(it::BASE_ICMS, temIcms ? valor(base) : nulo());
            p(it::VALOR_ICMS, temIcms ? valor(icms) : nulo());
            const bool temIpi = i.aliqIpi > 2 || i.valorIpi > core::Moeda();
            p(it::ALIQUOTA_IPI, temIpi ? QVariant(i.aliqIpi) : nulo());
            p(it::BASE_IPI, temIpi ? valor(i.total) : nulo());
            p(it::VALOR_IPI, temIpi ? valor(i.valorIpi) : nulo());
            p(it::ISENTAS_IPI, temIpi ? QVariant(0.0) : nulo());
            p(it::OUTRAS_IPI, temIpi ? QVariant(0.0) : nulo());
            p(it::BASE_ICMS_SUBST, valor(i.baseSub));
            p(it::REDUCAO_BASE_ICMS, valor(i.icmsSub));
            p(it::ISENTAS_ICMS, valor(i.isento));
            p(it::OUTRAS_ICMS, valor(i.outras));
            p(it::FRETE, valor(fretes[j]));
            p(it::SEGURO, valor(seguros[j]));
            p(it::OUTRAS_DESPESAS, valor(outras[j]));
            // the goods less their discount; the charges, IPI and ST have their own columns
            p(it::TOTAL, valor(liquidos[j]));
            if (comValores)
                ins.executar();

            const double aliquota = temIcms ? i.aliqIcms : 0.0;
            const QString chave =
                i.codnota + QLatin1Char('\n') + i.cfop + QLatin1Char('\n') + QString::number(aliquota, 'g', 17);
            auto it = indice.constFind(chave);
            if (it == indice.constEnd()) {
                Grupo g;
                g.cfop = i.cfop;
                g.aliquota = aliquota;
                g.numero = i.numero;
                g.data = i.data;
                g.instante = i.data.isValid() ? i.data.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
                g.codigo = i.codnota;
                g.serie = i.serie;
                g.modelo = i.modelo;
                g.situacao = *situacao;
                g.freteConta = i.freteConta;
                g.codcliente = i.codcliente;
                g.clienteChave = i.clienteChave;
                g.modeloChave = i.modeloChave;
                g.nDesconto = i.nDesconto;
                it = indice.insert(chave, somados.size());
                daNota.push_back(somados.size());
                somados.push_back(std::move(g));
            }
            if (!comValores)
                continue;
            Grupo& g = somados[*it];
            g.subtotal += saida ? i.total : i.subtotal;
            g.desconto += desconto;
            g.totalGeral += i.total;
            g.baseIcms += base;
            g.valorIcms += icms;
            g.isentas += i.isento;
            g.outras += i.outras;
            if (temIpi) {
                g.baseIpi += i.total;
                g.valorIpi += i.valorIpi;
            }
            g.icmsSub += i.icmsSub;
            g.baseSub += i.baseSub;
            g.frete += fretes[j];
            g.despesas += outras[j];
            g.seguro += seguros[j];
            g.contabil += liquidos[j] + i.valorIpi + (stRetidaAntes(i) ? core::Moeda() : i.icmsSub) + fretes[j] +
                          seguros[j] + outras[j];
        }
        if (!comValores) {
            ini = fimNota;
            continue;
        }
        // The invoice's stored base and tax, shared among its groups by their
        // items' own: the file declares what the invoice does.
        const auto comoNota = [&](std::optional<core::Moeda> daNotaInteira, core::Moeda Grupo::*campo) {
            if (!daNotaInteira)
                return;
            std::vector<core::Moeda> pesos;
            for (size_t g : daNota)
                pesos.push_back(somados[g].*campo);
            const std::vector<core::Moeda> r = core::ratear(*daNotaInteira, pesos);
            for (size_t k = 0; k < daNota.size(); ++k)
                somados[daNota[k]].*campo = r[k];
        };
        comoNota(n.nBase, &Grupo::baseIcms);
        comoNota(n.nIcms, &Grupo::valorIcms);
        // Each CFOP's share of each charge as an item row of its own.
        QStringList cfops;
        for (size_t g : daNota)
            if (!cfops.contains(somados[g].cfop))
                cfops << somados[g].cfop;
        for (const EncargoSaida& e : kEncargosSaida)
            for (const QString& cfop : cfops) {
                core::Moeda v;
                for (size_t g : daNota)
                    if (somados[g].cfop == cfop)
                        v += somados[g].*e.soma;
                if (v <= core::Moeda())
                    continue;
                const auto p = [&ins](it::Coluna c, const QVariant& x) { ins.param(c, x); };
                p(it::NUM_ITEM, QString::fromLatin1(e.numero));
                p(it::CD_PRODUTO, QString());
                p(it::PRODUTO, QString());
                p(it::APR_UND, QString());
                p(it::QUANTIDADE, 0.0);
                for (it::Coluna c : {it::SUBTOTAL, it::TOTAL, it::VALOR_VENDA_BRUTA, it::VALOR_TOTAL_GERAL})
                    p(c, valor(v));
                p(it::VALOR_DESCONTO, 0.0);
                p(it::CFOP, cfop);
                p(it::CL_FIS, QString());
                p(it::S_TRIB, QString());
                for (it::Coluna c : {it::ALIQUOTA_ICMS, it::BASE_ICMS, it::VALOR_ICMS, it::ALIQUOTA_IPI, it::BASE_IPI,
                                     it::VALOR_IPI, it::ISENTAS_IPI, it::OUTRAS_IPI, it::BASE_ICMS_SUBST,
                                     it::REDUCAO_BASE_ICMS})
                    p(c, nulo());
                for (it::Coluna c : {it::ISENTAS_ICMS, it::OUTRAS_ICMS, it::FRETE, it::SEGURO, it::OUTRAS_DESPESAS})
                    p(c, 0.0);
                ins.executar();
            }
        ini = fimNota;
    }
    // sorted by reference, each group moved once into its place
    std::vector<Grupo*> ordem;
    ordem.reserve(somados.size());
    for (Grupo& g : somados)
        ordem.push_back(&g);
    std::sort(ordem.begin(), ordem.end(), [](const Grupo* a, const Grupo* b) {
        if (a->instante != b->instante)
            return a->instante < b->instante;
        if (a->codigo != b->codigo)
            return a->codigo < b->codigo;
        if (a->cfop != b->cfop)
            return a->cfop < b->cfop;
        return a->aliquota < b->aliquota;
    });
    grupos.reserve(ordem.size());
    for (Grupo* g : ordem)
        grupos.push_back(std::move(*g));
}

struct Cliente {
    int tipo = 0;
    QString rg, cpf, uf, sigla;
};

// An invoice's client with its fiscal model's abbreviation, read once per
// client and model: a month holds many invoices of few clients.
class Clientes {
public:
    explicit Clientes(db::Transacao& t)
        : q_(t, QStringLiteral("select first 1 c.TIPO, c.RG, c.CPF, c.UF, m.SIGLA from c000007 c join c000082 m on "
                               "m.SINTEGRA = :MODELO where c.CODIGO = :CLIENTE order by m.CODIGO")) {}

    std::optional<Cliente> ler(const QVariant& cliente, const QVariant& modelo) {
        const auto parte = [](const QVariant& v) { return v.isNull() ? QStringLiteral("\x01") : v.toString(); };
        const QString chave = parte(cliente) + QLatin1Char('\n') + parte(modelo);
        const auto it = lidos_.constFind(chave);
        if (it != lidos_.constEnd())
            return *it;
        std::optional<Cliente> c;
        q_.param(QStringLiteral("CLIENTE"), cliente).param(QStringLiteral("MODELO"), modelo);
        if (q_.proxima())
            c = Cliente{int(q_.inteiro(QStringLiteral("TIPO"))), q_.texto(QStringLiteral("RG")),
                        q_.texto(QStringLiteral("CPF")), q_.texto(QStringLiteral("UF")),
                        q_.texto(QStringLiteral("SIGLA"))};
        q_.fechar();
        lidos_.insert(chave, c);
        return c;
    }

private:
    db::Consulta q_;
    QHash<QString, std::optional<Cliente>> lidos_;
};


namespace cab {
enum Coluna {
    CODIGO, TIPO, CODIGO_EMPRESA, CFOP, NOTAFISCAL, SERIE, ESPECIE, MODELO_NF, CODIGO_CLIENTE, CPF_CLIENTE,
    CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, TIPO_FRETE, DATA, DATA_ESCRITURACAO, VALOR_CONTABIL, VALOR_MERCADORIAS,
    ALIQUOTA_ICMS, BASE_ICMS, VALOR_ICMS_CREDITADO, VALOR_ICMS_ISENTAS, VALOR_ICMS_OUTRAS, ALIQUOTA_IPI, BASE_IPI,
    VALOR_IPI_CREDITADO, VALOR_IPI_CREDITADO50, VALOR_IPI_ISENTAS, VALOR_IPI_OUTRAS, BASE_SUBSTITUICAO,
    VALOR_SUBSTITUICAO, VALOR_FRETE, VALOR_SEGURO, VALOR_DESPESAS, CNPJ, INSC_ESTADUAL, UF, NOTA_CANCELADA, DESCONTO,
    QUANTAS
};
}  // namespace cab

const char* const kColunasCabecalho[] = {
    "CODIGO", "TIPO", "CODIGO_EMPRESA", "CFOP", "NOTAFISCAL", "SERIE", "ESPECIE", "MODELO_NF", "CODIGO_CLIENTE",
    "CPF_CLIENTE", "CNPJ_CLIENTE", "IE_CLIENTE", "UF_IE_CLIENTE", "TIPO_FRETE", "DATA", "DATA_ESCRITURACAO",
    "VALOR_CONTABIL", "VALOR_MERCADORIAS", "ALIQUOTA_ICMS", "BASE_ICMS", "VALOR_ICMS_CREDITADO", "VALOR_ICMS_ISENTAS",
    "VALOR_ICMS_OUTRAS", "ALIQUOTA_IPI", "BASE_IPI", "VALOR_IPI_CREDITADO", "VALOR_IPI_CREDITADO50",
    "VALOR_IPI_ISENTAS", "VALOR_IPI_OUTRAS", "BASE_SUBSTITUICAO", "VALOR_SUBSTITUICAO", "VALOR_FRETE", "VALOR_SEGURO",
    "VALOR_DESPESAS", "CNPJ", "INSC_ESTADUAL", "UF", "NOTA_CANCELADA", "DESCONTO"};
static_assert(std::size(kColunasCabecalho) == cab::QUANTAS);

// One pass of header rows: one per invoice, CFOP and ICMS rate. False when
// the user chose to open a record to correct it.
bool passeCabecalhos(db::Transacao& t, const QString& tipo, const std::vector<Grupo>& grupos,
                     const EmpresaSintegra& empresa, const LogMontagem& log, const AberturasSintegra& aberturas) {
    auto& d = core::dialogos();
    const bool saida = tipo == QLatin1String("S");
    const QString titulo = saida ? QStringLiteral("NF EMITIDA - SAI ") : QStringLiteral("NF EMITIDA - ENT");
    const auto corrigirCliente = [&](const QString& pergunta, const QString& tituloPergunta,
                                     const QString& codcliente) {
        if (!d.pergunta(tituloPergunta, pergunta))
            return false;
        if (aberturas.cliente)
            aberturas.cliente(codcliente);
        d.informacao(QStringLiteral("Atenção"), kReiniciar);
        return true;
    };
    db::Consulta ins(t, insercao("SINTEGRA_SAIDA", kColunasCabecalho));
    const auto inteiroOuNulo = [](const QString& codigo) {
        bool ok = false;
        const int n = codigo.trimmed().toInt(&ok);
        return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::Int));
    };
    ins.param(cab::TIPO, tipo)
        .param(cab::CODIGO_EMPRESA, inteiroOuNulo(empresa.codigo))
        .param(cab::CPF_CLIENTE, QStringLiteral(""))
        .param(cab::ALIQUOTA_IPI, 0.0)
        .param(cab::VALOR_IPI_CREDITADO50, 0.0)
        .param(cab::CNPJ, core::somenteNumero(empresa.cnpj))
        .param(cab::INSC_ESTADUAL, core::somenteNumero(empresa.ie))
        .param(cab::UF, empresa.uf);
    Clientes clientes(t);
    for (const Grupo& g : grupos) {
        const std::optional<Cliente> c = clientes.ler(g.clienteChave, g.modeloChave);
        if (!c) {
            if (!saida) {
                d.aviso(titulo, QStringLiteral("Tabelas 61,07,09 ou 82 com algum campo Nulo ou em branco, Informe ao "
                                               "Suporte do Sistema!"));
                d.aviso(titulo, QStringLiteral("CÓDIGO : ") + g.codigo + QStringLiteral(" NA TABELA C000061"));
            } else if (d.pergunta(QStringLiteral("NF Emitida - SAI"),
                                  QStringLiteral("A nota fiscal no.: ") + g.numero +
                                      QStringLiteral(" possue dados incorretos! Verifique o modelo, o código do "
                                                     "cliente e o número da nota!\rDeseja visualizá-la?"),
                                  false, core::IconePergunta::Aviso)) {
                if (aberturas.notaFiscal)
                    aberturas.notaFiscal(g.numero);
                d.informacao(QStringLiteral("Atenção"), kReiniciar);
                return false;
            }
            // Without its client or model the group has no key the registers can use.
            log(QStringLiteral("Nota fiscal %1 (código %2, CFOP %3) fora da tabela: sem cliente ou modelo fiscal.")
                    .arg(g.numero, g.codigo, g.cfop),
                CorLog::Vermelho);
            continue;
        }
        QString cnpjCliente = core::somenteNumero(c->cpf);
        if (c->cpf.trimmed().isEmpty() &&
            corrigirCliente(QStringLiteral("Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?"), titulo,
                            g.codcliente))
            return false;
        QString ie = QStringLiteral("ISENTO");
        if (c->tipo == 2) {
            const QString rg = c->rg.trimmed().toUpper();
            if (!rg.isEmpty() && rg != QLatin1String("ISENTO"))
                ie = core::somenteNumero(rg);
        }
        if (saida && !Verifica_CNPJ(cnpjCliente) &&
            corrigirCliente(QStringLiteral("Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?"),
                            QStringLiteral("NF EMITIDA - SAI"), g.codcliente))
            return false;
        // No goes on: the file's formatter then refuses the invoice's lines and names them
        if (ie != QLatin1String("ISENTO") && !Verifica_InscEst(ie, c->uf) &&
            corrigirCliente(QStringLiteral("Cliente com Inscrição Estadual incorreta! Deseja visualizá-lo?"),
                            saida ? QStringLiteral("NF EMITIDA - SAI") : titulo, g.codcliente))
            return false;

        const auto p = [&ins](cab::Coluna c, const QVariant& v) { ins.param(c, v); };
        p(cab::CODIGO, g.codigo);
        p(cab::CFOP, g.cfop.left(4));
        p(cab::NOTAFISCAL, g.numero);
        p(cab::SERIE, g.serie);
        p(cab::ESPECIE, c->sigla.left(3));
        p(cab::MODELO_NF, g.modelo);
        p(cab::CODIGO_CLIENTE, inteiroOuNulo(g.codcliente));
        p(cab::CNPJ_CLIENTE, cnpjCliente.left(14));
        p(cab::IE_CLIENTE, ie.left(14));
        p(cab::UF_IE_CLIENTE, c->uf);
        p(cab::TIPO_FRETE, g.freteConta.left(1));
        p(cab::DATA, g.data);
        p(cab::DATA_ESCRITURACAO, g.data);
        p(cab::VALOR_MERCADORIAS, valor(g.subtotal));
        p(cab::ALIQUOTA_ICMS, g.aliquota);
        p(cab::BASE_ICMS, valor(g.baseIcms));
        p(cab::VALOR_ICMS_CREDITADO, valor(g.valorIcms));
        p(cab::VALOR_ICMS_ISENTAS, valor(g.isentas));
        p(cab::BASE_IPI, valor(g.baseIpi));
        p(cab::VALOR_IPI_CREDITADO, valor(g.valorIpi));
        p(cab::VALOR_IPI_ISENTAS, valor(g.isentasIpi));
        p(cab::VALOR_IPI_OUTRAS, valor(g.outrasIpi));
        p(cab::BASE_SUBSTITUICAO, valor(g.baseSub));
        p(cab::VALOR_SUBSTITUICAO, valor(g.icmsSub));
        p(cab::NOTA_CANCELADA, g.situacao);
        // a cancelled or denied invoice declares no amounts
        const bool comValores = g.situacao != QLatin1String("S") && g.situacao != QLatin1String("2");
        const core::Moeda contabil = g.contabil;
        if (!saida) {
            p(cab::DESCONTO, valor(comValores ? g.nDesconto : core::Moeda()));
            p(cab::VALOR_FRETE, nulo());
            p(cab::VALOR_SEGURO, nulo());
            p(cab::VALOR_DESPESAS, nulo());
            p(cab::VALOR_ICMS_OUTRAS, valor(g.outras));
        } else {
            p(cab::DESCONTO, valor(g.desconto));
            // each group its share of the invoice's charges
            p(cab::VALOR_FRETE, valor(g.frete));
            p(cab::VALOR_SEGURO, valor(g.seguro));
            p(cab::VALOR_DESPESAS, valor(g.despesas));
            p(cab::VALOR_ICMS_OUTRAS, g.cfop == QLatin1String("6114")
                                       ? valor(g.outras + g.frete + g.despesas + g.seguro)
                                       : nulo());
        }
        p(cab::VALOR_CONTABIL, valor(contabil));
        ins.executar();
    }
    return true;
}

}  // namespace

bool montarTabelasSaida(db::Transacao& t, const EmpresaSintegra& empresa, const QDate& inicio, const QDate& fim,
                        const LogMontagem& log, const AberturasSintegra& aberturas) {
    db::Consulta(t, QStringLiteral("delete from SINTEGRA_SAIDA")).executar();
    db::Consulta(t, QStringLiteral("delete from SINTEGRA_SAIDA_ITEM")).executar();
    for (const QString& tipo : {QStringLiteral("E"), QStringLiteral("S")}) {
        std::vector<Grupo> grupos;
        passeItens(t, tipo, inicio, fim, empresa, log, grupos);
        if (!passeCabecalhos(t, tipo, grupos, empresa, log, aberturas))
            return false;
    }
    return true;
}

}  // namespace sped
