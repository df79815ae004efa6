// The inventory screen TfrmInventario with its inclusion sheet
// Tfrminventario_ficha and the book data dialog Tfrmdados_inventario.
#pragma once

#include "produtos/inventario.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace platform {
struct Documento;
}

namespace produtos {

class Tfrminventario_ficha : public QDialog {
    Q_OBJECT
public:
    Tfrminventario_ficha(db::Conexao& conexao, const PeriodoInventario& periodo, QWidget* pai = nullptr);

    QLabel *lmovimento, *ldata, *lposterior;
    QLineEdit *eproduto, *enome;
    QPushButton* blocalizar;
    QDoubleSpinBox *eestoque, *ecusto;
    QLabel* ltotal;
    QPushButton *bgravar, *bcancelar;

    // Enter in "Produto:": pads the code, looks it up and fills the figures.
    void buscarProduto();
    void gravar();
    // The row the sheet added, when it did.
    const std::optional<ItemInventario>& incluido() const { return incluido_; }
    // The product lookup; the program's Tfrmxloc_produto by default.
    std::function<std::optional<QString>(QWidget*)> escolherProduto;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar(const ProdutoInventario& p);
    void totalizar();
    db::Conexao& conexao_;
    PeriodoInventario periodo_;
    std::optional<ItemInventario> incluido_;
};

class Tfrmdados_inventario : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmdados_inventario(QWidget* pai = nullptr);

    QLineEdit *enumero, *econtador, *ecrc, *ejunta_registro, *edata_registro, *ejunta, *edata_inventario;
    QPushButton *bimprimir, *bfechar;

    DadosLivro dados() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TfrmInventario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventario(QWidget* pai = nullptr);

    QSpinBox *rmes, *rano, *rgmes, *rgano;
    QPushButton* bfiltrar;
    QGroupBox* pgerar;
    QComboBox* cestoque;
    QDateEdit *edata, *eposterior;
    QPushButton* bgerar;
    QProgressBar* progresso;
    QLabel* lprogresso;
    QTableWidget* grid;
    QPushButton *bincluir, *bexcluir;
    QComboBox* cbusca;
    QLineEdit *elocalizar, *ebarras;
    QPushButton *bimprimir, *bzerar, *bexcluir_inventario, *beditar, *btruncar, *bsair;
    QLabel *lquantidade, *ltotal;

    void filtrar();
    void gerar();
    void incluir();
    void excluir();
    void zerar();
    void excluirTudo();
    void truncar();
    void imprimir();
    void localizarBarras();

    // Where the laid-out book goes; the preview window by default.
    std::function<void(const platform::Documento&)> mostrar;
    // The sheet the "Incluir" button opens, replaced in tests.
    std::function<int(Tfrminventario_ficha&)> abrirFicha;
    std::function<int(Tfrmdados_inventario&)> abrirDados;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void preencher();
    void mostrarTotais();
    void celulaMudou(int linha, int coluna);
    int linhaAtual() const;
    bool liberado(const QString& operacao);
    std::vector<ItemInventario> itens_;
    TotaisInventario totais_;
    int ano_ = 0, mes_ = 0;  // the period listed
    bool preenchendo_ = false;
};

}  // namespace produtos
