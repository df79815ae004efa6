// Two desks on one registration: desk B read the row, desk A then saved a
// change of its own; B's save must be refused rather than write back what it
// read, and after reading again B saves.
#include "caixa/bancos.h"
#include "caixa/movimento_caixa.h"
#include "cadastros/cliente.h"
#include "cadastros/servicos.h"
#include "core/cadastro.h"
#include "produtos/ficha_ramo.h"
#include "produtos/grupos.h"
#include "produtos/marcas.h"
#include "produtos/produto.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One workstation's connections.
struct Mesa {
    // A save may write through more than one of these, so each desk gets its own set and shares no
    // transaction with the other desk.
    db::Conexao principal{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    explicit Mesa(const db::Parametros& p) {
        principal.abrir(p);
        econexao2.abrir(p);
        conn.abrir(p);
    }
    produtos::ConexoesProduto produto() { return {principal, econexao2, conn}; }
    cadastros::ConexoesCliente cliente() { return {principal, econexao2, conn}; }
};

// A registration as a screen holds it: read once, then saved with one change.
struct Aberto {
    std::function<void()> gravarMudancaDeA;  // desk A's change (the price, where there is one)
    std::function<void()> gravarNomeDeB;     // desk B's change: a new name over the rest as read
    // B's change handed core::linhaNova instead of the row it read, as a caller
    // that kept no row would pass it
    std::function<void()> gravarNomeDeBSemLinhaLida;
};

// Everything the tests need to know about one kind of registration. The test bodies work only
// through these functions and compare stored values as text, so a new kind needs a new entry and
// no new test.
struct Caso {
    const char* nome;
    std::function<void(Mesa&)> criar;
    std::function<Aberto(Mesa&)> abrir;
    std::function<QString(db::Conexao&)> valorGuardado;  // the column desk A changed, as stored
    QString valorDeA;
    std::function<void(Mesa&)> excluir;
    // An entry that leaves this out ends with A's value, because B renames the row and does not
    // touch A's column. The default reads valorDeA, so it must stay declared after it.
    QString valorDepoisDeB = valorDeA;  // where both desks change the same column, B's
};

// A record read once; each save starts from that read, makes its change and
// hands the read along.
template <class R>
Aberto abertoCom(const R& lido, std::function<void(R&, const R*)> gravar, std::function<void(R&)> deA,
                 std::function<void(R&)> deB) {
    // lido is captured by value, so each closure owns its copy of the row and remains usable after
    // the reading function has returned. The pointer handed to gravar points at that copy and is
    // good for the duration of the call.
    auto com = [lido, gravar](std::function<void(R&)> mudar, bool comLinhaLida) {
        return [lido, gravar, mudar, comLinhaLida] {
            R r = lido;
            mudar(r);
            gravar(r, comLinhaLida ? &lido : core::linhaNova);
        };
    };
    // The order must follow the fields of Aberto: A's change, B's change, then B's change without
    // the row as read. The last two share deB, so they differ only in the pointer passed on.
    return Aberto{com(deA, true), com(deB, true), com(deB, false)};
}

const cadastros::Operador kOperador{QStringLiteral("000001"), 1};

// Builds a new list on each call; tests pick their entry by position. The closures returned by
// abrir keep a reference to the Mesa they were given, so that desk must outlive them. A new entry
// also needs the upper bound of the range in INSTANTIATE_TEST_SUITE_P raised, or it would not run.
std::vector<Caso> casos() {
    using produtos::Produto;
    return {
        {"produto",
         [](Mesa& m) {
             // A product is a map from column name to value, unlike the other kinds, which are
             // structs. The price of 10.0 is the value desk A later raises.
             Produto p{{QStringLiteral("CODIGO"), QStringLiteral("000001")},
                       {QStringLiteral("PRODUTO"), QStringLiteral("PAO FRANCES")},
                       {QStringLiteral("PRECOVENDA"), 10.0}};
             produtos::OpcoesGravacao o;
             o.novo = true;
             // The test product carries no CFOP, so the requirement is switched off here and again
             // in the later saves.
             o.exigeCfop = false;
             produtos::gravarProduto(m.produto(), p, o);
         },
         [](Mesa& m) {
             // the screen saves the row as read with the typed fields over it, never the stock
             auto lido = std::make_shared<Produto>(produtos::lerProduto(m.principal, QStringLiteral("000001")));
             // abertoCom does not fit here, since a product save takes the row as read inside its
             // options, together with the initial price. The closure shares ownership of lido,
             // which keeps the raw pointer stored in the options valid while the save runs.
             auto gravar = [&m, lido](const QString& coluna, const QVariant& valor, bool comLinhaLida = true) {
                 Produto p = *lido;
                 // Removed from the copy only; the row as read, which is handed along for the
                 // comparison, still has its stock.
                 p.remove(QStringLiteral("ESTOQUE"));
                 p.insert(coluna, valor);
                 produtos::OpcoesGravacao o;
                 o.exigeCfop = false;
                 // Taken from the row as read and not from the changed copy: in A's save this is
                 // 10.00 while p already carries 12.5.
                 o.precoInicial = core::Moeda::deDouble(lido->value(QStringLiteral("PRECOVENDA")).toDouble());
                 o.lido = comLinhaLida ? lido.get() : core::linhaNova;
                 produtos::gravarProduto(m.produto(), p, o);
             };
             return Aberto{[gravar] { gravar(QStringLiteral("PRECOVENDA"), 12.5); },
                           [gravar] { gravar(QStringLiteral("PRODUTO"), QStringLiteral("PAO DE SAL")); },
                           [gravar] { gravar(QStringLiteral("PRODUTO"), QStringLiteral("PAO DE SAL"), false); }};
         },
         [](db::Conexao& c) {
             // The price goes through a double, so it comes out as "12.5" whatever number of
             // decimals the column has. The service, bank and client entries do the same.
             return QString::number(produtos::lerProduto(c, QStringLiteral("000001")).value(QStringLiteral("PRECOVENDA")).toDouble());
         },
         QStringLiteral("12.5"),
         [](Mesa& m) { produtos::excluirProduto(m.produto(), QStringLiteral("000001")); }},

        {"grupo",
         [](Mesa& m) {
             produtos::gravarGrupo(m.produto(), {QStringLiteral("000001"), QStringLiteral("PADARIA")}, true, {}, core::linhaNova);
         },
         [](Mesa& m) {
             db::Consulta q(m.principal, QStringLiteral("select GRUPO from c000017 where CODIGO = '000001'"));
             // Both desks rename the group, so the column A changed is also the one B writes. This
             // entry therefore gives its own final value: PANIFICACAO after A, PAES once B has
             // read again and saved.
             return abertoCom<produtos::Grupo>(
                 {QStringLiteral("000001"), q.proxima() ? q.texto(QStringLiteral("GRUPO")) : QString()},
                 [&m](produtos::Grupo& g, const produtos::Grupo* lido) {
                     produtos::gravarGrupo(m.produto(), g, false, {}, lido);
                 },
                 [](produtos::Grupo& g) { g.grupo = QStringLiteral("PANIFICACAO"); },
                 [](produtos::Grupo& g) { g.grupo = QStringLiteral("PAES"); });
         },
         [](db::Conexao& c) {
             db::Consulta q(c, QStringLiteral("select GRUPO from c000017 where CODIGO = '000001'"));
             return q.proxima() ? q.texto(QStringLiteral("GRUPO")) : QString();
         },
         QStringLiteral("PANIFICACAO"),
         [](Mesa& m) { produtos::excluirGrupo(m.produto(), QStringLiteral("000001")); },
         QStringLiteral("PAES")},

        {"marca",
         [](Mesa& m) {
             produtos::Marca n;
             n.CODIGO = QStringLiteral("000001");
             n.NOME = QStringLiteral("MOINHO SUL");
             produtos::gravarMarca(m.produto(), n, true, core::linhaNova);
         },
         [](Mesa& m) {
             // The dereference relies on criar having run, as in the other entries that read this
             // way. CIDADE was not filled at creation, so A's change goes from blank to PELOTAS,
             // and the comparison has to notice a column that held nothing when B read it.
             return abertoCom<produtos::Marca>(
                 *produtos::lerMarca(m.principal, QStringLiteral("000001")),
                 [&m](produtos::Marca& n, const produtos::Marca* lida) { produtos::gravarMarca(m.produto(), n, false, lida); },
                 [](produtos::Marca& n) { n.CIDADE = QStringLiteral("PELOTAS"); },
                 [](produtos::Marca& n) { n.NOME = QStringLiteral("MOINHO NORTE"); });
         },
         [](db::Conexao& c) { return produtos::lerMarca(c, QStringLiteral("000001"))->CIDADE; },
         QStringLiteral("PELOTAS"),
         [](Mesa& m) { produtos::excluirMarca(m.produto(), QStringLiteral("000001")); }},

        {"servico",
         [](Mesa& m) {
             cadastros::Servico s;
             s.CODIGO = QStringLiteral("000001");
             s.SERVICO = QStringLiteral("CORTE");
             s.CODGRUPO = QStringLiteral("1");
             s.VALOR = core::Moeda::deDouble(10.0);
             cadastros::gravarServico(m.cliente(), s, true, kOperador, core::linhaNova);
         },
         [](Mesa& m) {
             // A changes the value and B the name. After B reads again its save carries 12.5 along
             // with the new name, so the stored value is still A's.
             return abertoCom<cadastros::Servico>(
                 *cadastros::lerServico(m.principal, QStringLiteral("000001")),
                 [&m](cadastros::Servico& s, const cadastros::Servico* lido) {
                     cadastros::gravarServico(m.cliente(), s, false, kOperador, lido);
                 },
                 [](cadastros::Servico& s) { s.VALOR = core::Moeda::deDouble(12.5); },
                 [](cadastros::Servico& s) { s.SERVICO = QStringLiteral("CORTE E BARBA"); });
         },
         [](db::Conexao& c) { return QString::number(cadastros::lerServico(c, QStringLiteral("000001"))->VALOR.toDouble()); },
         QStringLiteral("12.5"),
         [](Mesa& m) {
             // Deleting a service takes the whole row and asks for a release; the row is read at
             // that moment and the callback grants whatever is asked.
             cadastros::excluirServico(m.cliente(), *cadastros::lerServico(m.principal, QStringLiteral("000001")),
                                       kOperador, [](const QString&, int) { return true; });
         }},

        {"banco",
         [](Mesa& m) {
             caixa::Banco b;
             b.numero = QStringLiteral("341");
             b.banco = QStringLiteral("BANCO DO SUL");
             b.comissao_debito = 10.0;
             caixa::gravarBanco(m.principal, b, true, QString(), core::linhaNova);
         },
         [](Mesa& m) {
             return abertoCom<caixa::Banco>(
                 *caixa::lerBanco(m.principal, QStringLiteral("341")),
                 [&m](caixa::Banco& b, const caixa::Banco* lido) {
                     // The fourth argument is empty on creation and here holds the bank's number.
                     // Neither desk changes numero, so it is still the number the row was read
                     // under.
                     caixa::gravarBanco(m.principal, b, false, b.numero, lido);
                 },
                 [](caixa::Banco& b) { b.comissao_debito = 12.5; },
                 [](caixa::Banco& b) { b.banco = QStringLiteral("BANCO DO NORTE"); });
         },
         [](db::Conexao& c) { return QString::number(caixa::lerBanco(c, QStringLiteral("341"))->comissao_debito); },
         QStringLiteral("12.5"),
         [](Mesa& m) { caixa::excluirBanco(m.principal, QStringLiteral("341")); }},

        {"caixa",
         [](Mesa& m) {
             caixa::Caixa c;
             c.codigo = QStringLiteral("000001");
             c.descricao = QStringLiteral("CAIXA FRENTE");
             caixa::gravarCaixa(m.principal, c, true, std::nullopt, core::linhaNova);
         },
         [](Mesa& m) {
             // As with the group, both desks write the same column, so the final value is B's
             // CAIXA FUNDOS and not A's CAIXA BALCAO.
             return abertoCom<caixa::Caixa>(
                 *caixa::lerCaixa(m.principal, QStringLiteral("000001")),
                 [&m](caixa::Caixa& c, const caixa::Caixa* lido) {
                     caixa::gravarCaixa(m.principal, c, false, std::nullopt, lido);
                 },
                 [](caixa::Caixa& c) { c.descricao = QStringLiteral("CAIXA BALCAO"); },
                 [](caixa::Caixa& c) { c.descricao = QStringLiteral("CAIXA FUNDOS"); });
         },
         [](db::Conexao& c) { return caixa::lerCaixa(c, QStringLiteral("000001"))->descricao; },
         QStringLiteral("CAIXA BALCAO"),
         [](Mesa& m) { caixa::excluirCaixa(m.principal, QStringLiteral("000001")); },
         QStringLiteral("CAIXA FUNDOS")},

        {"cliente",
         [](Mesa& m) {
             cadastros::Cliente c;
             c.CODIGO = QStringLiteral("000001");
             c.NOME = QStringLiteral("MARIA SOUZA");
             c.UF = QStringLiteral("RS");
             // Money is given in cents here: 1000 is 10.00, and A's 1250 is the 12.50 that
             // valorGuardado returns as "12.5".
             c.LIMITE = core::Moeda::deCentavos(1000);
             cadastros::gravarCliente(m.cliente(), c, true, false, kOperador, core::linhaNova);
         },
         [](Mesa& m) {
             return abertoCom<cadastros::Cliente>(
                 *cadastros::lerCliente(m.principal, QStringLiteral("000001")),
                 [&m](cadastros::Cliente& c, const cadastros::Cliente* lido) {
                     cadastros::gravarCliente(m.cliente(), c, false, false, kOperador, lido);
                 },
                 [](cadastros::Cliente& c) { c.LIMITE = core::Moeda::deCentavos(1250); },
                 [](cadastros::Cliente& c) { c.NOME = QStringLiteral("MARIA SILVA"); });
         },
         [](db::Conexao& c) { return QString::number(cadastros::lerCliente(c, QStringLiteral("000001"))->LIMITE.toDouble()); },
         QStringLiteral("12.5"),
         [](Mesa& m) {
             // The row is deleted with plain SQL in its own transaction. It must be confirmed
             // before desk B saves, or the deletion would not be committed and B could still find
             // the row.
             db::Transacao t(m.principal);
             db::Consulta(t, QStringLiteral("delete from c000007 where CODIGO = '000001'")).executar();
             t.confirmar();
         }},
    };
}

class RegistroAlterado : public ::testing::TestWithParam<size_t> {
protected:
    teste::BancoTeste banco;
    // Both desks are opened from banco while the fixture is being constructed, so banco has to
    // stay declared above them.
    Mesa a{banco.parametros()};
    Mesa b{banco.parametros()};
};

// The row both desks read: A raises the price 10,00 -> 12,50, then B, which
// read it before, saves a new name. B is refused and the price stays 12,50;
// B, having read again, saves its name over A's price.
TEST_P(RegistroAlterado, MesaQueLeuAntesERecusadaEORegistroFicaComOQueAOutraGravou) {
    const Caso caso = casos().at(GetParam());
    SCOPED_TRACE(caso.nome);
    caso.criar(a);
    // The order of the next two steps is the point of the test. B reads and holds its row; A then
    // reads and saves at once, so A's row is current and its save is accepted, while B's becomes
    // stale.
    Aberto deB = caso.abrir(b);
    caso.abrir(a).gravarMudancaDeA();
    try {
        deB.gravarNomeDeB();
        // Reached only when the save returned normally; any exception other than RegistroAlterado
        // escapes the catch and fails the test too.
        ADD_FAILURE() << "desk B overwrote desk A's change";
    } catch (const core::RegistroAlterado& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Este registro foi alterado ou excluído em outro terminal")));
    }
    db::Conexao outra;
    outra.abrir(banco.parametros());
    EXPECT_EQ(caso.valorGuardado(outra), caso.valorDeA);
    // nothing of the refused save stays pending on B's connection
    b.principal.confirmar();
    // A write left open by the refused save would be invisible to the first reading and appear
    // only after the commit above, hence this second one.
    EXPECT_EQ(caso.valorGuardado(outra), caso.valorDeA);

    // abrir reads the row again, so what B hands along now includes A's change and the save is
    // accepted. For the product the price stays 12.5 under the new name; for the group the name
    // becomes PAES.
    caso.abrir(b).gravarNomeDeB();
    EXPECT_EQ(caso.valorGuardado(outra), caso.valorDepoisDeB);
}

// A save that could be called without the row as read wrote B's stale row
// over A's change; now an update handed no row is refused before it writes,
// and B's connection is left with nothing pending.
TEST_P(RegistroAlterado, AlteracaoSemALinhaLidaERecusadaENaoSobrescreveAOutraMesa) {
    const Caso caso = casos().at(GetParam());
    SCOPED_TRACE(caso.nome);
    caso.criar(a);
    Aberto deB = caso.abrir(b);
    caso.abrir(a).gravarMudancaDeA();
    // This closure still asks for an update but passes core::linhaNova as the row read. For a
    // group that is novo = false with no row, a combination the save has to refuse, because it has
    // nothing to compare the stored row with.
    teste::conferirRecusaSemLinhaLida(deB.gravarNomeDeBSemLinhaLida);
    // Commits whatever the refused save might have left open, so that the connection opened next
    // would see it.
    b.principal.confirmar();
    db::Conexao outra;
    outra.abrir(banco.parametros());
    EXPECT_EQ(caso.valorGuardado(outra), caso.valorDeA);
}

TEST_P(RegistroAlterado, RegistroExcluidoEmOutraMesaNaoVoltaNemEGravado) {
    const Caso caso = casos().at(GetParam());
    SCOPED_TRACE(caso.nome);
    caso.criar(a);
    Aberto deB = caso.abrir(b);
    caso.excluir(a);
    // A row that is gone is reported with the same exception as a row that changed. Only the throw
    // is checked: valorGuardado dereferences the row it reads for kinds such as marca, so it must
    // not be called once the row is deleted.
    EXPECT_THROW(deB.gravarNomeDeB(), core::RegistroAlterado);
}

// The range excludes its end, so 0 to 7 covers the seven entries at positions 0 to 6. nome becomes
// part of the test name, and GoogleTest accepts only ASCII letters, digits and underscores there,
// without duplicates.
INSTANTIATE_TEST_SUITE_P(Cadastros, RegistroAlterado, ::testing::Range<size_t>(0, 7),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(casos().at(i.param).nome); });

