/*
 * Builds the window that lists outgoing invoices and runs the commands on the selected one.
 * Filtrar reads the filter fields into filtro_ and the matching invoices into relacao_, mostrar
 * redraws the grid from it, and lerMais appends further blocks under the same filter. Grid row r
 * stands for relacao_.notas[r], so the two must change together. A change of row passes through
 * linhaMudou, which sets the NF-e buttons by the invoice's state, while negados_ keeps off those
 * the user's rights denied. The constructor only builds and connects; the first showEvent loads
 * the data.
 */
#include "fiscal/ui/notafiscal_menu.h"

#include "cadastros/ui/xloc_cliente.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "fiscal/ui/lista_notasaida.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "fiscal/comandos_nota.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "cadastros/ui/arquivo_texto_nfe.h"
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/grades_fiscais.h"
#include "fiscal/ui/integracaonfe_emporium.h"
#include "fiscal/ui/memorando_menu.h"
#include "fiscal/ui/notafiscal_cancelar.h"
#include "fiscal/ui/nfe_configuracao.h"
#include "fiscal/ui/nfe_emissao.h"
#include "fiscal/ui/nfe_resposta.h"
#include "fiscal/ui/notafiscal_eventos.h"
#include "fiscal/ui/notafiscal.h"

#include <QAction>
#include <QCloseEvent>
#include <QTimer>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fiscal {

namespace {

// The focused edit's colour (the Delphi value 10550008) and the window's.
const QString kFoco = QStringLiteral("background-color: rgb(248, 250, 160)");

// The order here is the column order: the widths in the constructor and the texts in
// preencherLinhas are matched to it by position, so a column added or moved must change in all
// three.
const QStringList kTitulos = {
    QStringLiteral("SIT"),   QStringLiteral("NUMERO"), QStringLiteral("E/S"),    QStringLiteral("Emissão"),
    QStringLiteral("Cliente"), QStringLiteral("Mod."), QStringLiteral("Série"),  QStringLiteral("CFOP"),
    QStringLiteral("Total"), QStringLiteral("Desc."),  QStringLiteral("Desc.It"), QStringLiteral("ICMS\nBase Cálc."),
    QStringLiteral("ICMS\nValor"), QStringLiteral("NFe")};
// Zero-based index of the last of the 14 titles; it has to move if a column is inserted before it.
constexpr int kColunaNFe = 13;

// The circle is 14 pixels wide inside a 16-pixel transparent square, which leaves a pixel on every
// side for its darker outline. An empty letter gives a plain circle.
QIcon bolinha(const QColor& cor, const QString& letra) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(cor);
    g.setPen(cor.darker(160));
    g.drawEllipse(1, 1, 14, 14);
    QFont f = g.font();
    f.setPixelSize(10);
    f.setBold(true);
    g.setFont(f);
    // Lightness is the mean of the strongest and weakest channel: grey (190, 190, 190) gives 190
    // and a black letter, yellow (240, 200, 40) gives 140 and a white one.
    g.setPen(cor.lightness() > 150 ? Qt::black : Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letra);
    return QIcon(p);
}

QString valor(const core::Moeda& v) { return core::textoMascara(v, QStringLiteral("###,###,##0.00")); }

}  // namespace

// A state outside the six gives a null icon, so its cell shows no picture. The legend draws with
// this same function, which keeps the list and its key alike.
QIcon iconeSituacaoNFe(int situacao) {
    switch (situacao) {
    case AguardandoValidacao: return bolinha(QColor(190, 190, 190), QStringLiteral("?"));
    case Validada: return bolinha(QColor(40, 110, 220), QStringLiteral("V"));
    case Enviada: return bolinha(QColor(240, 200, 40), QStringLiteral("E"));
    case Aceita: return bolinha(QColor(40, 160, 60), QStringLiteral("A"));
    case Rejeitada: return bolinha(QColor(220, 50, 40), QStringLiteral("R"));
    case CanceladaNFe: return bolinha(QColor(40, 40, 40), QStringLiteral("C"));
    default: return {};
    }
}

// Circles without a letter, which sets them apart from the NF-e states. Situation 1, the green
// one, is the value Alterar demands and Zerar refuses; values other than 1 and 2 show nothing.
QIcon iconeSituacaoNota(int situacao) {
    if (situacao == 1)
        return bolinha(QColor(40, 160, 60), QString());
    if (situacao == 2)
        return bolinha(QColor(220, 50, 40), QString());
    return {};
}

