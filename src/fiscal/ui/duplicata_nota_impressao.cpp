/*
 * Reads the issuer and the debtor, lays out the invoice's duplicates as one document and passes it
 * to the installed output. Failures end in a rollback and a message, not in an exception to the
 * caller.
 */
#include "fiscal/ui/duplicata_nota_impressao.h"

#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/ui/aplicacao.h"
#include "fiscal/duplicata_nota.h"

namespace fiscal {

void imprimirDuplicatasNota(db::Conexao& conexao, const NotaSaida& nota, const QString& codCliente) {
    if (nota.duplicatas.empty())
        return;
    try {
        // A missing issuer or debtor row does not stop the print: default values take its place.
        const core::Emitente emitente = core::lerEmitente(conexao).value_or(core::Emitente());
        const financeiro::SacadoDuplicata sacado =
            financeiro::lerSacadoDuplicata(conexao, codCliente).value_or(financeiro::SacadoDuplicata());
        const platform::Documento doc =
            documentoDuplicatasNota(conexao, folhasDuplicataNota(emitente, sacado, nota));
        // Ends the transaction of the reads before the preview opens, so none stays open while the
        // user looks at it.
        conexao.confirmar();
        // The output is a callable that may be unset; calling it unchecked would fail.
        if (!platform::saida()) {
            core::funcaoIndisponivel();
            return;
        }
        platform::OpcoesSaida o;
        o.titulo = QStringLiteral("Duplicatas");
        platform::saida()(doc, o);
    } catch (const platform::ErroRelatorio& e) {
        conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const std::exception& e) {
        conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
}

}  // namespace fiscal
