// The printed pre-sale: the client as printed, the 96-column forms byte for
// byte, and the A4 page's flag row and datasets.
#include "core/formatos.h"
#include "core/relatorios.h"
#include "platform/relatorio.h"
#include "prevenda/impressao_prevenda.h"
#include "support/pdv_prevenda.h"
#include "vendas/arquivos_impressao.h"
#include "vendas/banco_venda.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;

namespace {

const QTime kHora(15, 42, 7);
const prevenda::FormatoPrevenda kFormato{QStringLiteral("LOJA DO ZÉ"), QStringLiteral("(11)3333-4444"),
                                         QStringLiteral("###,##0.000"), QStringLiteral("###,###,##0.00")};

prevenda::Prevenda prevendaDeTeste() {
    prevenda::Prevenda p;
    p.CODIGO = QStringLiteral("15");
    p.DATA = QDateTime(QDate(2025, 1, 5), QTime(10, 12, 30));
    p.vendedor = QStringLiteral("ANA VENDEDORA DE SOUZA LIMA");
    p.SUBTOTAL = Moeda::deDouble(1234.5);
    p.DESCONTO = Moeda::deDouble(34.5);
    p.ACRESCIMO = Moeda::deDouble(10);
    p.TOTAL = Moeda::deDouble(1210);
    return p;
}

std::vector<prevenda::ItemPrevenda> itens(int n) {
    std::vector<prevenda::ItemPrevenda> r(n);
    for (int k = 0; k < n; ++k) {
        r[k].CODPRODUTO = QString::number(100 + k);
        r[k].PRODUTO = k == 0 ? QStringLiteral("CAMISA POLO MASCULINA ALGODÃO PIQUÊ MANGA CURTA AZUL MARINHO")
                              : QStringLiteral("ARROZ TIPO 1");
        r[k].UNIDADE = QStringLiteral("UN");
        r[k].QTDE = k + 1.5;
        r[k].UNITARIO = Moeda::deDouble(2.5);
        r[k].TOTAL = Moeda::deDouble(2.5 * (k + 1.5));
    }
    return r;
}

prevenda::ClienteImpressao clienteDeTeste() {
    return {QStringLiteral("1"),        QStringLiteral("JOÃO DA SILVA"), QStringLiteral("RUA DAS FLORES, 12"),
            QStringLiteral("CENTRO"),   QStringLiteral("SÃO PAULO"),    QStringLiteral("SP"),
            QStringLiteral("01001-000"), QStringLiteral("3333/9999/"),  QStringLiteral("123.456.789-09"),
            QStringLiteral("12.345.678-9")};
}

QByteArray forma(prevenda::FormularioPrevenda m, int n, int copias) {
    return prevenda::montarFormularioPrevenda(m, prevendaDeTeste(), itens(n), clienteDeTeste(), kFormato, copias,
                                              kHora);
}

const QByteArray R("\x1B\x4D\x12\x1B\x48\x14", 6);

}  // namespace

