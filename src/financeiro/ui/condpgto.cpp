/*
 * Maintains payment conditions, with the list on the left and the chosen condition's fields and
 * instalment plan on the right. recarregar() reads the list into condicoes_; a change of row runs
 * mostrarAtual(), which reads that condition's plan into plano_, and mostrarPlano() draws it. From
 * then on plano_ is what counts: cell edits reach it through celulaPlanoMudou(), gerarPlano()
 * replaces it and aoGravar() saves it with the fields. Code that writes plan cells has to set
 * preenchendo_ around the writing, or its own changes would be taken for typing.
 */
#include "financeiro/ui/condpgto.h"

#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "db/erro.h"
#include "financeiro/plano.h"
#include "platform/mascara.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>
#include <QTimer>
#include <QVBoxLayout>

namespace financeiro {

namespace {

// The values index the grid's columns, its header labels and the text list in mostrarPlano(), so a
// new column has to be placed alike in all three. cTipo must stay last, since the fill loop ends
// there.
enum ColunaPlano { cNumero, cDias, cPercentual, cJuros, cTipo };

const QString kMascara = QStringLiteral("###,###,##0.00");

QString numeroMascara(double v) { return platform::formatarMascara(v, kMascara); }

ConexoesCondicao conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCondicao{m.Conexao, m.econexao2, m.conn};
}

// A plan row's type is picked among the payment forms by name; a name that
// is not in the list (the default "CARTEIRA") may stay.
class DelegadoTipo : public QStyledItemDelegate {
public:
    // Holds a pointer and not a copy because the window's constructor installs the delegate before
    // formas_ is read from the database. The list must keep its address as long as the delegate is
    // in use.
    DelegadoTipo(const QStringList* formas, QObject* pai) : QStyledItemDelegate(pai), formas_(formas) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* c = new QComboBox(pai);
        c->setEditable(true);
        c->addItems(*formas_);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        // Sets the text instead of looking for an index, so a name outside the list survives
        // opening the editor. The cast holds because createEditor() makes nothing but combo boxes.
        static_cast<QComboBox*>(editor)->setEditText(i.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override {
        m->setData(i, static_cast<QComboBox*>(editor)->currentText().trimmed());
    }

private:
    const QStringList* formas_;
};

}  // namespace

Tfrmcondpgto::Tfrmcondpgto(QWidget* pai) : TelaCadastro(QStringLiteral("000015"), pai) {
    setObjectName(QStringLiteral("frmcondpgto"));
    setWindowTitle(QStringLiteral("CONDIÇÕES DE PAGAMENTO | Manutenção"));
    resize(920, 560);

    auto* lado = new QHBoxLayout;
    grade = new QTableWidget(0, 3);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Parcelas")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->setColumnWidth(0, 60);
    grade->setColumnWidth(1, 200);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grade->setFixedWidth(340);
    lado->addWidget(grade);
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { mostrarAtual(); });

    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    auto* ficha = new QVBoxLayout(pficha);
    ficha->setContentsMargins(0, 0, 0, 0);
    auto* f = new QFormLayout;
    DBEdit1 = new QLineEdit;
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setMaximumWidth(80);
    DBEdit2 = new QLineEdit;
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(30);
    core::campoMaiusculas(DBEdit2);
    f->addRow(QStringLiteral("Código:"), DBEdit1);
    f->addRow(QStringLiteral("Descrição:"), DBEdit2);
    ficha->addLayout(f);

    auto* grupo = new QGroupBox(QStringLiteral("Configuração de Parâmetros Para Preechimento Automático"));
    auto* g = new QFormLayout(grupo);
    DBEdit4 = new QLineEdit;
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->setValidator(new QIntValidator(0, 99, DBEdit4));
    DBEdit4->setMaxLength(2);
    DBEdit4->setMaximumWidth(60);
    edtdias = new QLineEdit;
    edtdias->setObjectName(QStringLiteral("edtdias"));
    edtdias->setMaximumWidth(60);
    combotipo2 = new QComboBox;
    combotipo2->setObjectName(QStringLiteral("combotipo2"));
    ckentrada = new QCheckBox(QStringLiteral("Possui Entrada?"));
    ckentrada->setObjectName(QStringLiteral("ckentrada"));
    comboentrada = new QComboBox;
    comboentrada->setObjectName(QStringLiteral("comboentrada"));
    for (QComboBox* c : {combotipo2, comboentrada}) {
        c->setEditable(true);
        c->setMinimumWidth(220);
    }
    bitbtn6 = new QPushButton(QStringLiteral("Gerar grade de Parcelas..."));
    bitbtn6->setObjectName(QStringLiteral("bitbtn6"));
    bitbtn6->setAutoDefault(false);
    g->addRow(QStringLiteral("Qtde. de Parcelas:"), DBEdit4);
    g->addRow(QStringLiteral("Dias entre Parcelas:"), edtdias);
    g->addRow(QStringLiteral("Tipo Padrão Crediario:"), combotipo2);
    g->addRow(ckentrada);
    g->addRow(QStringLiteral("Tipo Padrão Entrada:"), comboentrada);
    g->addRow(bitbtn6);
    ficha->addWidget(grupo);

