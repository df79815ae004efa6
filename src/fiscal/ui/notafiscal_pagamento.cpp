/*
 * Keeps the payment breakdown in v_ and moves it between the database, the fields and the result
 * handed to the save. The constructor builds the fields, reads the settings and a stored breakdown
 * into v_, and shows them. Leaving a field goes through sair, which reads its text back into v_
 * and refreshes what derives from it; tratado_ remembers the text last handled, so an unchanged
 * field is not handled twice. Confirming reads the fields again, checks a copy of v_ and then the
 * client's credit, collects cheques and deliveries, and fills confirmado_ before accept, so the
 * results are complete once the dialog has closed.
 */
#include "fiscal/ui/notafiscal_pagamento.h"

#include "caixa/ui/cheque_avulso.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/aplicacao.h"
#include "financeiro/config_fechamento.h"
#include "financeiro/convenio.h"
#include "financeiro/lancamento_manual.h"
#include "financeiro/ui/campos_fechamento.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/pagamento_nota.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fiscal {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");

QString percentual(double p) {
    return core::textoMascara(Moeda::deDouble(p).arredondar(2), kMascara) + QLatin1Char('%');
}

// a right-aligned field; a read-only one is skipped by Tab
QLineEdit* numero(bool leitura = false) {
    auto* e = new QLineEdit;
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(130);
    if (leitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

void mostrarErro(const std::exception& e) {
    core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
}

}  // namespace

// The fields are connected before they are filled. That order is harmless because setText does not
// emit editingFinished, so showing the initial values at the end does not start sair.
Tfrmnotafiscal_pagamento::Tfrmnotafiscal_pagamento(const NotaSaida& nota, const QString& codCliente, QWidget* pai)
    : QDialog(pai), nota_(nota), codCliente_(codCliente) {
    setObjectName(QStringLiteral("frmnotafiscal_pagamento"));
    setWindowTitle(QStringLiteral("NFE | Pagamento"));
    // the colour 10550008 of the focused field
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus, QSpinBox:focus { background: rgb(248, 251, 160); }"));

    QGridLayout* gc = financeiro::fechamento::montarTotais(*this, numero);
    QGridLayout* gm = financeiro::fechamento::montarMeios(*this, numero, false, true);
    rfinanceira->setParent(this);  // left out of the box: owned, never shown
    rfinanceira->hide();
    rboleto = numero();
    routros = numero();
    gm->addWidget(new QLabel(QStringLiteral("Boleto")), 7, 0);
    gm->addWidget(rboleto, 7, 1);
    gm->addWidget(new QLabel(QStringLiteral("Outros")), 8, 0);
    gm->addWidget(routros, 8, 1);
    financeiro::fechamento::montarCartoes(*this, gm);
    for (QComboBox* cb : {cb_credito, cb_debito})
        cb->setMinimumWidth(180);  // "001 - " and the company's name
    gm->setColumnStretch(2, 0);
    gm->setColumnStretch(5, 1);
    QHBoxLayout* rodape = financeiro::fechamento::montarRodape(*this, numero);

    bconfirmar = new QPushButton(QStringLiteral("F5 | Confirmar"));
    bsem_pagamento = new QPushButton(QStringLiteral("F6 | Sem pagamento"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    financeiro::fechamento::montarTela(*this, gc, gm, rodape, {bconfirmar, bsem_pagamento, bcancelar});

    // the form's pop-up menu: its shortcuts work anywhere on the screen; the
    // payment conditions and the remarks have nothing behind them here
    financeiro::fechamento::acaoDoMenu(*this, QStringLiteral("Confirmar"), Qt::Key_F5,
                              &Tfrmnotafiscal_pagamento::bconfirmarClick);
    financeiro::fechamento::acaoDoMenu(*this, QStringLiteral("Sem Pagamento"), Qt::Key_F6,
                              &Tfrmnotafiscal_pagamento::bsem_pagamentoClick);
    financeiro::fechamento::acaoDoMenu(*this, QStringLiteral("Condições de Pgto"), Qt::Key_F2);
    financeiro::fechamento::acaoDoMenu(*this, QStringLiteral("Observações"), Qt::Key_F8);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmnotafiscal_pagamento::bconfirmarClick);
    connect(bsem_pagamento, &QPushButton::clicked, this, &Tfrmnotafiscal_pagamento::bsem_pagamentoClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // This list sets the tab order and also picks the widgets that get the Enter handling, so a
    // new field has to be added here, at the place where Tab is to reach it. The widgets must all
    // have been created by now.
    const std::initializer_list<QWidget*> ordem = {
        rdesconto1, rdesconto2, racrescimo1, racrescimo2, rdinheiro, rchequeav,  rchequeap,   rcartaocred,
        cb_credito, spin_credito, rcartaodeb, cb_debito, spin_debito, rcrediario, rconvenio, rboleto,
        routros,    bconfirmar, bsem_pagamento, bcancelar};
    QWidget* anterior = nullptr;
    for (QWidget* w : ordem) {
        if (anterior)
            setTabOrder(anterior, w);
        anterior = w;
        // The buttons stay out of the event filter, so Enter on them keeps the button's own
        // behaviour instead of moving the focus on.
        if (w != bconfirmar && w != bsem_pagamento && w != bcancelar)
            w->installEventFilter(this);
    }
    for (QLineEdit* e : {rdesconto1, rdesconto2, racrescimo1, racrescimo2, rdinheiro, rchequeav, rchequeap, rcartaocred,
                         rcartaodeb, rcrediario, rconvenio, routros, rboleto})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { sair(e); });

    // Taken from the invoice before the database is touched, so both amounts are there even when
    // the reads below fail.
    v_.subtotal = nota.valorProdutos;
    v_.total = nota.totalNota;
    core::Tfrmmodulo& m = core::frmmodulo();
    std::vector<financeiro::EntradaBandeira> bandeiras;
    // One transaction covers the settings, the card companies and the stored breakdown. A failure
    // is told and undone, but the screen still opens: flags not read yet stay false and amounts
    // not read yet keep their initial values.
    try {
        const financeiro::ConfigFechamento config = financeiro::lerConfigFechamento(m.Conexao);
        cadastroCartao_ = config.cadastroCartao;
        cadastroCheque_ = config.cadastroCheque;
        limiteCliente_ = config.limiteCliente;
        controlaEntrega_ = config.controlaEntrega;
        if (cadastroCartao_)
            bandeiras = financeiro::bandeirasCartao(m.Conexao);
        // An invoice without a stored breakdown gives nothing here, and the means of payment start
        // at their initial values.
        if (const std::optional<PagamentoNota> gravado = lerPagamento(m.Conexao, nota.codigo)) {
            v_.dinheiro = gravado->dinheiro;
            v_.chequePrazo = gravado->chequePrazo;
            v_.cartaoCredito = gravado->cartaoCredito;
            v_.cartaoDebito = gravado->cartaoDebito;
            v_.crediario = gravado->crediario;
            v_.convenio = gravado->convenio;
            v_.outros = gravado->outros;
            // the slip too, or a breakdown shown again would come up short of what was stored
            v_.boleto = gravado->boleto;
            v_.acrescimo = gravado->acrescimo;
        }
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarErro(e);
    }
    for (const financeiro::EntradaBandeira& b : bandeiras) {
        cb_credito->addItem(b.texto, b.numero);
        cb_debito->addItem(b.texto, b.numero);
    }
    // With the card registry off the two lists were left empty, so they are hidden together with
    // their spin boxes and labels.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_credito, cb_debito, spin_credito, spin_debito, lcredito, ldebito})
        w->setVisible(cadastroCartao_);

    // The discount comes from the invoice itself, while the addition came from the stored
    // breakdown. Both percentages are worked out from the amounts, so these lines must follow the
    // reads and precede mostrar, which shows desconto1_ and acrescimo1_.
    v_.desconto = nota.desconto;
    desconto1_ = percentualDoSubtotal(v_, v_.desconto);
    acrescimo1_ = percentualDoSubtotal(v_, v_.acrescimo);
    mostrar();
    somar();
    rdesconto2->setFocus();
    resize(760, 560);
}

Tfrmnotafiscal_pagamento::~Tfrmnotafiscal_pagamento() {
    // Done here because the fields are child widgets: the QWidget base destructor deletes them
    // later, when members such as tratado_ and v_ no longer exist.
    financeiro::fechamento::desligarCampos(*this);
}

// Makes Enter behave like Tab in the fields, lists and spin boxes. The key is consumed, so it does
// not reach QDialog, where Enter can press the default button and confirm by accident. Other
// events pass on unchanged.
bool Tfrmnotafiscal_pagamento::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // leaving by Enter runs what leaving the field runs, before the focus moves
            // a refused field keeps the focus
            if (auto* campo = qobject_cast<QLineEdit*>(alvo); campo && !sair(campo))
                return true;
            // Lists and spin boxes reach this point without a call to sair, since the cast above
            // gives null for them. The named hops fix the next stop; the remaining widgets follow
            // the tab order.
            if (alvo == racrescimo2)
                rdinheiro->setFocus();
            else if (alvo == routros)
                bconfirmar->setFocus();
            else if (alvo == cb_credito)
                spin_credito->setFocus();
            else if (alvo == cb_debito)
                spin_debito->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Each field's leaving runs once per change of its text, so Enter and the
// focus leaving afterwards do not ask twice.
bool Tfrmnotafiscal_pagamento::sair(QLineEdit* campo) {
    if (tratado_.contains(campo) && tratado_.value(campo) == campo->text())
        return true;
    // Marked before the handling because a message box takes the focus from the field, which fires
    // editingFinished again. That nested call finds the text already marked and returns at once,
    // so the same message is not shown twice.
    tratado_[campo] = campo->text();
    bool ok = true;
    // discount and addition are only stored: the amount to pay stays the invoice's total
    if (campo == rdesconto1 || campo == racrescimo1) {
        const bool desconto = campo == rdesconto1;
        // References to the members, so the assignments below change v_ and the stored percentage
        // directly, and one branch serves both discount and addition.
        double& porcento = desconto ? desconto1_ : acrescimo1_;
        Moeda& valor = desconto ? v_.desconto : v_.acrescimo;
        financeiro::fechamento::lerPercentual(campo, porcento);
        valor = valorDoPercentual(v_, porcento);
        (desconto ? rdesconto2 : racrescimo2)->setText(core::textoMascara(valor, kMascara));
    } else if (campo == rdesconto2 || campo == racrescimo2) {
        // The reverse direction: the amount typed decides and the percentage is derived. Setting
        // an amount from its percentage leaves that amount's mark alone, so if its text changed,
        // leaving it later runs this branch and works the percentage out again from the amount
        // shown.
        const bool desconto = campo == rdesconto2;
        Moeda& valor = desconto ? v_.desconto : v_.acrescimo;
        double& porcento = desconto ? desconto1_ : acrescimo1_;
        financeiro::fechamento::lerMoeda(campo, valor, kMascara);
        porcento = percentualDoSubtotal(v_, valor);
        (desconto ? rdesconto1 : racrescimo1)->setText(percentual(porcento));
    } else if (campo == rconvenio) {
        ok = sairConvenio();
    } else {
        // A means of payment refreshes the whole breakdown, so the sum and difference reflect the
        // current text of the other fields too. One unreadable amount elsewhere is enough to make
        // this return false and hold the focus on Enter.
        ok = lerTudo();
        somar();
    }
    v_.total = nota_.totalNota;
    rtotal->setText(core::textoMascara(v_.total, kMascara));
    // Marked a second time because the handling may have rewritten the text; otherwise its new
    // form would count as a change at the next leave.
    tratado_[campo] = campo->text();
    return ok;
}

// Accepts an agreement amount when the client belongs to an agreement that exists. Returning false
// makes the Enter handling keep the focus here. An amount of zero needs no lookup and goes
// straight to the sum.
bool Tfrmnotafiscal_pagamento::sairConvenio() {
    if (!financeiro::fechamento::lerMoeda(rconvenio, v_.convenio, kMascara))
        return false;
    if (v_.convenio > Moeda() && v_.crediario > Moeda())
        return true;
    if (v_.convenio > Moeda()) {
        core::Tfrmmodulo& m = core::frmmodulo();
        try {
            const std::optional<financeiro::ClienteVenda> c = financeiro::lerClienteVenda(m.Conexao, codCliente_);
            // Two refusals are told apart: a client not found or with a blank agreement code
            // belongs to none, while a filled code without a record means the agreement was not
            // found. The second lookup is skipped when there is no code.
            const bool temConvenio = c && !c->codconvenio.trimmed().isEmpty();
            const bool achou = temConvenio && financeiro::lerConvenio(m.Conexao, c->codconvenio).has_value();
            // The read transaction ends before any message appears, so none stays open while the
            // user reads it.
            m.Conexao.confirmar();
            if (!achou) {
                core::dialogos().erro(QStringLiteral("Atenção!"), temConvenio
                                                                      ? QStringLiteral("Convênio não encontrado!")
                                                                      : QStringLiteral("Este cliente não pertence a "
                                                                                       "nenhum convênio!"));
                rconvenio->setFocus();
                return false;
            }
        } catch (const std::exception& e) {
            m.Conexao.desfazer();
            mostrarErro(e);
            rconvenio->setFocus();
            return false;
        }
    }
    somar();
    return true;
}

// Every field into the breakdown; all are read even past a bad one, so each
// bad text is told.
bool Tfrmnotafiscal_pagamento::lerTudo() {
    bool ok = true;
    const std::pair<QLineEdit*, Moeda*> campos[] = {
        {rdesconto2, &v_.desconto},   {racrescimo2, &v_.acrescimo},   {rdinheiro, &v_.dinheiro},
        {rchequeav, &v_.chequeVista}, {rchequeap, &v_.chequePrazo},   {rcartaocred, &v_.cartaoCredito},
        {rcartaodeb, &v_.cartaoDebito}, {rcrediario, &v_.crediario}, {rconvenio, &v_.convenio},
        {routros, &v_.outros},        {rboleto, &v_.boleto},
    };
    // The read stands on the left of && on purpose: with ok first, the short circuit would skip
    // the remaining fields after the first bad one. The percentages are not in the list because
    // they derive from the amounts.
    for (const auto& [campo, destino] : campos)
        ok = financeiro::fechamento::lerMoeda(campo, *destino, kMascara) && ok;
    return ok;
}

// Writes v_ into the fields and marks each text as handled, so walking through untouched fields
// triggers no reading or lookup. The percentages are taken from desconto1_ and acrescimo1_, which
// must already match the amounts.
void Tfrmnotafiscal_pagamento::mostrar() {
    const std::pair<QLineEdit*, Moeda> campos[] = {
        {rsubtotal, v_.subtotal},      {rdesconto2, v_.desconto},        {racrescimo2, v_.acrescimo},
        {rtotal, v_.total},            {rdinheiro, v_.dinheiro},         {rchequeav, v_.chequeVista},
        {rchequeap, v_.chequePrazo},   {rcartaocred, v_.cartaoCredito},  {rcartaodeb, v_.cartaoDebito},
        {rcrediario, v_.crediario},    {rconvenio, v_.convenio},         {routros, v_.outros},
        {rboleto, v_.boleto},
    };
    for (const auto& [campo, valor] : campos) {
        campo->setText(core::textoMascara(valor, kMascara));
        tratado_[campo] = campo->text();
    }
    rdesconto1->setText(percentual(desconto1_));
    racrescimo1->setText(percentual(acrescimo1_));
    tratado_[rdesconto1] = rdesconto1->text();
    tratado_[racrescimo1] = racrescimo1->text();
}

// Works on v_ and not on the field texts, so the fields have to be read into v_ first.
void Tfrmnotafiscal_pagamento::somar() {
    rsoma->setText(core::textoMascara(v_.soma(), kMascara));
    rdiferenca->setText(core::textoMascara(v_.diferenca(), kMascara));
}

void Tfrmnotafiscal_pagamento::focar(CampoPagamento campo) {
    switch (campo) {
    case CampoPagamento::Dinheiro: rdinheiro->setFocus(); break;
    case CampoPagamento::Crediario: rcrediario->setFocus(); break;
    case CampoPagamento::Convenio: rconvenio->setFocus(); break;
    case CampoPagamento::Nenhum: break;
    }
}

// The client's credit for the part sold on credit, when the settings ask for
// it: a blocked client stops, one in observation is asked about, and a credit
// above what the limit leaves needs a supervisor.
bool Tfrmnotafiscal_pagamento::conferirCliente() {
    core::Tfrmmodulo& m = core::frmmodulo();
    ClienteCredito cliente;
    try {
        // The client and the credit already used are read in one transaction, closed before any
        // question is put to the user. A client that is not found passes without a check; one
        // without a credit record keeps the initial open amount.
        const std::optional<financeiro::ClienteVenda> c = financeiro::lerClienteVenda(m.Conexao, codCliente_);
        const std::optional<financeiro::ClienteCredito> credito = financeiro::lerClienteCredito(m.Conexao, codCliente_);
        m.Conexao.confirmar();
        if (!c)
            return true;
        cliente.situacao = c->situacao;
        cliente.limite = c->limite;
        for (int k = 0; k < 4; ++k)
            cliente.observacoes[size_t(k)] = c->obs[k];
        if (credito)
            cliente.emAberto = credito->utilizado;
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarErro(e);
        return false;
    }
    SituacaoCredito s = creditoCliente(cliente, v_.crediario);
    if (s == SituacaoCredito::Bloqueado) {
        core::dialogos().erro(QStringLiteral("Atenção"), textoCredito(s, cliente));
        rcrediario->setFocus();
        return false;
    }
    if (s == SituacaoCredito::EmObservacao) {
        if (!core::dialogos().pergunta(QStringLiteral("Crédito em Observação"), textoCredito(s, cliente), false,
                                       core::IconePergunta::Aviso)) {
            rcrediario->setFocus();
            return false;
        }
        // answered Yes: the limit is still checked
        ClienteCredito liberado = cliente;
        // The situation is changed in a copy, so the second evaluation is left with the limit,
        // while the messages still use the client's real data. The result may now be above the
        // limit and then falls into the next test.
        liberado.situacao = 1;
        s = creditoCliente(liberado, v_.crediario);
    }
    if (s == SituacaoCredito::AcimaDoLimite) {
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"), textoCredito(s, cliente), true,
                                       core::IconePergunta::Aviso))
            return false;
        // A Yes alone is not enough: the installed authentication function must also grant the
        // release. When none is installed, the sale is refused.
        const core::FuncaoAutentica& liberar = core::autenticaInstalada();
        if (!liberar || !liberar(QStringLiteral("Liberar venda"), 3)) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return false;
        }
    }
    return true;
}

