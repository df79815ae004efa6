/*
 * Drives the client registration screen, its start dialog and its lookups as a user would, and
 * checks the result in the widgets, in the recorded message boxes and in the database tables. Each
 * test gets a fresh fixture that opens three connections on the test database, installs the shared
 * module and replaces the authorization prompt with a scripted answer. Message boxes are answered
 * and recorded by roteiro, while real modal windows are handled by an action queued with
 * quandoAbrir before the call that opens them. Rows are prepared and committed through one
 * connection and counted through another, so a check sees only committed data.
 */
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/cliente_inicio.h"
#include "cadastros/ui/loc_regiao.h"
#include "cadastros/ui/xloc_cliente.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the modal window once it is shown.
void quandoAbrir(std::function<void(QWidget*)> acao) {
    // The zero timer fires in the event loop that the modal window itself runs, so this must be
    // called before the blocking call that opens the window. Queued afterwards, the action would
    // come too late, as the caller does not return until the window closes.
    QTimer::singleShot(0, [acao] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        acao(janela);
    });
}

// GoogleTest builds a new object of this class for each test, so answers, recorded dialogs and
// authorizations do not carry over. What lives in the process, such as the module and the number
// formats, does carry over and has to be put back.
class TelaCliente : public ::testing::Test {
protected:
    // Declared first and so destroyed last among the members. TearDown gives up the module, with
    // its connections, before any member is destroyed.
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    // Each authorization asked for, in order, written as operation/level, for example "Excluir
    // cliente/4".
    QStringList liberacoes;
    // The answer given to the next authorization request. The callback reads it at call time, so a
    // test can change it between two clicks.
    bool liberar = true;

