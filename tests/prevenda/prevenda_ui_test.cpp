// The cash desk's pre-sale screens driven as a cashier would: the list, its
// refresh, and checkouts in cash and on store credit through the closing and
// its instalment plan.
#include "core/acesso.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "financeiro/ui/venda_troco.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "prevenda/ui/duplicata_impressao.h"
#include "prevenda/ui/prevenda.h"
#include "prevenda/ui/prevenda_contasreceber.h"
#include "prevenda/ui/prevenda_fechamento.h"
#include "prevenda/ui/prevenda_impressao.h"
#include "prevenda/ui/prevenda_impressao_loja.h"
#include "support/dialogos_roteiro.h"
#include "support/pdv_prevenda.h"
#include "vendas/banco_venda.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Hands each modal window that comes up, once, to `passo`; the step runs from
// a timer of its own, so the windows it opens run their own loops under it.
class Conducao {
public:
    explicit Conducao(std::function<void(QWidget*)> passo) : passo_(std::move(passo)) {
        QObject::connect(&relogio_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || vistos_.contains(w))
                return;
            vistos_ << QPointer<QWidget>(w);
            QTimer::singleShot(0, w, [this, w] { passo_(w); });
        });
        relogio_.start(5);
    }

private:
    struct Visto {
        QList<QPointer<QWidget>> lista;
        bool contains(QWidget* w) const {
            for (const QPointer<QWidget>& p : lista)
                if (p == w)
                    return true;
            return false;
        }
        Visto& operator<<(const QPointer<QWidget>& p) {
            lista << p;
            return *this;
        }
    } vistos_;
    QTimer relogio_;
    std::function<void(QWidget*)> passo_;
};

class TelaPrevenda : public ::testing::Test {
protected:
    teste::BancoVenda b;
    db::Conexao pdv{db::Modo::Explicito};
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    QString impressora;
    int proximoItem = 1;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        pdv.abrir(b.banco.parametros());
        for (const char* s : {
                 "update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011', VENDA_LIMITE_CLIENTE = 1, "
                 "ESTOQUE_NEGATIVO = 1, IMPRIME_DUPLICATA = 1, TIPO_DUPLICATA = 'MATRICIAL'",
                 "update c000045 set DATA = '2025-01-05', SITUACAO = 1 where CODIGO = '000099'",
                 "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000001', 'CARTEIRA', 4)",
                 "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000002', 'CHEQUE PRE-DATADO', 1)",
                 "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000003', 'BOLETO BANCARIO', 10)",
             })
            b.executar(QString::fromLatin1(s));
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(b.banco.parametros());
        m->econexao2.abrir(b.banco.parametros());
        m->ConexaoLocal.abrir(b.banco.parametros());
        m->vterminal = QStringLiteral("001");
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        impressora = pasta.filePath(QStringLiteral("duplicatas.txt"));
        m->vporta_impressora = impressora;
        core::definirModulo(std::move(m));
        core::definirAutentica([](const QString&, int) { return false; });
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }

    void gravar(const char* codigo, double dinheiro, double crediario, const char* obs = "") {
        teste::PrevendaPdv p;
        p.codigo = QString::fromLatin1(codigo);
        p.data = QDateTime(QDate(2025, 1, 5), QTime(10, 12, 30));
        p.itens = {{QStringLiteral("000123"), 6, 10}, {QStringLiteral("000200"), 1, 40}};
        p.dinheiro = dinheiro;
        p.crediario = crediario;
        p.obs = QString::fromLatin1(obs);
        teste::gravarPrevendaPdv(pdv, p, proximoItem);
    }

    QStringList linhas(const char* sql) {
        QStringList r;
        db::Consulta q(b.conexao, QString::fromLatin1(sql));
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        q.fechar();
        b.conexao.confirmar();
        return r;
    }

    // The store mode with the payment condition "30 60" (half at 30 days, half at 60).
    void modoLoja() {
        for (const char* s : {
                 "insert into c000015 (CODIGO, CONDPGTO) values ('000001', '30 60')",
                 "insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL, JUROS) values ('000001', '000001', 30, "
                 "50, 0)",
                 "insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL, JUROS) values ('000002', '000001', 60, "
                 "50, 0)",
             })
            b.executar(QString::fromLatin1(s));
        core::frmmodulo().config.vpdv_loj = QStringLiteral("1");
    }

    // A store that prints its invoices: counter 120, a form of 20 items.
    void modoLojaComNotas() {
        modoLoja();
        for (const char* s : {
                 "update c000004 set ECF = 'S', NOTAFISCAL = '120' where CODIGO = '000001'",
                 "update c000001 set NF_ITENS_PAGINA = 20, NF_SALTO_PAGINA = 36, NF_LINHA_TRANSPORTE = 25, "
                 "NF_LINHA_SUBTOTAL = 22, VENDA_QTDE_VIAS_NOTA = 3",
             })
            b.executar(QString::fromLatin1(s));
    }

    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Types `forma` into a plan row's "Tipo" as the cashier does: F2 opens the
    // list of forms, Enter takes what was typed.
    static void digitarForma(QTableWidget* grade, int linha, const char* forma) {
        constexpr int kTipo = 2;
        grade->setFocus();
        grade->setCurrentCell(linha, kTipo);
        QTest::keyClick(grade, Qt::Key_F2);
        auto* editor = qobject_cast<QComboBox*>(grade->indexWidget(grade->model()->index(linha, kTipo)));
        ASSERT_NE(editor, nullptr);
        editor->clearEditText();
        QTest::keyClicks(editor, QString::fromLatin1(forma));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the commit, then a refusal once it has returned
        QCoreApplication::processEvents();
    }
};

