#include "core/cadastro.h"
#include "core/configuracoes.h"
#include "core/cript.h"
#include "core/erro.h"
#include "core/inicializacao.h"
#include "core/lojas.h"
#include "core/modulo.h"
#include "core/usuarios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/registro_alterado.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// All three pass the check-digit test; the third has letters, so names and validation must accept
// more than digits.
const QString kCnpj1 = QStringLiteral("11.222.333/0001-81");
const QString kCnpj2 = QStringLiteral("11.444.777/0001-61");
const QString kCnpj3 = QStringLiteral("12.ABC.345/01DE-35");

// A server folder with the main file, the reference and the report file,
// and a data module working on the main file.
class Lojas : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    // Replaces the dialogs for the whole test, so a message cannot stop the run.
    teste::RoteiroInstalado dialogos;
    QString bd;

    // The order matters: folders are redirected before any path is mapped, the files are copied
    // and marked before the module opens the main one, and the first store gets its data last,
    // through the module.
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        bd = pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD"));
        QDir().mkpath(bd);
        QDir(pasta.path()).mkpath(QStringLiteral("ini"));
        for (const char* nome : {"BASE.fdb", "BASEREF.fdb", "RELATORIO.fdb"})
            ASSERT_TRUE(QFile::copy(banco.arquivo(), bd + QLatin1Char('/') + QString::fromLatin1(nome)));
        QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
        ASSERT_TRUE(com.open(QIODevice::WriteOnly));
        com.write("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\nloc-001 C:\\Ombrisa\\Server\\BD\\RELATORIO.fdb\r\n");
        com.close();
        // what tells each database apart
        marcar(QStringLiteral("BASE.fdb"), QStringLiteral("000001"), QStringLiteral("DA BASE"));
        // The reference gets another code and product than the main file, so a copy shows its
        // origin.
        marcar(QStringLiteral("BASEREF.fdb"), QStringLiteral("000002"), QStringLiteral("DA REFERENCIA"));
        core::definirModulo(core::criarModulo());
        db::Conexao& c = m().Conexao;
        // Gives the first store a CNPJ, and with it a database name of its own.
        db::Consulta(c, QStringLiteral("update c000004 set CNPJ = :C, FILIAL = 'PRIMEIRA' where CODIGO = '000001'"))
            .param(QStringLiteral("C"), kCnpj1)
            .executar();
        // These three belong to the company record and have no counterpart in what a store saves;
        // the tests check that they survive.
        db::Consulta(c, QStringLiteral("update c999999 set HOMEPAGE = 'www.loja.com.br', CELULAR = '(11)99999-0000', "
                                       "LOGO = :L"))
            .param(QStringLiteral("L"), QByteArray("\x89PNG logo", 9))
            .executar();
        // Without the commit, other connections would not see these rows.
        c.confirmar();
    }
    // Drops the module while the temporary folder and the test database, which are members, still
    // exist.
    void TearDown() override { core::definirModulo(nullptr); }

    core::Tfrmmodulo& m() { return core::frmmodulo(); }
    QString arquivo(const QString& cnpj) { return platform::mapearCaminho(core::arquivoBancoLoja(cnpj)); }

    // The connection lasts for this call alone, so nothing here keeps the file open when a test
    // copies it later.
    void marcar(const QString& nome, const QString& codigo, const QString& produto) {
        db::Parametros p = banco.parametros();
        p.arquivo = bd + QLatin1Char('/') + nome;
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(p);
        db::Consulta(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values (:C, :P)"))
            .param(QStringLiteral("C"), codigo)
            .param(QStringLiteral("P"), produto)
            .executar();
    }
    // Products and stores of a database file.
    QStringList conteudo(const QString& caminho, const QString& sql) {
        db::Parametros p = banco.parametros();
        p.arquivo = caminho;
        db::Conexao c(db::Modo::Explicito);
        c.abrir(p);
        db::Consulta q(c, sql);
        QStringList r;
        while (q.proxima())
            r << q.texto(q.nomeColuna(0));
        return r;
    }
    QStringList produtos(const QString& caminho) {
        return conteudo(caminho, QStringLiteral("select PRODUTO from c000025 order by CODIGO"));
    }
    QStringList lojas(const QString& caminho) {
        return conteudo(caminho, QStringLiteral("select FILIAL from c000004 order by CODIGO"));
    }

    // Fills a new store with the next code and the defaults, then sets name and CNPJ. Nothing is
    // written until the result goes to gravarLoja, and lida stays empty because there is no
    // earlier row.
    core::GravacaoLoja nova(const QString& nome, const QString& cnpj) {
        core::GravacaoLoja g;
        g.nova = true;
        g.loja = core::novaLoja(m().econexao2);
        g.loja[QStringLiteral("FILIAL")] = nome;
        g.loja[QStringLiteral("CNPJ")] = cnpj;
        return g;
    }
};