    void SetUp() override {
        // The three connections point at the same database. The helpers below write through
        // Conexao and count through econexao2.
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        core::definirModulo(std::move(m));
        // The callback holds a pointer to this fixture, which is why TearDown must replace it
        // before the object goes away.
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes << op + QStringLiteral("/") + QString::number(nivel);
            return liberar;
        });
        // This goes through core::frmmodulo(), so it has to come after definirModulo. With the
        // setting at 0, incluir goes straight to the new record; tests that want the start dialog
        // set it to 1.
        pedeCpf(0);
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Commits at once, because the other connections cannot see the change before that. The tests
    // also use it for triggers and exceptions, which need the commit just as much.
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    void pedeCpf(int valor) { sql(QStringLiteral("update c000001 set CLIENTE_PEDE_CPF = %1").arg(valor)); }
    // Inserts the row behind the screen's back: the code counter does not move and no contact or
    // audit row is written. TIPO and SITUACAO are both 1, which the screen shows as the first
    // entry of its combo boxes, since the stored value is the index plus one.
    void cliente(const QString& codigo, const QString& nome, const QString& cpf = {},
                 const QString& endereco = QStringLiteral("RUA A")) {
        db::Consulta q(core::frmmodulo().Conexao,
                       QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, ENDERECO, UF, TIPO, SITUACAO) "
                                      "values (:c, :n, :d, :e, 'SP', 1, 1)"));
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("n"), nome).param(QStringLiteral("d"), cpf);
        q.param(QStringLiteral("e"), endereco).executar();
        core::frmmodulo().Conexao.confirmar();
    }
    // Returns the first column of the first row, or -1 when the query gives no row, so that an
    // empty result cannot pass for a count of 0.
    qint64 contar(const QString& select) {
        db::Consulta q(core::frmmodulo().econexao2, select);
        return q.proxima() ? q.inteiro(q.nomeColuna(0)) : -1;
    }
    // Flattens the recorded dialogs to "title | text" so that one comparison checks their number,
    // order and wording. The kind of dialog is left out; tests that care read tipo from chamadas.
    QStringList textos() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.titulo + QStringLiteral(" | ") + c.texto;
        return r;
    }
    // Leaves a field the way Enter does.
    static void sair(QLineEdit* e, const QString& texto) {
        // Focus comes first, since a field that never had it cannot lose it. That works only in an
        // active window, so tests using this wait for the activation beforehand.
        e->setFocus();
        e->setText(texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(TelaCliente, DialogoInicialConfereEFormataODocumento) {
    // The existing CNPJ is not among the cases below, so the question about a duplicate client
    // stays out of this test.
    cliente(QStringLiteral("000001"), QStringLiteral("EXISTENTE"), QStringLiteral("11.222.333/0001-81"));
    // pessoa is the combo index, 0 for a CPF and 1 for a CNPJ. The refused documents differ from
    // valid ones only in the last check digit: for 529982247 the digits work out to 2 and 5, so
    // 52998224725 passes and 52998224720 does not. An empty document is accepted for both kinds.
    const struct {
        int pessoa;
        const char *digitado, *mensagem;
        bool aceito;
        const char* documento;
    } casos[] = {
        {1, "11444777000161", nullptr, true, "11.444.777/0001-61"},
        {1, "11.444.777/0001-61", nullptr, true, "11.444.777/0001-61"},
        {1, "11444777000162", "CNPJ Inválido!", false, ""},
        {0, "52998224725", nullptr, true, "529.982.247-25"},
        {0, "52998224720", "CPF Inválido!", false, ""},
        {0, "", nullptr, true, ""},
        {1, "", nullptr, true, ""},
    };
    for (const auto& c : casos) {
        roteiro->chamadas.clear();
        // A new dialog for each case, so an accepted result cannot leak into the next one.
        // confirmar is called directly and the dialog is never run modally here.
        cadastros::Tfrmcliente_inicio d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Incluir novo CLIENTE"));
        d.cbpessoa->setCurrentIndex(c.pessoa);
        EXPECT_EQ(d.ldocumento->text(), c.pessoa ? QStringLiteral("CNPJ:") : QStringLiteral("CPF:"));
        d.edocumento->setText(QString::fromUtf8(c.digitado));
        d.confirmar();
        EXPECT_EQ(d.vinicio_aceito, c.aceito) << c.digitado;
        // A refused document leaves vinicio_documento empty, and an accepted one comes back
        // punctuated whether it was typed with or without punctuation.
        EXPECT_EQ(d.vinicio_documento, QString::fromUtf8(c.documento)) << c.digitado;
        if (c.aceito) {
            // The dialog spells the kinds with accents, while the combo of the client screen has
            // FISICA and JURIDICA without them. Text taken from one does not compare equal to the
            // other.
            EXPECT_EQ(d.vinicio_pessoa, c.pessoa ? QStringLiteral("JURÍDICA") : QStringLiteral("FÍSICA"));
        }
        EXPECT_EQ(textos(), c.mensagem ? QStringList{QStringLiteral("Atenção | ") + QString::fromUtf8(c.mensagem)}
                                       : QStringList{})
            << c.digitado;
    }
}

TEST_F(TelaCliente, DocumentoExistenteLevaAoClienteSemCriarNada) {
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    cliente(QStringLiteral("000002"), QStringLiteral("BRUNO"), QStringLiteral("11.222.333/0001-81"));
    pedeCpf(1);
    // The highest number the counter has given out for clients, or 0 if there is none yet.
    // Comparing it later shows that no code was used up, which counting clients alone would not
    // reveal.
    const qint64 sequencia =
        contar(QStringLiteral("select coalesce(max(SEQUENCIA), 0) from c000000 where CODIGO = '000007'"));
    cadastros::Tfrmcliente t;
    t.show();
    EXPECT_EQ(t.codigoAtual(), QStringLiteral("000001"));
    // No empties the document and keeps the dialog; Yes goes to the client
    roteiro->respostas = {false, true};
    // The same CNPJ is confirmed twice. The first answer, No, has emptied the box, so the document
    // has to be entered again before the second confirmar, which gets Yes.
    quandoAbrir([](QWidget* w) {
        auto* d = qobject_cast<cadastros::Tfrmcliente_inicio*>(w);
        ASSERT_NE(d, nullptr);
        d->cbpessoa->setCurrentIndex(1);
        d->edocumento->setText(QStringLiteral("11222333000181"));
        d->confirmar();
        EXPECT_TRUE(d->edocumento->text().isEmpty());
        d->edocumento->setText(QStringLiteral("11222333000181"));
        d->confirmar();
    });
    t.incluir();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    // The screen started on ANA, so standing on 000002 shows that Yes moved it to the owner of the
    // document.
    EXPECT_EQ(t.codigoAtual(), QStringLiteral("000002"));
    EXPECT_EQ(t.enome->text(), QStringLiteral("BRUNO"));
    // One question for each confirmar. This is an ASSERT because the next lines index the second
    // entry.
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[1].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro->chamadas[1].texto,
              QStringLiteral("Existe um cliente cadastrado com este CPF/CNPJ! Deseja cancelar esta ficha de cadastro "
                             "e ir até a ficha deste cliente?"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), 2);
    const QString contador = QStringLiteral("select coalesce(max(SEQUENCIA), 0) from c000000 where CODIGO = '000007'");
    EXPECT_EQ(contar(contador), sequencia);
    // Esc after a refused duplicate creates nothing either
    roteiro->respostas = {false};
    quandoAbrir([](QWidget* w) {
        auto* d = qobject_cast<cadastros::Tfrmcliente_inicio*>(w);
        ASSERT_NE(d, nullptr);
        d->cbpessoa->setCurrentIndex(1);
        d->edocumento->setText(QStringLiteral("11222333000181"));
        d->confirmar();
        // The refused duplicate leaves the dialog open, so it still has to be closed. Escape does
        // that without accepting, and the screen stays on the client it was showing.
        QTest::keyClick(d->edocumento, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->vinicio_aceito);
    });
    t.incluir();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(t.codigoAtual(), QStringLiteral("000002"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), 2);
    EXPECT_EQ(contar(contador), sequencia);
}


// Through the start dialog: JURÍDICA and a CNPJ typed as 14 digits.
void responderInicio(int pessoa, const QString& documento) {
    // The arguments are captured by value because the action runs only after this function has
    // returned.
    quandoAbrir([pessoa, documento](QWidget* w) {
        auto* d = qobject_cast<cadastros::Tfrmcliente_inicio*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Incluir novo CLIENTE"));
        d->cbpessoa->setCurrentIndex(pessoa);
        d->edocumento->setText(documento);
        d->confirmar();
    });
}

TEST_F(TelaCliente, IncluirGravaOClienteOContatoEAAuditoria) {
    pedeCpf(1);
    cadastros::Tfrmcliente t;
    t.show();
    responderInicio(1, QStringLiteral("11222333000181"));
    t.incluir();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(t.ecpf->text(), QStringLiteral("11.222.333/0001-81"));
    // The kind and document accepted in the start dialog are carried into the form, and the labels
    // follow: a company has a CNPJ, a trade name and a foundation date.
    EXPECT_EQ(t.cbpessoa->currentText(), QStringLiteral("JURIDICA"));
    EXPECT_EQ(t.lcpf->text(), QStringLiteral("CNPJ:"));
    EXPECT_EQ(t.lapelido->text(), QStringLiteral("Fantasia:"));
    EXPECT_EQ(t.lnascimento->text(), QStringLiteral("Fundação:"));
    EXPECT_FALSE(t.prg->isVisible());
    // For a new client the credit box is open from the start. In an alteration it stays locked
    // until the supervisor releases it.
    EXPECT_TRUE(t.gbcredito->isEnabled());
    EXPECT_EQ(t.cbsituacao->currentText(), QStringLiteral("CADASTRO APROVADO"));
    // Read before saving, so that the check after gravar proves the client was stored under the
    // code shown during the inclusion.
    const QString codigo = t.ecodigo->text();
    // Mixed case on purpose: the name is expected in upper case in the table and the e-mail in
    // lower case. setText sends no key events, so the result does not depend on conversion while
    // typing.
    t.enome->setText(QStringLiteral("Padaria Boa Massa"));
    t.euf->setText(QStringLiteral("SP"));
    t.etelefone1->setText(QStringLiteral("(11)3456-7890"));
    t.ecelular->setText(QStringLiteral("(11)98765-4321"));
    t.eemail->setText(QStringLiteral("Contato@Boamassa.com"));
    t.gravar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Navegando) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t.codigoAtual(), codigo);
    EXPECT_TRUE(roteiro->chamadas.empty()) << textos().join(QLatin1Char('\n')).toStdString();

    db::Consulta c(core::frmmodulo().econexao2,
                   QStringLiteral("select NOME, TIPO, SITUACAO, DATA_CADASTRO, CODUSUARIO, CPF, EMAIL, NASCIMENTO "
                                  "from c000007 where CODIGO = :c"));
    c.param(QStringLiteral("c"), codigo);
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(c.texto(QStringLiteral("NOME")), QStringLiteral("PADARIA BOA MASSA"));
    // The combo index plus one: JURIDICA is entry 1 and is stored as 2.
    EXPECT_EQ(c.inteiro(QStringLiteral("TIPO")), 2);
    EXPECT_EQ(c.inteiro(QStringLiteral("SITUACAO")), 1);
    EXPECT_EQ(c.data(QStringLiteral("DATA_CADASTRO")), QDate::currentDate());
    EXPECT_EQ(c.texto(QStringLiteral("CODUSUARIO")), QStringLiteral("000001"));
    EXPECT_EQ(c.texto(QStringLiteral("CPF")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(c.texto(QStringLiteral("EMAIL")), QStringLiteral("contato@boamassa.com"));
    // A birth date left blank is stored as its bare mask, ten characters with the two slashes, and
    // not as null or an empty string. Queries on this column must expect that.
    EXPECT_EQ(c.texto(QStringLiteral("NASCIMENTO")), QStringLiteral("  /  /    "));
    // Saving a new client also creates a contact with the same name and phones.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000034 where TIPO = 'CLIENTE' and TIPOI = 1 and "
                                    "NOME = 'PADARIA BOA MASSA' and TELEFONE1 = '(11)3456-7890' and "
                                    "CELULAR = '(11)98765-4321'")),
              1);
    // Each operation leaves two traces: a row in c000101 with the function, the client name and
    // its code, and a message in UCLog whose level is 1 for an inclusion, 2 for an alteration and
    // 3 for an exclusion.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000101 where TABELA = 'CLIENTE' and FUNCAO = 'INCLUIU' "
                                    "and HISTORICO = 'PADARIA BOA MASSA' and CODREGISTRO = '%1'")
                         .arg(codigo)),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Incluiu Cliente - PADARIA BOA MASSA' "
                                    "and UCNivel = 1")),
              1);

    // an alteration: "ALTEROU", no second contact
    t.alterar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    t.enome->setText(QStringLiteral("PADARIA BOA MASSA LTDA"));
    t.gravar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000034")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000101 where FUNCAO = 'ALTEROU' and "
                                    "HISTORICO = 'PADARIA BOA MASSA LTDA'")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where "
                                    "UCMsg = 'Alterou Cliente - PADARIA BOA MASSA LTDA' and UCNivel = 2")),
              1);
}

