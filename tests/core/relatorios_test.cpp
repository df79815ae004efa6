/*
 * Checks the access log report, the single work row that feeds report headings, raw printer output
 * and the opening of report templates in an editor. Reports are written to PDF and read back as
 * text with pdftotext, so that program must be installed. The fixture opens two connections to one
 * database: conexao reads the log, local holds the work row, and what one writes reaches the other
 * only after a commit. Reference files are found through the OMBRISA_FONTES environment variable.
 */
#include "core/relatorio_log.h"
#include "core/relatorios.h"
#include "core/ui/frmusuario_log.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Overwrites the same r.pdf in the folder on each call. The -layout option keeps the text as
// placed on the page, which the order checks rely on, and the last dash sends it to standard
// output. If pdftotext can't be started the result is empty, so a check that some text is absent
// needs one beside it that other text is present.
QString textoPdf(const platform::Documento& doc, const QString& pasta)
{
    const QString pdf = pasta + QStringLiteral("/r.pdf");
    platform::gravarPdf(doc, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives an empty array when the file can't be opened, so a missing file compares as empty content.
QByteArray ler(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The application directory is an empty temporary one, so unless a test puts a template under rel
// the built-in layout is used.
class RelatorioBanco : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::definirDiretorioAplicacao(pasta.path());
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
    }
    void TearDown() override
    {
        // Both connections are closed here, before the test database they are attached to is
        // destroyed.
        local.fechar();
        conexao.fechar();
    }
    // Leaves the change pending, because conexao is in explicit mode; the caller commits.
    void exec(const QString& sql)
    {
        db::Consulta(conexao, sql).executar();
    }
    // Two users on 10/03, a deleted user's row on 11/03, a row after the period.
    void gravarLogDeExemplo()
    {
        exec(QStringLiteral("INSERT INTO c000003 (CODIGO, USUARIO, NIVEL) VALUES ('000901', 'MARIA', 1)"));
        exec(QStringLiteral("INSERT INTO c000003 (CODIGO, USUARIO, NIVEL) VALUES ('000902', 'JOSE', 1)"));
        // The 09:15 row is inserted before the 08:05 one, so a report in time order can't come
        // from insertion order. Code 000999 has no row in c000003 and plays the deleted user.
        const char* linhas[][4] = {{"2025-03-10", "09:15:00", "000901", "ENTROU NO SISTEMA"},
                                   {"2025-03-10", "08:05:00", "000902", "ABRIU O CAIXA"},
                                   {"2025-03-11", "10:00:00", "000999", "USUARIO EXCLUIDO"},
                                   {"2025-03-12", "07:00:00", "000901", "FORA DO PERIODO"}};
        for (const auto& l : linhas) {
            db::Consulta q(conexao, QStringLiteral("INSERT INTO c000101 (DATA, HORA, CODUSUARIO, TABELA, CODREGISTRO, FUNCAO, "
                                                   "HISTORICO) VALUES (:D, :H, :U, 'c000044', '000123', 'INCLUSAO', :T)"));
            q.param(QStringLiteral("D"), QDate::fromString(QString::fromUtf8(l[0]), Qt::ISODate))
                .param(QStringLiteral("H"), QString::fromUtf8(l[1]))
                .param(QStringLiteral("U"), QString::fromUtf8(l[2]))
                .param(QStringLiteral("T"), QString::fromUtf8(l[3]))
                .executar();
        }
        // One commit for the users and the log rows together; until then other connections see
        // none of them.
        conexao.confirmar();
    }

    QTemporaryDir pasta;
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao local{db::Modo::Explicito};
};

}  // namespace

