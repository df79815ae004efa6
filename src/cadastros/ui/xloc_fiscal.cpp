/*
 * Opens the fiscal code lookups and the choice of the operation's nature, and ties a lookup to a
 * code field. The localizar functions show a dialog and report whether a row was chosen; the code
 * itself is left in the data module's vretorno1, where ligarLocalizar picks it up for the field.
 * That slot is shared, so it must be read before another lookup opens.
 */
#include "cadastros/ui/xloc_fiscal.h"

#include "cadastros/ui/cfop.h"
#include "core/modulo.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace fiscal {

Tfrmxloc_cfop::Tfrmxloc_cfop(DirecaoCfop direcao, QWidget* pai)
    : core::DialogoLocalizar(buscaCfop(direcao), QStringLiteral("CFOP | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_cfop"));
    bcadastrar = adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"),
                                   [this] { Tfrmcfop(this).exec(); });
}

Tfrmxloc_cst::Tfrmxloc_cst(QWidget* pai) : core::DialogoLocalizar(buscaCst(), QStringLiteral("CST | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_cst"));
}

Tfrmxloc_modelo::Tfrmxloc_modelo(QWidget* pai)
    : core::DialogoLocalizar(buscaModelo(), QStringLiteral("MODELO DE DOCUMENTOS | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_modelo"));
}

Tfrmxloc_csosn::Tfrmxloc_csosn(QWidget* pai)
    : core::DialogoLocalizar(buscaCsosn(), QStringLiteral("CSOSN | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_csosn"));
    clocalizar->setCurrentIndex(1);  // by code at first
}

TfrmOpNatureza::TfrmOpNatureza(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmOpNatureza"));
    setWindowTitle(QStringLiteral("Palvex | Natureza da Operação"));
    auto* l = new QHBoxLayout(this);
    // natureza is captured by value, because the click comes after this helper has returned. The
    // function key clicks the button, so both ways end in escolher.
    const auto botao = [&](const QString& legenda, Qt::Key tecla, const QString& natureza) {
        auto* b = new QPushButton(legenda);
        b->setMinimumSize(130, 60);
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, natureza] { escolher(natureza); });
        auto* atalho = new QShortcut(QKeySequence(tecla), this);
        connect(atalho, &QShortcut::activated, b, &QPushButton::click);
        return b;
    };
    bvenda = botao(QStringLiteral("F1 -       Venda"), Qt::Key_F1, QStringLiteral("venda"));
    bdevolucao = botao(QStringLiteral("F2 - Devolução"), Qt::Key_F2, QStringLiteral("devolucao"));
    bgarantia = botao(QStringLiteral("F3 -     Garantia"), Qt::Key_F3, QStringLiteral("garantia"));
    bcancelar = new QPushButton(QStringLiteral("Cancelar"));
    l->addWidget(bcancelar);
    connect(bcancelar, &QPushButton::clicked, this, &TfrmOpNatureza::reject);
}

void TfrmOpNatureza::escolher(const QString& natureza) {
    core::frmmodulo().natoperacao = natureza;
    accept();
}

// The Cancel button and Esc both arrive here. escolher does not set the flag back to true, so a
// caller that tests it must set it before opening the dialog; natoperacao keeps its earlier value.
void TfrmOpNatureza::reject() {
    core::frmmodulo().bcontinua_venda = false;
    QDialog::reject();
}

namespace {
// Judges the result by vretorno1 and not by what exec returns, so a code left from before must be
// cleared first.
bool mostrar(core::DialogoLocalizar& d) {
    core::frmmodulo().vretorno1.clear();
    d.exec();
    // no focus may be left inside the dialog while it is being destroyed
    if (QWidget* f = QApplication::focusWidget(); f && d.isAncestorOf(f))
        f->clearFocus();
    return !core::frmmodulo().vretorno1.isEmpty();
}
}  // namespace

bool localizarCfop(QWidget* pai, DirecaoCfop direcao) {
    Tfrmxloc_cfop d(direcao, pai);
    return mostrar(d);
}

bool localizarCst(QWidget* pai) {
    Tfrmxloc_cst d(pai);
    return mostrar(d);
}

bool localizarModelo(QWidget* pai) {
    Tfrmxloc_modelo d(pai);
    return mostrar(d);
}

bool localizarCsosn(QWidget* pai) {
    Tfrmxloc_csosn d(pai);
    return mostrar(d);
}

void ligarLocalizar(QLineEdit* campo, const char* nomeBotao, std::function<bool(QWidget*)> localizar,
                    std::function<void()> escolhido) {
    // The test of the field comes first, so a locked one opens no dialog. A lookup without a
    // choice leaves the text alone and skips escolhido, which may be an empty function and is
    // therefore tested before the call.
    auto abrir = [campo, localizar, escolhido] {
        if (!campo->isEnabled() || campo->isReadOnly() || !localizar(campo->window()))
            return;
        campo->setText(core::frmmodulo().vretorno1);
        if (escolhido)
            escolhido();
    };
    QAction* a = campo->addAction(campo->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                  QLineEdit::TrailingPosition);
    a->setObjectName(QString::fromLatin1(nomeBotao));
    QObject::connect(a, &QAction::triggered, campo, abrir);
    // WidgetShortcut limits F6 to the time this field has the focus, so several fields of one
    // window can use the same key.
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), campo, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(f6, &QShortcut::activated, campo, abrir);
}

}  // namespace fiscal
