/*
 * Drives the data transfer form against two scratch databases and checks dialogs, committed rows
 * and the note box. The fixture points the program's ini file at a temporary folder and at the
 * target database, and connects the global module to the other database. Tests then click the
 * form's buttons while scripted answers stand in for the user. Results are read back over separate
 * connections, so an expected row must have been committed, not just written by the form.
 */
#include "app/frmtransf_dados.h"
#include "core/configuracao_local.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/tabelas_origem.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TelaTransferencia : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    // Reached by the form through the path in the ini file, while banco is the database the module
    // itself is connected to.
    teste::BancoTeste alvo;
    teste::RoteiroInstalado dialogos;

    // Order matters: the application directory is set before the ini path is asked for, and the
    // ini file and module must both be in place before a test builds the form.
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        QFile ini(core::arquivoIniPrograma());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Caminhos]\r\nTransferenciaOrigem=" + pasta.filePath(QStringLiteral("antigo")) +
                   "\r\nTransferenciaDestino=" + alvo.parametros().arquivo + "\r\n")
                      .toUtf8());
        // Closing flushes the buffered text to disk, so the form can read the paths.
        ini.close();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    void TearDown() override {
        // The fixture's members are destroyed after TearDown, so the module goes first, while its
        // database still exists.
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao({});
    }
    // Opens a fresh connection for each query; work still pending on the form's connection does
    // not show in the result.
    QString linhas(teste::BancoTeste& b, const QString& consulta) {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(b.parametros());
        return teste::linhasConsulta(c, consulta);
    }
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        // Without this commit, rows set up here would stay invisible to linhas.
        c.confirmar();
    }
    // Texts come in the order shown, so comparing the whole list also catches an extra or missing
    // dialog.
    QStringList textos() {
        QStringList t;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            t << c.texto;
        return t;
    }
};

// A transfer writes into the target only; "Fechar" asks, No rolls back and
// says "Cancelado!", Yes commits. A missing source table names itself.
TEST_F(TelaTransferencia, TransferenciaFicaPendenteAteFechar) {
    // The No pass runs first: its rollback leaves the target empty, so the Yes pass must yield
    // exactly one UMA.
    for (const bool confirmar : {false, true}) {
        dialogos->chamadas.clear();
        QDir().mkpath(pasta.filePath(QStringLiteral("antigo")));
        // The first pass leaves its dbf behind; removing it makes the missing-file message appear
        // again in the second.
        QFile::remove(pasta.filePath(QStringLiteral("antigo/cp0046.dbf")));
        core::Tfrmtransf_dados tela;
        tela.transferencias.value(QStringLiteral("Marcas"))->click();
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(QStringLiteral("cp0046: arquivo não encontrado")))
            << dialogos->chamadas[0].texto.toStdString();
        teste::escreverDbf(pasta.filePath(QStringLiteral("antigo/cp0046.dbf")), {{"CODIGO", 'C', 6, 0}, {"MARCA", 'C', 10, 0}},
                           {{"000001", "UMA"}});
        tela.transferencias.value(QStringLiteral("Marcas"))->click();
        // Still 0 although the transfer has reported completion, because nothing is committed
        // before bfechar.
        EXPECT_EQ(linhas(alvo, QStringLiteral("select count(*) from c000019")), QStringLiteral("0"));
        dialogos->respostas = {confirmar};
        tela.bfechar->click();
        const QStringList esperados =
            confirmar ? QStringList{QStringLiteral("PROCESSAMENTO CONCLUÍDO !!!"), QStringLiteral("Confirma todas as alterações?")}
                      : QStringList{QStringLiteral("PROCESSAMENTO CONCLUÍDO !!!"), QStringLiteral("Confirma todas as alterações?"),
                                    QStringLiteral("Cancelado!")};
        // Skips the missing-file message already checked above.
        EXPECT_EQ(textos().mid(1), esperados);
        // list() over no rows gives null, which is read as an empty string after the rollback.
        EXPECT_EQ(linhas(alvo, QStringLiteral("select list(nome) from c000019")), confirmar ? QStringLiteral("UMA") : QString());
    }
    EXPECT_EQ(linhas(banco, QStringLiteral("select count(*) from c000019")), QStringLiteral("0"));
}

