// The card receivables screens and the receipt-into-bank dialog.
#include "financeiro/ui/cartao.h"

#include "cadastros/ui/loc_contacorrente.h"
#include "cadastros/ui/xloc_cliente.h"
#include "caixa/cheques.h"
#include "caixa/conta_corrente.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/banco.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/contas_receber.h"
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace financeiro {

using core::Moeda;
using caixa::botaoLookup;
using caixa::botaoTela;
using caixa::campo;
using caixa::celula;
using caixa::textoValor;
using caixa::valorDoCampo;

namespace {

// The filter's date boxes and the grid's date cells share this format, so a date reads the same in
// both.
const QString kFormato = QStringLiteral("dd/MM/yyyy");

// Makes the amount boxes of the entry, alteration and settlement dialogs. The text is read back
// with valorDoCampo, whose result has no value when the text is not an amount.
QLineEdit* campoValor() {
    auto* e = campo(0, 140);
    core::campoNumerico(e);
    return e;
}

// "Houve erro no processamento!" with the error's class and text.
QString textoDoErro(const std::exception& e) {
    // Given null buffers, __cxa_demangle allocates the readable name with malloc, so the
    // unique_ptr must release it with std::free and not with delete. It sets estado to 0 on
    // success.
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado),
                                                std::free);
    // When demangling fails, the raw typeid name is shown instead, so the message still names a
    // class.
    return QStringLiteral("Houve erro no processamento!\rClasse do Erro: ") +
           QString::fromLatin1(estado == 0 && nome ? nome.get() : typeid(e).name()) + QStringLiteral("\rMensagem: ") +
           caixa::textoDaFalha(e);
}

// A Recusa whose erro() is true appears as an error; a Recusa without it, or another core::Erro,
// appears as a warning. The parameter is the base type, which is why the cast is needed to reach
// erro().
void mostrarRecusa(const core::Erro& e) {
    if (const auto* r = dynamic_cast<const Recusa*>(&e); r && r->erro())
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    else
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
}

