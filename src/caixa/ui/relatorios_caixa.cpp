/*
 * Holds four report dialogs: cash, cash flow, income statement and payables. Each one starts its
 * period at the date from dataPadrao, collects the user's choices when its button is clicked, and
 * passes a generator to executar, which turns failures into messages and hands the document to the
 * dialog's mostrar. Only when executar returns true is the use of the report logged. The cash and
 * payables dialogs also have filter combos, whose lookups are replaceable functions wired up by
 * aoSelecionar, and an event filter that moves the focus on Enter.
 */
#include "caixa/ui/relatorios_caixa.h"

#include "caixa/fluxo_caixa.h"
#include "caixa/relatorio_pagar.h"
#include "caixa/relatorios_caixa.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/cadastros_caixa.h"
#include "caixa/ui/localizar_conta.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "core/ui/campos.h"
#include "platform/ui/visualizador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace caixa {

namespace {

const QString kSelecionar = QStringLiteral("SELECIONAR");

QDateEdit* campoData(const QDate& d) {
    auto* e = new QDateEdit(d);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

QComboBox* combo(const QStringList& itens) {
    auto* c = new QComboBox;
    c->addItems(itens);
    c->setMinimumWidth(320);
    return c;
}

// A failure to read the cash date falls back to the computer's date, so a dialog can still open
// without it. Only exceptions derived from std::exception are absorbed.
QDate dataPadrao() {
    try {
        return dataCaixaGeral(core::frmmodulo().Conexao);
    } catch (const std::exception&) {
        return QDate::currentDate();
    }
}

// "SELECIONAR" runs the lookup; its choice joins the list and is selected,
// no choice goes back to the first entry ("TODOS"/"TODAS").
void aoSelecionar(QComboBox* c, const EscolhaRelatorio& escolha, QWidget* pai) {
    // The lambda holds a reference to the function, not a copy, so a lookup replaced after
    // construction is the one that runs. For the same reason the argument must outlive the combo:
    // the dialogs pass their own members, and a temporary would dangle. An empty function counts
    // as no choice.
    core::filtroSelecionar(c, [&escolha, pai] { return escolha ? escolha(pai) : std::nullopt; });
}

// Runs a report and shows its preview; a failure shows its text and the
// preview does not open.
bool executar(const std::function<platform::Documento()>& gerar, const MostrarRelatorio& mostrar) {
    // Declared outside the try so that mostrar runs after it: an exception thrown by the preview
    // is not caught here and does not appear as a report failure.
    platform::Documento doc;
    try {
        doc = gerar();
    } catch (const platform::ErroRelatorio& e) {
        // This handler stands before the general one so that a report error is shown with its own
        // texto().
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return false;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoDaFalha(e));
        return false;
    }
    // A document without pages opens no preview but still counts as success, so the callers log it
    // like the others. An empty mostrar is skipped in the same way.
    if (mostrar && !doc.paginas.empty())
        mostrar(doc);
    return true;
}

// Call this after the rest of the content is in raiz: the stretch added to raiz pushes the row to
// the bottom, and anything added later would land below the buttons. The stretch inside the row
// pushes its buttons to the right.
QHBoxLayout* linhaBotoes(QVBoxLayout* raiz) {
    auto* b = new QHBoxLayout;
    b->addStretch();
    raiz->addStretch();
    raiz->addLayout(b);
    return b;
}

// Enter in "Início:" moves on, in "Fim:" goes to the button.
bool teclaEnter(QObject* o, QEvent* e, QDateEdit* inicio, QDateEdit* fim, QPushButton* botao) {
    // Returning true consumes the key, so the dialog does not also act on it; false lets the event
    // go on to its normal handling.
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tested.
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    if (o == inicio) {
        fim->setFocus();
        return true;
    }
    if (o == fim) {
        // Enter only moves the focus to the button; the report does not run until the button
        // itself is pressed.
        botao->setFocus();
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- cash reports

Tfrmlista_caixa2::Tfrmlista_caixa2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_caixa2"));
    setWindowTitle(QStringLiteral("CAIXA | Relatórios"));
    // Set here as a default and public to the caller, who may send the document elsewhere. The
    // title is read when the report is shown, not when the lambda is made.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherCaixa = [](QWidget* p) -> std::optional<QString> {
        const auto c = Tfrmloc_caixa(core::frmmodulo().Conexao, p);
        if (!c)
            return std::nullopt;
        // Code and name are joined by one space to form the combo entry: codigo 12 with operador
        // LOJA gives "12 LOJA". visualizar later passes that whole text on, so the format matters
        // beyond the screen.
        return c->codigo + QStringLiteral(" ") + c->operador;
    };
    escolherConta = [](QWidget* p) -> std::optional<QString> {
        // An empty FiltroConta has both fields at 0, so the lookup adds no condition and offers
        // accounts of any type and level.
        const auto c = Tfrmxloc_CONTA({}, p);
        if (!c)
            return std::nullopt;
        return c->codigo + QStringLiteral(" ") + c->conta;
    };
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = combo(relatoriosCaixa());
    cbcaixa = combo({QStringLiteral("TODOS"), kSelecionar});
    cbconta = combo({QStringLiteral("TODAS"), kSelecionar});
    // Read once for both fields, so the period opens as a single day and the two ends cannot
    // differ.
    const QDate d = dataPadrao();
    edatai = campoData(d);
    edataf = campoData(d);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Início:")));
    periodo->addWidget(edatai);
    periodo->addWidget(new QLabel(QStringLiteral("Fim:")));
    periodo->addWidget(edataf);
    periodo->addStretch();
    form->addRow(QStringLiteral("Relatório:"), cbrelatorio);
    form->addRow(QStringLiteral("Caixa:"), cbcaixa);
    form->addRow(QStringLiteral("Período:"), periodo);
    form->addRow(QStringLiteral("Conta:"), cbconta);
    raiz->addLayout(form);
    auto* botoes = linhaBotoes(raiz);
    bvisualizar = botaoTela(QStringLiteral("Visualizar"), botoes, "bvisualizar");
    bfechar = botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    // The lookups must be assigned before this point only in the sense that the members exist;
    // what they hold is read at each pick.
    aoSelecionar(cbcaixa, escolherCaixa, this);
    aoSelecionar(cbconta, escolherConta, this);
    // Installed last because eventFilter reads both date fields and the button, and these pointers
    // have no value until the lines above have run.
    edatai->installEventFilter(this);
    edataf->installEventFilter(this);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

// teclaEnter is asked first; whatever it does not consume goes to the base class, which keeps the
// usual dialog handling.
bool Tfrmlista_caixa2::eventFilter(QObject* o, QEvent* e) {
    return teclaEnter(o, e, edatai, edataf, bvisualizar) || QDialog::eventFilter(o, e);
}

void Tfrmlista_caixa2::visualizar() {
    PedidoRelatorioCaixa p;
    p.relatorio = cbrelatorio->currentText();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    p.caixa = cbcaixa->currentText();
    p.conta = cbconta->currentText();
    core::Tfrmmodulo& m = core::frmmodulo();
    // The lambda captures by reference, which holds because executar calls it before returning.
    // The log entry is written after mostrar has returned, and not at all if the generator failed.
    if (executar([&] { return gerarRelatorioCaixa(m.Conexao, m.ConexaoLocal, p); }, mostrar))
        registrarUsuario(logRelatorioCaixa(p.relatorio), 0);
}

// ------------------------------------------------------------------- cash flow

TfrmFluxo_Caixa::TfrmFluxo_Caixa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmFluxo_Caixa"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* gperiodo = new QGroupBox(QStringLiteral("Período"));
    auto* lp = new QHBoxLayout(gperiodo);
    const QDate d = dataPadrao();
    edatai = campoData(d);
    edataf = campoData(d);
    lp->addWidget(edatai);
    lp->addWidget(new QLabel(QStringLiteral("a")));
    lp->addWidget(edataf);
    lp->addStretch();
    raiz->addWidget(gperiodo);
    auto* gopcoes = new QGroupBox(QStringLiteral("Opções"));
    auto* lo = new QVBoxLayout(gopcoes);
    // Creates an option already ticked, so a report printed without touching the options includes
    // everything. The label is a narrow literal with accents, hence fromUtf8. The layout belongs
    // to the group box, which becomes the owner of the check box.
    auto caixa = [lo](const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto));
        c->setChecked(true);
        lo->addWidget(c);
        return c;
    };
    creceber_vencidas = caixa("Incluir contas a receber vencidas");
    cpagar_vencidas = caixa("Incluir contas a pagar vencidas");
    ccheques = caixa("Incluir cheques a receber");
    ccheques_vencidos = caixa("Incluir cheques a receber vencidos");
    csaldo_conta = caixa("Incluir saldo de conta corrente");
    csaldo_caixa = caixa("Incluir Saldo do Caixa");
    raiz->addWidget(gopcoes);
    auto* botoes = linhaBotoes(raiz);
    bimprimir = botaoTela(QStringLiteral("Imprimir"), botoes, "bimprimir");
    bfechar = botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    connect(bimprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, sizeHint().height());
}

