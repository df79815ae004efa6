/*
 * Turns a typed text into a product, the product into an invoice item, and the item into a change
 * of the invoice's header. The price functions set subtotal and total; the tax rules read that
 * total, so they have to run again after it changes. The item is changed in place and the header
 * moves only in aplicarItem, by the difference between the new item and the old one. A zero price
 * or missing stock is thrown as RecusaItem, while conferirItem returns its refusal.
 */
#include "fiscal/item_nota.h"

#include "cadastros/tabelas_fiscais.h"
#include "db/conexao.h"

#include <QStringList>

namespace fiscal {

using core::Moeda;

namespace {

// The product with its balance and its build-up's rates; `condicao` is one of
// the lookup's fixed conditions over the product's alias p.
QString selectProduto(const char* condicao) {
    // Each subselect takes one row, so a product with several balance or build-up rows still comes
    // back once; a plain join would make it look like several products. The condition is joined
    // into the text, so typed values have to go through :V.
    return QStringLiteral(
               "select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.CLASSIFICACAO_FISCAL, p.CST, p.CSOSN, "
               "p.PISCOFINS, p.APLICACAO, p.ALIQUOTA, p.MARGEM_AGREGADA, p.PESO, p.PESO_LIQUIDO, p.PRECOCUSTO, "
               "p.PRECOVENDA, p.USA_GRADE, "
               "(select first 1 s.ESTOQUE_ATUAL from c000100 s where s.CODPRODUTO = p.CODIGO) as ESTOQUE_ATUAL, "
               "(select first 1 c.PIS_P from c000026 c where c.CODPRODUTO = p.CODIGO) as PIS_P, "
               "(select first 1 c.COFINS_P from c000026 c where c.CODPRODUTO = p.CODIGO) as COFINS_P "
               "from c000025 p where ") +
           QString::fromLatin1(condicao);
}

// Reads the row the query stands on, by the column names and aliases of selectProduto; a field
// added here needs its column there.
ProdutoNota lerLinha(db::Consulta& q) {
    const auto t = [&](const char* c) { return q.texto(QString::fromLatin1(c)); };
    const auto r = [&](const char* c) { return q.real(QString::fromLatin1(c)); };
    ProdutoNota p;
    p.codigo = t("CODIGO");
    p.codbarra = t("CODBARRA");
    p.produto = t("PRODUTO");
    p.unidade = t("UNIDADE");
    p.classificacao = t("CLASSIFICACAO_FISCAL");
    p.cst = t("CST");
    p.csosn = t("CSOSN");
    p.piscofins = t("PISCOFINS");
    p.aplicacao = t("APLICACAO");
    p.aliquota = r("ALIQUOTA");
    p.margemAgregada = r("MARGEM_AGREGADA");
    p.peso = r("PESO");
    p.pesoLiquido = r("PESO_LIQUIDO");
    p.precoCusto = q.moeda(QStringLiteral("PRECOCUSTO"));
    p.precoVenda = q.moeda(QStringLiteral("PRECOVENDA"));
    p.usaGrade = q.inteiro(QStringLiteral("USA_GRADE")) == 1;
    p.estoque = r("ESTOQUE_ATUAL");
    p.pisP = r("PIS_P");
    p.cofinsP = r("COFINS_P");
    return p;
}

// Up to two rows: enough to tell one product from several.
std::vector<ProdutoNota> produtosOnde(db::Conexao& conexao, const char* condicao, const QString& valor,
                                      int largura) {
    // a text wider than the column cannot be its value
    if (valor.size() > largura)
        return {};
    db::Consulta q(conexao, selectProduto(condicao));
    q.param(QStringLiteral("V"), valor);
    std::vector<ProdutoNota> r;
    // The size is tested before the fetch, so a third row is never asked for.
    while (r.size() < 2 && q.proxima())
        r.push_back(lerLinha(q));
    return r;
}

// The CSTs whose ICMS is handled as tax substitution (ST) by both rules below. The comparison is
// exact, with no trimming.
bool ehSt(const QString& cst) {
    return cst == QLatin1String("060") || cst == QLatin1String("010") || cst == QLatin1String("070");
}

// Base and amount are cleared together so that no base stays without its tax; the rate and the MVA
// are left alone.
void zerarSt(ItemNota& i) { i.baseSub = i.icmsSub = Moeda{}; }
void zerarIcms(ItemNota& i) { i.baseCalculo = i.valorIcms = Moeda{}; }

// PIS and COFINS on the total, each when it has a rate.
void pisCofinsNoTotal(ItemNota& i) {
    if (i.pisAliquota > 0) {
        // For example, a total of 200.00 at 1.65 gives a PIS of 3.30.
        i.pisBase = i.total;
        i.pisValor = i.pisBase * i.pisAliquota / 100.0;
    }
    if (i.cofinsAliquota > 0) {
        i.cofinsBase = i.total;
        i.cofinsValor = i.cofinsBase * i.cofinsAliquota / 100.0;
    }
}

// Unlike pisCofinsNoTotal, this sets both bases whatever the rates, so a rate of 0 brings its
// amount to zero.
void pisCofinsNoSubtotal(ItemNota& i) {
    i.pisBase = i.cofinsBase = i.subtotal - i.desconto;
    i.pisValor = i.pisBase * i.pisAliquota / 100.0;
    i.cofinsValor = i.cofinsBase * i.cofinsAliquota / 100.0;
}

// The flag only chooses the message. Callers run this before changing anything, so a refused item
// stays as it was.
void conferirPreco(const ItemNota& i, bool custo) {
    if (i.unitario.ehZero())
        throw RecusaItem(custo ? kSemPrecoCusto : kSemPrecoVenda, QStringLiteral("Atenção"), CampoItem::Unitario);
}

}  // namespace

// A code longer than 6 characters gives nothing without a query.
std::optional<ProdutoNota> lerProdutoNota(db::Conexao& conexao, const QString& codigo) {
    auto r = produtosOnde(conexao, "p.CODIGO = :V", codigo, 6);
    if (r.empty())
        return std::nullopt;
    return r.front();
}

// Each search runs only when the ones before found nothing, so an exact code wins over a barcode
// or a name. An empty text gives Nenhum.
BuscaItemNota buscarProdutoNota(db::Conexao& conexao, const QString& texto) {
    BuscaItemNota b;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return b;
    std::vector<ProdutoNota> achados = produtosOnde(conexao, "p.CODIGO = :V", t, 6);
    if (achados.empty())
        achados = produtosOnde(conexao, "p.CODBARRA = :V", t, 13);
    // The ordering travels inside the condition. A beginning shared by five products reads two of
    // them, which is enough for Varios.
    if (achados.empty())
        achados = produtosOnde(conexao, "upper(p.PRODUTO) starting with :V order by p.PRODUTO", t.toUpper(), 120);
    // The serial is compared as typed, not in upper case as the name is.
    if (achados.empty() && t.size() <= 30) {
        db::Consulta q(conexao, QStringLiteral("select first 1 CODPRODUTO, SERIAL from c000022 where SERIAL = :S and "
                                               "SITUACAO = 1"));
        q.param(QStringLiteral("S"), t);
        if (q.proxima()) {
            const QString serial = q.texto(QStringLiteral("SERIAL"));
            // The serial is reported only together with its product; a serial whose product row is
            // gone leaves the result at Nenhum.
            if (auto p = lerProdutoNota(conexao, q.texto(QStringLiteral("CODPRODUTO")))) {
                b.serial = serial;
                achados.push_back(*p);
            }
        }
    }
    // With several matches no product is set, so the caller has to test the result before reading
    // it.
    if (achados.size() > 1) {
        b.resultado = BuscaItemNota::Resultado::Varios;
    } else if (achados.size() == 1) {
        b.resultado = BuscaItemNota::Resultado::Produto;
        b.produto = achados.front();
    }
    return b;
}

LojaNota lerLojaNota(db::Conexao& conexao, const QString& codfilial) {
    db::Consulta q(conexao, QStringLiteral("select OPTANTE_SIMPLES, SUBSTITUTO_TRIBUTARIO, CRT, PIS, COFINS from "
                                           "c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codfilial);
    LojaNota l;
    // An unknown store keeps the defaults: outside the Simples, CRT 3 and no PIS or COFINS rate.
    if (!q.proxima())
        return l;
    l.optanteSimples = q.texto(QStringLiteral("OPTANTE_SIMPLES")).trimmed();
    l.substituto = q.texto(QStringLiteral("SUBSTITUTO_TRIBUTARIO")).trimmed() == QLatin1String("S");
    bool ok = false;
    const int crt = q.texto(QStringLiteral("CRT")).trimmed().toInt(&ok);
    // An empty or non-numeric CRT counts as 3, which keeps the CSOSN field closed.
    l.crt = ok ? crt : 3;
    l.pis = q.real(QStringLiteral("PIS"));
    l.cofins = q.real(QStringLiteral("COFINS"));
    return l;
}

ContextoItem contextoItem(db::Conexao& conexao, const NotaSaida& nota, bool estoqueNegativo) {
    ContextoItem c;
    c.loja = lerLojaNota(conexao, nota.codfilial);
    c.custo = nota.custoVenda == QLatin1String("C");
    c.baixarEstoque = nota.baixarEstoque;
    c.estoqueNegativo = estoqueNegativo;
    c.pecas = produtos::lerConfigItem(conexao).cadastroProduto == QLatin1String("PECAS");
    return c;
}

ItemNota itemDoProduto(const ProdutoNota& p, const ContextoItem& c, const QString& serial,
                       const std::optional<produtos::LinhaGradeVenda>& grade) {
    // Anything under 0.01 counts as no stock, so a remainder of 0.005 is refused.
    if (c.baixarEstoque && !c.estoqueNegativo && p.estoque < 0.01)
        throw RecusaItem(kSemEstoque, QStringLiteral("Atenção"), CampoItem::Produto);
    ItemNota i;
    i.codProduto = p.codigo;
    i.codBarra = p.codbarra;
    i.produto = p.produto;
    i.unidade = p.unidade;
    i.classificacao = p.classificacao;
    i.aliquotaIcms = p.aliquota;
    i.cst = p.cst;
    i.csosn = p.csosn;
    i.qtde = 1;
    i.ipiCst = -1;  // no IPI situation chosen
    // A zero price is accepted here; recalcularItem and lancarPeloTotal are what refuse it.
    i.unitario = c.custo ? p.precoCusto : p.precoVenda;
    i.subtotal = i.total = i.unitario;
    // Only the rates are chosen here; the amounts come from the later calculations.
    if (p.piscofins == QLatin1String("S")) {
        i.pisAliquota = c.loja.pis;
        i.cofinsAliquota = c.loja.cofins;
        // With a store PIS of 0.65 and a build-up of 1.65, a store marked "N" uses 1.65 and one
        // marked "S" stays at 0.65.
        if (c.loja.optanteSimples == QLatin1String("N")) {
            if (p.pisP > 0)
                i.pisAliquota = p.pisP;
            if (p.cofinsP > 0)
                i.cofinsAliquota = p.cofinsP;
        }
    }
    i.complemento = c.pecas ? QString() : p.aplicacao;
    i.pesoBruto = p.peso;
    i.pesoLiquido = p.pesoLiquido;
    i.serial = serial.left(25);
    // A serial takes precedence: a grid row passed along with it is ignored.
    if (serial.isEmpty() && grade) {
        i.codGrade = grade->codigo;
        i.grade = grade->numeracao;
    }
    // Every item starts without an MVA: only its own CFOP gives it one.
    i.margemAgregada = 0;
    return i;
}

// Three units at 10.00 with a discount of 2.00 give a subtotal of 30.00 and a total of 28.00. The
// discount is kept as money and does not grow with the quantity. ICMS and IPI are not touched, so
// their rules have to follow.
void recalcularItem(ItemNota& i, bool custo, bool pisCofins) {
    conferirPreco(i, custo);
    i.subtotal = i.unitario * i.qtde;
    i.total = i.subtotal - i.desconto;
    if (pisCofins)
        pisCofinsNoSubtotal(i);
}

// Works backwards from the total: 45.00 with a discount of 5.00 at a price of 20.00 gives a
// quantity of 2.5 and a subtotal of 50.00. The price check comes first because the price is the
// divisor. The typed total is kept and not recomputed from the quantity.
void lancarPeloTotal(ItemNota& i, Moeda total, bool custo, bool pisCofins) {
    conferirPreco(i, custo);
    i.total = total;
    i.qtde = (total + i.desconto).toDouble() / i.unitario.toDouble();
    i.subtotal = i.unitario * i.qtde;
    if (pisCofins)
        pisCofinsNoSubtotal(i);
}

// On a subtotal of 50.00, 10 percent gives a discount of 5.00 and a total of 45.00. PIS and COFINS
// are not recomputed here.
void descontoPercentual(ItemNota& i, double percentual) {
    if (percentual != 0)
        i.desconto = i.subtotal * percentual / 100.0;
    i.total = i.subtotal - i.desconto;
}

double descontoValor(ItemNota& i, Moeda desconto) {
    i.desconto = desconto;
    i.total = i.subtotal - i.desconto;
    // The percentage has no meaning on a zero subtotal, and this avoids dividing by it. Otherwise
    // 5.00 on 50.00 returns 10.
    if (i.subtotal.ehZero())
        return 0;
    return i.desconto.toDouble() * 100.0 / i.subtotal.toDouble();
}

// Works on the total after the discount, so it has to follow any change of it. regraCfop ends with
// this call; regraIcms does not make it.
void calcularIpi(ItemNota& i) {
    if (i.aliquotaIpi != 0)
        i.valorIpi = i.total * i.aliquotaIpi / 100.0;
}

// Takes the bases as they stand on the item and does not derive them from the total, unlike the
// helpers above.
void calcularPisCofins(ItemNota& i) {
    if (i.pisAliquota > 0)
        i.pisValor = i.pisBase * i.pisAliquota / 100.0;
    if (i.cofinsAliquota > 0)
        i.cofinsValor = i.cofinsBase * i.cofinsAliquota / 100.0;
}

// A reduction of 30 gives 0.70. At 7 or below the rate alone chooses: each factor is close to 7
// divided by the rate, so at 12 the tax comes to about 7 percent of the total. Rates are matched
// exactly, and a reduction over 100 gives a negative factor, which regraIcms does not use.
double fatorBaseReduzida(double aliquota, double reducao) {
    if (reducao > 7)
        return (100.0 - reducao) * 0.01;
    if (aliquota == 12)
        return 0.5833;
    if (aliquota == 17)
        return 0.4118;
    if (aliquota == 25)
        return 0.28;
    if (aliquota == 27)
        return 0.2593;
    return 0;
}

// The branches go by the store first, then by whether there is a rate and a reduction, and only
// then by the CST.
void regraCfop(ItemNota& i, const LojaNota& loja, double mvaCfop) {
    const double rate = i.aliquotaIcms, reducao = i.icmsReduzido;
    if (loja.optanteSimples == QLatin1String("S")) {
        zerarSt(i);
        zerarIcms(i);
    } else if (rate != 0 && reducao != 0) {
        if (ehSt(i.cst)) {
            i.margemAgregada = mvaCfop;
            if (mvaCfop != 0) {
                // A total of 100.00 with MVA 40, reduction 50 and rate 18 gives a base of 20.00
                // and an ST of 3.60.
                i.baseSub = i.total * (mvaCfop / 100.0) * (reducao / 100.0);
                i.icmsSub = i.baseSub * rate / 100.0;
            } else {
                zerarSt(i);
            }
            zerarIcms(i);
        } else {
            // Only ST is cleared here; the reduced base of the item's own ICMS is worked out in
            // regraIcms.
            zerarSt(i);
        }
    } else if (rate != 0) {
        i.baseCalculo = i.total;
        i.valorIcms = i.baseCalculo * rate / 100.0;
        pisCofinsNoTotal(i);
        zerarSt(i);
    } else if (i.cfop.trimmed() == QLatin1String("6114")) {
        // CFOP 6114 without a rate still shows the total as base and under other amounts, with no
        // tax.
        i.baseCalculo = i.total;
        i.valorIcms = Moeda{};
        i.outras = i.total;
    } else {
        zerarIcms(i);
        i.outras = Moeda{};
    }
    calcularIpi(i);
}

// Anything but "N" is treated as a Simples store, which also loses the reduction.
void regraIcms(ItemNota& i, const LojaNota& loja) {
    const double rate = i.aliquotaIcms, reducao = i.icmsReduzido;
    if (loja.optanteSimples != QLatin1String("N")) {
        zerarSt(i);
        zerarIcms(i);
        i.icmsReduzido = 0;
    } else if (rate != 0 && reducao != 0) {
        if (!ehSt(i.cst)) {
            const double fator = fatorBaseReduzida(rate, reducao);
            if (fator > 0) {
                // A total of 100.00 at rate 12 with reduction 5 takes the factor 0.5833: base
                // 58.33, ICMS 7.00.
                i.baseCalculo = i.total * fator;
                i.valorIcms = i.baseCalculo * rate / 100.0;
            }
            zerarSt(i);
        } else if (loja.substituto) {
            // The MVA is the one regraCfop put on the item; until then it is 0 and so is this
            // base.
            i.baseSub = i.total * (i.margemAgregada / 100.0) * (reducao / 100.0);
            i.icmsSub = i.baseSub * rate / 100.0;
            zerarIcms(i);
        } else {
            zerarSt(i);
            zerarIcms(i);
        }
    } else if (rate != 0) {
        if (!ehSt(i.cst)) {
            i.baseCalculo = i.total;
            if (rate > 0)
                i.valorIcms = i.baseCalculo * rate / 100.0;
            pisCofinsNoTotal(i);
        } else if (loja.substituto) {
            // Without a reduction the MVA plays no part: the ST base is the whole total, so 100.00
            // at 18 gives 18.00.
            i.baseSub = i.total;
            i.icmsSub = i.total * rate / 100.0;
            zerarIcms(i);
        } else {
            zerarSt(i);
            zerarIcms(i);
        }
    } else {
        zerarIcms(i);
        i.outras = i.cfop.trimmed() == QLatin1String("6114") ? i.total : Moeda{};
    }
}

std::optional<CfopItem> cfopDoItem(db::Conexao& conexao, const QString& cfop, const QString& movimento) {
    const auto c = lerCfop(conexao, cfop.trimmed());
    const QString tipo = movimento == QLatin1String("S") ? QStringLiteral("2") : QStringLiteral("1");
    // A CFOP of the other direction is answered like one that does not exist.
    if (!c || c->tipo.trimmed() != tipo)
        return std::nullopt;
    CfopItem r;
    r.natureza = c->natureza;
    // The margin is stored as text: "40,5" becomes 40.5, and an empty or unreadable one becomes 0.
    r.margemAgregada = c->margemAgregada.trimmed().replace(u',', u'.').toDouble();
    return r;
}

std::optional<QString> descricaoCsosn(db::Conexao& conexao, const QString& csosn) {
    db::Consulta q(conexao, QStringLiteral("select DESCRICAO from CSOSN where CODIGO = :C"));
    q.param(QStringLiteral("C"), csosn.trimmed());
    // No row gives nothing, which keeps an unknown code apart from one with an empty description.
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("DESCRICAO"));
}

// Reports the first missing field only; fields holding just spaces count as missing.
std::optional<RecusaItem> conferirItem(const ItemNota& i) {
    const QString erro = QStringLiteral("Erro");
    if (i.cfop.trimmed().isEmpty())
        return RecusaItem(QStringLiteral("Favor informar o CFOP!"), erro, CampoItem::Cfop);
    if (i.cst.trimmed().isEmpty())
        return RecusaItem(QStringLiteral("Favor informar a CST!"), erro, CampoItem::Cst);
    if (i.codProduto.trimmed().isEmpty())
        return RecusaItem(QStringLiteral("Favor informar o Produto!"), erro, CampoItem::Produto);
    if (i.csosn.trimmed().isEmpty())
        return RecusaItem(QStringLiteral("Favor informar o CSOSN!"), erro, CampoItem::Csosn);
    return std::nullopt;
}

void aplicarItem(NotaSaida& nota, int indice, ItemNota item, bool porCsosn) {
    const bool novo = indice < 0 || indice >= static_cast<int>(nota.itens.size());
    // For a new item a blank one serves as the old state, so the differences below add its whole
    // amounts. For a replaced one, a subtotal going from 50.00 to 80.00 moves the header by 30.00.
    const ItemNota antes = novo ? ItemNota{} : nota.itens[static_cast<std::size_t>(indice)];
    if (novo) {
        item.item = static_cast<int>(nota.itens.size()) + 1;
    } else {
        // an item changed keeps what identifies it and its stock
        item.codigo = antes.codigo;
        item.codProduto = antes.codProduto;
        item.codLancamento = antes.codLancamento;
        item.serial = antes.serial;
        item.codGrade = antes.codGrade;
        item.grade = antes.grade;
        item.item = antes.item;
    }
    nota.pis += item.pisValor - antes.pisValor;
    nota.cofins += item.cofinsValor - antes.cofinsValor;
    nota.baseCalculo += item.baseCalculo - antes.baseCalculo;
    nota.valorIcms += item.valorIcms - antes.valorIcms;
    // ST retained earlier stays on its item (the NF-e's vICMSSTRet): the header's ST and the total never take it,
    // as the save's totals do not
    const auto stCobrada = [porCsosn](const ItemNota& i, Moeda ItemNota::*valor) {
        return stRetida(i, porCsosn) ? Moeda{} : i.*valor;
    };
    nota.baseSub += stCobrada(item, &ItemNota::baseSub) - stCobrada(antes, &ItemNota::baseSub);
    nota.icmsSub += stCobrada(item, &ItemNota::icmsSub) - stCobrada(antes, &ItemNota::icmsSub);
    nota.valorTotalIpi += item.valorIpi - antes.valorIpi;
    // The returned IPI has its own header total, moved by difference like the
    // rest: adding it whole to the IPI total on every save counted it again.
    nota.valorTotalIpiDev += item.ipiDevolvido - antes.ipiDevolvido;
    nota.valorProdutos += item.subtotal - antes.subtotal;
    nota.desconto += item.desconto - antes.desconto;
    if (item.pesoBruto > 0 || item.pesoLiquido > 0) {
        // Weights are per unit: going from 2 to 3 units of 1.5 adds 1.5 to the header.
        nota.pesoBruto += item.qtde * item.pesoBruto - antes.qtde * antes.pesoBruto;
        nota.pesoLiquido += item.qtde * item.pesoLiquido - antes.qtde * antes.pesoLiquido;
    }
    // The item is moved away here, so the differences have to be taken before this point.
    if (novo)
        nota.itens.push_back(std::move(item));
    else
        nota.itens[static_cast<std::size_t>(indice)] = std::move(item);
    nota.itensQtde = static_cast<int>(nota.itens.size());
    // Comes last because it uses the header amounts moved above; ST is added on top.
    nota.totalNota = totalDigitado(nota) + nota.icmsSub;
}

}  // namespace fiscal
