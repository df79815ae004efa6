/*
 * Runs the quote through its life on a test database: drawing a code, adding items, building or
 * editing the payment plan, saving, reopening and deleting. Quotes take their code from an
 * auto-commit connection and are saved on an explicit one, while the checks read through a fresh
 * connection and so see only what was committed. Business refusals arrive as Recusa with a text
 * and a title, which the tests compare word for word. The remaining tests cover the rules for item
 * entry, clients and salesmen, with the supervisor's release replaced by a callback that records
 * what was asked.
 */
#include "orcamentos/orcamento.h"

#include "core/formatos.h"
#include "financeiro/plano.h"
#include "produtos/produto_venda.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;
using orcamentos::Orcamento;
using orcamentos::Parcela;
using orcamentos::Recusa;

Moeda reais(double v) { return Moeda::deDouble(v); }

// A fixed moment, so that codes, dates and due dates do not depend on the day the tests run.
const QDateTime kAgora{QDate{2026, 3, 10}, QTime{9, 30}};

// Each test starts with its own seed: two payment forms and three payment conditions. The test
// database is declared first so that it outlives the two connections to it.
class Orcamentos : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    // Auto-commit, so a code drawn through it is spent at once and the seed rows are visible to
    // conexao without a further step.
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        // These are the payment forms the plan tests count on: DINHEIRO and CARTEIRA are accepted,
        // and PIX is refused because it is not registered.
        sql("insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000001', 'DINHEIRO', 0)");
        sql("insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000002', 'CARTEIRA', 4)");
        // The three shares add up to 99.9999 percent, not 100, so a plan made from this condition
        // ends slightly under the total and tests the save's tolerance.
        condicao("000001", "3X SEM JUROS", {{0, 33.3333, 0}, {30, 33.3333, 0}, {60, 33.3333, 0}});
        condicao("000002", "2X COM JUROS", {{30, 50, 2}, {60, 50, 2}});
        // A condition with a header row and no shares, for the refusal of a badly registered one.
        condicao("000003", "VAZIA", {});
    }

    struct Linha {
        int dias;
        double percentual, juros;
    };
    // Writes the condition's row and then one row for each share, numbered from 1. With no shares
    // the loop does not run and only the condition exists.
    void condicao(const char* codigo, const char* nome, std::initializer_list<Linha> linhas) {
        sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO) values ('%1', '%2')")
                .arg(QLatin1String(codigo), QLatin1String(nome)));
        int n = 0;
        for (const Linha& l : linhas) {
            ++n;
            // The share's key is the last three digits of the condition plus the number, so
            // condition 000002 gets 0021 and 0022. %2 appears twice and one arg() fills both
            // places. arg() writes doubles with a decimal point whatever the default locale is, so
            // the Brazilian formats do not break the SQL.
            sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO) "
                               "values ('%1%2', '%3', %2, %4, %5, %6, 'CARTEIRA')")
                    .arg(QLatin1String(codigo).right(3))
                    .arg(n)
                    .arg(QLatin1String(codigo))
                    .arg(l.dias)
                    .arg(l.percentual)
                    .arg(l.juros));
        }
    }

    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // what another workstation sees: only committed rows
    QVariant valor(const QString& texto) {
        // A new connection for each read has no transaction of its own from before, so uncommitted
        // rows of conexao stay out of sight. A query without rows gives a null QVariant, which
        // contar() turns into 0.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() ? q.valor(0) : QVariant();
    }
    qint64 contar(const QString& texto) { return valor(texto).toLongLong(); }
    qint64 linhas(const QString& tabela, const QString& codigo) {
        // The header table is keyed by the quote's own code, while the item and instalment tables
        // point to it through CODORCAMENTO.
        const QString chave = tabela == QLatin1String("c000056") ? QStringLiteral("CODIGO") : QStringLiteral("CODORCAMENTO");
        return contar(QStringLiteral("select count(*) from %1 where %2 = '%3'").arg(tabela, chave, codigo));
    }

    // Builds a line by hand without a discount, so TOTAL is simply price times quantity. The
    // product need not exist: most tests here save quotes whose product codes were never
    // registered.
    static orcamentos::ItemOrcamento item(const char* produto, double qtde, double unitario) {
        orcamentos::ItemOrcamento i;
        i.CODPRODUTO = QString::fromLatin1(produto);
        i.PRODUTO = QStringLiteral("PRODUTO ") + i.CODPRODUTO;
        i.QTDE = qtde;
        i.UNITARIO = reais(unitario);
        i.TOTAL = i.UNITARIO * qtde;
        return i;
    }
    // The due date is the fixed moment and the instalment number is left unset, as the save is
    // tested on value and form only.
    static Parcela parcela(double valor, const QString& tipo = QStringLiteral("DINHEIRO")) {
        Parcela p;
        p.VALOR = reais(valor);
        p.TIPO = tipo;
        p.VENCIMENTO = kAgora;
        return p;
    }
    // the save's refusal text and title; empty when it saved
    static std::pair<QString, QString> gravando(Orcamento& o, db::Conexao& c) {
        // Only Recusa is turned into a result. A database error passes through and fails the test,
        // so it cannot be mistaken for a business refusal.
        try {
            o.gravar(c);
            return {};
        } catch (const Recusa& r) {
            return {r.texto(), r.titulo()};
        }
    }
};

