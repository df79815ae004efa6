/*
 * Builds the tables SINTEGRA_ENTRADA_ITEM and SINTEGRA_ENTRADA from purchases inserted by hand and
 * compares the resulting rows as text. The fixture writes the source rows through one connection
 * and commits them; montar then runs the build in a transaction that it confirms or undoes
 * according to the result. linhas reads through a second connection, so a test sees what was
 * committed and nothing that is still pending. Dialog answers come from a script, while log lines
 * and opened suppliers are collected in the fixture. A test that alters the source rows commits
 * them before it calls montar.
 */
#include "sped/sintegra_entrada.h"

#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <algorithm>

using sped::CorLog;
using sped::FimTabelasEntrada;

namespace {

// April 2019 for the store 000001: purchases A (two CFOPs, a freight charge
// and an "other charges" charge), B (a ten-character number, entered on the
// last day with a time of day, supplier exempt) and E (its supplier is gone);
// C is entered the day after the period, D belongs to another store.
class Entrada : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the connection declared below is gone before the
    // database it points at.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    // Stands in for the user: respostas holds the yes/no answers in the order they will be needed,
    // and chamadas records the dialogs shown with their title and text.
    teste::RoteiroInstalado roteiro;
    // Filled by the callbacks that montar passes in. Neither this list nor abertos is cleared
    // between two builds of one test, so an assertion on them covers everything since SetUp.
    std::vector<std::pair<QString, CorLog>> log;
    QStringList abertos;
    sped::EmpresaSintegra empresa;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        empresa.codigo = QStringLiteral("000001");
        empresa.cnpj = QStringLiteral("11.222.333/0001-81");
        empresa.ie = QStringLiteral("110.042.490.114");
        empresa.uf = QStringLiteral("SP");
        // The ESPECIE of a header comes from this table, found by the invoice's model: 55 gives
        // NFE for purchase A and 01 gives NF for purchase B.
        exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NF', '01')");
        exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000002', 'NFE', '55')");
        // The two suppliers hold the same CNPJ, one with punctuation and one without, and both
        // must come out as 11222333000181. The second one's ' Isento ', padded and in mixed case,
        // must come out as ISENTO.
        exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000010', 'SUL', '11.222.333/0001-81', "
             "'110.042.490.114', 'SP')");
        exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000011', 'ISENTA', '11222333000181', "
             "' Isento ', 'MG')");
        exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000001', "
             "'ARROZ TIPO 1 PACOTE DE CINCO QUILOS COM NOME LONGO', 'PC')");
        exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000002', 'FEIJAO', 'KG')");
        nota("A", "123", "000010", "55", "1102", "2019-04-02 09:00",
             ", ITEM_FRETE_VALOR, ITEM_FRETE_ALIQUOTA, ITEM_FRETE_BASE, ITEM_FRETE_ICMS, ITEM_OUTRAS_VALOR, "
             "ITEM_OUTRAS_ALIQUOTA, ITEM_SEGURO_VALOR, TRANSP_FRETE|, 50, 18, 50, 6, 7, 0, 0, '1-Emitente'");
        // The time of day matters: a period end compared as midnight of 30 April would drop this
        // purchase, while C at midnight of 1 May must still stay out.
        nota("B", "1234567890", "000011", "01", "1102", "2019-04-30 15:00", "");
        // C and D carry a freight charge as well as an item, so a build that filtered period or
        // store for the items but not for the charges would show an extra row.
        nota("C", "555", "000010", "55", "1102", "2019-05-01 00:00", ", ITEM_FRETE_VALOR|, 10");
        nota("D", "556", "000010", "55", "1102", "2019-04-10", ", ITEM_FRETE_VALOR|, 10", "000002");
        nota("E", "557", "000099", "55", "1102", "2019-04-11", "");
        // A 1102: every charge and tax of the item row
        item("A1", "A", "001", "000001", "1102", "000", "18", 100, 18,
             ", SUBTOTAL, TOTAL, FRETE, SEGURO, OUTRAS, SUB_BASE, SUB_VALOR, IPI_ALIQUOTA, IPI_BASE, IPI_VALOR, "
             "DESCONTO|, 100, 100, 5, 2, 1, 110, 10, 4, 100, 4, 3");
        // A 1403 under tax substitution already charged: no credit
        item("A2", "A", "002", "000002", "1403", "060", "18", 100, 18, ", SUBTOTAL, TOTAL|, 40, 40");
        // Product 000099 does not exist, so this item gets no row and its 10 is missing from the
        // header too: goods of A at 18% are 100 + 50 of freight = 150.
        item("A3", "A", "003", "000099", "1102", "000", "18", 10, 1.8, ", SUBTOTAL, TOTAL|, 10, 10");  // no product
        item("B1", "B", "001", "000001", "1102", "000", "0", 20, 0, ", SUBTOTAL, TOTAL|, 20, 20");
        item("B2", "B", "002", "000002", "1556", "090", "12", 30, 3.6, ", SUBTOTAL, TOTAL|, 30, 30");
        // The rate stays NULL in the item row, but the header counts it as 0: it joins B1 there,
        // giving goods of 20 + 5 = 25.
        item("B3", "B", "003", "000002", "1102", "060", "null", 30, 3.6, ", SUBTOTAL, TOTAL|, 5, 5");  // no rate
        item("C1", "C", "001", "000001", "1102", "000", "18", 10, 1.8, ", SUBTOTAL, TOTAL|, 10, 10");
        item("D1", "D", "001", "000001", "1102", "000", "18", 10, 1.8, ", SUBTOTAL, TOTAL|, 10, 10");
        item("E1", "E", "001", "000001", "1102", "000", "18", 10, 1.8, ", SUBTOTAL, TOTAL|, 10, 10");
        conexao.confirmar();
    }

    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }
    // Splits an "extra" argument at the bar: part 0 is the list of additional columns, part 1
    // their values. Both start with a comma because they are appended to a fixed list, and an
    // empty argument yields two empty parts.
    static QString lista(const char* extra, int parte) {
        return QString::fromLatin1(extra).section(u'|', parte, parte);
    }
    // The optional columns and values in extra must match in number and order. DATA_EMISSAO is
    // fixed in March, outside the period, so a build that went by the issue date would find none
    // of these purchases.
    void nota(const char* codigo, const char* numero, const char* fornecedor, const char* modelo, const char* cfop,
              const char* data, const char* extra, const char* empresaNota = "000001") {
        exec(QStringLiteral("insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, MODELO, SERIE, CFOP, "
                            "DATA_LANCAMENTO, DATA_EMISSAO %1) values ('%2', '%3', '%4', '%5', '%6', '1', '%7', '%8', "
                            "'2019-03-28' %9)")
                 .arg(lista(extra, 0), QLatin1String(codigo), QLatin1String(numero), QLatin1String(empresaNota),
                      QLatin1String(fornecedor), QLatin1String(modelo), QLatin1String(cfop), QLatin1String(data),
                      lista(extra, 1)));
    }
    // The rate is passed as text and set without quotes, which lets a caller write null. The first
    // arg call fills %1 to %8 in one pass; the chained ones then fill %9, %10 and %11 in that
    // order.
    void item(const char* codigo, const char* nota, const char* numero, const char* produto, const char* cfop,
              const char* cst, const char* aliquota, double base, double icms, const char* extra) {
        exec(QStringLiteral("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, ICMS_ALIQUOTA, "
                            "ICMS_BASE, ICMS_VALOR %1) values ('%2', '%3', '%4', '%5', '%6', '%7', 1.5, %8, %9, %10 %11)")
                 .arg(lista(extra, 0), QLatin1String(codigo), QLatin1String(nota), QLatin1String(numero),
                      QLatin1String(produto), QLatin1String(cfop), QLatin1String(cst), QLatin1String(aliquota))
                 .arg(base)
                 .arg(icms)
                 .arg(lista(extra, 1)));
    }

    // Plays the part of the real caller, which owns the transaction: the build reports how it
    // ended and the confirm or undo happens here. Without the undo, a build stopped halfway could
    // leave its partial rows in place of the previous ones.
    FimTabelasEntrada montar(const QDate& inicio = QDate(2019, 4, 1), const QDate& fim = QDate(2019, 4, 30)) {
        db::Transacao t(conexao);
        const FimTabelasEntrada r = sped::montarTabelasEntrada(
            t, empresa, inicio, fim, *roteiro, [this](const QString& texto, CorLog cor) { log.emplace_back(texto, cor); },
            [this](const QString& codigo) { abertos << codigo; });
        if (r == FimTabelasEntrada::Montadas)
            t.confirmar();
        else
            t.desfazer();
        return r;
    }

    // Each row as "col|col|…", NULL as "-", numbers as the shortest text.
    QStringList linhas(const QString& sql) {
        // A separate connection sees committed rows alone, so a build that was not confirmed
        // cannot pass by accident.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList l;
            for (int i = 0; i < q.colunas(); ++i) {
                const QVariant v = q.valor(i);
                // NULL and empty text must stay distinguishable: the charge rows expect an empty
                // product between two bars, but "-" for a tax that was not filled.
                l << (v.isNull() ? QStringLiteral("-")
                      : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                        : v.toString());
            }
            r << l.join(u'|');
        }
        return r;
    }
};

