/*
 * Works the fiscal screens as a user would, with keys, focus changes and button clicks, and checks
 * what they show and store. The fixture installs a global module with open connections and a hook
 * that plays the supervisor, both of which the screens reach by themselves, so they must be in
 * place before a screen is built. A test seeds the tables, opens and activates a screen, acts on
 * it, then reads widgets, recorded message boxes and the rows another connection can see. Message
 * boxes are collected and emptied by mensagens(), so a call covers what happened since the one
 * before.
 */
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/grades_fiscais.h"
#include "cadastros/ui/listas_fiscais.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/registro_alterado.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class TelasFiscais : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after TearDown has let go of the module whose
    // connections use it.
    teste::BancoTeste banco;
    // Records the message boxes the screens raise, so a test can go on without a person to close
    // them and compare their texts afterwards.
    teste::RoteiroInstalado dialogos;
    // The supervisor's answer to the next request. The hook reads it when asked, so a test can
    // refuse first and grant later without installing anything again.
    bool liberar = false;

    // The number formats come first, since the screens read and show decimals with a comma. The
    // module is published only after its three connections are open, because screens take it from
    // the global accessor and use it at once.
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // Notes the request as "operation/level", such as "Excluir cfop/4", before answering, so
        // refused requests are on record too.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
    }
    // The hook holds a pointer to this fixture and the module holds open connections. Both are
    // global, so they are cleared before the fixture and its database are destroyed.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Grows through the test and is not emptied by reading; a test that checks a second round
    // clears it first.
    QStringList pedidos;

    // Reads through a connection of its own, as another desk would, so a value shows up only once
    // it is committed. No row gives an empty string, which is how the deletions are checked.
    QString emOutraMesa(const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql).value_or(QString()); }
    // Reads the model and not the view, by column name and in the order of its rows, so it checks
    // filter and sorting together.
    static QStringList coluna(const core::ModeloLocalizar& m, const char* c) {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, QString::fromLatin1(c)).toString();
        return r;
    }
    // hasFocus() is true only in the active window, so the keyboard checks need the wait. A failed
    // ASSERT leaves this helper but not the test that called it.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Gives the messages as "title: text" and empties the record. An empty list therefore means
    // nothing was said since the previous call.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
};

// The rows go in out of order so that sorting has something to do. TIPO 2 marks the exits and 1
// the entry, the split the direction filter is tested on.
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
    // Committed because the module has other connections, and a screen reading through one of them
    // would otherwise find the tables empty.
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
        // A factory and not a dialog, since a case opens two: one to choose a row, one to leave
        // with Esc.
        Fabrica criar;
        const char* titulo;
        QStringList opcoes;
        const char* opcaoInicial;
        const char* referencia;
        const char* coluna;
        // The opening order need not be that of the column shown. The CST codes come as 060, 040,
        // 000 because their descriptions sort as COBRADO, ISENTA, TRIBUTADA. The CSOSN codes are
        // listed although semear inserts none.
        QStringList lista;
        const char* pesquisa;
        // The searches are typed in lower case against upper-case rows. "venda" also finds
        // DEVOLUCAO DE VENDA because that lookup starts on PARTE; "is" finds ISENTA alone because
        // the CST lookup starts on INÍCIO.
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
        // One press for each option brings F3 back to where it started, and F4 needs two because
        // there are two references. An index that ran off the end or stopped there would not
        // return to the saved value.
        for (int i = 0; i < d->clocalizar->count(); ++i)
            QTest::keyClick(d->epesquisa, Qt::Key_F3);
        QTest::keyClick(d->epesquisa, Qt::Key_F4);
        QTest::keyClick(d->epesquisa, Qt::Key_F4);
        EXPECT_EQ(d->clocalizar->currentIndex(), opcao);
        EXPECT_EQ(d->creferencia->currentIndex(), referencia);

        // The list follows the typing; no key is needed to run the search.
        QTest::keyClicks(d->epesquisa, QString::fromUtf8(k.pesquisa));
        EXPECT_EQ(coluna(*d->modelo, k.coluna), k.achados);
        d->epesquisa->clear();
        EXPECT_EQ(coluna(*d->modelo, k.coluna), k.lista);

        // Esc in the list goes back to the search field, the dialog stays
        QTest::keyClick(d->epesquisa, Qt::Key_Down);
        EXPECT_TRUE(d->grade->hasFocus());
        // The label tells what Esc will do from where the focus is: go back from the list, close
        // from the search field.
        EXPECT_EQ(d->lesc->text(), QStringLiteral("VOLTAR"));
        QTest::keyClick(d->grade, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->epesquisa->hasFocus());
        EXPECT_EQ(d->lesc->text(), QStringLiteral("FECHAR"));

        // The field was emptied above, so the search is typed again. Enter in the search field
        // takes the first row found, without a trip to the list.
        QTest::keyClicks(d->epesquisa, QString::fromUtf8(k.pesquisa));
        QTest::keyClick(d->epesquisa, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        // The choice is handed over in the module's four shared slots. A lookup with fewer values
        // leaves the rest empty, so nothing of an earlier choice can be taken for part of this
        // one.
        EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}), k.retornos);

        // Esc in the search field closes with slots 1 to 4 empty
        auto e = k.criar();
        ativar(*e);
        // The slots are filled beforehand; otherwise the empty values expected after Esc could be
        // there without the dialog having cleared them.
        m.vretorno1 = m.vretorno2 = m.vretorno3 = m.vretorno4 = QStringLiteral("x");
        QTest::keyClick(e->epesquisa, Qt::Key_Escape);
        EXPECT_FALSE(e->isVisible());
        // QStringList(4) is a list of four empty strings, not a list holding the text "4".
        EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}), QStringList(4));
    }
}

