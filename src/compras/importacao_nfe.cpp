// The supplier's note turned into a purchase: the item rows with their cost and price, the review's edits, and
// the save of everything in one posting.
#include "compras/importa_nfe.h"

#include "compras/compra.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "nfe/conversao_impostos.h"
#include "produtos/movimento_estoque.h"
#include "produtos/produto.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace compras {

namespace {

QString cortar(const QString& t, int largura) { return t.left(largura); }

// An invalid date becomes a null QVariant, so a lot without an expiry date reaches the VENCIMENTO
// column as null. A valid one gets midnight as its time.
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

// Item "003 (ARROZ 5 KG)", as the refusals name it.
QString nomeDoItem(const nfe::TProd& p) {
    // The item number is padded to three digits, as itemDaNota pads the item field, so a refusal
    // names the row by the number it carries in the list.
    return QStringLiteral("%1 (%2)").arg(core::zerarcodigo(QString::number(p.nItem), 3), p.xProd);
}

// The price for a cost and a margin added to it.
Moeda precoComMargem(Moeda custo, double margem) { return custo * ((margem + 100.0) / 100.0); }

// Both the writing of a supplier reference and the later search for it cut the supplier's product
// code to this width. If the two cuts differed, a longer code would be stored in one form and
// searched in another, and the product would not be found.
constexpr int kLarguraReferencia = 20;  // FORNECEDOR_CODIGO.CODIGO

}  // namespace

// The tax code is kept in its three-digit text form, so cst20 gives "020". A note item that
// carries a CSOSN has no CST to translate and gives an empty string, as does a CST outside this
// list. situacaoDoCst accepts that empty string and sends it to its last case.
QString cstDaNota(const nfe::TICMS& icms) {
    if (icms.CSOSN != nfe::csosnVazio)
        return {};
    switch (icms.CST) {
    case nfe::cst00: return QStringLiteral("000");
    case nfe::cst10: return QStringLiteral("010");
    case nfe::cst20: return QStringLiteral("020");
    case nfe::cst30: return QStringLiteral("030");
    case nfe::cst40: return QStringLiteral("040");
    case nfe::cst41: return QStringLiteral("041");
    case nfe::cst50: return QStringLiteral("050");
    case nfe::cst51: return QStringLiteral("051");
    case nfe::cst60: return QStringLiteral("060");
    case nfe::cst70: return QStringLiteral("070");
    case nfe::cst90: return QStringLiteral("090");
    default: return {};
    }
}

// The note carries the supplier's outgoing operation code, while the purchase needs the incoming
// one. For example, 5405 and 5403 both become 1403, and 6102 becomes 2102. A code missing from the
// table is returned unchanged, so a new pair must be added here before it is translated.
QString cfopEntradaDaNota(const QString& cfop) {
    static const QHash<QString, QString> kEntrada{
        {QStringLiteral("5405"), QStringLiteral("1403")}, {QStringLiteral("5403"), QStringLiteral("1403")},
        {QStringLiteral("5101"), QStringLiteral("1102")}, {QStringLiteral("5102"), QStringLiteral("1102")},
        {QStringLiteral("6101"), QStringLiteral("2102")}, {QStringLiteral("6102"), QStringLiteral("2102")},
        {QStringLiteral("6403"), QStringLiteral("2403")}, {QStringLiteral("6910"), QStringLiteral("2102")},
        {QStringLiteral("6911"), QStringLiteral("2102")}, {QStringLiteral("5910"), QStringLiteral("1102")},
        {QStringLiteral("5911"), QStringLiteral("1102")}, {QStringLiteral("5401"), QStringLiteral("1401")},
        {QStringLiteral("6401"), QStringLiteral("2401")},
    };
    return kEntrada.value(cfop, cfop);
}

// Returns the cost of one stock unit, with freight, insurance, other expenses, IPI and the
// substitution tax spread over the line. With 2 boxes of 12, a net total of 120 and freight of 12,
// there are 24 units and the cost is 132 / 24 = 5.50.
Moeda custoImportado(const ItemEntrada& i) {
    // The substitution amount is the whole line's, like the other values: per stock unit it is divided by the
    // fraction too, so a box of 12 does not carry the box's share on every unit.
    const double unidades = i.qtde * (i.fracao > 0 ? i.fracao : 1);
    // A line without quantity has no unit cost. Returning zero avoids the division and lets
    // itemDaNota refuse the item by its zero cost.
    if (unidades <= 0)
        return {};
    return (i.total + i.frete + i.seguro + i.outras + i.ipi_valor + i.sub_valor) / unidades;
}

