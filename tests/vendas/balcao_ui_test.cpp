// A new shop's first sales, typed at the counter as a cashier types them:
// the database as the installation's set-up leaves it, then only a client,
// two products, a salesman and the desks.
#include "caixa/movimento_caixa.h"
#include "core/acesso.h"
#include "core/formatos.h"
#include "core/instalacao.h"
#include "core/modulo.h"
#include "core/senha_hash.h"
#include "core/ui/frmsenha_caixa.h"
#include "financeiro/ui/formas.h"
#include "financeiro/ui/venda_contasreceber.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas/paginas_venda.h"
#include "vendas/ui/venda.h"
#include "vendas/ui/venda_fechamento.h"
#include "vendas/ui/venda_impressao.h"
#include "vendas/ui/venda_inicio.h"
#include "vendas/ui/venda_item.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The keyboard only: every key goes where the focus is.
void tecla(Qt::Key k) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, k);
}
void digitar(const QString& texto) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClicks(foco, texto);
}
QString nomeDoFoco() {
    QWidget* f = QApplication::focusWidget();
    return f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName() : QString();
}

void ativar(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Runs `acao` on the modal window of type T once it is the active one; the
// screens open theirs from inside their own slots.
template <class T>
void quandoAbrir(std::function<void(T&)> acao) {
    auto* relogio = new QTimer;
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(relogio, &QTimer::timeout, [relogio, tentativas, acao] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d && ++*tentativas < 2000)
            return;
        relogio->stop();
        relogio->deleteLater();
        if (!d) {
            ADD_FAILURE() << "window never opened: " << T::staticMetaObject.className();
            if (QWidget* outra = QApplication::activeModalWidget())
                outra->close();
            return;
        }
        ativar(*d);
        acao(*d);
    });
    relogio->start(5);
}

// Enter until the focus reaches `botao`, as the cashier does through a form.
void enterAte(QWidget* botao, int maximo = 8) {
    for (int i = 0; i < maximo && QApplication::focusWidget() != botao; ++i)
        tecla(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), botao) << nomeDoFoco().toStdString();
}

