/*
 * Reads a stored sale and offers it for printing again in a choice of models. reimprimirVenda is
 * the way in: it loads the sale through the data module's connection and opens the dialog only
 * when that succeeds. The chosen model then arrives in imprimirModelo, which sends it to the roll,
 * the continuous form or the page prints.
 */
#include "vendas/ui/notas_venda_impressao.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "vendas/formulario_venda.h"
#include "vendas/venda_gravada.h"

#include <QComboBox>
#include <QSpinBox>

namespace vendas {

Tfrmnotas_venda_impressao::Tfrmnotas_venda_impressao(db::Conexao& conexao, const DadosCupom& dados, QWidget* pai)
    : DialogoImpressaoVenda(conexao, dados, QStringLiteral("Pedido de Venda - Reimpressão"),
                            {QStringLiteral("01 - Cupom Fiscal"),
                             QStringLiteral("02 - Nota Fiscal"),
                             QStringLiteral("03 - Bobina"),
                             QStringLiteral("04 - Formulário Contínuo - Razão"),
                             QStringLiteral("05 - Formulário Contínuo - Carta"),
                             QStringLiteral("06 - ---"),
                             QStringLiteral("07 - Contrato | Guia de Entrega | Carnê"),
                             QStringLiteral("08 - Personalizado"),
                             QStringLiteral("09 - Papel A4 - Laser / Tinta"),
                             QStringLiteral("10 - Papel Razão - Laser / Tinta"),
                             QStringLiteral("11 - Formulário Contínuo - Razão 2"),
                             QStringLiteral("12 - Contrato | Guia de Entrega | Carnê + Capa"),
                             QStringLiteral("13 - Bobina sem formatação"),
                             QStringLiteral("14 - Pedido + Carnê"),
                             QStringLiteral("15 - Contrato/Carnê"),
                             QStringLiteral("16 - Pedido + Carnê com código de barras"),
                             QStringLiteral("17 - Papel Razão - Laser / Tinta 2 ")},
                            pai) {
    setObjectName(QStringLiteral("frmnotas_venda_impressao"));
    // The mark travels in dados_ to imprimirPaginaVenda, where ehPaginaVenda takes it into account
    // when deciding whether a model is a page print.
    dados_.reimpressao = true;
}

void Tfrmnotas_venda_impressao::imprimirModelo(int indice) {
    // The index is the position in the list above, one less than the number in the label: case 10
    // is "11 - Formulário Contínuo - Razão 2". An entry inserted in the middle would shift the
    // cases after it.
    switch (indice) {
    // the rolls of a reprint are one copy whatever the copies say
    case 2: imprimirCupom(porta, ModeloCupom::C, dados_, formato(), 1, horaImpressa()); break;
    case 12: imprimirCupom(porta, ModeloCupom::D, dados_, formato(), 1, horaImpressa()); break;
    case 10: imprimirRazao2(porta, dados_, formato(), evias->value(), horaImpressa()); break;
    case 3:
    case 6:
    case 13:
    case 15:
    // imprimirPaginaVenda returns without printing when ehPaginaVenda refuses the index, so a page
    // model added here must be accepted there too.
    case 16: imprimirPaginaVenda(this, conexao_, indice, dados_); break;
    default: break;  // "05", "12", "15" and the rest are listed but print nothing
    }
}

void reimprimirVenda(QWidget* pai, const QString& codigoVenda) {
    db::Conexao& conexao = core::frmmodulo().Conexao;
    std::optional<DadosCupom> dados;
    try {
        dados = lerVendaGravada(conexao, codigoVenda);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // An empty result is a sale not found, told apart from a failed read, which has already
    // returned above.
    if (!dados) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Venda não encontrada!"));
        return;
    }
    Tfrmnotas_venda_impressao tela(conexao, *dados, pai);
    tela.exec();
}

}  // namespace vendas
