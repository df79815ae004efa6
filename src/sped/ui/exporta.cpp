/*
 * Shows the dialog that starts the accounting export and follows it while it runs. The constructor
 * builds the widgets, wires the callbacks of log_ and fills in the companies and the period.
 * btransfereClick then passes the period, the path prefix and log_ to exportarContabil and keeps
 * its result in fim_. The log callbacks write to RichEdit1 and ProgressBar1 and also process
 * pending events, so other handlers can run in the middle of an export. ocupado_ guards against
 * that: it refuses a second run and makes done() put off closing, and fecharAoTerminar_ carries
 * the postponed close to the end of the run.
 */
#include "sped/ui/exporta.h"
#include "sped/ui/log_tela.h"

#include "core/datas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace sped {


// log_ is given a callback that writes to RichEdit1, which has not been created at this point.
// Nothing may log until the constructor has built that box.
Tfrmexporta::Tfrmexporta(QWidget* pai)
    : QDialog(pai), log_([this](const QString& t, CorLog c) { Add_Log(t, c); }) {
    setWindowTitle(QStringLiteral("Exportação de Dados"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    COMBO_EMPRESA = new QComboBox(this);
    COMBO_EMPRESA->setObjectName(QStringLiteral("COMBO_EMPRESA"));
    lcnpj = new QLineEdit(this);
    lie = new QLineEdit(this);
    for (QLineEdit* e : {lcnpj, lie}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    ecaminho = new QLineEdit(kPrefixoExportacao, this);
    BitBtn3 = botaoComando(QStringLiteral("..."), this);
    BitBtn3->setToolTip(QStringLiteral("Localizar arquivo..."));
    DateEdit1 = new QLineEdit(this);
    DateEdit2 = new QLineEdit(this);
    core::campoData(DateEdit1);
    core::campoData(DateEdit2);
    // The width is measured with one digit more than dd/MM/yyyy needs, plus 16 pixels, so a full
    // date fits in whatever font is in use.
    for (QLineEdit* d : {DateEdit1, DateEdit2})
        d->setMaximumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    BitBtn3->setMaximumWidth(BitBtn3->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    topo->addWidget(new QLabel(QStringLiteral("Empresa:"), this), 0, 0);
    topo->addWidget(COMBO_EMPRESA, 0, 1, 1, 4);
    topo->addWidget(new QLabel(QStringLiteral("CNPJ:"), this), 1, 0);
    topo->addWidget(lcnpj, 1, 1);
    topo->addWidget(new QLabel(QStringLiteral("IE:"), this), 1, 2);
    topo->addWidget(lie, 1, 3, 1, 2);
    topo->addWidget(new QLabel(QStringLiteral("Caminho:"), this), 2, 0);
    topo->addWidget(ecaminho, 2, 1, 1, 3);
    topo->addWidget(BitBtn3, 2, 4);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(DateEdit1);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(DateEdit2);
    periodo->addStretch();
    topo->addWidget(new QLabel(QStringLiteral("Período:"), this), 3, 0);
    topo->addLayout(periodo, 3, 1, 1, 4);
    topo->setColumnStretch(1, 1);
    topo->setColumnStretch(3, 1);
    raiz->addLayout(topo);

    auto* movimentacao = new QGroupBox(QStringLiteral("Movimentação"), this);
    auto* m = new QVBoxLayout(movimentacao);
    RichEdit1 = new QTextEdit(movimentacao);
    RichEdit1->setReadOnly(true);
    RichEdit1->setFocusPolicy(Qt::NoFocus);
    m->addWidget(RichEdit1);
    raiz->addWidget(movimentacao, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    raiz->addWidget(ProgressBar1);

    auto* botoes = new QHBoxLayout;
    btransfere = botaoComando(QStringLiteral("F2 | Transferência de Dados"), this);
    bcancela = botaoComando(QStringLiteral("F3 | Cancela Operação"), this);
    bretorna = botaoComando(QStringLiteral("ESC | Retornar"), this);
    botoes->addWidget(btransfere);
    botoes->addWidget(bcancela);
    botoes->addStretch();
    botoes->addWidget(bretorna);
    raiz->addLayout(botoes);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Fechar"), QKeySequence(Qt::Key_Escape), this, [this] { close(); });
        menu.exec(mapToGlobal(p));
    });
    connect(btransfere, &QPushButton::clicked, this, &Tfrmexporta::btransfereClick);
    connect(bcancela, &QPushButton::clicked, this, [this] { ProgressBar1->setValue(0); });
    connect(bretorna, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        // A cancelled choice comes back empty and leaves the typed path as it was.
        if (const auto f = core::dialogos().escolherArquivo(QStringLiteral("Localizar arquivo..."), QString(), false,
                                                            ecaminho->text()))
            ecaminho->setText(*f);
    });
    connect(COMBO_EMPRESA, &QComboBox::currentIndexChanged, this, &Tfrmexporta::COMBO_EMPRESAExit);
    for (QWidget* w : std::initializer_list<QWidget*>{COMBO_EMPRESA, ecaminho, DateEdit1, DateEdit2})
        w->installEventFilter(this);

    log_.limparTela = [this] { RichEdit1->clear(); };
    log_.progresso = [this](int feitos, int total) {
        // QProgressBar takes a range of 0 to 0 as "busy" and animates without end; the minimum of
        // 1 keeps an empty total as a plain bar at zero.
        ProgressBar1->setRange(0, std::max(total, 1));
        ProgressBar1->setValue(feitos);
        // the bar is the only sign of a long file: let the window repaint and see its keys now and then
        if (feitos % 250 == 0)
            QCoreApplication::processEvents();
    };

    const auto [primeiro, ultimo] = mesAnterior(QDate::currentDate());
    core::mostrarData(DateEdit1, primeiro);
    core::mostrarData(DateEdit2, ultimo);
    // The list must be filled before the combo: the first addItem moves the current index from -1
    // to 0, which already calls COMBO_EMPRESAExit, and that reads empresas_ at the same index.
    empresas_ = lerEmpresasSintegra(core::frmmodulo().Conexao);
    for (const EmpresaSintegra& e : empresas_)
        COMBO_EMPRESA->addItem(e.filial);
    COMBO_EMPRESAExit();
    resize(760, 520);
}

Tfrmexporta::~Tfrmexporta() = default;

void Tfrmexporta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    bretorna->setFocus();
}

void Tfrmexporta::COMBO_EMPRESAExit() {
    const int i = COMBO_EMPRESA->currentIndex();
    // The index is -1 when the combo has no items; both boxes are then cleared instead of reading
    // outside the list.
    const bool ha = i >= 0 && i < static_cast<int>(empresas_.size());
    lcnpj->setText(ha ? empresas_[static_cast<size_t>(i)].cnpj : QString());
    lie->setText(ha ? empresas_[static_cast<size_t>(i)].ie : QString());
}

// While the run goes on the window still sees its keys: F2 and F3 are off, so
// no second run interleaves, and Esc closes once the run is over.
void Tfrmexporta::btransfereClick() {
    // The disabled button already stops clicks and F2, but this method is public and events are
    // processed during the run, so the flag also refuses a direct call.
    if (ocupado_)
        return;
    ocupado_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{btransfere, bcancela, BitBtn3})
        w->setEnabled(false);
    for (QLineEdit* e : {ecaminho, DateEdit1, DateEdit2})
        e->setReadOnly(true);
    // bretorna stays enabled during the run, so with the focus here an Esc press still travels up
    // to keyPressEvent and can be remembered as a wish to close.
    bretorna->setFocus();
    RichEdit1->clear();
    // The options are a copy of the boxes taken at the start, with the dates as typed text; the
    // company selected in the combo is not part of them.
    OpcoesExportacao o;
    o.dataInicial = DateEdit1->text();
    o.dataFinal = DateEdit2->text();
    o.prefixo = ecaminho->text();
    fim_ = exportarContabil(core::frmmodulo().Conexao, o, log_, [this](const platform::Documento& doc) {
        // With no output function set, the document handed over here is dropped and the run goes
        // on.
        if (const platform::FuncaoSaida& saida = platform::saida()) {
            platform::OpcoesSaida opcoes;
            opcoes.titulo = QStringLiteral("LOG DE INCONSISTÊNCIAS NAS EXPORTAÇÕES");
            saida(doc, opcoes);
        }
    });
    ProgressBar1->setValue(0);
    for (QWidget* w : std::initializer_list<QWidget*>{btransfere, bcancela, BitBtn3})
        w->setEnabled(true);
    for (QLineEdit* e : {ecaminho, DateEdit1, DateEdit2})
        e->setReadOnly(false);
    // This has to be cleared before the close below, or done() would postpone the closing once
    // more.
    ocupado_ = false;
    if (fecharAoTerminar_)
        QTimer::singleShot(0, this, [this] { close(); });
}

