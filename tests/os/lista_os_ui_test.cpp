/*
 * Drives the order report window against a seeded test database, through its widgets as a user
 * would. The fixture supplies the connections and a few orders. The tests replace the window's
 * callbacks for picking a client, picking a vehicle and showing the document, so no other window
 * has to open. What the widgets hold is then read back through pedido(), and the same request is
 * run as a dataset to check which orders it selects.
 */
#include "ambiente_os_ui.h"
#include "os/ui/lista_os.h"
#include "platform/caminhos.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ListaOS : public teste::AmbienteOSUi {
protected:
    void SetUp() override {
        // The base goes first: sql() and the connections used here come from it.
        AmbienteOSUi::SetUp();
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // The desk's date is what the window must open on, in both date fields.
        sql("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'");
        sql("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')");
        sql("insert into c000007 (CODIGO, NOME) values ('000002', 'BRUNO')");
        // Only order 000001 matches client 000001 on 10 March. 000002 shares the day and 000003
        // the client, so a filter that dropped either condition would return two rows. Its time of
        // 15:00 also catches a period that ends at midnight of the last day.
        sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, TOTAL) values "
            "('000001', '2026-03-10 15:00', '000001', 'ABERTA - Aguardando Confirmação', 10)");
        sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, TOTAL) values "
            "('000002', '2026-03-10', '000002', 'FECHADA', 20)");
        sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, TOTAL) values "
            "('000003', '2026-03-09', '000001', 'FECHADA', 30)");
    }
    os::AmbienteRelatorioOS ambienteRelatorio() { return {conexao, local, conn, 1}; }
};

TEST_F(ListaOS, AbreNoDiaDoCaixaGeralComOsPrimeirosItens) {
    os::Tfrmlista_os t(ambienteRelatorio());
    EXPECT_EQ(t.windowTitle(), QStringLiteral("O.S. | Relatórios"));
    EXPECT_EQ(t.edatai->date(), QDate(2026, 3, 10));
    EXPECT_EQ(t.edataf->date(), QDate(2026, 3, 10));
    // Each list is compared as one string, which checks texts, count and order together. The bar
    // that ends cbtipo's string stands for a fourth, empty entry.
    const struct {
        QComboBox* lista;
        const char* itens;
    } listas[] = {
        {t.cbrelatorio, "RELAÇÃO DE O.S. - SINTÉTICA|RELAÇÃO DE O.S. AGRUPADA POR TÉCNICO|"
                        "RELAÇÃO DE SERVIÇOS AGRUPADOS POR TÉCNICO"},
        {t.cbcliente, "TODOS|SELECIONAR"},
        {t.cbtecnico, "TODOS|SELECIONAR"},
        {t.cbtipo, "TODAS|INTERNA|EXTERNA|"},
        {t.cbsituacao, "TODAS|ABERTA|ABERTA- Aguardando Confirmação|ABERTA - Executando Serviços|FECHADA|"
                       "FECHADA - ZERADAS|FECHADA - COM VALOR"},
        {t.cbsetor, "TODOS|SELECIONAR"},
        {t.cbperiodo, "DATA DA EMISSÃO|DATA DO FECHAMENTO"},
        {t.cbveiculo, "TODOS|SELECIONAR"},
        {t.cbatendimento, "TODOS|AVULSO|CONTRATO|GARANTIA|REINCID."},
    };
    for (const auto& l : listas) {
        QStringList itens;
        for (int i = 0; i < l.lista->count(); ++i)
            itens << l.lista->itemText(i);
        EXPECT_EQ(itens.join(QLatin1Char('|')), QString::fromUtf8(l.itens)) << l.lista->objectName().toStdString();
        EXPECT_EQ(l.lista->currentIndex(), 0) << l.lista->objectName().toStdString();
    }
}

TEST_F(ListaOS, SelecionarAcrescentaOEscolhidoEVisualizarRegistraOUso) {
    os::Tfrmlista_os t(ambienteRelatorio());
    // One answer for each of the three client selections below, taken from the front; nullopt
    // plays the user who leaves without choosing.
    std::vector<std::optional<QString>> clientes = {QStringLiteral("000001 ANA"), QStringLiteral("000002 BRUNO"),
                                                    std::nullopt};
    t.escolherCliente = [&](QWidget*) {
        const auto c = clientes.front();
        clientes.erase(clientes.begin());
        return c;
    };
    // the vehicle list always answers the row it stood on, also when left by Esc
    t.escolherVeiculo = [](QWidget*) { return std::optional<QString>(QStringLiteral("000007 KOMBI")); };
    // Qt sends activated only for a user's action, not for setCurrentIndex, so the helper emits it
    // by hand. Index 1 is "SELECIONAR".
    auto selecionar = [](QComboBox* c) {
        c->setCurrentIndex(1);
        emit c->activated(1);
    };
    selecionar(t.cbcliente);
    EXPECT_EQ(t.cbcliente->currentText(), QStringLiteral("000001 ANA"));
    selecionar(t.cbcliente);
    EXPECT_EQ(t.cbcliente->currentText(), QStringLiteral("000002 BRUNO"));
    selecionar(t.cbcliente);  // no choice: back to "TODOS", the entries stay
    EXPECT_EQ(t.cbcliente->currentText(), QStringLiteral("TODOS"));
    EXPECT_EQ(t.cbcliente->count(), 4);
    selecionar(t.cbveiculo);
    EXPECT_EQ(t.cbveiculo->currentText(), QStringLiteral("000007 KOMBI"));
    EXPECT_EQ(t.pedido().veiculo, QStringLiteral("000007 KOMBI"));
    t.cbveiculo->setCurrentIndex(0);

    t.cbcliente->setCurrentIndex(2);  // "000001 ANA"
    int mostrados = 0;
    t.mostrar = [&](const platform::Documento& doc) {
        ++mostrados;
        EXPECT_FALSE(doc.paginas.empty());
    };
    t.bvisualizar->click();
    EXPECT_EQ(mostrados, 1);
    const os::PedidoRelatorioOS p = t.pedido();
    EXPECT_EQ(p.cliente, QStringLiteral("000001 ANA"));
    EXPECT_FALSE(p.fechamento);
    EXPECT_EQ(os::datasetRelatorioOS(conexao, p).linhas.size(), 1u);  // the client's order of the day
    // The log spells the report's name without the accents it has in the list.
    EXPECT_EQ(valor("select UCMsg || '|' || UCNivel || '|' || UCIdUser from UCLog").toString(),
              QStringLiteral("Abriu Relatorio Ordens Servico - RELACAO DE O.S. - SINTETICA|0|1"));
    EXPECT_TRUE(roteiro->chamadas.empty());
}

TEST_F(ListaOS, EnterNasDatasLevaAVisualizar) {
    os::Tfrmlista_os t(ambienteRelatorio());
    t.show();
    QApplication::setActiveWindow(&t);
    // hasFocus() is true only in the active window, so the focus checks below mean nothing until
    // this holds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.edatai->setFocus();
    QTest::keyClick(t.edatai, Qt::Key_Return);
    EXPECT_TRUE(t.edataf->hasFocus());
    QTest::keyClick(t.edataf, Qt::Key_Return);
    EXPECT_TRUE(t.bvisualizar->hasFocus());
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
}

}  // namespace
