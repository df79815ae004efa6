#include "vendas/ui/venda_devolucao.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "vendas/ui/venda.h"

#include <QLabel>
#include <QLineEdit>

namespace vendas {

Tfrmvenda_devolucao::Tfrmvenda_devolucao(ContextoVenda& contexto, Tfrmvenda* venda) : TelaItemVenda(contexto, venda) {
    setObjectName(QStringLiteral("frmvenda_devolucao"));
    setWindowTitle(QStringLiteral("Venda - Devolução de Item"));
    montarTopo();
    montarGrade({"Estoque:", "CST:", "Alíquota de ICMS:", "Quantidade:", "Valor Unitário:", "Subtotal", "Desconto %:",
                 "Desconto:", "Valor Total:"});
    montarBotoes();
    for (QLineEdit* e : {eproduto, ecst, ealiquota, rqtde, runitario, rdesconto1, rdesconto2})
        e->installEventFilter(this);
    lerConfig();
}

produtos::BuscaProduto Tfrmvenda_devolucao::buscar(const QString& texto) {
    return buscarProdutoTroca(core::frmmodulo().Conexao, texto, contexto_.vestoque_negativo);
}

bool Tfrmvenda_devolucao::aceitarGradeSemEstoque() {
    core::dialogos().erro(QStringLiteral("Atenção!"), QString::fromUtf8(kGradeSemEstoqueTroca));
    return false;
}

// a return is priced at the product's own price: no price table; the stock is
// shown as on the item entry, but goods coming back need none
core::Moeda Tfrmvenda_devolucao::precoInicial(const produtos::ProdutoVenda& p) {
    return p.precovenda;
}

// only a serial that was sold can come back
QList<produtos::SerialVenda> Tfrmvenda_devolucao::seriaisParaEscolher(const QString& codigo) {
    return seriaisVendidosDoProduto(core::frmmodulo().Conexao, codigo);
}

std::optional<produtos::SerialVenda> Tfrmvenda_devolucao::serialDoCodigo(const QString& serial) {
    return serialVendido(core::frmmodulo().Conexao, serial);
}

QWidget* Tfrmvenda_devolucao::campoDepoisDoSerial() {
    return runitario->isEnabled() ? runitario : rdesconto1;
}

void Tfrmvenda_devolucao::bgravarClick() {
    if (!conferirProduto())
        return;
    const std::optional<double> q = quantidade();
    if (!q || !(*q > 0)) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kQuantidadeInvalida));
        rqtde->setFocus();
        return;
    }
    // the refund is priced by this row: the item entry's discount limit holds here too
    const std::optional<core::Moeda> preco = precoConferido();
    if (!preco)
        return;
    Troca t;
    t.produto = *produto_;
    t.tipo = tipo_;
    t.codigoEscolhido = codigoEscolhido_;
    t.serialOuGrade = tipo_ == NovoItem::Tipo::Simples ? QString() : lserial->text();
    t.qtde = *q;
    t.unitario = *preco;
    t.desconto = desconto();
    if (!gravar([&] { lancarTroca(core::frmmodulo().Conexao, t, contexto_); }))
        return;
    if (venda_)
        venda_->recarregar();
    accept();
}

}  // namespace vendas
