/*
 * Runs the entry screen of an export memorandum, from the first load to the posting. The
 * constructor builds the widgets and then either fills them from the given memorandum or proposes
 * a new number. While the user types, eventFilter turns the loss of focus into the sair... checks,
 * which look codes up, fill the read-only fields and choose the next field. Reads go through
 * lendo, which ends their transaction at once, so none stays open while the user types. The
 * sender's invoices live in documentos_, mirrored row by row in gdocumentos, and bgravarClick
 * posts that vector with the fields.
 */
#include "fiscal/ui/memorando.h"

#include "cadastros/transportador.h"
#include "cadastros/ui/loc_transportador.h"
#include "cadastros/ui/xloc_cliente.h"
#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "platform/mascara.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace fiscal {

namespace {

// The number beside it is the same colour packed with red in the lowest byte: 248 + 250*256 +
// 160*65536 = 10550008.
const QColor kCorFoco(248, 250, 160);  // 10550008
const QString kTitulo = QStringLiteral("Memorando!");

db::Conexao& conexao() { return core::frmmodulo().Conexao; }

// A largura of 0 keeps Qt's default length limit. A read-only field also refuses focus, so neither
// Tab nor a click stops on it; the checks fill it by code.
QLineEdit* campo(const char* nome, int largura = 0, bool leitura = false) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaxLength(largura);
    e->setReadOnly(leitura);
    if (leitura)
        e->setFocusPolicy(Qt::NoFocus);
    core::campoMaiusculas(e);
    return e;
}

QLineEdit* campoData(const char* nome) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    core::campoData(e);
    return e;
}

// Editable, so a text outside the list is accepted. The index goes to -1 after the items are
// added, because Qt selects the first one by itself and the field would open with a choice nobody
// made. The maximum count must not be below the number of items, or Qt drops the excess; 3 items
// give a limit of 4. The 20 characters match the cut made in bgravarClick.
QComboBox* lista(const char* nome, const QStringList& itens) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    c->addItems(itens);
    c->setCurrentIndex(-1);
    c->setMaxCount(itens.size() + 1);
    core::campoMaiusculas(c->lineEdit());
    c->lineEdit()->setMaxLength(20);
    return c;
}

QTableWidget* grade(const char* nome, const QStringList& colunas) {
    auto* g = new QTableWidget(0, colunas.size());
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(colunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The table takes ownership of the item and deletes the one it replaces, so nothing is freed here.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita = false) {
    auto* i = new QTableWidgetItem(texto);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, i);
}

QString quantidade(double q) { return platform::formatarMascara(q, QStringLiteral("###,###,##0.000")); }

// The two error types carry their own text, found by dynamic_cast since the caller holds a plain
// std::exception; for other exceptions what() is read as UTF-8. core::Erro is tried first.
void mostrarErroBanco(const std::exception& e) {
    const auto* erro = dynamic_cast<const core::Erro*>(&e);
    const auto* banco = dynamic_cast<const db::Erro*>(&e);
    core::dialogos().erro(QStringLiteral("Erro"), erro    ? erro->texto()
                                                  : banco ? banco->texto()
                                                          : QString::fromUtf8(e.what()));
}

// Reads through the main connection and leaves its transaction as it was; a
// failure is shown and answers false.
bool lendo(const std::function<void()>& ler) {
    // Callers deliver results through variables captured by the lambda. On false these may still
    // be unset, so a caller has to return before it treats an empty result as "not found"; the
    // user has already seen the real error. The transaction is undone before the message opens, so
    // it doesn't stay open while the box waits.
    try {
        ler();
        conexao().desfazer();
        return true;
    } catch (const std::exception& e) {
        conexao().desfazer();
        mostrarErroBanco(e);
        return false;
    }
}

}  // namespace

