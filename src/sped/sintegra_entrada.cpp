/*
 * Rebuilds the two work tables of purchases for a store and a period, inside the caller's
 * transaction and without committing it. The product items and the header charges are first copied
 * into SINTEGRA_ENTRADA_ITEM; lerGrupos then sums them by invoice, CFOP and ICMS rate, and one
 * header per accepted group goes into SINTEGRA_ENTRADA. The order matters, as the sums are read
 * from the items just inserted. Groups without a supplier or fiscal model are logged and skipped,
 * and a supplier whose numbers fail the check can end the build early, if the user agrees to
 * correct it.
 */
#include "sped/sintegra_entrada.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "core/texto.h"
#include "sped/formatador_sintegra.h"

#include <QDateTime>

namespace sped {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// The purchases of the period for the store, by their entry date; the day
// after the last one bounds the range so entries with a time of day count.
const char* const kPeriodo =
    "n.DATA_LANCAMENTO >= :INICIO and n.DATA_LANCAMENTO < :SEGUINTE and n.CODEMPRESA = :EMPRESA";

// Month and year of the entry date, "MMYYYY".
const char* const kMesAno =
    "lpad(cast(extract(month from n.DATA_LANCAMENTO) as varchar(2)), 2, '0') || "
    "cast(extract(year from n.DATA_LANCAMENTO) as varchar(4))";

// No ICMS credit: entries under tax substitution already charged, the CST
// "000" item without a value, and the uses and returns that carry none.
const char* const kSemCredito =
    "((i.CFOP in ('1403', '2403') and i.CST in ('010', '020', '060', '070', '110', '210')) "
    "or (i.CST = '000' and coalesce(i.ICMS_VALOR, 0) = 0) "
    "or i.CFOP in ('1553', '1653', '1556', '2352', '2556', '1407', '2407', '1303', '1253', '1551', '2551'))";

// Shared by the inserts of sqlProdutos and sqlEncargo, whose selects must give their 38 values in
// this very order. A column added or moved here has to change in both.
const char* const kColunasItem =
    "insert into SINTEGRA_ENTRADA_ITEM (DATA_EMISSAO, NUM_ITEM, CD_PRODUTO, PRODUTO, APR_UND, TIPO, QUANTIDADE, "
    "SUBTOTAL, VALOR_DESCONTO, TOTAL, NOTAFISCAL, VALOR_VENDA_BRUTA, VALOR_TOTAL_GERAL, DATAHORA_RECEBIMENTO, "
    "MODELO_NF, MODELO_DOC, CFOP, CL_FIS, S_TRIB, DATAHORA, MOVIMENTO, COD_PEDIDOS, CODNOTA, ALIQUOTA_ICMS, "
    "BASE_ICMS, VALOR_ICMS, ALIQUOTA_IPI, BASE_IPI, VALOR_IPI, ISENTAS_IPI, OUTRAS_IPI, BASE_ICMS_SUBST, "
    "REDUCAO_BASE_ICMS, ISENTAS_ICMS, OUTRAS_ICMS, OUTRAS_DESPESAS, FRETE, SEGURO) ";

// Copies the product items of the period. The product is an inner join, so an item whose code is
// not in c000025 does not enter. Where kSemCredito holds, the ICMS base and value become 0 but the
// rate stays, so the item is still grouped under its rate. The IPI columns are NULL unless IPI was
// charged, and sums pass over NULL. SUB_VALOR is stored in REDUCAO_BASE_ICMS, from where kGrupos
// sums it as SUBSTITUICAO.
QString sqlProdutos() {
    const QString ipi = QStringLiteral("coalesce(i.IPI_VALOR, 0) > 0");
    return QString::fromLatin1(kColunasItem) +
           QStringLiteral(
               "select %1, i.ITEM, i.CODPRODUTO, substring(p.PRODUTO from 1 for 40), p.UNIDADE, 'E', i.QTDE, "
               "i.SUBTOTAL, i.DESCONTO, "
               "coalesce(i.TOTAL, 0), "
               "n.NUMERO, i.TOTAL, i.TOTAL, n.DATA_LANCAMENTO, n.MODELO, n.MODELO, i.CFOP, "
               "i.CLASSIFICACAO_FISCAL, i.CST, n.DATA_LANCAMENTO, 1, n.NUMERO, i.CODNOTA, i.ICMS_ALIQUOTA, "
               "case when %2 then 0 else i.ICMS_BASE end, case when %2 then 0 else i.ICMS_VALOR end, "
               "case when %3 then i.IPI_ALIQUOTA end, case when %3 then i.IPI_BASE end, "
               "case when %3 then i.IPI_VALOR end, case when %3 then 0 end, case when %3 then 0 end, "
               "i.SUB_BASE, i.SUB_VALOR, i.ICMS_ISENTO, i.ICMS_OUTRAS, i.OUTRAS, i.FRETE, i.SEGURO "
               "from c000088 i join c000087 n on n.CODIGO = i.CODNOTA join c000025 p on p.CODIGO = i.CODPRODUTO "
               "where %4")
               .arg(QLatin1String(kMesAno), QLatin1String(kSemCredito), ipi, QLatin1String(kPeriodo));
}

// The charges kept on the purchase invoice's header, in register 54's numbering.
struct Encargo {
    // Becomes the NUM_ITEM of the work item, in place of a product's position on the invoice.
    const char* numero;
    const char* coluna;  // ITEM_<coluna>_VALOR, _ALIQUOTA, _BASE, _ICMS
};
// Each entry gives one insert: {"991", "FRETE"} reads n.ITEM_FRETE_VALOR, n.ITEM_FRETE_ALIQUOTA,
// n.ITEM_FRETE_BASE and n.ITEM_FRETE_ICMS, and writes item 991.
const Encargo kEncargos[] = {{"991", "FRETE"},       {"992", "SEGURO"},  {"993", "PIS"},
                             {"997", "COMPLEMENTO"}, {"998", "SERVICO"}, {"999", "OUTRAS"}};

// Turns one header charge into a work item for the invoices where its value is above zero. The
// amount goes in as SUBTOTAL while FRETE and SEGURO are 0 and OUTRAS_DESPESAS is NULL; filling
// those too would make valorContabil count the charge twice. The CFOP is the header's, so the
// charge joins the products of that CFOP with the same rate, or forms a group of its own.
QString sqlEncargo(const Encargo& e) {
    const QString c = QStringLiteral("n.ITEM_") + QLatin1String(e.coluna);
    return QString::fromLatin1(kColunasItem) +
           QStringLiteral(
               "select %1, '%2', '', '', '', 'E', 0, %3_VALOR, 0, %3_VALOR, n.NUMERO, %3_VALOR, %3_VALOR, "
               "n.DATA_LANCAMENTO, n.MODELO, n.MODELO, n.CFOP, '', '', n.DATA_LANCAMENTO, 1, n.NUMERO, n.CODIGO, "
               "%3_ALIQUOTA, %3_BASE, %3_ICMS, null, null, null, null, null, null, null, 0, 0, null, 0, 0 "
               "from c000087 n where %3_VALOR > 0 and %4")
               .arg(QLatin1String(kMesAno), QLatin1String(e.numero), c, QLatin1String(kPeriodo));
}

// A group of work items (one invoice, one CFOP, one ICMS rate) with its
// invoice, supplier and fiscal model.
struct Grupo {
    // `codigo` is the purchase's key in c000087 and `numero` the invoice number; the first links
    // the tables, the second goes to the messages and to NOTAFISCAL.
    QString codigo, numero, serie, modelo, tipoFrete, fornecedor, cnpj, ie, uf, sigla, cfop;
    // False when the left join found no row, which keeps the group out of SINTEGRA_ENTRADA.
    bool temFornecedor = false, temModelo = false;
    QDateTime data;
    double aliquota = 0, subtotal = 0, baseIcms = 0, valorIcms = 0, isentasIcms = 0, outrasIcms = 0, baseIpi = 0,
           valorIpi = 0, isentasIpi = 0, outrasIpi = 0, substituicao = 0, desconto = 0, frete = 0, outras = 0,
           seguro = 0, baseSubst = 0;
};

// The sums per invoice, CFOP and rate first, over the work items alone; the
// invoice, its supplier and its model are joined to the groups.
const char* const kGrupos =
    "select w.CFOP, w.ALIQUOTA, n.CODIGO, n.NUMERO, n.SERIE, n.MODELO, n.TRANSP_FRETE, n.DATA_LANCAMENTO, "
    "n.CODFORNECEDOR, f.CODIGO as FORNECEDOR, f.CNPJ, f.IE, f.UF, "
    "m.SINTEGRA as MODELO_FISCAL, m.SIGLA, w.SUBTOTAL, w.BASE_ICMS, "
    "w.VALOR_ICMS, w.ISENTAS_ICMS, w.OUTRAS_ICMS, w.BASE_IPI, w.VALOR_IPI, w.ISENTAS_IPI, w.OUTRAS_IPI, "
    "w.SUBSTITUICAO, w.DESCONTO, w.FRETE, w.OUTRAS, w.SEGURO, w.BASE_SUBST "
    "from (select CODNOTA, CFOP, coalesce(ALIQUOTA_ICMS, 0) as ALIQUOTA, sum(SUBTOTAL) as SUBTOTAL, "
    "sum(BASE_ICMS) as BASE_ICMS, sum(VALOR_ICMS) as VALOR_ICMS, sum(ISENTAS_ICMS) as ISENTAS_ICMS, "
    "sum(OUTRAS_ICMS) as OUTRAS_ICMS, sum(BASE_IPI) as BASE_IPI, sum(VALOR_IPI) as VALOR_IPI, "
    "sum(ISENTAS_IPI) as ISENTAS_IPI, sum(OUTRAS_IPI) as OUTRAS_IPI, sum(REDUCAO_BASE_ICMS) as SUBSTITUICAO, "
    "sum(VALOR_DESCONTO) as DESCONTO, sum(FRETE) as FRETE, sum(OUTRAS_DESPESAS) as OUTRAS, sum(SEGURO) as SEGURO, "
    "sum(BASE_ICMS_SUBST) as BASE_SUBST from SINTEGRA_ENTRADA_ITEM where TIPO = 'E' "
    "group by CODNOTA, CFOP, coalesce(ALIQUOTA_ICMS, 0)) w "
    "join c000087 n on n.CODIGO = w.CODNOTA left join c000009 f on f.CODIGO = n.CODFORNECEDOR "
    "left join (select SINTEGRA, min(SIGLA) as SIGLA from c000082 group by SINTEGRA) m on m.SINTEGRA = n.MODELO "
    "where %1 order by n.DATA_LANCAMENTO, n.CODIGO, w.CFOP, w.ALIQUOTA";

// Binds the three parameters of kPeriodo, so it fits any statement that includes that condition.
// For a period ending on 31/01, SEGUINTE is 01/02 at 00:00.
void periodo(db::Consulta& q, const EmpresaSintegra& empresa, const QDate& inicio, const QDate& fim) {
    q.param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)))
        .param(QStringLiteral("SEGUINTE"), QDateTime(fim.addDays(1), QTime(0, 0)))
        .param(QStringLiteral("EMPRESA"), empresa.codigo);
}