TEST_F(TelaCliente, SemPedirDocumentoNasceFisicaSemCpf) {
    cadastros::Tfrmcliente t;
    t.show();
    // No action is queued beforehand, because with CLIENTE_PEDE_CPF at 0 no modal window opens and
    // the call returns by itself.
    t.incluir();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(t.cbpessoa->currentText(), QStringLiteral("FISICA"));
    EXPECT_EQ(t.lcpf->text(), QStringLiteral("CPF"));
    EXPECT_TRUE(t.ecpf->text().isEmpty());
    // prg is shown for a person and hidden for a company.
    EXPECT_TRUE(t.prg->isVisible());
}

TEST_F(TelaCliente, CancelarDevolveOCodigoSoNaInclusao) {
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    const QString sequencia = QStringLiteral("select coalesce(max(SEQUENCIA), 0) from c000000 where CODIGO = '000007'");
    // ANA was inserted directly, so the counter does not know that 000001 is taken. Using up one
    // code here makes the inclusion below receive the next one.
    core::codifica(core::frmmodulo().econexao2, QStringLiteral("000007"));
    const qint64 antes = contar(sequencia);
    cadastros::Tfrmcliente t;
    t.show();
    t.incluir();
    // The code is reserved when the inclusion starts, not when it is saved, so cancelling has to
    // give it back.
    EXPECT_EQ(contar(sequencia), antes + 1);
    t.cancelar();
    EXPECT_EQ(contar(sequencia), antes);
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    // An alteration reserves no code, so cancelling it must leave the counter alone. Stepping it
    // back here would hand out a code that is already in use.
    t.alterar();
    t.cancelar();
    EXPECT_EQ(contar(sequencia), antes);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), 1);
}