void Tfrmnotafiscal_pagamento::bconfirmarClick() {
    // F5 calls this through the menu action, not through the button, so the disabled state has to
    // be tested here. F5 also leaves the focus where it is, so the field being typed in may not
    // have passed through sair; reading everything again picks up its text.
    if (!bconfirmar->isEnabled() || !lerTudo())
        return;
    v_.total = nota_.totalNota;
    // The check works on a copy because it may take change off the cash. If it refuses, or the
    // credit check does, v_ and the fields keep what was typed.
    PagamentoNota p = v_;
    const ConferenciaPagamento c = conferirPagamento(p);
    if (c.desfecho == DesfechoPagamento::SemPagamento) {
        core::dialogos().aviso(c.titulo, c.mensagem);
        bsem_pagamentoClick();
        return;
    }
    if (c.desfecho == DesfechoPagamento::Recusado) {
        // The title chooses the kind of box, so rewording "Erro" where the check builds its result
        // would turn the error into a plain notice.
        if (c.titulo == QLatin1String("Erro"))
            core::dialogos().erro(c.titulo, c.mensagem);
        else
            core::dialogos().aviso(c.titulo, c.mensagem);
        focar(c.foco);
        return;
    }
    // The credit check comes after the amounts were accepted, so the client is not read, nor a
    // supervisor called, for a breakdown that would be refused anyway.
    if (v_.crediario > Moeda() && limiteCliente_ && !conferirCliente())
        return;

    // the change came off the cash; the sum keeps what was typed
    v_ = p;
    // mostrar shows the reduced cash, and the two lines after it put back the sum as typed with no
    // difference. With a total of 100 and 120 in cash, the cash shows 100, the sum 120 and the
    // difference 0.
    mostrar();
    rsoma->setText(core::textoMascara(c.somaGravada, kMascara));
    rdiferenca->setText(core::textoMascara(Moeda(), kMascara));

    // Disabled while the cheque and delivery steps run, so a second confirm stops at the first
    // test of this method.
    bconfirmar->setEnabled(false);
    confirmado_ = PagamentoGravado();
    cheques_.clear();
    if ((v_.chequeVista > Moeda() || v_.chequePrazo > Moeda()) && cadastroCheque_) {
        caixa::Tfrmcheque_avulso cheques(codCliente_, nota_.codigo, c.somaGravada, Moeda(), this);
        // How the window was closed is not examined: the cheques it holds afterwards are taken
        // either way.
        cheques.exec();
        cheques_ = cheques.cheques();
    }
    // shown before the posting, which writes the guide's lines with the invoice
    entregas_.clear();
    if (controlaEntrega_)
        entregas_ = controlarEntrega(nota_);
    confirmado_.valores = v_;
    confirmado_.somaGravada = c.somaGravada;
    bFinalizado = true;
    bconfirmar->setEnabled(true);
    accept();
}

// Also reached from the confirm when the check finds no payment. The result starts afresh and
// receives just the subtotal and total, so amounts typed in the fields are not handed on.
// Cancelling goes through reject instead and leaves bFinalizado false.
void Tfrmnotafiscal_pagamento::bsem_pagamentoClick() {
    confirmado_ = PagamentoGravado();
    cheques_.clear();
    confirmado_.desfecho = DesfechoPagamento::SemPagamento;
    confirmado_.valores.subtotal = v_.subtotal;
    confirmado_.valores.total = v_.total;
    bFinalizado = true;
    accept();
}

}  // namespace fiscal
