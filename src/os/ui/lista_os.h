// Tfrmlista_os, "O.S. | Relatórios": the three service-order reports of a
// period and its filters, previewed.
#pragma once

#include "db/conexao.h"
#include "os/relatorios_os.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace os {

struct AmbienteRelatorioOS {
    db::Conexao& Conexao;
    db::Conexao& ConexaoLocal;  // the report work row
    db::Conexao& conn;          // the user log
    int idUC = 0;
};

class Tfrmlista_os : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_os(AmbienteRelatorioOS ambiente, QWidget* pai = nullptr);

    QComboBox *cbrelatorio, *cbcliente, *cbtecnico, *cbtipo, *cbsituacao, *cbsetor, *cbperiodo, *cbveiculo,
        *cbatendimento;
    QDateEdit *edatai, *edataf;
    QPushButton *bvisualizar, *bfechar;
    // The lookups behind "SELECIONAR": the entry to add ("code name") or none.
    using Escolha = std::function<std::optional<QString>(QWidget*)>;
    Escolha escolherCliente, escolherTecnico, escolherVeiculo, escolherSetor;
    // Shows a prepared report; the preview window by default, tests replace it.
    std::function<void(const platform::Documento&)> mostrar;

    PedidoRelatorioOS pedido() const;
    void visualizar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AmbienteRelatorioOS a_;
};

}  // namespace os
