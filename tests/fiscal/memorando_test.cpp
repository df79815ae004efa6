#include "fiscal/memorando.h"
#include "fiscal/memorando_impressao.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/servidor_firebird.h"
#include "memorando_semente.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using fiscal::Memorando;
using fiscal::NotaRemetente;
using teste::executar;
using teste::novoMemorando;
using teste::semear;

class Memorandos : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        c.abrir(banco.parametros());
        semear(c);
    }
    QString linhas(const QString& sql) { return teste::linhasConsulta(c, sql); }
    NotaRemetente nota(const char* numero) {
        const auto n = fiscal::lerNotaRemetente(c, QString::fromLatin1(numero), QStringLiteral("000001"));
        c.desfazer();
        EXPECT_TRUE(n.has_value()) << numero;
        return n.value_or(NotaRemetente{});
    }
};

TEST_F(Memorandos, NumeroPropostoEInvoicesProcuradasComZeros) {
    EXPECT_EQ(fiscal::proximoMemorando(c), QStringLiteral("000001"));
    executar(c, QStringLiteral("insert into c000094 (CODIGO, MEMORANDO, DATA) values ('000041', '000041', date '2020-01-01')"));
    executar(c, QStringLiteral("insert into c000094 (CODIGO, MEMORANDO, DATA) values ('000007', '000007', date '2026-12-01')"));
    // the table's largest, not the last row of a filtered list
    EXPECT_EQ(fiscal::proximoMemorando(c), QStringLiteral("000042"));
    c.desfazer();

    const auto saida = fiscal::lerNotaExportacao(c, QStringLiteral("12"));
    ASSERT_TRUE(saida);
    EXPECT_EQ(saida->CODIGO, QStringLiteral("N12"));
    EXPECT_EQ(saida->MODELO_NF + saida->SERIE_NF, QStringLiteral("551"));
    EXPECT_FALSE(fiscal::lerNotaExportacao(c, QStringLiteral("99")));
    const auto itens = fiscal::produtosDaNota(c, saida->CODIGO);
    ASSERT_EQ(itens.size(), 5u);
    EXPECT_EQ(itens[0].produto + QLatin1Char('/') + itens[0].unidade, QStringLiteral("CAFE VERDE/SC"));
    EXPECT_EQ(itens[2].total, core::Moeda::deCentavos(23450));

    // the sender's incoming invoice only: another client's or an output one is not found
    const struct {
        const char* numero;
        const char* cliente;
        const char* achada;  // number|model|quantity|date, or empty
    } casos[] = {
        {"30", "000001", "000030|55|10.5|2026-11-20"},
        {"000031", "000001", "000031|01|3|2026-11-25"},
        {"32", "000001", ""},
        {"32", "000002", "000032||1|2026-11-25"},
        {"33", "000001", ""},
        {"30", "000002", ""},
        {"77", "000001", ""},
    };
    for (const auto& k : casos) {
        const auto n = fiscal::lerNotaRemetente(c, QString::fromLatin1(k.numero), QString::fromLatin1(k.cliente));
        const QString r = n ? QStringLiteral("%1|%2|%3|%4").arg(n->notafiscal, n->modelo).arg(n->quantidade).arg(
                                  n->data.toString(Qt::ISODate))
                            : QString();
        EXPECT_EQ(r, QString::fromLatin1(k.achada)) << k.numero << " " << k.cliente;
    }
}

