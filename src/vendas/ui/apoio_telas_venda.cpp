/*
 * Supplies the sale screens with error messages, number formatting, supervisor release and
 * ready-made widgets. Failures go from mostrarErro to the shared dialogs, with the text picked by
 * the exception's type. Quantities and values are formatted through masks looked up at each call,
 * so a mask changed in the data module shows in the next text. The print choice body is built into
 * the caller's dialog and handed back as plain pointers for the caller to connect and read.
 */
#include "vendas/ui/apoio_telas_venda.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "vendas/itens_venda.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vendas::apoio {

QString textoErro(const std::exception& e) {
    // The pointer form of dynamic_cast gives null on a mismatch, so the types are tried in turn
    // and what() is the last resort, read as UTF-8.
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

void mostrarErro(const std::exception& e) {
    // Tested first because only this type offers a title; going straight to textoErro would lose
    // it.
    if (const auto* r = dynamic_cast<const RecusaVenda*>(&e))
        core::dialogos().erro(r->titulo(), r->texto());
    else
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
}

QString mascaraQtde() {
    // The module is asked for only once temModulo() confirms it, so the screens can also format
    // numbers without one.
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_qtde : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.000") : m;
}

QString mascaraValor() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_valor : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}

QString textoQtde(double q) {
    // The quantity passes through Moeda before the mask is applied, so it is shown with the
    // precision Moeda keeps.
    return core::textoMascara(core::Moeda::deDouble(q), mascaraQtde());
}

QString textoValor(const core::Moeda& v) {
    return core::textoMascara(v, mascaraValor());
}

bool liberar(const QString& operacao, int nivel) {
    const core::FuncaoAutentica& f = core::autenticaInstalada();
    // The function object is tested before the call, since calling an empty std::function throws.
    return f && f(operacao, nivel);
}

QLineEdit* numero(bool leitura) {
    auto* e = new QLineEdit;
    core::campoNumerico(e);
    e->setFixedWidth(120);
    if (leitura) {
        e->setReadOnly(true);
        // Read-only alone would still let the field take the focus; this keeps both Tab and a
        // click from entering it.
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

namespace {

// Enter in a watched field hands the focus to the button.
class EnterParaBotao : public QObject {
public:
    // The parent owns the filter, while the button is only pointed to and must live as long as the
    // filter can receive events.
    EnterParaBotao(QPushButton* botao, QObject* pai) : QObject(pai), botao_(botao) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                botao_->setFocus();
                // Returning true consumes the key. Passed on, Enter could reach the dialog and
                // press its default button instead of just moving the focus.
                return true;
            }
        }
        return QObject::eventFilter(alvo, e);
    }

private:
    QPushButton* botao_;
};

}  // namespace

AvisoImpressao montarAvisoImpressao(QDialog* tela, const QString& titulo, const QStringList& modelos,
                                    const QString& sair) {
    // The struct owns nothing: its widgets are children of the dialog and are destroyed with it,
    // so the pointers must not be used after that.
    AvisoImpressao a;
    a.titulo = new QLabel(titulo, tela);
    QFont f = a.titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    a.titulo->setFont(f);
    a.modelo = new QComboBox(tela);
    a.modelo->setObjectName(QStringLiteral("combo_modelo"));
    a.modelo->addItems(modelos);
    a.vias = new QSpinBox(tela);
    a.vias->setObjectName(QStringLiteral("evias"));
    a.vias->setRange(0, 100);
    a.imprimir = new QPushButton(QStringLiteral("Imprimir"), tela);
    a.sair = new QPushButton(sair, tela);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Modelo:"), a.modelo);
    campos->addRow(QStringLiteral("Vias:"), a.vias);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(a.imprimir);
    botoes->addWidget(a.sair);
    // Constructing the layout on the dialog installs it there, so the dialog must not have a
    // layout already.
    auto* l = new QVBoxLayout(tela);
    l->addWidget(a.titulo);
    l->addLayout(campos);
    l->addLayout(botoes);
    // One filter serves both fields because it looks only at the key, not at the sender. It has to
    // be installed on each, and as the dialog's child it needs no deletion.
    auto* enter = new EnterParaBotao(a.imprimir, tela);
    a.modelo->installEventFilter(enter);
    a.vias->installEventFilter(enter);
    return a;
}

}  // namespace vendas::apoio
