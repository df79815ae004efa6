/*
 * Drives the invoice payment screen with real key events against a test database, then checks the
 * messages, the focus, the breakdown handed over and the row stored from it. The fixture opens the
 * connections, installs the module and a supervisor check that answers from a flag, and records
 * dialogs through a script. A test seeds rows, builds the invoice in memory, shows the screen and
 * types. Answers and callbacks have to be in place before the key that needs them, because the key
 * call returns after the dialogs are over. Process-wide hooks are reset when a test ends.
 */
#include "caixa/ui/cheque_avulso.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/pagamento_nota.h"
#include "fiscal/ui/duplicata_nota_impressao.h"
#include "fiscal/ui/notafiscal_pagamento.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using core::Moeda;
using fiscal::Tfrmnotafiscal_pagamento;

// These two codes are also written out as literals in the seeded SQL ('000077' and '000001'), so a
// change here has to be made there as well.
const QString kNota = QStringLiteral("000077");
const QString kCliente = QStringLiteral("000001");

// GoogleTest builds a new fixture object for each test, so the flag starts false and the request
// list empty. Within one test both live on, and the case loop has to reset them itself.
class PagamentoNotaTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Read at the moment the check is called, not when it is installed, so a test may change it
    // between two keys.
    bool liberar = false;
    // Requests in call order, written as operation/level, for example "Liberar venda/3".
    QStringList pedidos;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        // The connections are opened before the module is handed over, since the move leaves m
        // empty. From then on they are reached through core::frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // The lambda holds the fixture's address, so it must not outlive the fixture; TearDown
        // replaces it with an empty one.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
        // The baseline is the credit limit check on, with cheque entry, card lists and delivery
        // control off. Tests that need one of those turn it on before building their screen.
        executar("update c000001 set VENDA_LIMITE_CLIENTE = 1, VENDA_CADASTRO_CHEQUE = 0, VENDA_CADASTRO_CARTAO = 0, "
                 "CONTROLA_ENTREGA = 0");
        // The client starts with situation 1, limit 0 and no agreement code. The two OBS texts
        // come back inside the observation question checked further down.
        executar("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, OBS1, OBS2) values ('000001', 'JOAO CLIENTE', 1, "
                 "0, 'DEVE NA PRAÇA', 'LIGAR ANTES')");
    }
    // Runs before the members are destroyed, so the module and its connections go while the test
    // database object still exists.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }

    // Commits at once, so the change is visible beyond this connection and no transaction stays
    // open when the screen starts to read.
    void executar(const char* sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QString::fromUtf8(sql)).executar();
        c.confirmar();
    }
    // Emptying the record makes each call return just the dialogs shown since the previous one, in
    // order, as "title: text".
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    // A subtotal of 0 means "same as the total": nota(100) has products of 100 and no discount,
    // while nota(100, 110, 10) has products of 110 less 10.
    static fiscal::NotaSaida nota(double total, double subtotal = 0, double desconto = 0) {
        fiscal::NotaSaida n;
        n.codigo = kNota;
        n.numero = QStringLiteral("000123");
        n.data = QDate(2025, 1, 10);
        n.totalNota = Moeda::deDouble(total);
        n.valorProdutos = Moeda::deDouble(subtotal ? subtotal : total);
        n.desconto = Moeda::deDouble(desconto);
        return n;
    }
    // Focus checks and key events need an active window. A failed ASSERT here returns from this
    // helper alone, so the calling test still goes on.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Typed and left with Enter, as a user at the keyboard does.
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        // With everything selected the typed keys replace the current text instead of being
        // inserted into it.
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

// The table is rebuilt on each call because the pointers belong to one screen instance. A name
// that is not listed gives nullptr, which digitar would dereference, so cases have to use these
// exact names.
QLineEdit* campo(Tfrmnotafiscal_pagamento& t, const char* nome) {
    const std::pair<const char*, QLineEdit*> campos[] = {
        {"dinheiro", t.rdinheiro},   {"chequeav", t.rchequeav},   {"chequeap", t.rchequeap},
        {"cartaocred", t.rcartaocred}, {"cartaodeb", t.rcartaodeb}, {"crediario", t.rcrediario},
        {"convenio", t.rconvenio},   {"outros", t.routros},       {"boleto", t.rboleto},
    };
    for (const auto& [n, e] : campos)
        if (qstrcmp(n, nome) == 0)
            return e;
    return nullptr;
}

