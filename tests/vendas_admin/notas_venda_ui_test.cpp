#include "vendas_admin/ui/notas_venda.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "db/modelo_tabela.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas_semeadas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

using namespace teste::vendas;

class GerenteVendas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    bool liberar = true;
    QStringList impressas, notasGeradas;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        db::Conexao& c = core::frmmodulo().econexao2;
        semearCadastros(c);
        // listed: 000010 of the day; counted only: 000012, whose salesman is gone; cancelled: 000013; another day: 000014
        semearVenda(c, QStringLiteral("000010"), QStringLiteral("2026-03-10 09:30"));
        semearVenda(c, QStringLiteral("000012"), QStringLiteral("2026-03-10 23:58"));
        semearVenda(c, QStringLiteral("000013"), QStringLiteral("2026-03-10 11:00"));
        semearVenda(c, QStringLiteral("000014"), QStringLiteral("2026-03-09 11:00"), QStringLiteral("900777"));
        sql("update c000048 set CODVENDEDOR = '000099', TOTAL = 100 where CODIGO = '000012'");
        sql("update c000048 set SITUACAO = 2 where CODIGO = '000013'");
        sql("update c000048 set RETIRADO = 'PEDRO' where CODIGO = '000010'");
    }
    void TearDown() override { core::definirModulo(nullptr); }

    void sql(const char* t) { executar(core::frmmodulo().econexao2, QString::fromUtf8(t)); }
    QString linhas(const char* consulta) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, QString::fromUtf8(consulta));
    }
    vendas_admin::AmbienteCancelamento ambiente() {
        return vendas_admin::ambienteDoPrograma(nullptr, 7, QStringLiteral("000003"),
                                                [this](const QString&, int) { return liberar; });
    }
    std::unique_ptr<vendas_admin::Tfrmnotas_venda> tela() {
        auto t = std::make_unique<vendas_admin::Tfrmnotas_venda>(ambiente());
        t->imprimirVenda = [this](const QString& c) { impressas << c; };
        t->gerarNota = [this](const QString& c) { notasGeradas << c; };
        t->escolherCliente = [](QWidget*) { return std::optional<QString>(); };
        return t;
    }
    static QStringList codigos(const vendas_admin::Tfrmnotas_venda& t) {
        QStringList r;
        for (int i = 0; i < t.modelo->rowCount(); ++i)
            r << t.modelo->valor(i, QStringLiteral("CODIGO")).toString();
        return r;
    }
    static QString totais(const vendas_admin::Tfrmnotas_venda& t) {
        return t.lquantidade->text() + QLatin1Char('|') + t.ltotal->text();
    }
    QString ultimo() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
};

