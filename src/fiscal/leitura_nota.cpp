/*
 * Rebuilds a stored invoice in memory: the header from c000061, then its items, its instalments
 * and its referenced documents. lerNotaSaida writes the queries and passes each open row to
 * lerCabecalho or lerItem, which pick the columns by name, so a new field has to be added both to
 * the select and to its reader. Amounts are taken as stored and nothing is recalculated. Without a
 * header row the remaining queries are not run.
 */
#include "fiscal/leitura_nota.h"

#include "db/conexao.h"
#include "fiscal/gravacao_nota.h"

namespace fiscal {

namespace {

// Column names here are plain ASCII, so Latin-1 conversion gives them unchanged.
QString s(const char* c) { return QString::fromLatin1(c); }

// The query has to stand on a row already; this only reads it and does not advance. Fields are
// filled into the caller's invoice.
void lerCabecalho(const db::Consulta& q, NotaSaida& n) {
    const auto t = [&](const char* c) { return q.texto(s(c)); };
    const auto m = [&](const char* c) { return q.moeda(s(c)); };
    const auto i = [&](const char* c) { return static_cast<int>(q.inteiro(s(c))); };
    n.codigo = t("CODIGO");
    n.numero = t("NUMERO");
    n.cfop = t("CFOP");
    n.natureza = t("NATUREZA");
    n.data = q.data(s("DATA"));
    n.dataSaida = q.data(s("DATA_SAIDA"));
    n.hora = t("HORA");
    n.codcliente = t("CODCLIENTE");
    n.codfilial = t("CODFILIAL");
    n.codvendedor = t("CODVENDEDOR");
    n.movimento = t("MOVIMENTO");
    n.modelo = t("MODELO_NF");
    n.serie = t("SERIE_NF");
    // A NULL leaves the field at the value a new invoice has, so it is not mistaken for a stored
    // 0.
    if (!q.ehNulo(s("NFE_SITUACAO")))
        n.nfeSituacao = i("NFE_SITUACAO");
    n.nfeXml = t("NFE_XML");
    n.chave = t("CHAVE");
    n.tipoFinalidade = i("TIPO_FINALIDADE");
    n.indpres = i("INDPRES");
    n.operacao = t("OPERACAO");
    // NULL becomes an empty optional, which keeps "no type" apart from type 0.
    n.fatTipo = q.ehNulo(s("FAT_TIPO")) ? std::optional<int>() : i("FAT_TIPO");
    n.integracao = i("INTEGRACAO");
    n.baixaEstoque = t("BAIXA_ESTOQUE");
    // The stored text is kept beside the flag. Only an exact "S" sets the flag; an empty or other
    // value reads as no stock movement.
    n.baixarEstoque = n.baixaEstoque == QLatin1String("S");
    n.descontoPorItem = t("SIT") == QLatin1String("S");
    n.custoVenda = t("CUSTO_VENDA");
    n.valorProdutos = m("VALOR_PRODUTOS");
    n.desconto = m("DESCONTO");
    n.descontoItem = m("DESCONTO_ITEM");
    n.frete = m("FRETE");
    n.seguro = m("SEGURO");
    n.outrasDespesas = m("OUTRAS_DESPESAS");
    n.baseCalculo = m("BASE_CALCULO");
    n.valorIcms = m("VALOR_ICMS");
    n.baseSub = m("BASE_SUB");
    n.icmsSub = m("ICMS_SUB");
    n.valorTotalIpi = m("VALOR_TOTAL_IPI");
    n.valorTotalIpiDev = m("VALOR_TOTAL_IPI_DEV");
    n.valorIsentoIcms = m("VALOR_ISENTO_ICMS");
    n.pis = m("PIS");
    n.cofins = m("COFINS");
    n.totalNota = m("TOTAL_NOTA");
    n.itensQtde = i("ITENS");
    n.codtransportador = t("CODTRANSPORTADOR");
    // A NULL is read as 9, which keeps it apart from a stored 0.
    n.freteConta = q.ehNulo(s("FRETE_CONTA")) ? 9 : i("FRETE_CONTA");
    n.placa = t("PLACA");
    n.placaUf = t("PLACA_UF");
    n.volQtde = q.real(s("VOL_QTDE"));
    n.volEspecie = t("VOL_ESPECIE");
    n.volMarca = t("VOL_MARCA");
    n.volNumero = t("VOL_NUMERO");
    n.pesoBruto = q.real(s("PESO_BRUTO"));
    n.pesoLiquido = q.real(s("PESO_LIQUIDO"));
    n.fatFormaPgto = t("FAT_FORMA_PGTO");
    // Only a stored 1 switches these on; other numbers read as off.
    n.gerarReceber = i("FAT_GERAR_RECEBER") == 1;
    n.gerarDuplicata = i("FAT_GERAR_DUPLICATA") == 1;
    n.servicosTotal = m("OS_TOTAL_GERAL");
    n.aliquotaIss = q.real(s("OS_ISS"));
    n.servicosIss = m("OS_TOTAL_ISS");
    // Columns count from 1 and the arrays from 0: OBS3 goes to index 2.
    for (int k = 1; k <= 5; ++k) {
        n.obs[static_cast<size_t>(k - 1)] = q.texto(QStringLiteral("OBS%1").arg(k));
        n.inf[static_cast<size_t>(k - 1)] = q.texto(QStringLiteral("INF%1").arg(k));
    }
    // Reads all six service lines, blank ones included, so a line keeps the position its column
    // number gives it: OS_COD4 goes to index 3.
    for (int k = 1; k <= 6; ++k) {
        LinhaServico& l = n.servicos[static_cast<size_t>(k - 1)];
        l.codigo = q.texto(QStringLiteral("OS_COD%1").arg(k));
        l.servico = q.texto(QStringLiteral("OS_SERV%1").arg(k));
        l.complemento = q.texto(QStringLiteral("OS_COMP%1").arg(k));
        l.qtde = q.real(QStringLiteral("OS_QTDE%1").arg(k));
        l.unitario = q.moeda(QStringLiteral("OS_UNIT%1").arg(k));
        l.total = q.moeda(QStringLiteral("OS_TOTAL%1").arg(k));
    }
}

// Builds one item from the current row. Subtotal, total and taxes come from their own columns and
// are not derived from quantity and rate, so opening an old invoice does not change its figures.
ItemNota lerItem(const db::Consulta& q) {
    const auto t = [&](const char* c) { return q.texto(s(c)); };
    const auto m = [&](const char* c) { return q.moeda(s(c)); };
    const auto r = [&](const char* c) { return q.real(s(c)); };
    ItemNota i;
    i.codigo = t("CODIGO");
    i.item = static_cast<int>(q.inteiro(s("ITEM")));
    i.codProduto = t("CODPRODUTO");
    i.codBarra = t("CODBARRA");
    i.qtde = r("QTDE");
    i.unitario = m("UNITARIO");
    i.subtotal = m("SUBTOTAL");
    i.desconto = m("DESCONTO");
    i.total = m("TOTAL");
    i.cfop = t("CFOP");
    i.cst = t("CST");
    i.csosn = t("CSOSN");
    i.classificacao = t("CLASSIFICACAO_FISCAL");
    i.aliquotaIcms = r("ICMS");
    i.icmsReduzido = r("ICMS_REDUZIDO");
    i.baseCalculo = m("BASE_CALCULO");
    i.valorIcms = m("VALOR_ICMS");
    // Kept with the item because regraIcms reads the item's own MVA when the rate is changed
    // later.
    i.margemAgregada = r("MARGEM_AGREGADA");
    i.baseSub = m("BASE_SUB");
    i.icmsSub = m("ICMS_SUB");
    i.isento = m("ISENTO");
    i.outras = m("OUTRAS");
    i.aliquotaIpi = r("IPI");
    i.valorIpi = m("VALOR_IPI");
    // NULL becomes -1, the same mark itemDoProduto uses for no IPI situation; 0 cannot serve,
    // since 00 is a valid IPI CST.
    i.ipiCst = q.ehNulo(s("IPI_CST")) ? -1 : static_cast<int>(q.inteiro(s("IPI_CST")));
    i.ipiCenq = t("IPI_CENQ");
    i.ipiDevQtd = r("IPI_DEV_QTD");
    // The returned IPI is read apart from the item's IPI amount, as aplicarItem moves each into
    // its own header total.
    i.ipiDevolvido = m("IPI_DEV_VLR");
    i.pisAliquota = r("PIS_ALIQUOTA");
    i.pisBase = m("PIS_BASE");
    i.pisValor = m("PIS_VALOR");
    i.cofinsAliquota = r("COFINS_ALIQUOTA");
    i.cofinsBase = m("COFINS_BASE");
    i.cofinsValor = m("COFINS_VALOR");
    i.pesoBruto = r("PESO_BRUTO");
    i.pesoLiquido = r("PESO_LIQUIDO");
    i.codGrade = t("CODGRADE");
    i.grade = t("GRADE");
    i.serial = t("SERIAL");
    i.codLancamento = t("CODLANCAMENTO");
    i.complemento = t("COMPLEMENTO");
    i.origem = static_cast<int>(q.inteiro(s("ORIGEM")));
    i.cest = t("CEST");
    i.produto = t("PRODUTO");
    i.unidade = t("UNIDADE");
    i.ncm = t("NCM");
    return i;
}

}  // namespace

// Gives nothing only when the header is not found; an invoice without items or instalments comes
// back with those lists empty.
std::optional<NotaSaida> lerNotaSaida(db::Conexao& conexao, const QString& codigo) {
    // Has to name each column lerCabecalho reads; the numbered ones are added by the loops below.
    QStringList cab = {s("CODIGO"), s("NUMERO"), s("CFOP"), s("NATUREZA"), s("DATA"), s("DATA_SAIDA"), s("HORA"),
                       s("CODCLIENTE"), s("CODFILIAL"), s("CODVENDEDOR"), s("MOVIMENTO"), s("MODELO_NF"),
                       s("SERIE_NF"), s("NFE_SITUACAO"), s("NFE_XML"), s("CHAVE"), s("TIPO_FINALIDADE"), s("INDPRES"),
                       s("OPERACAO"), s("FAT_TIPO"), s("INTEGRACAO"), s("BAIXA_ESTOQUE"), s("SIT"), s("CUSTO_VENDA"),
                       s("VALOR_PRODUTOS"), s("DESCONTO"), s("DESCONTO_ITEM"), s("FRETE"), s("SEGURO"),
                       s("OUTRAS_DESPESAS"), s("BASE_CALCULO"), s("VALOR_ICMS"), s("BASE_SUB"), s("ICMS_SUB"),
                       s("VALOR_TOTAL_IPI"), s("VALOR_TOTAL_IPI_DEV"), s("VALOR_ISENTO_ICMS"), s("PIS"), s("COFINS"),
                       s("TOTAL_NOTA"), s("ITENS"), s("CODTRANSPORTADOR"), s("FRETE_CONTA"), s("PLACA"),
                       s("PLACA_UF"), s("VOL_QTDE"), s("VOL_ESPECIE"), s("VOL_MARCA"), s("VOL_NUMERO"),
                       s("PESO_BRUTO"), s("PESO_LIQUIDO"), s("FAT_FORMA_PGTO"), s("FAT_GERAR_RECEBER"),
                       s("FAT_GERAR_DUPLICATA"), s("OS_TOTAL_GERAL"), s("OS_ISS"), s("OS_TOTAL_ISS")};
    // Adds ten names, OBS1 and INF1 up to OBS5 and INF5.
    for (int k = 1; k <= 5; ++k)
        cab << QStringLiteral("OBS%1").arg(k) << QStringLiteral("INF%1").arg(k);
    // Adds 36 names, six for each of the six service lines, from OS_COD1 to OS_TOTAL6.
    for (int k = 1; k <= 6; ++k)
        for (const char* c : {"OS_COD", "OS_SERV", "OS_COMP", "OS_QTDE", "OS_UNIT", "OS_TOTAL"})
            cab << QLatin1String(c) + QString::number(k);
    NotaSaida n;
    {
        // Column names cannot be bound, so the fixed list above is joined into the text; the
        // invoice code goes in as a parameter. The block ends the query before the next one
        // starts.
        db::Consulta q(conexao, QStringLiteral("select %1 from c000061 where CODIGO = :C").arg(cab.join(u',')));
        q.param(QStringLiteral("C"), codigo);
        if (!q.proxima())
            return std::nullopt;
        lerCabecalho(q, n);
    }
    {
        // CODIGO settles the order of items sharing a number, so the list comes out the same on
        // each reading. The order matters because aplicarItem finds an item by its position in
        // this list.
        db::Consulta q(conexao, QStringLiteral(
                                    "select CODIGO, ITEM, CODPRODUTO, CODBARRA, QTDE, UNITARIO, SUBTOTAL, DESCONTO, TOTAL, "
                                    "CFOP, CST, CSOSN, CLASSIFICACAO_FISCAL, ICMS, ICMS_REDUZIDO, BASE_CALCULO, "
                                    "VALOR_ICMS, MARGEM_AGREGADA, BASE_SUB, ICMS_SUB, ISENTO, OUTRAS, IPI, VALOR_IPI, "
                                    "IPI_CST, IPI_CENQ, IPI_DEV_QTD, IPI_DEV_VLR, PIS_ALIQUOTA, PIS_BASE, PIS_VALOR, "
                                    "COFINS_ALIQUOTA, COFINS_BASE, COFINS_VALOR, PESO_BRUTO, PESO_LIQUIDO, CODGRADE, "
                                    "GRADE, SERIAL, CODLANCAMENTO, COMPLEMENTO, ORIGEM, CEST, PRODUTO, UNIDADE, NCM "
                                    "from c000062 where CODNOTA = :N order by ITEM, CODIGO"));
        // Items hang on the header by CODNOTA, which holds the header's CODIGO and not the invoice
        // number.
        q.param(QStringLiteral("N"), codigo);
        while (q.proxima())
            n.itens.push_back(lerItem(q));
    }
    {
        // The instalments table spells its link COD_NOTA, unlike the items' CODNOTA. CODIGO again
        // breaks ties between equal numbers.
        db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERO, VENCIMENTO, DOCUMENTO, VALOR, TIPO from c000117 "
                                               "where COD_NOTA = :N order by NUMERO, CODIGO"));
        q.param(QStringLiteral("N"), codigo);
        while (q.proxima()) {
            Duplicata d;
            d.codigo = q.texto(s("CODIGO"));
            d.numero = q.texto(s("NUMERO"));
            d.vencimento = q.data(s("VENCIMENTO"));
            d.documento = q.texto(s("DOCUMENTO"));
            d.valor = q.moeda(s("VALOR"));
            d.tipo = q.texto(s("TIPO"));
            n.duplicatas.push_back(d);
        }
    }
    // Runs after the blocks above, when their queries are already closed, and looks up the
    // references by the same invoice code.
    n.referenciadas = lerReferenciadas(conexao, codigo);
    return n;
}

}  // namespace fiscal
