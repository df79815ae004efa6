/*
 * Drives the purchase screens with key presses, clicks and focus changes, then checks the text of
 * the widgets, the dialogs raised and the rows that reached the database. The tests share a
 * fixture that installs a module with connections to a test database and puts a scripted object in
 * place of the dialogs: it records the messages and hands back answers queued beforehand. A test
 * first commits the rows it needs, then builds a screen on a purchase or on plain values and works
 * it as a user would. A modal screen runs inside the call that opens it, so the steps meant for it
 * are queued on a zero timer before that call. Lookups hand their choice back through return slots
 * of the global module, which is why it must exist before a screen is built.
 */
#include "compras/ui/compra.h"
#include "compras/ui/compra_item.h"
#include "compras/ui/produto_gradef.h"
#include "compras/ui/produto_preco.h"
#include "compras/ui/produto_rentabilidade.h"
#include "compras/ui/produto_serial.h"
#include "core/ui/campos.h"
#include "compras/ui/compra_menu.h"
#include "compras/ui/importa_nfe.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

// googletest builds a new fixture for each test, with the database constructed before the dialog
// script and destroyed after it. Some checks count whole tables or query them without a filter, so
// they depend on a test finding no products or purchases but its own.
class ComprasTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    // The Brazilian formats come first, because the tests compare text such as "0,00" and
    // "1.234,56". Both connections use the same parameters, and the module becomes the global one
    // once they are open. Its third connection, conn, stays closed here.
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    // Runs before the fixture's members are destroyed, so the module and its connections go while
    // the test database still exists.
    void TearDown() override { core::definirModulo(nullptr); }

    // Confirms after each statement, so that the rows are also there for the second connection and
    // for any other a test opens. It works through the global module and therefore needs SetUp to
    // have run.
    static void executar(const QString& sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(sql);
        c.confirmar();
    }
    // Keeps the model's row order, so comparing the result with a list checks the filter and the
    // sorting at once. A model without rows gives an empty list.
    static QStringList coluna(const core::ModeloLocalizar& m, const char* c) {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, QString::fromLatin1(c)).toString();
        return r;
    }
    // Focus and key handling depend on the window being active, so a screen passes through here
    // before keys are sent to it. The function returns void because ASSERT_TRUE needs that; a
    // failure leaves this helper, not the test that called it.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

// The note's amounts show "0,00" wherever the layout puts them: a figure typed
// on reaching one, by Tab or by the screen's own jump, takes its place.
TEST_F(ComprasTela, ValorDaNotaDigitadoSubstituiOZero) {
    db::Conexao& con = core::frmmodulo().Conexao;
    compras::Compra c(con, core::frmmodulo().econexao2);
    c.incluir(QDate::currentDate());
    compras::Tfrmcompra tela(c);
    ativar(tela);
    QApplication::processEvents();
    QLineEdit* anterior = tela.campo(QStringLiteral("CONF_VALORSUB"));
    QLineEdit* frete = tela.campo(QStringLiteral("CONF_FRETE"));
    // Qt selects a line edit's whole text when focus arrives by Tab, and typed keys then replace
    // it. One Tab from CONF_VALORSUB must land on CONF_FRETE with "0,00" selected; without the
    // selection the digits would join the zeros and the text would not be "240".
    anterior->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), frete);
    ASSERT_EQ(frete->text(), QStringLiteral("0,00"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("240"));
    EXPECT_EQ(frete->text(), QStringLiteral("240"));

    // These fields are reached by mostrarCampo instead of Tab, so the jump itself has to leave the
    // text ready to be replaced. The focus is asserted first because the keys go to whichever
    // widget holds it. The text stays "240", without decimals, as long as the field is not left.
    for (const char* coluna : {"CONF_TOTALNOTA", "CONF_DESCONTO", "ESPECIAL_0_0", "ESPECIAL_5_3"}) {
        QLineEdit* e = tela.campo(QString::fromLatin1(coluna));
        ASSERT_EQ(e->text(), QStringLiteral("0,00")) << coluna;
        core::mostrarCampo(e);
        ASSERT_EQ(QApplication::focusWidget(), e) << coluna;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("240"));
        EXPECT_EQ(e->text(), QStringLiteral("240")) << coluna;
    }
}