// The list and the current memorandum are copied into members, so the caller's objects need not
// outlive the call. The steps below depend on their order: widgets first, then layouts that adopt
// them, then tab order and event filters, and the database load last, because it writes into the
// finished fields and grids.
Tfrmmemorando::Tfrmmemorando(int vopcao, const std::vector<Memorando>& lista_memorandos,
                             const std::optional<Memorando>& atual, QWidget* pai)
    : QDialog(pai), vopcao_(vopcao), lista_(lista_memorandos), atual_(atual) {
    setObjectName(QStringLiteral("frmmemorando"));
    setWindowTitle(QStringLiteral("MEMORANDO DE EXPORTAÇÃO | Nota Fiscal"));

    // The limit of 6 on the number and code fields is the same width the checks pass to
    // core::zerarcodigo.
    ememorando = campo("ememorando", 6);
    edata = campoData("edata");
    esituacao = campo("esituacao", 1, true);
    enotafiscal_saida = campo("enotafiscal_saida", 6);
    emodelo = campo("emodelo", 10, true);
    eserie = campo("eserie", 10, true);
    edata_nota = campo("edata_nota", 10, true);
    codfornecedor = campo("codfornecedor", 6);
    efornecedor = campo("efornecedor", 0, true);
    enotafiscal_entrada = campo("enotafiscal_entrada", 6);
    edespacho = campo("edespacho", 20);
    edespacho_data = campoData("edespacho_data");
    eregistro = campo("eregistro", 20);
    eregistro_data = campoData("eregistro_data");
    eembarque = campo("eembarque", 20);
    eembarque_data = campoData("eembarque_data");
    cestado = lista("cestado", estadosProdutores());
    cpais = lista("cpais", paisesMemorando());
    codtransportador = campo("codtransportador", 6);
    etransportador = campo("etransportador", 0, true);
    cpais_transportador = lista("cpais_transportador", paisesMemorando());
    econhecimento = campo("econhecimento", 6);
    econhecimento_data = campoData("econhecimento_data");
    econhecimento_modelo = campo("econhecimento_modelo", 10);
    econhecimento_serie = campo("econhecimento_serie", 10);
    blocfornecedor = new QPushButton(QStringLiteral("..."));
    blocfornecedor->setObjectName(QStringLiteral("blocfornecedor"));
    bloctransportador = new QPushButton(QStringLiteral("..."));
    bloctransportador->setObjectName(QStringLiteral("bloctransportador"));
    // Without a focus policy, a click on "..." leaves the focus in the code field, so its leaving
    // check doesn't run before the chooser opens.
    for (QPushButton* b : {blocfornecedor, bloctransportador}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(28);
    }

    auto* dados = new QGridLayout;
    int r = 0;
    // Adds a label and its widgets as one grid row. r is captured by reference and advanced in the
    // last statement, so the label and the fields land on the same row and the next call starts
    // one below.
    auto linha = [&](const QString& rotulo, std::initializer_list<QWidget*> ws) {
        dados->addWidget(new QLabel(rotulo), r, 0);
        auto* h = new QHBoxLayout;
        for (QWidget* w : ws)
            h->addWidget(w);
        h->addStretch();
        dados->addLayout(h, r++, 1);
    };
    auto rotulado = [](const QString& t) { return new QLabel(t); };
    for (QLineEdit* e : {ememorando, enotafiscal_saida, codfornecedor, enotafiscal_entrada, codtransportador})
        e->setFixedWidth(80);
    for (QLineEdit* e : {edata, edespacho_data, eregistro_data, eembarque_data, econhecimento_data, edata_nota})
        e->setFixedWidth(100);
    for (QLineEdit* e : {emodelo, eserie, econhecimento_modelo, econhecimento_serie})
        e->setFixedWidth(100);
    for (QLineEdit* e : {edespacho, eregistro, eembarque})
        e->setFixedWidth(200);
    for (QComboBox* c : {cestado, cpais, cpais_transportador})
        c->setMinimumWidth(200);
    efornecedor->setMinimumWidth(320);
    etransportador->setMinimumWidth(320);
    linha(QStringLiteral("Memorando:"), {ememorando, rotulado(QStringLiteral("Data:")), edata,
                                         rotulado(QStringLiteral("Situação:")), esituacao});
    esituacao->setFixedWidth(30);
    linha(QStringLiteral("Nota Fiscal de Saída:"), {enotafiscal_saida, rotulado(QStringLiteral("Modelo:")), emodelo,
                                                    rotulado(QStringLiteral("Série:")), eserie,
                                                    rotulado(QStringLiteral("Data:")), edata_nota});
    linha(QStringLiteral("Remetente:"), {codfornecedor, blocfornecedor, efornecedor});
    linha(QStringLiteral("Nota Fiscal de Entrada:"), {enotafiscal_entrada});
    linha(QStringLiteral("Despacho de Exportação:"), {edespacho, rotulado(QStringLiteral("Data:")), edespacho_data});
    linha(QStringLiteral("Registro de Exportação:"), {eregistro, rotulado(QStringLiteral("Data:")), eregistro_data});
    linha(QStringLiteral("Conhecimento de Embarque:"), {eembarque, rotulado(QStringLiteral("Data:")), eembarque_data});
    linha(QStringLiteral("Estado Produtor/Fabricante:"), {cestado, rotulado(QStringLiteral("País de Destino:")), cpais});
    linha(QStringLiteral("Transportador:"), {codtransportador, bloctransportador, etransportador,
                                             rotulado(QStringLiteral("País:")), cpais_transportador});

    // The column order of both grids is repeated as plain indexes in mostrarProdutos and
    // adicionarDocumento; moving a heading means moving its celula call too.
    gprodutos = grade("gprodutos", {QStringLiteral("Quantidade"), QStringLiteral("Un"), QStringLiteral("Produto"),
                                    QStringLiteral("Unitário"), QStringLiteral("Total")});
    gdocumentos = grade("gdocumentos", {QStringLiteral("Nota Fiscal"), QStringLiteral("Fornecedor"),
                                        QStringLiteral("Modelo"), QStringLiteral("Quantidade"), QStringLiteral("Un"),
                                        QStringLiteral("Data")});
    gdocumentos->setToolTip(QStringLiteral("Del retira a nota fiscal selecionada"));
    auto* grupoProdutos = new QGroupBox(QStringLiteral("Produtos Exportados"));
    (new QVBoxLayout(grupoProdutos))->addWidget(gprodutos);
    auto* grupoDocumentos = new QGroupBox(QStringLiteral("Documentos Fiscais"));
    (new QVBoxLayout(grupoDocumentos))->addWidget(gdocumentos);
    auto* grades = new QHBoxLayout;
    grades->addWidget(grupoProdutos, 3);
    grades->addWidget(grupoDocumentos, 2);

    auto* pagina1 = new QWidget;
    auto* l1 = new QVBoxLayout(pagina1);
    l1->addLayout(dados);
    l1->addLayout(grades, 1);
    auto* pagina2 = new QWidget;
    auto* f2 = new QFormLayout(pagina2);
    f2->addRow(QStringLiteral("Número do Conhecimento:"), econhecimento);
    f2->addRow(QStringLiteral("Data:"), econhecimento_data);
    f2->addRow(QStringLiteral("Modelo:"), econhecimento_modelo);
    f2->addRow(QStringLiteral("Série:"), econhecimento_serie);
    econhecimento->setFixedWidth(80);
    paginas = new QTabWidget;
    paginas->addTab(pagina1, QStringLiteral("Nota Fiscal"));
    paginas->addTab(pagina2, QStringLiteral("Conhecimento de Transporte"));

    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("F4 | Cancelar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {bgravar, bcancelar, bsair}) {
        // QDialog makes its push buttons auto-default, and Enter could then press one of these;
        // here Enter is meant to walk through the fields.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(paginas, 1);
    l->addLayout(botoes);

    // The action belongs to the dialog, so its key works whichever field has the focus.
    auto atalho = [this](const QKeySequence& k, auto f) {
        auto* a = new QAction(this);
        a->setShortcut(k);
        connect(a, &QAction::triggered, this, f);
        addAction(a);
    };
    atalho(Qt::Key_F2, [this] { bgravarClick(); });
    atalho(Qt::Key_F3, [this] { bgravarClick(); });
    // ESC needs no action of its own: QDialog turns it into reject(), which is overridden below.
    atalho(Qt::Key_F4, [this] { reject(); });
    connect(bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmmemorando::reject);
    connect(bsair, &QPushButton::clicked, this, &Tfrmmemorando::reject);
    connect(blocfornecedor, &QPushButton::clicked, this, &Tfrmmemorando::escolherRemetente);
    connect(bloctransportador, &QPushButton::clicked, this, &Tfrmmemorando::escolherTransportador);

    // Fields the user can type in, in the order of Tab and Enter; the read-only ones are left out.
    // The same list receives the event filter, so a new input must be added here to get the focus
    // colour, the Enter key and its leaving check.
    QList<QWidget*> ordem{ememorando,   edata,          enotafiscal_saida, codfornecedor,    enotafiscal_entrada,
                          edespacho,    edespacho_data, eregistro,         eregistro_data,   eembarque,
                          eembarque_data, cestado,      cpais,             codtransportador, cpais_transportador,
                          econhecimento, econhecimento_data, econhecimento_modelo, econhecimento_serie};
    // Links neighbours in pairs: 19 fields make 18 links, and i + 1 stays inside the list.
    for (qsizetype i = 0; i + 1 < ordem.size(); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);
    for (QWidget* w : ordem)
        w->installEventFilter(this);
    // The grid is filtered just for its Del key and stays out of the list above, so it gets
    // neither the colour nor the Enter handling.
    gdocumentos->installEventFilter(this);

    // One lendo covers the whole load, including the reads inside preencher. If it fails, the
    // message is shown and the dialog still opens with whatever was filled before the error.
    lendo([&] {
        if (vopcao_ == 2 && atual_) {
            preencher(*atual_);
        } else {
            ememorando->setText(proximoMemorando(conexao()));
            core::mostrarData(edata, QDate::currentDate());
            esituacao->setText(QStringLiteral("1"));
        }
    });
    resize(980, 640);
}

// A new memorandum starts at the export invoice, since its own number is already proposed; an
// altered one starts at the number.
void Tfrmmemorando::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    (vopcao_ == 2 ? ememorando : enotafiscal_saida)->setFocus();
}

