/*
 * Lists the supplier notes of a period with their manifestation status and lets the user
 * synchronise the list, send a manifestation, download a note's XML or import it as an entry note.
 * carregar fills notas_ and the grid together, and the actions on a note find theirs through
 * atual, which maps the current row back to notas_. Progress and results go through avisar to the
 * status bar. Synchronisation is queued on the application and may outlive the screen, so it
 * reaches the widgets only through the global frmManifestacao.
 */
#include "compras/ui/manifestacao.h"

#include "compras/ui/importa_nfe.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "nfe_servicos/modulo_nfe.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace compras {

// The open screen, or null. It is set at the end of the constructor and cleared by the destructor;
// the queued synchronisation tests it before touching a widget.
TfrmManifestacao* frmManifestacao = nullptr;

namespace {

// What the legend names for a row: the manifestation, else the note's own situation.
QString situacaoTexto(const NotaManifestacao& n) {
    // SIT_CONF is tested before SIT_NF, so a manifestation hides a cancellation: a note confirmed
    // and with SIT_NF "2" reads "Confirmada", and "Nota Cancelada" appears only when none of the
    // four manifestations matches.
    if (n.SIT_CONF == kCienciaOperacao)
        return QStringLiteral("Ciência de Operação");
    if (n.SIT_CONF == kOperacaoConfirmada)
        return QStringLiteral("Confirmada");
    if (n.SIT_CONF == kOperacaoNaoRealizada)
        return QStringLiteral("Não realizada");
    if (n.SIT_CONF == kOperacaoDesconhecida)
        return QStringLiteral("Desconhecido");
    if (n.SIT_NF == QLatin1String("2"))
        return QStringLiteral("Nota Cancelada");
    return QStringLiteral("Sem Manifestação");
}

QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmManifestacao::TfrmManifestacao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmManifestacao"));
    setWindowTitle(QStringLiteral("Download NFe de entrada"));
    core::Tfrmmodulo& m = core::frmmodulo();
    // Kept in the shared module because synchronising, sending and downloading all read it from
    // there later.
    m.sCNPJEmpresa = cnpjEmpresaManifestacao(m.Conexao);

    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Manifestação Notas"));
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt"));
    raiz->addWidget(titulo);