// Moves from field to field with Enter.
class EnterAvanca : public QObject {
public:
    using QObject::QObject;
    // Works on line edits only: a key press on another kind of widget passes through untouched, as
    // do all other events.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && qobject_cast<QLineEdit*>(o)) {
                // the box's own Enter (editingFinished) first, then on as Tab goes
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                // The Tab makes the box lose focus, and that is what emits editingFinished, so the
                // box's exit handler runs inside this call. The Tab passes through this filter
                // too, but it is neither Return nor Enter, so there is no recursion.
                QCoreApplication::sendEvent(o, &tab);
                // Reporting the Enter as handled keeps it from climbing to QDialog, which would
                // press the default button.
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// ---------------------------------------------------------------- bank account

TfrmContasreceber_banco::TfrmContasreceber_banco(Modo modo, const QDate& data, const QString& documento,
                                                 const QString& historico, QWidget* pai)
    : QDialog(pai) {
    // Both modes build the same widgets; the mode decides the title and, further down, whether
    // document and history can be edited.
    setObjectName(QStringLiteral("frmcontasreceber_banco"));
    setWindowTitle(modo == Modo::Cartao ? QStringLiteral("BAIXA DE CARTOES | Banco")
                                        : QStringLiteral("CONTAS A RECEBER | Banco"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto* c = new QHBoxLayout;
    econta = campo(20, 160);
    econta->setObjectName(QStringLiteral("econta"));
    c->addWidget(econta);
    bconta = botaoLookup();
    c->addWidget(bconta);
    lbanco = new QLabel;
    c->addWidget(lbanco, 1);
    f->addRow(QStringLiteral("Conta:"), c);
    edocumento = campo(15, 160);
    edocumento->setText(documento);
    f->addRow(QStringLiteral("Documento:"), edocumento);
    edata = campo();
    core::campoData(edata);
    core::mostrarData(edata, data);
    f->addRow(QStringLiteral("Data do Lançamento:"), edata);
    ehistorico = campo(50);
    ehistorico->setText(historico);
    f->addRow(QStringLiteral("Histórico:"), ehistorico);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch();
    bgravar = botaoTela(QStringLiteral("Gravar"), b, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), b, "bcancelar");
    raiz->addLayout(b);
    if (modo == Modo::Cartao) {
        // the document and history of a settlement are the card row's own
        edocumento->setReadOnly(true);
        ehistorico->setReadOnly(true);
    }
    // editingFinished comes with Enter as well as with loss of focus, so the account is looked up
    // however the user leaves the box.
    connect(econta, &QLineEdit::editingFinished, this, &TfrmContasreceber_banco::sairConta);
    connect(bconta, &QPushButton::clicked, this, &TfrmContasreceber_banco::escolherNaLista);
    connect(bgravar, &QPushButton::clicked, this, &TfrmContasreceber_banco::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &TfrmContasreceber_banco::cancelar);
    resize(560, sizeHint().height());
    // Typing starts at the date although the account row stands first; gravar still insists on an
    // account before it accepts.
    edata->setFocus();
}

// The child widgets are deleted by the QWidget destructor, after this class's members are gone. A
// focus loss during that deletion would emit editingFinished and run sairConta on a half-destroyed
// dialog, so the box is silenced first.
TfrmContasreceber_banco::~TfrmContasreceber_banco() { econta->blockSignals(true); }

// Lets the user pick the account from a list. The box shows the account number, while codigoConta_
// keeps the internal code that goes into the result. Leaving the list without a choice changes
// nothing here.
void TfrmContasreceber_banco::escolherNaLista() {
    cadastros::Tfrmloc_contacorrente janela(this);
    janela.exec();
    if (const auto l = janela.escolhido()) {
        codigoConta_ = l->value(QStringLiteral("CODIGO")).toString();
        econta->setText(l->value(QStringLiteral("CONTA")).toString());
        lbanco->setText(l->value(QStringLiteral("BANCO")).toString());
        edocumento->setFocus();
    }
}

// Resolves the typed number to an account. An empty box clears the account and moves to the lookup
// button, a number that is found fills the bank name and moves on, and an unknown one opens the
// list.
void TfrmContasreceber_banco::sairConta() {
    // editingFinished can also arrive while the dialog is hidden or closing, when opening a list
    // or a message would be out of place.
    if (!isVisible())
        return;
    const QString conta = econta->text().trimmed();
    if (conta.isEmpty()) {
        codigoConta_.clear();
        lbanco->clear();
        bconta->setFocus();
        return;
    }
    try {
        if (const auto c = caixa::localizarContaPorNumero(core::frmmodulo().Conexao, conta)) {
            codigoConta_ = c->codigo;
            lbanco->setText(c->banco);
            edocumento->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
        return;
    }
    // The previous account must be forgotten before the list opens. Otherwise, cancelling the list
    // would leave the old code behind a box that shows a different number.
    codigoConta_.clear();
    lbanco->clear();
    escolherNaLista();
}

// Checks the account and the date, then leaves the answer in resultado_ for the caller. The
// database is only read here; the bank entry is written by whoever opened the dialog.
void TfrmContasreceber_banco::gravar() {
    // the account must be the one the box shows, also when it was typed and Gravar clicked at once
    if (!econta->text().trimmed().isEmpty() && codigoConta_.isEmpty()) {
        if (const auto c = caixa::localizarContaPorNumero(core::frmmodulo().Conexao, econta->text().trimmed())) {
            codigoConta_ = c->codigo;
            lbanco->setText(c->banco);
        }
    }
    // The second condition catches a number that was typed but matched no account even after the
    // lookup above.
    if (econta->text().trimmed().isEmpty() || codigoConta_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Escolha uma Conta!"));
        econta->setFocus();
        return;
    }
    const core::DataDigitada d = core::lerCampoData(edata);
    if (!d.data.isValid()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edata->setFocus();
        return;
    }
    // resultado_ is filled before accept(), so it is in place when exec() returns to the caller.
    ContaDoRecebimento r;
    r.codcontacorrente = codigoConta_;
    r.data = d.data;
    r.documento = edocumento->text();
    r.historico = ehistorico->text();
    resultado_ = r;
    accept();
}

void TfrmContasreceber_banco::cancelar() {
    // in card mode nothing has been written yet: cancelling abandons the whole
    // settlement, so the row is never settled without its bank entry
    resultado_.reset();
    reject();
}

// Escape takes the same path as the cancel button, so resultado_ is reset; the caller tests that
// result rather than the dialog's return code.
void TfrmContasreceber_banco::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cancelar();
        return;
    }
    QDialog::keyPressEvent(e);
}


// ---------------------------------------------------------------- entry

namespace {

// The fields both card dialogs share, laid out in one form.
struct CamposCartao {
    QLineEdit *ebandeira, *edt_recebimento, *edata, *ecliente, *evalor, *evenda, *ecomissao, *eliquido;
    QLabel *lbandeira, *lcliente;
    QComboBox* ctipo;
    QSpinBox* eparcela;
    // These two stay null when montarCampos is called without buttons. The other pointers have no
    // initial value and may be read only after montarCampos has assigned them.
    QPushButton *bbandeira = nullptr, *bcliente = nullptr;
};

// Creates the widgets, stores them in c and returns the form holding them. They have no parent
// until the caller adds the form to the dialog's own layout, which makes the dialog their owner.
QFormLayout* montarCampos(CamposCartao& c, bool comBotoes) {
    auto* f = new QFormLayout;
    auto* b = new QHBoxLayout;
    c.ebandeira = campo(3, 60);
    b->addWidget(c.ebandeira);
    if (comBotoes) {
        c.bbandeira = botaoLookup();
        b->addWidget(c.bbandeira);
    }
    c.lbandeira = new QLabel;
    b->addWidget(c.lbandeira, 1);
    f->addRow(QStringLiteral("Bandeira:"), b);
    c.edt_recebimento = campo();
    core::campoData(c.edt_recebimento);
    f->addRow(QStringLiteral("Dt.Recebimento:"), c.edt_recebimento);
    c.edata = campo();
    core::campoData(c.edata);
    f->addRow(QStringLiteral("Data:"), c.edata);
    auto* cl = new QHBoxLayout;
    c.ecliente = campo(6, 80);
    cl->addWidget(c.ecliente);
    if (comBotoes) {
        c.bcliente = botaoLookup();
        cl->addWidget(c.bcliente);
    }
    c.lcliente = new QLabel;
    cl->addWidget(c.lcliente, 1);
    f->addRow(QStringLiteral("Cliente:"), cl);
    c.evalor = campoValor();
    f->addRow(QStringLiteral("Valor:"), c.evalor);
    c.evenda = campo(10, 120);
    f->addRow(QStringLiteral("Venda Nº:"), c.evenda);
    c.ecomissao = campoValor();
    f->addRow(QStringLiteral("Comissão:"), c.ecomissao);
    c.eliquido = campoValor();
    // The net amount is derived from the amount and the commission, so it is shown but not typed.
    c.eliquido->setReadOnly(true);
    f->addRow(QStringLiteral("Líquido a Receber:"), c.eliquido);
    c.ctipo = new QComboBox;
    // The order matters: the alteration dialog selects DEBITO by index 1. The visible text itself
    // is what goes into the TIPO of the row.
    c.ctipo->addItems({QStringLiteral("CREDITO"), QStringLiteral("DEBITO")});
    f->addRow(QStringLiteral("Tipo:"), c.ctipo);
    c.eparcela = new QSpinBox;
    c.eparcela->setRange(1, 100);
    f->addRow(QStringLiteral("Nº da Parcela:"), c.eparcela);
    return f;
}

// A failed query gives an empty name, which sairCliente handles like an unknown client, so no
// exception leaves the exit handler.
QString nomeDoCliente(const QString& codigo) {
    try {
        return caixa::nomeCliente(core::frmmodulo().Conexao, codigo);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// Collects one or more card entries that together should make up somatorio. Confirmed entries
// gather in confirmados_, and the opener saves them after the dialog closes. The sale number, when
// given, is proposed in evenda and can be changed.
Tfrmcartao_ficha::Tfrmcartao_ficha(Moeda somatorio, const QString& codvenda, QWidget* pai)
    : QDialog(pai), somatorio_(somatorio) {
    setObjectName(QStringLiteral("frmcartao_ficha"));
    setWindowTitle(QStringLiteral("Cartão"));
    auto* raiz = new QVBoxLayout(this);
    CamposCartao c;
    raiz->addLayout(montarCampos(c, true));
    // montarCampos fills a temporary struct; the pointers are copied to the members so that the
    // handlers and the opener can reach the widgets after the constructor returns.
    ebandeira = c.ebandeira, edt_recebimento = c.edt_recebimento, edata = c.edata, ecliente = c.ecliente;
    evalor = c.evalor, evenda = c.evenda, ecomissao = c.ecomissao, eliquido = c.eliquido;
    lbandeira = c.lbandeira, lcliente = c.lcliente, ctipo = c.ctipo, eparcela = c.eparcela;
    bbandeira = c.bbandeira, bcliente = c.bcliente;
    evenda->setText(codvenda);
    auto* rod = new QHBoxLayout;
    rod->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:")));
    lsomatorio = new QLabel(textoValor(somatorio));
    rod->addWidget(lsomatorio);
    rod->addSpacing(20);
    rod->addWidget(new QLabel(QStringLiteral("DIFERENÇA:")));
    ldiferenca = new QLabel(textoValor(Moeda()));
    rod->addWidget(ldiferenca);
    rod->addStretch();
    bconfirmar = botaoTela(QStringLiteral("Confirmar"), rod, "bconfirmar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), rod, "bcancelar");
    raiz->addLayout(rod);
    auto* enter = new EnterAvanca(this);
    // eliquido is left out because it is read-only, so Enter has nothing to finish there.
    for (QLineEdit* e : {ebandeira, edt_recebimento, edata, ecliente, evalor, evenda, ecomissao})
        e->installEventFilter(enter);

    connect(ebandeira, &QLineEdit::editingFinished, this, &Tfrmcartao_ficha::sairBandeira);
    connect(ecliente, &QLineEdit::editingFinished, this, &Tfrmcartao_ficha::sairCliente);
    connect(evalor, &QLineEdit::editingFinished, this, &Tfrmcartao_ficha::sairValor);
    connect(ecomissao, &QLineEdit::editingFinished, this, &Tfrmcartao_ficha::sairComissao);
    // setText does not emit editingFinished, so sairBandeira is called by hand to bring in the
    // brand's receipt days and commission percentage.
    connect(bbandeira, &QPushButton::clicked, this, [this] {
        if (const auto b = caixa::Tfrmxloc_cartao(this)) {
            ebandeira->setText(b->numero);
            lbandeira->setText(b->banco);
            sairBandeira();
        }
    });
    connect(bcliente, &QPushButton::clicked, this, [this] {
        cadastros::Tfrmxloc_cliente janela(this);
        janela.exec();
        core::Tfrmmodulo& m = core::frmmodulo();
        // The picker answers through the shared module: vretorno1 carries the client code and
        // vretorno2 the name. An empty vretorno1 means that nobody was picked.
        if (!m.vretorno1.isEmpty()) {
            ecliente->setText(m.vretorno1);
            lcliente->setText(m.vretorno2);
            evalor->setFocus();
        }
    });
    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmcartao_ficha::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    core::mostrarData(edata, QDate::currentDate());
    resize(520, sizeHint().height());
    edata->setFocus();
}

// Silences the four boxes whose editingFinished is connected to a handler, because their deletion
// comes after this class's members are destroyed. A box that gains such a handler must be added to
// this list.
Tfrmcartao_ficha::~Tfrmcartao_ficha() {
    for (QLineEdit* e : {ebandeira, ecliente, evalor, ecomissao})
        e->blockSignals(true);
}

// Looks up the brand and derives from it the expected receipt date and the commission percentage
// that sairValor will use.
void Tfrmcartao_ficha::sairBandeira() {
    if (!isVisible())
        return;
    const QString numero = ebandeira->text().trimmed();
    if (numero.isEmpty()) {
        // With nothing typed the lookup button is pressed instead; its handler calls this method
        // again once a brand is chosen.
        bbandeira->click();
        return;
    }
    std::optional<Bandeira> b;
    try {
        b = lerBandeira(core::frmmodulo().Conexao, numero);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
        return;
    }
    // Clearing the label as well as the code matters: confirmar takes an empty label as a brand
    // that was not found.
    if (!b) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
        ebandeira->clear();
        lbandeira->clear();
        ebandeira->setFocus();
        return;
    }
    lbandeira->setText(b->nome);
    // the type chosen before the brand decides the days and the percentage
    const bool debito = ctipo->currentText() == QLatin1String("DEBITO");
    // The receipt date is today plus the brand's days for the chosen type: with recCredito at 30
    // and recDebito at 1, CREDITO proposes the date thirty days ahead and DEBITO tomorrow. The
    // date counts from today, not from the sale date in edata.
    core::mostrarData(edt_recebimento, QDate::currentDate().addDays(debito ? b->recDebito : b->recCredito));
    // The percentage is only stored here; the commission and the net amount follow when sairValor
    // next runs.
    percentual_ = debito ? b->comissaoDebito : b->comissaoCredito;
}

void Tfrmcartao_ficha::sairCliente() {
    if (!isVisible())
        return;
    // The code is put into its six-digit form before the search and shown that way. A result of
    // all zeros counts as no client typed and opens the picker.
    const QString codigo = core::zerarcodigo(ecliente->text().trimmed(), 6);
    ecliente->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        bcliente->click();
        return;
    }
    const QString nome = nomeDoCliente(codigo);
    // Both the code and the name are emptied, so confirmar refuses the entry until a client has
    // been found.
    if (nome.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
        ecliente->clear();
        lcliente->clear();
        return;
    }
    lcliente->setText(nome);
}

// Recomputes commission and net amount from the amount and the stored percentage. Leaving the
// amount box therefore replaces a commission typed by hand. Unreadable text counts as zero here,
// and confirmar is the one that rejects it.
void Tfrmcartao_ficha::sairValor() {
    const Moeda valor = valorDoCampo(evalor).value_or(Moeda());
    const Comissao k = calcularComissao(valor, percentual_);
    ecomissao->setText(k.comissao.texto(2, u','));
    eliquido->setText(k.liquido.texto(2, u','));
}

// Keeps the typed commission and adjusts the net amount alone: 100,00 with a commission of 2,50
// shows 97,50.
void Tfrmcartao_ficha::sairComissao() {
    const Moeda valor = valorDoCampo(evalor).value_or(Moeda());
    const Moeda comissao = valorDoCampo(ecomissao).value_or(Moeda());
    eliquido->setText((valor - comissao).texto(2, u','));
}

// Validates the form, appends one entry to confirmados_ and works out what is left of the total.
// The dialog closes when nothing is left; otherwise it stays open for the next card.
void Tfrmcartao_ficha::confirmar() {
    // The label is filled by a lookup and not by typing, so an empty one means that the code was
    // not matched to a brand. The client check below follows the same rule.
    if (ebandeira->text().trimmed().isEmpty() || lbandeira->text().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar a cartao!"));
        ebandeira->setFocus();
        return;
    }
    if (ecliente->text().trimmed().isEmpty() || lcliente->text().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar o Cliente!"));
        ecliente->setFocus();
        return;
    }
    const core::DataDigitada data = core::lerCampoData(edata), recebimento = core::lerCampoData(edt_recebimento);
    // Both dates must be valid; when neither is, the focus goes to the sale date first.
    if (!data.data.isValid() || !recebimento.data.isValid()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        (data.data.isValid() ? edt_recebimento : edata)->setFocus();
        return;
    }
    const auto valor = valorDoCampo(evalor), comissao = valorDoCampo(ecomissao);
    if (!valor || !comissao) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        (valor ? ecomissao : evalor)->setFocus();
        return;
    }
    Cartao c;
    c.BANCO = ebandeira->text().trimmed();
    c.BANDEIRA = lbandeira->text();
    c.DATA_RECEBIMENTO = recebimento.data;
    c.DATA_VENDA = data.data;
    c.COD_CLIENTE = ecliente->text().trimmed();
    c.NOME = lcliente->text();
    // On a new entry the total and the current amount start equal. The alteration dialog later
    // changes VALOR and leaves VALOR_TOTAL as it was.
    c.VALOR = c.VALOR_TOTAL = valor->arredondar(2);
    c.COMISSAO = comissao->arredondar(2);
    // The net amount is computed again from the two rounded figures instead of being read from the
    // eliquido box, so the stored row adds up: 200,00 less 5,00 gives 195,00.
    c.LIQUIDO = (c.VALOR - c.COMISSAO).arredondar(2);
    c.COD_VENDA = evenda->text().trimmed();
    c.TIPO = ctipo->currentText();
    c.PARCELA = eparcela->value();
    c.SITUACAO = kCartaoAberto;
    caixa::registrarUsuario(QStringLiteral("Incluiu Mov.Cartao Credito Nr: ") + c.COD_VENDA +
                                QStringLiteral(" Cliente: ") + c.NOME,
                            1);
    // The entry stays in the list even if the user cancels the dialog afterwards, so the opener
    // must look at confirmados() and not at the return code of exec().
    confirmados_ << c;
    core::Tfrmmodulo& m = core::frmmodulo();
    // The brand's number and name of the latest entry are also left in the shared module.
    m.vretorno1 = c.BANCO;
    m.vretorno2 = c.BANDEIRA;
    // somatorio_ holds what is still to be covered. With 300,00, a card of 100,00 leaves 200,00,
    // and a second card of 200,00 leaves zero and closes the dialog. Opened with zero, a card of
    // 100,00 leaves -100,00, so the form stays open for more entries until the user cancels.
    const Moeda diferenca = somatorio_ - c.VALOR;
    somatorio_ = diferenca;
    ldiferenca->setText(textoValor(diferenca));
    lsomatorio->setText(textoValor(somatorio_));
    if (diferenca.centavos() == 0) {
        accept();
        return;
    }
    // The brand, client and amounts remain as typed for the next entry; the sale date returns to
    // today and the instalment is set to 2.
    core::mostrarData(edata, QDate::currentDate());
    eparcela->setValue(2);
    edata->setFocus();
}

// ---------------------------------------------------------------- alteration

Tfrmcartao_alterar::Tfrmcartao_alterar(const Cartao& c, QWidget* pai) : QDialog(pai), c_(c) {
    // Works on c_, a copy of the row. confirmar changes that copy, and the opener saves it after
    // the dialog is accepted, so a cancel leaves the row as it was.
    setObjectName(QStringLiteral("frmcartao_alterar"));
    setWindowTitle(QStringLiteral("CARTÃO | Alterar"));
    auto* raiz = new QVBoxLayout(this);
    CamposCartao k;
    // No lookup buttons are built, because brand and client cannot be changed here.
    raiz->addLayout(montarCampos(k, false));
    ebandeira = k.ebandeira, edt_recebimento = k.edt_recebimento, edata = k.edata, ecliente = k.ecliente;
    evalor = k.evalor, evenda = k.evenda, ecomissao = k.ecomissao, eliquido = k.eliquido;
    lbandeira = k.lbandeira, lcliente = k.lcliente, ctipo = k.ctipo, eparcela = k.eparcela;
    for (QLineEdit* e : {ebandeira, edata, ecliente, evenda})
        e->setReadOnly(true);
    ebandeira->setText(c.BANCO);
    lbandeira->setText(c.BANDEIRA);
    core::mostrarData(edt_recebimento, c.DATA_RECEBIMENTO);
    core::mostrarData(edata, c.DATA_VENDA);
    ecliente->setText(c.COD_CLIENTE);
    lcliente->setText(c.NOME);
    evalor->setText(c.VALOR.texto(2, u','));
    evenda->setText(c.COD_VENDA);
    ecomissao->setText(c.COMISSAO.texto(2, u','));
    eliquido->setText(c.LIQUIDO.texto(2, u','));
    // A stored type other than DEBITO shows as CREDITO, and confirmar writes back the text shown.
    ctipo->setCurrentIndex(c.TIPO == QLatin1String("DEBITO") ? 1 : 0);
    // The stored instalment is brought into the range of the spin box: 0 becomes 1 and 120 becomes
    // 100.
    eparcela->setValue(qBound(1, c.PARCELA, 100));
    auto* rod = new QHBoxLayout;
    rod->addStretch();
    bconfirmar = botaoTela(QStringLiteral("Confirmar"), rod, "bconfirmar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), rod, "bcancelar");
    raiz->addLayout(rod);
    auto* enter = new EnterAvanca(this);
    // These three are the line edits that can still be typed in.
    for (QLineEdit* e : {edt_recebimento, evalor, ecomissao})
        e->installEventFilter(enter);
    connect(evalor, &QLineEdit::editingFinished, this, &Tfrmcartao_alterar::recalcular);
    connect(ecomissao, &QLineEdit::editingFinished, this, &Tfrmcartao_alterar::recalcular);
    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmcartao_alterar::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
    edt_recebimento->setFocus();
}

// Shows the amount less the commission, with unreadable text counted as zero: 150,00 and 4,50 give
// 145,50. The brand's percentage plays no part here, so changing the amount leaves the commission
// as it stands.
void Tfrmcartao_alterar::recalcular() {
    eliquido->setText((valorDoCampo(evalor).value_or(Moeda()) - valorDoCampo(ecomissao).value_or(Moeda())).texto(2, u','));
}

void Tfrmcartao_alterar::confirmar() {
    // The brand and client boxes are read-only, so an empty one comes from the stored row itself.
    if (ebandeira->text().trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar a cartao!"));
        return;
    }
    if (ecliente->text().trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar o Cliente!"));
        return;
    }
    const core::DataDigitada recebimento = core::lerCampoData(edt_recebimento);
    const auto valor = valorDoCampo(evalor), comissao = valorDoCampo(ecomissao);
    if (!recebimento.data.isValid()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edt_recebimento->setFocus();
        return;
    }
    if (!valor || !comissao) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        (valor ? ecomissao : evalor)->setFocus();
        return;
    }
    // Nothing in c_ changes until all the checks have passed. Six fields are replaced; the sale
    // date, the client, the brand, the sale number and VALOR_TOTAL keep their stored values.
    c_.DATA_RECEBIMENTO = recebimento.data;
    c_.VALOR = valor->arredondar(2);
    c_.COMISSAO = comissao->arredondar(2);
    // Both operands are already rounded to cents, so the difference needs no further rounding.
    c_.LIQUIDO = c_.VALOR - c_.COMISSAO;
    c_.TIPO = ctipo->currentText();
    c_.PARCELA = eparcela->value();
    caixa::registrarUsuario(QStringLiteral("Alterou Mov.Cartao Credito Nr: ") + c_.COD_VENDA +
                                QStringLiteral(" Cliente: ") + c_.NOME,
                            2);
    accept();
}

// ---------------------------------------------------------------- settlement

TfrmCartao_PGTO::TfrmCartao_PGTO(const Cartao& c, QWidget* pai) : QDialog(pai), c_(c) {
    // Asks for the settlement date and the amount received, then for the bank account, and settles
    // the card row. Unlike the entry and alteration dialogs, this one writes to the database
    // itself, in confirmar.
    setObjectName(QStringLiteral("frmcartao_pgto"));
    setWindowTitle(QStringLiteral("CARTÃO | Baixa"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edata = campo();
    core::campoData(edata);
    core::mostrarData(edata, QDate::currentDate());
    f->addRow(QStringLiteral("Data:"), edata);
    evalor = campoValor();
    // Proposes the net amount, since the commission does not reach the account; the user may type
    // a different figure.
    evalor->setText(c.LIQUIDO.texto(2, u','));
    f->addRow(QStringLiteral("Valor Recebido:"), evalor);
    raiz->addLayout(f);
    auto* rod = new QHBoxLayout;
    rod->addStretch();
    bconfirmar = botaoTela(QStringLiteral("Confirmar"), rod, "bconfirmar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), rod, "bcancelar");
    raiz->addLayout(rod);
    // Opens the bank dialog in card mode and returns its result, which is empty when the user
    // gives up. The dialog is local to the call, so the result is returned by value.
    escolherConta = [this](const QDate& data, const QString& documento, const QString& historico) {
        TfrmContasreceber_banco janela(TfrmContasreceber_banco::Modo::Cartao, data, documento, historico, this);
        janela.exec();
        return janela.resultado();
    };
    connect(bconfirmar, &QPushButton::clicked, this, &TfrmCartao_PGTO::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, sizeHint().height());
}

// The account is asked for only after the date and the amount have passed, and nothing is written
// before the account is known.
void TfrmCartao_PGTO::confirmar() {
    const core::DataDigitada d = core::lerCampoData(edata);
    if (!d.data.isValid()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar a data!"));
        edata->setFocus();
        return;
    }
    const auto valor = valorDoCampo(evalor);
    // Zero and negative amounts are refused along with unreadable ones.
    if (!valor || *valor <= Moeda()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        evalor->setFocus();
        return;
    }
    // The bank dialog opens with today's date, the sale number as document and a history built
    // from the card row. Its date belongs to the bank entry; the settlement date typed here
    // travels separately as d.data.
    const auto conta = escolherConta(QDate::currentDate(), c_.COD_VENDA, historicoBaixaCartao(c_));
    // Giving up on the account returns to this dialog with its fields intact, and the row stays
    // open.
    if (!conta)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The date, the rounded amount and the account go in one call, so the settlement and its
        // bank entry are handled together.
        baixarCartao(m.Conexao, m.econexao2, c_.CODIGO, d.data, valor->arredondar(2), *conta);
    } catch (const Recusa& e) {
        mostrarRecusa(e);
        // After a refusal or a failure the dialog closes as rejected; the card screen reloads its
        // list in either case.
        reject();
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDoErro(e));
        reject();
        return;
    }
    accept();
}

// ---------------------------------------------------------------- report

Tfrmlista_cartao::Tfrmlista_cartao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_cartao"));
    setWindowTitle(QStringLiteral("CARTÃO | Relatórios"));
    // The way a report is shown is kept in a member, so visualizar does not depend on the viewer
    // directly.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Adds a labelled drop-down to the form. It captures by reference and is used only inside this
    // constructor.
    auto combo = [&](const QString& rotulo, QStringList itens) {
        auto* c = new QComboBox;
        c->addItems(itens);
        c->setMinimumWidth(280);
        f->addRow(rotulo, c);
        return c;
    };
    crelatorio = combo(QStringLiteral("Relatório:"), {QStringLiteral("RELAÇÃO")});
    ccliente = combo(QStringLiteral("Cliente:"), {QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")});
    cbandeira = combo(QStringLiteral("Bandeira:"), {QStringLiteral("TODAS"), QStringLiteral("SELECIONAR")});
    csituacao = combo(QStringLiteral("Situação:"),
                      {QStringLiteral("TODOS"), QStringLiteral("ABERTO"), QStringLiteral("BAIXADO")});
    cperiodo = combo(QStringLiteral("Período:"), {QStringLiteral("RECEBIMENTO"), QStringLiteral("VENDA")});
    caixa::camposPeriodo(f, QDate::currentDate(), einicio, efim);
    raiz->addLayout(f);
    caixa::rodapeVisualizar(raiz, bvisualizar, bfechar);
    core::filtroSelecionar(ccliente, [this] { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_cliente>(this); });
    // The brand comes back as one text, the number, a space and the name, so number 12 and name
    // CARTAO give "12 CARTAO". Cancelling the list returns no value.
    core::filtroSelecionar(cbandeira, [this]() -> std::optional<QString> {
        if (const auto b = caixa::Tfrmxloc_cartao(this))
            return b->numero + QLatin1Char(' ') + b->banco;
        return std::nullopt;
    });
    connect(bvisualizar, &QPushButton::clicked, this, &Tfrmlista_cartao::visualizar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

void Tfrmlista_cartao::visualizar() {
    RelatorioCartao r;
    r.cliente = ccliente->currentText();
    r.bandeira = cbandeira->currentText();
    r.situacao = csituacao->currentText();
    // Index 1 is VENDA; the other choice filters by receipt date.
    r.porVenda = cperiodo->currentIndex() == 1;
    r.de = einicio->date();
    r.ate = efim->date();
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        // Building and showing the report both stand inside the try, so a failure in either ends
        // in a message and the dialog stays open.
        mostrar(gerarRelatorioCartoes(m.Conexao, m.ConexaoLocal, r));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
}

// ---------------------------------------------------------------- card screen

TfrmCartao::TfrmCartao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcartao"));
    setWindowTitle(QStringLiteral("CARTÃO | Movimento"));
    auto* raiz = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Bandeira:")));
    ed_cod_cartao = campo(3, 60);
    ed_cod_cartao->setObjectName(QStringLiteral("ed_cod_cartao"));
    filtro->addWidget(ed_cod_cartao);
    bbandeira = botaoLookup();
    filtro->addWidget(bbandeira);
    lbandeira = new QLabel;
    lbandeira->setMinimumWidth(160);
    filtro->addWidget(lbandeira);
    filtro->addWidget(new QLabel(QStringLiteral("Período:")));
    combo_periodo = new QComboBox;
    combo_periodo->addItems({QStringLiteral("Recebto."), QStringLiteral("Venda"), QStringLiteral("Baixa")});
    filtro->addWidget(combo_periodo);
    // The initial range is wide enough to leave the dates practically unfiltered until the user
    // narrows them.
    edata1 = new QDateEdit(QDate(1900, 1, 1));
    edata2 = new QDateEdit(QDate(2100, 12, 31));
    for (QDateEdit* d : {edata1, edata2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(kFormato);
        filtro->addWidget(d);
    }
    filtro->addWidget(new QLabel(QStringLiteral("Situação:")));
    combo_situacao = new QComboBox;
    combo_situacao->addItems({QStringLiteral("Todas"), QStringLiteral("Aberto"), QStringLiteral("Baixada")});
    // The screen opens on the open receivables; filtrar reads this index when the constructor
    // calls it.
    combo_situacao->setCurrentIndex(1);
    filtro->addWidget(combo_situacao);
    bfiltrar = botaoTela(QStringLiteral("Filtrar"), filtro, "bfiltrar");
    filtro->addStretch();
    raiz->addLayout(filtro);

    grade = new QTableWidget(0, 11);
    // The columns follow the order in which filtrar fills the cells; moving one means changing
    // both places, and the stretched column 2 with them.
    grade->setHorizontalHeaderLabels({QStringLiteral("Data Venda"), QStringLiteral("Venda Nº"),
                                      QStringLiteral("Cliente"), QStringLiteral("Bandeira"), QStringLiteral("Tipo"),
                                      QStringLiteral("Parcela"), QStringLiteral("Valor Total"), QStringLiteral("Valor"),
                                      QStringLiteral("Líquido"), QStringLiteral("Dt.Recebimento"),
                                      QStringLiteral("Situação")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    raiz->addWidget(grade, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:")));
    lquantidade = new QLabel(QStringLiteral("0"));
    rodape->addWidget(lquantidade);
    rodape->addSpacing(30);
    rodape->addWidget(new QLabel(QStringLiteral("Total líquido a receber:")));
    ltotal = new QLabel;
    ltotal->setStyleSheet(QStringLiteral("font-weight: bold"));
    rodape->addWidget(ltotal);
    rodape->addStretch();
    raiz->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("F2 | Incluir"), botoes, "bincluir");
    balterar = botaoTela(QStringLiteral("F3 | Alterar"), botoes, "balterar");
    bexcluir = botaoTela(QStringLiteral("F4 | Excluir"), botoes, "bexcluir");
    bliquidar = botaoTela(QStringLiteral("F5 | Baixar"), botoes, "bliquidar");
    bitbtn5 = botaoTela(QStringLiteral("F7 | Relatórios"), botoes, "bitbtn5");
    botoes->addStretch();
    bfechar = botaoTela(QStringLiteral("ESC | Sair"), botoes, "bfechar");
    raiz->addLayout(botoes);

    // Connected to returnPressed and not to editingFinished, so merely passing through an empty
    // box does not open the brand list.
    connect(ed_cod_cartao, &QLineEdit::returnPressed, this, &TfrmCartao::sairBandeira);
    connect(bbandeira, &QPushButton::clicked, this, [this] {
        if (const auto b = caixa::Tfrmxloc_cartao(this)) {
            ed_cod_cartao->setText(b->numero);
            lbandeira->setText(b->banco);
        } else {
            // Cancelling the brand list empties the filter, so the next filtrar sends no brand.
            ed_cod_cartao->clear();
            lbandeira->clear();
        }
    });
    connect(bfiltrar, &QPushButton::clicked, this, &TfrmCartao::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &TfrmCartao::incluir);
    connect(balterar, &QPushButton::clicked, this, &TfrmCartao::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmCartao::excluir);
    connect(bliquidar, &QPushButton::clicked, this, &TfrmCartao::baixar);
    connect(bitbtn5, &QPushButton::clicked, this, &TfrmCartao::relatorios);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1100, 600);
    // The first load comes last because filtrar reads the filter widgets and writes to the grid
    // and both footer labels, which must all exist by then.
    filtrar();
}

TfrmCartao::~TfrmCartao() = default;

// Checks the typed brand and shows its name. The list itself is not reloaded until filtrar runs.
void TfrmCartao::sairBandeira() {
    const QString numero = ed_cod_cartao->text().trimmed();
    if (numero.isEmpty()) {
        bbandeira->click();
        return;
    }
    const auto b = lerBandeira(core::frmmodulo().Conexao, numero);
    if (!b) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
        lbandeira->clear();
        return;
    }
    lbandeira->setText(b->nome);
    combo_periodo->setFocus();
}

// Reads the filters, replaces lista_ and rebuilds the grid from it. The other actions on this
// screen end here after touching the database, so the grid shows what is stored.
void TfrmCartao::filtrar() {
    FiltroCartao f;
    f.bandeira = ed_cod_cartao->text().trimmed();
    // The positions match the items added in the constructor, with index 0 falling through to the
    // last case. The situation below is mapped the same way.
    f.periodo = combo_periodo->currentIndex() == 1   ? PeriodoCartao::Venda
                : combo_periodo->currentIndex() == 2 ? PeriodoCartao::Baixa
                                                     : PeriodoCartao::Recebimento;
    f.situacao = combo_situacao->currentIndex() == 1   ? SituacaoCartao::Aberto
                 : combo_situacao->currentIndex() == 2 ? SituacaoCartao::Baixada
                                                       : SituacaoCartao::Todas;
    f.de = edata1->date();
    f.ate = edata2->date();
    // The code is copied before the reload, because replacing lista_ invalidates the pointer that
    // atual() returns.
    const QString atualAntes = atual() ? atual()->CODIGO : QString();
    try {
        // When the query throws, the assignment does not happen: lista_ and the grid keep their
        // previous rows and still match each other.
        lista_ = listarCartoes(core::frmmodulo().Conexao, f);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
        return;
    }
    grade->setRowCount(int(lista_.linhas.size()));
    // Chooses the row to select afterwards: the one selected before if it is still listed,
    // otherwise the first, and none (-1) when the list is empty. If the third row is settled under
    // the Aberto filter it drops out, and the selection goes to row 0.
    int voltar = lista_.linhas.isEmpty() ? -1 : 0;
    for (int r = 0; r < lista_.linhas.size(); ++r) {
        const Cartao& c = lista_.linhas[r];
        grade->setItem(r, 0, celula(c.DATA_VENDA.toString(kFormato)));
        grade->setItem(r, 1, celula(c.COD_VENDA));
        grade->setItem(r, 2, celula(c.NOME));
        grade->setItem(r, 3, celula(c.BANDEIRA));
        grade->setItem(r, 4, celula(c.TIPO));
        grade->setItem(r, 5, celula(QString::number(c.PARCELA), true));
        grade->setItem(r, 6, celula(textoValor(c.VALOR_TOTAL), true));
        grade->setItem(r, 7, celula(textoValor(c.VALOR), true));
        grade->setItem(r, 8, celula(textoValor(c.LIQUIDO), true));
        grade->setItem(r, 9, celula(c.DATA_RECEBIMENTO.toString(kFormato)));
        grade->setItem(r, 10, celula(c.SITUACAO));
        if (c.CODIGO == atualAntes)
            voltar = r;
    }
    grade->resizeColumnsToContents();
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (voltar >= 0)
        grade->selectRow(voltar);
    lquantidade->setText(QString::number(lista_.linhas.size()));
    ltotal->setText(textoValor(lista_.totalLiquido));
}

// Grid row r is element r of lista_.linhas, so the grid must not be sorted or reordered on its
// own. Returns null when no row is current, and the pointer holds only until filtrar replaces the
// list.
const Cartao* TfrmCartao::atual() const {
    const int r = grade->currentRow();
    return r >= 0 && r < lista_.linhas.size() ? &lista_.linhas[r] : nullptr;
}

void TfrmCartao::incluir() {
    // Cleared so that a value left by an earlier screen is not taken for a client picked in the
    // new dialog.
    core::frmmodulo().vretorno1.clear();
    // Opened with a zero total and no sale number, since these entries are typed by hand and not
    // tied to a sale being closed.
    Tfrmcartao_ficha ficha(Moeda(), QString(), this);
    ficha.exec();
    // every entry the user confirmed, also those before a cancel
    if (ficha.confirmados().isEmpty())
        return;
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        incluirCartoes(m.Conexao, m.econexao2, ficha.confirmados());
    } catch (const Recusa& e) {
        mostrarRecusa(e);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
    // Reloads after a failure too, so the grid reflects what the database holds whatever happened
    // above.
    filtrar();
}

void TfrmCartao::alterar() {
    const Cartao* c = atual();
    if (!c)
        return;
    // A settled row has a bank entry behind it, so it must be reversed through baixar before its
    // figures can change.
    if (c->SITUACAO != kCartaoAberto) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
        return;
    }
    // The dialog copies the row, so the edit does not touch lista_; the grid changes when filtrar
    // reads the saved row back.
    Tfrmcartao_alterar janela(*c, this);
    if (janela.exec() != QDialog::Accepted)
        return;
    try {
        alterarCartao(core::frmmodulo().Conexao, janela.cartao());
    } catch (const Recusa& e) {
        mostrarRecusa(e);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
    filtrar();
}

void TfrmCartao::excluir() {
    const Cartao* c = atual();
    if (!c)
        return;
    // The supervisor's release is obtained before anything is deleted; without it the row stays.
    if (!caixa::liberarSupervisor(QStringLiteral("Excluir Lançamento"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // A copy of the row keeps its code, sale number and client name at hand for the deletion and
    // the log text, without relying on a pointer into lista_.
    const Cartao copia = *c;
    try {
        excluirCartao(core::frmmodulo().Conexao, copia.CODIGO);
        // Logged after the deletion, so a deletion that throws leaves no record of having been
        // done.
        caixa::registrarUsuario(QStringLiteral("Excluiu Mov.Cartao Credito Nr: ") + copia.COD_VENDA +
                                    QStringLiteral(" Cliente: ") + copia.NOME,
                                3);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
    filtrar();
}

// One key serves both directions: an open row is settled through its dialog, and a row in another
// situation is offered for reversal after a question.
void TfrmCartao::baixar() {
    const Cartao* c = atual();
    if (!c)
        return;
    if (c->SITUACAO == kCartaoAberto) {
        TfrmCartao_PGTO(*c, this).exec();
        // The dialog's return code is not needed: it reports its own errors, and the reload shows
        // whether the row was settled.
        filtrar();
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Este lançamento já foi baixado! Deseja extornar a baixa?"), false))
        return;
    try {
        // c is still valid here because lista_ has not been reloaded since atual() was called.
        estornarBaixaCartao(core::frmmodulo().Conexao, core::frmmodulo().econexao2, c->CODIGO);
    } catch (const Recusa& e) {
        mostrarRecusa(e);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
    filtrar();
}

void TfrmCartao::relatorios() { Tfrmlista_cartao(this).exec(); }

// The function keys repeat the buttons with the same captions and return without passing the key
// on. Escape has no case of its own: it reaches QDialog, which rejects the dialog as bfechar does.
void TfrmCartao::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: incluir(); return;
    case Qt::Key_F3: alterar(); return;
    case Qt::Key_F4: excluir(); return;
    case Qt::Key_F5: baixar(); return;
    case Qt::Key_F7: relatorios(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace financeiro
