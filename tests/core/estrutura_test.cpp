#include "core/estrutura.h"
#include "db/conexao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

const QStringList kLista = {
    QStringLiteral("C000001.USA_CAIXA_PADRAO_USUARIO"), QStringLiteral("C000001.TEXTO_PADRAO_VENDA"),
    QStringLiteral("C000001.TEXTO_PADRAO_DEVOLUCAO"),   QStringLiteral("C000001.TEXTO_PADRAO_GARANTIA"),
    QStringLiteral("C000003.COD_CAIXA"),                QStringLiteral("C000025.IND_CFOP_VENDA_DENTRO"),
    QStringLiteral("C000025.CODCONTA"),                 QStringLiteral("C000025.IND_CFOP_VENDA_FORA"),
    QStringLiteral("C000025.IND_CFOP_DEVOLUCAO_DENTRO"), QStringLiteral("C000025.IND_CFOP_DEVOLUCAO_FORA"),
    QStringLiteral("C000025.IND_CFOP_GARANTIA_DENTRO"), QStringLiteral("C000025.IND_CFOP_GARANTIA_FORA"),
    QStringLiteral("C000032.CODFILIAL"),                QStringLiteral("C000049.EMAIL_ENVIADO"),
    QStringLiteral("C000061.NATUREZA"),                 QStringLiteral("C000061.HORA"),
    QStringLiteral("C000041.CONTADIG"),                 QStringLiteral("C000041.AGENCIADIG"),
    QStringLiteral("C000064.CONTADIG"),                 QStringLiteral("C000064.CODCONTADIG"),
    QStringLiteral("C000064.AGENCIADIG"),               QStringLiteral("C000064.CONVENIO"),
    QStringLiteral("C000064.CNPJ"),                     QStringLiteral("C000082.SEQUENCIANF"),
    QStringLiteral("C000096.FINALIZADO"),
    QStringLiteral("C000096.CODFILIAL"),                QStringLiteral("C999999.EMAIL_FINANCEIRO"),
    QStringLiteral("AGENDA_PERSONALIZADA.GROUPID"),
};

class Estrutura : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    // An older database: the template without the columns the list adds.
    void SetUp() override {
        conexao.abrir(banco.parametros());
        conexao.executar(QStringLiteral("alter table C000001 drop VERSAOBD"));
        for (const QString& c : kLista) {
            const QStringList partes = c.split(QLatin1Char('.'));
            conexao.executar(QStringLiteral("alter table %1 drop %2").arg(partes[0], partes[1]));
        }
        conexao.confirmar();
    }
};

TEST_F(Estrutura, VersoesComparadasComoTexto) {
    const QStringList todas = QStringList{QStringLiteral("C000001.VERSAOBD")} + kLista;
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")), QStringList{QStringLiteral("C000001.VERSAOBD")});
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("7.3.9.5")), kLista);
    // a second start changes nothing
    EXPECT_TRUE(core::AtualizarEstrutura(conexao, QStringLiteral("10.0")).isEmpty());
}

TEST_F(Estrutura, DezPontoZeroRodaAListaInteiraEmOrdem) {
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("10.0")),
              QStringList{QStringLiteral("C000001.VERSAOBD")} + kLista);
    db::Consulta q(conexao, QStringLiteral("select count(*) as N from rdb$relation_fields where "
                                           "trim(rdb$relation_name) = 'C000064' and trim(rdb$field_name) = 'CONVENIO'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 1);
}

// A database made by this program's first versions has no certificate column:
// every start adds it, whatever the version.
TEST_F(Estrutura, ColunaDoCertificadoDaNfeEmQualquerVersao) {
    conexao.executar(QStringLiteral("alter table C000001 drop NFE_CERTIFICADO"));
    conexao.confirmar();
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")),
              (QStringList{QStringLiteral("C000001.VERSAOBD"), QStringLiteral("C000001.NFE_CERTIFICADO")}));
}

