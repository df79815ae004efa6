/*
 * Runs the entry screens of a service order: a base with header, report and services, and two
 * screens that add their own equipment panel and pages. The order lives in o_: codes, amounts,
 * services and products enter it as they are accepted, while plain texts and dates are copied when
 * gravar calls lerCampos. Changed amounts pass through totalizar, which refreshes the totals of
 * base and derived screen. gravar either stores the order and offers the print or hands a closed
 * one to the closing screen. The flag dentro_ keeps focus and cell signals from re-entering while
 * a dialog is open.
 */
#include "os/ui/os_tela.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/loc_fornecedor.h"
#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/loc_setor.h"
#include "cadastros/ui/loc_veiculo.h"
#include "cadastros/ui/veiculo.h"
#include "cadastros/ui/xloc_cliente.h"
#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "os/apoio_tela.h"
#include "produtos/ui/seletores_item.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace os {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QLocale kBrasil(QLocale::Portuguese, QLocale::Brazil);

// Display form of an amount, independent of the system's locale: 1234.5 becomes 1.234,50. The
// double serves the text alone; calculations stay in Moeda.
QString dinheiro(const Moeda& m) { return kBrasil.toString(m.toDouble(), 'f', 2); }
// Quantities carry three decimals, so 1.5 shows as 1,500.
QString quantidade(double q) { return kBrasil.toString(q, 'f', 3); }

// The lookups list the rows they are given by reference, so each list lives on.
const core::DefinicaoLista& listaFuncionariosAtivos() {
    static const core::DefinicaoLista d{.lista = cadastros::listaFuncionario().lista,
                                        .chave = QStringLiteral("NOME"),
                                        .ordem = QStringLiteral("NOME"),
                                        .condicao = QStringLiteral("SITUACAO = 1")};
    return d;
}
const core::DefinicaoLista& listaTecnicos() {
    static const core::DefinicaoLista d{.lista = cadastros::listaFuncionario().lista,
                                        .chave = QStringLiteral("NOME"),
                                        .ordem = QStringLiteral("NOME"),
                                        .condicao = QStringLiteral("SITUACAO = 1 and F_TECNICO = 1")};
    return d;
}
const core::DefinicaoLista& listaFornecedoresPorNome() {
    static const core::DefinicaoLista d{.lista = cadastros::listaFornecedor().lista,
                                        .chave = QStringLiteral("NOME"),
                                        .ordem = QStringLiteral("NOME")};
    return d;
}

// Treats a row with an empty code like no row at all, so a caller that gets a value can rely on it
// being non-empty.
std::optional<QString> codigoDe(const std::optional<QVariantMap>& linha) {
    if (!linha)
        return std::nullopt;
    const QString c = linha->value(QStringLiteral("CODIGO")).toString();
    return c.isEmpty() ? std::nullopt : std::optional<QString>(c);
}

// A lookup opened modally: the code of the row chosen in it.
template <class Janela>
std::optional<QString> codigoEscolhido(Janela&& x) {
    // The result of exec isn't consulted: what counts is whether the dialog reports a chosen row.
    // The forwarding reference lets callers pass a temporary, which lives until the call ends, or
    // a dialog they prepared first.
    x.exec();
    return codigoDe(x.escolhido());
}

// Default for the escolher callback: maps each kind of lookup to its dialog and gives back the
// chosen code. The dialogs are built on the spot and gone when the code returns.
std::optional<QString> abrirBusca(Busca busca, QWidget* pai) {
    switch (busca) {
    case Busca::Atendente: return codigoEscolhido(cadastros::Tfrmloc_funci(listaFuncionariosAtivos(), pai));
    case Busca::Tecnico: return codigoEscolhido(cadastros::Tfrmloc_funci(listaTecnicos(), pai));
    case Busca::TecnicoDoServico: {
        // A named dialog, because its title has to be changed before it opens; otherwise it is the
        // technicians' lookup.
        cadastros::Tfrmloc_funci x(listaTecnicos(), pai);
        x.setWindowTitle(QStringLiteral("Localizar Técnico"));
        return codigoEscolhido(x);
    }
    case Busca::Cliente: return codigoEscolhido(cadastros::Tfrmxloc_cliente(pai));
    case Busca::Setor: return codigoEscolhido(cadastros::Tfrmloc_setor(pai));
    case Busca::Veiculo: return codigoEscolhido(cadastros::Tfrmloc_veiculo(pai));
    case Busca::Terceiro:
        return codigoEscolhido(
            core::ListaLocalizar(listaFornecedoresPorNome(), QStringLiteral("Localizar Empresa (Tercerizada)"), pai));
    }
    return std::nullopt;
}

QLabel* nomeAoLado() {
    auto* l = new QLabel;
    l->setMinimumWidth(200);
    return l;
}

QPushButton* botaoBusca() {
    auto* b = new QPushButton(QStringLiteral("..."));
    // Keeps the button from taking Enter as the dialog's default; TelaOrdem::keyPressEvent decides
    // what Enter does.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// Six characters is the width that zerarcodigo pads the codes to. The sizing text has one digit
// more, which leaves some room beside the code.
QLineEdit* campoCodigo() {
    auto* e = new QLineEdit;
    e->setMaxLength(6);
    core::larguraPara(e, QStringLiteral("0000000"));
    return e;
}

// A code field's row in a grid: its caption, the code, the lookup button and the name beside it.
void linhaCodigo(QGridLayout* g, int linha, int coluna, const QString& rotulo, QLineEdit* codigo, QPushButton* botao,
                 QLabel* nome, int larguraNome = 1) {
    g->addWidget(new QLabel(rotulo), linha, coluna);
    g->addWidget(codigo, linha, coluna + 1);
    g->addWidget(botao, linha, coluna + 2);
    g->addWidget(nome, linha, coluna + 3, 1, larguraNome);
}

// A page led by a code field with its lookup, then captioned fields one a row,
// each spanning `largura` columns.
void paginaDeCodigo(QGridLayout* g, const QString& rotulo, QLineEdit* codigo, QPushButton* botao, QLabel* nome,
                    std::initializer_list<std::pair<const char*, QWidget*>> campos, int largura) {
    // The code row takes grid row 0 and the captioned fields follow from row 1. After the loop r
    // is the first free row, 7 for a page with six fields, and receives the stretch, so the fields
    // stay packed at the top.
    linhaCodigo(g, 0, 0, rotulo, codigo, botao, nome);
    int r = 1;
    for (const auto& [legenda, campo] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(legenda)), r, 0);
        g->addWidget(campo, r++, 1, 1, largura);
    }
    g->setColumnStretch(3, 1);
    g->setRowStretch(r, 1);
}

// A page's foot: its buttons on the left, its subtotal, discount and total on the right.
QHBoxLayout* linhaTotais(std::initializer_list<QPushButton*> botoes, QLineEdit* subtotal, QLineEdit* desconto,
                         QLineEdit* total) {
    auto* l = new QHBoxLayout;
    // The list may be empty: the vehicle screen shows totals without buttons.
    for (QPushButton* b : botoes) {
        b->setAutoDefault(false);
        l->addWidget(b);
    }
    l->addStretch();
    const std::pair<QString, QLineEdit*> campos[] = {{QStringLiteral("Subtotal:"), subtotal},
                                                     {QStringLiteral("Desconto:"), desconto},
                                                     {QStringLiteral("Total:"), total}};
    for (const auto& [rotulo, campo] : campos) {
        l->addWidget(new QLabel(rotulo));
        l->addWidget(campo);
    }
    return l;
}

// Reads a date field for storing. An empty field gives an invalid QDateTime, a good date gives
// midnight of that day, and an unreadable one throws a Recusa naming the field by rotulo, which
// gravar shows as a warning.
QDateTime diaDoCampo(const QLineEdit* e, const QString& rotulo) {
    const core::DataDigitada d = core::lerCampoData(e);
    if (d.estado == core::DataDigitada::Invalida)
        throw Recusa(QStringLiteral("A data informada em \"%1\" não é válida!").arg(rotulo), kAtencao);
    return d.estado == core::DataDigitada::Valida ? QDateTime(d.data, QTime(0, 0)) : QDateTime();
}

// Column positions of the services grid; SvColunas is their count and must stay last. The code
// relies on this order: Enter walks from SvCodigo to SvTecnico, and SvNomeTecnico is filled from
// the technician's code and can't be typed.
enum ColunaServico { SvCodigo, SvDescricao, SvComplemento, SvValor, SvTecnico, SvNomeTecnico, SvColunas };

// "Descrição do Serviço": a drop-down over the catalogue by description, each
// entry showing its code and value too; typing still works and is looked up.
class DelegadoServico : public QStyledItemDelegate {
public:
    DelegadoServico(db::Conexao& conexao, QObject* pai) : QStyledItemDelegate(pai), conexao_(conexao) {}
    // The catalogue is read when an editor opens, so services added meanwhile appear in the list.
    // The visible text joins description, code and value, while the bare description travels as
    // the item's data for setModelData.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* c = new QComboBox(pai);
        c->setEditable(true);
        // Typed text is looked up later by servicoEditado; without NoInsert, Enter would add it to
        // the list as if it were a service.
        c->setInsertPolicy(QComboBox::NoInsert);
        for (const ServicoCatalogo& s : servicosPorDescricao(conexao_))
            c->addItem(QStringLiteral("%1  |  %2  |  %3").arg(s.servico, s.codigo, dinheiro(s.valor)), s.servico);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        // Only the text is set, so the editor opens on what the cell shows, even when that matches
        // no entry of the list.
        static_cast<QComboBox*>(editor)->setEditText(i.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& i) const override {
        auto* c = static_cast<QComboBox*>(editor);
        // A picked entry is recognised by its full text and reduced to its description: "TROCA DE
        // OLEO  |  000012  |  80,00" becomes "TROCA DE OLEO". Text that is no entry goes on as
        // typed. Writing it to the model raises cellChanged, and servicoEditado does the actual
        // lookup.
        const int escolhido = c->findText(c->currentText());
        modelo->setData(i, escolhido >= 0 ? c->itemData(escolhido).toString() : c->currentText());
    }

private:
    db::Conexao& conexao_;
};

}  // namespace

// ---------------------------------------------------------------------------