TEST_F(TelaCliente, ExclusaoConfereLiberacaoParcelasEVendas) {
    // Each case puts at most one obstacle in the way: a refused authorization, an instalment, a
    // sale, and finally none. A null mensagem means that the exclusion goes through.
    const struct {
        const char* movimento;  // a row of the client in this table
        bool libera;
        const char* mensagem;
    } casos[] = {
        {nullptr, false, "Erro! | Acesso não permitido!"},
        {"insert into c000049 (CODIGO, CODCLIENTE) values ('000000000001', '000001')", true,
         "Erro | Este cliente possue movimento de parcelas (contas a receber/recebidas) em seu nome! Impossível "
         "excluir!"},
        {"insert into c000048 (CODIGO, CODCLIENTE) values ('0000000001', '000001')", true,
         "Erro | Este cliente possue movimento de vendas em seu nome! Impossível excluir!"},
        {nullptr, true, nullptr},
    };
    for (const auto& c : casos) {
        // All cases share one database, so each starts again from a single client without
        // movements. The screen is created after these rows are in place.
        sql(QStringLiteral("delete from c000049"));
        sql(QStringLiteral("delete from c000048"));
        sql(QStringLiteral("delete from c000007"));
        cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
        if (c.movimento)
            sql(QString::fromUtf8(c.movimento));
        roteiro->chamadas.clear();
        liberacoes.clear();
        liberar = c.libera;
        cadastros::Tfrmcliente t;
        t.show();
        QTest::keyClick(&t, Qt::Key_Delete);
        // The authorization is asked for exactly once in every case, at level 4, including those
        // where a movement then blocks the exclusion.
        EXPECT_EQ(liberacoes, QStringList{QStringLiteral("Excluir cliente/4")});
        // In the last case the list is empty, which also shows that an authorized exclusion asks
        // no further question.
        EXPECT_EQ(textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{});
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), c.mensagem ? 1 : 0);
        EXPECT_EQ(t.codigoAtual(), c.mensagem ? QStringLiteral("000001") : QString());
    }
    // Only the last case deletes anything, so a total of 1 after the loop proves that the three
    // refused attempts left no audit row.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000101 where FUNCAO = 'EXCLUIU' and TABELA = 'CLIENTE'")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Excluiu Cliente - ANA' and "
                                    "UCNivel = 3")),
              1);
}

TEST_F(TelaCliente, RegrasAoSairDosCampos) {
    // A code well away from the low ones the counter gives out, so it does not clash with the new
    // client below.
    cliente(QStringLiteral("000090"), QStringLiteral("ANA SOUZA"), {}, QStringLiteral("RUA DAS FLORES, 10"));
    cadastros::Tfrmcliente t;
    t.show();
    // hasFocus is true only inside the active window, and the checks that a refused field keeps
    // the cursor depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    // The order matters, because a refused field holds the focus: each run of bad values ends with
    // a good one for the same field. Masking comes before checking, so 31022001 becomes 31/02/2001
    // and is then refused, as February has no 31st, and 2802200 becomes 28/02/200 with a year one
    // digit short. A refused CPF stays as typed, without punctuation. Phones split by length: 11
    // digits give (11)98765-4321 and 10 give (11)3456-7890.
    const struct {
        QLineEdit* campo;
        const char *digitado, *fica, *mensagem;
    } casos[] = {
        {t.ecep, "12345678", "12345-678", nullptr},
        {t.eresp[0][9], "87654321", "87654-321", nullptr},
        {t.ecelular, "11987654321", "(11)98765-4321", nullptr},
        {t.etelefone1, "1134567890", "(11)3456-7890", nullptr},
        {t.etelefone2, "(11)3456-7890", "(11)3456-7890", nullptr},
        {t.euf, "SS", "SS", "Atenção | Unidade de Federação Inválida..."},
        {t.euf, "sp", "SP", nullptr},
        {t.enascimento, "31/02/2001", "31/02/2001", "Atenção | Data Inválida"},
        {t.enascimento, "31022001", "31/02/2001", "Atenção | Data Inválida"},
        {t.enascimento, "2802200", "28/02/200", "Atenção | Data Inválida"},
        {t.enascimento, "01022001", "01/02/2001", nullptr},
        {t.enascimento, "28/02/2001", "28/02/2001", nullptr},
        {t.ecpf, "52998224720", "52998224720", "Atenção | CPF Inválido!"},
        {t.ecpf, "52998224725", "529.982.247-25", nullptr},
    };
    for (const auto& c : casos) {
        roteiro->chamadas.clear();
        sair(c.campo, QString::fromUtf8(c.digitado));
        EXPECT_EQ(c.campo->text(), QString::fromUtf8(c.fica)) << c.digitado;
        EXPECT_EQ(textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{}) << c.digitado;
        // A refused value is kept for correction and the cursor does not leave the field.
        if (c.mensagem) {
            EXPECT_TRUE(c.campo->hasFocus()) << c.digitado;
        }
    }
    // a name another client has: the question, and No cancels the new client
    roteiro->chamadas.clear();
    roteiro->respostas = {false};
    // Typed in mixed case, yet it matches the stored ANA SOUZA. The question quotes the code, name
    // and address of the client found.
    sair(t.enome, QStringLiteral("Ana Souza"));
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("pergunta"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Existe um cliente cadastrado com este nome!\n000090 - ANA "
                                                         "SOUZA\nEndereço: RUA DAS FLORES, 10!\nDeseja prosseguir?"));
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
}