void TfrmFluxo_Caixa::imprimir() {
    // Each check box maps to one field of OpcoesFluxo; an option added to the screen has no effect
    // until it is copied here.
    OpcoesFluxo o;
    o.receberVencidas = creceber_vencidas->isChecked();
    o.pagarVencidas = cpagar_vencidas->isChecked();
    o.chequesReceber = ccheques->isChecked();
    o.chequesVencidos = ccheques_vencidos->isChecked();
    o.saldoContas = csaldo_conta->isChecked();
    o.saldoCaixa = csaldo_caixa->isChecked();
    core::Tfrmmodulo& m = core::frmmodulo();
    const QDate i = edatai->date(), f = edataf->date();
    // dataPadrao is read again at print time and passed apart from the period, so it can differ
    // from the date the dialog opened with and does not follow what the user typed. This report
    // also takes a third connection, econexao2, which the others do not.
    if (executar([&] { return gerarFluxoCaixa(m.Conexao, m.econexao2, m.ConexaoLocal, dataPadrao(), i, f, o); },
                 mostrar))
        registrarUsuario(QStringLiteral("Abriu Relatorio Fluxo de Caixa"), 0);
}

// ------------------------------------------------------------ income statement

TfrmDRE::TfrmDRE(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmDRE"));
    setWindowTitle(QStringLiteral("DRE | Demonstração do Resultado do Exercício "));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* gperiodo = new QGroupBox(QStringLiteral("Período"));
    auto* lp = new QHBoxLayout(gperiodo);
    const QDate d = dataPadrao();
    edatai = campoData(d);
    edataf = campoData(d);
    lp->addWidget(edatai);
    lp->addWidget(new QLabel(QStringLiteral("a")));
    lp->addWidget(edataf);
    lp->addStretch();
    raiz->addWidget(gperiodo);
    auto* botoes = linhaBotoes(raiz);
    bimprimir = botaoTela(QStringLiteral("Imprimir"), botoes, "bimprimir");
    bfechar = botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    // When editing of the end date finishes, an end earlier than the start is raised to it: with a
    // start of 10/05 and an end of 03/05, the end becomes 10/05. setDate does not emit
    // editingFinished, so the handler does not trigger itself.
    connect(edataf, &QDateEdit::editingFinished, this, [this] {
        if (edatai->date() > edataf->date())
            edataf->setDate(edatai->date());
    });
    connect(bimprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, sizeHint().height());
}