TelaOrdem::TelaOrdem(const AmbienteOS& ambiente, Ordem ordem, bool somenteLeitura, QWidget* pai)
    : QDialog(pai), a_(ambiente), o_(std::move(ordem)), somenteLeitura_(somenteLeitura), novo_(!o_.lida) {
    // The lookups are reached through this member, so they can be replaced without touching the
    // fields wired to them. An empty function is allowed and counts as nothing chosen.
    escolher = abrirBusca;
    auto* raiz = new QVBoxLayout(this);

    auto* cab = new QGridLayout;
    enumero = new QLineEdit;
    edata = new QLineEdit;
    for (QLineEdit* e : {enumero, edata}) {
        e->setReadOnly(true);
        // Number and date are display fields: read-only and left out of the Tab order.
        e->setFocusPolicy(Qt::NoFocus);
        core::larguraPara(e, QStringLiteral("00/00/00000"));
    }
    eatendente = campoCodigo();
    batendente = botaoBusca();
    latendente = nomeAoLado();
    ctipo = new QComboBox;
    ctipo->addItems({QStringLiteral("INTERNA"), QStringLiteral("EXTERNA")});
    ecliente = campoCodigo();
    bcliente = botaoBusca();
    lcliente = nomeAoLado();
    esolicitante = new QLineEdit;
    esolicitante->setMaxLength(30);
    core::campoMaiusculas(esolicitante);
    cab->addWidget(new QLabel(QStringLiteral("Número:")), 0, 0);
    cab->addWidget(enumero, 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("Data:")), 0, 2);
    cab->addWidget(edata, 0, 3);
    linhaCodigo(cab, 0, 4, QStringLiteral("Atend.:"), eatendente, batendente, latendente);
    cab->addWidget(new QLabel(QStringLiteral("Tipo:")), 0, 8);
    cab->addWidget(ctipo, 0, 9);
    linhaCodigo(cab, 1, 0, QStringLiteral("Cliente:"), ecliente, bcliente, lcliente, 5);
    cab->addWidget(new QLabel(QStringLiteral("Solicitante:")), 1, 8);
    cab->addWidget(esolicitante, 1, 9);
    cab->setColumnStretch(7, 1);
    raiz->addLayout(cab);

    // An empty panel between header and pages. The derived constructors fill its grid, and they
    // also place catendimento and edefeito, which are created here because both screens share
    // them.
    equipamento_ = new QWidget;
    gradeEquipamento_ = new QGridLayout(equipamento_);
    gradeEquipamento_->setContentsMargins(0, 0, 0, 0);
    catendimento = new QComboBox;
    catendimento->addItems({QStringLiteral("AVULSO"), QStringLiteral("GARANTIA"), QStringLiteral("CONTRATO"),
                            QStringLiteral("REINCID.")});
    edefeito = memo();
    raiz->addWidget(equipamento_);

    paginas = new QTabWidget;
    // "Laudo"
    auto* laudo = new QWidget;
    auto* gl = new QGridLayout(laudo);
    csituacao = new QComboBox;
    // The position of these states doesn't matter, since loading and saving work by text, but the
    // texts must match the constants: gravar and situacaoMudou compare them with kFechada.
    csituacao->addItems({kAguardando, kExecutando, kFechada});
    gl->addWidget(new QLabel(QStringLiteral("Situação:")), 0, 0);
    gl->addWidget(csituacao, 0, 1, 1, 3);
    auto* gdet = new QGroupBox(QStringLiteral("Detectado (Parecer) / Previsão de Atendimento"));
    auto* gd = new QGridLayout(gdet);
    edetectado_data = new QLineEdit;
    core::campoData(edetectado_data);
    edetectado_hora = new QLineEdit;
    // The mask keeps its colon even when nothing is typed, so an empty time reads as ":";
    // lerCampos turns that into an empty text.
    edetectado_hora->setInputMask(QStringLiteral("99:99;_"));
    core::larguraPara(edetectado_hora, QStringLiteral("00:000"));
    etecnico = campoCodigo();
    btecnico = botaoBusca();
    ltecnico = nomeAoLado();
    esetor = campoCodigo();
    bsetor = botaoBusca();
    lsetor = nomeAoLado();
    edetectado = memo();
    gd->addWidget(new QLabel(QStringLiteral("Data:")), 0, 0);
    gd->addWidget(edetectado_data, 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("Hora:")), 0, 2);
    gd->addWidget(edetectado_hora, 0, 3);
    linhaCodigo(gd, 1, 0, QStringLiteral("Técnico:"), etecnico, btecnico, ltecnico, 2);
    linhaCodigo(gd, 2, 0, QStringLiteral("Setor/Lab:"), esetor, bsetor, lsetor, 2);
    gd->addWidget(new QLabel(QStringLiteral("Defeitos Detectados")), 3, 0, 1, 5);
    gd->addWidget(edetectado, 4, 0, 1, 5);
    gd->setColumnStretch(4, 1);
    gd->setRowStretch(4, 1);
    gl->addWidget(gdet, 1, 0, 1, 4);
    gl->setRowStretch(1, 1);
    auto* ginter = new QVBoxLayout;
    ginter->addWidget(new QLabel(QStringLiteral("Intervenções")));
    eintervencoes = memo();
    ginter->addWidget(eintervencoes, 1);
    // the report's texts take the page's height; the header's stay low
    for (QPlainTextEdit* m : {edetectado, eintervencoes})
        m->setMaximumHeight(QWIDGETSIZE_MAX);
    gconclusao = new QGroupBox(QStringLiteral("Conclusão"));
    auto* gc = new QGridLayout(gconclusao);
    econclusao = new QLineEdit;
    eentregue = new QLineEdit;
    core::campoData(econclusao);
    core::campoData(eentregue);
    // Watched by eventFilter, which fills in a date when a vehicle order's cursor enters the field
    // empty.
    econclusao->installEventFilter(this);
    eretirado = new QLineEdit;
    eretirado->setMaxLength(30);
    core::campoMaiusculas(eretirado);
    gc->addWidget(new QLabel(QStringLiteral("Data:")), 0, 0);
    gc->addWidget(econclusao, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Entregue:")), 1, 0);
    gc->addWidget(eentregue, 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Retirado por:")), 2, 0);
    gc->addWidget(eretirado, 2, 1);
    ginter->addWidget(gconclusao);
    gl->addLayout(ginter, 0, 4, 2, 1);
    gl->setColumnStretch(4, 1);
    paginas->addTab(laudo, QStringLiteral("F2 | Laudo"));

    // "Serviços"
    auto* serv = new QWidget;
    auto* sl = new QVBoxLayout(serv);
    gservicos = new QTableWidget(0, SvColunas);
    gservicos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição do Serviço"),
                                          QStringLiteral("COMPLEMENTO"), QStringLiteral("Valor-R$"),
                                          QStringLiteral("Cd.Técnico"), QStringLiteral("Nome do Técnico")});
    gservicos->horizontalHeader()->setSectionResizeMode(SvDescricao, QHeaderView::Stretch);
    gservicos->horizontalHeader()->setSectionResizeMode(SvComplemento, QHeaderView::Stretch);
    gservicos->horizontalHeader()->setSectionResizeMode(SvNomeTecnico, QHeaderView::Stretch);
    gservicos->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing on a cell starts its editor at once. Selection alone doesn't, so Enter and F11 on a
    // resting cell still reach eventFilter.
    gservicos->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    gservicos->installEventFilter(this);
    gservicos->setItemDelegateForColumn(SvDescricao, new DelegadoServico(a_.conexao, gservicos));
    sl->addWidget(gservicos, 1);
    eservico_subtotal = campoMoedaSomenteLeitura();
    eservico_desconto = campoMoedaEditavel();
    eservico_total = campoMoedaSomenteLeitura();
    bexcluir_servico = new QPushButton(QStringLiteral("F11 | Excluir "));
    sl->addLayout(linhaTotais({bexcluir_servico}, eservico_subtotal, eservico_desconto, eservico_total));
    paginas->addTab(serv, QStringLiteral("F3 | Serviços"));
    raiz->addWidget(paginas, 1);

    auto* baixo = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("F10 | Gravar"));
    bcancelar = new QPushButton(somenteLeitura ? QStringLiteral("Fechar") : QStringLiteral("ESC | Cancelar"));
    for (QPushButton* b : {bgravar, bcancelar})
        b->setAutoDefault(false);
    // Hidden, and not merely disabled, in a read-only screen; gravar tests the visibility because
    // F10 calls it without the button.
    bgravar->setVisible(!somenteLeitura);
    esubtotal = campoMoedaSomenteLeitura();
    baixo->addWidget(bgravar);
    baixo->addWidget(bcancelar);
    baixo->addStretch();
    baixo->addWidget(new QLabel(QStringLiteral("Valor dos Serviços + Produtos:")));
    baixo->addWidget(esubtotal);
    raiz->addLayout(baixo);

    connect(bgravar, &QPushButton::clicked, this, &TelaOrdem::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &TelaOrdem::cancelar);
    connect(bexcluir_servico, &QPushButton::clicked, this, &TelaOrdem::excluirServico);
    // linhaMudou sets the base's own delete button, and the virtual aoMudarPagina lets the derived
    // screen react to its pages. Connected after the two base tabs were added, so building them
    // triggers nothing.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int p) {
        linhaMudou();
        aoMudarPagina(p);
    });
    // activated is raised by the user's choice alone. When mostrarCampos selects the state of a
    // loaded order, situacaoMudou doesn't run and the stored conclusion date isn't replaced.
    connect(csituacao, &QComboBox::activated, this, &TelaOrdem::situacaoMudou);
    // cellChanged also fires when code writes a cell. mostrarServicos and the entry row block it
    // for that reason, while localizarTecnico counts on it.
    connect(gservicos, &QTableWidget::cellChanged, this, &TelaOrdem::servicoEditado);
    // The name column can't be edited, so a double click there is free to open the technician
    // lookup.
    connect(gservicos, &QTableWidget::cellDoubleClicked, this, [this](int, int coluna) {
        if (coluna == SvNomeTecnico)
            localizarTecnico();
    });
    // From here on an accepted code goes straight into its order column, so lerCampos doesn't read
    // these four fields.
    ligarCodigo(eatendente, batendente, latendente, Busca::Atendente, &OrdemServico::CODATENDENTE);
    ligarCodigo(ecliente, bcliente, lcliente, Busca::Cliente, &OrdemServico::CODCLIENTE);
    ligarCodigo(etecnico, btecnico, ltecnico, Busca::Tecnico, &OrdemServico::DETECTADO_CODTECNICO);
    ligarCodigo(esetor, bsetor, lsetor, Busca::Setor, &OrdemServico::CODSETOR);
    campoMoeda(eservico_desconto, QStringLiteral("Desconto:"), &OrdemServico::SERVICO_DESCONTO);
    // Enter in a discount moves to the save
    connect(eservico_desconto, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    connect(eretirado, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    resize(1000, 640);
}

QLineEdit* TelaOrdem::campoMoedaSomenteLeitura() {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    core::campoNumerico(e);
    core::larguraPara(e, QStringLiteral("000.000.000,00"));
    return e;
}

QLineEdit* TelaOrdem::campoMoedaEditavel() {
    auto* e = new QLineEdit;
    core::campoNumerico(e);
    core::larguraPara(e, QStringLiteral("000.000.000,00"));
    return e;
}

// Multi-line field of the screens. Tab leaves it instead of entering a tab character, and the
// event filter gives eventFilter a chance to treat Enter first.
QPlainTextEdit* TelaOrdem::memo() {
    auto* m = new QPlainTextEdit;
    m->setTabChangesFocus(true);
    m->setMaximumHeight(70);
    m->installEventFilter(this);
    return m;
}

// Fills the screen at its first showing. It can't be done in the constructor: mostrarCampos calls
// virtual methods that use the derived screen's widgets, which don't exist until the derived
// constructor has run.
void TelaOrdem::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Showing can happen more than once, for instance after the window was hidden; the property
    // stops a second filling from overwriting what was typed.
    if (property("aberta").toBool())
        return;
    setProperty("aberta", true);
    if (a_.terminal.trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
        // Queued, because the dialog is still in the middle of being shown and its exec loop has
        // to be running for the close to end it. QDialog::reject is named directly so that the
        // cancel question of TelaOrdem::reject isn't asked.
        QMetaObject::invokeMethod(this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
        return;
    }
    mostrarCampos();
    // Done after the fields are filled and the derived pages exist, so the order covers the whole
    // screen.
    core::tabulacaoEmOrdemDeLeitura(this);
    paginas->setCurrentIndex(0);
    if (novo_)
        eatendente->setFocus();
    else
        edetectado_data->setFocus();
}

void TelaOrdem::mostrarMoeda(QLineEdit* campo, const Moeda& valor) { campo->setText(dinheiro(valor)); }

// Ties an amount field to its column of the order. When editing ends the text is parsed, stored
// and totalled at once, so the order's amounts are current before a save begins. Empty counts as
// zero; text that isn't an amount is refused and the stored value is shown again.
void TelaOrdem::campoMoeda(QLineEdit* campo, const QString& rotulo, Moeda OrdemServico::*coluna) {
    connect(campo, &QLineEdit::editingFinished, this, [this, campo, rotulo, coluna] {
        if (dentro_)
            return;
        const std::optional<Moeda> v = campo->text().trimmed().isEmpty() ? Moeda() : Moeda::deDigitado(campo->text());
        if (!v) {
            // The warning takes the focus, which can raise editingFinished on the same field
            // again. Without the flag the message would open a second time from inside itself.
            dentro_ = true;
            core::dialogos().aviso(kAtencao, QStringLiteral("Valor inválido em \"%1\"!").arg(rotulo));
            dentro_ = false;
            mostrarMoeda(campo, o_.ordem.*coluna);
            campo->setFocus();
            return;
        }
        o_.ordem.*coluna = *v;
        totalizar();
    });
}

// Finds the name, and for a company also the contact, behind a code. The two technician searches
// differ in their dialog only, so they share one lookup here. A nullopt means that the code isn't
// accepted for that field.
std::optional<Nomeado> TelaOrdem::procurarNome(Busca busca, const QString& codigo) {
    db::Conexao& c = a_.conexao;
    switch (busca) {
    case Busca::Atendente: return atendente(c, codigo);
    case Busca::Cliente: return cliente(c, codigo);
    case Busca::Tecnico:
    case Busca::TecnicoDoServico: return tecnico(c, codigo);
    case Busca::Setor: return setor(c, codigo);
    case Busca::Veiculo: return veiculoProprio(c, codigo);
    case Busca::Terceiro: return terceiro(c, codigo);
    }
    return std::nullopt;
}

// Wires a code field to its button, name label and order column through three steps: saiu judges
// what was typed, buscar opens the lookup, and both end in aplicar, which alone writes the column.
// The lambdas are copied into the connections, so they capture the widget pointers by value and
// not the parameters by reference.
void TelaOrdem::ligarCodigo(QLineEdit* campo, QPushButton* botao, QLabel* nome, Busca busca,
                            QString OrdemServico::*coluna, QWidget* focoSeVazio) {
    // What a code ends as: the column, the name beside it and what a found
    // client or company brings along.
    auto aplicar = [this, campo, nome, busca, coluna](const QString& codigo, const std::optional<Nomeado>& n) {
        // Without a match the column is emptied together with the field and the name, so a code
        // that wasn't found can't remain in the order.
        o_.ordem.*coluna = n ? codigo : QString();
        campo->setText(o_.ordem.*coluna);
        campo->setModified(false);
        nome->setText(n ? n->nome : QString());
        if (!n)
            return;
        // A client sets off more: an empty requester becomes O MESMO, clienteMudou lets the
        // derived screen reload what depends on the client, and linhaMudou re-evaluates the delete
        // button, which needs a client. The column is already written at this point, as those
        // methods read it.
        if (busca == Busca::Cliente) {
            if (esolicitante->text().trimmed().isEmpty())
                esolicitante->setText(QStringLiteral("O MESMO"));
            clienteMudou();
            linhaMudou();
        }
        if (busca == Busca::Terceiro) {
            // The contact goes into the order first, because mostrarProprios fills the field from
            // there.
            o_.ordem.TERCEIRO_CONTATO = n->contato;
            mostrarProprios();
        }
    };
    auto buscar = [this, busca, aplicar, campo] {
        // Opening the dialog moves the focus away and raises editingFinished on the field; the
        // flag makes saiu ignore it, so one lookup can't open another.
        dentro_ = true;
        const std::optional<QString> c = escolher ? escolher(busca, this) : std::nullopt;
        dentro_ = false;
        // A chosen code is looked up again for its name, and for a company its contact, as the
        // dialogs hand over the code alone. Closing the lookup without a choice empties the client
        // but leaves the column of the other fields as it was.
        if (c)
            aplicar(*c, procurarNome(busca, *c));
        else if (busca == Busca::Cliente)
            aplicar(QString(), std::nullopt);
        campo->setFocus();
    };
    // Enter raises returnPressed and then editingFinished. The first call handles the code and
    // clears the modified mark, so the second finds nothing to do.
    auto saiu = [this, campo, botao, busca, aplicar, buscar, focoSeVazio](bool enter) {
        if (dentro_ || somenteLeitura_)
            return;
        // passing through a field left as it was opens nothing; Enter always acts
        if (!enter && !campo->isModified())
            return;
        // Short codes are padded to six digits, so typing 12 looks for 000012. An empty field
        // comes out as 000000, and the comparison below takes that as no code.
        const QString codigo = core::zerarcodigo(campo->text().trimmed(), 6);
        campo->setText(codigo);
        campo->setModified(false);
        if (codigo == QLatin1String("000000")) {
            // Passing focoSeVazio marks a field that may be left empty: the column is cleared and
            // the focus goes to the button. Without it, as for client or attendant, an empty code
            // opens the lookup.
            if (focoSeVazio) {
                aplicar(QString(), std::nullopt);
                botao->setFocus();
                return;
            }
            buscar();
            return;
        }
        if (const auto n = procurarNome(busca, codigo)) {
            aplicar(codigo, n);
            return;
        }
        // Guards the message box in the same way as the lookup, since it too takes the focus from
        // the field.
        dentro_ = true;
        core::dialogos().aviso(kAtencao, QStringLiteral("Registro não encontrado!!"));
        dentro_ = false;
        buscar();
    };
    connect(campo, &QLineEdit::editingFinished, this, [saiu] { saiu(false); });
    connect(campo, &QLineEdit::returnPressed, this, [saiu] { saiu(true); });
    connect(botao, &QPushButton::clicked, this, [buscar] { buscar(); });
    campo->setProperty("codigo", true);
}

// Fills the labels beside the four base codes. An empty code isn't queried, and one whose record
// can't be found leaves the label blank while the code itself stays in its field.
void TelaOrdem::mostrarNomes() {
    const struct {
        QLabel* l;
        Busca b;
        const QString& c;
    } nomes[] = {{latendente, Busca::Atendente, o_.ordem.CODATENDENTE},
                 {lcliente, Busca::Cliente, o_.ordem.CODCLIENTE},
                 {ltecnico, Busca::Tecnico, o_.ordem.DETECTADO_CODTECNICO},
                 {lsetor, Busca::Setor, o_.ordem.CODSETOR}};
    for (const auto& n : nomes) {
        const auto r = n.c.isEmpty() ? std::nullopt : procurarNome(n.b, n.c);
        n.l->setText(r ? r->nome : QString());
    }
}

// Copies the order to the screen, the reverse of lerCampos. Setting fields from code raises
// neither editingFinished nor activated, so this triggers no lookups or parsing.
void TelaOrdem::mostrarCampos() {
    const OrdemServico& o = o_.ordem;
    enumero->setText(o.CODIGO);
    edata->setText(o.DATA.date().toString(QStringLiteral("dd/MM/yyyy")));
    eatendente->setText(o.CODATENDENTE);
    ecliente->setText(o.CODCLIENTE);
    esolicitante->setText(o.SOLICITANTE);
    // findText gives -1 for an empty or unknown text; qMax turns that into the first entry, so a
    // combo isn't left without a choice.
    ctipo->setCurrentIndex(qMax(0, ctipo->findText(o.TIPO)));
    catendimento->setCurrentIndex(qMax(0, catendimento->findText(o.ATENDIMENTO)));
    edefeito->setPlainText(o.DEFEITO);
    const int s = csituacao->findText(o.SITUACAO);
    csituacao->setCurrentIndex(s < 0 ? 0 : s);
    core::mostrarData(edetectado_data, o.DETECTADO_DATA.date());
    edetectado_hora->setText(o.DETECTADO_HORA);
    etecnico->setText(o.DETECTADO_CODTECNICO);
    esetor->setText(o.CODSETOR);
    edetectado->setPlainText(o.DETECTADO);
    eintervencoes->setPlainText(o.INTERVENCOES);
    core::mostrarData(econclusao, o.CONCLUSAO_DATA.date());
    core::mostrarData(eentregue, o.CONCLUSAO_ENTREGUE.date());
    eretirado->setText(o.RETIRADO_POR);
    gconclusao->setVisible(csituacao->currentText() == kFechada);
    mostrarNomes();
    mostrarServicos();
    // Must come before totalizar: the derived screens fill their fields in their first
    // mostrarProprios, and totalizar calls it again to follow the totals alone.
    mostrarProprios();
    totalizar();
    linhaMudou();
    // Runs after everything is filled and goes through the children of the whole dialog, so the
    // fields of the derived screens are locked as well without being listed. Text fields become
    // read-only and tables lose their edit triggers instead of being disabled, so their contents
    // can still be scrolled and selected.
    if (somenteLeitura_)
        for (QWidget* w : findChildren<QWidget*>()) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(true);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                m->setReadOnly(true);
            else if (qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w))
                w->setEnabled(false);
            else if (auto* t = qobject_cast<QTableWidget*>(w))
                t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
    // The close button is the one left working; it leads to cancelar, where a read-only order can
    // be printed again.
    if (somenteLeitura_)
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b != bcancelar)
                b->setEnabled(false);
}

