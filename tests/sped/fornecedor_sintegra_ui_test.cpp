/*
 * Calls the opener that the Sintegra run uses for a supplier and checks which record the
 * registration screen shows. The opener blocks while the screen is modal, so a zero-delay timer
 * queued beforehand runs in the screen's event loop, reads its code and rejects it, letting the
 * call return.
 */
#include "sped/ui/fornecedor_sintegra.h"

#include "cadastros/ui/fornecedor.h"
#include "core/modulo.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Correcting a supplier from the Sintegra run opens its registration, modal,
// on that supplier; the run goes on once it closes.
TEST(FornecedorSintegra, AbreOCadastroNoFornecedorPedido) {
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    auto m = std::make_unique<core::Tfrmmodulo>();
    m->Conexao.abrir(banco.parametros());
    m->econexao2.abrir(banco.parametros());
    m->conn.abrir(banco.parametros());
    m->cod_usuario = QStringLiteral("000001");
    core::definirModulo(std::move(m));
    db::Conexao& c = core::frmmodulo().Conexao;
    for (const char* sql : {"insert into c000009 (CODIGO, NOME, TIPO, UF) values ('000001', 'A', 2, 'SP')",
                            "insert into c000009 (CODIGO, NOME, TIPO, UF) values ('000002', 'B', 2, 'SP')"})
        db::Consulta(c, QString::fromLatin1(sql)).executar();
    c.confirmar();

    // Keeps this marker if the active modal widget is another type or missing when the timer
    // fires, so the comparison fails with a readable value.
    QString mostrado = QStringLiteral("<nenhuma tela>");
    QTimer::singleShot(0, [&] {
        if (auto* tela = qobject_cast<cadastros::Tfrmfornecedor*>(QApplication::activeModalWidget())) {
            mostrado = tela->codigoAtual();
            tela->reject();
        }
    });
    sped::abridorFornecedor(nullptr)(QStringLiteral("000002"));
    EXPECT_EQ(mostrado, QStringLiteral("000002"));
    EXPECT_FALSE(core::frmmodulo().vposicionar);
    core::definirModulo(nullptr);
}

}  // namespace