TEST_F(Memorandos, GravaAlteraEExcluiComAsNotasDoRemetente) {
    const QString codigo = fiscal::gravarMemorando(c, novoMemorando(), {nota("30"), nota("31")}, true);
    EXPECT_EQ(codigo, QStringLiteral("000001"));
    // the carrier's country is Brazil whatever was chosen; its registration is cut to the memorandum's widths
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, MEMORANDO, TRANSPORTADOR_PAIS, TRANSPORTADOR_ENDERECO, "
                                    "TRANSPORTADOR_BAIRRO, TRANSPORTADOR_CIDADE, TRANSPORTADOR_UF, "
                                    "TRANSPORTADOR_CNPJCPF, TRANSPORTADOR_INSCRG, SITUACAO from c000094")),
              QStringLiteral("000001|000001|BRASIL|%1|BAIRRO INDUSTRIAL DO|CACHOEIRO DE ITAPEMIRIM DO SUL|ES|"
                             "22.333.444/0001-55|ISENTO|1")
                  .arg(QString(50, QLatin1Char('R'))));
    // two sender's invoices stay two, each with its own values
    const QString duas = QStringLiteral("000001|000030|2026-11-20|55|10.5|;000001|000031|2026-11-25|01|3|");
    const QString consulta = QStringLiteral("select MEMORANDO, NOTAFISCAL, NF_DATA, NF_MODELO, NF_QUANTIDADE, "
                                            "NF_UNIDADE from c000095 order by NOTAFISCAL");
    EXPECT_EQ(linhas(consulta), duas);

    // an alteration read back: the stored rows as the grid shows them, then replaced by the grid's
    auto m = fiscal::lerMemorando(c, codigo);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cliente, QStringLiteral("AGRO REMETENTE LTDA"));
    std::vector<NotaRemetente> grade = fiscal::notasDoMemorando(c, *m);
    ASSERT_EQ(grade.size(), 2u);
    EXPECT_EQ(grade[1].fornecedor, QStringLiteral("AGRO REMETENTE LTDA"));
    c.desfazer();
    EXPECT_EQ(fiscal::gravarMemorando(c, *m, grade, false), codigo);
    EXPECT_EQ(linhas(consulta), duas);
    grade.erase(grade.begin());
    m->PAIS_DESTINO = QStringLiteral("JAPÃO");
    fiscal::gravarMemorando(c, *m, grade, false);
    EXPECT_EQ(linhas(consulta), QStringLiteral("000001|000031|2026-11-25|01|3|"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*), max(PAIS_DESTINO) from c000094")), QStringLiteral("1|JAPÃO"));

    // the list: by date, both ends included, and by number
    EXPECT_EQ(fiscal::gravarMemorando(c, novoMemorando(), {}, true), QStringLiteral("000002"));
    auto codigos = [&](const QDate& de, const QDate& ate, const QString& numero) {
        QStringList r;
        for (const Memorando& x : fiscal::listarMemorandos(c, de, ate, numero))
            r << x.CODIGO;
        c.desfazer();
        return r.join(QLatin1Char(','));
    };
    EXPECT_EQ(codigos(QDate(2026, 12, 5), QDate(2026, 12, 5), QString()), QStringLiteral("000001,000002"));
    EXPECT_EQ(codigos(QDate(2026, 12, 1), QDate(2026, 12, 31), QStringLiteral("000000")),
              QStringLiteral("000001,000002"));
    EXPECT_EQ(codigos(QDate(2026, 12, 1), QDate(2026, 12, 31), QStringLiteral("000002")), QStringLiteral("000002"));
    EXPECT_EQ(codigos(QDate(2026, 12, 6), QDate(2026, 12, 31), QString()), QString());

    // deleting takes the memorandum and its sender's invoices, nothing else
    fiscal::excluirMemorando(c, *m);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000095")), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("select list(CODIGO) from c000094")), QStringLiteral("000002"));
    // a memorandum deleted meanwhile is not written again by its alteration
    EXPECT_THROW(fiscal::gravarMemorando(c, *m, grade, false), core::Erro);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000095")), QStringLiteral("0"));
}

