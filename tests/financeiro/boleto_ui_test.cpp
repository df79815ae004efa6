/*
 * Drives the slip (boleto) screens from field entry to printed output and checks the result from
 * outside: PDF text, a scanned barcode, printer-port bytes, remittance files and database rows.
 * Each fixture installs a global core module with connections to a test database, and points the
 * printer port at a file in a temporary folder. A scripted dialog recorder supplies answers and
 * keeps the calls it saw, so tests set answers before an action and inspect or clear the calls
 * afterwards. The second fixture does the same for the receivables dialogs, printing existing
 * instalments or renegotiating them into new ones.
 */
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

// Waits at most 60 seconds and returns standard output alone. A program that is not installed
// gives an empty string, so the failure shows up in the caller's check of the text and not here.
QString rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that is missing or cannot be opened reads as an empty array. Splitting that still gives
// one empty piece, so callers check the number of lines before they index into them.
QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two issuers: a Bradesco account through the slip component (remittance in
// CNAB 240) and, first by name, a pre-printed form of route "3".
class TelaBoleto : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Records the dialogs the form raises in chamadas and takes the replies from respostas.
    teste::RoteiroInstalado roteiro;
    // Receives the PDF, the printer-port file and the remittances; QTemporaryDir deletes the
    // folder with its contents when the fixture ends.
    QTemporaryDir pasta;

    // The module has to be installed before the first sql() call, because that helper reaches the
    // database through core::frmmodulo(). The connections share the parameters of one test
    // database, so rows seeded here are the ones the form reads.
    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        // An ordinary file stands in for the printer port, which lets a test read back the exact
        // bytes sent to it.
        m->vporta_impressora = pasta.filePath(QStringLiteral("lpt1.txt"));
        core::definirModulo(std::move(m));
        // The application directory comes from the OMBRISA_FONTES environment variable; when it is
        // not set, an empty path is passed.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // The tests type and compare amounts such as 1.234,56 and dates such as 10/04/2026, so the
        // Brazilian formats must be in force before a form is built.
        core::adotarFormatosBrasileiros();
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, NOME_AGENCIA, CONTA, CONTADIG, TITULAR) "
                           "values ('000001', '237', '1234', 'CENTRO', '12345', '6', 'LOJA EXEMPLO')"));
        // The next number is seeded as 123 without padding, so a later value of 0124 shows that
        // the form rewrote it. REMESSA_LOCAL receives the temporary folder through %1; the other
        // percent signs in the instructions are not followed by a digit, so arg() leaves them
        // alone.
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, CODCONTADIG, AGENCIADIG, CODIGO_CEDENTE, "
                           "CNPJ, CONVENIO, TIPO, TIPO_BOLETO, NOSSONUMERO_INICIO, NOSSONUMERO_FIM, NOSSONUMERO_PROXIMO, "
                           "VARIACAO_MODALIDADE, MARGEM_SUPERIOR, REMESSA_UTILIZA, REMESSA_LOCAL, REMESSA_SEQUENCIA, "
                           "REMESSA_LAYOUT, INSTRUCOES_1, INSTRUCOES_2, INSTRUCOES_3) values ('000001', "
                           "'BRADESCO COBRANCA', '12345', '6', '5', '4567890', '11.222.333/0001-81', '1234567', '1', "
                           "'Padrao', '1', '99999', '123', '09', '0', 1, '%1', 1, 'FEBRABAN240', "
                           "'NAO RECEBER APOS 30 DIAS', 'JUROS DE 0,33% AO DIA', 'MULTA DE 2%')").arg(pasta.path()));
        // The leading "A" in the description puts this issuer before BRADESCO COBRANCA by name,
        // which the test without a chosen issuer depends on. The LIN_ values 1 to 4 correspond to
        // linhas[0] to linhas[3] of the printed output.
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, TIPO, NOSSONUMERO_PROXIMO, "
                           "LIN_VENCIMENTO, COL_VENCIMENTO, LIN_VALORDOC, COL_VALORDOC, LIN_DESCONTO, COL_DESCONTO, "
                           "LIN_CEDENTE, COL_CEDENTE, ENTRE_LINHAS) values ('000002', 'A PRE-IMPRESSO', '12345', '3', "
                           "'7', 1, 1, 2, 1, 3, 1, 4, 1, 2)"));
        // The accent in JOSÉ is deliberate test data: it is checked in the case-insensitive
        // search, in the PDF text and in the single byte sent to the printer.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, ENDERECO, BAIRRO, CIDADE, UF, CEP, SITUACAO) values "
                           "('000001', 'JOSÉ DA SILVA', '123.456.789-09', 'RUA DAS FLORES 100', 'CENTRO', 'MACEIO', "
                           "'AL', '57.020-050', 1)"));
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the module is replaced
    // while banco and the temporary folder still exist.
    void TearDown() override { core::definirModulo(nullptr); }
    void sql(const QString& texto) { db::Consulta(core::frmmodulo().econexao2, texto).executar(); }
    // Reads one column of an issuer as text, by default from the Bradesco one. A missing row gives
    // an empty string. Because the comparison is textual, 123 and 0123 count as different values.
    QString emissor(const QString& coluna, const QString& codigo = QStringLiteral("000001")) {
        db::Consulta q(core::frmmodulo().econexao2,
                       QStringLiteral("select %1 from c000064 where CODIGO = '%2'").arg(coluna, codigo));
        return q.proxima() ? q.texto(coluna) : QString();
    }
    // Setting the edit text does not move the focus, so the exit handler that does the lookup is
    // called by hand. A combo other than COMBOCONTA is treated as the payer's.
    void escolher(financeiro::Tfrmboleto& t, QComboBox* c, const QString& texto) {
        c->setEditText(texto);
        if (c == t.COMBOCONTA)
            t.COMBOCONTAExit();
        else
            t.COMBOCLIENTEExit();
    }
    QString pdf() const { return pasta.filePath(QStringLiteral("boleto.pdf")); }
    // Fixes the clock at 10/03/2026 09:05, which makes the remittance name predictable, and swaps
    // the engine's output for a PDF file. The factory captures the fixture, so the form must not
    // outlive it; the tests keep their forms as locals.
    void paraPdf(financeiro::Tfrmboleto& t) {
        t.opcoes.relogio = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 5)); };
        t.opcoes.fabrica = [this](const financeiro::CedenteCobranca& c) {
            financeiro::SaidaCobranca s;
            s.pdf = true;
            s.arquivoPdf = pdf();
            return financeiro::contaCorrenteMotor(c, s);
        };
    }
    // The amount 1.234,56 is chosen to be traceable: it must appear in that form in the PDF text
    // and as 0000123456 in the barcode.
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

    // Typed in lower case while the row is stored in capitals, so the lookup has to ignore case.
    escolher(t, t.COMBOCONTA, QStringLiteral("bradesco cobranca"));
    EXPECT_EQ(t.LBANCO->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(t.LNBANCO->text(), QStringLiteral("237"));
    // Joins two tables: the agency 1234 comes from the bank account in c000041 and 4567890 is the
    // issuer's CODIGO_CEDENTE in c000064.
    EXPECT_EQ(t.LAGENCIA->text(), QStringLiteral("1234/4567890"));
    EXPECT_EQ(t.Edit8->text(), QStringLiteral("JUROS DE 0,33% AO DIA"));
    // The lower-case é must also match the capital É, which a comparison folding plain ASCII
    // letters would miss.
    escolher(t, t.COMBOCLIENTE, QStringLiteral("josé da silva"));
    // The pick replaces the typed name with a composed text holding the tax number. That text is
    // no longer a client's name, which matters when the box is left a second time.
    EXPECT_EQ(t.COMBOCLIENTE->currentText(), QStringLiteral("JOSÉ DA SILVA       CPF/CNPJ: 123.456.789-09"));
    EXPECT_EQ(t.EDIT13->text(), QStringLiteral("RUA DAS FLORES 100, CENTRO - MACEIO/AL   CEP: 57.020-050"));
    preencher(t);
    // Lets pending layout and paint events run before the window is captured.
    QCoreApplication::processEvents();
    // Saved in the working directory for a person to look at; no assertion depends on it.
    t.grab().save(QStringLiteral("boleto.png"));

    // One scripted yes for the printing that follows. The answer is set again before the second
    // printing below.
    roteiro->respostas = {true};
    // The key goes to a child field and not to the form, so F2 must also work while the user is
    // typing in an edit box.
    QTest::keyClick(t.ENUMERO_DOC, Qt::Key_F2);
    // Stops at the first error dialog and shows its text, which explains a failure better than the
    // database or PDF checks that would fail after it.
    for (const auto& c : roteiro->chamadas)
        ASSERT_NE(c.tipo, QStringLiteral("erro")) << c.texto.toStdString();
    // From the seeded 123 to 124, stored padded to four digits.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("0124"));
    EXPECT_EQ(emissor(QStringLiteral("REMESSA_SEQUENCIA")), QStringLiteral("2"));

    // The "-" makes pdftotext write to standard output, where rodar() collects it.
    const QString texto = rodar(QStringLiteral("pdftotext"), {pdf(), QStringLiteral("-")});
    // Matches the 47 digits of the typeable line in their printed grouping: 5+5, 5+6, 5+6, 1 and
    // 14. If the PDF held no such line, the comparison with the barcode would have nothing to work
    // on.
    const auto m = QRegularExpression(QStringLiteral("\\d{5}\\.\\d{5} \\d{5}\\.\\d{6} \\d{5}\\.\\d{6} \\d \\d{14}"))
                       .match(texto);
    ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,56")));
    EXPECT_TRUE(texto.contains(QStringLiteral("JOSÉ DA SILVA")));
    // The barcode is read from a rendered picture, so bars that are drawn wrongly fail even if the
    // text is right. With -singlefile the output is named p.png with no page number, the name the
    // next step opens.
    rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf(), pasta.filePath(QStringLiteral("p"))});
    const QString lido = rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pasta.filePath(QStringLiteral("p.png"))});
    // zbarimg puts the symbology before the data. The prefix "I2/5:" is five characters long,
    // hence the mid(5) that leaves just the digits.
    ASSERT_TRUE(lido.startsWith(QStringLiteral("I2/5:"))) << lido.toStdString();
    const QString barras = lido.trimmed().mid(5);
    // The helper returns a description of the disagreement, so an empty string means that line and
    // barcode match.
    EXPECT_EQ(teste::conferirLinhaDigitavel(m.captured(0), barras), QString());
    EXPECT_EQ(barras.mid(0, 3), QStringLiteral("237"));
    // Ten digits from offset 9 hold the amount in cents: 1.234,56 becomes 123456, padded with
    // zeros on the left to 0000123456.
    EXPECT_EQ(barras.mid(9, 10), QStringLiteral("0000123456"));

    // The name is built from the fixed clock: R_, the date 10032026, and the time 0905.
    const QString remessa = pasta.filePath(QStringLiteral("R_10032026_0905.txt"));
    // The bytes of the first remittance are kept so that the second printing can be shown to leave
    // them unchanged.
    const QByteArray primeira = conteudo(remessa);
    const QList<QByteArray> linhas = primeira.split('\n');
    // The text ends with a line feed, so the last piece of the split is empty: five pieces mean
    // four full records. The loop below stops one short to skip that empty piece.
    ASSERT_GE(linhas.size(), 5);
    for (int i = 0; i + 1 < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].size(), 241) << i;  // 240 positions and the CR
    EXPECT_TRUE(primeira.startsWith("237"));

    // A second printing under the same fixed minute would produce the same remittance name; the
    // new file takes the suffix _2, while the number and the sequence each advance by one more.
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
    // The layout is changed in the row before the form is built, so the form reads the unsupported
    // value from the start.
    sql(QStringLiteral("update c000064 set REMESSA_LAYOUT = 'CBR641' where CODIGO = '000001'"));
    financeiro::Tfrmboleto t;
    paraPdf(t);
    escolher(t, t.COMBOCONTA, QStringLiteral("BRADESCO COBRANCA"));
    escolher(t, t.COMBOCLIENTE, QStringLiteral("JOSÉ DA SILVA"));
    preencher(t);
    t.bimprimirClick();
    // Exactly one dialog was raised, the error itself. No reply was scripted, so a confirmation
    // shown before the refusal would make the count wrong.
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(roteiro->chamadas[0].texto.contains(QStringLiteral("\"CBR641\""))) << roteiro->chamadas[0].texto.toStdString();
    EXPECT_FALSE(QFile::exists(pdf()));
    // Still the seeded 123 without padding: the row was not even rewritten with the same number.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO")), QStringLiteral("123"));
}

