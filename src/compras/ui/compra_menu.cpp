/*
 * Lists purchase notes filtered by supplier, number and a pair of dates, and starts inclusion,
 * alteration, deletion, reports and XML import from that list. Filtrar builds a FiltroNotas from
 * the fields, reads the notes and hands them to mostrar, which fills the grid and keeps the same
 * list in notas_. Grid row r and notas_[r] must stay the same note, because alteration and
 * deletion take the note's code from notas_ by row number. Inclusion, alteration, deletion and
 * import each end in a new Filtrar, so the grid is read again from the database. Supplier searches
 * pass text and results through fields of the shared module object.
 */
#include "compras/ui/compra_menu.h"

#include "cadastros/ui/xloc_fornecedor.h"
#include "compras/compra.h"
#include "compras/ui/compra.h"
#include "compras/ui/importa_nfe.h"
#include "compras/ui/lista_notacompra.h"
#include "core/dialogos.h"
#include "core/codigos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "db/erro.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

// Indexed by grid column: Ordenar passes the clicked column's entry to ordenarNotas. The header
// labels in the constructor and the valores array in mostrar follow this same order, so a column
// must be added or moved in all three places.
const QStringList kColunas = {"OBS7", "NUMERO", "DATA_EMISSAO", "DATA_LANCAMENTO", "FORNECEDOR", "MODELO", "ESPECIE",
                              "SERIE", "CFOP", "TOTAL_NOTA", "BASE_ICMS", "VALOR_ICMS", "ICMS_ISENTO", "ICMS_OUTRAS"};

// Uses the mask configured in the module, with a fixed two-decimal mask when none is set.
QString valor(core::Moeda v) {
    const QString m = core::frmmodulo().vmascara_valor;
    return core::textoMascara(v, m.isEmpty() ? QStringLiteral("###,###,##0.00") : m);
}

}  // namespace