// A database made before the labels' cost code letters were a setting gains their column.
TEST_F(Estrutura, ColunaDoCodigoDeCustoDasEtiquetas) {
    conexao.executar(QStringLiteral("alter table C000001 drop ETIQUETA_CODIGO_CUSTO"));
    conexao.confirmar();
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")),
              (QStringList{QStringLiteral("C000001.VERSAOBD"), QStringLiteral("C000001.ETIQUETA_CODIGO_CUSTO")}));
}

// A database made before invoices were imported from the outside point of
// sale gains the sale's reference column at every start, and then its key,
// so the same sale can never make two invoices.
TEST_F(Estrutura, ReferenciaDaVendaDoPdvNaNotaEmQualquerVersao) {
    conexao.executar(QStringLiteral("drop index IX_C000061_REFERENCIA_PDV"));
    conexao.executar(QStringLiteral("alter table C000061 drop REFERENCIA_PDV"));
    conexao.confirmar();
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")),
              (QStringList{QStringLiteral("C000001.VERSAOBD"), QStringLiteral("C000061.REFERENCIA_PDV")}));
    EXPECT_EQ(core::GarantirIndices(conexao), QStringList{QStringLiteral("IX_C000061_REFERENCIA_PDV")});
    conexao.executar(QStringLiteral("insert into c000061 (CODIGO, REFERENCIA_PDV) values ('000001', '12|2026-03-10|3')"));
    EXPECT_ANY_THROW(
        conexao.executar(QStringLiteral("insert into c000061 (CODIGO, REFERENCIA_PDV) values ('000002', '12|2026-03-10|3')")));
}