    wwDBGrid1 = new QTableWidget(0, 5);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Qtde de Dias"),
                                          QStringLiteral("Percentual"), QStringLiteral("Juros"), QStringLiteral("TIPO")});
    // F2 belongs to "Gravar", so a cell is edited by typing or by a double click
    wwDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                               | QAbstractItemView::SelectedClicked);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid1->setItemDelegateForColumn(cTipo, new DelegadoTipo(&formas_, wwDBGrid1));
    ficha->addWidget(wwDBGrid1, 1);
    connect(wwDBGrid1, &QTableWidget::itemChanged, this, &Tfrmcondpgto::celulaPlanoMudou);
    lado->addWidget(pficha, 1);
    corpo->addLayout(lado, 1);

    bfechar->setText(QStringLiteral("ESC | Sair"));
    blocalizar->hide();
    connect(bitbtn6, &QPushButton::clicked, this, &Tfrmcondpgto::gerarPlano);
    ordemPropria({DBEdit2, DBEdit4, edtdias, combotipo2, ckentrada, comboentrada, bitbtn6, wwDBGrid1});

    prepararCampos(pficha);
    try {
        formas_ = formasPagamento(core::frmmodulo().Conexao);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    combotipo2->addItems(formas_);
    comboentrada->addItems(formas_);
    // The texts are set after the items because filling an empty combo box selects its first entry
    // and would overwrite them. The boxes are editable, so these defaults stand even when the list
    // lacks them or could not be read.
    comboentrada->setEditText(QStringLiteral("DINHEIRO"));
    combotipo2->setEditText(QStringLiteral("CARTEIRA"));
    edtdias->setText(QStringLiteral("30"));
    recarregar();
    aplicarEstado(core::EstadoCadastro::Navegando);
}

