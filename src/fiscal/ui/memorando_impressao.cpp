/*
 * Asks how to print an export memorandum and sends it out by one of two routes. The constructor
 * preselects the route and reads the raw printer's port from the configuration. bgravarClick then
 * calls tpa4logoClick, which builds a document for the platform's output function, or
 * tprazaoClick, which sends raw bytes to porta_. Both finish their database work and undo the
 * transaction before printing starts, and both report the failures they catch themselves.
 */
#include "fiscal/ui/memorando_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/impressora_bruta.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal {

Tfrmmemorando_impressao::Tfrmmemorando_impressao(ImpressaoMemorando impressao, QWidget* pai)
    : QDialog(pai), impressao_(std::move(impressao)) {
    setObjectName(QStringLiteral("frmmemorando_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    auto* titulo = new QLabel(QStringLiteral("Memorando de Exportação"));
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    combo_modelo = new QComboBox;
    combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    // The positions matter: bgravarClick, BitBtn1Click and the NF_TIPO setting use 0 for Windows
    // and 1 for MS-DOS.
    combo_modelo->addItems({QStringLiteral("01 - Fonte Windows"), QStringLiteral("02 - Fonte MS-DOS")});
    combo_modelo->installEventFilter(this);
    bgravar = new QPushButton(QStringLiteral("Imprimir"));
    BitBtn1 = new QPushButton(QStringLiteral("Editar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Modelo:"), combo_modelo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {bgravar, BitBtn1, bsair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addLayout(campos);
    l->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmmemorando_impressao::bgravarClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmmemorando_impressao::BitBtn1Click);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // These actions become the dialog's context menu through the policy set below. Its two print
    // entries ignore the combo and leave the dialog open, while "Imprimir" closes it.
    auto acao = [this](const QString& texto, auto f) {
        auto* a = new QAction(texto, this);
        connect(a, &QAction::triggered, this, f);
        addAction(a);
    };
    acao(QStringLiteral("Fonte Windows"), [this] { tpa4logoClick(); });
    acao(QStringLiteral("Fonte MS-DOS"), [this] { tprazaoClick(); });
    acao(QStringLiteral("Fechar"), [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);

    db::Conexao& c = core::frmmodulo().Conexao;
    try {
        const int tipo = core::configInteiro(c, QStringLiteral("NF_TIPO"));
        // Just 0 and 1 have an entry; a setting of 2, for example, gives -1 and leaves the combo
        // without a selection.
        combo_modelo->setCurrentIndex(tipo == 0 || tipo == 1 ? tipo : -1);
        porta_ = core::configTexto(c, QStringLiteral("NF_IMPRESSORA"));
        c.desfazer();
    } catch (const std::exception& e) {
        // A failed read doesn't stop the dialog: the transaction is undone, the error shown, and
        // the user can still pick a model by hand.
        c.desfazer();
        const auto* b = dynamic_cast<const db::Erro*>(&e);
        core::dialogos().erro(QStringLiteral("Erro"), b ? b->texto() : QString::fromUtf8(e.what()));
    }
    combo_modelo->setFocus();
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

// Enter in the combo moves to "Imprimir" and is consumed, so it doesn't reach the dialog.
bool Tfrmmemorando_impressao::eventFilter(QObject* o, QEvent* e) {
    if (o == combo_modelo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmmemorando_impressao::bgravarClick() {
    if (combo_modelo->currentIndex() == 0)
        tpa4logoClick();
    else if (combo_modelo->currentIndex() == 1)
        tprazaoClick();
    // Reached after a reported failure too, because the print methods show the errors they catch
    // and return normally; the dialog then closes in both cases.
    accept();
}

void Tfrmmemorando_impressao::tpa4logoClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const platform::Documento doc = montarMemorandoWindows(m.Conexao, m.ConexaoLocal, impressao_);
        // The document is complete by now, so the transaction ends before the output function
        // runs, which could take a while.
        m.Conexao.desfazer();
        // The output is a replaceable function and may be empty; the document is then built but
        // sent nowhere.
        if (platform::saida()) {
            platform::OpcoesSaida o;
            o.titulo = QStringLiteral("Memorando de Exportação");
            platform::saida()(doc, o);
        }
    } catch (const platform::ErroRelatorio& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const core::Erro& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmmemorando_impressao::tprazaoClick() {
    db::Conexao& c = core::frmmodulo().Conexao;
    try {
        // The time is passed in, so the text depends on the arguments and the database rather than
        // on a clock read inside.
        const QByteArray texto = documentoMemorandoMsDos(c, impressao_, QTime::currentTime());
        c.desfazer();
        platform::imprimirBruto(porta_, texto);
    } catch (const platform::ErroImpressora& e) {
        // Printing starts after the transaction was undone, so a printer error has nothing left to
        // undo and just shows its text.
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const core::Erro& e) {
        c.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        c.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmmemorando_impressao::BitBtn1Click() {
    if (combo_modelo->currentIndex() == 0) {
        core::editarRelatorio(kModeloMemorando);
        return;
    }
    // the dot-matrix print has no template to edit: the release is still asked
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // A missing authentication function counts as a refusal, and testing it first avoids calling
    // an empty function. When access is granted nothing more happens.
    if (!autentica || !autentica(QStringLiteral("Editar Relatórios"), 4))
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
}

}  // namespace fiscal
