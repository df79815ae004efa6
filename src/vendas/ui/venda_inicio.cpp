/*
 * Starts a sale, or a supplier order when the sale context is not in sale mode: it collects the
 * salesman and the counterpart, checks a client's credit, fills the header in the shared context
 * and opens the sale screen. Leaving a code field triggers its lookup through the event filter,
 * and a code that is zero or not found leads to a search list. The record found is kept in
 * contraparte_, which the confirmation relies on instead of the texts on screen. Focus moves made
 * by the lookups would fire the filter again, so saindo_ blocks a second run. Confirming goes
 * through one method, whether by F2 or by the button.
 */
#include "vendas/ui/venda_inicio.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "core/acesso.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/usuarios.h"
#include "db/erro.h"
#include "vendas/itens_venda.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/venda.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

using apoio::textoErro;

// The edit is created without a parent; the dialog owns it once the layout holding it is
// installed. NoFocus also keeps it out of the path focusNextChild takes, so Enter goes from one
// typed field to the next.
QLineEdit* somenteLeitura() {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

Tfrmloc_funci_venda::Tfrmloc_funci_venda(QWidget* pai)
    : core::ListaLocalizar(cadastros::listaVendedor(), QStringLiteral("FUNCIONÁRIO | Localizar..."), pai,
                           core::OpcoesListaLocalizar{.focoNaBusca = true, .descerParaGrade = true}) {
    setObjectName(QStringLiteral("frmloc_funci_venda"));
}

Tfrmvenda_inicio::Tfrmvenda_inicio(const QString& codcaixa, QWidget* pai) : QDialog(pai), codcaixa_(codcaixa) {
    setObjectName(QStringLiteral("frmvenda_inicio"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    evendedor = new QLineEdit;
    evendedor->setMaxLength(6);
    evendedor->setFixedWidth(70);
    bvendedor = new QPushButton(QStringLiteral("..."));
    enomevendedor = somenteLeitura();
    ecliente = new QLineEdit;
    ecliente->setMaxLength(6);
    ecliente->setFixedWidth(70);
    bcliente = new QPushButton(QStringLiteral("..."));
    enomecliente = somenteLeitura();
    eendereco = somenteLeitura();
    etelefone = somenteLeitura();
    // NoFocus matters here: a click on "..." leaves the focus in the code field, so the field's
    // leaving code does not run ahead of the list the button opens. Without autoDefault, Enter in
    // a field cannot press these buttons.
    for (QPushButton* b : {bvendedor, bcliente}) {
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    lcliente = new QLabel(QStringLiteral("Cliente:"));
    g->addWidget(new QLabel(QStringLiteral("Vendedor:")), 0, 0);
    g->addWidget(evendedor, 0, 1);
    g->addWidget(bvendedor, 0, 2);
    g->addWidget(enomevendedor, 0, 3);
    g->addWidget(lcliente, 1, 0);
    g->addWidget(ecliente, 1, 1);
    g->addWidget(bcliente, 1, 2);
    g->addWidget(enomecliente, 1, 3);
    g->addWidget(eendereco, 2, 1, 1, 3);
    g->addWidget(etelefone, 3, 1, 1, 3);
    lretirado = new QLabel(QStringLiteral("Retirado por:"));
    combobox1 = new QComboBox;
    eretirado = new QLineEdit;
    eretirado->setMaxLength(50);  // the sale row keeps 50 characters of it
    eretirado->hide();
    auto* retirada = new QHBoxLayout;
    retirada->addWidget(combobox1, 1);
    retirada->addWidget(eretirado, 1);
    g->addWidget(lretirado, 4, 0);
    g->addLayout(retirada, 4, 1, 1, 3);
    g->setColumnStretch(3, 1);
    l->addLayout(g);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = new QPushButton(QStringLiteral("OK"));
    bcancelar = new QPushButton(QStringLiteral("Cancelar"));
    for (QPushButton* b : {bgravar, bcancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        botoes->addWidget(b);
    }
    // Enter on OK (where Enter in the pick-up field leads) confirms
    bgravar->setAutoDefault(true);
    l->addLayout(botoes);
    Confirmar1 = new QAction(QStringLiteral("Confirmar"), this);
    Confirmar1->setShortcut(Qt::Key_F2);
    Convenio1 = new QAction(QStringLiteral("Convenio"), this);
    Convenio1->setShortcut(Qt::Key_F3);
    Cancelar1 = new QAction(QStringLiteral("Cancelar"), this);
    addActions({Confirmar1, Convenio1, Cancelar1});
    connect(Confirmar1, &QAction::triggered, this, &Tfrmvenda_inicio::bgravarClick);
    connect(Convenio1, &QAction::triggered, this, &Tfrmvenda_inicio::Convenio1Click);
    connect(Cancelar1, &QAction::triggered, this, &QDialog::reject);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmvenda_inicio::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bvendedor, &QPushButton::clicked, this, &Tfrmvenda_inicio::localizarVendedor);
    connect(bcliente, &QPushButton::clicked, this, &Tfrmvenda_inicio::localizarCliente);
    // These are the widgets where Enter must move on instead of pressing a default button. Of the
    // four, just the two code fields have leaving code in eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{evendedor, ecliente, combobox1, eretirado})
        w->installEventFilter(this);
    // The context is fetched when the function is called, not when it is stored, so the sale
    // screen gets the header bgravarClick has just written.
    abrirVenda = [](QWidget* pai) { Tfrmvenda(contextoVenda(), pai).exec(); };
    resize(620, 230);
}

bool Tfrmvenda_inicio::modoVenda() const {
    return contextoVenda().modoVenda();
}

// The constructor builds the dialog for a client; outside sale mode the label is changed and the
// whole pick-up row is hidden. mostrar follows the same mode and then never shows the pick-up
// widgets again.
void Tfrmvenda_inicio::showEvent(QShowEvent* e) {
    if (!modoVenda()) {
        lcliente->setText(QStringLiteral("Fornecedor:"));
        lretirado->hide();
        combobox1->hide();
        eretirado->hide();
    }
    evendedor->setFocus();
    QDialog::showEvent(e);
}

bool Tfrmvenda_inicio::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The key is swallowed after the focus moves, so the dialog does not also take Enter as a
        // press of its default button.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == combobox1 || alvo == eretirado)
                bgravar->setFocus();
            else
                focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && !saindo_ &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        // a lookup opened from here takes the focus too: one leaving at a time
        saindo_ = true;
        // Window changes and popups were filtered out above, since the user has not finished with
        // the field then. Exceptions must end here: Qt does not support them passing through its
        // event dispatch, and saindo_ has to drop back to false or no later leaving would be
        // handled.
        try {
            if (alvo == evendedor)
                sairVendedor();
            else if (alvo == ecliente)
                sairCliente();
        } catch (const std::exception& ex) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
        }
        saindo_ = false;
    }
    // The event still goes on to the widget, because the line edit needs its own FocusOut to stop
    // the cursor and repaint.
    return QDialog::eventFilter(alvo, e);
}

// Checks the typed salesman against the database and, when found, takes code and name from the
// record and moves to the client field. Both other outcomes, code 000000 and an unknown code, end
// in the search list.
void Tfrmvenda_inicio::sairVendedor() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString codigo = core::zerarcodigo(evendedor->text().trimmed(), 6);
    evendedor->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        localizarVendedor();
        return;
    }
    if (const auto v = lerVendedor(m.Conexao, codigo)) {
        evendedor->setText(v->codigo);
        enomevendedor->setText(v->nome);
        ecliente->setFocus();
        return;
    }
    core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Vendedor não encontrado!"));
    localizarVendedor();
}

