#include "sped/geracao_sintegra.h"
#include "sped/sintegra_registro50.h"
#include "sped/sintegra_registro54.h"
#include "sped/sintegra_saida.h"
#include "sped_conferencia.h"

#include "core/formatos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

namespace {

using sped::CorLog;

// A line of the public layout from its fields, so a table of expected lines reads field by field.
QString campos(std::initializer_list<const char*> pecas) {
    QString r;
    for (const char* p : pecas)
        r += QString::fromLatin1(p);
    return r;
}

struct Saida {
    bool ok = false;
    QString erro;
    int aceitos = 0, recusados = 0;
    QStringList linhas;     // accepted, in the order written
    QStringList respostas;  // every answer of the formatter
    bool registro75 = false;
};

class Registros : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    core::FormatosProcesso formatos = core::formatosProcesso();

    void SetUp() override {
        // the program's decimal separator, which the error blocks' numbers follow
        core::formatosProcesso().DecimalSeparator = u',';
        conexao.abrir(banco.parametros());
        exec("insert into c000007 (CODIGO, NOME, TIPO, CPF, RG, UF) values ('000001', 'CLIENTE UM', 2, "
             "'11.222.333/0001-81', '110.042.490.114', 'SP')");
        exec("insert into c000007 (CODIGO, NOME, TIPO, CPF, UF) values ('000002', 'CLIENTE DOIS', 1, "
             "'529.982.247-25', 'MG')");
        exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000007', 'FORNECEDOR SETE', "
             "'11.222.333/0001-81', '110.042.490.114', 'SP')");
        conexao.confirmar();
    }

    void TearDown() override { core::formatosProcesso() = formatos; }

    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    // TIPO, CODIGO, NOTAFISCAL, DATA, MODELO_NF, SERIE, CFOP, CODIGO_CLIENTE, IE_CLIENTE, CNPJ_CLIENTE,
    // ALIQUOTA_ICMS, VALOR_CONTABIL, BASE_ICMS, VALOR_ICMS_CREDITADO, VALOR_ICMS_ISENTAS, VALOR_ICMS_OUTRAS,
    // NOTA_CANCELADA
    void cabecalho(const char* tabela, const char* valores) {
        exec(QStringLiteral("insert into %1 (TIPO, CODIGO, NOTAFISCAL, DATA, MODELO_NF, SERIE, CFOP, CODIGO_CLIENTE, "
                            "IE_CLIENTE, CNPJ_CLIENTE, ALIQUOTA_ICMS, VALOR_CONTABIL, BASE_ICMS, VALOR_ICMS_CREDITADO, "
                            "VALOR_ICMS_ISENTAS, VALOR_ICMS_OUTRAS, NOTA_CANCELADA) values (%2)")
                 .arg(QLatin1String(tabela), QLatin1String(valores)));
    }
    // TIPO, CODNOTA, NUM_ITEM, CD_PRODUTO, CFOP, S_TRIB, QUANTIDADE, TOTAL, SUBTOTAL, VALOR_DESCONTO, FRETE,
    // SEGURO, VALOR_IPI, OUTRAS_DESPESAS, BASE_ICMS, BASE_ICMS_SUBST, ALIQUOTA_ICMS
    void item(const char* tabela, const char* valores) {
        exec(QStringLiteral("insert into %1 (TIPO, CODNOTA, NUM_ITEM, CD_PRODUTO, CFOP, S_TRIB, QUANTIDADE, TOTAL, "
                            "SUBTOTAL, VALOR_DESCONTO, FRETE, SEGURO, VALOR_IPI, OUTRAS_DESPESAS, BASE_ICMS, "
                            "BASE_ICMS_SUBST, ALIQUOTA_ICMS) values (%2)")
                 .arg(QLatin1String(tabela), QLatin1String(valores)));
    }

    // The register over March 2019; `parar` is asked after each row with the answers so far.
    Saida rodar(const sped::RegistroSintegra& registro, const std::function<bool(const Saida&)>& parar = {}) {
        conexao.confirmar();
        sped::FormatadorSintegra formatador;
        formatador.Inicia_SIntegra();
        Saida s;
        db::Transacao t(conexao);
        sped::ContextoRegistro contexto{t, QDate(2019, 3, 1), QDate(2019, 3, 31), formatador,
                                        [&s](const QString& resposta) {
                                            s.respostas << resposta;
                                            if (resposta.startsWith(u'-'))
                                                return false;
                                            s.linhas << resposta;
                                            return true;
                                        },
                                        [&] { return parar && parar(s); }};
        s.ok = registro(contexto, s.erro, s.aceitos, s.recusados);
        s.registro75 = contexto.registro75;
        for (const QString& l : s.linhas)
            EXPECT_EQ(teste::conferirLinhaSintegra(l, QDate(2019, 3, 1), QDate(2019, 3, 31)), QString()) << l.toStdString();
        return s;
    }
};

