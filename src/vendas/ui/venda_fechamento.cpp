/*
 * Splits a sale's total among the means of payment, then checks, posts and prints the sale. v_
 * holds the amounts for the whole screen: a field is read into it when left, a confirmed plan
 * rewrites it, and mostrar and somar bring it back to view. The posting is reached through
 * bgravarClick, whose order counts: read and check the split, collect change, cheques, financing
 * and plan, verify, show the delivery guide, post, and only then print and accept. Before the
 * posting, a failed check or a cancelled plan leaves the closing open. A small second dialog edits
 * the sale's note in place.
 */
#include "vendas/ui/venda_fechamento.h"

#include "caixa/ui/cheque_avulso.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/convenio.h"
#include "financeiro/ui/venda_contasreceber.h"
#include "financeiro/ui/venda_troco.h"
#include "vendas/duplicata_venda.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/campos_fechamento.h"
#include "vendas/ui/venda_entrega.h"
#include "vendas/ui/venda_financeira.h"
#include "vendas/ui/venda_impressao.h"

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

namespace vendas {

using core::Moeda;

namespace {

// One holder for the whole program, created on first use and empty until definirDuplicatasEmPagina
// fills it; bgravarClick tests for the empty case before building its callback.
DuplicatasEmPagina& duplicatasEmPagina() {
    static DuplicatasEmPagina d;
    return d;
}

using apoio::liberar;
using apoio::mascaraValor;
using apoio::mostrarErro;
using apoio::percentual;

// The apoio builders receive this function as an argument. A default argument does not travel with
// a function pointer, so a call made through one has to pass leitura itself.
QLineEdit* numero(bool leitura = false) {
    auto* e = new QLineEdit;
    core::campoNumerico(e);
    e->setMinimumWidth(130);
    if (leitura) {
        e->setReadOnly(true);
        // A read-only field would still take the focus; this takes it out of the Tab and Enter
        // path.
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

}  // namespace

void definirDuplicatasEmPagina(DuplicatasEmPagina duplicatas) { duplicatasEmPagina() = std::move(duplicatas); }

void imprimirVendaFechada(QWidget* pai, const DadosCupom& dados) {
    mostrarEscolhaImpressao(pai, core::frmmodulo().Conexao, dados);
}

// The dialog keeps a reference to the caller's string, not a copy, so that string must outlive it.
Tfrmvenda_obs::Tfrmvenda_obs(QString& vobs_venda, QWidget* pai) : QDialog(pai), vobs_venda_(vobs_venda) {
    setObjectName(QStringLiteral("frmvenda_obs"));
    setWindowTitle(QStringLiteral("VENDA | Observações"));
    // the colour 10550008 of the focused field
    setStyleSheet(QStringLiteral("QLineEdit:focus { background: rgb(248, 251, 160); }"));
    Edit1 = new QLineEdit(vobs_venda, this);
    Edit1->setMaxLength(50);  // OBS of the sale is 50 wide
    Edit1->setMinimumWidth(420);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    // Enter only moves to the button, so a second key press is needed to close the window.
    connect(Edit1, &QLineEdit::returnPressed, bcancelar, qOverload<>(&QWidget::setFocus));
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Observação:"), this));
    l->addWidget(Edit1);
    l->addWidget(bcancelar, 0, Qt::AlignRight);
}

// Accepting, cancelling and closing the window all end in done, so the text is written back
// whatever the result; the cancel button does not restore the earlier note.
void Tfrmvenda_obs::done(int r) {
    vobs_venda_ = Edit1->text();
    QDialog::done(r);
}

Tfrmvenda_fechamento::Tfrmvenda_fechamento(ContextoVenda& contexto, const QList<ItemVenda>& itens, Moeda subtotal,
                                           QWidget* pai)
    : QDialog(pai), contexto_(contexto), itens_(itens), mascara_(mascaraValor()) {
    setObjectName(QStringLiteral("frmvenda_fechamento"));
    setWindowTitle(QStringLiteral("PEDIDO DE VENDA | Fechamento"));
    // the colour 11075583 of the focused field
    setStyleSheet(QStringLiteral("QLineEdit:focus { background: rgb(255, 255, 168); }"));
    // With no discount or surcharge yet, the total starts equal to the subtotal.
    v_.rsubtotal = v_.rtotal = subtotal;

    // The apoio builders create the fields, combos and spin boxes of this form, so they have to
    // run before the loops below that size, connect and filter them.
    QGridLayout* gc = apoio::montarTotais(*this, numero);
    for (QLineEdit* e : {rdesconto1, racrescimo1})
        e->setMaximumWidth(130);
    for (QLineEdit* e : {rsubtotal, rdesconto2, racrescimo2, rtotal})
        e->setMaximumWidth(180);

    QGridLayout* gm = apoio::montarMeios(*this, numero);
    apoio::montarCartoes(*this, gm);
    lconvenio = new QLabel;
    lconvenio->setVisible(false);
    gm->addWidget(lconvenio, 6, 2, 1, 3);

    QHBoxLayout* rodape = apoio::montarRodape(*this, numero);

    bgravar = new QPushButton(QStringLiteral("F5 | Confirmar"));
    bobs = new QPushButton(QStringLiteral("F8 | Obs."));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    apoio::montarTela(*this, gc, gm, rodape, {bgravar, bobs, bcancelar});

    // the form's pop-up menu: its shortcuts work anywhere on the screen
    apoio::acaoDoMenu(*this, QStringLiteral("Gravar"), Qt::Key_F5, &Tfrmvenda_fechamento::bgravarClick);
    apoio::acaoDoMenu(*this, QStringLiteral("Observações"), Qt::Key_F8, &Tfrmvenda_fechamento::bobsClick);
    apoio::acaoDoMenu(*this, QStringLiteral("Condições de Pgto"), Qt::Key_F2, &Tfrmvenda_fechamento::condicoesClick);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmvenda_fechamento::bgravarClick);
    connect(bobs, &QPushButton::clicked, this, &Tfrmvenda_fechamento::bobsClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Fields with a handler on leaving: sair sends the two discounts, the two surcharges and
    // rconvenio to their own methods and the remaining means to sairMeio.
    for (QLineEdit* e : {rdesconto1, rdesconto2, racrescimo1, racrescimo2, rdinheiro, rchequeav, rchequeap,
                         rcartaocred, rcartaodeb, rcrediario, rconvenio, rfinanceira})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { sair(e); });
    // The combos and spin boxes are filtered too, though they have no leaving handler, so that
    // Enter walks through them like the other fields.
    for (QWidget* w : std::initializer_list<QWidget*>{rdesconto1, rdesconto2, racrescimo1, racrescimo2, rdinheiro,
                                                      rchequeav, rchequeap, rcartaocred, rcartaodeb, rcrediario,
                                                      rconvenio, rfinanceira, cb_credito, cb_debito, spin_credito,
                                                      spin_debito})
        w->installEventFilter(this);

    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        cadastroCartao_ = lerConfigFechamento(m.Conexao).cadastroCartao;
        if (cadastroCartao_)
            bandeiras_ = bandeirasCartao(m.Conexao);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    // The brand's number travels as the item's data; bgravarClick takes it from currentData, not
    // from the text shown.
    for (const EntradaBandeira& b : bandeiras_) {
        cb_credito->addItem(b.texto, b.numero);
        cb_debito->addItem(b.texto, b.numero);
    }
    // Without the card registry the combos stay empty and hidden, and the event filter's
    // focusNextChild passes over them because hidden widgets take no focus.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_credito, cb_debito, spin_credito, spin_debito, lcredito, ldebito})
        w->setVisible(cadastroCartao_);
    mostrar();
    somar();
    rdesconto1->setFocus();
    resize(720, 540);
}

// Makes Enter act as Tab. The key is consumed, so neither the field nor the dialog sees it, and a
// default button is not pressed by it. Four widgets name their successor; the others follow the
// tab order.
bool Tfrmvenda_fechamento::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // leaving by Enter runs what leaving the field runs, before the focus moves
            if (auto* campo = qobject_cast<QLineEdit*>(alvo))
                sair(campo);
            if (alvo == racrescimo2)
                rdinheiro->setFocus();
            else if (alvo == rfinanceira)
                bgravar->setFocus();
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

// Each field's leaving runs once per change of its text: Enter and the focus
// leaving afterwards do not open the convênio's plan twice.
void Tfrmvenda_fechamento::sair(QLineEdit* campo) {
    // value gives an empty string for a field not seen yet, which would equal an empty text;
    // contains tells that case from an empty text already handled.
    if (tratado_.value(campo) == campo->text() && tratado_.contains(campo))
        return;
    // Recorded before the handler runs, because a window opened by it takes the focus away and the
    // field's leaving fires again with the same text.
    tratado_[campo] = campo->text();
    if (campo == rdesconto1)
        sairDesconto1();
    else if (campo == rdesconto2)
        sairDesconto2();
    else if (campo == racrescimo1)
        sairAcrescimo1();
    else if (campo == racrescimo2)
        sairAcrescimo2();
    else if (campo == rconvenio)
        sairConvenio();
    else
        sairMeio(campo);
    // Recorded again because the handler may have rewritten the field; otherwise its new text
    // would look like a fresh edit.
    tratado_[campo] = campo->text();
}

void Tfrmvenda_fechamento::mostrar() {
    // A field that has the focus may hold text not yet read, so it is left alone; read-only fields
    // are refreshed regardless. The two percentages below follow the same focus rule.
    apoio::mostrarValores(*this, v_, mascara_, [](QLineEdit* e) { return !e->hasFocus() || e->isReadOnly(); });
    if (!rdesconto1->hasFocus())
        rdesconto1->setText(percentual(desconto1_));
    if (!racrescimo1->hasFocus())
        racrescimo1->setText(percentual(acrescimo1_));
}

void Tfrmvenda_fechamento::somar() { apoio::somar(*this, v_, mascara_); }

bool Tfrmvenda_fechamento::lerMoeda(QLineEdit* campo, Moeda& destino) {
    return apoio::lerMoeda(campo, destino, mascara_);
}

bool Tfrmvenda_fechamento::lerPercentual(QLineEdit* campo, double& destino) {
    return apoio::lerPercentual(campo, destino);
}

bool Tfrmvenda_fechamento::lerTudo() { return apoio::lerValores(*this, v_, mascara_); }

// Each percentage is paired with its amount, and leaving one rewrites the other. The total is
// computed from the amounts, with the percentages kept beside them.
void Tfrmvenda_fechamento::sairDesconto1() { sairPercentual(rdesconto1, desconto1_, rdesconto2, v_.rdesconto2); }

void Tfrmvenda_fechamento::sairDesconto2() { sairValor(rdesconto2, v_.rdesconto2, rdesconto1, desconto1_); }

void Tfrmvenda_fechamento::sairAcrescimo1() { sairPercentual(racrescimo1, acrescimo1_, racrescimo2, v_.racrescimo2); }

void Tfrmvenda_fechamento::sairAcrescimo2() { sairValor(racrescimo2, v_.racrescimo2, racrescimo1, acrescimo1_); }

// A percentage typed: its amount over the subtotal, then the total.
void Tfrmvenda_fechamento::sairPercentual(QLineEdit* campo, double& porcento, QLineEdit* campoValor, Moeda& valor) {
    lerPercentual(campo, porcento);
    // valor refers to v_.rdesconto2 or v_.racrescimo2, so it must be set before the total is
    // computed. With a subtotal of 200, a 10 percent discount gives 20, and a surcharge of 5
    // already entered makes the total 185.
    valor = porcento == 0 ? Moeda() : v_.rsubtotal * porcento / 100.0;
    v_.rtotal = v_.rsubtotal - v_.rdesconto2 + v_.racrescimo2;
    campoValor->setText(core::textoMascara(valor, mascara_));
    rtotal->setText(core::textoMascara(v_.rtotal, mascara_));
}

// An amount typed: its percentage of the subtotal, then the total.
void Tfrmvenda_fechamento::sairValor(QLineEdit* campo, Moeda& valor, QLineEdit* campoPercentual, double& porcento) {
    lerMoeda(campo, valor);
    // A zero subtotal would divide by zero, so the percentage is then 0. Otherwise 30 over a
    // subtotal of 200 gives 15 percent.
    porcento = v_.rsubtotal.ehZero() ? 0 : valor.toDouble() * 100.0 / v_.rsubtotal.toDouble();
    v_.rtotal = v_.rsubtotal - v_.rdesconto2 + v_.racrescimo2;
    campoPercentual->setText(percentual(porcento));
    rtotal->setText(core::textoMascara(v_.rtotal, mascara_));
}

// Reads the one field left, or all seven when campo is null, and refreshes the sum. rconvenio is
// not in the list because sairConvenio handles it.
void Tfrmvenda_fechamento::sairMeio(QLineEdit* campo) {
    const std::pair<QLineEdit*, Moeda*> campos[] = {
        {rdinheiro, &v_.rdinheiro},     {rchequeav, &v_.rchequeav},   {rchequeap, &v_.rchequeap},
        {rcartaocred, &v_.rcartaocred}, {rcartaodeb, &v_.rcartaodeb}, {rcrediario, &v_.rcrediario},
        {rfinanceira, &v_.rfinanceira},
    };
    for (const auto& [c, destino] : campos)
        if (!campo || c == campo)
            lerMoeda(c, *destino);
    somar();
}

void Tfrmvenda_fechamento::sairConvenio() {
    if (!lerMoeda(rconvenio, v_.rconvenio))
        return;
    // An amount of zero or less needs no plan and no client agreement, only a new sum.
    if (v_.rconvenio <= Moeda()) {
        somar();
        return;
    }
    // With store credit in the split the plan is not opened here; bgravarClick opens it whenever
    // rcrediario is not zero.
    if (v_.rcrediario > Moeda())
        return;
    if (!abrirPlano())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const std::optional<ClienteVenda> c = lerClienteVenda(m.Conexao, contexto_.cabecalho.lcliente_codigo);
        m.Conexao.confirmar();
        // The agreement is looked up through the client's record, so a client that is not found
        // and one with a blank agreement code get the same message and the focus returns to the
        // field.
        if (!c || c->codconvenio.trimmed().isEmpty()) {
            core::dialogos().erro(QStringLiteral("Atenção!"), QStringLiteral("Este cliente não pertence a nenhum convênio!"));
            rconvenio->setFocus();
            return;
        }
        const std::optional<financeiro::Convenio> conv = financeiro::lerConvenio(m.Conexao, c->codconvenio);
        m.Conexao.confirmar();
        if (!conv) {
            core::dialogos().erro(QStringLiteral("Atenção!"), QStringLiteral("Convênio não encontrado!"));
            rconvenio->setFocus();
            return;
        }
        // Both percentages apply to the subtotal, added together: with 200, 5 percent typed and 10
        // from the agreement, the net shown is 200 - 30 = 170. Answering no sets the agreement's
        // part to 0, and the net shown is then the current total.
        double desconto = conv->DESCONTO;
        if (desconto1_ > 0 &&
            !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Foi dado desconto no final desta venda! Acrescentar o desconto "
                                                      "do convênio?"),
                                       true, core::IconePergunta::Aviso))
            desconto = 0;
        // shown only: the posting takes none of it
        const Moeda liquido =
            desconto != 0 ? v_.rsubtotal - v_.rsubtotal * (desconto + desconto1_) / 100.0 : v_.rtotal;
        lconvenio->setText(conv->CODIGO + QStringLiteral(" - ") + conv->NOME + QStringLiteral("  Desc.: ") +
                           percentual(desconto) + QStringLiteral("  Líquido: ") + core::textoMascara(liquido, mascara_));
        lconvenio->setVisible(true);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    somar();
}

