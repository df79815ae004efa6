/*
 * Posts a renegotiated plan and shows its duplicate sheets. gravarDuplicatas() takes the request
 * from the base dialog's pedido(), posts it, keeps the new code and sheets, and lays them out for
 * mostrar. Posting and printing sit in separate try blocks: a failure in the first ends without
 * acceptance, one in the second still ends in accept().
 */
#include "financeiro/ui/contasreceber_duplicata.h"

#include "core/dialogos.h"
#include "financeiro/ui/falhas.h"
#include "platform/ui/visualizador.h"

#include <QPushButton>

namespace financeiro {

Tfrmcontasreceber_duplicata::Tfrmcontasreceber_duplicata(Conexoes c, db::Conexao& ConexaoLocal, Renegociacao base,
                                                         const ValoresRenegociacao& valores, QWidget* pai)
    : Tfrmcontasreceber_renegociar(c, std::move(base), valores, pai), c_(c), local_(ConexaoLocal) {
    setObjectName(QStringLiteral("frmcontasreceber_duplicata"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    // Only connections to this dialog are dropped, which takes the inherited save off the button.
    disconnect(bgravar, nullptr, this, nullptr);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_duplicata::gravarDuplicatas);
}

void Tfrmcontasreceber_duplicata::gravarDuplicatas() {
    const auto r = pedido();
    if (!r)
        return;
    try {
        DuplicatasRenegociadas d = renegociarEmDuplicatas(c_, local_, *r);
        codigoNovo = d.codigo;
        folhas = std::move(d.folhas);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const std::exception& e) {
        mostrarFalha(e);
        reject();
        return;
    }
    // the plan is committed: a sheet that cannot be printed is told, and the plan stays
    try {
        const platform::Documento doc = documentoDuplicatas(c_.Conexao, folhas);
        // Calling an empty std::function throws, so a cleared mostrar simply skips the display.
        if (mostrar)
            mostrar(doc);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
    accept();
}

}  // namespace financeiro
