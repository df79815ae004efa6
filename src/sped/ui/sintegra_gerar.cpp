/*
 * Shows the dialog that collects the options of a Sintegra text file, runs its generation and lets
 * the user look over the result. The constructor builds the pages and ties the run object run_ to
 * the log and to the other screens. btgerarClick turns the controls into an OpcoesSintegra and
 * hands it to run_, which reports back through Add_Log while the call is still going on. Add_Log
 * pumps the event queue, so keys and clicks arrive in the middle of a run. The flags ocupado_ and
 * fecharAoTerminar_ keep that orderly: Esc interrupts, and a close waits until the run has
 * returned.
 */
#include "sped/ui/sintegra_gerar.h"
#include "sped/ui/fornecedor_sintegra.h"
#include "sped/ui/log_tela.h"
#include "sped/ui/revisao_sintegra.h"

#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/processos.h"
#include "cadastros/ui/cliente.h"
#include "core/ui/campos.h"
#include "db/erro.h"
#include "fiscal/ui/notafiscal.h"
#include "platform/caminhos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace sped {

namespace {

// A box made with mutavel false is disabled, so its tick is a fixed statement to the user:
// Registro 10 is made with true, false and stays ticked.
QCheckBox* caixa(const QString& texto, bool marcada, bool mutavel, QWidget* pai) {
    auto* c = new QCheckBox(texto, pai);
    c->setChecked(marcada);
    c->setEnabled(mutavel);
    return c;
}

}  // namespace

