// Tfrmxloc_cfop ("CFOP | Localizar"), Tfrmxloc_cst ("CST | Localizar") and
// Tfrmxloc_modelo ("MODELO DE DOCUMENTOS | Localizar"): the fiscal lookups.
#pragma once

#include "core/ui/localizar.h"
#include "fiscal/localizar_fiscal.h"

#include <functional>

class QLineEdit;

namespace fiscal {

class Tfrmxloc_cfop : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cfop(DirecaoCfop direcao = DirecaoCfop::Todas, QWidget* pai = nullptr);
};

class Tfrmxloc_cst : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cst(QWidget* pai = nullptr);
};

class Tfrmxloc_modelo : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_modelo(QWidget* pai = nullptr);
};

// Shows the lookup modally with its slots emptied first; true when a row was
// chosen (the slots then hold it).
bool localizarCfop(QWidget* pai, DirecaoCfop direcao);
bool localizarCst(QWidget* pai);
bool localizarModelo(QWidget* pai);

// A lookup button inside a code field (and F6 in it): while the field takes
// typing, a choice writes the code (slot 1) into it and calls `escolhido`.
void ligarLocalizar(QLineEdit* campo, const char* nomeBotao, std::function<bool(QWidget*)> localizar,
                    std::function<void()> escolhido = {});

}  // namespace fiscal
