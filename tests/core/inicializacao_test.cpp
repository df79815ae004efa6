/*
 * Checks the start-up helpers and the program update. The plain tests feed literal values to text
 * functions. The InicializacaoBanco tests prepare rows through short-lived auto-commit connections
 * and hand the explicit-transaction member connection to the code under test, so a row counted
 * from a fresh connection is one that code committed itself. The Atualizacao tests lay out a small
 * installation in a temporary folder, with the current program at the root and the candidate with
 * its signature in a subfolder. SetUp has to make the key pair and that subfolder before a test
 * can write or sign a candidate.
 */
#include "core/atualizacao.h"
#include "core/inicializacao.h"
#include "core/lojas.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

TEST(Inicializacao, EstacaoClientePeloHost) {
    const struct {
        const char* host;
        bool cliente;
    } casos[] = {{"", false},        {"localhost", false},    {"LocalHost", false}, {"caixa01", false},
                 {"10.0.0.5", false}, {"servidor", true},     {"10.0.0.50", true}};
    for (const auto& c : casos)
        EXPECT_EQ(core::ehEstacaoCliente(QString::fromLatin1(c.host), QStringLiteral("CAIXA01"), QStringLiteral("10.0.0.5")),
                  c.cliente)
            << c.host;
}

// The alias replaces the path when two things hold: a host is given and the file is the fixed
// server file. Without a host, or with another path such as /dados/loja.fdb, the path comes back
// unchanged.
TEST(Inicializacao, ArquivoFixoNoServidorPeloAlias) {
    EXPECT_EQ(core::nomeBancoNoServidor(QStringLiteral("servidor"), core::kArquivoServidor), QStringLiteral("BASE"));
    EXPECT_EQ(core::nomeBancoNoServidor(QString(), core::kArquivoServidor), core::kArquivoServidor);
    EXPECT_EQ(core::nomeBancoNoServidor(QStringLiteral("servidor"), QStringLiteral("/dados/loja.fdb")),
              QStringLiteral("/dados/loja.fdb"));
}

