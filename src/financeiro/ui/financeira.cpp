/*
 * Lists finance-company credits and lets the user enter, alter, delete, settle, reverse and report
 * them. TfrmFinanceira keeps the rows of its last query in linhas_ and shows them in the same
 * order, so a grid row number finds its record. The entry and alteration forms check the fields
 * and fill credito, which the screen then stores; the settlement dialog stores by itself. After a
 * record is changed the screen runs filtrar again, so the grid shows what the database returns and
 * not a local edit.
 */
#include "financeiro/ui/financeira.h"

#include "cadastros/ui/cliente.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/lancamento_manual.h"
#include "financeiro/ui/xloc_financeira.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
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

// Amounts written with this mask go back through Moeda::deDigitado when the user confirms a form,
// so a new mask must stay readable to that parser.
const QString kMascara = QStringLiteral("###,###,##0.00");
QString dinheiro(Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Makes a button without a parent; the layout it joins gives it one. Push buttons in a QDialog are
// auto-default, so Enter in a field could click one; turning that off leaves Enter to the event
// filters.
QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* campoData() {
    auto* e = new QLineEdit;
    core::campoData(e);
    return e;
}

// Picks the dialog by the exception's type. A Recusa chooses between error and warning through
// erro(); core::Erro and db::Erro carry their message in texto(); anything else has only what(),
// read as UTF-8.
void mostrarErro(const std::exception& e) {
    if (const auto* r = dynamic_cast<const Recusa*>(&e))
        r->erro() ? core::dialogos().erro(QStringLiteral("Erro"), r->texto())
                  : core::dialogos().aviso(QStringLiteral("Atenção"), r->texto());
    else if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        core::dialogos().erro(QStringLiteral("Erro"), c->texto());
    else if (const auto* b = dynamic_cast<const db::Erro*>(&e))
        core::dialogos().erro(QStringLiteral("Erro"), b->texto());
    else
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
}

// The user log never undoes the operation it records.
void logar(AmbienteFinanceira& amb, const QString& texto, int nivel) {
    try {
        // With idUC at 0 the entry is skipped without an error. The dialogs pass level 0 for a
        // report, 1 for an entry, 2 for an alteration and 3 for a settlement.
        if (amb.idUC != 0)
            core::logUC(amb.conn, amb.idUC, texto, nivel);
    } catch (const std::exception&) {
    }
}

// Runs the search window modally, then reads the chosen record again by its NUMERO, so callers get
// a full Financeira and not the search row. The result is empty both when nothing was chosen and
// when lerFinanceira finds no record.
std::optional<Financeira> localizarFinanceira(QWidget* pai, db::Conexao& conexao) {
    Tfrmxloc_financeira loc(pai);
    loc.exec();
    if (!loc.escolhido())
        return std::nullopt;
    return lerFinanceira(conexao, loc.escolhido()->value(QStringLiteral("NUMERO")).toString());
}

}  // namespace

// ---- entry and alteration

