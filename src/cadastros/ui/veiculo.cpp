/*
 * Runs two vehicle registration forms, one for the business's own vehicles and one for clients'
 * vehicles, over a shared browser of codes. The base holds the code list and the current position;
 * a move picks a code, and the derived form's mostrar loads that row into the fields and into
 * lido_. Saving overlays a copy of lido_ with the fields, stores it and reads the list again.
 * Lookup dialogs answer through the data module's vretorno1. A derived constructor must create its
 * fields and fill editaveis_ before it calls recarregar and aplicarEstado.
 */
#include "cadastros/ui/veiculo.h"

#include "cadastros/erro.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_cliente_veiculo.h"
#include "cadastros/ui/xloc_veiculo.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace cadastros {

namespace {

// The three connections are passed by position, so their order must follow what ConexoesCliente
// expects.
ConexoesCliente conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCliente{m.Conexao, m.econexao2, m.conn};
}

QLineEdit* campo(int largura, bool maiusculas = true) {
    auto* e = new QLineEdit;
    e->setMaxLength(largura);
    if (maiusculas)
        core::campoMaiusculas(e);
    return e;
}

QComboBox* lista(const QStringList& itens) {
    auto* c = new QComboBox;
    // The blank entry comes first, so a record with an empty value has an entry to select and the
    // user can clear a choice.
    c->addItem(QString());
    c->addItems(itens);
    return c;
}

// A stored value outside the fixed list is appended and selected; without that, the box would go
// on showing the previous record's choice and saving would write it. The appended entry stays in
// the list for later records.
void escolher(QComboBox* c, const QString& valor) {
    const int i = c->findText(valor);
    if (i >= 0)
        c->setCurrentIndex(i);
    else {
        c->addItem(valor);
        c->setCurrentIndex(c->count() - 1);
    }
}

// Shows a refusal with its own title and puts the focus on its field.
void mostrarRecusa(const ErroCadastro& e, QWidget* foco) {
    core::dialogos().erro(e.titulo(), e.texto());
    if (foco)
        foco->setFocus();
}

}  // namespace

TelaVeiculoBase::TelaVeiculoBase(QWidget* pai) : core::TelaCadastro(QStringLiteral("000054"), pai) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    eCODIGO = campo(6);
    eCODIGO->setReadOnly(true);
    // drawn by the program, never typed
    eCODIGO->setEnabled(false);
    eCODIGO->setMaximumWidth(100);
    ePLACA = campo(10);
    eANO = campo(10);
    eOBS1 = campo(80);
    eOBS2 = campo(80);
    eOBS3 = campo(80);
    cCOMBUSTIVEL = lista(listaCombustivel());
    cUF = lista(listaUFVeiculo());
}

// Needs eOBS3, which the base constructor creates. pos counts up from 0, so the four buttons land
// in front of whatever barraBotoes already holds.
void TelaVeiculoBase::montarBotoes() {
    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    bprimeiro->setObjectName(QStringLiteral("bprimeiro"));
    banterior->setObjectName(QStringLiteral("banterior"));
    bproximo->setObjectName(QStringLiteral("bproximo"));
    bultimo->setObjectName(QStringLiteral("bultimo"));
    int pos = 0;
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setAutoDefault(false);
        b->setFixedWidth(36);
        barraBotoes->insertWidget(pos++, b);
    }
    // The lambdas read indice_ and codigos_ at the moment of the click, so a reread list needs no
    // new connections. They may ask for a position outside the list; mover corrects it.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(indice_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(indice_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(int(codigos_.size()) - 1); });
    // Enter in the last note line goes to "Gravar"
    connect(eOBS3, &QLineEdit::returnPressed, this, [this] {
        if (editando())
            bgravar->setFocus();
    });
}

// Brings the requested position into range before showing it. With five codes, 5 becomes 4 and -1
// becomes 0, so the step buttons stop at the ends. An empty list is handled apart, because
// std::clamp requires a lower bound no greater than the upper one, and here they would be 0 and
// -1.
void TelaVeiculoBase::mover(int indice) {
    if (codigos_.isEmpty())
        indice = -1;
    else
        indice = std::clamp(indice, 0, int(codigos_.size()) - 1);
    indice_ = indice;
    mostrar(indice >= 0 ? codigos_[indice] : QString());
}

