/*
 * Enters receivables by hand through two dialogs, one for a single instalment and one for a group
 * generated from a total and a quantity. Both follow the same path: the fields are gathered into a
 * record, checked, the client's credit is read again, any approvals are asked for, and only then
 * is the record written. The single form clears itself and stays open for the next entry, while
 * the group form closes after saving. Event filters make Enter move through the fields and fill in
 * default dates, and cliente_ holds the client last looked up.
 */
#include "financeiro/ui/lancamento_manual.h"

#include "cadastros/ui/cliente.h"
#include "core/dialogos.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/plano.h"
#include "financeiro/ui/falhas.h"
#include "platform/mascara.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace financeiro {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
// For display only: the amount passes through a double here, while the calculations stay in Moeda.
QString dinheiro(Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }

QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nome));
    // In a QDialog, Enter would otherwise press an auto-default button, whereas these forms use
    // Enter to go to the next field.
    b->setAutoDefault(false);
    return b;
}


// Blank and unreadable text both become zero, so whether the amount is acceptable is left to
// conferirManual.
Moeda valorDigitado(const QLineEdit* e) {
    return Moeda::deDigitado(e->text().trimmed()).value_or(Moeda());
}

// Pads a typed code to six digits: "42" becomes "000042". Blank stays blank, so "not filled in"
// can still be told from code zero, and longer text is not cut.
QString zerado(const QString& t) { return t.trimmed().isEmpty() ? QString() : t.trimmed().rightJustified(6, u'0'); }

}  // namespace

// Goes through the approvals in order and stops at the first one refused, so all of them are
// needed. An empty list means nothing has to be approved and gives true.
bool liberarCliente(const std::vector<Liberacao>& liberacoes, const Autentica& autentica) {
    for (const Liberacao& l : liberacoes) {
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"), l.pergunta, true, core::IconePergunta::Aviso))
            return false;
        // With no authentication function the approval counts as refused. Testing it first also
        // avoids calling an empty std::function.
        if (!autentica || !autentica(QStringLiteral("Liberar venda"), l.nivel)) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return false;
        }
    }
    return true;
}

// ---- one instalment