// Without an issuer chosen the first by name prints: here the pre-printed
// form, to the printer port; unknown names are refused; F4 clears the face.
TEST_F(TelaBoleto, PreImpressoPicksEPortaIndisponivel) {
    financeiro::Tfrmboleto t;
    // Both lookups fail, each with one message, and the recorder keeps them in the order of the
    // calls.
    escolher(t, t.COMBOCONTA, QStringLiteral("NAO EXISTE"));
    escolher(t, t.COMBOCLIENTE, QStringLiteral("NINGUEM"));
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Cedente/Conta não localizado!"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro->chamadas[1].texto, QStringLiteral("Cliente/Sacado não localizado!"));
    // Cleared after each stage so that the next size check counts just the dialogs of its own
    // stage.
    roteiro->chamadas.clear();

    escolher(t, t.COMBOCLIENTE, QStringLiteral("JOSÉ DA SILVA"));
    // leaving the box again searches the composed text
    t.COMBOCLIENTEExit();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Cliente/Sacado não localizado!"));
    roteiro->chamadas.clear();

    // An empty issuer box selects the fallback, which by name is A PRE-IMPRESSO, code 000002.
    t.COMBOCONTA->setEditText(QString());
    t.EVENCIMENTO->setText(QStringLiteral("10/04/2026"));
    // Zero is entered for both the amount and the discount to show that they print differently:
    // the amount as 0,00 and the discount as blanks.
    t.RVALOR_DOC->setText(QStringLiteral("0,00"));
    t.RDESCONTO->setText(QStringLiteral("0,00"));
    QTest::keyClick(&t, Qt::Key_F2);
    // The pre-printed route asks nothing and reports nothing when it succeeds, so no reply is
    // scripted for it.
    EXPECT_TRUE(roteiro->chamadas.empty());
    const QList<QByteArray> linhas = conteudo(core::frmmodulo().vporta_impressora).split('\n');
    // 50 lines for the form plus ENTRE_LINHAS, which is 2 for this issuer, and two more pieces at
    // the end of the split. A missing port file would give a single piece and stop the test here.
    ASSERT_EQ(linhas.size(), 50 + 2 + 2);
    // The first five bytes of a line are skipped before the field is compared. LIN_VENCIMENTO is
    // 1, so the due date is in linhas[0].
    EXPECT_TRUE(linhas[0].mid(5).startsWith("10/04/2026"));
    // The amount is right-aligned in ten columns: six spaces and the four characters of 0,00.
    EXPECT_TRUE(linhas[1].mid(5).startsWith("      0,00"));
    EXPECT_TRUE(linhas[2].mid(5).startsWith(QByteArray(20, ' ')));  // a zero discount prints blanks
    // the payer box as the pick composed it, in the printer's letters
    EXPECT_TRUE(linhas[3].mid(5).startsWith("JOS\x90 DA SILVA       CPF/CNPJ: 123.456.789-09"));
    // The pre-printed form carries its own numbers, so printing it leaves the issuer's next number
    // at 7.
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO"), QStringLiteral("000002")), QStringLiteral("7"));

    // The folder nao/existe was never created, so the port file cannot be opened. The form reads
    // the path again at each printing, which is why changing the module is enough.
    core::frmmodulo().vporta_impressora = pasta.filePath(QStringLiteral("nao/existe/lpt1"));
    t.bimprimirClick();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(emissor(QStringLiteral("NOSSONUMERO_PROXIMO"), QStringLiteral("000002")), QStringLiteral("7"));

    // F4 must clear the document number, the payer box and also the address composed from the
    // pick, which the user never typed.
    QTest::keyClick(&t, Qt::Key_F4);
    EXPECT_TRUE(t.ENUMERO_DOC->text().isEmpty());
    EXPECT_TRUE(t.COMBOCLIENTE->currentText().isEmpty());
    EXPECT_TRUE(t.EDIT13->text().isEmpty());
}

}  // namespace