// "Razão" pages at 16: with 16 items the totals go to a page of their own
// after the "Continua" line, with 17 the second page holds one item and 15
// empty lines. Item lines are 96 columns; a long name is cut at 45 and
// printed without accents. "Carta" pages at 40 and ends each copy with a
// form feed; 0 copies give nothing and still replace the target.
TEST(FormularioPrevenda, RazaoECartaByteAByte) {
    core::ajustarFormatosProcesso(core::formatosProcesso());
    using prevenda::FormularioPrevenda;
    teste::conferirImpressao(QStringLiteral("prevenda_razao_16.prn"), forma(FormularioPrevenda::Razao, 16, 1));
    teste::conferirImpressao(QStringLiteral("prevenda_razao_17.prn"), forma(FormularioPrevenda::Razao, 17, 1));
    teste::conferirImpressao(QStringLiteral("prevenda_carta_3_vias.prn"), forma(FormularioPrevenda::Carta, 2, 3));

    const QList<QByteArray> l = teste::linhasImpressao(forma(FormularioPrevenda::Razao, 17, 1));
    const QByteArray continua = R + QByteArray(60, ' ') + "**** Continua na proxima pagina ****";
    ASSERT_EQ(l.count(continua), 1);
    const int c = int(l.indexOf(continua));
    EXPECT_EQ(c, 8 + 16 + 1);  // header, 16 items, the rule
    EXPECT_EQ(l[8], R + "000100 CAMISA POLO MASCULINA ALGODAO PIQUE MANGA CUR        1,500 UN  X       2,50 =        3,75");
    EXPECT_EQ(l[8].size() - R.size(), 96);
    EXPECT_EQ(l[c + 8].left(4), QByteArray("\x1B\x4D\x0F\x1B", 4));  // the second page starts again
    EXPECT_EQ(l[c + 8 + 8].left(R.size() + 6), R + "000116");
    for (int k = c + 8 + 9; k < c + 8 + 24; ++k)
        EXPECT_TRUE(l[k].isEmpty()) << k;
    EXPECT_TRUE(l[c + 8 + 25].startsWith(R + "SUBTOTAL:   1.234,50      DESCONTO:      34,50"));
    EXPECT_EQ(l.mid(l.size() - 3), (QList<QByteArray>{"", "", ""}));

    const QByteArray carta = forma(FormularioPrevenda::Carta, 2, 3);
    EXPECT_EQ(carta.count("\x0C\r\n"), 3);
    EXPECT_TRUE(carta.endsWith("\x0C\r\n"));
    EXPECT_TRUE(forma(FormularioPrevenda::Carta, 2, 0).isEmpty());

    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("impressora.txt"));
    {
        QFile f(porta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    prevenda::imprimirFormularioPrevenda(porta, FormularioPrevenda::Razao, prevendaDeTeste(), itens(1),
                                         clienteDeTeste(), kFormato, 0, kHora);
    EXPECT_TRUE(teste::lerBytes(porta).isEmpty());
}

class ImpressaoPrevendaTeste : public ::testing::Test {
protected:
    teste::BancoVenda b;
    db::Conexao pdv{db::Modo::Explicito};
    db::Conexao local{db::Modo::Explicito};
    int proximoItem = 1;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        pdv.abrir(b.banco.parametros());
        local.abrir(b.banco.parametros());
        b.executar(QStringLiteral("update c000007 set ENDERECO = 'RUA DAS FLORES, 12', BAIRRO = 'CENTRO', "
                                  "CIDADE = 'SAO PAULO', UF = 'SP', CEP = '01001-000', TELEFONE1 = '3333-4444', "
                                  "CELULAR = '99999-0000', TELEFONE2 = '3333-5555', RG = '12.345.678-9' "
                                  "where CODIGO = '000001'"));
    }

    prevenda::Prevenda gravar(const char* codigo, int n, const char* cliente = "000001") {
        teste::PrevendaPdv p;
        p.codigo = QString::fromLatin1(codigo);
        p.codcliente = QString::fromLatin1(cliente);
        p.data = QDateTime(QDate(2025, 1, 5), QTime(10, 12, 30));
        for (int k = 0; k < n; ++k)
            p.itens.push_back({QStringLiteral("000123"), 1, 2.5});
        teste::gravarPrevendaPdv(pdv, p, proximoItem);
        for (const prevenda::Prevenda& x : prevenda::listarPrevendas(b.conexao))
            if (x.CODIGO == p.codigo)
                return x;
        ADD_FAILURE() << codigo;
        return {};
    }
};