TEST_F(Orcamentos, NovoTemCodigoDaSequenciaETotaisDosItens) {
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    // Drawn before the first quote is saved, and it still gets the next number: the code is taken
    // by incluir(), not by the save.
    Orcamento o2 = Orcamento::incluir(econexao2, kAgora);
    EXPECT_EQ(o.cabecalho.CODIGO, QStringLiteral("000001"));
    EXPECT_EQ(o2.cabecalho.CODIGO, QStringLiteral("000002"));
    o.adicionarItem(item("000001", 2, 100));
    o.adicionarItem(item("000002", 1, 50));
    EXPECT_EQ(o.cabecalho.SUBTOTAL, reais(250));
    // The percentage applies to the subtotal: 10 percent of 250 is 25, which leaves 225. The plan
    // below has to match this final total, not the subtotal.
    o.descontoPercentual(10);
    EXPECT_EQ(o.cabecalho.DESCONTO, reais(25));
    EXPECT_EQ(o.cabecalho.TOTAL, reais(225));
    o.plano = {parcela(225)};
    o.gravar(conexao);
    // Read without a commit in the test, so the value being there shows that gravar() commits by
    // itself.
    EXPECT_EQ(valor("select TOTAL from c000056 where CODIGO = '000001'").toDouble(), 225.0);
    EXPECT_EQ(valor("select DESCONTO from c000056 where CODIGO = '000001'").toDouble(), 25.0);
    EXPECT_EQ(valor("select SUBTOTAL from c000056 where CODIGO = '000001'").toDouble(), 250.0);
    EXPECT_EQ(valor("select GERA_NF from c000056 where CODIGO = '000001'").toInt(), 0);
    // a quote drawn and never saved leaves nothing but its spent code
    EXPECT_EQ(linhas(QStringLiteral("c000056"), QStringLiteral("000002")), 0);
}

