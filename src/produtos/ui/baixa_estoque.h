// Tfrmbaixa_estoque, "PRODUTOS | Baixa no Estoque": write-off documents with
// their items edited in place. The document being edited is kept in memory
// and written by "F2 | Gravar" (with its movements when finalised);
// "ESC | Cancelar" and closing the screen write nothing.
#pragma once

#include "core/ui/cadastro.h"
#include "platform/relatorio.h"
#include "produtos/baixa_estoque.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmbaixa_estoque : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmbaixa_estoque(QWidget* pai = nullptr);

    QLineEdit *DBEdit1, *DBDateEdit1, *ecliente, *evendedor, *dbedtfilial, *etotal;
    QLabel *lcliente_rotulo, *lcliente, *lvendedor, *dbedtempresa;
    QPushButton *bloccliente, *blocvendedor, *bimprimir, *bfinalizar_edicao, *bexcluir_produto;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QComboBox* wwdbComboBox1;  // the five types
    QTableWidget* grade;       // the items, edited in place
    std::array<QLineEdit*, 4> eobs;

    // Replaceable for tests: lookups (answer a code), the preview.
    std::function<std::optional<QString>()> escolherCliente, escolherVendedor, escolherFilial;
    std::function<void(const platform::Documento&)> mostrarRelatorio;

    const BaixaEstoque& baixa() const { return baixa_; }
    void irPara(const QString& codigo);
    void imprimir();
    void excluirProduto();  // "Del | Excluir Produto"
    void sairCliente();
    void sairVendedor();

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoEntrarCampo(QWidget* campo) override;
    void aoSairCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void recarregarLista();
    void mover(int posicao);
    void mostrar();
    void mostrarItens();
    void mostrarTipo();
    void lerCampos();
    void celulaAlterada(int linha, int coluna);
    void imprimirDocumento(const QString& codigo);

    ConexoesProduto c_;
    BaixaEstoque baixa_;
    QStringList codigos_;
    int posicao_ = -1;
    bool carregando_ = false;
};

}  // namespace produtos