// "PARTE" finds the text anywhere, "INÍCIO" only at the start; exit CFOPs only
// for an exit; a caller's text opens the CST, model and CSOSN lookups filtered
// with the focus in the list, and is spent by the closing.
TEST_F(TelasFiscais, ReferenciaDirecaoEPreset) {
    semear();
    {
        // 1202 is of type 1 and drops out, which leaves the two exits. The inner block closes this
        // lookup before the preset cases open theirs.
        fiscal::Tfrmxloc_cfop d(fiscal::DirecaoCfop::Saida);
        ativar(d);
        EXPECT_EQ(coluna(*d.modelo, "CFOP"), (QStringList{"5102", "6102"}));
        // The word stands at the end of VENDA FORA DO ESTADO, so it is found only because the
        // reference is still PARTE.
        QTest::keyClicks(d.epesquisa, QStringLiteral("estado"));
        EXPECT_EQ(coluna(*d.modelo, "CFOP"), QStringList{"6102"});
        QTest::keyClick(d.epesquisa, Qt::Key_F4);  // INÍCIO
        d.epesquisa->clear();
        QTest::keyClicks(d.epesquisa, QStringLiteral("venda"));
        EXPECT_EQ(coluna(*d.modelo, "CFOP"), (QStringList{"5102", "6102"}));
        // The model carries more columns than the codes compared above; this one comes from the
        // row of 5102, the only one seeded with a value for it.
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
        // Set before the dialog is built, since the opening uses it. As a shared field it would
        // filter the next lookup as well if closing did not empty it.
        m.vsql_localizar = QString::fromUtf8(k.preset);
        auto d = k.criar();
        ativar(*d);
        EXPECT_EQ(coluna(*d->modelo, "CODIGO"), k.codigos);
        EXPECT_TRUE(d->grade->hasFocus());
        // The focus is already in the list, so Enter takes its first row: for the preset "20" that
        // is 201, out of 201, 202 and 203.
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
    // The form opens on the lowest code, although 5102 was inserted first. Its fields stay
    // disabled until a record is being added or changed.
    EXPECT_EQ(t.cfopAtual(), QStringLiteral("1202"));
    EXPECT_FALSE(t.pficha->isEnabled());

    t.incluir();
    ASSERT_TRUE(t.editando());
    EXPECT_TRUE(t.campo(QStringLiteral("CFOP"))->hasFocus());
    // Typed as keys and then left by moving the focus, because the check for a stored code runs on
    // leaving the field. The focus must come back to it, so the user cannot go on with a code that
    // is taken.
    QTest::keyClicks(t.campo(QStringLiteral("CFOP")), QStringLiteral("5102"));
    t.campo(QStringLiteral("NATUREZA"))->setFocus();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção!: CFOP já Cadastrada! Verifique...")});
    EXPECT_TRUE(t.campo(QStringLiteral("CFOP"))->hasFocus());
    t.campo(QStringLiteral("CFOP"))->setText(QStringLiteral("5405"));

    // The save stops at the first missing field, says which one and puts the focus there. NATUREZA
    // comes before TIPO, so the type is not mentioned until the nature is filled in.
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
    // A number field holding text is caught by the save itself, before anything is written.
    t.campo(QStringLiteral("ICMS"))->setText(QStringLiteral("dezoito"));
    t.gravar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: O campo \"ICMS\" deve ser um número.")});
    // Still the three seeded rows: none of the refused saves has left a part of the new one
    // behind.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030")), QStringLiteral("3"));
    // The comma is the decimal mark on screen, and the column must then equal 18.5.
    t.campo(QStringLiteral("ICMS"))->setText(QStringLiteral("18,5"));
    t.gravar();
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_FALSE(t.editando());
    // The form stays on the record just saved, and it is this one that excluir() acts on below.
    EXPECT_EQ(t.cfopAtual(), QStringLiteral("5405"));
    EXPECT_EQ(emOutraMesa(QStringLiteral("select NATUREZA || '/' || TIPO from c000030 where CFOP = '5405' and ICMS = 18.5")),
              QStringLiteral("VENDA COM ST/2"));
    // The log text is the action plus the nature, not the code. An inclusion is logged at level 1,
    // a deletion at level 3.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg = 'Incluiu CFOP - VENDA COM ST' and UCNivel = 1")),
              QStringLiteral("1"));

    // refused release: nothing changes
    t.excluir();
    // The whole list is compared, so this also shows that adding and saving asked the supervisor
    // for nothing.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Excluir cfop/4")});
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});
    // Three seeded rows plus 5405: the refusal came before the delete.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030")), QStringLiteral("4"));
    liberar = true;
    t.excluir();
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030 where CFOP = '5405'")), QStringLiteral("0"));
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg = 'Excluiu CFOP - VENDA COM ST' and UCNivel = 3")),
              QStringLiteral("1"));
}