TEST_F(TelaCliente, GravarRecusaUfNomeEDataAntesDeEscrever) {
    cadastros::Tfrmcliente t;
    t.show();
    t.incluir();
    // Each case cures the previous refusal, which pins the order of the checks. With everything
    // blank only the state is reported; with SP filled in, the name is next; with both present,
    // the date is tested.
    const struct {
        const char *uf, *nome, *nascimento, *mensagem;
    } casos[] = {
        {"", "", "", "Atenção | Favor informar um Estado válido para este cliente!"},
        {"SP", "", "", "Atenção | Favor informar um nome válido para este cliente!"},
        {"SP", "JOSE", "99/99/9999", "Atenção | Data Inválida"},
    };
    for (const auto& c : casos) {
        roteiro->chamadas.clear();
        // The fields are only filled and never left with Enter, so the refusals come from gravar
        // itself and not from the checks on leaving a field.
        t.euf->setText(QString::fromUtf8(c.uf));
        t.enome->setText(QString::fromUtf8(c.nome));
        t.enascimento->setText(QString::fromUtf8(c.nascimento));
        t.gravar();
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), 0);
}

TEST_F(TelaCliente, GravacaoQueFalhaDesfazEMostraOErro) {
    sql(QStringLiteral("create exception E_TESTE 'recusado pelo banco'"));
    // The trigger makes the database reject each insert into the client table, so the failure
    // happens during the write, after the form's own checks have passed.
    sql(QStringLiteral("create trigger T_TESTE for c000007 before insert as begin exception E_TESTE; end"));
    cadastros::Tfrmcliente t;
    t.show();
    t.incluir();
    t.enome->setText(QStringLiteral("JOSE"));
    t.euf->setText(QStringLiteral("MG"));
    t.gravar();
    // The screen stays in inclusion with the typed data, so the user can try again without
    // entering it anew.
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(roteiro->chamadas[0].texto.contains(QStringLiteral("recusado pelo banco")))
        << roteiro->chamadas[0].texto.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), 0);
    // The contact and the audit row belong to the same save as the client, so a failure must leave
    // neither of them behind.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000034")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000101")), 0);
    // the main connection is usable again: once the database accepts, the same client is saved
    sql(QStringLiteral("drop trigger T_TESTE"));
    roteiro->chamadas.clear();
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where NOME = 'JOSE'")), 1);
}

TEST_F(TelaCliente, AlterarTravaOCreditoAteOSupervisorLiberar) {
    // With no client in the table there is nothing to alter: the screen warns and stays in
    // navigation.
    cadastros::Tfrmcliente vazio;
    vazio.show();
    vazio.alterar();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção | Nenhum registro foi selecionado!")});
    EXPECT_EQ(vazio.estado(), core::EstadoCadastro::Navegando);

    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    cadastros::Tfrmcliente t;
    t.show();
    EXPECT_FALSE(t.gbcredito->isEnabled());
    t.alterar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    EXPECT_FALSE(t.gbcredito->isEnabled());
    // While the box is locked its title starts with blanks and bliberar is visible. Both go away
    // together on release.
    EXPECT_EQ(t.gbcredito->title(), QStringLiteral("          Informações Cadastrais"));
    EXPECT_TRUE(t.bliberar->isVisible());
    EXPECT_TRUE(t.pcompra->isEnabled());
    roteiro->chamadas.clear();
    liberar = false;
    t.bliberar->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Erro! | Acesso não permitido!")});
    EXPECT_FALSE(t.gbcredito->isEnabled());
    liberar = true;
    t.bliberar->click();
    // Two entries for two clicks: the refused request is followed by a fresh one, and entering the
    // alteration asked for nothing.
    EXPECT_EQ(liberacoes, QStringList({"Alterar Cadastro/4", "Alterar Cadastro/4"}));
    EXPECT_TRUE(t.gbcredito->isEnabled());
    EXPECT_EQ(t.gbcredito->title(), QStringLiteral("Informações Cadastrais"));
    EXPECT_FALSE(t.bliberar->isVisible());
    // the situation box is painted by the choice
    const QColor cores[] = {QColor(0xC6, 0xFF, 0xC6), QColor(0xA6, 0xCA, 0xF0), QColor(0xFF, 0xAA, 0xAA),
                            QColor(0xCD, 0x9B, 0xFF), QColor(0xFF, 0xD2, 0xD2)};
    for (int i = 0; i < 5; ++i) {
        t.cbsituacao->setCurrentIndex(i);
        EXPECT_EQ(t.cbsituacao->palette().color(QPalette::Button), cores[i]) << i;
    }
    t.elimite->setText(QStringLiteral("1500"));
    // Entry 2 is stored as SITUACAO 3. It is chosen after the colour loop, which leaves the combo
    // on the last entry.
    t.cbsituacao->setCurrentIndex(2);
    t.gravar();
    // A release lasts for one alteration only; saving locks the credit box again.
    EXPECT_FALSE(t.gbcredito->isEnabled());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where SITUACAO = 3 and LIMITE = 1500")), 1);
}