// run_ receives a callback into Add_Log, which writes to log, and log is created much further
// down. The callbacks capture this and look the widgets up only when called, so the order holds as
// long as nothing is logged before log exists. Signals are connected after the widgets they use
// are built, and the opening values are filled in last.
Tfrmsintegra_gerar::Tfrmsintegra_gerar(std::function<void()> abrirEmpresa, QWidget* pai,
                                       const QString& arquivoEstacao)
    : QDialog(pai),
      abrirEmpresa_(std::move(abrirEmpresa)),
      arquivoEstacao_(arquivoEstacao),
      run_(core::frmmodulo().Conexao, [this](const QString& t, CorLog c) { Add_Log(t, c); }) {
    setWindowTitle(QStringLiteral("Sintegra"));
    run_.limparLog = [this] { log->clear(); };
    auto* raiz = new QVBoxLayout(this);
    paginas = new QTabWidget(this);
    raiz->addWidget(paginas);

    // "Geração do Arquivo"
    auto* geracao = new QWidget(paginas);
    auto* g = new QVBoxLayout(geracao);
    auto* topo = new QGridLayout;
    COMBO_EMPRESA = new QComboBox(geracao);
    COMBO_EMPRESA->setObjectName(QStringLiteral("COMBO_EMPRESA"));
    lcnpj = new QLineEdit(geracao);
    lie = new QLineEdit(geracao);
    for (QLineEdit* e : {lcnpj, lie}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    ComboBox2 = new QComboBox(geracao);
    // The position of an item is its meaning: lerOpcoes sends the index plus one. The default
    // index 2 goes out as 3, matching the "3-" in its text, so inserting or reordering items
    // changes what is sent. ComboBox3 below works the same way.
    ComboBox2->addItems({QStringLiteral("1- Interestaduais somente operações sujeitas ao regime de Substituição Tributária"),
                         QStringLiteral("2- Interestaduais operações com ou sem Substituição Tributária "),
                         QStringLiteral("3- Totalidade das operações do informante")});
    ComboBox2->setCurrentIndex(2);
    ComboBox3 = new QComboBox(geracao);
    ComboBox3->addItems(
        {QStringLiteral("1- Normal"),
         QStringLiteral("2- Retificação total de arquivo: substituição total de informações prestadas pelo contribuinte "
                        "referentes a este período"),
         QStringLiteral("3- Retificação aditiva de arquivo: acréscimo de informação não incluída em arquivos já apresentados"),
         QStringLiteral("4- Desfazimento: arquivo de informação referente a operações/prestações não efetivadas . Neste "
                        "caso, o arquivo deverá conter, além dos registros tipo 10 e tipo 90, apenas os registros "
                        "Referentes as operações/prestações não efetivadas")});
    // Some of these texts run to well over a hundred characters. Sized to their contents, the
    // combos would force the whole window that wide, so the width is asked for by a minimum of 60
    // characters instead.
    for (QComboBox* c : {ComboBox2, ComboBox3}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(60);
    }
    DateEdit1 = new QLineEdit(geracao);
    DateEdit2 = new QLineEdit(geracao);
    core::campoData(DateEdit1);
    core::campoData(DateEdit2);
    topo->addWidget(new QLabel(QStringLiteral("Empresa:"), geracao), 0, 0);
    topo->addWidget(COMBO_EMPRESA, 0, 1, 1, 3);
    topo->addWidget(new QLabel(QStringLiteral("CNPJ:"), geracao), 1, 0);
    topo->addWidget(lcnpj, 1, 1);
    topo->addWidget(new QLabel(QStringLiteral("IE:"), geracao), 1, 2);
    topo->addWidget(lie, 1, 3);
    topo->addWidget(new QLabel(QStringLiteral("Natureza das Operações:"), geracao), 2, 0);
    topo->addWidget(ComboBox2, 2, 1, 1, 3);
    topo->addWidget(new QLabel(QStringLiteral("Finalidade do Arquivo:"), geracao), 3, 0);
    topo->addWidget(ComboBox3, 3, 1, 1, 3);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(DateEdit1);
    periodo->addWidget(new QLabel(QStringLiteral("a"), geracao));
    periodo->addWidget(DateEdit2);
    periodo->addStretch();
    topo->addWidget(new QLabel(QStringLiteral("Período:"), geracao), 4, 0);
    topo->addLayout(periodo, 4, 1, 1, 3);
    g->addLayout(topo);

    auto* registros = new QGroupBox(geracao);
    auto* r = new QGridLayout(registros);
    cb10 = caixa(QStringLiteral("Registro 10"), true, false, registros);
    cb11 = caixa(QStringLiteral("Registro 11"), true, false, registros);
    cb50 = caixa(QStringLiteral("Registro 50"), true, false, registros);
    cb54 = caixa(QStringLiteral("Registro 54"), true, true, registros);
    cb60M = caixa(QStringLiteral("Registro 60M"), true, true, registros);
    cb60A = caixa(QStringLiteral("Registro 60A"), true, true, registros);
    cb60D = caixa(QStringLiteral("Registro 60D"), true, true, registros);
    cb60I = caixa(QStringLiteral("Registro 60I"), true, true, registros);
    cb60R = caixa(QStringLiteral("Registro 60R"), true, true, registros);
    cb70 = caixa(QStringLiteral("Registro 70"), true, false, registros);
    cb74 = caixa(QStringLiteral("Registro 74"), false, true, registros);
    cb75 = caixa(QStringLiteral("Registro 75"), true, true, registros);
    cb90 = caixa(QStringLiteral("Registro 90"), true, false, registros);
    cbVenda = caixa(QStringLiteral("Produtos de Venda"), false, true, registros);
    cbConsumo = caixa(QStringLiteral("Consumo"), false, true, registros);
    cbInsumo = caixa(QStringLiteral("Insumo"), false, true, registros);
    cbMateria = caixa(QStringLiteral("Matéria-Prima"), false, true, registros);
    // The order of this list is the layout. The first 13 entries fill rows of seven and the last
    // four go to row 2: cb60R at index 8 lands on row 1, column 1, and cbVenda at 13 on row 2,
    // column 0. A register added before cbVenda means changing the 13 below as well.
    const QList<QCheckBox*> ordem{cb10, cb11, cb50, cb54, cb60M, cb60A, cb60D, cb60I, cb60R,
                                  cb70, cb74, cb75, cb90, cbVenda, cbConsumo, cbInsumo, cbMateria};
    for (int i = 0; i < ordem.size(); ++i)  // the registers on two rows, the product kinds on the third
        r->addWidget(ordem[i], i < 13 ? i / 7 : 2, i < 13 ? i % 7 : i - 13);
    g->addWidget(registros);

    auto* titulo = new QHBoxLayout;
    titulo->addWidget(new QLabel(QStringLiteral("Log de criação do arquivo SIntegra:"), geracao));
    titulo->addStretch();
    titulo->addWidget(new QLabel(QStringLiteral("Pressione Esc para Cancelar..."), geracao));
    g->addLayout(titulo);
    log = new QTextEdit(geracao);
    log->setReadOnly(true);
    log->setFocusPolicy(Qt::NoFocus);
    g->addWidget(log, 1);
    auto* botoes = new QHBoxLayout;
    btgerar = botaoComando(QStringLiteral("F2 | Gerar"), geracao);
    btabrir = botaoComando(QStringLiteral("F3 | Abrir"), geracao);
    btvalidar = botaoComando(QStringLiteral("F5 | Validar"), geracao);
    btsair = botaoComando(QStringLiteral("ESC | Sair"), geracao);
    botoes->addWidget(btgerar);
    botoes->addWidget(btabrir);
    botoes->addWidget(btvalidar);
    botoes->addStretch();
    botoes->addWidget(btsair);
    g->addLayout(botoes);
    paginas->addTab(geracao, QStringLiteral("Geração do Arquivo"));

    // "Configuração"
    auto* config = new QWidget(paginas);
    auto* c = new QGridLayout(config);
    edit1 = new QLineEdit(QStringLiteral("c:\\sintegra.txt"), config);
    ed_validador = new QLineEdit(config);
    btcaminho = botaoComando(QStringLiteral("..."), config);
    btvalidador_busca = botaoComando(QStringLiteral("..."), config);
    btsair2 = botaoComando(QStringLiteral("ESC | Sair"), config);
    c->addWidget(new QLabel(QStringLiteral("Caminho do Arquivo TXT:"), config), 0, 0);
    c->addWidget(edit1, 0, 1);
    c->addWidget(btcaminho, 0, 2);
    c->addWidget(new QLabel(QStringLiteral("Validador Sintegra:"), config), 1, 0);
    c->addWidget(ed_validador, 1, 1);
    c->addWidget(btvalidador_busca, 1, 2);
    c->setRowStretch(2, 1);
    c->addWidget(btsair2, 3, 2);
    paginas->addTab(config, QStringLiteral("Configuração"));

    // "Registros" and "CFOP": the review of the last build
    revisao = new PaginasRevisaoSintegra(
        core::frmmodulo().Conexao,
        {[this] { return core::lerCampoData(DateEdit1).data; }, [this] { return core::lerCampoData(DateEdit2).data; },
         [this] { return DateEdit1->text(); }, [this] { return DateEdit2->text(); },
         [this] { return cb74->isChecked(); }},
        paginas);
    // The functions handed over above are matched by position to the members of ContextoRevisao:
    // two dates, two texts, then the tick of Registro 74. They read the boxes at the moment of the
    // call, so the review pages follow later edits of the period.
    paginas->addTab(revisao, QStringLiteral("Registros"));
    auto* cfop = new QWidget(paginas);
    auto* lCfop = new QVBoxLayout(cfop);
    gCfop = new GradeRevisao(PaginaRevisao::Cfop, cfop);
    lCfop->addWidget(gCfop, 1);
    auto* rodapeCfop = new QHBoxLayout;
    rodapeCfop->addStretch();
    QPushButton* sairCfop = botaoComando(QStringLiteral("ESC | Sair"), cfop);
    rodapeCfop->addWidget(sairCfop);
    lCfop->addLayout(rodapeCfop);
    paginas->addTab(cfop, QStringLiteral("CFOP"));
    connect(sairCfop, &QPushButton::clicked, this, &QWidget::close);
    // Connected only after the tabs are added, because adding the first tab already emits
    // currentChanged. Each visit to a review page reads it again, so it shows the state after the
    // latest build. Database errors are caught here since an exception must not travel out of a
    // slot into Qt's event loop.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        try {
            if (paginas->widget(i) == revisao)
                revisao->carregar();
            else if (paginas->widget(i) == gCfop->parentWidget())
                gCfop->mostrar(lerPaginaRevisao(core::frmmodulo().Conexao, PaginaRevisao::Cfop, {}, {}, {}));
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Fechar"), this, [this] { close(); });
        menu.exec(mapToGlobal(p));
    });
    connect(btgerar, &QPushButton::clicked, this, &Tfrmsintegra_gerar::btgerarClick);
    connect(btabrir, &QPushButton::clicked, this, &Tfrmsintegra_gerar::btabrirClick);
    // The path is taken from the box at the time of the click, so a validator typed in but not yet
    // saved is already used.
    connect(btvalidar, &QPushButton::clicked, this, [this] { Exec_Validador(ed_validador->text()); });
    connect(btsair, &QPushButton::clicked, this, &QWidget::close);
    connect(btsair2, &QPushButton::clicked, this, &QWidget::close);
    // A cancelled choice gives no value and leaves the box as it was. The validator's search
    // button below follows the same rule.
    connect(btcaminho, &QPushButton::clicked, this, [this] {
        if (const auto f = core::dialogos().escolherArquivo(QStringLiteral("Caminho do Arquivo TXT"),
                                                            QStringLiteral("Texto (*.txt)"), true, edit1->text()))
            edit1->setText(*f);
    });
    connect(btvalidador_busca, &QPushButton::clicked, this, [this] {
        if (const auto f = core::dialogos().escolherArquivo(QStringLiteral("Validador Sintegra"), QString(), false,
                                                            ed_validador->text()))
            ed_validador->setText(*f);
    });
    connect(COMBO_EMPRESA, &QComboBox::currentIndexChanged, this, &Tfrmsintegra_gerar::mostrarEmpresa);
    connect(DateEdit1, &QLineEdit::editingFinished, this, &Tfrmsintegra_gerar::aplicarRegraDezembroJaneiro);
    // These five are the stops of the Enter chain in eventFilter. A new field needs both this
    // registration and a place in that chain.
    for (QWidget* w : std::initializer_list<QWidget*>{COMBO_EMPRESA, ComboBox2, ComboBox3, DateEdit1, DateEdit2})
        w->installEventFilter(this);

    // exec returns only when the customer screen is closed, so whoever calls this waits until the
    // user is done there.
    run_.aberturas.cliente = [this](const QString& codigo) {
        cadastros::Tfrmcliente tela(this);
        tela.posicionar(codigo);
        tela.exec();
    };
    run_.aberturas.notaFiscal = [this](const QString& numero) { fiscal::abrirNotaFiscalPorNumero(this, numero); };
    run_.aberturas.fornecedor = abridorFornecedor(this);

    // What the screen shows on opening.
    ed_validador->setText(lerValidadorSintegra(arquivoEstacao_));
    // The period offered is the whole previous month. On 31 March addMonths(-1) gives the last day
    // of February, from which the first is built as 1 February, and the end is the last day of
    // that same month. In January the year steps back too.
    const QDate anterior = QDate::currentDate().addMonths(-1);
    const QDate primeiro(anterior.year(), anterior.month(), 1);
    core::mostrarData(DateEdit1, primeiro);
    core::mostrarData(DateEdit2, core::UltimoDiaMes(QDateTime(primeiro, QTime(0, 0))).date());
    // Called by hand because editingFinished answers to the user's editing, not to a date put in
    // by code.
    aplicarRegraDezembroJaneiro();
    // The list must be filled before the combo: the first addItem moves the current index from -1
    // to 0 and so calls mostrarEmpresa, which looks into empresas_.
    empresas_ = lerEmpresasSintegra(core::frmmodulo().Conexao);
    for (const EmpresaSintegra& e : empresas_)
        COMBO_EMPRESA->addItem(e.filial);
    // With no companies the index never changes and no signal comes, so this call is what settles
    // the two fields in that case.
    mostrarEmpresa();
    COMBO_EMPRESA->setFocus();
    resize(900, 640);
}