// No rows are seeded here, so there is no current record. Changing must say so and leave the form
// out of edit mode.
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
        // Set to true first, so the check after the key shows that choosing a nature leaves it
        // alone; only Esc turns it off.
        m.bcontinua_venda = true;
        QTest::keyClick(&d, k.tecla);
        EXPECT_EQ(m.natoperacao, QString::fromLatin1(k.natureza));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(m.bcontinua_venda);
    }
    fiscal::TfrmOpNatureza d;
    ativar(d);
    QTest::keyClick(&d, Qt::Key_Escape);
    // Esc reports through this flag alone. natoperacao keeps "garantia" from the last round of the
    // loop, so a caller has to look at the flag before using the nature.
    EXPECT_FALSE(m.bcontinua_venda);
    EXPECT_EQ(m.natoperacao, QStringLiteral("garantia"));
}

// Types a row into the grid: Insert opens one at the end, each value goes in
// its cell.
void digitarLinha(QTableWidget* g, const QStringList& valores) {
    // Relies on Insert having added the row at the end, which is then the current one. A null
    // entry leaves its cell untouched, unlike an empty string; a cell without an item gets a new
    // one, which the table then owns.
    QTest::keyClick(g, Qt::Key_Insert);
    const int r = g->rowCount() - 1;
    for (int c = 0; c < valores.size(); ++c)
        if (!valores[c].isNull())
            g->item(r, c) ? g->item(r, c)->setText(valores[c]) : g->setItem(r, c, new QTableWidgetItem(valores[c]));
}

// A cell that was never filled has no item, and counts as empty text here.
QStringList colunaGrade(const QTableWidget* g, int c) {
    QStringList r;
    for (int i = 0; i < g->rowCount(); ++i)
        r << (g->item(i, c) ? g->item(i, c)->text() : QString());
    return r;
}

