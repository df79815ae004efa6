/*
 * Turns a stored memorandum into data ready to print and lays it out in one of two ways.
 * prepararImpressaoMemorando must run first: it finds the export invoice, reads its items, pages
 * them and sums their totals by CFOP. The ImpressaoMemorando it returns goes either to
 * montarMemorandoWindows, which completes the report row, stores it through the local connection
 * and fills a report template, or to documentoMemorandoMsDos, which only reads it and builds bytes
 * on the invoice form. The invoice is optional along the whole path, so each step has a branch for
 * its absence.
 */
#include "fiscal/memorando_impressao.h"

#include "core/erro.h"
#include "platform/mascara.h"

namespace fiscal {

using core::Moeda;

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");

// A quantity, unit price or total that is not above zero becomes an empty cell, not a printed
// zero: qtde 0 leaves QTDE blank. Quantities show three decimals, unit prices four and totals two.
// The CFOP travels in TEXTO8 and the grade code in TEXTO7.
LinhaNotaPapel linhaItem(const ItemMemorando& i) {
    LinhaNotaPapel l;
    l.CODPRODUTO = i.codproduto;
    l.PRODUTO = i.produto;
    l.QTDE = i.qtde > 0 ? platform::formatarMascara(i.qtde, QStringLiteral("###,###,##0.000")) : QString();
    l.UNITARIO = i.unitario > Moeda() ? platform::formatarMascara(i.unitario.toDouble(), QStringLiteral("###,###,##0.0000"))
                                      : QString();
    l.TOTAL = i.total > Moeda() ? platform::formatarMascara(i.total.toDouble(), kMascaraValor) : QString();
    l.CF = i.classificacao;
    l.STR = i.cst;
    l.UN = i.unidade;
    l.ICMS = numeroSimplesNota(i.icms);
    l.IPI = numeroSimplesNota(i.ipi);
    l.TEXTO8 = i.cfop;
    l.TEXTO7 = i.codgrade;
    return l;
}

// An amount that is not above zero gives an empty text, so no subtotal is printed for it. Both
// values go in through a single arg call, so a percent sign inside the CFOP cannot be taken for a
// placeholder.
QString subtotal(const QString& cfop, const Moeda& valor) {
    return valor > Moeda() ? QStringLiteral("SUB-TOTAL DO CFOP %1 = R$ %2").arg(cfop, platform::formatarMascara(valor.toDouble(), kMascaraValor))
                           : QString();
}

}  // namespace

std::vector<LinhaNotaPapel> montarLinhasMemorando(const std::vector<ItemMemorando>& itens, const ConfigNotaPapel& p) {
    std::vector<ItemPaginado> paginados;
    paginados.reserve(itens.size());
    for (const ItemMemorando& i : itens)
        paginados.push_back({linhaItem(i), {}});
    return paginarLinhasNota(paginados, p);
}