// An invoice with CFOP 1102 at 18 and at 12 gives two groups, and so two headers. A NULL rate
// counts as 0 and shares the group of the zero-rated items. The models are reduced to one row per
// SINTEGRA before the join, since a repeated model would otherwise repeat the group and its
// amounts. The rows are read to the end before returning, so the reading is over when the caller
// starts to insert and to ask.
std::vector<Grupo> lerGrupos(db::Transacao& t, const EmpresaSintegra& empresa, const QDate& inicio,
                             const QDate& fim) {
    std::vector<Grupo> grupos;
    db::Consulta q(t, QString::fromLatin1(kGrupos).arg(QLatin1String(kPeriodo)));
    periodo(q, empresa, inicio, fim);
    const auto r = [&q](const QString& coluna) { return q.real(coluna); };
    const auto s = [&q](const QString& coluna) { return q.texto(coluna); };
    while (q.proxima()) {
        Grupo g;
        g.cfop = s(QStringLiteral("CFOP"));
        g.aliquota = r(QStringLiteral("ALIQUOTA"));
        g.codigo = s(QStringLiteral("CODIGO"));
        g.numero = s(QStringLiteral("NUMERO"));
        g.serie = s(QStringLiteral("SERIE"));
        g.modelo = s(QStringLiteral("MODELO"));
        g.tipoFrete = s(QStringLiteral("TRANSP_FRETE"));
        g.data = q.dataHora(QStringLiteral("DATA_LANCAMENTO"));
        // Taken from the invoice and not from the supplier's row, so the log can still name a code
        // that was not found.
        g.fornecedor = s(QStringLiteral("CODFORNECEDOR"));
        // FORNECEDOR is the key of the joined supplier, NULL just when no supplier matched.
        g.temFornecedor = !q.ehNulo(QStringLiteral("FORNECEDOR"));
        g.cnpj = s(QStringLiteral("CNPJ"));
        g.ie = s(QStringLiteral("IE"));
        g.uf = s(QStringLiteral("UF"));
        g.sigla = s(QStringLiteral("SIGLA"));
        // Tested on the joined model's code; `modelo` above is the invoice's own and may be filled
        // even when no model matches it.
        g.temModelo = !q.ehNulo(QStringLiteral("MODELO_FISCAL"));
        g.subtotal = r(QStringLiteral("SUBTOTAL"));
        g.baseIcms = r(QStringLiteral("BASE_ICMS"));
        g.valorIcms = r(QStringLiteral("VALOR_ICMS"));
        g.isentasIcms = r(QStringLiteral("ISENTAS_ICMS"));
        g.outrasIcms = r(QStringLiteral("OUTRAS_ICMS"));
        g.baseIpi = r(QStringLiteral("BASE_IPI"));
        g.valorIpi = r(QStringLiteral("VALOR_IPI"));
        g.isentasIpi = r(QStringLiteral("ISENTAS_IPI"));
        g.outrasIpi = r(QStringLiteral("OUTRAS_IPI"));
        // Comes from REDUCAO_BASE_ICMS, where sqlProdutos keeps the tax substitution value in
        // spite of the column's name.
        g.substituicao = r(QStringLiteral("SUBSTITUICAO"));
        g.desconto = r(QStringLiteral("DESCONTO"));
        g.frete = r(QStringLiteral("FRETE"));
        g.outras = r(QStringLiteral("OUTRAS"));
        g.seguro = r(QStringLiteral("SEGURO"));
        g.baseSubst = r(QStringLiteral("BASE_SUBST"));
        grupos.push_back(std::move(g));
    }
    return grupos;
}

