/*
 * Runs the scale export screen against a test database and a temporary folder, with scripted
 * answers in place of the user. The settings row in c000001 gives the scale model, the output
 * folder and the scale program; BitBtn1Click writes the products to TXITENS.TXT, logs the export
 * and offers to start that program. One test follows this path to the end, the other checks the
 * errors for a folder that cannot be created and a program that is not there.
 */
#include "produtos_troca/ui/balanca.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;

class TelaBalanca : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    void TearDown() override { core::definirModulo(nullptr); }
    // Uses its own connection in auto-commit mode, so the change is committed before the screen
    // reads it through the module's connections.
    void sql(const QString& t) {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        db::Consulta(c, t).executar();
    }
    // The scale maker's program stands in as a script that notes it ran.
    QString programa() {
        const QString script = pasta.filePath(QStringLiteral("balanca.sh"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // $# is the number of arguments and dirname of $0 is the script's own folder, so the mark
        // lands in pasta whatever the working directory, and its text shows how the program was
        // called.
        f.write("#!/bin/sh\necho \"iniciado $#\" > \"$(dirname \"$0\")/rodou.txt\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return script;
    }
};

TEST_F(TelaBalanca, ExportaOModeloDaConfiguracaoEIniciaOPrograma) {
    const QString destino = pasta.filePath(QStringLiteral("toledo"));
    // The model is stored as Toledo while the screen must show TOLEDO, so the lookup cannot depend
    // on case. The destino folder does not exist yet; the export has to create it.
    sql(QStringLiteral("update c000001 set BALANCA_MODELO = 'Toledo', BALANCA_CAMINHO = '%1', BALANCA_PROGRAMA = '%2'")
            .arg(destino, programa()));
    sql(QStringLiteral("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, VALIDADE, PRECOVENDA, SITUACAO, "
                       "USA_BALANCA) values ('000001', '123', 'PAO FRANCES', 'UN', '2', 12.5, 0, 1)"));
    Tfrmbalanca tela;
    tela.FormShow();
    EXPECT_EQ(tela.combobalanca->currentText(), QStringLiteral("TOLEDO"));
    dialogos->respostas = {true, false, true};  // by unit, MGV6, start the program
    tela.BitBtn1Click();

    QFile f(QDir(destino).filePath(QStringLiteral("TXITENS.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray linha = f.readAll();
    // The bar code 123, not CODIGO, becomes 000123, the price 12.5 becomes 001250 in cents and the
    // validity 2 becomes 002; these fill the last 15 of the 20 characters.
    EXPECT_EQ(linha.left(20), QByteArray("01001000123001250002"));
    EXPECT_EQ(linha.size(), 246);
    EXPECT_EQ(tela.MEMO1->toPlainText(), QStringLiteral("PAO FRANCES"));
    QStringList vistos;
    for (const auto& c : dialogos->chamadas)
        vistos << c.titulo + QStringLiteral(": ") + c.texto;
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Aviso: Deseja diferenciar Peso de Unidade?"),
                                   QStringLiteral("Tipo de Exportação: Sim para MGV5- Não para MGV6+"),
                                   QStringLiteral("Aviso: Processamento concluído!"),
                                   QStringLiteral("Aviso: Deseja iniciar o software da balança?")}));
    // the program runs apart from this one: wait for its mark
    const QString marca = pasta.filePath(QStringLiteral("rodou.txt"));
    QDeadlineTimer prazo(60000);
    while (!QFile::exists(marca) && !prazo.hasExpired())
        QThread::msleep(50);
    QFile rodou(marca);
    ASSERT_TRUE(rodou.open(QIODevice::ReadOnly));
    EXPECT_EQ(rodou.readAll().trimmed(), QByteArray("iniciado 0"));
    EXPECT_EQ(teste::linhasConsulta(core::frmmodulo().conn, QStringLiteral("select UCMsg, UCNivel from UCLog")),
              QStringLiteral("Exportou Produtos Balanca|0"));
}

TEST_F(TelaBalanca, ProgramaQueNaoExisteEPastaQueNaoSeCriaDizemPorque) {
    // A plain file stands where the path needs a folder, so arquivo/balanca cannot be created.
    QFile bloqueio(pasta.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    sql(QStringLiteral("update c000001 set BALANCA_MODELO = 'FILIZOLA', BALANCA_CAMINHO = '%1', "
                       "BALANCA_PROGRAMA = '%2'")
            .arg(pasta.filePath(QStringLiteral("arquivo/balanca")), pasta.filePath(QStringLiteral("nao_existe"))));
    Tfrmbalanca tela;
    tela.FormShow();
    // One answer is enough: FILIZOLA brings no MGV question, and the failed folder ends the run
    // before the question about the program.
    dialogos->respostas = {false};
    tela.BitBtn1Click();
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(dialogos->chamadas[1].texto.startsWith(QStringLiteral("Não foi possível criar a pasta da balança")));

    sql(QStringLiteral("update c000001 set BALANCA_CAMINHO = '%1'").arg(pasta.filePath(QStringLiteral("filizola"))));
    dialogos->chamadas.clear();
    dialogos->respostas = {false, true};
    // The same screen is clicked again without a new FormShow, so the changed folder must be read
    // at click time. The program path still points to nao_existe, hence four dialogs: two
    // questions, the end message and the error.
    tela.BitBtn1Click();
    ASSERT_EQ(dialogos->chamadas.size(), 4u);
    EXPECT_TRUE(dialogos->chamadas[3].texto.startsWith(QStringLiteral("O programa da balança não foi encontrado: ")));
}

}  // namespace
