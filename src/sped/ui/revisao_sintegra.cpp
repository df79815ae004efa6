/*
 * Shows the work tables of the Sintegra run page by page, lets the user filter, order and mark
 * rows, and opens the dialog that lists them as reports. Each GradeRevisao keeps its page, its
 * filter and the rows last read; carregar, filtrar and ordenar all go through ler, which reads
 * with the filter and the context's period, refills the grid and updates the page's total. marcar
 * writes one mark and changes the stored row and the cell without a new read. imprimir copies the
 * grid's page and filter into a request, from which Tfrmlista_entrada_sintegra generates the
 * chosen report.
 */
#include "sped/ui/revisao_sintegra.h"
#include "core/ui/teclado.h"
#include "sped/ui/log_tela.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sped {

namespace {

// The number serves both as the index into a row's values and as the grid column, so it must
// follow any change in the column order of the notes pages.
constexpr int kColunaMarca = 12;  // "OK" of the notes pages

QString textoCelula(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    // Only Double values are treated as money and get two decimals; whole numbers take the default
    // branch and show as plain text.
    case QMetaType::Double:
        return core::textoMascara(core::Moeda::deDouble(v.toDouble()), QStringLiteral("###,###,##0.00"));
    case QMetaType::QDateTime:
        // The time of day is dropped, so a date with a time looks the same as a plain date.
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

// The three pages whose column 12 is a check mark instead of text; the same three grids react to a
// double click.
bool ehNotas(PaginaRevisao p) {
    return p == PaginaRevisao::Recebidas || p == PaginaRevisao::Emitidas || p == PaginaRevisao::Saida;
}

QLineEdit* caixaTotal(QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    core::campoNumerico(e);
    e->setMaximumWidth(160);
    return e;
}

}  // namespace

GradeRevisao::GradeRevisao(PaginaRevisao p, QWidget* pai) : QTableView(pai), pagina(p) {
    modelo = new QStandardItemModel(this);
    QStringList titulos;
    for (const ColunaRevisao& c : colunasRevisao(p))
        titulos << c.titulo;
    modelo->setHorizontalHeaderLabels(titulos);
    setModel(modelo);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
}

void GradeRevisao::mostrar(LinhasRevisao l) {
    // The rows are kept beside the model because marcar finds the key of a clicked row by its
    // number: grid row r, linhas.linhas[r] and linhas.chaves[r] must stay the same record.
    linhas = std::move(l);
    // Going through zero discards the old items, so a row with fewer values than before cannot
    // keep cells of the previous read.
    modelo->setRowCount(0);
    modelo->setRowCount(static_cast<int>(linhas.linhas.size()));
    for (int r = 0; r < static_cast<int>(linhas.linhas.size()); ++r) {
        const QVariantList& valores = linhas.linhas[static_cast<size_t>(r)];
        for (int c = 0; c < valores.size(); ++c) {
            auto* item = new QStandardItem;
            if (ehNotas(pagina) && c == kColunaMarca) {
                // Only 1 shows as ticked; null and other numbers show unticked. The item is not
                // made user-checkable, so a click on the box changes nothing and the mark moves
                // only through marcar.
                item->setCheckState(valores[c].toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(textoCelula(valores[c]));
                if (valores[c].typeId() == QMetaType::Double)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            modelo->setItem(r, c, item);
        }
    }
    resizeColumnsToContents();
}

PaginasRevisaoSintegra::PaginasRevisaoSintegra(db::Conexao& conexao, ContextoRevisao contexto, QWidget* pai)
    : QWidget(pai), conexao_(conexao), contexto_(std::move(contexto)) {
    // The default way to open the list, held in a member that can be replaced. With
    // WA_DeleteOnClose the dialog is gone when exec() returns, so tela must not be used after it.
    abrirLista = [this](const PedidoListaSintegra& p) {
        auto* tela = new Tfrmlista_entrada_sintegra(p, this);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->exec();
    };
    auto* raiz = new QVBoxLayout(this);
    registros = new QTabWidget(this);
    raiz->addWidget(registros);

    const auto botao = [this](const QString& texto, QWidget* p) {
        QPushButton* b = botaoComando(texto, p);
        return b;
    };
    // Builds the bottom row of a page. A null total or print button is left out, while the exit
    // button is added every time and collected in sair, to be connected in one loop further down.
    const auto rodape = [&](QWidget* p, QVBoxLayout* l, QPushButton* imprimir, QLineEdit* total) {
        auto* h = new QHBoxLayout;
        if (total) {
            h->addWidget(new QLabel(QStringLiteral("Total das Notas Fiscais:"), p));
            h->addWidget(total);
        }
        h->addStretch();
        if (imprimir)
            h->addWidget(imprimir);
        QPushButton* s = botao(QStringLiteral("ESC | Sair"), p);
        sair << s;
        h->addWidget(s);
        l->addLayout(h);
    };
    // Creates the filter row and returns its widgets through the reference parameters. Radio
    // buttons exclude each other within one parent, so the pairs of the input and output pages
    // stay independent.
    const auto filtro = [&](QWidget* p, QVBoxLayout* l, QLineEdit*& caixa, QRadioButton*& cfop, QRadioButton*& nota) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("Filtrar:"), p));
        caixa = new QLineEdit(p);
        caixa->setMaximumWidth(160);
        caixa->setMaxLength(40);
        h->addWidget(caixa);
        cfop = new QRadioButton(QStringLiteral("CFOP"), p);
        nota = new QRadioButton(QStringLiteral("Nota Fiscal"), p);
        cfop->setChecked(true);
        h->addWidget(cfop);
        h->addWidget(nota);
        h->addStretch();
        l->addLayout(h);
    };

