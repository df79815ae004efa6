/*
 * Shows the serial numbers of a product and lets the user delete, write off or return them, with a
 * sheet for including new ones. Deletions, write-offs and returns are held in operacoes_ and
 * handed to the product's save by pendentes, while seriais_ shows the list as it will be after
 * them. The sheet works differently: its gravar writes at once, and the page then reads the list
 * again and replays the held operations over it. The box for serial control is held in marca_ and
 * cannot be ticked while the product uses the price grid.
 */
#include "produtos/ui/produto_serial.h"

#include "cadastros/fornecedor.h"
#include "cadastros/ui/loc_fornecedor.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/pagina_dados.h"
#include "produtos/ui/produto_grade.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

const QString kValor = QStringLiteral("###,###,##0.00");
// Row colours for situacao 2 and 3. The legend labels are built from the same constants, so legend
// and list change together.
const QColor kVendido(0xFF, 0x00, 0x00);
const QColor kBaixado(0xF8, 0xFA, 0xA0);

// A missing date gives an empty cell; a serial in stock has no exit date, for instance.
QString textoData(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QLabel* legenda(const QString& texto, const QColor& cor) {
    auto* l = new QLabel(texto);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("background-color: %1; color: %2; padding: 2px 6px;")
                         .arg(cor.name(), cor == kVendido ? QStringLiteral("white") : QStringLiteral("black")));
    return l;
}

// The held change on a list read again (after the inclusion sheet).
void aplicar(QList<Serial>& seriais, const OperacaoSerial& o) {
    // Finds the serial by its code, since row numbers may have shifted after a new read. An
    // operation whose serial is no longer in the list is passed over in silence.
    for (qsizetype i = 0; i < seriais.size(); ++i) {
        Serial& s = seriais[i];
        if (s.codigo != o.codigoSerial)
            continue;
        if (o.acao == AcaoSerial::Excluir) {
            // From here on s refers to an element that is gone. The return below leaves the loop
            // before s or the index is used again.
            seriais.removeAt(i);
        } else if (o.acao == AcaoSerial::Baixar) {
            // Rebuilds in memory what a write-off looks like: situacao 3, the user in place of the
            // customer, and the operation's date as exit date.
            s.situacao = 3;
            s.cliente = QStringLiteral("BAIXADO - ") + o.usuario;
            s.datavenda = o.data;
        } else {
            // Any other action is a return to stock: situacao 1 with no customer and no exit date,
            // which baixarRetornarSerial will again offer to write off.
            s.situacao = 1;
            s.cliente.clear();
            s.datavenda = QDateTime();
        }
        return;
    }
}

}  // namespace