// Builds one item row from the note's line and the product matched to it. The later steps depend
// on the earlier ones: the cost needs quantity, fraction, total and expenses, and the margin needs
// both cost and sale price. Throws Recusa when the quantity or the resulting cost is not positive,
// so the divisions further on have a usable quantity.
ItemEntrada itemDaNota(const nfe::TDetCollectionItem& det, const ProdutoCasado& casado, const QString& codigo,
                       const QString& codnota, const QString& numeroNota, const QString& codfornecedor,
                       const QDate& hoje, OrigemArquivo origem, QStringList* log) {
    const nfe::TProd& p = det.Prod;
    const nfe::TImposto& im = det.Imposto;
    ItemEntrada i;
    i.codigo = codigo;
    i.item = core::zerarcodigo(QString::number(p.nItem), 3);
    i.codnota = codnota;
    i.codproduto = casado.codigo;
    i.codbarra = casado.codbarra;
    i.produto = cortar(casado.nome.isEmpty() ? p.xProd : casado.nome, 100);
    i.codlancamento = p.cProd;
    // unit, quantity and value all from the commercial side: the taxable unit (uTrib) counts another quantity
    // (36 cans where qCom says 3 boxes)
    i.un_compra = cortar(p.uCom, 5);
    i.un_fracao = cortar(p.uCom, 2);
    // A matched product without a usable fraction counts as one stock unit per purchase unit. The
    // movement later divides by this field without testing it, so it must stay above zero.
    i.fracao = casado.fracao > 0 ? casado.fracao : 1;
    i.cst = cstDaNota(im.ICMS);
    i.cfop = cfopEntradaDaNota(p.CFOP);
    i.qtde = p.qCom.toDouble();
    // The subtotal is the gross value and the total is net of the discount. For a line of 100 with
    // a discount of 10 the subtotal is 100 and the total 90, and it is the 90 that enters the unit
    // value and the cost.
    i.subtotal = p.vProd;
    i.desconto = p.vDesc;
    i.total = p.vProd - p.vDesc;
    i.frete = p.vFrete;
    i.outras = p.vOutro;
    i.seguro = p.vSeg;
    i.icms_base = im.ICMS.vBC;
    i.icms_retido = QStringLiteral("N");
    i.icms_aliquota = im.ICMS.pICMS.toDouble();
    // only whether the base is reduced is kept, as the code 7 the purchases use
    i.icms_reducao = im.ICMS.pRedBC > Moeda() ? 7 : 0;
    i.icms_valor = im.ICMS.vICMS;
    i.sub_margem = im.ICMS.pMVAST.toDouble();
    i.sub_base = im.ICMS.vBCST;
    i.sub_valor = im.ICMS.vICMSST;
    i.ipi_tipo = QStringLiteral("0");
    i.ipi_aliquota = im.IPI.pIPI.toDouble();
    i.ipi_base = im.IPI.vBC;
    i.ipi_valor = im.IPI.vIPI;
    i.data = hoje;
    i.notafiscal = numeroNota;
    i.classificacao_fiscal = cortar(p.NCM, 25);
    i.codfornecedor = codfornecedor;
    i.pis_base = im.PIS.vBC;
    i.pis = im.PIS.vPIS;
    i.cofins_base = im.COFINS.vBC;
    i.cofins = im.COFINS.vCOFINS;

    if (p.med.Count() > 0) {
        const auto& m = p.med.Items(0);
        // layout 4.00 moved the batch to the traceability group
        QString lote = m.nLote;
        nfe::DataHora validade = m.dVal, fabricacao = m.dFab;
        Moeda qtdeLote = m.qLote;
        // The traceability group is read only when the medicine group has no batch number. All
        // four values are then taken from it together, so the number of one batch is not paired
        // with the dates or quantity of another.
        if (lote.isEmpty() && p.rastro.Count() > 0) {
            const auto& r = p.rastro.Items(0);
            lote = r.nLote;
            validade = r.dVal;
            fabricacao = r.dFab;
            qtdeLote = r.qLote;
        }
        i.lote_fabricacao = cortar(lote, 15);
        // A zero date in the note becomes an invalid QDate, which dataOuNulo later turns into a
        // null expiry column.
        i.lote_validade = validade.dataZero() ? QDate() : validade.data();
        if (log) {
            const QLocale br(QLocale::Portuguese, QLocale::Brazil);
            const auto data = [](const nfe::DataHora& d) {
                return d.dataZero() ? QString() : d.data().toString(QStringLiteral("dd/MM/yyyy"));
            };
            *log << lote << br.toString(qtdeLote.toDouble(), 'f', 3) << br.toString(m.vPMC.toDouble(), 'f', 2)
                 << data(fabricacao) << data(validade);
        }
    }

    // This test must come before the unit value, which divides by the quantity.
    if (i.qtde <= 0)
        throw Recusa(QStringLiteral("O item %1 está com quantidade zero na nota. A importação não pode continuar.")
                         .arg(nomeDoItem(p)));
    // The unit value is per purchase unit, while the cost below is per stock unit. A net total of
    // 90 for 3 boxes gives 30 a box, and with a fraction of 12 and no expenses the cost is 2.50.
    i.unitario = i.total / i.qtde;
    if (origem == OrigemArquivo::Baixado)
        i.unitario += i.sub_valor / i.qtde;
    i.precocusto = custoImportado(i);
    if (i.precocusto <= Moeda())
        throw Recusa(QStringLiteral("O item %1 está com custo zero na nota. A importação não pode continuar.")
                         .arg(nomeDoItem(p)));
    // A product with no sale price starts at its cost, so editarPreco gives it a margin of zero.
    // Otherwise the registered price is kept and the margin is worked out from it against the new
    // cost.
    i.precovenda = casado.precoVenda > Moeda() ? casado.precoVenda : i.precocusto;
    editarPreco(i);
    return i;
}

// The margin is a percentage added to the cost: a cost of 10 with a margin of 50 gives a price of
// 15. Call it after pmargem or precocusto changes; editarPreco is the inverse, for when the price
// is what changed.
void editarMargem(ItemEntrada& i) { i.precovenda = precoComMargem(i.precocusto, i.pmargem); }

// Derives the margin from the price: a price of 15 over a cost of 10 gives 15 * 100 / 10 - 100 =
// 50. A price below the cost gives a negative margin, and a zero cost gives zero instead of a
// division by zero.
void editarPreco(ItemEntrada& i) {
    i.pmargem = i.precocusto.ehZero() ? 0 : i.precovenda.toDouble() * 100.0 / i.precocusto.toDouble() - 100.0;
}

// A new fraction changes how many stock units share the line's value, so the cost is recomputed
// first and the price then follows from it. A fraction of zero or less is reset to 1 in the item
// itself, since the save multiplies and divides by that field.
void editarFracao(ItemEntrada& i) {
    if (i.fracao <= 0)
        i.fracao = 1;
    // The price is the cost divided by what remains after the margin: a cost of 8 with a margin of
    // 20 gives 8 / 0.80 = 10. At 100 the divisor would be zero and above it negative, so margins
    // outside the open range from 0 to 100 fall back to the cost.
    i.precocusto = custoImportado(i);
    // here the margin is taken on the sale price, as the fraction cell always did
    if (i.pmargem <= 0 || i.pmargem >= 100)
        i.precovenda = i.precocusto;
    else
        i.precovenda = i.precocusto / ((100.0 - i.pmargem) / 100.0);
}

// Overwrites the margin of the whole list, including margins edited one by one before, and
// recomputes each price from that item's own cost.
void aplicarMargem(QList<ItemEntrada>& itens, double margem) {
    for (ItemEntrada& i : itens) {
        i.pmargem = margem;
        editarMargem(i);
    }
}

// Gives the situation letter and CSOSN that produtoNovo stores with a newly registered product.
// The comparison is on the exact three-digit text from cstDaNota, so "10" would not match "010".
// Codes not listed, such as "000" and "020", and the empty string end in the last return, T with
// 102.
SituacaoDoCst situacaoDoCst(const QString& cst) {
    const auto umDe = [&](std::initializer_list<const char*> l) {
        for (const char* c : l)
            if (cst == QLatin1String(c))
                return true;
        return false;
    };
    if (umDe({"060", "010", "070"}))
        return {QStringLiteral("F"), QStringLiteral("101")};
    if (umDe({"040", "030"}))
        return {QStringLiteral("I"), QStringLiteral("300")};
    if (umDe({"041", "050", "051", "090"}))
        return {QStringLiteral("N"), QStringLiteral("400")};
    return {QStringLiteral("T"), QStringLiteral("102")};
}

// --- the import ---

