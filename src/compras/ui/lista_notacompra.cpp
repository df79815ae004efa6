/*
 * Lets the user choose a purchase report, its order, a period and a CFOP, then previews the result
 * or opens the report's template. On "Visualizar" the fields are gathered by pedido into one
 * request, the document is generated from the module's three connections, and it goes to the
 * replaceable mostrar. A failure while generating ends in a message box and nothing is previewed.
 * Editing depends on the chosen report alone.
 */
#include "compras/ui/lista_notacompra.h"

#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace compras {

Tfrmlista_notacompra::Tfrmlista_notacompra(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_notacompra"));
    setWindowTitle(QStringLiteral("NOTA DE ENTRADA | Relatórios"));
    // a fixed window whose only way out is its own button or Esc
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = new QComboBox;
    cbrelatorio->setObjectName(QStringLiteral("cbrelatorio"));
    // The position in this list is the report's code: pedido and editar pass on currentIndex, not
    // the text, so the list's order must agree with the code that reads the index.
    cbrelatorio->addItems(relatoriosCompra());
    cbordem = new QComboBox;
    cbordem->setObjectName(QStringLiteral("cbordem"));
    cbordem->addItems(ordensRelatorioCompra());
    const auto [inicio, fim] = periodoInicialRelatorioCompra(QDate::currentDate());
    edatai = caixa::campoData(inicio, "edatai");
    edataf = caixa::campoData(fim, "edataf");
    QHBoxLayout* periodo = caixa::linhaPeriodo(edatai, edataf, QStringLiteral("a "));
    ecfop = new QLineEdit;
    ecfop->setObjectName(QStringLiteral("ecfop"));
    ecfop->setMaxLength(10);
    ecfop->setMaximumWidth(90);
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    form->addRow(QStringLiteral("Ordem:"), cbordem);
    form->addRow(QStringLiteral("Período:"), periodo);
    form->addRow(QStringLiteral("CFOP:"), ecfop);
    raiz->addLayout(form);
    raiz->addStretch();
    const caixa::RodapeRelatorio rodape = caixa::rodapeRelatorio(*this, raiz, "bvisualizar", "beditar");
    bvisualizar = rodape.visualizar;
    beditar = rodape.editar;
    bfechar = rodape.fechar;

    // Enter in the two lists and the two dates moves to the next field, and from the CFOP to "Visualizar"
    caixa::enterAvanca(*this, {cbrelatorio, cbordem, edatai, edataf, ecfop}, bvisualizar);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    setFixedSize(531, 219);
}

void Tfrmlista_notacompra::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // centred on the main window, the top of the chain of owners
    QWidget* principal = parentWidget();
    while (principal && principal->parentWidget())
        principal = principal->parentWidget();
    // Without a parent the window stays where the system put it. Otherwise the frames' centres are
    // matched: a main frame of 1200x800 at (0,0) has its centre at (599,399), so a 531x251 dialog
    // frame moves to (334,274).
    if (principal) {
        QRect r = frameGeometry();
        r.moveCenter(principal->window()->frameGeometry().center());
        move(r.topLeft());
    }
}

PedidoRelatorioCompra Tfrmlista_notacompra::pedido() const {
    PedidoRelatorioCompra p;
    p.relatorio = cbrelatorio->currentIndex();
    p.ordem = cbordem->currentIndex();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    p.cfop = ecfop->text();
    return p;
}

void Tfrmlista_notacompra::visualizar() {
    const PedidoRelatorioCompra p = pedido();
    core::Tfrmmodulo& m = core::frmmodulo();
    // Declared outside the try because the preview comes after it; an exception thrown by the
    // preview itself is not caught here.
    platform::Documento doc;
    try {
        doc = gerarRelatorioCompra(m.Conexao, m.econexao2, m.ConexaoLocal, p);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    // Calling an empty std::function throws, so a cleared mostrar means no preview.
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_notacompra::editar() { core::editarRelatorio(modeloRelatorioCompra(cbrelatorio->currentIndex())); }

}  // namespace compras