Tfrmsintegra_gerar::~Tfrmsintegra_gerar() = default;

// Combo rows and empresas_ share their index, which holds only while the items are added in list
// order and the combo is not sorted. With nothing selected the index is -1 and both fields are
// blanked.
void Tfrmsintegra_gerar::mostrarEmpresa() {
    const int i = COMBO_EMPRESA->currentIndex();
    const bool ha = i >= 0 && i < static_cast<int>(empresas_.size());
    lcnpj->setText(ha ? empresas_[static_cast<size_t>(i)].cnpj : QString());
    lie->setText(ha ? empresas_[static_cast<size_t>(i)].ie : QString());
}

// Ticks, never clears.
void Tfrmsintegra_gerar::aplicarRegraDezembroJaneiro() {
    const core::DataDigitada d = core::lerCampoData(DateEdit1);
    // An empty or half-typed date leaves the ticks alone. Since the rule only adds ticks, moving
    // on to another month does not take back those already set.
    if (d.estado == core::DataDigitada::Valida && regraDezembroJaneiro(d.data))
        for (QCheckBox* c : {cb74, cbVenda, cbConsumo, cbInsumo, cbMateria})
            c->setChecked(true);
}

// Takes a snapshot of the controls, so later changes on the screen do not reach a run already
// started. Without a valid selection empresa keeps its default value.
OpcoesSintegra Tfrmsintegra_gerar::lerOpcoes() const {
    OpcoesSintegra o;
    const int i = COMBO_EMPRESA->currentIndex();
    if (i >= 0 && i < static_cast<int>(empresas_.size()))
        o.empresa = empresas_[static_cast<size_t>(i)];
    // The dates go over as the text typed, with no check here; an incomplete one reaches the run
    // as it stands.
    o.dataInicial = DateEdit1->text();
    o.dataFinal = DateEdit2->text();
    o.natureza = ComboBox2->currentIndex() + 1;
    o.finalidade = ComboBox3->currentIndex() + 1;
    o.caminho = edit1->text();
    o.registro50 = cb50->isChecked();
    o.registro54 = cb54->isChecked();
    o.registro60M = cb60M->isChecked();
    o.registro60A = cb60A->isChecked();
    o.registro60D = cb60D->isChecked();
    o.registro60I = cb60I->isChecked();
    o.registro60R = cb60R->isChecked();
    o.registro70 = cb70->isChecked();
    o.registro74 = cb74->isChecked();
    o.registro75 = cb75->isChecked();
    o.registro90 = cb90->isChecked();
    return o;
}

