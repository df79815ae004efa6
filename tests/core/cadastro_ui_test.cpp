/*
 * Drives a small data-entry screen built on core::TelaCadastro through keys, buttons and direct
 * calls, then checks its state, the hooks it called, the dialogs it raised and the rows it left in
 * the database. The fixture installs a module with two connections to one test database: Conexao
 * carries the edits as a standing transaction, and econexao2 carries the code counters. A rollback
 * on the first therefore leaves the counters alone. The test screen records each hook by name, and
 * its public flags decide whether starting or saving an edit is accepted, refused or fails with an
 * exception.
 */
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/cadastro.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QColor kAmarelo(248, 250, 160);

// Each hook appends a word to chamadas before it does anything else, so a test can check which
// hooks ran and in what order. The flags are read at call time and can be changed between two
// calls on the same screen.
class TelaTeste : public core::TelaCadastro {
public:
    explicit TelaTeste(const QString& chave) : TelaCadastro(chave) {
        enome = new QLineEdit;
        ecep = new QLineEdit;
        eobs = new QPlainTextEdit;
        // The element type is spelled out because a braced list of QLineEdit* and QPlainTextEdit*
        // has no single type to deduce. The fields are created without a parent and join the
        // screen through this layout, so this comes before prepararCampos(this).
        for (QWidget* w : std::initializer_list<QWidget*>{enome, ecep, eobs})
            corpo->addWidget(w);
        prepararCampos(this);
        mascaraAoSair(ecep, QStringLiteral("99999-999"), QLatin1Char('-'));
    }
    QLineEdit *enome, *ecep;
    QPlainTextEdit* eobs;
    QStringList chamadas;
    bool aceitar = true;
    bool gravarOk = true;
    // Runs inside aoGravar, after the call is recorded. If it throws, gravarOk is not consulted.
    std::function<void()> aoGravarFaz;
    using TelaCadastro::definirExclusao;

protected:
    bool aoIncluir() override {
        chamadas << QStringLiteral("incluir");
        // The draw comes before the answer, so the code is already taken when the insert is
        // accepted or refused.
        sortearCodigo();
        return aceitar;
    }
    bool aoAlterar() override {
        chamadas << QStringLiteral("alterar");
        return aceitar;
    }
    bool aoGravar() override {
        chamadas << QStringLiteral("gravar");
        if (aoGravarFaz)
            aoGravarFaz();
        return gravarOk;
    }
    void aoCancelar() override { chamadas << QStringLiteral("cancelar"); }
    void aoExcluir() override { chamadas << QStringLiteral("excluir"); }
    void aoLocalizar() override { chamadas << QStringLiteral("localizar"); }
    // Fields are enabled only while inserting or editing. A test that wants to focus one in browse
    // has to enable it by hand.
    void aplicarEstado(core::EstadoCadastro e) override {
        for (QWidget* w : std::initializer_list<QWidget*>{enome, ecep, eobs})
            w->setEnabled(e != core::EstadoCadastro::Navegando);
    }
};

// Inside TelaTeste the bare name TelaCadastro means its base class; from here on in this namespace
// it means this fixture. TearDown runs before the members are destroyed, so the module is
// uninstalled while banco still exists.
class TelaCadastro : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    void TearDown() override {
        // A test's callback captures its locals by reference, so it must not stay installed for
        // the next test.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Returns the number the next draw will hand out, not the last one used, or -1 when the key
    // has no counter row.
    qint64 sequencia(const QString& chave) {
        db::Consulta q(core::frmmodulo().econexao2, QStringLiteral("select SEQUENCIA from c000000 where CODIGO = :c"));
        q.param(QStringLiteral("c"), chave);
        return q.proxima() ? q.inteiro(QStringLiteral("SEQUENCIA")) : -1;
    }
};