// Expects to run inside lendo, because its reads let exceptions through. It appends to documentos_
// without emptying it, so it is meant for one call on a fresh screen.
void Tfrmmemorando::preencher(const Memorando& m) {
    ememorando->setText(m.MEMORANDO);
    core::mostrarData(edata, m.DATA);
    esituacao->setText(m.SITUACAO);
    enotafiscal_saida->setText(m.NOTAFISCAL);
    emodelo->setText(m.NOTAFISCAL_MODELO);
    eserie->setText(m.NOTAFISCAL_SERIE);
    // This is a plain read-only field, not a date input, so it gets ready-made text; bgravarClick
    // parses that text back into a date.
    edata_nota->setText(core::textoDataCampo(m.NOTAFISCAL_DATA));
    codfornecedor->setText(m.CODFORNECEDOR);
    efornecedor->setText(m.cliente);
    edespacho->setText(m.DESPACHO);
    core::mostrarData(edespacho_data, m.DESPACHO_DATA);
    eregistro->setText(m.REGISTRO);
    core::mostrarData(eregistro_data, m.REGISTRO_DATA);
    eembarque->setText(m.CONHECIMENTO_EMBARQUE);
    core::mostrarData(eembarque_data, m.CONHECIMENTO_EMBARQUE_DATA);
    cestado->setCurrentText(m.ESTADO_FABRICANTE);
    cpais->setCurrentText(m.PAIS_DESTINO);
    codtransportador->setText(m.TRANSPORTADOR_CODIGO);
    etransportador->setText(m.TRANSPORTADOR_NOME);
    cpais_transportador->setCurrentText(m.TRANSPORTADOR_PAIS);
    econhecimento->setText(m.CONHECIMENTO);
    core::mostrarData(econhecimento_data, m.CONHECIMENTO_DATA);
    econhecimento_modelo->setText(m.CONHECIMENTO_MODELO);
    econhecimento_serie->setText(m.CONHECIMENTO_SERIE);
    // An export invoice that is not found leaves the product grid empty, and the rest of the
    // memorandum still appears.
    if (const auto nota = lerNotaExportacao(conexao(), m.NOTAFISCAL))
        mostrarProdutos(nota->CODIGO);
    // every stored sender's invoice comes back into the grid, as stored
    for (const NotaRemetente& n : notasDoMemorando(conexao(), m))
        adicionarDocumento(n);
}