// Copies into the order what isn't stored while typing: texts, combo choices and dates. Codes and
// amounts are missing here because ligarCodigo and campoMoeda have already written them.
// diaDoCampo can throw a Recusa halfway, so the caller needs a try around this and must not store
// the order when it fails.
void TelaOrdem::lerCampos() {
    OrdemServico& o = o_.ordem;
    o.SOLICITANTE = esolicitante->text().trimmed();
    o.TIPO = ctipo->currentText();
    o.ATENDIMENTO = catendimento->currentText();
    o.DEFEITO = edefeito->toPlainText();
    o.SITUACAO = csituacao->currentText();
    o.DETECTADO_DATA = diaDoCampo(edetectado_data, QStringLiteral("Data:"));
    const QString hora = edetectado_hora->text();
    // The bare colon left by the input mask counts as no time and is stored empty; "08:30" is
    // stored as it reads.
    o.DETECTADO_HORA = hora.trimmed() == QLatin1String(":") ? QString() : hora;
    o.DETECTADO = edetectado->toPlainText();
    o.INTERVENCOES = eintervencoes->toPlainText();
    o.CONCLUSAO_DATA = diaDoCampo(econclusao, QStringLiteral("Conclusão"));
    o.CONCLUSAO_ENTREGUE = diaDoCampo(eentregue, QStringLiteral("Entregue:"));
    o.RETIRADO_POR = eretirado->text().trimmed();
    lerProprios();
}