// The whole-table questions have No preselected and the warning icon; an
// invalid date or a typed quantity that is no number stops before anything
// is written.
TEST_F(TelaTransferencia, PerguntasEEntradasInvalidas) {
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'MARIA')"));
    core::Tfrmtransf_dados tela;
    tela.bzerarMovimento->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Favor informar uma data válida!")});
    tela.edata->setText(QStringLiteral("10/01/2025"));
    tela.bzerarMovimento->click();
    tela.bzerarBanco->click();
    // Stops the test here on a wrong count, since the indexes 1 and 2 below would otherwise be out
    // of range.
    ASSERT_EQ(dialogos->chamadas.size(), 3u);
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Tem certeza que deseja continuar com a limpeza dos dados?"));
    EXPECT_EQ(dialogos->chamadas[2].texto, QStringLiteral("Tem certeza que deseja realmente limpar o banco de dados?"));
    for (int i : {1, 2}) {
        EXPECT_EQ(dialogos->chamadas[i].titulo, QStringLiteral("Atenção"));
        EXPECT_FALSE(dialogos->chamadas[i].padraoSim);
        EXPECT_EQ(dialogos->chamadas[i].icone, core::IconePergunta::Aviso);
    }
    // No answer was scripted for either question, and the customer row is still there.
    EXPECT_EQ(linhas(banco, QStringLiteral("select count(*) from c000007")), QStringLiteral("1"));

    dialogos->chamadas.clear();
    // The quantity 2 is accepted and the starting code x1 is refused, so the run ends with the
    // message instead of "Pronto!".
    dialogos->textos = {QStringLiteral("2"), QStringLiteral("x1")};
    tela.bprodutosBranco->click();
    dialogos->textos = {QStringLiteral("2"), QStringLiteral("5")};
    tela.bprodutosBranco->click();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Informe a Quantidade"), QStringLiteral("Informe o Código Inicial"),
                                     QStringLiteral("'x1' não é um número válido."), QStringLiteral("Informe a Quantidade"),
                                     QStringLiteral("Informe o Código Inicial"), QStringLiteral("Pronto!")}));
    // Quantity 2 from code 5 gives 5 and 6, padded to six digits; just these two rows also show
    // that the refused run wrote none. The inner select sorts because list() joins values in the
    // order they arrive.
    EXPECT_EQ(linhas(banco, QStringLiteral("select list(codigo) from (select codigo from c000025 order by codigo)")),
              QStringLiteral("000005,000006"));

    // cleared after its question, the backup declined
    dialogos->respostas = {true, false};
    tela.bzerarBanco->click();
    // bfechar was not clicked, so this clearing commits by itself, unlike a transfer.
    EXPECT_EQ(linhas(banco, QStringLiteral("select count(*) from c000007")), QStringLiteral("0"));
}

// The column tools take only names the target has; the coded column's
// values go to the note box.
TEST_F(TelaTransferencia, FerramentasDeCampoNoDestino) {
    {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(alvo.parametros());
        c.executar(QStringLiteral("insert into c000019 (CODIGO, NOME) values ('000001', 'UMA')"));
        c.confirmar();
    }
    core::Tfrmtransf_dados tela;
    // The whole text is looked up as one table name, so it is reported as nonexistent and the
    // second click still finds c000019.
    tela.etabela->setText(QStringLiteral("c000019; drop table c000019"));
    tela.ecampo->setText(QStringLiteral("nome"));
    tela.bcodificar->click();
    tela.etabela->setText(QStringLiteral("c000019"));
    tela.bcodificar->click();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("A tabela \"c000019; drop table c000019\" não existe."),
                                     QStringLiteral("Pronto!")}));
    EXPECT_EQ(tela.memo->toPlainText(), QStringLiteral("UMA"));
    // Optional screenshots: with the variable set to a folder, each tab is saved there by index,
    // the first as transf_dados_0.png.
    if (!qEnvironmentVariableIsEmpty("OMBRISA_CAPTURAS")) {
        tela.show();
        for (int i = 0; i < tela.paginas->count(); ++i) {
            tela.paginas->setCurrentIndex(i);
            tela.grab().save(qEnvironmentVariable("OMBRISA_CAPTURAS") + QStringLiteral("/transf_dados_%1.png").arg(i));
        }
    }
    dialogos->respostas = {true};
    tela.bfechar->click();
    // Even after answering Yes, nome keeps its original value in the target.
    EXPECT_EQ(linhas(alvo, QStringLiteral("select nome from c000019")), QStringLiteral("UMA"));
}

}  // namespace
