/*
 * Attaches to the database with a parameter block that carries the forced-writes flag, which the
 * engine applies on attaching, then detaches at once; an engine error reaches the caller as a
 * std::runtime_error.
 */
#include "escrita_forcada.h"

#include <firebird/Interface.h>

#include <stdexcept>
#include <string>

namespace bench {

void definirEscritaForcada(const db::Parametros& p, bool forcada) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    try {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, p.usuario.toStdString().c_str());
        if (!p.senha.isEmpty())
            dpb->insertString(&st, isc_dpb_password, p.senha.toStdString().c_str());
        dpb->insertInt(&st, isc_dpb_force_write, forcada ? 1 : 0);
        const std::string nome = p.nomeBanco().toStdString();
        IAttachment* att = provedor->attachDatabase(&st, nome.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        // The attach call reads the buffer owned by dpb, so the builder is disposed only
        // afterwards.
        dpb->dispose();
        att->detach(&st);
    } catch (const FbException& e) {
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        // The throw skips the lines after the block, so the same clean-up is needed here.
        provedor->release();
        st.dispose();
        throw std::runtime_error(texto);
    }
    provedor->release();
    st.dispose();
}

}  // namespace bench