// The three passes in order, emitter P, P and T; models 01, 1A (as 01), 03,
// 04, 06, 22 and 55 only; two CFOPs of one invoice give two lines, identical
// rows one; the number's last seven characters without blanks; the client's
// CPF/CNPJ as stored, the supplier's IE without its mask; the last day's
// evening in, the next month's first minute out.
TEST_F(Registros, Registro50TresPassesComModelosDeclarados) {
    const char* s = "SINTEGRA_SAIDA";
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5102', 1, '110042490114', '', 18, 110, 85, 15.3, 0, null, 'N'");
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5102', 1, '110042490114', '', 18, 110, 85, 15.3, 0, null, 'N'");
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5405', 1, '110042490114', '', 0, 22, 0, 0, 0, null, 'N'");
    cabecalho(s, "'S', '000002', '000011', '2019-03-31 23:30', '1A', '1', '6102', 2, 'ISENTO', '', 12, 1234.5, 1234.5, 148.14, 0, 0, 'S'");
    cabecalho(s, "'S', '000003', '  123 ', '2019-03-06', '04', '1', '5102', 1, '110042490114', '', 18, 10, 10, 1.8, 0, 0, 'N'");
    cabecalho(s, "'S', '000004', '000014', '2019-03-07', '2D', '1', '5102', 1, '110042490114', '', 18, 10, 10, 1.8, 0, 0, 'N'");
    cabecalho(s, "'S', '000005', '000015', '2019-03-07', '02', '1', '5102', 1, '110042490114', '', 18, 10, 10, 1.8, 0, 0, 'N'");
    cabecalho(s, "'S', '000006', '000016', '2019-04-01 00:00', '55', '1', '5102', 1, '110042490114', '', 18, 10, 10, 1.8, 0, 0, 'N'");
    cabecalho(s, "'E', '000007', '000012', '2019-03-15', '01', '1', '1202', 1, '110042490114', '', 0, 100, 0, 0, 100, 0, 'N'");
    cabecalho("SINTEGRA_ENTRADA", "'E', '0000000001', '0012345678', '2019-03-20 09:00', '55', '1', '1102', 7, 'ISENTO', "
                                  "'99', 18, 119, 100, 18, 0, 1, 'N'");

    const Saida r = rodar(sped::sRegistro50);
    EXPECT_TRUE(r.ok) << r.respostas.join(u'\n').toStdString();
    EXPECT_EQ(r.aceitos, 6);
    EXPECT_EQ(r.recusados, 0);
    EXPECT_EQ(r.erro, QString());
    const QString zero = QStringLiteral("0000000000000");
    EXPECT_EQ(r.linhas, (QStringList{
        campos({"50", "11222333000181", "110042490114  ", "20190305", "SP", "55", "1  ", "000010", "5102", "P",
                "0000000011000", "0000000008500", "0000000001530", "0000000000000", "0000000000000", "1800", "N"}),
        campos({"50", "11222333000181", "110042490114  ", "20190305", "SP", "55", "1  ", "000010", "5405", "P",
                "0000000002200", "0000000000000", "0000000000000", "0000000000000", "0000000000000", "0000", "N"}),
        campos({"50", "11222333000181", "110042490114  ", "20190306", "SP", "04", "1  ", "000123", "5102", "P",
                "0000000001000", "0000000001000", "0000000000180", "0000000000000", "0000000000000", "1800", "N"}),
        campos({"50", "00052998224725", "ISENTO        ", "20190331", "MG", "01", "1  ", "000011", "6102", "P",
                "0000000123450", "0000000123450", "0000000014814", "0000000000000", "0000000000000", "1200", "S"}),
        campos({"50", "11222333000181", "110042490114  ", "20190315", "SP", "01", "1  ", "000012", "1202", "P",
                "0000000010000", "0000000000000", "0000000000000", "0000000010000", "0000000000000", "0000", "N"}),
        campos({"50", "11222333000181", "110042490114  ", "20190320", "SP", "55", "1  ", "345678", "1102", "T",
                "0000000011900", "0000000010000", "0000000001800", "0000000000000", "0000000000100", "1800", "N"}),
    }));
}