// In a list A, B, C, the code C gives position 2; no code, or one that is gone, gives 0, the first
// row. mover then calls mostrar, so the fields and lido_ are refreshed even when the position is
// unchanged.
void TelaVeiculoBase::recarregar(const QString& CODIGO) {
    codigos_ = lerCodigos();
    const int i = CODIGO.isEmpty() ? 0 : int(codigos_.indexOf(CODIGO));
    mover(i < 0 ? 0 : i);
}

// A code that is not in the list leaves the form where it is, which covers the empty answer of a
// lookup closed without a choice.
void TelaVeiculoBase::posicionar(const QString& CODIGO) {
    if (codigos_.contains(CODIGO))
        mover(int(codigos_.indexOf(CODIGO)));
}

void TelaVeiculoBase::travar(bool travado) {
    for (QWidget* w : editaveis_)
        w->setEnabled(!travado);
}

QString TelaVeiculoBase::codigoAtual() const { return indice_ >= 0 ? codigos_.value(indice_) : QString(); }

// ---------------------------------------------------------------- own vehicles

Tfrmveiculo::Tfrmveiculo(QWidget* pai) : TelaVeiculoBase(pai) {
    setObjectName(QStringLiteral("Tfrmveiculo"));
    setWindowTitle(QStringLiteral("VEÍCULOS | Ficha de Cadastro"));
    auto* titulo = new QLabel(QStringLiteral("VEÍCULOS | Ficha de Cadastro"));
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);
    corpo->addWidget(titulo);
    eNOME = campo(20);
    eCIDADE = campo(50);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Código:"), eCODIGO);
    form->addRow(QStringLiteral("Descrição:"), eNOME);
    form->addRow(QStringLiteral("Ano/Modelo:"), eANO);
    form->addRow(QStringLiteral("Placa:"), ePLACA);
    form->addRow(QStringLiteral("Combustível:"), cCOMBUSTIVEL);
    form->addRow(QStringLiteral("UF Placa:"), cUF);
    form->addRow(QStringLiteral("Cidade:"), eCIDADE);
    form->addRow(QStringLiteral("Obs.:"), eOBS1);
    form->addRow(QString(), eOBS2);
    form->addRow(QString(), eOBS3);
    corpo->addLayout(form);
    corpo->addStretch(1);
    // eCODIGO stays out of this list: travar(false) enables what is in it, and the code must
    // remain disabled.
    editaveis_ = {eNOME, eANO, ePLACA, cCOMBUSTIVEL, cUF, eCIDADE, eOBS1, eOBS2, eOBS3};
    montarBotoes();
    prepararCampos(this);
    definirExclusao(QStringLiteral("Excluir veiculo"), 3);
    resize(640, 460);
    recarregar();
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Veiculo"));
}

QStringList Tfrmveiculo::lerCodigos() { return codigosVeiculos(core::frmmodulo().Conexao); }

// An empty code skips the query, and a code with no row gives no value; both end in a default
// Veiculo, so the fields are emptied instead of keeping the previous record.
void Tfrmveiculo::mostrar(const QString& CODIGO) {
    const std::optional<Veiculo> v = CODIGO.isEmpty() ? std::nullopt : lerVeiculo(core::frmmodulo().Conexao, CODIGO);
    lido_ = v.value_or(Veiculo{});
    eCODIGO->setText(lido_.CODIGO);
    eNOME->setText(lido_.NOME);
    eANO->setText(lido_.ANO);
    ePLACA->setText(lido_.PLACA);
    escolher(cCOMBUSTIVEL, lido_.COMBUSTIVEL);
    escolher(cUF, lido_.UFPLACA);
    eCIDADE->setText(lido_.CIDADE);
    eOBS1->setText(lido_.OBS1);
    eOBS2->setText(lido_.OBS2);
    eOBS3->setText(lido_.OBS3);
}