// Writing replaces the work row instead of adding one: after two calls a single row is left,
// holding the second call's values.
TEST_F(RelatorioBanco, LinhaDeTrabalhoEhUmaSoLinhaGravada)
{
    core::LinhaRelatorio l;
    l.LINHA[0] = QStringLiteral("PRIMEIRA");
    // Found without the core:: prefix because the argument's type belongs to that namespace.
    gravarLinhaRelatorio(local, l);
    l.LINHA[0] = QStringLiteral("RELAÇÃO DE CLIENTES");
    // The arrays count from 0 and the columns from 1, so LINHA[9] is stored as LINHA10 and
    // VALOR[41] below as VALOR42.
    l.LINHA[9] = QStringLiteral("DEZ");
    l.VALOR[41] = core::Moeda::deDouble(12.5);
    l.TP = 3;
    gravarLinhaRelatorio(local, l);
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());  // committed: another attachment sees it
    const platform::Dataset d = core::datasetRelatorio(outra);
    ASSERT_EQ(d.linhas.size(), 1u);
    EXPECT_EQ(d.nome, QStringLiteral("fxrelatorio"));
    EXPECT_EQ(d.linhas[0][d.indice(QStringLiteral("LINHA1"))].toString(), QStringLiteral("RELAÇÃO DE CLIENTES"));
    EXPECT_EQ(d.linhas[0][d.indice(QStringLiteral("LINHA10"))].toString(), QStringLiteral("DEZ"));
    EXPECT_DOUBLE_EQ(d.linhas[0][d.indice(QStringLiteral("VALOR42"))].toDouble(), 12.5);
    // A value that was not set has to reach the report as null, not as zero.
    EXPECT_TRUE(d.linhas[0][d.indice(QStringLiteral("VALOR1"))].isNull());
    EXPECT_EQ(d.linhas[0][d.indice(QStringLiteral("TP"))].toInt(), 3);
    outra.fechar();
}

// The rows of the period must come out by time with their user names, without the row whose user
// no longer exists and without the one dated after the period.
TEST_F(RelatorioBanco, LogDeAcessoComLayoutProprioEmOrdemSemUsuarioExcluido)
{
    gravarLogDeExemplo();
    core::LinhaRelatorio cab;
    // This is column LINHA2, from which the report takes its period heading, so the work row has
    // to be written before the report is built.
    cab.LINHA[1] = QStringLiteral("PERÍODO: 10/03/2025 A 11/03/2025");
    core::gravarLinhaRelatorio(local, cab);

    const auto doc = core::montarLogAcesso(conexao, local, QDate(2025, 3, 10), QDate(2025, 3, 11));
    const QString texto = textoPdf(doc, pasta.path());
    const QStringList ordem{QStringLiteral("LOG DE ACESSO DOS USUÁRIOS"), QStringLiteral("PERÍODO: 10/03/2025 A 11/03/2025"),
                            QStringLiteral("Emissão: "), QStringLiteral("Página: 1"), QStringLiteral("Histórico"),
                            QStringLiteral("08:05:00"), QStringLiteral("JOSE"), QStringLiteral("ABRIU O CAIXA"),
                            QStringLiteral("09:15:00"), QStringLiteral("MARIA"), QStringLiteral("ENTROU NO SISTEMA")};
    qsizetype pos = 0;
    // Each search starts where the previous text was found, so the loop checks the order as well
    // as the presence. 08:05:00 must therefore appear before 09:15:00.
    for (const QString& e : ordem) {
        pos = texto.indexOf(e, pos);
        ASSERT_GE(pos, 0) << e.toStdString() << "\n" << texto.toStdString();
    }
    EXPECT_FALSE(texto.contains(QStringLiteral("USUARIO EXCLUIDO")));
    EXPECT_FALSE(texto.contains(QStringLiteral("FORA DO PERIODO")));

    // A second date before the first: an empty report with its headings.
    const QString vazio = textoPdf(core::montarLogAcesso(conexao, local, QDate(2025, 3, 11), QDate(2025, 3, 10)), pasta.path());
    EXPECT_TRUE(vazio.contains(QStringLiteral("LOG DE ACESSO DOS USUÁRIOS")));
    EXPECT_FALSE(vazio.contains(QStringLiteral("MARIA")));
}

// With the same date in both fields the whole of that day is included, and the row of 11/03 is
// left out.
TEST_F(RelatorioBanco, ImprimirDoLogMostraOPeriodoDaTelaNaVisualizacao)
{
    gravarLogDeExemplo();
    core::Tfrmusuario_log tela(conexao, local);
    tela.edata1->setDate(QDate(2025, 3, 10));
    tela.edata2->setDate(QDate(2025, 3, 10));
    const QString texto = textoPdf(tela.documentoImpressao(), pasta.path());
    EXPECT_TRUE(texto.contains(QStringLiteral("ABRIU O CAIXA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("ENTROU NO SISTEMA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("USUARIO EXCLUIDO")));

    bool visualizou = false;
    // The click below does not return while the modal preview is open. A zero-delay timer fires
    // inside the preview's own event loop, notes that it appeared and closes it; without this the
    // test would hang there.
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        visualizou = v != nullptr;
        if (v) v->reject();
    });
    tela.bimprimir->click();
    EXPECT_TRUE(visualizou);
}