// Must be called inside lendo. The items are read before the grid is touched, so a failed read
// leaves the rows on screen as they were.
void Tfrmmemorando::mostrarProdutos(const QString& codigoNota) {
    const std::vector<ProdutoExportado> itens = produtosDaNota(conexao(), codigoNota);
    if (itens.empty())
        return;
    gprodutos->setRowCount(0);
    for (const ProdutoExportado& p : itens) {
        const int r = gprodutos->rowCount();
        gprodutos->insertRow(r);
        celula(gprodutos, r, 0, quantidade(p.quantidade), true);
        celula(gprodutos, r, 1, p.unidade);
        celula(gprodutos, r, 2, p.produto);
        // The conversion to double serves the displayed text alone; the posting doesn't use this
        // grid.
        celula(gprodutos, r, 3, platform::formatarMascara(p.unitario.toDouble(), QStringLiteral("###,###,##0.00")), true);
        celula(gprodutos, r, 4, platform::formatarMascara(p.total.toDouble(), QStringLiteral("###,###,##0.00")), true);
    }
}

// Keeps the rule that grid row r shows documentos_[r]: both are appended to at the end, so with
// two invoices present the new one is index 2 in each. Del erases by the same index, so sorting
// the grid or inserting rows elsewhere would remove the wrong invoice.
void Tfrmmemorando::adicionarDocumento(const NotaRemetente& n) {
    documentos_.push_back(n);
    const int r = gdocumentos->rowCount();
    gdocumentos->insertRow(r);
    celula(gdocumentos, r, 0, n.notafiscal);
    celula(gdocumentos, r, 1, n.fornecedor);
    celula(gdocumentos, r, 2, n.modelo);
    celula(gdocumentos, r, 3, quantidade(n.quantidade), true);
    celula(gdocumentos, r, 4, n.unidade);
    celula(gdocumentos, r, 5, core::textoDataCampo(n.data));
}

