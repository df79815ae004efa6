/*
 * Drives the sale's finance-company window against a real test database, with message boxes
 * captured by a scripted dialog set. SetUp fills c000013 and installs a module with open
 * connections; each test then builds the window on b.econexao2 with a fixed "today" and calls its
 * handlers directly. A code goes in, the window looks it up and proposes a payment date, and
 * confirmar() copies the fields into the shared contexto only once the code and the date have
 * passed. The lookup test also runs the modal search window through a queued timer.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "financeiro/ui/xloc_financeira.h"
#include "support/dialogos_roteiro.h"
#include "vendas/banco_venda.h"
#include "vendas/ui/venda_financeira.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TelaVendaFinanceira : public ::testing::Test {
protected:
    teste::BancoVenda b;
    teste::RoteiroInstalado dialogos;
    vendas::ContextoVenda contexto;
    // Fixed so that the proposed dates can be written as constants; the window gets it as a
    // constructor argument.
    QDate hoje{2025, 3, 20};

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();  // the lookup searches on the module's connection
        m->Conexao.abrir(b.banco.parametros());
        m->econexao2.abrir(b.banco.parametros());
        // Both connections are opened before this line because the move leaves m empty.
        core::definirModulo(std::move(m));
        // The names share the letters CRED in different places, so the lookup test can tell a
        // search inside the name from one at its start.
        for (const char* s : {
                 "insert into c000013 (NUMERO, BANCO, FINANCEIRA, RESSARCIMENTO, PRAZO) values ('000001', "
                 "'CREDIFACIL', 1, 1, 5)",
                 "insert into c000013 (NUMERO, BANCO, FINANCEIRA, RESSARCIMENTO, PRAZO) values ('000002', "
                 "'BOA CREDITO', 1, 0, 30)",
                 "insert into c000013 (NUMERO, BANCO, FINANCEIRA) values ('000003', 'CREDIAMIGO', 1)",
                 // a bank, not a finance company
                 "insert into c000013 (NUMERO, BANCO, FINANCEIRA) values ('000004', 'CREDIBANCO', 0)",
             })
            b.executar(QString::fromLatin1(s));
    }
    // Returns each captured message as "title|text" and empties the record, so every check sees
    // just the messages raised since the previous call.
    QStringList mensagens() {
        QStringList m;
        for (const auto& c : dialogos->chamadas)
            m << c.titulo + QLatin1Char('|') + c.texto;
        dialogos->chamadas.clear();
        return m;
    }
};

TEST_F(TelaVendaFinanceira, EnterReadsTheCompanyAndProposesItsPaymentDate) {
    const struct {
        const char* codigo;
        const char* nome;
        QDate data;
    } casos[] = {
        {"000001", "CREDIFACIL", {2025, 3, 5}},    // a fixed day of the current month
        {"000002", "BOA CREDITO", {2025, 4, 19}},  // thirty days on
        {"000003", "CREDIAMIGO", {2025, 3, 20}},   // no terms: the date stays
    };
    // A new window per case starts again from hoje. With 20/03/2025, RESSARCIMENTO 1 and PRAZO 5
    // give 05/03, even though that day has passed; RESSARCIMENTO 0 and PRAZO 30 count 11 days to
    // the end of March and 19 into April.
    for (const auto& c : casos) {
        vendas::Tfrmvenda_financeira t(b.econexao2, contexto, hoje);
        t.ed_cod_financeira->setText(QString::fromLatin1(c.codigo));
        t.codigoDigitado();
        EXPECT_EQ(t.ed_financeira->text(), QString::fromLatin1(c.nome)) << c.codigo;
        EXPECT_EQ(core::lerCampoData(t.DateEdit1).data, c.data) << c.codigo;
    }
    EXPECT_TRUE(mensagens().isEmpty());

    vendas::Tfrmvenda_financeira t(b.econexao2, contexto, hoje);
    // The row exists but has FINANCEIRA 0, so it must get the same answer as a code that is not in
    // the table.
    t.ed_cod_financeira->setText(QStringLiteral("000004"));
    t.codigoDigitado();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro|Registro não encontrado!")});
    EXPECT_TRUE(t.ed_financeira->text().isEmpty());
}

// Confirm refuses what the posting could not store, and hands the values
// on only when all of them hold.
TEST_F(TelaVendaFinanceira, ConfirmChecksCodeAndDate) {
    // A marker value: if a refused confirmation wrote to the context, the check further down would
    // no longer find it.
    contexto.vfinanceira_codigo = QStringLiteral("anterior");
    vendas::Tfrmvenda_financeira t(b.econexao2, contexto, hoje);
    t.confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro|Favor informar a Financeira!")});

    // codigoDigitado() is not called here, so the refusal shows that confirmar() looks the code up
    // itself.
    t.ed_cod_financeira->setText(QStringLiteral("000009"));  // typed without Enter
    t.confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro|Registro não encontrado!")});

    t.ed_cod_financeira->setText(QStringLiteral("000001"));
    t.ed_proposta->setText(QStringLiteral("PR-77"));
    t.ed_bordero->setText(QStringLiteral("B-12"));
    // April has 30 days, so this text has the right shape but names no real date. The code is
    // valid by now, which leaves the date as the sole reason to refuse.
    t.DateEdit1->setText(QStringLiteral("31/04/2025"));
    t.confirmar();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro|Data inválida!")});
    EXPECT_EQ(contexto.vfinanceira_codigo, QStringLiteral("anterior"));
    EXPECT_NE(t.result(), QDialog::Accepted);

    // The typed date must survive the confirmation: the context gets 30/04/2025, not the
    // 05/03/2025 that company 000001 would propose.
    t.DateEdit1->setText(QStringLiteral("30/04/2025"));
    t.confirmar();
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(contexto.vfinanceira_codigo, QStringLiteral("000001"));
    EXPECT_EQ(contexto.vfinanceira_nome, QStringLiteral("CREDIFACIL"));
    EXPECT_EQ(contexto.vfinanceira_proposta, QStringLiteral("PR-77"));
    EXPECT_EQ(contexto.vfinanceira_bordero, QStringLiteral("B-12"));
    EXPECT_EQ(contexto.vfinanceira_data, QStringLiteral("30/04/2025"));
}

TEST_F(TelaVendaFinanceira, LookupPicksACompanyOrClearsTheCode) {
    vendas::Tfrmvenda_financeira t(b.econexao2, contexto, hoje);
    t.show();
    QApplication::processEvents();

    // Part of the name, finance companies only; the choice proposes the date.
    QTimer::singleShot(0, [] {
        // localizar() blocks in the modal window's own event loop, so this queued lambda is what
        // operates the window and ends it.
        auto* loc = qobject_cast<financeiro::Tfrmxloc_financeira*>(QApplication::activeModalWidget());
        ASSERT_TRUE(loc);
        EXPECT_EQ(loc->clocalizar->currentText(), QStringLiteral("NOME"));
        loc->creferencia->setCurrentText(QStringLiteral("PARTE"));
        loc->epesquisa->setText(QStringLiteral("CRED"));
        loc->Pesquisar();
        EXPECT_EQ(loc->modelo->rowCount(), 3);
        loc->creferencia->setCurrentText(QStringLiteral("INÍCIO"));
        loc->Pesquisar();
        // BOA CREDITO drops out because its name does not begin with CRED. Row 0 is then
        // CREDIAMIGO, ahead of CREDIFACIL by name although its code 000003 is the higher one.
        ASSERT_EQ(loc->modelo->rowCount(), 2);
        loc->grab().save(QStringLiteral("xloc_financeira.png"));
        loc->grade->setCurrentIndex(loc->modelo->index(0, 0));
        loc->Escolher();
    });
    t.localizar();
    EXPECT_EQ(t.ed_cod_financeira->text(), QStringLiteral("000003"));
    EXPECT_EQ(t.ed_financeira->text(), QStringLiteral("CREDIAMIGO"));
    // Puts a code and a name back in the window, so that the clearing checked after the second
    // lookup is a visible change.
    t.ed_cod_financeira->setText(QStringLiteral("000001"));
    t.codigoDigitado();
    t.grab().save(QStringLiteral("venda_financeira.png"));

    // Closed without a choice: code and name are cleared.
    QTimer::singleShot(0, [] {
        auto* loc = qobject_cast<financeiro::Tfrmxloc_financeira*>(QApplication::activeModalWidget());
        ASSERT_TRUE(loc);
        loc->reject();
    });
    t.localizar();
    EXPECT_TRUE(t.ed_cod_financeira->text().isEmpty());
    EXPECT_TRUE(t.ed_financeira->text().isEmpty());
    EXPECT_TRUE(mensagens().isEmpty());
}

}  // namespace