// The CST and model grids: rows by code, a new row typed in is posted as the
// grid leaves it and seen at once elsewhere, a change too; a code too long is
// told naming its field and the typed row stays; F4 asks the supervisor,
// refused nothing changes, granted the row goes and is logged.
TEST_F(TelasFiscais, GradesDeCstEModelo) {
    semear();
    using Fabrica = std::function<std::unique_ptr<cadastros::GradeApoio>()>;
    // One script for both grids; what differs between them is in these fields. conferir and
    // esperado are used twice, to find the new row after posting and after a refused delete, and
    // conferir once more to see it gone.
    const struct Caso {
        Fabrica criar;
        const char* titulo;
        QStringList cabecalhos;
        QStringList codigos;
        // "outras" is typed in lower case and expected back as OUTRAS, so the grid changes it to
        // capitals before storing.
        QStringList nova;
        // One value is a single character over its limit: "0901" has 4 where the code takes 3, and
        // "123" has 3 where SINTEGRA takes 2. In the second row it is not the first column, so the
        // message has to name the right field.
        QStringList longa;
        const char* recusa;
        const char* conferir;  // the new row as stored
        const char* esperado;
        const char* operacao;
        const char* log;
    } casos[] = {
        {[] { return std::make_unique<fiscal::Tfrmcst>(); }, "CST | Código de Situação Tributária dos Produtos",
         {"CODIGO", "SITUACAO"}, {"000", "040", "060"}, {"090", "outras"}, {"0901", "X"},
         "Atenção: O campo \"Código\" aceita no máximo 3 caracteres.",
         "select SITUACAO from c000083 where CODIGO = '090'", "OUTRAS", "Excluir CST/4", "Excluiu CST - OUTRAS"},
        {[] { return std::make_unique<fiscal::Tfrmmodelo_fiscal>(); }, "MODELO DE DOCUMENTO FISCAL",
         {"CODIGO", "MODELO", "SIGLA", "SINTEGRA", "TIPO_REGISTRO", "SEQUENCIANF"}, {"000001", "000002"},
         {"000003", "CUPOM FISCAL", "CF", "2D", "R", "15"}, {"000004", "M", "S", "123", "", ""},
         "Atenção: O campo \"Sintegra\" aceita no máximo 2 caracteres.",
         "select MODELO || '/' || SINTEGRA || '/' || SEQUENCIANF from c000082 where CODIGO = '000003'",
         "CUPOM FISCAL/2D/15", "Excluir Modelo/4", "Excluiu Modelo Fiscal - CUPOM FISCAL"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.titulo);
        auto t = k.criar();
        EXPECT_EQ(t->windowTitle(), QString::fromUtf8(k.titulo));
        ativar(*t);
        QTableWidget* g = t->grade;
        QStringList cabecalhos;
        for (int c = 0; c < g->columnCount(); ++c)
            cabecalhos << g->horizontalHeaderItem(c)->text();
        EXPECT_EQ(cabecalhos, k.cabecalhos);
        EXPECT_EQ(colunaGrade(g, 0), k.codigos);
        ASSERT_NE(t->bsair, nullptr);
        EXPECT_EQ(t->bsair->text(), QStringLiteral("ESC | Sair"));

        digitarLinha(g, k.nova);
        g->setCurrentCell(0, 1);  // leaving the row posts it
        EXPECT_TRUE(mensagens().isEmpty());
        EXPECT_EQ(emOutraMesa(QString::fromUtf8(k.conferir)), QString::fromUtf8(k.esperado));

        digitarLinha(g, k.longa);
        // The position is taken while the typed row is still the last one, to check that the grid
        // comes back to it.
        const int longa = g->rowCount() - 1;
        g->setCurrentCell(0, 1);
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(k.recusa)});
        // The refused row stays current with its text, so the user can correct it instead of
        // typing it again.
        EXPECT_EQ(g->currentRow(), longa);
        EXPECT_EQ(g->item(longa, 0)->text(), k.longa[0]);
        // Two headers mean the CST grid, hence c000083; the model grid has six and uses c000082.
        EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from %1 where CODIGO = '%2'")
                                  .arg(k.cabecalhos.size() == 2 ? "c000083" : "c000082", k.longa[0])),
                  QStringLiteral("0"));
        // given up: a row never posted only leaves the grid
        t->excluir();
        // In the first case liberar is still false, so a row that was never posted goes without a
        // release. What remains is the seeded rows plus the new one, 3 + 1 for CST and 2 + 1 for
        // models.
        EXPECT_EQ(g->rowCount(), k.codigos.size() + 1);

        // The new row is looked up by code, so the test does not depend on where the grid puts it
        // after posting.
        const int nova = static_cast<int>(colunaGrade(g, 0).indexOf(k.nova[0]));
        ASSERT_GE(nova, 0);
        g->setCurrentCell(nova, 1);
        // Reset because the previous case ended with the release granted; the request list is
        // cleared for the same reason.
        liberar = false;
        pedidos.clear();
        QTest::keyClick(g, Qt::Key_F4);
        EXPECT_EQ(pedidos, QStringList{QString::fromUtf8(k.operacao)});
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});
        EXPECT_EQ(emOutraMesa(QString::fromUtf8(k.conferir)), QString::fromUtf8(k.esperado));
        liberar = true;
        QTest::keyClick(g, Qt::Key_F4);
        // The same query that gave the stored values now finds no row, which comes back as an
        // empty string.
        EXPECT_EQ(emOutraMesa(QString::fromUtf8(k.conferir)), QString());
        EXPECT_EQ(colunaGrade(g, 0), k.codigos);
        EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg = '%1' and UCNivel = 3")
                                  .arg(QString::fromUtf8(k.log))),
                  QStringLiteral("1"));
        t->bsair->click();
        EXPECT_FALSE(t->isVisible());
    }
}

