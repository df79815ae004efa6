/*
 * Runs the service agenda: a window whose planner shows either the booking counts of a month or
 * one day's bookings by employee, and a form that creates, changes, deletes and finalises one
 * booking. The window hands the form a reload callback, which the form calls after each write so
 * that the planner behind it is redrawn. What the form allows follows from its mode and from the
 * booking last loaded into it. Finalising builds a service order in memory and passes it to the
 * closing screen. Lookup screens answer through the shared vretorno fields of the module, which
 * must be cleared before each one opens.
 */
#include "os/ui/agenda.h"

#include "cadastros/erro.h"
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/funcionario.h"
#include "cadastros/ui/planner.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "cadastros/ui/xloc_servico.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/senha_caixa.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "os/ui/os_fechamento.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace cadastros {

namespace {

const QString kTitulo = QStringLiteral("Varlento");

// The agenda's dialogs: kind 0 asks, 1 and 2 tell.
bool dialogo(const QString& texto, unsigned char tipo) { return core::dialogos().ExibirDialogo(texto, kTitulo, tipo); }

ConexoesCliente conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCliente{m.Conexao, m.econexao2, m.conn};
}

// For fields filled by code or by a lookup. Without a focus policy, Tab passes over them; a width
// of 0 leaves the size to the layout.
QLineEdit* somenteLeitura(int largura = 0) {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (largura > 0)
        e->setFixedWidth(largura);
    return e;
}

QPushButton* botao(const QString& texto, int largura = 0) {
    auto* b = new QPushButton(texto);
    // In a QDialog, Enter pressed in a field would otherwise click an auto-default button; here
    // Enter in the date has to move on to the start time.
    b->setAutoDefault(false);
    if (largura > 0)
        b->setFixedWidth(largura);
    return b;
}

// Writes the amount the Brazilian way, 1234.5 as "1.234,50". The result is put in eValor, from
// where lerValor reads it back.
QString textoValor(core::Moeda v) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2);
}

// A blank field counts as a default Moeda, not as an error. Other text is tried as typed input and
// then as plain text; if neither reads it, the ErroCadastro reaches concluir, which shows it and
// keeps the form open.
core::Moeda lerValor(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return {};
    if (const auto m = core::Moeda::deDigitado(texto))
        return *m;
    if (const auto m = core::Moeda::deTexto(texto))
        return *m;
    throw ErroCadastro(QStringLiteral("Favor informar um valor válido!"), kTitulo);
}

void centrar(QWidget* w) {
    // Does nothing when the widget has no screen. The available area leaves out the system's bars,
    // so the window is centred in what can really be used.
    if (const QScreen* s = w->screen()) {
        QRect r = w->frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        w->move(r.topLeft());
    }
}

}  // namespace

// Both the legend and the items of the day view take their colour from here, which keeps them in
// agreement. Pendente leaves the switch and takes the final return.
QColor corEstado(EstadoAgendamento estado) {
    switch (estado) {
    case EstadoAgendamento::Concluido: return QColor(0x00, 0x80, 0x00);
    case EstadoAgendamento::Atrasado: return QColor(0x80, 0x00, 0x00);
    case EstadoAgendamento::Pendente: break;
    }
    return QColor(0x00, 0x80, 0x80);
}

// --------------------------------------------------------------- booking form

