/*
 * Runs the builders of the SINTEGRA registers 51 to 75 against a test database and compares the
 * fixed-width lines, counters and error text they leave. A test inserts rows, picks a period and
 * passes one register method to rodar, which commits the rows, lends the method a context and
 * collects the lines that come back through a callback. Lines starting with a minus are taken as
 * refusals. The fixture keeps results between calls, so periodo has to run before a second rodar
 * for the counts and texts to start from zero. Expected lines are spelled out column by column,
 * and most are also checked with an independent layout reader.
 */
#include "sped/sintegra_registros.h"
#include "sped_conferencia.h"

#include "core/formatos.h"
#include "support/banco_teste.h"
#include "support/impressao_qt.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Blank padding of n columns, so that the expected lines show field widths as numbers instead of
// long runs of spaces.
QString bl(int n) { return QString(n, u' '); }

// Shared state of the register tests. Members are destroyed in reverse order, so conexao goes
// before banco and the database object outlives the connection to it; keep that declaration order.
class Registros51a75 : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    sped::FormatadorSintegra formatador;
    QStringList linhas;   // what went to the file
    QStringList recusas;  // the formatter's refusals
    // Polled by the register through the context. periodo does not clear it, so a test that raises
    // it must lower it before another run.
    bool interrompido = false;
    // Optional hook called after a line has been stored. It also survives periodo and stays set
    // for later runs of the same test.
    std::function<void()> aoGravar;
    QDate inicio, fim;
    bool registro75 = false;      // the run's flag, kept from one register to the next
    // Overwritten from the register object at the end of each rodar, which is why periodo has no
    // need to reset them.
    int contador60D = 0, contador60I = 0;
    // Company settings and switches last across periodo, which replaces only the two date texts. A
    // changed setting therefore holds until the test sets it again.
    sped::OpcoesSintegra opcoes;
    QString erro;
    // Handed to the registers by reference. rodar does not zero them; only periodo does.
    int aceitos = 0, recusados = 0;

    // A copy of the process-wide formats, taken when the fixture is built and so before SetUp
    // changes the separator.
    core::FormatosProcesso formatos = core::formatosProcesso();

    void SetUp() override {
        // the program's decimal separator, which the error blocks' numbers follow
        core::formatosProcesso().DecimalSeparator = u',';
        conexao.abrir(banco.parametros());
        // The CNPJ is given with punctuation on purpose: the lines of 70 and 71 must carry it as
        // the bare digits 11222333000181.
        opcoes.empresa.cnpj = QStringLiteral("11.222.333/0001-81");
        opcoes.empresa.ie = QStringLiteral("110042490114");
        opcoes.empresa.uf = QStringLiteral("SP");
        // All three settings start as "S" so the registers that depend on them are active; the
        // tests switch them off one by one where that matters.
        opcoes.empresa.ecf = opcoes.empresa.contribuinte_ipi = opcoes.empresa.substituto_tributario = QStringLiteral("S");
        // February 2024 has 29 days, so the default period also covers a leap day as its last day.
        periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    }

    // The formats belong to the whole process, so without this the comma would leak into tests
    // that run later.
    void TearDown() override { core::formatosProcesso() = formatos; }

    // Sets the period in both forms the code reads, text in opcoes and QDate for the context, and
    // clears what the last run left. Database rows, the other options, the hook and the
    // interruption flag stay. The parameters hide the fields of the same name, hence the this->
    // below.
    void periodo(const QDate& inicio, const QDate& fim) {
        opcoes.dataInicial = inicio.toString(QStringLiteral("dd/MM/yyyy"));
        opcoes.dataFinal = fim.toString(QStringLiteral("dd/MM/yyyy"));
        this->inicio = inicio;
        this->fim = fim;
        registro75 = false;
        linhas.clear();
        recusas.clear();
        erro.clear();
        aceitos = recusados = 0;
    }

    // Works on the fixture's connection without committing; the rows are committed by the next
    // rodar.
    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    using Metodo = bool (sped::RegistrosSintegra::*)(QString&, int&, int&);
    // The register in a transaction of its own, as the run lends it the build's.
    bool rodar(Metodo m) {
        // Ends whatever the test's own inserts and updates have open, so the register's
        // transaction starts with them already committed.
        conexao.confirmar();
        // Declared before the context and the register, so it is still alive when both are
        // destroyed.
        db::Transacao t(conexao);
        sped::ContextoRegistro contexto{t,
                                        inicio,
                                        fim,
                                        formatador,
                                        [this](const QString& l) {
                                            // A line that starts with a minus is the formatter's
                                            // refusal. Returning false tells the register so, and
                                            // the text goes to recusas, keeping linhas limited to
                                            // accepted lines.
                                            if (l.startsWith(u'-')) {
                                                recusas << l;
                                                return false;
                                            }
                                            linhas << l;
                                            // The hook runs after the line is stored, so an
                                            // interruption it raises leaves that line in the
                                            // result. The test for empty is needed because calling
                                            // an empty std::function throws.
                                            if (aoGravar)
                                                aoGravar();
                                            return true;
                                        },
                                        [this] { return interrompido; },
                                        registro75};
        sped::RegistrosSintegra reg(contexto, opcoes);
        // Calls the chosen register through the member pointer. erro and the two counters are the
        // fixture's own, so their values from an earlier call go in as they are.
        const bool ok = (reg.*m)(erro, aceitos, recusados);
        // Carries the flag back so that the next rodar starts with it, as consecutive registers of
        // one run would.
        registro75 = contexto.registro75;
        // The 60D and 60I counters live in the register object, which ends with this function, so
        // they are copied out here.
        contador60D = reg.contador60D();
        contador60I = reg.contador60I();
        return ok;
    }
    // every line the formatter gave was taken whole by the layout's own reader
    void conferir() {
        // The reader answers with an empty text for a line it accepts, otherwise with its
        // complaint. std::as_const keeps the range loop from detaching the Qt container.
        for (const QString& l : std::as_const(linhas))
            EXPECT_EQ(teste::conferirLinhaSintegra(l, {}), QString()) << l.toStdString();
    }

    // A work-table output row: CODIGO, TIPO, DATA, MODELO_NF, NOTAFISCAL, CFOP, CNPJ_CLIENTE, then the rest.
    void saida(const QString& valores, const char* colunas = "", const QString& resto = {}) {
        // colunas and resto extend the fixed column list and value list, so both must start with a
        // comma and name the same number of items. The one arg call replaces the three markers
        // together, so a percent sign inside the values would not be taken for a marker.
        exec(QStringLiteral("insert into SINTEGRA_SAIDA (CODIGO, TIPO, DATA, MODELO_NF, NOTAFISCAL, CFOP, "
                            "CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, SERIE, NOTA_CANCELADA%1) values (%2, 'ISENTO', "
                            "'RJ', '1', 'N'%3)")
                 .arg(QLatin1String(colunas), valores, resto));
    }
    // c000032: DATA, ECF_SERIE, CUPOM_NUMERO, CUPOM_ITEM, CODPRODUTO, CST, ALIQUOTA, QTDE, TOTAL, BASE_CALCULO
    int movimentos = 0;
    // The running number gives each row its own CODIGO within a test. caixa is separate from the
    // other values because a row without a till must be left out of the summaries, and one test
    // passes an empty one.
    void cupom(const QString& valores, const char* caixa = "'001'") {
        exec(QStringLiteral("insert into c000032 (CODIGO, MOVIMENTO, CUPOM_MODELO, ECF_CAIXA, DATA, ECF_SERIE, "
                            "CUPOM_NUMERO, CUPOM_ITEM, CODPRODUTO, CST, ALIQUOTA, QTDE, TOTAL, BASE_CALCULO) "
                            "values ('%1', 2, '2D', %2, %3)")
                 .arg(++movimentos)
                 .arg(QLatin1String(caixa), valores));
    }
};