    auto* periodo = new QGroupBox(QStringLiteral("Período"));
    auto* lp = new QHBoxLayout(periodo);
    EdtDataIni = new QDateEdit;
    EdtDataIni->setObjectName(QStringLiteral("EdtDataIni"));
    EdtDataFin = new QDateEdit;
    EdtDataFin->setObjectName(QStringLiteral("EdtDataFin"));
    for (QDateEdit* d : {EdtDataIni, EdtDataFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    BtnOk = botao(QStringLiteral("OK"), "BtnOk");
    lp->addWidget(EdtDataIni);
    lp->addWidget(new QLabel(QStringLiteral("A")));
    lp->addWidget(EdtDataFin);
    lp->addWidget(BtnOk);
    lp->addStretch();
    raiz->addWidget(periodo);

    auto* paginas = new QTabWidget;
    auto* pagina = new QWidget;
    auto* lpag = new QHBoxLayout(pagina);
    grade = new QTableWidget(0, 6);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Código "), QStringLiteral("  Data Entrada  "),
                                      QStringLiteral("Emitente "), QStringLiteral("  Valor"), QStringLiteral("  Status"),
                                      QStringLiteral(" Chave Nota ")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lpag->addWidget(grade, 1);
    auto* legenda = new QGroupBox(QStringLiteral("Legenda"));
    auto* ll = new QVBoxLayout(legenda);
    for (const char* t : {"Confirmada", "Não realizada", "Nota Autorizada", "Nota Cancelada", "Sem Manifestação",
                          "Ciência de Operação", "Desconhecido", "Download do XML"})
        ll->addWidget(new QLabel(QString::fromUtf8(t)));
    ll->addStretch();
    lpag->addWidget(legenda);
    paginas->addTab(pagina, QStringLiteral(" Notas Fiscais  "));
    raiz->addWidget(paginas, 1);

    pnlBotoes = new QWidget;
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 0, 0, 0);
    bsincronizar = botao(QStringLiteral("Sincronizar"), "bsincronizar");
    opMani = new QComboBox;
    opMani->setObjectName(QStringLiteral("opMani"));
    // The combo's index is cast straight back to TipoManifestacao when sending, so the items must
    // be added in the order of the enum's values, starting from zero; another order would send a
    // different manifestation from the one shown.
    for (TipoManifestacao t : {TipoManifestacao::Ciencia, TipoManifestacao::Confirmacao,
                               TipoManifestacao::NaoRealizada, TipoManifestacao::Desconhecimento})
        opMani->addItem(dadosManifestacao(t).nome);
    benviar = botao(QStringLiteral("Enviar Manifestação"), "benviar");
    bdownload = botao(QStringLiteral("Download XML"), "bdownload");
    bimportar = botao(QStringLiteral("Importar como Nota de Entrada"), "bimportar");
    bsair = botao(QStringLiteral("Sair"), "bsair");
    lb->addWidget(bsincronizar);
    lb->addWidget(new QLabel(QStringLiteral("Tipo Manifestação :")));
    lb->addWidget(opMani);
    lb->addWidget(benviar);
    lb->addWidget(bdownload);
    lb->addWidget(bimportar);
    lb->addStretch();
    lb->addWidget(bsair);
    raiz->addWidget(pnlBotoes);
    status = new QStatusBar;
    status->setObjectName(QStringLiteral("status"));
    status->setSizeGripEnabled(false);
    raiz->addWidget(status);

    connect(BtnOk, &QPushButton::clicked, this, &TfrmManifestacao::carregar);
    connect(bsincronizar, &QPushButton::clicked, this, &TfrmManifestacao::sincronizar);
    connect(benviar, &QPushButton::clicked, this, &TfrmManifestacao::enviarManifestacao);
    connect(bdownload, &QPushButton::clicked, this, &TfrmManifestacao::downloadXml);
    connect(bimportar, &QPushButton::clicked, this, &TfrmManifestacao::importar);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    resize(935, 557);

    // A failure here is reported but does not stop the screen: the list is still loaded and shown.
    if (!configurarComponenteManifestacao(m))
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Erro ao buscar os parâmetros"));
    const QDate hoje = QDate::currentDate();
    // The dates are set before the first load, which reads them. The window is 30 days back from
    // today: opened on 31 March, it starts on 1 March.
    EdtDataIni->setDate(hoje.addDays(-30));
    EdtDataFin->setDate(hoje);
    carregar();
    // Registered last, when every widget exists, since the synchronisation callback uses pnlBotoes
    // and status through this pointer.
    frmManifestacao = this;
}

TfrmManifestacao::~TfrmManifestacao() {
    // If a newer screen has registered itself meanwhile, its pointer must survive the end of this
    // one.
    if (frmManifestacao == this)
        frmManifestacao = nullptr;
}

// Reads the period again and rebuilds the grid. Row i always shows notas_[i], which atual relies
// on, so sorting the grid without reordering notas_ would make the actions work on the wrong note.
void TfrmManifestacao::carregar() {
    try {
        notas_ = listarNotasManifestacao(core::frmmodulo().Conexao, EdtDataIni->date(), EdtDataFin->date());
    } catch (const db::Erro& e) {
        // After a failed query the old notes must not stay under the new period; the grid ends up
        // with no rows.
        notas_.clear();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    grade->setRowCount(static_cast<int>(notas_.size()));
    // Values are written the Brazilian way whatever the system's locale: 1234.5 becomes
    // "1.234,50".
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < grade->rowCount(); ++i) {
        const NotaManifestacao& n = notas_[static_cast<std::size_t>(i)];
        const QStringList textos{QString::number(n.COD), n.DATA_ENTRADA.toString(QStringLiteral("dd/MM/yyyy")),
                                 n.EMITENTE, br.toString(n.VALOR_NF, 'f', 2), situacaoTexto(n), n.CHAVE_NOTA};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so reloading
            // over old rows leaks nothing.
            grade->setItem(i, c, item);
        }
    }
    grade->resizeColumnsToContents();
    // Gives the buttons a current note at once. It also means that each reload moves the selection
    // back to the first row.
    if (grade->rowCount() > 0)
        grade->selectRow(0);
}

// Returns null when no row is current (currentRow is -1) or the list is empty. The pointer goes
// into notas_ and is good only until the next carregar, so callers that go on to dialogs or
// services copy the note first.
const NotaManifestacao* TfrmManifestacao::atual() const {
    const int linha = grade->currentRow();
    if (linha < 0 || linha >= static_cast<int>(notas_.size()))
        return nullptr;
    return &notas_[static_cast<std::size_t>(linha)];
}