class BalcaoNovo : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    std::unique_ptr<vendas::Tfrmvenda> venda;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        {
            // the set-up's database: the template holds the tables, the set-up's other folders come on top
            db::Conexao c(db::Modo::Explicito);
            c.abrir(banco.parametros());
            QStringList extras = core::pastasBancoPrincipal();
            extras.removeAll(QStringLiteral("principal"));
            extras.removeAll(QStringLiteral("relatorio"));
            core::aplicarEsquema(c, extras);
            c.fechar();
        }
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->vterminal = QStringLiteral("001");
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        m->vporta_impressora = pasta.filePath(QStringLiteral("bobina.txt"));
        core::definirModulo(std::move(m));
        core::definirAutentica([](const QString&, int) { return false; });
        vendas::contextoVenda() = vendas::ContextoVenda{};
        const QString senha = core::gerarHashSenha(QStringLiteral("4321"), 1000);
        sql({
            QStringLiteral("insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA', 1, 1)"),
            QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, SITUACAO) values ('000001', 'JOAO CLIENTE', "
                           "'123.456.789-09', 1)"),
            QStringLiteral("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                           "values ('000001', '7890000000017', 'ARROZ TIPO 1 5KG', 'UN', 0, 30.77, 10)"),
            QStringLiteral("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, ESTOQUE) "
                           "values ('000002', '7890000000055', 'FEIJAO CARIOCA 1KG', 'UN', 0, 25, 10)"),
            QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, SITUACAO, SENHA) values ('000001', 'CAIXA 01', 2, "
                           "'%1')")
                .arg(senha),
        });
    }
    void TearDown() override {
        venda.reset();
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    void sql(const QStringList& comandos) {
        for (const QString& s : comandos) {
            db::Consulta q(core::frmmodulo().Conexao, s);
            q.executar();
        }
        core::frmmodulo().Conexao.confirmar();
    }
    QStringList linhas(const QString& consulta) {
        QStringList r;
        db::Consulta q(core::frmmodulo().Conexao, consulta);
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        q.fechar();
        core::frmmodulo().Conexao.confirmar();
        return r;
    }
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->chamadas)
            r << c.texto;
        dialogos->chamadas.clear();
        return r;
    }

    // The day opens, the cashier logs in to desk 1 by keyboard (code, Enter,
    // password, Enter, Enter on "ENTRAR"), starts the sale for salesman 1 and
    // client 1 and types the two products: one rice, two beans (80,77).
    void abrirVendaPeloTeclado() {
        core::Tfrmmodulo& m = core::frmmodulo();
        core::definirAdmin(m.Conexao, m.econexao2, QStringLiteral("1234"));
        core::SessaoAcesso sessao(m.Conexao);
        ASSERT_EQ(sessao.VerificaLogin(QStringLiteral("admin"), QStringLiteral("1234")), core::ResultadoLogin::Aceito);
        caixa::abrirCaixaGeral(m.Conexao, m.econexao2, QDate::currentDate(), core::Moeda(), core::Moeda());
        caixa::abrirCaixaIndividual(m.Conexao, m.econexao2, QStringLiteral("000001"), core::Moeda());

        core::Tfrmsenha_caixa login(m.Conexao);
        ativar(login);
        digitar(QStringLiteral("1"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), login.esenha);
        digitar(QStringLiteral("4321"));
        tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), login.bok);
        tecla(Qt::Key_Return);
        ASSERT_TRUE(login.vautenticado) << textos().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(login.codigoCaixa, QStringLiteral("000001"));

        vendas::Tfrmvenda_inicio inicio(login.codigoCaixa);
        inicio.abrirVenda = [&](QWidget*) { venda = std::make_unique<vendas::Tfrmvenda>(vendas::contextoVenda()); };
        ativar(inicio);
        digitar(QStringLiteral("1"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(inicio.enomevendedor->text(), QStringLiteral("ANA"));
        digitar(QStringLiteral("1"));
        enterAte(inicio.bgravar);
        tecla(Qt::Key_Return);
        ASSERT_TRUE(venda) << textos().join(QLatin1Char('/')).toStdString();
        ativar(*venda);

        bool digitou = false;
        quandoAbrir<vendas::Tfrmvenda_item_2>([&](vendas::Tfrmvenda_item_2& item) {
            digitou = true;
            for (const auto& [barras, qtde] : {std::pair{"7890000000017", "1"}, std::pair{"7890000000055", "2"}}) {
                digitar(QString::fromLatin1(barras));
                tecla(Qt::Key_Return);
                ASSERT_EQ(QApplication::focusWidget(), item.rqtde) << nomeDoFoco().toStdString();
                digitar(QString::fromLatin1(qtde));  // over the quantity shown
                enterAte(item.bgravar);
                tecla(Qt::Key_Return);
            }
            tecla(Qt::Key_Escape);
            if (item.isVisible())
                item.reject();
        });
        tecla(Qt::Key_F2);
        ASSERT_TRUE(digitou);
        EXPECT_EQ(venda->rtotal->text(), QStringLiteral("80,77")) << textos().join(QLatin1Char('/')).toStdString();
        ativar(*venda);
    }

    // In the closing the cashier goes by Enter to "Dinheiro/Outros:", types
    // 30,77 over its "0,00", goes on to "Crediário:" and types the rest.
    static void dinheiroECrediario(vendas::Tfrmvenda_fechamento& f, const QString& crediario) {
        ASSERT_EQ(QApplication::focusWidget(), f.rdesconto1);
        enterAte(f.rdinheiro);
        digitar(QStringLiteral("30,77"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(f.rdinheiro->text(), QStringLiteral("30,77"));
        if (crediario.isEmpty())
            return;
        enterAte(f.rcrediario);
        digitar(crediario);
        tecla(Qt::Key_Return);
        EXPECT_EQ(f.rcrediario->text(), crediario);
    }

    // The print choice: "03 - Bobina" typed into the model list, Enter to
    // "Imprimir", Enter; or Esc for none.
    static void imprimirNaBobina(bool imprimir) {
        quandoAbrir<vendas::Tfrmvenda_impressaoCP>([imprimir](vendas::Tfrmvenda_impressaoCP& d) {
            if (imprimir) {
                digitar(QStringLiteral("03"));
                EXPECT_EQ(d.combo_modelo->currentText(), QStringLiteral("03 - Bobina"));
                tecla(Qt::Key_Return);
                ASSERT_EQ(QApplication::focusWidget(), d.bgravar);
                tecla(Qt::Key_Return);
            }
            if (d.isVisible())
                tecla(Qt::Key_Escape);
            if (d.isVisible())
                d.reject();
        });
    }
};

const QString kPerguntaRestante =
    QStringLiteral("Já foram informados R$ 30,77 em outras formas de pagamento.\rDividir pela condição somente o "
                   "restante de R$ 50,00?\r\rNão: a condição divide o total de R$ 80,77 e substitui os valores "
                   "informados.");

// Cash typed, the rest in store credit, "30/60 DIAS" chosen in the plan the
// closing opens: asked, the cashier keeps the cash and the condition splits
// the 50,00 left into two instalments.
TEST_F(BalcaoNovo, DinheiroEDuasParcelasPeloTeclado) {
    abrirVendaPeloTeclado();
    ASSERT_TRUE(venda);
    const QString codigo = venda->lvenda_codigo->text();
    vendas::ContextoVenda& ctx = vendas::contextoVenda();

    bool fechou = false, planejou = false;
    quandoAbrir<vendas::Tfrmvenda_fechamento>([&](vendas::Tfrmvenda_fechamento& f) {
        fechou = true;
        dinheiroECrediario(f, QStringLiteral("50,00"));
        EXPECT_EQ(f.rdiferenca->text(), QStringLiteral("0,00"));
        quandoAbrir<financeiro::Tfrmvenda_contasreceber>([&](financeiro::Tfrmvenda_contasreceber& p) {
            planejou = true;
            ASSERT_TRUE(p.combocondpgto->hasFocus()) << nomeDoFoco().toStdString();
            dialogos->respostas = {true};
            digitar(QStringLiteral("30/60 DIAS"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(textos(), QStringList{kPerguntaRestante});
            ASSERT_EQ(p.grade->rowCount(), 2);
            EXPECT_EQ(p.rsoma->text(), QStringLiteral("50,00"));
            EXPECT_EQ(p.grade->item(0, 2)->text(), QStringLiteral("25,00"));
            EXPECT_EQ(p.grade->item(1, 2)->text(), QStringLiteral("25,00"));
            // Enter on the first row shares the rest, Enter on the last leads to "Confirmar"
            tecla(Qt::Key_Return);
            QApplication::processEvents();
            tecla(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), p.bgravar) << nomeDoFoco().toStdString();
            tecla(Qt::Key_Return);
            EXPECT_FALSE(p.isVisible()) << textos().join(QLatin1Char('/')).toStdString();
            if (p.isVisible())
                p.reject();
        });
        imprimirNaBobina(true);
        tecla(Qt::Key_F5);
        if (f.isVisible()) {
            ADD_FAILURE() << textos().join(QLatin1Char('/')).toStdString();
            f.reject();
        }
    });
    tecla(Qt::Key_F5);
    ASSERT_TRUE(fechou);
    ASSERT_TRUE(planejou);
    EXPECT_TRUE(ctx.vvenda_finalizada);
    EXPECT_TRUE(textos().isEmpty());

    EXPECT_EQ(linhas(QStringLiteral("select TOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO, SITUACAO from c000048 where "
                                    "CODIGO = '%1'")
                         .arg(codigo)),
              QStringList{QStringLiteral("80.77|30.77|50|1")});
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SITUACAO, VALOR_ORIGINAL, TIPO from c000049 order by CODIGO")),
              (QStringList{QStringLiteral("%1/00|2|30.77|CARTEIRA").arg(codigo),  // the cash, paid at the counter
                           QStringLiteral("%1/01|1|25|CARTEIRA").arg(codigo),
                           QStringLiteral("%1/02|1|25|CARTEIRA").arg(codigo)}));
    EXPECT_EQ(linhas(QStringLiteral("select MOVIMENTO, VALOR from c000044 where CODCAIXA = '000001' order by CODIGO")),
              (QStringList{QStringLiteral("3|30.77"), QStringLiteral("4|50")}));
    QFile bobina(core::frmmodulo().vporta_impressora);
    ASSERT_TRUE(bobina.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bobina.readAll().contains(codigo.toLatin1()));
}

// The same cash, the plan opened by F2 and "ENTRADA + 30/60 DIAS" chosen:
// asked, the cashier lets the condition split the whole total, its down
// payment (picked by F1, cash) in place of the 30,77. The contract then
// names the first open instalment, not the down payment paid at the counter.
TEST_F(BalcaoNovo, CondicaoSobreOTotalQuandoOCaixaEscolheEContrato) {
    abrirVendaPeloTeclado();
    ASSERT_TRUE(venda);
    const QString codigo = venda->lvenda_codigo->text();

    // the plan's last row: the cursor goes there, Enter leads to "Confirmar", Enter confirms
    const auto confirmarPlano = [this](financeiro::Tfrmvenda_contasreceber& p) {
        ASSERT_EQ(QApplication::focusWidget(), p.grade) << nomeDoFoco().toStdString();
        while (p.grade->currentRow() < p.grade->rowCount() - 1)
            tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), p.bgravar) << nomeDoFoco().toStdString();
        tecla(Qt::Key_Return);
        if (p.isVisible()) {
            ADD_FAILURE() << textos().join(QLatin1Char('/')).toStdString();
            p.reject();
        }
    };
    int planos = 0;
    quandoAbrir<vendas::Tfrmvenda_fechamento>([&](vendas::Tfrmvenda_fechamento& f) {
        dinheiroECrediario(f, QString());
        quandoAbrir<financeiro::Tfrmvenda_contasreceber>([&](financeiro::Tfrmvenda_contasreceber& p) {
            ++planos;
            dialogos->respostas = {false};
            quandoAbrir<financeiro::TfrmFormas>([](financeiro::TfrmFormas&) { tecla(Qt::Key_F1); });
            digitar(QStringLiteral("ENTRADA + 30/60 DIAS"));
            tecla(Qt::Key_Return);
            EXPECT_EQ(textos(), QStringList{kPerguntaRestante});
            ativar(p);
            ASSERT_EQ(p.grade->rowCount(), 3);
            EXPECT_EQ(p.rsoma->text(), QStringLiteral("80,77"));
            EXPECT_EQ(p.grade->item(0, 4)->text(), QStringLiteral("DINHEIRO"));
            confirmarPlano(p);
        });
        tecla(Qt::Key_F2);
        ativar(f);  // the window system gives the closing its focus back
        EXPECT_EQ(f.rdinheiro->text(), QStringLiteral("26,92"));
        EXPECT_EQ(f.rcrediario->text(), QStringLiteral("53,85"));
        // confirming the sale shows the plan again, as it stands
        quandoAbrir<financeiro::Tfrmvenda_contasreceber>([&](financeiro::Tfrmvenda_contasreceber& p) {
            ++planos;
            tecla(Qt::Key_Tab);
            confirmarPlano(p);
        });
        imprimirNaBobina(false);
        tecla(Qt::Key_F5);
        if (f.isVisible()) {
            ADD_FAILURE() << textos().join(QLatin1Char('/')).toStdString();
            f.reject();
        }
    });
    tecla(Qt::Key_F5);
    EXPECT_EQ(planos, 2);
    EXPECT_TRUE(vendas::contextoVenda().vvenda_finalizada);
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SITUACAO, VALOR_ORIGINAL, TIPO from c000049 order by CODIGO")),
              (QStringList{QStringLiteral("%1/00|2|26.92|DINHEIRO").arg(codigo),
                           QStringLiteral("%1/01|1|26.92|CARTEIRA").arg(codigo),
                           QStringLiteral("%1/02|1|26.93|CARTEIRA").arg(codigo)}));

    db::Conexao local(db::Modo::Explicito);
    local.abrir(banco.parametros());
    vendas::DadosCupom dados;
    dados.codigo = codigo;
    const vendas::PaginasVenda contrato =
        vendas::prepararPaginasVenda(core::frmmodulo().Conexao, local, vendas::Contrato, dados);
    EXPECT_EQ(contrato.linha.LINHA[3], QStringLiteral("26,92"));
}

