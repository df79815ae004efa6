// Laying a report out to PDF needs the application object: these run in the screens program.
#include "compras/nota_servico.h"
#include "compras/relatorios_compra.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using compras::PedidoRelatorioCompra;

// Three notes: two in February–March (the second entered late on the period's
// last day), one in April; their items carry their own dates, not always the
// note's.
class RelatoriosCompra : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Explicit transactions here, so the rows seeded below reach the two auto-commit connections
    // only after confirmar(). The reports read through conexao and econexao2, while local holds
    // the work row with the heading lines.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao local{db::Modo::AutoCommit};
    QTemporaryDir pasta;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        local.abrir(banco.parametros());
        // The report templates are looked up under the application directory, so it points at the
        // source tree; the missing-template test later moves it to an empty folder.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // Note 000050 is entered at 18:30 on 31 March: a filter ending at midnight of the last day
        // would lose it. Note 000101 alone has a sender, and its code is looked up in the same
        // table as the suppliers.
        for (const char* sql : {
                 "update c000004 set FILIAL = 'LOJA CENTRO' where CODIGO = '000001'",
                 "insert into c000009 (CODIGO, NOME, UF) values ('000001', 'DISTRIBUIDORA SUL', 'RS')",
                 "insert into c000009 (CODIGO, NOME, UF) values ('000002', 'ATACADO NORTE', 'PA')",
                 "insert into c000025 (CODIGO, PRODUTO) values ('000010', 'ARROZ')",
                 "insert into c000025 (CODIGO, PRODUTO) values ('000011', 'FEIJAO')",
                 "insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, CODREMETENTE, CFOP, ESPECIE, SERIE, "
                 "DATA_LANCAMENTO, TOTAL_NOTA) values ('0000000001', '000101', '000001', '000001', '000002', '1102', "
                 "'NFE', '1', '2026-02-10', 100)",
                 "insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, CFOP, ESPECIE, SERIE, "
                 "DATA_LANCAMENTO, TOTAL_NOTA) values ('0000000002', '000050', '000001', '000002', '1403', 'NFE', "
                 "'2', '2026-03-31 18:30:00', 200)",
                 "insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, CFOP, ESPECIE, SERIE, "
                 "DATA_LANCAMENTO, TOTAL_NOTA) values ('0000000003', '000099', '000001', '000001', '1102', 'NFE', "
                 "'1', '2026-04-01', 300)",
             })
            conexao.executar(QString::fromLatin1(sql));
        // Two items are dated outside their note's month on purpose. Item 0000000021 belongs to
        // the March note but is dated 20 January, and 0000000031 belongs to the April note but is
        // dated 15 March. A report that filters by the wrong date therefore gives different rows.
        // The first two items share rate, CST and CFOP, so the entry register has something to add
        // up.
        item("0000000011", "0000000001", "001", "000010", 10, 5, 50, 12, 6, "000", "1102", "2026-02-10");
        item("0000000012", "0000000001", "002", "000010", 4, 6, 24, 12, 2.88, "000", "1102", "2026-02-10");
        item("0000000013", "0000000001", "003", "000011", 2, 13, 26, 7, 1.82, "020", "2102", "2026-02-10");
        item("0000000021", "0000000002", "001", "000011", 5, 8, 40, 17, 6.8, "000", "1403", "2026-01-20");
        item("0000000031", "0000000003", "001", "000010", 1, 9, 9, 12, 1.08, "000", "1102", "2026-03-15");
        conexao.confirmar();
    }
    void item(const char* codigo, const char* nota, const char* n, const char* produto, double qtde, double unitario,
              double total, double aliquota, double icms, const char* cst, const char* cfop, const char* data) {
        // :T is bound once and used for both TOTAL and ICMS_BASE, so the tax base equals the
        // item's total. The tax value is passed in and must agree with it: 24 at 12% is 2.88.
        db::Consulta(conexao, QStringLiteral("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, "
                                             "TOTAL, ICMS_ALIQUOTA, ICMS_BASE, ICMS_VALOR, CST, CFOP, DATA) values "
                                             "(:C, :N, :I, :P, :Q, :U, :T, :A, :T, :V, :S, :F, :D)"))
            .param(QStringLiteral("C"), QString::fromLatin1(codigo))
            .param(QStringLiteral("N"), QString::fromLatin1(nota))
            .param(QStringLiteral("I"), QString::fromLatin1(n))
            .param(QStringLiteral("P"), QString::fromLatin1(produto))
            .param(QStringLiteral("Q"), qtde)
            .param(QStringLiteral("U"), unitario)
            .param(QStringLiteral("T"), total)
            .param(QStringLiteral("A"), aliquota)
            .param(QStringLiteral("V"), icms)
            .param(QStringLiteral("S"), QString::fromLatin1(cst))
            .param(QStringLiteral("F"), QString::fromLatin1(cfop))
            .param(QStringLiteral("D"), QDate::fromString(QString::fromLatin1(data), Qt::ISODate))
            .executar();
    }
    // The period is fixed at 1 February to 31 March 2026; the tests vary the report (0 to 3), the
    // order and the CFOP.
    static PedidoRelatorioCompra pedido(int relatorio, int ordem = 0, const QString& cfop = {}) {
        PedidoRelatorioCompra p;
        p.relatorio = relatorio;
        p.ordem = ordem;
        p.inicio = QDate(2026, 2, 1);
        p.fim = QDate(2026, 3, 31);
        p.cfop = cfop;
        return p;
    }
    // The chosen columns of every row, "a,b;c,d".
    QString linhas(const PedidoRelatorioCompra& p, const QStringList& campos) {
        const platform::Dataset d = compras::datasetRelatorioCompra(conexao, econexao2, p);
        QStringList r;
        for (int i = 0; i < int(d.linhas.size()); ++i) {
            QStringList c;
            for (const QString& campo : campos) {
                const QVariant v = d.valor(i, campo);
                // Doubles are fixed at two decimals, so 15 reads "15.00" whatever the stored
                // precision; other values keep their own text. A dataset without rows gives an
                // empty string.
                c << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            r << c.join(u',');
        }
        return r.join(u';');
    }
    // Each call overwrites the same r.pdf and reads it back with the external pdftotext program,
    // whose final "-" sends the text to standard output. If the program is missing the text is
    // empty, and the checks for expected strings fail.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// The period starts on the first day of the month before today's and ends on the last day of
// today's month. For 10 January 2026 the start goes back over the year, to 1 December 2025, and
// the end is 31 January 2026.
TEST(PeriodoRelatorioCompra, AbreNoPrimeiroDiaDoMesAnteriorAteOFimDoMes) {
    const struct {
        QDate hoje, inicio, fim;
    } casos[] = {
        {{2026, 3, 15}, {2026, 2, 1}, {2026, 3, 31}},
        {{2026, 1, 10}, {2025, 12, 1}, {2026, 1, 31}},
        {{2026, 3, 31}, {2026, 2, 1}, {2026, 3, 31}},  // the month before has no 31st
        {{2024, 2, 29}, {2024, 1, 1}, {2024, 2, 29}},
        {{2026, 12, 1}, {2026, 11, 1}, {2026, 12, 31}},
    };
    for (const auto& c : casos) {
        const auto [inicio, fim] = compras::periodoInicialRelatorioCompra(c.hoje);
        EXPECT_EQ(inicio, c.inicio) << c.hoje.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(fim, c.fim) << c.hoje.toString(Qt::ISODate).toStdString();
    }
}

TEST(LinhasRelatorioCompra, CabecalhoDeCadaRelatorioEPeriodoECfopSempre) {
    // The ten lines start with old text, so a line that was cleared can be told from one that was
    // left alone. Index i holds "velha i+1", which makes LINHA[7] "velha 8".
    core::LinhaRelatorio atual;
    for (int i = 0; i < 10; ++i)
        atual.LINHA[size_t(i)] = QStringLiteral("velha %1").arg(i + 1);
    // The period moves with the report: the second line for report 2, the first line for report 3,
    // and neither of the two for reports 0 and 1.
    const struct {
        int relatorio;
        const char *linha1, *linha2;
    } casos[] = {
        {0, "RELAÇÃO DE NOTA FISCAL DE COMPRA", ""},
        {1, "RELAÇÃO DE ITENS DA NOTA FISCAL DE COMPRA", ""},
        {2, "RELAÇÃO DE COMPRAS DE PRODUTOS", "Período: 01/02/2026 a 31/03/2026"},
        {3, "01/02/2026 a 31/03/2026", ""},
    };
    for (const auto& c : casos) {
        PedidoRelatorioCompra p;
        p.relatorio = c.relatorio;
        p.ordem = 1;
        p.inicio = QDate(2026, 2, 1);
        p.fim = QDate(2026, 3, 31);
        p.cfop = QStringLiteral("1102");
        const core::LinhaRelatorio l = compras::linhaRelatorioCompra(atual, p);
        EXPECT_EQ(l.LINHA[0], QString::fromUtf8(c.linha1)) << c.relatorio;
        EXPECT_EQ(l.LINHA[1], QString::fromUtf8(c.linha2)) << c.relatorio;
        for (int i = 2; i < 5; ++i)
            EXPECT_TRUE(l.LINHA[size_t(i)].isEmpty()) << c.relatorio << " LINHA" << i + 1;
        // Written for the four reports, although the rows of reports 2 and 3 ignore the CFOP, as
        // the tests below show.
        EXPECT_EQ(l.LINHA[5], QStringLiteral("CFOP: 1102"));
        EXPECT_EQ(l.LINHA[6], QStringLiteral("PERIODO: 01/02/2026 A 31/03/2026"));
        // the lines the screen does not set keep what the row had
        EXPECT_EQ(l.LINHA[7], QStringLiteral("velha 8"));
        EXPECT_EQ(l.LINHA[9], QStringLiteral("velha 10"));
    }
    // The numbering of the templates does not follow that of the reports: 2 uses _5 and 3 uses _4.
    EXPECT_EQ(compras::modeloRelatorioCompra(0), QStringLiteral("rel\\f000088.fr3"));
    EXPECT_EQ(compras::modeloRelatorioCompra(1), QStringLiteral("rel\\f000088_3.fr3"));
    EXPECT_EQ(compras::modeloRelatorioCompra(2), QStringLiteral("rel\\f000088_5.fr3"));
    EXPECT_EQ(compras::modeloRelatorioCompra(3), QStringLiteral("rel\\f000088_4.fr3"));
}

// The notes: period (the late entry on the last day included), CFOP typed or
// not, a quote in the CFOP taken as text, the three orders, and the looked-up names.
TEST_F(RelatoriosCompra, NotasPorPeriodoCfopEOrdem) {
    const QStringList campos = {QStringLiteral("NUMERO"), QStringLiteral("CFOP")};
    // Order 1 puts 000050 first. Orders 0 and 2 give the same sequence with these notes, so this
    // data does not tell them apart. " 1403 " shows that the CFOP is trimmed. The last two cases
    // would break the SQL or match additional notes if the text were pasted into the statement;
    // bound as a value, they match nothing. Note 000099, of 1 April, must not appear.
    const struct {
        int ordem;
        const char* cfop;
        const char* esperado;
    } casos[] = {
        {0, "", "000101,1102;000050,1403"},
        {1, "", "000050,1403;000101,1102"},
        {2, "", "000101,1102;000050,1403"},
        {0, "1102", "000101,1102"},
        {0, " 1403 ", "000050,1403"},
        {0, "1'02", ""},
        {0, "1'or'1'='1", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(linhas(pedido(0, c.ordem, QString::fromLatin1(c.cfop)), campos), QString::fromLatin1(c.esperado))
            << c.ordem << " " << c.cfop;
    // The second row ends in a comma because note 000050 has no sender: a missing lookup leaves
    // the field empty and does not drop the note.
    EXPECT_EQ(linhas(pedido(0), {QStringLiteral("FORNECEDOR"), QStringLiteral("EMPRESA"), QStringLiteral("REMETENTE")}),
              QStringLiteral("DISTRIBUIDORA SUL,LOJA CENTRO,ATACADO NORTE;ATACADO NORTE,LOJA CENTRO,"));
}

// The notes with their items: each note's items together, the item's own
// CFOP beside the note's, and the CFOP field filtering by the note's.
TEST_F(RelatoriosCompra, NotasComItensJuntasPorNota) {
    // The item's columns that share a name with the note's carry the suffix _1: CFOP is the note's
    // and CFOP_1 the item's. Item 003 shows the difference, 1102 against 2102.
    const QStringList campos = {QStringLiteral("NUMERO"), QStringLiteral("ITEM"), QStringLiteral("CFOP"),
                                QStringLiteral("CFOP_1"), QStringLiteral("CODIGO_1"), QStringLiteral("FORNECEDOR"),
                                QStringLiteral("NOMEPRODUTO")};
    // The note's date decides here. Item 0000000021 is listed although it is dated January, and
    // the April note's item is left out although it is dated March.
    EXPECT_EQ(linhas(pedido(1), campos),
              QStringLiteral("000101,001,1102,1102,0000000011,DISTRIBUIDORA SUL,ARROZ;"
                             "000101,002,1102,1102,0000000012,DISTRIBUIDORA SUL,ARROZ;"
                             "000101,003,1102,2102,0000000013,DISTRIBUIDORA SUL,FEIJAO;"
                             "000050,001,1403,1403,0000000021,ATACADO NORTE,FEIJAO"));
    EXPECT_EQ(linhas(pedido(1, 1), {QStringLiteral("NUMERO"), QStringLiteral("ITEM")}),
              QStringLiteral("000050,001;000101,001;000101,002;000101,003"));
    EXPECT_EQ(linhas(pedido(1, 0, QStringLiteral("1403")), {QStringLiteral("NUMERO"), QStringLiteral("ITEM")}),
              QStringLiteral("000050,001"));
    // Item 003 stays in although its own CFOP is 2102, because the filter looks at the note's
    // 1102.
    EXPECT_EQ(linhas(pedido(1, 0, QStringLiteral("1102")), {QStringLiteral("NUMERO"), QStringLiteral("ITEM")}),
              QStringLiteral("000101,001;000101,002;000101,003"));
}

// Products: summed by the items' own dates (an April note's March item in,
// a March note's January item out), highest price, by name; CFOP and order ignored.
TEST_F(RelatoriosCompra, ProdutosPelaDataDoItem) {
    const QStringList campos = {QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("QTDE"),
                                QStringLiteral("PRECO"), QStringLiteral("TOTAL")};
    // ARROZ adds the items of notes 000101 and 000099: quantity 10 + 4 + 1 = 15, highest of the
    // prices 5, 6 and 9, total 50 + 24 + 9 = 83. FEIJAO keeps one item, 2 at 13. With the January
    // item it would show 7 and 66.
    const QString esperado = QStringLiteral("000010,ARROZ,15.00,9.00,83.00;000011,FEIJAO,2.00,13.00,26.00");
    EXPECT_EQ(linhas(pedido(2), campos), esperado);
    // Same result with another order and a CFOP that would have left out note 000101's rows if it
    // were applied.
    EXPECT_EQ(linhas(pedido(2, 1, QStringLiteral("1403")), campos), esperado);
}

// The entry register: one row per note number, rate, CST and CFOP, ordered
// by number whatever the order chosen, with the supplier's state.
TEST_F(RelatoriosCompra, RegistroDeEntradaAgrupadoPorNumeroAliquotaCstCfop) {
    // BASE_CALCULO and VALOR_TOTAL match because the seeded items have a base equal to their
    // total. UF is the supplier's: PA for 000050 and RS for 000101.
    const QStringList campos = {QStringLiteral("NUMERO"), QStringLiteral("ICMS_ALIQUOTA"), QStringLiteral("CST"),
                                QStringLiteral("CFOP"),   QStringLiteral("UF"),            QStringLiteral("VALOR_TOTAL"),
                                QStringLiteral("BASE_CALCULO"), QStringLiteral("IMPOSTO")};
    // rows of one number come in no given order
    QStringList esperado = {QStringLiteral("000050,17.00,000,1403,PA,40.00,40.00,6.80"),
                            QStringLiteral("000101,7.00,020,2102,RS,26.00,26.00,1.82"),
                            QStringLiteral("000101,12.00,000,1102,RS,74.00,74.00,8.88")};
    // The 12% row joins two items of note 000101: 50 + 24 = 74 and 6 + 2.88 = 8.88. Both lists are
    // sorted as text before they are compared, so the order of the two 000101 rows does not
    // matter.
    esperado.sort();
    for (int ordem = 0; ordem < 3; ++ordem) {
        // The order by number is checked here on its own, since the sort further down hides it. No
        // note has CFOP 9999, so getting rows at all proves that the filter is ignored. The note's
        // date rules here too: 000050 is in despite its January item, and 000099 is out.
        EXPECT_EQ(linhas(pedido(3, ordem, QStringLiteral("9999")), {QStringLiteral("NUMERO")}),
                  QStringLiteral("000050;000101;000101"))
            << ordem;
        QStringList obtido = linhas(pedido(3, ordem, QStringLiteral("9999")), campos).split(u';');
        obtido.sort();
        EXPECT_EQ(obtido, esperado) << ordem;
    }
}

// Each report laid out on its template and written to PDF: the rows chosen
// are on the page, the others are not, and the work row holds its lines.
TEST_F(RelatoriosCompra, CadaRelatorioEmPdfComAsLinhasEscolhidas) {
    // Amounts are printed with a decimal comma. 300,00 is the sum of the two notes in the period,
    // 100 + 200. The absent values come from rows outside it: 40,00 is the item dated January,
    // which report 2 leaves out, and 1,08 is the tax on the April note's item.
    const struct {
        int relatorio;
        QStringList tem, naoTem;
    } casos[] = {
        {0, {"000101", "000050", "DISTRIBUIDORA SUL", "300,00", "RELAÇÃO DE NOTA FISCAL DE COMPRA"}, {"000099"}},
        {1, {"000101", "FEIJAO", "ATACADO NORTE", "24,00", "100,00"}, {"000099"}},
        {2, {"ARROZ", "83,00", "FEIJAO", "26,00", "Período: 01/02/2026 a 31/03/2026"}, {"40,00"}},
        {3, {"000050", "PA", "8,88", "6,80", "01/02/2026 a 31/03/2026"}, {"000099", "1,08"}},
    };
    for (const auto& c : casos) {
        const QString t = textoPdf(compras::gerarRelatorioCompra(conexao, econexao2, local, pedido(c.relatorio)));
        for (const QString& s : c.tem)
            EXPECT_TRUE(t.contains(s)) << c.relatorio << " " << s.toStdString() << "\n" << t.toStdString();
        for (const QString& s : c.naoTem)
            EXPECT_FALSE(t.contains(s)) << c.relatorio << " " << s.toStdString();
        // Generating the report also stores its heading lines through local, so they are read back
        // from there. Without a CFOP the line keeps its label and the trailing space.
        const core::LinhaRelatorio l = core::lerLinhaRelatorio(local);
        EXPECT_EQ(l.LINHA[5], QStringLiteral("CFOP: ")) << c.relatorio;
        EXPECT_EQ(l.LINHA[6], QStringLiteral("PERIODO: 01/02/2026 A 31/03/2026")) << c.relatorio;
    }
}

TEST_F(RelatoriosCompra, SemModeloEhErroEALinhaFicaComoEstava) {
    core::LinhaRelatorio antes;
    antes.LINHA[0] = QStringLiteral("ANTES");
    // A known row is stored first, so that a write made before the failure would show.
    core::gravarLinhaRelatorio(local, antes);
    // An empty folder holds no templates, so the report cannot be found.
    platform::definirDiretorioAplicacao(pasta.path());
    try {
        compras::gerarRelatorioCompra(conexao, econexao2, local, pedido(0));
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test as well.
        ADD_FAILURE() << "a missing template must be refused";
    } catch (const platform::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Arquivo de relatório não encontrado: "))) << e.what();
    }
    EXPECT_EQ(core::lerLinhaRelatorio(local).LINHA[0], QStringLiteral("ANTES"));
    // LINHA[6] receives the period in each of the reports, so finding it empty proves that the
    // template is looked for before the work row is written.
    EXPECT_TRUE(core::lerLinhaRelatorio(local).LINHA[6].isEmpty());
}

// The configured value must be a bare host name; it is trimmed, put in lower case and placed in a
// fixed https login address. A scheme, path, user, port or query is refused, as are an empty
// value, a leading hyphen and an empty label as in "outro..br". Refusal is reported as an invalid
// QUrl.
TEST(PortalNotaCarioca, EnderecoDeLoginPeloHostConfigurado) {
    const struct {
        const char* host;
        const char* endereco;  // empty: refused
    } casos[] = {
        {"notacarioca.rio.gov.br", "https://notacarioca.rio.gov.br/senhaweb/login.aspx"},
        {"  NotaCarioca.Rio.Gov.BR ", "https://notacarioca.rio.gov.br/senhaweb/login.aspx"},
        {"homologacao-nfse.exemplo.br", "https://homologacao-nfse.exemplo.br/senhaweb/login.aspx"},
        {"", ""},
        {"http://outro.br", ""},
        {"outro.br/pagina", ""},
        {"usuario@outro.br", ""},
        {"outro.br:8080", ""},
        {"outro.br?x=1", ""},
        {"-outro.br", ""},
        {"outro..br", ""},
    };
    for (const auto& c : casos) {
        const QUrl u = compras::enderecoNotaCarioca(QString::fromLatin1(c.host));
        // An empty expected address marks a host that must be refused.
        if (*c.endereco)
            EXPECT_EQ(u.toString(), QString::fromLatin1(c.endereco)) << c.host;
        else
            EXPECT_FALSE(u.isValid()) << c.host << " gave " << u.toString().toStdString();
    }
}

TEST(PortalNotaCarioca, HostDoIniDoPrograma) {
    QTemporaryDir pasta;
    const QString ini = pasta.filePath(QStringLiteral("ombrisa.ini"));
    // The file does not exist yet at this point, so the built-in host has to come back without an
    // error.
    EXPECT_EQ(compras::hostNotaCarioca(ini), compras::kHostNotaCarioca);  // no file
    // Section and key match in any case, spaces around the value are dropped, and both line
    // endings are accepted. An empty Host, or a Host under another section, falls back to the
    // built-in one.
    const struct {
        const char* conteudo;
        const char* host;
    } casos[] = {
        {"[NotaCarioca]\r\nHost=nfse.teste.br\r\n", "nfse.teste.br"},
        {"[notacarioca]\nhost = nfse.teste.br \n", "nfse.teste.br"},
        {"[NotaCarioca]\nHost=\n", "notacarioca.rio.gov.br"},
        {"[Outra]\nHost=nfse.teste.br\n", "notacarioca.rio.gov.br"},
    };
    // The same path is rewritten for each case, so the function has to read the file again on each
    // call: the third case expects the built-in host right after the second returned
    // nfse.teste.br. The file is closed first so that its content is on disk when it is read.
    for (const auto& c : casos) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        EXPECT_EQ(compras::hostNotaCarioca(ini), QString::fromLatin1(c.host)) << c.conteudo;
    }
}

}  // namespace
