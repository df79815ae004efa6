/*
 * Runs the two delivery dialogs of the sales module. Tfrmentrega resolves a client from typed text
 * or a lookup, keeps it in cliente_ and loads its lines into lista_, from which the upper grid is
 * filled; moving in that grid reads the deliveries of the current line into the lower one. A new
 * delivery opens TfrmEntrega_ficha with lines built from lista_, edits them in linhas_, saves them
 * and then prints the guide. In both dialogs a grid row number is the index into the vector behind
 * it, so vector and grid must be refilled together. The connection and the lookup results come
 * from the shared core::frmmodulo().
 */
#include "vendas/ui/entrega.h"

#include "cadastros/ui/xloc_cliente.h"
#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/aplicacao.h"
#include "core/ui/direitos_controles.h"
#include "produtos/ui/xloc_produto.h"
#include "platform/ui/visualizador.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/venda_entrega.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vendas {

namespace {

// Used for the sale date in both main grids; the lower grid of deliveries made has its own format,
// with the time.
const QString kDataCurta = QStringLiteral("dd/MM/yyyy");

// Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a field or
// grid could click one of them. Turning that off leaves Enter free for the client field.
QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// Starts with no rows; the callers fill them. Sorting is not turned on, which keeps grid row i
// equal to element i of the vector shown.
QTableWidget* tabela(const QStringList& titulos, QWidget* pai) {
    auto* t = new QTableWidget(0, int(titulos.size()), pai);
    t->setHorizontalHeaderLabels(titulos);
    t->verticalHeader()->hide();
    // setItemDelegate does not take ownership, so the table is also the delegate's parent and
    // deletes it.
    t->setItemDelegate(new DelegadoQtde(t));
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

QTableWidgetItem* celula(const QVariant& v, bool editavel = false) {
    auto* it = new QTableWidgetItem;
    it->setData(Qt::EditRole, v);
    if (v.typeId() == QMetaType::Double)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Items are editable by default, so the flag has to be taken away; this is what limits typing
    // to one column in a grid whose edit triggers are on.
    if (!editavel)
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// Takes the caller's datasets by value, adds the two that both prints share, then builds the
// document and previews it. Errors are not caught here; the callers do that.
void mostrarRelatorio(QWidget* pai, const QString& modelo, platform::Dados dados) {
    core::Tfrmmodulo& m = core::frmmodulo();
    dados.definir(core::datasetEmitente(m.Conexao));
    dados.definir(core::datasetRelatorio(m.ConexaoLocal));
    const platform::Documento doc =
        platform::montar(platform::abrirModelo(modelo, platform::SemModelo::RelatorioVazio), dados);
    platform::visualizarRelatorio(pai, doc, QStringLiteral("Controle de Entrega"));
}

// The entry grid's columns.
enum ColunaFicha { fItem, fVenda, fData, fCodigo, fProduto, fUnidade, fVendido, fJaEntregue, fEntregar, fSaldo };

}  // namespace

// ---- TfrmEntrega_ficha ----

TfrmEntrega_ficha::TfrmEntrega_ficha(const ClienteEncontrado& cliente, QWidget* pai)
    : QDialog(pai), cliente_(cliente) {
    // The dialog keeps its own copy of the client, so it does not depend on the caller's object
    // while open.
    setObjectName(QStringLiteral("frmEntrega_ficha"));
    setWindowTitle(QStringLiteral("ENTREGA DE MERCADORIAS | Lançamento Avulso"));
    resize(1000, 480);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    bincluir = botao(QStringLiteral("F2 | Incluir Item"), "bincluir");
    bexcluir = botao(QStringLiteral("F4 | Excluir Item"), "bexcluir");
    topo->addWidget(bincluir);
    topo->addWidget(bexcluir);
    topo->addStretch();
    l->addLayout(topo);

    // The titles stand in the order of ColunaFicha, because the code addresses columns by that
    // enum.
    grade = tabela({QStringLiteral("Item"), QStringLiteral("Venda"), QStringLiteral("Data"), QStringLiteral("Código"),
                    QStringLiteral("Produto"), QStringLiteral("Un."), QStringLiteral("Vendido"),
                    QStringLiteral("Entregue"), QStringLiteral("Entregar"), QStringLiteral("Saldo")},
                   this);
    grade->setObjectName(QStringLiteral("grade"));
    // These triggers open an editor on typing, on a double click or on clicking a selected cell,
    // but only cells in fEntregar carry the editable flag.
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    grade->horizontalHeader()->setSectionResizeMode(fProduto, QHeaderView::Stretch);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(grade, 1);

    auto* rodape = new QHBoxLayout;
    // Places its controls in the footer before the stretch and hands back the model list and the
    // copies box, which bgravarClick reads.
    const OpcoesGuia o = montarOpcoesGuia(rodape);
    cbmodelo = o.modelo;
    evias = o.vias;
    rodape->addStretch();
    bgravar = botao(QStringLiteral("F2 | Gravar e Imprimir"), "bgravar");
    bsair = botao(QStringLiteral("ESC | Sair"), "bsair");
    rodape->addWidget(bgravar);
    rodape->addWidget(bsair);
    l->addLayout(rodape);

    connect(bincluir, &QPushButton::clicked, this, &TfrmEntrega_ficha::bincluirClick);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmEntrega_ficha::bexcluirClick);
    connect(bgravar, &QPushButton::clicked, this, &TfrmEntrega_ficha::bgravarClick);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // Fires for changes made by code as well as by the user, hence the mostrando_ flag.
    connect(grade, &QTableWidget::cellChanged, this, &TfrmEntrega_ficha::celulaMudou);
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Imprimir"), this, &TfrmEntrega_ficha::bgravarClick);
        menu.addAction(QStringLiteral("Cancelar"), this, &QDialog::reject);
        menu.exec(grade->viewport()->mapToGlobal(p));
    });
    // Called once the controls exist and carry their object names.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Controle de Entregas"));
}