ImpressaoMemorando prepararImpressaoMemorando(db::Conexao& conexao, const Memorando& memorando,
                                              const ConfigNotaPapel& pagina) {
    if (const auto recusa = conferirConfigNotaPapel(pagina))
        throw core::Erro(*recusa);
    ImpressaoMemorando r;
    r.memorando = memorando;
    Moeda desconto;
    std::vector<ItemMemorando> itens;
    {
        // CODIGO breaks the tie between invoices of the same number and movement, so repeated
        // prints pick the same one. The enclosing block ends this query before the items' query is
        // opened.
        db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, NUMERO, MODELO_NF, SERIE_NF, MOVIMENTO, DATA, "
                                               "DESCONTO from c000061 where NUMERO = :numero "
                                               "order by case when MOVIMENTO = 'S' then 0 else 1 end, CODIGO"));
        // The number is bound as the memorandum holds it; unlike lerNotaExportacao, nothing is
        // zero-filled here.
        q.param(QStringLiteral("numero"), memorando.NOTAFISCAL);
        if (q.proxima()) {
            r.nota = NotaExportacao{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERO")),
                                    q.texto(QStringLiteral("MODELO_NF")), q.texto(QStringLiteral("SERIE_NF")),
                                    q.texto(QStringLiteral("MOVIMENTO")), q.data(QStringLiteral("DATA"))};
            desconto = q.moeda(QStringLiteral("DESCONTO"));
        }
    }
    if (r.nota) {
        // The left join keeps an item whose product is no longer in c000025; its name and unit
        // then come from no row.
        db::Consulta q(conexao, QStringLiteral("select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.CLASSIFICACAO_FISCAL, "
                                               "i.CST, i.CFOP, i.CODGRADE, i.QTDE, i.UNITARIO, i.TOTAL, i.ICMS, i.IPI "
                                               "from c000062 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                               "where i.CODNOTA = :nota order by i.ITEM, i.CODIGO"));
        q.param(QStringLiteral("nota"), r.nota->CODIGO);
        // The CFOP is trimmed because the sums below compare it as text, and a padded code would
        // count as a different one.
        while (q.proxima())
            itens.push_back({q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("PRODUTO")),
                             q.texto(QStringLiteral("UNIDADE")), q.texto(QStringLiteral("CLASSIFICACAO_FISCAL")),
                             q.texto(QStringLiteral("CST")), q.texto(QStringLiteral("CFOP")).trimmed(),
                             q.texto(QStringLiteral("CODGRADE")), q.real(QStringLiteral("QTDE")),
                             q.moeda(QStringLiteral("UNITARIO")), q.moeda(QStringLiteral("TOTAL")),
                             q.real(QStringLiteral("ICMS")), q.real(QStringLiteral("IPI"))});
    }
    r.linhas = montarLinhasMemorando(itens, pagina);

    // only the first two CFOPs are summed; a third is not listed
    const QString c1 = itens.empty() ? QString() : itens.front().cfop;
    QString c2;
    // Finds the first filled CFOP that differs from the first item's. With items 7101, 7102, 7101
    // and 7949, c1 is 7101 and c2 is 7102.
    for (const ItemMemorando& i : itens)
        if (!i.cfop.isEmpty() && i.cfop != c1) {
            c2 = i.cfop;
            break;
        }
    Moeda s1, s2;
    // With totals 100, 50, 25 and 10 on those four items, s1 ends at 125 and s2 at 50, and the 10
    // enters neither. The test for an empty c2 keeps items without a CFOP from being added to s2
    // when there is no second code.
    for (const ItemMemorando& i : itens) {
        if (i.cfop == c1)
            s1 += i.total;
        else if (!c2.isEmpty() && i.cfop == c2)
            s2 += i.total;
    }
    // The array counts from zero while the report's fields count from one, so LINHA[3] is LINHA4
    // and VALOR[0] is VALOR1.
    core::LinhaRelatorio& l = r.relatorio;
    l.LINHA[3] = desconto > Moeda() ? QStringLiteral("DESCONTO INCONDICIONAL : R$ ") +
                                          platform::formatarMascara(desconto.toDouble(), kMascaraValor)
                                    : QString();
    l.LINHA[4] = subtotal(c1, s1);
    l.LINHA[5] = c2.isEmpty() ? QString() : subtotal(c2, s2);
    // Two codes are joined by a slash, as in "7101/7102"; a single one stands alone.
    l.LINHA[7] = c2.isEmpty() ? c1 : c1 + QLatin1Char('/') + c2;
    l.VALOR[0] = s1;
    l.VALOR[1] = s2;
    return r;
}