Importacao importarNota(db::Conexao& conexao, db::Conexao& econexao2, const NotaImportada& nota, const QDate& hoje,
                        OrigemArquivo origem, const AvancoImportacao& continuar) {
    // The result is built in memory for the review; gravarImportacao posts it. The refusals come
    // before any code is drawn, so a note that is already imported or cancelled uses up no
    // numbers.
    Importacao imp;
    imp.nota = nota;
    imp.origem = origem;
    const nfe::TNFe& n = nota.nfe;
    // An empty optional means that no supplier was found for the note. The duplicate check then
    // receives an empty supplier code, and a new code is drawn below only after both checks pass.
    const std::optional<QString> fornecedor = fornecedorDaNota(conexao, nota);
    recusarNotaJaImportada(conexao, nota, fornecedor.value_or(QString()));
    recusarNotaCancelada(conexao, nota);
    const int total = n.Det.Count();
    // every code the import needs at once: spent whatever the user does next
    const QStringList codigosItens = core::codificaBloco(econexao2, QStringLiteral("000032"), total);
    // Only the code of a new supplier is reserved here. Its row is inserted during the save, and
    // only if no other desk has registered the supplier by then.
    imp.fornecedorNovo = !fornecedor;
    imp.codfornecedor = fornecedor ? *fornecedor : core::codifica(econexao2, QStringLiteral("000009"));

    // This is a reference into the result, so filling it fills the header that is returned. Its
    // codigo must be set before the item loop, because each item stores it as codnota.
    NotaEntrada& c = imp.cabecalho;
    c.codigo = core::codifica(econexao2, QStringLiteral("000087"));
    c.tipo = QStringLiteral("COMPRA P/ REVENDA");
    c.numero = cortar(nota.numero, 10);
    c.chave = nota.chave;
    c.desconto_incidente = 0;
    c.obs7 = c.codigo;
    c.situacao = Lancada;
    c.baseicms_produtos = 1;
    c.data_lancamento = hoje;
    c.data_emissao = n.Ide.dEmi.dataZero() ? QDate() : n.Ide.dEmi.data();
    c.codempresa = QStringLiteral("000001");
    c.codfornecedor = imp.codfornecedor;
    c.modelo = nota.modelo;
    c.especie = QStringLiteral("NFE");
    c.serie = nota.serie;
    c.operacao = nota.tipoVenda;
    c.integracao = nota.tipoVenda == QLatin1String("P") ? 1 : 0;
    c.itens = total;

    for (int k = 0; k < total; ++k) {
        const auto& det = n.Det.Items(k);
        // The match depends on the supplier's code, which is why the supplier is settled before
        // the loop. codigosItens holds exactly one code for each line of the note, so the same
        // index serves both.
        const ProdutoCasado casado = casarProduto(conexao, imp.codfornecedor, det.Prod, codigosItens[k]);
        imp.itens << itemDaNota(det, casado, codigosItens[k], c.codigo, c.numero, imp.codfornecedor, hoje, origem,
                                &imp.log);
        // The header takes the operation code of the first item that has one, already translated
        // to its incoming form. Items with other codes keep theirs in their own rows.
        if (c.cfop.isEmpty())
            c.cfop = imp.itens.last().cfop;
        // The callback gets the one-based position after the item has been built. Returning false
        // abandons the whole import through the exception, so the caller never receives a partial
        // list. An empty callback means that the import runs without progress or cancelling.
        if (continuar && !continuar(k + 1, total, det.Prod))
            throw Recusa(QStringLiteral("Importação Cancalada pelo usuário!"));
    }

    const auto& t = n.Total.ICMSTot;
    // Each total goes both to the purchase's own field and to its conf_ counterpart, so the two
    // sides start equal. The instalments are generated from conf_totalnota, not from total_nota.
    c.base_icms = c.conf_baseicms = t.vBC;
    c.valor_icms = c.conf_valoricms = t.vICMS;
    c.base_sub = c.conf_basesub = t.vBCST;
    c.valor_sub = c.conf_valorsub = t.vST;
    c.total_produtos = c.conf_totalprodutos = t.vProd;
    c.frete = c.conf_frete = t.vFrete;
    c.seguro = c.conf_seguro = t.vSeg;
    c.outras = c.conf_outras = c.icms_outras = t.vOutro;
    c.ipi = c.conf_ipi = t.vIPI;
    c.desconto = c.conf_desconto = t.vDesc;
    c.icms_isento = t.vII;  // the import tax goes to the box captioned "Isento"
    c.pis = t.vPIS;
    c.cofins = t.vCOFINS;
    c.total_nota = c.conf_totalnota = t.vNF;
    imp.log << QStringLiteral("VOLUME----------------------------------")
            << QStringLiteral("REBOQUE----------------------------------");

    {
        // The account set in the configuration is kept apart from the header's obs5. It is
        // contaDuplicatas that gravarImportacao passes on to the accounts payable.
        db::Consulta q(conexao, QStringLiteral("select first 1 PLANO_PAGTO_FORN from c000001"));
        if (q.proxima())
            imp.contaDuplicatas = q.texto(QStringLiteral("PLANO_PAGTO_FORN"));
    }
    // Instalments already in the note are copied as they come, with their own due dates, numbers
    // and values. Without them the list stays empty, obs5 is not filled here, and
    // gerarDuplicatasImportacao can make the instalments from the total.
    if (n.Cobr.Dup.Count() > 0) {
        c.obs5 = QStringLiteral("000025");
        c.obs6 = QStringLiteral("Duplicata a Pagar");
        c.obs8 = QString::number(n.Cobr.Dup.Count());
        for (int k = 0; k < n.Cobr.Dup.Count(); ++k) {
            const auto& d = n.Cobr.Dup.Items(k);
            caixa::Prestacao p;
            p.vencimento = d.dVenc.dataZero() ? QDate() : d.dVenc.data();
            p.documento = d.nDup;
            p.especie = QStringLiteral("DUPLICATA");
            p.historico = QStringLiteral("Duplicata a Pagar");
            p.valor = d.vDup;
            imp.duplicatas << p;
        }
    }
    return imp;
}

// Replaces any instalments, including those read from the note, with a fresh set. It needs a
// positive checked total to divide and a valid issue date to count the due dates from. Both are
// tested first, so a refusal leaves the existing list untouched.
void gerarDuplicatasImportacao(Importacao& imp, int quantidade) {
    const NotaEntrada& c = imp.cabecalho;
    if (c.conf_totalnota <= Moeda())
        throw Recusa(QStringLiteral("Esta nota fiscal não possue valor!"), {}, QStringLiteral("Erro"));
    if (!c.data_emissao.isValid())
        throw Recusa(QStringLiteral("A nota não tem data de emissão: as parcelas não podem ser geradas."), {},
                     QStringLiteral("Erro"));
    QList<caixa::Prestacao> l = caixa::gerarPrestacoes(c.data_emissao, quantidade, c.numero,
                                                       QStringLiteral("Duplicata a Pagar"), c.conf_totalnota);
    // Documents are numbered after the note, starting from one: note 1234 in three instalments
    // gives 1234/01, 1234/02 and 1234/03.
    for (int k = 0; k < l.size(); ++k) {
        l[k].especie = QStringLiteral("DUPLICATA");
        l[k].documento = c.numero + QStringLiteral("/") + core::zerarcodigo(QString::number(k + 1), 2);
    }
    imp.duplicatas = l;
    imp.contaDuplicatas = imp.cabecalho.obs5;
}

