// Disabling a screen's controls from the user's control rights.
#include "core/ui/direitos_controles.h"

#include "core/acesso.h"
#include "core/controles_acesso.h"

#include <QAction>
#include <QWidget>

namespace core {

// Only switches controls off: one that an earlier call disabled stays so, even if this session
// allows it. An unknown group, or one without a holder, changes nothing and gives 0.
int aplicarDireitosControles(QWidget* tela, const QString& grupo, const SessaoAcesso* sessao) {
    const GrupoControles* g = grupoControles(grupo);
    if (!tela || !g || !g->detentor || !sessao)
        return 0;
    const QString form = QString::fromUtf8(g->form);
    int desabilitados = 0;
    for (const char* c : g->componentes) {
        const QString nome = QString::fromUtf8(c);
        if (sessao->podeControle(form, nome))
            continue;
        // the stored names keep the original capitals; the screens' names may not
        for (QObject* o : tela->findChildren<QObject*>()) {
            // The search does not stop at the first match, so every object bearing the name is
            // disabled and counted: two widgets sharing one denied name add 2.
            if (o->objectName().compare(nome, Qt::CaseInsensitive) != 0)
                continue;
            // Other kinds of object with that name are passed over and not counted.
            if (auto* w = qobject_cast<QWidget*>(o)) {
                w->setEnabled(false);
                ++desabilitados;
            } else if (auto* a = qobject_cast<QAction*>(o)) {
                a->setEnabled(false);
                ++desabilitados;
            }
        }
    }
    return desabilitados;
}

int aplicarDireitosControles(QWidget* tela, const QString& grupo) {
    return aplicarDireitosControles(tela, grupo, sessaoAtual());
}

}  // namespace core