Tfrmagendav2_agendamento::Tfrmagendav2_agendamento(Modo modo, std::function<void()> recarregarAgenda,
                                                   AutenticaCaixa autenticaCaixa, QWidget* pai)
    : QDialog(pai), modo_(modo), recarregar_(std::move(recarregarAgenda)), autenticaCaixa_(std::move(autenticaCaixa)) {
    setObjectName(QStringLiteral("Tfrmagendav2_agendamento"));
    setWindowTitle(QStringLiteral("Agenda de Serviços - Agendamento"));
    auto* titulo = new QLabel(QStringLiteral("Agenda de Serviços - Agendamento"));
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    titulo->setFont(f);

    eCodServico = somenteLeitura(70);
    eServico = somenteLeitura();
    bServico = botao(QStringLiteral("..."), 32);
    eValor = new QLineEdit;
    eValor->setFixedWidth(120);
    core::campoNumerico(eValor);
    eCodCliente = somenteLeitura(70);
    eCliente = somenteLeitura();
    bCliente = botao(QStringLiteral("..."), 32);
    bVerCliente = botao(QStringLiteral("Ver"), 48);
    eCodFunc = somenteLeitura(70);
    eFuncionario = somenteLeitura();
    bFuncionario = botao(QStringLiteral("..."), 32);
    bVerFuncionario = botao(QStringLiteral("Ver"), 48);
    eData = new QLineEdit;
    core::campoData(eData);
    tInicio = new QTimeEdit;
    tInicio->setDisplayFormat(QStringLiteral("HH:mm"));
    cAte = new QCheckBox(QStringLiteral("Até"));
    tFim = new QTimeEdit;
    tFim->setDisplayFormat(QStringLiteral("HH:mm"));
    mObs = new QPlainTextEdit;
    mObs->setTabChangesFocus(true);

    // Puts the widgets in one row. The rows holding a name field pass `false`, so that this field
    // takes the spare width. The layout has no owner until the form takes it, and the dialog in
    // turn owns the form.
    auto linha = [](std::initializer_list<QWidget*> ws, bool esticar = true) {
        auto* l = new QHBoxLayout;
        for (QWidget* w : ws)
            l->addWidget(w);
        if (esticar)
            l->addStretch(0);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serviço:"), linha({eCodServico, bServico, eServico}, false));
    form->addRow(QStringLiteral("Valor R$"), linha({eValor}));
    form->addRow(QStringLiteral("Cliente:"), linha({eCodCliente, bCliente, eCliente, bVerCliente}, false));
    form->addRow(QStringLiteral("Funcionário:"), linha({eCodFunc, bFuncionario, eFuncionario, bVerFuncionario}, false));
    auto* horas = linha({eData, new QLabel(QStringLiteral("Às")), tInicio, cAte, tFim});
    horas->addStretch(1);
    form->addRow(QStringLiteral("Data"), horas);
    form->addRow(new QLabel(QStringLiteral("Observações:")));
    form->addRow(mObs);

    bCancelar = botao(QStringLiteral("ESC | Cancelar"));
    // This button and the next share F2; definirModo never shows both, and keyPressEvent runs the
    // one that is visible.
    bConcluir = botao(QStringLiteral("F2 | Concluir"));
    bFinalizar = botao(QStringLiteral("F2 | Finalizar"));
    bAlterar = botao(QStringLiteral("F3 | Alterar"));
    bExcluir = botao(QStringLiteral("Del | Excluir"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(bExcluir);
    botoes->addStretch(1);
    for (QPushButton* b : {bAlterar, bFinalizar, bConcluir, bCancelar})
        botoes->addWidget(b);

    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addLayout(form, 1);
    l->addLayout(botoes);
    resize(720, 440);

    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bConcluir, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::concluir);
    connect(bAlterar, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::alterar);
    connect(bExcluir, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::excluir);
    connect(bFinalizar, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::finalizar);
    connect(bServico, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::escolherServico);
    connect(bCliente, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::escolherCliente);
    connect(bFuncionario, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::escolherFuncionario);
    connect(cAte, &QCheckBox::toggled, tFim, &QWidget::setVisible);
    connect(eData, &QLineEdit::returnPressed, tInicio, qOverload<>(&QWidget::setFocus));
    // The code comes from the loaded booking, not from the field; the button is shown only while
    // viewing, when both agree. The record screen is shown without blocking and outlives this
    // call, so WA_DeleteOnClose is what frees it.
    connect(bVerCliente, &QPushButton::clicked, this, [this] {
        auto* t = new Tfrmcliente(this);
        t->setAttribute(Qt::WA_DeleteOnClose);
        t->posicionar(agendamento_.CODCLI);
        t->show();
    });
    connect(bVerFuncionario, &QPushButton::clicked, this, [this] {
        auto* t = new Tfrmfuncionario(this);
        t->setAttribute(Qt::WA_DeleteOnClose);
        t->posicionar(agendamento_.CODFUNC);
        t->show();
    });

    if (modo == Modo::Novo) {
        const QDateTime agora = QDateTime::currentDateTime();
        core::mostrarData(eData, agora.date());
        // Built from hour and minute alone, so 14:32:47 starts as 14:32 and the hidden seconds
        // never reach the booking.
        tInicio->setTime(QTime(agora.time().hour(), agora.time().minute()));
        tFim->setTime(tInicio->time());
        // The box starts unticked, so this emits no toggled signal; it is definirModo below that
        // hides the end time.
        cAte->setChecked(false);
    }
    definirModo(modo);
    centrar(this);
    if (modo == Modo::Novo)
        bServico->setFocus();
}

// The one place that decides what is visible and enabled. It reads the finished state from
// agendamento_ and the tick of cAte, so both must be set before the call.
void Tfrmagendav2_agendamento::definirModo(Modo modo) {
    modo_ = modo;
    const bool editando = modo != Modo::Vendo;
    const bool concluido = agendamento_.DATA_CONCLUSAO.isValid();
    // The casts give the list a single element type; pointers to different widget classes could
    // not be deduced as one list.
    for (QWidget* w : {static_cast<QWidget*>(bServico), static_cast<QWidget*>(bCliente),
                       static_cast<QWidget*>(bFuncionario), static_cast<QWidget*>(bConcluir)})
        w->setVisible(editando);
    for (QWidget* w : {static_cast<QWidget*>(eValor), static_cast<QWidget*>(eData), static_cast<QWidget*>(tInicio),
                       static_cast<QWidget*>(tFim), static_cast<QWidget*>(cAte), static_cast<QWidget*>(mObs)})
        w->setEnabled(editando);
    // A finished booking can be neither finalised again nor changed, but it can still be deleted.
    bFinalizar->setVisible(!editando && !concluido);
    bAlterar->setVisible(!editando && !concluido);
    bExcluir->setVisible(!editando);
    bVerCliente->setVisible(!editando);
    bVerFuncionario->setVisible(!editando);
    // While viewing, the end time is shown whatever the tick; while editing, it follows the "Até"
    // box.
    tFim->setVisible(!editando || cAte->isChecked());
}

// Keeps a copy in agendamento_, which later serves as the base of an edit and as the state the
// stored row is compared with. Any edit in progress is replaced, and the form goes back to
// viewing.
void Tfrmagendav2_agendamento::mostrar(const Agendamento& a) {
    agendamento_ = a;
    core::Tfrmmodulo& m = core::frmmodulo();
    eCodServico->setText(a.CODSERV);
    eServico->setText(a.SERVICO);
    eCodCliente->setText(a.CODCLI);
    // A booking carries only the codes of its client and employee, so their names are looked up;
    // the service's text comes with the booking.
    eCliente->setText(nomeClienteAgenda(m.Conexao, a.CODCLI));
    eCodFunc->setText(a.CODFUNC);
    eFuncionario->setText(nomeFuncionario(m.Conexao, a.CODFUNC));
    eValor->setText(textoValor(a.VALOR));
    mObs->setPlainText(a.OBS);
    core::mostrarData(eData, a.DATA_ABERTURA);
    tInicio->setTime(a.HORA_ABERTURA);
    tFim->setTime(a.HORA_ABERTURA2);
    definirModo(Modo::Vendo);
}

void Tfrmagendav2_agendamento::escolherServico() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The lookup leaves its choice in vretorno1. Were it not cleared, closing the lookup without a
    // choice would pick up the code of an earlier one.
    m.vretorno1.clear();
    Tfrmxloc_servico d(this);
    d.exec();
    if (!m.vretorno1.isEmpty()) {
        eCodServico->setText(m.vretorno1);
        eServico->setText(m.vretorno2);
        const auto valor = core::Moeda::deTexto(m.vretorno3);
        eValor->setText(textoValor(valor ? *valor : core::Moeda::deDouble(m.vretorno3.toDouble())));
    }
    bCliente->setFocus();
}

void Tfrmagendav2_agendamento::escolherCliente() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    Tfrmxloc_cliente d(this);
    d.exec();
    // A lookup closed without a choice leaves the client picked before, and the focus moves on
    // either way.
    if (!m.vretorno1.isEmpty()) {
        eCodCliente->setText(m.vretorno1);
        eCliente->setText(m.vretorno2);
    }
    bFuncionario->setFocus();
}