// Replaces all lines and puts the cursor on the first quantity to deliver, ready for typing. With
// no lines the current cell is left alone.
void TfrmEntrega_ficha::definirLinhas(std::vector<LinhaGuia> linhas) {
    linhas_ = std::move(linhas);
    mostrar();
    if (!linhas_.empty())
        grade->setCurrentCell(0, fEntregar);
}

// Redraws the whole grid from linhas_. The flag is up meanwhile because each setItem raises
// cellChanged, and celulaMudou would otherwise take the half-filled grid for user input.
void TfrmEntrega_ficha::mostrar() {
    mostrando_ = true;
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < int(linhas_.size()); ++i) {
        const LinhaGuia& g = linhas_[size_t(i)];
        // The order must match ColunaFicha: the loop below uses the position in this array as the
        // column number, from fItem (0) to fSaldo (9).
        const QVariant valores[] = {g.item,        g.codvenda,    g.dataVenda.toString(kDataCurta),
                                    g.codigo,      g.produto,     g.unidade,
                                    g.qtdeVendida, g.qtdeJaEntregue, g.qtdeEntregue,
                                    g.qtdeSaldo};
        for (int c = 0; c <= fSaldo; ++c)
            grade->setItem(i, c, celula(valores[c], c == fEntregar));
    }
    mostrando_ = false;
}

// Carries a typed quantity from the grid to linhas_ and the checked result back to the grid.
// linhas_ is what gets saved and printed, so an edit counts only once it has passed through here.
void TfrmEntrega_ficha::celulaMudou(int linha, int coluna) {
    if (mostrando_ || coluna != fEntregar || linha < 0 || linha >= int(linhas_.size()))
        return;
    LinhaGuia& g = linhas_[size_t(linha)];
    g.qtdeEntregue = grade->item(linha, coluna)->data(Qt::EditRole).toDouble();
    conferirEntregar(g);
    // conferirEntregar works on the line itself, so both the quantity and the balance are shown
    // again from it. The flag keeps these two setData calls from entering this slot a second time.
    mostrando_ = true;
    grade->item(linha, fEntregar)->setData(Qt::EditRole, g.qtdeEntregue);
    grade->item(linha, fSaldo)->setData(Qt::EditRole, g.qtdeSaldo);
    mostrando_ = false;
}

// Adds a product that comes from the lookup instead of from the client's sales. The lookup answers
// through the shared vretorno1, so it is cleared first; otherwise a cancelled lookup would leave
// an earlier code there and look like a choice.
void TfrmEntrega_ficha::bincluirClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    produtos::Tfrmxloc_produto loc(this);
    loc.exec();
    if (m.vretorno1.isEmpty())
        return;
    try {
        const std::optional<LinhaGuia> l = linhaAvulsa(m.Conexao, m.vretorno1, QDate::currentDate());
        // Comes before the test of the result, so the early return for an empty one does not skip
        // it.
        m.Conexao.desfazer();
        if (!l)
            return;
        linhas_.push_back(*l);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        return;
    }
    // The new line is last: with three lines before, size() is now 4 and the cursor goes to row 3.
    mostrar();
    grade->setCurrentCell(int(linhas_.size()) - 1, fEntregar);
}