// Rows of one invoice, CFOP and rate: identical ones give one line, the
// others each their own, in the order of their columns.
TEST_F(Registros, Registro50LinhasDeMesmaChave) {
    const char* s = "SINTEGRA_SAIDA";
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5102', 1, '110042490114', '', 18, 120, 85, 15.3, 0, null, 'N'");
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5102', 1, '110042490114', '', 18, 110, 85, 15.3, 0, null, 'N'");
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5102', 1, '110042490114', '', 18, 120, 85, 15.3, 0, null, 'N'");
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:31', '55', '1', '5102', 1, '110042490114', '', 18, 100, 85, 15.3, 0, null, 'N'");

    const Saida r = rodar(sped::sRegistro50);
    EXPECT_TRUE(r.ok) << r.respostas.join(u'\n').toStdString();
    const auto linha = [](const char* valor) {
        return campos({"50", "11222333000181", "110042490114  ", "20190305", "SP", "55", "1  ", "000010", "5102", "P",
                       valor, "0000000008500", "0000000001530", "0000000000000", "0000000000000", "1800", "N"});
    };
    EXPECT_EQ(r.linhas, (QStringList{linha("0000000011000"), linha("0000000012000"), linha("0000000010000")}));
}

// A refused line is counted and described, and the register goes on with
// the next rows and passes; money goes with "," and its sign, the block
// shows the columns' plain numbers; Esc stops the register where it stands.
TEST_F(Registros, Registro50RecusaDescritaEInterrupcao) {
    cabecalho("SINTEGRA_SAIDA", "'S', '000009', '  123 ', '2019-03-10', '55', '1', '5102', 1, '110042490114', '', 18, "
                                "-12.5, 0, 0, 0, null, 'N'");
    cabecalho("SINTEGRA_SAIDA", "'S', '000010', '000124', '2019-03-11', '55', '1', '5102', 1, '110042490114', '', 18, "
                                "10, 10, 1.8, 0, 0, 'N'");
    cabecalho("SINTEGRA_SAIDA", "'E', '000011', '000125', '2019-03-12', '55', '1', '1202', 2, 'ISENTO', '', 0, "
                                "10, 0, 0, 10, 0, 'N'");
    cabecalho("SINTEGRA_ENTRADA", "'E', 'C1', '0012345678', '2019-03-13', '55', '1', '1102', 7, '', '', 12.5, "
                                  "-0.5, 0, 0, 0, 0, 'N'");

    const Saida r = rodar(sped::sRegistro50);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.aceitos, 2);
    EXPECT_EQ(r.recusados, 2);
    ASSERT_EQ(r.respostas.size(), 4);
    EXPECT_TRUE(r.respostas[0].contains(QStringLiteral("\"-12,50\""))) << r.respostas[0].toStdString();
    EXPECT_TRUE(r.respostas[3].contains(QStringLiteral("\"-0,50\""))) << r.respostas[3].toStdString();
    const QString fim = QString(78, u'-');
    EXPECT_EQ(r.erro.toStdString(),
              (QStringLiteral("\r-REGISTRO 50 - Saida----------------------------------------------------------\r"
                             "    Codigo.....: 000009\r    Fornecedor.: CLIENTE UM\r    Emissao....: 10/03/2019\r"
                             "    Modelo.....: 55\r    Serie......: 1\r    Nota Fiscal: 123\r    CFOP.......: 5102\r"
                             "    Valor_Total: -12,5\r    Base ICMS..: 0\r    Valor ICMS.: 0\r    Isenta.....: 0\r"
                             "    Outras.....: \r    Aliquota...: 1800\r    Situacao...: N\r") + fim +
              QStringLiteral("\r-REGISTRO 50 - Entrada--------------------------------------------------------\r"
                             "    Codigo.....: C1\r    Fornecedor.: FORNECEDOR SETE\r    Emissao....: 13/03/2019\r"
                             "    Modelo.....: 55\r    Serie......: 1\r    Nota Fiscal: 2345678\r"
                             "    CFOP.......: 1102\r    Valor_Total: -0,5\r    Base ICMS..: 0\r    Valor ICMS.: 0\r"
                             "    Isenta.....: 0\r    Outras.....: 0\r    Aliquota...: 1250\r    Situacao...: N\r") + fim)
                  .toStdString());

    // Esc after the first answer of the outputs: nothing more, not even the other passes
    const Saida parado = rodar(sped::sRegistro50, [](const Saida& s) { return s.respostas.size() >= 2; });
    EXPECT_EQ(parado.respostas.size(), 2);
    EXPECT_EQ(parado.aceitos, 1);
    EXPECT_FALSE(parado.ok);

    // no rows of the period: nothing written, nothing counted
    exec("delete from SINTEGRA_SAIDA");
    exec("delete from SINTEGRA_ENTRADA");
    const Saida vazio = rodar(sped::sRegistro50);
    EXPECT_TRUE(vazio.ok);
    EXPECT_TRUE(vazio.respostas.isEmpty());
    EXPECT_EQ(vazio.aceitos + vazio.recusados, 0);
}

