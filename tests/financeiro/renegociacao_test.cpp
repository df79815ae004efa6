/*
 * Exercises the ways new instalments come into being: renegotiating open ones, entering a single
 * one by hand and entering a group. Plan functions first split an amount into dated rows; the
 * posting functions then check the request, draw codes and write to c000049. Refusals arrive as
 * Recusa exceptions, whose text the tests compare. Much of the checking concerns what a refused or
 * conflicting save leaves behind, in the tables and in the code sequence.
 */
#include "base_receber.h"

#include "core/codigos.h"
#include "core/formatos.h"
#include "financeiro/lancamento_manual.h"
#include "financeiro/renegociacao.h"

namespace {

using financeiro::LinhaPlano;
using financeiro::Recusa;
using teste::reais;

// Runs f and returns the text of the Recusa it throws, or an empty string when it finishes
// normally. Other exception types pass through and fail the test, so an unexpected database error
// is not mistaken for a refusal.
QString mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Recusa& r) {
        return r.texto();
    }
    return {};
}

// "Gerar Parcelas...": due dates every whole interval, cents with the remainder on the last row.
TEST(PlanoRenegociacao, ParcelasEmCentavosNoIntervaloInteiro) {
    // The interval 30.9 is cut to 30 whole days, not rounded to 31: 1 March + 30 gives 31 March,
    // and + 60 gives 30 April.
    const auto quatro = financeiro::planoRenegociacao(reais(300), 4, 30.9, QDate(2026, 3, 1));
    ASSERT_EQ(quatro.size(), 4u);
    const QDate venc[] = {{2026, 3, 31}, {2026, 4, 30}, {2026, 5, 30}, {2026, 6, 29}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quatro[size_t(i)].PRESTACAO, i + 1);
        EXPECT_EQ(quatro[size_t(i)].VENCIMENTO.date(), venc[i]);
        EXPECT_EQ(quatro[size_t(i)].VALOR, reais(75));
        EXPECT_EQ(quatro[size_t(i)].DOCUMENTO, QStringLiteral("RENEGO/0%1").arg(i + 1));
        EXPECT_EQ(quatro[size_t(i)].TIPO, QStringLiteral("CARTEIRA"));
    }
    // 100 / 3 is cut to 33.33 and the last row takes what is left: 100 - 2 x 33.33 = 33.34, so the
    // rows add up exactly to the total.
    const auto tres = financeiro::planoRenegociacao(reais(100), 3, 30, QDate(2026, 3, 1));
    EXPECT_EQ(tres[0].VALOR, reais(33.33));
    EXPECT_EQ(tres[2].VALOR, reais(33.34));

    financeiro::ValoresRenegociacao v{reais(300), reais(30), reais(330), reais(30), {}};
    EXPECT_EQ(v.liquido(), reais(300));

    // An empty amount is zero, and a zero net value is refused rather than giving a plan of zero
    // rows. The next check passes a valid amount with a null date, so there the date is the cause.
    EXPECT_EQ(mensagemDe([] { financeiro::planoRenegociacao({}, 3, 30, QDate(2026, 3, 1)); }),
              QStringLiteral("O valor líquido está zerado!"));
    EXPECT_EQ(mensagemDe([] { financeiro::planoRenegociacao(reais(10), 3, 30, QDate()); }),
              QStringLiteral("Data de emissão não informada!"));
}

