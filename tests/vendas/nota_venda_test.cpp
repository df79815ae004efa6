/*
 * Checks the conversion of a finished sale into an electronic invoice. The fixture inserts a sale,
 * its items and its receivables as rows, runs converterVendaEmNota, and compares the header, items
 * and duplicates it wrote, along with the mark on the sale and the number counter. The writes go
 * through one connection and stand or fall together, while the record codes are drawn through a
 * second one and stay used after a failure. Tax codes and rates come from escolherTributacao,
 * which is also tested alone with a table of cases. The last test runs two conversions at once
 * against a Firebird server to show that they get different numbers.
 */
#include "core/codigos.h"
#include "fiscal/numeracao_nota.h"
#include "support/servidor_firebird.h"
#include "vendas/banco_venda.h"
#include "vendas/itens_venda.h"
#include "vendas/nota_venda.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <thread>

using vendas::converterVendaEmNota;

namespace {

// Passed as the current time, so the header's date 2026-03-09 and hour 14:25 are known in advance.
const QDateTime kAgora(QDate(2026, 3, 9), QTime(14, 25, 41));

// Fixture with one issuing store, a natural person, a company and two products with different tax
// codes. Its helpers insert rows directly, so a test sets up just the part of a sale it needs.
class NotaVendaTeste : public ::testing::Test {
protected:
    teste::BancoVenda b;

    void SetUp() override {
        // The store starts with invoice counter 41. Client 000001 is a natural person and 000002 a
        // company with a state registration, both in SP. Products 000123 and 000200 carry codes
        // 500/060 and 201/010, so a test can tell codes taken from the product from those forced
        // by the client.
        for (const char* s : {
                 "update c000004 set UF = 'SP', CRT = '1', ENDERECO_NUMERO = '10', NOTAFISCAL = '41' where CODIGO = '000001'",
                 "update c000007 set TIPO = 1, UF = 'SP' where CODIGO = '000001'",
                 "insert into c000007 (CODIGO, NOME, TIPO, RG, UF, SITUACAO) values ('000002', 'LOJA COMPRADORA', 2, "
                 "'110.042.490.114', 'SP', 1)",
                 "update c000025 set CSOSN = '500', CST = '060', ALIQUOTA = 12, MARGEM_AGREGADA = 40, "
                 "CLASSIFICACAO_FISCAL = '10063021', CEST = '', ORIGEM = 0 where CODIGO = '000123'",
                 "update c000025 set CSOSN = '201', CST = '010', ALIQUOTA = 18, MARGEM_AGREGADA = 40, "
                 "CEST = '1700100' where CODIGO = '000200'",
             })
            b.executar(QString::fromLatin1(s));
    }