TEST_F(Orcamentos, GravacaoConfereOPlano) {
    // An empty text means that the case is expected to save; the loop derives the expected row
    // counts and the novo flag from it.
    struct Caso {
        const char* nome;
        std::vector<Parcela> plano;
        QString texto, titulo;
    };
    // Every case is a quote of 100.00. The sum may differ by up to 0.01 either way: 99.99 and
    // 100.01 save, while 99.989 and 100.011 are refused. A form made only of blanks counts as
    // empty, and the message gives the number of such instalments.
    const std::vector<Caso> casos = {
        {"sem plano", {}, QStringLiteral(" Defina as Condições de Pagamento!"), QStringLiteral("Atenção!")},
        {"forma vazia", {parcela(50), parcela(50, QString())},
         QStringLiteral("Existe 1 Condições de Pagamento Inválida!"), QStringLiteral("Atenção!")},
        {"duas vazias", {parcela(50, QString()), parcela(50, QStringLiteral("  "))},
         QStringLiteral("Existe 2 Condições de Pagamento Inválida!"), QStringLiteral("Atenção!")},
        {"0,011 a menos", {parcela(99.989)}, QStringLiteral("Valor total das parcelas difere do total da Venda.!!"),
         QStringLiteral("Erro")},
        {"0,011 a mais", {parcela(100.011)}, QStringLiteral("Valor total das parcelas difere do total da Venda.!!"),
         QStringLiteral("Erro")},
        {"0,01 a menos", {parcela(49.99), parcela(50)}, {}, {}},
        {"0,01 a mais", {parcela(100.01)}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new quote for each case, with its own code, so the row counts of one case cannot
        // include rows of another.
        Orcamento o = Orcamento::incluir(econexao2, kAgora);
        o.adicionarItem(item("000001", 1, 100));
        o.plano = c.plano;
        EXPECT_EQ(gravando(o, conexao), std::make_pair(c.texto, c.titulo));
        // With a single item, both the header and the item table hold exactly one row after a save
        // and none after a refusal.
        EXPECT_EQ(linhas(QStringLiteral("c000056"), o.cabecalho.CODIGO), c.texto.isEmpty() ? 1 : 0);
        EXPECT_EQ(linhas(QStringLiteral("c000057"), o.cabecalho.CODIGO), c.texto.isEmpty() ? 1 : 0);
        // refused: still new and in memory, to be saved once mended
        EXPECT_EQ(o.novo, !c.texto.isEmpty());
        EXPECT_EQ(o.itens.size(), 1);
    }
}

TEST_F(Orcamentos, SemItensClienteOuVendedorGravaComParcelasZeradas) {
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    // The plan itself is still required, so two instalments of zero are given. Their sum equals
    // the total of a quote without items, which is also zero, and both rows are stored.
    o.plano = {parcela(0), parcela(0, QStringLiteral("CARTEIRA"))};
    EXPECT_EQ(gravando(o, conexao), std::make_pair(QString(), QString()));
    EXPECT_EQ(linhas(QStringLiteral("c000060"), o.cabecalho.CODIGO), 2);
}

TEST_F(Orcamentos, RemoverItemRenumeraEReabreIntacto) {
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    o.cabecalho.CODCLIENTE = QStringLiteral("S/CLIE");
    o.cabecalho.OBS[3] = QStringLiteral("ENTREGA EM 10 DIAS");
    o.adicionarItem(item("000001", 1, 10));
    o.adicionarItem(item("000002", 1, 20));
    o.adicionarItem(item("000003", 1.5, 30));
    o.itens[2].LOTE = QStringLiteral("LOTE-2026-03-ABCDEFGHIJ-001");
    // The index starts at 0, so this removes the second item. The third moves up and its printed
    // number changes from 003 to 002.
    o.removerItem(1);
    ASSERT_EQ(o.itens.size(), 2);
    EXPECT_EQ(o.itens[1].ITEM, QStringLiteral("002"));
    // 10 from the first item and 1.5 x 30 = 45 from the one that is left make 55.
    EXPECT_EQ(o.cabecalho.TOTAL, reais(55));
    o.cabecalho.CONDPAGTOCLIENTE = QStringLiteral("3X SEM JUROS");
    // Made from the total after the removal. Each share is 33.3333 percent of 55, or 18.3333, so
    // the plan adds up to 54.9999 and passes within the cent.
    o.plano = orcamentos::planoDaCondicao(conexao, o.cabecalho.CONDPAGTOCLIENTE, kAgora.date(), o.cabecalho.TOTAL);
    o.gravar(conexao);
    // The inner select sorts the rows before list() joins them, so the text shows both the
    // numbering and the order.
    EXPECT_EQ(valor(QStringLiteral("select list(ITEM || ':' || CODPRODUTO, ',') from (select ITEM, CODPRODUTO "
                                   "from c000057 where CODORCAMENTO = '%1' order by ITEM)")
                        .arg(o.cabecalho.CODIGO))
                  .toString(),
              QStringLiteral("001:000001,002:000003"));

    const auto lido = Orcamento::abrir(conexao, o.cabecalho.CODIGO);
    // Asserted because everything below dereferences it; abrir() gives an empty result when there
    // is no quote to return.
    ASSERT_TRUE(lido);
    EXPECT_FALSE(lido->novo);
    EXPECT_EQ(lido->cabecalho.CODCLIENTE, QStringLiteral("S/CLIE"));
    EXPECT_EQ(lido->cabecalho.OBS[3], QStringLiteral("ENTREGA EM 10 DIAS"));
    EXPECT_EQ(lido->cabecalho.CONDPAGTOCLIENTE, QStringLiteral("3X SEM JUROS"));
    EXPECT_EQ(lido->itens.size(), 2);
    EXPECT_EQ(lido->itens[1].QTDE, 1.5);
    // the batch the item leaves from survives the save, for the posting to name it
    EXPECT_EQ(lido->itens[1].LOTE, QStringLiteral("LOTE-2026-03-ABCDEFGHIJ-001"));
    ASSERT_EQ(lido->plano.size(), 3u);
    // Compared with the plan in memory, so a value rounded to cents on its way through the table
    // would show here.
    EXPECT_EQ(lido->plano[2].VALOR, o.plano[2].VALOR);

    // altered: items and plan replaced, not added to
    Orcamento a = *lido;
    // Leaves only the item of 1.5 x 30, renumbered to 001, so the new plan must be 45. Rows from
    // the first save would show up in the counts below if they were not replaced.
    a.removerItem(0);
    a.plano = {parcela(45)};
    a.gravar(conexao);
    EXPECT_EQ(linhas(QStringLiteral("c000057"), a.cabecalho.CODIGO), 1);
    EXPECT_EQ(linhas(QStringLiteral("c000060"), a.cabecalho.CODIGO), 1);
    EXPECT_EQ(valor(QStringLiteral("select ITEM from c000057 where CODORCAMENTO = '%1'").arg(a.cabecalho.CODIGO))
                  .toString(),
              QStringLiteral("001"));
    EXPECT_EQ(valor(QStringLiteral("select TOTAL from c000056 where CODIGO = '%1'").arg(a.cabecalho.CODIGO)).toDouble(),
              45.0);
}

TEST_F(Orcamentos, ErroDoBancoNaGravacaoDesfazTudoEMantemOOrcamento) {
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    o.adicionarItem(item("000001", 1, 10));
    o.adicionarItem(item("000002", 1, 10));
    // The first item is valid and only the second fails, so the save breaks on a row that is not
    // the first. The checks below want all three tables empty, which requires the whole save to be
    // one transaction.
    o.itens[1].PRODUTO = QString(121, QLatin1Char('X'));  // wider than the column
    o.plano = {parcela(20)};
    // Any exception is accepted, because this error comes from the database and not from a
    // business rule.
    EXPECT_ANY_THROW(o.gravar(conexao));
    // The quote must still count as new, since no row was stored, and its items must be kept so
    // that it can be corrected and saved again.
    EXPECT_TRUE(o.novo);
    EXPECT_EQ(o.itens.size(), 2);
    for (const char* t : {"c000056", "c000057", "c000060"})
        EXPECT_EQ(linhas(QLatin1String(t), o.cabecalho.CODIGO), 0) << t;
    // mended, the same quote saves
    o.itens[1].PRODUTO = QStringLiteral("CURTO");
    // The same connection is used again, so the failed save must not have left it inside a broken
    // transaction.
    o.gravar(conexao);
    EXPECT_EQ(linhas(QStringLiteral("c000057"), o.cabecalho.CODIGO), 2);
}

TEST_F(Orcamentos, AlterarEExcluirVendidoOuFaturado) {
    // The checks look only at the header passed in, so no quote is saved here: a filled CODNF
    // stands for an issued invoice and a filled CODVENDA for a sale.
    orcamentos::CabecalhoOrcamento nf;
    nf.CODNF = QStringLiteral("000010");
    orcamentos::CabecalhoOrcamento venda;
    venda.CODVENDA = QStringLiteral("000020");
    // Returns the refusal's text, or an empty string when nothing was refused. The title is the
    // same in all four refusals and is checked here once.
    auto texto = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Recusa& r) {
            EXPECT_EQ(r.titulo(), QStringLiteral("Atenção!"));
            return r.texto();
        }
        return QString();
    };
    EXPECT_EQ(texto([&] { orcamentos::conferirAlteracao(nf); }),
              QStringLiteral("Nota Fiscal já emitida, não é permitido Alterar!\n"
                             "Para Cancelar esta Venda somente em Notas de Venda!"));
    EXPECT_EQ(texto([&] { orcamentos::conferirAlteracao(venda); }),
              QStringLiteral("Já Foi Gerado Venda, não é permitido Alterar!\n"
                             "Para Cancelar esta Venda somente em Notas de Venda!"));
    EXPECT_EQ(texto([&] { orcamentos::conferirExclusao(nf); }),
              QStringLiteral("Nota Fiscal já emitida, não é permitido excluir!\n"
                             "Para Cancelar esta Venda somente em Notas de Venda!"));
    // The second line differs from the other three messages: "vá em" instead of "somente em". The
    // comparison is exact, so the texts cannot be merged into one.
    EXPECT_EQ(texto([&] { orcamentos::conferirExclusao(venda); }),
              QStringLiteral("Já Foi Gerado Venda, não é permitido excluir!\n"
                             "Para Cancelar esta Venda vá em Notas de Venda!"));
    // A header with neither an invoice nor a sale may be altered.
    EXPECT_EQ(texto([&] { orcamentos::conferirAlteracao({}); }), QString());
}