// Run this before gravarImportacao, which does not repeat the barcode and price checks. It may
// also change the import, by filling the account in obs5 and setting criarModelo55, and a refusal
// at a later check keeps those changes.
void conferirImportacao(db::Conexao& conexao, core::Dialogos& d, Importacao& imp) {
    NotaEntrada& c = imp.cabecalho;
    // An account is required only when there are instalments. The configured one is tried first,
    // cut to six characters, and the refusal comes only if that is blank as well.
    if (!imp.duplicatas.isEmpty() && c.obs5.trimmed().isEmpty()) {
        db::Consulta q(conexao, QStringLiteral("select first 1 PLANO_DUPLICATA_NFE from c000001"));
        if (q.proxima())
            c.obs5 = cortar(q.texto(QStringLiteral("PLANO_DUPLICATA_NFE")).trimmed(), 6);
        if (c.obs5.isEmpty())
            throw Recusa(QStringLiteral("Número da Conta Não Informada, Verifique!"), QStringLiteral("OBS5"));
    }
    // The flag is cleared on each run, so an answer from an earlier check does not survive. The
    // model is only marked for creation here; the row is written inside the posting, and is undone
    // with it if the save fails.
    imp.criarModelo55 = false;
    if (!lerModelo(conexao, QStringLiteral("55"))) {
        if (!d.pergunta(QStringLiteral("Aviso"),
                        QStringLiteral("Modelo 55 Nota Fiscal Eletrônica Não Cadastrado, Deseja Cria-lo?"), true,
                        core::IconePergunta::Aviso))
            throw Recusa(QString(), QStringLiteral("CFOP"));
        imp.criarModelo55 = true;
    }
    for (const ItemEntrada& i : imp.itens) {
        // The barcode is more than a label: the save groups the products to register by it. Two
        // different new products with blank barcodes would therefore be registered as one.
        if (i.codbarra.trimmed().isEmpty())
            throw Recusa(QStringLiteral("Atenção!\nExiste Produto que precisa ser localizado para referenciamento "
                                        "ao cadastro, VERIFIQUE."),
                         {}, QStringLiteral("Importação de XML"));
        // a GTIN-14 (a box's) is wider than the product's barcode column
        if (i.codbarra.trimmed().size() > 13)
            throw Recusa(QStringLiteral("O código de barras %1 do item %2 tem mais de 13 dígitos: escolha o produto "
                                        "do item (duplo clique no código) ou corrija o código de barras.")
                             .arg(i.codbarra.trimmed(), i.item),
                         {}, QStringLiteral("Importação de XML"));
        if (i.precovenda <= Moeda())
            throw Recusa(QStringLiteral("Atenção!\nProduto Sem Preço de Venda, VERIFIQUE."), {},
                         QStringLiteral("Importação de XML"));
    }
}

namespace {

// The few fields the save needs from a registered product. precovenda decides whether the product
// keeps its own price, and piscofins decides which columns the price build-up writes.
struct ProdutoAtual {
    QString codigo, piscofins;
    Moeda precovenda;
};

std::optional<ProdutoAtual> produtoDoItem(db::Conexao& conexao, const ItemEntrada& i) {
    // by the code, else by the barcode: two look-ups, each on its own index
    for (const auto& [coluna, valor] : {std::pair{"CODIGO", i.codproduto.isEmpty()
                                                                ? QString()
                                                                : core::zerarcodigo(i.codproduto, 6)},
                                        std::pair{"CODBARRA", i.codbarra}}) {
        // An empty value would search for products without a code or barcode, and one wider than
        // 13 cannot match the barcode column. Either is skipped, which also lets callers clear one
        // of the two fields to search by the other alone.
        if (valor.isEmpty() || valor.size() > 13)
            continue;
        // The column name is placed in the text because a column cannot be a parameter; it comes
        // only from the two literals above. The value itself is bound.
        db::Consulta& q = conexao.preparada(
            QStringLiteral("select first 1 CODIGO, PISCOFINS, PRECOVENDA from c000025 where %1 = :V")
                .arg(QLatin1String(coluna)));
        q.param(QStringLiteral("V"), valor);
        std::optional<ProdutoAtual> r;
        if (q.proxima())
            r = ProdutoAtual{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PISCOFINS")),
                             q.moeda(QStringLiteral("PRECOVENDA"))};
        // The statement is a reference handed out by the connection, so leaving this scope does
        // not close it. It is closed here, before either return, so that it can be run again for
        // the next item.
        q.fechar();
        if (r)
            return r;
    }
    return std::nullopt;
}

// Stock starts at zero and the packing quantity at 1 because atualizarProduto, later in the same
// posting, adds the purchased quantity and sets the real fraction. The cost and margin are filled
// there too.
produtos::Produto produtoNovo(const ItemEntrada& i, const QString& codigo, const QDate& hoje) {
    const SituacaoDoCst s = situacaoDoCst(i.cst);
    return produtos::Produto{
        {QStringLiteral("CODIGO"), codigo},
        {QStringLiteral("IND_CFOP_VENDA_DENTRO"), QStringLiteral("5102")},
        {QStringLiteral("CODORIGINAL"), cortar(i.codlancamento, 20)},
        {QStringLiteral("CODBARRA"), i.codbarra},
        {QStringLiteral("PRODUTO"), i.produto},
        {QStringLiteral("CODFORNECEDOR"), i.codfornecedor},
        {QStringLiteral("UNIDADE"), cortar(i.un_fracao, 2)},
        {QStringLiteral("NCM"), cortar(i.classificacao_fiscal, 20)},
        {QStringLiteral("TIPO"), QStringLiteral("00 - Mercadoria para Revenda")},
        {QStringLiteral("USA_BALANCA"), 2},
        {QStringLiteral("USA_SERIAL"), 0},
        {QStringLiteral("SITUACAO"), 0},
        {QStringLiteral("FLAG_SIS"), QStringLiteral("S")},
        {QStringLiteral("USA_GRADE"), 0},
        {QStringLiteral("MARGEM_AGREGADA"), 0.0},
        {QStringLiteral("CST"), i.cst},
        {QStringLiteral("SITUACAO_TRIBUTARIA"), s.situacao},
        {QStringLiteral("CSOSN"), s.csosn},
        {QStringLiteral("IPI"), i.ipi_aliquota},
        {QStringLiteral("QTDE_EMBALAGEM"), 1.0},
        {QStringLiteral("ESTOQUE"), 0.0},
        {QStringLiteral("DATA_CADASTRO"), QDateTime(hoje, QTime(0, 0))},
        // registered with the reviewed price, so no moment of the save leaves it at 0
        {QStringLiteral("PRECOVENDA"), i.precovenda.toDouble()},
    };
}

// Per stock unit, as the build-up keeps the item's expenses.
double porUnidade(Moeda v, const ItemEntrada& i) { return v.toDouble() / i.qtde / (i.fracao > 0 ? i.fracao : 1); }

// Called only when the supplier is still unknown inside the posting, so the code inserted is the
// one reserved by importarNota and already set in the header and items. Texts are cut before they
// are bound.
void escreverFornecedor(db::Conexao& conexao, const Importacao& imp, const QDate& hoje) {
    const auto& e = imp.nota.nfe.Emit;
    db::Consulta(conexao, QStringLiteral("insert into c000009 (CODIGO, NOME, FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, "
                                         "CEP, COD_MUNICIPIO_IBGE, TELEFONE1, CNPJ, IE, DATA) values (:C, :N, :F, "
                                         ":E, :B, :CI, :UF, :CEP, :M, :T, :CNPJ, :IE, :D)"))
        .param(QStringLiteral("C"), imp.codfornecedor)
        .param(QStringLiteral("N"), cortar(e.xNome, 100))
        .param(QStringLiteral("F"), cortar(e.xFant, 100))
        .param(QStringLiteral("E"), cortar(e.EnderEmit.xLgr, 80))
        .param(QStringLiteral("B"), cortar(e.EnderEmit.xBairro, 30))
        .param(QStringLiteral("CI"), cortar(e.EnderEmit.xMun, 40))
        .param(QStringLiteral("UF"), cortar(e.EnderEmit.UF, 2))
        .param(QStringLiteral("CEP"), QString::number(e.EnderEmit.CEP))
        .param(QStringLiteral("M"), QString::number(e.EnderEmit.cMun))
        .param(QStringLiteral("T"), cortar(e.EnderEmit.fone, 20))
        .param(QStringLiteral("CNPJ"), imp.nota.cnpjEmitente)
        .param(QStringLiteral("IE"), cortar(e.IE, 25))
        .param(QStringLiteral("D"), QDateTime(hoje, QTime(0, 0)))
        .executar();
}

void escreverModelo55(db::Conexao& conexao) {
    // Checked again because another desk may have created the model after conferirImportacao asked
    // about it.
    if (lerModelo(conexao, QStringLiteral("55")))
        return;
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000082 order by CODIGO desc"));
    // with no model at all none is added, as the registration of models always did
    if (!q.proxima())
        return;
    // The new code follows the highest one, padded to two digits: after "07" comes "08". The
    // padding keeps text order equal to number order, which the descending sort above relies on.
    const QString codigo = core::zerarcodigo(QString::number(q.texto(QStringLiteral("CODIGO")).toInt() + 1), 2);
    q.fechar();
    db::Consulta(conexao, QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO) values "
                                         "(:C, 'Nota Fiscal Eletronica', 'NFE', '55', '50')"))
        .param(QStringLiteral("C"), codigo)
        .executar();
}