// Item and charge rows: the entry date, not the issue date, decides the period
// and the month; the credit rules; IPI only when there is some; the item total
// as the purchase holds it (its charges and taxes have their own columns); one
// row per charge above 0.
TEST_F(Entrada, ItensEEncargosDoPeriodo) {
    ASSERT_EQ(montar(), FimTabelasEntrada::Montadas);
    // CODNOTA|NUM_ITEM|DATA_EMISSAO|CFOP|S_TRIB|PRODUTO|APR_UND|QTDE|SUBTOTAL|TOTAL|BRUTA|GERAL|ALIQ|BASE|ICMS|
    // ALIQ_IPI|BASE_IPI|IPI|ISENTAS_IPI|NOTAFISCAL
    const QStringList esperado = {
        "A|001|042019|1102|000|ARROZ TIPO 1 PACOTE DE CINCO QUILOS COM |PC|1.5|100|100|100|100|18|100|18|4|100|4|0|123",
        "A|002|042019|1403|060|FEIJAO|KG|1.5|40|40|40|40|18|0|0|-|-|-|-|123",
        "A|991|042019|1102||||0|50|50|50|50|18|50|6|-|-|-|-|123",
        "A|999|042019|1102||||0|7|7|7|7|0|-|-|-|-|-|-|123",
        "B|001|042019|1102|000|ARROZ TIPO 1 PACOTE DE CINCO QUILOS COM |PC|1.5|20|20|20|20|0|0|0|-|-|-|-|1234567890",
        "B|002|042019|1556|090|FEIJAO|KG|1.5|30|30|30|30|12|0|0|-|-|-|-|1234567890",
        "B|003|042019|1102|060|FEIJAO|KG|1.5|5|5|5|5|-|30|3.6|-|-|-|-|1234567890",
        "E|001|042019|1102|000|ARROZ TIPO 1 PACOTE DE CINCO QUILOS COM |PC|1.5|10|10|10|10|18|10|1.8|-|-|-|-|557",
    };
    // Charges appear as items 991 (freight) and 999 (other charges); the insurance of A is 0 and
    // gets no row. The long product name is cut to 40 characters, which leaves its trailing space.
    // E keeps its item row although its supplier is missing.
    EXPECT_EQ(linhas(QStringLiteral(
                  "select CODNOTA, NUM_ITEM, DATA_EMISSAO, CFOP, S_TRIB, PRODUTO, APR_UND, QUANTIDADE, SUBTOTAL, TOTAL, "
                  "VALOR_VENDA_BRUTA, VALOR_TOTAL_GERAL, ALIQUOTA_ICMS, BASE_ICMS, VALOR_ICMS, ALIQUOTA_IPI, BASE_IPI, "
                  "VALOR_IPI, ISENTAS_IPI, NOTAFISCAL from SINTEGRA_ENTRADA_ITEM order by CODNOTA, NUM_ITEM")),
              esperado);
    // The distinct collapses the item and charge rows of A into one, which proves that they agree
    // on these columns.
    EXPECT_EQ(linhas(QStringLiteral("select distinct TIPO, MOVIMENTO, cast(DATAHORA as date), MODELO_DOC from "
                                    "SINTEGRA_ENTRADA_ITEM where CODNOTA = 'A'")),
              QStringList{"E|1|2019-04-02|55"});
}