TEST_F(Orcamentos, ExclusaoPedeLiberacaoEApagaTudoDeUmaVez) {
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    o.adicionarItem(item("000001", 1, 10));
    o.plano = {parcela(10)};
    o.gravar(conexao);
    const QString cod = o.cabecalho.CODIGO;

    // Collects each request for release as operation and level, so the test can check both what
    // was asked and how many times.
    QStringList pedidos;
    try {
        // The callback answers no, so excluir() has to refuse before it touches any of the three
        // tables.
        orcamentos::excluir(conexao, o.cabecalho, [&](const QString& op, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(op).arg(nivel);
            return false;
        });
        ADD_FAILURE() << "refused release deleted";
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(r.titulo(), QStringLiteral("Erro!"));
        EXPECT_TRUE(r.erro());
    }
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Excluir Orçamento/4")});
    for (const char* t : {"c000056", "c000057", "c000060"})
        EXPECT_EQ(linhas(QLatin1String(t), cod), 1) << t;

    // sold on another workstation after it was read: nothing deleted
    sql(QStringLiteral("update c000056 set CODVENDA = '000099' where CODIGO = '%1'").arg(cod));
    try {
        // Release is granted this time, which shows that a supervisor's yes does not override the
        // sale.
        orcamentos::excluir(conexao, o.cabecalho, [](const QString&, int) { return true; });
        ADD_FAILURE() << "a sold quote was deleted";
    } catch (const Recusa& r) {
        EXPECT_TRUE(r.texto().startsWith(QStringLiteral("Já Foi Gerado Venda, não é permitido excluir!")));
    }
    // nor is its header overwritten by a save of the copy read before the sale
    Orcamento antiga = o;
    antiga.cabecalho.OBS[0] = QStringLiteral("ALTERADA");
    // The copy is not new, so this would be an update. It has to check the stored row too, or the
    // old header would wipe out the link to the sale.
    EXPECT_THROW(antiga.gravar(conexao), Recusa);
    EXPECT_TRUE(valor(QStringLiteral("select OBS1 from c000056 where CODIGO = '%1'").arg(cod)).toString().isEmpty());
    for (const char* t : {"c000056", "c000057", "c000060"})
        EXPECT_EQ(linhas(QLatin1String(t), cod), 1) << t;
    // Takes the sale off again so that the last deletion can go through.
    sql(QStringLiteral("update c000056 set CODVENDA = null where CODIGO = '%1'").arg(cod));

    orcamentos::excluir(conexao, o.cabecalho, [](const QString&, int) { return true; });
    for (const char* t : {"c000056", "c000057", "c000060"})
        EXPECT_EQ(linhas(QLatin1String(t), cod), 0) << t;
}