// The situation of an item: its CST's letter, or its rate in four digits.
TEST(SituacaoSintegra, CstOuAliquota) {
    // In these cases the last two CST digits choose the letter, so 210 gives F just as 020 and 060
    // do, and the letter wins over the rate: 020 at 18 is F, not 1800. CST 000 or an empty one
    // gives the rate in hundredths, 12.5 becoming 1250 and 0 becoming 0000. A trailing blank in
    // the CST changes nothing.
    const struct {
        const char* cst;
        double aliquota;
        const char* esperado;
    } casos[] = {{"020", 18, "F"}, {"060", 0, "F"}, {"210", 7, "F"}, {"040", 18, "I"}, {"030", 0, "I"},
                 {"041", 18, "N"}, {"090", 0, "N"}, {"000", 18, "1800"}, {"000", 7, "0700"}, {"000", 12.5, "1250"},
                 {"000", 0, "0000"}, {"", 17, "1700"}, {"020 ", 18, "F"}};
    for (const auto& c : casos)
        EXPECT_EQ(sped::situacaoTributariaSintegra(QString::fromLatin1(c.cst), c.aliquota), QLatin1String(c.esperado))
            << c.cst << " " << c.aliquota;
    // The last seven characters are kept, so the leading blank and the 1 drop out. A shorter
    // number comes back without zero padding; the six-digit padding seen in the lines happens
    // elsewhere.
    EXPECT_EQ(sped::numeroNotaRegistro(QStringLiteral(" 12345678")), QStringLiteral("2345678"));
    EXPECT_EQ(sped::numeroNotaRegistro(QStringLiteral("123")), QStringLiteral("123"));
    // This test does not use the fixture, so the comma expected here does not come from the
    // separator that SetUp sets.
    EXPECT_EQ(sped::textoValorSintegra(1234.5), QStringLiteral("1234,50"));
    // A half cent rounds away from zero for negatives too, to -0,01 and not to zero.
    EXPECT_EQ(sped::textoValorSintegra(-0.005), QStringLiteral("-0,01"));
    EXPECT_EQ(sped::textoQuantidadeSintegra(2.5), QStringLiteral("2,500"));
}

// 51 and 53 take the outputs of models 01, 55 and 1A and the accounting
// side's entry documents of any company; each asks its company setting, and
// 53 raises the product-table flag whatever the setting.
TEST_F(Registros51a75, Registros51e53PorAjusteDaEmpresa) {
    // The only output here with tax substitution values, so the only one that 53 may take. The
    // same row feeds 51, where 100.5 must appear as 10050 cents.
    saida("'1', 'S', '2024-02-05 10:00', '55', '000123', '5102', '11444777000161'", ", VALOR_CONTABIL, "
          "VALOR_IPI_CREDITADO, VALOR_IPI_ISENTAS, VALOR_IPI_OUTRAS, BASE_SUBSTITUICAO, VALOR_SUBSTITUICAO, "
          "VALOR_DESPESAS", ", 100.5, 10, 0, 2, 80, 14.4, 1.25");
    saida("'1', 'S', '2024-02-05 10:00', '55', '000123', '6102', '11444777000161'");  // a second CFOP
    saida("'2', 'S', '2024-02-29 23:00', '1A', '000124', '5102', '11444777000161'");  // the last day's evening
    // This row and the next two must each be left out for a single reason: model 04, an entry in
    // the output table, and a date on the day after the period.
    saida("'3', 'S', '2024-02-06', '04', '000125', '5102', '11444777000161'");
    saida("'4', 'E', '2024-02-06', '55', '000126', '1202', '11444777000161'");
    saida("'5', 'S', '2024-03-01', '55', '000127', '5102', '11444777000161'");
    // The accounting entry that does qualify. It has VALOR_SUBSTITUICAO but no BASE_SUBSTITUICAO,
    // which is enough for 53; the error block test covers the opposite case, a base without a
    // value.
    exec("insert into c000086 (TIPO, DATA, MODELO_NF, NOTAFISCAL, SERIE, CFOP, CNPJ_CLIENTE, IE_CLIENTE, "
         "UF_IE_CLIENTE, NOTA_CANCELADA, VALOR_SUBSTITUICAO) values ('E', '2024-02-10', '01', '777', '2', '1102', "
         "'00000000000191', 'ISENTO', 'DF', 'S', 3)");
    // Left out because it is an output; the next row is an entry but of model 06.
    exec("insert into c000086 (TIPO, DATA, MODELO_NF, NOTAFISCAL) values ('S', '2024-02-10', '01', '778')");
    exec("insert into c000086 (TIPO, DATA, MODELO_NF, NOTAFISCAL) values ('E', '2024-02-10', '06', '779')");

    // Only "S" turns the registers on. An empty setting counts like "N", and being switched off is
    // a success with no lines, not an error.
    for (const char* ajuste : {"S", "N", ""}) {
        opcoes.empresa.contribuinte_ipi = opcoes.empresa.substituto_tributario = QString::fromLatin1(ajuste);
        const bool sim = QByteArray(ajuste) == "S";
        periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
        EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro51));
        // ASSERT rather than EXPECT, because the indexes below would run past the list if the
        // count were wrong. The four lines are the two CFOPs of 000123, then 000124, then the
        // entry 777.
        ASSERT_EQ(linhas.size(), sim ? 4 : 0) << ajuste;
        EXPECT_EQ(aceitos, linhas.size());
        if (sim) {
            // Amounts are cents in 13 digits: 100.5 gives 10050, the IPI of 10 gives 1000 and the
            // other IPI of 2 gives 200. The IE is padded to 14 columns and the series to 3.
            EXPECT_EQ(linhas[0], QStringLiteral("5111444777000161ISENTO        20240205RJ1  0001235102") +
                                     "0000000010050" + "0000000001000" + "0000000000000" + "0000000000200" + bl(20) +
                                     "N");
            // Skips the date at columns 30 to 37 and shows that number 777 is padded to 000777 and
            // that the accounting entries come after the outputs.
            EXPECT_EQ(linhas[3].mid(2, 28) + linhas[3].mid(38, 15),
                      QStringLiteral("00000000000191ISENTO        DF2  0007771102"));
            conferir();
        }
        // The flag must still be down after 51, so that the check after 53 proves 53 raised it.
        EXPECT_FALSE(registro75);

        periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
        EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro53));
        EXPECT_TRUE(registro75);
        // only the invoices with ST
        ASSERT_EQ(linhas.size(), sim ? 2 : 0) << ajuste;
        if (sim) {
            // Unlike 51, this line carries the model after the state and the issuer letter after
            // the CFOP. The amounts are the base 80, the retained 14.4 and the expenses 1.25, in
            // cents.
            EXPECT_EQ(linhas[0], QStringLiteral("5311444777000161ISENTO        20240205RJ551  0001235102P") +
                                     "0000000008000" + "0000000001440" + "0000000000125" + "N" + " " + bl(29));
            // Column 55, right after the CFOP, holds the issuer: P for the output document, T for
            // the entry.
            QString emitentes;
            for (const QString& l : std::as_const(linhas))
                emitentes += l.at(55);
            EXPECT_EQ(emitentes, QStringLiteral("PT"));
            conferir();
        }
    }
}

