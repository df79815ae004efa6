// The product-side lookups: search dialogs (Tfrmxloc_grupo, Tfrmxloc_marca,
// Tfrmxloc_subgrupo) and list pickers (Tfrmloc_grupo, Tfrmloc_subgrupo,
// Tfrmloc_marca), whose "F2 | Cadastrar" opens the registration screen, and
// the simplified product screen's list of the products a name search found
// (Tfrmloc_produto_ligth).
#pragma once

#include "core/localizar.h"
#include "core/ui/localizar.h"

#include <memory>

class QPushButton;
class QMenuBar;
class QTableView;

namespace produtos {

class Tfrmxloc_grupo : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_grupo(QWidget* pai = nullptr);
};

class Tfrmxloc_marca : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_marca(QWidget* pai = nullptr);
};

class Tfrmxloc_subgrupo : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_subgrupo(QWidget* pai = nullptr);
    // Only the subgroups of this group, in the first list and every search;
    // empty: all. Set before showing.
    void restringirAoGrupo(const QString& codgrupo) { busca_->valorFiltro = codgrupo; }

private:
    // the dialog's own copy of its search, which the restriction changes
    Tfrmxloc_subgrupo(std::unique_ptr<core::DefinicaoBusca> busca, QWidget* pai);
    std::unique_ptr<core::DefinicaoBusca> busca_;
};

class Tfrmloc_grupo : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_grupo(QWidget* pai = nullptr);
};

class Tfrmloc_subgrupo : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_subgrupo(QWidget* pai = nullptr);
    // Only the subgroups of this group; empty: all.
    Tfrmloc_subgrupo(const QString& codgrupo, QWidget* pai);

private:
    // the picker's own copy of its list, which the restriction changes
    Tfrmloc_subgrupo(std::unique_ptr<core::DefinicaoLista> lista, QWidget* pai);
    std::unique_ptr<core::DefinicaoLista> lista_;
};

class Tfrmloc_marca : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_marca(QWidget* pai = nullptr);
};

// The caller fills the list (pesquisar) and shows it modally; the chosen
// product's code is in the data module's vproduto_escolhido, empty when the
// user cancelled.
class Tfrmloc_produto_ligth : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmloc_produto_ligth(QWidget* pai = nullptr);

    QMenuBar* menu;
    QTableView* grade;
    core::ModeloLocalizar* modelo;
    QPushButton* bselecionar;
    QPushButton* bcancelar;

    void pesquisar(core::Referencia referencia, const QString& texto);
    // Takes the current row's code and closes; an empty list does nothing.
    void Selecionar();

    void done(int r) override;
    void reject() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

}  // namespace produtos