void Tfrmvenda_fechamento::bobsClick() {
    // The note is edited directly in the context, from where bgravarClick copies it into the
    // posting.
    Tfrmvenda_obs(contexto_.vobs_venda, this).exec();
}

void Tfrmvenda_fechamento::condicoesClick() {
    // abrirPlano sends v_, not the texts of the fields, so what is typed has to be read first.
    lerTudo();
    abrirPlano();
}

// The plan window over the terminal's rows; a confirmed plan rewrites the means.
bool Tfrmvenda_fechamento::abrirPlano() {
    financeiro::PlanoVenda plano;
    plano.codvenda = contexto_.cabecalho.lvenda_codigo;
    plano.dataVenda = contexto_.cabecalho.data;
    plano.terminal = contexto_.vterminal_venda;
    // pv refers into plano, so after the window closes it shows the values the window left there.
    financeiro::ValoresFechamento& pv = plano.valores;
    pv.rtotal = v_.rtotal;
    pv.rdinheiro = v_.rdinheiro;
    pv.rchequeav = v_.rchequeav;
    pv.rchequeap = v_.rchequeap;
    pv.rcartaocred = v_.rcartaocred;
    pv.rcartaodeb = v_.rcartaodeb;
    pv.rcrediario = v_.rcrediario;
    pv.rconvenio = v_.rconvenio;
    pv.rfinanceira = v_.rfinanceira;
    pv.rsoma = v_.soma();
    // Positive while part of the total is still uncovered: a total of 200 with means adding up to
    // 150 gives 50.
    pv.rdiferenca = v_.rtotal - pv.rsoma;
    pv.spin_credito = spin_credito->value();
    pv.spin_debito = spin_debito->value();
    financeiro::Tfrmvenda_contasreceber(core::frmmodulo().econexao2, plano, this).exec();
    // Without confirmation v_ keeps its values, and false tells the caller to stop.
    if (!plano.confirmado)
        return false;
    // These amounts come from the plan, while rfinanceira is not taken back and keeps what the
    // screen had.
    v_.rdinheiro = pv.rdinheiro;
    v_.rchequeav = pv.rchequeav;
    v_.rchequeap = pv.rchequeap;
    v_.rcartaocred = pv.rcartaocred;
    v_.rcartaodeb = pv.rcartaodeb;
    // bank slips of the plan are store credit too: booked and turned into receivables
    v_.rcrediario = pv.rcrediario + pv.rboleto;
    v_.rconvenio = pv.rconvenio;
    // A plan that returns 0 card instalments leaves the spin box as it was.
    if (pv.spin_credito > 0)
        spin_credito->setValue(pv.spin_credito);
    if (pv.spin_debito > 0)
        spin_debito->setValue(pv.spin_debito);
    mostrar();
    somar();
    return true;
}

