// The production pages "Produção" and "Pedidos", the grid split and the
// production order screens, offscreen.
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "produtos/ui/industrializacao_lotes.h"
#include "produtos/ui/industrializacao_pedido.h"
#include "produtos/ui/industrializacao_pedidos.h"
#include "produtos/ui/produto_gradei.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture for the production screens. SetUp opens the module's four connections on one test
// database, seeds products, grid rows, clients and a representative, and installs a release hook
// that the tests can switch. Each test then drives real widgets with synthetic key and focus
// events, and checks three things: the widget texts, the last scripted dialog, and, where rows are
// saved, what a separate connection can read. TearDown undoes the process-wide settings, so
// nothing carries over to the next test.
class TelasProducao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;
    // The answer the release hook gives to each request. Tests set it to false to reach a refusal
    // and back to true to go on; liberacoes records the operation name in both cases.
    bool liberar = true;
    QStringList liberacoes;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        m->vterminal = QStringLiteral("01");
        core::definirModulo(std::move(m));
        // The hook captures this, so it must not outlive the fixture; TearDown replaces it with an
        // empty one.
        core::definirAutentica([this](const QString& operacao, int) {
            liberacoes << operacao;
            return liberar;
        });
        // Reports are looked up under the application directory, so it points to a temporary
        // folder that receives the template from the source tree named by OMBRISA_FONTES.
        platform::definirDiretorioAplicacao(pasta.path());
        QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
        QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/F000194.xml"),
                    pasta.filePath(QStringLiteral("rel/F000194.xml")));
        // The raw material that formacao() uses as the component of both shirts.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, USA_GRADE, SITUACAO, "
                           "ESTOQUE, TIPO) values ('000001', 'FARINHA', 'KG', 3, 4, 0, 0, 100, '01 - Materia-Prima')"));
        // The product with a grid. Its cost here is 1 while formacao() writes 7.25, so the cost
        // shown on the page tells which table it was read from.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, USA_GRADE, SITUACAO, "
                           "ESTOQUE, PESO, PESO_LIQUIDO) values ('000010', 'CAMISETA BASICA', 'PC', 1, 10, 1, 0, 0, "
                           "0.3, 0.25)"));
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, USA_GRADE, SITUACAO, "
                           "ESTOQUE) values ('000011', 'CAMISETA GOLA V', 'PC', 1, 12, 0, 0, 20)"));
        // Three grid rows whose numbering is the last two digits of the code, so 000138 gives 38.
        // Each starts with 2 pieces, a total of 6 that the stock checks build on.
        for (const char* g : {"000138", "000140", "000142"})
            sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('%1', '000010', "
                               "'%2', 2)")
                    .arg(QLatin1String(g), QLatin1String(g).right(2)));
        sql(QStringLiteral("insert into c000128 (CODIGO, TAMANHO) values ('000001', 'P')"));
        sql(QStringLiteral("insert into c000128 (CODIGO, TAMANHO) values ('000002', 'M')"));
        sql(QStringLiteral("insert into c000129 (CODIGO, NOME, COR) values ('000001', 'AZUL', 'AZUL')"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, UF, RG) values ('000005', 'MARIA', "
                           "'529.982.247-25', 'SP', '1')"));
        // This client has an empty CPF, unlike 000005, and serves the case where the order screen
        // asks about inconsistent client data.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, UF, RG) values ('000006', 'ZECA', '', 'SP', '1')"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME, TELEFONE) values ('000003', 'JOAO', '(11)5555-0000')"));
    }
    // Runs before the fixture's members are destroyed, so the module lets go of its connections
    // while the test database and the temporary folder still exist.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
        platform::definirDiretorioAplicacao({});
    }
    // Commits at once, so the rows are visible to the module's other connections and to
    // comprometido().
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // Gives both shirts a formation of 0.5 of product 000001 at a cost of 7.25. It is kept out of
    // SetUp because the first production test needs to start without any formation.
    void formacao() {
        for (const char* p : {"000010", "000011"})
            sql(QStringLiteral("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, QUANTIDADE, CUSTO, "
                               "PRECOCUSTO) select CODIGO, PRODUTO, UNIDADE, '000001', 0.5, 1.5, 7.25 from c000025 "
                               "where CODIGO = '%1'")
                    .arg(QLatin1String(p)));
    }
    // Reads through a new connection, so work the screens left uncommitted does not show up. Each
    // row becomes one string with its fields joined by a bar, such as 000001|000003|1|2|19.2; no
    // rows give an empty list.
    QStringList comprometido(const QString& consulta) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Text of the latest dialog, or an empty string when none was recorded. It keeps its value
    // until another dialog appears, so check it right after the action concerned.
    QString ultimo() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
    // Saves a picture only when OMBRISA_RETRATOS names a folder; otherwise it does nothing and the
    // test result does not depend on it.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray p = qgetenv("OMBRISA_RETRATOS"); !p.isEmpty())
            w.grab().save(QString::fromUtf8(p + "/" + nome + ".png"));
    }
    // sendEvent delivers before it returns, so the field's handlers have already run when the next
    // line checks their effect. The widget needs no real keyboard focus.
    static void enter(QWidget* w) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &k);
    }
    // Sends the focus-out event that a Tab would cause, which triggers the checks made on leaving
    // a field without moving the focus.
    static void sair(QWidget* w) {
        QFocusEvent f(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &f);
    }
};

