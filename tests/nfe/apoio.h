// Helpers of the fiscal-document tests: the safe-XML-content check (and readable QString failures).
#pragma once

#include "support/impressao_qt.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace teste {

// No bare markup, and every "&" one of the field writer's escapes.
inline bool escapadoCorretamente(const QString& s) {
    static const QStringList escapes = {QStringLiteral("&amp;"), QStringLiteral("&lt;"), QStringLiteral("&gt;"),
                                        QStringLiteral("&quot;"), QStringLiteral("&#39;")};
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'<' || s[i] == u'>' || s[i] == u'"' || s[i] == u'\'')
            return false;
        if (s[i] == u'&' && std::none_of(escapes.begin(), escapes.end(), [&](const QString& e) {
                return QStringView(s).mid(i).startsWith(e);
            }))
            return false;
    }
    return true;
}

}  // namespace teste