namespace {

// The six states with their pictures and texts, for the list's panel and the dialog.
QWidget* quadroLegenda() {
    // Returns a new widget with no parent on each call, so the list and the dialog each own a
    // copy; the layout it is added to takes ownership.
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 2, 4, 2);
    int i = 0;
    // Walks the enum by number, so the states must stay consecutive from AguardandoValidacao to
    // CanceladaNFe.
    for (int s = AguardandoValidacao; s <= CanceladaNFe; ++s, ++i) {
        auto* figura = new QLabel;
        figura->setPixmap(iconeSituacaoNFe(s).pixmap(16, 16));
        auto* texto = new QLabel(legendaSituacaoNFe(s));
        texto->setObjectName(QStringLiteral("legenda%1").arg(s));
        // States fill two rows, downwards first, with two grid columns for each pair. For i = 3
        // the row is 1, the picture goes in column 2 and the text in column 3.
        g->addWidget(figura, i % 2, (i / 2) * 2);
        g->addWidget(texto, i % 2, (i / 2) * 2 + 1);
    }
    // Six states use columns 0 to 5; the empty column 6 takes the spare width and keeps pictures
    // and texts together on the left.
    g->setColumnStretch(6, 1);
    return w;
}

}  // namespace

TfrmNFE_legenda::TfrmNFE_legenda(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmNFE_legenda"));
    setWindowTitle(QStringLiteral("NFe | Legenda"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(quadroLegenda());
    bfechar = new QPushButton(QStringLiteral("Fechar"));
    bfechar->setObjectName(QStringLiteral("bfechar"));
    l->addWidget(bfechar, 0, Qt::AlignRight);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::accept);
}

// The order matters near the end: the buttons must exist and be named before the rights are
// applied, and the rights must be recorded before the first button state is set.
Tfrmnotafiscal_menu::Tfrmnotafiscal_menu(QWidget* pai, const QString& arquivoIni) : QDialog(pai) {
    setObjectName(QStringLiteral("frmnotafiscal_menu"));
    setWindowTitle(QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA | Relação"));
    auto* raiz = new QVBoxLayout(this);
    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    raiz->addWidget(paginas);

    auto* relacao = new QWidget;
    auto* lr = new QVBoxLayout(relacao);
    auto* filtros = new QHBoxLayout;
    auto rotulo = [](const QString& t) { return new QLabel(t); };
    ecliente = new QLineEdit;
    ecliente->setObjectName(QStringLiteral("ecliente"));
    ecliente->setPlaceholderText(QStringLiteral("F6 localiza"));
    bcliente = new QPushButton(QStringLiteral("..."));
    bcliente->setObjectName(QStringLiteral("bcliente"));
    // Without focus of its own, the button leaves the focus where it was when clicked and is
    // skipped by Tab and by focusNextChild.
    bcliente->setFocusPolicy(Qt::NoFocus);
    bcliente->setMaximumWidth(32);
    ENUMERO = new QLineEdit(QStringLiteral("000000"));
    ENUMERO->setObjectName(QStringLiteral("ENUMERO"));
    ENUMERO->setMaximumWidth(80);
    const auto periodo = periodoInicialNotas(QDate::currentDate());
    DateEdit1 = new QDateEdit(periodo.first);
    DateEdit2 = new QDateEdit(periodo.second);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    filtros->addWidget(rotulo(QStringLiteral("Cliente (F6):")));
    filtros->addWidget(ecliente, 3);
    filtros->addWidget(bcliente);
    filtros->addWidget(rotulo(QStringLiteral("Número:")));
    filtros->addWidget(ENUMERO);
    filtros->addWidget(rotulo(QStringLiteral("Lançamento:")));
    filtros->addWidget(DateEdit1);
    filtros->addWidget(rotulo(QStringLiteral("a")));
    filtros->addWidget(DateEdit2);
    filtros->addWidget(bfiltrar);
    lr->addLayout(filtros);

    pn_nfe = new QWidget;
    pn_nfe->setObjectName(QStringLiteral("pn_nfe"));
    auto* ln = new QHBoxLayout(pn_nfe);
    ln->setContentsMargins(0, 0, 0, 0);
    btransmitir = new QPushButton(QStringLiteral("Transmitir"));
    btransmitir->setObjectName(QStringLiteral("btransmitir"));
    binfo = new QPushButton(QStringLiteral("Info"));
    binfo->setObjectName(QStringLiteral("binfo"));
    ln->addWidget(btransmitir);
    ln->addWidget(binfo);
    ln->addStretch();
    lr->addWidget(pn_nfe);

    auto* meio = new QHBoxLayout;
    grid = new QTableWidget(0, kTitulos.size());
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(kTitulos);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: #eef3fa; }"
                                       "QTableWidget::item:selected { background: #2a5a9a; color: white; }"));
    // One width for each entry of kTitulos, in the same order; the loop below indexes this array
    // by the number of titles, so it must not be shorter.
    const int larguras[] = {34, 62, 34, 78, 250, 40, 40, 48, 86, 70, 70, 86, 80, 38};
    for (int c = 0; c < kTitulos.size(); ++c)
        grid->setColumnWidth(c, larguras[c]);
    // Needed for Enter, which opens the current invoice instead of reaching the dialog's own
    // handling.
    grid->installEventFilter(this);
    meio->addWidget(grid, 1);

    // The botao lambda holds this pointer by reference and adds to the layout it points to at the
    // time of the call. It must therefore be set before the first button and set again for the
    // bottom row.
    QBoxLayout* barra = nullptr;
    auto botao = [&barra](QPushButton*& b, const char* nome, const QString& texto) {
        b = new QPushButton(texto);
        // The object name is more than a label: negados_ stores it and habilitar looks it up, so a
        // renamed button must keep both sides in step.
        b->setObjectName(QString::fromLatin1(nome));
        barra->addWidget(b);
    };
    auto* barraNFe = new QVBoxLayout;
    barra = barraNFe;
    // the names the rights group gives the irreversible NF-e acts
    botao(benviar, "btn464814", QStringLiteral("Enviar"));
    botao(bdanfe, "bdanfe", QStringLiteral("DANFE"));
    botao(bconsultar, "bconsultar", QStringLiteral("Consultar"));
    botao(bemail, "bemail", QStringLiteral("Email"));
    botao(bstatus, "bstatus", QStringLiteral("Status do Servidor"));
    botao(bconfiguracoes, "bconfiguracoes", QStringLiteral("Configurações"));
    botao(bcancelar_nfe, "btnf77786", QStringLiteral("Cancelar"));
    botao(bcce, "btnrt78942", QStringLiteral("CCE"));
    botao(bimprimir_cce, "bimprimir_cce", QStringLiteral("Imprimir CCe"));
    botao(binutilizar, "btnfff403113", QStringLiteral("Inutilizar Numeração"));
    barraNFe->addStretch();
    meio->addLayout(barraNFe);
    lr->addLayout(meio, 1);

    auto* rodape = new QHBoxLayout;
    lempresa = new QLabel;
    rqde = new QLabel(QStringLiteral("0"));
    rtotal = new QLabel(QStringLiteral("0,00"));
    lempresa->setObjectName(QStringLiteral("lempresa"));
    rqde->setObjectName(QStringLiteral("rqde"));
    rtotal->setObjectName(QStringLiteral("rtotal"));
    rodape->addWidget(rotulo(QStringLiteral("Empresa:")));
    rodape->addWidget(lempresa, 1);
    rodape->addWidget(rotulo(QStringLiteral("Quantidade de Documentos Fiscais:")));
    rodape->addWidget(rqde);
    rodape->addSpacing(16);
    rodape->addWidget(rotulo(QStringLiteral("Total:")));
    rodape->addWidget(rtotal);
    lr->addLayout(rodape);

    plegenda = quadroLegenda();
    plegenda->setObjectName(QStringLiteral("plegenda"));
    lr->addWidget(plegenda);

    auto* botoes = new QHBoxLayout;
    // From here on botao fills the bottom row instead of the NF-e column.
    barra = botoes;
    botao(bincluir, "bincluir", QStringLiteral("F2 | Incluir"));
    botao(bitbtn6, "bitbtn6", QStringLiteral("F3 | Alterar"));
    botao(bexcluir, "bexcluir", QStringLiteral("Del | Excluir"));
    botao(bcancelar, "bcancelar", QStringLiteral("F4 | Cancelar Nota"));
    botao(bimprimir, "bimprimir", QStringLiteral("F7 | Imprimir"));
    botao(brelatorio, "brelatorio", QStringLiteral("F8 | Relatórios"));
    botao(btabela, "btabela", QStringLiteral("Funções"));
    botao(bintegracao, "bintegracao", QStringLiteral("Integração"));
    botoes->addStretch();
    botao(bsair, "bsair", QStringLiteral("ESC | Sair"));
    lr->addLayout(botoes);

    menuFuncoes = new QMenu(this);
    menuFuncoes->setObjectName(QStringLiteral("menuFuncoes"));
    auto entrada = [&](const char* nome, const QString& texto) {
        QAction* a = menuFuncoes->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    aExportar = entrada("Nfe1", QStringLiteral("Nfe - Exportar Nota Fiscal"));
    aInutilizarNota = entrada("InutilizarNota1", QStringLiteral("Inutilizar Nota Fiscal Eletronica"));
    aZerar = entrada("Zerar1", QStringLiteral("Zerar Nota Fiscal Cancelada"));
    menuFuncoes->addSeparator();
    aModelos = entrada("Modelos1", QStringLiteral("Modelos de Notas Fiscais"));
    aCfop = entrada("CFOP1", QStringLiteral("CFOP"));
    aCst = entrada("CST1", QStringLiteral("CST"));
    menuFuncoes->addSeparator();
    aMemorando = entrada("Memorando1", QStringLiteral("Memorando de Exportação"));
    // With a menu set, a click on the button opens it, so btabela needs no connection of its own.
    btabela->setMenu(menuFuncoes);

    // the grid's pop-up with the keys of the screen
    pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("pop"));
    // Each action goes into the pop-up and also onto the dialog. A shortcut works through the
    // widgets its action belongs to, and the pop-up is hidden while the user works in the grid, so
    // addAction on the window is what keeps the key alive.
    auto tecla = [&](QAction*& a, const char* nome, const QString& texto, const QKeySequence& k) {
        a = pop->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(k);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    };
    tecla(Incluir2, "Incluir2", QStringLiteral("Incluir"), QKeySequence(Qt::Key_F2));
    tecla(Cancelar1, "Cancelar1", QStringLiteral("Cancelar"), QKeySequence(Qt::Key_F4));
    tecla(Localizar1, "LocalizarFiltro1", QStringLiteral("Localizar / Filtro"), QKeySequence(Qt::Key_F6));
    tecla(Imprimir1, "Imprimir1", QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F7));
    tecla(Relatrios2, "Relatrios2", QStringLiteral("Relatórios"), QKeySequence(Qt::Key_F8));
    tecla(Confirmar1, "ConfirmarNotaFiscal1", QStringLiteral("Confirmar Nota Fiscal"), QKeySequence(Qt::Key_F10));
    tecla(Sair1, "Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position comes in viewport coordinates, so the viewport does the
    // mapping; the grid's own mapping would shift the menu by the header's height.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pop->popup(grid->viewport()->mapToGlobal(p)); });

    paginas->addTab(relacao, QStringLiteral("Relação"));
    painelConfiguracao = new PainelConfiguracaoNFe(componentes.DUVoNFe1, arquivoIni);
    painelConfiguracao->setObjectName(QStringLiteral("painelConfiguracao"));
    paginas->addTab(painelConfiguracao, QStringLiteral("Configurações"));
    // Stays hidden until the settings panel signals that the integration is enabled.
    bintegracao->setVisible(false);
    connect(painelConfiguracao, &PainelConfiguracaoNFe::integracaoHabilitada, bintegracao, &QWidget::setVisible);
    pn_nfe_log = new PainelRespostaNFe;
    // addTab returns the new tab's index, which is used at once to hide it: the answer page exists
    // from the start but is not offered yet.
    paginas->setTabVisible(paginas->addTab(pn_nfe_log, pn_nfe_log->ltitulo->text()), false);
    // Built after the answer panel, which it receives by reference, and before the connections
    // below, which use it as their receiver.
    emissao = new ComandosEmissaoNFe(*this, *pn_nfe_log);

    connect(bincluir, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::Incluir);
    connect(bcancelar, &QPushButton::clicked, this, [this] { cancelarNotaDaLista(*this); });
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::Imprimir);
    connect(brelatorio, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::Relatorios);
    // The ini path is captured by value because the constructor's argument is gone by the time of
    // the click. The list is read again when the integration returns.
    connect(bintegracao, &QPushButton::clicked, this, [this, arquivoIni] {
        abrirIntegracaoPdv(arquivoIni, this);
        Filtrar();
    });
    connect(btransmitir, &QPushButton::clicked, emissao, &ComandosEmissaoNFe::Transmitir);
    connect(benviar, &QPushButton::clicked, emissao, &ComandosEmissaoNFe::Enviar);
    connect(bdanfe, &QPushButton::clicked, emissao, &ComandosEmissaoNFe::DANFE);
    connect(bconsultar, &QPushButton::clicked, emissao, &ComandosEmissaoNFe::Consultar);
    connect(bemail, &QPushButton::clicked, emissao, &ComandosEmissaoNFe::Email);
    connect(bstatus, &QPushButton::clicked, emissao, &ComandosEmissaoNFe::StatusServidor);
    connect(bcancelar_nfe, &QPushButton::clicked, this, [this] { CancelarNFe(*this); });
    connect(bcce, &QPushButton::clicked, this, [this] { CartaCorrecaoNFe(*this); });
    connect(bimprimir_cce, &QPushButton::clicked, this, [this] { ImprimirCartaCorrecaoNFe(*this); });
    connect(binutilizar, &QPushButton::clicked, this, [this] { InutilizarNumeracaoNFe(*this); });
    // With no current row notaAtual gives null and the click does nothing.
    connect(aExportar, &QAction::triggered, this, [this] {
        if (const NotaSaidaListada* n = notaAtual())
            exportarNotaTxtDaLista(n->codigo, n->numero);
    });
    connect(aInutilizarNota, &QAction::triggered, this, [this] { InutilizarNotaNFe(*this); });
    connect(aMemorando, &QAction::triggered, this, [this] { Tfrmmemorando_menu(this).exec(); });
    connect(Incluir2, &QAction::triggered, this, &Tfrmnotafiscal_menu::Incluir);
    connect(Cancelar1, &QAction::triggered, this, [this] { cancelarNotaDaLista(*this); });
    connect(Imprimir1, &QAction::triggered, this, &Tfrmnotafiscal_menu::Imprimir);
    connect(Relatrios2, &QAction::triggered, this, &Tfrmnotafiscal_menu::Relatorios);
    connect(aModelos, &QAction::triggered, this, [this] { Tfrmmodelo_fiscal(this).exec(); });
    connect(aCfop, &QAction::triggered, this, [this] { Tfrmcfop(this).exec(); });
    connect(aCst, &QAction::triggered, this, [this] { Tfrmcst(this).exec(); });
    connect(Sair1, &QAction::triggered, this, &QDialog::reject);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::Filtrar);
    connect(bitbtn6, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::Alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::Excluir);
    connect(aZerar, &QAction::triggered, this, &Tfrmnotafiscal_menu::Zerar);
    connect(binfo, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::mostrarLegenda);
    connect(bconfiguracoes, &QPushButton::clicked, this, [this] { paginas->setCurrentWidget(painelConfiguracao); });
    connect(bcliente, &QPushButton::clicked, this, &Tfrmnotafiscal_menu::escolherCliente);
    // The signal also comes when only the column changes; linhaMudou then just sets the same state
    // again.
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { linhaMudou(); });
    // the rows come in blocks: the next one when the grid reaches the last read
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Appended rows raise the maximum, so the bar is no longer at its end and the next block
        // waits until the user scrolls down again.
        if (v >= grid->verticalScrollBar()->maximum())
            lerMais();
    });
    // a title click reads the list again, in number order
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { Filtrar(); });
    // The casts give the braces a single element type, since the fields are of different classes.
    // The filter gives these four their focus colour and their Enter key.
    for (QWidget* w : {static_cast<QWidget*>(ecliente), static_cast<QWidget*>(ENUMERO),
                       static_cast<QWidget*>(DateEdit1), static_cast<QWidget*>(DateEdit2)})
        w->installEventFilter(this);

    // The user's rights first; the state of a row never turns on what they turned off.
    core::aplicarDireitosControles(this, QStringLiteral("Relacao Nota Fiscal Eletronica"));
    // At this point a disabled button can only mean a denied right. After aplicarBotoes it could
    // just as well mean the invoice's state, so the names must be collected before that call.
    for (QPushButton* b : {benviar, bcancelar_nfe, bcce, binutilizar})
        if (!b->isEnabled())
            negados_.insert(b->objectName());
    aplicarBotoes(botoesIniciaisNFe());
    resize(1360, 720);
}