TEST_F(Orcamentos, PlanoDaCondicao) {
    const QDate data{2026, 3, 10};
    // The name is given in lower case although it was registered in capitals, so the search must
    // ignore case.
    auto plano = orcamentos::planoDaCondicao(conexao, QStringLiteral("3x sem juros"), data, reais(100));
    ASSERT_EQ(plano.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plano[i].PRESTACAO, i + 1);
        // 33.3333 percent of 100 is 33.3333, or 333333 ten-thousandths. The value keeps four
        // decimals, and the missing 0.0001 is not added to the last instalment.
        EXPECT_EQ(plano[i].VALOR, Moeda::deDecimilesimos(333333));
        EXPECT_EQ(plano[i].TIPO, QStringLiteral("CARTEIRA"));
        EXPECT_TRUE(plano[i].DOCUMENTO.isEmpty());
        // The days of each share count from the date passed in, not from the previous instalment:
        // 0, 30 and 60.
        EXPECT_EQ(plano[i].VENCIMENTO.date(), data.addDays(30 * i));
    }
    // 99.9999 against 100.00 is within the save's cent: stored unrounded
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    o.adicionarItem(item("000001", 1, 100));
    o.plano = plano;
    o.gravar(conexao);
    EXPECT_EQ(valor(QStringLiteral("select sum(VALOR) from c000060 where CODORCAMENTO = '%1'").arg(o.cabecalho.CODIGO))
                  .toDouble(),
              99.9999);

    // interest on each share: 51 + 51 on 100, which the save refuses as it always did
    plano = orcamentos::planoDaCondicao(conexao, QStringLiteral("2X COM JUROS"), data, reais(100));
    ASSERT_EQ(plano.size(), 2u);
    EXPECT_EQ(plano[0].VALOR, reais(51));
    EXPECT_EQ(plano[1].VALOR, reais(51));
    Orcamento j = Orcamento::incluir(econexao2, kAgora);
    j.adicionarItem(item("000001", 1, 100));
    j.plano = plano;
    EXPECT_EQ(gravando(j, conexao).first, QStringLiteral("Valor total das parcelas difere do total da Venda.!!"));

    // The flag tells an error from a mere warning: an unknown condition is an error, one without
    // shares is not.
    struct Falha {
        const char* condicao;
        QString texto, titulo;
        bool erro;
    };
    for (const Falha& f : {Falha{"NAO EXISTE", QStringLiteral("Condição de Pagamento não encontrada!"),
                                 QStringLiteral("Aviso"), true},
                           Falha{"VAZIA",
                                 QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não foi "
                                                "feito corretamente!"),
                                 QStringLiteral("Atenção"), false}}) {
        try {
            orcamentos::planoDaCondicao(conexao, QLatin1String(f.condicao), data, reais(100));
            ADD_FAILURE() << f.condicao;
        } catch (const Recusa& r) {
            EXPECT_EQ(r.texto(), f.texto);
            EXPECT_EQ(r.titulo(), f.titulo);
            EXPECT_EQ(r.erro(), f.erro);
        }
    }
}

TEST_F(Orcamentos, EdicaoDeParcelaRepartePelasSeguintes) {
    // The accepted forms are read once from the database and passed to every edit.
    const QStringList formas = financeiro::formasPagamento(conexao);
    std::vector<Parcela> plano = {parcela(100), parcela(100), parcela(100)};
    plano[0].VALOR = reais(150);
    // Called after the new value is already in the row. With nothing before row 0, the remaining
    // 300 - 150 is split over two rows, 75 each.
    orcamentos::editarParcela(plano, 0, reais(300), formas);
    EXPECT_EQ(plano[1].VALOR, reais(75));
    EXPECT_EQ(plano[2].VALOR, reais(75));

    // (T − S − v) ÷ (n − k) on the later rows only, unrounded past the cent
    plano = {parcela(50), parcela(0), parcela(0), parcela(0)};
    // Row 0 holds 50 and stays as it is; 100 - 50 - 10 leaves 40 for the last two rows, 20 each.
    // Raising the same row to 30 leaves 20, so each then gets 10.
    plano[1].VALOR = reais(10);
    orcamentos::editarParcela(plano, 1, reais(100), formas);
    EXPECT_EQ(plano[0].VALOR, reais(50));
    EXPECT_EQ(plano[2].VALOR, reais(20));
    EXPECT_EQ(plano[3].VALOR, reais(20));
    plano[1].VALOR = reais(30);
    orcamentos::editarParcela(plano, 1, reais(100), formas);
    EXPECT_EQ(plano[2].VALOR, reais(10));
    // Editing the first row shares the rest over all three that follow and overwrites the 30 typed
    // in row 1 before: 90 / 3 is 30, or 300000 ten-thousandths.
    plano[0].VALOR = reais(10);
    orcamentos::editarParcela(plano, 0, reais(100), formas);
    EXPECT_EQ(plano[1].VALOR, Moeda::deDecimilesimos(300000));

    struct Recusada {
        const char* nome;
        double valor;
        QString tipo, texto;
    };
    // 300 is the whole total, so nothing would be left for the later rows and the edit is refused.
    // In the other case the value is fine and only the form is wrong.
    for (const Recusada& r :
         {Recusada{"soma alcança o total", 300, QStringLiteral("DINHEIRO"),
                   QStringLiteral("A soma das parcelas anteriores + a parcela atual\né maior que o total da venda, "
                                  "verifique.!\nPois irá gerar parcela com valor 0.00")},
          Recusada{"forma inválida", 150, QStringLiteral("PIX"), QStringLiteral("Forma de Pagamento Inválida!")}}) {
        SCOPED_TRACE(r.nome);
        plano = {parcela(100), parcela(100), parcela(100)};
        plano[0].VALOR = reais(r.valor);
        plano[0].TIPO = r.tipo;
        try {
            orcamentos::editarParcela(plano, 0, reais(300), formas);
            ADD_FAILURE();
        } catch (const Recusa& e) {
            EXPECT_EQ(e.texto(), r.texto);
            EXPECT_EQ(e.titulo(), QStringLiteral("Atenção!"));
        }
        // A refused edit must leave the later rows as they were, so both checks have to come
        // before the values are shared out.
        EXPECT_EQ(plano[1].VALOR, reais(100));
        EXPECT_EQ(plano[2].VALOR, reais(100));
    }
    // the start of a form's name is enough
    plano = {parcela(100, QStringLiteral("DIN")), parcela(100)};
    plano[0].VALOR = reais(40);
    orcamentos::editarParcela(plano, 0, reais(100), formas);
    EXPECT_EQ(plano[1].VALOR, reais(60));

    // With two rows, index 0 may be edited and index 1 may not: the last instalment is whatever
    // the others leave over, so a value typed there has no row to pass the difference to.
    EXPECT_NO_THROW(orcamentos::conferirUltimaParcela(plano, 0));
    try {
        orcamentos::conferirUltimaParcela(plano, 1);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("A Ultima parcela é gerada automaticamente!"));
        EXPECT_EQ(e.titulo(), QStringLiteral("Atenção!"));
    }
}

