/*
 * Checks how the fiscal tables are written, read back, refused and deleted when two or more
 * connections work on one test database. A typical test leaves a row uncommitted on the main
 * connection, calls a save or delete, then reads through another connection to see what is
 * committed and what is not. Saves take either core::linhaNova, for a row believed new, or a
 * pointer to the row as it was read, which lets them detect that another desk changed it. The
 * CfopTeste fixture adds the connections and user that log lines are checked against, and
 * GradesFiscais builds on it with a scripted supervisor for deletes that ask for release.
 */
#include "cadastros/tabelas_fiscais.h"
#include "core/erro.h"
#include "core/estrutura.h"
#include "core/cadastro.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <functional>
#include <optional>

namespace {

// The SQL must name its count N, because the value is fetched by that column name. The result of
// proxima() is not looked at: a count(*) without grouping returns one row even on an empty table.
int contar(db::Conexao& c, const QString& sql) {
    db::Consulta q(c, sql);
    q.proxima();
    return static_cast<int>(q.inteiro(QStringLiteral("N")));
}

// A tax table write is seen by another workstation at once, while the
// posting the main connection holds stays its own.
TEST(TabelasFiscais, GravamSozinhasSemConfirmarOResto) {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito}, outra{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    outra.abrir(banco.parametros());
    // This row is the marker for the screen's unfinished work. It is executed but never confirmed,
    // so a count of 1 seen from outra would mean that one of the table writes had committed the
    // main connection's transaction too.
    db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000001', 'PENDENTE')")).executar();

    fiscal::gravarCst(conexao, {QStringLiteral("060"), QStringLiteral("Cobrado anteriormente por st")}, core::linhaNova);
    fiscal::gravarModeloFiscal(conexao, {QStringLiteral("55"), QStringLiteral("NOTA FISCAL ELETRÔNICA"),
                                         QStringLiteral("NFE"), QStringLiteral("55"), QStringLiteral("50"), {}}, core::linhaNova);
    fiscal::gravarImpressoraFiscal(conexao, {QStringLiteral("001"), QStringLiteral("BE0123456789")});
    outra.confirmar();  // a fresh view of what is committed
    {
        db::Consulta q(outra, QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'"));
        ASSERT_TRUE(q.proxima());
        // The description went in with mixed case and is expected back in capitals, so the text a
        // caller passes is not always the text stored.
        EXPECT_EQ(q.texto(QStringLiteral("SITUACAO")), QStringLiteral("COBRADO ANTERIORMENTE POR ST"));
    }
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000082 where SINTEGRA = '55'")), 1);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000081")), 1);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000025")), 0);

    // The row handed over as read has to hold what the table holds, hence the capitals here
    // instead of the text given to the first save.
    const fiscal::Cst lido{QStringLiteral("060"), QStringLiteral("COBRADO ANTERIORMENTE POR ST")};
    fiscal::gravarCst(conexao, {QStringLiteral("060"), QStringLiteral("outra")}, &lido);
    fiscal::excluirModeloFiscal(conexao, QStringLiteral("55"));
    fiscal::excluirImpressoraFiscal(conexao, {QStringLiteral("001"), QStringLiteral("BE0123456789")});
    conexao.desfazer();  // the screen's work rolled back; the tax tables stay as written
    outra.confirmar();
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000083 where SITUACAO = 'OUTRA'")), 1);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000082")), 0);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000081")), 0);
    // Zero now covers both ways to go wrong: the pending row was neither confirmed by the saves
    // and deletes above nor left behind by the rollback.
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000025")), 0);
    fiscal::excluirCst(conexao, QStringLiteral("060"));
    outra.confirmar();
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000083")), 0);
}