// The panel holds the component by reference: it goes before the component does.
Tfrmnotafiscal_menu::~Tfrmnotafiscal_menu() { delete painelConfiguracao; }

bool Tfrmnotafiscal_menu::usaNFe() const { return core::frmmodulo().config.vusa_nfe == QLatin1String("1"); }

// Both conditions must hold: the state allows the act and the right was not denied. Enabling one
// of the recorded buttons elsewhere without this check would bypass the denial.
void Tfrmnotafiscal_menu::habilitar(QWidget* w, bool ligado) { w->setEnabled(ligado && !negados_.contains(w->objectName())); }

void Tfrmnotafiscal_menu::aplicarBotoes(const BotoesNFe& b) {
    habilitar(benviar, b.enviar);
    habilitar(btransmitir, b.transmitir);
    habilitar(bdanfe, b.danfe);
    habilitar(bconsultar, b.consultar);
    habilitar(bcancelar_nfe, b.cancelar);
    habilitar(bemail, b.email);
    habilitar(bcce, b.cce);
    habilitar(bimprimir_cce, b.imprimirCce);
    // These three do not depend on the selected invoice. They still pass through habilitar,
    // because binutilizar is among the buttons a right can deny.
    for (QPushButton* sempre : {bstatus, bconfiguracoes, binutilizar})
        habilitar(sempre, true);
}

