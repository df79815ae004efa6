// Tfrmlista_produto2: the product list reports (kind, filters, period, "Visualizar").
#pragma once

#include "produtos/relatorios_produto.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;

namespace produtos {

class Tfrmlista_produto2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_produto2(QWidget* pai = nullptr);

    QComboBox *combo_relatorio, *combo_produto, *combo_grupo, *combo_subgrupo, *combo_fornecedor, *combo_marca,
        *combo_cst, *combo_estoque, *combo_tipo, *combo_situacao, *COMBO_ORDEM, *combo_inventario;
    QGroupBox* gperiodo;
    QDateEdit *edata_inicio, *edata_fim;
    QPushButton *bvisualizar, *bfechar;

    FiltrosProduto filtros() const;
    void visualizar();

    // Where the laid-out report goes; the preview window by default.
    std::function<void(const platform::Documento&)> mostrar;
    // The lookups behind "SELECIONAR": the entry ("code name") or none.
    using Escolha = std::function<std::optional<QString>(QWidget*)>;
    Escolha escolherProduto, escolherGrupo, escolherSubgrupo, escolherFornecedor, escolherMarca, escolherCst;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mudouRelatorio();
    void aoSelecionar(QComboBox* caixa, const Escolha& escolha);
    bool mudouUmaVez_ = false;
};

}  // namespace produtos