void Tfrmmemorando::sairNotaSaida() {
    const QString numero = enotafiscal_saida->text().trimmed();
    if (numero.isEmpty()) {
        core::dialogos().aviso(kTitulo, QStringLiteral("Nota Fiscal Não Informada, Verifique!"));
        enotafiscal_saida->setFocus();
        return;
    }
    // The adjusted number goes back into the field because the lookup, the comparison with lista_
    // and the posting read it from there.
    enotafiscal_saida->setText(core::zerarcodigo(numero, 6));
    std::optional<NotaExportacao> nota;
    // A failed read has already been reported, so the typed number stays; the "not found" branch
    // below is for a read that worked and returned nothing.
    if (!lendo([&] { nota = lerNotaExportacao(conexao(), enotafiscal_saida->text()); }))
        return;
    if (!nota) {
        core::dialogos().aviso(kTitulo, QStringLiteral("Nota Fiscal de Saída Não Encontrada, Verifique!"));
        enotafiscal_saida->clear();
        enotafiscal_saida->setFocus();
        return;
    }
    // Looks for the invoice in the copy of the list taken at construction, without a new query.
    // The match is exact text, which is why the number was adjusted first. Answering yes goes on,
    // so two memoranda for one invoice are allowed.
    if (vopcao_ == 1) {
        const bool existe = std::any_of(lista_.begin(), lista_.end(),
                                        [&](const Memorando& m) { return m.NOTAFISCAL == enotafiscal_saida->text(); });
        if (existe && !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                                 QStringLiteral("Já Existe Memorando para essa Nota Fiscal, Continua?"))) {
            enotafiscal_saida->clear();
            enotafiscal_saida->setFocus();
            return;
        }
    }
    emodelo->setText(nota->MODELO_NF);
    eserie->setText(nota->SERIE_NF);
    edata_nota->setText(core::textoDataCampo(nota->DATA));
    // Needs a lendo of its own, as the earlier one has already ended its transaction. If it fails,
    // the header fields stay filled and the focus still moves on.
    lendo([&] { mostrarProdutos(nota->CODIGO); });
    codfornecedor->setFocus();
}