// A refused line is counted and described in the program's words, with
// the label widths of each pass; the register goes on.
TEST_F(Registros51a75, BlocosDeErro51e53) {
    // The CNPJ ends in 62 where the valid one used elsewhere ends in 61, so its check digits fail.
    // VALOR_IPI_OUTRAS is left null while VALOR_IPI_ISENTAS is 0, to tell the two apart in the
    // block.
    saida("'1', 'S', '2024-02-10', '55', '000777', '5102', '11444777000162'",
          ", VALOR_CONTABIL, VALOR_IPI_CREDITADO, VALOR_IPI_ISENTAS, BASE_SUBSTITUICAO", ", 100.5, 10, 0, 7.25");
    // Refused for its state XX. The blanks around 4567 are deliberate: the blocks of 51 and 53
    // treat them differently.
    exec("insert into c000086 (TIPO, DATA, MODELO_NF, NOTAFISCAL, SERIE, CFOP, CNPJ_CLIENTE, IE_CLIENTE, "
         "UF_IE_CLIENTE, NOTA_CANCELADA, VALOR_CONTABIL, BASE_SUBSTITUICAO) values ('E', '2024-02-11', '01', "
         "' 4567 ', '2', '1102', '00000000000191', 'ISENTO', 'XX', 'N', 3, 2)");
    // A good row after a bad one: accepting it proves that a refusal does not end the register.
    saida("'2', 'S', '2024-02-12', '55', '000778', '5102', '11444777000161'");

    // One refused line is enough for a false result, even though another line was accepted.
    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro51));
    EXPECT_EQ(aceitos, 1);
    EXPECT_EQ(recusados, 2);
    // Blocks follow each other in the same text, each field opened by a carriage return. A null
    // shows as nothing and a zero as 0; amounts use the comma without padded decimals, as in
    // 100,5. Cod_Pedidos shows the invoice number 000777, not the row's CODIGO 1.
    EXPECT_EQ(erro, QStringLiteral("\r CLIENTE EMITENTE DE IPI"
                                   "\r    Cod_Pedidos..: 000777\r    CNPJ.........: 11444777000162"
                                   "\r    IE...........: ISENTO\r    Emissao......: 10/02/2024\r    UF...........: RJ"
                                   "\r    Serie........: 1\r    Nro..........: 000777\r    CFOP.........: 5102"
                                   "\r    Valor Total..: 100,5\r    Valor IPI....: 10\r    Isenta IPI...: 0"
                                   "\r    Outras IPI...: \r    Brancos......: \r    Situacao.....: N"
                                   "\r CLIENTE EMITENTE DE IPI"
                                   "\r    Cod_NF_Entrada: 4567\r    CNPJ..........: 00000000000191"
                                   "\r    IE............: ISENTO\r    Emissao.......: 11/02/2024"
                                   "\r    UF............: XX\r    Serie.........: 2\r    Nro...........: 4567"
                                   "\r    CFOP..........: 1102\r    Valor Total...: 3\r    Valor IPI.....: "
                                   "\r    Isenta IPI....: \r    Outras IPI....: \r    Brancos.......: "
                                   "\r    Situacao......: N"));

    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro53));
    // The third invoice has no substitution values, so 53 does not touch it and only the two bad
    // rows are counted.
    EXPECT_EQ(recusados, 2);
    // Here Cod_NF_Entrada keeps the stored blanks around 4567 while Nro is trimmed; in the block
    // of 51 both are trimmed.
    EXPECT_EQ(erro, QStringLiteral("\r  Cod_Pedidos: 000777\r  CNPJ.......: 11444777000162\r  IE.........: ISENTO"
                                   "\r  Emissao....: 10/02/2024\r  UF.........: RJ\r  Modelo.....: 55"
                                   "\r  Serie......: 1\r  Nro........: 000777\r  CFOP.......: 5102"
                                   "\r  Emitente...: P\r  Base ICMS..: 7,25\r  ICMS Retido: \r  Despesas...: "
                                   "\r  Situacao...: N\r  Brancos....: "
                                   "\r    Cod_NF_Entrada:  4567 \r  CNPJ........: 00000000000191"
                                   "\r  IE..........: ISENTO\r  Emissao.....: 11/02/2024\r  UF..........: XX"
                                   "\r  Modelo......: 01\r  Serie.......: 2\r  Nro.........: 4567"
                                   "\r  CFOP........: 1102\r  Emitente....: T\r  Base ICMS...: 2"
                                   "\r  ICMS Retido.: \r  Despesas....: \r  Situacao....: N\r  Brancos.....: "));
}