TEST_F(Lojas, AlterarALojaCopiaParaOEmitenteEGuardaOQueSoEleTem) {
    core::GravacaoLoja g;
    g.loja = core::lerLoja(m().Conexao, QStringLiteral("000001"));
    // loja carries the edits and lida the row as it was read; gravarLoja needs both to notice a
    // change made elsewhere in between.
    g.lida = g.loja;
    g.loja[QStringLiteral("FILIAL")] = QStringLiteral("MERCADO CENTRAL LTDA");
    g.loja[QStringLiteral("FANTASIA")] = QStringLiteral("CENTRAL");
    g.loja[QStringLiteral("CIDADE")] = QStringLiteral("CAMPINAS");
    g.loja[QStringLiteral("COMPLEMENTO")] = QString(50, QLatin1Char('C'));  // wider than the company's column
    g.loja[QStringLiteral("CONHECIMENTO")] = 3;
    const core::ResultadoLoja r = core::gravarLoja(m(), g);
    EXPECT_FALSE(r.lojaCriada);
    EXPECT_FALSE(r.multiloja);

    db::Conexao outra(db::Modo::Explicito);  // committed
    // Reads through a second connection, which proves that the save committed.
    outra.abrir(m().Conexao.parametros());
    const core::CamposRegistro e = core::lerRegistroEmitente(outra);
    EXPECT_EQ(e.value(QStringLiteral("NOME")).toString(), QStringLiteral("MERCADO CENTRAL LTDA"));
    EXPECT_EQ(e.value(QStringLiteral("FANTASIA")).toString(), QStringLiteral("CENTRAL"));
    EXPECT_EQ(e.value(QStringLiteral("CIDADE")).toString(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(e.value(QStringLiteral("CNPJ")).toString(), kCnpj1);
    EXPECT_EQ(e.value(QStringLiteral("CODIGO")).toString(), QStringLiteral("000001"));
    EXPECT_EQ(e.value(QStringLiteral("CONHECIMENTO")).toInt(), 3);
    // The store column takes the 50 characters while the company's holds 30, so the copy is cut
    // instead of failing.
    EXPECT_EQ(e.value(QStringLiteral("COMPLEMENTO")).toString(), QString(30, QLatin1Char('C')));
    // Fields the store does not have must come through the copy untouched.
    EXPECT_EQ(e.value(QStringLiteral("HOMEPAGE")).toString(), QStringLiteral("www.loja.com.br"));
    EXPECT_EQ(e.value(QStringLiteral("CELULAR")).toString(), QStringLiteral("(11)99999-0000"));
    EXPECT_EQ(e.value(QStringLiteral("LOGO")).toByteArray(), QByteArray("\x89PNG logo", 9));
    EXPECT_EQ(core::lerLoja(outra, QStringLiteral("000001")).value(QStringLiteral("FILIAL")).toString(),
              QStringLiteral("MERCADO CENTRAL LTDA"));
    // The module's own copy of the company name follows the save, without a reload by the caller.
    EXPECT_EQ(m().vemp_nome, QStringLiteral("MERCADO CENTRAL LTDA"));

    g.logo = core::Logo::Apagar;
    // The first save changed the row, so it has to be read again; the old lida would now look like
    // someone else's change.
    g.lida = core::lerLoja(m().Conexao, QStringLiteral("000001"));
    core::gravarLoja(m(), g);
    EXPECT_TRUE(core::lerRegistroEmitente(m().Conexao).value(QStringLiteral("LOGO")).isNull());
}

TEST_F(Lojas, SegundaLojaCriaOsDoisBancosETerceiraSoODaReferencia) {
    // Going from one store to two splits the data: the first store gets a copy of the main file
    // and the second a copy of the reference.
    const core::ResultadoLoja r = core::gravarLoja(m(), nova(QStringLiteral("SEGUNDA"), kCnpj2));
    EXPECT_TRUE(r.lojaCriada);
    EXPECT_TRUE(r.multiloja);
    // the first store keeps everything recorded so far; the second starts from the reference
    EXPECT_EQ(produtos(arquivo(kCnpj1)), QStringList{QStringLiteral("DA BASE")});
    // Each store's file lists that store alone, while the main file lists them all.
    EXPECT_EQ(lojas(arquivo(kCnpj1)), QStringList{QStringLiteral("PRIMEIRA")});
    EXPECT_EQ(produtos(arquivo(kCnpj2)), QStringList{QStringLiteral("DA REFERENCIA")});
    EXPECT_EQ(lojas(arquivo(kCnpj2)), QStringList{QStringLiteral("SEGUNDA")});
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")), (QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA")}));
    // Creating a store moves the module to the new store's database.
    EXPECT_EQ(m().Conexao.parametros().arquivo, arquivo(kCnpj2));
    // the new database's company stays the reference's until the store is saved there
    EXPECT_EQ(core::lerRegistroEmitente(m().Conexao).value(QStringLiteral("NOME")).toString(), QStringLiteral("EMPRESA"));

    // With the first store's file gone, a third store shows that the copy of the main file belongs
    // to the step from one store to two and is not repeated.
    ASSERT_TRUE(QFile::remove(arquivo(kCnpj1)));
    // The module is still on the second store's database after the save above; the next store is
    // created from the main file.
    core::abrirBancoPrincipal(m(), core::kArquivoServidor);
    EXPECT_TRUE(core::gravarLoja(m(), nova(QStringLiteral("TERCEIRA"), kCnpj3)).lojaCriada);
    EXPECT_FALSE(QFile::exists(arquivo(kCnpj1)));
    EXPECT_EQ(produtos(arquivo(kCnpj3)), QStringList{QStringLiteral("DA REFERENCIA")});
    EXPECT_EQ(lojas(arquivo(kCnpj3)), QStringList{QStringLiteral("TERCEIRA")});
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")).size(), 3);
}

