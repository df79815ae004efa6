// The registration list report screens: Tfrmlista_cliente2,
// Tfrmlista_funcionario2, Tfrmlista_fornecedor2, Tfrmlista_transportador2,
// Tfrmlista_servicos2 and Tfrmlista_servicos_periodicos share one layout
// (report kind, filter boxes, order, "Visualizar", "Editar", "ESC | Fechar").
#pragma once

#include "cadastros/relatorios_cadastro.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace cadastros {

class TelaListaRelatorio : public QDialog {
    Q_OBJECT
public:
    QComboBox* cbrelatorio;
    QComboBox* cbfiltro;                       // client, employee, supplier, carrier, group
    QComboBox *cbvendedor = nullptr, *cbregiao = nullptr, *cbsituacao = nullptr;
    QComboBox *cbdia = nullptr, *cbmes = nullptr;
    QComboBox* cbordem = nullptr;
    QPushButton *bvisualizar, *beditar, *bfechar;

    // What the boxes ask for.
    PedidoRelatorio pedido() const;
    void visualizar();
    void editar();

    // Where the laid-out report goes; the preview window by default.
    std::function<void(const platform::Documento&)> mostrar;
    // The lookups behind "SELECIONAR": the entry ("code name") or none.
    using Escolha = std::function<std::optional<QString>(QWidget*)>;
    Escolha escolherFiltro, escolherVendedor, escolherRegiao;

protected:
    TelaListaRelatorio(ListaCadastro lista, const QString& titulo, const QString& rotuloFiltro, QWidget* pai);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mudouTipo();
    void aoSelecionar(QComboBox* caixa, const Escolha& escolha);

    ListaCadastro lista_;
    QLabel *lfiltro_ = nullptr, *ldia_ = nullptr, *lmes_ = nullptr;
};

class Tfrmlista_cliente2 : public TelaListaRelatorio {
    Q_OBJECT
public:
    explicit Tfrmlista_cliente2(QWidget* pai = nullptr);
};

class Tfrmlista_funcionario2 : public TelaListaRelatorio {
    Q_OBJECT
public:
    explicit Tfrmlista_funcionario2(QWidget* pai = nullptr);
};

class Tfrmlista_fornecedor2 : public TelaListaRelatorio {
    Q_OBJECT
public:
    explicit Tfrmlista_fornecedor2(QWidget* pai = nullptr);
};

class Tfrmlista_transportador2 : public TelaListaRelatorio {
    Q_OBJECT
public:
    explicit Tfrmlista_transportador2(QWidget* pai = nullptr);
};

class Tfrmlista_servicos2 : public TelaListaRelatorio {
    Q_OBJECT
public:
    explicit Tfrmlista_servicos2(QWidget* pai = nullptr);
};

class Tfrmlista_servicos_periodicos : public TelaListaRelatorio {
    Q_OBJECT
public:
    explicit Tfrmlista_servicos_periodicos(QWidget* pai = nullptr);
};

}  // namespace cadastros
