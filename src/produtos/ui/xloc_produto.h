// Tfrmxloc_produto, " PRODUTO | Localizar": the product picker. The choice
// comes back in vretorno1..4 (code, name, barcode, unit; all empty when the
// user left without choosing).
#pragma once

#include "db/modelo_tabela.h"
#include "produtos/localizar_produto.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace produtos {

// The main window's screens as the product screens open them: the product
// screen the settings' CADASTRO_PRODUTO names (F2 and F6 of the lookup) and
// any registered screen by class name ("Tfrmservico", "Tfrmfornecedor"). Not
// set: the function is not available.
using AbrirTelaProduto = std::function<void(QWidget* pai)>;
void definirAbrirTelaProduto(AbrirTelaProduto abrir);
// The product registration screen the program installed (by the settings' kind of product screen).
void abrirTelaProduto(QWidget* pai);
using AbrirTela = std::function<void(const QString& classe)>;
void definirAbrirTela(AbrirTela abrir);
void abrirTela(const QString& classe);

class Tfrmxloc_produto : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmxloc_produto(QWidget* pai = nullptr);

    QLineEdit* loc;
    QComboBox *combo_localizar, *combo_referencia, *combo_situacao;
    QTableView* GRID;
    QTableWidget* wwDBGrid1;  // suppliers or brands, under the search field
    QLabel *lfabricante, *lgrupo, *lsubgrupo, *lesc;
    QPushButton* bcadastrar;
    db::ModeloTabela* modelo;

    void Pesquisar();
    void Escolher();
    void cadastrar();
    void editar();
    // The product screen's own search opens no product screen.
    void permitirEdicao(bool sim) { edicao_ = sim; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool edicao_ = true;
    SituacaoProduto situacao_ = SituacaoProduto::Ativos;  // applies from the next search
    std::function<void()> ultima_;
    bool abriuTela(int modo, const QString& codigo);
    void preencherPicker();
    void linhaMudou();
    void fecharVazio();
};

}  // namespace produtos