TEST_F(Lojas, BancoJaExistenteFicaEALojaEGravadaSoComoLinha) {
    // A file with the second store's name is there before the save, and the extra product proves
    // afterwards that it was not replaced.
    ASSERT_TRUE(QFile::copy(bd + QStringLiteral("/BASE.fdb"), arquivo(kCnpj2)));
    marcar(QFileInfo(arquivo(kCnpj2)).fileName(), QStringLiteral("000009"), QStringLiteral("JA ESTAVA"));
    const core::ResultadoLoja r = core::gravarLoja(m(), nova(QStringLiteral("SEGUNDA"), kCnpj2));
    // No database was made, so the store counts as not created, although its row is added to the
    // main file.
    EXPECT_FALSE(r.lojaCriada);
    EXPECT_TRUE(r.multiloja);
    EXPECT_EQ(produtos(arquivo(kCnpj2)), (QStringList{QStringLiteral("DA BASE"), QStringLiteral("JA ESTAVA")}));
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")), (QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA")}));
    // The module changes database when one is created; here it stays where it was.
    EXPECT_EQ(m().Conexao.parametros().arquivo, bd + QStringLiteral("/BASE.fdb"));
}

// Each case fails at one check: a blank name (spaces count as blank, and no CNPJ is needed to
// fail), a CNPJ with the wrong last digit, one that is a path, and a missing reference file. After
// each, the main file must list one store and no database file may be added.
TEST_F(Lojas, FalhasNaoGravamLinhaNemDeixamArquivo) {
    const struct {
        const char* nome;
        QString cnpj;
        bool semReferencia;
        const char* inicioMensagem;
    } casos[] = {
        {"", kCnpj2, false, "Favor informar um nome válido para esta empresa!"},
        {"   ", QString(), false, "Favor informar um nome válido para esta empresa!"},
        {"SEGUNDA", QStringLiteral("11.444.777/0001-62"), false, "CNPJ Inválido!"},
        {"SEGUNDA", QStringLiteral("../../etc/x"), false, "CNPJ Inválido!"},
        {"SEGUNDA", kCnpj2, true, "Não foi possível criar o banco de dados da loja a partir de BASEREF.fdb: "},
    };
    for (const auto& c : casos) {
        if (c.semReferencia) {
            // Under the .old name the file also leaves the *.fdb count, so 2 are expected instead
            // of 3. It is not renamed back, so this case has to stay last.
            ASSERT_TRUE(QFile::rename(bd + QStringLiteral("/BASEREF.fdb"), bd + QStringLiteral("/BASEREF.old")));
        }
        try {
            core::gravarLoja(m(), nova(QString::fromUtf8(c.nome), c.cnpj));
            // Reached when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.nome;
        } catch (const core::Erro& e) {
            EXPECT_TRUE(e.texto().startsWith(QString::fromUtf8(c.inicioMensagem))) << e.texto().toStdString();
        }
        EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")), QStringList{QStringLiteral("PRIMEIRA")});
        EXPECT_EQ(QDir(bd).entryList({QStringLiteral("*.fdb")}).size(), c.semReferencia ? 2 : 3) << c.nome;
    }
}

