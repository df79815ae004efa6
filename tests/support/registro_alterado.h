// Two workstations on one registration row: B read it, then A changed or
// deleted it. B's save over what it read must be refused with the shared
// message and leave A's work as it is; B, having read again, saves.
#pragma once

#include "core/cadastro.h"
#include "db/conexao.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace teste {

// The first column of the first row of `sql`, as another workstation reads it
// (a connection of its own); none when there is no row.
inline std::optional<QString> valorEmOutraMesa(const db::Parametros& p, const QString& sql) {
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(p);
    db::Consulta q(outra, sql);
    if (!q.proxima())
        return std::nullopt;
    return q.valor(0).toString();
}

struct RegistroDeDuasMesas {
    const char* nome;
    // B reads the row; the call returned saves B's change (another column than
    // A's) over that read.
    std::function<std::function<void()>()> lerEmB;
    std::function<void()> mudarEmA;    // committed
    std::function<void()> excluirEmA;  // committed
    // The column A changes, as another workstation sees it; none once the row is gone.
    std::function<std::optional<QString>()> guardado;
    // What the screen does after a refusal (rolls its transaction back).
    std::function<void()> desfazerEmB = [] {};
    // Where B changes A's column too: what it holds after B's fresh save.
    std::optional<QString> depoisDeB = std::nullopt;
    // B's change handed core::linhaNova for the row as read, where the save
    // takes one: refused before it writes, so A's work stays.
    std::function<void()> gravarEmBSemLinhaLida = {};
};

// An update handed no row as read: refused as the caller's fault, not as a row
// changed elsewhere, and nothing written.
inline void conferirRecusaSemLinhaLida(const std::function<void()>& gravar) {
    try {
        gravar();
        ADD_FAILURE() << "an update with no row as read was written";
    } catch (const core::RegistroAlterado&) {
        ADD_FAILURE() << "refused only because the row had changed";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("sem o registro como foi lido"))) << e.texto().toStdString();
    }
}

// The row must exist, committed, before the call.
inline void conferirRegistroDeDuasMesas(const RegistroDeDuasMesas& caso) {
    SCOPED_TRACE(caso.nome);
    const auto recusado = [&](const std::function<void()>& gravar) {
        try {
            gravar();
            ADD_FAILURE() << "B's save went through over a row that changed since it was read";
        } catch (const core::RegistroAlterado& e) {
            EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Este registro foi alterado ou excluído em outro terminal")))
                << e.texto().toStdString();
        }
        caso.desfazerEmB();
    };

    std::function<void()> deB = caso.lerEmB();
    caso.mudarEmA();
    const std::optional<QString> deA = caso.guardado();
    ASSERT_TRUE(deA.has_value());
    recusado(deB);
    EXPECT_EQ(caso.guardado(), deA);
    if (caso.gravarEmBSemLinhaLida) {
        conferirRecusaSemLinhaLida(caso.gravarEmBSemLinhaLida);
        caso.desfazerEmB();
        EXPECT_EQ(caso.guardado(), deA) << "B's save with no row as read overwrote A's change";
    }

    // read again, B saves its own change and A's stays
    EXPECT_NO_THROW(caso.lerEmB()());
    EXPECT_EQ(caso.guardado(), caso.depoisDeB ? caso.depoisDeB : deA);

    deB = caso.lerEmB();
    caso.excluirEmA();
    recusado(deB);
    EXPECT_EQ(caso.guardado(), std::nullopt) << "the deleted row came back";
}

}  // namespace teste