// Guides of the period, the last day whole; a company that is no tax
// substitute declares none.
TEST_F(Registros51a75, Registro55PeriodoSemiAberto) {
    const char* colunas = "insert into sintegra_gnre (Cod_Sintegra_GNRE, cnpj_subst, ie_subst, datahora_gnre, uf_subst, "
                          "uf_favorecida, banco_gnre, agencia_gnre, nro_gnre, valor_gnre, data_vencimento, "
                          "mes_ano_referencia, nro_convenio) values ";
    // Midnight of the first day is the earliest moment that counts. The CNPJ has punctuation that
    // must be gone from the line.
    exec(QString::fromLatin1(colunas) + "('1', '11.444.777/0001-61', '110042490114', '2024-02-01 00:00', 'SP', "
                                        "'RJ', '001', '1234', 'G1', 150.5, '2024-02-10', '022024', '81/93')");
    exec(QString::fromLatin1(colunas) + "('2', '11444777000161', '110042490114', '2024-02-29 16:45', 'SP', 'MG', "
                                        "'237', '0001', 'G2', 10, '2024-03-10', '02/2024', '')");
    // Midnight of the day after the period is the first moment that no longer counts, so the upper
    // limit is exclusive.
    exec(QString::fromLatin1(colunas) + "('3', '11444777000161', '110042490114', '2024-03-01 00:00', 'SP', 'MG', "
                                        "'237', '0001', 'G3', 10, '2024-03-10', '02/2024', '')");
    // Refused by its favoured state ZZ; the null due date and the unusual agreement number are
    // there to be seen in the block.
    exec(QString::fromLatin1(colunas) + "('4', '11444777000161', '110042490114', '2024-02-15', 'SP', 'ZZ', "
                                        "'237', '0001', 'G4', 20.25, null, '02/2024', 'P1')");

    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro55));
    ASSERT_EQ(linhas.size(), 2);
    // The value 150.5 becomes 15050 in 13 digits, the guide number fills 20 columns and the
    // agreement 30.
    EXPECT_EQ(linhas[0], QStringLiteral("5511444777000161110042490114  20240201SPRJ0011234G1") + bl(18) +
                             "0000000015050" + "20240210" + "022024" + "81/93" + bl(25));
    // The time 16:45 is dropped from the line, though it was stored with the date.
    EXPECT_EQ(linhas[1].mid(30, 8), QStringLiteral("20240229"));
    conferir();
    EXPECT_EQ(recusados, 1);
    // The block shows the fields as stored, 02/2024 with its slash, and leaves the missing due
    // date empty.
    EXPECT_EQ(erro, QStringLiteral("\r    Cod_Sintegra_GNRE: 4\r    CNPJ: 11444777000161\r    IE: 110042490114"
                                   "\r    Data_GNRE: 15/02/2024\r    UF Substituto: SP\r    UF Favorecida: ZZ"
                                   "\r    Banco: 237\r    Agencia: 0001\r    Nro GNRE: G4\r    Valor GNRE: 20,25"
                                   "\r    Vencimento: \r    Mes/Ano: 02/2024\r    Nº Convenio: P1"));

    opcoes.empresa.substituto_tributario = QStringLiteral("N");
    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    // With the setting at "N" even the guide that was refused above is not looked at, so the
    // result is true.
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro55));
    EXPECT_TRUE(linhas.isEmpty());
}

// A day's summary of one printer: 60M, its fixed and rate 60A lines, the
// 60D groups by product and the 60I lines by coupon item; only 60M and 60A
// count as accepted, the 60D and 60I rows are counted apart.
TEST_F(Registros51a75, Registro60DeUmDiaDeImpressora) {
    // Only two 60A lines may come of this row: the cancellation of 5 and the rate 18 over 100.
    // Rate 12 has no base and the base of 50 has no rate, so neither gives a line.
    exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, nro_ordem_eqp, modelo_doc, "
         "nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, valor_venda_bruta, "
         "valor_total_geral, cancelamento, aliquota01, base01, aliquota02, base02, aliquota03, base03) values "
         "('7', '2024-02-05', 'BE01', 1, '2D', 10, 20, 5, 0, 1000, 50000, 5, 18, 100, 12, 0, 0, 50)");
    // DATA, ECF_SERIE, CUPOM_NUMERO, CUPOM_ITEM, CODPRODUTO, CST, ALIQUOTA, QTDE, TOTAL, BASE_CALCULO
    cupom("'2024-02-05 09:00', 'BE01', '000010', '001', '000001', '000', 18, 1, 10, 10");
    // Same product, day and printer on a second coupon: 60D merges it with the row before, 60I
    // keeps both.
    cupom("'2024-02-05 17:30', 'BE01', '000011', '001', '000001', '000', 18, 1, 20, 20");
    cupom("'2024-02-05 10:00', 'BE01', '000010', '002', '000002', '020', 18, 1, 0, 0");    // no 60D: no value
    // CST 000 at rate 0 still gives a 60D group, with 0000 as its situation.
    cupom("'2024-02-05 10:00', 'BE01', '000010', '003', '000003', '000', 0, 2.5, 4, 0");
    cupom("'2024-02-05 10:00', 'BE02', '000010', '001', '000001', '000', 18, 1, 99, 99");  // another printer
    cupom("'2024-02-06 10:00', 'BE01', '000012', '001', '000001', '000', 18, 1, 99, 99");  // another day
    cupom("'2024-02-05 10:00', 'BE01', '000013', '001', '000001', '000', 18, 1, 99, 99", "''");  // no till

    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro60));
    QStringList tipos;
    for (const QString& l : std::as_const(linhas))
        tipos << l.left(3);
    EXPECT_EQ(tipos.join(u' '), QStringLiteral("60M 60A 60A 60D 60D 60I 60I 60I 60I"));
    ASSERT_EQ(linhas.size(), 9);
    // After the serial padded to 20 columns come order 001, model 2D, counters 000010 and 000020,
    // Z 000005 and restart 000, then gross sale and grand total in cents of 16 digits.
    EXPECT_EQ(linhas[0], QStringLiteral("60M20240205BE01") + bl(16) + "0012D000010000020000005000" +
                             "0000000000100000" + "0000000005000000" + bl(37));
    // Column 31 starts the situation, four characters, followed by 12 digits of cents, so the
    // cancellation of 5 reads CANC and 500.
    EXPECT_EQ(linhas[1].mid(31, 16), QStringLiteral("CANC000000000500"));
    EXPECT_EQ(linhas[2].mid(31, 16), QStringLiteral("1800000000010000"));
    // product 000001 summed over its two coupons; 000003 at rate 0
    EXPECT_EQ(linhas[3].mid(31), QStringLiteral("000001") + bl(8) + "0000000002000" + "0000000000003000" +
                                     "0000000000003000" + "1800" + "0000000000540" + bl(19));
    EXPECT_EQ(linhas[4].mid(31, 6) + linhas[4].mid(90, 4), QStringLiteral("0000030000"));
    // Item 002 of coupon 000010: its zero value kept it out of the 60D lines but not out of 60I.
    EXPECT_EQ(linhas[7].mid(31, 17) + linhas[7].mid(94, 4), QStringLiteral("2D000010002000002F   "));
    conferir();
    // The 60M and its two 60A lines; the 60D and 60I lines show up only in the counters below.
    EXPECT_EQ(aceitos, 3);
    EXPECT_EQ(contador60D, 3);  // the group without value is gone past too
    EXPECT_EQ(contador60I, 4);

    // With both switches off the run must stop at the 60M and 60A lines and leave the 60D counter
    // at zero.
    opcoes.registro60D = false;
    opcoes.registro60I = false;
    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro60));
    EXPECT_EQ(linhas.size(), 3);
    EXPECT_EQ(contador60D, 0);

    // no summary in the period: nothing, whatever the coupons
    periodo(QDate(2024, 2, 6), QDate(2024, 2, 29));
    // From the 6th on there is a coupon of BE01 but no row in sintegra_reg60. The summary row
    // drives everything else, so without it no 60D or 60I is written either.
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro60));
    EXPECT_TRUE(linhas.isEmpty());
}