// A step after the copies fails: the databases this save made go, the main
// file keeps one store, and a database that was already there stays.
TEST_F(Lojas, FalhaDepoisDasCopiasApagaSoOsBancosQueElaCriou) {
    // Makes a database refuse one kind of change to the stores table, by a trigger that raises an
    // exception. The trigger is part of the file, so it goes along into each copy.
    const auto recusar = [&](const QString& nome, const char* evento) {
        db::Parametros p = banco.parametros();
        p.arquivo = bd + QLatin1Char('/') + nome;
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(p);
        c.executar(QStringLiteral("create exception E_LOJA 'recusado'"));
        c.executar(QStringLiteral("create trigger T_LOJA for c000004 %1 as begin exception E_LOJA; end")
                       .arg(QLatin1String(evento)));
    };
    // Sorted by name, so two listings can be compared directly.
    const auto bancos = [&] { return QDir(bd).entryList({QStringLiteral("*.fdb")}, QDir::Files, QDir::Name); };
    const QStringList inicio = bancos();

    // the new database's own store row cannot be rewritten
    recusar(QStringLiteral("BASEREF.fdb"), "before delete");
    // The copy of the reference brings the delete trigger with it, so the step that replaces the
    // store row fails inside the new database, after both copies were made.
    EXPECT_THROW(core::gravarLoja(m(), nova(QStringLiteral("SEGUNDA"), kCnpj2)), db::Erro);
    EXPECT_EQ(bancos(), inicio);
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")), QStringList{QStringLiteral("PRIMEIRA")});
    // The module must be back on the main file, since the database it would have moved to is gone.
    EXPECT_EQ(m().Conexao.parametros().arquivo, bd + QStringLiteral("/BASE.fdb"));

    // the main file refuses the row; the first store's database was already there
    ASSERT_TRUE(QFile::remove(bd + QStringLiteral("/BASEREF.fdb")));
    // A fresh reference without the trigger, so that this time the new database can be prepared
    // and the failure comes from the main file.
    ASSERT_TRUE(QFile::copy(banco.arquivo(), bd + QStringLiteral("/BASEREF.fdb")));
    // Now the first store's file exists before the save, so undoing the save must not take it
    // away.
    ASSERT_TRUE(QFile::copy(banco.arquivo(), arquivo(kCnpj1)));
    const QStringList comPrimeira = bancos();
    recusar(QStringLiteral("BASE.fdb"), "before insert");
    EXPECT_THROW(core::gravarLoja(m(), nova(QStringLiteral("SEGUNDA"), kCnpj2)), db::Erro);
    // The second store's file is gone and the first store's is still there.
    EXPECT_EQ(bancos(), comPrimeira);
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")), QStringList{QStringLiteral("PRIMEIRA")});
}

// Without a CNPJ the first store's database name is the main file itself.
TEST_F(Lojas, SegundaLojaComAPrimeiraSemCnpjDeixaAPrimeiraNoArquivoPrincipal) {
    // An empty CNPJ gives the name BASE.fdb, so there is nothing to copy for the first store.
    db::Consulta(m().Conexao, QStringLiteral("update c000004 set CNPJ = null")).executar();
    m().Conexao.confirmar();
    EXPECT_TRUE(core::gravarLoja(m(), nova(QStringLiteral("SEGUNDA"), kCnpj2)).lojaCriada);
    // The three files of the fixture plus the second store's.
    EXPECT_EQ(QDir(bd).entryList({QStringLiteral("*.fdb")}).size(), 4);
    EXPECT_EQ(platform::mapearCaminho(core::arquivoBancoLoja(QString())), bd + QStringLiteral("/BASE.fdb"));
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")).size(), 2);
}