TEST_F(Orcamentos, LinhaDoProdutoPorVarianteEModo) {
    // A product with the fields the line copies. Its CST and rate are set as well but are not
    // compared below.
    produtos::ProdutoVenda p;
    p.codigo = QStringLiteral("000012");
    p.codbarra = QStringLiteral("789");
    p.produto = QStringLiteral("CAMISA");
    p.unidade = QStringLiteral("PC");
    p.cst = QStringLiteral("060");
    p.aliquota = 18;
    p.piscofins = QStringLiteral("S");
    p.codsubgrupo = QStringLiteral("000003");
    using V = orcamentos::Variante;
    struct Caso {
        const char* nome;
        V variante;
        double qtde;
        QString natoperacao;
        int tipo;
        double qtdeGravada;
    };
    // The variant decides TIPO first: grade gives 2 even under "devolucao". Without a variant it
    // is 0 in a sale and 4 outside one, and a negative quantity in a sale gives 7. A serial number
    // stands for one piece, so the 3 asked for becomes 1.
    for (const Caso& c : {Caso{"comum", {}, 2, QStringLiteral("venda"), 0, 2},
                          Caso{"fora de venda", {}, 2, QStringLiteral("devolucao"), 4, 2},
                          Caso{"serial", {V::Tipo::Serial, QStringLiteral("000007"), QStringLiteral("SN1")}, 3,
                               QStringLiteral("venda"), 1, 1},
                          Caso{"grade", {V::Tipo::Grade, QStringLiteral("000101"), QStringLiteral("M")}, 3,
                               QStringLiteral("devolucao"), 2, 3},
                          Caso{"devolvido", {}, -1, QStringLiteral("venda"), 7, -1}}) {
        SCOPED_TRACE(c.nome);
        const auto i = orcamentos::linhaDoProduto(p, c.qtde, reais(10), reais(1), c.variante, c.natoperacao,
                                                  QStringLiteral("001"));
        EXPECT_EQ(i.TIPO, c.tipo);
        EXPECT_EQ(i.QTDE, c.qtdeGravada);
        // The product's unit goes to NUMERACAO and UNIDADE stays empty. Code that reads a line
        // back has to look for the unit there.
        EXPECT_EQ(i.NUMERACAO, QStringLiteral("PC"));
        EXPECT_TRUE(i.UNIDADE.isEmpty());
        EXPECT_EQ(i.TERMINAL, QStringLiteral("001"));
        EXPECT_EQ(i.PISCOFINS, QStringLiteral("S"));
        // The discount is taken once from the line, not from each unit, and the quantity is the
        // stored one: the serial line is 10 - 1 = 9 and the returned one is -10 - 1 = -11.
        EXPECT_EQ(i.TOTAL, reais(10 * c.qtdeGravada - 1));
        // SERIAL holds the variant's text for both kinds, so for a grade it carries the size, such
        // as M, and CODGRADE holds the code.
        EXPECT_EQ(i.SERIAL, c.variante.texto);
        EXPECT_EQ(i.CODGRADE, c.variante.codigo);
        EXPECT_EQ(i.CODSUBGRUPO, QStringLiteral("000003"));
    }
    // The trailing blank must be cut off, so that "N " is stored as "N".
    p.piscofins = QStringLiteral("N ");
    // A subgroup given as the last argument takes the place of the product's own 000003.
    EXPECT_EQ(orcamentos::linhaDoProduto(p, 1, reais(1), {}, {}, QStringLiteral("venda"), {}, QStringLiteral("000009"))
                  .CODSUBGRUPO,
              QStringLiteral("000009"));
    EXPECT_EQ(orcamentos::linhaDoProduto(p, 1, reais(1), {}, {}, QStringLiteral("venda"), {}).PISCOFINS,
              QStringLiteral("N"));
}

