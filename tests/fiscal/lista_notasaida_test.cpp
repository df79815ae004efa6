/*
 * Drives the invoice listing from its query up to its screen, against a test database filled with
 * the same five invoices before each test. The fixture opens a module's connections on that
 * database and installs the module globally; the tests hand those connections to the fiscal
 * functions. Starting from one base request, they check the data sets, the header lines, the text
 * of the rendered PDF and the form's keyboard order and buttons. SetUp commits the rows before a
 * test queries them, and TearDown removes the module while the database object still exists.
 */
#include "fiscal/lista_notasaida.h"
#include "fiscal/ui/lista_notasaida.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/texto_pdf.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using fiscal::PedidoNotaSaida;

void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Invoices around a period of November and December 2026: one stamped late on
// its last day, one cancelled, one entry, and one just outside each end.
class ListaNotaSaida : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Scratch folder for reading PDF text; it also stands in as an application directory without
    // templates.
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        // The report templates are looked up from this directory. Setting it for each test also
        // undoes the change made by the missing-template case.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        auto m = std::make_unique<core::Tfrmmodulo>();
        // All three connections point to the same database, so main and local tables are found in
        // one place.
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // The pointer was moved into the global module, so the connection has to be fetched back
        // from there.
        db::Conexao& c = core::frmmodulo().Conexao;
        executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA MARIA')"));
        executar(c, QStringLiteral("insert into c000010 (CODIGO, NOME) values ('000001', 'TRANSPORTES SUL')"));
        executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000123', 'ARROZ TIPO 1', 'UN')"));
        // Dates, numbers and CFOPs are arranged so that each sort order differs: A C B by date, B
        // C A by number, B A C by CFOP. D and E miss the period by a midnight and by one second.
        const struct {
            const char *codigo, *numero, *data, *movimento, *cfop;
            int situacao;
        } notas[] = {
            {"A", "000005", "2026-11-01 00:00:00", "S", "5102", 1},
            {"B", "000001", "2026-12-31 18:30:00", "E", "1202", 1},
            {"C", "000004", "2026-12-15 09:00:00", "S", "6102", 2},
            {"D", "000002", "2027-01-01 00:00:00", "S", "5102", 1},
            {"E", "000003", "2026-10-31 23:59:59", "S", "5102", 1},
        };
        for (const auto& n : notas) {
            // The five strings fill %1 to %5 in one call, with %3 serving both dates; the integer
            // then takes the remaining %6. Each total is 100, so the three invoices inside the
            // period add up to 300.
            executar(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, DATA_SAIDA, CODCLIENTE, "
                                       "CODTRANSPORTADOR, MOVIMENTO, CFOP, SITUACAO, TOTAL_NOTA, MODELO_NF) values "
                                       "('%1', '%2', timestamp '%3', timestamp '%3', '000001', '000001', '%4', '%5', "
                                       "%6, 100, '55')")
                            .arg(QLatin1String(n.codigo), QLatin1String(n.numero), QLatin1String(n.data),
                                 QLatin1String(n.movimento), QLatin1String(n.cfop))
                            .arg(n.situacao));
            // The item's key is the invoice's key plus an I, such as AI. Its product name differs
            // on purpose from the registered one, to show which of the two a report prints.
            executar(c, QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, PRODUTO, QTDE, "
                                       "UNITARIO, TOTAL, CFOP) values ('%1I', '%1', 1, '000123', 'OUTRO NOME', 2, 50, "
                                       "100, '%2')")
                            .arg(QLatin1String(n.codigo), QLatin1String(n.cfop)));
        }
        // Until this commit the rows would be visible only to the connection that inserted them,
        // not to ConexaoLocal.
        c.confirmar();
    }
    void TearDown() override { core::definirModulo(nullptr); }

    // Sets only the period; the other fields keep their defaults, which list every situation and
    // movement by issue date.
    static PedidoNotaSaida pedido() {
        PedidoNotaSaida p;
        p.inicio = QDate(2026, 11, 1);
        p.fim = QDate(2026, 12, 31);
        return p;
    }
    // Joins one column's values in row order, so a single comparison checks both selection and
    // sorting. A data set that is absent gives an empty string, as does one with no rows.
    static QString coluna(const platform::Dados& d, const char* dataset, const char* campo) {
        const platform::Dataset* ds = d.achar(QString::fromLatin1(dataset));
        QStringList r;
        for (int i = 0; ds && i < int(ds->linhas.size()); ++i)
            r << ds->valor(i, QString::fromLatin1(campo)).toString();
        return r.join(QLatin1Char(' '));
    }
    platform::Dados dados(const PedidoNotaSaida& p) {
        core::Tfrmmodulo& m = core::frmmodulo();
        return fiscal::dadosNotaSaida(m.Conexao, m.ConexaoLocal, p);
    }
};

