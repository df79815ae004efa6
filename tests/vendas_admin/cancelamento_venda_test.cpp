#include "vendas_admin/cancelamento_venda.h"

#include "core/codigos.h"
#include "core/formatos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_firebird.h"
#include "vendas_semeadas.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <thread>

namespace {

using namespace teste::vendas;
using core::Moeda;
using vendas_admin::cancelarVenda;

Moeda reais(double v) { return Moeda::deDouble(v); }

class CancelamentoVenda : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    teste::RoteiroInstalado roteiro;
    bool liberar = true;
    QStringList liberacoes;
    QStringList notasAbertas;
    bool notaCancelada = false;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        semearCadastros(econexao2);
        semearVenda(econexao2, QStringLiteral("000010"), QStringLiteral("2026-03-10 09:30"));
    }

    void sql(const QString& texto) { executar(econexao2, texto); }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // what another workstation sees: only committed rows
    QString linhas(const char* consulta) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, QString::fromUtf8(consulta));
    }

    vendas_admin::AmbienteCancelamento ambiente() {
        vendas_admin::AmbienteCancelamento a{conexao, econexao2, conn, 7, QStringLiteral("000003"), 3, {}, {}};
        a.autentica = [this](const QString& op, int nivel) {
            liberacoes << op + QLatin1Char('/') + QString::number(nivel);
            return liberar;
        };
        a.cancelarNota = [this](const QString& numero) {
            notasAbertas << numero;
            return notaCancelada;
        };
        return a;
    }

    // Everything a cancellation touches, as another workstation sees it.
    QString retrato() {
        return linhas("select (select SITUACAO from c000048 where CODIGO = '000010'), (select count(*) from c000044), "
                      "(select count(*) from c000049), (select count(*) from c000123), (select count(*) from c000124), "
                      "(select count(*) from c000032), (select ESTOQUE from c000021), (select SITUACAO || "
                      "coalesce(CODCLIENTE, '-') from c000022), (select ESTOQUE from c000131), (select count(*) from "
                      "c000101) from rdb$database");
    }
    QStringList textos() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        return r;
    }
};

// An output invoice whose code equals the sale's stored its down payment
// under "code/00" once (no desk, the code as coupon): cancelling the sale
// takes only the sale's own rows.
TEST_F(CancelamentoVenda, EntradaDeNotaFiscalDeMesmoCodigoFica) {
    sql("update c000049 set NUMERO_CUPOM = '000010', DOCUMENTO = 'ENTRADA', CODCAIXA = null where CODIGO = '000010/00'");
    ASSERT_TRUE(cancelarVenda(ambiente(), QStringLiteral("000010"), false)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas("select CODIGO from c000049"), QStringLiteral("000010/00"));
}

