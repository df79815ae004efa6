// TfrmLista_ABC_Marca_Grupo, "Percentual sobre Venda (Marca/Grupo)": the share
// of each brand and group in the sales of a period, previewed.
#pragma once

#include "db/conexao.h"
#include "platform/relatorio.h"
#include "vendas/relatorio_marca_grupo.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace vendas {

struct AmbienteRelatorioVendas {
    db::Conexao& Conexao;       // main
    db::Conexao& econexao2;     // the code connection
    db::Conexao& ConexaoLocal;  // the report work row
    db::Conexao& conn;          // the user log
    int idUC = 0;
};

class TfrmLista_ABC_Marca_Grupo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLista_ABC_Marca_Grupo(AmbienteRelatorioVendas ambiente, QWidget* pai = nullptr);

    QComboBox *cbmarca, *cbgrupo;
    QDateEdit *edatai, *edataf;
    QPushButton *bimprimir, *bfechar;
    // The lookups behind "SELECIONAR": the entry to add ("code name") or none.
    using Escolha = std::function<std::optional<QString>(QWidget*)>;
    Escolha escolherMarca, escolherGrupo;
    // Shows a prepared report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    PedidoMarcaGrupo pedido() const;
    void imprimir();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AmbienteRelatorioVendas a_;
};

}  // namespace vendas