// Turns the purchase item into a stock movement counted in stock units: 3 boxes of 12 at 36 each
// become 36 units at 3. The total is not converted, since it covers the whole line. The item's
// codproduto must already be settled, and its fraction must be above zero.
produtos::Movimento movimentoDoItem(const NotaEntrada& c, const ItemEntrada& i, const QString& codigo) {
    produtos::Movimento m;
    m.codigo = codigo;
    // The movement's note code carries the suffix "NE", while CONTROLE below keeps the plain
    // purchase code. The item's own code goes into serial, which ties the movement to its item
    // row.
    m.codnota = i.codnota + QStringLiteral("NE");
    m.serial = i.codigo;
    m.numeronota = c.numero;
    m.codproduto = i.codproduto;
    m.qtde = i.qtde * i.fracao;
    m.unitario = i.unitario / i.fracao;
    m.total = i.total;
    m.unidade = cortar(i.un_fracao, 2);
    m.aliquota = i.icms_aliquota;
    m.cupomModelo = c.modelo;
    m.codvendedor = QStringLiteral("S/VEND");
    m.movimento = 1;  // signed by the writer's rule: an entry adds to the stock
    m.data = QDateTime(c.data_emissao, QTime(0, 0));
    m.cst = i.cst;
    m.loteFabricacao = cortar(i.lote_fabricacao, 10);
    auto& o = m.outros;
    o[QStringLiteral("CONTROLE")] = i.codnota;
    o[QStringLiteral("ICMS")] = i.icms_aliquota;
    o[QStringLiteral("CODFORNECEDOR")] = c.codfornecedor;
    o[QStringLiteral("VALOR_ICMS")] = QVariant::fromValue(i.icms_valor);
    o[QStringLiteral("VALOR_IPI")] = QVariant::fromValue(i.ipi_valor);
    o[QStringLiteral("ICMS_REDUZIDO")] = QVariant::fromValue(i.icms_valorretido);
    o[QStringLiteral("BASE_CALCULO")] = QVariant::fromValue(i.icms_base);
    o[QStringLiteral("IPI")] = i.ipi_aliquota;
    o[QStringLiteral("DESCONTO")] = QVariant::fromValue(i.desconto);
    o[QStringLiteral("ACRESCIMO")] = 0.0;
    o[QStringLiteral("CREDITO_ICMS")] = QVariant::fromValue(i.credito_icms);
    o[QStringLiteral("PIS")] = QVariant::fromValue(i.pis);
    o[QStringLiteral("COFINS")] = QVariant::fromValue(i.cofins);
    o[QStringLiteral("CODBARRA")] = i.codbarra;
    o[QStringLiteral("CFOP")] = i.cfop;
    o[QStringLiteral("VENCIMENTO")] = dataOuNulo(i.lote_validade);
    return m;
}