// An empty code is let through without a message. An unknown one opens the chooser, which calls
// this method again with the chosen code; the loop ends when a code is found, a read fails or the
// chooser returns nothing.
void Tfrmmemorando::sairRemetente() {
    const QString codigo = codfornecedor->text().trimmed();
    if (codigo.isEmpty())
        return;
    codfornecedor->setText(core::zerarcodigo(codigo, 6));
    std::optional<QString> nome;
    if (!lendo([&] { nome = nomeRemetente(conexao(), codfornecedor->text()); }))
        return;
    if (!nome) {
        escolherRemetente();
        return;
    }
    efornecedor->setText(*nome);
    enotafiscal_entrada->setFocus();
}

void Tfrmmemorando::escolherRemetente() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // vretorno1 belongs to the shared module and carries the choice back. Clearing it first keeps
    // a value from an earlier search from passing as the answer when the user closes without
    // choosing.
    m.vretorno1.clear();
    {
        // The inner block destroys the chooser before sairRemetente runs, since that may show a
        // message or open another chooser.
        cadastros::Tfrmxloc_cliente d(this);
        d.exec();
    }
    if (m.vretorno1.isEmpty())
        return;
    codfornecedor->setText(m.vretorno1);
    sairRemetente();
}

void Tfrmmemorando::sairNotaEntrada() {
    const QString numero = enotafiscal_entrada->text().trimmed();
    // with the sender's invoices already in the grid, an empty field adds none
    if (numero.isEmpty() && !documentos_.empty())
        return;
    if (numero.isEmpty()) {
        core::dialogos().aviso(kTitulo, QStringLiteral("Nota Fiscal de Entrada Não Informada, Verifique!"));
        enotafiscal_entrada->setFocus();
        return;
    }
    enotafiscal_entrada->setText(core::zerarcodigo(numero, 6));
    std::optional<NotaRemetente> nota;
    const auto ler = [&] {
        // The search uses both the number and the sender's code, so the same number from another
        // sender doesn't match. That is why a miss sends the focus to the sender and not back to
        // this field.
        nota = lerNotaRemetente(conexao(), enotafiscal_entrada->text(), codfornecedor->text().trimmed());
    };
    if (!lendo(ler))
        return;
    if (!nota) {
        core::dialogos().aviso(kTitulo,
                               QStringLiteral("Nota Fiscal de Entrada Não Encontrada para esse Cliente, Verifique!"));
        enotafiscal_entrada->clear();
        codfornecedor->setFocus();
        return;
    }
    // Takes the name shown on screen, and must come before adicionarDocumento, which copies the
    // record into documentos_.
    nota->fornecedor = efornecedor->text();
    adicionarDocumento(*nota);
    // the field is free for the next invoice; leaving it empty goes on
    enotafiscal_entrada->clear();
    edespacho->setFocus();
}