    // "50 - Entrada"
    auto* pEntrada = new QWidget(registros);
    auto* lEntrada = new QVBoxLayout(pEntrada);
    filtro(pEntrada, lEntrada, filtroEntrada, cfopEntrada, notaEntrada);
    entrada50 = new QTabWidget(pEntrada);
    gRecebidas = new GradeRevisao(PaginaRevisao::Recebidas, entrada50);
    gEmitidas = new GradeRevisao(PaginaRevisao::Emitidas, entrada50);
    entrada50->addTab(gRecebidas, QStringLiteral("Recebidas"));
    entrada50->addTab(gEmitidas, QStringLiteral("Emitidas"));
    lEntrada->addWidget(entrada50, 1);
    totalEntrada = caixaTotal(pEntrada);
    imprimirEntrada = botao(QStringLiteral("Imprimir"), pEntrada);
    rodape(pEntrada, lEntrada, imprimirEntrada, totalEntrada);
    registros->addTab(pEntrada, QStringLiteral("50 - Entrada"));

    // "50 - Saída"
    auto* pSaida = new QWidget(registros);
    auto* lSaida = new QVBoxLayout(pSaida);
    filtro(pSaida, lSaida, filtroSaida, cfopSaida, notaSaida);
    gSaida = new GradeRevisao(PaginaRevisao::Saida, pSaida);
    lSaida->addWidget(gSaida, 1);
    totalSaida = caixaTotal(pSaida);
    imprimirSaida = botao(QStringLiteral("Imprimir"), pSaida);
    rodape(pSaida, lSaida, imprimirSaida, totalSaida);
    registros->addTab(pSaida, QStringLiteral("50 - Saída"));

    // "70 - Entrada", "70 - Saída", "74 - Inventário"
    auto* pEntrada70 = new QWidget(registros);
    auto* lEntrada70 = new QVBoxLayout(pEntrada70);
    gEntrada70 = new GradeRevisao(PaginaRevisao::Entrada70, pEntrada70);
    lEntrada70->addWidget(gEntrada70, 1);
    totalEntrada70 = caixaTotal(pEntrada70);
    imprimirEntrada70 = botao(QStringLiteral("Imprimir"), pEntrada70);
    rodape(pEntrada70, lEntrada70, imprimirEntrada70, totalEntrada70);
    registros->addTab(pEntrada70, QStringLiteral("70 - Entrada"));

    auto* pSaida70 = new QWidget(registros);
    auto* lSaida70 = new QVBoxLayout(pSaida70);
    gSaida70 = new GradeRevisao(PaginaRevisao::Saida70, pSaida70);
    lSaida70->addWidget(gSaida70, 1);
    rodape(pSaida70, lSaida70, nullptr, nullptr);
    registros->addTab(pSaida70, QStringLiteral("70 - Saída"));

    auto* pInventario = new QWidget(registros);
    auto* lInventario = new QVBoxLayout(pInventario);
    gInventario = new GradeRevisao(PaginaRevisao::Inventario, pInventario);
    lInventario->addWidget(gInventario, 1);
    imprimirInventario = botao(QStringLiteral("Imprimir"), pInventario);
    imprimirInventario->setEnabled(false);
    rodape(pInventario, lInventario, imprimirInventario, nullptr);
    registros->addTab(pInventario, QStringLiteral("74 - Inventário"));

