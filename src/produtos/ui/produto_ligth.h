// Tfrmproduto_ligth, "PRODUTO SUPER | Ficha de Cadastro": the simplified
// product screen of the "LIGHT" setting. One page of unbound fields written
// by the screen itself, the product's extra barcodes, its photo, the stock
// balance and history, the search bar and the "Funções" menu.
#pragma once

#include "core/ui/cadastro.h"
#include "produtos/ficha_produto.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace produtos {

class ListaMovimentosProduto;

class Tfrmproduto_ligth : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmproduto_ligth(QWidget* pai = nullptr);

    // search bar
    QLineEdit* epesquisa;
    QComboBox* creferencia;
    // "F5 | Cadastro "
    QTabWidget* paginas;
    QLineEdit *ecodigo, *eproduto, *eunidade, *ecst, *ealiquota, *esecao, *efornecedor, *ecusto, *evenda;
    QLineEdit *epromocao, *ede, *eate, *evalidade, *ereceita, *edata_cadastro, *eestoque_inicial;
    QComboBox* ecodbarra;  // editable, with the entry "VARIOS"
    QLabel *lcst, *lsecao, *lfornecedor, *lestoque_inicial_rotulo;
    QCheckBox *cexportar, *cinativo;
    QComboBox *cclassificacao, *cpiscofins;
    QLabel *lultima_compra, *lnota, *lultima_venda, *lestoque_inicial, *lentradas, *lsaidas, *lestoque_atual;
    QLabel* lfoto;
    QPushButton *binserir_foto, *bexcluir_foto;
    // extra barcodes ("Ver Códigos")
    QPushButton* bver_codigos;
    QGroupBox* pcodigos;
    QTableWidget* gcodigos;
    QLineEdit* enovo_codigo;
    QPushButton *bincluir_codigo, *bexcluir_codigo;
    // "F9 | Histórico/Estoque "
    QTabWidget* phistorico;
    ListaMovimentosProduto *lentradas_lista, *lsaidas_lista;
    // browse bar
    QPushButton *brelatorios, *bfuncoes, *breferencias;
    QMenu* menuFuncoes;

    QString codigoAtual() const;
    // Enter in the search field.
    void pesquisar();
    void verCodigos();
    // Adds a typed extra barcode; false (and the message) when it exists.
    bool incluirCodigoBarras(const QString& codbarra);
    void excluirCodigoBarras();
    void inserirFoto(const QString& arquivo);
    void excluirFoto();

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
    void montarMenu();
    void carregarLista(const QStringList& codigos, int posicao = 0);
    void listarTodos();
    void mover(int posicao);
    void mostrar();
    void mostrarEstoque();
    void mostrarFoto();
    void filtrarHistorico();
    void escolherReceita();
    void escolherSecao();
    void escolherFornecedor();
    void sairCodigo(QLineEdit* campo, bool secao);
    void fecharCodigos();
    void abrirEAlterar(const QString& codigo);
    Produto lerCampos() const;
    void terminarPedido(bool aceito);

    ConexoesProduto c_;
    QStringList codigos_;
    int posicao_ = -1;
    int posicaoAntes_ = -1;
    Produto atual_;
    Produto lido_;  // the row as stored when read (atual_ takes a new photo)
    QString barraOriginal_;
    std::optional<QList<CodigoBarrasExtra>> extras_;
};

}  // namespace produtos
