/*
 * Checks the printed pages of a service order: which template a model and line choose, which rows
 * its datasets carry, what text the rendered page holds and how the print screen reacts. Seed rows
 * are written through econexao2 and read by the page code through conexao, so they must be stored
 * before an order is opened. Rendered documents are saved as PDF and read back with the external
 * pdftotext program. The application directory decides where templates are found, and two tests
 * point it at the temporary folder halfway through.
 */
#include "os/paginas_os.h"
#include "os/ui/os_impressao.h"

#include "core/formatos.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using os::ModeloOS;

// Order 000007 with two services (one of 1.234,50), one product and three
// receivables: the entry, paid, and two open instalments; another order's
// receivable beside them.
class PaginasOS : public ::testing::Test {
protected:
    // Declared before the connections so that it is destroyed after them, as members go in reverse
    // order of declaration.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao local{db::Modo::Explicito};
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;

    void SetUp() override {
        // Expected texts such as 1.234,50 and 2,000 depend on these formats, so they are adopted
        // before anything is rendered.
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        local.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        sql("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA PAULA')");
        sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000002', 'TEC DOIS', 1, 1)");
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000100', 'CABO HDMI', 'UN')");
        // The amounts agree with the rows below: services 1234.5 + 100 = 1334.5, plus the
        // product's 20 gives 1354.5, split into 354.5 in cash and 1000 on credit, the two
        // instalments of 500.
        sql("insert into c000051 (CODIGO, DATA, HORA, CODCLIENTE, SOLICITANTE, SITUACAO, ST, MARCA, MODELO, SERIAL, "
            "CHASSI, COMBUSTIVEL, COMBUSTIVEL_NIVEL, KM_INICIAL, DEFEITO, OBS, SERVICO_SUBTOTAL, SERVICO_TOTAL, "
            "PRODUTO_TOTAL, SUBTOTAL, TOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO) values ('000007', '2026-03-10', "
            "'09:41', '000001', 'MARIA', 'FECHADA', 4, 'GOL', '2012/2013', 'ABC1D23', '9BWZZZ377VT004251', "
            "'GASOLINA', 37, 1200, 'Não liga', 'Cliente aguarda', 1334.5, 1334.5, 20, 1354.5, 1354.5, 354.5, 1000)");
        sql("insert into c000053 (CODOS, CODSERVICO, SERVICO, COMPLEMENTO, VALOR, CODTECNICO, CODCLIENTE) values "
            "('000007', '000001', 'FORMATACAO', 'COM BACKUP', 1234.5, '000002', '000001')");
        // No CODTECNICO here: the service must still reach the page when its technician is null.
        sql("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR, CODCLIENTE) values "
            "('000007', '000003', 'LIMPEZA', 100, '000001')");
        sql("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, MOVIMENTO, UNIDADE, QTDE, UNITARIO, TOTAL) "
            "values ('M1', '000007', '000100', '000001', 9, 'UN', 2, 10, 20)");
        // Receivables are tied to the order by its code followed by s; situation 2 is the paid
        // entry, 1 an open instalment.
        receber("000007s00", "000007s", "ENTRADA", 2, 354.5);
        receber("000007s01", "000007s", "000007s1", 1, 500);
        receber("000007s02", "000007s", "000007s2", 1, 500);
        receber("000008s01", "000008s", "000008s1", 1, 77);
    }
    void sql(const char* t) { db::Consulta(econexao2, QString::fromUtf8(t)).executar(); }
    // The three strings are replaced in one pass, then situacao takes %4 and valor both places of
    // %5. QString::arg writes a plain %5 in the C locale, so 354.5 keeps its decimal point in the
    // SQL even with Brazilian formats in force.
    void receber(const char* codigo, const char* venda, const char* documento, int situacao, double valor) {
        db::Consulta(econexao2, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DOCUMENTO, TIPO, "
                                               "SITUACAO, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL) values "
                                               "('%1', '%2', '000001', '%3', 'CARTEIRA', %4, '2026-04-10', %5, %5)")
                                    .arg(QLatin1String(codigo), QLatin1String(venda), QLatin1String(documento))
                                    .arg(situacao)
                                    .arg(valor))
            .executar();
    }
    // Needs the row seeded by SetUp, since the result of abrir is dereferenced at once.
    os::Ordem ordem() { return *os::Ordem::abrir(conexao, QStringLiteral("000007"), false); }
    // Saves the document as os.pdf, over the one from the previous call, and returns what
    // pdftotext sends to standard output; -layout keeps columns side by side as on the page.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("os.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Joins one field with blanks, row by row. A null value still adds an empty entry, and a
    // dataset that is not found gives an empty string.
    static QString coluna(const platform::Dados& d, const char* dataset, const char* campo) {
        const platform::Dataset* ds = d.achar(QString::fromLatin1(dataset));
        QStringList r;
        for (int i = 0; ds && i < int(ds->linhas.size()); ++i)
            r << ds->valor(i, QString::fromLatin1(campo)).toString();
        return r.join(QLatin1Char(' '));
    }
};

