/*
 * Drives the sales report screen through its widgets, over a test database, and checks which
 * filter fields a report shows, how the subgroup follows the group, and which store databases a
 * multi-store run covers. The fixture opens the module's four connections, installs the module and
 * only then builds the screen on three of them. The tests change a combo, a callback or the shared
 * multi-store state, then read back hidden flags or the returned list of stores. The screen itself
 * is not shown, so field checks rely on the hidden flag rather than on real visibility.
 */
#include "vendas_admin/ui/lista_venda2.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "core/multiloja.h"
#include "core/ui/multiloja_selecao.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TelaFiltrosVenda : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    std::unique_ptr<vendas_admin::Tfrmlista_venda2> t;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        for (db::Conexao* c : {&m->Conexao, &m->econexao2, &m->conn, &m->ConexaoLocal})
            c->abrir(banco.parametros());
        core::definirModulo(std::move(m));
        core::Tfrmmodulo& mo = core::frmmodulo();
        t = std::make_unique<vendas_admin::Tfrmlista_venda2>(
            vendas_admin::AmbienteRelatorioVenda{mo.Conexao, mo.ConexaoLocal, mo.conn, 7});
    }
    void TearDown() override {
        // The screen was built on the module's connections, so it goes before the module is
        // dropped.
        t.reset();
        // The multi-store state is shared by the whole program; left set, it would put the next
        // test in multi-store mode.
        core::estadoMultiloja() = core::EstadoMultiloja{};
        core::definirModulo(nullptr);
    }
    // The filter fields shown, by name; a field and its caption go together.
    QString visiveis() {
        // The order here is the order of the names in the result, so expected strings must follow
        // it. Checks for "grupo subgrupo" also count on those two being neighbours.
        const std::pair<const char*, QWidget*> campos[] = {
            {"cliente", t->cbcliente}, {"vendedor", t->cbvendedor}, {"produto", t->cbproduto},
            {"grupo", t->cbgrupo},     {"subgrupo", t->cbsubgrupo}, {"fornecedor", t->cbfornecedor},
            {"marca", t->cbmarca},     {"cst", t->cbcst},           {"caixa", t->ecaixa},
            {"forma", t->cbforma},     {"situacao", t->cbsituacao}, {"serial", t->cserial},
            {"baixados", t->cbaixados},
        };
        QStringList r;
        for (const auto& [nome, campo] : campos) {
            // A caption is found by its buddy. One that disagrees with its field adds a marker
            // such as "<rotulo de marca>", which no expected list holds, so the comparison fails
            // and tells which caption it was.
            for (QLabel* l : t->findChildren<QLabel*>())
                if (l->buddy() == campo && l->isHidden() != campo->isHidden())
                    r << QStringLiteral("<rotulo de %1>").arg(QLatin1String(nome));
            if (!campo->isHidden())
                r << QLatin1String(nome);
        }
        return r.join(QLatin1Char(' '));
    }
    QString escolher(int relatorio) {
        // Goes through the combo's change signal, as a user's choice would; choosing the index
        // already current emits nothing and leaves the fields as they were.
        t->cbrelatorio->setCurrentIndex(relatorio);
        return visiveis();
    }
};

TEST_F(TelaFiltrosVenda, CadaRelatorioMostraSeusFiltros) {
    using namespace vendas_admin;
    // Read before any choice: the fields of the report the screen opens on.
    EXPECT_EQ(visiveis(), QStringLiteral("cliente vendedor caixa forma situacao"));
    const struct {
        int relatorio;
        const char* campos;
    } regras[] = {
        {kVendasProdutos, "cliente vendedor produto grupo fornecedor marca cst situacao serial baixados"},
        {kResumoRecebimento, ""},
        {kComissao, "vendedor"},
        {kCurvaABC, "cliente vendedor produto marca"},
        {kProdutosPorDia, "cliente vendedor produto grupo fornecedor marca situacao serial"},
    };
    // The reports run one after another on the same screen, so a field the previous report showed
    // and this one fails to hide is caught too.
    for (const auto& r : regras)
        EXPECT_EQ(escolher(r.relatorio), QLatin1String(r.campos)) << r.relatorio;

    // the conditional items and the reports after the per-day one keep what the previous choice showed
    for (int anterior : {int(kComissao), int(kVendasProdutos)}) {
        // Two starting points with different fields: a report that set its own fixed list could
        // match one of them, but not both.
        const QString antes = escolher(anterior);
        for (int r : {int(kCondicional), 13, 14, 15, 16, int(kItensCancelados), int(kVendasGrupos),
                      int(kFormasPagamento), int(kVendasGruposDetalhado)})
            EXPECT_EQ(escolher(r), antes) << anterior << " " << r;
    }
}

