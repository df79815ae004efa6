#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "fiscal/ui/cfop.h"
#include "fiscal/ui/xloc_fiscal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/registro_alterado.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class TelasFiscais : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    bool liberar = false;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    QStringList pedidos;

    QString emOutraMesa(const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql).value_or(QString()); }
    static QStringList coluna(const core::ModeloLocalizar& m, const char* c) {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, QString::fromLatin1(c)).toString();
        return r;
    }
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
};

void semear() {
    for (const char* sql : {
             "insert into c000030 (CFOP, NATUREZA, TIPO, SIMPLIFICADO) values ('5102', 'VENDA DE MERCADORIA', 2, 'VENDA')",
             "insert into c000030 (CFOP, NATUREZA, TIPO) values ('1202', 'DEVOLUCAO DE VENDA', 1)",
             "insert into c000030 (CFOP, NATUREZA, TIPO) values ('6102', 'VENDA FORA DO ESTADO', 2)",
             "insert into c000083 (CODIGO, SITUACAO) values ('060', 'COBRADO ANTERIORMENTE')",
             "insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')",
             "insert into c000083 (CODIGO, SITUACAO) values ('040', 'ISENTA')",
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', 'NFE', '55')",
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000002', 'CONHECIMENTO', 'CTRC', '08')",
         })
        core::frmmodulo().Conexao.executar(QString::fromUtf8(sql));
    core::frmmodulo().Conexao.confirmar();
}

// The four lookups against their table: caption, search columns in F3 order
// and the one preselected, the reference preselected, the opening list, the
// slots of a choice, both keys wrapping, an emptied search bringing the
// opening list back, Esc in the list back to the search field, and Esc in the
// search field emptying slots 1 to 4.
TEST_F(TelasFiscais, Localizadores) {
    semear();
    using Fabrica = std::function<std::unique_ptr<core::DialogoLocalizar>()>;
    const struct Caso {
        Fabrica criar;
        const char* titulo;
        QStringList opcoes;
        const char* opcaoInicial;
        const char* referencia;
        const char* coluna;
        QStringList lista;
        const char* pesquisa;
        QStringList achados;
        QStringList retornos;  // after Enter on the first found row
    } casos[] = {
        {[] { return std::make_unique<fiscal::Tfrmxloc_cfop>(fiscal::DirecaoCfop::Todas); }, "CFOP | Localizar",
         {"NATUREZA", "CFOP"}, "NATUREZA", "PARTE", "CFOP", {"1202", "5102", "6102"}, "venda", {"1202", "5102", "6102"},
         {"1202", "DEVOLUCAO DE VENDA", "", ""}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_cst>(); }, "CST | Localizar", {"DESCRIÇÃO", "CÓDIGO"}, "DESCRIÇÃO",
         "INÍCIO", "CODIGO", {"060", "040", "000"}, "is", {"040"}, {"040", "ISENTA", "", ""}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_modelo>(); }, "MODELO DE DOCUMENTOS | Localizar",
         {"MODELO", "SIGLA"}, "MODELO", "PARTE", "SINTEGRA", {"08", "55"}, "eletr", {"55"},
         {"000001", "NOTA FISCAL ELETRONICA", "NFE", "55"}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_csosn>(); }, "CSOSN | Localizar", {"DESCRICAO", "CÓDIGO"}, "CÓDIGO",
         "INÍCIO", "CODIGO", {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"}, "90", {"900"},
         {"900", "Outros", "", ""}},
    };
    core::Tfrmmodulo& m = core::frmmodulo();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.titulo);
        auto d = k.criar();
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(k.titulo));
        ativar(*d);
        QStringList opcoes;
        for (int i = 0; i < d->clocalizar->count(); ++i)
            opcoes << d->clocalizar->itemText(i);
        EXPECT_EQ(opcoes, k.opcoes);
        EXPECT_EQ(d->clocalizar->currentText(), QString::fromUtf8(k.opcaoInicial));
        EXPECT_EQ(d->creferencia->currentText(), QString::fromUtf8(k.referencia));
        EXPECT_TRUE(d->epesquisa->hasFocus());
        EXPECT_EQ(coluna(*d->modelo, k.coluna), k.lista);

        // F3 and F4 go round and come back
        const int opcao = d->clocalizar->currentIndex(), referencia = d->creferencia->currentIndex();
        for (int i = 0; i < d->clocalizar->count(); ++i)
            QTest::keyClick(d->epesquisa, Qt::Key_F3);
        QTest::keyClick(d->epesquisa, Qt::Key_F4);
        QTest::keyClick(d->epesquisa, Qt::Key_F4);
        EXPECT_EQ(d->clocalizar->currentIndex(), opcao);
        EXPECT_EQ(d->creferencia->currentIndex(), referencia);

        QTest::keyClicks(d->epesquisa, QString::fromUtf8(k.pesquisa));
        EXPECT_EQ(coluna(*d->modelo, k.coluna), k.achados);
        d->epesquisa->clear();
        EXPECT_EQ(coluna(*d->modelo, k.coluna), k.lista);

        // Esc in the list goes back to the search field, the dialog stays
        QTest::keyClick(d->epesquisa, Qt::Key_Down);
        EXPECT_TRUE(d->grade->hasFocus());
        EXPECT_EQ(d->lesc->text(), QStringLiteral("VOLTAR"));
        QTest::keyClick(d->grade, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->epesquisa->hasFocus());
        EXPECT_EQ(d->lesc->text(), QStringLiteral("FECHAR"));

        QTest::keyClicks(d->epesquisa, QString::fromUtf8(k.pesquisa));
        QTest::keyClick(d->epesquisa, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}), k.retornos);

        // Esc in the search field closes with slots 1 to 4 empty
        auto e = k.criar();
        ativar(*e);
        m.vretorno1 = m.vretorno2 = m.vretorno3 = m.vretorno4 = QStringLiteral("x");
        QTest::keyClick(e->epesquisa, Qt::Key_Escape);
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}), QStringList(4));
    }
}

