// Management of the logins' action rights.
#include "core/ui/frmgerenciamento.h"

#include "core/acesso.h"
#include "core/dialogos.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace core {

TfrmGerenciamento::TfrmGerenciamento(db::Conexao& conexao, QWidget* principal) : QDialog(principal), conexao_(conexao) {
    setWindowTitle(QStringLiteral("Gerenciamento"));
    auto* l = new QVBoxLayout(this);
    auto* listas = new QHBoxLayout;
    logins = new QListWidget;
    acoes = new QListWidget;
    listas->addWidget(logins);
    listas->addWidget(acoes, 2);
    l->addLayout(listas);
    for (const Login& lg : listarLogins(conexao)) {
        auto* item = new QListWidgetItem(lg.login + (lg.privilegiado ? QStringLiteral(" *") : QString()), logins);
        item->setData(Qt::UserRole, lg.id);
        item->setData(Qt::UserRole + 1, lg.privilegiado);
    }
    // the rights are the main window's actions, by name
    for (QAction* a : principal->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (a->objectName().isEmpty())
            continue;
        auto* item = new QListWidgetItem(a->text().remove(QLatin1Char('&')), acoes);
        item->setData(Qt::UserRole, a->objectName());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* b = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close);
    l->addWidget(b);
    connect(b, &QDialogButtonBox::accepted, this, &TfrmGerenciamento::gravar);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(logins, &QListWidget::currentRowChanged, this, &TfrmGerenciamento::mostrarLogin);
    if (logins->count())
        logins->setCurrentRow(0);
}

void TfrmGerenciamento::mostrarLogin() {
    const QListWidgetItem* l = logins->currentItem();
    if (!l)
        return;
    const QSet<QString> tem = direitosAcoes(conexao_, l->data(Qt::UserRole).toInt());
    const bool privilegiado = l->data(Qt::UserRole + 1).toBool();
    for (int i = 0; i < acoes->count(); ++i) {
        QListWidgetItem* a = acoes->item(i);
        a->setCheckState(privilegiado || tem.contains(a->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    acoes->setEnabled(!privilegiado);
}

void TfrmGerenciamento::gravar() {
    const QListWidgetItem* l = logins->currentItem();
    if (!l || l->data(Qt::UserRole + 1).toBool())
        return;
    QSet<QString> marcadas;
    for (int i = 0; i < acoes->count(); ++i)
        if (acoes->item(i)->checkState() == Qt::Checked)
            marcadas.insert(acoes->item(i)->data(Qt::UserRole).toString());
    try {
        gravarDireitosAcoes(conexao_, l->data(Qt::UserRole).toInt(), marcadas);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

}  // namespace core