// A step that cannot go on says so and names what to register: no salesman
// at the sale start, no payment condition in the plan; "Confirmar" with no
// condition chosen is never silent.
TEST(BalcaoSemCadastros, DizOQueFaltaEmVezDeParar) {
    teste::BancoTeste banco;  // the tables alone: nothing registered
    teste::RoteiroInstalado dialogos;
    auto m = std::make_unique<core::Tfrmmodulo>();
    m->Conexao.abrir(banco.parametros());
    m->econexao2.abrir(banco.parametros());
    m->vterminal = QStringLiteral("001");
    core::definirModulo(std::move(m));
    vendas::contextoVenda() = vendas::ContextoVenda{};

    {
        bool abriu = false;
        vendas::Tfrmvenda_inicio inicio(QStringLiteral("000099"));
        inicio.abrirVenda = [&](QWidget*) { abriu = true; };
        ativar(inicio);
        tecla(Qt::Key_Return);  // the empty salesman field
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Nenhum vendedor cadastrado! Cadastre um funcionário "
                                                              "marcado como vendedor antes de iniciar a venda."));
        EXPECT_FALSE(inicio.isVisible());
        EXPECT_FALSE(abriu);
    }
    dialogos->chamadas.clear();
    {
        financeiro::PlanoVenda plano;
        plano.codvenda = QStringLiteral("000001");
        plano.dataVenda = QDate(2025, 1, 10);
        plano.terminal = QStringLiteral("001");
        plano.valores.rtotal = plano.valores.rcrediario = core::Moeda::deCentavos(8077);
        financeiro::Tfrmvenda_contasreceber p(core::frmmodulo().econexao2, plano);
        ativar(p);
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Nenhuma condição de pagamento cadastrada! Cadastre "
                                                              "uma em Condições de Pagamento para vender a prazo."));
        p.bgravar->setFocus();
        tecla(Qt::Key_Return);
        ASSERT_EQ(dialogos->chamadas.size(), 2u);
        EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Escolha a condição de pagamento!"));
        EXPECT_FALSE(plano.confirmado);
    }
    core::definirModulo(nullptr);
}

}  // namespace