// The loading runs on the first show only. Show events come again, for example when a minimised
// window is restored, and must not reset the selection or repeat the start-up work.
void Tfrmnotafiscal_menu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (mostrada_)
        return;
    mostrada_ = true;
    pn_nfe->setVisible(usaNFe());
    if (usaNFe())
        painelConfiguracao->AplicarConfiguracaoNFe();
    Filtrar();
    // the notes whose answer was lost are settled once the list is up
    if (usaNFe())
        QTimer::singleShot(0, emissao, &ComandosEmissaoNFe::acertarPendentes);
    // Opened with this tag, the window goes straight to the invoice whose number the shared module
    // holds.
    if (Tag == 100) {
        const QString numero = core::frmmodulo().NUMERO_CUPOM_FISCAL;
        // When r passes the rows already read, lerMais fetches the next block and the search goes
        // on; its false ends the loop. With 50 rows read out of 70, r = 50 triggers a read and r =
        // 70 stops. A number that is not found leaves the selection as it was.
        for (int r = 0; r < relacao_.notas.size() || lerMais(); ++r)
            if (relacao_.notas[r].numero == numero) {
                grid->setCurrentCell(r, 1);
                break;
            }
    }
    grid->setFocus();
}

// The Escape action and the ESC button both end here. While an NF-e command is running the request
// is dropped, since that command works on this window and its answer panel.
void Tfrmnotafiscal_menu::reject() {
    if (!emissao->ocupado())
        QDialog::reject();
}

