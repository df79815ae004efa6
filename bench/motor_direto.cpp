#include "motor_direto.h"

#include <stdexcept>
#include <string>

namespace bench {

using namespace Firebird;

IAttachment* anexarDireto(IMaster* master, IProvider* provedor, ThrowStatusWrapper& st, const db::Parametros& p,
                          int escritaForcada, int paginasCache) {
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, p.usuario.toStdString().c_str());
    if (!p.senha.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.senha.toStdString().c_str());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    if (escritaForcada >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, escritaForcada);
    if (paginasCache >= 0)
        dpb->insertInt(&st, isc_dpb_set_page_buffers, paginasCache);
    const std::string nome = p.nomeBanco().toStdString();
    IAttachment* att = provedor->attachDatabase(&st, nome.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    return att;
}

void definirEscritaForcada(const db::Parametros& p, bool forcada) {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    try {
        anexarDireto(master, provedor, st, p, forcada ? 1 : 0)->detach(&st);
    } catch (const FbException& e) {
        char texto[512];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        provedor->release();
        st.dispose();
        throw std::runtime_error(texto);
    }
    provedor->release();
    st.dispose();
}

}  // namespace bench