// Two workstations including memoranda at once through the server: every one
// gets a code of its own, none is lost.
TEST(MemorandosServidor, DuasEstacoesIncluemSemRepetirOCodigo) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        semear(c);
    }
    constexpr int kPorEstacao = 4;
    std::atomic<int> prontos{0};
    QString erros[2];
    auto estacao = [&](int v) {
        db::Conexao conexao{db::Modo::Explicito};
        conexao.abrir(p);
        ++prontos;
        while (prontos < 2) {
        }
        try {
            for (int k = 0; k < kPorEstacao; ++k) {
                NotaRemetente n;
                n.notafiscal = QStringLiteral("%1%2").arg(v).arg(k);
                fiscal::gravarMemorando(conexao, novoMemorando(), {n}, true);
            }
        } catch (const std::exception& e) {
            erros[v] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    a.join();
    b.join();
    EXPECT_EQ(erros[0] + erros[1], QString());
    db::Conexao c{db::Modo::Explicito};
    c.abrir(p);
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select count(*), count(distinct m.CODIGO), min(m.CODIGO), "
                                                      "max(m.CODIGO), count(n.MEMORANDO) from c000094 m "
                                                      "left join c000095 n on n.MEMORANDO = m.CODIGO")),
              QStringLiteral("8|8|000001|000008|8"));
}

// ---- the print ----

// Each line as one letter: I item (with its number), B blank, T the carry
// mark, S the subtotal marks, C the carried-in row.
QString tipos(const std::vector<fiscal::LinhaNotaPapel>& linhas) {
    QStringList r;
    for (const auto& l : linhas) {
        if (!l.CODPRODUTO.isEmpty())
            r << QStringLiteral("I") + l.CODPRODUTO;
        else if (l.TOTAL == QLatin1String("TRANSPORTAR") && l.TEXTO4 == QLatin1String("XXXXXXXXXX"))
            r << QStringLiteral("T");
        else if (l.TEXTO6 == QLatin1String("XXXXXXXXXX") && l.TEXTO1 == l.TEXTO6)
            r << QStringLiteral("S");
        else if (l.PRODUTO == QLatin1String("*** T R A N S P O R T A D O ***"))
            r << QStringLiteral("C");
        else
            r << QStringLiteral("B");
    }
    return r.join(QLatin1Char(' '));
}

QString itens(int de, int ate) {
    QStringList r;
    for (int i = de; i <= ate; ++i)
        r << QStringLiteral("I%1").arg(i);
    return r.join(QLatin1Char(' '));
}

QString vezes(const char* t, int n) { return QStringList(n, QString::fromLatin1(t)).join(QLatin1Char(' ')); }

TEST(MemorandoLinhas, PaginasComTransporte) {
    const struct {
        fiscal::ConfigNotaPapel pagina;
        int itens;
        QString esperado;
    } casos[] = {
        // items on 1 to 19; n 21..25 with the carry mark at 22 and the subtotal at 23; the carried-in row,
        // item 20 and the rest from n = 3; blank rows up to n = 19
        {{20, 25, 22, 23}, 25,
         itens(1, 19) + QStringLiteral(" B T S B B C ") + itens(20, 25) + QLatin1Char(' ') + vezes("B", 12)},
        {{20, 40, 22, 30}, 19, itens(1, 19)},
        {{20, 40, 22, 30}, 20,
         itens(1, 19) + QStringLiteral(" B T ") + vezes("B", 7) + QStringLiteral(" S ") + vezes("B", 10) +
             QStringLiteral(" C I20 ") + vezes("B", 17)},
        // a skip that ends where the form does: the carried-in row follows the last item at once
        {{4, 4, 0, 0}, 5, itens(1, 3) + QStringLiteral(" C I4 I5")},
        {{20, 25, 22, 23}, 0, vezes("B", 19)},
    };
    for (const auto& k : casos) {
        std::vector<fiscal::ItemMemorando> lista;
        for (int i = 1; i <= k.itens; ++i) {
            fiscal::ItemMemorando it;
            it.codproduto = QString::number(i);
            lista.push_back(it);
        }
        EXPECT_EQ(tipos(fiscal::montarLinhasMemorando(lista, k.pagina)), k.esperado)
            << k.pagina.itensPagina << "/" << k.pagina.saltoPagina << " " << k.itens;
    }
    // settings whose skip ends before the form is full are refused before anything is built
    EXPECT_TRUE(fiscal::conferirConfigNotaPapel({20, 19, 22, 23}));
    EXPECT_FALSE(fiscal::conferirConfigNotaPapel({20, 20, 22, 23}));
}

