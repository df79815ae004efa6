/*
 * Exercises saving, altering and deleting subgroups, size numberings, colours and sizes against a
 * test database. The fixture opens two connections to it: conexao, in explicit mode, and
 * econexao2, in auto-commit mode, which accompanies it in the saves. The first two tests write and
 * read back through conexao alone, without committing. The last one opens a third connection to
 * act as desk A while conexao acts as desk B, commits A's rows, then describes four record kinds
 * as sets of callbacks that a shared checker runs.
 */
#include "core/cadastro.h"
#include "produtos/grupos.h"
#include "produtos/marcas.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

#include <gtest/gtest.h>

namespace {

class Grupos : public ::testing::Test {
protected:
    // Declared before the connections, so it is built before them and destroyed after they have
    // closed.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    // Reads through conexao itself, so rows it has written but not yet committed are included.
    // Fields are joined with '|', giving for example "000001|PARAFUSOS|000003|2.5"; row order is
    // whatever the SQL asks for, so a query that can return several rows needs its own "order by".
    QStringList linhas(const QString& sql) {
        db::Consulta q(conexao, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
};

TEST_F(Grupos, SubgrupoNovoEmMaiusculasComCodigoEGrupoAtual) {
    produtos::Subgrupo s;
    s.subgrupo = QStringLiteral("parafusos");
    s.comissao = 2.5;
    // The save writes the drawn code back into s. The alteration below depends on that, which is
    // why a failure here must stop the test.
    ASSERT_TRUE(produtos::gravarSubgrupo(conexao, econexao2, s, QStringLiteral("000003"), core::linhaNova));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SUBGRUPO, CODGRUPO, COMISSAO from c000018")),
              QStringList{QStringLiteral("000001|PARAFUSOS|000003|2.5")});

    // The copy has to be taken after the first save, so that it carries the code, and before the
    // name changes, because it stands for the row as last read.
    const produtos::Subgrupo lido = s;
    s.subgrupo = QStringLiteral("porcas");
    // The group argument counts for a new row but not for an existing one: 000009 is passed here,
    // yet CODGRUPO stays 000003.
    ASSERT_TRUE(produtos::gravarSubgrupo(conexao, econexao2, s, QStringLiteral("000009"), &lido));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SUBGRUPO, CODGRUPO, COMISSAO from c000018")),
              QStringList{QStringLiteral("000001|PORCAS|000003|2.5")});

    // An empty name makes the save return false instead of throwing, and the table still holds
    // just the one earlier row.
    produtos::Subgrupo vazio;
    EXPECT_FALSE(produtos::gravarSubgrupo(conexao, econexao2, vazio, QStringLiteral("000003"), core::linhaNova));
    EXPECT_TRUE(vazio.codigo.isEmpty());  // no code drawn either
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO from c000018")).size(), 1);
}

TEST_F(Grupos, NumeracaoNovaNoSubgrupoAtual) {
    produtos::NumeracaoSubgrupo n;
    n.numeracao = QStringLiteral("38");
    n.ordem = 1;
    produtos::gravarNumeracao(conexao, econexao2, n, QStringLiteral("000004"), core::linhaNova);
    produtos::NumeracaoSubgrupo m;
    m.numeracao = QStringLiteral("40");
    m.ordem = 2;
    produtos::gravarNumeracao(conexao, econexao2, m, QStringLiteral("000004"), core::linhaNova);
    // n kept the code from its own save, so this snapshot identifies row 000001 even though m was
    // saved in between.
    const produtos::NumeracaoSubgrupo lida = n;
    n.numeracao = QStringLiteral("37");
    // As with subgroups, the parent passed with an alteration is not applied: 38 becomes 37, but
    // the row stays under 000004 rather than moving to 000099.
    produtos::gravarNumeracao(conexao, econexao2, n, QStringLiteral("000099"), &lida);
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, NUMERACAO, ORDEM, CODSUBGRUPO from c000020 order by CODIGO")),
              (QStringList{QStringLiteral("000001|37|1|000004"), QStringLiteral("000002|40|2|000004")}));
}

