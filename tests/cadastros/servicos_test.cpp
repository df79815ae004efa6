/*
 * Runs the service and service-group routines against a test database and checks both what they
 * store and what they refuse. Most tests start from one valid service, save it through the pair of
 * connections, and then look at the service table and the log through a separate connection.
 * Changes pass the row as it was read along with the new values, and deletions pass a callback
 * that grants or denies permission.
 */
#include "cadastros/erro.h"
#include "cadastros/regioes_cidades.h"
#include "cadastros/servicos.h"
#include "cadastro_banco.h"
#include "core/cadastro.h"

#include <gtest/gtest.h>

namespace {

class ServicoBanco : public teste::CadastroBanco {
protected:
    // Only committed rows, through a connection of its own.
    QStringList coluna(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList r;
        while (q.proxima())
            r << q.valor(0).toString();
        return r;
    }
    // A service that passes the checks on name, group and value, so a test spoils only the field
    // it is about. The value is 8000 cents, that is 80.00.
    cadastros::Servico servico() {
        cadastros::Servico s;
        s.CODIGO = QStringLiteral("000001");
        s.SERVICO = QStringLiteral("TROCA D'AGUA");
        s.CODGRUPO = QStringLiteral("7");
        s.VALOR = core::Moeda::deCentavos(8000);
        s.COMISSAO = 5;
        return s;
    }
};

TEST_F(ServicoBanco, RecusasDizemOCampoENadaEhGravado) {
    const struct {
        const char* servico;
        const char* grupo;
        double valor;
        const char* texto;
        const char* campo;
    } casos[] = {
        {"", "000001", 10, "Favor informar o nome do Serviço!", "SERVICO"},
        {"REVISAO", "", 10, "Favor informar o Grupo do Serviço!", "CODGRUPO"},
        {"REVISAO", "000001", 0, "Favor informar o valor do Serviço!", "VALOR"},
    };
    // Each case replaces name, group and value together, but only one of them is unacceptable, so
    // the message and the field name in the error must belong to that one. The second row, for
    // example, has a name and a value of 10 but no group, and must point at CODGRUPO.
    for (const auto& c : casos) {
        cadastros::Servico s = servico();
        s.SERVICO = QString::fromUtf8(c.servico);
        s.CODGRUPO = QString::fromUtf8(c.grupo);
        s.VALOR = core::Moeda::deDouble(c.valor);
        try {
            cadastros::gravarServico(conexoes(), s, true, operador, core::linhaNova);
            ADD_FAILURE() << c.texto;
        } catch (const cadastros::ErroCadastro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.texto));
            EXPECT_EQ(e.titulo(), QStringLiteral("Atenção"));
            EXPECT_EQ(e.campo(), QString::fromUtf8(c.campo));
        }
    }
    EXPECT_TRUE(coluna(QStringLiteral("select CODIGO from c000011")).isEmpty());
}

// A typed group 7 is stored as 000007; a name with a quote travels as a
// parameter; include, change and delete each commit and leave their UCLog line.
TEST_F(ServicoBanco, IncluiAlteraExcluiComLog) {
    cadastros::Servico s = servico();
    cadastros::gravarServico(conexoes(), s, true, operador, core::linhaNova);
    EXPECT_EQ(coluna(QStringLiteral("select SERVICO || '|' || CODGRUPO from c000011")),
              QStringList{QStringLiteral("TROCA D'AGUA|000007")});
    // The row as stored, with group 000007, while s still carries the typed 7. The change needs
    // this copy as the row read before editing.
    const cadastros::Servico lido = *cadastros::lerServico(principal, s.CODIGO);
    s.VALOR = core::Moeda::deCentavos(9550);
    cadastros::gravarServico(conexoes(), s, false, operador, &lido);
    EXPECT_EQ(coluna(QStringLiteral("select VALOR from c000011")), QStringList{QStringLiteral("95.5")});

    // Set only by the second callback, so it proves that the deletion asked for exactly this
    // action at level 4.
    bool perguntou = false;
    // A denied permission must leave the row in place, otherwise the granted deletion below would
    // find nothing to delete.
    EXPECT_THROW(cadastros::excluirServico(conexoes(), s, operador, [](const QString&, int) { return false; }),
                 cadastros::ErroCadastro);
    cadastros::excluirServico(conexoes(), s, operador, [&](const QString& f, int nivel) {
        perguntou = f == QLatin1String("Excluir servico") && nivel == 4;
        return true;
    });
    EXPECT_TRUE(perguntou);
    EXPECT_TRUE(coluna(QStringLiteral("select CODIGO from c000011")).isEmpty());
    // The refused deletion adds no line. The level logged for a deletion is 3, although permission
    // for it is asked at level 4.
    EXPECT_EQ(coluna(QStringLiteral("select UCMsg || '|' || UCNivel from UCLog")),
              (QStringList{QStringLiteral("Incluiu Servicos - TROCA D'AGUA|1"),
                           QStringLiteral("Alterou Servicos - TROCA D'AGUA|2"),
                           QStringLiteral("Excluiu Servicos - TROCA D'AGUA|3")}));
}

// A change or delete of a service removed meanwhile says so and writes nothing.
TEST_F(ServicoBanco, RegistroExcluidoEmOutroLugar) {
    cadastros::Servico s = servico();
    // The service was never inserted, which puts the save in the same position as one whose row
    // has gone since it was read.
    const cadastros::Servico lido = s;
    EXPECT_THROW(cadastros::gravarServico(conexoes(), s, false, operador, &lido), core::RegistroAlterado);
    try {
        // Permission is granted here, so the refusal can only come from the missing row.
        cadastros::excluirServico(conexoes(), s, operador, [](const QString&, int) { return true; });
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Registro não encontrado!!"));
    }
    EXPECT_TRUE(coluna(QStringLiteral("select UCMsg from UCLog")).isEmpty());
}

TEST_F(ServicoBanco, GrupoDigitadoEmMinusculasFicaEmMaiusculas) {
    cadastros::LinhaApoio l{QString(), QStringLiteral("instalação")};
    // The code goes in empty and is filled into l[0] by the save; the checks below rely on that.
    cadastros::gravarApoio(principal, econexao2, cadastros::TabelaApoio::GrupoServico, l, core::linhaNova);
    EXPECT_EQ(coluna(QStringLiteral("select CODIGO || '|' || GRUPO from c000012")),
              QStringList{l[0] + QStringLiteral("|INSTALAÇÃO")});
    // Turning the code into a number drops its leading zeros, as if a user had typed the short
    // form, and codigoGrupoServico has to pad it again before the lookup.
    EXPECT_EQ(cadastros::grupoServico(principal, cadastros::codigoGrupoServico(QString::number(l[0].toInt()))),
              QStringLiteral("INSTALAÇÃO"));
    EXPECT_FALSE(cadastros::grupoServico(principal, QStringLiteral("999999")).has_value());
}

}  // namespace
