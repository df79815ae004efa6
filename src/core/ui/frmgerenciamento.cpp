// Management of the logins' action and control rights.
#include "core/ui/frmgerenciamento.h"

#include "core/acesso.h"
#include "core/controles_acesso.h"
#include "core/dialogos.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace core {

// Fills the three lists once; mostrarLogin later changes only the check marks. The main window
// serves both as parent and as the source of the actions, and the connection is held by reference,
// so it must outlive this dialog.
TfrmGerenciamento::TfrmGerenciamento(db::Conexao& conexao, QWidget* principal) : QDialog(principal), conexao_(conexao) {
    setWindowTitle(QStringLiteral("Gerenciamento"));
    auto* l = new QVBoxLayout(this);
    auto* listas = new QHBoxLayout;
    logins = new QListWidget;
    acoes = new QListWidget;
    listas->addWidget(logins);
    controles = new QTreeWidget;
    controles->setHeaderHidden(true);
    listas->addWidget(acoes, 2);
    listas->addWidget(controles, 2);
    l->addLayout(listas);
    for (const Login& lg : listarLogins(conexao)) {
        auto* item = new QListWidgetItem(lg.login + (lg.privilegiado ? QStringLiteral(" *") : QString()), logins);
        // Each login carries its id in UserRole and its privileged flag in the next role;
        // mostrarLogin and gravar read them from there, never from the visible text with its
        // asterisk.
        item->setData(Qt::UserRole, lg.id);
        item->setData(Qt::UserRole + 1, lg.privilegiado);
    }
    // the rights are the main window's actions, by name
    for (QAction* a : principal->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Rights are stored under the object name, so an action without one could not be saved or
        // found again.
        if (a->objectName().isEmpty())
            continue;
        // Removes the shortcut marker from a copy of the text, so "&Vendas" is listed as "Vendas"
        // and the menu keeps its own.
        auto* item = new QListWidgetItem(a->text().remove(QLatin1Char('&')), acoes);
        item->setData(Qt::UserRole, a->objectName());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (const GrupoControles& g : gruposControles()) {
        if (g.componentes.empty())
            continue;
        // The group row is only a heading: it has no check box and no stored names, and both loops
        // over the tree look at its children alone.
        auto* grupo = new QTreeWidgetItem(controles, {QString::fromUtf8(g.grupo)});
        const QString form = QString::fromUtf8(g.form);
        for (const char* c : g.componentes) {
            const QString nome = QString::fromUtf8(c);
            auto* item = new QTreeWidgetItem(grupo, {legendaControle(form, nome)});
            // The legend is for display; form and component name are kept in two roles because
            // together they identify the control.
            item->setData(0, Qt::UserRole, form);
            item->setData(0, Qt::UserRole + 1, nome);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    auto* b = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close);
    l->addWidget(b);
    connect(b, &QDialogButtonBox::accepted, this, &TfrmGerenciamento::gravar);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before the first row is selected below, since that selection is what loads the
    // first login's marks.
    connect(logins, &QListWidget::currentRowChanged, this, &TfrmGerenciamento::mostrarLogin);
    if (logins->count())
        logins->setCurrentRow(0);
}

// Reads the selected login's rights from the database again on each change of row, so marks that
// were not saved are lost when another login is chosen.
void TfrmGerenciamento::mostrarLogin() {
    const QListWidgetItem* l = logins->currentItem();
    if (!l)
        return;
    const QSet<QString> tem = direitosAcoes(conexao_, l->data(Qt::UserRole).toInt());
    const bool privilegiado = l->data(Qt::UserRole + 1).toBool();
    for (int i = 0; i < acoes->count(); ++i) {
        QListWidgetItem* a = acoes->item(i);
        // A privileged login shows everything ticked, whatever is stored for it, and its lists are
        // disabled so the marks cannot be edited.
        a->setCheckState(privilegiado || tem.contains(a->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    acoes->setEnabled(!privilegiado);
    const QSet<QString> temControles = direitosControles(conexao_, l->data(Qt::UserRole).toInt());
    for (int i = 0; i < controles->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = controles->topLevelItem(i);
        for (int j = 0; j < g->childCount(); ++j) {
            QTreeWidgetItem* c = g->child(j);
            // Builds the key in lower case, form and component joined by a dot: "FrmVendas" and
            // "BtnOk" give "frmvendas.btnok". The set from direitosControles is searched with
            // exactly this spelling, so the case folding must stay in step with it.
            const QString chave = c->data(0, Qt::UserRole).toString().toLower() + QLatin1Char('.')
                                + c->data(0, Qt::UserRole + 1).toString().toLower();
            c->setCheckState(0, privilegiado || temControles.contains(chave) ? Qt::Checked : Qt::Unchecked);
        }
    }
    controles->setEnabled(!privilegiado);
}

// Saves the marks of the selected login and leaves the window open, so several logins can be
// handled in turn.
void TfrmGerenciamento::gravar() {
    const QListWidgetItem* l = logins->currentItem();
    // The ticks of a privileged login are only a display; saving them would write every listed
    // right as if it had been granted one by one.
    if (!l || l->data(Qt::UserRole + 1).toBool())
        return;
    QSet<QString> marcadas;
    for (int i = 0; i < acoes->count(); ++i)
        if (acoes->item(i)->checkState() == Qt::Checked)
            marcadas.insert(acoes->item(i)->data(Qt::UserRole).toString());
    // Controls are passed as form and name pairs in their original case, unlike the lower-case
    // keys used for the lookup in mostrarLogin.
    QList<QPair<QString, QString>> marcados;
    for (int i = 0; i < controles->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = controles->topLevelItem(i);
        for (int j = 0; j < g->childCount(); ++j)
            if (g->child(j)->checkState(0) == Qt::Checked)
                marcados.append({g->child(j)->data(0, Qt::UserRole).toString(),
                                 g->child(j)->data(0, Qt::UserRole + 1).toString()});
    }
    // On a database error the marks stay on screen, so the user can try Save again without ticking
    // them anew.
    try {
        gravarDireitos(conexao_, l->data(Qt::UserRole).toInt(), marcadas, marcados);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

}  // namespace core