// The three fiscal lookups: their captions and slots, the entry filter of the
// CFOP lookup, Esc emptying the slots, and typed text matched as itself.
TEST_F(ComprasTela, LookupsFiscais) {
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA P/ COMERCIALIZACAO', 1)"));
    // The description carries an apostrophe, a percent sign and an underscore on purpose: a search
    // that put the typed text raw into a LIKE pattern would break on the first and treat the other
    // two as wildcards. The doubled quote is SQL's way of writing one.
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1556', 'COMPRA D''USO 100%_A', 1)"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', 2)"));
    executar(QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values ('060', 'COBRADO ANTERIORMENTE')"));
    executar(QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NF-E', 'NFE', '55')"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000002', 'CONHECIMENTO', "
                            "'CTRC', '08')"));
    using Fabrica = std::function<std::unique_ptr<core::DialogoLocalizar>()>;
    // A case holds a factory instead of a dialog, so the lookup is built inside the loop, after
    // the return slots have been filled with a marker, and is destroyed before the next case
    // starts.
    const struct Caso {
        Fabrica criar;
        const char* titulo;
        const char* coluna;       // the column listed
        // The expected order follows the description, not the code: 1556 (COMPRA D'USO) comes
        // before 1102 (COMPRA P/), and 060 (COBRADO) before 000 (TRIBUTADA).
        QStringList lista;        // every row at opening, in order
        const char* pesquisa;     // typed
        QStringList achados;      // what the text finds
        // Needs at least three entries whenever achados is not empty, because the loop looks at
        // the third to decide how many slots to compare. A case that finds nothing leaves this
        // empty and never gets that far.
        QStringList retornos;     // slots 1..4 after Enter on the first found row
    } casos[] = {
        {[] { return std::make_unique<fiscal::Tfrmxloc_cfop>(fiscal::DirecaoCfop::Entrada); }, "CFOP | Localizar",
         "CFOP", {"1556", "1102"}, "compra d'uso 100%_", {"1556"}, {"1556", "COMPRA D'USO 100%_A", "", ""}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_cfop>(fiscal::DirecaoCfop::Saida); }, "CFOP | Localizar", "CFOP",
         {"5102"}, "compra", {}, {}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_cfop>(fiscal::DirecaoCfop::Todas); }, "CFOP | Localizar", "CFOP",
         {"1556", "1102", "5102"}, "%", {"1556"}, {"1556", "COMPRA D'USO 100%_A", "", ""}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_cst>(); }, "CST | Localizar", "CODIGO", {"060", "000"}, "cob",
         {"060"}, {"060", "COBRADO ANTERIORMENTE", "", ""}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_modelo>(); }, "MODELO DE DOCUMENTOS | Localizar", "SINTEGRA",
         {"08", "55"}, "nf", {"55"}, {"000001", "NF-E", "NFE", "55"}},
    };
    core::Tfrmmodulo& m = core::frmmodulo();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.titulo);
        {
            // The marker tells a slot that the lookup emptied or filled from one it never touched.
            m.vretorno1 = m.vretorno2 = m.vretorno3 = m.vretorno4 = QStringLiteral("x");
            auto d = k.criar();
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(k.titulo));
            ativar(*d);
            EXPECT_EQ(coluna(*d->modelo, k.coluna), k.lista);
            d->epesquisa->setFocus();
            QTest::keyClicks(d->epesquisa, QString::fromUtf8(k.pesquisa));
            // The search is called directly after the typing, so the list is compared once it has
            // run, whatever the typing alone may set off.
            d->Pesquisar();
            EXPECT_EQ(coluna(*d->modelo, k.coluna), k.achados);
            if (k.achados.isEmpty()) {
                // Esc empties the slots the lookup fills
                d->FecharVoltar();
                EXPECT_TRUE(m.vretorno1.isEmpty());
                EXPECT_TRUE(m.vretorno2.isEmpty());
                continue;
            }
            d->grade->setFocus();
            d->grade->selectRow(0);
            QTest::keyClick(d->grade, Qt::Key_Return);
            // An empty third entry marks a lookup that is checked on two slots, and the comparison
            // then stops there, since the other slots may still hold the "x" set above. The model
            // lookup is compared on all four: code, name, abbreviation and the SINTEGRA code.
            EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}).mid(0, k.retornos[2].isEmpty() ? 2 : 4),
                      k.retornos.mid(0, k.retornos[2].isEmpty() ? 2 : 4));
        }
    }
    // the model lookup closed through "Fechar/Voltar" clears its four slots
    m.vretorno3 = m.vretorno4 = QStringLiteral("x");
    // In the loop the emptying on closing was seen with a CFOP lookup alone, on slots 1 and 2.
    // This closes the model lookup without a choice to cover slots 3 and 4.
    fiscal::Tfrmxloc_modelo d;
    ativar(d);
    d.FecharVoltar();
    EXPECT_TRUE(m.vretorno3.isEmpty());
    EXPECT_TRUE(m.vretorno4.isEmpty());
}

// The CFOP a note needs is missing from the list: the purchase's CFOP lookup opens the CFOP registration screen with
// F2, and the code saved there is listed as that screen closes and chosen into the note.
TEST_F(ComprasTela, CfopQueFaltaCadastradoPeloLocalizar) {
    // The fixture leaves conn closed. This test, the one that goes through the CFOP registration
    // screen, opens it on the same database.
    core::frmmodulo().conn.abrir(banco.parametros());
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA', 1)"));
    compras::Compra c(core::frmmodulo().Conexao, core::frmmodulo().econexao2);
    c.incluir(QDate::currentDate());
    compras::Tfrmcompra tela(c);
    ativar(tela);
    QLineEdit* cfop = tela.campo(QStringLiteral("CFOP"));
    bool registrou = false, escolheu = false;
    // Queued before F6 is pressed, so it fires inside the lookup's own modal loop. The same is
    // done one level deeper for the registration screen that F2 opens. An ASSERT in a lambda
    // leaves just that lambda, so registrou and escolheu tell the outer code whether the inner
    // steps ran to the end.
    QTimer::singleShot(0, [&] {
        auto* l = qobject_cast<fiscal::Tfrmxloc_cfop*>(QApplication::activeModalWidget());
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->bcadastrar->text(), QStringLiteral("F2 | Cadastrar"));
        EXPECT_EQ(coluna(*l->modelo, "CFOP"), QStringList{QStringLiteral("1102")});
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<fiscal::Tfrmcfop*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            f->incluir();
            f->campo(QStringLiteral("CFOP"))->setText(QStringLiteral("1949"));
            f->campo(QStringLiteral("NATUREZA"))->setText(QStringLiteral("OUTRA ENTRADA"));
            // TIPO 1 marks an entry code, the kind this lookup lists. With 2 the code could be
            // saved and still not appear in the list checked after F2.
            f->campo(QStringLiteral("TIPO"))->setText(QStringLiteral("1"));
            f->gravar();
            // The end of editing is taken as the sign that the save was accepted. Closing the
            // screen afterwards lets the F2 key press return to the lookup's steps.
            registrou = !f->editando();
            f->close();
        });
        QTest::keyClick(l->epesquisa, Qt::Key_F2);
        ASSERT_TRUE(registrou) << (dialogos->chamadas.empty() ? std::string()
                                                              : dialogos->chamadas.back().texto.toStdString());
        // The lookup has to read its list again by itself after the registration screen closes;
        // nothing here asks it to. OUTRA ENTRADA sorts after COMPRA, which puts the new code in
        // row 1, the row chosen next.
        ASSERT_EQ(coluna(*l->modelo, "CFOP"), (QStringList{QStringLiteral("1102"), QStringLiteral("1949")}));
        l->grade->setFocus();
        l->grade->selectRow(1);
        QTest::keyClick(l->grade, Qt::Key_Return);
        escolheu = true;
    });
    cfop->setFocus();
    // Returns after the lookup has closed, so the flag and the field can be checked right away.
    QTest::keyClick(cfop, Qt::Key_F6);
    ASSERT_TRUE(escolheu);
    EXPECT_EQ(cfop->text(), QStringLiteral("1949"));
}

