#include "vendas_admin/relatorios_venda.h"

#include "core/formatos.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "vendas_admin/relatorios_venda_base.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using teste::pedido;

using vendas_admin::PedidoRelatorioVenda;

void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Two days of items: two coupons paid in several forms, a purchase whose invoice number is a coupon's, an exit
// that wrote off no stock, a sale item that left no stock, a product without a group and an item the day after.
void semear(db::Conexao& c) {
    for (const char* s : {
             "insert into c000017 (CODIGO, GRUPO) values ('000001', 'ROUPAS')",
             "insert into c000017 (CODIGO, GRUPO) values ('000002', 'ACESSORIOS')",
             "insert into c000025 (CODIGO, PRODUTO, CODGRUPO) values ('000100', 'CAMISA', '000001')",
             "insert into c000025 (CODIGO, PRODUTO, CODGRUPO) values ('000101', 'CALCA', '000001')",
             "insert into c000025 (CODIGO, PRODUTO, CODGRUPO) values ('000102', 'CINTO', '000002')",
             "insert into c000025 (CODIGO, PRODUTO) values ('000103', 'MEIA')",
             "insert into c000008 (CODIGO, NOME) values ('000001', 'MARIA')",
             "insert into c000008 (CODIGO, NOME) values ('000002', 'JOAO')",
             // the forms' kinds do not follow their codes
             "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000001', 'DINHEIRO', 1)",
             "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000002', 'CARTAO', 3)",
             "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000003', 'CHEQUE', 4)",
             "insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000005', 'CREDIARIO', 2)",
             // coupon 100 in cash and on credit; 101 by card (a repeated row) and cash; 102 by cheque
             "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('100', '000001', 0)",
             "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('100', '000005', 2)",
             "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('101', '000002', 3)",
             "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('101', '000002', 3)",
             "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('101', '000001', 0)",
             "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('102', '000003', 0)",
         })
        executar(c, QString::fromUtf8(s));
    // code, coupon, product, salesman, kind, qty, discount, surcharge, total, stock effect, situation, date
    const struct {
        const char *codigo, *cupom, *produto, *vendedor;
        int movimento;
        double qtde, desconto, acrescimo, total, estoque;
        int situacao;
        const char* data;
    } itens[] = {
        {"M1", "100", "000100", "000001", 2, 2, 0, 0, 40, -2, 1, "2026-03-10 09:00"},
        {"M2", "100", "000101", "000001", 2, 1, 5, 0, 55, -1, 1, "2026-03-10 09:00"},
        {"M3", "101", "000102", "000002", 2, 1, 0, 2, 12, -1, 1, "2026-03-11 23:59"},
        {"M4", "101", "000103", "000002", 9, 3, 0, 0, 9, -3, 1, "2026-03-11 10:00"},
        {"M5", "100", "000100", "000001", 99, 1, 0, 0, 20, 0, 2, "2026-03-10 10:00"},
        {"M6", "100", "000100", "", 1, 10, 0, 0, 100, 10, 1, "2026-03-10 11:00"},
        {"M7", "102", "000100", "000001", 2, 1, 0, 0, 20, -1, 1, "2026-03-12 08:00"},
        {"M8", "103", "000101", "000002", 2, 1, 0, 0, 60, 0, 1, "2026-03-11 08:00"},
    };
    for (const auto& m : itens)
        executar(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, NUMERONOTA, CODPRODUTO, CODVENDEDOR, MOVIMENTO, "
                                   "QTDE, DESCONTO, ACRESCIMO, TOTAL, MOVIMENTO_ESTOQUE, SITUACAO, DATA) values "
                                   "('%1', 'V%2', '%2', '%3', nullif('%4', ''), %5, %6, %7, %8, %9, %10, %11, '%12')")
                        .arg(QLatin1String(m.codigo), QLatin1String(m.cupom), QLatin1String(m.produto),
                             QLatin1String(m.vendedor))
                        .arg(m.movimento)
                        .arg(m.qtde)
                        .arg(m.desconto)
                        .arg(m.acrescimo)
                        .arg(m.total)
                        .arg(m.estoque)
                        .arg(m.situacao)
                        .arg(QLatin1String(m.data)));
}

class RelatoriosVendaGrupos : public teste::BaseRelatoriosVenda {
protected:
    void semear(db::Conexao& c) override { ::semear(c); }
    // Chosen columns of the report's one dataset, "a|b" per row, rows joined by blanks.
    QString linhas(const PedidoRelatorioVenda& p, const QStringList& campos) {
        const auto ds = vendas_admin::datasetsRelatorioVenda(conexao, local, p);
        if (ds.size() != 1)
            return QStringLiteral("<%1 conjuntos>").arg(ds.size());
        QStringList r;
        for (int i = 0; i < int(ds[0].linhas.size()); ++i) {
            QStringList l;
            for (const QString& c : campos)
                l << ds[0].valor(i, c).toString();
            r << l.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(' '));
    }
};

