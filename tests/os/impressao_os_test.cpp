/*
 * Checks the printed service-order forms down to single bytes. ordem() builds a fixed order in
 * memory, montar() turns it into the bytes of one form, and linhasImpressao() splits these into
 * lines for comparison with expected text and counts. Other tests print to a file in place of a
 * printer, to see which models print for which ramo and what happens with no copies. The last part
 * stores an order in a test database and reads it with lerDadosImpressao(), which fills the same
 * record that ordem() fills by hand.
 */
#include "os/impressao_os.h"

#include "core/formatos.h"
#include "platform/impressora_bruta.h"
#include "vendas/arquivos_impressao.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::Moeda;
using os::DadosImpressaoOS;
using os::ModeloOS;
using teste::linhasImpressao;

// Takes amounts with a decimal comma, such as 1234,5. The text has to parse, because the optional
// is dereferenced at once.
Moeda reais(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// Control sequences that the forms put in front of a piece of text. PN, PC and PCB are N, C and CB
// with the bytes 1B 50 in front. The explicit size is the exact byte count, so a longer sequence
// needs a larger size or its end is lost.
const QByteArray N("\x12\x1B\x47\x14", 4);
const QByteArray C("\x0F\x1B\x48\x14", 4);
const QByteArray CB("\x0F\x1B\x47\x14", 4);
const QByteArray PN("\x1B\x50\x12\x1B\x47\x14", 6);
const QByteArray PC("\x1B\x50\x0F\x1B\x48\x14", 6);
const QByteArray PCB("\x1B\x50\x0F\x1B\x47\x14", 6);
const QByteArray MX("\x1B\x4D\x0F\x1B\x47\x0E", 6);
// FF and CORTE are compared with whole lines, so contar() finds them only where nothing else
// stands on the line.
const QByteArray FF("\x0C", 1);
const QByteArray CORTE("\x1B\x6D", 2);

void conferir(const QString& nome, const QByteArray& bytes) {
    teste::conferirImpressaoEm(QStringLiteral(DADOS_OS_DIR), nome, bytes);
}

// An order of `servicos` services; with `parcelas` > 0 a crediário amount
// split into that many instalments (plan rows and receivables alike).
DadosImpressaoOS ordem(int servicos, int parcelas = 0) {
    DadosImpressaoOS d;
    os::OrdemServico& o = d.ordem;
    o.CODIGO = QStringLiteral("312");
    o.DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    o.HORA = QStringLiteral("09:41:07");
    o.CODCLIENTE = QStringLiteral("000017");
    o.SOLICITANTE = QStringLiteral("MARIA DA CONCEIÇÃO");
    o.ATENDIMENTO = QStringLiteral("BALCÃO");
    o.TIPO = QStringLiteral("INTERNA");
    o.MARCA = QStringLiteral("BRASTEMP");
    o.MODELO = QStringLiteral("BWL11");
    o.SERIAL = QStringLiteral("ABC-1234");
    o.CHASSI = QStringLiteral("9BWZZZ377VT004251");
    o.COMBUSTIVEL = QStringLiteral("GASOLINA");
    o.COMBUSTIVEL_NIVEL = 37;
    o.KM_INICIAL = 1200;
    o.KM_FINAL = 1260;
    o.DEFEITO = QStringLiteral("Não centrifuga");
    o.DETECTADO = QStringLiteral("Correia gasta");
    o.OBS = QStringLiteral("Cliente aguarda orçamento");
    o.INTERVENCOES = QStringLiteral("Troca da correia");
    o.DETECTADO_DATA = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
    o.DETECTADO_HORA = QStringLiteral("15:30");
    o.CONCLUSAO_DATA = QDateTime(QDate(2026, 3, 14), QTime(0, 0));
    Moeda soma;
    for (int i = 1; i <= servicos; ++i) {
        // The first amount needs a thousands separator, the second is zero to show how a zero
        // value prints, and from the third on they are 30,00, 40,00 and so forth.
        const Moeda v = i == 2 ? Moeda() : i == 1 ? reais("1234,5") : Moeda::deCentavos(1000 * i);
        d.servicos.append({QString::number(i), QStringLiteral("SERVIÇO %1").arg(i), QStringLiteral("COMPLEMENTO %1").arg(i),
                           v, QStringLiteral("5"), QStringLiteral("JOÃO TÉCNICO")});
        soma += v;
    }
    d.produtos = {{2, QStringLiteral("CORREIA"), reais("35")}, {1, QStringLiteral("PARAFUSO"), reais("0,9")}};
    // With two services the sum is 1.234,50; less the discount of 10,00 it is 1.224,50, with 35,90
    // of products 1.260,40, and with the surcharge of 5,00 the TOTAL is 1.265,40.
    o.SERVICO_SUBTOTAL = soma;
    o.SERVICO_DESCONTO = reais("10");
    o.SERVICO_TOTAL = soma - reais("10");
    // These two amounts are part of the record but do not enter SUBTOTAL here.
    o.DESLOC_TOTAL = reais("25");
    o.TERCEIRO_TOTAL = reais("40");
    o.SUBTOTAL = o.SERVICO_TOTAL + reais("35,9");
    o.ACRESCIMO = reais("5");
    o.TOTAL = o.SUBTOTAL + o.ACRESCIMO;
    if (parcelas > 0) {
        o.MEIO_DINHEIRO = reais("20");
        o.MEIO_CREDIARIO = o.TOTAL - reais("20");
        // Each instalment is a flat 50,00, whatever the amount on credit. Due dates start on 10
        // April, and parcelas must not pass 9, since month 3 + n would go beyond 12 and give an
        // invalid date.
        for (int n = 1; n <= parcelas; ++n) {
            d.parcelas.append({n, QDate(2026, 3 + n, 10), QStringLiteral("312s%1").arg(n), QStringLiteral("CARTEIRA"),
                               reais("50")});
            // The second receivable is zero while the second instalment is 50,00, so a form that
            // read the wrong list would show it.
            d.receber.append({QDate(2026, 3 + n, 10), n == 2 ? Moeda() : reais("50")});
        }
    } else {
        // The 30,00 taken off the cash come back as 10 + 5 in cheques and 15 by card, so the means
        // still add up to TOTAL.
        o.MEIO_DINHEIRO = o.TOTAL - reais("30");
        o.MEIO_CHEQUEAV = reais("10");
        o.MEIO_CHEQUEAP = reais("5");
        o.MEIO_CARTAOCRED = reais("15");
    }
    d.cliente = QStringLiteral("JOSÉ DA SILVA");
    d.atendente = QStringLiteral("ANA");
    d.detectado_tecnico = QStringLiteral("JOÃO TÉCNICO");
    d.setor = QStringLiteral("OFICINA");
    d.veiculo = QStringLiteral("FIORINO");
    d.cli = {QStringLiteral("000017"),   QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("RUA DAS ÁRVORES, 12"),
             QStringLiteral("CENTRO"),   QStringLiteral("POUSO ALEGRE"),  QStringLiteral("MG"),
             QStringLiteral("37550-000"), QStringLiteral("3421-0000"),    QStringLiteral("3421-1111"),
             QStringLiteral("99999-0000"), QStringLiteral("123.456.789-09"), QStringLiteral("MG-1.234")};
    d.empresa = {QStringLiteral("OFICINA SÃO JOSÉ"), QStringLiteral("RUA A, 1 - CENTRO"), QStringLiteral("POUSO ALEGRE/MG"),
                 QStringLiteral("37550-000"), QStringLiteral("(35) 3421-9999")};
    d.mascaraValor = QStringLiteral("###,###,##0.00");
    // A fixed time keeps the bytes the same from run to run.
    d.hora = QTime(14, 5, 9);
    return d;
}

QByteArray montar(ModeloOS m, const DadosImpressaoOS& d, int copias = 1) {
    // A missing value becomes an empty array, so callers of this helper cannot tell it from a form
    // of no bytes.
    const std::optional<QByteArray> b = os::montarImpressaoOS(m, d, copias);
    return b ? *b : QByteArray();
}

// Counts the lines equal to the given one from end to end. A line with text added does not count,
// and the tests on empty rows rely on that.
int contar(const QList<QByteArray>& linhas, const QByteArray& linha) {
    return int(std::count(linhas.begin(), linhas.end(), linha));
}

class ImpressaoOS : public ::testing::Test {
protected:
    void SetUp() override { core::adotarFormatosBrasileiros(); }
};

TEST_F(ImpressaoOS, FormulariosConferemComOsArquivos) {
    // The service counts lie on both sides of what a form holds: model 07 is printed with none and
    // with 30, past its 24 rows, and model 09 with 3 and with 14, past its 11.
    const struct {
        const char* arquivo;
        ModeloOS modelo;
        int servicos, parcelas, copias;
    } casos[] = {
        {"os01_2_servicos.prn", ModeloOS::Razao01, 2, 0, 1},
        {"os01_15_servicos_6_receber.prn", ModeloOS::Razao01, 15, 6, 2},
        {"os07_sem_servicos.prn", ModeloOS::Carta07, 0, 0, 1},
        {"os07_30_servicos_crediario.prn", ModeloOS::Carta07, 30, 3, 1},
        {"os10_duas_vias.prn", ModeloOS::Personalizado10, 3, 2, 2},
        {"os02_3_servicos.prn", ModeloOS::Fechada02, 3, 2, 1},
        {"os03_aberta.prn", ModeloOS::Aberta03, 3, 0, 1},
        {"os08_duas_vias.prn", ModeloOS::RazaoAberta08, 3, 0, 2},
        {"os09_3_servicos.prn", ModeloOS::RazaoFechada09, 3, 2, 1},
        {"os09_14_servicos.prn", ModeloOS::RazaoFechada09, 14, 0, 1},
    };
    // The whole output is compared with a stored file, so even one changed byte fails here; the
    // tests that follow help to find the rule that broke.
    for (const auto& c : casos)
        conferir(QString::fromLatin1(c.arquivo), montar(c.modelo, ordem(c.servicos, c.parcelas), c.copias));
}

TEST_F(ImpressaoOS, GruposDePrefixoNosSeusBytes) {
    const QList<QByteArray> r01 = linhasImpressao(montar(ModeloOS::Razao01, ordem(2)));
    // Letters go out as single bytes of the printer or without their accent: SÃO JOSÉ becomes SAO
    // JOS and the byte 90, so Ã loses its tilde while É keeps its accent.
    EXPECT_TRUE(r01[0].startsWith(N + "OFICINA SAO JOS\x90      " + C + " Fone: "));
    EXPECT_TRUE(r01[2].startsWith("Cliente..: " + CB + "000017 JOS\x90 DA SILVA"));
    const QList<QByteArray> r07 = linhasImpressao(montar(ModeloOS::Carta07, ordem(2)));
    EXPECT_TRUE(r07[0].startsWith(PN));
    EXPECT_TRUE(r07[1].startsWith(PC));
    EXPECT_TRUE(r07[5].startsWith(PC + "Cliente...: " + MX + "000017 "));
    EXPECT_TRUE(r07[10].contains(PCB + "BRASTEMP"));
    const QList<QByteArray> r02 = linhasImpressao(montar(ModeloOS::Fechada02, ordem(2)));
    // The order's code is 312 in the record and is filled up with zeros to six digits on the form.
    EXPECT_TRUE(r02[3].startsWith(C + "O R D E M   D E   S E R V I C O   N \xA7 :  " + N + "000312" + C));
    EXPECT_TRUE(r02[3].contains("Emiss\x86o: "));
}

TEST_F(ImpressaoOS, CaixasDoRazaoComServicosEReceber) {
    // An empty row of the services box has 113 blanks for the text and 20 for the value; one of
    // the receivables box has 36 blanks.
    const QByteArray vazioServico = QByteArray("\xB3") + QByteArray(113, ' ') + '\xB3' + QByteArray(20, ' ') + '\xB3';
    const QByteArray vazioReceber = QByteArray("\xB3") + QByteArray(36, ' ') + '\xB3';
    {
        const QList<QByteArray> l = linhasImpressao(montar(ModeloOS::Razao01, ordem(2)));
        // The box has 13 service rows, so two services leave 11 empty.
        EXPECT_EQ(contar(l, vazioServico), 11);
        EXPECT_EQ(l[7], QByteArray("\xDA\xC4\xC4") + " D E S C R I C A O   D O (S)  S E R V I C O (S) " +
                            QByteArray(70, '\xC4') + "VALOR-R$" + QByteArray(6, '\xC4') + '\xBF');
        // the value column: 1.234,50 right-aligned, a zero value blank
        EXPECT_TRUE(l[8].endsWith("\xB3   " + QByteArray(8, ' ') + "1.234,50 \xB3"));
        // The amount field is 16 wide: 1.234,50 takes 8 characters after 8 blanks in the first
        // row, and the second service, worth zero, gives 16 blanks.
        EXPECT_TRUE(l[9].endsWith("\xB3   " + QByteArray(16, ' ') + " \xB3"));
        // no receivables: the odometer on the first of four empty rows
        EXPECT_EQ(l[24], vazioReceber + "    KM INICIAL: 1200           KM FINAL: 1260       Veiculo: FIORINO             ");
        // The first of the four rows has the odometer text after its box and so differs from a
        // plain empty row, which leaves three to count.
        EXPECT_EQ(contar(l, vazioReceber), 3);
        EXPECT_EQ(l[30], QByteArray());
        EXPECT_EQ(l[31], QByteArray());
        EXPECT_EQ(l[32], FF);
        EXPECT_EQ(l.size(), 33);
    }
    {
        // Fifteen services go past the 13 rows and six receivables past the four, so both boxes
        // grow and no empty row is left in either copy.
        const QList<QByteArray> l = linhasImpressao(montar(ModeloOS::Razao01, ordem(15, 6), 2));
        EXPECT_EQ(contar(l, vazioServico), 0);
        EXPECT_EQ(contar(l, vazioReceber), 0);
        int kms = 0;
        for (const QByteArray& x : l)
            kms += x.contains("KM INICIAL") ? 1 : 0;
        EXPECT_EQ(kms, 2);  // on the first receivable of each copy
        const int primeiro = int(l.indexOf(QByteArray("\xB3 01    10/04/2026            50,00  \xB3") +
                                           "    KM INICIAL: 1200           KM FINAL: 1260       Veiculo: FIORINO             "));
        ASSERT_GT(primeiro, 0);
        // The second receivable of ordem() is zero and prints blanks where the amount would stand.
        EXPECT_EQ(l[primeiro + 1], QByteArray("\xB3 02    10/05/2026        ") + QByteArray(9, ' ') + "  \xB3");
    }
}

TEST_F(ImpressaoOS, LinhasVaziasDosServicosPorModelo) {
    const QByteArray vazia = C + "       |                                          |                                          |"
                                 "              |           ";
    // Empty rows fill the table up to the form's size and stop there. Model 07 has 24, so 30
    // services print in full with no filler; Fechada02 gives 3 + 26 = 29 rows and RazaoFechada09 3
    // + 8 = 11.
    const struct {
        ModeloOS modelo;
        int servicos, vazias;
    } casos[] = {
        {ModeloOS::Carta07, 0, 24}, {ModeloOS::Carta07, 30, 0},        {ModeloOS::Fechada02, 3, 26},
        {ModeloOS::RazaoFechada09, 3, 8}, {ModeloOS::RazaoFechada09, 14, 0},
    };
    for (const auto& c : casos) {
        const QList<QByteArray> l = linhasImpressao(montar(c.modelo, ordem(c.servicos)));
        EXPECT_EQ(contar(l, vazia), c.vazias) << int(c.modelo) << " " << c.servicos;
        int servicos = 0;
        // A service line starts with its code filled to six digits, which begins with 0000 for
        // codes up to 99, and has the name after a bar. Both conditions together tell it from
        // other lines that start with C.
        for (const QByteArray& x : l)
            servicos += x.startsWith(C + "0000") && x.contains(" | SERVI") ? 1 : 0;
        EXPECT_EQ(servicos, c.servicos);
    }
    // the work sheets print no service of the order, only their grids
    const QByteArray grade = C + QByteArray(10, '-') + '|' + QByteArray(87, '-') + '|' + QByteArray(21, '-');
    for (auto [modelo, linhas] : {std::pair{ModeloOS::Aberta03, 22}, std::pair{ModeloOS::RazaoAberta08, 10}}) {
        // The order has five services and two instalments, so their absence comes from the model
        // and not from empty data.
        const QByteArray b = montar(modelo, ordem(5, 2));
        EXPECT_EQ(contar(linhasImpressao(b), grade), linhas);
        EXPECT_FALSE(b.contains("SERVI\x80O")) << int(modelo);
        EXPECT_FALSE(b.contains("1.234,50")) << int(modelo);
        EXPECT_FALSE(b.contains("FATURAMENTO")) << int(modelo);
    }
}

// The models treat the number of copies in different ways. Razao01, RazaoAberta08 and
// RazaoFechada09 repeat the form and end with one FF, which is sent even for 0 copies. Fechada02
// and Aberta03 print one form whatever the number. Carta07 ends each copy with its own FF and
// Personalizado10 with its own CORTE, so for these two 0 copies give no bytes.
TEST_F(ImpressaoOS, CopiasEFinais) {
    // model, copies, forms printed (counted by a line each copy has once), FF lines, cut lines, last line
    const struct {
        ModeloOS modelo;
        int copias, formas, ffs, cortes;
        QByteArray marca;
    } casos[] = {
        {ModeloOS::Razao01, 0, 0, 1, 0, "Serv.executado em"},
        {ModeloOS::Razao01, 3, 3, 1, 0, "Serv.executado em"},
        {ModeloOS::Fechada02, 0, 1, 1, 0, "DADOS DO CLIENTE"},
        {ModeloOS::Fechada02, 3, 1, 1, 0, "DADOS DO CLIENTE"},
        {ModeloOS::Aberta03, 0, 1, 1, 0, "Autorizo a realizacao"},
        {ModeloOS::Aberta03, 4, 1, 1, 0, "Autorizo a realizacao"},
        {ModeloOS::Carta07, 0, 0, 0, 0, "Intervencoes: "},
        {ModeloOS::Carta07, 3, 3, 3, 0, "Intervencoes: "},
        {ModeloOS::RazaoAberta08, 0, 0, 1, 0, "Autorizo a realizacao"},
        {ModeloOS::RazaoAberta08, 2, 2, 1, 0, "Autorizo a realizacao"},
        {ModeloOS::RazaoFechada09, 0, 0, 1, 0, "PARCECER TECNICO"},
        {ModeloOS::RazaoFechada09, 2, 2, 1, 0, "PARCECER TECNICO"},
        {ModeloOS::Personalizado10, 0, 0, 0, 0, "LAUDO"},
        {ModeloOS::Personalizado10, 3, 3, 0, 3, "LAUDO"},
    };
    for (const auto& c : casos) {
        const QByteArray b = montar(c.modelo, ordem(2), c.copias);
        const QList<QByteArray> l = linhasImpressao(b);
        int formas = 0;
        for (const QByteArray& x : l)
            formas += x.contains(c.marca) ? 1 : 0;
        const std::string caso = std::to_string(int(c.modelo)) + " x" + std::to_string(c.copias);
        EXPECT_EQ(formas, c.formas) << caso;
        EXPECT_EQ(contar(l, FF), c.ffs) << caso;
        EXPECT_EQ(contar(l, CORTE), c.cortes) << caso;
        // With no form and no FF there is no closing line to compare, so the output itself has to
        // be empty.
        if (c.formas == 0 && c.ffs == 0)
            EXPECT_TRUE(b.isEmpty()) << caso;
        else
            EXPECT_TRUE(l.last() == (c.cortes ? CORTE : FF)) << caso;
    }
    // the endings of each copy before the next one starts
    const QList<QByteArray> l01 = linhasImpressao(montar(ModeloOS::Razao01, ordem(2), 2));
    EXPECT_TRUE(l01[30].isEmpty() && l01[31].isEmpty() && l01[32].startsWith(N));
    const QList<QByteArray> l09 = linhasImpressao(montar(ModeloOS::RazaoFechada09, ordem(2), 2));
    // The second copy opens with the same line as the first, so the last match marks its start.
    // The check that follows also keeps the indexes below, down to segunda - 4, from going
    // negative.
    const int segunda = int(l09.lastIndexOf(l09[0]));
    ASSERT_GT(segunda, 3);
    EXPECT_TRUE(l09[segunda - 1].isEmpty() && l09[segunda - 2].isEmpty() && l09[segunda - 3].isEmpty());
    EXPECT_TRUE(l09[segunda - 4].contains("Assinatura do Cliente"));
    const QList<QByteArray> l10 = linhasImpressao(montar(ModeloOS::Personalizado10, ordem(2), 1));
    // CORTE is the last line, so these are the four lines before it.
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(l10[l10.size() - i].isEmpty());
}

TEST_F(ImpressaoOS, ParcelasOuMeiosDePagamento) {
    DadosImpressaoOS d = ordem(2, 2);
    {
        const QList<QByteArray> l = linhasImpressao(montar(ModeloOS::RazaoFechada09, d));
        const int i = int(l.indexOf(C + "-------------------FATURAMENTO-----------------------|"));
        ASSERT_GT(i, 0);
        EXPECT_EQ(l[i + 1], C + "No.--Vencimento---Documento-----Tipo--------Valor-R$-|");
        EXPECT_EQ(l[i + 2], C + "001  10/04/2026   312s1         CARTEIRA       50,00 |");
        // The amount comes from parcelas, where this row is 50,00; receber holds zero for the same
        // date.
        EXPECT_EQ(l[i + 3], C + "002  10/05/2026   312s2         CARTEIRA       50,00 |");
    }
    // a credit of zero prints the means, whatever instalments the record holds
    d.ordem.MEIO_CREDIARIO = Moeda();
    d.ordem.MEIO_CHEQUEAV = reais("1,5");
    d.ordem.MEIO_CHEQUEAP = reais("2");
    d.ordem.MEIO_CARTAODEB = reais("1000");
    const struct {
        ModeloOS modelo;
        QByteArray prefixo;
    } casos[] = {{ModeloOS::Fechada02, {}},
                 {ModeloOS::RazaoFechada09, C},
                 {ModeloOS::Carta07, PC},
                 {ModeloOS::Personalizado10, PC}};
    for (const auto& c : casos) {
        const QByteArray b = montar(c.modelo, d);
        EXPECT_FALSE(b.contains("FATURAMENTO")) << int(c.modelo);
        const QList<QByteArray> l = linhasImpressao(b);
        const int i = int(l.indexOf(c.prefixo + "Dinheiro.....:        20,00"));
        ASSERT_GT(i, 0) << int(c.modelo);
        // Both cheque means share one line, 1,50 + 2,00 = 3,50, and so do both card means on the
        // next: nothing by credit card plus 1.000,00 by debit.
        EXPECT_EQ(l[i + 1], c.prefixo + "Cheque.......:         3,50");
        EXPECT_EQ(l[i + 2], c.prefixo + "Cartao.......:     1.000,00");
    }
}

TEST_F(ImpressaoOS, TextosSemLarguraGuardamAcentosEQuebras) {
    DadosImpressaoOS d = ordem(1);
    d.ordem.DEFEITO = QStringLiteral("Não centrifuga\nfaz barulho");
    const QByteArray b07 = montar(ModeloOS::Carta07, d);
    // the memo's own line break, and its accents as Windows-1252
    EXPECT_TRUE(b07.contains(PC + "Defeitos/Reclamacoes: N\xE3o centrifuga\r\nfaz barulho\r\n"));
    EXPECT_TRUE(b07.contains(PC + "Tipo de Atendimento.: BALC\xC3O\r\n"));
    // a fitted field gets the printer's letters instead
    EXPECT_TRUE(b07.contains("MARIA DA CONCEI\x80" "AO"));
    // the boxed form fits the memo to 40 characters, the break's two counted among them
    const QList<QByteArray> l01 = linhasImpressao(montar(ModeloOS::Razao01, d));
    EXPECT_TRUE(l01[5].endsWith("Motivo: N\x86o centrifuga"));
    // The first part of the memo takes 14 characters, the break 2 and the second part 11, which
    // makes 27; the 13 blanks fill the field up to 40 before the full stop.
    EXPECT_TRUE(l01[6].startsWith("faz barulho" + QByteArray(13, ' ') + "."));
    // a break stored as CR LF prints the same
    DadosImpressaoOS crlf = d;
    crlf.ordem.DEFEITO = QStringLiteral("Não centrifuga\r\nfaz barulho");
    EXPECT_EQ(montar(ModeloOS::Razao01, crlf), montar(ModeloOS::Razao01, d));
}

// An order without a client row, services or receivables prints every form
// whole, with blanks where the client's fields stand.
TEST_F(ImpressaoOS, SemClienteServicosOuReceberImprimeBrancos) {
    DadosImpressaoOS d = ordem(0);
    d.cli = {};
    d.cliente.clear();
    for (ModeloOS m : {ModeloOS::Razao01, ModeloOS::Fechada02, ModeloOS::Aberta03, ModeloOS::Carta07,
                       ModeloOS::RazaoAberta08, ModeloOS::RazaoFechada09, ModeloOS::Personalizado10}) {
        const QByteArray b = montar(m, d);
        // Missing client data must not shorten a form, so the number of lines is compared with
        // that of the same order with its client.
        EXPECT_EQ(linhasImpressao(b).size(), linhasImpressao(montar(m, ordem(0))).size()) << int(m);
        // The blanks after POUSO ALEGRE matter: the company's own line holds POUSO ALEGRE/MG, so
        // only the filled-up field of the client is searched for.
        for (const char* t : {"SILVA", "ARVORES", "123.456.789-09", "POUSO ALEGRE        ", "3421-0000"})
            EXPECT_FALSE(b.contains(t)) << int(m) << " " << t;
    }
    const QList<QByteArray> l01 = linhasImpressao(montar(ModeloOS::Razao01, d));
    // Razao01 takes the code from the client row, so it is blank too: the 47 blanks are 6 for the
    // code, 1 between and 40 for the name.
    EXPECT_EQ(l01[2], "Cliente..: " + CB + QByteArray(47, ' ') + C + " Endereco: " + QByteArray(34, ' ') + " Bairro: " +
                          QByteArray(6, ' '));
    const QList<QByteArray> l10 = linhasImpressao(montar(ModeloOS::Personalizado10, d));
    // Model 10 takes the code from the order, so 000017 still prints although the client row is
    // empty.
    EXPECT_EQ(l10[8], PC + "CLIENTE...: " + MX + "000017 " + QByteArray(32, ' '));
}

TEST_F(ImpressaoOS, MarcadorDeCombustivel) {
    // The scale has 21 characters, numbered 0 to 20, in steps of 5 %. The level is divided by 5
    // and rounded up: 37 gives 7,4 and lands on 8, 25 lands on 5 and replaces a bar, and 96 to 100
    // share the last place. A level above 100 stays at the end; zero, a negative level or none
    // leaves the scale without a mark.
    const struct {
        std::optional<double> nivel;
        const char* texto;
    } casos[] = {
        {0, "|----|----|----|----|"},  {5, "|X---|----|----|----|"},  {6, "|-X--|----|----|----|"},
        {1, "|X---|----|----|----|"},  {25, "|----X----|----|----|"}, {37, "|----|--X-|----|----|"},
        {50, "|----|----X----|----|"}, {95, "|----|----|----|---X|"}, {100, "|----|----|----|----X"},
        {96, "|----|----|----|----X"}, {99, "|----|----|----|----X"}, {140, "|----|----|----|----X"},
        {-3, "|----|----|----|----|"}, {std::nullopt, "|----|----|----|----|"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(os::marcadorCombustivel(c.nivel), QString::fromLatin1(c.texto)) << c.nivel.value_or(-999);
    DadosImpressaoOS d = ordem(1);
    d.ordem.COMBUSTIVEL_NIVEL = 37;
    EXPECT_TRUE(montar(ModeloOS::RazaoFechada09, d).contains("GASOLINA Nivel: |----|--X-|----|----|"));
    EXPECT_TRUE(montar(ModeloOS::Fechada02, d).contains("Placa: ABC-1234       Chassi: 9BWZZZ377VT004251"));
}

TEST_F(ImpressaoOS, RamoDeAtividadeEModelosSemTexto) {
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("impressora.prn"));
    const DadosImpressaoOS d = ordem(2);
    // a vehicle model outside the auto-parts line, and model 04, leave the target as it was
    for (auto [modelo, ramo] : {std::pair{ModeloOS::Fechada02, 1}, std::pair{ModeloOS::Aberta03, 1},
                                std::pair{ModeloOS::RazaoAberta08, 1}, std::pair{ModeloOS::RazaoFechada09, 4},
                                std::pair{ModeloOS::PreImpresso04, 3}, std::pair{ModeloOS::PreImpresso04, 1}}) {
        // The file does not exist yet, so a model that is not printed must not even create it.
        os::imprimirOS(porta, modelo, ramo, d, 1);
        EXPECT_FALSE(QFile::exists(porta)) << int(modelo) << " " << ramo;
    }
    {
        // Content from before shows whether a call leaves the target alone, as the first one below
        // does, or replaces it, as the one with ramo 3 does.
        QFile f(porta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    os::imprimirOS(porta, ModeloOS::Fechada02, 1, d, 1);
    EXPECT_EQ(teste::lerBytes(porta), QByteArray("antes"));
    os::imprimirOS(porta, ModeloOS::Fechada02, 3, d, 1);
    EXPECT_EQ(teste::lerBytes(porta), montar(ModeloOS::Fechada02, d));
    // no copies of model 07: the target is opened and emptied
    os::imprimirOS(porta, ModeloOS::Carta07, 1, d, 0);
    EXPECT_TRUE(QFile::exists(porta));
    EXPECT_EQ(teste::lerBytes(porta), QByteArray());
    // a target that cannot be written raises its error
    EXPECT_THROW(os::imprimirOS(pasta.filePath(QStringLiteral("nao/existe.prn")), ModeloOS::Razao01, 1, d, 1),
                 platform::ErroImpressora);
    // The page models depend on ramo as well: A4_05 is turned down for 4, while Laser06 is
    // accepted for 3.
    EXPECT_FALSE(os::modeloPaginaImprime(ModeloOS::A4_05, 4));
    EXPECT_TRUE(os::modeloPaginaImprime(ModeloOS::Laser06, 3));
}

TEST_F(ImpressaoOS, ModeloPreselecionado) {
    // For ramo 1 the position is tiponota itself, as with 0, 3 and 9, while -1 and 10 give -1. For
    // ramo 3 it can depend on the order being closed: tiponota 3 gives 1 when closed and 2 when
    // open, and 10 gives 8 or 7, while 6 stays at 6.
    const struct {
        int tiponota, ramo;
        bool fechada;
        int posicao;
    } casos[] = {
        {0, 1, false, 0},  {9, 1, true, 9},  {10, 1, true, -1}, {-1, 1, false, -1}, {3, 1, true, 3},
        {3, 3, true, 1},   {3, 3, false, 2}, {10, 3, true, 8},  {10, 3, false, 7},  {6, 3, false, 6},
    };
    for (const auto& c : casos)
        EXPECT_EQ(os::modeloPreselecionado(c.tiponota, c.ramo, c.fechada), c.posicao)
            << c.tiponota << " " << c.ramo << " " << c.fechada;
}

}  // namespace

#include "support/banco_teste.h"

namespace {

// Rows are written and read over the same connection in explicit mode, so lerDadosImpressao() sees
// them although they are not committed.
class DadosImpressao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    void sql(const char* t) { db::Consulta(conexao, QString::fromUtf8(t)).executar(); }
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
    }
};

// The record of a stored order: client row and names, services with their
// technicians, the order's products, and the instalments from the plan while
// edited or from the receivables by code once shown.
TEST_F(DadosImpressao, OrdemGravadaComNomesProdutosEParcelas) {
    // Client and employee share the code 000001 in two tables, so a lookup in the wrong one would
    // show ANA in place of BETO.
    sql("insert into c000007 (CODIGO, NOME, CIDADE, UF) values ('000001', 'ANA', 'LAVRAS', 'MG')");
    sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000001', 'BETO', 1, 0)");
    sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000002', 'CARLA', 1, 1)");
    sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, CODATENDENTE, DETECTADO_CODTECNICO, SITUACAO, ST, TOTAL, "
        "MEIO_CREDIARIO) values ('000123', '2026-01-31', '000001', '000001', '000002', 'FECHADA', 4, 100, 60)");
    sql("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR, CODTECNICO) values ('000123', '000001', "
        "'FORMATACAO', 100, '000002')");
    sql("insert into c000025 (CODIGO, PRODUTO) values ('000007', 'CABO USB')");
    // Of the two rows for this order and product, only the one with MOVIMENTO 9 counts as a
    // product of the order. The next has MOVIMENTO 2, and its quantity of 5 must not appear.
    sql("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, QTDE, TOTAL) values ('0000000001', "
        "'000123', '000007', 9, 2, 30)");
    sql("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, QTDE, TOTAL) values ('0000000002', "
        "'000123', '000007', 2, 5, 99)");
    // codes against due dates, so the two orders differ
    sql("insert into c000049 (CODIGO, CODVENDA, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, DOCUMENTO, TIPO) "
        "values ('000123s01', '000123s', '2026-04-30', 25, 27.5, '000123s1', 'CARTEIRA')");
    sql("insert into c000049 (CODIGO, CODVENDA, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, DOCUMENTO, TIPO) "
        "values ('000123s02', '000123s', '2026-02-28', 35, 35, '000123s2', 'CARTEIRA')");
    const os::Ordem o = *os::Ordem::abrir(conexao, QStringLiteral("000123"), false);
    const std::vector<financeiro::LinhaPlano> plano{
        {1, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), reais("60"), QStringLiteral("P1"), QStringLiteral("BOLETO")}};

    // With false as the third argument the instalments come from the plan passed in, although the
    // order has stored receivables; those still fill receber.
    const DadosImpressaoOS e = os::lerDadosImpressao(conexao, o, false, plano);
    EXPECT_EQ(e.cliente, QStringLiteral("ANA"));
    EXPECT_EQ(e.cli.CIDADE, QStringLiteral("LAVRAS"));
    EXPECT_EQ(e.atendente, QStringLiteral("BETO"));
    EXPECT_EQ(e.detectado_tecnico, QStringLiteral("CARLA"));
    ASSERT_EQ(e.servicos.size(), 1);
    EXPECT_EQ(e.servicos[0].TECNICO, QStringLiteral("CARLA"));
    ASSERT_EQ(e.produtos.size(), 1);
    EXPECT_EQ(e.produtos[0].PRODUTO, QStringLiteral("CABO USB"));
    EXPECT_EQ(e.produtos[0].QTDE, 2);
    ASSERT_EQ(e.parcelas.size(), 1);
    EXPECT_EQ(e.parcelas[0].documento, QStringLiteral("P1"));
    // the boxed form's receivables by due date, at their current amounts
    ASSERT_EQ(e.receber.size(), 2);
    EXPECT_EQ(e.receber[0].vencimento, QDate(2026, 2, 28));
    // This is row s01, due in April, at its VALOR_ATUAL of 27,50 and not its VALOR_ORIGINAL of 25.
    EXPECT_EQ(e.receber[1].atual, reais("27,5"));

    // With true the plan passed in is ignored and the instalments are read from c000049 in the
    // order of their codes, at VALOR_ORIGINAL: s01 comes first with 25, although it falls due
    // after s02.
    const DadosImpressaoOS f = os::lerDadosImpressao(conexao, o, true, plano);
    ASSERT_EQ(f.parcelas.size(), 2);
    EXPECT_EQ(f.parcelas[0].numero, 1);
    EXPECT_EQ(f.parcelas[0].documento, QStringLiteral("000123s1"));
    EXPECT_EQ(f.parcelas[0].valor, reais("25"));
    EXPECT_EQ(f.parcelas[1].numero, 2);
    EXPECT_EQ(f.parcelas[1].vencimento, QDate(2026, 2, 28));

    // an order without client row or names prints blanks in their places
    os::Ordem vazia = o;
    // A code without a row in c000007 and an empty employee code are two ways for a name to be
    // missing, and both have to end in an empty text.
    vazia.ordem.CODCLIENTE = QStringLiteral("000999");
    vazia.ordem.CODATENDENTE.clear();
    const DadosImpressaoOS g = os::lerDadosImpressao(conexao, vazia, true, {});
    EXPECT_TRUE(g.cliente.isEmpty() && g.cli.NOME.isEmpty() && g.atendente.isEmpty());
    EXPECT_FALSE(os::montarImpressaoOS(ModeloOS::Razao01, g, 1)->isEmpty());
}

}  // namespace