// Shared end of both routes, the typed code and the chosen one. The fields change when the carrier
// is found; otherwise the typed code remains for correction and the focus returns to it.
void Tfrmmemorando::lerTransportador(const QString& codigo) {
    std::optional<cadastros::Transportador> t;
    if (!lendo([&] { t = cadastros::lerTransportador(conexao(), codigo); }))
        return;
    if (!t) {
        core::dialogos().aviso(kTitulo, QStringLiteral("Transportador Não Encontrado, Verifique!"));
        codtransportador->setFocus();
        return;
    }
    codtransportador->setText(t->CODIGO);
    etransportador->setText(t->NOME);
    cpais_transportador->setFocus();
}

void Tfrmmemorando::sairTransportador() {
    const QString codigo = codtransportador->text().trimmed();
    // Unlike the sender, an empty carrier code opens the chooser; closing that without a choice
    // leaves the fields alone.
    if (codigo.isEmpty()) {
        escolherTransportador();
        return;
    }
    codtransportador->setText(core::zerarcodigo(codigo, 6));
    lerTransportador(codtransportador->text());
}

void Tfrmmemorando::escolherTransportador() {
    QString codigo;
    {
        cadastros::Tfrmloc_transportador d(this);
        d.exec();
        const auto linha = d.escolhido();
        if (!linha)
            return;
        // The code is copied out because the dialog and the chosen row are gone once the block
        // ends.
        codigo = linha->value(QStringLiteral("CODIGO")).toString();
    }
    lerTransportador(codigo);
}

// An empty optional means an invalid date, already reported. Any other state hands back the date
// as read, so callers test the optional and not the date inside it.
std::optional<QDate> Tfrmmemorando::data(QLineEdit* c, const QString& nome) {
    const core::DataDigitada d = core::lerCampoData(c);
    if (d.estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(kTitulo, QStringLiteral("Data inválida em \"%1\", Verifique!").arg(nome));
        // The page must come to the front first, since a field on a hidden tab can't take the
        // focus. This relies on the page being the field's direct parent, which holds because
        // nested layouts don't become parents; a group box around the field would break it.
        paginas->setCurrentWidget(c->parentWidget());
        c->setFocus();
        return std::nullopt;
    }
    return d.data;
}