// "PARTE" finds the text anywhere, "INÍCIO" only at the start; exit CFOPs only
// for an exit; a caller's text opens the CST, model and CSOSN lookups filtered
// with the focus in the list, and is spent by the closing.
TEST_F(TelasFiscais, ReferenciaDirecaoEPreset) {
    semear();
    {
        fiscal::Tfrmxloc_cfop d(fiscal::DirecaoCfop::Saida);
        ativar(d);
        EXPECT_EQ(coluna(*d.modelo, "CFOP"), (QStringList{"5102", "6102"}));
        QTest::keyClicks(d.epesquisa, QStringLiteral("estado"));
        EXPECT_EQ(coluna(*d.modelo, "CFOP"), QStringList{"6102"});
        QTest::keyClick(d.epesquisa, Qt::Key_F4);  // INÍCIO
        d.epesquisa->clear();
        QTest::keyClicks(d.epesquisa, QStringLiteral("venda"));
        EXPECT_EQ(coluna(*d.modelo, "CFOP"), (QStringList{"5102", "6102"}));
        EXPECT_EQ(d.modelo->valor(0, QStringLiteral("SIMPLIFICADO")).toString(), QStringLiteral("VENDA"));
    }
    const struct {
        std::function<std::unique_ptr<core::DialogoLocalizar>()> criar;
        const char* preset;
        QStringList codigos;
    } casos[] = {
        {[] { return std::make_unique<fiscal::Tfrmxloc_cst>(); }, "trib", {"000"}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_modelo>(); }, "CON", {"000002"}},
        {[] { return std::make_unique<fiscal::Tfrmxloc_csosn>(); }, "20", {"201", "202", "203"}},
    };
    core::Tfrmmodulo& m = core::frmmodulo();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.preset);
        m.vsql_localizar = QString::fromUtf8(k.preset);
        auto d = k.criar();
        ativar(*d);
        EXPECT_EQ(coluna(*d->modelo, "CODIGO"), k.codigos);
        EXPECT_TRUE(d->grade->hasFocus());
        QTest::keyClick(d->grade, Qt::Key_Return);
        EXPECT_EQ(m.vretorno1, k.codigos.first());
        EXPECT_TRUE(m.vsql_localizar.isEmpty());
    }
}