TEST_F(Orcamentos, ItemPorCodigoDeBarrasNaoTomaEstoqueDeGrade) {
    // The three prices and stocks are all different, so the checks below can tell which one was
    // used.
    sql("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, PRECOVENDA3, USA_GRADE) "
        "values ('000012', '7891234567895', 'CAMISA POLO', 'PC', 0, 40, 35, 1)");
    sql("update c000100 set ESTOQUE_ATUAL = 5 where CODPRODUTO = '000012'");  // the row comes from the product trigger
    sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000101', '000012', 'M', 2)");
    const produtos::BuscaProduto b = produtos::buscarProduto(conexao, QStringLiteral("7891234567895"), false);
    ASSERT_TRUE(b.produto);
    // A short code is filled with zeros on the left, so 12 finds 000012.
    const produtos::BuscaProduto porCodigo = produtos::buscarProduto(conexao, QStringLiteral("12"), false);
    ASSERT_TRUE(porCodigo.produto);
    EXPECT_EQ(porCodigo.produto->codigo, QStringLiteral("000012"));
    EXPECT_EQ(produtos::estoqueAtual(conexao, QStringLiteral("000012")), 5.0);

    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    // "vr3" selects PRECOVENDA3, which is 35, so two pieces make 70; the normal price of 40 would
    // give 80.
    o.adicionarItem(orcamentos::linhaDoProduto(*b.produto, 2, produtos::precoDaTabela(*b.produto, QStringLiteral("vr3")),
                                               {}, {orcamentos::Variante::Tipo::Grade, QStringLiteral("000101"),
                                                    QStringLiteral("M")},
                                               QStringLiteral("venda"), QStringLiteral("001")));
    EXPECT_EQ(o.cabecalho.TOTAL, reais(70));
    o.plano = {parcela(70)};
    o.gravar(conexao);
    // Saving a quote moves no stock: the grade keeps its 2 pieces and the product its 5, although
    // the quote is for 2.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000101'").toDouble(), 2.0);
    EXPECT_EQ(valor("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000012'").toDouble(), 5.0);
    // coalesce() is needed because a null UNIDADE would make the whole joined text null. The
    // result reads as type 2, unit PC, no UNIDADE, and size M in SERIAL.
    EXPECT_EQ(valor("select TIPO || ':' || NUMERACAO || ':' || coalesce(UNIDADE, '') || ':' || SERIAL from c000057")
                  .toString(),
              QStringLiteral("2:PC::M"));
}

TEST_F(Orcamentos, ConferenciasDaEntradaDeItem) {
    QStringList pedidos;
    bool resposta = false;
    // Answers with the current value of resposta, captured by reference, so the test can switch
    // between refusing and granting without a new callback.
    const orcamentos::Autenticar autenticar = [&](const QString& op, int nivel) {
        pedidos << QStringLiteral("%1/%2").arg(op).arg(nivel);
        return resposta;
    };
    // stock: 0.01 passes, 0.009 asks; negative stock allowed or a quote being imported never ask
    EXPECT_TRUE(orcamentos::estoqueLiberado(0.01, false, false, autenticar));
    EXPECT_TRUE(orcamentos::estoqueLiberado(0.009, true, false, autenticar));
    EXPECT_TRUE(orcamentos::estoqueLiberado(-3, false, true, autenticar));
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_FALSE(orcamentos::estoqueLiberado(0.009, false, false, autenticar));
    resposta = true;
    EXPECT_TRUE(orcamentos::estoqueLiberado(0.009, false, false, autenticar));
    // One entry for the refused request and one for the granted one: an earlier answer is not
    // remembered.
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("Venda Sem Estoque/4"), QStringLiteral("Venda Sem Estoque/4")}));

    auto recusa = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Recusa& r) {
            return r.texto();
        }
        return QString();
    };
    const QString invalida = QStringLiteral("Favor informar uma quantidade válida!");
    const QString semEstoque = QStringLiteral("Este produto não possue esta quantidade em estoque!");
    struct Quantidade {
        std::optional<double> qtde;
        double estoque;
        bool negativo, importando;
        QString texto;
    };
    // A missing or zero quantity is refused even where negative stock is allowed. Exactly the
    // stock passes and 5.001 of 5 does not, unless one of the flags is set. A quantity of -1
    // passes with no stock at all, since a returned piece takes nothing out.
    for (const Quantidade& q : {Quantidade{std::nullopt, 5, false, false, invalida},
                                Quantidade{0.0, 5, true, false, invalida}, Quantidade{5.0, 5, false, false, {}},
                                Quantidade{5.001, 5, false, false, semEstoque}, Quantidade{9.0, 5, true, false, {}},
                                Quantidade{9.0, 5, false, true, {}}, Quantidade{-1.0, 0, false, false, {}}})
        EXPECT_EQ(recusa([&] { orcamentos::conferirQuantidade(q.qtde, q.estoque, q.negativo, q.importando); }),
                  q.texto)
            << (q.qtde ? *q.qtde : -99);

    // discount: the limit itself passes; above it asks; 0 is no limit
    pedidos.clear();
    // The callback refuses from here on, so the two checks that follow pass only if they never
    // ask.
    resposta = false;
    EXPECT_EQ(recusa([&] { orcamentos::conferirDesconto(10, 10, autenticar); }), QString());
    EXPECT_EQ(recusa([&] { orcamentos::conferirDesconto(90, 0, autenticar); }), QString());
    EXPECT_TRUE(pedidos.isEmpty());
    // Unlike the stock check, which returns false, a refused release is thrown here as Recusa.
    EXPECT_EQ(recusa([&] { orcamentos::conferirDesconto(10.01, 10, autenticar); }),
              QStringLiteral("Acesso não permitido!"));
    resposta = true;
    EXPECT_EQ(recusa([&] { orcamentos::conferirDesconto(10.01, 10, autenticar); }), QString());
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("Desconto Item/4"), QStringLiteral("Desconto Item/4")}));
}

