/*
 * Lets the desk choose and number a pre-sale's paper invoices in a modal window that ends accepted
 * with them or rejected without. The constructor builds the window and wires its buttons;
 * bgravarClick checks the print layout, prepares the invoices through the pedirNumero callback and
 * stores them in notas_ for the caller. saindo_ joins the two ways out to closeEvent, which turns
 * a close away while it is false. Database work on the module's Conexao ends in confirmar, or in
 * desfazer when an exception is caught.
 */
#include "prevenda/ui/prevenda_impressao_loja.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>

namespace prevenda {

Tfrmprevenda_nf_loja::Tfrmprevenda_nf_loja(QWidget* pai) : vendas::Tfrmvenda_nf(pai) {
    setObjectName(QStringLiteral("frmprevenda_nf_loja"));
    setWindowTitle(QStringLiteral("VENDA | Impressão da Nota Fiscal"));
    // CustomizeWindowHint with only the title hint leaves a title bar without a close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f = enf->font();
    f.setPointSize(20);
    f.setBold(true);
    enf->setFont(f);
    // findChild without a name yields a single label, so just that one turns bold; a form without
    // labels is left as it is.
    if (auto* rotulo = findChild<QLabel*>()) {
        QFont r = rotulo->font();
        r.setBold(true);
        rotulo->setFont(r);
    }
}

std::optional<QString> pedirNumeroNotaLoja(QWidget* pai, const QString& proposto) {
    Tfrmprevenda_nf_loja tela(pai);
    tela.enf->setText(proposto);
    // With the proposal selected, the first key typed replaces it, while Enter alone can keep it.
    tela.enf->selectAll();
    if (tela.exec() != QDialog::Accepted)
        return std::nullopt;
    return tela.vnumero_nf;
}

Tfrmprevenda_impressao_loja::Tfrmprevenda_impressao_loja(const VendaNotaLoja& venda, QWidget* pai)
    : QDialog(pai), venda_(venda) {
    setObjectName(QStringLiteral("frmprevenda_impressao_loja"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // "Cancelar" is the way out the printer's window never had: the closing
    // ends with nothing written
    const vendas::apoio::AvisoImpressao a = vendas::apoio::montarAvisoImpressao(
        this, QStringLiteral("Pré-venda"), {QStringLiteral("01 - Nota Fiscal"), QStringLiteral("02 - NF + NF (Troca)")},
        QStringLiteral("Cancelar"));
    Label1 = a.titulo;
    Label1->setAlignment(Qt::AlignCenter);
    combo_modelo = a.modelo;
    // The combo's entries must stay in the order of ModeloNotaLoja: the enum becomes an index here
    // and bgravarClick casts the index back.
    combo_modelo->setCurrentIndex(int(modeloNotaInicial(venda_.itens)));
    evias = a.vias;
    bgravar = a.imprimir;
    bcancelar = a.sair;
    // Without this, Enter in another field of the dialog could press one of the buttons.
    for (QPushButton* b : {bgravar, bcancelar})
        b->setAutoDefault(false);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmprevenda_impressao_loja::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, [this] {
        saindo_ = true;
        reject();
    });
    pedirNumero = [this](const QString& proposto) { return pedirNumeroNotaLoja(this, proposto); };

    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // A failed read is shown and undone, and the window still opens with the copies it was
        // built with.
        evias->setValue(core::configInteiro(m.Conexao, QStringLiteral("VENDA_QTDE_VIAS_NOTA")));
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        vendas::apoio::mostrarErro(ex);
    }
    combo_modelo->setFocus();
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

void Tfrmprevenda_impressao_loja::keyPressEvent(QKeyEvent* e) {
    // QDialog's own handler would reject the dialog on Esc.
    if (e->key() == Qt::Key_Escape)
        return;  // only a model, or "Cancelar", leaves this window
    QDialog::keyPressEvent(e);
}

void Tfrmprevenda_impressao_loja::closeEvent(QCloseEvent* e) {
    if (saindo_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    core::dialogos().aviso(QStringLiteral("Atenção"),
                           QStringLiteral("Favor escolher o meio de impressao e clicar em \"OK\"!"));
}

void Tfrmprevenda_impressao_loja::bgravarClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    std::optional<std::vector<vendas::NotaPapel>> notas;
    try {
        // a layout that cannot print is refused before a number is asked
        if (const auto recusa = vendas::conferirConfigNotaPapel(vendas::lerConfigNotaPapel(m.Conexao)))
            throw core::Erro(*recusa);
        // The callback may be abandoned halfway; the result is then empty, which is not an error
        // and is told apart below.
        notas = prepararNotasLoja(m.Conexao, m.econexao2, ModeloNotaLoja(combo_modelo->currentIndex()), venda_,
                                  pedirNumero, QTime::currentTime());
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        vendas::apoio::mostrarErro(ex);
        return;
    }
    if (!notas) {
        bgravar->setFocus();
        return;
    }
    notas_ = std::move(*notas);
    // Set just before accept, so that a failed or abandoned attempt leaves closeEvent still
    // refusing.
    saindo_ = true;
    accept();
}

}  // namespace prevenda
