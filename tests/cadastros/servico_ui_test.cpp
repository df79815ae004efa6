/*
 * Drives the service registration screen, two report list screens and the client's financial page
 * the way a user would, against a test database. The fixture first installs the program-wide
 * module with its open connections and an authorisation callback, because the screens are built
 * without arguments and depend on that shared state. Tests then fill fields and trigger actions,
 * with scripted dialogs recording the messages in place of a person answering them. Results are
 * judged by the screen's state, by those messages and by rows read through a separate connection.
 */
#include "cadastros/ui/grupo_servico.h"
#include "financeiro/ui/historico_cliente.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/servico.h"
#include "core/codigos.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TelasServico : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    // Each authorisation asked for, as "operation/level", in the order of the requests.
    QStringList liberacoes;
    // The answer the callback gives. It is read at each request, so a test can change it between
    // two actions on the same screen.
    bool liberar = true;

    void SetUp() override {
        // The four connections are opened before definirModulo takes ownership; after the move, m
        // is empty and the module is reached through core::frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // The callback holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes << op + QStringLiteral("/") + QString::number(nivel);
            return liberar;
        });
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // The texts expected below, such as "1.250,50" and "12,50", depend on this.
        core::adotarFormatosBrasileiros();
    }
    // Screens are local to the test bodies and already destroyed at this point, so no screen is
    // left using the module when it is dropped.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Runs on the program's own main connection and commits at once, so that the other connections
    // see the rows and no transaction is left open by the setup.
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // Returns the first column of the first row through a new connection, so only committed data
    // counts. A query without rows gives -1, which cannot be taken for a count of 0.
    qint64 contar(const QString& texto) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() ? q.valor(0).toLongLong() : -1;
    }
    // Joins title and text, so one comparison covers the wording, the title, the number of dialogs
    // and their order.
    QStringList textos() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        return r;
    }
};

TEST_F(TelasServico, NovoCanceladoDevolveOCodigo) {
    const QString sequencia = QStringLiteral("select coalesce(max(SEQUENCIA), 0) from c000000 where CODIGO = '000011'");
    // Spends one code first so that the sequence has a row and the comparison starts from a real
    // value. If it then reads 2, incluir must take it to 3 and cancelar back to 2.
    core::codifica(core::frmmodulo().econexao2, QStringLiteral("000011"));
    const qint64 antes = contar(sequencia);
    cadastros::Tfrmservico t;
    t.show();
    t.incluir();
    EXPECT_EQ(contar(sequencia), antes + 1);
    EXPECT_FALSE(t.ecodigo->text().isEmpty());
    t.cancelar();
    EXPECT_EQ(contar(sequencia), antes);
    EXPECT_TRUE(t.ecodigo->text().isEmpty());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011")), 0);
}

// Typing 7 stores 000007 and, the group existing, moves to the price; the
// save writes the service with the typed values and leaves the edit.
TEST_F(TelasServico, GrupoDigitadoEGravacao) {
    sql(QStringLiteral("insert into c000012 (CODIGO, GRUPO) values ('000007', 'REVISOES')"));
    cadastros::Tfrmservico t;
    t.show();
    // Keyboard focus only works in the active window; without this the focus check below could
    // fail.
    QApplication::setActiveWindow(&t);
    t.incluir();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    // The apostrophe and the accents check that the name reaches the database intact; in the query
    // below the apostrophe is doubled because it stands inside an SQL literal.
    t.eservico->setText(QStringLiteral("REVISÃO D'ÓLEO"));
    t.ecodgrupo->setFocus();
    QTest::keyClicks(t.ecodgrupo, QStringLiteral("7"));
    t.evalor->setFocus();  // leaves the group field
    QApplication::processEvents();
    EXPECT_EQ(t.ecodgrupo->text(), QStringLiteral("000007"));
    EXPECT_EQ(t.egrupo->text(), QStringLiteral("REVISOES"));
    EXPECT_TRUE(t.evalor->hasFocus());
    // Typed in Brazilian format, with a dot for thousands and a comma for decimals. It must be
    // stored as 1250.5 and shown in the same format again after the save.
    t.evalor->setText(QStringLiteral("1.250,50"));
    t.ecomissao->setText(QStringLiteral("10"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011 where SERVICO = 'REVISÃO D''ÓLEO' and "
                                    "CODGRUPO = '000007' and VALOR = 1250.5 and COMISSAO = 10")),
              1);
    EXPECT_EQ(t.evalor->text(), QStringLiteral("1.250,50"));
}