// A database made when the slips' payment form held 20 characters: every start widens it to a payment
// form name's 25, keeping the stored form, so any payment form can then be chosen.
TEST_F(Estrutura, FormaDePagamentoDoBoletoAlargadaNoBancoVivo) {
    conexao.executar(QStringLiteral("alter table C000001 drop BOLETO_FORMAPGTO"));
    conexao.executar(QStringLiteral("alter table C000001 add BOLETO_FORMAPGTO VARCHAR(20)"));
    conexao.confirmar();
    conexao.executar(QStringLiteral("update C000001 set BOLETO_FORMAPGTO = 'BOLETO BANCARIO'"));
    conexao.confirmar();
    const QString longa = QStringLiteral("CARTAO DE CREDITO PARCELA");
    ASSERT_EQ(longa.size(), 25);
    EXPECT_THROW(conexao.executar(QStringLiteral("update C000001 set BOLETO_FORMAPGTO = '%1'").arg(longa)), db::Erro);
    conexao.desfazer();

    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")),
              (QStringList{QStringLiteral("C000001.VERSAOBD"), QStringLiteral("C000001.BOLETO_FORMAPGTO")}));
    {
        db::Consulta q(conexao, QStringLiteral("select BOLETO_FORMAPGTO from C000001"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.texto(QStringLiteral("BOLETO_FORMAPGTO")), QStringLiteral("BOLETO BANCARIO"));
    }
    conexao.executar(QStringLiteral("update C000001 set BOLETO_FORMAPGTO = '%1'").arg(longa));
    conexao.confirmar();
    db::Consulta q(conexao, QStringLiteral("select BOLETO_FORMAPGTO from C000001"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("BOLETO_FORMAPGTO")), longa);
    // a second start, and a column already wider, change nothing
    EXPECT_TRUE(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")).isEmpty());
    EXPECT_FALSE(core::GarantirLargura(conexao, QStringLiteral("C000001"), QStringLiteral("BOLETO_FORMAPGTO"), 20));
}

// A sales table made before the quotes and the freight wrote these columns: every start adds them.
TEST_F(Estrutura, ColunasDaVendaEmQualquerVersao) {
    const QStringList colunas = {QStringLiteral("NRVENDA"),          QStringLiteral("HORA"),
                                 QStringLiteral("CLIENTE"),          QStringLiteral("CODTRANSPORTADOR"),
                                 QStringLiteral("CODVEICULO"),       QStringLiteral("FRETE_VALOR"),
                                 QStringLiteral("FRETE_OBS"),        QStringLiteral("FRETE_LANCAR")};
    QStringList esperado{QStringLiteral("C000001.VERSAOBD")};
    for (const QString& c : colunas) {
        conexao.executar(QStringLiteral("alter table C000048 drop %1").arg(c));
        esperado << QStringLiteral("C000048.") + c;
    }
    conexao.confirmar();
    EXPECT_EQ(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")), esperado);
    EXPECT_TRUE(core::AtualizarEstrutura(conexao, QStringLiteral("8.0")).isEmpty());
}

TEST_F(Estrutura, TabelaAusenteEColunaEmOutraCaixa) {
    conexao.executar(QStringLiteral("drop table AGENDA_PERSONALIZADA"));
    conexao.confirmar();
    const QStringList r = core::AtualizarEstrutura(conexao, QStringLiteral("7.3.9.5"));
    EXPECT_FALSE(r.contains(QStringLiteral("AGENDA_PERSONALIZADA.GROUPID")));
    EXPECT_EQ(r.size(), kLista.size());
    EXPECT_FALSE(core::GarantirCampo(conexao, QStringLiteral("c000064"), QStringLiteral("convenio"),
                                     QStringLiteral("VARCHAR(20)")));
}

}  // namespace

namespace {

// A database made before the lookups' indexes and the movements' key.
TEST(EstruturaIndices, BancoAntigoGanhaOsIndicesEAChaveQuandoPode) {
    teste::BancoTeste banco;
    db::Conexao c(db::Modo::Explicito);
    c.abrir(banco.parametros());
    // a database made now has them all already: the list matches the schema
    EXPECT_TRUE(core::GarantirIndices(c).isEmpty());

    const QStringList indices = {QStringLiteral("IX_C000025_CODBARRA"), QStringLiteral("IX_C000025_PRODUTO"),
                                 QStringLiteral("IX_C000025_CODFORNECEDOR"), QStringLiteral("IX_C000025_CODMARCA"),
                                 QStringLiteral("IX_C000032_CODPRODUTO_DATA"), QStringLiteral("IX_C000007_NOME_AI"),
                                 QStringLiteral("IX_C000007_CPF_DIGITOS")};
    for (const QString& i : indices)
        c.executar(QStringLiteral("drop index ") + i);
    c.executar(QStringLiteral("alter table c000032 drop constraint PK_C000032"));
    c.confirmar();
    // two movements under one code, as an older database may hold
    c.executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO) values ('0000000001', '000001')"));
    c.executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO) values ('0000000001', '000002')"));
    c.confirmar();

    EXPECT_EQ(core::GarantirIndices(c), indices);  // the key waits for the duplicate to go
    c.executar(QStringLiteral("delete from c000032 where CODPRODUTO = '000002'"));
    c.confirmar();
    EXPECT_EQ(core::GarantirIndices(c), QStringList{QStringLiteral("PK_C000032")});
    EXPECT_TRUE(core::GarantirIndices(c).isEmpty());
    EXPECT_ANY_THROW(
        c.executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO) values ('0000000001', '000003')")));
}

