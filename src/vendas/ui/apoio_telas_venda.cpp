#include "vendas/ui/apoio_telas_venda.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "vendas/itens_venda.h"

#include <QLineEdit>

namespace vendas::apoio {

QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

void mostrarErro(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RecusaVenda*>(&e))
        core::dialogos().erro(r->titulo(), r->texto());
    else
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
}

QString mascaraQtde() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_qtde : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.000") : m;
}

QString mascaraValor() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_valor : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}

QString textoQtde(double q) {
    return core::textoMascara(core::Moeda::deDouble(q), mascaraQtde());
}

QString textoValor(const core::Moeda& v) {
    return core::textoMascara(v, mascaraValor());
}

bool liberar(const QString& operacao, int nivel) {
    const core::FuncaoAutentica& f = core::autenticaInstalada();
    return f && f(operacao, nivel);
}

QLineEdit* numero(bool leitura) {
    auto* e = new QLineEdit;
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(120);
    if (leitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

}  // namespace vendas::apoio
