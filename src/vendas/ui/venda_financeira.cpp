/*
 * Collects the finance company, proposal, bordero and payment date of a financed sale and hands
 * them over through the shared ContextoVenda. The company comes either from a typed code or from
 * the lookup dialog, and both ways read the record and pass it to tomar, which fills the fields
 * and proposes the date. confirmar trusts none of that: it reads the company again and checks the
 * date before it writes the context and accepts. Until then the context is untouched.
 */
#include "vendas/ui/venda_financeira.h"

#include "core/dialogos.h"
#include "core/ui/campos.h"
#include "financeiro/ui/xloc_financeira.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// fromStdString decodes the exception text as UTF-8.
void mostrarErro(const std::exception& e) {
    core::dialogos().erro(QStringLiteral("Erro"), QString::fromStdString(e.what()));
}

}  // namespace

Tfrmvenda_financeira::Tfrmvenda_financeira(db::Conexao& econexao2, ContextoVenda& contexto, const QDate& hoje,
                                           QWidget* pai)
    : QDialog(pai), econexao2_(econexao2), contexto_(contexto), hoje_(hoje) {
    setObjectName(QStringLiteral("frmvenda_financeira"));
    setWindowTitle(QStringLiteral("VENDA | Lançamento de Crédito de Financeira"));
    // A field being entered is painted light yellow (12713983 = red 255, green 253, blue 193).
    setStyleSheet(QStringLiteral("QLineEdit:focus { background: rgb(255, 253, 193); }"));

    auto* g = new QGridLayout;
    ed_cod_financeira = new QLineEdit;
    ed_cod_financeira->setObjectName(QStringLiteral("ed_cod_financeira"));
    ed_cod_financeira->setMaxLength(6);
    core::larguraPara(ed_cod_financeira, QStringLiteral("000000"));
    blocalizar = new QPushButton(QStringLiteral("..."));
    blocalizar->setObjectName(QStringLiteral("blocalizar"));
    // Without focus the button stays out of the Tab order, and clicking it does not pull the focus
    // from the field being entered. The read-only name below is kept out of the Tab order the same
    // way.
    blocalizar->setFocusPolicy(Qt::NoFocus);
    blocalizar->setFixedWidth(30);
    ed_financeira = new QLineEdit;
    ed_financeira->setObjectName(QStringLiteral("ed_financeira"));
    ed_financeira->setReadOnly(true);
    ed_financeira->setFocusPolicy(Qt::NoFocus);
    ed_financeira->setMinimumWidth(300);
    ed_proposta = new QLineEdit;
    ed_proposta->setObjectName(QStringLiteral("ed_proposta"));
    ed_bordero = new QLineEdit;
    ed_bordero->setObjectName(QStringLiteral("ed_bordero"));
    DateEdit1 = new QLineEdit;
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    core::campoData(DateEdit1);

    g->addWidget(new QLabel(QStringLiteral("Financeira:")), 0, 0);
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(ed_cod_financeira);
    linhaCodigo->addWidget(blocalizar);
    linhaCodigo->addWidget(ed_financeira, 1);
    g->addLayout(linhaCodigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Proposta:")), 1, 0);
    g->addWidget(ed_proposta, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Borderô:")), 2, 0);
    g->addWidget(ed_bordero, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Data Ressarcimento:")), 3, 0);
    g->addWidget(DateEdit1, 3, 1, Qt::AlignLeft);

    bconfirmar = new QPushButton(QStringLiteral("Confirmar"));
    bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bconfirmar);
    botoes->addWidget(bcancelar);

    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(botoes);

    connect(blocalizar, &QPushButton::clicked, this, &Tfrmvenda_financeira::localizar);
    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmvenda_financeira::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // These four are the fields where Enter means "next"; a new entry field needs both a place in
    // this list and a branch in eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(ed_cod_financeira), static_cast<QWidget*>(ed_proposta),
                       static_cast<QWidget*>(ed_bordero), static_cast<QWidget*>(DateEdit1)})
        w->installEventFilter(this);

    // The date starts as the given day, so there is a valid one even when the chosen company has
    // no payment terms.
    core::mostrarData(DateEdit1, hoje_);
    ed_cod_financeira->setFocus();
}