// A database that already holds two output invoices with one number, model
// and series: the start goes on without the key and names them; entry
// invoices and invoices without a number never count. Once mended, the key is
// made and holds.
TEST(EstruturaIndices, ChaveUnicaSobreRepetidosNomeiaOsRepetidos) {
    teste::BancoTeste banco;
    db::Conexao c(db::Modo::Explicito);
    c.abrir(banco.parametros());
    c.executar(QStringLiteral("drop index IX_C000061_NUMERO_UNICO"));
    c.confirmar();
    for (const char* s : {"('A1', '000121', '55', '1', 'S')", "('A2', '000121', '55', '1', null)",
                          "('A3', '000121', '55', '2', 'S')", "('A4', '000121', '55', '1', 'E')",
                          "('A5', null, '55', '1', 'S')", "('A6', null, '55', '1', 'S')",
                          "('A7', '000007', '01', '', 'S')", "('A8', '000007', '01', '', 'S')",
                          "('A9', '000007', '01', '', 'S')"})
        c.executar(QStringLiteral("insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF, MOVIMENTO) values ") +
                   QLatin1String(s));
    c.confirmar();
    QStringList avisos;
    EXPECT_TRUE(core::GarantirIndices(c, &avisos).isEmpty());
    EXPECT_EQ(avisos, QStringList{QStringLiteral(
                          "Notas fiscais de saída com o mesmo número, modelo e série impedem a criação da chave "
                          "IX_C000061_NUMERO_UNICO: nº 000007 modelo 01 série - (3 notas); nº 000121 modelo 55 série 1 "
                          "(2 notas). Corrija ou exclua as repetidas; a chave será criada na próxima abertura do "
                          "sistema.")});
    c.executar(QStringLiteral("delete from c000061 where CODIGO in ('A2', 'A8', 'A9')"));
    c.confirmar();
    avisos.clear();
    EXPECT_EQ(core::GarantirIndices(c, &avisos), QStringList{QStringLiteral("IX_C000061_NUMERO_UNICO")});
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_ANY_THROW(c.executar(QStringLiteral("insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF) values "
                                               "('B1', '000121', '55', '1')")));
}

// The start's checks are skipped once a start found nothing left to do with
// the same lists; a check held back, or other lists, run them again.
TEST(EstruturaConferida, PuladaSoDepoisDeCompletaComAsMesmasListas) {
    teste::BancoTeste banco;
    db::Conexao c(db::Modo::Explicito);
    c.abrir(banco.parametros());
    auto guardada = [&c] {
        db::Consulta q(c, QStringLiteral("select count(*) as N from ESTRUTURA_CONFERIDA"));
        q.proxima();
        return q.inteiro(QStringLiteral("N"));
    };
    // a database made before the fingerprint was kept, lacking a column, and
    // holding two movements under one code where the key is missing
    c.executar(QStringLiteral("drop table ESTRUTURA_CONFERIDA"));
    c.executar(QStringLiteral("alter table C000001 drop ETIQUETA_CODIGO_CUSTO"));
    c.executar(QStringLiteral("alter table c000032 drop constraint PK_C000032"));
    c.confirmar();
    c.executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO) values ('0000000001', '000001')"));
    c.executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO) values ('0000000001', '000002')"));
    c.confirmar();

    EXPECT_TRUE(core::ConferirEstrutura(c, QStringLiteral("8.0")));
    EXPECT_FALSE(core::GarantirCampo(c, QStringLiteral("C000001"), QStringLiteral("ETIQUETA_CODIGO_CUSTO"),
                                     QStringLiteral("VARCHAR(10)")));
    // the key still waits for the duplicate: nothing kept, the next start checks again
    EXPECT_TRUE(core::ConferirEstrutura(c, QStringLiteral("8.0")));
    c.executar(QStringLiteral("delete from c000032 where CODPRODUTO = '000002'"));
    c.confirmar();
    EXPECT_TRUE(core::ConferirEstrutura(c, QStringLiteral("8.0")));
    EXPECT_EQ(guardada(), 1);
    EXPECT_ANY_THROW(
        c.executar(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO) values ('0000000001', '000003')")));
    c.desfazer();

    EXPECT_FALSE(core::ConferirEstrutura(c, QStringLiteral("8.0")));
    // an older version checks the longer list once, then skips it too
    EXPECT_TRUE(core::ConferirEstrutura(c, QStringLiteral("7.3.9.5")));
    EXPECT_FALSE(core::ConferirEstrutura(c, QStringLiteral("7.3.9.5")));
    EXPECT_EQ(guardada(), 1);
}

}  // namespace