void Tfrmvenda_inicio::localizarVendedor() {
    // an empty list would open again at every leaving of the field: the sale
    // cannot start, and the user is told what to register
    if (!haVendedor(core::frmmodulo().Conexao)) {
        core::dialogos().aviso(QStringLiteral("Atenção!"),
                               QStringLiteral("Nenhum vendedor cadastrado! Cadastre um funcionário marcado como "
                                              "vendedor antes de iniciar a venda."));
        reject();
        return;
    }
    Tfrmloc_funci_venda lista(this);
    lista.exec();
    // the row the list stands on is taken, whatever closed it
    if (const auto linha = lista.escolhido()) {
        evendedor->setText(linha->value(QStringLiteral("CODIGO")).toString());
        enomevendedor->setText(linha->value(QStringLiteral("NOME")).toString());
    }
    // Focus returns to the code field even after a choice, so moving on passes through
    // sairVendedor and the chosen code is read from the database like a typed one.
    evendedor->setFocus();
}

// Takes the counterpart as the confirmed one and decides where the cursor goes next. Outside sale
// mode it goes to OK. For a client with code 999999 the pick-up name is typed freely; for another
// client it is chosen from listaRetirada, and with an empty list the cursor goes straight to OK.
void Tfrmvenda_inicio::mostrar(const Contraparte& c) {
    contraparte_ = c;
    ecliente->setText(c.codigo);
    enomecliente->setText(c.nome);
    eendereco->setText(linhaEndereco(c));
    etelefone->setText(linhaTelefone(c));
    if (!modoVenda()) {
        bgravar->setFocus();
        return;
    }
    if (c.codigo == QLatin1String("999999")) {
        combobox1->hide();
        eretirado->show();
        eretirado->setFocus();
        return;
    }
    const QStringList lista = listaRetirada(core::frmmodulo().Conexao, c.codigo);
    if (lista.isEmpty()) {
        bgravar->setFocus();
        return;
    }
    // addItems appends, so callers must have emptied the combo first, or the previous client's
    // names would stay at the top and index 0 would select one of them. sairCliente and
    // localizarCliente both do so in sale mode.
    combobox1->addItems(lista);
    combobox1->setCurrentIndex(0);
    eretirado->hide();
    combobox1->show();
    combobox1->setFocus();
}

