// The bulk price update screen.
#include "produtos/ui/produto_atualizapreco.h"

#include "cadastros/ui/xloc_fornecedor.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/ui/teclado.h"
#include "moeda/moeda.h"
#include "core/numeros.h"
#include "db/erro.h"
#include "produtos/atualiza_preco.h"
#include "produtos/ui/localizar_produtos.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace produtos {

// Builds the dialog in code. The order of nomes is shared by three things that must stay in step:
// the button ids, the pages of paginas and the SelecaoPreco values that confirmar casts to. A new
// way to select needs its place in each of them.
Tfrmproduto_atualizapreco::Tfrmproduto_atualizapreco(db::Conexao& conexao, QWidget* pai)
    : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmproduto_atualizapreco"));
    setWindowTitle(QStringLiteral("PRODUTOS | Atualização de Preços"));
    auto* l = new QVBoxLayout(this);
    auto* caixa = new QGroupBox(QStringLiteral("Seleção"));
    auto* lc = new QHBoxLayout(caixa);
    selecao = new QButtonGroup(this);
    const QStringList nomes{QStringLiteral("Produto"), QStringLiteral("Grupo"), QStringLiteral("Subgrupo"),
                            QStringLiteral("Fornecedor"), QStringLiteral("Marca")};
    for (int i = 0; i < nomes.size(); ++i) {
        auto* r = new QRadioButton(nomes[i]);
        selecao->addButton(r, i);
        lc->addWidget(r);
    }
    selecao->button(0)->setChecked(true);
    l->addWidget(caixa);
    paginas = new QStackedWidget;
    auto* pp = new QWidget;
    auto* lp = new QHBoxLayout(pp);
    eprod1 = new QLineEdit(QStringLiteral("000000"));
    eprod2 = new QLineEdit(QStringLiteral("000000"));
    lp->addWidget(new QLabel(QStringLiteral("do produto:")));
    lp->addWidget(eprod1);
    lp->addWidget(new QLabel(QStringLiteral("ao")));
    lp->addWidget(eprod2);
    paginas->addWidget(pp);
    // Pages 1 to 4 hold one code box each. Slot i serves selection i + 1, so slot 2 is
    // "Fornecedor", whose button id is 3.
    for (int i = 0; i < 4; ++i) {
        auto* w = new QWidget;
        auto* lw = new QHBoxLayout(w);
        ecodigo[i] = new QLineEdit;
        ecodigo[i]->setMaximumWidth(80);
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setMaximumWidth(30);
        lnome[i] = new QLabel;
        lw->addWidget(new QLabel(nomes[i + 1] + QLatin1Char(':')));
        lw->addWidget(ecodigo[i]);
        lw->addWidget(b);
        lw->addWidget(lnome[i], 1);
        // The slot is captured by value, because i no longer exists when the button is clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { localizar(i); });
        paginas->addWidget(w);
    }
    l->addWidget(paginas);
    // idClicked comes from clicks and not from setChecked, so the start state does not pass
    // through here. It agrees anyway: button 0 is checked above and a QStackedWidget shows the
    // first page added to it.
    connect(selecao, &QButtonGroup::idClicked, paginas, &QStackedWidget::setCurrentIndex);
    auto* f = new QFormLayout;
    eperc = new QLineEdit(QStringLiteral("0,000"));
    evalor = new QLineEdit(QStringLiteral("0,000"));
    core::campoNumerico(eperc);
    core::campoNumerico(evalor);
    f->addRow(QStringLiteral("Percentual (%):"), eperc);
    f->addRow(QStringLiteral("Valor:"), evalor);
    l->addLayout(f);
    barra = new QProgressBar;
    barra->setValue(0);
    l->addWidget(barra);
    auto* botoes = new QHBoxLayout;
    bconfirmar = new QPushButton(QStringLiteral("Confirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    botoes->addStretch();
    botoes->addWidget(bconfirmar);
    botoes->addWidget(bcancelar);
    l->addLayout(botoes);
    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmproduto_atualizapreco::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    eprod1->installEventFilter(this);
    eprod2->installEventFilter(this);
    resize(520, 260);
}

// Enter walks from eprod1 to eprod2 and then to bconfirmar. Returning true keeps the key from
// QDialog, which would otherwise press its default button.
bool Tfrmproduto_atualizapreco::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == eprod1)
                eprod2->setFocus();
            else
                bconfirmar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Takes the slot of ecodigo and lnome, not the selection id. Each lookup is a modal temporary,
// gone at the end of its statement, so the choice is read from the shared module object
// afterwards.
void Tfrmproduto_atualizapreco::localizar(int i) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // Emptied first so that a value left by an earlier lookup is not taken as this one's choice.
    // If the lookup sets nothing, the code and the name on the page are cleared too.
    m.vretorno1.clear();
    m.vretorno2.clear();
    switch (i) {
    case 0:
        Tfrmxloc_grupo(this).exec();
        break;
    case 1:
        Tfrmxloc_subgrupo(this).exec();
        break;
    case 2:
        cadastros::Tfrmxloc_fornecedor(this).exec();
        break;
    default:
        Tfrmxloc_marca(this).exec();
        break;
    }
    ecodigo[i]->setText(m.vretorno1);
    lnome[i]->setText(m.vretorno1.isEmpty() ? QString() : m.vretorno2);
}

// Gathers the input, runs the update and reports the result. The dialog stays open after success
// as well as failure, with the bar back at zero, so another selection can follow.
void Tfrmproduto_atualizapreco::confirmar() {
    AtualizacaoPreco a;
    const int s = selecao->checkedId();
    // The id is never -1 here: the constructor checks button 0 and the group is exclusive.
    a.selecao = static_cast<SelecaoPreco>(s);
    a.de = eprod1->text().trimmed();
    a.ate = eprod2->text().trimmed();
    // Back from id to slot: "Marca" is 4 and reads ecodigo[3]. The product range is filled in for
    // every selection, the code only for these four.
    if (s > 0)
        a.codigo = ecodigo[s - 1]->text().trimmed();
    // The sign goes before the trim, so "10 %" becomes "10". A percentage or value that cannot be
    // read counts as zero or as a default Moeda, with no message from this method.
    a.percentual = core::numeroDigitado(eperc->text().remove(QLatin1Char('%')).trimmed()).value_or(0);
    a.valor = core::Moeda::deDigitado(evalor->text().trimmed()).value_or(core::Moeda());
    try {
        atualizarPrecos(conexao_, a, [this](int feitos, int total) {
            barra->setMaximum(total);
            barra->setValue(feitos);
            // The update runs in this thread, so the bar repaints only if events are processed
            // here. Leaving out user input keeps a second click on Confirmar from starting another
            // update inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const core::Erro& e) {
        // The missing percentage is told from other refusals by its text, so both places must keep
        // using the same constant.
        if (e.texto() == QString::fromUtf8(kInformePercentual))
            core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        else
            core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        barra->setValue(0);
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        barra->setValue(0);
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        barra->setValue(0);
        return;
    }
    core::dialogos().informacao(QStringLiteral("Informação"), QStringLiteral("Processamento Concluído!"));
    barra->setValue(0);
}

}  // namespace produtos