void TfrmEntrega_ficha::bexcluirClick() {
    const int i = grade->currentRow();
    // currentRow() is -1 when no cell is current, and erasing with that index would be undefined
    // behaviour.
    if (i < 0 || i >= int(linhas_.size()))
        return;
    linhas_.erase(linhas_.begin() + i);
    mostrar();
}

// Saves, logs, prints and closes, in that order. The context menu and F2 come here without passing
// through the button, so its enabled state is tested again. Moving the focus to the button closes
// an open cell editor, which sends the value through celulaMudou into linhas_ before the save.
void TfrmEntrega_ficha::bgravarClick() {
    if (!bgravar->isEnabled())
        return;
    // a quantity still being typed counts
    bgravar->setFocus();
    // The index is cast to ModeloGuia below, so the entries of the list must stand in the enum's
    // order. It is -1 when nothing is chosen, which is refused before anything is saved.
    const int modelo = cbmodelo->currentIndex();
    if (modelo < 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor escolher o modelo da impressão!"));
        return;
    }
    CabecalhoGuia c;
    c.avulsa = true;
    c.codcliente = cliente_.codigo;
    c.nomeCliente = cliente_.nome;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // On failure the dialog stays open with its lines intact, so the user can correct them or
        // try again; neither the log nor the guide is reached.
        gravarEntregaAvulsa(m.Conexao, cliente_.codigo, linhas_, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        return;
    }
    caixa::registrarUsuario(QStringLiteral("Incluiu Entrega para Cliente: ") + cliente_.nome, 1);
    // Saved first, printed after: a guide printed for a delivery that then
    // failed to save would hand goods over with no record. A print that fails
    // (its message already shown) is offered again.
    while (!imprimirGuiaNaTela(this, c, linhas_, static_cast<ModeloGuia>(modelo), evias->value()))
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("A entrega foi gravada, mas a guia não foi impressa. Deseja "
                                                      "tentar imprimir a guia novamente?")))
            break;
    // Closes even when the user gave up on the guide, since the delivery is already recorded and a
    // second run of this method would record it again.
    accept();
}

// Handled keys return at once. The rest must reach QDialog, whose own handler makes Escape reject
// the dialog.
void TfrmEntrega_ficha::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: bgravarClick(); return;
    case Qt::Key_F4: bexcluirClick(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// ---- Tfrmentrega ----

Tfrmentrega::Tfrmentrega(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmentrega"));
    setWindowTitle(QStringLiteral("Controle de Entrega de Mercadorias"));
    resize(1100, 620);
    auto* l = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* rc = new QLabel(QStringLiteral("Cliente:"));
    ecliente = new QLineEdit;
    ecliente->setObjectName(QStringLiteral("ecliente"));
    rc->setBuddy(ecliente);
    blocalizar = botao(QStringLiteral("..."), "blocalizar");
    blocalizar->setMaximumWidth(30);
    ecodigo = new QLineEdit;
    ecodigo->setObjectName(QStringLiteral("ecodigo"));
    // Display only: tomar writes the code of the client taken here, and the code is read from
    // cliente_, not from this field.
    ecodigo->setEnabled(false);
    ecodigo->setMaximumWidth(80);
    rpendentes = new QRadioButton(QStringLiteral("A Entregar"));
    rpendentes->setObjectName(QStringLiteral("rpendentes"));
    rtodas = new QRadioButton(QStringLiteral("Todas as Notas"));
    rtodas->setObjectName(QStringLiteral("rtodas"));
    // Checked before the signals are connected, and rtodas->isChecked() is the only state read
    // later: false lists what is pending, true asks for all.
    rpendentes->setChecked(true);
    topo->addWidget(rc);
    topo->addWidget(ecliente, 1);
    topo->addWidget(blocalizar);
    topo->addWidget(ecodigo);
    topo->addSpacing(20);
    topo->addWidget(rpendentes);
    topo->addWidget(rtodas);
    l->addLayout(topo);

    l->addWidget(new QLabel(QStringLiteral("Produtos Vendidos")));
    grade = tabela({QStringLiteral("Venda"), QStringLiteral("Data"), QStringLiteral("Código"), QStringLiteral("Produto"),
                    QStringLiteral("Un."), QStringLiteral("Vendido"), QStringLiteral("Entregue"),
                    QStringLiteral("A Entregar")},
                   this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 3 is "Produto", the fourth title above; it takes the spare width.
    grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(grade, 3);

    l->addWidget(new QLabel(QStringLiteral("Entregas Realizadas do Produto Selecionado")));
    gentregas = tabela({QStringLiteral("Data"), QStringLiteral("Quantidade Entregue")}, this);
    gentregas->setObjectName(QStringLiteral("gentregas"));
    gentregas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gentregas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gentregas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    l->addWidget(gentregas, 1);

    auto* rodape = new QHBoxLayout;
    bnova = botao(QStringLiteral("F2 | Nova Entrega"), "bnova");
    bimprimir = botao(QStringLiteral("F7 | Imprimir Produtos"), "bimprimir");
    brelatorio = botao(QStringLiteral("Relatório de Produtos a Entregar"), "brelatorio");
    bsair = botao(QStringLiteral("ESC | Sair"), "bsair");
    for (QPushButton* b : {bnova, bimprimir, brelatorio})
        rodape->addWidget(b);
    rodape->addStretch();
    rodape->addWidget(bsair);
    l->addLayout(rodape);

    // Lets eventFilter see Enter in this field before the field and the dialog do.
    ecliente->installEventFilter(this);
    // textEdited is raised by typing and not by setText, so neither this rewrite nor tomar
    // triggers it again. setText moves the cursor to the end, so the position is kept and restored
    // for edits in the middle of the text.
    connect(ecliente, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = ecliente->cursorPosition();
        ecliente->setText(t.toUpper());
        ecliente->setCursorPosition(p);
    });
    connect(blocalizar, &QPushButton::clicked, this, &Tfrmentrega::blocalizarClick);
    // clicked rather than toggled: one change of choice toggles both radio buttons and would read
    // the list twice.
    connect(rpendentes, &QRadioButton::clicked, this, &Tfrmentrega::repetirResolucao);
    connect(rtodas, &QRadioButton::clicked, this, &Tfrmentrega::repetirResolucao);
    connect(bnova, &QPushButton::clicked, this, &Tfrmentrega::bnovaClick);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmentrega::bimprimirClick);
    connect(brelatorio, &QPushButton::clicked, this, &Tfrmentrega::brelatorioClick);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // Also raised when the cursor only changes column, in which case the same deliveries are read
    // again.
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { linhaMudou(); });
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Nova Entrega"), this, &Tfrmentrega::bnovaClick);
        menu.addAction(QStringLiteral("Sair"), this, &QDialog::reject);
        menu.exec(grade->viewport()->mapToGlobal(p));
    });
    core::aplicarDireitosControles(this, QStringLiteral("Form.Controle de Entregas"));
    // the list starts empty: no client chosen yet
    ecliente->setFocus();
}