// Desk B read a CST or a model, desk A then changed or deleted it: B's save
// is refused and A's work stays; a new row never overwrites a code another
// desk stored meanwhile.
TEST(TabelasFiscais, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    teste::BancoTeste banco;
    db::Conexao deA{db::Modo::Explicito}, deB{db::Modo::Explicito};
    deA.abrir(banco.parametros());
    deB.abrir(banco.parametros());
    // Looks from outside both desks, so what it returns does not depend on what deA or deB still
    // has open.
    const auto valor = [&](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    const fiscal::Cst cst{QStringLiteral("060"), QStringLiteral("COBRADO ANTERIORMENTE")};
    const fiscal::ModeloFiscal modelo{QStringLiteral("000001"), QStringLiteral("NOTA FISCAL"), QStringLiteral("NF"),
                                      QStringLiteral("01"), QStringLiteral("50"), QStringLiteral("7")};

    // Each entry is a script for the two-desk check: B reads and hands back its save, A changes
    // the row, A deletes it, and a last query tells what is stored. Splitting B's part in two
    // leaves a gap between read and save in which A can act.
    const teste::RegistroDeDuasMesas casos[] = {
        {"cst",
         [&] {
             db::Consulta q(deB, QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'"));
             q.proxima();
             const fiscal::Cst lido{cst.codigo, q.texto(QStringLiteral("SITUACAO"))};
             // Ends the transaction B read in, so the save that runs later is not tied to that old
             // view of the data.
             deB.confirmar();
             // The row is captured by value because lido is gone once the outer lambda returns;
             // deB can be a reference because it lives until the test ends.
             return std::function<void()>([&deB, lido] {
                 fiscal::Cst c = lido;
                 // B appends to what it read instead of setting a fixed text, which makes the
                 // result show which row it started from. Starting from A's text, MUDADA EM A plus
                 // the suffix gives MUDADA EM A POR ST, the string at the end of this entry.
                 c.situacao += QStringLiteral(" POR ST");
                 fiscal::gravarCst(deB, c, &lido);
             });
         },
         [&] {
             // A's version of the row as read is the constant itself, which holds only because the
             // loop below stores exactly that row before a case runs.
             const fiscal::Cst lido = cst;
             fiscal::gravarCst(deA, {cst.codigo, QStringLiteral("MUDADA EM A")}, &lido);
         },
         [&] { fiscal::excluirCst(deA, cst.codigo); },
         [&] { return valor(QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'")); },
         [] {}, QStringLiteral("MUDADA EM A POR ST")},
        {"modelo",
         [&] {
             // All five columns besides the code are read, since the row later passed as the old
             // one is a complete ModeloFiscal and a field left blank would not match the stored
             // row.
             db::Consulta q(deB, QStringLiteral("select MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO, SEQUENCIANF from c000082 "
                                                "where CODIGO = '000001'"));
             q.proxima();
             const fiscal::ModeloFiscal lido{modelo.codigo, q.texto(QStringLiteral("MODELO")),
                                             q.texto(QStringLiteral("SIGLA")), q.texto(QStringLiteral("SINTEGRA")),
                                             q.texto(QStringLiteral("TIPO_REGISTRO")), q.texto(QStringLiteral("SEQUENCIANF"))};
             deB.confirmar();
             return std::function<void()>([&deB, lido] {
                 fiscal::ModeloFiscal m = lido;
                 m.modelo = QStringLiteral("NOTA FISCAL MODELO 1");
                 fiscal::gravarModeloFiscal(deB, m, &lido);
             });
         },
         [&] {
             // A changes SIGLA while B changes MODELO. The desks never touch the same column, yet
             // B's save has to be refused, and the value read back is the SIGLA that A wrote.
             fiscal::ModeloFiscal m = modelo;
             m.sigla = QStringLiteral("NF1");
             fiscal::gravarModeloFiscal(deA, m, &modelo);
         },
         [&] { fiscal::excluirModeloFiscal(deA, modelo.codigo); },
         [&] { return valor(QStringLiteral("select SIGLA from c000082 where CODIGO = '000001'")); }},
    };
    for (const teste::RegistroDeDuasMesas& caso : casos) {
        // each case starts from the row as first stored
        fiscal::excluirCst(deA, cst.codigo);
        // In the first pass neither code has been stored yet, so these deletes also rely on a
        // missing code being no error. Later passes need them because the saves below use
        // linhaNova, which is refused when the code exists.
        fiscal::excluirModeloFiscal(deA, modelo.codigo);
        fiscal::gravarCst(deA, cst, core::linhaNova);
        fiscal::gravarModeloFiscal(deA, modelo, core::linhaNova);
        teste::conferirRegistroDeDuasMesas(caso);
    }

    // B thought 060 new; A stored it first
    fiscal::excluirCst(deA, cst.codigo);
    fiscal::gravarCst(deA, cst, core::linhaNova);
    // A try block is used instead of EXPECT_THROW because the message of the caught error is
    // compared as well; ADD_FAILURE marks the path where nothing was thrown.
    try {
        fiscal::gravarCst(deB, {cst.codigo, QStringLiteral("DE B")}, core::linhaNova);
        ADD_FAILURE() << "a new CST overwrote the one another desk stored";
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), fiscal::kCodigoJaCadastrado.arg(QStringLiteral("060")));
    }
    // The refusal alone would not prove that the row survived, so the stored text is compared with
    // A's.
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'")), cst.situacao);
}

}  // namespace

namespace {

fiscal::Cfop cfopVenda() {
    fiscal::Cfop c;
    c.cfop = QStringLiteral("5102");
    c.natureza = QStringLiteral("VENDA DE MERCADORIA");
    c.tipo = QStringLiteral("2");
    c.icms = QLocale().toString(18.0, 'f', 2);
    c.obs1 = QStringLiteral("Documento emitido por ME ou EPP");
    return c;
}

// Gives each test a fresh database and two open connections. Member order matters: banco is
// declared first, so it is destroyed after the connections that use it, and c comes after the two
// connections it is built from. The 7 is the user number, which logs() searches for.
class CfopTeste : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito}, uc{db::Modo::Explicito};
    fiscal::ConexoesFiscais c{conexao, uc, 7};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        uc.abrir(banco.parametros());
    }
    // Reads a number as another desk would see it, so only committed data counts. An absent value
    // becomes an empty string, which toInt() turns into 0.
    int emOutraMesa(const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql).value_or(QString()).toInt(); }
    // Counts log rows that match message, level and user together. Tests expect exactly 1, so a
    // message logged twice fails just as a missing one does.
    int logs(const QString& msg, int nivel) {
        return emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg = '%1' and UCNivel = %2 and UCIdUser = 7")
                               .arg(msg)
                               .arg(nivel));
    }
};

