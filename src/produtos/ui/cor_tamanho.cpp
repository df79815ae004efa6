/*
 * Edits small code tables in a grid, one record per row. The base dialog owns the grid, the change
 * tracking and the error messages, while the derived dialogs supply the query, the write and the
 * delete through virtual methods. Cells carry two marks beside their text: Qt::UserRole says the
 * cell was changed since it was loaded, and kLido keeps the text read from the database, which
 * goes along with the write. A successful write or delete loads the grid again, and that renews
 * both marks.
 */
#include "produtos/ui/cor_tamanho.h"

#include "core/acesso.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "produtos/marcas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

ConexoesProduto conexoesDoPrograma() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const core::SessaoAcesso* s = core::sessaoAtual();
    // The user id is 0 when there is no session or nobody is logged on.
    return {m.Conexao, m.econexao2, m.conn, s && s->usuario() ? s->usuario()->id : 0};
}

GradeCadastroSimples::GradeCadastroSimples(const ConexoesProduto& c, const QString& titulo, const QStringList& colunas,
                                           QWidget* pai)
    : QDialog(pai), c_(c) {
    setWindowTitle(titulo);
    resize(560, 460);
    auto* l = new QVBoxLayout(this);
    grade = new QTableWidget(0, colunas.size());
    grade->setHorizontalHeaderLabels(colunas);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->hide();
    l->addWidget(grade);
    auto* barra = new QHBoxLayout;
    bexcluir = new QPushButton(QStringLiteral("F4 | Excluir"));
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    bfechar = new QPushButton(QStringLiteral("ESC | Sair"));
    barra->addWidget(bexcluir);
    barra->addStretch();
    barra->addWidget(bfechar);
    l->addLayout(barra);
    connect(bexcluir, &QPushButton::clicked, this, &GradeCadastroSimples::excluir);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // a row is written when the cursor leaves it changed
    connect(grade, &QTableWidget::currentCellChanged, this, [this](int nova, int, int anterior, int) {
        // Moving between columns of one row does not count as leaving it, and anterior is -1 when
        // no cell was current before, as on the first move into the grid.
        if (anterior >= 0 && anterior != nova)
            linhaAlterada(anterior);
    });
    connect(grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        // Column 0 is the code, which is not typed, and carregando_ keeps the fill from marking
        // cells. Setting the mark emits itemChanged once more, but the nested call ends there
        // because setData() does nothing when the value is unchanged.
        if (!carregando_ && i->column() > 0)
            i->setData(Qt::UserRole, true);
    });
}

// A cell without an item counts as empty text, so the list has one entry per column and the
// positions can be relied on.
QStringList GradeCadastroSimples::celulas(int linha) const {
    QStringList r;
    for (int c = 0; c < grade->columnCount(); ++c)
        r << (grade->item(linha, c) ? grade->item(linha, c)->text() : QString());
    return r;
}

// The text each cell had when the grid was loaded.
constexpr int kLido = Qt::UserRole + 1;

// The blank entry row never had kLido set, so it yields empty strings throughout.
QStringList GradeCadastroSimples::lidas(int linha) const {
    QStringList r;
    for (int c = 0; c < grade->columnCount(); ++c)
        r << (grade->item(linha, c) ? grade->item(linha, c)->data(kLido).toString() : QString());
    return r;
}

// Gives the new row an item in each column, which lets recarregar() use item(n, c) without a null
// test. The code cell is locked; the others can be typed in.
void GradeCadastroSimples::acrescentarVazia() {
    const int n = grade->rowCount();
    grade->insertRow(n);
    auto* codigo = new QTableWidgetItem;
    codigo->setFlags(codigo->flags() & ~Qt::ItemIsEditable);
    grade->setItem(n, 0, codigo);
    for (int c = 1; c < grade->columnCount(); ++c)
        grade->setItem(n, c, new QTableWidgetItem);
}

void GradeCadastroSimples::recarregar() {
    carregando_ = true;
    grade->setRowCount(0);
    db::Consulta q(c_.Conexao, consulta());
    while (q.proxima()) {
        // Each record is written into a blank row just added, and the blank row added after the
        // loop stays as the place for a new entry.
        acrescentarVazia();
        const int n = grade->rowCount() - 1;
        for (int c = 0; c < grade->columnCount(); ++c) {
            grade->item(n, c)->setText(q.valor(c).toString());
            grade->item(n, c)->setData(kLido, q.valor(c).toString());
        }
    }
    acrescentarVazia();
    carregando_ = false;
}

