// The product-side lookups: search dialogs (Tfrmxloc_grupo, Tfrmxloc_marca,
// Tfrmxloc_subgrupo) and list pickers (Tfrmloc_grupo, Tfrmloc_subgrupo,
// Tfrmloc_marca), whose "F2 | Cadastrar" opens the registration screen.
#pragma once

#include "core/localizar.h"
#include "core/ui/localizar.h"

#include <memory>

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
};

class Tfrmloc_marca : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_marca(QWidget* pai = nullptr);
};

}  // namespace produtos
