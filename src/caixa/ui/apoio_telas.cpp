/*
 * Builds the widgets, report footers and texts that dialogs are put together from, as free
 * functions that keep no state of their own. New widgets come back without a parent, and the
 * layout, form or table that takes them becomes their owner. The session, the installed supervisor
 * release and the value mask are read from core at each call, so a change there shows on the next
 * one. Enter handling is the one piece that lives on: enterAvanca hangs an event filter on the
 * window, which is destroyed with it.
 */
#include "caixa/ui/apoio_telas.h"

#include "core/acesso.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/mascara.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidgetItem>

#include <algorithm>

namespace caixa {

QString textoValor(core::Moeda v) {
    QString mascara = core::temModulo() ? core::frmmodulo().vmascara_valor : QString();
    if (mascara.isEmpty())
        mascara = QStringLiteral("###,###,##0.00");
    return platform::formatarMascara(v.toDouble(), mascara);
}

// Writes nothing when the module, the session or the logged user is absent. The catch takes in
// std::exception and what derives from it, so a caller can log after its own write without
// guarding the call.
void registrarUsuario(const QString& texto, int nivel) {
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        if (core::temModulo() && s && s->usuario())
            core::logUC(core::frmmodulo().conn, s->usuario()->id, texto, nivel);
    } catch (const std::exception&) {
    }
}

bool liberarSupervisor(const QString& operacao, int nivel) {
    const auto& f = core::autenticaInstalada();
    return f && f(operacao, nivel);
}

// Blanks count as empty because the text is trimmed first. Test the optional before using it: a
// typed 0 and an empty box both give a value, while nullopt means the text could not be read.
std::optional<core::Moeda> valorDoCampo(const QLineEdit* e) {
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return core::Moeda();
    return core::Moeda::deDigitado(t);
}

QPushButton* botaoTela(const QString& texto, QBoxLayout* l, const char* nome) {
    auto* b = new QPushButton(texto);
    // A QPushButton inside a QDialog is auto-default, so Enter in a field could click it; this
    // keeps Enter for the fields.
    b->setAutoDefault(false);
    if (nome)
        b->setObjectName(QString::fromLatin1(nome));
    l->addWidget(b);
    return b;
}

QPushButton* botaoLookup() {
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setAutoDefault(false);
    b->setMaximumWidth(30);
    return b;
}

QLineEdit* campo(int max, int largura) {
    // With max 0 the QLineEdit keeps its own default length limit.
    auto* e = new QLineEdit;
    if (max)
        e->setMaxLength(max);
    if (largura)
        e->setMaximumWidth(largura);
    return e;
}

QTableWidgetItem* celula(const QString& t, bool direita, bool editavel) {
    auto* i = new QTableWidgetItem(t);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

void camposPeriodo(QFormLayout* f, const QDate& data, QDateEdit*& inicio, QDateEdit*& fim) {
    inicio = new QDateEdit(data);
    fim = new QDateEdit(data);
    // Both pointers are already set here, so the loop formats the caller's own two widgets.
    for (QDateEdit* d : {inicio, fim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    f->addRow(QStringLiteral("Início:"), inicio);
    f->addRow(QStringLiteral("Fim:"), fim);
}

// Connects nothing: the caller wires both buttons, unlike rodapeRelatorio, which wires the closing
// one itself.
void rodapeVisualizar(QBoxLayout* raiz, QPushButton*& visualizar, QPushButton*& fechar) {
    auto* rod = new QHBoxLayout;
    rod->addStretch();
    visualizar = botaoTela(QStringLiteral("Visualizar"), rod, "bvisualizar");
    fechar = botaoTela(QStringLiteral("ESC | Fechar"), rod, "bfechar");
    raiz->addLayout(rod);
}

QDateEdit* campoData(const QDate& data, const char* nome) {
    auto* e = new QDateEdit(data);
    e->setObjectName(QString::fromLatin1(nome));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

QHBoxLayout* linhaPeriodo(QDateEdit* inicio, QDateEdit* fim, const QString& entre) {
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(inicio);
    periodo->addWidget(new QLabel(entre));
    periodo->addWidget(fim);
    periodo->addStretch();
    return periodo;
}

RodapeRelatorio rodapeRelatorio(QDialog& tela, QBoxLayout* raiz, const char* nomeVisualizar, const char* nomeEditar) {
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    RodapeRelatorio r;
    r.visualizar = botaoTela(QStringLiteral("Visualizar"), botoes, nomeVisualizar);
    r.editar = botaoTela(QStringLiteral("Editar"), botoes, nomeEditar);
    r.fechar = botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    raiz->addLayout(botoes);

    auto* fechar = new QAction(QStringLiteral("Fechar"), &tela);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    tela.addAction(fechar);
    // With this policy Qt builds the context menu from the window's actions, so the action added
    // above is what the right click offers.
    tela.setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(r.fechar, &QPushButton::clicked, &tela, &QDialog::reject);
    QObject::connect(fechar, &QAction::triggered, &tela, &QDialog::reject);
    return r;
}

namespace {

// Owned by the window; watches its fields for Enter.
class EnterAvanca : public QObject {
public:
    EnterAvanca(QObject* dono, std::vector<QWidget*> ordem) : QObject(dono), ordem_(std::move(ordem)) {}

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        // The search stops before the last entry, which is only a destination. With fields a and b
        // and then c, Enter in b finds index 1 and focuses c. The list holds at least that
        // destination, so end() - 1 is valid.
        const auto it = std::find(ordem_.begin(), ordem_.end() - 1, o);
        if (it == ordem_.end() - 1)
            return false;
        (*(it + 1))->setFocus();
        return true;
    }

private:
    std::vector<QWidget*> ordem_;  // the fields, then where the last one leads
};

}  // namespace

void enterAvanca(QDialog& tela, const std::vector<QWidget*>& campos, QWidget* depois) {
    std::vector<QWidget*> ordem = campos;
    ordem.push_back(depois);
    // The filter is a child of the window and keeps its own copy of the list, so the caller's
    // vector may go away. It is installed on the fields but not on the destination.
    auto* filtro = new EnterAvanca(&tela, ordem);
    for (QWidget* w : campos)
        w->installEventFilter(filtro);
}

QString textoDaFalha(const std::exception& e) {
    // The two project exceptions carry a QString text of their own; for others what() is read as
    // UTF-8.
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace caixa