// The document value: the goods plus every charge that is there, less the
// discount. The credited ICMS is the invoice's own, as entered.
struct Contabil {
    double valor, icmsCreditado;
};
// With goods of 1000, IPI 50, freight 30 and a discount of 20, the value is 1000 + 50 + 30 - 20 =
// 1060. Charges of the header are already in the subtotal as work items.
Contabil valorContabil(const Grupo& g) {
    double valor = g.subtotal;
    // A charge that is zero or negative is passed over, so it can't lower the value.
    for (double parcela : {g.valorIpi, g.substituicao, g.outras, g.frete, g.seguro})
        if (parcela > 0)
            valor += parcela;
    // Rounded once, after the sum, so the cents lost in each part do not pile up.
    return {core::Arredondar(valor - g.desconto, 2), core::Arredondar(g.valorIcms, 2)};
}

// CNPJ, INSC_ESTADUAL and UF are the store's, while the columns with _CLIENTE are the supplier's.
// :DATA appears twice, so DATA and DATA_ESCRITURACAO are both the entry date. The note is written
// as not cancelled, and the IPI rate as 0.
const char* const kCabecalho =
    "insert into SINTEGRA_ENTRADA (CODIGO, TIPO, CODIGO_EMPRESA, CFOP, NOTAFISCAL, SERIE, SUBSERIE, ESPECIE, "
    "MODELO_NF, CODIGO_CLIENTE, CPF_CLIENTE, CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, TIPO_FRETE, DATA, "
    "DATA_ESCRITURACAO, VALOR_CONTABIL, VALOR_MERCADORIAS, ALIQUOTA_ICMS, BASE_ICMS, VALOR_ICMS_CREDITADO, "
    "VALOR_ICMS_ISENTAS, VALOR_ICMS_OUTRAS, ALIQUOTA_IPI, BASE_IPI, VALOR_IPI_CREDITADO, VALOR_IPI_CREDITADO50, "
    "VALOR_IPI_ISENTAS, VALOR_IPI_OUTRAS, BASE_SUBSTITUICAO, VALOR_SUBSTITUICAO, CNPJ, INSC_ESTADUAL, UF, "
    "NOTA_CANCELADA, DESCONTO) values (:CODIGO, 'E', :EMPRESA, :CFOP, :NOTAFISCAL, :SERIE, '', :ESPECIE, :MODELO, "
    ":CLIENTE, '', :CNPJ_CLIENTE, :IE_CLIENTE, :UF_IE, :TIPO_FRETE, :DATA, :DATA, :CONTABIL, :MERCADORIAS, "
    ":ALIQUOTA, :BASE_ICMS, :ICMS, :ISENTAS, :OUTRAS, 0, :BASE_IPI, :IPI, 0, :ISENTAS_IPI, :OUTRAS_IPI, "
    ":BASE_SUBST, :SUBST, :CNPJ, :IE, :UF, 'N', :DESCONTO)";

}  // namespace

