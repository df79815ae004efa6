/*
 * Builds the controls the sales report dialogs have in common and runs a report from generation to
 * log. A dialog takes its filter lists, period row and closing menu from here, then hands
 * mostrarRelatorioVenda one callback that generates the document and one that shows it. The three
 * steps go in order, and a failed generation ends the run before anything is shown or logged.
 */
#include "vendas/ui/apoio_relatorios_venda.h"

#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/logs.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace vendas {

// The list is returned without a parent; it belongs to the caller until a layout or widget takes
// it.
QComboBox* listaFiltroRelatorio(const QStringList& itens, const char* nome) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    c->setMinimumWidth(340);
    return c;
}

void linhaPeriodoRelatorio(QFormLayout* f, const QDate& inicio, const QDate& fim, QDateEdit*& edatai,
                           QDateEdit*& edataf) {
    // Both pointers are references, so the caller's own variables receive the new editors for
    // reading the dates later.
    edatai = new QDateEdit(inicio);
    edataf = new QDateEdit(fim);
    edatai->setObjectName(QStringLiteral("edatai"));
    edataf->setObjectName(QStringLiteral("edataf"));
    auto* linha = new QHBoxLayout;
    for (QDateEdit* d : {edatai, edataf}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    linha->addWidget(edatai);
    linha->addWidget(new QLabel(QStringLiteral("a")));
    linha->addWidget(edataf);
    linha->addStretch();
    f->addRow(QStringLiteral("Período:"), linha);
}

void menuFecharRelatorio(QDialog* tela) {
    auto* fechar = new QAction(QStringLiteral("Fechar"), tela);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    tela->addAction(fechar);
    // With this policy Qt builds the pop-up from the dialog's own actions, so adding the action
    // above is enough and no menu object is needed.
    tela->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(fechar, &QAction::triggered, tela, &QDialog::reject);
}

void mostrarRelatorioVenda(const std::function<void(const platform::Documento&)>& mostrar,
                           db::Conexao& conn, int idUC, const QString& log,
                           const std::function<platform::Documento()>& gerar) {
    platform::Documento doc;
    try {
        doc = gerar();
    } catch (const platform::ErroRelatorio& e) {
        // A report error carries its own user text; other exceptions go through textoDaFalha in
        // the handler below.
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    // An empty callback skips the display, yet the log line is still written. This call stands
    // outside both try blocks, so an exception raised while showing reaches the caller and nothing
    // is logged.
    if (mostrar)
        mostrar(doc);
    try {
        core::logUC(conn, idUC, log, 0);
    } catch (const std::exception&) {
        // the report was shown; a log that cannot be written does not undo it
    }
}

}  // namespace vendas
