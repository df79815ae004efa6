// The amount fields of a closing screen, laid out and read the same way by
// the sale's, the pre-sale's and the invoice payment's: the same field names
// on each screen.
#pragma once

#include "core/dialogos.h"
#include "core/numeros.h"
#include "moeda/moeda.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

namespace financeiro::fechamento {

// The fields outlive the screen's own members (QWidget deletes its children
// after the screen's destructor has run): a focus leaving a field while it is
// deleted must reach nothing of the screen. Closing screens call this from
// their destructors.
inline void desligarCampos(QWidget& tela) {
    for (QLineEdit* e : tela.findChildren<QLineEdit*>())
        e->disconnect(&tela);
}

// percentages show three decimals under the money mask's separators
inline QString percentual(double p) {
    return core::textoMascara(core::Moeda::deDouble(p).arredondar(3), QStringLiteral("###,###,##0.000")) +
           QLatin1Char('%');
}

// An empty field is zero; bad text is told and the field shows the last good amount.
inline bool lerMoeda(QLineEdit* campo, core::Moeda& destino, const QString& mascara) {
    const QString t = campo->text().trimmed();
    if (t.isEmpty()) {
        destino = core::Moeda();
        return true;
    }
    if (const std::optional<core::Moeda> v = core::Moeda::deDigitado(t)) {
        destino = *v;
        return true;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("'%1' não é um valor válido!").arg(t));
    campo->setText(core::textoMascara(destino, mascara));
    return false;
}

inline bool lerPercentual(QLineEdit* campo, double& destino) {
    QString t = campo->text().trimmed();
    t.remove(QLatin1Char('%'));
    if (t.isEmpty()) {
        destino = 0;
        return true;
    }
    if (const std::optional<core::Moeda> v = core::Moeda::deDigitado(t)) {
        destino = v->toDouble();
        return true;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("'%1' não é um valor válido!").arg(t));
    campo->setText(percentual(destino));
    return false;
}

// The "Totais" box: subtotal, discount and surcharge (percentage and amount)
// and the total in large type; `numero` makes each field. The grid is handed
// back for what each screen adds beside it.
template <class Tela, class Numero>
QGridLayout* montarTotais(Tela& t, Numero numero) {
    t.rsubtotal = numero(true);
    t.rdesconto1 = numero(false);
    t.rdesconto2 = numero(false);
    t.racrescimo1 = numero(false);
    t.racrescimo2 = numero(false);
    t.rtotal = numero(true);
    QFont grande = t.rtotal->font();
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    t.rtotal->setFont(grande);

    auto* cabecalho = new QGroupBox(QStringLiteral("Totais"), &t);
    auto* gc = new QGridLayout(cabecalho);
    gc->addWidget(new QLabel(QStringLiteral("Subtotal:")), 0, 0);
    gc->addWidget(t.rsubtotal, 0, 2);
    gc->addWidget(new QLabel(QStringLiteral("Desconto:")), 1, 0);
    gc->addWidget(t.rdesconto1, 1, 1);
    gc->addWidget(t.rdesconto2, 1, 2);
    gc->addWidget(new QLabel(QStringLiteral("Acréscimo:")), 2, 0);
    gc->addWidget(t.racrescimo1, 2, 1);
    gc->addWidget(t.racrescimo2, 2, 2);
    gc->addWidget(new QLabel(QStringLiteral("Total:")), 3, 0);
    gc->addWidget(t.rtotal, 3, 2);
    gc->setColumnStretch(3, 1);
    return gc;
}

// The "Formas de Pagamento" box, a row a means; `semConvenio` leaves out
// (hidden) the convênio and the finance company, `semFinanceira` the finance
// company alone.
template <class Tela, class Numero>
QGridLayout* montarMeios(Tela& t, Numero numero, bool semConvenio = false, bool semFinanceira = false) {
    t.rdinheiro = numero(false);
    t.rchequeav = numero(false);
    t.rchequeap = numero(false);
    t.rcartaocred = numero(false);
    t.rcartaodeb = numero(false);
    t.rcrediario = numero(false);
    t.rconvenio = numero(false);
    t.rfinanceira = numero(false);
    auto* meios = new QGroupBox(QStringLiteral("Formas de Pagamento"), &t);
    auto* gm = new QGridLayout(meios);
    const std::pair<const char*, QLineEdit*> linhas[] = {
        {"Dinheiro/Outros:", t.rdinheiro},       {"Cheque à Vista:", t.rchequeav},
        {"Cheque à Prazo:", t.rchequeap},        {"Cartão de Crédito:", t.rcartaocred},
        {"Cartão de Débito:", t.rcartaodeb},     {"Crediário:", t.rcrediario},
        {"Convênio:", t.rconvenio},              {"Financeira:", t.rfinanceira},
    };
    int r = 0;
    for (const auto& [rotulo, campo] : linhas) {
        if ((semConvenio && campo == t.rconvenio) || ((semConvenio || semFinanceira) && campo == t.rfinanceira)) {
            campo->hide();
            continue;
        }
        gm->addWidget(new QLabel(QString::fromUtf8(rotulo)), r, 0);
        gm->addWidget(campo, r, 1);
        ++r;
    }
    gm->setColumnStretch(2, 1);
    return gm;
}

// The footer: the sum of the means and what is left to the total.
template <class Tela, class Numero>
QHBoxLayout* montarRodape(Tela& t, Numero numero) {
    t.rsoma = numero(true);
    t.rdiferenca = numero(true);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:")));
    rodape->addWidget(t.rsoma);
    rodape->addSpacing(20);
    rodape->addWidget(new QLabel(QStringLiteral("DIFERENÇA:")));
    rodape->addWidget(t.rdiferenca);
    rodape->addStretch();
    return rodape;
}

// Beside the two card rows of the means: the card company and, after "parc:",
// the instalments (1 to 100).
template <class Tela>
void montarCartoes(Tela& t, QGridLayout* gm) {
    t.cb_credito = new QComboBox;
    t.cb_debito = new QComboBox;
    t.spin_credito = new QSpinBox;
    t.spin_debito = new QSpinBox;
    for (QSpinBox* s : {t.spin_credito, t.spin_debito}) {
        s->setRange(1, 100);
        s->setValue(1);
    }
    t.lcredito = new QLabel(QStringLiteral("parc:"));
    t.ldebito = new QLabel(QStringLiteral("parc:"));
    gm->addWidget(t.cb_credito, 3, 2);
    gm->addWidget(t.lcredito, 3, 3);
    gm->addWidget(t.spin_credito, 3, 4);
    gm->addWidget(t.cb_debito, 4, 2);
    gm->addWidget(t.ldebito, 4, 3);
    gm->addWidget(t.spin_debito, 4, 4);
}

// The totals over the means, the footer, and the buttons at the right; Enter
// on a button is the keyboard's, never the dialog's default.
inline void montarTela(QWidget& t, QGridLayout* gc, QGridLayout* gm, QHBoxLayout* rodape,
                       std::initializer_list<QPushButton*> botoes) {
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    for (QPushButton* b : botoes) {
        b->setAutoDefault(false);
        linha->addWidget(b);
    }
    auto* l = new QVBoxLayout(&t);
    l->addWidget(gc->parentWidget());
    l->addWidget(gm->parentWidget());
    l->addLayout(rodape);
    l->addLayout(linha);
}

// An entry of the form's pop-up menu whose key works anywhere on the screen;
// without `f` it only shows.
template <class Tela>
void acaoDoMenu(Tela& t, const QString& texto, const QKeySequence& tecla,
                std::type_identity_t<void (Tela::*)()> f = nullptr) {
    auto* a = new QAction(texto, &t);
    a->setShortcut(tecla);
    a->setShortcutContext(Qt::WindowShortcut);
    if (f)
        QObject::connect(a, &QAction::triggered, &t, f);
    t.addAction(a);
}

}  // namespace financeiro::fechamento