// The stock is increased inside the statement, not from a value read earlier, so a change made
// meanwhile is not overwritten. A price of zero leaves the stored one, and the fiscal
// classification is filled only where it was blank. Each item runs its own update, so two items of
// one product add up their quantities, and the cost of the last one stays.
void atualizarProduto(db::Conexao& conexao, const NotaEntrada& c, const ItemEntrada& i, const QDate& hoje) {
    conexao
        .preparada(QStringLiteral(
            "update c000025 set PRECOCUSTO = :CUSTO, ESTOQUE = coalesce(ESTOQUE, 0) + :Q, "
            "PRECOVENDA = iif(:PRECO > 0, :PRECO, PRECOVENDA), PMARGEM1 = :M, QTDE_EMBALAGEM = :F, SITUACAO = 0, "
            "NOTAFISCAL = :NF, CODFORNECEDOR = :FORN, DATA_ULTIMACOMPRA = :D, "
            "CLASSIFICACAO_FISCAL = iif(coalesce(CLASSIFICACAO_FISCAL, '') = '', :NCM, CLASSIFICACAO_FISCAL) "
            "where CODIGO = :P"))
        .param(QStringLiteral("CUSTO"), i.precocusto)
        .param(QStringLiteral("Q"), i.qtde * i.fracao)
        .param(QStringLiteral("PRECO"), i.precovenda)
        .param(QStringLiteral("M"), i.pmargem)
        .param(QStringLiteral("F"), i.fracao)
        .param(QStringLiteral("NF"), cortar(c.numero, 7))
        .param(QStringLiteral("FORN"), c.codfornecedor)
        .param(QStringLiteral("D"), QDateTime(hoje, QTime(0, 0)))
        .param(QStringLiteral("NCM"), cortar(i.classificacao_fiscal, 20))
        .param(QStringLiteral("P"), i.codproduto)
        .executar();
}

// The supplier's reference of the product: created once, its price the last unit value.
void escreverReferencia(db::Conexao& conexao, const ItemEntrada& i) {
    const QString referencia = cortar(i.codlancamento, kLarguraReferencia);
    // One update covers both ways a reference may already exist, by the product or by the
    // supplier's code. A row is inserted only when neither is found, which keeps repeated imports
    // from piling up references. The price stored is per purchase unit.
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "update FORNECEDOR_CODIGO set PRECO = :V where CODFORNECEDOR = :F and (CODPRODUTO = :P or CODIGO = :C)"));
    q.param(QStringLiteral("V"), i.unitario)
        .param(QStringLiteral("F"), i.codfornecedor)
        .param(QStringLiteral("P"), i.codproduto)
        .param(QStringLiteral("C"), referencia);
    if (q.executar() > 0)
        return;
    conexao
        .preparada(QStringLiteral(
            "insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) values (:F, :P, :C, :V)"))
        .param(QStringLiteral("F"), i.codfornecedor)
        .param(QStringLiteral("P"), i.codproduto)
        .param(QStringLiteral("C"), referencia)
        .param(QStringLiteral("V"), i.unitario)
        .executar();
}

// The store's own PIS and COFINS rates, used for the sale side of the price build-up. They stay at
// zero when the store's row is not found.
struct ImpostosLoja {
    double pis = 0, cofins = 0;
};

// The product's price build-up row: the first one updated, keeping its code, else one made under the next of the
// codes drawn for the posting.
void escreverComposicao(db::Conexao& conexao, const ItemEntrada& i, const ProdutoAtual& p, const QStringList& codigos,
                        int& usados, const ImpostosLoja& loja, const QDate& hoje) {
    QString codigo;
    {
        db::Consulta& q = conexao.preparada(
            QStringLiteral("select first 1 CODIGO from c000026 where CODPRODUTO = :P order by CODIGO"));
        q.param(QStringLiteral("P"), i.codproduto);
        if (q.proxima())
            codigo = q.texto(QStringLiteral("CODIGO"));
        q.fechar();
    }
    const bool novo = codigo.isEmpty();
    // The counter advances only when a row is really created, so codes are not used up by updates.
    // Past the end of the list value() returns an empty string, so gravarImportacao checks for
    // that case before calling.
    if (novo)
        codigo = codigos.value(usados++);
    // For a product marked "S" the four PIS and COFINS columns are left out of the statement, so
    // an update keeps what they held. The same flag guards the binding at the end; the two must
    // agree, or the parameters would not match the text.
    const bool comPisCofins = p.piscofins != QLatin1String("S");
    // Each column name also serves as its parameter name, so this one list produces both the
    // insert and the update. A column added here needs a matching param call below.
    QStringList colunas{QStringLiteral("CODPRODUTO"),    QStringLiteral("DATA_ALTERACAO"), QStringLiteral("VCUSTO_COMPRA"),
                        QStringLiteral("PRECOVAREJO1"),  QStringLiteral("CP_PIPI"),        QStringLiteral("CP_VIPI"),
                        QStringLiteral("CP_VFRETE"),     QStringLiteral("CP_VSEGURO"),     QStringLiteral("CP_VOUTROS"),
                        QStringLiteral("CP_PICMS"),      QStringLiteral("PMARGEM1"),       QStringLiteral("PRECOATACADO1"),
                        QStringLiteral("VD_PICMS")};
    if (comPisCofins)
        colunas << QStringLiteral("CP_PPIS") << QStringLiteral("CP_PCOFINS") << QStringLiteral("VD_PPIS")
                << QStringLiteral("VD_PCOFINS");
    QString sql;
    if (novo) {
        QStringList params;
        for (const QString& c : colunas)
            params << QLatin1Char(':') + c;
        sql = QStringLiteral("insert into c000026 (CODIGO, %1) values (:CODIGO, %2)")
                  .arg(colunas.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    } else {
        QStringList pares;
        for (const QString& c : colunas)
            pares << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("update c000026 set %1 where CODIGO = :CODIGO").arg(pares.join(QStringLiteral(", ")));
    }
    db::Consulta& q = conexao.preparada(sql);
    // The item's price is used, and the registered one only if the item has none. PRECOATACADO1
    // below is the price of the whole package: 5.00 with a fraction of 12 gives 60.00.
    const Moeda preco = i.precovenda > Moeda() ? i.precovenda : p.precovenda;
    q.param(QStringLiteral("CODIGO"), codigo)
        .param(QStringLiteral("CODPRODUTO"), i.codproduto)
        .param(QStringLiteral("DATA_ALTERACAO"), QDateTime(hoje, QTime(0, 0)))
        .param(QStringLiteral("VCUSTO_COMPRA"), i.precocusto)
        .param(QStringLiteral("PRECOVAREJO1"), preco)
        .param(QStringLiteral("CP_PIPI"), i.ipi_aliquota)
        .param(QStringLiteral("CP_VIPI"), i.ipi_valor)
        .param(QStringLiteral("CP_VFRETE"), porUnidade(i.frete, i))
        .param(QStringLiteral("CP_VSEGURO"), porUnidade(i.seguro, i))
        .param(QStringLiteral("CP_VOUTROS"), porUnidade(i.outras, i))
        .param(QStringLiteral("CP_PICMS"), i.icms_reducao > 0 ? i.icms_reducao : i.icms_aliquota)
        .param(QStringLiteral("PMARGEM1"), i.pmargem)
        .param(QStringLiteral("PRECOATACADO1"), preco * i.fracao)
        .param(QStringLiteral("VD_PICMS"), 0.0);
    if (comPisCofins)
        q.param(QStringLiteral("CP_PPIS"), i.pis)
            .param(QStringLiteral("CP_PCOFINS"), i.cofins)
            .param(QStringLiteral("VD_PPIS"), loja.pis)
            .param(QStringLiteral("VD_PCOFINS"), loja.cofins);
    q.executar();
}

}  // namespace