// ST, exempt and not-taxed coupon items declare their value with no base
// and no ICMS in 60D and 60I; a taxed item its rate over its value.
TEST_F(Registros51a75, Registro60SemIcmsForaDaAliquota) {
    // No rate or cancellation columns are filled, so this summary gives a 60M and no 60A line, and
    // what follows are the item lines alone.
    exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, nro_ordem_eqp, modelo_doc, "
         "nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, valor_venda_bruta, "
         "valor_total_geral) values ('7', '2024-02-05', 'BE01', 1, '2D', 10, 20, 5, 0, 1000, 50000)");
    // Each case sells 20.94 at a rate of 18. Only CST 000 may use the rate: 20.94 x 0.18 is
    // 3.7692, rounded to 3.77, hence 377 cents.
    const struct {
        const char* cst;
        const char* situacao;
        qint64 base, icms;  // cents
    } casos[] = {{"060", "F   ", 0, 0}, {"040", "I   ", 0, 0}, {"041", "N   ", 0, 0}, {"000", "1800", 2094, 377}};
    // The counter goes into both the coupon and the product code, so each case forms its own 60D
    // group and its own 60I item, and the lines keep the order of the table.
    int n = 0;
    for (const auto& c : casos)
        cupom(QStringLiteral("'2024-02-05 09:00', 'BE01', '00001%1', '001', '00000%1', '%2', 18, 1, 20.94, 20.94")
                  .arg(++n)
                  .arg(QLatin1String(c.cst)));
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro60));
    // base, situation and ICMS of each 60D and 60I line, in the cases' order
    QStringList d, i;
    // Reads three fields at given columns and joins them as text. Converting the amounts to
    // numbers drops the leading zeros, so the different widths of 60D and 60I compare alike.
    const auto texto = [](const QString& l, int base, int largura, int situacao, int icms, int larguraIcms) {
        return QStringLiteral("%1 %2 %3")
            .arg(l.mid(base, largura).toLongLong())
            .arg(l.mid(situacao, 4))
            .arg(l.mid(icms, larguraIcms).toLongLong());
    };
    for (const QString& l : std::as_const(linhas)) {
        // Columns differ between the two: in 60D the base takes 16 digits from 74, in 60I 12
        // digits from 82, and the situation and the ICMS follow directly.
        if (l.startsWith(QLatin1String("60D")))
            d << texto(l, 74, 16, 90, 94, 13);
        if (l.startsWith(QLatin1String("60I")))
            i << texto(l, 82, 12, 94, 98, 12);
    }
    QStringList esperado;
    for (const auto& c : casos)
        esperado << QStringLiteral("%1 %2 %3").arg(c.base).arg(QLatin1String(c.situacao)).arg(c.icms);
    EXPECT_EQ(d, esperado);
    EXPECT_EQ(i, esperado);
    conferir();
}

// A refused 60M, 60A, 60D and 60I each leave their block; Esc stops after
// the row in hand.
TEST_F(Registros51a75, Registro60BlocosEInterrupcao) {
    // The negative gross sale refuses the 60M, the discount of 2 still yields a 60A line, and the
    // rate 7 with a base of -3 yields none. total_final_dia differs from valor_total_geral so the
    // block shows which of them it prints.
    exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, nro_ordem_eqp, modelo_doc, "
         "nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, valor_venda_bruta, "
         "valor_total_geral, total_final_dia, brancos, desconto, aliquota02, base02, brancos_60a02) values "
         "('8', '2024-02-07', 'BE01', 1, '2D', 10, 20, 5, 0, -1, 50000, 12.5, '', 2, 7, -3, 'x')");
    // The item number AB1 is not numeric. The coupon then gives no 60D or 60I line, and no refusal
    // either.
    cupom("'2024-02-07 09:00', 'BE01', '000010', 'AB1', '000001', '000', 7, 1, 10, 10");
    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro60));
    EXPECT_EQ(recusados, 1);  // the 60M: a negative gross sale
    // Total Geral prints total_final_dia, 12,5, and not the 50000 of valor_total_geral.
    EXPECT_EQ(erro, QStringLiteral("\r    Cod_Sintegra_R60M: 8\r    Emissao...........: 07/02/2024"
                                   "\r    Nº Serie..........: BE01\r    Nº Ordem..........: 1\r    Modelo............: 2D"
                                   "\r    Nº Contador Inicio: 10\r    Nº Contador Fim...: 20"
                                   "\r    Nº Contador Z.....: 5\r    Contador Reinicio.: 0"
                                   "\r    Venda Bruta.......: -1\r    Total Geral.......: 12,5\r    Brancos...........: "));
    EXPECT_EQ(linhas.size(), 1);  // the DESC line; the item number is out of its range

    // the last day's evening counts; a quantity too wide for its field refuses the 60D and the 60I line
    exec("update sintegra_reg60 set valor_venda_bruta = 1, desconto = -2, base02 = 3, data_emissao = '2024-02-29'");
    // With three decimals 10000000000 needs 14 digits and the quantity field has 13. The value
    // stays small so that the quantity is the only cause.
    exec("update c000032 set CUPOM_ITEM = '001', DATA = '2024-02-29 22:00', QTDE = 10000000000, TOTAL = 1");
    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro60));
    // Refused 60D and 60I lines do enter this counter, although accepted ones are left out of
    // aceitos.
    EXPECT_EQ(recusados, 2);
    // The first block is the 60D's and the second the 60I's. Here amounts have two decimals and
    // the quantity three, and the ICMS is 7 percent of 1,00. The emission date loses its time.
    EXPECT_EQ(erro, QStringLiteral("\rEmissao..........: 29/02/2024\rNº Serie.........: BE01"
                                   "\rCód Produto......: 000001\rQuantidade.......: 10000000000,000"
                                   "\rValor do Produto.: 1,00\rBase de Cálc ICMS: 1,00\rAlíquota ICMS....: 7,00"
                                   "\rValor ICMS.......: 0,07\rBrancos..........: "
                                   "\r    Cod_Sintegra_R60I: 8\r    Emissao: 29/02/2024\r    Nº Serie: BE01"
                                   "\r    Modelo NF: 2D\r    Cupom : 000010\r    N.Item: 001"
                                   "\r Cód Produto: 000001\r  Quantidade: 10000000000,000\r    Valor do Produto: 1,00"
                                   "\r    Base de Cálc ICMS: 1,00\r    Alíquota ICMS: 7,00\r    Valor ICMS: 0,07"
                                   "\r    Brancos: "));
    EXPECT_EQ(linhas.size(), 2);  // 60M and the 0700 60A
    EXPECT_EQ(linhas[1].mid(31, 4), QStringLiteral("0700"));

    exec("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, modelo_doc) "
         "values ('9', '2024-02-29', 'BE02', '2D')");
    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    // Raised as soon as BE01's 60M is stored. Its 60A line is still written, since the stop comes
    // between rows, and BE02 is never started.
    aoGravar = [this] { interrompido = true; };
    // The return value is left unchecked because only the point where the run stops matters here.
    rodar(&sped::RegistrosSintegra::sRegistro60);
    EXPECT_EQ(linhas.size(), 2);  // BE01's 60M and 60A, not BE02's
    interrompido = false;
}