TEST_F(Lojas, NovaLojaSemCnpjFicaNoBancoAtual) {
    core::GravacaoLoja g = nova(QStringLiteral("DEPOSITO"), QString());
    // Codes go on from the highest in use: 000001 exists, so the new store gets 000002.
    EXPECT_EQ(g.loja.value(QStringLiteral("CODIGO")).toString(), QStringLiteral("000002"));
    EXPECT_EQ(g.loja.value(QStringLiteral("TIPO")).toInt(), 1);
    EXPECT_EQ(g.loja.value(QStringLiteral("OPTANTE_SIMPLES")).toString(), QStringLiteral("N"));
    EXPECT_TRUE(core::gravarLoja(m(), g).multiloja);
    // Without a CNPJ there is no database to name, so no file is added and the module stays on the
    // main one.
    EXPECT_EQ(QDir(bd).entryList({QStringLiteral("*.fdb")}).size(), 3);
    // The company record there takes the data of the store saved last.
    EXPECT_EQ(core::lerRegistroEmitente(m().Conexao).value(QStringLiteral("NOME")).toString(), QStringLiteral("DEPOSITO"));
}

// The rule depends on the column: postal codes, phones and documents get their punctuation, and
// numbers are padded to five digits, so "12" gives 00012. Text already formatted stays the same,
// which lets a field be left twice. A number longer than five digits is not cut. Empty text stays
// empty except in a number, which becomes 00000. A wrong CNPJ comes back as typed, with the flag
// set.
TEST(LojasCampos, RegrasAoSairDoCampo) {
    const struct {
        const char* coluna;
        const char* texto;
        const char* esperado;
        bool invalido;
    } casos[] = {
        {"CEP", "12345678", "12345-678", false},
        {"CEP", "12345-678", "12345-678", false},
        {"CONTADOR_CEP", "01310100", "01310-100", false},
        {"TELEFONE", "1932345678", "(19)3234-5678", false},
        {"CONTADOR_FAX", "1132345678", "(11)3234-5678", false},
        {"CONTADOR_CPF", "52998224725", "529.982.247-25", false},
        {"CONTADOR_CNPJ", "11222333000181", "11.222.333/0001-81", false},
        {"CONTADOR_CNPJ", "11.222.333/0001-81", "11.222.333/0001-81", false},
        {"CONTADOR_CNPJ", "11222333000182", "11222333000182", true},
        {"NUMERO", "12", "00012", false},
        {"CONTADOR_NUMERO", "", "00000", false},
        {"NUMERO", "123456", "123456", false},
        {"CEP", "", "", false},
    };
    for (const auto& c : casos) {
        const core::CampoLoja r = core::regraCampoLoja(QString::fromLatin1(c.coluna), QString::fromLatin1(c.texto));
        EXPECT_EQ(r.texto, QString::fromLatin1(c.esperado)) << c.coluna << " " << c.texto;
        EXPECT_EQ(r.invalido, c.invalido) << c.coluna << " " << c.texto;
    }
    // Codes 1 and 2 give S, and 3 gives N.
    EXPECT_EQ(core::optanteSimplesDoCrt(QStringLiteral("1")), QStringLiteral("S"));
    EXPECT_EQ(core::optanteSimplesDoCrt(QStringLiteral("2")), QStringLiteral("S"));
    EXPECT_EQ(core::optanteSimplesDoCrt(QStringLiteral("3")), QStringLiteral("N"));
}

