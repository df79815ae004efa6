/*
 * Lets the user pick a brand, a group and a period and previews the sales share report for them.
 * The constructor builds the fields and binds the replaceable lookups and preview; pedido()
 * gathers the choices into one request, and imprimir() hands that request, the log data and the
 * preview function to mostrarRelatorioVenda. The connections are held by reference in a_.
 */
#include "vendas/ui/lista_abc_marca_grupo.h"

#include "caixa/ui/apoio_telas.h"
#include "core/ui/campos.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/localizar_produtos.h"
#include "vendas/ui/apoio_relatorios_venda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

// Copying the environment copies references, so the connections behind it must outlive the dialog.
TfrmLista_ABC_Marca_Grupo::TfrmLista_ABC_Marca_Grupo(AmbienteRelatorioVendas ambiente, QWidget* pai)
    : QDialog(pai), a_(ambiente) {
    setObjectName(QStringLiteral("frmLista_ABC_Marca_Grupo"));
    setWindowTitle(QStringLiteral("Percentual sobre Venda (Marca/Grupo)"));
    // The title is read when a report is shown, not when the dialog is built.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherMarca = [](QWidget* p) { return core::escolhaDaPesquisa<produtos::Tfrmxloc_marca>(p); };
    escolherGrupo = [](QWidget* p) { return core::escolhaDaPesquisa<produtos::Tfrmxloc_grupo>(p); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbmarca = listaFiltroRelatorio({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")}, "cbmarca");
    cbgrupo = listaFiltroRelatorio({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")}, "cbgrupo");
    form->addRow(QStringLiteral("Marca:"), cbmarca);
    form->addRow(QStringLiteral("Grupo:"), cbgrupo);
    // Creates both date fields through the two pointers, starting as today to today; they must
    // exist before the filter loop below uses them.
    linhaPeriodoRelatorio(form, QDate::currentDate(), QDate::currentDate(), edatai, edataf);
    raiz->addLayout(form);
    raiz->addStretch();
    auto* rod = new QHBoxLayout;
    rod->addStretch();
    bimprimir = caixa::botaoTela(QStringLiteral("Imprimir"), rod, "bimprimir");
    bfechar = caixa::botaoTela(QStringLiteral("ESC | Fechar"), rod, "bfechar");
    raiz->addLayout(rod);
    menuFecharRelatorio(this);

    // a lookup set by a test after construction is the one used
    core::filtroSelecionar(cbmarca, [this] { return escolherMarca ? escolherMarca(this) : std::nullopt; });
    // An empty function yields no choice, where calling it directly would throw.
    core::filtroSelecionar(cbgrupo, [this] { return escolherGrupo ? escolherGrupo(this) : std::nullopt; });
    // The casts give the list a single element type, which a braced list in a range for needs.
    for (QWidget* w : {static_cast<QWidget*>(cbmarca), static_cast<QWidget*>(cbgrupo),
                       static_cast<QWidget*>(edatai), static_cast<QWidget*>(edataf)})
        w->installEventFilter(this);
    connect(bimprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

// Enter moves from "Marca:" to "Grupo:" to the start date to the end date to "Imprimir".
bool TfrmLista_ABC_Marca_Grupo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            QWidget* proximo = o == cbmarca   ? static_cast<QWidget*>(cbgrupo)
                               : o == cbgrupo ? static_cast<QWidget*>(edatai)
                               : o == edatai  ? static_cast<QWidget*>(edataf)
                               : o == edataf  ? static_cast<QWidget*>(bimprimir)
                                              : nullptr;
            // Enter is consumed only when there is a next field; other keys and objects fall
            // through to QDialog.
            if (proximo) {
                proximo->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

PedidoMarcaGrupo TfrmLista_ABC_Marca_Grupo::pedido() const {
    PedidoMarcaGrupo p;
    p.marca = cbmarca->currentText();
    p.grupo = cbgrupo->currentText();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    return p;
}

// The request is taken once, before the report is generated. The lambda refers to the local p, so
// it must run before this method returns.
void TfrmLista_ABC_Marca_Grupo::imprimir() {
    const PedidoMarcaGrupo p = pedido();
    mostrarRelatorioVenda(mostrar, a_.conn, a_.idUC, logRelatorioMarcaGrupo(), [&] {
        return gerarRelatorioMarcaGrupo(a_.econexao2, a_.ConexaoLocal, p);
    });
}

}  // namespace vendas