TEST_F(CancelamentoVenda, EstornaCaixaParcelasEstoqueECartoesNumaPostagem) {
    const auto total = cancelarVenda(ambiente(), QStringLiteral("000010"), false);
    ASSERT_TRUE(total) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(*total, reais(184.75));
    EXPECT_TRUE(roteiro->chamadas.empty());
    EXPECT_EQ(liberacoes, QStringList{QStringLiteral("Cancelar Venda/3")});

    // one row per means in the order 3, 5, 6, 7, 8, 4, 40, 42: every cash row the sale wrote, the agreement's and
    // the finance company's too, since their receivables and credit go; only money leaves the drawer; the desk's
    // date, its code as operator, the history cut at 60
    const QString historico = (QStringLiteral("CANCELAMENTO Venda No. 000010 - ") + kCliente).left(60);
    const QString h = QStringLiteral("|000002|000002|2026-03-10|") + historico;
    EXPECT_EQ(linhas("select MOVIMENTO, VALOR, coalesce(SAIDA, 0), coalesce(ENTRADA, 0), CODCONTA, CODCAIXA, "
                     "CODOPERADOR, cast(DATA as date), HISTORICO from c000044 order by CODIGO"),
              QStringList({QStringLiteral("3|-30|30|0|000010") + h, QStringLiteral("5|-12.5|0|0|000010") + h,
                           QStringLiteral("6|-7.25|0|0|000011") + h, QStringLiteral("7|-70|0|0|000011") + h,
                           QStringLiteral("8|-5|0|0|000011") + h, QStringLiteral("4|-40|0|0|000011") + h,
                           QStringLiteral("40|-9|0|0|000011") + h, QStringLiteral("42|-11|0|0|000011") + h})
                  .join(QLatin1Char(';')));

    EXPECT_EQ(linhas("select SITUACAO from c000048"), QStringLiteral("2"));
    EXPECT_EQ(linhas("select count(*) from c000049"), QStringLiteral("0"));
    EXPECT_EQ(linhas("select CODIGO from c000123"), QStringLiteral("O000010"));
    EXPECT_EQ(linhas("select count(*) from c000124"), QStringLiteral("0"));
    // the kind-9 row and the other client's row stay; everything else of the sale is gone
    EXPECT_EQ(linhas("select CODIGO from c000032 order by CODIGO"), QStringLiteral("000010E;000010G"));
    // grid: 5 + 2 (sold) - 1 (taken back); serial back in stock; batch back by the exact quantity
    EXPECT_EQ(linhas("select ESTOQUE from c000021"), QStringLiteral("6"));
    EXPECT_EQ(linhas("select SITUACAO, coalesce(CODCLIENTE, '-'), coalesce(CLIENTE, '-'), coalesce(CODVENDA, '-'), "
                     "coalesce(cast(DATAVENDA as varchar(30)), '-'), coalesce(PRECOVENDA, -1) from c000022"),
              QStringLiteral("1|-|-|-|-|-1"));
    EXPECT_EQ(linhas("select ESTOQUE from c000131"), QStringLiteral("3.5"));
    EXPECT_EQ(linhas("select UCMsg || '|' || UCNivel || '|' || UCIdUser from UCLog"),
              QStringLiteral("Cancelou Venda Nr: 000010|3|7"));
    EXPECT_EQ(linhas("select CODUSUARIO, TABELA, CODREGISTRO, FUNCAO, HISTORICO from c000101"),
              QStringLiteral("000003|VENDA|000010|EXCLUIU|") + kCliente);

    // a second time: told so, nothing changes
    roteiro->chamadas.clear();
    const QString depois = retrato();
    EXPECT_FALSE(cancelarVenda(ambiente(), QStringLiteral("000010"), false));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Erro: Esta venda já foi cancelada!")});
    EXPECT_EQ(retrato(), depois);
}

