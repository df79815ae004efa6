/*
 * Writes exchange files for products, clients and related tables into a chosen folder, either the
 * ticked tables (first tab) or what moved between two dates (second tab). The export is called
 * straight from the Processar handler, which hands it a set of callbacks for status, item, bar
 * position and the cancel question. The cancel callback also pumps the event loop, so the Cancelar
 * button works in the middle of a run; pressing it sets cancelar_, which that same callback
 * reports back. modoExecucao brackets each run: it switches the controls, marks the run as active
 * and clears the flag.
 */
#include "produtos_troca/ui/produto_exportar.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "db/erro.h"
#include "core/modulo.h"
#include "produtos_troca/exportacao_produtos.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace produtos_troca {

// cancelar is captured by reference, so the variable behind it must outlive the returned
// callbacks; a later change to it is what cancelado reports. The widgets are held as plain
// pointers and must live as long.
Acompanhamento acompanhamentoTela(QDialog* tela, QGroupBox* status, QLabel* item, QProgressBar* barra,
                                  const bool& cancelar) {
    // the screen repaints and takes the cancel button now and then, not after
    // every one of many thousand records
    auto relogio = std::make_shared<QElapsedTimer>();
    // item and cancelado share this one timer, and the shared_ptr keeps it alive after this
    // function returns.
    relogio->start();
    Acompanhamento a;
    // A direct repaint shows the new title at once; a queued update would wait for the event loop,
    // which the run is holding up.
    a.status = [tela, status](const QString& t) {
        status->setTitle(t);
        tela->repaint();
    };
    // Drops texts that come within 40 ms of the last restart, and the restart is done by
    // cancelado, not here. A text 25 ms after it is skipped, one after 41 ms is shown. An empty
    // text gets through at any time, so the label can be cleared.
    a.item = [item, relogio](const QString& t) {
        if (t.isEmpty() || relogio->elapsed() >= 40)
            item->setText(t);
    };
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes 1.
    a.maximo = [barra](int n) { barra->setMaximum(std::max(n, 1)); };
    // QProgressBar ignores a value outside its range, so a count past the end is cut: 1001 with a
    // maximum of 1000 shows 1000.
    a.posicao = [barra](int n) { barra->setValue(std::min(n, barra->maximum())); };
    // Handlers of the screen can run inside this call, in the middle of an export. The flag is
    // read after the events, so a press handled just now already counts in this answer.
    a.cancelado = [relogio, &cancelar] {
        if (relogio->elapsed() >= 40) {
            QApplication::processEvents();
            // Restarted after the events, so the time they took does not count towards the next 40
            // ms.
            relogio->restart();
        }
        return cancelar;
    };
    a.aviso = [](const QString& t) { core::dialogos().aviso(QStringLiteral("Atenção"), t); };
    return a;
}

namespace {

// Enter in a date box moves on: to the final date, then to "Processar".
class EnterAvanca : public QObject {
public:
    EnterAvanca(QObject* pai, std::function<void(QObject*)> avancar) : QObject(pai), avancar_(std::move(avancar)) {}
    // Returning true eats the key, so neither the date box nor the dialog acts on Enter as well.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                avancar_(o);
                return true;
            }
        }
        return false;
    }

private:
    std::function<void(QObject*)> avancar_;
};

}  // namespace

