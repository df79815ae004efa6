// Tfrmproduto, "PRODUTOS | Ficha de Cadastro": the product record in two
// levels of pages (the stock position, entries, exits, additional data, tax
// fields with their lookups, price table, then the pages with rows of their
// own), a side bar that opens them, and the "Menu" of the screens around
// products.
#pragma once

#include "core/ui/cadastro.h"
#include "produtos/produto.h"

#include <QHash>
#include <QMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace produtos {

class ListaMovimentosProduto;
class PaginaProduto;

// The picture FOTO holds: the image itself, or on older rows the path of a
// picture file, which is read; empty when neither gives a picture.
QByteArray imagemDaFoto(const QVariant& foto);
// A picture file scaled to fit 260 by 260, as PNG; empty when it is none.
QByteArray fotoDeArquivo(const QString& arquivo);
// The start of the row a product screen saves from the row it shows: a new
// product writes its whole row, an alteration only its code, the picture and
// what the screen then adds, so columns other screens keep (the counted stock)
// are not written back as they were read.
Produto linhaParaGravar(const Produto& atual, bool novo);

class Tfrmproduto : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmproduto(QWidget* pai = nullptr);

    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QComboBox* lista(const QString& coluna) const { return listas_.value(coluna); }
    QCheckBox* cinativo;
    QPlainTextEdit* eaplicacao;
    QLineEdit* ecst_imposto;  // the CST again, on the tax page
    QLabel* lcst_descricao;
    QLabel* lcodigo_barras;  // the barcode drawn
    QHash<QString, QLabel*> lcfop;  // each CFOP's NATUREZA, by column
    QLabel *lestoque_inicial, *lentradas, *lsaidas, *lestoque_atual, *lultima_entrada, *lultima_saida, *lnota;
    QPushButton *bmenu, *brelatorios, *bprimeiro, *banterior, *bproximo, *bultimo, *bcalcular_lucro;
    QMenu* menuTabelas;
    QLabel* lfoto;
    QPushButton *binserir_foto, *bexcluir_foto;
    QWidget* pficha;
    QWidget *padicionais, *pimposto, *ptabela;
    QLabel* lmarca;  // "Marca:", or "Cód.Remarc.:" in the supermarket line
    // "Data Fim Promo:", shown only while a lightning-promotion copy is new
    QLabel* lfim_promo;
    QDateEdit* edata_promo;
    QTimeEdit* ehora_promo;
    // Outer pages: 0 the record and stock position, then the pages with rows of
    // their own by their index (1 "Cálculo Preço" ... 6 "Rentabilidade").
    QTabWidget* paginas;
    // A page given again for an index replaces the one there.
    void adicionarPagina(int indice, const QString& titulo, PaginaProduto* pagina);
    PaginaProduto* pagina(int indice) const { return paginas_.value(indice); }
    // Inner pages of the outer page 0, by the index the side bar names:
    // 0 stock position, 1 entries, 2 exits, 4 additional, 5 tax, 6 price table.
    QTabWidget* paginasEstoque;
    ListaMovimentosProduto *lentradas_lista, *lsaidas_lista;
    // The side bar's entries, by their caption ("1 - Estoque" ...).
    QHash<QString, QPushButton*> lado;
    // Shows outer page `externa` (and, on page 0, inner page `interna`).
    void mostrarPagina(int externa, int interna = 0);
    int paginaExterna() const;
    int paginaInterna() const;

    void irPara(const QString& codigo);
    QString codigoAtual() const { return codigos_.value(posicao_); }
    void promocaoRelampago();
    // "Totalizar estoque".
    void totalizarEstoque();
    // Enter in a code field with a lookup, as the key does it.
    void enterCodigo(const QString& coluna);
    void enterCst(QLineEdit* campo);
    // The picture from a file, scaled into 260 by 260, into FOTO at the save.
    void inserirFoto(const QString& arquivo);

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
    void recarregarLista();
    void mover(int posicao);
    void mostrar(const Produto& p);
    void mostrarEstoque();
    Produto lerCampos() const;
    void sairCodigoBarras();
    void sairNome();
    void mostrarFoto();
    void carregarPaginaAtual();
    void descartarPaginas();
    void montarPaginasEstoque();
    void montarLado(QVBoxLayout* l);
    void lookupCodigo(const QString& coluna);
    void focar(QWidget* campo);
    void sairCst(QLineEdit* campo);
    void mostrarCfop(const QString& coluna);
    void aoMudarPaginaExterna();

    QMap<int, PaginaProduto*> paginas_;
    ConexoesProduto c_;
    QHash<QString, QLineEdit*> campos_;
    QHash<QString, QComboBox*> listas_;
    QHash<QString, QString> mostrados_;  // what a number field showed for the stored value
    bool usaRentabilidade_ = true;
    bool crtSimples_ = true;  // the store's CRT is 1 or 2: the CSOSN is typed
    QStringList codigos_;
    int posicao_ = -1;
    Produto atual_;          // the row as read
    Produto lido_;           // and as it was stored then (atual_ takes a new photo)
    core::Moeda precoInicial_;  // sale price when editing started
    bool promocao_ = false;    // the new product is a lightning-promotion copy
};

}  // namespace produtos