#include "base_receber.h"
#include "financeiro/ui/contasreceber_boleto.h"
#include "financeiro/ui/contasreceber_cedente.h"

namespace {

// The receivables list's slip screens over a client's open instalments: a
// Bradesco issuer of the slip component and a pre-printed one.
class TelaBoletoReceber : public teste::BaseReceber {
protected:
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;

    // The override hides the base version, so that one has to be called explicitly. It comes first
    // because the updates below work on rows that are not inserted here, such as client 000001.
    void SetUp() override {
        BaseReceber::SetUp();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->vporta_impressora = pasta.filePath(QStringLiteral("lpt1.txt"));
        core::definirModulo(std::move(m));
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        // This setting is the payment form that later appears in the TIPO column of instalments
        // that received a slip.
        sql(QStringLiteral("update c000001 set BOLETO_FORMAPGTO = 'BOLETO'"));
        sql(QStringLiteral("update c000007 set CEP = '57020050' where CODIGO = '000001'"));
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, NOME_AGENCIA, CONTA, CONTADIG) "
                           "values ('000001', '237', '1234', 'CENTRO', '12345', '6')"));
        // REMESSA_UTILIZA is 0, so these tests involve no remittance file. Modality 09 and next
        // number 300 give the expected our number 09/00000000300, with the number padded to eleven
        // digits.
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, CODCONTADIG, AGENCIADIG, CODIGO_CEDENTE, "
                           "CNPJ, TIPO, TIPO_BOLETO, NOSSONUMERO_PROXIMO, VARIACAO_MODALIDADE, REMESSA_UTILIZA, "
                           "INSTRUCOES_1) values ('000001', 'BRADESCO COBRANCA', '12345', '6', '5', '4567890', "
                           "'11.222.333/0001-81', '1', 'Padrao', '300', '09', 0, 'NAO RECEBER APOS 30 DIAS')"));
        // ENTRE_LINHAS 4 and ACERTO_ENTRE_LINHAS 2 account for the line counts checked later: 4 +
        // 2 = 6 between two slips, and 4 alone after the last.
        sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, TIPO, NOSSONUMERO_PROXIMO, LIN_NUMERO, "
                           "COL_NUMERO, ENTRE_LINHAS, ACERTO_ENTRE_LINHAS) values ('000002', 'PRE-IMPRESSO', '12345', "
                           "'3', '7', 1, 1, 4, 2)"));
        // The three open instalments add up to 40 + 30 + 30 = 100, which divides into two slips of
        // 50,00 without a rounding remainder.
        parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), QDate(2026, 4, 10), 40);
        parcela(QStringLiteral("000050/02"), QStringLiteral("000001"), QDate(2026, 5, 10), 30);
        parcela(QStringLiteral("000051/01"), QStringLiteral("000001"), QDate(2026, 6, 10), 30);
    }
    void TearDown() override { core::definirModulo(nullptr); }
    // Builds options whose engine writes to the given PDF. The name is captured by value because
    // the factory runs after this method has returned.
    financeiro::OpcoesCobranca paraPdf(const QString& nome) {
        financeiro::OpcoesCobranca o;
        o.fabrica = [this, nome](const financeiro::CedenteCobranca& c) {
            financeiro::SaidaCobranca s;
            s.pdf = true;
            s.arquivoPdf = pasta.filePath(nome);
            return financeiro::contaCorrenteMotor(c, s);
        };
        return o;
    }
    // Joins our number, issuer and payment form with bars. Each nullable column is replaced by "-"
    // because in SQL a single null would turn the whole concatenation into null.
    QString campos(const QString& codigo) {
        return valor(QStringLiteral("select coalesce(NOSSONUMERO, '-') || '|' || coalesce(CODCEDENTE, '-') || '|' || "
                                    "TIPO from c000049 where CODIGO = '%1'").arg(codigo)).toString();
    }
};