// Colours, sizes, subgroups and size numbering: desk B's save over a row
// desk A changed or deleted after B read it is refused; A's work stays.
TEST_F(Grupos, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    // Desk A needs a transaction of its own; sharing conexao would let desk B see A's work before
    // it was committed.
    db::Conexao a{db::Modo::Explicito};
    a.abrir(banco.parametros());
    // The two desks differ in the first connection alone; both use econexao2 for the other two
    // places.
    const produtos::ConexoesProduto deA{a, econexao2, econexao2};
    const produtos::ConexoesProduto deB{conexao, econexao2, econexao2};
    // Receives the database parameters rather than a or conexao, so the value checked is not read
    // through either desk's open transaction.
    const auto valor = [this](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    const auto desfazer = [this] { conexao.desfazer(); };

    // These objects receive their codes from the saves below, and the callbacks further down look
    // rows up by those codes.
    produtos::Cor cor{QString(), QStringLiteral("Vermelho"), QStringLiteral("v1")};
    produtos::gravarCor(deA, cor, core::linhaNova);
    produtos::Tamanho tamanho{QString(), QStringLiteral("p")};
    produtos::gravarTamanho(deA, tamanho, core::linhaNova);
    produtos::Subgrupo sub{QString(), QStringLiteral("parafusos"), 2.5, {}};
    produtos::gravarSubgrupo(a, econexao2, sub, QStringLiteral("000003"), core::linhaNova);
    produtos::NumeracaoSubgrupo num{QString(), QStringLiteral("38"), 1, {}};
    // under a subgroup of its own: deleting the one above takes its sizes along
    produtos::gravarNumeracao(a, econexao2, num, QStringLiteral("000099"), core::linhaNova);
    // The subgroup and the numbering were written in a's explicit transaction and stay invisible
    // to desk B until this commit.
    a.confirmar();

    // sub is captured by copy, so this lambda must be created after the save that fills
    // sub.codigo. The row is read through conexao, giving desk B its own view instead of desk A's
    // object.
    const auto lerSub = [this, sub] {
        db::Consulta q(conexao, QStringLiteral("select SUBGRUPO, COMISSAO, CODGRUPO from c000018 where CODIGO = :C"));
        q.param(QStringLiteral("C"), sub.codigo).proxima();
        return produtos::Subgrupo{sub.codigo, q.texto(QStringLiteral("SUBGRUPO")), q.real(QStringLiteral("COMISSAO")),
                                  q.texto(QStringLiteral("CODGRUPO"))};
    };
    const auto lerNum = [this, num] {
        db::Consulta q(conexao, QStringLiteral("select NUMERACAO, ORDEM, CODSUBGRUPO from c000020 where CODIGO = :C"));
        q.param(QStringLiteral("C"), num.codigo).proxima();
        return produtos::NumeracaoSubgrupo{num.codigo, q.texto(QStringLiteral("NUMERACAO")),
                                           static_cast<int>(q.inteiro(QStringLiteral("ORDEM"))),
                                           q.texto(QStringLiteral("CODSUBGRUPO"))};
    };

    // The callbacks of a case run from inside the checker and capture locals of this test by
    // reference, so those locals must outlive the loop at the end. In order, a case holds a name,
    // desk B's read (which returns B's pending save), A's change, A's deletion, the value to look
    // up, B's rollback, an optional text and B's save as a new row.
    const teste::RegistroDeDuasMesas casos[] = {
        {"cor",
         [&] {
             db::Consulta q(conexao, QStringLiteral("select NOME, COR from c000129 where CODIGO = :C"));
             q.param(QStringLiteral("C"), cor.CODIGO).proxima();
             const produtos::Cor lida{cor.CODIGO, q.texto(QStringLiteral("NOME")), q.texto(QStringLiteral("COR"))};
             // Reading happens at once and saving when the returned function is called, which
             // leaves room for desk A to act in between. lida is captured by value because it is
             // gone by then.
             return std::function<void()>([&deB, lida] {
                 produtos::Cor c = lida;
                 c.NOME = QStringLiteral("Rubro");
                 produtos::gravarCor(deB, c, &lida);
             });
         },
         [&] {
             // Works on a copy so that cor still describes the row as first saved. A changes COR
             // from v1 to v2 while B changes NOME, so the two edits touch different columns.
             produtos::Cor c = cor;
             c.COR = QStringLiteral("v2");
             produtos::gravarCor(deA, c, &cor);
         },
         [&] { produtos::excluirCor(deA, cor); },
         [&] { return valor(QStringLiteral("select COR from c000129 where CODIGO = '%1'").arg(cor.CODIGO)); },
         desfazer, std::nullopt,
         [&] {
             // Same edit as B's alteration, but sent as a new row whose code is already filled in,
             // unlike the first save of cor, which started with an empty one.
             produtos::Cor c = cor;
             c.NOME = QStringLiteral("Rubro");
             produtos::gravarCor(deB, c, core::linhaNova);
         }},
        {"tamanho",
         [&] {
             // Here both desks write the same column, TAMANHO: A puts M and B puts PP. In the
             // other three cases B's column differs from the one A changes and the lookup reads.
             db::Consulta q(conexao, QStringLiteral("select TAMANHO from c000128 where CODIGO = :C"));
             q.param(QStringLiteral("C"), tamanho.CODIGO).proxima();
             const produtos::Tamanho lido{tamanho.CODIGO, q.texto(QStringLiteral("TAMANHO"))};
             return std::function<void()>([&deB, lido] {
                 produtos::Tamanho t = lido;
                 t.TAMANHO = QStringLiteral("PP");
                 produtos::gravarTamanho(deB, t, &lido);
             });
         },
         [&] {
             produtos::Tamanho t = tamanho;
             t.TAMANHO = QStringLiteral("M");
             produtos::gravarTamanho(deA, t, &tamanho);
         },
         [&] { produtos::excluirTamanho(deA, tamanho.CODIGO); },
         [&] { return valor(QStringLiteral("select TAMANHO from c000128 where CODIGO = '%1'").arg(tamanho.CODIGO)); },
         desfazer, QStringLiteral("PP"),
         [&] {
             produtos::Tamanho t = tamanho;
             t.TAMANHO = QStringLiteral("PP");
             produtos::gravarTamanho(deB, t, core::linhaNova);
         }},
        {"subgrupo",
         [&] {
             const produtos::Subgrupo lido = lerSub();
             return std::function<void()>([this, lido] {
                 produtos::Subgrupo s = lido;
                 s.subgrupo = QStringLiteral("porcas");
                 // Passing the group from the row just read keeps the edit down to the name. If
                 // the save throws, the commit on the next line is not reached.
                 produtos::gravarSubgrupo(conexao, econexao2, s, lido.codgrupo, &lido);
                 conexao.confirmar();
             });
         },
         [&] {
             produtos::Subgrupo s = sub;
             // A raises the commission from 2.5 to 4 and B renames the subgroup; the lookup reads
             // COMISSAO, so it shows whether A's 4 survived.
             s.comissao = 4;
             produtos::gravarSubgrupo(a, econexao2, s, sub.codgrupo, &sub);
             a.confirmar();
         },
         [&] { produtos::excluirSubgrupo(deA, sub.codigo); },
         [&] { return valor(QStringLiteral("select COMISSAO from c000018 where CODIGO = '%1'").arg(sub.codigo)); },
         desfazer, std::nullopt,
         [&] {
             produtos::Subgrupo s = sub;
             s.subgrupo = QStringLiteral("porcas");
             produtos::gravarSubgrupo(conexao, econexao2, s, sub.codgrupo, core::linhaNova);
         }},
        {"numeracao",
         [&] {
             const produtos::NumeracaoSubgrupo lida = lerNum();
             return std::function<void()>([this, lida] {
                 produtos::NumeracaoSubgrupo n = lida;
                 // B moves ORDEM from 1 to 2 while A changes NUMERACAO from 38 to 39, the column
                 // the lookup reads.
                 n.ordem = 2;
                 produtos::gravarNumeracao(conexao, econexao2, n, lida.codsubgrupo, &lida);
                 conexao.confirmar();
             });
         },
         [&] {
             produtos::NumeracaoSubgrupo n = num;
             n.numeracao = QStringLiteral("39");
             produtos::gravarNumeracao(a, econexao2, n, num.codsubgrupo, &num);
             a.confirmar();
         },
         [&] { produtos::excluirNumeracao(deA, num.codigo); },
         [&] { return valor(QStringLiteral("select NUMERACAO from c000020 where CODIGO = '%1'").arg(num.codigo)); },
         desfazer, std::nullopt,
         [&] {
             produtos::NumeracaoSubgrupo n = num;
             n.ordem = 2;
             produtos::gravarNumeracao(conexao, econexao2, n, num.codsubgrupo, core::linhaNova);
         }},
    };
    for (const teste::RegistroDeDuasMesas& caso : casos)
        teste::conferirRegistroDeDuasMesas(caso);
}

}  // namespace
