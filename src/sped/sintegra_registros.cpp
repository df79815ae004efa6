/*
 * Builds the Sintegra registers that declare IPI, tax substitution, fiscal printers, consumer
 * notes, freight, inventory and products. The methods share one pattern: query the period inside
 * the transaction, turn each row into a line through the formatter, and pass it to gravarLinha
 * with a callback that builds the log block. gravarLinha does the counting through a Contagem,
 * which ties the caller's counters to the method's result. Registers 51 and 53 share kept rows,
 * and register 60 adds coupon items up in memory before it writes. An interruption ends a register
 * early with the result reached so far.
 */
#include "sped/sintegra_registros.h"

#include "core/codigos.h"
#include "core/numeros.h"

#include <QDateTime>

#include <map>

namespace sped {

namespace {

const QString kS = QStringLiteral("S");
const QLatin1Char kCr('\r');

// Every date-time of the period, the last day's times of day included.
const QString kPeriodo = QStringLiteral(">= :INICIO and %1 < :DEPOIS");

// The column name is needed twice, once before the first comparison and once inside the pattern:
// "DATA" gives "DATA >= :INICIO and DATA < :DEPOIS". The query that uses it must then have both
// parameters bound, which vincularPeriodo does.
QString noPeriodo(const char* coluna) {
    const QString c = QString::fromLatin1(coluna);
    return c + QLatin1Char(' ') + kPeriodo.arg(c);
}

// An invalid date, such as one read from an empty column, becomes an empty text and not a made-up
// day.
QString dataTexto(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString brancos(int n) { return QString(n, u' '); }


// "\r" before every piece of a block.
QString bloco(std::initializer_list<std::pair<QString, QString>> pecas) {
    // A piece with an empty value still prints its label, which is how the blank fields of a
    // layout show up in the log.
    QString r;
    for (const auto& [rotulo, valor] : pecas)
        r += kCr + rotulo + valor;
    return r;
}

// The comparison is exact, so the caller has to trim the code first: "060 " would match nothing.
bool ehCst(const QString& cst, std::initializer_list<const char*> lista) {
    for (const char* c : lista)
        if (cst == QLatin1String(c))
            return true;
    return false;
}

}  // namespace

// Two decimals with a comma, so 12.5 becomes "12,50". Going through Moeda leaves the rounding to
// one place.
QString textoValorSintegra(double valor) { return core::Moeda::deDouble(valor).texto(2, u','); }
// Quantities carry three decimals: 1.5 becomes "1,500".
QString textoQuantidadeSintegra(double valor) { return core::Moeda::deDouble(valor).texto(3, u','); }

// Gives either a letter or four digits. The listed codes decide the letter whatever the rate is;
// any other code, an empty one included, falls through to the rate. Register 60 relies on this
// shape: it tells taxed items by a digit in the first place.
QString situacaoTributariaSintegra(const QString& cst, double aliquota) {
    const QString c = cst.trimmed();
    // The listed codes are compared with all three digits, so "060" gives "F" but "160" is not in
    // the list and falls through to the rate.
    if (ehCst(c, {"010", "020", "060", "070", "110", "210"}))
        return QStringLiteral("F");
    if (ehCst(c, {"040", "030"}))
        return QStringLiteral("I");
    if (ehCst(c, {"041", "050", "051", "090"}))
        return QStringLiteral("N");
    // the rate with the mask "00.00", its separator left out
    return core::Moeda::deDouble(aliquota).texto(2).rightJustified(5, u'0').remove(u'.');
}

// Bundles the caller's counters with the result of one register, so that the helpers need a single
// argument. The counters are references and change in the caller at once; `ok` belongs to this
// object and must be returned by the method that made it.
struct RegistrosSintegra::Contagem {
    QString& erro;
    int& aceitos;
    int& recusados;
    bool ok = true;
    bool contarAceitos = true;  // 60D and 60I lines are counted apart
};

RegistrosSintegra::RegistrosSintegra(ContextoRegistro& contexto, const OpcoesSintegra& opcoes)
    : contexto_(contexto), transacao_(contexto.transacao), formatador_(contexto.formatador), opcoes_(opcoes) {}

// Delivers one line and counts it. The answer is worked out from the refusal counter, so true
// means that this call added no refusal. The log text is passed as a function, which leaves its
// cost to the moment it is asked for.
bool RegistrosSintegra::gravarLinha(const QString& resposta, Contagem& c, const std::function<QString()>& texto,
                                    const QString& nota) {
    // Takes the accepted count of lines that are not to be added to the caller's total; it is
    // dropped on return. Refusals still go to the common counter.
    int foraDaConta = 0;
    const int recusadosAntes = c.recusados;
    int& aceitos = c.contarAceitos ? c.aceitos : foraDaConta;
    // Without an invoice number the overload that takes none is used, so an empty number is not
    // passed on as if it were one.
    if (nota.isEmpty())
        entregarLinha(contexto_, resposta, texto, c.erro, aceitos, c.recusados, c.ok);
    else
        entregarLinha(contexto_, resposta, nota, texto, c.erro, aceitos, c.recusados, c.ok);
    return c.recusados == recusadosAntes;
}

// ---------------------------------------------------------------- 51 and 53

// Both registers read the same rows: the first to run keeps them for the other.
const std::vector<LinhaSintegra>& RegistrosSintegra::linhas51e53(int passo) {
    // Passes are numbered 1 and 2, the slots 0 and 1; any other number would reach outside the two
    // passes.
    auto& linhas = linhas51e53_[passo - 1];
    // Already read: the query is not repeated. The reference points into this object, so it must
    // not outlive it.
    if (linhas)
        return *linhas;
    // Filled in before the read, so a pass that finds no rows is kept as an empty list and is not
    // queried again.
    linhas.emplace();
    // the entry documents of the accounting side are taken whatever company they belong to
    // one line per invoice and CFOP, as the layout keys them: an invoice's rates added up
    db::Consulta q(transacao_, QStringLiteral("select cast(DATA as date) as DIA, NOTAFISCAL, CNPJ_CLIENTE, IE_CLIENTE, "
                                            "UF_IE_CLIENTE, SERIE, CFOP, MODELO_NF, NOTA_CANCELADA, "
                                            "sum(VALOR_CONTABIL) as VALOR_CONTABIL, "
                                            "sum(VALOR_IPI_CREDITADO) as VALOR_IPI_CREDITADO, "
                                            "sum(VALOR_IPI_ISENTAS) as VALOR_IPI_ISENTAS, "
                                            "sum(VALOR_IPI_OUTRAS) as VALOR_IPI_OUTRAS, "
                                            "sum(BASE_SUBSTITUICAO) as BASE_SUBSTITUICAO, "
                                            "sum(VALOR_SUBSTITUICAO) as VALOR_SUBSTITUICAO, "
                                            "sum(VALOR_DESPESAS) as VALOR_DESPESAS "
                                            "from %1 where TIPO = '%2' and %3 "
                                            "and MODELO_NF in ('01', '55', '1A') "
                                            "group by DATA, NOTAFISCAL, CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, SERIE, "
                                            "CFOP, MODELO_NF, NOTA_CANCELADA order by DATA, NOTAFISCAL, CFOP")
                                 .arg(passo == 1 ? QStringLiteral("SINTEGRA_SAIDA") : QStringLiteral("c000086"),
                                      passo == 1 ? QStringLiteral("S") : QStringLiteral("E"), noPeriodo("DATA")));
    vincularPeriodo(q, contexto_);
    // Worked out at the first row and shared by the rest, since the columns are the same for the
    // whole query.
    LinhaSintegra::Colunas colunas;
    while (q.proxima()) {
        if (!colunas)
            colunas = LinhaSintegra::colunasDe(q);
        linhas->emplace_back(q, colunas);
    }
    return *linhas;
}

// The two registers differ in who must declare them, in which rows count and in the layout, but
// walk the same two passes: the company's outputs first, then the entry documents. A company
// without the matching flag gets true with nothing written and no query run.
bool RegistrosSintegra::registro51ou53(int registro, QString& erro, int& aceitos, int& recusados) {
    const bool r51 = registro == 51;
    if (!r51)
        contexto_.registro75 = true;  // set even for a company that is no tax substitute
    if ((r51 ? opcoes_.empresa.contribuinte_ipi : opcoes_.empresa.substituto_tributario) != kS)
        return true;
    // Made after the flag tests; its `ok` covers both passes, so a refusal in the first is still
    // in the result after the second.
    Contagem c{erro, aceitos, recusados};
    for (int passo = 1; passo <= 2; ++passo) {
        // The rows come from the kept list, so the loop reads no open query and can be run again
        // by the other register.
        for (const LinhaSintegra& l : linhas51e53(passo)) {
            const auto t = [&l](const char* col) { return l.texto(QString::fromLatin1(col)); };
            const auto v = [&l](const char* col) { return textoValor(l, QString::fromLatin1(col)); };
            const auto s = [&l](const char* col) { return textoNumero(l, QString::fromLatin1(col)); };
            // The query gives DATA as a plain day in DIA, which is also the name it must be read
            // by.
            const QString data = dataTexto(l.data(QStringLiteral("DIA")));
            const QString numero = numeroNotaRegistro(t("NOTAFISCAL"));
            // register 53 declares the invoices with tax substitution
            if (!r51 && l.moeda(QStringLiteral("BASE_SUBSTITUICAO")) == core::Moeda() &&
                l.moeda(QStringLiteral("VALOR_SUBSTITUICAO")) == core::Moeda())
                continue;
            if (r51) {
                // two label widths, one per pass, as the old program logged them
                const auto r = [passo](const char* nome) {
                    // Pads the label with dots to a fixed width: "CNPJ" gets nine dots in the
                    // first pass (13 in all) and ten in the second (14), followed by the colon.
                    return QStringLiteral("    ") + QString::fromUtf8(nome).leftJustified(passo == 1 ? 13 : 14, u'.') +
                           QStringLiteral(": ");
                };
                // The line takes its amounts through `v`, the log block through `s`; the two print
                // numbers in different ways, so they should not be swapped. The run of 20 blanks
                // is a field of the layout and has to keep its place before the situation.
                gravarLinha(formatador_.Registro51({t("CNPJ_CLIENTE"), t("IE_CLIENTE"), data, t("UF_IE_CLIENTE"),
                                                    t("SERIE"), numero, t("CFOP"), v("VALOR_CONTABIL"),
                                                    v("VALOR_IPI_CREDITADO"), v("VALOR_IPI_ISENTAS"),
                                                    v("VALOR_IPI_OUTRAS"), brancos(20), t("NOTA_CANCELADA")}),
                            c, [&] {
                                return kCr + QStringLiteral(" CLIENTE EMITENTE DE IPI") +
                                       bloco({{r(passo == 1 ? "Cod_Pedidos" : "Cod_NF_Entrada"), numero},
                                              {r("CNPJ"), t("CNPJ_CLIENTE")},
                                              {r("IE"), t("IE_CLIENTE")},
                                              {r("Emissao"), data},
                                              {r("UF"), t("UF_IE_CLIENTE")},
                                              {r("Serie"), t("SERIE")},
                                              {r("Nro"), numero},
                                              {r("CFOP"), t("CFOP")},
                                              {r("Valor Total"), s("VALOR_CONTABIL")},
                                              {r("Valor IPI"), s("VALOR_IPI_CREDITADO")},
                                              {r("Isenta IPI"), s("VALOR_IPI_ISENTAS")},
                                              {r("Outras IPI"), s("VALOR_IPI_OUTRAS")},
                                              {r("Brancos"), {}},
                                              {r("Situacao"), t("NOTA_CANCELADA")}});
                            }, numero);
            } else {
                // The company itself issued the first pass's invoices, hence "P"; the second pass
                // holds documents received from third parties, hence "T".
                const QString emitente = passo == 1 ? QStringLiteral("P") : QStringLiteral("T");
                const auto r = [passo](const char* nome) {
                    // Same padding as in register 51 but narrower: 11 characters in the first pass
                    // and 12 in the second, after two blanks instead of four.
                    return QStringLiteral("  ") + QString::fromUtf8(nome).leftJustified(passo == 1 ? 11 : 12, u'.') +
                           QStringLiteral(": ");
                };
                // Here the model and the emitter are declared too, and two blank fields of 1 and
                // 29 characters close the line. The substitution base and amount are the sums made
                // by the grouped query.
                gravarLinha(formatador_.Registro53({t("CNPJ_CLIENTE"), t("IE_CLIENTE"), data, t("UF_IE_CLIENTE"),
                                                    t("MODELO_NF"), t("SERIE"), numero, t("CFOP"), emitente,
                                                    v("BASE_SUBSTITUICAO"), v("VALOR_SUBSTITUICAO"),
                                                    v("VALOR_DESPESAS"), t("NOTA_CANCELADA"), brancos(1), brancos(29)}),
                            c, [&] {
                                return bloco({{passo == 1 ? QStringLiteral("  Cod_Pedidos: ")
                                                          : QStringLiteral("    Cod_NF_Entrada: "),
                                               t("NOTAFISCAL")},
                                              {r("CNPJ"), t("CNPJ_CLIENTE")},
                                              {r("IE"), t("IE_CLIENTE")},
                                              {r("Emissao"), data},
                                              {r("UF"), t("UF_IE_CLIENTE")},
                                              {r("Modelo"), t("MODELO_NF")},
                                              {r("Serie"), t("SERIE")},
                                              {r("Nro"), numero},
                                              {r("CFOP"), t("CFOP")},
                                              {r("Emitente"), emitente},
                                              {r("Base ICMS"), s("BASE_SUBSTITUICAO")},
                                              {r("ICMS Retido"), s("VALOR_SUBSTITUICAO")},
                                              {r("Despesas"), s("VALOR_DESPESAS")},
                                              {r("Situacao"), t("NOTA_CANCELADA")},
                                              {r("Brancos"), {}}});
                            }, numero);
            }
            // Rows dropped by the substitution test above continue the loop before they get here,
            // so an interruption is noticed at the next row that is delivered.
            if (contexto_.interrompido())
                return c.ok;
        }
    }
    return c.ok;
}

bool RegistrosSintegra::sRegistro51(QString& erro, int& aceitos, int& recusados) {
    return registro51ou53(51, erro, aceitos, recusados);
}

// Shares the rows of register 51. The register 75 flag is raised on this path even when the
// company is no tax substitute and no line is written.
bool RegistrosSintegra::sRegistro53(QString& erro, int& aceitos, int& recusados) {
    return registro51ou53(53, erro, aceitos, recusados);
}

// ---------------------------------------------------------------- 55

bool RegistrosSintegra::sRegistro55(QString& erro, int& aceitos, int& recusados) {
    // A company that is no tax substitute has nothing to declare here, and that counts as success.
    if (opcoes_.empresa.substituto_tributario != kS)
        return true;
    // The counters go straight to the caller; this register keeps nothing apart.
    Contagem c{erro, aceitos, recusados};
    // a guide paid on the last day counts whatever its time of day
    db::Consulta q(transacao_, QStringLiteral("select * from sintegra_gnre where %1 order by datahora_gnre, "
                                            "Cod_Sintegra_GNRE")
                                 .arg(noPeriodo("datahora_gnre")));
    vincularPeriodo(q, contexto_);
    while (q.proxima()) {
        const auto t = [&q](const char* col) { return q.texto(QString::fromLatin1(col)); };
        // The date goes out without its time of day, although the time still takes part in the
        // sort and so in the order of the lines.
        const QString data = dataTexto(q.data(QStringLiteral("DATAHORA_GNRE")));
        const QString vencimento = dataTexto(q.data(QStringLiteral("DATA_VENCIMENTO")));
        // No invoice number is given, since a guide is not an invoice; gravarLinha then takes the
        // overload without one. The due date may be empty when the column holds none.
        gravarLinha(formatador_.Registro55({t("CNPJ_SUBST"), t("IE_SUBST"), data, t("UF_SUBST"), t("UF_FAVORECIDA"),
                                            t("BANCO_GNRE"), t("AGENCIA_GNRE"), t("NRO_GNRE"),
                                            textoValor(q, QStringLiteral("VALOR_GNRE")), vencimento,
                                            t("MES_ANO_REFERENCIA"), t("NRO_CONVENIO")}),
                    c, [&] {
                        return bloco({{QStringLiteral("    Cod_Sintegra_GNRE: "), t("COD_SINTEGRA_GNRE")},
                                      {QStringLiteral("    CNPJ: "), t("CNPJ_SUBST")},
                                      {QStringLiteral("    IE: "), t("IE_SUBST")},
                                      {QStringLiteral("    Data_GNRE: "), data},
                                      {QStringLiteral("    UF Substituto: "), t("UF_SUBST")},
                                      {QStringLiteral("    UF Favorecida: "), t("UF_FAVORECIDA")},
                                      {QStringLiteral("    Banco: "), t("BANCO_GNRE")},
                                      {QStringLiteral("    Agencia: "), t("AGENCIA_GNRE")},
                                      {QStringLiteral("    Nro GNRE: "), t("NRO_GNRE")},
                                      {QStringLiteral("    Valor GNRE: "), textoNumero(q, QStringLiteral("VALOR_GNRE"))},
                                      {QStringLiteral("    Vencimento: "), vencimento},
                                      {QStringLiteral("    Mes/Ano: "), t("MES_ANO_REFERENCIA")},
                                      {QStringLiteral("    Nº Convenio: "), t("NRO_CONVENIO")}});
                    });
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

// ---------------------------------------------------------------- 60

namespace {

// The coupon items of the fiscal printers: the ranges are compared as texts,
// as the printers write them.
const char* const kCupom =
    "CUPOM_NUMERO is not null and CUPOM_NUMERO between '000000' and '999999' and QTDE > 0 "
    "and CUPOM_ITEM between '000' and '999' and ECF_CAIXA between '000' and '999'";

}  // namespace

// Writes, for each daily summary of a printer, the 60M line, then its 60A totals, then the 60D and
// 60I lines of that day and printer. The coupon items are read and added up once beforehand, and
// each summary only looks up its share. Items of a day or printer without a summary are therefore
// never written.
bool RegistrosSintegra::sRegistro60(QString& erro, int& aceitos, int& recusados) {
    db::Consulta q(transacao_, QStringLiteral("select * from sintegra_reg60 where %1 order by data_emissao, "
                                            "nro_serie_eqp, cod_sintegra_r60")
                                 .arg(noPeriodo("data_emissao")));
    vincularPeriodo(q, contexto_);
    // The first summary is fetched here, before the coupon items are read: without summaries there
    // is nothing to attach them to, and the heavier read is spared. The loop below must then treat
    // this row before asking for the next.
    if (!q.proxima())
        return true;
    // Both counters start again with each run, so that a second run does not add to the first.
    contador60D_ = contador60I_ = 0;
    Contagem c{erro, aceitos, recusados};
    // Shares the error text and the refusal count with `c`, but its accepted lines stay out of the
    // caller's total. It has its own `ok`, which is why each return joins the two.
    Contagem apartados{erro, aceitos, recusados};
    apartados.contarAceitos = false;

    // The period's coupon items in one read, added up here by day, printer,
    // product, rate and situation (60D) and by coupon item as well (60I),
    // then taken day by day and printer by printer as the summaries come;
    // each day's and printer's in the order of product (and coupon item).
    struct Grupo {
        // One finished sum, ready to be written. The coupon, item and model fields stay empty for
        // 60D, whose sums run across coupons.
        QString serie, produto, cst, modelo, cupom, item;
        double qtde = 0, total = 0, aliquota = 0;
    };
    using Grupos = std::map<std::pair<QDate, QString>, std::vector<Grupo>>;
    // Running amounts only; what they belong to is held in the map's key.
    struct Soma {
        double qtde = 0, total = 0;
    };
    // day, printer, product, coupon, item, model, rate, situation; texts compared as the engine compares them
    const auto antes = [](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
        // The first differing value decides. Two keys without a difference give false both ways,
        // which is how the map knows them as the same bucket. The loop follows the length of `a`,
        // so the keys of one map must have the same number of values; here they have eight.
        for (size_t k = 0; k < a.size(); ++k)
            if (const int c = compararValores(a[k], b[k]))
                return c < 0;
        return false;
    };
    using Somas = std::map<std::vector<QVariant>, Soma, decltype(antes)>;
    // The ordering is a local lambda, so each map is handed it when built. Two maps are kept
    // because the same item is summed at two levels of detail.
    Somas somas60D(antes), somas60I(antes);
    // When neither register was asked for, the coupon table is not touched and both maps stay
    // empty.
    if (opcoes_.registro60D || opcoes_.registro60I) {
        db::Consulta g(transacao_, QStringLiteral(
            "select QTDE, TOTAL, CODPRODUTO, ALIQUOTA, CST, ECF_SERIE, cast(DATA as date) as DIA, CUPOM_NUMERO, "
            "CUPOM_ITEM, CUPOM_MODELO from c000032 where %1 and ECF_SERIE is not null and %2")
                                     .arg(noPeriodo("DATA"), QString::fromLatin1(kCupom)));
        vincularPeriodo(g, contexto_);
        // An empty text to compare coupon numbers with, by the same rule that orders the keys.
        const QVariant vazio{QString()};
        while (g.proxima()) {
            // A NULL amount adds nothing, but the bucket has been created by then, so a group of
            // NULL totals still exists with a total of zero.
            const auto somar = [&g](Soma& s) {
                if (!g.ehNulo(QStringLiteral("QTDE")))
                    s.qtde += g.real(QStringLiteral("QTDE"));
                if (!g.ehNulo(QStringLiteral("TOTAL")))
                    s.total += g.real(QStringLiteral("TOTAL"));
            };
            const QVariant dia = g.valor(QStringLiteral("DIA")), serie = g.valor(QStringLiteral("ECF_SERIE")),
                           produto = g.valor(QStringLiteral("CODPRODUTO")),
                           aliquota = g.valor(QStringLiteral("ALIQUOTA")), cst = g.valor(QStringLiteral("CST"));
            // Coupon, item and model are left empty in the key, so coupons of one day fall
            // together. Two coupons with 2 and 3 units of one product, at the same printer, rate
            // and situation, give a single 60D sum of 5 and two 60I sums of 2 and 3.
            if (opcoes_.registro60D)
                somar(somas60D[{dia, serie, produto, {}, {}, {}, aliquota, cst}]);
            const QVariant cupom = g.valor(QStringLiteral("CUPOM_NUMERO"));
            // A coupon item without a coupon number cannot be declared on its own, so it is kept
            // out of 60I while 60D has already counted it.
            if (opcoes_.registro60I && compararValores(cupom, vazio) != 0)
                somar(somas60I[{dia, serie, produto, cupom, g.valor(QStringLiteral("CUPOM_ITEM")),
                                g.valor(QStringLiteral("CUPOM_MODELO")), aliquota, cst}]);
        }
    }
    // Regroups the sums by day and printer, which is what each summary looks up. The map is walked
    // in key order and the rows are appended, so each list keeps the order of product, coupon and
    // item.
    const auto grupos = [](const Somas& somas) {
        Grupos r;
        for (const auto& [chave, soma] : somas) {
            // The positions follow the key built above: 0 day, 1 printer, 2 product, 3 coupon, 4
            // item, 5 model, 6 rate, 7 situation. Changing the order of the key means changing
            // these indexes too, since nothing checks them.
            Grupo x{chave[1].toString(), chave[2].toString(), chave[7].toString(), chave[5].toString(),
                    chave[3].toString(), chave[4].toString(), soma.qtde, soma.total, chave[6].toDouble()};
            // The printer's series is copied into the key before push_back moves the rest of the
            // group into the list.
            r[{chave[0].toDate(), x.serie}].push_back(std::move(x));
        }
        return r;
    };
    const Grupos grupos60D = grupos(somas60D);
    const Grupos grupos60I = grupos(somas60I);

    // The test comes last because the first summary was already fetched above; a plain while on
    // proxima() would lose it.
    do {
        const auto t = [&q](const QString& col) { return q.texto(col); };
        const auto tl = [&t](const char* col) { return t(QString::fromLatin1(col)); };
        // Kept as a date besides its text, since the lookup of the coupon sums goes by date.
        const QDate data = q.data(QStringLiteral("DATA_EMISSAO"));
        const QString dataTxt = dataTexto(data);
        const QString serie = tl("NRO_SERIE_EQP");
        const QString codigo = tl("COD_SINTEGRA_R60");

        // The summary line goes through `c` and so counts as accepted for the caller, unlike the
        // item lines below. No invoice number is passed, as the line stands for a whole day.
        gravarLinha(formatador_.Registro60M({dataTxt, serie, tl("NRO_ORDEM_EQP"), tl("MODELO_DOC"),
                                             tl("NRO_CONTADOR_INICIO"), tl("NRO_CONTADOR_FIM"), tl("NRO_CONTADOR_Z"),
                                             tl("CONTADOR_REINICIO"),
                                             textoValor(q, QStringLiteral("VALOR_VENDA_BRUTA")),
                                             textoValor(q, QStringLiteral("VALOR_TOTAL_GERAL")),
                                             tl("BRANCOS")}),
                    c, [&] {
                        return bloco({{QStringLiteral("    Cod_Sintegra_R60M: "), codigo},
                                      {QStringLiteral("    Emissao...........: "), dataTxt},
                                      {QStringLiteral("    Nº Serie..........: "), serie},
                                      {QStringLiteral("    Nº Ordem..........: "), tl("NRO_ORDEM_EQP")},
                                      {QStringLiteral("    Modelo............: "), tl("MODELO_DOC")},
                                      {QStringLiteral("    Nº Contador Inicio: "), tl("NRO_CONTADOR_INICIO")},
                                      {QStringLiteral("    Nº Contador Fim...: "), tl("NRO_CONTADOR_FIM")},
                                      {QStringLiteral("    Nº Contador Z.....: "), tl("NRO_CONTADOR_Z")},
                                      {QStringLiteral("    Contador Reinicio.: "), tl("CONTADOR_REINICIO")},
                                      {QStringLiteral("    Venda Bruta.......: "),
                                       textoNumero(q, QStringLiteral("VALOR_VENDA_BRUTA"))},
                                      {QStringLiteral("    Total Geral.......: "),
                                       textoNumero(q, QStringLiteral("TOTAL_FINAL_DIA"))},
                                      {QStringLiteral("    Brancos...........: "), tl("BRANCOS")}});
                    });

        // Writes one total of the current summary. It takes column names, not values, because the
        // totals and their blank fields lie in differently named columns of the same row. The rate
        // shown in the log is separate: the line carries "1800", the log the rate itself.
        const auto linha60A = [&](const QString& situacao, const QString& colunaTotal, const QString& colunaBrancos,
                                  const QString& aliquotaMostrada) {
            gravarLinha(formatador_.Registro60A({dataTxt, serie, situacao, textoValor(q, colunaTotal),
                                                 t(colunaBrancos)}),
                        c, [&] {
                            return bloco({{QStringLiteral("    Cod_Sintegra_R60: "), codigo},
                                          {QStringLiteral("    Emissao.........: "), dataTxt},
                                          {QStringLiteral("    Nº PDV..........: "), serie},
                                          {QStringLiteral("    Aliquota........: "), aliquotaMostrada},
                                          {QStringLiteral("    Total Parcial...: "), textoNumero(q, colunaTotal)},
                                          {QStringLiteral("    Brancos.........: "), t(colunaBrancos)}});
                        });
        };
        // Column and situation code of the totals that have no rate. The order of the pairs is the
        // order of the lines.
        static const std::pair<const char*, const char*> kFixos[] = {
            {"CANCELAMENTO", "CANC"}, {"DESCONTO", "DESC"}, {"ISSQN", "ISS"},
            {"SUBSTITUICAO_TRIBUTARIA", "F"}, {"ISENTO", "I"}, {"NAO_INCIDENCIA", "N"}};
        // A total of zero or less writes no line, so a day without cancellations has no "CANC"
        // line.
        for (const auto& [coluna, situacao] : kFixos)
            if (q.real(QString::fromLatin1(coluna)) > 0)
                linha60A(QString::fromLatin1(situacao), QString::fromLatin1(coluna), QStringLiteral("BRANCOS"),
                         QString::fromLatin1(situacao));
        // The taxed totals sit in five numbered sets of columns: n = 1 reads ALIQUOTA01, BASE01
        // and BRANCOS_60A01.
        for (int n = 1; n <= 5; ++n) {
            const QString aliquota = QStringLiteral("ALIQUOTA0%1").arg(n), total = QStringLiteral("BASE0%1").arg(n);
            const double a = q.real(aliquota);
            // Both the rate and its base must be above zero. The rate becomes four digits: 18
            // gives "1800" and 7 gives "0700". The product is rounded, not cut, because a rate
            // such as 8.8 has no exact binary form and could otherwise end one hundredth off.
            if (a > 0 && q.real(total) > 0)
                linha60A(QString::number(qRound(a * 100)).rightJustified(4, u'0'), total,
                         QStringLiteral("BRANCOS_60A0%1").arg(n), textoNumero(q, aliquota));
        }

        // Two rounds over the same summary, so its 60D lines come out together before its 60I
        // lines.
        for (int sub = 0; sub < 2; ++sub) {
            const bool r60D = sub == 0;
            if (!(r60D ? opcoes_.registro60D : opcoes_.registro60I))
                continue;
            const Grupos& grupos = r60D ? grupos60D : grupos60I;
            // The printer is matched as exact text together with the day, so the series in the
            // summary must be written as it is in the coupon items. No match means no item lines
            // for this summary and is no error.
            const auto achado = grupos.find({data, serie});
            if (achado == grupos.end())
                continue;
            for (const Grupo& d : achado->second) {
                // Counts the groups taken up, before the value test and whatever becomes of the
                // line, and apart from the accepted total.
                ++(r60D ? contador60D_ : contador60I_);
                const double valor = d.total;
                // A 60D group needs a total above zero; 60I has no such test. The request to stop
                // is looked at here because `continue` jumps over the test at the end of the loop.
                if (r60D && valor <= 0) {
                    if (contexto_.interrompido())
                        return c.ok && apartados.ok;
                    continue;
                }
                const double aliquota = d.aliquota;
                const QString& serieItem = d.serie;
                const QString& produto = d.produto;
                const QString quantidade = textoQuantidadeSintegra(d.qtde);
                const QString valorTxt = textoValorSintegra(valor);
                // Four digits for a taxed item, a letter otherwise. The rate used is the one the
                // coupon items were grouped by, so a group has a single situation.
                const QString situacao = situacaoTributariaSintegra(d.cst, aliquota);
                // ST ("F"), exempt ("I") and not taxed ("N") carry no base and no ICMS
                const bool tributado = !situacao.isEmpty() && situacao.at(0).isDigit();
                const QString baseTxt = tributado ? valorTxt : textoValorSintegra(0);
                // The ICMS is worked out from the summed value, not added up from the items: a
                // total of 50,00 at 18 gives 18 / 100 * 50 = 9,00. A taxed code with rate zero
                // gives 0,00 but keeps its base.
                const QString icms = textoValorSintegra(tributado && aliquota > 0 ? aliquota / 100 * valor : 0);
                const QString aliquotaTxt = textoValorSintegra(aliquota);
                // The group was found by the summary's day, so the summary's text serves as the
                // item's date.
                const QString& dataItem = dataTxt;
                if (r60D) {
                    // Goes through `apartados`, so acceptance does not raise the caller's count
                    // while a refusal does. The quantity carries three decimals and the money
                    // fields two.
                    gravarLinha(formatador_.Registro60D({dataItem, serieItem, produto, quantidade, valorTxt, baseTxt,
                                                         situacao, icms, brancos(19)}),
                                apartados, [&] {
                                    return bloco({{QStringLiteral("Emissao..........: "), dataItem},
                                                  {QStringLiteral("Nº Serie.........: "), serieItem},
                                                  {QStringLiteral("Cód Produto......: "), produto},
                                                  {QStringLiteral("Quantidade.......: "), quantidade},
                                                  {QStringLiteral("Valor do Produto.: "), valorTxt},
                                                  {QStringLiteral("Base de Cálc ICMS: "), baseTxt},
                                                  {QStringLiteral("Alíquota ICMS....: "), aliquotaTxt},
                                                  {QStringLiteral("Valor ICMS.......: "), icms},
                                                  {QStringLiteral("Brancos..........: "), {}}});
                                });
                } else {
                    // As 60D, with model, coupon and item number added after the series, since
                    // here a line stands for one coupon item.
                    gravarLinha(formatador_.Registro60I({dataItem, serieItem, d.modelo, d.cupom, d.item, produto,
                                                         quantidade, valorTxt, baseTxt, situacao, icms, brancos(19)}),
                                apartados, [&] {
                                    // the item has no code of its own: its day's summary names it
                                    return bloco({{QStringLiteral("    Cod_Sintegra_R60I: "), codigo},
                                                  {QStringLiteral("    Emissao: "), dataItem},
                                                  {QStringLiteral("    Nº Serie: "), serieItem},
                                                  {QStringLiteral("    Modelo NF: "), d.modelo},
                                                  {QStringLiteral("    Cupom : "), d.cupom},
                                                  {QStringLiteral("    N.Item: "), d.item},
                                                  {QStringLiteral(" Cód Produto: "), produto},
                                                  {QStringLiteral("  Quantidade: "), quantidade},
                                                  {QStringLiteral("    Valor do Produto: "), valorTxt},
                                                  {QStringLiteral("    Base de Cálc ICMS: "), baseTxt},
                                                  {QStringLiteral("    Alíquota ICMS: "), aliquotaTxt},
                                                  {QStringLiteral("    Valor ICMS: "), icms},
                                                  {QStringLiteral("    Brancos: "), {}}});
                                });
                }
                // Ends the whole register from inside the nested loops; both results are joined,
                // as refusals may lie in either.
                if (contexto_.interrompido())
                    return c.ok && apartados.ok;
            }
        }
        // Covers a summary without item lines, for which the inner tests are never reached.
        if (contexto_.interrompido())
            return c.ok && apartados.ok;
    } while (q.proxima());
    return c.ok && apartados.ok;
}

// The monthly summary by product. The rows are added up in memory and the lines come out in the
// order of the map's key. Unlike 60D and 60I these lines count towards the accepted total.
bool RegistrosSintegra::sRegistro60R(QString& erro, int& aceitos, int& recusados) {
    Contagem c{erro, aceitos, recusados};
    // all days and printers of a month in one line per product, rate and
    // situation, added up here in the order of product, year, month, rate
    // and situation (texts compared as the engine compares them)
    struct Soma {
        // The base is summed apart from the total because it may be missing in the items; what
        // happens then is settled when the line is written.
        double qtde = 0, total = 0, base = 0;
    };
    const auto antes = [](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
        // Compares key by key as in register 60. The keys here have five values, and equal keys
        // must give false both ways for the sums to fall together.
        for (size_t k = 0; k < a.size(); ++k)
            if (const int c = compararValores(a[k], b[k]))
                return c < 0;
        return false;
    };
    std::map<std::vector<QVariant>, Soma, decltype(antes)> somas(antes);
    {
        // Besides the common coupon conditions, the printer's series must be filled in and not be
        // "000000". Year and month are taken out in SQL so that the days of a month share one key.
        db::Consulta q(transacao_, QStringLiteral(
            "select QTDE, TOTAL, BASE_CALCULO, CODPRODUTO, ALIQUOTA, CST, extract(month from DATA) as MES, "
            "extract(year from DATA) as ANO from c000032 where %1 and %2 "
            "and ECF_SERIE is not null and ECF_SERIE <> '' and ECF_SERIE <> '000000'")
                                     .arg(noPeriodo("DATA"), QString::fromLatin1(kCupom)));
        vincularPeriodo(q, contexto_);
        while (q.proxima()) {
            // Finds the bucket or creates it with zeros. Positions in the key: 0 product, 1 year,
            // 2 month, 3 rate, 4 situation; the loop below reads them by these indexes.
            Soma& s = somas[{q.valor(QStringLiteral("CODPRODUTO")), q.valor(QStringLiteral("ANO")),
                             q.valor(QStringLiteral("MES")), q.valor(QStringLiteral("ALIQUOTA")),
                             q.valor(QStringLiteral("CST"))}];
            s.qtde += q.real(QStringLiteral("QTDE"));  // never NULL: only quantities above zero
            if (!q.ehNulo(QStringLiteral("TOTAL")))
                s.total += q.real(QStringLiteral("TOTAL"));
            if (!q.ehNulo(QStringLiteral("BASE_CALCULO")))
                s.base += q.real(QStringLiteral("BASE_CALCULO"));
        }
    }
    for (const auto& [chave, soma] : somas) {
        // The month gets two digits and goes before the year, though the key has them the other
        // way round for sorting: March 2024 becomes "032024".
        const QString mesAno = QString::number(chave[2].toLongLong()).rightJustified(2, u'0') +
                               QString::number(chave[1].toLongLong());
        const double total = soma.total;
        const double somaBase = soma.base;
        const double aliquota = chave[3].toDouble();
        const QString cst = chave[4].toString().trimmed();
        QString situacao = situacaoTributariaSintegra(cst, aliquota);
        // Code "000" with no rate would come out as "0000"; it is declared as exempt instead. The
        // limit is 0.01 because a smaller rate has no digits left in the two decimals of the
        // field. Other codes keep what the function gave them.
        if (cst == QStringLiteral("000") && aliquota < 0.01)
            situacao = QStringLiteral("I");
        const QString produto = chave[0].toString();
        const QString quantidade = textoQuantidadeSintegra(soma.qtde);
        const QString valor = textoValorSintegra(total);
        // When the items bring no base, because it is NULL or adds up to zero, the total stands in
        // for it: total 80,00 and base 0 declare 80,00. Any other sum is declared as it is.
        const QString base = textoValorSintegra(somaBase == 0 ? total : somaBase);
        gravarLinha(formatador_.Registro60R({mesAno, produto, quantidade, valor, base, situacao, brancos(19)}), c, [&] {
            return kCr + QStringLiteral(" Cod_Sintegra_R60R: ") + QStringLiteral(" Emissao..........: ") + mesAno +
                   bloco({{QStringLiteral(" Cód Produto......: "), produto},
                          {QStringLiteral(" Quantidade.......: "), quantidade},
                          {QStringLiteral(" Valor do Produto.: "), valor},
                          {QStringLiteral(" Base de Cálc ICMS: "), base},
                          {QStringLiteral(" Alíquota ICMS....: "), textoValorSintegra(aliquota)},
                          {QStringLiteral(" Brancos..........: "), {}}});
        });
        // The sums are complete by now, so stopping here only leaves out the remaining lines.
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

// ---------------------------------------------------------------- 61

namespace {
// Shared by registers 61 and 61R, so that the daily lines and the product lines speak of the same
// models. It is written into the SQL as it stands, brackets included.
const char* const kModelos61 = "('14', '15', '16', '13', '02')";
}

// Adds the notes of one day and model into a single line with the first and last number. It works
// by control break on sorted rows: the sort by day and model is what keeps a group together, and
// the number next in the sort makes the first and last rows the ends of the range.
bool RegistrosSintegra::sRegistro61(QString& erro, int& aceitos, int& recusados) {
    Contagem c{erro, aceitos, recusados};
    // one line per day and model: the rows of a day come together whatever their times
    db::Consulta q(transacao_, QStringLiteral(
        "select cast(DATA as date) as DIA, MODELO_NF, SERIE, SUBSERIE, NOTAFISCAL, VALOR_CONTABIL, BASE_ICMS, "
        "VALOR_ICMS_CREDITADO, VALOR_ICMS_ISENTAS, BASE_SUBSTITUICAO, ALIQUOTA_ICMS from SINTEGRA_SAIDA "
        "where TIPO = 'S' and %1 and MODELO_NF in %2 order by 1, MODELO_NF, NOTAFISCAL, SERIE, SUBSERIE")
                                 .arg(noPeriodo("DATA"), QString::fromLatin1(kModelos61)));
    vincularPeriodo(q, contexto_);
    // Tells whether an unread row is waiting. The inner loop reads one row too many to see that a
    // group has ended, and that row opens the next group.
    bool temLinha = q.proxima();
    while (temLinha) {
        const QDate dia = q.data(QStringLiteral("DIA"));
        const QString modelo = q.texto(QStringLiteral("MODELO_NF"));
        // Taken from the group's first row, which has the lowest number as the query sorts them.
        // The comparison is that of the column in the database, before the number is put into its
        // register form.
        const QString primeiro = numeroNotaRegistro(q.texto(QStringLiteral("NOTAFISCAL")));
        QString ultimo, serie, subserie;
        double aliquota = 0;
        core::Moeda valor, base, icms, isenta, outras;
        do {
            // The number, series, subseries and rate are overwritten by each row, so the line
            // carries those of the last one. Only the amounts below are added up.
            ultimo = q.texto(QStringLiteral("NOTAFISCAL"));
            serie = q.texto(QStringLiteral("SERIE"));
            subserie = q.texto(QStringLiteral("SUBSERIE"));
            aliquota = q.real(QStringLiteral("ALIQUOTA_ICMS"));
            // Summed as Moeda and not as double, so that many small amounts do not build up a
            // rounding error.
            valor += q.moeda(QStringLiteral("VALOR_CONTABIL"));
            base += q.moeda(QStringLiteral("BASE_ICMS"));
            icms += q.moeda(QStringLiteral("VALOR_ICMS_CREDITADO"));
            isenta += q.moeda(QStringLiteral("VALOR_ICMS_ISENTAS"));
            outras += q.moeda(QStringLiteral("BASE_SUBSTITUICAO"));
            // Advances before the comparison: the condition looks at the new row, and temLinha is
            // tested first so that no column is read after the end.
            temLinha = q.proxima();
        } while (temLinha && q.data(QStringLiteral("DIA")) == dia && q.texto(QStringLiteral("MODELO_NF")) == modelo);
        // Put into register form once, after the loop, since only the last number of the group is
        // declared.
        ultimo = numeroNotaRegistro(ultimo);
        const QString data = dataTexto(dia);
        const auto m = [](core::Moeda v) { return v.texto(2, u','); };
        // The first two fields, which in other registers hold the document and state registration,
        // are 14 blanks each: the line covers many notes and names no client.
        gravarLinha(formatador_.Registro61({brancos(14), brancos(14), data, modelo, serie, subserie, primeiro, ultimo,
                                            m(valor), m(base), m(icms), m(isenta), m(outras),
                                            textoValorSintegra(aliquota), brancos(1)}),
                    c, [&] {
                        const auto s = [](core::Moeda v) { return core::FloatToStr(v.toDouble()); };
                        return blocoErroRegistro(QStringLiteral("-REGISTRO 61 - Saida"),
                                                 {QStringLiteral("    Emissao....: ") + data,
                                                  QStringLiteral("    Modelo.....: ") + modelo,
                                                  QStringLiteral("    Serie......: ") + serie,
                                                  QStringLiteral("    Sub-Serie..: ") + subserie,
                                                  QStringLiteral("    NF Inicial.: ") + primeiro,
                                                  QStringLiteral("    NF Final...: ") + ultimo,
                                                  QStringLiteral("    Valor_Total: ") + s(valor),
                                                  QStringLiteral("    Base ICMS..: ") + s(base),
                                                  QStringLiteral("    Valor ICMS.: ") + s(icms),
                                                  QStringLiteral("    Isenta.....: ") + s(isenta),
                                                  QStringLiteral("    Outras.....: ") + s(outras),
                                                  QStringLiteral("    Aliquota...: ") +
                                                      core::FloatToStr(aliquota * 100)});
                    });
        // Only asked when more groups follow; after the last one the register is finished anyway.
        if (temLinha && contexto_.interrompido())
            break;
    }
    return c.ok;
}

// Sums quantity and total per product, rate, situation, model and issue text. The query has no
// period condition and takes the work table as it finds it, so the table must have been built for
// the period before this runs.
bool RegistrosSintegra::sRegistro61R(QString& erro, int& aceitos, int& recusados) {
    Contagem c{erro, aceitos, recusados};
    db::Consulta q(transacao_, QStringLiteral(
        "select sum(QUANTIDADE) as QUANTIDADE, sum(TOTAL) as TOTAL, CD_PRODUTO, ALIQUOTA_ICMS, S_TRIB, MODELO_NF, "
        "DATA_EMISSAO from SINTEGRA_SAIDA_ITEM where MODELO_NF in %1 and QUANTIDADE > 0 "
        "group by CD_PRODUTO, ALIQUOTA_ICMS, S_TRIB, MODELO_NF, DATA_EMISSAO "
        "order by CD_PRODUTO, MODELO_NF, DATA_EMISSAO, ALIQUOTA_ICMS, S_TRIB")
                                 .arg(QString::fromLatin1(kModelos61)));
    while (q.proxima()) {
        const double aliquota = q.real(QStringLiteral("ALIQUOTA_ICMS"));
        // The issue column is already the text to declare and goes into the line unchanged; it is
        // part of the grouping, so each different text gives its own lines.
        const QString mesAno = q.texto(QStringLiteral("DATA_EMISSAO"));
        const QString produto = q.texto(QStringLiteral("CD_PRODUTO"));
        const QString quantidade = textoQuantidade(q, QStringLiteral("QUANTIDADE"));
        const QString valor = textoValor(q, QStringLiteral("TOTAL"));
        // The base is always written as "0,00". The situation follows the same rule as in register
        // 60, so a taxed item at 18 gives "1800".
        gravarLinha(formatador_.Registro61R({mesAno, produto, quantidade, valor, QStringLiteral("0,00"),
                                             situacaoTributariaSintegra(q.texto(QStringLiteral("S_TRIB")), aliquota),
                                             brancos(19)}),
                    c, [&] {
                        return bloco({{QStringLiteral("    Cod_Sintegra_R61R: "), QStringLiteral("?")},
                                      {QStringLiteral("    Emissao: "), mesAno},
                                      {QStringLiteral(" Cód Produto: "), produto},
                                      {QStringLiteral("  Quantidade: "), quantidade},
                                      {QStringLiteral("    Valor do Produto: "), valor},
                                      {QStringLiteral("    Base de Cálc ICMS: "), QStringLiteral("0,00")},
                                      {QStringLiteral("    Alíquota ICMS: "), textoValorSintegra(aliquota)},
                                      {QStringLiteral("    Brancos: "), {}}});
                    });
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

// ---------------------------------------------------------------- 70 and 71

namespace {

// The three fields a freight line needs from its partner. It starts out empty, which is also the
// answer for an unknown code.
struct Parte {
    QString cnpj, ie, uf;
};

// One supplier or client by its code; none gives empty texts.
Parte lerParte(db::Consulta& q, const QString& codigo) {
    // The query is prepared by the caller with the columns named DOC, IE and UF, so suppliers and
    // clients can share this function though their tables name them differently. It is closed
    // after reading the one row, because the caller runs it again with the next code.
    q.param(QStringLiteral("C"), codigo);
    Parte p;
    if (q.proxima())
        p = {q.texto(QStringLiteral("DOC")), q.texto(QStringLiteral("IE")), q.texto(QStringLiteral("UF"))};
    q.fechar();
    return p;
}

}  // namespace

// Two passes over freight documents: first those received, with the supplier as partner, then the
// ones the company issued, with its own data. An interruption in the first pass leaves the second
// out.
bool RegistrosSintegra::sRegistro70(QString& erro, int& aceitos, int& recusados) {
    Contagem c{erro, aceitos, recusados};
    // One list for both passes. Register 71 has a shorter list of its own.
    const QString modelos = QStringLiteral("('07', '08', '09', '10', '11', '26', '27')");
    const auto r = [](const char* nome) { return QStringLiteral("    ") + QString::fromUtf8(nome) + QStringLiteral(": "); };
    {
        // Made once outside the loop and run again for each document with another code.
        db::Consulta fornecedor(transacao_, QStringLiteral("select CNPJ as DOC, IE, UF from c000009 where CODIGO = :C"));
        db::Consulta q(transacao_, QStringLiteral("select * from c000087 where %1 and MODELO in %2 "
                                                "order by DATA_LANCAMENTO, NUMERO, CODIGO")
                                     .arg(noPeriodo("DATA_LANCAMENTO"), modelos));
        vincularPeriodo(q, contexto_);
        while (q.proxima()) {
            const auto t = [&q](const char* col) { return q.texto(QString::fromLatin1(col)); };
            const auto v = [&q](const char* col) { return textoValor(q, QString::fromLatin1(col)); };
            const auto s = [&q](const char* col) { return textoNumero(q, QString::fromLatin1(col)); };
            const Parte p = lerParte(fornecedor, t("CODFORNECEDOR"));
            const QString data = dataTexto(q.data(QStringLiteral("DATA_LANCAMENTO")));
            // Only the first character of TRANSP_FRETE is declared, while the log shows the whole
            // text. The subseries is left empty and the situation is fixed as "N". The state
            // registration goes through ieSintegra for the line and is logged as stored.
            gravarLinha(formatador_.Registro70({p.cnpj, ieSintegra(p.ie), data, p.uf, t("MODELO"), t("SERIE"), {},
                                                numeroNotaRegistro(t("NUMERO")), t("CFOP"), v("TOTAL_NOTA"),
                                                v("BASE_ICMS"), v("VALOR_ICMS"), v("ICMS_ISENTO"), v("ICMS_OUTRAS"),
                                                t("TRANSP_FRETE").left(1), QStringLiteral("N")}),
                        c, [&] {
                            return bloco({{r("Cod_Nf_Entrada"), t("CODIGO")}, {r("CNPJ"), p.cnpj}, {r("IE"), p.ie},
                                          {r("Emissao"), data}, {r("UF"), p.uf}, {r("Modelo"), t("MODELO")},
                                          {r("Serie"), t("SERIE")}, {r("Sub-Serie"), {}}, {r("Nº"), t("NUMERO")},
                                          {r("CFOP"), t("CFOP")}, {r("Total"), s("TOTAL_NOTA")},
                                          {r("Base ICMS"), s("BASE_ICMS")}, {r("Valor ICMS"), s("VALOR_ICMS")},
                                          {r("Isenta"), s("ICMS_ISENTO")}, {r("Outras"), s("ICMS_OUTRAS")},
                                          {r("CIF/FOB"), t("TRANSP_FRETE")}, {r("Situacao"), QStringLiteral("N")}});
                        });
            if (contexto_.interrompido())
                return c.ok;
        }
    }
    // From here on the partner fields are the company's own, taken from the options, so no lookup
    // is needed.
    const EmpresaSintegra& e = opcoes_.empresa;
    db::Consulta q(transacao_, QStringLiteral("select * from c000068 where %1 and MODELO in %2 order by DATA, NUMERO, CODIGO")
                                 .arg(noPeriodo("DATA"), modelos));
    vincularPeriodo(q, contexto_);
    while (q.proxima()) {
        const auto t = [&q](const char* col) { return q.texto(QString::fromLatin1(col)); };
        const auto s = [&q](const char* col) { return textoNumero(q, QString::fromLatin1(col)); };
        // "PAGO" gives "1"; any other text, an empty one included, gives "2". The comparison is
        // exact, blanks and case included.
        const QString frete = t("TIPO") == QStringLiteral("PAGO") ? QStringLiteral("1") : QStringLiteral("2");
        const QString data = dataTexto(q.data(QStringLiteral("DATA")));
        // The exempt and other amounts are handed over empty, not as "0,00", as this pass reads no
        // columns for them.
        gravarLinha(formatador_.Registro70({e.cnpj, e.ie, data, e.uf, t("MODELO"), t("SERIE"), {},
                                            numeroNotaRegistro(t("NUMERO")), t("CFOP"),
                                            textoValor(q, QStringLiteral("FRETE_TOTAL")),
                                            textoValor(q, QStringLiteral("FRETE_BASE")),
                                            textoValor(q, QStringLiteral("FRETE_ICMS")), {}, {}, frete,
                                            QStringLiteral("N")}),
                    c, [&] {
                        return bloco({{r("Cod_Nf_Entrada"), t("CODIGO")}, {r("CNPJ"), e.cnpj}, {r("IE"), e.ie},
                                      {r("Emissao"), data}, {r("UF"), e.uf}, {r("Modelo"), t("MODELO")},
                                      {r("Serie"), t("SERIE")}, {r("Sub-Serie"), {}}, {r("Nº"), t("NUMERO")},
                                      {r("CFOP"), t("CFOP")}, {r("Total"), s("FRETE_TOTAL")},
                                      {r("Base ICMS"), s("FRETE_BASE")}, {r("Valor ICMS"), s("FRETE_ICMS")},
                                      {r("Isenta"), {}}, {r("Outras"), {}}, {r("CIF/FOB"), frete},
                                      {r("Situacao"), QStringLiteral("N")}});
                    });
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

// Declares the cargo invoices of the freight documents the company issued. A document can carry
// two of them in the same row, so a row gives no, one or two lines.
bool RegistrosSintegra::sRegistro71(QString& erro, int& aceitos, int& recusados) {
    Contagem c{erro, aceitos, recusados};
    const EmpresaSintegra& e = opcoes_.empresa;
    const auto r = [](const char* nome) { return QStringLiteral("    ") + QString::fromUtf8(nome) + QStringLiteral(": "); };
    // The client table has the document in CPF and the registration in RG; they are renamed so
    // that lerParte can read them like a supplier's.
    db::Consulta cliente(transacao_, QStringLiteral("select CPF as DOC, RG as IE, UF from c000007 where CODIGO = :C"));
    db::Consulta q(transacao_, QStringLiteral("select * from c000068 where %1 and MODELO in ('08', '09', '10', '11') "
                                            "order by DATA, NUMERO, CODIGO")
                                 .arg(noPeriodo("DATA")));
    vincularPeriodo(q, contexto_);
    while (q.proxima()) {
        const auto t = [&q](const QString& col) { return q.texto(col); };
        // The second invoice sits in columns with the same names plus "2": the first round reads
        // CARGA_NF, the second CARGA_NF2. The document's own columns carry no suffix.
        for (const QString& sufixo : {QString(), QStringLiteral("2")}) {
            // A slot counts as used when its value is above zero. With 100 in the first and 0 in
            // the second, one line is written.
            if (q.real(QStringLiteral("VALOR_CONHECIMENTO") + sufixo) <= 0)
                continue;
            // The partner is the recipient of the cargo; an unknown code leaves the three fields
            // empty and the line is still delivered.
            const Parte p = lerParte(cliente, t(QStringLiteral("CODDESTINATARIO")));
            const QString data = dataTexto(q.data(QStringLiteral("DATA")));
            const QString dataNota = dataTexto(q.data(QStringLiteral("DATA_NF") + sufixo));
            const QString modeloNota = t(QStringLiteral("MODELO_NF") + sufixo);
            const QString serieNota = t(QStringLiteral("SERIE_NF") + sufixo);
            const QString nota = t(QStringLiteral("CARGA_NF") + sufixo);
            const QString valor = QStringLiteral("VALOR_CONHECIMENTO") + sufixo;
            // The company's data come first as the issuer, then the recipient's, then the cargo
            // invoice. Both groups hold a CNPJ, a registration and a state, so their order must be
            // kept with care.
            gravarLinha(formatador_.Registro71({e.cnpj, e.ie, data, e.uf, t(QStringLiteral("MODELO")),
                                                t(QStringLiteral("SERIE")), {},
                                                numeroNotaRegistro(t(QStringLiteral("NUMERO"))), p.uf, p.cnpj, ieSintegra(p.ie),
                                                dataNota, modeloNota, serieNota, nota,
                                                textoValor(q, valor), {}}),
                        c, [&] {
                            return bloco({{r("CNPJ"), e.cnpj}, {r("IE"), e.ie}, {r("Emissao"), data}, {r("UF"), e.uf},
                                          {r("Modelo"), t(QStringLiteral("MODELO"))},
                                          {r("Serie"), t(QStringLiteral("SERIE"))}, {r("Sub-Serie"), {}},
                                          {r("Nº"), t(QStringLiteral("NUMERO"))}, {r("UF Dest."), p.uf},
                                          {r("CNPJ"), p.cnpj}, {r("IE"), p.ie}, {r("Data NF"), dataNota},
                                          {r("Modelo NF"), modeloNota}, {r("Serie NF"), serieNota},
                                          {r("Nota Fiscal"), nota}, {r("Valor NF"), textoNumero(q, valor)}});
                        });
        }
        // Asked after both slots, so a document is never left with only its first invoice written
        // by a stop.
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

// ---------------------------------------------------------------- 74 and 75

namespace {

// January declares the inventory taken the day before the period; any other
// month the one dated with the period's last day.
QString condicaoInventario(const QDate& inicio) {
    // January looks the inventory up by DATA_POSTERIOR, other months by DATA. Both forms use the
    // same parameter name, so the callers bind it alike.
    return inicio.month() == 1 ? QStringLiteral("DATA_POSTERIOR = :DIA_INVENTARIO") : QStringLiteral("DATA = :DIA_INVENTARIO");
}

// Must be used with the condition above, as the two choose by the same month. A period of January
// 2024 looks for DATA_POSTERIOR = 01/01/2024, and one of March 2024 for DATA = 31/03/2024.
QDate diaInventario(const QDate& inicio, const QDate& fim) { return inicio.month() == 1 ? inicio : fim; }

}  // namespace

// One line per inventory row of the chosen day. The period's start decides which inventory that
// is; register 75 uses the same two helpers, so the products declared here are found there too.
bool RegistrosSintegra::sRegistro74(QString& erro, int& aceitos, int& recusados) {
    Contagem c{erro, aceitos, recusados};
    db::Consulta q(transacao_, QStringLiteral("select * from inventario where %1 order by PRODUTO, CODPRODUTO")
                                 .arg(condicaoInventario(contexto_.inicio)));
    q.param(QStringLiteral("DIA_INVENTARIO"), diaInventario(contexto_.inicio, contexto_.fim));
    QString data;
    while (q.proxima()) {
        // Set at the first row and kept for the others, as the rows belong to one inventory. For
        // January 2024 it is 31/12/2023, worked out from the period and not read from the row.
        if (data.isEmpty())
            // January's is the inventory of the last day of the year before
            data = dataTexto(contexto_.inicio.month() == 1 ? QDate(contexto_.inicio.year() - 1, 12, 31)
                                                           : q.data(QStringLiteral("DATA")));
        const QString produto = q.texto(QStringLiteral("CODPRODUTO"));
        const QString uf = opcoes_.empresa.uf;
        // The holder fields are fixed texts for this register, and only the state comes from the
        // company's data. The log shows those fixed fields as blank.
        gravarLinha(formatador_.Registro74({data, produto, textoQuantidade(q, QStringLiteral("ESTOQUE")),
                                            textoValor(q, QStringLiteral("TOTAL")), QStringLiteral("1"),
                                            QStringLiteral("00000000000000"), brancos(14), uf, {}}),
                    c, [&] {
                        return bloco({{QStringLiteral("    Data.....: "), data},
                                      {QStringLiteral("    Código...: "), produto},
                                      {QStringLiteral("    Estoque..: "), textoNumero(q, QStringLiteral("ESTOQUE"))},
                                      {QStringLiteral("    Valor....: "), textoNumero(q, QStringLiteral("TOTAL"))},
                                      {QStringLiteral("    Cód Posse: "), {}},
                                      {QStringLiteral("    CNPJ.....: "), {}},
                                      {QStringLiteral("    IE.......: "), {}},
                                      {QStringLiteral("    UF.......: "), uf}});
                    });
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

// The product table of the file: each code once, with its current
// description, NCM, unit and rates (the layout holds one record per code).
bool RegistrosSintegra::sRegistro75(QString& erro, int& aceitos, int& recusados) {
    // Gathers the codes from purchase items, coupon items, output items and, if wanted, the
    // inventory, and then joins each to its product. The SQL is put together in pieces, so the
    // pieces and the parameters must agree on whether the inventory takes part.
    Contagem c{erro, aceitos, recusados};
    // The inventory brings in codes only when register 74 is asked for and the period starts in
    // December or January.
    const bool inventario = opcoes_.registro74 && (contexto_.inicio.month() == 12 || contexto_.inicio.month() == 1);
    // the codes first, each once; then each product's own row
    QString sql = QStringLiteral(
        "select u.CODIGO, %4 as DESCRICAO, p.CODIGO as ACHADO, p.PRODUTO, p.UNIDADE, p.IPI, p.ALIQUOTA, "
        "p.CLASSIFICACAO_FISCAL from (select i.CD_PRODUTO as CODIGO from SINTEGRA_ENTRADA_ITEM i "
        "where i.MODELO_NF in ('01', '1A', '03', '06', '22', '2D', '55') and %1 "
        "union select m.CODPRODUTO from c000032 m "
        "where m.CUPOM_MODELO = '2D' and m.ECF_SERIE is not null and m.ECF_SERIE <> '' and m.ECF_SERIE <> '000000' "
        "and m.CUPOM_NUMERO between '000000' and '999999' and m.CUPOM_ITEM between '000' and '999' "
        "and m.ECF_CAIXA between '000' and '999' and m.QTDE > 0 and %2 "
        "union select s.CD_PRODUTO from SINTEGRA_SAIDA_ITEM s "
        "where s.MODELO_NF in ('01', '1A', '02', '03', '06', '22', '2D', '55') and %3 ")
                      .arg(noPeriodo("i.DATAHORA"), noPeriodo("m.DATA"), noPeriodo("s.DATAHORA"),
                           inventario ? QStringLiteral("v.PRODUTO") : QStringLiteral("cast(null as varchar(120))"));
    // The same condition as in register 74, so the same day's products are taken. Being joined
    // with `union`, a code that is also in an item table still comes once.
    if (inventario)
        sql += QStringLiteral("union select CODPRODUTO from inventario where ") + condicaoInventario(contexto_.inicio);
    // A left join, so that codes without a product row survive; the loop decides what to do with
    // them by looking at ACHADO.
    sql += QStringLiteral(") u left join c000025 p on p.CODIGO = u.CODIGO ");
    // Grouped by code with a single description, because an inventory with two rows for one
    // product would otherwise double that product's line. The alias `v` must exist whenever the
    // select list asks for v.PRODUTO, hence the same test.
    if (inventario)
        sql += QStringLiteral("left join (select CODPRODUTO, max(PRODUTO) as PRODUTO from inventario where ") +
               condicaoInventario(contexto_.inicio) + QStringLiteral(" group by CODPRODUTO) v on v.CODPRODUTO = u.CODIGO ");
    sql += QStringLiteral("order by u.CODIGO");
    db::Consulta q(transacao_, sql);
    // The period appears three times in the SQL, once per item table, under the same two names.
    vincularPeriodo(q, contexto_);
    // Bound only when the SQL has the parameter, so the test must match the one that added the
    // inventory pieces.
    if (inventario)
        q.param(QStringLiteral("DIA_INVENTARIO"), diaInventario(contexto_.inicio, contexto_.fim));
    const QString dataInicial = opcoes_.dataInicial, dataFinal = opcoes_.dataFinal;
    while (q.proxima()) {
        const QString codigo = q.texto(QStringLiteral("CODIGO"));
        // an item's code without a product is no product (charges, deleted rows); an
        // inventory product whose row is gone keeps the inventory's description
        QString descricao = q.texto(QStringLiteral("DESCRICAO")), ncm, unidade;
        double ipi = 0, icms = 0;
        // The product exists, so its own description replaces the inventory's, and the rates, unit
        // and NCM come with it.
        if (!q.ehNulo(QStringLiteral("ACHADO"))) {
            descricao = q.texto(QStringLiteral("PRODUTO"));
            ncm = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
            unidade = q.texto(QStringLiteral("UNIDADE"));
            ipi = q.real(QStringLiteral("IPI"));
            icms = q.real(QStringLiteral("ALIQUOTA"));
        } else if (q.ehNulo(QStringLiteral("DESCRICAO"))) {
            // Neither a product nor an inventory description: the code is left out, with no line
            // and no refusal. Without the inventory the description column is always NULL, so a
            // code missing from the products always ends here.
            continue;
        }
        // An empty or blank unit is declared as "PC". This also covers a product known only from
        // the inventory, which has no unit at all.
        if (unidade.trimmed().isEmpty())
            unidade = QStringLiteral("PC");
        const QString ipiTxt = textoValorSintegra(ipi), icmsTxt = textoValorSintegra(icms);
        // The dates are the texts given in the options, the same on each line. The last two
        // fields, reduction and substitution base, are written as "0,00" for all products.
        gravarLinha(formatador_.Registro75({dataInicial, dataFinal, codigo, ncm, descricao, unidade, ipiTxt, icmsTxt,
                                            QStringLiteral("0,00"), QStringLiteral("0,00")}),
                    c, [&] {
                        return bloco({{QStringLiteral("Data Inicial.....: "), dataInicial},
                                      {QStringLiteral("Data Final.......: "), dataFinal},
                                      {QStringLiteral("Codigo Produto...: "), codigo},
                                      {QStringLiteral("NCM..............: "), ncm},
                                      {QStringLiteral("Descricao........: "), descricao},
                                      {QStringLiteral("Unidade..........: "), unidade},
                                      {QStringLiteral("Aliquota IPI.....: "), ipiTxt},
                                      {QStringLiteral("Aliquota ICMS....: "), icmsTxt},
                                      {QStringLiteral("Reducao Base ICMS: "), QStringLiteral("0,00")},
                                      {QStringLiteral("Base ICMS Subst..: "), QStringLiteral("0,00")}});
                    });
        if (contexto_.interrompido())
            break;
    }
    return c.ok;
}

}  // namespace sped