// The ticked instalments as they are: the component's issuer prints them here
// and writes each our number back; another issuer lets the caller go on.
TEST_F(TelaBoletoReceber, CedenteImprimePeloComponenteOuDeixaSeguir) {
    const QStringList marcadas{QStringLiteral("000050/01"), QStringLiteral("000050/02")};
    {
        // The inner block destroys this dialog before the results are read and the second one is
        // built.
        financeiro::Tfrmcontasreceber_cedente t(QStringLiteral("000001"), marcadas);
        t.opcoes = paraPdf(QStringLiteral("individual.pdf"));
        t.painel->COMBOCEDENTE->setEditText(QStringLiteral("bradesco cobranca"));
        t.painel->sair();
        EXPECT_EQ(t.painel->einstrucao1->text(), QStringLiteral("NAO RECEBER APOS 30 DIAS"));
        t.gravar();
        // The failure message indexes chamadas[0], which is evaluated only when the assertion
        // fails, that is, when there is at least one entry.
        ASSERT_TRUE(roteiro->chamadas.empty()) << roteiro->chamadas[0].texto.toStdString();
        EXPECT_EQ(t.result(), QDialog::Accepted);
        // Zero tells the caller that the slips were printed here; the second dialog below returns
        // 1 so that the caller goes on itself.
        EXPECT_EQ(t.continua, 0);
    }
    // The first ticked instalment takes the issuer's next number, 300. The comparison stops at the
    // dash, leaving out what follows it.
    EXPECT_TRUE(campos(QStringLiteral("000050/01")).startsWith(QStringLiteral("09/00000000300-")));
    EXPECT_TRUE(campos(QStringLiteral("000050/02")).endsWith(QStringLiteral("|000001|BOLETO")));
    // The instalment that was not ticked keeps no number, no issuer and its original CARTEIRA.
    EXPECT_EQ(campos(QStringLiteral("000051/01")), QStringLiteral("-|-|CARTEIRA"));
    // One page for each of the two slips; fewer would mean that one instalment received a number
    // without being printed.
    EXPECT_TRUE(rodar(QStringLiteral("pdfinfo"), {pasta.filePath(QStringLiteral("individual.pdf"))})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));

    financeiro::Tfrmcontasreceber_cedente outro(QStringLiteral("000001"), {QStringLiteral("000051/01")});
    outro.painel->COMBOCEDENTE->setEditText(QStringLiteral("NENHUM"));
    // Here sair() is not called, so gravar() has to look the typed issuer up itself and refuse the
    // unknown name.
    outro.gravar();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Cedente/Conta não localizado!"));
    outro.painel->COMBOCEDENTE->setEditText(QStringLiteral("PRE-IMPRESSO"));
    // The same dialog is used again after the refusal. With the pre-printed issuer it neither
    // touches the instalment nor writes to the port; it just sets continua for its caller.
    outro.gravar();
    EXPECT_EQ(outro.continua, 1);
    EXPECT_EQ(campos(QStringLiteral("000051/01")), QStringLiteral("-|-|CARTEIRA"));
    EXPECT_FALSE(QFile::exists(core::frmmodulo().vporta_impressora));
}