// mostrar({}) must come first: it blanks the fields and replaces lido_, so a code drawn before it
// would be wiped out.
bool Tfrmveiculo::aoIncluir() {
    mostrar({});
    lido_.CODIGO = sortearCodigo();
    eCODIGO->setText(lido_.CODIGO);
    return true;
}

bool Tfrmveiculo::aoAlterar() {
    if (eCODIGO->text().trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

// Works on a copy of lido_, so a member without a field keeps the value read and lido_ still
// describes the row before the change, as an alteration needs. When gravarVeiculo throws
// ErroCadastro, the typed values stay on the form, since recarregar is not reached.
bool Tfrmveiculo::aoGravar() {
    Veiculo v = lido_;
    v.CODIGO = eCODIGO->text();
    v.NOME = eNOME->text();
    v.ANO = eANO->text();
    v.PLACA = ePLACA->text();
    v.COMBUSTIVEL = cCOMBUSTIVEL->currentText();
    v.UFPLACA = cUF->currentText();
    v.CIDADE = eCIDADE->text();
    v.OBS1 = eOBS1->text();
    v.OBS2 = eOBS2->text();
    v.OBS3 = eOBS3->text();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        gravarVeiculo(conexoes(), v, novo, operadorAtual(), novo ? core::linhaNova : &lido_);
    } catch (const ErroCadastro& e) {
        mostrarRecusa(e, eNOME);
        return false;
    }
    recarregar(v.CODIGO);
    return true;
}

// Rereading by lido_.CODIGO discards what was typed. After a cancelled inclusion that is the drawn
// code; if the list does not have it, recarregar goes to the first row.
void Tfrmveiculo::aoCancelar() { recarregar(lido_.CODIGO); }
void Tfrmveiculo::aoRecarregar() { recarregar(lido_.CODIGO); }

void Tfrmveiculo::aoExcluir() {
    if (codigoAtual().isEmpty())
        return;
    // the release was asked by the screen before this point
    excluirVeiculo(conexoes(), codigoAtual(), operadorAtual(), [](const QString&, int) { return true; });
    recarregar();
}

void Tfrmveiculo::aoLocalizar() {
    core::frmmodulo().vsql_localizar.clear();
    // The lookups share vretorno1, so an answer left by another one would be taken as this
    // dialog's choice if it were not cleared.
    core::frmmodulo().vretorno1.clear();
    Tfrmxloc_veiculo d(this);
    d.exec();
    posicionar(core::frmmodulo().vretorno1);
}

void Tfrmveiculo::aplicarEstado(core::EstadoCadastro estado) {
    const bool navegando = estado == core::EstadoCadastro::Navegando;
    // The fields must be unlocked before the focus call, because Qt gives no focus to a disabled
    // widget.
    travar(navegando);
    if (!navegando)
        eNOME->setFocus();
}

// Demands a name when the focus leaves eNOME, except on the way to bcancelar, so an unfinished
// record can still be abandoned. The zero timer returns the focus after the change in progress has
// finished, and is dropped if the field is destroyed first.
void Tfrmveiculo::aoSairCampo(QWidget* c) {
    if (c == eNOME && eNOME->text().trimmed().isEmpty() && focusWidget() != bcancelar) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar um nome válido para este registro!"));
        QTimer::singleShot(0, eNOME, [e = eNOME] { e->setFocus(); });
    }
}

// ------------------------------------------------------------ clients' vehicles