// Recomputes the order's sums and shows them. To be called after a change to a service, product,
// discount or expense. The discount under edit is skipped while it has the focus, because
// rewriting it would replace the text being typed.
void TelaOrdem::totalizar() {
    o_.totalizar();
    const OrdemServico& o = o_.ordem;
    mostrarMoeda(eservico_subtotal, o.SERVICO_SUBTOTAL);
    if (!eservico_desconto->hasFocus())
        mostrarMoeda(eservico_desconto, o.SERVICO_DESCONTO);
    mostrarMoeda(eservico_total, o.SERVICO_TOTAL);
    mostrarMoeda(esubtotal, o.SUBTOTAL);
    mostrarProprios();
}

void TelaOrdem::linhaMudou() {
    // the delete buttons act only on their own page, and only on an order with a client
    const bool temCliente = !o_.ordem.CODCLIENTE.isEmpty() && !somenteLeitura_;
    // Page 1 is the services tab. F11 ends in the same test, since excluirServico checks that the
    // button is enabled.
    bexcluir_servico->setEnabled(temCliente && paginas->currentIndex() == 1);
}

// Redraws the grid from o_.servicos, which is the truth; the cells are just a view of it. An
// editable screen gets one blank row more for entering the next service: with three services there
// are four rows, and row 3 is the entry row.
void TelaOrdem::mostrarServicos() {
    // Writing cells raises cellChanged, and servicoEditado would take the filling for the user's
    // typing.
    const QSignalBlocker b(gservicos);
    gservicos->setRowCount(0);
    auto celula = [](const QString& t, bool editavel = true) {
        auto* i = new QTableWidgetItem(t);
        if (!editavel)
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        return i;
    };
    const int n = int(o_.servicos.size());
    gservicos->setRowCount(n + (somenteLeitura_ ? 0 : 1));
    for (int r = 0; r < gservicos->rowCount(); ++r) {
        // The entry row is drawn from a blank service, so its cells all exist and servicoEditado
        // may read them without a null test.
        const ServicoOS s = r < n ? o_.servicos[r] : ServicoOS{};
        gservicos->setItem(r, SvCodigo, celula(s.CODSERVICO));
        gservicos->setItem(r, SvDescricao, celula(s.SERVICO));
        gservicos->setItem(r, SvComplemento, celula(s.COMPLEMENTO));
        auto* v = celula(r < n ? dinheiro(s.VALOR) : QString());
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gservicos->setItem(r, SvValor, v);
        gservicos->setItem(r, SvTecnico, celula(s.CODTECNICO));
        const auto t = s.CODTECNICO.isEmpty() ? std::nullopt : tecnico(a_.conexao, s.CODTECNICO);
        // Not editable: the name follows from the code in the column before it.
        gservicos->setItem(r, SvNomeTecnico, celula(t ? t->nome : QString(), false));
    }
}

// Takes a changed cell into the order. It works on a copy of the row's service, lets the column
// adjust that copy, and then adds it, replaces the stored one or refuses it. After an accepted or
// refused change of a stored row the grid is redrawn from the order, which also brings back what a
// refusal left untouched.
void TelaOrdem::servicoEditado(int linha, int coluna) {
    if (linha < 0 || dentro_)
        return;
    const int n = int(o_.servicos.size());
    // Rows are services in the same order, so an index equal to the number of services is the
    // blank entry row.
    const bool nova = linha >= n;
    ServicoOS s = nova ? ServicoOS{} : o_.servicos[linha];
    if (nova) {  // the entry row keeps what was given before its service
        s.COMPLEMENTO = gservicos->item(linha, SvComplemento)->text().trimmed().left(50);
        s.CODTECNICO = gservicos->item(linha, SvTecnico)->text();
    }
    const QString texto = gservicos->item(linha, coluna)->text().trimmed();
    // a message shown while the grid commits its editor would close it twice
    auto recusar = [this](const QString& msg) {
        dentro_ = true;
        core::dialogos().aviso(kAtencao, msg);
        dentro_ = false;
    };
    switch (coluna) {
    case SvCodigo:
    case SvDescricao: {
        if (texto.isEmpty())
            return;
        // The code column pads what was typed to six digits and the description column searches by
        // text; either way the catalogue supplies code, description and value together, and its
        // value replaces the one the row had.
        const auto sv = coluna == SvCodigo ? servicoPorCodigo(a_.conexao, core::zerarcodigo(texto, 6))
                                           : servicoPorDescricao(a_.conexao, texto);
        if (!sv) {
            // The field searched by is cleared after the message, which makes the service
            // incomplete below and keeps it from being stored.
            recusar(QStringLiteral("Serviço não encontrado!"));
            (coluna == SvCodigo ? s.CODSERVICO : s.SERVICO).clear();
            break;
        }
        s.CODSERVICO = sv->codigo;
        s.SERVICO = sv->servico;
        s.VALOR = sv->valor;
        break;
    }
    case SvComplemento: s.COMPLEMENTO = texto.left(50); break;
    case SvValor: {
        // An emptied cell counts as zero. An unreadable amount leaves the copy's value alone, so a
        // stored row gets its former value back when the grid is redrawn.
        const auto v = texto.isEmpty() ? Moeda() : Moeda::deDigitado(texto);
        if (!v)
            recusar(QStringLiteral("Valor inválido em \"Valor-R$\"!"));
        else
            s.VALOR = *v;
        break;
    }
    case SvTecnico: {
        if (texto.isEmpty()) {
            s.CODTECNICO.clear();
            break;
        }
        // Only a code that tecnico accepts is kept; an unknown one is reported and the service
        // goes on without a technician.
        const QString codigo = core::zerarcodigo(texto, 6);
        if (tecnico(a_.conexao, codigo))
            s.CODTECNICO = codigo;
        else {
            recusar(QStringLiteral("Técnico não encontrado!"));
            s.CODTECNICO.clear();
        }
        break;
    }
    default: return;
    }
    // Code and description are both required. A new row that lacks them waits, while a stored row
    // that loses them is refused and keeps its former service.
    const bool completa = !s.CODSERVICO.isEmpty() && !s.SERVICO.isEmpty();
    if (nova) {
        // the entry row keeps what was typed until it names a service
        if (completa)
            o_.adicionarServico(s);
        else {
            // These writes would raise cellChanged and start this method again from within itself.
            const QSignalBlocker b(gservicos);
            if (coluna == SvCodigo)
                gservicos->item(linha, SvCodigo)->setText(s.CODSERVICO);
            if (coluna == SvDescricao)
                gservicos->item(linha, SvDescricao)->setText(s.SERVICO);
            if (coluna == SvTecnico) {
                gservicos->item(linha, SvTecnico)->setText(s.CODTECNICO);
                const auto t = s.CODTECNICO.isEmpty() ? std::nullopt : tecnico(a_.conexao, s.CODTECNICO);
                gservicos->item(linha, SvNomeTecnico)->setText(t ? t->nome : QString());
            }
            // Returns before the redraw, which would blank the entry row and lose the complement
            // or technician typed ahead of the service.
            return;
        }
    } else if (completa) {
        o_.alterarServico(linha, s);
    } else {
        recusar(QStringLiteral("Favor informar o serviço!"));
    }
    mostrarServicos();
    totalizar();
    // Rebuilding the rows has dropped the current cell. Putting it back lets typing go on where it
    // was; after an addition the same row now holds the stored service and a new blank one
    // follows.
    gservicos->setCurrentCell(linha, coluna);
}

// Opens the technician lookup for the current row, from a double click on the name or Enter on an
// empty code.
void TelaOrdem::localizarTecnico() {
    const int linha = gservicos->currentRow();
    if (somenteLeitura_ || dentro_ || linha < 0 || !escolher)
        return;
    dentro_ = true;
    const std::optional<QString> c = escolher(Busca::TecnicoDoServico, this);
    dentro_ = false;
    // Writing the cell is what stores the choice: it raises cellChanged, and servicoEditado checks
    // the code and updates the order. That is why dentro_ has to be false again before this line,
    // or the change would be ignored.
    if (c)
        gservicos->item(linha, SvTecnico)->setText(*c);
    gservicos->setCurrentCell(linha, SvTecnico);
    gservicos->setFocus();
}

void TelaOrdem::excluirServico() {
    const int linha = gservicos->currentRow();
    // F11 calls this without the button, so the button's state is tested here. The entry row has
    // an index equal to the number of services and is turned away by the last test.
    if (!bexcluir_servico->isEnabled() || linha < 0 || linha >= o_.servicos.size())
        return;
    if (!core::dialogos().pergunta(kAtencao, QStringLiteral("Confirma a Exclusão do Item?"), true,
                                   core::IconePergunta::Aviso))
        return;
    o_.removerServico(linha);
    mostrarServicos();
    totalizar();
    gservicos->setFocus();
}