    // Amounts are passed as text and go into the SQL unchanged, so no binary rounding gets into
    // them. SITUACAO 1 is a valid sale; the cancelled case below sets it to 2.
    void venda(const char* codigo, const char* cliente, const char* subtotal, const char* desconto,
               const char* total) {
        b.executar(QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, SUBTOTAL, DESCONTO, TOTAL, SITUACAO) "
                                  "values ('%1', '2026-03-09', '%2', %3, %4, %5, 1)")
                       .arg(QLatin1String(codigo), QLatin1String(cliente), QLatin1String(subtotal),
                            QLatin1String(desconto), QLatin1String(total)));
    }
    // Adds an item to the sale in vendaCod. Its aliquota is the rate at which the item was sold,
    // which may differ from the rate in the product record; several tests rely on that difference.
    void movimento(const char* codigo, const char* vendaCod, const char* cliente, const char* produto, double qtde,
                   const char* unitario, const char* desconto, const char* total, double aliquota) {
        b.executar(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNITARIO, "
                                  "DESCONTO, TOTAL, ALIQUOTA, DATA) values ('%1', '%2', '%3', '%4', %5, %6, %7, %8, "
                                  "%9, '2026-03-09')")
                       .arg(QLatin1String(codigo), QLatin1String(vendaCod), QLatin1String(cliente),
                            QLatin1String(produto), QString::number(qtde), QLatin1String(unitario),
                            QLatin1String(desconto), QLatin1String(total), QString::number(aliquota)));
    }
    // Adds an instalment to be received for the sale. The conversion turns each one into a
    // duplicate of the invoice.
    void receber(const char* codigo, const char* vendaCod, const char* vencimento, const char* documento,
                 const char* valor) {
        b.executar(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, DATA_VENCIMENTO, DOCUMENTO, VALOR_ORIGINAL, "
                                  "TIPO) values ('%1', '%2', '%3', '%4', %5, 'CREDIARIO')")
                       .arg(QLatin1String(codigo), QLatin1String(vendaCod), QLatin1String(vencimento),
                            QLatin1String(documento), QLatin1String(valor)));
    }
    // Passes the explicit connection for the invoice and the second connection for drawing codes,
    // in the order the function expects. A refusal reaches the test as a RecusaVenda exception.
    vendas::NotaDaVenda converter(const char* codigo) {
        return converterVendaEmNota(b.conexao, b.econexao2, QString::fromLatin1(codigo), kAgora);
    }
    int contar(const QString& tabela) {
        return static_cast<int>(b.real(QStringLiteral("select count(*) from ") + tabela));
    }
    QString linha(const QString& sql) { return b.texto(sql); }
};

