#include "core/ui/campos.h"

#include "core/texto.h"

#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <QComboBox>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QApplication>
#include <QTimer>
#include <QValidator>

namespace core {

namespace {

// The validator turns the text before the box holds it, so every signal sees
// the upper-case text; maiusculas keeps the length, so the cursor stays put.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = maiusculas(texto);
        return Acceptable;
    }
};

}  // namespace

void campoMaiusculas(QLineEdit* campo) { campo->setValidator(new Maiusculas(campo)); }

void campoData(QLineEdit* campo) {
    campo->setInputMask(QStringLiteral("99/99/9999; "));
    larguraPara(campo, QStringLiteral("00/00/0000"));
}

DataDigitada lerCampoData(const QLineEdit* campo) { return lerDataDigitada(campo->text()); }

void mostrarData(QLineEdit* campo, const QDate& data) { campo->setText(textoDataCampo(data)); }

void larguraPara(QLineEdit* campo, const QString& maisLongo) {
    // the frame, the text margins and the cursor: a character's width more
    const QFontMetrics fm(campo->font());
    const QMargins m = campo->textMargins();
    campo->setMinimumWidth(fm.horizontalAdvance(maisLongo + QLatin1Char('0')) + m.left() + m.right() + 8);
}

void filtroSelecionar(QComboBox* lista, std::function<std::optional<QString>()> localizar) {
    QObject::connect(lista, &QComboBox::activated, lista, [lista, localizar = std::move(localizar)](int i) {
        if (lista->itemText(i) != QLatin1String("SELECIONAR"))
            return;
        const std::optional<QString> escolhido = localizar();
        if (!escolhido) {
            lista->setCurrentIndex(0);
            return;
        }
        lista->addItem(*escolhido);
        lista->setCurrentIndex(lista->count() - 1);
    });
}

bool editandoCelula(const QAbstractItemView* grade) {
    const QWidget* foco = QApplication::focusWidget();
    return foco && foco != grade && grade->viewport()->isAncestorOf(foco);
}

void depoisDaEdicao(QObject* dono, std::function<void()> f) { QTimer::singleShot(0, dono, std::move(f)); }

void mostrarCampo(QWidget* campo) {
    if (!campo)
        return;
    // outermost first, so that a sub-page is chosen inside a page already shown
    QList<QWidget*> cadeia;
    for (QWidget* w = campo; w && !w->isWindow(); w = w->parentWidget())
        cadeia.prepend(w);
    for (QWidget* w : std::as_const(cadeia)) {
        auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!pilha)
            continue;
        // a tab widget's pages sit in its own stack: its tab bar must follow
        if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()); abas && abas->indexOf(w) >= 0)
            abas->setCurrentWidget(w);
        else
            pilha->setCurrentWidget(w);
    }
    for (QWidget* w = campo->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* rolagem = qobject_cast<QScrollArea*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            rolagem->ensureWidgetVisible(campo);
    campo->setFocus(Qt::OtherFocusReason);
}

namespace {

// An input Tab stops at: not the line edit inside a combo or spin box, not
// an editor inside a grid, not a scrolling frame or a tab bar, not a command
// button (the screens' keys press those). What is hidden on purpose has no
// place yet and keeps its own; the pages of a stack are laid out below.
bool paraNoTab(QWidget* w, QWidget* janela) {
    if (w->isWindow() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || qobject_cast<QTabBar*>(w)
        || qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        return false;
    for (QWidget* p = w; p && p != janela; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<QStackedWidget*>(p->parentWidget()))
            return false;
    if (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QAbstractItemView*>(w)
        && !w->inherits("QTextEdit") && !w->inherits("QPlainTextEdit"))
        return false;
    for (QWidget* p = w->parentWidget(); p && p != janela; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QAbstractItemView*>(p))
            return false;
    return true;
}

// What a reader takes as one block: a group box, a stack of pages.
bool ehBloco(QWidget* w) { return qobject_cast<QGroupBox*>(w) || qobject_cast<QStackedWidget*>(w); }

void emOrdem(QWidget* bloco, const QList<QWidget*>& campos, QList<QWidget*>& saida) {
    if (auto* pilha = qobject_cast<QStackedWidget*>(bloco)) {
        for (int i = 0; i < pilha->count(); ++i) {
            QWidget* pagina = pilha->widget(i);
            QList<QWidget*> dela;
            for (QWidget* c : campos)
                if (pagina->isAncestorOf(c))
                    dela << c;
            emOrdem(pagina, dela, saida);
        }
        return;
    }
    // each field stands for itself or for the outermost block that holds it here;
    // a checkable group box comes before its fields
    QList<QWidget*> unidades;
    QHash<QWidget*, QList<QWidget*>> campoDe;
    for (QWidget* c : campos) {
        if (c == bloco) {
            saida << c;
            continue;
        }
        QWidget* u = c;
        for (QWidget* p = c->parentWidget(); p && p != bloco; p = p->parentWidget())
            if (ehBloco(p))
                u = p;
        if (!campoDe.contains(u))
            unidades << u;
        campoDe[u] << c;
    }
    const auto lugar = [bloco](QWidget* u) { return QRect(u->mapTo(bloco, QPoint(0, 0)), u->size()); };
    std::stable_sort(unidades.begin(), unidades.end(),
                     [&](QWidget* a, QWidget* b) { return lugar(a).top() < lugar(b).top(); });
    // rows: what starts beside the row's first unit, before its bottom, reads with it, left to right
    QList<QWidget*> ordenadas;
    for (qsizetype i = 0; i < unidades.size();) {
        const QRect primeira = lugar(unidades[i]);
        qsizetype fim = i + 1;
        while (fim < unidades.size() && lugar(unidades[fim]).center().y() < primeira.bottom())
            ++fim;
        QList<QWidget*> linha = unidades.mid(i, fim - i);
        std::stable_sort(linha.begin(), linha.end(),
                         [&](QWidget* a, QWidget* b) { return lugar(a).left() < lugar(b).left(); });
        ordenadas << linha;
        i = fim;
    }
    for (QWidget* u : std::as_const(ordenadas)) {
        if (campoDe[u].size() == 1 && campoDe[u].first() == u)
            saida << u;
        else
            emOrdem(u, campoDe[u], saida);
    }
}

}  // namespace

void tabulacaoEmOrdemDeLeitura(QWidget* janela) {
    const QList<QWidget*> todos = janela->findChildren<QWidget*>();
    // pages never shown have no places yet: laid out at the size of their stack,
    // parents before children
    for (QWidget* w : todos) {
        if (auto* pilha = qobject_cast<QStackedWidget*>(w))
            for (int i = 0; i < pilha->count(); ++i)
                if (!pilha->widget(i)->isVisible())
                    pilha->widget(i)->resize(pilha->size());
        if (w->layout() && !w->isVisible()) {
            w->layout()->invalidate();
            w->layout()->activate();
        }
    }
    QList<QWidget*> campos;
    for (QWidget* w : todos) {
        if (auto* abas = qobject_cast<QTabBar*>(w))
            abas->setFocusPolicy(Qt::ClickFocus);
        else if (paraNoTab(w, janela))
            campos << w;
    }
    QList<QWidget*> ordem;
    emOrdem(janela, campos, ordem);
    for (qsizetype i = 0; i + 1 < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i], ordem[i + 1]);
}

}  // namespace core
