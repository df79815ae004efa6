/*
 * Prints one output invoice by the route chosen in the model box: a page document opened in a
 * viewer, plain text sent raw to the printer port, or the customised lines. imprimirNotaFiscal
 * gathers the invoice's data first and opens the dialog only if that succeeds. The dialog keeps
 * its own copy of the data and reads the initial model and the port from the settings. Each route
 * catches and shows its own failures, so the dialog closes after Imprimir whether or not the
 * printing worked.
 */
#include "fiscal/ui/notafiscal_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/ui/aplicacao.h"
#include "platform/impressora_bruta.h"
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace fiscal {

namespace {

// The values are at once the positions in combo_modelo and the numbers stored in NF_TIPO, so the
// order of the items cannot change without them.
enum Modelo { Windows = 0, Dos = 1, Personalizado = 2 };

// Any failure of a route, with its own text.
void mostrarFalha(const std::exception& e) {
    core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
}

}  // namespace

Tfrmnotafiscal_impressao::Tfrmnotafiscal_impressao(ImpressaoNota impressao, FormatoItensNota formato, QWidget* pai)
    : QDialog(pai), impressao_(std::move(impressao)), formato_(std::move(formato)) {
    setObjectName(QStringLiteral("frmnotafiscal_impressao"));
    setWindowTitle(QStringLiteral(" Aviso de Impressão"));
    // The viewer sits behind a callable member, so the display can be replaced without touching
    // the route that builds the document.
    mostrar = [this](const platform::Documento& doc) {
        platform::visualizarRelatorio(this, doc, QStringLiteral("Nota Fiscal"));
    };
    auto* titulo = new QLabel(QStringLiteral("Impressão da Nota Fiscal"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    combo_modelo = new QComboBox(this);
    combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    combo_modelo->addItems({QStringLiteral("01 - Fonte Windows"), QStringLiteral("02 - Fonte MS-DOS"),
                            QStringLiteral("03 - Personalizado")});
    combo_modelo->installEventFilter(this);
    auto botao = [this](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        // With autoDefault off on all three, QDialog does not pick one of them as its default
        // button.
        b->setAutoDefault(false);
        return b;
    };
    bgravar = botao(QStringLiteral("Imprimir"), "bgravar");
    BitBtn1 = botao(QStringLiteral("Alterar"), "BitBtn1");
    bsair = botao(QStringLiteral("ESC | Sair"), "bsair");
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Modelo:"), combo_modelo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {bgravar, BitBtn1, bsair})
        botoes->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addLayout(campos);
    l->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmnotafiscal_impressao::bgravarClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmnotafiscal_impressao::BitBtn1Click);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // One action serves both the Escape key and the context menu, which lists the dialog's
    // actions.
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(Qt::Key_Escape);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const int tipo = core::configInteiro(m.Conexao, QStringLiteral("NF_TIPO"));
        // A stored 1 selects the MS-DOS font; a value outside 0 to 2, such as 7, selects nothing,
        // and Imprimir then closes the dialog without running a route.
        combo_modelo->setCurrentIndex(tipo >= Windows && tipo <= Personalizado ? tipo : -1);
        porta = core::configTexto(m.Conexao, QStringLiteral("NF_IMPRESSORA"));
        m.Conexao.desfazer();
    } catch (const std::exception& e) {
        // If NF_TIPO cannot be read the box stays on its first item, selected when the items were
        // added, and the dialog remains usable.
        m.Conexao.desfazer();
        mostrarFalha(e);
    }
    combo_modelo->setFocus();
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

bool Tfrmnotafiscal_impressao::eventFilter(QObject* o, QEvent* e) {
    if (o == combo_modelo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter only moves on to the print button, so choosing a model does not print by itself.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmnotafiscal_impressao::bgravarClick() {
    switch (combo_modelo->currentIndex()) {
    case Windows: tpa4logoClick(); break;
    case Dos: tprazaoClick(); break;
    case Personalizado: Personalizado1Click(); break;
    default: break;
    }
    accept();
}

void Tfrmnotafiscal_impressao::BitBtn1Click() {
    // Only the Windows model is drawn from a report template, the one that can be edited here.
    if (combo_modelo->currentIndex() == Windows) {
        core::editarRelatorio(kModeloNotaPagina);
        return;
    }
    // the other models have no template: the release is still asked, and nothing opens
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // A missing authentication function is reported as an unavailable feature, and a refused one
    // as access denied.
    if (!autentica) {
        core::funcaoIndisponivel();
        return;
    }
    if (!autentica(QStringLiteral("Editar Relatórios"), 4))
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
}

void Tfrmnotafiscal_impressao::tpa4logoClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const platform::Documento doc = documentoNotaPagina(m.Conexao, m.ConexaoLocal, impressao_);
        // Called inside the try, so a failure while displaying is reported like one while
        // building. An empty `mostrar` skips the display.
        if (mostrar)
            mostrar(doc);
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarFalha(e);
    }
}

void Tfrmnotafiscal_impressao::tprazaoClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The text is built in full before imprimirBruto is entered, so a failure in composing it
        // sends nothing to the port.
        platform::imprimirBruto(porta, documentoNotaTexto(m.Conexao, m.ConexaoLocal, impressao_, QTime::currentTime()));
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarFalha(e);
    }
}

void Tfrmnotafiscal_impressao::Personalizado1Click() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // This route works from the invoice's code and formato_ instead of the whole prepared
        // impressao_.
        linhasPersonalizadas(m.Conexao, m.ConexaoLocal, impressao_.codigo, formato_);
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarFalha(e);
    }
}

void imprimirNotaFiscal(QWidget* pai, const QString& codigo) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The same format goes to the preparation and to the dialog, so quantities and values follow
    // the same masks in both.
    const FormatoItensNota formato = formatoItensNota(m.config.vcod_nfi, m.vmascara_qtde, m.vmascara_valor);
    ImpressaoNota impressao;
    try {
        impressao = prepararImpressaoNota(m.Conexao, m.ConexaoLocal, codigo, lerConfigNotaPapel(m.Conexao), formato);
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarFalha(e);
        // Without the prepared data there is nothing to print, so the dialog is not opened.
        return;
    }
    Tfrmnotafiscal_impressao d(std::move(impressao), formato, pai);
    d.exec();
}

}  // namespace fiscal