// Include, change and delete: each committed alone at once and logged with
// the nature at levels 1, 2 and 3; a second include of the code is refused.
TEST_F(CfopTeste, IncluiAlteraEExcluiComLog) {
    db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000001', 'PENDENTE')")).executar();
    fiscal::gravarCfop(c, cfopVenda(), core::linhaNova);
    // The rate was given as localized text and is compared here as a number, which shows it was
    // converted on the way in whatever the decimal separator.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030 where CFOP = '5102' and TIPO = 2 and ICMS = 18")), 1);
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000025")), 0);
    EXPECT_EQ(logs(QStringLiteral("Incluiu CFOP - VENDA DE MERCADORIA"), 1), 1);
    EXPECT_TRUE(fiscal::cfopExiste(conexao, QStringLiteral("5102")));

    try {
        fiscal::gravarCfop(c, cfopVenda(), core::linhaNova);
        ADD_FAILURE() << "a repeated code was written";
    } catch (const fiscal::RecusaCfop& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("CFOP já Cadastrada! Verifique..."));
        EXPECT_EQ(r.titulo(), QStringLiteral("Atenção!"));
        EXPECT_EQ(r.campo(), QStringLiteral("CFOP"));
    }

    // Kept unchanged from here on as the row the screen read; the edits go into a copy, because
    // the save needs both the old and the new version.
    const std::optional<fiscal::Cfop> lido = fiscal::lerCfop(conexao, QStringLiteral("5102"));
    ASSERT_TRUE(lido);
    // Reading must give back the same two-decimal localized text that was typed. Otherwise the row
    // would look edited as soon as it was loaded.
    EXPECT_EQ(lido->icms, QLocale().toString(18.0, 'f', 2));
    EXPECT_EQ(lido->obs1, QStringLiteral("Documento emitido por ME ou EPP"));
    fiscal::Cfop novo = *lido;
    novo.natureza = QStringLiteral("VENDA DE PRODUCAO");
    novo.reducaoIcms = QLocale().toString(33.33, 'f', 2);
    // The expression takes the address of the value inside the optional, so lido has to outlive
    // the call.
    fiscal::gravarCfop(c, novo, &*lido);
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030 where NATUREZA = 'VENDA DE PRODUCAO' and "
                                         "REDUCAO_ICMS = 33.33 and ICMS = 18")),
              1);
    EXPECT_EQ(logs(QStringLiteral("Alterou CFOP - VENDA DE PRODUCAO"), 2), 1);
    // the screen still holds the old row: its save is refused
    EXPECT_THROW(fiscal::gravarCfop(c, novo, &*lido), core::RegistroAlterado);

    fiscal::excluirCfop(c, QStringLiteral("5102"));
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030")), 0);
    // The delete receives only the code, yet its log line carries the changed nature, so the
    // description comes from the stored row and not from the caller.
    EXPECT_EQ(logs(QStringLiteral("Excluiu CFOP - VENDA DE PRODUCAO"), 3), 1);
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000025")), 0);
}

