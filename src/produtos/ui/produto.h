// Tfrmproduto, "PRODUTOS | Ficha de Cadastro": the product record with its
// classification, prices, tax fields (the six CFOPs), the stock position and
// the "Menu" of the screens around products.
#pragma once

#include "core/ui/cadastro.h"
#include "produtos/produto.h"

#include <QHash>
#include <QMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace produtos {

class PaginaProduto;

// The picture FOTO holds: the image itself, or on older rows the path of a
// picture file, which is read; empty when neither gives a picture.
QByteArray imagemDaFoto(const QVariant& foto);
// A picture file scaled to fit 260 by 260, as PNG; empty when it is none.
QByteArray fotoDeArquivo(const QString& arquivo);

class Tfrmproduto : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmproduto(QWidget* pai = nullptr);

    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QCheckBox* cinativo;
    QLabel *lestoque_inicial, *lentradas, *lsaidas, *lestoque_atual, *lultima_entrada, *lultima_saida, *lnota;
    QPushButton *bmenu, *brelatorios, *bprimeiro, *banterior, *bproximo, *bultimo;
    QMenu* menuTabelas;
    QLabel* lfoto;
    QPushButton *binserir_foto, *bexcluir_foto;
    QWidget* pficha;
    // Outer pages: 0 the record and stock position, then the pages with rows of
    // their own by their index (1 "Cálculo Preço" ... 6 "Rentabilidade").
    QTabWidget* paginas;
    void adicionarPagina(int indice, const QString& titulo, PaginaProduto* pagina);
    PaginaProduto* pagina(int indice) const { return paginas_.value(indice); }

    void irPara(const QString& codigo);
    QString codigoAtual() const { return codigos_.value(posicao_); }
    void promocaoRelampago();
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

    QMap<int, PaginaProduto*> paginas_;
    ConexoesProduto c_;
    QHash<QString, QLineEdit*> campos_;
    QStringList codigos_;
    int posicao_ = -1;
    Produto atual_;          // the row as read
    double precoInicial_ = 0;  // sale price when editing started
};

}  // namespace produtos
