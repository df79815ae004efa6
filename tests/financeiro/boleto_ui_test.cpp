#include "boleto/febraban.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "financeiro/ui/boleto.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two issuers: a Bradesco account through the slip component (remittance in
// CNAB 240) and, first by name, a pre-printed form of route "3".
class TelaBoleto : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;

    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        m->vporta_impressora = pasta.filePath(QStringLiteral("lpt1.txt"));
        core::definirModulo(std::move(m));
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, NOME_AGENCIA, CONTA, CONTADIG, TITULAR) "
                           "values ('000001', '237', '1234', 'CENTRO', '12345', '6', 'LOJA EXEMPLO')"));
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, CODCONTADIG, AGENCIADIG, CODIGO_CEDENTE, "
                           "CNPJ, CONVENIO, TIPO, TIPO_BOLETO, NOSSONUMERO_INICIO, NOSSONUMERO_FIM, NOSSONUMERO_PROXIMO, "
                           "VARIACAO_MODALIDADE, MARGEM_SUPERIOR, REMESSA_UTILIZA, REMESSA_LOCAL, REMESSA_SEQUENCIA, "
                           "REMESSA_LAYOUT, INSTRUCOES_1, INSTRUCOES_2, INSTRUCOES_3) values ('000001', "
                           "'BRADESCO COBRANCA', '12345', '6', '5', '4567890', '11.222.333/0001-81', '1234567', '1', "
                           "'Padrao', '1', '99999', '123', '09', '0', 1, '%1', 1, 'FEBRABAN240', "
                           "'NAO RECEBER APOS 30 DIAS', 'JUROS DE 0,33% AO DIA', 'MULTA DE 2%')").arg(pasta.path()));
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, TIPO, NOSSONUMERO_PROXIMO, "
                           "LIN_VENCIMENTO, COL_VENCIMENTO, LIN_VALORDOC, COL_VALORDOC, LIN_DESCONTO, COL_DESCONTO, "
                           "LIN_CEDENTE, COL_CEDENTE, ENTRE_LINHAS) values ('000002', 'A PRE-IMPRESSO', '12345', '3', "
                           "'7', 1, 1, 2, 1, 3, 1, 4, 1, 2)"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, ENDERECO, BAIRRO, CIDADE, UF, CEP, SITUACAO) values "
                           "('000001', 'JOSÉ DA SILVA', '123.456.789-09', 'RUA DAS FLORES 100', 'CENTRO', 'MACEIO', "
                           "'AL', '57.020-050', 1)"));
    }
    void TearDown() override { core::definirModulo(nullptr); }
    void sql(const QString& texto) { db::Consulta(core::frmmodulo().econexao2, texto).executar(); }
    QString emissor(const QString& coluna, const QString& codigo = QStringLiteral("000001")) {
        db::Consulta q(core::frmmodulo().econexao2,
                       QStringLiteral("select %1 from c000064 where CODIGO = '%2'").arg(coluna, codigo));
        return q.proxima() ? q.texto(coluna) : QString();
    }
    void escolher(financeiro::Tfrmboleto& t, QComboBox* c, const QString& texto) {
        c->setEditText(texto);
        if (c == t.COMBOCONTA)
            t.COMBOCONTAExit();
        else
            t.COMBOCLIENTEExit();
    }
    QString pdf() const { return pasta.filePath(QStringLiteral("boleto.pdf")); }
    void paraPdf(financeiro::Tfrmboleto& t) {
        t.opcoes.relogio = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 5)); };
        t.opcoes.fabrica = [this](const financeiro::CedenteCobranca& c) {
            financeiro::SaidaCobranca s;
            s.pdf = true;
            s.arquivoPdf = pdf();
            return financeiro::contaCorrenteMotor(c, s);
        };
    }
    void preencher(financeiro::Tfrmboleto& t) {
        t.EVENCIMENTO->setText(QStringLiteral("10/04/2026"));
        t.EDATA_DOC->setText(QStringLiteral("10/03/2026"));
        t.ENUMERO_DOC->setText(QStringLiteral("NF 4521"));
        t.RVALOR_DOC->setText(QStringLiteral("1.234,56"));
    }
};