    // Connected only after the tabs are added, since the first addTab already changes the current
    // index and would start a read. The constructor therefore reads nothing; the first page
    // appears when carregar is called or a tab changes.
    connect(registros, &QTabWidget::currentChanged, this, [this] { carregar(); });
    connect(entrada50, &QTabWidget::currentChanged, this, [this] { carregar(); });
    connect(filtroEntrada, &QLineEdit::returnPressed, this, [this] { filtrar(true); });
    connect(filtroSaida, &QLineEdit::returnPressed, this, [this] { filtrar(false); });
    // For these four grids a click on a header goes to ordenar, which reads the page again.
    for (GradeRevisao* g : {gRecebidas, gEmitidas, gSaida, gEntrada70}) {
        g->horizontalHeader()->setSectionsClickable(true);
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, g](int c) { ordenar(g, c); });
    }
    for (GradeRevisao* g : {gRecebidas, gEmitidas, gSaida})
        connect(g, &QAbstractItemView::doubleClicked, this, [this, g](const QModelIndex& i) { marcar(g, i.row()); });
    connect(imprimirEntrada, &QPushButton::clicked, this, [this] { imprimir(true, notasEntrada()); });
    connect(imprimirSaida, &QPushButton::clicked, this, [this] { imprimir(false, gSaida); });
    // as the old screen did, the freight page's button lists the output notes
    connect(imprimirEntrada70, &QPushButton::clicked, this, [this] { imprimir(false, gSaida); });
    for (QPushButton* s : std::as_const(sair))
        connect(s, &QPushButton::clicked, this, [this] {
            // Closes the top-level window these pages sit in, not just this widget.
            if (QWidget* w = window())
                w->close();
        });
}

GradeRevisao* PaginasRevisaoSintegra::notasEntrada() const {
    // The number follows the order of the addTab calls: 1 is the second tab, "Emitidas"; any other
    // value falls back to the first.
    return entrada50->currentIndex() == 1 ? gEmitidas : gRecebidas;
}