// Items in their own number order under each invoice: field 10 the gross
// value (the goods less discount, plus the discount), field 11 the discount
// alone (freight, insurance and IPI are declared elsewhere, once); a charge
// row no product value and its amount in field 11; quantity with three
// decimals; no lines for model 04; the own entries' items linked by
// the invoice's code, so two entries with one number keep their items
// apart; the purchase's charge row 991 with its number and no product; the
// supplier's CNPJ for purchases.
TEST_F(Registros, Registro54ItensDasTresPassagens) {
    const char* s = "SINTEGRA_SAIDA";
    const char* si = "SINTEGRA_SAIDA_ITEM";
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5102', 1, '', '11222333000181', 18, 110, 100, 18, 0, 0, 'N'");
    cabecalho(s, "'S', '000001', '000010', '2019-03-05 10:30', '55', '1', '5405', 1, '', '11222333000181', 0, 20, 0, 0, 0, 0, 'N'");
    item(si, "'S', '000001', '002', '000002', '5405', '060', 2, 20, 20, 0.004, 0.003, 0, 0, 0, 0, 0, null");
    item(si, "'S', '000001', '001', '000001', '5102', '000', 1.5, 100, 100, 2, 5, 1, 3, 0.5, 100, 0, 18");
    cabecalho(s, "'S', '000003', '000013', '2019-03-06', '04', '1', '5102', 1, '', '11222333000181', 18, 10, 10, 1.8, 0, 0, 'N'");
    item(si, "'S', '000003', '001', '000001', '5102', '000', 1, 10, 10, 0, 0, 0, 0, 0, 10, 0, 18");
    cabecalho(s, "'E', '000007', '000012', '2019-03-15', '01', '1', '1202', 1, '', '11222333000181', 0, 40, 0, 0, 40, 0, 'N'");
    cabecalho(s, "'E', '000008', '000012', '2019-03-15', '01', '2', '1202', 2, '', '52998224725', 0, 60, 0, 0, 60, 0, 'N'");
    item(si, "'E', '000007', '001', '000001', '1202', '000', 1, 40, 40, 0, 0, 0, 0, 0, 0, 0, 0");
    item(si, "'E', '000008', '001', '000002', '1202', '000', 3, 60, 60, 0, 0, 0, 0, 0, 0, 0, 0");
    cabecalho("SINTEGRA_ENTRADA", "'E', '0000000001', '0012345678', '2019-03-20', '55', '1', '1102', 7, 'ISENTO', '99', "
                                  "18, 150, 150, 27, 0, 0, 'N'");
    item("SINTEGRA_ENTRADA_ITEM", "'E', '0000000001', '991', '', '1102', '', 0, 50, 50, 0, 0, 0, null, 0, 50, null, 18");
    item("SINTEGRA_ENTRADA_ITEM", "'E', '0000000001', '001', '000001', '1102', '000', 1.5, 100, 100, 0, 0, 0, 0, 0, 100, 0, 18");

    const Saida r = rodar(sped::sRegistro54);
    EXPECT_TRUE(r.ok) << r.respostas.join(u'\n').toStdString();
    EXPECT_TRUE(r.registro75);
    EXPECT_EQ(r.aceitos, 6);
    const char* z = "000000000000";
    EXPECT_EQ(r.linhas, (QStringList{
        campos({"54", "11222333000181", "55", "1  ", "000010", "5102", "000", "001", "000001        ", "00000001500",
                "000000010200", "000000000200", "000000010000", z, "000000000300", "1800"}),
        campos({"54", "11222333000181", "55", "1  ", "000010", "5405", "060", "002", "000002        ", "00000002000",
                "000000002000", z, z, z, z, "0000"}),
        campos({"54", "11222333000181", "01", "1  ", "000012", "1202", "000", "001", "000001        ", "00000001000",
                "000000004000", z, z, z, z, "0000"}),
        campos({"54", "00052998224725", "01", "2  ", "000012", "1202", "000", "001", "000002        ", "00000003000",
                "000000006000", z, z, z, z, "0000"}),
        campos({"54", "11222333000181", "55", "1  ", "345678", "1102", "000", "001", "000001        ", "00000001500",
                "000000010000", z, "000000010000", z, z, "1800"}),
        campos({"54", "11222333000181", "55", "1  ", "345678", "1102", "   ", "991", "              ", "00000000000",
                z, "000000005000", "000000005000", z, z, "1800"}),
    }));

    // Esc while an invoice's items go out: its next item is not declared
    const Saida parado = rodar(sped::sRegistro54, [](const Saida& s) { return s.respostas.size() >= 1; });
    EXPECT_EQ(parado.linhas.size(), 1);

    // nothing to declare still marks register 75 as due
    exec("delete from SINTEGRA_SAIDA");
    exec("delete from SINTEGRA_ENTRADA");
    const Saida vazio = rodar(sped::sRegistro54);
    EXPECT_TRUE(vazio.ok);
    EXPECT_TRUE(vazio.respostas.isEmpty());
    EXPECT_TRUE(vazio.registro75);
}