void Tfrmexporta::Add_Log(const QString& texto, CorLog cor) {
    anexarLinhaLog(RichEdit1, texto, cor);
    // Repaints the log line at once, but also delivers waiting key presses and clicks, so handlers
    // of this dialog can run before the export's call to Add_Log returns.
    QCoreApplication::processEvents();
}

void Tfrmexporta::done(int r) {
    // Esc, the return button, the menu and the window's own close button all arrive here, because
    // QDialog turns a close into reject() and that into done(). While the dialog stays visible,
    // QDialog ignores the close event.
    if (ocupado_) {  // the run ends first; the screen closes after it
        fecharAoTerminar_ = true;
        return;
    }
    QDialog::done(r);
}

void Tfrmexporta::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        bretorna->click();
        return;
    case Qt::Key_F2:
        // The button's enabled state serves as the lock for the key too: during a run F2 is
        // swallowed here and does nothing.
        if (btransfere->isEnabled())
            btransfere->click();
        return;
    case Qt::Key_F3:
        if (bcancela->isEnabled())
            bcancela->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Enter moves on: store, prefix, first date, last date, then the export button.
bool Tfrmexporta::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QWidget* proximo = alvo == COMBO_EMPRESA ? ecaminho
                               : alvo == ecaminho    ? DateEdit1
                               : alvo == DateEdit1   ? DateEdit2
                               : alvo == DateEdit2   ? static_cast<QWidget*>(btransfere)
                                                     : nullptr;
            // Returning true consumes the key, so neither the field nor the dialog handles Enter a
            // second time. An object outside the chain gives a null target and falls through to
            // the base class.
            if (proximo) {
                proximo->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace sped