// Income and limit are read under the process formats; text that does not
// read is refused with the field's name, never saved as 0.
TEST_F(TelaCliente, RendaELimiteIlegiveisSaoRecusados) {
    // f refers to the formats of the whole process and antes is a copy, so assigning it back at
    // the end restores them for the tests that follow.
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    cadastros::Tfrmcliente t;
    t.show();
    t.incluir();
    t.enome->setText(QStringLiteral("JOSE"));
    t.euf->setText(QStringLiteral("MG"));
    // Here the point separates thousands, and two digits after it do not form a group, so the text
    // is refused. Further down, 1.500,50 has a group of three and reads as 1500.5.
    t.erenda->setText(QStringLiteral("1500.00"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção | Valor inválido no campo Renda: 1500.00")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007")), 0);

    t.erenda->setText(QStringLiteral("1.500,50"));
    t.elimite->setText(QStringLiteral("2000,00"));
    t.gravar();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where RENDA = 1500.5 and LIMITE = 2000")), 1);
    EXPECT_EQ(t.erenda->text(), QStringLiteral("1.500,50"));
    f = antes;
}

// Typed names come out upper case accents and all; money shows the masks and
// the document box the whole of a CNPJ.
TEST_F(TelaCliente, NomeEmMaiusculasComAcentosEValoresNasMascaras) {
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString mascaraAntes = m.vmascara_valor;
    // Three decimals, to tell the masks apart: after saving, income follows this one and shows
    // 1.500,500, while the limit shows 2.000,00 and so does not use it.
    m.vmascara_valor = QStringLiteral("###,###,##0.000");
    cadastros::Tfrmcliente t;
    // Set before the window is shown, because the width checks at the end depend on the layout at
    // this size.
    t.resize(1366, 700);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    t.enome->setFocus();
    // typed key by key, as a keyboard with dead keys delivers them
    for (QChar c : QStringLiteral("josé conceição")) {
        // The character travels in the event's text and the key code is left unknown, so accented
        // letters reach the field without needing a key of their own.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(t.enome, &tecla);
    }
    // Checked before the field is left or saved, so the upper case must come from the typing
    // itself.
    EXPECT_EQ(t.enome->text(), QStringLiteral("JOSÉ CONCEIÇÃO"));
    t.euf->setText(QStringLiteral("MG"));
    t.erenda->setText(QStringLiteral("1500,5"));
    t.elimite->setText(QStringLiteral("2000"));
    t.gravar();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where NOME = 'JOSÉ CONCEIÇÃO' and RENDA = 1500.5")),
              1);
    EXPECT_EQ(t.erenda->text(), QStringLiteral("1.500,500"));
    EXPECT_EQ(t.elimite->text(), QStringLiteral("2.000,00"));
    // Each box must have room for its longest masked text. The document box is measured with a
    // CNPJ of 18 characters, since a CPF has only 14.
    for (auto [campo, texto] : {std::pair{t.ecpf, "99.999.999/9999-99"}, std::pair{t.enascimento, "00/00/0000"},
                                std::pair{t.ecelular, "(99)99999-9999"}})
        EXPECT_GE(campo->contentsRect().width(), campo->fontMetrics().horizontalAdvance(QString::fromLatin1(texto)))
            << texto;
    m.vmascara_valor = mascaraAntes;
    f = antes;
}

// Another workstation saves the client while this screen edits it: this save
// is refused and the screen shows the row as the other left it.
TEST_F(TelaCliente, GravacaoSobreAlteracaoDeOutroTerminalERecusadaERecarrega) {
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    cadastros::Tfrmcliente t;
    t.show();
    t.alterar();
    {
        // A separate connection that commits by itself plays the other workstation. It runs after
        // alterar has read the row, so the screen now holds an outdated copy.
        db::Conexao outro(db::Modo::AutoCommit);
        outro.abrir(banco.parametros());
        outro.executar(QStringLiteral("update c000007 set ENDERECO = 'RUA DO OUTRO' where CODIGO = '000001'"));
    }
    t.eendereco->setText(QStringLiteral("RUA DESTE"));
    t.gravar();
    // Unlike a database error, which keeps the form open for another try, this refusal ends the
    // alteration, and what was typed gives way to the stored row.
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção | ") + core::RegistroAlterado().texto()});
    EXPECT_EQ(t.eendereco->text(), QStringLiteral("RUA DO OUTRO"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where ENDERECO = 'RUA DO OUTRO'")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000101")), 0);
    // read again, the row saves
    roteiro->chamadas.clear();
    t.alterar();
    t.eendereco->setText(QStringLiteral("RUA DESTE"));
    t.gravar();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where ENDERECO = 'RUA DESTE'")), 1);
}