// A database failure while a page reads or writes is shown; the page stays as it was.
void PaginasRevisaoSintegra::ler(GradeRevisao* g) {
    LinhasRevisao l;
    try {
        // Reading into a local value means a failure leaves the grid, its rows and its total
        // untouched.
        l = lerPaginaRevisao(conexao_, g->pagina, g->filtro, contexto_.inicio(), contexto_.fim());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    g->mostrar(std::move(l));
    // The total is taken from g->linhas because l has just been moved from. "Recebidas" and
    // "Emitidas" share one total box, which shows the grid read last; pages without a box show no
    // total.
    const QString total = core::textoMascara(g->linhas.total, QStringLiteral("###,###,##0.00"));
    if (g == gRecebidas || g == gEmitidas)
        totalEntrada->setText(total);
    else if (g == gSaida)
        totalSaida->setText(total);
    else if (g == gEntrada70)
        totalEntrada70->setText(total);
}

void PaginasRevisaoSintegra::carregar() {
    // The cases repeat the order in which the constructor adds the tabs, from 0 for "50 - Entrada"
    // to 4 for "74 - Inventário"; moving a tab means renumbering them.
    switch (registros->currentIndex()) {
    case 0: ler(notasEntrada()); break;
    case 1: ler(gSaida); break;
    case 2: ler(gEntrada70); break;
    case 3: ler(gSaida70); break;
    case 4: mostrarInventario(); break;
    default: break;
    }
}

void PaginasRevisaoSintegra::filtrar(bool entrada) {
    QLineEdit* caixa = entrada ? filtroEntrada : filtroSaida;
    const bool porNota = (entrada ? notaEntrada : notaSaida)->isChecked();
    // For a search by note, the text is converted and written back to the box, so the user sees
    // the value really searched for. A blank box skips the conversion.
    if (porNota && !caixa->text().trimmed().isEmpty())
        caixa->setText(notaFiltroRevisao(caixa->text()));
    GradeRevisao* g = entrada ? notasEntrada() : gSaida;
    // The filter is stored on the grid in view, so "Recebidas" and "Emitidas" each keep their own
    // although they share one text box.
    g->filtro.texto = caixa->text();
    g->filtro.porNota = porNota;
    ler(g);
    caixa->selectAll();
}

void PaginasRevisaoSintegra::ordenar(GradeRevisao* g, int coluna) {
    // The column number goes into the filter and the read applies it, instead of the view sorting
    // its rows. This keeps grid rows and keys in step: after a click on column 3, row 0 is still
    // chaves[0].
    g->filtro.ordem = coluna;
    ler(g);
}

void PaginasRevisaoSintegra::marcar(GradeRevisao* g, int linha) {
    // The limit is the number of keys, since a row without a key could not be written.
    if (linha < 0 || linha >= static_cast<int>(g->linhas.chaves.size()))
        return;
    int marca = -1;
    try {
        marca = alternarMarcaRevisao(conexao_, g->pagina, g->linhas.chaves[static_cast<size_t>(linha)]);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    if (marca < 0) {  // the build changed under the page
        ler(g);
        return;
    }
    // The stored row and the visible cell change together; no new read is needed, so the selection
    // and scroll position stay put.
    g->linhas.linhas[static_cast<size_t>(linha)][kColunaMarca] = marca;
    if (QStandardItem* i = g->modelo->item(linha, kColunaMarca))
        i->setCheckState(marca == 1 ? Qt::Checked : Qt::Unchecked);
}

// Shown while "Registro 74" is ticked: the rows, then the stamp of every
// product's inventory snapshot, once the user agrees to it.
void PaginasRevisaoSintegra::mostrarInventario() {
    // With the option unticked the tab neither reads rows nor asks for the stamp.
    if (!contexto_.registro74())
        return;
    ler(gInventario);
    const QDate data = dataCarimboInventario(hoje());
    auto& d = core::dialogos();
    // A refusal returns before anything is written. Since carregar comes here on each change to
    // this tab, the question is asked again on every visit.
    if (!d.pergunta(QStringLiteral("Inventario!"),
                    QStringLiteral("Gravar o estoque e o custo atuais de todos os produtos como o inventário de %1?")
                        .arg(data.toString(QStringLiteral("dd/MM/yyyy"))),
                    false))
        return;
    try {
        carimbarInventario(conexao_, hoje());
    } catch (const db::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    d.informacao(QStringLiteral("Inventario!"), QStringLiteral("Inventário Gerado Com sucesso!"));
}

void PaginasRevisaoSintegra::imprimir(bool entrada, GradeRevisao* notas) {
    PedidoListaSintegra p;
    p.entrada = entrada;
    p.pagina = notas->pagina;
    // The filter carries the order column as well, so the request holds the same selection and
    // order as the grid.
    p.filtro = notas->filtro;
    p.dataInicial = contexto_.textoInicial();
    p.dataFinal = contexto_.textoFinal();
    if (abrirLista)
        abrirLista(p);
}

Tfrmlista_entrada_sintegra::Tfrmlista_entrada_sintegra(PedidoListaSintegra pedido, QWidget* pai)
    : QDialog(pai), pedido_(std::move(pedido)) {
    setWindowTitle(QStringLiteral("NOTA DE ENTRADA | Relatórios"));
    // Held in a member so that the display can be replaced; the window title is read when a report
    // is shown, not when the dialog is built.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Relatório: "), this));
    cbrelatorio = new QComboBox(this);
    cbrelatorio->addItems(relatoriosListaSintegra());
    cbrelatorio->setCurrentIndex(0);
    linha->addWidget(cbrelatorio, 1);
    raiz->addLayout(linha);
    auto* botoes = new QHBoxLayout;
    bvisualizar = botaoComando(QStringLiteral("Visualizar"), this);
    beditar = botaoComando(QStringLiteral("Editar"), this);
    bfechar = botaoComando(QStringLiteral("ESC | Fechar"), this);
    botoes->addWidget(bvisualizar);
    botoes->addWidget(beditar);
    botoes->addStretch();
    botoes->addWidget(bfechar);
    raiz->addLayout(botoes);
    cbrelatorio->installEventFilter(this);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(bfechar, &QPushButton::clicked, this, &QWidget::close);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Fechar"), this, [this] { close(); });
        menu.exec(mapToGlobal(ponto));
    });
    resize(520, 110);
}

void Tfrmlista_entrada_sintegra::visualizar() {
    PedidoListaSintegra p = pedido_;
    // The position in the combo is the report number, here and in editar, so the names from
    // relatoriosListaSintegra must keep the order that gerarListaSintegra and modeloListaSintegra
    // expect.
    p.relatorio = cbrelatorio->currentIndex();
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    // A report error or a database error is shown and the dialog stays open for another try. The
    // display below is outside the try block, so its errors are not caught here.
    try {
        doc = gerarListaSintegra(m.Conexao, m.ConexaoLocal, p);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_entrada_sintegra::editar() { core::editarRelatorio(modeloListaSintegra(cbrelatorio->currentIndex())); }

bool Tfrmlista_entrada_sintegra::eventFilter(QObject* o, QEvent* e) {
    if (o == cbrelatorio && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter on the report combo moves the focus on; returning true keeps the combo and the
            // dialog from handling the key as well.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace sped