// Each pass describes a refused item under its own heading; the own entries
// show the item's SUBTOTAL as its value, the purchases the supplier first;
// the discount shown is the item's alone.
TEST_F(Registros, Registro54RecusasDescritasPorPassagem) {
    cabecalho("SINTEGRA_SAIDA", "'S', 'A', '000010', '2019-03-05', '55', '1', '5102', 1, '', '11222333000181', 18, 1, 1, 0, 0, 0, 'N'");
    item("SINTEGRA_SAIDA_ITEM", "'S', 'A', '001', '000001', '5102', '000', 1, -1, 1, 0, 0, 0, 0, 0, 1, 0, 18");
    cabecalho("SINTEGRA_SAIDA", "'E', 'B', '12', '2019-03-06', '01', '1', '1202', 1, '', '11222333000181', 12, 7, 7, 0, 0, 0, 'N'");
    item("SINTEGRA_SAIDA_ITEM", "'E', 'B', '001', '000001', '1202', '000', 1.5, -7, 7, 0.25, 1, 0, null, 0, null, null, 12");
    cabecalho("SINTEGRA_ENTRADA", "'E', 'C', '0012345678', '2019-03-07', '55', '1', '1102', 7, '', '99', 18, 5, 5, 0, 0, 0, 'N'");
    item("SINTEGRA_ENTRADA_ITEM", "'E', 'C', '991', '', '1102', '', 0, -5, 5, 0, 0, 0, null, 0, 5, null, 18");

    const Saida r = rodar(sped::sRegistro54);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.aceitos, 0);
    EXPECT_EQ(r.recusados, 3);
    const QString fim = QString(78, u'-');
    EXPECT_EQ(r.erro.toStdString(),
              (QStringLiteral("\r-REGISTRO 54 - Saida----------------------------------------------------------\r"
                             "    CNPJ.............: 11222333000181\r    Modelo...........: 55\r"
                             "    Serie............: 1\r    Nota Fiscal......: 000010\r    CFOP.............: 5102\r"
                             "    CST..............: 000\r    Nº Item..........: 001\r    Codigo Produto...: 000001\r"
                             "    Quantidade.......: 1\r    Valor Produto....: -1\r    Valor Desconto...: 0\r"
                             "    Base ICMS........: 1\r    Base ICMS Subst..: 0\r    Valor IPI........: 0\r"
                             "    Aliquota ICMS....: 1800\r") + fim +
              QStringLiteral("\r-REGISTRO 54 - Entrada Emitida------------------------------------------------\r"
                             "    CNPJ.............: 11222333000181\r    Modelo...........: 01\r"
                             "    Serie............: 1\r    Nota Fiscal......: 12\r    CFOP.............: 1202\r"
                             "    CST..............: 000\r    Nº Item..........: 001\r    Codigo Produto...: 000001\r"
                             "    Quantidade.......: 1,5\r    Valor Produto....: 7\r    Valor Desconto...: 0,25\r"
                             "    Base ICMS........: \r    Base ICMS Subst..: \r    Valor IPI........: \r"
                             "    Aliquota ICMS....: 1200\r") + fim +
              QStringLiteral("\r-REGISTRO 54 - Entrada--------------------------------------------------------\r"
                             "    Fornecedor.......: FORNECEDOR SETE\r    CNPJ.............: 99\r"
                             "    Modelo...........: 55\r    Serie............: 1\r    Nota Fiscal......: 2345678\r"
                             "    CFOP.............: 1102\r    CST..............: \r    Nº Item..........: 991\r"
                             "    Codigo Produto...: \r    Quantidade.......: 0\r    Valor Produto....: -5\r"
                             "    Valor Desconto...: 0\r    Base ICMS........: 5\r    Base ICMS Subst..: \r"
                             "    Valor IPI........: \r    Aliquota ICMS....: 1800\r") + fim)
                  .toStdString());
}