void TfrmManifestacao::avisar(const QString& mensagem) {
    status->showMessage(mensagem);
    // The callers block the event loop while they work, so the message is painted here. User input
    // is held back, otherwise a click could start a second action in the middle of the first;
    // timers and other queued events still run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmManifestacao::sincronizar() {
    // one run queued at a time: a second press before it starts adds none
    static bool agendada = false;
    core::Tfrmmodulo& m = core::frmmodulo();
    // agendada covers the wait in the queue, EMSincronizacaoMani a run already marked in the
    // module.
    if (m.EMSincronizacaoMani || agendada)
        return;
    agendada = true;
    // Bound to qApp and capturing nothing, so the run still takes place if this dialog is
    // destroyed before the event loop reaches it. A zero delay lets the click handler return
    // first.
    QTimer::singleShot(0, qApp, [] {
        // Cleared as the run starts; from here on only the module's flag turns further presses
        // away.
        agendada = false;
        core::Tfrmmodulo& mod = core::frmmodulo();
        ExecutarSincronizacao(mod, nfe::DUVoNFe1(mod), mod.sCNPJEmpresa, [](const QString& texto, bool ativos) {
            // the screen may be closed meanwhile: only the open one is told
            if (!frmManifestacao)
                return;
            frmManifestacao->pnlBotoes->setEnabled(ativos);
            frmManifestacao->avisar(texto);
        });
    });
}

// Sends the chosen manifestation for the current note. Confirmation and justification come first,
// and refusing or cancelling either one returns before anything is sent.
void TfrmManifestacao::enviarManifestacao() {
    const NotaManifestacao* n = atual();
    if (!n || n->CHAVE_NOTA.trimmed().isEmpty())
        return;
    if (opMani->currentIndex() < 0)
        return;
    // A copy, because the dialogs below run event loops and carregar replaces notas_, which would
    // leave the pointer dangling.
    const NotaManifestacao nota = *n;
    const auto tipo = static_cast<TipoManifestacao>(opMani->currentIndex());
    const DadosManifestacao& d = dadosManifestacao(tipo);
    core::Dialogos& dlg = core::dialogos();
    if (d.irrevogavel &&
        !dlg.pergunta(QStringLiteral("Atenção"), perguntaManifestacao(tipo), false, core::IconePergunta::Aviso))
        return;
    QString justificativa;
    if (d.justificada) {
        const auto texto = dlg.pedirTexto(d.nome, QStringLiteral("Justificativa (15 a 255 caracteres):"), {}, false);
        // No value means the prompt was cancelled, which ends quietly; a text that
        // justificativaManifestacao turns into an empty string is refused with a warning instead.
        if (!texto)
            return;
        justificativa = justificativaManifestacao(*texto);
        if (justificativa.isEmpty()) {
            dlg.aviso(QStringLiteral("Atenção"),
                      QStringLiteral("A justificativa deve ter de 15 a 255 caracteres. Nada foi enviado."));
            return;
        }
    }
    avisar(QStringLiteral("Enviando Evento..."));
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The namespace is needed: inside this method the plain name finds the member of the same
        // name and hides the free function.
        const ResultadoEvento r = compras::enviarManifestacao(m.Conexao, nfe::DUVoNFe1(m), nota, m.sCNPJEmpresa, tipo,
                                                              QDateTime::currentDateTime(), justificativa);
        avisar(r.status);
        // Only a registered event rereads the list, so the Status column is refreshed; carregar
        // leaves the status bar alone and the result stays readable.
        if (r.registrado)
            carregar();
    } catch (const std::exception& e) {
        // Wipes "Enviando Evento..." so that it does not remain behind the error box.
        avisar(QString());
        dlg.erro(QStringLiteral("Erro"), textoFalhaManifestacao(e));
    }
}

void TfrmManifestacao::downloadXml() {
    const NotaManifestacao* n = atual();
    if (!n)
        return;
    const NotaManifestacao nota = *n;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const ResultadoDownload r = baixarXmlManifestacao(nfe::DUVoNFe1(m), nota, m.sCNPJEmpresa,
                                                          [this](const QString& t) { avisar(t); });
        // With an empty status the last progress message stays on the bar.
        if (!r.status.isEmpty())
            avisar(r.status);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoFalhaManifestacao(e));
    }
}

void TfrmManifestacao::importar() {
    const NotaManifestacao* n = atual();
    if (!n || n->CHAVE_NOTA.trimmed().isEmpty())
        return;
    const QString arquivo = arquivoImportacaoManifestacao(nfe::DUVoNFe1(core::frmmodulo()), n->CHAVE_NOTA);
    // Modal and temporary: the import screen receives the file as its preset, and is destroyed
    // when exec returns. The list is not reloaded afterwards.
    Tfrmimporta_nfe(this, arquivo).exec();
}

}  // namespace compras
