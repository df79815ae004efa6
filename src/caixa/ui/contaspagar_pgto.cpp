// The payment screen of payables and its cheque choice.
#include "caixa/ui/contaspagar_pgto.h"

#include "cadastros/ui/loc_contacorrente.h"
#include "caixa/conta_corrente.h"
#include "caixa/plano_contas.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/localizar_conta.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace caixa {

using core::Moeda;

namespace {

// Settles one or more payables in a single payment and lets the user pick third-party cheques to
// cover part of it. Grid edits pass through celulaMudou into pagamento_, and recalcular copies the
// typed cash, bank and cheque amounts into the same object and refreshes the totals. gravar runs
// recalcular again, validates, calls pagarContas and accepts the dialog only when that call
// succeeds. The cheque dialog works on its own copy of the chosen codes, which baixarCheques takes
// back only if that dialog was accepted.
const QString kFormato = QStringLiteral("dd/MM/yyyy");
// The order must match the header labels set in the constructor: cFornecedor is column 0 and
// cHistorico column 14, which gives the 15 columns of the grid. A new column has to be added in
// both places and in the column count.
enum Coluna { cFornecedor, cCodigo, cEmissao, cVencimento, cPagamento, cConta, cCodFornecedor, cValor, cPago, cLiquido,
              cDesconto, cAcrescimo, cDocumento, cNota, cHistorico };

// An invalid date, such as a null one, becomes empty text and leaves its cell blank.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(kFormato) : QString(); }

// The field is created without a parent; the layout it is added to gives it one, and that parent
// then owns it.
QLineEdit* valor() {
    auto* e = new QLineEdit;
    core::campoNumerico(e);
    e->setMaximumWidth(130);
    return e;
}

// Adding the action to `dono` is what makes the shortcut work while that window is active. `dono`
// is also the context of the connection, so the callback cannot run after the widget is gone.
void atalho(QWidget* dono, QKeySequence tecla, const std::function<void()>& f) {
    auto* a = new QAction(dono);
    a->setShortcut(tecla);
    QObject::connect(a, &QAction::triggered, dono, f);
    dono->addAction(a);
}

}  // namespace