// The run writes 50 and 54 between 11 and 90 from the tables it has just
// built, logs each register's counts and keeps the file's 90 in step.
class RunComRegistros : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    teste::RoteiroInstalado roteiro;
    std::vector<std::pair<QString, CorLog>> log;
    std::function<void(const QString&)> aoLogar;
    sped::GeracaoSintegra run{conexao, [this](const QString& t, CorLog c) {
                                  log.emplace_back(t, c);
                                  if (aoLogar)
                                      aoLogar(t);
                              }};
    QString arquivo;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        exec("update c000004 set FILIAL = 'LOJA TESTE LTDA', CNPJ = '11.222.333/0001-81', IE = '110042490114', "
             "CIDADE = 'Campinas', UF = 'SP', ENDERECO = 'Rua Um', NUMERO = '10', BAIRRO = 'Centro', "
             "CEP = '13010-000', RESPONSAVEL = 'Ana', TELEFONE = '1933334444', ECF = 'S', CONTRIBUINTE_IPI = 'N', "
             "SUBSTITUTO_TRIBUTARIO = 'N' where CODIGO = '000001'");
        exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')");
        exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000001', 'ARROZ', 'KG')");
        exec("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000002', 'FEIJAO', 'KG')");
        exec("insert into c000007 (CODIGO, NOME, TIPO, CPF, RG, UF) values ('000001', 'CLIENTE UM', 2, "
             "'11.222.333/0001-81', '110.042.490.114', 'SP')");
        // a state the layout does not know: the builder takes it, register 50 refuses it
        exec("insert into c000007 (CODIGO, NOME, TIPO, CPF, UF) values ('000002', 'CLIENTE DOIS', 1, "
             "'529.982.247-25', 'XX')");
        exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000007', 'FORNECEDOR SETE', "
             "'11.222.333/0001-81', '110.042.490.114', 'SP')");
        nota("000001", "000010", "2019-03-05 10:30", "000001", "100, 0, 10, 0, 0, 110, 1");
        exec("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, TOTAL, ICMS, "
             "BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST) values ('1', '000001', 1, '000001', '5102', 60, "
             "0, 60, 18, 60, 10.8, 0, 0, 1, '000')");
        exec("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, TOTAL, ICMS, "
             "BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST) values ('2', '000001', 2, '000002', '5405', 40, "
             "0, 40, 0, 0, 0, 0, 0, 2, '060')");
        nota("000002", "000011", "2019-03-31 18:00", "000002", "10, 0, 0, 0, 0, 10, 1");
        exec("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, TOTAL, ICMS, "
             "BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST) values ('3', '000002', 1, '000001', '5102', 10, "
             "0, 10, 18, 10, 1.8, 0, 0, 1, '000')");
        exec("insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, MODELO, SERIE, CFOP, DATA_LANCAMENTO, "
             "DATA_EMISSAO, ITEM_FRETE_VALOR, ITEM_FRETE_ALIQUOTA, ITEM_FRETE_BASE, ITEM_FRETE_ICMS) values ('C1', "
             "'4567', '000001', '000007', '55', '1', '1102', '2019-03-20 09:00', '2019-03-18', 20, 18, 20, 3.6)");
        exec("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, SUBTOTAL, TOTAL, "
             "ICMS_ALIQUOTA, ICMS_BASE, ICMS_VALOR) values ('C11', 'C1', '001', '000002', '1102', '000', 4, 80, 80, "
             "18, 80, 14.4)");
        conexao.confirmar();
        arquivo = banco.pasta() + QStringLiteral("/sintegra.txt");
    }

    void exec(const char* sql) { db::Consulta(conexao, QString::fromUtf8(sql)).executar(); }
    void nota(const char* codigo, const char* numero, const char* data, const char* cliente, const char* valores) {
        db::Consulta(conexao, QStringLiteral(
            "insert into c000061 (CODIGO, NUMERO, DATA, MOVIMENTO, CODCLIENTE, CODFILIAL, MODELO_NF, SERIE_NF, "
            "FRETE_CONTA, VALOR_PRODUTOS, DESCONTO, FRETE, SEGURO, OUTRAS_DESPESAS, TOTAL_NOTA, SITUACAO) values "
            "('%1', '%2', '%3', 'S', '%4', '000001', '55', '1', 1, %5)")
            .arg(QLatin1String(codigo), QLatin1String(numero), QLatin1String(data), QLatin1String(cliente),
                 QLatin1String(valores)))
            .executar();
    }

    sped::OpcoesSintegra opcoes() {
        sped::OpcoesSintegra o;
        o.empresa = sped::lerEmpresasSintegra(conexao).front();
        o.dataInicial = QStringLiteral("01/03/2019");
        o.dataFinal = QStringLiteral("31/03/2019");
        o.caminho = arquivo;
        return o;
    }
    QStringList tipos(const QStringList& linhas) {
        QStringList r;
        for (const QString& l : linhas)
            r << l.left(2);
        return r;
    }
    const std::pair<QString, CorLog>* linhaLog(const QString& comeco) const {
        for (const auto& l : log)
            if (l.first.startsWith(comeco))
                return &l;
        return nullptr;
    }
};