// Each model and line takes its template; 05 hands over every receivable of
// the order, 06 the open ones; the rendered page holds the order's rows.
TEST_F(PaginasOS, CadaModeloPaginaMostraAOrdemNoSeuModelo) {
    const struct {
        ModeloOS modelo;
        int ramo;
        const char* arquivo;
        const char* receber;
        QStringList tem, naoTem;
    } casos[] = {
        {ModeloOS::A4_05, 1, "rel\\f000066.fr3", "000007s00 000007s01 000007s02",
         {"Equipamento: GOL", "PARCELAS", "ENTRADA", "000007s2", "Valor pago"},
         {"Placa:", "EM ABERTO", "000008s1"}},
        {ModeloOS::Laser06, 1, "rel\\f000065.fr3", "000007s01 000007s02",
         {"Equipamento: GOL", "PARCELAS EM ABERTO", "000007s1", "000007s2", "1.000,00"},
         {"ENTRADA", "000008s1"}},
        {ModeloOS::A4_05, 3, "rel\\f000068.fr3", "000007s00 000007s01 000007s02",
         {"Veículo: GOL", "Placa: ABC1D23", "9BWZZZ377VT004251", "Nível: 37%", "ENTRADA", "000007s2"},
         {"Equipamento:", "000008s1"}},
        {ModeloOS::Laser06, 3, "rel\\f000067.fr3", "000007s01 000007s02",
         {"Placa: ABC1D23", "PARCELAS EM ABERTO", "000007s1"},
         {"ENTRADA", "000008s1"}},
    };
    const QStringList comuns = {"ORDEM DE SERVIÇO", "Nº 000007", "000001 - ANA PAULA", "Não liga", "Cliente aguarda",
                                "FORMATACAO", "COM BACKUP", "TEC DOIS", "1.234,50", "LIMPEZA", "CABO HDMI",
                                "2,000", "1.354,50"};
    const os::Ordem o = ordem();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        EXPECT_EQ(os::modeloPaginaOS(c.modelo, c.ramo), QString::fromLatin1(c.arquivo));
        const platform::Dados d = os::dadosPaginaOS(conexao, &local, o, c.modelo, {});
        EXPECT_EQ(coluna(d, "fsos_receber", "CODIGO"), QString::fromLatin1(c.receber));
        // The blank at the end is the second service, LIMPEZA: two rows, TEC DOIS and an empty
        // text.
        EXPECT_EQ(coluna(d, "fsos_servico", "TECNICO"), QStringLiteral("TEC DOIS "));
        EXPECT_EQ(coluna(d, "fsos_produto", "PRODUTO"), QStringLiteral("CABO HDMI"));
        EXPECT_EQ(coluna(d, "fsos", "cliente"), QStringLiteral("ANA PAULA"));
        const std::optional<platform::Documento> doc = os::montarPaginaOS(conexao, &local, o, c.modelo, c.ramo, {});
        ASSERT_TRUE(doc);
        const QString texto = textoPdf(*doc);
        for (const QString& t : comuns + c.tem)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        for (const QString& t : c.naoTem)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
    }
}