// Opens on the general desk's day, "ATIVAS": the totals count every matching sale row, the list only those whose
// client and salesman exist.
TEST_F(GerenteVendas, FiltraContaETotalizaPeloEstadoDoFiltro) {
    auto t = tela();
    EXPECT_EQ(t->edata1->text(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(t->edata2->text(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(t->cbsituacao->currentText(), QStringLiteral("ATIVAS"));
    EXPECT_EQ(totais(*t), QStringLiteral("2|284,75"));
    EXPECT_EQ(codigos(*t), QStringList{QStringLiteral("000010")});
    QStringList titulos;
    for (int i = 0; i < t->modelo->columnCount(); ++i)
        titulos << t->modelo->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titulos.join(QLatin1Char(',')), QStringLiteral("SIT,NFE,CP/SAT,NFSAIDA,CODIGO,DATA,CLIENTE,TOTAL,VENDEDOR,CAIXA"));
    EXPECT_EQ(t->modelo->data(t->modelo->index(0, 7), Qt::DisplayRole).toString(), QStringLiteral("184,75"));
    EXPECT_EQ(t->lretirado->text(), QStringLiteral("PEDRO"));

    struct Caso {
        const char* nome;
        const char* numero;
        const char* cliente;
        const char* situacao;
        const char* numeroMostrado;
        const char* totais;
        QStringList lista;
    } const casos[] = {
        {"todas", "000000", "", "TODAS", "000000", "3|469,50", {"000010", "000013"}},
        {"canceladas", "000000", "", "CANCELADAS", "000000", "1|184,75", {"000013"}},
        {"numero de tres digitos", "10", "", "TODAS", "000010", "1|184,75", {"000010"}},
        {"cliente pelo codigo do campo", "000000", "000001 JOSE", "ATIVAS", "000000", "2|284,75", {"000010"}},
        {"outro cliente", "000000", "000002 ANA", "TODAS", "000000", "0|0,00", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t->enumero->setText(QString::fromLatin1(c.numero));
        emit t->enumero->editingFinished();
        EXPECT_EQ(t->enumero->text(), QLatin1String(c.numeroMostrado));
        t->ecliente->setText(QString::fromLatin1(c.cliente));
        t->cbsituacao->setCurrentText(QString::fromLatin1(c.situacao));
        t->BFILTRO->click();
        EXPECT_EQ(totais(*t), QLatin1String(c.totais));
        EXPECT_EQ(codigos(*t), c.lista);
    }

    // an invalid date: told, the filter does not run
    roteiro->chamadas.clear();
    t->edata2->setText(QStringLiteral("31/02/2026"));
    t->BFILTRO->click();
    EXPECT_EQ(ultimo(), QStringLiteral("'31/02/2026' não é uma data válida."));
    EXPECT_EQ(totais(*t), QStringLiteral("0|0,00"));

    // the client field: a typed code is looked up; an unknown one is told and the lookup opens
    t->ecliente->setText(QStringLiteral("1"));
    emit t->ecliente->returnPressed();
    EXPECT_EQ(t->ecliente->text(), QStringLiteral("000001 ") + kCliente);
    QStringList lookups;
    t->escolherCliente = [&](QWidget*) {
        lookups << QStringLiteral("aberta");
        return std::optional<QString>(QStringLiteral("000001 ") + kCliente);
    };
    t->ecliente->setText(QStringLiteral("777"));
    emit t->ecliente->returnPressed();
    EXPECT_EQ(ultimo(), QStringLiteral("Cliente não encontrado!"));
    EXPECT_EQ(lookups.size(), 1);
    EXPECT_EQ(t->ecliente->text(), QStringLiteral("000001 ") + kCliente);

    // "Todos" reads the list again with the last filter's state
    t->enumero->setText(QStringLiteral("000000"));
    t->ecliente->clear();
    t->todos();
    EXPECT_TRUE(codigos(*t).isEmpty());
}

// F4 on the current sale: the question, the release, the reversals, the totals lowered; the list keeps its row,
// shown cancelled, until the next filter. The data module's flag is cleared however the cancellation ends.
TEST_F(GerenteVendas, CancelaAVendaAtualEBaixaOsTotais) {
    auto t = tela();
    const QString pergunta = QStringLiteral("Confirma o cancelamento da venda 000010?");
    const QModelIndex sit = t->modelo->index(0, 0);
    // "Não", the default: nothing asked further, nothing changed
    roteiro->chamadas.clear();
    roteiro->respostas = {false};
    t->bcancelar->click();
    EXPECT_EQ(ultimo(), pergunta);
    EXPECT_FALSE(roteiro->chamadas.back().padraoSim);
    EXPECT_EQ(roteiro->chamadas.size(), 1u);

    core::frmmodulo().cancelou_venda_nf = true;
    liberar = false;
    roteiro->respostas = {true};
    t->bcancelar->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_FALSE(core::frmmodulo().cancelou_venda_nf);
    EXPECT_EQ(linhas("select SITUACAO from c000048 where CODIGO = '000010'"), QStringLiteral("1"));
    EXPECT_EQ(t->modelo->data(sit, Qt::ToolTipRole).toString(), QStringLiteral("Ativa"));

    liberar = true;
    core::frmmodulo().cancelou_venda_nf = true;
    roteiro->respostas = {true};
    t->bcancelar->click();
    EXPECT_FALSE(core::frmmodulo().cancelou_venda_nf);
    EXPECT_EQ(linhas("select SITUACAO from c000048 where CODIGO = '000010'"), QStringLiteral("2"));
    EXPECT_EQ(linhas("select count(*) from c000044"), QStringLiteral("8"));
    EXPECT_EQ(totais(*t), QStringLiteral("1|100,00"));
    EXPECT_EQ(codigos(*t), QStringList{QStringLiteral("000010")});
    EXPECT_EQ(t->modelo->data(sit, Qt::ToolTipRole).toString(), QStringLiteral("Cancelada"));
    EXPECT_EQ(t->vendaCarregada(), QStringLiteral("000010"));

    // started by the invoice screen: no release asked, the flag cleared
    liberar = false;
    core::frmmodulo().cancelou_venda_nf = true;
    EXPECT_TRUE(vendas_admin::cancelarVendaDoPrograma(ambiente(), QStringLiteral("000012"), true));
    EXPECT_FALSE(core::frmmodulo().cancelou_venda_nf);
    t->BFILTRO->click();
    EXPECT_EQ(totais(*t), QStringLiteral("0|0,00"));
}

// The list takes the arrows: it has the focus once filled, and Down moves
// its current row as the user presses it.
TEST_F(GerenteVendas, GradeRecebeAsSetas) {
    sql("update c000048 set DATA = '2026-03-10 12:00' where CODIGO = '000014'");
    auto t = tela();
    t->show();
    QApplication::setActiveWindow(t.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
    ASSERT_EQ(codigos(*t).size(), 2);
    ASSERT_EQ(QApplication::focusWidget(), t->grade);
    EXPECT_EQ(t->grade->currentIndex().row(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(t->grade->currentIndex().row(), 1);
}

// Printing goes to the print choice with the sale's client checked; "NFe | Gerar" hands the sale over and filters
// again; "Especial" loads the sale "Re-imprimir" prints.
TEST_F(GerenteVendas, ImprimeGeraNotaEEspecial) {
    auto t = tela();
    t->bimprimir->click();
    EXPECT_EQ(impressas, QStringList{QStringLiteral("000010")});

    sql("delete from c000007");
    t->bimprimir->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Houve erro na procura do cliente! Impossível prosseguir!"));
    EXPECT_EQ(impressas.size(), 1);
    sql("update c000048 set CODCLIENTE = 'S/CLIE' where CODIGO in ('000010', '000014')");
    t->breimprimir->click();
    EXPECT_EQ(impressas.size(), 2);

    t->bnfe->click();
    EXPECT_EQ(notasGeradas, QStringList{QStringLiteral("000010")});
    EXPECT_TRUE(codigos(*t).isEmpty());  // filtered again: its client is gone

    // nothing of the period begins with 9: the number field's fiscal number over all dates
    t->enumero->setText(QStringLiteral("900777"));
    t->cbsituacao->setCurrentText(QStringLiteral("TODAS"));
    t->especial();
    EXPECT_EQ(t->vendaCarregada(), QStringLiteral("000014"));
    EXPECT_EQ(totais(*t), QStringLiteral("0|0,00"));
    t->breimprimir->click();
    EXPECT_EQ(impressas.constLast(), QStringLiteral("000014"));

    // one of the period: its totals and the sale
    sql("update c000048 set NUMERO_CUPOM_FISCAL = '9123' where CODIGO = '000013'");
    t->enumero->setText(QStringLiteral("000000"));
    t->especial();
    EXPECT_EQ(t->vendaCarregada(), QStringLiteral("000013"));
    EXPECT_EQ(totais(*t), QStringLiteral("1|184,75"));

    // "F7 | Relatórios" opens the sales reports, with no message
    int relatorios = 0;
    t->abrirRelatorios = [&relatorios] { ++relatorios; };
    const size_t mensagens = roteiro->chamadas.size();
    t->brelatorios->click();
    EXPECT_EQ(relatorios, 1);
    EXPECT_EQ(roteiro->chamadas.size(), mensagens);
}

}  // namespace