// A natural person in the store's state: every item sells under 102 / 000 /
// 5102 whatever its product says; the header takes the counter's number.
TEST_F(NotaVendaTeste, PessoaFisicaMesmoEstado) {
    // Both products have codes of their own, 500/060 and 201/010, but the client is a natural
    // person, so neither pair may reach the invoice.
    venda("000010", "000001", "100", "0", "100");
    movimento("M00001", "000010", "000001", "000123", 2, "20", "0", "40", 17);
    movimento("M00002", "000010", "000001", "000200", 1, "60", "0", "60", 18);
    const vendas::NotaDaVenda n = converter("000010");
    // The header takes the counter value as it stands, padded to six digits, and the counter moves
    // on to 42 afterwards.
    EXPECT_EQ(n.numero, QStringLiteral("000041"));
    // A null in any of these fields would make the whole joined text null, so the comparison also
    // proves that they are all filled in. With no receivables the instalment count is 0, and items
    // under CSOSN 102 leave the tax base at 0.
    EXPECT_EQ(linha(QStringLiteral(
                  "select NUMERO || '|' || MODELO_NF || '|' || SERIE_NF || '|' || NFE_SITUACAO || '|' || SITUACAO || "
                  "'|' || SITUACAO_A || '|' || NATUREZA || '|' || MOVIMENTO || '|' || OPERACAO || '|' || "
                  "FAT_FORMA_PGTO || '|' || CODTRANSPORTADOR || '|' || CODFILIAL || '|' || HORA || '|' || "
                  "cast(DATA as date) || '|' || BAIXA_ESTOQUE || '|' || CFOP || '|' || FAT_QTDE_PRESTACAO || '|' || "
                  "TOTAL_NOTA || '|' || VALOR_PRODUTOS || '|' || DESCONTO || '|' || BASE_CALCULO || '|' || "
                  "INF1 from c000061")),
              QStringLiteral("000041|55|001|3|1|A|VENDA|S|P|DUPLICATA|000001|000001|14:25|2026-03-09|S|5102|0|"
                             "100.0000000000000|100.0000000000000|0.000000000000000|0.000000000000000|"));
    // The rates 17 and 18 are those of the sale items. Product 000123 has 12 in its own record,
    // which is not used under CSOSN 102.
    EXPECT_EQ(linha(QStringLiteral("select list(ITEM || ':' || CODLANCAMENTO || ':' || CSOSN || ':' || CST || ':' || "
                                   "CFOP || ':' || ICMS, ' ') from (select * from c000062 order by ITEM)")),
              QStringLiteral("1:M00001:102:000:5102:17.00000000000000 2:M00002:102:000:5102:18.00000000000000"));
    // The sale is marked as invoiced and keeps the invoice number. That mark is what makes a
    // second conversion of the same sale fail.
    EXPECT_EQ(linha(QStringLiteral("select SIT_NFE || '|' || CODNFSAIDA from c000048 where CODIGO = '000010'")),
              QStringLiteral("1|000041"));
    EXPECT_EQ(linha(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("42"));

    // a client with no state bought at the store: never interstate
    b.executar(QStringLiteral("update c000007 set UF = '' where CODIGO = '000001'"));
    // A new sale is needed because the first one is already marked. It also shows that the next
    // conversion takes 000042.
    venda("000011", "000001", "40", "0", "40");
    movimento("M00003", "000011", "000001", "000123", 2, "20", "0", "40", 17);
    EXPECT_EQ(converter("000011").numero, QStringLiteral("000042"));
    EXPECT_EQ(linha(QStringLiteral("select CFOP from c000062 where CODLANCAMENTO = 'M00003'")), QStringLiteral("5102"));
}

// A new shop's store sheet left empty where the invoice needs it: refused
// before anything is written, naming the field and the screen that holds it.
TEST_F(NotaVendaTeste, RecusaEmpresaEmitenteIncompleta) {
    // One sale serves all the cases: a refused conversion does not mark it, so it can be tried
    // again.
    venda("000010", "000001", "40", "0", "40");
    movimento("M00001", "000010", "000001", "000123", 2, "20", "0", "40", 17);
    // The ending shared by the four messages, which tells the user the screen where the missing
    // value is entered.
    const QString onde = QStringLiteral(" em Cadastros → Empresa (EMPRESAS/EMITENTES | Ficha de Cadastro) antes de "
                                        "gerar a nota fiscal!");
    // Each case breaks one thing in the store record and gives the message expected for it. Null,
    // empty text and a single blank all count as missing. The case that deletes the record has to
    // stay last, because the update that repairs the record for each round cannot bring back a
    // deleted row.
    const struct {
        const char* sql;
        QString texto;
    } casos[] = {
        {"update c000004 set UF = null", QStringLiteral("Informe o estado da empresa emitente (campo \"UF:\")") + onde},
        {"update c000004 set CRT = ''",
         QStringLiteral("Informe o regime tributário da empresa emitente (campo \"CRT\")") + onde},
        {"update c000004 set ENDERECO_NUMERO = ' '",
         QStringLiteral("Informe o número do endereço da empresa emitente (campo \"Número:\" do endereço)") + onde},
        {"delete from c000004", QStringLiteral("Cadastre a empresa emitente") + onde},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // Restores the three fields before each case, so that the message belongs to the field
        // broken in this round and not to one left over from the round before.
        b.executar(QStringLiteral("update c000004 set UF = 'SP', CRT = '1', ENDERECO_NUMERO = '10' where CODIGO = '000001'"));
        b.executar(QString::fromLatin1(c.sql));
        try {
            converter("000010");
            ADD_FAILURE() << "not refused";
        } catch (const vendas::RecusaVenda& r) {
            EXPECT_EQ(r.texto(), c.texto);
        }
        // Ends the transaction of the refused conversion, so that the checks and the next round do
        // not run inside it.
        b.conexao.desfazer();
        EXPECT_EQ(contar(QStringLiteral("c000061")), 0);
        // The sale's mark is still null, which reads back as an empty text.
        EXPECT_EQ(linha(QStringLiteral("select SIT_NFE from c000048 where CODIGO = '000010'")), QString());
    }
}

// Step 6's choice as one table: the client decides whose codes count, the
// CSOSN the CFOP and rate, and CST 010/060/070 overrides both.
TEST(TributacaoNota, EscolhaDeCfopCsosnECst) {
    using vendas::ClienteTributacao;
    // One row of the table: the client and the product's two codes go in; the codes, the CFOP and
    // the rate to be used come out.
    struct Caso {
        const char* nome;
        ClienteTributacao cliente;
        const char *csosn, *cst;
        const char *csosnEsperado, *cstEsperado, *cfop;
        double icms;
    };
    // The fields are client type, registration and state. The clients differ from one another in
    // the things the choice looks at: type, a registration that is present, exempt or empty, and a
    // state that is the same, another or missing.
    const ClienteTributacao pessoa{1, QStringLiteral("12.345.678-9"), QStringLiteral("SP")};
    const ClienteTributacao empresa{2, QStringLiteral("110.042.490.114"), QStringLiteral("SP")};
    const ClienteTributacao isenta{2, QStringLiteral("isento"), QStringLiteral("SP")};
    const ClienteTributacao semRg{2, QString(), QStringLiteral("SP")};
    const ClienteTributacao outroEstado{2, QStringLiteral("110.042.490.114"), QStringLiteral("MG")};
    const ClienteTributacao semUf{1, QString(), QString()};
    // Natural persons and companies without a usable registration get 102/000 and 5102. A
    // registered company keeps the product's codes, except that 102 resets the CST to 000. CSOSN
    // 500 or 201 then gives 5405 with the product's rate, but a CST of 010, 060 or 070 takes
    // precedence and gives 5101 with the sale's rate. A client in another state gets the same
    // choice with a CFOP that starts with 6.
    const Caso casos[] = {
        {"pessoa fisica", pessoa, "500", "060", "102", "000", "5102", 7},
        {"empresa com inscricao, 500/060: CST manda", empresa, "500", "060", "500", "060", "5101", 7},
        {"empresa com inscricao, 500/000", empresa, "500", "000", "500", "000", "5405", 18},
        {"empresa com inscricao, 102/060: 102 zera o CST", empresa, "102", "060", "102", "000", "5102", 7},
        {"empresa isenta", isenta, "500", "060", "102", "000", "5102", 7},
        {"empresa sem inscricao", semRg, "201", "010", "102", "000", "5102", 7},
        {"outro estado, 201/000", outroEstado, "201", "000", "201", "000", "6405", 18},
        {"outro estado, 201/070", outroEstado, "201", "070", "201", "070", "6101", 7},
        {"UF vazia: comprou na loja, mesmo estado", semUf, "500", "060", "102", "000", "5102", 7},
    };
    for (const Caso& c : casos) {
        // The last two arguments are the rate of the sale and the rate of the product. They are 7
        // and 18 so that the result shows which of them was chosen.
        const vendas::TributacaoItem t = vendas::escolherTributacao(
            c.cliente, QStringLiteral("SP"), QString::fromLatin1(c.csosn), QString::fromLatin1(c.cst), 7, 18);
        EXPECT_EQ(t.csosn, QString::fromLatin1(c.csosnEsperado)) << c.nome;
        EXPECT_EQ(t.cst, QString::fromLatin1(c.cstEsperado)) << c.nome;
        EXPECT_EQ(t.cfop, QString::fromLatin1(c.cfop)) << c.nome;
        // Exact comparison of doubles is fine here because the chosen rate is handed through
        // without arithmetic.
        EXPECT_EQ(t.icms, c.icms) << c.nome;
    }
}

// The sale discount is spread by the items' totals (40 of 100 takes 4 of
// 10); the header's discount is the items' and the products' value follows.
// Thirds of a discount still add up to it to the cent.
TEST_F(NotaVendaTeste, DescontoDaVendaRateadoNosItens) {
    // Items of 40 and 60 share a discount of 10, so they take 10 x 40 / 100 = 4 and 10 x 60 / 100
    // = 6.
    venda("000010", "000001", "100", "10", "90");
    movimento("M00001", "000010", "000001", "000123", 2, "20", "0", "40", 17);
    movimento("M00002", "000010", "000001", "000123", 3, "20", "0", "60", 17);
    converter("000010");
    // SUBTOTAL keeps the amount before the discount and TOTAL the amount after it: 40 - 4 = 36 and
    // 60 - 6 = 54.
    EXPECT_EQ(linha(QStringLiteral("select list(DESCONTO || ':' || TOTAL || ':' || SUBTOTAL, ' ') from "
                                   "(select * from c000062 order by ITEM)")),
              QStringLiteral("4.000000000000000:36.00000000000000:40.00000000000000 "
                             "6.000000000000000:54.00000000000000:60.00000000000000"));
    // The header agrees with its items: products 100 before the discount, discount 4 + 6 = 10,
    // total 90.
    EXPECT_EQ(linha(QStringLiteral("select DESCONTO || '|' || VALOR_PRODUTOS || '|' || TOTAL_NOTA from c000061")),
              QStringLiteral("10.00000000000000|100.0000000000000|90.00000000000000"));

    // Three equal items share 10, which does not divide evenly into cents. The first two take 3.33
    // and the last takes the remaining 3.34. Rounding each share alone would add up to 9.99.
    venda("000011", "000001", "30", "10", "20");
    for (const char* m : {"M00003", "M00004", "M00005"})
        movimento(m, "000011", "000001", "000123", 1, "10", "0", "10", 17);
    converter("000011");
    // The filter leaves out the items of the first sale, whose movement codes end at M00002.
    EXPECT_EQ(linha(QStringLiteral("select list(DESCONTO, ' ') from (select * from c000062 where CODLANCAMENTO > 'M00002' "
                                   "order by ITEM)")),
              QStringLiteral("3.330000000000000 3.330000000000000 3.340000000000000"));
    EXPECT_EQ(b.real(QStringLiteral("select sum(DESCONTO) from c000062 where CODNOTA = (select CODIGO from c000061 "
                                    "where NUMERO = '000042')")),
              10.0);
}

// CSOSN 201 at a substitute store: base 100, ICMS 18, ST base 140 (margin
// 40) and ST 7.20, which the invoice total adds; a Simples store without a
// credit mark carries the no-credit texts.
TEST_F(NotaVendaTeste, SubstituicaoETextosDoSimples) {
    // As a substitute store the issuer must charge the substitution tax itself. The Simples mark
    // is turned off so that no legal text is expected in INF1.
    b.executar(QStringLiteral("update c000004 set SUBSTITUTO_TRIBUTARIO = 'S', OPTANTE_SIMPLES = 'N' "
                              "where CODIGO = '000001'"));
    // With its original CST 010 the product would fall under 5101 at the sale's rate. CST 000 lets
    // CSOSN 201 decide, which leads to 5405 and the substitution values checked below.
    b.executar(QStringLiteral("update c000025 set CST = '000' where CODIGO = '000200'"));
    venda("000010", "000002", "100", "0", "100");
    movimento("M00001", "000010", "000002", "000200", 2, "50", "0", "100", 17);
    converter("000010");
    // The rate is the product's 18, not the 17 of the sale item. The base with margin is 100 x
    // 1.40 = 140, its tax is 140 x 18% = 25.20, and taking off the 18.00 already due leaves 7.20.
    EXPECT_EQ(linha(QStringLiteral("select CSOSN || '|' || CFOP || '|' || BASE_CALCULO || '|' || VALOR_ICMS || '|' || "
                                   "BASE_SUB || '|' || ICMS_SUB || '|' || CEST from c000062")),
              QStringLiteral("201|5405|100.0000000000000|18.00000000000000|140.0000000000000|7.200000000000000|"
                             "1700100"));
    // The substitution tax is added to what the client pays, 100 + 7.20 = 107.20, while the
    // store's own tax of 18.00 is not added.
    EXPECT_EQ(linha(QStringLiteral("select TOTAL_NOTA || '|' || BASE_CALCULO || '|' || VALOR_ICMS || '|' || "
                                   "ICMS_SUB || '|' || INF1 from c000061")),
              QStringLiteral("107.2000000000000|100.0000000000000|18.00000000000000|7.200000000000000|"));

    // the Simples texts: no mark, credit (201), credit with value (101 with any 201)
    b.executar(QStringLiteral("update c000004 set SUBSTITUTO_TRIBUTARIO = 'N', OPTANTE_SIMPLES = 'S', ISS = 2.5 "
                              "where CODIGO = '000001'"));
    // Client 000001 is a natural person, so the item is sold under 102 although its product says
    // 201. Without a credit code on the invoice the text denies credit for ICMS, ISS and IPI
    // alike.
    venda("000011", "000001", "200", "0", "200");
    movimento("M00002", "000011", "000001", "000200", 4, "50", "0", "200", 17);
    converter("000011");
    EXPECT_EQ(linha(QStringLiteral("select INF1 || '|' || INF2 || '|' || INF3 || '|' || "
                                   "BASE_CALCULO from c000061 where NUMERO = '000042'")),
              QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL|"
                             "NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI||0.000000000000000"));
    // Gives the second product CSOSN 101, the code that makes the invoice state the credit as an
    // amount.
    b.executar(QStringLiteral("update c000025 set CSOSN = '101' where CODIGO = '000123'"));
    // One item under 201 and one under 101, 100 each. The credit is worked out on both: 200 x 2.5%
    // = 5.00, with the 2.5 coming from the store's ISS field. INF2 now denies credit for ISS and
    // IPI only, since ICMS is granted in INF3.
    venda("000012", "000002", "200", "0", "200");
    movimento("M00003", "000012", "000002", "000200", 2, "50", "0", "100", 17);
    movimento("M00004", "000012", "000002", "000123", 5, "20", "0", "100", 17);
    converter("000012");
    EXPECT_EQ(linha(QStringLiteral("select INF2 || '|' || INF3 || '|' || INF4 from c000061 where NUMERO = '000043'")),
              QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ISS E DE IPI|"
                             "PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 5,00|"
                             "CORRESPONDENTE A 2,50% NOS TERMOS DO ART.23 DA LC 123/2006"));
    // Takes the 101 away again. The next sale has a single item under 201, which allows the credit
    // but states neither amount nor percentage, so INF3 has a different wording.
    b.executar(QStringLiteral("update c000025 set CSOSN = '500' where CODIGO = '000123'"));
    venda("000013", "000002", "100", "0", "100");
    movimento("M00005", "000013", "000002", "000200", 2, "50", "0", "100", 17);
    converter("000013");
    EXPECT_EQ(linha(QStringLiteral("select INF3 from c000061 where NUMERO = '000044'")),
              QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS, NOS TERMOS DO ART.23 DA LC 123/2006"));
}