// The issuer and payer picks fill the face; F2 prints the slip through the
// component to a PDF whose barcode and typeable line agree by the FEBRABAN
// rules, the issuer's numbering moves and the remittance never replaces the
// file of the same minute.
TEST_F(TelaBoleto, ImprimePeloComponenteEmPdfComRemessa) {
    financeiro::Tfrmboleto t;
    paraPdf(t);
    t.resize(1366, 768);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));

    escolher(t, t.COMBOCONTA, QStringLiteral("bradesco cobranca"));
    EXPECT_EQ(t.LBANCO->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(t.LNBANCO->text(), QStringLiteral("237"));
    EXPECT_EQ(t.LAGENCIA->text(), QStringLiteral("1234/4567890"));
    EXPECT_EQ(t.Edit8->text(), QStringLiteral("JUROS DE 0,33% AO DIA"));
    escolher(t, t.COMBOCLIENTE, QStringLiteral("josé da silva"));
    EXPECT_EQ(t.COMBOCLIENTE->currentText(), QStringLiteral("JOSÉ DA SILVA       CPF/CNPJ: 123.456.789-09"));
    EXPECT_EQ(t.EDIT13->text(), QStringLiteral("RUA DAS FLORES 100, CENTRO - MACEIO/AL   CEP: 57.020-050"));
    preencher(t);
    QCoreApplication::processEvents();
    t.grab().save(QStringLiteral("boleto.png"));

    roteiro->respostas = {true};
    QTest::keyClick(t.ENUMERO_DOC, Qt::Key_F2);
    for (const auto& c : roteiro->chamadas)
        ASSERT_NE(c.tipo, QStringLiteral("erro")) << c.texto.toStdString();
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0124"));
    EXPECT_EQ(emissor(QStringLiteral("REMESSA_SEQUENCIA")), QStringLiteral("2"));

    const QString texto = rodar(QStringLiteral("pdftotext"), {pdf(), QStringLiteral("-")});
    const auto m = QRegularExpression(QStringLiteral("\\d{5}\\.\\d{5} \\d{5}\\.\\d{6} \\d{5}\\.\\d{6} \\d \\d{14}"))
                       .match(texto);
    ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,56")));
    EXPECT_TRUE(texto.contains(QStringLiteral("JOSÉ DA SILVA")));
    rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf(), pasta.filePath(QStringLiteral("p"))});
    const QString lido = rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pasta.filePath(QStringLiteral("p.png"))});
    ASSERT_TRUE(lido.startsWith(QStringLiteral("I2/5:"))) << lido.toStdString();
    const QString barras = lido.trimmed().mid(5);
    EXPECT_EQ(teste::conferirLinhaDigitavel(m.captured(0), barras), QString());
    EXPECT_EQ(barras.mid(0, 3), QStringLiteral("237"));
    EXPECT_EQ(barras.mid(9, 10), QStringLiteral("0000123456"));

    const QString remessa = pasta.filePath(QStringLiteral("R_10032026_0905.txt"));
    const QByteArray primeira = conteudo(remessa);
    const QList<QByteArray> linhas = primeira.split('\n');
    ASSERT_GE(linhas.size(), 5);
    for (int i = 0; i + 1 < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].size(), 241) << i;  // 240 positions and the CR
    EXPECT_TRUE(primeira.startsWith("237"));

    roteiro->respostas = {true};
    t.bimprimirClick();
    EXPECT_EQ(conteudo(remessa), primeira);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("R_10032026_0905_2.txt"))));
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0125"));
    EXPECT_EQ(emissor(QStringLiteral("REMESSA_SEQUENCIA")), QStringLiteral("3"));
}

// A remittance layout the engine does not write is refused by name before
// any slip is drawn, and the numbering stays.
TEST_F(TelaBoleto, LayoutDeRemessaDesconhecidoNadaDesenha) {
    sql(QStringLiteral("update c000064 set REMESSA_LAYOUT = 'CBR641' where CODIGO = '000001'"));
    financeiro::Tfrmboleto t;
    paraPdf(t);
    escolher(t, t.COMBOCONTA, QStringLiteral("BRADESCO COBRANCA"));
    escolher(t, t.COMBOCLIENTE, QStringLiteral("JOSÉ DA SILVA"));
    preencher(t);
    t.bimprimirClick();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(roteiro->chamadas[0].texto.contains(QStringLiteral("\"CBR641\""))) << roteiro->chamadas[0].texto.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("123"));
}

// Without an issuer chosen the first by name prints: here the pre-printed
// form, to the printer port; unknown names are refused; F4 clears the face.
TEST_F(TelaBoleto, PreImpressoPicksEPortaIndisponivel) {
    financeiro::Tfrmboleto t;
    escolher(t, t.COMBOCONTA, QStringLiteral("NAO EXISTE"));
    escolher(t, t.COMBOCLIENTE, QStringLiteral("NINGUEM"));
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Cedente/Conta não localizado!"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro->chamadas[1].texto, QStringLiteral("Cliente/Sacado não localizado!"));
    roteiro->chamadas.clear();

    escolher(t, t.COMBOCLIENTE, QStringLiteral("JOSÉ DA SILVA"));
    // leaving the box again searches the composed text
    t.COMBOCLIENTEExit();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Cliente/Sacado não localizado!"));
    roteiro->chamadas.clear();

    t.COMBOCONTA->setEditText(QString());
    t.EVENCIMENTO->setText(QStringLiteral("10/04/2026"));
    t.RVALOR_DOC->setText(QStringLiteral("0,00"));
    t.RDESCONTO->setText(QStringLiteral("0,00"));
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_TRUE(roteiro->chamadas.empty());
    const QList<QByteArray> linhas = conteudo(core::frmmodulo().vporta_impressora).split('\n');
    ASSERT_EQ(linhas.size(), 50 + 2 + 2);
    EXPECT_TRUE(linhas[0].mid(5).startsWith("10/04/2026"));
    EXPECT_TRUE(linhas[1].mid(5).startsWith("      0,00"));
    EXPECT_TRUE(linhas[2].mid(5).startsWith(QByteArray(20, ' ')));  // a zero discount prints blanks
    // the payer box as the pick composed it, in the printer's letters
    EXPECT_TRUE(linhas[3].mid(5).startsWith("JOS\x90 DA SILVA       CPF/CNPJ: 123.456.789-09"));
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO"), QStringLiteral("000002")), QStringLiteral("7"));

    core::frmmodulo().vporta_impressora = pasta.filePath(QStringLiteral("nao/existe/lpt1"));
    t.bimprimirClick();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO"), QStringLiteral("000002")), QStringLiteral("7"));

    QTest::keyClick(&t, Qt::Key_F4);
    EXPECT_TRUE(t.ENUMERO_DOC->text().isEmpty());
    EXPECT_TRUE(t.COMBOCLIENTE->currentText().isEmpty());
    EXPECT_TRUE(t.EDIT13->text().isEmpty());
}

}  // namespace