Tfrmcliente_veiculo::Tfrmcliente_veiculo(QWidget* pai) : TelaVeiculoBase(pai) {
    setObjectName(QStringLiteral("Tfrmcliente_veiculo"));
    setWindowTitle(QStringLiteral("Clientes - Cadastro de Veículos"));
    eCODCLIENTE = campo(6);
    core::larguraPara(eCODCLIENTE, QStringLiteral("0000000"));
    bcliente = new QPushButton(QStringLiteral("..."));
    bcliente->setAutoDefault(false);
    bcliente->setFixedWidth(32);
    lcliente = new QLabel;
    lcliente->setObjectName(QStringLiteral("lcliente"));
    auto* linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(eCODCLIENTE);
    linhaCliente->addWidget(bcliente);
    linhaCliente->addWidget(lcliente, 1);
    eVEICULO = campo(30);
    // Narrows the ten characters set by the base constructor to eight for this form.
    ePLACA->setMaxLength(8);
    eCOR = campo(10);
    eRENAVAM = campo(30);
    eCHASSI = campo(40);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Código:"), eCODIGO);
    form->addRow(QStringLiteral("Cliente:"), linhaCliente);
    form->addRow(QStringLiteral("Veículo:"), eVEICULO);
    form->addRow(QStringLiteral("Placa:"), ePLACA);
    form->addRow(QStringLiteral("UF:"), cUF);
    form->addRow(QStringLiteral("Ano/Modelo:"), eANO);
    form->addRow(QStringLiteral("Combustível:"), cCOMBUSTIVEL);
    form->addRow(QStringLiteral("Cor:"), eCOR);
    form->addRow(QStringLiteral("Renavam:"), eRENAVAM);
    form->addRow(QStringLiteral("Chassi:"), eCHASSI);
    form->addRow(QStringLiteral("Obs.:"), eOBS1);
    form->addRow(QString(), eOBS2);
    form->addRow(QString(), eOBS3);
    corpo->addLayout(form);
    corpo->addStretch(1);
    // bcliente is included so that the client lookup, which writes into the form, is locked while
    // browsing.
    editaveis_ = {eCODCLIENTE, bcliente, eVEICULO, ePLACA, cUF, eANO, cCOMBUSTIVEL, eCOR, eRENAVAM, eCHASSI,
                  eOBS1, eOBS2, eOBS3};
    montarBotoes();
    prepararCampos(this);
    definirExclusao(QStringLiteral("Excluir veiculo"), 4);
    connect(bcliente, &QPushButton::clicked, this, &Tfrmcliente_veiculo::procurarCliente);
    resize(680, 520);
    recarregar();
    aplicarEstado(core::EstadoCadastro::Navegando);
}

QStringList Tfrmcliente_veiculo::lerCodigos() { return codigosClienteVeiculos(core::frmmodulo().Conexao); }

void Tfrmcliente_veiculo::mostrar(const QString& CODIGO) {
    const std::optional<ClienteVeiculo> v =
        CODIGO.isEmpty() ? std::nullopt : lerClienteVeiculo(core::frmmodulo().Conexao, CODIGO);
    lido_ = v.value_or(ClienteVeiculo{});
    eCODIGO->setText(lido_.CODIGO);
    eCODCLIENTE->setText(lido_.CODCLIENTE);
    eVEICULO->setText(lido_.VEICULO);
    ePLACA->setText(lido_.PLACA);
    escolher(cUF, lido_.UF);
    eANO->setText(lido_.ANO);
    escolher(cCOMBUSTIVEL, lido_.COMBUSTIVEL);
    eCOR->setText(lido_.COR);
    eRENAVAM->setText(lido_.RENAVAM);
    eCHASSI->setText(lido_.CHASSI);
    eOBS1->setText(lido_.OBS1);
    eOBS2->setText(lido_.OBS2);
    eOBS3->setText(lido_.OBS3);
    // Runs after eCODCLIENTE is filled, because the name is looked up from that field's text.
    mostrarCliente();
}

void Tfrmcliente_veiculo::mostrarCliente() {
    const QString codigo = eCODCLIENTE->text().trimmed();
    lcliente->setText(codigo.isEmpty() ? QString() : nomeDonoVeiculo(core::frmmodulo().Conexao, codigo));
}

bool Tfrmcliente_veiculo::aoIncluir() {
    mostrar({});
    lido_.CODIGO = sortearCodigo();
    eCODIGO->setText(lido_.CODIGO);
    return true;
}