TEST_F(Orcamentos, ClienteVendedorEEdicaoNaGrade) {
    // Two salesmen who differ in SITUACAO, 1 and 2; only the first can be chosen below. The
    // clients differ in having a payment condition or not.
    sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values ('000004', 'ANA', 1, 1)");
    sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values ('000005', 'INATIVO', 2, 1)");
    sql("insert into c000007 (CODIGO, NOME, CODVENDEDOR, CONDPGTO) values ('000007', 'JOSE', '000004', "
        "'3X SEM JUROS')");
    sql("insert into c000007 (CODIGO, NOME, CODVENDEDOR) values ('000008', 'MARIA', '000004')");
    auto recusa = [](const std::function<void()>& f) -> std::pair<QString, QString> {
        try {
            f();
        } catch (const Recusa& r) {
            return {r.texto(), r.titulo()};
        }
        return {};
    };
    // The code is filled with zeros like a product's. The last argument demands that the client
    // have a payment condition of its own, which 000007 has.
    const auto c = orcamentos::escolherCliente(conexao, QStringLiteral("7"), true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->codigo, QStringLiteral("000007"));
    EXPECT_EQ(c->codvendedor, QStringLiteral("000004"));
    EXPECT_EQ(c->condpgto, QStringLiteral("3X SEM JUROS"));
    // Zero means that no client is chosen: the result is empty and nothing is refused, unlike an
    // unknown code.
    EXPECT_FALSE(orcamentos::escolherCliente(conexao, QStringLiteral("0"), false));
    EXPECT_TRUE(orcamentos::escolherCliente(conexao, QStringLiteral("8"), false));
    EXPECT_EQ(recusa([&] { orcamentos::escolherCliente(conexao, QStringLiteral("9"), false); }),
              std::make_pair(QStringLiteral("Cliente não cadastrado!"), QStringLiteral("Aviso")));
    EXPECT_EQ(recusa([&] { orcamentos::escolherCliente(conexao, QStringLiteral("x' or '1'='1"), false); }).first,
              QStringLiteral("Cliente não cadastrado!"));
    // This client was accepted above without the demand. With it, the missing condition is refused
    // with an error.
    EXPECT_EQ(recusa([&] { orcamentos::escolherCliente(conexao, QStringLiteral("8"), true); }),
              std::make_pair(QStringLiteral("As configurações do Sistema exigem\nque as condições de pagamento seja "
                                            "fixada, no entanto\neste cliente não possui nenhuma forma de pagamento "
                                            "definida.\nA operação será cancelada.!!"),
                             QStringLiteral("Erro")));

    EXPECT_EQ(orcamentos::escolherVendedor(conexao, QStringLiteral("4"))->nome, QStringLiteral("ANA"));
    EXPECT_FALSE(orcamentos::escolherVendedor(conexao, QStringLiteral("000000")));
    // 5 is registered but inactive and 6 does not exist; both get the same refusal.
    for (const char* v : {"5", "6"})
        EXPECT_EQ(recusa([&] { orcamentos::escolherVendedor(conexao, QLatin1String(v)); }).first,
                  QStringLiteral("Registro não encontrado!!"))
            << v;

    // a grid edit of a line moves the header's totals
    Orcamento o = Orcamento::incluir(econexao2, kAgora);
    o.adicionarItem(item("000001", 1, 100));
    o.adicionarItem(item("000002", 1, 50));
    o.cabecalho.ACRESCIMO = reais(5);
    // The arguments after the index are quantity, price, discount and surcharge: 2 x 40 - 3 + 1 =
    // 78. The subtotal becomes 100 + 78 = 178, and the header's own surcharge of 5 brings the
    // total to 183.
    o.alterarItem(1, 2, reais(40), reais(3), reais(1));
    EXPECT_EQ(o.itens[1].TOTAL, reais(78));
    EXPECT_EQ(o.cabecalho.SUBTOTAL, reais(178));
    EXPECT_EQ(o.cabecalho.TOTAL, reais(183));
}

}  // namespace