// Turns the typed text into a client. An empty field changes nothing, so the client taken before
// stays.
void Tfrmentrega::resolverCliente() {
    const QString texto = ecliente->text().trimmed();
    if (texto.isEmpty())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    BuscaClienteEntrega b;
    try {
        b = buscarClienteEntrega(m.Conexao, texto);
        m.Conexao.desfazer();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        return;
    }
    // Three outcomes: a client in b.cliente is taken at once; none with encontrados at 0 is told
    // as not found; none with, say, 3 found opens the lookup on the same text.
    if (b.cliente) {
        tomar(*b.cliente);
    } else if (b.encontrados == 0) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado! Favor verificar!"));
        ecliente->setFocus();
    } else {
        localizarPorNome(texto);
    }
}

// Compares the field with the name held in cliente_. With "MARIA SILVA" taken and still shown, the
// list is just read again; if the field now reads "MARIA", the text is resolved anew.
void Tfrmentrega::repetirResolucao() {
    // the field shows the client taken: its name could begin other clients' names, and
    // resolving it again would ask for a client already chosen
    if (cliente_ && ecliente->text().trimmed() == cliente_->nome.trimmed())
        atualizar();
    else
        resolverCliente();
}

void Tfrmentrega::blocalizarClick() { localizarPorNome(ecliente->text().trimmed().toUpper()); }