TEST_F(Lojas, FiliaisGravadasNaHoraELocalizadasPorParametro) {
    // The flag says that the row is new, and linhaNova stands where an update passes the row it
    // read.
    core::gravarFilial(m().Conexao, QStringLiteral("000002"), QStringLiteral("Filial Norte"), QStringLiteral("15"), true, core::linhaNova);
    core::gravarFilial(m().Conexao, QStringLiteral("000003"), QStringLiteral("FILIAL O'SUL"), QStringLiteral("7"), true, core::linhaNova);
    // The update passes this row back so that a change made since the reading can be noticed.
    const core::CamposRegistro norte = core::lerLoja(m().Conexao, QStringLiteral("000002"));
    core::gravarFilial(m().Conexao, QStringLiteral("000002"), QStringLiteral("FILIAL NORTE"), QStringLiteral("16"), false, &norte);
    // The list comes from another connection and no commit was made here, so gravarFilial commits
    // by itself.
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")),
              (QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("FILIAL NORTE"), QStringLiteral("FILIAL O'SUL")}));
    // With false the text is matched from the start, ignoring case and accents: "filial" finds
    // both branches, and "fílial ó'" finds O'SUL. With true the whole name must match, case
    // included.
    const auto achados = core::localizarFiliais(m().Conexao, QStringLiteral("filial"), false);
    ASSERT_EQ(achados.size(), 2);
    EXPECT_EQ(achados[0].first, QStringLiteral("000002"));
    EXPECT_EQ(core::localizarFiliais(m().Conexao, QStringLiteral("fílial ó'"), false).size(), 1);
    EXPECT_EQ(core::localizarFiliais(m().Conexao, QStringLiteral("FILIAL O'SUL"), true).size(), 1);
    EXPECT_TRUE(core::localizarFiliais(m().Conexao, QStringLiteral("filial o'sul"), true).isEmpty());
    // 000002 already exists, so adding it as new fails instead of overwriting the branch.
    EXPECT_THROW(core::gravarFilial(m().Conexao, QStringLiteral("000002"), QStringLiteral("X"), QString(), true, core::linhaNova), db::Erro);
    core::excluirLoja(m().Conexao, QStringLiteral("000003"));
    EXPECT_EQ(lojas(bd + QStringLiteral("/BASE.fdb")).size(), 2);
}