// Three instalments renegotiated into two slips of 50,00 on the pre-printed
// form: the new plan carries the slips' payment form and the issuer, and the
// form prints 50 + 6 + 50 + 4 lines; then the new plan into one slip of the
// component, whose our number lands on the instalment.
TEST_F(TelaBoletoReceber, RenegociacaoEmBoletos) {
    const QStringList codigos{QStringLiteral("000050/01"), QStringLiteral("000050/02"), QStringLiteral("000051/01")};
    // Three codes fit in the first note line, so the second is present but empty: the result has
    // two entries in either case.
    EXPECT_EQ(financeiro::linhasNotas(codigos), (QStringList{codigos.join(QStringLiteral(", ")), QString()}));
    QStringList muitos;
    for (int i = 1; i <= 8; ++i)
        muitos << QStringLiteral("000123/%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList notas = financeiro::linhasNotas(muitos);
    EXPECT_EQ(notas[0], muitos.mid(0, 7).join(QStringLiteral(", ")));  // 76 characters: the eighth goes down
    EXPECT_EQ(notas[1], muitos[7]);

    // Runs a whole renegotiation: loads the ticked rows, generates the plan, chooses the issuer,
    // and then saves and prints. It returns the code of the new plan, which the later queries use
    // to find the instalments.
    auto renegociar = [&](const QStringList& marcadas, const QString& cedente, int prestacoes,
                          const financeiro::OpcoesCobranca& o) {
        financeiro::Renegociacao r;
        r.terminal = QStringLiteral("001");
        r.codcliente = QStringLiteral("000001");
        r.codvendedor = QStringLiteral("000002");
        financeiro::ValoresRenegociacao v;
        // The rows are read from the database at this point, so a second call can renegotiate
        // instalments created by the first one.
        for (const QString& c : marcadas) {
            r.marcadas.push_back(linha(c));
            v.atualizado += r.marcadas.back().VALOR_ATUAL;
        }
        // The negotiated value equals the updated total, with no discount or surcharge, so the new
        // plan must also add up to 100.
        v.valor = v.atualizado;
        financeiro::Tfrmcontasreceber_boleto t(conexoes(), r, v, financeiro::linhasNotas(marcadas));
        t.opcoes = o;
        t.rprestacao->setText(QString::number(prestacoes));
        t.rintervalo->setText(QStringLiteral("30"));
        // With an interval of 30 days from 01/03/2026, the due dates are 31/03 and 30/04, as the
        // query below expects.
        t.DateEdit1->setText(QStringLiteral("01/03/2026"));
        // The plan is generated once the count, interval and start date are filled in, and before
        // gravarBoletos() saves it.
        t.gerar();
        t.painel->COMBOCEDENTE->setEditText(cedente);
        t.gravarBoletos();
        EXPECT_EQ(t.result(), QDialog::Accepted);
        return t.codigoNovo;
    };

    const QString novo = renegociar(codigos, QStringLiteral("PRE-IMPRESSO"), 2, {});
    ASSERT_TRUE(roteiro->chamadas.empty()) << roteiro->chamadas[0].texto.toStdString();
    ASSERT_FALSE(novo.isEmpty());
    // The original instalments leave c000049 once the new plan takes their place.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODIGO in ('000050/01', '000050/02', "
                                    "'000051/01')")), 0);
    // list() joins the rows into one string, so a single comparison covers codes, dates, amounts,
    // payment form and issuer. The ordered subquery is there to deliver them in code order.
    EXPECT_EQ(valor(QStringLiteral("select list(CODIGO || ' ' || cast(DATA_VENCIMENTO as date) || ' ' || cast(VALOR_ATUAL as numeric(9,2)) "
                                   "|| ' ' || TIPO || ' ' || CODCEDENTE, '; ') from (select * from c000049 where "
                                   "CODVENDA = '%1' order by CODIGO)").arg(novo)).toString(),
              QStringLiteral("%1/01 2026-03-31 50.00 BOLETO 000002; %1/02 2026-04-30 50.00 BOLETO 000002").arg(novo));
    const QList<QByteArray> linhas = conteudo(core::frmmodulo().vporta_impressora).split('\n');
    // The 110 printed lines are followed by the form feed line and by the empty piece after the
    // last line feed, giving 112.
    ASSERT_EQ(linhas.size(), 50 + 6 + 50 + 4 + 2);
    // The instalment's code is right-aligned in a field of 20 columns, placed on the first line by
    // LIN_NUMERO 1.
    EXPECT_TRUE(linhas[0].mid(5).startsWith(QStringLiteral("%1/01").arg(novo).rightJustified(20).toLatin1()));
    // Index 110 is the piece right after the printed lines: one form feed ends the job, not one
    // for each slip.
    EXPECT_EQ(linhas[110], QByteArray("\x0c\r"));
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO_PROXIMO from c000064 where CODIGO = '000002'")).toString(),
              QStringLiteral("7"));

    // Feeds both instalments of the new plan back in, so 50 + 50 becomes a single slip of 100
    // through the component.
    const QString outro = renegociar({novo + QStringLiteral("/01"), novo + QStringLiteral("/02")},
                                     QStringLiteral("BRADESCO COBRANCA"), 1, paraPdf(QStringLiteral("reneg.pdf")));
    ASSERT_TRUE(roteiro->chamadas.empty()) << roteiro->chamadas[0].texto.toStdString();
    // Fifteen characters cover 09/, the eleven digits and the dash. The number is still 300
    // because the first renegotiation used the other issuer.
    EXPECT_EQ(campos(outro + QStringLiteral("/01")).left(15), QStringLiteral("09/00000000300-"));
    EXPECT_TRUE(campos(outro + QStringLiteral("/01")).endsWith(QStringLiteral("|000001|BOLETO")));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("reneg.pdf"))));
}

}  // namespace