void GradeCadastroSimples::linhaAlterada(int linha) {
    bool mudou = false;
    for (int c = 1; c < grade->columnCount(); ++c)
        if (grade->item(linha, c) && grade->item(linha, c)->data(Qt::UserRole).toBool())
            mudou = true;
    const QStringList cel = celulas(linha);
    // An unchanged row is not written, nor is an entry row without a code that holds nothing but
    // blanks, such as a single space typed and left there.
    if (!mudou || (cel.value(0).isEmpty() && cel.mid(1).join(QString()).trimmed().isEmpty()))
        return;
    try {
        const bool nova = cel.value(0).isEmpty();
        gravarLinha(cel, lidas(linha));
        // When the cursor has just moved, this is already the row it moved to. It is kept because
        // the reload empties the grid. After a new entry the cursor goes to the fresh blank row
        // instead, so that entries can follow one another. If atual is 5 and 4 rows remain, it
        // lands on row 3.
        const int atual = grade->currentRow();
        recarregar();
        grade->setCurrentCell(nova ? grade->rowCount() - 1 : std::min(atual, grade->rowCount() - 1), 1);
    } catch (const core::RegistroAlterado& e) {
        // another workstation's change stays; the grid shows it again
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        const int atual = grade->currentRow();
        recarregar();
        grade->setCurrentCell(std::min(atual, grade->rowCount() - 1), 1);
    } catch (const core::Erro& e) {
        // There is no reload here, so the typed text and its marks stay and the write is tried
        // again the next time the row is left.
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
}

void GradeCadastroSimples::excluir() {
    const int linha = grade->currentRow();
    // The blank entry row has no code, so there is no record to delete.
    if (linha < 0 || celulas(linha).value(0).isEmpty())
        return;
    try {
        if (excluirLinha(celulas(linha)))
            recarregar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
}

void GradeCadastroSimples::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4) {
        // F4 follows the button's state, so disabling the button blocks the key as well.
        if (bexcluir->isEnabled())
            excluir();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Closing with Esc moves no cursor, so currentCellChanged does not fire; the row being
        // typed is written here before the dialog goes away.
        if (grade->currentRow() >= 0)
            linhaAlterada(grade->currentRow());
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

Tfrmcor::Tfrmcor(const ConexoesProduto& c, QWidget* pai)
    : GradeCadastroSimples(c, QStringLiteral("COR | Relação"), {QStringLiteral("CODIGO"), QStringLiteral("NOME"),
                                                                 QStringLiteral("COR")},
                           pai) {
    setObjectName(QStringLiteral("frmcor"));
    // Called here and not in the base constructor, because consulta() is virtual and a call made
    // there would not reach this class.
    recarregar();
    core::aplicarDireitosControles(this, QStringLiteral("Form.Cor"));
}

// recarregar() copies the columns by position, so their order has to match the grid's headings and
// the indexes used in gravarLinha() and excluirLinha().
QString Tfrmcor::consulta() const { return QStringLiteral("select CODIGO, NOME, COR from c000129 order by CODIGO"); }

QString Tfrmcor::gravarLinha(const QStringList& k, const QStringList& l) {
    Cor cor{k.value(0), k.value(1), k.value(2)};
    const Cor lida{l.value(0), l.value(1), l.value(2)};
    // A new row arrives without a code, so cor is passed as a changeable object and its CODIGO is
    // read after the write.
    gravarCor(c_, cor, &lida);
    return cor.CODIGO;
}

bool Tfrmcor::excluirLinha(const QStringList& k) {
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão desta cor?")))
        return false;
    excluirCor(c_, Cor{k.value(0), k.value(1), k.value(2)});
    return true;
}

Tfrmtamanho::Tfrmtamanho(const ConexoesProduto& c, QWidget* pai)
    : GradeCadastroSimples(c, QStringLiteral("TAMANHO | Relação"), {QStringLiteral("CÓDIGO"), QStringLiteral("TAMANHO")},
                           pai) {
    setObjectName(QStringLiteral("frmtamanho"));
    recarregar();
    core::aplicarDireitosControles(this, QStringLiteral("Form.Tamanho"));
}

QString Tfrmtamanho::consulta() const { return QStringLiteral("select CODIGO, TAMANHO from c000128 order by CODIGO"); }

QString Tfrmtamanho::gravarLinha(const QStringList& k, const QStringList& l) {
    Tamanho t{k.value(0), k.value(1)};
    const Tamanho lido{l.value(0), l.value(1)};
    gravarTamanho(c_, t, &lido);
    return t.CODIGO;
}

bool Tfrmtamanho::excluirLinha(const QStringList& k) {
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão deste tamanho?")))
        return false;
    // The code alone identifies the size here, whereas a colour is handed over with its whole row.
    excluirTamanho(c_, k.value(0));
    return true;
}

}  // namespace produtos