// A page model in a line other than 1 and 3, and the models without a page
// template, give nothing; a missing template gives an empty report.
TEST_F(PaginasOS, ForaDasLinhasNadaESemModeloRelatorioVazio) {
    const os::Ordem o = ordem();
    const std::pair<ModeloOS, int> nada[] = {{ModeloOS::A4_05, 2},   {ModeloOS::Laser06, 4},
                                             {ModeloOS::A4_05, 0},   {ModeloOS::PreImpresso04, 1},
                                             {ModeloOS::Razao01, 1}, {ModeloOS::Fechada02, 3}};
    for (const auto& [modelo, ramo] : nada) {
        EXPECT_TRUE(os::modeloPaginaOS(modelo, ramo).isEmpty()) << int(modelo) << " " << ramo;
        EXPECT_FALSE(os::montarPaginaOS(conexao, &local, o, modelo, ramo, {})) << int(modelo) << " " << ramo;
    }
    // The temporary folder has no rel directory, so no template is found; unlike the cases above,
    // a document comes back, but without the order's number.
    platform::definirDiretorioAplicacao(pasta.path());
    const std::optional<platform::Documento> doc = os::montarPaginaOS(conexao, &local, o, ModeloOS::A4_05, 1, {});
    ASSERT_TRUE(doc);
    EXPECT_FALSE(textoPdf(*doc).contains(QStringLiteral("000007")));
}

// "Imprimir" on a page model shows its report and closes; in a line without
// page models it closes showing nothing; a template that cannot be read shows
// its error and the screen stays.
TEST_F(PaginasOS, TelaDeImpressaoMostraOModeloPagina) {
    const os::Ordem o = ordem();
    // Runs the screen once and returns whether it is still open after the click. The combo index
    // is the model's enum value, and mostrar is replaced so that the document is counted and read;
    // mostrados adds up over the calls.
    const auto imprimir = [&](int ramo, int indice, int& mostrados, QString& texto) {
        os::Tfrmos_impressao t(conexao, econexao2, QStringLiteral("001"), ramo, o, true);
        t.ConexaoLocal = &local;
        t.mostrar = [&](const platform::Documento& doc) {
            ++mostrados;
            texto = textoPdf(doc);
        };
        t.show();
        t.combo_modelo->setCurrentIndex(indice);
        t.bgravar->click();
        return t.isVisible();
    };
    int mostrados = 0;
    QString texto;
    EXPECT_FALSE(imprimir(1, int(ModeloOS::Laser06), mostrados, texto));
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("PARCELAS EM ABERTO")));
    EXPECT_FALSE(imprimir(4, int(ModeloOS::A4_05), mostrados, texto));
    // Still 1 from the first run, so nothing was shown this time.
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(roteiro->chamadas.empty());

    QDir(pasta.path()).mkpath(QStringLiteral("rel"));
    QFile f(pasta.filePath(QStringLiteral("rel/f000068.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The dataset has no field NADA, so this template is found but cannot be filled, and the error
    // has to name the field.
    f.write("<relatorio><banda tipo=\"dados\" dataset=\"fsos\"><texto>[fsos.NADA]</texto></banda></relatorio>");
    f.close();
    platform::definirDiretorioAplicacao(pasta.path());
    EXPECT_TRUE(imprimir(3, int(ModeloOS::A4_05), mostrados, texto));
    EXPECT_EQ(mostrados, 1);
    // The earlier runs left no dialog, so this one is the template error; the size is asserted
    // before back() is used.
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(roteiro->chamadas.back().texto.contains(QStringLiteral("NADA")));
}

}  // namespace
