/*
 * Shows the list of service orders and starts the work that can be done on one of them. The filter
 * fields and the current sort feed filtrar, which reloads the grid; header clicks and the two
 * search boxes change the sort and go through the same reload. Opening an order reads it again
 * from the database, hands it to the screen of its business line and reloads the list only if that
 * screen reports a save. Refusals by the business rules arrive as Recusa exceptions and become
 * messages here, so the list survives them.
 */
#include "os/ui/os_menu.h"

#include "caixa/movimento_caixa.h"
#include "caixa/ui/caixa.h"
#include "cadastros/ui/xloc_cliente.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/logs.h"
#include "os/fechamento_os.h"
#include "os/ui/lista_os.h"
#include "os/ui/os_tela.h"
#include "db/modelo_tabela.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace os {

namespace {

const QString kErroGeral = QStringLiteral("A operação gerou erros! O processamento foi interrompido.");

// The list's columns in their screen order, each with its heading and the sort it
// asks for (the state column sorts nothing).
struct ColunaLista {
    const char* campo;
    const char* titulo;
    std::optional<OrdemLista> ordem;
};
// The index in this table is the grid's column number: headings, cell values, ordenar and the
// stretched column 5 (NOME) depend on it. Moving an entry means checking that 5 as well.
const ColunaLista kColunas[] = {
    {"ST", "", std::nullopt},
    {"CODIGO", "No.", OrdemLista::Codigo},
    {"NUMERO_CUPOM_FISCAL", "Cup.Fiscal", OrdemLista::CupomFiscal},
    {"DATA", "Abertura", OrdemLista::Abertura},
    {"CONCLUSAO_DATA", "Conclusão", OrdemLista::Conclusao},
    {"NOME", "Cliente", OrdemLista::Cliente},
    {"TOTAL", "Total-R$", OrdemLista::Total},
    {"SERIAL", "Serial / Placa", OrdemLista::Serial},
};
constexpr int kNumColunas = int(sizeof(kColunas) / sizeof(kColunas[0]));

// Presents the query's rows through kColunas. Cells are fetched by field name, so the order of the
// columns in the select doesn't matter here, but a field named in the table has to be in it.
class ModeloOrdens : public db::ModeloTabela {
public:
    using db::ModeloTabela::ModeloTabela;
    int columnCount(const QModelIndex& = {}) const override { return kNumColunas; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < kNumColunas)
            return QString::fromUtf8(kColunas[secao].titulo);
        return db::ModeloTabela::headerData(secao, o, papel);
    }
    // Answers two roles, the text and the right alignment of TOTAL; other roles get an empty
    // value, so the view uses its defaults.
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || i.column() >= kNumColunas)
            return {};
        const QString campo = QLatin1String(kColunas[i.column()].campo);
        const QVariant v = valor(i.row(), campo);
        if (papel == Qt::TextAlignmentRole && campo == QLatin1String("TOTAL"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole)
            return {};
        if (campo == QLatin1String("ST")) {
            const QString s = valor(i.row(), QStringLiteral("SITUACAO")).toString();
            // The letter comes from the SITUACAO text and not from the ST field itself. A state
            // that is neither closed nor in execution shows as A, which takes in waiting orders.
            return s == kFechada ? QStringLiteral("F") : s == kExecutando ? QStringLiteral("E") : QStringLiteral("A");
        }
        if (v.isNull())
            return {};
        // The time part is dropped, so a value of 14:30 on 5 March 2020 shows as 05/03/2020.
        if (campo == QLatin1String("DATA") || campo == QLatin1String("CONCLUSAO_DATA"))
            return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        // Fixed Brazilian format whatever the system's locale: 1234.5 shows as 1.234,50.
        if (campo == QLatin1String("TOTAL"))
            return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2);
        return v;
    }
};

}  // namespace