// Separators already in the text are dropped before the mask is laid over it, letters count as
// characters, and what does not fit is cut: 123456789 loses its 9. Short text is padded with
// blanks up to the mask's length, so 1234 becomes 1234, a blank, the dash and three blanks.
TEST(FormatarMascara, PoeOsCaracteresNasPosicoesDaMascara) {
    const struct {
        const char *texto, *mascara, *esperado;
    } casos[] = {
        {"12345678", "99999-999", "12345-678"},
        {"11222333000181", "99.999.999/9999-99", "11.222.333/0001-81"},
        {"12ABC34501DE35", "99.999.999/9999-99", "12.ABC.345/01DE-35"},
        {"11987654321", "(99)99999-9999", "(11)98765-4321"},
        {"1134567890", "(99)9999-9999", "(11)3456-7890"},
        {"1234", "99999-999", "1234 -   "},
        {"123456789", "99999-999", "12345-678"},
        {"123 456.78", "99999-999", "12345-678"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(core::formatarMascara(QString::fromUtf8(c.texto), QString::fromUtf8(c.mascara)),
                  QString::fromUtf8(c.esperado))
            << c.texto;
}

TEST_F(TelaCadastro, TeclasSeguemOEstado) {
    TelaTeste t(QStringLiteral("000999"));
    t.show();
    EXPECT_TRUE(t.pbotoes->isVisible());
    EXPECT_FALSE(t.pgravar->isVisible());
    // F3 has to be last: it starts the edit, after which Delete and F6 no longer answer.
    for (Qt::Key k : {Qt::Key_Delete, Qt::Key_F6, Qt::Key_F3})
        QTest::keyClick(&t, k);
    EXPECT_EQ(t.chamadas, QStringList({"excluir", "localizar", "alterar"}));
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Editando);
    EXPECT_FALSE(t.pbotoes->isVisible());
    EXPECT_TRUE(t.pgravar->isVisible());
    t.chamadas.clear();
    // while editing only save and cancel answer
    for (Qt::Key k : {Qt::Key_F3, Qt::Key_Delete, Qt::Key_F6, Qt::Key_F2})
        QTest::keyClick(&t, k);
    // F2 was the last key sent, so the three before it were tried while still editing and left no
    // trace here.
    EXPECT_EQ(t.chamadas, QStringList({"gravar"}));
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    // The key that saved a moment ago now starts an insert, because its meaning depends on the
    // state.
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_EQ(t.chamadas, QStringList({"gravar", "incluir", "cancelar"}));
    EXPECT_TRUE(t.isVisible());
    // The first Escape cancelled the insert and kept the window open; in browse the same key
    // closes it.
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.result(), QDialog::Rejected);
}

TEST_F(TelaCadastro, InicioRecusadoEGravacaoComErroNaoMudamOEstado) {
    TelaTeste t(QStringLiteral("000999"));
    t.aceitar = false;
    t.incluir();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    t.aceitar = true;
    t.incluir();
    // gravar catches the exception and shows its text in a dialog. The screen stays in the insert,
    // so what was typed can be corrected and saved again.
    t.aoGravarFaz = [] { throw core::Erro(QStringLiteral("Favor informar um nome válido para este cliente!")); };
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Favor informar um nome válido para este cliente!"));
    t.aoGravarFaz = {};
    // A plain false, with no exception, also keeps the insert open.
    t.gravarOk = false;
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
}