// Seeds three instalments of 100 for client 000001 over sales 000010 and 000011, and one of 50 for
// client 000002. The goods movements M1 to M5 differ in client, type or sale code, so a test can
// tell which of them a posting moved.
class Renegociar : public teste::BaseReceber {
protected:
    void SetUp() override {
        BaseReceber::SetUp();
        for (const char* c : {"000010/01", "000010/02", "000011/01"})
            parcela(QString::fromLatin1(c), QStringLiteral("000001"), hoje.addDays(-5), 100);
        parcela(QStringLiteral("000012/01"), QStringLiteral("000002"), hoje, 50);
        recibo(QStringLiteral("000010/01"), QStringLiteral("000001"), QStringLiteral("2026-02-01"), 150, 0, 0, 50, 50,
               0, 0);
        // the sale's goods, its return, another client's movement on the same code and a purchase
        movimento(QStringLiteral("M1"), QStringLiteral("000010"), 2, QStringLiteral("000001"));
        movimento(QStringLiteral("M2"), QStringLiteral("000010"), 7, QStringLiteral("000001"));
        movimento(QStringLiteral("M3"), QStringLiteral("000010"), 2, QStringLiteral("000002"));
        movimento(QStringLiteral("M4"), QStringLiteral("000010"), 1, QStringLiteral("000001"));
        movimento(QStringLiteral("M5"), QStringLiteral("000011"), 2, QStringLiteral("000001"));
    }
    // codigo and nota go into one arg call, which fills %1 and %2 together; each later call fills
    // the lowest marker still left, so the calls must stay in the order of the markers.
    void movimento(const QString& codigo, const QString& nota, int tipo, const QString& cliente) {
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, MOVIMENTO, CODCLIENTE, QTDE, DATA) "
                           "values ('%1', '%2', %3, '%4', 1, '2026-01-05')")
                .arg(codigo, nota)
                .arg(tipo)
                .arg(cliente));
    }
    // Builds a posting as the screen would: it reads the ticked rows from the database now, adds
    // up their VALOR_ATUAL as the net total and splits that into n rows 30 days apart. The ticked
    // rows are a snapshot, and the conflict test relies on this by changing the table afterwards.
    // Three rows of 100 give a total of 300 and, with n = 3, three new rows of 100.
    financeiro::Renegociacao pedido(const QStringList& codigos, int n = 3) {
        financeiro::Renegociacao r;
        r.terminal = QStringLiteral("001");
        r.codcliente = QStringLiteral("000001");
        r.codvendedor = QStringLiteral("000007");
        r.emissao = QDate(2026, 3, 1);
        for (const QString& c : codigos)
            r.marcadas.push_back(linha(c));
        for (const auto& m : r.marcadas)
            r.liquido += m.VALOR_ATUAL;
        // With nothing ticked the total is zero, and planoRenegociacao would throw while the test
        // is still preparing its request, so the plan is left empty.
        if (!r.liquido.ehZero())
            r.plano = financeiro::planoRenegociacao(r.liquido, n, 30, r.emissao);
        return r;
    }
    // Returns the sale code a movement carries at the moment, which shows whether a posting moved
    // it.
    QString nota(const QString& mov) {
        return valor(QStringLiteral("select CODNOTA from c000032 where CODIGO = '%1'").arg(mov)).toString();
    }
};

// The old instalments go, the new series comes under the next sales code, each
// ticked row's own sale follows it, the old receipts stay.
TEST_F(Renegociar, SubstituiAsParcelasNumaSoPostagem) {
    auto r = pedido({"000010/01", "000010/02", "000011/01"});
    r.plano[1].TIPO = QStringLiteral("BOLETO BANCARIO");  // changed in the grid
    const QString novo = financeiro::renegociar(conexoes(), r);

    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA in ('000010', '000011')")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA = '%1' and CODCLIENTE = '000001' "
                                    "and CODCAIXA = '000099' and CODVENDEDOR = '000007' and SITUACAO = 1")
                         .arg(novo)),
              3);
    EXPECT_EQ(valor(QStringLiteral("select sum(VALOR_ATUAL) from c000049 where CODVENDA = '%1'").arg(novo)).toDouble(),
              300.0);
    EXPECT_EQ(valor(QStringLiteral("select DOCUMENTO || ' ' || TIPO from c000049 where CODIGO = '%1/02'").arg(novo))
                  .toString(),
              QStringLiteral("RENEGO/02 BOLETO BANCARIO"));
    // M1 (type 2) and M2 (type 7) belong to the client and to sale 000010, so they move. M3 has
    // the same sale code but another client, and M4 is of type 1, so both stay. M5 moves because a
    // row of sale 000011 was ticked too.
    EXPECT_EQ(nota(QStringLiteral("M1")), novo);
    EXPECT_EQ(nota(QStringLiteral("M2")), novo);
    EXPECT_EQ(nota(QStringLiteral("M3")), QStringLiteral("000010"));
    EXPECT_EQ(nota(QStringLiteral("M4")), QStringLiteral("000010"));
    EXPECT_EQ(nota(QStringLiteral("M5")), novo);
    // The receipt still points to 000010/01 although that instalment no longer exists in c000049;
    // the payment history is neither deleted nor moved to the new code.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050 where CODCONTA = '000010/01'")), 1);
    // The plan rows are also kept in cl00002 under the terminal of the request, one for each new
    // instalment.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from cl00002 where TERMINAL = '001'")), 3);
    // the next sale takes the following code
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000048")).toInt(), novo.toInt() + 1);
}

