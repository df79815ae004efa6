/*
 * Closes a pre-sale. The amounts are held in v_ and the fields only show them: leaving a field
 * goes through sair, which reads the text back, recalculates and shows everything again.
 * Confirming runs the credit and payment checks, then the side windows for change, cheques,
 * finance company and instalment plan, and gathers the result into one FechamentoPrevenda for
 * postarPrevenda. Printing comes after that call and handles its own errors, so a printer failure
 * does not stop the window from ending as accepted. The store's closing is the same code with
 * e_.loja set, which must be known before the constructor runs.
 */
#include "prevenda/ui/prevenda_fechamento.h"

#include "caixa/ui/cheque_avulso.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/lojas.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "financeiro/convenio.h"
#include "financeiro/ui/venda_troco.h"
#include "prevenda/ui/duplicata_impressao.h"
#include "prevenda/ui/prevenda_contasreceber.h"
#include "prevenda/ui/prevenda_impressao_loja.h"
#include "vendas/duplicata_venda.h"
#include "vendas/inicio.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/campos_fechamento.h"
#include "vendas/ui/venda_financeira.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace prevenda {

using core::Moeda;
using vendas::apoio::liberar;
using vendas::apoio::mostrarErro;
using vendas::apoio::percentual;

namespace {

// Handed to montarTotais, montarMeios and montarRodape as their maker of amount fields, so that
// the fields made through it are at least 130 pixels wide.
QLineEdit* numero(bool leitura = false) {
    QLineEdit* e = vendas::apoio::numero(leitura);
    e->setMinimumWidth(130);
    return e;
}

}  // namespace