// What an edit left pending in the main connection's standing transaction
// would otherwise be made permanent by the next unrelated commit; work the
// caller had pending before the screen opened stays.
TEST_F(TelaCadastro, SaidasDaEdicaoDesfazemSoOQueElaDeixouPendente) {
    db::Conexao& c = core::frmmodulo().Conexao;
    // Inserts through the main connection without committing, so the row stays pending.
    const auto produto = [&](const QString& codigo) {
        db::Consulta(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values (:C, 'X')"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    };
    // Reads on the same connection that wrote, because only that transaction can see its own
    // uncommitted rows.
    const auto pendentes = [&] {
        QStringList r;
        db::Consulta q(c, QStringLiteral("select CODIGO from c000025 order by CODIGO"));
        while (q.proxima())
            r << q.texto(QStringLiteral("CODIGO"));
        return r;
    };
    const struct {
        const char* saida;
        std::function<void(TelaTeste&)> sair;
        core::EstadoCadastro depois;
    } saidas[] = {
        {"Esc", [](TelaTeste& t) { QTest::keyClick(&t, Qt::Key_Escape); }, core::EstadoCadastro::Navegando},
        {"botão Cancelar", [](TelaTeste& t) { t.bcancelar->click(); }, core::EstadoCadastro::Navegando},
        {"fechar a janela", [](TelaTeste& t) { t.close(); }, core::EstadoCadastro::Navegando},
        {"gravação com erro",
         [&](TelaTeste& t) {
             // The failing save leaves 000003 behind on top of the 000002 written before it. Both
             // must go, although the screen stays in the edit.
             t.aoGravarFaz = [&] {
                 produto(QStringLiteral("000003"));
                 throw core::Erro(QStringLiteral("recusado"));
             };
             t.gravar();
         },
         core::EstadoCadastro::Editando},
        {"gravação feita", [](TelaTeste& t) { t.gravar(); }, core::EstadoCadastro::Navegando},
    };
    // Never committed inside the loop, so finding it after each exit shows that only the edit's
    // part was undone and not the whole transaction. The successful save is held to the same rule:
    // aoGravar here commits nothing, so its 000002 goes too.
    produto(QStringLiteral("000001"));  // the caller's own pending work
    for (const auto& s : saidas) {
        // The braces matter: with QString() in their place this line would declare a function
        // instead of a screen.
        TelaTeste t(QString{});
        t.show();
        t.alterar();
        produto(QStringLiteral("000002"));
        s.sair(t);
        EXPECT_EQ(t.estado(), s.depois) << s.saida;
        EXPECT_EQ(pendentes(), QStringList{QStringLiteral("000001")}) << s.saida;
    }
    // a commit made during the edit took the caller's work with it; what the
    // edit wrote after that commit still goes
    TelaTeste t(QString{});
    t.alterar();
    c.confirmar();
    produto(QStringLiteral("000002"));
    t.cancelar();
    EXPECT_EQ(pendentes(), QStringList{QStringLiteral("000001")});
}

// Unlike an ordinary error, which keeps the edit open, this exception ends it: the user gets a
// notice, and the cancel hook runs although nobody cancelled.
TEST_F(TelaCadastro, GravacaoSobreRegistroAlteradoEmOutroTerminalRecarrega) {
    TelaTeste t(QString{});
    t.alterar();
    t.aoGravarFaz = [] { throw core::RegistroAlterado(); };
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(t.chamadas.last(), QStringLiteral("cancelar"));  // shows the row as it is now
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(roteiro->chamadas[0].texto, core::RegistroAlterado().texto());
}

TEST_F(TelaCadastro, CodigoNovoCanceladoVoltaSoNasChavesQueDevolvem) {
    const struct {
        const char* chave;
        bool devolve;
    } casos[] = {{"000007", true}, {"000010", true}, {"000064", true}, {"000008", false}, {"000032", false}};
    for (const auto& c : casos) {
        const QString chave = QString::fromLatin1(c.chave);
        EXPECT_EQ(core::devolveCodigoCancelado(chave), c.devolve) << c.chave;
        // One draw up front makes sure the counter row exists with a usable value, so antes is
        // exactly the code the next insert receives.
        core::codifica(core::frmmodulo().econexao2, chave);
        const qint64 antes = sequencia(chave);
        TelaTeste t(chave);
        t.incluir();
        EXPECT_EQ(t.codigoNovo().toLongLong(), antes) << c.chave;
        t.cancelar();
        EXPECT_EQ(sequencia(chave), c.devolve ? antes : antes + 1) << c.chave;
        // closing the screen in the middle of an insert is a cancel too
        t.incluir();
        t.reject();
        EXPECT_EQ(sequencia(chave), c.devolve ? antes : antes + 2) << c.chave;
        // a saved record keeps its code
        t.incluir();
        t.gravar();
        // With antes = 5, a key that gives codes back reads 5 after the cancel, 5 after the close
        // and 6 after the save. A key that does not reads 6, 7 and 8, one step for each insert.
        EXPECT_EQ(sequencia(chave), c.devolve ? antes + 1 : antes + 3) << c.chave;
    }
}

TEST_F(TelaCadastro, CodigoSorteadoPorOutroEntreIncluirECancelarFicaGasto) {
    const QString chave = QStringLiteral("000007");
    TelaTeste t(chave);
    t.incluir();
    // Stands for another workstation. If the screen drew 7, this draws 8 and the counter shows 9;
    // putting it back to 7 would hand out 8 a second time, so the cancel must leave it alone.
    core::codifica(core::frmmodulo().econexao2, chave);
    const qint64 depois = sequencia(chave);
    t.cancelar();
    EXPECT_EQ(sequencia(chave), depois);
}

TEST_F(TelaCadastro, ExclusaoPedeLiberacaoDoSupervisor) {
    TelaTeste t(QStringLiteral("000999"));
    t.definirExclusao(QStringLiteral("Excluir cliente"), 4);
    QString pedida;
    int nivel = 0;
    bool libera = false;
    // libera is captured by reference, so changing it later changes the answer without installing
    // the callback again.
    core::definirAutentica([&](const QString& op, int n) {
        pedida = op;
        nivel = n;
        return libera;
    });
    t.excluir();
    EXPECT_EQ(pedida, QStringLiteral("Excluir cliente"));
    EXPECT_EQ(nivel, 4);
    EXPECT_TRUE(t.chamadas.isEmpty());
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
    libera = true;
    t.excluir();
    EXPECT_EQ(t.chamadas, QStringList({"excluir"}));
    // with no release installed nobody is released
    core::definirAutentica({});
    // The list still holds the single entry from the released deletion, so this third attempt was
    // refused.
    t.excluir();
    EXPECT_EQ(t.chamadas, QStringList({"excluir"}));
}

TEST_F(TelaCadastro, CorDeFocoEnterEMascaraAoSair) {
    TelaTeste t(QStringLiteral("000999"));
    t.show();
    // A widget reports focus only in the active window, so the focus checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    const QColor normal = t.enome->palette().color(QPalette::Base);
    t.alterar();
    t.enome->setFocus();
    EXPECT_EQ(t.enome->palette().color(QPalette::Base), kAmarelo);
    QTest::keyClick(t.enome, Qt::Key_Return);
    EXPECT_TRUE(t.ecep->hasFocus());
    EXPECT_EQ(t.enome->palette().color(QPalette::Base), normal);
    EXPECT_EQ(t.ecep->palette().color(QPalette::Base), kAmarelo);
    // Formatting on leaving applies only to text that is not empty and has no dash yet. Otherwise
    // 12345-6 would come back padded with blanks, and an empty field would turn into a bare mask.
    const struct {
        const char *digitado, *gravado;
    } casos[] = {{"12345678", "12345-678"}, {"12345-6", "12345-6"}, {"", ""}};
    for (const auto& c : casos) {
        t.ecep->setFocus();
        t.ecep->setText(QString::fromUtf8(c.digitado));
        QTest::keyClick(t.ecep, Qt::Key_Return);
        EXPECT_EQ(t.ecep->text(), QString::fromUtf8(c.gravado));
        EXPECT_TRUE(t.eobs->hasFocus());
    }
    // Enter in a memo is a new line
    QTest::keyClick(t.eobs, Qt::Key_Return);
    EXPECT_TRUE(t.eobs->hasFocus());
    EXPECT_EQ(t.eobs->toPlainText(), QStringLiteral("\n"));
    // Saving returns to browse and disables the fields, which is why they are enabled again below
    // before the focus moves.
    t.gravar();
    // in browse nothing is formatted
    t.ecep->setEnabled(true);
    t.ecep->setFocus();
    t.ecep->setText(QStringLiteral("87654321"));
    t.enome->setEnabled(true);
    t.enome->setFocus();
    EXPECT_EQ(t.ecep->text(), QStringLiteral("87654321"));
}

}  // namespace