namespace {

// One import's posting at a time, whatever the number of desks: the counter row of the purchase codes (drawn by
// every import before its save) is held until the commit, so a second desk's posting retries until the first is
// committed and then sees its note, supplier and products. Drawing purchase codes elsewhere waits that long.
void travarImportacoes(db::Conexao& conexao) {
    // The value is written back unchanged; it is the write that takes the row lock, so the
    // purchase sequence does not move.
    db::Consulta(conexao, QStringLiteral("update c000000 set SEQUENCIA = SEQUENCIA where CODIGO = '000087'")).executar();
}

// The product registered since the review for an item the review found none for: by the supplier's reference,
// then by the barcode.
std::optional<ProdutoAtual> produtoRegistradoDesde(db::Conexao& conexao, const ItemEntrada& i) {
    const QString referencia = cortar(i.codlancamento, kLarguraReferencia);
    if (!referencia.isEmpty()) {
        // Sorting on an expression instead of the bare column keeps Firebird from walking an index
        // on CODPRODUTO to get the order, which leaves the filter to choose the index. The order
        // also makes the choice stable when several products share a reference.
        db::Consulta& q = conexao.preparada(QStringLiteral(
            "select first 1 CODPRODUTO from FORNECEDOR_CODIGO where CODFORNECEDOR = :F and CODIGO = :C "
            "order by CODPRODUTO || ''"));
        q.param(QStringLiteral("F"), i.codfornecedor).param(QStringLiteral("C"), referencia);
        QString codigo;
        if (q.proxima())
            codigo = q.texto(QStringLiteral("CODPRODUTO"));
        q.fechar();
        if (!codigo.isEmpty()) {
            // The copy has its barcode cleared so that produtoDoItem searches only by the code the
            // reference points to. If that product no longer exists, the search goes on to the
            // barcode below.
            ItemEntrada porCodigo = i;
            porCodigo.codproduto = codigo;
            porCodigo.codbarra.clear();
            if (auto p = produtoDoItem(conexao, porCodigo))
                return p;
        }
    }
    // Here the product code is cleared instead, since whatever code the item had was already
    // searched without success.
    ItemEntrada porBarra = i;
    porBarra.codproduto.clear();
    return produtoDoItem(conexao, porBarra);
}

const QString kJaImportada = QStringLiteral("Nota Fiscal Já Importada! Verifique!");

}  // namespace