// 60R sums every day and printer of a month per product, rate and
// situation; a zero base takes the value; CST 000 without a rate is exempt.
TEST_F(Registros51a75, Registro60RPorMes) {
    // Given a base lower than the value, so that summing the base can be told apart from copying
    // the value.
    cupom("'2024-02-05 09:00', 'BE01', '000010', '001', '000001', '000', 18, 1, 10, 8");
    cupom("'2024-02-29 21:00', 'BE02', '000020', '001', '000001', '000', 18, 2, 20, 16");
    // The same product and rate but CST 020, which must form a group of its own.
    cupom("'2024-02-06 09:00', 'BE01', '000011', '001', '000001', '020', 18, 1, 5, 0");
    cupom("'2024-02-06 09:00', 'BE01', '000011', '002', '000003', '000', 0, 1, 4, 0");
    // This row and the next must not count, one for its serial of zeros and the other for its zero
    // quantity. Their 99 would stand out in the sum for product 000003, which has to stay at 4.
    cupom("'2024-02-06 09:00', '000000', '000012', '001', '000003', '000', 0, 1, 99, 0");
    cupom("'2024-02-06 09:00', 'BE01', '000012', '002', '000003', '000', 0, 0, 99, 0");
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro60R));
    ASSERT_EQ(linhas.size(), 3);
    // Quantity 1 + 2, value 10 + 20 and base 8 + 16, over two days and two printers.
    EXPECT_EQ(linhas[0], QStringLiteral("60R022024000001") + bl(8) + "0000000003000" + "0000000000003000" +
                             "0000000000002400" + "1800" + bl(54));
    EXPECT_EQ(linhas[1].mid(9, 6) + linhas[1].mid(68, 4), QStringLiteral("000001F   "));
    EXPECT_EQ(linhas[2].mid(9, 6) + linhas[2].mid(52, 16) + linhas[2].mid(68, 4),
              QStringLiteral("0000030000000000000400I   "));
    conferir();
    EXPECT_EQ(aceitos, 3);
}

// One 61 line per day and model, with the first and last number and the
// day's sums; 61R one line per product, rate, situation, model and month,
// always with a zero base.
TEST_F(Registros51a75, Registros61e61R) {
    // The hour, 8 + n % 10, runs from 8 to 17 and does not follow the number: 110 is earlier than
    // 101. The first and last numbers therefore have to come from the numbers, not from the times.
    // More than one invoice per hour also shows that grouping is by day.
    for (int n = 101; n <= 140; ++n)
        saida(QStringLiteral("'%1', 'S', '2024-02-05 %2:00', '02', '000%1', '5102', ''").arg(n).arg(8 + n % 10),
              ", VALOR_CONTABIL, BASE_ICMS, VALOR_ICMS_CREDITADO, VALOR_ICMS_ISENTAS, BASE_SUBSTITUICAO, ALIQUOTA_ICMS",
              QStringLiteral(", 10, 10, 1.8, 0.25, 0, 18"));
    // Model 13 on the same day must not join the line of model 02. Its two invoices, 7 + 8, give
    // 1500 cents.
    saida("'201', 'S', '2024-02-05 12:00', '13', '000005', '5102', ''", ", VALOR_CONTABIL", ", 7");
    saida("'202', 'S', '2024-02-05 13:00', '13', '000006', '5102', ''", ", VALOR_CONTABIL", ", 8");
    saida("'203', 'S', '2024-02-06', '02', '000141', '5102', ''", ", VALOR_CONTABIL", ", 1");
    // Model 55 does not belong to this register, so the 6th keeps only invoice 000141.
    saida("'204', 'S', '2024-02-06', '55', '000142', '5102', ''", ", VALOR_CONTABIL", ", 1");
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro61));
    ASSERT_EQ(linhas.size(), 3);
    // Forty invoices of 10 give 40000 cents, the ICMS of 1.8 each adds up to 72,00 and the exempt
    // 0.25 each to 10,00. The 28 blanks are the columns that other registers use for CNPJ and IE.
    EXPECT_EQ(linhas[0], QStringLiteral("61") + bl(28) + "20240205021    " + "000101000140" + "0000000040000" +
                             "0000000040000" + "000000007200" + "0000000001000" + "0000000000000" + "1800" + " ");
    EXPECT_EQ(linhas[1].mid(38, 2) + linhas[1].mid(45, 25), QStringLiteral("130000050000060000000001500"));
    // A day with a single invoice repeats its number as both first and last.
    EXPECT_EQ(linhas[2].mid(30, 8) + linhas[2].mid(45, 12), QStringLiteral("20240206000141000141"));
    conferir();

    // CD_PRODUTO, ALIQUOTA_ICMS, S_TRIB, MODELO_NF, DATA_EMISSAO, QUANTIDADE, TOTAL
    for (const char* i : {"'000001', 18, '000', '02', '022024', 1, 10", "'000001', 18, '000', '02', '022024', 2, 5",
                          "'000001', 12, '000', '02', '022024', 1, 3", "'000001', 18, '000', '13', '022024', 1, 4",
                          "'000002', 18, '060', '02', '022024', 1, 6", "'000003', 18, '000', '02', '022024', 0, 9",
                          "'000004', 18, '000', '55', '022024', 1, 9"})
        exec(QStringLiteral("insert into SINTEGRA_SAIDA_ITEM (CD_PRODUTO, ALIQUOTA_ICMS, S_TRIB, MODELO_NF, "
                            "DATA_EMISSAO, QUANTIDADE, TOTAL) values (%1)")
                 .arg(QLatin1String(i)));
    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro61R));
    // Product 000001 gives three lines: rate 12, then rate 18 once for model 02 and once for model
    // 13. Product 000002 gives the fourth; zero quantity drops 000003 and model 55 drops 000004.
    ASSERT_EQ(linhas.size(), 4);
    // The lower rate comes first. The base stays zero even though the value is 3.
    EXPECT_EQ(linhas[0], QStringLiteral("61R022024000001") + bl(8) + "0000000001000" + "0000000000000300" +
                             "0000000000000000" + "1200" + bl(54));
    // The two sales of model 02 are added, 1 + 2 units and 10 + 5 in value. The model has no field
    // in the line, so nothing but the amounts sets this line apart from that of model 13.
    EXPECT_EQ(linhas[1].mid(23, 13) + linhas[1].mid(36, 16) + linhas[1].mid(68, 4),
              QStringLiteral("000000000300000000000000015001800"));
    EXPECT_EQ(linhas[3].mid(9, 6) + linhas[3].mid(68, 4), QStringLiteral("0000020000"));  // F: no rate applies
    conferir();
}