Tfrmcontasreceber_ficha::Tfrmcontasreceber_ficha(Conexoes c, const QString& codcaixa, Autentica autentica,
                                                 QWidget* pai)
    : QDialog(pai), c_(c), codcaixa_(codcaixa), autentica_(std::move(autentica)) {
    setObjectName(QStringLiteral("frmcontasreceber_ficha"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Inclusão"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int r = 0;
    // Adds one form row and advances r, which it shares by reference, so the order of the calls is
    // the order on screen. Widgets left null leave their column empty.
    auto linha = [&](const QString& rotulo, QWidget* a, QWidget* b = nullptr, QWidget* d = nullptr) {
        g->addWidget(new QLabel(rotulo), r, 0);
        g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
        if (d)
            g->addWidget(d, r, 3);
        ++r;
    };
    ecliente = new QLineEdit;
    ecliente->setMaxLength(6);
    BLOCCLIENTE = botao(QStringLiteral("..."), "BLOCCLIENTE");
    ENOMECLIENTE = new QLabel;
    ENOMECLIENTE->setMinimumWidth(320);
    linha(QStringLiteral("Cliente:"), ecliente, BLOCCLIENTE, ENOMECLIENTE);
    DBDateEdit1 = new QLineEdit;
    core::campoData(DBDateEdit1);
    linha(QStringLiteral("Emissão:"), DBDateEdit1);
    DBDateEdit2 = new QLineEdit;
    core::campoData(DBDateEdit2);
    linha(QStringLiteral("Vencimento:"), DBDateEdit2);
    DBEdit3 = new QLineEdit;
    DBEdit3->setMaxLength(20);
    linha(QStringLiteral("Documento:"), DBEdit3);
    COMBOTIPO = new QComboBox;
    linha(QStringLiteral("Tipo:"), COMBOTIPO);
    rvalor = new QLineEdit;
    core::campoNumerico(rvalor);
    linha(QStringLiteral("Valor:"), rvalor);
    DBEdit2 = new QLineEdit;
    DBEdit2->setMaxLength(10);
    linha(QStringLiteral("No. Venda:"), DBEdit2);
    evendedor = new QLineEdit;
    evendedor->setMaxLength(6);
    BLOCVENDEDOR = botao(QStringLiteral("..."), "BLOCVENDEDOR");
    ENOMEVENDEDOR = new QLabel;
    linha(QStringLiteral("Vendedor:"), evendedor, BLOCVENDEDOR, ENOMEVENDEDOR);
    g->setColumnStretch(3, 1);
    l->addLayout(g);

    fdados_limite = new QFrame;
    fdados_limite->setObjectName(QStringLiteral("fdados_limite"));
    fdados_limite->setFrameShape(QFrame::StyledPanel);
    auto* fl = new QGridLayout(fdados_limite);
    LLIMITE = new QLabel;
    LUTILIZADO = new QLabel;
    LDISPONIVEL = new QLabel;
    fl->addWidget(new QLabel(QStringLiteral("Limite de Crédito")), 0, 0);
    fl->addWidget(new QLabel(QStringLiteral("Utilizado")), 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Disponível")), 0, 2);
    fl->addWidget(LLIMITE, 1, 0);
    fl->addWidget(LUTILIZADO, 1, 1);
    fl->addWidget(LDISPONIVEL, 1, 2);
    // Shown by tomarCliente, once there is a client whose credit can be displayed.
    fdados_limite->hide();
    l->addWidget(fdados_limite);

    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bgravar = botao(QStringLiteral("F2 | Gravar"), "bgravar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    bl->addWidget(bgravar);
    bl->addWidget(bcancelar);
    l->addLayout(bl);

    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_ficha::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BLOCCLIENTE, &QPushButton::clicked, this, &Tfrmcontasreceber_ficha::localizarCliente);
    connect(BLOCVENDEDOR, &QPushButton::clicked, this, [this] {
        // An absent or empty result means that nothing was chosen. A chosen code goes through
        // sairVendedor, the same lookup as a typed one, which fills in the name.
        if (const auto v = cadastros::localizarVendedor(this); v && !v->isEmpty()) {
            evendedor->setText(*v);
            sairVendedor();
        }
    });
    // If the payment types cannot be read, the failure is shown and the dialog still opens, with
    // an empty type list.
    try {
        COMBOTIPO->addItems(formasPagamento(c_.Conexao));
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
    // Only the input fields are filtered, so Enter and focus changes on the buttons keep their
    // normal behaviour.
    for (QWidget* w : std::initializer_list<QWidget*>{ecliente, DBDateEdit1, DBDateEdit2, DBEdit3, COMBOTIPO, rvalor,
                                                      DBEdit2, evendedor})
        w->installEventFilter(this);
}

// The common end of typing a code and of searching. It stores the client for gravar and shows the
// credit figures.
void Tfrmcontasreceber_ficha::tomarCliente(const ClienteCredito& cli) {
    cliente_ = cli;
    ecliente->setText(cli.CODIGO);
    ENOMECLIENTE->setText(cli.NOME);
    LLIMITE->setText(dinheiro(cli.LIMITE));
    LUTILIZADO->setText(dinheiro(cli.utilizado));
    LDISPONIVEL->setText(dinheiro(cli.disponivel()));
    // Red only below zero: an available credit of -200 is red, one of exactly 0 is not. The empty
    // style sheet removes the red left by a previous client.
    LDISPONIVEL->setStyleSheet(cli.disponivel() < Moeda() ? QStringLiteral("color: red") : QString());
    fdados_limite->show();
    // Taking the focus makes eventFilter put today's date in an empty issue field.
    DBDateEdit1->setFocus();
}

// Runs when Enter is pressed in the client field. Blank does nothing, code zero moves to the
// search button, a known code fills the form, and an unknown one opens the client search.
void Tfrmcontasreceber_ficha::sairCliente() {
    const QString codigo = zerado(ecliente->text());
    if (codigo.isEmpty())
        return;
    ecliente->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        BLOCCLIENTE->setFocus();
        return;
    }
    try {
        if (const auto cli = lerClienteCredito(c_.Conexao, codigo)) {
            tomarCliente(*cli);
            return;
        }
    } catch (const std::exception& e) {
        mostrarFalha(e);
        // A failed read says nothing about whether the client exists, so the search is not opened
        // after it.
        return;
    }
    localizarCliente();
}

void Tfrmcontasreceber_ficha::localizarCliente() {
    const auto codigo = cadastros::localizarCliente(this);
    // Leaving the search without a choice keeps the client that was there before.
    if (!codigo || codigo->isEmpty())
        return;
    try {
        if (const auto cli = lerClienteCredito(c_.Conexao, *codigo))
            tomarCliente(*cli);
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
}

void Tfrmcontasreceber_ficha::sairVendedor() {
    const QString codigo = zerado(evendedor->text());
    // The seller is optional, so a blank code is accepted and only removes the name.
    if (codigo.isEmpty()) {
        ENOMEVENDEDOR->clear();
        return;
    }
    evendedor->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        BLOCVENDEDOR->setFocus();
        return;
    }
    try {
        if (const auto nome = nomeVendedor(c_.Conexao, codigo)) {
            ENOMEVENDEDOR->setText(*nome);
            bgravar->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Registro não encontrado!!"));
    if (const auto v = cadastros::localizarVendedor(this); v && !v->isEmpty()) {
        evendedor->setText(*v);
        if (const auto nome = nomeVendedor(c_.Conexao, *v))
            ENOMEVENDEDOR->setText(*nome);
    } else {
        // With no seller chosen, both the code and the name are cleared, so the unknown code is
        // not left in the form.
        evendedor->clear();
        ENOMEVENDEDOR->clear();
    }
}

// Nothing is written until the checks and approvals have passed, and each early return leaves the
// typed data in place with the focus on a field to correct.
void Tfrmcontasreceber_ficha::gravar() {
    fdados_limite->hide();
    LancamentoManual l;
    l.CODCLIENTE = zerado(ecliente->text());
    l.emissao = core::lerCampoData(DBDateEdit1).data;
    l.vencimento = core::lerCampoData(DBDateEdit2).data;
    l.DOCUMENTO = DBEdit3->text().trimmed();
    l.TIPO = COMBOTIPO->currentText();
    l.valor = valorDigitado(rvalor);
    l.CODVENDA = DBEdit2->text().trimmed();
    // The code counts only with a name beside it. A code typed without pressing Enter has not been
    // looked up, so the entry is saved without a seller.
    l.CODVENDEDOR = ENOMEVENDEDOR->text().isEmpty() ? QString() : zerado(evendedor->text());
    l.CODCAIXA = codcaixa_;
    QString mensagem;
    // conferirManual names the first field at fault and supplies the message; each case shows it
    // and moves to that field.
    switch (conferirManual(l, &mensagem)) {
    case CampoManual::Cliente:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        ecliente->setFocus();
        return;
    case CampoManual::Vencimento:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        DBDateEdit2->setFocus();
        return;
    case CampoManual::Valor:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        rvalor->setFocus();
        return;
    case CampoManual::Nenhum:
        break;
    }
    try {
        // cliente_ may be missing or belong to another code, for instance when the code was typed
        // and F2 pressed without Enter. An unknown code is turned back here, before any credit
        // question is asked.
        if (!cliente_ || cliente_->CODIGO != l.CODCLIENTE)
            cliente_ = lerClienteCredito(c_.Conexao, l.CODCLIENTE);
        if (!cliente_) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Registro não encontrado!!"));
            ecliente->setFocus();
            return;
        }
        // the used credit as it stands now, not as it stood when the client was chosen
        cliente_ = lerClienteCredito(c_.Conexao, l.CODCLIENTE);
        const auto liberacoes = liberacoesDoCliente(*cliente_, l.valor, &disponivel);
        if (!liberarCliente(liberacoes, autentica_)) {
            ecliente->setFocus();
            return;
        }
        // The region comes from the client's record, as the form has no field for it.
        l.CODREGIAO = cliente_->CODREGIAO;
        gravarManual(c_, l);
    } catch (const Recusa& r) {
        mostrarFalha(r);
        // A refusal sends the user back to the client, while other failures leave the focus where
        // it was. In both cases the fields keep their contents for another try.
        ecliente->setFocus();
        return;
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    // Counts the entries saved while the dialog is open. It does not close after saving, so its
    // closing result does not tell whether anything was stored.
    ++gravadas;
    core::dialogos().ExibirDialogo(QStringLiteral("Conta inserida para o cliente: ") + cliente_->NOME +
                                       QStringLiteral("."),
                                   QStringLiteral("Varlento"), 2);
    // The type is not reset, so a run of entries of the same type needs it chosen only once.
    for (QLineEdit* e : {ecliente, DBEdit3, rvalor, DBEdit2, evendedor})
        e->clear();
    core::mostrarData(DBDateEdit1, QDate());
    core::mostrarData(DBDateEdit2, QDate());
    ENOMECLIENTE->clear();
    ENOMEVENDEDOR->clear();
    // Forgets the client, so the next entry has to load its own.
    cliente_.reset();
    ecliente->setFocus();
}

bool Tfrmcontasreceber_ficha::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // The date defaults are filled in only when the field is entered empty; a date already
        // typed is kept.
        if (alvo == DBDateEdit1 && core::lerCampoData(DBDateEdit1).estado == core::DataDigitada::Vazia) {
            core::mostrarData(DBDateEdit1, QDate::currentDate());
        } else if (alvo == DBDateEdit2 && core::lerCampoData(DBDateEdit2).estado == core::DataDigitada::Vazia) {
            const auto emissao = core::lerCampoData(DBDateEdit1);
            // Due one month after the issue date. addMonths falls back to the last day of a
            // shorter month: 31/01/2023 gives 28/02/2023. Without a valid issue date the field
            // stays empty.
            if (emissao.estado == core::DataDigitada::Valida)
                core::mostrarData(DBDateEdit2, emissao.data.addMonths(1));
        } else if (alvo == rvalor) {
            rvalor->selectAll();
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (alvo == rvalor) {
            // On leaving the field the amount is rewritten in the money format. Text that cannot
            // be read is left as typed, so the user can see and correct it.
            if (const auto v = Moeda::deDigitado(rvalor->text().trimmed()))
                rvalor->setText(dinheiro(*v));
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (alvo == ecliente)
                sairCliente();
            else if (alvo == evendedor) {
                sairVendedor();
                bgravar->setFocus();
            } else
                focusNextChild();
            // Enter has been dealt with and must not reach the field or the dialog as well.
            return true;
        }
    }
    // Focus events also end up here, since the field still needs them for its own handling.
    return QDialog::eventFilter(alvo, e);
}

// F2 saves from any field that does not use the key itself, because unhandled keys travel up to
// the dialog.
void Tfrmcontasreceber_ficha::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- a group of instalments

Tfrmcontasreceber_ficha_varios::Tfrmcontasreceber_ficha_varios(Conexoes c, Autentica autentica, QWidget* pai)
    : QDialog(pai), c_(c), autentica_(std::move(autentica)) {
    setObjectName(QStringLiteral("frmcontasreceber_ficha_varios"));
    setWindowTitle(QStringLiteral("Contas a Receber - Lançamento em Grupo"));
    resize(620, 520);
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    DateEdit1 = new QLineEdit;
    core::campoData(DateEdit1);
    ecliente = new QLineEdit;
    ecliente->setMaxLength(6);
    bloccliente = botao(QStringLiteral("..."), "bloccliente");
    enomecliente = new QLabel;
    Edit5 = new QLineEdit;
    Edit5->setMaxLength(6);
    COMBOTIPO = new QComboBox;
    RVALOR = new QLineEdit;
    core::campoNumerico(RVALOR);
    // Starts at one instalment, so a quantity is needed only when the amount is to be split.
    Edit7 = new QLineEdit(QStringLiteral("1"));
    core::campoNumerico(Edit7);
    BitBtn2 = botao(QStringLiteral("GERAR..."), "BitBtn2");
    g->addWidget(new QLabel(QStringLiteral("Emissão:")), 0, 0);
    g->addWidget(DateEdit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente:")), 1, 0);
    g->addWidget(ecliente, 1, 1);
    g->addWidget(bloccliente, 1, 2);
    g->addWidget(enomecliente, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("No. Venda:")), 2, 0);
    g->addWidget(Edit5, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo:")), 3, 0);
    g->addWidget(COMBOTIPO, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Valor Total:")), 4, 0);
    g->addWidget(RVALOR, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Quantidade de Prestações:")), 5, 0);
    g->addWidget(Edit7, 5, 1);
    g->addWidget(BitBtn2, 5, 3, Qt::AlignLeft);
    g->setColumnStretch(3, 1);
    l->addLayout(g);

    grade = new QTableWidget(0, 3);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"),
                                      QStringLiteral("Valor-R$")});
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    l->addWidget(grade, 1);
    auto* tl = new QHBoxLayout;
    tl->addStretch();
    tl->addWidget(new QLabel(QStringLiteral("Total:")));
    RTOTAL = new QLabel;
    RTOTAL->setObjectName(QStringLiteral("RTOTAL"));
    RTOTAL->setMinimumWidth(110);
    RTOTAL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tl->addWidget(RTOTAL);
    l->addLayout(tl);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bgravar = botao(QStringLiteral("F2 | Gravar"), "bgravar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    bl->addWidget(bgravar);
    bl->addWidget(bcancelar);
    l->addLayout(bl);

    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmcontasreceber_ficha_varios::gerar);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_ficha_varios::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bloccliente, &QPushButton::clicked, this, [this] {
        if (const auto c = cadastros::localizarCliente(this); c && !c->isEmpty()) {
            ecliente->setText(*c);
            sairCliente();
        }
    });
    // Any edit in the grid refreshes the total. mostrarTotal writes only to the label, so it
    // cannot set this signal off again.
    connect(grade, &QTableWidget::itemChanged, this, [this] { mostrarTotal(); });
    try {
        COMBOTIPO->addItems(formasPagamento(c_.Conexao));
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{DateEdit1, ecliente, Edit5, COMBOTIPO, RVALOR, Edit7})
        w->installEventFilter(this);
    // Shows the total of the still empty grid, so the label is not blank at the start.
    mostrarTotal();
}

void Tfrmcontasreceber_ficha_varios::sairCliente() {
    const QString codigo = zerado(ecliente->text());
    if (codigo.isEmpty())
        return;
    ecliente->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        bloccliente->setFocus();
        return;
    }
    try {
        // Assigned even when nothing is found, so an unknown code also drops the client held
        // before.
        cliente_ = lerClienteCredito(c_.Conexao, codigo);
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    if (cliente_) {
        enomecliente->setText(cliente_->NOME);
        Edit5->setFocus();
        return;
    }
    enomecliente->clear();
    if (const auto c = cadastros::localizarCliente(this); c && !c->isEmpty()) {
        ecliente->setText(*c);
        // The chosen code takes the same path as a typed one. The repetition ends when a client is
        // found, a read fails or the search is left without a choice.
        sairCliente();
    }
}

// Rebuilds the instalments from the text in the grid, so what the user changed by hand counts, not
// what gerar proposed. A missing cell reads as empty, an unreadable date becomes an invalid QDate
// and an unreadable amount becomes zero.
std::vector<ParcelaGrupo> Tfrmcontasreceber_ficha_varios::linhas() const {
    std::vector<ParcelaGrupo> r;
    for (int i = 0; i < grade->rowCount(); ++i) {
        auto texto = [&](int c) { return grade->item(i, c) ? grade->item(i, c)->text().trimmed() : QString(); };
        ParcelaGrupo p;
        // Must use the same date format as gerar writes, or the generated rows would come back
        // with invalid dates.
        p.vencimento = QDate::fromString(texto(0), QStringLiteral("dd/MM/yyyy"));
        p.documento = texto(1);
        p.valor = Moeda::deDigitado(texto(2)).value_or(Moeda());
        r.push_back(p);
    }
    return r;
}

void Tfrmcontasreceber_ficha_varios::mostrarTotal() {
    RTOTAL->setText(dinheiro(totalGrupo(linhas())));
}

void Tfrmcontasreceber_ficha_varios::gerar() {
    bool ok = false;
    const int n = Edit7->text().trimmed().toInt(&ok);
    // A blank total is allowed and means zero, whereas unreadable text gives no value and is
    // rejected below.
    const auto total = RVALOR->text().trimmed().isEmpty() ? std::optional<Moeda>(Moeda())
                                                          : Moeda::deDigitado(RVALOR->text().trimmed());
    const auto emissao = core::lerCampoData(DateEdit1);
    // The quantity must be a whole number from 0 to 999: "12" passes, while "abc", "-1" and "1000"
    // get the message. On error the grid is left as it was.
    if (!ok || n < 0 || n > 999 || !total || emissao.estado != core::DataDigitada::Valida) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Houve erro ao tentar gerar as prestações! Verifique a quantidade "
                                             "informada ou o valor da nota fiscal!"));
        return;
    }
    // The sale number is padded before it goes to planoEmGrupo, so the plan is made with the same
    // form of the number that is saved later: "7" becomes "000007".
    Edit5->setText(zerado(Edit5->text()));
    const auto plano = planoEmGrupo(emissao.data, Edit5->text(), *total, n);
    // Without the block, itemChanged would add up the half-built grid again for each cell
    // inserted. The total is therefore refreshed once, after the loop.
    const QSignalBlocker bloqueio(grade);
    // Generating again discards the old rows, along with any changes made to them by hand.
    grade->setRowCount(0);
    for (const ParcelaGrupo& p : plano) {
        const int r = grade->rowCount();
        grade->insertRow(r);
        grade->setItem(r, 0, new QTableWidgetItem(p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        grade->setItem(r, 1, new QTableWidgetItem(p.documento));
        // With a zero total the amounts are left blank for the user to type; the plan then
        // supplies only the dates and documents.
        auto* v = new QTableWidgetItem(total->ehZero() ? QString() : dinheiro(p.valor));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(r, 2, v);
    }
    mostrarTotal();
    grade->setFocus();
}

void Tfrmcontasreceber_ficha_varios::gravar() {
    LancamentoGrupo g;
    g.CODCLIENTE = zerado(ecliente->text());
    g.CODREGIAO = cliente_ ? cliente_->CODREGIAO : QString();
    g.CODVENDA = Edit5->text().trimmed();
    g.TIPO = COMBOTIPO->currentText();
    g.emissao = core::lerCampoData(DateEdit1).data;
    g.valorTotal = Moeda::deDigitado(RVALOR->text().trimmed()).value_or(Moeda());
    // Drops a row only when it has neither an amount nor a valid date. A row with just one of the
    // two, such as an amount without a date, is kept so that conferirGrupo can judge it.
    for (const ParcelaGrupo& p : linhas())
        if (!p.valor.ehZero() || p.vencimento.isValid())
            g.linhas.push_back(p);
    QString mensagem;
    switch (conferirGrupo(g, &mensagem)) {
    case CampoGrupo::Cliente:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        ecliente->setFocus();
        return;
    case CampoGrupo::Emissao:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        DateEdit1->setFocus();
        return;
    case CampoGrupo::Grade:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        grade->setFocus();
        return;
    case CampoGrupo::Nenhum:
        break;
    }
    try {
        // Read again at this point, so the approvals rest on the client's current credit and on
        // the code now in the field, even if Enter was never pressed there.
        cliente_ = lerClienteCredito(c_.Conexao, g.CODCLIENTE);
        if (!cliente_) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Registro não encontrado!!"));
            ecliente->setFocus();
            return;
        }
        // Replaces the region set above, which came from whichever client was looked up last.
        g.CODREGIAO = cliente_->CODREGIAO;
        // The credit is checked against the sum of the rows, not the typed total: if the total
        // says 300 and the edited rows add up to 310, the check uses 310.
        if (!liberarCliente(liberacoesDoCliente(*cliente_, totalGrupo(g.linhas)), autentica_)) {
            ecliente->setFocus();
            return;
        }
        gravarGrupo(c_, g);
    } catch (const Recusa& r) {
        mostrarFalha(r);
        ecliente->setFocus();
        return;
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    // Reached only after a successful write, so an accepted dialog means the group was stored.
    accept();
}

bool Tfrmcontasreceber_ficha_varios::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn && alvo == DateEdit1 &&
        core::lerCampoData(DateEdit1).estado == core::DataDigitada::Vazia) {
        core::mostrarData(DateEdit1, QDate::currentDate());
    } else if (e->type() == QEvent::FocusOut && (alvo == Edit5 || alvo == Edit7)) {
        // Leaving the sale number or the quantity pads the sale number, so it is already in its
        // six-digit form when the GERAR button is reached.
        Edit5->setText(zerado(Edit5->text()));
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (alvo == ecliente)
                sairCliente();
            else if (alvo == Edit7)
                BitBtn2->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// F2 saves here too; other keys keep the dialog's own behaviour, such as Esc to cancel.
void Tfrmcontasreceber_ficha_varios::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace financeiro