// The subgroup field follows a group chosen through its lookup, and goes with the group field.
TEST_F(TelaFiltrosVenda, SubgrupoAcompanhaOGrupo) {
    using namespace vendas_admin;
    std::optional<QString> grupo = QStringLiteral("000001 ROUPAS");
    // Captured by reference, so the reset further down changes what the same lookup returns.
    t->escolherGrupo = [&grupo](QWidget*) { return grupo; };
    escolher(kVendasProdutos);
    t->cbgrupo->setCurrentText(QStringLiteral("SELECIONAR"));
    // Setting the text from code does not emit activated, which Qt keeps for the user's own
    // choice, so the test emits it to open the lookup.
    emit t->cbgrupo->activated(t->cbgrupo->currentIndex());
    EXPECT_EQ(t->cbgrupo->currentText(), QStringLiteral("000001 ROUPAS"));
    EXPECT_TRUE(visiveis().contains(QStringLiteral("grupo subgrupo")));
    // The chosen group outlives a report that hides it: the commission report drops the subgroup,
    // and the next report with a group field shows both again.
    EXPECT_FALSE(escolher(kComissao).contains(QStringLiteral("subgrupo")));
    EXPECT_TRUE(escolher(kVendasComissao).contains(QStringLiteral("grupo subgrupo")));

    grupo.reset();
    t->cbgrupo->setCurrentText(QStringLiteral("SELECIONAR"));
    emit t->cbgrupo->activated(t->cbgrupo->currentIndex());
    EXPECT_EQ(t->cbgrupo->currentText(), QStringLiteral("TODOS"));
    EXPECT_FALSE(visiveis().contains(QStringLiteral("subgrupo")));
}

// In multi-store mode the run covers the stores ticked in the selection, each by its own database; a selection
// closed without confirming, or a program not in multi-store mode, leaves the run on the current store.
TEST_F(TelaFiltrosVenda, LojasDaSelecao) {
    core::EstadoMultiloja& estado = core::estadoMultiloja();
    // The selection blocks inside escolherLojas, so the action is queued first and runs from the
    // dialog's own event loop. It is captured by value because the timer holds it beyond this
    // call's arguments.
    const auto rodar = [this](std::function<void(core::Tfrmmultiloja_selecao&)> acao) {
        QTimer::singleShot(0, [acao] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<core::Tfrmmultiloja_selecao*>(w); s && s->isVisible())
                    acao(*s);
        });
        return t->escolherLojas(t.get());
    };
    // Sets the three ticks explicitly, so the result does not depend on what the dialog ticks by
    // itself.
    const auto marcarEGravar = [](core::Tfrmmultiloja_selecao& s) {
        s.lojas->item(0)->setCheckState(Qt::Unchecked);
        s.lojas->item(1)->setCheckState(Qt::Checked);
        s.lojas->item(2)->setCheckState(Qt::Checked);
        s.bgravar->click();
    };

    // No action is queued here: a selection opened by mistake would wait for an answer that does
    // not come.
    EXPECT_FALSE(t->escolherLojas(t.get()));

    estado.multiloja = true;
    // The names and the registrations are parallel lists, matched by position. The file name drops
    // the punctuation and keeps the letters: 12.ABC.345/01DE-35 gives BASE12ABC34501DE35.fdb.
    estado.rgmultiloja = {QStringLiteral("MATRIZ"), QStringLiteral("FILIAL"), QStringLiteral("OUTRA")};
    estado.multiloja_cnpjs = {QStringLiteral("11.222.333/0001-81"), QStringLiteral("12.ABC.345/01DE-35"),
                              QStringLiteral("99.888.777/0001-66")};
    estado.MultilojaIndexAtual = 0;

    const struct {
        const char* host;
        QStringList arquivos;
    } casos[] = {
        {"", {QStringLiteral("/BASE12ABC34501DE35.fdb"), QStringLiteral("/BASE99888777000166.fdb")}},
        // a server knows the files by the path on its own disk
        {"srv", {QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE12ABC34501DE35.fdb"),
                 QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE99888777000166.fdb")}},
    };
    for (const auto& c : casos) {
        core::frmmodulo().config.host = QString::fromLatin1(c.host);
        const auto lojas = rodar(marcarEGravar);
        // Stops the test here, since the lines below dereference the result and index two stores.
        ASSERT_TRUE(lojas) << c.host;
        ASSERT_EQ(lojas->size(), 2u) << c.host;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ((*lojas)[i].host, QString::fromLatin1(c.host));
            EXPECT_TRUE((*lojas)[i].arquivo.endsWith(c.arquivos[int(i)])) << (*lojas)[i].arquivo.toStdString();
        }
    }

    // a choice left from before does not count when the selection is cancelled
    EXPECT_FALSE(rodar([](core::Tfrmmultiloja_selecao& s) { s.bcancelar->click(); }));
    // The last confirmed run had left two stores selected; cancelling must empty that list as well
    // as return nothing.
    EXPECT_TRUE(estado.multiloja_cnpjs_sel.isEmpty());
    // nor does confirming with no store ticked
    EXPECT_FALSE(rodar([](core::Tfrmmultiloja_selecao& s) {
        for (int i = 0; i < s.lojas->count(); ++i)
            s.lojas->item(i)->setCheckState(Qt::Unchecked);
        s.bgravar->click();
    }));
}

}  // namespace