PaginaSerial::PaginaSerial(QWidget* pai) : PaginaProduto(pai) {
    setObjectName(QStringLiteral("pseriais"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    cusa_serial = new QCheckBox(QStringLiteral("Utilizar controle de seriais"));
    cusa_serial->setObjectName(QStringLiteral("cusa_serial"));
    bincluir_serial = paginas::botao(QStringLiteral("Incluir Serial"));
    bexcluir_serial = paginas::botao(QStringLiteral("Excluir Serial"));
    bbaixar_serial = paginas::botao(QStringLiteral("Baixar / Retornar Serial"));
    topo->addWidget(cusa_serial);
    topo->addStretch(1);
    for (QPushButton* b : {bincluir_serial, bexcluir_serial, bbaixar_serial})
        topo->addWidget(b);
    l->addLayout(topo);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar:")));
    elocalizar = new QLineEdit;
    elocalizar->setObjectName(QStringLiteral("elocalizar_serial"));
    elocalizar->setMaxLength(30);
    busca->addWidget(elocalizar, 1);
    busca->addSpacing(20);
    busca->addWidget(legenda(QStringLiteral("Seriais Vendidos"), kVendido));
    busca->addWidget(legenda(QStringLiteral("Seriais Baixados"), kBaixado));
    l->addLayout(busca);
    lista = new QTableWidget(0, 7);
    lista->setObjectName(QStringLiteral("wwDBGrid_seriais"));
    lista->setHorizontalHeaderLabels({QStringLiteral("NF.COMPRA"), QStringLiteral("DATA"), QStringLiteral("NÚMERO DE SÉRIE"),
                                      QStringLiteral("PR.CUSTO"), QStringLiteral("PR.VENDA"), QStringLiteral("CLIENTE"),
                                      QStringLiteral("DATA SAÍDA")});
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->verticalHeader()->hide();
    lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    l->addWidget(lista, 1);

    connect(cusa_serial, &QCheckBox::clicked, this, [this](bool m) { marcar(m); });
    connect(bincluir_serial, &QPushButton::clicked, this, [this] { incluirSerial(); });
    connect(bexcluir_serial, &QPushButton::clicked, this, [this] { excluirSerial(); });
    connect(bbaixar_serial, &QPushButton::clicked, this, [this] { baixarRetornarSerial(); });
    connect(elocalizar, &QLineEdit::textChanged, this, [this](const QString& t) { localizar(t); });
    // The page starts in browsing, with the box disabled until the screen calls editar(true).
    editar(false);
}

void PaginaSerial::carregar(const Produto& p) {
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    // Held operations or a touched box survive a reload of the same product, which then only
    // redraws.
    if (pendente() && codigo == codigo_) {
        mostrar();
        return;
    }
    codigo_ = codigo;
    // Must come before reler, which replays whatever is in operacoes_; operations left from the
    // previous product do not belong on this list.
    operacoes_.clear();
    marca_.reset();
    usaSerialLida_ = p.value(QStringLiteral("USA_SERIAL")).toInt() == 1;
    reler();
}

// Reads the serials from the database and puts the held changes back on top, so that a fresh read
// does not show a deleted or written-off serial in its old state.
void PaginaSerial::reler() {
    seriais_ = codigo_.isEmpty() ? QList<Serial>() : lerSeriais(core::frmmodulo().Conexao, codigo_);
    // The order of entry matters. A serial written off and then returned goes to situacao 3 and
    // then to 1; replayed the other way round it would end as written off.
    for (const OperacaoSerial& o : std::as_const(operacoes_))
        aplicar(seriais_, o);
    mostrar();
}

// Only the box follows the edit mode. The buttons stay enabled while browsing: deleting and
// writing off ask garantirEdicao themselves, and the inclusion sheet does not need the edit.
void PaginaSerial::editar(bool editando) {
    editando_ = editando;
    if (editando && produtoAtual().value(QStringLiteral("CODIGO")).toString() != codigo_)
        carregar(produtoAtual());
    cusa_serial->setEnabled(editando);
}

void PaginaSerial::lerColunas(Produto& p) const {
    // Adds the column only if the user touched the box. marca_ holding false still counts as
    // touched and writes 0.
    if (marca_)
        p.insert(QStringLiteral("USA_SERIAL"), *marca_ ? 1 : 0);
}

void PaginaSerial::pendentes(QList<EscritaProduto>& escritas) const {
    // With no held operations the save gets no write from this page, even if the box changed; that
    // goes through lerColunas.
    if (!operacoes_.isEmpty())
        escritas << escritaSeriais(operacoes_, core::frmmodulo().econexao2);
}

void PaginaSerial::descartar() {
    operacoes_.clear();
    marca_.reset();
    // Forgets the product, so the next editar(true) loads it again. seriais_ still shows the
    // dropped operations until that load.
    codigo_.clear();
}

// Lets other code see a tick not yet saved. No value means either that the box was not touched or
// that the page holds another product; in both cases the stored column decides.
std::optional<bool> PaginaSerial::usaSerialPendente(const QString& codproduto) const {
    return codproduto == codigo_ ? marca_ : std::nullopt;
}

void PaginaSerial::mostrar() {
    cusa_serial->setChecked(usaSerial());
    // Taken before the table is resized, because removing rows can move the current one.
    const int atual = lista->currentRow();
    lista->setRowCount(static_cast<int>(seriais_.size()));
    for (int i = 0; i < seriais_.size(); ++i) {
        const Serial& s = seriais_.at(i);
        const QString textos[] = {s.numeronota,
                                  textoData(s.datacompra),
                                  s.serial,
                                  core::textoMascara(s.precocusto, kValor),
                                  core::textoMascara(s.precovenda, kValor),
                                  s.cliente,
                                  textoData(s.datavenda)};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Serials in any other situacao keep the table's normal background.
            if (s.situacao == 2 || s.situacao == 3)
                item->setBackground(s.situacao == 2 ? kVendido : kBaixado);
            lista->setItem(i, c, item);
        }
    }
    // Keeps the cursor near where it was. With five rows and the last one (4) deleted, clamp(4, 0,
    // 3) selects row 3; with no row selected before, -1 becomes 0. An empty list is skipped
    // because clamp needs an upper limit not below the lower one.
    if (!seriais_.isEmpty())
        lista->setCurrentCell(std::clamp(atual, 0, static_cast<int>(seriais_.size()) - 1), 2);
}

// Ticks or unticks serial control for the save. Ticking is refused while the product uses the
// price grid; unticking needs no check and leaves the serials in the list.
void PaginaSerial::marcar(bool marcado) {
    if (!editando_) {
        mostrar();
        return;
    }
    if (marcado) {
        std::optional<bool> grade;
        if (const auto* g = paginas::irma<PaginaGrade>(this))
            grade = g->usaGradePendente(codigo_);
        // A mark held on the grid page wins over the stored column: with USA_GRADE at 1 but the
        // grid just unticked and not yet saved, serials are allowed. With no such page or no held
        // mark, the column decides.
        if (grade.value_or(produtoAtual().value(QStringLiteral("USA_GRADE")).toInt() == 1)) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Este produto utiliza grade de preços, impossível usar controle de "
                                                  "seriais!"));
            // Only the box is put back; marca_ keeps the value it had before the click.
            cusa_serial->setChecked(false);
            return;
        }
    }
    marca_ = marcado;
}