void Tfrmvenda_inicio::sairCliente() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.Conexao.confirmar();
    // The old counterpart is dropped before the new code is read. If the lookup fails or the list
    // is cancelled, contraparte_ stays empty and bgravarClick cannot go on with the previous one.
    contraparte_.reset();
    if (modoVenda())
        combobox1->clear();
    const QString codigo = core::zerarcodigo(ecliente->text().trimmed(), 6);
    ecliente->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        localizarCliente();
        return;
    }
    const auto c = modoVenda() ? lerCliente(m.Conexao, codigo) : lerFornecedor(m.Conexao, codigo);
    if (!c) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), modoVenda() ? QStringLiteral("Cliente não encontrado!")
                                                                        : QStringLiteral("Fornecedor não encontrado!"));
        localizarCliente();
        return;
    }
    mostrar(*c);
}

void Tfrmvenda_inicio::localizarCliente() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // vretorno1 is the shared field the search windows answer through. Without the clearing, a
    // cancelled search would return the code left by an earlier one.
    m.vretorno1.clear();
    if (modoVenda()) {
        cadastros::Tfrmxloc_cliente l(this);
        l.exec();
    } else {
        cadastros::Tfrmxloc_fornecedor l(this);
        l.exec();
    }
    const QString codigo = m.vretorno1;
    // Nothing chosen: contraparte_ is left as it was. That is empty when sairCliente led here, but
    // still the earlier counterpart when the "..." button did.
    if (codigo.isEmpty()) {
        ecliente->setFocus();
        return;
    }
    if (modoVenda())
        combobox1->clear();
    const auto c = modoVenda() ? lerCliente(m.Conexao, codigo) : lerFornecedor(m.Conexao, codigo);
    if (c)
        mostrar(*c);
    else
        ecliente->setFocus();
}

// Undoes the lock bgravarClick sets on entry. An exit that leaves the dialog open after that point
// has to come through here, or OK and F2 would stay dead.
void Tfrmvenda_inicio::pararConfirmacao() {
    ecliente->setFocus();
    bgravar->setEnabled(true);
}