// Reads the conditions again and selects the one with code posicionarEm, or the first row when the
// code is empty or not found. A failed read empties the list, so no old row stays on screen.
void Tfrmcondpgto::recarregar(const QString& posicionarEm) {
    try {
        condicoes_ = lerCondicoesPagamento(core::frmmodulo().Conexao);
    } catch (const db::Erro& e) {
        condicoes_.clear();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Without the blocker, resizing and selecting would fire currentCellChanged and load plans
    // midway; the call to mostrarAtual() at the end does it once.
    const QSignalBlocker bloqueio(grade);
    grade->setRowCount(int(condicoes_.size()));
    int atual = condicoes_.empty() ? -1 : 0;
    for (int i = 0; i < int(condicoes_.size()); ++i) {
        const FichaCondicao& c = condicoes_[i];
        grade->setItem(i, 0, new QTableWidgetItem(c.CODIGO));
        grade->setItem(i, 1, new QTableWidgetItem(c.CONDPGTO));
        auto* p = new QTableWidgetItem(c.PARCELAS ? QString::number(*c.PARCELAS) : QString());
        p->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(i, 2, p);
        if (c.CODIGO == posicionarEm)
            atual = i;
    }
    grade->setCurrentCell(atual, 0);
    mostrarAtual();
}

QString Tfrmcondpgto::codigoAtual() const { return DBEdit1->text(); }

void Tfrmcondpgto::posicionar(const QString& codigo) {
    for (int i = 0; i < int(condicoes_.size()); ++i)
        if (condicoes_[i].CODIGO == codigo)
            grade->setCurrentCell(i, 0);
}

// Loads the selected condition and its plan, or blanks both when there is no valid row. It does
// nothing while an entry is open, so a reload of the list cannot overwrite typed values or plano_.
void Tfrmcondpgto::mostrarAtual() {
    if (editando())
        return;
    const int r = grade->currentRow();
    const FichaCondicao c = r >= 0 && r < int(condicoes_.size()) ? condicoes_[r] : FichaCondicao{};
    DBEdit1->setText(c.CODIGO);
    DBEdit2->setText(c.CONDPGTO);
    DBEdit4->setText(c.PARCELAS ? QString::number(*c.PARCELAS) : QString());
    // Both are emptied before the read, so if it fails neither the previous condition's plan nor
    // its copy in lida_ is left behind.
    plano_.clear();
    lida_.reset();
    if (!c.CODIGO.isEmpty()) {
        try {
            plano_ = lerPlanoCondicao(core::frmmodulo().Conexao, c.CODIGO);
            lida_ = CondicaoLida{c, plano_};
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    }
    mostrarPlano();
}

// Rebuilds the grid from plano_, grid row i being element i of the vector. celulaPlanoMudou()
// relies on this pairing, so the grid must not be sorted on its own.
void Tfrmcondpgto::mostrarPlano() {
    preenchendo_ = true;
    wwDBGrid1->setRowCount(int(plano_.size()));
    for (int i = 0; i < int(plano_.size()); ++i) {
        const ParcelaCondicao& p = plano_[i];
        const QStringList textos = {QString::number(p.NUMERO), QString::number(p.DIAS), numeroMascara(p.PERCENTUAL),
                                    p.JUROS ? numeroMascara(*p.JUROS) : QString(), p.TIPO};
        for (int c = cNumero; c <= cTipo; ++c) {
            auto* item = new QTableWidgetItem(textos.at(c));
            if (c != cTipo)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            wwDBGrid1->setItem(i, c, item);
        }
    }
    preenchendo_ = false;
}

// Takes an edited cell into plano_ and then rewrites the cell from there. Text that is not a
// number leaves the stored value alone: with DIAS at 30, typing "abc" brings the warning and then
// 30 again. In the two whole-number columns an empty cell is invalid too.
void Tfrmcondpgto::celulaPlanoMudou(QTableWidgetItem* item) {
    if (preenchendo_ || item->row() >= int(plano_.size()))
        return;
    ParcelaCondicao& p = plano_[item->row()];
    const QString t = item->text().trimmed();
    bool ok = true;
    switch (item->column()) {
    case cNumero:
    case cDias: {
        const int v = t.toInt(&ok);
        if (ok)
            (item->column() == cNumero ? p.NUMERO : p.DIAS) = v;
        break;
    }
    case cPercentual:
    case cJuros: {
        // Empty text is accepted here, but JUROS then becomes absent while PERCENTUAL becomes 0.
        const std::optional<double> v = t.isEmpty() ? std::optional<double>() : core::numeroDigitado(t);
        ok = t.isEmpty() || v.has_value();
        if (ok && item->column() == cJuros)
            p.JUROS = v;
        else if (ok)
            p.PERCENTUAL = v.value_or(0);
        break;
    }
    default:
        p.TIPO = t;
        break;
    }
    if (!ok)
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("'%1' não é um valor válido!").arg(t));
    // the cell shows the row's value again, laid into its mask
    preenchendo_ = true;
    switch (item->column()) {
    case cNumero: item->setText(QString::number(p.NUMERO)); break;
    case cDias: item->setText(QString::number(p.DIAS)); break;
    case cPercentual: item->setText(numeroMascara(p.PERCENTUAL)); break;
    case cJuros: item->setText(p.JUROS ? numeroMascara(*p.JUROS) : QString()); break;
    default: item->setText(p.TIPO); break;
    }
    preenchendo_ = false;
}

// Replaces the plan with one made from the parameter boxes, which go over as raw text without a
// check here. If gerarPlanoCondicao() throws, the assignment does not happen and the present rows
// stay; on success, earlier cell edits are gone.
void Tfrmcondpgto::gerarPlano() {
    if (!editando())
        return;
    GeracaoPlano g;
    g.parcelas = DBEdit4->text();
    g.dias = edtdias->text();
    g.entrada = ckentrada->isChecked();
    g.tipoCrediario = combotipo2->currentText();
    g.tipoEntrada = comboentrada->currentText();
    try {
        plano_ = gerarPlanoCondicao(core::frmmodulo().econexao2, g);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    mostrarPlano();
    wwDBGrid1->setFocus();
    if (wwDBGrid1->rowCount() > 0)
        wwDBGrid1->setCurrentCell(0, cNumero);
}

// Starts a blank condition under a newly drawn code. lida_ may still hold the condition shown
// before, but aoGravar() ignores it for a new record. The other parameter boxes keep their values
// for the next generation.
bool Tfrmcondpgto::aoIncluir() {
    DBEdit1->setText(sortearCodigo());
    DBEdit2->clear();
    DBEdit4->clear();
    plano_.clear();
    mostrarPlano();
    return true;
}

bool Tfrmcondpgto::aoAlterar() {
    if (DBEdit1->text().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

bool Tfrmcondpgto::aoGravar() {
    // a cell still being typed in is taken first
    bgravar->setFocus();
    FichaCondicao c;
    c.CODIGO = DBEdit1->text();
    c.CONDPGTO = DBEdit2->text();
    if (!DBEdit4->text().trimmed().isEmpty())
        c.PARCELAS = DBEdit4->text().trimmed().toInt();
    const bool nova = estado() == core::EstadoCadastro::Incluindo;
    const core::SessaoAcesso* s = core::sessaoAtual();
    try {
        // An altered condition is sent with its copy as read; a new one, or one without such a
        // copy, goes with core::linhaNova. Without a user in session the id is 0.
        gravarCondicaoPagamento(conexoes(), c, plano_, nova, s && s->usuario() ? s->usuario()->id : 0,
                                nova || !lida_ ? core::linhaNova : &*lida_);
    } catch (const core::RegistroAlterado&) {
        // Left to the caller. This handler has to stand before the one for core::Erro, so that the
        // more general one cannot take the exception.
        throw;
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        if (c.CONDPGTO.trimmed().isEmpty())
            DBEdit2->setFocus();
        return false;
    }
    recarregar(c.CODIGO);
    return true;
}

// Nothing to undo here: the entry lives in the widgets and in plano_, and aplicarEstado() loads
// the stored record again.
void Tfrmcondpgto::aoCancelar() {}

// Deletes the selected condition and then moves to its neighbour, because recarregar() by itself
// goes to the first row. Deleting row 4 of five rows leaves four, and min(4, 3) selects row 3.
void Tfrmcondpgto::aoExcluir() {
    const int r = grade->currentRow();
    if (r < 0 || r >= int(condicoes_.size()))
        return;
    const core::SessaoAcesso* s = core::sessaoAtual();
    const bool privilegiado = s && s->usuario() && s->usuario()->privilegiado;
    try {
        excluirCondicaoPagamento(conexoes(), condicoes_[r], privilegiado, s && s->usuario() ? s->usuario()->id : 0);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    recarregar();
    if (grade->rowCount() > 0)
        grade->setCurrentCell(std::min(r, grade->rowCount() - 1), 0);
}

// Just one side is enabled at a time, so the list cannot move to another condition during an
// entry. pficha is enabled before DBEdit2 gets the focus because a disabled widget cannot take it.
void Tfrmcondpgto::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    pficha->setEnabled(ed);
    grade->setEnabled(!ed);
    if (ed) {
        DBEdit2->setFocus();
    } else {
        // what the entry changed and did not save is shown as stored
        mostrarAtual();
    }
}

void Tfrmcondpgto::aoSairCampo(QWidget* campo) {
    auto* e = qobject_cast<QLineEdit*>(campo);
    if ((e == DBEdit4 || e == edtdias) && e->text().trimmed().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar um número válido!"));
        // The focus change is still under way here, so the return to the field waits for the next
        // turn of the event loop. With e as context object the call is dropped if the field is
        // destroyed first.
        QTimer::singleShot(0, e, [e] { e->setFocus(); });
    }
}

// Enter in these boxes goes straight to the generate button, past the fields between; returning
// true keeps the key from the base class.
bool Tfrmcondpgto::eventFilter(QObject* o, QEvent* e) {
    if ((o == DBEdit1 || o == edtdias) && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            bitbtn6->setFocus();
            return true;
        }
    }
    return TelaCadastro::eventFilter(o, e);
}

// Returns true for the keys consumed here; F6 is consumed without any action. wwDBGrid1 has the
// focus itself only while no cell editor holds it, so Enter inside an editor does not jump to
// bgravar.
bool Tfrmcondpgto::teclaPropria(QKeyEvent* e) {
    const int tecla = e->key();
    if (tecla == Qt::Key_F6)
        return true;
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    if (ckentrada->hasFocus()) {
        focusNextChild();
        return true;
    }
    if (wwDBGrid1->hasFocus()) {
        bgravar->setFocus();
        return true;
    }
    return false;
}

// Offers the commands that fit the state, so F2 stands for "Gravar" in an entry and for "Incluir"
// otherwise. The menu can live on the stack because exec() blocks until it is closed.
void Tfrmcondpgto::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    const auto item = [&](const QString& texto, Qt::Key tecla, const std::function<void()>& acao) {
        QAction* a = menu.addAction(texto);
        a->setShortcut(QKeySequence(tecla));
        connect(a, &QAction::triggered, this, acao);
    };
    if (editando()) {
        item(QStringLiteral("Gravar"), Qt::Key_F2, [this] { gravar(); });
        item(QStringLiteral("Cancelar"), Qt::Key_Escape, [this] { cancelar(); });
    } else {
        item(QStringLiteral("Incluir"), Qt::Key_F2, [this] { incluir(); });
        item(QStringLiteral("Alterar"), Qt::Key_F3, [this] { alterar(); });
        item(QStringLiteral("Excluir"), Qt::Key_Delete, [this] { excluir(); });
        item(QStringLiteral("Fechar"), Qt::Key_Escape, [this] { reject(); });
    }
    menu.exec(e->globalPos());
}

}  // namespace financeiro