// Shared end of the typed code and the lookup. It writes the code back as the record holds it, so
// the field shows the stored form and not what was typed.
void Tfrmvenda_financeira::tomar(const financeiro::Financeira& f) {
    ed_cod_financeira->setText(f.NUMERO);
    ed_financeira->setText(f.BANCO);
    // Without terms the date stays as it stands.
    if (const auto d = financeiro::ressarcimentoPrevisto(f.RESSARCIMENTO, f.PRAZO, hoje_))
        core::mostrarData(DateEdit1, *d);
}

// An empty code means the user wants to search, so it opens the lookup. A company that is found
// sends the focus on to the proposal; an unknown code and a failed read both show an error and
// fall through to the last line, which returns to the code.
void Tfrmvenda_financeira::codigoDigitado() {
    const QString numero = ed_cod_financeira->text().trimmed();
    if (numero.isEmpty()) {
        localizar();
        return;
    }
    try {
        if (const auto f = financeiro::lerFinanceira(econexao2_, numero)) {
            tomar(*f);
            ed_proposta->setFocus();
            return;
        }
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    ed_cod_financeira->setFocus();
}

// The lookup just supplies the NUMERO of the chosen row; the full record, with its payment terms,
// is then read by that key.
void Tfrmvenda_financeira::localizar() {
    try {
        financeiro::Tfrmxloc_financeira loc(this);
        loc.exec();
        // This reference points into loc, so loc has to outlive its use below.
        const auto& escolha = loc.escolhido();
        const auto f = escolha ? financeiro::lerFinanceira(econexao2_, escolha->value(QStringLiteral("NUMERO")).toString())
                               : std::nullopt;
        // Reached when the lookup closes without a choice or the chosen record can no longer be
        // read. Code and name are emptied together, which makes confirmar refuse until a company
        // is given; proposal, bordero and date keep their text.
        if (!f) {
            ed_cod_financeira->clear();
            ed_financeira->clear();
            ed_cod_financeira->setFocus();
            return;
        }
        tomar(*f);
        ed_proposta->setFocus();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

// Checks run from company to date, and each failure returns with the dialog still open, putting
// the focus on the offending field where there is one to correct.
void Tfrmvenda_financeira::confirmar() {
    const QString numero = ed_cod_financeira->text().trimmed();
    if (numero.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar a Financeira!"));
        ed_cod_financeira->setFocus();
        return;
    }
    // A code typed without Enter, or a date the posting could not store,
    // must be caught here: once the sale is being posted it is too late.
    std::optional<financeiro::Financeira> f;
    try {
        f = financeiro::lerFinanceira(econexao2_, numero);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    if (!f) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
        ed_cod_financeira->setFocus();
        return;
    }
    // The date has more than two outcomes: Invalida stops here, Valida is stored, and anything
    // else passes and is stored below as an empty text.
    const core::DataDigitada data = core::lerCampoData(DateEdit1);
    if (data.estado == core::DataDigitada::Invalida) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Data inválida!"));
        DateEdit1->setFocus();
        return;
    }
    // The context is written after the last check, so a refused confirmation cannot leave it half
    // filled. Code and name come from the record just read, which keeps them matching even if the
    // code was edited after the name was shown.
    contexto_.vfinanceira_codigo = f->NUMERO;
    contexto_.vfinanceira_nome = f->BANCO;
    contexto_.vfinanceira_proposta = ed_proposta->text();
    contexto_.vfinanceira_bordero = ed_bordero->text();
    contexto_.vfinanceira_data =
        data.estado == core::DataDigitada::Valida ? data.data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    accept();
}

// Enter goes from code to proposal, bordero, date and then the confirm button; on the code it
// first runs codigoDigitado, which decides the next focus itself.
bool Tfrmvenda_financeira::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (alvo == ed_cod_financeira)
                codigoDigitado();
            else if (alvo == ed_proposta)
                ed_bordero->setFocus();
            else if (alvo == ed_bordero)
                DateEdit1->setFocus();
            else if (alvo == DateEdit1)
                bconfirmar->setFocus();
            // Consuming the key matters: passed on, QDialog would use Enter to click its default
            // button while the user is still moving between fields.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace vendas
