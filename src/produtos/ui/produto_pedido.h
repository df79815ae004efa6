// Tfrmproduto_pedido, "PRODUTO | Pedido ao Fornecedor": purchase orders with
// their items, state, printout and e-mail. The order being created or
// altered is kept in memory with its items and splits and written whole by
// "F2 | Gravar"; "ESC | Cancelar" and closing the screen write nothing.
#pragma once

#include "core/ui/cadastro.h"
#include "platform/relatorio.h"
#include "produtos/pedido_compra.h"

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace produtos {

class Tfrmproduto_pedido : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmproduto_pedido(QWidget* pai = nullptr);

    QLineEdit *ecodigo, *enumero, *edata, *efornecedor, *eprevisao, *econdpgto, *etotal, *eitens;
    QLabel *lfornecedor, *lstatus;
    QPushButton *bloc, *bimprimir, *bemail, *bcancelar_pedido, *bfechar_pedido, *btotalizar;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QPushButton *bincluir_item, *balterar_item, *bexcluir_item, *bfinalizar_itens;
    std::array<QLineEdit*, 4> eobs;
    QTabWidget* paginas;
    QTableWidget* gitens;
    QGroupBox* ptotalizacao;  // "Totalização do Pedido"
    QLabel *ltotal_pedido, *ltotal_recebido, *ltotal_falta;

    // Replaceable for tests: the supplier lookup, the item and split
    // screens, the preview, the e-mail's com.ini.
    std::function<std::optional<QString>()> escolherFornecedor;
    std::function<void(PedidoCompra& pedido, const ItemPedido& item, bool novo)> editarItem;
    std::function<void(const platform::Documento&)> mostrarRelatorio;
    QString arquivoComIni;

    const PedidoCompra& pedido() const { return pedido_; }
    PedidoCompra& pedidoEmEdicao() { return pedido_; }
    void irPara(const QString& codigo);

    void incluirItem();
    void alterarItem();
    void excluirItem();
    void cancelarPedido();   // F4
    void fecharPedido();     // F10
    void totalizar();        // F11
    void imprimir();         // F7
    void enviarEmail();
    void sairNumero();
    void sairFornecedor();
    // The search screen's answer for an option and a text.
    QList<LinhaBuscaPedido> buscar(BuscaPedido por, const QString& texto);

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    void aoEntrarCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void recarregarLista();
    void mover(int posicao);
    void mostrar();
    void mostrarItens();
    void lerCampos();
    bool conferirDuplicado();
    void mudarSituacao(const MudancaSituacao& m, const QString& operacao);
    QString itemAtual() const;

    ConexoesProduto c_;
    PedidoCompra pedido_;
    QStringList codigos_;
    int posicao_ = -1;
};

}  // namespace produtos
