/*
 * Runs a modal-style grid editor in which a row is posted when the cursor leaves it, not through a
 * save button. Rows come from the Fonte callbacks where these are set, otherwise from the shared
 * table functions chosen by opcoes_.tabela. Typing marks a row number in alteradas_; linhaMudou
 * then calls gravarLinha, which compares against the reading kept in lidas_ and writes the result
 * back into the cells. carregando_ mutes the grid's signals while code fills it, and voltando_
 * mutes them while code moves the cursor back. Column 0 has to be the row's code, since it keys
 * lidas_.
 */
#include "cadastros/ui/grade_apoio.h"

#include "cadastros/cliente.h"
#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cadastros {

// Delegates with an empty Fonte, so the tests on fonte_.ler, fonte_.gravar and fonte_.excluir fall
// through to the shared table functions.
GradeApoio::GradeApoio(const Opcoes& opcoes, QWidget* pai) : GradeApoio(opcoes, Fonte{}, pai) {}

GradeApoio::GradeApoio(const Opcoes& opcoes, Fonte fonte, QWidget* pai)
    : QDialog(pai), opcoes_(opcoes), fonte_(std::move(fonte)) {
    setWindowTitle(opcoes.titulo);
    // Without a frame there is no system title bar to drag, so the titulo label takes that part
    // through eventFilter.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(640, 440);

    auto* layout = new QVBoxLayout(this);
    titulo = new QLabel(opcoes.titulo, this);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setStyleSheet(QStringLiteral("background:#1F3C66;color:white;font-weight:bold;padding:6px"));
    titulo->installEventFilter(this);
    layout->addWidget(titulo);

    if (opcoes.localizar) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(QStringLiteral("LOCALIZAR :"), this));
        elocalizar = new QLineEdit(this);
        elocalizar->setObjectName(QStringLiteral("elocalizar"));
        elocalizar->installEventFilter(this);
        linha->addWidget(elocalizar);
        layout->addLayout(linha);
        connect(elocalizar, &QLineEdit::textEdited, this, &GradeApoio::localizar);
    }

    // With a source of its own the headers set the column count; otherwise the table definition
    // does, and the headers should match its columns in number and order.
    const int colunas = fonte_.ler ? static_cast<int>(opcoes.cabecalhos.size())
                                   : static_cast<int>(definicaoApoio(opcoes.tabela).colunas.size());
    grade = new QTableWidget(0, colunas, this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels(opcoes.cabecalhos);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grade->installEventFilter(this);
    layout->addWidget(grade);
    // carregando_ keeps cells filled by code from counting as typed; otherwise a plain load would
    // mark the rows for posting.
    connect(grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!carregando_)
            alteradas_.insert(item->row());
    });
    connect(grade, &QTableWidget::currentCellChanged, this,
            [this](int atual, int, int anterior, int) { linhaMudou(atual, anterior); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    layout->addLayout(botoes);
    if (!fonte_.sair.isEmpty()) {
        bsair = new QPushButton(fonte_.sair, this);
        bsair->setObjectName(QStringLiteral("bsair"));
        // With auto-default off, Enter on the focused button does not click it.
        bsair->setAutoDefault(false);
        connect(bsair, &QPushButton::clicked, this, &GradeApoio::reject);
    }
    if (opcoes.excluir) {
        bexcluir = new QPushButton(QStringLiteral("F4 | Excluir"), this);
        bexcluir->setObjectName(QStringLiteral("bexcluir"));
        bexcluir->setAutoDefault(false);
        botoes->addWidget(bexcluir);
        Excluir1 = new QAction(QStringLiteral("Excluir"), this);
        Excluir1->setObjectName(QStringLiteral("Excluir1"));
        Excluir1->setShortcut(Qt::Key_F4);
        // The shortcut works only once the action belongs to the dialog; the "F4" on the button is
        // just text.
        addAction(Excluir1);
        connect(bexcluir, &QPushButton::clicked, this, &GradeApoio::excluir);
        connect(Excluir1, &QAction::triggered, this, &GradeApoio::excluir);
    }
    if (bsair)
        botoes->addWidget(bsair);
}

// Reads the code from the item's UserRole data, not its text, so a code typed on a new row does
// not make it look stored before it is posted.
QString GradeApoio::codigoLido(int linha) const {
    const QTableWidgetItem* item = grade->item(linha, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void GradeApoio::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Control rights are applied at the first show only, while the rows are read again at each
    // show event.
    if (!direitosAplicados_ && !opcoes_.grupoControles.isEmpty())
        core::aplicarDireitosControles(this, opcoes_.grupoControles);
    direitosAplicados_ = true;
    carregar();
}

void GradeApoio::carregar() {
    carregando_ = true;
    alteradas_.clear();
    QList<LinhaApoio> linhas;
    try {
        linhas = fonte_.ler ? fonte_.ler() : lerApoio(core::frmmodulo().Conexao, opcoes_.tabela);
    } catch (const db::Erro& e) {
        // After a failed read linhas is still empty, so the grid ends up with no rows instead of
        // the old ones.
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    lidas_.clear();
    for (const LinhaApoio& l : std::as_const(linhas))
        lidas_.insert(l.value(0), l);
    // Dropping to zero rows first also clears the current cell. The setCurrentCell at the end
    // therefore reports a previous row of -1, which linhaMudou ignores, and nothing is posted by a
    // reload.
    grade->setRowCount(0);
    grade->setRowCount(static_cast<int>(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < grade->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(linhas[r].value(c));
            if (c == 0) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setData(Qt::UserRole, linhas[r].value(0));
            }
            grade->setItem(r, c, item);
        }
    carregando_ = false;
    if (grade->rowCount() > 0)
        grade->setCurrentCell(0, 1);
}

// A cell without an item yields an empty string, so the list has one entry per grid column and can
// be indexed by column.
LinhaApoio GradeApoio::linhaDaGrade(int linha) const {
    LinhaApoio l;
    for (int c = 0; c < grade->columnCount(); ++c) {
        const QTableWidgetItem* item = grade->item(linha, c);
        l << (item ? item->text() : QString());
    }
    return l;
}

// Returns true also when there is nothing to post: a row out of range, such as -1 on an empty
// grid, or one not in alteradas_.
bool GradeApoio::gravarLinha(int linha) {
    if (linha < 0 || linha >= grade->rowCount() || !alteradas_.contains(linha))
        return true;
    LinhaApoio l = linhaDaGrade(linha);
    if (l[0].isEmpty() && l.join(QString()).isEmpty()) {
        alteradas_.remove(linha);  // a new row nothing was typed into is not posted
        return true;
    }
    const QString chave = codigoLido(linha);
    // The reading found here goes along with the new values as the basis for noticing a change
    // made elsewhere; a row with no stored code is passed as core::linhaNova.
    const auto lida = chave.isEmpty() ? lidas_.cend() : lidas_.constFind(chave);
    try {
        if (fonte_.gravar)
            fonte_.gravar(l, lida == lidas_.cend() ? core::linhaNova : &*lida);
        else
            gravarApoio(core::frmmodulo().Conexao, core::frmmodulo().econexao2, opcoes_.tabela, l,
                        lida == lidas_.cend() ? core::linhaNova : &*lida);
    } catch (const core::RegistroAlterado& e) {
        // the row as another workstation left it is shown instead of what was typed
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        // The reload clears alteradas_ as well, so the typed values are not posted again on the
        // next move.
        carregar();
        return false;
    } catch (const ErroCadastro& e) {
        core::dialogos().aviso(e.titulo(), e.texto());
        if (fonte_.gravar) {
            // kept as typed, to be mended
            const int c = static_cast<int>(opcoes_.cabecalhos.indexOf(e.campo()));
            // A field name that matches no header gives -1, and the cursor is then left to the
            // caller.
            if (c >= 0) {
                // The cursor may already be on another row; without voltando_ this move would
                // enter linhaMudou again and try to post that one.
                voltando_ = true;
                grade->setCurrentCell(linha, c);
                voltando_ = false;
            }
            return false;
        }
        // The refused row is discarded: a new one goes, a stored one gets its values back.
        alteradas_.remove(linha);
        // An empty code marks a row that was never posted. carregando_ covers the removal because
        // it shifts the current cell, which would otherwise trigger another post.
        if (l[0].isEmpty()) {
            carregando_ = true;
            grade->removeRow(linha);
            carregando_ = false;
        } else {
            carregar();
        }
        return false;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        // The row stays in alteradas_, so the post is tried again the next time the cursor leaves
        // it.
        return false;
    }
    // The cells are rewritten from l, so what the post left there is what is shown. From here on
    // the code is read-only and serves as the row's key.
    carregando_ = true;
    for (int c = 0; c < grade->columnCount(); ++c) {
        QTableWidgetItem* item = grade->item(linha, c);
        if (!item) {
            item = new QTableWidgetItem;
            grade->setItem(linha, c, item);
        }
        item->setText(l.value(c));
        if (c == 0) {
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setData(Qt::UserRole, l.value(0));
        }
    }
    carregando_ = false;
    alteradas_.remove(linha);
    lidas_.insert(l.value(0), l);  // as written: the next save of the row compares with it
    return true;
}

// Posts the row just left. A move between columns of one row has anterior equal to atual and posts
// nothing.
void GradeApoio::linhaMudou(int atual, int anterior) {
    if (carregando_ || voltando_ || anterior < 0 || anterior == atual)
        return;
    const int total = grade->rowCount();
    if (gravarLinha(anterior))
        return;
    voltando_ = true;
    // The row count tells the outcomes apart. If it is unchanged, the cursor returns to the row
    // left; if rows went away, it goes one up: leaving row 5 of 0 to 6 with one removed lands on
    // row 4.
    if (grade->rowCount() == total) {
        if (grade->currentRow() != anterior)
            grade->setCurrentCell(anterior, 1);  // a failed post keeps the row being edited
    } else if (grade->rowCount() > 0) {
        grade->setCurrentCell(std::max(0, anterior - 1), 1);
    }
    voltando_ = false;
}

void GradeApoio::acrescentarLinha() {
    const int r = grade->rowCount();
    carregando_ = true;
    grade->insertRow(r);
    auto* codigo = new QTableWidgetItem;
    if (!fonte_.gravar)
        codigo->setFlags(codigo->flags() & ~Qt::ItemIsEditable);  // drawn at the post
    grade->setItem(r, 0, codigo);
    carregando_ = false;
    // Runs with carregando_ off on purpose: moving to the new row makes linhaMudou post the one
    // before it. The cursor starts on the code only where the code is typed.
    grade->setCurrentCell(r, fonte_.gravar ? 0 : 1);
}

// Goes right, then wraps to column 1 of the next row, skipping the code. With 3 columns, (2, 2)
// leads to (3, 1), or to a new row if row 2 is the last.
void GradeApoio::proximaCelula() {
    int r = grade->currentRow(), c = grade->currentColumn() + 1;
    if (c >= grade->columnCount()) {
        c = 1;
        ++r;
    }
    if (r >= grade->rowCount())
        acrescentarLinha();
    else
        grade->setCurrentCell(r, c);
}

void GradeApoio::excluir() {
    const int r = grade->currentRow();
    if (r < 0)
        return;
    const LinhaApoio l = linhaDaGrade(r);
    if (!opcoes_.perguntaExcluir.isEmpty() &&
        !core::dialogos().pergunta(QStringLiteral("Aviso"), opcoes_.perguntaExcluir))
        return;
    try {
        if (fonte_.excluir) {
            if (!codigoLido(r).isEmpty())
                fonte_.excluir(l);  // a new row never posted only leaves the grid
        } else {
            excluirApoio(core::frmmodulo().Conexao, core::frmmodulo().conn, opcoes_.tabela, l, operadorAtual().idUC,
                         core::autenticaInstalada());
        }
    } catch (const ErroCadastro& e) {
        core::dialogos().erro(e.titulo(), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    carregar();
}

void GradeApoio::localizar(const QString& texto) {
    QList<LinhaApoio> linhas;
    for (int r = 0; r < grade->rowCount(); ++r)
        linhas << linhaDaGrade(r);
    const DefinicaoApoio& d = definicaoApoio(opcoes_.tabela);
    const int r = localizarInicio(linhas, static_cast<int>(d.colunas.indexOf(d.colunaNome)), texto);
    // Moving the cursor posts the row it leaves, as any other move does. The column is kept unless
    // it is the code or there is no current cell, when column 1 is used.
    if (r >= 0)
        grade->setCurrentCell(r, grade->currentColumn() > 0 ? grade->currentColumn() : 1);
}

// Escape and bsair both end here, so the current row is posted before closing. A refused row that
// gravarLinha discarded or reread is no longer in alteradas_, and closing goes on.
void GradeApoio::reject() {
    if (!gravarLinha(grade->currentRow()) && grade->rowCount() > 0 && alteradas_.contains(grade->currentRow()))
        return;  // a row that could not be posted stays on screen
    QDialog::reject();
}

void GradeApoio::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;  // Enter never closes the screen
    QDialog::keyPressEvent(e);
}

bool GradeApoio::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == elocalizar && k->key() == Qt::Key_Down) {
            grade->setFocus();
            return true;
        }
        if (o == grade) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                proximaCelula();
                return true;
            }
            if (k->key() == Qt::Key_Insert) {
                acrescentarLinha();
                return true;
            }
            // On an empty grid both sides are -1, so Down gets here too; the row count test below
            // then lets the first row be added, though the blank check finds nothing typed. On a
            // last row still blank, Down adds no further one.
            if (k->key() == Qt::Key_Down && grade->currentRow() == grade->rowCount() - 1) {
                const bool vazia = [&] {
                    const LinhaApoio l = linhaDaGrade(grade->currentRow());
                    for (const QString& v : l)
                        if (!v.trimmed().isEmpty())
                            return false;
                    return true;
                }();
                if (!vazia || grade->rowCount() == 0)
                    acrescentarLinha();
                return true;
            }
        }
    }
    if (o == titulo) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Keeps the distance from the window's corner to the pointer. Pressed at (500, 300)
            // with the window at (400, 280), it is (100, 20); dragging to (510, 310) moves the
            // window to (410, 290).
            if (m->button() == Qt::LeftButton)
                arrasto_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
        } else if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->buttons() & Qt::LeftButton)
                move(m->globalPosition().toPoint() - arrasto_);
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace cadastros
