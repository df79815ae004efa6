// Tfrmlista_venda2, "VENDAS | Relatórios": the sales reports of a period and
// their filters, previewed or written to a spreadsheet.
#pragma once

#include "db/conexao.h"
#include "vendas_admin/relatorios_venda.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vendas_admin {

struct AmbienteRelatorioVenda {
    db::Conexao& Conexao;
    db::Conexao& ConexaoLocal;  // the report work row
    db::Conexao& conn;          // the user log
    int idUC = 0;
};

class Tfrmlista_venda2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_venda2(AmbienteRelatorioVenda ambiente, QWidget* pai = nullptr);

    QComboBox *cbrelatorio, *cbcliente, *cbvendedor, *cbproduto, *cbgrupo, *cbsubgrupo, *cbfornecedor, *cbmarca, *cbcst,
        *cbforma, *cbsituacao;
    QLabel* lsubgrupo;
    QSpinBox* ecaixa;
    QCheckBox *cserial, *cbaixados;
    QDateEdit *edatai, *edataf;
    QPushButton *bvisualizar, *bexcel, *bfechar;

    // The lookups behind "SELECIONAR": the entry to add ("code name") or none.
    using Escolha = std::function<std::optional<QString>(QWidget*)>;
    Escolha escolherCliente, escolherVendedor, escolherProduto, escolherGrupo, escolherFornecedor, escolherMarca,
        escolherCst;
    // The subgroups of a group.
    std::function<std::optional<QString>(QWidget*, const QString& codgrupo)> escolherSubgrupo;
    // In multi-store mode, the stores a run of the multi-store reports covers:
    // the database of each checked store; none when the choice was not confirmed.
    std::function<std::optional<std::vector<db::Parametros>>(QWidget*)> escolherLojas;
    // Shows a prepared report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    PedidoRelatorioVenda pedido() const;
    void visualizar();
    void visualizarExcel();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Reads the chosen report's rows; false when the run stops (the reason shown).
    bool preparar(PedidoRelatorioVenda& p, std::vector<platform::Dataset>& datasets);
    void registrar(int relatorio);
    // The filter fields the chosen report applies; a report with no rule of
    // its own leaves them as they are.
    void mostrarFiltros(int relatorio);
    void mostrarSubgrupo();
    AmbienteRelatorioVenda a_;
    QFormLayout* form_ = nullptr;
    bool subgrupoEscolhido_ = false;  // a group came from its lookup
};

}  // namespace vendas_admin