// The entry screen's fields by keyboard: the checks on leaving a field (Tab)
// and on Enter, each keeping the focus on a refused field with its message.
TEST_F(ComprasTela, CamposDaEntrada) {
    executar(QStringLiteral("update c000004 set UF = 'SP' where CODIGO = '000001'"));
    executar(QStringLiteral("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000001', 'ATACADO', '1', 'SP', '1')"));
    // Differs from supplier 000001 in its state and in its empty IE, and is the one the screen
    // calls inconsistent. Supplier 000001 shares the state SP with the store, which the CFOP cases
    // rely on.
    executar(QStringLiteral("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000002', 'SEM IE', '1', 'MG', '')"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NF-E', 'NFE', '55')"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA', 1)"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('2102', 'COMPRA FORA', 1)"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA', 2)"));
    // Stands behind the OBS5 cases: 7 becomes 000007 and the focus moves on, while 0 becomes
    // 000000, which has no row, and the focus stays without a message.
    executar(QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO) values ('000007', "
                            "'MERCADORIAS', 2, 3, '2.01.001')"));
    // an earlier note of the same supplier, number and model, and the invoice a transport document carries
    executar(QStringLiteral("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, TOTAL_PRODUTOS, SITUACAO) "
                            "values ('900001', '000077', '000001', '55', 1234.56, 2)"));
    db::Conexao& con = core::frmmodulo().Conexao;
    compras::Compra c(con, core::frmmodulo().econexao2);
    c.incluir(QDate::currentDate());
    compras::Tfrmcompra tela(c);
    ativar(tela);
    QApplication::processEvents();
    auto campo = [&](const char* col) { return tela.campo(QString::fromLatin1(col)); };

    struct Caso {
        const char* coluna;
        const char* texto;
        Qt::Key tecla;              // Tab leaves the field, Enter runs its own step
        std::vector<bool> respostas;
        // Must not be null, as the loop reads its first character to learn whether a message is
        // expected.
        const char* mensagem;       // the message shown, empty when none
        // A null pointer skips the comparison, as the date cases do.
        const char* depois;         // the field's text afterwards
        bool fica;                  // the focus stays on (or comes back to) the field
    };
    // A field refused on leaving takes the focus back, so each refusal is
    // followed by a value that passes before another field is visited.
    const QByteArray anoPassado = QStringLiteral("10/10/%1").arg(QDate::currentDate().year() - 1).toLatin1();
    // Both dates are worked out from the current year, so the cases don't expire. They are kept in
    // named arrays because the table below stores bare pointers into them.
    const QByteArray anoCorrente = QStringLiteral("10/10/%1").arg(QDate::currentDate().year()).toLatin1();
    // The order matters, since one screen goes through the whole table. MODELO 55, supplier 000001
    // and number 000077 must be in place before the supplier field is left again, which is where
    // the duplicate note is reported; leaving NUMERO raises nothing even with all three filled.
    // The CFOP cases likewise need the store and the supplier chosen earlier: 2102 is refused
    // because both are in SP.
    const Caso casos[] = {
        {"MODELO", "55", Qt::Key_Return, {}, "", "55", false},
        {"SERIE", "00", Qt::Key_Tab, {}, "Série Inválida, Verifique...", "00", true},
        {"SERIE", "A", Qt::Key_Tab, {}, "", "A", false},
        {"CODEMPRESA", "999", Qt::Key_Return, {}, "Empresa não cadastrada!", "000999", true},
        {"CODEMPRESA", "1", Qt::Key_Return, {}, "", "000001", false},
        {"CODFORNECEDOR", "5", Qt::Key_Return, {}, "Fornecedor não cadastrado!", "", true},
        {"CODFORNECEDOR", "2", Qt::Key_Return, {}, "Atenção! Dados de Fornecedor Inconsistente...", "000002", true},
        {"CODFORNECEDOR", "1", Qt::Key_Return, {}, "", "000001", false},
        {"NUMERO", "0", Qt::Key_Tab, {}, "Favor informar um número válido!", "000000", true},
        {"NUMERO", "77", Qt::Key_Tab, {}, "", "000077", false},
        // number 77 of supplier 1 with model 55 exists
        {"CODFORNECEDOR", "000001", Qt::Key_Tab, {},
         "Já existe uma nota fiscal cadastrada com este número para este fornecedor!", "000001", false},
        {"DATA_EMISSAO", anoPassado.constData(), Qt::Key_Tab, {false}, "Data de Emissão fora do ano corrente, Continua?",
         nullptr, true},
        {"DATA_EMISSAO", anoCorrente.constData(), Qt::Key_Tab, {}, "", nullptr, false},
        {"DATA_LANCAMENTO", anoPassado.constData(), Qt::Key_Tab, {true}, "Data de Entrada fora do ano corrente, Continua?",
         nullptr, false},
        {"CFOP", "5102", Qt::Key_Return, {}, "CFOP não cadastrado ou não é de entrada!", "5102", true},
        // store and supplier both in SP
        {"CFOP", "2102", Qt::Key_Tab, {}, "CFOP Invalido para essa Operação com Empresa de Dentro do Estado!", "2102",
         true},
        {"CFOP", "1102", Qt::Key_Tab, {}, "", "1102", false},
        {"OBS5", "7", Qt::Key_Return, {}, "", "000007", false},
        {"OBS5", "0", Qt::Key_Return, {}, "", "000000", true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.coluna) + " " + k.texto);
        QLineEdit* e = campo(k.coluna);
        core::mostrarCampo(e);
        QApplication::processEvents();
        ASSERT_TRUE(e->hasFocus());
        e->setText(QString::fromUtf8(k.texto));
        // Cleared after the field has been shown, because moving the focus makes the previous
        // field run its own check. Assigning the answers afresh also keeps one case's unused
        // answer from reaching the next.
        dialogos->chamadas.clear();
        dialogos->respostas.assign(k.respostas.begin(), k.respostas.end());
        QTest::keyClick(e, k.tecla);
        // Lets queued events run before the focus is examined, so a field that takes it back
        // through the event queue is seen to have done so.
        QApplication::processEvents();
        if (*k.mensagem) {
            ASSERT_EQ(dialogos->chamadas.size(), 1u);
            EXPECT_EQ(dialogos->chamadas[0].texto, QString::fromUtf8(k.mensagem));
        } else {
            EXPECT_TRUE(dialogos->chamadas.empty()) << dialogos->chamadas.front().texto.toStdString();
        }
        if (k.depois) {
            EXPECT_EQ(e->text(), QString::fromUtf8(k.depois));
        }
        // the duplicate note sends the focus to the number
        if (QString::fromUtf8(k.mensagem).startsWith(QStringLiteral("Já existe"))) {
            EXPECT_TRUE(campo("NUMERO")->hasFocus());
        } else {
            EXPECT_EQ(e->hasFocus(), k.fica);
        }
    }

    // the transport page: the carried invoice's number finds its supplier and goods value
    QLineEdit* nf = campo("NOTA_FISCAL");
    core::mostrarCampo(nf);
    QApplication::processEvents();
    nf->setText(QStringLiteral("77"));
    dialogos->chamadas.clear();
    QTest::keyClick(nf, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(nf->text(), QStringLiteral("000077"));
    EXPECT_EQ(campo("CODREMETENTE")->text(), QStringLiteral("000001"));
    EXPECT_EQ(campo("VALOR_MERCADORIAS")->text(), QStringLiteral("1.234,56"));
    // a number that two notes share finds none
    executar(QStringLiteral("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, TOTAL_PRODUTOS, SITUACAO) "
                            "values ('900002', '000077', '000002', '01', 99, 2)"));
    // Emptied first, or the 000001 found by the earlier search would still be there and the check
    // could not tell a new match from an old one. NOTA_FISCAL keeps its 000077, so leaving it
    // again repeats the search.
    campo("CODREMETENTE")->clear();
    core::mostrarCampo(nf);
    QApplication::processEvents();
    QTest::keyClick(nf, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(campo("CODREMETENTE")->text().isEmpty());
    tela.Cancelar();
}

}  // namespace

