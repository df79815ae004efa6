#include "compras/ui/compra.h"
#include "compras/ui/compra_menu.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "fiscal/ui/xloc_fiscal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ComprasTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    void TearDown() override { core::definirModulo(nullptr); }

    static void executar(const QString& sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(sql);
        c.confirmar();
    }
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
};

// The three fiscal lookups: their captions and slots, the entry filter of the
// CFOP lookup, Esc emptying the slots, and typed text matched as itself.
TEST_F(ComprasTela, LookupsFiscais) {
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA P/ COMERCIALIZACAO', 1)"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1556', 'COMPRA D''USO 100%_A', 1)"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', 2)"));
    executar(QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values ('060', 'COBRADO ANTERIORMENTE')"));
    executar(QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NF-E', 'NFE', '55')"));
    executar(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000002', 'CONHECIMENTO', "
                            "'CTRC', '08')"));
    using Fabrica = std::function<std::unique_ptr<core::DialogoLocalizar>()>;
    const struct Caso {
        Fabrica criar;
        const char* titulo;
        const char* coluna;       // the column listed
        QStringList lista;        // every row at opening, in order
        const char* pesquisa;     // typed
        QStringList achados;      // what the text finds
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
            m.vretorno1 = m.vretorno2 = m.vretorno3 = m.vretorno4 = QStringLiteral("x");
            auto d = k.criar();
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(k.titulo));
            ativar(*d);
            EXPECT_EQ(coluna(*d->modelo, k.coluna), k.lista);
            d->epesquisa->setFocus();
            QTest::keyClicks(d->epesquisa, QString::fromUtf8(k.pesquisa));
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
            EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}).mid(0, k.retornos[2].isEmpty() ? 2 : 4),
                      k.retornos.mid(0, k.retornos[2].isEmpty() ? 2 : 4));
        }
    }
    // the model lookup closed through "Fechar/Voltar" clears its four slots
    m.vretorno3 = m.vretorno4 = QStringLiteral("x");
    fiscal::Tfrmxloc_modelo d;
    ativar(d);
    d.FecharVoltar();
    EXPECT_TRUE(m.vretorno3.isEmpty());
    EXPECT_TRUE(m.vretorno4.isEmpty());
}

}  // namespace