// Refusals write nothing and draw no code; an instalment changed elsewhere
// after the list read it undoes what the posting had already done.
TEST_F(Renegociar, RecusasEConflitoNaoDeixamNada) {
    auto vazio = pedido({"000010/01"});
    vazio.plano.clear();
    auto misto = pedido({"000010/01"});
    // The added row belongs to client 000002 while the request is for 000001, so one posting would
    // mix two clients' debts.
    misto.marcadas.push_back(linha(QStringLiteral("000012/01")));
    auto centavo = pedido({"000010/01", "000010/02"});
    // One cent is enough for a refusal here: 100.01 + 100 = 200.01 against a net total of 200.00.
    // The group entry further down tolerates a small difference; a renegotiation does not.
    centavo.plano[0].VALOR += reais(0.01);
    auto nenhuma = pedido({});
    // Total and plan are filled in to agree with each other at 10, so the empty selection is what
    // remains to be refused.
    nenhuma.liquido = reais(10);
    nenhuma.plano = financeiro::planoRenegociacao(reais(10), 1, 30, nenhuma.emissao);
    for (const auto* r : {&vazio, &misto, &centavo, &nenhuma})
        EXPECT_FALSE(mensagemDe([&] { financeiro::renegociar(conexoes(), *r); }).isEmpty());
    EXPECT_EQ(mensagemDe([&] { financeiro::renegociar(conexoes(), centavo); }),
              QStringLiteral("A soma das parcelas (R$ 200,01) não confere com o total líquido (R$ 200,00)!"));

    // r is read before the update, so it still holds 100 for 000011/01 while the table says 60.
    // 000010/01 comes first in the request and is unchanged, which gives the posting work to undo
    // when it reaches the second row.
    auto r = pedido({"000010/01", "000011/01"});
    sql(QStringLiteral("update c000049 set VALOR_ATUAL = 60 where CODIGO = '000011/01'"));  // received elsewhere
    EXPECT_EQ(mensagemDe([&] { financeiro::renegociar(conexoes(), r); }), financeiro::kParcelaAlterada);

    // The four seeded instalments are all back, M1 has its old sale code and no plan row is left
    // in cl00002.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049")), 4);
    EXPECT_EQ(nota(QStringLiteral("M1")), QStringLiteral("000010"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from cl00002")), 0);
    // only the conflicting save drew a code
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000048")), QStringLiteral("000002"));
}

class Lancamento : public teste::BaseReceber {};

// State and limit: the questions, their release levels, SPC refused outright.
TEST(LiberacoesDoCliente, SituacaoELimite) {
    struct Caso {
        int situacao;
        double limite, usado, valor;
        std::vector<int> niveis;
    };
    // A question about the limit comes up as soon as the purchase uses all that is left, not just
    // when it goes beyond it. With a limit of 1000 and 900 used, 100 asks and 99.99 does not. A
    // limit of zero means there is none, so 5000 used raises nothing.
    const Caso casos[] = {
        {1, 1000, 900, 100, {3}},   // nothing left available: asks
        {1, 1000, 900, 99.99, {}},  // a cent left
        {1, 0, 5000, 800, {}},      // no limit
        {3, 0, 0, 10, {4}},         // blocked
        {4, 1000, 999, 10, {3, 3}},  // inactive and over the limit
    };
    for (const Caso& c : casos) {
        financeiro::ClienteCredito cli;
        cli.SITUACAO = c.situacao;
        cli.LIMITE = reais(c.limite);
        cli.utilizado = reais(c.usado);
        std::vector<int> niveis;
        // The levels are collected into a list, not a set, so the last case has to yield two
        // separate questions even though both need level 3.
        for (const auto& l : financeiro::liberacoesDoCliente(cli, reais(c.valor)))
            niveis.push_back(l.nivel);
        EXPECT_EQ(niveis, c.niveis) << c.situacao << " " << c.valor;
    }
    // f refers to settings shared by the whole process, so a copy is kept and put back after the
    // check; otherwise the separators chosen here would carry over into later tests. The
    // comparison in between is an EXPECT, which lets the function go on to the restore when it
    // fails.
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    financeiro::ClienteCredito limite;
    limite.SITUACAO = 1;
    limite.LIMITE = reais(1000);
    limite.utilizado = reais(900);
    EXPECT_EQ(financeiro::liberacoesDoCliente(limite, reais(100))[0].pergunta,
              QStringLiteral("Este cliente possue um limite disponível de:\n ---> R$ 100,00  <--- \n"
                             "É necessário autorização para prosseguir! \nDeseja continuar?"));
    f = antes;
    financeiro::ClienteCredito spc;
    spc.SITUACAO = 5;
    EXPECT_EQ(mensagemDe([&] { financeiro::liberacoesDoCliente(spc, reais(1)); }),
              QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
}

// One at a time: "/INC" codes drawn only by the saves that write.
TEST_F(Lancamento, ManualGravaComCodigoINC) {
    parcela(QStringLiteral("000050/01"), QStringLiteral("000001"), hoje, 120);
    const auto cli = financeiro::lerClienteCredito(conexao, QStringLiteral("000001"));
    ASSERT_TRUE(cli);
    EXPECT_EQ(cli->utilizado, reais(120));
    // A code containing a quote finds no client and causes no SQL error, so the text is handled as
    // a value.
    EXPECT_FALSE(financeiro::lerClienteCredito(conexao, QStringLiteral("' or 1")));

    financeiro::LancamentoManual l;
    l.CODCLIENTE = QStringLiteral("000001");
    l.emissao = hoje;
    l.vencimento = hoje.addMonths(1);
    l.valor = reais(-12.5);  // a negative amount is accepted
    l.CODCAIXA = QStringLiteral("000003");
    l.CODVENDA = QStringLiteral("000777");
    l.TIPO = QStringLiteral("CARTEIRA");

    QString msg;
    auto semValor = l;
    // A tenth of a cent counts as zero, so the check works on the amount in cents and not on the
    // raw number.
    semValor.valor = reais(0.001);
    EXPECT_EQ(financeiro::conferirManual(semValor, &msg), financeiro::CampoManual::Valor);
    EXPECT_EQ(msg, QStringLiteral("O valor está zerado!"));
    auto semCliente = l;
    // The code 000000 is treated like a missing client. This refusal goes through gravarManual,
    // which shows that saving runs its own checks and does not depend on the screen having called
    // conferirManual.
    semCliente.CODCLIENTE = QStringLiteral("000000");
    EXPECT_EQ(mensagemDe([&] { financeiro::gravarManual(conexoes(), semCliente); }),
              QStringLiteral("Favor informar o cliente!"));

    // Saving the same entry twice creates two instalments, as nothing treats equal content as a
    // duplicate. The first code is 000001/INC, so the refused save above drew none.
    const QString a = financeiro::gravarManual(conexoes(), l);
    const QString b = financeiro::gravarManual(conexoes(), l);
    EXPECT_EQ(a, QStringLiteral("000001/INC"));
    EXPECT_EQ(b, QStringLiteral("000002/INC"));
    EXPECT_EQ(valor(QStringLiteral("select CODCAIXA || ' ' || CODVENDA || ' ' || SITUACAO || ' ' || cast(VALOR_ATUAL as numeric(15, 2)) "
                                   "from c000049 where CODIGO = '000002/INC'"))
                  .toString(),
              QStringLiteral("000003 000777 1 -12.50"));
}

// In a group: cents with the remainder on the last row, a tolerance of five
// cents against the total, refusals before anything is drawn.
TEST_F(Lancamento, GrupoEmCentavosComConferencia) {
    // Due dates go by calendar month from the issue date and fall back to the end of a shorter
    // month: 31 January becomes 28 February 2026. Documents are numbered from 1 after the sale
    // code, and the last row takes the spare cent, 33.34.
    auto linhas = financeiro::planoEmGrupo(QDate(2026, 1, 31), QStringLiteral("000123"), reais(100), 3);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].vencimento, QDate(2026, 2, 28));
    EXPECT_EQ(linhas[1].documento, QStringLiteral("000123/2"));
    EXPECT_EQ(linhas[2].valor, reais(33.34));
    EXPECT_EQ(financeiro::totalGrupo(linhas), reais(100));
    // A count of zero gives an empty plan rather than a division by zero or a refusal.
    EXPECT_TRUE(financeiro::planoEmGrupo(QDate(2026, 1, 31), {}, reais(100), 0).empty());

    financeiro::LancamentoGrupo g;
    g.CODCLIENTE = QStringLiteral("000001");
    g.emissao = QDate(2026, 1, 31);
    g.valorTotal = reais(100);
    g.TIPO = QStringLiteral("CARTEIRA");
    g.CODVENDA = QStringLiteral("000123");
    g.linhas = linhas;

    QString msg;
    // 40 + 33.33 + 33.34 = 106.67, which is 6.67 over the total and far outside the tolerance, so
    // the result points to the grid.
    auto maior = g;
    maior.linhas[0].valor = reais(40);
    EXPECT_EQ(financeiro::conferirGrupo(maior, &msg), financeiro::CampoGrupo::Grade);
    EXPECT_EQ(msg, QStringLiteral("O valor total das prestação não confere com o valor da Nota Fiscal! Favor verificar!"));
    // Four cents over, 100.04 against 100, is still within the tolerance. The message pointer may
    // be null when the caller wants just the field.
    auto dentro = g;
    dentro.linhas[0].valor += reais(0.04);
    EXPECT_EQ(financeiro::conferirGrupo(dentro, nullptr), financeiro::CampoGrupo::Nenhum);
    auto semCliente = g;
    semCliente.CODCLIENTE.clear();
    EXPECT_EQ(financeiro::conferirGrupo(semCliente, nullptr), financeiro::CampoGrupo::Cliente);
    auto semData = g;
    semData.emissao = QDate();
    EXPECT_EQ(financeiro::conferirGrupo(semData, nullptr), financeiro::CampoGrupo::Emissao);
    // gravarGrupo repeats the check itself and throws before drawing codes; the valid save below
    // therefore still starts at 000001/INC.
    EXPECT_THROW(financeiro::gravarGrupo(conexoes(), maior), Recusa);

    const QStringList codigos = financeiro::gravarGrupo(conexoes(), g);
    EXPECT_EQ(codigos, (QStringList{"000001/INC", "000002/INC", "000003/INC"}));
    // The filter on CODCAIXA is part of the check: instalments entered as a group are stored with
    // a null cash box, unlike the manual entry above, which keeps the one it was given.
    EXPECT_EQ(valor(QStringLiteral("select sum(VALOR_ATUAL) from c000049 where CODVENDA = '000123' and "
                                   "CODCLIENTE = '000001' and TIPO = 'CARTEIRA' and CODCAIXA is null"))
                  .toDouble(),
              100.0);
    EXPECT_EQ(valor(QStringLiteral("select DOCUMENTO from c000049 where CODIGO = '000003/INC'")).toString(),
              QStringLiteral("000123/3"));
}

}  // namespace