Tfrmfinanceira_ficha::Tfrmfinanceira_ficha(AmbienteFinanceira& amb, QWidget* pai) : QDialog(pai), amb_(amb) {
    setObjectName(QStringLiteral("frmfinanceira_ficha"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Lançamento avulso"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int r = 0;
    // Adds one row, with the label in column 0 and up to three widgets after it, then advances r.
    // As r is captured by reference, a row added by hand must advance it too.
    auto linha = [&](const QString& rotulo, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        g->addWidget(new QLabel(rotulo), r, 0);
        g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
        if (c)
            g->addWidget(c, r, 3);
        ++r;
    };
    efinanceira = new QLineEdit;
    efinanceira->setMaxLength(6);
    bfinanceira = botao(QStringLiteral("..."), "bfinanceira");
    lfinanceira = new QLabel;
    lfinanceira->setMinimumWidth(280);
    linha(QStringLiteral("Financeira:"), efinanceira, bfinanceira, lfinanceira);
    eproposta = new QLineEdit;
    eproposta->setMaxLength(20);
    linha(QStringLiteral("Proposta:"), eproposta);
    ebordero = new QLineEdit;
    ebordero->setMaxLength(10);
    linha(QStringLiteral("Borderô:"), ebordero);
    eressarcimento = campoData();
    linha(QStringLiteral("Data Ressarcimento:"), eressarcimento);
    edata = campoData();
    linha(QStringLiteral("Data:"), edata);
    ecliente = new QLineEdit;
    ecliente->setMaxLength(6);
    bcliente = botao(QStringLiteral("..."), "bcliente");
    lcliente = new QLabel;
    linha(QStringLiteral("Cliente:"), ecliente, bcliente, lcliente);
    evalor = new QLineEdit;
    core::campoNumerico(evalor);
    linha(QStringLiteral("Valor:"), evalor);
    eobs = new QLineEdit;
    eobs->setMaxLength(100);
    g->addWidget(new QLabel(QStringLiteral("Observação:")), r, 0);
    // The note spans columns 1 to 3, which linha cannot do. It takes row 7, and r++ sends evenda
    // to row 8.
    g->addWidget(eobs, r++, 1, 1, 3);
    evenda = new QLineEdit;
    evenda->setMaxLength(10);
    linha(QStringLiteral("Venda Nº:"), evenda);
    g->setColumnStretch(3, 1);
    l->addLayout(g);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bconfirmar = botao(QStringLiteral("Confirmar"), "bconfirmar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    bl->addWidget(bconfirmar);
    bl->addWidget(bcancelar);
    l->addLayout(bl);

    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmfinanceira_ficha::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bfinanceira, &QPushButton::clicked, this, [this] {
        // Emptying the field first sends escolherFinanceira down its search branch; with a code
        // left in, it would only look that code up.
        efinanceira->clear();
        escolherFinanceira();
    });
    connect(bcliente, &QPushButton::clicked, this, [this] {
        ecliente->clear();
        escolherCliente();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{efinanceira, eproposta, ebordero, eressarcimento, edata,
                                                      ecliente, evalor, eobs, evenda})
        w->installEventFilter(this);
    core::mostrarData(edata, amb_.hoje);
    edata->setFocus();
}

// Shows the chosen record and fills the reimbursement date from its RESSARCIMENTO and PRAZO, with
// amb_.hoje as the reference and not the date in edata. When ressarcimentoPrevisto yields nothing,
// the date already in the field stays.
void Tfrmfinanceira_ficha::tomarFinanceira(const Financeira& f) {
    efinanceira->setText(f.NUMERO);
    lfinanceira->setText(f.BANCO);
    if (const auto d = ressarcimentoPrevisto(f.RESSARCIMENTO, f.PRAZO, amb_.hoje))
        core::mostrarData(eressarcimento, *d);
}

// Works in two ways, by the field's content: a typed code is looked up directly, while an empty
// field opens the search window. A code that is not found stays in the field for correction; a
// search that yields nothing clears both code and label.
void Tfrmfinanceira_ficha::escolherFinanceira() {
    try {
        const QString numero = efinanceira->text().trimmed();
        if (!numero.isEmpty()) {
            if (const auto f = lerFinanceira(amb_.econexao2, numero)) {
                tomarFinanceira(*f);
                focusNextChild();
                return;
            }
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
            return;
        }
        if (const auto f = localizarFinanceira(this, amb_.econexao2)) {
            tomarFinanceira(*f);
            eproposta->setFocus();
        } else {
            efinanceira->clear();
            lfinanceira->clear();
        }
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

void Tfrmfinanceira_ficha::escolherCliente() {
    try {
        const QString codigo = ecliente->text().trimmed();
        if (!codigo.isEmpty()) {
            if (const auto c = lerClienteCredito(amb_.econexao2, codigo)) {
                lcliente->setText(c->NOME);
                focusNextChild();
            } else {
                core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
            }
            return;
        }
        // The search may return nothing or an empty code, and neither is sent to the database.
        // Both cases, like a code with no record, end in cleared fields.
        const auto escolhido = cadastros::localizarCliente(this);
        const auto c = escolhido && !escolhido->isEmpty() ? lerClienteCredito(amb_.econexao2, *escolhido)
                                                           : std::nullopt;
        if (c) {
            ecliente->setText(c->CODIGO);
            lcliente->setText(c->NOME);
            evalor->setFocus();
        } else {
            ecliente->clear();
            lcliente->clear();
        }
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

// Stops at the first field that fails and puts the focus there, touching credito only after all
// the checks have passed. The record is not stored here: incluir and alterar read credito once
// exec returns Accepted.
void Tfrmfinanceira_ficha::confirmar() {
    // An empty label means that no lookup has filled it, so a code just typed into a fresh form is
    // refused until Enter or the button has found its record.
    if (efinanceira->text().trimmed().isEmpty() || lfinanceira->text().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar a Financeira!"));
        efinanceira->setFocus();
        return;
    }
    if (ecliente->text().trimmed().isEmpty() || lcliente->text().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar o Cliente!"));
        ecliente->setFocus();
        return;
    }
    const auto data = core::lerCampoData(edata);
    const auto ressarcimento = core::lerCampoData(eressarcimento);
    if (data.estado != core::DataDigitada::Valida || ressarcimento.estado != core::DataDigitada::Valida) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Data Inválida"));
        (data.estado != core::DataDigitada::Valida ? edata : eressarcimento)->setFocus();
        return;
    }
    const auto valor = Moeda::deDigitado(evalor->text().trimmed());
    if (!valor) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Valor Inválido"));
        evalor->setFocus();
        return;
    }
    // Only the members with a field on the form are overwritten; the others that an alteration
    // copied into credito, such as CODIGO and SITUACAO, stay.
    credito.CODBANCO = efinanceira->text().trimmed();
    credito.CODCLIENTE = ecliente->text().trimmed();
    credito.DATA = data.data;
    credito.DATA_PGTO = ressarcimento.data;
    // Keeps two decimals: 10.456 becomes 10.46.
    credito.VALOR = valor->arredondar(2);
    credito.PROPOSTA = eproposta->text().trimmed();
    credito.BORDERO = ebordero->text().trimmed();
    credito.OBS = eobs->text().trimmed();
    credito.CODVENDA = evenda->text().trimmed();
    // The level comes from the wording: a textoLog that begins with Incluiu gives 1, other text
    // gives 2. Rewording it can therefore change the level as well.
    logar(amb_, textoLog() + credito.CODVENDA, textoLog().startsWith(QLatin1String("Incluiu")) ? 1 : 2);
    accept();
}

// Enter moves through the form: in an editable code field it runs the lookup, in the note it goes
// to the confirm button, elsewhere to the next widget. A read-only code field, as in the
// alteration, gets plain movement. Returning true consumes the key, so neither the field nor the
// dialog handles it again.
bool Tfrmfinanceira_ficha::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (alvo == efinanceira && !efinanceira->isReadOnly())
                escolherFinanceira();
            else if (alvo == ecliente && !ecliente->isReadOnly())
                escolherCliente();
            else if (alvo == eobs)
                bconfirmar->setFocus();
            else
                focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && alvo == evalor) {
        // Rewrites a readable amount in the mask when focus leaves; text that cannot be read stays
        // as typed, for confirmar to refuse. The event is still passed on, since the line edit has
        // its own work to do on FocusOut.
        if (const auto v = Moeda::deDigitado(evalor->text().trimmed()))
            evalor->setText(dinheiro(*v));
    }
    return QDialog::eventFilter(alvo, e);
}

Tfrmfinanceira_alterar::Tfrmfinanceira_alterar(AmbienteFinanceira& amb, const CreditoFinanceira& c, QWidget* pai)
    : Tfrmfinanceira_ficha(amb, pai) {
    setObjectName(QStringLiteral("frmfinanceira_alterar"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Alteração"));
    // Copied whole before the fields are filled, so that members without a field survive
    // confirmar's partial overwrite.
    credito = c;
    efinanceira->setText(c.CODBANCO);
    // The names must reach the labels too: confirmar refuses an empty one, and here the codes
    // cannot be looked up again.
    lfinanceira->setText(c.nomeBanco);
    ecliente->setText(c.CODCLIENTE);
    lcliente->setText(c.nomeCliente);
    core::mostrarData(edata, c.DATA);
    core::mostrarData(eressarcimento, c.DATA_PGTO);
    evalor->setText(dinheiro(c.VALOR));
    eobs->setText(c.OBS);
    eproposta->setText(c.PROPOSTA);
    ebordero->setText(c.BORDERO);
    evenda->setText(c.CODVENDA);
    for (QLineEdit* e : {efinanceira, ecliente, edata, evenda})
        e->setReadOnly(true);
    // The buttons clear the code and search from program code, which setReadOnly does not stop, so
    // they are disabled as well.
    bfinanceira->setEnabled(false);
    bcliente->setEnabled(false);
    eproposta->setFocus();
}

// ---- settlement

TfrmFinanceira_Pgto::TfrmFinanceira_Pgto(AmbienteFinanceira& amb, const CreditoFinanceira& c, QWidget* pai)
    : QDialog(pai), amb_(amb), c_(c) {
    setObjectName(QStringLiteral("frmFinanceira_Pgto"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Baixa "));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edata = campoData();
    evalor = new QLineEdit;
    core::campoNumerico(evalor);
    g->addWidget(new QLabel(QStringLiteral("Data:")), 0, 0);
    g->addWidget(edata, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor Recebido:")), 1, 0);
    g->addWidget(evalor, 1, 1);
    l->addLayout(g);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bconfirmar = botao(QStringLiteral("Confirmar"), "bconfirmar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    bl->addWidget(bconfirmar);
    bl->addWidget(bcancelar);
    l->addLayout(bl);
    connect(bconfirmar, &QPushButton::clicked, this, &TfrmFinanceira_Pgto::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    core::mostrarData(edata, amb_.hoje);
    evalor->setText(dinheiro(c.VALOR));
    edata->setFocus();
}

// Settles the credit inside the dialog, unlike the entry form, which leaves storing to its caller.
// The order matters: baixarFinanceira, then the log, then accept, so a failure writes no log entry
// and leaves the dialog open with the typed data.
void TfrmFinanceira_Pgto::confirmar() {
    const auto data = core::lerCampoData(edata);
    if (data.estado != core::DataDigitada::Valida) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Favor informar a data!"));
        edata->setFocus();
        return;
    }
    const auto valor = Moeda::deDigitado(evalor->text().trimmed());
    if (!valor) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Valor Inválido"));
        evalor->setFocus();
        return;
    }
    try {
        baixarFinanceira(amb_.econexao2, c_.CODIGO, *valor, data.data);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    logar(amb_, QStringLiteral("Baixou Mov.Financeira - CodVenda: ") + c_.CODVENDA, 3);
    accept();
}

// ---- reports

Tfrmlista_financeira::Tfrmlista_financeira(AmbienteFinanceira& amb, QWidget* pai) : QDialog(pai), amb_(amb) {
    setObjectName(QStringLiteral("frmlista_financeira"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Relatórios"));
    // The viewer is held in a callable, so visualizar does not depend on how the document is
    // shown; with an empty one the report is generated but not displayed.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    crelatorio = new QComboBox;
    crelatorio->addItem(QStringLiteral("RELAÇÃO"));
    ccliente = new QComboBox;
    ccliente->addItems({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")});
    cfinanceira = new QComboBox;
    cfinanceira->addItems({QStringLiteral("TODAS"), QStringLiteral("SELECIONAR")});
    csituacao = new QComboBox;
    csituacao->addItems({QStringLiteral("TODOS"), QStringLiteral("ABERTO"), QStringLiteral("BAIXADO")});
    cperiodo = new QComboBox;
    cperiodo->addItems({QStringLiteral("PAGAMENTO"), QStringLiteral("VENDA")});
    einicio = campoData();
    efim = campoData();
    int r = 0;
    for (auto [rotulo, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Relatório:", crelatorio}, {"Cliente:", ccliente}, {"Financeira:", cfinanceira},
             {"Situação:", csituacao}, {"Período:", cperiodo}, {"Início:", einicio}, {"Fim:", efim}}) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo)), r, 0);
        g->addWidget(w, r++, 1);
    }
    ccliente->setMinimumWidth(320);
    l->addLayout(g);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bvisualizar = botao(QStringLiteral("Visualizar"), "bvisualizar");
    bfechar = botao(QStringLiteral("ESC | Fechar"), "bfechar");
    bl->addWidget(bvisualizar);
    bl->addWidget(bfechar);
    l->addLayout(bl);
    connect(bvisualizar, &QPushButton::clicked, this, &Tfrmlista_financeira::visualizar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    core::filtroSelecionar(ccliente, [this]() -> std::optional<QString> {
        const auto codigo = cadastros::localizarCliente(this);
        const auto c = codigo && !codigo->isEmpty() ? lerClienteCredito(amb_.econexao2, *codigo) : std::nullopt;
        if (!c)
            return std::nullopt;
        return c->CODIGO + QLatin1Char(' ') + c->NOME;
    });
    core::filtroSelecionar(cfinanceira, [this]() -> std::optional<QString> {
        const auto f = localizarFinanceira(this, amb_.econexao2);
        if (!f)
            return std::nullopt;
        return f->NUMERO + QLatin1Char(' ') + f->BANCO;
    });
    // Both ends of the period start on the DATA of record 000099 in c000045. Today stands in when
    // the row is missing, its date is invalid or the query fails, so none of these stops the
    // dialog from opening.
    QDate geral = amb_.hoje;
    try {
        db::Consulta q(amb_.econexao2, QStringLiteral("select DATA from c000045 where CODIGO = '000099'"));
        if (q.proxima() && q.data(QStringLiteral("DATA")).isValid())
            geral = q.data(QStringLiteral("DATA"));
    } catch (const std::exception&) {
    }
    core::mostrarData(einicio, geral);
    core::mostrarData(efim, geral);
}

// Reads the period and situation combos by position, so the order of their items in the
// constructor counts: swapping ABERTO and BAIXADO there would swap the two filters here.
void Tfrmlista_financeira::visualizar() {
    RelatorioFinanceira r;
    const auto de = core::lerCampoData(einicio);
    const auto ate = core::lerCampoData(efim);
    if (de.estado != core::DataDigitada::Valida || ate.estado != core::DataDigitada::Valida) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Data Inválida"));
        return;
    }
    r.filtro.de = de.data;
    r.filtro.ate = ate.data;
    r.filtro.periodo = cperiodo->currentIndex() == 0 ? PeriodoFinanceira::Pagamento : PeriodoFinanceira::Venda;
    r.filtro.situacao = csituacao->currentIndex() == 1   ? SituacaoFinanceira::Aberto
                        : csituacao->currentIndex() == 2 ? SituacaoFinanceira::Baixada
                                                         : SituacaoFinanceira::Todas;
    r.textoSituacao = csituacao->currentText();
    // Positions 0 and 1 are the fixed entries and set no filter. From 2 on the text starts with
    // the code: 000123 ABC gives 000123 through left(6), which counts on client codes of six
    // characters.
    if (ccliente->currentIndex() > 1) {
        r.filtro.codcliente = ccliente->currentText().left(6);
        r.textoCliente = ccliente->currentText();
    }
    if (cfinanceira->currentIndex() > 1) {
        // Cuts at the first space and not at a fixed width, so codes of different lengths work: 12
        // ABC gives 12. The code itself must hold no space.
        r.filtro.codbanco = cfinanceira->currentText().section(QLatin1Char(' '), 0, 0);
        r.textoFinanceira = cfinanceira->currentText();
    }
    platform::Documento doc;
    try {
        doc = gerarRelatorioFinanceira(amb_.Conexao, amb_.ConexaoLocal, r);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    logar(amb_, QStringLiteral("Abriu Relatorio MOVIMENTO DE FINANCEIRA"), 0);
    if (mostrar)
        mostrar(doc);
}

// ---- the movement screen

TfrmFinanceira::TfrmFinanceira(const AmbienteFinanceira& amb, QWidget* pai) : QDialog(pai), amb_(amb) {
    setObjectName(QStringLiteral("frmFinanceira"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Movimento"));
    resize(1100, 600);
    auto* l = new QVBoxLayout(this);
    auto* f = new QHBoxLayout;
    f->addWidget(new QLabel(QStringLiteral("Financeira:")));
    ed_cod_financeira = new QLineEdit;
    ed_cod_financeira->setMaxLength(6);
    ed_cod_financeira->setMaximumWidth(70);
    f->addWidget(ed_cod_financeira);
    bfinanceira = botao(QStringLiteral("..."), "bfinanceira");
    f->addWidget(bfinanceira);
    lfinanceira = new QLabel;
    lfinanceira->setMinimumWidth(200);
    f->addWidget(lfinanceira);
    f->addWidget(new QLabel(QStringLiteral("Período:")));
    combo_periodo = new QComboBox;
    combo_periodo->addItems({QStringLiteral("Pagamento"), QStringLiteral("Venda")});
    f->addWidget(combo_periodo);
    edata1 = campoData();
    edata2 = campoData();
    f->addWidget(edata1);
    f->addWidget(new QLabel(QStringLiteral("a")));
    f->addWidget(edata2);
    f->addWidget(new QLabel(QStringLiteral("Situação:")));
    combo_situacao = new QComboBox;
    combo_situacao->addItems({QStringLiteral("Todas"), QStringLiteral("Aberto"), QStringLiteral("Baixada")});
    f->addWidget(combo_situacao);
    bfiltrar = botao(QStringLiteral("Filtrar"), "bfiltrar");
    f->addWidget(bfiltrar);
    f->addStretch();
    l->addLayout(f);

    // The ten columns follow the order of the cols array in filtrar. A column added or moved here
    // must change there too, along with the loop bound and the right-aligned positions 7 and 8.
    grade = new QTableWidget(0, 10);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Venda Nº"), QStringLiteral("Cliente"),
                                      QStringLiteral("Financeira"), QStringLiteral("Proposta"),
                                      QStringLiteral("Borderô"), QStringLiteral("Ressarcimento"),
                                      QStringLiteral("Valor"), QStringLiteral("Valor Pago"),
                                      QStringLiteral("Situação")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    l->addWidget(grade, 1);
    auto* obs = new QHBoxLayout;
    obs->addWidget(new QLabel(QStringLiteral("Observação:")));
    lobs = new QLabel;
    obs->addWidget(lobs, 1);
    obs->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:")));
    lquantidade = new QLabel;
    lquantidade->setMinimumWidth(50);
    obs->addWidget(lquantidade);
    obs->addWidget(new QLabel(QStringLiteral("Total:")));
    ltotal = new QLabel;
    ltotal->setMinimumWidth(100);
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    obs->addWidget(ltotal);
    l->addLayout(obs);
    auto* bl = new QHBoxLayout;
    bincluir = botao(QStringLiteral("F2 | Incluir"), "bincluir");
    balterar = botao(QStringLiteral("F3 | Alterar"), "balterar");
    bexcluir = botao(QStringLiteral("F4 | Excluir"), "bexcluir");
    bliquidar = botao(QStringLiteral("F5 | Baixar"), "bliquidar");
    bitbtn5 = botao(QStringLiteral("F7 | Relatórios"), "bitbtn5");
    bfechar = botao(QStringLiteral("ESC | Sair"), "bfechar");
    for (QPushButton* b : {bincluir, balterar, bexcluir, bliquidar, bitbtn5})
        bl->addWidget(b);
    bl->addStretch();
    bl->addWidget(bfechar);
    l->addLayout(bl);

    connect(bfiltrar, &QPushButton::clicked, this, &TfrmFinanceira::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &TfrmFinanceira::incluir);
    connect(balterar, &QPushButton::clicked, this, &TfrmFinanceira::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmFinanceira::excluir);
    connect(bliquidar, &QPushButton::clicked, this, &TfrmFinanceira::baixar);
    connect(bitbtn5, &QPushButton::clicked, this, &TfrmFinanceira::relatorios);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bfinanceira, &QPushButton::clicked, this, [this] {
        ed_cod_financeira->clear();
        escolherFinanceira();
    });
    connect(grade, &QTableWidget::currentCellChanged, this, [this] {
        const CreditoFinanceira* c = atual();
        lobs->setText(c ? c->OBS : QString());
    });
    ed_cod_financeira->installEventFilter(this);

    // The wide range keeps the dates from narrowing the first list, and position 1 limits it to
    // open credits. These values must be set before filtrar, which reads the widgets and refuses
    // invalid dates.
    core::mostrarData(edata1, QDate(1900, 1, 1));
    core::mostrarData(edata2, QDate(2100, 12, 31));
    combo_situacao->setCurrentIndex(1);
    filtrar();
}

// Works like the entry form's method, but only prepares the filter: the grid does not change until
// filtrar runs. A cancelled search empties code and label, which also lifts the financeira filter.
void TfrmFinanceira::escolherFinanceira() {
    try {
        const QString numero = ed_cod_financeira->text().trimmed();
        std::optional<Financeira> f;
        if (!numero.isEmpty()) {
            f = lerFinanceira(amb_.econexao2, numero);
            if (!f) {
                core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
                return;
            }
        } else {
            f = localizarFinanceira(this, amb_.econexao2);
        }
        ed_cod_financeira->setText(f ? f->NUMERO : QString());
        lfinanceira->setText(f ? f->BANCO : QString());
        if (f)
            combo_periodo->setFocus();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

// Finds the record by grid row, relying on the grid keeping the order of linhas_; letting the user
// sort the grid would break that. Without a selection it returns null. The pointer leads into
// linhas_ and dies when filtrar replaces the rows, so copy the record before a reload.
const CreditoFinanceira* TfrmFinanceira::atual() const {
    const int r = grade->currentRow();
    return r >= 0 && r < int(linhas_.size()) ? &linhas_[size_t(r)] : nullptr;
}

// Reloads linhas_ and redraws the grid from it. The dates are checked and the query runs before
// anything changes, so an invalid date or a failed query leaves rows, selection and totals as they
// were.
void TfrmFinanceira::filtrar() {
    FiltroFinanceira f;
    // While the label is empty no lookup has filled it, so a typed code is left out of the filter.
    f.codbanco = lfinanceira->text().isEmpty() ? QString() : ed_cod_financeira->text().trimmed();
    f.periodo = combo_periodo->currentIndex() == 0 ? PeriodoFinanceira::Pagamento : PeriodoFinanceira::Venda;
    f.situacao = combo_situacao->currentIndex() == 1   ? SituacaoFinanceira::Aberto
                 : combo_situacao->currentIndex() == 2 ? SituacaoFinanceira::Baixada
                                                       : SituacaoFinanceira::Todas;
    const auto de = core::lerCampoData(edata1);
    const auto ate = core::lerCampoData(edata2);
    if (de.estado != core::DataDigitada::Valida || ate.estado != core::DataDigitada::Valida) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Data Inválida"));
        return;
    }
    f.de = de.data;
    f.ate = ate.data;
    // The selection is remembered by CODIGO and not by row, since the record may move in the new
    // list. It must be read before linhas_ is replaced.
    const QString antes = atual() ? atual()->CODIGO : QString();
    try {
        linhas_ = listarFinanceira(amb_.econexao2, f);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    // Resizing and selecting would emit currentCellChanged while the grid and linhas_ are out of
    // step. The block lasts until the method returns, which is why lobs is set by hand at the end.
    const QSignalBlocker bloqueio(grade);
    grade->setRowCount(int(linhas_.size()));
    Moeda total;
    // Falls back to the first row, or to no row when the list is empty. If the selected record
    // moved from row 3 to row 5, voltar becomes 5; if it was deleted, no CODIGO matches and voltar
    // stays 0.
    int voltar = linhas_.empty() ? -1 : 0;
    for (int i = 0; i < int(linhas_.size()); ++i) {
        const CreditoFinanceira& c = linhas_[size_t(i)];
        // Adds VALOR for each listed row, settled or not, and never VALOR_PAGO: rows of 100.00 and
        // 50.50 give 150.50.
        total += c.VALOR;
        if (c.CODIGO == antes)
            voltar = i;
        // SITUACAO 1 reads as ABERTO and any other value as BAIXADO, the same test by which
        // alterar and baixar decide what is allowed.
        const QString cols[] = {textoData(c.DATA),    c.CODVENDA, c.nomeCliente, c.nomeBanco, c.PROPOSTA, c.BORDERO,
                                textoData(c.DATA_PGTO), dinheiro(c.VALOR), dinheiro(c.VALOR_PAGO),
                                c.SITUACAO == 1 ? QStringLiteral("ABERTO") : QStringLiteral("BAIXADO")};
        for (int k = 0; k < 10; ++k) {
            auto* item = new QTableWidgetItem(cols[k]);
            if (k == 7 || k == 8)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(i, k, item);
        }
    }
    grade->setCurrentCell(voltar, 0);
    lquantidade->setText(QString::number(linhas_.size()));
    ltotal->setText(dinheiro(total));
    lobs->setText(atual() ? atual()->OBS : QString());
}

// Follows the same rule as logar. It is called after the database call has returned, so a failed
// deletion or reversal leaves no entry.
void TfrmFinanceira::registrar(const QString& texto, int nivel) {
    try {
        if (amb_.idUC != 0)
            core::logUC(amb_.conn, amb_.idUC, texto, nivel);
    } catch (const std::exception&) {
    }
}

// Stores the record after the form has closed with Accepted, and reloads the list whether storing
// worked or not. Cancelling skips both.
void TfrmFinanceira::incluir() {
    Tfrmfinanceira_ficha ficha(amb_, this);
    if (ficha.exec() != QDialog::Accepted)
        return;
    try {
        incluirFinanceira(amb_.econexao2, ficha.credito);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    filtrar();
}

// Only an open credit can be altered; a settled one must first have its settlement reversed
// through baixar. The form works on its own copy, so c is not used again after exec.
void TfrmFinanceira::alterar() {
    const CreditoFinanceira* c = atual();
    if (!c)
        return;
    if (c->SITUACAO != 1) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
        return;
    }
    Tfrmfinanceira_alterar ficha(amb_, *c, this);
    if (ficha.exec() != QDialog::Accepted)
        return;
    try {
        alterarFinanceira(amb_.econexao2, ficha.credito);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    filtrar();
}

void TfrmFinanceira::excluir() {
    const CreditoFinanceira* c = atual();
    if (!c)
        return;
    // A missing autentica callback counts as a refusal. It is tested first because an empty one
    // must not be called.
    if (!amb_.autentica || !amb_.autentica(QStringLiteral("Excluir Lançamento"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    const CreditoFinanceira copia = *c;
    try {
        excluirFinanceira(amb_.econexao2, copia.CODIGO);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    registrar(QStringLiteral("Excluiu Mov.Financeira - CodVenda: ") + copia.CODVENDA, 3);
    filtrar();
}

// Serves both directions: an open credit goes to the settlement dialog, a settled one is offered
// for reversal. The copy keeps the record at hand for the dialog and the log, independent of
// linhas_.
void TfrmFinanceira::baixar() {
    const CreditoFinanceira* c = atual();
    if (!c)
        return;
    const CreditoFinanceira copia = *c;
    if (copia.SITUACAO == 1) {
        TfrmFinanceira_Pgto pgto(amb_, copia, this);
        // The dialog stores and logs by itself, so its result is not examined; after a cancel the
        // reload just runs the query again.
        pgto.exec();
        filtrar();
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Este lançamento já foi baixado! Deseja extornar a baixa?")))
        return;
    try {
        estornarFinanceira(amb_.econexao2, copia.CODIGO);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    registrar(QStringLiteral("Estornou Baixa Mov.Financeira - CodVenda: ") + copia.CODVENDA, 3);
    filtrar();
}

void TfrmFinanceira::relatorios() { Tfrmlista_financeira(amb_, this).exec(); }

// Keys arrive here when the focused widget has not used them. F8 repeats F5, and Delete repeats
// F4. Escape is left to QDialog, which rejects the dialog just as bfechar does.
void TfrmFinanceira::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: incluir(); return;
    case Qt::Key_F3: alterar(); return;
    case Qt::Key_F4:
    case Qt::Key_Delete: excluir(); return;
    case Qt::Key_F5:
    case Qt::Key_F8: baixar(); return;
    case Qt::Key_F7: relatorios(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// Enter in the code field runs the lookup and is consumed, so the dialog does not act on it as
// well.
bool TfrmFinanceira::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == ed_cod_financeira && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            escolherFinanceira();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace financeiro