void PaginaSerial::incluirSerial() {
    if (codigo_.isEmpty())
        return;
    // The sheet's serials are committed at once; a product not yet saved
    // could still be cancelled and its code given to the next new product,
    // which would then show these serials as its own.
    {
        // Asks the database rather than the screen whether the product exists, as a new product
        // already has a code here. The block ends the query before the sheet opens.
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select 1 from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo_);
        if (!q.proxima()) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Grave o produto antes de incluir seriais!"));
            return;
        }
    }
    TfrmProduto_serial_ficha ficha(codigo_, this);
    ficha.exec();
    // Runs after a cancelled sheet too, which costs only a fresh read; the operations held so far
    // are replayed by reler.
    reler();
}

void PaginaSerial::excluirSerial() {
    const int linha = lista->currentRow();
    if (linha < 0 || linha >= seriais_.size())
        return;
    if (!paginas::liberar(QStringLiteral("Excluir PRODUTO"), 4))
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Excluir"), QStringLiteral("Confirma a exclusão do serial?")))
        return;
    // Decided by the serial as shown, held changes included, not as stored in the database.
    if (!serialExcluivel(seriais_.at(linha))) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Este serial não pode ser excluído!"));
        return;
    }
    // From here the serial is known by its code and not by its row: entering the edit can make
    // editar load the list again.
    const QString codigo = seriais_.at(linha).codigo;
    if (!garantirEdicao())
        return;
    // A deletion needs only the code; aplicar reads the user and the date just for a write-off.
    OperacaoSerial o;
    o.acao = AcaoSerial::Excluir;
    o.codigoSerial = codigo;
    operacoes_ << o;
    // Goes through the same function as reler, so the list looks the same now and after a later
    // read.
    aplicar(seriais_, o);
    mostrar();
}

// Writes off a serial in stock (situacao 1) or returns one written off (3), after a question. A
// sold one (2) only gets a message, and any other value does nothing.
void PaginaSerial::baixarRetornarSerial() {
    const int linha = lista->currentRow();
    if (seriais_.isEmpty() || linha < 0 || linha >= seriais_.size())
        return;
    if (!paginas::liberar(QStringLiteral("Baixar Serial"), 4))
        return;
    const QString codigo = seriais_.at(linha).codigo;
    switch (seriais_.at(linha).situacao) {
    case 1:
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Tem certeza que deseja BAIXAR este serial do Estoque?")))
            return;
        break;
    case 2:
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kSerialVendido));
        return;
    case 3:
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Tem certeza que deseja RETORNAR este serial para o Estoque?")))
            return;
        break;
    default:
        return;
    }
    // the write-off is held with the product: while browsing, it starts the edit
    if (!garantirEdicao())
        return;
    // Looks the serial up again after garantirEdicao, as the list may have been replaced. The
    // pointer is into seriais_ and holds only while that list is not changed, which is the case up
    // to its last use below.
    Serial* s = nullptr;
    for (Serial& x : seriais_)
        if (x.codigo == codigo)
            s = &x;
    if (!s)
        return;
    const Produto p = produtoAtual();
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const core::Moeda custo = core::Moeda::deDouble(p.value(QStringLiteral("PRECOCUSTO")).toDouble());
        // The date is today at midnight, without the time of day. An operation is queued only if
        // the call returns one; when it throws, nothing is queued. *s is the element of seriais_
        // itself, so anything the call sets on it shows at the redraw.
        if (auto o = baixarOuRetornarSerial(m.econexao2, *s, m.cod_usuario,
                                            QDateTime(QDate::currentDate(), QTime(0, 0)), custo))
            operacoes_ << *o;
    } catch (const core::Erro& e) {
        // core::Erro is shown as a warning and db::Erro as an error; both then go on to the
        // redraw.
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    mostrar();
}