// Shows the conclusion group for the closed state and proposes its date, which is the open day of
// the general cash desk and not the computer's date. With that desk closed or not found an error
// is shown and the date stays as it was; gravar tests the operator's own desk later.
void TelaOrdem::situacaoMudou() {
    gconclusao->setVisible(csituacao->currentText() == kFechada);
    if (csituacao->currentText() != kFechada)
        return;
    const auto geral = caixa::lerCaixa(a_.conexao, caixa::kCaixaGeral);
    if (!geral || geral->situacao != caixa::Aberto) {
        core::dialogos().erro(kAtencao, QStringLiteral("O caixa do sistema está fechado! Favor verificar!"));
        return;
    }
    core::mostrarData(econclusao, geral->data);
}

// F2 and F3 land here. The array covers the two base pages; the focus on further pages is given by
// the derived aoMudarPagina.
void TelaOrdem::mostrarPagina(int pagina) {
    if (pagina < 0 || pagina >= paginas->count())
        return;
    paginas->setCurrentIndex(pagina);
    QWidget* primeiro[] = {edetectado_data, gservicos};
    if (pagina < 2)
        primeiro[pagina]->setFocus();
}

// Hands the order to the closing screen, with caixa as the desk the operator has just logged into.
// The derived screen first adds its periodic service data to the context and may stop the closing
// if the days typed aren't usable.
void TelaOrdem::abrirFechamento(const QString& caixa) {
    ContextoFechamento c{a_.conexao, a_.econexao2, a_.terminal, a_.autentica, caixa, false, 0, {}};
    if (!periodicoEscolhido(c))
        return;
    std::unique_ptr<Tfrmos_fechamento> f;
    if (o_.veiculo)
        f = std::make_unique<Tfrmos_fechamento_auto>(c, o_, this);
    else
        f = std::make_unique<Tfrmos_fechamento>(c, o_, this);
    if (mostrarFechamento)
        mostrarFechamento(*f);
    else
        f->exec();
    // Neither flag set means the user backed out of the closing: the order stays open in this
    // screen and can be changed further.
    if (!f->fechado && !f->falhou)
        return;
    // closed, or failed with nothing written: either way this screen's order is done with
    salvo = 1;
    // Both ends count as saved for the list, which reloads on salvo, but the dialog's own result
    // tells them apart. QDialog::reject is called by name on failure because the override would
    // ask whether to cancel.
    if (f->fechado) {
        // the vehicle order's print choice reads the order as the closing stored it
        if (o_.veiculo)
            abrirImpressao(false);
        accept();
    }
    else
        QDialog::reject();
}

// Opens the print dialog on the order as it stands in o_. botaoFechar tells it which source to
// read the instalments from.
void TelaOrdem::abrirImpressao(bool botaoFechar) {
    Tfrmos_impressao t(a_.conexao, a_.econexao2, a_.terminal, a_.ramo, o_, botaoFechar, this);
    // Replaces the connection the dialog took from the data module only if this screen was given
    // one; a null here must not erase the other.
    if (a_.ConexaoLocal)
        t.ConexaoLocal = a_.ConexaoLocal;
    if (mostrarImpressao)
        mostrarImpressao(t);
    else
        t.exec();
}

// Checks the order and sends it one of two ways. A closed state needs a conclusion date, an
// operator login and an open desk, and then goes to abrirFechamento; other states are confirmed,
// stored here and offered for printing. A refusal or failure returns with the screen open and the
// typing intact.
void TelaOrdem::gravar() {
    if (somenteLeitura_ || !bgravar->isVisible())
        return;
    try {
        // Reading the fields stays inside the try with the check, as a bad date throws the same
        // Recusa as a broken rule.
        lerCampos();
        o_.conferir();
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        // The wording of the refusal decides where the focus goes, so rephrasing those messages
        // elsewhere changes this behaviour without a compile error.
        if (r.texto().contains(QStringLiteral("cliente")) || r.texto().contains(QStringLiteral("atendente")))
            ecliente->setFocus();
        return;
    }
    if (o_.ordem.SITUACAO == kFechada) {
        // The field may be empty: situacaoMudou fills it only when the general desk is open, and
        // the user can clear it.
        if (!o_.ordem.CONCLUSAO_DATA.isValid()) {
            core::dialogos().aviso(kAtencao, QStringLiteral("Favor informar a data da conclusão!"));
            paginas->setCurrentIndex(0);
            econclusao->setFocus();
            return;
        }
        const std::optional<QString> codigo =
            a_.autenticaCaixa ? a_.autenticaCaixa(QStringLiteral("Fechamento O.S."), 0) : std::nullopt;
        if (!codigo) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
            return;
        }
        // The desk is read after the login, because its code is the login's result. A desk that
        // isn't found is treated like a closed one.
        const auto cx = caixa::lerCaixa(a_.conexao, *codigo);
        if (!cx || cx->situacao != caixa::Aberto) {
            core::dialogos().aviso(kAtencao, QStringLiteral("Este caixa está fechado! Favor verificar..."));
            return;
        }
        abrirFechamento(*codigo);
        // The closing screen takes over from here; this path doesn't reach the o_.gravar below.
        return;
    }
    if (!core::dialogos().pergunta(kAtencao, QStringLiteral("Confirma o encerramento desta O.S.?")))
        return;
    try {
        // The time of saving is passed in as text, such as 14:05:09, and the second connection
        // goes along by pointer.
        o_.gravar(a_.conexao, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), &a_.econexao2);
    } catch (const Recusa& r) {
        if (r.erro())
            core::dialogos().erro(r.titulo(), r.texto());
        else
            core::dialogos().aviso(r.titulo(), r.texto());
        // salvo isn't touched, so if the user then cancels the list knows that nothing was saved.
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(kAtencao, QStringLiteral("A operação gerou erros! O processamento foi interrompido.\n") +
                                            QString::fromUtf8(e.what()));
        return;
    }
    salvo = 1;
    // the print choice reads the order as stored, so it comes after the commit
    abrirImpressao(false);
    accept();
}

// Leaves the screen. An order being edited asks for confirmation. A read-only one has nothing to
// lose and offers the print instead: after a question for a vehicle order, directly for the other
// kind.
void TelaOrdem::cancelar() {
    if (somenteLeitura_) {
        if (o_.veiculo) {
            if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja Reimprimir esta O.S?")))
                abrirImpressao(true);
        } else {
            abrirImpressao(true);
        }
        QDialog::reject();
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção!"),
                                   QStringLiteral("Tem certeza que deseja cancelar esta Ordem de Serviço?"), false,
                                   core::IconePergunta::Aviso))
        return;
    // Named explicitly: the plain reject is overridden to call cancelar, so using it here would
    // recurse.
    QDialog::reject();
}

// The dialog's own ways of closing, the window's close button included, arrive at reject; the
// override sends them through the same question. If the user says no, the window stays open.
void TelaOrdem::reject() { cancelar(); }

