// The rows an attachment has read so far, as the engine counts them (through
// an index and in storage order together): what a statement costs in rows,
// whatever the speed of the machine running the test. Each call reads the
// counts in a transaction of its own, which sees them as they are now.
#pragma once

#include "db/conexao.h"

namespace teste {

inline qint64 linhasLidas(db::Conexao& conexao) {
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("select coalesce(r.MON$RECORD_IDX_READS, 0) + coalesce(r.MON$RECORD_SEQ_READS, 0) "
                                     "as N from MON$ATTACHMENTS a join MON$RECORD_STATS r on r.MON$STAT_ID = "
                                     "a.MON$STAT_ID where a.MON$ATTACHMENT_ID = current_connection"));
    q.proxima();
    const qint64 n = q.inteiro(QStringLiteral("N"));
    q.fechar();
    t.desfazer();
    return n;
}

}  // namespace teste
