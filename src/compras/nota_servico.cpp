// The service-invoice portal's login address.
#include "compras/nota_servico.h"

#include "core/configuracao_local.h"

#include <QRegularExpression>

namespace compras {

const QString kHostNotaCarioca = QStringLiteral("notacarioca.rio.gov.br");

QString hostNotaCarioca(const QString& arquivoIni) {
    const QString host = core::LeInistr(arquivoIni, QStringLiteral("NotaCarioca"), QStringLiteral("Host"), {}).trimmed();
    return host.isEmpty() ? kHostNotaCarioca : host;
}

QUrl enderecoNotaCarioca(const QString& host) {
    // labels of letters, digits and hyphens; nothing that QUrl would read as a
    // user, a port or the start of a path
    static const QRegularExpression nome(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    const QString h = host.trimmed();
    if (h.isEmpty() || h.size() > 253 || !nome.match(h).hasMatch())
        return {};
    QUrl u;
    u.setScheme(QStringLiteral("https"));
    u.setHost(h.toLower());
    u.setPath(QStringLiteral("/senhaweb/login.aspx"));
    return u;
}

}  // namespace compras