// The confirm (F5) over the cases of the breakdown: what ends finished, what
// stops with which message in which order, what the posting is handed, and
// the row the existing writer stores from it.
TEST_F(PagamentoNotaTela, ConfirmarPelasRegrasDoPagamento) {
    // Rows name just what differs from the defaults: nothing typed, situation 1, limit 0, no
    // dialog, finished. Designated initializers must follow the declaration order, so a new
    // field's position decides where rows may mention it.
    struct Caso {
        const char* nome;
        double total;
        std::vector<std::pair<const char*, const char*>> digitados = {};
        int situacao = 1;
        double limite = 0;
        // Answers consumed by the scripted dialogs in the order the questions come up.
        std::vector<bool> respostas = {};
        bool supervisor = false;
        QStringList esperadas = {};
        bool finalizado = true;
        bool semPagamento = false;
        // The cash and the sum expected both in the handed-over result and in the stored row. They
        // differ when change is given.
        double dinheiro = 0, soma = 0;
        bool entrada = false;
        bool pedeLiberacao = false;
    };
    const QString observacao = QStringLiteral("Crédito em Observação: Cliente está com cadastro em observação: \n"
                                              "DEVE NA PRAÇA\nLIGAR ANTES\n\n\n\nDeseja prosseguir com a venda?");
    const QString limite = QStringLiteral("Atenção: Este cliente possue um limite disponível de:\n ---> R$ 500  <--- \n"
                                          "É necessário autorização para prosseguir! \nDeseja continuar?");
    // Cash may exceed the total and a card may not: 120 in cash on 100 finishes with cash 100 and
    // sum 120, while 120 on the card is stopped. For credit, the client already owes 450, so 100
    // more makes 550 and passes a limit of 1000 but not one of 500. Limit 0 raises no limit
    // question, as the row with 40 on credit shows.
    const Caso casos[] = {
        {.nome = "nada digitado", .total = 100, .dinheiro = 100, .soma = 100},
        {.nome = "total zero", .total = 0,
         .esperadas = {QStringLiteral("Atenção: Sem pagamento informado, será salvo como SEM PAGAMENTO.")},
         .semPagamento = true},
        {.nome = "troco sai do dinheiro", .total = 100, .digitados = {{"dinheiro", "120"}}, .dinheiro = 100, .soma = 120},
        {.nome = "cartão acima sem dinheiro", .total = 100, .digitados = {{"cartaocred", "120"}},
         .esperadas = {QStringLiteral("Atenção: Os valores informados nas formas de pagamento não confere com o valor "
                                      "total desta venda! Favor verificar!")},
         .finalizado = false},
        {.nome = "somatório inferior", .total = 100, .digitados = {{"dinheiro", "50"}},
         .esperadas = {QStringLiteral("Erro: O Somatório dos valores pagos é inferior ao total da venda!")},
         .finalizado = false},
        {.nome = "crediário e convênio acima do total", .total = 100,
         .digitados = {{"crediario", "60"}, {"convenio", "50"}},
         .esperadas = {QStringLiteral("Atenção: Os lançamentos em crediário/convênio não pode ultrapassar o valor total "
                                      "da venda! Favor verificar!")},
         .finalizado = false},
        {.nome = "crediário com convênio", .total = 100, .digitados = {{"crediario", "40"}, {"convenio", "60"}},
         .esperadas = {QStringLiteral("Erro: Não é possível efetuar pagamento de convênio em conjunto com crediário! "
                                      "Favor verificar")},
         .finalizado = false},
        {.nome = "entrada em dinheiro", .total = 100, .digitados = {{"crediario", "40"}, {"dinheiro", "60"}},
         .dinheiro = 60, .soma = 100, .entrada = true},
        {.nome = "bloqueado", .total = 100, .digitados = {{"crediario", "100"}}, .situacao = 3,
         .esperadas = {QStringLiteral("Atenção: Cliente com crédito bloqueado! Não será possível prosseguir com o "
                                      "fechamento!")},
         .finalizado = false},
        {.nome = "observação, não", .total = 100, .digitados = {{"crediario", "100"}}, .situacao = 2,
         .respostas = {false}, .esperadas = {observacao}, .finalizado = false},
        {.nome = "observação, sim, dentro do limite", .total = 100, .digitados = {{"crediario", "100"}},
         .situacao = 2, .limite = 1000, .respostas = {true}, .esperadas = {observacao}, .soma = 100},
        {.nome = "limite, supervisor recusa", .total = 100, .digitados = {{"crediario", "100"}}, .limite = 500,
         .respostas = {true}, .esperadas = {limite, QStringLiteral("Aviso: Desculpe! Seu acesso não foi autorizado!")},
         .finalizado = false, .pedeLiberacao = true},
        {.nome = "limite, supervisor libera", .total = 100, .digitados = {{"crediario", "100"}}, .limite = 500,
         .respostas = {true}, .supervisor = true, .esperadas = {limite}, .soma = 100, .pedeLiberacao = true},
    };
    // 450 of the client's 500 already open
    executar("insert into c000049 (CODIGO, CODCLIENTE, VALOR_ORIGINAL, VALOR_ATUAL, SITUACAO) values ('000900/01', "
             "'000001', 450, 450, 1)");
    // The cases share one database and one dialog script, so each pass resets the stored
    // breakdown, the client and the answers. A row saved by an earlier case would otherwise be
    // loaded into the next screen.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        db::Conexao& c = core::frmmodulo().Conexao;
        // each case on an invoice with no breakdown stored yet
        db::Consulta(c, QStringLiteral("delete from c000061_1")).executar();
        db::Consulta(c, QStringLiteral("update c000007 set SITUACAO = :s, LIMITE = :l where CODIGO = '000001'"))
            .param(QStringLiteral("s"), k.situacao)
            .param(QStringLiteral("l"), k.limite)
            .executar();
        // Ends the transaction holding the delete and the update before the screen is built.
        c.confirmar();
        liberar = k.supervisor;
        pedidos.clear();
        dialogos->respostas.assign(k.respostas.begin(), k.respostas.end());
        Tfrmnotafiscal_pagamento t(nota(k.total), kCliente);
        ativar(t);
        for (const auto& [nome, texto] : k.digitados)
            digitar(campo(t, nome), QString::fromLatin1(texto));
        // Sent to whatever widget the last Enter left focused, so F5 is tried from different
        // fields, and from the initial one when nothing was typed.
        QTest::keyClick(t.focusWidget(), Qt::Key_F5);
        EXPECT_EQ(mensagens(), k.esperadas);
        EXPECT_EQ(t.bFinalizado, k.finalizado);
        // The screen closes when the confirm finishes and stays open for correction when it was
        // stopped.
        EXPECT_EQ(t.isVisible(), !k.finalizado);
        EXPECT_EQ(pedidos, k.pedeLiberacao ? QStringList{QStringLiteral("Liberar venda/3")} : QStringList{});
        if (!k.finalizado)
            continue;
        const fiscal::PagamentoGravado& r = t.confirmado();
        EXPECT_EQ(r.desfecho == fiscal::DesfechoPagamento::SemPagamento, k.semPagamento);
        if (k.semPagamento)
            continue;
        EXPECT_EQ(r.valores.dinheiro, Moeda::deDouble(k.dinheiro));
        EXPECT_EQ(r.somaGravada, Moeda::deDouble(k.soma));
        EXPECT_EQ(fiscal::temEntrada(r.valores), k.entrada);
        EXPECT_TRUE(t.cheques().isEmpty());
        // The test does the posting itself, from the values the screen handed over.
        core::postar(c, [&] { fiscal::gravarPagamento(c, kNota, r.valores, r.somaGravada); });
        db::Consulta q(c, QStringLiteral("select FORMA_DINHEIRO, TOTAL, TROCO from c000061_1 where CODNOTA = :n"));
        q.param(QStringLiteral("n"), kNota);
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.moeda(QStringLiteral("FORMA_DINHEIRO")), Moeda::deDouble(k.dinheiro));
        EXPECT_EQ(q.moeda(QStringLiteral("TOTAL")), Moeda::deDouble(k.soma));
        // No change is stored even for 120 paid on 100, because it was already taken out of the
        // cash: FORMA_DINHEIRO 100, TOTAL 120, TROCO 0.
        EXPECT_EQ(q.moeda(QStringLiteral("TROCO")), Moeda());
        // The cursor is closed and the transaction ended before the next pass deletes this row.
        q.fechar();
        c.confirmar();
    }
}