TEST_F(RelatoriosVendaGrupos, LinhasDeCadaRelatorio) {
    using namespace vendas_admin;
    const struct {
        const char* caso;
        int relatorio;
        QStringList campos;
        const char* esperado;
    } casos[] = {
        // every movement of the period, whatever its kind or situation, by date; the day after left out
        {"itens do periodo", kItensCancelados, {"CODIGO", "PRODUTO", "VENDEDOR"},
         "M1|CAMISA|MARIA M2|CALCA|MARIA M5|CAMISA|MARIA M6|CAMISA| M8|CALCA|JOAO M4|MEIA|JOAO M3|CINTO|JOAO"},
        // sales (kinds 2 and 9) that left stock, by group name; products without a group last
        {"grupos", kVendasGrupos, {"CODGRUPO", "GRUPO", "QTDE", "DESCONTO", "ACRESCIMO", "TOTAL"},
         "000002|ACESSORIOS|1|0|2|12 000001|ROUPAS|3|5|0|95 ||3|0|0|9"},
        {"grupos e produtos", kVendasGruposDetalhado, {"GRUPO", "PRODUTO", "QTDE", "TOTAL"},
         "ACESSORIOS|CINTO|1|12 ROUPAS|CALCA|1|55 ROUPAS|CAMISA|2|40 |MEIA|3|9"},
        // a coupon counts whole under each form it was paid in, once per form, by the forms' kinds;
        // the purchase and the exit without write-off that share coupon 100's number are not sales
        {"formas", kFormasPagamento, {"CODIGO", "FORMAPGTO", "TIPO", "TOTAL"},
         "000001|DINHEIRO|1|116 000005|CREDIARIO|2|95 000002|CARTAO|3|21"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(linhas(pedido(c.relatorio), c.campos), QString::fromUtf8(c.esperado)) << c.caso;

    PedidoRelatorioVenda vazio = pedido(kFormasPagamento);
    vazio.inicio = vazio.fim = QDate(2026, 4, 1);
    EXPECT_EQ(linhas(vazio, {QStringLiteral("CODIGO")}), QString());
}

// Each template laid out over the fixture: title, period, the rows in their order and the totals.
TEST_F(RelatoriosVendaGrupos, CadaModeloImprimeSuasLinhas) {
    using namespace vendas_admin;
    const struct {
        int relatorio;
        const char* modelo;
        QStringList emOrdem;
    } casos[] = {
        {kItensCancelados, "rel\\F000212_cancelados.fr3",
         {"10/03/2026 09:00", "CAMISA", "MARIA", "CALCA", "MEIA", "JOAO", "11/03/2026 23:59", "CINTO", "296,00"}},
        {kVendasGrupos, "REL\\F000212.fr3", {"ACESSORIOS", "12,00", "ROUPAS", "5,00", "95,00", "116,00"}},
        {kFormasPagamento, "REL\\F000213.fr3", {"DINHEIRO", "116,00", "CREDIARIO", "95,00", "CARTAO", "21,00", "232,00"}},
        {kVendasGruposDetalhado, "REL\\F000214.fr3",
         {"ACESSORIOS", "CINTO", "12,00", "ROUPAS", "CALCA", "55,00", "CAMISA", "40,00", "95,00", "MEIA", "9,00",
          "116,00"}},
    };
    for (const auto& c : casos) {
        const PedidoRelatorioVenda p = pedido(c.relatorio);
        EXPECT_EQ(modeloRelatorioVenda(p), QString::fromLatin1(c.modelo));
        EXPECT_EQ(linhaRelatorioVenda(p).LINHA[0], relatoriosVenda()[c.relatorio]);
        const QString texto = textoPdf(p);
        EXPECT_TRUE(texto.contains(relatoriosVenda()[c.relatorio])) << c.modelo << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("PERÍODO: 10/03/2026 A 11/03/2026"))) << c.modelo;
        teste::esperarEmOrdem(texto, c.emOrdem, c.modelo);
    }
    EXPECT_EQ(logRelatorioVenda(kVendasGruposDetalhado),
              QStringLiteral("Abriu Relatorio Vendas - RELATORIO DE VENDAS POR GRUPOS/LINHAS DETALHADO"));
}

}  // namespace
