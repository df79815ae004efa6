// Tfrmxloc_cfop ("CFOP | Localizar"), Tfrmxloc_cst ("CST | Localizar") and
// Tfrmxloc_modelo ("MODELO DE DOCUMENTOS | Localizar"), Tfrmxloc_csosn
// ("CSOSN | Localizar"): the fiscal lookups; and the operation nature choice.
#pragma once

#include "cadastros/localizar_fiscal.h"
#include "core/ui/localizar.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace fiscal {

// "F2 | Cadastrar" opens the CFOP registration screen, so a code missing from the list can be registered on the
// spot; the list is read again when that screen closes.
class Tfrmxloc_cfop : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cfop(DirecaoCfop direcao = DirecaoCfop::Todas, QWidget* pai = nullptr);
    QPushButton* bcadastrar;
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

class Tfrmxloc_csosn : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_csosn(QWidget* pai = nullptr);
};

// TfrmOpNatureza ("Palvex | Natureza da Operação"): F1, F2 or F3 sets the data
// module's natoperacao to "venda", "devolucao" or "garantia"; Esc clears its
// bcontinua_venda.
class TfrmOpNatureza : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpNatureza(QWidget* pai = nullptr);
    QPushButton *bvenda, *bdevolucao, *bgarantia, *bcancelar;
    void reject() override;

private:
    void escolher(const QString& natureza);
};

// Shows the lookup modally with its slots emptied first; true when a row was
// chosen (the slots then hold it).
bool localizarCfop(QWidget* pai, DirecaoCfop direcao);
bool localizarCst(QWidget* pai);
bool localizarModelo(QWidget* pai);
bool localizarCsosn(QWidget* pai);

// A lookup button inside a code field (and F6 in it): while the field takes
// typing, a choice writes the code (slot 1) into it and calls `escolhido`.
void ligarLocalizar(QLineEdit* campo, const char* nomeBotao, std::function<bool(QWidget*)> localizar,
                    std::function<void()> escolhido = {});

}  // namespace fiscal