// Every stop before the posting leaves the rows as they were; the user-log line is written once the release is
// given (also when the desk check then stops).
TEST_F(CancelamentoVenda, ParadasAntesDaPostagemNaoMudamNada) {
    const QString antes = retrato();
    struct Caso {
        const char* nome;
        QStringList preparar;
        bool liberar;
        std::deque<bool> respostas;
        QString mensagem;
        bool logou;
        bool padraoSim;
    } const casos[] = {
        {"liberacao recusada", {}, false, {}, QStringLiteral("Aviso: Desculpe! Seu acesso não foi autorizado!"), false,
         true},
        {"venda de outro dia, Nao", {"update c000048 set DATA = '2026-03-09 10:00'"}, true, {false},
         QStringLiteral("Atenção: Esta venda não foi feita nesta data! Deseja continuar?"), true, false},
        {"caixa fechado no dia da venda", {"update c000045 set SITUACAO = 2 where CODIGO = '000002'"}, true, {},
         QStringLiteral("Atenção: ") + vendas_admin::kCaixaFechado, true, true},
        {"prestacao com recebimento", {"insert into c000050 (CODCONTA, CODCLIENTE, VALOR_PAGO) values ('000010/01', "
                                       "'000001', 10)"},
         true, {}, QStringLiteral("Atenção: ") + vendas_admin::kParcelaRecebida, true, true},
        // the cash book takes no row into a closed day, even after Yes to the date question
        {"venda de outro dia, Sim, caixa fechado",
         {"update c000048 set DATA = '2026-03-09 10:00'", "update c000045 set SITUACAO = 2 where CODIGO = '000002'"},
         true, {true}, QStringLiteral("Atenção: O caixa 000002 está fechado! Nada foi gravado; abra o caixa para prosseguir."),
         true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& p : c.preparar)
            sql(p);
        roteiro->chamadas.clear();
        roteiro->respostas = c.respostas;
        liberar = c.liberar;
        EXPECT_FALSE(cancelarVenda(ambiente(), QStringLiteral("000010"), false));
        ASSERT_FALSE(roteiro->chamadas.empty());
        EXPECT_EQ(textos().constLast(), c.mensagem);
        EXPECT_EQ(roteiro->chamadas.back().padraoSim, c.padraoSim);
        EXPECT_EQ(retrato(), antes);
        EXPECT_EQ(linhas("select count(*) from UCLog"), c.logou ? QStringLiteral("1") : QStringLiteral("0"));
        sql("delete from UCLog");
        sql("update c000048 set DATA = '2026-03-10 09:30'");
        sql("update c000045 set SITUACAO = 1");
        sql("delete from c000050");
    }
}

// The sale's own down payment, paid at the closing, is no obstacle even with a receipt; a missing batch row gives
// nothing back instead of failing; an earlier day's sale whose desk moved on is cancelled on the desk's current day.
TEST_F(CancelamentoVenda, EntradaLoteAusenteEVendaDeOutroDia) {
    sql("insert into c000050 (CODCONTA, CODCLIENTE, VALOR_PAGO) values ('000010/00', '000001', 10)");
    sql("delete from c000131");
    sql("update c000048 set DATA = '2026-03-02 18:00'");
    roteiro->respostas = {true};
    ASSERT_TRUE(cancelarVenda(ambiente(), QStringLiteral("000010"), false)) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Atenção: Esta venda não foi feita nesta data! Deseja continuar?")});
    EXPECT_EQ(linhas("select distinct cast(DATA as date) from c000044"), QStringLiteral("2026-03-10"));
    EXPECT_EQ(linhas("select count(*) from c000049"), QStringLiteral("0"));
    EXPECT_EQ(linhas("select SITUACAO from c000048"), QStringLiteral("2"));
}

// A sale with an invoice goes through the invoice list first; started by the invoice screen it asks nothing.
TEST_F(CancelamentoVenda, VendaComNotaPassaPelaListaDeNotas) {
    sql("update c000048 set NUMERO_CUPOM_FISCAL = '000321'");
    const QString antes = retrato();
    const QString pergunta =
        QStringLiteral("Aviso: Esta venda possui Nota fiscal!\nDeseja abrir a tela de Notas Fiscais para seu cancelamento?");

    roteiro->respostas = {false};
    EXPECT_FALSE(cancelarVenda(ambiente(), QStringLiteral("000010"), false));
    EXPECT_EQ(textos(), QStringList{pergunta});
    EXPECT_TRUE(notasAbertas.isEmpty());

    roteiro->chamadas.clear();
    roteiro->respostas = {true};
    EXPECT_FALSE(cancelarVenda(ambiente(), QStringLiteral("000010"), false));
    EXPECT_EQ(notasAbertas, QStringList{QStringLiteral("000321")});
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(linhas("select count(*) from UCLog"), QStringLiteral("0"));

    // the NF-e made from the sale counts as its invoice too
    sql("update c000048 set NUMERO_CUPOM_FISCAL = null, CODNFSAIDA = '000777'");
    roteiro->respostas = {true};
    notaCancelada = true;
    ASSERT_TRUE(cancelarVenda(ambiente(), QStringLiteral("000010"), false));
    EXPECT_EQ(notasAbertas.constLast(), QStringLiteral("000777"));
    EXPECT_EQ(linhas("select SITUACAO from c000048"), QStringLiteral("2"));

    // started by the invoice screen: no release, no question, no list
    semearVenda(econexao2, QStringLiteral("000011"), QStringLiteral("2026-03-10 10:00"), QStringLiteral("000322"));
    liberacoes.clear();
    roteiro->chamadas.clear();
    ASSERT_TRUE(cancelarVenda(ambiente(), QStringLiteral("000011"), true));
    EXPECT_TRUE(liberacoes.isEmpty());
    EXPECT_TRUE(roteiro->chamadas.empty());
    EXPECT_EQ(notasAbertas.size(), 2);
}