Tfrmproduto_exportar::Tfrmproduto_exportar(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Produtos - Exportar para arquivo"));
    resize(560, 440);
    pg_topo = new QTabWidget(this);
    auto* geral = new QWidget;
    auto* tabelas = new QGroupBox(QStringLiteral("Tabelas"), geral);
    rproduto = new QCheckBox(QStringLiteral("Produtos"));
    rcliente = new QCheckBox(QStringLiteral("Clientes"));
    rserial = new QCheckBox(QStringLiteral("Seriais"));
    rprodutograde = new QCheckBox(QStringLiteral("Grade"));
    rgrupo = new QCheckBox(QStringLiteral("Grupos"));
    rsubgrupo = new QCheckBox(QStringLiteral("Subgrupos/Grade"));
    rcodbarras = new QCheckBox(QStringLiteral("Código de Barras"));
    rmarca = new QCheckBox(QStringLiteral("Marca/Fabricante/Laboratório"));
    rfornecedor = new QCheckBox(QStringLiteral("Fornecedores"));
    rproduto->setChecked(true);
    auto* gt = new QGridLayout(tabelas);
    const QCheckBox* ordem[] = {rproduto, rcliente, rserial, rprodutograde, rgrupo, rsubgrupo, rcodbarras, rmarca,
                                rfornecedor};
    // Fills five rows down, then the next column: rsubgrupo (i = 5) lands in row 0, column 1 and
    // rfornecedor (i = 8) in row 3, column 1. The bound must match the length of ordem.
    for (int i = 0; i < 9; ++i)
        gt->addWidget(const_cast<QCheckBox*>(ordem[i]), i % 5, i / 5);
    (new QVBoxLayout(geral))->addWidget(tabelas);
    pg_topo->addTab(geral, QStringLiteral("Geral"));

    auto* periodo = new QWidget;
    DateEdit1 = new QDateEdit;
    DateEdit2 = new QDateEdit;
    // BitBtn1 is read when a key arrives, so the filter can be set up before that button is
    // created. The dialog owns the filter as its parent.
    auto* enter = new EnterAvanca(this, [this](QObject* o) {
        if (o == DateEdit1)
            DateEdit2->setFocus();
        else
            BitBtn1->setFocus();
    });
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->installEventFilter(enter);
    }
    auto* gp = new QGridLayout(periodo);
    auto* l1 = new QLabel(QStringLiteral("Data &Inicial:"));
    auto* l2 = new QLabel(QStringLiteral("Data &Final:"));
    l1->setBuddy(DateEdit1);
    l2->setBuddy(DateEdit2);
    gp->addWidget(l1, 0, 0);
    gp->addWidget(DateEdit1, 0, 1);
    gp->addWidget(l2, 1, 0);
    gp->addWidget(DateEdit2, 1, 1);
    gp->setColumnStretch(2, 1);
    gp->setRowStretch(2, 1);
    pg_topo->addTab(periodo, QStringLiteral("Produtos/Clientes Movimentados no Período"));

    auto* destino = new QGroupBox(QStringLiteral("Pasta de Destino"), this);
    edestino = new QLineEdit(QStringLiteral("C:\\"), destino);
    auto* escolher = new QToolButton(destino);
    escolher->setText(QStringLiteral("..."));
    escolher->setToolTip(QStringLiteral("Escolher a pasta"));
    connect(escolher, &QToolButton::clicked, this, [this] {
        const QString p = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta de Destino"), edestino->text());
        if (!p.isEmpty())
            edestino->setText(QDir::toNativeSeparators(p));
    });
    auto* hd = new QHBoxLayout(destino);
    hd->addWidget(edestino, 1);
    hd->addWidget(escolher);

    GroupBox2 = new QGroupBox(QStringLiteral("Progresso"), this);
    litem = new QLabel(GroupBox2);
    barra = new QProgressBar(GroupBox2);
    barra->setValue(0);
    auto* gprog = new QGridLayout(GroupBox2);
    gprog->addWidget(new QLabel(QStringLiteral("Item:")), 0, 0);
    gprog->addWidget(litem, 0, 1);
    gprog->addWidget(barra, 1, 0, 1, 2);
    gprog->setColumnStretch(1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("Processar"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Fechar"), this);
    // Push buttons in a QDialog are auto-default, and Enter in the folder box would otherwise
    // press one of them.
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // The signal also comes when the box loses the focus; the hasFocus() test reacts to that case
    // alone.
    connect(DateEdit2, &QDateEdit::editingFinished, this, [this] {
        if (!DateEdit2->hasFocus())
            BitBtn1->setFocus();
    });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pg_topo);
    l->addWidget(destino);
    l->addWidget(GroupBox2);
    l->addLayout(botoes);
    // Has to come after the widgets are built, since it writes to the dates and the tabs.
    FormShow();
}