// A refusal or a database failure shows the message and keeps the edit as
// typed; nothing is left written.
TEST_F(TelasServico, GravacaoRecusadaOuQueFalhaMantemAEdicao) {
    cadastros::Tfrmservico t;
    t.show();
    // The name is left empty on purpose, so the first save must stop at that message with the new
    // record still open.
    t.incluir();
    t.ecodgrupo->setText(QStringLiteral("000001"));
    t.evalor->setText(QStringLiteral("10,00"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção: Favor informar o nome do Serviço!")});

    // a commission that does not read is refused, not saved as 0
    roteiro->chamadas.clear();
    t.eservico->setText(QStringLiteral("LAVAGEM"));
    t.ecomissao->setText(QStringLiteral("dez"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção: Valor inválido no campo Comissão: dez")});
    // Emptied again, otherwise the next save would be refused for the commission and never reach
    // the trigger.
    t.ecomissao->clear();

    roteiro->chamadas.clear();
    sql(QStringLiteral("create exception E_TESTE 'recusado pelo banco'"));
    // Makes the server reject each insert into the table, a failure that no check on the screen
    // can catch beforehand.
    sql(QStringLiteral("create trigger T_TESTE for c000011 before insert as begin exception E_TESTE; end"));
    t.eservico->setText(QStringLiteral("LAVAGEM"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_TRUE(roteiro->chamadas[0].texto.contains(QStringLiteral("recusado pelo banco")));
    EXPECT_EQ(t.eservico->text(), QStringLiteral("LAVAGEM"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011")), 0);
    // The log is counted as well: a save that failed must not leave an entry saying that it took
    // place.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog")), 0);

    // With the cause gone, the same screen saves what it still holds, with nothing typed again.
    sql(QStringLiteral("drop trigger T_TESTE"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011 where SERVICO = 'LAVAGEM'")), 1);
}

// Desk B's screen read the service, desk A then raised its value: B's save
// of a new name is refused with the message, nothing of it is written, and
// the screen shows the row as A left it.
TEST_F(TelasServico, GravacaoSobreAlteracaoDeOutraMesaERecusadaERecarrega) {
    // Inserted before the screen opens, so that this is the row on display when alterar is called.
    sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR, CODGRUPO, COMISSAO) "
                       "values ('000001', 'CORTE', 10, '000001', 0)"));
    cadastros::Tfrmservico t;
    t.show();
    t.alterar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    {
        // Desk A is just a second connection here. It must commit before B saves; otherwise its
        // change would not yet be there to be detected.
        db::Conexao a;
        a.abrir(banco.parametros());
        a.executar(QStringLiteral("update c000011 set VALOR = 12.5 where CODIGO = '000001'"));
        a.confirmar();
    }
    t.eservico->setText(QStringLiteral("CORTE E BARBA"));
    t.gravar();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção: Este registro foi alterado ou excluído em outro terminal "
                                                   "depois de aberto aqui.\nAs alterações não foram gravadas; o "
                                                   "registro será recarregado.")});
    // Unlike the other refusals, this one ends the edit: the row held by the screen is out of
    // date, so it is replaced by the stored one and the typed name is discarded.
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(t.eservico->text(), QStringLiteral("CORTE"));
    EXPECT_EQ(t.evalor->text(), QStringLiteral("12,50"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011 where SERVICO = 'CORTE' and VALOR = 12.5")), 1);

    // read again, the save goes through
    roteiro->chamadas.clear();
    t.alterar();
    t.eservico->setText(QStringLiteral("CORTE E BARBA"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando) << textos().join(QLatin1Char('\n')).toStdString();
    // Both changes are in the row: B's name and the 12.5 that came in with the reload.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011 where SERVICO = 'CORTE E BARBA' and VALOR = 12.5")), 1);
}

// The server dropped the program's attachment while a service was being
// typed: the save says the connection was lost, the edit stays as typed, and
// the next save runs on a new attachment.
TEST_F(TelasServico, ConexaoPerdidaDuranteAEdicaoAvisaMantemODigitadoEAProximaGrava) {
    cadastros::Tfrmservico t;
    t.show();
    t.incluir();
    t.eservico->setText(QStringLiteral("LAVAGEM"));
    t.ecodgrupo->setText(QStringLiteral("000001"));
    t.evalor->setText(QStringLiteral("25,00"));
    {
        // Asks the server for the id of the attachment behind the program's main connection;
        // rdb$database holds a single row, so the query returns one id.
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select current_connection as ID from rdb$database"));
        ASSERT_TRUE(q.proxima());
        const qint64 id = q.inteiro(QStringLiteral("ID"));
        // A second attachment does the cutting. It is in auto-commit mode because the delete needs
        // no further step that way, and in Firebird deleting a row of mon$attachments closes that
        // attachment.
        db::Conexao administrador(db::Modo::AutoCommit);
        administrador.abrir(banco.parametros());
        db::Consulta d(administrador, QStringLiteral("delete from mon$attachments where mon$attachment_id = :ID"));
        d.param(QStringLiteral("ID"), id);
        // One row deleted means the id was found; with 0 the connection would still be alive and
        // the rest of the test would prove nothing.
        ASSERT_EQ(d.executar(), 1);
    }
    t.gravar();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Erro: Conexão com o banco de dados perdida. A operação não foi "
                                                   "concluída; tente novamente.")});
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(t.eservico->text(), QStringLiteral("LAVAGEM"));
    EXPECT_EQ(t.evalor->text(), QStringLiteral("25,00"));

    roteiro->chamadas.clear();
    // Nothing is typed again and no connection is reopened by the test, so the screen has to
    // recover by itself from the same edit.
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando) << textos().join(QLatin1Char('\n')).toStdString();
    // A count of exactly 1 also shows that the attempt on the lost connection left no row behind.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011 where SERVICO = 'LAVAGEM' and VALOR = 25")), 1);
}

TEST_F(TelasServico, ExclusaoPedeLiberacao) {
    sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR, CODGRUPO) values ('000001', 'A', 1, '000001')"));
    cadastros::Tfrmservico t;
    t.show();
    liberar = false;
    t.excluir();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011")), 1);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});
    liberar = true;
    t.excluir();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000011")), 0);
    // Two identical requests: a refusal is not remembered, and the second attempt asks again.
    EXPECT_EQ(liberacoes, (QStringList{QStringLiteral("Excluir servico/4"), QStringLiteral("Excluir servico/4")}));
    EXPECT_TRUE(t.ecodigo->text().isEmpty());
}

// "Visualizar" lays the chosen kind out with the filters of the boxes and
// logs it; a lookup closed without a choice puts the box back on "TODOS";
// "Editar" asks "Editar Relatórios", the periodic services too.
TEST_F(TelasServico, ListaDeClientesVisualizaEEditarPedeLiberacao) {
    // Both clients have the same SITUACAO and differ only in code and name, so the client filter
    // alone can explain why one is printed and the other is not.
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000001', 'ANA', 1)"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000002', 'BIA', 1)"));
    cadastros::Tfrmlista_cliente2 t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CLIENTE | Relatórios"));
    // Combo box positions start at 0 and months at 1, so December is position 11.
    EXPECT_EQ(t.cbmes->currentIndex(), QDate::currentDate().month() - 1);
    EXPECT_EQ(t.cbsituacao->currentText(), QStringLiteral("CADASTRO APROVADO"));
    std::optional<QString> escolha;
    // Stands in for the lookup window. escolha is captured by reference, so the test changes the
    // answer later; while it is empty, the lookup counts as closed without a choice.
    t.escolherFiltro = [&](QWidget*) { return escolha; };
    t.show();
    t.cbfiltro->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit t.cbfiltro->activated(1);
    EXPECT_EQ(t.cbfiltro->currentText(), QStringLiteral("TODOS"));
    escolha = QStringLiteral("000002 BIA");
    t.cbfiltro->setCurrentIndex(1);
    emit t.cbfiltro->activated(1);
    EXPECT_EQ(t.cbfiltro->currentText(), QStringLiteral("000002 BIA"));

    // the birthday kinds swap the client box for day and month, keeping the filters
    t.cbrelatorio->setCurrentIndex(5);
    EXPECT_FALSE(t.cbfiltro->isVisible());
    EXPECT_TRUE(t.cbmes->isVisible());
    t.cbrelatorio->setCurrentIndex(0);
    EXPECT_EQ(t.cbfiltro->currentText(), QStringLiteral("000002 BIA"));

    std::vector<platform::Documento> mostrados;
    // Replaces the preview, so the finished document is kept for inspection instead of being
    // shown.
    t.mostrar = [&](const platform::Documento& d) { mostrados.push_back(d); };
    t.bvisualizar->click();
    ASSERT_EQ(mostrados.size(), 1u);
    // Collects the texts of all pages. contains compares whole entries, so "BIA" must be printed
    // as a text of its own; the header line "CLIENTE: 000002 BIA" does not satisfy that check.
    QStringList impressos;
    for (const auto& pagina : mostrados[0].paginas)
        for (const auto& op : pagina)
            impressos << op.texto;
    EXPECT_TRUE(impressos.contains(QStringLiteral("BIA")));
    EXPECT_FALSE(impressos.contains(QStringLiteral("ANA")));
    EXPECT_TRUE(impressos.contains(QStringLiteral("CLIENTE: 000002 BIA")));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Abriu Relatorio Clientes - RELACAO' "
                                    "and UCNivel = 0")),
              1);

    // With the release denied, both edit buttons must stop at the refusal message, so no report
    // editor is opened.
    liberar = false;
    t.beditar->click();
    cadastros::Tfrmlista_servicos_periodicos p;
    p.show();
    QApplication::setActiveWindow(&p);
    p.cbfiltro->setFocus();
    // Return in the filter box must move on to the view button, like a step to the next field.
    QTest::keyClick(p.cbfiltro, Qt::Key_Return);
    EXPECT_TRUE(p.bvisualizar->hasFocus());
    p.beditar->click();
    EXPECT_EQ(liberacoes, (QStringList{QStringLiteral("Editar Relatórios/4"), QStringLiteral("Editar Relatórios/4")}));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Erro!: Acesso não permitido!"),
                                     QStringLiteral("Erro!: Acesso não permitido!")}));
}