// Same exchange through vretorno1 and vretorno2 as for the client; the focus then goes to the
// date, the next field to fill.
void Tfrmagendav2_agendamento::escolherFuncionario() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    Tfrmxloc_Funcionario d(this);
    d.exec();
    if (!m.vretorno1.isEmpty()) {
        eCodFunc->setText(m.vretorno1);
        eFuncionario->setText(m.vretorno2);
    }
    eData->setFocus();
}

void Tfrmagendav2_agendamento::alterar() {
    if (modo_ != Modo::Vendo || agendamento_.DATA_CONCLUSAO.isValid())
        return;
    // Ticked before the mode changes, because definirModo reads the box to decide on tFim. The
    // stored end time is thus shown and goes back into fimAgendamento unless the user unticks it.
    cAte->setChecked(true);
    definirModo(Modo::Alterando);
    bServico->setFocus();
}

// Builds the booking from the fields, checks it, asks, and writes. An unreadable date, a refused
// check, a "no" or a database error returns with the fields as typed, so the user can correct them
// and try again.
void Tfrmagendav2_agendamento::concluir() {
    if (modo_ == Modo::Vendo)
        return;
    const core::DataDigitada data = core::lerCampoData(eData);
    if (data.estado != core::DataDigitada::Valida) {
        // a booking with no readable date could never be found again
        dialogo(QStringLiteral("Favor informar uma data válida!"), 1);
        eData->setFocus();
        return;
    }
    const bool novo = modo_ == Modo::Novo;
    // Starting from the loaded booking keeps what the form does not edit, such as CODIGO.
    // agendamento_ itself stays as it was read, since the write compares against it.
    Agendamento a = agendamento_;
    a.DATA_ABERTURA = data.data;
    a.HORA_ABERTURA = QTime(tInicio->time().hour(), tInicio->time().minute());
    a.HORA_ABERTURA2 = fimAgendamento(a.HORA_ABERTURA, cAte->isChecked(), tFim->time());
    a.CODCLI = eCodCliente->text();
    a.CODFUNC = eCodFunc->text();
    a.CODSERV = eCodServico->text();
    a.OBS = mObs->toPlainText();
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // Read inside the try because lerValor throws on an unreadable amount.
        a.VALOR = lerValor(eValor->text());
        validarAgendamento(m.Conexao, a, novo, eFuncionario->text());
        const QString pergunta =
            novo ? QStringLiteral("Deseja confirmar o agendamento de: ") + eServico->text() + QStringLiteral(" às ") +
                       a.HORA_ABERTURA.toString(QStringLiteral("HH:mm")) + QStringLiteral(" do dia ") +
                       eData->text() + QStringLiteral(" para o cliente ") + eCliente->text() + QStringLiteral("?") +
                       QStringLiteral("\r\n") + QStringLiteral("Funcionário Responsável: ") + eFuncionario->text()
                 : QStringLiteral("Deseja confirmar as alterações?");
        if (!dialogo(pergunta, 0))
            return;
        // The last argument is the row the edit started from: the loaded booking, or
        // core::linhaNova for a new one. It is what lets another workstation's change surface as
        // RegistroAlterado instead of being overwritten.
        gravarAgendamento(conexoes(), a, novo, eFuncionario->text(), novo ? core::linhaNova : &agendamento_);
    } catch (const core::RegistroAlterado& e) {
        // another workstation's change stays; the booking is shown again as stored
        dialogo(e.texto(), 1);
        if (recarregar_)
            recarregar_();
        // If the booking was deleted meanwhile, there is nothing left to show and the form closes
        // as cancelled.
        if (const auto gravado = lerAgendamento(m.Conexao, a.CODIGO))
            mostrar(*gravado);
        else
            reject();
        return;
    } catch (const ErroCadastro& e) {
        dialogo(e.texto(), 1);
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    if (recarregar_)
        recarregar_();
    if (novo) {
        accept();
        return;
    }
    // Read again so that agendamento_ matches the stored row; a second change in the same form
    // would otherwise be compared with outdated values.
    if (const auto gravado = lerAgendamento(m.Conexao, a.CODIGO))
        mostrar(*gravado);
}