// Takes the user to the field named by the split's check; Nenhum leaves the focus where it is.
void Tfrmvenda_fechamento::focar(CampoFechamento campo) {
    switch (campo) {
    case CampoFechamento::Credito: cb_credito->setFocus(); break;
    case CampoFechamento::Debito: cb_debito->setFocus(); break;
    case CampoFechamento::Crediario: rcrediario->setFocus(); break;
    case CampoFechamento::Convenio: rconvenio->setFocus(); break;
    case CampoFechamento::Dinheiro: rdinheiro->setFocus(); break;
    case CampoFechamento::Nenhum: break;
    }
}

void Tfrmvenda_fechamento::bgravarClick() {
    // The F5 action calls this method without going through the button, so the button's state has
    // to be tested here.
    if (!bgravar->isEnabled())
        return;
    if (!lerTudo())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    ConfigFechamento config;
    ClienteFechamento cliente;
    std::optional<ClienteVenda> dadosCliente;
    try {
        // The settings are read again on each confirmation, so a change made while the window was
        // open takes effect, apart from the card registry, which is handled below.
        config = lerConfigFechamento(m.Conexao);
        dadosCliente = lerClienteVenda(m.Conexao, contexto_.cabecalho.lcliente_codigo);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    // Taken before the windows that follow, so the sale carries the time of the confirmation
    // however long the user spends in them.
    const QTime hora = QTime::currentTime();
    // The client's status, notes and credit limit enter the check only in sale mode; otherwise
    // those fields keep their initial values.
    if (dadosCliente && contexto_.modoVenda()) {
        cliente.situacao = dadosCliente->situacao;
        for (int k = 0; k < 4; ++k)
            cliente.obs[k] = dadosCliente->obs[k];
        cliente.limite = dadosCliente->limite;
    }
    cliente.disponivel = contexto_.vcredito_cliente;
    cliente.limiteMostrado = contexto_.cabecalho.lcliente_limite;
    // The check uses the card registry setting read when the screen was built, because that one
    // decided whether the brand combos were filled and shown. The rest comes from the fresh
    // settings.
    ConfigFechamento conferencia = config;
    conferencia.cadastroCartao = cadastroCartao_;
    ConferenciaSplit c = conferirSplit(v_, desconto1_, cb_credito->currentIndex() >= 0,
                                       cb_debito->currentIndex() >= 0, conferencia, cliente, core::dialogos(), liberar);
    // Cleared on each attempt: the test after the financing window takes an empty code to mean
    // that no institution was given, and a code left from an earlier attempt would pass it.
    contexto_.vfinanceira_codigo.clear();
    contexto_.vfinanceira_nome.clear();
    contexto_.vfinanceira_proposta.clear();
    contexto_.vfinanceira_bordero.clear();
    contexto_.vfinanceira_data.clear();
    contexto_.vfinanceira_lancto.clear();
    if (!c.segue) {
        focar(c.foco);
        return;
    }
    // troco has a value only when there is change to show; the window just informs and its result
    // is not used.
    if (c.troco) {
        financeiro::Tfrmvenda_troco troco(this);
        troco.ltroco->setText(core::textoMascara(*c.troco, mascara_));
        troco.exec();
    }
    mostrar();
    somar();

    // An earlier attempt may have left cheques here; without this they would be posted even after
    // the cheque amounts were removed.
    cheques_.clear();
    if ((!v_.rchequeav.ehZero() || !v_.rchequeap.ehZero()) && config.cadastroCheque) {
        // The window gets the sum of the means and what is still uncovered, as in abrirPlano.
        caixa::Tfrmcheque_avulso cheques(contexto_.cabecalho.lcliente_codigo, contexto_.cabecalho.lvenda_codigo,
                                         v_.soma(), v_.rtotal - v_.soma(), this);
        cheques.exec();
        cheques_ = cheques.cheques();
    }
    if (!v_.rfinanceira.ehZero()) {
        Tfrmvenda_financeira(m.econexao2, contexto_, contexto_.cabecalho.data, this).exec();
        // Leaving the financing window without an institution stops the confirmation before
        // anything is posted, and the closing stays open.
        if (contexto_.vfinanceira_codigo.isEmpty()) {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("É necessário informar a Instituição Financeira "
                                                                         "para prosseguir com esta forma de pagamento!"));
            return;
        }
    }
    // Store credit always passes through the plan window here, even if it was confirmed earlier by
    // F2. Cancelling it ends the attempt.
    if (!v_.rcrediario.ehZero() && !abrirPlano())
        return;

    // Filled only now because the plan may have rewritten v_ and the windows above have set the
    // cheques and the financing data.
    FechamentoVenda f;
    const CabecalhoVenda& h = contexto_.cabecalho;
    f.codigo = h.lvenda_codigo;
    f.natoperacao = contexto_.natoperacao;
    f.data = QDateTime(h.data, hora);
    f.codcaixa = h.lcaixa_codigo;
    f.codvendedor = h.lvendedor_codigo;
    f.codcliente = h.lcliente_codigo;
    f.nomeCliente = h.lcliente_nome;
    // A client whose record was not found gives an empty region instead of stopping the sale.
    f.codregiao = dadosCliente ? dadosCliente->codregiao : QString();
    f.obs = contexto_.vobs_venda;
    f.retirado = h.LRETIRADO;
    f.cupomFiscal = contexto_.vcupom_fiscal;
    f.valores = v_;
    f.cadastroCartao = cadastroCartao_;
    f.credito = {cb_credito->currentData().toString(), spin_credito->value()};
    f.debito = {cb_debito->currentData().toString(), spin_debito->value()};
    f.cheques = cheques_;
    f.financeiraCodigo = contexto_.vfinanceira_codigo;
    f.financeiraNome = contexto_.vfinanceira_nome;
    f.financeiraProposta = contexto_.vfinanceira_proposta;
    f.financeiraBordero = contexto_.vfinanceira_bordero;
    // Text that does not fit this format, including the empty text of a sale without financing,
    // gives an invalid date.
    f.financeiraData = QDate::fromString(contexto_.vfinanceira_data, QStringLiteral("dd/MM/yyyy"));
    f.itens = itens_;
    f.pis = config.pis;
    f.cofins = config.cofins;
    f.planoVendaAv = config.planoVendaAv;
    f.planoVendaAp = config.planoVendaAp;
    f.terminal = contexto_.vterminal_venda;
    try {
        // Only store credit and agreement sales carry plan rows. They are read by terminal on
        // econexao2, the connection the plan window worked on; for other sales f.plano stays
        // empty.
        if (!v_.rcrediario.ehZero() || !v_.rconvenio.ehZero())
            f.plano = financeiro::lerPlano(m.econexao2, contexto_.vterminal_venda);
        // The items are read again by terminal and replace both copies, so the check, the guide,
        // the posting and the receipt all work on the same rows.
        f.itens = itens_ = lerItens(m.Conexao, contexto_.vterminal_venda);
        m.Conexao.confirmar();
        // A refusal arrives as an exception and returns before the guide is shown, so the user is
        // not asked for deliveries of a sale that cannot be posted.
        conferirFechamento(m.Conexao, f);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    if (config.controlaEntrega) {
        // shown before the posting, which writes the guide's lines with the sale
        CabecalhoGuia guia;
        guia.codvenda = h.lvenda_codigo;
        guia.dataVenda = h.data;
        guia.codcaixa = h.lcaixa_codigo;
        guia.vendedor = h.lvendedor_nome;
        guia.codcliente = h.lcliente_codigo;
        guia.nomeCliente = h.lcliente_nome;
        // The entries go by position: item, code, product, unit and quantity sold. NUMERACAO fills
        // the unit's place.
        std::vector<ItemGuia> itens;
        for (const ItemVenda& i : std::as_const(itens_))
            itens.push_back({i.ITEM, i.CODPRODUTO, i.PRODUTO, i.NUMERACAO, i.QTDE});
        f.entregas = abrirGuiaEntrega(this, guia, itens);
    }

    // From here until the end of the printing a second confirmation returns at the entry test.
    // Each way out below enables the button again.
    bgravar->setEnabled(false);
    try {
        const VendaPostada p = postarVenda(m.Conexao, m.econexao2, f);
        contexto_.vfinanceira_lancto = p.financeiraLancto;
    } catch (const RecusaVenda& e) {
        // nothing was written (a closed cash day, say): the closing stays open
        mostrarErro(e);
        bgravar->setEnabled(true);
        return;
    } catch (const std::exception&) {
        // the engine's text went to the error log; the user reads the closing's message
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(kErroPostagemVenda));
        bgravar->setEnabled(true);
        reject();
        return;
    }
    // Set as soon as the posting succeeds and before the printing, since the sale is finished
    // whatever happens to its papers.
    contexto_.vvenda_finalizada = true;
    const DadosCupom dados = dadosCupom(f.plano);
    imprimirVendaFechada(this, dados);
    // The question comes last in the condition, so it appears only when the setting is on and the
    // sale has store credit. The callback is passed empty when no page printer was registered;
    // otherwise it captures locals such as f and h by reference and must not be kept after this
    // method returns.
    if (config.imprimeDuplicata && !v_.rcrediario.ehZero() &&
        core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir as duplicatas?")))
        imprimirDuplicatasVenda(m.Conexao, m.vporta_impressora, f.plano, dados, {},
                                !duplicatasEmPagina() ? std::function<void()>() : [&] {
            // the invoice proposed: the coupon's number, the sale's code without one
            duplicatasEmPagina()(this, m.Conexao, f.plano, f.cupomFiscal.isEmpty() ? h.lvenda_codigo : f.cupomFiscal,
                                 v_.rtotal, h.lcliente_codigo, h.data);
        });
    bgravar->setEnabled(true);
    accept();
}

// Gathers the receipt from the context, v_ and itens_, so it has to run after bgravarClick has
// re-read the items and settled the amounts. The plan comes as a parameter because it is held only
// in the posting data.
DadosCupom Tfrmvenda_fechamento::dadosCupom(const std::vector<financeiro::LinhaPlano>& plano) const {
    DadosCupom d;
    const CabecalhoVenda& h = contexto_.cabecalho;
    if (core::temModulo()) {
        const core::Tfrmmodulo& m = core::frmmodulo();
        d.emitente.fantasia = m.vemp_fantasia;
        d.emitente.endereco = m.vemp_endereco;
        d.emitente.cidade = m.vemp_cidade;
        d.emitente.uf = m.vemp_uf;
        d.emitente.cep = m.vemp_cep;
        d.emitente.telefone = m.vemp_telefone;
    }
    d.codigo = h.lvenda_codigo;
    d.data = h.lvenda_data;
    d.vendedor = h.lvendedor_nome;
    d.cliente.codigo = h.lcliente_codigo;
    // For client code 999999 the receipt's name is the text of LRETIRADO instead of the name in
    // the sale's heading.
    d.cliente.nome = h.lcliente_codigo == QLatin1String("999999") ? h.LRETIRADO : h.lcliente_nome;
    d.retirado = h.LRETIRADO;
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        if (const std::optional<ClienteVenda> c = lerClienteVenda(m.Conexao, h.lcliente_codigo)) {
            d.cliente.endereco = c->endereco;
            d.cliente.bairro = c->bairro;
            d.cliente.cidade = c->cidade;
            d.cliente.uf = c->uf;
            d.cliente.cep = c->cep;
            d.cliente.telefone1 = c->telefone1;
            d.cliente.celular = c->celular;
            d.cliente.telefone2 = c->telefone2;
            d.cliente.cpf = c->cpf;
            d.cliente.rg = c->rg;
        }
        m.Conexao.confirmar();
    } catch (const std::exception&) {
        // the receipt goes out without the client's address
    }
    for (const ItemVenda& i : itens_)
        d.itens.push_back({i.CODPRODUTO, i.PRODUTO, i.SERIAL, i.QTDE, i.NUMERACAO, i.UNITARIO, i.TOTAL});
    d.subtotal = v_.rsubtotal;
    // The six amounts carry no names here, so their order alone tells cash, cheques, cards and
    // store credit apart.
    d.meios = {v_.rdinheiro, v_.rchequeav, v_.rchequeap, v_.rcartaocred, v_.rcartaodeb, v_.rcrediario};
    d.desconto = v_.rdesconto2;
    d.acrescimo = v_.racrescimo2;
    d.total = v_.rtotal;
    // One instalment per plan row, in the plan's order; an empty plan gives a receipt without
    // instalments.
    for (const financeiro::LinhaPlano& l : plano)
        d.prestacoes.push_back({l.PRESTACAO, l.VENCIMENTO.date(), l.DOCUMENTO, l.TIPO, l.VALOR});
    return d;
}

Tfrmvenda_fechamento::~Tfrmvenda_fechamento() {
    // This body runs while the members still exist. The child fields are destroyed later by the
    // base class, when v_ and tratado_ are already gone, so whatever keeps a field from calling
    // back into sair has to be done here.
    apoio::desligarCampos(*this);
}

}  // namespace vendas