// Works in three stages: read the products and draw the needed codes, write everything inside
// core::postar, then copy the result back into imp. The codes are drawn beforehand through the
// second connection, so the posting works with a fixed supply and refuses if it needs more. It
// expects an import that conferirImportacao has accepted.
void gravarImportacao(db::Conexao& conexao, db::Conexao& econexao2, Importacao& imp, const QDate& hoje) {
    // What each item's product is, read before the posting: the products to register (one per barcode, so two
    // items of one new product share it) and the price rows to create decide how many codes to draw. The posting
    // reads it again, as another desk may have registered some of them meanwhile.
    QList<std::optional<ProdutoAtual>> antes;
    QStringList barrasNovas;
    for (const ItemEntrada& i : imp.itens) {
        antes << produtoDoItem(conexao, i);
        if (!antes.last() && !barrasNovas.contains(i.codbarra))
            barrasNovas << i.codbarra;
    }
    const QStringList codigosProdutos = core::codificaBloco(econexao2, QStringLiteral("000025"), barrasNovas.size());
    // Counts the price build-up rows still to be created: one for each new barcode, and one for
    // each distinct registered product without a row. Two items of one new product plus one
    // registered product without a row make 2, not 3.
    int semComposicao = 0;
    {
        QSet<QString> barrasVistas, produtosVistos;
        for (int k = 0; k < imp.itens.size(); ++k) {
            if (!antes[k]) {
                if (!barrasVistas.contains(imp.itens[k].codbarra))
                    ++semComposicao;
                barrasVistas.insert(imp.itens[k].codbarra);
                continue;
            }
            const QString produto = antes[k]->codigo;
            // Two items of one product share a single build-up row. Counting the second would draw
            // a code that nothing uses.
            if (produtosVistos.contains(produto))
                continue;
            produtosVistos.insert(produto);
            db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000026 where CODPRODUTO = :P"));
            q.param(QStringLiteral("P"), produto);
            if (!q.proxima())
                ++semComposicao;
        }
    }
    const QStringList codigosComposicao = core::codificaBloco(econexao2, QStringLiteral("000026"), semComposicao);
    // Each item has exactly one movement, so the codes are matched by index. They come from the
    // same counter that numbered the items in importarNota.
    const QStringList codigosMovimentos = core::codificaBloco(econexao2, QStringLiteral("000032"), imp.itens.size());
    const QStringList codigosDuplicatas =
        core::codificaBloco(econexao2, QStringLiteral("000046"), imp.duplicatas.size());
    ImpostosLoja loja;
    {
        db::Consulta q(conexao, QStringLiteral("select first 1 PIS, COFINS from c000004 where CODIGO = :C"));
        q.param(QStringLiteral("C"), imp.cabecalho.codempresa);
        if (q.proxima())
            loja = {q.real(QStringLiteral("PIS")), q.real(QStringLiteral("COFINS"))};
    }

    NotaEntrada c;
    QList<ItemEntrada> itens;
    // The body may run more than once, as a posting that finds the counter row held is retried. It
    // therefore starts from fresh copies of the header and items and leaves imp alone, so nothing
    // from a failed attempt is carried into the next.
    const auto escrever = [&] {
        // The lock must come first. If the supplier, note and product checks ran before it, two
        // desks could both pass them and then save the same note or register the same product
        // twice.
        travarImportacoes(conexao);
        c = imp.cabecalho;
        itens = imp.itens;
        // the supplier another desk registered since the review is the note's supplier
        bool fornecedorNovo = imp.fornecedorNovo;
        c.codfornecedor = imp.codfornecedor;
        if (fornecedorNovo) {
            if (auto f = fornecedorDaNota(conexao, imp.nota)) {
                fornecedorNovo = false;
                c.codfornecedor = *f;
            }
        }
        // The same checks as at the import, repeated under the lock and with the supplier just
        // settled, because the note may have been saved or cancelled while it was being reviewed.
        recusarNotaJaImportada(conexao, imp.nota, c.codfornecedor);
        recusarNotaCancelada(conexao, imp.nota);
        c.situacao = Lancada;
        // the carrier is shown on the screen, not stored with the purchase
        c.transp_nome = c.transp_frete = c.transp_placa = c.transp_placauf = c.transp_ie = c.transp_cnpj =
            c.transp_endereco = c.transp_cidade = c.transp_uf = c.transp_especie = c.transp_marca =
                c.transp_numero = {};
        c.transp_qtde = c.transp_pesobruto = c.transp_pesoliquido = 0;
        c.itens = itens.size();

        QList<std::optional<ProdutoAtual>> atuais;
        QHash<QString, QString> produtoDaBarra;  // the products this save registers
        int novos = 0;
        for (int k = 0; k < itens.size(); ++k) {
            ItemEntrada& i = itens[k];
            // Set before the product search, which looks up references by the item's supplier.
            // With the reserved code of a supplier that another desk has registered meanwhile, it
            // would find none.
            i.codfornecedor = c.codfornecedor;
            // Products found before the posting are used as read; only items without one are
            // searched again. If an earlier item has already claimed the barcode, the search is
            // skipped, because that product has a code but no row yet.
            std::optional<ProdutoAtual> atual = antes[k];
            if (!atual && !produtoDaBarra.contains(i.codbarra))
                atual = produtoRegistradoDesde(conexao, i);
            if (atual) {
                i.codproduto = atual->codigo;
                // an existing product keeps its own price; its cost, margin and stock change
                if (atual->precovenda > Moeda())
                    i.precovenda = atual->precovenda;
            } else {
                // a product created by this save; an item pointing at a product no longer there takes it too
                if (!produtoDaBarra.contains(i.codbarra)) {
                    // Keeps the index inside the block of codes drawn earlier. Saving again counts
                    // the products anew and draws a block of the right size.
                    if (novos >= codigosProdutos.size())
                        throw Recusa(QStringLiteral("Os produtos da nota mudaram durante a gravação. Grave novamente."));
                    produtoDaBarra.insert(i.codbarra, core::zerarcodigo(codigosProdutos[novos++], 6));
                }
                i.codproduto = produtoDaBarra.value(i.codbarra);
                // Stands in for a product not yet inserted. With "N" the build-up writes the PIS
                // and COFINS columns, and the zero price means there is no registered price to
                // prefer over the item's.
                atual = ProdutoAtual{i.codproduto, QStringLiteral("N"), Moeda()};
            }
            // One entry is added per item whatever the branch, so atuais[k] always belongs to
            // itens[k] and holds a value. The build-up call below dereferences it without a test.
            atuais << atual;
        }

        // The supplier, model and products are written before the note and its items, which carry
        // their codes. The updates of products and build-up rows come last and rely on the new
        // products already existing.
        if (fornecedorNovo)
            escreverFornecedor(conexao, imp, hoje);
        if (imp.criarModelo55)
            escreverModelo55(conexao);
        QSet<QString> registrados;
        for (const ItemEntrada& i : itens) {
            // Only barcodes given a code in this save are registered, and each just once. When
            // several items share a new product, the first supplies its name, price and tax data.
            if (!produtoDaBarra.contains(i.codbarra) || registrados.contains(i.codbarra))
                continue;
            registrados.insert(i.codbarra);
            produtos::Produto p = produtoNovo(i, produtoDaBarra.value(i.codbarra), hoje);
            produtos::OpcoesGravacao o;
            o.novo = true;
            o.hoje = hoje;
            produtos::escreverProduto(conexao, p, o);
        }
        inserirNota(conexao, c);
        std::vector<produtos::Movimento> movimentos;
        movimentos.reserve(size_t(itens.size()));
        for (int k = 0; k < itens.size(); ++k) {
            inserirItem(conexao, itens[k]);
            movimentos.push_back(movimentoDoItem(c, itens[k], codigosMovimentos[k]));
        }
        // The movements are handed over in one batch after all the items are inserted. They are
        // moved, so the vector must not be used afterwards.
        produtos::gravarMovimentos(conexao, econexao2, std::move(movimentos));
        int composicoes = 0;
        for (int k = 0; k < itens.size(); ++k) {
            atualizarProduto(conexao, c, itens[k], hoje);
            escreverReferencia(conexao, itens[k]);
            // With the drawn codes used up, an item may go on only if its product already has a
            // build-up row to update. This includes a second item of a new product, whose row the
            // first has just created. Without this test escreverComposicao would insert a row with
            // an empty code.
            if (composicoes >= codigosComposicao.size()) {
                db::Consulta& q = conexao.preparada(
                    QStringLiteral("select first 1 1 from c000026 where CODPRODUTO = :P"));
                q.param(QStringLiteral("P"), itens[k].codproduto);
                const bool tem = q.proxima();
                q.fechar();
                if (!tem)
                    throw Recusa(QStringLiteral("Os produtos da nota mudaram durante a gravação. Grave novamente."));
            }
            escreverComposicao(conexao, itens[k], *atuais[k], codigosComposicao, composicoes, loja, hoje);
        }
        // The instalments are tied to the purchase by codnota and to the supplier settled in this
        // posting. codigosDuplicatas holds one code for each instalment, and both lists may be
        // empty.
        caixa::LancamentoPagar l;
        l.emissao = hoje;
        l.codfornecedor = c.codfornecedor;
        l.codconta = imp.contaDuplicatas;
        l.notafiscal = c.numero;
        l.codnota = c.codigo;
        l.prestacoes = imp.duplicatas;
        caixa::inserirContasPagar(conexao, codigosDuplicatas, l);
        // Sets the payment fields of the instalments just inserted to an unpaid state. The filter
        // is this purchase's own code, so entries of other purchases are not touched.
        if (!imp.duplicatas.isEmpty())
            db::Consulta(conexao, QStringLiteral("update c000046 set VALORPAGO = 0, DESCONTO = 0, ACRESCIMO = 0, "
                                                 "MOVIMENTO = 0, CODCAIXA = '000099' where CODNOTA = :N"))
                .param(QStringLiteral("N"), c.codigo)
                .executar();
    };
    // Only a violation of the access key's index is turned into the message that the note was
    // already imported. Any other database error goes on unchanged, so a different duplicate key
    // is not reported as a repeated note.
    try {
        core::postar(conexao, escrever);
    } catch (const db::Erro& e) {
        // the unique key on the access key: the same note saved by another desk
        if (e.ehChaveDuplicada() && e.detalhe().contains(QLatin1String("IX_C000087_CHAVE")))
            throw Recusa(kJaImportada);
        throw;
    }
    // Reached only after the posting has succeeded. Until then imp keeps the reviewed data, so a
    // refused or failed save can be tried again. From here on the caller sees the final supplier,
    // product codes and prices, and the supplier no longer counts as new.
    imp.codfornecedor = c.codfornecedor;
    imp.fornecedorNovo = false;
    imp.itens = itens;
    imp.cabecalho = c;
}

}  // namespace compras