TEST(Inicializacao, VersoesComparadasComoNumeros) {
    EXPECT_LT(core::compararVersoes(QStringLiteral("7.3.9.9"), QStringLiteral("7.3.9.27")), 0);
    EXPECT_GT(core::compararVersoes(QStringLiteral("7.3.10.0"), QStringLiteral("7.3.9.5")), 0);
    EXPECT_EQ(core::compararVersoes(QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.0")), 0);
    EXPECT_LT(core::compararVersoes(QString(), QStringLiteral("0.0.0.1")), 0);
}

TEST(Inicializacao, BancoDaLojaSoComOsCaracteresDoCnpj) {
    EXPECT_EQ(core::arquivoBancoLoja(QStringLiteral("12.345.678/0001-95")),
              QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE12345678000195.fdb"));
    // Letters stay and turn upper-case while the punctuation goes: 12.abc.345/01de-35 gives
    // 12ABC34501DE35.
    EXPECT_EQ(core::arquivoBancoLoja(QStringLiteral("12.abc.345/01de-35")),
              QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE12ABC34501DE35.fdb"));
    // Dots and slashes are dropped too, so the name cannot climb out of the BD folder; X is all
    // that is left.
    EXPECT_EQ(core::arquivoBancoLoja(QStringLiteral("../../x")), QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASEX.fdb"));
}

class InicializacaoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }
    // Runs on a connection of its own, so the statement is committed at once and stays outside the
    // transaction of the member connection.
    void sql(const QString& texto) {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(banco.parametros());
        c.executar(texto);
    }
    // Writes the product and then its stock row, replacing one that already exists for the code.
    // Cost 2.5 and price 4 are fixed here, and the inventory totals below are worked out from
    // them. The texts are spliced into the SQL, so a name with an apostrophe would break the
    // statement.
    void produto(const char* codigo, const char* nome, int situacao, double estoque) {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, TIPO, CST, ALIQUOTA, PRECOCUSTO, PRECOVENDA, "
                           "SITUACAO) values ('%1', '%2', 'UN', 'REVENDA', '000', 17, 2.5, 4, %3)")
                .arg(QLatin1String(codigo), QLatin1String(nome)).arg(situacao));
        sql(QStringLiteral("update or insert into c000100 (CODPRODUTO, ESTOQUE_ATUAL) values ('%1', %2) matching (CODPRODUTO)")
                .arg(QLatin1String(codigo)).arg(estoque));
    }
    // Counts from a new connection, which sees committed rows and nothing else. count(*) yields
    // one row even for an empty year, so the result of proxima() needs no check.
    int linhasInventario(int ano) {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(banco.parametros());
        db::Consulta q(c, QStringLiteral("select count(*) as N from inventario where ano = %1").arg(ano));
        q.proxima();
        return int(q.inteiro(QStringLiteral("N")));
    }
};

TEST_F(InicializacaoBanco, AvisosSoDosPdvsComContingencia) {
    // Columns are filled by position, the terminal and then its pending count; terminal 03 has
    // none and must give no notice.
    sql(QStringLiteral("insert into c000134 values ('02', 3)"));
    sql(QStringLiteral("insert into c000134 values ('03', 0)"));
    EXPECT_EQ(core::avisosContingencia(conexao), QStringList{QStringLiteral("Atenção, o PDV 02 possui 3 contingencias.")});
}

TEST_F(InicializacaoBanco, InventarioDeUmaLinhaPorProdutoAtivo) {
    produto("000001", "BOLA", 0, 10);
    produto("000002", "ARROZ", 0, 4);
    produto("000003", "INATIVO", 1, 7);
    EXPECT_FALSE(core::inventarioGerado(conexao, 2024));
    EXPECT_EQ(core::perguntaInventario(2024),
              QStringLiteral("O Inventário de 2024 Ainda Não foi Gerado.\n        Deseja Criar o Inventário Agora?"));
    QStringList paineis;
    // Returns the number of lines written and calls back once per product, ordered by name: ARROZ
    // (000002) comes before BOLA (000001). The product with situation 1 is left out.
    EXPECT_EQ(core::gerarInventario(conexao, 2024, [&](const QString& t) { paineis << t; }), 2);
    EXPECT_EQ(paineis, (QStringList{QStringLiteral("         000002 ARROZ"), QStringLiteral("         000001 BOLA")}));
    EXPECT_EQ(linhasInventario(2024), 2);
    EXPECT_TRUE(core::inventarioGerado(conexao, 2024));
    db::Consulta q(conexao, QStringLiteral("select data, data_posterior, mes, estoque, custo, venda, total, unidade, tipo "
                                           "from inventario where codproduto = '000001'"));
    ASSERT_TRUE(q.proxima());
    // The inventory closes on the last day of the year asked for, and the later date is the day
    // after it, already in 2025.
    EXPECT_EQ(q.data(QStringLiteral("DATA")), QDate(2024, 12, 31));
    EXPECT_EQ(q.data(QStringLiteral("DATA_POSTERIOR")), QDate(2025, 1, 1));
    EXPECT_EQ(q.inteiro(QStringLiteral("MES")), 12);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("ESTOQUE")), 10);
    // Total is stock times cost, 10 x 2.5 = 25; at the selling price it would be 40.
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("TOTAL")), 25);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("VENDA")), 4);
    EXPECT_EQ(q.texto(QStringLiteral("TIPO")), QStringLiteral("REVENDA"));
}

TEST_F(InicializacaoBanco, InventarioQueFalhaNaoDeixaLinhas) {
    produto("000001", "A", 0, 1);
    produto("000002", "B", 0, 1);
    sql(QStringLiteral("create exception E_TESTE 'falha'"));
    // The trigger refuses the second product, so the failure arrives when the line of 000001 may
    // already be in the transaction. That is the half-done state the rollback has to clear.
    sql(QStringLiteral("create trigger T_TESTE for inventario before insert as begin "
                       "if (new.codproduto = '000002') then exception E_TESTE; end"));
    EXPECT_THROW(core::gerarInventario(conexao, 2023), db::Erro);
    conexao.confirmar();  // an unrelated commit later must not carry half an inventory
    EXPECT_EQ(linhasInventario(2023), 0);
}