// A file named rel/f000189.xml in the application directory replaces the built-in layout entirely,
// including its title.
TEST_F(RelatorioBanco, ModeloDoLogNaPastaDoProgramaTemPrecedencia)
{
    QDir(pasta.path()).mkpath(QStringLiteral("rel"));
    QFile f(pasta.filePath(QStringLiteral("rel/f000189.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<relatorio><banda tipo=\"titulo\" altura=\"5\"><texto largura=\"100\" altura=\"5\">MEU LOG</texto></banda></relatorio>");
    f.close();
    // The period holds no log rows, so what the text shows comes from the template alone.
    const QString texto = textoPdf(core::montarLogAcesso(conexao, local, QDate(2025, 1, 1), QDate(2025, 1, 2)), pasta.path());
    EXPECT_TRUE(texto.contains(QStringLiteral("MEU LOG")));
    EXPECT_FALSE(texto.contains(QStringLiteral("LOG DE ACESSO DOS USUÁRIOS")));
    // The shipped template is the built-in layout itself.
    EXPECT_EQ(ler(QStringLiteral(":/rel/f000189.xml")), ler(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/f000189.xml")));
}

// The output is compared byte for byte with a stored file, so control codes, accented letters and
// line endings all have to match.
TEST(ImpressaoBruta, TextoNaPaginaDaImpressoraIgualAoArquivoDeReferencia)
{
    QTemporaryDir pasta;
    platform::definirDiretorioAplicacao(pasta.path());
    core::TextoImpressora t;
    // E and F are written as \x45 and \x46 because they are hex digits: placed straight after \x1b
    // they would be read as part of that escape.
    t.controle("\x1b@")            // ESC @: reset
        .controle("\x1b\x45")      // ESC E: bold on
        .linha(QStringLiteral("ORÇAMENTO Nº 000123"))
        .controle("\x1b\x46\x0f")  // ESC F, SI: bold off, condensed
        .linha(QStringLiteral("Pé de moleque    2,00"))
        .linha()
        .texto(QStringLiteral("Assinatura"))
        .controle("\x0c");
    // An ordinary file stands in for the printer device, so the exact bytes sent can be read back.
    const QString destino = pasta.filePath(QStringLiteral("saida.prn"));
    t.enviar(destino);
    EXPECT_EQ(ler(destino), ler(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/core/dados/impressao_bruta.prn")));
}

// Goes through three states: no authorization function installed, one that refuses and one that
// allows. The first two must end in a dialog, the third must start the editor without any.
TEST(EditarRelatorio, LiberacaoEEditor)
{
    QTemporaryDir pasta;
    platform::definirDiretorioAplicacao(pasta.path());
    teste::RoteiroInstalado roteiro;

    core::definirAutentica({});
    core::editarRelatorio(QStringLiteral("rel\\f000001.fr3"));
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Função não disponível nesta versão."));

    QString pedido;
    // Records the operation name and level it was asked about before refusing, which shows what
    // permission the editor demands: Editar Relatórios at level 4.
    core::definirAutentica([&](const QString& op, int nivel) {
        pedido = op + QLatin1Char('/') + QString::number(nivel);
        return false;
    });
    core::editarRelatorio(QStringLiteral("rel\\f000001.fr3"));
    EXPECT_EQ(pedido, QStringLiteral("Editar Relatórios/4"));
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));

    // Released: the editor gets the template file.
    QDir(pasta.path()).mkpath(QStringLiteral("rel"));
    // The request names rel\f000001.fr3, while the file to open is rel/f000001.xml: the backslash
    // and the extension are both translated. An empty file is enough, since just its path is
    // checked.
    QFile modelo(pasta.filePath(QStringLiteral("rel/f000001.xml")));
    ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    modelo.close();
    const QString marca = pasta.filePath(QStringLiteral("aberto.txt"));
    QFile script(pasta.filePath(QStringLiteral("editor.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(marca).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    core::definirAutentica([](const QString&, int) { return true; });
    core::definirEditorRelatorios(script.fileName());
    // Earlier steps left dialogs in the record, so success is judged by the count not growing.
    const auto antes = roteiro->chamadas.size();
    core::editarRelatorio(QStringLiteral("rel\\f000001.fr3"));
    // The editor runs on its own, so its file is awaited for up to about five seconds.
    for (int i = 0; i < 100 && !QFile::exists(marca); ++i) QThread::msleep(50);
    EXPECT_EQ(ler(marca), modelo.fileName().toUtf8());
    EXPECT_EQ(roteiro->chamadas.size(), antes);
    // Both settings are process-wide and would otherwise carry over into later tests, the editor
    // pointing at a script whose folder is gone.
    core::definirAutentica({});
    core::definirEditorRelatorios({});
}
