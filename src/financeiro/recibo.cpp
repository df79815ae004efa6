/*
 * Builds the payment receipt in two forms from amounts the caller has already worked out. For a
 * roll printer it returns a byte string of control bytes and text in 48-column lines; for an A4
 * page it fills datasets and lays them out over a template. Both forms list just the ticked
 * instalments and close with the same company place and date. The A4 path passes its totals and
 * texts through a work row on the report connection, so that row must be written before its
 * dataset is read. The roll path reads no database: company, lines and date come inside the
 * request.
 */
#include "financeiro/recibo.h"

#include "core/codigo_pagina.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "financeiro/extenso.h"

#include <QLocale>

namespace financeiro {

using core::Moeda;

namespace {

// A fixed locale, so amounts and the names of days and months come out the Brazilian way even on a
// workstation with other regional settings: 1234.5 prints as 1.234,50.
const QLocale& brasil() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// "###,###,##0.00"
QString valor(Moeda v) { return brasil().toString(v.arredondar(2).toDouble(), 'f', 2); }

// Roll printers: condensed and emphasised title, then condensed body text.
const QByteArray kPrefixoA("\x12\x1bG\x14", 4);
// Goes before each company line under the title, and the body lines that follow carry no prefix of
// their own, so they print in the mode this one leaves. It is also the content of the paper-feed
// lines at the end.
const QByteArray kPrefixoB("\x0f\x1bH\x14", 4);
// 48 characters is the body width. The instalment columns, the totals and the cut of the client's
// name are all sized to add up to it, so they change together.
const QString kTraco = QString(48, QLatin1Char('-'));

// Gathers the receipt's bytes in print order; each call returns the object so that lines can be
// chained. Text ends with CR LF, but prefixo adds no line end, so its bytes act on the line that
// comes next.
class Bobina {
public:
    // a text already laid out by texto_justifica holds printer bytes as characters
    Bobina& justificada(const QString& t) {
        // One byte per character from here on, which is what keeps the column arithmetic of the
        // receipt valid for accented letters too.
        bytes_ += core::paraWindows1252(t);
        bytes_ += "\r\n";
        return *this;
    }
    // Plain text goes through tiraacento first. Text that comes from just() is handed straight to
    // justificada, without this step.
    Bobina& linha(const QString& t = {}) { return justificada(core::tiraacento(t)); }
    Bobina& prefixo(const QByteArray& p) {
        bytes_ += p;
        return *this;
    }
    // Raw bytes with a line end and no conversion, for the feed lines and the bytes that close a
    // copy.
    Bobina& bytes(const QByteArray& b) {
        bytes_ += b;
        bytes_ += "\r\n";
        return *this;
    }
    QByteArray bytes_;
};

// The callers below pass "C" for the company lines, "E" for the coupon and the amounts, and "D"
// for the document.
QString just(const QString& t, int n, const char* c, const char* tipo) {
    return core::texto_justifica(t, n, QString::fromLatin1(c), QString::fromLatin1(tipo));
}

}  // namespace

// Takes the company with the lowest CODIGO. With no row in c999999 the fields stay empty and the
// receipt still comes out, with blanks where the company data would be.
EmpresaRecibo lerEmpresaRecibo(db::Conexao& conexao) {
    EmpresaRecibo e;
    db::Consulta q(conexao, QStringLiteral("select first 1 FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE "
                                           "from c999999 order by CODIGO"));
    if (q.proxima()) {
        e.FANTASIA = q.texto(QStringLiteral("FANTASIA"));
        e.ENDERECO = q.texto(QStringLiteral("ENDERECO"));
        e.BAIRRO = q.texto(QStringLiteral("BAIRRO"));
        e.CIDADE = q.texto(QStringLiteral("CIDADE"));
        e.UF = q.texto(QStringLiteral("UF"));
        e.CEP = q.texto(QStringLiteral("CEP"));
        e.TELEFONE = q.texto(QStringLiteral("TELEFONE"));
    }
    return e;
}

// The day has no leading zero: 5 March 2026 gives "Cidade/UF, quinta-feira, 5 de março de 2026".
// The final full stop is added by the callers.
QString localEData(const EmpresaRecibo& e, const QDate& hoje) {
    return e.CIDADE + QLatin1Char('/') + e.UF + QStringLiteral(", ") +
           brasil().dayName(hoje.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           QString::number(hoje.day()) + QStringLiteral(" de ") +
           brasil().monthName(hoje.month(), QLocale::LongFormat) + QStringLiteral(" de ") +
           QString::number(hoje.year());
}

// Keeps the order of the list. VALOR_ATUAL is copied as the row holds it, so pass the rows read
// before the posting; rows read again afterwards would show the lowered balance.
std::vector<LinhaReciboBobina> linhasDoRecibo(const std::vector<ParcelaDaLista>& marcadas) {
    std::vector<LinhaReciboBobina> r;
    for (const ParcelaDaLista& l : marcadas)
        if (l.FILTRO == 1)
            r.push_back({l.DATA_VENCIMENTO, l.NUMERO_CUPOM, l.DOCUMENTO, l.VALOR_ATUAL});
    return r;
}

// Nothing is added up here: the totals print as given, so the caller must keep them consistent
// with the lines. convenio changes the name label, the wording and the closing totals.
QByteArray montarReciboBobina(const ReciboBobina& r) {
    Bobina b;
    const EmpresaRecibo& e = r.empresa;
    // the receipt has always printed one copy
    const int vias = 1;
    for (int via = 0; via < vias; ++via) {
        // The title is laid out to 40 columns and the lines after it to 48, each width going with
        // the prefix in front of it.
        b.prefixo(kPrefixoA).justificada(just(e.FANTASIA, 40, " ", "C"));
        b.prefixo(kPrefixoB).justificada(just(e.ENDERECO + QStringLiteral(" - ") + e.BAIRRO, 48, " ", "C"));
        b.prefixo(kPrefixoB).justificada(
            just(e.CIDADE + QLatin1Char('/') + e.UF + QStringLiteral(" - CEP ") + e.CEP, 48, " ", "C"));
        b.prefixo(kPrefixoB).justificada(just(QStringLiteral("Telefone: ") + e.TELEFONE, 48, " ", "C"));
        b.linha(kTraco).linha(QStringLiteral("   R E C I B O     D E    P A G A M E N T O")).linha(kTraco);
        // The name is cut at 38 so that the line stays within the body width: "Convenio: " takes
        // 10 characters, and 10 + 38 = 48.
        if (r.convenio)
            b.linha(QStringLiteral("Convenio: ") + r.nome.left(38));
        else
            b.linha(QStringLiteral("Cliente: ") + r.nome.left(38));
        b.linha(QStringLiteral("CPF....: ") + r.cpf);
        b.linha(kTraco);
        // the amount in words of an amount out of range prints empty
        const QString extenso = ValorPorExtenso(r.total);
        if (r.convenio)
            b.linha(QStringLiteral("Recebemos do cliente acima informado, a importância\rde (") + extenso +
                    QStringLiteral(")\rreferente ao recebimento da(s) prestacao(oes) abaixo relacionada(s):"));
        else
            b.linha(QStringLiteral("Recebemos do cliente acima informado, a importânciade (") + extenso +
                    QStringLiteral(")referente ao recebimento da(s) prestacao(oes) abaixo relacionada(s):"));
        b.linha(kTraco).linha(QStringLiteral("Vencimento  Cupom      Documento      Valor - R$")).linha(kTraco);
        // The columns add up to the rule's width: 10 for the date, 2 blanks, 6 for the coupon, 4
        // blanks, 10 for the document, 4 blanks and 12 for the amount make 48. Twelve characters
        // hold amounts up to 9.999.999,99.
        for (const LinhaReciboBobina& l : r.linhas)
            b.justificada(l.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ") +
                          just(l.cupom, 6, "0", "E") + QStringLiteral("    ") + just(l.documento, 10, " ", "D") +
                          QStringLiteral("    ") + just(valor(l.valor), 12, " ", "E"));
        b.linha(kTraco);
        // Each label carries its own indent up to 38 characters, and 10 for the amount complete
        // the 48, so the figures line up on the right. Ten characters hold up to 999.999,99.
        auto total = [&](const char* rotulo, Moeda v) {
            b.justificada(QString::fromLatin1(rotulo) + just(valor(v), 10, " ", "E"));
        };
        total("                                TOTAL:", r.liquido);
        total("                             DESCONTO:", r.desconto);
        total("                            ACRESCIMO:", r.juros);
        // A client's receipt shows soma here and then what is left to pay; an agreement's shows
        // total and has no RESTANTE line.
        total("                            PAGAMENTO:", r.convenio ? r.total : r.soma);
        if (!r.convenio)
            total("                             RESTANTE:", r.diferenca);
        b.linha(kTraco).linha(QStringLiteral("Para maior clareza firmamos o presente.         ")).linha();
        b.linha(localEData(e, r.hoje) + QLatin1Char('.'));
        b.linha().linha().linha().linha(kTraco).linha(QStringLiteral("          Assinatura do Funcionario"));
        // Adds the workstation's extra feed lines to the three fixed ones below: with subirPapel 2
        // the paper moves five lines after the signature, with 0 just three.
        if (via == 0)
            for (int i = 0; i < r.subirPapel; ++i)
                b.bytes(kPrefixoB);
        for (int i = 0; i < 3; ++i)
            b.bytes(kPrefixoB);
        b.bytes(QByteArray("\x1bm", 2));
    }
    return b.bytes_;
}

// The names in brackets are dataset.field and must match what montarReciboA4 defines. The fields
// of fxrelatorio count from 1 while the code indexes from 0, so VALOR1 is VALOR[0].
platform::Modelo layoutReciboA4() {
    // Two identical receipts on the page, each listing up to 28 instalments.
    QByteArray bloco = R"(
  <banda tipo="cabecalho_dados" altura="34">
    <retangulo x="0" y="0" largura="190" altura="34"/>
    <texto x="0" y="1" largura="190" altura="6" tamanho="12" negrito="sim" alinhamento="centro">RECIBO DE PAGAMENTO</texto>
    <texto x="2" y="7" largura="186" altura="5" tamanho="10" negrito="sim" alinhamento="centro">[fxemitente.FANTASIA]</texto>
    <texto x="2" y="13" largura="186" altura="12" cresce="sim">          Recebemos de  [fxrelatorio.LINHA1] a importância de [fxrelatorio.LINHA2] referente a recebimento da(s) prestação(s).</texto>
    <texto x="2" y="27" largura="30" altura="5" negrito="sim" borda="sim">DATA</texto>
    <texto x="32" y="27" largura="50" altura="5" negrito="sim" borda="sim">DOCUMENTO</texto>
    <texto x="82" y="27" largura="60" altura="5" negrito="sim" borda="sim" alinhamento="direita">VALOR DA(S) PARCELA(S)</texto>
    <texto x="142" y="27" largura="46" altura="5" negrito="sim" borda="sim">CUPOM FISCAL</texto>
  </banda>
  <banda tipo="dados" dataset="fscontasreceber" altura="4">
    <texto x="2" y="0" largura="30" altura="4" mascara="dd/MM/yyyy">[fscontasreceber.DATA_VENCIMENTO]</texto>
    <texto x="32" y="0" largura="50" altura="4">[fscontasreceber.CODIGO]</texto>
    <texto x="82" y="0" largura="60" altura="4" alinhamento="direita" mascara="###,###,##0.00">[fscontasreceber.VALOR_ATUAL]</texto>
    <texto x="142" y="0" largura="46" altura="4">[fscontasreceber.NUMERO_CUPOM]</texto>
  </banda>
  <banda tipo="rodape_dados" altura="40">
    <texto x="100" y="1" largura="50" altura="4.5" alinhamento="direita">DESCONTOS:</texto>
    <texto x="150" y="1" largura="38" altura="4.5" alinhamento="direita" mascara="###,###,##0.00">[fxrelatorio.VALOR2]</texto>
    <texto x="100" y="5.5" largura="50" altura="4.5" alinhamento="direita">ACRÉSCIMOS:</texto>
    <texto x="150" y="5.5" largura="38" altura="4.5" alinhamento="direita" mascara="###,###,##0.00">[fxrelatorio.VALOR3]</texto>
    <texto x="100" y="10" largura="50" altura="4.5" alinhamento="direita" negrito="sim">PAGAMENTO:</texto>
    <texto x="150" y="10" largura="38" altura="4.5" alinhamento="direita" negrito="sim" mascara="###,###,##0.00">[fxrelatorio.VALOR1]</texto>
    <texto x="100" y="14.5" largura="50" altura="4.5" alinhamento="direita">TOTAL:</texto>
    <texto x="150" y="14.5" largura="38" altura="4.5" alinhamento="direita" mascara="###,###,##0.00">[fxrelatorio.VALOR4]</texto>
    <texto x="100" y="19" largura="50" altura="4.5" alinhamento="direita">RESTANTE:</texto>
    <texto x="150" y="19" largura="38" altura="4.5" alinhamento="direita" mascara="###,###,##0.00">[fxrelatorio.VALOR5]</texto>
    <texto x="2" y="1" largura="95" altura="4.5">Para maior clareza firmamos o presente.</texto>
    <texto x="2" y="6" largura="95" altura="9" cresce="sim">[fxrelatorio.LINHA4]</texto>
    <linha x="2" y="30" largura="90" altura="0"/>
    <texto x="2" y="31" largura="90" altura="4.5" alinhamento="centro">Assinatura do Funcionário</texto>
    <linha x="0" y="38" largura="190" altura="0"/>
  </banda>)";
    // The same block goes in twice, so both receipts stay alike. One block takes 34 + 40 in height
    // plus 4 for each instalment: with 16 of them, two blocks need 2 × 138 = 276 of the 277
    // between the margins.
    const QByteArray xml = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<relatorio largura="210" altura="297" margem_esquerda="10" margem_superior="10" margem_direita="10" margem_inferior="10" fonte="DejaVu Sans" tamanho="9">)") +
                           bloco + bloco + QByteArray("\n</relatorio>\n");
    return platform::lerModelo(xml);
}