namespace {

// The item screen by keyboard: one item by barcode, one by the supplier's
// reference split 10/10/4 over its sizes in the grid screen; the note is then
// posted and its rows read back.
// The items page shows the current item's IPI and substitution, the special items page their two totals, and
// "Alterar" wants the supplier's state before it opens the item.
TEST_F(ComprasTela, FaixaDoItemTotaisEspeciaisEAlterarSemEstadoDoFornecedor) {
    executar(QStringLiteral("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000001', 'SEM UF', '1', '', '1')"));
    db::Conexao& con = core::frmmodulo().Conexao;
    compras::Compra c(con, core::frmmodulo().econexao2);
    c.incluir(QDate::currentDate());
    compras::Tfrmcompra tela(c);
    ativar(tela);
    QApplication::processEvents();
    const auto m = [](double v) { return core::Moeda::deDouble(v); };
    compras::ItemEntrada i;
    i.codigo = QStringLiteral("000777");
    i.item = QStringLiteral("001");
    i.ipi_aliquota = 10;
    i.ipi_valor = m(5);
    i.sub_base = m(60);
    i.sub_valor = m(3.6);
    i.outras = m(2);
    // The item and the two totals are written straight into the purchase, with no row in the
    // database and no event to announce them. The screen therefore has to be told to show the note
    // and then the items.
    c.itens = {i};
    c.nota.item_especial_valor = m(30);
    c.nota.item_especial_total = m(5.4);
    tela.mostrarNota();
    tela.mostrarItens();
    // The labels under the grid follow the current row, so the item must be made current before
    // they are read.
    tela.gradeItens->setCurrentCell(0, 0);
    EXPECT_EQ(tela.lipi_aliquota->text(), QStringLiteral("10,00%"));
    EXPECT_EQ(tela.lipi_valor->text(), QStringLiteral("5,00"));
    EXPECT_EQ(tela.lsub_base->text(), QStringLiteral("60,00"));
    EXPECT_EQ(tela.lsub_valor->text(), QStringLiteral("3,60"));
    EXPECT_EQ(tela.loutras_item->text(), QStringLiteral("2,00"));
    EXPECT_EQ(tela.litem_especial_valor->text(), QStringLiteral("30,00"));
    EXPECT_EQ(tela.litem_especial_total->text(), QStringLiteral("5,40"));

    // a screen that opened anyway is closed, so a fault shows as a failure, not a hang
    QTimer::singleShot(1000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    dialogos->chamadas.clear();
    tela.balterar->click();
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.front().texto, QStringLiteral("Informação do Estado do Fornecedor Inválido..."));
    // The refusal also moves the focus to the supplier, the field the user has to put right.
    EXPECT_EQ(QApplication::focusWidget(), tela.campo(QStringLiteral("CODFORNECEDOR")));
}

// Follows one purchase from the keyboard to the stock and back. Ten units at 6,00 and two boxes at
// 120,00 make 60,00 + 240,00 = 300,00, the goods total given in the note. After posting, the rows
// are read through a separate connection, and the stored purchase is opened again to change a
// quantity.
TEST_F(ComprasTela, ItensPorCodigoDeBarrasEReferenciaComGrade) {
    executar(QStringLiteral("update c000004 set UF = 'SP', OPTANTE_SIMPLES = 'S' where CODIGO = '000001'"));
    executar(QStringLiteral("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000001', 'ATACADO', '1', 'SP', '1')"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NF-E', 'NFE', '55')"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA', 1)"));
    executar(QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODBARRA, CST) values ('000001', "
                            "'ARROZ', 'UN', '7891000100103', '000')"));
    // The packing quantity of 12 turns boxes into pieces, and USA_GRADE makes saving the item open
    // the grid of sizes.
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, QTDE_EMBALAGEM, USA_GRADE, CST) values "
                            "('000002', 'CAMISA', 'UN', 12, 1, '000')"));
    // The sizes start with a stock of 0, so the stock read after posting is exactly the quantity
    // received.
    for (const char* g : {"000101,P", "000102,M", "000103,G"}) {
        const QStringList p = QString::fromLatin1(g).split(QLatin1Char(','));
        executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('%1', '000002', "
                                "'%2', 0)")
                     .arg(p[0], p[1]));
    }
    // Ties the reference to product 000002 for this one supplier, so it can be found only while
    // the note's supplier is 000001.
    executar(QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) values "
                            "('000001', '000002', 'CAM-77', 0)"));

    db::Conexao& con = core::frmmodulo().Conexao;
    compras::Compra c(con, core::frmmodulo().econexao2);
    c.incluir(QDate::currentDate());
    c.prepararTela();
    c.nota.numero = QStringLiteral("000321");
    c.nota.codempresa = QStringLiteral("000001");
    c.nota.codfornecedor = QStringLiteral("000001");
    c.nota.modelo = QStringLiteral("55");
    c.nota.especie = QStringLiteral("NFE");
    c.nota.serie = QStringLiteral("1");
    c.nota.cfop = QStringLiteral("1102");
    c.nota.data_emissao = QDate::currentDate();
    // Has to agree with the sum of the two items typed below, so that the purchase can be posted
    // as Normal.
    c.nota.conf_totalprodutos = core::Moeda::deDouble(300);
    c.totalConferencia();

    compras::Tfrmcompra_item tela(c, true);
    ativar(tela);
    QApplication::processEvents();
    auto campo = [&](const char* n) { return tela.campo(QString::fromLatin1(n)); };
    // Selects the text after the focus events have run, so a selection changed on entering the
    // field is overridden and the typed text replaces the old value. The closing key, Enter unless
    // another is given, makes the field run its check and the recalculation.
    auto digitar = [&](const char* n, const QString& texto, Qt::Key tecla = Qt::Key_Return) {
        QLineEdit* e = campo(n);
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, tecla);
        QApplication::processEvents();
    };

    digitar("ecodproduto", QStringLiteral("7891000100103"));
    EXPECT_EQ(tela.gravacao().item.codproduto, QStringLiteral("000001"));
    EXPECT_TRUE(campo("eun_compra")->hasFocus());
    digitar("ecfop", QStringLiteral("1102"));
    digitar("eqtde", QStringLiteral("10"));
    digitar("eunitario", QStringLiteral("6,00"));
    EXPECT_EQ(campo("etotal")->text(), QStringLiteral("60,00"));
    // an amount that is no number is refused, never read as 0
    dialogos->chamadas.clear();
    digitar("edesconto", QStringLiteral("1,2,3"));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(QStringLiteral("Valor inválido")));
    digitar("edesconto", QStringLiteral("0"));
    digitar("ealiquota", QStringLiteral("17,5"));
    // The refusal of "1,2,3" is still on record, so the last message is read here, not the first.
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Aliquota fora da faixa!"));
    digitar("ealiquota", QStringLiteral("18"));
    // 18 % of the 60,00 total is 10,80.
    EXPECT_EQ(campo("evalor_icms")->text(), QStringLiteral("10,80"));
    dialogos->chamadas.clear();
    ASSERT_TRUE(tela.Gravar());
    EXPECT_TRUE(dialogos->chamadas.empty()) << dialogos->chamadas.front().texto.toStdString();
    // After a successful save the same screen is ready for the next item, with the number moved
    // on.
    EXPECT_EQ(campo("eitem")->text(), QStringLiteral("002"));
    EXPECT_EQ(campo("ealiquota")->text(), QStringLiteral("18,00"));  // carried to the next item

    // the second by the supplier's reference: 2 boxes of 12 over three sizes
    digitar("ed_cod_fornecedor", QStringLiteral("CAM-77"));
    EXPECT_EQ(tela.gravacao().item.codproduto, QStringLiteral("000002"));
    EXPECT_EQ(campo("efracao")->text(), QStringLiteral("12,0000"));
    digitar("ecfop", QStringLiteral("1102"));
    digitar("ecst", QStringLiteral("000"));
    digitar("eqtde", QStringLiteral("2"));
    digitar("eunitario", QStringLiteral("120,00"));
    bool gradeVista = false;
    // Queued before Gravar, because the grid of sizes opens modally inside the save. It expects 2
    // boxes x 12 = 24 pieces.
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<compras::Tfrmproduto_gradeF*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        gradeVista = true;
        EXPECT_EQ(g->lqtde_produto->text(), QStringLiteral("24,00"));
        // 10 + 10 + 3 makes 23, one short, so the first attempt to close is refused and the grid
        // stays open. Changing the last size to 4 reaches 24 and lets it close, and the save goes
        // on from there.
        const double qtdes[] = {10, 10, 3};
        for (int l = 0; l < 3; ++l)
            g->grade->item(l, 1)->setText(QString::number(qtdes[l]));
        dialogos->chamadas.clear();
        EXPECT_FALSE(g->fechar());  // 23 of 24
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto, compras::kGradeNaoConfere);
        g->grade->item(2, 1)->setText(QStringLiteral("4"));
        EXPECT_TRUE(g->fechar());
    });
    ASSERT_TRUE(tela.Gravar());
    // A failed ASSERT inside the timer's lambda would not stop the test, so the flag shows that
    // the grid did appear.
    EXPECT_TRUE(gradeVista);
    // By now the screen is waiting for a further item. Cancelling drops that one and keeps the two
    // already saved, as the reload below confirms.
    tela.Cancelar();

    // The items are read back from the database before they are added up, so the 300,00 comes from
    // what was stored and not from what the screen left in memory.
    c.recarregarItens();
    c.totalizarItens();
    ASSERT_EQ(c.itens.size(), 2);
    EXPECT_EQ(c.painel.produtos, core::Moeda::deDouble(300));
    dialogos->chamadas.clear();
    // Decides the kind of posting, which is then passed to postar. The recorded dialog text is
    // printed on failure because a refusal explains itself there.
    ASSERT_EQ(c.conferir(*dialogos, QDate::currentDate()), compras::Compra::Postagem::Normal)
        << (dialogos->chamadas.empty() ? std::string() : dialogos->chamadas.front().texto.toStdString());
    c.postar(compras::Compra::Postagem::Normal);

    // A connection of its own sees what has been confirmed, so the queries below also show that
    // the posting was not left pending.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // Gives -1 when the query has no row. No expected figure is negative, so a missing row cannot
    // pass for a right answer. The queries name their column V because that is the name read here.
    const auto real = [&](const QString& sql) {
        db::Consulta q(outra, sql);
        return q.proxima() ? q.real(QStringLiteral("V")) : -1.0;
    };
    EXPECT_EQ(real(QStringLiteral("select sum(MOVIMENTO_ESTOQUE) as V from c000032 where CODPRODUTO = '000001'")), 10);
    // Stock moves in pieces: 24, not the 2 boxes typed.
    EXPECT_EQ(real(QStringLiteral("select sum(MOVIMENTO_ESTOQUE) as V from c000032 where CODPRODUTO = '000002'")), 24);
    EXPECT_EQ(real(QStringLiteral("select ESTOQUE as V from c000021 where CODIGO = '000101'")), 10);
    EXPECT_EQ(real(QStringLiteral("select ESTOQUE as V from c000021 where CODIGO = '000103'")), 4);
    // Three rows for the three sizes; the product without sizes adds none.
    EXPECT_EQ(real(QStringLiteral("select count(*) as V from c000033")), 3);
    EXPECT_EQ(real(QStringLiteral("select ICMS_VALOR as V from c000088 where CODPRODUTO = '000001'")), 10.8);
    EXPECT_EQ(real(QStringLiteral("select SITUACAO as V from c000087")), 2);

    // the note altered: the item screen walks the items, saving each one left
    compras::Compra alterada(con, core::frmmodulo().econexao2);
    alterada.abrir(c.nota.codigo);
    alterada.prepararTela();
    ASSERT_EQ(alterada.vopcao_nfe, 2);
    // With false and an item's code the screen opens on that stored item, whereas true above
    // opened it for new ones. The product can no longer be changed in this mode.
    compras::Tfrmcompra_item item(alterada, false, alterada.itens[0].codigo);
    ativar(item);
    EXPECT_FALSE(item.campo(QStringLiteral("ecodproduto"))->isEnabled());
    EXPECT_TRUE(item.bitbtn4->isEnabled());
    QLineEdit* qtde = item.campo(QStringLiteral("eqtde"));
    qtde->setFocus();
    qtde->selectAll();
    QTest::keyClicks(qtde, QStringLiteral("12"));
    QTest::keyClick(qtde, Qt::Key_Return);
    QApplication::processEvents();
    dialogos->chamadas.clear();
    // Moving on to item 002 has to save the changed quantity of item 001 without asking. The total
    // follows it: 12 x 6,00 = 72,00, read back through the other connection.
    item.bitbtn4->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialogos->chamadas.empty()) << dialogos->chamadas.front().texto.toStdString();
    EXPECT_EQ(item.campo(QStringLiteral("eitem"))->text(), QStringLiteral("002"));
    EXPECT_EQ(real(QStringLiteral("select QTDE as V from c000088 where CODPRODUTO = '000001'")), 12);
    EXPECT_EQ(real(QStringLiteral("select TOTAL as V from c000088 where CODPRODUTO = '000001'")), 72);
    item.Cancelar();
}

}  // namespace