TEST_F(RunComRegistros, ArquivoCom50E54ConferidoELogado) {
    ASSERT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), sped::FimGeracao::ComRecusas);
    const QStringList linhas = teste::lerArquivoSintegra(arquivo);
    EXPECT_EQ(teste::conferirArquivoSintegra(linhas, QDate(2019, 3, 1), QDate(2019, 3, 31)), QString())
        << linhas.join(u'\n').toStdString();
    // 50: the output's two CFOPs and the purchase (the second output refused); 54: the outputs' three items, the
    // output's freight row per CFOP, the purchase's item and freight row; 75: the items' products, as 54 ran
    EXPECT_EQ(tipos(linhas), (QStringList{"10", "11", "50", "50", "50", "54", "54", "54", "54", "54", "54", "54", "75",
                                          "75", "90"}));
    const auto* aceitos50 = linhaLog(QStringLiteral("3 Registro(s) tipo 50 gerado(s) com sucesso."));
    ASSERT_NE(aceitos50, nullptr);
    EXPECT_EQ(aceitos50->second, CorLog::Verde);
    const auto* recusa50 = linhaLog(QStringLiteral(
        "1 Registro(s) tipo 50 não gerado(s) por Erro\r Log de Erros: \r-REGISTRO 50 - Saida---"));
    ASSERT_NE(recusa50, nullptr);
    EXPECT_EQ(recusa50->second, CorLog::Vermelho);
    EXPECT_TRUE(recusa50->first.contains(QStringLiteral("    Fornecedor.: CLIENTE DOIS\r")));
    EXPECT_NE(linhaLog(QStringLiteral("7 Registro(s) tipo 54 gerado(s) com sucesso.")), nullptr);
    EXPECT_EQ(linhaLog(QStringLiteral("Registro(s) tipo 54 não gerado(s)")), nullptr);
    EXPECT_NE(linhaLog(QStringLiteral("15 Registro(s) gerado(s) com sucesso.")), nullptr);
    EXPECT_NE(linhaLog(QStringLiteral("1 registro(s) recusado(s) ficaram fora do arquivo; notas fiscais: 000011.")),
              nullptr);
    EXPECT_NE(linhaLog(QStringLiteral("1 Registro(s) não gerado(s) por Erro.")), nullptr);
    // the purchase's freight as its item 991: no product value, the amount as an expense
    EXPECT_TRUE(linhas.contains(campos({"54", "11222333000181", "55", "1  ", "004567", "1102", "   ", "991",
                                        "              ", "00000000000", "000000000000", "000000002000",
                                        "000000002000", "000000000000", "000000000000", "1800"})))
        << linhas.join(u'\n').toStdString();
}