// The whole run keeps "Gerar", "Abrir" and the output path locked: the path is
// the one the run started with, and F2 cannot start a second run.
void Tfrmsintegra_gerar::btgerarClick() {
    if (ocupado_ || !btgerar->isEnabled())
        return;
    // Set before anything else because the run handles events while it works: done and
    // keyPressEvent depend on this flag to tell a run under way from an idle screen.
    ocupado_ = true;
    // Focus is moved before btgerar is disabled, since Qt would otherwise pass it to some other
    // widget by itself. On a button, Esc still reaches keyPressEvent.
    btvalidar->setFocus();
    btgerar->setEnabled(false);
    btabrir->setEnabled(false);
    edit1->setReadOnly(true);
    try {
        // Blocks until the run ends or is interrupted. Both error types are caught so that the
        // unlocking below still takes place after a failure.
        fim_ = run_.btgerarClick(lerOpcoes(), core::frmmodulo().cod_usuario);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Cleared before the close is queued further down; while it is set, done would only postpone
    // the close again.
    ocupado_ = false;
    btgerar->setEnabled(true);
    btabrir->setEnabled(true);
    edit1->setReadOnly(false);
    btvalidar->setFocus();
    if (fim_ == FimGeracao::AbrirEmpresa && abrirEmpresa_)
        abrirEmpresa_();
    // The close is left to the next turn of the event loop, so this slot has returned by then.
    // With this as the timer's context, the call is dropped if the dialog is destroyed first.
    if (fecharAoTerminar_)
        QTimer::singleShot(0, this, [this] { close(); });
}

// The state's program started by its own path, with no shell between; a path
// that is no program goes to the desktop's opener, and a missing one is
// offered a search (Exec_File).
void Tfrmsintegra_gerar::Exec_Validador(const QString& caminho) {
    const QString mapeado = platform::mapearCaminho(caminho);
    const QFileInfo info(mapeado);
    if (info.isFile() && info.isExecutable()) {
        // The mapped path is what gets started, while the message on failure shows the path as the
        // user entered it.
        if (!core::ExecutePrograma(mapeado))
            core::dialogos().informacao(QStringLiteral("Ombrisa Sistemas"), core::mensagemExecFile(11, caminho));
        return;
    }
    QString escolhido;
    // escolhido stays empty unless the search yields a file. A file found only replaces the text
    // in the box: it is started by the next "Validar" and stored when the screen closes.
    core::Exec_File(mapeado, &escolhido);
    if (!escolhido.isEmpty())
        ed_validador->setText(escolhido);
}

void Tfrmsintegra_gerar::btabrirClick() {
    // The program comes from the constant kValidador2010, not from the validator box on
    // "Configuração". If the mapped path is no existing file, the click does nothing.
    const QString programa = platform::mapearCaminho(kValidador2010);
    if (QFileInfo(programa).isFile())
        core::ExecutePrograma(programa, {QStringLiteral("\\sintegra.txt")});
}

void Tfrmsintegra_gerar::Add_Log(const QString& texto, CorLog cor) {
    anexarLinhaLog(log, texto, cor);
    // The run occupies the interface thread, so without this the log would not repaint and Esc
    // would wait until the end. It also lets other slots run in the middle of a generation, which
    // is why btgerarClick locks its controls first.
    QCoreApplication::processEvents();
}

// The exit buttons, the menu, Esc and the window's own close button all end up here, as QDialog
// turns a close into reject and then done. Returning without calling the base keeps the dialog
// visible, and Qt then ignores the close.
void Tfrmsintegra_gerar::done(int r) {
    if (ocupado_) {  // the run ends first; the screen closes after it
        fecharAoTerminar_ = true;
        return;
    }
    // A failed save is reported but does not hold the screen open. The station file is the same
    // one the constructor read the path from.
    if (!gravarValidadorSintegra(ed_validador->text(), arquivoEstacao_))
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível gravar o caminho do validador nas configurações "
                                             "desta estação."));
    QDialog::done(r);
}