void Tfrmnotafiscal_menu::closeEvent(QCloseEvent* e) {
    // Closing by the title bar follows the same rule as reject; ignoring the event keeps the
    // window open.
    if (emissao->ocupado()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// The pointer looks into relacao_.notas, so it holds only until Filtrar replaces the list or
// lerMais makes it grow. Copy what is needed before calling either. It is null when the grid is
// empty or has no current row.
const NotaSaidaListada* Tfrmnotafiscal_menu::notaAtual() const {
    const int r = grid->currentRow();
    return r >= 0 && r < relacao_.notas.size() ? &relacao_.notas[r] : nullptr;
}

void Tfrmnotafiscal_menu::Filtrar() {
    const NotaSaidaListada* atual = notaAtual();
    // A copy, because the read below replaces the list that atual points into.
    const QString codigo = atual ? atual->codigo : QString();
    // as many rows as were shown, so the current one stays among them
    const int linhas = std::max<int>(kBlocoNotas, static_cast<int>(relacao_.notas.size()));
    try {
        // The filter is kept as it was at this read, so later blocks match the rows on screen even
        // if the user has edited the fields since.
        filtro_ = FiltroNotaSaida{ecliente->text(), ENUMERO->text(), DateEdit1->date(), DateEdit2->date()};
        relacao_ = listarNotasSaida(core::frmmodulo().Conexao, filtro_, linhas);
    } catch (const db::Erro& e) {
        // A failed read leaves an empty list rather than the old rows under a new filter; mostrar
        // then clears the grid and the totals.
        relacao_ = {};
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    mostrar(codigo);
}

void Tfrmnotafiscal_menu::mostrar(const QString& codigoAtual) {
    // Signals are held back while the rows are rebuilt, so linhaMudou does not run for rows that
    // come and go.
    grid->blockSignals(true);
    grid->setRowCount(0);
    preencherLinhas(0);
    // The first row is the fallback when the previous invoice is no longer in the list; -1 means
    // there is nothing to select.
    int atual = relacao_.notas.isEmpty() ? -1 : 0;
    for (int r = 0; r < relacao_.notas.size(); ++r)
        if (relacao_.notas[r].codigo == codigoAtual)
            atual = r;
    grid->blockSignals(false);
    // This is the number of invoices the filter finds, which can exceed the rows read so far;
    // lerMais compares against the same figure.
    rqde->setText(core::textoMascara(core::Moeda::deDouble(relacao_.quantidade), QStringLiteral(",0")));
    rtotal->setText(core::textoMascara(relacao_.total, QStringLiteral(",0.00")));
    if (atual >= 0)
        grid->setCurrentCell(atual, 1);
    // Called directly because an empty list selects no cell and so raises no signal, yet the
    // company label must still be cleared.
    linhaMudou();
}

// Fills rows from `de` to the end and leaves earlier ones alone: mostrar passes 0 for a full
// redraw, lerMais passes the old count, so scrolling further does not rebuild what is already
// shown.
void Tfrmnotafiscal_menu::preencherLinhas(int de) {
    grid->setRowCount(relacao_.notas.size());
    for (int r = de; r < relacao_.notas.size(); ++r) {
        const NotaSaidaListada& n = relacao_.notas[r];
        // Same order as kTitulos. The first and last texts are empty because those columns show
        // only an icon.
        const QString textos[] = {QString(), n.numero, n.movimento, n.data.toString(QStringLiteral("dd/MM/yyyy")),
                                  n.nome, n.modelo, n.serie, n.cfop, valor(n.total), valor(n.desconto),
                                  valor(n.descontoItem), valor(n.baseCalculo), valor(n.valorIcms), QString()};
        for (int c = 0; c < kTitulos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            // Columns 8 to 12 hold the money values, from the total to the ICMS value.
            if (c >= 8 && c <= 12)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
        grid->item(r, 0)->setIcon(iconeSituacaoNota(n.situacao));
        // The icon cannot be read back as a value, so the situation number is stored on the item
        // beside it.
        grid->item(r, 0)->setData(Qt::UserRole, n.situacao);
        // An invoice without an NF-e state keeps a blank cell in this column.
        if (n.nfeSituacao) {
            grid->item(r, kColunaNFe)->setIcon(iconeSituacaoNFe(*n.nfeSituacao));
            grid->item(r, kColunaNFe)->setData(Qt::UserRole, *n.nfeSituacao);
            grid->item(r, kColunaNFe)->setToolTip(legendaSituacaoNFe(*n.nfeSituacao));
        }
    }
}

// Returns true only when rows were added. The search in showEvent relies on this: after a true,
// row r exists.
bool Tfrmnotafiscal_menu::lerMais() {
    const int lidas = static_cast<int>(relacao_.notas.size());
    if (lidas >= relacao_.quantidade)
        return false;
    QList<NotaSaidaListada> mais;
    try {
        mais = blocoNotasSaida(core::frmmodulo().Conexao, filtro_, lidas);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    // The count may be older than the data. If invoices were removed since, the block can come
    // back empty, and a true here would keep the search loop going without end.
    if (mais.isEmpty())
        return false;
    relacao_.notas.append(mais);
    // The earlier blocking state is saved and restored, so a caller that already blocked the
    // signals does not find them turned on again.
    const bool bloqueado = grid->blockSignals(true);
    preencherLinhas(lidas);
    grid->blockSignals(bloqueado);
    return true;
}

// The company label follows the row in every case. The NF-e buttons change only when NF-e is in
// use, the invoice has a state and botoesDaSituacao knows it; otherwise they stay as they were.
void Tfrmnotafiscal_menu::linhaMudou() {
    const NotaSaidaListada* n = notaAtual();
    lempresa->setText(n ? n->filial : QString());
    if (!usaNFe() || !n || !n->nfeSituacao)
        return;
    if (const auto b = botoesDaSituacao(*n->nfeSituacao))
        aplicarBotoes(*b);
}

void Tfrmnotafiscal_menu::Alterar() {
    const NotaSaidaListada* n = notaAtual();
    // Situation 1 is the only one that may be altered; having no current row ends in the same
    // message.
    if (!n || n->situacao != 1) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Nota fiscal cancelada! Impossível alterar!"));
        return;
    }
    abrirNotaFiscal(this, n->codigo, kNotaAlterada);
    Filtrar();
}

void Tfrmnotafiscal_menu::Incluir() {
    incluirNotaFiscal(this);
    Filtrar();
}

// Reached by Enter in the grid. Unlike Alterar it does not look at the situation, so a cancelled
// invoice can be opened as well; the mode constant tells the invoice window which case it is.
void Tfrmnotafiscal_menu::Abrir() {
    const NotaSaidaListada* n = notaAtual();
    if (!n)
        return;
    abrirNotaFiscal(this, n->codigo, kNotaAberta);
    Filtrar();
}

void Tfrmnotafiscal_menu::Imprimir() {
    if (const NotaSaidaListada* n = notaAtual())
        abrirNotaFiscal(this, n->codigo, kNotaImpressao);
}

void Tfrmnotafiscal_menu::Relatorios() { Tfrmlista_notasaida(this).exec(); }

namespace {

// Denies by default: with no authentication function installed the answer is the same refusal as a
// failed check, and the message is shown here so callers only have to stop.
bool liberado(const QString& operacao) {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (autentica && autentica(operacao, 4))
        return true;
    core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

}  // namespace

// Goes from the cheapest check to the irreversible step: read the invoice again, refuse by state,
// ask for the right, offer to disable the number, then delete the invoice and last its XML file.
void Tfrmnotafiscal_menu::Excluir() {
    const NotaSaidaListada* atual = notaAtual();
    if (!atual)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The grid may be out of date, so the decisions below use the invoice as the database has
        // it now. The read is closed with desfazer before any dialog waits for the user.
        const auto n = lerNotaDoComando(m.Conexao, atual->codigo);
        m.Conexao.desfazer();
        // The invoice no longer exists; reading the list again removes its row.
        if (!n) {
            Filtrar();
            return;
        }
        // An invoice with no NF-e state never equals 6, so it passes on to the next check.
        if (n->nfeSituacao == 6) {
            core::dialogos().ExibirDialogo(
                QStringLiteral("Nota Validada e Transmitida, não é possível realizar o procedimento."),
                QStringLiteral("Varlento"), 1);
            return;
        }
        if (const auto recusa = recusaExclusao(*n)) {
            core::dialogos().erro(recusa->titulo(), recusa->texto());
            return;
        }
        if (!liberado(QStringLiteral("Excluir NF"))) {
            Filtrar();
            return;
        }
        // A rejected note's number may be spent at the authority: disabled first, as the local cancellation does.
        if (inutilizarAntesDeExcluir(*n) && core::frmmodulo().config.vusa_nfe == QLatin1String("1") &&
            core::dialogos().pergunta(QStringLiteral("Atenção"),
                                      QStringLiteral("Esta NF-e foi validada e pode ter sido rejeitada pela SEFAZ: o "
                                                     "número %1 ficaria sem registro. Inutilizar o número na SEFAZ "
                                                     "antes de excluir a nota?")
                                          .arg(n->numero.trimmed())) &&
            !inutilizarNumeroDaNota(*this, *n,
                                    QStringLiteral("O número não foi inutilizado na SEFAZ e a nota não foi "
                                                   "excluída:\n"))) {
            // Reached only when the user agreed to disable the number and that failed: the invoice
            // is kept. Answering no skips the disabling and goes on to the deletion.
            Filtrar();
            return;
        }
        // read again inside the posting: another workstation may have paid or removed it meanwhile
        const NotaDoComando excluida = excluirNotaSaida(m.Conexao, n->codigo);
        // Runs after the deletion has returned, with the XML of the invoice as that call read it.
        // If the deletion throws, the file stays with its invoice.
        excluirXmlNota(excluida.nfeXml, componentes.DUVoNFe1.Configuracoes().Arquivos.PathSalvar());
    } catch (const RecusaComandoNota& r) {
        core::dialogos().erro(r.titulo(), r.texto());
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Also reached after a caught error, so the grid shows what the database holds after a refusal
    // or a partial failure.
    Filtrar();
}

void Tfrmnotafiscal_menu::Zerar() {
    const NotaSaidaListada* atual = notaAtual();
    if (!atual)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const auto n = lerNotaDoComando(m.Conexao, atual->codigo);
        m.Conexao.desfazer();
        if (!n)
            return;
        // The reverse of the rule in Alterar: an invoice still in situation 1 has not been
        // cancelled and is refused.
        if (n->situacao == 1) {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Esta nota fiscal não está cancelada!"));
            return;
        }
        if (!liberado(QStringLiteral("Zerar NF")))
            return;
        zerarNotaSaida(m.Conexao, n->codigo);
    } catch (const RecusaComandoNota& r) {
        core::dialogos().erro(r.titulo(), r.texto());
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    Filtrar();
}

void Tfrmnotafiscal_menu::mostrarLegenda() {
    TfrmNFE_legenda d(this);
    d.exec();
}

void Tfrmnotafiscal_menu::enterCliente() {
    const QString texto = ecliente->text().trimmed();
    // An empty field means no client filter, so Enter just moves on to the number.
    if (texto.isEmpty()) {
        ENUMERO->setFocus();
        return;
    }
    std::optional<std::pair<QString, QString>> c;
    try {
        c = clienteDoFiltro(core::frmmodulo().Conexao, texto);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    if (!c) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado! Favor verificar!"));
        return;
    }
    // The field then shows code and name together, for example 15 and MARIA as "15 MARIA", and
    // Filtrar passes on that whole text.
    ecliente->setText(c->first + QLatin1Char(' ') + c->second);
    ENUMERO->setFocus();
}

void Tfrmnotafiscal_menu::escolherCliente() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The picker answers through these shared fields. They are emptied first so that closing it
    // without a choice is not taken for an earlier answer.
    m.vretorno1.clear();
    m.vretorno2.clear();
    // the clients whose name begins with the typed text, as a parameter
    m.vsql_localizar = ecliente->text().trimmed().toUpper();
    cadastros::Tfrmxloc_cliente d(this);
    d.exec();
    // The search text lives in the shared module, so it is cleared before another window can pick
    // it up.
    m.vsql_localizar.clear();
    if (!m.vretorno1.isEmpty()) {
        ecliente->setText(m.vretorno1 + QLatin1Char(' ') + m.vretorno2);
        ENUMERO->setFocus();
    }
}

// Returning true consumes the key. Enter would otherwise go on to the dialog, which answers it by
// clicking its default button.
bool Tfrmnotafiscal_menu::eventFilter(QObject* alvo, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(alvo);
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad.
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (alvo == grid && enter) {
            Abrir();
            return true;
        }
        if (alvo == ecliente && k == Qt::Key_F6) {
            escolherCliente();
            return true;
        }
        if (enter && alvo == ecliente) {
            enterCliente();
            return true;
        }
        if (enter && (alvo == ENUMERO || alvo == DateEdit1)) {
            focusNextChild();
            return true;
        }
        if (enter && alvo == DateEdit2) {
            // Enter walks from the number through both dates to this button, where one more Enter
            // runs the filter.
            bfiltrar->setFocus();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && w && alvo != grid) {
        // Entering the field starts a new search, so the former client is dropped; leaving it
        // empty filters without a client.
        if (alvo == ecliente)
            ecliente->clear();
        // The grid is excluded from the colouring because this call replaces a widget's whole
        // style sheet, and the grid has its own row colours set in the constructor.
        w->setStyleSheet(kFoco);
    } else if (e->type() == QEvent::FocusOut && w && alvo != grid) {
        w->setStyleSheet(QString());
        // On leaving, the number is rewritten at width 6, the form of the field's starting value
        // 000000.
        if (alvo == ENUMERO)
            ENUMERO->setText(core::zerarcodigo(ENUMERO->text().trimmed(), 6));
    }
    return QDialog::eventFilter(alvo, e);
}

// F3 and Delete have no action in the pop-up and are handled here. A key arrives only if the
// focused widget did not take it, so Delete inside a text field edits the text and does not touch
// the invoice.
void Tfrmnotafiscal_menu::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: if (bitbtn6->isEnabled()) Alterar(); return;
    // The enabled check keeps the key under the same rights as the button.
    case Qt::Key_Delete: if (bexcluir->isEnabled()) bexcluir->click(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace fiscal