namespace {

// The price worksheet by keyboard: a rate left recalculates, Esc without a
// price stays with its message, and in the supermarket line the second button
// asks for the brand's re-pricing.
TEST_F(ComprasTela, PlanilhaDePrecoPeloTeclado) {
    executar(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 2, CADASTRO_PRODUTO = 'NORMAL'"));
    compras::PrecoCompra p;
    p.calculo.valorUltimaCompra = core::Moeda::deDouble(100);
    compras::Tfrmproduto_preco tela(p, core::Moeda::deDouble(90), core::Moeda::deDouble(150),
                                    QStringLiteral("000007"));
    tela.setWindowTitle(compras::tituloPrecoCompra(true));
    ativar(tela);
    dialogos->chamadas.clear();
    // The worksheet has no sale price yet, so Esc must leave it open.
    QTest::keyClick(&tela, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Preço de Venda Não Informado!"));
    EXPECT_TRUE(tela.isVisible());

    const auto digitar = [&](const char* coluna, const char* texto) {
        QLineEdit* e = tela.campo(QString::fromLatin1(coluna));
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(texto));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    };
    // On a purchase of 100,00 the freight adds 10 and the entry ICMS takes off 12, giving the cost
    // of 98,00. Exit ICMS, commission and profit add up to 18 + 2 + 30 = 50 % of the sale price,
    // so the price is 98,00 / 0,50 = 196,00.
    digitar("FRETE", "10");
    digitar("ICMS_ENTRADA_P", "12");
    digitar("ICMS_SAIDA_P", "18");
    digitar("COMISSAO_P", "2");
    digitar("LUCRO_P", "30");
    EXPECT_EQ(tela.campo(QStringLiteral("CUSTO_COMPRA"))->text(), QStringLiteral("98,00"));
    EXPECT_EQ(tela.campo(QStringLiteral("PRECO_VENDA"))->text(), QStringLiteral("196,000"));
    // profit and costs of 100 % or more: refused, the figures stay
    dialogos->chamadas.clear();
    // 18 + 2 + 80 reaches 100 %, which would leave nothing to divide the cost by. The price is
    // read from the worksheet's result, where it must still be 196.
    digitar("LUCRO_P", "80");
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(tela.preco().calculo.precoVenda, core::Moeda::deDouble(196));
    // Puts a valid rate back, so the refused one is not in the field when the button is pressed.
    digitar("LUCRO_P", "30");

    dialogos->chamadas.clear();
    dialogos->respostas = {true};
    tela.batualizar_grade->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Deseja Atualizar os Produtos do Grupo Remarcação 000007 ?"));
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    // Answering Yes records the group given to the constructor and leaves atualizarProduto false,
    // so the caller can tell that the re-pricing was asked for the group.
    EXPECT_EQ(tela.preco().grupoRemarcacao, QStringLiteral("000007"));
    EXPECT_FALSE(tela.preco().atualizarProduto);
}

// The yield screen's two questions, and the serial screen's checks.
TEST_F(ComprasTela, RentabilidadeESeriais) {
    // The rows belong to product 000002 through RENTABILIDADE, and their yields of 60 and 40 add
    // up to 100.
    executar(QStringLiteral("insert into c000078 (CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO) values "
                            "('000001', '000002', '000005', 'COXA', 60)"));
    executar(QStringLiteral("insert into c000078 (CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO) values "
                            "('000002', '000002', '000006', 'PEITO', 40)"));
    compras::ItemEntrada item;
    item.codproduto = QStringLiteral("000002");
    item.qtde = 100;
    item.unitario = core::Moeda::deDouble(2);
    compras::NotaEntrada nota;
    struct Caso {
        double coxa;
        std::deque<bool> respostas;
        int perguntas;
        bool aceita;
    };
    // The quantities are measured against the 100 bought: 60 + 40 covers it, while 50 + 40 leaves
    // 10 unaccounted for and brings up the question about the difference first. Counting the
    // questions also shows that a No to the first stops the second from being asked.
    const Caso casos[] = {
        {60, {false}, 1, false},       // no difference: only the processing question, answered No
        {50, {false}, 1, false},       // a difference, answered No: back to the grid
        {50, {true, false}, 2, false}, // the difference accepted, the processing not
        {50, {true, true}, 2, true},
    };
    for (const Caso& k : casos) {
        // Built anew for each case, so the grid starts from the stored yields and not from the
        // previous case's figures.
        compras::Tfrmproduto_rentabilidade tela(core::frmmodulo().Conexao, item, nota);
        ativar(tela);
        tela.grade->item(0, 3)->setText(QString::number(k.coxa));
        dialogos->chamadas.clear();
        dialogos->respostas = k.respostas;
        EXPECT_EQ(tela.Gravar(), k.aceita);
        EXPECT_EQ(int(dialogos->chamadas.size()), k.perguntas);
        if (k.aceita) {
            // Out of 100 bought, a quantity of 50 is also a yield of 50 %, so both must follow the
            // typed figure and not the stored 60.
            EXPECT_EQ(tela.partes()[0].quantidade, 50);
            EXPECT_EQ(tela.partes()[0].rendimento, 50);
        }
    }

    // The screen works directly on this list, which is why its size is checked here after typing.
    // The 3 passed below is the number of serials wanted, and the serial already present counts as
    // one of them.
    QList<compras::SerialCompra> seriais{{QStringLiteral("000900"), QStringLiteral("VENDIDO"), 1, 2}};
    QStringList excluidos;
    compras::Tfrmproduto_serial tela(seriais, excluidos, 3, false);
    ativar(tela);
    // Row 1 is the blank row under the existing serial. Once a serial is typed there, the rebuilt
    // grid offers another blank row below it, and so the next one goes into row 2.
    tela.grade->item(1, 0)->setText(QStringLiteral("sn-1"));
    QCoreApplication::processEvents();  // the grid is rebuilt once its commit has returned
    tela.grade->item(2, 0)->setText(QStringLiteral("SN-2"));
    QCoreApplication::processEvents();  // the grid is rebuilt once its commit has returned
    ASSERT_EQ(seriais.size(), 3);
    EXPECT_EQ(tela.lqtde_digitada->text(), QStringLiteral("3,00"));
    dialogos->chamadas.clear();
    tela.grade->setCurrentCell(0, 0);
    tela.Excluir();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, compras::kSerialForaDoEstoque);
    // Unlike the serial in row 0, which is refused because it has left the stock, one typed just
    // now can be removed. That leaves 2 of the 3 wanted, so closing is refused until SN-3 takes
    // the free place.
    tela.grade->setCurrentCell(2, 0);
    tela.Excluir();
    ASSERT_EQ(seriais.size(), 2);
    dialogos->chamadas.clear();
    EXPECT_FALSE(tela.fechar());
    EXPECT_EQ(dialogos->chamadas.back().texto, compras::kSeriaisNaoConferem);
    tela.grade->item(2, 0)->setText(QStringLiteral("SN-3"));
    QCoreApplication::processEvents();  // the grid is rebuilt once its commit has returned
    EXPECT_TRUE(tela.fechar());
    EXPECT_TRUE(excluidos.isEmpty());  // the serial removed was never written
}

}  // namespace

