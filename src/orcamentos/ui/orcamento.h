// TfrmOrcamento, "Orçamentos": walks the stored quotes and edits one in memory
// (header, items through TfrmOS_item, the plan of a payment condition, the
// remarks); "F2 | Gravar" writes it whole, "ESC | Cancelar" and the close
// button drop it.
#pragma once

#include "orcamentos/orcamento.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

namespace orcamentos {

// What the screen opens that lives with the main window; an empty one answers
// that the function is not available.
struct FuncoesOrcamento {
    std::function<void()> clientes, fornecedores, produtos, configuracao;
    // in place of the print screen, for "F7 | Imprimir" and the question after a save
    std::function<void(const QString& codigo)> imprimir;
    // the main window's desk login (autentica_caixa): the accepted desk's code, or nothing
    std::function<std::optional<QString>(const QString& funcao, int nivel)> autenticaCaixa;
};

class TfrmOrcamento : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOrcamento(FuncoesOrcamento funcoes = {}, QWidget* pai = nullptr);
    // Without a terminal number the screen says so and does not open.
    int exec() override;

    QLineEdit *ecodigo, *edata, *ecliente, *enomecliente, *evendedor, *enomevendedor, *restoque, *ecodnf, *ecodvenda;
    QLineEdit *efantasia, *eendereco, *ecidade, *ebairro, *etelefone, *ecpf;
    QPushButton *bcliente, *bvendedor;
    QTableWidget* gitens;
    QTabWidget* paginas;
    QComboBox* econdicao;
    QTableWidget* gparcelas;
    QLineEdit* eobs[4];
    QLineEdit *rsubtotal, *rdescontoPct, *rdesconto, *racrescimoPct, *racrescimo, *rtotal;
    QPushButton *bincluir, *balterar, *bexcluir, *blocalizar, *bimprimir, *bemail, *bfuncoes, *bsair;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QPushButton *bgravar, *bcancelar, *bincluirItem, *bexcluirItem, *bfinalizarEdicao;
    QMenu* menuFuncoes;

    bool editando() const { return editando_; }
    const std::optional<Orcamento>& atual() const { return atual_; }
    int quantidade() const { return int(codigos_.size()); }

    void incluir();
    void alterar();
    void excluir();
    void gravar();
    void cancelar();
    void incluirItem();
    void excluirItem();
    void finalizarEdicao();
    // "Finalizar" (F5): the quote on screen posted as a sale, or with GERA_NF 1
    // as an output invoice and its sale.
    void finalizar();
    // "F7 | Imprimir" and the question after a save: the print screen, whose
    // "NFE - Devolução" posts the quote as a return invoice.
    void imprimir(const QString& codigo);
    // "F11 | Email": the quote on screen as a PDF to its client.
    void enviarEmail();
    void clienteEnter();
    void localizarCliente();
    void localizarVendedor();
    void aplicarCondicao(bool focarParcelas = true);
    void parcelaEnter();
    void irPara(int indice);
    void localizarOrcamento();
    void historicos();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void finalizarPor(bool devolucao);
    void montar();
    void criarAcoes();
    void carregarListas();
    void modo();
    void mostrar();
    void mostrarCliente(const QString& codigo);
    void mostrarVendedor(const QString& codigo);
    void mostrarItens();
    void mostrarParcelas();
    void mostrarTotais();
    void descartar();
    void conferirVendedor();
    void tomarCliente(const QString& codigo, bool pelaLista);
    void itemMudou(QTableWidgetItem* celula);
    void parcelaMudou(QTableWidgetItem* celula);
    void ultimaParcela();
    void sair(QObject* campo);
    bool enter(QObject* campo);
    void funcao(const std::function<void()>& f);
    void abrirConfiguracao();
    void mostrarEstoque();
    void custoDoItem(int linha);

    FuncoesOrcamento funcoes_;
    std::optional<Orcamento> atual_;
    QStringList codigos_;
    int indice_ = -1;
    bool editando_ = false;
    bool fechando_ = false;
    bool preenchendo_ = false;
    bool ocupado_ = false;
    bool terminalOk_ = true;
    bool condicaoFixa_ = false;
    QString cadastroProduto_;
    QStringList formas_;
    // the condition the plan was last built from; leaving the box builds it
    // again only when the text changed or the plan was asked to be redone
    QString condicaoAplicada_;
    bool refazer_ = false;
    QList<QAction*> acoesNavegar_, acoesEditar_;
};

}  // namespace orcamentos