bool Tfrmcliente_veiculo::aoAlterar() {
    if (eCODIGO->text().trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

bool Tfrmcliente_veiculo::aoGravar() {
    ClienteVeiculo v = lido_;
    v.CODIGO = eCODIGO->text();
    const QString cliente = eCODCLIENTE->text().trimmed();
    // A blank client is passed on as empty; other text goes through codigoClienteVeiculo, the same
    // conversion that aoSairCampo applies before looking the client up.
    v.CODCLIENTE = cliente.isEmpty() ? QString() : codigoClienteVeiculo(cliente);
    v.VEICULO = eVEICULO->text();
    v.PLACA = ePLACA->text();
    v.UF = cUF->currentText();
    v.ANO = eANO->text();
    v.COMBUSTIVEL = cCOMBUSTIVEL->currentText();
    v.COR = eCOR->text();
    v.RENAVAM = eRENAVAM->text();
    v.CHASSI = eCHASSI->text();
    v.OBS1 = eOBS1->text();
    v.OBS2 = eOBS2->text();
    v.OBS3 = eOBS3->text();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        gravarClienteVeiculo(core::frmmodulo().Conexao, v, novo, novo ? core::linhaNova : &lido_);
    } catch (const ErroCadastro& e) {
        mostrarRecusa(e, eVEICULO);
        return false;
    }
    recarregar(v.CODIGO);
    return true;
}

void Tfrmcliente_veiculo::aoCancelar() { recarregar(lido_.CODIGO); }
void Tfrmcliente_veiculo::aoRecarregar() { recarregar(lido_.CODIGO); }

void Tfrmcliente_veiculo::aoExcluir() {
    if (codigoAtual().isEmpty())
        return;
    excluirClienteVeiculo(core::frmmodulo().Conexao, codigoAtual(), [](const QString&, int) { return true; });
    recarregar();
}

void Tfrmcliente_veiculo::aoLocalizar() {
    core::frmmodulo().vsql_localizar.clear();
    core::frmmodulo().vretorno1.clear();
    Tfrmxloc_cliente_veiculo d(this);
    d.exec();
    posicionar(core::frmmodulo().vretorno1);
}

void Tfrmcliente_veiculo::aplicarEstado(core::EstadoCadastro estado) {
    const bool navegando = estado == core::EstadoCadastro::Navegando;
    travar(navegando);
    if (navegando)
        bincluir->setFocus();
    else
        eCODCLIENTE->setFocus();
}

// Closing the lookup without a choice leaves the client as it was. setText alone does not refresh
// lcliente, so mostrarCliente follows it.
void Tfrmcliente_veiculo::procurarCliente() {
    core::frmmodulo().vretorno1.clear();
    Tfrmxloc_cliente d(this);
    d.exec();
    const QString codigo = core::frmmodulo().vretorno1;
    if (codigo.isEmpty()) {
        eCODCLIENTE->setFocus();
        return;
    }
    eCODCLIENTE->setText(codigo);
    mostrarCliente();
    eVEICULO->setFocus();
}

// Leaving the client code rewrites it through codigoClienteVeiculo and then takes one of three
// ways: 000000 clears the name and moves to bcliente, a client that exists moves on to eVEICULO,
// and an unknown one brings a warning and then the lookup. Zero timers let the current focus
// change finish first.
void Tfrmcliente_veiculo::aoSairCampo(QWidget* c) {
    if (c == eCODCLIENTE) {
        const QString codigo = codigoClienteVeiculo(eCODCLIENTE->text());
        eCODCLIENTE->setText(codigo);
        if (codigo == QLatin1String("000000")) {
            lcliente->clear();
            QTimer::singleShot(0, bcliente, [b = bcliente] { b->setFocus(); });
            return;
        }
        lcliente->setText(nomeDonoVeiculo(core::frmmodulo().Conexao, codigo));
        if (lerCliente(core::frmmodulo().Conexao, codigo)) {
            QTimer::singleShot(0, eVEICULO, [e = eVEICULO] { e->setFocus(); });
            return;
        }
        core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        // The name is not demanded on the way back to the client code or its button, so the client
        // can be corrected while eVEICULO is blank.
        QTimer::singleShot(0, this, [this] { procurarCliente(); });
    } else if (c == eVEICULO && eVEICULO->text().trimmed().isEmpty() && focusWidget() != bcancelar &&
               focusWidget() != eCODCLIENTE && focusWidget() != bcliente) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar um nome válido para este registro!"));
        QTimer::singleShot(0, eVEICULO, [e = eVEICULO] { e->setFocus(); });
    }
}

}  // namespace cadastros
