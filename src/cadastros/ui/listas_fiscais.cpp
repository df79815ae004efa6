/*
 * Two pickers over core::ListaLocalizar. TfrmNcm rearranges the base dialog, with a labelled
 * search row on top and an exit button at the foot, and sends Enter from the search to the grid.
 * Tfrmloc_aliquota keeps the grid alone and owns the list definition it is built from.
 */
#include "cadastros/ui/listas_fiscais.h"

#include "cadastros/localizar_fiscal.h"
#include "cadastros/tabelas_fiscais.h"
#include "core/modulo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace fiscal {

TfrmNcm::TfrmNcm(QWidget* pai)
    : core::ListaLocalizar(listaNcm(), QStringLiteral("PRODUTOS | NCM - Nomeclatura Comum ao Mercosul"), pai,
                           {.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = false}) {
    setObjectName(QStringLiteral("frmNcm"));
    resize(760, 480);
    // The cast is not checked at run time; it relies on the base dialog using a QVBoxLayout.
    auto* l = static_cast<QVBoxLayout*>(layout());
    auto* busca = new QHBoxLayout;
    // Taken out of the base layout before it joins the new row beside its label; removeWidget()
    // does not destroy it.
    l->removeWidget(epesquisa);
    busca->addWidget(new QLabel(QStringLiteral("LOCALIZAR:")));
    busca->addWidget(epesquisa, 1);
    l->insertLayout(0, busca);
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bsair->setObjectName(QStringLiteral("bsair"));
    bsair->setAutoDefault(false);
    // The exit button accepts the dialog, so the caller sees an accepted result.
    connect(bsair, &QPushButton::clicked, this, &QDialog::accept);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(bsair);
    l->addLayout(rodape);
    grade->setColumnWidth(0, 90);
    grade->setColumnWidth(1, 520);
}

bool TfrmNcm::eventFilter(QObject* alvo, QEvent* e) {
    // Enter in the search goes to the grid rather than closing
    if (alvo == epesquisa && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            grade->setFocus();
            return true;
        }
    }
    return core::ListaLocalizar::eventFilter(alvo, e);
}

Tfrmloc_aliquota::Tfrmloc_aliquota(QWidget* pai)
    : Tfrmloc_aliquota(std::make_unique<core::DefinicaoLista>(listaAliquota(ufEmitente(core::frmmodulo().Conexao))),
                       pai) {}

// The base is initialised before lista_, so it reads *lista while the parameter still owns it, and
// only then is it moved. The definition keeps its address, and lista_ holds it for the dialog's
// life.
Tfrmloc_aliquota::Tfrmloc_aliquota(std::unique_ptr<core::DefinicaoLista> lista, QWidget* pai)
    : core::ListaLocalizar(*lista, QStringLiteral("Alíquotas"), pai), lista_(std::move(lista)) {
    setObjectName(QStringLiteral("frmloc_aliquota"));
    resize(360, 420);
    epesquisa->hide();  // a grid only: Enter, Esc or a double click takes the row
}

}  // namespace fiscal