// A change typed over a row another desk holds locked: the engine's refusal
// is shown and the typed value stays in the grid.
TEST_F(TelasFiscais, GradeComLinhaPresaEmOutraMesaGuardaODigitado) {
    semear();
    fiscal::Tfrmcst t;
    ativar(t);
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // Left uncommitted, so this connection holds the row until it rolls back at the end.
    outra.executar(QStringLiteral("update c000083 set SITUACAO = 'EM OUTRA MESA' where CODIGO = '040'"));
    const int r = static_cast<int>(colunaGrade(t.grade, 0).indexOf(QStringLiteral("040")));
    t.grade->setCurrentCell(r, 1);
    t.grade->item(r, 1)->setText(QStringLiteral("ISENTA DE VERDADE"));
    // Moving to another row posts the change, and that is when the database refuses it.
    t.grade->setCurrentCell(0, 1);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    // Only the title is compared, since the rest is the database engine's own text.
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro: "))) << m[0].toStdString();
    EXPECT_EQ(t.grade->currentRow(), r);
    EXPECT_EQ(t.grade->item(r, 1)->text(), QStringLiteral("ISENTA DE VERDADE"));
    // Undoes the update and releases the row; nothing of this desk's change is kept.
    outra.desfazer();
}

// A company in Tocantins: the rate grid paints and focuses the TOC column,
// a rate that is not a number is told naming its state; the picker shows the
// rate under "ICMS - TO" and closes on the chosen row.
TEST_F(TelasFiscais, AliquotasDeEmpresaNoTocantins) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // Changed before the screens are built, because they pick the company's column when they open.
    // The state is TO but its column is TOC, so the name cannot be taken straight from the state.
    m.Conexao.executar(QStringLiteral("update c999999 set UF = 'TO'"));
    m.Conexao.executar(QStringLiteral("insert into c000023 (CODIGO, TRIBUTADO, SP, TOC) values ('T01', 'T', 18, 20)"));
    m.Conexao.executar(QStringLiteral("insert into c000023 (CODIGO, TRIBUTADO, SP, TOC) values ('T02', 'T', 12, 7.5)"));
    m.Conexao.confirmar();
    {
        fiscal::TfrmAliquota t;
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Alíquotas"));
        EXPECT_EQ(t.bexcluir->text(), QStringLiteral("Excluir"));
        EXPECT_EQ(t.bsair->text(), QStringLiteral("Fechar"));
        ativar(t);
        QTableWidget* g = t.grade;
        ASSERT_EQ(g->horizontalHeaderItem(t.colunaEmpresa())->text(), QStringLiteral("TOC"));
        EXPECT_TRUE(g->hasFocus());
        EXPECT_EQ(g->currentColumn(), t.colunaEmpresa());
        // Shown with a comma and without needless decimals: 20 and 7.5 read as "20" and "7,5".
        EXPECT_EQ(colunaGrade(g, t.colunaEmpresa()), (QStringList{QStringLiteral("20"), QStringLiteral("7,5")}));
        // The painting hangs on a delegate set for this column. The column before it must have
        // none, which shows the highlight is not put on the whole grid.
        auto* d = qobject_cast<QStyledItemDelegate*>(g->itemDelegateForColumn(t.colunaEmpresa()));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(g->itemDelegateForColumn(t.colunaEmpresa() - 1), nullptr);

        g->setCurrentCell(1, t.colunaEmpresa());
        g->item(1, t.colunaEmpresa())->setText(QStringLiteral("sete"));
        g->setCurrentCell(0, 1);
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção: O campo \"TOC\" deve ser um número.")});
        // The move to row 0 was undone, so the wrong value can be corrected in place; the second
        // try with 17 is then posted.
        EXPECT_EQ(g->currentRow(), 1);
        g->item(1, t.colunaEmpresa())->setText(QStringLiteral("17"));
        g->setCurrentCell(0, 1);
        EXPECT_TRUE(mensagens().isEmpty());
        EXPECT_EQ(emOutraMesa(QStringLiteral("select TOC from c000023 where CODIGO = 'T02'")), QStringLiteral("17"));

        liberar = false;
        QTest::keyClick(g, Qt::Key_F4);
        EXPECT_EQ(pedidos, QStringList{QStringLiteral("Excluir aliquota/4")});
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});
        // The release was refused, so both rates are still there.
        EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000023")), QStringLiteral("2"));
    }
    // Opened after the grid's block has ended, so the 17 checked below was written by one screen
    // and read from the table by the other.
    fiscal::Tfrmloc_aliquota l;
    EXPECT_EQ(l.windowTitle(), QStringLiteral("Alíquotas"));
    ativar(l);
    // The heading uses the state's own letters, TO, while the value is still read under the column
    // name TOC.
    EXPECT_EQ(l.modelo->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ICMS - TO"));
    EXPECT_EQ(coluna(*l.modelo, "CODIGO"), (QStringList{QStringLiteral("T01"), QStringLiteral("T02")}));
    EXPECT_TRUE(l.grade->hasFocus());
    // The list opens on T01; one step down makes T02 the row that Enter chooses.
    QTest::keyClick(l.grade, Qt::Key_Down);
    QTest::keyClick(l.grade, Qt::Key_Return);
    EXPECT_FALSE(l.isVisible());
    ASSERT_TRUE(l.escolhido());
    EXPECT_EQ(l.escolhido()->value(QStringLiteral("CODIGO")).toString(), QStringLiteral("T02"));
    EXPECT_EQ(l.escolhido()->value(QStringLiteral("TOC")).toDouble(), 17);
}

