/*
 * Builds and drives a four-page dialog on clients' debts, together with its progress window and
 * its report chooser. A page's filter button reads the controls, calls a query function on the
 * module's connection and fills a grid from the result. The detailed page also keeps its last
 * successful result, filter and client name, and the block, observation and report commands work
 * from those instead of what the controls show now. The interest settings in configuracao are
 * shared by the first two pages and the reports, so changing them means running a query again.
 * Function keys go through the same buttons and tabs as the mouse.
 */
#include "financeiro/ui/cliente_financeiro.h"

#include "cadastros/ui/loc_cliente.h"
#include "cadastros/ui/loc_regiao.h"
#include "cadastros/ui/xloc_cliente.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/acesso.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/ui/contasreceber.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace financeiro {

namespace {

const QString kInterrompido = QStringLiteral("Processamento interrompido!");

// The amount becomes a double just for the text; totals are shown from Moeda values that came with
// the query result, not added up from these strings.
QString valor(core::Moeda m) { return platform::formatarMascara(m.toDouble(), QStringLiteral("###,###,##0.00")); }
// A missing amount gives an empty cell, which keeps it apart from a real zero.
QString valor(const std::optional<core::Moeda>& m) { return m ? valor(*m) : QString(); }
QString textoData(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Codes 1 to 3 are also what the two legend loops run through, so a new code needs a case here and
// a longer loop there. Any other code gives an empty text.
QString situacaoCliente(int s) {
    switch (s) {
    case 1: return QStringLiteral("Cadastro Aprovado");
    case 2: return QStringLiteral("Cadastro em Observação");
    case 3: return QStringLiteral("Cadastro Bloqueado");
    default: return {};
    }
}

// Returns a grid with no rows and no parent; the layout or tab it is added to takes ownership.
// Callers must set the row count before filling it.
QTableWidget* novaGrade(const QStringList& colunas) {
    auto* g = new QTableWidget(0, colunas.size());
    g->setHorizontalHeaderLabels(colunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Writes one row, with direita listing the column indexes to align right. The row must already
// exist. setItem deletes the item it replaces, so refilling a grid frees the old cells and also
// drops any background colour they had.
void preencher(QTableWidget* g, int linha, const QStringList& textos, const QList<int>& direita = {}) {
    for (int c = 0; c < textos.size(); ++c) {
        auto* it = new QTableWidgetItem(textos[c]);
        if (direita.contains(c))
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(linha, c, it);
    }
}

QPushButton* botao(const QString& t, QBoxLayout* l, const char* nome) {
    auto* b = new QPushButton(t);
    // With autoDefault off, a focused button does not take Enter as a click and passes the key to
    // the dialog, where keyPressEvent turns it into a move to the next field.
    b->setAutoDefault(false);
    b->setObjectName(QString::fromLatin1(nome));
    l->addWidget(b);
    return b;
}

// Logging is best effort: without a module, session or user nothing is written, and an exception
// ends here. By the time it is called the client action has already been applied, so a failed log
// entry must not look like a failed action.
void registrar(const QString& texto, int nivel) {
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        if (core::temModulo() && s && s->usuario())
            core::logUC(core::frmmodulo().conn, s->usuario()->id, texto, nivel);
    } catch (const std::exception&) {
    }
}

// Denies by default: with no authentication function installed the result is false and the caller
// refuses the operation.
bool liberar(const QString& operacao) {
    const auto& f = core::autenticaInstalada();
    return f && f(operacao, 4);
}

// Incremental search: the first row whose column starts with the text.
void localizarNaGrade(QTableWidget* g, int coluna, const QString& texto) {
    // item() is null for a cell that was not filled, hence the test before text(). An empty search
    // text matches the first filled row, because startsWith accepts an empty prefix; with no match
    // the selection stays as it was.
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->item(i, coluna) && g->item(i, coluna)->text().startsWith(texto, Qt::CaseInsensitive)) {
            g->selectRow(i);
            return;
        }
}

}  // namespace

// Copies both the day count and the period whichever is chosen; porDias tells the query which one
// counts. The code belongs to a client or a region according to clientes. The sort order is not
// set here, filtrarDetalhada adds it for its own page.
FiltroFinanceiro ControlesFiltro::filtro() const {
    FiltroFinanceiro f;
    f.clientes = rselecionar->isChecked() ? FiltroClientes::Selecionar
                 : rregiao->isChecked()   ? FiltroClientes::Regiao
                                          : FiltroClientes::Todos;
    f.codigo = ecodigo->text().trimmed();
    f.porDias = rdias->isChecked();
    f.dias = sdias->value();
    f.inicial = edata1->date();
    f.final = edata2->date();
    return f;
}

// Builds the filter bar used by the first two pages and writes the created widgets into c and
// filtrar. The filter button must exist before the handlers below copy its pointer.
QWidget* Tfrmcliente_financeiro::montarFiltro(ControlesFiltro& c, QPushButton*& filtrar) {
    auto* caixa = new QWidget;
    auto* l = new QHBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    auto* gcli = new QGroupBox(QStringLiteral("Filtro - Clientes"));
    auto* lc = new QVBoxLayout(gcli);
    c.rtodos = new QRadioButton(QStringLiteral("Todos"));
    c.rselecionar = new QRadioButton(QStringLiteral("Selecionar"));
    c.rregiao = new QRadioButton(QStringLiteral("Região"));
    c.rtodos->setChecked(true);
    auto* grupo = new QButtonGroup(caixa);
    for (QRadioButton* r : {c.rtodos, c.rselecionar, c.rregiao}) {
        grupo->addButton(r);
        lc->addWidget(r);
    }
    l->addWidget(gcli);
    auto* gpes = new QGroupBox(QStringLiteral("Selecionar Cliente"));
    c.pesquisa = gpes;
    auto* lp = new QHBoxLayout(gpes);
    c.ecodigo = new QLineEdit;
    c.ecodigo->setMaxLength(6);
    c.ecodigo->setFixedWidth(70);
    c.bcodigo = new QPushButton(QStringLiteral("..."));
    c.bcodigo->setAutoDefault(false);
    c.bcodigo->setFixedWidth(30);
    c.lnome = new QLabel;
    c.lnome->setMinimumWidth(200);
    lp->addWidget(c.ecodigo);
    lp->addWidget(c.bcodigo);
    lp->addWidget(c.lnome, 1);
    gpes->hide();
    l->addWidget(gpes, 1);
    auto* gcr = new QGroupBox(QStringLiteral("Filtro - Contas a Receber"));
    auto* lr = new QFormLayout(gcr);
    c.rdias = new QRadioButton(QStringLiteral("Por dias"));
    c.rperiodo = new QRadioButton(QStringLiteral("Por período"));
    c.rdias->setChecked(true);
    auto* grupo2 = new QButtonGroup(caixa);
    grupo2->addButton(c.rdias);
    grupo2->addButton(c.rperiodo);
    c.sdias = new QSpinBox;
    c.sdias->setRange(0, 99999);
    c.sdias->setSuffix(QStringLiteral(" dia"));
    QSpinBox* sd = c.sdias;
    // Keeps the unit in agreement with the number: 0 and 1 show " dia", 2 and above show " dias".
    connect(c.sdias, qOverload<int>(&QSpinBox::valueChanged), caixa,
            [sd](int v) { sd->setSuffix(v > 1 ? QStringLiteral(" dias") : QStringLiteral(" dia")); });
    // The period starts wide, 2001 to 2099, so choosing "Por período" without touching the dates
    // cuts off nothing in that span. The dates of the second page also feed mostrarResumoGeral,
    // even when "Por dias" is checked.
    c.edata1 = new QDateEdit(QDate(2001, 1, 1));
    c.edata2 = new QDateEdit(QDate(2099, 12, 31));
    for (QDateEdit* d : {c.edata1, c.edata2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    lr->addRow(c.rdias, c.sdias);
    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Inicial")));
    datas->addWidget(c.edata1);
    datas->addWidget(new QLabel(QStringLiteral("Final")));
    datas->addWidget(c.edata2);
    lr->addRow(c.rperiodo, datas);
    l->addWidget(gcr);
    filtrar = new QPushButton(QStringLiteral("Filtrar"));
    filtrar->setAutoDefault(false);
    filtrar->setFixedWidth(110);
    l->addWidget(filtrar, 0, Qt::AlignBottom);

    // The handlers run long after this method returns, so they keep the address of the caller's
    // struct. It must stay at the same place for as long as the widgets live.
    ControlesFiltro* pc = &c;
    auto mudou = [pc, gpes] {
        gpes->setVisible(!pc->rtodos->isChecked());
        gpes->setTitle(pc->rregiao->isChecked() ? QStringLiteral("Selecionar Região")
                                                : QStringLiteral("Selecionar Cliente"));
        // The same field holds a client or a region code, so a code typed for one choice is
        // dropped when the choice changes.
        pc->ecodigo->clear();
        pc->lnome->clear();
    };
    // toggled fires both for the radio being switched off and for the one being switched on;
    // testing on makes mudou run once per change, with the new choice already set.
    for (QRadioButton* r : {c.rtodos, c.rselecionar, c.rregiao})
        connect(r, &QRadioButton::toggled, caixa, [mudou](bool on) { if (on) mudou(); });
    QPushButton* f = filtrar;
    // editingFinished comes on Enter and also on leaving the field, so a typed code is checked
    // even if the user goes on with the mouse.
    connect(c.ecodigo, &QLineEdit::editingFinished, this, [this, pc, f] { conferirCodigo(*pc, f); });
    connect(c.bcodigo, &QPushButton::clicked, this, [this, pc, f] {
        if (!localizar)
            return;
        // The address comparison tells the first page from the second, which use different client
        // pickers. A cancelled search returns nullopt and leaves code and name untouched; a choice
        // moves the focus on to the filter button.
        if (const auto e = localizar(pc->rregiao->isChecked(), pc == &f1, this)) {
            pc->ecodigo->setText(e->first);
            pc->lnome->setText(e->second);
            f->setFocus();
        }
    });
    return caixa;
}

// Checks a typed code: pads it to six characters, writes it back, then looks up the client or
// region name. A hit shows the name and moves on to the filter button, a miss reports the error
// and opens the search. A blank field is left alone, as it may just have been passed through.
void Tfrmcliente_financeiro::conferirCodigo(ControlesFiltro& c, QPushButton* filtrar) {
    const QString t = c.ecodigo->text().trimmed();
    if (t.isEmpty())
        return;
    const QString codigo = core::zerarcodigo(t, 6);
    c.ecodigo->setText(codigo);
    // A code of zeros, such as a typed 0 after padding, is not looked up; the focus goes to the
    // search button without an error message.
    if (codigo == QLatin1String("000000")) {
        c.bcodigo->setFocus();
        return;
    }
    std::optional<QString> nome;
    // A failed query leaves nome empty, so it takes the same path as a code that does not exist.
    try {
        nome = nomePorCodigo(core::frmmodulo().Conexao, c.rregiao->isChecked(), codigo);
    } catch (const std::exception&) {
    }
    if (nome) {
        c.lnome->setText(*nome);
        filtrar->setFocus();
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    // Clicking the button in code runs the handler connected in montarFiltro, so the search opens
    // with the client or region choice now in force.
    c.bcodigo->click();
}

Tfrmcliente_financeiro::Tfrmcliente_financeiro(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcliente_financeiro"));
    setWindowTitle(QStringLiteral("CLIENTES - Resumo Financeiro"));
    // If the interest settings cannot be read the dialog still opens, with configuracao as it was
    // constructed; the legend at the end of the constructor shows whatever values are then in
    // place.
    try {
        configuracao = lerConfiguracaoJuros(core::frmmodulo().Conexao);
    } catch (const std::exception&) {
    }
    // Default search, held in a member so that it can be replaced. It picks the region dialog or
    // one of two client dialogs, runs it, and returns the code with the name to display, or
    // nullopt when nothing was chosen.
    localizar = [](bool regiao, bool primeiraPagina, QWidget* p) -> std::optional<std::pair<QString, QString>> {
        std::optional<QVariantMap> e;
        if (regiao) {
            cadastros::Tfrmloc_regiao j(p);
            j.exec();
            e = j.escolhido();
        } else if (primeiraPagina) {
            cadastros::Tfrmxloc_cliente j(p);
            j.exec();
            e = j.escolhido();
        } else {
            cadastros::Tfrmloc_cliente j(p);
            j.exec();
            e = j.escolhido();
        }
        if (!e)
            return std::nullopt;
        // Finds a column in the chosen row without regard to upper or lower case; a missing column
        // gives an empty string and not an error.
        auto campo = [&](const char* n) {
            for (auto it = e->cbegin(); it != e->cend(); ++it)
                if (it.key().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                    return it.value().toString();
            return QString();
        };
        return std::make_pair(campo("CODIGO"), regiao ? campo("REGIAO") : campo("NOME"));
    };

    auto* raiz = new QVBoxLayout(this);
    paginas = new QTabWidget;
    raiz->addWidget(paginas, 1);

    // first page: the detailed list
    auto* p1 = new QWidget;
    auto* l1 = new QVBoxLayout(p1);
    auto* topo1 = new QHBoxLayout;
    topo1->addWidget(montarFiltro(f1, bfiltrar1), 1);
    auto* gordem = new QGroupBox(QStringLiteral("Ordem"));
    auto* lo = new QVBoxLayout(gordem);
    rordem_data = new QRadioButton(QStringLiteral("Data"));
    rordem_cliente = new QRadioButton(QStringLiteral("Cliente"));
    rordem_cliente->setChecked(true);
    lo->addWidget(rordem_data);
    lo->addWidget(rordem_cliente);
    // Index 0 places the order box to the left of the filter, although the filter was added first.
    topo1->insertWidget(0, gordem);
    l1->addLayout(topo1);
    auto* busca1 = new QHBoxLayout;
    busca1->addWidget(new QLabel(QStringLiteral("Localizar Cliente:")));
    elocalizar = new QLineEdit;
    busca1->addWidget(elocalizar, 1);
    l1->addLayout(busca1);
    // Column positions are fixed by number elsewhere: the search box looks in column 4 for the
    // client, and mostrarDetalhada fills the nine cells in this order and right-aligns 5 to 8.
    // Move a column and those must follow.
    grade = novaGrade({QStringLiteral("Situação"), QStringLiteral("Vencimento"), QStringLiteral("Prestação"),
                       QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Dias"),
                       QStringLiteral("Saldo"), QStringLiteral("Juros"), QStringLiteral("Total")});
    l1->addWidget(grade, 1);
    auto* rod1 = new QHBoxLayout;
    auto* legenda = new QGroupBox(QStringLiteral("Legenda"));
    auto* ll = new QHBoxLayout(legenda);
    for (int s = 1; s <= 3; ++s)
        ll->addWidget(new QLabel(situacaoCliente(s)));
    ltaxa = new QLabel;
    lmulta = new QLabel;
    lcarencia = new QLabel;
    ll->addWidget(ltaxa);
    ll->addWidget(lmulta);
    ll->addWidget(lcarencia);
    balterar_juros = new QPushButton(QStringLiteral("Alterar/Juros"));
    balterar_juros->setAutoDefault(false);
    ll->addWidget(balterar_juros);
    rod1->addWidget(legenda, 1);
    auto* totais = new QFormLayout;
    esaldo = new QLineEdit;
    ejuros = new QLineEdit;
    eliquido = new QLineEdit;
    for (QLineEdit* e : {esaldo, ejuros, eliquido}) {
        e->setReadOnly(true);
        core::campoNumerico(e);
        e->setMaximumWidth(130);
    }
    totais->addRow(QStringLiteral("Saldo:"), esaldo);
    totais->addRow(QStringLiteral("Juros:"), ejuros);
    totais->addRow(QStringLiteral("Total:"), eliquido);
    rod1->addLayout(totais);
    l1->addLayout(rod1);
    paginas->addTab(p1, QStringLiteral("F9 | Relação Detalhada"));

    // second page: per client
    auto* p2 = new QWidget;
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(montarFiltro(f2, bfiltrar2));
    auto* busca2 = new QHBoxLayout;
    busca2->addWidget(new QLabel(QStringLiteral("Localizar:")));
    elocalizar2 = new QLineEdit;
    busca2->addWidget(elocalizar2, 1);
    l2->addLayout(busca2);
    subpaginas = new QTabWidget;
    grade_resumo = novaGrade({QStringLiteral("Situação"), QStringLiteral("Código"), QStringLiteral("Nome"),
                              QStringLiteral("Total sem Juros"), QStringLiteral("Total com Juros")});
    subpaginas->addTab(grade_resumo, QStringLiteral("Conta Corrente"));
    // These three tabs hold empty widgets, but their positions count: they put "Resumo" at index 4
    // and "Gráficos" at 5, which the currentChanged handler and mostrarResumoGeral test by number.
    subpaginas->addTab(new QWidget, QStringLiteral("Controle de Cheques"));
    subpaginas->addTab(new QWidget, QStringLiteral("Financeira"));
    subpaginas->addTab(new QWidget, QStringLiteral("Cartão de Crédito"));
    grade_geral = novaGrade({QStringLiteral("Código"), QStringLiteral("NOME"), QStringLiteral("SITUACAO"),
                             QStringLiteral("Crédiario"), QStringLiteral("Cheque"), QStringLiteral("Financeira"),
                             QStringLiteral("Total")});
    subpaginas->addTab(grade_geral, QStringLiteral("Resumo"));
    grafico = new QChartView;
    grafico->setMinimumHeight(200);
    subpaginas->addTab(grafico, QStringLiteral("Gráficos"));
    l2->addWidget(subpaginas, 1);
    auto* legenda2 = new QGroupBox(QStringLiteral("Legenda / Informações"));
    auto* ll2 = new QHBoxLayout(legenda2);
    for (int s = 1; s <= 3; ++s)
        ll2->addWidget(new QLabel(situacaoCliente(s)));
    ltaxa2 = new QLabel;
    lmulta2 = new QLabel;
    lcarencia2 = new QLabel;
    ll2->addWidget(ltaxa2);
    ll2->addWidget(lmulta2);
    ll2->addWidget(lcarencia2);
    balterar_juros2 = new QPushButton(QStringLiteral("Alterar/Juros"));
    balterar_juros2->setObjectName(QStringLiteral("balterar_juros2"));
    balterar_juros2->setAutoDefault(false);
    ll2->addWidget(balterar_juros2);
    l2->addWidget(legenda2);
    paginas->addTab(p2, QStringLiteral("F10 | Resumo por Cliente"));

    // third page: ABC
    auto* p3 = new QWidget;
    auto* l3 = new QVBoxLayout(p3);
    auto* topo3 = new QHBoxLayout;
    rabc_todos = new QRadioButton(QStringLiteral("Todos"));
    rabc_regiao = new QRadioButton(QStringLiteral("Região"));
    rabc_todos->setChecked(true);
    eabc_regiao = new QLineEdit;
    eabc_regiao->setMaxLength(6);
    eabc_regiao->setFixedWidth(70);
    auto* gcompras = new QGroupBox(QStringLiteral("Compras (Período)"));
    auto* lcp = new QHBoxLayout(gcompras);
    // First day of the current month: on the 17th it adds 1 - 17 = -16 days and lands on the 1st.
    eabc1 = new QDateEdit(QDate::currentDate().addDays(1 - QDate::currentDate().day()));
    eabc2 = new QDateEdit(QDate::currentDate());
    for (QDateEdit* d : {eabc1, eabc2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        lcp->addWidget(d);
    }
    bfiltrar3 = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar3->setAutoDefault(false);
    // The list type is spelled out because the pointers have different classes, and a plain braced
    // list could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{rabc_todos, rabc_regiao, eabc_regiao, gcompras, bfiltrar3})
        topo3->addWidget(w);
    topo3->addStretch();
    l3->addLayout(topo3);
    grade_abc = novaGrade({QStringLiteral("?"), QStringLiteral("CLIENTE"), QStringLiteral("TOTAL DAS COMPRAS"),
                           QStringLiteral("PERCENTUAL"), QStringLiteral("ABC")});
    l3->addWidget(grade_abc, 1);
    // This is explanatory text with no effect on the classes; the letter arrives ready in each
    // LinhaABC, so a changed limit has to be changed in the calculation as well as here.
    auto* nota = new QLabel(QStringLiteral(
        "Classe A : Clientes que possuem alto lucro dentro do período selecionado (70% ou mais do lucro obtido).\r\n"
        "Classe B : Clientes que possuem um lucro intermediário dentro do período selecionado (maior que 20% e menor que "
        "70% do lucro obtido).\r\nClasse C : Clientes que possuem um baixo lucro dentro do período selecionado (menor "
        "que 20% do lucro obtido)."));
    nota->setWordWrap(true);
    l3->addWidget(nota);
    paginas->addTab(p3, QStringLiteral("F11 | Curva ABC"));

    // fourth page: clients who stopped buying
    auto* p4 = new QWidget;
    auto* l4 = new QVBoxLayout(p4);
    auto* topo4 = new QHBoxLayout;
    topo4->addWidget(new QLabel(QStringLiteral("Visualizar clientes que não compram a mais de:")));
    sinativo = new QSpinBox;
    sinativo->setRange(0, 99999);
    // The value serves the filter of this page and is also handed to the reports dialog as
    // diasInativos.
    sinativo->setValue(90);
    sinativo->setSuffix(QStringLiteral(" dias"));
    topo4->addWidget(sinativo);
    bfiltrar4 = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar4->setAutoDefault(false);
    topo4->addWidget(bfiltrar4);
    topo4->addStretch();
    l4->addLayout(topo4);
    grade_inativo = novaGrade({QStringLiteral("Situação"), QStringLiteral("Código"), QStringLiteral("Nome"),
                               QStringLiteral("Última Compra")});
    l4->addWidget(grade_inativo, 1);
    paginas->addTab(p4, QStringLiteral("F12 | Compras"));

    auto* botoes = new QHBoxLayout;
    bliquidar = botao(QStringLiteral("F3 | Bloquear"), botoes, "bliquidar");
    bincluir = botao(QStringLiteral("F4 | Colocar Observação"), botoes, "bincluir");
    bitbtn2 = botao(QStringLiteral("F5 | Desbloquear"), botoes, "bitbtn2");
    bitbtn3 = botao(QStringLiteral("F6 | Tirar Observação"), botoes, "bitbtn3");
    brelatorioS = botao(QStringLiteral("F8 | Relatórios"), botoes, "brelatorioS");
    botoes->addStretch();
    bfechar = botao(QStringLiteral("ESC | Sair"), botoes, "bfechar");
    raiz->addLayout(botoes);

    connect(bfiltrar1, &QPushButton::clicked, this, [this] { filtrarDetalhada(); });
    connect(bfiltrar2, &QPushButton::clicked, this, [this] { filtrarResumo(); });
    connect(bfiltrar3, &QPushButton::clicked, this, [this] { filtrarABC(); });
    connect(bfiltrar4, &QPushButton::clicked, this, [this] { filtrarInativos(); });
    connect(bliquidar, &QPushButton::clicked, this, [this] { acaoClientes(AcaoCliente::Bloquear); });
    connect(bincluir, &QPushButton::clicked, this, [this] { acaoClientes(AcaoCliente::Observacao); });
    connect(bitbtn2, &QPushButton::clicked, this, [this] { acaoClientes(AcaoCliente::Desbloquear); });
    connect(bitbtn3, &QPushButton::clicked, this, [this] { acaoClientes(AcaoCliente::TirarObservacao); });
    connect(brelatorioS, &QPushButton::clicked, this, [this] { relatorios(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {balterar_juros, balterar_juros2})
        connect(b, &QPushButton::clicked, this, [this] { alterarJuros(); });
    // textEdited fires for typing but not for setText, so the search reacts to the user alone.
    connect(elocalizar, &QLineEdit::textEdited, this, [this](const QString& t) { localizarNaGrade(grade, 4, t); });
    connect(elocalizar2, &QLineEdit::textEdited, this, [this](const QString& t) {
        // sortItems orders the rows once without switching permanent sorting on, so the first
        // match below is also the first by name.
        grade_resumo->sortItems(2);  // by name
        localizarNaGrade(grade_resumo, 2, t);
    });
    // Connected after the tabs were added, so building the dialog runs no query. Entering the
    // second or third page loads it at once; the first and fourth wait for their filter button.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            entrarResumo();
        else if (i == 2)
            filtrarABC();
    });
    connect(subpaginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 4)
            mostrarResumoGeral();
    });
    // Moving to another row redraws the chart for that client. Filling the grid would raise the
    // same signal, which is why mostrarResumoGeral blocks it.
    connect(grade_geral, &QTableWidget::currentCellChanged, this, [this] { mostrarResumoGeral(); });
    mostrarLegenda();
    resize(1200, 680);
}

// Writes the current interest settings to the legends of both pages, so it must be called again
// after configuracao changes. arg() replaces just the %1 and the last percent sign stays as text:
// a rate of 0.5 shows as 0.50%.
void Tfrmcliente_financeiro::mostrarLegenda() {
    for (QLabel* l : {ltaxa, ltaxa2})
        l->setText(QStringLiteral("Taxa de Juros Diária: %1%").arg(configuracao.taxa, 0, 'f', 2));
    for (QLabel* l : {lmulta, lmulta2})
        l->setText(QStringLiteral("Multa por Atraso: %1%").arg(configuracao.multa, 0, 'f', 2));
    for (QLabel* l : {lcarencia, lcarencia2})
        l->setText(QStringLiteral("Carência: %1").arg(configuracao.carencia));
}

// One step of the bar stands for one row. With zero steps QProgressBar shows a busy indicator, as
// minimum and maximum are then equal.
Tfrmprocesso::Tfrmprocesso(int passos, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmprocesso"));
    setWindowTitle(QStringLiteral("Processando...Aguarde..."));
    setMinimumWidth(420);
    auto* l = new QVBoxLayout(this);
    lprocesso = new QLabel;
    lprocesso->setObjectName(QStringLiteral("lprocesso"));
    l->addWidget(lprocesso);
    barra = new QProgressBar;
    barra->setRange(0, passos);
    barra->setValue(0);
    l->addWidget(barra);
    bcancelar = new QPushButton(QStringLiteral("Cancelar"));
    bcancelar->setAutoDefault(false);
    l->addWidget(bcancelar, 0, Qt::AlignRight);
    // Closing hides the window, which avancar takes as the sign to do nothing more. The loop in
    // mostrarDetalhada goes on and fills the remaining rows, so the grid and its totals still
    // agree.
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::close);
}

void Tfrmprocesso::avancar(const QString& texto) {
    if (!isVisible())
        return;
    lprocesso->setText(texto);
    barra->setValue(barra->value() + 1);
    // the window repaints (and its button is heard) every few rows only
    if (barra->value() % 25 == 0 || barra->value() == barra->maximum())
        QCoreApplication::processEvents();
}

// Needs authorisation first. The settings are replaced only if the juros dialog is accepted, and
// by the values it holds in salva.
void Tfrmcliente_financeiro::alterarJuros() {
    if (!liberar(QStringLiteral("Alterar Juros"))) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return;
    }
    Tfrmcontasreceber_juros j(core::frmmodulo().Conexao, configuracao, this);
    if (j.exec() != QDialog::Accepted)
        return;
    configuracao = j.salva;
    mostrarLegenda();
    // Interest is worked out inside the query functions from configuracao, so rows already on
    // screen are stale until a query runs again. The second page reloads its summary; from any
    // other page the detailed list is reloaded.
    if (paginas->currentIndex() == 1)
        filtrarResumo();
    else
        filtrarDetalhada();
}

// Loads into local variables and stores them after the query has succeeded. lista_,
// filtroDetalhada_ and nomeFiltro_ therefore change together, and after an error they still
// describe the rows on screen, which acaoClientes and relatorios depend on.
void Tfrmcliente_financeiro::filtrarDetalhada() {
    FiltroFinanceiro f = f1.filtro();
    f.ordemCliente = rordem_cliente->isChecked();
    ListaDetalhada l;
    try {
        l = listaDetalhada(core::frmmodulo().Conexao, f, QDate::currentDate(), configuracao);
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Erro"), kInterrompido);
        return;
    }
    lista_ = l;
    filtroDetalhada_ = f;
    nomeFiltro_ = f1.lnome->text();
    mostrarDetalhada();
}

void Tfrmcliente_financeiro::mostrarDetalhada() {
    // Painting is off while the rows are filled, since avancar lets events through and the user
    // would see a half-filled grid. It must be switched on again after the loop.
    grade->setUpdatesEnabled(false);
    grade->setRowCount(lista_.parcelas.size());
    Tfrmprocesso janela(lista_.parcelas.size(), this);
    janela.show();
    for (int i = 0; i < lista_.parcelas.size(); ++i) {
        const ParcelaFinanceiro& p = lista_.parcelas[i];
        janela.avancar(QStringLiteral("Processando...  ") + p.CODCLIENTE + QStringLiteral(" | ") + p.NOME);
        // A missing situation is shown as 0, while a missing day count gives an empty cell. The
        // order of the texts must match the headers set in the constructor.
        preencher(grade, i,
                  {QString::number(p.calculo.situacao2.value_or(0)), textoData(p.DATA_VENCIMENTO), p.CODIGO, p.CODCLIENTE,
                   p.NOME, p.calculo.DIAS ? QString::number(*p.calculo.DIAS) : QString(), valor(p.VALOR_ATUAL),
                   valor(p.calculo.juros), valor(p.calculo.RESTANTE)},
                  {5, 6, 7, 8});
    }
    grade->setUpdatesEnabled(true);
    esaldo->setText(valor(lista_.saldo));
    ejuros->setText(valor(lista_.juros));
    eliquido->setText(valor(lista_.liquido));
}

static void mostrarResumo(QTableWidget* g, const QList<ResumoCliente>& r) {
    g->setUpdatesEnabled(false);
    // With sorting active, writing a cell could move its row in the middle of the fill, and the
    // remaining cells would land in another client's row.
    g->setSortingEnabled(false);
    g->setRowCount(r.size());
    for (int i = 0; i < r.size(); ++i)
        preencher(g, i, {situacaoCliente(r[i].SITUACAO), r[i].CODIGO, r[i].NOME, valor(r[i].TOTAL), valor(r[i].totalgeral)},
                  {3, 4});
    g->setUpdatesEnabled(true);
}

// Runs on entering the page and passes no filter, so the summary starts unfiltered whatever the
// controls of f2 hold; the filter button applies them through filtrarResumo.
void Tfrmcliente_financeiro::entrarResumo() {
    try {
        mostrarResumo(grade_resumo, resumoPorCliente(core::frmmodulo().Conexao, std::nullopt, QDate::currentDate(),
                                                     configuracao));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

void Tfrmcliente_financeiro::filtrarResumo() {
    try {
        // The query is evaluated as an argument, before mostrarResumo touches the grid, so an
        // exception leaves the earlier rows in place.
        mostrarResumo(grade_resumo, resumoPorCliente(core::frmmodulo().Conexao, f2.filtro(), QDate::currentDate(),
                                                     configuracao));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

// Serves both the "Resumo" grid and the chart. The current row is noted first, because refilling
// the grid can change it.
void Tfrmcliente_financeiro::mostrarResumoGeral() {
    const int atual = grade_geral->currentRow();
    // The data is read again whenever "Resumo" is the visible tab, and otherwise just when nothing
    // is loaded yet. On the chart tab the figures already in geral_ are used.
    if (subpaginas->currentIndex() == 4 || geral_.isEmpty()) {
        try {
            geral_ = resumoGeral(core::frmmodulo().Conexao, f2.edata1->date(), f2.edata2->date());
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
            return;
        }
        // Resizing and reselecting change the current cell, which is connected to this very
        // method; without the blocker it would call itself and query again.
        const QSignalBlocker b(grade_geral);
        grade_geral->setRowCount(geral_.size());
        for (int i = 0; i < geral_.size(); ++i) {
            const ResumoGeral& g = geral_[i];
            preencher(grade_geral, i,
                      {g.CODIGO, g.NOME, QString::number(g.SITUACAO), valor(g.CREDIARIO), valor(g.CHEQUE),
                       valor(g.FINANCEIRA), valor(g.total())},
                      {3, 4, 5, 6});
        }
        // The selection is restored by position, not by client, and only if the new result is long
        // enough.
        if (atual >= 0 && atual < geral_.size())
            grade_geral->selectRow(atual);
    }
    // "Gráficos": the current row's three amounts
    const int i = grade_geral->currentRow() >= 0 ? grade_geral->currentRow() : 0;
    auto* conjunto = new QBarSet(QString());
    conjunto->setColor(Qt::red);
    if (i < geral_.size())
        *conjunto << geral_[i].CREDIARIO.toDouble() << geral_[i].CHEQUE.toDouble() << geral_[i].FINANCEIRA.toDouble();
    else
        *conjunto << 0 << 0 << 0;
    auto* serie = new QBarSeries;
    serie->append(conjunto);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("V E N D A S"));
    chart->addSeries(serie);
    auto* eixo = new QBarCategoryAxis;
    eixo->append({QStringLiteral("Crédiario"), QStringLiteral("Cheque"), QStringLiteral("Financeira")});
    // An axis has to be added to the chart before a series can be attached to it. The chart owns
    // the series and axes it is given, so deleting it frees them.
    chart->addAxis(eixo, Qt::AlignBottom);
    serie->attachAxis(eixo);
    auto* eixoY = new QValueAxis;
    chart->addAxis(eixoY, Qt::AlignLeft);
    serie->attachAxis(eixoY);
    chart->legend()->hide();
    // The cast relies on the constructor having stored a QChartView in grafico.
    auto* vista = static_cast<QChartView*>(grafico);
    // setChart takes ownership of the new chart but hands the old one back to the caller. It is
    // therefore fetched before the swap and deleted after it, or each redraw would leak a chart.
    QChart* antigo = vista->chart();
    vista->setChart(chart);
    delete antigo;
}

void Tfrmcliente_financeiro::filtrarABC() {
    CurvaABC c;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        c = curvaABC(m.Conexao, m.ConexaoLocal, eabc1->date(), eabc2->date(),
                     rabc_regiao->isChecked() ? core::zerarcodigo(eabc_regiao->text().trimmed(), 6) : QString());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    grade_abc->setUpdatesEnabled(false);
    grade_abc->setRowCount(c.linhas.size());
    for (int i = 0; i < c.linhas.size(); ++i) {
        const LinhaABC& l = c.linhas[i];
        preencher(grade_abc, i,
                  {situacaoCliente(l.situacao), l.CLIENTE, valor(l.total),
                   l.percentual ? QString::number(*l.percentual, 'f', 2) + QStringLiteral("%") : QString(), l.abc},
                  {2, 3});
        // An unset QColor is invalid, so a row whose class is not A, B or C keeps the default
        // background.
        QColor cor;
        if (l.abc == QLatin1String("A"))
            cor = QColor(255, 64, 64);
        else if (l.abc == QLatin1String("B"))
            cor = QColor(49, 190, 206);
        else if (l.abc == QLatin1String("C"))
            cor = QColor(200, 171, 11);
        if (cor.isValid())
            for (int col = 0; col < grade_abc->columnCount(); ++col)
                grade_abc->item(i, col)->setBackground(cor);
    }
    grade_abc->setUpdatesEnabled(true);
}

// Lists clients by days without a purchase, counted with today's date. The grid is resized after
// the query has succeeded, so an error leaves the earlier rows.
void Tfrmcliente_financeiro::filtrarInativos() {
    QList<ClienteInativo> r;
    try {
        r = clientesInativos(core::frmmodulo().Conexao, sinativo->value(), QDate::currentDate());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    grade_inativo->setRowCount(r.size());
    for (int i = 0; i < r.size(); ++i)
        preencher(grade_inativo, i, {situacaoCliente(r[i].SITUACAO), r[i].CODIGO, r[i].NOME, textoData(r[i].DATA_ULTIMACOMPRA)});
}

// Applies one action to the clients of the last detailed list, whichever page is visible and
// whatever has been changed in the filter since. Authorisation comes first, then the confirmation,
// then the update.
void Tfrmcliente_financeiro::acaoClientes(AcaoCliente a) {
    if (!liberar(operacaoAcao(a))) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaAcao(a), false, core::IconePergunta::Aviso))
        return;
    QStringList clientes;
    // The list has one entry per instalment, so a client with three open instalments is passed
    // three times.
    for (const ParcelaFinanceiro& p : lista_.parcelas)
        clientes << p.CODCLIENTE;
    QStringList logs;
    try {
        logs = aplicarAcaoClientes(core::frmmodulo().Conexao, a, clientes);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    // Log lines are written after the action has returned without an exception; a failed action
    // leaves through the handlers above and logs nothing.
    for (const QString& l : logs)
        registrar(l, 3);
    // Reloads the detailed list with the controls as they stand now, so that the grid reflects the
    // situations just changed.
    filtrarDetalhada();
    core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído"));
}

void Tfrmcliente_financeiro::relatorios() {
    PedidoRelatorioFinanceiro p;
    // Reports use the filter and name of the last successful detailed list, so they match the grid
    // and not controls edited afterwards. Before a first search both are still as constructed.
    p.filtro = filtroDetalhada_;
    p.nomeFiltro = nomeFiltro_;
    p.diasInativos = sinativo->value();
    p.hoje = QDate::currentDate();
    if (core::temModulo())
        p.cidade = core::frmmodulo().vemp_cidade;
    Tfrmlista_cliente_financeiro(p, configuracao, this).exec();
}

// Shortcuts click the real buttons, so a disabled button also disables its key. Keys not listed go
// to QDialog, which closes the dialog on Escape.
void Tfrmcliente_financeiro::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: bliquidar->click(); return;
    case Qt::Key_F4: bincluir->click(); return;
    case Qt::Key_F5: bitbtn2->click(); return;
    case Qt::Key_F6: bitbtn3->click(); return;
    case Qt::Key_F8: brelatorioS->click(); return;
    case Qt::Key_F9: paginas->setCurrentIndex(0); return;
    // Changing the index raises currentChanged, which loads the page. If the page is already
    // current there is no signal, so pressing the key again does not reload it.
    case Qt::Key_F10: paginas->setCurrentIndex(1); return;
    case Qt::Key_F11: paginas->setCurrentIndex(2); return;
    case Qt::Key_F12: paginas->setCurrentIndex(3); return;
    case Qt::Key_Return:
    // Enter moves to the next field, as Tab does; passed on to QDialog it would look for a default
    // button instead.
    case Qt::Key_Enter: focusNextChild(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// ------------------------------------------------------------- reports dialog

Tfrmlista_cliente_financeiro::Tfrmlista_cliente_financeiro(const PedidoRelatorioFinanceiro& base,
                                                           const ConfiguracaoJuros& cfg, QWidget* pai)
    : QDialog(pai), base_(base), cfg_(cfg) {
    setObjectName(QStringLiteral("frmlista_cliente_financeiro"));
    setWindowTitle(QStringLiteral("CLIENTES - FINANCEIRO | Relatórios"));
    // Default output is the report viewer. Being a replaceable member, it lets a caller receive
    // the finished document some other way.
    mostrar = [this](const platform::Documento& d) { platform::visualizarRelatorio(this, d, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = new QComboBox;
    cbrelatorio->addItems(relatoriosClienteFinanceiro());
    cbrelatorio->setMinimumWidth(360);
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    raiz->addLayout(form);
    raiz->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bvisualizar = botao(QStringLiteral("Visualizar"), botoes, "bvisualizar");
    beditar = botao(QStringLiteral("Editar"), botoes, "beditar");
    bfechar = botao(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    raiz->addLayout(botoes);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbrelatorio, &QComboBox::currentIndexChanged, this,
            [this](int i) { beditar->setEnabled(i < 6); });  // "Editar" offers the first six
    resize(520, sizeHint().height());
}

void Tfrmlista_cliente_financeiro::visualizar() {
    // Works on a copy, so base_ keeps the filter data unchanged and the user can run several
    // reports in a row from the same dialog.
    PedidoRelatorioFinanceiro p = base_;
    p.relatorio = cbrelatorio->currentText();
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento d;
    try {
        // The document is built completely before anything is shown; on an error the message
        // appears, the method returns and the dialog stays open for another choice.
        d = gerarRelatorioClienteFinanceiro(m.Conexao, m.ConexaoLocal, p, cfg_);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
        return;
    }
    // With no output function set the document is built and then dropped without a call.
    if (mostrar)
        mostrar(d);
}

// Turns the chosen report name into its template and opens that in the editor. The index is tested
// again here because the method can also be called without going through the button.
void Tfrmlista_cliente_financeiro::editar() {
    if (cbrelatorio->currentIndex() < 6)
        core::editarRelatorio(modeloClienteFinanceiro(cbrelatorio->currentText()));
}

}  // namespace financeiro