// Handled keys return without reaching QDialog, whose own answer to Esc is to reject the dialog;
// during a run that would request a close instead of an interruption. F5 has no check because
// btvalidar is not locked while a run is going on.
void Tfrmsintegra_gerar::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        // Esc stops a generation under way; otherwise it is the "ESC | Sair" its buttons name
        if (ocupado_)
            run_.interromper();
        else
            close();
        return;
    case Qt::Key_F2:
        if (btgerar->isEnabled())
            btgerar->click();
        return;
    case Qt::Key_F3:
        if (btabrir->isEnabled())
            btabrir->click();
        return;
    case Qt::Key_F5:
        btvalidar->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Enter moves on: company to nature, nature to purpose, purpose to the first
// date, first date to the last, the last date to "Gerar".
bool Tfrmsintegra_gerar::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The cast gives the inner branches the common type QWidget*; a line edit and a push
            // button pointer in one conditional would not compile without it. Any other object
            // yields null and keeps its normal Enter.
            QWidget* proximo = alvo == COMBO_EMPRESA ? ComboBox2
                               : alvo == ComboBox2   ? ComboBox3
                               : alvo == ComboBox3   ? DateEdit1
                               : alvo == DateEdit1   ? DateEdit2
                               : alvo == DateEdit2   ? static_cast<QWidget*>(btgerar)
                                                     : nullptr;
            if (proximo) {
                // Leaving the first date this way makes it lose focus, which is what emits
                // editingFinished and applies the rule for the ticks.
                proximo->setFocus();
                // The key is swallowed here; passed on, Enter could also press the dialog's
                // default button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace sped