// The NCM table by code; "LOCALIZAR:" jumps to the first code beginning with
// the text; Enter there moves to the grid; Esc closes on the row found.
TEST_F(TelasFiscais, TabelaNcm) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // Inserted out of order, and one has no CEST, so the list has both a sort and a null value to
    // deal with.
    for (const char* sql : {"insert into NCM (NCM, DESCRICAO, CEST) values ('22021000', 'AGUAS', '0300700')",
                            "insert into NCM (NCM, DESCRICAO, CEST) values ('09012100', 'CAFE TORRADO', null)",
                            "insert into NCM (NCM, DESCRICAO, CEST) values ('22030000', 'CERVEJAS', '0302100')"})
        m.Conexao.executar(QString::fromLatin1(sql));
    m.Conexao.confirmar();
    fiscal::TfrmNcm t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("PRODUTOS | NCM - Nomeclatura Comum ao Mercosul"));
    ativar(t);
    EXPECT_EQ(coluna(*t.modelo, "NCM"), (QStringList{"09012100", "22021000", "22030000"}));
    EXPECT_TRUE(t.epesquisa->hasFocus());
    // All four digits are needed: up to "220" the first match is 22021000 in row 1, and the 3
    // moves on to 22030000 in row 2, counted from zero.
    QTest::keyClicks(t.epesquisa, QStringLiteral("2203"));
    EXPECT_EQ(t.linhaAtual(), 2);
    // Enter in the search field does not close this screen, as it does in the lookups; it hands
    // the focus to the grid on the row found.
    QTest::keyClick(t.epesquisa, Qt::Key_Return);
    EXPECT_TRUE(t.isVisible());
    EXPECT_TRUE(t.grade->hasFocus());
    QTest::keyClick(t.grade, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    // Esc here counts as a choice: the current row is returned. The lookups differ, where Esc in
    // the list only goes back to the search field.
    ASSERT_TRUE(t.escolhido());
    EXPECT_EQ(t.escolhido()->value(QStringLiteral("CEST")).toString(), QStringLiteral("0302100"));
}

}  // namespace