Tfrmcompra_menu::Tfrmcompra_menu(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcompra_menu"));
    setWindowTitle(QStringLiteral("NOTAS FISCAIS DE ENTRADA | Relação"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("NOTAS FISCAIS DE ENTRADA | Relação"));
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt"));
    raiz->addWidget(titulo);

    auto* barra = new QHBoxLayout;
    eemitente = new QLineEdit;
    eemitente->setObjectName(QStringLiteral("eemitente"));
    // eventFilter serves three fields: this one, eate and enumero. A field without the filter gets
    // neither the Enter navigation nor the focus handling.
    eemitente->installEventFilter(this);
    auto* bfornecedor = new QPushButton(QStringLiteral("..."));
    bfornecedor->setObjectName(QStringLiteral("bfornecedor"));
    const QDate hoje = QDate::currentDate();
    // The period starts as the whole current month; in February 2024 it would run from the 1st to
    // the 29th.
    ede = new QDateEdit(QDate(hoje.year(), hoje.month(), 1));
    eate = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    ede->setObjectName(QStringLiteral("ede"));
    eate->setObjectName(QStringLiteral("eate"));
    ede->setCalendarPopup(true);
    eate->setCalendarPopup(true);
    eate->installEventFilter(this);
    enumero = new QLineEdit(QStringLiteral("000000"));
    enumero->setObjectName(QStringLiteral("enumero"));
    enumero->setMaxLength(10);
    enumero->installEventFilter(this);
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    barra->addWidget(new QLabel(QStringLiteral("Emitente:")));
    barra->addWidget(eemitente, 2);
    barra->addWidget(bfornecedor);
    barra->addWidget(new QLabel(QStringLiteral("Lançamento:")));
    barra->addWidget(ede);
    barra->addWidget(new QLabel(QStringLiteral("a")));
    barra->addWidget(eate);
    barra->addWidget(new QLabel(QStringLiteral("Número:")));
    barra->addWidget(enumero);
    barra->addWidget(bfiltrar);
    raiz->addLayout(barra);

    grade = new QTableWidget(0, kColunas.size());
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Seq."), QStringLiteral("Número"), QStringLiteral("Emissão"),
                                      QStringLiteral("Lançamento"), QStringLiteral("Emitente"), QStringLiteral("Mod"),
                                      QStringLiteral("Esp."), QStringLiteral("Sér"), QStringLiteral("CFOP"),
                                      QStringLiteral("Total-R$"), QStringLiteral("B.Cálculo"), QStringLiteral("Valor"),
                                      QStringLiteral("ISENTO"), QStringLiteral("OUTRAS")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers the cells are read-only, and the grid does not take F2 to start
    // editing, so the key can reach keyPressEvent.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setDefaultSectionSize(86);
    grade->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(grade, 1);

    auto* rodape = new QHBoxLayout;
    lquantidade = new QLabel;
    ltotal = new QLabel;
    lempresa = new QLabel;
    lquantidade->setObjectName(QStringLiteral("lquantidade"));
    ltotal->setObjectName(QStringLiteral("ltotal"));
    lempresa->setObjectName(QStringLiteral("lempresa"));
    rodape->addWidget(new QLabel(QStringLiteral("Quantidade de Documentos Fiscais:")));
    rodape->addWidget(lquantidade);
    rodape->addWidget(new QLabel(QStringLiteral("Total:")));
    rodape->addWidget(ltotal);
    rodape->addWidget(new QLabel(QStringLiteral("Empresa:")));
    rodape->addWidget(lempresa, 1);
    raiz->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    // Takes the pointer by reference so that the member itself is assigned, then appends the
    // button; the order of the calls below is the order on screen.
    auto botao = [&](QPushButton*& b, const char* nome, const QString& texto) {
        b = new QPushButton(texto);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
    };
    botao(bincluir, "bincluir", QStringLiteral("F2 | Incluir"));
    botao(balterar, "balterar", QStringLiteral("F3 | Alterar"));
    botao(bexcluir, "bexcluir", QStringLiteral("Del | Excluir"));
    botao(brelatorios, "brelatorios", QStringLiteral("F7 | Relatórios"));
    botao(bimportar, "bimportar", QStringLiteral("Importar XML"));
    botoes->addStretch();
    botao(bsair, "bsair", QStringLiteral("ESC | Sair"));
    raiz->addLayout(botoes);

    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcompra_menu::Filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcompra_menu::Incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcompra_menu::Alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcompra_menu::Excluir);
    connect(brelatorios, &QPushButton::clicked, this, &Tfrmcompra_menu::Relatorios);
    // The list is read again however the import dialog was closed.
    connect(bimportar, &QPushButton::clicked, this, [this] {
        Tfrmimporta_nfe d(this);
        d.exec();
        Filtrar();
    });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bfornecedor, &QPushButton::clicked, this, [this] {
        // Both return fields are cleared before the search opens, so an empty vretorno1 afterwards
        // means that nothing was chosen and not that an older choice was left there.
        core::Tfrmmodulo& m = core::frmmodulo();
        m.vretorno1.clear();
        m.vretorno2.clear();
        // the suppliers whose name begins with the typed text, as a parameter
        m.vsql_localizar = eemitente->text().trimmed().toUpper();
        cadastros::Tfrmxloc_fornecedor d(this);
        d.exec();
        // The search text lives in the shared module, so it is cleared once the dialog closes and
        // does not linger for a later search.
        m.vsql_localizar.clear();
        if (!m.vretorno1.isEmpty()) {
            eemitente->setText(m.vretorno1 + QLatin1Char(' ') + m.vretorno2);
            enumero->setFocus();
        }
    });
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { linhaMudou(); });
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfrmcompra_menu::Ordenar);
    resize(1300, 680);
    // Must stay last: filling the list uses the fields, the grid, the footer labels and balterar,
    // all created above.
    Filtrar();
}

FiltroNotas Tfrmcompra_menu::filtro() const {
    // The supplier field holds code and name together once resolved, so only its first six
    // characters go to the filter: "000123 NOME" gives "000123".
    return FiltroNotas{eemitente->text().trimmed().left(6), enumero->text().trimmed(), ede->date(), eate->date()};
}

