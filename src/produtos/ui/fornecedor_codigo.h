// Tfrmfornecedor_codigo, "PRODUTOS | Referência de Fornecedores": the
// suppliers' own references of one product.
#pragma once

#include "produtos/fornecedor_codigo.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace produtos {

class Tfrmfornecedor_codigo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmfornecedor_codigo(QWidget* pai = nullptr);

    QLabel* lproduto;  // the opener writes code + "-" + name; the code is its first six characters
    QTabWidget* paginas;  // "Listagem", "Cadastro"
    QTableWidget* grade;
    QLineEdit *efornecedor, *ereferencia, *epreco;
    QLabel* lfornecedor;
    QPushButton *blocalizar, *bincluir, *balterar, *bexcluir, *bgravar, *bsair;

    // The supplier search; answers the chosen code. Replaceable for tests.
    std::function<std::optional<QString>()> escolherFornecedor;

    // Lists the product's references (also on showing).
    void listar();
    void incluir();
    void alterar();
    bool gravar();
    void excluir();
    bool sairFornecedor();  // Enter in the supplier code
    bool editando() const { return editando_; }
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString produto() const;
    void editar(bool sim);
    void cancelarEdicao();

    QList<ReferenciaFornecedor> linhas_;
    std::optional<ReferenciaFornecedor> original_;
    int linhaAnterior_ = -1;
    bool editando_ = false;
};

}  // namespace produtos