Tfrmcontaspagar_pgto::Tfrmcontaspagar_pgto(const QList<ContaPagar>& contas, const Caixa& caixa, QWidget* pai)
    : QDialog(pai), contas_(contas) {
    setObjectName(QStringLiteral("frmcontaspagar_pgto"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Ficha de Pagamento"));
    // The desk is stored in the payment at once, so gravar has only the typed data left to fill
    // in.
    pagamento_.caixa = caixa;
    auto* raiz = new QVBoxLayout(this);
    grade = new QTableWidget(static_cast<int>(contas.size()), 15);
    grade->setHorizontalHeaderLabels(
        {QStringLiteral("Fornecedor"), QStringLiteral("CÓDIGO"), QStringLiteral("DATA DE EMISSÃO"),
         QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DE PAGAMENTO"), QStringLiteral("CÓD. CONTA"),
         QStringLiteral("CÓD. FORNECEDOR"), QStringLiteral("VALOR"), QStringLiteral("VALOR PAGO"),
         QStringLiteral("LÍQUIDO"), QStringLiteral("DESCONTO"), QStringLiteral("ACRÉSCIMO"),
         QStringLiteral("DOCUMENTO"), QStringLiteral("NOTA FISCAL"), QStringLiteral("HISTÓRICO")});
    grade->verticalHeader()->hide();
    grade->setColumnWidth(cFornecedor, 200);
    // cellChanged is connected only further down, so these inserts do not reach celulaMudou yet;
    // the flag keeps them ignored even if the connection is moved above the loop.
    montando_ = true;
    for (int r = 0; r < contas.size(); ++r) {
        const ContaPagar& c = contas[r];
        grade->setItem(r, cFornecedor, celula(c.fornecedor));
        grade->setItem(r, cCodigo, celula(c.codigo));
        grade->setItem(r, cEmissao, celula(textoData(c.data_emissao)));
        grade->setItem(r, cVencimento, celula(textoData(c.data_vencimento)));
        grade->setItem(r, cPagamento, celula(textoData(c.data_pagamento)));
        grade->setItem(r, cConta, celula(c.codconta));
        grade->setItem(r, cCodFornecedor, celula(c.codfornecedor));
        grade->setItem(r, cValor, celula(textoValor(c.valor), true));
        // The paid amount starts equal to the full value because discount and addition both start
        // at zero; celulaMudou replaces it after an edit.
        grade->setItem(r, cPago, celula(textoValor(c.valor), true));
        grade->setItem(r, cLiquido, celula(textoValor(c.liquido), true));
        grade->setItem(r, cDesconto, celula(textoValor(Moeda()), true, true));
        grade->setItem(r, cAcrescimo, celula(textoValor(Moeda()), true, true));
        grade->setItem(r, cDocumento, celula(c.documento));
        grade->setItem(r, cNota, celula(c.notafiscal));
        grade->setItem(r, cHistorico, celula(c.historico));
        // Appended in step with the grid, so row r and pagamento_.contas[r] are the same account.
        // celulaMudou relies on this, so sorting the grid or skipping a row here would put a
        // discount on the wrong account.
        pagamento_.contas << ItemPagamento{c.codigo, c.documento, c.valor, {}, {}};
    }
    montando_ = false;
    grade->resizeColumnsToContents();
    raiz->addWidget(grade, 1);

    auto* totais = new QHBoxLayout;
    auto total = [&](const QString& t, QLabel*& l) {
        totais->addWidget(new QLabel(t));
        l = new QLabel;
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        totais->addWidget(l);
        totais->addSpacing(16);
    };
    total(QStringLiteral("Valor:"), lvalor);
    total(QStringLiteral("Desconto:"), ldesconto);
    total(QStringLiteral("Acréscimo:"), lacrescimo);
    total(QStringLiteral("A pagar:"), lpago);
    totais->addStretch();
    raiz->addLayout(totais);

    auto* meio = new QHBoxLayout;
    auto* f = new QFormLayout;
    edata = new QLineEdit;
    core::campoData(edata);
    edata->setMaximumWidth(100);
    // Shows the desk's date until the field first gets the focus, when eventFilter puts in the
    // current date.
    core::mostrarData(edata, caixa.data);
    edata->installEventFilter(this);
    f->addRow(QStringLiteral("Data:"), edata);
    ehistorico = new QLineEdit;
    ehistorico->setMaxLength(60);
    f->addRow(QStringLiteral("Histórico:"), ehistorico);
    auto* plano = new QHBoxLayout;
    eplano = new QLineEdit;
    eplano->setMaxLength(6);
    eplano->setMaximumWidth(80);
    bplano = new QPushButton(QStringLiteral("..."));
    // Push buttons in a QDialog are auto-default, so without this Enter in a line edit could press
    // this button instead of just finishing the edit.
    bplano->setAutoDefault(false);
    bplano->setMaximumWidth(30);
    lplano = new QLabel;
    plano->addWidget(eplano);
    plano->addWidget(bplano);
    plano->addWidget(lplano, 1);
    f->addRow(QStringLiteral("Plano de Contas:"), plano);
    meio->addLayout(f, 1);

    auto* meios = new QGroupBox(QStringLiteral("Meios de Pagamentos / Especificações"));
    auto* g = new QGridLayout(meios);
    ecaixa = valor();
    ebanco = valor();
    echeque = valor();
    econta = new QLineEdit;
    econta->setMaxLength(15);
    econta->setMaximumWidth(130);
    bconta = new QPushButton(QStringLiteral("..."));
    bconta->setAutoDefault(false);
    bconta->setMaximumWidth(30);
    lbanco = new QLabel;
    edocumento = new QLineEdit;
    edocumento->setMaxLength(15);
    edocumento->setMaximumWidth(130);
    bcheques = new QPushButton(QStringLiteral("Baixar Cheques..."));
    bcheques->setAutoDefault(false);
    lsoma = new QLabel;
    lsoma->setStyleSheet(QStringLiteral("font-weight: bold"));
    g->addWidget(new QLabel(QStringLiteral("Caixa:")), 0, 0);
    g->addWidget(ecaixa, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Banco:")), 1, 0);
    g->addWidget(ebanco, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Conta:")), 1, 2);
    g->addWidget(econta, 1, 3);
    g->addWidget(bconta, 1, 4);
    g->addWidget(lbanco, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Documento:")), 2, 2);
    g->addWidget(edocumento, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Cheque Terceiros:")), 3, 0);
    g->addWidget(echeque, 3, 1);
    g->addWidget(bcheques, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("SOMA:")), 4, 0);
    g->addWidget(lsoma, 4, 1);
    meio->addWidget(meios, 1);
    raiz->addLayout(meio);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(new QLabel(QStringLiteral("F3 | Finalizar Edição")));
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);

    // Only a single account can supply the history and the account plan for the whole payment;
    // with several, both stay blank for the user to fill.
    if (contas.size() == 1) {
        ehistorico->setText(contas[0].historico);
        eplano->setText(contas[0].codconta);
        lplano->setText(contas[0].conta);
    }
    // value(0) returns a default-constructed ContaPagar for an empty list, where contas[0] would
    // be out of range.
    destino_ = destinoCheques(static_cast<int>(contas.size()), contas.value(0).fornecedor, contas.value(0).documento);

    connect(grade, &QTableWidget::cellChanged, this, &Tfrmcontaspagar_pgto::celulaMudou);
    // editingFinished also fires when the field loses the focus, which can happen as the dialog
    // closes; the visibility test keeps that from starting a lookup, a message or the chooser.
    connect(eplano, &QLineEdit::editingFinished, this, [this] {
        if (!isVisible())
            return;
        if (eplano->text().trimmed().isEmpty()) {
            bplano->setFocus();
            return;
        }
        // The converted code is written back to the field first, so the lookup uses exactly what
        // the user sees.
        eplano->setText(core::zerarcodigo(eplano->text().trimmed(), 6));
        if (const auto c = lerConta(core::frmmodulo().Conexao, eplano->text())) {
            lplano->setText(c->conta);
        } else {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
            if (const auto k = Tfrmloc_conta(this)) {
                eplano->setText(k->codigo);
                lplano->setText(k->conta);
            }
        }
        ecaixa->setFocus();
    });
    connect(bplano, &QPushButton::clicked, this, [this] {
        if (const auto k = Tfrmloc_conta(this)) {
            eplano->setText(k->codigo);
            lplano->setText(k->conta);
            ecaixa->setFocus();
        }
    });
    // The amounts are refreshed before the focus is chosen, because the choice compares them. With
    // 150,00 to pay, 100,00 in cash leads on to the bank field, while 150,00 in cash goes straight
    // to the save button. The cast gives both branches of the conditional one common pointer type.
    connect(ecaixa, &QLineEdit::editingFinished, this, [this] {
        recalcular();
        if (isVisible())
            (pagamento_.soma() != pagamento_.totalPago() ? static_cast<QWidget*>(ebanco) : bgravar)->setFocus();
    });
    // A zero bank amount needs no account or document, so the focus jumps over both to the cheque
    // amount.
    connect(ebanco, &QLineEdit::editingFinished, this, [this] {
        recalcular();
        if (isVisible())
            (pagamento_.banco.ehZero() ? static_cast<QWidget*>(echeque) : econta)->setFocus();
    });
    connect(econta, &QLineEdit::editingFinished, this, &Tfrmcontaspagar_pgto::sairConta);
    // The account's code goes into contaCorrente_ while the field shows its number, and the two
    // must be set together. setText does not emit editingFinished, so filling the field here does
    // not trigger sairConta.
    connect(bconta, &QPushButton::clicked, this, [this] {
        cadastros::Tfrmloc_contacorrente janela(this);
        janela.exec();
        if (const auto l = janela.escolhido()) {
            contaCorrente_ = l->value(QStringLiteral("CODIGO")).toString();
            econta->setText(l->value(QStringLiteral("CONTA")).toString());
            lbanco->setText(l->value(QStringLiteral("BANCO")).toString());
            edocumento->setFocus();
        }
    });
    connect(edocumento, &QLineEdit::editingFinished, this, [this] {
        recalcular();
        if (isVisible())
            (pagamento_.soma() != pagamento_.totalPago() ? static_cast<QWidget*>(echeque) : bgravar)->setFocus();
    });
    connect(echeque, &QLineEdit::editingFinished, this, [this] {
        recalcular();
        if (isVisible())
            bcheques->setFocus();
    });
    connect(bcheques, &QPushButton::clicked, this, &Tfrmcontaspagar_pgto::baixarCheques);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontaspagar_pgto::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(this, Qt::Key_F2, [this] { gravar(); });
    atalho(this, Qt::Key_F3, [this] { ehistorico->setFocus(); });
    resize(1100, 600);
    // Fills the total labels before the first edit; it has to follow the creation of every label
    // and amount field it touches.
    recalcular();
}

bool Tfrmcontaspagar_pgto::eventFilter(QObject* o, QEvent* e) {
    // entering the date takes today's, as the payment screen always did
    if (o == edata && e->type() == QEvent::FocusIn)
        core::mostrarData(edata, QDate::currentDate());
    // The focus event is passed on, not consumed, so the field still receives it normally.
    return QDialog::eventFilter(o, e);
}

// Takes an edited discount or addition into the payment, then rewrites the row from the stored
// item. Edits in other columns, and signals raised while the code itself fills cells, are ignored.
void Tfrmcontaspagar_pgto::celulaMudou(int linha, int coluna) {
    if (montando_ || (coluna != cDesconto && coluna != cAcrescimo) || linha < 0 || linha >= pagamento_.contas.size())
        return;
    ItemPagamento& i = pagamento_.contas[linha];
    const QString texto = grade->item(linha, coluna)->text().trimmed();
    // A blank cell means zero, while text that cannot be read as money gives no value and is
    // refused below, as is a negative amount.
    const auto v = texto.isEmpty() ? std::optional<Moeda>(Moeda()) : Moeda::deDigitado(texto);
    if (!v || *v < Moeda())
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor informado inválido!"));
    else if (coluna == cDesconto)
        i.desconto = *v;
    else
        i.acrescimo = *v;
    // setText emits cellChanged again, so without the flag each of these writes would re-enter
    // this method. After a refused entry the item is unchanged, so writing it back restores the
    // last accepted amount in the cell.
    montando_ = true;
    grade->item(linha, cDesconto)->setText(textoValor(i.desconto));
    grade->item(linha, cAcrescimo)->setText(textoValor(i.acrescimo));
    grade->item(linha, cPago)->setText(textoValor(i.valorPago()));
    montando_ = false;
    recalcular();
}

// Brings the labels and the payment's amounts up to date from two sources: the item list for the
// account totals, and the three amount fields for the means of payment.
void Tfrmcontaspagar_pgto::recalcular() {
    Moeda valor, desconto, acrescimo;
    for (const ItemPagamento& i : pagamento_.contas) {
        valor += i.valor;
        desconto += i.desconto;
        acrescimo += i.acrescimo;
    }
    lvalor->setText(textoValor(valor));
    ldesconto->setText(textoValor(desconto));
    lacrescimo->setText(textoValor(acrescimo));
    lpago->setText(textoValor(pagamento_.totalPago()));
    // An unreadable amount counts as zero here so that the totals can still be shown; gravar
    // therefore checks the three fields again itself. soma() is read only after all three are
    // stored.
    pagamento_.dinheiro = valorDoCampo(ecaixa).value_or(Moeda());
    pagamento_.banco = valorDoCampo(ebanco).value_or(Moeda());
    pagamento_.cheques = valorDoCampo(echeque).value_or(Moeda());
    lsoma->setText(textoValor(pagamento_.soma()));
}

// Resolves the typed account number to the code kept in contaCorrente_. A blank field clears the
// code, a match stores it, and an unknown number opens the chooser.
void Tfrmcontaspagar_pgto::sairConta() {
    if (!isVisible())
        return;
    const QString conta = econta->text().trimmed();
    if (conta.isEmpty()) {
        contaCorrente_.clear();
        lbanco->clear();
        bconta->setFocus();
        return;
    }
    if (const auto c = localizarContaPorNumero(core::frmmodulo().Conexao, conta)) {
        contaCorrente_ = c->codigo;
        lbanco->setText(c->banco);
        edocumento->setFocus();
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    // Cleared before the chooser opens, so cancelling it does not leave the code of an earlier
    // account behind the number now typed. gravar then refuses any bank amount for lack of an
    // account.
    contaCorrente_.clear();
    lbanco->clear();
    cadastros::Tfrmloc_contacorrente janela(this);
    janela.exec();
    if (const auto l = janela.escolhido()) {
        contaCorrente_ = l->value(QStringLiteral("CODIGO")).toString();
        econta->setText(l->value(QStringLiteral("CONTA")).toString());
        lbanco->setText(l->value(QStringLiteral("BANCO")).toString());
        edocumento->setFocus();
    }
}

// The chooser opens with the cheques picked so far. Accepting it replaces the whole set and
// overwrites the cheque amount with their total; cancelling leaves both as they were.
void Tfrmcontaspagar_pgto::baixarCheques() {
    Tfrmcontaspagar_cheque janela(cheques_, this);
    if (janela.exec() == QDialog::Accepted) {
        cheques_ = janela.escolhidos();
        echeque->setText(textoValor(janela.total()));
    }
    recalcular();
    bgravar->setFocus();
}

// Checks the date, the amounts, the sum and the bank account in that order. The first failure
// shows a message, moves the focus and returns with the dialog still open and nothing sent to
// pagarContas.
void Tfrmcontaspagar_pgto::gravar() {
    // F2 can fire while an amount field still has the focus, before its editingFinished, so the
    // amounts are read again here.
    recalcular();
    const core::DataDigitada d = core::lerCampoData(edata);
    if (d.estado != core::DataDigitada::Valida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edata->setFocus();
        return;
    }
    // Stops on text that recalcular has just turned into zero, which could otherwise pass
    // unnoticed when the other means cover the total.
    for (QLineEdit* e : {ecaixa, ebanco, echeque})
        if (!valorDoCampo(e)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor informado inválido!"));
            e->setFocus();
            return;
        }
    pagamento_.data = d.data;
    pagamento_.historico = ehistorico->text();
    pagamento_.codconta = eplano->text().trimmed();
    // An emptied account field wins over a code remembered from an earlier choice.
    pagamento_.codcontacorrente = econta->text().trimmed().isEmpty() ? QString() : contaCorrente_;
    pagamento_.documento = edocumento->text();
    pagamento_.chequesEscolhidos = QStringList(cheques_.cbegin(), cheques_.cend());
    // A QSet has no defined iteration order; sorting gives the payment the same cheque order for
    // the same selection.
    pagamento_.chequesEscolhidos.sort();
    pagamento_.destino = destino_;
    // The match must be exact to the centavo: for accounts of 100,00 and 50,00 without discount or
    // addition, 100,00 in cash plus 49,99 from the bank is refused.
    if (pagamento_.soma().centavos() != pagamento_.totalPago().centavos()) {
        core::dialogos().aviso(QStringLiteral("Atençã!"), QStringLiteral("O Valor informado não confere com o "
                                                                       "somatório das contas! Favor verificar!"));
        grade->setFocus();
        return;
    }
    // An account is required only when part of the payment comes from the bank; cash and cheques
    // alone may leave it blank.
    if (!pagamento_.banco.ehZero() && pagamento_.codcontacorrente.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Impossível prosseguir com pagamento "
                                                                       "relacionado com o Banco sem informar a conta!"));
        econta->setFocus();
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    // Recusa has its own handler ahead of the general one because its text is shown to the user,
    // while other exceptions get a fixed message. Both return without closing, so what was typed
    // is still there for another try.
    try {
        pagarContas(m.Conexao, m.econexao2, pagamento_);
    } catch (const Recusa& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Houve falha no pagamento destas contas! Este processamento foi cancelado!"));
        return;
    }
    // Recorded only after the payment went through. The entry names the document and supplier of
    // the first account, even when several were paid together.
    if (!contas_.isEmpty())
        registrarUsuario(QStringLiteral("Pagou Conta a Pagar Conta Nr: ") + contas_[0].documento +
                             QStringLiteral(" Fornecedor: ") + contas_[0].fornecedor,
                         3);
    // Reached only after pagarContas returned normally, so an Accepted result from gravar means
    // the payment was carried out.
    accept();
}

// The set is copied, so toggling here does not touch the caller's selection until it reads
// escolhidos().
Tfrmcontaspagar_cheque::Tfrmcontaspagar_cheque(const QSet<QString>& escolhidos, QWidget* pai)
    : QDialog(pai), escolhidos_(escolhidos) {
    setObjectName(QStringLiteral("frmcontaspagar_cheque"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Pagamento com Cheque de Terceiros"));
    auto* raiz = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar:")));
    clocalizar = new QComboBox;
    clocalizar->addItems({QStringLiteral("Número"), QStringLiteral("Titular")});
    elocalizar = new QLineEdit;
    busca->addWidget(clocalizar);
    busca->addWidget(elocalizar, 1);
    raiz->addLayout(busca);
    grade = new QTableWidget(0, 8);
    grade->setHorizontalHeaderLabels({QStringLiteral("S"), QStringLiteral("Vencimento"), QStringLiteral("Número"),
                                      QStringLiteral("Titular"), QStringLiteral("Banco"), QStringLiteral("Agência"),
                                      QStringLiteral("Conta"), QStringLiteral("Valor-R$")});
    // With cell editing off, a double click is free to mark or unmark the row through alternar.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grade->setColumnWidth(0, 24);
    raiz->addWidget(grade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Valor total selecionado:")));
    ltotal = new QLabel;
    ltotal->setStyleSheet(QStringLiteral("font-weight: bold"));
    rodape->addWidget(ltotal);
    rodape->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), rodape, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), rodape, "bcancelar");
    raiz->addLayout(rodape);
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this](int r) { alternar(r); });
    connect(bgravar, &QPushButton::clicked, this, &QDialog::accept);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(this, Qt::Key_F2, [this] { accept(); });
    connect(clocalizar, &QComboBox::currentIndexChanged, this, [this] { mostrar(); });
    // Selects the first row whose number or holder, depending on the combo, starts with the typed
    // text, ignoring case. Typing 12 finds 1204 but not 312. With no match the current row stays.
    connect(elocalizar, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int coluna = clocalizar->currentIndex() == 0 ? 2 : 3;
        for (int r = 0; r < grade->rowCount(); ++r)
            if (grade->item(r, coluna)->text().startsWith(t, Qt::CaseInsensitive)) {
                grade->selectRow(r);
                return;
            }
    });
    resize(900, 480);
    // If the read fails, the message is shown and the dialog still opens, with an empty grid.
    try {
        cheques_ = chequesEmCarteira(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    // a cheque chosen earlier that left the portfolio meanwhile is chosen no more
    QSet<QString> ativos;
    for (const Cheque& c : cheques_)
        ativos.insert(c.codigo);
    // total() counts only listed cheques while escolhidos() returns the set itself, so a code no
    // longer listed would be handed back without its value being in the amount.
    escolhidos_.intersect(ativos);
    mostrar();
}

// Sorts cheques_ itself rather than the grid, so row r always shows cheques_[r]; alternar depends
// on that to find the cheque behind a row.
void Tfrmcontaspagar_cheque::mostrar() {
    const bool porTitular = clocalizar->currentIndex() == 1;
    // Numbers compare as text, so 10 comes before 9. The stable sort keeps the previous order
    // among ties: going from number to holder leaves each holder's cheques in number order.
    std::stable_sort(cheques_.begin(), cheques_.end(), [porTitular](const Cheque& a, const Cheque& b) {
        return porTitular ? a.titular < b.titular : a.numero < b.numero;
    });
    grade->setRowCount(static_cast<int>(cheques_.size()));
    for (int r = 0; r < cheques_.size(); ++r) {
        const Cheque& c = cheques_[r];
        // The mark is looked up by cheque code, not by row, so it follows its cheque when the
        // order changes.
        grade->setItem(r, 0, celula(escolhidos_.contains(c.codigo) ? QStringLiteral("X") : QString()));
        grade->setItem(r, 1, celula(textoData(c.vencimento)));
        grade->setItem(r, 2, celula(c.numero));
        grade->setItem(r, 3, celula(c.titular));
        // The bank's code stands in when its name is empty.
        grade->setItem(r, 4, celula(c.banco.isEmpty() ? c.codbanco : c.banco));
        grade->setItem(r, 5, celula(c.agencia));
        grade->setItem(r, 6, celula(c.conta));
        grade->setItem(r, 7, celula(textoValor(c.valor), true));
    }
    ltotal->setText(textoValor(total()));
}

// Flips one cheque in or out of the set. Only its mark and the total are redrawn, so the grid's
// order and current row stay put; a row outside the list is ignored.
void Tfrmcontaspagar_cheque::alternar(int linha) {
    if (linha < 0 || linha >= cheques_.size())
        return;
    const QString codigo = cheques_[linha].codigo;
    if (escolhidos_.contains(codigo))
        escolhidos_.remove(codigo);
    else
        escolhidos_.insert(codigo);
    grade->item(linha, 0)->setText(escolhidos_.contains(codigo) ? QStringLiteral("X") : QString());
    ltotal->setText(textoValor(total()));
}

// Recomputed from the list on each call, so there is no running sum to keep in step. With cheques
// of 100,00 and 250,00 marked and one of 80,00 unmarked it gives 350,00; with none marked, zero.
Moeda Tfrmcontaspagar_cheque::total() const {
    Moeda t;
    for (const Cheque& c : cheques_)
        if (escolhidos_.contains(c.codigo))
            t += c.valor;
    return t;
}

}  // namespace caixa