TEST_F(InicializacaoBanco, CaixaGeralDatadoHoje) {
    EXPECT_TRUE(core::datarCaixaGeral(conexao, QDate(2030, 5, 6)));
    db::Consulta q(conexao, QStringLiteral("select DATA from c000045 where CODIGO = '000099'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.dataHora(QStringLiteral("DATA")), QDateTime(QDate(2030, 5, 6), QTime(0, 0)));
    q.fechar();
    sql(QStringLiteral("delete from c000045"));
    // With the table empty there is no row to date, and the result says so instead of throwing.
    EXPECT_FALSE(core::datarCaixaGeral(conexao));
}

class Atualizacao : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString chavePublica;
    // Owned by the fixture: SetUp creates it and TearDown frees it. It starts null, which
    // EVP_PKEY_free accepts if SetUp stops early.
    EVP_PKEY* chave = nullptr;

    void SetUp() override {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        ASSERT_EQ(EVP_PKEY_keygen_init(ctx), 1);
        ASSERT_EQ(EVP_PKEY_keygen(ctx, &chave), 1);
        EVP_PKEY_CTX_free(ctx);
        chavePublica = pasta.filePath(QStringLiteral("atualizacao.pem"));
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, chave);
        char* dados = nullptr;
        // The pointer leads into the buffer owned by the BIO, so the bytes are copied and written
        // before BIO_free.
        const long n = BIO_get_mem_data(bio, &dados);
        escrever(chavePublica, QByteArray(dados, int(n)));
        BIO_free(bio);
        // QFile does not create folders, so writing a candidate would fail without this one.
        QDir(pasta.path()).mkpath(QStringLiteral("atualizacao"));
    }
    void TearDown() override { EVP_PKEY_free(chave); }

    // WriteOnly truncates, so a second call replaces the content. A failed ASSERT leaves this
    // helper alone and the calling test goes on.
    static void escrever(const QString& arquivo, const QByteArray& dados) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    // A file that cannot be opened reads as empty.
    static QByteArray ler(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Ed25519 hashes internally, so no digest is named and the data is signed in one call. n
    // enters as the buffer size and comes back as the signature length, 64. The result is raw
    // bytes, which the caller turns into base64 for the .sig file.
    QByteArray assinar(const QByteArray& dados) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, chave);
        unsigned char sig[64];
        size_t n = sizeof sig;
        EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size()));
        EVP_MD_CTX_free(ctx);
        return QByteArray(reinterpret_cast<const char*>(sig), int(n));
    }
    QString novo() const { return pasta.filePath(QStringLiteral("atualizacao/ombrisa")); }
    QString atual() const { return pasta.filePath(QStringLiteral("ombrisa")); }
};

TEST_F(Atualizacao, VersaoMaisNovaComoNumero) {
    // The version is found by its marker in the middle of other bytes. 27 beats 9 as a number
    // though not as text; 8 does not, and a missing candidate means no update.
    escrever(atual(), "x OMBRISA-VERSAO:1.0.0.9 x");
    escrever(novo(), "y OMBRISA-VERSAO:1.0.0.27 y");
    EXPECT_TRUE(core::haAtualizacao(pasta.path(), QStringLiteral("ombrisa")));
    escrever(novo(), "y OMBRISA-VERSAO:1.0.0.8 y");
    EXPECT_FALSE(core::haAtualizacao(pasta.path(), QStringLiteral("ombrisa")));
    QFile::remove(novo());
    EXPECT_FALSE(core::haAtualizacao(pasta.path(), QStringLiteral("ombrisa")));
}

TEST_F(Atualizacao, SoInstalaArquivoComAssinaturaValida) {
    const QByteArray programa = "novo OMBRISA-VERSAO:2.0.0.0";
    escrever(atual(), "velho OMBRISA-VERSAO:1.0.0.0");
    escrever(novo(), programa);
    using R = core::ResultadoAtualizacao;
    // unsigned
    EXPECT_EQ(core::instalarAtualizacao(pasta.path(), QStringLiteral("ombrisa"), chavePublica), R::AssinaturaInvalida);
    // signed, then one byte changed
    escrever(novo() + QStringLiteral(".sig"), assinar(programa).toBase64());
    escrever(novo(), "novo OMBRISA-VERSAO:2.0.0.1");
    EXPECT_EQ(core::instalarAtualizacao(pasta.path(), QStringLiteral("ombrisa"), chavePublica), R::AssinaturaInvalida);
    // A refused install must leave the current program as it was and make no .OLD copy.
    EXPECT_EQ(ler(atual()), QByteArray("velho OMBRISA-VERSAO:1.0.0.0"));
    EXPECT_FALSE(QFile::exists(atual() + QStringLiteral(".OLD")));
    // no key shipped
    escrever(novo(), programa);
    // The signed bytes are back in place, so the missing key file is the sole reason for this
    // refusal.
    EXPECT_EQ(core::instalarAtualizacao(pasta.path(), QStringLiteral("ombrisa"), pasta.filePath(QStringLiteral("x.pem"))),
              R::AssinaturaInvalida);
    EXPECT_EQ(core::instalarAtualizacao(pasta.path(), QStringLiteral("ombrisa"), chavePublica), R::Instalada);
    EXPECT_EQ(ler(atual()), programa);
    // The replaced program is kept beside the new one.
    EXPECT_EQ(ler(atual() + QStringLiteral(".OLD")), QByteArray("velho OMBRISA-VERSAO:1.0.0.0"));
}

}  // namespace
