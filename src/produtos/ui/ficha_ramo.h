// The base of the auto-parts and pharmacy product screens: the product record
// browsed in name order with its fields laid out by each screen, the " Estoque"
// page (position, entries, exits), the price worksheet, photo and notes pages,
// the browse and edit states, and the save that writes the record with what
// the pages hold.
#pragma once

#include "core/ui/cadastro.h"
#include "produtos/produto.h"

#include <QHash>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace produtos {

class ListaMovimentosProduto;
class PaginaPlanilhaPreco;
class PaginaProduto;

class FichaProdutoRamo : public core::TelaCadastro {
    Q_OBJECT
public:
    enum class Tipo { Texto, Maiusculo, Numero, Inteiro, Data, Lista, ListaLivre, SimNao, Marcado };

    QWidget* campo(const QString& coluna) const { return campos_.value(coluna).w; }
    QLineEdit* edit(const QString& coluna) const;
    QComboBox* lista(const QString& coluna) const;
    QCheckBox* marca(const QString& coluna) const;
    QLineEdit* ereferencia = nullptr;  // combocodbarra: the reference, copied into CODBARRA at the save
    QLineEdit* eestoque_inicial;
    QPlainTextEdit* eobservacoes = nullptr;
    QLabel *lestoque_inicial, *lentradas, *lsaidas, *lestoque_atual, *lultima_entrada, *lnota, *lultima_saida;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo, *brelatorios, *btabelas;
    QMenu* menuTabelas;
    QLabel* lfoto = nullptr;
    QPushButton *binserir_foto = nullptr, *bwebcam = nullptr, *bexcluir_foto = nullptr;
    QTabWidget* paginas;
    QTabWidget* paginasEstoque;
    QWidget* pposicao;  // first stock page: the screen's own fields go in `gradePosicao`
    ListaMovimentosProduto *lentradas_lista, *lsaidas_lista;
    PaginaPlanilhaPreco* planilha;

    QString codigoAtual() const { return codigos_.value(posicao_); }
    const Produto& atual() const { return atual_; }
    void irPara(const QString& codigo);
    void inserirFoto(const QString& arquivo);
    void excluirFoto();
    void totalizarEstoque();
    void movimentarEstoque();
    // The tabs shown reloaded, as on a change of record or page.
    void atualizarPaginas();
    // Enter in a code field, as the key does it.
    void enterCodigo(const QString& coluna);

protected:
    FichaProdutoRamo(const QString& nomeObjeto, const QString& titulo, QWidget* pai);
    // Called by the derived screen once its fields and pages are in place.
    void concluirMontagem();

    QLineEdit* novoEdit(QGridLayout* g, int linha, int coluna, const QString& rotulo, const char* nomeColuna, Tipo tipo,
                        int largura = 0);
    QComboBox* novaLista(QGridLayout* g, int linha, int coluna, const QString& rotulo, const char* nomeColuna,
                         const QStringList& itens, Tipo tipo = Tipo::Lista);
    QCheckBox* novaMarca(QWidget* pai, const QString& rotulo, const char* nomeColuna, Tipo tipo);
    // A code field with the name of its row beside it and its lookup button.
    QLineEdit* novoCodigo(QGridLayout* g, int linha, const QString& rotulo, const char* nomeColuna, const char* proximo);
    // Adds a page that keeps rows of its own.
    void adicionarPagina(const QString& titulo, PaginaProduto* pagina);
    void adicionarFoto();
    void adicionarObservacoes();
    QGridLayout* gradePosicao;
    QHash<QString, QLabel*> nomesCodigos;
    QHash<QString, QLabel*> rotulos;

    // What differs between the screens.
    virtual Produto padroes(const QDate& hoje) const = 0;
    // After the checks, before the record is written; false stays editing.
    virtual bool antesDeGravar(const Produto& p, bool novo) { (void)p; (void)novo; return true; }
    virtual void depoisDeExcluir(const QString& codigo, const QString& nome) { (void)codigo; (void)nome; }
    virtual void sairReferencia() = 0;
    virtual void sairNome();
    virtual void carregarPaginaPropria(QWidget* pagina) { (void)pagina; }
    virtual void aoMostrar(const Produto& p) { (void)p; }
    // The screen to go to after a code field found its code.
    virtual void aposCodigo(const QString& coluna, const QString& proximo);
    // Enter in the ICMS rate.
    virtual void enterAliquota();
    // Whether a subgroup typed counts only within the product's group.
    virtual bool subgrupoNoGrupo() const { return true; }
    // Whether leaving the field checks the ICMS rate.
    virtual bool conferirAliquotaAoSair(QWidget* w) const;

    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoEntrarCampo(QWidget* campo) override;
    void aoSairCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    void recarregarLista();
    void mover(int posicao);
    Produto lerCampos() const;
    void mostrarEstoque();
    void lookupCodigo(const QString& coluna);
    void abrirModoUm();
    void fecharModoUm(bool gravou);

    ConexoesProduto c_;
    Produto atual_;
    Produto lido_;  // the row as stored when read (atual_ takes a new photo)
    core::Moeda precoInicial_;
    QStringList codigos_;
    int posicao_ = -1;

private:
    struct Campo {
        QWidget* w = nullptr;
        Tipo tipo = Tipo::Texto;
    };
    void mostrar(const Produto& p);
    void mostrarFoto();
    void descartarPaginas();
    // A bound field changed by the user while browsing starts an alteration.
    void editarPorCampo();

    QHash<QString, Campo> campos_;
    QStringList ordem_;
    QHash<QString, QString> mostrados_;
    QHash<QString, QString> proximos_;
    QList<PaginaProduto*> paginasProprias_;
};

}  // namespace produtos