// Without a registered client the print says "CLIENTE ESPECIAL" and nothing
// else; the desk's record prints its name and phone, while the mobile and
// second phone stay the registration's; no record, the registration.
TEST_F(ImpressaoPrevendaTeste, ClienteComoImpresso) {
    std::optional<prevenda::ClienteOrcamento> registro = prevenda::lerClienteOrcamento(b.conexao, QStringLiteral("000001"));
    ASSERT_TRUE(registro);
    EXPECT_EQ(registro->CEP, QStringLiteral("01001-000"));
    registro->NOME = QStringLiteral("JOAO DIGITADO");
    registro->TELEFONE1 = QStringLiteral("1111-2222");
    registro->CELULAR = QStringLiteral("98888-7777");  // typed, not printed

    struct Caso {
        const char* cliente;
        std::optional<prevenda::ClienteOrcamento> registro;
        const char* esperado;
    };
    const Caso casos[] = {
        {"S/CLIE", registro, "S/CLIE|CLIENTE ESPECIAL||||||||"},
        {"000001", registro,
         "000001|JOAO DIGITADO|RUA DAS FLORES, 12|CENTRO|SAO PAULO|SP|01001-000|1111-2222/99999-0000/3333-5555|"
         "123.456.789-09|12.345.678-9"},
        {"000001", std::nullopt,
         "000001|JOAO CLIENTE|RUA DAS FLORES, 12|CENTRO|SAO PAULO|SP|01001-000|3333-4444/99999-0000/3333-5555|"
         "123.456.789-09|12.345.678-9"},
    };
    for (const Caso& k : casos) {
        const prevenda::ClienteImpressao c =
            prevenda::clienteDaImpressao(b.conexao, QString::fromLatin1(k.cliente), k.registro);
        EXPECT_EQ(QStringList({c.codigo, c.nome, c.endereco, c.bairro, c.cidade, c.uf, c.cep, c.telefones, c.cpf,
                               c.rg})
                      .join(QLatin1Char('|')),
                  QString::fromLatin1(k.esperado))
            << k.cliente;
    }
    // a pre-sale without a registered client still gets a record to complete; an unknown code none
    EXPECT_EQ(prevenda::lerClienteOrcamento(b.conexao, QStringLiteral("S/CLIE"))->CODIGO, QStringLiteral("S/CLIE"));
    EXPECT_FALSE(prevenda::lerClienteOrcamento(b.conexao, QStringLiteral("000777")));
}

// The A4 page: LINHA8 "1" up to 28 items and "2" from 29, written to the work
// row and handed to the template from that row as written, whatever another
// desk saves meanwhile.
TEST_F(ImpressaoPrevendaTeste, A4MarcaLinhasERenderiza) {
    const prevenda::Prevenda p28 = gravar("000028", 28);
    const prevenda::Prevenda p29 = gravar("000029", 29);
    const prevenda::ClienteOrcamento registro = *prevenda::lerClienteOrcamento(b.conexao, QStringLiteral("000001"));
    for (const auto& [p, linha8] : {std::pair{p28, "1"}, std::pair{p29, "2"}}) {
        const platform::Dados d = prevenda::dadosPrevendaA4(b.conexao, local, p, registro, kFormato);
        b.conexao.confirmar();
        EXPECT_EQ(core::lerLinhaRelatorio(local).LINHA[7], QString::fromLatin1(linha8));
        local.confirmar();
        // another desk's print saves the shared row: what this print holds stays
        core::LinhaRelatorio outra;
        outra.LINHA[7] = QStringLiteral("9");
        core::gravarLinhaRelatorio(local, outra);
        EXPECT_EQ(d.achar(QStringLiteral("fxrelatorio"))->valor(0, QStringLiteral("LINHA8")).toString(),
                  QString::fromLatin1(linha8));
        EXPECT_EQ(int(d.achar(QStringLiteral("fsitemprevenda"))->linhas.size()), p.CODIGO.toInt());
        EXPECT_EQ(d.achar(QStringLiteral("fsitemprevenda"))->valor(0, QStringLiteral("produto")).toString(),
                  QStringLiteral("ARROZ TIPO 1"));
        EXPECT_EQ(d.achar(QStringLiteral("fsprevenda"))->valor(0, QStringLiteral("vendedor")).toString(),
                  QStringLiteral("ANA VENDEDORA"));
        EXPECT_EQ(d.achar(QStringLiteral("fsorcamento_cliente"))->valor(0, QStringLiteral("NOME")).toString(),
                  QStringLiteral("JOAO CLIENTE"));
        ASSERT_NE(d.achar(QStringLiteral("fxemitente")), nullptr);
    }
}