void TfrmDRE::imprimir() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The dates are copied before the run, so the generator works on fixed values whatever happens
    // to the fields afterwards.
    const QDate i = edatai->date(), f = edataf->date();
    if (executar([&] { return gerarDRE(m.Conexao, m.ConexaoLocal, i, f); }, mostrar))
        registrarUsuario(QStringLiteral("Abriu Relatorio DRE"), 0);
}

// ------------------------------------------------------------ payables report

Tfrmlista_pagar2::Tfrmlista_pagar2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_pagar2"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Relatórios"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherFornecedor = [](QWidget* p) -> std::optional<QString> {
        core::Tfrmmodulo& m = core::frmmodulo();
        // The supplier lookup answers through the shared vretorno fields, which may still hold a
        // code from an earlier lookup. Clearing vretorno1 first makes an empty value after exec
        // mean that nothing was chosen; without it, closing the window could return the old code.
        m.vretorno1.clear();
        cadastros::Tfrmxloc_fornecedor janela(p);
        janela.exec();
        if (m.vretorno1.isEmpty())
            return std::nullopt;
        return m.vretorno1 + QStringLiteral(" ") + m.vretorno2;
    };
    escolherConta = [](QWidget* p) -> std::optional<QString> {
        const auto c = Tfrmxloc_CONTA({}, p);
        if (!c)
            return std::nullopt;
        return c->codigo + QStringLiteral(" ") + core::frmmodulo().vretorno2;
    };
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = combo({QStringLiteral("RELAÇÃO SINTÉTICA")});
    cbfornecedor = combo({QStringLiteral("TODOS"), kSelecionar});
    cbconta = combo({QStringLiteral("TODOS"), kSelecionar});
    // These texts are the values sent in the request, as are those of cbperiodo, which tell the
    // generator which date the period applies to. Changing a caption means changing the generator
    // with it.
    cbsituacao = combo({QStringLiteral("A PAGAR"), QStringLiteral("PAGAS"), QStringLiteral("TODAS")});
    cbperiodo = combo({QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DA COMPRA"),
                       QStringLiteral("DATA DO PAGAMENTO")});
    const QDate d = dataPadrao();
    edatai = campoData(d);
    edataf = campoData(d);
    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Início:")));
    datas->addWidget(edatai);
    datas->addWidget(new QLabel(QStringLiteral("Fim:")));
    datas->addWidget(edataf);
    datas->addStretch();
    form->addRow(QStringLiteral("Relatório:"), cbrelatorio);
    form->addRow(QStringLiteral("Fornecedor:"), cbfornecedor);
    form->addRow(QStringLiteral("Conta:"), cbconta);
    form->addRow(QStringLiteral("Situação:"), cbsituacao);
    form->addRow(QStringLiteral("Período:"), cbperiodo);
    form->addRow(QString(), datas);
    raiz->addLayout(form);
    auto* botoes = linhaBotoes(raiz);
    bvisualizar = botaoTela(QStringLiteral("Visualizar"), botoes, "bvisualizar");
    beditar = botaoTela(QStringLiteral("Editar"), botoes, "beditar");
    bfechar = botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    // Hiding it before resize keeps it out of sizeHint, since layouts give hidden widgets no
    // space.
    beditar->hide();
    aoSelecionar(cbfornecedor, escolherFornecedor, this);
    aoSelecionar(cbconta, escolherConta, this);
    // As in the cash dialog, the filter goes in once the fields and the button it uses exist.
    edatai->installEventFilter(this);
    edataf->installEventFilter(this);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

bool Tfrmlista_pagar2::eventFilter(QObject* o, QEvent* e) {
    return teclaEnter(o, e, edatai, edataf, bvisualizar) || QDialog::eventFilter(o, e);
}

void Tfrmlista_pagar2::visualizar() {
    // The request carries no report name, since the combo has a single entry; that entry's text is
    // used only for the log line below. A second report would need a field here to tell the two
    // apart.
    PedidoRelatorioPagar p;
    p.fornecedor = cbfornecedor->currentText();
    p.conta = cbconta->currentText();
    p.situacao = cbsituacao->currentText();
    p.periodo = cbperiodo->currentText();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    core::Tfrmmodulo& m = core::frmmodulo();
    if (executar([&] { return gerarRelatorioPagar(m.Conexao, m.ConexaoLocal, p); }, mostrar))
        registrarUsuario(QStringLiteral("Abriu Relatorio Contas a Pagar - ") +
                             core::RemoveAcentos(cbrelatorio->currentText()), 0);
}

void Tfrmlista_pagar2::editar() { core::editarRelatorio(QStringLiteral("rel\\f000063.fr3")); }

}  // namespace caixa
