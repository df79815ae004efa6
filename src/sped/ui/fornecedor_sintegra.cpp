/*
 * Returns a callable that puts the supplier code in frmmodulo()'s fields, then opens the
 * registration; its QPointer turns null if the parent widget is destroyed first.
 */
#include "sped/ui/fornecedor_sintegra.h"

#include "cadastros/ui/abrir_cadastro.h"
#include "core/modulo.h"

#include <QPointer>

namespace sped {

AbrirCadastro abridorFornecedor(QWidget* pai) {
    return [janela = QPointer<QWidget>(pai)](const QString& codigo) {
        core::Tfrmmodulo& m = core::frmmodulo();
        m.vsql_localizar = codigo;
        m.vposicionar = true;
        cadastros::abrirCadastroFornecedor(janela);
    };
}

}  // namespace sped