// Runs at each keystroke but moves only when the whole serial matches, ignoring case: typing "AB1"
// does not stop at "AB12". Without a match the selection stays where it is.
void PaginaSerial::localizar(const QString& texto) {
    for (int i = 0; i < seriais_.size(); ++i)
        if (seriais_.at(i).serial.compare(texto, Qt::CaseInsensitive) == 0) {
            lista->setCurrentCell(i, 2);
            return;
        }
}

TfrmProduto_serial_ficha::TfrmProduto_serial_ficha(const QString& codproduto, QWidget* pai)
    : QDialog(pai), codproduto_(codproduto) {
    setObjectName(QStringLiteral("frmProduto_serial_ficha"));
    setWindowTitle(QStringLiteral("Inclusão de Serial"));
    // incluirSerial creates the sheet as a local variable, so Qt must not delete it on closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(520, 460);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edata = new QLineEdit;
    edata->setObjectName(QStringLiteral("edata"));
    // With this mask an empty field still returns its two slashes as text. Tests for an empty date
    // therefore remove the slashes first.
    edata->setInputMask(QStringLiteral("99/99/9999;_"));
    edata->clear();
    edata->setMaximumWidth(110);
    enota = new QLineEdit;
    enota->setObjectName(QStringLiteral("enota"));
    enota->setMaxLength(6);
    enota->setMaximumWidth(110);
    efornecedor = new QLineEdit;
    efornecedor->setObjectName(QStringLiteral("efornecedor"));
    efornecedor->setMaxLength(6);
    QAction* loc = efornecedor->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    loc->setObjectName(QStringLiteral("blocalizar_fornecedor"));
    lfornecedor = new QLabel;
    lfornecedor->setObjectName(QStringLiteral("lfornecedor"));
    auto* fornecedor = new QHBoxLayout;
    fornecedor->addWidget(efornecedor);
    fornecedor->addWidget(lfornecedor, 1);
    epreco = new QLineEdit;
    epreco->setObjectName(QStringLiteral("epreco"));
    core::campoNumerico(epreco);
    epreco->setMaximumWidth(140);
    f->addRow(QStringLiteral("Data:"), edata);
    f->addRow(QStringLiteral("Nota Fiscal:"), enota);
    f->addRow(QStringLiteral("Fornecedor:"), fornecedor);
    f->addRow(QStringLiteral("Preço de Custo:"), epreco);
    l->addLayout(f);
    lista = new QTableWidget(0, 1);
    lista->setObjectName(QStringLiteral("wwDBGrid_seriais"));
    lista->setHorizontalHeaderLabels({QStringLiteral("NÚMERO DE SÉRIE")});
    lista->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    l->addWidget(lista, 1);
    auto* linhas = new QHBoxLayout;
    bincluir_linha = paginas::botao(QStringLiteral("Incluir Linha"));
    bexcluir_linha = paginas::botao(QStringLiteral("Excluir Linha"));
    linhas->addWidget(bincluir_linha);
    linhas->addWidget(bexcluir_linha);
    linhas->addStretch(1);
    l->addLayout(linhas);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bgravar = paginas::botao(QStringLiteral("Gravar"));
    bcancelar = paginas::botao(QStringLiteral("Cancelar"));
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    l->addLayout(botoes);
    garantirLinhaVazia();

    for (QWidget* w : {static_cast<QWidget*>(edata), static_cast<QWidget*>(enota), static_cast<QWidget*>(efornecedor),
                       static_cast<QWidget*>(epreco)})
        w->installEventFilter(this);
    connect(loc, &QAction::triggered, this, [this] { abrirLocalizarFornecedor(); });
    connect(epreco, &QLineEdit::editingFinished, this, [this] {
        // A price that cannot be read is left as typed, so the user can see and correct it; gravar
        // refuses it.
        if (const auto v = core::numeroDigitado(epreco->text().trimmed()))
            epreco->setText(platform::formatarMascara(*v, kValor));
    });
    // Typing in the last row opens the next one. insertRow creates no item and so does not emit
    // itemChanged, which keeps this from calling itself.
    connect(lista, &QTableWidget::itemChanged, this, [this] { garantirLinhaVazia(); });
    connect(bincluir_linha, &QPushButton::clicked, this, [this] {
        lista->insertRow(lista->rowCount());
        lista->setCurrentCell(lista->rowCount() - 1, 0);
    });
    connect(bexcluir_linha, &QPushButton::clicked, this, [this] {
        if (lista->currentRow() >= 0)
            lista->removeRow(lista->currentRow());
        garantirLinhaVazia();
    });
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps a blank row at the end for the next serial. A row not yet typed in has no item at all, and
// that counts as blank. Only the last row is looked at, so blank rows further up stay.
void TfrmProduto_serial_ficha::garantirLinhaVazia() {
    const int n = lista->rowCount();
    if (n == 0 || (lista->item(n - 1, 0) && !lista->item(n - 1, 0)->text().trimmed().isEmpty()))
        lista->insertRow(n);
}

// Offers today's date when the cursor enters an empty date field, and makes Enter walk the sheet:
// date, invoice, supplier, price, list. From the supplier the step is taken by buscarFornecedor,
// which moves on only when the supplier is found.
bool TfrmProduto_serial_ficha::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && o == edata && edata->text().remove(QLatin1Char('/')).trimmed().isEmpty()) {
        edata->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return QDialog::eventFilter(o, e);
    if (o == edata)
        enota->setFocus();
    else if (o == enota)
        efornecedor->setFocus();
    else if (o == efornecedor)
        buscarFornecedor();
    else if (o == epreco) {
        lista->setFocus();
        lista->setCurrentCell(std::max(0, lista->rowCount() - 1), 0);
    }
    // Enter stops here; passed on, it could reach the dialog and press its default button. The
    // price is still formatted, because losing the focus also emits editingFinished.
    return true;
}