// What a save refuses, in the order the screen asks, naming the field; nothing is written.
TEST_F(CfopTeste, RecusasNaOrdemDaTela) {
    // The first three entries establish the order of the checks. With everything blank the CFOP is
    // named, with nature and type blank the nature is, and with only the type blank the type is.
    // The length cases go just over the limit: 510200 has 6 characters against 5, and the
    // simplified text has 51 against 50.
    const struct {
        const char* caso;
        std::function<void(fiscal::Cfop&)> mudar;
        const char* texto;
        const char* campo;
    } casos[] = {
        {"tudo vazio", [](fiscal::Cfop& k) { k = {}; }, "Favor informar o CFOP!", "CFOP"},
        {"sem natureza nem tipo", [](fiscal::Cfop& k) { k.natureza = k.tipo = QStringLiteral(" "); },
         "Favor informar a Natureza da Operação!", "NATUREZA"},
        {"sem tipo", [](fiscal::Cfop& k) { k.tipo.clear(); }, "Favor informar o Tipo de Operação!", "TIPO"},
        {"tipo 5", [](fiscal::Cfop& k) { k.tipo = QStringLiteral("5"); }, "Favor digitar 1,2,3 ou 4!", "TIPO"},
        {"tipo 0", [](fiscal::Cfop& k) { k.tipo = QStringLiteral("0"); }, "Favor digitar 1,2,3 ou 4!", "TIPO"},
        {"tipo 12", [](fiscal::Cfop& k) { k.tipo = QStringLiteral("12"); }, "Favor digitar 1,2,3 ou 4!", "TIPO"},
        {"código longo", [](fiscal::Cfop& k) { k.cfop = QStringLiteral("510200"); },
         "O campo \"CFOP\" aceita no máximo 5 caracteres.", "CFOP"},
        {"simplificado longo", [](fiscal::Cfop& k) { k.simplificado = QString(51, QLatin1Char('X')); },
         "O campo \"Simplificado\" aceita no máximo 50 caracteres.", "SIMPLIFICADO"},
        {"ICMS não numérico", [](fiscal::Cfop& k) { k.icms = QStringLiteral("18%a"); },
         "O campo \"ICMS\" deve ser um número.", "ICMS"},
        {"margem não numérica", [](fiscal::Cfop& k) { k.margemAgregada = QStringLiteral("abc"); },
         "O campo \"Margem Agregada ST\" deve ser um número.", "MARGEM_AGREGADA"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // A new copy for every case, so the damage done by one entry does not leak into the next.
        fiscal::Cfop cfop = cfopVenda();
        k.mudar(cfop);
        try {
            fiscal::gravarCfop(c, cfop, core::linhaNova);
            ADD_FAILURE() << "saved";
        } catch (const fiscal::RecusaCfop& r) {
            EXPECT_EQ(r.texto(), QString::fromUtf8(k.texto));
            // The message shows the screen's label while campo() gives the column name, as with
            // Margem Agregada ST and MARGEM_AGREGADA, so both are compared.
            EXPECT_EQ(r.campo(), QString::fromUtf8(k.campo));
        }
    }
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000030")), 0);
    // Matching on the prefix catches a log line for any nature, including the blank ones some
    // cases use.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from UCLog where UCMsg starting with 'Incluiu CFOP'")), 0);
}

// Every invoice item needs a CSOSN, and no screen writes them: a new database
// has the ten, and a live one made before gets them at start while its table
// is empty; codes a live database already holds are left as they are.
TEST(TabelasFiscais, CsosnSemeado) {
    teste::BancoTeste banco;
    // Puts the codes, in order, into one comma-separated string, so a single comparison finds a
    // missing, extra or repeated code. With no value to read it gives an empty string.
    const auto codigos = [&] {
        return teste::valorEmOutraMesa(banco.parametros(),
                                       QStringLiteral("select list(CODIGO, ',') from (select CODIGO from CSOSN order by CODIGO)"))
            .value_or(QString());
    };
    const QString dez = QStringLiteral("101,102,103,201,202,203,300,400,500,900");
    EXPECT_EQ(codigos(), dez);

    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    // The return value tells whether rows were added. The new database already holds the ten, so
    // nothing is done here.
    EXPECT_FALSE(core::GarantirCsosn(c));
    c.executar(QStringLiteral("delete from CSOSN"));
    c.confirmar();
    EXPECT_TRUE(core::GarantirCsosn(c));
    // The codes are read from another desk and c was not confirmed after the call, so
    // GarantirCsosn has to commit what it inserts.
    EXPECT_EQ(codigos(), dez);
    EXPECT_EQ(teste::valorEmOutraMesa(banco.parametros(), QStringLiteral("select DESCRICAO from CSOSN where CODIGO = '900'")),
              QStringLiteral("Outros"));

    // One row left is enough for the table not to count as empty. The call below must return false
    // and leave the nine other codes missing.
    c.executar(QStringLiteral("delete from CSOSN where CODIGO <> '102'"));
    c.executar(QStringLiteral("update CSOSN set DESCRICAO = 'DA CASA' where CODIGO = '102'"));
    c.confirmar();
    EXPECT_FALSE(core::GarantirCsosn(c));
    EXPECT_EQ(codigos(), QStringLiteral("102"));
}

class GradesFiscais : public CfopTeste {
protected:
    QStringList liberacoes;
    fiscal::Autentica autentica(bool resposta) {
        // Records the request as operation/level, for example Excluir CST/4, and gives the fixed
        // answer. It captures this, so the callback must not be used after the fixture is gone.
        return [this, resposta](const QString& operacao, int nivel) {
            liberacoes << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return resposta;
        };
    }
};

// The grids' deletes ask the supervisor at level 4; refused, nothing changes;
// granted, the row goes alone, logged with its description where the screen logs.
TEST_F(GradesFiscais, ExclusoesPedemLiberacao) {
    fiscal::gravarCst(conexao, {QStringLiteral("060"), QStringLiteral("cobrado anteriormente")}, core::linhaNova);
    fiscal::gravarModeloFiscal(conexao, {QStringLiteral("000001"), QStringLiteral("NOTA FISCAL ELETRONICA"),
                                         QStringLiteral("NFE"), QStringLiteral("55"), {}, QStringLiteral("12")}, core::linhaNova);
    // The rate list has a single entry here, fewer than the table has columns, and the save still
    // goes through.
    fiscal::gravarAliquota(conexao, {QStringLiteral("T17"), QStringLiteral("T"), {QStringLiteral("17")}}, core::linhaNova);
    // These deletes are the overloads that take an Autentica; the shorter ones used in earlier
    // tests delete without asking. The rate entry has no log text because no log line is checked
    // for it.
    const struct {
        const char* operacao;
        std::function<void(const fiscal::Autentica&)> excluir;
        const char* contar;
        const char* log;
    } casos[] = {
        {"Excluir CST", [&](const fiscal::Autentica& a) { fiscal::excluirCst(c, QStringLiteral("060"), a); },
         "select count(*) from c000083", "Excluiu CST - COBRADO ANTERIORMENTE"},
        {"Excluir Modelo", [&](const fiscal::Autentica& a) { fiscal::excluirModeloFiscal(c, QStringLiteral("000001"), a); },
         "select count(*) from c000082", "Excluiu Modelo Fiscal - NOTA FISCAL ELETRONICA"},
        {"Excluir aliquota", [&](const fiscal::Autentica& a) { fiscal::excluirAliquota(conexao, QStringLiteral("T17"), a); },
         "select count(*) from c000023", nullptr},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.operacao);
        // Requests from the previous case would otherwise still be in the list compared below.
        liberacoes.clear();
        try {
            k.excluir(autentica(false));
            ADD_FAILURE() << "deleted without release";
        } catch (const fiscal::RecusaFiscal& r) {
            EXPECT_EQ(r.texto(), QStringLiteral("Acesso não permitido!"));
            EXPECT_EQ(r.titulo(), QStringLiteral("Erro!"));
        }
        EXPECT_EQ(emOutraMesa(QString::fromLatin1(k.contar)), 1);
        k.excluir(autentica(true));
        // Two equal entries, one from the refused attempt and one from the granted one: each
        // attempt asks exactly once, at level 4.
        EXPECT_EQ(liberacoes, (QStringList{QStringLiteral("%1/4").arg(QString::fromUtf8(k.operacao)),
                                           QStringLiteral("%1/4").arg(QString::fromUtf8(k.operacao))}));
        EXPECT_EQ(emOutraMesa(QString::fromLatin1(k.contar)), 0);
        if (k.log) {
            // A count of exactly 1 after two attempts also shows that the refused one left no such
            // line in the log.
            EXPECT_EQ(logs(QString::fromUtf8(k.log), 3), 1);
        }
    }
}