// 70: the period's received freight documents with the supplier's data, then
// the issued ones with the company's; 71: one line per carried invoice.
TEST_F(Registros51a75, Registros70e71) {
    // CNPJ and IE are stored with punctuation and must reach the line as digits only.
    exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000005', 'TRANSPORTADORA', '11.444.777/0001-61', "
         "'062.307.904/0081', 'MG')");
    exec("insert into c000007 (CODIGO, NOME, CPF, RG, UF) values ('000009', 'CLIENTE', '529.982.247-25', '', 'RJ')");
    const char* compra = "insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, SERIE, CFOP, DATA_LANCAMENTO, "
                         "TOTAL_NOTA, BASE_ICMS, VALOR_ICMS, ICMS_ISENTO, ICMS_OUTRAS, TRANSP_FRETE) values ";
    // The number has ten digits but the field takes six, so 345678 is what the line shows. The
    // evening hour tests the last day once more.
    exec(QString::fromLatin1(compra) + "('1', '0012345678', '000005', '08', '1', '1353', '2024-02-29 18:00', 200, 200, "
                                       "24, 0, 0, '2-FOB')");
    // A purchase of model 55, and next one of model 01, are goods invoices and must not appear
    // among the freight documents.
    exec(QString::fromLatin1(compra) + "('2', '99', '000005', '55', '1', '1102', '2024-02-10', 1, 1, 0, 0, 0, '1')");
    exec(QString::fromLatin1(compra) + "('3', '98', '000005', '01', '1', '1102', '2024-02-10', 1, 1, 0, 0, 0, '1')");
    const char* documento = "insert into c000068 (CODIGO, NUMERO, DATA, CFOP, MODELO, SERIE, TIPO, FRETE_TOTAL, "
                            "FRETE_BASE, FRETE_ICMS, CODDESTINATARIO, CARGA_NF, SERIE_NF, MODELO_NF, DATA_NF, "
                            "VALOR_CONHECIMENTO, CARGA_NF2, SERIE_NF2, MODELO_NF2, DATA_NF2, VALOR_CONHECIMENTO2) values ";
    // Document A carries two invoices in its two sets of columns, so 71 must give two lines for
    // it.
    exec(QString::fromLatin1(documento) + "('A', '000050', '2024-02-10', '5353', '08', '1', 'PAGO', 100, 100, 12, "
                                          "'000009', '000301', '1', '55', '2024-02-09', 1000, '000302', '1', '55', "
                                          "'2024-02-09', 500)");
    // Document B has its second set of columns null. It appears in 70, but its invoice 000303 is
    // not among the lines expected of 71.
    exec(QString::fromLatin1(documento) + "('B', '000051', '2024-02-11', '5353', '07', '1', 'A PAGAR', 50, 0, 0, "
                                          "'000009', '000303', '1', '55', '2024-02-09', 10, null, null, null, null, 0)");
    // Document C has only its second set filled, which shows that an empty first invoice does not
    // hide the second. Its empty TIPO tests the freight code.
    exec(QString::fromLatin1(documento) + "('C', '000052', '2024-02-12', '5353', '09', '1', '', 60, 0, 0, "
                                          "'000009', '', '', '', null, 0, '000304', '2', '01', '2024-02-10', 70)");

    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro70));
    ASSERT_EQ(linhas.size(), 4);
    // The total takes 13 digits and the four amounts after it 14 each. The 2 near the end is the
    // first character of 2-FOB.
    EXPECT_EQ(linhas[0], QStringLiteral("70114447770001610623079040081 20240229MG081  3456781353") + "0000000020000" +
                             "00000000020000" + "00000000002400" + "00000000000000" + "00000000000000" + "2N");
    // For an issued document the CNPJ and IE are those of the company in opcoes, not the
    // recipient's.
    EXPECT_EQ(linhas[1].left(30) + linhas[1].mid(40, 2), QStringLiteral("7011222333000181110042490114  08"));
    QString fretes;
    for (const QString& l : std::as_const(linhas))
        fretes += l.mid(124, 1);
    // Column 124 of each line in order: 2-FOB gives 2, PAGO gives 1, A PAGAR gives 2 and an empty
    // type also gives 2.
    EXPECT_EQ(fretes, QStringLiteral("2122"));
    conferir();

    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro71));
    ASSERT_EQ(linhas.size(), 3);
    // a recipient without state registration is "ISENTO"
    EXPECT_EQ(linhas[0], QStringLiteral("7111222333000181110042490114  20240210SP081  000050RJ00052998224725") +
                             "ISENTO" + bl(8) +
                             "2024020955" + "1  " + "000301" + "00000000100000" + bl(12));
    EXPECT_EQ(linhas[1].mid(94, 6) + linhas[1].mid(100, 14), QStringLiteral("00030200000000050000"));
    // The third line is C's second invoice, with its own date, model, series and value.
    EXPECT_EQ(linhas[2].mid(81, 19) + linhas[2].mid(100, 14), QStringLiteral("20240210012  00030400000000007000"));
    conferir();

    // a supplier that is gone leaves its fields empty: the formatter refuses, the block shows it
    exec("delete from c000009");
    // With the issued documents gone as well, the purchase is the only row left and erro holds a
    // single block.
    exec("delete from c000068");
    periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro70));
    // The number appears as stored, 0012345678, not cut to six digits as in the line, and the
    // freight keeps its full text 2-FOB.
    EXPECT_EQ(erro, QStringLiteral("\r    Cod_Nf_Entrada: 1\r    CNPJ: \r    IE: \r    Emissao: 29/02/2024\r    UF: "
                                   "\r    Modelo: 08\r    Serie: 1\r    Sub-Serie: \r    Nº: 0012345678\r    CFOP: 1353"
                                   "\r    Total: 200\r    Base ICMS: 200\r    Valor ICMS: 24\r    Isenta: 0"
                                   "\r    Outras: 0\r    CIF/FOB: 2-FOB\r    Situacao: N"));
}