void Tfrmagendav2_agendamento::excluir() {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // With no authentication function installed the deletion is refused; the test comes first so
    // that an empty function is not called.
    if (!autentica || !autentica(QStringLiteral("Configurações"), 4)) {
        dialogo(QStringLiteral("Acesso não permitido."), 1);
        return;
    }
    if (!dialogo(QStringLiteral("Tem certeza que deseja excluir este agendamento?"), 0)) {
        dialogo(QStringLiteral("Operação Abortada."), 2);
        return;
    }
    try {
        excluirAgendamento(core::frmmodulo().Conexao, agendamento_.CODIGO);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // The planner is redrawn before the message appears, so the deleted booking is already gone
    // behind it.
    if (recarregar_)
        recarregar_();
    dialogo(QStringLiteral("Agendamento Excluido."), 2);
    accept();
}

// Turns the booking into a service order in stages: confirmation, cash desk, order code, order in
// memory, closing screen. Each stage that fails returns with the form still open and the booking
// unfinished.
void Tfrmagendav2_agendamento::finalizar() {
    if (modo_ != Modo::Vendo || agendamento_.DATA_CONCLUSAO.isValid())
        return;
    if (!dialogo(QStringLiteral("Confirma finalização? Ele não poderá mais ser alterado!"), 0)) {
        dialogo(QStringLiteral("Operação Abortada."), 2);
        return;
    }
    // The desk is settled before anything is written, so that a refused or
    // closed desk leaves no service order behind.
    const std::optional<QString> caixa =
        autenticaCaixa_ ? autenticaCaixa_(QStringLiteral("Fechamento O.S."), 0) : std::nullopt;
    // Covers both a missing desk authentication and one that was refused.
    if (!caixa) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
        return;
    }
    try {
        if (!core::caixaAberto(core::frmmodulo().Conexao, *caixa)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este caixa está fechado! Favor verificar..."));
            return;
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // The order lives in memory until its closing posts it: a closing left
    // without confirming writes nothing and the booking stays open.
    core::Tfrmmodulo& m = core::frmmodulo();
    os::Ordem ordem;
    try {
        // Draws the order's code from the counter at once, outside any posting. That is why a
        // closing left unconfirmed has to give the code back further down.
        ordem = os::Ordem::incluir(m.econexao2, QDateTime::currentDateTime(), false);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    os::OrdemServico& o = ordem.ordem;
    // The order opens on the booked day at midnight, not today; the conclusion takes the present
    // moment.
    o.DATA = QDateTime(agendamento_.DATA_ABERTURA, QTime(0, 0));
    o.CODATENDENTE = agendamento_.CODFUNC;
    o.CODCLIENTE = agendamento_.CODCLI;
    o.SOLICITANTE = QStringLiteral("O MESMO");
    o.CONCLUSAO_DATA = QDateTime::currentDateTime();
    // The order gets one service, taken from the booking, with the booking's employee as its
    // technician as well as the order's attendant.
    ordem.servicos << os::ServicoOS{agendamento_.CODSERV, eServico->text(), {}, agendamento_.VALOR,
                                    agendamento_.CODFUNC};
    // Must follow the service, since the totals come from the list: a booking of 80.00 gives a
    // service subtotal of 80.00 and, with no discount or surcharge, the same total.
    ordem.totalizar();
    os::ContextoFechamento c{m.Conexao, m.econexao2, m.vterminal, core::autenticaInstalada(), *caixa, false, 0, {}};
    // This method does not write the booking itself; its code goes along with the closing.
    c.codagenda = agendamento_.CODIGO;
    os::Tfrmos_fechamento fechamento(c, ordem, this);
    // Sized first, because the position below is worked out from the width. In an area 1920 wide,
    // a closing 800 wide starts 560 from the left edge.
    fechamento.adjustSize();
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        fechamento.move(area.left() + (area.width() - fechamento.width()) / 2, area.top() + 100);
    }
    // When set, this callable shows the closing in place of the modal exec. Either way the outcome
    // is read from `fechado` right afterwards, so it must be settled on return.
    if (mostrarFechamento)
        mostrarFechamento(fechamento);
    else
        fechamento.exec();
    // Nothing was posted, so the drawn code goes back to the "000051" counter and the booking form
    // stays open.
    if (!fechamento.fechado) {
        core::devolverCodigo(m.econexao2, QStringLiteral("000051"), o.CODIGO);
        return;
    }
    if (recarregar_)
        recarregar_();
    accept();
}

// The keys follow the visible buttons, so a shortcut cannot start something the present mode
// hides. F2, F3 and Delete are consumed even when they do nothing; others, Esc among them, go to
// QDialog.
void Tfrmagendav2_agendamento::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2:
        if (bConcluir->isVisible())
            concluir();
        else if (bFinalizar->isVisible())
            finalizar();
        return;
    case Qt::Key_F3:
        if (bAlterar->isVisible())
            alterar();
        return;
    case Qt::Key_Delete:
        // While the notes have the focus, Delete belongs to the text and must not remove the
        // booking.
        if (bExcluir->isVisible() && !mObs->hasFocus())
            excluir();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// -------------------------------------------------------------- agenda window

Tfrmagendav2::Tfrmagendav2(AutenticaCaixa autenticaCaixa, QWidget* pai)
    : QDialog(pai), autenticaCaixa_(std::move(autenticaCaixa)) {
    setObjectName(QStringLiteral("Tfrmagendav2"));
    setWindowTitle(QStringLiteral("Agenda de Serviços"));
    auto* titulo = new QLabel(QStringLiteral("Agenda de Serviços"));
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);

    DATA = new QCalendarWidget;
    DATA->setObjectName(QStringLiteral("DATA"));
    DATA->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    DATA->setFirstDayOfWeek(Qt::Sunday);
    DATA->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTextCharFormat fimDeSemana;
    fimDeSemana.setForeground(Qt::red);
    DATA->setWeekdayTextFormat(Qt::Saturday, fimDeSemana);
    DATA->setWeekdayTextFormat(Qt::Sunday, fimDeSemana);
    DATA->setFixedWidth(260);
    FUNCIONARIOS = new QListWidget;
    FUNCIONARIOS->setObjectName(QStringLiteral("FUNCIONARIOS"));
    FUNCIONARIOS->setFixedWidth(260);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(DATA);
    esquerda->addWidget(new QLabel(QStringLiteral("Funcionários")));
    esquerda->addWidget(FUNCIONARIOS, 1);

    planner = new PlannerAgenda;
    auto* legenda = new QHBoxLayout;
    for (const auto& [texto, estado] : {std::pair{QStringLiteral("Atrasado"), EstadoAgendamento::Atrasado},
                                        std::pair{QStringLiteral("Pendende"), EstadoAgendamento::Pendente},
                                        std::pair{QStringLiteral("Concluído"), EstadoAgendamento::Concluido}}) {
        auto* l = new QLabel(texto);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(110);
        l->setStyleSheet(QStringLiteral("background-color: %1; color: white; padding: 3px;")
                             .arg(corEstado(estado).name()));
        legenda->addWidget(l);
    }
    legenda->addStretch(1);
    auto* centro = new QVBoxLayout;
    centro->addWidget(planner, 1);
    centro->addLayout(legenda);

    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda);
    corpo->addLayout(centro, 1);

    bModo = botao(QStringLiteral("F11 | Dia"));
    bAgendar = botao(QStringLiteral("F2 | Agendar"));
    bAbrir = botao(QStringLiteral("F2 | Abrir"));
    bSair = botao(QStringLiteral("Esc | Sair"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(bModo);
    botoes->addStretch(1);
    botoes->addWidget(bAgendar);
    botoes->addWidget(bAbrir);
    botoes->addWidget(bSair);

    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addLayout(corpo, 1);
    l->addLayout(botoes);
    resize(1200, 660);

    connect(bSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bModo, &QPushButton::clicked, this, &Tfrmagendav2::alternarModo);
    connect(bAgendar, &QPushButton::clicked, this, &Tfrmagendav2::novoAgendamento);
    connect(bAbrir, &QPushButton::clicked, this, &Tfrmagendav2::abrirSelecionado);
    connect(planner, &PlannerAgenda::itemAberto, this, &Tfrmagendav2::abrirItem);
    // In day view the newly picked day is drawn, or the month if that day has nothing to show. In
    // month view a day of the month already drawn only scrolls the planner, the 15th to row 14;
    // another month is drawn anew.
    connect(DATA, &QCalendarWidget::selectionChanged, this, [this] {
        if (planner->modo() == PlannerAgenda::Modo::Dia) {
            if (!mostrarDia())
                mostrarMes();
        } else if (const QDate d = DATA->selectedDate();
                   d.year() == mesMostrado_.year() && d.month() == mesMostrado_.month()) {
            planner->rolarPara(d.day() - 1);
        } else {
            mostrarMes();
        }
    });
    connect(DATA, &QCalendarWidget::activated, this, [this] {
        if (!mostrarDia())
            mostrarMes();
    });
    connect(DATA, &QCalendarWidget::currentPageChanged, this, [this](int ano, int mes) {
        const QDate d = DATA->selectedDate();
        // Moves the selection to the page shown, cut to that month's length: from 31 January to
        // February 2023 it becomes the 28th. The test skips this when the page merely followed the
        // selected date.
        if (d.year() != ano || d.month() != mes)
            DATA->setSelectedDate(QDate(ano, mes, std::min(d.day(), QDate(ano, mes, 1).daysInMonth())));
        // Turning the page ends in the month view, even from the day view.
        mostrarMes();
    });
    // Each tick redraws the planner, so code that changes the items itself has to block the list's
    // signals.
    connect(FUNCIONARIOS, &QListWidget::itemChanged, this, [this] { recarregar(); });

    try {
        // The rows read here fix the order of both funcionarios_ and the list. If the reading
        // fails before any row, exec finds the list empty and does not open the window.
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select CODIGO, NOME from c000008"));
        while (q.proxima())
            funcionarios_ << Funcionario{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Filling in an item already in the list emits itemChanged; unblocked, each employee added
    // would redraw the planner.
    FUNCIONARIOS->blockSignals(true);
    for (const Funcionario& fu : funcionarios_) {
        auto* item = new QListWidgetItem(fu.nome, FUNCIONARIOS);
        item->setData(Qt::UserRole, fu.codigo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FUNCIONARIOS->blockSignals(false);
    // Blocked so that the first month is drawn once, by the call below.
    DATA->blockSignals(true);
    DATA->setSelectedDate(QDate::currentDate());
    DATA->blockSignals(false);
    mostrarMes();
    centrar(this);
}

// Checked here because a constructor cannot decline to open: without employees the caller gets
// Rejected and no window appears.
int Tfrmagendav2::exec() {
    if (funcionarios_.isEmpty()) {
        dialogo(QStringLiteral("Sem funcionários, a Agenda será finalizada."), 1);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Relies on row i of the list being funcionarios_[i], which holds because one loop fills the list
// in that order; sorting the widget would break it.
QList<Tfrmagendav2::Funcionario> Tfrmagendav2::marcados() const {
    QList<Funcionario> r;
    for (int i = 0; i < FUNCIONARIOS->count(); ++i)
        if (FUNCIONARIOS->item(i)->checkState() == Qt::Checked)
            r << funcionarios_.value(i);
    return r;
}

void Tfrmagendav2::desmarcar(const QString& codigo) {
    // Called in the middle of a redraw; without the block, the unticking would emit itemChanged
    // and start another redraw inside this one.
    FUNCIONARIOS->blockSignals(true);
    for (int i = 0; i < FUNCIONARIOS->count(); ++i)
        if (FUNCIONARIOS->item(i)->data(Qt::UserRole).toString() == codigo)
            FUNCIONARIOS->item(i)->setCheckState(Qt::Unchecked);
    FUNCIONARIOS->blockSignals(false);
}

void Tfrmagendav2::atualizarBotaoModo() {
    // The caption names the view on display, not the one F11 leads to, so this is called after
    // limparMes or limparDia.
    bModo->setText(planner->modo() == PlannerAgenda::Modo::Mes ? QStringLiteral("F11 | Mês")
                                                                : QStringLiteral("F11 | Dia"));
}

// Draws the counts of the selected date's month: column 0 for everybody and one more column for
// each ticked employee. mesMostrado_ records the month, so that the calendar can tell a scroll
// from a redraw.
void Tfrmagendav2::mostrarMes() {
    const QDate data = DATA->selectedDate();
    mesMostrado_ = data;
    planner->limparMes(data);
    planner->definirCabecalho({QString(), QStringLiteral("TOTAL")});
    atualizarBotaoModo();
    db::Conexao& c = core::frmmodulo().Conexao;
    const auto desenhar = [this](int coluna, const QList<ContagemDia>& dias) {
        for (const ContagemDia& d : dias) {
            ItemPlanner it;
            it.coluna = coluna;
            // Rows count from 0 and days from 1, so the 15th is row 14; abrirItem adds the 1 back.
            // Each count fills a single row.
            it.inicio = it.fim = d.dia.day() - 1;
            it.texto = legendaContagem(d.quantidade);
            planner->adicionarItem(it);
        }
    };
    try {
        const QList<ContagemDia> total = contagemMes(c, data);
        // A month without bookings skips the employees altogether, which keeps their ticks and
        // avoids one message for each of them.
        if (!total.isEmpty()) {
            desenhar(0, total);
            for (const Funcionario& fu : marcados()) {
                const QList<ContagemDia> dias = contagemMes(c, data, fu.codigo);
                // An employee with no bookings in the month is announced and unticked, so the
                // message does not return at the next redraw. The loop runs over a copy, so
                // unticking does not disturb it.
                if (dias.isEmpty()) {
                    dialogo(semAgendamento(fu.nome, data), 2);
                    desmarcar(fu.codigo);
                    continue;
                }
                desenhar(planner->adicionarColuna(fu.nome), dias);
            }
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    planner->rolarPara(data.day() - 1);
}

// Draws one column for each ticked employee with bookings on the selected day. On false the
// planner has already been cleared and may be partly filled, so callers must draw the month
// afterwards.
bool Tfrmagendav2::mostrarDia() {
    const QDate data = DATA->selectedDate();
    planner->limparDia();
    // Runs parallel to the planner's items, one code for each item in the same order; abrirItem
    // finds the booking by that index, so both are cleared and filled together.
    codigos_.clear();
    atualizarBotaoModo();
    db::Conexao& c = core::frmmodulo().Conexao;
    const QList<Funcionario> lista = marcados();
    // `primeira` is lowered to the earliest row in use: bookings starting at rows 20 and 17 leave
    // 17, and the planner scrolls there.
    int coluna = 0, primeira = 48;
    try {
        // Asking for the whole day first avoids a message for each ticked employee when nobody has
        // a booking.
        if (lista.isEmpty() || agendamentosDia(c, data).isEmpty())
            return false;
        // Taken once, so all bookings of the day are judged late or pending against the same
        // moment.
        const QDateTime agora = QDateTime::currentDateTime();
        // The first heading is blank and belongs to no item column, so the heading of column 0 is
        // the second entry.
        QStringList cabecalho{QString()};
        for (const Funcionario& fu : lista) {
            const QList<Agendamento> dia = agendamentosDia(c, data, fu.codigo);
            if (dia.isEmpty()) {
                dialogo(semAgendamento(fu.nome, data), 2);
                // Skipped employees take neither a column nor a heading; both advance together at
                // the end of the loop, which leaves no gap.
                desmarcar(fu.codigo);
                continue;
            }
            for (const Agendamento& a : dia) {
                const Faixa faixa = faixaAgendamento(a.HORA_ABERTURA, a.HORA_ABERTURA2);
                ItemPlanner it;
                it.coluna = coluna;
                it.inicio = faixa.inicio;
                it.fim = faixa.fim;
                it.texto = a.HORA_ABERTURA.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                           a.HORA_ABERTURA2.toString(QStringLiteral("HH:mm")) + QLatin1Char('\n') + a.SERVICO;
                it.fundo = corEstado(estadoAgendamento(a, agora));
                it.cor = Qt::white;
                it.centrado = true;
                planner->adicionarItem(it);
                codigos_ << a.CODIGO;
                primeira = std::min(primeira, faixa.inicio);
            }
            cabecalho << fu.nome;
            planner->definirCabecalho(cabecalho);
            ++coluna;
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    // Every ticked employee turned out to be free that day and has been unticked; the caller falls
    // back to the month.
    if (coluna == 0)
        return false;
    planner->rolarPara(primeira);
    return true;
}

// Redraws the view in use. A day whose last visible booking was deleted or moved away has nothing
// left to draw, so the month takes its place.
void Tfrmagendav2::recarregar() {
    if (planner->modo() == PlannerAgenda::Modo::Dia && mostrarDia())
        return;
    mostrarMes();
}

void Tfrmagendav2::alternarModo() {
    if (planner->modo() == PlannerAgenda::Modo::Mes) {
        if (!mostrarDia())
            mostrarMes();
    } else {
        mostrarMes();
    }
}

// `indice` is a position among the planner's items. In the month view it leads to that day, in the
// day view to the booking itself.
void Tfrmagendav2::abrirItem(int indice) {
    if (indice < 0 || indice >= planner->itens().size())
        return;
    if (planner->modo() == PlannerAgenda::Modo::Mes) {
        const QDate d = DATA->selectedDate();
        // The selection changes silently; otherwise the calendar's own handler would scroll the
        // month just before the day replaces it.
        DATA->blockSignals(true);
        DATA->setSelectedDate(QDate(d.year(), d.month(), planner->itens()[indice].inicio + 1));
        DATA->blockSignals(false);
        // With no employee ticked there is no day to draw; the month comes back with the clicked
        // day selected.
        if (!mostrarDia())
            mostrarMes();
        return;
    }
    if (indice < codigos_.size())
        abrirAgendamento(codigos_[indice]);
}

void Tfrmagendav2::abrirSelecionado() {
    if (planner->selecionado() < 0) {
        dialogo(QStringLiteral("Favor selecionar um agendamento."), 1);
        return;
    }
    abrirItem(planner->selecionado());
}

void Tfrmagendav2::abrirAgendamento(const QString& CODIGO) {
    std::optional<Agendamento> a;
    try {
        // Read afresh instead of trusting what the planner shows, as the booking may have changed
        // since it was drawn.
        a = lerAgendamento(core::frmmodulo().Conexao, CODIGO);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // The booking no longer exists, so there is nothing to open.
    if (!a)
        return;
    Tfrmagendav2_agendamento f(Tfrmagendav2_agendamento::Modo::Vendo, [this] { recarregar(); }, autenticaCaixa_,
                               this);
    f.mostrar(*a);
    f.exec();
    // Redraws even if the form wrote nothing, which also picks up what other workstations did
    // meanwhile.
    recarregar();
}

void Tfrmagendav2::novoAgendamento() {
    // No redraw is needed after this form closes: it calls the callback itself once the booking is
    // written, and a cancelled one changes nothing.
    Tfrmagendav2_agendamento f(Tfrmagendav2_agendamento::Modo::Novo, [this] { recarregar(); }, autenticaCaixa_, this);
    f.exec();
}

void Tfrmagendav2::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F11: alternarModo(); return;
    case Qt::Key_F2: novoAgendamento(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the focus on the calendar, or with nothing selected in the planner, Enter is left
        // to the dialog's usual handling.
        if (!DATA->hasFocus() && planner->selecionado() >= 0) {
            abrirSelecionado();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace cadastros