// Rebuilds the grid from the given notes. With rodape false the footer keeps the count and total
// of the last call that had it true.
void Tfrmcompra_menu::mostrar(const QList<NotaListada>& notas, bool rodape) {
    // Stored before the grid is touched, because clearing and filling rows can fire
    // currentCellChanged, and linhaMudou then reads notas_.
    notas_ = notas;
    grade->setRowCount(0);
    for (const NotaListada& n : notas) {
        const int r = grade->rowCount();
        grade->insertRow(r);
        const QString valores[] = {n.obs7, n.numero, n.data_emissao.toString(QStringLiteral("dd/MM/yyyy")),
                                   n.data_lancamento.toString(QStringLiteral("dd/MM/yyyy")), n.fornecedor, n.modelo,
                                   n.especie, n.serie, n.cfop, valor(n.total_nota), valor(n.base_icms),
                                   valor(n.valor_icms), valor(n.icms_isento), valor(n.icms_outras)};
        // The bound comes from kColunas, so valores needs at least that many entries or the loop
        // would read past its end.
        for (int c = 0; c < kColunas.size(); ++c)
            grade->setItem(r, c, new QTableWidgetItem(valores[c]));
        // an entry that never finished is drawn apart
        grade->item(r, 0)->setIcon(style()->standardIcon(n.situacao == Lancada ? QStyle::SP_DialogApplyButton
                                                                                : QStyle::SP_MessageBoxWarning));
    }
    if (rodape) {
        const RodapeNotas t = totalizarLista(notas);
        lquantidade->setText(core::textoMascara(core::Moeda::deDouble(t.quantidade), QStringLiteral(",0;(,0)")));
        ltotal->setText(core::textoMascara(t.total, QStringLiteral(",0.00;(,0.00)")));
    }
    // Selects the last note of the list; abrirEntrada may move the selection afterwards.
    if (!notas.isEmpty())
        grade->setCurrentCell(notas.size() - 1, 0);
    // Called directly as well, since an empty list may cause no change of current cell, and the
    // button and company label must still be updated.
    linhaMudou();
}

void Tfrmcompra_menu::linhaMudou() {
    // The current row is -1 when nothing is selected; the range test also covers the moments when
    // grid and notas_ differ in size during a rebuild.
    const int r = grade->currentRow();
    const bool tem = r >= 0 && r < notas_.size();
    // a note whose entry never finished can be reopened to finish it
    balterar->setEnabled(tem && (notas_[r].situacao == Lancada || notas_[r].situacao == EmDigitacao));
    lempresa->setText(tem ? notas_[r].empresa : QString());
}