void Tfrmvenda_inicio::bgravarClick() {
    // The disabled button doubles as the lock against a second confirmation while a message or
    // credit dialog is open. F2 arrives through the action, which a disabled button does not stop,
    // so the state is tested by hand.
    if (!bgravar->isEnabled())
        return;
    bgravar->setEnabled(false);
    core::Tfrmmodulo& m = core::frmmodulo();
    ContextoVenda& ctx = contextoVenda();
    try {
        if (!contraparte_ && !ecliente->text().trimmed().isEmpty()) {
            // F2 typed before the field was left: it is read now
            saindo_ = true;
            sairCliente();
            saindo_ = false;
            if (!contraparte_) {
                pararConfirmacao();
                return;
            }
        }
        if (ecliente->text().trimmed().isEmpty() || !contraparte_) {
            core::dialogos().aviso(QStringLiteral("Atenção!"), modoVenda() ? QStringLiteral("Favor informar o cliente!")
                                                                            : QStringLiteral("Favor informar o Fornecedor!"));
            pararConfirmacao();
            return;
        }
        CabecalhoVenda c;
        // Credit and pick-up name belong to clients only. The available credit is kept twice: as a
        // value in the context and as masked text in the header.
        if (modoVenda()) {
            const ResultadoCredito r =
                verificarCreditoCliente(m.Conexao, *contraparte_, lerConfigCredito(m.Conexao, m.config.vver_deb),
                                        QDate::currentDate(), core::dialogos(), core::autenticaInstalada());
            if (!r.liberado) {
                pararConfirmacao();
                return;
            }
            // Must come before the header takes lvenda_cupom from this same field, so that a new
            // sale starts with no coupon number.
            ctx.vcupom_fiscal.clear();
            ctx.vcredito_cliente = r.disponivel;
            c.LRETIRADO = combobox1->isVisible() ? combobox1->currentText() : eretirado->text();
            c.lcliente_limite = core::textoMascara(r.disponivel, QStringLiteral("###,###,##0.00"));
        }
        c.lcliente_cpf = contraparte_->cpf;
        // The sale is dated by its cash desk, not by the computer's clock, which serves just for
        // the credit check. With no valid desk date, the printed date stays empty.
        c.data = dataCaixa(m.Conexao, codcaixa_);
        c.lvenda_data = c.data.isValid() ? c.data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        c.lcaixa_codigo = codcaixa_;
        c.lvendedor_codigo = evendedor->text();
        c.lvendedor_nome = enomevendedor->text();
        c.lcliente_codigo = ecliente->text();
        c.lcliente_nome = enomecliente->text();
        c.lvenda_cupom = ctx.vcupom_fiscal;
        // The code is drawn after the checks, so a start refused for a missing client or for
        // credit uses none up.
        c.lvenda_codigo = sortearCodigoVenda(m.econexao2);
        // The header is built in a local and assigned in one step at the end. If a read above
        // throws, the context keeps the header it had.
        ctx.cabecalho = c;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        pararConfirmacao();
        return;
    }
    // This dialog is hidden while the sale screen runs, so that screen gets the parent window
    // instead of this one. accept comes after it returns, so whoever called exec goes on only when
    // the sale screen has closed.
    hide();
    if (abrirVenda)
        abrirVenda(parentWidget());
    accept();
}

// Gives up the items pending on this terminal, if the logged-in user has access 03.01. Only the
// answer "NAO" refuses; without a session an empty user code is asked about.
void Tfrmvenda_inicio::Convenio1Click() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        const QString usuario = s && s->usuario() ? s->usuario()->codigo : QString();
        if (core::acesso(m.Conexao, usuario, QStringLiteral("03.01")) == QLatin1String("NAO")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        // only this workstation's work rows, each giving its stock back first:
        // other terminals may have a sale open
        cancelarItens(m.Conexao, m.vterminal);
    } catch (const RecusaVenda& r) {
        // A refusal brings its own title and text, so it is caught ahead of the general errors.
        core::dialogos().erro(r.titulo(), r.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

}  // namespace vendas