// The CFOP screen: a code already stored and a type outside 1..4 are told as
// the field is left; the required fields in order; a save logs and commits at
// once; a delete needs the supervisor's "Excluir cfop" at level 4.
TEST_F(TelasFiscais, FichaDeCfop) {
    semear();
    fiscal::Tfrmcfop t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CFOP | Ficha de Cadastro"));
    ativar(t);
    EXPECT_EQ(t.cfopAtual(), QStringLiteral("1202"));
    EXPECT_FALSE(t.pficha->isEnabled());

    t.incluir();
    ASSERT_TRUE(t.editando());
    EXPECT_TRUE(t.campo(QStringLiteral("CFOP"))->hasFocus());
    QTest::keyClicks(t.campo(QStringLiteral("CFOP")), QStringLiteral("5102"));
    t.campo(QStringLiteral("NATUREZA"))->setFocus();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção!: CFOP já Cadastrada! Verifique...")});
    EXPECT_TRUE(t.campo(QStringLiteral("CFOP"))->hasFocus());
    t.campo(QStringLiteral("CFOP"))->setText(QStringLiteral("5405"));

    t.gravar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: Favor informar a Natureza da Operação!")});
    EXPECT_TRUE(t.campo(QStringLiteral("NATUREZA"))->hasFocus());
    t.campo(QStringLiteral("NATUREZA"))->setText(QStringLiteral("VENDA COM ST"));
    t.gravar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: Favor informar o Tipo de Operação!")});
    QLineEdit* tipo = t.campo(QStringLiteral("TIPO"));
    EXPECT_TRUE(tipo->hasFocus());
    QTest::keyClicks(tipo, QStringLiteral("5"));
    t.campo(QStringLiteral("ICMS"))->setFocus();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: Favor digitar 1,2,3 ou 4!")});
    EXPECT_TRUE(tipo->hasFocus());
    tipo->setText(QStringLiteral("2"));
    t.campo(QStringLiteral("ICMS"))->setText(QStringLiteral("dezoito"));
    t.gravar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: O campo \"ICMS\" deve ser um número.")});
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030")), QStringLiteral("3"));
    t.campo(QStringLiteral("ICMS"))->setText(QStringLiteral("18,5"));
    t.gravar();
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(t.cfopAtual(), QStringLiteral("5405"));
    EXPECT_EQ(emOutraMesa(QStringLiteral("select NATUREZA || '/' || TIPO from c000030 where CFOP = '5405' and ICMS = 18.5")),
              QStringLiteral("VENDA COM ST/2"));
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg = 'Incluiu CFOP - VENDA COM ST' and UCNivel = 1")),
              QStringLiteral("1"));

    // refused release: nothing changes
    t.excluir();
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Excluir cfop/4")});
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030")), QStringLiteral("4"));
    liberar = true;
    t.excluir();
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030 where CFOP = '5405'")), QStringLiteral("0"));
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg = 'Excluiu CFOP - VENDA COM ST' and UCNivel = 3")),
              QStringLiteral("1"));
}

TEST_F(TelasFiscais, FichaVaziaNaoAltera) {
    fiscal::Tfrmcfop t;
    ativar(t);
    t.alterar();
    EXPECT_FALSE(t.editando());
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: Nenhum registro foi selecionado!")});
}

// The operation nature of a quote's invoice: F1, F2, F3 name it, Esc stops the invoicing.
TEST_F(TelasFiscais, NaturezaDaOperacao) {
    core::Tfrmmodulo& m = core::frmmodulo();
    const struct {
        Qt::Key tecla;
        const char* natureza;
    } casos[] = {{Qt::Key_F1, "venda"}, {Qt::Key_F2, "devolucao"}, {Qt::Key_F3, "garantia"}};
    for (const auto& k : casos) {
        fiscal::TfrmOpNatureza d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Palvex | Natureza da Operação"));
        ativar(d);
        m.bcontinua_venda = true;
        QTest::keyClick(&d, k.tecla);
        EXPECT_EQ(m.natoperacao, QString::fromLatin1(k.natureza));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(m.bcontinua_venda);
    }
    fiscal::TfrmOpNatureza d;
    ativar(d);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(m.bcontinua_venda);
    EXPECT_EQ(m.natoperacao, QStringLiteral("garantia"));
}

}  // namespace