void Tfrmproduto_exportar::FormShow() {
    DateEdit1->setDate(QDate::currentDate());
    DateEdit2->setDate(QDate::currentDate());
    pg_topo->setCurrentIndex(0);
}

// Disabling the tabs keeps the ticks and dates fixed during a run, while BitBtn2 stays enabled
// because it is the way to cancel.
void Tfrmproduto_exportar::modoExecucao(bool sim) {
    executando_ = sim;
    cancelar_ = false;
    BitBtn1->setVisible(!sim);
    BitBtn2->setText(sim ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
    for (QWidget* w : {static_cast<QWidget*>(pg_topo), static_cast<QWidget*>(edestino)})
        w->setEnabled(!sim);
    // The group title is left as it is, so the last status text can still be read after the run.
    if (!sim) {
        litem->clear();
        barra->setValue(0);
    }
}

// Passes the member itself, so a press of Cancelar reaches callbacks that were made before it.
Acompanhamento Tfrmproduto_exportar::acompanhamento() {
    return acompanhamentoTela(this, GroupBox2, litem, barra, cancelar_);
}

void Tfrmproduto_exportar::BitBtn1Click() {
    if (executando_)
        return;
    // Also clears a cancel left from an earlier run, before the new callbacks can read it.
    modoExecucao(true);
    // Processar has just been hidden, so the focus goes to the button that now reads Cancelar.
    BitBtn2->setFocus();
    const Acompanhamento a = acompanhamento();
    db::Conexao& conexao = core::frmmodulo().Conexao;
    FimExecucao fim = FimExecucao::Concluida;
    try {
        // The tab in front decides the kind of export; the table ticks play no part in a period
        // run.
        if (pg_topo->currentIndex() == 1) {
            fim = exportarPeriodo(conexao, DateEdit1->date(), DateEdit2->date(), edestino->text(), a);
        } else {
            TabelasExportacao t;
            t.produtos = rproduto->isChecked();
            t.clientes = rcliente->isChecked();
            t.seriais = rserial->isChecked();
            t.grade = rprodutograde->isChecked();
            t.grupos = rgrupo->isChecked();
            t.subgrupos = rsubgrupo->isChecked();
            t.codigoBarras = rcodbarras->isChecked();
            t.marcas = rmarca->isChecked();
            t.fornecedores = rfornecedor->isChecked();
            fim = exportarTabelas(conexao, t, edestino->text(), a);
        }
    } catch (const core::Erro& e) {
        // The screen returns to idle before the message opens, so the controls are usable again
        // once it is closed.
        modoExecucao(false);
        GroupBox2->setTitle(kProcessamentoInterrompido);
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        modoExecucao(false);
        GroupBox2->setTitle(kProcessamentoInterrompido);
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    modoExecucao(false);
    // An interruption arrives here as a return value rather than an exception, so the title is set
    // on this path too.
    if (fim == FimExecucao::Interrompida)
        GroupBox2->setTitle(kProcessamentoInterrompido);
    BitBtn2->setFocus();
}

void Tfrmproduto_exportar::BitBtn2Click() {
    if (executando_) {
        // Only asks for the stop: the run learns of it at its next call to cancelado, and the
        // dialog stays open meanwhile.
        cancelar_ = true;
        return;
    }
    // Qualified on purpose: the class's own reject() calls this method again and would recurse
    // without end.
    QDialog::reject();
}

// Sends every dialog-level close through the same test, so Esc during a run requests a cancel
// instead of closing the screen under the running export.
void Tfrmproduto_exportar::reject() { BitBtn2Click(); }

}  // namespace produtos_troca
