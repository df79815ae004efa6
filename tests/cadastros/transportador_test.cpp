/*
 * Checks the rules for carriers, first the pure ones on document type and number, then saving,
 * changing and deleting in a test database. A new carrier draws its code before anything is saved,
 * so a cancelled one has to hand that code back. Documents are put into their punctuated form
 * before they are stored or searched, which lets one comparison serve both ways of typing.
 * Refusals are checked by their text and by what remains in the tables and the log.
 */
#include "cadastros/transportador.h"
#include "cadastros/erro.h"
#include "core/cadastro.h"
#include "cadastro_banco.h"

#include <gtest/gtest.h>

using cadastros::Transportador;

namespace {

class TransportadorBanco : public teste::CadastroBanco {};

// Needs no database, hence a plain TEST without the fixture.
TEST(TransportadorRegras, TipoDocumentoENumero) {
    const struct {
        const char* tipo;
        const char* digitado;
        const char* gravado;  // nullptr: refused with `erro`
        const char* erro;
    } casos[] = {
        {"2", "11222333000181", "11.222.333/0001-81", nullptr},
        {"1", "11222333000181", nullptr, "CPF Inválido!"},
        {"1", "52998224725", "529.982.247-25", nullptr},
        {"1", "529.982.247-25", "529.982.247-25", nullptr},
        {"2", "52998224725", nullptr, "CNPJ Inválido!"},
        {"3", "", nullptr, "Favor digitar 1 ou 2!"},
        {"", "", nullptr, "Favor digitar 1 ou 2!"},
    };
    for (const auto& c : casos) {
        try {
            // Called only for its refusal, so the labels are dropped. An empty type becomes 0 in
            // the toInt below, which is neither 1 nor 2.
            cadastros::rotulosTipoTransportador(QString::fromUtf8(c.tipo));
            const QString doc = cadastros::documentoTransportador(QString::fromUtf8(c.tipo).toInt(),
                                                                  QString::fromUtf8(c.digitado));
            EXPECT_EQ(doc, QString::fromUtf8(c.gravado ? c.gravado : "(recusado)")) << c.tipo << c.digitado;
        } catch (const cadastros::ErroCadastro& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(c.erro ? c.erro : "(aceito)")) << c.tipo << c.digitado;
        }
    }
    EXPECT_EQ(cadastros::rotulosTipoTransportador(QStringLiteral("2")).rg, QStringLiteral("Insc.Est.:"));
    EXPECT_EQ(cadastros::rotulosTransportadorGravado(1).rg, QStringLiteral("C.IDENTID.:"));
    // Padding goes up to five digits and never cuts: 12 becomes 00012, 123456 stays whole, and a
    // null string counts as empty and gives 00000.
    EXPECT_EQ(cadastros::numeroTransportador(QStringLiteral("12")), QStringLiteral("00012"));
    EXPECT_EQ(cadastros::numeroTransportador(QStringLiteral("123456")), QStringLiteral("123456"));
    EXPECT_EQ(cadastros::numeroTransportador(QString()), QStringLiteral("00000"));
    EXPECT_EQ(cadastros::listaUFPlaca().size(), 29);
}

TEST_F(TransportadorBanco, GravaLogaEDevolveCodigoCancelado) {
    // The code is drawn now, before any row exists; the save further down uses it as the key.
    Transportador t = cadastros::novoTransportador(econexao2);
    EXPECT_EQ(t.CODIGO, QStringLiteral("000001"));
    t.TIPO = 2;
    t.NOME = QStringLiteral("TRANSPORTES D'ÁVILA");
    t.CPF = cadastros::documentoTransportador(2, QStringLiteral("11222333000181"));
    cadastros::gravarTransportador(conexoes(), t, true, operador, core::linhaNova);

    // a new one cancelled gives its code back: the next one gets the same
    const Transportador cancelado = cadastros::novoTransportador(econexao2);
    // The code was drawn but never saved, so it can go back. The next draw must return the same
    // code rather than the one after it.
    EXPECT_TRUE(core::devolverCodigoCancelado(econexao2, QStringLiteral("000010"), cancelado.CODIGO));
    EXPECT_EQ(cadastros::novoTransportador(econexao2).CODIGO, cancelado.CODIGO);

    // the duplicate check finds it whether typed with or without punctuation
    for (const char* digitado : {"11222333000181", "11.222.333/0001-81"}) {
        // Both spellings become 11.222.333/0001-81 here, the form stored above. Searching with the
        // raw digits would compare two different texts.
        const auto outro = cadastros::transportadorPorDocumento(
            principal, cadastros::documentoTransportador(2, QString::fromUtf8(digitado)));
        ASSERT_TRUE(outro) << digitado;
        EXPECT_EQ(outro->NOME, QStringLiteral("TRANSPORTES D'ÁVILA"));
    }

    Transportador a = *cadastros::lerTransportador(principal, t.CODIGO);
    // Keeps the row as read while a receives the new plate; the change is saved with both.
    const Transportador lido = a;
    a.PLACA = QStringLiteral("ABC1D23");
    cadastros::gravarTransportador(conexoes(), a, false, operador, &lido);
    try {
        // An insert with the code of an existing carrier. The refusal comes from the database as
        // db::Erro, not from the field checks as ErroCadastro.
        cadastros::gravarTransportador(conexoes(), a, true, operador, core::linhaNova);
        ADD_FAILURE();
    } catch (const db::Erro&) {
        // the key is taken; the failed insert leaves the main connection usable
    }
    // Grants only this action at level 4. If the deletion asked under another name or level, it
    // would be refused and the test would stop on the exception.
    const auto libera = [](const QString& op, int nivel) { return op == QStringLiteral("Excluir transportador") && nivel == 4; };
    cadastros::excluirTransportador(conexoes(), t.CODIGO, operador, libera);
    // Three lines and no more: the failed insert must not leave a second "Incluiu". The texts are
    // compared exactly, including the singular "Transportador" in the deletion line.
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog order by UCNivel")),
              (QList<QStringList>{{QStringLiteral("Incluiu Transportadoras - TRANSPORTES D'ÁVILA"), QStringLiteral("1")},
                                  {QStringLiteral("Alterou Transportadoras - TRANSPORTES D'ÁVILA"), QStringLiteral("2")},
                                  {QStringLiteral("Excluiu Transportador - TRANSPORTES D'ÁVILA"), QStringLiteral("3")}}));
    EXPECT_TRUE(linhas(QStringLiteral("select 1 from c000010")).isEmpty());
}

TEST_F(TransportadorBanco, RecusasSemEscrita) {
    Transportador t = cadastros::novoTransportador(econexao2);
    try {
        // The new carrier still has no name, and the error names that field so a screen can point
        // to it.
        cadastros::gravarTransportador(conexoes(), t, true, operador, core::linhaNova);
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar um nome válido para este transportador!"));
        EXPECT_EQ(e.campo(), QStringLiteral("NOME"));
    }
    t.NOME = QStringLiteral("X");
    // The same object, with the same code, is accepted once the name is filled in, so the earlier
    // refusal left nothing behind that blocks it.
    cadastros::gravarTransportador(conexoes(), t, true, operador, core::linhaNova);
    try {
        cadastros::excluirTransportador(conexoes(), t.CODIGO, operador, [](const QString&, int) { return false; });
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(e.titulo(), QStringLiteral("Erro!"));
    }
    // The denied deletion must leave the carrier as it was.
    EXPECT_EQ(linhas(QStringLiteral("select NOME from c000010")), (QList<QStringList>{{QStringLiteral("X")}}));
}

}  // namespace