// The screen as a user drives it: F2, the start dialog, the fields, F2 to
// save; then F6 finds the new client through the client lookup.
TEST_F(TelaCliente, TecladoIncluiClienteComCnpjEAchaPeloLocalizar) {
    // Uses up 000001, the code given directly to ANA, so that the client typed below receives
    // 000002.
    core::codifica(core::frmmodulo().econexao2, QStringLiteral("000007"));
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    pedeCpf(1);
    cadastros::Tfrmcliente t;
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    quandoAbrir([](QWidget* w) {
        auto* d = qobject_cast<cadastros::Tfrmcliente_inicio*>(w);
        ASSERT_NE(d, nullptr);
        // Down goes from CPF to CNPJ, the first Enter moves on to the document and the second, in
        // the document box, confirms the dialog.
        QTest::keyClick(d->cbpessoa, Qt::Key_Down);
        QTest::keyClick(d->cbpessoa, Qt::Key_Return);
        EXPECT_EQ(d->ldocumento->text(), QStringLiteral("CNPJ:"));
        QTest::keyClicks(d->edocumento, QStringLiteral("11222333000181"));
        QTest::keyClick(d->edocumento, Qt::Key_Return);
    });
    // F2 has two meanings: in navigation it starts an inclusion and during an inclusion it saves,
    // as it does at the end of the typing.
    QTest::keyClick(&t, Qt::Key_F2);
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    // the offscreen platform does not give the activation back when a modal dialog closes
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    EXPECT_TRUE(t.cbpessoa->hasFocus());
    QTest::keyClick(t.cbpessoa, Qt::Key_Return);
    EXPECT_TRUE(t.enome->hasFocus());
    QTest::keyClicks(t.enome, QStringLiteral("Mercado Central"));
    t.euf->setFocus();
    QTest::keyClicks(t.euf, QStringLiteral("rj"));
    QTest::keyClick(t.euf, Qt::Key_Return);
    t.ecep->setFocus();
    QTest::keyClicks(t.ecep, QStringLiteral("20040020"));
    QTest::keyClick(t.ecep, Qt::Key_Return);
    EXPECT_EQ(t.ecep->text(), QStringLiteral("20040-020"));
    // Sent to whichever widget has the focus, as a real keyboard would, so saving has to work from
    // inside a field and not only from the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000007 where NOME = 'MERCADO CENTRAL' and UF = 'RJ' and "
                                    "TIPO = 2 and CPF = '11.222.333/0001-81' and CEP = '20040-020'")),
              1);
    EXPECT_EQ(t.enome->text(), QStringLiteral("MERCADO CENTRAL"));
    const QString codigo = t.codigoAtual();
    EXPECT_EQ(codigo, QStringLiteral("000002"));

    // Moves away from the new client first; otherwise finding it again would prove nothing.
    t.bprimeiro->click();
    EXPECT_EQ(t.enome->text(), QStringLiteral("ANA"));
    quandoAbrir([](QWidget* w) {
        auto* d = qobject_cast<cadastros::Tfrmxloc_cliente*>(w);
        ASSERT_NE(d, nullptr);
        // When the lookup is opened from the client screen itself, it does not offer to register a
        // new client.
        EXPECT_FALSE(d->bcadastrar->isEnabled());
        // Lower case and from the middle of the name, so the search must ignore case and match
        // more than the beginning. The first Enter searches and the second, on the grid, takes the
        // row.
        QTest::keyClicks(d->epesquisa, QStringLiteral("central"));
        QTest::keyClick(d->epesquisa, Qt::Key_Return);
        QTest::keyClick(d->grade, Qt::Key_Return);
    });
    QTest::keyClick(&t, Qt::Key_F6);
    EXPECT_EQ(t.codigoAtual(), codigo);
    EXPECT_EQ(t.enome->text(), QStringLiteral("MERCADO CENTRAL"));
    EXPECT_EQ(t.ecpf->text(), QStringLiteral("11.222.333/0001-81"));
}

TEST_F(TelaCliente, AutorizadosDigitadosNaGradeSaoGravadosEExcluidos) {
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    cadastros::Tfrmcliente t;
    t.show();
    t.alterar();
    t.pcprincipal->setCurrentIndex(2);
    QAbstractItemModel* m = t.gautorizados->model();
    // The grid keeps one blank row at the end for typing, so a client without authorized persons
    // still shows one row.
    ASSERT_EQ(m->rowCount(), 1);
    // A template: arg fills in the expected relationship. coalesce makes a null column match the
    // empty string used before a relationship is typed.
    const QString linha = QStringLiteral("select count(*) from c000070 where CODCLIENTE = '000001' and NOME = 'MARIA' "
                                         "and coalesce(PARENTESCO, '') = '%1'");
    m->setData(m->index(0, 0), QStringLiteral("maria"));
    // The typed cell reaches the table once the pending events have run, without waiting for
    // gravar.
    QApplication::processEvents();
    EXPECT_EQ(contar(linha.arg(QString())), 1);
    ASSERT_EQ(m->rowCount(), 2);  // the stored row and a new one to type in
    m->setData(m->index(0, 1), QStringLiteral("MAE"));
    QApplication::processEvents();
    EXPECT_EQ(contar(linha.arg(QStringLiteral("MAE"))), 1);
    // The second cell updated the stored row and did not insert another one.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000070")), 1);

    t.gautorizados->setCurrentCell(0, 0);
    // The first click gets No and keeps the row, the second gets Yes and deletes it.
    roteiro->respostas = {false, true};
    t.bexcluir_autorizados->click();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000070")), 1);
    t.bexcluir_autorizados->click();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000070")), 0);
    EXPECT_EQ(textos(), QStringList(2, QStringLiteral("Atenção | Tem certeza que deseja excluir este registro?")));
    t.cancelar();

    // a cancelled new client takes its persons with it: its code goes back to the counter
    t.incluir();
    const QString codigo = t.ecodigo->text();
    t.pcprincipal->setCurrentIndex(2);
    // Row 0 is the blank one again, as the only stored person was deleted above. This person is
    // stored while the new client is still being included.
    m->setData(m->index(0, 0), QStringLiteral("joao"));
    QApplication::processEvents();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000070 where CODCLIENTE = '%1'").arg(codigo)), 1);
    t.cancelar();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000070")), 0);
}