Tfrmprevenda_fechamento::Tfrmprevenda_fechamento(const EntradaFechamento& entrada, QWidget* pai)
    : QDialog(pai), e_(entrada), mascara_(vendas::apoio::mascaraValor()) {
    setObjectName(e_.loja ? QStringLiteral("frmprevenda_fechamento_loja") : QStringLiteral("frmprevenda_fechamento"));
    setWindowTitle(e_.loja ? QStringLiteral("PRÉ-VENDA LOJA| Fechamento") : QStringLiteral("PRÉ-VENDA | Fechamento"));
    // the colour 11075583 of the focused field
    setStyleSheet(QStringLiteral("QLineEdit:focus { background: rgb(255, 255, 168); }"));
    const Prevenda& p = e_.prevenda;
    // v_ is filled before the widgets exist; mostrar, at the end of the constructor, puts these
    // amounts on the screen.
    v_.rsubtotal = p.SUBTOTAL;
    v_.rdesconto2 = p.DESCONTO;
    v_.racrescimo2 = p.ACRESCIMO;
    v_.rtotal = p.TOTAL;
    v_.rdinheiro = p.MEIO_DINHEIRO;
    v_.rchequeav = p.MEIO_CHEQUEAV;
    v_.rchequeap = p.MEIO_CHEQUEAP;
    v_.rcartaocred = p.MEIO_CARTAOCRED;
    v_.rcartaodeb = p.MEIO_CARTAODEB;
    v_.rcrediario = p.MEIO_CREDIARIO;
    // the store has no convênio: a point-of-sale amount there is the cashier's to move
    v_.rconvenio = e_.loja ? Moeda() : p.MEIO_CONVENIO;

    // The three builders must run before the loop over the fields below, which uses the field
    // pointers they set. That loop includes rconvenio and rfinanceira in store mode too, so both
    // must exist even where the store does not use them.
    QGridLayout* gc = vendas::apoio::montarTotais(*this, numero);
    lcodigo = new QLabel(this);
    gc->addWidget(lcodigo, 0, 3, Qt::AlignRight);

    QGridLayout* gm = vendas::apoio::montarMeios(*this, numero, e_.loja);

    QHBoxLayout* rodape = vendas::apoio::montarRodape(*this, numero);

    bgravar = new QPushButton(QStringLiteral("Confirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    vendas::apoio::montarTela(*this, gc, gm, rodape, {bgravar, bcancelar});
    connect(bgravar, &QPushButton::clicked, this, &Tfrmprevenda_fechamento::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // editingFinished covers leaving by Tab or mouse; the event filter covers Enter. Both end in
    // sair, which sorts out the double call.
    for (QLineEdit* e : {rdesconto1, rdesconto2, racrescimo1, racrescimo2, rdinheiro, rchequeav, rchequeap,
                         rcartaocred, rcartaodeb, rcrediario, rconvenio, rfinanceira}) {
        connect(e, &QLineEdit::editingFinished, this, [this, e] { sair(e); });
        e->installEventFilter(this);
    }

    // the sale code is drawn when the closing shows, and stays spent if it is
    // cancelled; the store's closing draws it at each confirm instead
    if (!e_.loja) {
        // Without a code the window still opens, but with "Confirmar" disabled, and bgravarClick
        // checks that state, so nothing can be posted with an empty codigo_.
        try {
            codigo_ = vendas::sortearCodigoVenda(core::frmmodulo().econexao2);
        } catch (const std::exception& ex) {
            mostrarErro(ex);
            bgravar->setEnabled(false);
        }
        lcodigo->setText(QStringLiteral("Venda Nº ") + codigo_);
    }
    // mostrar also records the starting texts in tratado_, so walking through untouched fields
    // recalculates nothing.
    mostrar();
    somar();
    rdesconto1->setFocus();
    resize(620, 560);
}

// Enter acts as "leave the field and go on". The field is handled before the focus moves, so the
// next field already shows recalculated amounts. Returning true keeps the key from the dialog,
// where it could press a default button.
bool Tfrmprevenda_fechamento::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (auto* campo = qobject_cast<QLineEdit*>(alvo))
                sair(campo);
            // Most fields follow the tab order. The exceptions jump from the last adjustment to
            // the first means of payment, and from the last means to "Confirmar"; in the store the
            // last means is rcrediario.
            if (alvo == racrescimo2)
                rdinheiro->setFocus();
            else if (alvo == rfinanceira || (e_.loja && alvo == rcrediario))
                bgravar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Writes the amounts and both percentages to the fields, then stores each resulting text as
// already handled. Without that last step a text reformatted here would look like a user's change
// the next time its field is left.
void Tfrmprevenda_fechamento::mostrar() {
    vendas::apoio::mostrarValores(*this, v_, mascara_, [](QLineEdit*) { return true; });
    rdesconto1->setText(percentual(desconto1_));
    racrescimo1->setText(percentual(acrescimo1_));
    for (QLineEdit* e : {rdesconto1, rdesconto2, racrescimo1, racrescimo2, rdinheiro, rchequeav, rchequeap,
                         rcartaocred, rcartaodeb, rcrediario, rconvenio, rfinanceira})
        tratado_[e] = e->text();
}

void Tfrmprevenda_fechamento::somar() { vendas::apoio::somar(*this, v_, mascara_); }

// With a subtotal of 100.00, a discount of 10.00 and a surcharge of 5.00 the total is 95.00. It
// changes only v_; callers follow with mostrar and somar to bring the screen up to date.
void Tfrmprevenda_fechamento::totalizar() { v_.rtotal = v_.rsubtotal - v_.rdesconto2 + v_.racrescimo2; }

bool Tfrmprevenda_fechamento::lerMoeda(QLineEdit* campo, Moeda& destino) {
    return vendas::apoio::lerMoeda(campo, destino, mascara_);
}

bool Tfrmprevenda_fechamento::lerPercentual(QLineEdit* campo, double& destino) {
    return vendas::apoio::lerPercentual(campo, destino);
}

// Reads the amount fields into v_ in one go; a false result makes bgravarClick stop before any
// check.
bool Tfrmprevenda_fechamento::lerTudo() { return vendas::apoio::lerValores(*this, v_, mascara_); }

// Each field's leaving runs once per change of its text: Enter and the focus
// leaving afterwards do not open the convênio's plan twice.
void Tfrmprevenda_fechamento::sair(QLineEdit* campo) {
    if (tratado_.contains(campo) && tratado_.value(campo) == campo->text())
        return;
    // Marked as handled before the work starts: the convênio branch opens a modal window, and the
    // focus change this causes would otherwise enter here again for the same text.
    tratado_[campo] = campo->text();
    if (campo == rdesconto1 || campo == racrescimo1) {
        // Percentage to amount: 5 on a subtotal of 200.00 gives 10.00. A percentage of zero leaves
        // the amount as it stands.
        double& porcento = campo == rdesconto1 ? desconto1_ : acrescimo1_;
        Moeda& valor = campo == rdesconto1 ? v_.rdesconto2 : v_.racrescimo2;
        lerPercentual(campo, porcento);
        if (porcento != 0)
            valor = v_.rsubtotal * porcento / 100.0;
        totalizar();
    } else if (campo == rdesconto2 || campo == racrescimo2) {
        // The way back, amount to percentage: 10.00 on 200.00 gives 5. The typed amount itself is
        // not recalculated, so rounding the percentage cannot alter it. With a zero subtotal the
        // division is skipped and the old percentage stays.
        double& porcento = campo == rdesconto2 ? desconto1_ : acrescimo1_;
        Moeda& valor = campo == rdesconto2 ? v_.rdesconto2 : v_.racrescimo2;
        lerMoeda(campo, valor);
        if (!v_.rsubtotal.ehZero())
            porcento = valor.toDouble() * 100.0 / v_.rsubtotal.toDouble();
        totalizar();
        if (campo == rdesconto2) {
            // a single means of payment follows the new total; a split is the cashier's to redo
            Moeda* meios[] = {&v_.rdinheiro,   &v_.rchequeav,  &v_.rchequeap,  &v_.rcartaocred,
                              &v_.rcartaodeb, &v_.rcrediario, &v_.rconvenio};
            // Counts the means above zero and remembers the last one found, which is the only one
            // when the count is 1. With 100.00 all in cash and a discount of 10.00, cash becomes
            // 90.00; with 60.00 in cash and 40.00 on a card, both stay.
            Moeda* unico = nullptr;
            int acima = 0;
            for (Moeda* m : meios)
                if (*m > Moeda()) {
                    ++acima;
                    unico = m;
                }
            if (acima == 1)
                *unico = v_.rtotal;
        }
    } else if (campo == rconvenio) {
        // sairConvenio refreshes the screen on each of its paths, hence the return without the
        // common mostrar and somar below.
        sairConvenio();
        return;
    } else {
        lerTudo();
    }
    mostrar();
    somar();
}

// An unreadable, zero or negative amount only refreshes the screen. Otherwise the plan window
// opens first and the customer's convênio is checked afterwards. The plan's answer is not used
// here, because bgravarClick opens the plan again and decides by that answer.
void Tfrmprevenda_fechamento::sairConvenio() {
    if (!lerMoeda(rconvenio, v_.rconvenio) || v_.rconvenio <= Moeda()) {
        mostrar();
        somar();
        return;
    }
    // The plan request takes the crediário amount from v_ as well, so the other fields are read
    // before it is built.
    lerTudo();
    abrirPlano();
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const std::optional<vendas::ClienteVenda> c = vendas::lerClienteVenda(m.Conexao, e_.prevenda.CODCLIENTE);
        // The convênio is looked up only for a customer found with a code that is not blank. The
        // two messages below keep the cases apart: no customer or no code gives the first, a code
        // without a record gives the second.
        const std::optional<financeiro::Convenio> conv =
            c && !c->codconvenio.trimmed().isEmpty() ? financeiro::lerConvenio(m.Conexao, c->codconvenio)
                                                     : std::nullopt;
        // Ends the transaction of these reads before a message box can wait for the user.
        m.Conexao.confirmar();
        if (!c || c->codconvenio.trimmed().isEmpty() || !conv) {
            core::dialogos().erro(QStringLiteral("Atenção!"), !c || c->codconvenio.trimmed().isEmpty()
                                                                  ? QStringLiteral("Este cliente não pertence a nenhum convênio!")
                                                                  : QStringLiteral("Convênio não encontrado!"));
            rconvenio->setFocus();
        }
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
    }
    mostrar();
    somar();
}

// Opens the instalment plan for the current crediário and convênio amounts and tells whether it
// was confirmed. The instalments are not returned: they stay in the terminal's rows, where
// bgravarClick reads them with the same e_.terminal. Outside the store, OBS goes through toInt, so
// "3" proposes three instalments, while a blank or other text gives 0.
bool Tfrmprevenda_fechamento::abrirPlano() {
    core::Tfrmmodulo& m = core::frmmodulo();
    PedidoPlano pedido;
    pedido.terminal = e_.terminal;
    pedido.codvenda = codigo_;
    pedido.dataCaixa = e_.dataCaixa;
    pedido.crediario = v_.rcrediario;
    pedido.convenio = v_.rconvenio;
    pedido.pdvLoj = m.config.vpdv_loj;
    // the point of sale keeps the payment condition in OBS; the store's
    // closing offers it by name, the other one as a number of instalments
    if (!e_.loja)
        pedido.parcelas = e_.prevenda.OBS.trimmed().toInt();
    Tfrmprevenda_contasreceber plano(m.Conexao, m.econexao2, pedido, this);
    if (e_.loja && !e_.prevenda.OBS.trimmed().isEmpty()) {
        // Setting the text by code is not the same as the user leaving the field, so its handler
        // is called by hand, before exec, for the condition to take effect.
        plano.combocondpgto->setCurrentText(e_.prevenda.OBS.trimmed());
        plano.combocondpgtoExit();
    }
    plano.exec();
    // The answer is the window's own flag, not the result of exec.
    return plano.confirmado;
}

// Up to the posting, a failed check or an abandoned side window returns with this window still
// open, so the cashier can correct and confirm again; leaving the invoice window is the exception
// and ends the closing. The button's state is tested here as well because the method is public and
// can be called without a click.
void Tfrmprevenda_fechamento::bgravarClick() {
    if (!bgravar->isEnabled() || !lerTudo())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    vendas::ConfigFechamento config;
    std::optional<vendas::ClienteVenda> cliente;
    // Settings and customer are read afresh at each confirm, and the transaction ends before the
    // checks, which may open dialogs.
    try {
        config = vendas::lerConfigFechamento(m.Conexao);
        cliente = vendas::lerClienteVenda(m.Conexao, e_.prevenda.CODCLIENTE);
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
        return;
    }
    // The limit and situations in e_.cliente are those the checkout handed over, while the limit
    // setting comes from the configuration just read.
    if (!conferirCreditoFechamento(v_, e_.cliente, config.limiteCliente, core::dialogos(), liberar)) {
        rcrediario->setFocus();
        return;
    }
    const ConferenciaPagamento c = conferirPagamento(v_, e_.prevenda.DESCONTO, config.descontoTotalNota, liberar);
    if (!c.segue) {
        if (c.titulo == QLatin1String("Aviso"))
            core::dialogos().erro(c.titulo, c.mensagem);
        else
            core::dialogos().aviso(c.titulo, c.mensagem);
        rdinheiro->setFocus();
        return;
    }
    // The change window only informs: its result is not looked at and the closing goes on.
    if (c.troco) {
        financeiro::Tfrmvenda_troco troco(this);
        troco.ltroco->setText(core::textoMascara(*c.troco, mascara_));
        troco.exec();
    }
    mostrar();
    somar();
    if (e_.loja) {
        // each confirm past the payment check spends a code, as the plan may still be left
        try {
            // Drawn before the cheque and plan windows, since both are given codigo_. If the draw
            // fails the closing stops here and the window stays open.
            codigo_ = vendas::sortearCodigoVenda(m.econexao2);
        } catch (const std::exception& ex) {
            mostrarErro(ex);
            return;
        }
        lcodigo->setText(QStringLiteral("Venda Nº ") + codigo_);
    }

    QList<caixa::Cheque> cheques;
    // The cheque window needs both a cheque amount and the setting that asks for cheque details;
    // otherwise the list stays empty. It receives the sum of the means and what is still missing:
    // for a total of 100.00 and means of 100.00 that is 0.00.
    if ((!v_.rchequeav.ehZero() || !v_.rchequeap.ehZero()) && config.cadastroCheque) {
        caixa::Tfrmcheque_avulso tela(e_.prevenda.CODCLIENTE, codigo_, v_.soma(), v_.rtotal - v_.soma(), this);
        tela.exec();
        cheques = tela.cheques();
    }
    // The finance window fills this context. A blank company code afterwards means none was
    // chosen, and the closing does not go on without one.
    vendas::ContextoVenda financeira;
    if (!v_.rfinanceira.ehZero()) {
        vendas::Tfrmvenda_financeira(m.econexao2, financeira, e_.dataCaixa, this).exec();
        if (financeira.vfinanceira_codigo.isEmpty()) {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("É necessário informar a Instituição "
                                                                         "Financeira para prosseguir com esta forma "
                                                                         "de pagamento!"));
            return;
        }
    }
    // This is the confirmation that counts, even if the plan was already opened when the convênio
    // field was left.
    if ((!v_.rcrediario.ehZero() || !v_.rconvenio.ehZero()) && !abrirPlano())
        return;

    // From here on f carries all that the posting receives, so a value the posting needs must be
    // copied into it before postarPrevenda is called.
    FechamentoPrevenda f;
    f.prevenda = e_.prevenda.CODIGO;
    f.codigo = codigo_;
    f.data = e_.dataCaixa;
    f.codcaixa = e_.codcaixa;
    f.codvendedor = e_.prevenda.CODVENDEDOR;
    f.codcliente = e_.prevenda.CODCLIENTE;
    f.nomeCliente = e_.prevenda.cliente;
    // The customer may not have been found; the region is then left empty.
    f.codregiao = cliente ? cliente->codregiao : QString();
    f.valores = v_;
    f.cheques = cheques;
    f.financeiraCodigo = financeira.vfinanceira_codigo;
    f.financeiraNome = financeira.vfinanceira_nome;
    f.financeiraProposta = financeira.vfinanceira_proposta;
    f.financeiraBordero = financeira.vfinanceira_bordero;
    // An empty or differently written date gives an invalid QDate, not an error.
    f.financeiraData = QDate::fromString(financeira.vfinanceira_data, QStringLiteral("dd/MM/yyyy"));
    f.itens = e_.itens;
    f.planoVendaAv = config.planoVendaAv;
    f.planoVendaAp = config.planoVendaAp;
    f.loja = e_.loja;
    // Reads back the rows the plan window left for this terminal. Without crediário or convênio
    // the read is skipped, so rows still lying there from another closing do not enter this sale.
    try {
        if (!v_.rcrediario.ehZero() || !v_.rconvenio.ehZero())
            f.plano = financeiro::lerPlano(m.econexao2, e_.terminal);
    } catch (const std::exception& ex) {
        mostrarErro(ex);
        return;
    }

    // the store's invoices and question come before the posting, so that no window waits inside it
    if (e_.loja && e_.notasLoja && !escolherNotas(f.notas)) {
        reject();  // the print window's way out: the closing ends with nothing written
        return;
    }
    // The question appears only in the store and only with a crediário amount; otherwise the chain
    // stops early and the answer is false.
    const bool imprimirLoja = e_.loja && !v_.rcrediario.ehZero() &&
                              core::dialogos().pergunta(QStringLiteral("Aviso"),
                                                        QStringLiteral("Deseja imprimir as duplicatas?"));

    // Disabled during the posting, so a second confirm cannot post the same sale again while a
    // message box is open.
    bgravar->setEnabled(false);
    try {
        // A refusal shows its own text and, unless the pre-sale is already closed, enables the
        // button again for a corrected attempt. Other failures end the window with the general
        // message.
        postarPrevenda(m.Conexao, m.econexao2, f);
    } catch (const vendas::RecusaVenda& r) {
        mostrarErro(r);
        if (r.texto() == QString::fromUtf8(kPrevendaFechada)) {
            reject();  // closed at another desk: nothing left here to close
            return;
        }
        bgravar->setEnabled(true);
        return;
    } catch (const std::exception&) {
        // the engine's text went to the error log; the user reads the closing's message
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(vendas::kErroPostagemVenda));
        reject();
        return;
    }
    // Set before the printing, so postada() answers by the posting alone.
    postada_ = true;
    if (!f.notas.empty()) {
        // back() is valid because the list was just found not empty. For a pair numbered 120 and
        // 121 the slips carry 121, and duplicatas below depends on it being set by now.
        numeroNota_ = f.notas.back().numero;
        imprimirNotas(f.notas);
    }
    // The store's answer was taken before the posting. The other closing asks only now, and only
    // when the setting is on and there is a crediário amount; a convênio amount alone brings no
    // question.
    if (imprimirLoja)
        duplicatas(f.plano);
    else if (!e_.loja && config.imprimeDuplicata && !v_.rcrediario.ehZero() &&
        core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir as duplicatas?")))
        duplicatas(f.plano);
    accept();
}

// After the commit: the page sheets or the dot-matrix forms, as the settings
// choose; an output that cannot be opened is told, the sale stays posted.
void Tfrmprevenda_fechamento::duplicatas(const std::vector<financeiro::LinhaPlano>& plano) {
    core::Tfrmmodulo& m = core::frmmodulo();
    vendas::DadosCupom d;
    d.emitente.cidade = m.vemp_cidade;
    d.emitente.uf = m.vemp_uf;
    d.codigo = codigo_;
    d.data = e_.prevenda.DATA.date().toString(QStringLiteral("dd/MM/yyyy"));
    d.total = v_.rtotal;
    try {
        // A customer that is not found leaves these fields blank and the printing goes on; only a
        // failed read gives it up.
        if (const std::optional<vendas::ClienteVenda> c = vendas::lerClienteVenda(m.Conexao, e_.prevenda.CODCLIENTE)) {
            d.cliente.codigo = e_.prevenda.CODCLIENTE;
            d.cliente.nome = c->nome;
            d.cliente.endereco = c->endereco;
            d.cliente.bairro = c->bairro;
            d.cliente.cidade = c->cidade;
            d.cliente.uf = c->uf;
            d.cliente.cep = c->cep;
            d.cliente.cpf = c->cpf;
        }
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
        return;
    }
    if (e_.loja) {
        // the store prints the forms only, for the crediário amount and with
        // the last invoice's number; a printer that fails is offered again, the sale stays posted
        d.total = v_.rcrediario;
        // Ends with a successful print or a "no" to the question. Both return from the method, so
        // the store does not reach the output choice below.
        for (;;) {
            try {
                vendas::imprimirDuplicatas(m.vporta_impressora, plano, d, numeroNota_);
                return;
            } catch (const std::exception& ex) {
                mostrarErro(ex);
            }
            if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir as duplicatas?")))
                return;
        }
    }
    try {
        // the closing's coupon number is empty: the forms read "/01", "/02", …
        vendas::imprimirDuplicatasVenda(m.Conexao, m.vporta_impressora, plano, d, QString(), [&] {
            // Runs only if imprimirDuplicatasVenda calls it, as the page-sheet side of the choice.
            duplicatasEmPagina(this, m.Conexao, plano, codigo_, v_.rtotal, e_.prevenda.CODCLIENTE, e_.dataCaixa);
        });
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
    }
}

// The print window before the posting: false, with nothing written, when it
// was left with "Cancelar" or the store could not be read.
bool Tfrmprevenda_fechamento::escolherNotas(std::vector<vendas::NotaPapel>& notas) {
    // The request carries the amounts as they stand in v_ after the desk's changes, not those of
    // the pre-sale as it arrived.
    core::Tfrmmodulo& m = core::frmmodulo();
    VendaNotaLoja venda;
    venda.codigo = codigo_;
    venda.data = e_.dataCaixa;
    venda.codcliente = e_.prevenda.CODCLIENTE;
    venda.subtotal = v_.rsubtotal;
    venda.desconto = v_.rdesconto2;
    venda.total = v_.rtotal;
    venda.itens = e_.itens;
    try {
        // the store whose counter numbers the invoices
        for (const core::Loja& l : core::lerLojas(m.Conexao))
            if (l.codigo == QLatin1String("000001")) {
                // Kept twice: in the request for the window, and in the members for imprimirNotas,
                // which runs after the posting. If no store has this code both stay empty, and
                // superSimples then comes out false.
                vfil_simples_ = venda.vfil_simples = l.optanteSimples;
                vfil_ssimples_ = venda.vfil_ssimples = l.optanteSuperSimples;
            }
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
        return false;
    }
    Tfrmprevenda_impressao_loja janela(venda, this);
    // The caller's list is filled only on acceptance; on a false return it is left untouched.
    if (janela.exec() != QDialog::Accepted)
        return false;
    notas = janela.notas();
    return true;
}

// After the commit: each invoice on the sale printer, the box before the
// exit invoice of a pair; a print that fails is told and offered again, the
// sale and its invoices stay.
void Tfrmprevenda_fechamento::imprimirNotas(const std::vector<vendas::NotaPapel>& notas) {
    core::Tfrmmodulo& m = core::frmmodulo();
    vendas::ImpressaoParNotas imp;
    imp.porta = m.vporta_impressora;
    imp.superSimples = vfil_ssimples_ == QLatin1String("S");
    // Taken once, so the invoices of a pair share the same print time.
    imp.hora = QTime::currentTime();
    imp.avisoEntreNotas = [] {
        core::dialogos().informacao(QStringLiteral("Aviso"),
                                    QStringLiteral("Pressione [ENTER] para Imprimir a Nota Fiscal de Saída."));
    };
    // Shows the error first, then returns the user's yes or no as the answer to whether to print
    // again.
    imp.tentarDeNovo = [](const QString& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro);
        return core::dialogos().pergunta(QStringLiteral("Aviso"),
                                         QStringLiteral("Deseja imprimir a nota fiscal novamente?"));
    };
    try {
        imp.config = vendas::lerConfigNotaPapel(m.Conexao);
        vendas::imprimirNotasPapel(m.Conexao, m.ConexaoLocal, notas, imp);
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
    }
}

// The comma expression sets loja on this constructor's own copy before the base constructor
// receives it. Setting it in the body would be too late: by then the base has chosen the title,
// laid out the means and drawn a sale code.
Tfrmprevenda_fechamento_loja::Tfrmprevenda_fechamento_loja(EntradaFechamento entrada, QWidget* pai)
    : Tfrmprevenda_fechamento((entrada.loja = true, entrada), pai) {}

// The field widgets are deleted later, by the QWidget base, when v_ and tratado_ are already gone.
// A leaving signal that reached sair at that point would use destroyed members, so the fields are
// dealt with here.
Tfrmprevenda_fechamento::~Tfrmprevenda_fechamento() {
    vendas::apoio::desligarCampos(*this);
}

}  // namespace prevenda