// A batch included on the page (product by code, cost from the formation,
// validity from the months), processed through the split (all at 0 leaves it
// unprocessed; 4/3/3 runs it), then refused for alteration; without any
// finished product the page sends the user to the formation page.
TEST_F(TelasProducao, PaginaProducaoIncluiEProcessa) {
    produtos::PaginaProducao p(core::frmmodulo().Conexao, core::frmmodulo().econexao2);
    // Fixes today at 31 January so that one month of validity has to land on a day that exists:
    // February 2026 ends on the 28th, hence 28/02/2026 below.
    p.hoje = [] { return QDate(2026, 1, 31); };
    bool formacaoPedida = false;
    QObject::connect(&p, &produtos::PaginaProducao::mostrarFormacao, [&] { formacaoPedida = true; });
    // Stands in for the product search and reports that nothing was chosen.
    p.localizarProdutoIndustria = [] { return std::optional<QString>(); };
    p.resize(1300, 600);
    p.show();
    p.incluir();
    ASSERT_TRUE(p.painelAberto());
    EXPECT_EQ(p.elote->text(), QStringLiteral("0000000001"));
    // A short code is enough: 10 finds product 000010. At this point no formation exists, so the
    // page warns, asks for the formation page and closes the panel.
    p.eproduto->setText(QStringLiteral("10"));
    enter(p.eproduto);
    EXPECT_EQ(ultimo(), produtos::kSemProdutoIndustria);
    EXPECT_TRUE(formacaoPedida);
    EXPECT_FALSE(p.painelAberto());

    formacao();
    p.incluir();
    p.eproduto->setText(QStringLiteral("10"));
    enter(p.eproduto);
    EXPECT_EQ(p.enome->text(), QStringLiteral("CAMISETA BASICA"));
    EXPECT_EQ(p.ecusto->text(), QStringLiteral("7,25"));
    EXPECT_EQ(p.epeso_bruto->text(), QStringLiteral("0,300"));
    p.equantidade->setText(QStringLiteral("0"));
    sair(p.equantidade);
    EXPECT_EQ(ultimo(), QStringLiteral("Quantidade Inválida, Verifique!"));
    p.equantidade->setText(QStringLiteral("10"));
    p.emeses->setText(QStringLiteral("1"));
    sair(p.emeses);
    EXPECT_EQ(p.evalidade->text(), QStringLiteral("28/02/2026"));
    retrato(p, "producao_painel");
    p.gravar();
    // the panel stays open with the next number
    EXPECT_TRUE(p.painelAberto());
    EXPECT_EQ(p.elote->text(), QStringLiteral("0000000002"));
    // Drops the entry opened for number 2, so the list holds just the batch that was saved.
    p.cancelar();
    ASSERT_EQ(p.lotes().size(), 1);
    EXPECT_EQ(p.icusto->text(), QStringLiteral("7,25"));

    int grades = 0;
    // Replaces the split screen. The counter makes the first call leave every quantity at 0 and
    // the second fill 4, 3 and 3, which add up to the batch's 10. The indexes rely on the three
    // grid rows seeded in SetUp.
    p.editarGrade = [&](QList<produtos::RateioGrade>& linhas, double qtde) {
        EXPECT_EQ(qtde, 10);
        if (grades++ == 1) {
            linhas[0].QTDE = 4;
            linhas[1].QTDE = 3;
            linhas[2].QTDE = 3;
        }
        return true;
    };
    roteiro->respostas = {true};
    p.processar();
    EXPECT_EQ(comprometido(QStringLiteral("select SITUACAO from c000092")), QStringList{QStringLiteral("1")});
    roteiro->respostas = {true};
    p.processar();
    EXPECT_EQ(ultimo(), QStringLiteral("Processamento concluído com sucesso!"));
    EXPECT_EQ(comprometido(QStringLiteral("select SITUACAO from c000092")), QStringList{QStringLiteral("2")});
    // The 6 pieces seeded plus the 10 produced.
    EXPECT_EQ(comprometido(QStringLiteral("select sum(ESTOQUE) from c000021")), QStringList{QStringLiteral("16")});
    p.alterar();
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Lote!"));
    EXPECT_EQ(ultimo(), QStringLiteral("Produto já Processado, Verifique!"));
    p.processar();
    EXPECT_EQ(ultimo(), QStringLiteral("Lote já Processado, Verifique!"));
    // The batch is already processed, yet the refused release is what gets reported: permission is
    // asked before the batch's state. Once it is granted, the processed state blocks the deletion.
    liberar = false;
    p.excluir();
    EXPECT_EQ(ultimo(), QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(liberacoes.back(), QStringLiteral("Excluir Produção"));
    liberar = true;
    p.excluir();
    EXPECT_EQ(ultimo(), produtos::kExcluirProcessado);
    retrato(p, "producao_lista");
    // Cancelling the run takes the 10 pieces back out, from 16 to 6, and the batch counts as
    // unprocessed again, so a second cancel is refused.
    roteiro->respostas = {true};
    p.cancelarRun();
    EXPECT_EQ(ultimo(), QStringLiteral("Cancelamento Processado com sucesso!"));
    EXPECT_EQ(comprometido(QStringLiteral("select sum(ESTOQUE) from c000021")), QStringList{QStringLiteral("6")});
    p.cancelarRun();
    EXPECT_EQ(ultimo(), QStringLiteral("Lote Não Processado, Verifique!"));
}

// The split screen keeps the warning while what was typed does not add up,
// and closes when it does or when nothing was typed.
TEST_F(TelasProducao, GradeDoLoteConfere) {
    QList<produtos::RateioGrade> linhas = {{{}, QStringLiteral("000138"), QStringLiteral("38"), 0},
                                           {{}, QStringLiteral("000140"), QStringLiteral("40"), 0}};
    produtos::Tfrmproduto_gradeI g(linhas, 10);
    g.show();
    EXPECT_EQ(g.windowTitle(), QStringLiteral("INDUSTRIALIZAÇÃO | Grade"));
    // The difference is the typed total minus the batch quantity: 0 - 10 at the start, and 0 once
    // 4 and 6 are typed.
    EXPECT_EQ(g.ldiferenca->text(), QStringLiteral("-10,00"));
    g.grade->item(0, 1)->setText(QStringLiteral("4"));
    EXPECT_FALSE(g.gravar());
    EXPECT_EQ(ultimo(), produtos::kGradeNaoConfereLote);
    EXPECT_EQ(g.lqtde_digitada->text(), QStringLiteral("4,00"));
    retrato(g, "producao_grade");
    g.grade->item(1, 1)->setText(QStringLiteral("6"));
    EXPECT_TRUE(g.gravar());
    // Accepted quantities are written back to the caller's list, which is how the page receives
    // the split.
    EXPECT_EQ(linhas[1].QTDE, 6);
    QList<produtos::RateioGrade> zeradas = {{{}, QStringLiteral("000138"), QStringLiteral("38"), 0}};
    produtos::Tfrmproduto_gradeI z(zeradas, 10);
    EXPECT_TRUE(z.gravar());
}

// An order entered on its screen: the client checks, an item found by name
// with its discount (a discount above the limit asks the release), saved with
// its items at once; the same order cancelled leaves nothing.
TEST_F(TelasProducao, PedidoDeProducao) {
    // Sets the item discount limit to 10 percent, so the 20 percent typed below needs a release.
    sql(QStringLiteral("update c000001 set DESCONTO_PRODUTO = 10"));
    // The cancelled pass comes first. The second pass expects number 000001 again, which shows
    // that a cancelled order does not use up its number.
    for (bool gravar : {false, true}) {
        produtos::PedidoProducao novo =
            produtos::novoPedidoProducao(core::frmmodulo().Conexao, QDateTime(QDate(2026, 4, 2), QTime()));
        produtos::Tfrmindustrializacao_pedido d(core::frmmodulo().Conexao, core::frmmodulo().econexao2, novo, true);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Industrialização | Inclusão de Pedido"));
        EXPECT_EQ(d.epedido->text(), QStringLiteral("000001"));
        d.ecliente->setText(QStringLiteral("99"));
        enter(d.ecliente);
        EXPECT_EQ(ultimo(), QStringLiteral("Cliente não cadastrado!"));
        EXPECT_TRUE(d.ecliente->text().isEmpty());
        d.ecliente->setText(QStringLiteral("6"));
        // Answering no to the question about the client's data rejects the client and empties the
        // field.
        roteiro->respostas = {false};
        enter(d.ecliente);
        EXPECT_EQ(ultimo(), produtos::kClienteInconsistente);
        EXPECT_TRUE(d.ecliente->text().isEmpty());
        d.ecliente->setText(QStringLiteral("5"));
        enter(d.ecliente);
        EXPECT_EQ(d.lcliente->text(), QStringLiteral("MARIA"));
        d.erepresentante->setText(QStringLiteral("3"));
        enter(d.erepresentante);
        EXPECT_EQ(d.ltelefone->text(), QStringLiteral("(11)5555-0000"));

        // Takes the place of opening the item screen: it builds that screen on the order being
        // edited and works it directly, so the item lands in the order that d holds.
        d.incluirItens = [&](produtos::PedidoProducao& p) {
            produtos::Tfrmindustrializacao_pedido_inclui i(core::frmmodulo().Conexao, p, &d);
            i.localizarProdutoNome = [](const QString&) { return std::optional<QString>(QStringLiteral("000011")); };
            i.show();
            i.eproduto->setText(QStringLiteral("CAMISETA"));
            enter(i.eproduto);
            EXPECT_EQ(i.eproduto->text(), QStringLiteral("CAMISETA GOLA V"));
            EXPECT_EQ(i.lserial->text(), QStringLiteral("---"));
            EXPECT_EQ(i.eestoque->text(), QStringLiteral("20,000"));
            i.equantidade->setText(QStringLiteral("0"));
            sair(i.equantidade);
            EXPECT_EQ(ultimo(), QStringLiteral("Quantidade do Produto Não Informado!Verifique"));
            EXPECT_FALSE(i.confirmar());
            // A quantity of 2,5 counts as 2: the subtotal is 2 x 12 = 24,00, and the 20 percent
            // discount takes off 4,80, leaving 19,20.
            i.equantidade->setText(QStringLiteral("2,5"));
            sair(i.equantidade);
            EXPECT_EQ(i.esubtotal->text(), QStringLiteral("24,00"));
            i.epercentual->setText(QStringLiteral("20"));
            sair(i.epercentual);
            EXPECT_EQ(i.etotal->text(), QStringLiteral("19,20"));
            // With the release refused the item is not accepted and the screen keeps its values,
            // so the same entry can be confirmed once it is granted.
            liberar = false;
            EXPECT_FALSE(i.confirmar());
            EXPECT_EQ(liberacoes.back(), QStringLiteral("Desconto Item"));
            liberar = true;
            retrato(i, "producao_pedido_item");
            EXPECT_TRUE(i.confirmar());
            // The name search above would return 000011 for any text, so this message cannot come
            // from it; an unknown name is refused on its own and adds no item.
            i.eproduto->setText(QStringLiteral("NADA DISSO"));
            enter(i.eproduto);
            EXPECT_EQ(ultimo(), QStringLiteral("Produto não encontrado!"));
        };
        d.incluirItem();
        ASSERT_EQ(d.pedido().itens.size(), 1);
        EXPECT_EQ(d.pedido().itens[0].QUANTIDADE, 2);
        // The test never picks a size; the item takes P, the first one seeded.
        EXPECT_EQ(d.pedido().itens[0].TAMANHO, QStringLiteral("P"));
        EXPECT_EQ(d.litens->text(), QStringLiteral("1"));
        EXPECT_EQ(d.ltotal->text(), QStringLiteral("19,20"));
        retrato(d, "producao_pedido");
        if (gravar) {
            ASSERT_TRUE(d.gravar());
        } else {
            d.reject();
            EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000126")).isEmpty());
            EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000127")).isEmpty());
        }
    }
    EXPECT_EQ(comprometido(QStringLiteral("select o.PEDIDO, o.CODREPRESENTANTE, i.ITEM, i.QUANTIDADE, i.TOTAL from "
                                          "c000126 o join c000127 i on i.PEDIDO = o.PEDIDO")),
              QStringList{QStringLiteral("000001|000003|1|2|19.2")});
}

// The orders page lists the open order and prints the cutting plan through
// the template, with the production page's period in its heading.
TEST_F(TelasProducao, PaginaPedidosEGradeDeCorte) {
    db::Conexao& c = core::frmmodulo().Conexao;
    produtos::PedidoProducao p = produtos::novoPedidoProducao(c, QDateTime::currentDateTime());
    p.CODCLIENTE = QStringLiteral("000005");
    p.RESPONSAVEL = QStringLiteral("ANA");
    // Size 40 appears twice on purpose. The order keeps four separate lines, 4 x 20 = 80,00, while
    // the cutting plan adds equal size and colour together.
    for (const char* tam : {"38", "40", "40", "42"}) {
        produtos::ItemPedidoProducao i;
        i.CODPRODUTO = QStringLiteral("000010");
        i.TAMANHO = QLatin1String(tam);
        i.COR = QStringLiteral("AZUL");
        i.QUANTIDADE = 2;
        i.VALOR = core::Moeda::de(10);
        i.TOTAL = core::Moeda::de(20);
        produtos::adicionarItemPedido(p, i);
    }
    // The order has to be saved before the page is created, because the page is expected to list
    // it without a refresh.
    produtos::gravarPedidoProducao(c, core::frmmodulo().econexao2, p, true);

    produtos::PaginaPedidosProducao pagina(c, core::frmmodulo().econexao2, core::frmmodulo().ConexaoLocal);
    pagina.resize(1300, 600);
    pagina.show();
    ASSERT_EQ(pagina.pedidos().size(), 1);
    EXPECT_EQ(pagina.gitens->rowCount(), 4);
    EXPECT_EQ(pagina.ltotal->text(), QStringLiteral("80,00"));
    EXPECT_EQ(pagina.lresponsavel->text(), QStringLiteral("ANA"));
    retrato(pagina, "producao_pedidos");
    pagina.periodo = [] { return std::pair(QDate(2026, 4, 1), QDate(2026, 4, 30)); };
    platform::Documento doc;
    // Captures the finished document instead of showing it, so its text can be inspected.
    pagina.mostrarRelatorio = [&](const platform::Documento& d) { doc = d; };
    pagina.imprimirGradeCorte();
    ASSERT_EQ(doc.paginas.size(), 1u);
    QStringList textos;
    // Collapses runs of spaces, so the comparisons do not depend on the padding in the template.
    // Matches below are on the whole text of an operation, not on part of it.
    for (const platform::Operacao& o : doc.paginas[0])
        textos << o.texto.simplified();
    for (const char* t : {"GRADE DE CORTE", "PERÍODO : 01/04/2026 A 30/04/2026", "RESPONSÁVEL : ANA", "38 / AZUL",
                          "40 / AZUL", "CAMISETA BASICA", "MARIA"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(textos.contains(QStringLiteral("4")));  // the two size-40 items in one cell
    if (const QByteArray r = qgetenv("OMBRISA_RETRATOS"); !r.isEmpty())
        platform::gravarPdf(doc, QString::fromUtf8(r + "/producao_grade_corte.pdf"));
}

}  // namespace