class MemorandoImpressao : public Memorandos {
protected:
    db::Conexao local{db::Modo::Explicito};
    Memorando memorando;
    void SetUp() override {
        Memorandos::SetUp();
        local.abrir(banco.parametros());
        memorando = *fiscal::lerMemorando(c, fiscal::gravarMemorando(c, novoMemorando(), {nota("30")}, true));
        c.desfazer();
    }
};

TEST_F(MemorandoImpressao, LinhasESubtotaisDosDoisPrimeirosCfops) {
    const fiscal::ConfigNotaPapel pagina{8, 10, 9, 10};
    fiscal::ImpressaoMemorando r = fiscal::prepararImpressaoMemorando(c, memorando, pagina);
    ASSERT_EQ(r.linhas.size(), 7u);
    const fiscal::LinhaNotaPapel& a = r.linhas[0];
    EXPECT_EQ(QStringList({a.CODPRODUTO, a.PRODUTO, a.QTDE, a.UNITARIO, a.TOTAL, a.CF, a.STR, a.UN, a.ICMS, a.IPI,
                           a.TEXTO8})
                  .join(QLatin1Char('|')),
              QStringLiteral("P00001|CAFE VERDE|10,000|100,0000|1.000,00|0901|000|SC|18|0|5102"));
    // a zero quantity, price or total leaves its column empty
    EXPECT_EQ(r.linhas[1].QTDE + r.linhas[1].UNITARIO + r.linhas[1].TOTAL, QString());
    EXPECT_EQ(r.linhas[2].UNITARIO, QStringLiteral("117,2500"));
    // a third CFOP is neither listed nor summed
    EXPECT_EQ(r.relatorio.LINHA[7], QStringLiteral("5102/6102"));
    EXPECT_EQ(r.relatorio.LINHA[4], QStringLiteral("SUB-TOTAL DO CFOP 5102 = R$ 1.234,50"));
    EXPECT_EQ(r.relatorio.LINHA[5], QStringLiteral("SUB-TOTAL DO CFOP 6102 = R$ 50,00"));
    EXPECT_EQ(r.relatorio.VALOR[0], core::Moeda::deCentavos(123450));
    EXPECT_EQ(r.relatorio.VALOR[1], core::Moeda::deCentavos(5000));
    EXPECT_EQ(r.relatorio.LINHA[3], QString());  // no discount
    c.desfazer();

    executar(c, QStringLiteral("update c000061 set DESCONTO = 1500.4 where CODIGO = 'N12'"));
    c.confirmar();
    EXPECT_EQ(fiscal::prepararImpressaoMemorando(c, memorando, pagina).relatorio.LINHA[3],
              QStringLiteral("DESCONTO INCONDICIONAL : R$ 1.500,40"));

    // an invoice no longer there: no item lines, empty subtotals
    executar(c, QStringLiteral("delete from c000061 where CODIGO = 'N12'"));
    c.confirmar();
    r = fiscal::prepararImpressaoMemorando(c, memorando, pagina);
    EXPECT_EQ(tipos(r.linhas), vezes("B", 7));
    EXPECT_EQ(r.relatorio.LINHA[4] + r.relatorio.LINHA[5] + r.relatorio.LINHA[7], QString());
    c.desfazer();

    // refused settings stop the print before anything is read
    try {
        fiscal::prepararImpressaoMemorando(c, memorando, {20, 10, 22, 23});
        ADD_FAILURE() << "no refusal";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Configuração da nota fiscal inválida"))) << e.texto().toStdString();
    }
}

}  // namespace