// A record reads NULL as an empty text, a zero or no date, and carries money
// to four decimals: none of those is a change.
TEST(ValorLido, NuloVazioZeroEQuatroCasasSaoOMesmoValor) {
    struct Linha {
        QVariant lido, agora;
        bool igual;
    };
    // Each row gives the value read, the value now stored and whether they count as equal. Numbers
    // are compared to four decimals: 10.00001 equals 10.0, but 10.0001 does not. A date equals the
    // same day at midnight, whereas a trailing blank in a text is a change. NULL matches only the
    // blank values, so "A" or 1 against NULL is a change.
    const Linha linhas[] = {
        {QString(), QVariant(), true},
        {QStringLiteral(""), QVariant(), true},
        {0, QVariant(), true},
        {0.0, QVariant(), true},
        {QVariant::fromValue(core::Moeda()), QVariant(), true},
        {QDateTime(), QVariant(), true},
        {QStringLiteral("A"), QVariant(), false},
        {1, QVariant(), false},
        {QVariant::fromValue(core::Moeda::deCentavos(1000)), 10.0, true},
        {QVariant::fromValue(core::Moeda::deCentavos(1000)), 12.5, false},
        {10.00001, 10.0, true},
        {10.0001, 10.0, false},
        {qint64(3), 3, true},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0)), QDate(2026, 12, 16), true},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0)), QDateTime(QDate(2026, 12, 17), QTime(0, 0)), false},
        {QByteArray("abc"), QByteArray("abd"), false},
        {QStringLiteral("PAO"), QStringLiteral("PAO "), false},
    };
    for (const Linha& l : linhas) {
        EXPECT_EQ(core::mesmoValorLido(l.lido, l.agora), l.igual) << l.lido.toString().toStdString() << " / "
                                                                   << l.agora.toString().toStdString();
        // The same pair is swapped, since the result must not depend on which side holds the
        // stored value.
        EXPECT_EQ(core::mesmoValorLido(l.agora, l.lido), l.igual);
    }
}

}  // namespace