// Each choice's filter over the half-open period: the last day's evening is
// in, the next day's midnight out; the typed CFOP matches exactly and reaches
// the statement only as a parameter.
TEST_F(ListaNotaSaida, FiltrosEOrdemDasNotas) {
    // Each case changes one aspect of the base request. CFOP 510 must find nothing, although A's
    // 5102 begins with it, and a reversed period gives an empty list instead of an error.
    const struct {
        const char* caso;
        std::function<void(PedidoNotaSaida&)> ajuste;
        const char* notas;
    } casos[] = {
        {"all, by issue date", [](PedidoNotaSaida&) {}, "A C B"},
        {"active", [](PedidoNotaSaida& p) { p.situacao = 1; }, "A B"},
        {"cancelled", [](PedidoNotaSaida& p) { p.situacao = 2; }, "C"},
        {"exits", [](PedidoNotaSaida& p) { p.movimento = 1; }, "A C"},
        {"entries", [](PedidoNotaSaida& p) { p.movimento = 2; }, "B"},
        {"CFOP 5102", [](PedidoNotaSaida& p) { p.cfop = QStringLiteral("5102"); }, "A"},
        {"CFOP 510", [](PedidoNotaSaida& p) { p.cfop = QStringLiteral("510"); }, ""},
        {"CFOP with a quote", [](PedidoNotaSaida& p) { p.cfop = QStringLiteral("51'or"); }, ""},
        {"by number", [](PedidoNotaSaida& p) { p.ordem = 2; }, "B C A"},
        {"by CFOP", [](PedidoNotaSaida& p) { p.ordem = 3; }, "B A C"},
        {"reversed period", [](PedidoNotaSaida& p) { std::swap(p.inicio, p.fim); }, ""},
    };
    for (const auto& c : casos) {
        // A fresh request per case keeps one adjustment from leaking into the next.
        PedidoNotaSaida p = pedido();
        c.ajuste(p);
        const platform::Dados d = dados(p);
        EXPECT_EQ(coluna(d, "fsnota", "CODIGO"), QString::fromLatin1(c.notas)) << c.caso;
        // The plain invoice report must not carry the items data set at all, not even an empty
        // one.
        EXPECT_EQ(d.achar(QStringLiteral("fsnota_item")), nullptr) << c.caso;
    }
    const platform::Dados d = dados(pedido());
    // All three invoices share client and carrier 000001, so each looked-up name appears three
    // times.
    EXPECT_EQ(coluna(d, "fsnota", "NOME"), QStringLiteral("ANA MARIA ANA MARIA ANA MARIA"));
    EXPECT_EQ(coluna(d, "fsnota", "TRANSPORTADOR"), QStringLiteral("TRANSPORTES SUL TRANSPORTES SUL TRANSPORTES SUL"));
    EXPECT_EQ(fiscal::periodoInicialNotaSaida(QDate(2026, 12, 15)),
              std::make_pair(QDate(2026, 11, 1), QDate(2026, 12, 31)));
    // Unlike the CFOP, the situation is written into the condition's text as a number, so it can
    // be checked there.
    PedidoNotaSaida p = pedido();
    p.situacao = 2;
    EXPECT_TRUE(fiscal::condicaoNotaSaida(p).contains(QStringLiteral(" and n.situacao = 2")));
    p.situacao = 1;
    EXPECT_TRUE(fiscal::condicaoNotaSaida(p).contains(QStringLiteral(" and n.situacao = 1")));
}