// A stored breakdown comes back; discount and addition move between percent
// and money without touching the total; Enter walks the fields as the screen
// says; the agreement is checked as it is left; Esc hands nothing over.
TEST_F(PagamentoNotaTela, CamposTeclasEConvenio) {
    // 30 + 20 + 50 gives the stored total of 100. The addition of 5 comes from this row, while the
    // discount of 10 comes from the invoice.
    executar("insert into c000061_1 (CODNOTA, FORMA_DINHEIRO, FORMA_CHEQUE, FORMA_BOLETO, TOTAL, TROCO, ACRESCIMO) "
             "values ('000077', 30, 20, 50, 100, 0, 5)");
    Tfrmnotafiscal_pagamento t(nota(100, 110, 10), kCliente);
    ativar(t);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("NFE | Pagamento"));
    EXPECT_EQ(QApplication::focusWidget(), t.rdesconto2);
    // Percentages are taken on the subtotal: 10 / 110 is 9,09% and 5 / 110 is 4,55%. The stored
    // cheque amount returns in rchequeap, and the difference is 0 because the parts add up to the
    // total.
    const std::pair<QLineEdit*, const char*> mostrados[] = {
        {t.rsubtotal, "110,00"}, {t.rtotal, "100,00"},    {t.rdesconto2, "10,00"}, {t.rdesconto1, "9,09%"},
        {t.racrescimo2, "5,00"}, {t.racrescimo1, "4,55%"}, {t.rdinheiro, "30,00"}, {t.rchequeap, "20,00"},
        {t.rboleto, "50,00"},    {t.rsoma, "100,00"},      {t.rdiferenca, "0,00"},
    };
    for (const auto& [e, texto] : mostrados)
        EXPECT_EQ(e->text(), QString::fromUtf8(texto)) << e->objectName().toStdString() << texto;
    EXPECT_FALSE(t.cb_credito->isVisible());

    // 10% of the subtotal 110 is 11,00. Enter goes on to the money box, and from there to the
    // first payment field.
    digitar(t.racrescimo1, QStringLiteral("10"));
    EXPECT_EQ(t.racrescimo2->text(), QStringLiteral("11,00"));
    EXPECT_EQ(QApplication::focusWidget(), t.racrescimo2);
    QTest::keyClick(t.racrescimo2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.rdinheiro);
    // The other direction: 22 / 110 is 20%, and the total stays at 100.
    digitar(t.rdesconto2, QStringLiteral("22"));
    EXPECT_EQ(t.rdesconto1->text(), QStringLiteral("20,00%"));
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("100,00"));

    const QWidget* ordem[] = {t.rdinheiro, t.rchequeav, t.rchequeap, t.rcartaocred, t.rcartaodeb,
                              t.rcrediario, t.rconvenio, t.rboleto, t.routros, t.bconfirmar};
    t.rdinheiro->setFocus();
    // Stops one short of the end, so the confirm button receives the focus but no Enter that would
    // press it.
    for (size_t i = 0; i + 1 < std::size(ordem); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), ordem[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(QApplication::focusWidget(), t.bconfirmar);

    // the agreement: the client has none, then one that does not exist, then one that does
    digitar(t.rconvenio, QStringLiteral("10"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção!: Este cliente não pertence a nenhum convênio!")});
    EXPECT_EQ(QApplication::focusWidget(), t.rconvenio);
    // The client row changes while the screen is open. The next message differs, so the agreement
    // is looked up again on leaving the field and not remembered from the opening.
    executar("update c000007 set CODCONVENIO = '000009' where CODIGO = '000001'");
    digitar(t.rconvenio, QStringLiteral("15"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Atenção!: Convênio não encontrado!")});
    EXPECT_EQ(QApplication::focusWidget(), t.rconvenio);
    executar("insert into c000071 (CODIGO, NOME, DESCONTO) values ('000009', 'SINDICATO', 0)");
    digitar(t.rconvenio, QStringLiteral("20"));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), t.rboleto);
    // The accepted 20 joins the loaded 100, so the sum is 120 and the difference 100 - 120 = -20.
    EXPECT_EQ(t.rsoma->text(), QStringLiteral("120,00"));
    EXPECT_EQ(t.rdiferenca->text(), QStringLiteral("-20,00"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_FALSE(t.bFinalizado);
}

// With the settings on: the card lists come filled, the cheque entry opens for
// the cheques and hands them over; F6 is "no payment" whatever was typed.
TEST_F(PagamentoNotaTela, CartoesChequesESemPagamento) {
    executar("update c000001 set VENDA_CADASTRO_CHEQUE = 1, VENDA_CADASTRO_CARTAO = 1");
    // Numbers are shown padded to three digits, and ELO (12) is listed ahead of VISA (7) although
    // it is inserted later. Both rows also appear in the debit list.
    executar("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO) values ('7', 'VISA', 1)");
    executar("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO) values ('12', 'ELO', 1)");
    {
        Tfrmnotafiscal_pagamento t(nota(100), kCliente);
        ativar(t);
        ASSERT_TRUE(t.cb_credito->isVisible());
        EXPECT_EQ(t.cb_credito->itemText(0), QStringLiteral("012 - ELO"));
        EXPECT_EQ(t.cb_debito->count(), 2);
        t.cb_credito->setFocus();
        QTest::keyClick(t.cb_credito, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t.spin_credito);

        digitar(t.rchequeav, QStringLiteral("100"));
        bool abriu = false;
        // The cheque window is modal and F5 does not return until it closes, so the closing is
        // scheduled first and runs inside that window's event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<caixa::Tfrmcheque_avulso*>(QApplication::activeModalWidget());
            abriu = d != nullptr;
            if (d)
                d->reject();
        });
        QTest::keyClick(t.focusWidget(), Qt::Key_F5);
        EXPECT_TRUE(abriu);
        // Rejecting the cheque entry does not undo the confirm: the payment still finishes with
        // the 100 typed.
        EXPECT_TRUE(t.bFinalizado);
        EXPECT_EQ(t.confirmado().valores.chequeVista, Moeda::deDouble(100));
        EXPECT_FALSE(fiscal::temEntrada(t.confirmado().valores));
    }
    Tfrmnotafiscal_pagamento t(nota(100), kCliente);
    ativar(t);
    digitar(t.rdinheiro, QStringLiteral("100"));
    // The cash typed is disregarded, and unlike F5 on a zero total no notice is shown.
    QTest::keyClick(t.focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(t.bFinalizado);
    EXPECT_EQ(t.confirmado().desfecho, fiscal::DesfechoPagamento::SemPagamento);
    EXPECT_TRUE(mensagens().isEmpty());
}

// The print goes to the preview the program installed, a sheet per duplicate
// (three to a page in the shipped template).
TEST_F(PagamentoNotaTela, DuplicatasNaVisualizacao) {
    fiscal::NotaSaida n = nota(300);
    for (int i = 1; i <= 4; ++i)
        n.duplicatas.push_back({QStringLiteral("0%1").arg(i), QDate(2025, 1 + i, 10), QStringLiteral("000123/%1").arg(i),
                                Moeda::deDouble(75)});
    std::vector<platform::Documento> mostrados;
    // The directory is process-wide, so the old value is kept and put back after printing.
    const QString antes = platform::sDiretorioAplicacao();
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    platform::definirSaida([&](const platform::Documento& d, const platform::OpcoesSaida&) { mostrados.push_back(d); });
    fiscal::imprimirDuplicatasNota(core::frmmodulo().Conexao, n, kCliente);
    // An invoice without duplicates sends nothing to the output, which is why one document is
    // expected from two calls.
    fiscal::imprimirDuplicatasNota(core::frmmodulo().Conexao, nota(300), kCliente);
    // Reset before the assertions, since a failed ASSERT would leave the test with the output
    // still pointing at the local vector.
    platform::definirSaida({});
    platform::definirDiretorioAplicacao(antes);
    ASSERT_EQ(mostrados.size(), 1u);
    // Four duplicates at three to a page need two pages.
    EXPECT_EQ(mostrados[0].paginas.size(), 2u);
    EXPECT_TRUE(mensagens().isEmpty());
}

// Delivery control on: the confirm shows the installed guide with the
// invoice's items before anything is written and hands its lines to the save.
TEST_F(PagamentoNotaTela, GuiaDeEntregaEntregaSuasLinhasAGravacao) {
    executar("update c000001 set CONTROLA_ENTREGA = 1");
    fiscal::NotaSaida n = nota(30);
    n.codcliente = kCliente;
    fiscal::ItemNota a, b;
    a.codProduto = QStringLiteral("000123");
    a.qtde = 3;
    a.item = 1;
    b.codProduto = QStringLiteral("000124");
    b.qtde = 0;  // nothing to deliver
    b.item = 2;
    n.itens = {a, b};
    QString vista;
    std::size_t linhas = 0;
    // Acts as the guide and delivers 2 of the 3 sold. It reads l[0], so it relies on at least one
    // line being passed.
    fiscal::definirControleEntrega([&](const fiscal::NotaSaida& x, const std::vector<fiscal::LinhaEntrega>& l) {
        vista = x.codigo;
        linhas = l.size();
        return std::vector<produtos::Entrega>{{l[0].codigo, l[0].qtdeVendida, 2, {}}};
    });
    Tfrmnotafiscal_pagamento t(n, kCliente);
    ativar(t);
    digitar(t.rdinheiro, QStringLiteral("30"));
    t.bconfirmarClick();
    // The callback refers to locals of this test, so it is removed before an assertion can return
    // early.
    fiscal::definirControleEntrega({});
    EXPECT_TRUE(t.bFinalizado);
    EXPECT_EQ(vista, kNota);
    // The item with quantity 0 is left out of the lines given to the guide.
    EXPECT_EQ(linhas, 1u);
    ASSERT_EQ(t.entregas().size(), 1u);
    EXPECT_EQ(t.entregas()[0].qtdeEntregue, 2);
    EXPECT_TRUE(mensagens().isEmpty());
}

}  // namespace