// Lets the user pick the client in the lookup dialog. Text goes in through vsql_localizar and the
// chosen code comes back in vretorno1, both shared with other screens, so the results are cleared
// before the dialog opens.
void Tfrmentrega::localizarPorNome(const QString& texto) {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    m.vretorno2.clear();
    // the clients whose name begins with the text, which reaches the lookup's search as a parameter
    m.vsql_localizar = texto.toUpper();
    cadastros::Tfrmxloc_cliente d(this);
    d.exec();
    // Cleared as soon as the dialog closes, before any return, so this text is not left for a
    // later lookup.
    m.vsql_localizar.clear();
    if (m.vretorno1.isEmpty())
        return;
    try {
        const std::optional<ClienteEncontrado> c = lerClienteEntrega(m.Conexao, m.vretorno1);
        m.Conexao.desfazer();
        if (c)
            tomar(*c);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
}

// The single place where cliente_ is set. It must be set before atualizar, which reads it, and the
// field must show the name for repetirResolucao to recognise the client.
void Tfrmentrega::tomar(const ClienteEncontrado& c) {
    cliente_ = c;
    ecodigo->setText(c.codigo);
    ecliente->setText(c.nome);
    atualizar();
    grade->setFocus();
}

// Reads the list again and refills the grid. lista_ is emptied first, so if listarEntregas throws,
// the grid ends up empty instead of keeping rows of an earlier client.
void Tfrmentrega::atualizar() {
    lista_.clear();
    if (cliente_) {
        core::Tfrmmodulo& m = core::frmmodulo();
        try {
            lista_ = listarEntregas(m.Conexao, cliente_->codigo, rtodas->isChecked());
            m.Conexao.desfazer();
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        }
    }
    // Resizing the grid and setting its current cell would each run linhaMudou and its query.
    // Signals are held until the end of the method and linhaMudou is called once by hand.
    const QSignalBlocker bloqueio(grade);
    grade->setRowCount(int(lista_.size()));
    for (int i = 0; i < int(lista_.size()); ++i) {
        const LinhaEntregas& e = lista_[size_t(i)];
        // Same order as the eight titles given to the grid in the constructor.
        const QVariant valores[] = {e.codvenda, e.dataVenda.toString(kDataCurta), e.codproduto, e.produto,
                                    e.unidade,  e.vendido,  e.qtdeEntregue,  e.qtdeSaldo};
        for (int c = 0; c < 8; ++c)
            grade->setItem(i, c, celula(valores[c]));
    }
    if (!lista_.empty())
        grade->setCurrentCell(0, 0);
    linhaMudou();
}

// Shows the deliveries of the current line, found by client, product and sale. The lower grid is
// emptied before any return, so no selection, an empty list or a failed read leaves no rows of
// another line.
void Tfrmentrega::linhaMudou() {
    gentregas->setRowCount(0);
    const int i = grade->currentRow();
    if (!cliente_ || i < 0 || i >= int(lista_.size()))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    std::vector<EntregaRealizada> r;
    try {
        r = entregasRealizadas(m.Conexao, cliente_->codigo, lista_[size_t(i)].codproduto, lista_[size_t(i)].codvenda);
        m.Conexao.desfazer();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        return;
    }
    gentregas->setRowCount(int(r.size()));
    for (int k = 0; k < int(r.size()); ++k) {
        gentregas->setItem(k, 0, celula(r[size_t(k)].data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
        gentregas->setItem(k, 1, celula(r[size_t(k)].qtde));
    }
}

// Needs a taken client and a field that is not blank. The delivery dialog starts from the lines
// now in lista_, so the choice of list decides what is offered.
void Tfrmentrega::bnovaClick() {
    if (ecliente->text().trimmed().isEmpty() || !cliente_)
        return;
    TfrmEntrega_ficha ficha(*cliente_, this);
    ficha.definirLinhas(linhasNovaEntrega(lista_));
    ficha.exec();
    // Runs however the dialog was closed, so a saved delivery shows up in the quantities.
    repetirResolucao();
}

// Prints for the client last taken, whatever text the field now holds. The data is read anew with
// the current choice of list, not taken from lista_.
void Tfrmentrega::bimprimirClick() {
    if (!cliente_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        platform::Dados d;
        d.definir(datasetEntregasCliente(m.Conexao, cliente_->codigo, rtodas->isChecked()));
        d.definir(datasetClienteEntrega(m.Conexao, cliente_->codigo));
        // Done before the preview, so the read is over by the time the window opens.
        m.Conexao.desfazer();
        mostrarRelatorio(this, QStringLiteral("rel\\F000169.fr3"), std::move(d));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
    atualizar();
}

// Needs no client: the dataset takes just the connection, and cliente_ is not consulted.
void Tfrmentrega::brelatorioClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        platform::Dados d;
        d.definir(datasetEntregasPendentes(m.Conexao));
        m.Conexao.desfazer();
        mostrarRelatorio(this, QStringLiteral("rel\\F000171.fr3"), std::move(d));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
    atualizar();
}

// Takes Enter from either the main keys or the keypad. Returning true ends the event here, so it
// does not go on to the field or the dialog.
bool Tfrmentrega::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == ecliente && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            resolverCliente();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Shortcuts bypass the buttons, so the enabled state is tested here. A disabled button's key is
// still consumed.
void Tfrmentrega::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: if (bnova->isEnabled()) bnovaClick(); return;
    case Qt::Key_F7: if (bimprimir->isEnabled()) bimprimirClick(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace vendas