// The items report filters as the invoice report and links each item to its
// invoice, with the product's registered name; the header lines.
TEST_F(ListaNotaSaida, ItensComOsMesmosFiltrosELinhas) {
    // A and B are active, A and C are exits; only A passes both filters.
    PedidoNotaSaida p = pedido();
    p.relatorio = 1;
    p.situacao = 1;
    p.movimento = 1;
    const platform::Dados d = dados(p);
    EXPECT_EQ(coluna(d, "fsnota", "CODIGO"), QStringLiteral("A"));
    EXPECT_EQ(coluna(d, "fsnota_item", "CODNOTA"), QStringLiteral("A"));
    EXPECT_EQ(coluna(d, "fsnota_item", "PRODUTO"), QStringLiteral("ARROZ TIPO 1"));
    // Set after the data was read, so it affects only the header lines built below, not d.
    p.cfop = QStringLiteral("5102");
    EXPECT_EQ(coluna(d, "fxrelatorio", "LINHA1"), QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE SAIDA"));
    // The array counts from zero while the data set's fields count from one: LINHA[0] is the title
    // seen above as LINHA1.
    const core::LinhaRelatorio l = fiscal::linhaRelatorioNotaSaida({}, p);
    EXPECT_EQ(l.LINHA[2], QStringLiteral("MOVIMENTO: SAIDAS"));
    EXPECT_EQ(l.LINHA[4], QStringLiteral("SITUACAO: ATIVAS"));
    EXPECT_EQ(l.LINHA[5], QStringLiteral("CFOP: 5102"));
    EXPECT_EQ(l.LINHA[6], QStringLiteral("PERIODO: 01/11/2026 A 31/12/2026"));
    p.relatorio = 0;
    EXPECT_EQ(fiscal::linhaRelatorioNotaSaida({}, p).LINHA[0], QStringLiteral("RELAÇÃO DE NOTA FISCAL DE SAÍDA"));
}

// Both templates rendered: the heading, the invoices and, in the items
// report, the items under them; a missing template names its file.
TEST_F(ListaNotaSaida, ModelosMostramNotasEItens) {
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString notas = teste::textoPdf(fiscal::gerarRelatorioNotaSaida(m.Conexao, m.ConexaoLocal, pedido()), pasta);
    for (const char* t : {"RELAÇÃO DE NOTA FISCAL DE SAÍDA", "000005", "000001", "000004", "ANA MARIA",
                          "PERIODO: 01/11/2026 A 31/12/2026", "300,00"})
        EXPECT_TRUE(notas.contains(QString::fromUtf8(t))) << t << "\n" << notas.toStdString();
    // Number 000002 belongs to D, dated the midnight just after the period.
    EXPECT_FALSE(notas.contains(QStringLiteral("000002")));
    PedidoNotaSaida p = pedido();
    p.relatorio = 1;
    const QString itens = teste::textoPdf(fiscal::gerarRelatorioNotaSaida(m.Conexao, m.ConexaoLocal, p), pasta);
    for (const char* t : {"RELAÇÃO DE ITENS DA NOTA FISCAL DE SAIDA", "NF 000005", "ARROZ TIPO 1", "2,000"})
        EXPECT_TRUE(itens.contains(QString::fromUtf8(t))) << t << "\n" << itens.toStdString();
    // This folder holds no templates, so the same request that rendered above must now throw.
    platform::definirDiretorioAplicacao(pasta.path());
    EXPECT_THROW(fiscal::gerarRelatorioNotaSaida(m.Conexao, m.ConexaoLocal, p), platform::ErroRelatorio);
}

// The screen: its lists and start values, Enter through the fields,
// "Visualizar" with the typed filter, "Editar" refused without the release.
TEST_F(ListaNotaSaida, TelaVisualizaEEditar) {
    fiscal::Tfrmlista_notasaida t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("EMISSÃO DE NOTAS FISCAIS | Relatórios"));
    EXPECT_EQ(t.combo_relatorio->currentText(), QStringLiteral("NOTA FISCAL DE SAÍDA"));
    EXPECT_EQ(t.combo_ordem->currentText(), QStringLiteral("DATA EMISSÃO"));
    EXPECT_EQ(t.combo_situacao->currentText(), QStringLiteral("TODAS"));
    EXPECT_EQ(t.combo_movimento->currentText(), QStringLiteral("TODAS"));
    const auto periodo = fiscal::periodoInicialNotaSaida(QDate::currentDate());
    EXPECT_EQ(t.DateEdit1->date(), periodo.first);
    EXPECT_EQ(t.DateEdit2->date(), periodo.second);
    t.show();
    QApplication::setActiveWindow(&t);
    // Focus exists only in an active window; without it the key presses below would have no widget
    // to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.combo_relatorio->setFocus();
    for (QWidget* proximo : std::initializer_list<QWidget*>{t.combo_ordem, t.DateEdit1, t.DateEdit2, t.combo_situacao,
                                                            t.combo_movimento, t.ecfop, t.bimprimir}) {
        // The key goes to whichever widget has the focus, so each step starts where the previous
        // one ended. The walk stops on bimprimir without pressing it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), proximo) << proximo->objectName().toStdString();
    }
    std::vector<platform::Documento> mostrados;
    // Captures the document in place of showing it, so its text can be read.
    t.mostrar = [&](const platform::Documento& d) { mostrados.push_back(d); };
    // The form's start dates follow today's date, so the seeded period has to be entered
    // explicitly.
    t.DateEdit1->setDate(QDate(2026, 11, 1));
    t.DateEdit2->setDate(QDate(2026, 12, 31));
    // Only C, number 000004, has this CFOP; A, number 000005, must disappear.
    t.ecfop->setText(QStringLiteral("6102"));
    t.bimprimir->click();
    ASSERT_EQ(mostrados.size(), 1u);
    const QString texto = teste::textoPdf(mostrados[0], pasta);
    EXPECT_TRUE(texto.contains(QStringLiteral("000004")));
    EXPECT_FALSE(texto.contains(QStringLiteral("000005")));
    // The authentication hook is global. It is cleared right after the click, before the ASSERT
    // below could leave the test early and keep the refusal in force for others.
    core::definirAutentica([](const QString&, int) { return false; });
    t.BitBtn1->click();
    core::definirAutentica({});
    // Counts the dialogs of the whole test, so the preview above must have raised none.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo + QStringLiteral(": ") + dialogos->chamadas[0].texto,
              QStringLiteral("Erro!: Acesso não permitido!"));
}

}  // namespace