bool Tfrmmemorando::bgravarClick() {
    // Altering starts from a copy of the loaded memorandum, so members this screen doesn't show
    // keep their values; including starts from a blank one.
    Memorando m = atual_ && vopcao_ == 2 ? *atual_ : Memorando{};
    // Ties each date field to its member of m and to the name used in the message. The loop stops
    // at the first invalid date, and as m is local nothing has been saved by then.
    const struct {
        QLineEdit* campo;
        QDate* destino;
        const char* nome;
    } datas[] = {{edata, &m.DATA, "Data"},
                 {edespacho_data, &m.DESPACHO_DATA, "Despacho de Exportação"},
                 {eregistro_data, &m.REGISTRO_DATA, "Registro de Exportação"},
                 {eembarque_data, &m.CONHECIMENTO_EMBARQUE_DATA, "Conhecimento de Embarque"},
                 {econhecimento_data, &m.CONHECIMENTO_DATA, "Conhecimento de Transporte"}};
    for (const auto& d : datas) {
        const auto lida = data(d.campo, QString::fromUtf8(d.nome));
        if (!lida)
            return false;
        *d.destino = *lida;
    }
    m.CODIGO = m.MEMORANDO = ememorando->text().trimmed();
    m.NOTAFISCAL = enotafiscal_saida->text().trimmed();
    m.NOTAFISCAL_MODELO = emodelo->text();
    m.NOTAFISCAL_SERIE = eserie->text();
    m.NOTAFISCAL_DATA = core::lerDataDigitada(edata_nota->text()).data;
    m.CODFORNECEDOR = codfornecedor->text().trimmed();
    m.DESPACHO = edespacho->text();
    m.REGISTRO = eregistro->text();
    m.CONHECIMENTO_EMBARQUE = eembarque->text();
    // Same 20-character limit as the combo's line edit.
    m.ESTADO_FABRICANTE = cestado->currentText().left(20);
    m.PAIS_DESTINO = cpais->currentText().left(20);
    m.CONHECIMENTO = econhecimento->text();
    m.CONHECIMENTO_MODELO = econhecimento_modelo->text();
    m.CONHECIMENTO_SERIE = econhecimento_serie->text();
    m.TRANSPORTADOR_CODIGO = codtransportador->text().trimmed();
    m.TRANSPORTADOR_NOME = etransportador->text();
    m.SITUACAO = esituacao->text();
    try {
        // The last argument is true when including and false when altering. gravado_ is assigned
        // after a successful posting, so codigoGravado() stays empty if the call throws.
        gravado_ = gravarMemorando(conexao(), m, documentos_, vopcao_ != 2);
    } catch (const std::exception&) {
        // gravarMemorando rolled everything back; the screen stays open as typed
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Erro no processo de gravação do registro"));
        return false;
    }
    ememorando->setText(gravado_);
    accept();
    return true;
}

// Cancel, F4, ESC and closing the window come through here, so leaving without saving undoes
// whatever is pending on the shared connection. A successful save goes through accept() instead.
void Tfrmmemorando::reject() {
    conexao().desfazer();
    QDialog::reject();
}

bool Tfrmmemorando::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (o == gdocumentos && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        const int r = gdocumentos->currentRow();
        // currentRow() is -1 when no row is current; with three invoices the valid rows are 0 to
        // 2. The vector and the grid lose the same index together, and the key is consumed either
        // way.
        if (r >= 0 && r < int(documentos_.size())) {
            documentos_.erase(documentos_.begin() + r);
            gdocumentos->removeRow(r);
        }
        return true;
    }
    if (!w || o == gdocumentos)
        return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::FocusIn: {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, kCorFoco);
        w->setPalette(p);
        break;
    }
    case QEvent::FocusOut: {
        // An empty palette drops the override, so the field takes its inherited colours again.
        w->setPalette(QPalette());
        // a message box or a menu taking the focus is not leaving the field
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // verificando_ blocks a check inside a check. Tabbing out of an empty enotafiscal_saida
        // shows a message and pulls the focus back from codfornecedor, whose own FocusOut would
        // otherwise start sairRemetente. The visibility test skips the focus loss caused by the
        // dialog closing.
        if (verificando_ || r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || !isVisible())
            break;
        verificando_ = true;
        if (o == enotafiscal_saida)
            sairNotaSaida();
        else if (o == codfornecedor)
            sairRemetente();
        else if (o == enotafiscal_entrada)
            sairNotaEntrada();
        else if (o == codtransportador)
            sairTransportador();
        verificando_ = false;
        break;
    }
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // Enter follows the tab order except at the end of a page: the carrier's country jumps to
        // "Gravar", skipping the transport tab, and the last transport field returns to the first
        // tab before doing so. Returning true keeps the key from QDialog, which might press a
        // button with it.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (o == cpais_transportador) {
                bgravar->setFocus();
            } else if (o == econhecimento_serie) {
                paginas->setCurrentIndex(0);
                bgravar->setFocus();
            } else {
                focusNextChild();
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Focus events and ordinary keys still reach the field itself; the colour and the checks are
    // additions to its normal behaviour.
    return QDialog::eventFilter(o, e);
}

}  // namespace fiscal
