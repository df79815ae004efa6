#include "motor_direto.h"

#include <vector>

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

size_t lerTudo(Firebird::IAttachment* a, Firebird::ThrowStatusWrapper& st, const char* sql,
               const std::function<void(const unsigned char* mensagem, Firebird::IMessageMetadata* meta)>& linha) {
    using namespace Firebird;
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    ITransaction* t = a->startTransaction(&st, sizeof tpb, tpb);
    IStatement* s = a->prepare(&st, t, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = s->getOutputMetadata(&st);
    IResultSet* rs = s->openCursor(&st, t, nullptr, nullptr, meta, 0);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    size_t n = 0;
    while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
        linha(buf.data(), meta);
        ++n;
    }
    rs->close(&st);
    s->free(&st);
    meta->release();
    t->commit(&st);
    return n;
}

}  // namespace bench