// A rate row is written with every state's column, reads back as typed, and
// a change over another desk's is refused; TO is kept in TOC.
TEST_F(GradesFiscais, AliquotasPorEstado) {
    // The rates run parallel to kColunasAliquota: position i of taxas belongs to column i. The
    // loop fills in a blank for every column first, so that a state can then be set by its index.
    fiscal::Aliquota a{QStringLiteral("T18"), QStringLiteral("T"), {}};
    for (int i = 0; i < fiscal::kColunasAliquota.size(); ++i)
        a.taxas << QString();
    a.taxas[fiscal::kColunasAliquota.indexOf(QStringLiteral("SP"))] = QStringLiteral("18");
    a.taxas[fiscal::kColunasAliquota.indexOf(QStringLiteral("TOC"))] = QLocale().toString(17.5);
    fiscal::gravarAliquota(conexao, a, core::linhaNova);
    // A blank rate is stored as null and not as zero, which keeps a state without a rate apart
    // from one with a rate of 0.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000023 where SP = 18 and TOC = 17.5 and AC is null")), 1);
    const std::vector<fiscal::Aliquota> lidas = fiscal::lerAliquotas(conexao);
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].taxas, a.taxas);

    fiscal::Aliquota b = lidas[0];
    // Position 0 is the AC column, as the query after the save confirms.
    b.taxas[0] = QStringLiteral("12");
    fiscal::gravarAliquota(conexao, b, &lidas[0]);
    EXPECT_EQ(emOutraMesa(QStringLiteral("select count(*) from c000023 where AC = 12 and SP = 18")), 1);
    // The first save turned AC from blank into 12, so lidas[0] no longer matches the stored row
    // and the same call is now refused.
    EXPECT_THROW(fiscal::gravarAliquota(conexao, b, &lidas[0]), core::RegistroAlterado);
    try {
        fiscal::gravarAliquota(conexao, a, core::linhaNova);
        ADD_FAILURE() << "a stored code was overwritten";
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), fiscal::kCodigoJaCadastrado.arg(QStringLiteral("T18")));
    }

    // Lower case is accepted, and TO maps to TOC. The mapping works on state codes only: TOC is a
    // column name and gives an empty result, like an unknown or blank code.
    const struct {
        const char* uf;
        const char* coluna;
    } estados[] = {{"TO", "TOC"}, {"sp", "SP"}, {"EX", "EX"}, {"XX", ""}, {"", ""}, {"TOC", ""}};
    for (const auto& e : estados)
        EXPECT_EQ(fiscal::colunaAliquota(QString::fromLatin1(e.uf)), QString::fromLatin1(e.coluna)) << e.uf;
}