TEST_F(TelasServico, PaginaFinanceiraDoCliente) {
    const QDate hoje = QDate::currentDate();
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')"));
    // Dated today so that the sale falls in the current month whenever the test runs.
    sql(QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE, DATA, TOTAL) values ('000010', '000001', '%1', 99.9)")
            .arg(hoje.toString(Qt::ISODate)));
    // An instalment of sale 000010 paid in part: 99.90 less the 40.00 paid leaves 59.90, the
    // amount expected in the grid of open accounts.
    sql(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_VENCIMENTO, DATA_PAGAMENTO, "
                       "VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, SITUACAO, DOCUMENTO) values ('000010/01', '000010', "
                       "'000001', '%1', '%1', 99.9, 40, 59.9, 1, 'DOC1')")
            .arg(hoje.toString(Qt::ISODate)));
    sql(QStringLiteral("insert into c000050 (CODCONTA, CODCLIENTE, DATA, VALOR_PAGO) values ('000010/01', '000001', "
                       "'2026-03-05', 40)"));
    cadastros::PaginaHistoricoCliente p;
    p.show();
    p.carregar(QStringLiteral("000001"));
    EXPECT_EQ(p.ltotal_compras->text(), QStringLiteral("99,90"));
    ASSERT_EQ(p.gabertas->rowCount(), 1);
    EXPECT_EQ(p.gabertas->item(0, 8)->text(), QStringLiteral("59,90"));
    // The months run from oldest to newest with the current one at position 11. The month before
    // it had no sale, and its cell must be blank instead of showing zero.
    EXPECT_EQ(p.gmeses->item(0, 11)->text(), QStringLiteral("99,90"));
    EXPECT_EQ(p.gmeses->horizontalHeaderItem(11)->text(), hoje.toString(QStringLiteral("MM/yyyy")));
    EXPECT_TRUE(p.gmeses->item(0, 10)->text().isEmpty());
    EXPECT_FALSE(p.ppagamentos->isVisible());
    // The payments stay hidden until a row is asked for. Row 0 is the single open instalment, and
    // its payment is linked to it by CODCONTA.
    p.mostrarPagamentos(false, 0);
    ASSERT_TRUE(p.ppagamentos->isVisible());
    ASSERT_EQ(p.lpagamentos->count(), 1);
    // The blanks before the amount are part of the expected text, since the amounts are padded to
    // line up.
    EXPECT_EQ(p.lpagamentos->item(0)->text(), QStringLiteral("05/03/2026 -->       40,00"));
    // Narrows the products to the sale of that row, and the title must then name its note, 000010.
    p.restringirVenda(0);
    EXPECT_EQ(p.gbprodutos->title(), QStringLiteral("PRODUTOS COMPRADOS [NOTA: 000010]"));
}

}  // namespace