// Sees events before the widgets that installed it: the memos, the conclusion date and the
// services grid. Returning true consumes the key, so neither the widget nor keyPressEvent gets it;
// the rest goes on as usual.
bool TelaOrdem::eventFilter(QObject* alvo, QEvent* e) {
    // the vehicle order's conclusion date offers today when it is entered empty
    if (e->type() == QEvent::FocusIn && alvo == econclusao && o_.veiculo && !somenteLeitura_ &&
        core::lerCampoData(econclusao).estado == core::DataDigitada::Vazia)
        core::mostrarData(econclusao, QDate::currentDate());
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // In the general screen a plain Enter leaves a memo and moves to the next field, while
        // Enter with a modifier is left to the editor. In the vehicle screen Enter keeps starting
        // a new line.
        if (enter && qobject_cast<QPlainTextEdit*>(alvo) && !o_.veiculo && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
        if (enter && alvo == gservicos) {  // an open editor has the focus itself
            // From a code cell Enter goes through description, complement and value to the
            // technician, column 4, and from there to the first cell of the next row. The name
            // column is skipped, and on the last row the cursor stays.
            const int c = gservicos->currentColumn(), r = gservicos->currentRow();
            // on an empty technician, as in the code fields, Enter opens the lookup
            if (c == SvTecnico && r >= 0 && gservicos->item(r, SvTecnico)->text().isEmpty()) {
                localizarTecnico();
                return true;
            }
            // Enter walks the grid as Tab does
            if (c + 1 < SvNomeTecnico)
                gservicos->setCurrentCell(r, c + 1);
            else if (r + 1 < gservicos->rowCount())
                gservicos->setCurrentCell(r + 1, 0);
            return true;
        }
        // Handled here so that F11 deletes the service while the grid has the focus, before the
        // grid can use the key itself.
        if (k->key() == Qt::Key_F11 && alvo == gservicos) {
            excluirServico();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Keys of both screens; a derived screen takes its own first and passes on the rest. F11 belongs
// to the services page here, and Esc asks before leaving.
void TelaOrdem::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: mostrarPagina(0); return;
    case Qt::Key_F3: mostrarPagina(1); return;
    case Qt::Key_F10: gravar(); return;
    case Qt::Key_F11:
        if (paginas->currentIndex() == 1)
            excluirServico();
        return;
    case Qt::Key_Escape: cancelar(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The buttons have autoDefault switched off, so Enter on a focused one has to be turned
        // into a click by hand. On other widgets Enter moves on like Tab.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return;
        }
        focusNextChild();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Not positions on the grid but indexes into the array valores of preencherProdutos; the two must
// keep the same order. Each screen chooses and arranges its columns with a list of these.
enum ColunaProduto { PdCodigo, PdProduto, PdSerial, PdAliq, PdUn, PdUnitario, PdQtde, PdTotal, PdDesc, PdAcres, PdCst };

// Fills a product grid in which row r is product r of the order, a match that excluirProduto
// relies on. colunas says which value goes to which grid column, so both screens share the code
// with different layouts.
void preencherProdutos(QTableWidget* t, const QList<ProdutoOS>& produtos, const QList<int>& colunas,
                       db::Conexao& conexao) {
    t->setRowCount(int(produtos.size()));
    for (int r = 0; r < produtos.size(); ++r) {
        const ProdutoOS& p = produtos[r];
        QString nome;
        {
            // The order's line holds the product's code and not its name, so the name is read for
            // each row. A product that isn't found leaves it blank.
            db::Consulta q(conexao, QStringLiteral("select PRODUTO from c000025 where CODIGO = :c"));
            q.param(QStringLiteral("c"), p.CODPRODUTO);
            if (q.proxima())
                nome = q.texto(QStringLiteral("PRODUTO"));
        }
        const QString valores[] = {p.CODPRODUTO,
                                   nome,
                                   p.SERIAL,
                                   kBrasil.toString(p.ALIQUOTA, 'f', 2),
                                   p.UNIDADE,
                                   dinheiro(p.UNITARIO),
                                   quantidade(p.QTDE),
                                   dinheiro(p.TOTAL),
                                   dinheiro(p.DESCONTO),
                                   dinheiro(p.ACRESCIMO),
                                   p.CST};
        for (int c = 0; c < colunas.size(); ++c) {
            // c is the column on the grid and colunas[c] the value shown there: in the vehicle
            // screen column 2 is PdUn, in the general one PdSerial.
            auto* i = new QTableWidgetItem(valores[colunas[c]]);
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            if (colunas[c] == PdUnitario || colunas[c] == PdQtde || colunas[c] == PdTotal || colunas[c] == PdDesc ||
                colunas[c] == PdAcres || colunas[c] == PdAliq)
                i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(r, c, i);
        }
    }
}

QTableWidget* gradeProdutos(const QStringList& titulos) {
    auto* t = new QTableWidget(0, int(titulos.size()));
    t->setHorizontalHeaderLabels(titulos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 1 is the product's name in both layouts and takes the spare width.
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return t;
}

}  // namespace

// Adds the equipment panel and three pages to the base. The pages get indexes 2, 3 and 4 from the
// order of the addTab calls, and the function keys and aoMudarPagina address them by those
// numbers, so a tab can't be inserted between them without changing both.
Tfrmos::Tfrmos(const AmbienteOS& ambiente, Ordem ordem, bool somenteLeitura, QWidget* pai)
    : TelaOrdem(ambiente, std::move(ordem), somenteLeitura, pai) {
    setObjectName(QStringLiteral("frmos"));
    setWindowTitle(QStringLiteral("O.S. | Ordem de Serviço"));
    QGridLayout* g = gradeEquipamento_;
    emarca = new QComboBox;
    // The known brands are a help and not a limit: the field accepts another text, cut to thirty
    // characters.
    emarca->setEditable(true);
    emarca->addItem(QString());
    emarca->addItems(nomesMarcas(a_.conexao));
    emarca->lineEdit()->setMaxLength(30);
    emarca->setMinimumWidth(180);
    emodelo = new QLineEdit;
    emodelo->setMaxLength(30);
    eserial = new QLineEdit;
    eserial->setMaxLength(30);
    for (QLineEdit* e : {emodelo, eserial})
        core::campoMaiusculas(e);
    cperiodica = new QComboBox;
    cperiodica->addItems({QStringLiteral("S"), QStringLiteral("N")});
    // Starts at N; conferirPeriodico switches it to S when a periodic service is found.
    cperiodica->setCurrentIndex(1);
    edias = new QLineEdit(QStringLiteral("0"));
    edias->setValidator(new QIntValidator(0, 99999, edias));
    core::larguraPara(edias, QStringLiteral("000000"));
    eobs = memo();
    g->addWidget(new QLabel(QStringLiteral("Marca:")), 0, 0);
    g->addWidget(emarca, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Modelo:")), 0, 2);
    g->addWidget(emodelo, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Nº Série / Placa:")), 0, 4);
    g->addWidget(eserial, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Atendimento:")), 0, 6);
    g->addWidget(catendimento, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("Manutenção\nPeriódica?")), 0, 8);
    g->addWidget(cperiodica, 0, 9);
    g->addWidget(new QLabel(QStringLiteral("Dias:")), 0, 10);
    g->addWidget(edias, 0, 11);
    g->addWidget(new QLabel(QStringLiteral("Defeito/Motivo apresentado")), 1, 0, 1, 6);
    g->addWidget(new QLabel(QStringLiteral("Observações")), 1, 6, 1, 6);
    g->addWidget(edefeito, 2, 0, 1, 6);
    g->addWidget(eobs, 2, 6, 1, 6);

    // "Produtos"
    auto* prod = new QWidget;
    auto* pl = new QVBoxLayout(prod);
    gprodutos = gradeProdutos({QStringLiteral("Código"), QStringLiteral("PRODUTO"), QStringLiteral("SERIAL"),
                               QStringLiteral("ALIQ"), QStringLiteral("UN"), QStringLiteral("UNITARIO"),
                               QStringLiteral("QTDE"), QStringLiteral("TOTAL"), QStringLiteral("DESC"),
                               QStringLiteral("ACRES"), QStringLiteral("CST")});
    auto* pb = new QHBoxLayout;
    eproduto = new QLineEdit;
    eproduto->setPlaceholderText(QStringLiteral("código, código de barras, série ou nome"));
    eproduto_qtde = new QLineEdit(QStringLiteral("1"));
    core::campoNumerico(eproduto_qtde);
    core::larguraPara(eproduto_qtde, QStringLiteral("00000,000"));
    pb->addWidget(new QLabel(QStringLiteral("Produto:")));
    pb->addWidget(eproduto, 1);
    pb->addWidget(new QLabel(QStringLiteral("Qtde.:")));
    pb->addWidget(eproduto_qtde);
    pl->addLayout(pb);
    pl->addWidget(gprodutos, 1);
    bincluir_produto = new QPushButton(QStringLiteral("F9 | Incluir"));
    bexcluir_produto = new QPushButton(QStringLiteral("F11 | Excluir"));
    eproduto_subtotal = campoMoedaSomenteLeitura();
    eproduto_desconto = campoMoedaEditavel();
    eproduto_total = campoMoedaSomenteLeitura();
    pl->addLayout(
        linhaTotais({bincluir_produto, bexcluir_produto}, eproduto_subtotal, eproduto_desconto, eproduto_total));
    paginas->addTab(prod, QStringLiteral("F4 | Produtos"));

    // "Deslocamento"
    auto* desl = new QWidget;
    auto* dl = new QGridLayout(desl);
    eveiculo = campoCodigo();
    bveiculo = botaoBusca();
    lveiculo = nomeAoLado();
    ekm_inicial = new QLineEdit;
    ekm_final = new QLineEdit;
    for (QLineEdit* e : {ekm_inicial, ekm_final}) {
        // The ceiling is the largest 32-bit int, which matches the toInt in lerProprios.
        e->setValidator(new QIntValidator(0, 2147483647, e));
        core::campoNumerico(e);
        core::larguraPara(e, QStringLiteral("0000000000"));
    }
    edesloc_combustivel = campoMoedaEditavel();
    edesloc_refeicao = campoMoedaEditavel();
    edesloc_hospedagem = campoMoedaEditavel();
    edesloc_total = campoMoedaSomenteLeitura();
    paginaDeCodigo(dl, QStringLiteral("Veículo:"), eveiculo, bveiculo, lveiculo,
                   {{"KM Inicial:", ekm_inicial},
                    {"KM Final:", ekm_final},
                    {"Combustível - R$:", edesloc_combustivel},
                    {"Refeições - R$:", edesloc_refeicao},
                    {"Hospedagem - R$:", edesloc_hospedagem},
                    {"Total - R$:", edesloc_total}},
                   2);
    paginas->addTab(desl, QStringLiteral("F5 | Deslocamento"));

    // "Terceiros"
    auto* terc = new QWidget;
    auto* tl = new QGridLayout(terc);
    eterceiro = campoCodigo();
    bterceiro = botaoBusca();
    lterceiro = nomeAoLado();
    eterceiro_contato = new QLineEdit;
    eterceiro_contato->setMaxLength(30);
    core::campoMaiusculas(eterceiro_contato);
    eterceiro_valor = campoMoedaEditavel();
    eterceiro_comissao = campoMoedaEditavel();
    eterceiro_total = campoMoedaSomenteLeitura();
    eterceiro_obs = memo();
    paginaDeCodigo(tl, QStringLiteral("Empresa:"), eterceiro, bterceiro, lterceiro,
                   {{"Contato:", eterceiro_contato},
                    {"Valor - R$:", eterceiro_valor},
                    {"Comissão - R$:", eterceiro_comissao},
                    {"Líquido - R$:", eterceiro_total},
                    {"Observações:", eterceiro_obs}},
                   3);
    paginas->addTab(terc, QStringLiteral("F6 | Terceiros"));

    // The last argument makes vehicle and company optional: leaving them empty clears the column
    // instead of opening the lookup.
    ligarCodigo(eveiculo, bveiculo, lveiculo, Busca::Veiculo, &OrdemServico::CODVEICULO, bveiculo);
    ligarCodigo(eterceiro, bterceiro, lterceiro, Busca::Terceiro, &OrdemServico::CODTERCEIRO, bterceiro);
    // The amounts of this screen are written to the order as they are entered, which is why
    // lerProprios doesn't read them.
    campoMoeda(eproduto_desconto, QStringLiteral("Desconto:"), &OrdemServico::PRODUTO_DESCONTO);
    campoMoeda(edesloc_combustivel, QStringLiteral("Combustível - R$:"), &OrdemServico::DESLOC_COMBUSTIVEL);
    campoMoeda(edesloc_refeicao, QStringLiteral("Refeições - R$:"), &OrdemServico::DESLOC_REFEICAO);
    campoMoeda(edesloc_hospedagem, QStringLiteral("Hospedagem - R$:"), &OrdemServico::DESLOC_HOSPEDAGEM);
    campoMoeda(eterceiro_valor, QStringLiteral("Valor - R$:"), &OrdemServico::TERCEIRO_VALOR);
    campoMoeda(eterceiro_comissao, QStringLiteral("Comissão - R$:"), &OrdemServico::TERCEIRO_COMISSAO);
    for (QLineEdit* e : {eproduto_desconto, edesloc_hospedagem})
        connect(e, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    connect(bincluir_produto, &QPushButton::clicked, this, &Tfrmos::incluirProduto);
    connect(eproduto, &QLineEdit::returnPressed, this, &Tfrmos::produtoDigitado);
    // The grid and serial pickers are members for the same reason as escolher: another function
    // can stand in for the modal dialog.
    escolherGrade = [](const QList<produtos::LinhaGradeVenda>& linhas, QWidget* pai) {
        produtos::Tfrmvenda_grade g(linhas, pai);
        g.exec();
        return g.escolhido();
    };
    escolherSerial = [](const QList<produtos::SerialVenda>& linhas, QWidget* pai) {
        produtos::Tfrmvenda_serial g(linhas, pai);
        g.exec();
        return g.escolhido();
    };
    connect(bexcluir_produto, &QPushButton::clicked, this, &Tfrmos::excluirProduto);
    // The serial is part of what identifies a periodic service, so it is checked again when the
    // field is left.
    connect(eserial, &QLineEdit::editingFinished, this, [this] {
        if (!somenteLeitura_)
            conferirPeriodico(false);
    });
}

// Looks for a periodic service of this client and equipment and, if there is one, sets the choice
// to S. It doesn't set it back to N when none is found. Only the first showing passes comDias as
// true; later checks leave the number of days as typed.
void Tfrmos::conferirPeriodico(bool comDias) {
    const auto p = periodoPeriodico(a_.conexao, o_.ordem.CODCLIENTE, emarca->currentText().trimmed(),
                                    emodelo->text().trimmed(), eserial->text().trimmed());
    if (!p)
        return;
    cperiodica->setCurrentIndex(0);
    if (comDias)
        edias->setText(QString::number(*p));
}

// Called when the order is first shown, after a company is chosen and at each totalizar. The
// property separates the first call from the rest: without it every new total would put the stored
// brand, model, serial and notes back over unsaved typing.
void Tfrmos::mostrarProprios() {
    const OrdemServico& o = o_.ordem;
    // the first showing fills the fields; later calls only follow the totals
    if (!property("mostrado").toBool()) {
        setProperty("mostrado", true);
        emarca->setCurrentText(o.MARCA);
        emodelo->setText(o.MODELO);
        eserial->setText(o.SERIAL);
        eobs->setPlainText(o.OBS);
        eveiculo->setText(o.CODVEICULO);
        // An unset reading shows as an empty field, which is different from a reading of 0.
        ekm_inicial->setText(o.KM_INICIAL ? QString::number(*o.KM_INICIAL) : QString());
        ekm_final->setText(o.KM_FINAL ? QString::number(*o.KM_FINAL) : QString());
        eterceiro->setText(o.CODTERCEIRO);
        eterceiro_obs->setPlainText(o.TERCEIRO_OBS);
        const auto v = o.CODVEICULO.isEmpty() ? std::nullopt : veiculoProprio(a_.conexao, o.CODVEICULO);
        lveiculo->setText(v ? v->nome : QString());
        const auto t = o.CODTERCEIRO.isEmpty() ? std::nullopt : terceiro(a_.conexao, o.CODTERCEIRO);
        lterceiro->setText(t ? t->nome : QString());
        // Comes after brand, model and serial are filled, because the check reads them from the
        // fields.
        if (!o.CODCLIENTE.isEmpty())
            conferirPeriodico(true);
        mostrarProdutos();
    }
    eterceiro_contato->setText(o.TERCEIRO_CONTATO);
    const std::pair<QLineEdit*, Moeda> valores[] = {
        {eproduto_subtotal, o.PRODUTO_SUBTOTAL},     {eproduto_desconto, o.PRODUTO_DESCONTO},
        {eproduto_total, o.PRODUTO_TOTAL},           {edesloc_combustivel, o.DESLOC_COMBUSTIVEL},
        {edesloc_refeicao, o.DESLOC_REFEICAO},       {edesloc_hospedagem, o.DESLOC_HOSPEDAGEM},
        {edesloc_total, o.DESLOC_TOTAL},             {eterceiro_valor, o.TERCEIRO_VALOR},
        {eterceiro_comissao, o.TERCEIRO_COMISSAO},   {eterceiro_total, o.TERCEIRO_TOTAL}};
    // The amount being edited is left alone; the others are rewritten from the order. setText
    // doesn't raise editingFinished, so this can't lead back into totalizar.
    for (const auto& [campo, valor] : valores)
        if (!campo->hasFocus())
            mostrarMoeda(campo, valor);
}

// The derived half of lerCampos: takes the texts and the odometer readings. Vehicle and company
// codes are already in the order.
void Tfrmos::lerProprios() {
    OrdemServico& o = o_.ordem;
    o.MARCA = emarca->currentText().trimmed().left(30);
    o.MODELO = emodelo->text().trimmed();
    o.SERIAL = eserial->text().trimmed();
    o.OBS = eobs->toPlainText();
    // Empty stays unset, while a typed 0 is stored as 0.
    auto km = [](const QLineEdit* e) {
        return e->text().trimmed().isEmpty() ? std::nullopt : std::optional<int>(e->text().toInt());
    };
    o.KM_INICIAL = km(ekm_inicial);
    o.KM_FINAL = km(ekm_final);
    o.TERCEIRO_CONTATO = eterceiro_contato->text().trimmed();
    o.TERCEIRO_OBS = eterceiro_obs->toPlainText();
}

void Tfrmos::clienteMudou() { conferirPeriodico(false); }

// Completes the closing's context with the periodic choice. N needs no days and lets the closing
// go on. With S the days must pass diasDigitados; a refusal is shown, the cursor goes to the
// field, and the false result makes abrirFechamento stop before its screen opens.
bool Tfrmos::periodicoEscolhido(ContextoFechamento& c) {
    c.periodico = cperiodica->currentText() == QLatin1String("S");
    if (!c.periodico)
        return true;
    try {
        c.diasPeriodico = diasDigitados(edias->text());
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        edias->setFocus();
        return false;
    }
    return true;
}

void Tfrmos::mostrarProdutos() {
    preencherProdutos(gprodutos, o_.produtos,
                      {PdCodigo, PdProduto, PdSerial, PdAliq, PdUn, PdUnitario, PdQtde, PdTotal, PdDesc, PdAcres, PdCst},
                      a_.conexao);
}

// Reached through the base's tab signal. Products can be added or removed on page 2 alone, with a
// client given and the screen editable; F9 and F11 obey the same rule because their methods test
// the buttons.
void Tfrmos::aoMudarPagina(int pagina) {
    const bool produtos = pagina == 2 && !o_.ordem.CODCLIENTE.isEmpty() && !somenteLeitura_;
    bincluir_produto->setEnabled(produtos);
    bexcluir_produto->setEnabled(produtos);
    // Indexed by page number; the two null entries stand for the base pages, which the condition
    // below leaves out.
    QWidget* primeiro[] = {nullptr, nullptr, gprodutos, eveiculo, eterceiro};
    if (pagina >= 2 && pagina < 5)
        primeiro[pagina]->setFocus();
}

// Adds nothing itself: it brings the totals up to date and puts the cursor in the product field,
// where Enter runs produtoDigitado.
void Tfrmos::incluirProduto() {
    if (!bincluir_produto->isEnabled())
        return;
    totalizar();
    eproduto->setFocus();
}

// Turns the typed product into a line of the order. Client, quantity and product are checked
// first, then a variant or a serial is settled if the product uses them, and only at the end does
// the line enter the order. Each earlier return leaves the order as it was.
void Tfrmos::produtoDigitado() {
    if (somenteLeitura_ || dentro_ || eproduto->text().trimmed().isEmpty())
        return;
    if (o_.ordem.CODCLIENTE.isEmpty()) {
        core::dialogos().aviso(kAtencao, QStringLiteral("Não foi informado o cliente!"));
        return;
    }
    const auto texto = eproduto_qtde->text().trimmed();
    bool ok = false;
    // Read in Brazilian form, so "1,5" is one and a half. Text that isn't a number, zero and
    // negative values are refused.
    const double qtde = kBrasil.toDouble(texto, &ok);
    if (!ok || qtde <= 0) {
        core::dialogos().aviso(kAtencao, QStringLiteral("Quantidade inválida!"));
        eproduto_qtde->setFocus();
        return;
    }
    const produtos::BuscaProduto b = produtos::buscarProduto(a_.conexao, eproduto->text().trimmed(), false);
    if (b.resultado != produtos::BuscaProduto::Resultado::Produto || !b.produto) {
        core::dialogos().aviso(kAtencao, b.resultado == produtos::BuscaProduto::Resultado::VariosNomes
                                             ? QStringLiteral("Há mais de um produto com este nome! Informe o código.")
                                             : QStringLiteral("Produto não encontrado!"));
        // The text is selected so that the next typing replaces it.
        eproduto->selectAll();
        return;
    }
    const produtos::ProdutoVenda& pv = *b.produto;
    ProdutoOS p;
    p.CODPRODUTO = pv.codigo;
    p.UNIDADE = pv.unidade;
    p.CST = pv.cst;
    p.ALIQUOTA = pv.aliquota;
    p.UNITARIO = pv.precovenda;
    p.QTDE = qtde;
    // Set while the pickers may be open, so that signals from the fields behind them are ignored.
    // Every return between here and the reset below has to clear it, or the screen would stop
    // reacting to its fields.
    dentro_ = true;
    // If the search already named a variant, that one is used; otherwise, or when it can't be
    // read, the user picks. Without a variant the product isn't added.
    if (pv.usa_grade) {
        std::optional<produtos::LinhaGradeVenda> g =
            b.gradePreset.isEmpty() ? std::nullopt : produtos::gradePorCodigo(a_.conexao, b.gradePreset);
        if (!g && escolherGrade)
            g = escolherGrade(produtos::gradesDoProduto(a_.conexao, pv.codigo, false), this);
        if (!g) {
            dentro_ = false;
            return;
        }
        p.CODGRADE = g->codigo;
    }
    // Works like the variant: the serial found by the search comes first, then the picker, and
    // giving up adds nothing.
    if (pv.usa_serial) {
        std::optional<produtos::SerialVenda> sv =
            b.serialPreset.isEmpty() ? std::nullopt : produtos::serialEmEstoque(a_.conexao, b.serialPreset);
        if (!sv && escolherSerial)
            sv = escolherSerial(produtos::seriaisDoProduto(a_.conexao, pv.codigo), this);
        if (!sv) {
            dentro_ = false;
            return;
        }
        // Keeps a serial from entering the same order twice. The comparison is by the serial's
        // code, and an empty code doesn't count as a match.
        for (const ProdutoOS& outro : o_.produtos)
            if (outro.codigoSerial == sv->codigo && !sv->codigo.isEmpty()) {
                dentro_ = false;
                core::dialogos().aviso(kAtencao, QStringLiteral("Este número de série já está nesta O.S.!"));
                return;
            }
        p.SERIAL = sv->serial;
        p.codigoSerial = sv->codigo;
        p.QTDE = 1;  // a serial is one piece
    }
    dentro_ = false;
    // Computed after the quantity is final: 3 typed at 10,00 gives 30,00, but for a product with
    // serial the quantity has become 1 and the total is 10,00.
    p.TOTAL = p.UNITARIO * p.QTDE;
    o_.adicionarProduto(p);
    mostrarProdutos();
    totalizar();
    // Ready for the next product: the field is empty, the quantity back at 1 and the cursor in
    // place.
    eproduto->clear();
    eproduto_qtde->setText(QStringLiteral("1"));
    eproduto->setFocus();
}

void Tfrmos::excluirProduto() {
    const int linha = gprodutos->currentRow();
    // F11 arrives here directly, so the button's state stands for the rules on page, client and
    // read-only mode.
    if (!bexcluir_produto->isEnabled() || linha < 0 || linha >= o_.produtos.size())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão do registro?"), true,
                                   core::IconePergunta::Aviso))
        return;
    o_.removerProduto(linha);
    mostrarProdutos();
    totalizar();
    gprodutos->setFocus();
}

void Tfrmos::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Changing the page is enough: aoMudarPagina then gives the focus to the page's first field.
    case Qt::Key_F4: paginas->setCurrentIndex(2); return;
    case Qt::Key_F5: paginas->setCurrentIndex(3); return;
    case Qt::Key_F6: paginas->setCurrentIndex(4); return;
    case Qt::Key_F9:
        if (paginas->currentIndex() == 2)
            incluirProduto();
        return;
    case Qt::Key_F11:
        // On other pages the key goes on to the base, which uses it to delete a service.
        if (paginas->currentIndex() == 2) {
            excluirProduto();
            return;
        }
        break;
    default: break;
    }
    TelaOrdem::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

TfrmOS_Auto::TfrmOS_Auto(const AmbienteOS& ambiente, Ordem ordem, bool somenteLeitura, QWidget* pai)
    : TelaOrdem(ambiente, std::move(ordem), somenteLeitura, pai) {
    // Adds the vehicle panel and a product page that is display only. Vehicle, year and plate use
    // the order's MARCA, MODELO and SERIAL columns, so the fields here and those of the general
    // screen are two views of the same data.
    setObjectName(QStringLiteral("frmOS_Auto"));
    setWindowTitle(QStringLiteral("O.S. AUTO | Ordem de Serviço"));
    QGridLayout* g = gradeEquipamento_;
    eveiculo = new QComboBox;
    eveiculo->setEditable(true);
    eveiculo->lineEdit()->setMaxLength(30);
    eveiculo->setMinimumWidth(220);
    bnovo_veiculo = new QPushButton(QStringLiteral("+"));
    bnovo_veiculo->setToolTip(QStringLiteral("Incluir novo veículo"));
    bnovo_veiculo->setAutoDefault(false);
    bnovo_veiculo->setFixedWidth(28);
    eano = new QLineEdit;
    eano->setMaxLength(30);
    eplaca = new QLineEdit;
    eplaca->setMaxLength(30);
    echassi = new QLineEdit;
    erenavan = new QLineEdit;
    for (QLineEdit* e : {echassi, erenavan})
        e->setMaxLength(40);
    for (QLineEdit* e : {eano, eplaca, echassi, erenavan})
        core::campoMaiusculas(e);
    ccombustivel = new QComboBox;
    ccombustivel->addItems({QString(), QStringLiteral("ALCOOL"), QStringLiteral("ALCOOL/GASOLINA"),
                            QStringLiteral("GASOLINA"), QStringLiteral("GAS NATURAL"), QStringLiteral("DIESEL")});
    snivel = new QSlider(Qt::Vertical);
    snivel->setRange(0, 100);
    snivel->setSingleStep(25);
    snivel->setPageStep(25);
    snivel->setTickInterval(25);
    snivel->setTickPosition(QSlider::TicksRight);
    snivel->setFixedHeight(64);
    auto* lnivel = new QLabel;
    connect(snivel, &QSlider::valueChanged, this, [this, lnivel](int v) {
        // the gauge stops at quarters
        const int q = (v + 12) / 25 * 25;
        if (q != v) {
            snivel->setValue(q);
            return;
        }
        lnivel->setText(QStringLiteral("%1%").arg(q));
    });
    // The slider starts at 0 and sends no change for it, so the first label is written by hand.
    lnivel->setText(QStringLiteral("0%"));
    auto* gcomb = new QGroupBox(QStringLiteral("Combustível"));
    auto* gcl = new QGridLayout(gcomb);
    gcl->addWidget(ccombustivel, 0, 0);
    gcl->addWidget(new QLabel(QStringLiteral("Nível:")), 0, 1);
    gcl->addWidget(snivel, 0, 2, 2, 1);
    gcl->addWidget(lnivel, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Veículo:")), 0, 0);
    g->addWidget(eveiculo, 0, 1);
    g->addWidget(bnovo_veiculo, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Ano/Mod:")), 0, 3);
    g->addWidget(eano, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Placa:")), 0, 5);
    g->addWidget(eplaca, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("Atendimento:")), 0, 7);
    g->addWidget(catendimento, 0, 8);
    g->addWidget(new QLabel(QStringLiteral("CHASSI:")), 1, 0);
    g->addWidget(echassi, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Renavan:")), 1, 3);
    g->addWidget(erenavan, 1, 4, 1, 3);
    g->addWidget(gcomb, 0, 9, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Defeito/Motivo apresentado")), 2, 0, 1, 9);
    g->addWidget(edefeito, 3, 0, 1, 10);
    g->setColumnStretch(1, 1);

    // both fields edit the one CHASSI column
    connect(echassi, &QLineEdit::textEdited, erenavan, &QLineEdit::setText);
    // textEdited fires for typing and not for setText, so the two connections mirror each other
    // without going round in a loop.
    connect(erenavan, &QLineEdit::textEdited, echassi, &QLineEdit::setText);

    auto* prod = new QWidget;
    auto* pl = new QVBoxLayout(prod);
    gprodutos = gradeProdutos({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("UN."),
                               QStringLiteral("CST"), QStringLiteral("Nº. de Série"), QStringLiteral("Qtde."),
                               QStringLiteral("Preço"), QStringLiteral("Total"), QStringLiteral("ICMS")});
    pl->addWidget(gprodutos, 1);
    eproduto_subtotal = campoMoedaSomenteLeitura();
    // Read-only here, unlike in the general screen, so the product discount is shown as the order
    // holds it.
    eproduto_desconto = campoMoedaSomenteLeitura();
    eproduto_total = campoMoedaSomenteLeitura();
    pl->addLayout(linhaTotais({}, eproduto_subtotal, eproduto_desconto, eproduto_total));
    paginas->addTab(prod, QStringLiteral("F4 | Produtos"));
    gservicos->horizontalHeaderItem(SvComplemento)->setText(QStringLiteral("Complento do Serviço"));

    cadastrarVeiculo = [](QWidget* pai) { cadastros::Tfrmcliente_veiculo(pai).exec(); };
    // The list is read again whatever came of the registration dialog; carregarVeiculos keeps the
    // text that was in the field.
    connect(bnovo_veiculo, &QPushButton::clicked, this, [this] {
        if (cadastrarVeiculo)
            cadastrarVeiculo(this);
        carregarVeiculos();
    });
    // Leaving the field after typing and choosing from the list both end in veiculoEscolhido,
    // which tells the two cases apart.
    connect(eveiculo->lineEdit(), &QLineEdit::editingFinished, this, &TfrmOS_Auto::veiculoEscolhido);
    connect(eveiculo, &QComboBox::activated, this, [this] { veiculoEscolhido(); });
}

// Fills the drop-down with the vehicles of the order's client. Clearing the combo also wipes its
// text, so that is kept and put back. The signals are blocked meanwhile, so no intermediate choice
// is reported.
void TfrmOS_Auto::carregarVeiculos() {
    const QString atual = eveiculo->currentText();
    const QSignalBlocker b(eveiculo);
    eveiculo->clear();
    // The blank first entry carries no data; veiculoEscolhido uses that to tell it from a vehicle.
    eveiculo->addItem(QString());
    for (const cadastros::ClienteVeiculo& v : veiculosDoCliente(a_.conexao, o_.ordem.CODCLIENTE))
        eveiculo->addItem(QStringLiteral("%1  |  %2  |  %3  |  %4").arg(v.VEICULO, v.ANO, v.PLACA, v.UF), v.VEICULO);
    eveiculo->setCurrentText(atual);
}

// Takes the vehicle named in the field. A known vehicle of the client fills year, plate and
// chassis; an unknown name is kept as MARCA and leaves the other fields as typed.
void TfrmOS_Auto::veiculoEscolhido() {
    if (somenteLeitura_)
        return;
    QString texto = eveiculo->currentText();
    const QVariant dado = eveiculo->currentData();
    // The current index alone proves nothing, since typing can leave it on an earlier entry. Only
    // when the text still equals that entry is it reduced from "name  |  year  |  plate  |  state"
    // to the bare name.
    if (dado.isValid() && eveiculo->itemText(eveiculo->currentIndex()) == texto) {
        texto = dado.toString();
        eveiculo->setCurrentText(texto);
    }
    o_.ordem.MARCA = texto.trimmed().left(30);
    const auto v = veiculoDoClientePorNome(a_.conexao, o_.ordem.CODCLIENTE, texto);
    if (!v)
        return;
    eano->setText(v->ANO);
    eplaca->setText(v->PLACA);
    echassi->setText(v->CHASSI);
    erenavan->setText(v->CHASSI);
    // The colour has no field on the screen, so it goes directly into the order.
    o_.ordem.COR = v->COR;
}

void TfrmOS_Auto::clienteMudou() { carregarVeiculos(); }

// As in the general screen, the first call fills the fields and later ones show the product
// totals. The products are drawn once, because nothing on this screen changes them.
void TfrmOS_Auto::mostrarProprios() {
    const OrdemServico& o = o_.ordem;
    if (!property("mostrado").toBool()) {
        setProperty("mostrado", true);
        // Loaded before the text is set, so that the stored vehicle name is what remains in the
        // field.
        carregarVeiculos();
        eveiculo->setCurrentText(o.MARCA);
        eano->setText(o.MODELO);
        eplaca->setText(o.SERIAL);
        echassi->setText(o.CHASSI);
        erenavan->setText(o.CHASSI);
        const int c = ccombustivel->findText(o.COMBUSTIVEL);
        ccombustivel->setCurrentIndex(c < 0 ? 0 : c);
        // An order without a level shows an empty tank; a stored value between the quarters is
        // rounded by the slider's handler.
        snivel->setValue(int(o.COMBUSTIVEL_NIVEL.value_or(0)));
        preencherProdutos(gprodutos, o_.produtos,
                          {PdCodigo, PdProduto, PdUn, PdCst, PdSerial, PdQtde, PdUnitario, PdTotal, PdAliq},
                          a_.conexao);
    }
    mostrarMoeda(eproduto_subtotal, o.PRODUTO_SUBTOTAL);
    mostrarMoeda(eproduto_desconto, o.PRODUTO_DESCONTO);
    mostrarMoeda(eproduto_total, o.PRODUTO_TOTAL);
}

// Copies the panel into the order, called at the end of lerCampos. One chassis field is enough, as
// typing in either updates the other.
void TfrmOS_Auto::lerProprios() {
    OrdemServico& o = o_.ordem;
    o.MARCA = eveiculo->currentText().trimmed().left(30);
    o.MODELO = eano->text().trimmed();
    o.SERIAL = eplaca->text().trimmed();
    o.CHASSI = echassi->text().trimmed();
    o.COMBUSTIVEL = ccombustivel->currentText();
    o.COMBUSTIVEL_NIVEL = snivel->value();
}


}  // namespace os