void Tfrmcompra_menu::Filtrar() {
    try {
        // If the query throws, mostrar is never reached, so the previous rows and footer stay on
        // screen.
        mostrar(listarNotas(core::frmmodulo().Conexao, filtro()), true);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // The number serves one search only: it returns to zeros after each one, even a failed one,
    // while supplier and dates stay.
    enumero->setText(QStringLiteral("000000"));
}

void Tfrmcompra_menu::Ordenar(int coluna) {
    try {
        // An empty result from ordenarNotas leaves the grid as it was.
        if (const auto l = ordenarNotas(core::frmmodulo().Conexao, filtro(), kColunas.value(coluna)))
            mostrar(*l, false);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Opens the entry screen on a new note when nova is true, in which case codigo is not used, or
// else on the note with that code.
void Tfrmcompra_menu::abrirEntrada(const QString& codigo, bool nova) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // Remembered now because Filtrar rebuilds the grid and selects the last row.
    const int linha = grade->currentRow();
    try {
        // The note object is declared before the screen that works on it, so it outlives the
        // screen, and both are gone before the list is read again.
        Compra c(m.Conexao, m.econexao2);
        if (nova)
            c.incluir(QDate::currentDate());
        else
            c.abrir(codigo);
        // Copied once the note is created or opened and before the screen runs, so a change made
        // during the entry is not reflected here.
        vopcao_nfe = c.vopcao_nfe;
        Tfrmcompra tela(c, this);
        tela.exec();
    } catch (const Recusa& r) {
        core::dialogos().erro(r.titulo(), r.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    Filtrar();
    // Restores the position, not the note: if the new list is ordered differently, the same row
    // may show another one. A row beyond the new end leaves the last note selected.
    if (linha >= 0 && linha < grade->rowCount())
        grade->setCurrentCell(linha, 0);
}

void Tfrmcompra_menu::Incluir() { abrirEntrada({}, true); }

void Tfrmcompra_menu::Alterar() {
    const int r = grade->currentRow();
    // F3 calls this without going through the button, so the enabled state is tested here too;
    // otherwise the key could open a note that linhaMudou had ruled out.
    if (!balterar->isEnabled() || r < 0 || r >= notas_.size())
        return;
    abrirEntrada(notas_[r].codigo, false);
}

void Tfrmcompra_menu::Excluir() {
    const int r = grade->currentRow();
    if (r < 0 || r >= notas_.size())
        return;
    try {
        // The note's situation is not tested here, unlike in Alterar; the dialogs and the
        // authentication object are handed over to the call.
        excluirNotaConfirmada(core::frmmodulo().Conexao, notas_[r].codigo, core::dialogos(), core::autenticaInstalada());
    } catch (const Recusa& e) {
        core::dialogos().erro(e.titulo(), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Runs after a refusal or an error as well, so the grid shows what the database holds.
    Filtrar();
}

void Tfrmcompra_menu::enterEmitente() {
    const QString texto = eemitente->text().trimmed();
    if (texto.isEmpty()) {
        enumero->setFocus();
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    // Only the first six characters count as the code, so pressing Enter on an already resolved
    // "000123 NOME" looks up "000123" again.
    const QString codigo = core::zerarcodigo(texto.left(6).trimmed(), 6);
    if (const auto f = lerFornecedor(m.Conexao, codigo)) {
        eemitente->setText(f->codigo + QLatin1Char(' ') + f->nome);
    } else {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Fornecedor não encontrado!"));
        m.vretorno1.clear();
        m.vretorno2.clear();
        cadastros::Tfrmxloc_fornecedor d(this);
        d.exec();
        // Leaving the search without a choice keeps the field's text, and focus still moves on to
        // the number.
        if (!m.vretorno1.isEmpty())
            eemitente->setText(m.vretorno1 + QLatin1Char(' ') + m.vretorno2);
    }
    enumero->setFocus();
}

bool Tfrmcompra_menu::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (enter && alvo == eemitente) {
            enterEmitente();
            // Returning true consumes Enter; otherwise the dialog could also press its default
            // button.
            return true;
        }
        if (enter && alvo == enumero) {
            ede->setFocus();
            return true;
        }
        if (enter && alvo == eate) {
            bfiltrar->setFocus();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && alvo == eemitente) {
        // Entering the supplier field empties it, so the supplier filter is dropped unless one is
        // typed or chosen again. The event still goes on to the field, which needs it to take
        // focus.
        eemitente->clear();
    } else if (e->type() == QEvent::FocusOut && alvo == enumero) {
        // The number is normalised to six positions on leaving the field, so Filtrar reads the
        // adjusted text when focus has moved first.
        enumero->setText(core::zerarcodigo(enumero->text().trimmed(), 6));
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmcompra_menu::Relatorios() {
    Tfrmlista_notacompra d(this);
    d.exec();
}

// Keys arrive here only when the focused widget did not use them, so Delete pressed while editing
// a text field removes a character and not the note.
void Tfrmcompra_menu::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: Incluir(); return;
    case Qt::Key_F3: Alterar(); return;
    case Qt::Key_Delete: Excluir(); return;
    case Qt::Key_F6: return;  // "Localizar / Filtro" does nothing
    case Qt::Key_F7: Relatorios(); return;
    default: break;
    }
    // Everything else goes to QDialog, which closes the window on Escape as the bsair caption
    // promises.
    QDialog::keyPressEvent(e);
}

}  // namespace compras
