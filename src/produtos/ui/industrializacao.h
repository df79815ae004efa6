// Tfrmindustrializacao, "Industrialização de Produtos": the production screen.
// Page 1 forms finished products from raw materials and expense lines and
// totalises their costs, page 2 lists the raw materials, page 4 keeps the
// expense types; pages 0 (batches) and 3 (production orders) are widgets of
// their own, each created in one place below.
#pragma once

#include "produtos/industrializacao.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace produtos {

class PaginaProducao;

class Tfrmindustrializacao : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmindustrializacao(QWidget* pai = nullptr);

    QTabWidget* paginas;
    QPushButton* bsair;

    // Page 1, "Formação de Produtos"
    QTableWidget *gprodutos, *gmaterias, *gdespesas;
    QLabel *lproduto, *lcusto, *lunidade, *ltotal_materia, *ltotal_despesas;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo, *bnovo_produto, *bexcluir_produto;
    QPushButton *bincluir, *balterar, *bexcluir;
    QPushButton *blimpa, *bprocessa, *bexcluir_despesa;
    // the formation panel
    QGroupBox* pformacao;
    QLineEdit *ecodigo, *eproduto, *eunidade, *ecodmateria, *emateria, *eunidade_materia;
    QLineEdit *equantidade, *evalor_unitario, *evalor_total;
    QPushButton *blocalizar_materia, *bgravar, *bcancelar;

    // Page 2, "Matéria Prima"
    QTableWidget* gmateriaprima;

    // Page 4, "Outras Despesas"
    QTableWidget* gtipos;
    QPushButton *bincluir_tipo, *balterar_tipo, *bexcluir_tipo;
    QGroupBox* pdespesa;
    QLineEdit *ecod_despesa, *edespesa, *epercentual;
    QPushButton *bgravar_tipo, *bretorna_tipo;

    // The finished product selected in the upper grid; empty without one.
    QString codigoAtual() const;
    void selecionarProduto(int linha);
    // The expense line of row `linha` takes the type `coddespesa` (the drop-down's choice).
    void escolherTipoLinha(int linha, const QString& coddespesa);

    // Page 1 commands.
    void novoProduto();
    void incluirMateria();
    void alterarMateria();
    void excluirMateria();
    void excluirProdutoAcabado();
    void identificarProduto();
    void identificarMateria();
    void localizarMateria();
    void recalcularLinha();
    void gravarLinha();
    void sairPainel();
    void processar();
    void limparLinhasDespesa();
    void excluirDespesa();

    // Page 4 commands.
    void incluirTipo();
    void alterarTipo();
    void gravarTipo();
    void retornarTipo();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The pages of the production batches and of the production orders.
    QWidget* criarPaginaProducao();
    PaginaProducao* paginaProducao = nullptr;
    QWidget* criarPaginaPedidos();
    QWidget* criarPaginaFormacao();
    QWidget* criarPaginaMateriaPrima();
    QWidget* criarPaginaDespesas();

    void listarProdutos(const QString& codigo = {});
    void mostrarProduto(bool gravarCusto);
    void listarMateriasPrimas();
    void listarTipos();
    void mostrarTotais(const TotaisProducao& t);
    void abrirPainel(bool inclui);
    void habilitarLista(bool sim);
    void limparMateria();
    void preencherMateria(const MateriaPrima& m);
    void mostrarTipo(const TipoDespesa& t);
    bool autorizar(const QString& operacao);
    // Shows a refusal or a database error; false when `passo` failed.
    bool executar(const std::function<void()>& passo);

    QList<ProdutoAcabado> produtos_;
    QList<LinhaFormacao> linhas_;
    QList<LinhaDespesa> despesas_;
    QList<TipoDespesa> tipos_;
    int vopcao_item = 0;  // 1 the panel includes, 2 it alters
    int vopcao = 0;       // 1 while a new finished product is being formed
    QString codprodutoAlterado_;
    bool tipoNovo_ = false;
    bool mostrando_ = false;
};

}  // namespace produtos