void TfrmProduto_serial_ficha::buscarFornecedor() {
    const QString codigo = core::zerarcodigo(efornecedor->text().trimmed(), 6);
    efornecedor->setText(codigo);
    // The all-zero code stands for no supplier given and opens the search instead of a lookup.
    if (codigo == QLatin1String("000000")) {
        abrirLocalizarFornecedor();
        return;
    }
    const std::optional<cadastros::Fornecedor> f = cadastros::lerFornecedor(core::frmmodulo().Conexao, codigo);
    if (!f) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Fornecedor não cadastrado!"));
        efornecedor->setFocus();
        return;
    }
    lfornecedor->setText(f->NOME);
    epreco->setFocus();
}

void TfrmProduto_serial_ficha::abrirLocalizarFornecedor() {
    cadastros::TfrmLoc_fornecedor loc(this);
    loc.exec();
    // Closing the search without a choice leaves the supplier fields untouched.
    if (const auto linha = loc.escolhido()) {
        efornecedor->setText(linha->value(QStringLiteral("CODIGO")).toString());
        lfornecedor->setText(linha->value(QStringLiteral("NOME")).toString());
        epreco->setFocus();
    }
}

// Gathers the sheet, writes it and closes only on success. After any error the sheet stays open
// with what was typed, so it can be corrected and sent again.
void TfrmProduto_serial_ficha::gravar() {
    FichaSerial f;
    QString d = edata->text();
    // The slashes are removed from a copy, and the field's full text is parsed below. An empty
    // date is accepted and leaves f.data unset; a half-typed one, or day 31 of month 02, is
    // refused.
    if (!d.remove(QLatin1Char('/')).trimmed().isEmpty()) {
        const QDate dia = QDate::fromString(edata->text(), QStringLiteral("dd/MM/yyyy"));
        if (!dia.isValid()) {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Data inválida!"));
            edata->setFocus();
            return;
        }
        f.data = QDateTime(dia, QTime(0, 0));
    }
    f.numeronota = enota->text().trimmed();
    f.codfornecedor = efornecedor->text().trimmed();
    // An empty price is accepted too and leaves f.precocusto at its initial value.
    if (const QString preco = epreco->text().trimmed(); !preco.isEmpty()) {
        const std::optional<core::Moeda> v = core::Moeda::deDigitado(preco);
        if (!v) {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Preço de custo inválido!"));
            epreco->setFocus();
            return;
        }
        f.precocusto = *v;
    }
    for (int i = 0; i < lista->rowCount(); ++i)
        if (const QTableWidgetItem* item = lista->item(i, 0))
            f.seriais << item->text();
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        gravarFichaSerial(m.Conexao, m.econexao2, codproduto_, f);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    accept();
}

}  // namespace produtos