// The supplier's file imported from the purchase list: a two-item note whose first item is a new product,
// reviewed by keyboard and saved, then listed with its payables.
TEST_F(ComprasTela, ImportacaoDeXmlPelaListaDeCompras) {
    executar(QStringLiteral("update c000004 set CNPJ = '11.222.333/0001-81' where CODIGO = '000001'"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('01', 'NFE', 'NFE', '55')"));
    executar(QStringLiteral("update c000001 set PLANO_PAGTO_FORN = '000030'"));
    // The one product registered beforehand. The second item of the imported note comes up with
    // this code, while the first has none and is registered by the save, taking the product table
    // from one row to two.
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM) values "
                            "('000900', 'REFRIGERANTE COLA 2 L', '7891000100103', 5.5, 12)"));
    // Answers the request for a file. OMBRISA_FONTES must point to the source tree, both for this
    // path and for the printing further down.
    dialogos->textos = {qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/compras/xml/nota_fornecedor.xml")};

    compras::Tfrmcompra_menu lista;
    ativar(lista);
    bool viu = false;
    // Queued before the import button is clicked, because that click returns only when the import
    // screen has closed. viu is set at the very end, so steps cut short by a failed ASSERT are
    // noticed outside.
    QTimer::singleShot(0, [&] {
        auto* t = qobject_cast<compras::Tfrmimporta_nfe*>(QApplication::activeModalWidget());
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->bgravar->isEnabled());
        // no authority is configured here: the user is asked and goes on
        dialogos->respostas = {true};
        // The question comes up during this click, so its answer had to be queued beforehand.
        t->bimporta->click();
        ASSERT_FALSE(dialogos->chamadas.empty());
        EXPECT_TRUE(dialogos->chamadas.back().texto.startsWith(QStringLiteral("Não foi possível confirmar na SEFAZ")))
            << dialogos->chamadas.back().texto.toStdString();
        EXPECT_EQ(t->enota->text(), QStringLiteral("000123"));
        EXPECT_EQ(t->ecnpj_emitente->text(), QStringLiteral("12.345.678/0001-95"));
        ASSERT_EQ(t->grade->rowCount(), 2);
        EXPECT_EQ(t->grade->item(1, 3)->text(), QStringLiteral("000900"));
        EXPECT_TRUE(t->grade->item(0, 3)->text().isEmpty());  // registered by the save
        EXPECT_EQ(t->gradePagar->rowCount(), 2);
        // a key in the grid enables the save
        t->grade->setFocus();
        QTest::keyClick(t->grade, Qt::Key_Down);
        EXPECT_TRUE(t->bgravar->isEnabled());
        // F7 prints the note on screen with the items as reviewed
        const QString pasta = platform::sDiretorioAplicacao();
        // The application directory and the output function belong to the whole program, so both
        // are changed just for the F7 print and restored right after. The function writes into a
        // local list by reference and must not stay installed once that list is gone.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        QStringList impresso;
        platform::definirSaida([&](const platform::Documento& d, const platform::OpcoesSaida&) {
            for (const auto& pagina : d.paginas)
                for (const platform::Operacao& o : pagina)
                    impresso << o.texto;
        });
        QTest::keyClick(t, Qt::Key_F7);
        platform::definirSaida({});
        platform::definirDiretorioAplicacao(pasta);
        // The list holds the text of each printed operation, and contains compares whole entries,
        // so a description or amount has to be printed as a piece of its own to match.
        EXPECT_TRUE(impresso.contains(QStringLiteral("Açúcar cristal 5 kg"))) << impresso.join(u'|').toStdString();
        EXPECT_TRUE(impresso.contains(QStringLiteral("1.308,55"))) << impresso.join(u'|').toStdString();
        EXPECT_TRUE(impresso.contains(QStringLiteral("121,20"))) << impresso.join(u'|').toStdString();
        // Esc in the margin dialog changes nothing; Enter applies the margin to every item
        const QString preco = t->grade->item(0, 13)->text();
        // The margin dialog is modal as well, so the key that ends it is queued before the button
        // is clicked.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        t->bmargem->click();
        EXPECT_EQ(t->grade->item(0, 13)->text(), preco);
        QTimer::singleShot(0, [] {
            auto* m = qobject_cast<compras::TFMargemLucro*>(QApplication::activeModalWidget());
            ASSERT_NE(m, nullptr);
            m->eMargem->setValue(25);
            QTest::keyClick(m->eMargem, Qt::Key_Return);
        });
        t->bmargem->click();
        EXPECT_EQ(t->grade->item(0, 12)->text(), QStringLiteral("25,00"));
        EXPECT_EQ(t->grade->item(0, 13)->text(), QStringLiteral("151,50"));  // 121,20 + 25 %
        // Del asks first; No keeps the item
        t->grade->setFocus();
        t->grade->setCurrentCell(1, 4);
        dialogos->respostas = {false};
        QTest::keyClick(t->grade, Qt::Key_Delete);
        EXPECT_EQ(t->grade->rowCount(), 2);
        // The kind is checked besides the row count, to show that Del really asked and was not
        // just ignored.
        EXPECT_EQ(dialogos->chamadas.back().tipo, QStringLiteral("pergunta"));
        // Saves the import; the success message it ends with is checked after the click on the
        // list has returned.
        QTest::keyClick(t, Qt::Key_F2);
        viu = true;
    });
    lista.bimportar->click();
    ASSERT_TRUE(viu);
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Importação Concluida Com Sucesso!"));

    // the list re-read after the import shows the purchase
    ASSERT_EQ(lista.grade->rowCount(), 1);
    EXPECT_EQ(lista.grade->item(0, 1)->text(), QStringLiteral("000123"));
    // The inner select has to give a single row, which holds because the import made the only
    // purchase. Its two payables must add up to 1308.55, the amount seen as 1.308,55 in the
    // printed note.
    db::Consulta q(core::frmmodulo().Conexao,
                   QStringLiteral("select count(*), sum(VALOR) from c000046 where CODNOTA = (select CODIGO from c000087)"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(q.valor(1).toDouble(), 1308.55);
    db::Consulta p(core::frmmodulo().Conexao, QStringLiteral("select count(*) from c000025"));
    ASSERT_TRUE(p.proxima());
    EXPECT_EQ(p.valor(0).toInt(), 2);
}
