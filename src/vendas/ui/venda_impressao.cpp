/*
 * Asks how a posted sale should be printed and sends it to the printing routine of the chosen
 * model. DialogoImpressaoVenda holds the common part: the widgets, the configured defaults, the
 * format and the error handling. Tfrmvenda_impressaoCP supplies the list of models, the data
 * prepared in aoMostrar and the dispatch in imprimirModelo. Showing the dialog runs aoMostrar and
 * then loads the defaults; the print button runs imprimir, which calls imprimirModelo and closes
 * on success.
 */
#include "vendas/ui/venda_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "platform/impressora_bruta.h"
#include "vendas/formulario_venda.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/venda_gravada.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace vendas {

// The record is taken by value and moved into dados_, so the dialog works on its own copy of the
// sale.
DialogoImpressaoVenda::DialogoImpressaoVenda(db::Conexao& conexao, DadosCupom dados, const QString& titulo,
                                             const QStringList& modelos, QWidget* pai)
    : QDialog(pai), conexao_(conexao), dados_(std::move(dados)) {
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    const apoio::AvisoImpressao a = apoio::montarAvisoImpressao(this, titulo, modelos, QStringLiteral("ESC | Sair"));
    ltitulo = a.titulo;
    combo_modelo = a.modelo;
    evias = a.vias;
    evias->setMaximumWidth(80);
    bgravar = a.imprimir;
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar = a.sair;
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    connect(bgravar, &QPushButton::clicked, this, &DialogoImpressaoVenda::imprimir);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The program module may be absent; porta then keeps the value it was initialised with.
    if (core::temModulo())
        porta = core::frmmodulo().vporta_impressora;
    resize(420, 150);
}

// The preparation hangs on showing, not on the constructor, because a virtual call made while the
// base is being built would not reach the derived aoMostrar. It runs again each time the dialog is
// shown.
void DialogoImpressaoVenda::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    try {
        aoMostrar();
        const int tipo = core::configInteiro(conexao_, QStringLiteral("VENDA_TIPONOTA"));
        // The setting is a zero-based position: 2 selects "03 - Bobina". With seventeen models, 0
        // to 16 are accepted, and 17 or a negative number leaves nothing selected.
        combo_modelo->setCurrentIndex(tipo >= 0 && tipo < combo_modelo->count() ? tipo : -1);
        evias->setValue(core::configInteiro(conexao_, QStringLiteral("VENDA_QTDE_VIAS_NOTA")));
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
    }
    combo_modelo->setFocus();
}

// Empty masks in the module are skipped so the defaults of FormatoCupom survive. The paper setting
// is read from the database on each call, so this can throw; imprimir calls it inside its try
// block for that reason.
FormatoCupom DialogoImpressaoVenda::formato() const {
    FormatoCupom f;
    if (core::temModulo()) {
        const core::Tfrmmodulo& m = core::frmmodulo();
        if (!m.vmascara_valor.isEmpty())
            f.mascaraValor = m.vmascara_valor;
        if (!m.vmascara_qtde.isEmpty())
            f.mascaraQtde = m.vmascara_qtde;
    }
    f.subirPapel = core::configInteiro(conexao_, QStringLiteral("BOBINA_SUBIRPAPEL"));
    return f;
}

// A failure returns before accept, so the dialog stays open and another model or a second attempt
// is possible. With no model selected nothing is printed and the dialog simply closes.
void DialogoImpressaoVenda::imprimir() {
    const int indice = combo_modelo->currentIndex();
    try {
        if (indice >= 0)
            imprimirModelo(indice);
    } catch (const platform::ErroImpressora& e) {
        // the sale was committed before the dialog opened: it stays posted
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    accept();
}

// The order of this list is part of the logic: imprimirModelo and VENDA_TIPONOTA both work with
// the position, which is one less than the printed number. "13 - Bobina sem formatação" is
// position 12. The "---" entries hold their places, and removing one would shift all the models
// after it.
Tfrmvenda_impressaoCP::Tfrmvenda_impressaoCP(db::Conexao& conexao, const DadosCupom& dados, QWidget* pai)
    : DialogoImpressaoVenda(conexao, dados, QStringLiteral("Pedido de Venda"),
                            {QStringLiteral("01 - Cupom Fiscal"),
                             QStringLiteral("02 - Nota Fiscal"),
                             QStringLiteral("03 - Bobina"),
                             QStringLiteral("04 - Formulário Contínuo - Razão"),
                             QStringLiteral("05 - Formulário Contínuo - Carta"),
                             QStringLiteral("06 - ---"),
                             QStringLiteral("07 - Contrato/Guia de Entrega/Carnê"),
                             QStringLiteral("08 - Personalizado"),
                             QStringLiteral("09 - ---"),
                             QStringLiteral("10 - Papel Razão - Laser / Tinta"),
                             QStringLiteral("11 - Formulário Contínuo - Razão 2 "),
                             QStringLiteral("12 - Contrato/Guia de Entrega/Carnê+Capa"),
                             QStringLiteral("13 - Bobina sem formatação"),
                             QStringLiteral("14 - Pedido + Carnê"),
                             QStringLiteral("15 - Contrato/Carnê"),
                             QStringLiteral("16 - Pedido + Carnê com código de barras"),
                             QStringLiteral("17 - Razão Laser - 2")},
                            pai) {
    setObjectName(QStringLiteral("frmvenda_impressaoCP"));
}

// Works on a copy, so dados_ keeps its instalments for the other models.
void Tfrmvenda_impressaoCP::aoMostrar() {
    // Razão 2 prints the stored sale's header and totals, and the plan's
    // instalments only when the closing took a crediário.
    razao2_ = dados_;
    if (dados_.meios[Crediario].ehZero())
        razao2_.prestacoes.clear();
    // Must follow the copy above, which would otherwise overwrite the stored header and totals
    // read here.
    lerCabecalhoGravado(conexao_, dados_.codigo, razao2_);
}

// Takes the combo position, not the number in the text. Just the Razão 2 case prints razao2_; the
// others use the sale as it was handed in.
void Tfrmvenda_impressaoCP::imprimirModelo(int indice) {
    switch (indice) {
    case 2: imprimirCupom(porta, ModeloCupom::A, dados_, formato(), evias->value(), horaImpressa()); break;
    case 12: imprimirCupom(porta, ModeloCupom::B, dados_, formato(), evias->value(), horaImpressa()); break;
    case 4: imprimirFormularioCarta(porta, dados_, formato(), horaImpressa()); break;
    case 10: imprimirRazao2(porta, razao2_, formato(), evias->value(), horaImpressa()); break;
    // These models share one page routine, which receives the position to tell them apart. It is
    // given neither the port, the format nor the number of copies.
    case 3:
    case 6:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16: imprimirPaginaVenda(this, conexao_, indice, dados_); break;
    default: break;
    }
}

// exec blocks until the dialog closes. Its result is ignored because cancelling the print changes
// nothing in the sale.
void mostrarEscolhaImpressao(QWidget* pai, db::Conexao& conexao, const DadosCupom& dados) {
    Tfrmvenda_impressaoCP tela(conexao, dados, pai);
    tela.exec();
}

}  // namespace vendas