// Stores (the company screen), branches and users: desk B's save over a row
// desk A changed or deleted after B read it is refused and A's work stays; a
// store or user deleted meanwhile is not written back; the company data likewise.
TEST_F(Lojas, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    // b is the module's connection, the desk whose save is tested; a is the other desk, which gets
    // in between.
    db::Conexao& b = m().Conexao;
    db::Conexao a{db::Modo::Explicito};
    a.abrir(b.parametros());
    const auto valor = [&b](const QString& sql) { return teste::valorEmOutraMesa(b.parametros(), sql); };
    // Commits at once, so that desk b meets a finished change and not a lock.
    const auto deA = [&a](const QString& sql) {
        db::Consulta(a, sql).executar();
        a.confirmar();
    };
    // Gives b a clean transaction after a refused save.
    const auto desfazer = [&b] { b.desfazer(); };
    // the users' passwords need the installation's key
    struct Chave {
        // Points at a key file in the temporary folder and creates the key, which must be there
        // before the first password is saved.
        explicit Chave(const QString& arquivo) {
            core::definirArquivoChaveCript(arquivo);
            core::garantirChaveCript();
        }
        // Clears the path again, even when the test stops early, so later tests do not look in a
        // deleted folder.
        ~Chave() { core::definirArquivoChaveCript(QString()); }
    } chave(pasta.filePath(QStringLiteral("cript.chave")));
    core::gravarFilial(a, QStringLiteral("000002"), QStringLiteral("FILIAL NORTE"), QStringLiteral("1"), true, core::linhaNova);
    // Reserves the code of the new user; the cases below find the user by it.
    const QString usuario = core::iniciarInclusao(a, m().econexao2);
    core::gravarUsuario(a, {usuario, QStringLiteral("lia"), 1, {}, {}, {}}, QStringLiteral("77"), true, core::linhaNova);
    // Kept for the case where the store has been deleted and can no longer be read.
    const core::CamposRegistro lojaAntes = core::lerLoja(a, QStringLiteral("000001"));
    // Ends the transaction of desk a, so that b can see the branch and the user.
    a.confirmar();

    // Each case gives, in order: b reads and returns its save as a function, a changes the row, a
    // deletes it, the value to compare, and the undo. Where present, the last step saves without a
    // row read before, over a row that is gone. Splitting reading from saving is what lets desk a
    // act between the two.
    const teste::RegistroDeDuasMesas casos[] = {
        {"loja",
         [&] {
             core::GravacaoLoja g;
             g.lida = core::lerLoja(b, QStringLiteral("000001"));
             g.loja = g.lida;
             g.loja.insert(QStringLiteral("FILIAL"), QStringLiteral("PRIMEIRA LOJA"));
             // g is captured by value because the save runs after this function has returned.
             return std::function<void()>([this, g] { core::gravarLoja(m(), g); });
         },
         [&] { deA(QStringLiteral("update c000004 set TELEFONE = '(51)3333-0000' where CODIGO = '000001'")); },
         [&] { core::excluirLoja(a, QStringLiteral("000001")); },
         [&] { return valor(QStringLiteral("select TELEFONE from c000004 where CODIGO = '000001'")); },
         desfazer, std::nullopt,
         [&] {
             // lida is left empty, so the deletion has to be noticed from the missing row itself;
             // the save must not bring the store back.
             core::GravacaoLoja g;
             g.loja = lojaAntes;
             g.loja.insert(QStringLiteral("FILIAL"), QStringLiteral("PRIMEIRA LOJA"));
             core::gravarLoja(m(), g);
         }},
        {"filial",
         [&] {
             const core::CamposRegistro lida = core::lerLoja(b, QStringLiteral("000002"));
             // The row is copied into the function, and the address passed on is that of the copy,
             // which lives as long as the function does.
             return std::function<void()>([&b, lida] {
                 core::gravarFilial(b, QStringLiteral("000002"), QStringLiteral("FILIAL SUL"),
                                    lida.value(QStringLiteral("NOTAFISCAL")).toString(), false, &lida);
             });
         },
         [&] {
             // Desk a reads the row again before its own save, since it too has to pass the check.
             const core::CamposRegistro lidaDeA = core::lerLoja(a, QStringLiteral("000002"));
             core::gravarFilial(a, QStringLiteral("000002"), QStringLiteral("FILIAL NORTE"), QStringLiteral("2"), false,
                                &lidaDeA);
         },
         [&] { core::excluirLoja(a, QStringLiteral("000002")); },
         [&] { return valor(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000002'")); },
         desfazer, std::nullopt,
         [&] { core::gravarFilial(b, QStringLiteral("000002"), QStringLiteral("FILIAL SUL"), QStringLiteral("1"), false, core::linhaNova); }},
        {"usuario",
         [&] {
             // Dereferenced without a check: the user was created above and must still exist when
             // this runs.
             const core::Usuario lido = *core::lerUsuario(b, usuario);
             return std::function<void()>([&b, lido] {
                 core::Usuario u = lido;
                 u.cod_caixa = QStringLiteral("000001");
                 core::gravarUsuario(b, u, QString(), false, &lido);
             });
         },
         [&] { deA(QStringLiteral("update c000003 set NIVEL = 3 where CODIGO = '%1'").arg(usuario)); },
         [&] { core::excluirUsuario(a, usuario); },
         [&] { return valor(QStringLiteral("select NIVEL from c000003 where CODIGO = '%1'").arg(usuario)); },
         desfazer, std::nullopt,
         [&] {
             // Changes the same field as b's save but passes no row read, so the missing user is
             // what has to stop it.
             core::gravarUsuario(b, {usuario, QStringLiteral("lia"), 1, {}, {}, QStringLiteral("000001")}, QString(), false,
                                 core::linhaNova);
         }},
        {"emitente",
         [&] {
             const core::Emitente lido = *core::lerEmitente(b);
             return std::function<void()>([&b, lido] {
                 core::Emitente e = lido;
                 e.fantasia = QStringLiteral("LOJA DA ESQUINA");
                 core::gravarEmitente(b, e, lido);
                 // Unlike the store, branch and user saves, this one leaves the commit to the
                 // caller.
                 b.confirmar();
             });
         },
         [&] { deA(QStringLiteral("update c999999 set TELEFONE = '(51)3333-0001'")); },
         [&] { deA(QStringLiteral("delete from c999999")); },
         [&] { return valor(QStringLiteral("select TELEFONE from c999999")); },
         desfazer},
    };
    // The cases share one database and leave their deletions behind, so each works on a row that
    // the ones before did not remove.
    for (const teste::RegistroDeDuasMesas& caso : casos)
        teste::conferirRegistroDeDuasMesas(caso);
}

}  // namespace