// Answers Montadas when the groups were gone through, even if some were skipped, and Corrigir when
// the user chose to fix a supplier. In the second case the items and the headers written so far
// are still in the transaction, and the caller decides what becomes of them.
FimTabelasEntrada montarTabelasEntrada(db::Transacao& transacao, const EmpresaSintegra& empresa,
                                       const QDate& inicio, const QDate& fim, core::Dialogos& dialogos,
                                       const GeracaoSintegra::Log& log, const AbrirCadastro& abrirFornecedor) {
    // Both tables are emptied whole and not just for the period, so they hold a single build at a
    // time.
    db::Consulta(transacao, QStringLiteral("delete from SINTEGRA_ENTRADA")).executar();
    db::Consulta(transacao, QStringLiteral("delete from SINTEGRA_ENTRADA_ITEM")).executar();

    {
        // The items go in before lerGrupos runs, and through the same transaction, so that its
        // sums can see them.
        db::Consulta q(transacao, sqlProdutos());
        periodo(q, empresa, inicio, fim);
        q.executar();
    }
    for (const Encargo& e : kEncargos) {
        db::Consulta q(transacao, sqlEncargo(e));
        periodo(q, empresa, inicio, fim);
        q.executar();
    }

    const QString cnpjEmpresa = core::somenteNumero(empresa.cnpj);
    const QString ieEmpresa = core::somenteNumero(empresa.ie);
    // One statement serves the whole loop. Its parameters are bound anew for each group, so no
    // value of the group before is carried over.
    db::Consulta insere(transacao, QString::fromLatin1(kCabecalho));
    for (const Grupo& g : lerGrupos(transacao, empresa, inicio, fim)) {
        // The group gets no header, but its work items stay in SINTEGRA_ENTRADA_ITEM. When both
        // are absent, the message names the supplier. An invoice with several groups is logged
        // once for each.
        if (!g.temFornecedor || !g.temModelo) {
            log(QStringLiteral("Nota de entrada nº %1 (código %2): %3 não encontrado; a nota fica fora do arquivo.")
                    .arg(g.numero, g.codigo,
                         g.temFornecedor ? QStringLiteral("modelo fiscal \"%1\"").arg(g.modelo)
                                         : QStringLiteral("fornecedor \"%1\"").arg(g.fornecedor)),
                CorLog::Vermelho);
            continue;
        }
        const QString cnpjFornecedor = core::somenteNumero(g.cnpj);
        // A blank registration and "isento" in any letter case are both taken as exempt: the
        // header gets "ISENTO" and the registration check further down is not made.
        const bool isento = g.ie.trimmed().isEmpty() || g.ie.trimmed().toUpper() == QLatin1String("ISENTO");
        const QString ieFornecedor = isento ? QStringLiteral("ISENTO") : core::somenteNumero(g.ie);

        // True means the user agreed to correct the supplier and the build must stop. When the
        // user declines, the answer is false and the group goes on with the data as it stands.
        const auto corrigir = [&](const QString& pergunta) {
            if (!dialogos.pergunta(kAtencao, pergunta, true, core::IconePergunta::Interrogacao))
                return false;
            // The callback may be empty; the user is then just told to start again.
            if (abrirFornecedor)
                abrirFornecedor(g.fornecedor);
            dialogos.informacao(QString(), QStringLiteral("Reinicie o procedimento! Clique em Gerar..."));
            return true;
        };
        // The number passes if either form is accepted, the digits alone or the text as stored.
        // The question comes last in the condition, so it is shown only when both fail. Nothing
        // remembers the answer, so a supplier with several groups is asked about in each.
        if (!Verifica_CNPJ(cnpjFornecedor) && !Verifica_CNPJ(g.cnpj.left(255)) &&
            corrigir(QStringLiteral("Fornecedor com CNPJ/CPF Incorreto! Deseja visualizá-lo?")))
            return FimTabelasEntrada::Corrigir;
        // The state goes along because the check digits of a registration follow the rules of its
        // state.
        if (!isento && !Verifica_InscEst(g.ie, g.uf) &&
            corrigir(QStringLiteral("Fornecedor com Inscrição Estadual incorreta! Deseja visualizá-lo?")))
            return FimTabelasEntrada::Corrigir;

        const Contabil contabil = valorContabil(g);
        // The supplier's code is stored as a number, "000007" becoming 7, which is why the lists
        // fill it with zeros again to find the name. An empty freight type goes in as NULL, and a
        // longer one is cut to its first character.
        insere.param(QStringLiteral("CODIGO"), g.codigo)
            .param(QStringLiteral("EMPRESA"), empresa.codigo.toInt())
            .param(QStringLiteral("CFOP"), g.cfop)
            .param(QStringLiteral("NOTAFISCAL"), g.numero)
            .param(QStringLiteral("SERIE"), g.serie)
            .param(QStringLiteral("ESPECIE"), g.sigla)
            .param(QStringLiteral("MODELO"), g.modelo)
            .param(QStringLiteral("CLIENTE"), g.fornecedor.toInt())
            .param(QStringLiteral("CNPJ_CLIENTE"), cnpjFornecedor)
            .param(QStringLiteral("IE_CLIENTE"), ieFornecedor)
            .param(QStringLiteral("UF_IE"), g.uf)
            .param(QStringLiteral("TIPO_FRETE"), g.tipoFrete.isEmpty() ? QVariant() : QVariant(g.tipoFrete.left(1)))
            .param(QStringLiteral("DATA"), g.data)
            .param(QStringLiteral("CONTABIL"), contabil.valor)
            .param(QStringLiteral("MERCADORIAS"), g.subtotal)
            .param(QStringLiteral("ALIQUOTA"), g.aliquota)
            .param(QStringLiteral("BASE_ICMS"), g.baseIcms)
            .param(QStringLiteral("ICMS"), contabil.icmsCreditado)
            .param(QStringLiteral("ISENTAS"), g.isentasIcms)
            .param(QStringLiteral("OUTRAS"), g.outrasIcms)
            .param(QStringLiteral("BASE_IPI"), g.baseIpi)
            .param(QStringLiteral("IPI"), g.valorIpi)
            .param(QStringLiteral("ISENTAS_IPI"), g.isentasIpi)
            .param(QStringLiteral("OUTRAS_IPI"), g.outrasIpi)
            .param(QStringLiteral("BASE_SUBST"), g.baseSubst)
            .param(QStringLiteral("SUBST"), g.substituicao)
            .param(QStringLiteral("CNPJ"), cnpjEmpresa)
            .param(QStringLiteral("IE"), ieEmpresa)
            .param(QStringLiteral("UF"), empresa.uf)
            .param(QStringLiteral("DESCONTO"), g.desconto);
        insere.executar();
    }
    return FimTabelasEntrada::Montadas;
}

}  // namespace sped