// Two pre-sales come from the point of sale, the second while the list is
// shown: the refresh lists it and keeps the cashier on the first; one gets a
// discount at the desk and is paid in cash with change, the other in two
// instalments of store credit whose duplicates go to the dot-matrix printer;
// both leave the list, posted.
TEST_F(TelaPrevenda, FechaEmDinheiroEEmCrediarioESaiDaLista) {
    gravar("000015", 100, 0);
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);
    ASSERT_EQ(lista.grade->rowCount(), 1);
    gravar("000012", 0, 100, "2");
    lista.Timer1Timer();
    ASSERT_EQ(lista.grade->rowCount(), 2);
    EXPECT_EQ(lista.lnumero->text(), QStringLiteral("000015"));  // the same pre-sale, now on the second row
    EXPECT_EQ(lista.atual(), 1);
    EXPECT_EQ(lista.lforma->text(), QStringLiteral("DINHEIRO"));

    // cash: 150 handed over on a total of 100
    QString troco;
    {
        Conducao c([&](QWidget* w) {
            if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento*>(w)) {
                EXPECT_EQ(f->rtotal->text(), QStringLiteral("100,00"));
                // a discount at the desk: the one means used follows the new total
                f->rdesconto2->setText(QStringLiteral("10"));
                f->sair(f->rdesconto2);
                EXPECT_EQ(f->rtotal->text(), QStringLiteral("90,00"));
                EXPECT_EQ(f->rdinheiro->text(), QStringLiteral("90,00"));
                f->rdinheiro->setText(QStringLiteral("150"));
                f->sair(f->rdinheiro);
                EXPECT_EQ(f->rdiferenca->text(), QStringLiteral("-60,00"));
                f->bgravar->click();
            } else if (auto* t = qobject_cast<financeiro::Tfrmvenda_troco*>(w)) {
                troco = t->ltroco->text();
                t->bok->click();
            } else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        lista.BitBtn1Click();
    }
    EXPECT_EQ(troco, QStringLiteral("60,00"));
    ASSERT_EQ(lista.grade->rowCount(), 1);
    EXPECT_EQ(lista.lnumero->text(), QStringLiteral("000012"));

    // store credit: the plan window proposes the two instalments the point of sale noted
    int parcelas = -1;
    dialogos->respostas.push_back(true);  // "Deseja imprimir as duplicatas?"
    {
        Conducao c([&](QWidget* w) {
            if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento*>(w))
                f->bgravar->click();
            else if (auto* p = qobject_cast<prevenda::Tfrmprevenda_contasreceber*>(w)) {
                parcelas = p->grade->rowCount();
                EXPECT_EQ(p->rdiferenca->text(), QStringLiteral("0,00"));
                digitarForma(p->grade, 1, "boleto bancario");  // the second instalment goes on a bank slip
                p->bgravar->click();
            } else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        lista.BitBtn1Click();
    }
    EXPECT_EQ(parcelas, 2);
    EXPECT_EQ(lista.grade->rowCount(), 0);
    for (const teste::ChamadaDialogo& d : dialogos->chamadas)
        EXPECT_EQ(d.tipo, QStringLiteral("pergunta")) << d.texto.toStdString();

    EXPECT_EQ(linhas("select count(*) from c000074"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas("select MEIO_DINHEIRO, MEIO_CREDIARIO, DESCONTO, TOTAL from c000048 order by MEIO_DINHEIRO desc"),
              (QStringList{QStringLiteral("90|0|10|90"), QStringLiteral("0|100|0|100")}));
    const QString credito = linhas("select CODIGO from c000048 where MEIO_CREDIARIO > 0").value(0);
    EXPECT_EQ(linhas("select CODIGO, DOCUMENTO, VALOR_ORIGINAL, TIPO from c000049 order by CODIGO"),
              (QStringList{credito + QStringLiteral("/01|") + credito + QStringLiteral("/1|50|CARTEIRA"),
                           credito + QStringLiteral("/02|") + credito + QStringLiteral("/2|50|BOLETO BANCARIO")}));
    EXPECT_EQ(linhas("select count(*) from c000032 where MOVIMENTO = 2"), QStringList{QStringLiteral("4")});
    QFile f(impressora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray formas = f.readAll();
    // one form per instalment, numbered with the empty coupon number, dated as the pre-sale
    EXPECT_EQ(formas.count("\x1B\x33"), 2);
    EXPECT_TRUE(formas.contains("/01        05/02/2025")) << formas.toStdString();
    EXPECT_TRUE(formas.contains("/02        05/03/2025"));
    EXPECT_TRUE(formas.contains("05  01  2025"));
}

// A store that runs its own coupons (pdv-loj "1", ECF "N"): six means, no
// code until a confirm passes the payment check, the pre-sale's OBS as the
// plan's condition; a plan left unconfirmed writes nothing and the next
// confirm draws a new code; the duplicates question comes before the posting
// and the forms print after it.
TEST_F(TelaPrevenda, LojaSemImpressaoPlanoPelaCondicao) {
    modoLoja();
    gravar("000015", 40, 60, "30 60");
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);

    QStringList codigos, planos;
    int confirmacoes = 0;
    dialogos->respostas.push_back(true);  // "Deseja imprimir as duplicatas?"
    {
        Conducao c([&](QWidget* w) {
            if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento_loja*>(w)) {
                EXPECT_EQ(f->windowTitle(), QStringLiteral("PRÉ-VENDA LOJA| Fechamento"));
                EXPECT_FALSE(f->rconvenio->isVisible());
                EXPECT_FALSE(f->rfinanceira->isVisible());
                EXPECT_TRUE(f->codigoVenda().isEmpty());
                f->bgravar->click();
                codigos << f->codigoVenda();
                EXPECT_TRUE(f->isVisible());  // the plan was left: the closing stays for another try
                f->bgravar->click();
                codigos << f->codigoVenda();
            } else if (auto* p = qobject_cast<prevenda::Tfrmprevenda_contasreceber*>(w)) {
                planos << QString::number(p->grade->rowCount()) + QLatin1Char(':') + p->rdiferenca->text();
                if (++confirmacoes == 1)
                    p->bcancelar->click();
                else
                    p->bgravar->click();
            } else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        lista.BitBtn1Click();
    }
    ASSERT_EQ(codigos.size(), 2);
    EXPECT_NE(codigos[0], codigos[1]);
    EXPECT_EQ(planos, (QStringList{QStringLiteral("2:0,00"), QStringLiteral("2:0,00")}));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Deseja imprimir as duplicatas?"));
    EXPECT_EQ(lista.grade->rowCount(), 0);
    EXPECT_EQ(linhas("select CODIGO, CUPOM_FISCAL, MEIO_DINHEIRO, MEIO_CREDIARIO from c000048"),
              QStringList{codigos[1] + QStringLiteral("|1|40|60")});
    EXPECT_EQ(linhas("select CODIGO, SITUACAO, VALOR_ORIGINAL from c000049 order by CODIGO"),
              (QStringList{codigos[1] + QStringLiteral("/00|2|40"), codigos[1] + QStringLiteral("/01|1|30"),
                           codigos[1] + QStringLiteral("/02|1|30")}));
    QFile f(impressora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\x1B\x33"), 2);

}

// A store that prints its invoices (ECF "S"): the print window comes before
// anything is written. Alt+F4 only warns; "Cancelar" ends the closing with
// nothing written and the pre-sale still listed. Then "01 - Nota Fiscal" with
// a typed 45 and the duplicates: one posting with the invoice 000045, the
// counter one higher, and the forms numbered after the invoice.
TEST_F(TelaPrevenda, LojaComNotaFiscal) {
    modoLojaComNotas();
    gravar("000015", 40, 60, "30 60");
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);

    QStringList janelas;
    bool cancelar = true;
    auto conduzir = [&](QWidget* w) {
        janelas << w->metaObject()->className();
        if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento_loja*>(w)) {
            f->bgravar->click();
            if (f->isVisible())
                f->close();
        } else if (auto* p = qobject_cast<prevenda::Tfrmprevenda_contasreceber*>(w)) {
            p->bgravar->click();
        } else if (auto* j = qobject_cast<prevenda::Tfrmprevenda_impressao_loja*>(w)) {
            EXPECT_EQ(j->windowTitle(), QStringLiteral("Aviso de Impressão"));
            EXPECT_EQ(j->combo_modelo->currentText(), QStringLiteral("01 - Nota Fiscal"));
            EXPECT_EQ(j->evias->value(), 3);
            if (cancelar) {
                j->close();  // Alt+F4
                EXPECT_TRUE(j->isVisible());
                QTest::keyClick(j, Qt::Key_Escape);
                EXPECT_TRUE(j->isVisible());
                j->bcancelar->click();
            } else {
                j->bgravar->click();
            }
        } else if (auto* n = qobject_cast<prevenda::Tfrmprevenda_nf_loja*>(w)) {
            EXPECT_EQ(n->windowTitle(), QStringLiteral("VENDA | Impressão da Nota Fiscal"));
            EXPECT_EQ(n->enf->text(), QStringLiteral("000120"));
            n->enf->setText(QStringLiteral("45"));
            QTest::keyClick(n->enf, Qt::Key_Return);
        } else {
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
        }
    };
    {
        Conducao c(conduzir);
        lista.BitBtn1Click();
    }
    EXPECT_EQ(janelas, (QStringList{QStringLiteral("prevenda::Tfrmprevenda_fechamento_loja"),
                                    QStringLiteral("prevenda::Tfrmprevenda_contasreceber"),
                                    QStringLiteral("prevenda::Tfrmprevenda_impressao_loja")}));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor escolher o meio de impressao e clicar em \"OK\"!"));
    EXPECT_EQ(linhas("select count(*) from c000048"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas("select count(*) from c000061"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(lista.grade->rowCount(), 1);

    cancelar = false;
    dialogos->chamadas.clear();
    dialogos->respostas.push_back(true);  // "Deseja imprimir as duplicatas?"
    {
        Conducao c(conduzir);
        lista.BitBtn1Click();
    }
    EXPECT_EQ(lista.grade->rowCount(), 0);
    const QStringList venda = linhas("select CODIGO, NUMERO_CUPOM_FISCAL from c000048");
    ASSERT_EQ(venda.size(), 1);
    EXPECT_TRUE(venda[0].endsWith(QStringLiteral("|000045")));
    EXPECT_EQ(linhas("select NUMERO, TOTAL_NOTA, (select count(*) from c000062) from c000061"),
              QStringList{QStringLiteral("000045|100|2")});
    EXPECT_EQ(linhas("select NOTAFISCAL from c000004 where CODIGO = '000001'"), QStringList{QStringLiteral("120")});  // typed below the counter: left
    QFile f(impressora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray formas = f.readAll();
    EXPECT_TRUE(formas.contains("000045/01"));
    EXPECT_TRUE(formas.contains("000045/02"));
}

// A pre-sale with a returned item opens the window on the pair: two numbers
// asked before anything is written (the second proposal one above the
// counter), one posting with both invoices and two counter steps, and the
// box before the exit invoice's print.
TEST_F(TelaPrevenda, LojaTrocaComDuasNotas) {
    modoLojaComNotas();
    teste::PrevendaPdv p;
    p.codigo = QStringLiteral("000015");
    p.data = QDateTime(QDate(2025, 1, 5), QTime(10, 12, 30));
    p.itens = {{QStringLiteral("000123"), -1, 10}, {QStringLiteral("000200"), 1, 40}};
    p.dinheiro = 30;
    teste::gravarPrevendaPdv(pdv, p, proximoItem);
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);
    QStringList propostos;
    {
        Conducao c([&](QWidget* w) {
            if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento_loja*>(w)) {
                f->bgravar->click();
            } else if (auto* j = qobject_cast<prevenda::Tfrmprevenda_impressao_loja*>(w)) {
                EXPECT_EQ(j->combo_modelo->currentText(), QStringLiteral("02 - NF + NF (Troca)"));
                j->bgravar->click();
            } else if (auto* n = qobject_cast<prevenda::Tfrmprevenda_nf_loja*>(w)) {
                propostos << n->enf->text();
                EXPECT_EQ(linhas("select count(*) from c000061"), QStringList{QStringLiteral("0")});
                QTest::keyClick(n->enf, Qt::Key_Return);
            } else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        lista.BitBtn1Click();
    }
    EXPECT_EQ(propostos, (QStringList{QStringLiteral("000120"), QStringLiteral("000121")}));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Pressione [ENTER] para Imprimir a Nota Fiscal de Saída."));
    EXPECT_EQ(linhas("select NUMERO, CFOP, TOTAL_NOTA from c000061 order by NUMERO"),
              (QStringList{QStringLiteral("000120|1202|10"), QStringLiteral("000121|5102|40")}));
    EXPECT_EQ(linhas("select NUMERO_CUPOM_FISCAL from c000048"), QStringList{QStringLiteral("000121")});
    EXPECT_EQ(linhas("select NOTAFISCAL from c000004 where CODIGO = '000001'"), QStringList{QStringLiteral("122")});
}

// The invoice's printer cannot be opened after the commit: its text, the
// offer to print again, and the sale and its invoice stay.
TEST_F(TelaPrevenda, LojaNotaComImpressoraQueFalha) {
    modoLojaComNotas();
    core::frmmodulo().vporta_impressora = pasta.filePath(QStringLiteral("sem/pasta/nota.txt"));
    gravar("000015", 100, 0);
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);
    dialogos->respostas.push_back(false);  // "Deseja imprimir a nota fiscal novamente?"
    {
        Conducao c([&](QWidget* w) {
            if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento_loja*>(w))
                f->bgravar->click();
            else if (auto* j = qobject_cast<prevenda::Tfrmprevenda_impressao_loja*>(w))
                j->bgravar->click();
            else if (auto* n = qobject_cast<prevenda::Tfrmprevenda_nf_loja*>(w))
                QTest::keyClick(n->enf, Qt::Key_Return);
            else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        lista.BitBtn1Click();
    }
    QStringList chamadas;
    for (const teste::ChamadaDialogo& d : dialogos->chamadas)
        chamadas << d.tipo + QLatin1Char(':') + d.texto.left(20);
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_TRUE(chamadas[0].startsWith(QStringLiteral("erro:")));
    EXPECT_EQ(chamadas[1], QStringLiteral("pergunta:Deseja imprimir a no"));
    EXPECT_EQ(linhas("select NUMERO_CUPOM_FISCAL from c000048"), QStringList{QStringLiteral("000120")});
    EXPECT_EQ(linhas("select NUMERO from c000061"), QStringList{QStringLiteral("000120")});
    EXPECT_EQ(lista.grade->rowCount(), 0);
}

// The forms' printer cannot be opened after the commit: its text, the
// question again, and the sale stays posted.
TEST_F(TelaPrevenda, LojaImpressoraQueFalhaDepoisDeGravar) {
    modoLoja();
    core::frmmodulo().vporta_impressora = pasta.filePath(QStringLiteral("sem/pasta/duplicatas.txt"));
    gravar("000015", 0, 100, "30 60");
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);
    dialogos->respostas.push_back(true);   // before the posting
    dialogos->respostas.push_back(false);  // offered again after the failure
    {
        Conducao c([&](QWidget* w) {
            if (auto* f = qobject_cast<prevenda::Tfrmprevenda_fechamento_loja*>(w))
                f->bgravar->click();
            else if (auto* p = qobject_cast<prevenda::Tfrmprevenda_contasreceber*>(w))
                p->bgravar->click();
            else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        lista.BitBtn1Click();
    }
    QStringList chamadas;
    for (const teste::ChamadaDialogo& d : dialogos->chamadas)
        chamadas << d.tipo;
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("pergunta"), QStringLiteral("erro"), QStringLiteral("pergunta")}));
    EXPECT_EQ(linhas("select count(*) from c000048"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(linhas("select count(*) from c000049"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(lista.grade->rowCount(), 0);
}

// Without a terminal number the list says so and closes; "12" finds
// "000012"; a deletion without the release is refused and deletes nothing;
// the refresh waits while another window is modal.
TEST_F(TelaPrevenda, SemTerminalLocalizarEExclusaoRecusada) {
    gravar("000012", 100, 0);
    gravar("000015", 100, 0);
    core::frmmodulo().vterminal.clear();
    {
        prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
        lista.show();
        QTRY_VERIFY(!lista.isVisible());
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto,
                  QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
    }
    core::frmmodulo().vterminal = QStringLiteral("001");
    dialogos->chamadas.clear();
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);
    lista.grade->setCurrentCell(1, 0);
    lista.Edit1->setText(QStringLiteral("12"));
    QTest::keyClick(lista.Edit1, Qt::Key_Return);
    EXPECT_EQ(lista.lnumero->text(), QStringLiteral("000012"));
    lista.BitBtn2Click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(linhas("select count(*) from c000074"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(lista.grade->rowCount(), 2);
    EXPECT_TRUE(lista.Timer1->isActive());  // refreshing again after the refusal

    // no refresh under another modal window: the list waits for it to close
    gravar("000020", 100, 0);
    {
        QDialog outra(&lista);
        outra.setModal(true);
        outra.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &outra);
        lista.Timer1Timer();
        EXPECT_EQ(lista.grade->rowCount(), 2);
    }
    lista.Timer1Timer();
    EXPECT_EQ(lista.grade->rowCount(), 3);
    EXPECT_EQ(lista.lnumero->text(), QStringLiteral("000012"));
}

// The plan window: two equal instalments of 100; the rows as edited must add
// up at "Confirmar"; an unknown condition replaces nothing; what is confirmed
// is what the terminal's rows hold.
TEST_F(TelaPrevenda, PlanoConfereAsLinhasComoEditadas) {
    core::Tfrmmodulo& m = core::frmmodulo();
    prevenda::PedidoPlano pedido;
    pedido.terminal = m.vterminal;
    pedido.codvenda = QStringLiteral("000321");
    pedido.dataCaixa = QDate(2025, 1, 31);
    pedido.crediario = core::Moeda::deCentavos(10000);
    pedido.pdvLoj = QStringLiteral("2");
    pedido.parcelas = 2;
    prevenda::Tfrmprevenda_contasreceber t(m.Conexao, m.econexao2, pedido);
    ativar(t);
    ASSERT_EQ(t.grade->rowCount(), 2);
    EXPECT_EQ(t.grade->item(0, 1)->text(), QStringLiteral("28/02/2025"));  // the month's last day
    EXPECT_EQ(t.grade->item(1, 4)->text(), QStringLiteral("50,00"));

    t.combocondpgto->setEditText(QStringLiteral("NAO EXISTE"));
    t.combocondpgtoExit();
    EXPECT_EQ(t.grade->rowCount(), 2);
    t.combocondpgto->clearEditText();  // the cashier gives the name up and edits the rows
    t.grade->item(1, 4)->setText(QStringLiteral("40"));
    t.BGRAVARClick();
    t.grade->item(1, 1)->setText(QStringLiteral("31/02/2025"));
    t.BGRAVARClick();
    EXPECT_FALSE(t.confirmado);
    ASSERT_EQ(dialogos->chamadas.size(), 3u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Condição de Pagamento não encontrada!"));
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Os valores informados nas parcelas não confere com o "
                                                          "valor total desta venda! Favor verificar!"));
    EXPECT_EQ(dialogos->chamadas[2].texto, QStringLiteral("A parcela 2 tem vencimento ou valor inválido!"));

    // "Tipo" takes a payment form's name only; a refused name leaves the row's type as it was
    digitarForma(t.grade, 0, "PIX");
    ASSERT_EQ(dialogos->chamadas.size(), 4u);
    EXPECT_EQ(dialogos->chamadas[3].titulo, QStringLiteral("Atenção!"));
    EXPECT_EQ(dialogos->chamadas[3].texto, QStringLiteral("Forma de Pagamento Inválida!"));
    EXPECT_EQ(t.grade->item(0, 2)->text(), QStringLiteral("CARTEIRA"));
    digitarForma(t.grade, 1, "CHEQUE PRE-DATADO");
    EXPECT_EQ(dialogos->chamadas.size(), 4u);

    t.grade->item(0, 4)->setText(QStringLiteral("60"));
    t.grade->item(1, 1)->setText(QStringLiteral("15/04/2025"));
    t.BGRAVARClick();
    EXPECT_TRUE(t.confirmado);
    EXPECT_EQ(linhas("select PRESTACAO, VENCIMENTO, VALOR, TIPO from cl00002 where TERMINAL = '001' order by PRESTACAO"),
              (QStringList{QStringLiteral("1|2025-02-28T00:00:00.000|60|CARTEIRA"),
                           QStringLiteral("2|2025-04-15T00:00:00.000|40|CHEQUE PRE-DATADO")}));
}

// The page duplicates: the dialog proposes the document and total it is
// given; order 15 in a 2024 desk year numbers the sheets 000015/24A to C; an
// empty plan still shows its (empty) report.
TEST_F(TelaPrevenda, DuplicatasEmPaginaPelaOrdem) {
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    std::vector<platform::Documento> mostrados;
    platform::definirSaida([&](const platform::Documento& d, const platform::OpcoesSaida&) { mostrados.push_back(d); });
    std::vector<financeiro::LinhaPlano> plano;
    for (int n = 3; n >= 1; --n)
        plano.push_back({n, QDateTime(QDate(2024, 3 + n, 10), QTime(0, 0)), core::Moeda::deCentavos(5000),
                         QStringLiteral("000321/%1").arg(n), QStringLiteral("CARTEIRA")});
    QString proposto;
    auto ordem15 = [&](QWidget* w) {
        auto* d = qobject_cast<prevenda::TfrmDuplicata_Impressao*>(w);
        ASSERT_TRUE(d);
        if (proposto.isEmpty())
            proposto = d->enumero->text() + QLatin1Char('|') + d->evalor->text();
        d->eordem->setText(QStringLiteral("15"));
        d->bok->click();
    };
    {
        Conducao c(ordem15);
        prevenda::duplicatasEmPagina(nullptr, b.conexao, plano, QStringLiteral("000321"),
                                     core::Moeda::deCentavos(15000), QStringLiteral("000001"), QDate(2024, 3, 10));
    }
    {
        Conducao c(ordem15);
        prevenda::duplicatasEmPagina(nullptr, b.conexao, {}, QStringLiteral("000321"), core::Moeda(),
                                     QStringLiteral("000001"), QDate(2024, 3, 10));
    }
    platform::definirSaida({});
    platform::definirDiretorioAplicacao({});
    EXPECT_EQ(proposto, QStringLiteral("000321|150,00"));
    EXPECT_TRUE(dialogos->chamadas.empty()) << dialogos->chamadas[0].texto.toStdString();
    ASSERT_EQ(mostrados.size(), 2u);
    const QString pdf = pasta.filePath(QStringLiteral("duplicatas.pdf"));
    platform::gravarPdf(mostrados[0], pdf);
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
    const qsizetype a = lido.indexOf(QStringLiteral("000015/24A")), b2 = lido.indexOf(QStringLiteral("000015/24B")),
                    c = lido.indexOf(QStringLiteral("000015/24C"));
    EXPECT_TRUE(a >= 0 && a < b2 && b2 < c) << lido.toStdString();  // sorted by number, whatever the plan's order
    EXPECT_TRUE(lido.contains(QStringLiteral("JOAO CLIENTE")));
}

}  // namespace

// F10 by keyboard: the client's data open on the name, what is typed goes in
// upper case and prints on the "Razão" form instead of the registration's
// name; the record stays for the next F10 on that pre-sale. Esc leaves both
// dialogs.
TEST_F(TelaPrevenda, DadosDoClienteEImpressaoRazao) {
    b.executar(QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 1, ORCAMENTO_QTDE_VIAS_NOTA = 2"));
    gravar("000015", 100, 0);
    prevenda::TfrmPrevenda lista(QStringLiteral("000099"), QStringLiteral("CAIXA GERAL"));
    ativar(lista);
    QStringList vistos;
    {
        Conducao c([&](QWidget* w) {
            vistos << w->metaObject()->className();
            if (auto* d = qobject_cast<prevenda::Tfrmdados_cliente*>(w)) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("Dados Cadastrais dos Clientes"));
                EXPECT_EQ(QApplication::focusWidget(), d->enome);
                d->enome->selectAll();
                QTest::keyClicks(d->enome, QStringLiteral("maria digitada"));
                QTest::keyClick(d->enome, Qt::Key_Return);
                EXPECT_EQ(QApplication::focusWidget(), d->eendereco);
                QTest::keyClick(d, Qt::Key_F10);
                QTest::keyClick(d, Qt::Key_Escape);
            } else if (auto* i = qobject_cast<prevenda::Tfrmprevenda_impressao*>(w)) {
                EXPECT_EQ(i->combo_modelo->currentText(), QStringLiteral("02 - Formulário Contínuo - Razão"));
                EXPECT_EQ(i->evias->value(), 2);
                QTest::keyClick(i->combo_modelo, Qt::Key_Return);
                EXPECT_EQ(QApplication::focusWidget(), i->bgravar);
                i->bgravar->click();
            } else {
                ADD_FAILURE() << w->metaObject()->className();
                w->close();
            }
        });
        QTest::keyClick(&lista, Qt::Key_F10);
    }
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("prevenda::Tfrmdados_cliente"),
                                   QStringLiteral("prevenda::Tfrmprevenda_impressao")}));
    ASSERT_TRUE(lista.clienteOrcamento);
    EXPECT_EQ(lista.clienteOrcamento->NOME, QStringLiteral("MARIA DIGITADA"));
    QFile f(impressora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray forma = f.readAll();
    EXPECT_EQ(forma.count("MARIA DIGITADA"), 2);  // one page, two copies
    EXPECT_FALSE(forma.contains("JOAO CLIENTE"));

    // "01 - Papel A4": the template laid out and handed to the preview, here a PDF
    const QString antes = platform::sDiretorioAplicacao();
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    const QString pdf = pasta.filePath(QStringLiteral("prevenda.pdf"));
    platform::definirSaida([&](const platform::Documento& doc, const platform::OpcoesSaida&) {
        EXPECT_EQ(doc.paginas.size(), 1u);
        platform::gravarPdf(doc, pdf);
    });
    {
        Conducao c([&](QWidget* w) {
            if (auto* i = qobject_cast<prevenda::Tfrmprevenda_impressao*>(w)) {
                i->combo_modelo->setCurrentIndex(0);
                i->bgravar->click();
            } else if (auto* d = qobject_cast<prevenda::Tfrmdados_cliente*>(w)) {
                d->bimprimir->click();
                d->bcancelar->click();
            }
        });
        lista.bimprimirClick();
    }
    platform::definirSaida({});
    platform::definirDiretorioAplicacao(antes);
    QFile doc(pdf);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(doc.readAll().startsWith("%PDF"));
    EXPECT_EQ(linhas("select LINHA8 from L000003"), QStringList{QStringLiteral("1")});
}