// What a grid save refuses names its field, and nothing is written.
TEST_F(GradesFiscais, RecusasDasGrades) {
    const QStringList vazias(fiscal::kColunasAliquota.size());
    QStringList comLetra = vazias;
    // Position 3 is the AP column, and that is the name the refusal in the last case has to carry.
    comLetra[3] = QStringLiteral("12a");
    // The saves are wrapped in lambdas so that nothing runs while the table is being built; each
    // is called inside the loop's try. The values break one rule apiece, such as 0600 with 4
    // characters against 3, or 1,5 where a whole number is required.
    const struct {
        const char* caso;
        std::function<void()> gravar;
        const char* texto;
        const char* campo;
    } casos[] = {
        {"CST sem código", [&] { fiscal::gravarCst(conexao, {QString(), QStringLiteral("X")}, core::linhaNova); },
         "Favor informar o campo \"Código\"!", "CODIGO"},
        {"CST longo", [&] { fiscal::gravarCst(conexao, {QStringLiteral("0600"), QStringLiteral("X")}, core::linhaNova); },
         "O campo \"Código\" aceita no máximo 3 caracteres.", "CODIGO"},
        {"modelo com sintegra longo",
         [&] { fiscal::gravarModeloFiscal(conexao, {QStringLiteral("1"), QStringLiteral("M"), {}, QStringLiteral("055"), {}, {}}, core::linhaNova); },
         "O campo \"Sintegra\" aceita no máximo 2 caracteres.", "SINTEGRA"},
        {"sequência não inteira",
         [&] { fiscal::gravarModeloFiscal(conexao, {QStringLiteral("1"), QStringLiteral("M"), {}, {}, {}, QStringLiteral("1,5")}, core::linhaNova); },
         "O campo \"Sequência NF\" deve ser um número inteiro.", "SEQUENCIANF"},
        {"alíquota com código longo",
         [&] { fiscal::gravarAliquota(conexao, {QStringLiteral("ABCDEF"), {}, vazias}, core::linhaNova); },
         "O campo \"Código\" aceita no máximo 5 caracteres.", "CODIGO"},
        {"taxa não numérica", [&] { fiscal::gravarAliquota(conexao, {QStringLiteral("T"), {}, comLetra}, core::linhaNova); },
         "O campo \"AP\" deve ser um número.", "AP"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        try {
            k.gravar();
            ADD_FAILURE() << "saved";
        } catch (const fiscal::RecusaFiscal& r) {
            EXPECT_EQ(r.texto(), QString::fromUtf8(k.texto));
            EXPECT_EQ(r.campo(), QString::fromLatin1(k.campo));
        }
    }
    // Adds the three counts in one query. rdb$database is Firebird's system table with a single
    // row, so the select yields exactly one value.
    EXPECT_EQ(emOutraMesa(QStringLiteral("select (select count(*) from c000083) + (select count(*) from c000082) + "
                                         "(select count(*) from c000023) from rdb$database")),
              0);
}

}  // namespace