// 74 declares the inventory of the period's last day, or in January the one
// whose day after is the first day, dated the last day of the year before; 75 lists each product of
// the file once with its current description and NCM.
TEST_F(Registros51a75, Registros74e75) {
    // Its NCM has dots and its name differs from the inventory's ARROZ VELHO, so the line of 75
    // shows both the cleaning and which description is used.
    exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE, IPI, ALIQUOTA, CLASSIFICACAO_FISCAL) values "
         "('000001', 'ARROZ', 'KG', 5, 18, '1006.30.21')");
    exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE, IPI, ALIQUOTA, CLASSIFICACAO_FISCAL) values "
         "('000002', 'FEIJAO', '', 0, 7, '07133399')");
    // No NCM, IPI or ICMS rate is given, to show that nulls in those columns do not refuse the
    // line of 75.
    exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000003', 'SAL', 'UN')");
    // Product 000009 is in the inventory but has no row in c000025. The November row has
    // 2023-12-01 as its following day, which the December case must not pick up.
    for (const char* i : {"'2023-12-31', '2024-01-01', '000001', 'ARROZ VELHO', 10, 2.5, 25",
                          "'2023-12-31', '2024-01-01', '000009', 'FEIJAO ANTIGO', 3, 1, 3",
                          "'2023-11-30', '2023-12-01', '000003', 'SAL', 1, 1, 1"})
        exec(QStringLiteral("insert into inventario (DATA, DATA_POSTERIOR, CODPRODUTO, PRODUTO, ESTOQUE, CUSTO, TOTAL) "
                            "values (%1)")
                 .arg(QLatin1String(i)));
    // The second case finds the inventory through DATA_POSTERIOR and still dates it 20231231. The
    // third ends in December, so the inventory of 30 November inside its period is left out. March
    // and November 2024 have no inventory to declare, which is a success without lines.
    const struct {
        QDate inicio, fim;
        int linhas;
        const char* data;
    } casos[] = {{QDate(2023, 12, 1), QDate(2023, 12, 31), 2, "20231231"},
                 {QDate(2024, 1, 1), QDate(2024, 1, 31), 2, "20231231"},
                 {QDate(2023, 11, 1), QDate(2023, 12, 31), 2, "20231231"},
                 {QDate(2024, 3, 1), QDate(2024, 3, 31), 0, ""},
                 {QDate(2024, 11, 1), QDate(2024, 11, 30), 0, ""}};
    for (const auto& c : casos) {
        periodo(c.inicio, c.fim);
        EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro74));
        ASSERT_EQ(linhas.size(), c.linhas) << c.data;
        for (const QString& l : std::as_const(linhas))
            EXPECT_EQ(l.mid(2, 8), QLatin1String(c.data));
    }
    periodo(QDate(2023, 12, 1), QDate(2023, 12, 31));
    rodar(&sped::RegistrosSintegra::sRegistro74);
    ASSERT_EQ(linhas.size(), 2);
    // The quantity 10 has three decimals and the amount is the total of 25, not the unit cost of
    // 2.5. The company's state stands before the final blanks.
    EXPECT_EQ(linhas[0], QStringLiteral("7420231231000001") + bl(8) + "0000000010000" + "0000000002500" + "1" +
                             "00000000000000" + bl(14) + "SP" + bl(45));
    conferir();

    // January: bought, sold and in the inventory (with an older description), sold without unit, inventory only
    exec("insert into SINTEGRA_ENTRADA_ITEM (CD_PRODUTO, MODELO_NF, DATAHORA) values ('000001', '55', '2024-01-05')");
    // Product 991 has neither a row in c000025 nor one in the inventory, and it is not among the
    // three lines expected below.
    exec("insert into SINTEGRA_ENTRADA_ITEM (CD_PRODUTO, MODELO_NF, DATAHORA) values ('991', '55', '2024-01-05')");
    // Product 000001 is now bought, sold and in the inventory, and must still be listed once.
    exec("insert into SINTEGRA_SAIDA_ITEM (CD_PRODUTO, MODELO_NF, DATAHORA) values ('000001', '55', '2024-01-31 20:00')");
    exec("insert into SINTEGRA_SAIDA_ITEM (CD_PRODUTO, MODELO_NF, DATAHORA) values ('000002', '02', '2024-01-06')");
    // Sold on the day after the period, so product 000003 must not be listed for January.
    exec("insert into SINTEGRA_SAIDA_ITEM (CD_PRODUTO, MODELO_NF, DATAHORA) values ('000003', '55', '2024-02-01')");
    // Brings the inventory's products into 75, without which nothing would lead to 000009.
    opcoes.registro74 = true;
    periodo(QDate(2024, 1, 1), QDate(2024, 1, 31));
    // periodo has just cleared the run's flag, so these lines show that 75 writes them without it.
    EXPECT_TRUE(rodar(&sped::RegistrosSintegra::sRegistro75));
    ASSERT_EQ(linhas.size(), 3);
    // The NCM is reduced to its eight digits, the description is the current one in 53 columns,
    // IPI 5 reads 00500 and the ICMS rate 18 reads 1800.
    EXPECT_EQ(linhas[0], QStringLiteral("752024010120240131000001") + bl(8) + "10063021" +
                             QStringLiteral("ARROZ").leftJustified(53) + "KG    " + "00500" + "1800" + "00000" +
                             "0000000000000");
    // An empty unit is written as PC.
    EXPECT_EQ(linhas[1].mid(18, 14) + linhas[1].mid(32, 8) + linhas[1].mid(93, 6),
              QStringLiteral("000002        07133399PC    "));
    // an inventory product whose row is gone: its inventory description, no NCM, "PC", no rates
    EXPECT_EQ(linhas[2].mid(18, 6) + linhas[2].mid(32, 21) + linhas[2].mid(93, 15),
              QStringLiteral("000009") + bl(8) + "FEIJAO ANTIGO" + "PC    " + "000000000");
    conferir();

    // March: no inventory products, whatever the box; a refused line leaves its block
    periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Moves all the sales into March at once, so 000001, 000002 and 000003 are now due and the
    // January rows are no longer there to find.
    exec("update SINTEGRA_SAIDA_ITEM set DATAHORA = '2024-03-02'");
    // Ten digits do not fit the eight of the NCM field, so this product alone is refused.
    exec("update c000025 set CLASSIFICACAO_FISCAL = '1234567890' where CODIGO = '000002'");
    EXPECT_FALSE(rodar(&sped::RegistrosSintegra::sRegistro75));
    ASSERT_EQ(linhas.size(), 2);
    // The product after the refused one is still written.
    EXPECT_EQ(linhas[1].mid(18, 6), QStringLiteral("000003"));
    // The block shows the unit as PC, so the default is applied before the formatter sees the
    // line. The rates have two decimals here, unlike the plain amounts in the blocks of 51 and 53.
    EXPECT_EQ(erro, QStringLiteral("\rData Inicial.....: 01/03/2024\rData Final.......: 31/03/2024"
                                   "\rCodigo Produto...: 000002\rNCM..............: 1234567890"
                                   "\rDescricao........: FEIJAO\rUnidade..........: PC"
                                   "\rAliquota IPI.....: 0,00\rAliquota ICMS....: 7,00"
                                   "\rReducao Base ICMS: 0,00\rBase ICMS Subst..: 0,00"));
}

}  // namespace