platform::Documento montarReciboA4(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const ReciboA4& r) {
    core::LinhaRelatorio l;
    // The positions are a contract with the template, which prints 0 to 4 as PAGAMENTO, DESCONTOS,
    // ACRÉSCIMOS, TOTAL and RESTANTE. Swapping two of them would put an amount under another's
    // label with no error.
    l.VALOR[0] = r.soma;
    l.VALOR[1] = r.desconto;
    l.VALOR[2] = r.juros;
    l.VALOR[3] = r.liquido;
    l.VALOR[4] = r.diferenca;
    // The words spell the same amount that prints as PAGAMENTO.
    l.LINHA[1] = QLatin1Char('(') + ValorPorExtenso(r.soma) + QLatin1Char(')');
    l.LINHA[0] = r.nomeCliente;
    l.LINHA[3] = localEData(lerEmpresaRecibo(Conexao), r.hoje) + QLatin1Char('.');
    QString codigos = r.codigosRecebidos;
    // The payment puts ", " before each code, so ", 101, 102" loses its first comma and leaves "
    // 101, 102". Text without commas at its ends, or empty, passes unchanged.
    if (codigos.endsWith(QLatin1Char(',')))
        codigos.chop(1);
    if (codigos.startsWith(QLatin1Char(',')))
        codigos.remove(0, 1);
    l.LINHA[2] = QStringLiteral(" recebimento da(s) prestaçõe(s) nº : ") + codigos;
    // Must come before datasetRelatorio below, which takes the texts and totals from this same
    // connection.
    core::gravarLinhaRelatorio(ConexaoLocal, l);

    platform::Dataset ds;
    ds.nome = QStringLiteral("fscontasreceber");
    ds.campos = QStringList{
        QStringLiteral("DATA_EMISSAO"), QStringLiteral("CODIGO"),       QStringLiteral("DATA_VENCIMENTO"),
        QStringLiteral("DOCUMENTO"),    QStringLiteral("VALOR_ORIGINAL"), QStringLiteral("VALOR_PAGO"),
        QStringLiteral("VALOR_ATUAL"),  QStringLiteral("JUROS"),        QStringLiteral("CODCEDENTE"),
        QStringLiteral("TIPO"),         QStringLiteral("VALOR_JUROS"),  QStringLiteral("DATA_PAGAMENTO"),
        QStringLiteral("CODVENDEDOR"),  QStringLiteral("CODCAIXA"),     QStringLiteral("CODCLIENTE"),
        QStringLiteral("VALOR_DESCONTO"), QStringLiteral("SITUACAO"),   QStringLiteral("CODVENDA"),
        QStringLiteral("NOSSONUMERO"),  QStringLiteral("CODREGIAO"),    QStringLiteral("NUMERO_CUPOM")};
    // A missing date becomes a null value, so the template gets an empty cell instead of an
    // invalid date.
    auto data = [](const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    auto dinheiro = [](Moeda m) { return QVariant(m.toDouble()); };
    for (const ParcelaDaLista& p : r.marcadas) {
        if (p.FILTRO != 1)
            continue;
        // Values go in by position, so this list must follow the order of ds.campos exactly. JUROS
        // is worked out by juros(), while VALOR_JUROS is the row's own field.
        ds.linhas.push_back(QVector<QVariant>{
            data(p.DATA_EMISSAO), p.CODIGO, data(p.DATA_VENCIMENTO), p.DOCUMENTO, dinheiro(p.VALOR_ORIGINAL),
            dinheiro(p.VALOR_PAGO), dinheiro(p.VALOR_ATUAL), dinheiro(p.juros()), p.CODCEDENTE, p.TIPO,
            dinheiro(p.VALOR_JUROS), data(p.DATA_PAGAMENTO), p.CODVENDEDOR, p.CODCAIXA, p.CODCLIENTE,
            dinheiro(p.VALOR_DESCONTO), p.SITUACAO, p.CODVENDA, p.NOSSONUMERO, p.CODREGIAO, p.NUMERO_CUPOM});
    }
    // The layout is passed as a function, for use when the template file is missing; an existing
    // file takes precedence and may use fields the built-in layout leaves out, such as LINHA3.
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000078.fr3"), platform::SemModelo::LayoutProprio, layoutReciboA4);
    platform::Dados dados;
    dados.definir(ds);
    dados.definir(core::datasetEmitente(Conexao));
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    return platform::montar(modelo, dados);
}

}  // namespace financeiro