// The build's lock is held until the file is written: a second workstation
// is refused while the registers read the tables, and builds once the run ended.
TEST_F(RunComRegistros, SegundaEstacaoRecusadaAteOFimDoArquivo) {
    db::Conexao segunda{db::Modo::Explicito};
    segunda.abrir(banco.parametros());
    const auto nada = [](const QString&, CorLog) {};
    const auto montarNaSegunda = [&] {
        return sped::montarTabelasSintegra(segunda, {[](db::Transacao&) { return true; }}, nada);
    };
    std::optional<sped::FimMontagem> duranteOArquivo;
    aoLogar = [&](const QString& t) {
        if (!duranteOArquivo && t.contains(QStringLiteral("Registro(s) tipo 50 gerado(s)")))
            duranteOArquivo = montarNaSegunda();
    };
    ASSERT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), sped::FimGeracao::ComRecusas);
    EXPECT_EQ(duranteOArquivo, sped::FimMontagem::EmUso);
    EXPECT_EQ(tipos(teste::lerArquivoSintegra(arquivo)).count(QStringLiteral("54")), 7);
    EXPECT_EQ(montarNaSegunda(), sped::FimMontagem::Montada);
}

// Register 54 unticked writes none; Esc seen after register 50 ends the run
// there and keeps the previous file.
TEST_F(RunComRegistros, Sem54EInterrupcaoApos50) {
    sped::OpcoesSintegra o = opcoes();
    o.registro54 = false;
    ASSERT_EQ(run.btgerarClick(o, QStringLiteral("000001")), sped::FimGeracao::ComRecusas);
    EXPECT_EQ(tipos(teste::lerArquivoSintegra(arquivo)), (QStringList{"10", "11", "50", "50", "50", "90"}));

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo\r\n");
    f.close();
    log.clear();
    aoLogar = [this](const QString& t) {
        if (t.contains(QStringLiteral("Registro(s) tipo 50 gerado(s)")))
            run.interromper();
    };
    EXPECT_EQ(run.btgerarClick(opcoes(), QStringLiteral("000001")), sped::FimGeracao::Interrompida);
    EXPECT_EQ(linhaLog(QStringLiteral("5 Registro(s) tipo 54")), nullptr);
    EXPECT_NE(linhaLog(QStringLiteral("Geração de arquivo interrompida pelo usuário em ")), nullptr);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antigo\r\n"));
}

}  // namespace