// A typed region code is zero-filled and named; one that is not there is
// told and the region list opens, whose row under the cursor is taken.
TEST_F(TelaCliente, CodigoDeRegiaoDigitadoOuEscolhidoNaLista) {
    sql(QStringLiteral("insert into c000005 (CODIGO, REGIAO) values ('000001', 'NORTE')"));
    sql(QStringLiteral("insert into c000005 (CODIGO, REGIAO) values ('000002', 'SUL')"));
    cadastros::Tfrmcliente t;
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    // The single digit is filled up to six, and 000001 is found without opening the list.
    sair(t.ecodregiao, QStringLiteral("1"));
    EXPECT_EQ(t.ecodregiao->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.eregiao->text(), QStringLiteral("NORTE"));
    EXPECT_TRUE(roteiro->chamadas.empty());

    quandoAbrir([](QWidget* w) {
        auto* p = qobject_cast<cadastros::Tfrmloc_regiao*>(w);
        ASSERT_NE(p, nullptr);
        // Down leaves the first row, NORTE, for SUL. Escape closes the list and still takes the
        // row under the cursor, which is why the field ends with 000002 in place of 77.
        QTest::keyClick(p->grade, Qt::Key_Down);
        QTest::keyClick(p->grade, Qt::Key_Escape);
    });
    sair(t.ecodregiao, QStringLiteral("77"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Erro | Registro não encontrado!!")});
    EXPECT_EQ(t.ecodregiao->text(), QStringLiteral("000002"));
    EXPECT_EQ(t.eregiao->text(), QStringLiteral("SUL"));
}

TEST_F(TelaCliente, TeclasAbremAsPaginasSoNaNavegacao) {
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    cadastros::Tfrmcliente t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CLIENTES | Ficha de Cadastro"));
    EXPECT_EQ(t.pcprincipal->tabText(0), QStringLiteral("    F10 | Informações Cadastrais   "));
    // F10 comes last so that the loop ends on page 0, the starting point of the check made during
    // the alteration.
    const struct {
        Qt::Key tecla;
        int pagina;
    } casos[] = {{Qt::Key_F11, 1}, {Qt::Key_F9, 2}, {Qt::Key_F4, 4}, {Qt::Key_F5, 5}, {Qt::Key_F10, 0}};
    for (const auto& c : casos) {
        QTest::keyClick(&t, c.tecla);
        EXPECT_EQ(t.pcprincipal->currentIndex(), c.pagina) << c.pagina;
    }
    t.alterar();
    // While editing, the same key that opened page 5 above leaves the page as it is.
    QTest::keyClick(&t, Qt::Key_F5);
    EXPECT_EQ(t.pcprincipal->currentIndex(), 0);
}

// A new client typed by keyboard: Tab and Enter go from the name down the
// page's fields, never into the tab bar or the side list of pages.
TEST_F(TelaCliente, TabDoNomeSegueOsCamposDaPagina) {
    cadastros::Tfrmcliente t;
    t.show();
    QApplication::setActiveWindow(&t);
    t.incluir();
    ASSERT_TRUE(t.editando());
    // Both keys must follow the same path, so the walk starts again at the name for each of them.
    for (const Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Return}) {
        t.enome->setFocus();
        QTest::keyClick(t.enome, tecla);
        EXPECT_EQ(QApplication::focusWidget(), t.eapelido) << tecla;
        QTest::keyClick(t.eapelido, tecla);
        EXPECT_EQ(QApplication::focusWidget(), t.eendereco) << tecla;
    }
    t.cancelar();
}

TEST_F(TelaCliente, AbreNoClientePedidoPeloChamador) {
    cliente(QStringLiteral("000001"), QStringLiteral("ANA"));
    cliente(QStringLiteral("000002"), QStringLiteral("BRUNO"));
    core::Tfrmmodulo& m = core::frmmodulo();
    // The caller leaves the code in vsql_localizar and raises vposicionar before the screen is
    // created.
    m.vsql_localizar = QStringLiteral("000002");
    m.vposicionar = true;
    cadastros::Tfrmcliente t;
    t.show();
    EXPECT_EQ(t.enome->text(), QStringLiteral("BRUNO"));
    // The request is used once: the screen lowers the flag, so the next one opened is not
    // positioned by it.
    EXPECT_FALSE(m.vposicionar);
    // BRUNO is the last of the two clients, so only going back is possible. The navigation buttons
    // must follow the requested position and not that of the first client.
    EXPECT_FALSE(t.bproximo->isEnabled());
    EXPECT_TRUE(t.banterior->isEnabled());
}

}  // namespace