namespace {

// Values are matched to fields by position, so the 17 names and the 17 values of each row must
// keep the same order. TEXTO5 is in neither list.
platform::Dataset datasetLinhas(const std::vector<LinhaNotaPapel>& linhas) {
    platform::Dataset d;
    d.nome = QStringLiteral("fsnotafiscal_item");
    d.campos = {QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("QTDE"),
                QStringLiteral("UNITARIO"),   QStringLiteral("TOTAL"),   QStringLiteral("CF"),
                QStringLiteral("STR"),        QStringLiteral("UN"),      QStringLiteral("ICMS"),
                QStringLiteral("IPI"),        QStringLiteral("TEXTO1"),  QStringLiteral("TEXTO2"),
                QStringLiteral("TEXTO3"),     QStringLiteral("TEXTO4"),  QStringLiteral("TEXTO6"),
                QStringLiteral("TEXTO7"),     QStringLiteral("TEXTO8")};
    for (const LinhaNotaPapel& l : linhas)
        d.linhas.push_back({l.CODPRODUTO, l.PRODUTO, l.QTDE, l.UNITARIO, l.TOTAL, l.CF, l.STR, l.UN, l.ICMS, l.IPI,
                            l.TEXTO1, l.TEXTO2, l.TEXTO3, l.TEXTO4, l.TEXTO6, l.TEXTO7, l.TEXTO8});
    return d;
}

// The SQL must hold a parameter named :chave, the only one bound here.
platform::Dataset datasetDe(db::Conexao& conexao, const QString& nome, const QString& sql, const QString& chave) {
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("chave"), chave);
    return core::datasetDeConsulta(nome, q);
}

}  // namespace

platform::Documento montarMemorandoWindows(db::Conexao& conexao, db::Conexao& conexaoLocal,
                                           ImpressaoMemorando& impressao) {
    // Only movement "E" counts as an entry; any other movement, or no invoice at all, gets the
    // exit mark.
    const bool entrada = impressao.nota && impressao.nota->MOVIMENTO == QLatin1String("E");
    impressao.relatorio.LINHA[8] = entrada ? QString() : QStringLiteral("X");
    impressao.relatorio.LINHA[9] = entrada ? QStringLiteral("X") : QString();
    // The marks must be set before this write, and the same row feeds the report dataset below, so
    // the stored row and the printed one agree.
    core::gravarLinhaRelatorio(conexaoLocal, impressao.relatorio);

    const Memorando& m = impressao.memorando;
    platform::Dados dados;
    dados.definir(datasetMemorando(conexao, m.CODIGO));
    // These rows are tied to the memorandum by its number, MEMORANDO, whereas the memorandum's own
    // dataset is found by CODIGO.
    dados.definir(datasetDe(conexao, QStringLiteral("fsmemorando_entrada"),
                            QStringLiteral("select MEMORANDO, NOTAFISCAL, NF_DATA, NF_MODELO, NF_SERIE, NF_QUANTIDADE, "
                                           "NF_UNIDADE from c000095 where MEMORANDO = :chave"),
                            m.MEMORANDO));
    dados.definir(datasetLinhas(impressao.linhas));
    // the sender is a client; its CPF and RG columns carry the CNPJ and IE
    dados.definir(datasetDe(conexao, QStringLiteral("fsnotafiscal_fornecedor"),
                            QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, CPF, RG, "
                                           "CPF as CNPJ, RG as IE from c000007 where CODIGO = :chave"),
                            m.CODFORNECEDOR));
    dados.definir(core::datasetEmitente(conexao));
    dados.definir(core::datasetRelatorio(impressao.relatorio));
    return platform::montar(platform::abrirModelo(kModeloMemorando, platform::SemModelo::RelatorioVazio), dados);
}

// Without an invoice, an empty movement and an empty code are passed on. The hour comes from the
// caller, and an invalid QTime prints as empty text.
QByteArray documentoMemorandoMsDos(db::Conexao& conexao, const ImpressaoMemorando& impressao, const QTime& hora) {
    OpcoesDocumentoNota o;
    o.colunaMarca = colunaMarcaNota(impressao.nota ? impressao.nota->MOVIMENTO : QString());
    o.hora = hora.toString(QStringLiteral("hh:mm:ss"));
    o.destinatario = impressao.memorando.CODFORNECEDOR;
    return montarDocumentoNota(conexao, impressao.nota ? impressao.nota->CODIGO : QString(), impressao.linhas, o);
}

}  // namespace fiscal