TfrmOs_menu::TfrmOs_menu(AmbienteOS ambiente, QWidget* pai) : QDialog(pai), a_(std::move(ambiente)) {
    setWindowTitle(QStringLiteral("Ordem de Serviço - Relação"));
    auto* raiz = new QVBoxLayout(this);

    auto* filtros = new QGridLayout;
    ecliente = new QLineEdit;
    auto* bcliente = new QPushButton(QStringLiteral("..."));
    cbsituacao = new QComboBox;
    // The chosen text goes unchanged into the filter's situacao, so these words are values that
    // consultaLista receives and not mere captions.
    cbsituacao->addItems({QStringLiteral("ABERTA"), kAguardando, kExecutando, kFechada, QStringLiteral("TODAS")});
    edatai = new QDateEdit;
    edataf = new QDateEdit;
    for (QDateEdit* d : {edatai, edataf}) {
        // the widget takes no day before the year 100: its floor stands for 01/01/0001
        d->setMinimumDate(QDate(100, 1, 1));
        d->setSpecialValueText(QStringLiteral("01/01/0001"));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    edatai->setDate(edatai->minimumDate());
    // Together with the floor of the first date this makes the starting period wide open, so the
    // first load isn't narrowed by date.
    edataf->setDate(QDate(9999, 1, 1));
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    filtros->addWidget(new QLabel(QStringLiteral("Cliente:")), 0, 0);
    filtros->addWidget(ecliente, 0, 1);
    filtros->addWidget(bcliente, 0, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Situação:")), 0, 3);
    filtros->addWidget(cbsituacao, 0, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Período:")), 1, 0);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edatai);
    periodo->addWidget(edataf);
    periodo->addStretch();
    filtros->addLayout(periodo, 1, 1);
    filtros->addWidget(bfiltrar, 1, 4);
    raiz->addLayout(filtros);

    auto* buscas = new QHBoxLayout;
    enumero = new QLineEdit;
    eserial = new QLineEdit;
    buscas->addWidget(new QLabel(QStringLiteral("F6 | Nº O.S.:")));
    buscas->addWidget(enumero);
    buscas->addWidget(new QLabel(QStringLiteral("Nº Série/Placa:")));
    buscas->addWidget(eserial);
    raiz->addLayout(buscas);

    modelo = new ModeloOrdens(this);
    grade = new QTableView;
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Section 5 is the client's name in kColunas; it takes the width the other columns leave.
    grade->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    raiz->addWidget(grade, 1);
    raiz->addWidget(new QLabel(QStringLiteral("A: %1    E: %2    F: %3").arg(kAguardando, kExecutando, kFechada)));

    auto* botoes = new QHBoxLayout;
    bincluir = new QPushButton(QStringLiteral("F2 | Incluir"));
    balterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    bexcluir = new QPushButton(QStringLiteral("F4 | Excluir"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    bperiodico = new QPushButton(QStringLiteral("Lançar como Serviço Periódico"));
    bsuprimento = new QPushButton(QStringLiteral("Suprimento"));
    bsangria = new QPushButton(QStringLiteral("Sangria"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    for (QPushButton* b : {bincluir, balterar, bexcluir, brelatorios, bperiodico, bsuprimento, bsangria, bsair}) {
        // Without this a focused or first button would claim Enter as the dialog's default;
        // keyPressEvent needs that key to open the order or move on.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    connect(bfiltrar, &QPushButton::clicked, this, &TfrmOs_menu::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &TfrmOs_menu::incluir);
    connect(balterar, &QPushButton::clicked, this, &TfrmOs_menu::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmOs_menu::excluir);
    connect(brelatorios, &QPushButton::clicked, this, &TfrmOs_menu::relatorios);
    connect(bperiodico, &QPushButton::clicked, this, &TfrmOs_menu::lancarPeriodico);
    // Moving to another row updates the periodic button. A model reset clears the current row
    // without this signal, hence the second connection to modelReset.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmOs_menu::linhaMudou);
    connect(modelo, &QAbstractItemModel::modelReset, this, &TfrmOs_menu::linhaMudou);
    connect(bsuprimento, &QPushButton::clicked, this, [this] { suprimento(false); });
    connect(bsangria, &QPushButton::clicked, this, [this] { suprimento(true); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grade, &QTableView::doubleClicked, this, &TfrmOs_menu::abrirAtual);
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmOs_menu::ordenar);
    connect(ecliente, &QLineEdit::returnPressed, this, &TfrmOs_menu::clienteDigitado);
    connect(bcliente, &QPushButton::clicked, this, [this] {
        if (escolherCliente)
            if (auto c = escolherCliente(this))
                ecliente->setText(*c);
    });
    // textEdited fires for typing alone, so setting the box from code starts no search.
    connect(enumero, &QLineEdit::textEdited, this, [this](const QString& t) { procurar(OrdemLista::Codigo, t); });
    connect(eserial, &QLineEdit::textEdited, this, [this](const QString& t) { procurar(OrdemLista::Serial, t); });
    for (QLineEdit* e : {enumero, eserial})
        connect(e, &QLineEdit::returnPressed, grade, qOverload<>(&QWidget::setFocus));

    // Default lookup: gives the code and name joined by a space, as in "000123 NOME", or nullopt
    // when the dialog is cancelled or has no row. It is a member so that a caller can put another
    // in its place.
    escolherCliente = [](QWidget* pai) -> std::optional<QString> {
        cadastros::Tfrmxloc_cliente x(pai);
        if (x.exec() != QDialog::Accepted || !x.escolhido())
            return std::nullopt;
        const QVariantMap& r = *x.escolhido();
        return r.value(QStringLiteral("CODIGO")).toString() + QLatin1Char(' ') + r.value(QStringLiteral("NOME")).toString();
    };
    mostrarTela = [](TelaOrdem& t) { t.exec(); };
    resize(900, 560);
    // The first load runs inside the constructor, so it has to stay after the model, the grid and
    // the signal connections it relies on.
    filtrar();
}

// Gathers the filter from the fields, loads the first part of the result in the current sort and
// puts the cursor on the first row. A failed query is reported, and the selection then works on
// whatever rows the model holds.
void TfrmOs_menu::filtrar() {
    FiltroLista f;
    f.cliente = ecliente->text();
    f.situacao = cbsituacao->currentText();
    // The widget's floor is the year 100, so a field resting there is turned into 01/01/0001, the
    // day its special text displays. Other dates pass unchanged.
    auto dia = [](const QDateEdit* d) { return d->date() == d->minimumDate() ? QDate(1, 1, 1) : d->date(); };
    f.de = dia(edatai);
    f.ate = dia(edataf);
    try {
        modelo->carregarAosPoucos(consultaLista(a_.conexao, f, ordem_), 100);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), QString::fromUtf8(e.what()));
    }
    if (modelo->rowCount() > 0)
        grade->selectRow(0);
    grade->setFocus();
}

// A column without a sort, the state, is ignored. The chosen sort stays in ordem_, so later
// filters and reloads keep it.
void TfrmOs_menu::ordenar(int coluna) {
    if (coluna < 0 || coluna >= kNumColunas || !kColunas[coluna].ordem)
        return;
    ordem_ = *kColunas[coluna].ordem;
    filtrar();
}

// Finds the first row whose value begins with the typed text, ignoring case. The list is first put
// in the order of the searched column, so the rows that follow the match are its neighbours by
// that same value.
void TfrmOs_menu::procurar(OrdemLista coluna, const QString& texto) {
    if (ordem_ != coluna) {
        ordem_ = coluna;
        filtrar();
    }
    const QString campo = coluna == OrdemLista::Codigo ? QStringLiteral("CODIGO") : QStringLiteral("SERIAL");
    // The model holds just part of the result, so the loop has no bound of its own: when i reaches
    // the rows loaded so far it asks for more and goes on. It ends on a match, when there is
    // nothing left to fetch, or when a fetch adds no row; without that last test it would read
    // past the end.
    for (int i = 0;; ++i) {
        if (i >= modelo->rowCount()) {
            if (!modelo->canFetchMore())
                return;
            modelo->fetchMore();
            if (i >= modelo->rowCount())
                return;
        }
        if (modelo->valor(i, campo).toString().startsWith(texto, Qt::CaseInsensitive)) {
            grade->selectRow(i);
            return;
        }
    }
}

// Resolves what was typed as client on Enter. Empty opens the lookup; text that textoCliente
// recognises is replaced by its full form and the focus moves to the state; the rest brings a
// warning and then the lookup. Cancelling the lookup leaves the text as typed.
void TfrmOs_menu::clienteDigitado() {
    if (ecliente->text().trimmed().isEmpty()) {
        if (escolherCliente)
            if (auto c = escolherCliente(this))
                ecliente->setText(*c);
        return;
    }
    if (auto t = textoCliente(a_.conexao, ecliente->text())) {
        ecliente->setText(*t);
        cbsituacao->setFocus();
        return;
    }
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado!"));
    if (escolherCliente)
        if (auto c = escolherCliente(this))
            ecliente->setText(*c);
}

QString TfrmOs_menu::codigoAtual() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? modelo->valor(i.row(), QStringLiteral("CODIGO")).toString() : QString();
}

void TfrmOs_menu::incluir() {
    // The business line is checked first, because it decides which of the two screens abrirTela
    // builds; an unsupported one is refused before an order is created.
    bool veiculo = false;
    try {
        veiculo = ramoDeVeiculo(a_.ramo);
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        return;
    }
    abrirTela(Ordem::incluir(a_.econexao2, QDateTime::currentDateTime(), veiculo), false);
}

// The order, read again as it stands now, in its business line's screen.
static std::optional<Ordem> lerParaTela(const AmbienteOS& a, const QString& codigo) {
    // Both ways of returning nullopt have already told the user why, so the callers return without
    // a message of their own.
    bool veiculo = false;
    try {
        veiculo = ramoDeVeiculo(a.ramo);
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        return std::nullopt;
    }
    auto o = Ordem::abrir(a.conexao, codigo, veiculo);
    if (!o)
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Esta Ordem de Serviço foi excluída em outro terminal! Nada foi gravado."));
    return o;
}

// Runs an order screen to its end. Takes the order by value because the screen becomes its owner;
// the mode flag is passed on untouched. The list is read again only after a save, so cancelling
// keeps the scroll position and the rows as they were.
void TfrmOs_menu::abrirTela(Ordem ordem, bool somenteLeitura) {
    // Copied before the move below, after which ordem no longer holds a code that can be relied
    // on.
    const QString codigo = ordem.ordem.CODIGO;
    std::unique_ptr<TelaOrdem> t;
    if (ordem.veiculo)
        t = std::make_unique<TfrmOS_Auto>(a_, std::move(ordem), somenteLeitura, this);
    else
        t = std::make_unique<Tfrmos>(a_, std::move(ordem), somenteLeitura, this);
    if (mostrarTela)
        mostrarTela(*t);
    // The result is taken before reset destroys the screen that holds it.
    const bool salvo = t->salvo == 1;
    t.reset();
    if (!salvo)
        return;
    filtrar();
    // filtrar has left the cursor on the first row; this brings it back to the saved order. The
    // search covers the rows loaded so far, so an order further down, or one the filter now leaves
    // out, keeps the first row selected.
    for (int i = 0; i < modelo->rowCount(); ++i)
        if (modelo->valor(i, QStringLiteral("CODIGO")).toString() == codigo) {
            grade->selectRow(i);
            break;
        }
}

// Opens the current order for editing. conferirAlteracao first judges the state shown in the list,
// so a refusal costs no reading of the order; the order itself is then read afresh.
void TfrmOs_menu::alterar() {
    const QModelIndex i = grade->currentIndex();
    if (!i.isValid())
        return;
    OrdemServico o;
    o.SITUACAO = modelo->valor(i.row(), QStringLiteral("SITUACAO")).toString();
    try {
        conferirAlteracao(o);
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        grade->setFocus();
        return;
    }
    const QString codigo = codigoAtual();
    auto ordem = lerParaTela(a_, codigo);
    if (!ordem)
        return;
    // Looked up here because the order is moved into abrirTela on the next line, and the log entry
    // needs the name afterwards.
    const QString cliente = nomeCliente(a_.conexao, ordem->ordem.CODCLIENTE);
    abrirTela(std::move(*ordem), false);
    core::logUC(a_.conn, a_.idUC, QStringLiteral("Alterou OS Nr: ") + codigo + QStringLiteral(" Cliente: ") + cliente,
                2);
}

// Double click and Enter come here. Unlike alterar this refuses no state: a closed order opens
// read-only and the others open for editing, judged by the order just read and not by the list.
void TfrmOs_menu::abrirAtual() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    auto ordem = lerParaTela(a_, codigo);
    if (!ordem)
        return;
    const bool fechada = ordem->ordem.fechada();
    abrirTela(std::move(*ordem), fechada);
}

// Compares the numeric ST field, while the letter on the grid is worked out from SITUACAO. Without
// a current row the answer is false.
bool TfrmOs_menu::atualFechada() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() && modelo->valor(i.row(), QStringLiteral("ST")).toInt() == kStFechada;
}

void TfrmOs_menu::linhaMudou() { bperiodico->setVisible(atualFechada()); }

// Not modal: the report screen stays open beside the list and frees itself when closed.
void TfrmOs_menu::relatorios() {
    // The report screen needs the local work database by reference, so without one the function is
    // announced as unavailable instead of being opened.
    if (!a_.ConexaoLocal) {
        core::funcaoIndisponivel();
        return;
    }
    auto* tela = new Tfrmlista_os(AmbienteRelatorioOS{a_.conexao, *a_.ConexaoLocal, a_.conn, a_.idUC}, this);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->show();
}

void TfrmOs_menu::lancarPeriodico() {
    // The button is hidden on orders that aren't closed, but the method is public and can be
    // called without it, so the state is tested again.
    if (!atualFechada())
        return;
    // the box closed without an answer keeps the proposed interval
    const QString resposta =
        core::dialogos()
            .pedirTexto(QStringLiteral("Serviços Periódicos"), QStringLiteral("Quantidade de Dias:"), QStringLiteral("30"))
            .value_or(QStringLiteral("30"));
    try {
        // The os:: prefix is needed: inside the class the plain name would find this member and
        // not the free function. A false result means the order was gone.
        if (!os::lancarPeriodico(a_.conexao, codigoAtual(), diasDigitados(resposta))) {
            // deleted at another workstation since the list was read
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Esta Ordem de Serviço foi excluída em outro terminal! Nada foi "
                                                  "gravado."));
            return;
        }
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    core::dialogos().informacao(QStringLiteral("Informação"), QStringLiteral("Lançado com sucesso!"));
}

// Deletes the current order through os::excluir, which receives the connections, the user and the
// authorisation callback. A false result returns without a reload, because the list is still as it
// was; a Recusa chooses between error and warning box, and another exception shows the general
// text.
void TfrmOs_menu::excluir() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    ContextoExclusao c{a_.conexao, a_.econexao2, a_.conn, a_.idUC, a_.caixaAtual, a_.autentica};
    try {
        // Qualified for the same reason as in lancarPeriodico: the member of the same name hides
        // the function.
        if (!os::excluir(c, codigo))
            return;
    } catch (const Recusa& r) {
        if (r.erro())
            core::dialogos().erro(r.titulo(), r.texto());
        else
            core::dialogos().aviso(r.titulo(), r.texto());
        return;
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Atenção"), kErroGeral);
        return;
    }
    filtrar();
}

// Cash entry, or withdrawal when sangria is true. The operator's login returns the desk's code,
// and the desk is read by it, so the movement goes to the desk logged in and not to a_.caixaAtual.
void TfrmOs_menu::suprimento(bool sangria) {
    const QString funcao = sangria ? QStringLiteral("Sangria") : QStringLiteral("Suprimento");
    // A missing login callback counts as a refusal.
    const std::optional<QString> codigo = a_.autenticaCaixa ? a_.autenticaCaixa(funcao, 0) : std::nullopt;
    if (!codigo) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Não autorizado!"));
        return;
    }
    const auto cx = caixa::lerCaixa(a_.conexao, *codigo);
    if (!cx)
        return;
    if (sangria)
        caixa::Tfrmsangriacaixa(a_.conexao, a_.econexao2, *cx, this).exec();
    else
        caixa::Tfrmsuprimentocaixa(a_.conexao, a_.econexao2, *cx, this).exec();
}

// Function keys act from wherever the focus is, since they reach the dialog once the focused
// widget has declined them. Enter opens the order when the grid has the focus and elsewhere moves
// on like Tab. Keys not handled here, Esc among them, get the dialog's usual treatment.
void TfrmOs_menu::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: incluir(); return;
    case Qt::Key_F3: alterar(); return;
    case Qt::Key_F4: excluir(); return;
    case Qt::Key_F6: enumero->setFocus(); return;
    case Qt::Key_F7: relatorios(); return;
    case Qt::Key_F8: edatai->setFocus(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (grade->hasFocus()) {
            abrirAtual();
            return;
        }
        focusNextChild();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace os