// Header rows: one per invoice, CFOP and rate (charges joining the items of
// their CFOP and rate); the document value with every charge less the
// discount, the credited ICMS the purchase's own (never recomputed); exempt suppliers
// unchecked; an invoice whose supplier is gone is left out with a red line.
TEST_F(Entrada, CabecalhosPorNotaCfopEAliquota) {
    ASSERT_EQ(montar(), FimTabelasEntrada::Montadas);
    // The 169 of A at 1102 and 18% is the item's 100 + 5 freight + 2 insurance + 1 other + 10
    // substitution + 4 IPI - 3 discount = 119, plus the 50 freight charge. The ICMS is 18 + 6 =
    // 24; recomputing the charge at 18% of 50 would add 9 instead of 6.
    const QStringList esperado = {
        // CODIGO|NOTAFISCAL|CFOP|ALIQ|MERCADORIAS|CONTABIL|BASE|ICMS|IPI|SUBST|DESCONTO|CNPJ_CLIENTE|IE_CLIENTE|UF|ESPECIE|TIPO_FRETE
        "A|123|1102|0|7|7|0|0|0|0|0|11222333000181|110042490114|SP|NFE|1",
        "A|123|1102|18|150|169|150|24|4|10|3|11222333000181|110042490114|SP|NFE|1",
        "A|123|1403|18|40|40|0|0|0|0|0|11222333000181|110042490114|SP|NFE|1",
        "B|1234567890|1102|0|25|25|30|3.6|0|0|0|11222333000181|ISENTO|MG|NF|-",
        "B|1234567890|1556|12|30|30|0|0|0|0|0|11222333000181|ISENTO|MG|NF|-",
    };
    EXPECT_EQ(linhas(QStringLiteral(
                  "select CODIGO, NOTAFISCAL, CFOP, ALIQUOTA_ICMS, VALOR_MERCADORIAS, VALOR_CONTABIL, BASE_ICMS, "
                  "VALOR_ICMS_CREDITADO, VALOR_IPI_CREDITADO, VALOR_SUBSTITUICAO, DESCONTO, CNPJ_CLIENTE, IE_CLIENTE, "
                  "UF_IE_CLIENTE, ESPECIE, TIPO_FRETE from SINTEGRA_ENTRADA order by CODIGO, CFOP, ALIQUOTA_ICMS")),
              esperado);
    // One distinct row means the three headers of A share these values. CPF_CLIENTE and SUBSERIE
    // are empty text, not NULL, which would print as "-".
    EXPECT_EQ(linhas(QStringLiteral("select distinct TIPO, NOTA_CANCELADA, CPF_CLIENTE, SUBSERIE, CODIGO_EMPRESA, "
                                    "CNPJ, INSC_ESTADUAL, UF, cast(DATA as date) from SINTEGRA_ENTRADA where CODIGO = 'A'")),
              QStringList{"E|N|||1|11222333000181|110042490114|SP|2019-04-02"});
    // No question was asked: the valid supplier, the exempt one and the missing one all go through
    // without a dialog.
    EXPECT_TRUE(roteiro->chamadas.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, CorLog::Vermelho);
    EXPECT_TRUE(log[0].first.contains(QStringLiteral("557")) && log[0].first.contains(QStringLiteral("000099")))
        << log[0].first.toStdString();
}