// A failure at any write of the posting leaves the sale active with nothing reversed, and no audit row.
TEST_F(CancelamentoVenda, FalhaEmCadaEscritaDesfazTudo) {
    const QString antes = retrato();
    sql("create exception E_TESTE 'recusado pelo banco'");
    const char* gatilhos[] = {"c000048 before update", "c000044 before insert", "c000049 before delete",
                              "c000131 before update", "c000021 before update", "c000022 before update",
                              "c000032 before delete", "c000123 before delete", "c000124 before delete"};
    for (const char* g : gatilhos) {
        SCOPED_TRACE(g);
        sql(QStringLiteral("create trigger T_TESTE for %1 as begin exception E_TESTE; end").arg(QLatin1String(g)));
        // a statement prepared before the trigger existed would not run it
        conexao.fechar();
        conexao.abrir(banco.parametros());
        roteiro->chamadas.clear();
        EXPECT_FALSE(cancelarVenda(ambiente(), QStringLiteral("000010"), false));
        ASSERT_EQ(roteiro->chamadas.size(), 1u);
        EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro"));
        sql("drop trigger T_TESTE");
        EXPECT_EQ(retrato(), antes);
    }
}

// Two workstations cancelling one sale through the server: one set of reversals and one "already cancelled".
TEST(CancelamentoVendaServidor, DuasEstacoesCancelamAMesmaVenda) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    core::adotarFormatosBrasileiros();
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(p);
        semearCadastros(c);
        semearVenda(c, QStringLiteral("000010"), QStringLiteral("2026-03-10 09:30"));
    }
    QString resultado[2];
    std::atomic<int> prontos{0};
    auto estacao = [&](int n) {
        try {
            db::Conexao conexao{db::Modo::Explicito};
            db::Conexao econexao2{db::Modo::AutoCommit};
            conexao.abrir(p);
            econexao2.abrir(p);
            const auto v = vendas_admin::lerVenda(conexao, QStringLiteral("000010"));
            const auto cx = caixa::lerCaixa(conexao, QStringLiteral("000002"));
            std::vector<caixa::Lancamento> l = vendas_admin::estornosNoCaixa(conexao, *v, *cx);
            conexao.desfazer();
            const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000044"), int(l.size()));
            for (size_t i = 0; i < l.size(); ++i)
                l[i].codigo = codigos[int(i)];
            // both have read the sale active before either writes
            ++prontos;
            while (prontos < 2) {
            }
            vendas_admin::postarCancelamento(conexao, *v, l);
            resultado[n] = QStringLiteral("ok");
        } catch (const core::Erro& e) {
            resultado[n] = e.texto();
        } catch (const std::exception& e) {
            resultado[n] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    QStringList r{resultado[0], resultado[1]};
    r.sort();
    EXPECT_EQ(r, (QStringList{vendas_admin::kVendaJaCancelada, QStringLiteral("ok")}));
    db::Conexao c{db::Modo::Explicito};
    c.abrir(p);
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select count(*), sum(VALOR) from c000044")),
              QStringLiteral("8|-184.75"));
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select ESTOQUE from c000021")), QStringLiteral("6"));
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select ESTOQUE from c000131")), QStringLiteral("3.5"));
}

}  // namespace