// Receivables become duplicates "01", "02" coded from the items' counter; a
// second conversion and a cancelled sale are refused and write nothing.
TEST_F(NotaVendaTeste, DuplicatasESegundaTentativa) {
    venda("000010", "000001", "100", "0", "100");
    movimento("M00001", "000010", "000001", "000123", 5, "20", "0", "100", 17);
    // Two instalments of 50 make up the sale total of 100. Their order by due date matches the
    // numbers 01 and 02 expected on the duplicates.
    receber("R00001", "000010", "2026-04-09", "000010/01", "50");
    receber("R00002", "000010", "2026-05-09", "000010/02", "50");
    const vendas::NotaDaVenda n = converter("000010");
    // The duplicates get codes 000002 and 000003 because they draw from the same counter as the
    // items, and the one item took 000001 first. Both %1 markers are replaced by the invoice code
    // in a single arg call.
    EXPECT_EQ(linha(QStringLiteral("select list(CODIGO || ':' || COD_NOTA || ':' || NUMERO || ':' || "
                                   "cast(VENCIMENTO as date) || ':' || DOCUMENTO || ':' || VALOR || ':' || TIPO, ' ') "
                                   "from (select * from c000117 order by NUMERO)")),
              QStringLiteral("000002:%1:01:2026-04-09:000010/01:50.00000000000000:CREDIARIO "
                             "000003:%1:02:2026-05-09:000010/02:50.00000000000000:CREDIARIO")
                  .arg(n.codigo));
    EXPECT_EQ(linha(QStringLiteral("select CODIGO from c000062")), QStringLiteral("000001"));
    // The instalment count in the header is the number of receivables found for the sale.
    EXPECT_EQ(linha(QStringLiteral("select FAT_QTDE_PRESTACAO from c000061")), QStringLiteral("2"));

    // Read after the good conversion and before the refused ones, so the last check can show that
    // refusals leave the counter alone.
    const QString antes = linha(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"));
    // Returns the refusal text, or an empty text when the conversion goes through, so that an
    // unexpected success fails the comparison. Other kinds of exception are not caught and fail
    // the test.
    auto recusa = [&](const char* codigo) {
        try {
            converter(codigo);
        } catch (const vendas::RecusaVenda& e) {
            return e.texto();
        }
        return QString();
    };
    EXPECT_EQ(recusa("000010"), QStringLiteral("Esta Venda Ja Possue NFe !!!!!"));
    // This sale has no items: the refusal expected for it is the one about its cancelled state.
    venda("000011", "000001", "100", "0", "100");
    b.executar(QStringLiteral("update c000048 set SITUACAO = 2 where CODIGO = '000011'"));
    EXPECT_EQ(recusa("000011"), QStringLiteral("Esta venda está cancelada! Não é possível gerar a nota fiscal."));
    // Still the single invoice and its two duplicates from the first conversion.
    EXPECT_EQ(contar(QStringLiteral("c000061")), 1);
    EXPECT_EQ(contar(QStringLiteral("c000117")), 2);
    EXPECT_EQ(linha(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), antes);
}

// A failure at each write in turn leaves no header, item, duplicate, sale mark
// or counter step; the codes drawn stay spent, and the report names the kind.
TEST_F(NotaVendaTeste, FalhaEmCadaGravacaoNaoDeixaNada) {
    // A named exception in the database, raised by the triggers below, so that its text can be
    // recognised in the failure report.
    b.executar(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    venda("000010", "000001", "100", "0", "100");
    movimento("M00001", "000010", "000001", "000123", 5, "20", "0", "100", 17);
    receber("R00001", "000010", "2026-04-09", "000010/01", "100");
    // The tables the conversion writes, with the kind of statement used on each: header, items and
    // duplicates are inserted, the sale mark and the number counter are updated. A write added to
    // the conversion needs its own entry here to be covered.
    const std::pair<const char*, const char*> alvos[] = {
        {"c000061", "insert"}, {"c000062", "insert"}, {"c000117", "insert"},
        {"c000048", "update"}, {"c000004", "update"},
    };
    // Counts the attempts, since the expected code counters depend on how many conversions were
    // tried.
    int tentativas = 0;
    for (const auto& [tabela, evento] : alvos) {
        // Makes the chosen write fail inside the database, so the conversion meets a real error at
        // that point with the writes before it already done.
        b.executar(QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                       .arg(QLatin1String(tabela), QLatin1String(evento)));
        ++tentativas;
        try {
            converter("000010");
            ADD_FAILURE() << tabela;
        } catch (const std::exception& e) {
            // The report must start with the kind of the exception and contain the database's own
            // message, so that a user's report tells both.
            const QString t = vendas::textoFalhaNota(e);
            EXPECT_TRUE(t.startsWith(QStringLiteral("db::Erro ")) && t.contains(QStringLiteral("falha injetada")))
                << tabela << " " << t.toStdString();
        }
        // Dropped before the next round, so that a single write is broken at a time and the last
        // conversion can succeed.
        b.executar(QStringLiteral("drop trigger T_FALHA"));
        for (const char* t : {"c000061", "c000062", "c000117"})
            EXPECT_EQ(contar(QString::fromLatin1(t)), 0) << tabela << " " << t;
        // coalesce gives the unset mark and number visible values. Without it a null would turn
        // the joined text into null and hide which of the two had changed.
        EXPECT_EQ(linha(QStringLiteral("select coalesce(SIT_NFE, 0) || '|' || coalesce(CODNFSAIDA, '-') from c000048 "
                                       "where CODIGO = '000010'")),
                  QStringLiteral("0|-"))
            << tabela;
        // The number goes back with the rest of the transaction, so a failed conversion leaves no
        // gap in the invoice numbers.
        EXPECT_EQ(linha(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("41"))
            << tabela;
        // one header code and two item codes spent per attempt
        EXPECT_EQ(linha(QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000061'")),
                  QString::number(tentativas + 1));
        // One item and one duplicate draw from this counter, so it stands at 3 after the first
        // attempt and at 5 after the second. It moves by two whichever write fails, so the codes
        // are drawn before the writing gets that far.
        EXPECT_EQ(linha(QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000062'")),
                  QString::number(2 * tentativas + 1));
    }
    // With the trigger gone the same sale converts and takes 000041, the number that the five
    // failed attempts had each given back.
    EXPECT_EQ(converter("000010").numero, QStringLiteral("000041"));
}

// Two workstations converting at the same moment through a server draw two
// numbers, never one twice: the second waits on the counter's row lock.
TEST(NotaVendaServidor, DuasEstacoesNuncaOMesmoNumero) {
    // Two stations need a running server; where none can be had the test is skipped and not
    // failed.
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    // Setting a host sends the connections through the server on this machine, which is where the
    // two stations meet.
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        // Lives in its own block, so the connection used for the setup is closed before the
        // stations start.
        db::Conexao c;
        c.abrir(p);
        db::Consulta(c, QStringLiteral("update c000004 set UF = 'SP', CRT = '1', ENDERECO_NUMERO = '10'")).executar();
        // Creates sales 000000 and 000001 with one item each. The stations convert different
        // sales, so the number counter is what they compete for and not the mark on a sale.
        for (int v = 0; v < 2; ++v) {
            db::Consulta(c, QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, SUBTOTAL, DESCONTO, TOTAL, "
                                           "SITUACAO) values ('00000%1', '2026-03-09', '000001', 10, 0, 10, 1)")
                                .arg(v))
                .executar();
            db::Consulta(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNITARIO, "
                                           "DESCONTO, TOTAL, ALIQUOTA) values ('M0000%1', '00000%1', '000001', "
                                           "'000001', 1, 10, 0, 10, 0)")
                                .arg(v))
                .executar();
        }
        // The rows must be committed before the stations open their connections, or they would not
        // see them.
        c.confirmar();
    }
    // Each thread writes its own element and the main thread reads them after both joins, so no
    // lock is needed.
    QString numeros[2];
    // Counts the stations whose connections are open; it is atomic because both threads change and
    // read it.
    std::atomic<int> prontos{0};
    auto estacao = [&](int v) {
        // Each station opens its own two connections inside its thread, as two separate
        // workstations would.
        db::Conexao conexao{db::Modo::Explicito};
        db::Conexao econexao2{db::Modo::AutoCommit};
        conexao.abrir(p);
        econexao2.abrir(p);
        ++prontos;
        // Waits until the other station is connected too, so that the time taken to connect does
        // not space the two conversions apart.
        while (prontos < 2) {
        }
        // An exception leaving a thread function would end the whole program. Its text goes into
        // the result instead, where the comparison below fails and shows it.
        try {
            numeros[v] = converterVendaEmNota(conexao, econexao2, QStringLiteral("00000%1").arg(v), kAgora).numero;
        } catch (const std::exception& e) {
            numeros[v] = vendas::textoFalhaNota(e);
        }
    };
    std::thread a(estacao, 0), c(estacao, 1);
    a.join();
    c.join();
    EXPECT_NE(numeros[0], numeros[1]);
    QStringList ambos{numeros[0], numeros[1]};
    // Either station may get the first number, so the two are sorted before they are compared.
    ambos.sort();
    // Checks more than that they differ: the second number follows the first without a gap,
    // starting from the new database's first number.
    EXPECT_EQ(ambos, (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
}

}  // namespace