// Every CFOP and CST of the credit rules, item by item; the rate stays.
TEST_F(Entrada, RegrasDeCreditoDoIcms) {
    // Removes the items but not the charges of the purchases, so rows 991 and 999 of A are still
    // built and the query at the end has to filter them out.
    exec("delete from c000088");
    // icms is the tax the item holds in the purchase; credita tells whether base and tax survive
    // in the built row or both become 0.
    struct Caso {
        const char *cfop, *cst;
        double icms;
        bool credita;
    };
    std::vector<Caso> casos;
    for (const char* cfop : {"1403", "2403"}) {
        // For these two CFOPs the CST decides. 110 and 210 differ from 010 in the first digit
        // alone and must be refused like it.
        for (const char* cst : {"010", "020", "060", "070", "110", "210"})
            casos.push_back({cfop, cst, 18, false});
        casos.push_back({cfop, "000", 18, true});
        casos.push_back({cfop, "090", 18, true});
    }
    // These CFOPs lose the credit even with CST 000, which keeps it under 1403.
    for (const char* cfop : {"1553", "1653", "1556", "2352", "2556", "1407", "2407", "1303", "1253", "1551", "2551"})
        casos.push_back({cfop, "000", 18, false});
    // Without tax there is no base either: the item's base of 100 must become 0. The next cases
    // show that CST 060 or 010 alone does not refuse the credit under other CFOPs.
    casos.push_back({"1102", "000", 0, false});
    casos.push_back({"1102", "000", 18, true});
    casos.push_back({"1102", "060", 18, true});
    casos.push_back({"2102", "010", 18, true});
    // The temporaries behind qPrintable last until the end of the full statement, long enough for
    // item to build and run its SQL.
    for (size_t i = 0; i < casos.size(); ++i)
        item(qPrintable(QStringLiteral("X%1").arg(i)), "A", qPrintable(QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'))),
             "000001", casos[i].cfop, casos[i].cst, "18", 100, casos[i].icms, "");
    conexao.confirmar();
    ASSERT_EQ(montar(), FimTabelasEntrada::Montadas);
    QStringList esperado;
    // Case 0 (1403 with 010) expects "000|1403|010|18|0|0" and case 6 (1403 with 000) expects
    // "006|1403|000|18|100|18".
    for (size_t i = 0; i < casos.size(); ++i)
        esperado << QStringLiteral("%1|%2|%3|18|%4|%5")
                        .arg(i, 3, 10, QChar(u'0'))
                        .arg(QLatin1String(casos[i].cfop), QLatin1String(casos[i].cst))
                        .arg(casos[i].credita ? 100 : 0)
                        .arg(casos[i].credita ? casos[i].icms : 0);
    EXPECT_EQ(linhas(QStringLiteral("select NUM_ITEM, CFOP, S_TRIB, ALIQUOTA_ICMS, BASE_ICMS, VALOR_ICMS from "
                                    "SINTEGRA_ENTRADA_ITEM where CODNOTA = 'A' and NUM_ITEM < '991' order by NUM_ITEM")),
              esperado);
}

// A supplier with a bad document is asked about, CNPJ first: No goes on and
// writes the row; Yes opens the supplier, says to start again and leaves the
// previous build whole once the caller rolls back.
TEST_F(Entrada, FornecedorComDocumentoIncorreto) {
    ASSERT_EQ(montar(), FimTabelasEntrada::Montadas);
    // Changing the final digits breaks the check digits of both documents. Supplier 000011 is left
    // alone, so purchase B adds no questions.
    exec("update c000009 set CNPJ = '11.222.333/0001-00', IE = '110.042.490.115' where CODIGO = '000010'");
    conexao.confirmar();
    const QString cnpj = QStringLiteral("Fornecedor com CNPJ/CPF Incorreto! Deseja visualizá-lo?");
    const QString ie = QStringLiteral("Fornecedor com Inscrição Estadual incorreta! Deseja visualizá-lo?");

    // Six answers, because the question is put once per header group and document: three groups of
    // A times CNPJ and IE.
    roteiro->respostas = {false, false, false, false, false, false};
    ASSERT_EQ(montar(), FimTabelasEntrada::Montadas);
    QStringList perguntas;
    for (const auto& c : roteiro->chamadas) {
        EXPECT_EQ(c.titulo, QStringLiteral("Atenção"));
        perguntas << c.texto;
    }
    EXPECT_EQ(perguntas, (QStringList{cnpj, ie, cnpj, ie, cnpj, ie}));  // the three groups of A
    EXPECT_EQ(linhas(QStringLiteral("select count(*), min(CNPJ_CLIENTE) from SINTEGRA_ENTRADA where CODIGO = 'A'")),
              QStringList{"3|11222333000100"});

    roteiro->chamadas.clear();
    // No to the CNPJ and Yes to the IE stop the build in the first group. The third dialog is the
    // notice to start again, which takes no answer from the list.
    roteiro->respostas = {false, true};
    EXPECT_EQ(montar(), FimTabelasEntrada::Corrigir);
    EXPECT_EQ(abertos, QStringList{"000010"});
    ASSERT_EQ(roteiro->chamadas.size(), 3u);
    EXPECT_EQ(roteiro->chamadas[1].texto, ie);
    EXPECT_EQ(roteiro->chamadas[2].texto, QStringLiteral("Reinicie o procedimento! Clique em Gerar..."));
    // The 5 headers and 8 items are those of the build before; the undo in montar brought them
    // back.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from SINTEGRA_ENTRADA")), QStringList{"5"});
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from SINTEGRA_ENTRADA_ITEM")), QStringList{"8"});

    // a month without purchases empties both tables
    ASSERT_EQ(montar(QDate(2019, 6, 1), QDate(2019, 6, 30)), FimTabelasEntrada::Montadas);
    EXPECT_EQ(linhas(QStringLiteral("select (select count(*) from SINTEGRA_ENTRADA), (select count(*) from "
                                    "SINTEGRA_ENTRADA_ITEM) from rdb$database")),
              QStringList{"0|0"});
}

}  // namespace
